#pragma once
// The grid over a data set that the business forms use, in the kinds the forms tell apart: a plain
// data grid, the grid with check boxes, footers and sort markers (TDBGridEh), and the table views
// (TcxGridDBTableView, TcxGridDBBandedTableView). Columns are bound to fields by name and carry the
// designed component names; the grid's current row is the data set's cursor.
//
// Colours are the workstation's $00BBGGRR values ($FF0000nn: system colour nn), see WinColor.h.

#include "Database.h"
#include "QueryModel.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <optional>

class TDataGrid;
class GridModel;
class GridStrip;

enum class TGridKind { DBGrid, GridEh, TableView, BandedTableView };
enum class TFooterKind { None, Sum, Count, Text };
enum class TSortOrder { None, Ascending, Descending };
// How a click on a column title sorts: not at all, by marking the column only (the form re-queries
// when SortMarkingChanged arrives), or by ordering the grid's rows itself.
enum class TTitleSort { None, Markers, Local };

// A column of a grid, bound to a field of the data set by name.
class TGridColumn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Index READ Index WRITE SetIndex)
public:
    TGridColumn(TDataGrid* grid, const QString& name, const QString& fieldName);
    TDataGrid* Grid() const { return grid_; }

    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    // Title text; "A|B" is a two-level title.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // Kept out of sight for good, whatever a column chooser or a kept layout asks: a right or a site setting
    // hides it from this operator (purchase prices).
    void Withhold();
    bool Withheld() const { return withheld_; }
    int Width() const { return width_; }
    void SetWidth(int width);
    // Position among the grid's columns; assigning moves the column.
    int Index() const;
    void SetIndex(int index);

    bool ReadOnly = false;
    // Unset: numbers right, everything else left.
    std::optional<Qt::Alignment> Alignment;
    // A number pattern ("0.00", "#,##0.00", "0.####"); empty shows the field's text.
    QString DisplayFormat;
    // The shown text made from the field's text (a 'YYYYMMDD' date shown as 'YYYY-MM-DD'); takes the place
    // of DisplayFormat. The field keeps its value: the editor and the grid's own sort read the field.
    std::function<QString(const QString& text)> OnGetDisplayText;
    // The cells' font: the grid's, in bold and/or at a point size of its own (0 keeps the grid's size).
    bool Bold = false;
    int FontSize = 0;

    // A check-box column over a field holding checked / unchecked as text ("Y"/"N", "1"/"0").
    void SetCheckBox(const QString& checkedValue, const QString& uncheckedValue);
    bool IsCheckBox() const { return checkBox_; }
    QString CheckedValue() const { return checkedValue_; }
    QString UncheckedValue() const { return uncheckedValue_; }

    TFooterKind FooterKind = TFooterKind::None;
    QString FooterText; // the text of a Text footer
    QString FooterFormat; // number pattern of a Sum footer

    // Banded views: the band (index among the grid's bands) and the place in it.
    int BandIndex = 0;
    int ColIndex = 0;

    TSortOrder SortOrder() const { return sortOrder_; }

    // Cell editors: a list to pick from, or a widget of the form's (a lookup edit) made per edit;
    // the editor's user property (text) carries the value.
    QStringList PickList;
    bool PickListOnly = false;
    // Codes stored for the PickList entries at the same index: the cell shows the entry of its code and
    // the editor writes the code of the entry picked.
    QStringList KeyList;
    std::function<QWidget*(QWidget* parent)> EditorFactory;

private:
    friend class TDataGrid;
    TDataGrid* grid_;
    QString fieldName_;
    QString caption_;
    bool visible_ = true;
    bool withheld_ = false;
    int width_ = 64;
    bool checkBox_ = false;
    QString checkedValue_;
    QString uncheckedValue_;
    TSortOrder sortOrder_ = TSortOrder::None;
};

class TColumnEh : public TGridColumn
{
    Q_OBJECT
public:
    using TGridColumn::TGridColumn;
};

class TcxGridDBColumn : public TGridColumn
{
    Q_OBJECT
public:
    using TGridColumn::TGridColumn;
};

class TcxGridDBBandedColumn : public TGridColumn
{
    Q_OBJECT
public:
    using TGridColumn::TGridColumn;
};

// A band of a banded view: a title over the columns whose BandIndex is its index.
class TGridBand : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    TGridBand(TDataGrid* grid, const QString& caption);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    int Index() const;

private:
    TDataGrid* grid_;
    QString caption_;
    bool visible_ = true;
};

class TDataGrid : public QTableView
{
    Q_OBJECT
public:
    TDataGrid(QWidget* parent, const QString& name, TGridKind kind);
    ~TDataGrid() override;

    TGridKind Kind() const { return kind_; }

    // The data set shown (DataSource.DataSet); nullptr shows nothing. Not owned.
    void SetDataSet(Query* dataSet);
    Query* DataSet() const { return dataSet_; }

    // Columns
    // A column of the kind's class (TColumnEh for GridEh, TcxGridDBColumn, TcxGridDBBandedColumn).
    TGridColumn* AddColumn(const QString& name, const QString& fieldName, const QString& caption, int width = 64);
    int ColumnCount() const { return int(columns_.size()); }
    TGridColumn* Column(int index) const;
    const QList<TGridColumn*>& Columns() const { return columns_; }
    // The first column of the field, without regard to case; nullptr when none.
    TGridColumn* ColumnByField(const QString& fieldName) const;
    int ColumnIndexOfField(const QString& fieldName) const;
    // Columns for every field of the open data set, named after the fields.
    void AddColumnsForFields();

    // Bands (banded views)
    TGridBand* AddBand(const QString& caption);
    const QList<TGridBand*>& Bands() const { return bands_; }

    // Cursor and cells
    // Current column (index among the columns) and record (0-based record index, -1 when none).
    int Col() const;
    void SetCol(int column);
    int CurrentRecord() const;
    // The record number of the current row, 1-based (0 when empty): what the row stripes count.
    int SumListRecNo() const;
    // Rectangle of a cell in the grid's own coordinates.
    QRect CellRect(int record, int column) const;
    QRect CurrentCellRect() const { return CellRect(CurrentRecord(), Col()); }
    // Lays a widget of the form over the current cell (width + 3), shows it and gives it the focus.
    void PlaceOverCurrentCell(QWidget* editor, const QString& text = {});

    // Multi-selection, kept in order on the data set (its SelectedRows bookmarks)
    void SetMultiSelect(bool on);
    bool MultiSelect() const { return multiSelect_; }
    QList<Query::Bookmark> SelectedRows() const;
    // Records whose check box in the column is checked, in data-set order.
    QList<int> CheckedRecords(const TGridColumn* column) const;
    void SetChecked(int record, TGridColumn* column, bool checked);

    // Footers
    void SetFooterVisible(bool on);
    bool FooterVisible() const { return footerVisible_; }
    // The footer text of a column as shown (sum formatted, count, or the fixed text).
    QString FooterValue(const TGridColumn* column) const;

    // Colours
    // Alternating record colours: odd record numbers oddColor, even ones evenColor.
    void SetStripes(bool on, quint32 oddColor = 0xFFC4C4, quint32 evenColor = 0xFFDDDD);
    // A field of the data set that holds each row's background colour.
    void SetRowColorField(const QString& fieldName);
    // Rules asked in order; the first answer colours the row.
    using TRowColorRule = std::function<std::optional<quint32>(Query& dataSet, int record)>;
    void AddRowColorRule(TRowColorRule rule);
    // The cell-colour event: may change the background and text colour of one cell.
    std::function<void(int record, TGridColumn* column, QColor& background, QColor& text)> OnGetCellColors;
    // The content-style event of a table view: asked first for every role (record index, column, role); a
    // background it gives lies under the rules' and the row colour field's.
    QueryModel::RoleHook OnGetContentStyle;
    // The rules' colour, else the row colour field's, else the content style's (styled), else the stripe; then
    // OnGetCellColors.
    QColor CellBackground(int record, int column, const QColor& styled = {}) const;
    QColor CellTextColor(int record, int column) const;
    // The font of a column's cells; unset when the column keeps the grid's.
    std::optional<QFont> ColumnFont(int column) const;

    // Rows
    void SetShowRowNumbers(bool on);
    void SetEditable(bool on);
    bool Editable() const { return editable_; }
    // Enter moves to the next editable visible column (then the next row's first one).
    bool EnterMovesToNextColumn = true;
    // Hands the text of the cell being typed into to its record and closes its editor, as leaving the cell
    // does; false when the record refused the text with a box: the editor stays open over its cell with the
    // text and the focus, and what was to follow (the next cell, a button's step) is not done.
    bool CommitEditor();

    // Sorting by the column titles
    void SetTitleSort(TTitleSort mode) { titleSort_ = mode; }
    TTitleSort TitleSort() const { return titleSort_; }
    // Marks (or clears) a column's sort; adding keeps the other marks (a Ctrl-click).
    void MarkSort(TGridColumn* column, TSortOrder order, bool adding);
    // Marked columns in the order they were marked.
    QList<TGridColumn*> SortMarkedColumns() const { return sortMarked_; }
    // Text of a cell as the grid shows it (formatted; "" for a check box).
    QString CellText(int record, int column) const;
    int RowOfRecord(int record) const;
    int RecordOfRow(int row) const;

    // Columns were added, moved, re-bound or re-banded: the grid shows them anew.
    void ColumnsChanged();
    // Column widths and visibility set while a batch is open reach the view once, when the outermost batch
    // closes: fitting a list's columns lays the header out once instead of once a widened column.
    void BeginColumnBatch() { ++columnBatch_; }
    void EndColumnBatch();

Q_SIGNALS:
    void SortMarkingChanged();
    void CheckChanged(int record, TGridColumn* column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TGridColumn;
    friend class TGridBand;
    friend class GridModel;
    friend class GridStrip;
    friend class GridDelegate;
    // Closes the open cell editor without writing its text (its window or the grid is being torn down).
    void DropEditor();
    // The editor still holds the text its record refused.
    bool HoldsRefusedText(const QWidget* editor) const;
    void OnDataSetChanged();
    void OnCursorMoved();
    void OnTitleClicked(int section);
    void ApplyColumnGeometry();
    void SyncColumnOrderFromHeader();
    bool MoveToNextEditable();
    void SortLocally();
    Query::Bookmark BookmarkOf(int record) const;
    bool ColumnShown(const TGridColumn* column) const;
    int BandStripHeight() const;
    int FooterHeight() const;

    TGridKind kind_;
    QPointer<Query> dataSet_;
    QPointer<QWidget> editor_;
    GridModel* model_ = nullptr;
    GridStrip* bandStrip_ = nullptr;
    GridStrip* footerStrip_ = nullptr;
    QList<TGridColumn*> columns_;
    QList<TGridBand*> bands_;
    QList<TGridColumn*> sortMarked_;
    QList<TRowColorRule> rowRules_;
    QString rowColorField_;
    bool stripes_ = false;
    quint32 oddColor_ = 0xFFC4C4;
    quint32 evenColor_ = 0xFFDDDD;
    bool footerVisible_ = false;
    bool multiSelect_ = false;
    bool editable_ = false;
    bool syncing_ = false;
    bool applying_ = false;
    int columnBatch_ = 0;
    bool batchPending_ = false;
    TTitleSort titleSort_ = TTitleSort::None;
    int emptyCol_ = 0; // the current column, kept while the grid has no line
    // The editor whose text is being handed to its record, and the close asked of it meanwhile (the kit's own
    // after Enter, run from the event loop of a refusal's box): it waits for the commit's end.
    QPointer<QWidget> committing_;
    std::optional<QAbstractItemDelegate::EndEditHint> closeAsked_;
    // The editor whose text its record refused, kept open over its cell, and that text.
    QPointer<QWidget> refused_;
    QString refusedText_;
    quint64 refusals_ = 0;
};

class TDBGrid : public TDataGrid
{
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr, const QString& name = {})
        : TDataGrid(parent, name, TGridKind::DBGrid)
    { }
};

class TDBGridEh : public TDataGrid
{
    Q_OBJECT
public:
    explicit TDBGridEh(QWidget* parent = nullptr, const QString& name = {})
        : TDataGrid(parent, name, TGridKind::GridEh)
    { }
};

class TcxGridDBTableView : public TDataGrid
{
    Q_OBJECT
public:
    explicit TcxGridDBTableView(QWidget* parent = nullptr, const QString& name = {})
        : TDataGrid(parent, name, TGridKind::TableView)
    { }

protected:
    TcxGridDBTableView(QWidget* parent, const QString& name, TGridKind kind)
        : TDataGrid(parent, name, kind)
    { }
};

class TcxGridDBBandedTableView : public TcxGridDBTableView
{
    Q_OBJECT
public:
    explicit TcxGridDBBandedTableView(QWidget* parent = nullptr, const QString& name = {})
        : TcxGridDBTableView(parent, name, TGridKind::BandedTableView)
    { }
};

// A number as a display pattern shows it: '0' a digit always shown, '#' a digit shown when needed,
// ',' before the point thousands separators; text around the pattern is kept ("合计:0.00").
QString FormatFloatText(const QString& pattern, double value);
