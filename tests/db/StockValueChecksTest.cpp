// Procedures that move stock or set a price check their own values: called as the module's role with values
// no window sends, they refuse in the system's words and leave the books as they were, while movements that
// are negative by their kind (stock-outs, count deficits) still go through.

#include "Books.h"
#include "Database.h"
#include "QtPrinters.h"
#include "Refusal.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Runs stock and price procedures against one database that the whole suite shares, and checks
// both what they answer and what they leave behind. A refusal test seeds a document if the
// procedure needs one, marks the books, makes the call on the module's or the owner's connection,
// then compares the refusal text and asks the books whether anything moved. The mark has to come
// after the seeding and before the call, or the comparison covers the wrong span. Nothing is
// rolled back between tests, so document and sheet numbers must stay unique across them and
// accepted movements carry over.
class StockValueChecks : public ::testing::Test
{
protected:
    // Built once for the suite; the tests commit into it, so each one starts from whatever the
    // earlier ones left.
    static void SetUpTestSuite() { db = new TestDatabase; }
    static void TearDownTestSuite()
    {
        // By this point the last fixture object is gone and its two connections with it, so no
        // connection outlives the database object.
        delete db;
        db = nullptr;
    }
    // New connections for each test, so session state or an open transaction on one cannot reach
    // the next test. The module's connection makes the calls a window could make; the owner's is
    // for inner routines that the module's role may not call.
    void SetUp() override
    {
        module = db->Connect();
        owner = db->ConnectAsOwner();
    }

    // Nothing booked since the books were marked: no stock, ledger row, batch record, price or money moved, and
    // the books hold.
    static void ExpectNothingBooked(const ::Books& books)
    {
        // Both answers are texts that are empty when there is nothing to report, so a failing
        // comparison prints what moved or which rule of the books broke.
        EXPECT_EQ(books.Booked(), QString());
        EXPECT_EQ(BooksReport(books), QString());
    }

    // Runs the procedure on the module's connection and commits what it left: "" when it went through, else
    // its refusal (the message of a flag answering 0, or the user text of what it raised).
    QString Call(const QString& name, const QVariantMap& params, bool flagged, Database* on = nullptr)
    {
        // A default argument cannot name a member, so null stands for the module's connection.
        if (!on)
            on = module.get();
        QString answer;
        try {
            // Every value goes in as text, which is how a test can hand over NaN or 1e308 as
            // written. With `flagged` set, the outcome is read from PZXCGBZ and the message from
            // PTSXX00; without it, only a raised error counts as a refusal.
            StoredProc proc(name, on);
            for (auto it = params.begin(); it != params.end(); ++it)
                proc.ParamByName(it.key()).SetAsString(it.value().toString());
            proc.ExecProc();
            if (flagged && proc.ParamByName(u"PZXCGBZ"_s).AsString() != u"1"_s)
                answer = proc.ParamByName(u"PTSXX00"_s).AsString();
        } catch (const DbError& e) {
            // A raised refusal comes back with its code in front, as in "YF006 ...", while a
            // flagged one is PTSXX00 as it stands. The expected texts in the tests therefore also
            // fix which of the two ways a procedure refuses.
            answer = CodedRefusal(e);
        }
        // Sent after a refusal too. If the procedure only answered with its flag, anything it had
        // already written becomes permanent and the books can see it; if it raised inside a
        // transaction, PostgreSQL ends that transaction as a rollback. Without this a partial
        // booking could stay hidden in the open transaction, and the next case on the same
        // connection would start inside it.
        on->Execute(u"COMMIT"_sql);
        return answer;
    }

    // Runs the statement through SQL text (its values reach the server as they are, as a document's routine
    // may pass them on) and commits what it left: "" or what it raised, with its code.
    static QString Statement(Database& on, const Sql& sql, const QVariantMap& params)
    {
        QString answer;
        // Unlike Call, this knows no answer flag: a statement that does not raise counts as gone
        // through.
        try {
            on.Execute(sql, params);
        } catch (const DbError& e) {
            answer = CodedRefusal(e);
        }
        // Commits for the same reason as Call does: whatever a refused statement left must be
        // visible to the books.
        on.Execute(u"COMMIT"_sql);
        return answer;
    }
    QString Statement(const Sql& sql, const QVariantMap& params) { return Statement(*module, sql, params); }
    // The pharmacy stock routine for 1001 at 401, a line of the document VC1; only the documents' routines
    // call it, so it runs as the owner here.
    QString Move(const QString& quantity, const QString& batch, const QString& kind, const QString& sourceKind = {},
        const QString& sourceLine = {})
    {
        // The quantity is signed and in dose units: 24 puts in one box of 24 capsules, -24 takes
        // one out. Document, line and caller are fixed, so a case varies only quantity, batch,
        // kind and source. The source kind and source line belong together and stay empty unless a
        // test names them.
        return Statement(*owner, "call SP_YF_KCBD00(401, 1001, :Q, :B, :K, 'VC1', 1, 1001, 'SP_TEST', :SK, :SL)"_sql,
            {{u"Q"_s, quantity}, {u"B"_s, batch}, {u"K"_s, kind}, {u"SK"_s, sourceKind}, {u"SL"_s, sourceLine}});
    }

    QString ConfirmStockIn(const QString& no)
    {
        // The department 401 is the one StockIn writes into the header. The flag goes in as 0, so
        // an answer of 1 has to come from the procedure itself. PCOMMIT is N because Call sends
        // the COMMIT afterwards.
        return Call(u"SP_YF_YPRKD0_AUDIT"_s,
            {{u"PRKDH00"_s, no}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}, {u"PZXCGBZ"_s, 0}},
            true);
    }
    // An entered stock-in of 401: one line of 1001 into its batch A2401 (store batch 1), per box of 24 unless
    // another factor is given; no wholesale price when it is "".
    static void StockIn(const QString& no, const QString& boxes, const QString& retail, const QString& purchase,
        const QString& factor = u"24"_s, const QString& wholesale = u"11"_s)
    {
        // The header is entered with state '0', the state a refused confirmation must leave in
        // place.
        db->Exec("insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, LYR000)"
                 " values (:N, 401, 9001, '01', '0', 1001, '20261201', '08:00:00', -1)"_sql,
            {{u"N"_s, no}});
        // Numbers travel as text and the server casts them, because numeric can hold NaN and the
        // infinities. An empty string becomes null through nullif, which is how a case leaves a
        // value out.
        db->Exec("insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00,"
                 " LSDJ00, PFDJ00, SCPH00, YPSXRQ, YKRKPC) values (nextval('SQ_YF_YPRKMX_YPRKPC'), :N, 1001,"
                 " '阿莫西林胶囊', '0.25g*24粒', cast(nullif(:Q, '') as numeric), '盒',"
                 " cast(nullif(:F, '') as numeric), cast(nullif(:G, '') as numeric),"
                 " cast(nullif(:L, '') as numeric), cast(nullif(:W, '') as numeric), 'A2401', '20270228', 1)"_sql,
            {{u"N"_s, no}, {u"Q"_s, boxes}, {u"L"_s, retail}, {u"G"_s, purchase}, {u"F"_s, factor},
                {u"W"_s, wholesale}});
    }
    static QString StockInState(const QString& no)
    {
        return db->Scalar("select RKZT00 from YF_YPRKD0 where RKDH00 = :N"_sql, {{u"N"_s, no}});
    }

    // Static, so the suite-level setup and the static helpers reach it without a fixture object.
    static inline TestDatabase* db = nullptr;
    std::unique_ptr<Database> module;
    std::unique_ptr<Database> owner;
};

// Each case spoils one value of an otherwise ordinary line, so the refusal shows which check
// caught it. The quantity's sign is judged before its range: -Infinity is answered as negative,
// while NaN, which PostgreSQL sorts above every number, is answered as out of range. A negative
// price has no wording of its own and gets the range message. A factor of 25 is refused although
// it is finite and positive, since it is not a unit of this drug.
TEST_F(StockValueChecks, AStockInWithValuesNoWindowSendsIsRefusedBeforeAnythingIsBooked)
{
    // The strings are positional and all of one type, so a swapped pair would compile. A case
    // writes factor and wholesale only when they differ from the defaults. Numbers 11 and 27 are
    // missing from the list because later tests confirm those stock-ins successfully.
    const struct
    {
        const char* no;
        QString boxes, retail, purchase, refusal, factor = u"24"_s, wholesale = u"11"_s;
    } cases[] = {
        {"VC00000001", u"-2"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的入库数量不能为负!"_s},
        {"VC00000002", u"-0.5"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的入库数量不能为负!"_s},
        {"VC00000003", u"1e308"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的入库数量超过有效范围[0..999999999]!"_s},
        {"VC00000004", u"2"_s, u"-12"_s, u"10"_s, u"阿莫西林胶囊的零售价超过有效范围[0..999999999]!"_s},
        {"VC00000005", u"2"_s, u"1e308"_s, u"10"_s, u"阿莫西林胶囊的零售价超过有效范围[0..999999999]!"_s},
        {"VC00000006", u"2"_s, u"12"_s, u"-0.01"_s, u"阿莫西林胶囊的购进价超过有效范围[0..999999999]!"_s},
        {"VC00000007", u"2"_s, u"12"_s, u"NaN"_s, u"阿莫西林胶囊的购进价超过有效范围[0..999999999]!"_s},
        {"VC00000008", u"NaN"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的入库数量超过有效范围[0..999999999]!"_s},
        {"VC00000009", u"Infinity"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的入库数量超过有效范围[0..999999999]!"_s},
        {"VC00000010", u"-Infinity"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的入库数量不能为负!"_s},
        {"VC00000012", {}, u"12"_s, u"10"_s, u"阿莫西林胶囊的入库数量不能为空!"_s},
        {"VC00000013", u"0.0000001"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的入库数量无效!"_s},
        {"VC00000014", u"2"_s, {}, u"10"_s, u"阿莫西林胶囊的零售价不能为空!"_s},
        {"VC00000015", u"2"_s, u"Infinity"_s, u"10"_s, u"阿莫西林胶囊的零售价超过有效范围[0..999999999]!"_s},
        {"VC00000016", u"2"_s, u"NaN"_s, u"10"_s, u"阿莫西林胶囊的零售价超过有效范围[0..999999999]!"_s},
        {"VC00000017", u"2"_s, u"12"_s, {}, u"阿莫西林胶囊的购进价不能为空!"_s},
        {"VC00000018", u"2"_s, u"12"_s, u"-Infinity"_s, u"阿莫西林胶囊的购进价超过有效范围[0..999999999]!"_s},
        {"VC00000019", u"2"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的批发价超过有效范围[0..999999999]!"_s, u"24"_s,
            u"NaN"_s},
        {"VC00000020", u"2"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的批发价超过有效范围[0..999999999]!"_s, u"24"_s,
            u"Infinity"_s},
        // "2 boxes" of a unit no drug has: two thousand million capsules.
        {"VC00000021", u"2"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的单位换算无效!"_s, u"1e9"_s},
        {"VC00000022", u"2"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的单位换算无效!"_s, u"1e308"_s},
        {"VC00000023", u"2"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的单位换算无效!"_s, u"Infinity"_s},
        {"VC00000024", u"2"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的单位换算无效!"_s, u"NaN"_s},
        {"VC00000025", u"2"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的单位换算无效!"_s, u"25"_s},
        {"VC00000026", u"2"_s, u"12"_s, u"10"_s, u"入库单VC00000026的药品阿莫西林胶囊没有单位换算!"_s, u"-Infinity"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no);
        const QString no = QString::fromLatin1(c.no);
        // Seeded before the books are marked, so that what is compared is the work of the
        // confirmation alone.
        StockIn(no, c.boxes, c.retail, c.purchase, c.factor, c.wholesale);
        const ::Books books(*db);
        EXPECT_EQ(ConfirmStockIn(no), c.refusal);
        ExpectNothingBooked(books);
        // The document must still be entered: since Call commits, a confirmation that set the
        // state before refusing would show here.
        EXPECT_EQ(StockInState(no), u"0"_s);
    }
}

// The cases also fix the order of the checks: a return of -24 without a source is refused for its
// quantity, and a return of 24 without one for the missing source. Even 1000000000 gets the source
// message.
TEST_F(StockValueChecks, TheStockRoutineRefusesQuantitiesNoDocumentKindCanMove)
{
    // The expected refusals name a movement by its kind's text, such as 申领入库 for RK01, so these
    // kinds must exist before the first call. A kind that is already there is kept as it is.
    db->Exec("insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('RK01', '申领入库'), ('CK01', '科室领药'),"
             " ('CKCX', '出库冲销')"
             " on conflict (BDLXBH) do nothing"_sql);
    // Kind P is refused here only for size, never for sign, because a count may go either way. The
    // lower limit applies to the absolute value: -0.00009 is refused, while 0.0001 in either
    // direction goes through in the last test.
    const struct
    {
        QString quantity, batch, kind, refusal;
    } cases[] = {
        {u"NaN"_s, {}, u"MZTY"_s, u"YF006 阿莫西林胶囊的门诊退药数量无效!"_s},
        {u"Infinity"_s, {}, u"P"_s, u"YF006 阿莫西林胶囊的盘点数量无效!"_s},
        {u"-Infinity"_s, {}, u"P"_s, u"YF006 阿莫西林胶囊的盘点数量无效!"_s},
        {u"1e308"_s, u"1"_s, u"P"_s, u"YF006 阿莫西林胶囊的盘点数量无效!"_s},
        {u"-1e308"_s, {}, u"MZFY"_s, u"YF006 阿莫西林胶囊的门诊发药数量无效!"_s},
        // The kind fixes the direction: a stock-in, a return and a reversal of a stock-out put in; a
        // dispensing and a stock-out take out.
        {u"-48"_s, u"1"_s, u"RK01"_s, u"YF006 阿莫西林胶囊的申领入库数量无效!"_s},
        {u"-24"_s, {}, u"MZTY"_s, u"YF006 阿莫西林胶囊的门诊退药数量无效!"_s},
        {u"-24"_s, {}, u"CKCX"_s, u"YF006 阿莫西林胶囊的出库冲销数量无效!"_s},
        {u"24"_s, u"1"_s, u"MZFY"_s, u"YF006 阿莫西林胶囊的门诊发药数量无效!"_s},
        {u"24"_s, u"1"_s, u"CK01"_s, u"YF006 阿莫西林胶囊的科室领药数量无效!"_s},
        // No quantity, and less than the smallest a line moves (0.0001 capsule).
        {{}, u"1"_s, u"P"_s, u"YF006 阿莫西林胶囊的盘点数量无效!"_s},
        {u"0.0000001"_s, u"1"_s, u"P"_s, u"YF006 阿莫西林胶囊的盘点数量无效!"_s},
        {u"-0.00009"_s, {}, u"MZFY"_s, u"YF006 阿莫西林胶囊的门诊发药数量无效!"_s},
        {u"0.0000001"_s, u"1"_s, u"RK01"_s, u"YF006 阿莫西林胶囊的申领入库数量无效!"_s},
        {u"-0.0000001"_s, u"1"_s, u"CK01"_s, u"YF006 阿莫西林胶囊的科室领药数量无效!"_s},
        // A return or a reversal moves back what its source line moved: without it, nothing bounds it.
        {u"24"_s, {}, u"MZTY"_s, u"P0001 阿莫西林胶囊的门诊退药没有原单据明细!"_s},
        {u"1000000000"_s, {}, u"MZTY"_s, u"P0001 阿莫西林胶囊的门诊退药没有原单据明细!"_s},
        {u"24"_s, {}, u"CKCX"_s, u"P0001 阿莫西林胶囊的出库冲销没有原单据明细!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.kind + u" "_s + c.quantity).toStdString());
        // Marked anew for each case, so a movement is reported under the case that caused it.
        const ::Books books(*db);
        EXPECT_EQ(Move(c.quantity, c.batch, c.kind), c.refusal);
        ExpectNothingBooked(books);
    }
    // A source line named by its id alone is no source either.
    const ::Books books(*db);
    // The kind is left empty and only the line id is given.
    EXPECT_EQ(Move(u"24"_s, {}, u"MZTY"_s, {}, u"1"_s), u"P0001 阿莫西林胶囊的门诊退药没有原单据明细!"_s);
    ExpectNothingBooked(books);
}

// Calls the repricing routine directly, without a price change document. A case has one unusable
// price among four, so the name in the refusal (old or new, retail or purchase) tells which
// argument was rejected.
TEST_F(StockValueChecks, ARepriceRefusesNoPriceAndBoundlessPricesAndLeavesTheBatches)
{
    const struct
    {
        // The order is that of the routine's arguments: old and new retail, then old and new
        // purchase price.
        QString oldRetail, newRetail, oldBuy, newBuy, refusal;
    } cases[] = {
        {u"12"_s, {}, u"10"_s, u"10"_s, u"YF006 阿莫西林胶囊的现零售价为无效数据!"_s},
        {u"12"_s, u"NaN"_s, u"10"_s, u"10"_s, u"YF006 阿莫西林胶囊的现零售价为无效数据!"_s},
        {u"12"_s, u"Infinity"_s, u"10"_s, u"10"_s, u"YF006 阿莫西林胶囊的现零售价为无效数据!"_s},
        {{}, u"13"_s, u"10"_s, u"10"_s, u"YF006 阿莫西林胶囊的原零售价为无效数据!"_s},
        {u"NaN"_s, u"13"_s, u"10"_s, u"10"_s, u"YF006 阿莫西林胶囊的原零售价为无效数据!"_s},
        {u"-Infinity"_s, u"13"_s, u"10"_s, u"10"_s, u"YF006 阿莫西林胶囊的原零售价为无效数据!"_s},
        {u"12"_s, u"13"_s, u"Infinity"_s, u"11"_s, u"YF006 阿莫西林胶囊的原购进价为无效数据!"_s},
        {u"12"_s, u"13"_s, u"10"_s, u"NaN"_s, u"YF006 阿莫西林胶囊的现购进价为无效数据!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.oldRetail + u" "_s + c.newRetail + u" "_s + c.oldBuy + u" "_s + c.newBuy).toStdString());
        const ::Books books(*db);
        // An inner routine, not the module's to call: the routines that reprice call it as its owner.
        const QString refusal = Statement(*owner,
            "select yf_stock_reprice(1001, cast(nullif(:OR, '') as numeric), cast(nullif(:NR, '') as numeric),"
            " cast(nullif(:OB, '') as numeric), cast(nullif(:NB, '') as numeric), 'VR1', 1, 1001, '20261201',"
            " '08:00:00')"_sql,
            {{u"OR"_s, c.oldRetail}, {u"NR"_s, c.newRetail}, {u"OB"_s, c.oldBuy}, {u"NB"_s, c.newBuy}});
        EXPECT_EQ(refusal, c.refusal);
        ExpectNothingBooked(books);
        // Asks the batch table itself about the missing new price. A null written there would
        // stick, because a later reprice looks for batches by their old price and null equals
        // nothing in SQL.
        EXPECT_EQ(db->Scalar("select count(*) from YF_PCKCMX where YPNM00 = 1001 and LSDJ00 is null"_sql), u"0"_s);
    }
}

// All six cases get the same answer, whether quantity or factor is the odd value, because it is
// their product that cannot be moved. 0.0000001 boxes of 24 make 0.0000024 capsules, below the
// smallest movement of 0.0001; 1 box of 1e9 makes 1000000000; NaN in either place makes NaN. A
// stock-in differs here, as it has a separate refusal for the unit.
TEST_F(StockValueChecks, AStockOutOrLossWhoseQuantityTheStockCannotTakeIsRefusedBeforeAnythingIsBooked)
{
    const struct
    {
        const char* no;
        QString type, quantity, factor;
    } cases[] = {
        {"VO00000001", u"04"_s, u"0.0000001"_s, u"24"_s},
        {"VO00000002", u"04"_s, u"NaN"_s, u"24"_s},
        {"VO00000003", u"04"_s, u"Infinity"_s, u"24"_s},
        {"VO00000004", u"04"_s, u"1"_s, u"NaN"_s},
        {"VO00000005", u"01"_s, u"1"_s, u"1e9"_s},
        {"VO00000006", u"01"_s, u"0.000001"_s, u"1"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no);
        const QString no = QString::fromLatin1(c.no);
        // The counterpart department follows the type: 88888 for '04', ward 201 for '01'.
        db->Exec("insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000)"
                 " values (:N, 401, case when :T = '04' then 88888 else 201 end, :T, 1001, '0', '20261201',"
                 " '08:00:00', -1)"_sql,
            {{u"N"_s, no}, {u"T"_s, c.type}});
        // The factor comes before the quantity in this column list, the reverse of the stock-in's.
        db->Exec(
            "insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00,"
            " YKRKPC, CXBZ00) values (nextval('SQ_YF_YPCKMX_YPCKPC'), :N, 1001, '阿莫西林胶囊', '0.25g*24粒', '盒',"
            " cast(nullif(:F, '') as numeric), cast(nullif(:Q, '') as numeric), 10, 12, 0, 'Z')"_sql,
            {{u"N"_s, no}, {u"F"_s, c.factor}, {u"Q"_s, c.quantity}});
        const ::Books books(*db);
        EXPECT_EQ(Call(u"SP_YF_YPCKD0_AUDIT"_s,
                      {{u"PCKDH00"_s, no}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s},
                          {u"PZXCGBZ"_s, 0}},
                      true),
            u"阿莫西林胶囊的出库数量无效!"_s);
        ExpectNothingBooked(books);
        // Still entered, so the document can be corrected and confirmed again.
        EXPECT_EQ(db->Scalar("select CKZT00 from YF_YPCKD0 where CKDH00 = :N"_sql, {{u"N"_s, no}}), u"0"_s);
    }
}

// A missing wholesale price is the one gap in a stock-in line that is filled instead of refused;
// quantity, retail and purchase price may not be empty.
TEST_F(StockValueChecks, AStockInLineWithoutAWholesalePriceMakesItsBatchAtTheDrugs)
{
    // The empty wholesale price is passed explicitly, as leaving it off would mean 11, the very
    // value expected below. The retail price of 13 marks the new batch: the other stock-in that
    // goes through in this suite sells at 12.
    StockIn(u"VC00000027"_s, u"1"_s, u"13"_s, u"10"_s, u"24"_s, {});
    EXPECT_EQ(ConfirmStockIn(u"VC00000027"_s), QString());
    // The aggregate lists every batch at that price, so a second one would turn the answer into
    // "11.00,11.00" and fail the comparison.
    EXPECT_EQ(db->Scalar("select string_agg(to_char(PFDJ00, 'FM990.00'), ',') from YF_PCKCMX"
                         " where YFBMBH = 401 and YPNM00 = 1001 and LSDJ00 = 13"_sql),
        u"11.00"_s);
}

// The difference is handed over in YKSL00 while counted and book quantity are both 20. Those two
// would give a difference of 0, so the refusal can only come from the value in YKSL00. The words
// are the ones the stock routine uses for kind P.
TEST_F(StockValueChecks, ACountDifferenceNoCountCanFindIsRefusedAndTheSheetStaysOpen)
{
    int sheet = 9900;
    for (const QString& difference : {u"1e308"_s, u"NaN"_s, u"0.0000001"_s, u"-0.0000001"_s}) {
        SCOPED_TRACE(difference.toStdString());
        // Raised before use, so the sheets are 9901 to 9904, clear of the 9911 used by the next
        // test.
        ++sheet;
        db->Exec("insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, PDRQ00, PDSJ00, PDLB00, PDFS00, PDRS00, PDZT00,"
                 " SFQR00, SFTZYW) values (cast(:S as numeric), 401, 1001, '20261201', '08:00:00', '0', '1', 1, '2',"
                 " 'N', 'N')"_sql,
            {{u"S"_s, sheet}});
        // The sheet number serves as the line's own id as well, which works because each sheet has
        // a single line.
        db->Exec(
            "insert into YF_YPPDMX (PDMXID, YPPDPC, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00, PDDJ00, GJJ000, PFJ000,"
            " ZHL000, PDXH00, SJSL00, ZMSL00, YKSL00, YKKCSL) values (cast(:S as numeric), cast(:S as numeric),"
            " 1001, 'X0001', '阿莫西林胶囊', '0.25g*24粒', '盒', 12, 10, 11, 24, 1, 20, 20, cast(:D as numeric),"
            " 480)"_sql,
            {{u"S"_s, sheet}, {u"D"_s, difference}});
        const ::Books books(*db);
        EXPECT_EQ(Call(u"SP_YF_YPPDQR"_s,
                      {{u"PYPPDPC"_s, sheet}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s},
                          {u"PZXCGBZ"_s, 0}, {u"Psfyqr0"_s, u"N"_s}},
                      true),
            u"YF006 阿莫西林胶囊的盘点数量无效!"_s);
        ExpectNothingBooked(books);
        // State '2' and confirmation 'N' are the seeded values, read together as "2N"; a sheet
        // closed by the refused call would change one of them.
        EXPECT_EQ(db->Scalar("select PDZT00 || SFQR00 from YF_YPPD00 where YPPDPC = cast(:S as numeric)"_sql,
                      {{u"S"_s, sheet}}),
            u"2N"_s);
    }
}

// A count line with a difference but no drug names nothing to book: the count refuses it in its own words.
TEST_F(StockValueChecks, ACountLineWithoutADrugIsRefusedAndTheSheetStaysOpen)
{
    // The difference is a sound one: 19 boxes counted against 20 on the books, at 24 a box, is -24
    // capsules. That leaves the missing drug as the only reason to refuse.
    db->Exec("insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, PDRQ00, PDSJ00, PDLB00, PDFS00, PDRS00, PDZT00, SFQR00,"
             " SFTZYW) values (9911, 401, 1001, '20261201', '08:00:00', '0', '1', 1, '2', 'N', 'N');"
             "insert into YF_YPPDMX (PDMXID, YPPDPC, YPNM00, YPMC00, PDDW00, PDDJ00, GJJ000, ZHL000, PDXH00, SJSL00,"
             " ZMSL00, YKSL00) values (9911, 9911, null, '阿莫西林胶囊', '盒', 12, 10, 24, 1, 19, 20, -24)"_sql);
    const ::Books books(*db);
    // The answer carries no code and names the sheet, unlike the quantity refusals of the test
    // before.
    EXPECT_EQ(Call(u"SP_YF_YPPDQR"_s,
                  {{u"PYPPDPC"_s, 9911}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s},
                      {u"PZXCGBZ"_s, 0}, {u"Psfyqr0"_s, u"N"_s}},
                  true),
        u"盘点单9911的明细没有药品!"_s);
    ExpectNothingBooked(books);
    EXPECT_EQ(db->Scalar("select PDZT00 || SFQR00 from YF_YPPD00 where YPPDPC = 9911"_sql), u"2N"_s);
}

// Covers the whole price change document, where the reprice test covers the inner routine. Here
// the unit is checked too, and a negative new price is among the refused values.
TEST_F(StockValueChecks, APriceChangeToANegativeOrBoundlessPriceIsRefusedBeforeAnyPriceChanges)
{
    const struct
    {
        const char* no;
        // The last three defaults describe a sound line: old retail 12, 24 to the box, old
        // purchase 10. A case that spoils the old purchase price must therefore spell out the two
        // before it.
        QString retail, purchase, refusal, oldRetail = u"12"_s, factor = u"24"_s, oldPurchase = u"10"_s;
    } cases[] = {
        {"VT00000001", u"-5"_s, u"10"_s, u"YF006 阿莫西林胶囊的现零售价为无效数据!"_s},
        {"VT00000002", u"1e308"_s, u"10"_s, u"YF006 阿莫西林胶囊的现零售价为无效数据!"_s},
        {"VT00000003", u"NaN"_s, u"10"_s, u"YF006 阿莫西林胶囊的现零售价为无效数据!"_s},
        {"VT00000004", u"13"_s, u"-5"_s, u"YF006 阿莫西林胶囊的现购进价为无效数据!"_s},
        {"VT00000005", u"13"_s, u"1e308"_s, u"YF006 阿莫西林胶囊的现购进价为无效数据!"_s},
        {"VT00000006", {}, u"10"_s, u"YF006 阿莫西林胶囊的现零售价为无效数据!"_s},
        {"VT00000007", u"Infinity"_s, u"10"_s, u"YF006 阿莫西林胶囊的现零售价为无效数据!"_s},
        {"VT00000008", u"13"_s, u"-Infinity"_s, u"YF006 阿莫西林胶囊的现购进价为无效数据!"_s},
        // The old retail price picks the batches that move with the drug: one they cannot hold would move the
        // drug's price alone.
        {"VT00000011", u"13"_s, u"10"_s, u"YF006 阿莫西林胶囊的原零售价为无效数据!"_s, u"-2"_s},
        {"VT00000012", u"13"_s, u"10"_s, u"YF006 阿莫西林胶囊的原零售价为无效数据!"_s, u"1e308"_s},
        {"VT00000013", u"13"_s, u"10"_s, u"YF006 阿莫西林胶囊的原零售价为无效数据!"_s, u"NaN"_s},
        {"VT00000014", u"13"_s, u"10"_s, u"YF006 阿莫西林胶囊的原零售价为无效数据!"_s, u"Infinity"_s},
        {"VT00000015", u"13"_s, u"10"_s, u"YF006 阿莫西林胶囊的原零售价为无效数据!"_s, u"-Infinity"_s},
        {"VT00000016", u"13"_s, u"10"_s, u"YF006 阿莫西林胶囊的原零售价为无效数据!"_s, u"1e9"_s},
        {"VT00000017", u"13"_s, u"10"_s, u"YF006 阿莫西林胶囊的原零售价为无效数据!"_s, {}},
        {"VT00000019", u"13"_s, u"10"_s, u"YF006 阿莫西林胶囊的原购进价为无效数据!"_s, u"12"_s, u"24"_s, u"NaN"_s},
        // The unit turns line prices into the drug's: one no drug has scales them to nothing or past any bound.
        {"VT00000021", u"13"_s, u"10"_s, u"YF006 阿莫西林胶囊的单位换算为无效数据!"_s, u"12"_s, u"1e308"_s},
        {"VT00000022", u"13"_s, u"10"_s, u"YF006 阿莫西林胶囊的单位换算为无效数据!"_s, u"12"_s, u"Infinity"_s},
        {"VT00000023", u"13"_s, u"10"_s, u"YF006 阿莫西林胶囊的单位换算为无效数据!"_s, u"12"_s, u"-Infinity"_s},
        {"VT00000024", u"13"_s, u"10"_s, u"YF006 阿莫西林胶囊的单位换算为无效数据!"_s, u"12"_s, u"1e9"_s},
        {"VT00000025", u"13"_s, u"10"_s, u"YF006 阿莫西林胶囊的单位换算为无效数据!"_s, u"12"_s, u"NaN"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no);
        const QString no = QString::fromLatin1(c.no);
        // Beside a sound line, which keeps its prices too.
        db->Exec("insert into YK_YPTJ00 (YPTJPC, YKBMBH, CZYBH0, TJRQ00, TJSJ00, SFQR00)"
                 " values (:N, 401, 1001, '20261201', '08:00:00', 'N')"_sql,
            {{u"N"_s, no}});
        // The line of 1101, going from 15 to 16, has nothing wrong with it and is there to be held
        // back: if lines were repriced one by one and kept, its new price would show in the books
        // although the line of 1001 was refused.
        db->Exec("insert into YK_YPTJMX (TJMXPC, YPTJPC, YXBMBH, YPNM00, YPMC00, YPGG00, TJDW00, ZHL000, ZMKC00,"
                 " SJKC00, KL0000, YPFDJ0, XPFDJ0, GJPJDJ, YLSDJ0, XLSDJ0) values"
                 " (nextval('SQ_YK_YPTJMX_TJMXPC'), :N, 0, 1101, '板蓝根颗粒', '10g*20袋', '盒', 20, 20, 20, 1, 12,"
                 " 12, 12, 15, 16),"
                 " (nextval('SQ_YK_YPTJMX_TJMXPC'), :N, 0, 1001, '阿莫西林胶囊', '0.25g*24粒', '盒',"
                 " cast(nullif(:F, '') as numeric), 20, 20, 1, cast(nullif(:OG, '') as numeric),"
                 " cast(nullif(:G, '') as numeric), 10, cast(nullif(:OL, '') as numeric),"
                 " cast(nullif(:L, '') as numeric))"_sql,
            {{u"N"_s, no}, {u"L"_s, c.retail}, {u"G"_s, c.purchase}, {u"OL"_s, c.oldRetail}, {u"F"_s, c.factor},
                {u"OG"_s, c.oldPurchase}});
        const ::Books books(*db);
        // Called without a flag: this procedure's refusals are raised, so each expected text
        // begins with its code.
        EXPECT_EQ(Call(u"SP_YF_YPTJ"_s, {{u"P_YPTJPC"_s, no}, {u"P_YFBMBH"_s, 401}, {u"P_QRRBH0"_s, 1001}}, false),
            c.refusal);
        ExpectNothingBooked(books);
        EXPECT_EQ(db->Scalar("select SFQR00 from YK_YPTJ00 where YPTJPC = :N"_sql, {{u"N"_s, no}}), u"N"_s);
    }
}

// The counterpart to the refusals: signs and sizes that look alike but are allowed for their kind
// must change the stock by exactly that amount. The order of the cases matters, since the return
// takes back what the dispensing before it moved.
TEST_F(StockValueChecks, MovementsThatTakeOutByTheirKindStillGoThrough)
{
    // Reads the stock again on every call. It needs no capture, because the database pointer is
    // static.
    const auto stock
        = [] { return db->Scalar("select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql); };
    const struct
    {
        QString quantity, batch, kind;
        double change;
        QString sourceKind = {}, sourceLine = {};
    } cases[] = {
        {u"-24"_s, u"1"_s, u"P"_s, -24},
        {u"24"_s, u"1"_s, u"P"_s, 24},
        {u"-24"_s, {}, u"MZFY"_s, -24},
        // The return names the dispensing line above as its source.
        {u"24"_s, {}, u"MZTY"_s, 24, u"MZFY"_s, u"2"_s},
        // The smallest quantity a line moves.
        {u"0.0001"_s, u"1"_s, u"P"_s, 0.0001},
        {u"-0.0001"_s, u"1"_s, u"P"_s, -0.0001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.kind + u" "_s + c.quantity).toStdString());
        // Read inside the loop, as each accepted movement stays booked and the next case starts
        // from the new level.
        const double before = stock().toDouble();
        QVariantMap params {{u"P_YFBMBH"_s, 401}, {u"P_YPNM00"_s, 1001}, {u"P_SL0000"_s, c.quantity},
            {u"P_KCLSH0"_s, c.batch}, {u"P_DJLX00"_s, c.kind}, {u"P_DJH000"_s, u"VC2"_s}, {u"P_DJMXID"_s, 2},
            {u"P_CZYBH0"_s, 1001}, {u"P_CALLER"_s, u"SP_TEST"_s}};
        // The source parameters are set only for the return; the other kinds are called without
        // them.
        if (!c.sourceLine.isEmpty()) {
            params.insert(u"P_YDJLX0"_s, c.sourceKind);
            params.insert(u"P_YDJMXID"_s, c.sourceLine);
        }
        EXPECT_EQ(Call(u"SP_YF_KCBD00"_s, params, false, owner.get()), QString());
        // The tolerance of 1e-9 absorbs floating-point rounding and is still far below the
        // smallest movement of 0.0001.
        EXPECT_NEAR(stock().toDouble(), before + c.change, 1e-9);
    }
    // The same line as the first refused stock-in, with 2 boxes in place of -2, so the sign alone
    // decides between refusal and booking.
    StockIn(u"VC00000011"_s, u"2"_s, u"12"_s, u"10"_s);
    const double before = stock().toDouble();
    EXPECT_EQ(ConfirmStockIn(u"VC00000011"_s), QString());
    // 2 boxes at 24 capsules each add 48 to the stock.
    EXPECT_NEAR(stock().toDouble(), before + 48, 1e-9);
}

} // namespace
