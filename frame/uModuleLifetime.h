#pragma once
// The module's lifetime behind the two exports: first-call setup and dispatch, the module-wide objects,
// closing forms and the teardown.

#include <QString>
#include <cstdint>

// Identifies the module: ModuleFileName and ModuleSystemId.
bool CheckModuleVersion();
// Creates what is missing of the module objects (environment and settings with the action form),
// runs the action; True when an action with a handler ran.
bool InitModuleObjects(const QString& actionName, const QString& actionParam);
// Frees the managers, the action form and the shared components form (not the data module).
void FreeModuleObjects();
// Closes every module form, frees the module objects and the data module, and resets the globals the
// first call loads.
void CloseAllModuleForms();
// Closes the module form with that window handle; nothing when none has it.
void CloseModuleFormByHandle(intptr_t handle);

// The data module bound to the host's connection (a PGconn*); false when it could not be made.
bool DataModuleExists();
bool CreateDataModule(void* databaseHandle);
void FreeDataModule();
// The hidden form of the shared stored procedures and queries.
void CreateSharedComponents();
void FreeSharedComponents();
