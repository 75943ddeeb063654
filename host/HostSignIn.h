#pragma once
// The host signs its operator in through the module's own login routine, so the stored passwords of
// BM_YGBM00 are read with the site's keys (system parameters).

#include "HostContextData.h"

class HostDatabase;

// The system the host works for: MAIN/SystemCode of the settings, else the first installed system.
QString HostSystemCode(const HostDatabase& db, const HostContextData& context);
// The staff number, or LoginOperator's negative code. The system parameters of context are loaded.
// Caption "自动登录" takes the workstation's LOGIN settings (AUTOLOGIN, AUTOUSER, AUTOPASS).
int HostSignIn(const HostDatabase& db, HostContextData& context, const QString& badge, const QString& password,
    const QString& caption = {});
