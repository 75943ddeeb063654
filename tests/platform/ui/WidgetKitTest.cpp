// The widget kit: colours, components by name, toolbar buttons, modal dialogs, timers and trees.

#include "Components.h"
#include "HandlerGuard.h"
#include "HostWindow.h"
#include "ModalDialog.h"
#include "Prompt.h"
#include "Timer.h"
#include "ToolButtons.h"
#include "TreeView.h"
#include "WinColor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(WinColor, BlueGreenRedValuesAndSystemColours)
{
    // A plain value holds red in the low byte, then green, then blue: 0xF2F4D2 is red D2, green
    // F4, blue F2. With FF in the top byte the low byte is instead the number of a system colour,
    // so 0xFF000018 is number 0x18 = 24.
    struct Case
    {
        quint32 value;
        QColor color;
    };
    const Case cases[] = {
        {0x0000FF, QColor(255, 0, 0)}, // red in the low byte
        {0xFF0000, QColor(0, 0, 255)},
        {0xFFFBF0, QColor(0xF0, 0xFB, 0xFF)}, // the pale blue of the message window
        {0xF2F4D2, QColor(0xD2, 0xF4, 0xF2)},
        {0xFF000018, QColor(0xFF, 0xFF, 0xE1)}, // system colour 24, the info background
        {0xFF00000F, QColor(0xF0, 0xF0, 0xF0)}, // system colour 15, the button face
        {0xFF000005, QColor(0xFF, 0xFF, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ColorFromWin(c.value), c.color);
    }
    // The way back puts red lowest again: 12, 34, 56 become 0x563412.
    EXPECT_EQ(WinFromColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_EQ(WinFromColor(ColorFromWin(0xA3FEFC)), 0xA3FEFCu);
}

TEST(Components, FoundByNameWithoutRegardToCase)
{
    QWidget form;
    auto* panel = new QWidget(&form);
    panel->setObjectName(QStringLiteral("pnlTop"));
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(QStringLiteral("IEdt_pfr"));
    // The edit sits inside the panel, not directly in the form, so the search has to go down
    // through the children's children.
    EXPECT_EQ(FindComponent<QLineEdit>(&form, QStringLiteral("iedt_PFR")), edit);
    EXPECT_EQ(FindComponent(&form, QStringLiteral("PNLTOP")), panel);
    EXPECT_EQ(FindComponent<QPushButton>(&form, QStringLiteral("IEdt_pfr")), nullptr); // wrong kind
    EXPECT_EQ(FindComponent(&form, QStringLiteral("missing")), nullptr);
    // Widgets often have no object name. An empty name must find nothing rather than the first of
    // those.
    EXPECT_EQ(FindComponent(&form, QString()), nullptr);
}

TEST(ToolButtons, FixedCaptionsAndTheirAccelerators)
{
    // The letter after the ampersand is the button's Alt key. No letter appears twice, so buttons
    // of different kinds can share a toolbar without their keys colliding.
    const std::pair<TToolButtonKind, const char*> captions[] = {
        {TToolButtonKind::Add, "增加(&A)"},
        {TToolButtonKind::Delete, "删除(&D)"},
        {TToolButtonKind::Edit, "修改(&E)"},
        {TToolButtonKind::Save, "保存(&S)"},
        {TToolButtonKind::Cancel, "取消(&C)"},
        {TToolButtonKind::Confirm, "确认(&Q)"},
        {TToolButtonKind::Query, "查询(&R)"},
        {TToolButtonKind::Filter, "过滤(&F)"},
        {TToolButtonKind::Options, "选项(&O)"},
        {TToolButtonKind::Print, "打印(&P)"},
        {TToolButtonKind::Exit, "退出(&X)"},
        {TToolButtonKind::Help, "帮助(&H)"},
    };
    for (const auto& [kind, caption] : captions)
        EXPECT_EQ(ToolButtonCaption(kind), QString::fromUtf8(caption));

    QWidget form;
    QToolButton* save = MakeToolButton(&form, QStringLiteral("TBtnSave"), TToolButtonKind::Save);
    EXPECT_EQ(save->objectName(), QStringLiteral("TBtnSave"));
    // Taken from the "(&S)" in the caption, so changing a caption's letter changes the key as
    // well.
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
}

// A dialog with two edits, a memo and a button, to drive with keys.
class KeyDialog : public TModalDialog
{
public:
    // Qt's tab order follows the order in which the widgets are created: first, second, memo, ok.
    // The test of the Enter key relies on it, so a new widget must be created in its proper place.
    KeyDialog()
    {
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        memo = new QPlainTextEdit(this);
        ok = new QPushButton(QStringLiteral("确定(&Q)"), this);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(memo),
                 static_cast<QWidget*>(ok)})
            layout->addWidget(w);
        // The button ends the dialog through SetModalResult, and ShowModal then returns that
        // result.
        QObject::connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::Ok); });
    }
    // The dialog is the parent of all four and deletes them; the pointers are there for the tests
    // to reach them.
    QLineEdit* first;
    QLineEdit* second;
    QPlainTextEdit* memo;
    QPushButton* ok;
};

// Delivers the key straight to the target and returns once it is handled, so the result can be
// checked on the next line. The target need not have the focus, which is why tests that depend on
// it set it first.
void Press(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Runs act once the dialog is shown modally.
void WhenShown(QDialog* dialog, std::function<void()> act)
{
    // ShowModal does not return until the dialog closes, so the steps must come from a timer
    // running inside it. That also means WhenShown has to be called before ShowModal.
    auto* poll = new QTimer(dialog);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll, act] {
        if (dialog->isVisible()) {
            // Stopped before act runs, so that act is not started a second time if it handles
            // events itself.
            poll->stop();
            act();
        }
    });
    poll->start();
    // If the steps fail to close the dialog, the test would hang in ShowModal. After twenty
    // seconds this reports a failure and closes it.
    QTimer::singleShot(20000, dialog, [dialog] {
        if (dialog->isVisible()) {
            ADD_FAILURE() << "dialog left open";
            dialog->done(-1);
        }
    });
}

TEST(ModalDialog, EnterMovesOnEscCancelsAButtonIsPressed)
{
    KeyDialog dialog;
    WhenShown(&dialog, [&] {
        dialog.first->setFocus();
        Press(dialog.first, Qt::Key_Return);
        // Asks the dialog, not the application, for its focus widget. That answer does not depend
        // on the dialog being the active window.
        EXPECT_EQ(dialog.focusWidget(), dialog.second);
        Press(dialog.second, Qt::Key_Enter);
        EXPECT_EQ(dialog.focusWidget(), dialog.memo);
        Press(dialog.memo, Qt::Key_Return); // a memo keeps Enter as a line break
        EXPECT_EQ(dialog.focusWidget(), dialog.memo);
        EXPECT_EQ(dialog.memo->toPlainText(), QStringLiteral("\n"));
        dialog.ok->setFocus();
        // On a button Enter presses it instead of moving on. This closes the dialog with Ok.
        Press(dialog.ok, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Ok);

    // The same dialog is shown again, so the Ok of the first run must not be left over as the
    // result.
    WhenShown(&dialog, [&] { Press(dialog.first, Qt::Key_Escape); });
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Cancel);

    // Closing the window without choosing anything counts as Cancel.
    WhenShown(&dialog, [&] { dialog.close(); });
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Cancel);
}

// The window a dialog was opened over has the keyboard again as soon as the dialog closes, however it closes:
// the keys typed next are for it.
TEST(ModalDialog, TheWindowItWasOpenedOverTakesTheKeyboardBack)
{
    QWidget owner;
    auto* edit = new QLineEdit(&owner);
    owner.show();
    // The application reports a focus widget only for its active window, so the owner is made
    // active before its edit takes the focus.
    QApplication::setActiveWindow(&owner);
    edit->setFocus();
    // Two ways to close, one by a key and one by code. The key goes to the widget with the focus,
    // or to the dialog itself if nothing in it has the focus.
    const struct
    {
        const char* how;
        std::function<void(TModalDialog&)> close;
    } ways[] = {
        {"Esc", [](TModalDialog& d) { Press(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape); }},
        {"OK", [](TModalDialog& d) { d.SetModalResult(ModalResult::Ok); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        TModalDialog dialog(&owner);
        // Gives the dialog a field of its own that can take the focus, so that the owner's edit
        // really has something to win back.
        new QLineEdit(&dialog);
        WhenShown(&dialog, [&] {
            QApplication::setActiveWindow(&dialog);
            // A failure here leaves just this function, with the dialog still open. The time limit
            // in WhenShown then closes it.
            ASSERT_EQ(QApplication::activeWindow(), &dialog);
            way.close(dialog);
        });
        dialog.ShowModal();
        // Lets activation and focus events still waiting in the queue arrive before the checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &owner);
        EXPECT_EQ(QApplication::focusWidget(), edit);
    }
}

// A dialog comes up at the size its layout asks for, over the host's window as alone; one its own code
// sized keeps that size.
TEST(ModalDialog, ComesUpAtItsLayoutsSize)
{
    // An ownSize of {} is an invalid size and stands for "not set by code"; the layout's size is
    // then expected.
    const struct
    {
        const char* how;
        bool overMainWindow;
        QSize ownSize;
    } cases[] = {{"alone", false, {}}, {"over the main window", true, {}}, {"sized by its code", true, {420, 300}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QMainWindow main;
        if (c.overMainWindow) {
            // Far larger than the small dialog, so one that took its size from the main window
            // would be noticed.
            main.resize(1000, 700);
            main.show();
            // Must come before the dialog is built, because a dialog without a given parent takes
            // the host's main window in its constructor.
            SetHostMainWindow(&main);
        }
        TModalDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("请选择本次处方对应的挂号记录，确定后按该挂号科室划价"), &dialog));
        auto* list = new QListWidget(&dialog);
        list->addItems({QStringLiteral("孙六     MZ0000060674     门诊内科"),
            QStringLiteral("孙六     MZ0000060675     门诊外科")});
        layout->addWidget(list);
        if (c.ownSize.isValid())
            dialog.resize(c.ownSize);
        // Worked out once the label and the list are in the layout, since they determine the hint.
        // The third case expects its own 420 by 300 instead.
        const QSize wanted = c.ownSize.isValid() ? c.ownSize : dialog.sizeHint();
        QSize shown;
        WhenShown(&dialog, [&] {
            // Read while the dialog is on screen, because showing it is the step that could change
            // the size.
            shown = dialog.size();
            dialog.SetModalResult(ModalResult::Ok);
        });
        dialog.ShowModal();
        EXPECT_EQ(shown, wanted);
        // The main window ends with this pass of the loop, so the host must stop pointing at it
        // first.
        SetHostMainWindow(nullptr);
    }
}

TEST(ModalDialog, OwnedByTheHostsMainWindow)
{
    QMainWindow main;
    main.show();
    SetHostMainWindow(&main);
    EXPECT_EQ(HostMainWindow(), &main);
    // Declared after the main window that becomes its parent, so it is destroyed first and takes
    // itself off the parent's list of children.
    TModalDialog dialog;
    EXPECT_EQ(dialog.parentWidget(), &main);
    SetHostMainWindow(nullptr);
    // an unmarked main window is still found as the first top-level main window
    EXPECT_EQ(HostMainWindow(), &main);
}

TEST(Timer, ATickThatFailsShowsItsErrorAndTheTimerGoesOn)
{
    ScriptedPrompter prompter;
    SetPromptService(&prompter);
    TTimer timer(nullptr, QStringLiteral("tmrPoll"));
    timer.SetInterval(1);
    int ticks = 0;
    // The tick is counted before the throw, so the failing one is number 1 and reaching 3 takes
    // two more after it.
    timer.OnTimer = [&] {
        if (++ticks == 1)
            throw std::runtime_error("查询失败");
    };
    timer.SetEnabled(true);
    QElapsedTimer clock;
    clock.start();
    // Ticks arrive only while events are handled. The loop ends at the third tick, or after twenty
    // seconds if the failure stopped the timer.
    while (ticks < 3 && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Stopped before the service is taken away, so no tick can run without the prompter in force.
    timer.SetEnabled(false);
    SetPromptService(nullptr);
    EXPECT_GE(ticks, 3);
    EXPECT_FALSE(timer.Enabled());
    // One prompt for three or more ticks: the error is shown once, and the ticks that succeed show
    // nothing.
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.text, QStringLiteral("查询失败"));
}

TEST(Timer, CountsAsTheWorkstationsTimer)
{
    TTimer timer;
    // A new timer is set to one second and is off until it is enabled.
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_FALSE(timer.Enabled());
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };

    // an interval of 0 keeps an enabled timer from ticking until it gets one
    timer.SetInterval(0);
    timer.SetEnabled(true);
    // Reports the setting, not whether ticks can come: with an interval of 0 it is true although
    // nothing will fire.
    EXPECT_TRUE(timer.Enabled());
    QApplication::processEvents(); // a timer of 0 would fire on this pass
    QApplication::processEvents();
    EXPECT_EQ(ticks, 0);

    // Giving the interval is enough to start the ticks. The timer was enabled earlier and is not
    // enabled again here.
    timer.SetInterval(1);
    QElapsedTimer clock;
    clock.start();
    while (ticks == 0 && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GT(ticks, 0);
    timer.SetEnabled(false);
    // Checks the running timer underneath as well, not just the Enabled setting.
    EXPECT_FALSE(timer.isActive());
}

// The record hung on each node. The code grows by two digits with each step down and level repeats
// the depth from 0, so "010101" belongs to level 2.
struct Category
{
    QString code;
    int level;
};

TEST(TreeView, NodesCarryRecordsAndWalkInTreeOrder)
{
    TTreeView tree(nullptr, QStringLiteral("tvYPFL"));
    tree.BeginUpdate();
    // No parent means a node at the top. The record is handed over with the text and read back
    // later through DataAs.
    TTreeNode* west = tree.AddChild(nullptr, QStringLiteral("西药"), Category {"01", 0});
    TTreeNode* anti = tree.AddChild(west, QStringLiteral("抗生素"), Category {"0101", 1});
    // Placed beside 西药 before that node has all its children, so the order of adding differs from
    // the order in the tree.
    TTreeNode* herbs = tree.AddSibling(west, QStringLiteral("中药"), Category {"02", 0});
    tree.AddChild(west, QStringLiteral("心血管"), Category {"0102", 1});
    tree.AddChild(anti, QStringLiteral("青霉素类"), Category {"010101", 2});
    tree.EndUpdate();

    QStringList order;
    // Nodes() goes down a branch before it moves to the next. 青霉素类 was added last but comes third,
    // right after its parent 抗生素, and 中药, added third, comes last.
    for (TTreeNode* node : tree.Nodes())
        order << node->Text();
    EXPECT_EQ(order, (QStringList {"西药", "抗生素", "青霉素类", "心血管", "中药"}));
    EXPECT_EQ(herbs->Parent(), nullptr);
    EXPECT_EQ(anti->Parent(), west);
    // Counts direct children: 抗生素 and 心血管, not 青霉素类 one level further down.
    EXPECT_EQ(west->Count(), 2);

    // DataAs gives null when the record is of another type. The function can read code without a
    // check because each node here was given a Category.
    TTreeNode* found
        = tree.FindNode([](TTreeNode* n) { return n->DataAs<Category>()->code == QStringLiteral("010101"); });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Text(), QStringLiteral("青霉素类"));
    EXPECT_EQ(found->Level(), 2);
    EXPECT_EQ(found->DataAs<Category>()->level, 2);
    EXPECT_EQ(found->DataAs<QString>(), nullptr); // a record of another type is not handed out

    EXPECT_FALSE(found->flags() & Qt::ItemIsEditable);
    // With true the branches below open too, which is why 抗生素 is expanded without being asked.
    west->Expand(true);
    EXPECT_TRUE(anti->isExpanded());
    tree.SetSelected(herbs);
    EXPECT_EQ(tree.Selected(), herbs);

    ScriptedPrompter prompter;
    SetPromptService(&prompter);
    TTreeNode* clicked = nullptr;
    // Notes the node first and then fails, so the test can tell that the handler was reached as
    // well as that its error was caught.
    tree.OnClick = [&](TTreeNode* node) {
        clicked = node;
        throw std::runtime_error("加载失败");
    };
    // Sent by hand, so the tree need not be visible or get a real mouse click. The error must end
    // as a prompt and not come out of this line.
    Q_EMIT tree.itemClicked(anti, 0);
    SetPromptService(nullptr);
    EXPECT_EQ(clicked, anti);
    // One click, one failure, one prompt: the tree guards its handler itself, without the handler
    // being wrapped here.
    EXPECT_EQ(prompter.Log().size(), 1u);
}

} // namespace
