#pragma once
// The column-layout dialog of a grid (TDBGridEh); the same dialog as the table views' one.

#include "ufrmcxColumnSet.h"

class TfrmEhColumnSet : public TColumnSetForm
{
    Q_OBJECT
public:
    TfrmEhColumnSet(QWidget* form, TDataGrid* grid);
};

// Nothing without a grid.
void ShowEhColumnSetDialog(TDataGrid* grid, QWidget* form);
