/*
 * Enters drugs that a department returns to the pharmacy as stock-in documents of type 04. A line
 * is filled from the drug lookup, then gets its quantity, buying price, batch and expiry date; the
 * batch lookup may replace the prices, and CalcLine brings the amounts up to date. The batch comes
 * from one of two views with different field positions, picked by batchesTakenIn_, which FormShow
 * sets. SaveNew and SaveLoaded both pack the header and lines into a TStockInSave, and
 * LoadDocument reads a stored document back while mode_ is 0.
 */
#include "UnitYF_YPTYRK.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitPrintGrid.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uDBNavigator.h"
#include "uDepartmentReturns.h"
#include "uDrugUnits.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uStockInBooking.h"
#include "uTextRules.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_YPTYRK = RegisterForm<TfrmYF_YPTYRK>();

// Positions of the line grid's columns: keys and checks select columns by them.
enum Col { cName = 0, cSpec, cUnit, cQty, cRetail, cRetailAmount, cBuy, cBuyAmount, cMargin, cBatch, cExpiry };

} // namespace

// The line grid has to exist before the three lookups placed on its viewport, and these before
// WatchLookup ties their choices to the line.
TfrmYF_YPTYRK::TfrmYF_YPTYRK(QWidget* parent)
    : TStockInEntryForm(parent)
{
    BuildStockInToolBar(u"药品退药入库"_s,
        {u"TBtnAdd"_s, u"TBtnDelete"_s, u"TBtnEdit"_s, u"TBtnSelect"_s, u"TBtnPrint"_s, u"TBtnSave"_s, u"TBtnCancel"_s,
            u"TBtnExit"_s, u"TBtnHelp"_s});
    TBtnHelp = ToolButton(u"TBtnHelp"_s);
    TBtnHelp->hide();
    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s);
    AddToToolBar(DBNavigator1);

    QWidget* header = NewStockInHeader(u"药品退药单"_s);
    AddHeaderRow(
        NewHeaderGrid(header), 0, {{u"退药单号"_s, nullptr}, {u"(&1)"_s, UMEdtRKDH}, {u"退药部门"_s, IEdtGHDW}});

    // Prices are per the line's own unit, so the amounts take no factor.
    NewStockInLines(u"SELECT A.*,"_sql + kStockInLineAmounts + u" FROM YF_YPRKMX A WHERE A.RKDH00=:RKDH00"_sql,
        {{u"YPMC00"_s, u"药品名称"_s, false, 140}, {u"YPGG00"_s, u"规格"_s, true, 90},
            {u"RKDW00"_s, u"单位"_s, true, 40}, {u"RKSL00"_s, u"数量"_s, false, 60},
            {u"LSDJ00"_s, u"零售价|单价"_s, true, 70}, {u"C_RKJE"_s, u"零售价|金额"_s, true, 70},
            {u"GJDJ00"_s, u"购进价|单价"_s, false, 70}, {u"C_GJJE"_s, u"购进价|金额"_s, true, 70},
            {u"C_JXCJ"_s, u"进销差价"_s, true, 70}, {u"SCPH00"_s, u"批号"_s, false, 80},
            {u"YPSXRQ"_s, u"有效期"_s, false, 80}});

    IEdtYPMC1 = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtYPMC1"_s);
    IEdtYPMC1->hide();
    IEdtYPMC1->DispWinWidth = 640;
    // ApplyChosenDrug reads the chosen row by position in this list, counted from 0: SCPH00 is 4,
    // GJJ000 is 11 and YKRKPC is 17. Inserting a field means renumbering there.
    SetLookupTable(IEdtYPMC1, u"VW_YF_YPPCKCTS"_s,
        {u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPGG00"_s, u"规格"_s, u"80"_s, u"是"_s, u"YPBM00"_s,
            u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s, u"60"_s, u"是"_s, u"SCPH00"_s, u"生产批号"_s, u"70"_s,
            u"是"_s, u"YPNM00"_s, u"YPNM00"_s, u"0"_s, u"否"_s, u"KCDW00"_s, u"KCDW00"_s, u"0"_s, u"否"_s, u"K2J000"_s,
            u"K2J000"_s, u"0"_s, u"否"_s, u"LSJ000"_s, u"LSJ000"_s, u"0"_s, u"否"_s, u"Z2J000"_s, u"Z2J000"_s, u"0"_s,
            u"否"_s, u"M2J000"_s, u"M2J000"_s, u"0"_s, u"否"_s, u"GJJ000"_s, u"GJJ000"_s, u"0"_s, u"否"_s, u"YKBMBH"_s,
            u"YKBMBH"_s, u"0"_s, u"否"_s, u"YKKC00"_s, u"可用数量"_s, u"60"_s, u"是"_s, u"SJKCSL"_s, u"库存"_s, u"60"_s,
            u"是"_s, u"SPM000"_s, u"商品名"_s, u"100"_s, u"是"_s, u"YPSXRQ"_s, u"失效日期"_s, u"0"_s, u"否"_s,
            u"YKRKPC"_s, u"入库批次"_s, u"0"_s, u"否"_s},
        u"YPBM00"_s, u"YPMC00"_s);

    IEdtSCPH_DJG = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtSCPH_DJG"_s);
    IEdtSCPH_DJG->hide();
    // The first four fields are the same as in the lookup below. The two stock quantities after
    // them push GJDJ00 to position 6 and YPRKPC to 8.
    SetLookupTable(IEdtSCPH_DJG, u"VW_YF_PCKCMX"_s,
        {u"YPMC00"_s, u"品名"_s, u"120"_s, u"是"_s, u"LSDJ00"_s, u"零售价"_s, u"60"_s, u"是"_s, u"SCPH00"_s, u"批号"_s,
            u"70"_s, u"是"_s, u"YPSXRQ"_s, u"失效日期"_s, u"70"_s, u"是"_s, u"YKSL00"_s, u"预扣库存"_s, u"60"_s,
            u"是"_s, u"SJSL00"_s, u"实际数量"_s, u"60"_s, u"是"_s, u"GJDJ00"_s, u"GJDJ00"_s, u"0"_s, u"否"_s,
            u"YPNM00"_s, u"YPNM00"_s, u"0"_s, u"否"_s, u"YPRKPC"_s, u"YPRKPC"_s, u"0"_s, u"否"_s},
        u"SCPH00"_s, u"SCPH00"_s);
    IEdtRKMXSCPH = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtRKMXSCPH"_s);
    IEdtRKMXSCPH->hide();
    // Without the stock quantities GJDJ00 is at 4 and YPRKPC at 6; ApplyChosenBatch switches
    // between the two sets of positions.
    SetLookupTable(IEdtRKMXSCPH, u"VW_YF_RKMXSCPH"_s,
        {u"YPMC00"_s, u"品名"_s, u"120"_s, u"是"_s, u"LSDJ00"_s, u"零售价"_s, u"60"_s, u"是"_s, u"SCPH00"_s, u"批号"_s,
            u"70"_s, u"是"_s, u"YPSXRQ"_s, u"失效日期"_s, u"70"_s, u"是"_s, u"GJDJ00"_s, u"GJDJ00"_s, u"0"_s, u"否"_s,
            u"YPNM00"_s, u"YPNM00"_s, u"0"_s, u"否"_s, u"YPRKPC"_s, u"YPRKPC"_s, u"0"_s, u"否"_s},
        u"SCPH00"_s, u"SCPH00"_s);

    LayOutStockIn(header, u"该退药单不存在！"_s);
    SetModeParts({TBtnSelect, TBtnPrint}, {}, {IEdtGHDW});
    RefuseSignIn({cRetail, cRetailAmount, cBuy});
    WatchLookup(
        IEdtYPMC1, [this] { ApplyChosenDrug(); }, [this] { SelectColumn(cQty); });
    // One handler serves both lookups, because ApplyChosenBatch asks BatchLookup which of them is
    // in use.
    for (TInputEditBDE* batches : {IEdtSCPH_DJG, IEdtRKMXSCPH})
        WatchLookup(
            batches, [this] { ApplyChosenBatch(); }, [this] { SelectColumn(cExpiry); });
    // While browsing Enter loads the typed number; while entering it goes on to the returning
    // department.
    OnEnter(UMEdtRKDH, [this] { mode_ == 0 ? LoadDocument() : IEdtGHDW->setFocus(); });
    OnEnter(IEdtGHDW, [this] { SelectColumn(cName); });
    OnAltKey(Qt::Key_1, UMEdtRKDH);
    IEdtGHDW->installEventFilter(this);
}

void TfrmYF_YPTYRK::FormShow()
{
    HideBuyPrices({cBuy, cBuyAmount, cMargin});
    // The pharmacy does not depend on the line, so this filter is set once per show, unlike the
    // batch filter, which changes with the line's drug.
    IEdtYPMC1->QueryOption.FilterStr = u"YFBMBH=:KCYFBMBH"_sql;
    IEdtYPMC1->QueryOption.FilterParams = {{u"KCYFBMBH"_s, PharmacyDeptNo}};
    // Read on showing, so a changed parameter takes effect the next time the form is shown. A
    // missing parameter counts as N.
    batchesTakenIn_ = GetSysParam(u"YF_SCPHSFQRKMX"_s, u"N"_s) == u"Y"_s;
    SetMode(0);
}

// Opening and applying must both go through here, or the positions used in ApplyChosenBatch would
// not fit the row that was chosen.
TInputEditBDE* TfrmYF_YPTYRK::BatchLookup() const
{
    return batchesTakenIn_ ? IEdtRKMXSCPH : IEdtSCPH_DJG;
}

// Finds a document of type 04 of this pharmacy while its state is 0. The department is joined in,
// so a document whose department is not in the view is not found either. If the load fails, the
// mode is left unchanged.
void TfrmYF_YPTYRK::LoadDocument()
{
    Query head(u"SELECT R.RKLXBH,R.RKBMBH,G.BMBH00,G.BMMC00 FROM YF_YPRKD0 R JOIN VW_YF_YPGHDW G ON R.RKBMBH=G.BMBH00"
               u" WHERE R.RKLXBH='04' AND R.RKZT00='0' AND R.YFBMBH=:YFBMBH AND R.RKDH00=:RKDH00"_sql);
    if (LoadEnteredStockIn(head, u"该退药单不存在！"_s))
        SetMode(0);
}

void TfrmYF_YPTYRK::ApplyChosenDrug()
{
    // The name is taken from SPM000 at position 15, not from the lookup's YPMC00. The line starts
    // in the stock unit KCDW00 with K2J000 as its factor, so the prices are copied without the
    // conversion that a batch needs.
    TakeDrugChoice(IEdtYPMC1, 7,
        {{u"YPMC00", 15}, {u"YPGG00", 1}, {u"YPNM00", 5}, {u"RKDW00", 6}, {u"ZHL000", 7}, {u"GJDJ00", 11},
            {u"LSDJ00", 8}, {u"SCPH00", 4}, {u"YPSXRQ", 16}, {u"YKRKPC", 17}});
}

void TfrmYF_YPTYRK::BeginBatchLookup(const QString& text)
{
    // Without a line, or with a line that has no drug yet, there is nothing to filter by and the
    // lookup stays closed.
    if (mode_ == 0 || !QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty()
        || QueryYPRKMX->FieldByName(u"YPNM00"_s).AsFloat() <= 0)
        return;
    // The filter is set on each opening, as the current line may hold another drug than last time.
    // A batch number already in the line is replaced below, even if no row is then chosen.
    TInputEditBDE* edit = BatchLookup();
    edit->QueryOption.FilterStr = u" YPNM00=:PHYPNM00 and YFBMBH=:PHYFBMBH"_sql;
    edit->QueryOption.FilterParams
        = {{u"PHYPNM00"_s, QueryYPRKMX->FieldByName(u"YPNM00"_s).AsString()}, {u"PHYFBMBH"_s, PharmacyDeptNo}};
    // One blank: a lookup left without a choice still counts as a batch number.
    EditLine();
    QueryYPRKMX->FieldByName(u"SCPH00"_s).SetAsString(u" "_s);
    PlaceLookupEditOverCell(edit, DBGridEh1, text);
}

void TfrmYF_YPTYRK::ApplyChosenBatch()
{
    TInputEditBDE* edit = BatchLookup();
    const QStringList v = edit->ResultValues;
    // Positions 0 to 3 are needed from either view; fewer values mean no choice, and the line is
    // left alone.
    if (v.size() > 3) {
        try {
            EditLine();
            const int buyAt = batchesTakenIn_ ? 4 : 6;
            const int batchKeyAt = batchesTakenIn_ ? 6 : 8;
            // The views price per stock unit; a line keeps its prices per its own unit.
            const QString factor = QueryYPRKMX->FieldByName(u"ZHL000"_s).AsString();
            // K2J000 is the factor of the stock unit, ZHL000 that of the line, and the conversion
            // needs both. A drug that is not found passes an empty factor on.
            Query drug(u"select K2J000 from BM_YD0000 where YPNM00 = :YPNM00"_sql);
            drug.ParamByName(u"YPNM00"_s).SetAsString(QueryYPRKMX->FieldByName(u"YPNM00"_s).AsString());
            drug.Open();
            const QString stockFactor = drug.IsEmpty() ? QString() : drug.Fields(0).AsString();
            QueryYPRKMX->FieldByName(u"GJDJ00"_s).SetAsString(BatchPriceForLine(v.value(buyAt), factor, stockFactor));
            QueryYPRKMX->FieldByName(u"LSDJ00"_s).SetAsString(BatchPriceForLine(v.value(1), factor, stockFactor));
            QueryYPRKMX->FieldByName(u"SCPH00"_s).SetAsString(v.value(2));
            QueryYPRKMX->FieldByName(u"YPSXRQ"_s).SetAsString(v.value(3));
            QueryYPRKMX->FieldByName(u"YKRKPC"_s).SetAsString(v.value(batchKeyAt));
            // Comes after both prices are stored, since the amounts are worked out from them.
            CalcLine();
        } catch (const DbError&) {
            // A row that cannot be copied leaves the line as it was typed.
        }
    }
    // Reached after a choice, without one and after a caught database error, so the lookup does
    // not stay open over the grid.
    CloseLookup(edit);
}

// The callback reads the quantity from the line when it is called, so a quantity just changed
// counts, and it works for whichever price it is given.
void TfrmYF_YPTYRK::CalcLine()
{
    CalcLineAmounts(
        u"C_RKJE"_s, [this](const QString& price) { return ReturnLineAmount(price, LineText(u"RKSL00"_s)); });
}

void TfrmYF_YPTYRK::SwitchLineUnit()
{
    // The prices go with the unit, so the amounts stay those of the same quantity of drug.
    SwitchUnitOfLine(cQty, cRetail, ReturnUnitKindCounter(), true);
}

void TfrmYF_YPTYRK::GridEnter()
{
    // The pairs run from the current column to the next: quantity to buying price, buying price to
    // batch, batch to expiry date. Quantity and buying price are named first because both change
    // the amounts.
    EnterAfterCalc({cQty, cBuy}, {{cName, cRetail}, {cQty, cBuy}, {cBuy, cBatch}, {cBatch, cExpiry}}, cBatch);
}

// The source is checked before the lines. Within a line the first failed rule decides the message
// and the column that gets the cursor, so the order of the tests is also the order in which gaps
// are reported.
bool TfrmYF_YPTYRK::CheckDocument()
{
    if (!SourceGiven())
        return false;
    return CheckEachLine([this] {
        const auto f = [this](const QString& name) { return LineText(name); };
        if (f(u"YPMC00"_s).trimmed().isEmpty())
            return Refuse(u"药品名称不能为空!"_s, cName);
        // A quantity of 0 counts as none; a negative one passes, as it always did.
        if (f(u"RKSL00"_s).isEmpty() || f(u"RKSL00"_s).toDouble() == 0)
            return Refuse(u"数量不能为空!"_s, cQty);
        // One blank, left by a batch lookup without a choice, counts as filled.
        if (f(u"SCPH00"_s).isEmpty())
            return Refuse(u"生产批号不能为空!"_s, cBatch);
        if (f(u"YPSXRQ"_s).isEmpty())
            return Refuse(u"有效期不能为空!"_s, cExpiry);
        // Tested after the check for an empty date, so a missing date and a malformed one get
        // different messages.
        if (!IsValidYYYYMMDD(f(u"YPSXRQ"_s).trimmed()))
            return Refuse(u"有效期错误!"_s, cExpiry);
        // The limit itself still passes: 999999999 is accepted and 1000000000 refused.
        if (f(u"RKSL00"_s).toDouble() > 999999999)
            return Refuse(u"数量超过有效范围[0..999999999]!"_s, cQty);
        const double buy = f(u"GJDJ00"_s).toDouble();
        // Text that is no number reads as 0, so a blank price is refused here together with 0 and
        // negative ones; 0.01 passes.
        if (buy <= 0 || buy > 999999999)
            return Refuse(u"购进价|单价超过有效范围[0..999999999]!"_s, cBuy);
        return true;
    });
}

void TfrmYF_YPTYRK::TBtnSaveClick()
{
    SaveEntered([](const DbError& e) { ShowErrorDetail(u"错误"_s, e.ErrorText()); });
}

void TfrmYF_YPTYRK::SaveNew()
{
    // With no lines there is nothing to save, and the new document is dropped instead of stored
    // empty.
    if (QueryYPRKMX->IsEmpty()) {
        DropNewDocument();
        return;
    }
    TStockInSave doc;
    doc.Entry = TStockInEntry::Return;
    doc.Pharmacy = PharmacyDeptNo;
    doc.OperatorNo = CurOperatorNo;
    // The department's number is the fifth value of the chosen row; without a chosen row this is
    // an empty string.
    doc.Source = IEdtGHDW->ResultValues.value(4);
    doc.Type = u"04"_s;
    doc.Lines = DocumentLines(*QueryYPRKMX, u"YPRKPC"_s);
    ShowSaved(SaveStockIn(doc).Number);
    // Set before the reload, so the form is back in browse mode even if LoadDocument does not find
    // the document.
    SetMode(0);
    LoadDocument();
}

// Unlike SaveNew it passes the existing number along and takes the department from SourceOf
// instead of the lookup's chosen row.
void TfrmYF_YPTYRK::SaveLoaded()
{
    const QString number = UMEdtRKDH->text().trimmed();
    const QString source = SourceOf();
    TStockInSave doc;
    doc.Entry = TStockInEntry::Return;
    doc.Number = number;
    doc.Pharmacy = PharmacyDeptNo;
    doc.OperatorNo = CurOperatorNo;
    // Turned into a number and back, so blanks around the text do not reach the saved document.
    doc.Source = QString::number(TextToInt64(source.trimmed()));
    doc.Type = u"04"_s;
    doc.Lines = DocumentLines(*QueryYPRKMX, u"YPRKPC"_s);
    SaveLoadedStockIn(doc, *QueryYPRKMX, [this] { IEdtGHDW->clear(); });
}

void TfrmYF_YPTYRK::TBtnDeleteClick()
{
    // If the deletion did not take place, the form keeps showing the document.
    if (!DeleteLoadedStockIn(&DbError::ErrorText))
        return;
    IEdtGHDW->clear();
    ForgetDocument();
}

void TfrmYF_YPTYRK::TBtnPrintClick()
{
    if (!QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return;
    TcxGridPrintParam param;
    param.HeaderCenter = CurHospitalName + CurDeptName + u"药品退药单"_s;
    param.HeaderLeft = u"退药部门:"_s + IEdtGHDW->text().trimmed();
    // The page mark is left as text for the printing to fill in, while the document number is put
    // in here.
    param.HeaderRight = u"№"_s + UMEdtRKDH->text().trimmed() + u" 第: &[Page] 页"_s;
    param.FooterLeft = u"主任：         科主管："_s;
    param.FooterCenter = u"经办:"_s;
    // The date comes from the server, so a wrong clock on the workstation does not show on paper.
    param.FooterRight = u"打印日期："_s + GetServerDateDashed();
    PreviewCxGrid(DBGridEh1, param);
}

bool TfrmYF_YPTYRK::GridKey(const QKeyEvent& key)
{
    const int col = DBGridEh1->Col();
    if (col == cName && OpensLookup(key)) {
        BeginGridDrugLookupAnyStore(IEdtYPMC1, DBGridEh1, key.text());
        return true;
    }
    // The key is used up even when BeginBatchLookup returns without opening, so on a line without
    // a drug the typed character does not reach the batch cell.
    if (col == cBatch && OpensLookup(key)) {
        BeginBatchLookup(key.text());
        return true;
    }
    return false;
}

bool TfrmYF_YPTYRK::eventFilter(QObject* watched, QEvent* event)
{
    // The defaults are applied on each entry into the department field, and the event still goes
    // on to the base class.
    if (watched == IEdtGHDW && event->type() == QEvent::FocusIn)
        RunGuarded([this] { ApplyLookupDefaults(IEdtGHDW); });
    return TStockInEntryForm::eventFilter(watched, event);
}
