#pragma once
// The ward dispensing roads of the action form: ward oral and injection dispensing (choose a waiting
// ward, take it for this workstation, open its dispensing window) and the repair of the ward states.
// They are given to the action form when the module loads.

#include <QString>

class TAction;

void ACT_YF_BQKFFYExecute(TAction& action);
void ACT_YF_BQZJFYExecute(TAction& action);
void ACT_YF_BQFYZTFWExecute(TAction& action);

// Take the ward (only when it is waiting: another workstation may have taken it meanwhile), mark its
// requests and open the window; the ward is given back when the window cannot open. True when it opened.
bool OpenWardOralWindow(const QString& wardNo, const QString& wardName, const QString& orderKind);
bool OpenWardInjectionWindow(
    const QString& wardNo, const QString& wardName, const QString& orderKind, const QString& injectionFlag);

// Gives the three actions to the action form (done once when the module loads).
void RegisterWardDispensingActions();
