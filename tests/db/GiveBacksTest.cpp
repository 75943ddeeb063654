// Money moves once and comes back from what its source charged. Every routine that writes a balance, a fee line
// or a payment part (or calls one that does) is on the list below with its rule: a routine the catalogue holds and
// the list does not fails the first case. Each give-back is walked with a price finer than a cent, in parts: the
// parts sum to what the source charged for what came back, the last to exactly the rest. Two workstations on one
// source or order take turns on its lock, the second asking again after it. Each case works as the module's role,
// signed in as one person for one department, as an attacker at a workstation would.

#include "Books.h"
#include "Database.h"
#include "Refusal.h"
#include "SessionSignIn.h"
#include "TestDatabase.h"
#include "WorkstationTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace give_backs {

class GiveBacksTest : public WorkstationTest
{
public:
    // The walks of the list below drive the workstation and the copy as a case does.
    using WorkstationTest::Afresh;
    using WorkstationTest::Call;
    using WorkstationTest::db;
    using WorkstationTest::Run;
    using WorkstationTest::RunAll;
    using WorkstationTest::SignIn;

    // What the stay's patient has been charged, in yuan.
    QString StayCosts(int stay) const
    {
        return db->Scalar(u"select ZFY000::float8 from ZY_BRZHXX where ZYID00 = :Z"_sql, {{u"Z"_s, stay}});
    }
    // The fee lines the returns of an inpatient source line wrote, summed, and how many.
    QString InpatientLineBack(int line) const
    {
        return db->Scalar(u"select count(*) || ':' || coalesce(sum(f.HJJE00), 0)::float8 from ZY_FYMX00 f"
                          " join YF_ZYCFMX r on r.CFID00 = f.DJID00 and r.CFLSH0 in (select CFLSH0 from YF_ZYCF00"
                          " where DJH000 = f.DJH000) where r.BCCFID = :L"_sql,
            {{u"L"_s, line}});
    }
    // What the refund documents of an outpatient source's standing returns give back, summed.
    QString OutpatientBack(const QString& source) const
    {
        return db->Scalar(u"select coalesce(-sum(f.JE0000), 0)::float8 from SF_BRFY00 f join YF_MZCF00 r"
                          " on r.DJH000 = f.DJH000 where r.BCCFH0 = :S and r.CFZT00 in ('0', '5')"_sql,
            {{u"S"_s, source}});
    }

    // Runs `held` on this workstation in a transaction left open; then `other` on a second workstation signed in
    // as the badge for the department; once that one is seen waiting for a lock (pg_stat_activity, as the owner),
    // the first commits. The second's refusal ("" when it went through), and whether it was seen waiting.
    std::pair<QString, bool> WhileHeld(
        const QList<Sql>& held, const QString& badge, int dept, const QList<std::pair<Sql, QVariantMap>>& other)
    {
        Transaction first(module.get());
        for (const Sql& sql : held)
            module->Execute(sql);
        std::promise<int> started;
        std::future<int> otherPid = started.get_future();
        QString answer;
        std::thread second([&] {
            std::unique_ptr<Database> ws = db->Connect(TestDatabase::SignIn::Nobody);
            if (SignInAs(*ws, badge, DemoPassword(badge), dept) <= 0) {
                started.set_value(0);
                return;
            }
            started.set_value(ws->BackendPid());
            Transaction tx(ws.get());
            try {
                for (const auto& [sql, values] : other)
                    ws->Execute(sql, values);
                tx.Commit();
            } catch (const DbError& e) {
                answer = CodedRefusal(e);
            }
        });
        const int pid = otherPid.get();
        bool waiting = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid != 0 && !waiting && std::chrono::steady_clock::now() < deadline) {
            waiting = db->Scalar(u"select count(*) from pg_stat_get_activity(:PID) where wait_event_type = 'Lock'"_sql,
                          {{u"PID"_s, pid}})
                == u"1"_s;
            std::this_thread::yield();
        }
        first.Commit();
        second.join();
        if (pid == 0)
            return {u"the second workstation could not sign in"_s, false};
        return {answer, waiting};
    }
};

// A routine of the list: the writer of money it is and the rule it holds; a give-back carries its walk.
struct MoneyRoutine
{
    const char* name;
    const char* rule;
    void (*walk)(GiveBacksTest&);
};

// An inpatient prescription's line (of prescription 0000<line>, stay `stay`) of `quantity` at `price`, dispensed and
// given back in `parts`, each completed at once or through the review: the stay's costs fall by exactly `charged`,
// each part still a return (its total below 0) even when it gives back nothing of a charge finer than a cent.
void WalkInpatientReturn(GiveBacksTest& t, int line, int stay, int quantity, double price, const QList<int>& parts,
    bool reviewed, const QString& charged)
{
    const QString no = u"000000"_s + QString::number(line);
    t.db->Exec(u"update YF_ZYCFMX set YPZSL0 = :Q, LSDJ00 = :P where CFID00 = :L"_sql,
        {{u"Q"_s, quantity}, {u"P"_s, price}, {u"L"_s, line}});
    t.SignIn(u"ZY01"_s, 402);
    ASSERT_EQ(t.RunAll({{u"call SP_YF_ZYCFCL(:NO, '2', 402, 1011, 0)"_sql, {{u"NO"_s, no}}}}), QString());
    const ::Books books(*t.db);
    const double before = t.StayCosts(stay).toDouble();
    for (const int part : parts) {
        ASSERT_EQ(
            t.RunAll({{u"update YF_ZYCFMX set BCCXSL = :Q where CFID00 = :L"_sql, {{u"Q"_s, part}, {u"L"_s, line}}},
                {u"call SP_YF_ZYCFTY(:NO, 1011, null, null, :REVIEW, 402)"_sql,
                    {{u"NO"_s, no}, {u"REVIEW"_s, reviewed ? u"1"_s : u"0"_s}}}}),
            QString());
        if (reviewed) {
            const QString back = t.db->Scalar(
                u"select CFLSH0 from YF_ZYCF00 where BCCFH0 = :NO and CFZT00 = '0'"_sql, {{u"NO"_s, no}});
            ASSERT_EQ(t.RunAll({{u"call SP_YF_ZYCFTYSH(:NO, 1011, null, 402)"_sql, {{u"NO"_s, back}}}}), QString());
        }
    }
    EXPECT_EQ(t.InpatientLineBack(line), QString::number(parts.size()) + u":-"_s + charged);
    EXPECT_NEAR(t.StayCosts(stay).toDouble(), before - charged.toDouble(), 1e-9);
    EXPECT_EQ(t.db->Scalar(u"select count(*) from YF_ZYCF00 where BCCFH0 = :NO and CFZT00 = '2' and CFZJE0 < 0"_sql,
                  {{u"NO"_s, no}}),
        QString::number(parts.size()));
    EXPECT_EQ(BooksReport(books), QString());
}

// 3 bags of 1101 at 0.335 (charged 1.01) given back one at a time.
void WalkInpatientReturnAtOnce(GiveBacksTest& t)
{
    WalkInpatientReturn(t, 6301, 70002, 3, 0.335, {1, 1, 1}, false, u"1.01"_s);
}

// Units of 0.0625 g at 0.005: 40 charged 0.20, given back as 13, 13 and 14 through the review.
void WalkInpatientReturnReviewed(GiveBacksTest& t)
{
    WalkInpatientReturn(t, 8301, 70001, 40, 0.005, {13, 13, 14}, true, u"0.2"_s);
}

// The same units given back one at a time: a part worth less than a cent gives back nothing.
void WalkInpatientReturnUnitByUnit(GiveBacksTest& t)
{
    WalkInpatientReturn(t, 8301, 70001, 40, 0.005, QList<int>(40, 1), false, u"0.2"_s);
}

// 0000002802 of 陈二: 2 boxes, own share 0.1667 of 30.00 (5.001) paid in cash; each box returned on its own: 2.50
// and then the rest, 2.501, through the review.
void PrepareSubCentOutpatientShare(GiveBacksTest& t)
{
    t.db->Exec("update YF_MZCFMX set ZFBL00 = 0.1667, ZFJE00 = 5.001 where CFLSH0 = '0000002802';"
               " update SF_BRFY00 set JE0000 = 5.001 where DJH000 = 'SF0000002802';"
               " delete from SF_DJZFFS where DJH000 = 'SF0000002802' and DJLX00 = '2';"
               " update SF_DJZFFS set ZFJE00 = 5.001 where DJH000 = 'SF0000002802'"_sql);
}

void WalkOutpatientReturn(GiveBacksTest& t)
{
    PrepareSubCentOutpatientShare(t);
    const ::Books books(*t.db);
    t.SignIn(u"YF01"_s, 401);
    for (const char* expected : {"2.5", "5.001"}) {
        ASSERT_EQ(t.Run({u"update YF_MZCFMX set BCCXSL = 1 where CFLSH0 = '0000002802'"_sql,
                      u"call SP_YF_MZCFTY('0000002802', 1001, null, null, '1', 401)"_sql}),
            QString());
        const QString back
            = t.db->Scalar(u"select CFLSH0 from YF_MZCF00 where BCCFH0 = '0000002802' and CFZT00 = '0'"_sql);
        ASSERT_EQ(t.RunAll({{u"call SP_YF_MZCFTYSH(:NO, 1001, null, 401)"_sql, {{u"NO"_s, back}}}}), QString());
        EXPECT_EQ(t.OutpatientBack(u"0000002802"_s), QString::fromLatin1(expected));
    }
    EXPECT_EQ(BooksReport(books), QString());
}

// The cancel of the later part takes back exactly what it gave; the earlier part's cancel is refused while a
// later return, whose refund was worked out after it, stands: cancelled, the two would give back 2.501 for the box
// that came back where its share is 2.50.
void WalkOutpatientReturnCancelled(GiveBacksTest& t)
{
    PrepareSubCentOutpatientShare(t);
    const ::Books books(*t.db);
    t.SignIn(u"YF01"_s, 401);
    QStringList returns;
    for (int part = 0; part < 2; ++part) {
        ASSERT_EQ(t.Run({u"update YF_MZCFMX set BCCXSL = 1 where CFLSH0 = '0000002802'"_sql,
                      u"call SP_YF_MZCFTY('0000002802', 1001, null, null, '0', 401)"_sql}),
            QString());
        returns << t.db->Scalar(u"select max(CFLSH0) from YF_MZCF00 where BCCFH0 = '0000002802'"_sql);
    }
    const auto cancelIt = [&](const QString& no) {
        return t.db->Scalar(u"select count(*) from YF_MZCF00 where CFLSH0 = :NO and CFZT00 = '3'"_sql, {{u"NO"_s, no}});
    };
    ASSERT_EQ(t.RunAll({{u"call SP_YF_MZCF00_FYTY(2, :NO, 1001, null, null, 0, null, null, 1001, 401, 'N')"_sql,
                  {{u"NO"_s, returns.first()}}}}),
        QString());
    EXPECT_EQ(cancelIt(returns.first()), u"0"_s);
    EXPECT_EQ(t.OutpatientBack(u"0000002802"_s), u"5.001"_s);
    ASSERT_EQ(t.RunAll({{u"call SP_YF_MZCF00_FYTY(2, :NO, 1001, null, null, 0, null, null, 1001, 401, 'N')"_sql,
                  {{u"NO"_s, returns.last()}}}}),
        QString());
    EXPECT_EQ(cancelIt(returns.last()), u"1"_s);
    EXPECT_EQ(t.OutpatientBack(u"0000002802"_s), u"2.5"_s);
    // With the later one cancelled, the earlier may go too.
    ASSERT_EQ(t.RunAll({{u"call SP_YF_MZCF00_FYTY(2, :NO, 1001, null, null, 0, null, null, 1001, 401, 'N')"_sql,
                  {{u"NO"_s, returns.first()}}}}),
        QString());
    EXPECT_EQ(cancelIt(returns.first()), u"1"_s);
    EXPECT_EQ(t.OutpatientBack(u"0000002802"_s), u"0"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

// A ward's dispensed line 9201: ten capsules at 0.335 (charged 3.35), given back as 3, 3 and 4, each executed.
void WalkWardReturn(GiveBacksTest& t)
{
    t.db->Exec(u"update YF_YZYPSQ set LSDJ00 = 0.335, HJJE00 = 3.35, ZFJE00 = 3.35 where YPQLPC = 9201"_sql);
    const ::Books books(*t.db);
    t.SignIn(u"ZY01"_s, 402);
    const double before = t.StayCosts(70001).toDouble();
    for (const int part : {3, 3, 4}) {
        ASSERT_EQ(
            t.RunAll({{u"update YF_YZYPSQ set BCCXSL = :Q where YPQLPC = 9201"_sql, {{u"Q"_s, part}}}}), QString());
        const QString row = t.Call(u"SP_YF_YZYPSQ_CXCZ"_s,
            {{u"PYPQLPC"_s, 9201}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PTYYY00"_s, u"出院"_s},
                {u"PCOMMIT"_s, u"N"_s}},
            u"PCXQLPC"_s);
        ASSERT_FALSE(row.isEmpty());
        ASSERT_EQ(
            t.Call(u"SP_YF_ZYBRTY_JP"_s,
                {{u"PYPQLPC"_s, row}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}}, u"PZXCGBZ"_s),
            u"1"_s);
    }
    EXPECT_EQ(t.db->Scalar(u"select count(*) || ':' || sum(HJJE00)::float8 || ':' || sum(ZFJE00)::float8"
                           " from YF_YZYPSQ where CXPCID = 9201 and QLZT00 = '5'"_sql),
        u"3:-3.35:-3.35"_s);
    EXPECT_NEAR(t.StayCosts(70001).toDouble(), before - 3.35, 1e-9);
    EXPECT_EQ(BooksReport(books), QString());
}

// The decoction fee of 9802 at 0.335 a dose (three doses, 1.005 charged as 1.01): its refund gives back the 1.01,
// once; a second refund finds nothing standing.
void WalkDecoctionFeeRefund(GiveBacksTest& t)
{
    t.db->Exec(u"update BM_TYZD00 set BH0001 = '0.335' where ZDMC00 = '代煎费'"_sql);
    const ::Books books(*t.db);
    t.SignIn(u"ZY01"_s, 402);
    const double before = t.StayCosts(70001).toDouble();
    const Sql refund = u"call SP_YF_ZYDJSTF('2', '9802', null, 1011, 402, 'N', null, null)"_sql;
    ASSERT_EQ(t.Run({refund}), QString());
    ASSERT_EQ(t.Run({u"call SP_YF_ZYDJSTF('1', '9802', null, 1011, 402, 'N', null, null)"_sql}), QString());
    const double charged = t.StayCosts(70001).toDouble();
    ASSERT_EQ(t.Run({refund}), QString());
    ASSERT_EQ(t.Run({refund}), QString());
    EXPECT_NEAR(charged - t.StayCosts(70001).toDouble(), 1.01, 1e-9);
    EXPECT_NEAR(t.StayCosts(70001).toDouble(), before - 6, 1e-9);
    EXPECT_EQ(t.db->Scalar(u"select sum(HJJE00)::float8 from ZY_FYMX00 where DJID00 = 9802 and ZYID00 = 70001"
                           " and XMBH00 = '9801'"_sql),
        u"0"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

// A service order of 6.505 paid from the account, cancelled by two reversals of 3.25 and 3.255: the account gets
// back the 6.505 it paid, to the last part.
void WalkServiceOrderReversal(GiveBacksTest& t)
{
    t.db->Exec(
        "insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (9001, '1', 10.00);"
        "insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, SFDJH0) values (91, 9001, 1, 0, null);"
        "insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (91, 6.505);"
        "insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, SFDJH0, CXDJH0) values (94, 9001, 1, 0, null, 91);"
        "insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (94, -3.25);"
        "insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, SFDJH0, CXDJH0) values (95, 9001, 1, 0, null, 91);"
        "insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (95, -3.255)"_sql);
    const ::Books books(*t.db);
    t.SignIn(u"YF01"_s, 401);
    for (const int order : {91, 94, 95}) {
        SCOPED_TRACE(order);
        EXPECT_EQ(t.RunAll({{u"call SP_YJ_YWSF00_NEW(:NO, 401, 1, 'N', null, null, null)"_sql, {{u"NO"_s, order}}}}),
            QString());
    }
    EXPECT_EQ(t.db->Scalar(u"select XJYE00::float8 from SF_BRZHXX where BRID00 = 9001"_sql), u"10"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

// Every routine that writes a balance, a fee line or a payment part, directly or through another routine.
const MoneyRoutine kMoneyRoutines[] = {
    // Charges.
    {"sp_yf_mzcffy", "charges an outpatient prescription what was priced, once (its header locked)", nullptr},
    {"sp_yf_mzcfcl", "charges and dispenses an outpatient prescription, once (its header locked)", nullptr},
    {"yf_charge_prescription", "charges a prescription's own share to the account, under its header's lock", nullptr},
    {"yf_lock_patient_account", "the account's lock, taken before its balance is read", nullptr},
    {"yf_credit_prepaid_payment", "credits a card payment for what the run lacks, under the account's lock", nullptr},
    {"sp_yf_kscfly", "a department's collection charges its prescriptions once (their headers locked)", nullptr},
    {"sp_yf_ksly_mzcf", "a department's collection charges its prescriptions once (their headers locked)", nullptr},
    {"sp_yf_kslycffy", "a department's collection charges its prescriptions once (their headers locked)", nullptr},
    {"yf_charge_inpatient_prescription", "charges an inpatient prescription's lines to its own stay", nullptr},
    {"sp_yf_zycfcl", "charges and dispenses an inpatient prescription, once (its header locked)", nullptr},
    {"yf_charge_ward_request", "charges a ward request to its stay, once (the request locked)", nullptr},
    {"sp_yf_bqfy00", "a ward's run charges its unbilled requests once (the requests locked)", nullptr},
    {"sp_yf_bqyzfy", "a ward's oral run charges its unbilled requests once (the requests locked)", nullptr},
    {"sp_yf_zyysfwf", "the pharmacy service fee of an order, once (the orders locked, then asked again)", nullptr},
    {"sp_yj_ywzx00", "carries out a service order, charging it once (the order locked)", nullptr},
    {"sp_yj_ywsf00_new", "charges a service order once (the order locked)", nullptr},
    {"demo_sf_cfjz", "the demo's charge desk: charges a prescription of the demo hospital", nullptr},
    // Give-backs.
    {"sp_yf_zycfty", "an inpatient return: each part the source line's charge for all back less what came back before",
        WalkInpatientReturnAtOnce},
    {"sp_yf_zycftysh", "the review of an inpatient return, as the return completes it", WalkInpatientReturnReviewed},
    {"yf_complete_inpatient_return",
        "credits the stay from the source line's fee line, cumulatively, under the source's lock",
        WalkInpatientReturnUnitByUnit},
    {"sp_yf_mzcfty",
        "an outpatient return: the own share the source line charged for all back less what its returns gave, only "
        "for lines charged and handed out",
        WalkOutpatientReturn},
    {"sp_yf_mzcf00_fyty",
        "the cancel of a completed return takes back its refund; refused while a later return of its lines stands",
        WalkOutpatientReturnCancelled},
    {"sp_yf_mzcfcxty", "withdraws a return still waiting, its refund document with it (none after it can wait)",
        WalkOutpatientReturnCancelled},
    {"sp_yf_zybrty_jp", "a ward return: the source row's charge for all back less what came back before",
        WalkWardReturn},
    {"sp_yf_bqtysqqr", "a ward's return requests confirmed, executed as a ward return", WalkWardReturn},
    {"sp_yf_zydjstf", "the decoction fee of its order's own stay, charged once; its refund gives back what stands",
        WalkDecoctionFeeRefund},
    {"yf_charge_service_order", "a reversal gives back what its order charged less what other reversals gave",
        WalkServiceOrderReversal},
    {"sp_ys_jcsqwh_sf", "the TCM fee's cancel gives back its own order's charge once (ServiceOrdersTest)",
        WalkServiceOrderReversal},
    // Records of card refunds.
    {"sp_sf_ybjsfhmst", "records a card refund for the charge desk once; a second answers the first's record", nullptr},
    {"yf_return_refund_ask", "records a return's card parts as asked, once (the return locked)", nullptr},
    {"yf_return_refund_mark", "marks an asked card part paid or handed to the desk, once", nullptr},
    {"yf_return_refund_forget", "drops the record of a card part still asked", nullptr},
};

// The catalogue's routines that write money, directly or through one that does, are the list's.
TEST_F(GiveBacksTest, EveryRoutineThatMovesMoneyIsListedWithItsRule)
{
    const QString writers = db->Scalar(
        u"with recursive R as (select p.proname::text N, p.prosrc S from pg_proc p join pg_namespace n"
        "   on n.oid = p.pronamespace where n.nspname = 'public'),"
        " M(N) as (select N from R where S ~* '(insert\\s+into|update|delete\\s+from)\\s+(zy_fymx00|zy_brzhxx|"
        "sf_djzffs|sf_brfy00|sf_brzhxx|yf_mztytf|sf_ybjsfhmst|sf_yktzf0|yj_ywjj00|yj_yw0000|sf_fymx00)\\M'"
        "  union select R.N from R join M on R.S ~* ('\\m' || M.N || '\\s*\\('))"
        " select string_agg(N, ',' order by N) from M"_sql);
    QStringList listed;
    for (const MoneyRoutine& r : kMoneyRoutines)
        listed << QString::fromLatin1(r.name);
    for (const QString& name : writers.split(u',')) {
        EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " writes money and is not on the list";
    }
    for (const QString& name : listed) {
        EXPECT_TRUE(writers.split(u',').contains(name)) << name.toStdString() << " is listed but writes no money";
    }
}

// Each give-back of the list walked with a price finer than a cent, in parts, on a fresh copy of the demo.
TEST_F(GiveBacksTest, EachGiveBackGivesBackWhatItsSourceChargedInParts)
{
    for (const MoneyRoutine& r : kMoneyRoutines) {
        if (r.walk == nullptr)
            continue;
        SCOPED_TRACE(r.name);
        Afresh();
        r.walk(*this);
    }
}

// An outpatient line that was never charged or handed out (the patient's own drug) gives back nothing: its return
// is refused, the other line's charge and the stock as they were.
TEST_F(GiveBacksTest, AReturnOfALineNeverChargedOrHandedOutIsRefused)
{
    db->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, CFDW00, ZHL000, YPZSL0, LSDJ00, ZFBL00, SFZBY0,"
             " ZCXSL0) values (990101, '0000002802', 1001, '阿莫西林胶囊', '盒', 24, 2, 12, 1, 'Y', 0)"_sql);
    SignIn(u"YF01"_s, 401);
    const ::Books books(*db);
    EXPECT_EQ(Run({u"update YF_MZCFMX set BCCXSL = 2 where CFID00 = 990101"_sql,
                  u"call SP_YF_MZCFTY('0000002802', 1001, null, null, '0', 401)"_sql}),
        u"P0001 阿莫西林胶囊未从本药房发出,不能退药!"_s);
    EXPECT_EQ(OutpatientBack(u"0000002802"_s), u"0"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

// A return of the other box while the first box's return is cancelled at once: the cancel waits for the source's
// lock, asks again and is refused, so that the two returns give back the whole own share for the whole
// prescription; one after the other, the cancel first, the return of the rest gives back its share.
TEST_F(GiveBacksTest, AReturnRacingACancelGivesBackNoMoreThanTheRule)
{
    PrepareSubCentOutpatientShare(*this);
    SignIn(u"YF01"_s, 401);
    ASSERT_EQ(Run({u"update YF_MZCFMX set BCCXSL = 1 where CFLSH0 = '0000002802'"_sql,
                  u"call SP_YF_MZCFTY('0000002802', 1001, null, null, '0', 401)"_sql}),
        QString());
    const QString first = db->Scalar(u"select max(CFLSH0) from YF_MZCF00 where BCCFH0 = '0000002802'"_sql);
    const ::Books books(*db);
    const auto [answer, waited] = WhileHeld({u"update YF_MZCFMX set BCCXSL = 1 where CFLSH0 = '0000002802'"_sql,
                                                u"call SP_YF_MZCFTY('0000002802', 1001, null, null, '0', 401)"_sql},
        u"YF01"_s, 401,
        {{u"call SP_YF_MZCF00_FYTY(2, :NO, 1001, null, null, 0, null, null, 1001, 401, 'N')"_sql, {{u"NO"_s, first}}}});
    EXPECT_EQ(answer, QString());
    EXPECT_TRUE(waited);
    EXPECT_EQ(db->Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :NO"_sql, {{u"NO"_s, first}}), u"5"_s);
    EXPECT_EQ(OutpatientBack(u"0000002802"_s), u"5.001"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

// The pharmacy service fee of order 2 from two workstations of 402 at once: the second waits for the order's lock,
// asks again and charges nothing.
TEST_F(GiveBacksTest, APharmacyServiceFeeIsChargedOnceUnderTwoWorkstations)
{
    const QString stay = db->Scalar(u"select ZYID00 from BQ_YPYZ00 where YZID00 = 2"_sql);
    ASSERT_FALSE(stay.isEmpty());
    const double before = StayCosts(stay.toInt()).toDouble();
    SignIn(u"ZY01"_s, 402);
    const Sql fee = u"call SP_YF_ZYYSFWF('2', 402, 1011, 402, 'N', null, null, null)"_sql;
    const auto [answer, waited] = WhileHeld({fee}, u"ZY01"_s, 402, {{fee, {}}});
    EXPECT_EQ(answer, QString());
    EXPECT_TRUE(waited);
    EXPECT_EQ(db->Scalar(u"select count(*) || ':' || sum(HJJE00)::float8 from ZY_FYMX00 where DJID00 = 2"
                         " and XMBH00 = '6101'"_sql),
        u"1:1.5"_s);
    EXPECT_NEAR(StayCosts(stay.toInt()).toDouble(), before + 1.5, 1e-9);
}

// Two workstations record the same card refund (20.00 of document SF0000555201) for the charge desk at once: the
// second waits for the first and answers its record, in the routine's words rather than the key's.
TEST_F(GiveBacksTest, ACardRefundRecordedAtOnceByTwoWorkstationsIsRecordedOnce)
{
    SignIn(u"YF01"_s, 401);
    const Sql record = u"call SP_SF_YBJSFHMST(50002, 'SF0000555201', '0', 1001, 401, 'N', null, null, null, null)"_sql;
    const auto [answer, waited] = WhileHeld({record}, u"YF01"_s, 401, {{record, {}}});
    EXPECT_EQ(answer, QString());
    EXPECT_TRUE(waited);
    EXPECT_EQ(db->Scalar(u"select count(*) || ':' || sum(JE0000)::float8 from SF_YBJSFHMST"
                         " where JZDH00 = 'SF0000555201'"_sql),
        u"1:20"_s);
}

// Two reversals of two paid orders of a patient without an account row, charged at once from two workstations:
// the second waits for the first one's account row and adds to it, rather than meeting its key.
TEST_F(GiveBacksTest, TwoReversalsCreditingANewAccountAtOnceBothCountOnce)
{
    db->Exec("insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, SFDJH0) values (81, 9002, 1, 0, 77);"
             "insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (81, 5.005);"
             "insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, SFDJH0) values (82, 9002, 1, 0, 78);"
             "insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (82, 3);"
             "insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, SFDJH0, CXDJH0) values (83, 9002, 1, 0, null, 81);"
             "insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (83, -5.005);"
             "insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, SFDJH0, CXDJH0) values (84, 9002, 1, 0, null, 82);"
             "insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (84, -3)"_sql);
    SignIn(u"YF01"_s, 401);
    const auto [answer, waited] = WhileHeld({u"call SP_YJ_YWSF00_NEW(83, 401, 1, 'N', null, null, null)"_sql},
        u"YF01"_s, 401, {{u"call SP_YJ_YWSF00_NEW(84, 401, 1, 'N', null, null, null)"_sql, {}}});
    EXPECT_EQ(answer, QString());
    EXPECT_TRUE(waited);
    EXPECT_EQ(db->Scalar(u"select count(*) || ':' || sum(XJYE00)::float8 from SF_BRZHXX where BRID00 = 9002"_sql),
        u"1:8.005"_s);
}

// The decoction fee follows its order's own stay: a request line the ward wrote under order 9802 for another stay
// is refused, and nothing is charged to either stay.
TEST_F(GiveBacksTest, ADecoctionFeeFollowsItsOrdersOwnStay)
{
    db->Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, BQBMBH, YFBMBH, YZID00, YPNM00, YPMC00, LSDJ00,"
             " YPZSL0, ZHL000, QLZT00, CXBZ00, ZYTS00, CZY000) select 990201, 70002, ZYH000, BRXM00, 301, 402, 9802,"
             " 1101, '板蓝根颗粒', 0.75, 1, 1, '0', 'Z', 50, 1011 from ZY_BRXXB0 where ZYID00 = 70002"_sql);
    SignIn(u"ZY01"_s, 402);
    const QString costs = QString(StayCosts(70001) + u"/"_s + StayCosts(70002));
    for (const QString& operation : {u"2"_s, u"1"_s}) {
        SCOPED_TRACE(operation.toStdString());
        Transaction tx(module.get());
        StoredProc proc(u"SP_YF_ZYDJSTF"_s, module.get());
        proc.ParamByName(u"POPFLAG"_s).SetAsString(operation);
        proc.ParamByName(u"PCFLSH0"_s).SetAsString(u"9802"_s);
        proc.ParamByName(u"PCZY000"_s).SetAsInteger(1011);
        proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(402);
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        proc.ExecProc();
        EXPECT_EQ(
            QString(proc.ParamByName(u"PZXCGBZ"_s).AsString() + u":"_s + proc.ParamByName(u"PTSXX00"_s).AsString()),
            u"0:处方号=9802有其他住院病人的药品申请,不能处理代煎费用!"_s);
        tx.Commit();
    }
    EXPECT_EQ(QString(StayCosts(70001) + u"/"_s + StayCosts(70002)), costs);
}

} // namespace give_backs
