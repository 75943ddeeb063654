/*
 * Moves unit-dose sheets through the states "0", "1", "2" and "3" along two separate routes. For
 * pairs picked in a list, CollectPairs gives the pairs, ChoosePerson settles whose number is
 * recorded, and RunPairs goes through RunSheetStep to one call of SP_YF_BYDPFYCZ per sheet.
 * ConfirmSheetStep takes a single sheet instead and writes the line stamps and the header state
 * with its own updates in one transaction. OpenSheetLines only reads.
 */
#include "uSheetSteps.h"

#include "Database.h"
#include "UnitYF_UserCheck.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

// Both parts are trimmed before the comparison, so serials "5", "5 " and "6" on one date give two
// pairs, not three. RunSheetStep trims in the same way when it looks for the rows of a pair.
QList<Tpyxx> CollectPairs(Query& list, const QList<int>& records)
{
    QList<Tpyxx> pairs;
    const int serial = list.FieldIndex(u"FYDLXH"_s);
    const int date = list.FieldIndex(u"QRRQ00"_s);
    for (int record : records) {
        const Tpyxx pair {list.AsStringAt(record, serial).trimmed(), list.AsStringAt(record, date).trimmed(), {}};
        if (!pairs.contains(pair))
            pairs << pair;
    }
    return pairs;
}

TSheetSteps::TSheetSteps(int pharmacyNo, const QString& pharmacyKind)
    : pharmacyNo_(pharmacyNo)
    , pharmacyKind_(pharmacyKind)
{ }

// The combo fields must be filled before the call, because a kind "2" pharmacy takes them without
// an identity check. Only a passed check overwrites SheetStepStaffNo and SheetStepStaffName; on
// the other paths they still hold the previous person, so use the returned value for the step.
std::optional<QString> TSheetSteps::ChoosePerson(int operation, const QString& wardNo)
{
    int staff = 0;
    QString name;
    // The result goes to a local number and name first and reaches the members only after the
    // check has passed.
    auto verify = [&](const QString& caption, const QString& role, const QString& depts) {
        if (!VerifyStaffIdentity(caption, role, depts, staff, name))
            return false;
        SheetStepStaffNo = QString::number(staff);
        SheetStepStaffName = name;
        return true;
    };
    const QString pharmacy = QString::number(pharmacyNo_);
    switch (operation) {
    case opPrepare:
        // Kind "2" pharmacies name the preparer in the combo instead of signing.
        if (pharmacyKind_ == u"2"_s && !SheetPreparerNo.isEmpty())
            return SheetPreparerNo;
        if (!verify(u"调剂人身份验证"_s, u"调剂人"_s, pharmacy))
            return std::nullopt;
        return SheetStepStaffNo;
    case opRelease:
        if (pharmacyKind_ == u"2"_s && !SheetCheckerNo.isEmpty())
            return SheetCheckerNo;
        if (!verify(u"核对人身份验证"_s, u"核对人"_s, pharmacy))
            return std::nullopt;
        return SheetStepStaffNo;
    case opHandOut:
        // The collector is checked against the ward, while the preparer and the checker are
        // checked against the pharmacy.
        if (verify(u"领药人身份验证"_s, u"领药人"_s, wardNo))
            return SheetStepStaffNo;
        // Only kind "3" pharmacies insist on the collector's signature.
        if (pharmacyKind_ == u"3"_s)
            return std::nullopt;
        // "-1" is a value, not an ending: the step goes on with it. After a declined check a kind
        // "2" pharmacy hands out with "-1", a kind "3" pharmacy stops.
        return u"-1"_s;
    default:
        break;
    }
    // Undo and direct hand-out record the 审核人 combo's person as the site has configured it.
    QString checker;
    if (!CheckerCode.isEmpty())
        checker = QueryFirstValueByParam(
            u"select YGBH00 from BM_YGBM00 where XKH000 = :XKH000"_sql, u"XKH000"_s, CheckerCode);
    // An empty code skips the lookup, and a lookup without a result ends here as well, so the undo
    // steps record "0". Direct hand-out is the one step that refuses "0".
    if (checker.isEmpty())
        checker = u"0"_s;
    if (operation == opDirectHandOut && checker == u"0"_s) {
        ShowWarning(u"请指定审核人"_s);
        return std::nullopt;
    }
    return checker;
}

// Opens no transaction and catches nothing: RunSheetStep supplies both. staffNo is the person
// recorded for the step, while CurOperatorNo is the logged-in operator. LastMessage is set on
// success and on refusal, but after a database error it still holds the text of an earlier call.
bool TSheetSteps::ExecSheetStep(int operation, const QString& sheet, const QString& staffNo)
{
    StoredProc proc(u"SP_YF_BYDPFYCZ"_s);
    proc.ClearParams();
    proc.ParamByName(u"POPFLAG"_s).SetAsString(QString::number(operation));
    proc.ParamByName(u"PCKDH00"_s).SetAsString(sheet);
    proc.ParamByName(u"PFHRBH0"_s).SetAsString(staffNo);
    proc.ParamByName(u"PCZY000"_s).SetAsInteger(CurOperatorNo);
    proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(CurDeptNo);
    proc.ExecProc();
    LastMessage = proc.ParamByName(u"PTSXX00"_s).AsString();
    return proc.ParamByName(u"PZXCGBZ"_s).AsString().trimmed() == u"1"_s;
}

// The sheet numbers are gathered from the list before the transaction opens. A pair without a
// matching row makes no call and still returns true.
bool TSheetSteps::RunSheetStep(int operation, const Tpyxx& pair, const QString& staffNo, Query& list)
{
    QStringList sheets;
    const int serial = list.FieldIndex(u"FYDLXH"_s);
    const int date = list.FieldIndex(u"QRRQ00"_s);
    const int number = list.FieldIndex(u"CKDH00"_s);
    for (int r = 0; r < list.RecordCount(); ++r)
        if (list.AsStringAt(r, serial).trimmed() == pair.fydlxh.trimmed()
            && list.AsStringAt(r, date).trimmed() == pair.qrrq00.trimmed())
            sheets << list.AsStringAt(r, number);

    Transaction tx(Transaction::Kind::Whole);
    for (const QString& sheet : sheets) {
        try {
            // A refusal says nothing; its message stays in LastMessage. Leaving the scope undoes the pair.
            if (!ExecSheetStep(operation, sheet, staffNo))
                return false;
        } catch (const DbError& e) {
            // Rolled back before the message is shown, so no sheet stays locked while the user
            // reads it.
            tx.Rollback(u"Rollback"_sql);
            ShowMsg(u"提示："_s + ExtractUserMessage(e.Message()));
            return false;
        }
    }
    tx.Commit(u"commit"_sql);
    return true;
}

// With pairs A, B and C and a refusal at B, A stays committed, B is undone and C is not tried. An
// empty list returns true.
bool TSheetSteps::RunPairs(int operation, const QList<Tpyxx>& pairs, const QString& staffNo, Query& list)
{
    for (const Tpyxx& pair : pairs)
        if (!RunSheetStep(operation, pair, staffNo, list))
            return false;
    return true;
}

namespace {

// The columns follow the state the sheet is leaving, not the one it enters. Every state other than
// "0" and "1" gets the collector's columns, so the caller must have ruled out unknown states. The
// three statements share their parameter names, so one set of values fits each.
const Sql& LineStampStatement(const QString& state)
{
    static const Sql prepared = u"update yf_yzypsq set tjr000=:STAFF,tjrq00=:RQ,tjsj00=:SJ where ypqlpc=:YPQLPC "_sql;
    static const Sql checked = u"update yf_yzypsq set hdr000=:STAFF,hdrq00=:RQ,hdsj00=:SJ where ypqlpc=:YPQLPC "_sql;
    static const Sql collected = u"update yf_yzypsq set lyr000=:STAFF,lyrq00=:RQ,lysj00=:SJ where ypqlpc=:YPQLPC "_sql;
    if (state == u"0"_s)
        return prepared;
    if (state == u"1"_s)
        return checked;
    return collected;
}

// The lock holds the sheet until the confirmation ends, so two workstations cannot both move it.
bool SheetInState(const QString& sheet, const QString& state, bool lock)
{
    const Sql check = lock ? u"select DJZT00 from YF_YPCKD0 where CKDH00=:CKDH00 for update"_sql
                           : u"select DJZT00 from YF_YPCKD0 where CKDH00=:CKDH00 "_sql;
    auto q = OpenNewQuery(check, {{u"CKDH00"_s, sheet}});
    // A sheet that is not found counts as not being in the state.
    return !q->IsEmpty() && q->FieldByName(u"DJZT00"_s).AsString() == state;
}

// PCOMMIT "N" leaves the commit to the caller, so the notice disappears with a confirmation that
// fails. The person passed is the one just verified, not the logged-in operator.
void SendCheckNotice(const QString& sheet, int checkerNo)
{
    StoredProc proc(u"SP_YF_XTTSXX"_s);
    proc.ClearParams();
    proc.ParamByName(u"Pdjh000"_s).SetAsString(sheet);
    proc.ParamByName(u"Pxxlx00"_s).SetAsString(u"0"_s);
    proc.ParamByName(u"PXXNR00"_s).SetAsString(QString());
    proc.ParamByName(u"PCZY000"_s).SetAsInteger(checkerNo);
    proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(CurDeptNo);
    proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
    proc.ExecProc();
}

} // namespace

// The question and the identity check come before the transaction, so no row lock waits for a
// user. A sheet in state "1" asks for the 核对人, gets hdr000, hdrq00 and hdsj00 on its lines, moves
// to "2" and sends the notice.
TConfirmResult ConfirmSheetStep(const TSheetConfirmation& sheet)
{
    if (sheet.Sheet.isEmpty() || sheet.Lines.isEmpty())
        return TConfirmResult::Nothing;
    const QString stateChanged = u"所选的单据状态已经发生改变，请刷新后再操作！"_s;
    // This first look takes no lock; it spares the user the question when the list is out of date.
    if (!SheetInState(sheet.Sheet, sheet.State, false)) {
        ShowWarning(stateChanged);
        return TConfirmResult::StateChanged;
    }
    if (!AskConfirm(u"是否对 "_s + sheet.WardName + u" ' "_s + sheet.StateName + u" ' 单据 ' "_s + sheet.Sheet
                + u" ' 进行审核？"_s,
            QString()))
        return TConfirmResult::Declined;

    QString newState, caption, role, depts;
    if (sheet.State == u"0"_s) {
        newState = u"1"_s;
        caption = u"调剂人身份验证"_s;
        role = u"调剂人"_s;
        depts = QString::number(CurDeptNo);
    } else if (sheet.State == u"1"_s) {
        newState = u"2"_s;
        caption = u"核对人身份验证"_s;
        role = u"核对人"_s;
        depts = QString::number(CurDeptNo);
    } else if (sheet.State == u"2"_s) {
        newState = u"3"_s;
        caption = u"领药人身份验证"_s;
        role = u"领药人"_s;
        depts = sheet.WardNo;
    } else {
        // Reached by a sheet already in state "3", which has no next step.
        return TConfirmResult::Nothing;
    }
    int staff = 0;
    QString name;
    if (!VerifyStaffIdentity(caption, role, depts, staff, name))
        return TConfirmResult::Declined;

    Transaction tx(Transaction::Kind::Whole);
    try {
        // Checked again under the lock: the question and the check gave another workstation time to move it.
        if (!SheetInState(sheet.Sheet, sheet.State, true)) {
            tx.Rollback();
            ShowWarning(stateChanged);
            return TConfirmResult::StateChanged;
        }
        // The database clock is read once, so all lines carry the same date and time whatever the
        // workstation's clock says.
        auto now = OpenNewQuery(u"select to_char(sysdate,'YYYYMMDD') rq0000,to_char(sysdate,'HH24:MI:SS') sj0000 "
                                "from dual"_sql);
        const QString day = now->FieldByName(u"rq0000"_s).AsString();
        const QString time = now->FieldByName(u"sj0000"_s).AsString();
        for (const QString& line : sheet.Lines)
            ExecSQLOnNewQuery(LineStampStatement(sheet.State),
                {{u"STAFF"_s, staff}, {u"RQ"_s, day}, {u"SJ"_s, time}, {u"YPQLPC"_s, line}});
        ExecSQLOnNewQuery(u"update yf_ypckd0 set djzt00=:DJZT00 where ckdh00=:CKDH00 "_sql,
            {{u"DJZT00"_s, newState}, {u"CKDH00"_s, sheet.Sheet}});
        if (newState == u"2"_s)
            SendCheckNotice(sheet.Sheet, staff);
    } catch (const DbError& e) {
        tx.Rollback(u" rollback "_sql);
        ShowErrorDetail(e.Message(), e.Message());
        return TConfirmResult::Failed;
    }
    tx.Commit(u" commit "_sql);
    ShowTip(u"单据审核成功！"_s);
    return TConfirmResult::Done;
}

// Quantities below 1 use a format that keeps the leading zero, so 0.5 reads "0.5". The amount is
// rounded per line: 3 at 1.235 gives 3.71.
void OpenSheetLines(Query* lines, const QString& sheet, bool withOrderText)
{
    const Sql columns = u"select Q.YPQLPC,Q.CH0000,Q.BRXM00,Q.YZID00,Q.YYRQ00,Q.YPMC00,Q.YPGG00,Q.PSPC00,"
                        " case when Q.CSL000 < 1 then to_char(Q.CSL000,'FM99990.99999') else to_char(Q.CSL000) end"
                        "::varchar2 || Q.JLDW00 JL0000,"
                        " Q.YPYFMC||' '||Q.YFSMMC YYFF00,Q.PCMC00,'1天' TS0000,Q.YPZSL0||Q.QLDW00 SL0000,"
                        " round(Q.YPZSL0*Q.LSDJ00,2) YPJE00,"
                        " case when nvl(Q.ZCXSL0,0)=0 then null else Q.ZCXSL0||Q.QLDW00 end TYSL00,"
                        " decode(Q.CLBZ00,'0','长嘱','1','短嘱','') CQLS00,"
                        " (select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00=Q.YSGZH0) YSXM00,"
                        " case when nvl(Q.ZCXSL0,0)>0 then 'Y' else 'N' end TYBZ00,"
                        " case Q.BYTJ00 when '0' then '手工' when '1' then '自动摆药' when '2' then '静配' when '3' "
                        "then '干预为手工' "
                        "end BYTJMC,"
                        " (select Y.ZWXM00||'/'||Y.XKH000 from BM_YGBM00 Y where Y.YGBH00=Q.SHR000) SHRXM0"_sql;
    const Sql where = u" from YF_YZYPSQ Q"
                      " where Q.QLZT00 in ('2','4','5','6') AND Q.CXBZ00<>'-' AND Q.THBZ00='0' AND Q.CKDH00=:CKDH00"
                      " order by CH0000,YYRQ00,YZID00"_sql;
    // The text column has to go between the column list and the from clause, and ",YZMXID" extends
    // the order by. The shared where text must therefore keep ending with its sort list.
    if (withOrderText)
        ReopenQueryByParam(lines,
            columns + u", (select M.YZNR01 from bq_ypyzmx M where M.YZMXID=Q.YZMXID) YZNR01"_sql + where
                + u",YZMXID"_sql,
            u"CKDH00"_s, sheet);
    else
        ReopenQueryByParam(lines, columns + where, u"CKDH00"_s, sheet);
}
