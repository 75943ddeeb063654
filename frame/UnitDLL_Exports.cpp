#include "DLL_YF_QPNV.h"

#include "HandlerGuard.h"
#include "KeyboardHandOver.h"
#include "uBaseDLLForm.h"
#include "uControlTexts.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uModuleHooks.h"
#include "uModuleLifetime.h"
#include "uNeighbourServices.h"
#include "uOperatorLogin.h"
#include "ufrmMessage.h"
#include "ufrmProcessMan.h"

#include <QCoreApplication>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Library attach and detach.
struct LibraryLifetime
{
    LibraryLifetime()
    {
        OwnApplication = QCoreApplication::instance();
        // Keys typed ahead that no window took are dropped with a line in the module's log.
        SetKeyboardLog([](const QString& line) { WriteLog(line); });
    }
    ~LibraryLifetime()
    {
        try {
            SetKeyboardLog(nullptr);
            // After the application object has gone the process is ending: nothing is freed then.
            if (QCoreApplication::instance()) {
                FreeDataModule();
                FreeFrmProcessMan();
            }
            RemoveKeyPreview();
        } catch (...) { }
    }
};
LibraryLifetime libraryLifetime;

// Runs one call of the host. A lost connection that ends it is shown here, once, in the module's words.
bool RunHostCall(const std::function<void()>& call)
{
    ResetConnectionLostShown();
    return RunGuarded([&] {
        try {
            call();
        } catch (const DbError& e) {
            if (!IsConnectionLost(e))
                throw;
            ShowConnectionLost(e);
        }
    });
}

} // namespace

bool ShowDLLNormalForm(void* application, void* parentWidget, void* databaseHandle, const char* actionName,
    const char* actionParam, const THostContext* hostContext)
{
    bool result = false;
    const QString action = HostText(actionName);
    const QString param = HostText(actionParam);
    // Host and module share Qt's one application object: the host's needs no installing.
    Q_UNUSED(application);
    RunHostCall([&] {
        HostParentControl = static_cast<QWidget*>(parentWidget);
        ParentWindowOverride = 0;
        HostContext = hostContext;
        if (databaseHandle && SuperuserRefused(databaseHandle))
            return;
        if (databaseHandle && DataModuleExists() && !DataModuleBoundTo(databaseHandle))
            RebindDataModule(databaseHandle);
        if (!DataModuleExists() && !CreateDataModule(databaseHandle)) {
            // Nothing can run without the data module: the call ends here.
            ShowError(u"◆ 创建DLL的数据模块出错!"_s);
            return;
        }
        CheckModuleVersion();
        LoadCardReaderSettings(HostContext);
        result = InitModuleObjects(action, param);
    });
    return result;
}

void OperateDllNormalForm(intptr_t windowHandle, int32_t operation, const char* param)
{
    const QString text = HostText(param);
    RunHostCall([&] {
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
                SendCopyDataText(u"GETDLLFILEVERSION@"_s + u"<DllDBVerNo>TYBB</DllDBVerNo>"_s
                    + u"<DllFileVerNo></DllFileVerNo>"_s + u"<DllFileSysId>2</DllFileSysId>"_s + u"<DllOperateParm>"_s
                    + text + u"</"_s + u"DllOperateParm"_s + u">"_s);
            break;
        default:
            break;
        }
    });
}

int32_t LoginDllOperator(void* databaseHandle, const char* systemCode, const char* badge, const char* password,
    const char* caption, const THostContext* hostContext)
{
    int32_t result = YF_LOGIN_NOT_CHECKED;
    if (!databaseHandle)
        return result;
    // The routine reads the site's keys and the workstation settings of the caller's record, for this call only.
    const THostContext* saved = HostContext;
    RunHostCall([&] {
        HostContext = hostContext;
        Database database(static_cast<pg_conn*>(databaseHandle));
        try {
            Query q(Sql(), &database);
            // The host's operator signs in for the department of its record.
            const std::optional<int> dept
                = hostContext && hostContext->DeptNo > 0 ? std::optional<int>(hostContext->DeptNo) : std::nullopt;
            result = LoginOperator(&q, HostText(systemCode), HostText(badge), HostText(caption), HostText(password),
                LoginRoad::Typed, dept);
        } catch (...) {
            database.Rollback();
            throw;
        }
        // The reads may have opened a transaction on the host's connection: it ends here (the routine commits
        // its own writes).
        database.Rollback();
    });
    HostContext = saved;
    return result;
}
