/*
 * Enters a pharmacy's stock-out documents of the types offered in its type box and lets them be
 * changed, deleted and printed. As in the other entry forms, mode_ is 0 for browsing, 1 for a new
 * document and 2 for a change. LoadHeader is the common way in: typed numbers, saved documents,
 * generated transfers and processed requisitions all pass through it, and it sets loadedNo_ and
 * loadedReceiver_. Saving checks header and lines, stores them and reads the document back.
 */
#include "UnitYF_YPCK.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_QLCL.h"
#include "UnitYF_SLJHSC.h"
#include "UnitYF_YPRK.h"
#include "UserFacingError.h"
#include "UserMaskEdit.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uDrugUnits.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uLosses.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uStockOutEntryParts.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_YPCK = RegisterForm<TfrmYF_YPCK>();

// These positions must match the column list given to NewDocumentLineGrid in the constructor,
// since visibility, Enter and key handling address columns by them.
enum Col { cName = 0, cSpec, cUnit, cQty, cBuy, cBuyAmount, cRetail, cRetailAmount, cMargin, cBatch };

// Rounds to cents with exact halves going up: 0.625 x 1 gives 62.5, then 62.5000499, which becomes
// 63 and shows 0.63. Text that is not a number counts as 0.
QString Amount(const QString& price, const QString& quantity)
{
    return QString::number(std::nearbyint(price.toDouble() * quantity.toDouble() * 100 + 0.0000499) / 100, 'f', 2);
}

// An error meant for the user carries its own text; for other exceptions what() is read as UTF-8.
QString ErrorText(const std::exception& e)
{
    if (const auto* shown = dynamic_cast<const UserFacingError*>(&e))
        return shown->ErrorText();
    return QString::fromUtf8(e.what());
}

} // namespace

TfrmYF_YPCK::TfrmYF_YPCK(QWidget* parent)
    : TDocumentEntryForm(parent)
{
    setWindowTitle(u"药品出库"_s);
    resize(1000, 600);

    // The second list gives captions to the two buttons special to this form; the names must match
    // those in the first list.
    BuildToolBar({u"TBtnAdd"_s, u"TBtnDelete"_s, u"TBtnEdit"_s, u"TBtnSelect"_s, u"TBtnPrint"_s, u"TBtnSave"_s,
                     u"TBtnTQ"_s, u"TBtnQLCL"_s, u"TBtnCancel"_s, u"TBtnExit"_s, u"TBtnHelp"_s},
        {{u"TBtnTQ"_s, u"提取(&T)"_s}, {u"TBtnQLCL"_s, u"请领处理"_s}});
    TBtnSelect = ToolButton(u"TBtnSelect"_s);
    TBtnTQ = ToolButton(u"TBtnTQ"_s);
    TBtnQLCL = ToolButton(u"TBtnQLCL"_s);
    TBtnHelp = ToolButton(u"TBtnHelp"_s);
    TBtnHelp->hide();
    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s);
    AddToToolBar(DBNavigator1);

    auto* title = NewTitle(u"药房药品出库单"_s, {});

    auto* header = new QWidget(pnlBaseFormContainer);
    ECmbCKLX = new TExpandComboBox(header, u"ECmbCKLX"_s);
    UMEdtCKDH = NewNumberEdit(header, u"UMEdtCKDH"_s);
    IEdtLYBM = new TInputEditBDE(header, u"IEdtLYBM"_s);
    // Four entries describe one column: field, caption, width and whether it is shown. BMBH00 is
    // the fifth column, so its value is at position 4 of the chosen row, where Receiver reads it;
    // a column added before it would shift that.
    SetLookupTable(IEdtLYBM, u"VW_YF_YPCKFX"_s,
        {u"BMMC00"_s, u"供货部门名称"_s, u"200"_s, u"是"_s, u"BH0000"_s, u"编号"_s, u"66"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"100"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"100"_s, u"是"_s, u"BMBH00"_s, u"BMBH00"_s,
            u"0"_s, u"否"_s},
        u"BH0000"_s, u"BMMC00"_s);
    edt_LCRY = new TInputEditBDE(header, u"edt_LCRY"_s);
    // YGBH00 is likewise the fifth column, and TBtnSaveClick reads the person's number from
    // position 4.
    SetLookupTable(edt_LCRY, u"BM_YGBM00"_s,
        {u"XKH000"_s, u"编号"_s, u"60"_s, u"是"_s, u"ZWXM00"_s, u"姓名"_s, u"80"_s, u"是"_s, u"PYSM00"_s, u"拼音首码"_s,
            u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s, u"YGBH00"_s, u"内码"_s, u"0"_s, u"否"_s},
        u"XKH000"_s, u"ZWXM00"_s);
    AddHeaderRow(NewHeaderGrid(header), 0,
        {{u"出库单号(&1)"_s, UMEdtCKDH}, {u"领用部门"_s, IEdtLYBM}, {u"出库类型(&2)"_s, ECmbCKLX},
            {u"领出人员"_s, edt_LCRY}});

    QueryYPCKMX = NewQuery(this, u"QueryYPCKMX"_s);
    PrepareEnteredStockOutLines(*QueryYPCKMX, UpdateSQL1);

    // Keep this order in step with Col: the quantity is the fourth column here and cQty is 3.
    DBGridEh1 = NewDocumentLineGrid(pnlBaseFormContainer, QueryYPCKMX,
        {{u"YPMC00"_s, u"药品名称"_s, true, 160}, {u"YPGG00"_s, u"规格"_s, true, 90},
            {u"CKDW00"_s, u"单位"_s, true, 40}, {u"CKSL00"_s, u"数量"_s, false, 60},
            {u"GJDJ00"_s, u"购进价|单价"_s, true, 80}, {u"C_GJJE"_s, u"购进价|金额"_s, true, 80},
            {u"LSDJ00"_s, u"零售价|单价"_s, true, 80}, {u"C_CKJE"_s, u"零售价|金额 "_s, true, 80},
            {u"C_JXCJ"_s, u"进销差价"_s, true, 70}, {u"SCPH00"_s, u"生产批号"_s, false, 80}},
        {u"GJDJ00"_s, u"LSDJ00"_s});

    std::tie(IEdtYPMC, IEdtYPMC1) = NewStockOutDrugLookups(DBGridEh1, false);

    SetEntryParts(UMEdtCKDH, QueryYPCKMX, DBGridEh1, u"CKDH00"_s, u"该出库单不存在！"_s);
    DBgridEhAgent1 = AddColumnChooser(TBtnSelect);
    LayOutPage(title, header);
    SetModeParts({TBtnQLCL, TBtnSelect, TBtnPrint}, {TBtnTQ}, {IEdtLYBM, ECmbCKLX, edt_LCRY});
    // Whichever lookup serves, the entry moves on to the quantity, as these lines have no reason
    // column.
    for (TInputEditBDE* lookup : {IEdtYPMC, IEdtYPMC1})
        WatchLookup(
            lookup, [this] { ApplyChosenDrug(); }, [this] { SelectColumn(cQty); });
    // The handler takes the key by reference and clears it, so it is given a local variable to
    // work on.
    OnEnter(UMEdtCKDH, [this] {
        int key = Qt::Key_Return;
        UMEdtCKDHKeyDown(key);
    });
    // Enter leads through the header from the receiver to the type, then the person, and on to the
    // first line's drug name.
    OnEnter(IEdtLYBM, [this] { ECmbCKLX->setFocus(); });
    OnEnter(ECmbCKLX, [this] { edt_LCRY->setFocus(); });
    OnEnter(edt_LCRY, [this] {
        ShowChosenName(edt_LCRY);
        SelectColumn(cName);
    });
    OnAltKey(Qt::Key_1, UMEdtCKDH);
    OnAltKey(Qt::Key_2, ECmbCKLX);
    KeepChosenName(edt_LCRY);
    // Lets eventFilter see the receiver field gain focus, which is when its row limit is set.
    IEdtLYBM->installEventFilter(this);

    connect(TBtnTQ, &QToolButton::clicked, this, Guarded([this] { TBtnTQClick(); }));
    connect(TBtnQLCL, &QToolButton::clicked, this, Guarded([this] { TBtnQLCLClick(); }));
}

void TfrmYF_YPCK::FormShow()
{
    // Value "1" shows both extra buttons, "17" shows the requisition button alone, and other
    // values show neither.
    const QString site = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    TBtnQLCL->setVisible(site == u"1"_s || site == u"17"_s);
    TBtnTQ->setVisible(site == u"1"_s);
    // The three columns go together, because the margin beside the retail amount would give the
    // purchase price away.
    if (GetSysParam(u"YF_SFXSGJJ"_s, u"Y"_s) == u"N"_s)
        for (int column : {cBuy, cBuyAmount, cMargin})
            DBGridEh1->Column(column)->SetVisible(false);
    if (GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s) == u"N"_s)
        DBGridEh1->Column(cBatch)->SetVisible(false);
    // These types are more than a choice for the user: LoadHeader accepts only documents whose
    // type is among them, so the box has to be filled before a document is loaded.
    Query types(u"SELECT * FROM BM_YFCKLX WHERE CKDLX0='Y' ORDER BY SXH000,CKLXBH"_sql);
    FillComboFromRows(ECmbCKLX, types, u"CKLXMC"_s, u"CKLXBH"_s);
    deptDrugIndex_ = ECmbCKLX->findText(u"科室领药"_s);
    OpenLines({});
    SetMode(0);
}

QStringList TfrmYF_YPCK::OfferedTypes() const
{
    return ECmbCKLX->Values;
}

// GridKey and ApplyChosenDrug both ask here, so the lookup that was opened is also the one that is
// read.
TInputEditBDE* TfrmYF_YPCK::ServingLookup() const
{
    return GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s) == u"N"_s ? IEdtYPMC : IEdtYPMC1;
}

void TfrmYF_YPCK::CalcLine()
{
    // The callback multiplies a price by the quantity of the current line, so it must run after
    // the quantity has been written.
    CalcLineAmounts(u"C_CKJE"_s, [this](const QString& price) { return Amount(price, LineText(u"CKSL00"_s)); });
}

// The lookup holds values only after a choice. After loading it is empty and the stored receiver
// counts: a document loaded for department 12 keeps 12 until another is chosen. LoadHeader must
// therefore clear the lookup's values and TBtnAddClick must clear loadedReceiver_.
QString TfrmYF_YPCK::Receiver() const
{
    return IEdtLYBM->ResultValues.isEmpty() ? loadedReceiver_ : IEdtLYBM->ResultValues.value(4);
}

// Returns false when no document fits and leaves the fields, lines and remembered numbers as they
// were; the caller decides what to show then.
bool TfrmYF_YPCK::LoadHeader(const QString& number)
{
    // Entered documents of this pharmacy of an offered type, never prescriptions.
    Query head(u"SELECT C.CKLXBH,C.CKBMBH,F.BMMC00,(select ZWXM00 from BM_YGBM00 WHERE YGBH00=C.LYR000) LCRXM0"
               u" FROM YF_YPCKD0 C LEFT JOIN VW_YF_YPCKFX F ON C.CKBMBH=F.BMBH00"
               u" WHERE C.CKZT00='0' AND C.YFBMBH=:YFBMBH AND C.CKDH00=:CKDH00"
               u" AND C.CKLXBH = any(string_to_array(:TYPES,',')) AND C.CKLXBH<>'03'"_sql);
    head.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    head.ParamByName(u"CKDH00"_s).SetAsString(number);
    // The codes travel as one parameter and are split again in the SQL: 01 and 05 are sent as
    // "01,05". A code containing a comma would be split wrongly.
    head.ParamByName(u"TYPES"_s).SetAsString(OfferedTypes().join(u','));
    head.Open();
    if (head.IsEmpty())
        return false;
    loadedNo_ = number;
    loadedReceiver_ = head.FieldByName(u"CKBMBH"_s).AsString();
    OpenLines(number);
    // Drops an earlier choice, so that Receiver falls back to the receiver just loaded.
    IEdtLYBM->ResultValues.clear();
    IEdtLYBM->setText(head.FieldByName(u"BMMC00"_s).AsString());
    edt_LCRY->ResultValues.clear();
    edt_LCRY->setText(head.FieldByName(u"LCRXM0"_s).AsString());
    // Blocks the box's signals until the end of the method, so that showing the stored type does
    // not act like a choice by the user.
    const QSignalBlocker quiet(ECmbCKLX);
    ECmbCKLX->SetItemIndex(int(ECmbCKLX->Values.indexOf(head.FieldByName(u"CKLXBH"_s).AsString())));
    return true;
}

void TfrmYF_YPCK::LoadDocument()
{
    const QString number = TypedNumber(u"YF_YPCKDH"_s);
    if (!LoadHeader(number)) {
        OpenLines({});
        ShowMsg(u"该出库单不存在！"_s);
    }
    SetMode(0);
}

// Enter loads the typed number while browsing and moves on to the receiver during entry. The key
// is set to 0 once used; other keys are left untouched.
void TfrmYF_YPCK::UMEdtCKDHKeyDown(int& key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    if (mode_ == 0)
        LoadDocument();
    else
        IEdtLYBM->setFocus();
    key = 0;
}

void TfrmYF_YPCK::TBtnAddClick()
{
    // Without this, a new document with no receiver chosen yet would take over the receiver of the
    // document loaded before.
    loadedReceiver_.clear();
    BeginNewDocument(IEdtLYBM);
}

void TfrmYF_YPCK::TBtnEditClick()
{
    if (!QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
        return;
    // A number typed over the loaded one without Enter no longer belongs to the lines on screen,
    // so they are emptied and not opened for editing.
    if (UMEdtCKDH->text().trimmed() != loadedNo_) {
        OpenLines({});
        ShowMsg(u"该出库单不存在！"_s);
        return;
    }
    SetMode(2);
    EditLine();
}

// Takes "1.125" and refuses "1.1255"; a refused text leaves the line unchanged. The amounts are
// recalculated after the quantity is stored, as they are worked out from the line.
bool TfrmYF_YPCK::QuantityTyped(const QString& text)
{
    if (!HasAtMostThreeDecimals(text)) {
        ShowMsg(u"小数点后只能输入三位小数！"_s);
        return false;
    }
    EditLine();
    QueryYPCKMX->FieldByName(u"CKSL00"_s).SetAsString(text);
    CalcLine();
    return true;
}

void TfrmYF_YPCK::ApplyChosenDrug()
{
    TInputEditBDE* lookup = ServingLookup();
    // The numbers are positions in the lookup's chosen row, so they depend on the columns of the
    // lookups this form creates.
    TakenFields taken {{u"YPMC00", 14}, {u"YPGG00", 1}, {u"YPNM00", 5}, {u"CKDW00", 6}, {u"ZHL000", 7}, {u"GJDJ00", 11},
        {u"LSDJ00", 8}};
    // A batch lookup names the batch too.
    if (lookup == IEdtYPMC1)
        taken += {{u"SCPH00", 4}, {u"YPSXRQ", 15}, {u"YKRKPC", 16}};
    TakeDrugChoice(lookup, 7, taken);
}

void TfrmYF_YPCK::SwitchLineUnit()
{
    if (mode_ == 0 || !QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
        return;
    SwitchToNextUnit(u"CKDW00"_s, StoreUnitKindCounter(), true);
}

void TfrmYF_YPCK::GridEnter()
{
    EnterAfterCalc({}, {{cName, cQty}, {cQty, -1}});
}

bool TfrmYF_YPCK::CheckDocument()
{
    // The line still being edited is posted first, or the check would not see its last input among
    // the rows.
    if (QueryYPCKMX->GetState() != Query::State::Browse)
        QueryYPCKMX->Post();
    TOlderStockOutHeader header;
    header.ReceiverText = IEdtLYBM->text();
    header.Receiver = Receiver();
    header.TypeCode = ECmbCKLX->CurrentValue();
    header.TypeName = ECmbCKLX->currentText();
    header.BatchLookup = GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s);
    header.DeptDrugStockCheck = GetSysParam(u"YF_KSLYCKSFJXKCPD"_s, u"Y"_s);
    header.Pharmacy = PharmacyDeptNo;
    const TLineRefusal refused = CheckOlderStockOut(header, *QueryYPCKMX);
    if (!refused.Refused())
        return true;
    // A refusal marked "receiver" concerns the header and has no line to go to, so the receiver
    // field gets the focus. Other refusals lead to the row and field they name.
    if (refused.Field != u"receiver"_s)
        return RefuseAt(refused.Message, refused.Row, refused.Field);
    ShowWarning(refused.Message);
    IEdtLYBM->setFocus();
    return false;
}

void TfrmYF_YPCK::TBtnSaveClick()
{
    if (!ReadyToSave())
        return;
    TEnteredStockOut doc;
    // An empty number stores a new document; in mode 2 the loaded one is changed. The number comes
    // from loadedNo_, not from the text in the field.
    doc.Number = mode_ == 2 ? loadedNo_ : QString();
    doc.Receiver = Receiver();
    doc.TypeCode = ECmbCKLX->CurrentValue();
    doc.Person = edt_LCRY->text().trimmed().isEmpty() ? QString() : edt_LCRY->ResultValues.value(4);
    const TStockOutOutcome saved = SaveEnteredStockOut(doc, *QueryYPCKMX);
    if (!SaveDone(saved, TStockOutOutcome::NotEntered, ShowWarning))
        return;
    TakeSavedNumber(saved.Number);
    // Reads the document back, so the screen shows what was stored and Receiver answers with the
    // stored receiver.
    LoadHeader(saved.Number);
    SetMode(0);
}

void TfrmYF_YPCK::TBtnDeleteClick()
{
    if (!ConfirmDeleteLoaded())
        return;
    if (!DeleteDone(DeleteStockOut(loadedNo_), TStockOutOutcome::NotEntered, ShowWarning))
        return;
    // Text and chosen values are cleared together: the text is what the user sees, but Receiver
    // goes by the values.
    IEdtLYBM->clear();
    IEdtLYBM->ResultValues.clear();
    ForgetDocument();
}

void TfrmYF_YPCK::TBtnPrintClick()
{
    PrintDocumentLines(
        u"出库类型："_s + ECmbCKLX->currentText() + u" 领用部门："_s + IEdtLYBM->text().trimmed(), u"编号:"_s);
}

void TfrmYF_YPCK::TBtnTQClick()
{
    // The callback fits the plan dialog to transfers: it lists pharmacies in the store box and
    // changes its label and title. Names and numbers are appended in pairs, so the same index
    // belongs to the same pharmacy; with none found, nothing is selected.
    const std::optional<TPlanChoice> choice = ChoosePlan([](TfrmYF_SLJHSC& dialog) {
        Query pharmacies(u"SELECT BMMC00,BMBH00 FROM BM_BMBM00 WHERE BMXZ00 in ('2','3') AND FLAG00='1'"_sql);
        pharmacies.Open();
        QStringList names, numbers;
        for (pharmacies.First(); !pharmacies.Eof(); pharmacies.Next()) {
            names << pharmacies.FieldByName(u"BMMC00"_s).AsString().trimmed();
            numbers << pharmacies.FieldByName(u"BMBH00"_s).AsString().trimmed();
        }
        dialog.ECmb_YK->clear();
        dialog.ECmb_YK->addItems(names);
        dialog.ECmb_YK->SetValues(numbers);
        dialog.ECmb_YK->SetItemIndex(names.isEmpty() ? -1 : 0);
        dialog.Label1->setText(u"药房"_s);
        dialog.setWindowTitle(u"调拨出库单生成"_s);
    });
    // No choice means the dialog was left without a plan, and the document on screen stays as it
    // is.
    if (!choice)
        return;
    TTransferPlan plan;
    plan.Receiving = choice->Store;
    plan.Category = choice->Category;
    plan.PharmacologyClass = choice->PharmacologyClass;
    plan.DosageForm = choice->DosageForm;
    // The type comes from this form's own box; the remaining plan fields come from the dialog.
    plan.TypeCode = ECmbCKLX->CurrentValue();
    PickUpTransfer(plan);
}

// Generates the transfer first and touches the screen afterwards. If generating fails or nothing
// is needed, the lines typed so far are kept.
void TfrmYF_YPCK::PickUpTransfer(const TTransferPlan& plan)
{
    QString number;
    try {
        number = GenerateTransfer(plan, PharmacyDeptNo, CurOperatorNo);
    } catch (const std::exception& e) {
        ShowErrorDetail(u"错误"_s, ErrorText(e));
        return;
    }
    // "0" or an empty number means that no transfer was drawn up because stock is sufficient.
    if (number == u"0"_s || number.isEmpty()) {
        ShowMsg(u"库存充足,无须申领."_s);
        return;
    }
    // The drawn-up transfer replaces what was typed; it is open for editing.
    DiscardLines();
    UMEdtCKDH->setText(number);
    if (!LoadHeader(number)) {
        OpenLines({});
        ShowMsg(u"该出库单不存在！"_s);
        SetMode(0);
        return;
    }
    // The transfer is already stored, so it is opened as a change; in mode 1 saving would create a
    // second document.
    SetMode(2);
    EditLine();
}

void TfrmYF_YPCK::TBtnQLCLClick()
{
    auto* dialog = CreateForm<TfrmYF_QLCL>();
    // The dialog gives back the number by value, so it can be deleted before the document is
    // picked up.
    const QString number = dialog->ShowModal();
    delete dialog;
    PickUpProcessed(number);
}

// Shows the document made from a requisition and opens it for editing. An empty number empties the
// lines and leaves it at that.
void TfrmYF_YPCK::PickUpProcessed(const QString& number)
{
    UMEdtCKDH->setText(number);
    if (number.trimmed().isEmpty()) {
        OpenLines({});
        return;
    }
    if (!LoadHeader(number.trimmed())) {
        OpenLines({});
        ShowMsg(u"该出库单不存在！"_s);
        return;
    }
    // Browsing is set first, then the ordinary edit handler takes over with its own checks: the
    // number just put in the field equals loadedNo_, and a document without lines stays in
    // browsing.
    SetMode(0);
    TBtnEditClick();
}

// Runs on a key press before the person field gets the key, so the lookup is already narrowed to
// staff of the receiving department. The department is passed as a parameter and not written into
// the filter text.
void TfrmYF_YPCK::PersonKeyed()
{
    if (IEdtLYBM->text().trimmed().isEmpty() || Receiver().isEmpty())
        return;
    edt_LCRY->QueryOption.FilterStr = u"BMBH00=:LCBMBH00"_sql;
    edt_LCRY->QueryOption.FilterParams = {{u"LCBMBH00"_s, Receiver()}};
}

bool TfrmYF_YPCK::GridKey(const QKeyEvent& key)
{
    // Insert adds a line from whichever column is current, so it is tested before the check for
    // the name column.
    if (key.key() == Qt::Key_Insert) {
        AddLine();
        return true;
    }
    // Letters outside Latin-1 (an input method's) do not open the lookup.
    const QString text = key.text();
    // The length is tested first, as keys such as the arrows have no text to index. Space, digits
    // and Latin-1 letters open the lookup: 'a' does, while 中 has no Latin-1 value and does not.
    // With Alt or Ctrl held the key is left for shortcuts.
    if (DBGridEh1->Col() != cName || text.size() != 1
        || !(text[0] == u' ' || text[0].isDigit() || (text[0].toLatin1() != 0 && text[0].isLetter()))
        || (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        return false;
    OfferDrugLookup(ServingLookup(), text);
    return true;
}

bool TfrmYF_YPCK::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edt_LCRY && event->type() == QEvent::KeyPress)
        RunGuarded([this] { PersonKeyed(); });
    // Set each time the field gains focus, so the limit in force at that moment is used.
    if (watched == IEdtLYBM && event->type() == QEvent::FocusIn)
        RunGuarded([this] { IEdtLYBM->QueryOption.RecordNumber = LookupRowLimit; });
    // Nothing is swallowed here; the fields and the base class still receive the event after the
    // preparation above.
    return TDocumentEntryForm::eventFilter(watched, event);
}
