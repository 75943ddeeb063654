// The review's refresh of an entered stock-out's retail prices from the drugs (yf_stock_out_retail_prices), the
// routine the review window calls in place of writing the lines itself: it writes what the window's statement wrote
// and refuses what the lines' guard refused that statement, in the same words and order, whoever calls it and
// whatever the document's state; and a confirmation that holds the document keeps its lines as it booked them.

#include "Database.h"
#include "Refusal.h"
#include "TestDatabase.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace stock_out_retail_prices {

// The statement the review window sent before the routine, as the module's role.
const Sql kWindowStatement = u"UPDATE YF_YPCKMX X SET LSDJ00=(SELECT ROUND(D.LSJ000*X.ZHL000/D.K2J000,4)"
                             " FROM BM_YD0000 D WHERE X.YPNM00=D.YPNM00) WHERE CKDH00=:CKDH00"
                             " and exists (select 1 from YF_YPCKD0 where CKDH00=:CKDH00 and CKZT00='0')"_sql;
const Sql kRoutine = u"select yf_stock_out_retail_prices(:CKDH00)"_sql;

class StockOutRetailPrices : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        db = new TestDatabase;
        // Pharmacy 401's documents to ward 201, their lines stored at 5.00 while the drugs sell at more: entered,
        // confirmed, a borrowing slip marked given back while entered, an entered one without lines.
        db->Exec(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, JYSFGH, SRRQ00, SRSJ00)"
                 " values ('CKP6900001', 401, 201, '01', 1001, '0', null, '20261201', '08:00:00'),"
                 " ('CKP6900002', 401, 201, '01', 1001, '1', null, '20261201', '08:00:00'),"
                 " ('CKP6900003', 401, 201, '08', 1001, '0', 'Y', '20261201', '08:00:00'),"
                 " ('CKP6900004', 401, 201, '01', 1001, '0', null, '20261201', '08:00:00');"
                 "insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKSL00, CKDW00, ZHL000, GJDJ00,"
                 " LSDJ00, CKJE00, YKRKPC, CXBZ00) select nextval('SQ_YF_YPCKMX_YPCKPC'), n, YPNM00, YPMC00, YPGG00,"
                 " 1, '盒', f, 1, 5, 5, 0, 'Z' from BM_YD0000,"
                 " (values ('CKP6900001', 24), ('CKP6900001', 12), ('CKP6900002', 24), ('CKP6900003', 24)) d (n, f)"
                 " where YPNM00 in (1001, 1101)"_sql);
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    // A workstation signed in for the department (0: one that never signed in), as the owner notes it.
    static std::unique_ptr<Database> Station(int dept)
    {
        auto station = db->Connect(TestDatabase::SignIn::Nobody);
        if (dept != 0) {
            db->Exec(u"insert into yf_signed_in (pid, backend_start, YGBH00, BMBH00)"
                     " select a.pid, a.backend_start, 1001, :D from pg_stat_get_activity(:PID) a"_sql,
                {{u"D"_s, dept}, {u"PID"_s, station->BackendPid()}});
        }
        return station;
    }

    // What the statement did on the station, undone after: the refusal (code and the user's words), or the
    // document's line prices as the station then reads them.
    static QString Outcome(Database& station, const Sql& sql, const QString& number)
    {
        Transaction tx(&station);
        try {
            station.Execute(sql, {{u"CKDH00"_s, number}});
        } catch (const DbError& e) {
            return CodedRefusal(e);
        }
        Query lines(u"select string_agg(YPNM00 || ' ' || ZHL000 || ' ' || round(LSDJ00, 4), ', '"
                    " order by YPNM00, ZHL000) from YF_YPCKMX where CKDH00 = :CKDH00"_sql,
            &station);
        lines.ParamByName(u"CKDH00"_s).SetAsString(number);
        lines.Open();
        return lines.Fields(0).AsString();
    }

    static inline TestDatabase* db = nullptr;
};

TEST_F(StockOutRetailPrices, AnswersAsTheLinesGuardAnsweredTheWindowsStatement)
{
    auto pharmacy = Station(401);
    auto ward = Station(201);
    auto otherPharmacy = Station(402);
    auto nobody = Station(0);
    const struct
    {
        const char* who;
        Database* station;
    } stations[] = {{"the pharmacy", pharmacy.get()}, {"the receiving ward", ward.get()},
        {"another pharmacy", otherPharmacy.get()}, {"never signed in", nobody.get()}};
    const struct
    {
        QString number;
        // What each station gets, in the order above.
        QStringList expected;
    } documents[] = {
        // Each line at its drug's retail price per its own unit: 1001 sells at 12.00 a box of 24, 1101 at 15.00 a
        // box of 20.
        // Until it is confirmed the receiving ward writes none of it.
        {u"CKP6900001"_s,
            {u"1001 12 6.0000, 1001 24 12.0000, 1101 12 9.0000, 1101 24 18.0000"_s,
                u"YF004 出库单不属于本药房,只有出库的药房可以修改!"_s, u"YF004 单据不属于本科室,不能修改!"_s,
                u"YF004 没有登录科室,不能修改单据!"_s}},
        // Confirmed: nothing is written and nothing refused; the confirmation answers.
        {u"CKP6900002"_s,
            {u"1001 24 5.0000, 1101 24 5.0000"_s, u"1001 24 5.0000, 1101 24 5.0000"_s,
                u"1001 24 5.0000, 1101 24 5.0000"_s, u"1001 24 5.0000, 1101 24 5.0000"_s}},
        // Given back: held whoever asks, before the departments are looked at.
        {u"CKP6900003"_s,
            {u"YF003 单据已经确认,不能修改!"_s, u"YF003 单据已经确认,不能修改!"_s, u"YF003 单据已经确认,不能修改!"_s,
                u"YF003 单据已经确认,不能修改!"_s}},
        // No line, or no document: nothing to write and nothing refused.
        {u"CKP6900004"_s, {QString(), QString(), QString(), QString()}},
        {u"CKP6900009"_s, {QString(), QString(), QString(), QString()}},
    };
    for (const auto& d : documents) {
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(d.number.toStdString() + ", " + stations[s].who);
            const QString routine = Outcome(*stations[s].station, kRoutine, d.number);
            EXPECT_EQ(routine, d.expected[s]);
            EXPECT_EQ(routine, Outcome(*stations[s].station, kWindowStatement, d.number));
        }
    }
}

// A confirmation holding the document (its header locked while it books) makes the refresh wait; once it has
// booked, the refresh writes nothing on the confirmed lines.
TEST_F(StockOutRetailPrices, WaitsForAConfirmationAndLeavesWhatItBooked)
{
    db->Exec(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00)"
             " values ('CKP6900005', 401, 201, '01', 1001, '0', '20261201', '08:00:00');"
             "insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKSL00, CKDW00, ZHL000, GJDJ00, LSDJ00,"
             " CKJE00, YKRKPC, CXBZ00) select nextval('SQ_YF_YPCKMX_YPCKPC'), 'CKP6900005', YPNM00, YPMC00, YPGG00,"
             " 1, '盒', 24, 1, 5, 5, 0, 'Z' from BM_YD0000 where YPNM00 = 1001"_sql);
    auto confirming = db->Connect();
    Transaction held(confirming.get());
    StoredProc audit(u"SP_YF_YPCKD0_AUDIT"_s, confirming.get());
    audit.ParamByName(u"PCKDH00"_s).SetAsString(u"CKP6900005"_s);
    audit.ParamByName(u"PCZY000"_s).SetAsInteger(1001);
    audit.ParamByName(u"PCZYKS0"_s).SetAsInteger(401);
    audit.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
    audit.ExecProc();
    const QString answer = audit.ParamByName(u"PTSXX00"_s).AsString();
    ASSERT_EQ(audit.ParamByName(u"PZXCGBZ"_s).AsString(), u"1"_s) << answer.toStdString();

    std::atomic<int> pid {0};
    QString refreshed = u"not run"_s;
    std::thread review([&] {
        auto station = Station(401);
        pid = station->BackendPid();
        try {
            Transaction tx(station.get());
            station->Execute(kRoutine, {{u"CKDH00"_s, u"CKP6900005"_s}});
            tx.Commit();
            refreshed.clear();
        } catch (const DbError& e) {
            refreshed = CodedRefusal(e);
        }
    });
    bool waiting = false;
    for (int i = 0; i < 200 && !waiting; ++i) {
        QThread::msleep(25);
        waiting = pid != 0
            && db->Scalar(u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                   {{u"P"_s, int(pid)}})
                == u"1"_s;
    }
    EXPECT_TRUE(waiting) << "the refresh did not wait for the confirmation";
    held.Commit();
    review.join();

    EXPECT_EQ(refreshed, QString());
    EXPECT_EQ(db->Scalar(u"select CKZT00 || ' ' || round(LSDJ00, 2) from YF_YPCKD0 d join YF_YPCKMX x"
                         " on x.CKDH00 = d.CKDH00 where d.CKDH00 = 'CKP6900005'"_sql),
        u"1 5.00"_s);
}

} // namespace stock_out_retail_prices
