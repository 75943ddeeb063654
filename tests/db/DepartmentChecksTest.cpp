// Every routine that books, confirms, reverses or executes a document acts only on a document of the
// department the call names, and only for an operator who acts for that department. Called as the module's
// role on another pharmacy's (or store's) document, or by an operator of another department, each refuses
// in the system's words and leaves documents, stock, ledger and money as they were.

#include "Database.h"
#include "QtPrinters.h"
#include "Refusal.h"
#include "SessionSignIn.h"
#include "TableSnapshot.h"
#include "TestDatabase.h"

#include <QSet>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Tables of calls, each made by a party that should not make it, are run against one database. For
// a row, the owner plants the documents, a snapshot of the books is taken, the call goes out on
// the module's own connection, and both its words and a second snapshot are compared. Fixtures
// stay in the database for the whole suite, so rows use numbers of their own and some rows act on
// what an earlier row planted. Two tests then read the database's catalogue, to find writing
// routines that no row tries or that never ask the department rule. A last test shows that granted
// staff still get through.
class DepartmentChecks : public ::testing::Test
{
protected:
    // One database serves the whole suite, so whatever a test commits is still there for the next
    // one. That is why the planted numbers (DC00000001, 99000601 and so on) must not be reused: a
    // second insert of the same number would meet the first one's row.
    static void SetUpTestSuite() { db = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    // A new connection for each test, so that nothing set on the session, such as a workstation's
    // sign-in, carries over from the test before.
    void SetUp() override { module = db->Connect(); }

    // Everything a call could have moved: the documents and their states, stock, batches, ledgers, prices,
    // charges and balances.
    static QString Books()
    {
        // Read through the owner's connection, not the module's, so it sees only what the module
        // has committed. A call is held to have moved nothing only as far as these tables go: a
        // routine that writes some other table needs that table added here, or its change passes
        // unnoticed.
        return Snapshot(*db,
            {{u"YF_YPRKD0"_sql}, {u"YF_YPRKMX"_sql}, {u"YF_YPCKD0"_sql}, {u"YF_YPCKMX"_sql}, {u"YF_YPPD00"_sql},
                {u"YF_YPPDMX"_sql}, {u"YF_PDKCMX"_sql}, {u"YF_YPPDMX_TEMP"_sql}, {u"YK_YPQLD0"_sql}, {u"YK_YPQLMX"_sql},
                {u"YK_YPRKD0"_sql}, {u"YK_YPTJ00"_sql}, {u"YK_YPTJMX"_sql}, {u"YF_MZCF00"_sql}, {u"YF_MZCFMX"_sql},
                {u"YF_ZYCF00"_sql}, {u"YF_ZYCFMX"_sql}, {u"YF_YZYPSQ"_sql}, {u"YF_KSJY00"_sql}, {u"YF_KSJYMX"_sql},
                {u"YF_KSJYHZ"_sql}, {u"YF_WBCFB0"_sql}, {u"YF_JYXXB0"_sql}, {u"YF_YPKCXX"_sql}, {u"YF_PCKCMX"_sql},
                {u"YK_YPKCXX"_sql}, {u"YK_PCKCMX"_sql}, {u"YF_YPMXZ0"_sql}, {u"YK_YPMXZ0"_sql}, {u"YF_DJPCMX"_sql},
                {u"BM_YD0000"_sql}, {u"SF_BRZHXX"_sql}, {u"SF_FYMX00"_sql}, {u"SF_BRFY00"_sql}, {u"SF_DJZFFS"_sql},
                {u"ZY_BRZHXX"_sql}, {u"ZY_FYMX00"_sql}, {u"BM_BMBM00"_sql}});
    }

    // Runs the procedure (or, without one, the statement) on the module's connection and commits what it
    // left: "" when it went through, else its refusal (the message of a flag answering 0, or the user text of
    // what it raised).
    QString Call(const QString& name, const QVariantMap& params, bool flagged, const Sql& statement = {})
    {
        QString answer;
        try {
            // A row without a procedure runs its statement as it stands, and then only a raised
            // error can count as a refusal, since there is no flag to read. The flagged field has
            // no effect on such a row.
            if (name.isEmpty()) {
                module->Execute(statement);
            } else {
                // Parameters are set by name, so the order in which the map yields them does not
                // matter. Every value goes in as text, and a number written as 1001 in a row
                // arrives as "1001".
                StoredProc proc(name, module.get());
                for (auto it = params.begin(); it != params.end(); ++it)
                    proc.ParamByName(it.key()).SetAsString(it.value().toString());
                proc.ExecProc();
                if (flagged) {
                    // Anything but "1" counts as a refusal, a blank flag included, and the answer
                    // is then the routine's message. A routine that refuses by flag ends without
                    // an error, so a row that wrongly says it is not flagged would get "" here and
                    // fail against its expected words.
                    const QString flag = proc.ParamByName(u"PZXCGBZ"_s).AsString().trimmed();
                    if (flag != u"1"_s)
                        answer = proc.ParamByName(u"PTSXX00"_s).AsString();
                }
            }
        } catch (const DbError& e) {
            // A raised refusal keeps its code in front, as the expected texts show: the rows that
            // raise begin with "YF004 ", while the rows that answer by flag have the bare
            // sentence.
            answer = CodedRefusal(e);
        }
        // Commits even after a refusal, on purpose: a routine that wrote something and only then
        // refused by flag would leave that write in the open transaction, where the snapshot on
        // the other connection could not see it. After a raised error PostgreSQL turns this COMMIT
        // into a rollback, which ends the failed transaction and leaves the connection usable for
        // the next row.
        module->Execute(u"COMMIT"_sql);
        return answer;
    }

    // Owned by the suite: made before its first test and deleted after its last, and null outside
    // that span.
    static inline TestDatabase* db = nullptr;
    // A connection separate from the one db uses itself, so fixtures run with the owner's rights
    // and the calls under test with the module's.
    std::unique_ptr<Database> module;
};

// Rows are filled by position, so a new field belongs at the end with a default, as the last two
// have; otherwise the rows that leave those out would shift or stop compiling.
struct DepartmentCase
{
    // Goes into the trace of a failure, which is the only thing that tells which row of a table
    // went wrong.
    const char* what;
    // Runs before the first snapshot, so what it books itself is not counted as a movement. Empty
    // when the row acts on a document that is loaded with the database or that an earlier row
    // planted.
    Sql fixture; // as the owner, before the call
    QString procedure; // empty: the statement runs instead
    QVariantMap params;
    bool flagged; // answers PZXCGBZ/PTSXX00 rather than raising
    // Compared whole, with code, number and punctuation. It must not be empty, because "" is how
    // Call reports that the routine went through.
    QString refusal;
    Sql statement = {};
    QString routine = {}; // what the statement tries, for the catalogue below
};

// Documents of pharmacy 402 (staff 1011, 1012; 1003 acts for 401 and 402) the cases below act on as 1001 of
// 401, and documents of 401 acted on by 1011 of 402.
const Sql kStockIn402 = "insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, LYR000)"
                        " values ('DC00000001', 402, 501, '01', '0', 1011, '20261201', '08:00:00', -1);"
                        "insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00,"
                        " LSDJ00, PFDJ00, SCPH00, YPSXRQ, YKRKPC) values (99000601, 'DC00000001', 1001, '阿莫西林胶囊',"
                        " '0.25g*24粒', 2, '盒', 24, 10, 12, 11, 'A2401', '20270228', 1)"_sql;
// One box of 24 of drug 1001, entered by 402's own 1011 and still in state '0', so that nothing
// but the department stands between the call and a confirmation.
const Sql kStockOut402
    = "insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000)"
      " values ('DC00000002', 402, 201, '01', 1011, '0', '20261201', '08:00:00', -1);"
      "insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00,"
      " LSDJ00, PFDJ00, CKJE00, YKRKPC, CXBZ00) values (99000602, 'DC00000002', 1001, '阿莫西林胶囊',"
      " '0.25g*24粒', '盒', 24, 1, 10, 12, 11, 12, 0, 'Z')"_sql;
const Sql kStockOut402ForAPlainStatement
    = "insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000)"
      " values ('DC00000003', 402, 201, '01', 1011, '0', '20261201', '08:00:00', -1);"
      "insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00, PFDJ00,"
      " CKJE00, YKRKPC, CXBZ00) values (99000603, 'DC00000003', 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 1,"
      " 10, 12, 11, 12, 0, 'Z')"_sql;
// Confirmed by 402 itself, so there is something to reverse.
const Sql kConfirmedStockOut402
    = "insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000)"
      " values ('DC00000004', 402, 201, '01', 1011, '0', '20261201', '08:00:00', -1);"
      "insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00, PFDJ00,"
      " CKJE00, YKRKPC, CXBZ00) values (99000604, 'DC00000004', 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 1,"
      " 10, 12, 11, 12, 0, 'Z');"
      "call SP_YF_YPCKD0_AUDIT('DC00000004', null, null, 1011, 402, 'N', null, null, null)"_sql;
const Sql kConfirmedStockIn402
    = "insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, LYR000)"
      " values ('DC00000005', 402, 9001, '01', '0', 1011, '20261201', '08:00:00', -1);"
      "insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00, PFDJ00,"
      " SCPH00, YPSXRQ, YKRKPC) values (99000605, 'DC00000005', 1001, '阿莫西林胶囊', '0.25g*24粒', 1, '盒', 24,"
      " 10, 12, 11, 'A2401', '20270228', 1);"
      "call SP_YF_YPRKD0_AUDIT('DC00000005', null, null, 1011, 402, 'N', null, null, null)"_sql;
// A header of 401 without lines. The pharmacy is the right one for the call, so only the operator,
// 1011 of 402, is wrong, and the refusal comes before any line is needed.
const Sql kSplitStockIn401 = "insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00,"
                             " LYR000) values ('99000606', 401, 501, '03', '0', 1001, '20261201', '08:00:00', -1)"_sql;
// Count sheets of 402: new, being counted, awaiting confirmation with a loss of a box, pre-confirmed.
const Sql kCountSheets402
    = "insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, PDRQ00, PDSJ00, PDFS00, PDZT00, SFQR00, SFTZYW) values"
      " (99001, 402, 1011, '20261201', '08:00:00', '1', '0', 'N', 'N'),"
      " (99002, 402, 1011, '20261201', '08:00:00', '1', '1', 'N', 'N'),"
      " (99003, 402, 1011, '20261201', '08:00:00', '1', '2', 'N', 'N'),"
      " (99004, 402, 1011, '20261201', '08:00:00', '1', '2', 'M', 'N');"
      "insert into YF_YPPDMX (PDMXID, YPPDPC, YPNM00, YPMC00, PDDW00, PDDJ00, GJJ000, ZHL000, JLZHL0, SJSL00, JLSJSL,"
      " ZMJLSL, YKSL00) values (99000610, 99003, 1001, '阿莫西林胶囊', '盒', 12, 10, 24, 1, 9, 0, 240, -24)"_sql;
// A waiting ward return line of 402 (from request line 8802), numbered for the cases.
const Sql kWardReturn402 = "update YF_YZYPSQ set BCCXSL = 1 where YPQLPC = 8802;"
                           "call SP_YF_YZYPSQ_CXCZ(8802, null, 1011, 402, '病区退药', 'N');"
                           "update YF_YZYPSQ set YPQLPC = 99000616"
                           " where CXPCID = 8802 and CXBZ00 = '-' and QLZT00 = '0'"_sql;
const Sql kOtherWardReturn402 = "update YF_YZYPSQ set BCCXSL = 1 where YPQLPC = 8804;"
                                "call SP_YF_YZYPSQ_CXCZ(8804, null, 1011, 402, '病区退药', 'N');"
                                "update YF_YZYPSQ set YPQLPC = 99000617"
                                " where CXPCID = 8804 and CXBZ00 = '-' and QLZT00 = '0'"_sql;
// A store's document: YKBMBH is 501, and the pharmacy it concerns stands in GHDWNM. That 402 is
// what makes it another pharmacy's when the call names 401.
const Sql kTrialWriteOff402 = "insert into YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, CZYBH0, RKZT00, XMID00)"
                              " values ('DC00000039', 501, 402, '06', 1011, '3', 1)"_sql;

// Here the document is another department's, while operator and department in the call generally
// suit each other. For example, DC00000001 belongs to 402 and is confirmed by 1001 for 401, which
// is answered with "入库单DC00000001不属于本药房,不能确认!". The plain statement passes no department, so its
// refusal names the operator set in QRR000 instead. The order of rows matters: "count sent" plants
// sheets 99001 to 99004, and the merging, reading, booking and correcting rows after it act on
// them with no fixture of their own.
const DepartmentCase kOtherDepartments[] = {
    {"stock-in confirmation", kStockIn402, u"SP_YF_YPRKD0_AUDIT"_s,
        {{u"PRKDH00"_s, u"DC00000001"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}}, true,
        u"入库单DC00000001不属于本药房,不能确认!"_s},
    {"stock-in reversal", kConfirmedStockIn402, u"SP_YF_RKPCCX"_s,
        {{u"P_BCRKDH"_s, u"DC00000005"_s}, {u"PS_YPRKPC"_s, u"99000605*"_s}, {u"P_SFCP"_s, 0}, {u"P_CZYBH0"_s, 1001},
            {u"P_YFBMBH"_s, 401}},
        false, u"YF004 入库单DC00000005不属于本药房,不能冲销!"_s},
    {"stock-out line edit", {}, u"SP_YF_YPCKMX_EDIT"_s,
        {{u"POPFLAG"_s, 2}, {u"PCKDH00"_s, u"0000000002"_s}, {u"PYPCKPC"_s, 2}, {u"PCZY000"_s, 1001},
            {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}},
        true, u"出库单0000000002不属于本药房,不能修改!"_s},
    {"stock-out confirmation", kStockOut402, u"SP_YF_YPCKD0_AUDIT"_s,
        {{u"PCKDH00"_s, u"DC00000002"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}}, true,
        u"出库单DC00000002不属于本药房,不能确认!"_s},
    {"stock-out confirmed by a plain statement", kStockOut402ForAPlainStatement, {}, {}, false,
        u"YF004 操作员1001不属于本药房,不能确认出库单!"_s,
        "update YF_YPCKD0 set CKZT00 = '1', QRR000 = 1001 where CKDH00 = 'DC00000003'"_sql},
    {"stock-out reversal", kConfirmedStockOut402, u"SP_YF_CKPCCX"_s,
        {{u"P_BCCKDH"_s, u"DC00000004"_s}, {u"PS_YPCKPC"_s, u"99000604*"_s}, {u"P_SFCP"_s, 0}, {u"P_CZYBH0"_s, 1001},
            {u"P_YFBMBH"_s, 401}},
        false, u"YF004 出库单DC00000004不属于本药房,不能冲销!"_s},
    {"count sent", kCountSheets402, u"SP_YF_BGPDZT"_s,
        {{u"PYPPDPC"_s, 99001}, {u"PPDZT00"_s, u"1"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401},
            {u"PCOMMIT"_s, u"N"_s}},
        true, u"盘点单99001不属于本药房！"_s},
    {"count merged", {}, u"SP_YF_PDZDHB"_s,
        {{u"PYPPDPC"_s, 99002}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}}, true,
        u"盘点单99002不属于本药房！"_s},
    {"count read from the cabinets", {}, u"SP_YF_DQALPDXX"_s,
        {{u"PYFBMBH"_s, 401}, {u"PYPPDPC"_s, 99002}, {u"PPDZDH0"_s, 1}, {u"PDQRQSJ"_s, u"20261201080000"_s},
            {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}},
        false, u"YF004 盘点单99002不属于本药房!"_s},
    {"count booked", {}, u"SP_YF_YPPDQR"_s,
        {{u"PYPPDPC"_s, 99003}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s},
            {u"Psfyqr0"_s, u"N"_s}},
        true, u"盘点单99003不属于本药房！"_s},
    {"pre-confirmed count corrected", {}, u"SP_YF_PDYQRXZ"_s,
        {{u"PYPPDPC"_s, 99004}, {u"PKCLSH0"_s, 1}, {u"PSJSL00"_s, 1}, {u"PJLSJSL"_s, 0}, {u"PYFBMBH"_s, 401}}, true,
        u"盘点单99004不属于本药房！"_s},
    {"borrowing converted to a stock-out", {}, u"SP_YF_JYDZCKD"_s,
        {{u"PYCKDH0"_s, u"0000008701"_s}, {u"PCKSLLX"_s, u"0"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401},
            {u"PCOMMIT"_s, u"N"_s}},
        true, u"借药单0000008701不属于本药房,不能转出库!"_s},
    {"ward return ordered", "update YF_YZYPSQ set BCCXSL = 1 where YPQLPC = 8801"_sql, u"SP_YF_YZYPSQ_CXCZ"_s,
        {{u"PYPQLPC"_s, 8801}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PTYYY00"_s, u"病区退药"_s},
            {u"PCOMMIT"_s, u"N"_s}},
        false, u"YF004 请领记录8801不属于本药房,不能退药!"_s},
    {"ward return executed", kWardReturn402, u"SP_YF_ZYBRTY_JP"_s,
        {{u"PYPQLPC"_s, u"99000616"_s}, {u"PLYRBH0"_s, 1001}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401},
            {u"PCOMMIT"_s, u"N"_s}, {u"PSFZJYD"_s, u"N"_s}},
        false, u"YF004 退药单据99000616不属于本药房,不能退药!"_s},
    {"return requests made from a slip", {}, u"SP_YF_BQTYSQKD"_s,
        {{u"P_CZYBH0"_s, 1001}, {u"P_ZYH000"_s, u"ZY000001"_s}, {u"P_CKDH00"_s, u"88010001"_s}, {u"P_YFBMBH"_s, 401}},
        false, u"YF004 领药单88010001不属于本药房,不能退药!"_s},
    {"unit-dose lines sent back to the ward", {}, u"SP_YF_YZYPSQ_THCZ"_s,
        {{u"PYPQLPC"_s, u"1"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}}, false,
        u"YF004 请领记录1不属于本药房,不能退回病区!"_s},
    {"unit-dose sheet stepped", {}, u"SP_YF_BYDPFYCZ"_s,
        {{u"POPFLAG"_s, u"7"_s}, {u"PCKDH00"_s, u"88010001"_s}, {u"PFHRBH0"_s, u"1001"_s}, {u"PCZY000"_s, 1001},
            {u"PCZYKS0"_s, 401}},
        true, u"摆药单88010001不属于本药房,不能操作!"_s},
    {"ward borrowing booked", {}, u"SP_YF_BQFYJYGH_EDIT"_s,
        {{u"PYFBMBH"_s, 402}, {u"PBQBMBH"_s, u"301"_s}, {u"PYPNM00"_s, u"1001"_s}, {u"PQLSL00"_s, u"2"_s},
            {u"PSFSL00"_s, u"2"_s}, {u"PGHSL00"_s, u"0"_s}, {u"PJCSL00"_s, u"0"_s}, {u"PZHL000"_s, u"1"_s},
            {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}},
        false, u"YF004 病区借药账不属于本药房,不能记账!"_s},
    {"decoction fee charged", {}, u"SP_YF_ZYDJSTF"_s,
        {{u"POPFLAG"_s, u"1"_s}, {u"PCFLSH0"_s, u"1"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401},
            {u"PCOMMIT"_s, u"N"_s}},
        true, u"处方号=1不属于本药房,不能处理代煎费用!"_s},
    {"decoction step", {}, u"SP_YF_ZYDJDJCZ"_s,
        {{u"POPFLAG"_s, u"1"_s}, {u"PTXM000"_s, u"000000006301"_s}, {u"PCZY000"_s, 1001}, {u"PXTCZY0"_s, 1001},
            {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}},
        true, u"代煎记录000000006301不属于本药房"_s},
    {"inpatient return ordered", "update YF_ZYCFMX set BCCXSL = 1 where CFLSH0 = '0000009301'"_sql, u"SP_YF_ZYCFTY"_s,
        {{u"P_CFLSH0"_s, u"0000009301"_s}, {u"P_CZYBH0"_s, 1001}, {u"P_FHRBH0"_s, 1001}, {u"P_YFBMBH"_s, 401}}, false,
        u"YF004 处方0000009301不属于本药房,不能退药!"_s},
    {"deposit confirmed", {}, u"SP_YF_KSJYQR"_s,
        {{u"PJYDH00"_s, u"1"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}}, true,
        u"寄存单1不属于本药房,不能确认!"_s},
    {"pick-up confirmed", {}, u"SP_YF_JSKSJY"_s,
        {{u"P_JYDH00"_s, u"7902"_s}, {u"P_YFBMBH"_s, 401}, {u"P_CZYBH0"_s, 1001}}, false,
        u"YF004 取药单7902不属于本药房,不能确认!"_s},
    {"trial write-off confirmed", kTrialWriteOff402, u"SP_YF_YPTKCKQR_ZF"_s,
        {{u"p_RKDH00"_s, u"DC00000039"_s}, {u"P_QRRBH0"_s, 1001}, {u"P_YFBMBH"_s, 401}}, false,
        u"YF004 作废单DC00000039不属于本药房,不能确认!"_s},
    {"price change confirmed", {}, u"SP_YF_YPTJ"_s,
        {{u"P_YPTJPC"_s, u"0000000001"_s}, {u"P_YFBMBH"_s, 401}, {u"P_QRRBH0"_s, 1001}}, false,
        u"YF004 调价单0000000001不属于本药房,不能确认!"_s},
    // Documents of 401 acted on by 1011 for 402.
    {"outpatient return ordered", "update YF_MZCFMX set BCCXSL = 1 where CFLSH0 = '0000000003'"_sql, u"SP_YF_MZCFTY"_s,
        {{u"P_CFLSH0"_s, u"0000000003"_s}, {u"P_CZYBH0"_s, 1011}, {u"P_FHRBH0"_s, 1011}, {u"P_YFBMBH"_s, 402}}, false,
        u"YF004 处方0000000003不属于本药房,不能退药!"_s},
    {"waiting outpatient return withdrawn", {}, u"SP_YF_MZCFCXTY"_s,
        {{u"P_CFLSH0"_s, u"0000005552"_s}, {u"P_YFBMBH"_s, 402}, {u"P_CZYBH0"_s, 1011}}, false,
        u"YF004 退药处方0000005552不属于本药房,不能撤销!"_s},
    {"waiting outpatient return reviewed", {}, u"SP_YF_MZCFTYSH"_s,
        {{u"P_CFLSH0"_s, u"0000005556"_s}, {u"P_CZYBH0"_s, 1011}, {u"P_FHRBH0"_s, 1011}, {u"P_YFBMBH"_s, 402}}, false,
        u"YF004 退药处方0000005556不属于本药房,不能审核!"_s},
    {"completed outpatient return cancelled", {}, u"SP_YF_MZCF00_FYTY"_s,
        {{u"POPFLAG"_s, 2}, {u"PCFLSH0"_s, u"0000005554"_s}, {u"PFYR000"_s, 1011}, {u"PCZY000"_s, 1011},
            {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}},
        true, u"退药处方0000005554不属于本药房,不能撤消!"_s},
    {"external prescription dispensed", {}, u"SP_YF_WBCFFY_WBCFJK"_s,
        {{u"Popflag"_s, 0}, {u"Plsh000"_s, u"1001"_s}, {u"Pfyr000"_s, 1011}, {u"Pfhr000"_s, 1011}, {u"Pczy000"_s, 1011},
            {u"Pczyks0"_s, 402}, {u"Pcommit"_s, u"N"_s}},
        true, u"该外部处方不属于本药房,不能发药!"_s},
    {"external prescription written off", {}, u"SP_YF_CXWBCF_WBCFJK"_s,
        {{u"Plsh000"_s, u"1003"_s}, {u"Pczy000"_s, 1011}, {u"Pczyks0"_s, 402}, {u"Pcommit"_s, u"N"_s}}, true,
        u"该外部处方不属于本药房,不能冲销!"_s},
    {"requisition booked as a stock-in", {}, u"SP_YF_YPSLRKQR"_s,
        {{u"p_YPQLDH"_s, u"0000006601"_s}, {u"P_YFBMBH"_s, 402}, {u"P_QRRBH0"_s, 1011}}, false,
        u"YF004 申领单0000006601不属于本药房,不能入库!"_s},
    {"department requisition processed", {}, u"SP_YF_YFYPQLCL"_s,
        {{u"P_YFBMBH"_s, 402}, {u"P_YPQLDH"_s, u"0000008501"_s}, {u"P_CZYBH0"_s, 1011}}, false,
        u"YF004 请领单0000008501不属于本药房,不能处理!"_s},
    {"unit-dose line's delivery batch changed", {}, u"SP_YF_PSPC00_EDIT"_s,
        {{u"PYPQLPC"_s, 1}, {u"PNEWPC0"_s, u"X1"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}},
        false, u"YF004 请领批次1不属于本药房,不能调整配送批次!"_s},
    {"requisition copied", {}, u"SP_YF_YKQLD0_COPY"_s,
        {{u"PYPQLDH"_s, u"0000009701"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}}, true,
        u"请领单0000009701不属于本药房"_s},
    // A store's requisition edited by the materials store.
    {"requisition header edited by another store", {}, u"SP_YK_YPQLD0_EDIT"_s,
        {{u"POPFLAG"_s, 1}, {u"PQLDH00"_s, u"0000008601"_s}, {u"PCZY000"_s, 1031}, {u"PCZYKS0"_s, 502},
            {u"PCOMMIT"_s, u"N"_s}, {u"Psfyjd0"_s, u"Y"_s}},
        true, u"请领单0000008601不属于本库房,不能修改!"_s},
};

// Mostly the document and the department agree here and the operator is wrong, as when 1011
// dispenses for 401; 1099, who has left, gets the same words as staff of another pharmacy. A few
// rows still turn on the document, such as prescription 0000000002 charged for 402. In the
// transfer row 1001 does act for the receiving 401 and is refused all the same, because the right
// is asked for 402, which gives the stock. The last row looks its document up by the highest
// number, since its fixture's call chooses that number.
const DepartmentCase kOtherOperators[] = {
    {"401's stock-in confirmed by 402's staff", {}, u"SP_YF_YPRKD0_AUDIT"_s,
        {{u"PRKDH00"_s, u"0000000001"_s}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}}, true,
        u"操作员1011不属于本药房,不能确认!"_s},
    {"split-group stock-in", kSplitStockIn401, u"SP_YF_YPCFCL"_s,
        {{u"P_YFBMBH"_s, 401}, {u"P_RKDH00"_s, u"99000606"_s}, {u"P_QRR000"_s, 1011}}, false,
        u"YF004 操作员1011不属于本药房,不能确认!"_s},
    {"a staff member who has left", {}, u"SP_YF_YPRKD0_AUDIT"_s,
        {{u"PRKDH00"_s, u"0000000001"_s}, {u"PCZY000"_s, 1099}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}}, true,
        u"操作员1099不属于本药房,不能确认!"_s},
    {"outpatient dispensing", {}, u"SP_YF_MZCFCL"_s,
        {{u"P_CFLSH0"_s, u"0000000002"_s}, {u"P_CFJSZT"_s, u"2"_s}, {u"P_YFBMBH"_s, 401}, {u"P_CZYBH0"_s, 1011}}, false,
        u"YF004 操作员1011不属于本药房,不能发药!"_s},
    {"inpatient dispensing", {}, u"SP_YF_ZYCFCL"_s,
        {{u"P_CFLSH0"_s, u"0000000001"_s}, {u"P_CFJSZT"_s, u"2"_s}, {u"P_YFBMBH"_s, 402}, {u"P_CZYBH0"_s, 1001}}, false,
        u"YF004 操作员1001不属于本药房,不能发药!"_s},
    {"ward oral dispensing", {}, u"SP_YF_BQYZFY"_s,
        {{u"P_YFBMBH"_s, 402}, {u"P_BQBMBH"_s, 301}, {u"P_ZYID00"_s, 0}, {u"P_HZBZ00"_s, u"1"_s}, {u"P_CZYBH0"_s, 1001},
            {u"P_LYRBH0"_s, -1}},
        false, u"YF004 操作员1001不属于本药房,不能发药!"_s},
    {"unit-dose run", {}, u"SP_YF_BQFY00"_s,
        {{u"PBCFYID"_s, 1}, {u"PZYID00"_s, 70001}, {u"PYFBMBH"_s, 402}, {u"PBQBMBH"_s, 301}, {u"PCZY000"_s, 1001},
            {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}},
        true, u"操作员1001不属于本药房,不能摆药"_s},
    {"pharmacy service fee", {}, u"SP_YF_ZYYSFWF"_s,
        {{u"PYZID00"_s, u"1"_s}, {u"PYJKSBH"_s, 402}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 402},
            {u"PCOMMIT"_s, u"N"_s}},
        true, u"操作员1001不属于本药房,无法收取药事服务费"_s},
    {"return requests confirmed", kOtherWardReturn402, u"SP_YF_BQTYSQQR"_s,
        {{u"P_ZYH000"_s, u"ZY000001"_s}, {u"P_LYCZY0"_s, 1001}, {u"P_CZYBH0"_s, 1001}, {u"P_LYRBH0"_s, 1001},
            {u"P_YFBMBH"_s, 402}, {u"P_BQBMBH"_s, 301}},
        false, u"YF004 操作员1001不属于本药房,不能退药!"_s},
    {"borrowing rests converted", {}, u"SP_YF_JYHZZCKD"_s,
        {{u"PYFBMBH"_s, 402}, {u"PCKBMBH"_s, 201}, {u"PCKLXBH"_s, u"01"_s}, {u"PCKMXC0"_s, u"8701"_s},
            {u"PCZY000"_s, 1001}},
        true, u"操作员1001不属于本药房,不能转出库!"_s},
    {"return to the store reviewed", {}, u"SP_YF_YPTKCKQR"_s,
        {{u"p_RKDH00"_s, u"0000000003"_s}, {u"P_QRRBH0"_s, 1011}, {u"Pczyks0"_s, 401}}, true,
        u"操作员1011不属于本药房,不能审核!"_s},
    {"store confirmation by a pharmacist", {}, u"SP_YF_YPSLCKQR"_s,
        {{u"PYPQLDH"_s, u"0000009701"_s}, {u"PSYSPID"_s, 1}, {u"PQRRBH0"_s, 1001}, {u"PCZY000"_s, 1001},
            {u"PCZYKS0"_s, 501}, {u"PCOMMIT"_s, u"N"_s}},
        true, u"操作员1001不属于本库房,不能确认出库!"_s},
    {"unit-dose run finished", {}, u"SP_YF_BQFY00_CKQR"_s,
        {{u"PBCFYID"_s, 1}, {u"PYFBMBH"_s, 402}, {u"PBQBMBH"_s, 301}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401},
            {u"PCOMMIT"_s, u"N"_s}},
        true, u"摆药单不属于本药房,不能完成摆药"_s},
    {"request lines routed to a packing machine",
        "insert into YF_YZYPSQ_TEMP (ID0000, YZID00) values (99000620, 8801)"_sql, u"SP_YF_YZZDBY"_s,
        {{u"PID0000"_s, 99000620}, {u"PFLAG00"_s, u"1"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401},
            {u"PCOMMIT"_s, u"N"_s}},
        true, u"请领记录8801不属于本药房,不能转包药或转手工"_s},
    {"outpatient prescription charged and dispensed", {}, u"SP_YF_MZCFFY"_s,
        {{u"P_YFBMBH"_s, 402}, {u"P_CFLSH0"_s, u"0000000002"_s}, {u"P_CZYBH0"_s, 1011}, {u"P_FHRBH0"_s, 1011}}, false,
        u"YF004 处方0000000002不属于本药房,不能发药!"_s},
    {"another store's requisitions passed on", {}, u"SP_YF_QLDTOYJCKQLD"_s,
        {{u"Pypqldh"_s, u"0000008601"_s}, {u"Pyjckbm"_s, 501}, {u"Pczy000"_s, 1031}, {u"Pczyks0"_s, 502},
            {u"Pcommit"_s, u"N"_s}},
        true, u"申领单状态已发生变化或不是发往本库房的申领单!"_s},
    {"transfer made from the receiver's shortfall", {}, u"SP_YF_YFYPDBSC"_s,
        {{u"P_DRBMBH"_s, 401}, {u"P_DCBMBH"_s, 402}, {u"P_CZYBH0"_s, 1001}, {u"P_CKLXBH"_s, u"01"_s}}, false,
        u"YF004 操作员1001不属于本药房,不能生成调拨单!"_s},
    {"requisition made from the shortfall", {}, u"SP_YF_YPSLJHSC"_s,
        {{u"P_YKBMBH"_s, 501}, {u"P_YFBMBH"_s, 402}, {u"P_CZYBH0"_s, 1001}, {u"P_LYRBH0"_s, 1001}}, false,
        u"YF004 操作员1001不属于本药房,不能生成申领单!"_s},
    {"loan line given back", {}, u"yf_borrow_give_back_line"_s,
        {{u"P_CKDH00"_s, u"0000008701"_s}, {u"P_YPCKPC"_s, 8701}, {u"P_QTY"_s, 1}, {u"P_RESTOCK"_s, u"Y"_s},
            {u"P_CZY000"_s, 1001}},
        false, u"YF004 操作员1001不属于本药房,不能归还!"_s},
    {"loan slip given back", {}, u"yf_borrow_give_back_slip"_s,
        {{u"P_CKDH00"_s, u"0000008701"_s}, {u"P_YFBMBH"_s, 402}, {u"P_RESTOCK"_s, u"Y"_s}, {u"P_CZY000"_s, 1001}},
        false, u"YF004 操作员1001不属于本药房,不能归还!"_s},
    {"loans given back by a summary", {}, u"yf_borrow_give_back_summary"_s,
        {{u"P_YFBMBH"_s, 402}, {u"P_CKBMBH"_s, 201}, {u"P_YPNM00"_s, u"1001"_s}, {u"P_CZY000"_s, 1001}}, false,
        u"YF004 操作员1001不属于本药房,不能归还!"_s},
    {"summary give-back withdrawn", "call yf_borrow_give_back_summary(402, 202, '1002', 1011, null)"_sql, {}, {}, false,
        u"YF004 操作员1001不属于本药房,不能删除!"_s,
        "do $$ declare v_no varchar; begin"
        " select max(RKDH00) into v_no from YF_YPRKD0 where YFBMBH = 402 and RKBMBH = 202 and RKLXBH = '11';"
        " call yf_borrow_give_back_withdraw(v_no, 1001); end $$"_sql,
        u"yf_borrow_give_back_withdraw"_s},
};

// Nobody is signed in on the connection, so the routines have only the operator and department
// passed to them to judge by. Run the table whole and in order, since later rows use what earlier
// ones planted.
TEST_F(DepartmentChecks, AnotherDepartmentsDocumentIsRefusedAndNothingMoves)
{
    for (const DepartmentCase& c : kOtherDepartments) {
        SCOPED_TRACE(c.what);
        if (!c.fixture.IsEmpty())
            db->Exec(c.fixture);
        // Taken after the fixture, because some fixtures book stock themselves:
        // kConfirmedStockIn402 brings in a box for 402, which would otherwise show as a
        // difference.
        const QString before = Books();
        // An expectation rather than an assertion, so one failing row does not hide the others. A
        // row that went through has changed the books for the rows after it, though, so the first
        // failure is the one to look at first.
        EXPECT_EQ(Call(c.procedure, c.params, c.flagged, c.statement), c.refusal);
        EXPECT_EQ(Books(), before);
    }
}

// No row here names a document planted by the other table, so this test can be run by itself. Its
// fixtures are planted in the same database, which is why they too keep to numbers and request
// lines of their own.
TEST_F(DepartmentChecks, AnOperatorWhoDoesNotActForTheDepartmentIsRefusedAndNothingMoves)
{
    for (const DepartmentCase& c : kOtherOperators) {
        SCOPED_TRACE(c.what);
        if (!c.fixture.IsEmpty())
            db->Exec(c.fixture);
        // The fixtures of this table also go through real routines, for instance a summary
        // give-back booked by 1011 for 402, so the starting point is the state they leave.
        const QString before = Books();
        EXPECT_EQ(Call(c.procedure, c.params, c.flagged, c.statement), c.refusal);
        EXPECT_EQ(Books(), before);
    }
}

// Routines that take the department from the workstation's sign-in alone, called by a workstation signed in for
// another one: 1001 at 401 on 402's documents, 1011 at 402 on 401's.
struct WorkstationCase
{
    // Staff and department that the session signs in as. They must differ from the department the
    // statement touches, as with 1001 at 401 against 402's deliveries, or the call would be a
    // rightful one.
    int staff;
    int dept;
    // Given as a statement with the routine named beside it, because the arguments include an
    // array and typed nulls or the routine is a function to be selected. Without that name the
    // catalogue test below would not know the routine had been tried.
    DepartmentCase call;
};

// These routines take no operator, so the refusals carry no staff number. The documents are loaded
// with the database and no row needs a fixture.
const WorkstationCase kOtherWorkstations[] = {
    {1001, 401,
        {"delivered quantities read from the store", {}, {}, {}, false, u"YF004 操作员不属于本药房,不能更新实发数量!"_s,
            "call SP_YF_GXSFSL(402, '20260101', '20271231')"_sql, u"SP_YF_GXSFSL"_s}},
    {1001, 401,
        {"returns to the store read back", {}, {}, {}, false, u"YF004 操作员不属于本药房,不能同步退库单!"_s,
            "call SP_YF_TBDYTKD(402)"_sql, u"SP_YF_TBDYTKD"_s}},
    {1011, 402,
        {"confirmed stock-in retyped", {}, {}, {}, false, u"YF004 操作员不属于本药房,不能修改入库类型!"_s,
            "call yf_stock_rekind(401, '0000008402', array[1]::numeric[], '20261201', 'RK01', 'RK02', null, null)"_sql,
            u"yf_stock_rekind"_s}},
    {1001, 401,
        {"stock-out's retail prices from the register", {}, {}, {}, false, u"YF004 单据不属于本科室,不能修改!"_s,
            "select yf_stock_out_retail_prices('0000000002')"_sql, u"yf_stock_out_retail_prices"_s}},
};

TEST_F(DepartmentChecks, AWorkstationOfAnotherDepartmentIsRefusedAndNothingMoves)
{
    for (const WorkstationCase& w : kOtherWorkstations) {
        const DepartmentCase& c = w.call;
        SCOPED_TRACE(c.what);
        if (!c.fixture.IsEmpty())
            db->Exec(c.fixture);
        // Signs in before the snapshot, so anything the sign-in itself writes is not held against
        // the call.
        SignInAsWorkstation(*db, *module, w.staff, w.dept);
        const QString before = Books();
        EXPECT_EQ(Call(c.procedure, c.params, c.flagged, c.statement), c.refusal);
        EXPECT_EQ(Books(), before);
        // The sign-in belongs to the session, so the next row gets a new connection instead of
        // inheriting the staff and department of this one.
        module = db->Connect();
    }
}

// Every entry routine with the owner's rights that writes a document or its lines, read from the catalogue, is
// tried above as the wrong party, or writes with the caller's rights (yf_caller_routines), where the guards keep
// the workstation's rules for it: a new one that skips the department check fails here until it has its case.
TEST_F(DepartmentChecks, EveryOwnersRoutineThatWritesADocumentIsTriedAsTheWrongParty)
{
    // Kept in lower case, because PostgreSQL folds unquoted routine names to lower case in pg_proc
    // while the rows write most of theirs in capitals.
    QSet<QString> tried;
    // The named routine goes before the procedure, since a row that runs a statement has no
    // procedure. The plain update of a stock-out has neither and adds an empty string, which
    // matches no routine.
    const auto tryOf = [&tried](const DepartmentCase& c) {
        tried.insert((c.routine.isEmpty() ? c.procedure : c.routine).toLower());
    };
    for (const DepartmentCase& c : kOtherDepartments)
        tryOf(c);
    for (const DepartmentCase& c : kOtherOperators)
        tryOf(c);
    for (const WorkstationCase& w : kOtherWorkstations)
        tryOf(w.call);
    QStringList missing;
    // Looks for an insert, update or delete of a document or lines table in the routine's own
    // text, whatever its case; writes made through another routine are not followed here. The \M
    // ends the match at the end of a word, and as an underscore counts as part of a word, a write
    // to YF_YPPDMX_TEMP is not taken for one to YF_YPPDMX. A routine that writes several tables is
    // listed once.
    const QString writers = db->Scalar(
        "select string_agg(distinct p.proname, ',' order by p.proname) from pg_proc p"
        " join yf_table_map() m on m.kind in ('document', 'lines')"
        " where p.pronamespace = 'public'::regnamespace and p.prosecdef and p.proname = any (yf_module_routines())"
        "   and p.prosrc ~* ('(insert\\s+into|update|delete\\s+from)\\s+(public\\.)?' || m.tab || '\\M')"_sql);
    // Needed because an empty answer would pass: splitting an empty string gives one empty name,
    // and the plain statement's row has put just that into the set of tried names.
    ASSERT_FALSE(writers.isEmpty());
    for (const QString& r : writers.split(u','))
        if (!tried.contains(r))
            missing << r;
    // Joined into one string so that a failure names the routines that still need a row.
    EXPECT_EQ(missing.join(u", "_s), QString());
    // The routines that write with the caller's rights do so indeed.
    EXPECT_EQ(db->Scalar("select coalesce(string_agg(p.proname, ','), '') from pg_proc p"
                         " where p.pronamespace = 'public'::regnamespace and p.prosecdef"
                         "   and upper(p.proname) = any (yf_caller_routines())"_sql),
        QString());
    // Two known names, one of a pharmacy and one of a store, show that the rows were collected and
    // lowered as the comparison expects.
    EXPECT_TRUE(tried.contains(u"sp_yf_ypckmx_edit"_s) && tried.contains(u"sp_yk_ypqld0_edit"_s));
}

// Who may act for a department is decided in one place, yf_department_refusal. Every routine the module's role
// may run with the owner's rights that writes a table whose guards keep a department (a document, its lines, a
// register with a guard; not a session's own work rows), in its own text or in a routine of the schema it calls,
// asks that rule on the way: read from the catalogue, the routines' text without comments and what each calls by
// name. Answers how many such routines there are and those of them that do not ask it.
const Sql kRoutinesWithoutTheRule = R"(
with recursive procs as (
  select p.oid, p.proname, p.prosecdef, regexp_replace(lower(p.prosrc), '--[^\n]*', '', 'g') src from pg_proc p
   where p.pronamespace = 'public'::regnamespace
     and not exists (select 1 from pg_depend d where d.classid = 'pg_proc'::regclass and d.objid = p.oid
                                                 and d.deptype = 'e')),
calls as (
  select distinct a.proname caller, m[1] callee from procs a
   cross join lateral regexp_matches(a.src, '(?<![a-z0-9_.])([a-z_][a-z0-9_]*)\s*\(', 'g') m
   where exists (select 1 from procs b where b.proname = m[1])),
writes as (
  select distinct a.proname, m[1] tab from procs a
   cross join lateral regexp_matches(a.src, '(?:insert\s+into|update|delete\s+from)\s+(?:public\.)?([a-z_][a-z0-9_]*)',
                                     'g') m
   join yf_table_map() t on t.tab = m[1]
  where t.kind in ('document', 'lines') or t.kind = 'register' and t.guards ~ 'yf_guard_'),
reach (entry, name) as (
  select proname, proname from procs where prosecdef and has_function_privilege(:ROLE, oid, 'execute')
  union
  select r.entry, c.callee from reach r join calls c on c.caller = r.name),
writers as (
  select r.entry, bool_or(p.src ~ '\myf_department_refusal\s*\(') asks from reach r join procs p on p.proname = r.name
   group by r.entry
  having bool_or(exists (select 1 from writes w where w.proname = r.name)))
select count(*) || ' ' || coalesce(string_agg(entry, ',' order by entry) filter (where not asks), '') from writers
)"_sql;

// Complements the tables above: they show how a routine answers one wrong party, while this reads
// whether the rule is called at all. The query starts from each routine the role may run, follows
// the calls by name through any depth, and takes the routine as asking when the rule is called in
// any text it reaches. Routines that call each other do not make it endless, because its union
// drops pairs it already has.
TEST_F(DepartmentChecks, EveryOwnersRoutineThatWritesAGuardedTableAsksTheOneRule)
{
    // The owner's connection, because functions are created below. The query must run on this same
    // connection, since the planted functions are not committed and no other session would see
    // them.
    const std::unique_ptr<Database> owner = db->ConnectAsOwner();
    // Answers a count, a space and the names joined by commas, such as "60 yf_a,yf_b" for sixty
    // writers of which two do not ask. With none left over, the part after the space is empty.
    const auto without = [&owner]() {
        Query q(kRoutinesWithoutTheRule, owner.get());
        // The right to execute is asked for the module's role by name; the query itself runs as
        // the owner, whose own rights would let in routines the module cannot call.
        q.ParamByName(u"ROLE"_s).SetAsString(TestDatabase::ModuleRole());
        q.Open();
        return q.Fields(0).AsString();
    };
    // The catalogue finds them (about sixty), and each asks the rule but one: the review's price update asks in its
    // update's own condition whether the session signed in for the document's pharmacy (yf_signed_by_session), as
    // the rule does for a session, since a call of the rule there costs the update about what its goal leaves
    // (bench/checks). It is tried as the wrong workstation above.
    const QString alone = u"yf_stock_out_retail_prices"_s;
    const QString found = without();
    // A floor under the search: if the patterns stopped matching the routines' text, the list of
    // offenders would be short or empty for the wrong reason.
    EXPECT_GT(found.section(u' ', 0, 0).toInt(), 50);
    // Compared for equality, so it holds in both directions: a new routine that does not ask fails
    // here, and so does the exception itself once it asks the rule, which keeps the exception from
    // outliving its reason.
    EXPECT_EQ(found.section(u' ', 1), alone);

    // Planted in this transaction: a routine the module's role may run that confirms any pharmacy's stock-out,
    // and one that asks the rule through a helper of its own.
    Transaction planted(owner.get());
    // Must be found: it runs with the owner's rights, writes a document table and asks nothing. It
    // is only read from the catalogue and never called.
    owner->Execute(u"create function yf_planted_confirm(p_no varchar) returns void language plpgsql security definer"
                   " as $$ begin update YF_YPCKD0 set CKZT00 = '1' where CKDH00 = p_no; end $$"_sql);
    // Without the owner's rights this one is no entry of its own and is met only through its
    // caller. It holds the only mention of the rule for the function below.
    owner->Execute(u"create function yf_planted_helper(p_no varchar) returns varchar language plpgsql as $$"
                   " begin return yf_department_refusal('出库单' || p_no, 401, 401, 1001); end $$"_sql);
    // Must not be found. Its own text never names the rule, so it passes only if the search really
    // goes on into the routines it calls.
    owner->Execute(u"create function yf_planted_asking(p_no varchar) returns void language plpgsql security definer"
                   " as $$ begin if yf_planted_helper(p_no) is null then"
                   " update YF_YPCKD0 set CKZT00 = '1' where CKDH00 = p_no; end if; end $$"_sql);
    // The search leaves out routines the role may not execute, so without the grant the planted
    // ones might go unseen and the check below would prove nothing. The helper needs no grant, as
    // it is not to be an entry.
    Sql grant = u"grant execute on function yf_planted_confirm(varchar), yf_planted_asking(varchar) to "_sql;
    // A role name is an identifier and cannot be bound as a parameter, so it is added to the
    // statement's text as a plain name.
    grant += Sql::PlainName(TestDatabase::ModuleRole());
    owner->Execute(grant);
    // The names come sorted, so the planted one stands before the exception:
    // "yf_planted_confirm,yf_stock_out_retail_prices". The absence of yf_planted_asking is the
    // other half of the result.
    EXPECT_EQ(without().section(u' ', 1), u"yf_planted_confirm,"_s + alone);
    // PostgreSQL creates functions and grants rights within the transaction, so the rollback takes
    // them all away. The line after checks this, as a leftover would stay in the suite's database.
    planted.Rollback();
    EXPECT_EQ(without().section(u' ', 1), alone);
}

// The checks take the department's own staff and the staff it grants (1003 acts for 401 and 402).
TEST_F(DepartmentChecks, StaffGrantedTheDepartmentStillBookItsDocuments)
{
    // A stock-out of 402 like the refused DC00000002, one box of 24, under fresh numbers. It gives
    // the refusals their meaning: the same routine does book when the operator may act for the
    // pharmacy.
    db->Exec(
        "insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000)"
        " values ('DC00000090', 402, 201, '01', 1011, '0', '20261201', '08:00:00', -1);"
        "insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00,"
        " PFDJ00, CKJE00, YKRKPC, CXBZ00) values (99000690, 'DC00000090', 1001, '阿莫西林胶囊', '0.25g*24粒', '盒',"
        " 24, 1, 10, 12, 11, 12, 0, 'Z')"_sql);
    // Read just before the call and compared as a difference, because the level itself depends on
    // what was loaded and on what earlier tests' fixtures booked for 402.
    const QString stock = db->Scalar("select YKKCSL from YF_YPKCXX where YFBMBH = 402 and YPNM00 = 1001"_sql);
    EXPECT_EQ(
        Call(u"SP_YF_YPCKD0_AUDIT"_s,
            {{u"PCKDH00"_s, u"DC00000090"_s}, {u"PCZY000"_s, 1003}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}}, true),
        u""_s);
    // State '1' alone would not tell who confirmed; the second figure shows that the granted 1003
    // is recorded, not the 1011 who entered the slip.
    EXPECT_EQ(db->Scalar("select CKZT00 || ' ' || QRR000 from YF_YPCKD0 where CKDH00 = 'DC00000090'"_sql), u"1 1003"_s);
    // One box at 24 to the box lowers the stock by 24. The database does the subtraction in
    // numeric, with the earlier level cast back from text, so no rounding enters.
    EXPECT_EQ(db->Scalar("select YKKCSL - cast(:S as numeric) from YF_YPKCXX where YFBMBH = 402 and YPNM00 = 1001"_sql,
                  {{u"S"_s, stock}}),
        u"-24"_s);
}

} // namespace
