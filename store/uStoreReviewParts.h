#pragma once
// What the store's windows build alike besides their bases: toolbar buttons from a table, the list's filter and
// the lines' column chooser, the page's layout, and the line queries and columns that the review windows show
// under their document lists.

#include "ToolButtons.h"
#include "uReviewFormBase.h"

#include <QString>

#include <initializer_list>
#include <optional>

class QDateEdit;
class TDBgridEhAgent;
class TDbGridEhFilter;
class QToolButton;
class QLabel;
class QObject;
class QWidget;
class Query;
class TDBGridEh;

// One button of a window's toolbar, made into its member: by its kind, or as a text button with its own caption;
// hidden where asked.
struct TToolBarButton
{
    TToolBarButton(QToolButton** button, const QString& name, TToolButtonKind kind, bool hidden = false)
        : Button(button)
        , Name(name)
        , Kind(kind)
        , Hidden(hidden)
    { }
    TToolBarButton(QToolButton** button, const QString& name, const QString& caption, bool hidden = false)
        : Button(button)
        , Name(name)
        , Caption(caption)
        , Hidden(hidden)
    { }
    QToolButton** Button;
    QString Name;
    std::optional<TToolButtonKind> Kind;
    QString Caption;
    bool Hidden;
};
// The buttons made on bar in this order.
void MakeToolBarButtons(QWidget* bar, std::initializer_list<TToolBarButton> buttons);

// The column filter of list (DbGridEhFilter1) and the column chooser of lines (DBgridEhAgent1), owned by form.
void AddListFilterAndChooser(
    QObject* form, TDBGridEh* list, TDBGridEh* lines, TDbGridEhFilter*& filter, TDBgridEhAgent*& chooser);
// The page's widgets above one another: those of above, then body taking the rest.
void LayOutStorePage(QWidget* page, std::initializer_list<QWidget*> above, QWidget* body);

// Lines of :RKDH00 with the catalogue note and the quantity text RKZSL0 (whole line units, then the rest in
// measure units), the prices per the line's own unit, that of its quantity, and the amounts the line's quantity
// times them; insuranceCodes adds the stock factor and the insurance codes.
Query* NewStockInLinesQuery(QObject* owner, bool insuranceCodes);

// Name (with the total) and 规格, the quantity columns, retail and purchase price and amount and
// the margin, batch and expiry; then the catalogue note where asked.
void AddStockInLineColumns(TDBGridEh* grid, std::initializer_list<TReviewColumn> quantity, bool catalogueNote);

// Name (with the total text) and 规格, the quantity columns, purchase and retail price and amount
// and the margin, then the tail columns; all 80 wide.
void AddStockOutLineColumns(TDBGridEh* grid, const QString& totalText, std::initializer_list<TReviewColumn> quantity,
    std::initializer_list<TReviewColumn> tail);

// The row "label start (&1) end (&2)" above a list of requisitions.
QWidget* NewRequisitionDateRow(QWidget* parent, QLabel* label, QDateEdit*& start, QDateEdit*& end);
// The requisitions (number, receiver, date and, where asked, the store) under "申领单号", as DBGridEhSLDH.
QWidget* NewRequisitionListPane(QWidget* parent, Query* list, bool withStore, TDBGridEh*& grid);
// Reopens list for this pharmacy between the days start and end ('YYYYMMDD').
void OpenRequisitionList(Query* list, const QString& start, const QString& end);
