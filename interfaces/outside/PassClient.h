/* The rational-drug-use client: a patient, the lines of the patient's prescriptions, a screening and the
   warning level of each line. Texts are zero-terminated UTF-8. */
#ifndef YF_PASSCLIENT_H
#define YF_PASSCLIENT_H

#include "YfOutside.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t (*TPassStart)(const char* text);
typedef void (*TPassSetPatient)(const char*, const char*, const char*, const char*, const char*, const char*,
    const char*, const char*, const char*, const char*);
typedef void (*TPassAddDrug)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
    const char*, const char*, const char*, const char*, const char*);
typedef void (*TPassRunCommand)(int32_t code);
typedef int32_t (*TPassLineWarning)(const char* lineNo);

#ifdef __cplusplus
}
#endif

#endif
