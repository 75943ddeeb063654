// A data set in a grid: rows and values, and the grid's current row and the cursor following each other.

#include "QueryModel.h"
#include "DbSuite.h"

#include <QItemSelectionModel>

namespace {

// Puts a QueryModel over a query on a table of three rows and checks what a grid would see: rows,
// headings, the filter, extra roles, the linked selection and edits. Each test makes its own query
// and model. The table is filled once and not reset, so a test must not commit changes to it; the
// editing test has no update SQL and changes only the data set.
class QueryModelTest : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        testDb->Exec("create table t_m (id numeric, name varchar2(10));"_sql
                     "insert into t_m values (1, '甲'), (2, '乙'), (3, '丙')"_sql);
    }
};

TEST_F(QueryModelTest, ShowsTheRecordsPassingTheFilter)
{
    Query q("select id, name from t_m order by id"_sql);
    QueryModel model(&q);
    // The model may be attached before the query is open: it is empty until then and takes up the
    // rows when Open runs.
    EXPECT_EQ(model.rowCount(), 0);
    q.Open();
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("乙"));
    EXPECT_EQ(model.data(model.index(2, 0), Qt::EditRole).toDouble(), 3.0);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    // The caption is matched to the field in any case and replaces only the heading, not the
    // field's name.
    model.SetColumnCaption(QStringLiteral("name"), QStringLiteral("名称"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));

    q.SetFilter(QStringLiteral("ID>1"));
    q.SetFiltered(true);
    ASSERT_EQ(model.rowCount(), 2);
    // Model rows count the filtered records only, so row 0 is now the record with id 2.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("乙"));

    // Row stripes and the like come from a hook; the model's own answer stays for other roles.
    model.SetRoleHook([](int row, int, int role) {
        // An invalid QVariant means the hook has no answer for the role, and the model gives its
        // own, as the display text below shows.
        return role == Qt::BackgroundRole ? QVariant(row % 2 == 0 ? QStringLiteral("even") : QStringLiteral("odd"))
                                          : QVariant();
    });
    EXPECT_EQ(model.data(model.index(1, 0), Qt::BackgroundRole).toString(), QStringLiteral("odd"));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("3"));
    q.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(QueryModelTest, CurrentRowAndCursorFollowEachOther)
{
    Query q("select id, name from t_m order by id"_sql);
    QueryModel model(&q);
    QItemSelectionModel selection(&model);
    // Linked before Open, so that opening the query also selects the first row.
    model.LinkSelection(&selection);
    q.Open();
    EXPECT_EQ(selection.currentIndex().row(), 0);

    q.Last();
    EXPECT_EQ(selection.currentIndex().row(), 2) << "the grid follows the cursor";
    selection.setCurrentIndex(model.index(1, 1), QItemSelectionModel::ClearAndSelect);
    // Model rows count from 0 and RecNo from 1, so row 1 is record 2.
    EXPECT_EQ(q.RecNo(), 2) << "the cursor follows the grid";
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("乙"));
    // Only the row is tied to the cursor; the column chosen in the grid stays.
    EXPECT_EQ(selection.currentIndex().column(), 1);
}

TEST_F(QueryModelTest, EditingFromTheGridGoesThroughTheDataSet)
{
    Query q("select id, name from t_m order by id"_sql);
    QueryModel model(&q);
    q.Open();
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("x")));
    model.SetEditable(true);
    int changed = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    // The cursor was on the first record. Setting a value in row 2 moves it to record 3 and starts
    // the edit without a call to Edit.
    ASSERT_TRUE(model.setData(model.index(2, 1), QStringLiteral("改")));
    EXPECT_EQ(q.GetState(), Query::State::Edit);
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("改"));
    EXPECT_GE(changed, 1);
    // Leaving the record posts the pending edit, so the new text stays and the state returns to
    // Browse.
    q.First();
    EXPECT_EQ(q.GetState(), Query::State::Browse);
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("改"));
}

} // namespace
