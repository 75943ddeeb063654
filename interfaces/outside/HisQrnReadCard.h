/* The electronic health card library (HisQrnReadCard): reads a QR code, an e-voucher or a face scan
   through the health-card platform. */
#ifndef YF_HISQRNREADCARD_H
#define YF_HISQRNREADCARD_H

#include "YfOutside.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Arguments in the module's order: window (0 or the window's id), the module's session, version "9.0",
   10000.0, the flag ("N"), "0", operator number, operator name, department number, 0.0, two empty texts,
   the request (zero-terminated tag text of BKE284, JHGNID, SYSID), "Y", four answers each with its
   capacity 255, and an 8-byte field. Answers 1 when a card was read: answer 1 holds the platform's order
   number, answer 4 the card number; the platform's row of BM_JKFHZ0 is written in the session. */
typedef int32_t (*THis_ReadCard_Public)(intptr_t window, YfDbSession* session, const YfShortText version, double amount,
    const YfShortText flag, const YfShortText zero, double operatorNo, const YfShortText operatorName, double deptNo,
    double reserved, const YfShortText empty1, const YfShortText empty2, const char* request, const YfShortText yes,
    YfShortText answer1, int32_t size1, YfShortText answer2, int32_t size2, YfShortText answer3, int32_t size3,
    YfShortText answer4, int32_t size4, unsigned char extra[8]);

#ifdef __cplusplus
}
#endif

#endif
