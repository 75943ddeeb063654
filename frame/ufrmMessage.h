#pragma once
// The module's message boxes: the window and the short routines every form calls. The routines go
// through the prompt service, which shows TfrmMessage in the host and answers from a script in tests.

#include "ModalDialog.h"
#include "UserMessage.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The boxes answer the widget kit's modal results (OK 1, Cancel 2, Yes 6, No 7).
namespace MsgResult = ModalResult;

// MsgButtons: 0 OK; 1 OK, Cancel; 2 Yes, No, Cancel; 3 Yes, No.
// MsgIcon: 0 none ("提示"), 1 warning ("警告"), 2 error ("错误").
// MsgDefaultButton: 0 or 1 OK, 2 Cancel, 3 Yes, 4 No.
// MsgScrollBars: 0 none, 1 both, 2 horizontal, 3 vertical.
class TfrmMessage : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMessage(QWidget* parent = nullptr);

    // Asks through the prompt service and answers the modal result.
    static int ShowMessageForm(
        const QString& msg, int buttons, int icon, const QString& detail, int defaultButton, int scrollBars);
    // Shows the window itself, modally, and frees it (the prompt service of the host calls this).
    static int Execute(
        const QString& msg, int buttons, int icon, const QString& detail, int defaultButton, int scrollBars);

    int MsgButtons = 0;
    int MsgIcon = 0;
    int MsgDefaultButton = 0;
    int MsgScrollBars = 0;

    QWidget* pnlTop;
    QWidget* pnlIcon;
    QLabel* imgWarnning;
    QLabel* imgError;
    QPlainTextEdit* cxmMsgContent;
    QWidget* pnlOperate;
    QPushButton* cxbtnDetail;
    QPushButton* cxbtnYes;
    QPushButton* cxbtnOK;
    QPushButton* cxbtnNo;
    QPushButton* cxbtnCancel;
    QWidget* pnlDetail;
    QPlainTextEdit* cxmMsgDetail;

    // The answer a close that is not a button press gives.
    int CloseResult() const;
    // Closes the box; the window that had the keyboard when it was shown takes it back first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void ToggleDetail();
    void Answer(int result);
    bool answered_ = false;
};

// ExtractUserMessage (the text shown for a message) comes with this header.

void ShowMsg(const QString& msg);
void ShowMsgDetail(const QString& msg, const QString& detail);
void ShowWarning(const QString& msg);
void ShowWarningDetail(const QString& msg, const QString& detail);
void ShowError(const QString& msg);
void ShowErrorDetail(const QString& msg, const QString& detail);
// Shows the error, then throws SilentAbort: the caller's step ends without a further message.
[[noreturn]] void ShowErrorAbort(const QString& msg);

int AskOkCancel(const QString& msg, int defaultButton);
bool ConfirmOkCancel(const QString& msg, int defaultButton);
int AskYesNo(const QString& msg, int defaultButton);
bool ConfirmYesNo(const QString& msg, int defaultButton);
int AskYesNoCancel(const QString& msg, int defaultButton);
int AskOkCancelWarning(const QString& msg, int defaultButton);
bool ConfirmOkCancelWarning(const QString& msg, int defaultButton);
int AskYesNoWarning(const QString& msg, int defaultButton);
bool ConfirmYesNoWarning(const QString& msg, int defaultButton);
int AskYesNoCancelWarning(const QString& msg, int defaultButton);

void ShowInfo(const QString& text);
void ShowTip(const QString& text);
void ShowWarn(const QString& text);
void ShowErr(const QString& text);
// Kind 0 warning, 1 error, anything else information.
void ShowMessageByKind(const QString& text, int kind);
// The caption is not shown; Yes has the focus.
bool AskConfirm(const QString& text, const QString& caption);
// Shows the user part of msg with msg + CR LF + detail behind "详情>>"; the caption is not shown. Always 0.
int ShowErrorWithDetail(const QString& caption, const QString& msg, const QString& detail);
void ShowErrorJoined(const QString& prefix, const QString& text, const QString& detail);
// Flags as the workstation's message box takes them ($30 warning OK, $44 question Yes/No ...).
int ShowMessageBoxEx(qintptr handle, const QString& text, int flags);
// Mode "0" shows a warning, "1" writes the general log, anything else does nothing.
void ShowOrLogMsg(const QString& msg, const QString& mode);
