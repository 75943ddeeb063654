// Every page the menu's actions open, for the outpatient and the inpatient pharmacist and the store keeper, on a
// copy of the demo database, and every window such a page shows of its own: each column of each open grid is
// bound to a field its data set holds (a column bound to a field the query never selects shows nothing), and
// each grid whose titles sort sorts by every title before its page's first query and after it, without a message.

#include "BoundaryTestHost.h"
#include "DataGrid.h"
#include "UnitDLL_Action_YF_QPNV.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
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

// A money field (an amount, 金额, or a balance, 余额), by its name: shown in cents.
bool MoneyField(const QString& field)
{
    static const QRegularExpression money(u"JE|^(XJ|Z|YKZ|KY|)YE0*$"_s);
    return money.match(field.toUpper()).hasMatch();
}

// A field that holds a word (a name, 名称, of a code) or a code of a state, kind, flag or sex, by its name; a
// remark (BZ0000) is none.
bool WordOrCodeField(const QString& field)
{
    static const QRegularExpression coded(u"MC0*$|^(\\w\\w)?(ZT|LB|LX|XZ)0*$|^\\w\\wBZ0*$|^XB0*$"_s);
    return coded.match(field.toUpper()).hasMatch();
}

// The shown columns of the open grids under the widget, each with rows, whose title is a field's raw name, whose
// money is not in cents or whose code is not in words, as the cells show them: "window grid caption=FIELD: text".
QStringList RawTexts(QWidget* top)
{
    static const QRegularExpression cents(u"^-?\\d+\\.\\d\\d$"_s);
    static const QRegularExpression rawName(u"^[A-Z][A-Z0-9_]{3,}$"_s);
    static const QRegularExpression bareCode(u"^[0-9A-Z]{1,2}$"_s);
    QStringList raw;
    for (TDataGrid* grid : top->findChildren<TDataGrid*>()) {
        Query* data = grid->DataSet();
        if (!data || !data->Active() || data->RecordCount() == 0)
            continue;
        for (int i = 0; i < grid->Columns().size(); ++i) {
            const TGridColumn* column = grid->Column(i);
            if (!column->Visible() || column->IsCheckBox() || column->FieldName().isEmpty()
                || data->FieldIndex(column->FieldName()) < 0)
                continue;
            const QString where = WindowOf(grid) + u' ' + grid->objectName() + u' ' + column->Caption() + u'='
                + column->FieldName() + u": "_s;
            const QString title = grid->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (rawName.match(title).hasMatch())
                raw << where + u"title \""_s + title + u'"';
            for (int r = 0; r < std::min(grid->model()->rowCount(), 200); ++r) {
                const QString text
                    = grid->model()->data(grid->model()->index(r, i), Qt::DisplayRole).toString().trimmed();
                if (text.isEmpty())
                    continue;
                if (MoneyField(column->FieldName()) && !cents.match(text).hasMatch()) {
                    raw << where + u"money \""_s + text + u'"';
                    break;
                }
                if (WordOrCodeField(column->FieldName()) && bareCode.match(text).hasMatch()) {
                    raw << where + u"code \""_s + text + u'"';
                    break;
                }
            }
        }
    }
    return raw;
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

// The grids under the widget whose titles sort.
QList<TDataGrid*> SortableGrids(QWidget* top)
{
    QList<TDataGrid*> grids;
    for (TDataGrid* grid : top->findChildren<TDataGrid*>())
        if (grid->TitleSort() != TTitleSort::None)
            grids << grid;
    return grids;
}

// Clicks the title of the column: with the mouse where the grid shows, else as the header reports a click.
void ClickTitle(TDataGrid* grid, int section)
{
    QHeaderView* header = grid->horizontalHeader();
    if (grid->isVisible() && header->sectionViewportPosition(section) >= 0
        && header->sectionViewportPosition(section) < header->viewport()->width()) {
        const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        const QPointF at(x, header->height() / 2);
        const QPointF global = header->viewport()->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &release);
    } else {
        Q_EMIT header->sectionClicked(section);
    }
    QCoreApplication::processEvents();
}

// The sortable titles of the grid: its shown columns that are no check boxes.
QList<int> SortableTitles(TDataGrid* grid)
{
    QList<int> titles;
    for (int i = 0; i < grid->Columns().size(); ++i)
        if (grid->Column(i)->Visible() && !grid->Column(i)->IsCheckBox() && !grid->Column(i)->FieldName().isEmpty()
            && !grid->horizontalHeader()->isSectionHidden(i))
            titles << i;
    return titles;
}

// Why the grid's rows are not in the order its first sort mark shows, or empty: numbers as numbers, texts as the
// server orders them (code points), blank values passed over.
QString OutOfOrder(TDataGrid* grid)
{
    Query* data = grid->DataSet();
    const QList<TGridColumn*> marked = grid->SortMarkedColumns();
    if (!data || !data->Active() || marked.isEmpty() || grid->TitleSort() != TTitleSort::Markers)
        return {};
    const int field = data->FieldIndex(marked.first()->FieldName());
    if (field < 0)
        return u"its field is not in the rows"_s;
    const bool number = data->Fields(field).Kind() == FieldKind::Number;
    const bool descending = marked.first()->SortOrder() == TSortOrder::Descending;
    QString previous;
    for (int r = 0; r < data->RecordCount(); ++r) {
        const QString value = data->AsStringAt(r, field);
        if (value.isEmpty())
            continue;
        if (!previous.isEmpty()) {
            const int cmp = number
                ? (value.toDouble() < previous.toDouble() ? -1 : value.toDouble() > previous.toDouble())
                : QString::compare(value, previous);
            if (descending ? cmp > 0 : cmp < 0)
                return u"row "_s + QString::number(r + 1) + u" \""_s + value + u"\" after \""_s + previous + u'"';
        }
        previous = value;
    }
    return {};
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
                unbound << look(shown);
                shown->reject();
            });
        }
        return false;
    }
    QStringList unbound;
    std::function<QStringList(QWidget*)> look = UnboundColumns;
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
    // Every action of the menu in turn at the desk; each page and what it shows is looked at, then closed. The
    // sort walk clicks every sortable title of every grid before the page's first query, its 刷新 and 查询 buttons,
    // then every sortable title again.
    Walk WalkEveryAction(bool sorting = false, const std::function<QStringList(QWidget*)>& look = UnboundColumns)
    {
        looker.look = look;
        host.Show(u"ACT_YF_NOSUCHACTION"_s);
        QStringList actions;
        for (const TAction* action : frm_Action_YF_QPNV->actlstActLst->Actions())
            actions << action->objectName();
        Walk walk;
        for (const QString& action : actions) {
            prompter.Reset();
            host.Show(action);
            QCoreApplication::processEvents();
            SignInTheChecker();
            QStringList found = look(&host.parent);
            walk.looked << WindowsWithOpenGrids(&host.parent);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != &host.parent && top->isVisible()) {
                    found << look(top);
                    walk.looked << WindowsWithOpenGrids(top);
                }
            found << looker.unbound;
            looker.unbound.clear();
            if (sorting)
                found = SortFaults();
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

    // The second check's page asks its checker to sign in before it opens its list: 王复核 signs in.
    void SignInTheChecker()
    {
        QList<QWidget*> forms = host.parent.findChildren<QWidget*>();
        forms << QApplication::topLevelWidgets();
        for (QWidget* form : forms)
            if (form->isVisible() && form->inherits("TfrmYF_FYFHQR")) {
                form->findChild<QLineEdit*>(u"edtUser"_s)->setText(u"YF03"_s);
                form->findChild<QLineEdit*>(u"edtPasswd"_s)->setText(u"YF03"_s);
                form->findChild<QAbstractButton*>(u"btnOK"_s)->click();
                QCoreApplication::processEvents();
                return;
            }
    }

    // The grids on the page and in its windows whose titles sort, each title clicked before the page's first
    // query and after it: each message shown, and each grid whose rows do not follow its mark, a fault.
    QStringList SortFaults()
    {
        QList<QPointer<TDataGrid>> grids;
        for (TDataGrid* grid : SortableGrids(&host.parent))
            grids << grid;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &host.parent && top->isVisible())
                for (TDataGrid* grid : SortableGrids(top))
                    grids << grid;
        QStringList faults;
        const auto clickEveryTitle = [&](const QString& when) {
            for (const QPointer<TDataGrid>& grid : grids)
                for (int section : grid ? SortableTitles(grid) : QList<int>()) {
                    if (!grid)
                        break;
                    const QString where = WindowOf(grid) + u' ' + grid->objectName() + u' '
                        + grid->Column(section)->Caption() + u' ' + when + u": "_s;
                    prompter.Reset();
                    ClickTitle(grid, section);
                    for (const QString& shown : Shown())
                        faults << where + u"shows \""_s + shown + u'"';
                    if (grid && !OutOfOrder(grid).isEmpty())
                        faults << where + OutOfOrder(grid);
                }
        };
        clickEveryTitle(u"before the first query"_s);
        for (QAbstractButton* button : host.parent.findChildren<QAbstractButton*>())
            if (button->isVisible() && button->isEnabled()
                && (button->text().contains(u"刷新"_s) || button->text().contains(u"查询"_s))) {
                prompter.Reset();
                button->click();
                QCoreApplication::processEvents();
            }
        looker.unbound.clear();
        clickEveryTitle(u"after the first query"_s);
        return faults;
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

// The three desks, each staff member at the department he works in.
struct WalkDesk
{
    int no;
    QString code, name;
    int dept;
    QString deptName;
};
const WalkDesk kWalkDesks[] = {
    {1001, u"YF01"_s, u"张药师"_s, 401, u"门诊药房"_s},
    {1011, u"ZY01"_s, u"赵药师"_s, 402, u"住院药房"_s},
    {1021, u"YK01"_s, u"孙库管"_s, 501, u"药库"_s},
};

// Each desk's every sortable grid sorts by its titles before its page's first query and after it.
TEST_F(GridColumnsFindTheirFields, EverySortableGridSortsBeforeAndAfterItsFirstQuery)
{
    for (const WalkDesk& d : kWalkDesks) {
        SCOPED_TRACE(d.name.toStdString());
        host.Operator(d.no, d.code, d.name).Dept(d.dept, d.deptName);
        const Walk walk = WalkEveryAction(true);
        EXPECT_EQ(walk.unbound, QStringList());
    }
}

// Each desk's every grid, on its pages and in the windows they show, shows money in cents, codes in words and
// titles in words.
TEST_F(GridColumnsFindTheirFields, EveryGridShowsMoneyInCentsAndCodesInWords)
{
    for (const WalkDesk& d : kWalkDesks) {
        SCOPED_TRACE(d.name.toStdString());
        host.Operator(d.no, d.code, d.name).Dept(d.dept, d.deptName);
        const Walk walk = WalkEveryAction(false, RawTexts);
        EXPECT_EQ(walk.unbound, QStringList());
    }
}

} // namespace
