#include "uModuleLifetime.h"

#include "UnitYF_Pub_Components.h"
#include "uDLLDM.h"
#include "uFormHosting.h"

bool DataModuleExists()
{
    return DLLDM != nullptr;
}

bool CreateDataModule(void* databaseHandle)
{
    if (!databaseHandle)
        return false;
    try {
        new TDLLDM(static_cast<pg_conn*>(databaseHandle));   // becomes DLLDM
        return DLLDM != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

void FreeDataModule()
{
    delete DLLDM;   // clears DLLDM and the default database
    DLLDM = nullptr;
}

void CreateSharedComponents()
{
    if (FrmYF_Pub_Components)
        return;
    FrmYF_Pub_Components = CreateForm<TFrmYF_Pub_Components>();
    // Kept by the module itself, not one of the pages.
    RemoveModuleForm(FrmYF_Pub_Components);
    FrmYF_Pub_Components->hide();
}

void FreeSharedComponents()
{
    delete FrmYF_Pub_Components;
    FrmYF_Pub_Components = nullptr;
}
