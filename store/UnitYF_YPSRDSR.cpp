/*
 * Enters, changes, deletes, sends and prints a pharmacy's requisitions to a drug store. Control
 * hangs on mode_: 0 browses, 1 holds a new requisition or a generated plan, 2 changes a loaded
 * one, and SetEditMode switches the controls to match. Lines are typed into the cached QuerySLMX
 * and reach the database when TBtnSaveClick hands them over as a list. loadedNo_ remembers which
 * number the grid belongs to, storeNo_ the store its drugs come from, and pendingPlan_ the
 * generated plan being edited. Editing, deleting and sending refuse a number that differs from
 * loadedNo_.
 */
#include "UnitYF_YPSRDSR.h"

#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_SLJHSC.h"
#include "UnitYF_YPRK.h"
#include "UserMaskEdit.h"
#include "uDocumentEntryForm.h"
#include "uDrugUnits.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uStockInBooking.h"
#include "uStoreDocPrint.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Registers the form class during static initialization; nothing here reads the variable.
const bool registeredTfrmYF_YPSRDSR = RegisterForm<TfrmYF_YPSRDSR>();

// These are positions in the grid, so their order must match the column list given to
// NewDocumentLineGrid in the constructor. CheckRequisition's refusals also name a column by this
// numbering, which TBtnSaveClick passes to SelectColumn. Inserting a column means changing all of
// these together.
enum Col {
    cName = 0,
    cSpec,
    cUnit,
    cQty,
    cRetail,
    cRetailAmount,
    cBuy,
    cBuyAmount,
    cMargin,
    cStoreStock,
    cStockUnit,
    cOwnStock,
    cRemarkCatalogue,
    cRemark
};

// Pads with spaces but does not cut: "1." at width 4 becomes "1." plus two spaces, while a batch
// number longer than its width stays whole and pushes the rest to the right.
QString PadRight(const QString& text, int width)
{
    return text.size() >= width ? text : text.leftJustified(width, u' ');
}

// The kind of the chosen supplier ("6" a drug store).
QString DeptKind(const QString& dept)
{
    Query q(u"SELECT BMXZ00 FROM BM_BMBM00 WHERE BMBH00=:BMBH00"_sql);
    q.ParamByName(u"BMBH00"_s).SetAsString(dept);
    q.Open();
    // An unknown department gives an empty string, which equals no kind, so callers treat it like
    // a supplier that is not a drug store.
    return q.IsEmpty() ? QString() : q.Fields(0).AsString().trimmed();
}

// Prefers the text meant for the user when the exception also is a UserFacingError; the pointer
// cast gives null for other exceptions, and what() is used then.
QString ErrorTextOf(const std::exception& e)
{
    const auto* shown = dynamic_cast<const UserFacingError*>(&e);
    return shown ? shown->ErrorText() : QString::fromUtf8(e.what());
}

} // namespace

// Builds the controls and their connections without loading data. The list of stores follows in
// FormCreate, and the columns that depend on settings are decided in FormShow.
TfrmYF_YPSRDSR::TfrmYF_YPSRDSR(QWidget* parent)
    : TBaseDLLForm(parent, u"药品申领单输入"_s, {1000, 600})
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    TBtnAdd = MakeToolButton(ToolBar1, u"TBtnAdd"_s, TToolButtonKind::Add);
    TBtnDelete = MakeToolButton(ToolBar1, u"TBtnDelete"_s, TToolButtonKind::Delete);
    TBtnEdit = MakeToolButton(ToolBar1, u"TBtnEdit"_s, TToolButtonKind::Edit);
    TBtnSave = MakeToolButton(ToolBar1, u"TBtnSave"_s, TToolButtonKind::Save);
    TBtnCancel = MakeToolButton(ToolBar1, u"TBtnCancel"_s, TToolButtonKind::Cancel);
    TBtnSend = MakeTextButton(ToolBar1, u"TBtnSend"_s, u"发送(&Q)"_s);
    TBtnSync = MakeTextButton(ToolBar1, u"TBtnSync"_s, u"同步"_s);
    TBtnSync->hide();
    TBtnTQ = MakeTextButton(ToolBar1, u"TBtnTQ"_s, u"提取(&T)"_s);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnHelp = MakeTextButton(ToolBar1, u"TBtnHelp"_s, u"帮助(&H)"_s);
    TBtnHelp->hide();
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {TBtnAdd, TBtnDelete, TBtnEdit, TBtnSave, TBtnCancel, TBtnSend, TBtnSync, TBtnTQ, TBtnPrint,
             TBtnHelp, TBtnExit})
        tools->addWidget(b);
    tools->addStretch();

    auto* title = new QLabel(u"药品申领单"_s, pnlBaseFormContainer);
    title->setAlignment(Qt::AlignCenter);
    auto* header = new QWidget(pnlBaseFormContainer);
    UMEdtSLDH = new TUserMaskEdit(header, u"UMEdtSLDH"_s);
    UMEdtSLDH->MaxLength = 16;
    UMEdtSLDH->setMaxLength(16);
    CmbYK = new TExpandComboBox(header, u"CmbYK"_s);
    ChkShowYKKC = Named<QCheckBox>(u"ChkShowYKKC"_s, u"显示药库库存"_s, header);
    AddHeaderRow(NewHeaderGrid(header), 0,
        {{u"申领单号"_s, UMEdtSLDH}, {u"药库"_s, CmbYK}, {u"(&1)"_s, ChkShowYKKC},
            {u"F5--切换单位    Ctrl+Del删除一行"_s, nullptr}});

    QuerySLMX = NewQuery(this, u"QuerySLMX"_s);
    // Typed lines stay in memory until Save writes them.
    QuerySLMX->SetCachedUpdates(true);

    DBGridEh1 = NewDocumentLineGrid(pnlBaseFormContainer, QuerySLMX,
        {{u"YPMC00"_s, u"药品名称"_s, true, 140}, {u"YPGG00"_s, u"规格"_s, true, 90},
            {u"QLDW00"_s, u"单位"_s, true, 40}, {u"QLSL00"_s, u"数量"_s, false, 60},
            {u"QLDJ00"_s, u"零售价|单价"_s, true, 70}, {u"C_QLJE"_s, u"零售价|金额 "_s, true, 70},
            {u"GJDJ00"_s, u"购进价|单价"_s, true, 70}, {u"C_GJJE"_s, u"购进价|金额"_s, true, 70},
            {u"C_JXCJ"_s, u"进销差价"_s, true, 70}, {u"SJKCSL"_s, u"药库库存"_s, false, 70},
            {u"KCDW00"_s, u"库存单位"_s, false, 50}, {u"KCSL00"_s, u"本药房库存"_s, false, 70},
            {u"YPMLBZ"_s, u"药品目录备注 "_s, false, 100}, {u"BZ0000"_s, u"备注"_s, false, 100}},
        {u"QLDJ00"_s, u"GJDJ00"_s});
    // Both stock columns start hidden; FormShow shows exactly one of them, depending on a system
    // parameter.
    DBGridEh1->Column(cStoreStock)->SetVisible(false);
    DBGridEh1->Column(cOwnStock)->SetVisible(false);

    // The drug lookup is a child of the grid's viewport, so it can lie over the name cell. It
    // stays hidden until a character typed in that cell starts a search.
    IEdtYPMC = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtYPMC"_s);
    IEdtYPMC->hide();
    // Four entries describe one field: name, caption, width and whether it is shown.
    // TakeLookupDrug reads the result by position in this list, counting from 0 (YPMC00 is 0,
    // YPGG00 is 2, YKBMBH is 12, SPM000 is 15), and eventFilter changes the shown flags of fields
    // 13 and 14. A field inserted in the middle shifts all of these, so new ones belong at the
    // end.
    SetLookupTable(IEdtYPMC, u"VW_YF_YPSLSRTS1"_s,
        {u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPBM00"_s, u"编码"_s, u"50"_s, u"是"_s, u"YPGG00"_s,
            u"规格"_s, u"70"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s,
            u"是"_s, u"YPNM00"_s, u"YPNM00"_s, u"30"_s, u"否"_s, u"KCDW00"_s, u"KCDW00"_s, u"10"_s, u"否"_s,
            u"K2J000"_s, u"K2J000"_s, u"30"_s, u"否"_s, u"LSJ000"_s, u"零售价"_s, u"70"_s, u"是"_s, u"Z2J000"_s,
            u"Z2J000"_s, u"10"_s, u"否"_s, u"M2J000"_s, u"M2J000"_s, u"10"_s, u"否"_s, u"GJJ000"_s, u"GJJ000"_s,
            u"40"_s, u"否"_s, u"YKBMBH"_s, u"YKBMBH"_s, u"40"_s, u"否"_s, u"YKYPKC"_s, u"药库库存"_s, u"60"_s, u"是"_s,
            u"SJKCSL"_s, u"药房库存"_s, u"60"_s, u"否"_s, u"SPM000"_s, u"商品名"_s, u"80"_s, u"是"_s, u"PFJ000"_s,
            u"PFJ000"_s, u"40"_s, u"否"_s, u"SCCJ00"_s, u"生产厂家"_s, u"50"_s, u"是"_s, u"YAOKKC"_s, u"YAOKKC"_s,
            u"40"_s, u"否"_s, u"YAOFKC"_s, u"YAOFKC"_s, u"40"_s, u"否"_s, u"YPMLBZ"_s, u"药品目录备注"_s, u"40"_s,
            u"是"_s},
        u"YPBM00"_s, u"YPMC00"_s);

    Panel5 = Named<QFrame>(u"Panel5"_s, DBGridEh1->viewport());
    Panel5->setFrameShape(QFrame::Box);
    Panel5->hide();
    LblTitle = Named<QLabel>(u"LblTitle"_s, u"药品名称："_s, Panel5);
    LblMessage = Named<QLabel>(u"LblMessage"_s, u"生产批号                    数量            "_s, Panel5);
    ImgClose = MakeTextButton(Panel5, u"ImgClose"_s, u"×"_s);
    ImgNext = MakeTextButton(Panel5, u"ImgNext"_s, u">"_s);
    ImgNextDisable = MakeTextButton(Panel5, u"ImgNextDisable"_s, u">"_s);
    ImgNextDisable->setEnabled(false);
    auto* panel = new QGridLayout(Panel5);
    panel->addWidget(LblTitle, 0, 0);
    panel->addWidget(ImgClose, 0, 1);
    panel->addWidget(LblMessage, 1, 0, 1, 2);
    // The enabled and the disabled button share one cell; ShowStoreBatches makes one of them
    // visible at a time.
    panel->addWidget(ImgNext, 2, 1);
    panel->addWidget(ImgNextDisable, 2, 1);

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(title);
    layout->addWidget(header);
    layout->addWidget(DBGridEh1, 1);

    // The filters let this form see the grid's keys and the lookup's loss of focus before the
    // widgets handle them.
    DBGridEh1->installEventFilter(this);
    IEdtYPMC->installEventFilter(this);

    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnSave, &QToolButton::clicked, this, Guarded([this] { TBtnSaveClick(); }));
    connect(TBtnCancel, &QToolButton::clicked, this, Guarded([this] { TBtnCancelClick(); }));
    connect(TBtnSend, &QToolButton::clicked, this, Guarded([this] { TBtnSendClick(); }));
    connect(TBtnSync, &QToolButton::clicked, this, Guarded([this] { TBtnSyncClick(); }));
    connect(TBtnTQ, &QToolButton::clicked, this, Guarded([this] { TBtnTQClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(ChkShowYKKC, &QCheckBox::toggled, this, Guarded([this](bool on) {
        Panel5->setVisible(on);
        if (on)
            ShowStoreBatches();
    }));
    // Unchecking the box fires its toggled handler, which hides the panel again without effect;
    // leaving it checked would let the box claim a panel that is closed.
    connect(ImgClose, &QToolButton::clicked, this, [this] {
        Panel5->hide();
        ChkShowYKKC->setChecked(false);
    });
    // The page is raised first, because ShowStoreBatches derives its first row from batchPage_.
    connect(ImgNext, &QToolButton::clicked, this, Guarded([this] {
        ++batchPage_;
        ShowStoreBatches();
    }));
    // Another line may mean another drug, so paging starts again at page 1; otherwise the new
    // drug's first batches would be skipped.
    connect(QuerySLMX, &Query::CurrentChanged, this, Guarded([this] {
        batchPage_ = 1;
        ShowStoreBatches();
    }));
}

void TfrmYF_YPSRDSR::FormCreate()
{
    TBaseDLLForm::FormCreate();
    const QString site = Site();
    Sql stores = u"SELECT BMBH00,BMMC00 FROM BM_BMBM00"_sql;
    // Sites "1" and "17" may also request from departments of kind '2' and '3'; others are offered
    // kind '6' alone. The descending sort on the kind puts '6' at the top. Both variants contain
    // the WHERE that the following AND continues.
    stores += site == u"1"_s || site == u"17"_s ? u" WHERE BMXZ00 in ('6','2','3')"_sql : u" WHERE BMXZ00='6'"_sql;
    stores += u" AND FLAG00='1' ORDER BY BMXZ00 DESC,PXXH00"_sql;
    Query q(stores);
    FillComboFromRows(CmbYK, q, u"BMMC00"_s, u"BMBH00"_s);
}

// Starts in browse mode with an empty grid. SetEditMode comes after the store box gets the focus
// and moves it to the number field, ready for a number to be typed.
void TfrmYF_YPSRDSR::FormShow()
{
    UMEdtSLDH->clear();
    LoadLines({});
    CmbYK->setFocus();
    SetEditMode(0);
    // The margin goes together with the purchase columns, because it would give the purchase
    // amount away: a retail amount of 12.00 with a margin of 2.00 means 10.00.
    if (Setting_YF_SFXSGJJ == u"N"_s) {
        for (int column : {cBuy, cBuyAmount, cMargin})
            DBGridEh1->Column(column)->Withhold();
    }
    TBtnSync->setVisible(Site() == u"8"_s);
    const bool ownStock = GetSysParam(u"YF_SFXSYFKC"_s, u"N"_s) != u"N"_s;
    DBGridEh1->Column(cStoreStock)->SetVisible(!ownStock);
    DBGridEh1->Column(cOwnStock)->SetVisible(ownStock);
    ChkShowYKKC->setVisible(GetSysParam(u"YF_SFYCXSYKKCDGXK"_s, u"N"_s) != u"Y"_s);
}

// Unsaved entry needs a confirmation; caNone keeps the form open. The plan number is dropped after
// that answer, so staying in the form keeps the plan editable.
void TfrmYF_YPSRDSR::FormClose(TCloseAction& action)
{
    if (mode_ != 0 && !ConfirmYesNo(u"还未保存,您真的要退出吗？"_s, 3)) {
        action = TCloseAction::caNone;
        return;
    }
    pendingPlan_.clear();
    TBaseDLLForm::FormClose(action);
}

QString TfrmYF_YPSRDSR::Site() const
{
    // The parameter selects site-specific behaviour: which stores are offered, the sync button,
    // whether saving offers to send, and the remote link. "0" stands in when it is not set.
    return GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
}

int TfrmYF_YPSRDSR::Limit() const
{
    return Setting_YK_RCKTJDDYHS;
}

QString TfrmYF_YPSRDSR::NumberText() const
{
    return UMEdtSLDH->text().trimmed();
}

// Applies a mode to all controls that depend on it. The number and the store can be changed while
// browsing and the lines while editing, so a requisition keeps its number and store during entry.
// Sending, picking up a plan and printing are not switched here.
void TfrmYF_YPSRDSR::SetEditMode(int mode)
{
    const bool browse = mode == 0;
    for (QToolButton* b : {TBtnAdd, TBtnEdit, TBtnDelete, TBtnExit})
        b->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    UMEdtSLDH->setReadOnly(!browse);
    CmbYK->setEnabled(browse);
    DBGridEh1->SetEditable(!browse);
    // A plan is edited as a new requisition only until mode 1 ends.
    if (mode_ == 1 && mode != 1)
        pendingPlan_.clear();
    // mode_ is replaced after the check above, which needs the old value to notice that mode 1 is
    // ending.
    mode_ = mode;
    if (browse) {
        UMEdtSLDH->selectAll();
        UMEdtSLDH->setFocus();
        ShowModuleHint(u"浏览"_s);
    } else {
        ShowModuleHint((mode == 1 ? u"增加"_s : u"修改"_s) + u"| F5--切换单位 Ctrl+Del键删除一行 Ins 插入一行"_s);
    }
}

// Finds a requisition of this pharmacy that is still in state '3' and of type '05'; one in another
// state counts as not found. It leaves the header's store in headerStore_ and does not touch
// storeNo_, so callers decide whether to adopt it.
bool TfrmYF_YPSRDSR::LoadHeader(const QString& number)
{
    const QString link = RemoteStoreLink(Site());
    // At a site with a remote store, TakeBackSync runs before the header is read, so that the
    // query sees the result of that call.
    if (!link.isEmpty() && !number.isEmpty())
        TakeBackSync(link, PharmacyDeptNo);
    Query head(u"SELECT * FROM  YK_YPQLD0 R WHERE R.QLZT00='3' AND R.CKQXBH=:CKQXBH AND R.YPQLDH=:YPQLDH"
               u" AND R.CKLXBH='05'"_sql);
    head.ParamByName(u"CKQXBH"_s).SetAsInteger(PharmacyDeptNo);
    head.ParamByName(u"YPQLDH"_s).SetAsString(number);
    head.Open();
    // Without a header the store is emptied too, so a store from an earlier search cannot be taken
    // over.
    headerStore_ = head.IsEmpty() ? QString() : head.FieldByName(u"YKBMBH"_s).AsString();
    return !head.IsEmpty();
}

// Reads the lines of a number into the grid; an empty number is used to clear it. The computed
// columns are part of the SELECT, so the grid has fields for them that CalcLine can overwrite
// while typing.
void TfrmYF_YPSRDSR::LoadLines(const QString& number)
{
    Sql sql = u"SELECT B.YPQLPC,B.YPQLDH,B.YPNM00,B.YPMC00,B.YPGG00,B.QLDW00,B.QLSL00,B.SFSL00,B.ZHL000,B.QLDJ00,"
              u"B.GJDJ00,B.PFDJ00,B.BZ0000,"_sql;
    // The store's stock is either the sum over its batches, leaving out the total rows named 合计,
    // or its single stock figure divided by K2J000 and rounded to three places: 125 with a factor
    // of 10 shows as 12.5. Both variants deliver the column SJKCSL and end with the comma that the
    // next part needs.
    if (GetSysParam(u"YK_YF_LSJSFDLGL"_s, u"N"_s) == u"Y"_s)
        sql += u"(SELECT sum(PCKC00) FROM VW_YK_ZJPCKC C WHERE C.YPMC00<>'合计' "
               u" AND C.LSJ000<>999999 AND C.YKBMBH=A.YKBMBH AND C.YPNM00=B.YPNM00 group by c.ypnm00) SJKCSL,"_sql;
    else
        sql += u"(SELECT round(C.KCSL00/D.K2J000,3) FROM YK_YPKCXX C,BM_YD0000 D "
               u" WHERE C.YPNM00=D.YPNM00 AND C.YKBMBH=A.YKBMBH AND C.YPNM00=B.YPNM00) SJKCSL,"_sql;
    // The pharmacy's stock is converted to the line's own unit through ZHL000: 100 with a factor
    // of 12 gives 8.333. Amounts are rounded to two places, and the margin is the difference of
    // the two rounded amounts, so the three columns of a line always agree: 3.71 less 2.96 shows
    // 0.75.
    sql += u" (SELECT KCDW00 FROM BM_YD0000 WHERE YPNM00=B.YPNM00) KCDW00,"
           u" (SELECT round(SJKCSL/B.ZHL000,3) KCSL00 FROM YF_YPKCXX WHERE YFBMBH=:YFBMBH AND YPNM00=B.YPNM00) KCSL00,"
           u" (SELECT YPMLBZ FROM BM_YD0000 WHERE YPNM00=B.YPNM00) YPMLBZ,"
           u" round(B.QLSL00*B.QLDJ00*100+0.0000499)/100 C_QLJE, round(B.QLSL00*B.GJDJ00*100+0.0000499)/100 C_GJJE,"
           u" round(B.QLSL00*B.QLDJ00*100+0.0000499)/100-round(B.QLSL00*B.GJDJ00*100+0.0000499)/100 C_JXCJ"
           u" FROM YK_YPQLD0 A,YK_YPQLMX B WHERE A.YPQLDH=B.YPQLDH AND A.YPQLDH=:YPQLDH ORDER BY B.YPQLPC"_sql;
    QuerySLMX->Close();
    QuerySLMX->SetSQL(sql);
    QuerySLMX->ParamByName(u"YFBMBH"_s).SetAsInteger(CurDeptNo);
    QuerySLMX->ParamByName(u"YPQLDH"_s).SetAsString(number);
    QuerySLMX->Open();
    // Shows the requisition's store in the box, so storeNo_ must be set before this method is
    // called. Signals are blocked because this is display, not a choice by the user. A store that
    // is not offered gives index -1.
    if (!number.isEmpty() && storeNo_ != 0) {
        const QSignalBlocker quiet(CmbYK);
        CmbYK->SetItemIndex(int(CmbYK->Values.indexOf(QString::number(storeNo_))));
    }
}

void TfrmYF_YPSRDSR::UMEdtSLDHKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // While editing the number is fixed, so Enter moves on to the lines; while browsing it loads
    // the typed number.
    if (mode_ != 0)
        SelectColumn(cName);
    else
        LoadRequisition();
}

void TfrmYF_YPSRDSR::LoadRequisition()
{
    // With this user setting a shortened number is expanded first, and the field then shows the
    // full number that is compared with loadedNo_ later.
    if (GetUserParam(u"YF_AutoMatch"_s, u"N"_s) == u"Y"_s && !NumberText().isEmpty())
        UMEdtSLDH->setText(ExpandDocumentNo(u"YKYPQLDH"_s, NumberText()).trimmed());
    const QString number = NumberText();
    if (!LoadHeader(number)) {
        // The old lines are cleared, so the grid does not show another requisition under the
        // number that was not found.
        LoadLines({});
        ShowMsg(u"该申领单不存在！"_s);
        return;
    }
    SetEditMode(0);
    loadedNo_ = number;
    // The store is taken over before LoadLines, which selects it in the box.
    storeNo_ = headerStore_.toLongLong();
    // This must follow SetEditMode(0), which enables the box; the store of a loaded requisition is
    // not open to change.
    CmbYK->setEnabled(false);
    LoadLines(number);
}

// Starts an empty requisition in mode 1 with a first line. The plan number is cleared so that
// saving does not mix the new lines with a plan picked up earlier.
void TfrmYF_YPSRDSR::TBtnAddClick()
{
    SetEditMode(1);
    storeNo_ = 0;
    pendingPlan_.clear();
    UMEdtSLDH->clear();
    LoadLines({});
    DBGridEh1->setFocus();
    AppendLine();
    // The store is read from the box, which SetEditMode(1) has already locked. With no store
    // chosen the value converts to 0, which TakeLookupDrug treats as not yet settled.
    storeNo_ = CmbYK->CurrentValue().toLongLong();
}

void TfrmYF_YPSRDSR::AppendLine()
{
    if (QuerySLMX->RecordCount() >= Limit())
        ShowWarning(u"一张单据最多允许输入"_s + QString::number(Limit()) + u"条药品!"_s);
    // A line still being typed is posted first, so its values are kept when the new one is
    // appended.
    if (QuerySLMX->GetState() != Query::State::Browse)
        QuerySLMX->Post();
    QuerySLMX->Append();
}

void TfrmYF_YPSRDSR::EditLine()
{
    // A line that is already being edited or was just appended must not be put into edit state
    // again, so Edit is called from Browse alone.
    if (QuerySLMX->GetState() == Query::State::Browse)
        QuerySLMX->Edit();
}

void TfrmYF_YPSRDSR::SelectColumn(int column)
{
    DBGridEh1->setFocus();
    DBGridEh1->SetCol(column);
}

// Recomputes the three amounts of the current line from its prices and quantity. It leaves the
// line in edit state; whoever moves on or saves posts it.
void TfrmYF_YPSRDSR::CalcLine()
{
    if (!QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return;
    EditLine();
    const auto f = [this](const QString& name) { return QuerySLMX->FieldByName(name).AsString(); };
    const QString retail = StoreLineAmount(f(u"QLDJ00"_s), f(u"QLSL00"_s), u"1"_s, u"1"_s);
    const QString buy = StoreLineAmount(f(u"GJDJ00"_s), f(u"QLSL00"_s), u"1"_s, u"1"_s);
    QuerySLMX->FieldByName(u"C_QLJE"_s).SetAsString(retail);
    QuerySLMX->FieldByName(u"C_GJJE"_s).SetAsString(buy);
    // The margin is taken from the two finished amounts, as in the SELECT of LoadLines: 12.50 less
    // 10.20 gives "2.30". An amount that is empty counts as 0.
    QuerySLMX->FieldByName(u"C_JXCJ"_s).SetAsString(QString::number(retail.toDouble() - buy.toDouble(), 'f', 2));
}

// Copies the grid's lines for checking and saving. The line being typed is posted first, otherwise
// its latest values could be left out. An inactive query gives an empty list.
QList<TRequisitionLine> TfrmYF_YPSRDSR::Lines()
{
    QList<TRequisitionLine> lines;
    if (!QuerySLMX->Active())
        return lines;
    if (QuerySLMX->GetState() != Query::State::Browse)
        QuerySLMX->Post();
    const auto at
        = [this](int row, const QString& name) { return QuerySLMX->AsStringAt(row, QuerySLMX->FieldIndex(name)); };
    // Rows are read by index, from 0, instead of moving through the query. The values fill
    // TRequisitionLine by position, so their order must follow its members.
    for (int r = 0; r < QuerySLMX->RecordCount(); ++r)
        lines << TRequisitionLine {at(r, u"YPNM00"_s), at(r, u"YPMC00"_s), at(r, u"YPGG00"_s), at(r, u"QLDW00"_s),
            at(r, u"QLSL00"_s), at(r, u"ZHL000"_s), at(r, u"QLDJ00"_s), at(r, u"GJDJ00"_s), at(r, u"PFDJ00"_s),
            at(r, u"BZ0000"_s)};
    return lines;
}

// Moves the drug chosen in the lookup into the current line. It is reached by Enter (FormKeyDown)
// and by the lookup losing focus (eventFilter); in both cases the lookup ends empty and hidden,
// even when nothing was taken.
void TfrmYF_YPSRDSR::TakeLookupDrug()
{
    const QStringList v = IEdtYPMC->ResultValues;
    // A shorter result means that no row was chosen, and the line is left alone.
    if (v.size() > 6) {
        try {
            EditLine();
            const QString store = v.value(12).trimmed();
            const QString kind = DeptKind(CmbYK->CurrentValue());
            bool take = true;
            // One requisition goes to one drug store. While storeNo_ is 0 the first drug settles
            // the store, and later drugs must match it. For suppliers of other kinds, or a row
            // without a store, there is no such check.
            if (!store.isEmpty() && kind == u"6"_s) {
                if (storeNo_ == 0)
                    storeNo_ = store.toLongLong();
                if (QString::number(storeNo_) != store) {
                    ShowWarning(u"不同药库的药品不能在同一张请领单中出现."_s);
                    SelectColumn(cName);
                    take = false;
                }
            }
            if (take) {
                // Pairs of line field and position in the lookup's field list. The name comes from
                // position 15, the field SPM000, not from YPMC00 at position 0. Position 6 fills
                // both the requested unit and the stock unit, so a new line starts in the stock
                // unit with the factor at position 7.
                const std::pair<const char16_t*, int> taken[] = {{u"YPMC00", 15}, {u"YPGG00", 2}, {u"YPNM00", 5},
                    {u"QLDW00", 6}, {u"ZHL000", 7}, {u"QLDJ00", 8}, {u"GJDJ00", 11}, {u"PFDJ00", 16}, {u"SJKCSL", 18},
                    {u"KCSL00", 19}, {u"KCDW00", 6}, {u"YPMLBZ", 20}};
                QuerySLMX->FieldByName(u"YPQLDH"_s).SetAsString(NumberText());
                for (const auto& [field, pos] : taken)
                    QuerySLMX->FieldByName(QString::fromUtf16(field)).SetAsString(v.value(pos));
                // The new prices make the old amounts stale, and the batch panel still shows the
                // previous drug, so both are renewed.
                CalcLine();
                ShowStoreBatches();
            }
        } catch (const std::exception&) {
            // A row that cannot be taken leaves the line as it was.
        }
    }
    IEdtYPMC->clear();
    // Emptying the results makes a second call harmless: if Enter is followed by a loss of focus,
    // fewer than seven values are found and nothing is taken twice.
    IEdtYPMC->ResultValues.clear();
    IEdtYPMC->hide();
}

// Moves the line to the next unit of its drug and takes over that unit's factor and prices.
// Nothing happens while browsing, on a line without a drug, or when there is no next unit.
void TfrmYF_YPSRDSR::SwitchLineUnit()
{
    if (mode_ == 0 || !QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return;
    // Leaving the quantity cell and coming back stores a quantity that is still being typed, so
    // the amounts below are computed with it.
    if (DBGridEh1->Col() == cQty) {
        DBGridEh1->SetCol(cRetail);
        DBGridEh1->SetCol(cQty);
    }
    const QString drug = QuerySLMX->FieldByName(u"YPNM00"_s).AsString();
    if (drug.isEmpty())
        return;
    const QList<TDrugUnit> units = DrugUnitCycle(drug);
    const TDrugUnit* next
        = NextCycledUnit(units, QuerySLMX->FieldByName(u"QLDW00"_s).AsString(), StoreUnitKindCounter());
    if (!next)
        return;
    // The quantity stays as typed: only the unit and its prices change.
    EditLine();
    QuerySLMX->FieldByName(u"QLDW00"_s).SetAsString(next->Unit);
    QuerySLMX->FieldByName(u"ZHL000"_s).SetAsString(next->Factor);
    QuerySLMX->FieldByName(u"QLDJ00"_s).SetAsString(next->RetailPrice);
    QuerySLMX->FieldByName(u"GJDJ00"_s).SetAsString(next->BuyPrice);
    // The amounts follow the new prices: a quantity of 2 at 30.00 changes from 60.00 to 6.00 when
    // the next unit costs 3.00.
    CalcLine();
}

// Fills the panel with the chosen store's batches of the current drug that are in stock. It does
// nothing while the box is unchecked, so the handlers for line changes can call it freely.
void TfrmYF_YPSRDSR::ShowStoreBatches()
{
    if (!ChkShowYKKC->isChecked() || !QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return;
    const QString drug = QuerySLMX->FieldByName(u"YPNM00"_s).AsString();
    if (drug.isEmpty())
        return;
    LblTitle->setText(u"药品名称："_s + QuerySLMX->FieldByName(u"YPMC00"_s).AsString() + u"    规格："_s
        + QuerySLMX->FieldByName(u"YPGG00"_s).AsString());
    // Batches are numbered by expiry, the earliest first and those without one last. The dashes
    // are removed so that '2025-01-31' and '20250131' sort alike; KCLSH0 decides between equal
    // dates and keeps the numbering steady from page to page.
    Query q(u"SELECT * FROM (SELECT row_number() over (order by replace(A.YPSXRQ,'-','') nulls last, A.KCLSH0) ROW000,"
            u" A.* FROM VW_YK_YPPCKC A WHERE YPNM00=:YPNM00 AND YKBMBH=:YKBMBH AND PCKC00>0) P"
            u" WHERE ROW000 >= :FIRST0 ORDER BY ROW000"_sql);
    q.ParamByName(u"YPNM00"_s).SetAsString(drug);
    q.ParamByName(u"YKBMBH"_s).SetAsString(CmbYK->CurrentValue());
    // Pages advance by five rows: page 1 starts at row 1, page 2 at row 6, page 3 at row 11.
    q.ParamByName(u"FIRST0"_s).SetAsInteger(batchPage_ * 5 - 4);
    q.Open();
    QString text = u"生产批号                    数量            "_s;
    int rows = 0;
    for (q.First(); !q.Eof(); q.Next(), ++rows)
        text += u"\r"_s + PadRight(q.FieldByName(u"ROW000"_s).AsString() + u"."_s, 4)
            + PadRight(q.FieldByName(u"SCPH00"_s).AsString(), 22) + u"  "_s
            + PadRight(q.FieldByName(u"PCKC00"_s).AsString() + q.FieldByName(u"KCDW00"_s).AsString(), 16);
    LblMessage->setText(text);
    // Six rows from the page's start mean that the next page has at least one, so its button is
    // offered. With exactly five left, the disabled button shows instead.
    ImgNext->setVisible(rows >= 6);
    ImgNextDisable->setVisible(rows < 6);
}

// Checks and saves the entry, then loads the saved requisition in browse mode. A refusal, a
// missing requisition or an exception leaves the mode and the typed lines as they are, so the user
// can correct them and save again.
void TfrmYF_YPSRDSR::TBtnSaveClick()
{
    if (mode_ == 0)
        return;
    if (QuerySLMX->Active() && !QuerySLMX->IsEmpty()) {
        if (QuerySLMX->GetState() != Query::State::Browse)
            QuerySLMX->Post();
        // Enter on the last line of a new requisition appends another one, so entry usually ends
        // with a blank line. It is removed before the check when both name and quantity are empty;
        // a line with either of them stays and is checked.
        QuerySLMX->Last();
        if (QuerySLMX->FieldByName(u"YPMC00"_s).AsString().trimmed().isEmpty()
            && QuerySLMX->FieldByName(u"QLSL00"_s).AsString().isEmpty()) {
            try {
                QuerySLMX->Delete();
            } catch (const DbError&) { }
        }
    }
    const QList<TRequisitionLine> lines = Lines();
    const TRequisitionRefusal refusal = CheckRequisition(lines, mode_, Limit());
    if (!refusal.Passed()) {
        ShowWarning(refusal.Message);
        // The refusal counts rows from 0 and the query from 1, so row 0 selects record 1.
        QuerySLMX->SetRecNo(refusal.Row + 1);
        SelectColumn(refusal.Column);
        return;
    }
    const QString number = NumberText();
    try {
        if (mode_ == 1 && lines.isEmpty()) {
            // An emptied plan loses its lines; its header stays a saved requisition.
            EmptySavedRequisition(number, PharmacyDeptNo);
            UMEdtSLDH->clear();
            SetEditMode(0);
            return;
        }
        // A changed requisition without lines is deleted together with its header, unlike an
        // emptied plan in mode 1.
        if (mode_ == 2 && lines.isEmpty()) {
            DeleteSavedRequisition(number, PharmacyDeptNo);
            UMEdtSLDH->clear();
            LoadLines({});
            SetEditMode(0);
            return;
        }
        // Site "17" gets a plain message after saving; elsewhere the user is asked whether to send
        // at once.
        const bool quiet = Site() == u"17"_s;
        if (mode_ == 1) {
            // Saving can produce several numbers, which is why the message joins them; the field
            // takes the first. pendingPlan_ goes along so that a plan is saved as such, and it is
            // cleared after success: when the call throws, the number is kept for the next
            // attempt.
            const QStringList numbers
                = SaveNewRequisitions(lines, storeNo_, PharmacyDeptNo, CurOperatorNo, Limit(), pendingPlan_);
            pendingPlan_.clear();
            UMEdtSLDH->setText(numbers.value(0));
            if (quiet)
                ShowMsg(u"保存成功!"_s);
            else if (ConfirmYesNo(u"保存成功，生成如下审领单："_s + numbers.join(u","_s) + u"。是否直接发送?"_s, 3))
                SendNumbers(numbers);
        } else {
            // False means that the requisition can no longer be changed under this number; the
            // form stays in mode 2 with its lines.
            if (!SaveLoadedRequisition(number, lines, PharmacyDeptNo, CurOperatorNo)) {
                ShowMsg(u"该申领单不存在！"_s);
                return;
            }
            if (quiet)
                ShowMsg(u"请领单保存成功!"_s);
            else if (ConfirmYesNo(u"请领单保存成功，是否直接发送?"_s, 3))
                SendNumbers({number});
        }
        // After a successful send the number field is empty: loadedNo_ then keeps its value and
        // the grid is loaded empty. If sending was declined or failed, the saved number is still
        // there and its lines are read back.
        if (!NumberText().isEmpty())
            loadedNo_ = NumberText();
        SetEditMode(0);
        LoadLines(NumberText());
    } catch (const std::exception& e) {
        ShowErrorDetail(u"错误"_s, ErrorTextOf(e));
    }
}

// Opens the loaded requisition for change. A number typed but not loaded with Enter is refused,
// since the grid's lines would belong to another one.
void TfrmYF_YPSRDSR::TBtnEditClick()
{
    if (NumberText() != loadedNo_) {
        LoadLines({});
        ShowMsg(u"该申领单不存在！"_s);
        return;
    }
    {
        const QSignalBlocker quiet(CmbYK);
        CmbYK->SetItemIndex(int(CmbYK->Values.indexOf(QString::number(storeNo_))));
    }
    if (!QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return;
    // The header is read again because the requisition may have been handled elsewhere since it
    // was loaded; it must still be in the state LoadHeader asks for.
    if (!LoadHeader(NumberText())) {
        LoadLines({});
        ShowMsg(u"该申领单不存在！"_s);
        return;
    }
    storeNo_ = headerStore_.toLongLong();
    SetEditMode(2);
    // The current line goes into edit state after SetEditMode has made the grid editable.
    EditLine();
}

void TfrmYF_YPSRDSR::TBtnDeleteClick()
{
    if (!QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return;
    // The number must be the one whose lines are shown, so the user cannot delete a requisition
    // that is not on the screen.
    if (NumberText() != loadedNo_) {
        QuerySLMX->Close();
        ShowMsg(u"该申领单不存在！"_s);
        return;
    }
    if (!ConfirmYesNo(u"您真的要删除当前单据吗？"_s, 3))
        return;
    try {
        // False means that nothing was deleted under this number; the shown lines then stay.
        if (!DeleteSavedRequisition(NumberText(), PharmacyDeptNo)) {
            ShowMsg(u"该申领单不存在！"_s);
            return;
        }
        UMEdtSLDH->clear();
        QuerySLMX->Close();
    } catch (const std::exception& e) {
        ShowErrorDetail(u"错误"_s, ErrorTextOf(e));
    }
}

// Drops the typed changes and returns to browsing. The lines are counted after CancelUpdates, so
// the stored ones count and not those just typed: with a limit of 50, a stored plan of 60 lines is
// deleted and one of 50 stays saved. A failed deletion is passed over, and the form still leaves
// the entry mode.
void TfrmYF_YPSRDSR::TBtnCancelClick()
{
    QuerySLMX->CancelUpdates();
    if (QuerySLMX->Active() && QuerySLMX->RecordCount() > Limit()) {
        // A plan too long for one requisition is not kept.
        try {
            DeleteSavedRequisition(NumberText(), PharmacyDeptNo);
            UMEdtSLDH->clear();
            LoadLines({});
        } catch (const std::exception&) { }
    }
    SetEditMode(0);
}

void TfrmYF_YPSRDSR::TBtnSendClick()
{
    // A number that does not belong to the shown lines is not sent; the grid is cleared instead.
    if (NumberText() != loadedNo_) {
        LoadLines({});
        return;
    }
    SendNumbers({NumberText()});
}

// Sends saved requisitions, called by the send button and after saving. Success empties the form
// for the next number; on an error it returns early, so number and lines stay for another attempt.
void TfrmYF_YPSRDSR::SendNumbers(const QStringList& numbers)
{
    try {
        SendRequisitions(numbers, RemoteStoreLink(Site()));
    } catch (const std::exception& e) {
        ShowErrorDetail(u"错误"_s, ErrorTextOf(e));
        return;
    }
    ShowMsg(u"发送成功!"_s);
    SetEditMode(0);
    UMEdtSLDH->clear();
    LoadLines({});
}

void TfrmYF_YPSRDSR::TBtnSyncClick()
{
    try {
        // Offered at site "8", where FormShow makes the button visible.
        SyncStoreAssignments();
    } catch (const std::exception& e) {
        ShowErrorDetail(u"错误"_s, ErrorTextOf(e));
        return;
    }
    ShowMsg(u"同步隶属成功!"_s);
}

void TfrmYF_YPSRDSR::TBtnTQClick()
{
    // A cancelled choice gives an empty optional, and nothing is generated.
    if (const std::optional<TPlanChoice> plan = ChoosePlan())
        PickUpPlan(plan->Store.toLongLong(), plan->Category, plan->PharmacologyClass, plan->DosageForm);
}

// Has a plan generated for the store and opens it for editing. The plan is already stored under
// its number, so its lines are loaded from the database, yet it is edited in mode 1 like a new
// requisition. pendingPlan_ tells the save about that, and cancelling may have to delete it.
void TfrmYF_YPSRDSR::PickUpPlan(
    qint64 store, const QString& category, const QString& pharmacologyClass, const QString& form)
{
    QString plan;
    try {
        plan = GenerateRequisitionPlan(store, PharmacyDeptNo, CurOperatorNo, category, pharmacologyClass, form);
    } catch (const std::exception& e) {
        ShowErrorDetail(u"错误"_s, ErrorTextOf(e));
        return;
    }
    // "0" is returned in place of a number when nothing needs to be requested; the form then stays
    // as it was.
    if (plan == u"0"_s) {
        ShowMsg(u"库存充足,无须申领."_s);
        return;
    }
    // The store comes from the user's choice and must be set before LoadLines selects it in the
    // box; the store that LoadHeader finds is not used here.
    storeNo_ = store;
    UMEdtSLDH->setText(plan);
    LoadHeader(plan);
    SetEditMode(1);
    pendingPlan_ = plan;
    loadedNo_ = plan;
    LoadLines(plan);
}

void TfrmYF_YPSRDSR::TBtnPrintClick()
{
    if (QuerySLMX->Active() && !QuerySLMX->IsEmpty())
        PrintRequisitionSlip(UMEdtSLDH->text(), false);
}

// Leads Enter through a line: from the name to the quantity, then with fresh amounts to the store
// stock column, and from there to the name cell of the next line.
void TfrmYF_YPSRDSR::GridEnter()
{
    const int col = DBGridEh1->Col();
    const auto nextLine = [this] {
        if (QuerySLMX->GetState() != Query::State::Browse)
            QuerySLMX->Post();
        QuerySLMX->Next();
        // Moving past the last line appends one in mode 1. In mode 2 the cursor stays on the last
        // line, and a further line is added with Insert.
        if (QuerySLMX->Eof() && mode_ == 1)
            AppendLine();
        SelectColumn(cName);
    };
    if (col == cName) {
        SelectColumn(cQty);
        return;
    }
    if (col == cQty) {
        CalcLine();
        SelectColumn(cStoreStock);
        return;
    }
    if (col == cStoreStock) {
        nextLine();
        return;
    }
    // From other columns Enter looks to the right for a visible column that can be typed in;
    // running past the last column ends the line.
    for (int next = col + 1; next != col; ++next) {
        if (next >= DBGridEh1->ColumnCount()) {
            nextLine();
            return;
        }
        if (!DBGridEh1->Column(next)->ReadOnly && DBGridEh1->Column(next)->Visible()) {
            SelectColumn(next);
            return;
        }
    }
}

// Handles the grid's keys while editing: Enter, Ctrl+Del, Insert, and a letter, digit or space in
// the name column, which opens the drug lookup with that character. A consumed key returns true,
// so the grid does not act on it a second time. While browsing, these keys are left to the grid.
bool TfrmYF_YPSRDSR::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress && mode_ != 0) {
        auto* k = static_cast<QKeyEvent*>(event);
        bool consumed = false;
        RunGuarded([&] {
            const QString text = k->text();
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                GridEnter();
                consumed = true;
            } else if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
                if (!QuerySLMX->IsEmpty())
                    QuerySLMX->Delete();
                consumed = true;
            } else if (k->key() == Qt::Key_Insert) {
                AppendLine();
                consumed = true;
            } else if (DBGridEh1->Col() == cName && text.size() == 1 && text[0].unicode() < 128
                && (text[0].isLetterOrNumber() || text[0] == u' ')
                && !(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
                const QString kind = DeptKind(CmbYK->CurrentValue());
                const QString ownStock = GetSysParam(u"YF_SFXSYFKC"_s, u"N"_s);
                const bool both = GetSysParam(u"YF_TSXSYKYFKC"_s, u"N"_s) == u"Y"_s;
                // The store's stock is shown in the pop-up if the parameter is "N" and the
                // supplier is a drug store, otherwise the pharmacy's own; the second parameter
                // shows both.
                const bool storeFirst = ownStock == u"N"_s && kind == u"6"_s;
                // Pop-up fields 13 (the store's stock) and 14 (the pharmacy's), four entries each.
                QStringList& fields = IEdtYPMC->QueryOption.FieldList;
                // The shown flag is the fourth entry of a field, so field 13 has it at index 55
                // and field 14 at index 59. Both are written at each start of a lookup, because
                // the parameters and the chosen supplier decide them anew.
                fields[4 * 13 + 3] = storeFirst || both ? u"是"_s : u"否"_s;
                fields[4 * 14 + 3] = !storeFirst || both ? u"是"_s : u"否"_s;
                if (kind == u"6"_s && (ownStock == u"N"_s || ownStock == u"Y"_s)) {
                    // The chosen store's drugs of this pharmacy, not suspended at the store.
                    IEdtYPMC->QueryOption.FilterStr = u"YKBMBH=:SLYKBMBH and YKZTBZ<>'1'"_sql;
                    IEdtYPMC->QueryOption.FilterParams = {{u"SLYKBMBH"_s, CmbYK->CurrentValue()}};
                } else {
                    // For other suppliers, or another value of the parameter, the drugs are
                    // narrowed by the current department and not by the store.
                    IEdtYPMC->QueryOption.FilterStr = u"YFBMBH=:SLYFBMBH"_sql;
                    IEdtYPMC->QueryOption.FilterParams = {{u"SLYFBMBH"_s, CurDeptNo}};
                }
                // The search is for another drug, whose batches are to be shown from the first
                // page.
                batchPage_ = 1;
                BeginGridDrugLookup(IEdtYPMC, DBGridEh1, text);
                consumed = true;
            }
        });
        if (consumed)
            return true;
    }
    if (watched == DBGridEh1 && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        // F5 acts on release and is consumed in browse mode too, where SwitchLineUnit returns
        // without a change.
        RunGuarded([this] { SwitchLineUnit(); });
        return true;
    }
    // The event is cast to a focus event only after its type is known. Losing focus to another
    // window or to a pop-up does not end the choice, so those two reasons must not take the drug;
    // a click elsewhere in the form does.
    const auto reason
        = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event)->reason() : Qt::OtherFocusReason;
    if (watched == IEdtYPMC && IEdtYPMC->isVisible() && event->type() == QEvent::FocusOut
        && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        RunGuarded([this] { TakeLookupDrug(); });
    return TBaseDLLForm::eventFilter(watched, event);
}

// Handles keys at form level; setting key to 0 marks one as used. The base class goes first and
// may use the key itself. Enter in the grid is not treated here but in eventFilter.
void TfrmYF_YPSRDSR::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (key == Qt::Key_Tab) {
        HandleGridEhTabKey(this, DBGridEh1, key, shift);
        key = 0;
        return;
    }
    // Alt+1 jumps to the store box while browsing; in the other modes that box is disabled.
    if (mode_ == 0 && (shift & Qt::AltModifier) && key == Qt::Key_1) {
        CmbYK->setFocus();
        key = 0;
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    QWidget* focus = focusWidget();
    if (focus == UMEdtSLDH) {
        UMEdtSLDHKeyDown(key, shift);
    } else if (focus == CmbYK) {
        UMEdtSLDH->setFocus();
    } else if (focus == IEdtYPMC) {
        // The drug is taken before the cursor moves to the quantity, while the line that receives
        // it is still current.
        TakeLookupDrug();
        SelectColumn(cQty);
    } else {
        // Focus on another control leaves the key untouched, so its own handling of Enter still
        // applies.
        return;
    }
    key = 0;
}
