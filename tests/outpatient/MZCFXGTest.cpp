// The prescription maintenance window on a copy of the demo database: the list, void, delete, review,
// charge-and-dispense, the pricing windows it opens and the doubtful-return flags.
#include "DataGrid.h"
#include "DbSuite.h"
#include "HostContextData.h"
#include "ModuleGlobalsSnapshot.h"
#include "UnitYF_MZCFGJ.h"
#include "UnitYF_MZCFXG.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uFormHosting.h"
#include "uModuleGlobals.h"
#include "uModuleLifetime.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Stands in for the walk-in pricing window while the module has none: records the number typed, Enter
// and its edit button.
class WalkInPricingStandIn : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit WalkInPricingStandIn(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        UEdtCFH = new QLineEdit(pnlBaseFormContainer);
        UEdtCFH->setObjectName(u"UEdtCFH"_s);
        TBtnEdit = new QToolButton(pnlBaseFormContainer);
        TBtnEdit->setObjectName(u"TBtnEdit"_s);
        connect(TBtnEdit, &QToolButton::clicked, this, [this] { steps << u"edit"_s; });
    }
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override
    {
        // The base handler runs first and gets the key by reference, so the test below sees
        // whatever value it left. Enter is recorded when the number field has the focus; pressed
        // on another control it adds no step.
        TBaseDLLForm::FormKeyDown(key, shift);
        if (key == Qt::Key_Return && focusWidget() == UEdtCFH)
            steps << u"enter "_s + UEdtCFH->text();
    }
    QLineEdit* UEdtCFH;
    QToolButton* TBtnEdit;
    // One list for both actions, so the order is checked as well as the content: typing
    // XGE0000002, Enter and the edit button must give "enter XGE0000002", then "edit".
    QStringList steps;
};

namespace {

class MaintenanceSuite : public DbSuite
{
protected:
    // Runs once for the suite, after the base has provided testDb. The patient and his
    // registration are shared by the tests below, so a test that attaches something to patient
    // 95201, such as a card, has to take it away again.
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        // A patient without a card and an ordinary registration of today.
        testDb->Exec(u"insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, YBLB00) values "
                     "(95201, 'BL95201', '维护甲', '1', '19900101', '1', '0');"
                     "insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00,"
                     " THBZ00, GHKS00, GHRQ00, GHYXTS) values (95211, 'MZ0000095211', 95201, 'BL95201', '维护甲', '1',"
                     " '19900101', '1', 0, '0', 101, to_char(sysdate(), 'yyyymmdd'), 3)"_sql);
    }

    void SetUp() override
    {
        DbSuite::SetUp();
        host.operatorNo = 1001;
        host.deptNo = 401;
        // The context is taken after the host fields are filled. A test that changes a system
        // parameter later must assign HostContext again, as the card holder test does, or the
        // window would work with the earlier values.
        HostContext = host.Context();
        CurOperatorNo = 1001;
        CurOperatorName = u"张药师"_s;
        CurDeptNo = 401;
        PharmacyDeptNo = 401;
        // Kept by the module, not a page: closing the pages leaves it.
        CreateSharedComponents();
    }

    void TearDown() override
    {
        // The window goes before the base is torn down, because it works on what the base set up.
        // A test that opened no window deletes a null pointer here, which does nothing.
        delete form;
        form = nullptr;
        DbSuite::TearDown();
    }

    // A prescription of the test patient in pharmacy 401, dated today, one line per drug (1 box of 12.00).
    struct Rx
    {
        QString no {};
        // Typed into the search field by the tests. The value '0' stands for a walk-in: Add then
        // stores no registration id.
        QString registration = u"MZ0000095211"_s;
        QString state = u"0"_s;
        QString entrySource = u"1"_s;
        // Goes into the header alone; the lines stay at 1 box of 12.00 whatever is given here.
        // That is how a test gets a prescription with total 0 or -12 that still has an ordinary
        // line.
        double total = 12;
        // The number of the source prescription when this one is its follow-up; empty for an
        // independent one.
        QString followed {};
        // Each number has to exist in BM_YD0000, since the line is selected from there. An unknown
        // drug inserts no line and raises no error.
        QList<int> drugs {1001};
        QString lineFlag = u"Z"_s;
        QString kind = u"0"_s;
        int pharmacy = 401;
        int daysAgo = 0;
        // Kept as text so that an empty string can become a null patient, as the walk-in
        // prescription needs.
        QString patient = u"95201"_s;
    };
    // Writes the header, then its lines. Every registration number other than '0' is tied to
    // registration id 95211, even an invented one such as MZ0000095299. A test can therefore give
    // its prescriptions a number of its own, search by it and list nothing left by the other
    // tests.
    void Add(const Rx& rx)
    {
        testDb->Exec(u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, YPDLBH, CFXZ00, CFSRBZ,"
                     " CFZT00, CFZJE0, BCCFH0, SRRQ00, CZY000) values (:CFLSH0, :YFBMBH, case when :GHH000 = '0' then"
                     " null else 95211 end, :GHH000, cast(nullif(:BRID00, '') as numeric), '维护甲', '0', :CFXZ00, "
                     ":CFSRBZ, :CFZT00, :CFZJE0,"
                     " :BCCFH0, to_char(sysdate() - cast(:DAYS as integer), 'yyyymmdd'), 1001)"_sql,
            {{u"CFLSH0"_s, rx.no}, {u"YFBMBH"_s, rx.pharmacy}, {u"GHH000"_s, rx.registration},
                {u"BRID00"_s, rx.patient}, {u"CFXZ00"_s, rx.kind}, {u"CFSRBZ"_s, rx.entrySource},
                {u"CFZT00"_s, rx.state}, {u"CFZJE0"_s, rx.total}, {u"BCCFH0"_s, rx.followed}, {u"DAYS"_s, rx.daysAgo}});
        for (int drug : rx.drugs)
            testDb->Exec(
                u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, LSDJ00, YPZSL0, CFDW00, ZHL000,"
                " YBLB00, SFZBY0, CXBZ00) select nextval('SQ_YS_CFMX00_CFID00'), :CFLSH0, YPNM00, YPMC00, 12, 1,"
                " '盒', 1, '7', 'N', :CXBZ00 from BM_YD0000 where YPNM00 = :YPNM00"_sql,
                {{u"CFLSH0"_s, rx.no}, {u"YPNM00"_s, drug}, {u"CXBZ00"_s, rx.lineFlag}});
    }

    // Creates a new window and does not delete an earlier one, so a loop has to delete form before
    // calling it. The window is made active and the pending events are processed because Press
    // sends keys to the application's focus widget, which needs an active window.
    TfrmYF_MZCFXG* Open()
    {
        form = CreateForm<TfrmYF_MZCFXG>();
        form->show();
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
        return form;
    }

    // The registration typed and Enter pressed.
    void Search(const QString& registration)
    {
        form->UEdtGHH->setText(registration);
        form->UEdtGHH->setFocus();
        Key(form->UEdtGHH, Qt::Key_Return);
    }

    // A key as the user presses it: to the control that has the focus.
    static void Press(int key)
    {
        // The assertion leaves just this helper: without a focus widget the failure is recorded
        // and the calling test goes on.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        Key(focus, key);
    }

    static void Key(QWidget* target, int key)
    {
        // sendEvent delivers the key synchronously, so the window has dealt with it when this
        // returns and the result can be checked on the next line.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // The list's cursor on the prescription.
    void Select(const QString& no)
    {
        // Returning from inside the loop leaves the list's cursor on the match, which is the row
        // the buttons then act on. If the number is missing the failure is recorded, but the
        // calling test continues with the cursor at the end.
        Query* list = form->QueryCF00;
        for (list->First(); !list->Eof(); list->Next())
            if (list->FieldByName(u"CFLSH0"_s).AsString() == no)
                return;
        FAIL() << "not listed: " << no.toStdString();
    }

    // Walks the window's own list and leaves its cursor at the end, so Select has to follow before
    // a button is pressed. A closed list and an open empty one both give an empty result; where
    // the difference matters, Active is checked as well.
    QStringList Listed() const
    {
        QStringList numbers;
        Query* list = form->QueryCF00;
        if (list->Active())
            for (list->First(); !list->Eof(); list->Next())
                numbers << list->FieldByName(u"CFLSH0"_s).AsString();
        return numbers;
    }

    // The prompt texts since the last Reset, in the order shown. The detail of an error prompt is
    // not part of it and is read from the log instead.
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    // Read on the test's own connection: only what the window committed.
    QString State(const QString& no) const
    {
        // Empty when the header no longer exists, which is how the delete tests recognise a
        // removed prescription.
        return testDb->Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :N"_sql, {{u"N"_s, no}});
    }
    QString Flags(const QString& no) const
    {
        return testDb->Scalar(u"select string_agg(YPNM00 || CXBZ00, ',' order by YPNM00) from YF_MZCFMX"
                              " where CFLSH0 = :N"_sql,
            {{u"N"_s, no}});
    }

    // The current row of the list read as another state, as a row loaded before a change would.
    void RowReads(const QString& state)
    {
        // Changes the loaded row and leaves the stored prescription as it was. The void and delete
        // cases rely on this: a row made to read '1' is refused, while State still answers '0'.
        form->QueryCF00->Edit();
        form->QueryCF00->FieldByName(u"CFZT00"_s).SetAsString(state);
        form->QueryCF00->Post();
    }

    ModuleGlobalsSnapshot saved;
    HostContextData host;
    TfrmYF_MZCFXG* form = nullptr;
};

TEST_F(MaintenanceSuite, ListsTheRegistrationsUnprocessedOrdinaryPositivePrescriptions)
{
    const QString reg = u"MZ0000095299"_s;
    // The last digit of the number is the state, so the expected list can be read directly as
    // states 0, 4 and 5 being shown and 1, 2 and 3 left out.
    for (const char* state : {"0", "1", "2", "3", "4", "5"})
        Add({.no = u"XGL000000"_s + QLatin1String(state), .registration = reg, .state = QString::fromLatin1(state)});
    // From here each prescription has the accepted state '0' and differs from a listed one in a
    // single property, so its absence can be put down to that property: total, kind, pharmacy or
    // date.
    Add({.no = u"XGL0000006"_s, .registration = reg, .total = -12}); // a return prescription
    Add({.no = u"XGL0000007"_s, .registration = reg, .kind = u"1"_s}); // narcotic
    Add({.no = u"XGL0000008"_s, .registration = reg, .pharmacy = 402});
    Add({.no = u"XGL0000009"_s, .registration = reg, .daysAgo = 3});
    Open();
    Search(reg);
    EXPECT_EQ(Listed(), (QStringList {u"XGL0000000"_s, u"XGL0000004"_s, u"XGL0000005"_s}));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();

    // The period reaches back when the start date does; an end before the start is taken the other way round.
    form->StartDate->setDate(QDate::currentDate());
    form->EndDate->setDate(QDate::currentDate().addDays(-3));
    // The dates are now today and three days ago in the wrong order. The period covers both ends,
    // so XGL0000009 joins the three listed before and makes four.
    form->BtnRefreshClick();
    EXPECT_EQ(Listed().size(), 4);
    EXPECT_TRUE(Listed().contains(u"XGL0000009"_s));
}

TEST_F(MaintenanceSuite, ACardHoldersRegistrationIsRefusedUnlessTheListWasShown)
{
    Add({.no = u"XGC0000001"_s, .registration = u"MZ0000095298"_s});
    // Makes patient 95201 a card holder. The prescription above belongs to him although its
    // registration number is an invented one.
    testDb->Exec(u"insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('C95201', 95201, '1')"_sql);
    host.SetSysParam(u"XT_BRBYKFB"_s, u"9"_s); // the registration's fee class '1' is not exempt
    HostContext = host.Context();
    Open();
    Search(u"MZ0000095298"_s);
    EXPECT_EQ(Shown(), QStringList {u"该病人是持卡病人,只能读卡操作!"_s});
    // A refused search leaves the list closed, not open and empty. The second half of the test
    // depends on this, since there an open list decides the answer.
    EXPECT_FALSE(form->QueryCF00->Active());
    // Searched while a list is shown, the same number is accepted.
    prompter.Reset();
    // Belongs to patient 95202, whom the card inserted above does not concern. Its search serves
    // to get a list on the screen before the refused number is tried again.
    Add({.no = u"XGC0000002"_s, .registration = u"MZ0000095297"_s, .patient = u"95202"_s});
    Search(u"MZ0000095297"_s);
    ASSERT_EQ(Listed(), QStringList {u"XGC0000002"_s});
    Search(u"MZ0000095298"_s);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(Listed(), QStringList {u"XGC0000001"_s});
    // The database lasts for the whole suite, and the following tests search for the same patient
    // as one without a card.
    testDb->Exec(u"delete from IC_YHXX00 where ICKH00 = 'C95201'"_sql);
}

TEST_F(MaintenanceSuite, VoidAnswersByStateEntrySourceAndAmount)
{
    const struct
    {
        const char16_t* no;
        const char16_t* entrySource;
        double total;
        // Lets a case separate what the window has loaded from what is stored: XGV0000005 reads
        // '1' in the list and is refused, while its stored state is still '0'.
        const char16_t* rowReads; // the state the loaded row shows, empty for the stored one
        const char16_t* message;
        const char16_t* stateAfter;
    } cases[] = {
        {u"XGV0000001", u"1", 12, u"", u"处方已成功作废.", u"3"},
        {u"XGV0000002", u"2", 12, u"", u"处方已成功作废.", u"3"},
        {u"XGV0000003", u"3", 12, u"", u"该处方应由医生处理,不能在此作废.", u"0"},
        {u"XGV0000004", u"3", 0, u"", u"处方已成功作废.", u"3"},
        {u"XGV0000005", u"1", 12, u"1", u"该处方已记账,不能作废.", u"0"},
    };
    for (const auto& c : cases) {
        const QString no = QString::fromUtf16(c.no);
        // The number serves as its own registration number, so the search below lists exactly this
        // prescription and no cursor has to be placed.
        Add({.no = no, .registration = no, .entrySource = QString::fromUtf16(c.entrySource), .total = c.total});
        delete form;
        Open();
        Search(no);
        ASSERT_EQ(Listed(), QStringList {no});
        if (!QString::fromUtf16(c.rowReads).isEmpty())
            RowReads(QString::fromUtf16(c.rowReads));
        // Drops what opening and searching may have shown, so the comparison below covers the
        // answer to the button alone.
        prompter.Reset();
        // click() does nothing on a disabled button, so the expected message also shows that the
        // button was enabled for this row.
        form->TBtnRevoke->click();
        EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(c.message)}) << no.toStdString();
        EXPECT_EQ(State(no), QString::fromUtf16(c.stateAfter)) << no.toStdString();
    }
}

TEST_F(MaintenanceSuite, DeleteAnswersByStateEntrySourceAndAmount)
{
    // Unlike the void, the delete takes only what the list shows unreviewed or priced ('4', '0').
    const struct
    {
        const char16_t* no;
        const char16_t* entrySource;
        double total;
        const char16_t* rowReads;
        const char16_t* message;
        // A successful delete takes header and lines together, so State and Flags both come back
        // empty. A refused one must leave state '0' and the line flag "1001Z".
        bool gone;
    } cases[] = {
        {u"XGK0000001", u"2", 12, u"", u"处方已成功删除!", true},
        {u"XGK0000002", u"3", 12, u"", u"该处方应由医生处理,不能在此删除.", false},
        {u"XGK0000003", u"3", 0, u"", u"处方已成功删除!", true},
        {u"XGK0000004", u"1", 12, u"5", u"该处方已记账,不能删除.", false},
        {u"XGK0000005", u"1", 12, u"1", u"该处方已记账,不能删除.", false},
    };
    for (const auto& c : cases) {
        const QString no = QString::fromUtf16(c.no);
        Add({.no = no, .registration = no, .entrySource = QString::fromUtf16(c.entrySource), .total = c.total});
        delete form;
        Open();
        Search(no);
        ASSERT_EQ(Listed(), QStringList {no});
        if (!QString::fromUtf16(c.rowReads).isEmpty())
            RowReads(QString::fromUtf16(c.rowReads));
        prompter.Reset();
        form->TBtnDelete->click();
        EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(c.message)}) << no.toStdString();
        EXPECT_EQ(State(no), c.gone ? QString() : u"0"_s) << no.toStdString();
        EXPECT_EQ(Flags(no), c.gone ? QString() : u"1001Z"_s) << no.toStdString();
    }
}

TEST_F(MaintenanceSuite, AWriteTheDatabaseRefusesIsRolledBackAndShownWithItsMessage)
{
    // Refuses updates and deletes of headers whose number starts with XGW; other prescriptions
    // stay writable. The trigger is on the header table alone, so the later look at the line flags
    // shows that changes to the lines were not kept either.
    testDb->Exec(u"create function TEST_REFUSE_WRITE() returns trigger language plpgsql as $$ begin"
                 " raise exception 'write refused here'; end $$;"
                 "create trigger TEST_REFUSE_WRITE before update or delete on YF_MZCF00 for each row"
                 " when (old.CFLSH0 like 'XGW%') execute function TEST_REFUSE_WRITE()"_sql);
    const struct
    {
        const char16_t* no;
        const char16_t* state;
        // A pointer to the button member lets one loop drive three different actions. Review
        // starts from state '4', void and delete from '0', so that each write gets past the
        // window's own state check and reaches the trigger.
        QToolButton* TfrmYF_MZCFXG::*button;
    } cases[] = {{u"XGW0000001", u"0", &TfrmYF_MZCFXG::TBtnRevoke}, {u"XGW0000002", u"0", &TfrmYF_MZCFXG::TBtnDelete},
        {u"XGW0000003", u"4", &TfrmYF_MZCFXG::BtnConfirm}};
    for (const auto& c : cases) {
        const QString no = QString::fromUtf16(c.no);
        Add({.no = no, .registration = no, .state = QString::fromUtf16(c.state)});
        delete form;
        Open();
        Search(no);
        ASSERT_EQ(Listed(), QStringList {no});
        prompter.Reset();
        (form->*c.button)->click();
        // An assertion, not an expectation, because front() on an empty log would be undefined
        // behaviour.
        ASSERT_FALSE(prompter.Log().empty()) << no.toStdString();
        EXPECT_EQ(prompter.Log().front().request.text, u"错误\r\n操作失败,可能该处方已被处理了."_s) << no.toStdString();
        // The user reads the general text; the wording raised by the database is carried in the
        // detail of the prompt.
        EXPECT_TRUE(prompter.Log().front().request.detail.contains(u"write refused here"_s)) << no.toStdString();
        // The failed write must be rolled back at once. A transaction left open would keep its
        // locks and make the window's next statements fail.
        EXPECT_FALSE(connection->InTransaction()) << no.toStdString();
        EXPECT_EQ(State(no), QString::fromUtf16(c.state)) << no.toStdString();
        EXPECT_EQ(Flags(no), u"1001Z"_s) << no.toStdString();
    }
    testDb->Exec(u"drop trigger TEST_REFUSE_WRITE on YF_MZCF00; drop function TEST_REFUSE_WRITE()"_sql);
}

TEST_F(MaintenanceSuite, AWriteThatFindsThePrescriptionMovedOnChangesNothing)
{
    // Charged on another workstation after the list was loaded: void, delete and review find nothing to do.
    const struct
    {
        const char16_t* no;
        const char16_t* state;
        QToolButton* TfrmYF_MZCFXG::*button;
    } cases[] = {{u"XGM0000001", u"0", &TfrmYF_MZCFXG::TBtnRevoke}, {u"XGM0000002", u"0", &TfrmYF_MZCFXG::TBtnDelete},
        {u"XGM0000003", u"4", &TfrmYF_MZCFXG::BtnConfirm}};
    for (const auto& c : cases) {
        const QString no = QString::fromUtf16(c.no);
        Add({.no = no, .registration = no, .state = QString::fromUtf16(c.state)});
        delete form;
        Open();
        Search(no);
        ASSERT_EQ(Listed(), QStringList {no});
        // Comes after the search on purpose: the loaded row still shows the old state and passes
        // the window's check, so the write itself has to notice that the stored state is now '1'.
        testDb->Exec(u"update YF_MZCF00 set CFZT00 = '1' where CFLSH0 = :N"_sql, {{u"N"_s, no}});
        prompter.Reset();
        (form->*c.button)->click();
        ASSERT_FALSE(Shown().isEmpty()) << no.toStdString();
        EXPECT_EQ(Shown().first(), u"错误\r\n操作失败,可能该处方已被处理了."_s) << no.toStdString();
        EXPECT_EQ(State(no), u"1"_s);
        EXPECT_EQ(Flags(no), u"1001Z"_s) << "the lines stay with their header";
    }
}

TEST_F(MaintenanceSuite, DeletingAFollowUpGivesItsDrugsBackToTheSource)
{
    // The source is dispensed (state '2') with both lines flagged '+'. The follow-up added next
    // holds drug 1001 alone, so the two source lines can end differently.
    Add({.no = u"XGD0000001"_s,
        .registration = u"MZ0000095296"_s,
        .state = u"2"_s,
        .drugs = {1001, 1101},
        .lineFlag = u"+"_s});
    Add({.no = u"XGD0000002"_s, .registration = u"MZ0000095296"_s, .followed = u"XGD0000001"_s});
    Open();
    Search(u"MZ0000095296"_s);
    Select(u"XGD0000002"_s);
    form->TBtnDelete->click();
    EXPECT_EQ(Shown(), QStringList {u"处方已成功删除!"_s});
    EXPECT_EQ(State(u"XGD0000002"_s), QString());
    EXPECT_EQ(Flags(u"XGD0000002"_s), QString());
    // Drug 1001, which the follow-up had taken over, returns to 'Z'. Drug 1101 was not on the
    // follow-up and keeps its '+'.
    EXPECT_EQ(Flags(u"XGD0000001"_s), u"1001Z,1101+"_s);
}

TEST_F(MaintenanceSuite, VoidingAFollowUpLeavesTheSourceAlone)
{
    Add({.no = u"XGF0000001"_s, .registration = u"MZ0000095295"_s, .state = u"2"_s, .lineFlag = u"+"_s});
    Add({.no = u"XGF0000002"_s, .registration = u"MZ0000095295"_s, .followed = u"XGF0000001"_s});
    Open();
    Search(u"MZ0000095295"_s);
    Select(u"XGF0000002"_s);
    form->TBtnRevoke->click();
    EXPECT_EQ(State(u"XGF0000002"_s), u"3"_s);
    // The contrast to deleting: after a void the follow-up still exists with state '3', and the
    // source line keeps its '+'.
    EXPECT_EQ(Flags(u"XGF0000001"_s), u"1001+"_s);
}

TEST_F(MaintenanceSuite, ReviewMovesAwaitingToPricedAndNamesPharmaciesStillAwaiting)
{
    // A patient of its own, so that only these are awaiting review.
    Add({.no = u"XGR0000001"_s, .registration = u"MZ0000095294"_s, .state = u"4"_s, .patient = u"95203"_s});
    Add({.no = u"XGR0000002"_s, .registration = u"MZ0000095294"_s, .state = u"0"_s, .patient = u"95203"_s});
    // Same patient, but another registration and pharmacy 402. The reminder after the review must
    // find it, so it goes by the patient and not by the registration searched for.
    Add({.no = u"XGR0000003"_s,
        .registration = u"MZ0000095293"_s,
        .state = u"4"_s,
        .pharmacy = 402,
        .patient = u"95203"_s});
    // Read from the database so that the expected reminder does not depend on the demo name of the
    // pharmacy, and trimmed as the message has it.
    const QString otherPharmacy = testDb->Scalar(u"select trim(BMMC00) from BM_BMBM00 where BMBH00 = 402"_sql);
    Open();
    Search(u"MZ0000095294"_s);
    Select(u"XGR0000001"_s);
    form->BtnConfirm->click();
    EXPECT_EQ(State(u"XGR0000001"_s), u"0"_s);
    EXPECT_EQ(Shown(),
        (QStringList {
            u"处方已成功审核."_s, u"该病人在:'"_s + otherPharmacy + u"'还有处方未审核，请提醒病人及时审核."_s}));

    prompter.Reset();
    Select(u"XGR0000002"_s);
    form->BtnConfirm->click();
    // Only the first prompt is compared here. value(0) gives an empty string when nothing was
    // shown, so a silent window fails the comparison instead of ending the test run.
    EXPECT_EQ(Shown().value(0), u"该处方已审核,不能再审核."_s);
    EXPECT_EQ(State(u"XGR0000002"_s), u"0"_s);
}

TEST_F(MaintenanceSuite, DispenseKeyChargesAndDispensesOnlyThroughItsButton)
{
    Add({.no = u"XGS0000001"_s, .registration = u"MZ0000095292"_s, .state = u"5"_s, .total = 0});
    Add({.no = u"XGS0000002"_s, .registration = u"MZ0000095292"_s, .state = u"0"_s});
    // Taken before the dispensing, because the stock depends on the demo data and on earlier
    // tests. The last check expects exactly one box less.
    const QString stockBefore
        = testDb->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql);
    Open();
    Search(u"MZ0000095292"_s);
    Select(u"XGS0000001"_s);
    // The button is hidden: F3 does nothing.
    Press(Qt::Key_F3);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(State(u"XGS0000001"_s), u"5"_s);

    // F3 follows the visibility of this button, so showing it is enough to make the key work.
    form->TBtnAdd->show();
    Select(u"XGS0000002"_s);
    Press(Qt::Key_F3);
    EXPECT_EQ(Shown(), QStringList {u"该处方未记账,不能在此发药!"_s});

    prompter.Reset();
    Select(u"XGS0000001"_s);
    Press(Qt::Key_F3);
    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    // Committed: the test's own connection sees it, with the total of the line settings and a charge document.
    EXPECT_EQ(State(u"XGS0000001"_s), u"2"_s);
    // The header was added with total 0 while its line is 1 box of 12.00, so 12 can only come from
    // the line.
    EXPECT_EQ(testDb->Scalar(u"select CFZJE0 from YF_MZCF00 where CFLSH0 = 'XGS0000001'"_sql).toDouble(), 12.0);
    // Item number, item name and amount of the charge joined without separators, found through the
    // document number the prescription received.
    EXPECT_EQ(testDb->Scalar(u"select f.XMBH00 || f.XMMC00 || f.HJJE00 from SF_FYMX00 f join YF_MZCF00 c"
                             " on c.DJH000 = f.DJH000 where c.CFLSH0 = 'XGS0000001'"_sql),
        u"9999999997西药费12.00"_s);
    EXPECT_EQ(testDb->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql).toDouble(),
        stockBefore.toDouble() - 1);
}

TEST_F(MaintenanceSuite, ChargeAndDispenseRefusesWhatItMayNotDispense)
{
    // These cases call the procedure directly and open no window, so they show that it refuses by
    // itself. In the last one the prescription belongs to pharmacy 402 while the call names 401.
    const struct
    {
        const char16_t* no;
        const char16_t* state;
        double total;
        int pharmacy;
        const char16_t* message;
    } cases[]
        = {{u"XGP0000001", u"1", 12, 401, u"的状态不允许发药"}, {u"XGP0000002", u"2", 12, 401, u"已发药,不能再发药"},
            {u"XGP0000003", u"5", -12, 401, u"退药处方XGP0000003不能发药"},
            {u"XGP0000004", u"5", 12, 402, u"不属于本药房,不能发药"}};
    for (const auto& c : cases) {
        const QString no = QString::fromUtf16(c.no);
        Add({.no = no,
            .registration = no,
            .state = QString::fromUtf16(c.state),
            .total = c.total,
            .pharmacy = c.pharmacy});
        try {
            testDb->Exec(
                u"call SP_YF_MZCFFY(401, :N, 1001, null, '9999999997', '西药费', 2, 2, 0, 0)"_sql, {{u"N"_s, no}});
            ADD_FAILURE() << "dispensed " << no.toStdString();
        } catch (const std::exception& e) {
            // The expected text must be followed by "!*", the ending these messages carry. The
            // catch takes any standard exception, so it is this comparison that tells the intended
            // refusal from another error.
            const QString text = QString::fromUtf8(e.what());
            EXPECT_TRUE(text.contains(QString::fromUtf16(c.message) + u"!*"_s)) << e.what();
        }
        EXPECT_EQ(State(no), QString::fromUtf16(c.state));
    }
}

TEST_F(MaintenanceSuite, EditOpensThePricingWindowOfThePrescriptionsKind)
{
    Add({.no = u"XGE0000001"_s, .registration = u"MZ0000095211"_s});
    Add({.no = u"XGE0000002"_s, .registration = u"0"_s, .patient = QString()});
    Add({.no = u"XGE0000003"_s, .registration = u"MZ0000095211"_s, .entrySource = u"2"_s});
    // Looks through the module's open windows by class name and answers null when there is none,
    // which is also how the test proves that a refused edit opened nothing.
    const auto opened = [](const QString& cls) -> TBaseDLLForm* {
        for (TBaseDLLForm* f : ModuleForms())
            if (f->ClassName() == cls)
                return f;
        return nullptr;
    };
    Open();
    Search(u"MZ0000095211"_s);
    Select(u"XGE0000003"_s);
    form->TBtnEdit->click();
    EXPECT_EQ(Shown(), QStringList {u"非药房输入的处方,药房不能修改!"_s});
    // The current row is still XGE0000003, which was not entered by the pharmacy. It now also
    // reads as charged, and the charged message is the one expected, so the state is examined
    // before the entry source.
    RowReads(u"1"_s);
    prompter.Reset();
    form->TBtnEdit->click();
    EXPECT_EQ(Shown(), QStringList {u"该处方已记账，不能再修改!"_s});
    EXPECT_EQ(opened(u"TfrmYF_MZCFGJ"_s), nullptr);

    // A registered prescription: the pricing window of its own, loaded and in edit mode.
    prompter.Reset();
    Search(u"MZ0000095211"_s);
    Select(u"XGE0000001"_s);
    form->TBtnEdit->click();
    auto* pricing = qobject_cast<TfrmYF_MZCFGJ*>(opened(u"TfrmYF_MZCFGJ"_s));
    ASSERT_NE(pricing, nullptr);
    EXPECT_EQ(pricing->CurrentNo, u"XGE0000001"_s);
    EXPECT_EQ(pricing->EditMode, 2);
    EXPECT_EQ(pricing->QueryCFMX->RecordCount(), 1);
    // Closed before the walk-in part, so that the search through the open windows below does not
    // meet it again.
    delete pricing;

    // A walk-in prescription: the walk-in pricing window, the number typed, Enter, edit.
    const bool standIn = !IsFormClassRegistered(u"TfrmYF_MZLSCFGJ"_s);
    if (standIn)
        RegisterFormClass(u"TfrmYF_MZLSCFGJ"_s, [] { return CreateForm<WalkInPricingStandIn>(); });
    Search(u"0"_s);
    Select(u"XGE0000002"_s);
    form->TBtnEdit->click();
    TBaseDLLForm* walkIn = nullptr;
    for (TBaseDLLForm* f : ModuleForms())
        if (f != form && f->findChild<QLineEdit*>(u"UEdtCFH"_s)
            && f->findChild<QLineEdit*>(u"UEdtCFH"_s)->text() == u"XGE0000002"_s)
            walkIn = f;
    ASSERT_NE(walkIn, nullptr);
    if (auto* stand = qobject_cast<WalkInPricingStandIn*>(walkIn))
        EXPECT_EQ(stand->steps, (QStringList {u"enter XGE0000002"_s, u"edit"_s}));
    else
        EXPECT_EQ(walkIn->ClassName(), u"TfrmYF_MZLSCFGJ"_s);
    // The window goes before its class is unregistered, and the class is taken out only if this
    // test put it in, so a real registration stays in place.
    delete walkIn;
    if (standIn)
        UnregisterFormClass(u"TfrmYF_MZLSCFGJ"_s);
}

TEST_F(MaintenanceSuite, DoubtfulReturnEditsTheLineFlagsAndStartsOffWithEachWindow)
{
    Add({.no = u"XGB0000001"_s, .registration = u"MZ0000095291"_s, .drugs = {1001, 1101}});
    Open();
    EXPECT_FALSE(form->EditingFlags);
    Search(u"MZ0000095291"_s);
    form->BtnBack->click();
    EXPECT_TRUE(form->EditingFlags);
    EXPECT_EQ(form->BtnBack->text(), u"确认(&B)"_s);
    EXPECT_FALSE(form->TBtnRevoke->isEnabled());
    EXPECT_TRUE(form->BtnBack->isEnabled());
    EXPECT_TRUE(form->DBGridEh1->Editable());
    // The first line marked "缺药" (code 2).
    Query* lines = form->QueryCFMX;
    // Edit is called only when the line query is still browsing, because entering the mode may
    // already have put it into editing.
    if (lines->GetState() == Query::State::Browse)
        lines->Edit();
    lines->FieldByName(u"THBZ00"_s).SetAsString(u"2"_s);
    // The change is not posted by the test: the second click has to post and save it.
    form->BtnBack->click();
    EXPECT_EQ(form->BtnBack->text(), u"疑退(&B)"_s);
    EXPECT_TRUE(form->TBtnRevoke->isEnabled());
    EXPECT_FALSE(form->DBGridEh1->Editable());
    // The coalesce keeps the unmarked line in the result as "1101="; a null would otherwise make
    // string_agg leave that drug out.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(YPNM00 || '=' || coalesce(THBZ00, ''), ',' order by YPNM00)"
                             " from YF_MZCFMX where CFLSH0 = 'XGB0000001'"_sql),
        u"1001=2,1101="_s);

    // A window closed while editing leaves the next one browsing.
    form->BtnBack->click();
    delete form;
    Open();
    EXPECT_FALSE(form->EditingFlags);
}

} // namespace

#include "MZCFXGTest.moc"
