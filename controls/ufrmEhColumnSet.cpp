/*
 * Gives the shared column-choice dialog its own object name and runs it for one grid, as a local
 * object.
 */
#include "ufrmEhColumnSet.h"

#include "DataGrid.h"

using namespace Qt::StringLiterals;

TfrmEhColumnSet::TfrmEhColumnSet(QWidget* form, TDataGrid* grid)
    : TColumnSetForm(form, grid)
{
    setObjectName(u"frmEhColumnSet"_s);
}

void ShowEhColumnSetDialog(TDataGrid* grid, QWidget* form)
{
    if (!grid)
        return;
    TfrmEhColumnSet dialog(form, grid);
    RunColumnSetDialog(dialog);
}
