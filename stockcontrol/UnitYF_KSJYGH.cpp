/*
 * Takes borrowed drugs back from departments and turns borrowings into stock-out slips. The upper
 * grid lists confirmed borrowings not yet fully returned, and the lower one shows the lines of the
 * current slip. A double click on a line gives back a typed quantity and may convert that quantity
 * at once, the confirm button gives back whole slips after an identity check, and the convert
 * button converts the current slip without a return. Returns and finished conversions from a line
 * end in a new query. The selection right, the sort flag and the running stock-out number are
 * reset whenever the window is shown.
 */
#include "UnitYF_KSJYGH.h"

#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_UserCheck.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uDeptBorrowing.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPrescriptionTextSlips.h"
#include "uSlipReviewParts.h"
#include "uWardTemplateSlips.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The initialiser registers the form before the program's main code runs.
const bool registeredTfrmYF_KSJYGH = RegisterForm<TfrmYF_KSJYGH>();

// XZ0000 is a constant 'N', so every new query starts with all slips unticked. The dates apply to
// the confirmation, and a null JYSFGH counts as not given back. The borrower's name is returned
// under JYR000, the name of the number column it is joined on.
const Sql kSlips = u"SELECT 'N' XZ0000,R.CKDH00,G.BMMC00,Y.ZWXM00,R.QRRQ00,R.QRSJ00,R.QRRQ00||' '||R.QRSJ00 QRRQSJ,"
                   u"Q.ZWXM00 QRRXM0,L.ZWXM00 LYRXM0,R.JYSFYK,R.CKBMBH,J.ZWXM00 JYR000,R.YFBMBH"
                   u" FROM YF_YPCKD0 R JOIN VW_YF_YPCKFX G ON R.CKBMBH=G.BMBH00"
                   u" LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000 LEFT JOIN BM_YGBM00 Q ON Q.YGBH00=R.QRR000"
                   u" LEFT JOIN BM_YGBM00 L ON L.YGBH00=R.LYR000 LEFT JOIN BM_YGBM00 J ON J.YGBH00=R.JYR000"
                   u" WHERE R.YFBMBH=:YFBMBH AND R.QRRQ00 BETWEEN :KSRQ AND :JSRQ AND R.CKZT00='1'"
                   u" AND R.CKLXBH='08' AND nvl(R.JYSFGH,'N')='N'"
                   u" ORDER BY R.QRRQ00,R.QRSJ00"_sql;

// Fifteen significant digits hide binary noise: 0.1+0.2 gives "0.3", and 2.0 gives "2". The text
// is used in messages and in the line list for the conversion.
QString QuantityText(double qty)
{
    return QString::number(qty, 'g', 15);
}

} // namespace

// Only builds the controls; ShowQuantityDialog fills in the department, the drug and the input
// label before showing it.
TfrmYF_IputNum::TfrmYF_IputNum(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmYF_IputNum"_s);
    setWindowTitle(u"输入归还数量"_s);
    LbKSMC = Named<QLabel>(u"LbKSMC"_s, u"科室名称:"_s, this);
    LbYPMC = Named<QLabel>(u"LbYPMC"_s, u"药品名称:"_s, this);
    auto* group = new QGroupBox(this);
    LbInput = Named<QLabel>(u"LbInput"_s, u"输入"_s, group);
    EdtIput = new TUserMaskEdit(group, u"EdtIput"_s);
    EdtIput->SetUserMaskType({TUserMaskValue::uvMinusFloat});
    EdtIput_ZY = new TUserMaskEdit(group, u"EdtIput_ZY"_s);
    EdtIput_ZY->SetUserMaskType({TUserMaskValue::uvMinusFloat});
    auto* row = new QHBoxLayout(group);
    row->addWidget(LbInput);
    row->addWidget(EdtIput);
    row->addWidget(new QLabel(u"盒"_s, group));
    row->addWidget(EdtIput_ZY);
    row->addWidget(new QLabel(u"支"_s, group));
    BtnOk = Named<QPushButton>(u"BtnOk"_s, u"确定(&Q)"_s, this);
    BtnCancel = Named<QPushButton>(u"BtnCancel"_s, u"取消(&C)"_s, this);
    auto* buttons = new QHBoxLayout;
    AddOkCancel(buttons, BtnOk, BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LbKSMC);
    layout->addWidget(LbYPMC);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

// The field is emptied and focused at each showing, so a quantity typed earlier cannot be taken
// over.
void TfrmYF_IputNum::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    EdtIput->clear();
    EdtIput->setFocus();
}

// Enter moves from the first field to the second and then to the OK button instead of closing the
// dialog. True marks the key as handled; from any other control it goes to the base class.
bool TfrmYF_IputNum::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (EdtIput->hasFocus()) {
            EdtIput_ZY->setFocus();
            return true;
        }
        if (EdtIput_ZY->hasFocus()) {
            BtnOk->setFocus();
            return true;
        }
    }
    return TModalDialog::FormKeyDown(event);
}

// Both queries exist before their grids, and the grids before the review wiring and the signal
// connections that use them.
TfrmYF_KSJYGH::TfrmYF_KSJYGH(QWidget* parent)
    : TReviewFormBase(parent, u"科室借药归还"_s)
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    TBtnConfirm = MakeTextButton(ToolBar1, u"TBtnConfirm"_s, u"确认(&Q)"_s);
    TBtnQuery = MakeToolButton(ToolBar1, u"TBtnQuery"_s, TToolButtonKind::Query);
    TBtnFilter = MakeFilterButton(ToolBar1, u"TBtnFilter"_s, Z1);
    TBtnSelect = MakeToolButton(ToolBar1, u"TBtnSelect"_s, TToolButtonKind::Options);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnConvert = MakeTextButton(ToolBar1, u"TBtnConvert"_s, u"转出库单(&C)"_s);
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    LayOutToolBar(ToolBar1, {TBtnConfirm, TBtnQuery, TBtnFilter, TBtnSelect, TBtnPrint, TBtnConvert, TBtnExit});

    auto* top = new QWidget(pnlBaseFormContainer);
    DateEdit1 = NewDateEdit(top, u"DateEdit1"_s, u"yyyy-MM-dd"_s);
    DateEdit2 = NewDateEdit(top, u"DateEdit2"_s, u"yyyy-MM-dd"_s);
    XZ0000 = Named<QLabel>(u"XZ0000"_s, u"按钮权限控制选择列用"_s, top);
    QHBoxLayout* dates = DateRangeRow(top, new QLabel(u"借药日期"_s, top), DateEdit1, DateEdit2);
    dates->addWidget(XZ0000);
    dates->addStretch();

    // The ticks are the client's own.
    QueryYPCKD0 = NewCachedQuery(this, u"QueryYPCKD0"_s, kSlips);
    // Amounts of what is still out, at the prices of the line's own unit.
    QueryYPCKMX = NewCachedQuery(this, u"QueryYPCKMX"_s, BorrowedLinesSql(u"nvl(A.JYSYSL,0)"_sql));

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = NewReviewGrid(grids, u"DBGridEh2"_s, QueryYPCKD0, true);
    DBGridEh2->SetTitleSort(TTitleSort::Markers);
    // The tick writes "Y" or "N" into the cached XZ0000 field, which confirmation and printing
    // read back.
    DBGridEh2->AddColumn(u"colXZ0000"_s, u"XZ0000"_s, u"选"_s, 30)->SetCheckBox(u"Y"_s, u"N"_s);
    AddReviewColumns(DBGridEh2,
        {{u"CKDH00"_s, u"借药单号"_s, 90}, {u"BMMC00"_s, u"借药部门"_s, 120}, {u"ZWXM00"_s, u"操作员"_s, 70},
            {u"QRRQSJ"_s, u"借药日期"_s, 130}, {u"QRRXM0"_s, u"审核人"_s, 70}, {u"LYRXM0"_s, u"领药人"_s, 70},
            {u"JYSFYK"_s, u"预扣?"_s, 50}},
        true);
    // The two lists are matched by position: "0" shows as the first text and "1" as the second.
    TGridColumn* hold = DBGridEh2->ColumnByField(u"JYSFYK"_s);
    hold->PickList = {u"否"_s, u"是"_s};
    hold->KeyList = {u"0"_s, u"1"_s};
    DBGridEh2->Column(1)->FooterKind = TFooterKind::Text;
    DBGridEh2->Column(1)->FooterText = u"合  计"_s;
    DBGridEh2->Column(2)->FooterKind = TFooterKind::Count;
    MarkPersonalBorrowing(DBGridEh2, QueryYPCKD0);
    DBGridEh1 = NewReviewGrid(grids, u"DBGridEh1"_s, QueryYPCKMX, true);
    DBGridEh1->SetTitleSort(TTitleSort::Markers);
    AddBorrowedLineColumns(DBGridEh1, u"C_GJDJ"_s, u"C_LSDJ"_s);
    LayOutReview({ToolBar1, top}, grids, {DBGridEh2, DBGridEh1});

    TReviewGrids review {DBGridEh2, DBGridEh1, QueryYPCKD0, QueryYPCKMX, u"CKDH00"_s};
    review.ColumnFilter = false;
    review.ColumnAgent = false;
    SetReviewGrids(review);
    // The dialog is reached through a replaceable function, so LineDoubleClick depends only on the
    // text that comes back.
    AskQuantity = [this](const QString& dept, const QString& drug) { return ShowQuantityDialog(dept, drug); };

    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(TBtnQuery, &QToolButton::clicked, this, Guarded([this] { TBtnQueryClick(); }));
    connect(TBtnSelect, &QToolButton::clicked, this, Guarded([this] { ShowGridEhColumnChooser(DBGridEh1, this); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnConvert, &QToolButton::clicked, this, Guarded([this] { TBtnConvertClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, Guarded([this] { LineDoubleClick(); }));
    // Besides sorting the query, a click on a title sets sorted_, which changes what the print
    // button prints.
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] {
        sorted_ = true;
        ApplyGridSortToQuery(DBGridEh2);
    }));
    connect(DBGridEh1, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh1); }));
}

// Settings and rights are applied before the first query runs, so that the lists first appear with
// the right columns.
void TfrmYF_KSJYGH::FormShow()
{
    TReviewFormBase::FormShow();
    // The rights decide on the label, and the label on the selection column.
    selection_ = !XZ0000->isHidden();
    XZ0000->clear();
    DBGridEh2->ColumnByField(u"XZ0000"_s)->SetVisible(selection_);
    // A stock-out begun during an earlier showing is not continued.
    stockOutSlip_.clear();
    stockOutNo_.clear();
    sorted_ = false;
    DateEdit1->setDate(QDate::currentDate());
    DateEdit2->setDate(QDate::currentDate());
    // The margin is withheld together with buying price and amount, because retail amount minus
    // margin would yield the buying amount.
    if (Setting_YF_SFXSGJJ == u"N"_s) {
        for (const QString& field : {u"C_GJDJ"_s, u"C_GJJE"_s, u"C_JXCJ"_s})
            DBGridEh1->ColumnByField(field)->Withhold();
    }
    TBtnConfirm->setVisible(!ConversionOnlySite());
    TBtnQueryClick();
}

// True when the configured site is the current hospital. Giving back is then closed, both by the
// hidden confirm button and by the test in LineDoubleClick, and conversion remains. An empty
// parameter matches no site.
bool TfrmYF_KSJYGH::ConversionOnlySite() const
{
    const QString site = GetSysParam(u"YF_JYGHZCKYYID"_s, {}).trimmed();
    return !site.isEmpty() && site == CurHospitalId;
}

bool TfrmYF_KSJYGH::SelectionShown() const
{
    return selection_;
}

// The current number is read before the query closes, as it is lost after that. If the slip is
// still listed, the cursor returns to it; one that was fully given back is not found.
void TfrmYF_KSJYGH::TBtnQueryClick()
{
    const QString remembered = CurrentNumber();
    ReloadList([&] {
        QueryYPCKD0->Close();
        QueryYPCKD0->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
        QueryYPCKD0->ParamByName(u"KSRQ"_s).SetAsString(DateEdit1->date().toString(u"yyyyMMdd"_s));
        QueryYPCKD0->ParamByName(u"JSRQ"_s).SetAsString(DateEdit2->date().toString(u"yyyyMMdd"_s));
        QueryYPCKD0->Open();
        if (!remembered.isEmpty())
            QueryYPCKD0->Locate(u"CKDH00"_s, QVariantList {remembered});
    });
}

// Cancelling and leaving the field empty both give an empty text, which the caller takes as
// nothing to do.
QString TfrmYF_KSJYGH::ShowQuantityDialog(const QString& dept, const QString& drug)
{
    TfrmYF_IputNum dialog(this);
    dialog.LbKSMC->setText(u"科室名称:"_s + dept);
    dialog.LbYPMC->setText(u"药品名称:"_s + drug);
    dialog.LbInput->setText(u"数量:"_s);
    if (dialog.ShowModal() != ModalResult::Ok)
        return {};
    return dialog.EdtIput->text().trimmed();
}

// Gives back part or all of one line, then offers to convert the same quantity. The giving back is
// complete before the question appears, so answering no does not undo it.
void TfrmYF_KSJYGH::LineDoubleClick()
{
    if (ConversionOnlySite() || !QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
        return;
    // Slip, line, drug and unit are copied before any dialog or refresh, so the later steps do not
    // depend on where the cursor stands.
    const QString slip = CurrentNumber();
    const QString line = QueryYPCKMX->FieldByName(u"YPCKPC"_s).AsString();
    const QString drug = QueryYPCKMX->FieldByName(u"YPMC00"_s).AsString();
    const QString unit = QueryYPCKMX->FieldByName(u"CKDW00"_s).AsString();
    const QString typed = AskQuantity ? AskQuantity(CurrentValue(u"BMMC00"_s), drug) : QString();
    if (typed.isEmpty())
        return;
    bool numeric = false;
    const double qty = typed.toDouble(&numeric);
    // The form !(qty > 0) refuses zero, negatives and a typed "nan" alike. The small tolerance
    // lets 0.3 pass when the remaining quantity is held as 0.29999999999999993.
    if (!numeric || !(qty > 0) || qty > QueryYPCKMX->FieldByName(u"JYSYSL"_s).AsFloat() + 1e-9) {
        ShowError(QString::fromUtf16(kGiveBackOutOfRange));
        return;
    }
    const bool restock = GetSysParam(u"YF_KSJYSFZJKC"_s, u"0"_s) == u"1"_s;
    // The range is judged again in this call, which can refuse with the same message, for instance
    // when the quantity still out has changed since the list was read.
    const TBorrowOutcome given = GiveBackLine({slip, line, qty, restock, CurOperatorNo, CurDeptNo});
    if (given.Result == TBorrowOutcome::Refused) {
        if (given.Message == QString::fromUtf16(kGiveBackOutOfRange))
            ShowError(given.Message);
        else
            ShowBorrowRefusal(given);
        // A refusal suggests that the list is out of date, so it is read again. A failure leaves
        // it as it is.
        TBtnQueryClick();
        return;
    }
    if (given.Result == TBorrowOutcome::Failed) {
        ShowErrorDetail(u"错误"_s, given.Message);
        return;
    }
    // With restocking on, the question is skipped and no stock-out is offered.
    if (!restock
        && ConfirmYesNo(
            u"药品: "_s + drug + u" 还药 ("_s + QuantityText(qty) + unit + u" ) 成功,是否进行还药数量的出库单生成？"_s,
            3)) {
        // Conversions of one slip go on in one stock-out while the window stays open.
        if (stockOutSlip_ != slip) {
            stockOutNo_.clear();
            stockOutSlip_ = slip;
        }
        const TBorrowOutcome converted
            = ConvertBorrowing(slip, line + u","_s + QuantityText(qty), stockOutNo_, CurOperatorNo, CurDeptNo);
        if (!ConversionDone(converted))
            return;
        stockOutNo_ = converted.Number;
        ShowMsg(u"借药单:"_s + slip + u",转出库单:【"_s + stockOutNo_ + u"】成功!"_s);
    }
    TBtnQueryClick();
}

// Gives back complete slips: the ticked ones when the selection column is shown, otherwise the
// current one. Confirmation and identity check come before the slips are collected, and nothing is
// written until run.Run.
void TfrmYF_KSJYGH::TBtnConfirmClick()
{
    const QString current = CurrentNumber();
    if (current.isEmpty() || !QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
        return;
    if (!ConfirmYesNo(u"该借药单将被全部归还,是否继续?"_s, 3))
        return;
    // At the configured site a pharmacist of either of its two pharmacies may give back.
    QString depts = QString::number(PharmacyDeptNo);
    const QString site = GetSysParam(u"YF_JYGHZCKYYID"_s, {}).trimmed();
    const QStringList pair = GetSysParam(u"YF_JYGHLGYFBM"_s, {}).split(u',', Qt::SkipEmptyParts);
    // This compares the hospital of the current department, while ConversionOnlySite compares the
    // current hospital with the same parameter. A pair that does not hold exactly two numbers is
    // ignored.
    if (!site.isEmpty() && site == CurDeptHospitalId && pair.size() == 2) {
        for (const QString& p : pair)
            if (p.trimmed() == depts)
                depts = pair[0].trimmed() + u","_s + pair[1].trimmed();
    }
    int staff = 0;
    QString name;
    if (!VerifyStaffIdentity(u"身份验证"_s, u"药房人员"_s, depts, staff, name))
        return;
    QStringList slips;
    if (selection_) {
        // A tick just made may still be an open edit; posting it lets the loop count it.
        if (QueryYPCKD0->GetState() != Query::State::Browse)
            QueryYPCKD0->Post();
        // The loop moves the shared cursor, so its position is kept and restored, also before the
        // warning about missing ticks.
        const int at = QueryYPCKD0->RecNo();
        for (QueryYPCKD0->First(); !QueryYPCKD0->Eof(); QueryYPCKD0->Next())
            if (QueryYPCKD0->FieldByName(u"XZ0000"_s).AsString() == u"Y"_s)
                slips << QueryYPCKD0->FieldByName(u"CKDH00"_s).AsString();
        QueryYPCKD0->SetRecNo(at);
        if (slips.isEmpty()) {
            ShowWarning(u"请先勾选要归还的借药单"_s);
            return;
        }
    } else {
        slips << current;
    }
    // The restock parameter is read once here, so all slips of one run are treated alike.
    TSlipGiveBackRun run({PharmacyDeptNo, GetSysParam(u"YF_KSJYSFZJKC"_s, u"0"_s) == u"1"_s, CurOperatorNo, CurDeptNo});
    const TBorrowOutcome outcome = run.Run(slips);
    // If the run did not finish, the success message and the refresh are skipped.
    if (!BorrowStepDone(outcome))
        return;
    ShowMsg(u"确认成功!"_s);
    TBtnQueryClick();
}

// Converts the current slip without naming lines or an existing stock-out, so it neither uses nor
// changes the number kept for conversions made line by line.
void TfrmYF_KSJYGH::TBtnConvertClick()
{
    const QString slip = CurrentNumber();
    if (slip.isEmpty())
        return;
    const TBorrowOutcome converted = ConvertBorrowing(slip, {}, {}, CurOperatorNo, CurDeptNo);
    if (!ConversionDone(converted))
        return;
    // Answering yes asks the host program to open its stock-out window; the list here is not read
    // again.
    if (ConfirmYesNo(
            u"借药单:"_s + slip + u" 转出库单:【"_s + converted.Number + u"】成功!"_s + u"\r\n"_s + u"是否进行查看？"_s,
            3))
        RequestHostOpenAction(u"ACT_YF_CKDSR"_s, {});
}

// Once the list has been sorted, the ticked slips are printed in the sorted order; before that,
// only the current one. The sort flag holds until the window is shown again.
void TfrmYF_KSJYGH::TBtnPrintClick()
{
    QStringList slips;
    // As in confirmation, the cursor is put back after the loop.
    if (sorted_) {
        // In the order the list was sorted to, the ticked ones.
        const int at = QueryYPCKD0->RecNo();
        for (QueryYPCKD0->First(); !QueryYPCKD0->Eof(); QueryYPCKD0->Next())
            if (QueryYPCKD0->FieldByName(u"XZ0000"_s).AsString() == u"Y"_s)
                slips << QueryYPCKD0->FieldByName(u"CKDH00"_s).AsString();
        QueryYPCKD0->SetRecNo(at);
    } else if (!CurrentNumber().isEmpty()) {
        slips << CurrentNumber();
    }
    // Any value other than "0" selects the template print, and the choice holds for all slips of
    // this print.
    const bool byTemplate = GetSysParam(u"YF_KSJYDMBID"_s, u"0"_s) != u"0"_s;
    for (const QString& slip : slips) {
        if (byTemplate)
            PrintBorrowSlipByTemplate(slip.trimmed(), u'0');
        else
            PrintDeptBorrowingSlip(slip.trimmed(), true);
    }
}
