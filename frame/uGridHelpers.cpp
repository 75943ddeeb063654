/*
 * Serves windows that show a query in a grid: it moves by Tab, joins and sums values, stores and
 * restores layouts, sorts, decodes codes, fits column widths and draws two-line titles. Each
 * helper takes the grid and reaches the records through its data set. What has to last between
 * calls is kept in grid properties and in width tables by font; a restored layout, for one, sets
 * SavedLayout, which turns automatic fitting off. Fitting reads the texts as the model displays
 * them, so text hooks belong in place before the rows load. Combo filling and the usage log both
 * run on the shared DLLDM->qryGeneral.
 */
#include "uGridHelpers.h"

#include "DataGrid.h"
#include "GridDisplay.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uIniFile.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>

#include <QComboBox>
#include <QDateEdit>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Puts the data set back on its record when the routine ends, also by an exception.
class KeepPosition
{
public:
    explicit KeepPosition(Query* q, bool disableControls)
        : q_(q)
        , disabled_(disableControls)
    {
        mark_ = q_->GetBookmark();
        if (disabled_)
            q_->DisableControls();
    }
    // Goes back first and enables the controls last, so that they next show the original record.
    // When the query was closed meanwhile or the bookmark no longer holds, the position is left
    // alone.
    ~KeepPosition()
    {
        if (q_->Active() && q_->BookmarkValid(mark_))
            q_->GotoBookmark(mark_);
        if (disabled_)
            q_->EnableControls();
    }

private:
    Query* q_;
    bool disabled_;
    Query::Bookmark mark_ = 0;
};

Query* OpenDataSet(TDataGrid* grid)
{
    Query* q = grid ? grid->DataSet() : nullptr;
    return q && q->Active() ? q : nullptr;
}

QList<int> VisibleColumns(TDataGrid* grid)
{
    QList<int> shown;
    for (int i = 0; i < grid->ColumnCount(); ++i)
        if (grid->Column(i)->Visible())
            shown << i;
    return shown;
}

// Reads the records ticked in the first column by record number, so the current record does not
// move. A maxCount below 0 means no limit, 0 means nothing. The separator follows each value, the
// last too: 12 and 15 with "," give "12,15,".
void JoinChecked(TDataGrid* grid, const QString& fieldName, const QString& separator, int maxCount, QString& result)
{
    result.clear();
    Query* q = OpenDataSet(grid);
    if (!q || grid->ColumnCount() == 0 || maxCount == 0)
        return;
    const int field = q->FieldIndex(fieldName);
    if (field < 0)
        q->FieldByName(fieldName); // raises the data layer's error for the missing field
    const QList<int> checked = grid->CheckedRecords(grid->Column(0));
    const qsizetype limit = maxCount < 0 ? checked.size() : std::min<qsizetype>(maxCount, checked.size());
    for (qsizetype i = 0; i < limit; ++i)
        result += q->AsStringAt(checked.at(i), field) + separator;
}

// Unlike JoinChecked this steps onto each selected record, so KeepPosition has to bring the query
// back. Bookmarks that no longer hold are skipped and do not use up maxCount: with a limit of 2
// and the first of three stale, the second and third are taken.
void JoinSelected(TDataGrid* grid, const QString& fieldName, const QString& separator, int maxCount, QString& result)
{
    result.clear();
    Query* q = OpenDataSet(grid);
    if (!q || maxCount == 0)
        return;
    const QList<Query::Bookmark> marks = grid->SelectedRows();
    KeepPosition keep(q, true);
    int taken = 0;
    for (Query::Bookmark mark : marks) {
        if (maxCount > 0 && taken >= maxCount)
            break;
        if (!q->BookmarkValid(mark))
            continue;
        q->GotoBookmark(mark);
        result += q->FieldByName(fieldName).AsString() + separator;
        ++taken;
    }
}

// which 0 picks the earlier day and any other value the later, so the two may come in either
// order; one invalid date empties the result.
QString RangeDate(const QDate& a, const QDate& b, int which)
{
    if (!a.isValid() || !b.isValid())
        return {};
    const QDate chosen = which == 0 ? std::min(a, b) : std::max(a, b);
    return chosen.toString(u"yyyyMMdd"_s);
}

} // namespace

int GetGridEhColumnIndex(TDataGrid* grid, const QString& fieldName)
{
    return grid ? grid->ColumnIndexOfField(fieldName) : -1;
}

// key is cleared first, even when there is nowhere to go. With visible columns 0, 2 and 5, Tab
// goes from 2 to 5, then from 5 to column 0 of the next record; Shift+Tab runs the same way
// backwards. At the very first and very last cell the position stays.
void HandleGridEhTabKey(QWidget* form, TDataGrid* grid, int& key, Qt::KeyboardModifiers shift)
{
    key = 0;
    if (!form || !grid || form->focusWidget() != grid)
        return;
    Query* q = OpenDataSet(grid);
    const QList<int> shown = VisibleColumns(grid);
    if (!q || q->IsEmpty() || shown.isEmpty())
        return;
    const bool back = shift & Qt::ShiftModifier;
    // A hidden current column gives -1; both directions then change the record instead of the
    // column.
    const int at = int(shown.indexOf(grid->Col()));
    if (!back) {
        if (at >= 0 && at + 1 < shown.size()) {
            grid->SetCol(shown.at(at + 1));
        } else if (q->RecNo() < q->RecordCount()) {
            q->Next();
            grid->SetCol(shown.first());
        }
    } else {
        if (at > 0) {
            grid->SetCol(shown.at(at - 1));
        } else if (q->RecNo() > 1) {
            q->Prior();
            grid->SetCol(shown.last());
        }
    }
}

void PlaceLookupEditOverCell(QWidget* edit, TDataGrid* grid, const QString& text)
{
    if (grid)
        grid->PlaceOverCurrentCell(edit, text);
}

void PlaceLookupEditOnGridCell(QWidget* edit, TDataGrid* grid, const QString& text)
{
    PlaceLookupEditOverCell(edit, grid, text);
}

void JoinCheckedRowValues(TDataGrid* grid, const QString& fieldName, const QString& separator, QString& result)
{
    JoinChecked(grid, fieldName, separator, -1, result);
}

void JoinCheckedRowValuesLimited(
    TDataGrid* grid, const QString& fieldName, const QString& separator, int maxCount, QString& result)
{
    // A negative limit becomes 0 and yields nothing, because JoinChecked reads a negative count as
    // no limit.
    JoinChecked(grid, fieldName, separator, std::max(0, maxCount), result);
}

void JoinSelectedRowValues(TDataGrid* grid, const QString& fieldName, const QString& separator, QString& result)
{
    JoinSelected(grid, fieldName, separator, -1, result);
}

void JoinSelectedRowValuesLimited(
    TDataGrid* grid, const QString& fieldName, const QString& separator, int maxCount, QString& result)
{
    JoinSelected(grid, fieldName, separator, std::max(0, maxCount), result);
}

// Adds by record number, so the current record stays where it is. Nulls are passed over; a value
// that is no number, an unknown field or a closed query leads to the error message.
double SumDataSetField(Query* query, const QString& fieldName)
{
    const int field = query && query->Active() ? query->FieldIndex(fieldName) : -1;
    double sum = 0;
    bool failed = field < 0;
    for (int r = 0; !failed && r < query->RecordCount(); ++r) {
        if (query->IsNullAt(r, field))
            continue;
        bool ok = false;
        const double value = query->ValueAt(r, field).toDouble(&ok);
        if (!ok)
            failed = true;
        sum += value;
    }
    if (failed)
        ShowErrorAbort(u"计算合计金额时出错!"_s);
    return sum;
}

// color keeps the value passed in when there are no open records or stripes are off, so the caller
// has to preset it.
void GetGridEhStripeColor(TDataGrid* grid, int record, quint32& color)
{
    Query* q = OpenDataSet(grid);
    if (!q || q->IsEmpty() || !StripesOn)
        return;
    // record is the row being drawn (from 0): the first row is an odd one.
    color = record % 2 == 0 ? StripeOddColor : StripeEvenColor;
}

// Replaces the layout of one operator, window and grid: the old rows are deleted, then each column
// is written with its index as LXH000, the order LoadGridEhLayout reads back. The grid's object
// name is part of the key, so two grids of one window need different names.
void SaveGridEhLayout(const QString& formName, const QString& operatorNo, TDataGrid* grid)
{
    if (!grid)
        return;
    // One row per column: a failing insert rolls back the whole layout at once.
    Transaction tx(HisDatabase(), Transaction::Kind::Whole);
    Query q(Sql(), HisDatabase());
    try {
        q.SetSQL(u"delete from XT_XSDBSX where CKMC00=:CKMC00 and DBMC00=:DBMC00 and YGBH00=:YGBH00"_sql);
        q.ParamByName(u"CKMC00"_s).SetAsString(formName);
        q.ParamByName(u"DBMC00"_s).SetAsString(grid->objectName());
        q.ParamByName(u"YGBH00"_s).SetAsString(operatorNo);
        q.ExecSQL();
        q.SetSQL(u"insert into XT_XSDBSX(CKMC00,DBMC00,LZD000,LBT000,LSFXS0,LKD000,YGBH00,LXH000)"
                 "values(:CKMC00,:DBMC00,:LZD000,:LBT000,:LSFXS0,:LKD000,:YGBH00,:LXH000)"_sql);
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            const TGridColumn* column = grid->Column(i);
            q.ParamByName(u"CKMC00"_s).SetAsString(formName);
            q.ParamByName(u"DBMC00"_s).SetAsString(grid->objectName());
            q.ParamByName(u"LZD000"_s).SetAsString(column->FieldName());
            q.ParamByName(u"LBT000"_s).SetAsString(column->Caption());
            q.ParamByName(u"LSFXS0"_s).SetAsString(column->Visible() ? u"1"_s : u"0"_s);
            q.ParamByName(u"LKD000"_s).SetAsString(QString::number(column->Width()));
            q.ParamByName(u"YGBH00"_s).SetAsString(operatorNo);
            q.ParamByName(u"LXH000"_s).SetAsInteger(i);
            q.ExecSQL();
        }
        tx.Commit(u"commit"_sql);
    } catch (const DbError& e) {
        // A lost connection goes on to the caller; any other database error undoes the delete as
        // well, which leaves the former layout stored.
        if (IsConnectionLost(e))
            throw;
        tx.Rollback(u"Rollback"_sql);
    }
}

// Matches saved rows to columns by field name, ignoring case, and gives each match the next place.
// Rows whose field the grid no longer has take no place: saved A, X, B without X puts A at 0 and B
// at 1. Columns with no saved row keep their caption, width and visibility.
void LoadGridEhLayout(const QString& formName, const QString& operatorNo, TDataGrid* grid)
{
    if (!grid)
        return;
    Query q(u"select * from XT_XSDBSX where CKMC00=:CKMC00 and DBMC00=:DBMC00 and YGBH00=:YGBH00 order by LXH000"_sql,
        HisDatabase());
    q.ParamByName(u"CKMC00"_s).SetAsString(formName);
    q.ParamByName(u"DBMC00"_s).SetAsString(grid->objectName());
    q.ParamByName(u"YGBH00"_s).SetAsString(operatorNo);
    q.Open();
    QSet<const TGridColumn*> placed;
    int position = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString field = q.FieldByName(u"LZD000"_s).AsString();
        TGridColumn* column = nullptr;
        // placed lets two columns on one field each take a row of their own instead of the first
        // being set twice.
        for (TGridColumn* c : grid->Columns())
            if (!placed.contains(c) && !field.isEmpty() && c->FieldName().compare(field, Qt::CaseInsensitive) == 0) {
                column = c;
                break;
            }
        if (!column)
            continue;
        placed.insert(column);
        column->SetIndex(position++);
        column->SetCaption(q.FieldByName(u"LBT000"_s).AsString());
        column->SetVisible(q.FieldByName(u"LSFXS0"_s).AsString() == u"1"_s);
        bool ok = false;
        const int width = q.FieldByName(u"LKD000"_s).AsString().trimmed().toInt(&ok);
        if (ok) {
            column->SetWidth(width);
            // The operator's own widths are kept: the grid no longer fits its columns to the rows.
            grid->setProperty("SavedLayout", true);
        }
    }
}

// Turns the grid's sort marks into an ORDER BY and runs the query again, so the records are
// fetched anew. A marked descending and then B ascending give " ORDER BY A Desc,B".
void ApplyGridSortToQuery(TDataGrid* grid)
{
    Query* q = grid ? grid->DataSet() : nullptr;
    if (!q)
        return;
    // Before the window's first query there is no statement to order: nothing runs, and no marker stays over the
    // rows the query later brings in its own order.
    if (q->SQLText().trimmed().isEmpty()) {
        if (!grid->SortMarkedColumns().isEmpty())
            grid->MarkSort(nullptr, TSortOrder::None, false);
        return;
    }
    QList<Sql> keys;
    for (const TGridColumn* column : grid->SortMarkedColumns()) {
        const QString field = column->FieldName();
        // Field names are the grid's own design; anything but a plain name is refused.
        const Sql name = Sql::PlainName(field);
        keys << (column->SortOrder() == TSortOrder::Descending ? name + u" Desc"_sql : name);
    }
    q->SetLastSQLLine(keys.isEmpty() ? Sql() : u" ORDER BY "_sql + Sql::Join(keys, u","_sql));
    q->Close();
    q->Open();
}

// Runs sql on the shared qryGeneral, so no caller may be walking that query at the time. The combo
// is emptied only after the query has run and takes the first field of each record; the blank
// entry of addEmpty is there even when no record is.
void FillComboFromSql(QComboBox* combo, const Sql& sql, bool addEmpty)
{
    if (!combo || !DLLDM)
        return;
    Query* q = DLLDM->qryGeneral;
    ReopenQuery(q, sql);
    combo->clear();
    if (addEmpty)
        combo->addItem(QString());
    if (!q->Active())
        return;
    for (q->First(); !q->Eof(); q->Next())
        combo->addItem(q->Fields(0).AsString());
}

// A which other than 0 or 1 leaves result untouched, whereas a missing picker clears it. For 5
// March and 28 February 2024, 0 gives 20240228 and 1 gives 20240305, whichever picker holds which.
void GetPickerRangeDate(QDateEdit* picker1, QDateEdit* picker2, int which, QString& result)
{
    if (which != 0 && which != 1)
        return;
    result = picker1 && picker2 ? RangeDate(picker1->date(), picker2->date(), which) : QString();
}

void GetCxDateRangeDate(QDateEdit* edit1, QDateEdit* edit2, int which, QString& result)
{
    GetPickerRangeDate(edit1, edit2, which, result);
}

// Follows the ini file from name to name: the control gives a caption, the caption gives the next
// caption, and that one leads to a control. result stays "0" when mode is not "1" or an entry is
// missing, and "2" tells the caller that the next step is a new line.
void FocusNextByIniOrder(
    QWidget* form, const QString& controlName, const QString& sectionSuffix, const QString& mode, QString& result)
{
    result = u"0"_s;
    if (mode != u"1"_s)
        return;
    const TIniFile ini(HostFilePath(u"yfcksetfocus.ini"_s));
    const QString captionSection = u"CAPTION-OBJECT_YPRK"_s;
    // "N" is the default for a missing key, so it cannot serve as a caption in the file.
    const QString caption = ini.ReadString(captionSection + sectionSuffix, controlName, u"N"_s);
    if (caption == u"N"_s)
        return;
    const QString next = ini.ReadString(u"GOTO_YPRK"_s + sectionSuffix, caption, u"N"_s);
    const QString nextControl = ini.ReadString(captionSection, next, u"N"_s);
    // Tested before nextControl, because the new-line entry needs no control of its own.
    if (next.toUpper() == u"换行"_s) {
        result = u"2"_s;
        return;
    }
    if (nextControl == u"N"_s || !form)
        return;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (w->objectName().compare(nextControl, Qt::CaseInsensitive) == 0)
            w->setFocus();
    result = u"1"_s;
}

// Mode "0" inserts the entry row; any other mode stamps the exit date and time on the row numbered
// logNo, so both calls need the same number. The times come from the database clock through
// SYSDATE.
void WriteModuleUsageLog(const QString& mode, QWidget* form, const QString& logNo)
{
    if (!DLLDM)
        return;
    Query* q = DLLDM->qryGeneral;
    Transaction tx(HisDatabase());
    try {
        q->Close();
        if (mode == u"0"_s) {
            // Oracle treats an empty string as null, so nvl stores a single blank when the process
            // id is empty.
            q->SetSQL(u" Insert into XT_CDJCRZ(LSH000,YGBH00,DLJSJ0,XTDM00,JCID00,IP0000, CDMC00,DLRQ00,DLSJ00)"
                      " Values(:LSH000,:YGBH00,:DLJSJ0,:XTDM00,nvl(cast(:JCID00 as varchar2),' '),:IP0000,:CDMC00,"
                      "TO_CHAR(SYSDATE,'YYYYMMDD'),TO_CHAR(SYSDATE,'HH24:MI:SS'))"_sql);
            q->ParamByName(u"YGBH00"_s).SetAsInteger(CurOperatorNo);
            q->ParamByName(u"DLJSJ0"_s).SetAsString(CurComputerName);
            q->ParamByName(u"XTDM00"_s).SetAsString(CurSystemCode);
            q->ParamByName(u"JCID00"_s).SetAsString(CurProcessId);
            q->ParamByName(u"IP0000"_s).SetAsString(CurIPAddress);
            q->ParamByName(u"CDMC00"_s).SetAsString(form ? form->windowTitle() : QString());
        } else {
            q->SetSQL(u" Update XT_CDJCRZ set TCRQ00=TO_CHAR(SYSDATE,'YYYYMMDD'),"
                      " TCSJ00=TO_CHAR(SYSDATE,'HH24:MI:SS') WHERE LSH000=:LSH000"_sql);
        }
        q->ParamByName(u"LSH000"_s).SetAsString(logNo);
        q->ExecSQL();
        tx.Commit(u"Commit"_sql);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        // Undone before the box shows: no row stays locked behind it.
        tx.Rollback(u"RollBack"_sql);
        ShowErrorDetail(u"写日志出错！"_s, e.Message());
    }
}

namespace {

// Goes by the ending of the name alone: DLRQ00 counts as a date, DLSJ00 does not.
bool IsDateField(const QString& field)
{
    return field.endsWith(u"RQ00"_s, Qt::CaseInsensitive) || field.endsWith(u"RQ"_s, Qt::CaseInsensitive)
        || field.endsWith(u"RQSJ"_s, Qt::CaseInsensitive);
}

// Text that no rule covers comes back as it was. In a date field 20240305 goes to DateDisplayText,
// and so does a text of another length, while 12345678 stays because 56 is no month.
QString DecodedText(const QString& field, const QString& text)
{
    static const QRegularExpression day(u"^[12][0-9]{3}(0[1-9]|1[0-2])(0[1-9]|[12][0-9]|3[01])$"_s);
    if (field.compare(u"XB0000"_s, Qt::CaseInsensitive) == 0)
        // Views that already give the text keep it.
        return text.trimmed() == u"1"_s || text.trimmed() == u"2"_s ? GetSexText(text.trimmed()) : text;
    if (field.compare(u"YBLB00"_s, Qt::CaseInsensitive) == 0) {
        static const QHash<QString, QString> classes {
            {u"4"_s, u"甲类"_s}, {u"5"_s, u"乙类"_s}, {u"6"_s, u"民族"_s}, {u"7"_s, u"非医保"_s}};
        return classes.value(text.trimmed(), text);
    }
    if (IsDateField(field)) {
        const QString t = text.trimmed();
        // The date a prescription that is not yet dispensed carries.
        if (t.startsWith(u"20991231"_s) || t.startsWith(u"2099-12-31"_s))
            return QString();
        // Eight digits that make no day stay as they are.
        if (t.size() != 8 || day.match(t).hasMatch())
            return DateDisplayText(text);
    }
    return text;
}

// Has to name the same fields as DecodedText: one added only there would not be reached, because
// DecodeGridTexts asks here first.
bool DecodesField(const QString& field)
{
    return field.compare(u"XB0000"_s, Qt::CaseInsensitive) == 0 || field.compare(u"YBLB00"_s, Qt::CaseInsensitive) == 0
        || IsDateField(field);
}

} // namespace

// Wraps the grid's content hook instead of replacing it, and the property keeps a second call from
// wrapping it again. A hook assigned afterwards would drop the decoding, so a window's own hook
// has to be set before this call.
void DecodeGridTexts(TDataGrid* grid)
{
    if (!grid || grid->property("TextsDecoded").toBool())
        return;
    grid->setProperty("TextsDecoded", true);
    // LSDJ00 gets four decimals only when its column has neither a format nor a key list of its
    // own.
    for (int i = 0; i < grid->ColumnCount(); ++i)
        if (TGridColumn* c = grid->Column(i); c->FieldName().compare(u"LSDJ00"_s, Qt::CaseInsensitive) == 0
            && c->DisplayFormat.isEmpty() && c->KeyList.isEmpty())
            c->DisplayFormat = u"0.0000"_s;
    auto previous = grid->OnGetContentStyle;
    grid->OnGetContentStyle = [grid, previous](int record, int column, int role) -> QVariant {
        const QVariant own = previous ? previous(record, column, role) : QVariant();
        if (role != Qt::DisplayRole)
            return own;
        const TGridColumn* c = grid->Column(column);
        Query* q = grid->DataSet();
        if (!c || !q || !c->KeyList.isEmpty() || !DecodesField(c->FieldName()))
            return own;
        // A text supplied by the earlier hook is decoded in place of the field's value.
        if (own.isValid())
            return DecodedText(c->FieldName(), own.toString());
        const int field = q->FieldIndex(c->FieldName());
        if (field < 0)
            return own;
        // Read by record number, since painting must not move the query.
        return DecodedText(c->FieldName(), q->AsStringAt(record, field));
    };
}

namespace {

// The widths of the cell texts measured in this program, by font: a window opened again or refreshed
// through the day lists the same names, dates, departments and many of the same prescriptions, and laying a
// text out is most of what fitting costs. Bounded: a font's table is emptied past 50,000 texts.
QHash<QString, int>& MeasuredTexts(const QString& fontKey)
{
    // The reference returned is good until another font adds its table, because a growing QHash
    // moves its values.
    static QHash<QString, QHash<QString, int>> fonts;
    QHash<QString, int>& widths = fonts[fontKey];
    if (widths.size() > 50000)
        widths.clear();
    return widths;
}

// The rows the grid can show at most: as many as the taller of its screen and its window holds, a row
// partly shown at the foot counted.
int RowsAGridCanShow(TDataGrid* grid)
{
    int height = grid->window()->height();
    if (const QScreen* screen = grid->screen())
        height = std::max(height, screen->availableGeometry().height());
    // A height of 1080 with rows of 24 gives 46; the max keeps a row height of 0 from dividing.
    return height / std::max(1, grid->verticalHeader()->defaultSectionSize()) + 1;
}

// Texts that lay out to one width without laying each out: in the usual faces the ten digits share one
// advance, and a CJK face sets its ideographs on one em. A text's class is the text with each such
// character replaced by one of its kind (digits by 0, ideographs by 一); two texts of a class have one
// width where the face kerns no digit differently from another (checked once a face and neighbouring
// character) and kerns no ideograph.
class WidthClasses
{
public:
    static WidthClasses& Of(const QFont& font, const QString& fontKey)
    {
        // Held by pointer, so a reference handed out stays good when the table of faces grows.
        static QHash<QString, std::shared_ptr<WidthClasses>> faces;
        std::shared_ptr<WidthClasses>& found = faces[fontKey];
        if (!found)
            found = std::make_shared<WidthClasses>(font);
        return *found;
    }
    explicit WidthClasses(const QFont& font)
        : metrics_(font)
    {
        zero_ = metrics_.horizontalAdvance(u"0"_s);
        digits_ = true;
        // Besides equal single widths, all hundred pairs must come to twice the width of 0;
        // otherwise no digit is merged in this face.
        for (char16_t a = u'0'; a <= u'9' && digits_; ++a) {
            digits_ = metrics_.horizontalAdvance(QString(QChar(a))) == zero_;
            for (char16_t b = u'0'; b <= u'9' && digits_; ++b)
                digits_ = metrics_.horizontalAdvance(QString(QChar(a)) + QChar(b)) == 2 * zero_;
        }
        ideograph_ = metrics_.horizontalAdvance(QString(QChar(kIdeograph)));
    }
    // The class of `text`; the text itself when it has no characters to share.
    QString Key(const QString& text)
    {
        // 2024-03-05 becomes 0000-00-00 when the hyphen is a plain neighbour. Neighbours are read
        // from text, not from key, so replacements already made do not count.
        QString key = text;
        const qsizetype n = text.size();
        const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text.at(i).unicode();
            if (isDigit(c)) {
                const char16_t before = i == 0 ? u'0' : text.at(i - 1).unicode();
                const char16_t after = i + 1 == n ? u'0' : text.at(i + 1).unicode();
                // Where A kerns with a digit, A12 becomes A10: the 1 beside the A stays, the 2 is
                // merged. The ends of the text count as digits, having nothing to kern with.
                if (digits_ && (isDigit(before) || DigitNeighbour(before)) && (isDigit(after) || DigitNeighbour(after)))
                    key[i] = u'0';
            } else if (c > kIdeograph && c <= 0x9FFF && LikeIdeograph(c)) {
                key[i] = QChar(kIdeograph);
            }
        }
        return key;
    }

private:
    static constexpr char16_t kIdeograph = 0x4E00; // 一
    // Laid out beside any digit, `c` adds its own advance and the digit's, on either side.
    bool DigitNeighbour(char16_t c)
    {
        auto found = neighbours_.constFind(c);
        if (found != neighbours_.cend())
            return *found;
        const QString alone(QChar {c});
        const qreal own = metrics_.horizontalAdvance(alone);
        bool plain = true;
        // Both sides are tried with each digit. A failed test only means that digits beside c keep
        // their own value in the key, which costs sharing but not accuracy.
        for (char16_t d = u'0'; d <= u'9' && plain; ++d)
            plain = metrics_.horizontalAdvance(alone + QChar(d)) == own + zero_
                && metrics_.horizontalAdvance(QChar(d) + alone) == own + zero_;
        neighbours_.insert(c, plain);
        return plain;
    }
    bool LikeIdeograph(char16_t c)
    {
        // Each character is measured once; one whose width differs from that of 一 stays in the key
        // as it is.
        auto found = ideographs_.constFind(c);
        if (found == ideographs_.cend())
            found = ideographs_.insert(c, metrics_.horizontalAdvance(QString(QChar(c))) == ideograph_);
        return *found;
    }

    // Fractional widths, because rounded ones could hide a small kerning.
    QFontMetricsF metrics_;
    qreal zero_ = 0;
    qreal ideograph_ = 0;
    bool digits_ = false;
    QHash<char16_t, bool> neighbours_;
    QHash<char16_t, bool> ideographs_;
};

} // namespace

// Widens each shown column to its widest title line or text plus padding, up to maxWidth, and does
// not narrow a column that is already wider. A text's width comes from its own entry in the table,
// else from the entry of its class, else from a fresh layout. Check box columns are left out.
void FitGridColumnsToContent(TDataGrid* grid, int maxWidth)
{
    Query* q = grid ? grid->DataSet() : nullptr;
    if (!grid || !q || !q->Active())
        return;
    QAbstractItemModel* model = grid->model();
    const QFontMetrics cells(grid->font());
    const QFontMetrics titles(grid->horizontalHeader()->font());
    constexpr int padding = 12;
    // The rows a window can show, not the whole of a long list: each text read goes through the grid's
    // text hooks, and a text laid out costs more.
    const int rows = qMin(model->rowCount(), RowsAGridCanShow(grid));
    // A text is measured once: a column repeats its dates, states and names down a long list, and measuring
    // lays the text out.
    const QString fontKey = grid->font().key();
    QHash<QString, int>& measured = MeasuredTexts(fontKey);
    WidthClasses& classes = WidthClasses::Of(grid->font(), fontKey);
    // Past the first texts of a column, a text whose class was laid out takes that width: a day's list
    // repeats the shapes of its numbers, dates, times and names row after row. A short list is laid out
    // text by text.
    constexpr int laidOutAlways = 8;
    // Class keys share the table with real texts; the leading mark keeps the class 0000 apart from
    // a cell that reads 0000.
    const QChar classMark(0x1);
    grid->BeginColumnBatch();
    const auto applied = qScopeGuard([grid] { grid->EndColumnBatch(); });
    for (int col = 0; col < grid->ColumnCount(); ++col) {
        TGridColumn* c = grid->Column(col);
        if (!c->Visible() || c->IsCheckBox())
            continue;
        int wanted = 0;
        for (const QString& line : c->Caption().split(u'|'))
            wanted = qMax(wanted, titles.horizontalAdvance(line));
        // Past the widest a column opens, no text widens it further.
        int laidOut = 0;
        // With maxWidth 300 and padding 12 the loop ends once wanted reaches 288.
        for (int row = 0; row < rows && wanted + padding < maxWidth; ++row) {
            const QString text = model->index(row, col).data(Qt::DisplayRole).toString();
            auto width = measured.constFind(text);
            if (width == measured.cend()) {
                const QString key = classMark + classes.Key(text);
                auto shared = measured.constFind(key);
                // Texts already in the table do not count towards the eight; only fresh layouts
                // do.
                if (laidOut < laidOutAlways || shared == measured.cend()) {
                    ++laidOut;
                    const int own = cells.horizontalAdvance(text);
                    // The class goes in before the text: an insert can move the table, and width
                    // has to point into it afterwards.
                    if (shared == measured.cend())
                        measured.insert(key, own);
                    width = measured.insert(text, own);
                } else {
                    const int same = *shared; // not a reference into the table it grows
                    width = measured.insert(text, same);
                }
            }
            wanted = qMax(wanted, *width);
        }
        wanted = qMin(wanted + padding, maxWidth);
        if (wanted > c->Width())
            c->SetWidth(wanted);
    }
}

// Connects to the model the grid has at this moment, so the model must be set before. SavedLayout
// is asked at each load, not here, so a layout restored after this call still stops the next fit.
// With the grid as context object the connections end when it does.
void FitGridColumnsWhenLoaded(TDataGrid* grid)
{
    if (!grid || grid->property("FitsColumns").toBool())
        return;
    grid->setProperty("FitsColumns", true);
    const auto fit = [grid] {
        if (!grid->property("SavedLayout").toBool())
            FitGridColumnsToContent(grid);
    };
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, grid, fit);
    QObject::connect(grid->model(), &QAbstractItemModel::layoutChanged, grid, fit);
}

// Groups neighbouring shown columns whose captions share the part before the first bar. The walk
// goes in visual order, while a band holds logical column numbers. Captions A|x, A|y, B, A|z give
// one band A over the first two and a second over the last. A caption without a bar, or with
// nothing before it, starts no band.
QList<TTitleBand> TitleBands(TDataGrid* grid)
{
    QList<TTitleBand> bands;
    if (!grid)
        return bands;
    QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        const TGridColumn* c = grid->Column(column);
        if (!c || header->isSectionHidden(column))
            continue;
        const QString caption = c->Caption();
        const QString upper = caption.contains(u'|') ? caption.section(u'|', 0, 0) : QString();
        if (!upper.isEmpty() && !bands.isEmpty() && bands.last().title == upper
            && header->visualIndex(bands.last().lastColumn) < visual) {
            // Only shown columns lie between: the band goes on.
            bool joined = true;
            // Each section in between has to be hidden; a single shown column breaks the band.
            for (int v = header->visualIndex(bands.last().lastColumn) + 1; v < visual; ++v)
                joined = joined && header->isSectionHidden(header->logicalIndex(v));
            if (joined) {
                bands.last().lastColumn = column;
                continue;
            }
        }
        if (!upper.isEmpty())
            bands << TTitleBand {upper, column, column};
    }
    return bands;
}

namespace {

// Paints over the header where bands are: the upper title once, the lower titles beneath.
class TitleBandOverlay : public QWidget
{
public:
    TitleBandOverlay(TDataGrid* grid)
        : QWidget(grid->horizontalHeader())
        , grid_(grid)
    {
        // Mouse events pass through to the header, so sorting and resizing by mouse keep working
        // there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QHeaderView* header = grid->horizontalHeader();
        const auto follow = [this] { Follow(); };
        // Each of these signals can shift the sections beneath, after which the overlay has to be
        // placed and painted anew.
        QObject::connect(header, &QHeaderView::sectionResized, this, follow);
        QObject::connect(header, &QHeaderView::sectionMoved, this, follow);
        QObject::connect(header, &QHeaderView::geometriesChanged, this, follow);
        QObject::connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
        header->installEventFilter(this);
        Follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            Follow();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QHeaderView* header = grid_->horizontalHeader();
        QPainter painter(this);
        const int upperHeight = height() / 2;
        // Bands are worked out at each paint, so moved or hidden columns need no stored state.
        // Where no band lies nothing is painted, and the header's own title shows through.
        for (const TTitleBand& band : TitleBands(grid_)) {
            const int left = header->sectionViewportPosition(band.firstColumn);
            const int right = header->sectionViewportPosition(band.lastColumn) + header->sectionSize(band.lastColumn);
            for (int v = header->visualIndex(band.firstColumn); v <= header->visualIndex(band.lastColumn); ++v) {
                const int column = header->logicalIndex(v);
                if (header->isSectionHidden(column))
                    continue;
                QStyleOptionHeader lower;
                lower.initFrom(header);
                lower.rect = QRect(header->sectionViewportPosition(column), upperHeight, header->sectionSize(column),
                    height() - upperHeight);
                // Takes everything after the first bar: A|x|y gives x|y.
                lower.text = grid_->Column(column)->Caption().section(u'|', 1);
                lower.textAlignment = Qt::AlignCenter;
                style()->drawControl(QStyle::CE_Header, &lower, &painter, header);
            }
            QStyleOptionHeader upper;
            upper.initFrom(header);
            upper.rect = QRect(left, 0, right - left, upperHeight);
            upper.text = band.title;
            upper.textAlignment = Qt::AlignCenter;
            style()->drawControl(QStyle::CE_Header, &upper, &painter, header);
        }
    }

private:
    // The viewport's geometry is in the header's coordinates, the same as this child's. raise
    // keeps the overlay above the viewport, which would otherwise cover it.
    void Follow()
    {
        QHeaderView* header = grid_->horizontalHeader();
        setGeometry(header->viewport()->geometry());
        raise();
        update();
    }
    TDataGrid* grid_;
};

} // namespace

void DrawTitleBandsOnce(TDataGrid* grid)
{
    if (!grid || grid->horizontalHeader()->findChild<TitleBandOverlay*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    bool banded = false;
    // Captions must carry their bars before this call; without a bar in one of them the header
    // stays as it is.
    for (int i = 0; i < grid->ColumnCount() && !banded; ++i)
        banded = grid->Column(i)->Caption().contains(u'|');
    if (!banded)
        return;
    // Room for both lines of the titles.
    const int lines = 2 * grid->horizontalHeader()->fontMetrics().height() + 10;
    // A font 16 high gives 2 * 16 + 10 = 42; a greater minimum already set is kept.
    if (grid->horizontalHeader()->minimumHeight() < lines)
        grid->horizontalHeader()->setMinimumHeight(lines);
    new TitleBandOverlay(grid);
}
