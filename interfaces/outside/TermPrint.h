#pragma once
// The terminal printing library: a slip's lines sent to the printer of a thin client's terminal.
// Texts are zero-terminated GBK bytes; a line comes without its line end.

#include <cstdint>

extern "C" {
// A handle for the port name, used by the three calls below.
int32_t ST_Assign(const char* port);
// Non-zero: the port is ready.
int32_t ST_Rewrite(int32_t handle);
int32_t ST_WriteLn(int32_t handle, const char* line);
// Non-zero: the port was closed.
int32_t ST_Close(int32_t handle);
}
