#pragma once
// The outside-system managers the module frame creates and frees: the city-card prepayment platform,
// the dispensing machines, the signature service and the insurance platform.
// The frame knows them only as neighbour services with a kind; the outside-system interfaces register
// the real classes by name, and the frame makes whatever is registered.

#include "DLL_YF_QPNV.h"

#include <QHash>
#include <QString>
#include <functional>

// What the frame holds of a manager: its kind, and a destructor the frame can call.
class TNeighbourService
{
public:
    explicit TNeighbourService(const QString& kind = {})
        : Kind(kind)
    { }
    virtual ~TNeighbourService() = default;
    QString Kind;
};

// Makes the manager of a class name ("TgtBYJJKManager"); an empty factory takes it back.
using TNeighbourServiceFactory = std::function<TNeighbourService*(const QString& kind)>;
void SetNeighbourServiceFactory(const QString& className, TNeighbourServiceFactory factory);
// The registered class, or a plain neighbour service of that kind when none is registered.
TNeighbourService* NewNeighbourService(const QString& className, const QString& kind);

extern TNeighbourService* CardPayPlatformManager; // a TgtKVBPTJKManager, kind "0"
extern TNeighbourService* DispensingMachineManager; // a TgtBYJJKManager, kind "1"
extern TNeighbourService* CAManager; // a TgtCAManager, made on demand by the forms
extern TNeighbourService* InsurancePlatformManager; // a TgtXYBJKPTManager, kind the visit kind
