/* The card reader driver (ICK_IO): magnetic card numbers and IC cards in up to four readers. */
#ifndef YF_ICK_IO_H
#define YF_ICK_IO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Checks a magnetic card number typed by a swipe reader for the card kind ("CK", "JMCK"). flag is "1".
   The number the driver read goes to number (zero-terminated, at most size bytes). 0: a valid number. */
typedef int32_t (*TCK_DKH)(const char* flag, const char* kind, const char* typed, char* number, int32_t size);

/* Reads the card of a kind in the reader on port with the reader model. flag is "1". number and second
   each point at a buffer of 141 bytes holding 140 "0"; the driver writes its zero-terminated answer there,
   or points them at texts of its own that stay valid until its next call. Answers 0 when the card was
   read; 21 the card is not valid, 23 and above another kind may be tried, 24 no card. */
typedef uint8_t (*TICK_DKH)(
    const char* flag, int32_t port, const char* model, const char* kind, char** number, char** second);

#ifdef __cplusplus
}
#endif

#endif
