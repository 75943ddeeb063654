#pragma once
// The outside-system managers the module frame creates and frees: the card reader, the city-card
// prepayment platform, the dispensing machines, the signature service and the insurance platform.
// Here they hold only what the frame itself needs of them.

#include "DLL_YF_QPNV.h"

#include <QHash>
#include <QString>

// The card reader; re-reads its host setting sections on every call of the module.
class TgtICKParam {
public:
    TgtICKParam() = default;
    virtual ~TgtICKParam() = default;

    // Sections ICK, YBJK, TLJK and NHJK of the host settings (the previous values are dropped).
    void LoadCardReaderSettings(const THostContext* context);
    // A setting of a reader section, "" when absent ("COMIN" port state, "CWXSFS" message mode ...).
    QString Setting(const QString& section, const QString& key) const;
    int LoadCount() const { return loadCount_; }

private:
    QHash<QString, QString> settings_;   // "SECTION/KEY" in upper case
    int loadCount_ = 0;
};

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

extern TgtICKParam* ICKParam;
extern TgtKVBPTJKManager* CardPayPlatformManager;
extern TgtBYJJKManager* DispensingMachineManager;
extern TgtCAManager* CAManager;
extern TgtXYBJKPTManager* InsurancePlatformManager;
