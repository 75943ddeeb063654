/*
 * Builds a borrowing slip for a department and runs its whole editing cycle while the slip is
 * still in state '0'. Number, department and borrower are entered above a cached line grid; a drug
 * or batch chosen in the grid's lookup fills the current line, and CalcLine then derives its
 * amounts and unit prices. CheckDocument goes over the header and then the lines, and SaveNew or
 * SaveLoaded hands the cached lines to SaveBorrowSlip and loads the slip again from the database.
 * The loaded number, department and borrower are kept apart from the fields, because a lookup has
 * result values just after a choice is made in it.
 */
#include "UnitYF_KSJY.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uDeptBorrowing.h"
#include "uDrugUnits.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// This constant exists for its initialiser, which registers the form while the program's static
// objects are built.
const bool registeredTfrmYF_KSJY = RegisterForm<TfrmYF_KSJY>();

// Positions of the line grid's columns: keys and checks select columns by them.
enum Col { cName = 0, cSpec, cUnit, cQty, cBuy, cBuyAmount, cRetail, cRetailAmount, cMargin, cBatch };

// Positions in the lookups' rows (the order of their column lists below).
enum DrugRow { dName = 1, dSpec = 2, dTrade = 7, dDrug = 8, dStockFactor = 9, dBuy = 10, dRetail = 11 };
// These count from zero over every column in the list of IEdtYPMC1, hidden ones included, so a
// column inserted there shifts all positions behind it. SCPH00, for example, is the sixth column
// and so position 5. ApplyChosenDrug also takes the highest position as its test for a complete
// row.
enum BatchRow {
    bName = 1,
    bSpec = 2,
    bBatchNo = 5,
    bTrade = 8,
    bValid = 9,
    bDrug = 10,
    bStockUnit = 11,
    bStockFactor = 12,
    bBuy = 13,
    bRetail = 14,
    bStoreBatch = 15,
    bExpiry = 16
};

// The same text serves a failed load, a delete and a save whose slip has vanished.
QString Gone()
{
    return QString::fromUtf16(kBorrowSlipGone);
}

} // namespace

// The order matters: the toolbar comes before its buttons are fetched by name, the query before
// the grid that shows it, and the grid before the lookups, the filter and the column chooser that
// work on it.
TfrmYF_KSJY::TfrmYF_KSJY(QWidget* parent)
    : TDocumentEntryForm(parent)
{
    setWindowTitle(u"科室借药"_s);
    resize(1000, 600);

    // ToolButton finds by name what this call creates, so a name dropped from this list must also
    // go from the two lines below.
    BuildToolBar({u"TBtnAdd"_s, u"TBtnDelete"_s, u"TBtnEdit"_s, u"TBtnSave"_s, u"TBtnCancel"_s, u"TBtnFilter"_s,
        u"TBtnSelect"_s, u"TBtnExit"_s});
    TBtnFilter = ToolButton(u"TBtnFilter"_s);
    TBtnSelect = ToolButton(u"TBtnSelect"_s);

    auto* header = Named<QWidget>(u"借药单"_s, pnlBaseFormContainer);
    UMEdtCKDH = NewNumberEdit(header, u"UMEdtCKDH"_s);
    IEdtLYBM = NewDepartmentLookup(header, u"IEdtLYBM"_s, u"VW_YF_YPCKFX"_s);
    // SaveNew and SaveLoaded read the staff number YGBH00 as position 4 of this lookup's result,
    // so the hidden column has to stay fifth in the list.
    IEdtLYR = new TInputEditBDE(header, u"IEdtLYR"_s);
    SetLookupTable(IEdtLYR, u"BM_YGBM00"_s,
        {u"ZWXM00"_s, u"姓名"_s, u"80"_s, u"是"_s, u"XKH000"_s, u"胸卡号"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音码"_s,
            u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔码"_s, u"60"_s, u"是"_s, u"YGBH00"_s, u"YGBH00"_s, u"0"_s, u"否"_s,
            u"BMBH00"_s, u"BMBH00"_s, u"0"_s, u"否"_s},
        u"XKH000"_s, u"ZWXM00"_s);
    AddHeaderRow(
        NewHeaderGrid(header), 0, {{u"借药单号"_s, UMEdtCKDH}, {u"借药部门"_s, IEdtLYBM}, {u"借药人"_s, IEdtLYR}});

    // The line works with prices per stock unit (GJDJ00, LSDJ00) as the drug lookup gives them; the table keeps
    // them per the line's unit (4 decimals both ways). The grid shows them per the line's unit (DWGJDJ, DWLSDJ),
    // that of the quantity beside them.
    QueryYPCKMX = NewCachedQuery(this, u"QueryYPCKMX"_s,
        u"SELECT A.YPCKPC,A.CKDH00,A.YPNM00,A.YPMC00,A.YPGG00,A.CKDW00,A.ZHL000,A.CKSL00,A.PFDJ00,A.BZ0000,"
        u" A.SCPH00,A.YPSXRQ,A.YKRKPC,A.JYSYSL,B.K2J000,"
        u" round(A.GJDJ00*B.K2J000/nullif(A.ZHL000,0),4) GJDJ00,round(A.LSDJ00*B.K2J000/nullif(A.ZHL000,0),4) LSDJ00,"
        u" round(A.GJDJ00,4) DWGJDJ,round(A.LSDJ00,4) DWLSDJ,"
        u" round(A.GJDJ00*A.CKSL00*100+0.0000499)/100 C_GJJE,round(A.LSDJ00*A.CKSL00*100+0.0000499)/100 C_CKJE,"
        u" round(A.LSDJ00*A.CKSL00*100+0.0000499)/100-round(A.GJDJ00*A.CKSL00*100+0.0000499)/100 C_JXCJ"
        u" FROM YF_YPCKMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.CKDH00=:CKDH00 ORDER BY A.YPCKPC"_sql);

    // Column order here must match the Col enum, since keys, checks and hidden columns go by
    // position. The columns marked true take no typing: the drug is chosen, the quantity typed,
    // and prices and amounts follow from both.
    DBGridEh1 = NewDocumentLineGrid(pnlBaseFormContainer, QueryYPCKMX,
        {{u"YPMC00"_s, u"药品名称"_s, false, 140}, {u"YPGG00"_s, u"规格"_s, true, 90},
            {u"CKDW00"_s, u"单位"_s, true, 40}, {u"CKSL00"_s, u"数量"_s, false, 60},
            {u"DWGJDJ"_s, u"购进价|单价"_s, true, 70}, {u"C_GJJE"_s, u"购进价|金额"_s, true, 70},
            {u"DWLSDJ"_s, u"零售价|单价"_s, true, 70}, {u"C_CKJE"_s, u"零售价|金额 "_s, true, 70},
            {u"C_JXCJ"_s, u"进销差价"_s, true, 70}, {u"SCPH00"_s, u"生产批号"_s, false, 80}},
        {u"DWLSDJ"_s, u"DWGJDJ"_s});
    DBGridEh1->setObjectName(u"DBGridEh1"_s);

    // Two lookups are built for the same grid and DrugLookup picks between them at each use, so
    // the setting is not fixed at construction.
    IEdtYPMC = NewGridLookup(DBGridEh1, u"IEdtYPMC"_s, 560, u"VW_YF_YPSRTS"_s,
        {u"LBBH00"_s, u"类别"_s, u"40"_s, u"是"_s, u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPGG00"_s,
            u"规格"_s, u"80"_s, u"是"_s, u"YPBM00"_s, u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s, u"60"_s,
            u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"是"_s, u"YKKC00"_s, u"库存"_s, u"60"_s, u"是"_s, u"SPM000"_s,
            u"商品名"_s, u"80"_s, u"是"_s, u"YPNM00"_s, u"YPNM00"_s, u"0"_s, u"否"_s, u"K2J000"_s, u"K2J000"_s, u"0"_s,
            u"否"_s, u"GJJ000"_s, u"GJJ000"_s, u"0"_s, u"否"_s, u"LSJ000"_s, u"LSJ000"_s, u"0"_s, u"否"_s},
        u"YPBM00"_s, u"YPMC00"_s);
    IEdtYPMC1 = NewGridLookup(DBGridEh1, u"IEdtYPMC1"_s, 640, u"VW_YF_YPPCKCTS"_s,
        {u"CZFLMC"_s, u"类别"_s, u"50"_s, u"是"_s, u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPGG00"_s,
            u"规格"_s, u"80"_s, u"是"_s, u"YPBM00"_s, u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s, u"60"_s,
            u"是"_s, u"SCPH00"_s, u"生产批号"_s, u"70"_s, u"是"_s, u"YKKC00"_s, u"可用数量"_s, u"60"_s, u"是"_s,
            u"SJKCSL"_s, u"库存"_s, u"60"_s, u"是"_s, u"SPM000"_s, u"商品名"_s, u"80"_s, u"是"_s, u"SFYX00"_s,
            u"有效"_s, u"40"_s, u"是"_s, u"YPNM00"_s, u"YPNM00"_s, u"0"_s, u"否"_s, u"KCDW00"_s, u"KCDW00"_s, u"0"_s,
            u"否"_s, u"K2J000"_s, u"K2J000"_s, u"0"_s, u"否"_s, u"GJJ000"_s, u"GJJ000"_s, u"0"_s, u"否"_s, u"LSJ000"_s,
            u"LSJ000"_s, u"0"_s, u"否"_s, u"YKRKPC"_s, u"YKRKPC"_s, u"0"_s, u"否"_s, u"YPSXRQ"_s, u"YPSXRQ"_s, u"0"_s,
            u"否"_s},
        u"YPBM00"_s, u"YPMC00"_s);

    // The base class gets its working parts here, before the mode, filter and lookup wiring that
    // follows.
    SetEntryParts(UMEdtCKDH, QueryYPCKMX, DBGridEh1, u"CKDH00"_s, Gone());
    DBgridEhAgent1 = AddColumnChooser(TBtnSelect);
    LayOutPage(nullptr, header);
    SetModeParts({TBtnSelect}, {}, {IEdtLYBM});
    Z1 = WireGridFilter(TBtnFilter, DBGridEh1);
    // Enter in the lookup that serves goes on to the quantity once a drug is in the line.
    for (TInputEditBDE* lookup : {IEdtYPMC, IEdtYPMC1})
        WatchLookup(
            lookup, [this] { ApplyChosenDrug(); },
            [this] {
                SelectColumn(QueryYPCKMX->FieldByName(u"YPMC00"_s).AsString().trimmed().isEmpty() ? cName : cQty);
            });
    // Enter loads the typed number only in mode 0. In the other modes it starts the entry path,
    // which runs from department to borrower to the drug column of the grid.
    OnEnter(UMEdtCKDH, [this] { mode_ == 0 ? LoadSlip() : IEdtLYBM->setFocus(); });
    OnEnter(IEdtLYBM, [this] { IEdtLYR->setFocus(); });
    OnEnter(IEdtLYR, [this] { SelectColumn(cName); });
    // Both fields are watched so that eventFilter can prepare their lookups when they take the
    // focus.
    IEdtLYBM->installEventFilter(this);
    IEdtLYR->installEventFilter(this);
}

// Works after the base class has shown the form, because column visibility depends on settings
// read at that time.
void TfrmYF_KSJY::FormShow()
{
    TDocumentEntryForm::FormShow();
    // The margin goes together with the buying price, since it would give the price away: a retail
    // amount of 12.00 with a margin of 2.00 means a buying amount of 10.00.
    HideBuyPrices({cBuy, cBuyAmount, cMargin});
    DBGridEh1->Column(cBatch)->SetVisible(BatchLookup());
    SetMode(0);
}

// Only "N" turns batches off; an empty or unknown setting counts as batch control for the lookup
// and the batch column.
bool TfrmYF_KSJY::BatchLookup() const
{
    return Setting_YF_SFDLSJGL != u"N"_s;
}

TInputEditBDE* TfrmYF_KSJY::DrugLookup() const
{
    return BatchLookup() ? IEdtYPMC1 : IEdtYPMC;
}

// The grid filter is dropped first, so that one set for the previous slip does not act on the
// lines of the next.
void TfrmYF_KSJY::OpenLines(const QString& number)
{
    ClearGridEhFilter(DBGridEh1);
    TDocumentEntryForm::OpenLines(number);
}

void TfrmYF_KSJY::TBtnAddClick()
{
    BeginNewDocument(IEdtLYBM);
}

// Reads the head first and opens lines only when it is found. The pharmacy, state and type
// conditions belong to the lookup itself, so a slip of another pharmacy or one already confirmed
// gives the same message as a number that does not exist.
void TfrmYF_KSJY::LoadSlip()
{
    const QString number = TypedNumber(u"YF_YPCKDH"_s);
    // Only entered borrowing slips of this pharmacy load here.
    Query head(u"SELECT R.CKLXBH,R.CKBMBH,R.JYR000,G.BMMC00 FROM YF_YPCKD0 R LEFT JOIN VW_YF_YPCKFX G"
               u" ON R.CKBMBH=G.BMBH00 WHERE R.CKZT00='0' AND R.YFBMBH=:YFBMBH AND R.CKDH00=:CKDH00"
               u" AND R.CKLXBH='08'"_sql);
    head.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    head.ParamByName(u"CKDH00"_s).SetAsString(number);
    head.Open();
    if (head.IsEmpty()) {
        // The empty number clears the grid, so no lines of an earlier slip stay beside the
        // message.
        OpenLines({});
        ShowMsg(Gone());
        return;
    }
    // SaveLoaded falls back on these values when the user leaves department or borrower unchanged.
    loadedNo_ = number;
    loadedDept_ = head.FieldByName(u"CKBMBH"_s).AsString();
    loadedBorrower_ = head.FieldByName(u"JYR000"_s).AsString();
    OpenLines(number);
    // The text comes from the slip and not from a choice, so results of an earlier choice are
    // removed; otherwise a later save would store that department in place of the loaded one.
    IEdtLYBM->ResultValues.clear();
    IEdtLYBM->setText(head.FieldByName(u"BMMC00"_s).AsString());
    SetMode(0);
}

// Every refusal comes before EditLine, so a rejected choice leaves the line as it was. The amounts
// are computed last because they need the factor and prices just taken over.
void TfrmYF_KSJY::ApplyChosenDrug()
{
    TInputEditBDE* lookup = DrugLookup();
    const QStringList v = lookup->ResultValues;
    const bool batch = lookup == IEdtYPMC1;
    // A complete row has 17 values by batch and 12 by drug. A shorter one, as when nothing was
    // chosen, closes the lookup and changes nothing.
    if (v.size() < (batch ? bExpiry + 1 : dRetail + 1)) {
        CloseLookup(lookup);
        return;
    }
    // Only batches flagged "Y" may be borrowed; the cursor goes back to the drug column for
    // another choice.
    if (batch && v.value(bValid) != u"Y"_s) {
        CloseLookup(lookup);
        ShowWarning(u"批号:"_s + v.value(bBatchNo) + u" 药品干预为失效状态,请您重新选择！"_s);
        SelectColumn(cName);
        return;
    }
    EditLine();
    // A new line starts in the stock unit, so ZHL000 and K2J000 take the same value and the price
    // per line unit equals the price per stock unit until F5 changes the unit. YPMC00 receives the
    // trade name, not the lookup column that has the field's own name.
    if (batch) {
        TakeIntoLine(v,
            {{u"YPMC00", bTrade}, {u"YPGG00", bSpec}, {u"YPNM00", bDrug}, {u"CKDW00", bStockUnit},
                {u"ZHL000", bStockFactor}, {u"K2J000", bStockFactor}, {u"GJDJ00", bBuy}, {u"LSDJ00", bRetail},
                {u"YKRKPC", bStoreBatch}, {u"SCPH00", bBatchNo}, {u"YPSXRQ", bExpiry}});
    } else {
        // The per-drug view names no stock unit: the drug's own row gives it.
        Query unit(u"select KCDW00 from BM_YD0000 where YPNM00=:YPNM00"_sql);
        unit.ParamByName(u"YPNM00"_s).SetAsString(v.value(dDrug));
        unit.Open();
        TakeIntoLine(v,
            {{u"YPMC00", dTrade}, {u"YPGG00", dSpec}, {u"YPNM00", dDrug}, {u"ZHL000", dStockFactor},
                {u"K2J000", dStockFactor}, {u"GJDJ00", dBuy}, {u"LSDJ00", dRetail}});
        // A drug without a row in BM_YD0000 gets an empty unit, which also overwrites the unit of
        // a drug chosen before on this line.
        QueryYPCKMX->FieldByName(u"CKDW00"_s)
            .SetAsString(unit.IsEmpty() ? QString() : unit.FieldByName(u"KCDW00"_s).AsString());
        // A line by drug leaves the batches that expire first.
        QueryYPCKMX->FieldByName(u"YKRKPC"_s).SetAsString(u"0"_s);
    }
    // Choosing another drug on a line that already has a quantity must renew its amounts, not only
    // its prices.
    CalcLine();
    CloseLookup(lookup);
}

// Recomputes amounts first and the two displayed unit prices after them. Both start from the stock
// unit prices held in the line, so a unit switch needs no new price lookup.
void TfrmYF_KSJY::CalcLine()
{
    // A zero stock factor leaves the amounts as they were.
    CalcLineAmounts(u"C_CKJE"_s, [this](const QString& price) {
        // The callback receives one price at a time, so buying and retail amounts share one
        // formula and differ only in the price passed.
        return BorrowLineAmount(price, LineText(u"CKSL00"_s), LineText(u"ZHL000"_s), LineText(u"K2J000"_s));
    });
    CalcLineUnitPrices(u"DWLSDJ"_s, u"DWGJDJ"_s);
}

// Does nothing while browsing or without a line. The cursor in unitCursor_ moves on from line to
// line, so the first F5 on a new line need not offer the first unit.
void TfrmYF_KSJY::SwitchLineUnit()
{
    if (mode_ == 0 || !QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
        return;
    // Stepping out of the quantity cell and back makes the grid leave that cell before the unit
    // changes.
    if (DBGridEh1->Col() == cQty) {
        DBGridEh1->SetCol(cBuy);
        DBGridEh1->SetCol(cQty);
    }
    // One cursor for the form's lifetime, not reset per line.
    SwitchToNextUnit(u"CKDW00"_s, unitCursor_, false);
}

// Enter walks the line: from a filled drug name to the quantity, and from the quantity straight to
// the next or a new line, passing over the batch number. An empty drug name keeps the cursor where
// it is.
void TfrmYF_KSJY::GridEnter()
{
    if (mode_ == 0)
        return;
    const int col = DBGridEh1->Col();
    // The typed quantity has posted the line already.
    if (col == cQty)
        CalcLine();
    if (col == cName) {
        if (!LineText(u"YPMC00"_s).trimmed().isEmpty())
            SelectColumn(cQty);
        return;
    }
    if (col == cQty) {
        NextOrNewLine();
        return;
    }
    // A negative result means no editable column follows, and the line is finished.
    if (const int next = NextEditableColumn(col); next >= 0)
        SelectColumn(next);
    else
        NextOrNewLine();
}

// Checks the header before the lines, then each line in the order drug, quantity, range and stock.
// The loop moves the query itself, so at a refusal the current record is the failing line, which
// Refuse can select.
bool TfrmYF_KSJY::CheckDocument()
{
    if (IEdtLYBM->text().trimmed().isEmpty()) {
        ShowWarning(u"领用部门不能为空!"_s);
        IEdtLYBM->setFocus();
        return false;
    }
    if (IEdtLYR->text().trimmed().isEmpty()) {
        ShowWarning(u"领用人不能为空!"_s);
        IEdtLYR->setFocus();
        return false;
    }
    // A line still being edited is posted first, so that the checks and the save see the same
    // values.
    if (QueryYPCKMX->GetState() != Query::State::Browse)
        QueryYPCKMX->Post();
    const QString control = Setting_YF_SFDLSJGL;
    for (QueryYPCKMX->First(); !QueryYPCKMX->Eof(); QueryYPCKMX->Next()) {
        const auto f = [this](const QString& name) { return LineText(name); };
        const QString name = f(u"YPMC00"_s);
        if (name.trimmed().isEmpty())
            return Refuse(u"药品名称不能为空!"_s, cName);
        const QString qty = f(u"CKSL00"_s);
        if (qty.trimmed().isEmpty() || qty.trimmed() == u"0"_s)
            return Refuse(u"数量不能为空!"_s, cQty);
        // Checked before the stock, which a huge or negative quantity would only fail with a wrong reason.
        bool numeric = false;
        const double value = qty.trimmed().toDouble(&numeric);
        if (!numeric || value < 0 || value > 999999999)
            return Refuse(u"数量超过有效范围[0..999999999]!"_s, cQty);
        const QString factor = f(u"ZHL000"_s);
        // With batches off, the stock of the drug as a whole has to cover the quantity; the factor
        // goes along because the quantity is in the line's unit.
        if (control == u"N"_s && !HasEnoughStock(f(u"YPNM00"_s), qty, factor))
            return Refuse(name + u"库存不足无法出库"_s, cQty);
        if (control == u"Y"_s) {
            // The batch check compares prices per the line's unit.
            const double perLine = factor.toDouble() / f(u"K2J000"_s).toDouble();
            const auto price = [&](const QString& p) { return QString::number(f(p).toDouble() * perLine, 'g', 15); };
            if (!HasEnoughBatchStock(
                    f(u"YPNM00"_s), qty, factor, f(u"SCPH00"_s), price(u"LSDJ00"_s), price(u"GJDJ00"_s)))
                return Refuse(name + u" ["_s + f(u"SCPH00"_s) + u"] 批次库存不足无法出库"_s, cBatch);
        }
    }
    return true;
}

// Database errors raised during the save end in this handler, which shows the error's own text.
void TfrmYF_KSJY::TBtnSaveClick()
{
    SaveEntered([](const DbError& e) { ShowDbFailure(e, u"错误"_s, &DbError::ErrorText); });
}

// An empty document is dropped without writing. After a save the slip is loaded back, so the form
// goes on with the stored lines and numbers.
void TfrmYF_KSJY::SaveNew()
{
    if (QueryYPCKMX->IsEmpty()) {
        DropNewDocument();
        return;
    }
    // A department or borrower typed but not chosen has no number to store.
    const QString dept = IEdtLYBM->ResultValues.value(4);
    const QString borrower = IEdtLYR->ResultValues.value(4);
    if (dept.isEmpty() || borrower.isEmpty()) {
        ShowErrorDetail(u"错误"_s, dept.isEmpty() ? u"领用部门不能为空!"_s : u"领用人不能为空!"_s);
        return;
    }
    TBorrowSlipSave slip;
    slip.Pharmacy = PharmacyDeptNo;
    slip.OperatorNo = CurOperatorNo;
    slip.Dept = dept;
    slip.Borrower = borrower;
    // The restock parameter is read at the moment of saving and passed on with a new slip only;
    // SaveLoaded does not set it.
    slip.Restock = GetSysParam(u"YF_KSJYSFZJKC"_s, u"0"_s) == u"1"_s;
    slip.Lines = DocumentLines(*QueryYPCKMX, u"YPCKPC"_s);
    ShowSaved(SaveBorrowSlip(slip));
    LoadSlip();
}

// Removing all lines of a loaded slip and saving deletes the slip. Otherwise the slip is written
// under its old number, and an empty answer from SaveBorrowSlip means it could no longer be
// changed.
void TfrmYF_KSJY::SaveLoaded()
{
    const QString number = loadedNo_;
    if (QueryYPCKMX->IsEmpty()) {
        const TBorrowDelete deleted = DeleteEnteredBorrowSlip(number, PharmacyDeptNo);
        DropEmptiedDocument();
        if (deleted != TBorrowDelete::Deleted)
            ShowMsg(Gone());
        return;
    }
    // The default applies when the lookup has no fifth value. A value that is present but empty is
    // caught below, where the loaded number is used instead.
    const QString dept = IEdtLYBM->ResultValues.value(4, loadedDept_);
    const QString borrower = IEdtLYR->ResultValues.value(4, loadedBorrower_);
    TBorrowSlipSave slip;
    slip.Number = number;
    slip.Pharmacy = PharmacyDeptNo;
    slip.OperatorNo = CurOperatorNo;
    slip.Dept = dept.isEmpty() ? loadedDept_ : dept;
    slip.Borrower = borrower.isEmpty() ? loadedBorrower_ : borrower;
    slip.Lines = DocumentLines(*QueryYPCKMX, u"YPCKPC"_s);
    if (SaveBorrowSlip(slip).isEmpty()) {
        DropVanishedDocument(Gone());
        return;
    }
    ShowSaved(number);
    LoadSlip();
}

// The outcome is reported after the form has been emptied. That also happens when the slip was
// already effective or gone, as in neither case can it be edited here any longer.
void TfrmYF_KSJY::TBtnDeleteClick()
{
    if (!ConfirmDeleteLoaded())
        return;
    // Starts as Gone, so that a value is defined before the guarded call fills it in.
    TBorrowDelete deleted = TBorrowDelete::Gone;
    if (!RunDelete(
            [&deleted, this] { deleted = DeleteEnteredBorrowSlip(loadedNo_, PharmacyDeptNo); }, &DbError::ErrorText))
        return;
    IEdtLYBM->clear();
    IEdtLYBM->ResultValues.clear();
    ForgetDocument();
    if (deleted == TBorrowDelete::Effective)
        ShowWarning(QString::fromUtf16(kBorrowSlipEffective));
    else if (deleted == TBorrowDelete::Gone)
        ShowMsg(Gone());
}

// Runs each time either field gets the focus, before the user can search. With the parameter at
// "1" the departments are limited to those of the current hospital, whose number is bound as a
// parameter.
void TfrmYF_KSJY::DepartmentEntered()
{
    if (GetSysParam(u"YK_SHFKSPBFBYQKS"_s, u"0"_s) == u"1"_s) {
        IEdtLYBM->QueryOption.FilterStr = u" BMBH00 in ( select BMBH00 from BM_BMBM00 where YYID00=:YYID00)"_sql;
        IEdtLYBM->QueryOption.FilterParams = {{u"YYID00"_s, CurDeptHospitalId}};
    }
    for (TInputEditBDE* edit : {IEdtLYBM, IEdtLYR})
        ApplyLookupDefaults(edit);
}

// Takes a key only in the drug column; elsewhere false leaves it to normal handling. The typed
// character is handed to the lookup, so it is not lost when the lookup opens.
bool TfrmYF_KSJY::GridKey(const QKeyEvent& key)
{
    if (DBGridEh1->Col() != cName || !OpensLookup(key))
        return false;
    OfferDrugLookup(DrugLookup(), key.text());
    return true;
}

// The event is only observed and still goes to the base class, so focus handling stays as it was.
bool TfrmYF_KSJY::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == IEdtLYBM || watched == IEdtLYR) && event->type() == QEvent::FocusIn)
        RunGuarded([this] { DepartmentEntered(); });
    return TDocumentEntryForm::eventFilter(watched, event);
}
