/* The prepaid card library (HisQrnYkt): balance, payment and refund of a patient's prepaid card. */
#ifndef YF_HISQRNYKT_H
#define YF_HISQRNYKT_H

#include "YfOutside.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every export starts with the same arguments: version "9.0", "0", the workstation's terminal code
   (zero-terminated), a flag (0), the window (0 or the window's id), the module's session, the operator
   number and the department number. No connection text or password is passed: the session is the
   library's only road to the database. Answers 0 on success. */
#define YF_YKT_PREFIX                                                                                                  \
    const char *version, const char *zero, const char *terminal, int32_t flag, intptr_t window, YfDbSession *session,  \
        double operatorNo, double deptNo

/* balance: the available balance; second: the second amount of the card (the refund marker). */
typedef int32_t (*THis_mst_querydefaultbalanc)(YF_YKT_PREFIX, const char* key, double patientId, double* balance,
    double* second, YfShortText answerA, int32_t sizeA, YfShortText answerB, int32_t sizeB);
/* answerC: "x,y,<new balance>"; answerA the detail, answerB the message of a refusal. */
typedef int32_t (*THis_mst_pay)(YF_YKT_PREFIX, const char* key, double patientId, double amount, const char* text,
    YfShortText answerC, int32_t sizeC, YfShortText answerA, int32_t sizeA, YfShortText answerB, int32_t sizeB);
typedef int32_t (*THis_mst_payreturn)(YF_YKT_PREFIX, const char* key, double patientId, double amount,
    const char* accountId, YfShortText answerC, int32_t sizeC, YfShortText answerA, int32_t sizeA, YfShortText answerB,
    int32_t sizeB);

#ifdef __cplusplus
}
#endif

#endif
