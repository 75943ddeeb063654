#pragma once
// What the review and confirmation windows of the store and of stock control share as a window: a list of
// documents over the lines of the current one, the grid "过滤(&F)" and "还原(&Z)" act on (the one entered
// last), Alt+1 and Alt+2 between the two, the current document's number, the reload of list and lines,
// the date range above the list and the column tables of the grids.

#include "DataGrid.h"
#include "uBaseDLLForm.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

class QAction;
class QDate;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSplitter;
class QToolButton;
class Query;
class TDBgridEhAgent;
class TDbGridEhFilter;

// One column of a review grid: a Sum footer takes the display format, a Text footer the text.
struct TReviewColumn
{
    QString Field;
    QString Caption;
    int Width = 80;
    QString Format {};
    TFooterKind Footer = TFooterKind::None;
    QString FooterText {};
};
// Adds the columns as "col" + field, read-only when readOnly.
void AddReviewColumns(TDBGridEh* grid, std::initializer_list<TReviewColumn> columns, bool readOnly = false);
// Adds (field, caption) columns as "col" + field at one width; the amounts ("C_" fields) show two decimals and
// sum in the footer, whose first cell reads "合  计".
void AddAmountColumns(
    TDBGridEh* grid, std::initializer_list<std::pair<QString, QString>> columns, int width, bool readOnly);

// Alt with a digit 1, 2 … focuses the widget of that place in targets; the key is then taken.
void FocusOnAltDigit(int& key, Qt::KeyboardModifiers shift, std::initializer_list<QWidget*> targets);

// A date edit with a calendar pop-up, and a row "label from -- to" holding two of them.
QDateEdit* NewDateEdit(QWidget* parent, const QString& name, const QString& format);
// The edit's date as 'YYYYMMDD'.
QString YmdText(const QDateEdit* edit);
// A push button with its object name.
QPushButton* NewPushButton(QWidget* parent, const QString& name, const QString& caption);
QHBoxLayout* DateRangeRow(QWidget* host, QWidget* label, QDateEdit* from, QDateEdit* to);
// Both dates as 'YYYYMMDD', the earlier first.
std::pair<QString, QString> OrderedDayRange(const QDate& from, const QDate& to);

// A centred title label; and a panel with such a title on top, whose layout takes the body.
QLabel* NewTitle(QWidget* parent, const QString& name, const QString& text);
QWidget* NewTitledPanel(QWidget* parent, const QString& name, const QString& text, QLabel*& title);

// The widgets of a toolbar in a row, then the stretch.
QHBoxLayout* LayOutToolBar(QWidget* bar, std::initializer_list<QWidget*> widgets);
// A striped grid named name over data, its footer shown when footer.
TDBGridEh* NewReviewGrid(QWidget* parent, const QString& name, Query* data, bool footer);

// The purchase price, its amount and the margin hidden where the setting keeps them from view.
void HidePurchaseColumns(TDBGridEh* grid);

// A failed step's message with its detail on the next line, when there is one.
QString WithDetail(const QString& message, const QString& detail);

class TReviewFormBase : public TBaseDLLForm
{
    Q_OBJECT
public:
    TReviewFormBase(QWidget* parent, const QString& caption);

    TDbGridEhFilter* DbGridEhFilter1 = nullptr; // the column filter of the list, where the window has one
    TDBgridEhAgent* DBgridEhAgent1 = nullptr; // the column chooser of the lines, where the window has one

    // The grid "过滤(&F)" and "还原(&Z)" act on.
    TDBGridEh* FilterGrid() const;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    struct TReviewGrids
    {
        TDBGridEh* List = nullptr;
        TDBGridEh* Lines = nullptr;
        Query* ListQuery = nullptr;
        Query* LinesQuery = nullptr;
        QString KeyField; // the document number: a list field and the lines' parameter
        bool ColumnFilter = true;
        bool ColumnAgent = true;
        // The filter acts on the list when the lines were entered last, and on the lines otherwise.
        bool FilterOtherGrid = false;
    };
    // Ties the lines to the current document, makes the column filter (and agent) and follows the focus.
    void SetReviewGrids(const TReviewGrids& grids);
    // A further grid of the window that "过滤(&F)" and "还原(&Z)" act on once it was entered last.
    void WatchGrid(TDBGridEh* grid);

    // The filter button of the toolbar with its "还原(&Z)" item, both acting on FilterGrid.
    QToolButton* MakeFilterButton(QWidget* bar, const QString& name, QAction*& restore);
    // The window's widgets above one another, then grids (taking the rest) with the panes added to it.
    void LayOutReview(std::initializer_list<QWidget*> above, QSplitter* grids, std::initializer_list<QWidget*> panes);

    // Focus on the grid, which the filter then follows.
    void FocusGrid(TDBGridEh* grid);
    QString CurrentNumber() const;
    QString CurrentValue(const QString& field) const;
    void OpenLines();
    // Focus on the lines, both grids' filters cleared, the list opened by open, the lines reopened and
    // the column filter's conditions cleared.
    void ReloadList(const std::function<void()>& open);

    void FormCreate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TReviewGrids grids_;
    QList<QObject*> otherGrids_;
    TDBGridEh* lastGrid_ = nullptr;
};
