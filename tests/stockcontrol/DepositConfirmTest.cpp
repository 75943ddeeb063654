// Deposit confirmation and query: the lists of each mode, the confirmation through its procedure and what it
// starts the remaining deposit at, a refusal, and two workstations confirming one deposit.
#include "DataGrid.h"
#include "UnitYF_KSJYDQR.h"
#include "WardDepositFixture.h"

#include <QDateEdit>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

// Runs the confirmation form and the procedure SP_YF_KSJYQR against a test database. A test first
// writes its slips and lines, then either opens the form in a mode and compares its lists, or
// calls the procedure directly on connections of its own; results are read back from the tables as
// well as from the form. Mode 0 lists the new deposits and shows the confirm button, mode 1 lists
// the confirmed ones without it. The form pointer is shared by the helpers and TearDown, so a test
// that opens a second form deletes the first and nulls the pointer beforehand.
class DepositConfirm : public WardDepositSuite
{
protected:
    void TearDown() override
    {
        delete form;
        WardDepositSuite::TearDown();
    }
    void Open(const QString& mode)
    {
        // The mode is put into the shared variable before the form is created, so it is already in
        // place while the form sets itself up.
        DepositSlipFormMode = mode;
        form = CreateForm<TfrmYF_KSJYDQR>();
        form->show();
        QCoreApplication::processEvents();
    }
    QStringList Listed() const
    {
        QStringList numbers;
        for (int r = 0; r < form->QueryKSJY->RecordCount(); ++r)
            numbers << form->QueryKSJY->AsStringAt(r, form->QueryKSJY->FieldIndex(u"JYDH00"_s));
        return numbers;
    }
    QString Remaining(int no) const
    {
        // string_agg skips nulls, so a line whose remainder was not started adds nothing, and a
        // slip with only such lines gives an empty text.
        return testDb->Scalar(u"select string_agg(to_char(SYJCSL), ',' order by JYLSH0) from YF_KSJYMX"
                              " where JYDH00 = :N"_sql,
            {{u"N"_s, no}});
    }

    TfrmYF_KSJYDQR* form = nullptr;
};

TEST_F(DepositConfirm, AConfirmedDepositStartsItsRemainderInDoseUnitsAndMovesToTheQueryList)
{
    Slip(990301, u"0"_s, u"0"_s);
    Line(990311, 990301, 2); // boxes of ten vials
    // The second line is in single vials with factor 1, beside boxes with factor 10, so one slip
    // mixes both units.
    testDb->Exec(u"insert into YF_KSJYMX (JYLSH0, JYDH00, YPNM00, YPMC00, DW0000, ZHL000, GJDJ00, LSDJ00, JCSL00)"
                 " values (990312, 990301, 1002, '注射用头孢呋辛钠', '支', 1, 70, 85, 3)"_sql);
    Open(u"0"_s);
    EXPECT_TRUE(form->TBtnConfirm->isVisibleTo(form));
    ASSERT_EQ(Listed(), QStringList {u"990301"_s});
    EXPECT_EQ(form->QueryKSJYMX->RecordCount(), 2);

    form->TBtnConfirmClick();

    EXPECT_EQ(Shown(), QStringList {u"确认成功!"_s});
    // Date and time of the confirmation come from the clock, so only their lengths are compared, 8
    // characters each.
    EXPECT_EQ(Head(990301, u"JYZT00 || ' ' || QRR000 || ' ' || length(QRRQ00) || ' ' || length(QRSJ00)"_sql),
        u"1 1011 8 8"_s);
    // 2 boxes times 10 give 20, and 3 vials times 1 give 3.
    EXPECT_EQ(Remaining(990301), u"20,3"_s);
    // 23 vials: 2.3 boxes left for the ward.
    EXPECT_DOUBLE_EQ(Balance(402).toDouble(), 2.3);
    EXPECT_TRUE(Listed().isEmpty());

    delete form;
    form = nullptr;
    Open(u"1"_s);
    EXPECT_FALSE(form->TBtnConfirm->isVisibleTo(form));
    EXPECT_EQ(Listed(), QStringList {u"990301"_s});
    EXPECT_EQ(form->QueryKSJY->FieldByName(u"QRRXM0"_s).AsString(), u"赵药师"_s);
    EXPECT_EQ(form->QueryKSJY->FieldByName(u"JCRYXM"_s).AsString(), u"冯护士"_s);
}

TEST_F(DepositConfirm, EachModeListsItsDepositsOfTheDatesLatestFirstAndNeverAPickup)
{
    Slip(990401, u"0"_s, u"0"_s, 301, 402, {}, u"08:00:00"_s);
    Slip(990402, u"0"_s, u"0"_s, 301, 402, {}, u"09:00:00"_s);
    Slip(990403, u"0"_s, u"1"_s, 301, 402, {}, u"07:00:00"_s);
    Slip(990404, u"0"_s, u"1"_s, 301, 402, {}, u"10:00:00"_s);
    Slip(990405, u"1"_s, u"0"_s); // pick-ups
    Slip(990406, u"1"_s, u"1"_s);
    Slip(990407, u"0"_s, u"0"_s, 301, 401); // another pharmacy's
    // This slip has the highest number but the oldest date. It must stay out of the range the form
    // opens with, and must come last in the wide list, where an order by number would put it
    // first.
    testDb->Exec(u"insert into YF_KSJY00 (JYDH00, YFBMBH, BQBMBH, JYLXBH, JYZT00, CZRQ00, CZSJ00)"
                 " values (990408, 402, 301, '0', '0', '20200101', '08:00:00')"_sql);
    const struct
    {
        QString mode;
        QStringList listed;
    } cases[] = {{u"0"_s, {u"990402"_s, u"990401"_s}}, {u"1"_s, {u"990404"_s, u"990403"_s}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        delete form;
        form = nullptr;
        Open(c.mode);
        EXPECT_EQ(Listed(), c.listed);
        // The same range the other way round.
        form->StartDate->setDate(QDate::currentDate().addDays(1));
        // Start is tomorrow and end is 1 January 2020, so the form has to accept the two dates in
        // reverse. That end is the very date of 990408, so the bound itself counts as inside.
        form->EndDate->setDate(QDate(2020, 1, 1));
        form->BtnRefreshClick();
        QStringList wide = c.listed;
        if (c.mode == u"0"_s)
            wide << u"990408"_s;
        EXPECT_EQ(Listed(), wide);
    }
}

TEST_F(DepositConfirm, ARefusedConfirmationShowsNothingAndLeavesTheSlipListed)
{
    Slip(990501, u"0"_s, u"0"_s);
    Line(990511, 990501, 2);
    Open(u"0"_s);
    // Confirmed by another workstation after the list was read.
    testDb->Exec(u"update YF_KSJY00 set JYZT00 = '1', QRR000 = 1012 where JYDH00 = 990501"_sql);
    form->TBtnConfirmClick();
    EXPECT_TRUE(Shown().isEmpty());
    // The list is not read again after a refusal: a fresh read in mode 0 would drop the slip,
    // whose state is 1 by now.
    EXPECT_EQ(Listed(), QStringList {u"990501"_s});
    EXPECT_EQ(Head(990501, u"QRR000"_sql), u"1012"_s);
    EXPECT_EQ(Remaining(990501), u""_s);
}

TEST_F(DepositConfirm, TheProcedureRefusesWhatIsNoNewDepositOfThisPharmacy)
{
    Slip(990601, u"0"_s, u"1"_s);
    Slip(990602, u"1"_s, u"0"_s);
    Slip(990603, u"0"_s, u"0"_s, 301, 401);
    Slip(990604, u"0"_s, u"0"_s);
    // Lines nothing can be deposited from: a quantity below 0, none, and a unit factor below 0.
    Slip(990605, u"0"_s, u"0"_s);
    Line(990651, 990605, -1);
    Slip(990606, u"0"_s, u"0"_s);
    Line(990661, 990606, 2);
    testDb->Exec(u"update YF_KSJYMX set JCSL00 = null where JYLSH0 = 990661"_sql);
    Slip(990607, u"0"_s, u"0"_s);
    Line(990671, 990607, 2);
    testDb->Exec(u"update YF_KSJYMX set ZHL000 = -1 where JYLSH0 = 990671"_sql);
    // A pick-up slip is answered as not existing, while a confirmed one and another pharmacy's
    // have messages of their own. Text that is no number matches no slip and comes back whole in
    // the message. The one accepted slip stands last.
    const struct
    {
        QString number;
        QString flag, message;
    } cases[] = {{u"990601"_s, u"0"_s, u"寄存单990601已经确认,不能再次确认!"_s},
        {u"990602"_s, u"0"_s, u"寄存单990602不存在!"_s}, {u"990603"_s, u"0"_s, u"寄存单990603不属于本药房,不能确认!"_s},
        {u"1 or 1=1"_s, u"0"_s, u"寄存单1 or 1=1不存在!"_s},
        {u"990605"_s, u"0"_s, u"注射用头孢呋辛钠的寄存数量无效,不能确认!"_s},
        {u"990606"_s, u"0"_s, u"注射用头孢呋辛钠的寄存数量无效,不能确认!"_s},
        {u"990607"_s, u"0"_s, u"注射用头孢呋辛钠的寄存数量无效,不能确认!"_s}, {u"990604"_s, u"1"_s, u"确认成功!"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        std::unique_ptr<Database> db = testDb->Connect();
        StoredProc proc(u"SP_YF_KSJYQR"_s, db.get());
        proc.ParamByName(u"PJYDH00"_s).SetAsString(c.number);
        proc.ParamByName(u"PCZY000"_s).SetAsString(u"1011"_s);
        proc.ParamByName(u"PCZYKS0"_s).SetAsString(u"402"_s);
        // With N the procedure leaves the transaction to the caller, so the rollback below undoes
        // the accepted confirmation too.
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        proc.ExecProc();
        EXPECT_EQ(proc.ParamByName(u"PZXCGBZ"_s).AsString(), c.flag);
        EXPECT_EQ(proc.ParamByName(u"PTSXX00"_s).AsString(), c.message);
        db->Execute(u"ROLLBACK"_sql);
    }
    EXPECT_EQ(Head(990603, u"JYZT00"_sql), u"0"_s);
}

TEST_F(DepositConfirm, TwoWorkstationsConfirmingOneDepositConfirmItOnce)
{
    Slip(990701, u"0"_s, u"0"_s);
    Line(990711, 990701, 2);
    const auto confirm = [](Database* db, int operatorNo) {
        StoredProc proc(u"SP_YF_KSJYQR"_s, db);
        proc.ParamByName(u"PJYDH00"_s).SetAsString(u"990701"_s);
        proc.ParamByName(u"PCZY000"_s).SetAsInteger(operatorNo);
        proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(402);
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        proc.ExecProc();
        return proc.ParamByName(u"PZXCGBZ"_s).AsString();
    };

    // The first holds the slip, confirmed but not yet committed.
    std::unique_ptr<Database> first = testDb->Connect();
    ASSERT_EQ(confirm(first.get(), 1011), u"1"_s);

    // 0 means that the second workstation has no connection yet; the polling below asks for no
    // backend until this changes.
    std::atomic<int> pid {0};
    QString secondFlag;
    std::thread second([&] {
        std::unique_ptr<Database> db = testDb->Connect();
        pid = db->BackendPid();
        secondFlag = confirm(db.get(), 1012);
        db->Execute(u"COMMIT"_sql);
    });
    bool waiting = false;
    // Polls for at most 200 times 25 ms, 5 seconds, and ends early once the second backend is seen
    // waiting for a lock.
    for (int i = 0; i < 200 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        waiting = pid != 0
            && testDb->Scalar(u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                   {{u"P"_s, int(pid)}})
                == u"1"_s;
    }
    // EXPECT and not ASSERT: returning here would destroy a thread that is still joinable, which
    // terminates the program. The commit below is also what lets the second confirmation go on.
    EXPECT_TRUE(waiting) << "the second confirmation did not wait for the first";
    first->Execute(u"COMMIT"_sql);
    second.join();

    // The flag is written by the other thread and is read only after the join.
    EXPECT_EQ(secondFlag, u"0"_s);
    EXPECT_EQ(Head(990701, u"QRR000"_sql), u"1011"_s);
    EXPECT_EQ(Remaining(990701), u"20"_s);
}

} // namespace
