#pragma once
// A ward's dispensing state at this pharmacy (BM_BQFYZT.FYZT00) and the open requests that decide it: every
// write of the state, and every test for open requests, is made here.

#include <QVariant>

#include <optional>

enum class TWardState {
    Idle, // '0': nothing pending
    Waiting, // '1': requests waiting for dispensing
    Taken, // '2': being dispensed at a workstation
    Finished, // '3': nothing pending after a dispensing
};

// The ward is given free again when a ward dispensing window closes: back to waiting while open requests
// remain, otherwise finished; the working marks of its open request lines are cleared. Commits its own
// work; a database error in the updates is rolled back and shown ("修改病区发药状态时出错!"). An error of
// the count reaches the caller.
void UpdateWardDispensingState(int ward);

// Inside the caller's transaction: the ward waits for dispensing again and the working marks of its open
// request lines at this pharmacy are cleared.
void SetWardWaiting(const QVariant& ward);

// Inside the caller's transaction: the ward's state becomes state; with from given, only while it is from
// (another workstation may have moved it meanwhile). False when no row was written.
bool SetWardState(const QVariant& ward, TWardState state, std::optional<TWardState> from = {});

// Inside the caller's transaction: every ward of this pharmacy waits when it has open requests and is idle
// when it has none (a ward being dispensed or finished keeps its state); request lines taken for a ward
// that is not being dispensed are freed.
void RecomputeWardStates();

// The ward has open, normal requests at this pharmacy (the ones a dispensing takes). An error reaches the
// caller.
bool WardHasOpenRequests(const QVariant& ward);
