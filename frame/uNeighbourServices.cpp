#include "uNeighbourServices.h"

TgtKVBPTJKManager* CardPayPlatformManager = nullptr;
TgtBYJJKManager* DispensingMachineManager = nullptr;
TgtCAManager* CAManager = nullptr;
TgtXYBJKPTManager* InsurancePlatformManager = nullptr;
