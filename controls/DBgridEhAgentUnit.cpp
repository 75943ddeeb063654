/*
 * Lets the user choose which columns of a grid are visible by moving captions between a list of
 * hidden and a list of shown columns. ShowColumnChooser builds a new dialog through AgentCreate,
 * fills both lists from the grid's columns and runs it modally. The buttons and double clicks only
 * move list items; the grid changes when OK calls Apply. A list item is tied to its column by the
 * caption alone, which Apply looks up again. The widget pointers belong to the dialog and go stale
 * when it is destroyed.
 */
#include "DBgridEhAgentUnit.h"

#include "DataGrid.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The old selection is cleared first, since the lists allow several selected rows. A row out of
// range leaves nothing selected, so row 0 is a fair request even for an empty list.
void SelectRow(QListWidget* list, int row)
{
    list->clearSelection();
    if (row < 0 || row >= list->count())
        return;
    list->setCurrentRow(row);
    list->item(row)->setSelected(true);
}

QListWidget* MakeList(QWidget* parent, const QString& name, int x)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setGeometry(x, 32, 130, 185);
    QFont font(u"宋体"_s);
    font.setPointSize(12);
    list->setFont(font);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

} // namespace

void MoveSelectedItems(QListWidget* from, QListWidget* to)
{
    // The row numbers are gathered before any item is taken, because taking items shifts the rows
    // below them.
    QList<int> rows;
    for (const QListWidgetItem* item : from->selectedItems())
        rows << from->row(item);
    if (rows.isEmpty()) {
        if (from->currentRow() >= 0)
            to->addItem(from->takeItem(from->currentRow()));
        SelectRow(from, 0);
        SelectRow(to, 0);
        return;
    }
    // Items are taken from the bottom up so that the remaining row numbers stay valid. They
    // therefore arrive in reverse: rows 1, 3 and 4 are appended as 4, 3, 1.
    std::sort(rows.begin(), rows.end());
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        to->addItem(from->takeItem(*it));
    // The row above the first moved one is selected: after moving rows 3 and 5 that is row 2,
    // after moving row 0 it is row 0.
    SelectRow(from, std::max(rows.first() - 1, 0));
    SelectRow(to, 0);
}

void MoveAllItems(QListWidget* from, QListWidget* to)
{
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
}

TDBgridEhAgent::TDBgridEhAgent(QObject* owner, const QString& name)
    : QObject(owner)
{
    setObjectName(name);
}

TDBgridEhAgent::~TDBgridEhAgent() = default;

TDBGridEh* TDBgridEhAgent::Source() const
{
    return source_;
}

void TDBgridEhAgent::SetSource(TDBGridEh* grid)
{
    source_ = grid;
}

void TDBgridEhAgent::AgentCreate()
{
    // The assignment destroys an earlier dialog together with its lists and buttons; all widget
    // pointers are set anew below.
    dialog_ = std::make_unique<TModalDialog>();
    TModalDialog* d = dialog_.get();
    d->setWindowTitle(u"设置选项"_s);
    d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    d->setFixedSize(420, 320);
    auto* hiddenLabel = new QLabel(u"待选字段："_s, d);
    hiddenLabel->move(24, 14);
    auto* shownLabel = new QLabel(u"选中字段："_s, d);
    shownLabel->move(256, 14);
    listHidden_ = MakeList(d, u"ListHidden"_s, 24);
    listShown_ = MakeList(d, u"ListShown"_s, 256);
    moveOne_ = MakeButton(d, u"BtnMoveOne"_s, u">(&1)"_s, {190, 40, 33, 25});
    moveAll_ = MakeButton(d, u"BtnMoveAll"_s, u">>(&2)"_s, {190, 88, 33, 25});
    backOne_ = MakeButton(d, u"BtnBackOne"_s, u"<(&3)"_s, {190, 136, 33, 25});
    backAll_ = MakeButton(d, u"BtnBackAll"_s, u"<<(&4)"_s, {190, 184, 33, 25});
    ok_ = MakeButton(d, u"BtnOK"_s, u"确定(&Q)"_s, {170, 240, 80, 27});
    cancel_ = MakeButton(d, u"BtnCancel"_s, u"取消(&C)"_s, {300, 240, 80, 27});

    // The dialog is the context of these connections, so they end with it and cannot reach its
    // lists afterwards.
    QObject::connect(moveOne_, &QPushButton::clicked, d, [this] { MoveSelectedItems(listHidden_, listShown_); });
    QObject::connect(moveAll_, &QPushButton::clicked, d, [this] { MoveAllItems(listHidden_, listShown_); });
    QObject::connect(backOne_, &QPushButton::clicked, d, [this] { MoveSelectedItems(listShown_, listHidden_); });
    QObject::connect(backAll_, &QPushButton::clicked, d, [this] { MoveAllItems(listShown_, listHidden_); });
    QObject::connect(
        listHidden_, &QListWidget::itemDoubleClicked, d, [this] { MoveSelectedItems(listHidden_, listShown_); });
    QObject::connect(
        listShown_, &QListWidget::itemDoubleClicked, d, [this] { MoveSelectedItems(listShown_, listHidden_); });
    QObject::connect(ok_, &QPushButton::clicked, d, [this] {
        // Apply reads the list of shown columns, so it runs before the result is set that ends the
        // dialog.
        Apply();
        dialog_->SetModalResult(ModalResult::Ok);
    });
    QObject::connect(cancel_, &QPushButton::clicked, d, [this] { dialog_->SetModalResult(ModalResult::Cancel); });

    // Entry i of captions_ belongs to column i. Without a grid the count is 0 and the list stays
    // empty.
    captions_.clear();
    columnCount_ = source_ ? source_->ColumnCount() : 0;
    for (int i = 0; i < columnCount_; ++i)
        captions_ << source_->Column(i)->Caption();
    created_ = true;
}

void TDBgridEhAgent::ShowColumnChooser()
{
    if (created_) {
        dialog_.reset();
        created_ = false;
    }
    AgentCreate();
    // With no grid or no columns the dialog has been built but is not shown.
    if (!source_ || columnCount_ == 0)
        return;
    for (int i = 0; i < columnCount_; ++i) {
        // A column a right or the site withholds is not offered.
        if (!source_->Column(i)->Withheld())
            (source_->Column(i)->Visible() ? listShown_ : listHidden_)->addItem(captions_[i]);
    }
    SelectRow(listHidden_, 0);
    dialog_->ShowModal();
}

void TDBgridEhAgent::Apply()
{
    // Going on with an empty list would hide every column. The grid is checked again because
    // source_ turns null when the grid is destroyed.
    if (!source_ || listShown_->count() == 0)
        return;
    // Every column is hidden first, so a column missing from the list needs no search of its own.
    // Withheld columns are hidden too, and the loop below passes them over.
    for (int i = 0; i < source_->ColumnCount(); ++i)
        source_->Column(i)->SetVisible(false);
    for (int row = 0; row < listShown_->count(); ++row) {
        const QString caption = listShown_->item(row)->text();
        for (int i = 0; i < source_->ColumnCount(); ++i) {
            if (source_->Column(i)->Caption() == caption && !source_->Column(i)->Withheld()) {
                source_->Column(i)->SetVisible(true);
                break;
            }
        }
    }
}
