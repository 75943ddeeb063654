#pragma once
// Waits of the outside-program exchanges: the windows keep painting and timers keep running, but no key
// or click reaches a handler, so the exchange stays one step of its caller.

void WaitKeepingWindowsPainted(int milliseconds);
