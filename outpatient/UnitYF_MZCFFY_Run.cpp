// The dispensing run of the outpatient dispensing window: the checks before anything is written, the
// payment of what is still due, then each prescription in turn (batch, dispensing, machine, signature,
// queue, prints, interface file, decoction order), and the prints and reprints of the window.

#include "UnitYF_MZCFFY.h"

#include "DataGrid.h"
#include "Database.h"
#include "DifPassDllDeclare.h"
#include "ESBServiceEx.h"
#include "InputEditBDE.h"
#include "Prompt.h"
#include "UnitYF_UserCheck.h"
#include "uBYJJKManager.h"
#include "uCAManager.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uDispensingRun.h"
#include "uGridHelpers.h"
#include "uHisGateway.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uKVBPTJKManager.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPrescriptionStylePrint.h"
#include "uPrescriptionTextSlips.h"
#include "uPrescriptionWrites.h"
#include "uPubFunction.h"
#include "uRunProgress.h"
#include "uWZTJK.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QScopeGuard>
#include <QToolButton>
#include <stdexcept>

using namespace Qt::StringLiterals;

// Lets the run talk back to the window: TOutpatientDispensingRun is given this view, whose
// overrides list the patient again, move the focus, show progress and set the form's flags. Being
// nested, the class reaches the form's private members; it keeps only a reference, so the form has
// to outlive it.
class TfrmYF_MZCFFY::RunView : public TDispensingRunView
{
public:
    explicit RunView(TfrmYF_MZCFFY& form);
    ~RunView() override;
    void ListAgain(const QString& kind) override;
    void FocusList() override;
    bool CheckerGiven(const QString& checkerMode) override;
    void EachStarts(int count) override;
    void PrescriptionStarted() override;
    void PrescriptionDispensed() override;
    void PrescriptionEnded() override;
    void EndedEarly() override;
    void BetweenPrescriptions(bool showLamps) override;
    bool Cancelled(int k) override;

private:
    TfrmYF_MZCFFY& form_;
    // Null until EachStarts has run; Cancelled answers false while it is null.
    std::unique_ptr<TRunProgress> progress_;
    QString examDepartments_; // of the reminder after each prescription, read once a run
};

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
        JoinSelectedRowValuesLimited(
            grid, u"CFLSH0"_s, u"*"_s, GetSysParam(u"YF_YFFYPLFYTS"_s, u"0"_s).toInt(), chosen);
    else
        JoinCheckedRowValues(grid, u"CFLSH0"_s, u"*"_s, chosen);
    // Noted before the current row is filled in: afterwards a fallback row looks just like a
    // single ticked one.
    if (currentOnly)
        *currentOnly = chosen.isEmpty();
    if (chosen.isEmpty())
        chosen = TextOf(*list, u"CFLSH0"_s).trimmed() + u"*"_s;
    // Here the selection, its limit and the fallback are dropped and the list is rebuilt from the
    // review states. Rows 11, 12 and 13 with SQSFZT empty, "1" and "2" give "11*13*"; if no row
    // passes, the list stays empty.
    if (allMode && perPrescription) {
        chosen.clear();
        // The scan moves the dataset's cursor, so the row is bookmarked and restored:
        // DispensePrescriptions goes on to read the current row's fields. Controls are disabled so
        // that the grids do not follow each step.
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

// CheckSuspendedDrugs calls this before the run has tested for an empty list, hence the guard for
// a closed or empty dataset.
QStringList ChosenPrescriptions(TDataGrid* grid, Query* list, bool allMode, bool perPrescription)
{
    if (!list->Active() || list->IsEmpty())
        return {};
    return SplitPrescriptionList(ChosenPrescriptionList(grid, list, allMode, perPrescription));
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
    // The rows are selected first because in this mode the list is built from the grid's
    // selection, not from the ticks.
    dbgMZCF->selectAll();
    DispensePrescriptions(true);
}

// Gives -1 when the queue box is hidden. isVisibleTo judges the box relative to this form, so the
// form itself not being on screen does not count as hidden.
int TfrmYF_MZCFFY::QueueMode() const
{
    return CxCbox_PHYX->isVisibleTo(const_cast<TfrmYF_MZCFFY*>(this)) ? CxCbox_PHYX->currentIndex() : -1;
}

// Uses the same choice as the run: DispenseAllMode is already set and held rows are already
// unticked when DispensePrescriptions calls it. A refusal moves the line grid to column 8.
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
    // The leading :: selects the free function; without it the member would call itself without
    // end.
    return ::CheckInterfaceDirectory();
}

QString TfrmYF_MZCFFY::AskPatientConversion()
{
    return ::AskPatientConversion(CurrentPatientId);
}

// Takes the tick off prescriptions whose pre-review state does not pass, so they drop out of the
// run's list. If that removes the last tick, ChosenPrescriptionList falls back to the current row,
// which DispensePrescriptions then checks by itself.
void TfrmYF_MZCFFY::UntickHeldPrescriptions()
{
    TGridColumn* tick = dbgMZCF->Column(0);
    const QList<int> ticked = dbgMZCF->CheckedRecords(tick);
    if (ticked.isEmpty())
        return;
    QList<int> held;
    const Query::Bookmark here = QueryMZCF->GetBookmark();
    QueryMZCF->DisableControls();
    // Counts rows from 0 in dataset order to match the indexes of CheckedRecords. With rows 0 and
    // 2 ticked and only row 2 in state "1", held becomes {2}; the unticking waits until the cursor
    // is back.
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
    // Resets the mode on every return and on an exception; a mode left on would make later choices
    // use the selection instead of the ticks.
    const auto clearMode = qScopeGuard([this] { DispenseAllMode = false; });
    const TRunBusyCursor busy(this);

    // Checks: the first that fails ends the run with nothing written
    if (!PreparerChosen(IEdt_pfr))
        return;
    const bool preReviewOn = PreReviewSystemOn();
    const bool perPrescription = preReviewOn && GetDictValueList(u"是否合理用药"_s) == u"1"_s;
    // Without review per prescription the patient is judged as a whole: state 1 or 2 stops the
    // run, any other answer lets it go on.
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
    // A filled HealthCardOrderNo skips both card checks. Otherwise YF_SFDKFY "1" demands that a
    // card has been read, and YF_SFPDICK, on by default, demands that a read card match the
    // patient listed.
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
    // A current row taken for want of ticks has not been through UntickHeldPrescriptions, so its
    // state is tested here.
    if (currentOnly && perPrescription && !PreReviewPasses(TextOf(*QueryMZCF, u"SQSFZT"_s))) {
        ShowMsg(TextOf(*QueryMZCF, u"CFLSH0"_s) + u"的合理用药状态："_s + TextOf(*QueryMZCF, u"HLYYZT"_s)
            + u",不允许发药"_s);
        return;
    }
    // Counted before the run, because the patient can be listed again during it through ListAgain.
    const int rowsAtStart = QueryMZCF->RecordCount();
    const QStringList numbers = SplitPrescriptionList(list);

    TOutpatientRunSettings settings;
    settings.Read();
    settings.patientId = CurrentPatientId;
    settings.accountPatientId = TextOf(*QueryMZCF, u"BRID00"_s);
    settings.prepaidBalance = PrepaidCardBalance;
    settings.identifiedByCard = AccountSource != 0;
    settings.allMode = AllMode;
    settings.rowsAtStart = rowsAtStart;
    settings.preparerNo = PreparerNo(IEdt_pfr);
    // Mode "Y" takes the checker remembered in checkerNo_, mode "M" the second value of the
    // checker lookup, or an empty text if the lookup holds fewer than two. In other modes the
    // number is not set here.
    if (settings.checkerMode == u"Y"_s)
        settings.checkerNo = checkerNo_;
    else if (settings.checkerMode == u"M"_s)
        settings.checkerNo = IEdt_SHR->ResultValues.size() > 1 ? IEdt_SHR->ResultValues[1] : QString();
    settings.queueMode = QueueMode();
    const QString queueText = CxCbox_PHYX->currentText();
    settings.queueChosen = queueText == u"普通排号"_s || queueText == u"优先排号"_s;
    settings.printButtonPrints = TBtnPrint->text() == u"打印(&P)"_s;
    settings.interfaceDirOk = interfaceDirOk;
    settings.caSigning = btnScan->isVisibleTo(this);
    settings.usesPackingMachine = UsesPackingMachine;
    settings.doctorCASignRequired = DoctorCASignRequired == u"Y"_s;
    settings.preparerCardNo = PreparerCardNo;

    // The view is declared before the run that is given it, so it is destroyed after it.
    RunView view(*this);
    TOutpatientDispensingRun run(settings, numbers, Prompt(), view, OutpatientMachineManager.get());
    // Writes the card balance back even if Run throws. The guard stands after the run it refers
    // to, so it fires while the run still exists.
    const auto keepBalance = qScopeGuard([&] { PrepaidCardBalance = run.PrepaidBalance(); });
    const QList<TRxResult> results = run.Run();
    // A run stopped part-way has said so and listed the patient again.
    const bool stoppedPartWay = std::any_of(
        results.cbegin(), results.cend(), [](const TRxResult& r) { return r.outcome == TRxOutcome::Stopped; });
    // With two prescriptions dispensed and a third stopped, the count is 2 but no success message
    // appears.
    if (run.DispensedCount() > 0 && !stoppedPartWay) {
        ShowMsg(u"发药成功!"_s);
        if (cxgbDFYList->isVisibleTo(this))
            RefreshDispensingQueue();
    }
}

TfrmYF_MZCFFY::RunView::RunView(TfrmYF_MZCFFY& form)
    : form_(form)
{ }

TfrmYF_MZCFFY::RunView::~RunView() = default;

void TfrmYF_MZCFFY::RunView::EachStarts(int count)
{
    progress_ = std::make_unique<TRunProgress>(&form_, count, true);
    examDepartments_ = ExamReminderDepartments();
}

void TfrmYF_MZCFFY::RunView::ListAgain(const QString& kind)
{
    // The list and its lines are closed and opened again, each reset of a grid fitting its columns: the
    // widths are laid out once, when the list stands.
    for (TDBGridEh* grid : {form_.dbgMZCF, form_.dbgCFMX})
        grid->BeginColumnBatch();
    const auto laidOut = qScopeGuard([this] {
        for (TDBGridEh* grid : {form_.dbgMZCF, form_.dbgCFMX})
            grid->EndColumnBatch();
    });
    form_.LoadPatientPrescriptions(form_.CurrentPatientId, kind);
}

void TfrmYF_MZCFFY::RunView::FocusList()
{
    form_.dbgMZCF->setFocus();
}

bool TfrmYF_MZCFFY::RunView::CheckerGiven(const QString& checkerMode)
{
    return ::CheckerGiven(checkerMode, form_.IEdt_SHR);
}

void TfrmYF_MZCFFY::RunView::PrescriptionStarted()
{
    form_.DispensedSomething = false;
}

void TfrmYF_MZCFFY::RunView::PrescriptionDispensed()
{
    form_.DispensedSomething = true;
}

void TfrmYF_MZCFFY::RunView::PrescriptionEnded()
{
    form_.ExamReminderShown = false;
}

void TfrmYF_MZCFFY::RunView::EndedEarly()
{
    form_.RemindPendingExaminationsIn(examDepartments_);
}

void TfrmYF_MZCFFY::RunView::BetweenPrescriptions(bool showLamps)
{
    form_.CollectReminderShown = false;
    if (showLamps)
        form_.ShowPendingPharmacyLamps();
    form_.dbgMZCF->setFocus();
    form_.RemindPendingExaminationsIn(examDepartments_);
}

bool TfrmYF_MZCFFY::RunView::Cancelled(int k)
{
    return progress_ && progress_->Done(k);
}

void TfrmYF_MZCFFY::TBtnPrintClick()
{
    if (QueryCFMX->IsEmpty())
        return;
    const QString no = TextOf(*QueryMZCF, u"CFLSH0"_s);
    auto head = OpenNewQuery(u"SELECT YPDLBH,ZYDJS0 FROM YF_MZCF00 WHERE CFLSH0=:CFLSH0"_sql, {{u"CFLSH0"_s, no}});
    // Any caption other than 打印(&P) makes this a reprint, mark "1". Style "8" prints nothing
    // through the lambda below in that case, and styles other than "7" and "8" receive the mark in
    // their arguments.
    const QString mark = TBtnPrint->text() != u"打印(&P)"_s ? u"1"_s : u"0"_s;
    const QChar reprint = mark.at(0);
    const QString classText = TextOf(*head, u"YPDLBH"_s);
    const QChar drugClass = classText.isEmpty() ? u'0' : classText.at(0);
    const int doses = TextOf(*head, u"ZYDJS0"_s).toInt();
    const QString style = Setting_YF_MZCFSFTD;
    const auto once = [&] {
        // This window prints styles "7" and "8" through the report print; the others as every window does.
        if (style == u"7"_s) {
            PrintOutpatientPrescriptionReport(PrintMode, no, u"(补打)"_s, u" "_s, u" "_s, u" "_s);
        } else if (style == u"8"_s) {
            if (mark != u"0"_s)
                return;
            RecordPreparer(no, CurOperatorNo);
            PrintOutpatientPrescriptionReport(PrintMode, no, u" "_s, u" "_s, u" "_s, u" "_s);
            if (PrintMode == u"P"_s)
                CountPrescriptionPrint(no);
        } else {
            PrintOutpatientPrescriptionByStyle(style, {no, u'0', reprint, drugClass, doses, 1});
        }
    };
    once();
    // Styles "4" and "6" get a second copy when the parameter's field asks for it with "Y"; the
    // default text asks for none. The added comma closes the last field.
    if (GetDelimitedFieldEx(GetSysParam(u"YF_CFDYGSCS2"_s, u"宋体,10,7,14,Y,10,5,Y,N,N"_s) + u","_s, u","_s, 10)
            == u"Y"_s
        && (style == u"4"_s || style == u"6"_s))
        once();
    const QString labelsBy = GetSysParam(u"YF_CFSFDYBGJ"_s, u"N"_s);
    if (labelsBy == u"Y"_s || labelsBy == u"M"_s)
        PrintOutpatientPrescriptionFR3(no, u'0', drugClass);
}

// Works on the ticks alone, with no fallback to the current row, so after a yes with nothing
// ticked nothing is printed.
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
    // Puts the cursor back on the prescription that was current before the ticks were gathered; a
    // number that is not all digits is not searched for.
    if (IsDigitsOnly(current))
        QueryMZCF->Locate(u"CFLSH0"_s, {current});
}
