/* The insurance interface libraries (HisQrnNationalMedical, and HisQrnNewYBJK for work injury): one
   export that carries out one exchange with the insurance platform by function code. The library writes
   the exchange-log row (SF_YBJKRZ, or ZY_YBJKRZ for the inpatient visit kind "1") in the module's
   session and answers with its key. */
#ifndef YF_HISQRNNATIONALMEDICAL_H
#define YF_HISQRNNATIONALMEDICAL_H

#include "YfOutside.h"

#ifdef __cplusplus
extern "C" {
#endif

/* version ("9.0"), operatorName, functionCode and visitKind are length-prefixed texts; request (tag text)
   and title are zero-terminated. The four answers are zero-terminated buffers of capacity+1 bytes:
   A the key YBJKID of the log row, C the failure text, B and D further texts. Answers 0 on success. */
typedef int32_t (*TCall_New_YBJK)(intptr_t window, YfDbSession* session, YfShortText version, double operatorNo,
    YfShortText operatorName, double deptNo, YfShortText functionCode, YfShortText visitKind, const char* request,
    const char* title, char* answerA, int32_t capacityA, char* answerB, int32_t capacityB, char* answerC,
    int32_t capacityC, char* answerD, int32_t capacityD);

#ifdef __cplusplus
}
#endif

#endif
