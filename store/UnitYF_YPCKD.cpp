/*
 * Shows the stock-out documents of one pharmacy in an upper grid and the lines of the current one
 * in a lower grid, and lets the user add, change and delete them through a panel for the current
 * line. Showing the form runs the query, which loads the documents, then the lines of the current
 * one, then the panel. mode_ is 0 for browsing, 1 for a new document and 2 for a stored one being
 * edited. Typed values stay in the cached rows of the two queries, with the ids of stored lines
 * that were changed or removed kept beside them, until a save hands them over together and reloads
 * the list. scrolling_ is raised while code moves the header row, so that the move is not taken
 * for the user choosing another document.
 */
#include "UnitYF_YPCKD.h"

#include "uDocumentEntryForm.h"

#include "DataGrid.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uStockInBooking.h"
#include "uStockOutBooking.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A namespace-scope constant, so its initializer registers the form class before the form is asked
// for; the value itself is not read here.
const bool registeredTfrmYF_YPCKD = RegisterForm<TfrmYF_YPCKD>();

// Serves both as the type name that opens the list of loss reasons and as the receiver name shown
// for type "04". The header query spells the same text out in its SQL, so the two must stay equal.
const QString kLossName = u"报损出库"_s;
// Sky blue ($F0CAA6 as blue-green-red).
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

bool ZeroOrEmpty(const QString& s)
{
    return s.trimmed().isEmpty() || s.trimmed().toDouble() == 0;
}

// The control Tab goes to from field: labels, hidden lookups and disabled controls are passed over.
QWidget* NextTabStop(QWidget* field)
{
    // The focus chain is a ring, so coming back to field means that nothing else can take Tab; the
    // answer is then null, which LinePanelEnter treats as the end of the line.
    for (QWidget* w = field->nextInFocusChain(); w && w != field; w = w->nextInFocusChain()) {
        // Visibility is asked relative to the window, so a control counts as visible by its own
        // state and that of its parents, even while the window itself is not shown.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(field->window()))
            return w;
    }
    return nullptr;
}

// The columns of the drug lookups, in groups of four: every drug, or byBatch the pharmacy's batches with the
// batch's number, expiry and state after the drug's own. The lines take the chosen values by position.
QStringList DrugLookupFields(bool byBatch)
{
    // A group of four is field, caption, width and shown flag. A hidden column still delivers its
    // value, which is how the drug's key and factor reach the line without being displayed.
    const auto hidden = [](const QString& field) { return QStringList {field, field, u"0"_s, u"否"_s}; };
    // ApplyChosen reads the results by position, so the order is a contract: YPMC00 is 0, YPBM00
    // is 4, YPNM00 is 7, K2J000 is 9 and SPM000 is 13. A column put in between shifts the ones
    // after it, and the numbers there must follow.
    QStringList f {u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPGG00"_s, u"规格"_s, u"80"_s, u"是"_s, u"GJBZBM"_s,
        u"国家医保编码"_s, u"90"_s, u"是"_s, u"GJBZMC"_s, u"国家医保名称"_s, u"90"_s, u"是"_s, u"YPBM00"_s,
        u"药品编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"0"_s,
        u"否"_s};
    f << hidden(u"YPNM00"_s) << u"KCDW00"_s << u"单位"_s << u"40"_s << u"是"_s << hidden(u"K2J000"_s);
    f << u"GJJ000"_s << u"购进价"_s << u"0"_s << u"否"_s << u"LSJ000"_s << u"零售价"_s << u"60"_s << u"是"_s;
    f << u"YKKC00"_s << (byBatch ? u"批次库存"_s : u"库存"_s) << u"60"_s << u"是"_s;
    f << u"SPM000"_s << u"商品名"_s << u"0"_s << u"否"_s;
    // The batch columns come after the shared ones so that positions 0 to 13 mean the same in both
    // lookups; SCPH00 is then 14, YPSXRQ 15, YKRKPC 16 and SFYX00 17.
    if (byBatch)
        f << u"SCPH00"_s << u"批号"_s << u"70"_s << u"是"_s << u"YPSXRQ"_s << u"失效日期"_s << u"70"_s << u"是"_s
          << hidden(u"YKRKPC"_s) << hidden(u"SFYX00"_s);
    return f;
}

} // namespace

// Builds the form in an order the parts depend on: the queries before the grids bound to them, the
// panel before the drug lookups placed in it, and the lookups before the event filters are
// installed. Nothing is loaded here; FormShow does that.
TfrmYF_YPCKD::TfrmYF_YPCKD(QWidget* parent)
    : TBaseDLLForm(parent, u"药品出库"_s, {1100, 680})
{
    // The buttons below take their names by index from this list, so its order and the pairs of
    // the next loop have to be changed together.
    const QStringList tools {u"TBtnAdd"_s, u"TBtnDelete"_s, u"TBtnEdit"_s, u"TBtnSave"_s, u"TBtnQuery"_s,
        u"TBtnFilter"_s, u"TBtnCancel"_s, u"TBtnPrint"_s, u"TBtnExit"_s, u"TBtnHelp"_s};
    ToolBar1 = NewDocumentToolBar(pnlBaseFormContainer, tools);
    for (auto [button, name] : {std::pair {&TBtnAdd, tools[0]}, {&TBtnDelete, tools[1]}, {&TBtnEdit, tools[2]},
             {&TBtnSave, tools[3]}, {&TBtnQuery, tools[4]}, {&TBtnFilter, tools[5]}, {&TBtnCancel, tools[6]},
             {&TBtnPrint, tools[7]}, {&TBtnExit, tools[8]}, {&TBtnHelp, tools[9]}})
        *button = ToolBarButton(ToolBar1, name);
    Z1 = AddFilterRestoreItem(TBtnFilter);
    TBtnPrint->hide();
    TBtnHelp->hide();

    SetUpQueries();

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    CxGrid_YPCKD = new TcxGridDBBandedTableView(grids, u"CxGrid_YPCKD"_s);
    CxGrid_YPCKD->SetDataSet(QueryYPCKD);
    CxGrid_YPCKD->SetFooterVisible(true);
    CxGrid_YPCKD->SetShowRowNumbers(true);
    struct ColumnDef
    {
        QString field, caption;
        int width;
        bool readOnly;
    };
    // The receiver and the person are not marked read-only, yet they are not typed into freely:
    // eventFilter catches the keys in those two cells and opens a lookup over them.
    for (const ColumnDef& s : {ColumnDef {u"CKDH00"_s, u"出库单号"_s, 100, true},
             ColumnDef {u"CKLXMC"_s, u"出库类型"_s, 90, false}, ColumnDef {u"CKQXMC"_s, u"收货方"_s, 140, false},
             ColumnDef {u"BZ0000"_s, u"备注"_s, 160, false}, ColumnDef {u"LYRXM0"_s, u"经领人"_s, 70, false},
             ColumnDef {u"QLRQSJ"_s, u"开单日期"_s, 130, true}, ColumnDef {u"CZYXM0"_s, u"操作员"_s, 70, true}}) {
        TGridColumn* c = CxGrid_YPCKD->AddColumn(u"col"_s + s.field, s.field, s.caption, s.width);
        c->ReadOnly = s.readOnly;
    }
    CxGrid_YPCKD->Column(0)->FooterKind = TFooterKind::Text;
    CxGrid_YPCKD->Column(0)->FooterText = u"合计:"_s;
    CxGrid_YPCKD->Column(1)->FooterKind = TFooterKind::Count;

    CxGrid_YPCKMX = new TcxGridDBBandedTableView(grids, u"CxGrid_YPCKMX"_s);
    CxGrid_YPCKMX->SetDataSet(QueryYPCKMX);
    CxGrid_YPCKMX->SetFooterVisible(true);
    CxGrid_YPCKMX->SetShowRowNumbers(true);
    SetUpLineColumns();
    // Blue marks the cells where a typed character opens a lookup; the drug name in the lines and
    // in the panel carries the same colour.
    CxGrid_YPCKD->OnGetCellColors = [](int, TGridColumn* column, QColor& background, QColor&) {
        if (column->FieldName() == u"CKQXMC"_s || column->FieldName() == u"LYRXM0"_s)
            background = kSkyBlue;
    };
    CxGrid_YPCKMX->OnGetCellColors = [](int, TGridColumn* column, QColor& background, QColor&) {
        if (column->FieldName() == u"YPMC00"_s)
            background = kSkyBlue;
    };

    // Each label and edit of the line panel shows the line's field it is named after.
    auto* panel = Named<QWidget>(u"pnlLine"_s, pnlBaseFormContainer);
    // The field name gives the object name as well, for example edtJJCKSL, and LinePanelEnter
    // passes that name on when it asks for a configured focus order. ShowLine fills the edits from
    // panelEdits_, so an edit added here is refreshed without further code.
    for (auto [edit, field] : {std::pair {&edtYPMC00, u"YPMC00"_s}, {&edtJJCKSL, u"JJCKSL"_s},
             {&edtJLCKSL, u"JLCKSL"_s}, {&edtBZ0000, u"BZ0000"_s}}) {
        *edit = Named<QLineEdit>(u"edt"_s + field, panel);
        panelEdits_.append({*edit, field});
    }
    edtYPMC00->setStyleSheet(u"background-color: #A6CAF0;"_s);
    for (auto [label, field] : {std::pair {&lblYPGG00, u"YPGG00"_s}, {&lblK2ZJJL, u"K2ZJJL"_s},
             {&lblYPJXMC, u"YPJXMC"_s}, {&lblYPBM00, u"YPBM00"_s}, {&lblSCPH00, u"SCPH00"_s}, {&lblSFGMP0, u"SFGMP0"_s},
             {&lblKCSL00, u"KCSL00"_s}, {&lblGJDJ00, u"GJDJ00"_s}, {&lblLSDJ00, u"LSDJ00"_s}, {&lblCKZSL0, u"CKZSL0"_s},
             {&lblKCDW00, u"KCDW00"_s}, {&lblJLCKDW, u"JLCKDW"_s}}) {
        *label = Named<QLabel>(u"lbl"_s + field, panel);
        panelLabels_.append({*label, field});
    }
    chkSFZLCK = Named<QCheckBox>(u"chkSFZLCK"_s, u"按品种"_s, panel);
    // Ticked means that the line takes the drug as a whole; unticked makes a typed character open
    // the batch lookup instead.
    chkSFZLCK->setChecked(true);
    auto* form = new QGridLayout(panel);
    form->setContentsMargins(0, 0, 0, 0);
    // Caption, field and the unit after it.
    struct Cell
    {
        QString caption;
        QWidget* field;
        QString unit;
    };
    const QList<Cell> cells {{u"*药品名称:"_s, edtYPMC00, {}}, {u"药品规格:"_s, lblYPGG00, {}},
        {u"包装规格:"_s, lblK2ZJJL, {}}, {u"剂型:"_s, lblYPJXMC, {}}, {u"药品编码:"_s, lblYPBM00, {}},
        {u"药品批号:"_s, lblSCPH00, {}}, {u"GMP标志"_s, lblSFGMP0, {}}, {QString(), chkSFZLCK, {}},
        {u"库存数量:"_s, lblKCSL00, {}}, {u"购 进 价:"_s, lblGJDJ00, u"元"_s}, {u"零 售 价:"_s, lblLSDJ00, u"元"_s},
        {u"出库数量:"_s, lblCKZSL0, {}}, {u"*计价数量:"_s, edtJJCKSL, {}}, {QString(), lblKCDW00, {}},
        {u"*余    数:"_s, edtJLCKSL, {}}, {QString(), lblJLCKDW, {}}, {u"备注:"_s, edtBZ0000, {}}};
    // Six cells go into a row, and each takes three layout columns for caption, field and unit.
    // The purchase price is cell 9: row 9 / 6 = 1, caption in column (9 % 6) * 3 = 9, field in 10
    // and its unit in 11.
    int at = 0;
    for (const Cell& cell : cells) {
        form->addWidget(new QLabel(cell.caption, panel), at / 6, (at % 6) * 3);
        form->addWidget(cell.field, at / 6, (at % 6) * 3 + 1);
        if (!cell.unit.isEmpty())
            form->addWidget(new QLabel(cell.unit, panel), at / 6, (at % 6) * 3 + 2);
        ++at;
    }
    // NextTabStop walks this chain, so it sets the way of Enter through the panel as well as that
    // of Tab. The tick box was created after the edits and has to be moved in behind the drug
    // name.
    setTabOrder(edtYPMC00, chkSFZLCK);
    setTabOrder(chkSFZLCK, edtJJCKSL);
    setTabOrder(edtJJCKSL, edtJLCKSL);
    setTabOrder(edtJLCKSL, edtBZ0000);

    SetUpLookups(panel);

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(grids, 1);
    layout->addWidget(panel);

    // The quantity and remark fields are left out: their Enter is handled in FormKeyDown. The
    // lookups are included because their Enter takes over the chosen row.
    for (QWidget* w :
        QList<QWidget*> {CxGrid_YPCKD, CxGrid_YPCKMX, edtYPMC00, IEdtYPMC, IEdtYPMC1, IEdtLYBM, IEdtTHDW, IEdtJLR})
        w->installEventFilter(this);
    // Gives the filter button a grid to work on before either grid has had the focus.
    lastGrid_ = CxGrid_YPCKD;

    WireActions();
}

void TfrmYF_YPCKD::SetUpQueries()
{
    // The left joins keep a document whose person or operator is not in the staff table. The
    // receiver's name is read with min() so that several rows for one number in the view cannot
    // double the document.
    QueryYPCKD = NewQuery(this, u"QueryYPCKD"_s,
        u"SELECT R.CKDH00,R.YFBMBH,R.CKLXBH,L.CKLXMC,R.CKBMBH,"
        u" case when R.CKLXBH='04' then '报损出库' else (select min(F.BMMC00) from VW_YF_YPCKFX F"
        u" where F.BMBH00=R.CKBMBH) end CKQXMC,"
        u" case when R.CKLXBH='04' then 'N' else 'Y' end YNDWBZ,"
        u" R.LYR000,A.ZWXM00 LYRXM0,R.CZY000,B.ZWXM00 CZYXM0,R.SRRQ00,R.SRSJ00,R.SRRQ00||' '||R.SRSJ00 QLRQSJ,"
        u" R.BZ0000,R.CKZT00"
        u" FROM YF_YPCKD0 R JOIN BM_YFCKLX L ON L.CKLXBH=R.CKLXBH"
        u" LEFT JOIN BM_YGBM00 A ON A.YGBH00=R.LYR000 LEFT JOIN BM_YGBM00 B ON B.YGBH00=R.CZY000"
        u" WHERE R.CKZT00='0' AND R.YFBMBH=:YFBMBH AND L.CKDLX0='Y'"
        u" ORDER BY L.SXH000,R.CKLXBH,R.CKDH00 desc"_sql);
    // Edits stay in memory: a save writes through its own statements.
    QueryYPCKD->SetCachedUpdates(true);

    // Prices per stock unit on screen; the table keeps them per the line's unit.
    QueryYPCKMX = NewCachedQuery(this, u"QueryYPCKMX"_s,
        u"SELECT X.YPCKPC,X.CKDH00,X.YPQLPC,X.YPNM00,X.YPMC00,X.YPGG00,D.YPBM00,D.GJBZBM,D.GJBZMC,"
        u" X.CKSL00,X.CKDW00,X.ZHL000,"
        u" round(X.GJDJ00*D.K2J000/nullif(X.ZHL000,0),4) GJDJ00,round(X.LSDJ00*D.K2J000/nullif(X.ZHL000,0),4) LSDJ00,"
        u" round(X.PFDJ00*D.K2J000/nullif(X.ZHL000,0),4) PFDJ00,"
        u" round(X.CKSL00*X.GJDJ00,2) GJJE00,round(X.CKSL00*X.LSDJ00,2) LSJE00,round(X.CKSL00*X.PFDJ00,2) PFJE00,"
        u" X.CKJE00,round(X.CKSL00*X.LSDJ00,2)-round(X.CKSL00*X.GJDJ00,2) JXCJ00,"
        u" trunc(cast(SF_YF_GETYPKCZLXX(X.CKSL00*X.ZHL000,13,D.K2J000,D.ZJJL2J,D.KCDW00,D.ZJJLDW,D.JLDW00) as numeric))"
        u" JJCKSL,D.KCDW00,"
        u" cast(SF_YF_GETYPKCZLXX(X.CKSL00*X.ZHL000,14,D.K2J000,D.ZJJL2J,D.KCDW00,D.ZJJLDW,D.JLDW00) as numeric) "
        u"JLCKSL,"
        u" D.ZJJLDW JLCKDW,D.K2ZJJL,D.ZJJL2J,D.K2J000,"
        u" SF_YF_GETYPKCZLXX(X.CKSL00*X.ZHL000,2,D.K2J000,D.ZJJL2J,D.KCDW00,D.ZJJLDW,D.JLDW00) CKZSL0,"
        u" X.SCPH00,X.YPSXRQ,X.YKRKPC,case when nvl(X.YKRKPC,0)=0 then 'Y' else 'N' end SFZLCK,"
        u" substr(SF_YF_GETYPKC(X.YPNM00,R.YFBMBH,nvl(X.YKRKPC,0),2),1,50) KCSL00,"
        u" case when exists (select 1 from BM_YDTSSX S join BM_YPSX00 P on P.SXBH00=S.SXBH00"
        u" where S.YPNM00=X.YPNM00 and P.SXMC00='GMP') then '是' else '否' end SFGMP0,"
        u" (select min(J.JXMC00) from BM_YPJX00 J where J.JXBH00=D.JXBH00 and J.LBBH00=D.LBBH00) YPJXMC,"
        u" (select min(B.BMMC00) from YK_YPRKMX M join YK_YPRKD0 K on K.RKDH00=M.RKDH00"
        u" join BM_BMBM00 B on B.BMBH00=K.YKBMBH where M.YPRKPC=X.YKRKPC) YKBMMC,"
        u" X.CXBZ00,X.CXCKPC,X.BZ0000"
        u" FROM YF_YPCKMX X JOIN YF_YPCKD0 R ON R.CKDH00=X.CKDH00 JOIN BM_YD0000 D ON D.YPNM00=X.YPNM00"
        u" WHERE X.CKDH00=:CKDH00 ORDER BY X.YPCKPC"_sql);
}

// The bands have to exist before the columns, which refer to them by number. Band 2 holds the
// wholesale price and amount, and FormShow shows or hides it under that number.
void TfrmYF_YPCKD::SetUpLineColumns()
{
    CxGrid_YPCKMX->AddBand(QString());
    CxGrid_YPCKMX->AddBand(u"购进价"_s);
    CxGrid_YPCKMX->AddBand(u"批发价"_s);
    CxGrid_YPCKMX->AddBand(u"零售价"_s);
    CxGrid_YPCKMX->AddBand(QString());
    struct BandedColumn
    {
        QString field, caption;
        int band;
        bool editable;
    };
    // The order listed is the order on screen, and the first two entries also carry the total
    // caption and the line count in the footer.
    const BandedColumn lineColumns[] = {{u"YPMC00"_s, u"药品名称"_s, 0, false}, {u"YPGG00"_s, u"药品规格"_s, 0, false},
        {u"GJBZBM"_s, u"国家医保编码"_s, 0, true}, {u"GJBZMC"_s, u"国家医保名称"_s, 0, true},
        {u"CKZSL0"_s, u"数量"_s, 0, false}, {u"GJDJ00"_s, u"单价"_s, 1, false}, {u"GJJE00"_s, u"金额"_s, 1, false},
        {u"PFDJ00"_s, u"单价"_s, 2, false}, {u"PFJE00"_s, u"金额"_s, 2, false}, {u"LSDJ00"_s, u"单价"_s, 3, false},
        {u"LSJE00"_s, u"金额"_s, 3, false}, {u"JXCJ00"_s, u"进销差价"_s, 4, false},
        {u"JJCKSL"_s, u"计价数量"_s, 4, false}, {u"KCDW00"_s, u"计价单位"_s, 4, false},
        {u"JLCKSL"_s, u"计量数量"_s, 4, false}, {u"JLCKDW"_s, u"计量单位"_s, 4, false},
        {u"SCPH00"_s, u"批号"_s, 4, false}, {u"YPBM00"_s, u"药品编码"_s, 4, false}, {u"YPJXMC"_s, u"剂型"_s, 4, false},
        {u"KCSL00"_s, u"库存数量"_s, 4, false}, {u"SFGMP0"_s, u"GMP?"_s, 4, false},
        {u"YPSXRQ"_s, u"失效日期"_s, 4, true}, {u"YKBMMC"_s, u"所属药库"_s, 4, false},
        {u"BZ0000"_s, u"备注"_s, 4, false}};
    // One counter for each band, so numbering starts anew in each: the fifth column of band 0,
    // CKZSL0, gets place 4, while GJDJ00 in band 1 gets place 0.
    QList<int> places(CxGrid_YPCKMX->Bands().size(), 0);
    for (const BandedColumn& s : lineColumns) {
        TGridColumn* c = CxGrid_YPCKMX->AddColumn(u"col"_s + s.field, s.field, s.caption, 80);
        c->BandIndex = s.band;
        // Each column keeps its place in its band, in the order listed.
        c->ColIndex = places[s.band]++;
        c->ReadOnly = !s.editable;
        // Prices per stock unit read to four places, whether the lookup gave 10.00 or the line holds 10.
        if (s.field.endsWith(u"DJ00"_s))
            c->DisplayFormat = u"0.0000"_s;
        // Amounts and the margin are summed in the footer. Prices and quantities are not, since
        // lines differ in drug and unit.
        if (s.field.endsWith(u"JE00"_s) || s.field == u"JXCJ00"_s) {
            c->DisplayFormat = u"0.00"_s;
            c->FooterKind = TFooterKind::Sum;
            c->FooterFormat = u"0.00"_s;
        }
    }
    CxGrid_YPCKMX->ColumnsChanged();
    CxGrid_YPCKMX->Column(0)->FooterKind = TFooterKind::Text;
    CxGrid_YPCKMX->Column(0)->FooterText = u"合计:"_s;
    CxGrid_YPCKMX->Column(1)->FooterKind = TFooterKind::Count;
}

// Creates the five lookups hidden. The two for drugs lie in the line panel over the name field;
// the other three lie in the viewport of the header grid, where they are placed over the current
// cell.
void TfrmYF_YPCKD::SetUpLookups(QWidget* panel)
{
    const auto lookup = [this](QWidget* over, const QString& name) {
        auto* e = new TInputEditBDE(over, name);
        e->hide();
        return e;
    };
    IEdtYPMC = lookup(panel, u"IEdtYPMC"_s);
    SetLookupTable(IEdtYPMC, u"VW_YF_YPSRTS_ALL"_s, DrugLookupFields(false), u"YPBM00"_s, u"YPMC00"_s);
    IEdtYPMC1 = lookup(panel, u"IEdtYPMC1"_s);
    SetLookupTable(IEdtYPMC1, u"VW_YF_YPPCKCTS"_s, DrugLookupFields(true), u"YPBM00"_s, u"YPMC00"_s);
    IEdtLYBM = lookup(CxGrid_YPCKD->viewport(), u"IEdtLYBM"_s);
    // The name is result 0 and BMBH00, hidden, is result 4; ApplyReceiverChoice counts on both
    // places.
    SetLookupTable(IEdtLYBM, u"VW_YK_YPCKFX"_s,
        {u"BMMC00"_s, u"名称"_s, u"140"_s, u"是"_s, u"BH0000"_s, u"编号"_s, u"60"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s, u"BMBH00"_s, u"BMBH00"_s,
            u"0"_s, u"否"_s},
        u"BH0000"_s, u"BMMC00"_s);
    // A starting filter; PrepareReceiverFilter runs before the lookup is opened and can replace it
    // according to the system parameters and the type of the document.
    IEdtLYBM->QueryOption.FilterStr = u"BMXZ00<>'6'"_sql;
    IEdtTHDW = lookup(CxGrid_YPCKD->viewport(), u"IEdtTHDW"_s);
    // This list is one column shorter than that of the departments, so the supplier's number is
    // result 3 and not 4.
    SetLookupTable(IEdtTHDW, u"VW_YK_GHDWXZ"_s,
        {u"GHDWMC"_s, u"名称"_s, u"160"_s, u"是"_s, u"PYSM00"_s, u"拼音首码"_s, u"60"_s, u"是"_s, u"WBSM00"_s,
            u"五笔首码"_s, u"60"_s, u"是"_s, u"GHDWNM"_s, u"编号"_s, u"60"_s, u"是"_s},
        u"GHDWNM"_s, u"GHDWMC"_s);
    IEdtJLR = lookup(CxGrid_YPCKD->viewport(), u"IEdtJLR"_s);
    // The user searches by XKH000 or a short code, but the document stores YGBH00, which comes
    // hidden as result 4; the name is result 1.
    SetLookupTable(IEdtJLR, u"BM_YGBM00"_s,
        {u"XKH000"_s, u"编号"_s, u"60"_s, u"是"_s, u"ZWXM00"_s, u"名称"_s, u"80"_s, u"是"_s, u"PYSM00"_s, u"拼音首码"_s,
            u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s, u"YGBH00"_s, u"内码"_s, u"0"_s, u"否"_s},
        u"XKH000"_s, u"ZWXM00"_s);
    IEdtJLR->QueryOption.FilterStr = u"CZBZ00<>'2'"_sql;
}

// Runs last in the constructor because it connects to buttons, edits and queries that must exist
// by then. The handlers that change data are wrapped in Guarded.
void TfrmYF_YPCKD::WireActions()
{
    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnSave, &QToolButton::clicked, this, Guarded([this] { TBtnSaveClick(); }));
    connect(TBtnQuery, &QToolButton::clicked, this, Guarded([this] { TBtnQueryClick(); }));
    connect(TBtnCancel, &QToolButton::clicked, this, Guarded([this] { TBtnCancelClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    // lastGrid_ is given one of the two banded grids in the constructor and in eventFilter, which
    // is what makes the cast here valid. Assigning another widget to it would break both filter
    // commands.
    connect(TBtnFilter, &QToolButton::clicked, this,
        Guarded([this] { ShowCxBandedFilterDialog(this, static_cast<TcxGridDBBandedTableView*>(lastGrid_)); }));
    connect(Z1, &QAction::triggered, this,
        Guarded([this] { ClearCxBandedFilter(static_cast<TcxGridDBBandedTableView*>(lastGrid_)); }));
    connect(QueryYPCKD, &Query::CurrentChanged, this, Guarded([this] { HeaderRowChanged(); }));
    connect(QueryYPCKMX, &Query::CurrentChanged, this, Guarded([this] { ShowLine(); }));
    // Only what was typed: a field refilled for the next line is no quantity of it.
    for (QLineEdit* quantity : {edtJJCKSL, edtJLCKSL})
        connect(quantity, &QLineEdit::editingFinished, this, Guarded([this, quantity] {
            // setText clears the modified flag, so once QuantityTyped has refreshed the panel, a
            // second editingFinished for the same entry does nothing.
            if (quantity->isModified())
                QuantityTyped(quantity);
        }));
    // textEdited is sent for typing and not for setText, so refilling the panel does not write the
    // remark back into a line.
    connect(edtBZ0000, &QLineEdit::textEdited, this, Guarded([this](const QString& text) {
        if (mode_ != 0 && QueryYPCKMX->Active() && !QueryYPCKMX->IsEmpty())
            SetLine(u"BZ0000"_s, text);
    }));
    // The choice can still be switched while the line has no drug. Once one is chosen, the flag
    // belongs to that choice and the tick box no longer alters the line.
    connect(chkSFZLCK, &QCheckBox::toggled, this, Guarded([this](bool byVariety) {
        if (mode_ != 0 && QueryYPCKMX->Active() && !QueryYPCKMX->IsEmpty() && LineText(u"YPNM00"_s).isEmpty())
            SetLine(u"SFZLCK"_s, byVariety ? u"Y"_s : u"N"_s);
    }));
}

bool TfrmYF_YPCKD::Materials() const
{
    return IsMaterialsDept(CurDeptKind);
}

// Settles what depends on the system parameters and the kind of department, collects the types for
// the pick list and then runs the first query.
void TfrmYF_YPCKD::FormShow()
{
    const bool wholesale = GetSysParam(u"YK_SFXSPFJ"_s, u"N"_s) != u"N"_s;
    // Both the band and its two columns are switched, so the wholesale price disappears with its
    // heading.
    CxGrid_YPCKMX->Bands()[2]->SetVisible(wholesale);
    for (const QString& field : {u"PFDJ00"_s, u"PFJE00"_s})
        CxGrid_YPCKMX->ColumnByField(field)->SetVisible(wholesale);

    // For a materials department the decode sorts 让售出库 in front. The first row becomes the default
    // of a new document, so the sort order decides more than the look of the list.
    Query types(Materials()
            ? u"SELECT * FROM BM_YFCKLX WHERE CKDLX0='Y' ORDER BY decode(CKLXMC,'让售出库',0,SXH000),CKLXBH"_sql
            : u"SELECT * FROM BM_YFCKLX WHERE CKDLX0='Y' ORDER BY SXH000,CKLXBH"_sql);
    types.Open();
    QStringList names;
    for (types.First(); !types.Eof(); types.Next()) {
        const QString name = types.FieldByName(u"CKLXMC"_s).AsString();
        const QString code = types.FieldByName(u"CKLXBH"_s).AsString();
        if (names.isEmpty()) {
            defaultTypeName_ = name;
            defaultTypeCode_ = code;
        }
        // The first code found under this name is kept. CheckLine and CheckDocument compare the
        // document's type with it when a parameter frees such documents from the stock check.
        if (name == u"科室领药"_s && deptDrugTypeCode_.isEmpty())
            deptDrugTypeCode_ = code;
        names << name;
    }
    CxGrid_YPCKD->ColumnByField(u"CKLXMC"_s)->PickList = names;
    // Free text is shut out because the code is found through the exact type name, in SetTypeName
    // and again in CheckDocument.
    CxGrid_YPCKD->ColumnByField(u"CKLXMC"_s)->PickListOnly = true;
    if (Materials()) {
        ReplaceCxGridCaptions(CxGrid_YPCKMX, u"药品"_s, u"物资"_s);
        ReplaceInputEditCaptions(IEdtYPMC, u"药品"_s, u"物资"_s);
        ReplaceInputEditCaptions(IEdtYPMC1, u"药品"_s, u"物资"_s);
        // This replaces text in every label of the form, the value labels of the panel included.
        // It must therefore run before the first load, or the word would be changed inside
        // displayed data as well.
        for (QLabel* l : findChildren<QLabel*>())
            l->setText(l->text().replace(u"药品"_s, u"物资"_s));
    }
    TBtnQueryClick();
}

void TfrmYF_YPCKD::FormActivate()
{
    ShowModuleHint(u"  Ctrl+Del删除一行   Ins 插入一行"_s);
}

// Asks only while a document is being added or edited; a refusal sets caNone, and the form stays
// open with its entries.
void TfrmYF_YPCKD::FormClose(TCloseAction& action)
{
    if (mode_ != 0 && !ConfirmYesNo(u"还未保存,您真的要退出吗？"_s, 3)) {
        action = TCloseAction::caNone;
        return;
    }
    TBaseDLLForm::FormClose(action);
}

// Switches buttons and grids and nothing else. Clearing the id lists, the cached rows and
// editedNumber_ is left to the callers, so a new way into or out of editing has to do that too.
void TfrmYF_YPCKD::SetEditMode(int mode)
{
    mode_ = mode;
    const bool browse = mode == 0;
    for (QToolButton* b : {TBtnAdd, TBtnDelete, TBtnEdit, TBtnQuery, TBtnExit})
        b->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    CxGrid_YPCKD->SetEditable(!browse);
    CxGrid_YPCKMX->SetEditable(!browse);
    if (browse)
        ShowModuleHint(u"浏览"_s);
    else
        ShowModuleHint((mode == 1 ? u"增加"_s : u"修改"_s) + u" Ctrl+Del删除一行   Ins 插入一行"_s);
}

// Empty when there is no document and also for a new one that has not been saved.
QString TfrmYF_YPCKD::CurrentNumber() const
{
    return HeaderText(u"CKDH00"_s);
}

// Gives empty text without an open query or a row, so callers can compare values without testing
// the query first.
QString TfrmYF_YPCKD::HeaderText(const QString& field) const
{
    if (!QueryYPCKD->Active() || QueryYPCKD->IsEmpty())
        return {};
    return QueryYPCKD->FieldByName(field).AsString();
}

QString TfrmYF_YPCKD::LineText(const QString& field) const
{
    if (!QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
        return {};
    return QueryYPCKMX->FieldByName(field).AsString();
}

// Edit is called from the browse state alone; a row already being edited or inserted keeps what
// was written to it so far.
void TfrmYF_YPCKD::EditHeader()
{
    if (QueryYPCKD->GetState() == Query::State::Browse)
        QueryYPCKD->Edit();
}

void TfrmYF_YPCKD::EditLine()
{
    if (QueryYPCKMX->GetState() == Query::State::Browse)
        QueryYPCKMX->Edit();
}

// Leaves the row in the edit state, so that several fields can be set in a row. CheckDocument
// posts the header before it tests it.
void TfrmYF_YPCKD::SetHeader(const QString& field, const QString& value)
{
    EditHeader();
    QueryYPCKD->FieldByName(field).SetAsString(value);
}

// Like the header, the line stays unposted afterwards. PostLine has to follow, for it is the step
// that notes a stored line as changed.
void TfrmYF_YPCKD::SetLine(const QString& field, const QString& value)
{
    EditLine();
    QueryYPCKMX->FieldByName(field).SetAsString(value);
}

// Reads the list again and returns to the document that was current, if it is still there. The
// lines are loaded once at the end, as the row moves in between are kept from HeaderRowChanged by
// scrolling_.
void TfrmYF_YPCKD::LoadDocuments()
{
    const QString remembered = CurrentNumber();
    scrolling_ = true;
    QueryYPCKD->Close();
    QueryYPCKD->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryYPCKD->Open();
    if (!remembered.isEmpty())
        QueryYPCKD->Locate(u"CKDH00"_s, {remembered});
    scrolling_ = false;
    CxGrid_YPCKD->setFocus();
    if (QueryYPCKD->IsEmpty())
        QueryYPCKMX->Close();
    else
        LoadLines(CurrentNumber());
    editedNumber_ = CurrentNumber();
}

// Also called with an empty number for a document not yet stored: the query has to be open before
// AppendLine can add to it.
void TfrmYF_YPCKD::LoadLines(const QString& number)
{
    // A filter set for the previous document could hide lines of the next one.
    ClearCxBandedFilter(CxGrid_YPCKMX);
    QueryYPCKMX->Close();
    QueryYPCKMX->ParamByName(u"CKDH00"_s).SetAsString(number);
    QueryYPCKMX->Open();
    ShowLine();
}

void TfrmYF_YPCKD::ShowLine()
{
    for (const auto& [edit, field] : std::as_const(panelEdits_)) {
        // Keeps the refill from sending signals that would write the shown values back to the
        // line.
        const QSignalBlocker quiet(edit);
        edit->setText(LineText(field));
    }
    for (const auto& [label, field] : std::as_const(panelLabels_)) {
        const QString text = LineText(field);
        // The price is formatted when the text really is a number: "10" shows as 10.0000, while an
        // empty price stays empty instead of turning into 0.0000.
        bool number = false;
        const double price = text.toDouble(&number);
        // The panel's prices in yuan read as the grid's.
        label->setText(
            number && (field == u"GJDJ00"_s || field == u"LSDJ00"_s) ? QString::number(price, 'f', 4) : text);
    }
    const QSignalBlocker quietBy(chkSFZLCK);
    // Anything but "N" ticks the box, so with no line at all the panel stands at whole-drug entry.
    chkSFZLCK->setChecked(LineText(u"SFZLCK"_s) != u"N"_s);
}

// Does nothing for a row without pending changes, so it can be called before any step that leaves
// the line.
void TfrmYF_YPCKD::PostLine()
{
    if (!QueryYPCKMX->Active() || QueryYPCKMX->GetState() == Query::State::Browse)
        return;
    const double id = QueryYPCKMX->FieldByName(u"YPCKPC"_s).AsFloat();
    QueryYPCKMX->Post();
    // An id above zero marks a line that is already stored; lines added here have none yet. The id
    // is noted once however often the line is changed, and SaveStockOut receives the list.
    if (mode_ == 2 && id > 0 && !changedIds_.contains(id))
        changedIds_ << id;
}

// Posts the line before it, adds a blank one and posts that as well. The blank line is thus an
// ordinary row from the start, and the first value set on it puts it into the edit state.
void TfrmYF_YPCKD::AppendLine()
{
    PostLine();
    QueryYPCKMX->Append();
    QueryYPCKMX->FieldByName(u"SFZLCK"_s).SetAsString(chkSFZLCK->isChecked() ? u"Y"_s : u"N"_s);
    QueryYPCKMX->FieldByName(u"CXBZ00"_s).SetAsString(u"Z"_s);
    QueryYPCKMX->Post();
    ShowLine();
}

// While browsing, a new row just loads its lines. While editing, leaving the document asks first;
// coming to the row that is already being edited does nothing, which is what ends the moves back
// to it.
void TfrmYF_YPCKD::HeaderRowChanged()
{
    if (scrolling_)
        return;
    const QString number = CurrentNumber();
    if (mode_ == 0) {
        LoadLines(number);
        editedNumber_ = number;
        return;
    }
    if (number == editedNumber_)
        return;
    // The answer is 6 for yes and 7 for no; anything else returns to the document and goes on
    // editing.
    const int answer = AskYesNoCancelWarning(
        u"数据编辑中，切换数据之前是否进行保存?\r\n  '是' 进行保存 '否' 放弃保存并切换 '取消' 返回编辑状态 "_s, 1);
    if (answer == 7) {
        // Cancelling reloads the list and may end on another row, so the document the user was
        // heading for is looked up again by its number.
        const QString target = number;
        TBtnCancelClick();
        scrolling_ = true;
        QueryYPCKD->Locate(u"CKDH00"_s, {target});
        scrolling_ = false;
        LoadLines(CurrentNumber());
        editedNumber_ = CurrentNumber();
        return;
    }
    // Back to the document being edited (its new row has no number yet).
    scrolling_ = true;
    if (!QueryYPCKD->Locate(u"CKDH00"_s, {editedNumber_}))
        QueryYPCKD->Last();
    scrolling_ = false;
    // The save reads the current header row, so it must wait until the edited document is current
    // again.
    if (answer == 6)
        TBtnSaveClick();
}

void TfrmYF_YPCKD::TBtnQueryClick()
{
    SetEditMode(0);
    ClearCxBandedFilter(CxGrid_YPCKD);
    LoadDocuments();
}

// Appends a header row with its defaults and one blank line for the panel to work on. Nothing
// reaches the database before the save.
void TfrmYF_YPCKD::TBtnAddClick()
{
    if (mode_ != 0)
        return;
    SetEditMode(1);
    removedIds_.clear();
    changedIds_.clear();
    // Taken from the server, and joined as date, space and time, the form in which the header
    // query delivers QLRQSJ for stored documents.
    const QString when = GetServerDateText(u"YYYYMMDD"_s) + u" "_s + GetServerDateText(u"HH24:MI:SS"_s);
    // Append and Post make the new row current; without the flag HeaderRowChanged would ask
    // whether to save before a single value was typed.
    scrolling_ = true;
    QueryYPCKD->Append();
    QueryYPCKD->FieldByName(u"QLRQSJ"_s).SetAsString(when);
    QueryYPCKD->FieldByName(u"CKLXMC"_s).SetAsString(defaultTypeName_);
    QueryYPCKD->FieldByName(u"CKLXBH"_s).SetAsString(defaultTypeCode_);
    QueryYPCKD->FieldByName(u"YNDWBZ"_s).SetAsString(u"Y"_s);
    QueryYPCKD->FieldByName(u"CZYXM0"_s).SetAsString(CurOperatorName);
    QueryYPCKD->Post();
    scrolling_ = false;
    // An empty number stands for the document that has not been stored; HeaderRowChanged compares
    // the current row with it.
    editedNumber_.clear();
    LoadLines({});
    AppendLine();
    EditHeader();
    // The name and code are already in the row, but this also sets the receiver that goes with the
    // type, should the default be the loss type.
    SetTypeName(defaultTypeName_);
    CxGrid_YPCKD->setFocus();
    CxGrid_YPCKD->SetCol(CxGrid_YPCKD->ColumnIndexOfField(u"CKLXMC"_s));
}

void TfrmYF_YPCKD::TBtnEditClick()
{
    if (mode_ != 0 || !QueryYPCKD->Active() || QueryYPCKD->IsEmpty())
        return;
    SetEditMode(2);
    removedIds_.clear();
    changedIds_.clear();
    // Holds the document's identity for the whole edit: the save writes to this number, and a
    // change of row is judged against it.
    editedNumber_ = CurrentNumber();
    if (QueryYPCKMX->Active() && !QueryYPCKMX->IsEmpty())
        EditLine();
    // The reasons are normally fetched when Enter moves into the remark column. If the cursor is
    // standing there already, that step would be missed.
    if (CxGrid_YPCKD->hasFocus() && CxGrid_YPCKD->Col() == CxGrid_YPCKD->ColumnIndexOfField(u"BZ0000"_s))
        PrepareRemarkEditor();
}

// Takes back unsaved rows in both queries. A row still being edited or inserted is cancelled
// first, so that CancelUpdates meets a query in the browse state.
void TfrmYF_YPCKD::DropCachedRows()
{
    // The rows going back to the stored ones is no move to another document.
    scrolling_ = true;
    for (Query* q : {QueryYPCKMX, QueryYPCKD}) {
        if (!q->Active())
            continue;
        if (q->GetState() != Query::State::Browse)
            q->Cancel();
        q->CancelUpdates();
    }
    scrolling_ = false;
}

void TfrmYF_YPCKD::TBtnCancelClick()
{
    ResetRemarkEditor();
    // Must come before the reload, which remembers the current number: once the unsaved rows are
    // gone, the row it returns to is a stored one.
    DropCachedRows();
    IEdtYPMC->hide();
    IEdtYPMC1->hide();
    removedIds_.clear();
    changedIds_.clear();
    SetEditMode(0);
    LoadDocuments();
}

// Writes the type and its code and keeps the receiver in step. Changing to "04" puts in the loss
// receiver, changing away from it empties the receiver, and a change between two other types
// leaves the chosen receiver alone.
void TfrmYF_YPCKD::SetTypeName(const QString& name)
{
    if (!QueryYPCKD->Active() || QueryYPCKD->IsEmpty())
        return;
    const QString code = StockOutValue(
        u"SELECT CKLXBH FROM BM_YFCKLX WHERE CKDLX0='Y'  and CKLXMC=:CKLXMC "_sql, {{u"CKLXMC"_s, name}});
    SetHeader(u"CKLXMC"_s, name);
    SetHeader(u"CKLXBH"_s, code);
    const QString receiver = HeaderText(u"CKBMBH"_s);
    if (code == u"04"_s && receiver != QString::number(kLossReceiver)) {
        SetHeader(u"CKBMBH"_s, QString::number(kLossReceiver));
        SetHeader(u"CKQXMC"_s, kLossName);
        SetHeader(u"YNDWBZ"_s, u"N"_s);
    } else if (code != u"04"_s && receiver == QString::number(kLossReceiver)) {
        SetHeader(u"CKBMBH"_s, {});
        SetHeader(u"CKQXMC"_s, {});
        SetHeader(u"YNDWBZ"_s, u"Y"_s);
    }
}

// Offers the configured reasons for a loss document and an empty list for the others. Text that is
// not in the list stays possible, because PickListOnly is false.
void TfrmYF_YPCKD::PrepareRemarkEditor()
{
    remarkChoices_.clear();
    if (HeaderText(u"CKLXMC"_s) == kLossName) {
        Query reasons(
            u"select * from BM_TYZD00 where ZDMC00='报损出库报损原因维护配置' and YXBZ00='1' ORDER BY XSXH00"_sql);
        reasons.Open();
        for (reasons.First(); !reasons.Eof(); reasons.Next())
            remarkChoices_ << reasons.FieldByName(u"MC0000"_s).AsString();
    }
    TGridColumn* remark = CxGrid_YPCKD->ColumnByField(u"BZ0000"_s);
    remark->PickList = remarkChoices_;
    remark->PickListOnly = false;
}

void TfrmYF_YPCKD::ResetRemarkEditor()
{
    remarkChoices_.clear();
    CxGrid_YPCKD->ColumnByField(u"BZ0000"_s)->PickList.clear();
}

void TfrmYF_YPCKD::PrepareReceiverFilter()
{
    IEdtLYBM->QueryOption.RecordNumber = LookupRowLimit;
    // With this parameter the type of the document decides: a transfer is offered kinds 2 and 3, a
    // department request the listed kinds within the current hospital.
    if (GetSysParam(u"YF_CKDSRSHFBMXZQXLX"_s, u"0"_s) == u"1"_s) {
        const QString type = HeaderText(u"CKLXMC"_s).trimmed();
        if (type == u"调拨出库"_s) {
            IEdtLYBM->QueryOption.FilterStr = u" bmxz00 in ('2','3') "_sql;
            IEdtLYBM->QueryOption.FilterParams.clear();
        } else if (type == u"科室申领"_s) {
            IEdtLYBM->QueryOption.FilterStr
                = u" bmxz00 in ('0','1','5','7','a','A') and exists ( select 1 from "
                  u"bm_bmbm00 where BMBH00= VW_YK_YPCKFX.BMBH00 and YYID00 = :CKYYID00)"_sql;
            IEdtLYBM->QueryOption.FilterParams = {{u"CKYYID00"_s, CurDeptHospitalId}};
        }
    } else if (GetSysParam(u"YK_SHFKSPBFBYQKS"_s, u"0"_s) == u"1"_s) {
        // Limits the departments to the current hospital. The union lets the numbers 99998 and
        // 88888 through as well, whether or not that hospital has departments under them.
        IEdtLYBM->QueryOption.FilterStr = u" BMXZ00<>'6' and  BMBH00 in ( select BMBH00 from BM_BMBM00 where "
                                          u"YYID00=:CKYYID00 union all SELECT 99998  FROM DUAL union all SELECT 88888 "
                                          u"FROM DUAL ) "_sql;
        IEdtLYBM->QueryOption.FilterParams = {{u"CKYYID00"_s, CurDeptHospitalId}};
    } else {
        IEdtLYBM->QueryOption.FilterStr = u" BMXZ00<>'6' "_sql;
        IEdtLYBM->QueryOption.FilterParams.clear();
    }
}

// Hides the lookup in either case and returns nothing unless a full row was chosen during editing.
// More than three values are needed because the supplier's number is the fourth: three values give
// an empty list, four are passed on.
QStringList TfrmYF_YPCKD::HeaderChoice(TInputEditBDE* lookup) const
{
    const QStringList v = lookup->ResultValues;
    lookup->hide();
    return v.size() <= 3 || mode_ == 0 ? QStringList() : v;
}

// The lookups for departments and suppliers both put the name first but the number at different
// places, hence numberAt. The flag stored with them is what CheckDocument later holds against the
// type.
void TfrmYF_YPCKD::ApplyCounterpartChoice(TInputEditBDE* lookup, int numberAt, const QString& internal)
{
    const QStringList v = HeaderChoice(lookup);
    if (v.isEmpty())
        return;
    SetHeader(u"CKQXMC"_s, v.value(0));
    SetHeader(u"CKBMBH"_s, v.value(numberAt));
    SetHeader(u"YNDWBZ"_s, internal);
}

void TfrmYF_YPCKD::ApplyReceiverChoice()
{
    ApplyCounterpartChoice(IEdtLYBM, 4, u"Y"_s);
}

void TfrmYF_YPCKD::ApplySupplierChoice()
{
    ApplyCounterpartChoice(IEdtTHDW, 3, u"N"_s);
}

// Stores the person's internal number from place 4 and shows the name from place 1, matching the
// columns set in SetUpLookups.
void TfrmYF_YPCKD::ApplyPersonChoice()
{
    const QStringList v = HeaderChoice(IEdtJLR);
    if (v.isEmpty())
        return;
    SetHeader(u"LYR000"_s, v.value(4));
    SetHeader(u"LYRXM0"_s, v.value(1));
}

// The results are cleared after use, so that a later Enter without a choice does not put the same
// drug into another line.
void TfrmYF_YPCKD::ApplyDrugChoice()
{
    ApplyChosen(IEdtYPMC->ResultValues, false);
    IEdtYPMC->clear();
    IEdtYPMC->ResultValues.clear();
    IEdtYPMC->hide();
}

void TfrmYF_YPCKD::ApplyBatchChoice()
{
    // Copied before the lookup is cleared, since the check and the takeover below still need the
    // values.
    const QStringList v = IEdtYPMC1->ResultValues;
    IEdtYPMC1->clear();
    IEdtYPMC1->ResultValues.clear();
    IEdtYPMC1->hide();
    // A batch whose flag at place 17 is not "Y" is refused unless the parameter permits it. The
    // size test keeps an Enter without a choice from raising this warning; ApplyChosen then
    // ignores the empty list by the same limit.
    if (v.size() > 8 && v.value(17) != u"Y"_s && GetSysParam(u"YF_SXGQYPSFYXCK"_s, u"N"_s) != u"Y"_s) {
        ShowWarning(u"批号:"_s + v.value(14) + u" 药品干预为失效状态,请您重新选择！"_s);
        return;
    }
    ApplyChosen(v, true);
}

// Positions of both drug lookups' results: name, 规格, insurance code and name, code, pinyin,
// wubi, drug, stock unit, its factor, purchase and retail price, stock, trade name; the batch lookup goes
// on with batch number, expiry, store batch and the valid flag.
void TfrmYF_YPCKD::ApplyChosen(const QStringList& v, bool byBatch)
{
    // Without a chosen row, outside editing or with no line to fill, the line stays as it was.
    // Both lookups deliver more than eight values, so a shorter list means that nothing was
    // chosen.
    if (v.size() <= 8 || mode_ == 0 || !QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
        return;
    const QString drug = v.value(7);
    SetLine(u"YPMC00"_s, byBatch ? v.value(13) : v.value(0));
    SetLine(u"YPGG00"_s, v.value(1));
    SetLine(u"GJBZBM"_s, v.value(2));
    SetLine(u"GJBZMC"_s, v.value(3));
    SetLine(u"YPBM00"_s, v.value(4));
    SetLine(u"YPNM00"_s, drug);
    // The line's own unit and factor start out equal to those of the stock unit. QuantityTyped
    // replaces CKDW00 and ZHL000 with what the split yields and leaves KCDW00 and K2J000 as they
    // are.
    SetLine(u"CKDW00"_s, v.value(8));
    SetLine(u"KCDW00"_s, v.value(8));
    SetLine(u"ZHL000"_s, v.value(9));
    SetLine(u"K2J000"_s, v.value(9));
    SetLine(u"GJDJ00"_s, v.value(10));
    SetLine(u"LSDJ00"_s, v.value(11));
    SetLine(u"SCPH00"_s, byBatch ? v.value(14) : QString());
    SetLine(u"YPSXRQ"_s, byBatch ? v.value(15) : QString());
    // Batch "0" stands for the drug as a whole; the line query derives SFZLCK from it in the same
    // way when the document is loaded again.
    SetLine(u"YKRKPC"_s, byBatch ? v.value(16) : u"0"_s);
    SetLine(u"SFZLCK"_s, byBatch ? u"N"_s : u"Y"_s);

    // Fetches what the lookup does not deliver: pack sizes, the measuring unit, the wholesale
    // price, the dosage form and the stock text, the last for the chosen batch or, with batch 0,
    // for the whole drug.
    Query d(u"SELECT D.K2ZJJL,D.ZJJL2J,D.ZJJLDW,D.PFJ000,"
            u" substr(SF_YF_GETYPKC(D.YPNM00,:YFBMBH,:YKRKPC,2),1,50) KCSL00,"
            u" case when exists (select 1 from BM_YDTSSX S join BM_YPSX00 P on P.SXBH00=S.SXBH00"
            u" where S.YPNM00=D.YPNM00 and P.SXMC00='GMP') then '是' else '否' end SFGMP0,"
            u" (select min(J.JXMC00) from BM_YPJX00 J where J.JXBH00=D.JXBH00 and J.LBBH00=D.LBBH00) YPJXMC"
            u" FROM BM_YD0000 D WHERE D.YPNM00=:YPNM00"_sql);
    d.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    d.ParamByName(u"YKRKPC"_s).SetAsString(byBatch ? v.value(16) : u"0"_s);
    d.ParamByName(u"YPNM00"_s).SetAsString(drug);
    d.Open();
    for (const QString& field : {u"K2ZJJL"_s, u"ZJJL2J"_s, u"KCSL00"_s, u"SFGMP0"_s, u"YPJXMC"_s})
        SetLine(field, d.FieldByName(field).AsString());
    SetLine(u"PFDJ00"_s, d.FieldByName(u"PFJ000"_s).AsString());
    SetLine(u"JLCKDW"_s, d.FieldByName(u"ZJJLDW"_s).AsString());
    // A quantity typed for the previous drug must not carry over to the new one. Zero also makes
    // CheckLine insist on an entry before the line can be ended.
    for (const QString& field : {u"JJCKSL"_s, u"JLCKSL"_s, u"CKSL00"_s})
        SetLine(field, u"0"_s);
    for (const QString& field : {u"CKZSL0"_s, u"CXCKPC"_s, u"CKJE00"_s})
        SetLine(field, {});
    SetLine(u"CXBZ00"_s, u"Z"_s);
    PostLine();
    ShowLine();
}

// Takes the quantity from the given field, splits it into whole stock units and a rest, and
// recalculates the amounts, unit and factor of the line. With nothing to edit it returns true, so
// that callers carry on.
bool TfrmYF_YPCKD::QuantityTyped(QLineEdit* field)
{
    if (mode_ == 0 || !QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
        return true;
    // The typed field is read from the panel and the other one from the line, so a change is
    // always combined with the last accepted value of its partner.
    const QString packs = field == edtJJCKSL ? edtJJCKSL->text() : LineText(u"JJCKSL"_s);
    const QString rest = field == edtJLCKSL ? edtJLCKSL->text() : LineText(u"JLCKSL"_s);
    TStockOutUnits units {LineText(u"K2ZJJL"_s), LineText(u"ZJJL2J"_s), LineText(u"KCDW00"_s), LineText(u"JLCKDW"_s)};
    TStockOutSplit split;
    if (!SplitStockOutQuantity(packs, rest, units, split)) {
        ShowWarning(u"输入的非有效数字！"_s);
        // Puts the accepted values back in the panel. The false result keeps the focus in the
        // field and stops a save.
        ShowLine();
        return false;
    }
    const auto amount = [&](const QString& price) {
        return QString::number(StockOutAmount(split, units.MeasuresPerStock, LineText(price).toDouble()), 'f', 2);
    };
    // The three amounts are calculated from the line's prices before the first field is written.
    const QString buy = amount(u"GJDJ00"_s), retail = amount(u"LSDJ00"_s), wholesale = amount(u"PFDJ00"_s);
    // Fifteen significant digits without padding: 12.0 is written as "12" and 0.5 as "0.5".
    SetLine(u"JJCKSL"_s, QString::number(split.Whole, 'g', 15));
    SetLine(u"JLCKSL"_s, QString::number(split.Rest, 'g', 15));
    SetLine(u"GJJE00"_s, buy);
    SetLine(u"LSJE00"_s, retail);
    SetLine(u"PFJE00"_s, wholesale);
    SetLine(u"CKJE00"_s, retail);
    // Taken from the two rounded amounts, as the line query does it, so the figure stays the same
    // after a reload: 12.35 and 10.00 give 2.35.
    SetLine(u"JXCJ00"_s, QString::number(retail.toDouble() - buy.toDouble(), 'f', 2));
    SetLine(u"CKZSL0"_s, split.Text);
    // Factor, unit and quantity belong together and come from the same split; quantity times
    // factor is what the line query converts back into whole units and rest.
    SetLine(u"ZHL000"_s, QString::number(split.Factor, 'g', 15));
    SetLine(u"CKDW00"_s, split.Unit);
    SetLine(u"CKSL00"_s, QString::number(split.Quantity, 'g', 15));
    PostLine();
    ShowLine();
    return true;
}

// focus is true while a line is being entered and false when CheckDocument goes through the whole
// document. It decides where the cursor goes and also whether a whole-drug line gets the total
// check.
bool TfrmYF_YPCKD::CheckStock(bool focus)
{
    const QString batchControl = GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s);
    const QString name = LineText(u"YPMC00"_s);
    const QString drug = LineText(u"YPNM00"_s);
    const QString qty = LineText(u"CKSL00"_s);
    const QString factor = LineText(u"ZHL000"_s);
    const auto refuse = [&](const QString& message) {
        ShowWarning(message);
        if (focus)
            edtJJCKSL->setFocus();
        return false;
    };
    // With the parameter at "N" the drug's total stock is tested in both cases. With "Y" a
    // whole-drug line gets this test when the document is checked, in addition to the batch test
    // below, and a batch line gets the batch test alone.
    if (batchControl == u"N"_s || (!focus && LineText(u"SFZLCK"_s) == u"Y"_s)) {
        if (!HasEnoughStock(drug, qty, factor))
            return refuse(name + u"库存不足无法出库"_s);
    }
    if (batchControl == u"Y"_s) {
        // Turns the displayed price per stock unit back into a price per unit of the line. With
        // factor 1, ZJJL2J 1 and K2ZJJL 20 it is 1 / (1 * 20) = 0.05, so a price of 10 is looked
        // up as 0.5.
        const double perLine
            = LineText(u"ZHL000"_s).toDouble() / (LineText(u"ZJJL2J"_s).toDouble() * LineText(u"K2ZJJL"_s).toDouble());
        const auto price = [&](const QString& f) { return QString::number(LineText(f).toDouble() * perLine, 'g', 15); };
        if (!HasEnoughBatchStock(drug, qty, factor, LineText(u"SCPH00"_s), price(u"LSDJ00"_s), price(u"GJDJ00"_s)))
            return refuse(name + u"药品:"_s + name.trimmed() + u" ["_s + LineText(u"SCPH00"_s).trimmed()
                + u"] 批次库存不足无法出库"_s);
    }
    return true;
}

// Checks the current line before the next one is begun. The stock check comes last, as it needs a
// drug and a quantity.
bool TfrmYF_YPCKD::CheckLine()
{
    // Trimmed because opening a drug lookup writes a single space into the name; a line whose
    // lookup ended without a choice still counts as having no drug.
    if (LineText(u"YPMC00"_s).trimmed().isEmpty()) {
        ShowWarning(u"药品名称"_s + u"不能为空!"_s);
        edtYPMC00->setFocus();
        return false;
    }
    // One of the two quantities is enough: 0 whole units with a rest of 5 passes.
    if (ZeroOrEmpty(LineText(u"JJCKSL"_s)) && ZeroOrEmpty(LineText(u"JLCKSL"_s))) {
        ShowWarning(u"数量不能为空!"_s);
        edtJJCKSL->setFocus();
        return false;
    }
    if (LineText(u"JJCKSL"_s).toDouble() < 0 || LineText(u"JLCKSL"_s).toDouble() < 0) {
        ShowWarning(u"数量不能为负数!"_s);
        return false;
    }
    // With the parameter at "N", stock-outs of the type kept by FormShow are accepted without
    // looking at the stock.
    if (GetSysParam(u"YF_KSLYCKSFJXKCPD"_s, u"Y"_s) == u"N"_s && HeaderText(u"CKLXBH"_s) == deptDrugTypeCode_)
        return true;
    return CheckStock(true);
}

// While browsing, Enter at the end of the panel just returns to its first field. While editing,
// the line has to pass CheckLine and the limit on lines before a new one is added.
void TfrmYF_YPCKD::EndLine()
{
    if (mode_ == 0) {
        edtYPMC00->setFocus();
        return;
    }
    if (!CheckLine())
        return;
    // The lines before the one being ended.
    const int posted = QueryYPCKMX->RecordCount() - 1;
    // With a limit of 10 and 9 lines present, posted is 8, below 9, and a tenth line is added.
    // With 10 lines posted is 9 and the eleventh is refused.
    if (GetSysParam(u"YK_RCKTJDSFKZSRHS"_s, u"Y"_s) == u"Y"_s && posted >= Setting_YK_RCKTJDDYHS - 1) {
        ShowWarning(u"一张单据最多允许输入"_s + QString::number(Setting_YK_RCKTJDDYHS) + u"条药品!"_s);
        edtYPMC00->setFocus();
        return;
    }
    AppendLine();
    edtYPMC00->setFocus();
}

// Decides where Enter leads from a field of the panel: to the end of the line when the next stop
// lies outside the panel, otherwise by the configured order, and failing that by the tab order.
void TfrmYF_YPCKD::LinePanelEnter(QWidget* field)
{
    // The focus chain also holds the panel's labels: the next control is the next one Tab reaches.
    QWidget* next = NextTabStop(field);
    if (!next || !field->parentWidget()->isAncestorOf(next)) {
        EndLine();
        return;
    }
    QString result;
    FocusNextByIniOrder(this, field->objectName(), {}, u"1"_s, result);
    // "2" from the configured order ends the line and "1" means that the focus has been moved
    // already; anything else falls back to the tab order.
    if (result == u"2"_s) {
        EndLine();
    } else if (result != u"1"_s) {
        // While editing, Enter in the whole-unit quantity begins the next line at once. The rest
        // and the remark are reached with Tab or the mouse.
        if (next == edtJLCKSL && mode_ != 0) {
            AppendLine();
            edtYPMC00->setFocus();
        } else if (next) {
            next->setFocus();
        }
    }
}

void TfrmYF_YPCKD::InsertLine()
{
    if (mode_ == 0)
        return;
    if (GetSysParam(u"YK_RCKTJDSFKZSRHS"_s, u"Y"_s) == u"Y"_s && QueryYPCKMX->RecordCount() >= Setting_YK_RCKTJDDYHS)
        ShowWarning(u"一张出库单最多允许输入"_s + QString::number(Setting_YK_RCKTJDDYHS) + u"条药品!"_s);
    AppendLine();
    edtYPMC00->setFocus();
}

// Values not yet posted are dropped before the row is deleted. The id of a stored line is kept for
// the save; a line added during this edit has none and simply disappears.
void TfrmYF_YPCKD::DeleteCurrentLine()
{
    if (mode_ == 0 || !QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
        return;
    if (QueryYPCKMX->GetState() != Query::State::Browse)
        QueryYPCKMX->Cancel();
    const double id = QueryYPCKMX->FieldByName(u"YPCKPC"_s).AsFloat();
    QueryYPCKMX->Delete();
    if (mode_ == 2 && id > 0 && !removedIds_.contains(id))
        removedIds_ << id;
    ShowLine();
}

// Posts the pending rows, then tests the header, the match of type and receiver, the stock of the
// lines and, for transfers, their origin. It can also correct the header on the way, so the save
// has to read the header after this call.
bool TfrmYF_YPCKD::CheckDocument()
{
    // Moving the focus to the grid takes the text from a cell still being typed into, before the
    // row is posted.
    CxGrid_YPCKD->setFocus();
    if (QueryYPCKD->GetState() != Query::State::Browse)
        QueryYPCKD->Post();
    PostLine();
    const auto toReceiver = [this] {
        CxGrid_YPCKD->setFocus();
        CxGrid_YPCKD->SetCol(CxGrid_YPCKD->ColumnIndexOfField(u"CKQXMC"_s));
    };
    const QString loss = QString::number(kLossReceiver);
    // This type may be entered without a receiver and is then booked to the user's own department;
    // the step must precede the test for an empty receiver.
    if (HeaderText(u"CKLXMC"_s) == u"让售出库"_s && HeaderText(u"CKBMBH"_s).trimmed().isEmpty())
        SetHeader(u"CKBMBH"_s, QString::number(CurDeptNo));
    if (HeaderText(u"CKBMBH"_s).trimmed().isEmpty()) {
        ShowWarning(u"收货方不能为空!"_s);
        toReceiver();
        return false;
    }
    if (HeaderText(u"CKLXMC"_s).trimmed().isEmpty()) {
        ShowWarning(u"请选择出库类型!"_s);
        CxGrid_YPCKD->SetCol(CxGrid_YPCKD->ColumnIndexOfField(u"CKLXMC"_s));
        return false;
    }
    // A type picked in the grid changes the name first, and the code follows when Enter leaves the
    // cell. Reading it again covers a user who saves without leaving it that way.
    const QString code = StockOutValue(u"SELECT CKLXBH FROM BM_YFCKLX WHERE CKDLX0='Y'  and CKLXMC=:CKLXMC "_sql,
        {{u"CKLXMC"_s, HeaderText(u"CKLXMC"_s)}});
    SetHeader(u"CKLXBH"_s, code);
    // A loss document is corrected here with a message instead of being refused; the opposite
    // case, another type with the loss receiver, stops the save below.
    if (code == u"04"_s && HeaderText(u"CKBMBH"_s) != loss) {
        ShowMsg(u"报损操作收货方必须为 '报损出库'! "_s);
        SetHeader(u"CKBMBH"_s, loss);
        SetHeader(u"CKQXMC"_s, kLossName);
        SetHeader(u"YNDWBZ"_s, u"N"_s);
    }
    if (code != u"04"_s && HeaderText(u"CKBMBH"_s) == loss) {
        ShowWarning(u"非报损单收货方不能为 '报损出库'!"_s);
        toReceiver();
        return false;
    }
    if (code == u"04"_s && HeaderText(u"YNDWBZ"_s) == u"Y"_s) {
        ShowMsg(u"出库的单据类型要求为非院内单位! "_s);
        toReceiver();
        return false;
    }
    // A supplier (type "09") is outside the hospital by nature.
    if (code != u"04"_s && code != u"09"_s && HeaderText(u"YNDWBZ"_s) == u"N"_s) {
        ShowMsg(u"出库的单据类型要求为院内单位! "_s);
        toReceiver();
        return false;
    }
    // Code "11" is a transfer: the receiver has to be of kind 2 or 3 or a materials department,
    // and must differ from the pharmacy sending the goods.
    if (code == u"11"_s) {
        const QString kind = StockOutValue(
            u"select BMXZ00 from BM_BMBM00 where BMBH00=:BMBH00"_sql, {{u"BMBH00"_s, HeaderText(u"CKBMBH"_s)}})
                                 .trimmed();
        if (kind != u"2"_s && kind != u"3"_s && !IsMaterialsDept(kind)) {
            ShowMsg(Materials() ? u"调拨必须在库房之间进行!"_s : u"调拨必须在药房之间进行!"_s);
            toReceiver();
            return false;
        }
        if (HeaderText(u"CKBMBH"_s).trimmed() == QString::number(PharmacyDeptNo)) {
            ShowMsg(Materials() ? u"无法向本库房调拨!"_s : u"无法向本药房调拨!"_s);
            toReceiver();
            return false;
        }
    }
    const bool skipStock = GetSysParam(u"YF_KSLYCKSFJXKCPD"_s, u"Y"_s) == u"N"_s && code == deptDrugTypeCode_;
    if (!skipStock && QueryYPCKMX->Active() && !QueryYPCKMX->IsEmpty()) {
        // The last line is the one entered most recently, so a missing quantity is looked for
        // there before the walk through all lines.
        QueryYPCKMX->Last();
        if (ZeroOrEmpty(LineText(u"JJCKSL"_s)) && ZeroOrEmpty(LineText(u"JLCKSL"_s))) {
            ShowWarning(u"数量不能为空!"_s);
            edtJJCKSL->setFocus();
            return false;
        }
        // The walk moves the current line, and CheckStock reads that line. On a failure the method
        // returns from within the loop, so the panel and the cursor stay on the line that was
        // refused.
        for (QueryYPCKMX->First(); !QueryYPCKMX->Eof(); QueryYPCKMX->Next()) {
            if (LineText(u"JJCKSL"_s).toDouble() < 0 || LineText(u"JLCKSL"_s).toDouble() < 0
                || LineText(u"CKSL00"_s).toDouble() < 0) {
                ShowWarning(u"数量不能为负数!"_s);
                edtJJCKSL->setFocus();
                return false;
            }
            if (!CheckStock(false)) {
                edtJJCKSL->setFocus();
                return false;
            }
        }
    }
    // With the parameter on, each line's YKBMMC has to equal that of the first line; lines from A,
    // A and B are refused at the third.
    if (code == u"11"_s && GetSysParam(u"YF_YPDBSFXRKJGZB"_s, u"N"_s) != u"N"_s && QueryYPCKMX->Active()) {
        QueryYPCKMX->First();
        const QString first = LineText(u"YKBMMC"_s);
        for (; !QueryYPCKMX->Eof(); QueryYPCKMX->Next())
            if (LineText(u"YKBMMC"_s) != first) {
                ShowTip(u"调拔出库中所有药品必须属于同一药库,才可以进行会计过账！"_s);
                return false;
            }
    }
    return true;
}

// Completes the line being typed, checks the document and hands header, id lists and lines to
// SaveStockOut. After a success the form returns to browsing on the saved document; after a
// refusal the entries stay for correction.
void TfrmYF_YPCKD::TBtnSaveClick()
{
    if (mode_ == 0)
        return;
    // The line being typed is the document's too: a drug still being looked up stops the save (its name is
    // still empty), a quantity still in its field is taken first.
    for (TInputEditBDE* lookup : {IEdtYPMC, IEdtYPMC1}) {
        if (lookup->isVisible()) {
            ShowWarning(u"药品名称"_s + u"不能为空!"_s);
            lookup->setFocus();
            return;
        }
    }
    for (QLineEdit* quantity : {edtJJCKSL, edtJLCKSL}) {
        if (quantity->hasFocus() && quantity->isModified() && !QuantityTyped(quantity))
            return;
    }
    PostLine();
    if (QueryYPCKMX->Active() && !QueryYPCKMX->IsEmpty()) {
        // Ending a line adds a blank one for the next drug, so the last line is often empty. It is
        // removed before the checks, which would otherwise stop at its missing quantity.
        QueryYPCKMX->Last();
        if (LineText(u"YPMC00"_s).trimmed().isEmpty())
            DeleteCurrentLine();
    }
    if (!CheckDocument())
        return;
    // SaveStockOut is given the line query by reference, so it is opened here if it is not yet.
    if (!QueryYPCKMX->Active())
        LoadLines({});
    TStockOutHeader header;
    // An empty number tells the save that this is a new document.
    header.Number = mode_ == 2 ? editedNumber_ : QString();
    header.TypeCode = HeaderText(u"CKLXBH"_s);
    header.Receiver = HeaderText(u"CKBMBH"_s);
    header.Person = HeaderText(u"LYR000"_s);
    header.Remark = HeaderText(u"BZ0000"_s);
    const TStockOutOutcome saved = SaveStockOut(header, removedIds_, changedIds_, *QueryYPCKMX);
    // Done, Emptied and NotEntered leave the switch and lead to the cleanup and reload. Refused
    // and the remaining results return early, so mode, cached rows and id lists are kept and the
    // user can try again.
    switch (saved.Result) {
    case TStockOutOutcome::Done:
        ShowMsg(u"保存成功!"_s);
        break;
    case TStockOutOutcome::Emptied:
        break;
    case TStockOutOutcome::NotEntered:
        ShowWarning(saved.Message);
        break;
    case TStockOutOutcome::Refused:
        ShowErrorDetail(
            (mode_ == 1 ? u"对出库明细表操作失败！\n"_s + saved.Message : saved.Message + saved.Detail), saved.Detail);
        return;
    default:
        ShowErrorDetail(saved.Message, saved.Detail);
        return;
    }
    ResetRemarkEditor();
    removedIds_.clear();
    changedIds_.clear();
    DropCachedRows();
    SetEditMode(0);
    scrolling_ = true;
    // With the query closed, LoadDocuments finds no current number to return to, so the move to
    // the saved document is left to the Locate below.
    QueryYPCKD->Close();
    scrolling_ = false;
    LoadDocuments();
    // scrolling_ is down and the mode is browsing, so this move goes through HeaderRowChanged,
    // which loads the lines of the saved document.
    if (saved.Result == TStockOutOutcome::Done)
        QueryYPCKD->Locate(u"CKDH00"_s, {saved.Number});
}

void TfrmYF_YPCKD::TBtnDeleteClick()
{
    if (mode_ != 0 || !QueryYPCKD->Active() || QueryYPCKD->IsEmpty())
        return;
    if (!ConfirmYesNo(u"您真的要删除当前单据吗？"_s, 3))
        return;
    const TStockOutOutcome deleted = DeleteStockOut(CurrentNumber());
    if (deleted.Result == TStockOutOutcome::NotEntered)
        ShowWarning(deleted.Message);
    else if (deleted.Result == TStockOutOutcome::Failed)
        ShowErrorDetail(u"错误"_s, deleted.Message + (deleted.Detail.isEmpty() ? QString() : u"\n"_s + deleted.Detail));
    // The list is read again whatever the outcome, so that it shows what the database holds now.
    LoadDocuments();
}

// Handles keys before the widgets see them: line commands in the lower grid, opening a lookup from
// a typed character, and Enter inside a lookup. A key used here goes no further; the rest is
// passed to the base class.
bool TfrmYF_YPCKD::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == CxGrid_YPCKD || watched == CxGrid_YPCKMX))
        lastGrid_ = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const QString text = k->text();
        // One letter, digit or space without Ctrl or Alt. Such a key starts a search, while
        // shortcuts such as Ctrl+Del do not.
        const bool lookupKey = text.size() == 1 && (text[0].isLetterOrNumber() || text[0] == u' ')
            && !(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
        bool consumed = false;
        RunGuarded([&] {
            if (watched == CxGrid_YPCKMX && mode_ != 0) {
                if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
                    DeleteCurrentLine();
                    consumed = true;
                } else if (k->key() == Qt::Key_Insert) {
                    InsertLine();
                    consumed = true;
                }
            } else if (watched == CxGrid_YPCKD && mode_ != 0) {
                const QString field = CxGrid_YPCKD->Column(CxGrid_YPCKD->Col())->FieldName();
                if (field == u"CKQXMC"_s || field == u"LYRXM0"_s) {
                    consumed = true;
                    if (lookupKey) {
                        // Type "09" goes to a supplier, so the receiver cell opens the supplier
                        // lookup for it and the department lookup for the other types.
                        TInputEditBDE* edit = field == u"LYRXM0"_s ? IEdtJLR
                            : HeaderText(u"CKLXBH"_s) == u"09"_s   ? IEdtTHDW
                                                                   : IEdtLYBM;
                        if (edit == IEdtLYBM)
                            PrepareReceiverFilter();
                        edit->QueryOption.RecordNumber = LookupRowLimit;
                        // What it answers is of this document: a choice kept from the document before would come
                        // back with Esc.
                        edit->ResultValues.clear();
                        CxGrid_YPCKD->PlaceOverCurrentCell(edit, text.toLower());
                    }
                }
            } else if (watched == edtYPMC00 && mode_ != 0 && lookupKey) {
                // The name becomes blank as soon as a search begins, so that a search broken off
                // cannot pass for the drug chosen before.
                SetLine(u"YPMC00"_s, u" "_s);
                TInputEditBDE* edit = chkSFZLCK->isChecked() ? IEdtYPMC : IEdtYPMC1;
                // Both lookups are limited to the current pharmacy; the batch lookup also requires
                // ZTBZ00 to be '0'.
                if (edit == IEdtYPMC1) {
                    edit->QueryOption.FilterStr = u"ZTBZ00='0' and YFBMBH=:CKYFBMBH"_sql;
                    edit->QueryOption.FilterParams = {{u"CKYFBMBH"_s, PharmacyDeptNo}};
                } else {
                    edit->QueryOption.FilterStr = u"YFBMBH=:CKYFBMBH"_sql;
                    edit->QueryOption.FilterParams = {{u"CKYFBMBH"_s, PharmacyDeptNo}};
                }
                edit->QueryOption.RecordNumber = LookupRowLimit;
                // The lookup and the name field share the panel as parent, so the field's geometry
                // can be used as it is to cover it.
                edit->setGeometry(edtYPMC00->geometry());
                edit->show();
                edit->setText(text);
                edit->setFocus();
                // The pressed key is already in the lookup as its first character. The caret goes
                // behind it without a selection, so the next key extends the search instead of
                // replacing it.
                edit->end(false);
                consumed = true;
            } else if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                if (watched == IEdtLYBM || watched == IEdtTHDW || watched == IEdtJLR) {
                    if (watched == IEdtLYBM)
                        ApplyReceiverChoice();
                    else if (watched == IEdtTHDW)
                        ApplySupplierChoice();
                    else
                        ApplyPersonChoice();
                    // Returns to the header grid, so that the next Enter moves on to the following
                    // column.
                    CxGrid_YPCKD->setFocus();
                    consumed = true;
                } else if (watched == IEdtYPMC || watched == IEdtYPMC1) {
                    if (watched == IEdtYPMC)
                        ApplyDrugChoice();
                    else
                        ApplyBatchChoice();
                    // With the drug settled, the quantity is the next thing to enter.
                    edtJJCKSL->setFocus();
                    consumed = true;
                }
            }
        });
        if (consumed)
            return true;
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

// Makes Enter the key that walks through the form: along the header cells, then into the line
// panel and from field to field there. Setting key to 0 marks it as used.
void TfrmYF_YPCKD::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    QWidget* focus = focusWidget();
    if (focus == edtYPMC00 || focus == chkSFZLCK || focus == edtJJCKSL || focus == edtJLCKSL || focus == edtBZ0000) {
        key = 0;
        // A quantity that is no number keeps the focus in its field.
        if ((focus == edtJJCKSL || focus == edtJLCKSL) && !QuantityTyped(static_cast<QLineEdit*>(focus)))
            return;
        LinePanelEnter(focus);
    } else if (focus == CxGrid_YPCKD
        || (CxGrid_YPCKD->isAncestorOf(focus) && focus != IEdtLYBM && focus != IEdtTHDW && focus != IEdtJLR)) {
        // A cell being typed into gives its text to the document before Enter moves on.
        CxGrid_YPCKD->setFocus();
        const int last = CxGrid_YPCKD->ColumnCount() - 1;
        // Picking a type changed the name alone; leaving the cell brings the code and the receiver
        // into line with it.
        if (CxGrid_YPCKD->Col() == CxGrid_YPCKD->ColumnIndexOfField(u"CKLXMC"_s) && mode_ != 0)
            SetTypeName(HeaderText(u"CKLXMC"_s));
        if (CxGrid_YPCKD->Col() < last) {
            CxGrid_YPCKD->SetCol(CxGrid_YPCKD->Col() + 1);
            // The reasons depend on the type, which may have changed since the last visit, so they
            // are fetched when the column is entered.
            if (CxGrid_YPCKD->Col() == CxGrid_YPCKD->ColumnIndexOfField(u"BZ0000"_s))
                PrepareRemarkEditor();
        } else if (mode_ != 0) {
            edtYPMC00->setFocus();
        } else {
            // While browsing there is nothing to enter in the panel, so Enter in the last column
            // goes on to the first cell of the next document.
            QueryYPCKD->Next();
            CxGrid_YPCKD->SetCol(0);
        }
        key = 0;
    }
}
