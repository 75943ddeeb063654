/* The decoction service library (DecoctPost): hands a herbal prescription to the decoction service. */
#ifndef YF_DECOCTPOST_H
#define YF_DECOCTPOST_H

#include "YfOutside.h"

#ifdef __cplusplus
extern "C" {
#endif

/* department: department number; prescription: outpatient prescription number or "0"; kind: "0"
   outpatient, "1" inpatient order; order: order id or "0"; extraction: extraction number or "0". Then
   the operator number, the module's session and the application's window (0 when none). Answers 0 when
   the service took the prescription; otherwise non-zero with the library's message in error
   (zero-terminated, cut to errorSize). */
typedef int32_t (*TDecoctSendByCF)(const YfShortText department, const YfShortText prescription, const YfShortText kind,
    const YfShortText order, const YfShortText extraction, int32_t operatorNo, YfDbSession* session, intptr_t window,
    char* error, int32_t errorSize);

#ifdef __cplusplus
}
#endif

#endif
