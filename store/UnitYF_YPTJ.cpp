/*
 * Entry window for a pharmacy's price change batches: lines are drawn from the drug lookup,
 * repriced in a grid, checked and then stored as one batch. Mode 0 browses and loads, mode 1 adds
 * a new batch and mode 2 edits the loaded one; the shared base form drives the buttons and calls
 * back into the overrides here. A chosen drug fills the current line, Enter walks the editable
 * columns, and the calculated fields are refreshed on the way. Saving drops lines without a drug,
 * runs the checks, and only then writes the lines, after which the batch is read back from the
 * database. The column set and the SQL for the differences are free functions that depend on no
 * form.
 */
#include "UnitYF_YPTJ.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPriceChanges.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The initialiser is there for its side effect: it registers the form class when the module is
// loaded.
const bool registeredTfrmYF_YPTJ = RegisterForm<TfrmYF_YPTJ>();

} // namespace

// The gains multiply the stock by the already rounded difference, in the same order as CalcLine,
// so a line shows the same amount before and after saving. The small addend lifts an exact half
// off the tie: stock 3 and difference 0.0150 give 4.5000449, which rounds to 5 and so 0.05, where
// 4.5 alone would round to 4. A negative half moves towards zero: -4.5 becomes -0.04.
Sql PriceChangeAmountColumns()
{
    // Exact decimals up to the rounding, which (in double precision) goes to the even neighbour.
    return u"round(((A.XPFDJ0-A.YPFDJ0)*10000+0.0000449)::float8)::numeric/10000 C_GJCJ,"
           u"round(((A.XLSDJ0-A.YLSDJ0)*10000+0.0000449)::float8)::numeric/10000 C_LSCJ,"
           u"round((A.SJKC00*(round(((A.XPFDJ0-A.YPFDJ0)*10000+0.0000449)::float8)::numeric/10000)*100"
           u"+0.0000449)::float8)::numeric/100 C_GJSY,"
           u"round((A.SJKC00*(round(((A.XLSDJ0-A.YLSDJ0)*10000+0.0000449)::float8)::numeric/10000)*100"
           u"+0.0000449)::float8)::numeric/100 C_TJSY"_sql;
}

// Expects a dataset that delivers the fields of PriceChangeAmountColumns besides the stored ones.
// The pc constants address these columns by position, so a column inserted or moved in the table
// below has to be matched there, or the Enter path and the footers land on the wrong column.
void AddPriceChangeColumns(TDBGridEh* grid)
{
    // Unit prices and their differences read to four places, as the other store documents show prices.
    const QStringList priceFields {u"YPFDJ0"_s, u"XPFDJ0"_s, u"C_GJCJ"_s, u"YLSDJ0"_s, u"XLSDJ0"_s, u"C_LSCJ"_s};
    // The parameter changes only the headings of the buying side; the fields behind them stay the
    // same.
    const bool wholesale = GetSysParam(u"YK_SFXSPFJ"_s, u"N"_s) == u"Y"_s;
    const QString buy = wholesale ? u"批发价"_s : u"购进价"_s;
    struct ColumnSpec
    {
        QString field, title;
        bool readOnly;
        int width;
    };
    const ColumnSpec columns[] = {{u"YPMC00"_s, u"药品名称"_s, true, 140}, {u"YPGG00"_s, u"规格"_s, true, 90},
        {u"TJDW00"_s, u"单位"_s, true, 40}, {u"YPFDJ0"_s, buy + u"|原价"_s, false, 70},
        {u"XPFDJ0"_s, buy + u"|现价"_s, false, 70}, {u"KL0000"_s, u"购进价|扣率"_s, true, 50},
        {u"C_GJCJ"_s, buy + u"|差价"_s, true, 70}, {u"YLSDJ0"_s, u"零售价|原价"_s, true, 70},
        {u"XLSDJ0"_s, u"零售价|现价"_s, false, 70}, {u"C_LSCJ"_s, u"零售价|差价"_s, true, 70},
        {u"ZMKC00"_s, u"账面库存"_s, true, 70}, {u"SJKC00"_s, u"实际库存"_s, true, 70},
        {u"C_GJSY"_s, wholesale ? u"调价损益|批价"_s : u"调价损益|进价"_s, true, 80},
        {u"C_TJSY"_s, u"调价损益|零价"_s, true, 80}, {u"BZ0000"_s, u"备注"_s, false, 100},
        {u"YPMLBZ"_s, u"药品目录备注"_s, false, 100}};
    for (const ColumnSpec& s : columns) {
        TGridColumn* c = grid->AddColumn(u"col"_s + s.field, s.field, s.title, s.width);
        c->ReadOnly = s.readOnly;
        if (priceFields.contains(s.field))
            c->DisplayFormat = u"0.0000"_s;
        // Only the two gain columns are amounts of money, so they alone get two places and a sum
        // in the footer.
        if (s.field == u"C_GJSY"_s || s.field == u"C_TJSY"_s) {
            c->DisplayFormat = u"0.00"_s;
            c->FooterKind = TFooterKind::Sum;
            c->FooterFormat = u"0.00"_s;
        }
    }
    // Hidden rather than left out, which keeps the positions of the later columns. The actual
    // stock is still needed in the dataset, since the gains are calculated from it.
    grid->Column(pcDiscount)->SetVisible(false);
    grid->Column(pcActualStock)->SetVisible(false);
    grid->Column(pcName)->FooterKind = TFooterKind::Text;
    grid->Column(pcName)->FooterText = u"合  计"_s;
    grid->Column(pcSpec)->FooterKind = TFooterKind::Count;
    grid->SetFooterVisible(true);
    grid->SetStripes(true);
    // The column argument is ignored, so a retail loss turns the text of the whole row red. An
    // index of -1, from a missing dataset or field, leaves the colours alone.
    grid->OnGetCellColors = [grid](int record, TGridColumn*, QColor&, QColor& text) {
        Query* q = grid->DataSet();
        const int at = q ? q->FieldIndex(u"C_TJSY"_s) : -1;
        if (at >= 0 && q->AsStringAt(record, at).toDouble() < 0)
            text = Qt::red;
    };
}

// The query has to exist before the grid is bound to it, and both before SetEntryParts hands them
// to the base form.
TfrmYF_YPTJ::TfrmYF_YPTJ(QWidget* parent)
    : TDocumentEntryForm(parent)
{
    setWindowTitle(u"调价单输入"_s);
    resize(1000, 600);

    BuildToolBar({u"TBtnAdd"_s, u"TBtnDelete"_s, u"TBtnEdit"_s, u"TBtnConfirm"_s, u"TBtnSave"_s, u"TBtnCancel"_s,
        u"TBtnQuery"_s, u"TBtnFilter"_s, u"TBtnSelect"_s, u"TBtnPrint"_s, u"TBtnExit"_s, u"TBtnHelp"_s});
    TBtnConfirm = ToolButton(u"TBtnConfirm"_s);
    TBtnConfirm->hide();
    TBtnQuery = ToolButton(u"TBtnQuery"_s);
    TBtnQuery->hide();
    TBtnFilter = ToolButton(u"TBtnFilter"_s);
    TBtnSelect = ToolButton(u"TBtnSelect"_s);
    auto* printMenu = new QMenu(this);
    printMenu->addAction(u"调价单"_s)->setEnabled(false);
    printMenu->addAction(u"药房信息"_s);
    TBtnPrint->setMenu(printMenu);
    TBtnPrint->hide();
    TBtnHelp = ToolButton(u"TBtnHelp"_s);
    TBtnHelp->hide();

    Panel1 = NewTitle(u"药品调价单"_s);
    auto* header = new QWidget(pnlBaseFormContainer);
    UMEdtTJDH = new TUserMaskEdit(header, u"UMEdtTJDH"_s);
    EdtBZ = Named<QLineEdit>(u"EdtBZ"_s, header);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(new QLabel(u"调价单号:"_s, header));
    headerLayout->addWidget(UMEdtTJDH);
    headerLayout->addWidget(new QLabel(u"调价依据:"_s, header));
    headerLayout->addWidget(EdtBZ, 1);

    // The inner join leaves out a line whose drug has no row in BM_YD0000, while a missing maker
    // or supplier merely gives an empty column. The server fills the C_ columns when the query
    // opens; during editing CalcLine overwrites them.
    QueryTJMX = NewCachedQuery(this, u"QueryTJMX"_s,
        u"select A.*,B.YPJCL0,B.YPMLBZ,"
        u"(select d.SCCJZW from BM_YPSCCJ d where b.SCCJBH=d.SCCJBH) SCCJ00,"
        u"(select c.GHDWMC from BM_YPGHDW c where b.GHDWNM=c.GHDWNM) GHDWMC,"_sql
            + PriceChangeAmountColumns()
            + u" from YK_YPTJMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00"
              u" WHERE A.YPTJPC=:YPTJPC AND A.YXBMBH=:YXBMBH order by A.TJMXPC"_sql);

    DBGridEh1 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryTJMX);
    // GridEnter chooses the next column itself, because the read-only columns between the prices
    // are to be skipped.
    DBGridEh1->EnterMovesToNextColumn = false;
    AddPriceChangeColumns(DBGridEh1);

    IEdtYPMC = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtYPMC"_s);
    IEdtYPMC->hide();
    IEdtYPMC->DispWinWidth = 640;
    // Each column takes four entries: field, title, width and whether it is shown. ApplyChosenDrug
    // reads the result by position in this list, counted from 0: YPNM00 is 5, LSJ000 is 8, GJJ000
    // is 11, SPM000 is 13. Add new columns at the end, or renumber there as well.
    SetLookupTable(IEdtYPMC, u"VW_YF_YPTJSRTS"_s,
        {u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPGG00"_s, u"规格"_s, u"80"_s, u"是"_s, u"YPBM00"_s,
            u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s,
            u"是"_s, u"YPNM00"_s, u"YPNM00"_s, u"0"_s, u"否"_s, u"KCDW00"_s, u"KCDW00"_s, u"0"_s, u"否"_s, u"K2J000"_s,
            u"K2J000"_s, u"0"_s, u"否"_s, u"LSJ000"_s, u"LSJ000"_s, u"0"_s, u"否"_s, u"Z2J000"_s, u"Z2J000"_s, u"0"_s,
            u"否"_s, u"M2J000"_s, u"M2J000"_s, u"0"_s, u"否"_s, u"GJJ000"_s, u"GJJ000"_s, u"0"_s, u"否"_s, u"SJKCSL"_s,
            u"库存"_s, u"60"_s, u"是"_s, u"SPM000"_s, u"商品名"_s, u"100"_s, u"是"_s, u"ZHL000"_s, u"转化率"_s, u"0"_s,
            u"否"_s, u"YPJCL0"_s, u"加乘率"_s, u"0"_s, u"否"_s, u"YKKCSL"_s, u"YKKCSL"_s, u"0"_s, u"否"_s, u"SJKC00"_s,
            u"库存"_s, u"60"_s, u"是"_s, u"YPMLBZ"_s, u"药品目录备注"_s, u"100"_s, u"是"_s},
        u"YPBM00"_s, u"YPMC00"_s);

    SetEntryParts(UMEdtTJDH, QueryTJMX, DBGridEh1, u"YPTJPC"_s);
    DBgridEhAgent1 = AddColumnChooser(TBtnSelect);
    Z1 = WireGridFilter(TBtnFilter, DBGridEh1);
    LayOutPage(Panel1, header);
    SetModeParts({TBtnConfirm, TBtnQuery});
    // A price change takes no Ctrl+Del, F5 or Tab of the entry windows: Tab moves through its grid in every mode.
    lineDeleteKey_ = unitKey_ = tabInGrid_ = false;
    WatchLookup(
        IEdtYPMC,
        [this] {
            try {
                ApplyChosenDrug();
            } catch (const DbError&) {
                ShowError(u"系统出错."_s);
            }
        },
        [this] { SelectColumn(pcNewBuy); });
    // Enter in the number field loads a batch only while browsing; during entry it leads on to the
    // first grid column, so the lines being edited are not replaced.
    OnEnter(UMEdtTJDH, [this] { mode_ == 0 ? LoadBatch() : SelectColumn(pcName); });
}

void TfrmYF_YPTJ::FormShow()
{
    NarrowDrugLookup();
    UMEdtTJDH->setFocus();
    SetMode(0);
    EdtBZ->clear();
}

// Limits the lookup to drugs of this pharmacy with SFKYYY='N'. The fragment ends in "and" because
// the lookup's own condition follows it. It is set again before each lookup opened from the grid,
// so the current department number applies.
void TfrmYF_YPTJ::NarrowDrugLookup()
{
    IEdtYPMC->QueryOption.FilterStr = u"  YFBMBH=:TJYFBMBH  and SFKYYY='N' and "_sql;
    IEdtYPMC->QueryOption.FilterParams = {{u"TJYFBMBH"_s, PharmacyDeptNo}};
}

void TfrmYF_YPTJ::ShowMode(int mode)
{
    EdtBZ->setReadOnly(mode == 0);
}

QString TfrmYF_YPTJ::EntryHint(int mode) const
{
    return mode == 1 ? u"增加"_s : u"修改"_s;
}

// The line query has two parameters and the base form is given only the batch number field, so the
// department must be set before the base opens the query.
void TfrmYF_YPTJ::OpenLines(const QString& number)
{
    QueryTJMX->ParamByName(u"YXBMBH"_s).SetAsInteger(PharmacyDeptNo);
    TDocumentEntryForm::OpenLines(number);
}

// Finds a batch only if it belongs to this department and still has SFQR00='N'; any other number
// gets the same "does not exist" message. In that case the lines on screen are discarded too, so
// the grid never shows one batch under the number of another.
void TfrmYF_YPTJ::LoadBatch()
{
    const QString number = UMEdtTJDH->text().trimmed();
    Query head(u"SELECT * FROM YK_YPTJ00 WHERE YKBMBH=:YKBMBH AND SFQR00='N' AND YPTJPC=:YPTJPC"_sql);
    head.ParamByName(u"YKBMBH"_s).SetAsInteger(PharmacyDeptNo);
    head.ParamByName(u"YPTJPC"_s).SetAsString(number);
    head.Open();
    if (head.IsEmpty()) {
        DiscardLines();
        QueryTJMX->Close();
        ShowMsg(u"该调价单不存在！"_s);
        return;
    }
    SetMode(0);
    loadedNo_ = number;
    OpenLines(number);
    EdtBZ->setText(head.FieldByName(u"BZ0000"_s).AsString());
}

void TfrmYF_YPTJ::TBtnAddClick()
{
    BeginNewDocument(nullptr);
}

void TfrmYF_YPTJ::TBtnEditClick()
{
    if (!HasLines())
        return;
    SetMode(2);
    EditLine();
    DBGridEh1->setFocus();
}

// Copies the lookup row into the current line by the positions set in the constructor. A result of
// 13 values or fewer, such as an empty one, leaves the line untouched, but the lookup is still
// cleared and hidden.
void TfrmYF_YPTJ::ApplyChosenDrug()
{
    const QStringList v = IEdtYPMC->ResultValues;
    if (v.size() > 13) {
        EditLine();
        const auto set
            = [this](const QString& field, const QString& value) { QueryTJMX->FieldByName(field).SetAsString(value); };
        set(u"YXBMBH"_s, u"0"_s);
        set(u"YPMC00"_s, v.value(13));
        set(u"YPGG00"_s, v.value(1));
        set(u"YPNM00"_s, v.value(5));
        set(u"TJDW00"_s, v.value(6));
        set(u"ZHL000"_s, v.value(14));
        set(u"YLSDJ0"_s, v.value(8));
        set(u"XLSDJ0"_s, v.value(8));
        set(u"GJPJDJ"_s, v.value(11));
        set(u"YPFDJ0"_s, v.value(11));
        set(u"XPFDJ0"_s, v.value(11));
        set(u"ZMKC00"_s, v.value(17));
        set(u"SJKC00"_s, v.value(17));
        set(u"YPJCL0"_s, v.value(15));
        set(u"YPMLBZ"_s, v.value(18));
        set(u"KL0000"_s, u"1"_s);
        CalcLine();
    }
    IEdtYPMC->clear();
    IEdtYPMC->ResultValues.clear();
    IEdtYPMC->hide();
}

// Recalculates the current line on the client, without a round trip. If one of the five inputs is
// empty or not a number, the calculated fields keep their former values. Example: old buying price
// 10.00, new 10.25 and stock 40 give a difference of 0.2500 and a gain of 10.00.
void TfrmYF_YPTJ::CalcLine()
{
    if (!HasLines())
        return;
    const auto number = [this](const QString& field, double& value) {
        bool ok = false;
        value = QueryTJMX->FieldByName(field).AsString().trimmed().toDouble(&ok);
        return ok;
    };
    double oldBuy = 0, newBuy = 0, oldRetail = 0, newRetail = 0, stock = 0;
    if (!number(u"YPFDJ0"_s, oldBuy) || !number(u"XPFDJ0"_s, newBuy) || !number(u"YLSDJ0"_s, oldRetail)
        || !number(u"XLSDJ0"_s, newRetail) || !number(u"SJKC00"_s, stock))
        return;
    const double buyDiff = PriceChangeDifference(newBuy, oldBuy);
    const double retailDiff = PriceChangeDifference(newRetail, oldRetail);
    SetCalculatedFields(
        {{u"C_GJCJ"_s, QString::number(buyDiff, 'f', 4)}, {u"C_LSCJ"_s, QString::number(retailDiff, 'f', 4)},
            {u"C_GJSY"_s, QString::number(PriceChangeGain(stock, buyDiff), 'f', 2)},
            {u"C_TJSY"_s, QString::number(PriceChangeGain(stock, retailDiff), 'f', 2)}});
}

// Enter goes from name to new buying price, new retail price and remark. On the remark the line is
// posted, then mode 1 appends a line and mode 2 moves to the next existing one. In other columns
// Enter only recalculates.
void TfrmYF_YPTJ::GridEnter()
{
    if (mode_ == 0)
        return;
    // A typed price has posted the line already.
    CalcLine();
    switch (DBGridEh1->Col()) {
    case pcName:
        SelectColumn(pcNewBuy);
        return;
    case pcNewBuy:
        SelectColumn(pcNewRetail);
        return;
    case pcNewRetail:
        SelectColumn(pcRemark);
        return;
    case pcRemark:
        PostLine();
        if (mode_ == 1) {
            AddLine();
        } else {
            QueryTJMX->Next();
            EditLine();
        }
        SelectColumn(pcName);
        return;
    default:
        return;
    }
}

// Collects the lines in record order, so a refusal's line index, counted from 0, can be turned
// into a record number, counted from 1: index 2 selects record 3. The facts must be read before
// the check, which works on the same list. On refusal the cursor is left on the offending cell.
bool TfrmYF_YPTJ::CheckLines()
{
    QList<TPriceChangeLine> lines;
    for (QueryTJMX->First(); !QueryTJMX->Eof(); QueryTJMX->Next()) {
        const auto f = [this](const QString& name) { return QueryTJMX->FieldByName(name).AsString(); };
        lines << TPriceChangeLine {f(u"YPMC00"_s), f(u"YPNM00"_s), f(u"YLSDJ0"_s), f(u"XLSDJ0"_s), f(u"SJKC00"_s)};
    }
    ReadPriceChangeFacts(lines, PharmacyDeptNo, Setting_YF_SFDLSJGL == u"Y"_s);
    const std::optional<TPriceChangeRefusal> refusal = CheckPriceChangeLines(lines);
    if (!refusal)
        return true;
    QueryTJMX->SetRecNo(refusal->Line + 1);
    ShowWarning(refusal->Message);
    SelectColumn(refusal->Column);
    return false;
}

void TfrmYF_YPTJ::TBtnSaveClick()
{
    if (mode_ == 0)
        return;
    SelectColumn(pcName);
    // The loops below need an open dataset; an empty number opens one for saving when nothing has
    // been loaded.
    if (!QueryTJMX->Active())
        OpenLines({});
    // A line still being edited is recalculated and posted first, otherwise the passes over the
    // records would move away from unposted input.
    if (QueryTJMX->GetState() != Query::State::Browse) {
        CalcLine();
        QueryTJMX->Post();
    }
    // A line Add or Enter left without a drug is no line.
    for (QueryTJMX->First(); !QueryTJMX->Eof();) {
        // Delete already leaves the cursor on the following record, so Next is called only for a
        // line that is kept.
        if (QueryTJMX->FieldByName(u"YPNM00"_s).AsString().trimmed().isEmpty())
            QueryTJMX->Delete();
        else
            QueryTJMX->Next();
    }
    if (!CheckLines())
        return;
    SaveByMode([](const DbError& e) { ShowErrorDetail(u"错误\n保存出错,可能是输入药品重复."_s, e.ErrorDetail()); });
}

// With no lines left nothing is written and the form goes back to browsing. The batch carries no
// number; SavePriceChange returns the one assigned.
void TfrmYF_YPTJ::SaveNew()
{
    if (QueryTJMX->IsEmpty()) {
        SetMode(0);
        return;
    }
    TPriceChangeSave batch;
    batch.Dept = PharmacyDeptNo;
    batch.OperatorNo = CurOperatorNo;
    batch.Remark = EdtBZ->text().trimmed();
    batch.Lines = DocumentLines(*QueryTJMX, u"TJMXPC"_s);
    const QString number = SavePriceChange(batch).Number;
    // The lines were written through the batch, so the query's cached changes are only marked as
    // done here. Reopening then shows what was stored.
    QueryTJMX->CommitUpdates();
    UMEdtTJDH->setText(number);
    loadedNo_ = number;
    ShowMsg(u"保存成功!"_s);
    OpenLines(number);
    SetMode(0);
}

// Saves under the loaded number. Gone and Emptied leave before CommitUpdates, since no stored
// batch remains to be reopened; each has its own way of clearing the form.
void TfrmYF_YPTJ::SaveLoaded()
{
    const QString number = loadedNo_;
    TPriceChangeSave batch;
    batch.Number = number;
    batch.Dept = PharmacyDeptNo;
    batch.OperatorNo = CurOperatorNo;
    batch.Remark = EdtBZ->text().trimmed();
    batch.Lines = DocumentLines(*QueryTJMX, u"TJMXPC"_s);
    const TPriceChangeSaved saved = SavePriceChange(batch).Result;
    if (saved == TPriceChangeSaved::Gone) {
        DropVanishedDocument(u"该调价单不存在！"_s);
        return;
    }
    if (saved == TPriceChangeSaved::Emptied) {
        DropEmptiedDocument();
        return;
    }
    QueryTJMX->CommitUpdates();
    ShowMsg(u"保存成功!"_s);
    OpenLines(number);
    SetMode(0);
}

// Works only while browsing a batch with lines. A database error leaves the screen as it was,
// whereas a batch that had already vanished is cleared from it just like a deleted one.
void TfrmYF_YPTJ::TBtnDeleteClick()
{
    if (mode_ != 0 || !HasLines())
        return;
    if (!ConfirmYesNo(u"真的要删除吗?"_s, 3))
        return;
    bool deleted = false;
    try {
        deleted = DeleteOpenPriceChange(loadedNo_, PharmacyDeptNo);
    } catch (const DbError& e) {
        ShowErrorDetail(u"错误"_s, e.ErrorDetail());
        return;
    }
    if (!deleted)
        ShowMsg(u"该调价单不存在！"_s);
    ForgetDocument();
    EdtBZ->clear();
}

// Cancelling an edit reads the stored lines again; cancelling a new batch leaves the grid closed.
// SetMode(0) comes last because the mode decides between the two.
void TfrmYF_YPTJ::TBtnCancelClick()
{
    DiscardLines();
    QueryTJMX->Close();
    if (!loadedNo_.isEmpty() && mode_ == 2)
        OpenLines(loadedNo_);
    IEdtYPMC->hide();
    SetMode(0);
}

// Only the name column opens the lookup, and the typed character is passed on as its first search
// text. Returning true marks the key as used.
bool TfrmYF_YPTJ::GridKey(const QKeyEvent& key)
{
    if (DBGridEh1->Col() != pcName || !OpensLookup(key))
        return false;
    NarrowDrugLookup();
    BeginGridDrugLookup(IEdtYPMC, DBGridEh1, key.text());
    return true;
}

// The base form sees the key first. While browsing, Alt+1 goes to the remark and Alt+3 to the
// grid; setting the key to 0 marks it as handled.
void TfrmYF_YPTJ::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TDocumentEntryForm::FormKeyDown(key, shift);
    if (key == Qt::Key_Tab && DBGridEh1->hasFocus()) {
        HandleGridEhTabKey(this, DBGridEh1, key, shift);
        return;
    }
    if (mode_ == 0 && (shift & Qt::AltModifier) && (key == Qt::Key_1 || key == Qt::Key_3)) {
        if (key == Qt::Key_1)
            EdtBZ->setFocus();
        else
            DBGridEh1->setFocus();
        key = 0;
    }
}
