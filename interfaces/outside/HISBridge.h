/* The common interface library of the doctor certificate service (HISBridge): one scene a call. The
   library stores the service's answers in JK_WZTJK0 under a record id (sid) it hands back. */
#ifndef YF_HISBRIDGE_H
#define YF_HISBRIDGE_H

#include "YfOutside.h"

#ifdef __cplusplus
extern "C" {
#endif

/* request: zero-terminated tag text. result and sid: length-prefixed answers with their capacities.
   Answers 1 when the scene was carried out. */
typedef int32_t (*TCallCommonF)(YfDbSession* session, intptr_t window, const char* request, YfShortText result,
    int32_t resultSize, YfShortText sid, int32_t sidSize);
/* The value of key in a scene's JSON answer, into out. Answers 1 when it could parse the text. */
typedef int32_t (*TWZTCAParseJson)(YfShortText out, const char* json, const char* sceneCode, const char* key);

#ifdef __cplusplus
}
#endif

#endif
