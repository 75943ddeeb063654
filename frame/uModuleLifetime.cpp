#include "uModuleLifetime.h"

#include "UnitDLL_Action_YF_QPNV.h"
#include "UnitYF_Pub_Components.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uNeighbourServices.h"
#include "uPharmacySettings.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

using namespace Qt::StringLiterals;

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

bool CheckModuleVersion()
{
    ModuleFileName = GetDllFileName();
    ModuleSystemId = u"2"_s;
    return true;
}

bool InitModuleObjects(const QString& actionName, const QString& actionParam)
{
    if (!frm_Action_YF_QPNV) {
        try {
            frm_Action_YF_QPNV = CreateForm<Tfrm_Action_YF_QPNV>();
            frm_Action_YF_QPNV->hide();
        } catch (const std::exception&) {
            ShowError(u"frm_ActionList窗口创建不成功"_s);
        }
        LoadModuleEnvironment();
        LoadPharmacySettings();
    }
    if (!CardPayPlatformManager)
        CardPayPlatformManager = new TgtKVBPTJKManager(u"0"_s);
    CreateSharedComponents();

    const bool result = frm_Action_YF_QPNV && frm_Action_YF_QPNV->ExecuteActionByName(actionName, actionParam);

    if (GetDictValue(u"取药队列字典"_s, u"DSFBYJK_ZY"_s, u"0"_s) == u"1"_s && !DispensingMachineManager)
        DispensingMachineManager = new TgtBYJJKManager(u"1"_s);
    return result;
}

void FreeModuleObjects()
{
    delete DispensingMachineManager;
    DispensingMachineManager = nullptr;
    delete CAManager;
    CAManager = nullptr;
    delete frm_Action_YF_QPNV;
    frm_Action_YF_QPNV = nullptr;
    FreeSharedComponents();
    delete InsurancePlatformManager;
    InsurancePlatformManager = nullptr;
}

void CloseAllModuleForms()
{
    const QList<TBaseDLLForm*> forms = ModuleForms();
    QList<QPointer<TBaseDLLForm>> closing;
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        closing << *it;
        (*it)->CloseForm();
    }
    // The forms go before the data module their destruction may still use.
    for (const QPointer<TBaseDLLForm>& form : closing) {
        if (form)
            QCoreApplication::sendPostedEvents(form, QEvent::DeferredDelete);
    }
    FreeModuleObjects();
    FreeDataModule();
    // The next call loads the environment and the settings again, from the values of a fresh library.
    ResetLoadedModuleGlobals();
}

void CloseModuleFormByHandle(intptr_t handle)
{
    const QList<TBaseDLLForm*> forms = ModuleForms();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        if ((*it)->WindowHandle() == handle) {
            (*it)->CloseForm();
            return;
        }
    }
}
