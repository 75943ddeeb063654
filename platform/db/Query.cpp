/*
 * Runs a statement on PostgreSQL and keeps the result in memory as a record set that can be
 * scrolled, filtered and edited. Open binds the parameters, runs the parsed text and makes a row
 * for each tuple; Rebuild then lists the accepted rows, and the cursor moves over that list. A
 * cell is looked up in layers, from the edit buffer through cached and posted values down to the
 * loaded tuple. Edit and Insert fill the buffer and Post moves it into the row. Without cached
 * updates Post and Delete run the update object's statement at once; with them ApplyUpdates sends
 * the changes, and CommitUpdates or CancelUpdates then settles the rows.
 */
#include "DbInternal.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <deque>

// Shortens the server's text of a number by cutting characters, so the digits are not rounded
// unless the double path below is taken: "12.500" gives "12.5", "+7" gives "7", "-0.00" gives "0".
// Text that is no number comes back as it was.
QString dbi::NumberText(const QByteArray& raw)
{
    QByteArray t = raw.trimmed();
    bool plain = !t.isEmpty();
    int digits = 0;
    bool leading = true;
    // Counts significant digits. Zeros before the first other digit do not count, even behind the
    // point, so "0.00123" has three.
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            if (c != '0' || !leading) {
                leading = false;
                ++digits;
            }
        } else if (c != '.' && c != '-' && c != '+') {
            plain = false;
        }
    }
    const bool integer = plain && !t.contains('.');
    // A double keeps 15 significant digits, so a longer fraction is rounded to that:
    // "0.12345678901234567" gives "0.123456789012346". A whole number of any length skips this and
    // keeps its digits. Exponent forms come here too: "1e5" gives "100000".
    if (!plain || (digits > 15 && !integer)) {
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok ? QString::number(d, 'g', 15) : QString::fromUtf8(raw);
    }
    // Zeros may go only behind a point; without this test "100" would shrink to "1".
    if (t.contains('.')) {
        while (t.endsWith('0')) {
            t.chop(1);
        }
        // "5.00" has become "5." by now.
        if (t.endsWith('.')) {
            t.chop(1);
        }
    }
    if (t.startsWith('+')) {
        t.remove(0, 1);
    }
    // Covers what the cutting can leave of a zero: "-0.00" ends as "-0", ".0" as nothing and "-.0"
    // as "-".
    if (t == "-0" || t.isEmpty() || t == "-") {
        t = "0";
    }
    return QString::fromLatin1(t);
}

namespace {

// A cell as stored: in the loaded result or in an edited copy of the record.
struct CellView
{
    // Borrowed from the result, the edit buffer or a row's values. The view owns nothing and is
    // good only until that source is changed or freed.
    const char* data = nullptr;
    int size = 0;
    // A default view is a NULL cell, which is why the readers return an empty one. An empty text
    // has null false and size 0.
    bool null = true;
    // Makes a deep copy that may outlive the view.
    QByteArray Bytes() const { return null ? QByteArray() : QByteArray(data, size); }
};

// One record with up to three versions of its values: cur lies over base, and base over the tuple
// src. A null pointer means that version does not exist.
struct Row
{
    qint32 src = -1; // record of the loaded result; -1 for one inserted here
    // Counted from 1 and not handed out twice within one Open, so it still finds the record after
    // inserts and erasures have shifted the indexes.
    quint32 id = 0; // its bookmark
    // Inserted without a cur is a new line not posted yet; UpdatesPending and ApplyUpdates pass
    // over it.
    Query::UpdateStatus status = Query::UpdateStatus::Unmodified;
    std::unique_ptr<dbi::Values> cur; // values edited under cached updates, not yet applied
    std::unique_ptr<dbi::Values> base; // values as last posted or applied, in place of the loaded ones
};

struct FieldInfo
{
    QString name;
    FieldKind kind = FieldKind::Text;
};

// A filter text: comparisons of a field with a quoted text or a number, joined by and/or/not.
struct FilterNode
{
    // And and Or carry exactly two children and Not carries one; Evaluate indexes them without a
    // check. The other kinds are leaves that use the fields below.
    enum class Op { And, Or, Not, Compare, IsNull, IsNotNull } op = Op::Compare;
    std::vector<FilterNode> children;
    // Not checked against the columns while parsing, so a filter can be set before the query is
    // open.
    QString field;
    QString cmp; // = <> < > <= >=
    QString text;
    // Decides in CompareCell between text and number comparison, and whether a closing * asks for
    // a prefix match.
    bool quoted = false;
};

// The message carries the whole filter text, not the place where parsing stopped.
DbError FilterError(const QString& text)
{
    return DbError(DbError::Kind::Statement, QStringLiteral("Filter expression incorrectly formatted: %1").arg(text));
}

// Recursive descent with one method for each level of binding: not binds tightest, then and, then
// or. "A=1 or B=2 and not C=3" becomes Or(A=1, And(B=2, Not(C=3))). The position only moves
// forward, so one parser object reads its text once.
class FilterParser
{
public:
    explicit FilterParser(const QString& text)
        : s_(text)
    { }

    FilterNode Parse()
    {
        FilterNode n = ParseOr();
        SkipSpace();
        // Text left over behind a complete expression, as in "A=1 B=2" or after one bracket too
        // many, is an error and not ignored.
        if (i_ < s_.size()) {
            throw FilterError(s_);
        }
        return n;
    }

private:
    void SkipSpace()
    {
        while (i_ < s_.size() && s_[i_].isSpace()) {
            ++i_;
        }
    }

    // Steps over the word only when it stands there whole. Otherwise just the spaces before it are
    // passed, so the caller can try something else at the same place.
    bool Keyword(QLatin1StringView word)
    {
        SkipSpace();
        if (QStringView(s_).mid(i_, word.size()).compare(word, Qt::CaseInsensitive) != 0) {
            return false;
        }
        const qsizetype after = i_ + word.size();
        // Without this test a field called NOTES would be read as "not" followed by ES.
        if (after < s_.size() && (s_[after].isLetterOrNumber() || s_[after] == u'_')) {
            return false;
        }
        i_ = after;
        return true;
    }

    // Chains group to the left: "a or b or c" becomes Or(Or(a, b), c). The operands come from
    // ParseAnd, which is what makes and bind tighter.
    FilterNode ParseOr()
    {
        FilterNode left = ParseAnd();
        while (Keyword(QLatin1StringView("or"))) {
            FilterNode n;
            n.op = FilterNode::Op::Or;
            n.children.push_back(std::move(left));
            n.children.push_back(ParseAnd());
            left = std::move(n);
        }
        return left;
    }

    FilterNode ParseAnd()
    {
        FilterNode left = ParseUnary();
        while (Keyword(QLatin1StringView("and"))) {
            FilterNode n;
            n.op = FilterNode::Op::And;
            n.children.push_back(std::move(left));
            n.children.push_back(ParseUnary());
            left = std::move(n);
        }
        return left;
    }

    // A not covers just the next comparison or bracket: "not A=1 and B=2" becomes And(Not(A=1),
    // B=2).
    FilterNode ParseUnary()
    {
        if (Keyword(QLatin1StringView("not"))) {
            FilterNode n;
            n.op = FilterNode::Op::Not;
            n.children.push_back(ParseUnary());
            return n;
        }
        SkipSpace();
        if (i_ < s_.size() && s_[i_] == u'(') {
            ++i_;
            // Inside brackets the levels start again from or, whatever stood outside.
            FilterNode n = ParseOr();
            SkipSpace();
            if (i_ >= s_.size() || s_[i_] != u')') {
                throw FilterError(s_);
            }
            ++i_;
            return n;
        }
        return ParseCompare();
    }

    FilterNode ParseCompare()
    {
        FilterNode n;
        SkipSpace();
        // Square brackets allow names with spaces or other signs, such as [unit price], and names
        // that are keywords, such as [not]. The name ends at the first closing bracket and is
        // taken as it stands.
        if (i_ < s_.size() && s_[i_] == u'[') {
            const qsizetype close = s_.indexOf(u']', i_);
            if (close < 0) {
                throw FilterError(s_);
            }
            n.field = s_.mid(i_ + 1, close - i_ - 1);
            i_ = close + 1;
        } else {
            const qsizetype start = i_;
            while (
                i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == u'_' || s_[i_] == u'$' || s_[i_] == u'#')) {
                ++i_;
            }
            n.field = s_.mid(start, i_ - start);
        }
        if (n.field.isEmpty()) {
            throw FilterError(s_);
        }
        if (Keyword(QLatin1StringView("is"))) {
            // Both "is null" and "is not null" end here as leaves without a comparison sign or
            // text.
            const bool negated = Keyword(QLatin1StringView("not"));
            if (!Keyword(QLatin1StringView("null"))) {
                throw FilterError(s_);
            }
            n.op = negated ? FilterNode::Op::IsNotNull : FilterNode::Op::IsNull;
            return n;
        }
        SkipSpace();
        // The two-character signs must be tried first. With "<" ahead of "<=", the text "<=5"
        // would match "<" and leave "=5", which is no number.
        static const char* ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">"};
        for (const char* op : ops) {
            const QLatin1StringView o(op);
            if (QStringView(s_).mid(i_, o.size()) == o) {
                // Stored under one spelling, so CompareCell need not know "!=".
                n.cmp = (o == QLatin1StringView("!=")) ? QStringLiteral("<>") : QString(o);
                i_ += o.size();
                break;
            }
        }
        if (n.cmp.isEmpty()) {
            throw FilterError(s_);
        }
        SkipSpace();
        if (i_ < s_.size() && (s_[i_] == u'\'' || s_[i_] == u'"')) {
            const QChar quote = s_[i_++];
            n.quoted = true;
            while (i_ < s_.size()) {
                if (s_[i_] == quote) {
                    // A doubled quote stands for one of its kind: 'it''s' gives it's. The other
                    // kind of quote needs no doubling.
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == quote) {
                        n.text += quote;
                        i_ += 2;
                        continue;
                    }
                    break;
                }
                n.text += s_[i_++];
            }
            // The text ran out before the closing quote.
            if (i_ >= s_.size()) {
                throw FilterError(s_);
            }
            ++i_;
        } else if (Keyword(QLatin1StringView("null"))) {
            // A comparison with a NULL cell is false in CompareCell, so "= null" is turned into
            // IsNull here, and null behind any other sign into IsNotNull.
            n.op = n.cmp == QLatin1StringView("=") ? FilterNode::Op::IsNull : FilterNode::Op::IsNotNull;
            return n;
        } else {
            const qsizetype start = i_;
            while (i_ < s_.size()
                && (s_[i_].isDigit() || s_[i_] == u'.' || s_[i_] == u'-' || s_[i_] == u'+' || s_[i_] == u'e'
                    || s_[i_] == u'E')) {
                ++i_;
            }
            n.text = s_.mid(start, i_ - start);
            bool ok = false;
            n.text.toDouble(&ok);
            if (!ok) {
                throw FilterError(s_);
            }
        }
        return n;
    }

    QString s_;
    qsizetype i_ = 0;
};

// Reads the server's ISO text of a timestamp, a date or a time alone, and gives an invalid
// QDateTime for anything else. "2024-03-05 10:20:30.123456+02" loses its zone, is cut to 23
// characters and read with milliseconds 123.
QDateTime ParseDateTime(const QByteArray& raw)
{
    const QString s = QString::fromLatin1(raw).trimmed();
    QString main = s;
    // Drop a zone suffix ("+08", "+05:30") of timestamptz: the program works in the session's zone.
    if (main.size() > 19) {
        // The search starts behind the seconds, so the hyphens of the date cannot be taken for a
        // zone.
        const qsizetype zone = main.indexOf(QRegularExpression(QStringLiteral("[+-]\\d\\d(:?\\d\\d)?$")), 19);
        if (zone > 0) {
            main.truncate(zone);
        }
    }
    // Longest format first, with the text cut to the format's length. The date format is accepted
    // only for a text of exactly 10 characters; otherwise a timestamp with an unreadable time
    // would pass as midnight of its day.
    for (const char* fmt : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        QDateTime dt = QDateTime::fromString(main.left(qsizetype(qstrlen(fmt))), QLatin1StringView(fmt));
        if (dt.isValid() && (qstrlen(fmt) == 10 ? main.size() == 10 : true)) {
            return dt;
        }
    }
    const QTime t = QTime::fromString(main.left(8), QStringLiteral("HH:mm:ss"));
    if (t.isValid()) {
        // A time alone is put on day zero of the count in FloatOf, so "06:00:00" in a date field
        // reads there as 0.25.
        return QDateTime(QDate(1899, 12, 30), t);
    }
    return {};
}

// Decodes both text forms of bytea: the hex form, where \x4142 gives the bytes AB, and the older
// escape form through libpq.
QByteArray UnescapeBytea(const CellView& c)
{
    if (c.null) {
        return {};
    }
    if (c.size >= 2 && c.data[0] == '\\' && c.data[1] == 'x') {
        return QByteArray::fromHex(QByteArray::fromRawData(c.data + 2, c.size - 2));
    }
    size_t len = 0;
    // libpq wants a zero-terminated string. The temporary copy provides the terminator and lives
    // until the end of this statement.
    unsigned char* out
        = PQunescapeBytea(reinterpret_cast<const unsigned char*>(QByteArray(c.data, c.size).constData()), &len);
    // The bytes are copied before the buffer goes back to libpq, which allocated it.
    QByteArray b(reinterpret_cast<const char*>(out), qsizetype(len));
    PQfreemem(out);
    return b;
}

// Text of a cell as shown and compared. NULL gives an empty string, so a caller that must tell the
// two apart has to look at the cell's null flag.
QString TextOf(const CellView& c, FieldKind kind)
{
    if (c.null) {
        return {};
    }
    switch (kind) {
    case FieldKind::Number:
        // The view without a copy is enough here, since NumberText works on its own text and
        // returns a new string.
        return dbi::NumberText(QByteArray::fromRawData(c.data, c.size));
    case FieldKind::Date: {
        QString s = QString::fromLatin1(c.data, c.size);
        // A timestamp at midnight is shown as a plain date: "2024-03-05 00:00:00" gives
        // "2024-03-05". One with a fraction or a zone is longer than 19 characters and stays
        // whole.
        if (s.size() == 19 && s.endsWith(QLatin1StringView(" 00:00:00"))) {
            s.chop(9);
        }
        return s;
    }
    case FieldKind::Blob:
        return QString::fromUtf8(UnescapeBytea(c));
    default:
        return QString::fromUtf8(c.data, c.size);
    }
}

// NULL and text that cannot be read both give 0.
double FloatOf(const CellView& c, FieldKind kind)
{
    if (c.null) {
        return 0;
    }
    if (kind == FieldKind::Date) {
        const QDateTime dt = ParseDateTime(QByteArray(c.data, c.size));
        if (!dt.isValid()) {
            return 0;
        }
        // Days since 1899-12-30, the fraction the time of day.
        const qint64 days = QDate(1899, 12, 30).daysTo(dt.date());
        // 86400000 is the number of milliseconds in a day. "1900-01-01 12:00:00" is two days after
        // the start and half a day, so 2.5.
        return double(days) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    bool ok = false;
    const double d = QByteArray::fromRawData(c.data, c.size).trimmed().toDouble(&ok);
    return ok ? d : 0;
}

} // namespace

// Holds the state of a Query. Three kinds of numbers name a record here and must not be mixed: the
// record number is a position in visible, the row index a position in rows, and the id a bookmark
// that stays the same while the other two shift.
struct Query::Impl
{
    void SetLines(const QStringList& lines);

    // Back pointer for the signals and for Post and Close; the constructor sets it before anything
    // else.
    Query* q = nullptr;
    // Not owned. It is changed together with dbAlive in Bind, as the pointer alone cannot show
    // that the database is gone.
    Database* db = nullptr;
    dbi::Watch dbAlive; // db's liveness: a freed database is never touched
    // Counts only while db is null.
    QString databaseName;
    QStringList sql;
    std::shared_ptr<const sqltext::ParsedSql> parsed; // read when first run
    std::vector<Param> params;

    // Owns the tuples that unedited cells point into.
    dbi::Result result;
    std::vector<FieldInfo> fields;
    // A deque, because adding at its end does not move the elements already there: a Field
    // reference given out earlier stays good. It grows with the widest result and does not shrink
    // on Close, so it can be longer than fields.
    std::deque<Field> fieldObjs;
    std::vector<Row> rows;
    std::vector<int> visible; // indexes into rows of the records passing the filter, in order
    int cur = -1; // index into visible
    // Both flags are true when there is no record. After a move they tell whether it ran against
    // an end, not merely that the cursor stands on the first or last record.
    bool bof = true;
    bool eof = true;
    bool active = false;
    int rowsAffected = 0;
    int evalRow = -1; // rows index read by Field while a filter callback runs

    State state = State::Inactive;
    // One value for each field, filled while state is Edit or Insert and empty otherwise.
    dbi::Values editBuf;
    int editRow = -1; // rows index of the record being edited or inserted
    quint32 nextId = 1;

    // Not owned, so it has to outlive its use here. Without one, posted changes stay in memory.
    const UpdateSQL* updateSql = nullptr;
    bool cached = false;

    QString filterText;
    std::optional<FilterNode> filter;
    bool filtered = false;
    std::function<bool(Query&)> filterCallback;
    std::function<void(Query&)> beforeOpen;

    // Ids of records, not positions.
    QList<Bookmark> selected;
    // Depth of nested DisableControls calls.
    int disabled = 0;
    bool pendingData = false;
    bool pendingCurrent = false;

    void Bind(Database* d)
    {
        db = d;
        dbAlive = d ? dbi::Watch(d->Internals().alive) : dbi::Watch();
    }

    Database* Db() const
    {
        // A freed database leaves db non-null, so the watch must be asked before the pointer is
        // used. After that the order is the bound database, the one with the given name, then the
        // default one.
        if (db && dbAlive.expired()) {
            dbi::ThrowLost(
                QStringLiteral("the database this query was bound to has been freed"), QStringLiteral("08003"));
        }
        Database* d = db;
        if (!d && !databaseName.isEmpty()) {
            // Looked up on each call and not kept, so the name is resolved again for the next
            // statement.
            d = DatabaseByName(databaseName);
            if (!d) {
                dbi::ThrowLost(QStringLiteral("Unknown database: %1").arg(databaseName), QStringLiteral("08003"));
            }
        }
        if (!d) {
            d = DefaultDatabase();
        }
        if (!d) {
            dbi::ThrowLost(QStringLiteral("no database is connected"), QStringLiteral("08003"));
        }
        return d;
    }

    const sqltext::ParsedSql& Parsed()
    {
        // Kept until SetLines replaces the text, so opening the same query again does not parse
        // again.
        if (!parsed) {
            parsed = dbi::ParseShared(sql.join(u'\n'));
        }
        return *parsed;
    }

    // notifications
    void NotifyData()
    {
        // While controls are disabled a signal is only remembered, and EnableControls sends one
        // for however many were held back.
        if (disabled > 0) {
            pendingData = true;
            return;
        }
        Q_EMIT q->DataChanged();
    }
    void NotifyCurrent()
    {
        if (disabled > 0) {
            pendingCurrent = true;
            return;
        }
        Q_EMIT q->CurrentChanged();
    }
    void NotifyRecord(int record)
    {
        // The record number is not kept, so a held change of one record goes out later as a change
        // of all data.
        if (disabled > 0) {
            pendingData = true;
            return;
        }
        Q_EMIT q->RecordChanged(record);
    }
    // Not held back by DisableControls, unlike the three above.
    void NotifyState() { Q_EMIT q->StateChanged(); }

    // cells
    CellView Cell(int rowIndex, int f) const
    {
        // Picks the newest version: the edit buffer for the row being edited, then cur, then base,
        // then the loaded tuple. The view may point into the buffer, so it must not be kept across
        // a SetCell.
        const Row& r = rows[size_t(rowIndex)];
        const dbi::Values* v = r.cur ? r.cur.get() : r.base.get();
        if (rowIndex == editRow && (state == State::Edit || state == State::Insert)) {
            v = &editBuf;
        }
        if (v) {
            const dbi::Value& x = (*v)[size_t(f)];
            return x ? CellView {x->constData(), int(x->size()), false} : CellView {};
        }
        // A row inserted here has no tuple; its base answers above, and this check keeps libpq
        // from being asked for record -1.
        if (r.src < 0 || PQgetisnull(result.get(), r.src, f)) {
            return {};
        }
        return {PQgetvalue(result.get(), r.src, f), PQgetlength(result.get(), r.src, f), false};
    }

    // The value as last loaded, posted or committed, leaving out the edit buffer and cached edits.
    // RunUpdate takes ":OLD_NAME" from here, so a condition on old values can match the record as
    // it was before the edit.
    CellView OldCell(int rowIndex, int f) const
    {
        const Row& r = rows[size_t(rowIndex)];
        if (r.base) {
            const dbi::Value& x = (*r.base)[size_t(f)];
            return x ? CellView {x->constData(), int(x->size()), false} : CellView {};
        }
        if (r.src < 0 || PQgetisnull(result.get(), r.src, f)) {
            return {};
        }
        return {PQgetvalue(result.get(), r.src, f), PQgetlength(result.get(), r.src, f), false};
    }

    // Deep copies of the newest values, so the result stays good when the row is erased or edited.
    // NULL stays a Value without content.
    dbi::Values ValuesOf(int rowIndex) const
    {
        dbi::Values v(fields.size());
        for (size_t f = 0; f < fields.size(); ++f) {
            const CellView c = Cell(rowIndex, int(f));
            if (!c.null) {
                v[f] = QByteArray(c.data, c.size);
            }
        }
        return v;
    }

    int CurrentRow() const
    {
        // While a filter callback runs, Field reads must see the row under test and not the one
        // under the cursor.
        if (evalRow >= 0) {
            return evalRow;
        }
        if (cur < 0 || cur >= int(visible.size())) {
            return -1;
        }
        return visible[size_t(cur)];
    }

    int RowOfRecord(int record) const
    {
        if (record < 0 || record >= int(visible.size())) {
            throw DbError(DbError::Kind::Statement, QStringLiteral("record %1 out of range").arg(record));
        }
        return visible[size_t(record)];
    }

    // Ignores case; of two columns with the same name the first one is found, and -1 means none.
    int FieldIndex(const QString& name) const
    {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                return int(i);
            }
        }
        return -1;
    }

    // filter
    bool CompareCell(const FilterNode& n, const CellView& c, FieldKind kind) const
    {
        // A NULL cell fails every comparison, "<>" included. A not around the comparison turns
        // that round: "not A=1" accepts a record whose A is NULL.
        if (c.null) {
            return false;
        }
        int order = 0;
        bool numeric = false;
        // Compares as numbers when the field is numeric or the value stands without quotes,
        // provided both sides can be read as numbers. For a text cell "10", A > 9 is true, while A
        // > '9' compares text and is false, since "1" sorts before "9".
        if (kind == FieldKind::Number || !n.quoted) {
            bool okValue = false;
            const double value = n.text.toDouble(&okValue);
            bool okCell = false;
            const double cell = QByteArray::fromRawData(c.data, c.size).trimmed().toDouble(&okCell);
            if (okValue && okCell) {
                numeric = true;
                // The tolerance hides rounding noise of doubles, so 0.30000000000000004 equals
                // 0.3.
                order = std::fabs(cell - value) < 1e-9 ? 0 : (cell < value ? -1 : 1);
            }
        }
        if (!numeric) {
            const QString cell = TextOf(c, kind);
            if (n.quoted && n.text.endsWith(u'*')
                && (n.cmp == QLatin1StringView("=") || n.cmp == QLatin1StringView("<>"))) {
                // NAME = 'AB*' asks whether the cell begins with AB, and "<>" asks the opposite.
                // Case matters. With the other signs the star is an ordinary character.
                const bool match = cell.startsWith(n.text.left(n.text.size() - 1));
                return n.cmp == QLatin1StringView("=") ? match : !match;
            }
            order = cell.compare(n.text);
            order = order < 0 ? -1 : (order > 0 ? 1 : 0);
        }
        if (n.cmp == QLatin1StringView("="))
            return order == 0;
        if (n.cmp == QLatin1StringView("<>"))
            return order != 0;
        if (n.cmp == QLatin1StringView("<"))
            return order < 0;
        if (n.cmp == QLatin1StringView(">"))
            return order > 0;
        if (n.cmp == QLatin1StringView("<="))
            return order <= 0;
        return order >= 0;
    }

    bool Evaluate(const FilterNode& n, int rowIndex) const
    {
        switch (n.op) {
        case FilterNode::Op::And:
            return Evaluate(n.children[0], rowIndex) && Evaluate(n.children[1], rowIndex);
        case FilterNode::Op::Or:
            return Evaluate(n.children[0], rowIndex) || Evaluate(n.children[1], rowIndex);
        case FilterNode::Op::Not:
            return !Evaluate(n.children[0], rowIndex);
        default:
            break;
        }
        // The name is looked up while a row is tested, so a wrong one shows when the filter runs,
        // not when it is set. And and Or stop early, so a wrong name on their right side shows
        // once a row gets that far.
        const int f = FieldIndex(n.field);
        if (f < 0) {
            throw DbError(DbError::Kind::Statement, QStringLiteral("Field '%1' not found").arg(n.field));
        }
        const CellView c = Cell(rowIndex, f);
        if (n.op == FilterNode::Op::IsNull) {
            return c.null;
        }
        if (n.op == FilterNode::Op::IsNotNull) {
            return !c.null;
        }
        return CompareCell(n, c, fields[size_t(f)].kind);
    }

    // A row is shown when it is not marked deleted and passes both the filter text and the
    // callback. Deleted rows stay hidden with filtering off as well.
    bool Accepts(int rowIndex)
    {
        const Row& r = rows[size_t(rowIndex)];
        if (r.status == UpdateStatus::Deleted) {
            return false;
        }
        if (!filtered) {
            return true;
        }
        if (filter && !Evaluate(*filter, rowIndex)) {
            return false;
        }
        if (filterCallback) {
            // The old value is put back on both ways out. If it were left set after a throw, later
            // Field reads would stick to this row.
            const int saved = evalRow;
            evalRow = rowIndex;
            bool ok = false;
            try {
                ok = filterCallback(*q);
            } catch (...) {
                evalRow = saved;
                throw;
            }
            evalRow = saved;
            return ok;
        }
        return true;
    }

    void Rebuild(bool keepCurrent)
    {
        // Taken as a row index before visible is cleared, because cur means nothing for the new
        // list. If that row is no longer accepted, the cursor goes to the first record.
        const int keep = keepCurrent ? CurrentRow() : -1;
        visible.clear();
        visible.reserve(rows.size());
        for (int i = 0; i < int(rows.size()); ++i) {
            if (Accepts(i)) {
                visible.push_back(i);
            }
        }
        cur = visible.empty() ? -1 : 0;
        if (keep >= 0) {
            for (int i = 0; i < int(visible.size()); ++i) {
                if (visible[size_t(i)] == keep) {
                    cur = i;
                    break;
                }
            }
        }
        bof = cur <= 0;
        eof = visible.empty();
        NotifyData();
        NotifyCurrent();
    }

    int RowIndexOfId(quint32 id) const
    {
        // Open gives row i the id i + 1, so id 5 is first looked for at index 4. Once inserts or
        // erasures have shifted the rows the guess can miss, and the search below takes over.
        const int guess = int(id) - 1;
        if (guess >= 0 && guess < int(rows.size()) && rows[size_t(guess)].id == id) {
            return guess;
        }
        for (int i = 0; i < int(rows.size()); ++i) {
            if (rows[size_t(i)].id == id) {
                return i;
            }
        }
        return -1;
    }

    int VisibleOfRow(int rowIndex) const
    {
        for (int i = 0; i < int(visible.size()); ++i) {
            if (visible[size_t(i)] == rowIndex) {
                return i;
            }
        }
        return -1;
    }

    // Removes rows[rowIndex] and shifts the indexes that follow it.
    void EraseRow(int rowIndex)
    {
        // Indexes above the gap move down by one: with visible {0, 2, 3}, erasing row 2 leaves {0,
        // 2}. The cursor, its flags and the signals are left to the caller.
        rows.erase(rows.begin() + rowIndex);
        std::vector<int> v;
        v.reserve(visible.size());
        for (int x : visible) {
            if (x != rowIndex) {
                v.push_back(x > rowIndex ? x - 1 : x);
            }
        }
        visible.swap(v);
    }

    void CheckActive() const
    {
        if (!active) {
            throw DbError(
                DbError::Kind::Statement, QStringLiteral("Cannot perform this operation on a closed dataset"));
        }
    }

    // Saves an open edit before the cursor or the list changes. If Post throws, the caller's move
    // does not happen and the edit stays open with its values.
    void CheckBrowse()
    {
        if (state == State::Edit || state == State::Insert) {
            q->Post();
        }
    }

    // Runs one statement of the update object for a record: ":NAME" the current value, ":OLD_NAME"
    // the value as loaded, ":NEW_NAME" the current value.
    void RunUpdate(const QString& text, const dbi::Values& now, int rowIndex)
    {
        Database* d = Db();
        const auto p = d->Internals().Parse(text);
        dbi::Values values;
        values.reserve(p->paramNames.size());
        for (const QString& name : p->paramNames) {
            QString field = name;
            bool old = false;
            // The OLD_ prefix is cut in every case, the NEW_ prefix only when no field bears the
            // full name; a column called NEW_PRICE can therefore be used as it is.
            if (name.startsWith(QLatin1StringView("OLD_"), Qt::CaseInsensitive)) {
                field = name.mid(4);
                old = true;
            } else if (name.startsWith(QLatin1StringView("NEW_"), Qt::CaseInsensitive) && FieldIndex(name) < 0) {
                field = name.mid(4);
            }
            const int f = FieldIndex(field);
            if (f < 0) {
                throw DbError(DbError::Kind::Statement, QStringLiteral("No value for parameter '%1'").arg(name));
            }
            if (old) {
                // An insert comes with row index -1 and has no old values, so ":OLD_NAME" is sent
                // as NULL.
                const CellView c = rowIndex >= 0 ? OldCell(rowIndex, f) : CellView {};
                values.push_back(c.null ? dbi::Value() : dbi::Value(QByteArray(c.data, c.size)));
            } else {
                values.push_back(now[size_t(f)]);
            }
        }
        d->Internals().Run(*p, values, Database::Impl::Mode::Transactional, {}, true);
    }

    // An empty text means there is no statement for this change. Post and Delete then change only
    // the memory, while ApplyUpdates treats it as an error.
    QString UpdateText(UpdateStatus kind) const
    {
        if (!updateSql) {
            return {};
        }
        switch (kind) {
        case UpdateStatus::Modified:
            return updateSql->ModifySQL.Text();
        case UpdateStatus::Inserted:
            return updateSql->InsertSQL.Text();
        case UpdateStatus::Deleted:
            return updateSql->DeleteSQL.Text();
        default:
            return {};
        }
    }

    // The setters of Field end here. The value goes into the edit buffer alone, so Cancel can drop
    // it and the row stays as it was until Post.
    void SetCell(int f, dbi::Value v)
    {
        if (state != State::Edit && state != State::Insert) {
            throw DbError(DbError::Kind::Statement, QStringLiteral("Dataset not in edit or insert mode"));
        }
        editBuf[size_t(f)] = std::move(v);
        NotifyRecord(cur);
    }
};

// Field

// A field kept across a Close or a reopen with fewer columns reads as a NULL of no name, never out of range.
QString Field::FieldName() const
{
    const auto& fields = owner_->d_->fields;
    return index_ < int(fields.size()) ? fields[size_t(index_)].name : QString();
}

FieldKind Field::Kind() const
{
    const auto& fields = owner_->d_->fields;
    return index_ < int(fields.size()) ? fields[size_t(index_)].kind : FieldKind::Unknown;
}

// Common source of the Field readers. A closed query, an empty list or a column that is gone reads
// as NULL.
static CellView CurrentCell(const Query::Impl& d, int index)
{
    const int row = d.CurrentRow();
    if (row < 0 || index >= int(d.fields.size())) {
        return {};
    }
    return d.Cell(row, index);
}

bool Field::IsNull() const
{
    return CurrentCell(*owner_->d_, index_).null;
}

QString Field::AsString() const
{
    return TextOf(CurrentCell(*owner_->d_, index_), Kind());
}

double Field::AsFloat() const
{
    return FloatOf(CurrentCell(*owner_->d_, index_), Kind());
}

// Goes through AsLargeInt, so a fraction is rounded there and not cut off.
int Field::AsInteger() const
{
    return int(AsLargeInt());
}

qint64 Field::AsLargeInt() const
{
    const CellView c = CurrentCell(*owner_->d_, index_);
    if (c.null) {
        return 0;
    }
    bool ok = false;
    // Read as an integer first, since a double would lose the last digit of a number such as
    // 9007199254740993. Other text goes through FloatOf and is rounded: "2.5" gives 3.
    const qint64 v = QByteArray::fromRawData(c.data, c.size).trimmed().toLongLong(&ok);
    return ok ? v : qRound64(FloatOf(c, Kind()));
}

// For a blob the decoded bytes, for the other kinds the server's text as it came or was edited.
QByteArray Field::AsBytes() const
{
    const CellView c = CurrentCell(*owner_->d_, index_);
    return Kind() == FieldKind::Blob ? UnescapeBytea(c) : c.Bytes();
}

QDateTime Field::AsDateTime() const
{
    const CellView c = CurrentCell(*owner_->d_, index_);
    return c.null ? QDateTime() : ParseDateTime(c.Bytes());
}

QVariant Field::Value() const
{
    // Record -1 stands for the current one, which inside a filter callback is the row under test.
    return owner_->ValueAt(-1, index_);
}

QString Field::DisplayText() const
{
    if (Kind() == FieldKind::Blob) {
        return IsNull() ? QString() : QStringLiteral("(BLOB)");
    }
    return AsString();
}

namespace {

// The text a number field keeps: a word typed where a number belongs, NaN and the infinities (which the
// server would store as such) are refused here, where they are typed, rather than by the server when the
// line is written.
QString NumberOrRefuse(const QString& value)
{
    const QString text = value.trimmed();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number) || dbi::IsNonFiniteNumber(text))
        dbi::RefuseNumber();
    // Returns the typed text and not the parsed number, so digits beyond a double's precision
    // reach the server unrounded.
    return text;
}

} // namespace

void Field::SetAsString(const QString& value)
{
    // An empty text is stored as NULL for each kind of field.
    if (value.isEmpty()) {
        owner_->d_->SetCell(index_, dbi::Value());
        return;
    }
    const QString text = Kind() == FieldKind::Number ? NumberOrRefuse(value) : value;
    owner_->d_->SetCell(index_, dbi::Value(text.toUtf8()));
}

void Field::SetAsFloat(double value)
{
    owner_->d_->SetCell(index_, dbi::ToServerText(QVariant(value)));
}

void Field::SetAsInteger(qint64 value)
{
    owner_->d_->SetCell(index_, QByteArray::number(value));
}

void Field::SetValue(const QVariant& value)
{
    // Text for a number field takes the way with the check, where an empty string means NULL.
    if (value.typeId() == QMetaType::QString && Kind() == FieldKind::Number) {
        SetAsString(value.toString());
        return;
    }
    owner_->d_->SetCell(index_, dbi::ToServerText(value));
}

void Field::Clear()
{
    owner_->d_->SetCell(index_, dbi::Value());
}

// Query

Query::Query(const Sql& sql, Database* db, QObject* parent)
    : QObject(parent)
    , d_(std::make_unique<Impl>())
{
    // Must come before SetSQL, because SetLines closes the query through q.
    d_->q = this;
    d_->Bind(db);
    if (!sql.Text().isEmpty()) {
        SetSQL(sql);
    }
}

Query::~Query() = default;

void Query::SetDatabase(Database* db)
{
    // A new database can lie at the address of a freed one. The pointers are then equal, and the
    // expired watch shows that a new bind is needed.
    if (d_->db != db || (db && d_->dbAlive.expired())) {
        Close();
        d_->Bind(db);
    }
}

Database* Query::GetDatabase() const
{
    if (d_->db) {
        // A freed database gives nullptr here, where Impl::Db raises an error.
        return d_->dbAlive.expired() ? nullptr : d_->db;
    }
    return d_->databaseName.isEmpty() ? DefaultDatabase() : DatabaseByName(d_->databaseName);
}

void Query::SetDatabaseName(const QString& name)
{
    if (d_->databaseName != name) {
        Close();
        d_->databaseName = name;
    }
}

QString Query::DatabaseName() const
{
    return d_->databaseName;
}

QStringList Query::SQL() const
{
    return d_->sql;
}

// Replaces the text and closes the query, but keeps the values of parameters whose names are in
// the new text too. Going from ":ID, :DAY" to ":DAY" keeps DAY with its value and drops ID.
void Query::Impl::SetLines(const QStringList& lines)
{
    q->Close();
    sql = lines;
    const QString text = lines.join(u'\n');
    // A text run before is not read again; a text built line by line is read only when it runs.
    parsed = dbi::FindParsed(text);
    const QStringList names = parsed ? parsed->paramNames : sqltext::ParamNames(text);
    std::vector<Param> kept;
    kept.reserve(size_t(names.size()));
    for (const QString& name : names) {
        Param p(name);
        for (const Param& old : params) {
            if (old.Name().compare(name, Qt::CaseInsensitive) == 0) {
                p = old;
                break;
            }
        }
        kept.push_back(p);
    }
    params.swap(kept);
}

void Query::SetSQL(const Sql& text)
{
    // The text is stored as one entry even when it has several lines.
    d_->SetLines(text.Text().isEmpty() ? QStringList() : QStringList {text.Text()});
}

void Query::AddSQL(const Sql& line)
{
    QStringList lines = d_->sql;
    lines.append(line.Text());
    d_->SetLines(lines);
}

namespace {

// Where the ORDER BY that ends the statement starts: the last one outside brackets, quotes and comments, or -1.
qsizetype TrailingOrderBy(const QString& text)
{
    // Static, so the pattern is built once and shared by later calls.
    static const QRegularExpression orderBy(
        QStringLiteral("order\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    qsizetype found = -1;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A doubled quote inside a text reads as two texts side by side, which skips the same
        // characters. With no closing quote the scan ends with what it has found so far.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == u'-' && i + 1 < text.size() && text.at(i + 1) == u'-') {
            const qsizetype end = text.indexOf(u'\n', i);
            if (end < 0)
                break;
            i = end;
        } else if (c == u'(') {
            // An order inside brackets belongs to a subquery or a window, not to the statement.
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (c == u'o' || c == u'O') && (i == 0 || !text.at(i - 1).isLetterOrNumber())
            && orderBy.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                   .hasMatch()) {
            // The scan goes on, so a later match replaces this one. The test of the character
            // before keeps a word like "border" from counting.
            found = i;
        }
    }
    return found;
}

} // namespace

void Query::SetLastSQLLine(const Sql& line)
{
    // An entry can hold several lines, so joining and splitting again gives the real ones.
    // Splitting an empty text gives one empty line, which the next test removes.
    QStringList lines = d_->sql.join(u'\n').split(u'\n');
    if (d_->sql.isEmpty())
        lines.clear();
    // The last line is a statement's order (a grid's sort puts its own there). An order written inline at the
    // statement's end goes, and the statement itself is never replaced: the line comes after it.
    const QString text = lines.join(u'\n');
    // "select * from T order by A" with the line "order by B" becomes "select * from T " and
    // "order by B". Everything from the old order on is cut.
    if (const qsizetype at = TrailingOrderBy(text); at >= 0) {
        lines = text.left(at).split(u'\n');
        // Blank lines before the cut go too, so repeated sorting does not make the text grow.
        while (lines.size() > 1 && lines.last().trimmed().isEmpty())
            lines.removeLast();
        lines.append(line.Text());
    } else if (lines.size() == 1 && !lines.last().trimmed().isEmpty()) {
        lines.append(line.Text());
    } else if (lines.isEmpty()) {
        lines.append(line.Text());
    } else {
        lines.last() = line.Text();
    }
    d_->SetLines(lines);
}

void Query::ClearSQL()
{
    d_->SetLines(QStringList());
}

QString Query::SQLText() const
{
    return d_->sql.join(u'\n');
}

// The reference points into the parameter list, which a change of the SQL replaces, so it must not
// be kept across one.
Param& Query::ParamByName(const QString& name)
{
    for (Param& p : d_->params) {
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0) {
            return p;
        }
    }
    throw DbError(DbError::Kind::Statement, QStringLiteral("Parameter '%1' not found").arg(name));
}

int Query::ParamCount() const
{
    return int(d_->params.size());
}

Param& Query::Params(int index)
{
    // An index out of range throws std::out_of_range; a negative one becomes a huge number and
    // does the same.
    return d_->params.at(size_t(index));
}

// One value for each name of the parsed text, in its order, since the server gets them by
// position. A name without a parameter is sent as NULL.
static dbi::Values BindParams(Query::Impl& d)
{
    const sqltext::ParsedSql& p = d.Parsed();
    dbi::Values values;
    values.reserve(size_t(p.paramNames.size()));
    for (const QString& name : p.paramNames) {
        dbi::Value v;
        for (const Param& param : d.params) {
            if (param.Name().compare(name, Qt::CaseInsensitive) == 0) {
                v = dbi::ToServerText(param.Value());
                break;
            }
        }
        values.push_back(std::move(v));
    }
    return values;
}

void Query::Open()
{
    // Opening an open query does nothing; fresh data needs a Close first.
    if (d_->active) {
        return;
    }
    // Runs before the database is looked up and the parameters are bound, so it can still set
    // parameter values, or stop the opening by throwing.
    if (d_->beforeOpen) {
        d_->beforeOpen(*this);
    }
    Database* db = d_->Db();
    const dbi::Values values = BindParams(*d_);
    dbi::Result r = db->Internals().Run(d_->Parsed(), values);
    // A statement that returns no record set belongs to ExecSQL.
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        throw DbError(DbError::Kind::Statement, QStringLiteral("Error creating cursor handle"));
    }
    // Run and KindsOf come before the first change to the record set, so a throw from either
    // leaves the query closed as it was.
    const std::vector<FieldKind> kinds = db->Internals().KindsOf(r.get());
    d_->result = std::move(r);
    const PGresult* res = d_->result.get();
    const int nf = PQnfields(res);
    d_->fields.assign(size_t(nf), {});
    for (int f = 0; f < nf; ++f) {
        QString name = QString::fromUtf8(PQfname(res, f));
        // Unquoted names come back folded to lower case; the program knows them in upper case.
        if (name == name.toLower()) {
            // USER_ID stands for user_id, while a quoted name with mixed case such as UserId stays
            // as it is.
            name = name.toUpper();
        }
        d_->fields[size_t(f)] = {name, kinds[size_t(f)]};
    }
    // Only missing objects are added; those from an earlier Open are used again, so references to
    // them go on working.
    while (int(d_->fieldObjs.size()) < nf) {
        d_->fieldObjs.push_back(Field(this, int(d_->fieldObjs.size())));
    }
    const int n = PQntuples(res);
    d_->rows.clear();
    d_->rows.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        d_->rows[size_t(i)].src = i;
        d_->rows[size_t(i)].id = quint32(i + 1);
    }
    d_->nextId = quint32(n + 1);
    // Set before Rebuild, because that runs the filter callback and sends signals, and both may
    // question the query.
    d_->active = true;
    d_->state = State::Browse;
    d_->rowsAffected = n;
    d_->Rebuild(false);
    d_->NotifyState();
}

// Drops an open edit and unsent cached updates without posting them. The record set is emptied
// before the signals go out, so listeners already see a closed query.
void Query::Close()
{
    if (!d_->active) {
        return;
    }
    d_->active = false;
    d_->state = State::Inactive;
    d_->editRow = -1;
    d_->editBuf.clear();
    d_->rows.clear();
    d_->visible.clear();
    d_->fields.clear();
    d_->result.reset();
    // Ids start again from 1 at the next Open, so an old selection would point at other records.
    d_->selected.clear();
    d_->cur = -1;
    d_->bof = d_->eof = true;
    d_->NotifyData();
    d_->NotifyCurrent();
    d_->NotifyState();
}

void Query::ExecSQL()
{
    Database* db = d_->Db();
    const dbi::Values values = BindParams(*d_);
    const dbi::Result r = db->Internals().Run(d_->Parsed(), values);
    // Statements that report no count give an empty text, which reads as 0. An open record set is
    // left as it is.
    d_->rowsAffected = r ? QByteArray(PQcmdTuples(r.get())).toInt() : 0;
}

bool Query::Active() const
{
    return d_->active;
}

int Query::RowsAffected() const
{
    return d_->rowsAffected;
}

int Query::FieldCount() const
{
    return int(d_->fields.size());
}

Field& Query::Fields(int index)
{
    // Checked against fields, since fieldObjs may still hold objects of an earlier, wider result.
    if (index < 0 || index >= int(d_->fields.size())) {
        throw DbError(DbError::Kind::Statement, QStringLiteral("Field index out of range"));
    }
    return d_->fieldObjs[size_t(index)];
}

Field& Query::FieldByName(const QString& name)
{
    Field* f = FindField(name);
    if (!f) {
        throw DbError(DbError::Kind::Statement, QStringLiteral("Field '%1' not found").arg(name));
    }
    return *f;
}

Field* Query::FindField(const QString& name)
{
    const int i = d_->FieldIndex(name);
    return i < 0 ? nullptr : &d_->fieldObjs[size_t(i)];
}

int Query::FieldIndex(const QString& name) const
{
    return d_->FieldIndex(name);
}

void Query::First()
{
    d_->CheckActive();
    d_->CheckBrowse();
    d_->cur = d_->visible.empty() ? -1 : 0;
    d_->bof = true;
    d_->eof = d_->visible.empty();
    d_->NotifyCurrent();
}

void Query::Next()
{
    d_->CheckActive();
    d_->CheckBrowse();
    if (d_->cur + 1 < int(d_->visible.size())) {
        ++d_->cur;
        d_->bof = d_->eof = false;
        d_->NotifyCurrent();
    } else {
        // On the last record the cursor stays and only the flag is raised, without a signal. A
        // loop until Eof over three records therefore sees all three, and its third Next ends it.
        d_->eof = true;
        d_->bof = d_->visible.empty();
    }
}

void Query::Prior()
{
    d_->CheckActive();
    d_->CheckBrowse();
    if (d_->cur > 0) {
        --d_->cur;
        d_->bof = d_->eof = false;
        d_->NotifyCurrent();
    } else {
        d_->bof = true;
        d_->eof = d_->visible.empty();
    }
}

void Query::Last()
{
    d_->CheckActive();
    d_->CheckBrowse();
    d_->cur = int(d_->visible.size()) - 1;
    // Eof is true at once here, whereas Next needs one more step beyond the last record.
    d_->eof = true;
    d_->bof = d_->visible.empty();
    d_->NotifyCurrent();
}

// Returns the steps really made, negative for backwards. On the second of three records MoveBy(5)
// moves once, runs against the end on the next step, which is not counted, and returns 1.
int Query::MoveBy(int distance)
{
    int moved = 0;
    while (distance > 0 && !Eof()) {
        Next();
        if (!Eof()) {
            ++moved;
        }
        --distance;
    }
    while (distance < 0 && !Bof()) {
        Prior();
        if (!Bof()) {
            --moved;
        }
        ++distance;
    }
    return moved;
}

bool Query::Eof() const
{
    // A closed query is at both ends, so a loop over it does not start.
    return !d_->active || d_->eof;
}

bool Query::Bof() const
{
    return !d_->active || d_->bof;
}

bool Query::IsEmpty() const
{
    return d_->visible.empty();
}

int Query::RecNo() const
{
    // Counts from 1; 0 means there is no record.
    return d_->cur + 1;
}

void Query::SetRecNo(int recNo)
{
    d_->CheckActive();
    // A number out of range, or that of the current record, is ignored, and an open edit then
    // stays open.
    if (recNo < 1 || recNo > int(d_->visible.size()) || recNo == d_->cur + 1) {
        return;
    }
    d_->CheckBrowse();
    d_->cur = recNo - 1;
    d_->bof = d_->eof = false;
    d_->NotifyCurrent();
}

int Query::RecordCount() const
{
    return int(d_->visible.size());
}

Query::State Query::GetState() const
{
    return d_->state;
}

void Query::Edit()
{
    d_->CheckActive();
    if (d_->state == State::Edit || d_->state == State::Insert) {
        return;
    }
    // With no record to edit, a new one is begun.
    if (d_->visible.empty()) {
        Insert();
        return;
    }
    d_->editRow = d_->CurrentRow();
    // Starts as a full copy, so fields left untouched keep their values when the buffer is posted.
    d_->editBuf = d_->ValuesOf(d_->editRow);
    d_->state = State::Edit;
    d_->NotifyState();
}

static void StartInsert(Query::Impl& d, bool append)
{
    d.CheckActive();
    d.CheckBrowse();
    Row row;
    row.id = d.nextId++;
    row.status = Query::UpdateStatus::Inserted;
    // All NULL: the old values of a line that has no tuple behind it.
    row.base = std::make_unique<dbi::Values>(d.fields.size());
    int rowIndex = int(d.rows.size());
    int visibleAt = int(d.visible.size());
    // Insert puts the line before the current record, Append and an empty list put it at the end.
    // The filter is not asked, so the new line shows at once.
    if (!append && d.cur >= 0) {
        rowIndex = d.visible[size_t(d.cur)];
        visibleAt = d.cur;
    }
    d.rows.insert(d.rows.begin() + rowIndex, std::move(row));
    // Must run before the new entry is added, or that would be shifted as well. With visible {0,
    // 1, 2} and the cursor on 1 the list becomes {0, 2, 3}, then {0, 1, 2, 3} with the new row at
    // 1.
    for (int& x : d.visible) {
        if (x >= rowIndex) {
            ++x;
        }
    }
    d.visible.insert(d.visible.begin() + visibleAt, rowIndex);
    d.cur = visibleAt;
    d.bof = d.eof = false;
    d.editRow = rowIndex;
    d.editBuf.assign(d.fields.size(), dbi::Value());
    d.state = Query::State::Insert;
    d.NotifyData();
    d.NotifyCurrent();
    d.NotifyState();
}

void Query::Insert()
{
    StartInsert(*d_, false);
}

void Query::Append()
{
    StartInsert(*d_, true);
}

// The filter is not run again here, so a record edited out of it stays visible until the next
// Rebuild.
void Query::Post()
{
    Impl& d = *d_;
    if (d.state != State::Edit && d.state != State::Insert) {
        return;
    }
    Row& row = d.rows[size_t(d.editRow)];
    const bool inserting = d.state == State::Insert;
    if (d.cached) {
        row.cur = std::make_unique<dbi::Values>(d.editBuf);
        // A line inserted here stays Inserted however often it is edited, so ApplyUpdates sends it
        // with the insert statement.
        if (!inserting && row.status == UpdateStatus::Unmodified) {
            row.status = UpdateStatus::Modified;
        }
    } else {
        const QString text = d.UpdateText(inserting ? UpdateStatus::Inserted : UpdateStatus::Modified);
        if (!text.trimmed().isEmpty()) {
            // Runs before anything in the row changes. If it throws, the record stays in edit with
            // its buffer whole and can be corrected or cancelled.
            d.RunUpdate(text, d.editBuf, inserting ? -1 : d.editRow);
        }
        row.base = std::make_unique<dbi::Values>(d.editBuf);
        row.cur.reset();
        row.status = UpdateStatus::Unmodified;
    }
    // The state is reset before the signals, so listeners read the posted row and not the buffer.
    const int record = d.cur;
    d.state = State::Browse;
    d.editRow = -1;
    d.editBuf.clear();
    d.NotifyRecord(record);
    d.NotifyState();
}

void Query::Cancel()
{
    Impl& d = *d_;
    if (d.state == State::Edit) {
        d.state = State::Browse;
        d.editRow = -1;
        d.editBuf.clear();
        d.NotifyRecord(d.cur);
        d.NotifyState();
    } else if (d.state == State::Insert) {
        const int rowIndex = d.editRow;
        d.state = State::Browse;
        d.editRow = -1;
        d.editBuf.clear();
        d.EraseRow(rowIndex);
        // The record after the cancelled line moves into its place; if the line was the last one,
        // the cursor goes back one.
        d.cur = std::min(d.cur, int(d.visible.size()) - 1);
        d.bof = d.cur <= 0;
        d.eof = d.visible.empty();
        d.NotifyData();
        d.NotifyCurrent();
        d.NotifyState();
    }
}

void Query::Delete()
{
    Impl& d = *d_;
    d.CheckActive();
    // A line being inserted is not known to the server, so dropping it is the whole deletion.
    if (d.state == State::Insert) {
        Cancel();
        return;
    }
    // Typed but unposted values are dropped first, so the statement gets those of the last Post.
    if (d.state == State::Edit) {
        Cancel();
    }
    if (d.visible.empty()) {
        throw DbError(DbError::Kind::Statement, QStringLiteral("Cannot perform this operation on an empty dataset"));
    }
    const int rowIndex = d.visible[size_t(d.cur)];
    Row& row = d.rows[size_t(rowIndex)];
    d.selected.removeAll(Bookmark(row.id));
    // A record the server knows is kept as Deleted, because ApplyUpdates still needs its values.
    // One inserted under cached updates and not committed is simply erased, with nothing to send.
    if (d.cached && row.status != UpdateStatus::Inserted) {
        row.status = UpdateStatus::Deleted;
        d.visible.erase(d.visible.begin() + d.cur);
    } else {
        if (!d.cached) {
            const QString text = d.UpdateText(UpdateStatus::Deleted);
            if (!text.trimmed().isEmpty()) {
                // Runs before the row is erased, so a failing statement leaves the record in the
                // list.
                d.RunUpdate(text, d.ValuesOf(rowIndex), rowIndex);
            }
        }
        d.EraseRow(rowIndex);
    }
    d.cur = std::min(d.cur, int(d.visible.size()) - 1);
    d.eof = d.visible.empty();
    d.bof = d.cur <= 0;
    d.NotifyData();
    d.NotifyCurrent();
}

void Query::SetUpdateObject(const UpdateSQL* updateSql)
{
    d_->updateSql = updateSql;
}

void Query::SetCachedUpdates(bool on)
{
    // Switching off drops the unsent changes; whoever wants them must apply and commit them
    // before.
    if (d_->cached && !on) {
        CancelUpdates();
    }
    d_->cached = on;
}

bool Query::CachedUpdates() const
{
    return d_->cached;
}

bool Query::UpdatesPending() const
{
    for (const Row& r : d_->rows) {
        // An edit still open does not count either, since Post is what marks the row.
        if (r.status != UpdateStatus::Unmodified && !(r.status == UpdateStatus::Inserted && !r.cur)) {
            return true;
        }
    }
    return false;
}

// Sends the changes in row order but leaves their marks on. After a failure they can be sent again
// or cancelled, and CommitUpdates clears them once they are to stand.
void Query::ApplyUpdates()
{
    Impl& d = *d_;
    if (!d.cached) {
        throw DbError(DbError::Kind::Statement, QStringLiteral("Cached updates not enabled"));
    }
    d.CheckBrowse();
    for (int i = 0; i < int(d.rows.size()); ++i) {
        const Row& row = d.rows[size_t(i)];
        if (row.status == UpdateStatus::Unmodified || (row.status == UpdateStatus::Inserted && !row.cur)) {
            continue;
        }
        const QString text = d.UpdateText(row.status);
        if (text.trimmed().isEmpty()) {
            throw DbError(DbError::Kind::Statement, QStringLiteral("No SQL for this kind of update"));
        }
        // A deleted row may have no cached edit; its values then come from base or the loaded
        // tuple.
        const dbi::Values now = row.cur ? *row.cur : d.ValuesOf(i);
        d.RunUpdate(text, now, row.status == UpdateStatus::Inserted ? -1 : i);
    }
}

void Query::CommitUpdates()
{
    Impl& d = *d_;
    d.CheckBrowse();
    // Backwards, because erasing a row shifts those behind it, which have been dealt with by then.
    for (int i = int(d.rows.size()) - 1; i >= 0; --i) {
        Row& row = d.rows[size_t(i)];
        if (row.status == UpdateStatus::Deleted) {
            d.EraseRow(i);
            continue;
        }
        if (row.cur) {
            // The values sent become the old values for the next change.
            row.base = std::move(row.cur);
        }
        row.status = UpdateStatus::Unmodified;
    }
    // Gives -1 when nothing is left and keeps the cursor within the list otherwise.
    d.cur = std::min(std::max(d.cur, 0), int(d.visible.size()) - 1);
    d.NotifyData();
}

void Query::CancelUpdates()
{
    Impl& d = *d_;
    if (d.state == State::Edit || d.state == State::Insert) {
        Cancel();
    }
    bool changed = false;
    for (int i = int(d.rows.size()) - 1; i >= 0; --i) {
        Row& row = d.rows[size_t(i)];
        if (row.status == UpdateStatus::Inserted) {
            // Leaves visible with outdated indexes, which the Rebuild below makes anew.
            d.rows.erase(d.rows.begin() + i);
            changed = true;
            continue;
        }
        if (row.status != UpdateStatus::Unmodified || row.cur) {
            row.cur.reset();
            row.status = UpdateStatus::Unmodified;
            changed = true;
        }
    }
    if (changed && d.active) {
        d.Rebuild(false);
    }
}

void Query::SetFilter(const QString& text)
{
    std::optional<FilterNode> node;
    if (!text.trimmed().isEmpty()) {
        // Parsed before anything is stored, so a malformed text throws and leaves the former
        // filter in force.
        node = FilterParser(text).Parse();
    }
    d_->filterText = text;
    d_->filter = std::move(node);
    if (d_->active && d_->filtered) {
        // The edit must be posted first, since Rebuild moves the cursor to the first record.
        d_->CheckBrowse();
        d_->Rebuild(false);
    }
}

QString Query::Filter() const
{
    return d_->filterText;
}

void Query::SetFiltered(bool on)
{
    if (d_->filtered == on) {
        return;
    }
    d_->filtered = on;
    if (d_->active) {
        d_->CheckBrowse();
        d_->Rebuild(false);
    }
}

bool Query::Filtered() const
{
    return d_->filtered;
}

void Query::SetFilterCallback(std::function<bool(Query&)> accept)
{
    // Works together with the filter text: a record has to pass both, and neither counts while
    // filtering is off.
    d_->filterCallback = std::move(accept);
    if (d_->active && d_->filtered) {
        d_->CheckBrowse();
        d_->Rebuild(false);
    }
}

// Searches the visible records from the first one, not from the cursor, and moves to the first
// where all fields match. Without a match the cursor stays, though an open edit has been posted by
// then.
bool Query::Locate(const QString& fields, const QVariantList& values, bool caseInsensitive, bool partialKey)
{
    Impl& d = *d_;
    d.CheckActive();
    d.CheckBrowse();
    const QStringList names = fields.split(u';', Qt::SkipEmptyParts);
    if (names.size() != values.size()) {
        throw DbError(DbError::Kind::Statement,
            QStringLiteral("Locate: %1 fields for %2 values").arg(names.size()).arg(values.size()));
    }
    std::vector<int> index;
    for (const QString& n : names) {
        const int f = d.FieldIndex(n.trimmed());
        if (f < 0) {
            throw DbError(DbError::Kind::Statement, QStringLiteral("Field '%1' not found").arg(n.trimmed()));
        }
        index.push_back(f);
    }
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int rec = 0; rec < int(d.visible.size()); ++rec) {
        const int row = d.visible[size_t(rec)];
        bool match = true;
        for (size_t k = 0; k < index.size() && match; ++k) {
            const CellView c = d.Cell(row, index[k]);
            const QVariant& v = values[qsizetype(k)];
            // A null value looks for a NULL cell and nothing else.
            if (v.isNull() || !v.isValid()) {
                match = c.null;
                continue;
            }
            if (c.null) {
                match = false;
                continue;
            }
            const FieldKind kind = d.fields[size_t(index[k])].kind;
            // Numbers are compared by value, so 5 finds "5.00". A partial key, or a value that is
            // no number, is compared as text below.
            if (kind == FieldKind::Number && !partialKey) {
                bool ok = false;
                const double want = v.toDouble(&ok);
                if (ok) {
                    match = std::fabs(FloatOf(c, kind) - want) < 1e-9;
                    continue;
                }
            }
            const QString cell = TextOf(c, kind);
            // A double is written with the same 15 digits NumberText uses, so 12.50 becomes "12.5"
            // as in the cell.
            const QString want
                = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
            match = partialKey ? cell.startsWith(want, cs) : cell.compare(want, cs) == 0;
        }
        if (match) {
            if (d.cur != rec) {
                d.cur = rec;
                d.NotifyCurrent();
            }
            d.bof = d.eof = false;
            return true;
        }
    }
    return false;
}

Query::Bookmark Query::GetBookmark() const
{
    const int row = d_->CurrentRow();
    // Ids start at 1, which leaves 0 free for no record.
    return row < 0 ? 0 : Bookmark(d_->rows[size_t(row)].id);
}

void Query::GotoBookmark(Bookmark bookmark)
{
    Impl& d = *d_;
    d.CheckActive();
    const int row = d.RowIndexOfId(quint32(bookmark));
    // A record hidden by the filter or marked deleted counts as not found. This is settled before
    // the edit is posted, so a bad bookmark leaves the edit open.
    const int rec = row < 0 ? -1 : d.VisibleOfRow(row);
    if (rec < 0) {
        throw DbError(DbError::Kind::Statement, QStringLiteral("Record not found"));
    }
    d.CheckBrowse();
    if (d.cur != rec) {
        d.cur = rec;
        d.NotifyCurrent();
    }
    d.bof = d.eof = false;
}

bool Query::BookmarkValid(Bookmark bookmark) const
{
    if (!d_->active || bookmark <= 0) {
        return false;
    }
    const int row = d_->RowIndexOfId(quint32(bookmark));
    return row >= 0 && d_->VisibleOfRow(row) >= 0;
}

QList<Query::Bookmark>& Query::SelectedRows()
{
    // The live list, open to changes by the caller. Delete and Close take ids out, but a filter
    // change does not, so an id in it can belong to a hidden record; BookmarkValid tells.
    return d_->selected;
}

void Query::DisableControls()
{
    // Calls nest, and each needs its own EnableControls before signals flow again.
    ++d_->disabled;
}

void Query::EnableControls()
{
    if (d_->disabled == 0) {
        return;
    }
    if (--d_->disabled == 0) {
        // Copied and cleared before sending, because a listener may disable the controls again and
        // new signals are then noted afresh.
        const bool data = d_->pendingData;
        const bool current = d_->pendingCurrent;
        d_->pendingData = d_->pendingCurrent = false;
        if (data) {
            Q_EMIT DataChanged();
        }
        // New data can put another record under the cursor, so this signal follows a data change
        // even if no move was noted.
        if (data || current) {
            Q_EMIT CurrentChanged();
        }
    }
}

bool Query::ControlsDisabled() const
{
    return d_->disabled > 0;
}

QVariant Query::OldValue(int fieldIndex) const
{
    const int row = d_->CurrentRow();
    if (row < 0 || fieldIndex < 0 || fieldIndex >= int(d_->fields.size())) {
        return {};
    }
    const CellView c = d_->OldCell(row, fieldIndex);
    if (c.null) {
        return {};
    }
    const FieldKind kind = d_->fields[size_t(fieldIndex)].kind;
    if (kind == FieldKind::Number) {
        return FloatOf(c, kind);
    }
    // Dates come as text here, where ValueAt gives a QDateTime.
    return TextOf(c, kind);
}

Query::UpdateStatus Query::RecordUpdateStatus() const
{
    const int row = d_->CurrentRow();
    if (row < 0) {
        return UpdateStatus::Unmodified;
    }
    const Row& r = d_->rows[size_t(row)];
    // Without cached updates a new line not posted yet is reported as Unmodified, since nothing is
    // waiting to be applied.
    if (r.status == UpdateStatus::Inserted && !r.cur && !d_->cached) {
        return UpdateStatus::Unmodified;
    }
    return r.status;
}

QVariant Query::ValueAt(int record, int fieldIndex) const
{
    // A negative record means the current one, while one beyond the end throws. A wrong field
    // index just gives an invalid QVariant.
    const int row = record < 0 ? d_->CurrentRow() : d_->RowOfRecord(record);
    if (row < 0 || fieldIndex < 0 || fieldIndex >= int(d_->fields.size())) {
        return {};
    }
    const CellView c = d_->Cell(row, fieldIndex);
    if (c.null) {
        return {};
    }
    switch (d_->fields[size_t(fieldIndex)].kind) {
    case FieldKind::Number:
        return FloatOf(c, FieldKind::Number);
    case FieldKind::Date:
        return ParseDateTime(c.Bytes());
    case FieldKind::Blob:
        return UnescapeBytea(c);
    default:
        return QString::fromUtf8(c.data, c.size);
    }
}

QString Query::AsStringAt(int record, int fieldIndex) const
{
    // Unlike ValueAt, a negative record throws here too; a wrong field index gives an empty text.
    const int row = d_->RowOfRecord(record);
    if (fieldIndex < 0 || fieldIndex >= int(d_->fields.size())) {
        return {};
    }
    return TextOf(d_->Cell(row, fieldIndex), d_->fields[size_t(fieldIndex)].kind);
}

QString Query::DisplayTextAt(int record, int fieldIndex) const
{
    if (fieldIndex >= 0 && fieldIndex < int(d_->fields.size())
        && d_->fields[size_t(fieldIndex)].kind == FieldKind::Blob) {
        return IsNullAt(record, fieldIndex) ? QString() : QStringLiteral("(BLOB)");
    }
    return AsStringAt(record, fieldIndex);
}

bool Query::IsNullAt(int record, int fieldIndex) const
{
    const int row = d_->RowOfRecord(record);
    if (fieldIndex < 0 || fieldIndex >= int(d_->fields.size())) {
        return true;
    }
    return d_->Cell(row, fieldIndex).null;
}

void Query::SetBeforeOpen(std::function<void(Query&)> check)
{
    // Called from Open alone; ExecSQL does not ask it.
    d_->beforeOpen = std::move(check);
}
