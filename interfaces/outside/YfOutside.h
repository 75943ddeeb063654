/* What every outside library of the module shares: length-prefixed texts and the module's database
   session handed to a library in place of a database handle of its own. */
#ifndef YF_OUTSIDE_H
#define YF_OUTSIDE_H

#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A text of at most 255 bytes (UTF-8): byte 0 is its length, the text follows, nothing terminates it. */
typedef unsigned char YfShortText[256];

/* The module's own session: a statement run here is part of the module's open transaction, so the
   module's later "COMMIT" or "ROLLBACK" keeps or drops it with the module's own work. Values are bound
   to the ":NAME" parameters of the statement (an empty value is NULL). Answers the rows affected, or -1
   with the server's message in error (zero-terminated, cut to errorSize). */
typedef struct YfDbSession
{
    void* context;
    int32_t (*execute)(void* context, const char* sql, const char* const* names, const char* const* values,
        int32_t count, char* error, int32_t errorSize);
    /* Reads one query in the same session: row is called once per row with its column texts (NULL as
       ""), in select order. Answers the number of rows, or -1 with the server's message in error. */
    int32_t (*query)(void* context, const char* sql, const char* const* names, const char* const* values, int32_t count,
        void (*row)(void* sink, const char* const* columns, int32_t columnCount), void* sink, char* error,
        int32_t errorSize);
} YfDbSession;

static inline void YfSetShortText(YfShortText target, const char* text)
{
    size_t length = text ? strlen(text) : 0;
    if (length > 255)
        length = 255;
    target[0] = (unsigned char)length;
    if (length)
        memcpy(target + 1, text, length);
}

/* Copies the text out, zero-terminated (out must hold 256 bytes). */
static inline void YfGetShortText(const YfShortText source, char* out)
{
    memcpy(out, source + 1, source[0]);
    out[source[0]] = 0;
}

#ifdef __cplusplus
}
#endif

#endif
