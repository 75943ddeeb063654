// Every page the menu's actions open, for the outpatient and the inpatient pharmacist and the store keeper, on a
// copy of the demo database, and every window such a page shows of its own: each column of each open grid is
// bound to a field its data set holds (a column bound to a field the query never selects shows nothing).

#include "BoundaryTestHost.h"
#include "DataGrid.h"
#include "UnitDLL_Action_YF_QPNV.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The class of the module window that holds the widget ("TfrmYF_BQZYBY"), else the widget's own window's.
QString WindowOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (QString::fromLatin1(w->metaObject()->className()).startsWith(u"Tfrm"_s))
            return QString::fromLatin1(w->metaObject()->className());
    return QString::fromLatin1(widget->window()->metaObject()->className());
}

// The columns of the open grids under the widget whose field their data set lacks, as
// "window grid caption=FIELD".
QStringList UnboundColumns(QWidget* top)
{
    QStringList unbound;
    for (TDataGrid* grid : top->findChildren<TDataGrid*>()) {
        Query* data = grid->DataSet();
        if (!data || !data->Active())
            continue;
        for (const TGridColumn* column : grid->Columns())
            if (!column->FieldName().isEmpty() && data->FieldIndex(column->FieldName()) < 0)
                unbound << WindowOf(grid) + u' ' + grid->objectName() + u' ' + column->Caption() + u'='
                        + column->FieldName();
    }
    return unbound;
}

// The module windows under the widget that show an open grid.
QStringList WindowsWithOpenGrids(QWidget* top)
{
    QStringList windows;
    for (TDataGrid* grid : top->findChildren<TDataGrid*>())
        if (grid->DataSet() && grid->DataSet()->Active())
            windows << WindowOf(grid);
    return windows;
}

// Looks at each dialog a page shows modally once it has loaded, then cancels it, so that the walk goes on.
class ModalLooker : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isModal()) {
            QPointer<QDialog> shown(dialog);
            QTimer::singleShot(0, this, [this, shown] {
                if (!shown)
                    return;
                unbound << UnboundColumns(shown);
                shown->reject();
            });
        }
        return false;
    }
    QStringList unbound;
};

class GridColumnsFindTheirFields : public BoundarySuite
{
protected:
    void SetUp() override
    {
        BoundarySuite::SetUp();
        qApp->installEventFilter(&looker);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&looker);
        BoundarySuite::TearDown();
    }

    struct Walk
    {
        QStringList unbound; // "action: window grid caption=FIELD"
        QStringList looked; // the windows whose open grids were looked at
    };
    // Every action of the menu in turn at the desk; each page and what it shows is looked at, then closed.
    Walk WalkEveryAction()
    {
        host.Show(u"ACT_YF_NOSUCHACTION"_s);
        QStringList actions;
        for (const TAction* action : frm_Action_YF_QPNV->actlstActLst->Actions())
            actions << action->objectName();
        Walk walk;
        for (const QString& action : actions) {
            prompter.Reset();
            host.Show(action);
            QCoreApplication::processEvents();
            QStringList found = UnboundColumns(&host.parent);
            walk.looked << WindowsWithOpenGrids(&host.parent);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != &host.parent && top->isVisible()) {
                    found << UnboundColumns(top);
                    walk.looked << WindowsWithOpenGrids(top);
                }
            found << looker.unbound;
            looker.unbound.clear();
            for (const QString& fault : found)
                walk.unbound << action + u": "_s + fault;
            OperateDllNormalForm(0, 2, nullptr);
            FlushClosedForms();
            connection->Execute(u"ROLLBACK"_sql);
        }
        walk.unbound.removeDuplicates();
        walk.looked.removeDuplicates();
        return walk;
    }

    ModalLooker looker;
};

// The check itself: a column bound to a field the query does not select is named with its window and grid.
TEST_F(GridColumnsFindTheirFields, AColumnWithoutItsFieldIsNamed)
{
    QWidget window;
    Query data(u"select 1 YPQLPC, '是' SFDJ00 from dual"_sql, connection);
    data.Open();
    auto* grid = new TDBGridEh(&window, u"dbgLines"_s);
    grid->SetDataSet(&data);
    grid->AddColumn(u"colYPQLPC"_s, u"YPQLPC"_s, u"请领批次"_s);
    grid->AddColumn(u"colSFDJ00"_s, u"sfdj00"_s, u"是否代煎"_s);
    grid->AddColumn(u"colCWTSXX"_s, u"CWTSXX"_s, u"警示信息"_s);
    EXPECT_EQ(UnboundColumns(&window), QStringList {u"QWidget dbgLines 警示信息=CWTSXX"_s});
    data.Close();
    EXPECT_EQ(UnboundColumns(&window), QStringList());
}

// Each desk's walk reaches the pages (it looks at the open grids of some lists that show rows at once) and
// finds every column's field.
TEST_F(GridColumnsFindTheirFields, AtEveryDesk)
{
    const struct
    {
        int no;
        QString code, name;
        int dept;
        QString deptName;
        QStringList windows; // some of the windows the walk must have looked at
    } desks[] = {
        {1001, u"YF01"_s, u"张药师"_s, 401, u"门诊药房"_s, {u"TfrmYF_WBCFFY"_s, u"TfrmYF_LZCFSH"_s}},
        {1011, u"ZY01"_s, u"赵药师"_s, 402, u"住院药房"_s, {u"TfrmYF_BQZYBY"_s, u"TfrmYF_YZSH"_s}},
        {1021, u"YK01"_s, u"孙库管"_s, 501, u"药库"_s, {u"TfrmYF_YPRKQR"_s, u"TfrmYF_YPCKD"_s}},
    };
    for (const auto& d : desks) {
        SCOPED_TRACE(d.name.toStdString());
        host.Operator(d.no, d.code, d.name).Dept(d.dept, d.deptName);
        const Walk walk = WalkEveryAction();
        EXPECT_EQ(walk.unbound, QStringList());
        for (const QString& window : d.windows)
            EXPECT_TRUE(walk.looked.contains(window)) << window.toStdString();
    }
}

} // namespace
