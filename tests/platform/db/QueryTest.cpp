// The data set: fields and their kinds, the cursor, filters, locate, bookmarks, notifications and
// editing, locally, through update SQL and as cached updates.

#include "DbSuite.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Exercises Query as a data set: reading fields by kind, moving the cursor, filtering, locating,
// bookmarks, change signals and editing. Edits are followed along three paths: kept locally
// without update SQL, written at once by Post or Delete through an UpdateSQL, or cached until
// ApplyUpdates. SetUp refills the same four rows before each test, and the expected ids throughout
// depend on them. Ids shows what the data set holds, while Stored shows what another session finds
// committed, and comparing the two tells whether a change has reached the database.
class QueryTest : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        // t_types gets one row with every column filled and one with every column NULL, and the
        // tests only read it. t_q is made empty here, as FourRows fills it.
        testDb->Exec(uR"(
create table t_q (id numeric primary key, kind varchar2(4), qty numeric(12,4), name varchar2(20),
                  made timestamp(0), pic bytea, cnt integer);
create table t_types (n numeric(12,4), i integer, f float8, d date, ts timestamp(0), b bytea, v varchar2(10), t text,
                      o oracle.date, big bigint, long numeric);
insert into t_types values (12.5, 7, 0.25, '2024-01-02', '2024-01-02 10:11:12', '\x00ff41', '甲', 'text', '2024-02-03 04:05:06',
                            1234567890123456789, 0.12345678901234567);
insert into t_types values (null, null, null, null, null, null, null, null, null, null, null);
)"_sql);
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        FourRows();
    }
    // Restores the known rows: two of kind A, one B with a NULL name, and one AB. The rollback
    // comes first because open work on the shared connection could hold locks on these rows, and
    // the delete runs in another session.
    static void FourRows()
    {
        connection->Rollback();
        testDb->Exec(uR"(
delete from t_q;
insert into t_q (id, kind, qty, name) values (1, 'A', 1, '甲'), (2, 'A', 2, '乙'), (3, 'B', 2.5, null), (4, 'AB', 10, '丁');
)"_sql);
    }
    // Walks the data set from the first record to the end, so it moves the cursor and leaves it on
    // the last record. Records that the filter hides are not listed.
    static QStringList Ids(Query& q)
    {
        QStringList ids;
        for (q.First(); !q.Eof(); q.Next()) {
            ids << q.FieldByName(QStringLiteral("ID")).AsString();
        }
        return ids;
    }
    // Reads through the other session, so only committed work shows. Each row comes as id:name
    // with a dash for a NULL name, and an empty table gives an empty list.
    static QStringList Stored()
    {
        return testDb->Scalar("select string_agg(id || ':' || coalesce(name, '-'), ',' order by id) from t_q"_sql)
            .split(u',', Qt::SkipEmptyParts);
    }
};

TEST_F(QueryTest, FieldsByKindAsTheProgramReadsThem)
{
    // Sorting NULLs last puts the filled row first and the empty one second, where Next finds it
    // further down.
    Query q("select * from t_types order by n nulls last"_sql);
    q.Open();
    struct Case
    {
        const char* field;
        FieldKind kind;
        const char* text;
    };
    // Numbers read without trailing zeros, so 12.5000 in N gives "12.5". LONG has more digits than
    // a double holds and reads rounded to fifteen, while the 19 digits of BIG must all be kept.
    const Case cases[] = {{"N", FieldKind::Number, "12.5"}, {"i", FieldKind::Number, "7"},
        {"F", FieldKind::Number, "0.25"}, {"D", FieldKind::Date, "2024-01-02"},
        {"TS", FieldKind::Date, "2024-01-02 10:11:12"}, {"B", FieldKind::Blob, ""}, {"V", FieldKind::Text, "甲"},
        {"T", FieldKind::Text, "text"}, {"O", FieldKind::Date, "2024-02-03 04:05:06"},
        {"BIG", FieldKind::Number, "1234567890123456789"}, {"LONG", FieldKind::Number, "0.123456789012346"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Field& f = q.FieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(int(f.Kind()), int(c.kind));
        // A blob has no text to compare here; its bytes are checked below.
        if (c.kind != FieldKind::Blob) {
            EXPECT_EQ(f.AsString().toStdString(), std::string(c.text));
        }
        EXPECT_FALSE(f.IsNull());
    }
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("N")).AsFloat(), 12.5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("I")).AsInteger(), 7);
    // The length is given because the first byte is zero and would otherwise end the string.
    EXPECT_EQ(q.FieldByName(QStringLiteral("B")).AsBytes(), QByteArray("\x00\xff\x41", 3));
    EXPECT_EQ(q.FieldByName(QStringLiteral("B")).DisplayText(), QStringLiteral("(BLOB)"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("TS")).AsDateTime(), QDateTime(QDate(2024, 1, 2), QTime(10, 11, 12)));
    EXPECT_EQ(q.Fields(0).FieldName(), QStringLiteral("N")) << "unquoted names read in upper case";

    q.Next();
    for (int i = 0; i < q.FieldCount(); ++i) {
        EXPECT_TRUE(q.Fields(i).IsNull());
        EXPECT_EQ(q.Fields(i).AsString(), QString());
        EXPECT_EQ(q.Fields(i).AsFloat(), 0.0);
        // A NULL reads as empty text and as 0.0, so only IsNull or an invalid Value tells it from
        // real data.
        EXPECT_FALSE(q.Fields(i).Value().isValid());
    }
    // FindField answers a missing name with a null pointer, FieldByName with an exception.
    EXPECT_EQ(q.FindField(QStringLiteral("nope")), nullptr);
    EXPECT_THROW(q.FieldByName(QStringLiteral("nope")), DbError);
}

TEST_F(QueryTest, AFieldKeptAcrossCloseOrANarrowerReopenReadsAsNull)
{
    Query q("select id, kind, name from t_q order by id"_sql);
    q.Open();
    // The reference is kept on purpose while the result beneath it goes away, as a window may keep
    // a field between openings.
    Field& name = q.FieldByName(QStringLiteral("NAME"));
    EXPECT_EQ(name.AsString(), QStringLiteral("甲"));
    // The steps build on each other: the second reopens the query closed by the first, now with a
    // single column, so the place NAME had no longer exists.
    const std::function<void()> steps[] = {
        [&] { q.Close(); },
        [&] {
            q.SetSQL("select id from t_q order by id"_sql);
            q.Open();
        },
    };
    for (const auto& step : steps) {
        step();
        EXPECT_EQ(name.FieldName(), QString());
        EXPECT_TRUE(name.IsNull());
        EXPECT_EQ(name.AsString(), QString());
        EXPECT_EQ(name.DisplayText(), QString());
        EXPECT_EQ(name.AsFloat(), 0.0);
        EXPECT_TRUE(name.AsBytes().isEmpty());
    }
    // The reopened query itself reads normally; only the field without a column is empty.
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
}

TEST_F(QueryTest, CursorWalksTheRecords)
{
    Query q("select id from t_q order by id"_sql);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 4);
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.RecNo(), 1);
    q.Last();
    // Last sets Eof while the cursor still stands on a record, so Eof does not mean that there is
    // nothing to read.
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 4);
    q.Next();
    EXPECT_EQ(q.RecNo(), 4) << "Next past the end stays on the last record";
    q.Prior();
    // Moving back clears Eof again.
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.RecNo(), 3);
    // From record 3 only two steps back are possible, so the result is the distance really moved,
    // -2, and Bof is set.
    EXPECT_EQ(q.MoveBy(-5), -2);
    EXPECT_TRUE(q.Bof());
    q.SetRecNo(2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    EXPECT_EQ(Ids(q), (QStringList {"1", "2", "3", "4"}));

    Query empty("select id from t_q where id < 0"_sql);
    empty.Open();
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.IsEmpty());
    // RecNo counts from 1, which leaves 0 for a data set without records.
    EXPECT_EQ(empty.RecNo(), 0);
    EXPECT_EQ(empty.FieldByName(QStringLiteral("ID")).AsString(), QString());
}

TEST_F(QueryTest, SqlLinesAndReopen)
{
    Query q;
    q.AddSQL("select id from t_q"_sql);
    q.AddSQL("where kind = :KIND"_sql);
    q.AddSQL("order by id"_sql);
    // The parameter is there as soon as its line has been added, before the query is opened.
    q.ParamByName(QStringLiteral("KIND")).SetAsString(QStringLiteral("A"));
    q.Open();
    EXPECT_EQ(Ids(q), (QStringList {"1", "2"}));
    // A new text closes the data set, but the value of KIND is kept because the new text has a
    // parameter of that name.
    q.SetSQL("select id from t_q where kind = :KIND order by id desc"_sql);
    EXPECT_FALSE(q.Active());
    q.Open();
    EXPECT_EQ(Ids(q), (QStringList {"2", "1"})) << "the parameter value survives a new text";

    Query update("update t_q set qty = qty where id = 1"_sql);
    // Open needs a statement that returns records.
    EXPECT_THROW(update.Open(), DbError);
    // Ends whatever transaction the refused Open left on the shared connection.
    connection->Execute("rollback"_sql);

    Query checked("select 1 from dual"_sql);
    // An exception from the hook stops the opening, and the query stays closed.
    checked.SetBeforeOpen([](Query&) { throw SilentAbort(); });
    EXPECT_THROW(checked.Open(), SilentAbort);
    EXPECT_FALSE(checked.Active());
}

// A text is read once for every query that runs it: a new query over a text run before, or over the same
// lines added one by one, has the parameters as written in its own text and binds them in any case.
TEST_F(QueryTest, ATextRunBeforeGivesANewQueryItsOwnParameters)
{
    // Sets both parameters under spellings that differ from the text in case, opens the query and
    // returns the ids joined by commas.
    const auto run = [](Query& q, const QString& kind, double least) {
        q.ParamByName(QStringLiteral("kind")).SetAsString(kind);
        q.ParamByName(QStringLiteral("MIN_QTY")).SetAsFloat(least);
        q.Open();
        return Ids(q).join(u',');
    };
    const auto names = [](const Query& q) {
        QStringList out;
        // Params is not callable on a const query, hence the cast; only the names are read.
        for (int i = 0; i < q.ParamCount(); ++i)
            out << const_cast<Query&>(q).Params(i).Name();
        return out;
    };
    Query first("select id from t_q where kind = :Kind and qty >= :min_qty order by id"_sql);
    // Rows 1 and 2 are of kind A, and only row 2 has a quantity of at least 2.
    EXPECT_EQ(run(first, QStringLiteral("A"), 2), QStringLiteral("2"));
    Query again("select id from t_q where kind = :Kind and qty >= :min_qty order by id"_sql);
    EXPECT_EQ(names(again), (QStringList {"Kind", "min_qty"}));
    EXPECT_EQ(run(again, QStringLiteral("B"), 0), QStringLiteral("3"));

    // Differs from the earlier text only in the case of its parameter names, so it must not be
    // given the names of the other one.
    Query otherCase("select id from t_q where kind = :KIND and qty >= :Min_Qty order by id"_sql);
    EXPECT_EQ(names(otherCase), (QStringList {"KIND", "Min_Qty"})) << "as written in its own text";
    EXPECT_EQ(run(otherCase, QStringLiteral("A"), 0), QStringLiteral("1,2"));

    // The second pass meets a text that the first pass has already run, built from the same lines.
    for (int pass = 0; pass < 2; ++pass) {
        Query lines;
        lines.AddSQL("select id from t_q"_sql);
        lines.AddSQL("where kind = :Kind and qty >= :min_qty"_sql);
        lines.AddSQL("order by id desc"_sql);
        EXPECT_EQ(names(lines), (QStringList {"Kind", "min_qty"})) << "pass " << pass;
        EXPECT_EQ(run(lines, QStringLiteral("AB"), 5), QStringLiteral("4")) << "pass " << pass;
        // Replaces "order by id desc" and leaves the lines before it as they are.
        lines.SetLastSQLLine("order by id"_sql);
        lines.ParamByName(QStringLiteral("KIND")).SetAsString(QStringLiteral("A"));
        lines.Open();
        // MIN_QTY is still 5 from the run above, and no row of kind A has that much, so the empty
        // list shows the value was kept.
        EXPECT_EQ(Ids(lines), (QStringList {})) << "pass " << pass << ": the values survive a new last line";
        lines.ParamByName(QStringLiteral("MIN_QTY")).SetAsFloat(1);
        lines.Close();
        // The new MIN_QTY takes effect when the query is opened again; with 1 both rows of kind A
        // pass.
        lines.Open();
        EXPECT_EQ(Ids(lines), (QStringList {"1", "2"})) << "pass " << pass;
    }
}

// A filter text and the ids it lets through, joined by commas in the order of the query.
struct FilterCase
{
    const char* filter;
    const char* ids;
};

TEST_F(QueryTest, FilterTextSelectsRecords)
{
    // A star at the end of a text matches beginnings, so 'A*' also finds AB, while plain 'A' does
    // not. not applies to the one comparison after it: rows 3 and 4 have a quantity of at least
    // 2.5, and row 3 then drops out as a B. A doubled quote stands for one quote.
    const FilterCase cases[] = {
        {"KIND='A'", "1,2"},
        {"kind = 'B' or QTY=1", "1,3"},
        {"KIND='A' and QTY>1", "2"},
        {"QTY=2", "2"},
        {"QTY>=2.5 and not KIND='B'", "4"},
        {"KIND='A*'", "1,2,4"},
        {"NAME is null", "3"},
        {"(KIND='A' or KIND='B') and QTY<>2", "1,3"},
        {"NAME='it''s'", ""},
    };
    Query q("select * from t_q order by id"_sql);
    q.Open();
    q.SetFiltered(true);
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter);
        q.SetFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(Ids(q).join(u','), QString::fromLatin1(c.ids));
        // RecordCount counts the records that pass the filter, not those fetched.
        EXPECT_EQ(q.RecordCount(), Ids(q).size());
    }
    // Switching the filter off brings back all records even though its text is still set.
    q.SetFiltered(false);
    EXPECT_EQ(q.RecordCount(), 4);
    // A malformed text is refused when it is set, even with filtering switched off: here the quote
    // is never closed, and below the operator is missing.
    EXPECT_THROW(q.SetFilter(QStringLiteral("KIND='A")), DbError);
    EXPECT_THROW(q.SetFilter(QStringLiteral("KIND 'A'")), DbError);

    // The text is cleared so that the callback alone decides.
    q.SetFilter(QString());
    // The callback reads the record under test through the query it is given; quantities 2.5 and
    // 10 pass, which are rows 3 and 4.
    q.SetFilterCallback([](Query& r) { return r.FieldByName(QStringLiteral("QTY")).AsFloat() > 2; });
    q.SetFiltered(true);
    EXPECT_EQ(Ids(q).join(u','), QStringLiteral("3,4"));
}

TEST_F(QueryTest, LocateFindsByOneOrMoreFields)
{
    Query q("select * from t_q order by id"_sql);
    q.Open();
    // The values go with the field names in order; both rows 1 and 2 have kind A, and the quantity
    // picks row 2.
    EXPECT_TRUE(q.Locate(QStringLiteral("KIND;QTY"), {QStringLiteral("A"), 2}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    // The third argument ignores case, but the whole text must still match: "ab" finds AB in row 4
    // and not the A of row 1.
    EXPECT_TRUE(q.Locate(QStringLiteral("kind"), {QStringLiteral("ab")}, true));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 4);
    EXPECT_FALSE(q.Locate(QStringLiteral("KIND"), {QStringLiteral("ab")}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 4) << "a failed locate leaves the cursor";
    // An invalid QVariant looks for NULL.
    EXPECT_TRUE(q.Locate(QStringLiteral("NAME"), {QVariant()}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 3);
    // A number field is compared as a number, so the text "2.5" finds the stored 2.5000.
    EXPECT_TRUE(q.Locate(QStringLiteral("QTY"), {QStringLiteral("2.5")}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 3);
}

TEST_F(QueryTest, BookmarksAndSelectionSurviveFilterAndDelete)
{
    Query q("select * from t_q order by id"_sql);
    q.Open();
    q.SetRecNo(3);
    // The bookmark stands for the record, not for its position, so it can be used after the cursor
    // has moved.
    const Query::Bookmark third = q.GetBookmark();
    q.First();
    q.SelectedRows() << q.GetBookmark() << third;
    q.GotoBookmark(third);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 3);

    q.SetFilter(QStringLiteral("KIND='A'"));
    q.SetFiltered(true);
    // A record hidden by the filter cannot be reached, so its bookmark is invalid for that time
    // and counts again once the filter is off.
    EXPECT_FALSE(q.BookmarkValid(third));
    EXPECT_THROW(q.GotoBookmark(third), DbError);
    q.SetFiltered(false);
    EXPECT_TRUE(q.BookmarkValid(third));

    q.GotoBookmark(third);
    q.Delete();
    // Two records were selected; only the first one is left.
    EXPECT_EQ(q.SelectedRows().size(), 1) << "a deleted record leaves the selection";
    EXPECT_FALSE(q.BookmarkValid(third));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 4) << "the cursor goes to the next record";
}

TEST_F(QueryTest, DisabledControlsHearOneChangeAtTheEnd)
{
    Query q("select * from t_q order by id"_sql);
    q.Open();
    int current = 0;
    int data = 0;
    QObject::connect(&q, &Query::CurrentChanged, [&] { ++current; });
    QObject::connect(&q, &Query::DataChanged, [&] { ++data; });
    // The calls nest: two disables need two enables before a signal goes out.
    q.DisableControls();
    q.DisableControls();
    // Walks every record just to move the cursor; none of these moves may be signalled.
    for (q.First(); !q.Eof(); q.Next()) { }
    q.SetFilter(QStringLiteral("KIND='A'"));
    q.SetFiltered(true);
    q.EnableControls();
    EXPECT_EQ(current, 0) << "still disabled once";
    q.EnableControls();
    EXPECT_FALSE(q.ControlsDisabled());
    // The moves and the filter change together give one signal of each kind.
    EXPECT_EQ(current, 1);
    EXPECT_EQ(data, 1);
    q.Next();
    EXPECT_EQ(current, 2);
}

TEST_F(QueryTest, ANumberFieldRefusesNaNAndTheInfinitiesAndKeepsItsValue)
{
    // The server would store each of these as NaN or an infinity (numeric takes them), and no comparison
    // with a bound would catch NaN afterwards.
    Query q("select * from t_q order by id"_sql);
    q.Open();
    q.Edit();
    Field& qty = q.FieldByName(QStringLiteral("QTY"));
    // Covers the spellings a number parser may accept in any case. 1e309 and -1e309 look like
    // plain numbers but lie beyond the range of a double, about 1.8e308, and would turn into
    // infinities.
    const QVariant values[] = {QVariant(QStringLiteral("nan")), QVariant(QStringLiteral("NaN")),
        QVariant(QStringLiteral("inf")), QVariant(QStringLiteral("-inf")), QVariant(QStringLiteral("+INF")),
        QVariant(QStringLiteral("Infinity")), QVariant(QStringLiteral("1e309")), QVariant(QStringLiteral("-1e309")),
        QVariant(std::nan("")), QVariant(std::numeric_limits<double>::infinity())};
    for (const QVariant& value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        try {
            // Texts go in through SetAsString and doubles through SetValue, so both ways are
            // checked.
            if (value.typeId() == QMetaType::QString)
                qty.SetAsString(value.toString());
            else
                qty.SetValue(value);
            ADD_FAILURE() << "took it";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("输入的数据非有效数字！"));
        }
        // Checked after each refusal: the 1 the row was filled with must still be there.
        EXPECT_EQ(qty.AsString(), QStringLiteral("1"));
    }
    EXPECT_THROW(qty.SetAsFloat(-std::numeric_limits<double>::infinity()), DbError);
    EXPECT_THROW(qty.SetAsFloat(std::nan("")), DbError);
    EXPECT_EQ(qty.AsString(), QStringLiteral("1"));
    // An exponent is allowed as long as the result is finite.
    qty.SetAsString(QStringLiteral("1e3"));
    EXPECT_DOUBLE_EQ(qty.AsFloat(), 1000);
    q.Cancel();
}

TEST_F(QueryTest, LocalEditingWithoutUpdateSql)
{
    Query q("select * from t_q order by id"_sql);
    q.Open();
    q.SetRecNo(2);
    // A field can be written only after Edit, Insert or Append.
    EXPECT_THROW(q.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("x")), DbError);
    q.Edit();
    EXPECT_EQ(q.GetState(), Query::State::Edit);
    // A single blank is a text of its own and must become neither NULL nor empty.
    q.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral(" "));
    q.FieldByName(QStringLiteral("QTY")).SetAsFloat(7.75);
    // A number field takes numbers only, however they are given; it keeps its value when refused.
    for (const QVariant& word : {QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("1,5"))}) {
        try {
            q.FieldByName(QStringLiteral("QTY")).SetValue(word);
            ADD_FAILURE() << "took " << word.toString().toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("输入的数据非有效数字！"));
            EXPECT_EQ(e.SqlState(), QStringLiteral("22P02"));
        }
    }
    EXPECT_THROW(q.FieldByName(QStringLiteral("QTY")).SetAsString(QStringLiteral("7.5x")), DbError);
    // Blanks around a number are accepted, unlike the stray letter above.
    q.FieldByName(QStringLiteral("QTY")).SetAsString(QStringLiteral(" 7.75 "));
    q.Post();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral(" "));
    EXPECT_EQ(q.FieldByName(QStringLiteral("QTY")).AsString(), QStringLiteral("7.75"));
    EXPECT_EQ(q.OldValue(q.FieldIndex(QStringLiteral("QTY"))).toDouble(), 7.75)
        << "a post without update SQL is the new base";

    q.Edit();
    q.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("y"));
    // Cancel goes back to the values of the last Post, so the blank returns and not the name first
    // read from the database.
    q.Cancel();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral(" "));

    q.Append();
    q.FieldByName(QStringLiteral("ID")).SetAsInteger(9);
    q.FieldByName(QStringLiteral("NAME")).SetAsString(QString());
    q.Next(); // moving on posts
    EXPECT_EQ(q.GetState(), Query::State::Browse);
    EXPECT_EQ(q.RecordCount(), 5);
    // The appended record is the last one, so Next posts it and the cursor stays on it.
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 9);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("NAME")).IsNull()) << "an empty text is NULL";

    q.First();
    q.Insert();
    // Cancelling an insert takes the new record out again, so the count stays at 5.
    q.Cancel();
    EXPECT_EQ(q.RecordCount(), 5);
    EXPECT_EQ(Ids(q), (QStringList {"1", "2", "3", "4", "9"}));
    EXPECT_EQ(Stored(), (QStringList {"1:甲", "2:乙", "3:-", "4:丁"})) << "nothing reached the database";
}

TEST_F(QueryTest, PostThroughUpdateSqlWritesAtOnce)
{
    UpdateSQL upd;
    // A parameter with the prefix OLD_ takes the value the record had before the edit, and a plain
    // field name takes the current one.
    upd.ModifySQL = "update t_q set name = :NAME where id = :OLD_ID"_sql;
    upd.InsertSQL = "insert into t_q (id, name) values (:ID, :NAME)"_sql;
    upd.DeleteSQL = "delete from t_q where id = :OLD_ID"_sql;
    Query q("select id, name from t_q order by id"_sql);
    q.SetUpdateObject(&upd);
    q.Open();
    // The query has just been opened, so this edits record 1.
    q.Edit();
    q.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("改"));
    q.Post();
    q.Append();
    q.FieldByName(QStringLiteral("ID")).SetAsInteger(5);
    q.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("新"));
    q.Post();
    q.SetRecNo(2);
    q.Delete();
    // Post and Delete wrote inside the connection's transaction; Stored sees the changes only
    // after this commit.
    connection->Execute("commit"_sql);
    EXPECT_EQ(Stored(), (QStringList {"1:改", "3:-", "4:丁", "5:新"}));
}

TEST_F(QueryTest, CachedUpdatesApplyThroughUpdateSqlWithTheOldKey)
{
    UpdateSQL upd;
    // The key itself changes here, so the row has to be looked up by OLD_ID: the edit below turns
    // 1 into 11, and no row has key 11 yet.
    upd.ModifySQL = "update t_q set id = :ID, name = :NAME where id = :OLD_ID"_sql;
    upd.InsertSQL = "insert into t_q (id, kind, name) values (:ID, :KIND, :NAME)"_sql;
    upd.DeleteSQL = "delete from t_q where id = :OLD_ID"_sql;
    Query q("select id, kind, name from t_q order by id"_sql);
    q.SetUpdateObject(&upd);
    q.SetCachedUpdates(true);
    q.Open();

    q.Edit(); // record 1: a new key and name
    q.FieldByName(QStringLiteral("ID")).SetAsInteger(11);
    q.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("十一"));
    q.Post();
    EXPECT_EQ(q.RecordUpdateStatus(), Query::UpdateStatus::Modified);
    q.SetRecNo(2);
    q.Delete();
    q.Append();
    // NAME is left unset and is stored as NULL, which Stored shows as 6:-.
    q.FieldByName(QStringLiteral("ID")).SetAsInteger(6);
    q.FieldByName(QStringLiteral("KIND")).SetAsString(QStringLiteral("C"));
    q.Post();
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(Stored(), (QStringList {"1:甲", "2:乙", "3:-", "4:丁"})) << "cached until applied";

    connection->StartTransaction();
    // Sends the cached delete, insert and update within the transaction opened just before.
    q.ApplyUpdates();
    connection->Commit();
    // Comes after the database commit, because it drops the pending state: until then the changes
    // are still held in case the transaction fails.
    q.CommitUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(Stored(), (QStringList {"3:-", "4:丁", "6:-", "11:十一"}));

    // The applied values are the old ones of the next round.
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 11);
    q.Edit();
    q.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("再改"));
    q.Post();
    connection->StartTransaction();
    q.ApplyUpdates();
    connection->Commit();
    q.CommitUpdates();
    // Had the first round not become the new base, this update would have looked for key 1 and
    // found no row.
    EXPECT_EQ(Stored(), (QStringList {"3:-", "4:丁", "6:-", "11:再改"}));
}

TEST_F(QueryTest, FailedApplyKeepsTheCacheAndCancelRestoresTheRecords)
{
    UpdateSQL upd;
    upd.ModifySQL = "update t_q set id = :ID where id = :OLD_ID"_sql;
    upd.DeleteSQL = "delete from t_q where id = :OLD_ID"_sql;
    Query q("select id, name from t_q order by id"_sql);
    q.SetUpdateObject(&upd);
    q.SetCachedUpdates(true);
    q.Open();
    // The cursor moves on to record 2, which the following Edit therefore changes.
    q.Delete(); // record 1
    q.Edit(); // record 2 takes key 3, which exists
    q.FieldByName(QStringLiteral("ID")).SetAsInteger(3);
    q.Post();

    connection->StartTransaction();
    // Key 3 is taken, so the primary key refuses the update, and the rollback also undoes whatever
    // else was applied.
    EXPECT_THROW(q.ApplyUpdates(), DbError);
    connection->Rollback();
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(Stored(), (QStringList {"1:甲", "2:乙", "3:-", "4:丁"}));

    // Brings back the deleted record and the old key of the edited one.
    q.CancelUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(Ids(q), (QStringList {"1", "2", "3", "4"}));
}

TEST_F(QueryTest, UpdateSqlThatChangesNoRowOrSeveralFailsAndTheDataSetKeepsTheChange)
{
    // The old name in the condition makes the update match nothing once another session has
    // renamed the row.
    const Sql renamed = "update t_q set name = :NAME where id = :OLD_ID and name = :OLD_NAME"_sql;
    // One way of losing an update: cached chooses between ApplyUpdates and writing at once,
    // deleting between Delete and an edit, and stored is what the table must hold afterwards.
    struct Case
    {
        const char* name;
        bool cached;
        bool deleting;
        Sql sql;
        Sql otherWorkstation; // between open and apply; empty: none
        const char* stored;
    };
    // In the last case the condition is the old kind, and rows 1 and 2 are both A, so the update
    // would change two rows and must fail just like one that changes none.
    const Case cases[] = {
        {"row renamed elsewhere, posted", false, false, renamed, "update t_q set name = '别' where id = 2"_sql,
            "1:甲,2:别,3:-,4:丁"},
        {"row renamed elsewhere, applied", true, false, renamed, "update t_q set name = '别' where id = 2"_sql,
            "1:甲,2:别,3:-,4:丁"},
        {"row deleted elsewhere, deleted here", false, true, "delete from t_q where id = :OLD_ID"_sql,
            "delete from t_q where id = 2"_sql, "1:甲,3:-,4:丁"},
        {"row deleted elsewhere, applied", true, true, "delete from t_q where id = :OLD_ID"_sql,
            "delete from t_q where id = 2"_sql, "1:甲,3:-,4:丁"},
        {"old values match two rows", false, false, "update t_q set name = :NAME where kind = :OLD_KIND"_sql, Sql(),
            "1:甲,2:乙,3:-,4:丁"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before this one has committed its changes, so the rows are set up anew.
        FourRows();
        UpdateSQL upd;
        (c.deleting ? upd.DeleteSQL : upd.ModifySQL) = c.sql;
        Query q("select id, kind, name from t_q order by id"_sql);
        q.SetUpdateObject(&upd);
        q.SetCachedUpdates(c.cached);
        q.Open();
        q.SetRecNo(2);
        if (!c.otherWorkstation.IsEmpty()) {
            // Runs after Open, so the query still holds the old values, and in the other session,
            // so it is committed before the query writes.
            testDb->Exec(c.otherWorkstation);
        }
        // Touches row 4, which no case changes otherwise, so its quantity shows whether this work
        // outlives the failure.
        connection->Execute("update t_q set qty = 7 where id = 4"_sql); // earlier work of the transaction
        const auto change = [&] {
            if (c.deleting) {
                q.Delete();
                return;
            }
            q.Edit();
            q.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("改"));
            q.Post();
        };
        if (c.cached) {
            // A cached change is made outside the try block, because only applying it is expected
            // to fail.
            change();
        }
        try {
            c.cached ? q.ApplyUpdates() : change();
            ADD_FAILURE() << "the lost update went unnoticed";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Update failed"));
        }
        // The change is still there for another try or a cancel.
        if (c.cached) {
            EXPECT_TRUE(q.UpdatesPending());
        } else if (c.deleting) {
            // The record is back in, or never left, the data set: all four are counted although
            // the row is gone from the table.
            EXPECT_EQ(q.RecordCount(), 4);
        } else {
            // The post did not go through, so the record is still being edited and holds the new
            // name.
            EXPECT_EQ(q.GetState(), Query::State::Edit);
            EXPECT_EQ(q.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("改"));
        }
        // The other session still reads the old 10, so the failure did not commit the transaction
        // either.
        EXPECT_EQ(testDb->Scalar("select qty from t_q where id = 4"_sql), QStringLiteral("10.0000"))
            << "nothing committed";
        // Only the failed statement was undone: the transaction's earlier work stays.
        ASSERT_TRUE(connection->InTransaction());
        connection->Execute("commit"_sql);
        EXPECT_EQ(Stored(), QString::fromUtf8(c.stored).split(u','));
        // After the commit the 7 is there, which shows that the failed statement did not take the
        // earlier update with it.
        EXPECT_EQ(testDb->Scalar("select qty from t_q where id = 4"_sql), QStringLiteral("7.0000"));
    }
}

} // namespace
