#pragma once
// A copy of the module globals taken when it is made and given back when it goes: a fixture holding one
// leaves every group of globals as it found it, whatever its tests changed or loaded, so the order of
// tests never matters. Header only: the tests that use it link the frame.

#include "uModuleGlobals.h"

class ModuleGlobalsSnapshot
{
public:
    ModuleGlobalsSnapshot() = default;
    ~ModuleGlobalsSnapshot() { Restore(); }
    ModuleGlobalsSnapshot(const ModuleGlobalsSnapshot&) = delete;
    ModuleGlobalsSnapshot& operator=(const ModuleGlobalsSnapshot&) = delete;

    void Restore() const
    {
        HostCall = hostCall_;
        ModuleIdentity = identity_;
        Environment = environment_;
        FormCreationFlags = formFlags_;
        PharmacySettings = settings_;
        DeviceLinks = deviceLinks_;
    }

private:
    const THostCall hostCall_ = HostCall;
    const TModuleIdentity identity_ = ModuleIdentity;
    const TModuleEnvironment environment_ = Environment;
    const TFormCreationFlags formFlags_ = FormCreationFlags;
    const TPharmacySettings settings_ = PharmacySettings;
    const TDeviceLinks deviceLinks_ = DeviceLinks;
};
