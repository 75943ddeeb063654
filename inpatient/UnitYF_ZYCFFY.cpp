/*
 * Dispenses inpatient prescriptions on top of the shared inpatient dispensing form, adding its own
 * columns, a pending-charge panel and a way to dispense the whole list at once. Choosing a patient
 * sets PatientChosenFlag to Y, which btn_QBFYClick demands; showing the form or refreshing puts it
 * back to N. Dispensing everything checks the balance and then goes through TBtnAddClick, which
 * hands the numbers from ChosenNumbers to a TInpatientDispensingRun. The panel is recalculated
 * when a patient is chosen, the row moves or its check box is clicked.
 */
#include "UnitYF_ZYCFFY.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "GridDisplay.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The value itself is not used: initialising it runs RegisterForm when the module's statics are
// set up, before any code asks for the form.
const bool registeredTfrmYF_ZYCFFY = RegisterForm<TfrmYF_ZYCFFY>();

} // namespace

TfrmYF_ZYCFFY::TfrmYF_ZYCFFY(QWidget* parent)
    : TInpatientDispensingForm(parent, false)
{
    setObjectName(u"frmYF_ZYCFFY"_s);
    setWindowTitle(u"住院处方发药"_s);
    btn_QBFY = MakeTextButton(ToolBar1, u"btn_QBFY"_s, u"全部发药(F5)"_s);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnHelp = MakeToolButton(ToolBar1, u"TBtnHelp"_s, TToolButtonKind::Help);
    CheBSFQY = Named<QCheckBox>(u"CheBSFQY"_s, u"   是否抢药"_s, ToolBar1);
    ckWJZ = Named<QCheckBox>(u"ckWJZ"_s, u"待记账金额"_s, ToolBar1);
    LayOutToolBar(ToolBar1,
        {TBtnReadCard, BtnRefresh, btnFilter, TBtnAdd, btn_QBFY, TBtnPrint, TBtnHelp, TBtnExit, CheBSFQY, ckWJZ});

    plWJZ = Named<QWidget>(u"plWJZ"_s, Panel1);
    auto* pending = new QHBoxLayout(plWJZ);
    pending->setContentsMargins(0, 0, 0, 0);
    // The order matters: the boxes are picked out of edits by position after the loop, so a new or
    // moved entry must be matched there.
    const QList<std::pair<QString, QString>> amounts {
        {u"edCFJE00"_s, u"待记账处方金额"_s}, {u"edYJDJE0"_s, u"待记帐医技单金额"_s}, {u"E_CY"_s, u"差 额"_s}};
    QList<QLineEdit*> edits;
    for (const auto& [name, caption] : amounts) {
        auto* e = new QLineEdit(plWJZ);
        e->setObjectName(name);
        e->setReadOnly(true);
        pending->addWidget(new QLabel(caption, plWJZ));
        pending->addWidget(e);
        edits << e;
    }
    edCFJE00 = edits[0];
    edYJDJE0 = edits[1];
    E_CY = edits[2];
    HeaderLayout->addWidget(plWJZ, 2, 0, 1, 14);
    plWJZ->hide();

    auto* g = DBGridEh2;
    AddNamedColumns(g,
        {{u"FLAG00"_s, u"选择"_s, 40}, {u"SFKSLY"_s, u"科室领药"_s, 60}, {u"CFLSH0"_s, u"处方号"_s, 100},
            {u"YSXM00"_s, u"医生"_s, 70}, {u"ZYTS00"_s, u"中药贴数"_s, 60}, {u"ZYDJS0"_s, u"代煎数"_s, 50},
            {u"SRRQ00"_s, u"开方日期"_s, 80}, {u"JZRQ00"_s, u"记账日期"_s, 80}, {u"CFZJE0"_s, u"处方金额"_s, 80},
            {u"CFZT00"_s, u"处方状态"_s, 60}, {u"LRY000"_s, u"录入员"_s, 70}, {u"RYZD00"_s, u"诊断"_s, 120}});
    g->ColumnByField(u"FLAG00"_s)->SetCheckBox(u"1"_s, u"0"_s);
    // The grid as a whole is made editable just below, so every column but the tick box is locked
    // here; otherwise prescription data could be typed over.
    for (TGridColumn* c : g->Columns())
        c->ReadOnly = c->FieldName() != u"FLAG00"_s;
    g->SetEditable(true);
    g->SetMultiSelect(true);
    FinishList();

    auto* l = DBGridEh1;
    AddNamedColumns(l,
        {{u"YPMC00"_s, u"药品名称"_s, 140}, {u"YPGG00"_s, u"规格"_s, 80}, {u"DJL000"_s, u"单剂量"_s, 60},
            {u"PCMC00"_s, u"频次"_s, 50}, {u"YYTS00"_s, u"天数"_s, 50}, {u"YYFF00"_s, u"用药方法"_s, 100},
            {u"YPZSL0"_s, u"数量"_s, 50}, {u"CFDW00"_s, u"单位"_s, 40}, {u"LSDJ00"_s, u"单价"_s, 60},
            {u"C_YPJE"_s, u"金额"_s, 70}, {u"YBLB00"_s, u"医保"_s, 50}, {u"ZFBL00"_s, u"自付"_s, 50}});
    TotalAndCount(l, u"YPMC00"_s, u"YPGG00"_s);
    l->ColumnByField(u"LSDJ00"_s)->DisplayFormat = u"0.0000"_s;
    SumAmount(l->ColumnByField(u"C_YPJE"_s));
    TGridColumn* insurance = l->ColumnByField(u"YBLB00"_s);
    // Captions and keys pair up by position, so 4 shows as 甲类 and 7 as 非医保; both lists must keep
    // the same order and length.
    insurance->PickList = {u"甲类"_s, u"乙类"_s, u"民族"_s, u"非医保"_s};
    insurance->KeyList = {u"4"_s, u"5"_s, u"6"_s, u"7"_s};
    ShowLines();

    connect(btn_QBFY, &QToolButton::clicked, this, Guarded([this] { btn_QBFYClick(); }));
    connect(ckWJZ, &QCheckBox::clicked, this, Guarded([this] { ckWJZClick(); }));
    connect(CheBSFQY, &QCheckBox::clicked, this, Guarded([this] { CheBSFQYClick(); }));
    connect(DBGridEh2, &TDataGrid::CheckChanged, this, Guarded([this] { CountMarks(); }));
}

void TfrmYF_ZYCFFY::FormShow()
{
    TInpatientDispensingForm::FormShow();
    PatientChosenFlag = u"N"_s;
    TBtnAdd->setVisible(GetSysParam(u"YF_ZYCFFYFYSFKJ"_s, u"Y"_s) != u"N"_s);
    const QString grabbing = GetSysParam(u"YF_SFYXYFQY"_s, u"N"_s);
    // The setting is either Y for every pharmacy or a comma list of department numbers. Commas are
    // put round both sides so that whole numbers are compared: with "12,15", department 12 is
    // found as ",12," in ",12,15,", while department 1 is not.
    const bool grab = grabbing == u"Y"_s
        || QString(u","_s + grabbing + u","_s).contains(u","_s + QString::number(PharmacyDeptNo) + u","_s);
    CheBSFQY->setVisible(grab);
    CheBSFQY->setChecked(grab);
    DBGridEh2->ColumnByField(u"FLAG00"_s)->SetVisible(ByWard);
}

TInpatientListFilter TfrmYF_ZYCFFY::BaseFilter() const
{
    TInpatientListFilter f = TInpatientDispensingForm::BaseFilter();
    f.hideDeptCollection = GetSysParam(u"YF_SFXSKSLY"_s, u"Y"_s) == u"N"_s;
    return f;
}

// Counts the ticks in the data rather than the grid's selection. If the list has no FLAG00 field,
// the negative index skips the loop and 0 is shown.
void TfrmYF_ZYCFFY::CountMarks()
{
    int marked = 0;
    const int flag = QueryZYCF->FieldIndex(u"FLAG00"_s);
    for (int r = 0; flag >= 0 && r < QueryZYCF->RecordCount(); ++r)
        marked += QueryZYCF->AsStringAt(r, flag) == u"1"_s ? 1 : 0;
    LabCOUNT->setText(QString::number(marked));
}

void TfrmYF_ZYCFFY::PatientChosen()
{
    PatientChosenFlag = u"Y"_s;
    ckWJZClick();
}

// The card's prescriptions take the keys at once: Up and Down choose one, F3 dispenses it.
void TfrmYF_ZYCFFY::ListFound(TInpatientListEntry entry)
{
    if (entry == TInpatientListEntry::ByPatient)
        DBGridEh2->setFocus();
}

// The flag is reset after the base's refresh, so it ends as N whatever the refresh did, and a
// patient must be chosen again before dispensing everything.
void TfrmYF_ZYCFFY::BtnRefreshClick()
{
    TInpatientDispensingForm::BtnRefreshClick();
    PatientChosenFlag = u"N"_s;
}

void TfrmYF_ZYCFFY::RowMoved()
{
    ckWJZClick();
    TInpatientDispensingForm::RowMoved();
}

void TfrmYF_ZYCFFY::CheBSFQYClick()
{
    if (!UEdtZYH->text().isEmpty())
        UEdtZYHEnter();
}

// The pending-charge panel

void TfrmYF_ZYCFFY::ckWJZClick()
{
    plWJZ->setVisible(ckWJZ->isChecked());
    // The current row's patient and stay win over PatientId, because the list may hold several
    // patients. With PatientId alone, the stay is left empty.
    QString patient = PatientId, stay;
    if (!ListEmpty() && !Current(u"BRID00"_s).isEmpty()) {
        patient = Current(u"BRID00"_s);
        stay = Current(u"ZYID00"_s);
    }
    const auto clear = [this] {
        for (QLineEdit* e : {edCFJE00, edYJDJE0, E_CY})
            e->clear();
    };
    if (PendingChargesStay(patient, stay).isEmpty()) {
        clear();
        return;
    }
    // Unticked, the charges are not queried; the hidden boxes keep their old figures until the box
    // is ticked and this runs again.
    if (!ckWJZ->isChecked())
        return;
    const std::optional<TInpatientPendingCharges> charges = InpatientPendingCharges(patient, stay);
    if (!charges) {
        clear();
        return;
    }
    edCFJE00->setText(QString::number(charges->prescriptions, 'f', 2));
    edYJDJE0->setText(QString::number(charges->services, 'f', 2));
    // A blank balance box is passed on as no value, which keeps an unknown balance apart from a
    // balance of 0.
    std::optional<double> balance;
    if (!EdtYE->text().trimmed().isEmpty())
        balance = EdtYE->text().toDouble();
    E_CY->setText(QString::number(PendingChargesShortfall(*charges, balance), 'f', 2));
}

// Dispensing

QStringList TfrmYF_ZYCFFY::ChosenNumbers() const
{
    QStringList numbers;
    if (ListEmpty())
        return numbers;
    const int number = QueryZYCF->FieldIndex(u"CFLSH0"_s);
    // With setting 4 the choice is the ticked rows; otherwise it is whatever SelectedNumbers
    // reports for the list.
    if (GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"4"_s) {
        const int flag = QueryZYCF->FieldIndex(u"FLAG00"_s);
        for (int r = 0; r < QueryZYCF->RecordCount(); ++r)
            if (QueryZYCF->AsStringAt(r, flag) == u"1"_s)
                numbers << QueryZYCF->AsStringAt(r, number);
        return numbers;
    }
    return SelectedNumbers(QueryZYCF);
}

void TfrmYF_ZYCFFY::TBtnAddClick()
{
    QString cardPatient;
    if (FoundByCard && !CardPatientMatches(Current(u"BRID00"_s), &cardPatient))
        return;
    if (ListEmpty())
        return;
    TInpatientRunSettings settings;
    settings.Read(TInpatientRunKind::Dispensing);
    settings.identifiedByCard = FoundByCard;
    // Read before the run, while the current row is still the one being dispensed; the summary
    // slip needs it afterwards.
    const QString stay = Current(u"ZYID00"_s);
    TInpatientDispensingRun run(settings, ChosenNumbers(), Current(u"BRID00"_s));
    run.Run();
    // A refused check or a stop leaves the list as it was.
    if (!run.Passed() || run.Stopped())
        return;
    if (settings.summarySlip) {
        if (run.Dispensed().isEmpty() || !ConfirmYesNo(u"是否打印处方汇总领药单！"_s, 3))
            return;
        PrintPrescriptionSummaryReport(cardPatient, stay, run.DispensedList());
    }
    Reload();
}

// Judges by the list as it stood before dispensing: with fewer than two rows nothing is expected
// to remain, so the patient is cleared. Otherwise the same patient is shown again, or, without
// one, the list is refreshed through the base, which bypasses this class's reset of
// PatientChosenFlag.
void TfrmYF_ZYCFFY::Reload()
{
    if (ListEmpty() || QueryZYCF->RecordCount() < 2)
        ClearPatient();
    else if (!PatientId.isEmpty())
        ShowPatientById(PatientId);
    else
        TInpatientDispensingForm::BtnRefreshClick();
}

void TfrmYF_ZYCFFY::btn_QBFYClick()
{
    if (PatientChosenFlag == u"N"_s) {
        ShowMsg(u"请读卡或进行住院号输入操作！"_s);
        return;
    }
    if (ListEmpty())
        return;
    DBGridEh2->selectAll();
    if (!ConfirmYesNo(u"是否对所有的处方进行发药！"_s, 3)) {
        // Declining also resets PatientChosenFlag through the refresh, so the patient has to be
        // chosen again before another try.
        BtnRefreshClick();
        return;
    }
    double ownPay = 0;
    const int state = QueryZYCF->FieldIndex(u"CFZT00"_s), own = QueryZYCF->FieldIndex(u"ypzje0"_s);
    // Only rows in state 0 add their ypzje0 to the sum to be covered; rows in other states are
    // left out.
    for (int r = 0; r < QueryZYCF->RecordCount(); ++r)
        if (QueryZYCF->AsStringAt(r, state) == u"0"_s)
            ownPay += QueryZYCF->AsStringAt(r, own).toDouble();
    auto balance = OpenNewQuery(u"select SP_SF_KYJE00(0,:BRID00) KYJE00"_sql,
        {{u"BRID00"_s, PatientId.trimmed().isEmpty() ? Current(u"BRID00"_s) : PatientId}});
    // The margin absorbs floating-point rounding: for 100.00 owed, a balance of 99.99995 passes
    // and 99.99 is refused.
    if (!balance->IsEmpty() && balance->FieldByName(u"KYJE00"_s).AsFloat() < ownPay - 0.0001) {
        ShowMsg(u"处方账户余额不足于支付药品费用，不能发药！"_s);
        return;
    }
    DBGridEh2->selectAll();
    TBtnAddClick();
}
