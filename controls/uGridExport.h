#pragma once
// Saving a table view's rows as a file the operator names: Excel (.xlsx), XML, text or HTML.

class TDataGrid;
class TcxGridDBTableView;
class QString;

// The save dialog "导出到" proposes `fileName` without the characters a file name cannot hold; the
// chosen kind decides the file. Nothing for a null grid or a cancelled dialog.
void ExportCxGrid(TDataGrid* grid, const QString& fileName);
// The grid of the view: a view here is its own grid.
void ExportCxTableView(TcxGridDBTableView* view, const QString& fileName);
