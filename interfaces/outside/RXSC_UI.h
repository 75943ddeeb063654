/* The drug-use screening component: reads a base and a details document and shows its findings. */
#ifndef YF_RXSC_UI_H
#define YF_RXSC_UI_H

#include "YfOutside.h"

#ifdef __cplusplus
extern "C" {
#endif

/* type: 1 sign-in, 6 screening of the details document. base and details: zero-terminated GB18030 texts.
   answer: where the component may leave a pointer to its own answer; the module does not read it. */
typedef int32_t (*TRXSC_UI)(int32_t type, const char* base, const char* details, char** answer);

#ifdef __cplusplus
}
#endif

#endif
