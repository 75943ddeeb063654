#include "DbInternal.h"

namespace {

struct Arg
{
    int param = -1; // index into the parameter list
    Oid type = 0;
    char mode = 'i'; // i in, o out, b in/out, v variadic, t table column
};

char FirstChar(const QString& s, char fallback)
{
    return s.isEmpty() ? fallback : s[0].toLatin1();
}

QString QuoteName(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

FieldKind KindOf(Oid type, char category)
{
    if (type == 17) {
        return FieldKind::Blob;
    }
    switch (category) {
    case 'N':
        return FieldKind::Number;
    case 'D':
        return FieldKind::Date;
    default:
        return FieldKind::Text;
    }
}

ParamDirection DirectionOf(char mode)
{
    switch (mode) {
    case 'o':
    case 't':
        return ParamDirection::Output;
    case 'b':
        return ParamDirection::InputOutput;
    default:
        return ParamDirection::Input;
    }
}

} // namespace

struct StoredProc::Impl
{
    Database* db = nullptr;
    QString name;
    bool commitsItself = false;
    bool prepared = false;
    bool isFunction = false;
    bool singleResult = false; // a function answering one value, read into "Result"
    std::vector<Param> params;
    std::vector<Arg> args; // declared arguments in order
    char resultCategory = 'S';
    std::vector<char> categories; // type category of each parameter
    sqltext::ParsedSql call;
    std::vector<Oid> callTypes;

    Database* Db() const
    {
        Database* d = db ? db : DefaultDatabase();
        if (!d) {
            throw DbError(
                DbError::Kind::ConnectionLost, QStringLiteral("no database is connected"), QStringLiteral("08003"));
        }
        return d;
    }
};

StoredProc::StoredProc(const QString& name, Database* db)
    : d_(std::make_unique<Impl>())
{
    d_->db = db;
    d_->name = name;
}

StoredProc::~StoredProc() = default;

void StoredProc::SetDatabase(Database* db)
{
    d_->db = db;
    d_->prepared = false;
}

void StoredProc::SetStoredProcName(const QString& name)
{
    if (name.compare(d_->name, Qt::CaseInsensitive) != 0) {
        d_->name = name;
        d_->prepared = false;
        d_->params.clear();
    }
}

QString StoredProc::StoredProcName() const
{
    return d_->name;
}

void StoredProc::SetCommitsItself(bool on)
{
    d_->commitsItself = on;
}

void StoredProc::Prepare()
{
    Impl& d = *d_;
    if (d.prepared) {
        return;
    }
    Database* db = d.Db();
    QString schema;
    QString routine = d.name.trimmed();
    const qsizetype dot = routine.lastIndexOf(u'.');
    if (dot > 0) {
        schema = routine.left(dot);
        routine = routine.mid(dot + 1);
    }
    // The declared arguments, read from the catalog; names are folded as the server folds them.
    Query find(
        "select p.oid::int8 as oid, n.nspname, p.proname, p.prokind, p.prorettype::int8 as rettype,"
        " (select typcategory from pg_type where oid = p.prorettype) as retcat,"
        " exists (select 1 from unnest(p.proargmodes) m where m in ('o', 'b', 't')) as has_out"
        " from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
        " where p.proname::text in (:NAME, lower(:NAME)) and p.prokind in ('f', 'p')"
        " and ((:SCHEMA is null and pg_function_is_visible(p.oid)) or n.nspname::text in (:SCHEMA, lower(:SCHEMA)))"
        " order by p.pronargs desc, p.oid"_sql,
        db);
    find.ParamByName(QStringLiteral("NAME")).SetAsString(routine);
    find.ParamByName(QStringLiteral("SCHEMA")).SetAsString(schema);
    find.Open();
    if (find.IsEmpty()) {
        throw DbError(DbError::Kind::Statement, QStringLiteral("procedure %1 does not exist").arg(d.name),
            QStringLiteral("42883"));
    }
    const QString oid = find.FieldByName(QStringLiteral("OID")).AsString();
    const QString qualified = QuoteName(find.FieldByName(QStringLiteral("NSPNAME")).AsString()) + u'.'
        + QuoteName(find.FieldByName(QStringLiteral("PRONAME")).AsString());
    d.isFunction = find.FieldByName(QStringLiteral("PROKIND")).AsString() == QLatin1StringView("f");
    const bool hasOut = find.FieldByName(QStringLiteral("HAS_OUT")).AsString() == QLatin1StringView("t");
    const Oid returnType = Oid(find.FieldByName(QStringLiteral("RETTYPE")).AsLargeInt());
    d.resultCategory = FirstChar(find.FieldByName(QStringLiteral("RETCAT")).AsString(), 'S');

    Query args("select a.ord, coalesce(a.name, '') as name, coalesce(a.mode, 'i') as mode, a.typ::int8 as typ,"
               " t.typcategory from pg_proc p,"
               " unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), p.proargmodes, p.proargnames)"
               "   with ordinality as a(typ, mode, name, ord)"
               " left join pg_type t on t.oid = a.typ"
               " where p.oid = :OID::oid and a.typ is not null order by a.ord"_sql,
        db);
    args.ParamByName(QStringLiteral("OID")).SetAsString(oid);
    args.Open();

    std::vector<Param> params;
    std::vector<Arg> declared;
    std::vector<char> categories;
    d.singleResult = d.isFunction && !hasOut && returnType != 2278; // 2278: void
    if (d.singleResult) {
        params.emplace_back(QStringLiteral("Result"), ParamDirection::Result);
        params.back().SetDataType(KindOf(returnType, d.resultCategory));
        categories.push_back(d.resultCategory);
    }
    for (args.First(); !args.Eof(); args.Next()) {
        QString argName = args.FieldByName(QStringLiteral("NAME")).AsString();
        if (argName.isEmpty()) {
            argName = QStringLiteral("$%1").arg(args.FieldByName(QStringLiteral("ORD")).AsInteger());
        }
        Arg a;
        a.mode = FirstChar(args.FieldByName(QStringLiteral("MODE")).AsString(), 'i');
        a.type = Oid(args.FieldByName(QStringLiteral("TYP")).AsLargeInt());
        a.param = int(params.size());
        params.emplace_back(argName, DirectionOf(a.mode));
        categories.push_back(FirstChar(args.FieldByName(QStringLiteral("TYPCATEGORY")).AsString(), 'S'));
        params.back().SetDataType(KindOf(a.type, categories.back()));
        declared.push_back(a);
    }

    // Procedures take every argument, outputs as NULL, and answer outputs as the CALL's row;
    // functions take their inputs.
    QStringList placeholders;
    d.callTypes.clear();
    d.call = {};
    for (const Arg& a : declared) {
        if (d.isFunction && (a.mode == 'o' || a.mode == 't')) {
            continue;
        }
        d.callTypes.push_back(a.type);
        placeholders.append(u'$' + QString::number(d.callTypes.size()));
        d.call.paramNames.append(params[size_t(a.param)].Name());
    }
    QString text;
    if (!d.isFunction) {
        text = QStringLiteral("CALL ") + qualified + u'(' + placeholders.join(QStringLiteral(", ")) + u')';
    } else if (d.singleResult) {
        text = QStringLiteral("SELECT ") + qualified + u'(' + placeholders.join(QStringLiteral(", "))
            + QStringLiteral(") AS \"Result\"");
    } else {
        text = QStringLiteral("SELECT * FROM ") + qualified + u'(' + placeholders.join(QStringLiteral(", ")) + u')';
    }
    d.call.text = text.toUtf8();
    d.call.kind = sqltext::StatementKind::Other;

    // Values already set by name survive a prepare.
    for (Param& p : params) {
        for (const Param& old : d.params) {
            if (old.Name().compare(p.Name(), Qt::CaseInsensitive) == 0) {
                p.SetValue(old.Value());
                break;
            }
        }
    }
    d.params.swap(params);
    d.args.swap(declared);
    d.categories.swap(categories);
    d.prepared = true;
}

int StoredProc::ParamCount() const
{
    const_cast<StoredProc*>(this)->Prepare();
    return int(d_->params.size());
}

Param& StoredProc::Params(int index)
{
    Prepare();
    return d_->params.at(size_t(index));
}

Param& StoredProc::ParamByName(const QString& name)
{
    Prepare();
    for (Param& p : d_->params) {
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0) {
            return p;
        }
    }
    throw DbError(DbError::Kind::Statement, QStringLiteral("Parameter '%1' not found").arg(name));
}

void StoredProc::ClearParams()
{
    for (Param& p : d_->params) {
        p.Clear();
    }
}

void StoredProc::ExecProc()
{
    Prepare();
    Impl& d = *d_;
    Database* db = d.Db();
    dbi::Values values;
    values.reserve(d.callTypes.size());
    for (const Arg& a : d.args) {
        if (d.isFunction && (a.mode == 'o' || a.mode == 't')) {
            continue;
        }
        const Param& p = d.params[size_t(a.param)];
        values.push_back(a.mode == 'o' ? dbi::Value() : dbi::ToServerText(p.Value()));
    }
    const dbi::Result r = db->Internals().Run(d.call, values, Database::Impl::Mode::Transactional, d.callTypes);
    if (r && PQresultStatus(r.get()) == PGRES_TUPLES_OK) {
        const PGresult* res = r.get();
        const bool hasRow = PQntuples(res) > 0;
        for (size_t i = 0; i < d.params.size(); ++i) {
            Param& p = d.params[i];
            if (p.Direction() == ParamDirection::Input) {
                continue;
            }
            const int col = PQfnumber(res, ('"' + p.Name() + '"').toUtf8().constData());
            if (col < 0) {
                continue;
            }
            if (!hasRow || PQgetisnull(res, 0, col)) {
                p.Clear();
                continue;
            }
            const QByteArray raw(PQgetvalue(res, 0, col), PQgetlength(res, 0, col));
            if (d.categories[i] == 'N') {
                p.SetAsString(dbi::NumberText(raw)); // as a number field reads
            } else {
                p.SetAsString(QString::fromUtf8(raw));
            }
        }
    }
    // Procedures here never commit themselves: the commit their callers ask for is sent after them.
    bool commit = d.commitsItself;
    for (const Param& p : d.params) {
        if (p.Name().compare(QLatin1StringView("Pcommit"), Qt::CaseInsensitive) == 0) {
            commit = commit || p.AsString() == QLatin1StringView("Y");
        }
    }
    if (commit) {
        db->Commit();
    }
}
