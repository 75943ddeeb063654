/*
 * Carries a message from a short routine to an answer: ShowMessageForm turns button, icon and
 * default codes into a prompt request, asks the prompt service and maps the reply to a modal
 * result. The real window stands behind that service: Execute fills a new TfrmMessage with texts
 * and codes and runs it modally. FormShow reads the codes during the show event, so they must be
 * set before exec. Buttons, handled keys and the title bar's close all end in Answer, which
 * records that a reply exists before the dialog is finished. The routines at the end mostly choose
 * the codes for that one call.
 */
#include "ufrmMessage.h"

#include "Database.h"
#include "HostWindow.h"
#include "KeyboardHandOver.h"
#include "Prompt.h"
#include "ShownMessage.h"
#include "WinColor.h"
#include "uDialogPrompter.h"
#include "uLogFile.h"
#include "uTextRules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <memory>

namespace {

// The upper panel's height includes the button row: 186 - 47 leaves 139 for icon and message. With
// the detail panel open the window is 186 + 174 = 360 high.
constexpr int topHeight = 186;
constexpr int detailHeight = 174;
constexpr int operateHeight = 47;
constexpr int iconWidth = 47;
constexpr int formWidth = 546;

// A pixelSize of 0 or less keeps the default size. The families are tried in order, so a machine
// without the first still finds a Chinese font.
QFont SongFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Noto Sans CJK SC")});
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return font;
}

// x is counted within the button row; the vertical place is derived from the row height, (47 - 27)
// / 2 = 10.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, (operateHeight - 27) / 2, 77, 27);
    button->setFont(SongFont(19));
    button->setAutoDefault(true);
    return button;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::ClickFocus); // the keyboard walks the buttons only
    memo->setFont(SongFont(19));
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return memo;
}

// Has to agree with the visibility rules in FormShow, since both read the same code. Code 3, for
// instance, offers Yes | No here and shows those two buttons there.
int ButtonMask(int msgButtons)
{
    switch (msgButtons) {
    case 1:
        return int(PromptButton::Ok) | int(PromptButton::Cancel);
    case 2:
        return int(PromptButton::Yes) | int(PromptButton::No) | int(PromptButton::Cancel);
    case 3:
        return int(PromptButton::Yes) | int(PromptButton::No);
    default:
        return int(PromptButton::Ok);
    }
}

// Does not check that the button is among those offered: code 0 gives Ok even for a Yes/No
// request.
PromptButton DefaultOf(int msgDefaultButton)
{
    switch (msgDefaultButton) {
    case 2:
        return PromptButton::Cancel;
    case 3:
        return PromptButton::Yes;
    case 4:
        return PromptButton::No;
    default:
        return PromptButton::Ok;
    }
}

// A close that presses no button: Cancel when it is shown, else No when it is shown.
int CloseAnswer(int msgButtons)
{
    // Code 0 gives Cancel too, although its box has just an OK button, so closing a plain message
    // can be told from pressing OK.
    return msgButtons == 3 ? MsgResult::No : MsgResult::Cancel;
}

// Any host gets real windows without installing a service.
DialogPrompter dialogPrompter;
// The comma expression runs the registration during static initialisation; the constant exists
// only to carry the call. It must stay below dialogPrompter, because objects in one source file
// are initialised in the order of their definitions.
const bool dialogsRegistered = (RegisterDialogPromptService(&dialogPrompter), true);

} // namespace

// Places the widgets at fixed coordinates and leaves whatever depends on the codes to FormShow. Qt
// parents own the children, so the plain pointers need no delete.
TfrmMessage::TfrmMessage(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(QStringLiteral("提示"));
    // A tool window's small title with the close button only: a close answers as the rules below say.
    setWindowFlags(Qt::Tool);
    UseDialogFrame(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorFromWin(0xFFFBF0)); // the edits keep their own background
    setPalette(pal);
    setFont(SongFont(0));
    setResult(0);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setGeometry(0, 0, formWidth, topHeight);

    pnlOperate = new QWidget(pnlTop);
    pnlOperate->setObjectName(QStringLiteral("pnlOperate"));
    pnlOperate->setGeometry(0, topHeight - operateHeight, formWidth, operateHeight);

    pnlIcon = new QWidget(pnlTop);
    pnlIcon->setObjectName(QStringLiteral("pnlIcon"));
    pnlIcon->setGeometry(0, 0, iconWidth, topHeight - operateHeight);

    imgWarnning = new QLabel(pnlIcon);
    imgWarnning->setObjectName(QStringLiteral("imgWarnning"));
    imgWarnning->resize(50, 48);
    imgWarnning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    imgError = new QLabel(pnlIcon);
    imgError->setObjectName(QStringLiteral("imgError"));
    imgError->resize(49, 48);
    imgError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));

    cxmMsgContent = MakeMemo(pnlTop, "cxmMsgContent");
    cxmMsgContent->setGeometry(iconWidth, 0, formWidth - iconWidth, topHeight - operateHeight);

    // Tab order follows creation: Detail, Yes, OK, No, Cancel.
    cxbtnDetail = MakeButton(pnlOperate, "cxbtnDetail", QStringLiteral("详情>>"), 52);
    cxbtnYes = MakeButton(pnlOperate, "cxbtnYes", QStringLiteral("是(&Y)"), 142);
    cxbtnOK = MakeButton(pnlOperate, "cxbtnOK", QStringLiteral("确定(&Q)"), 234);
    cxbtnNo = MakeButton(pnlOperate, "cxbtnNo", QStringLiteral("否(&N)"), 329);
    cxbtnCancel = MakeButton(pnlOperate, "cxbtnCancel", QStringLiteral("取消(&C)"), 425);

    pnlDetail = new QWidget(this);
    pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
    pnlDetail->setGeometry(0, topHeight, formWidth, detailHeight);
    pnlDetail->hide();
    cxmMsgDetail = MakeMemo(pnlDetail, "cxmMsgDetail");
    cxmMsgDetail->setGeometry(0, 0, formWidth, detailHeight);

    // The one button that leaves the box open; the other four go through Answer.
    connect(cxbtnDetail, &QPushButton::clicked, this, &TfrmMessage::ToggleDetail);
    connect(cxbtnOK, &QPushButton::clicked, this, [this] { Answer(MsgResult::Ok); });
    connect(cxbtnCancel, &QPushButton::clicked, this, [this] { Answer(MsgResult::Cancel); });
    connect(cxbtnYes, &QPushButton::clicked, this, [this] { Answer(MsgResult::Yes); });
    connect(cxbtnNo, &QPushButton::clicked, this, [this] { Answer(MsgResult::No); });

    setFixedSize(formWidth, topHeight);
}

int TfrmMessage::CloseResult() const
{
    return CloseAnswer(MsgButtons);
}

// The flag is set before done, so a close event that arrives during or after it finds the answer
// given and does not replace it.
void TfrmMessage::Answer(int result)
{
    answered_ = true;
    done(result);
}

// QDialog's accept and reject also pass through here, so the keyboard is handed back whichever way
// the box ends.
void TfrmMessage::done(int result)
{
    // Comes before the base call because that hides the window, after which the window system
    // would choose the next active window itself.
    GiveKeyboardBack(this);
    QDialog::done(result);
}

void TfrmMessage::showEvent(QShowEvent* event)
{
    // Noted before anything in this box takes the focus; done relies on it for the way back.
    NoteKeyboardOwner(this);
    QDialog::showEvent(event);
    FormShow();
}

// Order matters here: panel sizes are settled before the pictures are centred, and buttons are
// shown or hidden before the focus is chosen.
void TfrmMessage::FormShow()
{
    pnlIcon->resize(pnlIcon->width(), cxmMsgContent->height());
    // A detail made only of blanks counts as none, so there is no button that opens an empty
    // panel.
    cxbtnDetail->setVisible(!TrimText(cxmMsgDetail->toPlainText()).isEmpty());
    cxbtnOK->setVisible(MsgButtons == 0 || MsgButtons == 1);
    cxbtnYes->setVisible(MsgButtons == 2 || MsgButtons == 3);
    cxbtnNo->setVisible(MsgButtons == 2 || MsgButtons == 3);
    cxbtnCancel->setVisible(MsgButtons == 1 || MsgButtons == 2);

    pnlIcon->setVisible(MsgIcon != 0);
    // The content takes the rest of the panel: the whole width when there is no picture column.
    const int contentLeft = MsgIcon != 0 ? iconWidth : 0;
    // With an icon the text starts at 47 and is 546 - 47 = 499 wide; without one it starts at 0
    // and takes all 546.
    cxmMsgContent->setGeometry(contentLeft, 0, formWidth - contentLeft, cxmMsgContent->height());
    imgWarnning->setVisible(MsgIcon == 1);
    imgError->setVisible(MsgIcon == 2);

    // OK gets the focus first as a fallback. isVisibleTo tests the button's own state relative to
    // the dialog and so does not depend on the dialog being on screen yet.
    if (cxbtnOK->isVisibleTo(this))
        cxbtnOK->setFocus();
    if (MsgIcon == 1)
        setWindowTitle(QStringLiteral("警告"));
    else if (MsgIcon == 2)
        setWindowTitle(QStringLiteral("错误"));
    else if (MsgIcon == 0)
        setWindowTitle(QStringLiteral("提示"));

    QPushButton* focus = nullptr;
    switch (MsgDefaultButton) {
    case 0:
    case 1:
        focus = cxbtnOK;
        break;
    case 2:
        focus = cxbtnCancel;
        break;
    case 3:
        focus = cxbtnYes;
        break;
    case 4:
        focus = cxbtnNo;
        break;
    default:
        break;
    }
    // A default that is not shown is ignored: asking for Yes in an OK box leaves the focus on OK.
    if (focus && focus->isVisibleTo(this))
        focus->setFocus();

    const bool horizontal = MsgScrollBars == 1 || MsgScrollBars == 2;
    const bool vertical = MsgScrollBars == 1 || MsgScrollBars == 3;
    for (QPlainTextEdit* memo : {cxmMsgContent, cxmMsgDetail}) {
        memo->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        memo->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Wrapping is turned off with a horizontal bar, since wrapped text would leave it nothing
        // to scroll.
        memo->setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    }

    pnlDetail->hide();
    // Needs the panel height set above. The picture label is slightly wider than its column: x is
    // (47 - 50) / 2 = -1 and y is (139 - 48) / 2 = 45.
    imgWarnning->move((pnlIcon->width() - imgWarnning->width()) / 2, (pnlIcon->height() - imgWarnning->height()) / 2);
    imgError->move((pnlIcon->width() - imgError->width()) / 2, (pnlIcon->height() - imgError->height()) / 2);
    setFixedSize(formWidth, pnlTop->height());
}

// The detail panel already lies just below the upper one, so opening it means showing it and
// growing the fixed size from 186 to 360. Without the new size it would stay outside the window.
void TfrmMessage::ToggleDetail()
{
    if (pnlDetail->isHidden()) {
        pnlDetail->show();
        cxbtnDetail->setText(QStringLiteral("详情<<"));
        setFixedSize(formWidth, pnlTop->height() + pnlDetail->height());
    } else {
        pnlDetail->hide();
        cxbtnDetail->setText(QStringLiteral("详情>>"));
        setFixedSize(formWidth, pnlTop->height());
    }
}

// Receives the keys the focused child did not use. Those handled here are accepted and kept from
// QDialog, whose own Escape and Enter handling would bypass these rules.
void TfrmMessage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape closes only the plain OK box. Where there is a choice the key is swallowed, so
        // the user has to pick an answer.
        if (MsgButtons == 0)
            Answer(MsgResult::Cancel);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // If the focus is in a text field after a click, Enter presses nothing, and the key is
        // still consumed.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    // The underlined letter of a shown button presses it, with or without Alt.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        // Ctrl and Meta combinations do not get here, so Ctrl+C is not taken for Cancel.
        QPushButton* button = event->key() == Qt::Key_Q ? cxbtnOK
            : event->key() == Qt::Key_C                 ? cxbtnCancel
            : event->key() == Qt::Key_Y                 ? cxbtnYes
            : event->key() == Qt::Key_N                 ? cxbtnNo
                                                        : nullptr;
        if (button) {
            // The letter of a hidden button is swallowed without effect, such as C in a Yes/No
            // box.
            if (button->isVisibleTo(this))
                button->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Supplies the answer when the window is closed without a button. The base handler would reject
// with 0, which is none of the four modal results.
void TfrmMessage::closeEvent(QCloseEvent* event)
{
    if (!answered_)
        Answer(CloseResult());
    event->accept();
}

int TfrmMessage::Execute(
    const QString& msg, int buttons, int icon, const QString& detail, int defaultButton, int scrollBars)
{
    // The host window is the parent, yet the pointer deletes the form on return, so closed boxes
    // do not pile up under the host.
    auto form = std::make_unique<TfrmMessage>(HostMainWindow());
    // Only the message is cut to its user part; the detail is kept whole.
    form->cxmMsgContent->setPlainText(ExtractUserMessage(msg));
    form->cxmMsgDetail->setPlainText(detail);
    form->MsgButtons = buttons;
    form->MsgIcon = icon;
    form->MsgDefaultButton = defaultButton;
    form->MsgScrollBars = scrollBars;
    CentreOnHostMainWindow(form.get());
    return form->exec();
}

int TfrmMessage::ShowMessageForm(
    const QString& msg, int buttons, int icon, const QString& detail, int defaultButton, int scrollBars)
{
    PromptRequest request;
    // The icon outranks the buttons: a Yes/No box with a warning icon is a Warning, and Question
    // is left for boxes with buttons but neither icon.
    request.kind = icon == 1 ? PromptKind::Warning
        : icon == 2          ? PromptKind::Error
        : buttons != 0       ? PromptKind::Question
                             : PromptKind::Information;
    request.caption = icon == 1 ? QStringLiteral("警告") : icon == 2 ? QStringLiteral("错误") : QStringLiteral("提示");
    request.text = ShownMessageText(msg, detail);
    request.detail = detail;
    request.buttons = ButtonMask(buttons);
    request.defaultButton = DefaultOf(defaultButton);
    request.scrollBars = scrollBars;
    // Counted before asking, so the number already includes this box while it waits.
    CountBoxShown();
    const PromptReply reply = Prompt().Ask(request);
    switch (reply.button) {
    case PromptButton::Ok:
        return MsgResult::Ok;
    case PromptButton::Yes:
        return MsgResult::Yes;
    case PromptButton::No:
        return MsgResult::No;
    default:
        // Cancel and any reply not matched above count as a close. A Yes/No question therefore
        // comes back as No, and its caller need not handle Cancel.
        return CloseAnswer(buttons);
    }
}

void ShowMsg(const QString& msg)
{
    TfrmMessage::ShowMessageForm(msg, 0, 0, {}, 0, 0);
}

void ShowMsgDetail(const QString& msg, const QString& detail)
{
    TfrmMessage::ShowMessageForm(msg, 0, 0, detail, 0, 0);
}

void ShowWarning(const QString& msg)
{
    TfrmMessage::ShowMessageForm(msg, 0, 1, {}, 0, 0);
}

void ShowWarningDetail(const QString& msg, const QString& detail)
{
    TfrmMessage::ShowMessageForm(msg, 0, 1, detail, 0, 0);
}

void ShowError(const QString& msg)
{
    TfrmMessage::ShowMessageForm(msg, 0, 2, {}, 0, 0);
}

void ShowErrorDetail(const QString& msg, const QString& detail)
{
    TfrmMessage::ShowMessageForm(msg, 0, 2, detail, 0, 0);
}

void ShowErrorAbort(const QString& msg)
{
    // The user has closed the box before the exception starts to unwind the caller.
    ShowError(msg);
    throw SilentAbort();
}

// defaultButton takes the window's codes, not modal results: 2 puts the focus on Cancel.
int AskOkCancel(const QString& msg, int defaultButton)
{
    return TfrmMessage::ShowMessageForm(msg, 1, 0, {}, defaultButton, 0);
}

// Closing the box counts as refusal, since only OK gives true.
bool ConfirmOkCancel(const QString& msg, int defaultButton)
{
    return AskOkCancel(msg, defaultButton) == MsgResult::Ok;
}

// Closing answers No here, the same as pressing No.
int AskYesNo(const QString& msg, int defaultButton)
{
    return TfrmMessage::ShowMessageForm(msg, 3, 0, {}, defaultButton, 0);
}

bool ConfirmYesNo(const QString& msg, int defaultButton)
{
    return AskYesNo(msg, defaultButton) == MsgResult::Yes;
}

// Closing answers Cancel, so the caller can tell "no" from "not decided".
int AskYesNoCancel(const QString& msg, int defaultButton)
{
    return TfrmMessage::ShowMessageForm(msg, 2, 0, {}, defaultButton, 0);
}

int AskOkCancelWarning(const QString& msg, int defaultButton)
{
    return TfrmMessage::ShowMessageForm(msg, 1, 1, {}, defaultButton, 0);
}

bool ConfirmOkCancelWarning(const QString& msg, int defaultButton)
{
    return AskOkCancelWarning(msg, defaultButton) == MsgResult::Ok;
}

int AskYesNoWarning(const QString& msg, int defaultButton)
{
    return TfrmMessage::ShowMessageForm(msg, 3, 1, {}, defaultButton, 0);
}

bool ConfirmYesNoWarning(const QString& msg, int defaultButton)
{
    return AskYesNoWarning(msg, defaultButton) == MsgResult::Yes;
}

int AskYesNoCancelWarning(const QString& msg, int defaultButton)
{
    return TfrmMessage::ShowMessageForm(msg, 2, 1, {}, defaultButton, 0);
}

void ShowInfo(const QString& text)
{
    ShowMsg(text);
}

void ShowTip(const QString& text)
{
    ShowMsg(text);
}

void ShowWarn(const QString& text)
{
    ShowWarning(text);
}

void ShowErr(const QString& text)
{
    ShowError(text);
}

// These numbers differ from the icon codes: 0 is a warning here but no icon there, and 1 is an
// error here but a warning there.
void ShowMessageByKind(const QString& text, int kind)
{
    if (kind == 0)
        ShowWarning(text);
    else if (kind == 1)
        ShowError(text);
    else
        ShowMsg(text);
}

bool AskConfirm(const QString& text, const QString& /*caption*/)
{
    // A closed box gives false, as No does.
    return ConfirmYesNo(text, 3);
}

// Finds a short text for the box in three ways, in order: the usual extraction, the part before
// the first star, or the message unchanged.
int ShowErrorWithDetail(const QString& /*caption*/, const QString& msg, const QString& detail)
{
    QString shown = msg;
    const qsizetype star = msg.indexOf(QLatin1Char('*'));
    // A refusal with the marker is cut as every box cuts it: at its first colon it would keep the guard's name that
    // a routine puts before the guard's words.
    if (const QString words = ExtractUserMessage(msg); words != msg) {
        shown = words;
    } else if (star >= 0) {
        // With both marks the text between them is shown: in "A:bcd*e" the colon is at 1 and the
        // star at 5, so mid(2, 3) gives "bcd". Without a colon "abc*d" gives "abc"; a colon after
        // the star leaves the text empty.
        const qsizetype colon = msg.indexOf(QLatin1Char(':'));
        if (colon < 0)
            shown = msg.left(star);
        else if (colon > star)
            shown.clear();
        else
            shown = msg.mid(colon + 1, star - colon - 1);
    }
    // The uncut message leads the detail, so nothing dropped above is lost to the user.
    ShowErrorDetail(shown, msg + QStringLiteral("\r\n") + detail);
    return 0;
}

void ShowErrorJoined(const QString& prefix, const QString& text, const QString& detail)
{
    // Joined before the call, so prefix and text are treated as one message when the shown part is
    // worked out.
    ShowErrorDetail(prefix + text, detail);
}

int ShowMessageBoxEx(qintptr /*handle*/, const QString& text, int flags)
{
    // Flags are compared as whole values, not bit by bit. The last digit selects the buttons and
    // the one before it the icon, so 0x34 is a Yes/No warning; a value not listed becomes a plain
    // message answered with OK.
    switch (flags) {
    case 0x30:
        ShowWarning(text);
        // OK is returned even if the box was closed, because this kind has no other button.
        return MsgResult::Ok;
    case 0x31:
        return AskOkCancelWarning(text, 1);
    case 0x33:
        return AskYesNoCancelWarning(text, 3);
    case 0x34:
        return AskYesNoWarning(text, 3);
    case 0x41:
        return AskOkCancel(text, 1);
    case 0x43:
        return AskYesNoCancel(text, 3);
    case 0x44:
        return AskYesNo(text, 3);
    default:
        ShowMsg(text);
        return MsgResult::Ok;
    }
}

// The warning waits for the user; the log branch opens no box.
void ShowOrLogMsg(const QString& msg, const QString& mode)
{
    if (mode == QStringLiteral("0"))
        ShowWarning(msg);
    else if (mode == QStringLiteral("1"))
        WriteLog(msg);
}
