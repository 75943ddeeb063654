#pragma once
// The ward is given free again when a ward dispensing window closes: back to waiting ('1') while open
// requests remain, otherwise '3'; the working marks of its open request lines are cleared.

#include <QVariant>

// Commits its own work; a database error in the updates is rolled back and shown
// ("修改病区发药状态时出错!"). An error of the count reaches the caller.
void UpdateWardDispensingState(int ward);

// Inside the caller's transaction: the ward waits for dispensing again ('1') and the working marks of its
// open request lines at this pharmacy are cleared.
void SetWardWaiting(const QVariant& ward);
