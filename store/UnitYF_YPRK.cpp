/*
 * Lets a pharmacy enter, reload, check, save, delete and print stock-in documents, with the common
 * steps taken from TStockInEntryForm. Lines reach QueryYPRKMX one drug at a time through GridKey
 * and ApplyChosenDrug, or as a whole split group through AddSplitGroup; CalcLine then works out
 * their amounts. CheckDocument tests the source and the lines, and SaveNew or SaveLoaded hands
 * them to the stock-in service. The type code steers much of this: "03", the split type, takes its
 * drugs from a group and keeps their quantities in proportion. The chosen source also narrows the
 * lookup of the receiver.
 */
#include "UnitYF_YPRK.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitPrintGrid.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uDrugUnits.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uStockInBooking.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Only the side effect counts: the form is registered while the program's static objects are
// initialised, and nothing here reads the constant.
const bool registeredTfrmYF_YPRK = RegisterForm<TfrmYF_YPRK>();

// Positions of the line grid's columns: keys and checks select columns by them.
enum Col {
    // The order must match the column list given to NewStockInLines in the constructor: YPMC00 is
    // 0, RKSL00 is 5 and YPMLBZ is 13. Move a column in both places, or keys and checks will act
    // on the wrong cell.
    cName = 0,
    cSpec,
    cCode,
    cCodeName,
    cUnit,
    cQty,
    cRetail,
    cRetailAmount,
    cBuy,
    cBuyAmount,
    cMargin,
    cBatch,
    cExpiry,
    cRemark
};

// The fixed sources every hospital's stock-in may name besides its own departments.
const Sql kHospitalSources = u" BMBH00 in ( select BMBH00 from BM_BMBM00 where YYID00=:YYID00"
                             u" union all SELECT 99999  FROM DUAL union all SELECT 77777 FROM DUAL "
                             u" union all SELECT 99998  FROM DUAL union all SELECT 66666 FROM DUAL )"_sql;

} // namespace

TfrmYF_YPRK::TfrmYF_YPRK(QWidget* parent)
    : TStockInEntryForm(parent)
{
    BuildStockInToolBar(u"药品入库"_s,
        {u"TBtnAdd"_s, u"TBtnDelete"_s, u"TBtnEdit"_s, u"TBtnSelect"_s, u"TBtnPrint"_s, u"TBtnSave"_s, u"TBtnCancel"_s,
            u"TBtnExit"_s});

    QWidget* header = NewStockInHeader(u"药房药品入库单"_s);
    ECmbRKLX = new TExpandComboBox(header, u"ECmbRKLX"_s);
    edt_LRRY = NewStaffLookup(header, u"edt_LRRY"_s);
    E_BZ0000 = Named<QLineEdit>(u"E_BZ0000"_s, header);
    Label7 = Named<QLabel>(u"Label7"_s, u"拆分组"_s, header);
    InputEditCFZ = new TInputEditBDE(header, u"InputEditCFZ"_s);
    SetLookupTable(InputEditCFZ, u"VW_YF_YPCF00"_s,
        {u"GZBH00"_s, u"拆分编号"_s, u"60"_s, u"是"_s, u"YPBM00"_s, u"编码"_s, u"70"_s, u"是"_s, u"YPMC00"_s,
            u"药品名称"_s, u"140"_s, u"是"_s, u"YPGG00"_s, u"规格"_s, u"90"_s, u"是"_s, u"SL0000"_s, u"数量"_s, u"50"_s,
            u"是"_s, u"DW0000"_s, u"单位"_s, u"40"_s, u"是"_s},
        u"GZBH00"_s, u"YPMC00"_s);
    QGridLayout* grid = NewHeaderGrid(header);
    AddHeaderRow(grid, 0, {{u"入库单号"_s, UMEdtRKDH}, {u"供货部门"_s, IEdtGHDW}, {u"入库类型"_s, ECmbRKLX}});
    AddHeaderRow(grid, 1, {{u"领入人员"_s, edt_LRRY}, {u"备注"_s, E_BZ0000}, {{}, Label7}, {{}, InputEditCFZ}});

    // The line works with prices per stock unit (LSDJ00, GJDJ00) as the drug lookup gives them; the table keeps
    // them per the line's unit (4 decimals both ways). The grid shows them per the line's unit (DWLSDJ, DWGJDJ),
    // that of the quantity beside them.
    NewStockInLines(
        u"SELECT A.YPRKPC,A.RKDH00,A.YPNM00,A.YPMC00,A.YPGG00,A.RKSL00,A.RKDW00,A.ZHL000,"
        u" round(A.LSDJ00*B.K2J000/nullif(A.ZHL000,0),4) LSDJ00,round(A.GJDJ00*B.K2J000/nullif(A.ZHL000,0),4) GJDJ00,"
        u" round(A.LSDJ00,4) DWLSDJ,round(A.GJDJ00,4) DWGJDJ,"
        u" A.SCPH00,A.YPSXRQ,A.BZ0000,A.YKRKPC,nvl(G.C_CFZH,'a') C_CFZH,nvl(G.SL0000,0) C_SL00,"
        u" B.YPMLBZ,B.K2J000,B.GJBZBM,B.GJBZMC,"_sql
            + kStockInLineAmounts
            + u" FROM YF_YPRKMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00"
              // A line of a split group names its group in the remark; the group gives its base quantity back.
              u" LEFT JOIN (SELECT to_char(GZBH00) C_CFZH,YPNM00,SL0000 FROM VW_YF_YPCF00 WHERE YFBMBH=:YFBMBH) G"
              u" ON G.C_CFZH=A.BZ0000 AND G.YPNM00=A.YPNM00"
              u" WHERE A.RKDH00=:RKDH00 ORDER BY A.YPRKPC desc"_sql,
        {{u"YPMC00"_s, u"药品名称"_s, false, 140}, {u"YPGG00"_s, u"规格"_s, true, 90},
            {u"GJBZBM"_s, u"国家医保编码"_s, false, 100}, {u"GJBZMC"_s, u"国家医保名称"_s, false, 100},
            {u"RKDW00"_s, u"单位"_s, true, 40}, {u"RKSL00"_s, u"数量"_s, false, 60},
            {u"DWLSDJ"_s, u"零售价|单价"_s, true, 70}, {u"C_RKJE"_s, u"零售价|金额"_s, true, 70},
            {u"DWGJDJ"_s, u"购进价|单价"_s, true, 70}, {u"C_GJJE"_s, u"购进价|金额"_s, true, 70},
            {u"C_JXCJ"_s, u"进销差价"_s, true, 70}, {u"SCPH00"_s, u"批号"_s, true, 80},
            {u"YPSXRQ"_s, u"有效期"_s, false, 80}, {u"YPMLBZ"_s, u"药品目录备注"_s, true, 100}});

    // A child of the grid's viewport, so that the lookup lies over the cells; it stays hidden
    // until GridKey offers it.
    IEdtYPMC = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtYPMC"_s);
    IEdtYPMC->hide();
    IEdtYPMC->DispWinWidth = 720;
    // Each column takes four strings: field, heading, width and whether it is shown. Columns that
    // are not shown still count as positions, and ApplyChosenDrug reads the result by position, so
    // inserting or removing one here shifts the numbers there.
    SetLookupTable(IEdtYPMC, u"VW_YF_YPPCKCTS"_s,
        {u"CZFLMC"_s, u"类别"_s, u"50"_s, u"是"_s, u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPGG00"_s,
            u"规格"_s, u"80"_s, u"是"_s, u"GJBZBM"_s, u"国家医保编码"_s, u"90"_s, u"是"_s, u"GJBZMC"_s,
            u"国家医保名称"_s, u"90"_s, u"是"_s, u"YPBM00"_s, u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s,
            u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"0"_s, u"否"_s, u"YPNM00"_s, u"ypnm00"_s, u"0"_s, u"否"_s,
            u"KCDW00"_s, u"KCDW00"_s, u"0"_s, u"否"_s, u"K2J000"_s, u"K2J000"_s, u"0"_s, u"否"_s, u"LSJ000"_s,
            u"零售价"_s, u"60"_s, u"是"_s, u"Z2J000"_s, u"Z2J000"_s, u"0"_s, u"否"_s, u"M2J000"_s, u"M2J000"_s, u"0"_s,
            u"否"_s, u"GJJ000"_s, u"GJJ000"_s, u"0"_s, u"否"_s, u"YKBMBH"_s, u"YKBMBH"_s, u"0"_s, u"否"_s, u"YKKC00"_s,
            u"可用数量"_s, u"60"_s, u"是"_s, u"sjkcsl"_s, u"库存"_s, u"60"_s, u"是"_s, u"SPM000"_s, u"商品名"_s, u"0"_s,
            u"否"_s, u"YPMLBZ"_s, u"药品目录备注"_s, u"0"_s, u"否"_s, u"SCPH00"_s, u"批号"_s, u"70"_s, u"是"_s,
            u"YPSXRQ"_s, u"YPSXRQ"_s, u"0"_s, u"否"_s, u"YKRKPC"_s, u"YKRKPC"_s, u"0"_s, u"否"_s, u"SCCJZW"_s,
            u"生产厂家"_s, u"100"_s, u"是"_s},
        u"YPBM00"_s, u"YPMC00"_s);
    // Rows of one drug code come with the highest KCLSH0 first.
    IEdtYPMC->SetOrderField(u"YPBM00,KCLSH0 desc"_s);

    LayOutStockIn(header, u"该入库单不存在！"_s);
    SetModeParts({TBtnSelect, TBtnPrint}, {}, {IEdtGHDW, ECmbRKLX, E_BZ0000, edt_LRRY});
    RefuseSignIn({cUnit, cQty, cRetail});
    // The first handler fills the line from the chosen row, the second moves on to the quantity.
    WatchLookup(
        IEdtYPMC, [this] { ApplyChosenDrug(); }, [this] { SelectColumn(cQty); });
    // In mode 0 the number typed here names a document to load; in the other modes Enter just goes
    // on to the source.
    OnEnter(UMEdtRKDH, [this] { mode_ == 0 ? LoadDocument() : IEdtGHDW->setFocus(); });
    OnEnter(IEdtGHDW, [this] { ECmbRKLX->setFocus(); });
    OnEnter(ECmbRKLX, [this] { edt_LRRY->setFocus(); });
    OnEnter(edt_LRRY, [this] {
        ShowChosenName(edt_LRRY);
        E_BZ0000->setFocus();
    });
    // Only a split document has a group to choose, so the other types go straight to the first
    // cell of the lines.
    OnEnter(E_BZ0000, [this] { TypeCode() == u"03"_s ? InputEditCFZ->setFocus() : SelectColumn(cName); });
    OnEnter(InputEditCFZ, [this] { AddSplitGroup(); });
    OnAltKey(Qt::Key_1, ECmbRKLX);
    // Lets eventFilter see the field's FocusIn, on which SourceEntered sets the limits of the
    // lookup.
    IEdtGHDW->installEventFilter(this);
    KeepChosenName(edt_LRRY);

    connect(ECmbRKLX, &QComboBox::currentIndexChanged, this, Guarded([this] { ApplyType(); }));
}

void TfrmYF_YPRK::FormShow()
{
    HideBuyPrices({cBuy, cBuyAmount, cMargin});
    // The order is the type's own, else its code read as a number.
    Query types(
        u"SELECT * FROM BM_YFRKLX WHERE RKDLX0='Y' and RKLXBH<>'08'"
        u" order by coalesce(PXXH00, case when RKLXBH ~ '^[0-9]+$' then cast(RKLXBH as numeric) end), RKLXBH"_sql);
    // The combo's values are the RKLXBH codes that TypeCode compares and LoadDocument searches.
    // Type 08 is left out of them.
    FillComboFromRows(ECmbRKLX, types, u"RKLXMC"_s, u"RKLXBH"_s);
    // The operator is the receiver until another is chosen. Position 4 holds the staff number,
    // which SaveNew stores; position 1 holds the name.
    edt_LRRY->ResultValues = {CurOperatorCode, CurOperatorName, {}, {}, QString::number(CurOperatorNo)};
    edt_LRRY->setText(CurOperatorName);
    if (IsMaterialsDept(CurDeptKind)) {
        Panel1->setText(u"物资入库单"_s);
        ReplaceGridEhTitles(DBGridEh1, u"药品"_s, u"物资"_s);
        ReplaceInputEditCaptions(IEdtYPMC, u"药品"_s, u"物资"_s);
    }
    // Split groups are offered from this pharmacy only, the same limit AddSplitGroup sets when it
    // reads the group's drugs.
    InputEditCFZ->QueryOption.FilterStr = u" YFBMBH=:CFZYFBMBH"_sql;
    InputEditCFZ->QueryOption.FilterParams = {{u"CFZYFBMBH"_s, PharmacyDeptNo}};
    // Called outright, so that the split field and the column locks fit the type even if filling
    // the combo raised no index change.
    ApplyType();
    SetMode(0);
}

QString TfrmYF_YPRK::TypeCode() const
{
    return ECmbRKLX->CurrentValue();
}

// Fits the form to the type. For "03" the drug name is locked, as the drugs come from the group,
// while the quantity stays open. Type "06" changes neither lock, so both columns stay as they
// were; the remaining types open both.
void TfrmYF_YPRK::ApplyType()
{
    const QString type = TypeCode();
    const bool split = type == u"03"_s;
    Label7->setVisible(split);
    InputEditCFZ->setVisible(split);
    if (split) {
        DBGridEh1->Column(cName)->ReadOnly = true;
        DBGridEh1->Column(cQty)->ReadOnly = false;
    } else if (type != u"06"_s) {
        DBGridEh1->Column(cName)->ReadOnly = false;
        DBGridEh1->Column(cQty)->ReadOnly = false;
    }
}

// Decides whether typing in the name column may open the drug lookup. Type "03" never offers it,
// "07" only where the system parameter is 12 or 10, and the other types do. GridKey asks at each
// such key, so a change of type counts at once.
bool TfrmYF_YPRK::DrugLookupOffered() const
{
    const QString type = TypeCode();
    if (type == u"03"_s)
        return false;
    if (type == u"07"_s) {
        const QString site = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
        return site == u"12"_s || site == u"10"_s;
    }
    return true;
}

// The line query also joins the split groups by pharmacy, so YFBMBH has to be set before the base
// form opens it. An empty number serves to open a list that AddSplitGroup can fill.
void TfrmYF_YPRK::OpenLines(const QString& number)
{
    QueryYPRKMX->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    TStockInEntryForm::OpenLines(number);
}

// "a" and 0 mark a line outside any split group, the same values the line query gives a loaded
// line without one. CheckDocument leaves lines marked "a" out of the proportion test.
void TfrmYF_YPRK::AddLine()
{
    QueryYPRKMX->Append();
    QueryYPRKMX->FieldByName(u"C_CFZH"_s).SetAsString(u"a"_s);
    QueryYPRKMX->FieldByName(u"C_SL00"_s).SetAsString(u"0"_s);
}

// Loads a document of this pharmacy still in state '0'; for any other number the method ends
// before it touches the header fields set below. SaveNew also calls it, to show the document as
// stored.
void TfrmYF_YPRK::LoadDocument()
{
    Query head(
        u"SELECT R.RKLXBH,R.RKBMBH,G.BMBH00,G.BMMC00,(select ZWXM00 from BM_YGBM00 WHERE YGBH00=R.LYR000) LRRXM0,"
        u"R.BZ0000,R.LYR000 FROM YF_YPRKD0 R JOIN VW_YF_YPGHDW G ON R.RKBMBH=G.BMBH00"
        u" WHERE R.RKZT00='0' AND R.YFBMBH=:YFBMBH AND R.RKDH00=:RKDH00"_sql);
    if (!LoadEnteredStockIn(head, u"该入库单不存在！"_s))
        return;
    // Filled by hand in the lookup's own layout, name at 1 and staff number at 4, because nothing
    // was chosen from the list.
    edt_LRRY->ResultValues
        = {{}, head.FieldByName(u"LRRXM0"_s).AsString(), {}, {}, head.FieldByName(u"LYR000"_s).AsString()};
    edt_LRRY->setText(head.FieldByName(u"LRRXM0"_s).AsString());
    E_BZ0000->setText(head.FieldByName(u"BZ0000"_s).AsString());
    {
        // The blocker keeps the index change from calling ApplyType, which runs once below. A type
        // missing from the combo gives index -1, so nothing is selected.
        const QSignalBlocker quiet(ECmbRKLX);
        ECmbRKLX->SetItemIndex(int(ECmbRKLX->Values.indexOf(head.FieldByName(u"RKLXBH"_s).AsString())));
    }
    ApplyType();
    // Goes by the document's own type rather than by the combo's selection.
    if (head.FieldByName(u"RKLXBH"_s).AsString() == u"03"_s) {
        Label7->show();
        InputEditCFZ->show();
    }
    SetMode(0);
}

// Copies the chosen row into the line; the numbers are positions in the lookup's column list, such
// as 8 for YPNM00 and 11 for LSJ000. ZHL000 and K2J000 both come from position 10, so a new line
// starts in the stock unit, where the price per line unit equals the price per stock unit.
void TfrmYF_YPRK::ApplyChosenDrug()
{
    TakeDrugChoice(IEdtYPMC, 7,
        {{u"YPMC00", 18}, {u"YPGG00", 2}, {u"YPNM00", 8}, {u"RKDW00", 9}, {u"ZHL000", 10}, {u"GJDJ00", 14},
            {u"LSDJ00", 11}, {u"YPMLBZ", 19}, {u"SCPH00", 20}, {u"YPSXRQ", 21}, {u"YKRKPC", 22}, {u"K2J000", 10},
            {u"GJBZBM", 3}, {u"GJBZMC", 4}});
}

// Works from the price per stock unit. With K2J000 10 and ZHL000 1, a stored price of 2.00 is
// loaded as 2.00 * 10 / 1 = 20.00 in LSDJ00, while DWLSDJ shows 2.00. Call it after the price,
// quantity or unit of the current line changes, and before Post.
void TfrmYF_YPRK::CalcLine()
{
    CalcLineAmounts(u"C_RKJE"_s, [this](const QString& price) {
        return StoreLineAmount(price, LineText(u"RKSL00"_s), LineText(u"ZHL000"_s), LineText(u"K2J000"_s));
    });
    CalcLineUnitPrices(u"DWLSDJ"_s, u"DWGJDJ"_s);
}

// Adds a line for each drug of the chosen split group, with the group's quantities and prices as a
// start. The user may then change the quantities, as long as they keep the group's proportions,
// which CheckDocument tests.
void TfrmYF_YPRK::AddSplitGroup()
{
    // Text alone is not enough: a row must have been chosen, as the group number is taken from its
    // first value.
    if (InputEditCFZ->ResultValues.size() <= 3 || InputEditCFZ->text().trimmed().isEmpty())
        return;
    const QString group = InputEditCFZ->ResultValues.value(0);
    // A group may be in the document once. The search goes by C_CFZH, which loaded lines regain
    // through the join on their remark.
    if (QueryYPRKMX->Active()) {
        for (int r = 0; r < QueryYPRKMX->RecordCount(); ++r)
            if (QueryYPRKMX->AsStringAt(r, QueryYPRKMX->FieldIndex(u"C_CFZH"_s)) == group) {
                ShowWarning(u"该组已存在，不能重复输入!"_s);
                return;
            }
    }
    if (!QueryYPRKMX->Active())
        OpenLines({});
    Query rows(u"SELECT * FROM VW_YF_YPCF00 WHERE YFBMBH=:YFBMBH AND GZBH00=:GZBH00 ORDER BY PXXH00, YPNM00"_sql);
    rows.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    rows.ParamByName(u"GZBH00"_s).SetAsString(group);
    rows.Open();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        // The empty line Add left takes the first drug.
        QueryYPRKMX->Last();
        const bool emptyLast
            = !QueryYPRKMX->IsEmpty() && QueryYPRKMX->FieldByName(u"YPMC00"_s).AsString().trimmed().isEmpty();
        // Without this, a group of three drugs added after an empty line would leave four lines,
        // and CheckDocument refuses a line without a name.
        if (emptyLast)
            EditLine();
        else
            AddLine();
        const auto from = [&rows](const QString& name) { return rows.FieldByName(name).AsString(); };
        QueryYPRKMX->FieldByName(u"YPMC00"_s).SetAsString(from(u"YPMC00"_s));
        QueryYPRKMX->FieldByName(u"YPGG00"_s).SetAsString(from(u"YPGG00"_s));
        QueryYPRKMX->FieldByName(u"YPNM00"_s).SetAsString(from(u"YPNM00"_s));
        QueryYPRKMX->FieldByName(u"RKDW00"_s).SetAsString(from(u"DW0000"_s));
        QueryYPRKMX->FieldByName(u"ZHL000"_s).SetAsString(from(u"ZHL000"_s));
        QueryYPRKMX->FieldByName(u"GJDJ00"_s).SetAsString(from(u"GJJ000"_s));
        QueryYPRKMX->FieldByName(u"LSDJ00"_s).SetAsString(from(u"LSJ000"_s));
        QueryYPRKMX->FieldByName(u"RKSL00"_s).SetAsString(from(u"SL0000"_s));
        QueryYPRKMX->FieldByName(u"C_CFZH"_s).SetAsString(from(u"GZBH00"_s));
        // The remark carries the group number into the saved line. On reload the line query joins
        // on it to restore C_CFZH and C_SL00, so changing the remark would cut the line off from
        // its group.
        QueryYPRKMX->FieldByName(u"BZ0000"_s).SetAsString(from(u"GZBH00"_s));
        // Keeps the group's own quantity beside the editable RKSL00, as the base of the proportion
        // test.
        QueryYPRKMX->FieldByName(u"C_SL00"_s).SetAsString(from(u"SL0000"_s));
        // Read from the drug table, the same source the line query uses for K2J000; CalcLine needs
        // it, so it is set first.
        QueryYPRKMX->FieldByName(u"K2J000"_s)
            .SetAsString(QueryFirstValueByParam(
                u"select K2J000 from BM_YD0000 where YPNM00 = :YPNM00"_sql, u"YPNM00"_s, from(u"YPNM00"_s)));
        CalcLine();
        QueryYPRKMX->Post();
    }
    // With the field empty, another Enter ends at the first test instead of running into the
    // duplicate warning.
    InputEditCFZ->clear();
    InputEditCFZ->ResultValues.clear();
}

// A split line keeps its unit: its quantity is divided by the group's C_SL00, and a change of unit
// would upset the proportion.
void TfrmYF_YPRK::SwitchLineUnit()
{
    if (TypeCode() != u"03"_s)
        SwitchUnitOfLine(cCodeName, cUnit, StoreUnitKindCounter(), false);
}

// The pairs give the way Enter takes through a line: name, quantity, purchase price, batch,
// expiry.
void TfrmYF_YPRK::GridEnter()
{
    EnterAfterCalc({cQty}, {{cName, cQty}, {cQty, cBuy}, {cBuy, cBatch}, {cBatch, cExpiry}}, cBuyAmount, cQty);
}

// Tests the source first, then the lines in order. Each refusal names the column at fault.
bool TfrmYF_YPRK::CheckDocument()
{
    if (!SourceGiven())
        return false;
    // Set to "Y", this user parameter waives the tests for a missing or malformed expiry, but not
    // the comparison with the stock batch below.
    const bool quick = GetUserParam(u"YF_SFJBSR"_s, u"N"_s) == u"Y"_s;
    const bool split = TypeCode() == u"03"_s;
    // These two live outside the lambda to carry the mark and ratio of one line to the next.
    QString previousMark;
    double ratio = 0;
    return CheckEachLine([&, this] {
        const auto f = [this](const QString& name) { return LineText(name); };
        if (f(u"YPMC00"_s).trimmed().isEmpty())
            return Refuse(u"药品名称不能为空!"_s, cName);
        if (f(u"RKSL00"_s).isEmpty())
            return Refuse(u"数量不能为空!"_s, cQty);
        if (f(u"YPSXRQ"_s).isEmpty() && !quick)
            return Refuse(u"有效期不能为空!"_s, cExpiry);
        if (!IsValidYYYYMMDD(f(u"YPSXRQ"_s).trimmed()) && !quick)
            return Refuse(u"有效期错误!"_s, cExpiry);
        // The stock goes into the pharmacy's batch of that number, which keeps its own expiry.
        if (const QString held = StockBatchExpiry(f(u"YPNM00"_s), f(u"SCPH00"_s), f(u"YPSXRQ"_s)); !held.isEmpty())
            return Refuse(
                u"有效期与批号"_s + f(u"SCPH00"_s).trimmed() + u"的库存有效期"_s + held + u"不符!"_s, cExpiry);
        // A negative quantity passes here: the confirmation refuses stock below nothing.
        if (f(u"RKSL00"_s).toDouble() > 999999999)
            return Refuse(u"数量超过有效范围[0..999999999]!"_s, cQty);
        // This is GJDJ00, the price per stock unit, not the price per line unit the grid shows.
        // Both limits, 0 and 999999999, pass.
        const double buy = f(u"GJDJ00"_s).toDouble();
        if (buy < 0 || buy > 999999999)
            return Refuse(u"购进价|单价超过有效范围[0..999999999]!"_s, cBuy);
        const QString mark = f(u"C_CFZH"_s);
        const double base = f(u"C_SL00"_s).toDouble();
        // How many times the group's quantity the line holds, to two decimals; a base of 0 counts
        // as ratio 0. For base quantities 2 and 3, entering 10 and 15 gives 5.00 twice and passes,
        // while 10 and 14 gives 5.00 and 4.67 and is refused.
        const double lineRatio = base == 0 ? 0 : std::nearbyint(f(u"RKSL00"_s).toDouble() / base * 100) / 100;
        // Each line is compared only with the one just before it, and only when both bear the same
        // group number. Ratios are rounded to hundredths, so the tolerance of 0.0001 absorbs
        // floating-point noise without hiding a real difference.
        if (!previousMark.isEmpty() && previousMark != u"a"_s && previousMark == mark
            && std::abs(lineRatio - ratio) > 0.0001)
            return Refuse(f(u"YPMC00"_s) + u"与同组成品药入库数量不成比例!"_s, cQty);
        if (split)
            ratio = lineRatio;
        previousMark = mark;
        return true;
    });
}

// Returns the differing expiry this pharmacy already holds for the drug and batch, or an empty
// string when there is no conflict. One stock row with another date is enough; of several, the one
// with the lowest KCLSH0 is given.
QString TfrmYF_YPRK::StockBatchExpiry(const QString& drug, const QString& batch, const QString& expiry) const
{
    // Dates are compared without dashes on both sides, so 2030-05-31 typed matches 20300531 in
    // stock.
    const QString typed = expiry.trimmed().remove(u'-');
    // Without a drug, batch or expiry there is nothing to compare, which counts as no conflict.
    if (batch.trimmed().isEmpty() || typed.isEmpty() || drug.trimmed().isEmpty())
        return {};
    Query held(u"select replace(YPSXRQ,'-','') YPSXRQ from YF_PCKCMX where YFBMBH=:YFBMBH and YPNM00=:YPNM00"
               u" and SCPH00=:SCPH00 and replace(YPSXRQ,'-','')<>:YPSXRQ order by KCLSH0 limit 1"_sql);
    held.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    held.ParamByName(u"YPNM00"_s).SetAsString(drug.trimmed());
    held.ParamByName(u"SCPH00"_s).SetAsString(batch.trimmed());
    held.ParamByName(u"YPSXRQ"_s).SetAsString(typed);
    held.Open();
    return held.IsEmpty() ? QString() : held.FieldByName(u"YPSXRQ"_s).AsString();
}

void TfrmYF_YPRK::TBtnSaveClick()
{
    SaveEntered([](const DbError& e) { ShowErrorDetail(e.ErrorText(), e.ErrorDetail()); });
}

// Saves a new document, whose number comes back from SaveStockIn. With no lines nothing is stored
// and the new document is dropped.
void TfrmYF_YPRK::SaveNew()
{
    if (QueryYPRKMX->IsEmpty()) {
        DropNewDocument();
        return;
    }
    // "-1" stands for no receiver, both when the field is blank and when its text has no staff
    // number behind it.
    const QString receiver = edt_LRRY->text().trimmed().isEmpty() ? u"-1"_s : edt_LRRY->ResultValues.value(4);
    TStockInSave doc;
    doc.Pharmacy = PharmacyDeptNo;
    doc.OperatorNo = CurOperatorNo;
    doc.Source = IEdtGHDW->ResultValues.value(4);
    doc.Type = TypeCode();
    doc.Receiver = receiver.isEmpty() ? u"-1"_s : receiver;
    doc.Remark = E_BZ0000->text().trimmed();
    doc.Lines = DocumentLines(*QueryYPRKMX, u"YPRKPC"_s);
    ShowSaved(SaveStockIn(doc).Number);
    LoadDocument();
}

// Here the document's number is passed along, which SaveNew leaves unset, and the source comes
// from SourceOf.
void TfrmYF_YPRK::SaveLoaded()
{
    const QString number = UMEdtRKDH->text().trimmed();
    TStockInSave doc;
    doc.Number = number;
    doc.Pharmacy = PharmacyDeptNo;
    doc.OperatorNo = CurOperatorNo;
    doc.Source = SourceOf();
    doc.Type = TypeCode();
    doc.Remark = E_BZ0000->text().trimmed();
    doc.Lines = DocumentLines(*QueryYPRKMX, u"YPRKPC"_s);
    SaveLoadedStockIn(doc, *QueryYPRKMX);
}

// The form is emptied only after a successful deletion; otherwise the document stays on the
// screen.
void TfrmYF_YPRK::TBtnDeleteClick()
{
    if (!DeleteLoadedStockIn(&DbError::ErrorDetail))
        return;
    ForgetDocument();
}

void TfrmYF_YPRK::TBtnPrintClick()
{
    PrintDocumentLines(
        u"入库类型："_s + ECmbRKLX->currentText() + u" 供货部门："_s + IEdtGHDW->text().trimmed(), u"№"_s);
}

// Narrows the staff lookup to the source department's people plus the operator. Without a source
// the filter is removed, or the one of an earlier source would still apply.
void TfrmYF_YPRK::ReceiverKeyed()
{
    if (IEdtGHDW->text().trimmed().isEmpty()) {
        edt_LRRY->QueryOption.FilterStr = Sql();
        edt_LRRY->QueryOption.FilterParams.clear();
        return;
    }
    edt_LRRY->QueryOption.FilterStr = u"(BMBH00=:LRBMBH00 or YGBH00=:LRYGBH00) "_sql;
    edt_LRRY->QueryOption.FilterParams
        = {{u"LRBMBH00"_s, IEdtGHDW->ResultValues.value(4)}, {u"LRYGBH00"_s, CurOperatorNo}};
}

// The lookup's limits are set each time the field gains focus. With the system parameter at "1",
// only departments of the current hospital and the four fixed numbers are offered.
void TfrmYF_YPRK::SourceEntered()
{
    edt_LRRY->QueryOption.RecordNumber = LookupRowLimit;
    IEdtGHDW->QueryOption.RecordNumber = LookupRowLimit;
    if (GetSysParam(u"YK_SHFKSPBFBYQKS"_s, u"0"_s) == u"1"_s) {
        IEdtGHDW->QueryOption.FilterStr = kHospitalSources;
        IEdtGHDW->QueryOption.FilterParams = {{u"YYID00"_s, CurDeptHospitalId}};
    }
}

// Returns true when the key has been dealt with, false to leave it to the usual handling.
bool TfrmYF_YPRK::GridKey(const QKeyEvent& key)
{
    // The batch number is the chosen stock batch's: typed over, it would be lost without a word.
    if (DBGridEh1->Col() == cBatch && OpensLookup(key)) {
        ShowWarning(u"批号取自所选的药品批次,不能修改!"_s);
        return true;
    }
    if (DBGridEh1->Col() != cName || !OpensLookup(key) || !DrugLookupOffered())
        return false;
    // The typed text is handed on, so the first character already counts in the search.
    OfferDrugLookup(IEdtYPMC, key.text());
    return true;
}

// Both handlers run before the field itself sees the event, so the filters are in place for the
// search that follows. RunGuarded wraps them because Qt does not support exceptions leaving an
// event handler. The event is not consumed here but passed to the base form.
bool TfrmYF_YPRK::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edt_LRRY && event->type() == QEvent::KeyPress)
        RunGuarded([this] { ReceiverKeyed(); });
    if (watched == IEdtGHDW && event->type() == QEvent::FocusIn)
        RunGuarded([this] { SourceEntered(); });
    return TStockInEntryForm::eventFilter(watched, event);
}
