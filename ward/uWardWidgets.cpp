/*
 * Builds and fills the widgets that ward windows have in common. The small makers set the object
 * name at once, and the footer helpers hand their column back so that calls can be chained. The
 * ward lists are read from BM_BMBM00 and go into a combo as captions with a parallel list of
 * values. The grid helpers attach rules and signal handlers that go on working after the call
 * returns.
 */
#include "uWardWidgets.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "InputEditBDE.h"
#include "uDLLDM.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

QCheckBox* NamedCheck(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    return b;
}

QRadioButton* NamedRadio(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QWidget* NamedPage(const QString& name)
{
    // Made without a parent, so the caller must pass it on or delete it.
    auto* page = new QWidget;
    page->setObjectName(name);
    return page;
}

QLineEdit* NamedEdit(QWidget* parent, const QString& name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

Query* NamedQuery(QObject* owner, const QString& name)
{
    auto* q = new Query({}, nullptr, owner);
    q->setObjectName(name);
    return q;
}

void AddCaptioned(QBoxLayout* row, QWidget* host, std::initializer_list<std::pair<QString, QWidget*>> fields)
{
    for (const auto& [caption, widget] : fields) {
        row->addWidget(new QLabel(caption, host));
        row->addWidget(widget);
    }
}

QDateEdit* DateEdit(QWidget* parent, const QString& name)
{
    return NewDateEdit(parent, name, u"yyyy-MM-dd"_s);
}

TGridColumn* TotalCaption(TGridColumn* column)
{
    column->FooterKind = TFooterKind::Text;
    column->FooterText = u"合  计"_s;
    return column;
}

TGridColumn* SumFooter(TGridColumn* column)
{
    column->FooterKind = TFooterKind::Sum;
    column->FooterFormat = u"0.00"_s;
    return column;
}

void FillWardChoice(TExpandComboBox* combo)
{
    // Captions and values are matched by position, so both lists start with the entry for no ward
    // and then grow in pairs.
    QStringList items {QString()}, values {u"0"_s};
    auto wards = OpenNewQuery(
        u" select * from bm_bmbm00 where bmxz00='9' and czbz00<>'2' and FLAG00='1' order by PXXH00,BMBH00 "_sql);
    for (wards->First(); !wards->Eof(); wards->Next()) {
        items << wards->FieldByName(u"BMMC00"_s).AsString().trimmed();
        values << wards->FieldByName(u"BMBH00"_s).AsString().trimmed();
    }
    combo->addItems(items);
    combo->SetValues(values);
    combo->setCurrentIndex(0);
}

void StripeRows(TDBGridEh* grid)
{
    // A colour still 0 after the call is passed on as no colour, so a row without a stripe gets
    // nothing from this rule.
    grid->AddRowColorRule([grid](Query&, int record) -> std::optional<quint32> {
        quint32 colour = 0;
        GetGridEhStripeColor(grid, record, colour);
        return colour ? std::optional<quint32>(colour) : std::nullopt;
    });
}

void FillActiveWards(TExpandComboBox* combo)
{
    // Unlike FillWardChoice, this does not look at CZBZ00, sorts by BH0000 and adds no empty
    // entry.
    auto wards = OpenNewQuery(u"SELECT BMBH00,BMMC00 FROM BM_BMBM00 "
                              " WHERE BMXZ00='9' AND FLAG00='1'"
                              " ORDER BY BH0000"_sql);
    QStringList names, numbers;
    for (wards->First(); !wards->Eof(); wards->Next()) {
        names << wards->FieldByName(u"BMMC00"_s).AsString().trimmed();
        numbers << wards->FieldByName(u"BMBH00"_s).AsString();
    }
    combo->addItems(names);
    combo->SetValues(numbers);
    // With no ward found there is nothing to choose, hence -1.
    combo->SetItemIndex(names.isEmpty() ? -1 : 0);
}

bool TakeTwoGridKeys(int& key, Qt::KeyboardModifiers shift, QWidget* upper, QWidget* lower)
{
    // A null target means the key is swallowed without moving the focus. Delete without Ctrl is
    // not taken and goes back to the caller unchanged.
    QWidget* target = nullptr;
    if (key == Qt::Key_Insert || (key == Qt::Key_Delete && (shift & Qt::ControlModifier)))
        target = nullptr;
    else if ((shift & Qt::AltModifier) && key == Qt::Key_1)
        target = upper;
    else if ((shift & Qt::AltModifier) && key == Qt::Key_2)
        target = lower;
    else
        return false;
    // The key is passed by reference, so clearing it keeps the caller's further handling from
    // acting on it.
    key = 0;
    if (target)
        target->setFocus();
    return true;
}

void KeepColumnsWhole(TDataGrid* grid)
{
    const auto fit = [grid] {
        // The scroll bar is counted even while hidden, so that it does not cover the last column
        // when it appears. With a frame of 1, a bar of 17, columns of 400 and a row header of 30,
        // the width is 2 + 17 + 400 + 30 = 449.
        int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width()
            + grid->horizontalHeader()->length();
        // Before the grid is laid out the header's current width can be smaller than it will need,
        // so the larger of width and hint is used.
        if (!grid->verticalHeader()->isHidden())
            width += std::max(grid->verticalHeader()->width(), grid->verticalHeader()->sizeHint().width());
        grid->setMinimumWidth(width);
    };
    fit();
    // The grid is the context object of these connections, so they end with it and the lambda
    // never runs on a deleted grid.
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionResized, grid, fit);
    QObject::connect(grid->horizontalHeader(), &QHeaderView::geometriesChanged, grid, fit);
    QObject::connect(grid->verticalHeader(), &QHeaderView::geometriesChanged, grid, fit);
}

// The column list runs in fours: field, caption, width and a yes or no mark (是 or 否). A new column
// needs all four, or the entries after it shift.
void SetWardLookup(TInputEditBDE* edit)
{
    // The columns typed against are set too: without them the list finds no ward and Enter chooses none.
    SetLookupTable(edit, u"BM_BMBM00"_s,
        {u"BMMC00"_s, u"病区名称"_s, u"120"_s, u"是"_s, u"BH0000"_s, u"编号"_s, u"60"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s, u"BMBH00"_s, u"部门编号"_s,
            u"0"_s, u"否"_s},
        u"BH0000"_s, u"BMMC00"_s);
    edit->QueryOption.FilterStr = u"BMXZ00='9' and CZBZ00<>'2'"_sql;
}

TcxGridDBBandedTableView* NewSheetGrid(QWidget* parent, const QString& name, Query* data)
{
    // The grid starts without columns here; AddSheetColumns can supply them.
    auto* grid = new TcxGridDBBandedTableView(parent, name);
    grid->SetDataSet(data);
    grid->SetShowRowNumbers(true);
    grid->SetFooterVisible(true);
    return grid;
}

void AddSheetColumns(TDataGrid* grid, std::initializer_list<TSheetColumn> columns)
{
    for (const TSheetColumn& column : columns) {
        // The entries hold bare pointers to zero-terminated text. fromUtf16 makes a copy, so the
        // column does not depend on them afterwards.
        const QString field = QString::fromUtf16(column.Field);
        grid->AddColumn(u"col"_s + field, field, QString::fromUtf16(column.Caption), column.Width)->ReadOnly = true;
    }
}
