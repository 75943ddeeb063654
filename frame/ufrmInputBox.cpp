/*
 * Asks the user for one value: free text, an entry of a list, or a staff member found by typing.
 * The Input... functions and the Show... methods build a PromptRequest, and AskValue sends it to
 * the prompt service and turns the reply into a text and a yes or no. Execute shows a request as a
 * window, choosing one of three editors that share the same place. In the staff case a pick fills
 * ResultValues, from which PickedBadgeNo is taken when the edit loses the focus or the box is
 * confirmed.
 */
#include "ufrmInputBox.h"

#include "Database.h"
#include "HandlerGuard.h"
#include "HostWindow.h"
#include "KeyboardHandOver.h"
#include "ModalDialog.h"
#include "WinColor.h"
#include "uTextRules.h"
#include "ufrmMessage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <memory>

namespace {

constexpr int formWidth = 398;
constexpr int formHeight = 122;
constexpr int titleHeight = 34;
constexpr int operateHeight = 47;
// Equals the "limit 30" in SearchStaff's statement, so the popup has room for every row found;
// change both together.
constexpr int staffRowLimit = 30;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, (operateHeight - 25) / 2, 75, 25);
    return button;
}

} // namespace

// Builds all three editors on the same rectangle with only the plain edit showing. Execute must
// hide that one before showing another, and showEvent gives the focus to whichever is left
// visible.
TfrmInputBox::TfrmInputBox(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInputBox"));
    setWindowTitle(QStringLiteral("输入框"));
    setWindowFlags(Qt::Tool);
    UseDialogFrame(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorFromWin(0xFFFBF0)); // the edits keep their own background
    setPalette(pal);

    pnlTitle = new QWidget(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setGeometry(0, 0, formWidth, titleHeight);
    cxlblHint = new QLabel(pnlTitle);
    cxlblHint->setObjectName(QStringLiteral("cxlblHint"));
    cxlblHint->setGeometry(8, (titleHeight - 16) / 2, 382, 16);
    cxlblHint->setTextFormat(Qt::PlainText); // a prompt such as "<2>号机" is text, not markup

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setGeometry(0, titleHeight, formWidth, formHeight - titleHeight);

    cxedtContent = new QLineEdit(pnlTop);
    cxedtContent->setObjectName(QStringLiteral("cxedtContent"));
    cxedtContent->setGeometry(1, 8, 394, 23);
    cxedtContent->setMaxLength(400);

    cxCBContent = new QComboBox(pnlTop);
    cxCBContent->setObjectName(QStringLiteral("cxCBContent"));
    cxCBContent->setGeometry(cxedtContent->geometry());
    // Otherwise Enter in an editable list would add the typed text as a new entry.
    cxCBContent->setInsertPolicy(QComboBox::NoInsert);
    cxCBContent->hide();

    IEdt_tjr = new QLineEdit(pnlTop);
    IEdt_tjr->setObjectName(QStringLiteral("IEdt_tjr"));
    IEdt_tjr->setGeometry(cxedtContent->geometry());
    IEdt_tjr->hide();
    staffRows_ = new QStandardItemModel(this);
    staffCompleter_ = new QCompleter(staffRows_, this);
    // The server has already matched the rows by code. Entries begin with the name, so the
    // completer's own filtering by the typed code would hide them.
    staffCompleter_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    staffCompleter_->setMaxVisibleItems(staffRowLimit);
    IEdt_tjr->setCompleter(staffCompleter_);
    // textEdited comes from the user's typing only, so the setText in PickStaff starts no new
    // search.
    connect(IEdt_tjr, &QLineEdit::textEdited, this, Guarded([this](const QString& typed) { SearchStaff(typed); }));
    connect(staffCompleter_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
        [this](const QModelIndex& index) { PickStaff(index); });

    pnlOperate = new QWidget(pnlTop);
    pnlOperate->setObjectName(QStringLiteral("pnlOperate"));
    pnlOperate->setGeometry(0, pnlTop->height() - operateHeight, formWidth, operateHeight);
    cxbtnOK = MakeButton(pnlOperate, "cxbtnOK", QStringLiteral("确定(&Q)"), 214);
    cxbtnCancel = MakeButton(pnlOperate, "cxbtnCancel", QStringLiteral("取消(&C)"), 304);
    // Keeps QDialog from making a button the default for Enter; keyPressEvent and eventFilter
    // decide what Enter does.
    cxbtnOK->setAutoDefault(false);
    cxbtnCancel->setAutoDefault(false);
    connect(cxbtnOK, &QPushButton::clicked, this, [this] { done(MsgResult::Ok); });
    connect(cxbtnCancel, &QPushButton::clicked, this, [this] { done(MsgResult::Cancel); });

    for (QWidget* w :
        {static_cast<QWidget*>(cxedtContent), static_cast<QWidget*>(cxCBContent), static_cast<QWidget*>(IEdt_tjr)})
        w->installEventFilter(this);
    setFixedSize(formWidth, formHeight);
}

// Refills the popup's rows for the typed text. The old rows go first, so blank text leaves an
// empty list and runs no query. Typing " ab " searches for "AB%" at the start of PYSM00 or XKH000
// in upper case.
void TfrmInputBox::SearchStaff(const QString& typed)
{
    staffRows_->clear();
    const QString key = TrimText(typed).toUpper();
    if (key.isEmpty())
        return;
    Query q("select ZWXM00, YGBH00, XKH000, PYSM00, WBSM00 from VW_YF_FHR000"
            " where upper(PYSM00) like :KEY or upper(XKH000) like :KEY order by XKH000 limit 30"_sql);
    q.ParamByName(QStringLiteral("KEY")).SetAsString(key + QLatin1Char('%'));
    q.Open();
    for (; !q.Eof(); q.Next()) {
        QStringList values;
        for (int i = 0; i < 5; ++i)
            values << q.Fields(i).AsString();
        // The second value, YGBH00, is left out of the visible entry but travels with the other
        // four in the item's user data.
        auto* item = new QStandardItem(
            values[0] + QLatin1Char(' ') + values[2] + QLatin1Char(' ') + values[3] + QLatin1Char(' ') + values[4]);
        // PickStaff reads this list back, and index 2 (XKH000) becomes the badge number, so the
        // column order of the select must stay.
        item->setData(values, Qt::UserRole);
        staffRows_->appendRow(item);
    }
}

void TfrmInputBox::PickStaff(const QModelIndex& index)
{
    ResultValues = index.data(Qt::UserRole).toStringList();
    // The completer writes the whole entry; the edit shows the name.
    QTimer::singleShot(0, this, [this] {
        if (!ResultValues.isEmpty())
            IEdt_tjr->setText(ResultValues.value(0));
    });
}

// Buttons, Esc and the window's close all end here, so the keyboard is handed back whichever way
// the box closes. It pairs with NoteKeyboardOwner in showEvent.
void TfrmInputBox::done(int result)
{
    GiveKeyboardBack(this);
    QDialog::done(result);
}

void TfrmInputBox::showEvent(QShowEvent* event)
{
    // Must come before any setFocus below, or the window that had the keyboard would no longer be
    // the one noted.
    NoteKeyboardOwner(this);
    QDialog::showEvent(event);
    // isVisibleTo asks whether the editor itself was hidden, whatever the state of the window
    // around it.
    if (cxedtContent->isVisibleTo(this)) {
        cxedtContent->setFocus();
    } else if (cxCBContent->isVisibleTo(this)) {
        // The keys of an editable list go to its edit.
        if (QLineEdit* edit = cxCBContent->lineEdit()) {
            edit->removeEventFilter(this);
            edit->installEventFilter(this);
        }
        cxCBContent->setFocus();
        // Opens the list from the event loop, after the window has been shown. The box is the
        // timer's context, so nothing runs if it is destroyed first.
        QTimer::singleShot(0, cxCBContent, [box = cxCBContent] {
            if (box->isVisible())
                box->showPopup();
        });
    } else {
        IEdt_tjr->setFocus();
    }
}

void TfrmInputBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        done(MsgResult::Cancel);
        return;
    }
    // Enter presses a button that has the focus and is otherwise swallowed, so QDialog does not
    // act on it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Sees the editors' keys before they do. Enter in the plain edit or the list confirms at once,
// while the staff edit takes a detour through the OK button.
bool TfrmInputBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Alt with a button's letter is that button wherever the keys are (the edit of the list once a line is
        // picked or typed), and never a letter of the text.
        const auto* typed = static_cast<QKeyEvent*>(event);
        // Ctrl together with Alt is left alone because AltGr arrives that way on Windows and may
        // be typing a character.
        if ((typed->modifiers() & Qt::AltModifier) && !(typed->modifiers() & Qt::ControlModifier)) {
            // For "确定(&Q)" the mnemonic is Alt+Q, so pressing Alt and Q compares equal and clicks
            // OK.
            const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(typed->key())));
            for (QPushButton* button : {cxbtnOK, cxbtnCancel}) {
                if (button->isVisible() && button->isEnabled() && QKeySequence::mnemonic(button->text()) == pressed) {
                    button->click();
                    return true;
                }
            }
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == IEdt_tjr) {
                // With the popup open, Enter belongs to the completer. Otherwise the focus moves
                // to OK, and losing it runs the FocusOut branch below, which sets PickedBadgeNo
                // before the box is confirmed.
                if (!staffCompleter_->popup()->isVisible())
                    cxbtnOK->setFocus();
                return false;
            }
            done(MsgResult::Ok);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == IEdt_tjr) {
        // value(2) gives an empty text when no row was picked, so a name typed by hand brings no
        // badge number by itself.
        if (!TrimText(IEdt_tjr->text()).isEmpty())
            PickedBadgeNo = ResultValues.value(2);
    }
    return QDialog::eventFilter(watched, event);
}

// Cuts the items at the delimiter and trims each piece. "A, B,,C" with "," gives "A", "B", "" and
// "C"; "A," gives only "A", because the loop ends when nothing is left. An empty delimiter gives
// the whole text as one piece, an empty text no pieces.
QStringList TfrmInputBox::SplitItems(const QString& items, const QString& delimiter)
{
    QStringList pieces;
    QString rest = items;
    while (!rest.isEmpty()) {
        const qsizetype at = delimiter.isEmpty() ? -1 : rest.indexOf(delimiter);
        if (at >= 0) {
            pieces << TrimText(rest.left(at));
            rest = rest.mid(at + 1);
        } else {
            pieces << TrimText(rest);
            rest.clear();
        }
    }
    return pieces;
}

// Shows the box for one request and returns its reply, or a default reply unless the user
// confirmed. The lookup "staff" is tested before the kind, because such a request also has the
// kind Input.
PromptReply TfrmInputBox::Execute(const PromptRequest& request)
{
    auto form = std::make_unique<TfrmInputBox>(HostMainWindow());
    form->cxlblHint->setText(request.text);
    if (!request.caption.isEmpty())
        form->setWindowTitle(request.caption);
    const bool staff = request.lookup == QStringLiteral("staff");
    if (staff) {
        form->cxedtContent->hide();
        form->IEdt_tjr->show();
    } else if (request.kind == PromptKind::Choice) {
        form->cxedtContent->hide();
        form->cxCBContent->show();
        form->cxCBContent->addItems(request.choices);
        form->cxCBContent->setEditable(!request.fixedList);
        // A value that is not among the choices gives index -1, so a fixed list then starts with
        // nothing selected instead of its first entry.
        if (request.fixedList)
            form->cxCBContent->setCurrentIndex(int(request.choices.indexOf(request.value)));
        else
            form->cxCBContent->setEditText(request.value);
    } else {
        form->cxedtContent->setText(request.value);
        // Zero keeps the constructor's limit of 400 characters.
        if (request.maxLength > 0)
            form->cxedtContent->setMaxLength(request.maxLength);
    }
    CentreOnHostMainWindow(form.get());
    if (form->exec() != MsgResult::Ok)
        return {};
    PromptReply reply {PromptButton::Ok, {}, -1, {}};
    if (staff) {
        // Alt+Q clicks OK without moving the focus, so the FocusOut branch may not have run yet;
        // the badge number is taken here instead.
        if (form->focusWidget() == form->IEdt_tjr && !TrimText(form->IEdt_tjr->text()).isEmpty())
            form->PickedBadgeNo = form->ResultValues.value(2);
        // An emptied edit answers with an empty text even if a row was picked earlier.
        if (!TrimText(form->IEdt_tjr->text()).isEmpty())
            reply.text = form->PickedBadgeNo;
    } else if (request.kind == PromptKind::Choice) {
        reply.text = form->cxCBContent->currentText();
        // An edited text counts, whatever entry was selected before the edit.
        reply.choiceIndex
            = request.fixedList ? form->cxCBContent->currentIndex() : int(request.choices.indexOf(reply.text));
    } else {
        reply.text = form->cxedtContent->text();
    }
    return reply;
}

namespace {

// Empties the value before asking, so it is empty after a cancel or an exception. A reply with a
// valid choiceIndex but no text is resolved through the request's choices. Confirming with nothing
// entered still returns true, so callers must test the value themselves.
bool AskValue(const PromptRequest& request, QString& value)
{
    value.clear();
    const PromptReply reply = Prompt().Ask(request);
    if (reply.button != PromptButton::Ok)
        return false;
    if (reply.text.isEmpty() && reply.choiceIndex >= 0 && reply.choiceIndex < request.choices.size())
        value = request.choices.at(reply.choiceIndex);
    else
        value = TrimText(reply.text);
    return true;
}

// The delimiter decides the kind: without one, items is the starting text of a plain edit; with
// one, it is cut into the choices of a list.
PromptRequest InputRequest(const QString& hint, const QString& caption, const QString& items, const QString& delimiter)
{
    PromptRequest request;
    request.caption = caption;
    request.text = hint;
    request.buttons = int(PromptButton::Ok) | int(PromptButton::Cancel);
    if (delimiter.isEmpty()) {
        request.kind = PromptKind::Input;
        request.value = items;
    } else {
        request.kind = PromptKind::Choice;
        request.choices = TfrmInputBox::SplitItems(items, delimiter);
    }
    return request;
}

} // namespace

bool TfrmInputBox::ShowInputBox(
    const QString& hint, const QString& caption, const QString& items, const QString& delimiter, QString& value)
{
    return AskValue(InputRequest(hint, caption, items, delimiter), value);
}

bool TfrmInputBox::ShowInputBoxEx(const QString& hint, const QString& caption, const QString& items,
    const QString& delimiter, const QString& def, int maxLength, QString& value)
{
    PromptRequest request = InputRequest(hint, caption, items, delimiter);
    // Replaces the starting text InputRequest may have taken from items, so without a delimiter
    // items has no effect here.
    request.value = def;
    // Only a list can be fixed; the user then picks an entry and cannot type another.
    request.fixedList = request.kind == PromptKind::Choice;
    request.maxLength = maxLength;
    return AskValue(request, value);
}

bool TfrmInputBox::ShowStaffInputBox(const QString& hint, const QString& caption, QString& value)
{
    PromptRequest request;
    request.kind = PromptKind::Input;
    request.caption = caption;
    request.text = hint;
    request.buttons = int(PromptButton::Ok) | int(PromptButton::Cancel);
    request.lookup = QStringLiteral("staff");
    // A failure here used to look like a cancel; the user now sees its box, as at any handler, and
    // Value stays empty (AskValue empties it before asking).
    bool confirmed = false;
    // An exception leaves confirmed at false, so the caller gets the same answer as for a cancel.
    RunGuarded([&] { confirmed = AskValue(request, value); });
    return confirmed;
}

bool InputText(const QString& hint, const QString& caption, QString& value)
{
    return TfrmInputBox::ShowInputBox(hint, caption, {}, {}, value);
}

// Passing def as the items with an empty delimiter makes it the starting text of a plain edit.
bool InputTextDef(const QString& hint, const QString& caption, const QString& def, QString& value)
{
    return TfrmInputBox::ShowInputBox(hint, caption, def, {}, value);
}

bool InputPick(
    const QString& hint, const QString& caption, const QString& items, const QString& delimiter, QString& value)
{
    return TfrmInputBox::ShowInputBox(hint, caption, items, delimiter, value);
}

// The 0 sets no length limit of its own, as a fixed list takes no typing.
bool InputPickFixed(const QString& hint, const QString& caption, const QString& items, const QString& delimiter,
    const QString& def, QString& value)
{
    return TfrmInputBox::ShowInputBoxEx(hint, caption, items, delimiter, def, 0, value);
}

bool InputStaffBadgeNo(const QString& hint, const QString& caption, QString& value)
{
    return TfrmInputBox::ShowStaffInputBox(hint, caption, value);
}

bool PromptInputText(const QString& prompt, QString& value)
{
    return InputText(prompt, QStringLiteral("输入"), value);
}
