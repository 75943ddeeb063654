#pragma once
// The module's lifetime behind the two exports: first-call setup and dispatch, the module-wide objects,
// closing forms and the teardown.

#include <QString>
#include <cstdint>

// Identifies the module: ModuleFileName and ModuleSystemId.
bool CheckModuleVersion();
// Creates what is missing of the module objects (environment and settings with the action form),
// runs the action; True when an action with a handler ran. When loading the environment or the
// settings fails part way, a message names the step and the statement that failed, the module is left
// as before its first call (the next call sets it up again) and the answer is False.
bool InitModuleObjects(const QString& actionName, const QString& actionParam);
// Frees the managers, the action form and the shared components form (not the data module).
void FreeModuleObjects();
// Closes every module form, frees the module objects and the data module, and resets the globals the
// first call loads.
void CloseAllModuleForms();
// Closes the module form with that window handle; nothing when none has it.
void CloseModuleFormByHandle(intptr_t handle);

// A superuser session (a PGconn*) the workstation's settings do not allow (MAIN/AllowSuperuser=Y): the error
// box says so in one line and the answer is true; nothing of the module may run on it then.
bool SuperuserRefused(void* databaseHandle);
// The data module bound to the host's connection (a PGconn*); false when it could not be made.
bool DataModuleExists();
bool CreateDataModule(void* databaseHandle);
void FreeDataModule();
// Whether DBHis is bound to this handle and to the server session it had then. A handle that is not
// DBHis's own is only compared, never read: the host may have freed the old one already.
bool DataModuleBoundTo(void* databaseHandle);
// The host passed another connection without closing the module: every page closes (on the new
// connection, never the old one), the data module is made again on the new handle and the next
// InitModuleObjects loads environment and settings again.
void RebindDataModule(void* databaseHandle);
// The hidden form of the shared stored procedures and queries.
void CreateSharedComponents();
void FreeSharedComponents();
