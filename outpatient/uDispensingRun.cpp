#include "uDispensingRun.h"

#include "Database.h"
#include "DifPassDllDeclare.h"
#include "ESBServiceEx.h"
#include "Prompt.h"
#include "uBYJJKManager.h"
#include "uCAManager.h"
#include "uDLLDM.h"
#include "uHisGateway.h"
#include "uHostParams.h"
#include "uKVBPTJKManager.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPrescriptionTextSlips.h"
#include "uPubFunction.h"
#include "uWZTJK.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QHash>
#include <QScopeGuard>
#include <stdexcept>

using namespace Qt::StringLiterals;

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

namespace {

QString TextOf(Query& q, const QString& field)
{
    return q.FieldByName(field).AsString();
}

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

QString ErrorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

// The run's boxes go to the service it was given, whatever the module's own service is.
class TPromptScope
{
public:
    explicit TPromptScope(PromptService& service)
        : before_(&Prompt())
    {
        if (before_ != &service)
            SetPromptService(&service);
        else
            before_ = nullptr;
    }
    ~TPromptScope()
    {
        if (before_)
            SetPromptService(before_);
    }
    TPromptScope(const TPromptScope&) = delete;
    TPromptScope& operator=(const TPromptScope&) = delete;

private:
    PromptService* before_;
};

QList<TRxResult> NotReachedYet(const QStringList& numbers)
{
    QList<TRxResult> results;
    for (const QString& no : numbers)
        results.append({no, TRxOutcome::NotReached, {}});
    return results;
}

void Record(QList<TRxResult>& results, const QString& no, TRxOutcome outcome, const QString& reason = {})
{
    for (TRxResult& r : results) {
        if (r.no == no && r.outcome == TRxOutcome::NotReached) {
            r.outcome = outcome;
            r.reason = reason;
            return;
        }
    }
}

} // namespace

void TOutpatientRunSettings::Read()
{
    const auto param = [](const QString& name, const QString& fallback) { return GetSysParam(name, fallback); };
    checkerMode = param(u"YF_CFFYSFSH"_s, u"N"_s);
    siteCode = param(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    askSpecialDiseases = param(u"YF_MZCFFYSFZJFYTS"_s, u"0"_s) == u"1"_s;
    drugUseService = GetSysParam(u"YF_MZCFFYSFHLYY"_s) == u"1"_s;
    drugUseServiceUrl = GetSysParam(u"YS_JCPTURL"_s);
    herbalDecoctionNotice = param(u"YF_ZYJYFDM"_s, u"0"_s) == u"0"_s;
    askToDispense = param(u"YF_SFZJFY"_s, u"Y"_s) == u"N"_s;
    sumAmounts = param(u"YF_MZCFFYSFQFFS"_s, u"0"_s) == u"1"_s;
    printAsk = param(u"YF_PRINTMZCFTS"_s, u"N"_s);
    printStyle = Setting_YF_MZCFSFTD;
    labelsBy = param(u"YF_CFSFDYBGJ"_s, u"N"_s);
    recordDeposits = param(u"YS_ZSDSYSFJY"_s, u"N"_s) == u"Y"_s;
    noSheetFeeCategories = param(u"YF_BDYCFFB"_s, u"N"_s);
    packerTakesSheets = param(u"YS_GJFZGGQYPZL"_s, u"N"_s) != u"Y"_s;
    decoctionQrLabel = param(u"MZPY_ZYDJCFDYEWMBQ"_s, u"N"_s) != u"N"_s;
    decoctionPharmacies = param(u"YF_QYJYSJKYF"_s, u"0"_s);
    endsEarly = param(u"YF_SFARQXZCFFY"_s, u"N"_s) != u"N"_s && param(u"YF_CFFYSFYXQBFY"_s, u"N"_s) != u"Y"_s;
    batchLimit = param(u"YF_YFFYPLFYTS"_s, u"0"_s).toInt();
    reloadDispensed = param(u"YF_MZSGFYCFXXBL"_s, u"0"_s) == u"1"_s;
    interfaceFiles = param(u"YK_QYNBFJK"_s, u"N"_s) == u"Y"_s;
}

TOutpatientDispensingRun::TOutpatientDispensingRun(TOutpatientRunSettings settings, QStringList numbers,
    PromptService& prompt, TDispensingRunView& view, TgtBYJJKManager* machine)
    : settings_(std::move(settings))
    , numbers_(std::move(numbers))
    , prompt_(prompt)
    , view_(view)
    , machine_(machine)
    , results_(NotReachedYet(numbers_))
{ }

int TOutpatientDispensingRun::DispensedCount() const
{
    return int(std::count_if(
        results_.cbegin(), results_.cend(), [](const TRxResult& r) { return r.outcome == TRxOutcome::Dispensed; }));
}

void TOutpatientDispensingRun::Record(const QString& no, TRxOutcome outcome, const QString& reason)
{
    ::Record(results_, no, outcome, reason);
}

QList<TRxResult> TOutpatientDispensingRun::Run()
{
    const TPromptScope prompts(prompt_);
    if (Prepare())
        DispenseEach();
    return results_;
}

bool TOutpatientDispensingRun::CheckEach(QStringList& registrations)
{
    // The checks of each prescription, on their rows read for the whole list at once.
    std::unique_ptr<Query> rows;
    // The row of each number, found once (the first of a number, as a search from the top finds it).
    QHash<QString, Query::Bookmark> rowOf;
    if (!numbers_.isEmpty()) {
        rows = OpenNewQuery(
            u"SELECT CFLSH0,CFZT00,GHH000,GHID00,nvl(instr(BZ0000,'*'),0) BZ0000, nvl(SHBZ00,'N') SHBZ00,"
            "SRRQ00,PYLBBH,DJFSMC FROM VW_YF_MZCFFY WHERE CFLSH0 = any(string_to_array(:LIST, ','))"_sql,
            {{u"LIST"_s, numbers_.join(u',')}});
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const QString no = TextOf(*rows, u"CFLSH0"_s);
            if (!rowOf.contains(no))
                rowOf.insert(no, rows->GetBookmark());
        }
    }
    for (const QString& no : numbers_) {
        if (settings_.doctorCASignRequired) {
            if (DoctorCALoggedIn == u"0"_s) {
                ShowWarn(u"CA认证不成功无法签名,请重新认证！"_s);
                return false;
            }
            SignWithDoctorCA(no, QString::number(CurOperatorNo));
            SignWithDoctorCA(no,
                QueryFirstValue(u" select ygbh00 from bm_ygbm00 where xkh000=:XKH000"_sql,
                    {{u"XKH000"_s, settings_.preparerCardNo}}));
            if (DoctorCALoggedIn == u"0"_s)
                return false;
        }
        if (settings_.askSpecialDiseases) {
            const QString names = GetSpecialDiseaseNames(no);
            if (!names.isEmpty() && !ConfirmYesNo(u"该病人为["_s + names + u"]特殊病种病人，是否进行发药"_s, 3))
                return false;
        }
        // A number the list read found no row for is read alone, as the checks always read it.
        std::unique_ptr<Query> alone;
        Query* rx = rows.get();
        if (const auto row = rowOf.constFind(no); row != rowOf.cend()) {
            rows->GotoBookmark(*row);
        } else {
            alone = OpenNewQuery(u"SELECT CFZT00,GHH000,GHID00,nvl(instr(BZ0000,'*'),0) BZ0000, nvl(SHBZ00,'N') SHBZ00,"
                                 "SRRQ00,PYLBBH,DJFSMC FROM VW_YF_MZCFFY WHERE CFLSH0=:CFLSH0"_sql,
                {{u"CFLSH0"_s, no}});
            rx = alone.get();
        }
        const QString registration = TextOf(*rx, u"GHID00"_s);
        if (!registration.isEmpty() && !registrations.contains(registration))
            registrations << registration;
        if (!PrescriptionMayBeDispensed(
                *rx, no, settings_.siteCode, settings_.identifiedByCard, [this] { view_.FocusList(); }))
            return false;
        if (settings_.drugUseService) {
            if (settings_.drugUseServiceUrl.isEmpty()) {
                ShowMsg(u"未配置集成平台合理用药服务器地址"_s);
                return false;
            }
            const QString request = GetDrugUseEsbContent(no, u"0"_s, CurDeptHospitalId.toDouble());
            const ReturnData answer
                = GetServicePortType(true, settings_.drugUseServiceUrl)
                      ->ServiceApply(u"engineAsync"_s, request, u"XML"_s, QString(), u"HIS"_s, QString());
            if (answer.Code == u"1"_s) {
                const QString warnings = FormatDrugUseWarnings(answer.Message);
                if (!warnings.isEmpty() && !ConfirmYesNo(warnings + u"是否强制保存?"_s, 3))
                    return false;
            }
            if (TextOf(*rx, u"PYLBBH"_s) == u"中草药"_s && TextOf(*rx, u"DJFSMC"_s) == u"院方代煎"_s
                && settings_.herbalDecoctionNotice)
                ShowMsg(u"该处方是院方代煎处方，请收取代煎费用!"_s);
        }
    }
    return true;
}

bool TOutpatientDispensingRun::Prepare()
{
    // The amounts are summed under the patient's account lock, when the card pays (below).
    const bool sumAmounts = settings_.prepaidBalance > 0 || settings_.sumAmounts;
    QStringList registrations; // of the run, in list order
    if (!CheckEach(registrations))
        return false;

    // The dispenser and the confirmation: still before anything is written.
    if (!ConfirmDispenser(dispenser_))
        return false;
    if (!numbers_.isEmpty() && settings_.askToDispense && !ConfirmYesNo(u"是否发药?"_s, 3))
        return false;
    if (!view_.CheckerGiven(settings_.checkerMode))
        return false;

    // Money: the prepaid card pays what the account lacks for the run (its prescriptions' own share and the
    // service and TCM fees of every registration of the run), then those fees are charged.
    view_.PrescriptionStarted();
    if (sumAmounts
        && !SettlePrepaidPayment(
            settings_.accountPatientId, settings_.prepaidBalance, numbers_, TRunFees::ServiceAndTcmFees))
        return false;
    for (const QString& registration : registrations) {
        ChargePharmacyServiceFee(registration, settings_.accountPatientId);
        ChargeTcmSyndromeFee(registration, settings_.accountPatientId);
    }

    // The print decision.
    if (settings_.printStyle == u"8"_s && settings_.printButtonPrints) {
        printDecision_ = u"N"_s;
    } else if (settings_.printAsk == u"M"_s && !numbers_.isEmpty()) {
        if (ConfirmYesNo(u"是否打印处方?"_s, 3))
            agreedToPrint_ = true;
        else
            printDecision_ = u"N"_s;
    } else if (settings_.printAsk == u"Y"_s && !numbers_.isEmpty()) {
        if (settings_.queueChosen || !ConfirmYesNo(u"是否打印处方?"_s, 3))
            printDecision_ = u"N"_s;
    }
    return true;
}

// What the prescriptions of one run share: read once before the first, counted as they go.
struct TOutpatientDispensingRun::TEachState
{
    TEachState(const TOutpatientRunSettings& s, const QStringList& numbers, bool agreedToPrintAtStart)
        : count(int(numbers.size()))
        , herbalPharmacy(CurDeptName.contains(u"中药"_s))
        , labelPrints(s.labelsBy == u"Y"_s || s.labelsBy == u"M"_s)
        , separateLabel(GetDictValue(u"药房报表个性化配置"_s, u"SFXDYBGJ"_s, u"0"_s))
        , labelMode(GetDictValue(u"药房报表个性化配置"_s, u"PrintMZPY_FYBQ2"_s, PrintMode))
        , deptNo(QString::number(PharmacyDeptNo))
        // What each prescription's steps read, the conversion right and entry of the patient, and whether
        // the preparer's certificate login is checked.
        , runRows(ReadRunRows(numbers))
        , conversionApplies(PatientConversionApplies(s.patientId))
        , preparerLoginChecked(s.caSigning && GetDictValue(u"CA认证接口配置"_s, u"CA_QYPYYMS"_s, u"0"_s) == u"1"_s)
        , agreedToPrint(agreedToPrintAtStart && s.printAsk == u"M"_s)
        , mode(s.queueMode)
        , queueOn(mode == 1 || mode == 2)
    {
        if (labelMode != u"P"_s && labelMode != u"V"_s && labelMode != u"D"_s)
            labelMode = PrintMode;
    }

    const int count;
    const bool herbalPharmacy;
    const bool labelPrints;
    const QString separateLabel;
    QString labelMode;
    const QString deptNo;
    const QHash<QString, TRunRow> runRows;
    const bool conversionApplies;
    const bool preparerLoginChecked;
    const bool agreedToPrint;
    const int mode;
    const bool queueOn;
    StoredProc dispensing {u"SP_YF_MZCFCL"_s, HisDatabase()};
    int dispensed = 0;
    QString batch = u"0"_s;
    QStringList queued;
    QStringList printed; // counted in one statement when the run ends
    bool finished = false;
};

void TOutpatientDispensingRun::CountPrints(TEachState& e)
{
    const QStringList done = e.printed;
    e.printed.clear();
    CountPrescriptionPrints(done);
}

void TOutpatientDispensingRun::UpdateQueueRows(const TEachState& e)
{
    if (e.queued.isEmpty() || !e.queueOn)
        return;
    Transaction tx;
    if (printDecision_ == u"Y"_s) {
        ExecSQLNoCommit(u"update YF_CFDL00 set ZT0000='1',PHDYCS=nvl(PHDYCS,0)+1,"
                        "DYRQ00=to_char(sysdate(),'YYYYMMDD'),DYSJ00=to_char(sysdate(),'HH24:MI:SS') "
                        "where CFLSH0 = any(string_to_array(:LIST, ','))"_sql,
            {{u"LIST"_s, e.queued.join(u',')}});
    } else {
        ExecSQLNoCommit(u"update YF_CFDL00 set PHDYCS=nvl(PHDYCS,0)+1 "
                        "where CFLSH0 = any(string_to_array(:LIST, ','))"_sql,
            {{u"LIST"_s, e.queued.join(u',')}});
    }
    tx.Commit();
}

void TOutpatientDispensingRun::ListAgain()
{
    view_.ListAgain(settings_.reloadDispensed ? u"1"_s : u"0"_s);
}

// The end of the run: its print counts and queue rows, then the patient's list once.
void TOutpatientDispensingRun::FinishQueue(TEachState& e)
{
    if (e.finished)
        return;
    e.finished = true;
    CountPrints(e);
    UpdateQueueRows(e);
    if (e.dispensed > 0)
        ListAgain();
}

void TOutpatientDispensingRun::DispenseEach()
{
    const TOutpatientRunSettings& s = settings_;
    TEachState e(s, numbers_, agreedToPrint_);
    bool stopped = false;
    view_.EachStarts(e.count);
    try {
        for (int k = 1; k <= e.count; ++k) {
            const TStepEnd end = DispenseOne(e, k);
            if (end == TStepEnd::RunLeft)
                return;
            if (end == TStepEnd::RunStopped) {
                stopped = true;
                break;
            }
            view_.PrescriptionEnded();

            if (s.endsEarly && (s.batchLimit > k) != s.allMode) {
                FinishQueue(e);
                view_.EndedEarly();
                break;
            }
            if (k == e.count)
                FinishQueue(e);
            // The list of the patient is read again once, when the run ends; the lamps stand for it only
            // where the list would not have been read again.
            view_.BetweenPrescriptions(k < e.count && !(k < s.rowsAtStart && e.dispensed > 0));
            // "取消" ends the run between two prescriptions, as a stop there does.
            if (k < e.count && view_.Cancelled(k)) {
                stopped = true;
                break;
            }
        }
    } catch (...) {
        // What was printed is counted even when the run ends on an error; a second error goes to the log,
        // the first one on up.
        try {
            CountPrints(e);
        } catch (const std::exception& ex) {
            WriteLog(u"处方打印次数未能记录: "_s + QString::fromUtf8(ex.what()));
        }
        throw;
    }

    // A stop after some prescriptions were dispensed: theirs stays done.
    if (stopped)
        FinishQueue(e);
}

TOutpatientDispensingRun::TStepEnd TOutpatientDispensingRun::DispenseOne(TEachState& e, int k)
{
    const TOutpatientRunSettings& s = settings_;
    const QString& no = numbers_[k - 1];
    const TRunRow row = e.runRows.value(no);
    if (!ContinueDespiteQueueState(QString::number(row.queueState)))
        return TStepEnd::RunStopped;
    view_.PrescriptionStarted();
    const QString conversion = AskPatientConversion(e.conversionApplies);
    if (e.preparerLoginChecked && !TheCAManager()->CheckSignerLoggedIn(s.preparerNo))
        return TStepEnd::RunStopped;
    if (e.batch == u"0"_s)
        e.batch = QString::number(GetSequenceNextVal(u"SQ_YF_MZCF00_KFPC00"_s));

    // The prescription's own writes are kept together or not at all. A row another workstation holds,
    // or a deposit that cannot be written, stops the run; a refusal of the dispensing itself is shown
    // and the run goes on with the next prescription.
    bool reachedProcedure = false;
    try {
        Transaction tx(Transaction::Kind::Whole);
        // The batch and the checker in one write; the database's own error comes back here, not as a
        // box of its own.
        std::optional<QString> checker;
        if (s.checkerMode == u"Y"_s || s.checkerMode == u"M"_s)
            checker = s.checkerNo;
        const TStatement header = DispensingHeaderUpdate(no, e.batch, checker, QString());
        ExecSQLOnNewQuery(header.sql, header.params);
        if (s.recordDeposits)
            RecordDepositOrFail(no);
        reachedProcedure = true;
        RunDispensingProcedure(e.dispensing, no, dispenser_, conversion, s.preparerNo);
        tx.Commit();
    } catch (const std::exception& ex) {
        if (const auto* db = dynamic_cast<const DbError*>(&ex); db && IsConnectionLost(*db))
            throw;
        if (!reachedProcedure) {
            Record(no, TRxOutcome::Stopped, ErrorText(ex));
            CountPrints(e);
            UpdateQueueRows(e);
            ShowPartWayStop(e.dispensed, no, ex);
            ListAgain();
            return TStepEnd::RunLeft;
        }
        Record(no, TRxOutcome::Refused, ErrorText(ex));
        RollBackFailedStep();
        return TStepEnd::Next;
    }

    Record(no, TRxOutcome::Dispensed);
    view_.PrescriptionDispensed();
    ++e.dispensed;
    try {
        if (!AfterDispensed(e, k, row, conversion))
            return TStepEnd::RunStopped;
    } catch (const std::exception&) {
        RollBackFailedStep();
    }
    return TStepEnd::Next;
}

// The machine, the signature, the queue, the prints, the interface file and the decoction order of a
// dispensed prescription; false when the decoction order stops the run.
bool TOutpatientDispensingRun::AfterDispensed(TEachState& e, int k, const TRunRow& row, const QString& conversion)
{
    const TOutpatientRunSettings& s = settings_;
    const QString& no = numbers_[k - 1];
    if (machine_)
        machine_->SendOutpatientDispenseEvent(no, false);
    if (s.caSigning)
        TheCAManager()->SignPrescription(no, u"0"_s);
    if (row.sharedMark == u"3"_s && e.mode == 0)
        PushSharedPharmacyDispenser(no);
    if (row.queueState == -1 && e.queueOn) {
        e.queued << no;
        if (QueuePrescriptionForPreparation(no, e.mode, CurDeptName) == 1) {
            if (QueryFirstValue(u" select count(1) from YF_CFDL00 where cflsh0 = :CFLSH0"_sql, {{u"CFLSH0"_s, no}})
                == u"0"_s) {
                if (!ConfirmYesNo(u"处方排队失败,是否继续打印处方?"_s, 3))
                    printDecision_ = u"N"_s;
            } else {
                printDecision_ = e.agreedToPrint ? u"Y"_s : u"N"_s;
            }
        } else if (!e.agreedToPrint && !ConfirmYesNo(u"处方排队失败,是否继续打印处方?"_s, 3)) {
            printDecision_ = u"N"_s;
        }
    }
    if (conversion == u"N"_s)
        PrintDispensed(e, k, row);
    if (s.interfaceDirOk && s.interfaceFiles)
        WriteInterfaceFile(no);
    if (e.deptNo == MzpyPharmacyDeptNo && row.kind == u"全成分"_s)
        RequestGranuleInterfaceWrite(no, QString());
    if (QString(u","_s + s.decoctionPharmacies + u","_s).contains(QString(u","_s + e.deptNo + u","_s))
        && row.kind == u"代煎"_s) {
        if (!DispatchDecoctionByPrescription(e.deptNo, no, u"0"_s, u"0"_s, u"0"_s))
            return false;
        PrintDecoctionVouchers(no);
    }
    return true;
}

void TOutpatientDispensingRun::PrintDispensed(TEachState& e, int k, const TRunRow& row)
{
    const TOutpatientRunSettings& s = settings_;
    const QString& no = numbers_[k - 1];
    const bool queuedBefore = row.queueState != -1;
    if (s.noSheetFeeCategories != u"N"_s && s.noSheetFeeCategories.split(u',').contains(row.feeCategory))
        printDecision_ = u"N"_s;
    if (!s.packerTakesSheets && !queuedBefore && s.usesPackingMachine && e.queueOn)
        printDecision_ = u"N"_s;
    const bool herbalLines = e.herbalPharmacy && row.herbalLines;
    const auto label = [&] { PrintDispensingLabelReport(e.labelMode, no); };
    if (printDecision_ != u"Y"_s) {
        if (e.herbalPharmacy && e.labelPrints && !queuedBefore && (e.queueOn || s.labelsBy == u"M"_s))
            PrintBgjLabelReport(PrintMode, no);
        return;
    }
    if (e.separateLabel == u"1"_s && e.labelPrints && (!e.herbalPharmacy || herbalLines))
        label();
    if (s.decoctionQrLabel && e.mode == 0)
        PrintDecoctionQrLabelReport(PrintMode, no, row.kind, u"3"_s);
    PrintOutpatientPrescriptionReport(PrintMode, no, QString::number(e.count), QString::number(k), u" "_s, u" "_s);
    if (e.labelPrints) {
        if (!e.herbalPharmacy) {
            if (!queuedBefore && s.usesPackingMachine && (e.queueOn || s.labelsBy == u"M"_s))
                PrintBgjLabelReport(PrintMode, no);
            PrintPrescriptionLabelSheetReport(PrintMode, no);
            if (e.separateLabel != u"1"_s)
                label();
        } else {
            if (e.separateLabel != u"1"_s && herbalLines)
                label();
            if (!queuedBefore && e.queueOn)
                PrintBgjLabelReport(PrintMode, no);
        }
    }
    if (PrintMode == u"P"_s)
        e.printed << no;
}

TNarcoticDispensingRun::TNarcoticDispensingRun(
    TNarcoticRunSettings settings, QStringList numbers, PromptService& prompt)
    : settings_(std::move(settings))
    , numbers_(std::move(numbers))
    , prompt_(prompt)
    , results_(NotReachedYet(numbers_))
{ }

bool TNarcoticDispensingRun::PayShortfall()
{
    // The account is held before the amount is worked out: a second workstation waits and then owes nothing.
    // The run charges the service fee of its registrations, no TCM syndrome fee.
    Transaction tx;
    const QString& patient = settings_.patientId;
    const TPrepaidDecision decision
        = HoldPrepaidPayment(tx, patient, settings_.prepaidBalance, numbers_, TRunFees::ServiceFee);
    if (decision.kind != TPrepaidDecision::Pay)
        return decision.kind != TPrepaidDecision::Short;
    // A refused payment is shown by the call and rolled back here; the run goes on.
    const pTransinf paid = PayDueFromPrepaidCard(patient.toDouble(), decision.amount);
    if (paid.Result != 0) {
        tx.Rollback();
        return true;
    }
    CreditPrepaidPayment(patient, decision, paid, numbers_, TRunFees::ServiceFee);
    tx.Commit();
    settings_.prepaidBalance = SafeStrToFloat(GetDelimitedItem(ShortTextToString(paid.AnswerC), u","_s, 3, u"0"_s));
    return true;
}

QList<TRxResult> TNarcoticDispensingRun::Run()
{
    const TPromptScope prompts(prompt_);
    if (settings_.sumAmounts && !PayShortfall())
        return results_;
    // Asked before the service fee is charged, so that this stop leaves nothing charged or locked.
    if (settings_.preparerLoginChecked && !TheCAManager()->CheckSignerLoggedIn(settings_.preparerNo))
        return results_;

    // Each prescription on its own; the service fee goes with the first one dispensed.
    const int count = int(numbers_.size());
    batch_ = QString::number(GetSequenceNextVal(u"SQ_YF_MZCF00_KFPC00"_s));
    QStringList feesDue = settings_.registrations;
    for (int k = 1; k <= count; ++k) {
        if (!DispenseOne(numbers_[k - 1], k, count, feesDue))
            break;
    }
    return results_;
}

bool TNarcoticDispensingRun::DispenseOne(const QString& no, int ordinal, int count, QStringList& feesDue)
{
    const bool site24 = settings_.site == u"24"_s;
    try {
        {
            Transaction tx(Transaction::Kind::Whole);
            // The service fee is charged in the transaction of the first prescription dispensed: one that
            // fails takes the charge back with it and the next charges it again. A refusal was shown and
            // ends the run.
            try {
                for (const QString& registration : feesDue)
                    ChargePharmacyServiceFee(registration, settings_.patientId);
            } catch (const SilentAbort&) {
                ::Record(results_, no, TRxOutcome::Stopped);
                return false;
            }
            // The batch is written only now that every check has passed, and goes with this prescription; the
            // checker and the narcotic number in the same write. The number typed belongs to one
            // prescription; a later one of the run is not given an empty one.
            std::optional<QString> checker;
            if (!settings_.checkerNo.isEmpty())
                checker = settings_.checkerNo;
            const TStatement header
                = DispensingHeaderUpdate(no, batch_, checker, site24 ? settings_.narcoticNo : QString());
            ExecSQLNoCommit(header.sql, header.params);
            if (site24) {
                const TStatement identity = PatientIdentityUpdate(settings_.identityPatientId, settings_.identityNo);
                ExecSQLNoCommit(identity.sql, identity.params);
            }
            if (GetSysParam(u"YS_ZSDSYSFJY"_s, u"N"_s) == u"Y"_s) {
                try {
                    RecordDepositOrFail(no);
                } catch (const TDepositFailed& e) {
                    tx.Rollback();
                    ::Record(results_, no, TRxOutcome::Stopped, QString::fromUtf8(e.what()));
                    ShowError(u"插入寄存表时出错."_s);
                    return false;
                }
            }
            StoredProc dispensing(u"SP_YF_MZCFCL"_s, HisDatabase());
            RunDispensingProcedure(dispensing, no, settings_.dispenser, std::nullopt, settings_.preparerNo);
            tx.Commit();
        }
        feesDue.clear();
        ::Record(results_, no, TRxOutcome::Dispensed);
        ShowMsg(u"发药成功!"_s);

        if (settings_.caSigning)
            TheCAManager()->SignPrescription(no, u"0"_s);
        if (site24)
            settings_.narcoticNo.clear();
        if (ConfirmYesNo(u"是否打印处方?"_s, 3)) {
            PrintOutpatientPrescriptionReport(
                PrintMode, no, QString::number(count), u" "_s, u" "_s, QString::number(ordinal));
            if (GetSysParam(u"YF_CFSFDYBGJ"_s, u"N"_s) == u"Y"_s && ConfirmYesNo(u"是否打印处方【标签汇总单】?"_s, 3)) {
                PrintPrescriptionLabelSheetReport(u"P"_s, no);
                PrintDispensingLabelReport(u"P"_s, no);
            }
            // A preview is no print.
            if (PrintMode == u"P"_s)
                CountPrescriptionPrint(no);
        }
    } catch (const std::exception& e) {
        ::Record(results_, no, TRxOutcome::Refused, ErrorText(e));
        RollBackFailedStep();
    }
    return true;
}
