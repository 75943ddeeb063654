/*
 * Enters write-off returns of numbered trial drugs: project, disease, drug and number range are
 * chosen while mode_ is 0, and TBtnAddClick turns them into one line per number found. The choices
 * feed one another in that order: the project fills the diseases, and project, disease and store
 * narrow the drug lookup. Two cached queries hold the document, QueryYPRKMX its lines and
 * QueryHSMX its package quantities, both opened by the same number and handed to SaveTrialWriteOff
 * in one call. mode_ is 1 while adding and 2 while changing; loadedNo_ names the return that
 * TBtnEditClick may open for change.
 */
#include "UnitYF_YPTKCK_ZF.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_YPRK.h"
#include "UserMaskEdit.h"
#include "uDBNavigator.h"
#include "uDrugUnits.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uRequisitions.h"
#include "uStoreDocPrint.h"
#include "uStoreReviewParts.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Registration is a side effect of initialising this constant at program start, so no function
// here has to call it.
const bool registeredTfrmYF_YPTKCK_ZF = RegisterForm<TfrmYF_YPTKCK_ZF>();

// Positions of the line grid's columns: keys and checks select columns by them.
enum Col {
    // The order must match the column list given to NewDocumentLineGrid in the constructor,
    // sixteen entries in both. A column inserted in one place alone would shift the checks, the
    // hiding and the Enter path onto the wrong fields.
    cName = 0,
    cSpec,
    cUnit,
    cQuantity,
    cBuy,
    cBuyAmount,
    cRetail,
    cRetailAmount,
    cMargin,
    cNumber,
    cBatch,
    cExpiry,
    cMaker,
    cPlace,
    cRemark,
    cNumberId
};

// Where the drug lookup keeps each value of its row.
enum DrugAt { dSpec = 1, dDrug = 5, dUnit = 6, dPerUnit = 7, dRetail = 8, dBuy = 11, dTradeName = 14, dWholesale = 15 };

// Where the batch lookups keep each value of their row; prices per the batch's unit of ZHL000 doses.
enum BatchAt {
    // These are zero-based positions of the groups of four in BatchFields: LSDJ00 is the second
    // group, so 1, and GJDJ00 the ninth, so 8. Reordering the fields there means renumbering here.
    bRetail = 1,
    bBatch = 2,
    bExpiry = 3,
    bStoreBatch = 4,
    bMakerCode = 5,
    bMakerName = 6,
    // Position 7 is left out because it differs between the two batch lookups: XH0000 in one,
    // YPQLDH in the other.
    bBuy = 8,
    bPerUnit = 10
};

// Each field takes four strings: its name, its caption, its width and 是 or 否 for whether it is
// shown. Fields of width 0 are carried along so that ApplyBatchChoice can read them from the
// chosen row.
QStringList BatchFields(bool numbered)
{
    QStringList f {u"YPMC00"_s, u"药品名称"_s, u"120"_s, u"是"_s, u"LSDJ00"_s, u"零售价"_s, u"60"_s, u"是"_s,
        u"SCPH00"_s, u"批号"_s, u"70"_s, u"是"_s, u"YPSXRQ"_s, u"失效日期"_s, u"70"_s, u"是"_s, u"YPRKPC"_s,
        u"YPRKPC"_s, u"0"_s, u"否"_s, u"SCCJBH"_s, u"SCCJBH"_s, u"0"_s, u"否"_s, u"SCCJZW"_s, u"厂家"_s, u"100"_s,
        u"是"_s};
    // Both branches add exactly one field, which keeps the fields after it at the same positions.
    // That is what lets one BatchAt serve both lookups.
    if (numbered)
        f << u"XH0000"_s << u"序号"_s << u"40"_s << u"是"_s;
    else
        f << u"YPQLDH"_s << u"请领单号"_s << u"80"_s << u"是"_s;
    // The colour field at the end is the one SetUpGridLookups names as ColorFieldName, so it has
    // to stay in the list although it is not shown.
    f << u"GJDJ00"_s << u"购进价"_s << u"60"_s << u"是"_s << u"SJKCXX"_s << u"库存"_s << u"60"_s << u"是"_s
      << u"ZHL000"_s << u"ZHL000"_s << u"0"_s << u"否"_s << u"colour"_s << u"colour"_s << u"0"_s << u"否"_s;
    return f;
}

// Fixed two decimals for the amount fields: 0 becomes 0.00 and 12.5 becomes 12.50.
// ApplyBatchChoice rounds with ReturnR2 before it comes here.
QString Money(double x)
{
    return QString::number(x, 'f', 2);
}

} // namespace

// The build order matters. The queries must exist before the grids and the navigator that take
// them, the line grid before the lookups placed on its viewport, and both before the calls that
// wire keys and choices to them.
TfrmYF_YPTKCK_ZF::TfrmYF_YPTKCK_ZF(QWidget* parent)
    : TStoreReturnEntryForm(parent)
{
    setWindowTitle(u"药品作废单"_s);
    resize(1000, 640);

    BuildToolBar({u"TBtnAdd"_s, u"TBtnDelete"_s, u"TBtnEdit"_s, u"TBtnOption"_s, u"TBtnPrint"_s, u"TBtnSave"_s,
        u"TBtnCancel"_s, u"TBtnExit"_s, u"TBtnHelp"_s});
    TBtnOption = ToolButton(u"TBtnOption"_s);
    TBtnHelp = ToolButton(u"TBtnHelp"_s);
    TBtnPrint->hide();
    TBtnHelp->hide();

    Panel1 = NewTitle(u"药品作废单"_s);

    auto* header = new QWidget(pnlBaseFormContainer);
    UMEdtRKDH = new TUserMaskEdit(header, u"UMEdtRKDH"_s);
    // The pattern also matches an empty text, so the number can be cleared.
    UMEdtRKDH->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), UMEdtRKDH));
    CmbYK = new TExpandComboBox(header, u"CmbYK"_s);
    Iedtkyxm = new TInputEditBDE(header, u"Iedtkyxm"_s);
    // XMID00 has to stay the fifth field: ApplyProjectChoice reads the project's id from position
    // 4 of the chosen row.
    SetLookupTable(Iedtkyxm, u"VW_KY_XMBMZY"_s,
        {u"XMMC00"_s, u"项目名称"_s, u"160"_s, u"是"_s, u"XMBH00"_s, u"项目编号"_s, u"80"_s, u"是"_s, u"PYSM00"_s,
            u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"是"_s, u"XMID00"_s, u"项目ID"_s, u"0"_s,
            u"否"_s},
        u"XMBH00"_s, u"XMMC00"_s);
    EcomGCBZ = new TExpandComboBox(header, u"EcomGCBZ"_s);
    IEdtYPMC1 = new TInputEditBDE(header, u"IEdtYPMC1"_s);
    // The order of these fields is what DrugAt counts: YPNM00 is the sixth, so dDrug is 5, and
    // PFJ000 the sixteenth, so dWholesale is 15. The hidden ones are there to be copied into the
    // lines.
    SetLookupTable(IEdtYPMC1, u"VW_YF_YPSLSRTS"_s,
        {u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPGG00"_s, u"规格"_s, u"80"_s, u"是"_s, u"YPBM00"_s,
            u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s,
            u"是"_s, u"YPNM00"_s, u"YPNM00"_s, u"0"_s, u"否"_s, u"KCDW00"_s, u"KCDW00"_s, u"0"_s, u"否"_s, u"K2J000"_s,
            u"K2J000"_s, u"0"_s, u"否"_s, u"LSJ000"_s, u"零售价"_s, u"60"_s, u"是"_s, u"YKYPKC"_s, u"药库库存"_s,
            u"60"_s, u"是"_s, u"YKBMBH"_s, u"YKBMBH"_s, u"0"_s, u"否"_s, u"GJJ000"_s, u"GJJ000"_s, u"0"_s, u"否"_s,
            u"YFBMBH"_s, u"YFBMBH"_s, u"0"_s, u"否"_s, u"YPMLBZ"_s, u"YPMLBZ"_s, u"0"_s, u"否"_s, u"SPM000"_s,
            u"商品名"_s, u"80"_s, u"是"_s, u"PFJ000"_s, u"PFJ000"_s, u"0"_s, u"否"_s},
        u"YPBM00"_s, u"YPMC00"_s);
    edtyybh1 = Named<QLineEdit>(u"edtyybh1"_s, header);
    edtyybh2 = Named<QLineEdit>(u"edtyybh2"_s, header);
    // Pasted text too: digits only.
    for (QLineEdit* e : {edtyybh1, edtyybh2})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), e));
    AddReturnChecks(header);
    // Two rows, so that on the page of a 1024 screen the number, project, disease and drug read whole.
    const auto caption = [header](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, header);
        label->setBuddy(field);
        return label;
    };
    // Measured in the field's own font, so the width follows the font instead of a fixed number of
    // pixels.
    UMEdtRKDH->setMinimumWidth(UMEdtRKDH->fontMetrics().horizontalAdvance(u"00000000000000"_s));
    EcomGCBZ->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The list is empty until a project is chosen; the minimum keeps the box from shrinking to
    // nothing while it sizes itself to its contents.
    EcomGCBZ->setMinimumContentsLength(8);
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    first->addWidget(caption(u"退库单号"_s, UMEdtRKDH));
    first->addWidget(UMEdtRKDH, 1);
    first->addWidget(caption(u"药库"_s, CmbYK));
    first->addWidget(CmbYK);
    first->addWidget(caption(u"科研项目"_s, Iedtkyxm));
    first->addWidget(Iedtkyxm, 2);
    first->addWidget(caption(u"观察病种"_s, EcomGCBZ));
    first->addWidget(EcomGCBZ, 1);
    auto* second = new QHBoxLayout;
    second->addWidget(caption(u"药品名称"_s, IEdtYPMC1));
    second->addWidget(IEdtYPMC1, 2);
    second->addWidget(caption(u"用药编号"_s, edtyybh1));
    second->addWidget(edtyybh1);
    second->addWidget(new QLabel(u"——"_s, header));
    second->addWidget(edtyybh2);
    second->addWidget(CheBSFQLTK);
    second->addWidget(CheBZDFCF);
    second->addStretch(1);
    rows->addLayout(first);
    rows->addLayout(second);

    SetUpQueries();

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh1 = NewDocumentLineGrid(grids, QueryYPRKMX,
        {{u"YPMC00"_s, u"药品名称"_s, true, 150}, {u"YPGG00"_s, u"规格"_s, true, 90},
            {u"RKDW00"_s, u"单位"_s, true, 40}, {u"RKSL00"_s, u"数量"_s, false, 50},
            {u"FPGJDJ"_s, u"购进价|单价"_s, true, 70}, {u"GJJE00"_s, u"购进价|金额"_s, true, 70},
            {u"LSDJ00"_s, u"零售价|单价"_s, true, 70}, {u"LSJE00"_s, u"零售价|金额"_s, true, 70},
            {u"JXCJ00"_s, u"进销差价"_s, true, 70}, {u"BH0000"_s, u"用药编号"_s, true, 80},
            {u"SCPH00"_s, u"批号"_s, true, 80}, {u"YPSXRQ"_s, u"有效期"_s, false, 80},
            {u"SCCJZW"_s, u"厂家"_s, false, 120}, {u"CFWZMC"_s, u"存放位置"_s, false, 90},
            {u"BZ0000"_s, u"备注"_s, false, 90}, {u"BHID00"_s, u"BHID00"_s, true, 0}},
        {u"FPGJDJ"_s, u"LSDJ00"_s});
    DBGridEh1->setParent(grids);
    SumAmounts(DBGridEh1, {cBuyAmount, cRetailAmount, cMargin});
    // Hidden columns keep their places in the grid, so the Col positions stay valid. Lines from
    // GenerateNumberedLines start with quantity 0, and BHID00 only carries the number's id for
    // saving.
    for (int col : {cQuantity, cMargin, cExpiry, cMaker, cPlace, cNumberId})
        DBGridEh1->Column(col)->SetVisible(false);
    DBGridEh3 = new TDBGridEh(grids, u"DBGridEh3"_s);
    DBGridEh3->SetDataSet(QueryHSMX);
    DBGridEh3->AddColumn(u"colMXYPMC"_s, u"MXYPMC"_s, u"药品名称"_s, 160)->ReadOnly = true;
    // This is column 1, and the second quantity is column 3. TBtnAddClick, CheckDocument and
    // eventFilter move the cursor by these positions, so a column put in between needs changes
    // there as well.
    DBGridEh3->AddColumn(u"colHSSL00"_s, u"HSSL00"_s, u"数量"_s, 60);
    DBGridEh3->AddColumn(u"colHSDW00"_s, u"HSDW00"_s, u"单位1"_s, 50)->ReadOnly = true;
    DBGridEh3->AddColumn(u"colHSSL01"_s, u"HSSL01"_s, u"数量"_s, 60);
    DBGridEh3->AddColumn(u"colHSDW01"_s, u"HSDW01"_s, u"单位2"_s, 50)->ReadOnly = true;
    grids->addWidget(DBGridEh1);
    grids->addWidget(DBGridEh3);
    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s, QueryYPRKMX);
    AddToToolBar(DBNavigator1);

    SetUpGridLookups();

    LayOutStorePage(pnlBaseFormContainer, {ToolBar1, Panel1, header}, grids);

    SetEntryParts(UMEdtRKDH, QueryYPRKMX, DBGridEh1, u"RKDH00"_s, u"该退库单不存在！"_s);
    DBgridEhAgent1 = AddColumnChooser(TBtnOption);
    std::tie(IEdtCJ, IEdtCFWZ) = AddMakerAndPlaceLookups(cMaker, cPlace);
    SetModeParts({TBtnOption, TBtnPrint});
    // F5 works as the key goes down; no Ctrl+Del or Tab of its own.
    lineDeleteKey_ = unitKey_ = tabInGrid_ = false;
    RefuseSignIn({cBuy, cBuyAmount, cRetail});
    // The lookup is captured by value because the loop variable no longer exists when the handlers
    // run.
    for (TInputEditBDE* batches : {IEdtSCPH, IEdtSCPH1})
        WatchLookup(
            batches, [this, batches] { ApplyBatchChoice(batches); }, [this] { SelectColumn(cExpiry); });
    // The same key has two uses: while browsing it loads the return whose number was typed, while
    // entering it moves on to the first column of the lines.
    OnEnter(UMEdtRKDH, [this] { mode_ == 0 ? LoadDocument() : SelectColumn(cName); });
    // Moving the focus away fires FocusOut, and eventFilter then calls ApplyProjectChoice a second
    // time. With the project unchanged and its diseases listed, that second call returns at once.
    OnEnter(Iedtkyxm, [this] {
        ApplyProjectChoice();
        EcomGCBZ->setFocus();
    });
    OnEnter(EcomGCBZ, [this] { IEdtYPMC1->setFocus(); });
    OnEnter(IEdtYPMC1, [this] { edtyybh1->setFocus(); });
    // The line grid is not in this list; its keys come through GridKey and GridEnter. What
    // eventFilter does for these five depends on the widget and the event.
    for (QWidget* w : {static_cast<QWidget*>(DBGridEh3), static_cast<QWidget*>(Iedtkyxm),
             static_cast<QWidget*>(IEdtYPMC1), static_cast<QWidget*>(edtyybh1), static_cast<QWidget*>(edtyybh2)})
        w->installEventFilter(this);

    connect(CmbYK, &QComboBox::currentIndexChanged, this, Guarded([this] { TakeStore(); }));
    // OpenBatchLookup works only while the box is ticked. The batch then comes from a chosen row,
    // so typing into the number and batch cells is turned off; unticking gives both back to the
    // keyboard.
    connect(CheBSFQLTK, &QCheckBox::toggled, this, [this](bool ticked) {
        DBGridEh1->Column(cNumber)->ReadOnly = ticked;
        DBGridEh1->Column(cBatch)->ReadOnly = ticked;
    });
}

// Edits to both queries stay in memory until the save, and the two UpdateSQL members hold the
// statements that write them. Those are members, not locals, because their addresses are handed to
// the queries.
void TfrmYF_YPTKCK_ZF::SetUpQueries()
{
    // The retail amount and the margin are worked out by the query. The amount is rounded to two
    // decimals by way of hundredths: quantity 3 at 1.115 gives 334.5 hundredths, which rounds to
    // 335 and so to 3.35; with a buying amount of 3.00 the margin is 0.35. A null quantity counts
    // as 0.
    QueryYPRKMX = NewCachedQuery(this, u"QueryYPRKMX"_s,
        u"SELECT X.*,round(nvl(X.RKSL00,0)*X.LSDJ00*100+0.0000499)/100 LSJE00,"
        u"round(nvl(X.RKSL00,0)*X.LSDJ00*100+0.0000499)/100-X.GJJE00 JXCJ00"
        u" FROM YK_YPRKMX X WHERE X.RKDH00=:RKDH00 ORDER BY X.YPRKPC"_sql);
    UpdateSQL1 = TrialWriteOffLineWrites();
    QueryYPRKMX->SetUpdateObject(&UpdateSQL1);

    // The return's number is used as CFLSH0 here. The remark in the condition keeps other rows of
    // the table with that CFLSH0 out of the package grid, so rows saved without it would not be
    // read back.
    QueryHSMX = NewCachedQuery(this, u"QueryHSMX"_s,
        u"SELECT HSID00,CFLSH0,BZMXID,XMID00,YPID00,MXYPBM,MXYPMC,YFID00,PCID00,HSSL00,HSDW00,HSSL01,"
        u"HSDW01,BZ0000 FROM YF_CFHSMX WHERE CFLSH0=:CFLSH0 and BZ0000='退库作废' ORDER BY HSID00"_sql);
    UpdateSQL2 = TrialPackageWrites();
    QueryHSMX->SetUpdateObject(&UpdateSQL2);
}

// Both lookups are children of the grid's viewport, so they can lie over a cell, and stay hidden
// until OpenBatchLookup starts one of them.
void TfrmYF_YPTKCK_ZF::SetUpGridLookups()
{
    IEdtSCPH = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtSCPH"_s);
    // The S after the view's name is its alias in the query. The condition OpenBatchLookup adds
    // for site 16 refers to S.SCPH00 and S.LSDJ00 and depends on it.
    SetLookupTable(IEdtSCPH, u"VW_YF_YPZFPHTS  S"_s, BatchFields(false), u"SCPH00"_s, u"SCPH00"_s);
    IEdtSCPH1 = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtSCPH1"_s);
    SetLookupTable(IEdtSCPH1, u"VW_YF_YPZFPHTS_PH  S"_s, BatchFields(true), u"XH0000"_s, u"SCPH00"_s);
    for (TInputEditBDE* e : {IEdtSCPH, IEdtSCPH1}) {
        e->QueryOption.ColorFieldName = u"colour"_s;
        e->hide();
    }
}

// Names are shown and department numbers kept as values. TakeStore is called directly afterwards
// so that storeNo_ is set even if filling the list raises no index change.
void TfrmYF_YPTKCK_ZF::FillStores()
{
    Query stores(u"SELECT BMBH00,BMMC00 FROM BM_BMBM00 WHERE BMXZ00='6' AND FLAG00='1' ORDER BY BMBH00"_sql);
    FillComboFromRows(CmbYK, stores, u"BMMC00"_s, u"BMBH00"_s);
    TakeStore();
}

// The filters and the save use storeNo_, not the box itself. A value that is empty or not a number
// gives 0.
void TfrmYF_YPTKCK_ZF::TakeStore()
{
    storeNo_ = CmbYK->CurrentValue().toLongLong();
}

void TfrmYF_YPTKCK_ZF::FormShow()
{
    // The margin goes together with the buying columns, because retail amount less margin gives
    // the buying amount: 10.00 less 3.00 would show 7.00.
    if (Setting_YF_SFXSGJJ == u"N"_s) {
        for (int col : {cBuy, cBuyAmount, cMargin})
            DBGridEh1->Column(col)->Withhold();
    }
    CheBZDFCF->setVisible(Site() == u"8"_s);
    OrderStoreBatches();
    // With an empty number OpenLines skips the fetch of states from the store, and the form starts
    // without a document.
    OpenLines({});
    SetMode(0);
}

// Gives 0 when the current value is no number, as with an empty list.
qint64 TfrmYF_YPTKCK_ZF::DiseaseId() const
{
    return EcomGCBZ->CurrentValue().toLongLong();
}

// The header choices are open while browsing and locked while entering, since the lines were
// generated from them and would no longer agree after a change. The package grid is the reverse.
void TfrmYF_YPTKCK_ZF::ShowMode(int mode)
{
    const bool browse = mode == 0;
    for (QWidget* w : {static_cast<QWidget*>(CmbYK), static_cast<QWidget*>(Iedtkyxm), static_cast<QWidget*>(EcomGCBZ),
             static_cast<QWidget*>(IEdtYPMC1), static_cast<QWidget*>(edtyybh1), static_cast<QWidget*>(edtyybh2)})
        w->setEnabled(browse);
    DBGridEh3->SetEditable(!browse);
}

// Any mode other than 1 gets the text for changing.
QString TfrmYF_YPTKCK_ZF::EntryHint(int mode) const
{
    return mode == 1 ? u"增加"_s : u"修改"_s;
}

// The statement must take :XMID00 and return JBMC00 and GCBZID. The names become the visible items
// and the ids the values that DiseaseId reads back. The old selection is not carried over, so
// LoadHeader selects after this call.
void TfrmYF_YPTKCK_ZF::FillDiseases(const Sql& sql, qint64 project)
{
    Query diseases(sql);
    diseases.ParamByName(u"XMID00"_s).SetAsInteger(project);
    FillComboFromRows(EcomGCBZ, diseases, u"JBMC00"_s, u"GCBZID"_s);
}

// Runs on Enter in the project lookup and again whenever it loses the focus, so it has to be
// harmless when repeated. Fewer than five values means no usable row, and the current project
// stays. A different id, or an empty disease list, leads to a new fill.
void TfrmYF_YPTKCK_ZF::ApplyProjectChoice()
{
    const QStringList v = Iedtkyxm->ResultValues;
    // Leaving the lookup again keeps the disease chosen.
    if (v.size() <= 4 || (v.value(4).toLongLong() == projectId_ && EcomGCBZ->count() > 0))
        return;
    projectId_ = v.value(4).toLongLong();
    // A disease listed once though several of its trial drugs are named.
    FillDiseases(
        u"select distinct JBMC00,GCBZID from vw_ky_gcbzbm where xmid00=:XMID00 order by GCBZID"_sql, projectId_);
    // LoadHeader may have set storeNo_ from a stored return, so the store is taken from the box
    // again for the new project.
    TakeStore();
}

// Runs each time the drug lookup gets the focus, because store, project or disease may have
// changed since the last time. It needs a project text and a selected disease, and otherwise
// leaves the lookup's settings as they are.
void TfrmYF_YPTKCK_ZF::PrepareDrugLookup()
{
    if (Iedtkyxm->text().trimmed().isEmpty() || EcomGCBZ->ItemIndex() < 0)
        return;
    // A drug must belong to the chosen store and to this pharmacy, and be listed for the project
    // and disease together. The names after the colons must match the keys of FilterParams below.
    IEdtYPMC1->QueryOption.FilterStr
        = u"YKBMBH=:ZFYKBMBH and   (YPNM00 in (select YPNM00 from VW_KY_GCBZBM where XMID00=:ZFXMID00"
          u" and GCBZID=:ZFGCBZID)) and  YFBMBH=:ZFYFBMBH"_sql;
    IEdtYPMC1->QueryOption.FilterParams = {{u"ZFYKBMBH"_s, storeNo_}, {u"ZFXMID00"_s, projectId_},
        {u"ZFGCBZID"_s, DiseaseId()}, {u"ZFYFBMBH"_s, PharmacyDeptNo}};
    ApplyLookupDefaults(IEdtYPMC1);
}

void TfrmYF_YPTKCK_ZF::OpenLines(const QString& number)
{
    // The store's states are fetched before the lines are read, so the read sees them. Without a
    // number there is nothing to fetch.
    if (!number.isEmpty())
        PullStoreReturnStates(RemoteStoreLink(Site()));
    TStoreReturnEntryForm::OpenLines(number);
    QueryHSMX->Close();
    QueryHSMX->ParamByName(u"CFLSH0"_s).SetAsString(number.trimmed());
    QueryHSMX->Open();
    // A document without package rows gets one for the chosen disease, so the disease must be
    // selected before this method runs. TBtnAddClick has checked that, and TBtnSaveClick calls
    // LoadHeader first for a new return.
    if (QueryHSMX->IsEmpty() && EcomGCBZ->ItemIndex() >= 0)
        AddTrialPackageRow(*QueryHSMX, DiseaseId());
}

// Fills the header from a stored return and gives false, with the form untouched, if the number is
// not a return of type 06 of this pharmacy in state 0. storeNo_ and projectId_ are set here
// directly from the stored row.
bool TfrmYF_YPTKCK_ZF::LoadHeader(const QString& number)
{
    // The join gives one row per different drug in the lines, and the first supplies the drug's
    // name. A return that has no lines is not found at all.
    Query head(u"SELECT Distinct R.YKBMBH,R.RKLXBH,R.JHRQ00,R.XMID00,R.GCBZID,X.YPNM00,X.YPMC00"
               u" FROM YK_YPRKD0 R,YK_YPRKMX X WHERE R.GHDWNM=:GHDWNM AND R.RKDH00=X.RKDH00 AND R.RKZT00='0'"
               u" AND R.RKDH00=:RKDH00 AND R.RKLXBH='06'"_sql);
    head.ParamByName(u"GHDWNM"_s).SetAsInteger(PharmacyDeptNo);
    head.ParamByName(u"RKDH00"_s).SetAsString(number);
    head.Open();
    if (head.IsEmpty())
        return false;
    storeNo_ = head.FieldByName(u"YKBMBH"_s).AsString().toLongLong();
    {
        // Without the blocker the index change would call TakeStore. For a store missing from the
        // list the index is -1, and the stored number just read would be replaced by the box's
        // empty choice.
        const QSignalBlocker quiet(CmbYK);
        CmbYK->SetItemIndex(int(CmbYK->Values.indexOf(QString::number(storeNo_))));
    }
    IEdtYPMC1->setText(head.FieldByName(u"YPMC00"_s).AsString());
    projectId_ = head.FieldByName(u"XMID00"_s).AsString().toLongLong();
    const QString disease = head.FieldByName(u"GCBZID"_s).AsString().trimmed();
    Query project(u"select XMMC00 from vw_ky_gcbzbm where xmid00=:XMID00"_sql);
    project.ParamByName(u"XMID00"_s).SetAsInteger(projectId_);
    project.Open();
    Iedtkyxm->setText(project.IsEmpty() ? QString() : project.FieldByName(u"XMMC00"_s).AsString());
    FillDiseases(
        u"select distinct JBMC00,GCBZID from vw_ky_gcbzbm where xmid00=:XMID00 order by GCBZID"_sql, projectId_);
    // A disease that is no longer listed gives index -1, which leaves none selected.
    EcomGCBZ->SetItemIndex(int(EcomGCBZ->Values.indexOf(disease)));
    return true;
}

// The choices are checked in the order they are made, and the first one missing gets the message
// and the focus while the mode stays 0. Past the checks, the old number is forgotten and empty
// lines are opened before the new ones are generated into them.
void TfrmYF_YPTKCK_ZF::TBtnAddClick()
{
    if (Iedtkyxm->text().trimmed().isEmpty()) {
        ShowMsg(u"科研项目不能为空！"_s);
        Iedtkyxm->setFocus();
        return;
    }
    if (EcomGCBZ->count() == 0 || EcomGCBZ->ItemIndex() < 0) {
        ShowMsg(u"观察病种不能为空！"_s);
        EcomGCBZ->setFocus();
        return;
    }
    if (IEdtYPMC1->text().trimmed().isEmpty()) {
        ShowMsg(u"药品名称不能为空！"_s);
        IEdtYPMC1->setFocus();
        return;
    }
    // One end of the range is enough to pass here; the pair itself is judged by TrialRangeRefusal
    // once the lines are generated.
    if (edtyybh1->text().trimmed().isEmpty() && edtyybh2->text().trimmed().isEmpty()) {
        ShowMsg(u"用药编号不能为空！"_s);
        edtyybh1->setFocus();
        return;
    }
    SetMode(1);
    TakeStore();
    UMEdtRKDH->clear();
    loadedNo_.clear();
    // As a disease is selected by now, this also puts a first row into the package grid when it
    // finds none, and the cursor is set on that row's first quantity at the end.
    OpenLines({});
    GenerateNumberedLines();
    DBGridEh3->setFocus();
    DBGridEh3->SetCol(1);
}

// One line per number that HeldTrialNumbers gives for the range, project, disease, drug and
// pharmacy. A refused range shows its message and adds no lines.
void TfrmYF_YPTKCK_ZF::GenerateNumberedLines()
{
    const QStringList v = IEdtYPMC1->ResultValues;
    if (v.size() <= 6)
        return;
    const QString lower = edtyybh1->text().trimmed(), upper = edtyybh2->text().trimmed();
    const QString refusal = TrialRangeRefusal(lower, upper);
    if (!refusal.isEmpty()) {
        ShowMsg(refusal);
        return;
    }
    const QList<TTrialNumber> numbers
        = HeldTrialNumbers(lower, upper, projectId_, DiseaseId(), v.value(dDrug).toLongLong(), PharmacyDeptNo);
    for (const TTrialNumber& n : numbers) {
        // When no further line can be added the loop stops, and the lines already posted stay.
        if (!AppendLine())
            break;
        const auto set = [this](const QString& field, const QString& value) {
            QueryYPRKMX->FieldByName(field).SetAsString(value);
        };
        set(u"BHID00"_s, QString::number(n.Id));
        set(u"BH0000"_s, n.Number);
        // YPMC00 gets the trade name, not the lookup's own YPMC00, and the retail price goes into
        // both LSDJ00 and XXLSDJ. The quantity then starts at 0, so the three amounts start at
        // 0.00, while KL0000 starts at 1 because ApplyBatchChoice multiplies by it.
        TakeIntoLine(v,
            {{u"YPMC00", dTradeName}, {u"FPGJDJ", dBuy}, {u"YPGG00", dSpec}, {u"YPNM00", dDrug}, {u"RKDW00", dUnit},
                {u"ZHL000", dPerUnit}, {u"LSDJ00", dRetail}, {u"XXLSDJ", dRetail}, {u"PFDJ00", dWholesale}});
        set(u"KL0000"_s, u"1"_s);
        set(u"RKSL00"_s, u"0"_s);
        set(u"GJJE00"_s, Money(0));
        set(u"LSJE00"_s, Money(0));
        set(u"JXCJ00"_s, Money(0));
        set(u"BZ0000"_s, u"退库作废"_s);
        QueryYPRKMX->Post();
    }
}

// Gives nullptr when no lookup was opened: while browsing, without a line, with the box unticked,
// or when the line's YPNM00 is not a number above 0. GridKey passes the key on in that case.
TInputEditBDE* TfrmYF_YPTKCK_ZF::OpenBatchLookup(const QString& text)
{
    if (mode_ == 0 || !QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty() || !CheBSFQLTK->isChecked())
        return nullptr;
    const QString drug = QueryYPRKMX->FieldByName(u"YPNM00"_s).AsString();
    if (drug.trimmed().toDouble() <= 0)
        return nullptr;
    Sql filter = u"YKBMBH=:ZFYKBMBH and YPNM00=:ZFYPNM00 and YFBMBH=:ZFYFBMBH"_sql;
    QVariantMap params {{u"ZFYKBMBH"_s, storeNo_}, {u"ZFYPNM00"_s, drug.trimmed()}, {u"ZFYFBMBH"_s, PharmacyDeptNo}};
    // At site 16 a batch must also be in this pharmacy's YF_PCKCMX at a matching retail price.
    // With the parameter at N that is the line's price, otherwise the batch's own.
    if (Site() == u"16"_s) {
        if (GetSysParam(u"YK_YF_LSJSFDLGL"_s, u"N"_s) != u"N"_s) {
            filter += u" and EXISTS (SELECT 1 FROM YF_PCKCMX WHERE SCPH00=S.SCPH00 AND LSDJ00=S.LSDJ00"
                      u" AND YFBMBH=:ZFYFBMBH)"_sql;
        } else {
            filter
                += u" and EXISTS (SELECT 1 FROM YF_PCKCMX WHERE SCPH00=S.SCPH00 AND LSDJ00=cast(:ZFLSDJ00 as numeric)"
                   u" AND YFBMBH=:ZFYFBMBH)"_sql;
            // Added in this branch alone, because the other filter does not name it. The price is
            // passed as text, hence the cast in the condition.
            params.insert(u"ZFLSDJ00"_s, QueryYPRKMX->FieldByName(u"LSDJ00"_s).AsString().trimmed());
        }
    }
    // Both lookups get the same filter, because which of them serves is settled only by the
    // ServingStoreBatches call below.
    for (TInputEditBDE* e : {IEdtSCPH, IEdtSCPH1}) {
        e->QueryOption.FilterStr = filter;
        e->QueryOption.FilterParams = params;
    }
    QString start = text;
    TInputEditBDE* lookup = ServingStoreBatches(start);
    EditLine();
    BeginBatchLookup(lookup, start);
    return lookup;
}

// Copies the chosen batch into the current line and converts its prices to the line's unit. The
// buying amount comes last, from the price just stored, so it agrees with the rounded price on
// screen: 1 times 2.5000 times 4 gives 10.00.
void TfrmYF_YPTKCK_ZF::ApplyBatchChoice(TInputEditBDE* lookup)
{
    const QStringList v = LeaveBatchLookup(lookup);
    // Fewer than four values means that no row was chosen; the lookup has been left by then and
    // the line keeps what it had.
    if (v.size() <= 3 || !QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return;
    EditLine();
    const auto set
        = [this](const QString& field, const QString& value) { QueryYPRKMX->FieldByName(field).SetAsString(value); };
    const auto number
        = [this](const QString& field) { return QueryYPRKMX->FieldByName(field).AsString().trimmed().toDouble(); };
    // Batch prices are per the batch's unit; the line's are per its own.
    double perBatchUnit = v.value(bPerUnit).trimmed().toDouble();
    // A missing or zero factor counts as 1, which avoids dividing by zero and takes the price as
    // one per dose.
    if (perBatchUnit == 0)
        perBatchUnit = 1;
    const double perLineUnit = number(u"ZHL000"_s);
    // The retail price follows the batch only with the parameter at Y. A batch priced 24 for 12
    // doses gives 24 / 12 * 6 = 12.0000 on a line whose unit holds 6.
    if (GetSysParam(u"YK_YF_LSJSFDLGL"_s, u"N"_s) == u"Y"_s) {
        const QString retail
            = QString::number(ReturnR4(v.value(bRetail).toDouble() / perBatchUnit * perLineUnit), 'f', 4);
        set(u"LSDJ00"_s, retail);
        set(u"XXLSDJ"_s, retail);
    }
    // The unit and its factor are not copied, so the line stays in its own unit and the buying
    // price is converted like the retail price above.
    TakeIntoLine(v,
        {{u"YPTHPC", bStoreBatch}, {u"SCPH00", bBatch}, {u"YPSXRQ", bExpiry}, {u"SCCJZW", bMakerName},
            {u"SCCJBH", bMakerCode}});
    set(u"FPGJDJ"_s, QString::number(ReturnR4(v.value(bBuy).toDouble() / perBatchUnit * perLineUnit), 'f', 4));
    set(u"GJJE00"_s, Money(ReturnR2(number(u"KL0000"_s) * number(u"FPGJDJ"_s) * number(u"RKSL00"_s))));
}

void TfrmYF_YPTKCK_ZF::SwitchUnit()
{
    if (mode_ == 0 || !QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return;
    const QString drug = QueryYPRKMX->FieldByName(u"YPNM00"_s).AsString().trimmed();
    if (drug.isEmpty())
        return;
    // The cursor steps out of the buying price and back, so that the cell has been left once
    // before its price is replaced below.
    if (DBGridEh1->Col() == cBuy) {
        DBGridEh1->SetCol(cBuy + 1);
        DBGridEh1->SetCol(cBuy);
    }
    // The counter is shared through StoreUnitKindCounter, so where the cycle goes on depends on
    // earlier presses as well as on the line's unit. Without a next unit the line is not touched.
    const QList<TDrugUnit> units = DrugUnitCycle(drug);
    const TDrugUnit* next
        = NextCycledUnit(units, QueryYPRKMX->FieldByName(u"RKDW00"_s).AsString(), StoreUnitKindCounter());
    if (!next)
        return;
    // PFJ000 is the price for K2J000 doses: 30 for 10 doses gives 3.0000 for a unit of one dose.
    // The line is put into edit only after this query has run.
    Query wholesale(u"select ROUND(PFJ000/K2J000*cast(:ZHL000 as numeric),4) PFDJ00 from BM_YD0000"
                    u" where YPNM00=:YPNM00"_sql);
    wholesale.ParamByName(u"ZHL000"_s).SetAsString(next->Factor);
    wholesale.ParamByName(u"YPNM00"_s).SetAsString(drug);
    wholesale.Open();
    EditLine();
    QueryYPRKMX->FieldByName(u"RKDW00"_s).SetAsString(next->Unit);
    QueryYPRKMX->FieldByName(u"ZHL000"_s).SetAsString(next->Factor);
    QueryYPRKMX->FieldByName(u"FPGJDJ"_s).SetAsString(next->BuyPrice);
    QueryYPRKMX->FieldByName(u"LSDJ00"_s).SetAsString(next->RetailPrice);
    QueryYPRKMX->FieldByName(u"PFDJ00"_s)
        .SetAsString(wholesale.IsEmpty() ? QString() : wholesale.FieldByName(u"PFDJ00"_s).AsString());
}

// Posts a pending line before walking through them. At the first failure the cursor stays on the
// line at fault, and the package rows are looked at last.
bool TfrmYF_YPTKCK_ZF::CheckDocument()
{
    if (QueryYPRKMX->GetState() != Query::State::Browse)
        QueryYPRKMX->Post();
    int row = 1;
    for (QueryYPRKMX->First(); !QueryYPRKMX->Eof(); QueryYPRKMX->Next(), ++row) {
        if (QueryYPRKMX->FieldByName(u"YPMC00"_s).AsString().trimmed().isEmpty()) {
            ShowWarning(u"药品名称"_s + u"不能为空!"_s);
            SelectColumn(cName);
            return false;
        }
    }
    if (QueryYPRKMX->RecordCount() > Setting_YK_RCKTJDDYHS) {
        ShowWarning(u"一张单据最多允许输入"_s + QString::number(Setting_YK_RCKTJDDYHS) + u"条药品!"_s);
        return false;
    }
    const QList<int> empty = EmptyTrialPackageRows(*QueryHSMX);
    // Warns once for every empty row, so with several of them the cursor ends on the last.
    for (int r : empty) {
        QueryHSMX->SetRecNo(r);
        ShowWarning(u"请输入包装明细的数量!"_s);
        DBGridEh3->setFocus();
        DBGridEh3->SetCol(1);
    }
    return empty.isEmpty();
}

void TfrmYF_YPTKCK_ZF::TBtnSaveClick()
{
    if (mode_ == 0)
        return;
    // A trailing empty line has to go first, or the check for a drug name would refuse the
    // document because of it.
    DropEmptyLastLine();
    if (QueryHSMX->Active() && QueryHSMX->GetState() != Query::State::Browse)
        QueryHSMX->Post();
    if (!CheckDocument())
        return;
    DBGridEh1->setFocus();
    TTrialWriteOff doc;
    doc.Store = storeNo_;
    doc.Project = projectId_;
    doc.Disease = DiseaseId();
    doc.AutoReverseSplit = CheBZDFCF->isChecked();
    doc.RemoteLink = RemoteStoreLink(Site());
    const bool adding = mode_ == 1;
    // An empty number stands for a new return; a changed one is saved under loadedNo_, not under
    // what the number field shows.
    const TStoreReturnOutcome saved = SaveTrialWriteOff(adding ? QString() : loadedNo_, doc, *QueryYPRKMX, *QueryHSMX);
    if (saved.Result == TStoreReturnOutcome::Emptied)
        LoadHeader({});
    // If the save did not go through, the mode and the typed rows stay as they are, so entry can
    // continue.
    if (!SaveDone(saved, TStoreReturnOutcome::Refused, ShowMsg))
        return;
    TakeSavedNumber(saved.Number);
    SetMode(0);
    // A new return's header is read back from the database before OpenLines, which needs the
    // disease. For a changed one the header is already on the form.
    if (adding)
        LoadHeader(saved.Number);
    OpenLines(saved.Number);
}

void TfrmYF_YPTKCK_ZF::TBtnEditClick()
{
    if (!QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return;
    const QString number = UMEdtRKDH->text().trimmed();
    QString refusal;
    // The field may hold a number that was typed but not loaded. With 1001 loaded and 1002 in the
    // field, the lines shown belong to 1001, so the change is refused.
    if (number != loadedNo_ || loadedNo_.isEmpty())
        refusal = u"该退库单不存在！"_s;
    else
        refusal = TrialWriteOffRefusal(number);
    if (!refusal.isEmpty()) {
        RefuseNumber(refusal);
        return;
    }
    SetMode(2);
    EditLine();
    // An edit already begun on the package row is left alone, and without a row there is nothing
    // to put into edit.
    if (!QueryHSMX->IsEmpty() && QueryHSMX->GetState() == Query::State::Browse)
        QueryHSMX->Edit();
}

void TfrmYF_YPTKCK_ZF::TBtnDeleteClick()
{
    // The package rows are this form's own addition, so they are closed here, and only after the
    // deletion reports success.
    if (DeleteLoadedReturn(
            {}, [this](const QString& number) { return DeleteTrialWriteOff(number, RemoteStoreLink(Site())); }))
        QueryHSMX->Close();
}

// The stored rows of the lookups go with their texts; otherwise leaving the empty project lookup
// would bring the old project back. With projectId_ at 0, choosing the same project again fills
// its diseases anew.
void TfrmYF_YPTKCK_ZF::ClearChoices()
{
    Iedtkyxm->clear();
    Iedtkyxm->ResultValues.clear();
    IEdtYPMC1->clear();
    IEdtYPMC1->ResultValues.clear();
    edtyybh1->clear();
    edtyybh2->clear();
    EcomGCBZ->clear();
    EcomGCBZ->SetValues({});
    projectId_ = 0;
}

void TfrmYF_YPTKCK_ZF::TBtnCancelClick()
{
    DiscardLines();
    // The row being edited is cancelled first, then CancelUpdates drops the changes already posted
    // to the cache.
    if (QueryHSMX->Active()) {
        if (QueryHSMX->GetState() != Query::State::Browse)
            QueryHSMX->Cancel();
        QueryHSMX->CancelUpdates();
    }
    IEdtSCPH->hide();
    IEdtSCPH1->hide();
    IEdtCJ->hide();
    IEdtCFWZ->hide();
    ClearChoices();
    SetMode(0);
}

void TfrmYF_YPTKCK_ZF::TBtnPrintClick()
{
    PrintStoreReturnLines(u"药品退库单"_s);
}

// The next stop depends on the current column alone, and columns without a case leave the cursor
// where it is. From the expiry date the cursor goes to the next line, or to a new one at the end.
void TfrmYF_YPTKCK_ZF::GridEnter()
{
    if (mode_ == 0)
        return;
    switch (DBGridEh1->Col()) {
    case cName:
        SelectColumn(cQuantity);
        return;
    case cQuantity:
        SelectColumn(cNumber);
        return;
    case cNumber:
        SelectColumn(cBatch);
        return;
    case cBatch:
        SelectColumn(cExpiry);
        return;
    case cExpiry:
        NextOrNewLine();
        return;
    default:
        return;
    }
}

// True means the key is used up. F5 is used up even while browsing, when SwitchUnit itself does
// nothing.
bool TfrmYF_YPTKCK_ZF::GridKey(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_F5) {
        SwitchUnit();
        return true;
    }
    const int col = DBGridEh1->Col();
    if (!OpensLookup(key))
        return false;
    // When the lookup does not open, the key goes on to the grid, which lets a batch number be
    // typed by hand while the box is unticked.
    if (col == cBatch)
        return OpenBatchLookup(key.text()) != nullptr;
    return OfferMakerOrPlace(col, key.text());
}

bool TfrmYF_YPTKCK_ZF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == edtyybh1 || watched == edtyybh2)) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter) {
            // Enter goes from the lowest number to the highest, and from there starts the new
            // document. It is swallowed so that the form does not handle it again.
            if (watched == edtyybh1)
                edtyybh2->setFocus();
            else
                RunGuarded([this] { TBtnAddClick(); });
            return true;
        }
        // Digits and Backspace only; moving and selecting keys stay.
        const QString text = k->text();
        const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
        const bool printable = !text.isEmpty() && text[0].isPrint();
        // Letters and signs are swallowed. Arrow keys have no text and Ctrl combinations give no
        // printable one, so both pass; pasted text is left to the validators.
        if (k->key() != Qt::Key_Backspace && printable && !digit)
            return true;
    }
    if (watched == IEdtYPMC1 && event->type() == QEvent::FocusIn)
        RunGuarded([this] { PrepareDrugLookup(); });
    if (watched == Iedtkyxm && event->type() == QEvent::FocusOut)
        RunGuarded([this] { ApplyProjectChoice(); });
    if (watched == DBGridEh3 && event->type() == QEvent::KeyPress && mode_ != 0) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter jumps from the first quantity over its read-only unit to the second. In other
        // columns the base class deals with it.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && DBGridEh3->Col() == 1) {
            DBGridEh3->SetCol(3);
            return true;
        }
    }
    return TStoreReturnEntryForm::eventFilter(watched, event);
}

void TfrmYF_YPTKCK_ZF::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // An empty number takes no Enter.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == UMEdtRKDH
        && UMEdtRKDH->text().trimmed().isEmpty()) {
        // Goes straight to the base of the base class, so the store return form's own key handling
        // does not see this Enter.
        TBaseDLLForm::FormKeyDown(key, shift);
        return;
    }
    TStoreReturnEntryForm::FormKeyDown(key, shift);
}
