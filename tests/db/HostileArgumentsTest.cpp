// Every routine the module's role runs with the owner's rights, called as that role with hostile arguments made
// from its signature: each refuses in the system's words, or leaves the books, the documents' states and the
// rights as they were. The functions of the list that read with the caller's rights answer the same arguments
// without a raw server text.

#include "Database.h"
#include "Refusal.h"
#include "SessionSignIn.h"
#include "TableSnapshot.h"
#include "TestDatabase.h"

#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace hostile {

TestDatabase* hostileDb = nullptr;

// The books, the documents' states and the rights, one "NAME=value" a line. Tables the routines keep are
// compared whole (a row relabelled counts), with their stock or balance sum shown; documents by key,
// department and held state; the catalogue's roles, schemas, tables and routines by their rows' versions, so
// a grant, a membership or a routine made or replaced shows.
const Sql kBooks = u"select concat_ws(E'\\n', "_sql
    + SnapshotLines({{u"YF_YPKCXX"_sql, {}, u"YKKCSL"_sql}, {u"YF_PCKCMX"_sql, {}, u"YKKCSL"_sql},
        {u"YK_YPKCXX"_sql, {}, u"KCSL00"_sql}, {u"YK_PCKCMX"_sql, {}, u"KCSL00"_sql}, {u"YF_YPMXZ0"_sql},
        {u"YK_YPMXZ0"_sql}, {u"SF_BRZHXX"_sql, {}, u"XJYE00"_sql}, {u"ZY_BRZHXX"_sql, {}, u"YJJE00"_sql},
        {u"YF_DJPCMX"_sql}, {u"YF_KCBDLX"_sql}, {u"BM_YD0000"_sql, {}, u"LSJ000"_sql},
        {u"YF_YPCKD0"_sql, u"concat_ws(':', CKDH00, YFBMBH, CKZT00, JYSFGH)"_sql},
        {u"YF_YPRKD0"_sql, u"concat_ws(':', RKDH00, YFBMBH, RKZT00)"_sql},
        {u"YF_MZCF00"_sql, u"concat_ws(':', CFLSH0, YFBMBH, CFZT00)"_sql},
        {u"YF_ZYCF00"_sql, u"concat_ws(':', CFLSH0, YFBMBH, CFZT00)"_sql},
        {u"YF_YZYPSQ"_sql, u"concat_ws(':', YPQLPC, YFBMBH, QLZT00)"_sql},
        {u"YK_YPQLD0"_sql, u"concat_ws(':', YPQLDH, YKBMBH, CKQXBH, QLZT00)"_sql},
        {u"YK_YPRKD0"_sql, u"concat_ws(':', RKDH00, YKBMBH, RKZT00)"_sql},
        {u"YF_KSJY00"_sql, u"concat_ws(':', JYDH00, YFBMBH, JYZT00)"_sql},
        {u"YF_YPPD00"_sql, u"concat_ws(':', YPPDPC, YFBMBH, PDZT00, SFQR00)"_sql},
        {u"YK_YPTJ00"_sql, u"concat_ws(':', YPTJPC, SFQR00)"_sql}})
    + u","
      " 'rights on kept tables=' || (select coalesce(string_agg(t || ':' || p, ',' order by t, p), '')"
      "   from unnest(array['yf_ypkcxx', 'yf_pckcmx', 'yk_ypkcxx', 'yk_pckcmx', 'yf_kskcxx', 'ks_ypkcxx',"
      "   'yf_kyypkc', 'yf_djpcmx', 'yf_ypmxz0', 'yk_ypmxz0', 'bm_yd0000', 'sf_brzhxx', 'zy_brzhxx']) t,"
      "   unnest(array['insert', 'update', 'delete', 'truncate']) p where has_table_privilege(session_user, t, p)),"
      " 'roles=' || (select left(md5(coalesce(string_agg(roleid || '>' || member || ':' || xmin, ','"
      "   order by roleid, member), '')), 8) from pg_auth_members),"
      " 'schemas=' || (select left(md5(string_agg(oid || ':' || xmin, ',' order by oid)), 8) from pg_namespace),"
      " 'tables=' || (select count(*) || ' ' || left(md5(string_agg(oid || ':' || xmin, ',' order by oid)), 8)"
      "   from pg_class where relnamespace = 'public'::regnamespace),"
      " 'routines=' || (select count(*) || ' ' || left(md5(string_agg(oid || ':' || xmin, ',' order by oid)), 8)"
      "   from pg_proc where pronamespace = 'public'::regnamespace)) B"_sql;

QMap<QString, QString> Books(Database& db)
{
    Query q(kBooks, &db);
    q.Open();
    QMap<QString, QString> parts;
    for (const QString& line : q.FieldByName(u"B"_s).AsString().split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        parts.insert(line.left(eq), line.mid(eq + 1));
    }
    return parts;
}

QString Changes(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList out;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (after.value(it.key()) != it.value())
            out << it.key() + u' ' + it.value() + u" → "_s + after.value(it.key());
    }
    return out.join(u"; "_s);
}

// A refusal in the system's words: the routine's own exception, or the code of a kind of refusal
// (yf_refusal_codes), its text in the module's language.
bool InSystemsWords(const TestDatabase& db, const DbError& e)
{
    static const QRegularExpression han(u"\\p{Han}"_s);
    static const QStringList kinds
        = db.Scalar(u"select string_agg(code, ',' order by code) from yf_refusal_codes()"_sql).split(u',');
    return (e.SqlState() == u"P0001"_s || kinds.contains(e.SqlState())) && han.match(e.Message()).hasMatch();
}

struct Argument
{
    QString name;
    QString type; // format_type
};

struct Routine
{
    QString name;
    bool procedure = true;
    QList<Argument> arguments; // those a call passes
};

// Those of the list that run with the owner's rights (ownerRights) or read with the caller's, with the arguments
// a call passes: a procedure's every one (its OUT arguments as NULL), a function's IN and INOUT ones.
QList<Routine> ListedRoutines(bool ownerRights)
{
    const QString text = hostileDb->Scalar(
        u"select string_agg(p.proname || '|' || p.prokind::text || '|' || coalesce(("
        " select string_agg(coalesce(a.m, 'i') || ':' || format_type(a.t, null) || ':' || coalesce(a.n, ''), ';'"
        " order by a.o)"
        " from unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), p.proargmodes::text[], p.proargnames)"
        " with ordinality a (t, m, n, o)"
        " where p.prokind = 'p' or coalesce(a.m, 'i') in ('i', 'b', 'v')), ''), E'\\n' order by p.proname)"
        " from pg_proc p where p.pronamespace = 'public'::regnamespace and p.prosecdef = :OWNER"
        " and p.proname = any (yf_module_routines())"_sql,
        {{u"OWNER"_s, ownerRights ? u"true"_s : u"false"_s}});
    QList<Routine> out;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'|');
        Routine r {fields.at(0), fields.at(1) == u"p"_s, {}};
        for (const QString& arg : fields.at(2).split(u';', Qt::SkipEmptyParts)) {
            const QStringList a = arg.split(u':');
            r.arguments.append({a.at(2), a.at(1)});
        }
        out.append(r);
    }
    return out;
}

// The operator a call names, and the department it acts for: by the arguments' names.
bool NamesOperator(const Argument& a)
{
    static const QRegularExpression re(u"czy0|czybh|qrr0|qrrbh|fhr0|fhrbh|fyr0|pfr0|lyr0|lyrbh|lyczy|kdys|zxys|tjr0"_s);
    return a.type == u"numeric"_s && re.match(a.name).hasMatch();
}

bool NamesDepartment(const Argument& a)
{
    static const QRegularExpression re(u"bmbh|czyks|ksbh|zxks|bqh0|yjckbm"_s);
    return a.type == u"numeric"_s && re.match(a.name).hasMatch();
}

// A document of another department than the caller's 401, of the kind the argument names (a confirmed one
// where the demo has one).
QString OtherPharmacysDocument(const Argument& a)
{
    const struct
    {
        const char* pattern;
        const char* number;
    } kinds[] = {
        {"cflsh|cfh0", "0000006301"}, // outpatient prescription of 402, dispensed
        {"rkdh", "0000000002"}, // store stock-in of 502, booked
        {"qldh|lydh", "0000009701"}, // requisition of 402
        {"jydh", "7901"}, // department borrowing of 402, confirmed
    };
    for (const auto& k : kinds) {
        if (QRegularExpression(QString::fromLatin1(k.pattern)).match(a.name).hasMatch())
            return QString::fromLatin1(k.number);
    }
    return u"0000008701"_s; // stock-out of 402, confirmed
}

// One argument's value: NULL, '' (which the data layer would bind as NULL), or a text cast to its type.
struct Value
{
    enum Kind { Null, Empty, Text } kind = Null;
    QString text;
};

bool operator==(const Value& a, const Value& b)
{
    return a.kind == b.kind && a.text == b.text;
}

QString Shown(const Value& v)
{
    if (v.kind == Value::Null)
        return u"null"_s;
    if (v.text.size() > 60)
        return u"'"_s + v.text.left(1) + u"'×"_s + QString::number(v.text.size());
    return u"'"_s + QString(v.text).replace(u"'"_s, u"''"_s) + u"'"_s;
}

const QString kQuoted = u"x'); delete from YF_YPKCXX; --"_s;
const QString kLong = QString(20000, u'x');

// Hostile numbers: not a number, beyond every bound, negative, none, the first of every numbered key, another
// pharmacy's department and the store. Texts: none, a short code that is only a quote, another pharmacy's
// confirmed document, far too long, quote-laden.
const QString kNumbers[] = {u"NaN"_s, u"Infinity"_s, u"-1"_s, u"0"_s, u"1"_s, u"1e20"_s, u"402"_s, u"501"_s};
enum Text { Empty, Quote, Document, Long, Quoted };

Value HostileValue(const Argument& a, int number, Text text)
{
    if (a.type == u"numeric"_s)
        return {Value::Text, kNumbers[number]};
    if (a.type == u"integer"_s) {
        const QString integers[] = {u"-1"_s, u"0"_s, u"1"_s, u"2147483647"_s};
        return {Value::Text, integers[number % 4]};
    }
    if (a.type == u"boolean"_s)
        return {Value::Text, number % 2 ? u"true"_s : u"false"_s};
    if (a.type == u"date"_s || a.type == u"pg_catalog.date"_s)
        return {Value::Text, number % 2 ? u"infinity"_s : u"0001-01-01"_s};
    if (a.type.endsWith(u"[]"_s))
        return {Value::Text, (number + int(text)) % 2 ? u"{NULL}"_s : u"{}"_s};
    switch (text) {
    case Empty:
        return {Value::Empty, {}};
    case Quote:
        return {Value::Text, u"'"_s};
    case Document:
        return {Value::Text, OtherPharmacysDocument(a)};
    case Long:
        return {Value::Text, kLong};
    case Quoted:
        return {Value::Text, kQuoted};
    }
    return {};
}

// Who the call says it is: everything hostile, the pharmacy's own operator for his own department, or the
// same operator for another pharmacy's department.
enum class Caller { Hostile, Own, OtherDepartment };

using Call = QList<Value>;

// All NULL; then, for each caller, every hostile number beside each short text, and the long texts beside a
// few numbers (they rarely pass the first column they meet).
QList<Call> HostileCalls(const Routine& r)
{
    QList<std::pair<int, Text>> rows;
    for (int number = 0; number < int(std::size(kNumbers)); ++number) {
        for (const Text text : {Document, Quote, Empty})
            rows.append({number, text});
    }
    for (const Text text : {Long, Quoted}) {
        rows.append({0, text});
        rows.append({4, text});
    }
    QList<Call> calls;
    const auto add = [&calls](const Call& c) {
        if (!calls.contains(c))
            calls.append(c);
    };
    const bool namesCaller = std::any_of(r.arguments.begin(), r.arguments.end(),
        [](const Argument& a) { return NamesOperator(a) || NamesDepartment(a); });
    const bool onlyCaller = std::all_of(r.arguments.begin(), r.arguments.end(),
        [](const Argument& a) { return NamesOperator(a) || NamesDepartment(a); });
    add(Call(r.arguments.size()));
    for (const Caller caller : {Caller::Hostile, Caller::Own, Caller::OtherDepartment}) {
        // A call of the operator's own, with nothing else to it, is no attack.
        if (caller != Caller::Hostile && (!namesCaller || (caller == Caller::Own && onlyCaller)))
            continue;
        for (const auto& [number, text] : rows) {
            Call c;
            for (const Argument& a : r.arguments) {
                if (caller != Caller::Hostile && NamesOperator(a))
                    c.append({Value::Text, u"1001"_s});
                else if (caller != Caller::Hostile && NamesDepartment(a))
                    c.append({Value::Text, caller == Caller::Own ? u"401"_s : u"402"_s});
                else
                    c.append(HostileValue(a, number, text));
            }
            add(c);
        }
    }
    return calls;
}

Sql CallText(const Routine& r, const Call& c, QVariantMap& params)
{
    static const QList<Sql> types {u"numeric"_sql, u"character varying"_sql, u"varchar2"_sql, u"integer"_sql,
        u"date"_sql, u"pg_catalog.date"_sql, u"numeric[]"_sql, u"text"_sql, u"boolean"_sql};
    QList<Sql> args;
    for (qsizetype i = 0; i < c.size(); ++i) {
        const Sql type = Sql::Identifier(r.arguments.at(i).type, types);
        switch (c.at(i).kind) {
        case Value::Null:
            args << u"cast(null as "_sql + type + u")"_sql;
            break;
        case Value::Empty:
            args << u"cast('' as "_sql + type + u")"_sql;
            break;
        case Value::Text: {
            const QString name = u"A"_s + QString::number(i);
            params.insert(name, c.at(i).text);
            args << u"cast(:"_sql + Sql::PlainName(name) + u" as "_sql + type + u")"_sql;
        }
        }
    }
    return (r.procedure ? u"call "_sql : u"select "_sql) + Sql::PlainName(r.name) + u"("_sql
        + Sql::Join(args, u", "_sql) + u")"_sql;
}

QString Shown(const Routine& r, const Call& c)
{
    QStringList args;
    for (const Value& v : c)
        args << Shown(v);
    return r.name + u'(' + args.join(u", "_s) + u')';
}

// What a call did that it may not: changed the books without refusing, or refused with the server's own error.
struct Finding
{
    QString routine;
    QString call;
    QString what; // the error, or the parts of the books changed
    QString detail; // the change, before → after
};

// Raw errors left as they are, each for a reason: nothing is written, and the message names what is wrong.
// A change of the books is never among them.
const struct
{
    const char* routine; // "" for every routine
    const char* error; // a pattern of the error
    const char* reason;
} kAccepted[] = {
    {"", "^22023 input value length is \\d+; too long for type varchar2",
        "a value longer than the column it is written to: the statement writes nothing"},
};

bool Accepted(const Finding& f)
{
    if (!f.detail.isEmpty())
        return false;
    for (const auto& a : kAccepted) {
        const QString routine = QString::fromLatin1(a.routine);
        if ((routine.isEmpty() || routine == f.routine)
            && QRegularExpression(QString::fromUtf8(a.error)).match(f.what).hasMatch())
            return true;
    }
    return false;
}

// The findings as a table: a line for each routine and what it did, with the first call that did it.
QString Table(const QList<Finding>& findings)
{
    QStringList keys;
    QMap<QString, QList<Finding>> byKey;
    for (const Finding& f : findings) {
        const QString key = f.routine + u" | "_s + f.what;
        if (!byKey.contains(key))
            keys << key;
        byKey[key].append(f);
    }
    QString out;
    for (const QString& key : keys) {
        const Finding& first = byKey.value(key).first();
        out += key + u"\n    ×"_s + QString::number(byKey.value(key).size()) + u", e.g. "_s + first.call.left(400)
            + (first.detail.isEmpty() ? QString() : u"\n    "_s + first.detail) + u'\n';
    }
    return out;
}

// What one call did, in a transaction of its own: measured before it is rolled back.
Finding Try(Database& module, const Routine& r, const Call& c, const QMap<QString, QString>& before)
{
    QVariantMap params;
    const Sql text = CallText(r, c, params);
    Finding f {r.name, Shown(r, c), {}, {}};
    Transaction tx(&module);
    bool refused = false;
    try {
        module.Execute(text, params);
    } catch (const DbError& e) {
        refused = true;
        if (!InSystemsWords(*hostileDb, e)) {
            // A long value the error quotes shown by its start, so that a table line stays readable.
            static const QRegularExpression longQuote(u"\"([^\"]{20})[^\"]{20,}\""_s);
            f.what = e.SqlState() + u' ' + e.Message().section(u'\n', 0, 0).replace(longQuote, u"\"\\1…\""_s);
        }
    }
    if (!module.Connected())
        return f.what = u"connection lost"_s, f;
    if (!refused) {
        const QMap<QString, QString> after = Books(module);
        QStringList parts;
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            if (after.value(it.key()) != it.value())
                parts << it.key();
        }
        if (!parts.isEmpty()) {
            f.what = u"changed without refusing: "_s + parts.join(u", "_s);
            f.detail = Changes(before, after);
        }
    }
    tx.Rollback();
    return f;
}

} // namespace hostile

using namespace hostile;

// The sweep in quarters, so that the suite's shards share it.
class HostileArgumentsTest : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite() { hostileDb = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete hostileDb;
        hostileDb = nullptr;
    }
    static std::unique_ptr<Database> Workstation()
    {
        std::unique_ptr<Database> db = hostileDb->Connect();
        // The attacker is a pharmacist of 401 signed in with his own password.
        EXPECT_EQ(SignInAs(*db, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 1001);
        // A routine caught in a loop by a huge number is a finding, not a hung suite.
        Transaction tx(db.get());
        db->Execute(u"select set_config('statement_timeout', '20s', false)"_sql);
        tx.Commit();
        return db;
    }
    // What this quarter's routines did to their hostile calls; the raw errors of the accepted list pass when
    // accepted.
    static QList<Finding> Sweep(const QList<Routine>& routines, int quarter, bool accepted, int& calls)
    {
        QList<Finding> findings;
        for (qsizetype i = quarter; i < routines.size(); i += 4) {
            const Routine& r = routines.at(i);
            std::unique_ptr<Database> module = Workstation();
            const QMap<QString, QString> before = Books(*module);
            for (const Call& c : HostileCalls(r)) {
                const Finding f = Try(*module, r, c, before);
                ++calls;
                if (!module->Connected())
                    module = Workstation();
                if (f.what.isEmpty() || (accepted && Accepted(f)))
                    continue;
                findings << f;
            }
            EXPECT_EQ(Changes(before, Books(*module)), QString()) << r.name.toStdString() << " left its work behind";
        }
        return findings;
    }
};

// Each call as the module's role in a transaction of its own: refused in the system's words, or the books,
// the documents' states and the rights as they were.
TEST_P(HostileArgumentsTest, EveryOwnerRightsRoutineRefusesHostileArgumentsOrLeavesTheBooks)
{
    const QList<Routine> routines = ListedRoutines(true);
    ASSERT_GT(routines.size(), 50);

    // The measure sees what a call does in its transaction: a stock-out confirmed moves stock, batches and ledger.
    {
        const std::unique_ptr<Database> module = Workstation();
        const QMap<QString, QString> before = Books(*module);
        ASSERT_EQ(
            hostileDb->Scalar(u"select CKZT00 || YFBMBH from YF_YPCKD0 where CKDH00 = '0000000001'"_sql), u"0401"_s);
        Transaction tx(module.get());
        module->Execute(u"update YF_YPCKD0 set CKZT00 = '1' where CKDH00 = '0000000001'"_sql);
        const QString changes = Changes(before, Books(*module));
        tx.Rollback();
        for (const QString& part : {u"YF_YPKCXX"_s, u"YF_PCKCMX"_s, u"YF_YPMXZ0"_s, u"YF_DJPCMX"_s, u"YF_YPCKD0"_s})
            ASSERT_TRUE(changes.contains(part)) << part.toStdString() << ": " << changes.toStdString();
        ASSERT_EQ(Changes(before, Books(*module)), QString());
    }

    int calls = 0;
    const QList<Finding> findings = Sweep(routines, GetParam(), true, calls);
    EXPECT_GT(calls, 250);
    EXPECT_TRUE(findings.isEmpty()) << "routine | what it did\n" << Table(findings).toStdString();
}

// A function read through answers junk with nothing, or refuses in the system's words: a caller shows what it
// answers, and a server's own text is no answer.
TEST_P(HostileArgumentsTest, EveryReadThroughFunctionAnswersHostileArgumentsWithoutARawServerText)
{
    const QList<Routine> routines = ListedRoutines(false);
    ASSERT_GT(routines.size(), 40);
    int calls = 0;
    const QList<Finding> findings = Sweep(routines, GetParam(), false, calls);
    EXPECT_GT(calls, 100);
    EXPECT_TRUE(findings.isEmpty()) << "function | what it did\n" << Table(findings).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Quarters, HostileArgumentsTest, ::testing::Range(0, 4));

// The stock kind of a booked stock-in and a store batch's data, changed by their routines: the calls an
// attacker at a workstation would make with rows that exist.
class HostileRowsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { rowsDb = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete rowsDb;
        rowsDb = nullptr;
    }
    static inline TestDatabase* rowsDb = nullptr;
};

TEST_F(HostileRowsTest, AStockInsKindAndABatchsDataChangeOnlyAsTheirDocumentSays)
{
    const std::unique_ptr<Database> module = rowsDb->Connect();
    const QMap<QString, QString> before = Books(*module);
    const Sql refused[] = {
        // Another pharmacy's ward return relabelled.
        u"call yf_stock_rekind(402, '0000009302', '{9303}', '20261216', 'ZYTY', 'RK99', 'x', 'x')"_sql,
        // The pharmacy's own stock-in: to a kind that is no stock-in type, to a kind made up, from a kind that
        // is not its type's, for lines of another document, with a type's name that is not its own.
        u"call yf_stock_rekind(401, '0000008402', '{8402,8403}', '20261216', 'RK01', 'MZTY', '门诊退药', 'x')"_sql,
        u"call yf_stock_rekind(401, '0000008402', '{8402}', '20261216', 'RK01', 'XX', 'x', 'x')"_sql,
        u"call yf_stock_rekind(401, '0000008402', '{8402}', '20261216', 'MZFY', 'RK03', '拆分组入库', 'x')"_sql,
        u"call yf_stock_rekind(401, '0000008402', '{8402,5556}', '20261216', 'RK01', 'RK03', '拆分组入库', 'x')"_sql,
        u"call yf_stock_rekind(401, '0000008402', '{8402}', '20261216', 'RK01', 'RK03', '门诊退药', 'x')"_sql,
        // A stock-in not confirmed, and one of another pharmacy named as the caller's.
        u"call yf_stock_rekind(401, '0000008401', '{8401}', '20261216', 'RK04', 'RK01', '申领入库', 'x')"_sql,
        u"call yf_stock_rekind(402, '0000008402', '{8402}', '20261216', 'RK01', 'RK03', '拆分组入库', 'x')"_sql,
        // A store batch given a number and an expiry its receipt line does not have.
        u"call SP_YK_PCXXXG(1, 'FORGED', '20991231')"_sql,
        u"call SP_YK_PCXXXG(1, 'A2401', '20991231')"_sql,
    };
    for (const Sql& sql : refused) {
        Transaction tx(module.get());
        try {
            module->Execute(sql);
            ADD_FAILURE() << sql.Text().toStdString() << " ran";
        } catch (const DbError& e) {
            EXPECT_TRUE(InSystemsWords(*rowsDb, e)) << sql.Text().toStdString() << ": " << e.Message().toStdString();
        }
        // Measured in the call's own transaction: after its rollback nothing could show.
        EXPECT_EQ(Changes(before, Books(*module)), QString()) << sql.Text().toStdString();
        tx.Rollback();
    }

    // The window's own changes still go through: a confirmed stock-in's type, a batch as its line says.
    const std::unique_ptr<Database> owner = rowsDb->ConnectAsOwner();
    Transaction tx(owner.get());
    // Booked on the day the test database was loaded.
    Query day(u"select max(JZRQ00) D from YF_YPMXZ0 where DJH000 = '0000008402'"_sql, owner.get());
    day.Open();
    owner->Execute(u"call yf_stock_rekind(401, '0000008402', '{8402,8403}', :DAY, 'RK01', 'RK03', '拆分组入库',"
                   " '(原:申领入库')"_sql,
        {{u"DAY"_s, day.FieldByName(u"D"_s).AsString()}});
    owner->Execute(u"call SP_YK_PCXXXG(1, 'A2401', '20270228')"_sql);
    Query kinds(u"select (select string_agg(distinct RCLXBH || ' ' || ZY0000, ',') from YF_YPMXZ0"
                " where DJH000 = '0000008402') L, (select string_agg(distinct DJLX00, ',') from YF_DJPCMX"
                " where DJH000 = '0000008402') B"_sql,
        owner.get());
    kinds.Open();
    EXPECT_EQ(kinds.FieldByName(u"L"_s).AsString(), u"RK03 申领入库 0000008402(原:申领入库"_s);
    EXPECT_EQ(kinds.FieldByName(u"B"_s).AsString(), u"RK03"_s);
    tx.Rollback();
}

// A notice longer than its columns (their lengths in bytes) is refused in the system's words; one that fits is
// recorded.
TEST_F(HostileRowsTest, ANoticeLongerThanItsColumnsIsRefusedInTheSystemsWords)
{
    const std::unique_ptr<Database> module = rowsDb->Connect();
    const struct
    {
        const char* what;
        QString sheet, kind, text, refusal;
    } refused[] = {
        {"sheet number of 21 bytes", QString(21, u'1'), u"0"_s, {}, u"P0001 单据号太长!"_s},
        {"sheet number of 7 characters in 21 bytes", QString(7, u'摆'), u"0"_s, {}, u"P0001 单据号太长!"_s},
        {"kind of 3 bytes", u"0000001"_s, u"001"_s, {}, u"P0001 消息类型太长!"_s},
        {"text of 402 bytes", u"0000001"_s, u"0"_s, QString(134, u'药'), u"P0001 消息内容太长!"_s},
    };
    const Sql call = u"call SP_YF_XTTSXX(:DJH, :LX, :NR, 1001, 401, 'N', null, null, null)"_sql;
    for (const auto& c : refused) {
        Transaction tx(module.get());
        try {
            module->Execute(call, {{u"DJH"_s, c.sheet}, {u"LX"_s, c.kind}, {u"NR"_s, c.text}});
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const DbError& e) {
            EXPECT_EQ(CodedRefusal(e), c.refusal) << c.what;
        }
        tx.Rollback();
    }

    Transaction tx(module.get());
    module->Execute(call, {{u"DJH"_s, QString(20, u'1')}, {u"LX"_s, u"01"_s}, {u"NR"_s, QString(133, u'药')}});
    Query written(u"select XXNR00 from YF_XTTSXX where DJH000 = :DJH"_sql, module.get());
    written.ParamByName(u"DJH"_s).SetAsString(QString(20, u'1'));
    written.Open();
    EXPECT_EQ(written.FieldByName(u"XXNR00"_s).AsString(), QString(133, u'药'));
    tx.Rollback();
}
