/*
 * Supplies the parts of a list-over-lines window and the base form that keeps its two grids in
 * step. A window hands its grids and queries to SetReviewGrids, which must come before
 * CurrentValue, OpenLines or ReloadList, since these use them without a check. After that a move
 * in the list query reopens the lines for the current document number, and focus events record the
 * grid entered last, from which the filter's target is worked out. The column filter and agent are
 * optional and are tested for null before use.
 */
#include "uReviewFormBase.h"

#include "DBgridEhAgentUnit.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uFormGridHelpers.h"
#include "uModuleGlobals.h"

#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

void AddReviewColumns(TDBGridEh* grid, std::initializer_list<TReviewColumn> columns, bool readOnly)
{
    for (const TReviewColumn& s : columns) {
        TGridColumn* c = grid->AddColumn(u"col"_s + s.Field, s.Field, s.Caption, s.Width);
        c->ReadOnly = readOnly;
        c->DisplayFormat = s.Format;
        c->FooterKind = s.Footer;
        // The total is shown with the same decimals as the cells above it.
        if (s.Footer == TFooterKind::Sum)
            c->FooterFormat = s.Format;
        else if (s.Footer == TFooterKind::Text)
            c->FooterText = s.FooterText;
    }
}

void AddAmountColumns(
    TDBGridEh* grid, std::initializer_list<std::pair<QString, QString>> columns, int width, bool readOnly)
{
    for (const auto& [field, caption] : columns) {
        TGridColumn* c = grid->AddColumn(u"col"_s + field, field, caption, width);
        c->ReadOnly = readOnly;
        // The field name alone decides: "C_GJJE" gets two decimals and a sum, while "GJDJ00" gets
        // neither.
        if (field.startsWith(u"C_"_s)) {
            c->DisplayFormat = u"0.00"_s;
            c->FooterKind = TFooterKind::Sum;
            c->FooterFormat = u"0.00"_s;
        }
    }
    // This is the grid's first column, not the first one added here, so the grid needs at least
    // one column by now, and a sum set on that column gives way to the label.
    grid->Column(0)->FooterKind = TFooterKind::Text;
    grid->Column(0)->FooterText = u"合  计"_s;
}

void FocusOnAltDigit(int& key, Qt::KeyboardModifiers shift, std::initializer_list<QWidget*> targets)
{
    if (!(shift & Qt::AltModifier))
        return;
    // A place given as nullptr has no widget; a line edit comes with its text selected, for typing over.
    const int place = key - Qt::Key_1;
    // Alt+3 gives place 2, the third target. Alt+0 gives -1 and, like a place past the end, leaves
    // the key for others to handle.
    if (place < 0 || place >= int(targets.size()) || !targets.begin()[place])
        return;
    QWidget* target = targets.begin()[place];
    target->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->selectAll();
    key = 0;
}

QDateEdit* NewDateEdit(QWidget* parent, const QString& name, const QString& format)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(format);
    return edit;
}

QString YmdText(const QDateEdit* edit)
{
    return edit->date().toString(u"yyyyMMdd"_s);
}

QPushButton* NewPushButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QHBoxLayout* DateRangeRow(QWidget* host, QWidget* label, QDateEdit* from, QDateEdit* to)
{
    // The row becomes the host's own layout, so the host must not have one yet: Qt does not
    // install a second.
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(from);
    row->addWidget(new QLabel(u"--"_s, host));
    row->addWidget(to);
    return row;
}

// Comparing the texts is enough because year, month and day stand in fixed widths, largest first:
// 20240310 and 20240301 come back swapped. An invalid date gives an empty text, which sorts first.
std::pair<QString, QString> OrderedDayRange(const QDate& from, const QDate& to)
{
    QString first = from.toString(u"yyyyMMdd"_s);
    QString last = to.toString(u"yyyyMMdd"_s);
    if (last < first)
        std::swap(first, last);
    return {first, last};
}

QLabel* NewTitle(QWidget* parent, const QString& name, const QString& text)
{
    auto* title = new QLabel(text, parent);
    title->setObjectName(name);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

// title is an output: it receives the label, which belongs to the panel and is deleted with it.
QWidget* NewTitledPanel(QWidget* parent, const QString& name, const QString& text, QLabel*& title)
{
    auto* panel = new QWidget(parent);
    title = NewTitle(panel, name, text);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    return panel;
}

QHBoxLayout* LayOutToolBar(QWidget* bar, std::initializer_list<QWidget*> widgets)
{
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        tools->addWidget(w);
    tools->addStretch();
    return tools;
}

TDBGridEh* NewReviewGrid(QWidget* parent, const QString& name, Query* data, bool footer)
{
    auto* grid = new TDBGridEh(parent, name);
    grid->SetDataSet(data);
    grid->SetFooterVisible(footer);
    grid->SetStripes(true);
    return grid;
}

QString WithDetail(const QString& message, const QString& detail)
{
    return detail.isEmpty() ? message : message + u"\n"_s + detail;
}

TReviewFormBase::TReviewFormBase(QWidget* parent, const QString& caption)
    : TBaseDLLForm(parent, caption, {1000, 600})
{ }

// Call it once for a form: a second call with the same list query would connect it again, and each
// move would reopen the lines twice. List, Lines and ListQuery are used at once and must not be
// null.
void TReviewFormBase::SetReviewGrids(const TReviewGrids& grids)
{
    grids_ = grids;
    // Until a grid receives the focus, the list counts as the one entered last.
    lastGrid_ = grids.List;
    if (grids.ColumnFilter) {
        DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
        DbGridEhFilter1->SetDbGridEh(grids.List);
    }
    if (grids.ColumnAgent) {
        DBgridEhAgent1 = new TDBgridEhAgent(this, u"DBgridEhAgent1"_s);
        DBgridEhAgent1->SetSource(grids.Lines);
    }
    grids.Lines->installEventFilter(this);
    grids.List->installEventFilter(this);
    connect(grids.ListQuery, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
}

void TReviewFormBase::WatchGrid(TDBGridEh* grid)
{
    otherGrids_ << grid;
    grid->installEventFilter(this);
}

QToolButton* TReviewFormBase::MakeFilterButton(QWidget* bar, const QString& name, QAction*& restore)
{
    // The button gets a callback instead of a grid, so the target can be worked out when it is
    // needed, after the focus has moved.
    return MakeGridFilterButton(
        this, bar, name, [this] { return FilterGrid(); }, &restore);
}

void TReviewFormBase::LayOutReview(
    std::initializer_list<QWidget*> above, QSplitter* grids, std::initializer_list<QWidget*> panes)
{
    for (QWidget* pane : panes)
        grids->addWidget(pane);
    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    for (QWidget* w : above)
        layout->addWidget(w);
    // The stretch of 1 against 0 for the widgets above gives the spare height to the grids.
    layout->addWidget(grids, 1);
}

void TReviewFormBase::FormCreate()
{
    TBaseDLLForm::FormCreate();
    // The agent exists here only if SetReviewGrids ran earlier with ColumnAgent set; one made
    // later would miss this call.
    if (DBgridEhAgent1)
        DBgridEhAgent1->AgentCreate();
}

TDBGridEh* TReviewFormBase::FilterGrid() const
{
    if (!grids_.FilterOtherGrid)
        return lastGrid_;
    // Lines entered last gives the list; anything else, a grid added by WatchGrid included, gives
    // the lines.
    return lastGrid_ == grids_.Lines ? grids_.List : grids_.Lines;
}

bool TReviewFormBase::eventFilter(QObject* watched, QEvent* event)
{
    // The focus is only recorded and the event still goes on to the base. The cast holds because
    // otherGrids_ is filled by WatchGrid alone, which takes grids.
    if (event->type() == QEvent::FocusIn
        && (watched == grids_.List || watched == grids_.Lines || otherGrids_.contains(watched)))
        lastGrid_ = static_cast<TDBGridEh*>(watched);
    return TBaseDLLForm::eventFilter(watched, event);
}

void TReviewFormBase::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The base sees the key first; if it takes the key by setting it to 0, the test below no
    // longer matches.
    TBaseDLLForm::FormKeyDown(key, shift);
    if ((shift & Qt::AltModifier) && (key == Qt::Key_1 || key == Qt::Key_2)) {
        FocusGrid(key == Qt::Key_1 ? grids_.List : grids_.Lines);
        key = 0;
    }
}

void TReviewFormBase::FocusGrid(TDBGridEh* grid)
{
    grid->setFocus();
    // Set directly as well, since no FocusIn arrives when the grid already has the focus or its
    // window is not active.
    lastGrid_ = grid;
}

QString TReviewFormBase::CurrentValue(const QString& field) const
{
    if (!grids_.ListQuery->Active() || grids_.ListQuery->IsEmpty())
        return {};
    return grids_.ListQuery->FieldByName(field).AsString();
}

QString TReviewFormBase::CurrentNumber() const
{
    return CurrentValue(grids_.KeyField);
}

// With no current document the number is empty and the lines are opened for that, so those of the
// document shown before do not stay on screen.
void TReviewFormBase::OpenLines()
{
    grids_.LinesQuery->Close();
    grids_.LinesQuery->ParamByName(grids_.KeyField).SetAsString(CurrentNumber());
    grids_.LinesQuery->Open();
}

void TReviewFormBase::ReloadList(const std::function<void()>& open)
{
    grids_.Lines->setFocus();
    ClearGridEhFilter(grids_.List);
    ClearGridEhFilter(grids_.Lines);
    open();
    // Called outright, so the lines are fresh even if opening the list raised no CurrentChanged.
    // If open throws, this is not reached.
    OpenLines();
    if (DbGridEhFilter1)
        DbGridEhFilter1->ClearFilter();
}

void HidePurchaseColumns(TDBGridEh* grid)
{
    // Only the exact value "N" hides the columns. The grid must then have all three, as the column
    // found is used without a check.
    if (Setting_YF_SFXSGJJ != u"N"_s)
        return;
    for (const QString& field : {u"GJDJ00"_s, u"C_GJJE"_s, u"C_JXCJ"_s})
        grid->ColumnByField(field)->Withhold();
}
