/* The unified prepayment platform of the regional health card (HisQrnPayPublic). */
#ifndef YF_HISQRNPAYPUBLIC_H
#define YF_HISQRNPAYPUBLIC_H

#include "YfOutside.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Arguments in the module's order: window, the module's session, version "9.0", the function code
   (1002.0 balance download), operator number, operator name, department number, patient id, text,
   kind ("0" outpatient), second text, flag, then three answers with their capacities: order number,
   return code ("00" success), return message. The platform's top-up row is written in the session. */
typedef int32_t (*THis_OnePay_Public)(intptr_t window, YfDbSession* session, const YfShortText version, double funcCode,
    double operatorNo, const YfShortText operatorName, double deptNo, double patientId, const YfShortText text,
    const YfShortText kind, const YfShortText text2, const YfShortText flag, YfShortText out1, int32_t size1,
    YfShortText out2, int32_t size2, YfShortText out3, int32_t size3);

#ifdef __cplusplus
}
#endif

#endif
