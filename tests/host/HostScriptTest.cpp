// The host's script acts: each line reaches the component it names as a person's key or click would,
// also inside a modal window an act opened, and a target that cannot be used stops the run at its line.

#include "HostScript.h"
#include "DataGrid.h"
#include "DbSuite.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Keeps the keys it receives, as a form's key handler would see them.
class KeyTaker : public QWidget
{
public:
    using QWidget::QWidget;
    QStringList keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << QKeySequence(event->keyCombination()).toString(); }
};

class HostScriptTest : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        page = std::make_unique<QWidget>();
        page->setObjectName(QStringLiteral("page"));
        auto* layout = new QVBoxLayout(page.get());
        edit = new QLineEdit(page.get());
        edit->setObjectName(QStringLiteral("UEdtCFH"));
        layout->addWidget(edit);
        taker = new KeyTaker(page.get());
        taker->setObjectName(QStringLiteral("keys"));
        taker->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(taker);
        auto* ask = new QPushButton(QStringLiteral("ask"), page.get());
        ask->setObjectName(QStringLiteral("btnAsk"));
        layout->addWidget(ask);
        QObject::connect(ask, &QPushButton::clicked, [this] {
            QDialog dialog(page.get());
            dialog.setObjectName(QStringLiteral("dlgReason"));
            auto* reason = new QLineEdit(&dialog);
            reason->setObjectName(QStringLiteral("edtReason"));
            auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
            ok->setObjectName(QStringLiteral("btnOK"));
            auto* dialogLayout = new QVBoxLayout(&dialog);
            dialogLayout->addWidget(reason);
            dialogLayout->addWidget(ok);
            QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
            dialogResult = dialog.exec();
            typedInDialog = reason->text();
        });
        auto* hidden = new QPushButton(page.get());
        hidden->setObjectName(QStringLiteral("btnHidden"));
        hidden->hide();
        auto* disabled = new QPushButton(page.get());
        disabled->setObjectName(QStringLiteral("btnDisabled"));
        disabled->setEnabled(false);
        layout->addWidget(disabled);
        query = std::make_unique<Query>(
            "select * from (values ('A', 1), ('B', 2), ('C', 3)) as t(YPBM00, YPSL00) order by YPBM00"_sql);
        query->Open();
        grid = new TDataGrid(page.get(), QStringLiteral("dbgMZCF"), TGridKind::GridEh);
        grid->SetDataSet(query.get());
        grid->AddColumnsForFields();
        layout->addWidget(grid);
        QObject::connect(grid, &QAbstractItemView::doubleClicked,
            [this](const QModelIndex& index) { doubleClicked << index.row(); });
        combo = new QComboBox(page.get());
        combo->setObjectName(QStringLiteral("EcbSHJG"));
        combo->addItems({QStringLiteral("全部"), QStringLiteral("合格"), QStringLiteral("合格 待定")});
        QObject::connect(combo, &QComboBox::activated, [this](int index) { chosen << combo->itemText(index); });
        layout->addWidget(combo);
        tree = new QTreeWidget(page.get());
        tree->setObjectName(QStringLiteral("cxtwTYD"));
        auto* ward = new QTreeWidgetItem(tree, {QStringLiteral("301 内科病区")});
        new QTreeWidgetItem(ward, {QStringLiteral("N0100012 杨三")});
        new QTreeWidgetItem(ward, {QStringLiteral("N0100013 吴六")});
        tree->collapseAll();
        QObject::connect(tree, &QTreeWidget::itemClicked, [this](QTreeWidgetItem* item) { clicked << item->text(0); });
        layout->addWidget(tree);
        // A list's button opening an entry window of its own, not modal.
        auto* open = new QPushButton(QStringLiteral("open"), page.get());
        open->setObjectName(QStringLiteral("btnModify"));
        layout->addWidget(open);
        entry = std::make_unique<QWidget>();
        auto* entryLayout = new QVBoxLayout(entry.get());
        auto* entryEdit = new QLineEdit(entry.get());
        entryEdit->setObjectName(QStringLiteral("edtEntry"));
        entryLayout->addWidget(entryEdit);
        // Named as the page's edit: the window opened over the page takes the acts.
        auto* entryNumber = new QLineEdit(entry.get());
        entryNumber->setObjectName(QStringLiteral("UEdtCFH"));
        entryLayout->addWidget(entryNumber);
        QObject::connect(open, &QPushButton::clicked, [this] { entry->show(); });
        page->resize(400, 500);
        page->show();
    }
    void TearDown() override
    {
        entry.reset();
        page.reset();
        query.reset();
        DbSuite::TearDown();
    }
    QString Run(const QString& script)
    {
        QString error;
        const auto acts = ParseHostScript(script, QStringLiteral("road.txt"), &error);
        if (!acts)
            return error;
        RunHostScript(
            *acts, QStringLiteral("road.txt"), [this] { return page.get(); }, &error);
        return error;
    }

    // The script run with lead as the action it drives.
    QString RunLed(const QString& script, const std::function<void()>& lead)
    {
        QString error;
        const auto acts = ParseHostScript(script, QStringLiteral("road.txt"), &error);
        if (!acts)
            return error;
        RunHostScript(
            *acts, QStringLiteral("road.txt"), [this] { return page.get(); }, &error, {}, {}, lead);
        return error;
    }

    std::unique_ptr<QWidget> page;
    std::unique_ptr<Query> query;
    QLineEdit* edit = nullptr;
    KeyTaker* taker = nullptr;
    TDataGrid* grid = nullptr;
    QComboBox* combo = nullptr;
    QTreeWidget* tree = nullptr;
    std::unique_ptr<QWidget> entry;
    QStringList chosen, clicked;
    QList<int> doubleClicked;
    int dialogResult = -1;
    QString typedInDialog;
};

TEST_F(HostScriptTest, ActsReachTheirTargetsAlsoInsideTheModalWindowTheyOpen)
{
    const QString error = Run(QStringLiteral("# dispense one\n"
                                             "type UEdtCFH 0000 01\n"
                                             "\n"
                                             "key keys F3\n"
                                             "key keys Alt+2\n"
                                             "click btnAsk\n"
                                             "type edtReason 缺药 x\n"
                                             "click btnOK\n"
                                             "wait 10\n"
                                             "cell dbgMZCF 3 YPSL00\n"
                                             "key keys Enter\n"));
    EXPECT_EQ(error, "");
    EXPECT_EQ(edit->text(), "0000 01");
    EXPECT_EQ(taker->keys, QStringList({"F3", "Alt+2", "Return"}));
    EXPECT_EQ(dialogResult, QDialog::Accepted);
    EXPECT_EQ(typedInDialog, "缺药 x");
    EXPECT_EQ(query->RecNo(), 3);
    EXPECT_EQ(grid->Col(), grid->ColumnIndexOfField(QStringLiteral("YPSL00")));
}

TEST_F(HostScriptTest, ALastActThatClosesAModalFormEndsTheRun)
{
    // A form shown modal by a loop of its own, as the module's forms are: its button only sets the result, the
    // loop sees it once the button's handler has returned, and the act that opened the form then ends too.
    auto* plan = new QPushButton(QStringLiteral("plan"), page.get());
    plan->setObjectName(QStringLiteral("btnPlan"));
    int result = 0;
    QObject::connect(plan, &QPushButton::clicked, [&] {
        QWidget form(page.get(), Qt::Window);
        auto* cancel = new QPushButton(QStringLiteral("cancel"), &form);
        cancel->setObjectName(QStringLiteral("BtnCancel"));
        QObject::connect(cancel, &QPushButton::clicked, [&] { result = 2; });
        form.setWindowModality(Qt::ApplicationModal);
        form.show();
        QEventLoop loop;
        while (result == 0 && form.isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    });
    plan->show();
    EXPECT_EQ(Run(QStringLiteral("click btnPlan\nclick BtnCancel\n")), "");
    EXPECT_EQ(result, 2);
}

TEST_F(HostScriptTest, ATargetThatCannotBeUsedStopsTheRunAtItsLine)
{
    struct Case
    {
        const char* script = "";
        const char* error = "";
        int dialogResult = -1; // how the dialog ended; -1 never opened
    };
    const Case cases[] {
        {"type UEdtCFH 1\nclick btnNone\ntype UEdtCFH 2\n", "road.txt:2: no component named btnNone"},
        {"click btnHidden\n", "road.txt:1: btnHidden is hidden"},
        {"type UEdtCFH 1\n\nclick btnDisabled\n", "road.txt:3: btnDisabled is disabled"},
        {"cell dbgMZCF 4 YPSL00\n", "road.txt:1: dbgMZCF has no row 4"},
        {"cell dbgMZCF 1 XYZ\n", "road.txt:1: dbgMZCF has no column of the field XYZ"},
        // The dialog a script leaves open is closed, so the run ends.
        {"click btnAsk\ntype edtReason a\n", "road.txt:2: the window it opened is still open at the end of the script",
            QDialog::Rejected},
        // Lines that are no act are refused before anything runs.
        {"type UEdtCFH 9\nkey keys F13\n",
            "road.txt:2: key needs NAME KEY (F1..F12, Enter, Space, Esc, Tab, Up, Down, "
            "Delete, Alt+digit ...)"},
        {"cell dbgMZCF 0 YPSL00\n", "road.txt:1: cell needs GRID ROW FIELD (ROW from 1)"},
        {"press btnAsk\n", "road.txt:1: unknown act: press"},
        {"choose EcbSHJG 不合格\n", "road.txt:1: EcbSHJG has no item 不合格"},
        {"choose UEdtCFH 合格\n", "road.txt:1: UEdtCFH is not a combo box"},
        {"node cxtwTYD N02\n", "road.txt:1: cxtwTYD has no node N02"},
        {"locate dbgMZCF YPBM00 D\n", "road.txt:1: dbgMZCF has no row whose YPBM00 is D"},
        {"locate dbgMZCF YPBM00\n", "road.txt:1: locate needs GRID FIELD VALUE"},
        {"type edtEntry 1\n", "road.txt:1: no component named edtEntry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        edit->clear();
        dialogResult = -1;
        EXPECT_EQ(Run(QString::fromUtf8(c.script)), QString::fromUtf8(c.error));
        // Nothing after the failing line ran; a refused script ran nothing at all.
        EXPECT_TRUE(edit->text() == "" || edit->text() == "1") << edit->text().toStdString();
        EXPECT_EQ(dialogResult, c.dialogResult);
    }
}

TEST_F(HostScriptTest, ALookupListOpenedAsAWindowOfItsOwnTakesTheNextActs)
{
    // As a lookup list does: a frameless tool window of its own, shown and given the focus by typing.
    QWidget list(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    list.setObjectName(QStringLiteral("frmList"));
    auto* input = new QLineEdit(&list);
    input->setObjectName(QStringLiteral("EditInput"));
    QObject::connect(edit, &QLineEdit::textEdited, [&] {
        list.show();
        list.activateWindow();
        QApplication::setActiveWindow(&list);
        input->setFocus();
    });
    EXPECT_EQ(Run(QStringLiteral("type UEdtCFH W\ntype EditInput YS\n")), "");
    EXPECT_EQ(input->text(), "YS");
    list.hide();
    QApplication::setActiveWindow(page.get());
    // closed again, it is no target
    EXPECT_EQ(Run(QStringLiteral("type EditInput Z\n")), "road.txt:1: no component named EditInput");
}

TEST_F(HostScriptTest, ChoicesNodesAndRowsAreTakenAsAPersonPicksThem)
{
    EXPECT_EQ(Run(QStringLiteral("choose EcbSHJG 合格 待定\n"
                                 "choose EcbSHJG 合格\n"
                                 "node cxtwTYD N0100013\n"
                                 "locate dbgMZCF YPBM00 B\n"
                                 "dblclick dbgMZCF\n"
                                 "click btnModify\n"
                                 "type edtEntry 10\n"
                                 "type UEdtCFH 5\n")),
        "");
    EXPECT_EQ(chosen, QStringList({"合格 待定", "合格"}));
    EXPECT_EQ(combo->currentText(), "合格");
    // The node is reached inside its collapsed ward and clicked, not only selected.
    EXPECT_EQ(clicked, QStringList({"N0100013 吴六"}));
    EXPECT_EQ(tree->currentItem()->text(0), "N0100013 吴六");
    EXPECT_EQ(query->RecNo(), 2);
    EXPECT_EQ(doubleClicked, QList<int>({1}));
    EXPECT_EQ(entry->findChild<QLineEdit*>(QStringLiteral("edtEntry"))->text(), "10");
    EXPECT_EQ(entry->findChild<QLineEdit*>(QStringLiteral("UEdtCFH"))->text(), "5");
    EXPECT_EQ(edit->text(), "");
}

// A form that moves to the next row on Enter closes the cell's editor while the kit's commit of it still
// waits in the event queue: the run goes on, and the typed value is in its row.
TEST_F(HostScriptTest, EnterInACellEditorThatMovesTheRowKeepsTheRunAlive)
{
    grid->SetEditable(true);
    struct NextRowOnEnter : QObject
    {
        QTableView* view = nullptr;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return)
                view->setCurrentIndex(view->model()->index(view->currentIndex().row() + 1, 0));
            return false;
        }
    } form;
    form.view = grid;
    grid->installEventFilter(&form);
    EXPECT_EQ(Run(QStringLiteral("cell dbgMZCF 1 YPSL00\n"
                                 "type dbgMZCF 7\n"
                                 "key dbgMZCF Enter\n"
                                 "type UEdtCFH 1\n")),
        "");
    EXPECT_EQ(query->AsStringAt(0, query->FieldIndex(QStringLiteral("YPSL00"))), "7");
    EXPECT_EQ(query->RecNo(), 2);
    EXPECT_EQ(edit->text(), "1");
}

// An action that asks in a dialog before it shows its window (a ward chooser): the dialog takes the first acts,
// the window shown after it the next, and the action returns before the script ends.
TEST_F(HostScriptTest, TheActionADrivenScriptFollowsFromItsDialogToItsWindow)
{
    QStringList steps;
    const auto action = [&] {
        steps << QStringLiteral("asked");
        page->findChild<QPushButton*>(QStringLiteral("btnAsk"))->click();
        if (dialogResult == QDialog::Accepted)
            entry->show();
        steps << QStringLiteral("returned");
    };
    EXPECT_EQ(RunLed(QStringLiteral("type edtReason 301\nclick btnOK\ntype edtEntry 7\n"), action), QString());
    EXPECT_EQ(typedInDialog, QStringLiteral("301"));
    EXPECT_EQ(entry->findChild<QLineEdit*>(QStringLiteral("edtEntry"))->text(), QStringLiteral("7"));
    EXPECT_EQ(steps, (QStringList {QStringLiteral("asked"), QStringLiteral("returned")}));
    // A dialog the script leaves open is closed and fails the run; the action still returns.
    steps.clear();
    EXPECT_EQ(RunLed(QStringLiteral("type edtReason 302\n"), action),
        QStringLiteral("road.txt:1: the window it opened is still open at the end of the script"));
    EXPECT_EQ(dialogResult, QDialog::Rejected);
    EXPECT_EQ(steps, (QStringList {QStringLiteral("asked"), QStringLiteral("returned")}));
}

// A field that moves on to the next one on Enter, as the module's entry fields do: the key goes up in the next
// field, which must see the release a person's keyboard gives it, and the field left must not.
TEST_F(HostScriptTest, AKeyGoesUpInTheFieldHoldingTheFocusThen)
{
    struct Releases : QObject
    {
        QStringList seen;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::KeyRelease)
                seen << watched->objectName() + u':' + QKeySequence(static_cast<QKeyEvent*>(event)->key()).toString();
            return false;
        }
    } releases;
    auto* next = new QLineEdit(page.get());
    next->setObjectName(QStringLiteral("UEdtNext"));
    page->layout()->addWidget(next);
    next->show();
    struct MoveOnEnter : QObject
    {
        QWidget* next = nullptr;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return)
                next->setFocus(Qt::OtherFocusReason);
            return false;
        }
    } mover;
    mover.next = next;
    edit->installEventFilter(&mover);
    edit->installEventFilter(&releases);
    next->installEventFilter(&releases);
    EXPECT_EQ(Run(QStringLiteral("type UEdtCFH 12\nkey UEdtCFH Enter\ntype UEdtNext 3\n")), "");
    EXPECT_EQ(releases.seen, QStringList({"UEdtCFH:1", "UEdtCFH:2", "UEdtNext:Return", "UEdtNext:3"}));
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(next->text(), "3");
}

// The roads behind a pop-up menu: a button's own menu, the arrow beside a push button, the menu a click on a
// button pops up beside the mouse, a grid's context menu shown by exec() at its current row, and a submenu. The
// picked item runs as a person's pick does, and a dialog it opens takes the next acts.
TEST_F(HostScriptTest, AMenuActPicksTheItemOfTheMenuItsComponentPopsUp)
{
    QStringList picked;
    auto item = [&](QMenu* menu, const QString& text) {
        QAction* action = menu->addAction(text);
        QObject::connect(action, &QAction::triggered, [&picked, text] { picked << text; });
        return action;
    };
    auto* filter = new QToolButton(page.get());
    filter->setObjectName(QStringLiteral("btnFilter"));
    auto* filterMenu = new QMenu(filter);
    item(filterMenu, QStringLiteral("还原(&Z)"));
    filter->setMenu(filterMenu);
    filter->setPopupMode(QToolButton::MenuButtonPopup);
    page->layout()->addWidget(filter);
    // A push button with the menu on an arrow of its own, so its click still runs its own action.
    auto* print = new QPushButton(QStringLiteral("打印"), page.get());
    print->setObjectName(QStringLiteral("btnDY"));
    auto* arrow = new QToolButton(print);
    arrow->setObjectName(QStringLiteral("btnDYMenu"));
    auto* printMenu = new QMenu(arrow);
    item(printMenu, QStringLiteral("打印门诊处方"));
    item(printMenu, QStringLiteral("预览门诊处方"));
    item(printMenu, QStringLiteral("设计门诊处方"))->setEnabled(false);
    arrow->setMenu(printMenu);
    arrow->setPopupMode(QToolButton::InstantPopup);
    page->layout()->addWidget(print);
    // A button that pops its menu up beside the mouse; its send-back item asks in a dialog.
    auto* review = new QToolButton(page.get());
    review->setObjectName(QStringLiteral("btnFYSH"));
    auto* reviewMenu = new QMenu(page.get());
    item(reviewMenu, QStringLiteral("用药审核"));
    QObject::connect(item(reviewMenu, QStringLiteral("处方退回")), &QAction::triggered,
        [this] { page->findChild<QPushButton*>(QStringLiteral("btnAsk"))->click(); });
    auto* more = reviewMenu->addMenu(QStringLiteral("链接"));
    item(more, QStringLiteral("LIS"));
    QObject::connect(review, &QToolButton::clicked, [reviewMenu] { reviewMenu->popup(QCursor::pos()); });
    page->layout()->addWidget(review);
    // The grid's menu names the row it was asked on.
    auto* rowMenu = new QMenu(grid);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, [&, rowMenu](const QPoint& at) {
        if (QAction* action = rowMenu->exec(grid->viewport()->mapToGlobal(at)))
            picked << action->text() + QString::number(grid->indexAt(at).row() + 1);
    });
    rowMenu->addAction(QStringLiteral("退药"));
    for (QWidget* added : std::initializer_list<QWidget*> {filter, print, review})
        added->show();

    EXPECT_EQ(Run(QStringLiteral("menu btnFilter 还原\n"
                                 "menu btnDY 预览\n"
                                 "menu btnFYSH 处方退回\n"
                                 "type edtReason 缺药\n"
                                 "click btnOK\n"
                                 "menu btnFYSH LIS\n"
                                 "cell dbgMZCF 2 YPSL00\n"
                                 "menu dbgMZCF 退药\n"
                                 "type UEdtCFH 1\n")),
        "");
    EXPECT_EQ(picked, QStringList({"还原(&Z)", "预览门诊处方", "处方退回", "LIS", "退药2"}));
    EXPECT_EQ(dialogResult, QDialog::Accepted);
    EXPECT_EQ(typedInDialog, "缺药");
    EXPECT_EQ(edit->text(), "1");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // A menu that cannot be used stops the run at its line, its menu closed.
    struct Case
    {
        const char* script = "";
        const char* error = "";
    };
    const Case cases[] {
        {"menu btnDY 补打\ntype UEdtCFH 2\n", "road.txt:1: the menu of btnDY has no item 补打"},
        {"menu btnDY 设计\n", "road.txt:1: the item 设计 of the menu of btnDY is disabled"},
        {"menu keys 退药\n", "road.txt:1: keys opened no menu"},
        {"menu UEdtCFH\n", "road.txt:1: menu needs NAME TEXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        picked.clear();
        edit->clear();
        dialogResult = -1;
        EXPECT_EQ(Run(QString::fromUtf8(c.script)), QString::fromUtf8(c.error));
        EXPECT_EQ(picked, QStringList());
        EXPECT_EQ(edit->text(), "");
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

} // namespace
