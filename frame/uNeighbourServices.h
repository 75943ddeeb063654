#pragma once
// The outside-system managers the module frame creates and frees: the city-card prepayment platform,
// the dispensing machines, the signature service and the insurance platform.
// Here they hold only what the frame itself needs of them.

#include "DLL_YF_QPNV.h"

#include <QHash>
#include <QString>

// The city-card prepayment platform; Kind "0" for the frame's instance.
class TgtKVBPTJKManager {
public:
    explicit TgtKVBPTJKManager(const QString& kind) : Kind(kind) {}
    virtual ~TgtKVBPTJKManager() = default;
    QString Kind;
};

// The dispensing and packing machines; Kind "1" (inpatient) for the frame's instance.
class TgtBYJJKManager {
public:
    explicit TgtBYJJKManager(const QString& kind) : Kind(kind) {}
    virtual ~TgtBYJJKManager() = default;
    QString Kind;
};

// The certificate-authority signature service; forms create it on demand.
class TgtCAManager {
public:
    virtual ~TgtCAManager() = default;
};

// The national medical-insurance platform.
class TgtXYBJKPTManager {
public:
    virtual ~TgtXYBJKPTManager() = default;
};

extern TgtKVBPTJKManager* CardPayPlatformManager;
extern TgtBYJJKManager* DispensingMachineManager;
extern TgtCAManager* CAManager;
extern TgtXYBJKPTManager* InsurancePlatformManager;
