#pragma once
// The column-layout dialogs ("选择列"): the user picks the visible columns of a grid and may keep the
// choice in the operator's grid layouts, or delete the kept layout so the form opens with its designed
// one again. TfrmcxColumnSet serves the table views (flat and banded), TfrmEhColumnSet the grid.

#include "DataGrid.h"
#include "ModalDialog.h"

#include <QPointer>

class QCheckBox;
class QListWidget;
class QPushButton;

// What the twin dialogs share: the check list, its filling and what OK and restore do.
class TColumnSetForm : public TModalDialog
{
    Q_OBJECT
public:
    // form: the form or frame holding the grid (may be nullptr: nothing is kept then).
    TColumnSetForm(QWidget* form, TDataGrid* grid);

    QListWidget* cxClBoxColumn;
    QCheckBox* cxCheckBoxAll;
    QCheckBox* cxcbxSaveSet;
    QPushButton* cxbtnRestore;
    QPushButton* cxbtnOK;
    QPushButton* cxbtnClose;

    QWidget* OwnerForm() const { return form_; }
    TDataGrid* Grid() const { return grid_; }
    // The stored layout was deleted: the owning form is to be closed.
    bool Restored() const { return restored_; }

    // One item per column; a banded view lists band by band, each item keeping its column's index.
    void FillList();
    // Columns take the checked states; kept when "保存当前设置" is checked.
    void ApplyChoice();

private:
    void OkClick();
    void RestoreClick();
    void CheckAllClick();
    bool Banded() const;

    QPointer<QWidget> form_;
    QPointer<TDataGrid> grid_;
    bool restored_ = false;
};

class TfrmcxColumnSet : public TColumnSetForm
{
    Q_OBJECT
public:
    TfrmcxColumnSet(QWidget* form, TDataGrid* view);
};

// Shows the dialog, applies the choice on OK, and after a restore closes the form holding the grid (asking
// first when it holds input not yet saved).
void RunColumnSetDialog(TColumnSetForm& dialog);
// For a table view or banded table view; nothing without a view.
void ShowCxColumnSetDialog(TDataGrid* view, QWidget* form);
