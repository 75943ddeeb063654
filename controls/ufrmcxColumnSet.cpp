/*
 * Lets the user tick which columns of a grid are visible, and either apply the ticks or delete the
 * kept layout. The constructor builds the controls and fills the list from the grid's present
 * state; the ticks reach the grid when ApplyChoice runs. RunColumnSetDialog drives the order: it
 * shows the dialog, applies the choice after OK, and closes the owning module form after a
 * restore. Form and grid are held through guarded pointers, so FillList and ApplyChoice test the
 * grid before using it.
 */
#include "ufrmcxColumnSet.h"

#include "DataGrid.h"
#include "FormWidgets.h"
#include "uBaseDLLForm.h"
#include "uBaseDLLFrame.h"
#include "uControlTexts.h"
#include "uHisPubClass.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// An item's row cannot stand for its column: skipped columns and the regrouping by band shift the
// rows, so the column's own index travels with the item.
constexpr int ColumnIndexRole = Qt::UserRole;

// The module form a form or frame stands in.
TBaseDLLForm* HoldingForm(QWidget* formOrFrame)
{
    // The walk begins at the widget itself, so a module form passed in is its own holder; a null
    // widget falls through to the null result.
    for (QWidget* w = formOrFrame; w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<TBaseDLLForm*>(w))
            return form;
    }
    return nullptr;
}

// A data set of the form being edited or holding changes not yet applied.
bool HoldsUnsavedInput(QWidget* form)
{
    // findChildren descends through nested children, so a data set owned by a frame inside the
    // form counts too. The state alone does not tell enough, since posted rows can still wait to
    // be applied.
    for (Query* q : form->findChildren<Query*>()) {
        const auto state = q->GetState();
        if (state == Query::State::Edit || state == Query::State::Insert || q->UpdatesPending())
            return true;
    }
    return false;
}

} // namespace

TColumnSetForm::TColumnSetForm(QWidget* form, TDataGrid* grid)
    : TModalDialog(nullptr)
    , form_(form)
    , grid_(grid)
{
    setWindowTitle(u"选择列"_s);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(420, 360);

    cxClBoxColumn = Named<QListWidget>(u"cxClBoxColumn"_s, this);
    // Two columns of check items.
    cxClBoxColumn->setFlow(QListView::LeftToRight);
    cxClBoxColumn->setWrapping(true);
    cxClBoxColumn->setResizeMode(QListView::Adjust);
    // Two cells of 195 take 390 of the initial width of 420 and a third does not fit; when the
    // dialog is widened, Adjust lays the items out anew.
    cxClBoxColumn->setGridSize(QSize(195, 22));

    cxCheckBoxAll = Named<QCheckBox>(u"cxCheckBoxAll"_s, u"全选"_s, this);
    cxcbxSaveSet = Named<QCheckBox>(u"cxcbxSaveSet"_s, u"保存当前设置"_s, this);
    cxbtnRestore = Named<QPushButton>(u"cxbtnRestore"_s, u"还原初始设置"_s, this);
    cxbtnOK = Named<QPushButton>(u"cxbtnOK"_s, u"确定(&Q)"_s, this);
    cxbtnClose = Named<QPushButton>(u"cxbtnClose"_s, u"取消(&C)"_s, this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cxCheckBoxAll);
    bottom->addWidget(cxcbxSaveSet);
    bottom->addStretch();
    bottom->addWidget(cxbtnRestore);
    bottom->addWidget(cxbtnOK);
    bottom->addWidget(cxbtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxClBoxColumn);
    layout->addLayout(bottom);

    connect(cxbtnOK, &QPushButton::clicked, this, &TColumnSetForm::OkClick);
    connect(cxbtnClose, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::Cancel); });
    connect(cxbtnRestore, &QPushButton::clicked, this, &TColumnSetForm::RestoreClick);
    // The clicked signal comes from the user's action, not from setChecked in code, so setting the
    // box by program leaves the ticks alone.
    connect(cxCheckBoxAll, &QCheckBox::clicked, this, &TColumnSetForm::CheckAllClick);

    cxcbxSaveSet->setVisible(form != nullptr);
    cxbtnRestore->setEnabled(GridSettingsManager && GridSettingsManager->HasGridSettings(form, grid));
    FillList();
}

bool TColumnSetForm::Banded() const
{
    // A banded view without bands counts as flat; otherwise FillList would loop over no bands and
    // show an empty list.
    return grid_ && grid_->Kind() == TGridKind::BandedTableView && !grid_->Bands().isEmpty();
}

void TColumnSetForm::FillList()
{
    // Refilling reads the columns' present visibility, so ticks not yet applied are lost.
    cxClBoxColumn->clear();
    if (!grid_)
        return;
    auto add = [this](const QString& text, const TGridColumn* column) {
        // Constructed with the list as parent, the item is appended and owned by it; the order of
        // the calls is the order shown.
        auto* item = new QListWidgetItem(text, cxClBoxColumn);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(column->Visible() ? Qt::Checked : Qt::Unchecked);
        item->setData(ColumnIndexRole, column->Index());
    };
    if (!Banded()) {
        for (const TGridColumn* column : grid_->Columns()) {
            if (!column->Withheld())
                add(column->Caption(), column);
        }
        return;
    }
    // The view keeps a band's columns together in their place order.
    const QList<TGridBand*>& bands = grid_->Bands();
    for (int band = 0; band < bands.size(); ++band) {
        const QString bandCaption = bands[band]->Caption();
        for (const TGridColumn* column : grid_->Columns()) {
            if (column->BandIndex != band || column->Withheld())
                continue;
            // Column A in band B reads A--【B】, which tells apart columns of the same caption in
            // different bands.
            add(bandCaption.isEmpty() ? column->Caption()
                                      : column->Caption() + u"--"_s + u"【"_s + bandCaption + u"】"_s,
                column);
        }
    }
}

void TColumnSetForm::ApplyChoice()
{
    if (!grid_)
        return;
    // Each item names its column: a withheld column has none.
    for (int i = 0; i < cxClBoxColumn->count(); ++i) {
        const QListWidgetItem* item = cxClBoxColumn->item(i);
        // Found by the stored index, not by the row: with column 0 withheld, row 0 carries index
        // 1. An index that finds no column is passed over.
        if (TGridColumn* column = grid_->Column(item->data(ColumnIndexRole).toInt()))
            column->SetVisible(item->checkState() == Qt::Checked);
    }
    // Runs after the loop, when the listed columns have their new state, and before the layout is
    // saved.
    if (Banded())
        TgtBGSZManager::SyncBandVisibility(grid_);
    if (cxcbxSaveSet->isChecked() && form_ && GridSettingsManager)
        GridSettingsManager->SaveGridSettings(form_, grid_, true);
}

void TColumnSetForm::OkClick()
{
    bool anyChecked = false;
    for (int i = 0; i < cxClBoxColumn->count() && !anyChecked; ++i)
        anyChecked = cxClBoxColumn->item(i)->checkState() == Qt::Checked;
    // Declining keeps the dialog open with its ticks; an empty list asks the same question.
    if (!anyChecked && !ConfirmOkCancelWarning(u"您未选择一个列，继续吗？"_s, 1))
        return;
    SetModalResult(ModalResult::Ok);
}

void TColumnSetForm::RestoreClick()
{
    if (!GridSettingsManager || !GridSettingsManager->RestoreDefaults(form_, grid_))
        return;
    // Cancel keeps RunColumnSetDialog from applying the ticks after the restore, and this flag
    // tells it apart from a plain cancel.
    restored_ = true;
    SetModalResult(ModalResult::Cancel);
}

void TColumnSetForm::CheckAllClick()
{
    const Qt::CheckState state = cxCheckBoxAll->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < cxClBoxColumn->count(); ++i)
        cxClBoxColumn->item(i)->setCheckState(state);
}

TfrmcxColumnSet::TfrmcxColumnSet(QWidget* form, TDataGrid* view)
    : TColumnSetForm(form, view)
{
    setObjectName(u"frmcxColumnSet"_s);
}

void RunColumnSetDialog(TColumnSetForm& dialog)
{
    if (dialog.ShowModal() == ModalResult::Ok) {
        dialog.ApplyChoice();
        return;
    }
    if (!dialog.Restored())
        return;
    // The form opens again with its designed layout.
    TBaseDLLForm* form = HoldingForm(dialog.OwnerForm());
    if (!form)
        return;
    // The kept layout is already deleted here, so a No merely leaves the form open and does not
    // bring the layout back.
    if (HoldsUnsavedInput(form)
        && !ConfirmYesNo(u"窗体中还有未保存的数据，关闭窗体将放弃这些数据，确定要关闭吗？"_s, 4))
        return;
    form->CloseForm();
}

void ShowCxColumnSetDialog(TDataGrid* view, QWidget* form)
{
    if (!view)
        return;
    TfrmcxColumnSet dialog(form, view);
    RunColumnSetDialog(dialog);
}
