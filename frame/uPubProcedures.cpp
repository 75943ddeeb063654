/*
 * Runs the stock procedures kept on the shared form FrmYF_Pub_Components and hands their outputs
 * back as a TSpResult. Most functions only name their inputs and go through RunWrapper, which
 * turns an exception into a failed result. SaveStockOutLines sends a whole document through
 * EditStockOutLine, one call per line, and stops at the first failure. NextDocumentNo and
 * ExpandDocumentNo use their procedures directly, so a database error there reaches the caller.
 * The procedure objects are shared, so their parameters keep values from one call to the next
 * unless cleared.
 */
#include "UnitYF_Pub_Components.h"
#include "UserMessage.h"
#include "uModuleGlobals.h"
#include "uTextRules.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>

// The wrappers and number functions declared beside the shared components' form, kept apart from it: the
// form holds the procedure components, a file without widgets runs them.

using namespace Qt::StringLiterals;

// Picks the text to show in a fixed order: a Detail carrying the mark "!*" (with either width of
// exclamation mark), then Message, then Detail, then the caller's own text. With a blank Message
// and the Detail "x" the answer is "x". Blankness is tested on trimmed text, but the text comes
// back untrimmed.
QString TSpResult::Reason(const QString& otherwise) const
{
    if (Detail.contains(u"!*"_s) || Detail.contains(u"！*"_s))
        return ExtractUserMessage(Detail);
    if (!Message.trimmed().isEmpty())
        return Message;
    if (!Detail.trimmed().isEmpty())
        return Detail;
    return otherwise;
}

// Reads the three outputs after a run. Their order is that of TSpResult's fields (flag, message,
// detail), which Failed follows too, so all three places must change together.
TSpResult SpResultOf(StoredProc& proc)
{
    return {proc.ParamByName(u"PZXCGBZ"_s).AsString(), proc.ParamByName(u"PTSXX00"_s).AsString(),
        proc.ParamByName(u"PXXXX00"_s).AsString()};
}

namespace {

using Inputs = std::initializer_list<std::pair<QString, QString>>;

struct WrapperCall
{
    TSpResult result;
    // Separates a call that threw from one that ran and reported a failure in its own flag;
    // ConvertBorrowToStockOut depends on the difference.
    bool raised = false;
};

// Message is never blank here, so Reason shows the exception's text only when that text carries
// the "!*" mark; otherwise the user reads the sentence naming the procedure.
WrapperCall Failed(const QString& procName, const QString& detail)
{
    return {{u"0"_s, u"过程 "_s + procName + u" 执行失败"_s, detail}, true};
}

// Clears every parameter, sets the inputs by name as texts, runs, and answers the procedure's outputs (and
// copies one output into `output`). A call that raised answers the failure and says it raised.
WrapperCall RunWrapper(StoredProc TFrmYF_Pub_Components::*member, const QString& procName, Inputs inputs,
    const QString& outputName = {}, QString* output = nullptr)
{
    try {
        // Thrown into this function's own handler, so a form not yet created comes back as a
        // failed result like any other error.
        if (!FrmYF_Pub_Components)
            throw std::runtime_error("the shared components form is not created");
        StoredProc& proc = FrmYF_Pub_Components->*member;
        // The object still holds the previous call's values; without this, a parameter missing
        // from the inputs would be sent with an old value.
        proc.ClearParams();
        for (const auto& [name, value] : inputs)
            proc.ParamByName(name).SetAsString(value);
        proc.ExecProc();
        // Copied before the flag is looked at, so the caller's text is overwritten even when the
        // procedure reports a failure. An exception before this point leaves it untouched.
        if (output)
            *output = proc.ParamByName(outputName).AsString();
        return {SpResultOf(proc), false};
    } catch (const DbError& e) {
        return Failed(procName, e.Message());
    } catch (const std::exception& e) {
        return Failed(procName, QString::fromUtf8(e.what()));
    }
}

// The default stands in for a missing column only; a column that exists gives its own text, even
// an empty one.
QString FieldText(Query& lines, const QString& name, const QString& defaultValue = {})
{
    Field* field = lines.FindField(name);
    return field ? field->AsString() : defaultValue;
}

} // namespace

// All 23 arguments are texts, so the compiler cannot notice two that are swapped. Check a call
// against this order, since the procedure itself gets them by name.
TSpResult EditStockOutLine(const QString& Popflag, const QString& Pckdh00, const QString& Pypckpc,
    const QString& Pypqlpc, const QString& Pypnm00, const QString& Pypmc00, const QString& Pypgg00,
    const QString& Pckdw00, const QString& Pgjdj00, const QString& Plsdj00, const QString& Ppfdj00,
    const QString& Pcksl00, const QString& Pzhl000, const QString& Pcxbz00, const QString& Pcxckpc,
    const QString& Pbz0000, const QString& Pscph00, const QString& Pypsxrq, const QString& Pckje00,
    const QString& Pczy000, const QString& Pczyks0, const QString& Pcommit, const QString& Pykrkpc)
{
    return RunWrapper(&TFrmYF_Pub_Components::SP_YF_YPCKMX_EDIT, u"SP_YF_YPCKMX_EDIT"_s,
        {{u"Popflag"_s, Popflag}, {u"Pckdh00"_s, Pckdh00}, {u"Pypckpc"_s, Pypckpc}, {u"Pypqlpc"_s, Pypqlpc},
            {u"Pypnm00"_s, Pypnm00}, {u"Pypmc00"_s, Pypmc00}, {u"Pypgg00"_s, Pypgg00}, {u"Pckdw00"_s, Pckdw00},
            {u"Pgjdj00"_s, Pgjdj00}, {u"Plsdj00"_s, Plsdj00}, {u"Ppfdj00"_s, Ppfdj00}, {u"Pcksl00"_s, Pcksl00},
            {u"Pzhl000"_s, Pzhl000}, {u"Pcxbz00"_s, Pcxbz00}, {u"Pcxckpc"_s, Pcxckpc}, {u"Pbz0000"_s, Pbz0000},
            {u"Pscph00"_s, Pscph00}, {u"Pypsxrq"_s, Pypsxrq}, {u"Pckje00"_s, Pckje00}, {u"Pczy000"_s, Pczy000},
            {u"Pczyks0"_s, Pczyks0}, {u"Pcommit"_s, Pcommit}, {u"Pykrkpc"_s, Pykrkpc}})
        .result;
}

TSpResult SaveStockOutLines(const QString& outNo, const QList<double>& removedIds, QList<double> keptIds, Query& lines)
{
    // An id in both lists counts as removed. Set to 0 it can no longer match below, where only
    // values above 0 are looked up, so a deleted line is not edited afterwards.
    for (double& kept : keptIds)
        if (kept > 0 && removedIds.contains(kept))
            kept = 0;

    const QString operatorNo = QString::number(CurOperatorNo);
    const QString deptNo = QString::number(CurDeptNo);
    TSpResult last;
    for (double removed : removedIds) {
        if (removed <= 0)
            continue;
        // The sixteen empty arguments hold the places from Pypqlpc to Pckje00; a deletion gives
        // only the document, the line id, the operator and the department.
        last = EditStockOutLine(u"2"_s, outNo, FloatToText(removed), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
            {}, {}, {}, operatorNo, deptNo, u"N"_s, {});
        if (last.Failed())
            return last;
    }

    for (lines.First(); !lines.Eof(); lines.Next()) {
        const QString lineId = TrimText(FieldText(lines, u"YPCKPC"_s));
        QString operation;
        QString id;
        if (lineId.isEmpty() || lineId == u"0"_s) {
            operation = u"0"_s;
        } else {
            double value = 0;
            // An id that is not a number, not positive or not in keptIds leaves the operation
            // empty, and the row is skipped without an error.
            if (TryTextToFloat(lineId, value) && value > 0 && keptIds.contains(value)) {
                operation = u"1"_s;
                id = FieldText(lines, u"YPCKPC"_s);
            }
        }
        if (operation.isEmpty())
            continue;
        // A data set without the column CXBZ00 sends "Z" for it; other missing columns send an
        // empty text.
        last = EditStockOutLine(operation, outNo, id, FieldText(lines, u"YPQLPC"_s), FieldText(lines, u"YPNM00"_s),
            FieldText(lines, u"YPMC00"_s), FieldText(lines, u"YPGG00"_s), FieldText(lines, u"CKDW00"_s),
            FieldText(lines, u"GJDJ00"_s), FieldText(lines, u"LSDJ00"_s), FieldText(lines, u"PFDJ00"_s),
            FieldText(lines, u"CKSL00"_s), FieldText(lines, u"ZHL000"_s), FieldText(lines, u"CXBZ00"_s, u"Z"_s),
            FieldText(lines, u"CXCKPC"_s), FieldText(lines, u"BZ0000"_s), FieldText(lines, u"SCPH00"_s),
            FieldText(lines, u"YPSXRQ"_s), FieldText(lines, u"CKJE00"_s), operatorNo, deptNo, u"N"_s,
            FieldText(lines, u"YKRKPC"_s));
        if (last.Failed())
            return last;
    }
    // The result of the last call made, or a default TSpResult when there was nothing to send.
    return last;
}

TSpResult AuditStockOutDoc(const QString& Pckdh00, const QString& Pqrrq00, const QString& Pqrsj00,
    const QString& Pczy000, const QString& Pczyks0, const QString& Pcommit)
{
    return RunWrapper(&TFrmYF_Pub_Components::SP_YF_YPCKD0_AUDIT, u"SP_YF_YPCKD0_AUDIT"_s,
        {{u"Pckdh00"_s, Pckdh00}, {u"Pqrrq00"_s, Pqrrq00}, {u"Pqrsj00"_s, Pqrsj00}, {u"Pczy000"_s, Pczy000},
            {u"Pczyks0"_s, Pczyks0}, {u"Pcommit"_s, Pcommit}})
        .result;
}

TSpResult AuditStockInDoc(const QString& Prkdh00, const QString& Pqrrq00, const QString& Pqrsj00,
    const QString& Pczy000, const QString& Pczyks0, const QString& Pcommit)
{
    return RunWrapper(&TFrmYF_Pub_Components::SP_YF_YPRKD0_AUDIT, u"SP_YF_YPRKD0_AUDIT"_s,
        {{u"Prkdh00"_s, Prkdh00}, {u"Pqrrq00"_s, Pqrrq00}, {u"Pqrsj00"_s, Pqrsj00}, {u"Pczy000"_s, Pczy000},
            {u"Pczyks0"_s, Pczyks0}, {u"Pcommit"_s, Pcommit}})
        .result;
}

TSpResult EditStoreRequisition(const QString& Popflag, const QString& Pqldh00, const QString& Pykbmbh,
    const QString& Pcklxbh, const QString& Pckqxbh, const QString& Plyrbh0, const QString& Pqlzt00,
    const QString& Pqlrq00, const QString& Pqlsj00, const QString& Psfsh00, const QString& Pzkje00,
    const QString& Pbz0000, const QString& Prkdh00, const QString& Pczy000, const QString& Pczyks0,
    const QString& Pcommit, const QString& Pqrrq00, const QString& Pqrsj00, const QString& Pqrrbh0,
    const QString& Pshrq00, const QString& Pshsj00, const QString& Psfyjd0)
{
    return RunWrapper(&TFrmYF_Pub_Components::SP_YK_YPQLD0_EDIT, u"SP_YK_YPQLD0_EDIT"_s,
        {{u"Popflag"_s, Popflag}, {u"Pqldh00"_s, Pqldh00}, {u"Pykbmbh"_s, Pykbmbh}, {u"Pcklxbh"_s, Pcklxbh},
            {u"Pckqxbh"_s, Pckqxbh}, {u"Plyrbh0"_s, Plyrbh0}, {u"Pqlzt00"_s, Pqlzt00}, {u"Pqlrq00"_s, Pqlrq00},
            {u"Pqlsj00"_s, Pqlsj00}, {u"Psfsh00"_s, Psfsh00}, {u"Pzkje00"_s, Pzkje00}, {u"Pbz0000"_s, Pbz0000},
            {u"Prkdh00"_s, Prkdh00}, {u"Pczy000"_s, Pczy000}, {u"Pczyks0"_s, Pczyks0}, {u"Pcommit"_s, Pcommit},
            {u"Pqrrq00"_s, Pqrrq00}, {u"Pqrsj00"_s, Pqrsj00}, {u"Pqrrbh0"_s, Pqrrbh0}, {u"Pshrq00"_s, Pshrq00},
            {u"Pshsj00"_s, Pshsj00}, {u"Psfyjd0"_s, Psfyjd0}})
        .result;
}

TSpResult ConfirmRequisitionStockOut(const QString& Pypqldh, const QString& Psyspid, const QString& Pqrrbh0,
    const QString& Pczy000, const QString& Pczyks0, const QString& Pcommit)
{
    return RunWrapper(&TFrmYF_Pub_Components::SP_YF_YPSLCKQR, u"SP_YF_YPSLCKQR"_s,
        {{u"Pypqldh"_s, Pypqldh}, {u"Psyspid"_s, Psyspid}, {u"Pqrrbh0"_s, Pqrrbh0}, {u"Pczy000"_s, Pczy000},
            {u"Pczyks0"_s, Pczyks0}, {u"Pcommit"_s, Pcommit}})
        .result;
}

// newNo receives the output PNEWDJH whenever the procedure ran, so check the result before using
// it.
TSpResult CopyStoreRequisition(
    const QString& Pypqldh, const QString& Pczy000, const QString& Pczyks0, const QString& Pcommit, QString& newNo)
{
    return RunWrapper(&TFrmYF_Pub_Components::SP_YF_YKQLD0_COPY, u"SP_YF_YKQLD0_COPY"_s,
        {{u"Pypqldh"_s, Pypqldh}, {u"Pczy000"_s, Pczy000}, {u"Pczyks0"_s, Pczyks0}, {u"Pcommit"_s, Pcommit}},
        u"PNEWDJH"_s, &newNo)
        .result;
}

// Pckdh00 goes in as an input and comes back as an output of the same name. The input list holds a
// copy, so overwriting the caller's text does not disturb the call.
TSpResult ConvertBorrowToStockOut(const QString& Pyckdh0, const QString& Pcksllx, const QString& Pckmxc0,
    const QString& Pczy000, const QString& Pczyks0, const QString& Pcommit, QString& Pckdh00)
{
    const WrapperCall call = RunWrapper(&TFrmYF_Pub_Components::SP_YF_JYDZCKD, u"SP_YF_JYDZCKD"_s,
        {{u"Pyckdh0"_s, Pyckdh0}, {u"Pcksllx"_s, Pcksllx}, {u"Pckmxc0"_s, Pckmxc0}, {u"Pczy000"_s, Pczy000},
            {u"Pczyks0"_s, Pczyks0}, {u"Pcommit"_s, Pcommit}, {u"Pckdh00"_s, Pckdh00}},
        u"Pckdh00"_s, &Pckdh00);
    // After an exception the output may not have been copied, and the caller's text would still
    // hold the number it passed in; clearing it keeps that from being taken for a new document.
    if (call.raised)
        Pckdh00.clear();
    return call.result;
}

// Bypasses RunWrapper: the answer is the function's "Result", not the three usual outputs. The
// shared form must already exist, and errors pass to the caller.
QString NextDocumentNo(const QString& kind, const QString& deptNo)
{
    StoredProc& proc = FrmYF_Pub_Components->SF_YK_GETLSH;
    proc.ParamByName(u"P_LSH"_s).SetAsString(kind);
    proc.ParamByName(u"P_BMBH"_s).SetAsString(deptNo);
    proc.ExecProc();
    return proc.ParamByName(u"Result"_s).AsString();
}

// Trims both the typed number and the answer, so blanks around either do not matter to the caller.
QString ExpandDocumentNo(const QString& kind, const QString& typed)
{
    StoredProc& proc = FrmYF_Pub_Components->SF_YK_GETDJH;
    proc.ParamByName(u"P_LSH"_s).SetAsString(kind);
    proc.ParamByName(u"P_DJH"_s).SetAsString(TrimText(typed));
    proc.ExecProc();
    return TrimText(proc.ParamByName(u"Result"_s).AsString());
}
