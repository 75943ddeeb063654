// Writes of the return, review and maintenance steps made to fail half-way, after some of their
// statements went through: by a database error, a refused check, or an exception. Whatever the cause,
// nothing is kept, no transaction stays open on the module's connection and another workstation can lock
// every row the write touched at once.

#include "ExpandComboBox.h"
#include "ReturnsSuite.h"
#include "UnitYF_CFTHJM.h"
#include "UnitYF_MZCFDTTY.h"
#include "UnitYF_MZCFTYKD.h"
#include "uPrescriptionMaintenance.h"
#include "uPrescriptionReview.h"
#include "uReturnReview.h"

#include <QPushButton>
#include <QScopeGuard>

#include <functional>

namespace {

// Runs a list of write steps that are each made to fail after part of their work, and checks that
// the database looks as if the step had never begun. A case builds its own prescriptions through
// testDb, which commits them, then arranges the failure and calls the step on the module's
// connection. The loop at the end then checks for an open transaction, probes the locks from a
// further connection, removes the planted trigger and reads the committed values. That order
// matters, since a trigger can be dropped only when nothing holds its table.
class HalfWayFailureTest : public ReturnsSuite
{
public:
    // A dispensed prescription of 陈二 of its own (one line of drug 1001, four boxes), committed.
    QString NewSource(const QString& state = u"2"_s)
    {
        // The counter is raised first, so the numbers run 0000975001, 0000975002 and so on, and
        // cases sharing one fixture never meet each other's prescriptions.
        const QString no = u"000097"_s + QString::number(5000 + ++serial_);
        Prescription({.no = no, .quantity = 4, .state = state});
        return no;
    }
    // A return of `quantity` placed on the source at another workstation, waiting for review or complete.
    QString PlaceReturn(const QString& source, double quantity, bool waiting)
    {
        // The quantity has to be on the source's line before the call, because the procedure is
        // given the prescription number but no quantity.
        testDb->Exec(
            u"update YF_MZCFMX set BCCXSL = :Q where CFLSH0 = :NO"_sql, {{u"Q"_s, quantity}, {u"NO"_s, source}});
        testDb->Exec(u"call SP_YF_MZCFTY(:NO, 1003, 1003, null, :CLBZ, 401)"_sql,
            {{u"NO"_s, source}, {u"CLBZ"_s, waiting ? u"1"_s : u"0"_s}});
        return ReturnOf(source);
    }
    // A return window showing the source's lines, with the quantity of its line to return.
    template <class T> T* OrderWindow(const QString& source, double quantity)
    {
        // The number is entered as a user would do it. The line's quantity is set only after the
        // source has been located in the list.
        T* window = Open<T>();
        Enter(window->UEdtCFH, source);
        EXPECT_TRUE(window->QueryMZCF->Locate(u"CFLSH0"_s, {source})) << Listed().join(u',').toStdString();
        ReturnQuantity(LineOf(source), quantity);
        return window;
    }
    // The failure: a trigger on the table that raises a database error (not a business refusal) for the
    // rows its condition names. Removed when the case ends.
    void Plant(const Sql& trigger, const QString& table)
    {
        // The table is noted only after the trigger exists, so Unplant does not try to drop one
        // whose creation failed.
        testDb->Exec(trigger);
        planted_ << table;
    }
    void Unplant()
    {
        // The exchange empties the list as it is read, so the call in TearDown does nothing when
        // the loop has already cleaned up. A table name cannot be a bound parameter, so it is
        // picked from a fixed list of identifiers.
        for (const QString& table : std::exchange(planted_, {}))
            testDb->Exec(u"drop trigger yf_test_fault on "_sql
                + Sql::Identifier(table, {u"YF_MZCF00"_sql, u"YF_MZCFMX"_sql, u"YF_YPKCXX"_sql, u"YF_CFDL00"_sql}));
    }
    // What another workstation could not lock at once: 陈二's prescriptions and lines, and the pharmacy's
    // stock rows. Empty when nothing is held.
    QString LockedForOthers() const
    {
        // A fresh connection is needed because a session is never blocked by its own locks. With
        // nowait a held row raises an error at once, where a plain "for update" would hang the
        // test.
        const std::unique_ptr<Database> other = testDb->Connect();
        QString held;
        try {
            other->Execute(u"select CFLSH0 from YF_MZCF00 where BRID00 = 50002 for update nowait"_sql);
            // "of m" limits the lock to the lines; the headers were tried by the statement before.
            other->Execute(u"select m.CFID00 from YF_MZCFMX m join YF_MZCF00 c on c.CFLSH0 = m.CFLSH0 "
                           "where c.BRID00 = 50002 for update of m nowait"_sql);
            // Stock rows are locked by the routines only: the owner tries them.
            testDb->Exec(u"select YPNM00 from YF_YPKCXX where YFBMBH = 401 for update nowait"_sql);
        } catch (const DbError& e) {
            held = e.Message() + u" / "_s + e.ErrorDetail();
        } catch (const std::exception& e) {
            held = QString::fromUtf8(e.what());
        }
        // Runs after success and failure alike and lets go of the rows the probe itself locked.
        other->Execute(u"ROLLBACK"_sql);
        return held;
    }
    // The prepaid card library the module loads, by its file in the host folder.
    void CardLibrary(const QString& file)
    {
        // The entry alone is not enough: the settings are loaded again so that the new file name
        // is picked up.
        Setting(u"DLLMAP"_s, u"HisQrnYkt.dll"_s, file);
        LoadSettings();
    }
    void Answer(PromptButton button) { prompter.PushButton(button); }
    bool Showed(const QString& part) const
    {
        // Both parts are searched because a database error's own words may stand in the detail
        // while the text holds a general message.
        for (const auto& shown : prompter.Log()) {
            if (shown.request.text.contains(part) || shown.request.detail.contains(part))
                return true;
        }
        return false;
    }

protected:
    void SetUp() override
    {
        ReturnsSuite::SetUp();
        // 23514 is PostgreSQL's code for a check violation. TG_TABLE_NAME gives the name as
        // stored, and unquoted names are folded to lower case, so a fault on YF_MZCF00 reads
        // "planted fault on yf_mzcf00", the form the cases expect.
        testDb->Exec(u"create or replace function yf_test_fault() returns trigger language plpgsql as $$ "
                     "begin raise exception using errcode = '23514', message = 'planted fault on ' || TG_TABLE_NAME; "
                     "end $$"_sql);
    }
    void TearDown() override
    {
        // The rollback comes first, since dropping a trigger needs a lock on the table that an
        // open transaction could be holding. This matters when an exception has left the case loop
        // before its own clean-up.
        if (connection->InTransaction())
            connection->Rollback();
        Unplant();
        ReturnsSuite::TearDown();
    }

private:
    int serial_ = 0;
    QStringList planted_;
};

// One failing step with what must be seen after it. The number that run returns is bound to :NO in
// kept, so a case that handles two prescriptions returns the one whose values would show a partial
// write.
struct HalfWay
{
    const char* name;
    // Builds what the write needs, plants its failure and runs it; answers the prescription it wrote on.
    std::function<QString(HalfWayFailureTest&)> run;
    QString shown; // part of a text or detail shown; empty when the step shows nothing
    Sql kept; // read by another workstation afterwards, :NO the prescription answered
    QString unchanged;
};

TEST_F(HalfWayFailureTest, NothingIsKeptLeftOpenOrLocked)
{
    const HalfWay cases[] = {
        {"return order: the reason cannot be stored after the return was made (exception)",
            [](HalfWayFailureTest& t) {
                // The condition names the exact reason typed below, so updates of the header
                // without that reason pass and the fault strikes only when the reason is stored.
                // Expected 0/0: no return points to the source, and its line has no quantity
                // waiting.
                const QString no = t.NewSource();
                t.Plant(u"create trigger yf_test_fault before update on YF_MZCF00 for each row "
                        "when (new.THYY00 = '无法保存') execute function yf_test_fault()"_sql,
                    u"YF_MZCF00"_s);
                auto* window = t.OrderWindow<TfrmYF_MZCFTYKD>(no, 1);
                window->edtTHYY->setText(u"无法保存"_s);
                window->TBtnAdd->click();
                return no;
            },
            u"planted fault on yf_mzcf00"_s,
            u"select count(*) || '/' || (select sum(BCCXSL) from YF_MZCFMX where CFLSH0 = :NO) "
            "from YF_MZCF00 where BCCFH0 = :NO"_sql,
            u"0/0"_s},
        {"return order: refused after its lines were written, another return waits (refused check)",
            [](HalfWayFailureTest& t) {
                const QString no = t.NewSource();
                auto* window = t.OrderWindow<TfrmYF_MZCFTYKD>(no, 1);
                window->edtTHYY->setText(u"医生停药"_s);
                // The other return is placed after the window has read the source, so the window
                // works from a list that no longer matches the database. Expected 1/0: the single
                // return is the other workstation's, and the quantity 1 entered here is not left
                // on the line.
                t.PlaceReturn(no, 2, true);
                window->TBtnAdd->click();
                return no;
            },
            u"还有未审核的退药"_s,
            u"select count(*) || '/' || (select sum(BCCXSL) from YF_MZCFMX where CFLSH0 = :NO) "
            "from YF_MZCF00 where BCCFH0 = :NO"_sql,
            u"1/0"_s},
        {"same-day return: the procedure fails on the return's line (database error)",
            [](HalfWayFailureTest& t) {
                const QString no = t.NewSource();
                // Only a line inserted with "-" triggers the fault. The source's own line is
                // already stored, so the step gets as far as the return's line.
                t.Plant(u"create trigger yf_test_fault before insert on YF_MZCFMX for each row "
                        "when (new.CXBZ00 = '-') execute function yf_test_fault()"_sql,
                    u"YF_MZCFMX"_s);
                t.OrderWindow<TfrmYF_MZCFDTTY>(no, 1)->TBtnAdd->click();
                return no;
            },
            u"planted fault on yf_mzcfmx"_s,
            u"select count(*) || '/' || (select sum(BCCXSL) from YF_MZCFMX where CFLSH0 = :NO) "
            "from YF_MZCF00 where BCCFH0 = :NO"_sql,
            u"0/0"_s},
        {"review: completed, then the card part's record is refused (refused check)",
            [](HalfWayFailureTest& t) {
                const QString no = t.NewSource();
                // The return is left waiting, so its state is 0 and nothing is counted on the
                // source's line yet. A review kept by half would show in one of the two numbers of
                // 0/0.
                const QString back = t.PlaceReturn(no, 1, true);
                // A card part that is a payment, and no card library: the charge desk's record refuses it.
                testDb->Exec(u"insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0) "
                             "select DJH000, '2', 50002, 'YKT-1', 8, 8 from YF_MZCF00 where CFLSH0 = :R"_sql,
                    {{u"R"_s, back}});
                t.CardLibrary(u"libNoYkt.so"_s);
                // Puts the usual library back on any way out of the case, an exception included,
                // since the later cases share these settings.
                auto restore = qScopeGuard([&t] { t.CardLibrary(u"libHisQrnYkt.so"_s); });
                EXPECT_FALSE(ReviewReturnWithRefund(back, 1001, u"1001"_s));
                return no;
            },
            u"没有可退的一卡通金额"_s,
            u"select r.CFZT00 || '/' || m.ZCXSL0 from YF_MZCF00 r join YF_MZCFMX m on m.CFLSH0 = r.BCCFH0 "
            "where r.BCCFH0 = :NO"_sql,
            u"0/0"_s},
        {"cancel of a completed return: the return cannot be voided after the lines and stock moved "
         "(database error)",
            [](HalfWayFailureTest& t) {
                const QString no = t.NewSource();
                // Placed as complete, the return has state 5 and the source's line counts 1
                // returned box. The trigger waits for the change from 5 to 3, and 5/1 afterwards
                // means that neither the line nor the state was moved back.
                const QString back = t.PlaceReturn(no, 1, false);
                t.Plant(u"create trigger yf_test_fault before update on YF_MZCF00 for each row "
                        "when (new.CFZT00 = '3' and old.CFZT00 = '5') execute function yf_test_fault()"_sql,
                    u"YF_MZCF00"_s);
                EXPECT_EQ(CancelCompletedReturn(back), TReturnCancel::Failed);
                return no;
            },
            u"planted fault on yf_mzcf00"_s,
            u"select r.CFZT00 || '/' || m.ZCXSL0 from YF_MZCF00 r join YF_MZCFMX m on m.CFLSH0 = r.BCCFH0 "
            "where r.BCCFH0 = :NO"_sql,
            u"5/1"_s},
        {"maintenance delete: the taken-over lines were given back, then the prescription was charged "
         "meanwhile (refused check)",
            [](HalfWayFailureTest& t) {
                const QString source = t.NewSource();
                // The "+" marks the source's line as taken over. The step gives it back before it
                // reaches the prescription in state 1, so a "+" afterwards proves that the giving
                // back was undone.
                testDb->Exec(u"update YF_MZCFMX set CXBZ00 = '+' where CFLSH0 = :NO"_sql, {{u"NO"_s, source}});
                const QString charged = t.NewSource(u"1"_s);
                EXPECT_EQ(DeleteGivingBack(charged, source), TGuardedWrite::NothingChanged);
                // The source is returned, not the prescription to be deleted, because the change
                // that must be undone is on the source's lines.
                return source;
            },
            u"操作失败,可能该处方已被处理了."_s,
            u"select string_agg(CXBZ00, ',') from YF_MZCFMX where CFLSH0 = :NO"_sql, u"+"_s},
        {"review marks: the second prescription cannot be marked after the first was (database error)",
            [](HalfWayFailureTest& t) {
                const QString first = t.NewSource();
                const QString second = t.NewSource();
                testDb->Exec(u"update YF_MZCF00 set SHBZ00 = 'N' where CFLSH0 in (:A, :B)"_sql,
                    {{u"A"_s, first}, {u"B"_s, second}});
                // The note singles out the second prescription for the trigger. It is written
                // before the trigger is planted, and the first one stays free to be marked.
                testDb->Exec(u"update YF_MZCF00 set BZ0000 = '不可审核' where CFLSH0 = :B"_sql, {{u"B"_s, second}});
                t.Plant(u"create trigger yf_test_fault before update on YF_MZCF00 for each row "
                        "when (new.SHBZ00 = 'Y' and old.BZ0000 = '不可审核') execute function yf_test_fault()"_sql,
                    u"YF_MZCF00"_s);
                EXPECT_FALSE(MarkPrescriptionsReviewed({first, second}, 1001));
                // The first prescription is the one that had been marked when the second failed.
                // N/1003 shows its old mark and its old checker, not the 1001 handed to the call.
                return first;
            },
            QString(), u"select SHBZ00 || '/' || coalesce(to_char(FHR000), '-') from YF_MZCF00 where CFLSH0 = :NO"_sql,
            u"N/1003"_s},
        {"send-back to the doctor: the second prescription's queue row refuses it after the first was sent "
         "back (database error)",
            [](HalfWayFailureTest& t) {
                const QString first = t.NewSource(u"1"_s);
                const QString second = t.NewSource(u"1"_s);
                for (const QString& no : {first, second}) {
                    // The send-back touches a prescription in three tables, so the doctor's row
                    // and the queue row are created here with flag 0. The final query joins all
                    // three, and Y/0/0 means that none of them kept a change.
                    testDb->Exec(u"insert into YS_CFXXB0 (CFLSH0, BRID00, THBZ00) values (:NO, 50002, '0')"_sql,
                        {{u"NO"_s, no}});
                    testDb->Exec(u"insert into YF_CFDL00 (CFLSH0, YFBMBH, BRID00, ZT0000, THBZ00) "
                                 "values (:NO, 401, 50002, '0', '0')"_sql,
                        {{u"NO"_s, no}});
                }
                // State 9 marks the second queue row as the one to refuse; setting its flag to
                // anything but 0 raises the fault.
                testDb->Exec(u"update YF_CFDL00 set ZT0000 = '9' where CFLSH0 = :NO"_sql, {{u"NO"_s, second}});
                t.Plant(u"create trigger yf_test_fault before update on YF_CFDL00 for each row "
                        "when (new.THBZ00 <> '0' and old.ZT0000 = '9') execute function yf_test_fault()"_sql,
                    u"YF_CFDL00"_s);
                TFrmYF_CFTHJM dialog;
                // The dialog takes its prescriptions as one text in which each number is followed
                // by a star, as in A*B*.
                dialog.EdtCFLSH->setText(first + u"*"_s + second + u"*"_s);
                dialog.FormShow();
                dialog.EcbCFYHYY->setCurrentIndex(0);
                // The answer must be queued before the click, because the question is asked while
                // the click is being handled.
                t.Answer(PromptButton::Ok);
                dialog.btnOK->click();
                return first;
            },
            u"planted fault on yf_cfdl00"_s,
            u"select c.SHBZ00 || '/' || d.THBZ00 || '/' || q.THBZ00 from YF_MZCF00 c join YS_CFXXB0 d on "
            "d.CFLSH0 = c.CFLSH0 join YF_CFDL00 q on q.CFLSH0 = c.CFLSH0 where c.CFLSH0 = :NO"_sql,
            u"Y/0/0"_s},
        {"line flags: the second line's flag cannot be stored after the first was (database error)",
            [](HalfWayFailureTest& t) {
                const QString no = t.NewSource();
                // The second line copies the first with the next CFID00 and drug 1002. Sorted by
                // CFID00 it comes last, so the first line's flag has gone through when the trigger
                // stops the second.
                testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPZSL0, LSDJ00, SFZBY0, "
                             "CXBZ00, ZCXSL0, BCCXSL) select CFID00 + 1, CFLSH0, :YP, :MC, 1, 10, 'N', 'Z', 0, 0 "
                             "from YF_MZCFMX where CFLSH0 = :NO"_sql,
                    {{u"NO"_s, no}, {u"YP"_s, 1002}, {u"MC"_s, u"布洛芬缓释胶囊"_s}});
                t.Plant(u"create trigger yf_test_fault before update on YF_MZCFMX for each row "
                        "when (new.THBZ00 = '2' and old.YPNM00 = 1002) execute function yf_test_fault()"_sql,
                    u"YF_MZCFMX"_s);
                UpdateSQL update;
                update.ModifySQL = u"update YF_MZCFMX set THBZ00 = :THBZ00 where CFID00 = :OLD_CFID00"_sql;
                Query lines(
                    u"select CFID00, THBZ00 from YF_MZCFMX where CFLSH0 = :CFLSH0 order by CFID00"_sql, connection);
                lines.ParamByName(u"CFLSH0"_s).SetAsString(no);
                lines.SetUpdateObject(&update);
                // With cached updates, Post only keeps the change in memory. Both flags therefore
                // reach the database together inside SaveLineFlags, through ModifySQL with the old
                // CFID00 as key.
                lines.SetCachedUpdates(true);
                lines.Open();
                for (lines.First(); !lines.Eof(); lines.Next()) {
                    lines.Edit();
                    lines.FieldByName(u"THBZ00"_s).SetAsString(u"2"_s);
                    lines.Post();
                }
                EXPECT_FALSE(SaveLineFlags(&lines));
                // The flags shown are the stored ones again.
                lines.First();
                // A null flag reads as an empty string. The "2" posted above must be gone from the
                // dataset too, or the screen would show a flag that was not stored.
                EXPECT_EQ(lines.FieldByName(u"THBZ00"_s).AsString(), QString());
                return no;
            },
            u"修改标志时出错."_s,
            u"select string_agg(coalesce(THBZ00, '-'), ',') from YF_MZCFMX where CFLSH0 = :NO"_sql, u"-,-"_s},
    };
    for (const HalfWay& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        const QString no = c.run(*this);
        // Closes the window the case opened, if there was one; deleting a null pointer does
        // nothing. Whatever is still open or locked afterwards was left by the write itself.
        delete form.data();

        EXPECT_FALSE(connection->InTransaction());
        const QString held = LockedForOthers();
        EXPECT_TRUE(held.isEmpty()) << held.toStdString();
        // Work left open would hold the table the planted failure is removed from.
        if (connection->InTransaction())
            connection->Rollback();
        // Each planted trigger has the same name, and PostgreSQL refuses a second one of that name
        // on a table, so this one must go before the next case plants its own.
        Unplant();
        if (!c.shown.isEmpty()) {
            EXPECT_TRUE(Showed(c.shown)) << Shown().join(u'|').toStdString();
        }
        // Compared as standard strings so that a mismatch is printed as readable text.
        EXPECT_EQ(Committed(c.kept, no).toStdString(), c.unchanged.toStdString());
    }
}

} // namespace
