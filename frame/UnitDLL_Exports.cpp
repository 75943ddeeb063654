#include "DLL_YF_QPNV.h"

#include "Database.h"
#include "HandlerGuard.h"
#include "Unit_Action_YF_QPNV.h"
#include "uControlTexts.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uModuleLifetime.h"
#include "uNeighbourServices.h"
#include "uPharmacySettings.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

QString FromHost(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Library attach and detach: the card reader lives as long as the library.
struct LibraryLifetime {
    LibraryLifetime()
    {
        OwnApplication = QCoreApplication::instance();
        if (!ICKParam)
            ICKParam = new TgtICKParam;
    }
    ~LibraryLifetime()
    {
        try {
            // After the application object has gone the process is ending: nothing is freed then.
            if (QCoreApplication::instance())
                FreeDataModule();
            RemoveKeyPreview();
            delete ICKParam;
            ICKParam = nullptr;
        } catch (...) {
        }
    }
};
LibraryLifetime libraryLifetime;

} // namespace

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

bool ShowDLLNormalForm(void* application, void* parentWidget, void* databaseHandle, const char* actionName,
                       const char* actionParam, const THostContext* hostContext)
{
    bool result = false;
    const QString action = FromHost(actionName);
    const QString param = FromHost(actionParam);
    // Host and module share Qt's one application object: the host's needs no installing.
    Q_UNUSED(application);
    RunGuarded([&] {
        HostParentControl = static_cast<QWidget*>(parentWidget);
        ParentWindowOverride = 0;
        HostContext = hostContext;
        if (!DataModuleExists() && !CreateDataModule(databaseHandle)) {
            // Nothing can run without the data module: the call ends here.
            ShowError(u"◆ 创建DLL的数据模块出错!"_s);
            return;
        }
        CheckModuleVersion();
        if (ICKParam)
            ICKParam->LoadCardReaderSettings(HostContext);
        result = InitModuleObjects(action, param);
    });
    return result;
}

void OperateDllNormalForm(intptr_t windowHandle, int32_t operation, const char* param)
{
    const QString text = FromHost(param);
    RunGuarded([&] {
        switch (operation & 0xFF) {
        case 2:
            if (windowHandle == 0)
                CloseAllModuleForms();
            else
                CloseModuleFormByHandle(windowHandle);
            break;
        case 5:
            ApplySkinName(text);
            break;
        case 8:
            if (HostHasMainForm())
                SendCopyDataText(u"GETDLLFILEVERSION@"_s + u"<DllDBVerNo>TYBB</DllDBVerNo>"_s +
                                 u"<DllFileVerNo></DllFileVerNo>"_s + u"<DllFileSysId>2</DllFileSysId>"_s +
                                 u"<DllOperateParm>"_s + text + u"</"_s + u"DllOperateParm"_s + u">"_s);
            break;
        default:
            break;
        }
    });
}
