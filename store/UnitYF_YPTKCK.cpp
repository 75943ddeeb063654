/*
 * Enters returns of stock from the login pharmacy to a store. A document is a set of cached lines
 * in QueryYPRKMX: the drug and batch lookups fill the current line, and a change of price or
 * quantity recalculates its purchase amount. storeNo_ is set from the box when adding and from the
 * document's head when loading; the drug and store batch lookups and the save all depend on it.
 * mode_ is 0 while browsing, 1 while adding and 2 while changing. Saving checks the lines, writes
 * them, and reloads the document under its saved number, after which a review may follow.
 */
#include "UnitYF_YPTKCK.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uRequisitions.h"
#include "uStockInBooking.h"
#include "uStoreDocPrint.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Registers the form during static initialization; the value itself is not used.
const bool registeredTfrmYF_YPTKCK = RegisterForm<TfrmYF_YPTKCK>();

// Positions of the line grid's columns: keys and checks select columns by them.
enum Col {
    // The order must match the column list given to NewDocumentLineGrid, from 0 for YPMC00 to 16
    // for YPMLBZ. A column added in one place and not the other would send keys and checks to the
    // wrong cell.
    cName = 0,
    cSpec,
    cBatch,
    cPriced,
    cPricedUnit,
    cMetered,
    cMeteredUnit,
    cBuy,
    cBuyAmount,
    cRetail,
    cRetailAmount,
    cMargin,
    cExpiry,
    cMaker,
    cPlace,
    cRemark,
    cCatalogue
};

// Where a batch lookup keeps each value of its row; -1 when it has none.
struct TBatchPositions
{
    // The initializers below are positional, so a member added or moved here changes the meaning
    // of all three tables.
    int Retail, Batch, Expiry, StoreBatch, MakerCode, MakerName, Buy, Valid;
};
// Positions in BatchFields(false), counted by field: LSDJ00 is 1, SCPH00 is 2 and SFYX00 is 13.
const TBatchPositions kStoreBatches {1, 2, 4, 5, 6, 7, 9, 13};
// The same fields with XH0000 in front, so each position is one higher.
const TBatchPositions kStoreBatchesNumbered {2, 3, 5, 6, 7, 8, 10, 14};
// Positions in the field list of IEdtSCPH_DJG, which carries no maker; hence the two -1.
const TBatchPositions kPharmacyBatches {3, 2, 6, 10, -1, -1, 7, 12};

// Four strings describe one column: field, caption, width and whether it is shown. Hidden columns
// still deliver their values, which is how the store batch and the maker reach the line. Changing
// the order here means changing the position tables above.
QStringList BatchFields(bool numbered)
{
    QStringList f;
    if (numbered)
        f << u"XH0000"_s << u"序号"_s << u"40"_s << u"是"_s;
    f << u"YPMC00"_s << u"药品名称"_s << u"120"_s << u"是"_s << u"LSDJ00"_s << u"零售价"_s << u"60"_s << u"是"_s
      << u"SCPH00"_s << u"批号"_s << u"70"_s << u"是"_s << u"QRRQ00"_s << u"入库日期"_s << u"70"_s << u"是"_s
      << u"YPSXRQ"_s << u"失效日期"_s << u"70"_s << u"是"_s << u"YPRKPC"_s << u"YPRKPC"_s << u"0"_s << u"否"_s
      << u"SCCJBH"_s << u"SCCJBH"_s << u"0"_s << u"否"_s << u"SCCJZW"_s << u"SCCJZW"_s << u"0"_s << u"否"_s
      << u"YPQLDH"_s << u"请领单号"_s << u"80"_s << u"是"_s << u"GJDJ00"_s << u"购进价"_s << u"60"_s << u"是"_s
      << u"CKSL00"_s << u"入库数量"_s << u"60"_s << u"是"_s << u"SJKCXX"_s << u"库存"_s << u"60"_s << u"是"_s
      << u"colour"_s << u"colour"_s << u"0"_s << u"否"_s << u"SFYX00"_s << u"有效"_s << u"40"_s << u"是"_s;
    return f;
}

} // namespace

TfrmYF_YPTKCK::TfrmYF_YPTKCK(QWidget* parent)
    : TStoreReturnEntryForm(parent)
{
    setWindowTitle(u"退库单输入"_s);
    resize(1000, 600);

    BuildToolBar({u"TBtnAdd"_s, u"TBtnDelete"_s, u"TBtnEdit"_s, u"TBtnOption"_s, u"TBtnPrint"_s, u"TBtnSave"_s,
        u"TBtnCancel"_s, u"TBtnExit"_s});
    TBtnOption = ToolButton(u"TBtnOption"_s);
    TBtnPrint->hide();

    Panel1 = NewTitle(u"药品退库单"_s);

    auto* header = new QWidget(pnlBaseFormContainer);
    UMEdtRKDH = new TUserMaskEdit(header, u"UMEdtRKDH"_s);
    LabelYK = new QLabel(u"药库"_s, header);
    CmbYK = new TExpandComboBox(header, u"CmbYK"_s);
    AddReturnChecks(header);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(u"退库单号"_s, header));
    row->addWidget(UMEdtRKDH);
    row->addWidget(LabelYK);
    row->addWidget(CmbYK);
    row->addWidget(CheBSFQLTK);
    row->addWidget(CheBZDFCF);
    row->addStretch();

    SetUpQueries();

    DBGridEh1 = NewDocumentLineGrid(pnlBaseFormContainer, QueryYPRKMX,
        {{u"YPMC00"_s, u"药品名称"_s, true, 150}, {u"YPGG00"_s, u"规格"_s, true, 90},
            {u"SCPH00"_s, u"批号"_s, true, 80}, {u"RKSL00"_s, u"计价|数量"_s, false, 50},
            {u"RKDW00"_s, u"计价|单位"_s, true, 40}, {u"JLRKSL"_s, u"计量|数量"_s, false, 50},
            {u"JLRKDW"_s, u"计量|单位"_s, true, 40}, {u"FPGJDJ"_s, u"购进价|单价"_s, true, 70},
            {u"GJJE00"_s, u"购进价|金额"_s, true, 70}, {u"LSDJ00"_s, u"零售价|单价"_s, true, 70},
            {u"LSJE00"_s, u"零售价|金额"_s, true, 70}, {u"JXCJ00"_s, u"进销差价"_s, true, 70},
            {u"YPSXRQ"_s, u"失效日期"_s, true, 80}, {u"SCCJZW"_s, u"厂家"_s, false, 120},
            {u"CFWZMC"_s, u"存放位置"_s, false, 90}, {u"BZ0000"_s, u"备注"_s, false, 90},
            {u"YPMLBZ"_s, u"药品目录备注"_s, true, 100}},
        {u"FPGJDJ"_s, u"LSDJ00"_s});
    SumAmounts(DBGridEh1, {cBuyAmount, cRetailAmount, cMargin});

    // This lookup and the batch lookups are children of the grid's viewport, so they are placed in
    // the same coordinates as the cells they cover.
    IEdtYPMC1 = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtYPMC1"_s);
    SetLookupTable(IEdtYPMC1, u"VW_YF_YPSLSRTS1"_s,
        {u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPGG00"_s, u"规格"_s, u"80"_s, u"是"_s, u"YPBM00"_s,
            u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"0"_s,
            u"否"_s, u"LSJ000"_s, u"零售价"_s, u"60"_s, u"是"_s, u"YPNM00"_s, u"YPNM00"_s, u"0"_s, u"否"_s, u"KCDW00"_s,
            u"KCDW00"_s, u"0"_s, u"否"_s, u"K2J000"_s, u"K2J000"_s, u"0"_s, u"否"_s, u"SJKCSL"_s, u"库存"_s, u"60"_s,
            u"是"_s, u"SPM000"_s, u"商品名"_s, u"80"_s, u"是"_s, u"GJJ000"_s, u"GJJ000"_s, u"0"_s, u"否"_s, u"PFJ000"_s,
            u"PFJ000"_s, u"0"_s, u"否"_s, u"YPMLBZ"_s, u"YPMLBZ"_s, u"0"_s, u"否"_s},
        u"YPBM00"_s, u"YPMC00"_s);
    IEdtSCPH = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtSCPH"_s);
    // The S after the view's name is an alias. The filter in OpenBatchLookup refers to S.SCPH00
    // and S.LSDJ00 and would fail without it.
    SetLookupTable(IEdtSCPH, u"VW_YF_YPTKPHTS  S"_s, BatchFields(false), u"SCPH00"_s, u"SCPH00"_s);
    IEdtSCPH1 = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtSCPH1"_s);
    SetLookupTable(IEdtSCPH1, u"VW_YF_YPTKPHTS_PH  S"_s, BatchFields(true), u"XH0000"_s, u"SCPH00"_s);
    IEdtSCPH_DJG = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtSCPH_DJG"_s);
    SetLookupTable(IEdtSCPH_DJG, u"VW_YF_PCKCMX"_s,
        {u"YPMC00"_s, u"品名"_s, u"120"_s, u"是"_s, u"YPGG00"_s, u"规格"_s, u"0"_s, u"否"_s, u"SCPH00"_s, u"批号"_s,
            u"70"_s, u"是"_s, u"LSDJ00"_s, u"零售价"_s, u"60"_s, u"是"_s, u"YKSL00"_s, u"预扣库存"_s, u"60"_s, u"是"_s,
            u"SJSL00"_s, u"实际数量"_s, u"60"_s, u"是"_s, u"YPSXRQ"_s, u"失效日期"_s, u"70"_s, u"是"_s, u"GJDJ00"_s,
            u"购进单价"_s, u"60"_s, u"是"_s, u"YPNM00"_s, u"YPNM00"_s, u"0"_s, u"否"_s, u"YFBMBH"_s, u"YFBMBH"_s,
            u"0"_s, u"否"_s, u"YPRKPC"_s, u"YPRKPC"_s, u"0"_s, u"否"_s, u"colour"_s, u"colour"_s, u"0"_s, u"否"_s,
            u"SFYX00"_s, u"有效"_s, u"40"_s, u"是"_s},
        u"SCPH00"_s, u"SCPH00"_s);
    for (TInputEditBDE* e : {IEdtSCPH, IEdtSCPH1, IEdtSCPH_DJG})
        e->QueryOption.ColorFieldName = u"colour"_s;
    for (TInputEditBDE* e : {IEdtYPMC1, IEdtSCPH, IEdtSCPH1, IEdtSCPH_DJG})
        e->hide();

    SetEntryParts(UMEdtRKDH, QueryYPRKMX, DBGridEh1, u"RKDH00"_s, u"该退库单不存在！"_s);
    DBgridEhAgent1 = AddColumnChooser(TBtnOption);
    std::tie(IEdtCJ, IEdtCFWZ) = AddMakerAndPlaceLookups(cMaker, cPlace);
    LayOutPage(Panel1, header);
    SetModeParts({TBtnOption, TBtnPrint});
    // Returns take no Ctrl+Del, F5 or Tab of their own.
    lineDeleteKey_ = unitKey_ = tabInGrid_ = false;
    RefuseSignIn({cPricedUnit, cMetered, cMeteredUnit});
    WatchLookup(
        IEdtYPMC1, [this] { ApplyDrugChoice(); }, [this] { SelectColumn(cBatch); });
    for (TInputEditBDE* batches : {IEdtSCPH, IEdtSCPH1, IEdtSCPH_DJG})
        WatchLookup(
            batches, [this, batches] { ApplyBatchChoice(batches); },
            [this] {
                // Decides where the cursor goes after the batch lookup: on to the quantity when
                // the line has a batch, otherwise back to the batch. The trim matters because
                // OpenBatchLookup leaves a single blank in the field, which must count as no
                // batch.
                const bool hasBatch
                    = QueryYPRKMX->Active() && !QueryYPRKMX->FieldByName(u"SCPH00"_s).AsString().trimmed().isEmpty();
                SelectColumn(hasBatch ? cPriced : cBatch);
            });
    // While browsing, Enter loads the typed number; during entry it leads to the drug name in the
    // grid.
    OnEnter(UMEdtRKDH, [this] { mode_ == 0 ? LoadDocument() : SelectColumn(cName); });

    // Either box makes the batch and the expiry date typeable.
    for (QCheckBox* box : {CheBSFQLTK, CheBZDFCF}) {
        // clicked comes from the user's own click and not from setChecked, so setting a box in
        // code leaves the columns as they are.
        connect(box, &QCheckBox::clicked, this, [this] {
            DBGridEh1->Column(cBatch)->ReadOnly = false;
            DBGridEh1->Column(cExpiry)->ReadOnly = false;
        });
    }
}

// The retail amount is price * (metered quantity / K2ZJJL + priced quantity), times KL0000, which
// counts as 1 when null. At a price of 12.00, with 2 priced units, 5 metered ones and K2ZJJL 10,
// it is 12 * 2.5 = 30.00; with a purchase amount of 25.00 the margin is 5.00. The small addend
// lifts a value just under half a cent: 1234.49996 becomes 1234.50001 and rounds to 12.35. When
// K2ZJJL is 0 or missing, nullif makes both results null instead of dividing by zero.
void TfrmYF_YPTKCK::SetUpQueries()
{
    // Prices per priced unit; the retail amount and the margin are worked out on screen only.
    QueryYPRKMX = NewCachedQuery(this, u"QueryYPRKMX"_s,
        u"SELECT X.*,D.YPMLBZ,D.K2ZJJL,"
        u"round(nvl(X.KL0000,1)*X.LSDJ00*(nvl(X.JLRKSL,0)/nullif(D.K2ZJJL,0)+nvl(X.RKSL00,0))*100+0.0000499)/100 "
        u"LSJE00,"
        u"round(nvl(X.KL0000,1)*X.LSDJ00*(nvl(X.JLRKSL,0)/nullif(D.K2ZJJL,0)+nvl(X.RKSL00,0))*100+0.0000499)/100"
        u"-X.GJJE00 JXCJ00 FROM YK_YPRKMX X LEFT JOIN BM_YD0000 D ON D.YPNM00=X.YPNM00"
        u" WHERE X.RKDH00=:RKDH00 ORDER BY X.YPRKPC"_sql);
    UpdateSQL1 = StoreReturnLineWrites();
    // The query is given the address of the member, so the write statements must live as long as
    // the query uses them.
    QueryYPRKMX->SetUpdateObject(&UpdateSQL1);
}

void TfrmYF_YPTKCK::FillStores()
{
    Sql sql = u"SELECT BMBH00,BMMC00 FROM BM_BMBM00"_sql;
    // The kind of the login department picks the kind of store offered: c for materials, 6 for
    // drugs.
    sql += Materials() ? u" WHERE BMXZ00='c'"_sql : u" WHERE BMXZ00='6'"_sql;
    sql += u" AND FLAG00='1' and CZBZ00<>'2' "_sql;
    QVariantMap params;
    // With this parameter at 1 only stores of the login department's own hospital are offered. The
    // condition and its value are added together, so the loop below never binds a name the
    // statement lacks.
    if (GetSysParam(u"YK_SHFKSPBFBYQKS"_s, u"0"_s) == u"1"_s) {
        sql += u" and BMBH00 in ( select BMBH00 from BM_BMBM00 where YYID00=:YYID00 ) "_sql;
        params.insert(u"YYID00"_s, CurDeptHospitalId);
    }
    sql += u" ORDER BY BMBH00"_sql;
    Query stores(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        stores.ParamByName(it.key()).SetAsString(it.value().toString());
    // The box shows the names and keeps the numbers in Values, where TBtnAddClick and LoadHeader
    // look for them.
    FillComboFromRows(CmbYK, stores, u"BMMC00"_s, u"BMBH00"_s);
}

void TfrmYF_YPTKCK::FormShow()
{
    HideBuyPrices({cBuy, cBuyAmount, cMargin});
    OrderStoreBatches();
    // Opens a set without a document number, so the grid has an open query before the first
    // document is loaded or added.
    OpenLines({});
    SetMode(0);
    // The constructor sets the wording for drugs; a materials department gets its own here, once
    // the window is shown.
    if (Materials()) {
        Panel1->setText(u"物资退库单"_s);
        LabelYK->setText(u"仓库"_s);
        ReplaceGridEhTitles(DBGridEh1, u"药品"_s, u"物资"_s);
        ReplaceInputEditCaptions(IEdtYPMC1, u"药品"_s, u"物资"_s);
    }
}

bool TfrmYF_YPTKCK::Materials() const
{
    return IsMaterialsDept(CurDeptKind);
}

// Built anew for each check, save and deletion, so the parameters and the box count as they stand
// at that moment.
TStoreReturnSettings TfrmYF_YPTKCK::Settings() const
{
    TStoreReturnSettings s;
    s.ConfirmByStore = GetSysParam(u"YF_YPDBDQR"_s, u"N"_s);
    s.ReviewFirst = GetSysParam(u"YF_TKDSFYFXSH"_s, u"0"_s);
    s.BatchStockControl = GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s);
    s.SiteCode = Site();
    s.AutoReverseSplit = CheBZDFCF->isChecked();
    // Needs SiteCode, which must therefore be filled first.
    s.RemoteLink = RemoteStoreLink(s.SiteCode);
    return s;
}

void TfrmYF_YPTKCK::ShowMode(int mode)
{
    // The store is fixed once entry has begun, since the lines are chosen from the stock of
    // storeNo_.
    CmbYK->setEnabled(mode == 0);
}

QString TfrmYF_YPTKCK::EntryHint(int mode) const
{
    return mode == 1 ? u"增加"_s : u"修改"_s;
}

void TfrmYF_YPTKCK::OpenLines(const QString& number)
{
    // For a real document the states are pulled over the store link before its lines are read. The
    // empty number stands for a blank set and needs no pull.
    if (!number.isEmpty()) {
        PullStoreReturnStates(RemoteStoreLink(Site()));
    }
    TStoreReturnEntryForm::OpenLines(number);
}

bool TfrmYF_YPTKCK::LoadHeader(const QString& number)
{
    // Either statement accepts only returns (type 06) of this pharmacy. With the parameter at Y
    // the status must be 4 or 5; otherwise 0 is accepted too. A document in another status is
    // treated like one that does not exist.
    Query head(GetSysParam(u"YF_YPDBDQR"_s, u"N"_s) == u"Y"_s
            ? u"SELECT R.YKBMBH,R.RKLXBH,R.JHRQ00 FROM YK_YPRKD0 R WHERE R.GHDWNM=:GHDWNM AND R.RKZT00 in ('4','5') "
              u" AND R.RKDH00=:RKDH00 AND R.RKLXBH='06'"_sql
            : u"SELECT R.YKBMBH,R.RKLXBH,R.JHRQ00 FROM YK_YPRKD0 R WHERE R.GHDWNM=:GHDWNM"
              u" AND (R.RKZT00='0' or R.RKZT00='4' or R.RKZT00='5')  AND R.RKDH00=:RKDH00 AND R.RKLXBH='06'"_sql);
    head.ParamByName(u"GHDWNM"_s).SetAsInteger(PharmacyDeptNo);
    head.ParamByName(u"RKDH00"_s).SetAsString(number);
    head.Open();
    // A number that is not found sets the store to 0, so the store of the document before is not
    // kept by mistake.
    storeNo_ = head.IsEmpty() ? 0 : head.FieldByName(u"YKBMBH"_s).AsInteger();
    const QSignalBlocker quiet(CmbYK);
    // A store that is not in the list gives index -1, which leaves the box without a choice;
    // storeNo_ still holds the document's store.
    CmbYK->SetItemIndex(int(CmbYK->Values.indexOf(QString::number(storeNo_))));
    return !head.IsEmpty();
}

void TfrmYF_YPTKCK::TBtnAddClick()
{
    SetMode(1);
    if (CmbYK->ItemIndex() < 0 || CmbYK->CurrentValue().isEmpty()) {
        ShowMsg(Materials() ? u"仓库不能为空！"_s : u"药库不能为空！"_s);
        return;
    }
    // Set before the first line is added, because the drug lookup is filtered by this store.
    storeNo_ = CmbYK->CurrentValue().toLongLong();
    UMEdtRKDH->clear();
    // A blank set replaces the lines of the document shown before, and AppendLine then gives the
    // user a first line to type in.
    OpenLines({});
    AppendLine();
    SelectColumn(cName);
}

void TfrmYF_YPTKCK::TBtnEditClick()
{
    if (!QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return;
    const QString number = UMEdtRKDH->text().trimmed();
    // The field may have been overtyped since loading. If 000123 is loaded and the field now says
    // 000124, editing would change a document other than the one displayed, so it is refused.
    if (number != loadedNo_ || loadedNo_.isEmpty()) {
        RefuseNumber(u"该退库单不存在！"_s);
        return;
    }
    // An empty text means the document may be changed; any other text is the reason shown to the
    // user.
    const QString refusal = StoreReturnModifyRefusal(number);
    if (!refusal.isEmpty()) {
        ShowMsg(refusal);
        return;
    }
    SetMode(2);
    EditLine();
}

void TfrmYF_YPTKCK::ApplyDrugChoice()
{
    // A copy, since the control's own values are cleared at the end.
    const QStringList v = IEdtYPMC1->ResultValues;
    IEdtYPMC1->hide();
    if (!QueryYPRKMX->Active()) {
        IEdtYPMC1->clear();
        return;
    }
    EditLine();
    const auto set
        = [this](const QString& field, const QString& value) { QueryYPRKMX->FieldByName(field).SetAsString(value); };
    // These belong to the batch and the price of the drug chosen before. Left in place, they would
    // attach another drug's batch to the new one.
    for (const QString& field : {u"YPTHPC"_s, u"SCPH00"_s, u"YPSXRQ"_s, u"SCCJZW"_s, u"SCCJBH"_s, u"FPGJDJ"_s})
        set(field, {});
    // With this parameter at Y the retail price is cleared too, so without a usable lookup row the
    // line shows no price instead of the old one.
    if (GetSysParam(u"YK_YF_LSJSFDLGL"_s, u"N"_s) == u"Y"_s) {
        set(u"LSDJ00"_s, {});
        set(u"XXLSDJ"_s, {});
    }
    set(u"GJJE00"_s, u"0"_s);
    // The drug's key is at position 6, so a shorter result holds no drug and the line stays
    // cleared.
    if (v.size() > 6) {
        // The numbers are positions in the field list of IEdtYPMC1. Note that the line's YPMC00
        // comes from position 10, SPM000, and not from the lookup's own YPMC00 at 0; position 5
        // fills both retail price fields.
        TakeIntoLine(v,
            {{u"YPMC00", 10}, {u"FPGJDJ", 11}, {u"YPGG00", 1}, {u"YPNM00", 6}, {u"RKDW00", 7}, {u"ZHL000", 8},
                {u"LSDJ00", 5}, {u"XXLSDJ", 5}, {u"PFDJ00", 12}, {u"YPMLBZ", 13}});
        set(u"KL0000"_s, u"1"_s);
        // The metered unit is the drug's own, not the lookup's.
        Query units(u"select ZJJLDW,ZJJL2J,K2ZJJL from BM_YD0000 where YPNM00=:YPNM00"_sql);
        units.ParamByName(u"YPNM00"_s).SetAsString(v.value(6));
        units.Open();
        if (!units.IsEmpty()) {
            set(u"JLRKDW"_s, units.FieldByName(u"ZJJLDW"_s).AsString());
            set(u"JLZHL0"_s, units.FieldByName(u"ZJJL2J"_s).AsString());
            set(u"K2ZJJL"_s, units.FieldByName(u"K2ZJJL"_s).AsString());
        }
        // Comes after the units and the price, so it sees the new drug's values.
        RecalcReturnPurchaseAmount(*QueryYPRKMX);
    }
    IEdtYPMC1->clear();
    IEdtYPMC1->ResultValues.clear();
}

// Returns the lookup it opened, or null when none applies. GridKey passes null on as an unhandled
// key, so the typed character reaches the cell itself.
TInputEditBDE* TfrmYF_YPTKCK::OpenBatchLookup(const QString& text)
{
    if (mode_ == 0 || !QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return nullptr;
    const QString drug = QueryYPRKMX->FieldByName(u"YPNM00"_s).AsString();
    TInputEditBDE* lookup = nullptr;
    QString start = text;
    // With the box ticked and a drug in the line, the batches come from the store. Otherwise the
    // pharmacy's own batch stock serves, provided YF_SFDLSJGL is Y; if it is not, no lookup opens.
    if (CheBSFQLTK->isChecked() && drug.toDouble() > 0) {
        Sql filter = u"YKBMBH=:THYKBMBH and YPNM00=:THYPNM00 and YFBMBH=:THYFBMBH"_sql;
        // This site gets a further condition. When YK_YF_LSJSFDLGL is not N, a store batch is
        // offered only if the pharmacy's batch stock has the same batch number at the same retail
        // price.
        if (Site() == u"16"_s) {
            filter += GetSysParam(u"YK_YF_LSJSFDLGL"_s, u"N"_s) != u"N"_s
                ? u" and EXISTS (SELECT 1 FROM YF_PCKCMX WHERE SCPH00=S.SCPH00 and LSDJ00=S.LSDJ00 and YFBMBH=:THYFBMBH)"_sql
                : u" and EXISTS (SELECT 1 FROM YF_YPKCXX WHERE YFBMBH=:THYFBMBH)"_sql;
        }
        const QVariantMap params {{u"THYKBMBH"_s, storeNo_}, {u"THYPNM00"_s, drug}, {u"THYFBMBH"_s, PharmacyDeptNo}};
        // Both store lookups get the filter, because only ServingStoreBatches settles which of
        // them opens.
        for (TInputEditBDE* e : {IEdtSCPH, IEdtSCPH1}) {
            e->QueryOption.FilterStr = filter;
            e->QueryOption.FilterParams = params;
        }
        lookup = ServingStoreBatches(start);
    } else if (GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s) == u"Y"_s) {
        lookup = IEdtSCPH_DJG;
        lookup->QueryOption.FilterStr = u"  YPNM00=:THYPNM00 and YFBMBH=:THYFBMBH"_sql;
        lookup->QueryOption.FilterParams = {{u"THYPNM00"_s, drug}, {u"THYFBMBH"_s, PharmacyDeptNo}};
    }
    if (!lookup)
        return nullptr;
    EditLine();
    // The old batch goes as soon as the search starts. If the user leaves without a choice, the
    // blank counts as no batch and the cursor returns to this column.
    QueryYPRKMX->FieldByName(u"SCPH00"_s).SetAsString(u" "_s);
    BeginBatchLookup(lookup, start);
    return lookup;
}

void TfrmYF_YPTKCK::ApplyBatchChoice(TInputEditBDE* lookup)
{
    const QStringList v = LeaveBatchLookup(lookup);
    // So short a result means that nothing was chosen, and the line is left as it is.
    if (v.size() <= 3 || !QueryYPRKMX->Active())
        return;
    // Each lookup has its own column order, so the values can only be read with the matching
    // table.
    const TBatchPositions& at = lookup == IEdtSCPH1 ? kStoreBatchesNumbered
        : lookup == IEdtSCPH                        ? kStoreBatches
                                                    : kPharmacyBatches;
    const QString batch = v.value(at.Batch);
    // Asked before any value is taken over: answering no leaves the line's prices, expiry date and
    // maker untouched.
    if (v.value(at.Valid) == u"N"_s && !ConfirmYesNo(u"批号:"_s + batch + u" 药品干预为失效状态,确认要退库吗？"_s, 3))
        return;
    EditLine();
    const auto set
        = [this](const QString& field, const QString& value) { QueryYPRKMX->FieldByName(field).SetAsString(value); };
    // A store batch of 0 stands for none and is stored as an empty YPTHPC.
    const QString storeBatch = v.value(at.StoreBatch).trimmed();
    set(u"LSDJ00"_s, v.value(at.Retail));
    set(u"XXLSDJ"_s, v.value(at.Retail));
    set(u"YPTHPC"_s, storeBatch == u"0"_s ? QString() : storeBatch);
    set(u"SCPH00"_s, batch);
    set(u"YPSXRQ"_s, v.value(at.Expiry));
    // The pharmacy's batch stock has no maker, so the line keeps the one it has.
    if (at.MakerName >= 0) {
        set(u"SCCJZW"_s, v.value(at.MakerName));
        set(u"SCCJBH"_s, v.value(at.MakerCode));
    }
    set(u"FPGJDJ"_s, v.value(at.Buy));
    set(u"GJDJ00"_s, v.value(at.Buy));
    // Has to follow the new purchase price, or the amount would still rest on the old one.
    RecalcReturnPurchaseAmount(*QueryYPRKMX);
}

bool TfrmYF_YPTKCK::EnterPricedQuantity(const QString& text)
{
    // The typed text takes the place of the priced quantity, and the metered one comes from the
    // line; EnterMeteredQuantity does it the other way round.
    return EnterQuantity(text, LineText(u"JLRKSL"_s), text, cPriced);
}

bool TfrmYF_YPTKCK::EnterMeteredQuantity(const QString& text)
{
    return EnterQuantity(LineText(u"RKSL00"_s), text, text, cMetered);
}

// Both quantities go through SplitReturnQuantity together with K2ZJJL, and both results are
// written back, so typing in one column can change the other. column is the cell to return to on a
// refusal.
bool TfrmYF_YPTKCK::EnterQuantity(const QString& priced, const QString& metered, const QString& typed, int column)
{
    QString whole, rest;
    // A cleared cell is refused as well, even if the split accepts it. Nothing has been written to
    // the line at this point.
    if (!SplitReturnQuantity(priced, metered, LineText(u"K2ZJJL"_s), whole, rest) || typed.trimmed().isEmpty()) {
        ShowMsg(u"输入的非有效数字！"_s);
        SelectColumn(column);
        return false;
    }
    EditLine();
    QueryYPRKMX->FieldByName(u"RKSL00"_s).SetAsString(whole);
    QueryYPRKMX->FieldByName(u"JLRKSL"_s).SetAsString(rest);
    RecalcReturnPurchaseAmount(*QueryYPRKMX);
    return true;
}

bool TfrmYF_YPTKCK::CheckDocument()
{
    // Posts the line still being typed, so the checks see its last values.
    if (QueryYPRKMX->GetState() != Query::State::Browse)
        QueryYPRKMX->Post();
    const TLineRefusal refused = CheckStoreReturnLines(*QueryYPRKMX, Settings());
    // On a refusal, RefuseAt gets the message together with the row and field it concerns, and its
    // result becomes the result of the check.
    return !refused.Refused() || RefuseAt(refused.Message, refused.Row, refused.Field);
}

void TfrmYF_YPTKCK::TBtnSaveClick()
{
    if (mode_ == 0)
        return;
    if (!QueryYPRKMX->Active())
        OpenLines({});
    // Enter on the last line opens a new one, so an unused line at the end is normal. It is
    // dropped before the checks, which would otherwise meet a line without a drug.
    DropEmptyLastLine();
    if (!CheckDocument())
        return;
    const TStoreReturnSettings settings = Settings();
    const bool adding = mode_ == 1;
    // An empty number asks for a new document; when changing, the number loaded counts, not the
    // text in the field.
    const TStoreReturnOutcome saved = SaveStoreReturn(adding ? QString() : loadedNo_, storeNo_, settings, *QueryYPRKMX);
    // When the save did not succeed, the mode and the cached lines stay, so the entry can go on.
    if (!SaveDone(saved, TStoreReturnOutcome::Refused, ShowMsg))
        return;
    TakeSavedNumber(saved.Number);
    SetMode(0);
    // Head and lines are read back from the database, so the window shows what was stored and not
    // what was typed.
    LoadHeader(saved.Number);
    OpenLines(saved.Number);
    // The review is offered only when the parameter is 1 and the user agrees; otherwise the work
    // ends with the saved document.
    if (GetSysParam(u"YF_TKDSRHTSSH"_s, u"0"_s) != u"1"_s || !ConfirmYesNo(u"是否审核？"_s, 3))
        return;
    // The return is already saved here, so a review that fails or is refused does not undo the
    // entry.
    const TStoreReturnOutcome reviewed = ReviewStoreReturn(saved.Number, CurOperatorNo, CurDeptNo);
    switch (reviewed.Result) {
    case TStoreReturnOutcome::Done:
        ShowMsg(u"审核成功!"_s);
        if (ConfirmYesNo(u"是否打印?"_s, 3))
            PrintReturnToStoreSlip(saved.Number, false);
        break;
    case TStoreReturnOutcome::Failed:
        ShowFailure(reviewed.Message, reviewed.Detail);
        break;
    // Any result other than done or failed ends here, with the review's message as the detail.
    default:
        ShowMsgDetail(u"审核失败!"_s, reviewed.Message);
        break;
    }
}

void TfrmYF_YPTKCK::TBtnDeleteClick()
{
    // Shared by both callbacks: the check fills it and the deletion uses it, so the document is
    // deleted under the settings it was checked with. This relies on the check being called first.
    TStoreReturnSettings settings;
    DeleteLoadedReturn(
        [&](const QString& number) {
            settings = Settings();
            return StoreReturnDeleteRefusal(number, settings);
        },
        [&](const QString& number) { return DeleteStoreReturn(number, settings); });
}

void TfrmYF_YPTKCK::TBtnCancelClick()
{
    SetMode(0);
    IEdtYPMC1->hide();
    if (QueryYPRKMX->Active() && QueryYPRKMX->IsEmpty())
        QueryYPRKMX->CancelUpdates();
}

void TfrmYF_YPTKCK::TBtnPrintClick()
{
    PrintStoreReturnLines(u"药品退库单"_s);
}

// Enter leads from name to batch, priced quantity, metered quantity, expiry date and maker, and
// from there to the next line. Storage place and remark are not on this path; from them Enter goes
// to the next editable column, or to the next line when there is none.
void TfrmYF_YPTKCK::GridEnter()
{
    if (mode_ == 0)
        return;
    const int col = DBGridEh1->Col();
    switch (col) {
    case cName:
        SelectColumn(cBatch);
        return;
    case cBatch:
        SelectColumn(cPriced);
        return;
    case cPriced:
        // The value is entered again through the split, and a refused quantity keeps the cursor in
        // its cell.
        if (EnterPricedQuantity(QueryYPRKMX->FieldByName(u"RKSL00"_s).AsString()))
            SelectColumn(cMetered);
        return;
    case cMetered:
        if (EnterMeteredQuantity(QueryYPRKMX->FieldByName(u"JLRKSL"_s).AsString()))
            SelectColumn(cExpiry);
        return;
    case cExpiry:
        SelectColumn(cMaker);
        return;
    case cMaker:
        NextOrNewLine();
        return;
    default:
        break;
    }
    if (const int next = NextEditableColumn(col); next >= 0)
        SelectColumn(next);
    else
        NextOrNewLine();
}

bool TfrmYF_YPTKCK::GridKey(const QKeyEvent& key)
{
    const int col = DBGridEh1->Col();
    const QString text = key.text();
    // False hands the key back for normal handling in the cell.
    if (!OpensLookup(key))
        return false;
    if (col == cName) {
        // Set at each opening, because storeNo_ changes with the document.
        IEdtYPMC1->QueryOption.FilterStr = u"YKBMBH=:THYKBMBH"_sql;
        IEdtYPMC1->QueryOption.FilterParams = {{u"THYKBMBH"_s, storeNo_}};
        BeginGridDrugLookup(IEdtYPMC1, DBGridEh1, text);
        return true;
    }
    if (col == cBatch)
        return OpenBatchLookup(text) != nullptr;
    // The remaining columns are left to the maker and place lookups, which get the column to
    // decide by.
    return OfferMakerOrPlace(col, text);
}
