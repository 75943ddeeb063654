/*
 * Runs a dialog in which a pharmacy's stock is picked line by line for a count sheet, either a new
 * one or, when sheetNo_ is positive, an existing one. A click in the category tree or a changed
 * option rebuilds the candidate query in the upper grid; moving rows down copies them into the
 * pending dataset of the lower grid, tagged with the sheet number drawn for them. Generating turns
 * the pending rows into count lines and passes them to GenerateCountSheet. The count method
 * decides the candidate query, the duplicate test and the generated sheet alike, so it may not
 * change while lines are pending; typeLocked_ enforces that.
 */
#include "UnitYK_YPPDSC.h"

#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "TreeView.h"
#include "uDLLDM.h"
#include "uDrugCategoryTrees.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uFramePubYPJGTree.h"
#include "uHostParams.h"
#include "uModalForm.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "uStockCounts.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The constant is there for its initializer, which registers the form type during static
// initialization.
const bool registeredTfrmYK_YPPDSC = RegisterForm<TfrmYK_YPPDSC>();

const QString kLockText = u"请把已生成的盘点药品清除后，再选择盘点类型！"_s;

// A substring test: "k", "j" and "kj" all match. Every string contains the empty string, so
// without the first check a department with no kind would count as a materials department.
bool MaterialsDept()
{
    return !CurDeptKind.isEmpty() && QStringLiteral("kj").contains(CurDeptKind);
}

// Columns every candidate query delivers, by drug; the other methods group the batches.
const Sql kClassText = u"case d.YPCZFL when '3' then '包药机药品' when '2' then '全成分颗粒' when '1' then"
                       " '中草药颗粒' else case d.LBBH00 when '0' then '西药' when '1' then '中成药' when '2' then"
                       " '普通中草药' end end"_sql;
const Sql kMakerAndSupplier = u"(select s.SCCJZW from BM_YPSCCJ s where s.SCCJBH=d.SCCJBH) SCCJZW,"
                              "(select g.GHDWMC from BM_YPGHDW g where g.GHDWNM=d.GHDWNM) GHDWMC"_sql;

} // namespace

TfrmYK_YPPDSC::TfrmYK_YPPDSC(QWidget* parent)
    : TBaseDLLForm(parent, u"盘点单生成"_s, {1100, 680})
{
    rzPnl_YPML = Named<QWidget>(u"rzPnl_YPML"_s, pnlBaseFormContainer);
    rzPnl_YPML->setMinimumWidth(220);

    auto* options = new QWidget(pnlBaseFormContainer);
    cxRB_PZ = Named<QRadioButton>(u"cxRB_PZ"_s, u"按品种"_s);
    cxRB_PC = Named<QRadioButton>(u"cxRB_PC"_s, u"按批次"_s);
    cxRB_JG = Named<QRadioButton>(u"cxRB_JG"_s, u"按价格"_s);
    cxRB_PZ->setChecked(true);
    // Radio buttons exclude each other within one parent widget, so the count type and the entry
    // mode each get a box of their own. In a shared box, checking "单人" would clear "按品种".
    auto* methodBox = new QWidget(options);
    auto* methodLayout = new QHBoxLayout(methodBox);
    methodLayout->addWidget(new QLabel(u"盘点类型"_s));
    for (QRadioButton* r : {cxRB_PZ, cxRB_PC, cxRB_JG})
        methodLayout->addWidget(r);
    cxRB_DR = Named<QRadioButton>(u"cxRB_DR"_s, u"单人"_s);
    cxRB_DUOR = Named<QRadioButton>(u"cxRB_DUOR"_s, u"多人"_s);
    cxRB_DR->setChecked(true);
    cxEdt_RS = new QSpinBox;
    cxEdt_RS->setObjectName(u"cxEdt_RS"_s);
    // The box starts at 1, which GenerateClick refuses while "多人" is checked, so the user has to
    // enter a real number of counters.
    cxEdt_RS->setRange(1, 99);
    auto* countersBox = new QWidget(options);
    auto* countersLayout = new QHBoxLayout(countersBox);
    countersLayout->addWidget(new QLabel(u"录入方式"_s));
    countersLayout->addWidget(cxRB_DR);
    countersLayout->addWidget(cxRB_DUOR);
    countersLayout->addWidget(cxEdt_RS);
    cxCbb_PDJX = Named<QComboBox>(u"cxCbb_PDJX"_s, options);
    cxCbb_PDJX->addItems({u"针剂"_s, u"片剂"_s});
    // Starts with no dosage form chosen; the empty text makes LoadCandidates send "##", which
    // switches that condition off.
    cxCbb_PDJX->setCurrentIndex(-1);
    cxCB_TZYW = Named<QCheckBox>(u"cxCB_TZYW"_s, u"盘点期间停止业务"_s, options);
    cxCB_QCJZ = Named<QCheckBox>(u"cxCB_QCJZ"_s, u"是否期初建账"_s, options);
    cxCB_KCDY0 = Named<QCheckBox>(u"cxCB_KCDY0"_s, u"只盘点库存>0"_s, options);
    lblSFBZ = new QLabel(u"收费标志"_s, options);
    EcombSFBZ = new TExpandComboBox(options, u"EcombSFBZ"_s);
    EcombSFBZ->addItems({u"全部"_s, u"可收费"_s, u"不可收费"_s});
    // The values follow the order of the captions, not of the numbers: "可收费" is 2 and "不可收费" is 1.
    // LoadCandidates tests these values.
    EcombSFBZ->SetValues({u"0"_s, u"2"_s, u"1"_s});
    cxbtnFilter = NewPushButton(options, u"cxbtnFilter"_s, u"过滤(&F)"_s);
    cxbtnRestore = NewPushButton(options, u"cxbtnRestore"_s, u"还原(&Z)"_s);
    cxbtnExit = NewPushButton(options, u"cxbtnExit"_s, u"退出(&X)"_s);
    auto* optionsLayout = new QGridLayout(options);
    optionsLayout->addWidget(methodBox, 0, 0, 1, 3);
    optionsLayout->addWidget(countersBox, 0, 3, 1, 3);
    optionsLayout->addWidget(new QLabel(u"盘点剂型"_s), 1, 0);
    optionsLayout->addWidget(cxCbb_PDJX, 1, 1);
    optionsLayout->addWidget(cxCB_TZYW, 1, 2);
    optionsLayout->addWidget(cxCB_QCJZ, 1, 3);
    optionsLayout->addWidget(cxCB_KCDY0, 1, 4);
    optionsLayout->addWidget(lblSFBZ, 2, 0);
    optionsLayout->addWidget(EcombSFBZ, 2, 1);
    optionsLayout->addWidget(cxbtnFilter, 2, 2);
    optionsLayout->addWidget(cxbtnRestore, 2, 3);
    optionsLayout->addWidget(cxbtnExit, 2, 4);

    qryCX = NewQuery(this, u"qryCX"_s);
    TvYjCx = new TcxGridDBTableView(pnlBaseFormContainer, u"TvYjCx"_s);
    TvYjCx->SetDataSet(qryCX);
    TvYjCx->SetMultiSelect(true);
    TvYjCx->SetShowRowNumbers(true);
    qryTmpCGD = NewQuery(this, u"qryTmpCGD"_s);
    TvTmpCGD = new TcxGridDBTableView(pnlBaseFormContainer, u"TvTmpCGD"_s);
    TvTmpCGD->SetDataSet(qryTmpCGD);
    TvTmpCGD->SetMultiSelect(true);
    TvTmpCGD->SetShowRowNumbers(true);
    // Each entry holds the candidate field, the pending field, the caption and the width. The
    // names differ where the pending table stores the value under another field, such as LSJ000 as
    // PDDJ00; an empty pending name leaves the column out of the lower grid.
    const std::tuple<QString, QString, QString, int> columns[] = {{u"XZ"_s, u"XZ"_s, u"选择"_s, 30},
        {u"CZFLMC"_s, u"BZ0000"_s, u"分类"_s, 70}, {u"YPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 140},
        {u"YPGG00"_s, u"YPGG00"_s, u"药品规格"_s, 90}, {u"SCCJZW"_s, {}, u"生产厂家"_s, 120},
        {u"YPBM00"_s, u"YPBM00"_s, u"药品编码"_s, 70}, {u"CFWZMC"_s, u"CFWZMC"_s, u"货柜号"_s, 60},
        {u"GJJ000"_s, u"GJJ000"_s, u"进货价"_s, 60}, {u"LSJ000"_s, u"PDDJ00"_s, u"零售价"_s, 60},
        {u"SCPH00"_s, u"SCPH00"_s, u"批号"_s, 80}, {u"PFJ000"_s, u"PFJ000"_s, u"批发价"_s, 60},
        {u"YPRKPC"_s, u"YPRKPC"_s, u"批次"_s, 50}, {u"GHDWMC"_s, u"GHDWMC"_s, u"供货单位"_s, 120}};
    for (const auto& [candidate, pending, caption, width] : columns) {
        TvYjCx->AddColumn(u"cx"_s + candidate, candidate, caption, width)->ReadOnly = true;
        if (!pending.isEmpty())
            TvTmpCGD->AddColumn(u"tmp"_s + pending, pending, caption, width)->ReadOnly = true;
    }
    // XZ is filled with 'N' in both datasets; what gets moved is decided by the grids' row
    // selection, so the column stays hidden.
    TvYjCx->ColumnByField(u"XZ"_s)->SetVisible(false);
    TvTmpCGD->ColumnByField(u"XZ"_s)->SetVisible(false);

    auto* tools = new QWidget(pnlBaseFormContainer);
    cxbtnSelectAll = NewPushButton(tools, u"cxbtnSelectAll"_s, u"全选(&A)"_s);
    cxbtnAdd = NewPushButton(tools, u"cxbtnAdd"_s, u"↓"_s);
    cxbtnRemove = NewPushButton(tools, u"cxbtnRemove"_s, u"↑"_s);
    lblMessage = Named<QLabel>(u"lblMessage"_s, tools);
    lblMessage->setStyleSheet(u"color: red"_s);
    cxbtnGenerate = NewPushButton(tools, u"cxbtnGenerate"_s, u"生成盘点单"_s);
    auto* toolsLayout = new QHBoxLayout(tools);
    toolsLayout->addWidget(cxbtnSelectAll);
    toolsLayout->addWidget(cxbtnAdd);
    toolsLayout->addWidget(cxbtnRemove);
    toolsLayout->addWidget(lblMessage, 1);
    toolsLayout->addWidget(cxbtnGenerate);

    auto* right = new QWidget(pnlBaseFormContainer);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(options);
    rightLayout->addWidget(TvYjCx, 1);
    rightLayout->addWidget(tools);
    rightLayout->addWidget(TvTmpCGD, 1);
    auto* layout = new QHBoxLayout(pnlBaseFormContainer);
    layout->addWidget(rzPnl_YPML);
    layout->addWidget(right, 1);

    // The buttons move the selected rows, a double click moves just the current one; the second
    // argument tells the two apart.
    connect(cxbtnAdd, &QPushButton::clicked, this, Guarded([this] { MoveCandidates(true, true); }));
    connect(TvYjCx, &QAbstractItemView::doubleClicked, this, Guarded([this] { MoveCandidates(true, false); }));
    connect(cxbtnRemove, &QPushButton::clicked, this, Guarded([this] { MoveCandidates(false, true); }));
    connect(TvTmpCGD, &QAbstractItemView::doubleClicked, this, Guarded([this] { MoveCandidates(false, false); }));
    // The dosage form narrows the candidates without changing what a line means, so it reloads
    // directly and is not held back by pending lines.
    connect(cxCbb_PDJX, &QComboBox::activated, this, Guarded([this] { cxTreeView1Click(); }));
    // clicked is emitted for the user's action and not for setChecked, so LoadSheetSettings can
    // set the method without setting off a reload or the lock.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*> {cxRB_PZ, cxRB_PC, cxRB_JG, cxCB_KCDY0})
        connect(b, &QAbstractButton::clicked, this, Guarded([this] { OptionChanged(); }));
    connect(EcombSFBZ, &QComboBox::activated, this, Guarded([this] { OptionChanged(); }));
    connect(cxCB_QCJZ, &QCheckBox::clicked, this, Guarded([this] {
        cxbtnGenerate->setText(cxCB_QCJZ->isChecked() ? u"生成期初建账"_s : u"生成盘点单"_s);
        OptionChanged();
    }));
    connect(cxbtnSelectAll, &QPushButton::clicked, this, Guarded([this] { SelectAllClick(); }));
    connect(cxbtnFilter, &QPushButton::clicked, this, Guarded([this] { ShowCxTableFilterDialog(this, TvYjCx); }));
    connect(cxbtnRestore, &QPushButton::clicked, this, Guarded([this] { ClearCxTableFilter(TvYjCx); }));
    connect(cxbtnGenerate, &QPushButton::clicked, this, Guarded([this] { GenerateClick(); }));
    connect(cxbtnExit, &QPushButton::clicked, this, [this] { close(); });
}

int TfrmYK_YPPDSC::ShowModal()
{
    return RunModalForm(this, modalResult_, shownModal_);
}

void TfrmYK_YPPDSC::closeEvent(QCloseEvent* event)
{
    // The caller frees a shown dialog.
    if (shownModal_) {
        // Closing without a result counts as cancel, 2. GenerateClick sets 1 before it calls
        // close(), and that value is kept.
        if (modalResult_ == 0)
            modalResult_ = 2;
        // Ignoring the event keeps Qt from closing the widget itself, and the return skips the
        // base class handling.
        event->ignore();
        return;
    }
    TBaseDLLForm::closeEvent(event);
}

void TfrmYK_YPPDSC::FormShow()
{
    TBaseDLLForm::FormShow();
    // Restarts the LSH000 numbering of the pending lines.
    appended_ = 0;
    typeLocked_ = false;
    lblMessage->clear();
    EcombSFBZ->SetItemIndex(0);
    const bool materials = MaterialsDept();
    TvYjCx->ColumnByField(u"GHDWMC"_s)->SetVisible(materials);
    TvTmpCGD->ColumnByField(u"GHDWMC"_s)->SetVisible(materials);
    lblSFBZ->setVisible(materials);
    EcombSFBZ->setVisible(materials);

    // The top categories whose class occurs among the drugs this pharmacy stocks, so the tree
    // offers no class without stock records.
    auto roots = OpenNewQuery(u"select YLBH00 from BM_YPYL00 where SJYLBH='##' and LBBH00 in (select d.LBBH00 from"
                              " YF_YPKCXX k join BM_YD0000 d on d.YPNM00=k.YPNM00 where k.YFBMBH=:YFBMBH)"
                              " order by LBBH00, YLBH00"_sql,
        {{u"YFBMBH"_s, CurDeptNo}});
    QStringList codes;
    for (int r = 0; r < roots->RecordCount(); ++r)
        codes << roots->AsStringAt(r, 0);
    // The tree frame is created once; a later show keeps it with the roots it was given then.
    // Without any root code, "##" is passed instead of the comma-separated list.
    if (!FramePubYPJGTree) {
        FramePubYPJGTree = CreateDrugTreeFrame(
            this, rzPnl_YPML, 0, [this](TTreeView*) { cxTreeView1Click(); },
            codes.isEmpty() ? u"##"_s : codes.join(u','), 0, 1, -1);
    }
    if (sheetNo_ < 1) {
        cxbtnGenerate->setText(u"生成盘点单"_s);
    } else {
        cxbtnGenerate->setText(u"添加到盘点单"_s);
        LoadSheetSettings(sheetNo_);
    }
    // Turns "药品名称" into "物资名称", for example. Showing the form again changes nothing more, as the
    // replaced word is gone by then.
    if (materials) {
        for (TcxGridDBTableView* view : {TvYjCx, TvTmpCGD})
            for (TGridColumn* c : view->Columns())
                c->SetCaption(c->Caption().replace(u"药品"_s, u"物资"_s));
    }
    TTreeView* tree = FramePubYPJGTree ? FramePubYPJGTree->cxtvYpTreeView : nullptr;
    // A new sheet may start with the first category loaded, if the parameter allows it. When
    // adding to an existing sheet, the choice of category is left to the user.
    if (tree && tree->topLevelItemCount() > 0 && GetSysParam(u"YF_YPPDDSCYP"_s, u"1"_s) == u"1" && sheetNo_ < 1) {
        tree->SetSelected(static_cast<TTreeNode*>(tree->topLevelItem(0)));
        cxTreeView1Click();
    }
    if (FramePubYPJGTree)
        FramePubYPJGTree->cxedtSearch->setFocus();
}

void TfrmYK_YPPDSC::LoadSheetSettings(qint64 sheetNo)
{
    // A sheet without a counter number is treated as counted by one person. If the sheet is not
    // found, the options stay as they are and remain enabled.
    auto q = OpenNewQuery(u"select PDFS00,coalesce(PDRS00,1) PDRS00  from YF_YPPD00 where YPPDPC=:lvYPPDPC"_sql,
        {{u"lvYPPDPC"_s, sheetNo}});
    if (q->IsEmpty())
        return;
    // The reverse of Method(); a value other than "0" or "1" selects by price.
    const QString method = q->FieldByName(u"PDFS00"_s).AsString();
    (method == u"0" ? cxRB_PC : method == u"1" ? cxRB_PZ : cxRB_JG)->setChecked(true);
    const int counters = q->FieldByName(u"PDRS00"_s).AsInteger();
    if (counters > 1) {
        cxRB_DUOR->setChecked(true);
        cxEdt_RS->setValue(counters);
    } else {
        cxRB_DR->setChecked(true);
    }
    // Lines added later must follow the sheet's own method, because IsDuplicateLine compares them
    // with the saved lines by the method checked here.
    for (QWidget* w : std::initializer_list<QWidget*> {cxRB_PZ, cxRB_PC, cxRB_JG, cxRB_DR, cxRB_DUOR, cxEdt_RS})
        w->setEnabled(false);
}

// Gives the code stored as PDFS00: "0" by batch, "1" by drug, "2" by price.
QString TfrmYK_YPPDSC::Method() const
{
    return cxRB_PC->isChecked() ? u"0"_s : cxRB_PZ->isChecked() ? u"1"_s : u"2"_s;
}

// Does nothing when the tree, a selected node or the node's data is missing, so it can be called
// at any time, also before a node has been picked.
void TfrmYK_YPPDSC::cxTreeView1Click()
{
    TTreeView* tree = FramePubYPJGTree ? FramePubYPJGTree->cxtvYpTreeView : nullptr;
    TTreeNode* node = tree ? tree->Selected() : nullptr;
    const TgtYPFLNodeInfo* info = node ? node->DataAs<TgtYPFLNodeInfo>() : nullptr;
    if (!info)
        return;
    // FLAG00 2 makes the node's code match one drug exactly; other nodes match by category prefix.
    LoadCandidates(info->YPFLBH, info->LBBH00, info->FLAG00 == 2 ? 2 : 0);
}

void TfrmYK_YPPDSC::LoadCandidates(const QString& code, const QString& category, int kind)
{
    // Remembered so that OptionChanged and MoveCandidates can run the same query again under
    // changed options. They take a negative kind to mean that there is nothing to repeat.
    nodeCode_ = code;
    nodeCategory_ = category;
    nodeKind_ = kind;
    const QString dosage = cxCbb_PDJX->currentText() == u"针剂" ? u"0"_s
        : cxCbb_PDJX->currentText() == u"片剂"                  ? u"1"_s
                                                                : u"##"_s;
    // A filter set on the previous list would otherwise go on hiding rows of the new one.
    ClearCxTableFilter(TvYjCx);
    const QString method = Method();
    Sql sql;
    // By drug, each row of the stock view is one candidate, with a blank batch number and the
    // view's own prices. The other methods start from the batch records and group them.
    if (method == u"1") {
        sql = u"select 'N' XZ,a.YPNM00,a.YPMC00,a.YPGG00,a.YPBM00,d.PFJ000,a.GJJ000,a.LSJ000,"_sql + kClassText
            + u" CZFLMC,a.KCDW00 PDDW00,"_sql + kMakerAndSupplier
            + u",nvl(a.QWM000,' ') CFWZMC,' ' SCPH00,0 YPRKPC,a.PDXH00,a.K2J000 ZHL000,d.ZJJLDW JLPDDW,"
              "d.ZJJL2J JLZHL0,d.YLBH00 from VW_YF_YPKCXX a join BM_YD0000 d on d.YPNM00=a.YPNM00"
              " where a.YFBMBH=:YFBMBH and nvl(a.ZTBZ00,'0')<>'1'"_sql;
    } else {
        // max() fits both groupings. Two records of one drug and batch at retail 10 and 12 become
        // one by-batch line at 12; by price they are two groups, and max() returns each group's
        // own price.
        sql = u"select 'N' XZ,b.YPNM00,d.YPMC00,d.YPGG00,d.YPBM00,max(b.PFDJ00) PFJ000,max(b.GJDJ00) GJJ000,"
              "max(b.LSDJ00) LSJ000,"_sql
            + kClassText + u" CZFLMC,d.KCDW00 PDDW00,"_sql + kMakerAndSupplier
            + (method == u"0" ? u",nvl(k.QWM000,' ') CFWZMC,b.SCPH00,"_sql
                              : u",nvl(k.QWM000,' ') CFWZMC,' ' SCPH00,"_sql)
            + u"0 YPRKPC,k.PDXH00,d.K2J000 ZHL000,d.ZJJLDW JLPDDW,d.ZJJL2J JLZHL0,d.YLBH00"
              " from YF_PCKCMX b join BM_YD0000 d on d.YPNM00=b.YPNM00"
              " left join YF_YPKCXX k on k.YFBMBH=b.YFBMBH and k.YPNM00=b.YPNM00"
              " where b.YFBMBH=:YFBMBH and nvl(k.ZTBZ00,'0')<>'1'"_sql;
    }
    // A drug without BYFL00 counts as "1", so it is listed under "片剂" and not under "针剂".
    sql += u" and (nvl(d.BYFL00,'1')=:BYFL00 or :BYFL00='##')"_sql;
    // Kind 2 compares the whole drug code, otherwise the category code is a prefix: "01" also
    // finds "0103". Category "-1" lifts the code condition altogether. The brackets keep the "or"
    // from cancelling the pharmacy condition.
    if (kind == 2)
        sql += u" and (d.ypbm00 = :BH0000 or ('-1'=:LBBH00))"_sql;
    else
        sql += u" and (d.YLBH00 like cast(:BH0000 as varchar2) ||'%' or ('-1'=:LBBH00))"_sql;
    // For an opening balance the drug needs a YK_YPRKMX record marked 'Z'; otherwise it needs at
    // least one batch record in this pharmacy.
    if (method == u"1") {
        if (cxCB_QCJZ->isChecked())
            sql += u" and exists (select 1 from YK_YPRKMX where YKBMBH=d.YKBMBH and YPNM00=a.YPNM00 and CXBZ00='Z') "_sql;
        else
            sql += u" and exists (select 1 from VW_YF_PCKCMX where ypnm00=a.ypnm00 and yfbmbh=a.yfbmbh ) "_sql;
        if (cxCB_KCDY0->isChecked())
            sql += u" and a.SJKCSL>0 "_sql;
    } else if (cxCB_KCDY0->isChecked()) {
        // Applied before the grouping, so records without stock also have no say in the prices
        // max() picks.
        sql += u" and b.YKKCSL>0 "_sql;
    }
    // "1" keeps drugs that have a BM_WZQTXX record with WZSX00 3 or 4, an empty WZSX00 counting as
    // 3; "2" keeps the rest, including drugs without a record. "0" adds no condition.
    const QString charge = EcombSFBZ->CurrentValue();
    if (charge == u"1")
        sql += u" and exists (select 1 from BM_WZQTXX w where w.YPNM00=d.YPNM00 and nvl(w.WZSX00,'3') in ('3','4'))"_sql;
    else if (charge == u"2")
        sql += u" and not exists (select 1 from BM_WZQTXX w where w.YPNM00=d.YPNM00"
               " and nvl(w.WZSX00,'3') in ('3','4'))"_sql;
    // The grouping defines what one line is: the batch number for method 0, the three prices for
    // method 2. Each column selected without max(), and each key the subqueries use, has to be
    // listed here as well.
    if (method == u"0") {
        sql += u" group by b.YPNM00,d.YPMC00,d.YPGG00,d.YPBM00,d.YPCZFL,d.LBBH00,d.KCDW00,d.SCCJBH,d.GHDWNM,k.QWM000,"
               "b.SCPH00,k.PDXH00,d.K2J000,d.ZJJLDW,d.ZJJL2J,d.YLBH00 order by d.ylbh00,d.ypbm00,b.SCPH00"_sql;
    } else if (method == u"2") {
        sql += u" group by b.YPNM00,d.YPMC00,d.YPGG00,d.YPBM00,d.YPCZFL,d.LBBH00,d.KCDW00,d.SCCJBH,d.GHDWNM,k.QWM000,"
               "b.PFDJ00,b.GJDJ00,b.LSDJ00,k.PDXH00,d.K2J000,d.ZJJLDW,d.ZJJL2J,d.YLBH00"_sql;
    } else {
        sql += u" order by d.ylbh00,a.ypbm00"_sql;
    }
    qryCX->Close();
    qryCX->SetSQL(sql);
    qryCX->ParamByName(u"YFBMBH"_s).SetAsInteger(CurDeptNo);
    qryCX->ParamByName(u"BYFL00"_s).SetAsString(dosage);
    qryCX->ParamByName(u"BH0000"_s).SetAsString(code);
    qryCX->ParamByName(u"LBBH00"_s).SetAsString(category);
    qryCX->Open();
}

// Without pending lines, a changed option simply reloads the candidates of the last node.
void TfrmYK_YPPDSC::OptionChanged()
{
    if (!qryTmpCGD->Active() || qryTmpCGD->IsEmpty()) {
        if (nodeKind_ >= 0)
            LoadCandidates(nodeCode_, nodeCategory_, nodeKind_);
        else
            cxTreeView1Click();
        return;
    }
    ShowWarning(kLockText);
    TvTmpCGD->setFocus();
    // The option stays as the user set it, but generating is now refused, even if the option is
    // set back. With three lines pending, all three must be removed before MoveCandidates lifts
    // the lock.
    typeLocked_ = true;
}

// Makes sure a sheet number exists before lines are moved. A new sheet draws from the sequence
// once and keeps the number for later moves until the sheet is generated; a dialog left without
// generating leaves a gap in the numbering.
void TfrmYK_YPPDSC::DrawPendingNumber()
{
    if (sheetNo_ > 0)
        pendingSheetNo_ = sheetNo_;
    else if (pendingSheetNo_ == 0)
        pendingSheetNo_ = GetSequenceNextVal(u"SQ_YF_YPPD00_YPPDPC"_s);
    lblMessage->clear();
}

// Returns early when the dataset is open, because opening it again would lose the lines already
// collected.
void TfrmYK_YPPDSC::OpenPending()
{
    if (qryTmpCGD->Active())
        return;
    // The condition is never true, so the query brings the table's columns and no rows.
    qryTmpCGD->SetSQL(u"select 'N' XZ, A.* from YF_YPPDMX_TEMP1 A where 1=2 "_sql);
    qryTmpCGD->Open();
}

// Tests the current candidate row against the pending lines and then, for an existing sheet,
// against its saved lines. pendingSheetNo_ must be set before the call.
bool TfrmYK_YPPDSC::IsDuplicateLine()
{
    const QString method = Method();
    const QString drug = qryCX->FieldByName(u"YPNM00"_s).AsString();
    const QString batch = qryCX->FieldByName(u"SCPH00"_s).AsString();
    const QString retail = qryCX->FieldByName(u"LSJ000"_s).AsString();
    const QString buy = qryCX->FieldByName(u"GJJ000"_s).AsString();
    // Pending lines carry the negated sheet number: for sheet 120 they are tagged "-120".
    const QString provisional = QString::number(-pendingSheetNo_);
    if (qryTmpCGD->Active()) {
        const int fSheet = qryTmpCGD->FieldIndex(u"YPPDPC"_s), fDrug = qryTmpCGD->FieldIndex(u"YPNM00"_s),
                  fBatch = qryTmpCGD->FieldIndex(u"SCPH00"_s), fRetail = qryTmpCGD->FieldIndex(u"PDDJ00"_s),
                  fBuy = qryTmpCGD->FieldIndex(u"GJJ000"_s);
        for (int r = 0; r < qryTmpCGD->RecordCount(); ++r) {
            if (qryTmpCGD->AsStringAt(r, fSheet) != provisional || qryTmpCGD->AsStringAt(r, fDrug) != drug)
                continue;
            // By drug, the same drug is enough; by batch the batch number must match too, by price
            // both the retail and the purchase price. These are compared as text.
            if (method == u"1" || (method == u"0" && qryTmpCGD->AsStringAt(r, fBatch) == batch)
                || (method == u"2" && qryTmpCGD->AsStringAt(r, fRetail) == retail
                    && qryTmpCGD->AsStringAt(r, fBuy) == buy))
                return true;
        }
    }
    // A new sheet has no saved lines to check. In the query below, each "<>" test switches its
    // condition off for the other methods, so by drug neither batch nor price counts. Saved prices
    // are compared at two decimals: 3.456 equals 3.46.
    if (sheetNo_ <= 0)
        return false;
    // A line of the sheet counts by the same rule: another batch number or price of a drug is a line of its own.
    const QString found
        = QueryFirstValue(u"select 1 from YF_YPPDMX_TEMP where YPPDPC=:lvYPPDPC and YPNM00=:lvYPNM00"
                          " and (:lvPDFS00<>'0' or nvl(trim(SCPH00),' ')=nvl(trim(cast(:lvSCPH00 as varchar2)),' '))"
                          " and (:lvPDFS00<>'2' or (round(PDDJ00,2)=round(cast(:lvPDDJ00 as numeric),2)"
                          " and round(GJJ000,2)=round(cast(:lvGJJ000 as numeric),2))) limit 1"_sql,
            {{u"lvYPPDPC"_s, sheetNo_}, {u"lvYPNM00"_s, drug}, {u"lvPDFS00"_s, method}, {u"lvSCPH00"_s, batch},
                {u"lvPDDJ00"_s, retail}, {u"lvGJJ000"_s, buy}});
    return found == u"1";
}

void TfrmYK_YPPDSC::AppendCurrentCandidate()
{
    // A duplicate is skipped with a message and no exception, so a multi-row move carries on. If
    // several rows are duplicates, the label ends up naming the last one.
    if (IsDuplicateLine()) {
        lblMessage->setText(qryCX->FieldByName(u"YPMC00"_s).AsString() + u" 已存在！"_s);
        return;
    }
    OpenPending();
    qryTmpCGD->Append();
    qryTmpCGD->FieldByName(u"XZ"_s).SetAsString(u"N"_s);
    qryTmpCGD->FieldByName(u"LSH000"_s).SetAsInteger(++appended_);
    qryTmpCGD->FieldByName(u"YPPDPC"_s).SetAsString(QString::number(-pendingSheetNo_));
    // Target field first, source field second. BZ0000 and GHDWMC serve the lower grid;
    // GenerateClick does not pass them on.
    const std::pair<QString, QString> copied[] = {{u"YPNM00"_s, u"YPNM00"_s}, {u"YPBM00"_s, u"YPBM00"_s},
        {u"PDDW00"_s, u"PDDW00"_s}, {u"ZHL000"_s, u"ZHL000"_s}, {u"PDXH00"_s, u"PDXH00"_s}, {u"PFJ000"_s, u"PFJ000"_s},
        {u"PDDJ00"_s, u"LSJ000"_s}, {u"GJJ000"_s, u"GJJ000"_s}, {u"YPRKPC"_s, u"YPRKPC"_s}, {u"CFWZMC"_s, u"CFWZMC"_s},
        {u"SCPH00"_s, u"SCPH00"_s}, {u"YPMC00"_s, u"YPMC00"_s}, {u"YPGG00"_s, u"YPGG00"_s}, {u"JLPDDW"_s, u"JLPDDW"_s},
        {u"JLZHL0"_s, u"JLZHL0"_s}, {u"BZ0000"_s, u"CZFLMC"_s}, {u"GHDWMC"_s, u"GHDWMC"_s}};
    for (const auto& [to, from] : copied)
        qryTmpCGD->FieldByName(to).SetAsString(qryCX->FieldByName(from).AsString());
    qryTmpCGD->Post();
}

void TfrmYK_YPPDSC::MoveCandidates(bool add, bool selectedRows)
{
    // Has to come first: the duplicate test and the new line both use the number set here. It also
    // clears the message left by the previous move.
    DrawPendingNumber();
    if (add) {
        if (!qryCX->Active() || qryCX->IsEmpty() || qryCX->FieldByName(u"YPNM00"_s).AsString().isEmpty())
            return;
        if (!selectedRows) {
            AppendCurrentCandidate();
            return;
        }
        const QList<Query::Bookmark> rows = TvYjCx->SelectedRows();
        if (rows.isEmpty()) {
            ShowWarning(u"请先选中要参与盘点的药品！"_s);
            return;
        }
        // AppendCurrentCandidate reads the current record, so the cursor is placed on each
        // selected row in turn.
        for (const Query::Bookmark& row : rows) {
            qryCX->GotoBookmark(row);
            AppendCurrentCandidate();
        }
        // The dataset can still be closed here: when all the selected rows are already saved on
        // the sheet, no line is appended and nothing opens it.
        if (qryTmpCGD->Active())
            qryTmpCGD->Last();
        return;
    }
    if (!qryTmpCGD->Active() || qryTmpCGD->IsEmpty())
        return;
    if (!selectedRows) {
        qryTmpCGD->Delete();
    } else {
        const QList<Query::Bookmark> rows = TvTmpCGD->SelectedRows();
        if (rows.isEmpty()) {
            ShowWarning(u"请先选中盘点列表中要删除的药品！"_s);
            return;
        }
        // Deleting from the end backwards leaves the earlier rows in place. With rows 2 and 5
        // selected, removing 2 first would move 5 up to 4.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
            qryTmpCGD->GotoBookmark(*it);
            qryTmpCGD->Delete();
        }
    }
    // With the last line gone the method may change again. The reload brings the candidates in
    // line with options that were changed while the lock was on.
    if (qryTmpCGD->IsEmpty()) {
        typeLocked_ = false;
        if (nodeKind_ >= 0)
            LoadCandidates(nodeCode_, nodeCategory_, nodeKind_);
    }
}

void TfrmYK_YPPDSC::SelectAllClick()
{
    // The button's caption is the state of the toggle, so this text must stay equal to the one set
    // in the constructor.
    if (cxbtnSelectAll->text() == u"全选(&A)") {
        TvYjCx->setFocus();
        TvYjCx->selectAll();
        cxbtnSelectAll->setText(u"全弃(&C)"_s);
    } else {
        TvYjCx->clearSelection();
        cxbtnSelectAll->setText(u"全选(&A)"_s);
    }
}

void TfrmYK_YPPDSC::GenerateClick()
{
    if (typeLocked_) {
        ShowWarning(kLockText);
        TvTmpCGD->setFocus();
        return;
    }
    TCountGeneration generation;
    generation.Suspend = cxCB_TZYW->isChecked();
    generation.Method = Method();
    generation.Counters = 1;
    // Several counters means at least two; a single counter is entered as "单人".
    if (cxRB_DUOR->isChecked()) {
        if (cxEdt_RS->value() <= 1) {
            ShowWarning(u"请选择具体人数！"_s);
            cxEdt_RS->setFocus();
            return;
        }
        generation.Counters = cxEdt_RS->value();
    }
    if (!qryTmpCGD->Active() || qryTmpCGD->IsEmpty()) {
        ShowWarning(u"请先选择要盘点的药品！"_s);
        return;
    }
    // Pending lines imply that MoveCandidates has set a number; this stops the generation if none
    // above zero was obtained.
    if (pendingSheetNo_ <= 0)
        return;
    generation.SheetNo = pendingSheetNo_;
    // Taken from sheetNo_, since pendingSheetNo_ is positive for new and existing sheets alike.
    generation.NewSheet = sheetNo_ <= 0;
    generation.OpeningBalance = cxCB_QCJZ->isChecked();
    generation.Pharmacy = CurDeptNo;
    generation.OperatorNo = CurOperatorNo;
    QList<TCountLine> lines;
    auto text = [this](int r, const QString& field) { return qryTmpCGD->AsStringAt(r, qryTmpCGD->FieldIndex(field)); };
    // The values are assigned by position and are all text, so a swapped pair would compile
    // unnoticed; keep the order equal to the fields of TCountLine.
    for (int r = 0; r < qryTmpCGD->RecordCount(); ++r) {
        lines << TCountLine {text(r, u"YPNM00"_s), text(r, u"YPBM00"_s), text(r, u"PDDW00"_s), text(r, u"ZHL000"_s),
            text(r, u"PDXH00"_s), text(r, u"PFJ000"_s), text(r, u"PDDJ00"_s), text(r, u"GJJ000"_s),
            text(r, u"YPRKPC"_s), text(r, u"CFWZMC"_s), text(r, u"SCPH00"_s), text(r, u"YPMC00"_s),
            text(r, u"YPGG00"_s), text(r, u"JLPDDW"_s), text(r, u"JLZHL0"_s)};
    }
    TvTmpCGD->setFocus();
    TvTmpCGD->selectAll();
    // After a database error the dialog stays open with its pending lines and sheet number, so the
    // user can try again under the same number.
    try {
        GenerateCountSheet(generation, lines);
    } catch (const DbError& e) {
        ShowErrorDetail(u"错误:\n系统出错,请稍候再试.*"_s, e.ErrorDetail());
        return;
    }
    // The number is kept in sheetNo_ before pendingSheetNo_ is reset, so the generated sheet can
    // still be identified after the dialog has closed.
    sheetNo_ = pendingSheetNo_;
    qryTmpCGD->Close();
    pendingSheetNo_ = 0;
    // The button's caption opens the message, so it names the action taken, as in "添加到盘点单 成功!".
    ShowMsg(cxbtnGenerate->text() + u" 成功!"_s);
    // Must be set before close(), or closeEvent would report a cancel.
    modalResult_ = 1;
    close();
}
