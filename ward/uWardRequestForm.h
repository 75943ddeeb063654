#pragma once
// What the ward return request and review windows share: the toolbar after the window's own first button
// (query, filter with its restore, exit, the navigator over the list), the list and the current row's lines
// in two striped grids, the filter on the grid entered last, the lay-out and the error box of a write.

#include "Database.h"
#include "uBaseDLLForm.h"

#include <Qt>

class QBoxLayout;
class QMenu;
class QToolButton;
class TDBGridEh;
class TDBNavigator;

class TWardRequestForm : public TBaseDLLForm
{
    Q_OBJECT
public:
    QToolButton *BtnRefresh, *btnFilter, *TBtnExit;
    QMenu* pmFilter;
    TDBNavigator* DBNav;
    Query* QueryYPXX; // the list
    Query* QueryPrint_KF; // the lines of its current row
    TDBGridEh* DBGridEh1; // over QueryYPXX
    TDBGridEh* DBGridEh2; // over QueryPrint_KF

    // A move in the list reads its lines.
    virtual void LoadLines() = 0;
    // Where the filter goes: the grid entered last, else the list's.
    TDBGridEh* FilterGrid() const { return lastGrid_ ? lastGrid_ : DBGridEh1; }

protected:
    TWardRequestForm(QWidget* parent, const QString& caption);

    // The window's set-up in its order: the tools after its first button ("查询(&R)" is the window's to
    // connect), the queries and the navigator, the grids; then the lay-out with the criteria row, the grids
    // split the given way.
    void MakeTools(QToolButton* first);
    void MakeQueries();
    void MakeGrids();
    void LayOut(QBoxLayout* criteria, Qt::Orientation split);
    // From now on the filter follows the grid entered.
    void FollowEnteredGrid();
    // A write's database error: a lost connection told once, else "错误" with its text.
    static void ShowWriteError(const DbError& e);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* first_ = nullptr;
    TDBGridEh* lastGrid_ = nullptr;
};
