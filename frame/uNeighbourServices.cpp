/*
 * Defines the shared manager pointers, null until set elsewhere, and a registry that maps class
 * names to factories, so managers are made by name.
 */
#include "uNeighbourServices.h"

TNeighbourService* CardPayPlatformManager = nullptr;
TNeighbourService* DispensingMachineManager = nullptr;
TNeighbourService* CAManager = nullptr;
TNeighbourService* InsurancePlatformManager = nullptr;

namespace {

QHash<QString, TNeighbourServiceFactory>& Factories()
{
    static QHash<QString, TNeighbourServiceFactory> factories;
    return factories;
}

} // namespace

void SetNeighbourServiceFactory(const QString& className, TNeighbourServiceFactory factory)
{
    // Inserting under a known name replaces its factory.
    if (factory)
        Factories().insert(className, std::move(factory));
    else
        Factories().remove(className);
}

TNeighbourService* NewNeighbourService(const QString& className, const QString& kind)
{
    const auto it = Factories().constFind(className);
    // An unregistered name with kind "1" yields a plain object whose Kind is "1", which the caller
    // must delete.
    return it != Factories().constEnd() ? (*it)(kind) : new TNeighbourService(kind);
}
