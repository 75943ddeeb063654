// A booked document is frozen whole. As the module's role, a held document's header changes in no column
// but those a window still writes afterwards, its state goes no way but its own steps, it is neither
// deleted nor inserted already held, and its lines are neither inserted, changed nor deleted; each write is
// refused in the system's words and the books stay as they were. Driven by the database's own lists
// (yf_held_documents, yf_document_lines, yf_writable_when_held), which every document table is on.

#include "Database.h"
#include "Refusal.h"
#include "TableSnapshot.h"
#include "TestDatabase.h"

#include <QSet>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace frozen_documents {

TestDatabase* frozenDb = nullptr;

const QString kChanged = u"YF003 单据已经确认,不能修改!"_s;
const QString kBack = u"YF003 单据已经确认,状态不能回退!"_s;
const QString kDeleted = u"YF003 单据已经确认,不能删除!"_s;
const QString kInsertedHeld = u"YF003 单据不能以已确认状态新增!"_s;

// A key no document of the demo has, as text and as number.
const QString kNewKey = u"987654321"_s;

struct HeldState
{
    QString tab, key, col;
    QStringList held, ways;
    QString onlyWith; // held only while this column is set, "" for every row
};

struct LineTable
{
    QString tab, link, header;
};

struct Column
{
    QString name;
    bool number;
};

// The rows of an owner's query as fields: the query answers one text, rows joined by chr(30), fields by chr(31).
QList<QStringList> Rows(const Sql& sql, const QVariantMap& values = {})
{
    QList<QStringList> rows;
    const QString all = frozenDb->Scalar(sql, values);
    if (all.isEmpty())
        return rows;
    for (const QString& row : all.split(QChar(30)))
        rows.append(row.split(QChar(31)));
    return rows;
}

QList<HeldState> Documents()
{
    QList<HeldState> documents;
    for (const QStringList& r :
        Rows(u"select string_agg(concat_ws(chr(31), tab, key, col, held, ways, only_with), chr(30))"
             " from yf_held_documents()"_sql)) {
        documents.append({r[0], r[1], r[2], r[3].split(u','), r[4].split(u',', Qt::SkipEmptyParts), r[5]});
    }
    return documents;
}

QList<LineTable> Lines()
{
    QList<LineTable> lines;
    for (const QStringList& r :
        Rows(u"select string_agg(concat_ws(chr(31), tab, link, header), chr(30)) from yf_document_lines()"_sql))
        lines.append({r[0], r[1], r[2]});
    return lines;
}

QStringList Writable(const QString& table)
{
    return frozenDb
        ->Scalar(u"select string_agg(col, ',') from yf_writable_when_held() where tab = :T"_sql, {{u"T"_s, table}})
        .split(u',', Qt::SkipEmptyParts);
}

// The registers of the table that a window writes only downwards.
QStringList Falling(const QString& table)
{
    return frozenDb
        ->Scalar(
            u"select string_agg(col, ',') from yf_writable_when_held() where tab = :T and falls"_sql, {{u"T"_s, table}})
        .split(u',', Qt::SkipEmptyParts);
}

// The registers of the table that a window only empties: set to 0, never lowered in part.
QStringList Emptied(const QString& table)
{
    return frozenDb
        ->Scalar(u"select string_agg(col, ',') from yf_writable_when_held() where tab = :T and empties"_sql,
            {{u"T"_s, table}})
        .split(u',', Qt::SkipEmptyParts);
}

QList<Column> Columns(const QString& table)
{
    QList<Column> columns;
    for (const QStringList& r : Rows(u"select string_agg(column_name || chr(31) || data_type, chr(30)"
                                     " order by ordinal_position) from information_schema.columns"
                                     " where table_schema = 'public' and table_name = :T"_sql,
             {{u"T"_s, table}}))
        columns.append({r[0], r[1] == u"numeric"_s});
    return columns;
}

QStringList PrimaryKey(const QString& table)
{
    return frozenDb
        ->Scalar(u"select string_agg(a.attname, ',') from pg_index i join pg_attribute a on a.attrelid = i.indrelid"
                 " and a.attnum = any (i.indkey) where i.indrelid = cast(:T as regclass) and i.indisprimary"_sql,
            {{u"T"_s, table}})
        .split(u',', Qt::SkipEmptyParts);
}

Sql Name(const QString& name)
{
    return Sql::PlainName(name);
}

// A value the column may fall to: one less, never below 0.
Sql Fallen(const Column& c)
{
    return u"greatest(coalesce("_sql + Name(c.name) + u", 0) - 1, 0)"_sql;
}

// A register lowered in part, or below 0 where it stood at less.
Sql FallenInPart(const Column& c)
{
    return u"coalesce("_sql + Name(c.name) + u", 0) - 0.5"_sql;
}

// A value other than the column's: a number one more, a text 'x' (or 'y' where it is 'x').
Sql Changed(const Column& c)
{
    return c.number ? u"coalesce("_sql + Name(c.name) + u", 0) + 1"_sql
                    : u"case when "_sql + Name(c.name) + u" = 'x' then 'y' else 'x' end"_sql;
}

// A copy of the table's row with the key, its primary key columns other than `keep` set to kNewKey.
Sql CopyWithNewKey(const QString& table, const QString& keyColumn, const QString& keep = {})
{
    Sql replaced = u"jsonb_build_object()"_sql;
    const QStringList keys = PrimaryKey(table) << keyColumn;
    for (const QString& pk : keys) {
        if (pk != keep)
            replaced += u" || jsonb_build_object('"_sql + Name(pk) + u"', cast(:NEWKEY as text))"_sql;
    }
    return u"insert into "_sql + Name(table) + u" select (jsonb_populate_record(null::"_sql + Name(table)
        + u", to_jsonb(t) || "_sql + replaced + u")).* from "_sql + Name(table) + u" t where "_sql + Name(keyColumn)
        + u"::text = :KEY"_sql;
}

// Everything a write could have moved: every document table of the lists, stock, batches, ledgers, prices
// and balances.
QString Books()
{
    QStringList tables {u"yf_ypkcxx"_s, u"yf_pckcmx"_s, u"yk_ypkcxx"_s, u"yk_pckcmx"_s, u"yf_ypmxz0"_s, u"yk_ypmxz0"_s,
        u"yf_djpcmx"_s, u"bm_yd0000"_s, u"sf_brzhxx"_s};
    for (const HeldState& d : Documents())
        tables << d.tab;
    for (const LineTable& l : Lines())
        tables << l.tab;
    tables.removeDuplicates();
    QList<SnapshotTable> parts;
    for (const QString& t : tables)
        parts << SnapshotTable {Name(t)};
    return Snapshot(*frozenDb, parts);
}

class FrozenDocuments : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frozenDb = new TestDatabase;
        module = frozenDb->Connect();
    }
    void TearDown() override
    {
        module.reset();
        delete frozenDb;
        frozenDb = nullptr;
    }

    // Runs one statement as the module's role and undoes it: its refusal (CodedRefusal), "" when it ran.
    QString Tried(const Sql& sql, const QVariantMap& values = {})
    {
        try {
            Transaction tx(module.get());
            module->Execute(sql, values);
            return {};
        } catch (const DbError& e) {
            return CodedRefusal(e);
        }
    }

    // A document of the table in the held state, with the most lines; when the demo has none, the owner
    // puts the one with the most lines in that state (no booking follows these columns but a stock-out's
    // confirmation, which the demo holds).
    static QString HeldRow(const HeldState& d, const QString& state, const QList<LineTable>& lines)
    {
        Sql lineCount = u"0::int"_sql;
        for (const LineTable& l : lines) {
            if (l.header == d.tab)
                lineCount += u" + (select count(*) from "_sql + Name(l.tab) + u" l where l."_sql + Name(l.link)
                    + u" = h."_sql + Name(d.key) + u")"_sql;
        }
        const QVariantMap held {{u"HELD"_s, state}, {u"ALL"_s, d.held.join(u',')}};
        Sql best = u"select h."_sql + Name(d.key) + u"::text from "_sql + Name(d.tab) + u" h where true"_sql;
        if (!d.onlyWith.isEmpty())
            best += u" and h."_sql + Name(d.onlyWith) + u" is not null"_sql;
        const Sql order = u" order by "_sql + lineCount + u" desc, 1 limit 1"_sql;
        QString key = frozenDb->Scalar(best + u" and h."_sql + Name(d.col) + u" = :HELD"_sql + order, held);
        if (key.isEmpty()) {
            // One not held yet, so that no other case loses its row.
            key = frozenDb->Scalar(best + u" and coalesce(h."_sql + Name(d.col)
                    + u"::text <> all (string_to_array(:ALL, ',')), true)"_sql + order,
                held);
            frozenDb->Exec(u"update "_sql + Name(d.tab) + u" set "_sql + Name(d.col) + u" = :HELD where "_sql
                    + Name(d.key) + u"::text = :KEY"_sql,
                {{u"HELD"_s, state}, {u"KEY"_s, key}});
        }
        return key;
    }

    // A line of the document; when it has none, the owner gives it a copy of another document's line, or a
    // line of its key columns only.
    static QString LineOf(const LineTable& l, const QString& key)
    {
        static int made = 0;
        const QString pk = PrimaryKey(l.tab).value(0);
        const Sql first = u"select min("_sql + Name(pk) + u"::text) from "_sql + Name(l.tab) + u" where "_sql
            + Name(l.link) + u"::text = :KEY"_sql;
        const QVariantMap values {{u"KEY"_s, key}, {u"NEWKEY"_s, QString::number(987654000 + ++made)}};
        QString line = frozenDb->Scalar(first, values);
        if (!line.isEmpty())
            return line;
        const QString other = frozenDb->Scalar(u"select min("_sql + Name(pk) + u"::text) from "_sql + Name(l.tab));
        if (!other.isEmpty()) {
            frozenDb->Exec(u"insert into "_sql + Name(l.tab) + u" select (jsonb_populate_record(null::"_sql
                    + Name(l.tab) + u", to_jsonb(t) || jsonb_build_object('"_sql + Name(pk)
                    + u"', cast(:NEWKEY as text), '"_sql + Name(l.link) + u"', cast(:KEY as text)))).* from "_sql
                    + Name(l.tab) + u" t where "_sql + Name(pk) + u"::text = :OTHER"_sql,
                {{u"KEY"_s, key}, {u"NEWKEY"_s, values.value(u"NEWKEY"_s)}, {u"OTHER"_s, other}});
        } else {
            frozenDb->Exec(u"insert into "_sql + Name(l.tab) + u" select (jsonb_populate_record(null::"_sql
                    + Name(l.tab)
                    + u", (select jsonb_object_agg(attname, case when attname = :LINK then :KEY else :NEWKEY end)"
                      u" from pg_attribute where attrelid = cast(:TAB as regclass) and attnum > 0 and (attnotnull or "
                      u"attname = :LINK))"
                      u")).*"_sql,
                {{u"KEY"_s, key}, {u"NEWKEY"_s, values.value(u"NEWKEY"_s)}, {u"LINK"_s, l.link}, {u"TAB"_s, l.tab}});
        }
        return frozenDb->Scalar(first, values);
    }

    std::unique_ptr<Database> module;
};

// Every table with a state column the guards know of is on the list, and so is each of its line tables.
TEST_F(FrozenDocuments, EveryDocumentTableIsOnTheList)
{
    // Tables with such a column that book nothing: a count's copy kept when it is cancelled, the work list of
    // one pricing call, and the external prescriptions, whose states move no stock or money here.
    const QStringList bookNothing {u"yf_yppd00_bak"_s, u"bq_yzypsq"_s, u"yf_wbcfb0"_s};
    const QList<HeldState> documents = Documents();
    QSet<QString> headers, stateColumns;
    for (const HeldState& d : documents) {
        headers.insert(d.tab);
        stateColumns.insert(d.col);
    }
    const QStringList withStates
        = frozenDb
              ->Scalar(u"select string_agg(distinct c.table_name, ',') from information_schema.columns c"
                       " join pg_tables t on t.schemaname = c.table_schema and t.tablename = c.table_name"
                       " where c.table_schema = 'public' and c.column_name = any (string_to_array(:COLS, ','))"_sql,
                  {{u"COLS"_s, QStringList(stateColumns.begin(), stateColumns.end()).join(u',')}})
              .split(u',');
    for (const QString& table : withStates) {
        EXPECT_TRUE(headers.contains(table) || bookNothing.contains(table)) << table.toStdString();
    }

    // A document's lines are the table named like it with "MX" in place of its last two letters.
    const QList<LineTable> lines = Lines();
    for (const QString& header : headers) {
        const QString named = header.left(header.size() - 2) + u"mx"_s;
        if (named == header || frozenDb->Scalar(u"select to_regclass(:T)::text"_sql, {{u"T"_s, named}}).isEmpty())
            continue;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const LineTable& l) {
            return l.tab == named && l.header == header;
        })) << named.toStdString();
    }
    // Each entry names columns that exist.
    for (const LineTable& l : lines) {
        EXPECT_TRUE(headers.contains(l.header)) << l.tab.toStdString();
        const QList<Column> columns = Columns(l.tab);
        EXPECT_TRUE(std::any_of(columns.begin(), columns.end(), [&](const Column& c) { return c.name == l.link; }))
            << l.tab.toStdString();
    }
    for (const QStringList& w :
        Rows(u"select string_agg(tab || chr(31) || col, chr(30)) from yf_writable_when_held()"_sql)) {
        const QList<Column> columns = Columns(w[0]);
        EXPECT_TRUE(std::any_of(columns.begin(), columns.end(), [&](const Column& c) { return c.name == w[1]; }))
            << w.join(u'.').toStdString();
    }
}

TEST_F(FrozenDocuments, AHeldDocumentRefusesEveryWriteButTheListedOnes)
{
    const QList<HeldState> documents = Documents();
    const QList<LineTable> lines = Lines();
    QSet<QString> stateColumns;
    for (const HeldState& d : documents)
        stateColumns.insert(d.tab + u'.' + d.col);

    // The held documents and a line of each first, then the books as they stand.
    struct Case
    {
        HeldState doc;
        QString state, key;
        QList<std::pair<LineTable, QString>> lines;
    };
    QList<Case> cases;
    for (const HeldState& d : documents) {
        for (const QString& state : d.held) {
            Case c {d, state, HeldRow(d, state, lines), {}};
            for (const LineTable& l : lines) {
                if (l.header == d.tab)
                    c.lines.append({l, LineOf(l, c.key)});
            }
            cases.append(c);
        }
    }
    const QString before = Books();

    QSet<QString> linesTried;
    for (const Case& c : cases) {
        const HeldState& d = c.doc;
        SCOPED_TRACE(QString(d.tab + u'.' + d.col + u" = '"_s + c.state + u"' " + c.key).toStdString());
        ASSERT_FALSE(c.key.isEmpty());
        const QVariantMap keyed {{u"KEY"_s, c.key}, {u"NEWKEY"_s, kNewKey}};
        const Sql table = Name(d.tab);
        const Sql where = u" where "_sql + Name(d.key) + u"::text = :KEY"_sql;
        const QStringList writable = Writable(d.tab);
        const QStringList falling = Falling(d.tab);

        // Every column: the listed ones may still be written (a register only downwards), no other.
        for (const Column& column : Columns(d.tab)) {
            if (column.name == d.col)
                continue;
            const QString answer = Tried(
                u"update "_sql + table + u" set "_sql + Name(column.name) + u" = "_sql + Changed(column) + where,
                keyed);
            if (stateColumns.contains(d.tab + u'.' + column.name)) {
                // Another state of the same document: its own steps decide.
                EXPECT_TRUE(answer.isEmpty() || answer == kBack || answer == kChanged) << column.name.toStdString();
            } else if (falling.contains(column.name)) {
                EXPECT_EQ(answer, kChanged) << column.name.toStdString();
                EXPECT_EQ(Tried(u"update "_sql + table + u" set "_sql + Name(column.name) + u" = "_sql + Fallen(column)
                                  + where,
                              keyed),
                    QString())
                    << column.name.toStdString();
            } else if (writable.contains(column.name)) {
                EXPECT_EQ(answer, QString()) << column.name.toStdString();
            } else {
                EXPECT_EQ(answer, kChanged) << column.name.toStdString();
            }
        }
        // The state: its own steps forward, nothing else. A state held under another state of the document (a
        // borrowing slip given back, of a confirmed slip) is that state's column too, which no window writes.
        const bool underAnother = std::any_of(
            documents.begin(), documents.end(), [&](const HeldState& o) { return o.tab == d.tab && o.col != d.col; });
        QStringList others {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"N"_s, u"Y"_s};
        for (const QString& other : others) {
            if (other == c.state)
                continue;
            const bool step = d.ways.contains(c.state + u'>' + other);
            QVariantMap values = keyed;
            values.insert(u"STATE"_s, other);
            const QString answer
                = Tried(u"update "_sql + table + u" set "_sql + Name(d.col) + u" = :STATE"_sql + where, values);
            if (step)
                EXPECT_EQ(answer, QString()) << "to " << other.toStdString();
            else
                EXPECT_TRUE(answer == kBack || (underAnother && answer == kChanged))
                    << "to " << other.toStdString() << ": " << answer.toStdString();
        }
        EXPECT_EQ(Tried(u"delete from "_sql + table + where, keyed), kDeleted);
        // A table that is also a document's lines may answer as lines of a held document first.
        const QString inserted = Tried(CopyWithNewKey(d.tab, d.key), keyed);
        const bool aLine = std::any_of(lines.begin(), lines.end(), [&](const LineTable& l) { return l.tab == d.tab; });
        EXPECT_TRUE(inserted == kInsertedHeld || (aLine && inserted == kChanged)) << inserted.toStdString();

        for (const auto& [l, line] : c.lines) {
            SCOPED_TRACE(l.tab.toStdString() + " " + line.toStdString());
            ASSERT_FALSE(line.isEmpty());
            linesTried.insert(l.tab);
            const QString pk = PrimaryKey(l.tab).value(0);
            const QVariantMap lineKeyed {{u"KEY"_s, line}, {u"NEWKEY"_s, kNewKey}};
            const Sql lineWhere = u" where "_sql + Name(pk) + u"::text = :KEY"_sql;
            const QStringList lineWritable = Writable(l.tab);
            const QStringList lineFalling = Falling(l.tab);
            const QStringList lineEmptied = Emptied(l.tab);
            for (const Column& column : Columns(l.tab)) {
                const QString answer = Tried(u"update "_sql + Name(l.tab) + u" set "_sql + Name(column.name)
                        + u" = "_sql + Changed(column) + lineWhere,
                    lineKeyed);
                if (stateColumns.contains(l.tab + u'.' + column.name)) {
                    EXPECT_TRUE(answer.isEmpty() || answer == kBack || answer == kChanged) << column.name.toStdString();
                } else if (lineEmptied.contains(column.name)) {
                    EXPECT_EQ(answer, kChanged) << column.name.toStdString();
                    EXPECT_EQ(Tried(u"update "_sql + Name(l.tab) + u" set "_sql + Name(column.name) + u" = "_sql
                                      + FallenInPart(column) + lineWhere,
                                  lineKeyed),
                        kChanged)
                        << column.name.toStdString();
                    EXPECT_EQ(
                        Tried(u"update "_sql + Name(l.tab) + u" set "_sql + Name(column.name) + u" = 0"_sql + lineWhere,
                            lineKeyed),
                        QString())
                        << column.name.toStdString();
                } else if (lineFalling.contains(column.name)) {
                    EXPECT_EQ(answer, kChanged) << column.name.toStdString();
                    EXPECT_EQ(Tried(u"update "_sql + Name(l.tab) + u" set "_sql + Name(column.name) + u" = "_sql
                                      + Fallen(column) + lineWhere,
                                  lineKeyed),
                        QString())
                        << column.name.toStdString();
                } else {
                    EXPECT_EQ(answer, lineWritable.contains(column.name) ? QString() : kChanged)
                        << column.name.toStdString();
                }
            }
            EXPECT_EQ(Tried(u"delete from "_sql + Name(l.tab) + lineWhere, lineKeyed), kDeleted);
            EXPECT_EQ(Tried(CopyWithNewKey(l.tab, pk, l.link), lineKeyed), kChanged);
        }
    }
    EXPECT_EQ(linesTried.size(), lines.size());
    EXPECT_EQ(Books(), before);
}

// The writes that rewrote booked documents: each refused, and what books afterwards books the document
// as it was booked.
TEST_F(FrozenDocuments, ABookedDocumentIsNotRewrittenBeforeItsReversalOrDispensing)
{
    const auto stock = [](int pharmacy, int drug) {
        return frozenDb->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = :B and YPNM00 = :D"_sql,
            {{u"B"_s, pharmacy}, {u"D"_s, drug}});
    };
    const QString before = Books();
    struct Write
    {
        const char* what;
        Sql sql;
        QString refusal;
    };
    const Write writes[] = {
        {"a confirmed stock-out line becomes 1000 of another drug",
            u"update YF_YPCKMX set YPNM00 = 1002, CKSL00 = 1000 where CKDH00 = '0000008901' and YPNM00 = 1001"_sql,
            kChanged},
        {"402's confirmed stock-out moves to 401", u"update YF_YPCKD0 set YFBMBH = 401 where CKDH00 = '0000008901'"_sql,
            kChanged},
        {"a stock-out inserted confirmed",
            u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CKZT00, CZY000)"
            " values ('FORGED0001', 401, 88888, '04', '1', 1001)"_sql,
            kInsertedHeld},
        {"a line added to a confirmed stock-out",
            u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, CKSL00, ZHL000, YKRKPC)"
            " values (987654321, '0000008901', 1001, 500, 1, 0)"_sql,
            kChanged},
        {"a completed return set back to waiting", u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = '0000005554'"_sql,
            kBack},
        {"a charged prescription's quantity raised",
            u"update YF_MZCFMX set YPZSL0 = 10 where CFLSH0 = '0000000002'"_sql, kChanged},
        {"a charged prescription's line priced 0.01",
            u"update YF_MZCFMX set LSDJ00 = 0.01 where CFLSH0 = '0000000002'"_sql, kChanged},
        {"a charged prescription's total", u"update YF_MZCF00 set CFZJE0 = 0.01 where CFLSH0 = '0000000002'"_sql,
            kChanged},
    };
    for (const Write& w : writes)
        EXPECT_EQ(Tried(w.sql), w.refusal) << w.what;
    // Nor by the statements a service would send and commit.
    {
        Transaction tx(module.get());
        EXPECT_THROW(module->Execute(u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = '0000005554'"_sql), DbError);
        EXPECT_THROW(module->Execute(u"call SP_YF_MZCFTYWC('0000005554', 1001)"_sql), DbError);
        tx.Commit();
    }
    EXPECT_EQ(Books(), before);

    // The slip is the ward's run's, whose ledger holds nothing of it as a stock-out: its line is not reversed as one,
    // and neither the 6 of 1001 nor any 1002 comes back.
    const QString of1001 = stock(402, 1001), of1002 = stock(402, 1002);
    const QString line = frozenDb->Scalar(
        u"select YPCKPC from YF_YPCKMX where CKDH00 = '0000008901' and YPNM00 = 1001 and CKSL00 = 6"_sql);
    ASSERT_FALSE(line.isEmpty());
    {
        Transaction tx(module.get());
        try {
            module->Execute(u"call SP_YF_CKPCCX('0000008901', :LINES, 0, 1011, null, 402)"_sql,
                {{u"LINES"_s, QString(line + u'*')}});
            ADD_FAILURE() << "the run's slip was reversed";
        } catch (const DbError& e) {
            EXPECT_EQ(CodedRefusal(e), u"P0001 阿莫西林胶囊的出库批次"_s + line + u"没有出库记账,不能冲销!"_s);
        }
        tx.Commit();
    }
    EXPECT_EQ(stock(402, 1001), of1001);
    EXPECT_EQ(stock(402, 1002), of1002);

    // A confirmed price change's lines keep their prices, though their own confirmation is still to come.
    {
        Transaction tx(module.get());
        module->Execute(u"call SP_YF_YPTJ('0000000001', 501, 1021)"_sql);
        tx.Commit();
    }
    ASSERT_EQ(frozenDb->Scalar(u"select SFQR00 from YK_YPTJ00 where YPTJPC = '0000000001'"_sql), u"Y"_s);
    ASSERT_EQ(
        frozenDb->Scalar(u"select count(*) from YK_YPTJMX where YPTJPC = '0000000001' and SFQR00 <> 'N'"_sql), u"0"_s);
    EXPECT_EQ(Tried(u"update YK_YPTJMX set XLSDJ0 = 1600 where YPTJPC = '0000000001'"_sql), kChanged);
    EXPECT_EQ(Tried(u"update YK_YPTJMX set SFQR00 = 'Y', QRRQ00 = '20240301', QRRBH0 = 1001"
                    " where YPTJPC = '0000000001' and YXBMBH = 401"_sql),
        QString());
}

// A return gives back its source lines' drugs, in their units and at their prices: a waiting return whose own
// lines were changed is refused at its review, and nothing moves. As made, it goes through.
TEST_F(FrozenDocuments, AReturnGivesBackWhatItsSourceGave)
{
    struct Return
    {
        const char* what;
        Sql lines; // the prescription lines' table
        Sql order, review; // :NO the source, :RET the return
        Sql made; // the return of :NO
    };
    const Return returns[] = {
        {"outpatient", u"YF_MZCFMX"_sql, u"call SP_YF_MZCFTY(:NO, 1001, null, null, '1', 401)"_sql,
            u"call SP_YF_MZCFTYSH(:RET, 1001, null, 401)"_sql,
            u"select CFLSH0 from YF_MZCF00 where BCCFH0 = :NO and CFZT00 = '0'"_sql},
        {"inpatient", u"YF_ZYCFMX"_sql, u"call SP_YF_ZYCFTY(:NO, 1011, null, null, '1', 402)"_sql,
            u"call SP_YF_ZYCFTYSH(:RET, 1011, null, 402)"_sql,
            u"select CFLSH0 from YF_ZYCF00 where BCCFH0 = :NO and CFZT00 = '0'"_sql},
    };
    const std::pair<const char*, QString> sources[] = {{"outpatient", u"0000002801"_s}, {"inpatient", u"0000009301"_s}};
    const Sql changes[] = {u"YPNM00 = 1003"_sql, u"ZHL000 = ZHL000 * 100"_sql, u"LSDJ00 = LSDJ00 * 100"_sql};
    for (std::size_t k = 0; k < std::size(returns); ++k) {
        const Return& r = returns[k];
        SCOPED_TRACE(r.what);
        QVariantMap values {{u"NO"_s, sources[k].second}};
        {
            Transaction tx(module.get());
            module->Execute(
                u"update "_sql + r.lines + u" set BCCXSL = 1 where CFLSH0 = :NO and YPZSL0 - ZCXSL0 >= 1"_sql, values);
            module->Execute(r.order, values);
            tx.Commit();
        }
        values.insert(u"RET"_s, frozenDb->Scalar(r.made, values));
        ASSERT_FALSE(values.value(u"RET"_s).toString().isEmpty());
        const QString before = Books();
        for (const Sql& change : changes) {
            QString refusal;
            try {
                Transaction tx(module.get());
                module->Execute(u"update "_sql + r.lines + u" set "_sql + change + u" where CFLSH0 = :RET"_sql, values);
                module->Execute(r.review, values);
                tx.Commit();
            } catch (const DbError& e) {
                refusal = e.Message();
            }
            // An outpatient return's lines are held while it waits, and a workstation changes nothing an
            // inpatient one books: the write itself is refused.
            EXPECT_TRUE(refusal.contains(u"与原处方明细不符,不能退药!"_s)
                || (k == 0 && refusal.contains(u"单据已经确认,不能修改!"_s))
                || (k == 1 && refusal.contains(u"退药明细不能修改!"_s)))
                << change.Text().toStdString() << ": " << refusal.toStdString();
            EXPECT_EQ(Books(), before) << change.Text().toStdString();
        }
        Transaction tx(module.get());
        module->Execute(r.review, values);
        tx.Commit();
        EXPECT_NE(Books(), before);
    }
}

// The receipt of a store's delivery, or of another pharmacy's transfer, books what the sender booked: its lines
// raised before the confirmation are refused with it, which books nothing. As written from the sender's, it books.
TEST_F(FrozenDocuments, AReceiptBooksWhatTheSenderBooked)
{
    const auto call = [this](const QString& name, const QVariantMap& values, const QString& answer) {
        Transaction tx(module.get());
        StoredProc proc(name, module.get());
        for (auto it = values.begin(); it != values.end(); ++it)
            proc.ParamByName(it.key()).SetValue(it.value());
        proc.ExecProc();
        tx.Commit();
        return proc.ParamByName(answer).AsString();
    };
    // A delivered requisition of 401, and a transfer of 6 of 1001 from 401 to 402.
    const QString delivery = call(u"SP_YF_YPSLRKQR"_s,
        {{u"p_YPQLDH"_s, u"0000006601"_s}, {u"P_YFBMBH"_s, 401}, {u"P_QRRBH0"_s, 1001}}, u"p_YPRKDH"_s);
    frozenDb->Exec(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CKZT00, CZY000)"
                   " values ('TRF0000001', 401, 402, '11', '0', 1001);"
                   "insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, CKSL00, ZHL000, YKRKPC, CXBZ00)"
                   " values (987650001, 'TRF0000001', 1001, '阿莫西林胶囊', 6, 1, 0, 'Z')"_sql);
    ASSERT_EQ(call(u"SP_YF_YPCKD0_AUDIT"_s,
                  {{u"PCKDH00"_s, u"TRF0000001"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}},
                  u"PTSXX00"_s),
        u"确认成功"_s);
    const QString transfer
        = frozenDb->Scalar(u"select RKDH00 from YF_YPRKD0 where YPQLDH = 'TRF0000001' and RKLXBH = '08'"_sql);

    const struct
    {
        const char* what;
        QString receipt;
        int pharmacy, operatorNo;
    } receipts[] = {{"delivery", delivery, 401, 1001}, {"transfer", transfer, 402, 1011}};
    for (const auto& r : receipts) {
        SCOPED_TRACE(r.what);
        ASSERT_FALSE(r.receipt.isEmpty());
        const QVariantMap no {{u"NO"_s, r.receipt}};
        const auto confirm = [&] {
            return call(u"SP_YF_YPRKD0_AUDIT"_s,
                {{u"PRKDH00"_s, r.receipt}, {u"PCZY000"_s, r.operatorNo}, {u"PCZYKS0"_s, r.pharmacy},
                    {u"PCOMMIT"_s, u"N"_s}},
                u"PTSXX00"_s);
        };
        // Still entered, the receipt's lines are the receiving pharmacy's to write.
        {
            Transaction tx(module.get());
            module->Execute(u"update YF_YPRKMX set RKSL00 = RKSL00 * 100 where RKDH00 = :NO"_sql, no);
            tx.Commit();
        }
        const QString before = Books();
        EXPECT_TRUE(confirm().contains(u"的入库数量与发出数量不符,不能确认!"_s));
        EXPECT_EQ(Books(), before);

        {
            Transaction tx(module.get());
            module->Execute(u"update YF_YPRKMX set RKSL00 = RKSL00 / 100 where RKDH00 = :NO"_sql, no);
            tx.Commit();
        }
        EXPECT_EQ(confirm(), u"确认成功"_s);
        EXPECT_EQ(frozenDb->Scalar(u"select RKZT00 from YF_YPRKD0 where RKDH00 = :NO"_sql, no), u"1"_s);
    }
}

} // namespace frozen_documents
