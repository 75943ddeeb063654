#include "DbInternal.h"

namespace {

constexpr Oid kTextType = 25;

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

// Reads what the catalogue declares of a procedure or function; names are folded as the server folds them.
std::shared_ptr<const dbi::ProcSignature> ReadSignature(Database* db, const QString& name)
{
    QString schema;
    QString routine = name.trimmed();
    const qsizetype dot = routine.lastIndexOf(u'.');
    if (dot > 0) {
        schema = routine.left(dot);
        routine = routine.mid(dot + 1);
    }
    // The names go typed as text: untyped, the server cannot place ":SCHEMA is null", and the read would fail
    // once on every connection (an error, a savepoint undone) before it ran again typed.
    Database::Impl& d = db->Internals();
    const auto findSql = d.Parse(
        Sql("select p.oid::int8 as oid, n.nspname, p.proname, p.prokind, p.prorettype::int8 as rettype,"
            " (select typcategory from pg_type where oid = p.prorettype) as retcat, p.provolatile,"
            " exists (select 1 from unnest(p.proargmodes) m where m in ('o', 'b', 't')) as has_out"
            " from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
            " where p.proname::text in (:NAME, lower(:NAME)) and p.prokind in ('f', 'p')"
            " and ((:SCHEMA is null and pg_function_is_visible(p.oid)) or n.nspname::text in (:SCHEMA, lower(:SCHEMA)))"
            " order by p.pronargs desc, p.oid"_sql)
            .Text());
    Q_ASSERT(findSql->paramNames == QStringList({QStringLiteral("NAME"), QStringLiteral("SCHEMA")}));
    const dbi::Result find = d.Run(*findSql, {dbi::ToServerText(routine), dbi::ToServerText(schema)},
        Database::Impl::Mode::Auto, {kTextType, kTextType});
    if (!find || PQntuples(find.get()) == 0) {
        throw DbError(
            DbError::Kind::Statement, QStringLiteral("procedure %1 does not exist").arg(name), QStringLiteral("42883"));
    }
    const PGresult* f = find.get();
    const auto cell = [](const PGresult* r, int row, const char* column) {
        const int col = PQfnumber(r, column);
        return col < 0 || PQgetisnull(r, row, col) ? QString() : QString::fromUtf8(PQgetvalue(r, row, col));
    };
    auto sig = std::make_shared<dbi::ProcSignature>();
    const QString oid = cell(f, 0, "oid");
    const QString qualified = QuoteName(cell(f, 0, "nspname")) + u'.' + QuoteName(cell(f, 0, "proname"));
    sig->isFunction = cell(f, 0, "prokind") == QLatin1StringView("f");
    // The server refuses a write inside a stable or immutable function: such a call only reads.
    sig->readOnly = sig->isFunction && cell(f, 0, "provolatile") != QLatin1StringView("v");
    const bool hasOut = cell(f, 0, "has_out") == QLatin1StringView("t");
    const Oid returnType = Oid(cell(f, 0, "rettype").toULongLong());
    const char resultCategory = FirstChar(cell(f, 0, "retcat"), 'S');

    const auto argsSql
        = d.Parse(Sql("select a.ord, coalesce(a.name, '') as name, coalesce(a.mode, 'i') as mode, a.typ::int8 as typ,"
                      " t.typcategory from pg_proc p,"
                      " unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), p.proargmodes, p.proargnames)"
                      "   with ordinality as a(typ, mode, name, ord)"
                      " left join pg_type t on t.oid = a.typ"
                      " where p.oid = :OID::oid and a.typ is not null order by a.ord"_sql)
                      .Text());
    const dbi::Result args = d.Run(*argsSql, {dbi::ToServerText(oid)});
    if (!args || PQresultStatus(args.get()) != PGRES_TUPLES_OK) {
        throw DbError(DbError::Kind::Statement, QStringLiteral("Error creating cursor handle"));
    }

    sig->singleResult = sig->isFunction && !hasOut && returnType != 2278; // 2278: void
    if (sig->singleResult) {
        sig->params.emplace_back(QStringLiteral("Result"), ParamDirection::Result);
        sig->params.back().SetDataType(KindOf(returnType, resultCategory));
        sig->categories.push_back(resultCategory);
    }
    for (int row = 0; row < PQntuples(args.get()); ++row) {
        QString argName = cell(args.get(), row, "name");
        if (argName.isEmpty()) {
            argName = QStringLiteral("$%1").arg(cell(args.get(), row, "ord").toInt());
        }
        dbi::ProcArg a;
        a.mode = FirstChar(cell(args.get(), row, "mode"), 'i');
        a.type = Oid(cell(args.get(), row, "typ").toULongLong());
        a.param = int(sig->params.size());
        sig->params.emplace_back(argName, DirectionOf(a.mode));
        sig->categories.push_back(FirstChar(cell(args.get(), row, "typcategory"), 'S'));
        sig->params.back().SetDataType(KindOf(a.type, sig->categories.back()));
        sig->args.push_back(a);
    }

    // Procedures take every argument, outputs as NULL, and answer outputs as the CALL's row;
    // functions take their inputs.
    QStringList placeholders;
    for (const dbi::ProcArg& a : sig->args) {
        if (sig->isFunction && (a.mode == 'o' || a.mode == 't')) {
            continue;
        }
        sig->callTypes.push_back(a.type);
        placeholders.append(u'$' + QString::number(sig->callTypes.size()));
        sig->call.paramNames.append(sig->params[size_t(a.param)].Name());
    }
    QString text;
    if (!sig->isFunction) {
        text = QStringLiteral("CALL ") + qualified + u'(' + placeholders.join(QStringLiteral(", ")) + u')';
    } else if (sig->singleResult) {
        text = QStringLiteral("SELECT ") + qualified + u'(' + placeholders.join(QStringLiteral(", "))
            + QStringLiteral(") AS \"Result\"");
    } else {
        text = QStringLiteral("SELECT * FROM ") + qualified + u'(' + placeholders.join(QStringLiteral(", ")) + u')';
    }
    sig->call.text = text.toUtf8();
    sig->call.kind = sig->readOnly ? sqltext::StatementKind::Read : sqltext::StatementKind::Other;
    return sig;
}

// A value the server could not take (text longer than its column, a date that does not exist, a word where a
// number belongs) said in the module's words; the server's text stays behind "详情>>". Any other failure
// stands as it was raised. The text columns' type refuses a long text as an invalid value (22023), an error
// that other causes raise too: only its own refusal is taken for a long text.
std::optional<DbError> SaidInModuleWords(const DbError& e)
{
    const QString& state = e.SqlState();
    QString text;
    if (state == QLatin1StringView("22001")
        || (state == QLatin1StringView("22023")
            && e.Message().contains(QLatin1StringView("too long for type varchar2")))) {
        text = QStringLiteral("输入的内容过长,请检查后重新输入!");
    } else if (state == QLatin1StringView("22007") || state == QLatin1StringView("22008")) {
        text = QStringLiteral("输入的日期不正确,请检查后重新输入!");
    } else if (state == QLatin1StringView("22P02")) {
        text = QStringLiteral("输入的数据格式不正确,请检查后重新输入!");
    } else {
        return std::nullopt;
    }
    return DbError(
        DbError::Kind::Statement, text, state, e.Detail().isEmpty() ? e.Message() : e.Message() + u'\n' + e.Detail());
}

} // namespace

struct StoredProc::Impl
{
    Database* db = nullptr;
    dbi::Watch dbAlive; // db's liveness: a freed database is never touched
    QString name;
    bool commitsItself = false;
    bool onItsOwn = false;
    std::shared_ptr<const dbi::ProcSignature> sig; // set once prepared
    std::vector<Param> params; // the signature's, with this call's values

    void Bind(Database* d)
    {
        db = d;
        dbAlive = d ? dbi::Watch(d->Internals().alive) : dbi::Watch();
        sig.reset();
    }

    Database* Db() const
    {
        if (db && dbAlive.expired()) {
            dbi::ThrowLost(
                QStringLiteral("the database this procedure was bound to has been freed"), QStringLiteral("08003"));
        }
        Database* d = db ? db : DefaultDatabase();
        if (!d) {
            dbi::ThrowLost(QStringLiteral("no database is connected"), QStringLiteral("08003"));
        }
        return d;
    }

    // A procedure answers failure by raising, or through its output flag "PZXCGBZ" "0"; any other answer is
    // no failure. What a caller does with a flag other than "0" and "1" is its own rule.
    bool AnsweredFailure() const
    {
        for (const Param& p : params) {
            if (p.Direction() != ParamDirection::Input
                && p.Name().compare(QLatin1StringView("PZXCGBZ"), Qt::CaseInsensitive) == 0) {
                return p.AsString().trimmed() == QLatin1StringView("0");
            }
        }
        return false;
    }
};

StoredProc::StoredProc(const QString& name, Database* db)
    : d_(std::make_unique<Impl>())
{
    d_->Bind(db);
    d_->name = name;
}

StoredProc::~StoredProc() = default;

void StoredProc::SetDatabase(Database* db)
{
    d_->Bind(db);
}

void StoredProc::SetStoredProcName(const QString& name)
{
    if (name.compare(d_->name, Qt::CaseInsensitive) != 0) {
        d_->name = name;
        d_->sig.reset();
        d_->params.clear();
    }
}

QString StoredProc::StoredProcName() const
{
    return d_->name;
}

void StoredProc::SetRunsOnItsOwn(bool on)
{
    d_->onItsOwn = on;
}

void StoredProc::SetCommitsItself(bool on)
{
    d_->commitsItself = on;
}

void StoredProc::Prepare()
{
    Impl& d = *d_;
    if (d.sig) {
        return;
    }
    Database* db = d.Db();
    auto& cache = db->Internals().procs;
    const QString key = d.name.trimmed();
    std::shared_ptr<const dbi::ProcSignature> sig = cache.value(key);
    if (!sig) {
        sig = ReadSignature(db, d.name);
        cache.insert(key, sig);
    }
    // Values already set by name survive a prepare.
    std::vector<Param> params = sig->params;
    for (Param& p : params) {
        for (const Param& old : d.params) {
            if (old.Name().compare(p.Name(), Qt::CaseInsensitive) == 0) {
                p.SetValue(old.Value());
                break;
            }
        }
    }
    d.params.swap(params);
    d.sig = std::move(sig);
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
    // Procedures here never commit themselves: the commit their callers ask for is sent after a call
    // that did not answer failure; after a failure answer the caller rolls back.
    bool commit = d.commitsItself;
    for (const Param& p : d.params) {
        if (p.Name().compare(QLatin1StringView("Pcommit"), Qt::CaseInsensitive) == 0) {
            commit = commit || p.AsString() == QLatin1StringView("Y");
        }
    }
    // Inside a write block the commit would publish the block's other work before the block decides.
    if (commit && db->Internals().transactionDepth > 0) {
        throw DbError(DbError::Kind::Statement,
            QStringLiteral("过程 %1 自行提交,不能在未结束的事务中执行!").arg(d.name.trimmed()),
            QStringLiteral("25001"));
    }
    dbi::Result r;
    for (int attempt = 0;; ++attempt) {
        const dbi::ProcSignature& sig = *d.sig;
        dbi::Values values;
        values.reserve(sig.callTypes.size());
        for (const dbi::ProcArg& a : sig.args) {
            if (sig.isFunction && (a.mode == 'o' || a.mode == 't')) {
                continue;
            }
            const Param& p = d.params[size_t(a.param)];
            // A number argument never carries NaN or an infinity, however it was spelt.
            if (a.mode != 'o' && p.DataType() == FieldKind::Number && p.Value().typeId() == QMetaType::QString
                && dbi::IsNonFiniteNumber(p.Value().toString())) {
                dbi::RefuseNumber();
            }
            values.push_back(a.mode == 'o' ? dbi::Value() : dbi::ToServerText(p.Value()));
        }
        const bool inTransaction = db->InTransaction();
        try {
            // A call that only reads opens no transaction of its own, as a plain select does not.
            if (d.onItsOwn && !inTransaction) {
                sqltext::ParsedSql alone = sig.call;
                alone.kind = sqltext::StatementKind::Read;
                r = db->Internals().Run(alone, values, Database::Impl::Mode::Auto, sig.callTypes);
            } else {
                r = db->Internals().Run(sig.call, values,
                    sig.readOnly ? Database::Impl::Mode::Auto : Database::Impl::Mode::Transactional, sig.callTypes);
            }
            break;
        } catch (const DbError& e) {
            // Made again with other arguments since its signature was read: read it again, once, unless
            // the failure took the transaction with it.
            if (std::optional<DbError> said = SaidInModuleWords(e)) {
                throw *said;
            }
            if (attempt > 0 || e.SqlState() != QLatin1StringView("42883") || (inTransaction && !db->InTransaction())) {
                throw;
            }
            db->Internals().procs.remove(d.name.trimmed());
            d.sig.reset();
            Prepare();
        }
    }
    const dbi::ProcSignature& sig = *d.sig;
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
            if (sig.categories[i] == 'N') {
                p.SetAsString(dbi::NumberText(raw)); // as a number field reads
            } else {
                p.SetAsString(QString::fromUtf8(raw));
            }
        }
    }
    if (commit && !d.AnsweredFailure()) {
        db->Commit();
    }
}
