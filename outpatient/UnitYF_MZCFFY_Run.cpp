// The dispensing run of the outpatient dispensing window: the checks before anything is written, the
// payment of what is still due, then each prescription in turn (batch, dispensing, machine, signature,
// queue, prints, interface file, decoction order), and the prints and reprints of the window.

#include "UnitYF_MZCFFY.h"

#include "Database.h"
#include "DifPassDllDeclare.h"
#include "ESBServiceEx.h"
#include "uBYJJKManager.h"
#include "uCAManager.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uHisGateway.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uKVBPTJKManager.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPrescriptionTextSlips.h"
#include "uPubFunction.h"
#include "uRunProgress.h"
#include "uWZTJK.h"
#include "uYFPubFunction.h"
#include "UnitYF_UserCheck.h"
#include "ufrmMessage.h"
#include "uGridHelpers.h"
#include "DataGrid.h"
#include "InputEditBDE.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QScopeGuard>
#include <QToolButton>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

bool PreReviewSystemOn()
{
    return QueryFirstValue(u"select count(1) COUNT from BM_TYZD00 where ZDMC00 = '事前审方-事前审方系统' "
                           "and BZ0000 = '是否启用审方系统' and MC0000='1' "_sql)
               .toInt()
        > 0;
}

// A pre-review state that lets a prescription pass: empty, "0" or "2".
bool PreReviewPasses(const QString& state)
{
    return state.isEmpty() || state == u"0"_s || state == u"2"_s;
}

QString TextOf(Query& q, const QString& field)
{
    return q.FieldByName(field).AsString();
}

bool PreReviewPerPrescription()
{
    return PreReviewSystemOn() && GetDictValueList(u"是否合理用药"_s) == u"1"_s;
}

// The prescriptions a run takes, each followed by "*": in 全部发药 the selected rows (at most
// YF_YFFYPLFYTS of them), else the ticked ones, else the current row; in 全部发药 with the pre-review per
// prescription, every row that passes it. Nothing is asked or shown here.
QString ChosenPrescriptionList(
    TDataGrid* grid, Query* list, bool allMode, bool perPrescription, bool* currentOnly = nullptr)
{
    QString chosen;
    if (allMode)
        JoinSelectedRowValuesLimited(grid, u"CFLSH0"_s, u"*"_s, GetSysParam(u"YF_YFFYPLFYTS"_s, u"0"_s).toInt(), chosen);
    else
        JoinCheckedRowValues(grid, u"CFLSH0"_s, u"*"_s, chosen);
    if (currentOnly)
        *currentOnly = chosen.isEmpty();
    if (chosen.isEmpty())
        chosen = TextOf(*list, u"CFLSH0"_s).trimmed() + u"*"_s;
    if (allMode && perPrescription) {
        chosen.clear();
        const Query::Bookmark here = list->GetBookmark();
        list->DisableControls();
        for (list->First(); !list->Eof(); list->Next()) {
            if (PreReviewPasses(TextOf(*list, u"SQSFZT"_s)))
                chosen += TextOf(*list, u"CFLSH0"_s) + u"*"_s;
        }
        list->GotoBookmark(here);
        list->EnableControls();
    }
    return chosen;
}

QStringList ChosenPrescriptions(TDataGrid* grid, Query* list, bool allMode, bool perPrescription)
{
    if (!list->Active() || list->IsEmpty())
        return {};
    return SplitPrescriptionList(ChosenPrescriptionList(grid, list, allMode, perPrescription));
}

// What the steps of each prescription read, for the whole run in one statement: the medicine kind, the
// fee category of its registration, its queue state (-1 without a queue row), the shared-pharmacy mark
// and whether it holds herbal lines. None of it is written by the run's own steps before it is used.
struct TRunRow
{
    QString kind;
    QString feeCategory;
    int queueState = -1;
    QString sharedMark;
    bool herbalLines = false;
};

QHash<QString, TRunRow> ReadRunRows(const QStringList& numbers)
{
    QHash<QString, TRunRow> rows;
    if (numbers.isEmpty())
        return rows;
    auto q = OpenNewQuery(
        u"SELECT a.CFLSH0, SF_PY_PYLBMC(a.CFLSH0) as PYLBMC,"
        " (SELECT B.FBBH00 FROM SF_BRXXB0 B WHERE B.GHID00=a.GHID00 LIMIT 1) FBBH00,"
        " (SELECT decode(D.ZT0000,'a','0',D.ZT0000) FROM YF_CFDL00 D WHERE D.CFLSH0=a.CFLSH0 LIMIT 1) ZT0000,"
        " nvl(a.WGCFBZ,'0') WGCFBZ,"
        " (SELECT count(1) FROM YF_MZCFMX m, bm_yd0000 b WHERE m.ypnm00=b.ypnm00 and b.LBBH00 = '1'"
        "   and m.cflsh0 = a.CFLSH0) ZYHS00"
        " FROM YF_MZCF00 a WHERE a.CFLSH0 = any(string_to_array(:LIST, ','))"_sql,
        {{u"LIST"_s, numbers.join(u',')}});
    for (; !q->Eof(); q->Next()) {
        TRunRow row;
        row.kind = TextOf(*q, u"PYLBMC"_s);
        row.feeCategory = TextOf(*q, u"FBBH00"_s);
        const QString queueText = TextOf(*q, u"ZT0000"_s);
        row.queueState = queueText.isEmpty() ? -1 : queueText.toInt();
        row.sharedMark = TextOf(*q, u"WGCFBZ"_s);
        row.herbalLines = q->FieldByName(u"ZYHS00"_s).AsInteger() > 0;
        rows.insert(TextOf(*q, u"CFLSH0"_s), row);
    }
    return rows;
}

} // namespace

void TfrmYF_MZCFFY::TBtnAddClick()
{
    DispensePrescriptions(false);
}

void TfrmYF_MZCFFY::TbtnAllFYClick()
{
    if (QueryMZCF->IsEmpty())
        return;
    dbgMZCF->selectAll();
    DispensePrescriptions(true);
}

int TfrmYF_MZCFFY::QueueMode() const
{
    return CxCbox_PHYX->isVisibleTo(const_cast<TfrmYF_MZCFFY*>(this)) ? CxCbox_PHYX->currentIndex() : -1;
}

bool TfrmYF_MZCFFY::CheckSuspendedDrugs()
{
    // The lines of the prescriptions the run takes, read from the database: the line grid may still show
    // another prescription's.
    if (ConfirmSuspendedDrugs(ChosenPrescriptions(dbgMZCF, QueryMZCF, DispenseAllMode, PreReviewPerPrescription())))
        return true;
    dbgCFMX->SetCol(8);
    return false;
}

bool TfrmYF_MZCFFY::CheckInterfaceDirectory()
{
    return ::CheckInterfaceDirectory();
}

QString TfrmYF_MZCFFY::AskPatientConversion()
{
    return ::AskPatientConversion(CurrentPatientId);
}

void TfrmYF_MZCFFY::UntickHeldPrescriptions()
{
    TGridColumn* tick = dbgMZCF->Column(0);
    const QList<int> ticked = dbgMZCF->CheckedRecords(tick);
    if (ticked.isEmpty())
        return;
    QList<int> held;
    const Query::Bookmark here = QueryMZCF->GetBookmark();
    QueryMZCF->DisableControls();
    int record = 0;
    for (QueryMZCF->First(); !QueryMZCF->Eof(); QueryMZCF->Next(), ++record) {
        if (ticked.contains(record) && !PreReviewPasses(TextOf(*QueryMZCF, u"SQSFZT"_s)))
            held << record;
    }
    QueryMZCF->GotoBookmark(here);
    QueryMZCF->EnableControls();
    for (int r : held)
        dbgMZCF->SetChecked(r, tick, false);
}

void TfrmYF_MZCFFY::DispensePrescriptions(bool AllMode)
{
    DispenseAllMode = AllMode;
    const auto clearMode = qScopeGuard([this] { DispenseAllMode = false; });
    const TRunBusyCursor busy(this);

    // ---- Checks: the first that fails ends the run with nothing written ----
    if (!PreparerChosen(IEdt_pfr))
        return;
    const bool preReviewOn = PreReviewSystemOn();
    const bool perPrescription = preReviewOn && GetDictValueList(u"是否合理用药"_s) == u"1"_s;
    if (preReviewOn && !perPrescription) {
        if (GetPreReviewState(1, CurrentPatientId) == 1) {
            ShowInfo(u"该病人还有药品处方还在审核中，请过5分钟再次尝试"_s);
            return;
        }
        if (GetPreReviewState(1, CurrentPatientId) == 2) {
            ShowInfo(u"该病人有处方未被审核通过，请联系医生"_s);
            return;
        }
    }
    if (perPrescription && !AllMode)
        UntickHeldPrescriptions();
    if (GetSysParam(u"YF_ZTYPFYSFTS"_s, u"N"_s) == u"Y"_s && !CheckSuspendedDrugs())
        return;
    if (HealthCardOrderNo.isEmpty()) {
        if (GetSysParam(u"YF_SFDKFY"_s, u"0"_s) == u"1"_s && !CardWasRead) {
            ShowWarning(u"发药病人必须先读卡后,才能进行发药！"_s);
            return;
        }
        if (CardWasRead && GetSysParam(u"YF_SFPDICK"_s, u"Y"_s) == u"Y"_s
            && !CardPatientMatches(TextOf(*QueryMZCF, u"BRID00"_s), &CurrentPatientId))
            return;
    }
    if (GetSysParam(u"YF_YWKFYJDSFYXFY"_s, u"Y"_s) == u"N"_s
        && UnpaidServiceItemsTotal(TextOf(*QueryMZCF, u"BRID00"_s)) > 0) {
        ShowMsg(u"余额不足，有收费项目未执行扣费，请至收费处缴费"_s);
        return;
    }
    if (!CheckQueuedPrescriptions(CurrentPatientId, QString(), u"1"_s))
        return;
    const bool interfaceDirOk = CheckInterfaceDirectory();
    if (QueryMZCF->IsEmpty() || !interfaceDirOk)
        return;

    // The prescriptions of the run.
    bool currentOnly = false;
    const QString list = ChosenPrescriptionList(dbgMZCF, QueryMZCF, AllMode, perPrescription, &currentOnly);
    if (currentOnly && perPrescription && !PreReviewPasses(TextOf(*QueryMZCF, u"SQSFZT"_s))) {
        ShowMsg(TextOf(*QueryMZCF, u"CFLSH0"_s) + u"的合理用药状态："_s + TextOf(*QueryMZCF, u"HLYYZT"_s)
            + u",不允许发药"_s);
        return;
    }
    const int rowsAtStart = QueryMZCF->RecordCount();
    const QStringList numbers = SplitPrescriptionList(list);

    // Pass 1 happens under the patient's account lock, when the card pays (below).
    const bool sumAmounts = PrepaidCardBalance > 0 || GetSysParam(u"YF_MZCFFYSFQFFS"_s, u"0"_s) == u"1"_s;

    // Pass 2: the checks of each prescription, on their rows read for the whole list at once.
    QStringList registrations; // of the run, in list order
    std::unique_ptr<Query> rows;
    if (!numbers.isEmpty()) {
        rows = OpenNewQuery(u"SELECT CFLSH0,CFZT00,GHH000,GHID00,nvl(instr(BZ0000,'*'),0) BZ0000, nvl(SHBZ00,'N') SHBZ00,"
                            "SRRQ00,PYLBBH,DJFSMC FROM VW_YF_MZCFFY WHERE CFLSH0 = any(string_to_array(:LIST, ','))"_sql,
            {{u"LIST"_s, numbers.join(u',')}});
    }
    for (const QString& no : numbers) {
        if (DoctorCASignRequired == u"Y"_s) {
            if (DoctorCALoggedIn == u"0"_s) {
                ShowWarn(u"CA认证不成功无法签名,请重新认证！"_s);
                return;
            }
            SignWithDoctorCA(no, QString::number(CurOperatorNo));
            SignWithDoctorCA(no, QueryFirstValue(u" select ygbh00 from bm_ygbm00 where xkh000=:XKH000"_sql,
                                     {{u"XKH000"_s, PreparerCardNo}}));
            if (DoctorCALoggedIn == u"0"_s)
                return;
        }
        if (GetSysParam(u"YF_MZCFFYSFZJFYTS"_s, u"0"_s) == u"1"_s) {
            const QString names = GetSpecialDiseaseNames(no);
            if (!names.isEmpty()
                && !ConfirmYesNo(u"该病人为["_s + names + u"]特殊病种病人，是否进行发药"_s, 3))
                return;
        }
        // A number the list read found no row for is read alone, as the checks always read it.
        std::unique_ptr<Query> alone;
        Query* rx = rows.get();
        if (!rows->Locate(u"CFLSH0"_s, {no})) {
            alone = OpenNewQuery(u"SELECT CFZT00,GHH000,GHID00,nvl(instr(BZ0000,'*'),0) BZ0000, nvl(SHBZ00,'N') SHBZ00,"
                                 "SRRQ00,PYLBBH,DJFSMC FROM VW_YF_MZCFFY WHERE CFLSH0=:CFLSH0"_sql,
                {{u"CFLSH0"_s, no}});
            rx = alone.get();
        }
        const QString registration = TextOf(*rx, u"GHID00"_s);
        if (!registration.isEmpty() && !registrations.contains(registration))
            registrations << registration;
        if (!PrescriptionMayBeDispensed(
                *rx, no, GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s), AccountSource != 0, dbgMZCF))
            return;
        if (GetSysParam(u"YF_MZCFFYSFHLYY"_s) == u"1"_s) {
            const QString url = GetSysParam(u"YS_JCPTURL"_s);
            if (url.isEmpty()) {
                ShowMsg(u"未配置集成平台合理用药服务器地址"_s);
                return;
            }
            const QString request = GetDrugUseEsbContent(no, u"0"_s, CurDeptHospitalId.toDouble());
            const ReturnData answer =
                GetServicePortType(true, url)->ServiceApply(u"engineAsync"_s, request, u"XML"_s, QString(), u"HIS"_s, QString());
            if (answer.Code == u"1"_s) {
                const QString warnings = FormatDrugUseWarnings(answer.Message);
                if (!warnings.isEmpty() && !ConfirmYesNo(warnings + u"是否强制保存?"_s, 3))
                    return;
            }
            if (TextOf(*rx, u"PYLBBH"_s) == u"中草药"_s && TextOf(*rx, u"DJFSMC"_s) == u"院方代煎"_s
                && GetSysParam(u"YF_ZYJYFDM"_s, u"0"_s) == u"0"_s)
                ShowMsg(u"该处方是院方代煎处方，请收取代煎费用!"_s);
        }
    }

    // Dispenser, confirmation, and the checker typed in the window: still before anything is written.
    int dispenser = 0;
    if (!ConfirmDispenser(dispenser))
        return;
    if (!numbers.isEmpty() && GetSysParam(u"YF_SFZJFY"_s, u"Y"_s) == u"N"_s && !ConfirmYesNo(u"是否发药?"_s, 3))
        return;
    const QString checkerMode = GetSysParam(u"YF_CFFYSFSH"_s, u"N"_s);
    if (!CheckerGiven(checkerMode, IEdt_SHR))
        return;

    // ---- Money: service fees of every registration of the run, then the prepaid card ----
    DispensedSomething = false;
    // What the patient still owes: the prescriptions' own share (summed only when the card may pay) and the
    // service fees of every registration of the run.
    const auto amountDue = [&] {
        double total = 0;
        if (sumAmounts) {
            for (const QString& no : numbers)
                total += PrescriptionOwnShare(no);
        }
        for (const QString& registration : registrations) {
            total += UnpaidPharmacyServiceFee(registration);
            total += GetTcmSyndromeFeeAmount(registration);
        }
        return total;
    };
    if (sumAmounts && !SettlePrepaidPayment(TextOf(*QueryMZCF, u"BRID00"_s), PrepaidCardBalance, amountDue))
        return;
    for (const QString& registration : registrations) {
        ChargePharmacyServiceFee(registration);
        ChargeTcmSyndromeFee(registration);
    }

    // ---- Print decision ----
    QString printDecision = u"Y"_s;
    bool agreedToPrint = false;
    const QString printAsk = GetSysParam(u"YF_PRINTMZCFTS"_s, u"N"_s);
    if (Setting_YF_MZCFSFTD == u"8"_s && TBtnPrint->text() == u"打印(&P)"_s) {
        printDecision = u"N"_s;
    } else if (printAsk == u"M"_s && !numbers.isEmpty()) {
        if (ConfirmYesNo(u"是否打印处方?"_s, 3))
            agreedToPrint = true;
        else
            printDecision = u"N"_s;
    } else if (printAsk == u"Y"_s && !numbers.isEmpty()) {
        const QString mode = CxCbox_PHYX->currentText();
        if (mode == u"普通排号"_s || mode == u"优先排号"_s || !ConfirmYesNo(u"是否打印处方?"_s, 3))
            printDecision = u"N"_s;
    }

    // ---- Pass 3: each prescription ----
    RunState run;
    run.numbers = numbers;
    run.dispenser = dispenser;
    run.printDecision = printDecision;
    run.agreedToPrint = agreedToPrint && printAsk == u"M"_s;
    run.interfaceDirOk = interfaceDirOk;
    run.rowsAtStart = rowsAtStart;
    run.checkerMode = checkerMode;
    DispenseEach(run);
}

void TfrmYF_MZCFFY::DispenseEach(RunState& run)
{
    const int count = int(run.numbers.size());
    const bool herbalPharmacy = CurDeptName.contains(u"中药"_s);
    const QString labelsBy = GetSysParam(u"YF_CFSFDYBGJ"_s, u"N"_s);
    const bool labelPrints = labelsBy == u"Y"_s || labelsBy == u"M"_s;
    const QString separateLabel = GetDictValue(u"药房报表个性化配置"_s, u"SFXDYBGJ"_s, u"0"_s);
    QString labelMode = GetDictValue(u"药房报表个性化配置"_s, u"PrintMZPY_FYBQ2"_s, PrintMode);
    if (labelMode != u"P"_s && labelMode != u"V"_s && labelMode != u"D"_s)
        labelMode = PrintMode;
    const QString deptNo = QString::number(PharmacyDeptNo);
    // Read once for the run: what each prescription's steps read, the conversion right and entry of the
    // patient, and whether the preparer's certificate login is checked.
    const QHash<QString, TRunRow> runRows = ReadRunRows(run.numbers);
    const bool conversionApplies = PatientConversionApplies(CurrentPatientId);
    const bool preparerLoginChecked = btnScan->isVisibleTo(this)
        && GetDictValue(u"CA认证接口配置"_s, u"CA_QYPYYMS"_s, u"0"_s) == u"1"_s;
    int dispensed = 0;
    QString batch = u"0"_s;
    QStringList queued;
    QStringList printed; // counted in one statement when the run ends
    bool stopped = false;
    TRunProgress progress(this, count, true);

    const auto countPrints = [&] {
        const QStringList done = printed;
        printed.clear();
        CountPrescriptionPrints(done);
    };
    const auto updateQueueRows = [&] {
        if (queued.isEmpty() || (QueueMode() != 1 && QueueMode() != 2))
            return;
        Transaction tx;
        if (run.printDecision == u"Y"_s) {
            ExecSQLNoCommit(u"update YF_CFDL00 set ZT0000='1',PHDYCS=nvl(PHDYCS,0)+1,"
                            "DYRQ00=to_char(sysdate(),'YYYYMMDD'),DYSJ00=to_char(sysdate(),'HH24:MI:SS') "
                            "where CFLSH0 = any(string_to_array(:LIST, ','))"_sql,
                {{u"LIST"_s, queued.join(u',')}});
        } else {
            ExecSQLNoCommit(u"update YF_CFDL00 set PHDYCS=nvl(PHDYCS,0)+1 "
                            "where CFLSH0 = any(string_to_array(:LIST, ','))"_sql,
                {{u"LIST"_s, queued.join(u',')}});
        }
        tx.Commit();
    };
    const auto reload = [&] {
        LoadPatientPrescriptions(
            CurrentPatientId, GetSysParam(u"YF_MZSGFYCFXXBL"_s, u"0"_s) == u"1"_s ? u"1"_s : u"0"_s);
    };
    // The end of the run: its print counts and queue rows, then the patient's list once.
    bool finished = false;
    const auto finishQueue = [&] {
        if (finished)
            return;
        finished = true;
        countPrints();
        updateQueueRows();
        if (dispensed > 0)
            reload();
    };

    try {
        for (int k = 1; k <= count; ++k) {
            const QString& no = run.numbers[k - 1];
            const TRunRow row = runRows.value(no);
            const QString& kind = row.kind;
            const int queueState = row.queueState;
            if (!ContinueDespiteQueueState(QString::number(queueState))) {
                stopped = true;
                break;
            }
            DispensedSomething = false;
            const QString conversion = ::AskPatientConversion(conversionApplies);
            const QString preparer = PreparerNo(IEdt_pfr);
            if (preparerLoginChecked && !TheCAManager()->CheckSignerLoggedIn(preparer)) {
                stopped = true;
                break;
            }
            if (batch == u"0"_s)
                batch = QString::number(GetSequenceNextVal(u"SQ_YF_MZCF00_KFPC00"_s));

            // The prescription's own writes are kept together or not at all. A row another workstation holds,
            // or a deposit that cannot be written, stops the run; a refusal of the dispensing itself is shown
            // and the run goes on with the next prescription.
            bool reachedProcedure = false;
            bool dispensedThis = false;
            try {
                Transaction tx(Transaction::Kind::Whole);
                // The batch and the checker in one write; the database's own error comes back here, not as a
                // box of its own.
                if (run.checkerMode == u"Y"_s || run.checkerMode == u"M"_s) {
                    const QString checker = run.checkerMode == u"Y"_s
                        ? DispensingCheckerNo
                        : (IEdt_SHR->ResultValues.size() > 1 ? IEdt_SHR->ResultValues[1] : QString());
                    ExecSQLOnNewQuery(u"UPDATE YF_MZCF00 SET KFPC00=:KFPC00,FHR000=:FHR000 WHERE CFLSH0=:CFLSH0 "_sql,
                        {{u"KFPC00"_s, batch}, {u"FHR000"_s, checker}, {u"CFLSH0"_s, no}});
                } else {
                    ExecSQLOnNewQuery(u"UPDATE YF_MZCF00 SET KFPC00=:KFPC00 WHERE CFLSH0=:CFLSH0 "_sql,
                        {{u"KFPC00"_s, batch}, {u"CFLSH0"_s, no}});
                }
                if (GetSysParam(u"YS_ZSDSYSFJY"_s, u"N"_s) == u"Y"_s) {
                    try {
                        RecordDepartmentBorrowing(no);
                    } catch (const DbError& e) {
                        if (IsConnectionLost(e))
                            throw;
                        throw std::runtime_error("插入寄存表时出错.");
                    } catch (const std::exception&) {
                        throw std::runtime_error("插入寄存表时出错.");
                    }
                }
                reachedProcedure = true;
                RunDispensingProcedure(SP_YF_MZCFCL, no, run.dispenser, conversion, preparer);
                tx.Commit();
                dispensedThis = true;
            } catch (const std::exception& e) {
                if (const auto* db = dynamic_cast<const DbError*>(&e); db && IsConnectionLost(*db))
                    throw;
                if (!reachedProcedure) {
                    countPrints();
                    updateQueueRows();
                    ShowPartWayStop(dispensed, no, e);
                    reload();
                    return;
                }
                RollBackFailedStep();
            }

            if (dispensedThis) {
                DispensedSomething = true;
                ++dispensed;
                try {
                    if (OutpatientMachineManager)
                        OutpatientMachineManager->SendOutpatientDispenseEvent(no, false);
                    if (btnScan->isVisibleTo(this))
                        TheCAManager()->SignPrescription(no, u"0"_s);
                    if (row.sharedMark == u"3"_s && QueueMode() == 0)
                        PushSharedPharmacyDispenser(no);
                    const int mode = QueueMode();
                    if (queueState == -1 && (mode == 1 || mode == 2)) {
                        queued << no;
                        if (QueuePrescriptionForPreparation(no, mode, CurDeptName) == 1) {
                            if (QueryFirstValue(u" select count(1) from YF_CFDL00 where cflsh0 = :CFLSH0"_sql,
                                    {{u"CFLSH0"_s, no}})
                                == u"0"_s) {
                                if (!ConfirmYesNo(u"处方排队失败,是否继续打印处方?"_s, 3))
                                    run.printDecision = u"N"_s;
                            } else {
                                run.printDecision = run.agreedToPrint ? u"Y"_s : u"N"_s;
                            }
                        } else if (!run.agreedToPrint && !ConfirmYesNo(u"处方排队失败,是否继续打印处方?"_s, 3)) {
                            run.printDecision = u"N"_s;
                        }
                    }
                    const bool queuedBefore = queueState != -1;
                    const bool queueOn = mode == 1 || mode == 2;
                    if (conversion == u"N"_s) {
                        const QString noSheets = GetSysParam(u"YF_BDYCFFB"_s, u"N"_s);
                        if (noSheets != u"N"_s && noSheets.split(u',').contains(row.feeCategory))
                            run.printDecision = u"N"_s;
                        if (GetSysParam(u"YS_GJFZGGQYPZL"_s, u"N"_s) == u"Y"_s && !queuedBefore && UsesPackingMachine
                            && queueOn)
                            run.printDecision = u"N"_s;
                        const bool herbalLines = herbalPharmacy && row.herbalLines;
                        const auto label = [&] { PrintDispensingLabelReport(labelMode, no); };
                        if (run.printDecision == u"Y"_s) {
                            if (separateLabel == u"1"_s && labelPrints && (!herbalPharmacy || herbalLines))
                                label();
                            if (GetSysParam(u"MZPY_ZYDJCFDYEWMBQ"_s, u"N"_s) != u"N"_s && mode == 0)
                                PrintDecoctionQrLabelReport(PrintMode, no, kind, u"3"_s);
                            PrintOutpatientPrescriptionReport(
                                PrintMode, no, QString::number(count), QString::number(k), u" "_s, u" "_s);
                            if (labelPrints) {
                                if (!herbalPharmacy) {
                                    if (!queuedBefore && UsesPackingMachine && (queueOn || labelsBy == u"M"_s))
                                        PrintBgjLabelReport(PrintMode, no);
                                    PrintPrescriptionLabelSheetReport(PrintMode, no);
                                    if (separateLabel != u"1"_s)
                                        label();
                                } else {
                                    if (separateLabel != u"1"_s && herbalLines)
                                        label();
                                    if (!queuedBefore && queueOn)
                                        PrintBgjLabelReport(PrintMode, no);
                                }
                            }
                            if (PrintMode == u"P"_s)
                                printed << no;
                        } else if (herbalPharmacy && labelPrints && !queuedBefore && (queueOn || labelsBy == u"M"_s)) {
                            PrintBgjLabelReport(PrintMode, no);
                        }
                    }
                    if (run.interfaceDirOk)
                        WriteInterfaceFile(no);
                    if (deptNo == MzpyPharmacyDeptNo && kind == u"全成分"_s)
                        RequestGranuleInterfaceWrite(no, QString());
                    if (QString(u","_s + GetSysParam(u"YF_QYJYSJKYF"_s, u"0"_s) + u","_s)
                            .contains(QString(u","_s + deptNo + u","_s))
                        && kind == u"代煎"_s) {
                        if (!DispatchDecoctionByPrescription(deptNo, no, u"0"_s, u"0"_s, u"0"_s)) {
                            stopped = true;
                            break;
                        }
                        PrintDecoctionVouchers(no);
                    }
                } catch (const std::exception&) {
                    RollBackFailedStep();
                }
            }
            ExamReminderShown = false;

            const QString earlyEnd = GetSysParam(u"YF_SFARQXZCFFY"_s, u"N"_s);
            if (earlyEnd != u"N"_s && GetSysParam(u"YF_CFFYSFYXQBFY"_s, u"N"_s) != u"Y"_s) {
                const int limit = GetSysParam(u"YF_YFFYPLFYTS"_s, u"0"_s).toInt();
                if ((limit > k) != DispenseAllMode) {
                    finishQueue();
                    RemindPendingExaminations();
                    break;
                }
            }
            if (k == count)
                finishQueue();
            CollectReminderShown = false;
            // The list of the patient is read again once, when the run ends; the lamps stand for it only
            // where the list would not have been read again.
            if (k < count && !(k < run.rowsAtStart && dispensed > 0))
                ShowPendingPharmacyLamps();
            dbgMZCF->setFocus();
            RemindPendingExaminations();
            // "取消" ends the run between two prescriptions, as a stop there does.
            if (k < count && progress.Done(k)) {
                stopped = true;
                break;
            }
        }
    } catch (...) {
        // What was printed is counted even when the run ends on an error; a second error goes to the log,
        // the first one on up.
        try {
            countPrints();
        } catch (const std::exception& e) {
            WriteLog(u"处方打印次数未能记录: "_s + QString::fromUtf8(e.what()));
        }
        throw;
    }

    // A stop after some prescriptions were dispensed: theirs stays done, and the window says so.
    if (stopped)
        finishQueue();
    if (dispensed > 0) {
        ShowMsg(u"发药成功!"_s);
        if (cxgbDFYList->isVisibleTo(this))
            RefreshDispensingQueue();
    }
}

void TfrmYF_MZCFFY::TBtnPrintClick()
{
    if (QueryCFMX->IsEmpty())
        return;
    const QString no = TextOf(*QueryMZCF, u"CFLSH0"_s);
    auto head = OpenNewQuery(u"SELECT YPDLBH,ZYDJS0 FROM YF_MZCF00 WHERE CFLSH0=:CFLSH0"_sql, {{u"CFLSH0"_s, no}});
    const QString mark = TBtnPrint->text() != u"打印(&P)"_s ? u"1"_s : u"0"_s;
    const QChar reprint = mark.at(0);
    const QString classText = TextOf(*head, u"YPDLBH"_s);
    const QChar drugClass = classText.isEmpty() ? u'0' : classText.at(0);
    const int doses = TextOf(*head, u"ZYDJS0"_s).toInt();
    const QString style = Setting_YF_MZCFSFTD;
    const auto once = [&] {
        if (style == u"Y"_s) {
            PrintOutpatientPrescriptionOnForm(no, u"0"_s, mark, u"1"_s);
        } else if (style == u"N"_s) {
            PrintOutpatientPrescriptionText(no, u"0"_s, mark, u"1"_s);
        } else if (style == u"3"_s) {
            PrintOutpatientPrescriptionMode3(no, u"0"_s, reprint);
        } else if (style == u"4"_s) {
            PrintOutpatientPrescriptionMode4(no, u'0', u'0', reprint, drugClass, doses, 1);
        } else if (style == u"5"_s) {
            ReportPrintModeRemoved(no, u'0', u'0', reprint, drugClass, doses, 1);
        } else if (style == u"6"_s) {
            PrintPrescriptionByTemplate(no, u'0', u'0', reprint, drugClass, doses, 1);
        } else if (style == u"7"_s) {
            PrintOutpatientPrescriptionReport(PrintMode, no, u"(补打)"_s, u" "_s, u" "_s, u" "_s);
        } else if (style == u"8"_s && mark == u"0"_s) {
            {
                Transaction tx;
                ExecSQLNoCommit(u" update yf_mzcf00 set PFR000=:PFR000 where cflsh0=:CFLSH0"_sql,
                    {{u"PFR000"_s, CurOperatorNo}, {u"CFLSH0"_s, no}});
                tx.Commit();
            }
            PrintOutpatientPrescriptionReport(PrintMode, no, u" "_s, u" "_s, u" "_s, u" "_s);
            if (PrintMode == u"P"_s)
                CountPrescriptionPrint(no);
        }
    };
    once();
    if (GetDelimitedFieldEx(GetSysParam(u"YF_CFDYGSCS2"_s, u"宋体,10,7,14,Y,10,5,Y,N,N"_s) + u","_s, u","_s, 10)
            == u"Y"_s
        && (style == u"4"_s || style == u"6"_s))
        once();
    const QString labelsBy = GetSysParam(u"YF_CFSFDYBGJ"_s, u"N"_s);
    if (labelsBy == u"Y"_s || labelsBy == u"M"_s)
        PrintOutpatientPrescriptionFR3(no, u'0', drugClass);
}

void TfrmYF_MZCFFY::PrintTickedPrescriptions(const QString& Mode)
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    if (!ConfirmYesNo(u"是否打印所勾选处方？"_s, 3))
        return;
    const QString current = TextOf(*QueryMZCF, u"CFLSH0"_s);
    QString ticked;
    JoinCheckedRowValues(dbgMZCF, u"CFLSH0"_s, u"*"_s, ticked);
    for (const QString& no : SplitPrescriptionList(ticked)) {
        PrintOutpatientPrescriptionReport(Mode, no, u" "_s, u" "_s, u" "_s, u" "_s);
        // A preview or a design is no print.
        if (Mode == u"P"_s && PrintMode == u"P"_s)
            CountPrescriptionPrint(no);
    }
    if (IsDigitsOnly(current))
        QueryMZCF->Locate(u"CFLSH0"_s, {current});
}
