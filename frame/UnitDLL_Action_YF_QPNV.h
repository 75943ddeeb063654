#pragma once
// The hidden form whose action list names every function the host can open in the module. An action
// opens a business form as a page of the host or runs one short operation itself.
//
// Forms the actions open are created through the registry of form classes (uFormHosting.h); a class
// not registered yet gives the module's not-implemented message. Mode hooks the actions call by name:
// TfrmYF_YPCKQR and TfrmYF_KSJYQR declare Q_INVOKABLE InitMode(int) / InitMode(QString), TfrmYF_FYFHQR
// declares Q_PROPERTY(int CheckMode ...).

#include "Actions.h"
#include "uBaseDLLForm.h"

#include <QList>
#include <functional>

// An operation another unit gives an action of this form (the ward dispensing roads); an empty one
// takes it back.
using TActionOperation = std::function<void(TAction&)>;
void RegisterActionOperation(const QString& actionName, TActionOperation operation);

// The certificate-authority sign-ins the outpatient dispensing action may ask for.
struct TCASignIn
{
    std::function<bool(const QString& staffCode)> LoginDoctorCAByQrCode;
    // The sign-in dialog with the operator's name and code; true when it ended with OK.
    std::function<bool(const QString& operatorName, const QString& operatorCode)> ShowCALoginDialog;
};
void SetCASignIn(TCASignIn signIn);

class Tfrm_Action_YF_QPNV : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit Tfrm_Action_YF_QPNV(QWidget* parent = nullptr);

    TActionList* actlstActLst;

    // Runs the action of that name (without regard to case) with the parameter as its hint; True when
    // an action with a handler ran. Otherwise "<module>找不到菜单...对应的功能模块" and the page is closed.
    bool ExecuteActionByName(const QString& actionName, const QString& actionParam);

    void ACT_YF_MZCFFYExecute(TAction& action);
    void ACT_YF_QXPDZTExecute(TAction& action);
    void ACT_YF_KCJZExecute(TAction& action);
    void ACT_YF_SRSYPPDExecute(TAction& action);

private:
    void BuildActions();
    // Opens the class as a page (key: the action's name when keyIsAction); nullptr when it did not open.
    TBaseDLLForm* OpenActionForm(TAction& action, const QString& className, bool keyIsAction);
};
