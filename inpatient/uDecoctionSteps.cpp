/*
 * Reads scanned texts and drives decoction steps through one stored procedure.
 * RunDecoctionProcedure makes the call and turns a database error into a result, but never
 * commits, so the transaction belongs to whoever calls it. StepDecoctionRecord opens one for a
 * single record, while TDecoctionStepRun holds one over the whole list.
 */
#include "uDecoctionSteps.h"

#include "Database.h"
#include "uFormGridHelpers.h"
#include "uModuleGlobals.h"

using namespace Qt::StringLiterals;

TDecoctionScan TDecoctionScan::Read(const QString& scanned)
{
    TDecoctionScan scan;
    const QString text = scanned.trimmed();
    // Length is tested after trimming: "Y0123" has 5 characters and gives badge "0123".
    if (text.size() < 6 || text.startsWith(u'Y')) {
        scan.Badge = true;
        scan.BadgeNo = QString(text).remove(u'Y');
        return scan;
    }
    scan.Kind = text.left(1);
    scan.Number = text.mid(1);
    // A single zero goes, further ones stay: "1001234" gives kind "1" and number "01234".
    if (scan.Number.startsWith(u'0'))
        scan.Number.remove(0, 1);
    return scan;
}

namespace {

void SetOptional(Param& param, const std::optional<QString>& value)
{
    // An empty text still counts as a value; only a missing one clears the parameter.
    if (value)
        param.SetAsString(*value);
    else
        param.Clear();
}

} // namespace

TDecoctionStepResult RunDecoctionProcedure(const QString& stepCode, const QString& barcode,
    const QString& executionDate, qint64 stepOperator, const TDecoctionStepOptions& options)
{
    TDecoctionStepResult result;
    try {
        StoredProc proc(u"SP_YF_ZYDJDJCZ"_s);
        proc.ParamByName(u"POPFLAG"_s).SetAsString(stepCode);
        proc.ParamByName(u"PTXM000"_s).SetAsString(barcode);
        proc.ParamByName(u"PCZY000"_s).SetAsInteger(stepOperator);
        proc.ParamByName(u"PXTCZY0"_s).SetAsInteger(CurOperatorNo);
        proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(CurDeptNo);
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s); // the caller's write block commits
        SetOptional(proc.ParamByName(u"Ptqfzsl"_s), options.MinutesInAdvance);
        proc.ParamByName(u"PZXRQ00"_s).SetAsString(executionDate);
        SetOptional(proc.ParamByName(u"PJPSJ00"_s), options.Soaking);
        SetOptional(proc.ParamByName(u"PTJSJ00"_s), options.FirstDecoction);
        SetOptional(proc.ParamByName(u"PEJSJ00"_s), options.SecondUpTo4);
        SetOptional(proc.ParamByName(u"PEJSJ01"_s), options.SecondUpTo7);
        SetOptional(proc.ParamByName(u"PEJSJ02"_s), options.SecondMore);
        proc.ExecProc();
        // Blanks are cut off before the compare, so a padded "1" still counts as done. Any other
        // answer leaves Done and Failed both false: a refusal, with its reason in Text.
        result.Flag = proc.ParamByName(u"PZXCGBZ"_s).AsString().trimmed();
        result.Text = proc.ParamByName(u"PTSXX00"_s).AsString();
        result.Done = result.Flag == u"1"_s;
    } catch (const DbError& e) {
        result.Failed = true;
        result.ErrorText = ExtractErrorMessage(e.Message());
        result.ErrorDetail = e.Detail();
    }
    return result;
}

TDecoctionStepResult StepDecoctionRecord(const QString& stepCode, const QString& barcode, const QString& executionDate,
    qint64 stepOperator, const TDecoctionStepOptions& options)
{
    // A refusal or an error leaves the record's lock behind; the scope takes it back.
    Transaction tx;
    const TDecoctionStepResult result = RunDecoctionProcedure(stepCode, barcode, executionDate, stepOperator, options);
    if (result.Failed)
        tx.Rollback();
    else if (result.Done)
        tx.Commit();
    return result;
}

TDecoctionStepRun::TDecoctionStepRun(QString stepCode, qint64 stepOperator, TDecoctionStepOptions options)
    : stepCode_(std::move(stepCode))
    , stepOperator_(stepOperator)
    , options_(std::move(options))
{ }

TDecoctionStepRun::Outcome TDecoctionStepRun::Run(const QList<Row>& rows) const
{
    Outcome outcome;
    // One block for the whole run: a record that stops it takes the steps before it back with it.
    Transaction tx(Transaction::Kind::Whole);
    for (int i = 0; i < rows.size(); ++i) {
        if (BeforeRow)
            BeforeRow(i);
        const TDecoctionStepResult step
            = RunDecoctionProcedure(stepCode_, rows[i].Barcode, rows[i].ExecutionDate, stepOperator_, options_);
        if (!step.Done) {
            // Done stays 0 although earlier rows were stepped, because leaving without Commit
            // undoes them. A stop at the third of five rows gives FailedRow 2 and Done 0.
            outcome.FailedRow = i;
            outcome.Failure = step;
            return outcome;
        }
    }
    tx.Commit();
    // An empty list also ends with Done 0, so FailedRow, not Done, tells whether the run was
    // stopped.
    outcome.Done = int(rows.size());
    return outcome;
}
