#pragma once
// The host signs its operator in through the module's login export, so the stored passwords of BM_YGBM00
// are read with the site's keys (system parameters) by the routine that writes them.

#include "DLL_YF_QPNV.h"
#include "HostContextData.h"

class HostDatabase;

// The system the host works for: MAIN/SystemCode of the settings, else the first installed system.
QString HostSystemCode(const HostDatabase& db, const HostContextData& context);
// The module's login export, from the module in the program's folder; throws std::runtime_error when the
// module cannot be loaded or lacks it.
TLoginDllOperator ModuleLogin();
// The staff number, or the login routine's negative code. The system parameters of context are loaded. The
// connection's session is signed in for context's department (deptNo above 0): the module books only for
// an operator signed in so. Caption "自动登录" takes the workstation's LOGIN settings (AUTOLOGIN, AUTOUSER,
// AUTOPASS). Throws std::runtime_error when the check could not be made (the module showed why).
int HostSignIn(TLoginDllOperator login, const HostDatabase& db, HostContextData& context, const QString& badge,
    const QString& password, const QString& caption = {});
// The same for context's operator without a person at the dialog: his badge, and his password from the
// passwords file ("BADGE:PASSWORD" lines; none when the file does not name him).
int HostSignInFromFile(
    TLoginDllOperator login, const HostDatabase& db, HostContextData& context, const QString& passwordsFile);
