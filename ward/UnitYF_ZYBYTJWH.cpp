/*
 * Maintains the condition sets for laying out inpatient drugs: a header row in YF_BYTJ00 with its
 * filter lines in YF_BYTJMX. Choosing a tree node loads the header and then the lines, and
 * CurrentSetId carries the choice across rebuilds of the tree. EditMode is 0 while browsing, 1 for
 * a new set and 2 for a change, and decides which controls are enabled and how a save is stored.
 * Filters and their values are picked through two lookup edits laid over the line grid, which
 * write into the current row when they are left. Saving copies controls and rows into a
 * TConditionSet and a list of TConditionLine, checks them and passes them to TConditionSetStore.
 */
#include "UnitYF_ZYBYTJWH.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "TreeView.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uWardWidgets.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The value is not read in this unit; initialising it makes the registration call while the
// program or library is being loaded, before a window can be asked for.
const bool registeredTfrmYF_ZYBYTJWH = RegisterForm<TfrmYF_ZYBYTJWH>();

const QString rootCaption = u"住院摆药条件"_s;
// These two filter items have no value list, so BeginCellLookup opens nothing on their value cell.
const QString itemWithoutList1 = u"补申请摆药单标志"_s;
const QString itemWithoutList2 = u"配送批次"_s;

// The value list of each filter item and whether its code is BH0000 (else NBBH00).
struct TValueTable
{
    // The item's name exactly as GLMC00 holds it; ValueTableOf compares the whole text.
    const char16_t* item;
    const char16_t* table;
    bool byCode;
};
// A new filter item with a value list needs its row here: the row gives the value lookup its view
// and decides which of the two numbers goes into TJID00.
const TValueTable valueTables[] = {{u"医嘱大类", u"VW_YF_BYTJYZDL", true}, {u"毒理性质", u"VW_YF_BYTJDLXZ", false},
    {u"医嘱属性", u"VW_YF_BYTJYZSX", false}, {u"打印剂型", u"VW_YK_YDBYFL", true},
    {u"针剂药品打印类别", u"VW_YK_YDZSDYLB", false}, {u"用药方法", u"VW_YF_BYTJYPYF", false},
    {u"优先标志", u"VW_YF_BYTJYXBZ", false}, {u"项目类别", u"VW_YK_YDYZSX", false},
    {u"用法大类", u"VW_YF_YFLB00", false}, {u"药品剂型", u"VW_YF_YPJX00", false}, {u"摆药类型", u"VW_YK_YDYPYF", false},
    {u"其它", u"VW_YF_QTTJ00", false}};

// Returns nullptr for an item without a row in the table, so callers test the result before using
// it.
const TValueTable* ValueTableOf(const QString& item)
{
    for (const TValueTable& t : valueTables)
        if (item == QString::fromUtf16(t.item))
            return &t;
    return nullptr;
}

// Lookup columns of the filter items and their values: name, code, wubi, pinyin, hidden internal number.
const QStringList valueFields {u"MC0000"_s, u"名称"_s, u"120"_s, u"是"_s, u"BH0000"_s, u"编号"_s, u"60"_s, u"是"_s,
    u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音首码"_s, u"60"_s, u"是"_s, u"NBBH00"_s,
    u"内部编号"_s, u"0"_s, u"否"_s};

// The keys that may start a lookup from a grid cell. For these keys Qt's key code equals the
// character code, with letters in upper case, which FormKeyDown relies on when it turns the key
// into text.
bool TypedKey(int key)
{
    return key == Qt::Key_Space || (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
}

QComboBox* Combo(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    // Qt selects the first entry when items are added to an empty combo box; this takes the choice
    // back, so that an unset value shows as blank.
    combo->setCurrentIndex(-1);
    return combo;
}

// findText gives -1 when no entry matches exactly, and index -1 clears the choice. An empty text
// therefore blanks the combo instead of leaving the previous set's entry in it.
void SelectText(QComboBox* combo, const QString& text)
{
    combo->setCurrentIndex(combo->findText(text));
}

} // namespace

TfrmYF_ZYBYTJWH::TfrmYF_ZYBYTJWH(QWidget* parent)
    : TBaseDLLForm(parent, u"住院摆药条件维护"_s, {1100, 700})
{
    QWidget* c = pnlBaseFormContainer;
    TBtnRefresh = MakeTextButton(c, u"TBtnRefresh"_s, u"刷新(&R)"_s);
    TBtnIns = MakeTextButton(c, u"TBtnIns"_s, u"增加(&A)"_s);
    TBtnEdit = MakeTextButton(c, u"TBtnEdit"_s, u"修改(&M)"_s);
    TBtnDel = MakeTextButton(c, u"TBtnDel"_s, u"删除(&D)"_s);
    TBtnSave = MakeTextButton(c, u"TBtnSave"_s, u"保存(&S)"_s);
    TBtnCancel = MakeTextButton(c, u"TBtnCancel"_s, u"取消(&C)"_s);
    TBtnExit = MakeToolButton(c, u"TBtnExit"_s, TToolButtonKind::Exit);
    auto* toolbar = new QHBoxLayout;
    for (QToolButton* b : {TBtnRefresh, TBtnIns, TBtnEdit, TBtnDel, TBtnSave, TBtnCancel, TBtnExit})
        toolbar->addWidget(b);
    toolbar->addStretch();

    cxTreeView_ZYBYTJ = new TTreeView(c, u"cxTreeView_ZYBYTJ"_s);
    cxTreeView_ZYBYTJ->setHeaderHidden(true);

    auto* right = new QWidget(c);
    auto* header = new QGridLayout;
    edtMC0000 = NamedEdit(right, u"edtMC0000"_s);
    cxcbbLB0000 = Combo(right, u"cxcbbLB0000"_s, {u"全院"_s, u"科室"_s});
    IEdtBYBM = new TInputEditBDE(right, u"IEdtBYBM"_s);
    // The list runs in groups of four: field, caption, width and whether it is shown. ResultValues
    // is read by the same order of fields, so position 0 is BMMC00 and position 4 the hidden
    // BMBH00; moving a group here means changing IEdtBYBMExit too.
    SetLookupTable(IEdtBYBM, u"BM_BMBM00"_s,
        {u"BMMC00"_s, u"单位名称"_s, u"120"_s, u"是"_s, u"BH0000"_s, u"编号"_s, u"60"_s, u"是"_s, u"WBSM00"_s,
            u"五笔首码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音首码"_s, u"60"_s, u"是"_s, u"BMBH00"_s, u"部门编号"_s,
            u"0"_s, u"否"_s},
        u"BH0000"_s, u"BMMC00"_s);
    IEdtBYBM->QueryOption.FilterStr = u"bmxz00 in ('2','3') and sfyx00='1'"_sql;
    edtPXXH00 = NamedEdit(right, u"edtPXXH00"_s);
    chkSFYX00 = NamedCheck(right, u"chkSFYX00"_s, u"有效"_s);
    cxcbbSFBZLC = Combo(right, u"cxcbbSFBZLC"_s, {u"标准"_s, u"待发药"_s, u"已领药"_s, u"已核发"_s, u"已调剂"_s});
    chkDYHZ00 = NamedCheck(right, u"chkDYHZ00"_s, u"打印汇总"_s);
    chkTSDYHZ = NamedCheck(right, u"chkTSDYHZ"_s, u"提示打印汇总"_s);
    chkDYMX00 = NamedCheck(right, u"chkDYMX00"_s, u"明细"_s);
    chkTSDYMX = NamedCheck(right, u"chkTSDYMX"_s, u"提示打印明细"_s);
    // Left empty here because FormShow fills it with coded entries; what gets saved is the code
    // behind the entry, not its caption.
    cxcbbMXDYHZ = Named<QComboBox>(u"cxcbbMXDYHZ"_s, right);
    edtMXDYPX = NamedEdit(right, u"edtMXDYPX"_s);
    chkDYLSH0 = NamedCheck(right, u"chkDYLSH0"_s, u"流水号"_s);
    chkDYYPBQ = NamedCheck(right, u"chkDYYPBQ"_s, u"是否打印药品标签"_s);
    chkSFDTBY = NamedCheck(right, u"chkSFDTBY"_s, u"是否单处方摆药"_s);
    cxcbbHFRXX0 = Combo(right, u"cxcbbHFRXX0"_s, {u"默认"_s, u"登录人"_s, u"弹窗选择"_s});
    cxcbbTJRXX0 = Combo(right, u"cxcbbTJRXX0"_s, {u"默认"_s, u"登录人"_s, u"弹窗选择"_s});
    const QList<std::pair<QString, QWidget*>> fields {{u"条件名称"_s, edtMC0000}, {u"类别"_s, cxcbbLB0000},
        {u"科室"_s, IEdtBYBM}, {u"排序序号"_s, edtPXXH00}, {u"流程"_s, cxcbbSFBZLC}, {u"明细格式"_s, cxcbbMXDYHZ},
        {u"明细打印排序"_s, edtMXDYPX}, {u"核发人选项"_s, cxcbbHFRXX0}, {u"调剂人选项"_s, cxcbbTJRXX0}};
    int row = 0;
    // Three caption and field pairs go on each grid row. The fifth field has row = 4, so its label
    // lands on grid row 1 in column 2 and its widget in column 3.
    for (const auto& [caption, widget] : fields) {
        header->addWidget(new QLabel(caption, right), row / 3, (row % 3) * 2);
        header->addWidget(widget, row / 3, (row % 3) * 2 + 1);
        ++row;
    }
    auto* boxes = new QHBoxLayout;
    for (QCheckBox* b : {chkSFYX00, chkDYHZ00, chkTSDYHZ, chkDYMX00, chkTSDYMX, chkDYLSH0, chkDYYPBQ, chkSFDTBY})
        boxes->addWidget(b);
    boxes->addStretch();

    TBtnIns_ZB = MakeTextButton(right, u"TBtnIns_ZB"_s, u"增加组(&Z)"_s);
    TBtnIns_MX = MakeTextButton(right, u"TBtnIns_MX"_s, u"增加(&X)"_s);
    TBtnDel_MX = MakeTextButton(right, u"TBtnDel_MX"_s, u"删除"_s);
    auto* lineBar = new QHBoxLayout;
    for (QToolButton* b : {TBtnIns_ZB, TBtnIns_MX, TBtnDel_MX})
        lineBar->addWidget(b);
    lineBar->addStretch();

    Query_ZYBYTJ = NamedQuery(this, u"Query_ZYBYTJ"_s);
    Query_ZYBYMX = NamedQuery(this, u"Query_ZYBYMX"_s);
    DBGridEh_ZYBYMX = new TDBGridEh(right, u"DBGridEh_ZYBYMX"_s);
    DBGridEh_ZYBYMX->SetDataSet(Query_ZYBYMX);
    DBGridEh_ZYBYMX->AddColumn(u"colZB0000"_s, u"ZB0000"_s, u"组"_s, 40)->ReadOnly = true;
    // Read-only so that the name cannot be typed apart from its number: IEdtGLTJExit writes GLMC00
    // and GLID00 together, and IEdtTJMCExit does the same for TJMC00 and TJID00.
    DBGridEh_ZYBYMX->AddColumn(u"colGLMC00"_s, u"GLMC00"_s, u"过滤条件"_s, 130)->ReadOnly = true;
    DBGridEh_ZYBYMX->AddColumn(u"colSFFZ00"_s, u"SFFZ00"_s, u"非"_s, 40)->SetCheckBox(u"Y"_s, u"N"_s);
    DBGridEh_ZYBYMX->AddColumn(u"colTJMC00"_s, u"TJMC00"_s, u"条件值"_s, 130)->ReadOnly = true;
    TGridColumn* relation = DBGridEh_ZYBYMX->AddColumn(u"colGXF000"_s, u"GXF000"_s, u"关系符"_s, 70);
    relation->PickList = {u"并且"_s, u"或者"_s};
    DBGridEh_ZYBYMX->AddColumn(u"colTJFJYF"_s, u"TJFJYF"_s, u"条件附加语法"_s, 220);
    DBGridEh_ZYBYMX->ColumnsChanged();
    // The lookup edits are children of the grid so they can lie over its cells. FormKeyDown must
    // for that reason tell them apart from the grid's ordinary cell editors.
    IEdtGLTJ = new TInputEditBDE(DBGridEh_ZYBYMX, u"IEdtGLTJ"_s);
    SetLookupTable(IEdtGLTJ, u"VW_YF_ZYBYGLTJ"_s, valueFields, u"BH0000"_s, u"MC0000"_s);
    IEdtGLTJ->hide();
    IEdtTJMC = new TInputEditBDE(DBGridEh_ZYBYMX, u"IEdtTJMC"_s);
    // The table follows the filter chosen in the row.
    SetLookupTable(IEdtTJMC, QString(), valueFields, u"BH0000"_s, u"MC0000"_s);
    IEdtTJMC->hide();

    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addLayout(header);
    rightLayout->addLayout(boxes);
    rightLayout->addLayout(lineBar);
    rightLayout->addWidget(DBGridEh_ZYBYMX, 1);
    LayOutListBeside(c, {toolbar}, cxTreeView_ZYBYTJ, right);

    connect(TBtnRefresh, &QToolButton::clicked, this, Guarded([this] { TBtnRefreshClick(); }));
    connect(TBtnIns, &QToolButton::clicked, this, Guarded([this] { TBtnInsClick(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnDel, &QToolButton::clicked, this, Guarded([this] { TBtnDelClick(); }));
    connect(TBtnSave, &QToolButton::clicked, this, Guarded([this] { TBtnSaveClick(); }));
    connect(TBtnCancel, &QToolButton::clicked, this, Guarded([this] { TBtnCancelClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(TBtnIns_ZB, &QToolButton::clicked, this, Guarded([this] { TBtnIns_ZBClick(); }));
    connect(TBtnIns_MX, &QToolButton::clicked, this, Guarded([this] { TBtnIns_MXClick(); }));
    connect(TBtnDel_MX, &QToolButton::clicked, this, Guarded([this] { TBtnDel_MXClick(); }));
    // The cast holds because the nodes of this tree are made by AddChild in LoadConditionTree. The
    // current item can be null, which the handler tests.
    connect(cxTreeView_ZYBYTJ, &QTreeWidget::currentItemChanged, this,
        Guarded([this](QTreeWidgetItem* current, QTreeWidgetItem*) {
            cxTreeView_ZYBYTJChange(static_cast<TTreeNode*>(current));
        }));
    // Uses clicked, which only a user's action raises, and not toggled, which setChecked would
    // raise as well. A stored value that is empty thus stays empty in askSummary_ when ShowHeader
    // unticks the box, and turns into 0 or 1 only once the user clicks. askDetail_ works the same
    // way.
    connect(chkTSDYHZ, &QCheckBox::clicked, this, [this](bool on) { askSummary_ = on ? u"1"_s : u"0"_s; });
    connect(chkTSDYMX, &QCheckBox::clicked, this, [this](bool on) { askDetail_ = on ? u"1"_s : u"0"_s; });
    connect(IEdtBYBM, &QLineEdit::editingFinished, this, Guarded([this] { IEdtBYBMExit(); }));
    connect(IEdtGLTJ, &QLineEdit::editingFinished, this, Guarded([this] { IEdtGLTJExit(); }));
    connect(IEdtTJMC, &QLineEdit::editingFinished, this, Guarded([this] { IEdtTJMCExit(); }));
    SetEditMode(0);
}

void TfrmYF_ZYBYTJWH::FormShow()
{
    // The layouts first, so that the set the tree selects shows its own.
    FillCodedCombo(cxcbbMXDYHZ,
        u"select '0','处方单' from dual union all select '1','单条显示' from dual union all select '2','出院带药' from dual"_sql,
        false, false, {}, {});
    cxcbbMXDYHZ->setCurrentIndex(-1);
    LoadConditionTree();
    cxTreeView_ZYBYTJ->setFocus();
}

// Rebuilds the whole tree from the database and then goes back to the set in CurrentSetId. Since
// it ends by loading that set in browse mode, calling it gives up whatever was being edited.
void TfrmYF_ZYBYTJWH::LoadConditionTree()
{
    TTreeView* tree = cxTreeView_ZYBYTJ;
    // Clearing and filling the tree moves its current item, and each move would run the change
    // handler and could overwrite CurrentSetId. The signals stay blocked until the method returns,
    // so SetSelected is silent too and the handler is called by hand once at the end.
    const QSignalBlocker quiet(tree);
    tree->BeginUpdate();
    tree->Clear();
    // The last member tells the root, 0, from a set, 1. The search below and the change handler
    // both go by it, not by the node's depth or caption.
    TTreeNode* root = tree->AddChild(nullptr, rootCaption, TNodeBYTJInfo {u"Y"_s, u"0"_s, rootCaption, u"0"_s});
    // AND binds tighter than OR: sets with LB0000 0 come for every pharmacy, those with 1 only
    // when BYBMBH is this one. LoadConditionSet repeats the condition, so the two have to be
    // changed together or a listed set may load empty.
    auto sets = OpenNewQuery(u" select * from YF_BYTJ00 where (LB0000='0' or LB0000='1' and BYBMBH=:BYBMBH ) "
                             u"order by SFYX00,PXXH00,ID0000  "_sql,
        {{u"BYBMBH"_s, PharmacyDeptNo}});
    for (; !sets->Eof(); sets->Next()) {
        const QString valid = sets->FieldByName(u"SFYX00"_s).AsString();
        TTreeNode* node = tree->AddChild(root, sets->FieldByName(u"MC0000"_s).AsString(),
            TNodeBYTJInfo {
                valid, sets->FieldByName(u"ID0000"_s).AsString(), sets->FieldByName(u"MC0000"_s).AsString(), u"1"_s});
        // Withdrawn sets carry their own icon.
        node->ImageIndex = valid == u"N"_s ? 1 : 0;
        if (valid == u"N"_s)
            node->setForeground(0, Qt::gray);
    }
    root->Expand(false);
    tree->EndUpdate();

    TTreeNode* chosen = nullptr;
    // With no id, or one that is no longer in the result, chosen stays null and the root is
    // selected, which shows an empty header.
    if (!CurrentSetId.isEmpty())
        chosen = tree->FindNode([this](TTreeNode* n) {
            const auto* info = n->DataAs<TNodeBYTJInfo>();
            return info && info->NodeKind == u"1"_s && info->ID0000 == CurrentSetId;
        });
    if (!chosen && root->Count() > 0)
        root->Item(0)->Expand(false);
    tree->SetSelected(chosen ? chosen : root);
    cxTreeView_ZYBYTJChange(chosen ? chosen : root);
}

// Loads what the node stands for and returns to browsing. The root loads the id -1, used
// throughout for no set, so header and lines come out empty instead of keeping the last set's.
// CurrentSetId is changed only by a real set, so stepping onto the root does not forget it.
void TfrmYF_ZYBYTJWH::cxTreeView_ZYBYTJChange(TTreeNode* node)
{
    if (!node)
        return;
    const auto* info = node->DataAs<TNodeBYTJInfo>();
    const bool isSet = info && info->NodeKind == u"1"_s;
    if (isSet)
        CurrentSetId = info->ID0000;
    SetEditMode(0);
    LoadConditionSet(isSet ? info->ID0000 : u"-1"_s);
}

// Closes the lines first, so they are not shown under another set's header, then loads the header
// and, from its id, the lines. The query turns codes into the very captions of the combo boxes,
// because ShowHeader selects by text. Codes cannot serve as positions: SFBZLC 3 is 已领药, which
// stands at index 2 of cxcbbSFBZLC.
void TfrmYF_ZYBYTJWH::LoadConditionSet(const QString& id)
{
    Query_ZYBYMX->Close();
    ReopenQuery(Query_ZYBYTJ,
        u"select a.*,(select bmmc00 from bm_bmbm00 where bmbh00=a.BYBMBH) "
        u"BYBMMC,decode(a.LB0000,'0','全院','1','科室') LBMC00,"
        " decode(a.HFRXX0,'0','默认','1','登录人','2','弹窗选择','默认') HFRXXM, "
        " decode(a.TJRXX0,'0','默认','1','登录人','2','弹窗选择','默认') TJRXXM, "
        // Five pairs are more than the database's decode takes.
        " case a.SFBZLC when '0' then '标准' when '2' then '待发药' when '3' then '已领药' when '4' then '已核发'"
        " when '5' then '已调剂' end BYLCMC from YF_BYTJ00 a "
        " where (LB0000='0' or LB0000='1' and BYBMBH=:BYBMBH ) and ID0000=:ID0000 "_sql,
        {{u"BYBMBH"_s, PharmacyDeptNo}, {u"ID0000"_s, id}});
    ShowHeader();
    LoadConditionLines();
}

void TfrmYF_ZYBYTJWH::ShowHeader()
{
    Query* q = Query_ZYBYTJ;
    const bool any = q->Active() && !q->IsEmpty();
    // Yields an empty text for every field when no row is loaded, so the code below needs no
    // second path: the edits empty, the boxes untick and the combos go blank.
    const auto text = [q, any](const char* field) {
        return any ? q->FieldByName(QString::fromLatin1(field)).AsString() : QString();
    };
    edtMC0000->setText(text("MC0000"));
    SelectText(cxcbbLB0000, text("LBMC00"));
    // The edit shows only the department's name; its number lives in deptNo_ and is what
    // HeaderFromFields passes on as DeptNo. Whoever sets one must set the other, as TBtnInsClick
    // and IEdtBYBMExit do.
    deptNo_ = text("BYBMBH");
    IEdtBYBM->setText(text("BYBMMC"));
    edtPXXH00->setText(text("PXXH00"));
    chkSFYX00->setChecked(text("SFYX00") == u"Y"_s);
    SelectText(cxcbbSFBZLC, text("BYLCMC"));
    chkDYHZ00->setChecked(text("DYHZ00") == u"Y"_s);
    askSummary_ = text("TSDYHZ");
    chkTSDYHZ->setChecked(askSummary_ == u"1"_s);
    chkDYMX00->setChecked(text("DYMX00") == u"Y"_s);
    askDetail_ = text("TSDYMX");
    chkTSDYMX->setChecked(askDetail_ == u"1"_s);
    // Chosen by code, since the header query brings no caption for this field.
    if (any)
        cxcbbMXDYHZ->setCurrentIndex(IndexOfComboItemCode(cxcbbMXDYHZ, text("MXDYHZ")));
    else
        cxcbbMXDYHZ->setCurrentIndex(-1);
    edtMXDYPX->setText(text("MXDYPX"));
    chkDYLSH0->setChecked(text("DYLSH0") == u"Y"_s);
    chkDYYPBQ->setChecked(text("DYYPBQ") == u"Y"_s);
    chkSFDTBY->setChecked(text("SFDTBY") == u"1"_s);
    SelectText(cxcbbHFRXX0, any ? text("HFRXXM") : QString());
    SelectText(cxcbbTJRXX0, any ? text("TJRXXM") : QString());
}

// Without a header row the id -1 leaves the query open but empty, so that lines can still be
// appended and read.
void TfrmYF_ZYBYTJWH::LoadConditionLines()
{
    const bool any = Query_ZYBYTJ->Active() && !Query_ZYBYTJ->IsEmpty();
    ReopenQueryByParam(Query_ZYBYMX, u"select a.* from YF_BYTJMX a where a.BYTJID=:BYTJID order by ZB0000,LSH000 "_sql,
        u"BYTJID"_s, any ? Query_ZYBYTJ->FieldByName(u"ID0000"_s).AsString() : u"-1"_s);
}

// The one place that switches the controls between browsing and editing. Modes 1 and 2 look alike
// here; they part in TBtnSaveClick and in what Enter does after the sort number. The tree and the
// exit button are in no list and remain usable in every mode.
void TfrmYF_ZYBYTJWH::SetEditMode(int mode)
{
    EditMode = mode;
    const bool browsing = mode == 0;
    for (QToolButton* b : {TBtnRefresh, TBtnIns, TBtnDel, TBtnEdit})
        b->setEnabled(browsing);
    for (QToolButton* b : {TBtnSave, TBtnCancel, TBtnIns_ZB, TBtnIns_MX, TBtnDel_MX})
        b->setEnabled(!browsing);
    for (QWidget* w :
        QList<QWidget*> {edtMC0000, cxcbbLB0000, IEdtBYBM, edtPXXH00, chkSFYX00, cxcbbSFBZLC, chkDYHZ00, chkTSDYHZ,
            chkDYMX00, chkTSDYMX, cxcbbMXDYHZ, edtMXDYPX, chkDYLSH0, chkDYYPBQ, chkSFDTBY, cxcbbHFRXX0, cxcbbTJRXX0})
        w->setEnabled(!browsing);
    DBGridEh_ZYBYMX->SetEditable(!browsing);
}

void TfrmYF_ZYBYTJWH::TBtnRefreshClick()
{
    LoadConditionTree();
}

// Prepares an empty set with this pharmacy as its department. An open header query is left on the
// set shown before, because TBtnCancelClick takes the id to return to from it.
void TfrmYF_ZYBYTJWH::TBtnInsClick()
{
    // LoadConditionSet rewrites the header controls and ends in browse mode's data, so it has to
    // come before the defaults below.
    if (!Query_ZYBYTJ->Active())
        LoadConditionSet(u"-1"_s);
    SetEditMode(1);
    edtMC0000->clear();
    SelectText(cxcbbLB0000, u"科室"_s);
    SelectText(cxcbbSFBZLC, u"标准"_s);
    deptNo_ = QString::number(PharmacyDeptNo);
    IEdtBYBM->setText(CurDeptName);
    edtPXXH00->clear();
    edtMXDYPX->clear();
    chkDYHZ00->setChecked(false);
    chkDYMX00->setChecked(false);
    chkSFYX00->setChecked(true);
    chkDYLSH0->setChecked(false);
    chkSFDTBY->setChecked(false);
    chkDYYPBQ->setChecked(true);
    askSummary_.clear();
    askDetail_.clear();
    chkTSDYHZ->setChecked(false);
    chkTSDYMX->setChecked(false);
    SelectText(cxcbbHFRXX0, u"默认"_s);
    SelectText(cxcbbTJRXX0, u"默认"_s);
    // A new set has no id: its lines start empty.
    ReopenQueryByParam(Query_ZYBYMX, u"select a.* from YF_BYTJMX a where a.BYTJID=:BYTJID order by ZB0000,LSH000 "_sql,
        u"BYTJID"_s, u"-1"_s);
    chkDYHZ00->setFocus();
}

void TfrmYF_ZYBYTJWH::TBtnEditClick()
{
    SetEditMode(2);
    edtMC0000->setFocus();
}

// Flags go out as Y and N, except SinglePrescription, which is 1 or 0, matching what ShowHeader
// compares with. AskSummary and AskDetail come from the members and not from the boxes, so an
// empty stored value survives an edit of other fields. Scope, flow, checker and preparer are
// passed as captions. Id is left unset; TBtnSaveClick adds it for a change.
TConditionSet TfrmYF_ZYBYTJWH::HeaderFromFields() const
{
    TConditionSet set;
    set.Name = edtMC0000->text();
    set.ScopeText = cxcbbLB0000->currentText();
    set.DeptNo = deptNo_;
    set.DeptName = IEdtBYBM->text();
    set.SortKey = edtPXXH00->text();
    set.Valid = chkSFYX00->isChecked() ? u"Y"_s : u"N"_s;
    set.FlowText = cxcbbSFBZLC->currentText();
    set.PrintSummary = chkDYHZ00->isChecked() ? u"Y"_s : u"N"_s;
    set.AskSummary = askSummary_;
    set.PrintDetail = chkDYMX00->isChecked() ? u"Y"_s : u"N"_s;
    set.AskDetail = askDetail_;
    set.DetailLayout = cxcbbMXDYHZ->currentIndex() >= 0 ? cxcbbMXDYHZ->currentData().toString() : QString();
    set.DetailOrder = edtMXDYPX->text();
    set.NumberLabel = chkDYLSH0->isChecked() ? u"Y"_s : u"N"_s;
    set.DrugLabels = chkDYYPBQ->isChecked() ? u"Y"_s : u"N"_s;
    set.SinglePrescription = chkSFDTBY->isChecked() ? u"1"_s : u"0"_s;
    set.CheckerText = cxcbbHFRXX0->currentText();
    set.PreparerText = cxcbbTJRXX0->currentText();
    return set;
}

// Reads the lines as they stand in the grid, including those not saved yet. A pending edit is
// posted before the walk moves off its row, and the row number is restored afterwards, so the
// user's current line does not jump. The order of the result is the order of the query, which
// FocusCheckField counts on.
QList<TConditionLine> TfrmYF_ZYBYTJWH::Lines() const
{
    QList<TConditionLine> lines;
    Query* q = Query_ZYBYMX;
    if (!q->Active())
        return lines;
    if (q->GetState() != Query::State::Browse)
        q->Post();
    const int at = q->RecNo();
    for (q->First(); !q->Eof(); q->Next()) {
        const auto text = [q](const char* field) { return q->FieldByName(QString::fromLatin1(field)).AsString(); };
        lines.append({text("ZB0000"), text("GLID00"), text("GLMC00"), text("SFFZ00"), text("TJID00"), text("TJMC00"),
            text("GXF000"), text("TJFJYF")});
    }
    if (at > 0)
        q->SetRecNo(at);
    return lines;
}

bool TfrmYF_ZYBYTJWH::ValidateConditionSet(TConditionSet& set, QList<TConditionLine>& lines)
{
    // The leading :: reaches the free function of the same name, which this method hides. An empty
    // result means that nothing was found wrong.
    const auto check = ::ValidateConditionSet(set, lines);
    if (!check)
        return true;
    ShowWarning(check->Message);
    FocusCheckField(*check);
    return false;
}

void TfrmYF_ZYBYTJWH::FocusCheckField(const TConditionCheck& check)
{
    switch (check.Field) {
    case TConditionField::Scope:
        cxcbbLB0000->setFocus();
        break;
    case TConditionField::Dept:
        IEdtBYBM->setFocus();
        break;
    case TConditionField::Flow:
        cxcbbSFBZLC->setFocus();
        break;
    case TConditionField::Checker:
        cxcbbHFRXX0->setFocus();
        break;
    case TConditionField::Preparer:
        cxcbbTJRXX0->setFocus();
        break;
    case TConditionField::Name:
        edtMC0000->setFocus();
        break;
    case TConditionField::DetailLayout:
        cxcbbMXDYHZ->setFocus();
        break;
    case TConditionField::Relation:
    case TConditionField::Item:
        Query_ZYBYMX->SetRecNo(check.Line + 1);
        DBGridEh_ZYBYMX->SetCol(
            DBGridEh_ZYBYMX->ColumnIndexOfField(check.Field == TConditionField::Relation ? u"GXF000"_s : u"GLMC00"_s));
        DBGridEh_ZYBYMX->setFocus();
        break;
    }
}

// Tidies the lines, collects and checks the input, stores it, and only then leaves edit mode. A
// failed check or a DbError returns before SetEditMode(0), so the input stays on screen to be
// corrected.
void TfrmYF_ZYBYTJWH::TBtnSaveClick()
{
    IEdtGLTJ->hide();
    IEdtTJMC->hide();
    Query* lines = Query_ZYBYMX;
    if (lines->Active() && !lines->IsEmpty()) {
        if (lines->GetState() != Query::State::Browse)
            lines->Post();
        // Adding a line leaves it without a filter until one is picked, so a blank last line is
        // dropped quietly. Only the last is looked at; a blank one further up goes on to the
        // check.
        lines->Last();
        if (lines->FieldByName(u"GLMC00"_s).AsString().trimmed().isEmpty()) {
            try {
                lines->Delete();
            } catch (const std::exception&) {
                // A line that cannot be dropped is caught by the check below.
            }
        }
    }
    TConditionSet set = HeaderFromFields();
    QList<TConditionLine> rows = Lines();
    if (!ValidateConditionSet(set, rows))
        return;
    const bool adding = EditMode == 1;
    if (!adding) {
        if (EditMode != 2 || CurrentSetId.isEmpty() || !Query_ZYBYTJ->Active() || Query_ZYBYTJ->IsEmpty())
            return;
        // The id comes from the loaded header row, the one the fields were filled from.
        set.Id = Query_ZYBYTJ->FieldByName(u"ID0000"_s).AsString();
    }
    QString id;
    try {
        id = TConditionSetStore(CurOperatorNo).Save(set, rows);
    } catch (const DbError& e) {
        ShowErrorDetail(u"错误"_s, e.Message() + u"\n"_s + e.Detail());
        return;
    }
    ShowMsg(u"保存成功!"_s);
    // Has to be set before the tree is rebuilt, since LoadConditionTree looks for this id to
    // select the new set's node.
    CurrentSetId = id;
    SetEditMode(0);
    // After an edit the tree keeps its captions until "刷新(&R)"; the set shows what was stored.
    if (adding)
        LoadConditionTree();
    else
        LoadConditionSet(id);
}

// If the delete throws, the method ends before the queries are closed and the id is cleared, so
// the set stays chosen. After a success the cleared id sends the rebuilt tree to its root.
void TfrmYF_ZYBYTJWH::TBtnDelClick()
{
    if (EditMode != 0 || !Query_ZYBYTJ->Active() || Query_ZYBYTJ->IsEmpty())
        return;
    const QString name = Query_ZYBYTJ->FieldByName(u"MC0000"_s).AsString();
    if (!ConfirmYesNoWarning(u"确定要删除 条件名称= "_s + name + u" 记录吗?"_s, 3))
        return;
    TConditionSetStore::Delete(Query_ZYBYTJ->FieldByName(u"ID0000"_s).AsString());
    Query_ZYBYTJ->Close();
    Query_ZYBYMX->Close();
    CurrentSetId.clear();
    LoadConditionTree();
}

// Reloads from the database instead of undoing each field. The header query still holds the set
// shown before the edit or the insertion, so its id brings the user back there.
void TfrmYF_ZYBYTJWH::TBtnCancelClick()
{
    IEdtGLTJ->hide();
    IEdtTJMC->hide();
    if (Query_ZYBYTJ->Active() && !Query_ZYBYTJ->IsEmpty())
        CurrentSetId = Query_ZYBYTJ->FieldByName(u"ID0000"_s).AsString();
    LoadConditionTree();
    SetEditMode(0);
}

QString TfrmYF_ZYBYTJWH::NextGroupNumber() const
{
    return ::NextGroupNumber(Lines());
}

// Adds a line that has only its group and an SFFZ00 of N; filter and value are picked later. The
// first Post finishes an edit in another row before Append leaves it, the second makes the new
// line a complete row for the lookups to edit.
void TfrmYF_ZYBYTJWH::AppendLine(const QString& group)
{
    Query* q = Query_ZYBYMX;
    if (!q->Active())
        LoadConditionLines();
    if (q->GetState() != Query::State::Browse)
        q->Post();
    q->Append();
    q->FieldByName(u"SFFZ00"_s).SetAsString(u"N"_s);
    q->FieldByName(u"ZB0000"_s).SetAsString(group);
    q->Post();
}

void TfrmYF_ZYBYTJWH::TBtnIns_ZBClick()
{
    if (EditMode == 0)
        return;
    AppendLine(NextGroupNumber());
    DBGridEh_ZYBYMX->SetCol(DBGridEh_ZYBYMX->ColumnIndexOfField(u"GLMC00"_s));
    DBGridEh_ZYBYMX->setFocus();
}

// The new line joins the group of the current line, so there has to be one. In an empty grid this
// does nothing, and the first line comes from TBtnIns_ZBClick.
void TfrmYF_ZYBYTJWH::TBtnIns_MXClick()
{
    if (EditMode == 0 || !Query_ZYBYMX->Active() || Query_ZYBYMX->IsEmpty())
        return;
    AppendLine(Query_ZYBYMX->FieldByName(u"ZB0000"_s).AsString());
    DBGridEh_ZYBYMX->SetCol(DBGridEh_ZYBYMX->ColumnIndexOfField(u"GLMC00"_s));
    DBGridEh_ZYBYMX->setFocus();
}

void TfrmYF_ZYBYTJWH::TBtnDel_MXClick()
{
    if (EditMode == 0 || !Query_ZYBYMX->Active() || Query_ZYBYMX->IsEmpty())
        return;
    Query_ZYBYMX->Delete();
}

void TfrmYF_ZYBYTJWH::SelectValueTable(const QString& itemName)
{
    if (const TValueTable* t = ValueTableOf(itemName))
        IEdtTJMC->QueryOption.TableName = QString::fromUtf16(t->table);
}

// Opens the lookup that belongs to the current column, started with the typed character. A value
// can be looked up only after its filter is known, because the filter decides the view to search.
// ResultValues is emptied before each lookup: the exit methods take a filled list as a choice and
// would write an earlier one into this row.
void TfrmYF_ZYBYTJWH::BeginCellLookup(const QString& typed)
{
    Query* q = Query_ZYBYMX;
    if (EditMode == 0 || !q->Active() || q->IsEmpty())
        return;
    const QString field = DBGridEh_ZYBYMX->Column(DBGridEh_ZYBYMX->Col())->FieldName();
    if (field == u"GLMC00"_s) {
        IEdtGLTJ->ResultValues.clear();
        BeginGridLookup(IEdtGLTJ, DBGridEh_ZYBYMX, typed.toLower());
        return;
    }
    const QString item = q->FieldByName(u"GLMC00"_s).AsString();
    if (field != u"TJMC00"_s || item.trimmed().isEmpty() || item == itemWithoutList1 || item == itemWithoutList2)
        return;
    SelectValueTable(item);
    IEdtTJMC->ResultValues.clear();
    BeginGridLookup(IEdtTJMC, DBGridEh_ZYBYMX, typed.toLower());
}

// The results are cleared before the edit is hidden. Hiding it or moving the focus can raise
// editingFinished again, and the exit method then finds no values and writes nothing a second
// time.
void TfrmYF_ZYBYTJWH::EndLookup(TInputEditBDE* edit)
{
    edit->ResultValues.clear();
    edit->hide();
    DBGridEh_ZYBYMX->setFocus();
}

// Leaving the edit without picking from the list yields no values, and deptNo_ keeps its number.
void TfrmYF_ZYBYTJWH::IEdtBYBMExit()
{
    const QStringList values = IEdtBYBM->ResultValues;
    IEdtBYBM->ResultValues.clear();
    if (values.size() <= 3)
        return;
    deptNo_ = values.value(4);
    IEdtBYBM->setText(values.value(0));
}

// Positions follow valueFields: 4 is NBBH00, stored as the filter's number, and 0 is MC0000, its
// name.
void TfrmYF_ZYBYTJWH::IEdtGLTJExit()
{
    const QStringList values = IEdtGLTJ->ResultValues;
    if (values.size() > 1 && Query_ZYBYMX->Active() && !Query_ZYBYMX->IsEmpty()) {
        Query_ZYBYMX->Edit();
        Query_ZYBYMX->FieldByName(u"GLID00"_s).SetAsString(values.value(4));
        Query_ZYBYMX->FieldByName(u"GLMC00"_s).SetAsString(values.value(0));
        Query_ZYBYMX->Post();
    }
    EndLookup(IEdtGLTJ);
}

void TfrmYF_ZYBYTJWH::IEdtTJMCExit()
{
    const QStringList values = IEdtTJMC->ResultValues;
    if (values.size() > 1 && Query_ZYBYMX->Active() && !Query_ZYBYMX->IsEmpty()) {
        const TValueTable* t = ValueTableOf(Query_ZYBYMX->FieldByName(u"GLMC00"_s).AsString());
        Query_ZYBYMX->Edit();
        // For 医嘱大类 the table says byCode, so position 1, BH0000, is stored; for 用药方法 it does not,
        // so position 4, NBBH00, is.
        Query_ZYBYMX->FieldByName(u"TJID00"_s).SetAsString(t && t->byCode ? values.value(1) : values.value(4));
        Query_ZYBYMX->FieldByName(u"TJMC00"_s).SetAsString(values.value(0));
        Query_ZYBYMX->Post();
    }
    EndLookup(IEdtTJMC);
}

// Enter steps one column to the right and, past the last visible column, offers a new line. With
// all six columns visible last is 5: from column 1 it goes to 2, and on 5 it asks. While browsing
// it stops there without asking.
void TfrmYF_ZYBYTJWH::GridEnter()
{
    TDataGrid* grid = DBGridEh_ZYBYMX;
    int last = -1;
    for (int i = 0; i < grid->ColumnCount(); ++i)
        if (grid->Column(i)->Visible())
            last = i;
    if (grid->Col() < last) {
        grid->SetCol(grid->Col() + 1);
        return;
    }
    if (EditMode == 0)
        return;
    // Yes starts a new group; No adds a line to the current line's group.
    if (ConfirmYesNo(u"增加 【新条件组】=Y,【组内条件】=N "_s, 3))
        TBtnIns_ZBClick();
    else
        TBtnIns_MXClick();
}

// Gives Enter a meaning by the widget in focus, and lets a typed character open a lookup from the
// grid. Setting key to 0 marks the key as used up. While a lookup's list is open no Enter branch
// applies to it, so the key is left for picking from the list.
void TfrmYF_ZYBYTJWH::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    QWidget* focus = QApplication::focusWidget();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (focus == IEdtGLTJ && !IEdtGLTJ->ListOpen()) {
            key = 0;
            IEdtGLTJExit();
        } else if (focus == IEdtTJMC && !IEdtTJMC->ListOpen()) {
            key = 0;
            IEdtTJMCExit();
        } else if (focus == IEdtBYBM && !IEdtBYBM->ListOpen()) {
            key = 0;
            IEdtBYBMExit();
            chkDYHZ00->setFocus();
        } else if (focus == edtPXXH00) {
            key = 0;
            DBGridEh_ZYBYMX->SetCol(DBGridEh_ZYBYMX->ColumnIndexOfField(u"GLMC00"_s));
            DBGridEh_ZYBYMX->setFocus();
            // In a new set Enter on the sort number also starts a group, so typing can go straight
            // on; in a change it only moves to the lines.
            if (EditMode == 1)
                TBtnIns_ZBClick();
        } else if (focus == DBGridEh_ZYBYMX
            || (DBGridEh_ZYBYMX->isAncestorOf(focus) && focus != IEdtGLTJ && focus != IEdtTJMC)) {
            // Reached from the grid and its cell editors; the two lookup edits are shut out, even
            // with their list open.
            key = 0;
            // A cell being typed into gives its text to its line before Enter moves on.
            DBGridEh_ZYBYMX->setFocus();
            GridEnter();
        } else if (focus && focus != IEdtBYBM && focus->parentWidget() == edtMC0000->parentWidget()
            && focus != DBGridEh_ZYBYMX) {
            // The other header fields: on to the next one that takes the focus.
            for (QWidget* next = focus->nextInFocusChain(); next && next != focus; next = next->nextInFocusChain()) {
                // The focus chain is a ring that also holds labels and disabled fields; these are
                // passed over. Coming round to the starting widget ends the search with the key
                // untouched.
                if (next->isEnabled() && next->isVisible() && (next->focusPolicy() & Qt::TabFocus)) {
                    key = 0;
                    next->setFocus();
                    break;
                }
            }
        }
        return;
    }
    // Ctrl and Alt are excluded so that shortcuts such as Alt+S for saving are not taken for text.
    // In columns other than the two below, the key is left to the grid.
    if (focus == DBGridEh_ZYBYMX && EditMode != 0 && TypedKey(key)
        && (shift & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
        const QString field = DBGridEh_ZYBYMX->Column(DBGridEh_ZYBYMX->Col())->FieldName();
        if (field == u"GLMC00"_s || field == u"TJMC00"_s) {
            // The key code of a letter is its capital, so A gives "A" with or without Shift;
            // BeginCellLookup makes it lower case.
            const QString typed = key == Qt::Key_Space ? u" "_s : QString(QChar(key));
            key = 0;
            BeginCellLookup(typed);
        }
    }
}
