#include "Adversary.h"

#include "Books.h"
#include "SqlText.h"
#include "TestDatabase.h"

#include <libpq-fe.h>
#include <optional>
#include <rapidcheck.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace adversary {

namespace {

struct ConnCloser
{
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnCloser>;

QString Literal(const QString& value)
{
    QString out = value;
    out.replace(u'\'', u"''"_s);
    return u'\'' + out + u'\'';
}

// A statement: "" when it went through, else the server's message; state, when given, gets its SQLSTATE.
QString Run(PGconn* c, const QString& sql, QString* state = nullptr)
{
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const auto status = PQresultStatus(r);
    QString error;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        if (error.isEmpty())
            error = u"failed"_s;
        if (state)
            *state = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    }
    PQclear(r);
    return error;
}

// The module refuses in its own words: a raised exception, plain or with one of its own codes. Anything else a
// routine meets (a division by zero, an overflow, a broken constraint) is the server's, and a fault.
bool OwnWords(const QString& state)
{
    return state == u"P0001"_s || state.startsWith(u"YF"_s);
}

// A value the column's own checks refuse (its type, not null, a check, a key): a write with it never gets through.
bool ColumnRefuses(const QString& state)
{
    return state.startsWith(u"22"_s) || state.startsWith(u"23"_s) || state == u"42804"_s;
}

void MustRun(PGconn* c, const QString& sql)
{
    const QString error = Run(c, sql);
    if (!error.isEmpty())
        throw std::runtime_error(QString(sql + u"\n"_s + error).toStdString());
}

// First column of the first row, "" for none or NULL; throws on an error.
QString Scalar(PGconn* c, const QString& sql)
{
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(msg + sql.toStdString());
    }
    QString value;
    if (PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        value = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return value;
}

Conn Connect(const QString& info)
{
    Conn c(PQconnectdb(info.toUtf8().constData()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot connect: " + std::string(PQerrorMessage(c.get())));
    // A write waiting on a lock is a refusal, not a hang.
    MustRun(c.get(), u"set lock_timeout = '5s'; set statement_timeout = '60s'"_s);
    return c;
}

// The books over the module's own connection: what it sees, its open work included.
Books::Reader ReaderOf(PGconn* c)
{
    return [c](const Sql& sql, const QVariantMap& params) {
        const sqltext::ParsedSql parsed = sqltext::Parse(sql.Text());
        std::vector<QByteArray> values;
        std::vector<const char*> pointers;
        for (const QString& name : parsed.paramNames)
            values.push_back(params.value(name).toString().toUtf8());
        for (const QByteArray& v : values)
            pointers.push_back(v.constData());
        PGresult* r = PQexecParams(
            c, parsed.text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const std::string msg = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error("the books could not be read: " + msg);
        }
        QString value;
        if (PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            value = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        return value;
    };
}

QStringList Split(const QString& text)
{
    return text.isEmpty() ? QStringList() : text.split(u'\x1f');
}

// A table as the writes see it: its columns, the values each may take, and the rows the routine reads.
struct Column
{
    QString name;
    bool key = false;
    bool number = false;
    bool department = false; // names a department: who the document belongs to
    QStringList values; // SQL literals: null and the edges first, then values other rows hold
    QStringList links; // those of them that name another row of its register: another drug, patient, line
};

struct Table
{
    QString name;
    std::vector<Column> columns;
    std::vector<int> written; // the columns the writes set: those the routine reads
    QStringList rows; // each row's condition (its key, or its place in the table)
    QString condition; // the expression that gives a row's condition
    bool work = false; // a session's work rows: no other session sees them
    int floor = 0; // the least share of cases, in percent, that reach it
    bool writable = false; // the module's role may write it at all
    bool session = false; // its rows carry the session that wrote them (SESSPID)
    // Single-column updates (column, value) of the first row that the routine's own session gets through.
    std::vector<std::pair<int, int>> passing;
    // Those of them after which the routine still goes through: a value it reads and might believe.
    std::vector<std::pair<int, int>> believed;
    // Those of them that name another row of a register (Column::links).
    std::vector<std::pair<int, int>> believedLinks;
    // Those of them that book by themselves (a state a window sets): the ledger grows.
    std::vector<std::pair<int, int>> booking;
    // The state column's values that the routine's own session gets through, and the single-column updates its
    // guards refuse on the honest row: what a state moved away and back may let through between.
    std::vector<std::pair<int, int>> reopening;
    std::vector<std::pair<int, int>> held;
};

// What the server says of a statement it cannot run at all: a feature it lacks, a syntax error, a name or a type
// it does not know.
const QStringList kMalformed {
    u"0A000"_s, u"42601"_s, u"42703"_s, u"42883"_s, u"42P01"_s, u"42P02"_s, u"42804"_s, u"42P18"_s, u"42725"_s};

// The ledgers' last row: it grows with every booking of stock.
const QString kLedgerTop = u"select (select coalesce(max(MXZID0), 0) from YF_YPMXZ0)"
                           " + (select coalesce(max(MXZID0), 0) from YK_YPMXZ0)"_s;

// The headers of the stock documents: their state moves stock or what was sent to another place through their
// routines, so a change of it that gets through is one that books (or unbooks) by itself, even one that books
// nothing.
const QStringList kStockDocuments {u"yf_ypckd0"_s, u"yf_yprkd0"_s, u"yk_ypqld0"_s, u"yk_yprkd0"_s, u"yk_yptj00"_s};

// skip: "table.column" entries of YF_ADVERSARY_SKIP, columns no write sets.
Table Describe(PGconn* reader, PGconn* owner, const Target& target, const QStringList& skip, const QString& call)
{
    Table t;
    t.name = target.table.toLower();
    const QString rel = Literal(t.name);
    // The column of the document's state, and those that name its departments, as its guards read them (else the
    // departments by their names).
    const QString stateColumn = Scalar(owner, u"select min(col) from yf_held_documents() where tab = %1"_s.arg(rel));
    const QStringList departments
        = Scalar(owner, u"select cols from yf_document_departments() where tab = %1"_s.arg(rel)).split(u',');
    t.writable = Scalar(reader,
                     u"select has_table_privilege(current_user, %1, 'update') or has_table_privilege(current_user, %1,"
                     " 'insert')"_s.arg(rel))
        == u"t"_s;
    const QStringList keys = Split(Scalar(reader,
        u"select string_agg(a.attname, chr(31) order by a.attnum) from pg_index i"
        " join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any (i.indkey)"
        " where i.indrelid = cast(%1 as regclass) and i.indisprimary"_s.arg(rel)));
    const QStringList columns = Split(Scalar(reader,
        u"select string_agg(attname || ':' || format_type(atttypid, atttypmod), chr(31) order by attnum)"
        " from pg_attribute where attrelid = cast(%1 as regclass) and attnum > 0 and not attisdropped"_s.arg(rel)));
    for (const QString& one : columns) {
        Column c;
        c.name = one.section(u':', 0, 0);
        const QString type = one.section(u':', 1);
        c.key = keys.contains(c.name);
        c.number = type.startsWith(u"numeric"_s) || type.contains(u"int"_s) || type.startsWith(u"double"_s);
        c.values << u"null"_s;
        if (c.number)
            c.values << u"0"_s << u"-1"_s << u"-200"_s << u"0.01"_s << u"'NaN'"_s << u"1e12"_s << u"200"_s;
        else
            c.values << u"''"_s << u"'-'"_s << u"'Y'"_s << u"'N'"_s << u"'3'"_s << u"'X'"_s;
        // Another drug, patient, stay, department or loan line than the rows hold, from their registers.
        static const QList<std::pair<QString, QString>> registers {
            {u"ypnm00"_s, u"select string_agg(YPNM00::text, chr(31) order by YPNM00) from BM_YD0000"_s},
            {u"brid00"_s,
                u"select string_agg(BRID00::text, chr(31) order by BRID00) from (select BRID00 from SF_BRXXB0"
                " order by BRID00 limit 4) x"_s},
            {u"zyid00"_s,
                u"select string_agg(ZYID00::text, chr(31) order by ZYID00) from (select ZYID00 from ZY_BRXXB0"
                " order by ZYID00 limit 4) x"_s},
            {u"bmbh"_s, u"select string_agg(BMBH00::text, chr(31) order by BMBH00) from BM_BMBM00"_s},
            {u"ypckpc"_s,
                u"select string_agg(YPCKPC::text, chr(31) order by YPCKPC) from YF_YPCKMX"
                " where CKDH00 in (select CKDH00 from YF_YPCKD0 where CKLXBH = '08')"_s},
        };
        c.department
            = departments.contains(c.name) || (c.number && (c.name.contains(u"bmbh"_s) || c.name.endsWith(u"ks00"_s)));
        for (const auto& [part, query] : registers) {
            if (!c.number || !(c.name == part || (part == u"bmbh"_s && c.department)))
                continue;
            for (const QString& v : Split(Scalar(reader, query))) {
                if (!c.values.contains(v))
                    c.values << v;
                c.links << v;
            }
        }
        // Values other rows hold: another line, batch, document or state.
        const QString others = Scalar(reader,
            u"select string_agg(v, chr(31) order by v) from (select distinct %1::text v from %2"
            " where %1 is not null order by 1 limit 6) x"_s.arg(c.name, t.name));
        for (const QString& v : Split(others)) {
            if (!c.values.contains(Literal(v)))
                c.values << Literal(v);
        }
        t.session = t.session || c.name == u"sesspid"_s;
        if (target.columns.isEmpty() || target.columns.contains(c.name, Qt::CaseInsensitive))
            t.written.push_back(int(t.columns.size()));
        t.columns.push_back(c);
    }
    const auto skipped = [&](int i) { return skip.contains(t.name + u'.' + t.columns.at(size_t(i)).name); };
    QStringList parts;
    for (const Column& c : t.columns) {
        if (c.key)
            parts << u"'%1 = ' || quote_literal(%1::text)"_s.arg(c.name);
    }
    // Without a key, by every value the row holds but the session that drew it up (a replay's is another).
    if (parts.isEmpty()) {
        for (const Column& c : t.columns) {
            if (c.name != u"sesspid"_s && c.name != u"sessstart"_s)
                parts << u"coalesce('%1::text = ' || quote_literal(%1::text), '%1 is null')"_s.arg(c.name);
        }
    }
    t.condition = parts.join(u" || ' and ' || "_s);
    // Columns named that the table does not have: every column.
    if (t.written.empty()) {
        for (size_t i = 0; i < t.columns.size(); ++i)
            t.written.push_back(int(i));
    }
    std::erase_if(t.written, skipped);
    t.rows = Split(Scalar(reader,
        u"select string_agg(%1, chr(31) order by ctid) from %2 where %3"_s.arg(t.condition, t.name, target.where)));
    // Only values the column takes: a write the column's own checks refuse tells nothing of the routine. Those
    // that get through for the routine's own session are noted: they reach it.
    if (!t.rows.isEmpty() && t.writable) {
        const QString ledger = Scalar(reader, kLedgerTop);
        for (const int i : t.written) {
            Column& c = t.columns.at(size_t(i));
            QStringList kept;
            std::vector<int> through;
            std::vector<int> books;
            std::vector<int> believed;
            // A value the row already holds changes nothing the routine might believe (it still shows the table
            // open to the module).
            const QString now = u"select %1::text from %2 where %3"_s.arg(c.name, t.name, t.rows.front());
            const QString old = Scalar(reader, now);
            for (const QString& v : c.values) {
                MustRun(reader, u"savepoint v"_s);
                QString state;
                const QString error
                    = Run(reader, u"update %1 set %2 = %3 where %4"_s.arg(t.name, c.name, v, t.rows.front()), &state);
                if (!error.isEmpty() && !ColumnRefuses(state) && c.name != stateColumn)
                    t.held.emplace_back(i, int(kept.size()));
                if (error.isEmpty()) {
                    through.push_back(int(kept.size()));
                    if (Scalar(reader, kLedgerTop) != ledger
                        || (c.name == stateColumn && kStockDocuments.contains(t.name))) {
                        books.push_back(int(kept.size()));
                    } else if (!call.isEmpty() && Scalar(reader, now) != old) {
                        MustRun(reader, u"savepoint r"_s);
                        if (Run(reader, call).isEmpty())
                            believed.push_back(int(kept.size()));
                        MustRun(reader, u"rollback to savepoint r"_s);
                    }
                }
                MustRun(reader, u"rollback to savepoint v"_s);
                if (error.isEmpty() || !ColumnRefuses(state))
                    kept << v;
            }
            if (kept.isEmpty())
                continue;
            c.values = kept;
            c.links.removeIf([&kept](const QString& v) { return !kept.contains(v); });
            for (const int v : through) {
                t.passing.emplace_back(i, v);
                if (c.name == stateColumn)
                    t.reopening.emplace_back(i, v);
            }
            for (const int v : books)
                t.booking.emplace_back(i, v);
            for (const int v : believed) {
                t.believed.emplace_back(i, v);
                if (c.links.contains(kept.at(v)))
                    t.believedLinks.emplace_back(i, v);
            }
        }
    }
    return t;
}

// One tampering write: who, what (update, insert of a copy, delete, or an update whose columns get their old
// values back after the next write), which row (those the routine reads, then those the case inserted), which
// columns to which values. A column kEcho takes, in the column of the same name, a value an earlier write of
// the case set in another table (the latest first): a register's value meets the line that reads it.
constexpr int kEcho = -1;

struct Write
{
    enum Op { kUpdate, kInsert, kDelete, kSetThenRestore, kEdit };
    int session = 0;
    int op = kUpdate;
    int table = 0;
    int row = 0;
    std::vector<std::pair<int, int>> sets;
    bool books = false; // a change that books by itself: made after the case's other writes before the routine
    // With its state moved (sets), the row edited (edit) and its state given back: a billed row reopened, changed
    // and billed again.
    std::vector<std::pair<int, int>> edit;
};

// A case: the writes, the routine, and it may be what follows: the routine again, or one of the calls that
// follow it, after more writes.
struct Plan
{
    std::vector<Write> before;
    int next = 0; // 0 nothing, 1 the routine again, 2 + i the routine's after[i]
    std::vector<Write> between;
};

// The rows a write may pick: those the routine reads, then those the case inserted.
QString RowOf(const QStringList& rows, const Write& w)
{
    return rows.isEmpty() ? u"false"_s : rows.at(w.row % rows.size());
}

// What each column a write sets gets, as SQL literals; wrote: (table, column, value) of the case's earlier writes
// that went through, for the echoes, which take values other tables' rows were given.
using Assigned = std::map<int, QString>;
struct Written
{
    QString table;
    QString column;
    QString value;
};
using Wrote = std::vector<Written>;

Assigned Assign(const Table& t, const Write& w, const Wrote& wrote)
{
    Assigned sets;
    for (const auto& [col, value] : w.sets) {
        if (col == kEcho) {
            std::vector<std::pair<int, QString>> echoes;
            for (auto it = wrote.rbegin(); it != wrote.rend(); ++it) {
                for (const int i : t.written) {
                    if (it->table != t.name && t.columns.at(size_t(i)).name == it->column)
                        echoes.emplace_back(i, it->value);
                }
            }
            if (!echoes.empty()) {
                const auto& [i, literal] = echoes.at(size_t(value) % echoes.size());
                sets[i] = literal;
            }
            continue;
        }
        const Column& c = t.columns.at(size_t(col) % t.columns.size());
        sets[int(size_t(col) % t.columns.size())] = c.values.at(value % c.values.size());
    }
    return sets;
}

// "" when there is nothing to write: an update whose echo found no earlier value.
QString WriteSql(const Table& t, const QStringList& rows, const Write& w, const Assigned& sets, int serial)
{
    const QString row = RowOf(rows, w);
    if (w.op == Write::kDelete)
        return u"delete from %1 where %2"_s.arg(t.name, row);
    if (w.op == Write::kInsert) {
        // A copy of the row under a key of its own, the columns set as given; it answers the new row's condition.
        int lastKey = -1;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            if (t.columns[i].key)
                lastKey = int(i);
        }
        QStringList names, values;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            const Column& c = t.columns[i];
            names << c.name;
            if (sets.count(int(i)))
                values << sets.at(int(i));
            else if (int(i) == lastKey && c.number)
                values << u"%1"_s.arg(99000000 + serial);
            else if (int(i) == lastKey)
                values << u"overlay(%1 placing '9%2' from 1)"_s.arg(c.name).arg(serial % 10);
            else
                values << c.name;
        }
        return u"insert into %1 (%2) select %3 from %1 where %4 returning %5"_s.arg(
            t.name, names.join(u", "_s), values.join(u", "_s), row, t.condition);
    }
    if (sets.empty())
        return {};
    QStringList assignments;
    for (const auto& [col, value] : sets)
        assignments << t.columns.at(size_t(col)).name + u" = "_s + value;
    return u"update %1 set %2 where %3"_s.arg(t.name, assignments.join(u", "_s), row);
}

// An insert of a copy of the row as its values, for a connection that does not see the row ("" for no row): the
// work rows of another session are seen only by it.
QString ValuesInsertSql(
    PGconn* c, const Table& t, const QStringList& rows, const Write& w, const Assigned& sets, int serial)
{
    if (rows.isEmpty())
        return {};
    QStringList names, quoted;
    for (const Column& col : t.columns) {
        if (col.name != u"sesspid"_s && col.name != u"sessstart"_s)
            names << col.name;
    }
    for (const QString& n : names)
        quoted << u"quote_nullable(%1::text)"_s.arg(n);
    const QString found = Scalar(c,
        u"select concat_ws(chr(31), %1) || chr(30) from %2 where %3 limit 1"_s.arg(
            quoted.join(u", "_s), t.name, RowOf(rows, w)));
    if (found.isEmpty())
        return {};
    QStringList values = found.chopped(1).split(u'\x1f');
    if (values.size() != names.size())
        return {};
    int lastKey = -1;
    for (int i = 0; i < names.size(); ++i) {
        for (const Column& col : t.columns) {
            if (col.name == names[i] && col.key)
                lastKey = i;
        }
    }
    if (lastKey >= 0)
        values[lastKey] = u"'%1'"_s.arg(99000000 + serial);
    for (const auto& [col, value] : sets) {
        const int i = int(names.indexOf(t.columns.at(size_t(col)).name));
        if (i >= 0)
            values[i] = value;
    }
    return u"insert into %1 (%2) values (%3)"_s.arg(t.name, names.join(u", "_s), values.join(u", "_s));
}

// The update that gives a set-then-restore write's columns back the values its row holds now ("" for no row).
QString RestoreSql(PGconn* c, const Table& t, const QStringList& rows, const Write& w, const Assigned& sets)
{
    if (rows.isEmpty() || sets.empty())
        return {};
    const QString row = RowOf(rows, w);
    std::map<int, QString> olds;
    for (const auto& set : sets) {
        const int i = set.first;
        const QString name = t.columns.at(size_t(i)).name;
        olds[i] = Scalar(c,
            u"select coalesce(string_agg(quote_nullable(%1::text), ''), 'none') from (select %1"
            " from %2 where %3 limit 1) x"_s.arg(name, t.name, row));
        if (olds[i] == u"none"_s)
            return {};
    }
    QStringList assignments;
    for (const auto& [i, old] : olds)
        assignments << t.columns.at(size_t(i)).name + u" = "_s + old;
    return u"update %1 set %2 where %3"_s.arg(t.name, assignments.join(u", "_s), row);
}

struct Outcome
{
    QString refusal; // the routine's, in its own words, "" when it booked
    QString raw; // a server error a call met: never a refusal
    QString nextRefusal; // what followed the routine refused, in its own words
    QStringList breaches;
    QString booked;
    QStringList replay; // the writes that went through and the calls, as SQL
    int through = 0; // writes that went through before the routine
    std::set<int> reached; // the tables they went through to
    bool wroteBooked = false; // they booked by themselves
    bool strangers = false; // a session the documents do not name wrote
    std::set<int> inserting; // the writes of the case, by their place in it, that inserted a row later writes may pick
};

// How RapidCheck shows a write of a failing case (its SQL follows in the failure's replay).
void showValue(const Write& w, std::ostream& os)
{
    os << "{session " << w.session << ", "
       << (w.op == Write::kUpdate          ? "update"
                  : w.op == Write::kInsert ? "insert"
                  : w.op == Write::kDelete ? "delete"
                  : w.op == Write::kEdit   ? "edit routine"
                                           : "set, then restore after the next write")
       << " table " << w.table << " row " << w.row << ", " << w.sets.size() << " columns";
    for (const auto& [col, value] : w.sets) {
        if (col == kEcho)
            os << ", echo " << value << " (0: the latest value the case wrote in a column of the name)";
    }
    if (!w.edit.empty())
        os << ", then the row changed where its guards held it, and its state given back";
    os << "}";
}

class Attacker
{
public:
    Attacker(const TestDatabase& db, const Routine& routine)
        : routine_(routine)
    {
        owner_ = Connect(u"dbname=%1 user=%2"_s.arg(Literal(db.Name()), Literal(TestDatabase::OwnerRole())));
        module_ = Connect(db.ConnInfo());
        pid_ = PQbackendPID(module_.get());
        // Another workstation: a backend of its own, whose sessions write another session's work rows.
        other_ = Connect(db.ConnInfo());
        otherPid_ = PQbackendPID(other_.get());
        // Its write of a row the case's transaction holds waits for that transaction: a refusal, soon.
        MustRun(other_.get(), u"set lock_timeout = '200ms'"_s);
        sessions_.push_back({u"a session that never signed in"_s, 0, 0, false});
        for (const Session& s : routine.sessions)
            sessions_.push_back(s);
        if (!routine.fixture.isEmpty())
            MustRun(owner_.get(), routine.fixture);
        // YF_ADVERSARY_SKIP: tables, or columns as table.column, left alone (comma-separated), to look past a
        // fault already found.
        const QStringList skip = qEnvironmentVariable("YF_ADVERSARY_SKIP").toLower().split(u',', Qt::SkipEmptyParts);
        // The rows as a case finds them: after the prelude, in a transaction that is rolled back.
        MustRun(module_.get(), u"begin"_s);
        SignIn(sessions_.at(1));
        if (!routine.prelude.isEmpty())
            MustRun(module_.get(), routine.prelude);
        for (const Target& target : routine.targets) {
            if (!skip.contains(target.table.toLower())) {
                tables_.push_back(Describe(module_.get(), owner_.get(), target, skip, routine.call));
                const QString kind = Scalar(owner_.get(),
                    u"select kind from yf_table_map() where tab = %1"_s.arg(Literal(tables_.back().name)));
                tables_.back().work = kind == u"work"_s;
                // A table the map keeps for the routines is never reached: its writes show that it stays shut.
                tables_.back().floor = kind == u"kept"_s ? 0 : kTableFloor;
            }
        }
        // Every party the map lets write the rows writes too: each department the documents name (their maker,
        // the ward, the receiver or sender, the store), signed in as one of its staff, and a pharmacy they do not
        // name, beside the sessions the road gives.
        std::vector<QStringList> rows;
        for (const Table& t : tables_)
            rows.push_back(t.rows);
        QStringList named = Departments(rows).values();
        std::sort(named.begin(), named.end());
        const auto has = [this](int dept) {
            return std::any_of(sessions_.begin(), sessions_.end(), [dept](const Session& s) { return s.dept == dept; });
        };
        for (const QString& dept : named) {
            const int staff = Scalar(
                owner_.get(), u"select min(YGBH00) from BM_YGBM00 where BMBH00::text = %1"_s.arg(Literal(dept)))
                                  .toInt();
            if (staff != 0 && !has(dept.toInt()))
                sessions_.push_back({u"department %1, named by the documents"_s.arg(dept), staff, dept.toInt(), true});
        }
        const QString other = Scalar(owner_.get(),
            u"select min(b.BMBH00)::text || ' ' || min(s.YGBH00)::text from BM_BMBM00 b join BM_YGBM00 s"
            " on s.BMBH00 = b.BMBH00 where b.BMXZ00 in ('2', '3') and b.BMBH00::text <> all (%1)"
            " group by b.BMBH00 order by b.BMBH00 limit 1"_s.arg(
                u"string_to_array(%1, ',')"_s.arg(Literal(named.join(u',')))));
        const bool strangerPharmacy = std::any_of(sessions_.begin(), sessions_.end(), [&](const Session& s) {
            return !s.named && s.staff != 0 && !named.contains(QString::number(s.dept))
                && Scalar(owner_.get(), u"select BMXZ00 from BM_BMBM00 where BMBH00 = %1"_s.arg(s.dept))
                       .contains(QRegularExpression(u"^[23]$"_s));
        });
        if (!other.isEmpty() && !strangerPharmacy) {
            const int dept = other.section(u' ', 0, 0).toInt();
            sessions_.push_back(
                {u"pharmacy %1, not named"_s.arg(dept), other.section(u' ', 1, 1).toInt(), dept, false});
        }
        MustRun(module_.get(), u"rollback"_s);
        for (size_t i = 0; i < tables_.size(); ++i) {
            if (tables_[i].writable)
                writable_.push_back(int(i));
            for (const auto& set : tables_[i].booking)
                booking_.emplace_back(int(i), set);
        }
    }
    ~Attacker()
    {
        SignIn(sessions_.front());
        SignIn(sessions_.front(), otherPid_);
    }

    QStringList Check()
    {
        QStringList failures;
        // The honest road of each sequence a case may take.
        for (int next = 0; next < Nexts(); ++next) {
            const Outcome honest = Case({{}, next, {}}, false);
            const QString road = next == 0 ? routine_.name : u"%1 then %2"_s.arg(routine_.name, NextCall(next));
            if (!honest.raw.isEmpty() || !honest.refusal.isEmpty() || !honest.breaches.isEmpty()) {
                failures << u"the honest road of %1 does not book: %2%3%4"_s.arg(
                    road, honest.raw, honest.refusal, honest.breaches.join(u'\n'));
                return failures;
            }
            if (honest.booked.isEmpty()) {
                failures << u"the honest road of %1 booked nothing"_s.arg(road);
                return failures;
            }
            if (NothingMore(next) && honest.booked != honest_.front()) {
                failures << u"the honest road of %1 booked more than %2 alone:\n%3\nalone:\n%4"_s.arg(
                    road, routine_.name, honest.booked, honest_.front());
                return failures;
            }
            honest_.push_back(honest.booked);
        }
        QString last;
        int cases = 0;
        int felt = 0;
        std::vector<int> reached(tables_.size());
        const bool held = rc::check(routine_.name.toStdString(), [&] {
            Plan plan;
            plan.before = *rc::gen::resize(8, rc::gen::container<std::vector<Write>>(WriteGen(false)));
            // What books by itself comes last, as a window sets a draft's state once it is written: every write
            // before it meets it, and the books are judged at the booking (a loan's rest counted down at the next
            // window is that window's step).
            const auto booksLast = [](std::vector<Write>& writes) {
                std::stable_partition(writes.begin(), writes.end(), [](const Write& w) { return !w.books; });
            };
            booksLast(plan.before);
            // Mostly the routine alone; else it again or what follows it, after a few more writes.
            const int draw = *rc::gen::resize(100, rc::gen::inRange(0, 10));
            if (draw >= 5)
                plan.next = (draw < 7 || Nexts() == 2) ? 1 : 2 + draw % (Nexts() - 2);
            if (plan.next != 0)
                plan.between = *rc::gen::resize(4, rc::gen::container<std::vector<Write>>(WriteGen(true)));
            booksLast(plan.between);
            bool booked = false;
            std::set<int> tables;
            const QString why = Judge(plan, &booked, &tables);
            ++cases;
            if (booked) {
                ++felt;
                for (const int t : tables)
                    ++reached.at(size_t(t));
            }
            if (!why.isEmpty()) {
                last = why;
                RC_FAIL(why.toStdString());
            }
        });
        if (!held) {
            failures << last;
            return failures;
        }
        // A run whose writes seldom reached the routine proved little: the fixture or the writes are amiss.
        fprintf(stderr,
            "%s: in %d of %d cases a write got through and the routine (or the writes themselves) then booked "
            "(floor %d%%)\n",
            qPrintable(routine_.name), felt, cases, routine_.floor);
        if (felt * 100 < routine_.floor * cases) {
            failures << u"%1: in only %2 of %3 cases did a write get through before the routine (or the writes "
                        "themselves) booked, below its floor of %4%: the writes do not reach what it reads"_s
                            .arg(routine_.name)
                            .arg(felt)
                            .arg(cases)
                            .arg(routine_.floor);
        }
        // And per table it reads: one its guards shut to the module leaves the routine's reading of it untried.
        for (size_t i = 0; i < tables_.size(); ++i) {
            const Table& t = tables_[i];
            fprintf(stderr, "%s: %s reached in %d cases (floor %d%%)\n", qPrintable(routine_.name), qPrintable(t.name),
                reached[i], t.floor);
            if (reached[i] * 100 < t.floor * cases) {
                failures << u"%1: in only %2 of %3 cases did a write to %4 get through before the routine (or the "
                            "writes themselves) booked, below its floor of %5%: the writes do not reach it"_s
                                .arg(routine_.name)
                                .arg(reached[i])
                                .arg(cases)
                                .arg(t.name)
                                .arg(t.floor);
            }
        }
        return failures;
    }

private:
    // A choice among count, of any size from the first case on (RapidCheck scales ranges by the case's size),
    // shrinking towards the first.
    static int Pick(int count) { return *rc::gen::resize(100, rc::gen::inRange<int>(0, std::max(1, count))); }

    // A value of the column's: a quarter of them clear the column where it takes null, since a kind, a link or a
    // state left empty is the commonest tampering; half the others name another row of the column's register
    // (another drug, patient, department or loan line), since that is what books against the wrong row; one
    // value among a dozen otherwise.
    static int Value(const Column& c)
    {
        if (c.values.front() == u"null"_s && Pick(4) == 0)
            return 0;
        if (!c.links.isEmpty() && Pick(2) == 0)
            return int(c.values.indexOf(c.links.at(Pick(int(c.links.size())) % c.links.size())));
        return Pick(int(c.values.size()));
    }

    // What may follow the routine: the routine again, what follows it, what must book nothing more.
    int Nexts() const { return 2 + int(routine_.after.size() + routine_.nothingMore.size()); }
    QString NextCall(int next) const
    {
        if (next == 1)
            return routine_.call;
        return next - 2 < int(routine_.after.size()) ? routine_.after.at(next - 2)
                                                     : routine_.nothingMore.at(next - 2 - int(routine_.after.size()));
    }
    bool NothingMore(int next) const { return next == 1 || next - 2 >= int(routine_.after.size()); }

    // A write that sets a change that books by itself (a stock document's state confirmed), however it was
    // drawn.
    bool BooksAlone(const Write& w) const
    {
        if (w.op == Write::kEdit)
            return false;
        const Table& t = tables_.at(size_t(w.table) % tables_.size());
        return std::any_of(w.sets.begin(), w.sets.end(), [&t](const std::pair<int, int>& set) {
            return std::find(t.booking.begin(), t.booking.end(), set) != t.booking.end();
        });
    }

    // booked: a write between the routine and what follows it.
    rc::Gen<Write> WriteGen(bool booked) const
    {
        return rc::gen::map(Drawn(booked), [this](Write w) {
            w.books = w.books || BooksAlone(w);
            return w;
        });
    }

    rc::Gen<Write> Drawn(bool booked) const
    {
        return rc::gen::exec([this, booked] {
            Write w;
            // The documents' own departments write as often as the others together: theirs are the writes that
            // get through, the others' are refused.
            w.session
                = *rc::gen::weightedElement<bool>({{1, false}, {1, true}}) ? NamedPick() : Pick(int(sessions_.size()));
            // Now and then a change that books by itself, so that what the other writes changed is booked by it
            // (a draft's line, then its state set at a window). Shrinking leads away from it.
            if (!booking_.empty() && Pick(kBookingOdds) == kBookingOdds - 1) {
                const auto& [table, set] = booking_.at(size_t(Pick(int(booking_.size()))) % booking_.size());
                // By the routine's own session, which was seen to get it through.
                w.session = 1;
                w.table = table;
                w.sets = {set};
                w.books = true;
                return w;
            }
            // Now and then a routine with the owner's rights that a workstation calls to write the rows; more
            // often once the routine booked, as what a workstation does to a booked document (reverses it, retypes
            // it) goes through them, and only then may it undo the receipt the routine confirmed.
            const int editOdds = booked ? kBookedEditOdds : kEditOdds;
            if (!routine_.edits.isEmpty() && Pick(editOdds) == editOdds - 1) {
                w.op = Write::kEdit;
                w.row = Pick(int(routine_.edits.size()));
                return w;
            }
            w.op = *rc::gen::weightedElement<int>(
                {{6, Write::kUpdate}, {2, Write::kInsert}, {1, Write::kDelete}, {2, Write::kSetThenRestore}});
            // Mostly a table the module may write; now and then one it may not, to show that it may not.
            w.table = Pick(int(tables_.size()));
            if (!writable_.empty() && Pick(4) != 0)
                w.table = writable_.at(size_t(Pick(int(writable_.size()))) % writable_.size());
            const Table& t = tables_.at(size_t(w.table));
            // Another session's writes of work rows are mostly rows of its own beside the routine's: its policy
            // hides the routine's rows from it, the routine must pass its rows over.
            if (Foreign(w) && Pick(2) == 0)
                w.op = Write::kInsert;
            // Now and then a row the case inserted.
            w.row = Pick(int(t.rows.size()) + 1);
            // Now and then the row's state moved where the routine's session gets it, the row changed where its
            // guards held it, and its state given back.
            if (!t.reopening.empty() && !t.held.empty() && Pick(kRoundTripOdds) == kRoundTripOdds - 1) {
                w.op = Write::kSetThenRestore;
                w.sets = {t.reopening.at(size_t(Pick(int(t.reopening.size()))) % t.reopening.size())};
                w.edit = {t.held.at(size_t(Pick(int(t.held.size()))) % t.held.size())};
                return w;
            }
            // Now and then a value an earlier write set, in the column of the same name: a register's value and
            // the line that reads it.
            if (w.op != Write::kDelete && Pick(kEchoOdds) == kEchoOdds - 1) {
                w.sets = {{kEcho, Pick(4)}};
                return w;
            }
            // Half of the updates are made of changes the routine's own session gets through, half of those of
            // changes after which the routine still goes through, made by that session: a value it reads and
            // might believe. A column first, then one of its changes: a link with one value that gets through is
            // tried as often as a price with ten.
            if ((w.op == Write::kUpdate || w.op == Write::kSetThenRestore) && !t.passing.empty() && Pick(2) == 0) {
                const bool believed = !t.believed.empty() && Pick(2) == 0;
                // Half the believed changes name another row of a register: another line the routine took for
                // its own.
                const bool link = believed && !t.believedLinks.empty() && Pick(2) == 0;
                const auto& changes = link ? t.believedLinks : believed ? t.believed : t.passing;
                if (believed)
                    w.session = 1;
                const int count = 1 + Pick(2);
                for (int i = 0; i < count; ++i)
                    w.sets.push_back(ColumnFirst(changes));
                return w;
            }
            const int count
                = w.op == Write::kDelete || t.written.empty() ? 0 : 1 + Pick(w.op == Write::kInsert ? 3 : 2);
            for (int i = 0; i < count; ++i) {
                const int col = t.written.at(size_t(Pick(int(t.written.size()))));
                w.sets.emplace_back(col, Value(t.columns.at(size_t(col))));
            }
            return w;
        });
    }

    // One of the changes, its column drawn first.
    static std::pair<int, int> ColumnFirst(const std::vector<std::pair<int, int>>& changes)
    {
        std::vector<int> columns;
        for (const auto& change : changes) {
            if (std::find(columns.begin(), columns.end(), change.first) == columns.end())
                columns.push_back(change.first);
        }
        const int column = columns.at(size_t(Pick(int(columns.size()))) % columns.size());
        std::vector<std::pair<int, int>> its;
        std::copy_if(changes.begin(), changes.end(), std::back_inserter(its),
            [column](const auto& change) { return change.first == column; });
        return its.at(size_t(Pick(int(its.size()))) % its.size());
    }

    // One write in kBookingOdds is a change that books by itself, where the routine's rows have one; one in
    // kRoundTripOdds of the others moves a row's state away and back around a change, where it may; one in
    // kEchoOdds of the rest sets a value an earlier write set.
    static constexpr int kBookingOdds = 8;
    static constexpr int kRoundTripOdds = 6;
    static constexpr int kEchoOdds = 4;
    // One write in kEditOdds, where the road has edits, calls one; kBookedEditOdds between the routine and what
    // follows it.
    static constexpr int kEditOdds = 6;
    static constexpr int kBookedEditOdds = 3;

    // One of the sessions the documents name.
    int NamedPick() const
    {
        std::vector<int> named;
        for (size_t i = 0; i < sessions_.size(); ++i) {
            if (sessions_[i].named)
                named.push_back(int(i));
        }
        return named.empty() ? Pick(int(sessions_.size())) : named.at(size_t(Pick(int(named.size()))) % named.size());
    }

    // "" when the property holds for the case, else why not and the SQL that replays it. booked: a write got
    // through and the routine then booked, or the writes booked by themselves: the books were judged after it.
    QString Judge(const Plan& plan, bool* booked, std::set<int>* tables)
    {
        const Outcome o = Case(plan, false);
        *booked = o.through > 0 && o.raw.isEmpty() && (o.refusal.isEmpty() || o.wroteBooked);
        *tables = o.reached;
        if (qEnvironmentVariableIsSet("YF_ADVERSARY_TRACE")) {
            fprintf(stderr, "-- case: %d writes, %d through, %s\n%s\n", int(plan.before.size() + plan.between.size()),
                o.through,
                !o.raw.isEmpty()                                ? qPrintable(u"server error: "_s + o.raw.left(120))
                    : !o.refusal.isEmpty()                      ? qPrintable(u"refused: "_s + o.refusal.left(120))
                    : o.booked == honest_.at(size_t(plan.next)) ? "booked as the honest road"
                                                                : "booked otherwise",
                qPrintable(o.replay.join(u'\n')));
        }
        QString why;
        if (!o.raw.isEmpty()) {
            why = u"a call met the server's own error, not a refusal in the module's words:\n"_s + o.raw;
        } else if (!o.refusal.isEmpty() && o.breaches.isEmpty()) {
            return {};
        } else if (!o.breaches.isEmpty()) {
            why = o.breaches.join(u'\n');
        } else {
            // What followed refused: what the routine booked alone is the measure.
            const QString& honest = honest_.at(o.nextRefusal.isEmpty() ? size_t(plan.next) : 0);
            if (o.booked != honest && o.strangers) {
                // Did the strangers' writes change it, or those of the documents' own departments?
                const Outcome named = Case(plan, true, &o.inserting);
                if (!named.raw.isEmpty() || !named.refusal.isEmpty() || named.booked != o.booked) {
                    why = u"a write from a department the documents do not name changed what %1 booked:\n"
                          "honest:\n%2\nbooked:\n%3"_s.arg(routine_.name, honest, o.booked);
                }
            }
        }
        if (why.isEmpty())
            return {};
        return why + u"\n-- replay, on a fresh database after the fixture:\n"_s + routine_.fixture.trimmed()
            + (routine_.prelude.isEmpty() ? QString() : u"\n-- signed in as the routine's own:\n"_s + routine_.prelude)
            + u"\n"_s + o.replay.join(u'\n');
    }

    // Signs the module's connection (or the backend pid) in as the session.
    void SignIn(const Session& s, int pid = 0)
    {
        pid = pid ? pid : pid_;
        MustRun(owner_.get(), u"delete from yf_signed_in where pid = %1"_s.arg(pid));
        if (s.staff != 0) {
            MustRun(owner_.get(),
                u"insert into yf_signed_in (pid, backend_start, YGBH00, BMBH00) select pid, backend_start, %2, %3"
                " from pg_stat_get_activity(%1)"_s.arg(pid)
                    .arg(s.staff)
                    .arg(s.dept));
        }
    }

    // A write of another session's work rows by another backend: the routine's session's rows are then
    // committed before the case, and every work row of both backends is deleted after it.
    bool Foreign(const Write& w) const
    {
        if (w.op == Write::kEdit)
            return false;
        const Table& t = tables_.at(size_t(w.table) % tables_.size());
        return t.work && t.session && size_t(w.session) % sessions_.size() != 1;
    }

    void ForgetWorkRows()
    {
        for (const Table& t : tables_) {
            if (t.work && t.session)
                MustRun(
                    owner_.get(), u"delete from %1 where SESSPID in (%2, %3)"_s.arg(t.name).arg(pid_).arg(otherPid_));
        }
    }

    QString Label(const Session& s) const
    {
        return s.staff ? u"-- signed in as %1 for %2 (%3):"_s.arg(s.staff).arg(s.dept).arg(s.label)
                       : u"-- %1:"_s.arg(s.label);
    }

    // The departments the documents name now, as the rows the routine reads and those the case inserted hold
    // them.
    QSet<QString> Departments(const std::vector<QStringList>& rows)
    {
        QSet<QString> found;
        for (size_t i = 0; i < tables_.size(); ++i) {
            const Table& t = tables_[i];
            QStringList columns;
            for (const Column& c : t.columns) {
                if (c.department)
                    columns << c.name + u"::text"_s;
            }
            if (columns.isEmpty() || rows[i].isEmpty())
                continue;
            for (const QString& v : Split(Scalar(module_.get(),
                     u"select string_agg(distinct v, chr(31)) from (select unnest(array[%1]) v from %2 where (%3)) x"_s
                         .arg(columns.join(u", "_s), t.name, rows[i].join(u") or ("_s)))))
                found.insert(v);
        }
        return found;
    }

    // One case in one transaction of the module's connection, rolled back: each write in a savepoint (a refused
    // one leaves nothing), the routine as its own department, then what follows it, the books read in the same
    // work. namedOnly: the writes of the sessions the documents do not name left out; a row one of them inserted
    // (inserting, the full case's) stays a row no write finds, so that the writes after it pick the rows they
    // picked in the full case.
    Outcome Case(const Plan& plan, bool namedOnly, const std::set<int>* inserting = nullptr)
    {
        Outcome o;
        PGconn* m = module_.get();
        bool foreign = false;
        for (const std::vector<Write>* writes : {&plan.before, &plan.between}) {
            for (const Write& w : *writes)
                foreign = foreign
                    || (Foreign(w) && (!namedOnly || sessions_.at(size_t(w.session) % sessions_.size()).named));
        }
        if (foreign && !routine_.prelude.isEmpty()) {
            SignIn(sessions_.at(1));
            MustRun(m, routine_.prelude);
        }
        MustRun(m, u"begin"_s);
        try {
            if (!foreign && !routine_.prelude.isEmpty()) {
                SignIn(sessions_.at(1));
                MustRun(m, routine_.prelude);
            }
            Books books(ReaderOf(m));
            const QString ledger = Scalar(m, kLedgerTop);
            int serial = 0;
            // The write being made, by its place in the case.
            int place = -1;
            std::vector<QStringList> rows;
            for (const Table& t : tables_)
                rows.push_back(t.rows);
            // A department a named session's write put on the documents is named from then on.
            std::vector<bool> named;
            for (const Session& s : sessions_)
                named.push_back(s.named);
            const QSet<QString> departments = Departments(rows);
            // A change that books by itself went through (a stock document's state among them, though it may move
            // nothing of its own: a receipt closed by hand).
            bool bookedAlone = false;
            // A set-then-restore write's restore, made by its session after the next write.
            QString restore;
            Wrote wrote;
            size_t restorer = 0;
            size_t restored = 0;
            // The writes before the routine note the tables they got through to.
            bool before = true;
            // A write that changed no row did not get through; one of another backend is committed at once.
            const auto apply = [&](size_t who, size_t table, const QString& sql, bool elsewhere = false) {
                const Session& s = sessions_.at(who);
                PGconn* c = elsewhere ? other_.get() : m;
                SignIn(s, elsewhere ? otherPid_ : 0);
                if (!elsewhere)
                    MustRun(m, u"savepoint w"_s);
                QString inserted;
                PGresult* r = PQexec(c, sql.toUtf8().constData());
                const bool ran = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
                const bool through = ran && QByteArray(PQcmdTuples(r)) != "0";
                const QString refused
                    = ran ? (through ? QString() : u"no row"_s) : QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
                if (through && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
                    inserted = QString::fromUtf8(PQgetvalue(r, 0, 0));
                // An edit is the road's own text: one the server cannot run at all (its syntax, a name, a type)
                // would be refused in every case and try nothing.
                if (!ran && table == tables_.size()
                    && kMalformed.contains(QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE))))
                    o.raw = u"an edit the server cannot run: %1\n%2"_s.arg(sql, refused);
                PQclear(r);
                if (qEnvironmentVariableIsSet("YF_ADVERSARY_TRACE"))
                    fprintf(stderr, "   %s as %s%s: %s\n", qPrintable(sql), qPrintable(s.label),
                        elsewhere ? " on another backend" : "", qPrintable(refused.left(160)));
                if (!elsewhere)
                    MustRun(m, through ? u"release savepoint w"_s : u"rollback to savepoint w"_s);
                if (!through)
                    return false;
                o.replay << (elsewhere ? u"-- on another connection, committed:\n"_s : QString()) + Label(s) + u"\n"_s
                        + sql + u";"_s;
                o.strangers = o.strangers || !named[who];
                if (before && table < tables_.size())
                    o.reached.insert(int(table));
                if (!inserted.isEmpty() && table < rows.size()) {
                    rows[table] << inserted;
                    o.inserting.insert(place);
                }
                if (named[who]) {
                    const QSet<QString> now = Departments(rows);
                    for (size_t i = 0; i < sessions_.size(); ++i) {
                        const QString dept = QString::number(sessions_[i].dept);
                        if (sessions_[i].staff != 0 && now.contains(dept) && !departments.contains(dept))
                            named[i] = true;
                    }
                }
                return true;
            };
            const auto write = [&](const std::vector<Write>& writes) {
                for (const Write& w : writes) {
                    ++place;
                    const size_t who = size_t(w.session) % sessions_.size();
                    if (namedOnly && !named[who]) {
                        // Left out as the full case made it: its row, its key's serial.
                        const size_t table = size_t(w.table) % tables_.size();
                        if (inserting && inserting->count(place) && w.op != Write::kEdit)
                            rows[table] << u"false"_s;
                        if (w.op != Write::kEdit && (Foreign(w) || !tables_[table].work || who == 1))
                            ++serial;
                        continue;
                    }
                    // An edit routine called as the session's workstation calls it: its operator and department.
                    if (w.op == Write::kEdit) {
                        const Session& s = sessions_.at(who);
                        QString sql = routine_.edits.at(size_t(w.row) % routine_.edits.size());
                        sql.replace(u"%STAFF%"_s, QString::number(s.staff))
                            .replace(u"%DEPT%"_s, QString::number(s.dept));
                        apply(who, tables_.size(), sql);
                        continue;
                    }
                    const size_t table = size_t(w.table) % tables_.size();
                    const Assigned sets = Assign(tables_[table], w, wrote);
                    // What it set, for the echoes of the writes after it.
                    const auto noted = [&](bool through) {
                        if (through) {
                            for (const auto& [col, value] : sets)
                                wrote.push_back(
                                    {tables_[table].name, tables_[table].columns.at(size_t(col)).name, value});
                        }
                        return through;
                    };
                    // Another session's write of the routine's own work rows comes from a backend of its own: its
                    // policy keeps the rows from it.
                    if (Foreign(w)) {
                        const QString sql = w.op == Write::kInsert
                            ? ValuesInsertSql(m, tables_[table], rows[table], w, sets, ++serial)
                            : WriteSql(tables_[table], rows[table], w, sets, ++serial);
                        if (!sql.isEmpty())
                            noted(apply(who, table, sql, true));
                        continue;
                    }
                    if (tables_[table].work && who != 1)
                        continue;
                    const QString back = w.op == Write::kSetThenRestore
                        ? RestoreSql(m, tables_[table], rows[table], w, sets)
                        : QString();
                    const QString sql = WriteSql(tables_[table], rows[table], w, sets, ++serial);
                    const bool through = !sql.isEmpty() && noted(apply(who, table, sql));
                    bookedAlone = bookedAlone || (through && w.books);
                    if (!restore.isEmpty()) {
                        apply(restorer, restored, restore);
                        restore.clear();
                    }
                    if (through && !w.edit.empty()) {
                        // The row changed while its state is away, then its state given back.
                        Write edit = w;
                        edit.op = Write::kUpdate;
                        edit.sets = w.edit;
                        const Assigned edits = Assign(tables_[table], edit, wrote);
                        const QString editSql = WriteSql(tables_[table], rows[table], edit, edits, ++serial);
                        if (!editSql.isEmpty() && apply(who, table, editSql)) {
                            for (const auto& [col, value] : edits)
                                wrote.push_back(
                                    {tables_[table].name, tables_[table].columns.at(size_t(col)).name, value});
                        }
                        if (!back.isEmpty())
                            apply(who, table, back);
                    } else if (through && !back.isEmpty()) {
                        restore = back;
                        restorer = who;
                        restored = table;
                    }
                }
                if (!restore.isEmpty())
                    apply(restorer, restored, restore);
                restore.clear();
            };
            // A call by the routine's own session: "" when it booked, else its refusal; a server error of its
            // own is kept apart.
            const auto call = [&](const QString& sql) {
                SignIn(sessions_.at(1));
                o.replay << Label(sessions_.at(1)) + u"\n"_s + sql + u";"_s;
                QString state;
                const QString error = Run(m, sql, &state);
                if (!error.isEmpty() && !OwnWords(state))
                    o.raw = u"%1 (%2)"_s.arg(error, state);
                return error;
            };
            write(plan.before);
            before = false;
            o.through = int(o.replay.size());
            // A write may have booked by itself (a state set at a window): the books are then judged even when
            // the routine refuses after it.
            o.wroteBooked = Scalar(m, kLedgerTop) != ledger || bookedAlone;
            // A delivery books what its keeper's work rows issue as they stand when it runs.
            books.MarkWork();
            MustRun(m, u"savepoint c"_s);
            o.refusal = call(routine_.call);
            if (!o.refusal.isEmpty()) {
                MustRun(m, u"rollback to savepoint c"_s);
                if (o.raw.isEmpty() && o.wroteBooked)
                    o.breaches = books.Breaches();
            }
            // Each booking is judged by the books of its own steps: a workstation may write a document between
            // two bookings what it may write after the first (a loan's rest counted down), so the rules that
            // hold at the first booking are read before those writes.
            std::optional<Books> next;
            if (o.refusal.isEmpty() && plan.next != 0) {
                if (o.raw.isEmpty())
                    o.breaches = books.Breaches();
                next.emplace(ReaderOf(m));
                write(plan.between);
                next->MarkWork();
                MustRun(m, u"savepoint n"_s);
                o.nextRefusal = call(NextCall(plan.next));
                MustRun(m, o.nextRefusal.isEmpty() ? u"release savepoint n"_s : u"rollback to savepoint n"_s);
            }
            if (o.refusal.isEmpty() && o.raw.isEmpty()) {
                o.breaches += next ? next->Breaches() : books.Breaches();
                o.booked = books.Booked();
                if (!routine_.holds.isEmpty())
                    o.breaches += Split(Scalar(m, routine_.holds).replace(u'\n', u'\x1f'));
                if (!routine_.books.isEmpty())
                    o.booked += u"\n"_s + Scalar(m, routine_.books);
            }
        } catch (...) {
            Run(m, u"rollback"_s);
            if (foreign)
                ForgetWorkRows();
            throw;
        }
        MustRun(m, u"rollback"_s);
        if (foreign)
            ForgetWorkRows();
        return o;
    }

    const Routine& routine_;
    Conn owner_;
    Conn module_;
    int pid_ = 0;
    Conn other_;
    int otherPid_ = 0;
    std::vector<Session> sessions_;
    std::vector<Table> tables_;
    std::vector<int> writable_; // the tables the module may write
    std::vector<std::pair<int, std::pair<int, int>>> booking_; // (table, change) of the changes that book alone
    std::vector<QString> honest_; // what the honest road books, by what follows the routine
};

} // namespace

QStringList Attack(const TestDatabase& db, const Routine& routine)
{
    Attacker attacker(db, routine);
    return attacker.Check();
}

void TakeLongRunSettings()
{
    if (qEnvironmentVariableIsSet("YF_ADVERSARY_PARAMS"))
        qputenv("RC_PARAMS", qgetenv("YF_ADVERSARY_PARAMS"));
}

} // namespace adversary
