#pragma once
// How the lists show dates and times: one style wherever a window leaves it open, 'YYYY-MM-DD' and
// 'YYYY-MM-DD HH:MM:SS', through the columns' display hook (the field keeps its stored text).

#include "DataGrid.h"

#include <initializer_list>

// A date or date-and-time text in that style: 'YYYYMMDD', 'YYYYMMDD HH:MM:SS', 'YYYYMMDDHH:MM:SS',
// 'HH:MM:SS YYYYMMDD' and the server's 'YYYY-MM-DD HH:MM:SS[.fff]'; any other text stays as it is.
QString DateDisplayText(const QString& text);

// The column shows its field's dates in that style.
void ShowAsDate(TGridColumn* column);
// The same for the grid's columns of these fields; a field the grid does not show is passed over.
void ShowAsDate(TDataGrid* grid, std::initializer_list<QString> fields);
