/*
 * Builds the window pieces that stand around a list and its lines, and ties them together by
 * signals. MakeTools, MakeQueries and MakeGrids each leave pointers that later steps read: the
 * grids take their data sets from the queries, and LayOut places the first button, the navigator
 * and both grids. A row change in QueryYPXX then runs the derived window's LoadLines, while
 * eventFilter notes which grid was focused last for the filter button.
 */
#include "uWardRequestForm.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uGridHelpers.h"
#include "uWardWidgets.h"
#include "ufrmMessage.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

TWardRequestForm::TWardRequestForm(QWidget* parent, const QString& caption)
    : TBaseDLLForm(parent, caption, {1100, 700})
{ }

void TWardRequestForm::MakeTools(QToolButton* first)
{
    QWidget* c = pnlBaseFormContainer;
    first_ = first;
    BtnRefresh = MakeToolButton(c, u"BtnRefresh"_s, TToolButtonKind::Query);
    // The grid is asked for through a lambda because no grid exists yet when the tools are made,
    // and because the answer changes as the user moves between them.
    btnFilter = MakeGridFilterButton(this, c, u"btnFilter"_s, [this] { return FilterGrid(); });
    pmFilter = btnFilter->menu();
    TBtnExit = MakeToolButton(c, u"TBtnExit"_s, TToolButtonKind::Exit);
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
}

void TWardRequestForm::MakeQueries()
{
    QueryYPXX = NamedQuery(this, u"QueryYPXX"_s);
    QueryPrint_KF = NamedQuery(this, u"QueryPrint_KF"_s);
    DBNav = new TDBNavigator(pnlBaseFormContainer, u"DBNav"_s, QueryYPXX);
    connect(QueryYPXX, &Query::CurrentChanged, this, Guarded([this] { LoadLines(); }));
}

void TWardRequestForm::MakeGrids()
{
    DBGridEh1 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryYPXX);
    DBGridEh1->SetFooterVisible(true);
    StripeRows(DBGridEh1);
    DBGridEh2 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryPrint_KF);
    DBGridEh2->SetFooterVisible(true);
    StripeRows(DBGridEh2);
}

void TWardRequestForm::LayOut(QBoxLayout* criteria, Qt::Orientation split)
{
    auto* toolbar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*> {first_, BtnRefresh, btnFilter, TBtnExit, DBNav})
        toolbar->addWidget(w);
    toolbar->addStretch();
    criteria->addStretch();
    auto* splitter = new QSplitter(split, pnlBaseFormContainer);
    splitter->addWidget(DBGridEh1);
    splitter->addWidget(DBGridEh2);
    // Side by side, the lines grid gets a stretch factor and so takes the extra width; stacked
    // grids keep the splitter's defaults.
    if (split == Qt::Horizontal)
        splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addLayout(toolbar);
    layout->addLayout(criteria);
    layout->addWidget(splitter, 1);
}

void TWardRequestForm::FollowEnteredGrid()
{
    DBGridEh1->installEventFilter(this);
    DBGridEh2->installEventFilter(this);
}

void TWardRequestForm::ShowWriteError(const DbError& e)
{
    if (IsConnectionLost(e))
        ShowConnectionLost(e);
    else
        ShowErrorDetail(u"错误"_s, e.Message());
}

bool TWardRequestForm::eventFilter(QObject* watched, QEvent* event)
{
    // The comparison with the two grids is what makes the static_cast valid. The event still goes
    // on to the base, so the grid gets its focus as usual.
    if (event->type() == QEvent::FocusIn && (watched == DBGridEh1 || watched == DBGridEh2))
        lastGrid_ = static_cast<TDBGridEh*>(watched);
    return TBaseDLLForm::eventFilter(watched, event);
}
