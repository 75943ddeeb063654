// The dispensing run of the department collection window: every check before anything is written, the
// prepaid payment, then each prescription (queue state, checker, deposit, dispensing, print), the summary
// print; and the window's side commands: doubtful return marks, the herbal service fee and the prints.

#include "UnitYF_MZKSLYFY.h"

#include "DataGrid.h"
#include "InputEditBDE.h"
#include "UnitYF_UserCheck.h"
#include "UserMessage.h"
#include "uCardPatient.h"
#include "uDLLDM.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uKVBPTJKManager.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uOutpatientLists.h"
#include "uPrescriptionReview.h"
#include "uPrescriptionWrites.h"
#include "uPubFunction.h"
#include "uRunProgress.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QCursor>
#include <QDateEdit>
#include <QHash>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QString TextOf(Query& q, const QString& field)
{
    return q.FieldByName(field).AsString();
}

} // namespace

void TfrmYF_MZKSLYFY::TBtnAddClick()
{
    DispensePrescriptions();
}

void TfrmYF_MZKSLYFY::TbtnAllFYClick()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    dbgMZCF->selectAll();
    DispenseAllMode = true;
    DispensePrescriptions();
}

void TfrmYF_MZKSLYFY::DispensePrescriptions()
{
    const auto clearMode = qScopeGuard([this] { DispenseAllMode = false; });
    const TRunBusyCursor busy(this);

    // The prescriptions of the run: in 全部发药 the first YF_YFFYPLFYTS ticked rows, else every ticked row,
    // else the current one.
    const auto chosen = [this] {
        if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
            return QStringList();
        QString list;
        if (DispenseAllMode)
            JoinCheckedRowValuesLimited(
                dbgMZCF, u"CFLSH0"_s, u"*"_s, DayCount(GetSysParam(u"YF_YFFYPLFYTS"_s, u"0"_s), 0), list);
        else
            JoinCheckedRowValues(dbgMZCF, u"CFLSH0"_s, u"*"_s, list);
        if (list.isEmpty())
            list = TextOf(*QueryMZCF, u"CFLSH0"_s).trimmed() + u"*"_s;
        return SplitPrescriptionList(list);
    };

    // Checks: the first that fails ends the run with nothing written
    if (!PreparerChosen(IEdt_pfr))
        return;
    // The lines of the prescriptions the run takes, from the database, not those the line grid holds.
    if (GetSysParam(u"YF_ZTYPFYSFTS"_s, u"N"_s) == u"Y"_s && !ConfirmSuspendedDrugs(chosen())) {
        DBGridEh1->SetCol(DBGridEh1->ColumnIndexOfField(u"YPZSL0"_s));
        return;
    }
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    if (LookupMode == TLookupMode::CardRead && GetSysParam(u"YF_SFPDICK"_s, u"Y"_s) == u"Y"_s
        && HealthCardOrderNo.isEmpty() && !CardPatientMatches(TextOf(*QueryMZCF, u"BRID00"_s)))
        return;
    if (!CheckInterfaceDirectory())
        return;

    const QStringList numbers = chosen();

    const QString siteCode = OralSlipPrintStyle;
    const bool identified = LookupMode == TLookupMode::CardRead || LookupMode == TLookupMode::Swiped;
    for (const QString& no : numbers) {
        auto rx = OpenNewQuery(u"SELECT CFZT00,GHH000,nvl(instr(BZ0000,'*'),0) BZ0000, nvl(SHBZ00,'N') SHBZ00,SRRQ00 "
                               u"FROM YF_MZCF00 WHERE CFLSH0=:CFLSH0"_sql,
            {{u"CFLSH0"_s, no}});
        if (!PrescriptionMayBeDispensed(*rx, no, siteCode, identified, [this] { dbgMZCF->setFocus(); }))
            return;
    }
    // The checker typed in the window is checked with the others, before anything is written.
    const QString checkerMode = GetSysParam(u"YF_CFFYSFSH"_s, u"N"_s);
    if (!CheckerGiven(checkerMode, IEdt_SHR))
        return;
    int dispenser = 0;
    if (!ConfirmDispenser(dispenser))
        return;
    if (GetSysParam(u"YF_SFZJFY"_s, u"Y"_s) == u"N"_s && !ConfirmYesNo(u"是否发药?"_s, 3))
        return;

    // Payment of the patient's own share from the prepaid card
    if (PrepaidCardBalance > 0
        && !SettlePrepaidPayment(TextOf(*QueryMZCF, u"BRID00"_s), PrepaidCardBalance, numbers, TRunFees::None))
        return;

    const bool printing = ConfirmYesNo(u"是否打印处方?"_s, 3);

    // Each prescription
    const QString depositOn = GetSysParam(u"YS_ZSDSYSFJY"_s, u"N"_s);
    const QString limitOn = GetSysParam(u"YF_SFARQXZCFFY"_s, u"N"_s);
    const int limit = DayCount(GetSysParam(u"YF_YFFYPLFYTS"_s, u"0"_s), 0);
    // Read once for the run: the queue states of its prescriptions and the patient's conversion entry.
    QHash<QString, QString> queueStates;
    {
        auto states
            = OpenNewQuery(u"SELECT CFLSH0,ZT0000 FROM YF_CFDL00 WHERE CFLSH0 = any(string_to_array(:LIST, ','))"_sql,
                {{u"LIST"_s, numbers.join(u',')}});
        for (; !states->Eof(); states->Next()) {
            const QString no = TextOf(*states, u"CFLSH0"_s);
            if (!queueStates.contains(no))
                queueStates.insert(no, TextOf(*states, u"ZT0000"_s));
        }
    }
    const bool conversionApplies = PatientConversionApplies(TextOf(*QueryMZCF, u"BRID00"_s));
    QString batch;
    bool anyDispensed = false;
    int dispensed = 0;
    int handled = 0;
    // Printed ones are counted in one statement when the run ends, also when it stops part-way.
    QStringList printed;
    const auto countPrints = [&printed] {
        const QStringList done = printed;
        printed.clear();
        CountPrescriptionPrints(done);
    };
    const auto countPrintsOnError = qScopeGuard([&] {
        if (printed.isEmpty())
            return;
        try {
            countPrints();
        } catch (const std::exception& e) {
            WriteLog(u"处方打印次数未能记录: "_s + QString::fromUtf8(e.what()));
        }
    });
    TRunProgress progress(this, int(numbers.size()), true);
    for (const QString& no : numbers) {
        if (!ContinueDespiteQueueState(queueStates.value(no))) {
            countPrints();
            return;
        }
        const QString conversion = AskPatientConversion(conversionApplies);
        const QString preparer = PreparerNo(IEdt_pfr);
        try {
            if (batch.isEmpty())
                batch = QString::number(GetSequenceNextVal(u"SQ_YF_MZCF00_KFPC00"_s));
            DispensedSomething = false;
            TCollectedDispensing rx {.No = no,
                .Batch = batch,
                .Checker = std::nullopt,
                .RecordDeposit = depositOn == u"Y"_s,
                .Dispenser = dispenser,
                .Conversion = conversion,
                .Preparer = preparer};
            if (checkerMode == u"Y"_s || checkerMode == u"M"_s)
                rx.Checker = checkerMode == u"Y"_s
                    ? DispensingCheckerNo
                    : (IEdt_SHR->ResultValues.size() > 1 ? IEdt_SHR->ResultValues[1] : QString());
            // The deposit goes with the dispensing: dropped with its failure, which ends the run.
            if (!DispenseCollectedPrescription(rx)) {
                countPrints();
                ShowError(PartWayStopText(dispensed, no, u"插入寄存表时出错."_s));
                TBtRefreshClick();
                return;
            }
            DispensedSomething = true;
            anyDispensed = true;
            ++dispensed;
            if (printing) {
                PrintOutpatientPrescriptionReport(PrintMode, no, u" "_s, u" "_s, u" "_s, u" "_s);
                // A preview or a design is no print.
                if (PrintMode == u"P"_s)
                    printed << no;
            }
        } catch (const std::exception&) {
            RollBackFailedStep();
        }
        ++handled;
        ReminderShown = false;
        dbgMZCF->setFocus();
        // A dispense-all run handles at most the limit; a single run stops after its first when the limit is above 1.
        if (limitOn != u"N"_s && GetSysParam(u"YF_CFFYSFYXQBFY"_s, u"N"_s) != u"Y"_s
            && (limit > handled) != DispenseAllMode)
            break;
        // "取消" ends the run between two prescriptions, with its summary as after the last one.
        if (handled < numbers.size() && progress.Done(handled))
            break;
    }

    countPrints();
    if (anyDispensed && printing)
        PrintDeptCollectionDispensingReport(PrintMode, QString(), QString(), u"0"_s, u"1"_s);
    if (anyDispensed)
        ShowMsg(u"发药成功!"_s);
    TBtRefreshClick();
}

// Review pop-up

void TfrmYF_MZKSLYFY::btnFYSHClick()
{
    PopupMenu1->popup(QCursor::pos() - QPoint(40, 0));
}

void TfrmYF_MZKSLYFY::ReloadAfterReview()
{
    if (GetSysParam(u"YF_SFARQXZCFFY"_s, u"N"_s) != u"N"_s)
        TBtRefreshClick();
    else if (!CurrentPatientId.isEmpty())
        LoadPatient(CurrentPatientId, u"0"_s);
}

// Doubtful return marks

void TfrmYF_MZKSLYFY::BtnBackClick()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    // A patient found by his card must still be the one in the reader, also when the marks are saved.
    if (LookupMode == TLookupMode::CardRead && !CardPatientMatches(TextOf(*QueryMZCF, u"BRID00"_s)))
        return;
    const QList<QToolButton*> buttons = ToolBar1->findChildren<QToolButton*>();
    if (!editingMarks_) {
        editingMarks_ = true;
        for (QToolButton* b : buttons)
            b->setEnabled(b == BtnBack);
        BtnBack->setText(u"确认(&B)"_s);
        QueryCFMX->SetCachedUpdates(true);
        DBGridEh1->SetEditable(true);
        DBGridEh1->setFocus();
        DBGridEh1->SetCol(DBGridEh1->ColumnIndexOfField(u"THBZ00"_s));
        if (!QueryCFMX->IsEmpty())
            QueryCFMX->Edit();
        return;
    }
    editingMarks_ = false;
    BtnBack->setText(u"疑退(&B)"_s);
    for (QToolButton* b : buttons)
        b->setEnabled(true);
    DBGridEh1->SetEditable(false);
    SaveLineFlags(QueryCFMX);
    QueryCFMX->SetCachedUpdates(false);
}

// Herbal service fee

void TfrmYF_MZKSLYFY::OfferHerbalServiceFee(const QString& patientId)
{
    if (!CurDeptName.contains(u"中药"_s))
        return;
    auto orders = OpenNewQuery(
        u"select distinct a.YJDJH0,a.KDRQ00,a.LRXM00,a.YJKSBH,d.XKH000,a.ZLXMJC from YJ_YW0000 a,YS_ZYBZLZ b,BM_YGBM00 "
        u"d"
        u" where a.BRID00=:BRID00"
        u" and a.KDRQ00>=to_char(sysdate - interval '7 days','YYYYMMDD') and a.zlxmid=b.zlxmid and a.mzzybz='0'"
        u" and a.sl0000>0 and a.SL0000>nvl(a.ZXSL00,0) and a.XMZT00<2"
        u" and d.YGBH00=a.KDYS00 and not exists(select 1 from yj_yw0000 where zyghid=a.zyghid and cxdjh0=a.yjdjh0)"
        u" and exists (select 1 from YF_MZCF00 c where c.GHH000=a.ZYHGHH and c.YPDLBH='2' and c.CFSRBZ='1' and "
        u"c.THBZ00='0')"
        u" order by a.YJDJH0 desc"_sql,
        {{u"BRID00"_s, patientId}});
    for (orders->First(); !orders->Eof(); orders->Next()) {
        const QString text = u"是否执行药房代录中药处方的中医辩证论治费:\r\n\r\n  开具日期:        "_s
            + TextOf(*orders, u"KDRQ00"_s) + u"\r\n"_s + u"  录入人:          "_s + TextOf(*orders, u"LRXM00"_s)
            + u"\r\n"_s + u"  中医辩证论治名称:"_s + TextOf(*orders, u"ZLXMJC"_s) + u" ?"_s;
        if (AskYesNo(text, 3) != MsgResult::Yes)
            continue;
        // The order is carried out for good, whatever the window does next.
        const TDispensingOutcome outcome = CarryOutServiceOrderNow(*orders);
        if (!outcome.Ok())
            ShowErrorJoined(windowTitle(), outcome.Message, outcome.Detail);
    }
}

// Prints

void TfrmYF_MZKSLYFY::TBtnPrintClick()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    QString from = StartDate_KF->date().toString(u"yyyyMMdd"_s);
    QString to = EndDate_KF->date().toString(u"yyyyMMdd"_s);
    if (to < from)
        std::swap(from, to);
    PrintDeptCollectionDispensingReport(PrintMode, from, to, u"1"_s, CheBYFY->isChecked() ? u"2"_s : u"0"_s);
}

void TfrmYF_MZKSLYFY::btnDYClick()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    PrintDeptCollectionDispensingReport(
        PrintMode, QString(), QString(), u"0"_s, CheBYFY->isChecked() ? u"1"_s : u"0"_s);
}
