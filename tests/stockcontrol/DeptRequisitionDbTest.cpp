// Department requisitions in the database: saving (a drug-store department's kind, a failed save leaving
// nothing), the copy and the store side's edit of a sent header, and the store accepting while the
// department takes the requisition back.
#include "DeptRequisitionFixture.h"
#include "uDepartmentRequisitions.h"

#include <atomic>
#include <thread>

namespace {

// Checks the requisition functions and the store's edit procedure directly on the database,
// without a form. Tests save, copy, edit or take back a requisition and then read its header and
// lines again. State 3 is a requisition that is still new and 0 one that was sent; each change is
// allowed only from the state it expects, and most tests here turn on that rule. The procedures
// are called without a commit of their own, so the caller's transaction decides how long a
// requisition stays locked, which the last test uses to make two sides meet.
class DeptRequisitionData : public DeptRequisitionSuite
{
protected:
    // The fields are filled by position: the drug number is first and the quantity fifth. Tests
    // vary the quantity or overwrite the drug.
    static TDeptRequisitionLine Amoxicillin(const QString& quantity)
    {
        return {u"1001"_s, u"阿莫西林胶囊"_s, u"0.25g*24粒"_s, u"盒"_s, quantity, u"0"_s, u"板"_s, u"24"_s, u"12"_s,
            u"10"_s, u"12"_s, u"11"_s, {}};
    }
    // The store's edit of a header as the store side calls it: flag and message.
    static QString StoreEdit(
        Database& db, const QString& no, double flag, const QString& state, const QString& accepted)
    {
        // An empty state leaves the stored one as it is, so accepting passes only the Y, while
        // sending back passes 3 together with N.
        StoredProc edit(u"SP_YK_YPQLD0_EDIT"_s, &db);
        edit.ParamByName(u"POPFLAG"_s).SetAsFloat(flag);
        edit.ParamByName(u"PQLDH00"_s).SetAsString(no);
        edit.ParamByName(u"PQLZT00"_s).SetAsString(state);
        edit.ParamByName(u"PCZY000"_s).SetAsInteger(1021);
        edit.ParamByName(u"PCZYKS0"_s).SetAsInteger(501);
        // N keeps the change uncommitted, and the row locked, until the caller ends the
        // transaction.
        edit.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        edit.ParamByName(u"Psfyjd0"_s).SetAsString(accepted);
        edit.ExecProc();
        return edit.ParamByName(u"PZXCGBZ"_s).AsString() + u" "_s + edit.ParamByName(u"PTSXX00"_s).AsString();
    }
};

TEST_F(DeptRequisitionData, ADrugStoreDepartmentSavesKind01AndADepartmentKind05)
{
    const struct
    {
        bool storeKind;
        QString kind;
    } cases[] = {{false, u"05"_s}, {true, u"01"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        TDeptSaveRequest request;
        request.Supplier = 501;
        request.Dept = 401;
        request.StoreKind = c.storeKind;
        // Two different operators, so that a swap of the header's two operator columns would show.
        request.HeaderOperator = 1002;
        request.OperatorNo = 1001;
        const TDeptSaveOutcome outcome = SaveDeptRequisition(
            request, {Amoxicillin(u"2"_s), {{}, {}, {}, {}, u"5"_s, {}, {}, {}, {}, {}, {}, {}, {}}});
        // The second line has a quantity of 5 but no drug; it is dropped without failing the save
        // and without being reported as a zero line.
        ASSERT_TRUE(outcome.Saved()) << outcome.Refusal.toStdString();
        EXPECT_FALSE(outcome.ZeroLines);
        EXPECT_EQ(Head(outcome.Number, u"CKLXBH || ' ' || QLZT00 || ' ' || CZYBH0 || ' ' || LYRBH0"_sql),
            c.kind + u" 3 1002 1001"_s);
        EXPECT_EQ(Lines(outcome.Number), u"1001:2"_s) << "the line without a drug is left out";
    }
}

TEST_F(DeptRequisitionData, AFailedSaveWritesNothingAndLeavesNoTransactionOpen)
{
    TDeptSaveRequest request;
    request.Supplier = 501;
    request.Dept = 401;
    request.OperatorNo = 1001;
    request.HeaderOperator = 1001;
    TDeptRequisitionLine broken = Amoxicillin(u"1"_s);
    // The broken line is passed second, behind a valid one, so there is already something to undo
    // when its insert fails.
    broken.Drug = u"阿莫"_s; // no drug number: the line's insert fails after the header's
    const QStringList before = NewNumbers();
    EXPECT_THROW(SaveDeptRequisition(request, {Amoxicillin(u"2"_s), broken}), DbError);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(NewNumbers(), before);
    // Counts lines without a header, which a save undone only in part would leave behind.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YK_YPQLMX where YPQLDH not in"
                             " (select YPQLDH from YK_YPQLD0)"_sql),
        u"0"_s);
}

TEST_F(DeptRequisitionData, ASavedRequisitionNoLongerNewIsNotRewritten)
{
    Requisition(u"0000008660"_s, u"3"_s);
    Line(8660, u"0000008660"_s, 1001, 1);
    testDb->Exec(u"update YK_YPQLD0 set QLZT00 = '0' where YPQLDH = '0000008660'"_sql); // sent meanwhile
    TDeptSaveRequest request;
    // A number in the request means rewriting that requisition; without one, as in the tests
    // above, a new one is made.
    request.Number = u"0000008660"_s;
    request.Supplier = 501;
    request.Dept = 401;
    const TDeptSaveOutcome outcome = SaveDeptRequisition(request, {Amoxicillin(u"9"_s)});
    // A changed state is answered through Refusal and not by an exception. The old line with
    // quantity 1 stays, so the check comes before the lines are replaced for good.
    EXPECT_EQ(outcome.Refusal, u"请领单0000008660状态已发生变化！请“刷新”查看！"_s);
    EXPECT_EQ(Lines(u"0000008660"_s), u"1001:1"_s);
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(DeptRequisitionData, TheCopyAndTheStoreEditKeepTheirContracts)
{
    QString copy;
    {
        Transaction tx;
        const TSpResult result = CopyStoreRequisition(u"0000008601"_s, u"1002"_s, u"401"_s, u"N"_s, copy);
        EXPECT_EQ(result.Flag, u"1"_s);
        tx.Commit();
    }
    // The copy starts as a new requisition, state 3 and not accepted, under the operator passed
    // in.
    EXPECT_EQ(Head(copy, u"QLZT00 || ' ' || CZYBH0 || ' ' || SFYJD0 || ' ' || CKLXBH"_sql), u"3 1002 N 05"_s);
    EXPECT_EQ(Lines(copy), u"1001:20 1002:5"_s);
    {
        Transaction tx;
        QString none;
        const TSpResult missing = CopyStoreRequisition(u"0000009999"_s, u"1002"_s, u"401"_s, u"N"_s, none);
        // An unknown number is reported by the flag, and the output number stays empty.
        EXPECT_EQ(missing.Flag, u"0"_s);
        EXPECT_TRUE(none.isEmpty());
        tx.Rollback();
    }

    // The order matters, as each case is committed and the first three share one requisition: it
    // goes from sent to accepted, is sent back to state 3, and can then no longer be accepted. The
    // last case uses an operation flag that is not supported and must leave its requisition
    // untouched.
    const struct
    {
        QString no;
        double flag;
        QString state, accepted, answer, after;
    } cases[] = {
        {u"0000008601"_s, 1, {}, u"Y"_s, u"1 修改成功!"_s, u"0 Y"_s},
        {u"0000008601"_s, 1, u"3"_s, u"N"_s, u"1 修改成功!"_s, u"3 N"_s}, // sent back by the store
        {u"0000008601"_s, 1, {}, u"Y"_s, u"0 请领单0000008601状态已发生变化!"_s, u"3 N"_s},
        {u"0000008603"_s, 1, {}, u"Y"_s, u"0 请领单0000008603状态已发生变化!"_s, u"5 N"_s},
        {u"0000009999"_s, 1, {}, u"Y"_s, u"0 请领单0000009999不存在!"_s, {}},
        {u"0000008602"_s, 2, u"3"_s, {}, u"0 不支持的操作类型2!"_s, u"0 Y"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        Transaction tx;
        EXPECT_EQ(StoreEdit(*connection, c.no, c.flag, c.state, c.accepted), c.answer);
        // Refused edits are committed too, so the comparison below shows that the refusal itself
        // wrote nothing and not that a rollback removed it.
        tx.Commit();
        EXPECT_EQ(Head(c.no, u"QLZT00 || ' ' || SFYJD0"_sql), c.after);
    }
}

// The store and the department act on one sent requisition at once: whoever holds it first wins, the
// other finds it changed.
TEST_F(DeptRequisitionData, TheStoreAcceptingAndTheDepartmentTakingBackHaveOneWinner)
{
    // Polls for up to 5 seconds until the given backend waits for a lock. A pid of 0 means that
    // its connection is not open yet.
    const auto waitsForLock = [this](const std::atomic<int>& pid) {
        for (int i = 0; i < 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            if (pid != 0
                && testDb->Scalar(
                       u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                       {{u"P"_s, int(pid)}})
                    == u"1"_s)
                return true;
        }
        return false;
    };

    // The store first: its acceptance holds the requisition while the department takes it back.
    {
        // The department acts on this thread's own connection, so its pid is known before the
        // store's thread starts.
        std::atomic<int> ourPid {int(connection->BackendPid())};
        std::atomic<bool> holding {false};
        QString storeAnswer;
        bool departmentWaited = false;
        std::thread store([&] {
            std::unique_ptr<Database> db = testDb->Connect();
            storeAnswer = StoreEdit(*db, u"0000008601"_s, 1, {}, u"Y"_s);
            // Set only after the edit has run, when the row is locked. The thread then commits
            // whether or not the wait was seen, so the department is released even when the check
            // fails.
            holding = true;
            departmentWaited = waitsForLock(ourPid);
            db->Execute(u"COMMIT"_sql);
        });
        // Holds the department back until the store has the lock; otherwise either side could come
        // first.
        while (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Blocks until the store commits, then finds the requisition accepted and leaves it alone.
        const TRequisitionChange change = TakeBackDeptRequisition(u"0000008601"_s);
        store.join();
        EXPECT_TRUE(departmentWaited);
        EXPECT_EQ(storeAnswer, u"1 修改成功!"_s);
        EXPECT_EQ(change, TRequisitionChange::Accepted);
        EXPECT_EQ(Head(u"0000008601"_s, u"QLZT00 || ' ' || SFYJD0"_sql), u"0 Y"_s);
    }

    // The department first: its take-back holds the requisition while the store accepts it.
    Requisition(u"0000008670"_s, u"0"_s);
    {
        // The outer transaction keeps the take-back uncommitted, and the requisition locked, until
        // the store is seen waiting.
        Transaction outer;
        EXPECT_EQ(TakeBackDeptRequisition(u"0000008670"_s), TRequisitionChange::Done);
        std::atomic<int> storePid {0};
        QString storeAnswer;
        std::thread store([&] {
            std::unique_ptr<Database> db = testDb->Connect();
            storePid = db->BackendPid();
            storeAnswer = StoreEdit(*db, u"0000008670"_s, 1, {}, u"Y"_s);
            db->Execute(u"COMMIT"_sql);
        });
        // EXPECT lets the test go on to the commit and the join, without which the store's thread
        // would be destroyed while running.
        EXPECT_TRUE(waitsForLock(storePid)) << "the store did not wait for the department";
        outer.Commit();
        store.join();
        // Once released, the store meets state 3 instead of 0 and is refused, so the take-back
        // stands.
        EXPECT_EQ(storeAnswer, u"0 请领单0000008670状态已发生变化!"_s);
        EXPECT_EQ(Head(u"0000008670"_s, u"QLZT00 || ' ' || SFYJD0"_sql), u"3 N"_s);
    }
}

} // namespace
