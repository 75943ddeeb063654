/* The general service library (HisGateway): hands a request text of tags to the hospital's services
   and copies their answer text back. */
#ifndef YF_HISGATEWAY_H
#define YF_HISGATEWAY_H

#include "YfOutside.h"

#ifdef __cplusplus
extern "C" {
#endif

/* request: zero-terminated UTF-8 tag text. answer: a buffer of answerSize + 1 bytes that the library
   fills with a zero-terminated text of at most answerSize bytes. Answers 0 or more for a delivered call
   (answer = the service's reply), below 0 for an error (answer = the error text). */
typedef int32_t (*TreqHisGateway)(const char* request, char* answer, int32_t answerSize);

#ifdef __cplusplus
}
#endif

#endif
