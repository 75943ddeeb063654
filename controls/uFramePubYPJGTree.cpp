/*
 * Builds a frame with a search box, a code box, a check box and a category tree, and turns clicks,
 * typed keys and scanned codes into a tree position. CreateDrugTreeFrame works out the root codes
 * and hands over to CreateInPanel, which creates the frame, stores the settings, adapts the boxes
 * to CurDeptKind and fills the tree last. A click expands the node before OnNodeClick runs. The
 * event filter on the two boxes leads to the drug lookup or to ScanBarcode, and both end in
 * LocateDrugTreeNode.
 */
#include "uFramePubYPJGTree.h"

#include "Database.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "TreeView.h"
#include "WinColor.h"
#include "uDLLDM.h"
#include "uDrugCategoryTrees.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "ufrmCommonYDCX.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Stopped nodes grey, nodes of materials with WZSX00 "1" green, the selected node white on $FF9933.
class DrugNodeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        auto* tree = qobject_cast<TTreeView*>(parent());
        // The delegate finds the node data through its parent, so it has to be created with the
        // tree as parent. The cast is unchecked: the tree's items must be TTreeNode objects.
        auto* node = tree ? static_cast<TTreeNode*>(tree->itemFromIndex(index)) : nullptr;
        const TgtYPFLNodeInfo* data = node ? node->DataAs<TgtYPFLNodeInfo>() : nullptr;
        // The order decides between colours: a selected node keeps the highlight even when
        // stopped, and a node with both ZT0000 -1 and WZSX00 "1" turns grey, not green.
        if (option->state & QStyle::State_Selected) {
            option->palette.setColor(QPalette::Highlight, ColorFromWin(0xFF9933));
            option->palette.setColor(QPalette::HighlightedText, Qt::white);
        } else if (data && data->ZT0000 == -1) {
            option->palette.setColor(QPalette::Text, Qt::gray);
        } else if (data && data->WZSX00 == u"1"_s) {
            option->palette.setColor(QPalette::Text, Qt::darkGreen);
        }
    }
};

// Only the first character counts, so "2" and "21" both match; an empty kind gives false and with
// it the material title.
bool KeepsDrugs(const QString& kind)
{
    return kind.startsWith(u'2') || kind.startsWith(u'3') || kind.startsWith(u'6') || kind.startsWith(u'z');
}

} // namespace

// The tree stays empty here, because TreeKind and RootCodes still hold their defaults;
// CreateInPanel sets them and then fills it.
TFramePubYPJGTree::TFramePubYPJGTree(QWidget* parent)
    : TBaseDLLFrame(parent)
{
    setObjectName(u"FramePubYPJGTree"_s);
    cxgrpbx = Named<QGroupBox>(
        u"cxgrpbx"_s, KeepsDrugs(CurDeptKind) ? u"药品结构树"_s : u"物资结构树"_s, pnlBaseFormContainer);
    pnl9 = Named<QWidget>(u"pnl9"_s, cxgrpbx);
    // Room for the search row alone. CreateInPanel raises it to 64 when the code row shows as
    // well.
    pnl9->setFixedHeight(36);
    cxlblSearch = Named<QLabel>(u"cxlblSearch"_s, u"搜索"_s, pnl9);
    cxedtSearch = Named<QLineEdit>(u"cxedtSearch"_s, pnl9);
    cxLabel1 = Named<QLabel>(u"cxLabel1"_s, u"条形码"_s, pnl9);
    cxLabel1->hide();
    cxedtTXM000 = Named<QLineEdit>(u"cxedtTXM000"_s, pnl9);
    cxedtTXM000->hide();
    auto* grid = new QGridLayout(pnl9);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->addWidget(cxlblSearch, 0, 0);
    grid->addWidget(cxedtSearch, 0, 1);
    grid->addWidget(cxLabel1, 1, 0);
    grid->addWidget(cxedtTXM000, 1, 1);
    cxCheckBoxXSTYYP = Named<QCheckBox>(u"cxCheckBoxXSTYYP"_s, u"是否显示停用药品"_s, cxgrpbx);
    cxCheckBoxXSTYYP->setChecked(true);
    cxtvYpTreeView = new TTreeView(cxgrpbx, u"cxtvYpTreeView"_s);
    // The tree as parent also frees the delegate, since setItemDelegate takes no ownership.
    cxtvYpTreeView->setItemDelegate(new DrugNodeDelegate(cxtvYpTreeView));
    qryTemp = NewQuery(this, u"qryTemp"_s);
    qryTemp->SetDatabaseName(u"HIS_DB"_s);

    auto* inner = new QVBoxLayout(cxgrpbx);
    inner->addWidget(pnl9);
    inner->addWidget(cxCheckBoxXSTYYP);
    inner->addWidget(cxtvYpTreeView, 1);
    auto* outer = new QVBoxLayout(pnlBaseFormContainer);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(cxgrpbx);

    cxtvYpTreeView->OnClick = [this](TTreeNode*) { NodeClicked(); };
    // The signal is clicked, not toggled, so the setChecked calls in code start no rebuild. The
    // lambda reads TreeKind and RootCodes at the time of the click; the box's own state comes into
    // play in NodeClicked.
    connect(cxCheckBoxXSTYYP, &QCheckBox::clicked, this,
        [this] { RunGuarded([this] { BuildDrugCategoryTree(cxtvYpTreeView, TreeKind, RootCodes); }); });
    cxedtSearch->installEventFilter(this);
    cxedtTXM000->installEventFilter(this);
}

TFramePubYPJGTree::~TFramePubYPJGTree()
{
    // Has to run in this body, while the tree still exists: the child widgets are deleted later,
    // by the QWidget destructor.
    FreeTreeNodeData(cxtvYpTreeView);
}

TFramePubYPJGTree* TFramePubYPJGTree::CreateInPanel(QObject* owner, QWidget* parentPanel,
    std::function<void(TTreeView*)> onNodeClick, quint8 treeKind, const QString& rootCodes, int stockDeptNo,
    int lookupMode, int drugFlag)
{
    auto* frame = CreateFrame<TFramePubYPJGTree>(parentPanel);
    // Without a panel the owner (else the application) frees the frame.
    if (!parentPanel)
        QObject::connect(owner ? owner : qApp, &QObject::destroyed, frame, &QObject::deleteLater);
    else {
        auto* layout = parentPanel->layout();
        if (!layout) {
            layout = new QVBoxLayout(parentPanel);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(frame);
    }
    frame->OnNodeClick = std::move(onNodeClick);
    frame->StockDeptNo = stockDeptNo;
    frame->LookupMode = lookupMode;
    frame->TreeKind = treeKind;
    // Blank codes become "##", and the field keeps that value so that a rebuild from the check box
    // passes the same roots as the first build.
    frame->RootCodes = rootCodes.trimmed().isEmpty() ? u"##"_s : rootCodes;
    frame->DrugFlag = drugFlag;
    const QString kind = CurDeptKind;
    // Unlike KeepsDrugs this leaves out '6': such a department has the drug title and still gets
    // the code box, under its own label.
    if (!(kind.startsWith(u'2') || kind.startsWith(u'3') || kind.startsWith(u'z'))) {
        frame->cxLabel1->show();
        frame->cxedtTXM000->show();
        frame->pnl9->setFixedHeight(64);
        if (kind.startsWith(u'6'))
            frame->cxLabel1->setText(u"监管码"_s);
    }
    if (GetSysParam(u"YK_SFMRYCTYYP"_s, u"0"_s) == u"1"_s)
        frame->cxCheckBoxXSTYYP->setChecked(false);
    // Comes after the department test because it overrides it: for a kind "4" the code row is
    // shown at height 64 just above, then hidden again at 36, and the title becomes the drug one.
    if (drugFlag == 1) {
        frame->cxLabel1->hide();
        frame->cxedtTXM000->hide();
        frame->pnl9->setFixedHeight(36);
        frame->cxgrpbx->setTitle(u"药品结构树"_s);
    }
    if (treeKind == 5)
        frame->pnl9->hide();
    try {
        BuildDrugCategoryTree(frame->cxtvYpTreeView, treeKind, frame->RootCodes);
    } catch (const std::exception& e) {
        ShowMsg(u"创建药品分类树时出错："_s + QString::fromUtf8(e.what()));
    }
    return frame;
}

void TFramePubYPJGTree::NodeClicked()
{
    TTreeNode* node = cxtvYpTreeView->Selected();
    if (!node)
        return;
    // The last argument is the reverse of the check box: unchecked passes true.
    ExpandDrugCategoryNode(cxtvYpTreeView, node, !cxCheckBoxXSTYYP->isChecked());
    if (OnNodeClick)
        OnNodeClick(cxtvYpTreeView);
}

void TFramePubYPJGTree::ScanBarcode()
{
    const QString code = cxedtTXM000->text().trimmed();
    // The drug store scans the regulatory codes of its stock-in lines; other departments a material's barcode.
    const Sql sql = CurDeptKind.startsWith(u'6')
        ? u" SELECT a.YPNM00,b.YXFLM0 YPFLBH from BM_YD0000 a,BM_YPTYM0 b,YK_RKMXX0 c where a.TYMBH0=b.TYMBH0"
          " and a.ypnm00 = c.ypnm00 and c.code = :TXM000 "_sql
        : u"SELECT a.YPNM00,b.YXFLM0 YPFLBH from BM_YD0000 a,BM_YPTYM0 b  where a.LBBH00 in ('9') and"
          " a.TYMBH0=b.TYMBH0  and  TXM000 = :TXM000 order by nvl(TZRQ00,'20000101') "_sql;
    // Clears and refocuses the box on every way out, an exception from the query included, so the
    // next scan starts in an empty box. The code was copied before, so the message can still show
    // it.
    struct Empty
    {
        QLineEdit* box;
        ~Empty()
        {
            box->clear();
            box->setFocus();
        }
    } empty {cxedtTXM000};
    // Both statements name their parameter :TXM000 and return YPFLBH and YPNM00, so the binding
    // and the reading below serve either one.
    OpenQuerySQL(qryTemp, sql, {{u"TXM000"_s, code}});
    if (qryTemp->IsEmpty()) {
        ShowMsg(cxLabel1->text() + u"["_s + code + u"]不存在或非法的,请确认后才操作！"_s);
        return;
    }
    // Only the first row counts when several match. In the material statement a row with no TZRQ00
    // sorts as '20000101'.
    LocateDrugTreeNode(
        cxtvYpTreeView, qryTemp->FieldByName(u"YPFLBH"_s).AsString(), qryTemp->FieldByName(u"YPNM00"_s).AsString());
}

bool TFramePubYPJGTree::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // A single ASCII letter, digit or space opens the lookup with that character as its start
        // text. Returning true keeps it out of the box; other keys, such as Backspace, go on to
        // the box as usual.
        if (watched == cxedtSearch && text.size() == 1 && text.at(0).unicode() < 128
            && (text.at(0) == u' ' || text.at(0).isLetterOrNumber())) {
            RunGuarded([this, text] {
                QString category, drugNo;
                // A false result leaves the tree where it was.
                if (ShowDrugLookup(text, category, drugNo, StockDeptNo, LookupMode, DrugFlag))
                    LocateDrugTreeNode(cxtvYpTreeView, category, drugNo);
            });
            return true;
        }
        // Only Enter is taken from the code box; the characters before it collect in the box until
        // ScanBarcode reads them.
        if (watched == cxedtTXM000 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            RunGuarded([this] { ScanBarcode(); });
            return true;
        }
    }
    return TBaseDLLFrame::eventFilter(watched, event);
}

void TFramePubYPJGTree::FrameResize()
{
    // What the label and 30 pixels of margin leave, but at least 40: a frame of 250 with a label
    // of 40 gives 180, a frame of 100 would give 30 and gets 40.
    const int width = qMax(40, this->width() - cxlblSearch->width() - 30);
    cxedtSearch->setFixedWidth(width);
    cxedtTXM000->setFixedWidth(width);
}

TFramePubYPJGTree* CreateDrugTreeFrame(QObject* owner, QWidget* parentPanel, quint8 treeKind,
    std::function<void(TTreeView*)> onNodeClick, const QString& rootCodes, int storeDeptNo, int lookupMode,
    int drugFlag)
{
    // The store number is used twice: to work out the root codes and as the StockDeptNo passed to
    // the lookup.
    return TFramePubYPJGTree::CreateInPanel(owner, parentPanel, std::move(onNodeClick), treeKind,
        DrugTreeRootCodes(rootCodes, storeDeptNo), storeDeptNo, lookupMode, drugFlag);
}
