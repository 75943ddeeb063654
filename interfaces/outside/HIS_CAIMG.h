/* The certificate picture library (HIS_CAIMG): turns picture data of the certificate services into
   picture files. */
#ifndef YF_HIS_CAIMG_H
#define YF_HIS_CAIMG_H

#include "YfOutside.h"

#ifdef __cplusplus
extern "C" {
#endif

/* data: the Base64 picture; path: the output file without ".jpg". Answers 1 when the file was written. */
typedef int32_t (*TFHIS_PNG)(const char* data, const char* path, intptr_t window);
/* The QR login of the doctor certificate: writes the QR picture, waits for the scan and hands back the
   login's token (length-prefixed). Answers 1 for a login. */
typedef int32_t (*TFHIS_PNG_CREATE)(YfDbSession* session, const char* qrData, const char* path, const char* qrId,
    const char* systemCode, const char* version, const char* qrExt, int32_t zero, int32_t sid, const char* deptNo,
    const char* userCode, intptr_t window, YfShortText token, int32_t tokenSize);

#ifdef __cplusplus
}
#endif

#endif
