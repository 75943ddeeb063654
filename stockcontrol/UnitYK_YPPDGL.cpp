/*
 * Takes a pharmacy's stock counts from opening a sheet to confirming it. A tree of sheets grouped
 * by state leads: a click sets the buttons for that state and narrows the sheet list, whose
 * current row loads the lines through one of five statements picked by ChooseCountView. Typed
 * counts stay in the line query until saved; countEditing_ and preConfirmEditing_ mark them, and
 * the tree click, the close and several buttons first call AskSavePendingEdits. loadingLines_ and
 * loadingEntries_ keep a reload from being taken for a row change or for typing. The state changes
 * themselves go through functions such as SendCountSheet.
 */
#include "UnitYK_YPPDGL.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "TreeView.h"
#include "UnitYF_IRONPDMX.h"
#include "UnitYK_ShowPDYP.h"
#include "UnitYK_YPPDSC.h"
#include "uCountEntry.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridExport.h"
#include "uGridFilterMenu.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uReviewFormBase.h"
#include "uSlipReviewParts.h"
#include "uStockCounts.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The initializer runs as the module's static data is set up, so the form is registered without a
// call; the bool only gives the call a place to stand.
const bool registeredTfrmYK_YPPDGL = RegisterForm<TfrmYK_YPPDGL>();

constexpr auto Ymd = &YmdText;

// The operation's name: the caption up to its first "(".
QString OperationName(const QString& caption)
{
    // This cuts off an access key: "发送(&S)" gives "发送". A caption without a bracket, such as
    // "请求确认", comes back whole, and TBtnSaveClick compares against that text.
    const qsizetype at = caption.indexOf(u'(');
    return at < 0 ? caption : caption.left(at);
}

// Columns the list shows only for confirmed sheets.
const QStringList kConfirmedColumns {u"QRRXM0"_s, u"QRRQSJ"_s, u"ZMLSJE"_s, u"SJLSJE"_s, u"YKLSJE"_s, u"ZMGJJE"_s,
    u"SJGJJE"_s, u"YKGJJE"_s, u"ZDHBSJ"_s};
// Band and place of each column of the line grid.
struct TCountLineColumn
{
    // The object name is normally "cxGrid_PDMX" plus the field, which is how LineColumn finds a
    // column. JLPDDW is shown by two columns, so one of them carries a different name and has to
    // be looked up by it.
    QString name, field, caption;
    // The band is an index into the bands in the order BuildLineGrid adds them; the position
    // counts from 0 inside the band.
    int width, band, position;
};
// This is only the starting layout. Bands 1 and 4 get no column here; ArrangeLineColumns fills
// them when the measure-unit band is switched off.
const TCountLineColumn kLineColumns[] = {{u"cxGrid_PDMXCZFLMC"_s, u"CZFLMC"_s, u"分类"_s, 60, 0, 0},
    {u"cxGrid_PDMXYPBM00"_s, u"YPBM00"_s, u"编码"_s, 70, 0, 1},
    {u"cxGrid_PDMXYPMC00"_s, u"YPMC00"_s, u"名称"_s, 140, 0, 2},
    {u"cxGrid_PDMXYPGG00"_s, u"YPGG00"_s, u"规格"_s, 90, 0, 3},
    {u"cxGrid_PDMXSCCJZW"_s, u"SCCJZW"_s, u"生产厂家"_s, 120, 0, 4},
    {u"cxGrid_PDMXFCSLXX"_s, u"FCSLXX"_s, u"消耗量"_s, 80, 0, 5},
    {u"cxGrid_PDMXPDSLKC"_s, u"PDSLKC"_s, u"数量"_s, 60, 2, 0},
    {u"cxGrid_PDMXPDSLKCDW"_s, u"JLPDDW"_s, u"单位"_s, 40, 2, 1},
    {u"cxGrid_PDMXZMSL00"_s, u"ZMSL00"_s, u"账面数量"_s, 80, 2, 2},
    {u"cxGrid_PDMXSJSLKC"_s, u"SJSLKC"_s, u"实点数量"_s, 80, 2, 3},
    {u"cxGrid_PDMXYKZSL0"_s, u"YKZSL0"_s, u"盈亏总量"_s, 80, 2, 4},
    {u"cxGrid_PDMXPDJJSL"_s, u"PDJJSL"_s, u"计价数量"_s, 60, 2, 5},
    {u"cxGrid_PDMXPDDW00"_s, u"PDDW00"_s, u"单位"_s, 40, 2, 6},
    {u"cxGrid_PDMXPDYSSL"_s, u"PDYSSL"_s, u"余数"_s, 60, 2, 7},
    {u"cxGrid_PDMXJLPDDW"_s, u"JLPDDW"_s, u"单位"_s, 40, 2, 8},
    {u"cxGrid_PDMXGJJ000"_s, u"GJJ000"_s, u"购进价"_s, 70, 2, 9},
    {u"cxGrid_PDMXPDDJ00"_s, u"PDDJ00"_s, u"零售价"_s, 70, 2, 10},
    {u"cxGrid_PDMXXDWZMS"_s, u"XDWZMS"_s, u"账面数量"_s, 70, 3, 0},
    {u"cxGrid_PDMXXDWSL0"_s, u"XDWSL0"_s, u"实点数量"_s, 70, 3, 1},
    {u"cxGrid_PDMXXDWYKS"_s, u"XDWYKS"_s, u"盈亏数量"_s, 70, 3, 2},
    {u"cxGrid_PDMXXDW000"_s, u"XDW000"_s, u"单位"_s, 40, 3, 3},
    {u"cxGrid_PDMXXDWGJJ"_s, u"XDWGJJ"_s, u"购进价"_s, 70, 3, 4},
    {u"cxGrid_PDMXXDWLSJ"_s, u"XDWLSJ"_s, u"零售价"_s, 70, 3, 5},
    {u"cxGrid_PDMXZMGJJE"_s, u"ZMGJJE"_s, u"购进金额"_s, 80, 5, 0},
    {u"cxGrid_PDMXZMLSJE"_s, u"ZMLSJE"_s, u"零售金额"_s, 80, 5, 1},
    {u"cxGrid_PDMXSJGJJE"_s, u"SJGJJE"_s, u"购进金额"_s, 80, 6, 0},
    {u"cxGrid_PDMXSJLSJE"_s, u"SJLSJE"_s, u"零售金额"_s, 80, 6, 1},
    {u"cxGrid_PDMXC_YKGJJE"_s, u"C_YKGJJE"_s, u"购进金额"_s, 80, 7, 0},
    {u"cxGrid_PDMXC_YKLSJE"_s, u"C_YKLSJE"_s, u"零售金额"_s, 80, 7, 1},
    {u"cxGrid_PDMXPYSM00"_s, u"PYSM00"_s, u"拼音码"_s, 70, 8, 0},
    {u"cxGrid_PDMXWBSM00"_s, u"WBSM00"_s, u"五笔码"_s, 70, 8, 1},
    {u"cxGrid_PDMXSCPH00"_s, u"SCPH00"_s, u"批号"_s, 80, 8, 2},
    {u"cxGrid_PDMXYPRKPC"_s, u"YPRKPC"_s, u"批次"_s, 60, 8, 3},
    {u"cxGrid_PDMXCFWZMC"_s, u"CFWZMC"_s, u"货柜号"_s, 70, 8, 4},
    {u"cxGrid_PDMXPDLRSX"_s, u"PDLRSX"_s, u"顺序号"_s, 50, 8, 5},
    {u"cxGrid_PDMXGHDWMC"_s, u"GHDWMC"_s, u"供货单位"_s, 150, 8, 6},
    {u"cxGrid_PDMXPDXH00"_s, u"PDXH00"_s, u"盘点序号"_s, 60, 8, 7},
    {u"cxGrid_PDMXYLMC00"_s, u"YLMC00"_s, u"药品药理"_s, 90, 8, 8}};

// The line grid: Enter, in a cell editor or not, is the window's.
class TCountLineGrid : public TcxGridDBBandedTableView
{
public:
    explicit TCountLineGrid(QWidget* parent)
        : TcxGridDBBandedTableView(parent, u"cxGrid_PDMX"_s)
    { }
    // While this is empty, Enter keeps the behaviour of the base grid.
    std::function<void()> OnEnter;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // With an editor open the key is left to the base class, because that commit arrives at
        // closeEditor below, which calls OnEnter itself.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState && OnEnter) {
            event->accept();
            OnEnter();
            return;
        }
        TcxGridDBBandedTableView::keyPressEvent(event);
    }
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // The base call comes first so that the old editor is closed before OnEnter moves on and
        // opens the next one. Qt's delegate gives the SubmitModelCache hint when Enter commits;
        // Tab and Escape close with other hints and so do not move the operator on.
        TcxGridDBBandedTableView::closeEditor(editor, hint);
        if (hint == QAbstractItemDelegate::SubmitModelCache && OnEnter)
            OnEnter();
    }
};

// Every view gives the same fields: its rows (v) with quantities in dose units (SL counted, null when
// counted nowhere; BOOK; DIFF), turned into texts, measure-unit figures and names here.
const Sql kLineHead
    = u"select v.LSH000,v.YPPDPC,v.PDZDH0,v.YPNM00,v.YPBM00,v.YPMC00,v.YPGG00,v.PDDW00,v.JLPDDW,v.ZHL000,v.JLZHL0,"
      " d.K2J000,d.K2ZJJL,v.CFWZMC,v.SCPH00,v.YPRKPC,v.PDDJ00,v.GJJ000,d.PYSM00,d.WBSM00,v.PDLRSX,v.PDXH00,"
      " v.PDSLKC,v.PDJJSL,v.PDYSSL,"
      " case when v.SL is null then null else nvl(substr(SF_YF_GETYPKCZLXX(v.SL,2,d.K2J000,d.ZJJL2J,d.KCDW00,"
      "d.ZJJLDW,d.JLDW00),1,50),'0') end SJSLKC,"
      " v.SL/nullif(d.K2J000,0) KCSL00,"
      " substr(SF_YF_GETYPKCZLXX(v.BOOK,2,d.K2J000,d.ZJJL2J,d.KCDW00,d.ZJJLDW,d.JLDW00),1,50) ZMSL00,"
      " case when v.DIFF is null then null else substr(SF_YF_GETYPKCZLXX(v.DIFF,2,d.K2J000,d.ZJJL2J,d.KCDW00,"
      "d.ZJJLDW,d.JLDW00),1,50) end YKZSL0,"
      " v.SJGJJE,v.SJLSJE,v.ZMGJJE,v.ZMLSJE,v.SJGJJE-v.ZMGJJE C_YKGJJE,v.SJLSJE-v.ZMLSJE C_YKLSJE,"
      " round(v.BOOK/nullif(d.ZJJL2J,0),3) XDWZMS,round(v.SL/nullif(d.ZJJL2J,0),3) XDWSL0,"
      " round(v.DIFF/nullif(d.ZJJL2J,0),3) XDWYKS,d.ZJJLDW XDW000,round(v.GJJ000/nullif(d.K2ZJJL,0),4) XDWGJJ,"
      " round(v.PDDJ00/nullif(d.K2ZJJL,0),4) XDWLSJ,"
      " case when v.FCSL is null then '0' else nvl(substr(SF_YF_GETYPKCZLXX(v.FCSL,2,d.K2J000,d.ZJJL2J,d.KCDW00,"
      "d.ZJJLDW,d.JLDW00),1,50),'0') end FCSLXX,"
      " case d.YPCZFL when '3' then '包药机药品' when '2' then '全成分颗粒' when '1' then '中草药颗粒'"
      " else case d.LBBH00 when '0' then '西药' when '1' then '中成药' when '2' then '普通中草药' end end CZFLMC,"
      " coalesce(v.SCCJZW,(select c.SCCJZW from BM_YPSCCJ c where c.SCCJBH=d.SCCJBH)) SCCJZW,"
      " (select g.GHDWMC from BM_YPGHDW g where g.GHDWNM=coalesce(v.GHDWNM,d.GHDWNM)) GHDWMC,"
      " (select y.YLMC00 from BM_YPYL00 y where y.YLBH00=d.YLBH00) YLMC00"
      " from ("_sql;
// Closes the subselect that kLineHead leaves open and sorts by the ORD number which each view
// computes for itself. A view must deliver every v. column that kLineHead names, with a typed null
// where it has no value, so a new column there has to be added to all of them. The join is an
// inner one: a line whose drug is not in BM_YD0000 does not appear.
const Sql kLineTail = u") v join BM_YD0000 d on d.YPNM00=v.YPNM00 order by v.ORD"_sql;

// E: one sub-sheet. The entry fields start empty.
const Sql kOneSubSheet
    = u"select t.LSH000,t.YPPDPC,coalesce(t.PDZDH0,1) PDZDH0,t.YPNM00,t.YPBM00,t.YPMC00,t.YPGG00,t.PDDW00,t.JLPDDW,"
      " t.ZHL000,t.JLZHL0,t.CFWZMC,t.SCPH00,t.YPRKPC,t.PDDJ00,t.GJJ000,t.PDLRSX,t.PDXH00,"
      " cast(null as numeric) PDSLKC,cast(null as numeric) PDJJSL,cast(null as numeric) PDYSSL,"
      " c.SL,t.ZMJLSL BOOK,coalesce(t.YKSL00,c.SL-t.ZMJLSL) DIFF,"
      " round(c.SL*t.GJJ000/nullif(t.ZHL000,0),2) SJGJJE,round(c.SL*t.PDDJ00/nullif(t.ZHL000,0),2) SJLSJE,"
      " round(t.ZMJLSL*t.GJJ000/nullif(t.ZHL000,0),2) ZMGJJE,round(t.ZMJLSL*t.PDDJ00/nullif(t.ZHL000,0),2) ZMLSJE,"
      " cast(null as numeric) FCSL,cast(null as varchar) SCCJZW,cast(null as numeric) GHDWNM,"
      " row_number() over (order by t.LSH000) ORD"
      " from YF_YPPDMX_TEMP t"
      " cross join lateral (select case when t.SJSL00 is null and t.JLSJSL is null then null"
      " else coalesce(t.SJSL00,0)*coalesce(t.ZHL000,0)+coalesce(t.JLSJSL,0)*coalesce(nullif(t.JLZHL0,0),1) end SL) c"
      " where t.YPPDPC=:YPPDPC and coalesce(t.PDZDH0,1)=:PDZDH0 and (t.YFBMBH is null or t.YFBMBH=:YFBMBH)"_sql;
// T: every sub-sheet summed per line; the book quantity counts once, as each sub-sheet carries it.
const Sql kAllSubSheets
    = u"select 0 LSH000,s.YPPDPC,1 PDZDH0,s.YPNM00,max(s.YPBM00) YPBM00,max(s.YPMC00) YPMC00,max(s.YPGG00) YPGG00,"
      " s.PDDW00,max(s.JLPDDW) JLPDDW,s.ZHL000,max(s.JLZHL0) JLZHL0,s.CFWZMC,s.SCPH00,s.YPRKPC,s.PDDJ00,s.GJJ000,"
      " 0 PDLRSX,s.PDXH00,cast(null as numeric) PDSLKC,cast(null as numeric) PDJJSL,cast(null as numeric) PDYSSL,"
      " sum(s.SL) SL,s.ZMJLSL BOOK,sum(s.YKSL00) DIFF,"
      " round(sum(s.SL)*s.GJJ000/nullif(s.ZHL000,0),2) SJGJJE,round(sum(s.SL)*s.PDDJ00/nullif(s.ZHL000,0),2) SJLSJE,"
      " round(s.ZMJLSL*s.GJJ000/nullif(s.ZHL000,0),2) ZMGJJE,round(s.ZMJLSL*s.PDDJ00/nullif(s.ZHL000,0),2) ZMLSJE,"
      " cast(null as numeric) FCSL,cast(null as varchar) SCCJZW,cast(null as numeric) GHDWNM,"
      " row_number() over (order by s.CFWZMC,max(d.YLBH00),max(s.YPBM00)) ORD"
      " from (select t.*,case when t.SJSL00 is null and t.JLSJSL is null then null"
      " else coalesce(t.SJSL00,0)*coalesce(t.ZHL000,0)+coalesce(t.JLSJSL,0)*coalesce(nullif(t.JLZHL0,0),1) end SL"
      " from YF_YPPDMX_TEMP t where t.YPPDPC=:YPPDPC and (t.YFBMBH is null or t.YFBMBH=:YFBMBH)) s"
      " join BM_YD0000 d on d.YPNM00=s.YPNM00"
      " group by s.YPPDPC,s.CFWZMC,s.YPNM00,s.PDDW00,s.ZHL000,s.PDDJ00,s.GJJ000,s.ZMJLSL,s.LSLRSL,s.SCPH00,s.YPRKPC,"
      " s.PDXH00"_sql;
// F: the merged lines.
const Sql kFinalLines
    = u"select m.PDMXID LSH000,m.YPPDPC,1 PDZDH0,m.YPNM00,m.YPBM00,m.YPMC00,m.YPGG00,m.PDDW00,m.JLPDDW,m.ZHL000,"
      " m.JLZHL0,nvl(k.QWM000,' ') CFWZMC,m.SCPH00,m.YPRKPC,m.PDDJ00,m.GJJ000,0 PDLRSX,k.PDXH00,"
      " round(c.SL/coalesce(nullif(m.JLZHL0,0),1),3) PDSLKC,"
      " round(coalesce(m.SJSL00,0)*m.ZHL000/nullif(d.K2J000,0),3) PDJJSL,coalesce(m.JLSJSL,0) PDYSSL,"
      " c.SL,m.ZMJLSL BOOK,m.YKSL00 DIFF,"
      " coalesce(m.SJGJJE,round(c.SL*m.GJJ000/nullif(m.ZHL000,0),2)) SJGJJE,"
      " coalesce(m.SJLSJE,round(c.SL*m.PDDJ00/nullif(m.ZHL000,0),2)) SJLSJE,"
      " coalesce(m.ZMGJJE,round(m.ZMJLSL*m.GJJ000/nullif(m.ZHL000,0),2)) ZMGJJE,"
      " coalesce(m.ZMLSJE,round(m.ZMJLSL*m.PDDJ00/nullif(m.ZHL000,0),2)) ZMLSJE,"
      " cast(null as numeric) FCSL,cast(null as varchar) SCCJZW,cast(null as numeric) GHDWNM,"
      " m.ZMSL00 RZMSL,m.SJSL00 RSJSL,m.JLSJSL RJLSL,"
      " row_number() over (order by k.PDXH00,m.YPBM00) ORD"
      " from YF_YPPDMX m join YF_YPPD00 p on p.YPPDPC=m.YPPDPC join BM_YD0000 d on d.YPNM00=m.YPNM00"
      " left join YF_YPKCXX k on k.YFBMBH=p.YFBMBH and k.YPNM00=m.YPNM00"
      " cross join lateral (select coalesce(m.SJSL00,0)*coalesce(m.ZHL000,0)"
      "+coalesce(m.JLSJSL,0)*coalesce(nullif(m.JLZHL0,0),1) SL) c"
      " where m.YPPDPC=:YPPDPC"_sql;
// G: the merged lines summed per drug, prices and batch number, without the lines that are all 0.
const Sql kFinalByBatchHead
    = u"select 0 LSH000,f.YPPDPC,1 PDZDH0,f.YPNM00,max(f.YPBM00) YPBM00,max(f.YPMC00) YPMC00,max(f.YPGG00) YPGG00,"
      " f.PDDW00,max(f.JLPDDW) JLPDDW,f.ZHL000,max(f.JLZHL0) JLZHL0,max(f.CFWZMC) CFWZMC,f.SCPH00,0 YPRKPC,f.PDDJ00,"
      " f.GJJ000,0 PDLRSX,max(f.PDXH00) PDXH00,sum(f.PDSLKC) PDSLKC,sum(f.PDJJSL) PDJJSL,sum(f.PDYSSL) PDYSSL,"
      " sum(f.SL) SL,sum(f.BOOK) BOOK,sum(f.DIFF) DIFF,sum(f.SJGJJE) SJGJJE,sum(f.SJLSJE) SJLSJE,"
      " sum(f.ZMGJJE) ZMGJJE,sum(f.ZMLSJE) ZMLSJE,cast(null as numeric) FCSL,cast(null as varchar) SCCJZW,"
      " cast(null as numeric) GHDWNM,row_number() over (order by max(f.YPBM00)) ORD from ("_sql;
// A line is left out only when the book quantity and all three raw quantities are null or 0. A
// line with 5 on the books and 0 counted stays, since its difference has to show. YPRKPC is not in
// the grouping, so lines that differ only there are added up.
const Sql kFinalByBatchTail
    = u") f where not (coalesce(f.BOOK,0)=0 and coalesce(f.RZMSL,0)=0 and coalesce(f.RSJSL,0)=0"
      " and coalesce(f.RJLSL,0)=0) group by f.YPPDPC,f.YPNM00,f.PDDW00,f.ZHL000,f.PDDJ00,f.GJJ000,f.SCPH00"_sql;
// S: the stock taken at the merge, with the consumption booked since (XHL "1"); a row is its batch's.
const Sql kSnapshot
    = u"select s.KCLSH0 LSH000,s.YPPDPC,1 PDZDH0,s.YPNM00,d.YPBM00,d.YPMC00,d.YPGG00,d.KCDW00 PDDW00,d.ZJJLDW JLPDDW,"
      " d.K2J000 ZHL000,d.ZJJL2J JLZHL0,' ' CFWZMC,s.SCPH00,s.YKRKPC YPRKPC,s.LSDJ00 PDDJ00,s.GJDJ00 GJJ000,"
      " 0 PDLRSX,k.PDXH00,round(c.SL/coalesce(nullif(d.ZJJL2J,0),1),2) PDSLKC,floor(c.SL/nullif(d.K2J000,0)) PDJJSL,"
      " round(mod(c.SL,nullif(d.K2J000,0))/coalesce(nullif(d.ZJJL2J,0),1),2) PDYSSL,"
      " c.SL,s.SJKCSL BOOK,s.YKSL00 DIFF,"
      " coalesce(s.SJGJJE,round(c.SL*s.GJDJ00/nullif(d.K2J000,0),2)) SJGJJE,"
      " coalesce(s.SJLSJE,round(c.SL*s.LSDJ00/nullif(d.K2J000,0),2)) SJLSJE,"
      " coalesce(s.ZMGJJE,round(s.SJKCSL*s.GJDJ00/nullif(d.K2J000,0),2)) ZMGJJE,"
      " coalesce(s.ZMLSJE,round(s.SJKCSL*s.LSDJ00/nullif(d.K2J000,0),2)) ZMLSJE,"
      " case when :XHL='1' then coalesce((select sum(x.FCJLSL) from VW_YF_YPPDXHL x where x.yfbmbh=s.YFBMBH"
      " and x.YPNM00=s.YPNM00 and x.JZRQ00>=p.ZDHBRQ and x.JZRQ00||x.JZSJ00>=p.ZDHBRQ||p.ZDHBSJ),0) end FCSL,"
      " r.SCCJZW,(select h.GHDWNM from YK_YPRKD0 h where h.RKDH00=r.RKDH00) GHDWNM,"
      " row_number() over (order by d.YPBM00,s.YKRKPC) ORD"
      " from YF_PDKCMX s join YF_YPPD00 p on p.YPPDPC=s.YPPDPC join BM_YD0000 d on d.YPNM00=s.YPNM00"
      " left join YK_YPRKMX r on r.YPRKPC=s.YKRKPC"
      " left join YF_YPKCXX k on k.YFBMBH=s.YFBMBH and k.YPNM00=s.YPNM00"
      " cross join lateral (select coalesce(s.SJKCSL,0)+coalesce(s.YKSL00,0) SL) c"
      " where s.YPPDPC=:YPPDPC"_sql;

// Moves a column to a place in a band; the band's other columns close up behind it.
void MoveToBand(TDataGrid* grid, TGridColumn* column, int band, int position)
{
    // The moving column is kept out of both lists, then each band is numbered again from 0. With
    // target places 0, 1 and 2 and position 1, the new column gets 1 and the former 1 and 2 become
    // 2 and 3. For a move inside one band both lists hold the same columns, and the numbering of
    // the target list, done last, is the one that stays.
    QList<TGridColumn*> old, target;
    for (TGridColumn* c : grid->Columns()) {
        if (c == column)
            continue;
        if (c->BandIndex == column->BandIndex)
            old << c;
        if (c->BandIndex == band)
            target << c;
    }
    auto byPlace = [](const TGridColumn* a, const TGridColumn* b) { return a->ColIndex < b->ColIndex; };
    std::stable_sort(old.begin(), old.end(), byPlace);
    for (int i = 0; i < old.size(); ++i)
        old[i]->ColIndex = i;
    std::stable_sort(target.begin(), target.end(), byPlace);
    // A place beyond the end means append and a negative one means the front: position 6 in a band
    // of four columns becomes 4, and -1 becomes 0. ArrangeLineColumns can therefore pass on a
    // place read from a table.
    target.insert(std::clamp(position, 0, int(target.size())), column);
    column->BandIndex = band;
    for (int i = 0; i < target.size(); ++i)
        target[i]->ColIndex = i;
    grid->ColumnsChanged();
}

} // namespace

// ConnectHandlers comes last because it uses the buttons and queries that BuildLineGrid and
// BuildButtons create. No sheet is loaded here; that waits for FormShow.
TfrmYK_YPPDGL::TfrmYK_YPPDGL(QWidget* parent)
    : TBaseDLLForm(parent, u"药品盘点管理"_s, {1100, 700})
{
    grpDate = Named<QGroupBox>(u"grpDate"_s, u"盘点日期"_s, pnlBaseFormContainer);
    cxDEBegin = Named<QDateEdit>(u"cxDEBegin"_s, grpDate);
    cxDEBegin->setCalendarPopup(true);
    cxDEEnd = Named<QDateEdit>(u"cxDEEnd"_s, grpDate);
    cxDEEnd->setCalendarPopup(true);
    auto* dates = new QVBoxLayout(grpDate);
    dates->addWidget(cxDEBegin);
    dates->addWidget(cxDEEnd);

    cxTVYPPDD = new TTreeView(pnlBaseFormContainer, u"cxTVYPPDD"_s);
    // A hidden template for the state groups: BuildSheetTree copies its top nodes, in this order,
    // each with its state code as data. A sheet whose state has no group here is not put into the
    // visible tree.
    cxTVYPPDD_BAK = new TTreeView(pnlBaseFormContainer, u"cxTVYPPDD_BAK"_s);
    cxTVYPPDD_BAK->hide();
    const std::pair<QString, QString> groups[] = {{u"0"_s, u"新开单"_s}, {u"1"_s, u"待录入"_s}, {u"2"_s, u"待确认"_s},
        {u"3"_s, u"已确认"_s}, {u"4"_s, u"已作废"_s}};
    for (const auto& [code, text] : groups)
        cxTVYPPDD_BAK->AddChild(nullptr, text, code);

    QueryYPPD = NewQuery(this, u"QueryYPPD"_s);
    cxGrid_YPPDD = new TcxGridDBTableView(pnlBaseFormContainer, u"cxGrid_YPPDD"_s);
    cxGrid_YPPDD->SetDataSet(QueryYPPD);
    const std::tuple<QString, QString, int> listColumns[] = {{u"YPPDPC"_s, u"盘点单号"_s, 80},
        {u"PDRQSJ"_s, u"开单日期时间"_s, 130}, {u"JBRXM0"_s, u"开单人"_s, 90}, {u"PDFSMC"_s, u"盘点方式"_s, 60},
        {u"SFTZYW"_s, u"是否停止业务"_s, 80}, {u"PDLXMC"_s, u"盘点类型"_s, 60}, {u"QRRXM0"_s, u"确认人"_s, 90},
        {u"QRRQSJ"_s, u"确认时间"_s, 130}, {u"ZMLSJE"_s, u"账面零售金额"_s, 90}, {u"SJLSJE"_s, u"实盘零售金额"_s, 90},
        {u"YKLSJE"_s, u"盈亏零售金额"_s, 90}, {u"ZMGJJE"_s, u"账面购进金额"_s, 90},
        {u"SJGJJE"_s, u"实盘购进金额"_s, 90}, {u"YKGJJE"_s, u"盈亏购进金额"_s, 90}, {u"ZDHBSJ"_s, u"待确认时间"_s, 80},
        {u"SFQCJZ"_s, u"是否期初建账"_s, 80}};
    for (const auto& [field, caption, width] : listColumns)
        cxGrid_YPPDD->AddColumn(u"col"_s + field, field, caption, width)->ReadOnly = true;

    BuildLineGrid();
    QWidget* strip = BuildButtons();
    LayOutTreePage(pnlBaseFormContainer, grpDate, cxTVYPPDD, {cxGrid_YPPDD, cxGrid_PDMX}, strip);

    cxGrid_YPPDD->installEventFilter(this);
    cxGrid_PDMX->installEventFilter(this);

    ConnectHandlers();
}

void TfrmYK_YPPDGL::BuildLineGrid()
{
    QueryPDMX = NewQuery(this, u"QueryPDMX"_s);
    auto* lineGrid = new TCountLineGrid(pnlBaseFormContainer);
    cxGrid_PDMX = lineGrid;
    cxGrid_PDMX->SetDataSet(QueryPDMX);
    cxGrid_PDMX->SetShowRowNumbers(true);
    cxGrid_PDMX->SetFooterVisible(true);
    // Enter goes through OnEnter to CountGridEnter, which picks the next column itself, so the
    // grid's own step has to be off.
    cxGrid_PDMX->EnterMovesToNextColumn = false;
    // Other code reaches the bands by number, through Bands().at and the band column of
    // kLineColumns. A band inserted or removed here shifts all those numbers.
    for (const QString& caption : {QString(), QString(), u"盘点数量大单位"_s, u"盘点数量小单位"_s, u"单价"_s,
             u"账面金额"_s, u"实点金额"_s, u"盈亏"_s, QString()})
        cxGrid_PDMX->AddBand(caption);
    for (const TCountLineColumn& c : kLineColumns) {
        TGridColumn* column = cxGrid_PDMX->AddColumn(c.name, c.field, c.caption, c.width);
        column->BandIndex = c.band;
        column->ColIndex = c.position;
        column->ReadOnly = true;
    }
    cxGrid_PDMX->ColumnsChanged();
    // These are the only columns that are not read-only, and PDSLKC is hidden right after. The
    // operator types PDJJSL and PDYSSL, and QueryPDMXRecordChanged derives PDSLKC from them.
    // Whether typing is possible at all is decided for each view by SetEditable in LoadSheetLines.
    for (const char16_t* field : {u"PDSLKC", u"PDJJSL", u"PDYSSL"})
        LineColumn(QString::fromUtf16(field))->ReadOnly = false;
    LineColumn(u"PDSLKC"_s)->SetVisible(false);
    // Looked up by its full object name, because LineColumn with its field JLPDDW would return the
    // other unit column.
    cxGrid_PDMX->findChild<TGridColumn*>(u"cxGrid_PDMXPDSLKCDW"_s)->SetVisible(false);
    for (const char16_t* field : {u"ZMGJJE", u"ZMLSJE", u"SJGJJE", u"SJLSJE", u"C_YKGJJE", u"C_YKLSJE"}) {
        TGridColumn* column = LineColumn(QString::fromUtf16(field));
        column->FooterKind = TFooterKind::Sum;
        column->FooterFormat = u"0.00"_s;
    }
    LineColumn(u"YPGG00"_s)->FooterKind = TFooterKind::Count;
    // The entry cells are white while the view can be edited and grey otherwise. YKZSL0 is a text
    // with units, not a number, so its sign is read from the first character: a minus gives red,
    // an empty text or a leading 0 keeps the normal colour, and the rest is blue.
    cxGrid_PDMX->OnGetCellColors = [this](int record, TGridColumn* column, QColor& background, QColor& text) {
        const QString field = column->FieldName();
        if (field == u"PDSLKC" || field == u"PDJJSL" || field == u"PDYSSL") {
            background = cxGrid_PDMX->Editable() ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0);
            return;
        }
        if (field != u"YKZSL0")
            return;
        const QString value = QueryPDMX->AsStringAt(record, QueryPDMX->FieldIndex(field)).trimmed();
        if (value.startsWith(u'-'))
            text = QColor(Qt::red);
        else if (!value.isEmpty() && !value.startsWith(u'0'))
            text = QColor(Qt::blue);
    };
    lineGrid->OnEnter = [this] { RunGuarded([this] { CountGridEnter(); }); };
}

QWidget* TfrmYK_YPPDGL::BuildButtons()
{
    auto* strip = new QWidget(pnlBaseFormContainer);
    auto* buttons = new QVBoxLayout(strip);
    AddStripButtons(strip, buttons,
        {{&TBtnRefresh, u"TBtnRefresh"_s, u"查询(&R)"_s}, {&TBtnSave, u"TBtnSave"_s, u"发送(&S)"_s},
            {&TBtnNew, u"TBtnNew"_s, u"新开(&N)"_s}, {&TBtnDelete, u"TBtnDelete"_s, u"删除整单(&D)"_s},
            {&TBtnIns, u"TBtnIns"_s, u"增加药品"_s}, {&TBtnDel, u"TBtnDel"_s, u"删除药品"_s},
            {&TBtnLocate, u"TBtnLocate"_s, u"定位(&L)"_s}, {&cxbtnFilter, u"cxbtnFilter"_s, u"过滤(&F)"_s},
            {&cxbtnRestore, u"cxbtnRestore"_s, u"还原(&Z)"_s}, {&cxButton3, u"cxButton3"_s, u"列选择"_s},
            {&TBtnPrint, u"TBtnPrint"_s, u"盘点打印"_s}, {&TBtnExp, u"TBtnExp"_s, u"导出"_s},
            {&TBtnYQR, u"TBtnYQR"_s, u"预确认(&Y)"_s}, {&TBtnSave_YQR, u"TBtnSave_YQR"_s, u"保存(&C)"_s},
            {&TBtn_DQALPD, u"TBtn_DQALPD"_s, u"艾隆盘点"_s}, {&TBtn_DQQCFKC, u"TBtn_DQQCFKC"_s, u"读取全成分"_s},
            {&btnFR3DY, u"btnFR3DY"_s, u"打印"_s}, {&TBtnCancel, u"TBtnCancel"_s, u"退出"_s}});
    auto* exportMenu = new QMenu(TBtnExp);
    QAction* export2 = exportMenu->addAction(u"导出2"_s);
    // ConnectHandlers finds this action by its object name, so the two names must stay the same.
    export2->setObjectName(u"N2"_s);
    AttachButtonMenu(TBtnExp, exportMenu);
    // TBtnYQR and btnFR3DY are shown later by cxTVYPPDDClick for the nodes they belong to.
    for (QPushButton* hidden : {TBtnYQR, TBtnSave_YQR, btnFR3DY})
        hidden->hide();
    cxCB_TZYW = Named<QCheckBox>(u"cxCB_TZYW"_s, u"暂停业务"_s, strip);
    cxCB_TZYW->hide();
    buttons->addWidget(cxCB_TZYW);
    buttons->addStretch();
    return strip;
}

void TfrmYK_YPPDGL::ConnectHandlers()
{
    QAction* export2 = TBtnExp->findChild<QAction*>(u"N2"_s);
    cxTVYPPDD->OnClick = [this](TTreeNode* node) { cxTVYPPDDClick(node); };
    connect(TBtnRefresh, &QPushButton::clicked, this, Guarded([this] {
        AskSavePendingEdits();
        // The sheet number is taken before the refresh, because mode "1" clears the tree and with
        // it the node data that info points to. A group node has an empty number, and then the
        // refresh picks the first sheet of the list.
        TPDDInfo* info = SelectedInfo();
        RefreshSheets(info ? info->SheetNo : ListField(u"YPPDPC"_s), u"1"_s);
    }));
    connect(TBtnSave, &QPushButton::clicked, this, Guarded([this] { TBtnSaveClick(); }));
    connect(TBtnNew, &QPushButton::clicked, this, Guarded([this] { TBtnNewClick(); }));
    connect(TBtnDelete, &QPushButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnIns, &QPushButton::clicked, this, Guarded([this] { TBtnInsClick(); }));
    connect(TBtnYQR, &QPushButton::clicked, this, Guarded([this] { TBtnYQRClick(); }));
    connect(TBtnDel, &QPushButton::clicked, this, Guarded([this] { TBtnDelClick(); }));
    connect(TBtnLocate, &QPushButton::clicked, this, Guarded([this] { TBtnLocateClick(); }));
    connect(TBtn_DQALPD, &QPushButton::clicked, this, Guarded([this] { TBtn_DQALPDClick(); }));
    connect(TBtn_DQQCFKC, &QPushButton::clicked, this, Guarded([this] { TBtn_DQQCFKCClick(); }));
    connect(QueryPDMX, &Query::RecordChanged, this,
        [this](int record) { RunGuarded([this, record] { QueryPDMXRecordChanged(record); }); });
    connect(TBtnPrint, &QPushButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExp, &QPushButton::clicked, this, Guarded([this] { TBtnExpClick(); }));
    connect(export2, &QAction::triggered, this, Guarded([this] { Export2Click(); }));
    connect(btnFR3DY, &QPushButton::clicked, this, Guarded([this] { btnFR3DYClick(); }));
    connect(cxbtnFilter, &QPushButton::clicked, this, Guarded([this] { FilterClick(); }));
    connect(cxbtnRestore, &QPushButton::clicked, this, Guarded([this] { RestoreClick(); }));
    connect(cxButton3, &QPushButton::clicked, this, Guarded([this] { ShowCxColumnChooser(cxGrid_PDMX, this); }));
    connect(TBtnCancel, &QPushButton::clicked, this, [this] { CloseForm(); });
    connect(QueryYPPD, &Query::CurrentChanged, this, Guarded([this] {
        // Opening or filtering the list moves its current row. While loadingLines_ is set those
        // moves load nothing, and the code that set the flag loads the lines once at the end.
        if (!loadingLines_)
            LoadSheetLines(ListField(u"YPPDPC"_s), ListField(u"PDZT00"_s));
    }));
}

TfrmYK_YPPDGL::~TfrmYK_YPPDGL() = default;

void TfrmYK_YPPDGL::FormCreate()
{
    TBaseDLLForm::FormCreate();
}

void TfrmYK_YPPDGL::FormShow()
{
    TBaseDLLForm::FormShow();
    qtyWriteMode_ = GetSysParam(u"YF_YPPDGXH"_s, u"0"_s);
    entryCounter_ = 0;
    // The layout has to be arranged before the first refresh, since loading a node reads
    // layoutAsDesigned_ and measureBand_, which are set in there.
    ArrangeLineColumns();
    // The range runs from yesterday to today. It limits only the sheets of states "3" and "4", so
    // both edits stay disabled until a node of such a state is clicked.
    cxDEBegin->setDate(QDate::currentDate().addDays(-1));
    cxDEEnd->setDate(QDate::currentDate());
    cxDEBegin->setEnabled(false);
    cxDEEnd->setEnabled(false);
    RefreshSheets({}, u"1"_s);
    // Commas are put around both the list and the number so that only whole entries match: ",112,"
    // does not contain ",12,", so department 12 is not mistaken for 112.
    const QString cabinets = u","_s + GetSysParam(u"MZPY_SYBYJYF"_s, u"0"_s) + u',';
    TBtn_DQALPD->setVisible(cabinets.contains(u","_s + QString::number(CurDeptNo) + u','));
    const bool granules = CurDeptName.contains(u"配方颗粒"_s);
    TBtn_DQQCFKC->setVisible(CurDeptName.contains(u"中药"_s) || granules);
    if (granules)
        TBtn_DQQCFKC->setText(u"读取配方颗粒"_s);
}

void TfrmYK_YPPDGL::FormClose(TCloseAction& action)
{
    // The question has to come while both queries are open, because SaveCounts and
    // TBtnSave_YQRClick refuse to work on closed ones.
    AskSavePendingEdits();
    pendingCounts_.reset();
    QueryPDMX->Close();
    QueryYPPD->Close();
    TBaseDLLForm::FormClose(action);
}

bool TfrmYK_YPPDGL::eventFilter(QObject* watched, QEvent* event)
{
    // Pressing a filter button can take the focus out of the grid, so the last grid entered is
    // remembered for FilterClick and RestoreClick. The event is only observed and still goes to
    // the base class.
    if (event->type() == QEvent::FocusIn) {
        if (watched == cxGrid_YPPDD)
            focusedGrid_ = 1;
        else if (watched == cxGrid_PDMX)
            focusedGrid_ = 2;
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

QString TfrmYK_YPPDGL::ListField(const QString& name) const
{
    // A closed or empty list gives an empty text instead of a field access. LoadSheetLines relies
    // on this: an empty sheet number makes it close the lines.
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty())
        return {};
    return QueryYPPD->FieldByName(name).AsString();
}

bool TfrmYK_YPPDGL::SheetUnchanged(const QString& sheetNo, const QString& state) const
{
    // The state passed in is the one on the screen. When the sheet no longer has it, the operator
    // has already been warned on return and the caller only has to stop.
    if (SheetStillInState(sheetNo, state))
        return true;
    ShowWarning(CountSheetChangedText(sheetNo));
    return false;
}

bool TfrmYK_YPPDGL::ListedSheetUnchanged(QString& sheetNo, QString& state) const
{
    // With no sheet listed, the result is false without a message and both arguments keep their
    // values. Otherwise they are filled even when the check then fails.
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty())
        return false;
    state = ListField(u"PDZT00"_s);
    sheetNo = ListField(u"YPPDPC"_s);
    return SheetUnchanged(sheetNo, state);
}

TPDDInfo* TfrmYK_YPPDGL::SelectedInfo() const
{
    TTreeNode* node = cxTVYPPDD->Selected();
    return node ? node->DataAs<TPDDInfo>() : nullptr;
}

// A state of "%" stands for every state, and an empty or "0" number for every sheet. Sheets below
// state "3" come whatever their date, so open work cannot fall out of the range; the others must
// have PDRQ00 between the two date edits. A null PDZT00 is treated as "0".
void TfrmYK_YPPDGL::OpenSheetList(const QString& state, const QString& sheetNo)
{
    QueryYPPD->Close();
    QueryYPPD->SetSQL(
        u"select a.YPPDPC,substr(a.PDRQ00,1,4)::varchar2||'-'||substr(a.PDRQ00,5,2)::varchar2||'-'"
        "||substr(a.PDRQ00,7,2)::varchar2||' '||a.PDSJ00 PDRQSJ,"
        "(select g.ZWXM00||'/'||g.XKH000 from BM_YGBM00 g where g.YGBH00=a.JBRBH0) JBRXM0,"
        " case when coalesce(a.PDRS00,1)=1 then '单人' else '多人' end PDFSMC,a.SFTZYW,"
        " case a.PDFS00 when '0' then '按批次' when '1' then '按品种' when '2' then '按价格' end PDLXMC,"
        " (select g.ZWXM00||'/'||g.XKH000 from BM_YGBM00 g where g.YGBH00=a.QRRBH0) QRRXM0,"
        " case when a.QRRQ00 is null then '' else "
        "substr(a.QRRQ00,1,4)::varchar2||'-'||substr(a.QRRQ00,5,2)::varchar2||'-'"
        "||substr(a.QRRQ00,7,2)::varchar2||' '||a.QRSJ00 end QRRQSJ,"
        " a.ZMLSJE,a.SJLSJE,a.SJLSJE-a.ZMLSJE YKLSJE,a.ZMGJJE,a.SJGJJE,a.SJGJJE-a.ZMGJJE YKGJJE,a.ZDHBSJ,"
        " case when a.SFQCJZ='0' then '否' else '是' end SFQCJZ,a.PDRQ00,a.PDLB00,a.LBBH00,a.JXBH00,a.YLBH00,"
        " a.PDFS00,nvl(a.PDZT00,'0') PDZT00,coalesce(a.PDRS00,1) PDRS00,a.SFQR00"
        " from YF_YPPD00 a where a.YFBMBH=:YFBMBH and (a.YPPDPC=cast(:YPPDPC as numeric)"
        " or cast(:YPPDPC as numeric)=0) and (nvl(a.PDZT00,'0')=:PDZT00 or :PDZT00='%')"
        " and (nvl(a.PDZT00,'0')<'3' or (a.PDZT00>='3' and a.PDRQ00 between :PDKSRQ and :PDJSRQ))"
        " order by nvl(a.PDZT00,'0'),a.YPPDPC"_sql);
    QueryYPPD->ParamByName(u"YFBMBH"_s).SetAsInteger(CurDeptNo);
    QueryYPPD->ParamByName(u"YPPDPC"_s).SetAsString(sheetNo.isEmpty() ? u"0"_s : sheetNo);
    QueryYPPD->ParamByName(u"PDZT00"_s).SetAsString(state);
    QueryYPPD->ParamByName(u"PDKSRQ"_s).SetAsString(Ymd(cxDEBegin));
    QueryYPPD->ParamByName(u"PDJSRQ"_s).SetAsString(Ymd(cxDEEnd));
    QueryYPPD->Open();
}

// Mode "1" reads all sheets, builds the tree anew and selects the wanted sheet. That selection
// runs cxTVYPPDDClick, which calls this method again in mode "0", so a full refresh ends with the
// list narrowed to one node. Mode "0" leaves the tree alone and reloads only the list and the
// lines; its sheetNo counts only when no tree node is selected.
void TfrmYK_YPPDGL::RefreshSheets(const QString& sheetNo, const QString& mode)
{
    loadingLines_ = true;
    ClearCxTableFilter(cxGrid_YPPDD);
    if (mode == u"1") {
        OpenSheetList(u"%"_s, {});
        QString target = sheetNo;
        // Without a wanted sheet the first row is taken. The list is sorted by state and then by
        // number, so that is the lowest number in the lowest state present.
        if (target.isEmpty() && !QueryYPPD->IsEmpty()) {
            QueryYPPD->First();
            target = ListField(u"YPPDPC"_s);
        }
        loadingLines_ = false;
        BuildSheetTree(target);
        return;
    }
    TPDDInfo* info = SelectedInfo();
    if (!info && sheetNo.isEmpty()) {
        loadingLines_ = false;
        return;
    }
    // A sheet node lists just its own sheet, while a group node, which has no number, lists all
    // sheets of its state.
    if (info)
        OpenSheetList(info->State, info->SheetNo.isEmpty() ? u"0"_s : info->SheetNo);
    else
        OpenSheetList(u"%"_s, sheetNo);
    if (QueryYPPD->IsEmpty())
        QueryPDMX->Close();
    loadingLines_ = false;
    LoadSheetLines(ListField(u"YPPDPC"_s), ListField(u"PDZT00"_s));
}

// Reads the rows of QueryYPPD by index, without moving its current record. The list must have been
// opened for all states, as mode "1" of RefreshSheets does, or the other groups would come out
// empty.
void TfrmYK_YPPDGL::BuildSheetTree(const QString& sheetNo)
{
    loadingLines_ = true;
    cxTVYPPDD->BeginUpdate();
    cxTVYPPDD->Clear();
    QHash<QString, TTreeNode*> groups;
    for (int i = 0; i < cxTVYPPDD_BAK->topLevelItemCount(); ++i) {
        auto* source = static_cast<TTreeNode*>(cxTVYPPDD_BAK->topLevelItem(i));
        const QString code = std::any_cast<QString>(source->Data);
        // A group gets only its state. The empty sheet number is what later tells it from a sheet
        // node.
        TPDDInfo info;
        info.State = code;
        groups.insert(code, cxTVYPPDD->AddChild(nullptr, source->Text(), info));
    }
    const QStringList fields {
        u"PDZT00"_s, u"YPPDPC"_s, u"PDRQ00"_s, u"PDFS00"_s, u"PDRS00"_s, u"SFQR00"_s, u"SFTZYW"_s};
    QList<int> at;
    for (const QString& f : fields)
        at << QueryYPPD->FieldIndex(f);
    for (int r = 0; r < QueryYPPD->RecordCount(); ++r) {
        TPDDInfo sheet;
        sheet.State = QueryYPPD->AsStringAt(r, at[0]);
        sheet.SheetNo = QueryYPPD->AsStringAt(r, at[1]);
        sheet.CountDate = QueryYPPD->AsStringAt(r, at[2]);
        sheet.Method = QueryYPPD->AsStringAt(r, at[3]);
        const QString counters = QueryYPPD->AsStringAt(r, at[4]);
        sheet.Counters = counters.toInt();
        sheet.SubSheetNo = 1;
        sheet.Level = 1;
        sheet.Confirmed = QueryYPPD->AsStringAt(r, at[5]);
        sheet.Suspends = QueryYPPD->AsStringAt(r, at[6]);
        TTreeNode* group = groups.value(sheet.State);
        if (!group)
            continue;
        TTreeNode* node = cxTVYPPDD->AddChild(
            group, CountSheetNodeText(sheet.CountDate, sheet.Method, counters, sheet.SheetNo), sheet);
        node->ImageIndex = 87;
        // A child carries a full copy of the sheet's data, so a click on it needs no look at its
        // parent; only the sub-sheet number and the level differ.
        auto child = [&](const QString& text, int subSheet) {
            TPDDInfo info = sheet;
            info.SubSheetNo = subSheet;
            info.Level = 2;
            cxTVYPPDD->AddChild(node, text, info)->ImageIndex = 159;
        };
        // The state decides the second level. A sheet being counted by three counters gets the
        // children 1, 2 and 3, while one with a single counter gets none. A sheet awaiting
        // confirmation gets a child only when SFQR00 is "M". A confirmed one gets a child with
        // sub-sheet number 0, which ChooseCountView receives like any other number.
        if (sheet.State == u"1" && sheet.Counters > 1) {
            for (int k = 1; k <= sheet.Counters; ++k)
                child(u"盘点子单"_s + QString::number(k), k);
        } else if (sheet.State == u"2" && sheet.Confirmed == u"M") {
            child(u"预确认"_s + sheet.SheetNo, 1);
        } else if (sheet.State == u"3" && (sheet.Method == u"0" || sheet.Method == u"1" || sheet.Method == u"2")) {
            child(u"盘点子单0"_s, 0);
        }
    }
    cxTVYPPDD->expandAll();
    cxTVYPPDD->EndUpdate();
    loadingLines_ = false;
    if (sheetNo.isEmpty())
        return;
    TTreeNode* found = cxTVYPPDD->FindNode([&](TTreeNode* n) {
        const TPDDInfo* info = n->DataAs<TPDDInfo>();
        return info && info->SheetNo == sheetNo;
    });
    // The click handler is called directly after the selection, because it is what sets the
    // buttons and loads the list and lines of the node.
    if (found) {
        cxTVYPPDD->SetSelected(found);
        cxTVYPPDDClick(found);
    }
}

void TfrmYK_YPPDGL::cxTVYPPDDClick(TTreeNode* node)
{
    const TPDDInfo* info = node ? node->DataAs<TPDDInfo>() : nullptr;
    if (!info)
        return;
    // A save made here refreshes in mode "0", which does not rebuild the tree. That matters
    // because node and info are used further down and would not survive a rebuild.
    AskSavePendingEdits();
    if (cxTVYPPDD->Selected() != node)
        cxTVYPPDD->SetSelected(node);
    curNodeState_ = info->State;
    curSubSheetNo_ = QString::number(info->SubSheetNo);
    cxCB_TZYW->hide();
    cxCB_TZYW->setChecked(false);
    // The captions set below are more than text: TBtnNewClick, TBtnDeleteClick and SaveCounts
    // compare them to decide what to do, and TBtnSaveClick looks for "请求确认". A caption changed
    // here has to be changed there too.
    const QString s = curNodeState_;
    auto enable = [&](bool save, bool others, bool del) {
        TBtnSave->setEnabled(save);
        TBtnNew->setEnabled(others);
        TBtnDelete->setEnabled(del);
        TBtnIns->setEnabled(others);
        TBtnDel->setEnabled(others);
    };
    if (s == u"0") {
        TBtnSave->setText(u"发送(&S)"_s);
        TBtnNew->setText(u"新开(&N)"_s);
        TBtnDelete->setText(u"删除(&D)"_s);
        enable(true, true, true);
    } else if (s == u"1") {
        TBtnSave->setText(u"请求确认"_s);
        TBtnNew->setText(u"保存(&S)"_s);
        TBtnDelete->setText(u"作废(&C)"_s);
        enable(true, true, true);
        cxCB_TZYW->setVisible(info->Suspends == u"N");
        btnFR3DY->show();
    } else if (s == u"2") {
        // TBtnNew gets no text of its own in this state and the later ones; it is disabled and
        // keeps the text of the node clicked before.
        TBtnSave->setText(u"确认(&Q)"_s);
        TBtnDelete->setText(u"退回(&C)"_s);
        enable(true, false, true);
        if (info->Suspends == u"N") {
            cxCB_TZYW->show();
            // The box starts from the department's present FYBZ00 and is ticked when that is "3".
            // When the node has no number, the current row of the list supplies it.
            const QString flag = QueryFirstValue(u"select FYBZ00 from BM_BMBM00 where BMBH00=(select YFBMBH from"
                                                 " YF_YPPD00 where YPPDPC=:YPPDPC)"_sql,
                {{u"YPPDPC"_s, info->SheetNo.isEmpty() ? ListField(u"YPPDPC"_s) : info->SheetNo}});
            cxCB_TZYW->setChecked(flag == u"3");
        }
        btnFR3DY->hide();
    } else if (s == u"3") {
        TBtnSave->setText(u"确认(&Q)"_s);
        TBtnDelete->setText(u"退回(&C)"_s);
        enable(false, false, false);
        btnFR3DY->show();
    } else if (s == u"4") {
        TBtnSave->setText(u"确认(&Q)"_s);
        TBtnDelete->setText(u"恢复(&C)"_s);
        enable(false, false, true);
        btnFR3DY->hide();
    }
    const bool closed = s == u"3" || s == u"4";
    cxDEBegin->setEnabled(closed);
    cxDEEnd->setEnabled(closed);
    // State "3" shows all of these columns; state "2" shows only ZDHBSJ out of them.
    for (const QString& field : kConfirmedColumns)
        cxGrid_YPPDD->ColumnByField(field)->SetVisible(s == u"3" || (s == u"2" && field == u"ZDHBSJ"));
    // Only the child node under a sheet awaiting confirmation with SFQR00 "M" counts as the
    // pre-confirmation view. It shows the book figures as a confirmed sheet does and, unless the
    // layout is fixed, the consumption column as well.
    const bool preConfirmView = info->Level == 2 && s == u"2" && info->Confirmed == u"M";
    ShowBookFigureBands(s == u"3" || preConfirmView);
    if (!layoutAsDesigned_)
        LineColumn(u"FCSLXX"_s)->SetVisible(preConfirmView);
    // Bands 1 and 4 are filled by ArrangeLineColumns only when measureBand_ is off. This has to
    // follow ShowBookFigureBands, which may just have switched band 1 on.
    cxGrid_PDMX->Bands().at(4)->SetVisible(!measureBand_);
    if (measureBand_)
        cxGrid_PDMX->Bands().at(1)->SetVisible(false);
    TBtnYQR->setVisible(info->Level == 1 && s == u"2" && info->Confirmed == u"N");
    // Loading comes last, when the state fields and columns are set. It must be mode "0": mode "1"
    // would rebuild the tree and click a node again, and so come back here without end.
    RefreshSheets({}, u"0"_s);
}

void TfrmYK_YPPDGL::LoadSheetLines(const QString& sheetNo, const QString& state)
{
    ClearCxBandedFilter(cxGrid_PDMX);
    subSheetView_ = u"0"_s;
    // The remembered keys belong to the lines that are about to be replaced.
    correctedBatches_.clear();
    if (sheetNo.isEmpty()) {
        QueryPDMX->Close();
        return;
    }
    // Without a node, or on a group node with level 0, the tree describes no single sheet. The
    // number of counters and the method then come from the current list row, and sub-sheet 1 is
    // assumed.
    const TPDDInfo* info = SelectedInfo();
    const int level = info ? info->Level : 0;
    const int counters = info && level > 0 ? info->Counters : ListField(u"PDRS00"_s).toInt();
    const int subSheet = info && level > 0 ? info->SubSheetNo : 1;
    const QString method = info && level > 0 ? info->Method : ListField(u"PDFS00"_s);
    view_ = ChooseCountView(state, level, counters, subSheet, method, info ? info->Confirmed : QString());
    // For a sheet with PDFS00 "0" the batch number moves up among the drug columns, to the fifth
    // place of band 0. The test on the band avoids moving it again at the next load; it is not
    // moved back for other sheets.
    if (ListField(u"PDFS00"_s) == u"0") {
        TGridColumn* batch = LineColumn(u"SCPH00"_s);
        if (batch->BandIndex != 0)
            MoveToBand(cxGrid_PDMX, batch, 0, 4);
    }
    QVariantMap params {{u"YPPDPC"_s, sheetNo}};
    Sql sql = kLineHead;
    // Each view binds only the parameters its own statement contains. FinalByBatch puts the whole
    // kFinalLines statement between a head and a tail as a subselect, so a change to kFinalLines
    // reaches both views.
    switch (view_.View) {
    case TCountView::OneSubSheet:
        sql += kOneSubSheet;
        params.insert(u"PDZDH0"_s, view_.SubSheet);
        params.insert(u"YFBMBH"_s, CurDeptNo);
        break;
    case TCountView::AllSubSheets:
        sql += kAllSubSheets;
        params.insert(u"YFBMBH"_s, CurDeptNo);
        break;
    case TCountView::FinalLines:
        sql += kFinalLines;
        break;
    case TCountView::FinalByBatch:
        sql += kFinalByBatchHead + kFinalLines + kFinalByBatchTail;
        break;
    case TCountView::Snapshot:
        sql += kSnapshot;
        params.insert(u"XHL"_s, view_.PreConfirm ? u"1"_s : u"0"_s);
        break;
    }
    sql += kLineTail;
    subSheetView_ = view_.SubSheetView ? u"1"_s : u"0"_s;
    // While the flag is set QueryPDMXRecordChanged ignores what the query reports, so filling the
    // grid is not taken for typing and does not mark the sheet as unsaved.
    loadingEntries_ = true;
    ReopenQuery(QueryPDMX, sql, params);
    loadingEntries_ = false;
    cxGrid_PDMX->SetEditable(view_.Editable);
    // Band 2 with its entry columns and the measure-unit band 3 take turns: band 3 can appear only
    // in a view without entry and only when the system parameter asks for it. A layout kept as
    // designed is not touched.
    if (!layoutAsDesigned_) {
        cxGrid_PDMX->Bands().at(2)->SetVisible(view_.EntryColumns);
        for (const char16_t* name :
            {u"cxGrid_PDMXPDJJSL", u"cxGrid_PDMXPDDW00", u"cxGrid_PDMXPDYSSL", u"cxGrid_PDMXJLPDDW"})
            cxGrid_PDMX->findChild<TGridColumn*>(QString::fromUtf16(name))->SetVisible(view_.EntryColumns);
        cxGrid_PDMX->Bands().at(3)->SetVisible(!view_.EntryColumns && measureBand_);
    }
    cxGrid_PDMX->viewport()->update();
}

TGridColumn* TfrmYK_YPPDGL::LineColumn(const QString& field) const
{
    // This works only for columns named "cxGrid_PDMX" plus the field in kLineColumns. Callers use
    // the result without a null test, so a renamed column would break them.
    return cxGrid_PDMX->findChild<TGridColumn*>(u"cxGrid_PDMX"_s + field);
}

void TfrmYK_YPPDGL::ArrangeLineColumns()
{
    layoutAsDesigned_ = GetSysParam(u"YF_YPPDGL"_s, u"N"_s) == u"Y";
    measureBand_ = GetSysParam(u"YF_YPPDSFXSXDWSL"_s, u"0"_s) == u"1";
    if (!layoutAsDesigned_) {
        // The emptiness test is needed because contains() is true for an empty text; without it a
        // department with no kind would be treated as one for materials.
        const bool materials = !CurDeptKind.isEmpty() && QStringLiteral("kj").contains(CurDeptKind);
        // The captions are changed in place, so "删除药品" reads "删除物资" from then on.
        if (materials) {
            for (QPushButton* b : findChildren<QPushButton*>())
                b->setText(b->text().replace(u"药品"_s, u"物资"_s));
        }
        LineColumn(u"CFWZMC"_s)->SetVisible(!materials);
        LineColumn(u"PDXH00"_s)->SetVisible(!materials);
        LineColumn(u"SCCJZW"_s)->SetVisible(true);
        LineColumn(u"GHDWMC"_s)->SetVisible(materials);
        if (materials) {
            LineColumn(u"SCCJZW"_s)->SetWidth(150);
            LineColumn(u"GHDWMC"_s)->SetWidth(150);
        }
    }
    // The order of the calls counts. Band 4 starts out empty, so the purchase price has to take
    // place 0 before the retail price can take place 1; the other way round, MoveToBand would
    // clamp the retail price to 0 and the purchase price would then push in front of it. Bands 0
    // and 1 follow the same pattern, with the counted quantity appended behind the six columns of
    // band 0.
    if (!measureBand_) {
        MoveToBand(cxGrid_PDMX, LineColumn(u"SJSLKC"_s), 0, 6);
        MoveToBand(cxGrid_PDMX, LineColumn(u"ZMSL00"_s), 1, 0);
        MoveToBand(cxGrid_PDMX, LineColumn(u"YKZSL0"_s), 1, 1);
        MoveToBand(cxGrid_PDMX, LineColumn(u"GJJ000"_s), 4, 0);
        MoveToBand(cxGrid_PDMX, LineColumn(u"PDDJ00"_s), 4, 1);
    }
    // A dictionary entry can place the count number. Both values count from 1, so band 1 and place
    // 3 mean band 0 and its third column; band values other than 1 and 2 change nothing. It runs
    // after the moves above because the place refers to the bands as they stand then.
    try {
        Query place(u"select BH0001,BH0002 from BM_TYZD00 where ZDMC00='药房系统个性化字段排列'"
                    " and BH0000='frmYK_YPPDGL_PDXH00' and YXBZ00='1'"_sql);
        place.Open();
        const int band = place.IsEmpty() ? 0 : place.Fields(0).AsString().trimmed().toInt();
        if (band == 1 || band == 2)
            MoveToBand(cxGrid_PDMX, LineColumn(u"PDXH00"_s), band - 1, place.Fields(1).AsString().toInt() - 1);
    } catch (const DbError&) {
        // The column stays where the layout put it.
    }
    // The book figures start hidden; a click on a node, including the one made by the first
    // refresh, decides whether they show.
    ShowBookFigureBands(false);
}

void TfrmYK_YPPDGL::ShowBookFigureBands(bool show)
{
    if (layoutAsDesigned_)
        return;
    // These hold the book and difference quantities, once ArrangeLineColumns has moved them to
    // band 1, then the book amounts and the difference amounts. Band 6 with the counted amounts is
    // not switched here.
    for (const int band : {1, 5, 7})
        cxGrid_PDMX->Bands().at(band)->SetVisible(show);
}

// Works out the total of a line from the whole units and the rest typed into it, and marks the
// sheet as having unsaved work. loadingEntries_ shuts out changes made by a load or a delete, and
// selfEdit_ the ones made by the Post further down, which would otherwise call this method again.
void TfrmYK_YPPDGL::QueryPDMXRecordChanged(int record)
{
    if (loadingEntries_ || selfEdit_ || !QueryPDMX->Active() || record < 0 || record >= QueryPDMX->RecordCount())
        return;
    const QString whole = QueryPDMX->AsStringAt(record, QueryPDMX->FieldIndex(u"PDJJSL"_s));
    const QString rest = QueryPDMX->AsStringAt(record, QueryPDMX->FieldIndex(u"PDYSSL"_s));
    const double measurePerStock = QueryPDMX->ValueAt(record, QueryPDMX->FieldIndex(u"K2ZJJL"_s)).toDouble();
    const QString total = CountEntryTotal(whole, rest, measurePerStock);
    const QString before = QueryPDMX->AsStringAt(record, QueryPDMX->FieldIndex(u"PDSLKC"_s));
    const QString state = ListField(u"PDZT00"_s);
    if (state == u"1")
        countEditing_ = true;
    else if (state == u"2") {
        preConfirmEditing_ = true;
        // Each corrected row is noted once by its LSH000; TBtnSave_YQRClick writes only the rows
        // noted here.
        const QString batch = QueryPDMX->AsStringAt(record, QueryPDMX->FieldIndex(u"LSH000"_s));
        if (!correctedBatches_.contains(batch))
            correctedBatches_ << batch;
    }
    // With no total now and none before there is nothing to write into the row. The marks above
    // are already set, so leaving here does not lose them.
    if (total.isEmpty() && before.isEmpty())
        return;
    selfEdit_ = true;
    // Edit works on the current record, so the cursor goes to the changed row and back afterwards.
    // RecNo counts from 1 and record from 0: record 4 is RecNo 5.
    const int at = QueryPDMX->RecNo();
    QueryPDMX->SetRecNo(record + 1);
    QueryPDMX->Edit();
    if (total.isEmpty()) {
        QueryPDMX->FieldByName(u"PDSLKC"_s).Clear();
    } else {
        // The counter numbers the entries in the order they are typed, beginning with 1 after the
        // form is shown. Typing a line again gives it a new, higher number, while clearing a line
        // uses none up.
        entryCounter_ += 1;
        QueryPDMX->FieldByName(u"PDLRSX"_s).SetValue(entryCounter_);
        QueryPDMX->FieldByName(u"PDSLKC"_s).SetAsString(total);
    }
    QueryPDMX->Post();
    if (at > 0 && at != record + 1)
        QueryPDMX->SetRecNo(at);
    selfEdit_ = false;
}

QList<TCountEntry> TfrmYK_YPPDGL::ShownEntries() const
{
    QList<TCountEntry> lines;
    if (!QueryPDMX->Active())
        return lines;
    auto at = [this](int r, const char16_t* field) {
        return QueryPDMX->AsStringAt(r, QueryPDMX->FieldIndex(QString::fromUtf16(field)));
    };
    // The values are assigned by position, so their order must match the members of TCountEntry.
    // Lines without a count are included too; the receiver has to sort them out.
    for (int r = 0; r < QueryPDMX->RecordCount(); ++r)
        lines << TCountEntry {at(r, u"LSH000"), at(r, u"YPPDPC"), at(r, u"PDJJSL"), at(r, u"PDYSSL"), at(r, u"PDSLKC"),
            at(r, u"SJSLKC"), at(r, u"PDLRSX")};
    return lines;
}

void TfrmYK_YPPDGL::LocateLine(const QString& field, const QString& value)
{
    // An empty value means that no row was remembered. When the row is not found the focus stays
    // where it was; otherwise the cursor stands on PDJJSL, ready for typing.
    if (value.isEmpty() || !QueryPDMX->Active())
        return;
    if (QueryPDMX->Locate(field, {value})) {
        cxGrid_PDMX->setFocus();
        cxGrid_PDMX->SetCol(cxGrid_PDMX->ColumnIndexOfField(u"PDJJSL"_s));
    }
}

// The counts typed into the shown sub-sheet are written; "commit" also keeps a cabinet read waiting for it.
bool TfrmYK_YPPDGL::SaveCounts()
{
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty() || !QueryPDMX->Active())
        return false;
    const bool everyCounted = GetSysParam(u"YF_YPPDWLR"_s, u"N"_s) == u"K";
    const QString sheetNo = ListField(u"YPPDPC"_s);
    if (CheckSheetEditable(sheetNo))
        return false;
    // The key of the row is kept rather than its number, since the refresh after the save reopens
    // the query and the cursor is lost.
    const QString remembered = QueryPDMX->IsEmpty() ? QString() : QueryPDMX->FieldByName(u"LSH000"_s).AsString();
    const TCountSave save = SaveCountEntries(ShownEntries(), CurDeptNo, qtyWriteMode_ == u"1", everyCounted);
    // The three results that follow all return before the pending read and countEditing_ are
    // touched, so the typed counts stay on screen and a cabinet read goes on waiting.
    if (save.Result == TCountSave::Uncounted) {
        ShowMsg(save.Message);
        return false;
    }
    if (save.Result == TCountSave::Locked) {
        ShowWarning(save.Message);
        return false;
    }
    if (save.Result == TCountSave::Failed) {
        ShowError(u"执行语句错误！错误信息:"_s + save.Message);
        ShowError(u"保存失败"_s);
        LocateLine(u"LSH000"_s, remembered);
        return false;
    }
    // The waiting read is saved only after the typed counts have been accepted. Releasing the
    // object makes BeginRead start with a new one next time.
    if (pendingCounts_) {
        pendingCounts_->Save();
        pendingCounts_.reset();
    }
    countEditing_ = false;
    ShowMsg(u"保存成功!"_s);
    RefreshSheets(sheetNo, u"0"_s);
    if (TBtnNew->text() == u"保存(&S)")
        LocateLine(u"LSH000"_s, remembered);
    return true;
}

// The result is true in every case: after Yes and after No alike the caller goes on, so this is
// not a way to cancel. Typed counts are asked about first, and pre-confirmation corrections only
// when no counts are pending. Both marks stand for work that exists only in the line query or in
// the pending read.
bool TfrmYK_YPPDGL::AskSavePendingEdits()
{
    if (countEditing_) {
        if (ConfirmYesNoWarning(u"盘点数据正在录入中，切换数据之前是否进行保存?"_s, 1)) {
            SaveCounts();
        } else {
            // The waiting read is dropped before the reload, so that the lines do not come back
            // with the counts it had brought.
            if (pendingCounts_) {
                pendingCounts_->Drop();
                pendingCounts_.reset();
            }
            // The typed entries are dropped with the lines they were typed into.
            ReloadLines();
        }
        countEditing_ = false;
    } else if (preConfirmEditing_) {
        if (ConfirmYesNoWarning(u"\"预确认\"数据正在修改中，切换数据之前是否进行保存?"_s, 1))
            TBtnSave_YQRClick();
        else
            ReloadLines();
        preConfirmEditing_ = false;
    }
    return true;
}

void TfrmYK_YPPDGL::ReloadLines()
{
    // The list row does not change here; the flag keeps its change handler from starting a second
    // load.
    loadingLines_ = true;
    LoadSheetLines(ListField(u"YPPDPC"_s), ListField(u"PDZT00"_s));
    loadingLines_ = false;
}

void TfrmYK_YPPDGL::TBtnSave_YQRClick()
{
    if (!QueryYPPD->Active() || !QueryPDMX->Active() || QueryPDMX->IsEmpty())
        return;
    const QString sheetNo = QueryPDMX->FieldByName(u"YPPDPC"_s).AsString();
    const QString remembered = QueryPDMX->FieldByName(u"LSH000"_s).AsString();
    // Only the batches typed into: the others keep their counts as the merge or an earlier correction left them.
    QList<TCountCorrection> lines;
    // A corrected row is written only if it still has a total. Key "0" is what the summed views
    // give their rows, which stand for several records, so no correction can be booked on it.
    for (const TCountEntry& e : ShownEntries())
        if (correctedBatches_.contains(e.LineKey) && !e.Total.trimmed().isEmpty() && e.LineKey != u"0")
            lines << TCountCorrection {e.LineKey, e.Whole, e.Rest};
    const TCountStep step = CorrectPreConfirmedCounts(sheetNo, lines, CurDeptNo);
    // After a failure the list of corrected rows is kept and the cursor returns to its row, so the
    // operator can change the figures and save again.
    if (step.Result != TCountStep::Done) {
        ShowErrorDetail(step.Message, step.Detail.isEmpty() ? step.Message : step.Detail);
        LocateLine(u"LSH000"_s, remembered);
        return;
    }
    preConfirmEditing_ = false;
    correctedBatches_.clear();
    ShowMsg(u"保存成功!"_s);
    RefreshSheets(sheetNo, u"0"_s);
    LocateLine(u"LSH000"_s, remembered);
}

void TfrmYK_YPPDGL::TBtnDelClick()
{
    AskSavePendingEdits();
    if (!QueryPDMX->Active() || QueryPDMX->IsEmpty())
        return;
    const QString state = ListField(u"PDZT00"_s);
    // Lines can be deleted only from a new sheet or one still being counted; for other states the
    // click does nothing.
    if (state != u"0" && state != u"1")
        return;
    if (!ConfirmYesNoWarning(u"确定要删除药品“"_s + QueryPDMX->FieldByName(u"YPMC00"_s).AsString() + u"”记录吗?"_s, 2))
        return;
    DeleteCountLine(ListField(u"YPPDPC"_s), QueryPDMX->FieldByName(u"LSH000"_s).AsString());
    // DeleteCountLine has dealt with the stored line, and this takes the row out of the query
    // without a reload. The flag keeps the removal from marking the sheet as being edited.
    loadingEntries_ = true;
    QueryPDMX->Delete();
    loadingEntries_ = false;
}

// Moves from one entry cell to the next: Enter on PDJJSL skips the read-only unit and opens
// PDYSSL, and Enter there finds no further entry column and opens the drug search. In a view that
// cannot be edited the second loop does not run, so Enter opens the search at once.
void TfrmYK_YPPDGL::CountGridEnter()
{
    int last = -1;
    for (int i = 0; i < cxGrid_PDMX->ColumnCount(); ++i)
        if (!cxGrid_PDMX->isColumnHidden(i))
            last = i;
    int found = -1;
    for (int i = cxGrid_PDMX->Col() + 1; i <= last && cxGrid_PDMX->Editable(); ++i) {
        if (!cxGrid_PDMX->isColumnHidden(i) && !cxGrid_PDMX->Column(i)->ReadOnly) {
            found = i;
            break;
        }
    }
    // An entry column that is also the last visible one is not entered; the search opens instead.
    if (found >= 0 && found != last) {
        cxGrid_PDMX->SetCol(found);
        cxGrid_PDMX->edit(cxGrid_PDMX->currentIndex());
        return;
    }
    OpenDrugSearch();
}

void TfrmYK_YPPDGL::OpenDrugSearch()
{
    if (!QueryPDMX->Active())
        return;
    // The member holds the dialog only while it is open and is set back to null after the delete.
    search_ = new TfrmYK_ShowPDYP(this);
    const QString sheet
        = QueryPDMX->IsEmpty() ? ListField(u"YPPDPC"_s) : QueryPDMX->FieldByName(u"YPPDPC"_s).AsString();
    // The current line gives the sub-sheet, so the search covers the one on screen. With no lines
    // there is no such value and sub-sheet 1 is searched.
    const QString subSheet = QueryPDMX->IsEmpty() ? u"1"_s : QueryPDMX->FieldByName(u"PDZDH0"_s).AsString();
    search_->SetSheetFilter(sheet, subSheet);
    search_->SetSearchText({});
    const int result = search_->ShowModal();
    QString drug, key;
    // OK can arrive with an empty result, hence the tests. Both values are copied out here because
    // the query is deleted together with the dialog.
    if (result == ModalResult::Ok && search_->qryGetBMBM->Active() && !search_->qryGetBMBM->IsEmpty()) {
        drug = search_->qryGetBMBM->FieldByName(u"YPNM00"_s).AsString();
        key = search_->qryGetBMBM->FieldByName(u"LSH000"_s).AsString();
    }
    delete search_;
    search_ = nullptr;
    cxGrid_PDMX->setFocus();
    // The key only tells whether a line was chosen. The row is looked up by drug, which also works
    // in the summed views, where LSH000 is 0 on every row.
    if (!key.isEmpty())
        LocateLine(u"YPNM00"_s, drug);
}

void TfrmYK_YPPDGL::TBtnLocateClick()
{
    if (!QueryPDMX->Active() || QueryPDMX->IsEmpty())
        return;
    OpenDrugSearch();
}

// The row of the first line, from the top, that has a count.
int TfrmYK_YPPDGL::FirstCountedLine() const
{
    // SJSLKC holds the count already stored, the other two what has been typed since, so either
    // kind is found. Text of blanks only counts as empty. The result is -1 when no line has a
    // count; the query must be open.
    for (int r = 0; r < QueryPDMX->RecordCount(); ++r)
        for (const char16_t* field : {u"SJSLKC", u"PDJJSL", u"PDYSSL"})
            if (!QueryPDMX->AsStringAt(r, QueryPDMX->FieldIndex(QString::fromUtf16(field))).trimmed().isEmpty())
                return r;
    return -1;
}

void TfrmYK_YPPDGL::TBtn_DQALPDClick()
{
    if (!QueryPDMX->Active() || QueryPDMX->IsEmpty())
        return;
    // The pending read has to exist before the dialog opens, since what is read there waits in it
    // for the save. After a cancel it is given up again; after OK the lines are loaded anew to
    // show the counts.
    if (!BeginRead(u"艾隆盘点"_s))
        return;
    const QString remembered = QueryPDMX->FieldByName(u"LSH000"_s).AsString();
    cabinet_ = new TFrmYF_IRONPDMX(this);
    cabinet_->SheetNo = QueryPDMX->FieldByName(u"YPPDPC"_s).AsString();
    cabinet_->SubSheetNo = QueryPDMX->FieldByName(u"PDZDH0"_s).AsString();
    const int result = cabinet_->ShowModal();
    delete cabinet_;
    cabinet_ = nullptr;
    if (result != ModalResult::Ok) {
        DropPendingRead();
        cxGrid_PDMX->setFocus();
        return;
    }
    ReloadAfterRead(remembered);
}

bool TfrmYK_YPPDGL::BeginRead(const QString& source)
{
    // Lines that already have a count make the operator confirm first; on No nothing has been
    // started yet. A read that is still waiting is kept and used again, so several reads made
    // before one save are saved or dropped together.
    const int counted = FirstCountedLine();
    if (counted >= 0
        && !ConfirmYesNo(u"盘点子单 "_s + QueryPDMX->AsStringAt(counted, QueryPDMX->FieldIndex(u"PDZDH0"_s))
                + u" 已经有录入数据了，请问是否进行"_s + source + u"库存的读取？"_s,
            1))
        return false;
    // The read's stamps and counts wait in this transaction for "保存(&S)" (or No to the pending question).
    if (!pendingCounts_)
        pendingCounts_ = std::make_unique<TPendingCountReads>();
    return true;
}

void TfrmYK_YPPDGL::DropPendingRead()
{
    // If countEditing_ is set, earlier unsaved work may include a previous read in the same
    // object, and giving it up would lose that read too. It is then left for the save or the
    // pending question.
    if (!countEditing_)
        pendingCounts_.reset();
}

// The mark is set after the reload so that the counts just read are treated like typed ones:
// AskSavePendingEdits asks about them and TBtnNewClick saves them.
void TfrmYK_YPPDGL::ReloadAfterRead(const QString& remembered)
{
    ReloadLines();
    LocateLine(u"LSH000"_s, remembered);
    countEditing_ = true;
}

void TfrmYK_YPPDGL::TBtn_DQQCFKCClick()
{
    if (!QueryPDMX->Active() || QueryPDMX->IsEmpty())
        return;
    // The parameter mixes a letter with department numbers. Kind "1" needs both: "Y,12" becomes
    // ",Y,12," and gives "1" for department 12. A list without the Y, one without this department
    // and the default "N" all give "2".
    const QString kinds = u","_s + GetSysParam(u"YF_QCFYPCZFL"_s, u"N"_s) + u',';
    const QString kind
        = kinds.contains(u",Y,"_s) && kinds.contains(u","_s + QString::number(CurDeptNo) + u',') ? u"1"_s : u"2"_s;
    if (!BeginRead(u"全成分"_s))
        return;
    const QString remembered = QueryPDMX->FieldByName(u"LSH000"_s).AsString();
    // A failed read ends without a message; only its own statements are undone.
    if (!ReadGranuleStock(QueryPDMX->FieldByName(u"YPPDPC"_s).AsString(),
            QueryPDMX->FieldByName(u"PDZDH0"_s).AsString(), kind, CurDeptNo)) {
        DropPendingRead();
        return;
    }
    ShowMsg(u"读取全成分库存信息成功,请及时核对并手动保存盘点子单！"_s);
    ReloadAfterRead(remembered);
}

// The result is the reverse of what the name suggests: true means that the sheet is locked and the
// warning has been shown, so callers stop on true.
bool TfrmYK_YPPDGL::CheckSheetEditable(const QString& sheetNo)
{
    if (!SheetConfirmedOrAwaiting(sheetNo))
        return false;
    ShowWarning(QString::fromUtf16(kCountSheetLocked));
    return true;
}

// The checks before the merge, on the lines of the sheet node (for several counters the sum of all
// sub-sheets). True when the merge may go on.
bool TfrmYK_YPPDGL::RequestChecks(const QString& sheetNo)
{
    // A line counts as counted when SJSLKC has a text, and a count of 0 gives "0", so it is one.
    // KCSL00 is the same count as a number in stock units and serves only for the sign; the first
    // negative line ends the check.
    bool anyCounted = false;
    const int counted = QueryPDMX->FieldIndex(u"SJSLKC"_s);
    const int total = QueryPDMX->FieldIndex(u"KCSL00"_s);
    for (int r = 0; QueryPDMX->Active() && r < QueryPDMX->RecordCount(); ++r) {
        if (QueryPDMX->AsStringAt(r, counted).trimmed().isEmpty())
            continue;
        if (QueryPDMX->ValueAt(r, total).toDouble() < 0) {
            ShowWarning(QString::fromUtf16(kCountNegative));
            return false;
        }
        anyCounted = true;
    }
    // Only the parameter value "M" lets a sheet without a single count through.
    if (!anyCounted && GetSysParam(u"YF_YPPDWLR"_s, u"N"_s) != u"M") {
        ShowWarning(QString::fromUtf16(kCountNothingCounted));
        return false;
    }
    // A result of "-1" raises no question, just like an empty one. Any other text names the
    // sub-sheets without counts, and the operator may still go on.
    const QString uncounted = UncountedSubSheets(sheetNo);
    if (!uncounted.isEmpty() && uncounted != u"-1"
        && !AskConfirm(u"有未录入盘点数量的子单："_s + uncounted + u"\n是否继续？"_s, u"询问"_s))
        return false;
    return true;
}

// One button carries a sheet through three steps: state "0" is sent, "1" asks for confirmation and
// "2" is confirmed; other states do nothing. The state comes from the list row and is checked
// again before the question. A step that is not done shows its message and leaves the screen as it
// was, while one that is done rebuilds the tree, as the sheet now belongs to another group.
void TfrmYK_YPPDGL::TBtnSaveClick()
{
    AskSavePendingEdits();
    QString sheetNo;
    QString state;
    if (!ListedSheetUnchanged(sheetNo, state))
        return;
    QString name = OperationName(TBtnSave->text());
    bool suspend = false;
    if (name == u"请求确认" && cxCB_TZYW->isVisible() && cxCB_TZYW->isChecked()) {
        name += u"(并暂停盘点确认期间所有业务)"_s;
        suspend = true;
    }
    if (!ConfirmYesNo(u"进行“"_s + name + u"”操作吗?"_s, 1))
        return;
    TCountStep step;
    if (state == u"0") {
        step = SendCountSheet(sheetNo, CurOperatorNo, CurDeptNo);
    } else if (state == u"1") {
        // The full refresh selects the sheet in the tree again and reloads its lines, so
        // RequestChecks works on stored figures and not on what the screen showed before.
        RefreshSheets(sheetNo, u"1"_s);
        if (!RequestChecks(sheetNo))
            return;
        // The refresh went through cxTVYPPDDClick, which unticks the box, so the operator's choice
        // made before it is put back.
        if (suspend)
            cxCB_TZYW->setChecked(true);
        step = RequestCountConfirmation(
            sheetNo, cxCB_TZYW->isVisible() && cxCB_TZYW->isChecked(), CurOperatorNo, CurDeptNo);
    } else if (state == u"2") {
        step = ConfirmCountSheet(sheetNo, false, CurOperatorNo, CurDeptNo);
    } else {
        return;
    }
    if (step.Result != TCountStep::Done) {
        ShowErrorDetail(step.Message, step.Detail);
        return;
    }
    RefreshSheets(sheetNo, u"1"_s);
}

// With 0 the dialog opens for a new sheet, with another number for that existing one. The number
// it ends with is read before the dialog is deleted, and TBtnNewClick uses it to find the new
// sheet.
qint64 TfrmYK_YPPDGL::RunGeneration(qint64 sheetNo)
{
    generation_ = CreateForm<TfrmYK_YPPDSC>();
    generation_->SetSheetNo(sheetNo);
    generation_->ShowModal();
    const qint64 made = generation_->SheetNo();
    delete generation_;
    generation_ = nullptr;
    return made;
}

void TfrmYK_YPPDGL::TBtnNewClick()
{
    // The caption follows the clicked node and tells whether this button saves or opens a new
    // sheet. Unsaved counts make it save whatever the caption says.
    if (TBtnNew->text() == u"保存(&S)" || countEditing_) {
        SaveCounts();
        return;
    }
    if (TBtnNew->text() != u"新开(&N)")
        return;
    // A number of 0 or less is taken to mean that no sheet was made, and the screen is not
    // refreshed.
    const qint64 made = RunGeneration(0);
    if (made > 0)
        RefreshSheets(QString::number(made), u"1"_s);
}

void TfrmYK_YPPDGL::TBtnInsClick()
{
    AskSavePendingEdits();
    if (!QueryPDMX->Active() || QueryPDMX->IsEmpty())
        return;
    const QString sheetNo = ListField(u"YPPDPC"_s);
    // The returned number is not needed, as the sheet exists already. Mode "0" is enough because
    // the sheet keeps its place in the tree.
    RunGeneration(sheetNo.toLongLong());
    RefreshSheets(sheetNo, u"0"_s);
}

// The caption comes from the clicked node and the state from the list row; an action runs only
// when the two agree, and for other pairs the click does nothing. Deleting is for new sheets and
// asks once more; voiding, returning and restoring follow after the state check alone.
void TfrmYK_YPPDGL::TBtnDeleteClick()
{
    AskSavePendingEdits();
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty())
        return;
    const QString caption = TBtnDelete->text();
    const QString state = ListField(u"PDZT00"_s);
    const QString sheetNo = ListField(u"YPPDPC"_s);
    TCountStep step;
    if (caption == u"删除(&D)" && state == u"0") {
        if (CheckSheetEditable(sheetNo))
            return;
        if (!SheetUnchanged(sheetNo, state))
            return;
        if (!ConfirmYesNoWarning(u"确定要删除盘点单号="_s + sheetNo + u"盘点单据吗?"_s, 2))
            return;
        step = DeleteNewCountSheet(sheetNo);
        if (step.Result == TCountStep::Done) {
            // The sheet is gone, so no number is passed and the refresh selects the first one
            // left.
            RefreshSheets({}, u"1"_s);
            return;
        }
    } else if ((caption == u"作废(&C)" && state == u"1") || (caption == u"退回(&C)" && state == u"2")
        || (caption == u"恢复(&C)" && state == u"4")) {
        if (!SheetUnchanged(sheetNo, state))
            return;
        if (state == u"1")
            step = VoidCountSheet(sheetNo, ListField(u"PDRQ00"_s), CurDeptNo);
        else if (state == u"2")
            step = ReturnCountSheet(sheetNo, cxCB_TZYW->isVisible());
        else
            step = RestoreCountSheet(sheetNo);
    } else {
        return;
    }
    if (step.Result == TCountStep::StateChanged) {
        ShowWarning(step.Message);
        return;
    }
    RefreshSheets(sheetNo, u"1"_s);
}

void TfrmYK_YPPDGL::TBtnYQRClick()
{
    QString sheetNo;
    QString state;
    if (!ListedSheetUnchanged(sheetNo, state))
        return;
    // Pre-confirmation applies only while the sheet awaits confirmation and SFQR00 is still "N".
    // It uses the same function as the final confirmation in TBtnSaveClick, told apart by the
    // second argument, which is true here and false there.
    if (state != u"2" || ListField(u"SFQR00"_s) != u"N")
        return;
    const TCountStep step = ConfirmCountSheet(sheetNo, true, CurOperatorNo, CurDeptNo);
    if (step.Result != TCountStep::Done) {
        ShowErrorDetail(step.Message, step.Detail);
        return;
    }
    RefreshSheets(sheetNo, u"1"_s);
}

void TfrmYK_YPPDGL::TBtnPrintClick()
{
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty())
        return;
    TcxGridPrintParam param;
    param.Title = CurDeptName + u"盘点单"_s;
    param.HeaderLeft = u"单号:"_s + ListField(u"YPPDPC"_s) + u",盘点日期:"_s + ListField(u"PDRQSJ"_s);
    PreviewCxGrid(cxGrid_PDMX, param);
}

void TfrmYK_YPPDGL::TBtnExpClick()
{
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty())
        return;
    PrintGridChecked(cxGrid_PDMX, HospitalShortName + u"盘点单"_s,
        u"药房:"_s + CurDeptName + u",盘点单号:"_s + ListField(u"YPPDPC"_s) + u",盘点日期:"_s + ListField(u"PDRQ00"_s));
}

void TfrmYK_YPPDGL::Export2Click()
{
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty())
        return;
    ExportCxGrid(cxGrid_PDMX, CurDeptName + u"盘点单"_s);
}

void TfrmYK_YPPDGL::btnFR3DYClick()
{
    // The node state and sub-sheet come from the last tree click and the view mark from the last
    // load of the lines, so the report is asked for what is on screen.
    PrintStockCountReport(PrintMode, ListField(u"YPPDPC"_s), curNodeState_, subSheetView_, curSubSheetNo_);
}

void TfrmYK_YPPDGL::FilterClick()
{
    if (focusedGrid_ == 2) {
        ShowCxBandedFilterDialog(this, cxGrid_PDMX);
        return;
    }
    // Changing the filter can move the current row of the list; the flag holds back the loads
    // those moves would start, and the lines are loaded once for the row that ends up current.
    loadingLines_ = true;
    ShowCxTableFilterDialog(this, cxGrid_YPPDD);
    loadingLines_ = false;
    LoadSheetLines(ListField(u"YPPDPC"_s), ListField(u"PDZT00"_s));
}

void TfrmYK_YPPDGL::RestoreClick()
{
    // The grid entered last decides which filter is removed. Clearing the one on the lines needs
    // no reload, while clearing the one on the list may change the current sheet, so its lines are
    // loaded again.
    if (focusedGrid_ == 2) {
        ClearCxBandedFilter(cxGrid_PDMX);
        return;
    }
    loadingLines_ = true;
    ClearCxTableFilter(cxGrid_YPPDD);
    loadingLines_ = false;
    LoadSheetLines(ListField(u"YPPDPC"_s), ListField(u"PDZT00"_s));
}
