// A draft belongs to its departments, and the store's work rows to the session that drew them up. As the
// module's role, a document, its lines and its work rows are written only in a session signed in for a
// department the row names, before and after; the department that made a document never changes; a session
// that never signed in writes none. A work row is seen and changed by its own session only, and a store's
// confirmation books each requisition line's own drug. Driven by the database's list
// (yf_document_departments), which every document table is on.

#include "Database.h"
#include "Refusal.h"
#include "SessionSignIn.h"
#include "TableSnapshot.h"
#include "TestDatabase.h"

#include <QSet>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace document_departments {

TestDatabase* depDb = nullptr;

const QString kNobody = u"YF004 没有登录科室,不能修改单据!"_s;
const QString kNotOurs = u"YF004 单据不属于本科室,不能修改!"_s;
const QString kMoved = u"YF004 单据的所属科室不能修改!"_s;
const QString kHeld = u"YF003 "_s;
const QString kDepartments = u"YF004 "_s;

struct DocumentTable
{
    QString tab, cols, header, key, link, own;
};

QList<QStringList> Rows(const Sql& sql, const QVariantMap& values = {})
{
    QList<QStringList> rows;
    const QString all = depDb->Scalar(sql, values);
    if (all.isEmpty())
        return rows;
    for (const QString& row : all.split(QChar(30)))
        rows.append(row.split(QChar(31)));
    return rows;
}

QList<DocumentTable> Tables()
{
    QList<DocumentTable> tables;
    for (const QStringList& r :
        Rows(u"select string_agg(concat_ws(chr(31), tab, cols, header, key, link, own), chr(30))"
             " from yf_document_departments()"_sql))
        tables.append({r[0], r[1], r[2], r[3], r[4], r[5]});
    return tables;
}

Sql Name(const QString& name)
{
    return Sql::PlainName(name);
}

QStringList PrimaryKey(const QString& table)
{
    return depDb
        ->Scalar(u"select string_agg(a.attname, ',' order by a.attnum) from pg_index i join pg_attribute a"
                 " on a.attrelid = i.indrelid and a.attnum = any (i.indkey)"
                 " where i.indrelid = cast(:T as regclass) and i.indisprimary"_sql,
            {{u"T"_s, table}})
        .split(u',', Qt::SkipEmptyParts);
}

// The stock, batches and ledgers of stores and pharmacies, and the documents a booking makes.
QString Books()
{
    return Snapshot(*depDb,
        {{u"YK_PCKCMX"_sql}, {u"YK_YPKCXX"_sql}, {u"YK_YPMXZ0"_sql}, {u"YF_PCKCMX"_sql}, {u"YF_YPKCXX"_sql},
            {u"YF_YPCKD0"_sql}, {u"YF_YPCKMX"_sql}, {u"YF_YPRKD0"_sql}, {u"YF_YPRKMX"_sql}, {u"YK_YPQLD0"_sql},
            {u"YK_YPQLMX"_sql}});
}

class DocumentDepartments : public ::testing::Test
{
protected:
    void SetUp() override { depDb = new TestDatabase; }
    void TearDown() override
    {
        delete depDb;
        depDb = nullptr;
    }

    // A workstation signed in for the department (0: one that never signed in), as the owner notes it.
    static std::unique_ptr<Database> Station(int dept)
    {
        auto station = depDb->Connect(TestDatabase::SignIn::Nobody);
        if (dept != 0) {
            depDb->Exec(u"insert into yf_signed_in (pid, backend_start, YGBH00, BMBH00)"
                        " select a.pid, a.backend_start, 1021, :D from pg_stat_get_activity(:PID) a"_sql,
                {{u"D"_s, dept}, {u"PID"_s, station->BackendPid()}});
        }
        return station;
    }

    // Runs one statement on the station: "" when it ran (the rows it wrote in `rows`), else its refusal
    // (CodedRefusal). Committed when `keep`, else undone.
    static QString Tried(
        Database& station, const Sql& sql, const QVariantMap& values = {}, int* rows = nullptr, bool keep = false)
    {
        try {
            Transaction tx(&station);
            const int written = station.Execute(sql, values);
            if (rows)
                *rows = written;
            if (keep)
                tx.Commit();
            return {};
        } catch (const DbError& e) {
            return CodedRefusal(e);
        }
    }
    static QString Done(Database& station, const Sql& sql, const QVariantMap& values = {})
    {
        return Tried(station, sql, values, nullptr, true);
    }

    // The store's confirmation of the requisition from the station's work rows of process 4242: its message.
    static QString Confirm(Database& station)
    {
        Transaction tx(&station);
        StoredProc proc(u"SP_YF_YPSLCKQR"_s, &station);
        const QVariantMap values {{u"PYPQLDH"_s, u"0000009701"_s}, {u"PSYSPID"_s, 4242}, {u"PQRRBH0"_s, 1021},
            {u"PCZY000"_s, 1021}, {u"PCZYKS0"_s, 501}, {u"PCOMMIT"_s, u"N"_s}};
        for (auto it = values.begin(); it != values.end(); ++it)
            proc.ParamByName(it.key()).SetValue(it.value());
        proc.ExecProc();
        tx.Commit();
        return proc.ParamByName(u"PTSXX00"_s).AsString();
    }

    // The requisition's delivery booked into the pharmacy's stock-in: its number, or the refusal.
    static QString Receive(Database& station, int pharmacy, int operatorNo)
    {
        try {
            Transaction tx(&station);
            StoredProc proc(u"SP_YF_YPSLRKQR"_s, &station);
            proc.ParamByName(u"p_YPQLDH"_s).SetValue(u"0000009701"_s);
            proc.ParamByName(u"P_YFBMBH"_s).SetValue(pharmacy);
            proc.ParamByName(u"P_QRRBH0"_s).SetValue(operatorNo);
            proc.ExecProc();
            tx.Commit();
            return proc.ParamByName(u"p_YPRKDH"_s).AsString();
        } catch (const DbError& e) {
            return e.Message();
        }
    }

    // The store's batch stock of the drug, in dose units.
    static double StoreStock(int drug)
    {
        return depDb
            ->Scalar(u"select coalesce(sum(KCSL00), 0) from YK_PCKCMX where YKBMBH = 501 and YPNM00 = :D"_sql,
                {{u"D"_s, drug}})
            .toDouble();
    }
    // What a line of the requisition asks for, in dose units.
    static double Asked(int line)
    {
        return depDb
            ->Scalar(u"select nvl(x.QLSL00, 0) * u.P_STOCK + nvl(x.JLQLSL, 0) * u.P_MEASURE from YK_YPQLMX x"
                     " cross join yf_requisition_line_units(x.YPQLPC) u where x.YPQLPC = :L"_sql,
                {{u"L"_s, line}})
            .toDouble();
    }
    // The first value the station reads.
    static QString Value(Database& station, const Sql& sql)
    {
        Transaction tx(&station);
        Query q(sql, &station);
        q.Open();
        const QString value = q.Fields(0).AsString();
        q.Close();
        tx.Commit();
        return value;
    }
    // The work rows of process 4242 the station sees.
    static QString WorkRows(Database& station)
    {
        return Value(station,
            u"select string_agg(concat_ws(':', YPQLPC, YPNM00, RKPC00, PCLYSL, JLQLSL), ' ' order by YPQLPC, RKPC00)"
            " from YK_YPQLMX_TEMP where SYSPID = 4242"_sql);
    }
};

const Sql kOtherDrug = u"update YK_YPQLMX_TEMP set YPNM00 = 1003, RKPC00 = 3, PCLYSL = 4, JLQLSL = 0"
                       " where SYSPID = 4242 and YPQLPC = 9701"_sql;
const Sql kMoreOfIt = u"update YK_YPQLMX_TEMP set PCLYSL = 90 where SYSPID = 4242 and YPQLPC = 9702"_sql;
const Sql kRowOfOtherDrug = u"insert into YK_YPQLMX_TEMP (SYSPID, YPQLDH, YPQLPC, YPNM00, CKLXBH, RKPC00, PCKCSL,"
                            " PCLYSL, JLQLSL) values (4242, '0000009701', 9701, 1003, '05', 3, 100, 4, 0)"_sql;

// Another connection cannot rewrite what the store drew up, whatever process number it names; and the store's
// own rows book only each line's own drug.
// The rows a store's workstation left when it stopped without closing the window go when another draws up.
TEST_F(DocumentDepartments, TheWorkRowsOfAnEndedSessionGo)
{
    auto stopped = depDb->Connect(TestDatabase::SignIn::Nobody);
    ASSERT_EQ(SignInAs(*stopped, u"YK01"_s, DemoPassword(u"YK01"_s), 501), 1021);
    ASSERT_EQ(Done(*stopped, u"call SP_YF_YPCKLSSJSC(4242, 501, '0000009701', '05')"_sql), QString());
    ASSERT_NE(depDb->Scalar(u"select count(*) from YK_YPQLMX_TEMP"_sql), u"0"_s);
    const int pid = stopped->BackendPid();
    stopped.reset();
    for (int i = 0; i < 50
         && depDb->Scalar(u"select count(*) from pg_stat_activity where pid = :PID"_sql, {{u"PID"_s, pid}}) != u"0"_s;
         ++i)
        QThread::msleep(100);

    auto store = Station(501);
    ASSERT_EQ(Done(*store, u"call SP_YF_YPCKLSSJSC(5151, 501, '0000009701', '05')"_sql), QString());
    EXPECT_EQ(
        depDb->Scalar(u"select count(*) from YK_YPQLMX_TEMP where SESSPID = :PID"_sql, {{u"PID"_s, pid}}), u"0"_s);
    EXPECT_NE(depDb->Scalar(u"select count(*) from YK_YPQLMX_TEMP where SYSPID = 5151"_sql), u"0"_s);
}

TEST_F(DocumentDepartments, TheStoresWorkRowsAreItsSessionsAndBookEachLinesOwnDrug)
{
    auto store = depDb->Connect(TestDatabase::SignIn::Nobody);
    ASSERT_EQ(SignInAs(*store, u"YK01"_s, DemoPassword(u"YK01"_s), 501), 1021);
    ASSERT_EQ(Done(*store, u"call SP_YF_YPCKLSSJSC(4242, 501, '0000009701', '05')"_sql), QString());
    const QString drawnUp = WorkRows(*store);
    ASSERT_FALSE(drawnUp.isEmpty());
    const QString before = Books();

    // A connection that never signed in, another workstation of the same store, another pharmacy: none sees
    // or changes the store's rows, and a row of their own on the requisition is refused or stays theirs.
    auto nobody = Station(0);
    auto otherStation = Station(501);
    auto pharmacy = Station(401);
    const struct
    {
        const char* who;
        Database* station;
        QString inserted;
    } others[] = {{"never signed in", nobody.get(), kNobody}, {"another station of the store", otherStation.get(), {}},
        {"another pharmacy", pharmacy.get(), kNotOurs}};
    for (const auto& o : others) {
        SCOPED_TRACE(o.who);
        int rows = -1;
        EXPECT_EQ(Tried(*o.station, kOtherDrug, {}, &rows, true), QString());
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(Tried(*o.station, kMoreOfIt, {}, &rows, true), QString());
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(Tried(*o.station, u"delete from YK_YPQLMX_TEMP where SYSPID = 4242"_sql, {}, &rows, true), QString());
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(Done(*o.station, kRowOfOtherDrug), o.inserted);
        EXPECT_EQ(WorkRows(*store), drawnUp);
    }
    EXPECT_EQ(Books(), before);

    // The store's own row of another drug, or a quantity past its batch's stock, books nothing.
    ASSERT_EQ(Done(*store, kOtherDrug), QString());
    EXPECT_EQ(Confirm(*store), u"阿莫西林胶囊的批次3不是申领的药品!"_s);
    EXPECT_EQ(Books(), before);
    ASSERT_EQ(Done(*store, u"call SP_YF_YPCKLSSJSC(4242, 501, '0000009701', '05')"_sql), QString());
    ASSERT_EQ(Done(*store, u"update YK_YPQLMX_TEMP set PCLYSL = 1000000 where SYSPID = 4242 and YPQLPC = 9702"_sql),
        QString());
    EXPECT_TRUE(Confirm(*store).contains(u"的领用数量超过批次库存!"_s));
    EXPECT_EQ(Books(), before);

    // As drawn up, edited by the store itself within its batches: each line's own drug, nothing of 1003,
    // whatever the other station left under the same process number.
    ASSERT_EQ(Done(*store, u"call SP_YF_YPCKLSSJSC(4242, 501, '0000009701', '05')"_sql), QString());
    ASSERT_EQ(
        Done(*store, u"update YK_YPQLMX_TEMP set JLQLSL = 0 where SYSPID = 4242 and YPQLPC = 9701"_sql), QString());
    const double of1001 = StoreStock(1001), of1101 = StoreStock(1101), of1003 = StoreStock(1003);
    const double line9701 = Value(*store,
        u"select sum(PCLYSL * ZHL000) from YK_YPQLMX_TEMP"
        " where SYSPID = 4242 and YPQLPC = 9701"_sql)
                                .toDouble();
    EXPECT_EQ(Confirm(*store), u"确认成功!"_s);
    EXPECT_EQ(StoreStock(1001), of1001 - line9701);
    EXPECT_EQ(StoreStock(1101), of1101 - Asked(9702));
    EXPECT_EQ(StoreStock(1003), of1003);
    EXPECT_EQ(WorkRows(*store), QString());

    // 402 receives what was issued.
    auto ward = depDb->Connect(TestDatabase::SignIn::Nobody);
    ASSERT_EQ(SignInAs(*ward, u"ZY01"_s, DemoPassword(u"ZY01"_s), 402), 1011);
    const QString receipt = Receive(*ward, 402, 1011);
    ASSERT_FALSE(receipt.contains(u'!')) << receipt.toStdString();
    EXPECT_EQ(depDb->Scalar(u"select string_agg(YPNM00 || ':' || cast(cast(DOSE as float8) as text), ' '"
                            " order by YPNM00) from (select YPNM00, sum(RKSL00 * ZHL000) DOSE from YF_YPRKMX"
                            " where RKDH00 = :NO group by YPNM00) s"_sql,
                  {{u"NO"_s, receipt}}),
        u"1001:"_s + QString::number(line9701) + u" 1101:"_s + QString::number(Asked(9702)));
}

// A sent requisition stays addressed to the departments it names: nobody re-addresses it, the store delivers
// to the department that asked, and that department alone receives it.
TEST_F(DocumentDepartments, ASentRequisitionIsNotReaddressed)
{
    const Sql toOther = u"update YK_YPQLD0 set CKQXBH = 401 where YPQLDH = '0000009701'"_sql;
    const Sql toOtherStore = u"update YK_YPQLD0 set YKBMBH = 502 where YPQLDH = '0000009701'"_sql;
    auto store = depDb->Connect(TestDatabase::SignIn::Nobody);
    ASSERT_EQ(SignInAs(*store, u"YK01"_s, DemoPassword(u"YK01"_s), 501), 1021);
    auto nobody = Station(0);
    auto requester = Station(402);
    auto pharmacy = Station(401);
    const QString before = Books();
    const struct
    {
        const char* who;
        Database* station;
        Sql sql;
        QString refusal;
    } writes[] = {
        {"never signed in", nobody.get(), toOther, kNobody},
        {"the pharmacy it would go to", pharmacy.get(), toOther, kNotOurs},
        {"the department that asked", requester.get(), toOther, kNotOurs},
        {"the store it is sent to", store.get(), toOther, kMoved},
        {"the store, to another store", store.get(), toOtherStore, kNotOurs},
        {"the department that asked, a line", pharmacy.get(),
            u"update YK_YPQLMX set QLSL00 = 300 where YPQLDH = '0000009701'"_sql, kNotOurs},
    };
    for (const auto& w : writes)
        EXPECT_EQ(Done(*w.station, w.sql), w.refusal) << w.who;
    EXPECT_EQ(Books(), before);

    ASSERT_EQ(Done(*store, u"call SP_YF_YPCKLSSJSC(4242, 501, '0000009701', '05')"_sql), QString());
    EXPECT_EQ(Confirm(*store), u"确认成功!"_s);
    auto other = depDb->Connect(TestDatabase::SignIn::Nobody);
    ASSERT_EQ(SignInAs(*other, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 1001);
    EXPECT_TRUE(Receive(*other, 401, 1001).contains(u"不属于本药房"_s));
    auto ward = depDb->Connect(TestDatabase::SignIn::Nobody);
    ASSERT_EQ(SignInAs(*ward, u"ZY01"_s, DemoPassword(u"ZY01"_s), 402), 1011);
    const QString receipt = Receive(*ward, 402, 1011);
    EXPECT_FALSE(receipt.isEmpty());
    EXPECT_EQ(depDb->Scalar(u"select YFBMBH from YF_YPRKD0 where RKDH00 = :NO"_sql, {{u"NO"_s, receipt}}), u"402"_s);
}

// A store's delivered batch: the department it was issued to on a requisition corrects its data (batch number,
// dates, maker), nothing else of it; no other department does.
TEST_F(DocumentDepartments, AStoresDeliveredBatchIsCorrectedByTheDepartmentItWentTo)
{
    // Store batch 2 went to 401 on requisition 0000006601.
    ASSERT_EQ(depDb->Scalar(u"select string_agg(distinct q.CKQXBH::text, ',') from yk_ypckmx c"
                            " join YK_YPQLMX x on x.YPQLPC = c.YPQLPC join YK_YPQLD0 q on q.YPQLDH = x.YPQLDH"
                            " where c.YPRKPC = 2"_sql),
        u"401"_s);
    const Sql correct = u"update YK_YPRKMX set SCPH00 = 'B2-FIXED', YPSXRQ = '20301231', SCCJZW = '东北制药'"
                        " where YPRKPC = 2"_sql;
    const Sql more = u"update YK_YPRKMX set SCPH00 = 'B2-FIXED', LSDJ00 = LSDJ00 * 10 where YPRKPC = 2"_sql;
    const QString before = depDb->Scalar(u"select to_jsonb(r)::text from YK_YPRKMX r where YPRKPC = 2"_sql);
    auto nobody = Station(0);
    auto other = Station(402);
    auto receiver = Station(401);
    EXPECT_EQ(Done(*nobody, correct), kNobody);
    EXPECT_EQ(Done(*other, correct), kNotOurs);
    EXPECT_TRUE(Done(*receiver, more).startsWith(kHeld));
    EXPECT_EQ(depDb->Scalar(u"select to_jsonb(r)::text from YK_YPRKMX r where YPRKPC = 2"_sql), before);
    EXPECT_EQ(Done(*receiver, correct), QString());
    EXPECT_EQ(
        depDb->Scalar(u"select SCPH00 || ' ' || YPSXRQ from YK_YPRKMX where YPRKPC = 2"_sql), u"B2-FIXED 20301231"_s);
}

// Every table that holds a document, its lines or a workstation's work rows is on the list, and each entry
// names columns that exist.
TEST_F(DocumentDepartments, EveryDocumentTableIsOnTheList)
{
    QSet<QString> listed;
    for (const DocumentTable& t : Tables())
        listed.insert(t.tab);
    const QStringList documents
        = depDb
              ->Scalar(u"select string_agg(distinct tab, ',') from"
                       " (select tab from yf_held_documents() union select tab from yf_document_lines()) t"_sql)
              .split(u',');
    for (const QString& table : documents)
        EXPECT_TRUE(listed.contains(table)) << table.toStdString();
    // The work tables: keyed by a workstation's process or session, or named so. Off the list only where the
    // map (yf_table_map) says what else they are and why no booking reads them as a value it books.
    const QStringList notWork
        = depDb
              ->Scalar(
                  u"select string_agg(tab, ',') from yf_table_map() where kind in ('work', 'register', 'open')"_sql)
              .split(u',');
    const QStringList work
        = depDb
              ->Scalar(u"select string_agg(distinct c.table_name, ',') from information_schema.columns c"
                       " join pg_tables t on t.schemaname = c.table_schema and t.tablename = c.table_name"
                       " where c.table_schema = 'public'"
                       " and (c.column_name in ('syspid', 'sysid0', 'sessid') or c.table_name like '%temp%')"_sql)
              .split(u',');
    for (const QString& table : work)
        EXPECT_TRUE(listed.contains(table) || notWork.contains(table)) << table.toStdString();
    // The store's work rows are their session's.
    EXPECT_EQ(depDb->Scalar(u"select relrowsecurity::text from pg_class where oid = 'yk_ypqlmx_temp'::regclass"_sql),
        u"true"_s);

    for (const DocumentTable& t : Tables()) {
        const QString named = t.header.isEmpty() ? t.tab : t.header;
        for (const QString& col : t.cols.split(u','))
            EXPECT_FALSE(depDb
                             ->Scalar(u"select 1 from information_schema.columns where table_schema = 'public'"
                                      " and table_name = :T and column_name = :C"_sql,
                                 {{u"T"_s, named}, {u"C"_s, col}})
                             .isEmpty())
                << named.toStdString() << "." << col.toStdString();
        for (const QString& col : QStringList {t.link, t.own}.join(u',').split(u',', Qt::SkipEmptyParts))
            EXPECT_FALSE(depDb
                             ->Scalar(u"select 1 from information_schema.columns where table_schema = 'public'"
                                      " and table_name = :T and column_name = :C"_sql,
                                 {{u"T"_s, t.tab}, {u"C"_s, col}})
                             .isEmpty())
                << t.tab.toStdString() << "." << col.toStdString();
    }
}

// Each table of the list, written (insert, update, delete) from a station of another department and from one
// that never signed in: refused in the system's words, nothing changed. From its own department: allowed
// (a held document may still refuse as held, never as another department's).
TEST_F(DocumentDepartments, EachDocumentIsWrittenOnlyFromItsDepartments)
{
    // The store's work rows exist only as a session draws them up.
    auto store = Station(501);
    ASSERT_EQ(Done(*store, u"call SP_YF_YPCKLSSJSC(4242, 501, '0000009701', '05')"_sql), QString());

    struct Case
    {
        DocumentTable t;
        QString pk, key, row;
        int own, other;
        bool held; // a booked document: its guard may answer first
    };
    QList<Case> cases;
    int made = 0;
    for (const DocumentTable& t : Tables()) {
        QStringList keys = PrimaryKey(t.tab);
        keys.removeAll(u"sesspid"_s);
        keys.removeAll(u"sessstart"_s);
        const QString pk = keys.value(0) == t.link && keys.size() > 1 ? keys.value(1) : keys.value(0);
        const Sql header = t.header.isEmpty() ? Sql() : Name(t.header);
        // The header as h: the document's own row, or its lines' header.
        const Sql withHeader = t.header.isEmpty()
            ? u" cross join lateral (select r.*) h"_sql
            : u" join "_sql + header + u" h on h."_sql + Name(t.key) + u" = r."_sql + Name(t.link);
        const Sql held = u"exists (select 1 from yf_held_documents() d where d.tab = :HT"
                         " and (to_jsonb(h) ->> d.col) = any (string_to_array(d.held, ','))"
                         " and (d.only_with = '' or (to_jsonb(h) ->> d.only_with) is not null))"_sql;
        const QVariantMap headerOf {{u"HT"_s, t.header.isEmpty() ? t.tab : t.header}};
        // A draft where there is one.
        const Sql rowOf = u"select r."_sql + Name(pk) + u"::text from "_sql + Name(t.tab) + u" r"_sql + withHeader
            + u" order by "_sql + held + u", 1 limit 1"_sql;
        QString key = depDb->Scalar(rowOf, headerOf);
        if (key.isEmpty() && !t.header.isEmpty()) {
            // A line of its key columns only, on the first document of the header.
            const QString headerKey = depDb->Scalar(u"select min("_sql + Name(t.key) + u"::text) from "_sql + header);
            depDb->Exec(u"insert into "_sql + Name(t.tab) + u" select (jsonb_populate_record(null::"_sql + Name(t.tab)
                    + u", (select jsonb_object_agg(attname, case when attname = :LINK then :KEY else :NEWKEY end)"
                      u" from pg_attribute where attrelid = cast(:TAB as regclass) and attnum > 0"
                      u" and (attnotnull or attname = :LINK)))).*"_sql,
                {{u"LINK"_s, t.link}, {u"KEY"_s, headerKey}, {u"NEWKEY"_s, QString::number(987654100 + ++made)},
                    {u"TAB"_s, t.tab}});
            key = depDb->Scalar(rowOf, headerOf);
        }
        ASSERT_FALSE(key.isEmpty()) << t.tab.toStdString();
        const QVariantMap keyed {{u"KEY"_s, key}, {u"HT"_s, headerOf.value(u"HT"_s)}};
        const QString row = depDb->Scalar(
            u"select to_jsonb(r)::text from "_sql + Name(t.tab) + u" r where "_sql + Name(pk) + u"::text = :KEY"_sql,
            keyed);
        // The department that made it, and one the row does not name.
        const Sql from
            = u" from "_sql + Name(t.tab) + u" r"_sql + withHeader + u" where r."_sql + Name(pk) + u"::text = :KEY"_sql;
        QList<Sql> named;
        for (const QString& col : t.cols.split(u','))
            named << u"h."_sql + Name(col);
        for (const QString& col : t.own.split(u',', Qt::SkipEmptyParts))
            named << u"r."_sql + Name(col);
        const int own = depDb->Scalar(u"select "_sql + named.first() + from, keyed).toInt();
        const int other
            = depDb
                  ->Scalar(
                      u"select min(BMBH00) from BM_BMBM00 where BMBH00 not in (select x from (select unnest(array["_sql
                          + Sql::Join(named, u", "_sql) + u"]) x"_sql + from + u") s where x is not null)"_sql,
                      keyed)
                  .toInt();
        ASSERT_NE(own, 0) << t.tab.toStdString();
        ASSERT_NE(other, 0) << t.tab.toStdString();
        cases.append({t, pk, key, row, own, other, depDb->Scalar(u"select "_sql + held + from, keyed) == u"t"_s});
    }
    const auto contents = [](const Case& c) { return Snapshot(*depDb, {{Name(c.t.tab)}}); };

    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.t.tab + u' ' + c.key + u" of "_s + QString::number(c.own)).toStdString());
        const QVariantMap values {{u"KEY"_s, c.key}, {u"ROW"_s, c.row}, {u"PK"_s, c.pk}, {u"NEWKEY"_s, u"987654321"_s}};
        const Sql where = u" where "_sql + Name(c.pk) + u"::text = :KEY"_sql;
        const Sql update = u"update "_sql + Name(c.t.tab) + u" set "_sql + Name(c.pk) + u" = "_sql + Name(c.pk) + where;
        const Sql del = u"delete from "_sql + Name(c.t.tab) + where;
        const Sql insert = u"insert into "_sql + Name(c.t.tab) + u" select (jsonb_populate_record(null::"_sql
            + Name(c.t.tab)
            + u", cast(:ROW as jsonb) || jsonb_build_object(cast(:PK as text), cast(:NEWKEY as text)))).*"_sql;
        // A work table's rows are its session's: another sees none to change, so writes nothing.
        const bool sessions = c.t.tab == u"yk_ypqlmx_temp"_s;
        const QString before = contents(c);

        auto nobody = Station(0);
        auto other = Station(c.other);
        for (const auto& [who, station, refusal] : {std::tuple {"never signed in", nobody.get(), kNobody},
                 std::tuple {"another department", other.get(), kNotOurs}}) {
            SCOPED_TRACE(who);
            for (const Sql& sql : {update, del}) {
                int rows = -1;
                const QString answer = Tried(*station, sql, values, &rows);
                if (sessions)
                    EXPECT_TRUE(answer == refusal || (answer.isEmpty() && rows == 0)) << answer.toStdString();
                else
                    EXPECT_TRUE(answer == refusal || (c.held && answer.startsWith(kHeld)))
                        << sql.Text().toStdString() << ": " << answer.toStdString();
            }
            const QString inserted = Tried(*station, insert, values);
            EXPECT_TRUE(inserted == refusal || (c.held && inserted.startsWith(kHeld))) << inserted.toStdString();
            EXPECT_EQ(contents(c), before);
        }

        // Its own department: the unchanged row is written; a delete or a copy is never refused as another's.
        auto own = sessions ? std::move(store) : Station(c.own);
        EXPECT_EQ(Tried(*own, update, values), QString());
        EXPECT_FALSE(Tried(*own, del, values).startsWith(kDepartments));
        EXPECT_FALSE(Tried(*own, insert, values).startsWith(kDepartments));
        if (sessions)
            store = std::move(own);
    }
}

} // namespace document_departments
