/* The laboratory system's result viewer (LabQuery): shows a patient's laboratory results. */
#ifndef YF_LABQUERY_H
#define YF_LABQUERY_H

#include "YfOutside.h"

#ifdef __cplusplus
extern "C" {
#endif

/* window: the application's window (0 when none); session: the module's session; texts[0..10]: eleven
   texts (3: "0" outpatient / "1" inpatient, 4: the visit's registration number, 11: the operator number;
   the others empty); flag: 0. Answers 1 when results were shown, 0 when none were found, and a negative
   number when the viewer failed, with its message in error (zero-terminated, cut to errorSize). */
typedef int32_t (*TQueryJgFromLis7)(
    intptr_t window, YfDbSession* session, const YfShortText texts[11], uint8_t flag, char* error, int32_t errorSize);

#ifdef __cplusplus
}
#endif

#endif
