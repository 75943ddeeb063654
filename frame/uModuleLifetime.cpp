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

#include "QtTranslations.h"
#include "SessionRole.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// Closes every page, each before the objects its destruction may still use, then the module objects.
void ClosePagesAndModuleObjects()
{
    const QList<TBaseDLLForm*> forms = ModuleForms();
    QList<QPointer<TBaseDLLForm>> closing;
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        closing << *it;
        (*it)->CloseForm();
    }
    for (const QPointer<TBaseDLLForm>& form : closing) {
        if (form)
            QCoreApplication::sendPostedEvents(form, QEvent::DeferredDelete);
    }
    FreeModuleObjects();
}

// Loads the environment and the settings of the first call. A failure shows which step and which
// statement failed (the last one sent, as the data layer saw it) and answers false.
bool LoadEnvironmentAndSettings()
{
    QString step = u"运行环境"_s;
    QString statement;
    Database* db = HisDatabase();
    if (db)
        db->SetStatementObserver([&statement](const QString& sql) { statement = sql; });
    const auto stopWatching = qScopeGuard([db] {
        if (db)
            db->SetStatementObserver(nullptr);
    });
    QString reason;
    QStringList detail;
    try {
        LoadModuleEnvironment();
        step = u"药房参数设置"_s;
        statement.clear();
        LoadPharmacySettings();
        return true;
    } catch (const SilentAbort&) {
        // The failing statement has shown its own box.
        detail << statement;
    } catch (const DbError& e) {
        reason = IsConnectionLost(e) ? u"与数据库的连接已断开"_s : ExtractUserMessage(e.Message());
        detail << statement << e.Message() << e.Detail();
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    detail.removeAll(QString());
    const QString text = u"◆ 装载DLL的"_s + step + u"出错!"_s + (reason.isEmpty() ? QString() : u"\r\n"_s + reason);
    ShowErrorDetail(text, detail.join(u"\r\n"_s));
    return false;
}

} // namespace

bool DataModuleExists()
{
    return DLLDM != nullptr;
}

bool SuperuserRefused(void* databaseHandle)
{
    auto* conn = static_cast<pg_conn*>(databaseHandle);
    if (!SessionIsSuperuser(conn) || GetHostSettingText(u"MAIN"_s, u"AllowSuperuser"_s).trimmed().toUpper() == u"Y"_s)
        return false;
    ShowError(u"数据库用户"_s + SessionUser(conn)
        + u"是超级用户，药房模块不在超级用户的连接上运行，请用药房模块的数据库角色连接！"_s);
    return true;
}

bool CreateDataModule(void* databaseHandle)
{
    if (!databaseHandle)
        return false;
    try {
        new TDLLDM(static_cast<pg_conn*>(databaseHandle)); // becomes DLLDM
        return DLLDM != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

bool DataModuleBoundTo(void* databaseHandle)
{
    if (!DLLDM || !DLLDM->DBHis || DLLDM->DBHis->Handle() != databaseHandle)
        return false;
    // The same handle made again by the host is another session; one that is down answers 0.
    const int pid = DLLDM->DBHis->BackendPid();
    return pid == 0 || pid == DLLDM->BoundBackendPid;
}

void RebindDataModule(void* databaseHandle)
{
    const std::unique_ptr<TDLLDM> previous(DLLDM);
    Database* previousDb = previous->DBHis;
    new TDLLDM(static_cast<pg_conn*>(databaseHandle)); // becomes DLLDM and the default database
    // Pages may still read or write while they close: on the new connection, never on the old one.
    QList<QObject*> owners {frm_Action_YF_QPNV, FrmYF_Pub_Components};
    for (TBaseDLLForm* form : ModuleForms())
        owners << form;
    for (QObject* owner : std::as_const(owners)) {
        if (!owner)
            continue;
        for (Query* query : owner->findChildren<Query*>()) {
            if (query->GetDatabase() == previousDb)
                query->SetDatabase(DLLDM->DBHis);
        }
    }
    ClosePagesAndModuleObjects();
}

void FreeDataModule()
{
    delete DLLDM; // clears DLLDM and the default database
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
    // The hospital's client may not have loaded them: the module's file and print dialogs need them.
    InstallQtTranslations();
    if (!frm_Action_YF_QPNV) {
        try {
            frm_Action_YF_QPNV = CreateForm<Tfrm_Action_YF_QPNV>();
            frm_Action_YF_QPNV->hide();
        } catch (const std::exception&) {
            ShowError(u"frm_ActionList窗口创建不成功"_s);
        }
        if (!LoadEnvironmentAndSettings()) {
            // Half-loaded settings are never used: the next call starts from the beginning.
            CloseAllModuleForms();
            return false;
        }
    }
    if (!CardPayPlatformManager)
        CardPayPlatformManager = NewNeighbourService(u"TgtKVBPTJKManager"_s, u"0"_s);
    CreateSharedComponents();

    const bool result = frm_Action_YF_QPNV && frm_Action_YF_QPNV->ExecuteActionByName(actionName, actionParam);

    try {
        if (GetDictValue(u"取药队列字典"_s, u"DSFBYJK_ZY"_s, u"0"_s) == u"1"_s && !DispensingMachineManager)
            DispensingMachineManager = NewNeighbourService(u"TgtBYJJKManager"_s, u"1"_s);
    } catch (const DbError& e) {
        // The action has run: its answer stands, and the loss is shown once, here or by the action.
        if (!IsConnectionLost(e))
            throw;
        ShowConnectionLost(e);
    }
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
    ClosePagesAndModuleObjects();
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
