/*
 * Keeps requisition templates, a header in YF_QLDMB0 with its drug lines in YF_QLDMBM, from
 * listing and opening to saving and deleting lines. A caller picks a template from the list and
 * opens its lines into a Query it owns. Edits to that Query gather in its cache under the
 * statements of TemplateLineUpdates, and reach the database when SaveTemplate or
 * DeleteTemplateLine applies them. Both expect a Query prepared by OpenTemplateLines, since that
 * is where the cache and the statements are set.
 */
#include "uRequisitionTemplates.h"

#include "Database.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

// The match is exact and case-sensitive; a kind outside A01 to A04, an empty one included, falls
// through to the general view.
QString TemplateLookupTable(const QString& kind)
{
    if (kind == u"A01"_s)
        return u"vw_yf_ypslsrts_yk"_s;
    if (kind == u"A02"_s)
        return u"vw_yf_ypslsrts_gy"_s;
    if (kind == u"A03"_s)
        return u"vw_yf_ypslsrts_wz"_s;
    if (kind == u"A04"_s)
        return u"vw_yf_ypslsrts_yf"_s;
    return u"VW_YF_YPSLSRTS1"_s;
}

TTemplateFilter TemplateFilterFor(qint64 dept, const QString& supplier, const QString& supplierKind)
{
    TTemplateFilter filter;
    filter.Dept = dept;
    filter.Supplier = supplier;
    // Suppliers of kind "k" or "c" show their templates to every department; any other kind, also
    // an empty one, narrows the list to the given department.
    filter.ByDept = supplierKind != u"k"_s && supplierKind != u"c"_s;
    return filter;
}

QList<TTemplateHeader> ReadTemplateList(const QString& kind, const TTemplateFilter& filter)
{
    // BYDEPT switches the department test inside one fixed statement: with 'N' the bracket is true
    // for every row, so YFBMBH is bound but has no effect.
    Query q(u"select MBBH00,MBMC00,MBLB00,YFBMBH,YKBMBH,PYSM00,WBSM00,CJR000,CJRQSJ,XGR000,XGRQSJ,SFYX00"
            u" from YF_QLDMB0 where 1=1 AND MBLB00 = :MBLB00 AND YKBMBH = :YKBMBH"
            u" AND (:BYDEPT = 'N' or YFBMBH = :YFBMBH) order by MBBH00"_sql);
    q.ParamByName(u"MBLB00"_s).SetAsString(kind);
    q.ParamByName(u"YKBMBH"_s).SetAsString(filter.Supplier);
    q.ParamByName(u"BYDEPT"_s).SetAsString(filter.ByDept ? u"Y"_s : u"N"_s);
    q.ParamByName(u"YFBMBH"_s).SetAsInteger(filter.Dept);
    q.Open();
    QList<TTemplateHeader> list;
    for (; !q.Eof(); q.Next())
        list.append({q.FieldByName(u"MBBH00"_s).AsString().trimmed(), q.FieldByName(u"MBMC00"_s).AsString().trimmed(),
            q.FieldByName(u"PYSM00"_s).AsString(), q.FieldByName(u"WBSM00"_s).AsString()});
    return list;
}

void OpenTemplateLines(Query& lines, const QString& kind, const QString& number)
{
    // The Query is reused from template to template, so the old result and its filter go first; a
    // filter left on would hide lines of the next template.
    lines.Close();
    lines.SetFiltered(false);
    if (number.isEmpty()) {
        // No number means a new template: the impossible condition returns no rows but still the
        // columns, so lines can be appended to it.
        lines.SetSQL(u"select * from YF_QLDMBM where 1=2"_sql);
    } else {
        lines.SetSQL(
            u"select * from YF_QLDMBM where 1=1 AND MBLB00 = :MBLB00 AND MBBH00 = :MBBH00 order by XH0000"_sql);
        lines.ParamByName(u"MBLB00"_s).SetAsString(kind);
        lines.ParamByName(u"MBBH00"_s).SetAsString(number);
    }
    // With cached updates a Post changes only the memory copy until ApplyUpdates runs these
    // statements.
    lines.SetUpdateObject(&TemplateLineUpdates());
    lines.SetCachedUpdates(true);
    lines.Open();
}

const UpdateSQL& TemplateLineUpdates()
{
    // Rows are found by their OLD_ values, so a line whose drug was changed still meets its stored
    // row. The update leaves CJR000 alone, which keeps the creator of a line.
    static const UpdateSQL updates {
        u"update YF_QLDMBM set MBLB00 = :MBLB00, MBBH00 = :MBBH00, YPNM00 = :YPNM00, YPMC00 = :YPMC00,"
        u" YPDW00 = :YPDW00, QLSL00 = :QLSL00, XGR000 = :XGR000, XGRQSJ = :XGRQSJ"
        u" where MBLB00 = :OLD_MBLB00 and MBBH00 = :OLD_MBBH00 and YPNM00 = :OLD_YPNM00"_sql,
        u"insert into YF_QLDMBM (MBLB00, MBBH00, YPNM00, YPMC00, YPDW00, QLSL00, CJR000, XGR000)"
        u" values (:MBLB00, :MBBH00, :YPNM00, :YPMC00, :YPDW00, :QLSL00, :CJR000, :XGR000)"_sql,
        u"delete from YF_QLDMBM where MBLB00 = :OLD_MBLB00 and MBBH00 = :OLD_MBBH00 and YPNM00 = :OLD_YPNM00"_sql};
    return updates;
}

QString TemplateLineRefusal(const QString& name, const QString& quantity)
{
    if (name.trimmed().isEmpty())
        return u"药品名称不能为空"_s;
    // An empty quantity converts to 0 and passes, as does 0 itself; "-1" is refused.
    if (quantity.trimmed().toDouble() < 0)
        return u"请领数量不能小于0"_s;
    return {};
}

namespace {

QString Now()
{
    // The date's eight digits run straight into the time without a space, 16 characters in all, by
    // the workstation's local clock.
    return QDateTime::currentDateTime().toString(u"yyyyMMddhh:mm:ss"_s);
}

void SetLineField(Query& lines, const QString& field, const QString& value)
{
    lines.Edit();
    lines.FieldByName(field).SetAsString(value);
    lines.Post();
}

} // namespace

// Settles the line still being edited, checks all lines, then writes header and lines in one
// transaction. A refusal returns with Warning set before anything is written; where a line is at
// fault, Row names it counted from 0.
TTemplateSaveOutcome SaveTemplate(const TTemplateSave& save, Query& lines, Database* db)
{
    TTemplateSaveOutcome outcome;
    // A line appended but never touched is no line (the lookup leaves a blank name in a line it opened on).
    if (lines.GetState() == Query::State::Insert && lines.FieldByName(u"YPNM00"_s).IsNull()
        && lines.FieldByName(u"YPMC00"_s).AsString().isEmpty() && lines.FieldByName(u"QLSL00"_s).IsNull())
        lines.Cancel();
    else if (lines.GetState() != Query::State::Browse) {
        const QString refusal
            = TemplateLineRefusal(lines.FieldByName(u"YPMC00"_s).AsString(), lines.FieldByName(u"QLSL00"_s).AsString());
        if (!refusal.isEmpty()) {
            outcome.Warning = refusal;
            // RecNo counts from 1 and Row from 0: the third line gives 2.
            outcome.Row = lines.RecNo() - 1;
            return outcome;
        }
        lines.Post();
    }
    // Only a new template must have lines; an existing one may be saved with none left.
    if (save.Mode == TTemplateMode::AddMast && lines.RecordCount() == 0) {
        outcome.Warning = u"明细资料为空,不能保存"_s;
        return outcome;
    }
    if (save.Mode == TTemplateMode::AddMast && save.Name.trimmed().isEmpty()) {
        outcome.Warning = u"模板名称不能为空"_s;
        return outcome;
    }
    const int nameAt = lines.FieldIndex(u"YPMC00"_s);
    const int quantityAt = lines.FieldIndex(u"QLSL00"_s);
    // Lines posted earlier were not necessarily checked, so each is tested here, whatever its
    // update status.
    for (int r = 0; r < lines.RecordCount(); ++r) {
        const QString refusal = TemplateLineRefusal(lines.AsStringAt(r, nameAt), lines.AsStringAt(r, quantityAt));
        if (!refusal.isEmpty()) {
            outcome.Warning = refusal;
            outcome.Row = r;
            return outcome;
        }
    }

    Transaction tx(db);
    try {
        QString number = save.Number;
        const QString op = QString::number(save.OperatorNo);
        if (save.Mode == TTemplateMode::AddMast) {
            // The lock keeps a second workstation's largest + 1 until this one is committed.
            Query(u"LOCK TABLE YF_QLDMB0 IN SHARE ROW EXCLUSIVE MODE"_sql, db).ExecSQL();
            Query largest(u"select MAX(MBBH00) as mbbh00 from yf_qldmb0 "_sql, db);
            largest.Open();
            // MAX over an empty table yields a null, which makes the first number 1; a largest of
            // 41 gives 42. The query has no MBLB00 condition, so all kinds share one number
            // sequence.
            number = largest.IsEmpty() || largest.Fields(0).IsNull()
                ? u"1"_s
                : QString::number(largest.Fields(0).AsLargeInt() + 1);
            Query head(
                u"insert into YF_QLDMB0 (MBBH00, MBMC00, MBLB00,YFBMBH,YKBMBH, PYSM00, WBSM00, CJR000, XGR000)"
                u"  values (:MBBH00, :MBMC00, :MBLB00, :YFBMBH, :YKBMBH, :PYSM00, :WBSM00, :CJR000, :XGR000)"_sql,
                db);
            head.ParamByName(u"MBBH00"_s).SetAsString(number);
            head.ParamByName(u"MBMC00"_s).SetAsString(save.Name);
            head.ParamByName(u"MBLB00"_s).SetAsString(save.Kind);
            head.ParamByName(u"YFBMBH"_s).SetAsInteger(save.Dept);
            head.ParamByName(u"YKBMBH"_s).SetAsString(save.Supplier);
            head.ParamByName(u"PYSM00"_s).SetAsString(save.Pinyin);
            head.ParamByName(u"WBSM00"_s).SetAsString(save.Wubi);
            head.ParamByName(u"CJR000"_s).SetAsString(op);
            head.ParamByName(u"XGR000"_s).SetAsString(op);
            head.ExecSQL();
        } else if (save.Name != save.ShownName) {
            // The header of an existing template is touched only when its name changed; the PYSM00
            // and WBSM00 codes are written along with it.
            Query head(u"update YF_QLDMB0 set MBMC00=:MBMC00,PYSM00=:PYSM00,WBSM00=:WBSM00,XGR000=:XGR000,"
                       u"XGRQSJ=:XGRQSJ where MBLB00=:MBLB00 and MBBH00=:MBBH00"_sql,
                db);
            head.ParamByName(u"MBMC00"_s).SetAsString(save.Name);
            head.ParamByName(u"PYSM00"_s).SetAsString(save.Pinyin);
            head.ParamByName(u"WBSM00"_s).SetAsString(save.Wubi);
            head.ParamByName(u"XGR000"_s).SetAsString(op);
            head.ParamByName(u"XGRQSJ"_s).SetAsString(Now());
            head.ParamByName(u"MBLB00"_s).SetAsString(save.Kind);
            head.ParamByName(u"MBBH00"_s).SetAsString(number);
            head.ExecSQL();
        }
        // New lines belong to this template; changed ones name who changed them.
        lines.DisableControls();
        for (int r = 0; r < lines.RecordCount(); ++r) {
            lines.SetRecNo(r + 1);
            // Read before the fields are set, because those edits can themselves change the status
            // of the line.
            const Query::UpdateStatus status = lines.RecordUpdateStatus();
            if (status == Query::UpdateStatus::Inserted || save.Mode == TTemplateMode::AddMast) {
                SetLineField(lines, u"MBBH00"_s, number);
                SetLineField(lines, u"MBLB00"_s, save.Kind);
                SetLineField(lines, u"CJR000"_s, op);
                SetLineField(lines, u"XGR000"_s, op);
            } else if (status == Query::UpdateStatus::Modified) {
                SetLineField(lines, u"XGR000"_s, op);
                SetLineField(lines, u"XGRQSJ"_s, Now());
            }
        }
        lines.EnableControls();
        // The order matters: the lines are sent, the transaction is committed, and only then does
        // CommitUpdates drop the pending changes from the cache. A failure before that leaves them
        // there for another save.
        lines.ApplyUpdates();
        tx.Commit(u"Commit"_sql);
        lines.CommitUpdates();
        outcome.Saved = true;
        outcome.Number = number;
    } catch (const DbError&) {
        // The error may come before the controls were disabled, for instance from the header
        // insert, hence the test. The exception ends here, so the caller learns of the failure
        // from Saved, with no Warning given.
        if (lines.ControlsDisabled())
            lines.EnableControls();
        tx.Rollback(u"RollBack"_sql);
    }
    return outcome;
}

// Deletes the line the cursor stands on and writes it at once, without waiting for a save.
// ApplyUpdates sends the whole cache, so other pending edits go with it; on an error CancelUpdates
// discards them all, the deleted line returns, and the exception passes on to the caller.
void DeleteTemplateLine(Query& lines)
{
    Transaction tx;
    try {
        lines.Delete();
        lines.ApplyUpdates();
        tx.Commit(u"Commit"_sql);
        lines.CommitUpdates();
    } catch (const DbError&) {
        tx.Rollback(u"RollBack"_sql);
        lines.CancelUpdates();
        throw;
    }
}
