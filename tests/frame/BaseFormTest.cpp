// The base form and frame: control rights by component name, the preparation of components, colours,
// the container's size, key preview, the page-close command, and the skin and grid-column helpers.

#include "BoundaryTestHost.h"
#include "DataGrid.h"
#include "ModalDialog.h"
#include "uBaseDLLForm.h"
#include "uControlTexts.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostBrowser.h"
#include "uModuleHooks.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// A frame with a button of the same name as one of the form's.
class TframeTestPart : public TBaseDLLFrame
{
    Q_OBJECT
public:
    explicit TframeTestPart(QWidget* parent = nullptr)
        : TBaseDLLFrame(parent)
    {
        // The button is a child of the frame's own container, so the name TBtnSave exists twice
        // below the form: once here and once on the form itself. The rights tests rely on this to
        // tell the two apart.
        TBtnSave = new QPushButton(u"保存"_s, pnlBaseFormContainer);
        TBtnSave->setObjectName(u"TBtnSave"_s);
    }
    QPushButton* TBtnSave;
};

// A form with one component for each kind the tests look at: push and tool buttons, edits, a group
// box, tabs, two kinds of grid, a frame, actions and a query. The tests address these by object
// name, so a name changed here must be changed in the rights they register as well.
class TfrmYF_TestRights : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_TestRights(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        // The embedded-container test depends on this size: it expects 609 x 452 right after
        // creation, which is 613 - 4 and 476 - 24.
        resize(613, 476);
        auto* layout = new QVBoxLayout(pnlBaseFormContainer);
        TBtnSave = Named(new QPushButton(u"保存(&S)"_s), u"TBtnSave"_s);
        TBtnDelete = Named(new QPushButton(u"删除(&D)"_s), u"TBtnDelete"_s);
        edtName = Named(new QLineEdit, u"edtName"_s);
        edtReadOnly = Named(new QLineEdit, u"edtReadOnly"_s);
        edtReadOnly->setReadOnly(true);
        edtInput = Named(new QLineEdit, u"edtInput"_s);
        // Read-only and tagged 999 at once, so that the colour test can tell which of the two
        // marks decides.
        edtInput->setReadOnly(true);
        edtInput->setProperty("Tag", 999);
        TBtnHelp = Named(new QToolButton, u"TBtnHelp"_s);
        // The caption says nothing of help, so this button can only be recognised by its object
        // name. TBtnGuide below is the opposite case: a neutral name with a help caption.
        TBtnHelp->setText(u"说明"_s);
        TBtnGuide = Named(new QToolButton, u"TBtnGuide"_s);
        TBtnGuide->setText(u"帮助(&H)"_s);
        gbSkin = Named(new QGroupBox(u"条件"_s), u"gbSkin"_s);
        pgcMain = Named(new QTabWidget, u"pgcMain"_s);
        tsFirst = Named(new QWidget, u"tsFirst"_s);
        tsSecond = Named(new QWidget, u"tsSecond"_s);
        pgcMain->addTab(tsFirst, u"第一页"_s);
        pgcMain->addTab(tsSecond, u"第二页"_s);
        grid = new TcxGridDBTableView(pnlBaseFormContainer, u"tvMain"_s);
        colName = grid->AddColumn(u"colName"_s, u"YPMC00"_s, u"药品名称"_s);
        gridEh = new TDBGridEh(pnlBaseFormContainer, u"dbgMain"_s);
        frame = CreateFrame<TframeTestPart>(pnlBaseFormContainer);
        frame->setObjectName(u"framePart"_s);
        // Most of these widgets were made without a parent. Adding them to the layout makes them
        // children of the container, which then owns and frees them.
        for (QWidget* w : std::initializer_list<QWidget*> {TBtnSave, TBtnDelete, edtName, edtReadOnly, edtInput,
                 TBtnHelp, TBtnGuide, gbSkin, pgcMain, grid, gridEh, frame})
            layout->addWidget(w);
        // This action is a direct child of the form, while mnuPrint below is a child of the menu,
        // one level deeper. The rights test expects both to be found by name.
        actSave = new QAction(u"保存"_s, this);
        actSave->setObjectName(u"actSave"_s);
        auto* menu = new QMenu(this);
        menu->setObjectName(u"pmMain"_s);
        mnuPrint = menu->addAction(u"打印"_s);
        mnuPrint->setObjectName(u"mnuPrint"_s);
        // No connection is passed here. The preparation test expects the query to have the default
        // database once the form has been created.
        qryList = new Query(u"select 1 from dual"_sql, nullptr, this);
        qryList->setObjectName(u"qryList"_s);
    }

    QPushButton* TBtnSave;
    QPushButton* TBtnDelete;
    QLineEdit* edtName;
    QLineEdit* edtReadOnly;
    QLineEdit* edtInput;
    QToolButton* TBtnHelp;
    QToolButton* TBtnGuide;
    QGroupBox* gbSkin;
    QTabWidget* pgcMain;
    QWidget* tsFirst;
    QWidget* tsSecond;
    TcxGridDBTableView* grid;
    TGridColumn* colName;
    TDBGridEh* gridEh;
    TframeTestPart* frame;
    QAction* actSave;
    QAction* mnuPrint;
    Query* qryList;

    // Keys in the order FormKeyDown received them, including those it swallowed.
    QList<int> keysSeen;
    bool swallowF2 = false;
    bool refuseClose = false;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override
    {
        // The key is noted before it may be set to 0, so a swallowed F2 still appears in keysSeen.
        // Setting key to 0 is how a form keeps a key from the focused control.
        TBaseDLLForm::FormKeyDown(key, shift);
        keysSeen << key;
        if (swallowF2 && key == Qt::Key_F2)
            key = 0;
    }

protected:
    void FormClose(TCloseAction& action) override
    {
        // The base step runs first, so that a refusal has the last word over whatever action the
        // base chose.
        TBaseDLLForm::FormClose(action);
        if (refuseClose)
            action = TCloseAction::caNone;
    }

private:
    // Names the widget and hands back the same pointer with its own type, so that a member can be
    // created, named and assigned in one expression.
    template <class W> W* Named(W* widget, const QString& name)
    {
        widget->setObjectName(name);
        return widget;
    }
};

// Date boxes as a window makes them: left to their default, or given a format of their own.
class TfrmYF_TestDates : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_TestDates(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        auto* layout = new QVBoxLayout(pnlBaseFormContainer);
        // The edits already exist here: their member initialisers run before the constructor's
        // body. The layout then takes them over as children of the container.
        for (QDateTimeEdit* edit : std::initializer_list<QDateTimeEdit*> {plainDate, plainStamp, longDate, timeOnly})
            layout->addWidget(edit);
        // Only these two boxes get a format of their own; plainDate and plainStamp keep Qt's
        // default, which the form's preparation is expected to replace.
        longDate->setDisplayFormat(u"yyyy年M月d日"_s);
        timeOnly->setDisplayFormat(u"HH:mm:ss"_s);
    }
    QDateEdit* plainDate = new QDateEdit(QDate(2026, 12, 14));
    QDateTimeEdit* plainStamp = new QDateTimeEdit(QDateTime(QDate(2026, 12, 14), QTime(8, 30)));
    QDateEdit* longDate = new QDateEdit(QDate(2026, 12, 14));
    QTimeEdit* timeOnly = new QTimeEdit(QTime(8, 30));
};

// A form that counts its activations.
class TfrmYF_TestActivation : public TBaseDLLForm
{
    Q_OBJECT
public:
    using TBaseDLLForm::TBaseDLLForm;
    int activations = 0;

protected:
    // Counts without calling the base step, so the number shows just how often the form was told
    // of an activation.
    void FormActivate() override { ++activations; }
};

// A form whose grid shows amounts, a price and a fee kind; a second grid's columns come with the show step.
class TfrmYF_TestAmounts : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_TestAmounts(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        // The rows are written out in the statement, so no table has to be filled. The values have
        // more or fewer decimals than two on purpose, and the last column is null in the second
        // row.
        rows.SetSQL(u"select * from (values (25.5, 12, 3.7035, 1.2345, 'A', 12.345),"
                    " (12, 0.5, 1, 2, 'B', null)) t(JE, FY, LSJE, DJ, FYLB, OWN)"_sql);
        rows.Open();
        auto* layout = new QVBoxLayout(pnlBaseFormContainer);
        for (TDBGridEh* g : {grid, later}) {
            g->SetDataSet(&rows);
            layout->addWidget(g);
        }
        // The captions differ on purpose: a plain amount, one with its unit in brackets, and one
        // with a price word before the bar and a trailing blank after the amount. All three count
        // as money. The sum in the footer lets the test check the footer's format too.
        grid->AddColumn(u"colJE"_s, u"JE"_s, u"金额"_s)->FooterKind = TFooterKind::Sum;
        grid->AddColumn(u"colFY"_s, u"FY"_s, u"费用(元)"_s);
        grid->AddColumn(u"colLSJE"_s, u"LSJE"_s, u"零售价|金额 "_s);
        // The counter-cases: a unit price keeps its four decimals, a fee kind starts with the word
        // for fee but holds text, and the last amount brings its own format, which must survive.
        grid->AddColumn(u"colDJ"_s, u"DJ"_s, u"单价"_s);
        grid->AddColumn(u"colFYLB"_s, u"FYLB"_s, u"费用类别"_s);
        grid->AddColumn(u"colOWN"_s, u"OWN"_s, u"处方金额"_s)->DisplayFormat = u"0.000"_s;
    }
    Query rows;
    // The base constructor has run before this initialiser, so the container already exists and
    // can be the parent.
    TDBGridEh* grid = new TDBGridEh(pnlBaseFormContainer, u"dbgAmounts"_s);
    TDBGridEh* later = new TDBGridEh(pnlBaseFormContainer, u"dbgLater"_s);

protected:
    // The column does not exist until the form is shown. A pass over the grids made only at
    // creation would miss it.
    void FormShow() override { later->AddColumn(u"colLaterJE"_s, u"JE"_s, u"退药金额"_s); }
};

// A dialog a window opens, with the same kinds of columns; a second grid's columns come with its show step.
class TTestAmountsDialog : public TModalDialog
{
    Q_OBJECT
public:
    explicit TTestAmountsDialog(QWidget* parent = nullptr)
        : TModalDialog(parent)
    {
        rows.SetSQL(u"select * from (values (25.5, 3.7035, 1.2345, 'A')) t(JE, FY, DJ, FYLB)"_sql);
        rows.Open();
        auto* layout = new QVBoxLayout(this);
        for (TDBGridEh* g : {grid, later}) {
            g->SetDataSet(&rows);
            layout->addWidget(g);
        }
        grid->AddColumn(u"colJE"_s, u"JE"_s, u"自付金额"_s)->FooterKind = TFooterKind::Sum;
        grid->AddColumn(u"colFY"_s, u"FY"_s, u"药品费用"_s);
        grid->AddColumn(u"colDJ"_s, u"DJ"_s, u"单价"_s);
        grid->AddColumn(u"colFYLB"_s, u"FYLB"_s, u"费用类别"_s);
    }
    Query rows;
    TDBGridEh* grid = new TDBGridEh(this, u"dbgAmounts"_s);
    TDBGridEh* later = new TDBGridEh(this, u"dbgLater"_s);

protected:
    // The column is added after the base class has handled the event, so formatting done solely
    // within that call would not reach it. The count check keeps a second showing of the dialog
    // from adding the column again.
    void showEvent(QShowEvent* event) override
    {
        TModalDialog::showEvent(event);
        if (later->ColumnCount() == 0)
            later->AddColumn(u"colLaterJE"_s, u"JE"_s, u"退药金额"_s);
    }
};

namespace {

// Common ground for the tests: a database connection from DbSuite, a test host that supplies
// rights and parameters and records commands, and the module's data module. Rights and parameters
// have to be registered with the host before Create, since the form is prepared while it is being
// created.
class BaseFormTest : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // The module's globals are set before the data module is made. The module name is not
        // arbitrary: it reappears in the host command texts that several tests compare.
        HostContext = host.Context();
        ModuleFileName = u"libDLL_YF_QPNV.so"_s;
        SetScreenLayoutMetrics(1280);
        dataModule = new TDLLDM(connection);
    }
    void TearDown() override
    {
        // The forms go before the data module, whose row-stripe handler their grids may still
        // hold. deleteLater only queues the deletion, so no form is destroyed while the list is
        // being walked. No event loop runs here, so the queued deletions have to be sent
        // explicitly before the data module is deleted.
        for (TBaseDLLForm* form : ModuleForms())
            form->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete dataModule;
        SetDefaultDatabase(connection);
        DbSuite::TearDown();
    }
    TfrmYF_TestRights* Create() { return CreateForm<TfrmYF_TestRights>(); }

    // Module globals the tests change (module name, colours, metrics), given back after each test.
    ModuleGlobalsSnapshot savedGlobals;
    BoundaryTestHost host;
    TDLLDM* dataModule = nullptr;
};

TEST_F(BaseFormTest, RightsHideAndDisableNamedComponents)
{
    // The two flags are visible, then enabled. Class and component names match in any letter case.
    // The last two entries must have no effect: one names a component the form lacks, the other
    // belongs to a different class although edtName exists here.
    host.Right(u"tfrmyf_testrights"_s, u"TBtnSave"_s, false, true) // class name in other letter case
        .Right(u"TfrmYF_TestRights"_s, u"tbtndelete"_s, true, false)
        .Right(u"TfrmYF_TestRights"_s, u"actSave"_s, false, false)
        .Right(u"TfrmYF_TestRights"_s, u"mnuPrint"_s, true, false)
        .Right(u"TfrmYF_TestRights"_s, u"colName"_s, false, true)
        .Right(u"TfrmYF_TestRights"_s, u"noSuchControl"_s, false, false)
        .Right(u"TfrmYF_Other"_s, u"edtName"_s, false, false);

    TfrmYF_TestRights* form = Create();
    // isVisible is true only when the parents are shown as well, so without this call the checks
    // for visible controls would fail whatever the rights said.
    form->show();

    EXPECT_FALSE(form->TBtnSave->isVisible());
    // The flags are independent: a hidden button stays enabled, and a disabled one stays visible.
    EXPECT_TRUE(form->TBtnSave->isEnabled());
    EXPECT_TRUE(form->TBtnDelete->isVisible());
    EXPECT_FALSE(form->TBtnDelete->isEnabled());
    EXPECT_FALSE(form->actSave->isVisible());
    EXPECT_FALSE(form->actSave->isEnabled());
    EXPECT_TRUE(form->mnuPrint->isVisible());
    EXPECT_FALSE(form->mnuPrint->isEnabled());
    EXPECT_FALSE(form->colName->Visible());
    EXPECT_TRUE(form->edtName->isVisible());
    EXPECT_TRUE(form->edtName->isEnabled());
    // The frame's own button of the same name belongs to the frame, not to the form.
    EXPECT_TRUE(form->frame->TBtnSave->isVisible());
}

TEST_F(BaseFormTest, TabSheetHiddenByARightLosesItsTab)
{
    host.Right(u"TfrmYF_TestRights"_s, u"tsSecond"_s, false, true);
    TfrmYF_TestRights* form = Create();
    form->show();

    // The tab is asked, not the page: the second page is not the current one, so its own isVisible
    // would be false even without the right.
    EXPECT_TRUE(form->pgcMain->isTabVisible(0));
    EXPECT_FALSE(form->pgcMain->isTabVisible(1));
}

TEST_F(BaseFormTest, OfTwoRightsForOneControlTheLastWins)
{
    // The two entries contradict each other in both flags. Were they combined, or the first one
    // kept, the button would end up hidden or disabled.
    host.Right(u"TfrmYF_TestRights"_s, u"TBtnSave"_s, false, false)
        .Right(u"TfrmYF_TestRights"_s, u"TBtnSave"_s, true, true);
    TfrmYF_TestRights* form = Create();
    form->show();
    EXPECT_TRUE(form->TBtnSave->isVisible());
    EXPECT_TRUE(form->TBtnSave->isEnabled());
}

TEST_F(BaseFormTest, FrameTakesTheRightsOfItsOwnClass)
{
    host.Right(u"TframeTestPart"_s, u"TBtnSave"_s, true, false);
    TfrmYF_TestRights* form = Create();

    // Checked without showing the form, so the frame's rights must already be applied during
    // creation. The form's button of the same name stays enabled because the right names the
    // frame's class.
    EXPECT_FALSE(form->frame->TBtnSave->isEnabled());
    EXPECT_TRUE(form->TBtnSave->isEnabled());
}

TEST_F(BaseFormTest, RightsListKeepsTheHostOrderAndTexts)
{
    host.Right(u"TfrmA"_s, u"b1"_s, false, true)
        .Right(u"TFRMa"_s, u"b2"_s, true, false)
        .Right(u"TfrmB"_s, u"b3"_s, true, true);
    // Class names are compared without regard to case, so the entry for TFRMa is included and the
    // one for TfrmB is left out. The remaining two keep the order in which the host gave them.
    const auto rights = GetFormControlSettings(HostContext->Params, u"TfrmA"_s);
    // Asserted, not merely expected: the lines below index the list and must not run on a shorter
    // one.
    ASSERT_EQ(rights.size(), 2u);
    EXPECT_EQ(rights[0]->ControlName, u"b1"_s);
    EXPECT_FALSE(rights[0]->Visible);
    EXPECT_EQ(rights[1]->ControlName, u"b2"_s);
    EXPECT_FALSE(rights[1]->Enabled);
    EXPECT_EQ(rights[1]->RightText3, u"r3"_s);
    // A missing parameter block gives an empty list, so a caller needs no check of its own.
    EXPECT_TRUE(GetFormControlSettings(nullptr, u"TfrmA"_s).empty());
}

TEST_F(BaseFormTest, PreparationHidesHelpButtonsColoursEditsAndBindsQueries)
{
    host.SysParam(u"XT_READONLYEDITCOLOR"_s, u"$0000FF"_s);
    // These colour numbers hold red in the lowest byte: 0x0000FF is red, which is QColor(255, 0,
    // 0) below, and not blue as in the usual RGB notation.
    ReadOnlyEditColor = 0x0000FF;
    InputEditColor = 0x00FF00;
    TfrmYF_TestRights* form = Create();
    form->show();

    EXPECT_FALSE(form->TBtnHelp->isVisible()); // by its name
    EXPECT_FALSE(form->TBtnGuide->isVisible()); // by its caption
    EXPECT_EQ(form->edtReadOnly->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(form->edtInput->palette().color(QPalette::Base), QColor(0, 255, 0)); // tag 999 wins
    // edtName is neither read-only nor tagged, so the read-only colour must not reach it.
    EXPECT_NE(form->edtName->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(form->qryList->GetDatabase(), DefaultDatabase());
    EXPECT_TRUE(static_cast<bool>(form->grid->OnGetContentStyle)); // the data module's row stripes
    // The other grid only shows its codes by their meaning: no colours of its own.
    ASSERT_TRUE(static_cast<bool>(form->gridEh->OnGetContentStyle));
    EXPECT_FALSE(form->gridEh->OnGetContentStyle(0, 0, Qt::BackgroundRole).isValid());
}

TEST_F(BaseFormTest, DateBoxesLeftToTheirDefaultShowTheOneDateStyle)
{
    auto* form = CreateForm<TfrmYF_TestDates>();
    const struct
    {
        QDateTimeEdit* edit;
        const char16_t* shown;
    } boxes[] = {
        {form->plainDate, u"2026-12-14"},
        {form->plainStamp, u"2026-12-14 08:30:00"},
        // A format the window chose stays.
        {form->longDate, u"2026年12月14日"},
        {form->timeOnly, u"08:30:00"},
    };
    // The trace names the box by its display format, so a failure shows which format was in force
    // as well as the wrong text.
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.edit->displayFormat().toStdString());
        EXPECT_EQ(b.edit->text(), QString::fromUtf16(b.shown));
    }
}

TEST_F(BaseFormTest, SqlCheckRunsBeforeAQueryOfTheFormOpens)
{
    TfrmYF_TestRights* form = Create();
    QList<QWidget*> checked;
    // Refuses each query and notes which window it was asked about. The lambda refers to the local
    // list, so it must be replaced before the test ends.
    SetSqlSecurityCheck([&](QWidget* owner) {
        checked << owner;
        return false;
    });
    // A refused check ends the opening with SilentAbort. The same query then opens normally once
    // the check is removed, so the refusal leaves it usable.
    EXPECT_THROW(form->qryList->Open(), SilentAbort);
    SetSqlSecurityCheck({});
    form->qryList->Open();
    SetSqlSecurityCheck(CheckFormSqlSecurity); // the module's own check, for the tests after this one

    // Exactly one entry: the check was asked once, with the form as the owner, and the second
    // opening no longer reached it.
    EXPECT_EQ(checked, QList<QWidget*> {form});
    EXPECT_TRUE(form->qryList->Active());
}

// One colour scheme: the operator's switch, the colour as text, and the window colour that should
// result. An empty switch means that the parameter is not given to the host at all.
struct ColourCase
{
    const char* use;
    const char* colour;
    QRgb expected;
};

class FormColourTest : public BaseFormTest, public ::testing::WithParamInterface<ColourCase>
{
};

TEST_P(FormColourTest, SchemeOfTheOperatorOrTheFormColour)
{
    // The fallback colour has three equal bytes, so it reads 192, 192, 192 in either byte order
    // and cannot be confused with the red of the cases.
    FormBackColor = 0xC0C0C0;
    if (*GetParam().use)
        host.UserParam(u"XT_USEBACKCOLOR"_s, QString::fromUtf8(GetParam().use));
    host.UserParam(u"XT_BACKCOLOR"_s, QString::fromUtf8(GetParam().colour));
    TfrmYF_TestRights* form = Create();
    EXPECT_EQ(form->palette().color(QPalette::Window).rgb(), GetParam().expected);
    EXPECT_EQ(form->frame->palette().color(QPalette::Window).rgb(), GetParam().expected);
}

// "$0000FF" is hexadecimal and "255" the same number in decimal; with red in the lowest byte both
// give (255, 0, 0). The other cases fall back to the form colour: a colour name is not a number,
// and just a capital Y switches the scheme on, so N, a missing switch and a small y do not.
INSTANTIATE_TEST_SUITE_P(Schemes, FormColourTest,
    ::testing::Values(ColourCase {"Y", "$0000FF", qRgb(255, 0, 0)}, ColourCase {"Y", "255", qRgb(255, 0, 0)},
        ColourCase {"Y", "red", qRgb(192, 192, 192)}, ColourCase {"N", "$0000FF", qRgb(192, 192, 192)},
        ColourCase {"", "$0000FF", qRgb(192, 192, 192)}, ColourCase {"y", "$0000FF", qRgb(192, 192, 192)}));

TEST_F(BaseFormTest, EmbeddedContainerKeepsTheMinimumOfASmallScreen)
{
    SetScreenLayoutMetrics(800);
    // The flag is needed only while the form is created; the form remembers it, since the later
    // resizes still follow the embedded rule. It is reset at once so that forms made afterwards
    // are not embedded.
    CreatingEmbeddedForm = true;
    TfrmYF_TestRights* form = Create();
    CreatingEmbeddedForm = false;
    EXPECT_EQ(form->pnlBaseFormContainer->size(), QSize(609, 452));

    form->show();
    // The container would be 696 x 376, the form's size less 4 and 24, but is held at 796 x 446.
    // At 1000 x 700 the result, 996 x 676, lies above that minimum and is used as it is. The 609 x
    // 452 before showing is narrower than 796, so the minimum takes effect only later.
    form->resize(700, 400);
    EXPECT_EQ(form->pnlBaseFormContainer->size(), QSize(796, 446));
    form->resize(1000, 700);
    EXPECT_EQ(form->pnlBaseFormContainer->size(), QSize(996, 676));
}

TEST_F(BaseFormTest, FormNotEmbeddedFillsItsContainer)
{
    TfrmYF_TestRights* form = Create();
    form->show();
    form->resize(900, 600);
    // No margin is taken off here, unlike the 4 and 24 of an embedded form.
    EXPECT_EQ(form->pnlBaseFormContainer->size(), QSize(900, 600));
    EXPECT_EQ(form->ShowMode, 0);
}

TEST_F(BaseFormTest, FormCentredInItsWindowRoundsHalvesToEven)
{
    struct Case
    {
        QSize window;
        QSize form;
        QPoint expected;
    };
    // The place is half of what is left over: (1001 - 600) / 2 = 200.5 gives 200, while (1003 -
    // 600) / 2 = 201.5 gives 202. Plain truncation would fail the second case, rounding halves up
    // the first. For the third, (500 - 600) / 2 = -50 is not cut off at 0.
    const Case cases[] = {
        {{1001, 701}, {600, 400}, {200, 150}}, // 200.5 and 150.5 go down to the even number
        {{1003, 703}, {600, 400}, {202, 152}}, // 201.5 and 151.5 go up
        {{500, 300}, {600, 400}, {-50, -50}}, // a larger form stands out on both sides
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(c.window);
        TfrmYF_TestRights* form = Create();
        form->ParentWnd = WindowHandleOf(&window);
        form->ShowMode = 3;
        form->show();
        // The size changes after the form is shown, so the position has to be worked out again on
        // a resize and not just once at showing.
        form->resize(c.form);
        EXPECT_EQ(form->pos(), c.expected) << c.window.width();
        EXPECT_TRUE(form->isVisible());
        delete form;
    }
}

TEST_F(BaseFormTest, FormSeesKeysFirstAndMaySwallowThem)
{
    TfrmYF_TestRights* form = Create();
    form->show();
    QApplication::setActiveWindow(form);
    form->edtName->setFocus();
    // Without the focus the key events below would test a different path, so the test stops here
    // if the focus was not set.
    ASSERT_EQ(QApplication::focusWidget(), form->edtName);
    form->swallowF2 = true;

    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(form->edtName, &f2);
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QApplication::sendEvent(form->edtName, &a);

    // Both keys reached the form, in order, but only the letter went on to the edit.
    EXPECT_EQ(form->keysSeen, (QList<int> {Qt::Key_F2, Qt::Key_A}));
    EXPECT_EQ(form->edtName->text(), u"a"_s);
}

// Alt with a letter is a command: the form sees it, but when no button or form takes it (a disabled button's
// letter) nothing is typed into the edit that has the focus; the same letter without Alt is typed.
TEST_F(BaseFormTest, ALetterWithAltTypesNothingIntoTheEdit)
{
    TfrmYF_TestRights* form = Create();
    form->show();
    QApplication::setActiveWindow(form);
    form->edtName->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->edtName);

    // The event carries the text "a" along with the Alt modifier, so the edit would have something
    // to insert if the event were handed on unchanged.
    QKeyEvent altA(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, u"a"_s);
    QApplication::sendEvent(form->edtName, &altA);
    QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, u"b"_s);
    QApplication::sendEvent(form->edtName, &b);

    EXPECT_EQ(form->keysSeen, (QList<int> {Qt::Key_A, Qt::Key_B}));
    EXPECT_EQ(form->edtName->text(), u"b"_s);
}

// A dialog the form opened (a chooser) has the keys typed into it to itself: the form behind sees none of them,
// not even its own keys (here F2, which it would swallow).
TEST_F(BaseFormTest, ADialogTheFormOpenedTakesItsOwnKeys)
{
    TfrmYF_TestRights* form = Create();
    form->show();
    form->edtName->setFocus();
    form->swallowF2 = true;
    // The dialog is a child of the form but lives on the stack. It is destroyed at the end of the
    // test, before TearDown frees the form, so the form never tries to delete it.
    QDialog dialog(form);
    auto* edit = new QLineEdit(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s);
    QApplication::sendEvent(edit, &x);

    EXPECT_TRUE(form->keysSeen.isEmpty()) << form->keysSeen.size();
    EXPECT_EQ(edit->text(), u"x"_s);
}

// A button pressed by its Alt key, or a tool button clicked, while a grid cell still holds typed text: the
// text is in the record when the button acts, and the cell is no longer being edited.
TEST_F(BaseFormTest, AButtonHandsTheTextOfTheCellBeingTypedToTheRecordFirst)
{
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "a click on a tool button" : "a button's Alt key");
        TfrmYF_TestRights* form = Create();
        Query rows(u"select * from (values ('阿莫西林', 1::numeric), ('布洛芬', 2::numeric)) t(YPMC00, YPSL00)"_sql);
        rows.Open();
        form->gridEh->SetDataSet(&rows);
        form->gridEh->AddColumn(u"colYPSL00"_s, u"YPSL00"_s, u"数量"_s);
        form->gridEh->SetEditable(true);
        auto* confirm = new QToolButton(form->pnlBaseFormContainer);
        confirm->setText(u"确认(&Q)"_s);
        form->pnlBaseFormContainer->layout()->addWidget(confirm);
        QString seen;
        // The handlers run while the button acts and read the record at that moment, so seen shows
        // whether the text arrived before the click or only after it. They refer to locals of this
        // pass, which is why the form and its buttons are deleted at the end of the pass.
        QObject::connect(
            form->TBtnSave, &QPushButton::clicked, [&] { seen = rows.FieldByName(u"YPSL00"_s).AsString(); });
        QObject::connect(confirm, &QToolButton::clicked, [&] { seen = rows.FieldByName(u"YPSL00"_s).AsString(); });
        form->show();
        QApplication::setActiveWindow(form);
        form->gridEh->setFocus();
        // Row 1 counts from 0 and is the second record, which held 2. RecNo counts from 1, so it
        // must still be 2 at the end.
        form->gridEh->setCurrentIndex(form->gridEh->model()->index(1, 0));
        QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, u"5"_s);
        QApplication::sendEvent(form->gridEh, &five);
        ASSERT_NE(form->gridEh->indexWidget(form->gridEh->currentIndex()), nullptr) << "the cell is being typed into";

        if (mouse) {
            // A tool button does not take the focus on a click by default, so the cell editor is
            // not closed by losing it. The text has to be handed over on purpose.
            const QPointF at(confirm->rect().center());
            QMouseEvent press(
                QEvent::MouseButtonPress, at, confirm->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(confirm, &press);
            QMouseEvent release(
                QEvent::MouseButtonRelease, at, confirm->mapToGlobal(at), Qt::LeftButton, {}, Qt::NoModifier);
            QApplication::sendEvent(confirm, &release);
        } else {
            QShortcutEvent altS(QKeySequence(Qt::ALT | Qt::Key_S), 0);
            QApplication::sendEvent(form->TBtnSave, &altS);
        }

        // No events are processed between the button event and these checks, so the handover and
        // the click must both be complete when sendEvent returns.
        EXPECT_EQ(seen, u"5"_s);
        EXPECT_EQ(rows.AsStringAt(1, rows.FieldIndex(u"YPSL00"_s)), u"5"_s);
        EXPECT_EQ(rows.RecNo(), 2);
        EXPECT_EQ(form->gridEh->indexWidget(form->gridEh->currentIndex()), nullptr) << "the cell editor is closed";
        EXPECT_EQ(QApplication::focusWidget(), form->gridEh) << "the keys go on to the grid";
        // The grid lets go of the query, a local of this pass, before the form is deleted.
        form->gridEh->SetDataSet(nullptr);
        delete form;
    }
}

TEST_F(BaseFormTest, ClosingFreesTheFormAndTellsTheHost)
{
    TfrmYF_TestRights* form = Create();
    QPointer<TfrmYF_TestRights> watch(form);
    form->show();
    form->refuseClose = true;
    // A refused closing returns false, tells the host nothing and leaves the form alive. The
    // deferred deletions are sent anyway, so that a deletion queued by mistake would show up in
    // watch.
    EXPECT_FALSE(form->CloseForm());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(watch);
    EXPECT_TRUE(host.commands.isEmpty());

    form->refuseClose = false;
    // Closing only queues the deletion; the form is gone after the queue has been sent, and from
    // then on the pointer form must not be used.
    EXPECT_TRUE(form->CloseForm());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watch);
    // Closing also frees the frame on it, which tells the host with parent 0 as well.
    EXPECT_EQ(host.commands,
        (QStringList {u"CLOSEMAINFORMACTIVEPAGE@libDLL_YF_QPNV.so,TfrmYF_TestRights,0"_s,
            u"CLOSEMAINFORMACTIVEPAGE@libDLL_YF_QPNV.so,TframeTestPart,0"_s}));
}

TEST_F(BaseFormTest, FormShownUnderAWindowIsPlacedInsideItAndReused)
{
    RegisterForm<TfrmYF_TestRights>();
    QWidget window;
    window.resize(800, 600);
    const intptr_t handle = WindowHandleOf(&window);

    // The first call creates the form and the second, though its flag differs, returns the same
    // one. The class is unregistered before the checks, so a failed assertion cannot leave it
    // registered for later tests.
    TBaseDLLForm* first = ShowFormUnderWindow<TfrmYF_TestRights>(handle, false);
    TBaseDLLForm* second = ShowFormUnderWindow<TfrmYF_TestRights>(handle, true);
    UnregisterFormClass(u"TfrmYF_TestRights"_s);

    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->parentWidget(), &window);
    EXPECT_EQ(first->ShowMode, 4);
    EXPECT_EQ(first->ParentWnd, handle);
    // The override used while creating the form is back at 0, so the next form does not inherit
    // this window.
    EXPECT_EQ(ParentWindowOverride, 0);
    // The window itself is never shown, so isVisible would be false; isHidden tells whether the
    // form was hidden explicitly.
    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(host.commands.isEmpty()); // not announced: it is no page of the host
    delete first;
}

// A page opened in front of a window already active hears no activation of the window: it is activated once
// shown, once, also when the window's activation comes as well; in a window behind it waits for the window.
TEST_F(BaseFormTest, APageOpenedInFrontIsActivatedOnceShown)
{
    RegisterForm<TfrmYF_TestActivation>();
    // Several rounds, because handling one event may post another that is due only in the next
    // round.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    QWidget front, behind, other;
    for (QWidget* window : {&front, &behind, &other}) {
        window->resize(640, 480);
        window->show();
    }
    settle();
    const auto open
        = [](QWidget& window, const QString& key) { return ShowFormInHost<TfrmYF_TestActivation>(&window, key, {}); };

    QApplication::setActiveWindow(&front);
    TfrmYF_TestActivation* opened = open(front, u"front"_s);
    ASSERT_NE(opened, nullptr);
    settle();
    EXPECT_EQ(opened->activations, 1) << "opened in front of the active window";
    // Leaving the window and coming back counts as one further activation, so the total goes from
    // 1 to 2.
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(&front);
    settle();
    EXPECT_EQ(opened->activations, 2) << "its window came forward again";

    QApplication::setActiveWindow(&other);
    TfrmYF_TestActivation* waiting = open(behind, u"behind"_s);
    ASSERT_NE(waiting, nullptr);
    settle();
    EXPECT_EQ(waiting->activations, 0) << "its window is behind another";
    QApplication::setActiveWindow(&behind);
    settle();
    EXPECT_EQ(waiting->activations, 1) << "its window came forward";

    // The window comes forward before the page's turn: one activation.
    QApplication::setActiveWindow(&front);
    // The window is activated before any events are processed, so the page's own queued turn and
    // the window's activation both come due. Together they must count as one.
    TfrmYF_TestActivation* both = open(behind, u"both"_s);
    ASSERT_NE(both, nullptr);
    QApplication::setActiveWindow(&behind);
    settle();
    EXPECT_EQ(both->activations, 1);

    // Put behind another page before its turn: not activated.
    TfrmYF_TestActivation* left = open(behind, u"left"_s);
    ASSERT_NE(left, nullptr);
    // Hidden between opening and its turn: although its window is active, the queued activation
    // must notice that the page is no longer showing.
    left->hide();
    settle();
    EXPECT_EQ(left->activations, 0);
    UnregisterFormClass(u"TfrmYF_TestActivation"_s);
}

TEST_F(BaseFormTest, HostCommandTextsOfTheSenders)
{
    RequestHostOpenAction(u"ACT_YF_KCYJ"_s, QString());
    CloseHostActiveForm(u"ACT_YF_WEB"_s);
    ChangeHostPageCaption(u"ACT_YF_WEB"_s, u"患者视图"_s);

    // An empty parameter still leaves its comma at the end of the text. The senders that name no
    // form put None in the place of the class name.
    EXPECT_EQ(host.commands,
        (QStringList {u"OPENDLLFORMBYACTION@ACT_YF_KCYJ,"_s, u"CLOSEDLLACTIVEFORM@libDLL_YF_QPNV.so,None,ACT_YF_WEB"_s,
            u"CHANGEACTIVEPAGECAPTION@libDLL_YF_QPNV.so,None,ACT_YF_WEB,患者视图"_s}));
}

TEST_F(BaseFormTest, SkinReachesButtonsGroupBoxesAndTableViewsOfOpenForms)
{
    TfrmYF_TestRights* form = Create();
    auto* loose = new QPushButton; // not on a module form
    host.Operate(0, 5, u"Caramel"_s);

    EXPECT_EQ(form->TBtnSave->property("SkinName").toString(), u"Caramel"_s);
    EXPECT_EQ(form->gbSkin->property("SkinName").toString(), u"Caramel"_s);
    EXPECT_EQ(form->grid->property("SkinName").toString(), u"Caramel"_s);
    // A property that was never set reads as an invalid value, which proves the skin passed these
    // by: the other grid type, the edit, the tool button, and the push button that stands on no
    // module form.
    EXPECT_FALSE(form->gridEh->property("SkinName").isValid());
    EXPECT_FALSE(form->edtName->property("SkinName").isValid());
    EXPECT_FALSE(form->TBtnHelp->property("SkinName").isValid());
    EXPECT_FALSE(loose->property("SkinName").isValid());
    delete loose;
}

TEST_F(BaseFormTest, BandedColumnsAreFoundByPlaceAndByField)
{
    TcxGridDBBandedTableView view(nullptr, u"bvList"_s);
    view.AddBand(u"药品"_s);
    view.AddBand(u"数量"_s);
    // Neither index is set, and the column is found at band 0, place 0, so those are the defaults.
    // The other columns set only what differs: sizeColumn is place 1 of band 0, count is place 0
    // of band 1.
    TGridColumn* name = view.AddColumn(u"colName"_s, u"YPMC00"_s, u"名称"_s);
    TGridColumn* sizeColumn = view.AddColumn(u"colPacking"_s, u"YPGG00"_s, u"规格"_s);
    sizeColumn->ColIndex = 1;
    TGridColumn* count = view.AddColumn(u"colCount"_s, u"YPSL00"_s, u"数量"_s);
    count->BandIndex = 1;
    TGridColumn* blank = view.AddColumn(u"colBlank"_s, QString(), u"空"_s);
    blank->BandIndex = 1;
    blank->ColIndex = 1;

    EXPECT_EQ(FindBandedColumnByPos(&view, 0, 0), name);
    EXPECT_EQ(FindBandedColumnByPos(&view, 0, 1), sizeColumn);
    EXPECT_EQ(FindBandedColumnByPos(&view, 1, 0), count);
    EXPECT_EQ(FindBandedColumnByPos(&view, 2, 0), nullptr); // band index equal to the number of bands
    EXPECT_EQ(FindBandedColumnByPos(&view, 0, -1), nullptr);
    EXPECT_EQ(FindBandedColumnByPos(nullptr, 0, 0), nullptr);
    // Field names match in any letter case: ypsl00 finds YPSL00.
    EXPECT_EQ(FindBandedColumnByField(&view, u"ypsl00"_s), count);
    EXPECT_EQ(FindBandedColumnByField(&view, u"  "_s), nullptr); // even though a column has no field
    EXPECT_EQ(FindBandedColumnByField(&view, u"NOFIELD"_s), nullptr);
}

// Every money column of a form's grids shows cents, however the window named it, unless it has a format of its
// own; prices and texts stay as they are.
TEST_F(BaseFormTest, MoneyColumnsShowCentsOnceTheFormIsShown)
{
    auto* form = CreateForm<TfrmYF_TestAmounts>();
    form->show();
    QStringList texts;
    for (int column = 0; column < form->grid->ColumnCount(); ++column)
        texts << form->grid->CellText(0, column);
    // 3.7035 becomes 3.70 and 12 becomes 12.00, while the price keeps 1.2345 and the column with
    // its own format shows 12.345.
    EXPECT_EQ(texts, (QStringList {u"25.50"_s, u"12.00"_s, u"3.70"_s, u"1.2345"_s, u"A"_s, u"12.345"_s}));
    EXPECT_EQ(form->grid->CellText(1, 1), u"0.50"_s);
    EXPECT_EQ(form->grid->Column(0)->FooterFormat, u"0.00"_s);
    // This column was added in FormShow, so the formatting must also cover columns made by the
    // show step.
    EXPECT_EQ(form->later->CellText(0, 0), u"25.50"_s);
}

// A dialog a window opens shows its money columns in cents as the window's own grids do, those its show step
// made too; prices and texts stay as they are.
TEST_F(BaseFormTest, MoneyColumnsOfADialogShowCentsOnceItIsShown)
{
    // The result is not kept: TearDown frees the form through the module's list of forms.
    CreateForm<TfrmYF_TestAmounts>(); // the window that opens the dialog
    TTestAmountsDialog dialog;
    // show returns at once, unlike running the dialog modally, so the test can read the cells
    // while it is open. No events are processed in between, so the formats must be in place by
    // then.
    dialog.show();
    QStringList texts;
    for (int column = 0; column < dialog.grid->ColumnCount(); ++column)
        texts << dialog.grid->CellText(0, column);
    EXPECT_EQ(texts, (QStringList {u"25.50"_s, u"3.70"_s, u"1.2345"_s, u"A"_s}));
    EXPECT_EQ(dialog.grid->Column(0)->FooterFormat, u"0.00"_s);
    // Makes sure that the show step added its column exactly once before the cell is read.
    ASSERT_EQ(dialog.later->ColumnCount(), 1);
    EXPECT_EQ(dialog.later->CellText(0, 0), u"25.50"_s);
    dialog.hide();
}

} // namespace

#include "BaseFormTest.moc"
