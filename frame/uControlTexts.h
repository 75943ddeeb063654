#pragma once
// Built-in texts of the grid, filter and print-preview widgets in the users' language, the skin the host
// asks for, and helpers control rights use on grid columns and tab sheets.

#include <QList>
#include <QPair>
#include <QString>

class QObject;
class TGridColumn;
class TcxGridDBBandedTableView;

// Puts the Chinese texts in place of the widgets' built-in ones (once per first call).
void LocalizeDevExpressStrings();
// The texts in the order they are set: resource identifier and text.
const QList<QPair<QString, QString>>& ControlTextTable();
// The text in force for a resource identifier; Fallback until LocalizeDevExpressStrings ran.
QString ControlText(const QString& resourceId, const QString& fallback = {});

// Stores the skin name (property "SkinName") on every button, group box and grid of the open module forms.
void ApplySkinName(const QString& skinName);

// Sets the visibility of a grid column; other components are left alone.
void SetGridColumnVisible(QObject* component, bool visible);
// A tab page's tab follows the page's visibility (a page hidden by control rights loses its tab).
void SyncTabVisible(QObject* component);
// The first column of the band at that place in it; nullptr for no view, a band beyond the last or a
// negative place.
TGridColumn* FindBandedColumnByPos(TcxGridDBBandedTableView* view, int bandIndex, int colPosition);
// The first column (bands in order, each band's columns in order) bound to the field without regard to
// case; nullptr for a blank field name or no view.
TGridColumn* FindBandedColumnByField(TcxGridDBBandedTableView* view, const QString& fieldName);
