/*
 * Checks a dispensing condition set, writes it with its filter lines, and turns a stored set into
 * a filtered query. ValidateConditionSet has to run before Save, because it derives from the shown
 * texts the codes that Save stores. Save and Delete send their writes through Exec inside one
 * transaction, so header and lines change together. DispensingConditionSql::Open works from the
 * stored lines alone, so edits count there only once they are saved.
 */
#include "uConditionSets.h"

#include "Database.h"
#include "ReportDatabase.h"
#include "uDLLDM.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Text → code of a combo whose texts are its only contract.
std::optional<QString> CodeOf(const QString& text, const QList<std::pair<QString, QString>>& codes)
{
    // The comparison is exact, so a text with an extra blank or a different spelling finds no code
    // and the caller reports a wrong choice.
    for (const auto& [t, code] : codes)
        if (text == t)
            return code;
    return std::nullopt;
}

// Shared by the checker and the preparer, so a choice added here becomes valid for both.
const QList<std::pair<QString, QString>> personChoices {
    {u"默认"_s, u"0"_s}, {u"登录人"_s, u"1"_s}, {u"弹窗选择"_s, u"2"_s}};

// Binds each value as text, numeric ones such as the operator number included, and leaves the
// conversion to the column type to the database. The keys of params must match the placeholder
// names of the statement.
void Exec(const Sql& sql, const QVariantMap& params)
{
    Query q(sql, HisDatabase());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.ParamByName(it.key()).SetAsString(it.value().toString());
    q.ExecSQL();
}

} // namespace

// Codes are written into set as each check passes. After a failure the earlier ones are already
// filled while the later ones keep their old values, so set is ready for Save only when nullopt
// comes back.
std::optional<TConditionCheck> ValidateConditionSet(TConditionSet& set, const QList<TConditionLine>& lines)
{
    if (set.ScopeText == u"全院"_s) {
        set.Scope = u"0"_s;
    } else if (set.ScopeText == u"科室"_s) {
        // A department is required for this scope only, and the check looks at its name. DeptNo is
        // left as it is in both scopes, and Save stores it unchanged.
        set.Scope = u"1"_s;
        if (set.DeptName.trimmed().isEmpty())
            return TConditionCheck {u"科室 不能为空!"_s, TConditionField::Dept};
    } else {
        return TConditionCheck {u"类别 选择有误!"_s, TConditionField::Scope};
    }
    const auto flow = CodeOf(set.FlowText,
        {{u"标准"_s, u"0"_s}, {u"待发药"_s, u"2"_s}, {u"已领药"_s, u"3"_s}, {u"已核发"_s, u"4"_s},
            {u"已调剂"_s, u"5"_s}});
    if (!flow)
        return TConditionCheck {u"流程 选择有误!"_s, TConditionField::Flow};
    set.Flow = *flow;
    const auto checker = CodeOf(set.CheckerText, personChoices);
    if (!checker)
        return TConditionCheck {u"核发人选项 选择有误!"_s, TConditionField::Checker};
    set.Checker = *checker;
    const auto preparer = CodeOf(set.PreparerText, personChoices);
    if (!preparer)
        return TConditionCheck {u"调剂人选项 选择有误!"_s, TConditionField::Preparer};
    set.Preparer = *preparer;
    if (set.Name.trimmed().isEmpty())
        return TConditionCheck {u"条件名称 不能为空!"_s, TConditionField::Name};
    if (set.DetailLayout.trimmed().isEmpty())
        return TConditionCheck {u"明细格式不能为空!"_s, TConditionField::DetailLayout};
    // Each line is tested for its relation first and its item second, and the index i goes back
    // with the failure so that the window can find the line.
    for (int i = 0; i < lines.size(); ++i) {
        const TConditionLine& line = lines.at(i);
        const QString relation = line.Relation.trimmed();
        if (!relation.isEmpty()) {
            for (int j = 0; j < i; ++j) {
                if (lines.at(j).Group == line.Group && lines.at(j).Relation.trimmed() != relation)
                    return TConditionCheck {
                        u"组【"_s + line.Group + u"】关系符 要一致，请重新修改!"_s, TConditionField::Relation, i};
            }
        }
        if (line.ItemName.trimmed().isEmpty())
            return TConditionCheck {u"过滤条件 不能为空!"_s, TConditionField::Item, i};
    }
    return std::nullopt;
}

QString NextGroupNumber(const QList<TConditionLine>& lines)
{
    // Starting at -1 makes an empty list, or one without numeric groups, answer "0". Groups "0",
    // "2" and "" give "3", as the blank one does not parse. A fraction is rounded after the
    // addition: "1.5" becomes 2.5 and then "3".
    double largest = -1;
    for (const TConditionLine& line : lines) {
        bool number = false;
        const double group = line.Group.trimmed().toDouble(&number);
        if (number && group > largest)
            largest = group;
    }
    return QString::number(std::llround(largest + 1));
}

QString TConditionSetStore::Save(const TConditionSet& set, const QList<TConditionLine>& lines) const
{
    const QString op = QString::number(operatorNo_);
    // A set that passed ValidateConditionSet has a layout; the "-1" stands in only for a set saved
    // without one.
    const QString layout = set.DetailLayout.isEmpty() ? u"-1"_s : set.DetailLayout;
    QString id = set.Id;
    Transaction tx;
    try {
        // An empty Id is the only sign of a new set. The number is fetched before the insert
        // because the header and every line need it, and it is also what the caller gets back.
        if (id.isEmpty()) {
            Query next(u"select SQ_YF_BYTJ00_ID0000.NextVal ID0000 from dual"_sql, HisDatabase());
            next.Open();
            id = next.FieldByName(u"ID0000"_s).AsString();
            Exec(u"INSERT INTO YF_BYTJ00"
                 "      (ID0000,MC0000,LB0000,BYBMBH,DYHZ00,DYMX00,PXXH00,SFYX00,SFBZLC,CJR000,DYLSH0,MXDYHZ,MXDYPX,"
                 "SFDTBY,TSDYHZ,TSDYMX,DYYPBQ,HFRXX0,TJRXX0)"
                 "VALUES(:ID0000,:MC0000,:LB0000,:BYBMBH,:DYHZ00,:DYMX00,:PXXH00,:SFYX00,:SFBZLC,:CJR000,:DYLSH0,"
                 ":MXDYHZ,:MXDYPX,:SFDTBY,:TSDYHZ,:TSDYMX,:DYYPBQ,:HFRXX0,:TJRXX0)"_sql,
                {{u"ID0000"_s, id}, {u"MC0000"_s, set.Name}, {u"LB0000"_s, set.Scope}, {u"BYBMBH"_s, set.DeptNo},
                    {u"DYHZ00"_s, set.PrintSummary}, {u"DYMX00"_s, set.PrintDetail}, {u"PXXH00"_s, set.SortKey},
                    {u"SFYX00"_s, set.Valid}, {u"SFBZLC"_s, set.Flow}, {u"CJR000"_s, op},
                    {u"DYLSH0"_s, set.NumberLabel}, {u"MXDYHZ"_s, layout}, {u"MXDYPX"_s, set.DetailOrder},
                    {u"SFDTBY"_s, set.SinglePrescription}, {u"TSDYHZ"_s, set.AskSummary}, {u"TSDYMX"_s, set.AskDetail},
                    {u"DYYPBQ"_s, set.DrugLabels}, {u"HFRXX0"_s, set.Checker}, {u"TJRXX0"_s, set.Preparer}});
        } else {
            // The operator goes into XGR000 and the time of change comes from the database clock.
            // CJR000 is not in the list, so the header keeps its creator.
            Exec(u"update YF_BYTJ00 set "
                 "MC0000=:MC0000,LB0000=:LB0000,BYBMBH=:BYBMBH,DYHZ00=:DYHZ00,DYMX00=:DYMX00,TSDYHZ=:TSDYHZ,"
                 "TSDYMX=:TSDYMX,HFRXX0 = :HFRXX0,TJRXX0 = :TJRXX0, "
                 " PXXH00=:PXXH00,SFYX00=:SFYX00,SFBZLC=:SFBZLC,XGR000=:XGR000,DYLSH0=:DYLSH0,MXDYHZ=:MXDYHZ,"
                 "XGRQSJ=to_char(sysdate,'YYYYMMDDHH24:MI:SS'),MXDYPX=:MXDYPX, SFDTBY=:SFDTBY,DYYPBQ = :DYYPBQ "
                 "where ID0000=:ID0000 "_sql,
                {{u"ID0000"_s, id}, {u"MC0000"_s, set.Name}, {u"LB0000"_s, set.Scope}, {u"BYBMBH"_s, set.DeptNo},
                    {u"DYHZ00"_s, set.PrintSummary}, {u"DYMX00"_s, set.PrintDetail}, {u"TSDYHZ"_s, set.AskSummary},
                    {u"TSDYMX"_s, set.AskDetail}, {u"HFRXX0"_s, set.Checker}, {u"TJRXX0"_s, set.Preparer},
                    {u"PXXH00"_s, set.SortKey}, {u"SFYX00"_s, set.Valid}, {u"SFBZLC"_s, set.Flow}, {u"XGR000"_s, op},
                    {u"DYLSH0"_s, set.NumberLabel}, {u"MXDYHZ"_s, layout}, {u"MXDYPX"_s, set.DetailOrder},
                    {u"SFDTBY"_s, set.SinglePrescription}, {u"DYYPBQ"_s, set.DrugLabels}});
            // Lines are replaced rather than compared, so an unchanged line also gets a new LSH000
            // and the saving operator as CJR000. Nothing should hold on to a line's LSH000 across
            // a save. An empty list leaves the set without lines.
            Exec(u"DELETE FROM YF_BYTJMX WHERE BYTJID = :BYTJID"_sql, {{u"BYTJID"_s, id}});
        }
        for (const TConditionLine& line : lines)
            Exec(u"INSERT INTO YF_BYTJMX"
                 "(LSH000,BYTJID,ZB0000,GLID00,GLMC00,SFFZ00,TJID00,TJMC00,GXF000,TJFJYF,CJR000) VALUES "
                 "(SQ_YF_BYTJMX_LSH000.Nextval,:BYTJID,:ZB0000,:GLID00,:GLMC00,:SFFZ00,:TJID00,:TJMC00,:GXF000,"
                 ":TJFJYF,:CJR000 )"_sql,
                {{u"BYTJID"_s, id}, {u"ZB0000"_s, line.Group}, {u"GLID00"_s, line.ItemId}, {u"GLMC00"_s, line.ItemName},
                    {u"SFFZ00"_s, line.Negated}, {u"TJID00"_s, line.ValueId}, {u"TJMC00"_s, line.ValueName},
                    {u"GXF000"_s, line.Relation}, {u"TJFJYF"_s, line.Extra}, {u"CJR000"_s, op}});
        tx.Commit(u"COMMIT"_sql);
    } catch (...) {
        // The old lines may already be deleted at this point; the rollback brings them back before
        // the error reaches the caller.
        tx.Rollback(u"RollBack"_sql);
        throw;
    }
    return id;
}

void TConditionSetStore::Delete(const QString& id)
{
    Transaction tx;
    // The lines go before the header they refer to through BYTJID, so no line is left pointing at
    // a missing set.
    Exec(u"Delete FROM YF_BYTJMX where BYTJID=:ID"_sql, {{u"ID"_s, id}});
    Exec(u"Delete FROM YF_BYTJ00 where ID0000=:ID"_sql, {{u"ID"_s, id}});
    tx.Commit(u"Commit"_sql);
}

// The condition is the site's configuration, built in the database from the set's stored lines (values
// quoted there); it is spliced only into a select of a read-only run.
std::unique_ptr<Query> DispensingConditionSql::Open(
    ReportRun& run, const Sql& select, const QString& alias, const QString& setId, const QVariantMap& params)
{
    // The alias must be the one that select gives the request lines, since the database function
    // builds its condition with it.
    Query condition(u"select trim(SF_YF_BYTJMX(:ALIAS, :BYTJID)) BYTJ00 from dual"_sql, run.Db());
    condition.ParamByName(u"ALIAS"_s).SetAsString(alias);
    condition.ParamByName(u"BYTJID"_s).SetAsString(setId);
    condition.Open();
    // No row and a blank text are treated alike: the set adds no restriction and select runs as it
    // was passed in.
    const QString text = condition.IsEmpty() ? QString() : condition.FieldByName(u"BYTJ00"_s).AsString().trimmed();
    Sql sql = select;
    // The text is joined with " and ", so select has to end inside its where clause. A select
    // ending in "where X=1" with the text "Y=2" runs as "where X=1 and Y=2".
    if (!text.isEmpty())
        sql += u" and "_sql + Sql::FromConfiguration(text, {});
    auto query = std::make_unique<Query>(sql, run.Db());
    // Unlike Exec, this passes the variants on with their own types. They belong to the
    // placeholders of select; the alias and the set id were used up by the first query.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query->ParamByName(it.key()).SetValue(it.value());
    query->Open();
    return query;
}
