// The module's boxes and dialogs that take text in an edit and have buttons with a letter (确定(&Q), 取消(&C) ...),
// shown on the display under its window manager: in each edit in turn "12" is typed and then Alt with each button's
// letter pressed, by real keys (xdotool). The button must run and the edit keep "12". The buttons' own steps are
// taken off first (the walk asks whether the key reaches the button, not what the button does), and the edits say
// nothing of their changes (no search runs: there is no database here).
// Prints "walked CLASS: N edits, M buttons" a dialog ("not walked CLASS: why" for one that cannot show without a
// database) and one line a fault; the test compares them.
#include "DbGridEhFilterDlg.h"
#include "FrmTpl_ParamValue.h"
#include "FrmTpl_Preview.h"
#include "HostWindow.h"
#include "KeyboardHandOver.h"
#include "LoginDialog.h"
#include "Prompt.h"
#include "UnitYF_KSJYGH.h"
#include "UnitYF_UserCheck.h"
#include "UnitYK_SLDCL.h"
#include "UnitYK_ShowPDYP.h"
#include "Unit_TplPages.h"
#include "uBaseDLLForm.h"
#include "ufrmCommonYDCX.h"
#include "ufrmInputBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

void Pass(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

void Xdo(const QStringList& args)
{
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), args);
    xdo.waitForFinished(10000);
}

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The text an edit shows: a line edit's, an editable list's.
QString TextOf(QWidget* edit)
{
    if (auto* combo = qobject_cast<QComboBox*>(edit))
        return combo->currentText();
    return static_cast<QLineEdit*>(edit)->text();
}

void Empty(QWidget* edit)
{
    if (auto* combo = qobject_cast<QComboBox*>(edit))
        combo->setEditText(QString());
    else
        static_cast<QLineEdit*>(edit)->clear();
}

// The edits of the dialog that take typed text: line edits (not a list's own) and editable lists.
QList<QWidget*> EditsOf(QDialog* dialog)
{
    QList<QWidget*> edits;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || w->window() != dialog)
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (!line->isReadOnly() && !qobject_cast<QComboBox*>(line->parentWidget())
                && !qobject_cast<QAbstractSpinBox*>(line->parentWidget()))
                edits << w;
        } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable()) {
            edits << w;
        }
    }
    return edits;
}

// The buttons with a letter of their own (a letter two buttons share only moves the focus between them).
QList<QAbstractButton*> ButtonsOf(QDialog* dialog)
{
    QList<QAbstractButton*> all;
    QMap<QString, int> letters;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled() || b->window() != dialog || QKeySequence::mnemonic(b->text()).isEmpty())
            continue;
        all << b;
        ++letters[QKeySequence::mnemonic(b->text()).toString()];
    }
    QList<QAbstractButton*> own;
    for (QAbstractButton* b : all)
        if (letters.value(QKeySequence::mnemonic(b->text()).toString()) == 1)
            own << b;
    return own;
}

void Walk(const QString& name, QDialog* dialog)
{
    dialog->show();
    Pass(300);
    Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(dialog->winId())});
    Pass(300);
    const QList<QWidget*> edits = EditsOf(dialog);
    const QList<QAbstractButton*> buttons = ButtonsOf(dialog);
    QMap<QAbstractButton*, int> ran;
    for (QAbstractButton* b : buttons) {
        b->disconnect(dialog);
        QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(b, &QAbstractButton::clicked, [&ran, b] { ++ran[b]; });
    }
    for (QWidget* edit : edits) {
        edit->blockSignals(true);
        if (auto* combo = qobject_cast<QComboBox*>(edit); combo && combo->lineEdit())
            combo->lineEdit()->blockSignals(true);
    }
    for (QWidget* edit : edits) {
        for (QAbstractButton* b : buttons) {
            // A chosen option's letter chooses nothing: it is let go first.
            if (auto* radio = qobject_cast<QRadioButton*>(b); radio && radio->isChecked()) {
                radio->setAutoExclusive(false);
                radio->setChecked(false);
                radio->setAutoExclusive(true);
            }
            Empty(edit);
            edit->setFocus(Qt::OtherFocusReason);
            Pass(100);
            // A list dropped down (a box opens with it) takes the typed keys as a search: closed first, as a user
            // closes it before typing.
            if (auto* combo = qobject_cast<QComboBox*>(edit); combo && QApplication::activePopupWidget()) {
                combo->hidePopup();
                Pass(200);
                edit->setFocus(Qt::OtherFocusReason);
            }
            const int before = ran.value(b);
            const QString letter = QKeySequence::mnemonic(b->text()).toString().section(u'+', -1).toLower();
            Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("12")});
            Xdo({QStringLiteral("key"), QStringLiteral("alt+") + letter});
            Pass(400);
            const QString text = TextOf(edit);
            if (ran.value(b) == before || text != QStringLiteral("12"))
                Say(QStringLiteral("%1 %2, %3: ran=%4 text=%5")
                        .arg(name, edit->objectName(), b->text(),
                            ran.value(b) > before ? QStringLiteral("yes") : QStringLiteral("no"), text));
            if (!dialog->isVisible()) {
                Say(QStringLiteral("%1 closed at %2").arg(name, b->text()));
                return;
            }
        }
    }
    Say(QStringLiteral("walked %1: %2 edits, %3 buttons").arg(name).arg(edits.size()).arg(buttons.size()));
    dialog->hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("药房管理"));
    main.resize(800, 600);
    SetHostMainWindow(&main);
    main.show();
    TakeKeyboardNow(&main);
    ScriptedPrompter prompter;
    SetPromptService(&prompter);
    std::unique_ptr<TBaseDLLForm> page;

    QTimer::singleShot(0, [&] {
        // The host's sign-in, before the module has any form up.
        {
            LoginDialog login(
                {{QStringLiteral("1001"), QStringLiteral("赵药师"), QStringLiteral("ZY01"), QStringLiteral("401")}},
                {{QStringLiteral("401"), QStringLiteral("住院药房")}}, QStringLiteral("1001"), QStringLiteral("401"));
            Walk(QStringLiteral("LoginDialog"), &login);
        }
        // The module's key preview, as once any of its forms is up.
        page = std::make_unique<TBaseDLLForm>(&main);
        const auto inputBox = [&](bool list) {
            auto* box = new TfrmInputBox(&main);
            box->cxlblHint->setText(QStringLiteral("请输入退回原因"));
            if (list) {
                box->cxedtContent->hide();
                box->cxCBContent->show();
                box->cxCBContent->addItems({QStringLiteral("重复用药"), QStringLiteral("剂量不符")});
                box->cxCBContent->setEditable(true);
            }
            return box;
        };
        TLookForTexts texts;
        QList<TSqlParamList> params(1);
        params[0].Param.Name = QStringLiteral("病区");
        params[0].Param.DisplayText = QStringLiteral("病区");
        TTplPageRecorder pages;
        TPrintTemplate tpl;
        const std::pair<QString, std::function<QDialog*()>> cases[] = {
            {QStringLiteral("TfrmInputBox"), [&] { return inputBox(false); }},
            {QStringLiteral("TfrmInputBox list"), [&] { return inputBox(true); }},
            {QStringLiteral("TfrmYF_UserCheck"), [&] { return new TfrmYF_UserCheck(&main); }},
            {QStringLiteral("TfrmCommonYDCX"), [&] { return new TfrmCommonYDCX(&main); }},
            {QStringLiteral("TFrmLookFor_GridEh"), [&] { return new TFrmLookFor_GridEh(texts, &main); }},
            {QStringLiteral("TfrmYF_JLRCheck"), [&] { return new TfrmYF_JLRCheck(&main); }},
            {QStringLiteral("TfrmYF_IputNum"), [&] { return new TfrmYF_IputNum(&main); }},
            {QStringLiteral("TfrmYK_ShowPDYP"), [&] { return new TfrmYK_ShowPDYP(&main); }},
            {QStringLiteral("TFrm_Tpl_ParamValue"),
                [&] { return new TFrm_Tpl_ParamValue(QStringLiteral("参数"), params, {}, 0, &main); }},
            {QStringLiteral("TFrm_Tpl_Preview"), [&] { return new TFrm_Tpl_Preview(pages, tpl, {}, &main); }},
        };
        for (const auto& [name, make] : cases) {
            try {
                std::unique_ptr<QDialog> dialog(make());
                Walk(name, dialog.get());
            } catch (const std::exception& e) {
                Say(QStringLiteral("not walked %1: %2").arg(name, QString::fromUtf8(e.what())));
            }
        }
        app.quit();
    });
    return app.exec();
}
