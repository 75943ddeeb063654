/* The report-file print libraries (DLL_YF_PRNT, DLL_MZPY_PRNT): a report chosen by number, filled from
   the hospital database through the module's session, printed, previewed or opened in the designer. */
#ifndef YF_REPORTPRINT_H
#define YF_REPORTPRINT_H

#include "YfOutside.h"

#ifdef __cplusplus
extern "C" {
#endif

/* application: the host's application object, opaque to the library. session: the module's database
   session. hostValue: the host record's ReportDllContext, passed on unchanged. reportNo: the report.
   params: the fields of the report joined by "|" (UTF-8, zero-terminated), NULL when empty; which field
   holds the print mode ("P" print, "V" preview, "D" design) depends on the report. Answers non-zero when
   the report was shown or printed. */
typedef uint8_t (*TShowFR3PrintModalForm)(
    intptr_t application, YfDbSession* session, intptr_t hostValue, uint8_t reportNo, const char* params);

#ifdef __cplusplus
}
#endif

#endif
