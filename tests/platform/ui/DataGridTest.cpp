// The grid over a data set: columns by field, cursor, check boxes, selection, footers, colours,
// sorting, editing and bands.

#include "DataGrid.h"
#include "DbSuite.h"
#include "GridDisplay.h"
#include "HandlerGuard.h"
#include "WinColor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(FormatFloatText, PatternsOfTheForms)
{
    struct Case
    {
        const char* pattern;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"0.00", 12.5, "12.50"},
        {"0.00", 0.005, "0.01"},
        {"0.00", -3.456, "-3.46"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", 999.999, "1,000.00"},
        {"0.####", 2.5, "2.5"},
        {"0.####", 3.0, "3"},
        {"0.####", 0.12345, "0.1235"},
        {"#0", 7.6, "8"},
        {"0000", 42, "0042"},
        {"合计:0.00元", 8, "合计:8.00元"},
        {"0.00", -0.001, "0.00"},
        {"#.##", 0.5, ".5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatFloatText(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.text));
    }
}

TEST(DateDisplayText, EveryStoredDateStyleShowsInTheOneStyle)
{
    const struct
    {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"20261214", "2026-12-14"},
        {"20261214 08:30:00", "2026-12-14 08:30:00"},
        {"2026121408:30:00", "2026-12-14 08:30:00"},
        {"20261214 08:30", "2026-12-14 08:30"},
        {"08:30:00 20261214", "2026-12-14 08:30:00"},
        {"2026-12-14", "2026-12-14"},
        {"2026-12-14 08:30:00", "2026-12-14 08:30:00"},
        {"2026-12-14T08:30:00", "2026-12-14 08:30:00"},
        {"2026-12-14 08:30:00.250", "2026-12-14 08:30:00"},
        {" 20261214 ", "2026-12-14"},
        // Not a date: shown as stored.
        {"", ""},
        {" ", " "},
        {"N01", "N01"},
        {"2026121", "2026121"},
        {"202612140830", "202612140830"},
        {"20261214 8:30", "20261214 8:30"},
        {"08:30:00 2026121", "08:30:00 2026121"},
        {"未发药 20261214", "未发药 20261214"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(DateDisplayText(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown));
    }
}

class DataGridTest : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        query = std::make_unique<Query>(
            "select * from (values ('A001', '阿莫西林', 12.5::numeric, 'Y', '1', 255),"
            " ('B002', '布洛芬', 3.25::numeric, 'N', '0', 65280),"
            " ('C003', '头孢', 100::numeric, 'N', '1', null),"
            " ('D004', '维生素C', 0.75::numeric, 'Y', '0', null)) as t(YPBM00, YPMC00, YPSL00, XZBZ00, SFQR00, YS0000)"_sql
            " order by YPBM00"_sql);
        query->Open();
        host.resize(800, 400);
        host.show();
    }
    void TearDown() override
    {
        grid.reset();
        query.reset();
        connection->Execute("ROLLBACK"_sql);
        DbSuite::TearDown();
    }
    template <class G> G* Make()
    {
        auto* g = new G(&host, QStringLiteral("dbgYP"));
        grid.reset(g);
        g->resize(780, 380);
        g->show();
        return g;
    }
    // A grid over the query with a column per field.
    TDataGrid* Standard(TGridKind kind = TGridKind::GridEh)
    {
        TDataGrid* g = kind == TGridKind::GridEh ? static_cast<TDataGrid*>(Make<TDBGridEh>())
            : kind == TGridKind::TableView       ? static_cast<TDataGrid*>(Make<TcxGridDBTableView>())
            : kind == TGridKind::BandedTableView ? static_cast<TDataGrid*>(Make<TcxGridDBBandedTableView>())
                                                 : static_cast<TDataGrid*>(Make<TDBGrid>());
        g->SetDataSet(query.get());
        g->AddColumn(QStringLiteral("colYPBM00"), QStringLiteral("YPBM00"), QStringLiteral("编码"), 60);
        g->AddColumn(QStringLiteral("colYPMC00"), QStringLiteral("YPMC00"), QStringLiteral("药品名称"), 120);
        g->AddColumn(QStringLiteral("colYPSL00"), QStringLiteral("YPSL00"), QStringLiteral("数量"), 80);
        return g;
    }
    QVariant Data(TDataGrid* g, int row, int column, int role = Qt::DisplayRole)
    {
        return g->model()->data(g->model()->index(row, column), role);
    }
    // Opens the quantity cell of the first line, types the text over what it holds and presses Enter there.
    void TypeIntoFirstQuantity(TDataGrid* g, const QString& text)
    {
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, 2));
        g->edit(g->currentIndex());
        auto* editor = g->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        for (const QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key(c.unicode()), Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &key);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
    }

    QWidget host;
    std::unique_ptr<Query> query;
    std::unique_ptr<TDataGrid> grid;
};

TEST_F(DataGridTest, KindsAndColumnsCarryTheClassNamesFormsAskFor)
{
    TDataGrid* eh = Standard(TGridKind::GridEh);
    EXPECT_TRUE(eh->inherits("TDBGridEh"));
    EXPECT_TRUE(eh->Column(0)->inherits("TColumnEh"));
    grid.reset();
    TDataGrid* banded = Standard(TGridKind::BandedTableView);
    EXPECT_TRUE(banded->inherits("TcxGridDBBandedTableView"));
    EXPECT_TRUE(banded->inherits("TcxGridDBTableView"));
    EXPECT_EQ(banded->Kind(), TGridKind::BandedTableView);
    EXPECT_TRUE(banded->Column(0)->inherits("TcxGridDBBandedColumn"));
    grid.reset();
    TDataGrid* view = Standard(TGridKind::TableView);
    EXPECT_TRUE(view->Column(1)->inherits("TcxGridDBColumn"));
    EXPECT_FALSE(view->inherits("TcxGridDBBandedTableView"));
    EXPECT_EQ(view->findChild<TGridColumn*>(QStringLiteral("colYPMC00")), view->Column(1));
}

TEST_F(DataGridTest, ColumnsShowTheirFieldFormattedAndMoveWhenTheirIndexChanges)
{
    TDataGrid* g = Standard();
    g->Column(2)->DisplayFormat = QStringLiteral("0.00");
    g->ColumnsChanged();
    EXPECT_EQ(g->ColumnIndexOfField(QStringLiteral("ypmc00")), 1);
    EXPECT_EQ(g->ColumnByField(QStringLiteral("YPSL00")), g->Column(2));
    EXPECT_EQ(g->ColumnByField(QStringLiteral("NOPE")), nullptr);
    EXPECT_EQ(Data(g, 0, 1).toString(), QStringLiteral("阿莫西林"));
    EXPECT_EQ(Data(g, 0, 2).toString(), QStringLiteral("12.50"));
    EXPECT_EQ(Data(g, 3, 2).toString(), QStringLiteral("0.75"));
    EXPECT_EQ(g->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("药品名称"));
    EXPECT_TRUE(Data(g, 0, 2, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);

    g->Column(2)->SetIndex(0);
    EXPECT_EQ(g->Column(0)->FieldName(), QStringLiteral("YPSL00"));
    EXPECT_EQ(Data(g, 1, 0).toString(), QStringLiteral("3.25"));
    EXPECT_EQ(g->Column(1)->Index(), 1);

    // the right of a control hides a column through its property
    g->Column(1)->setProperty("Visible", false);
    EXPECT_TRUE(g->isColumnHidden(1));
    g->Column(1)->SetVisible(true);
    EXPECT_FALSE(g->isColumnHidden(1));
    g->Column(1)->SetWidth(150);
    EXPECT_EQ(g->horizontalHeader()->sectionSize(1), 150);

    g->Column(0)->SetCaption(QStringLiteral("库存|数量"));
    EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("库存\n数量"));
}

// Widths and visibility set inside nested batches reach the header once, when the outermost batch closes,
// and then as if they had been set one by one.
TEST_F(DataGridTest, ColumnChangesInABatchReachTheViewWhenTheOutermostBatchCloses)
{
    TDataGrid* g = Standard();
    QHeaderView* header = g->horizontalHeader();
    const int before0 = header->sectionSize(0);
    g->BeginColumnBatch();
    g->Column(0)->SetWidth(before0 + 40);
    g->BeginColumnBatch();
    g->Column(2)->SetWidth(177);
    g->Column(1)->SetVisible(false);
    g->EndColumnBatch();
    EXPECT_EQ(header->sectionSize(0), before0) << "an inner batch closing applies nothing yet";
    EXPECT_NE(header->sectionSize(2), 177);
    EXPECT_FALSE(g->isColumnHidden(1));
    g->EndColumnBatch();
    EXPECT_EQ(header->sectionSize(0), before0 + 40);
    EXPECT_EQ(header->sectionSize(2), 177);
    EXPECT_TRUE(g->isColumnHidden(1));

    // Outside a batch, and after an unmatched close, every change shows at once again.
    g->EndColumnBatch();
    g->Column(2)->SetWidth(90);
    EXPECT_EQ(header->sectionSize(2), 90);
    g->Column(1)->SetVisible(true);
    EXPECT_FALSE(g->isColumnHidden(1));
}

// A designed width too narrow for its title in the grid's font gives way to the title, whichever line of a
// two-line title is the wider; the column keeps its designed width, and wider designs stay as they are.
TEST_F(DataGridTest, ATitleNeverShowsClippedThoughItsColumnWasDesignedNarrow)
{
    TDataGrid* g = Standard();
    QHeaderView* header = g->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics metrics(header->font());
    const struct
    {
        int column;
        const char* caption;
        int designed;
        const char* widest; // the line the title needs room for
    } cases[] = {
        {0, "回收空瓶批号", 20, "回收空瓶批号"},
        {1, "实盘|购进金额", 20, "购进金额"},
        {2, "数量", 200, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        g->Column(c.column)->SetCaption(QString::fromUtf8(c.caption));
        g->Column(c.column)->SetWidth(c.designed);
        const int need = c.widest ? metrics.horizontalAdvance(QString::fromUtf8(c.widest)) + 2 * margin : 0;
        EXPECT_EQ(header->sectionSize(c.column), std::max(c.designed, need));
        EXPECT_EQ(g->Column(c.column)->Width(), c.designed);
    }
}

TEST_F(DataGridTest, ADateColumnShowsItsStoredDatesInTheOneStyleAndKeepsThem)
{
    Query stamps("select * from (values (1, '20261214', '08:30:00 20261214', '20261214 08:30:00', 'N01'),"
                 " (2, '20261215', ' ', '2026121509:05:00', 'N02')) as t(ID, SRRQ00, FYRQSJ, HDRQSJ, CH0000)"
                 " order by ID"_sql);
    stamps.Open();
    auto* g = Make<TDBGridEh>();
    g->SetDataSet(&stamps);
    for (const char* field : {"SRRQ00", "FYRQSJ", "HDRQSJ", "CH0000"})
        g->AddColumn(QStringLiteral("col") + QString::fromUtf8(field), QString::fromUtf8(field), {}, 120);
    ShowAsDate(g, {QStringLiteral("srrq00"), QStringLiteral("FYRQSJ"), QStringLiteral("HDRQSJ"), QStringLiteral("XX")});
    g->ColumnsChanged();

    const struct
    {
        int row, column;
        const char* shown;
        const char* stored;
    } cells[] = {
        {0, 0, "2026-12-14", "20261214"},
        {0, 1, "2026-12-14 08:30:00", "08:30:00 20261214"},
        {0, 2, "2026-12-14 08:30:00", "20261214 08:30:00"},
        {1, 2, "2026-12-15 09:05:00", "2026121509:05:00"},
        {0, 3, "N01", "N01"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(Data(g, c.row, c.column).toString(), QString::fromUtf8(c.shown));
        EXPECT_EQ(g->CellText(g->RecordOfRow(c.row), c.column), QString::fromUtf8(c.shown));
        EXPECT_EQ(stamps.AsStringAt(g->RecordOfRow(c.row), stamps.FieldIndex(g->Column(c.column)->FieldName())),
            QString::fromUtf8(c.stored));
    }
    g->SetDataSet(nullptr);
}

TEST_F(DataGridTest, AColumnsTextHookAndFontShapeItsCellsOnly)
{
    TDataGrid* g = Standard();
    TGridColumn* code = g->Column(0);
    code->OnGetDisplayText
        = [](const QString& text) -> QString { return text.left(1) + QStringLiteral("-") + text.mid(1); };
    code->Bold = true;
    code->FontSize = 10;
    TGridColumn* name = g->Column(1);
    name->FontSize = 14;
    TGridColumn* quantity = g->Column(2);
    quantity->DisplayFormat = QStringLiteral("0.00");
    g->ColumnsChanged();

    const struct
    {
        int row, column;
        const char* text;
        bool font; // a font of the column's own
        bool bold;
        int size;
    } cells[] = {
        {0, 0, "A-001", true, true, 10},
        {3, 0, "D-004", true, true, 10},
        {1, 1, "布洛芬", true, false, 14},
        {2, 2, "100.00", false, false, 0},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Data(g, c.row, c.column).toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(g->CellText(g->RecordOfRow(c.row), c.column), QString::fromUtf8(c.text));
        const QVariant font = Data(g, c.row, c.column, Qt::FontRole);
        ASSERT_EQ(font.isValid(), c.font);
        if (c.font) {
            EXPECT_EQ(font.value<QFont>().bold(), c.bold);
            EXPECT_EQ(font.value<QFont>().pointSize(), c.size);
            EXPECT_EQ(font.value<QFont>().family(), g->font().family());
        }
    }
    // The shown text is the hook's; the value edited, sorted and filtered stays the field's.
    EXPECT_EQ(Data(g, 0, 0, Qt::EditRole).toString(), QStringLiteral("A001"));
    QFont large = g->font();
    large.setPointSize(14);
    EXPECT_GE(g->verticalHeader()->defaultSectionSize(), QFontMetrics(large).height())
        << "rows are tall enough for the largest column font";
}

TEST_F(DataGridTest, TheCurrentRowIsTheDataSetsCursor)
{
    TDataGrid* g = Standard();
    g->setCurrentIndex(g->model()->index(2, 1));
    EXPECT_EQ(query->RecNo(), 3);
    EXPECT_EQ(query->FieldByName(QStringLiteral("YPBM00")).AsString(), QStringLiteral("C003"));
    EXPECT_EQ(g->SumListRecNo(), 3);
    EXPECT_EQ(g->Col(), 1);

    query->First();
    EXPECT_EQ(g->currentIndex().row(), 0);
    EXPECT_EQ(g->Col(), 1);
    g->SetCol(2);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(query->RecNo(), 1);

    // a reopened data set comes back whole
    query->Close();
    query->Open();
    EXPECT_EQ(g->model()->rowCount(), 4);
}

TEST_F(DataGridTest, ACheckBoxColumnReadsAndWritesItsOwnEncoding)
{
    TDataGrid* g = Standard();
    TGridColumn* yn = g->AddColumn(QStringLiteral("colXZBZ00"), QStringLiteral("XZBZ00"), QStringLiteral("选择"));
    yn->SetCheckBox(QStringLiteral("Y"), QStringLiteral("N"));
    TGridColumn* bits = g->AddColumn(QStringLiteral("colSFQR00"), QStringLiteral("SFQR00"), QStringLiteral("确认"));
    bits->SetCheckBox(QStringLiteral("1"), QStringLiteral("0"));

    EXPECT_EQ(Data(g, 0, yn->Index(), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(Data(g, 1, yn->Index(), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(Data(g, 0, yn->Index()).toString().isEmpty());
    EXPECT_EQ(g->CheckedRecords(yn), (QList<int> {0, 3}));
    EXPECT_EQ(g->CheckedRecords(bits), (QList<int> {0, 2}));

    int changed = 0;
    QObject::connect(g, &TDataGrid::CheckChanged, g, [&] { ++changed; });
    // a click on the box
    EXPECT_TRUE(g->model()->setData(g->model()->index(2, yn->Index()), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(query->FieldByName(QStringLiteral("XZBZ00")).AsString(), QStringLiteral("Y"));
    EXPECT_EQ(g->CheckedRecords(yn), (QList<int> {0, 2, 3}));
    EXPECT_TRUE(g->model()->setData(g->model()->index(0, bits->Index()), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(query->AsStringAt(0, query->FieldIndex(QStringLiteral("SFQR00"))), QStringLiteral("0"));
    EXPECT_EQ(changed, 2);

    // a read-only box cannot be ticked
    bits->ReadOnly = true;
    EXPECT_FALSE(g->model()->flags(g->model()->index(1, bits->Index())) & Qt::ItemIsUserCheckable);
}

TEST_F(DataGridTest, TheMultiSelectionKeepsTheOrderOfSelecting)
{
    TDataGrid* g = Standard();
    g->SetMultiSelect(true);
    auto select = [&](int row, QItemSelectionModel::SelectionFlags flag) {
        g->selectionModel()->setCurrentIndex(g->model()->index(row, 0), flag | QItemSelectionModel::Rows);
    };
    select(2, QItemSelectionModel::ClearAndSelect);
    select(0, QItemSelectionModel::Select);
    select(3, QItemSelectionModel::Select);
    ASSERT_EQ(g->SelectedRows().size(), 3);

    auto code = [&](Query::Bookmark mark) {
        query->GotoBookmark(mark);
        return query->FieldByName(QStringLiteral("YPBM00")).AsString();
    };
    const QList<Query::Bookmark> marks = g->SelectedRows();
    EXPECT_EQ(code(marks[0]), QStringLiteral("C003"));
    EXPECT_EQ(code(marks[1]), QStringLiteral("A001"));
    EXPECT_EQ(code(marks[2]), QStringLiteral("D004"));

    select(0, QItemSelectionModel::Deselect);
    ASSERT_EQ(g->SelectedRows().size(), 2);
    EXPECT_EQ(code(g->SelectedRows()[0]), QStringLiteral("C003"));
    EXPECT_EQ(code(g->SelectedRows()[1]), QStringLiteral("D004"));

    g->SetMultiSelect(false);
    EXPECT_TRUE(g->SelectedRows().isEmpty());
}

TEST_F(DataGridTest, FootersSumCountAndShowText)
{
    TDataGrid* g = Standard();
    g->SetEditable(true);
    g->Column(0)->FooterKind = TFooterKind::Text;
    g->Column(0)->FooterText = QStringLiteral("合计");
    g->Column(1)->FooterKind = TFooterKind::Count;
    g->Column(2)->FooterKind = TFooterKind::Sum;
    g->Column(2)->FooterFormat = QStringLiteral("0.00");
    g->SetFooterVisible(true);
    EXPECT_EQ(g->FooterValue(g->Column(0)), QStringLiteral("合计"));
    EXPECT_EQ(g->FooterValue(g->Column(1)), QStringLiteral("4"));
    EXPECT_EQ(g->FooterValue(g->Column(2)), QStringLiteral("116.50"));
    EXPECT_TRUE(g->findChild<QWidget*>(QStringLiteral("GridFooter"))->isVisible());

    // an edited quantity changes the sum
    EXPECT_TRUE(g->model()->setData(g->model()->index(2, 2), 10, Qt::EditRole));
    EXPECT_EQ(g->FooterValue(g->Column(2)), QStringLiteral("26.50"));
    query->SetFilter(QStringLiteral("XZBZ00='Y'"));
    query->SetFiltered(true);
    EXPECT_EQ(g->FooterValue(g->Column(1)), QStringLiteral("2"));
    EXPECT_EQ(g->FooterValue(g->Column(2)), QStringLiteral("13.25"));
}

TEST_F(DataGridTest, RowColoursComeFromTheEventRulesDataOrStripes)
{
    TDataGrid* g = Standard();
    g->SetStripes(true);
    EXPECT_EQ(g->CellBackground(0, 0), ColorFromWin(0xFFC4C4)); // record 1: odd
    EXPECT_EQ(g->CellBackground(1, 0), ColorFromWin(0xFFDDDD));

    g->SetRowColorField(QStringLiteral("YS0000"));
    EXPECT_EQ(g->CellBackground(0, 0), QColor(255, 0, 0)); // 255 is red in the low byte
    EXPECT_EQ(g->CellBackground(1, 0), QColor(0, 255, 0));
    EXPECT_EQ(g->CellBackground(2, 0), ColorFromWin(0xFFC4C4)); // no colour in the data: the stripe

    g->AddRowColorRule([](Query& q, int record) -> std::optional<quint32> {
        if (q.AsStringAt(record, q.FieldIndex(QStringLiteral("XZBZ00"))) == QStringLiteral("N"))
            return 0xFF000018; // the info background
        return std::nullopt;
    });
    EXPECT_EQ(g->CellBackground(1, 0), QColor(0xFF, 0xFF, 0xE1));
    EXPECT_EQ(g->CellBackground(0, 0), QColor(255, 0, 0));

    g->OnGetCellColors = [](int record, TGridColumn* column, QColor& background, QColor& text) {
        if (record == 3 && column->FieldName() == QStringLiteral("YPSL00")) {
            background = Qt::yellow;
            text = Qt::blue;
        }
    };
    EXPECT_EQ(g->CellBackground(3, 2), QColor(Qt::yellow));
    EXPECT_EQ(g->CellTextColor(3, 2), QColor(Qt::blue));
    EXPECT_EQ(Data(g, 3, 2, Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_NE(g->CellBackground(3, 1), QColor(Qt::yellow));

    // A content style's background (the site's stripes) lies under the rules and the data's colours, over the
    // grid's own stripes.
    g->OnGetContentStyle = [](int, int, int role) -> QVariant {
        return role == Qt::BackgroundRole ? QVariant(QColor(Qt::gray)) : QVariant();
    };
    EXPECT_EQ(Data(g, 3, 0, Qt::BackgroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_EQ(Data(g, 0, 0, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(Data(g, 2, 0, Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0xE1));
    EXPECT_EQ(Data(g, 3, 2, Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
}

TEST_F(DataGridTest, RowNumbersCountFromOne)
{
    TDataGrid* g = Standard();
    g->SetShowRowNumbers(true);
    EXPECT_TRUE(g->verticalHeader()->isVisible());
    EXPECT_EQ(g->model()->headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_EQ(g->model()->headerData(3, Qt::Vertical).toInt(), 4);
}

TEST_F(DataGridTest, TitleClicksMarkTheSortInOrderOfMarking)
{
    TDataGrid* g = Standard();
    g->SetTitleSort(TTitleSort::Markers);
    int marked = 0;
    QObject::connect(g, &TDataGrid::SortMarkingChanged, g, [&] { ++marked; });
    g->horizontalHeader()->sectionClicked(2);
    ASSERT_EQ(g->SortMarkedColumns().size(), 1);
    EXPECT_EQ(g->Column(2)->SortOrder(), TSortOrder::Ascending);
    g->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(g->Column(2)->SortOrder(), TSortOrder::Descending);
    g->MarkSort(g->Column(0), TSortOrder::Ascending, true);
    EXPECT_EQ(g->SortMarkedColumns(), (QList<TGridColumn*> {g->Column(2), g->Column(0)}));
    EXPECT_EQ(marked, 3);
    EXPECT_EQ(Data(g, 0, 0).toString(), QStringLiteral("A001")) << "markers alone leave the rows";

    // a plain click starts over with one column
    g->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(g->SortMarkedColumns(), (QList<TGridColumn*> {g->Column(1)}));
    EXPECT_EQ(g->Column(2)->SortOrder(), TSortOrder::None);
}

TEST_F(DataGridTest, ALocalSortOrdersTheRowsAndKeepsTheCursorOnTheRecord)
{
    TDataGrid* g = Standard(TGridKind::TableView);
    g->SetTitleSort(TTitleSort::Local);
    g->MarkSort(g->Column(2), TSortOrder::Descending, false);
    QStringList codes;
    for (int row = 0; row < 4; ++row)
        codes << Data(g, row, 0).toString();
    EXPECT_EQ(codes, (QStringList {"C003", "A001", "B002", "D004"}));

    g->setCurrentIndex(g->model()->index(0, 0));
    EXPECT_EQ(query->FieldByName(QStringLiteral("YPBM00")).AsString(), QStringLiteral("C003"));
    query->First(); // A001
    EXPECT_EQ(g->currentIndex().row(), 1);

    g->MarkSort(g->Column(1), TSortOrder::Ascending, false);
    EXPECT_EQ(g->SortMarkedColumns().size(), 1);
    g->MarkSort(g->Column(1), TSortOrder::None, false);
    EXPECT_EQ(Data(g, 0, 0).toString(), QStringLiteral("A001"));
}

TEST_F(DataGridTest, EnterMovesToTheNextEditableColumnAndEditsReachTheDataSet)
{
    TDataGrid* g = Standard();
    TGridColumn* flag = g->AddColumn(QStringLiteral("colXZBZ00"), QStringLiteral("XZBZ00"), QStringLiteral("标志"));
    g->SetEditable(true);
    g->Column(1)->ReadOnly = true;
    flag->PickList = {QStringLiteral("Y"), QStringLiteral("N")};
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 0));

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(g, &enter);
    EXPECT_EQ(g->Col(), 2) << "the read-only name is passed over";
    QApplication::sendEvent(g, &enter);
    EXPECT_EQ(g->Col(), 3);
    QApplication::sendEvent(g, &enter);
    EXPECT_EQ(g->currentIndex().row(), 1);
    EXPECT_EQ(g->Col(), 0) << "after the last column the next row";

    // the pick list is a combo editor
    g->setCurrentIndex(g->model()->index(1, 3));
    g->edit(g->currentIndex());
    auto* combo = g->findChild<QComboBox*>(QStringLiteral("colXZBZ00Editor"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    combo->setCurrentText(QStringLiteral("Y"));
    g->itemDelegate()->setModelData(combo, g->model(), g->currentIndex());
    EXPECT_EQ(query->AsStringAt(1, query->FieldIndex(QStringLiteral("XZBZ00"))), QStringLiteral("Y"));
    EXPECT_EQ(query->GetState(), Query::State::Browse);
}

// A form handles Enter on its grid and reads the cell's field there: the value typed into the cell's editor
// is in the field by then.
TEST_F(DataGridTest, EnterInACellEditorReachesTheFormWithTheTypedValueInTheField)
{
    TDataGrid* g = Standard();
    g->SetEditable(true);
    struct FormEnter : QObject
    {
        Query* rows = nullptr;
        QStringList seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return)
                seen << rows->FieldByName(QStringLiteral("YPSL00")).AsString();
            return false;
        }
    } form;
    form.rows = query.get();
    g->installEventFilter(&form);
    TypeIntoFirstQuantity(g, QStringLiteral("27"));
    EXPECT_EQ(form.seen, QStringList({QStringLiteral("27")}));
    QCoreApplication::processEvents();
    EXPECT_EQ(query->AsStringAt(0, query->FieldIndex(QStringLiteral("YPSL00"))), QStringLiteral("27"));
}

// Keys as a person types them: to the widget that holds the focus, the editor once the grid opened one.
void Press(Qt::Key key, const QString& text = {})
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(focus, &press);
    // A box the key opened and closed may have left no window active.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    if (QWidget* now = QApplication::focusWidget())
        QApplication::sendEvent(now, &release);
    QCoreApplication::processEvents();
}

// A word typed into a number column is refused where it is typed, in the system's words; the field keeps
// what it held and nothing reaches the server.
TEST_F(DataGridTest, AWordTypedIntoANumberCellIsRefusedThereAndTheFieldKeepsItsValue)
{
    TDataGrid* g = Standard();
    g->SetEditable(true);
    // A text editor of its own, as the line windows give their quantity cells (the kit's number box would
    // take no letter at all).
    g->ColumnByField(QStringLiteral("YPSL00"))->EditorFactory = [](QWidget* parent) { return new QLineEdit(parent); };
    TypeIntoFirstQuantity(g, QStringLiteral("abc"));
    QCoreApplication::processEvents();
    ASSERT_FALSE(prompter.Log().empty());
    EXPECT_EQ(prompter.Log().front().request.text, QStringLiteral("输入的数据非有效数字！"));
    EXPECT_EQ(query->AsStringAt(0, query->FieldIndex(QStringLiteral("YPSL00"))).toDouble(), 12.5);
}

// A box in a window of its own: its event loop runs under the step that asked, as the host's boxes do, and it
// closes as a person closes it (Enter, a click on its button, Esc), the cell's editor losing the keyboard meanwhile.
class WindowPrompter : public PromptService
{
public:
    QString close;
    QStringList shown;
    PromptReply Ask(const PromptRequest& request) override
    {
        shown << request.text;
        QDialog box(QApplication::activeWindow());
        auto* ok = new QPushButton(QStringLiteral("确定"), &box);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        QTimer::singleShot(100, &box, [&] {
            if (close == QStringLiteral("click")) {
                ok->click();
                return;
            }
            QKeyEvent key(
                QEvent::KeyPress, close == QStringLiteral("Esc") ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(&box, &key);
        });
        box.exec();
        return {PromptButton::Ok, {}, -1, {}};
    }
};

// A column's writer of its own, as a line window hands a quantity to its handler: 0 is refused with a box.
class RefusingWriter : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return new QLineEdit(parent);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        RunGuarded([&] {
            if (text.toDouble() <= 0)
                throw std::runtime_error("数量必须大于0!");
            model->setData(index, text, Qt::EditRole);
        });
    }
};

// A text refused while its cell hands it to its record (the grid's own writer refusing a word, a column's writer
// refusing 0), the box closed by Enter, a click or Esc: the box shows once, the editor lives on over its cell with
// the text selected, the record keeps its value and the form's Enter stops there; the same text typed again and
// Enter are refused again; 7 typed over it and Enter write 7 and close the cell.
TEST_F(DataGridTest, ATextRefusedWithABoxWhileItsCellCommitsStaysInTheCellForTheNextKeys)
{
    WindowPrompter boxes;
    SetPromptService(&boxes);
    const struct
    {
        const char* writer;
        QString typed;
        QString refusal;
    } writers[] = {{"the grid's own", QStringLiteral("abc"), QStringLiteral("输入的数据非有效数字！")},
        {"a column's own", QStringLiteral("0"), QStringLiteral("数量必须大于0!")}};
    for (const auto& w : writers) {
        for (const QString& close : {QStringLiteral("Enter"), QStringLiteral("click"), QStringLiteral("Esc")}) {
            SCOPED_TRACE(std::string(w.writer) + " closed by " + close.toStdString());
            boxes.close = close;
            boxes.shown.clear();
            TDataGrid* g = Standard();
            g->SetEditable(true);
            RefusingWriter ownWriter;
            if (w.writer == writers[0].writer)
                g->ColumnByField(QStringLiteral("YPSL00"))->EditorFactory
                    = [](QWidget* parent) { return new QLineEdit(parent); };
            else
                g->setItemDelegateForColumn(2, &ownWriter);
            // The form's Enter: the cell's text to its record first, then the next line unless it was refused.
            struct FormEnter : QObject
            {
                TDataGrid* grid = nullptr;
                QList<bool> committed;
                bool eventFilter(QObject*, QEvent* event) override
                {
                    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return)
                        return false;
                    committed << grid->CommitEditor();
                    if (committed.last())
                        grid->DataSet()->Next();
                    return true;
                }
            } form;
            form.grid = g;
            g->installEventFilter(&form);
            QApplication::setActiveWindow(&host);
            g->setFocus();
            g->setCurrentIndex(g->model()->index(0, 2));
            const int quantity = query->FieldIndex(QStringLiteral("YPSL00"));

            for (const QChar c : w.typed)
                Press(Qt::Key(c.toUpper().unicode()), QString(c));
            Press(Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_EQ(boxes.shown, QStringList {w.refusal});
            EXPECT_EQ(query->AsStringAt(0, quantity), QStringLiteral("12.5"));
            auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(0, 2)));
            ASSERT_NE(editor, nullptr) << "the cell's editor is gone";
            EXPECT_EQ(editor->text(), w.typed);
            EXPECT_EQ(editor->selectedText(), w.typed);
            EXPECT_EQ(query->RecNo(), 1) << "the form went on after a refusal";
            // The window has the keyboard again once its box is gone, as the desktop gives it back.
            QApplication::setActiveWindow(&host);
            EXPECT_EQ(QApplication::focusWidget(), editor);

            // The same text typed over it and Enter ask the record again: the same box, and the form stays.
            for (const QChar c : w.typed)
                Press(Qt::Key(c.toUpper().unicode()), QString(c));
            Press(Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_EQ(boxes.shown, (QStringList {w.refusal, w.refusal}));
            EXPECT_EQ(query->AsStringAt(0, quantity), QStringLiteral("12.5"));
            EXPECT_EQ(g->indexWidget(g->model()->index(0, 2)), editor) << "the cell's editor is gone";
            EXPECT_EQ(query->RecNo(), 1) << "the form went on after the refusal's text was typed again";
            QApplication::setActiveWindow(&host);

            Press(Qt::Key_7, QStringLiteral("7"));
            Press(Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_EQ(query->AsStringAt(0, quantity), QStringLiteral("7"));
            EXPECT_EQ(g->indexWidget(g->model()->index(0, 2)), nullptr);
            EXPECT_EQ(boxes.shown.size(), 2);
            g->setItemDelegateForColumn(2, nullptr);
            query->First();
            query->Edit();
            query->FieldByName(QStringLiteral("YPSL00")).SetAsString(QStringLiteral("12.5"));
            query->Post();
        }
    }
    SetPromptService(&prompter);
}

// Enter in a cell queues the kit's commit and close of its editor; a form that moves the data set before they run
// has the grid write and close the editor itself, and the late commit of that editor is dropped without a word
// (the kit warns of an editor that is no longer the view's).
QStringList warnings;
void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

TEST_F(DataGridTest, TheKitsLateCommitOfAnEditorTheGridClosedIsDropped)
{
    TDataGrid* g = Standard();
    g->SetEditable(true);
    g->ColumnByField(QStringLiteral("YPSL00"))->EditorFactory = [](QWidget* parent) { return new QLineEdit(parent); };
    QApplication::setActiveWindow(&host);
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 2));
    Press(Qt::Key_7, QStringLiteral("7"));
    auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(0, 2)));
    ASSERT_NE(editor, nullptr);

    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    query->Next();
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);

    EXPECT_EQ(warnings, QStringList {});
    EXPECT_EQ(query->AsStringAt(0, query->FieldIndex(QStringLiteral("YPSL00"))), QStringLiteral("7"));
    EXPECT_EQ(query->RecNo(), 2);
}

// A grid whose lines are all gone (the last deleted, an empty new document) keeps its column: a window's key that
// starts a line by the column typed in finds it there, and a lookup laid over the cell lies where the first line
// comes.
TEST_F(DataGridTest, AGridWithoutLinesKeepsItsColumnForTheFirstLine)
{
    TDataGrid* g = Standard();
    g->setCurrentIndex(g->model()->index(0, 2));
    Query none(
        "select * from (values ('A001', '阿莫西林', 12.5::numeric)) as t(YPBM00, YPMC00, YPSL00) where false"_sql);
    none.Open();
    g->SetDataSet(&none);
    EXPECT_EQ(g->Col(), 2) << "the column of the line that went";
    g->SetCol(1);
    EXPECT_EQ(g->Col(), 1);
    const QRect cell = g->CurrentCellRect();
    EXPECT_FALSE(cell.isEmpty());
    EXPECT_EQ(cell.left(), g->CellRect(-1, 0).right() + 1);
    g->SetDataSet(query.get());
}

// A line window's Enter goes down its quantity column (the form moves the data set to the next record and
// the grid to the column): "2" Enter "1" Enter leaves each typed quantity on its own line and the cursor on
// the third, with no editor left open on a column the form did not choose.
TEST_F(DataGridTest, EnterThatMovesTheDataSetDownLeavesEachTypedValueOnItsOwnRecord)
{
    TDataGrid* g = Standard();
    g->SetEditable(true);
    g->Column(0)->ReadOnly = true;
    g->Column(1)->ReadOnly = true;
    g->AddColumn(QStringLiteral("colXZBZ00"), QStringLiteral("XZBZ00"), QStringLiteral("标志"));
    struct DownTheColumn : QObject
    {
        TDataGrid* grid = nullptr;
        Query* rows = nullptr;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return)
                return false;
            if (!rows->Eof())
                rows->Next();
            grid->SetCol(2);
            return true;
        }
    } form;
    form.grid = g;
    form.rows = query.get();
    g->installEventFilter(&form);
    QApplication::setActiveWindow(&host);
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 2));

    Press(Qt::Key_2, QStringLiteral("2"));
    Press(Qt::Key_Return);
    Press(Qt::Key_1, QStringLiteral("1"));
    Press(Qt::Key_Return);

    const int quantity = query->FieldIndex(QStringLiteral("YPSL00"));
    EXPECT_EQ(query->AsStringAt(0, quantity), QStringLiteral("2"));
    EXPECT_EQ(query->AsStringAt(1, quantity), QStringLiteral("1"));
    EXPECT_EQ(query->AsStringAt(2, quantity), QStringLiteral("100"));
    EXPECT_EQ(query->RecNo(), 3);
    EXPECT_EQ(g->currentIndex().row(), 2);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->indexWidget(g->currentIndex()), nullptr) << "no editor opened behind the form's move";
    EXPECT_EQ(query->GetState(), Query::State::Browse);

    // On the last record the form's Enter moves nothing: the cursor stays in the quantity column.
    query->Last();
    QCoreApplication::processEvents();
    Press(Qt::Key_9, QStringLiteral("9"));
    Press(Qt::Key_Return);
    EXPECT_EQ(query->AsStringAt(3, quantity), QStringLiteral("9"));
    EXPECT_EQ(query->RecNo(), 4);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->indexWidget(g->currentIndex()), nullptr);
}

// Up and Down leave a number cell for the line above or below with what was typed (a number editor would
// step its value); on the last line Down ends the cell, so the next keys start it anew.
TEST_F(DataGridTest, UpAndDownInACellEditorTakeTheTypedValueToItsLineAndMoveTheCursor)
{
    TDataGrid* g = Standard();
    g->SetEditable(true);
    QApplication::setActiveWindow(&host);
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 2));
    const int quantity = query->FieldIndex(QStringLiteral("YPSL00"));

    Press(Qt::Key_2, QStringLiteral("2"));
    Press(Qt::Key_Down);
    Press(Qt::Key_1, QStringLiteral("1"));
    Press(Qt::Key_Down);
    EXPECT_EQ(query->AsStringAt(0, quantity), QStringLiteral("2"));
    EXPECT_EQ(query->AsStringAt(1, quantity), QStringLiteral("1"));
    EXPECT_EQ(query->RecNo(), 3);
    EXPECT_EQ(g->currentIndex().row(), 2);
    EXPECT_EQ(g->indexWidget(g->currentIndex()), nullptr);

    Press(Qt::Key_5, QStringLiteral("5"));
    Press(Qt::Key_Up);
    EXPECT_EQ(query->AsStringAt(2, quantity), QStringLiteral("5"));
    EXPECT_EQ(g->currentIndex().row(), 1);

    query->Last();
    QCoreApplication::processEvents();
    Press(Qt::Key_3, QStringLiteral("3"));
    Press(Qt::Key_Down);
    EXPECT_EQ(query->AsStringAt(3, quantity), QStringLiteral("3"));
    EXPECT_EQ(g->currentIndex().row(), 3);
    EXPECT_EQ(g->indexWidget(g->currentIndex()), nullptr) << "the typed text does not stay open on the last line";
    Press(Qt::Key_4, QStringLiteral("4"));
    Press(Qt::Key_Return);
    EXPECT_EQ(query->AsStringAt(3, quantity), QStringLiteral("4"));
}

// The form moves the data set while an editor still holds typed text (a button, a timer): the text goes to
// the record it was typed on and the cursor stays where the form put it.
TEST_F(DataGridTest, ADataSetMovedUnderAnOpenEditorTakesItsTextToTheRecordItWasTypedOn)
{
    TDataGrid* g = Standard();
    g->SetEditable(true);
    QApplication::setActiveWindow(&host);
    g->setFocus();
    g->setCurrentIndex(g->model()->index(1, 2));
    Press(Qt::Key_7, QStringLiteral("7"));
    ASSERT_NE(g->indexWidget(g->currentIndex()), nullptr);

    query->SetRecNo(4);
    QCoreApplication::processEvents();

    const int quantity = query->FieldIndex(QStringLiteral("YPSL00"));
    EXPECT_EQ(query->AsStringAt(1, quantity), QStringLiteral("7"));
    EXPECT_EQ(query->AsStringAt(3, quantity), QStringLiteral("0.75"));
    EXPECT_EQ(query->RecNo(), 4);
    EXPECT_EQ(g->currentIndex().row(), 3);
    EXPECT_EQ(g->indexWidget(g->currentIndex()), nullptr);
}

// A window that keeps the names it was shown and follows their edits, as the business windows do.
class FollowingWindow : public QWidget
{
public:
    explicit FollowingWindow(Query* dataSet)
    {
        const int field = dataSet->FieldIndex(QStringLiteral("YPMC00"));
        for (int r = 0; r < dataSet->RecordCount(); ++r)
            names << dataSet->AsStringAt(r, field);
        connect(dataSet, &Query::RecordChanged, this,
            [this, dataSet, field](int record) { names[record] = dataSet->AsStringAt(record, field); });
    }
    QStringList names;
};

TEST_F(DataGridTest, AnOpenEditorEndsWithItsWindowOrItsRecords)
{
    enum class End { CloseWindow, HideWindow, DeleteWindow, DeleteGrid, ReloadData, CloseData };
    const struct
    {
        const char* name;
        End end;
        bool kept; // the typed text reached the data set
    } cases[] = {
        {"closing the window leaves the cell", End::CloseWindow, true},
        {"hiding the window leaves the cell", End::HideWindow, true},
        {"a window torn down keeps nothing", End::DeleteWindow, false},
        {"a grid deleted under its editor keeps nothing", End::DeleteGrid, false},
        {"reloaded records drop the text", End::ReloadData, false},
        {"closed records drop the text", End::CloseData, false},
    };
    const int name = query->FieldIndex(QStringLiteral("YPMC00"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = new FollowingWindow(query.get());
        QPointer<QWidget> windowAlive(window);
        window->resize(400, 300);
        auto* g = new TDBGridEh(window, QStringLiteral("dbgEdit"));
        g->resize(380, 280);
        g->SetDataSet(query.get());
        g->AddColumn(QStringLiteral("colYPBM00"), QStringLiteral("YPBM00"), QStringLiteral("编码"), 60);
        g->AddColumn(QStringLiteral("colYPMC00"), QStringLiteral("YPMC00"), QStringLiteral("药品名称"), 120);
        g->SetEditable(true);
        window->show();
        QApplication::setActiveWindow(window);
        g->setFocus();
        g->setCurrentIndex(g->model()->index(1, 1));
        g->edit(g->currentIndex());
        QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("布洛芬缓释胶囊"));

        switch (c.end) {
        case End::CloseWindow:
            window->close();
            break;
        case End::HideWindow:
            window->hide();
            break;
        case End::DeleteWindow:
            delete window;
            break;
        case End::DeleteGrid:
            delete g;
            break;
        case End::ReloadData:
            query->Close();
            query->Open();
            EXPECT_EQ(QApplication::focusWidget(), g) << "the keys go on to the grid";
            break;
        case End::CloseData:
            query->Close();
            EXPECT_EQ(QApplication::focusWidget(), g) << "the keys go on to the grid";
            query->Open();
            break;
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(editor.isNull()) << "no editor is left behind";
        EXPECT_EQ(query->AsStringAt(1, name), c.kept ? QStringLiteral("布洛芬缓释胶囊") : QStringLiteral("布洛芬"));
        EXPECT_EQ(query->GetState(), Query::State::Browse);
        if (windowAlive) {
            EXPECT_EQ(window->names.value(1), query->AsStringAt(1, name)) << "the window saw what was written";
        }
        delete windowAlive.data();
        // Each case starts from the loaded records.
        query->Close();
        query->Open();
    }
}

TEST_F(DataGridTest, AKeyListShowsTheEntryOfTheCodeAndStoresThePickedCode)
{
    TDataGrid* g = Standard();
    TGridColumn* state = g->AddColumn(QStringLiteral("colSFQR00"), QStringLiteral("SFQR00"), QStringLiteral("状态"));
    state->PickList = {QStringLiteral("0 未确认"), QStringLiteral("1 已确认")};
    state->KeyList = {QStringLiteral("0"), QStringLiteral("1")};
    g->SetEditable(true);
    const int col = g->ColumnIndexOfField(QStringLiteral("SFQR00"));
    EXPECT_EQ(Data(g, 0, col).toString(), QStringLiteral("1 已确认"));
    EXPECT_EQ(Data(g, 1, col).toString(), QStringLiteral("0 未确认"));

    g->setCurrentIndex(g->model()->index(1, col));
    g->edit(g->currentIndex());
    auto* combo = g->findChild<QComboBox*>(QStringLiteral("colSFQR00Editor"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 0) << "the editor opens on the entry of the stored code";
    combo->setCurrentIndex(1);
    g->itemDelegate()->setModelData(combo, g->model(), g->currentIndex());
    EXPECT_EQ(query->AsStringAt(1, query->FieldIndex(QStringLiteral("SFQR00"))), QStringLiteral("1"));
}

TEST_F(DataGridTest, ALookupEditIsLaidOverTheCurrentCell)
{
    TDataGrid* g = Standard();
    g->setCurrentIndex(g->model()->index(1, 1));
    QLineEdit lookup(&host);
    lookup.resize(50, 22);
    g->PlaceOverCurrentCell(&lookup, QStringLiteral("BLF"));
    const QRect cell = g->CurrentCellRect();
    EXPECT_EQ(lookup.width(), cell.width() + 3);
    EXPECT_EQ(lookup.pos(), g->mapTo(&host, cell.topLeft()));
    EXPECT_EQ(lookup.text(), QStringLiteral("BLF"));
    EXPECT_TRUE(lookup.isVisible());
}

TEST_F(DataGridTest, BandsHoldTheirColumnsTogether)
{
    TDataGrid* g = Standard(TGridKind::BandedTableView);
    TGridBand* drug = g->AddBand(QStringLiteral("药品"));
    TGridBand* stock = g->AddBand(QStringLiteral("库存"));
    g->Column(0)->BandIndex = 0; // YPBM00
    g->Column(1)->BandIndex = 1; // YPMC00
    g->Column(1)->ColIndex = 1;
    g->Column(2)->BandIndex = 1; // YPSL00
    g->Column(2)->ColIndex = 0;
    TGridColumn* name = g->ColumnByField(QStringLiteral("YPMC00"));
    name->BandIndex = 0;
    name->ColIndex = 1;
    g->ColumnsChanged();
    QStringList fields;
    for (TGridColumn* c : g->Columns())
        fields << c->FieldName();
    EXPECT_EQ(fields, (QStringList {"YPBM00", "YPMC00", "YPSL00"}));
    EXPECT_TRUE(g->findChild<QWidget*>(QStringLiteral("GridBands"))->isVisible());

    stock->SetVisible(false);
    EXPECT_TRUE(g->isColumnHidden(g->ColumnIndexOfField(QStringLiteral("YPSL00"))));
    EXPECT_FALSE(g->isColumnHidden(g->ColumnIndexOfField(QStringLiteral("YPMC00"))));
    drug->setProperty("Visible", false);
    EXPECT_TRUE(g->isColumnHidden(0));
    EXPECT_EQ(stock->Index(), 1);
}

} // namespace
