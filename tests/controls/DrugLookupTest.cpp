// The drug lookup over five items whose spell codes hold "qqz": a drug in use (stocked in pharmacy
// 9402), a stopped drug, a drug paused in that pharmacy, a material the store 9402 keeps and a material
// that pharmacy 9402 has requisitioned.

#include "DataGrid.h"
#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "RecordingHost.h"
#include "StockFixture.h"
#include "uModuleGlobals.h"
#include "ufrmCommonYDCX.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Checks which items the drug lookup lists and what it hands back when a row is accepted. SetUp
// writes five items whose differences in class, stop date, pause, stock and requisition decide
// whether a case lists them. A test sets the department kind, creates a dialog, sets its options,
// calls PrepareForDepartment and then sets the search text, which runs the query. Listed turns the
// rows into a string to compare. The tests that go through ShowDrugLookup start a timer first,
// whose callback sends keys to the modal dialog and closes it.
class DrugLookupSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // The lookup reads the current department from this global, so it is set before a test
        // creates its dialog.
        CurDeptNo = 9402;
        HostContext = host.Context();
        // The deletes come first so that rows left by an earlier run do not clash with the
        // inserts. Item 96005 has "qqz" inside its spell code, not at the start, which the
        // start-match test relies on, and its KS_YPKCXX row makes it the requisitioned one.
        testDb->Exec(
            u"delete from KS_YPKCXX where YPNM00 between 96001 and 96009;"
            "delete from BM_YD0000 where YPNM00 between 96001 and 96009;"
            "delete from BM_YPYL00 where YLBH00 in ('QT1','QT11','QTW');"
            "insert into BM_YPYL00(YLBH00,SJYLBH,LBBH00,YLMC00) values ('QT1','##','0','测试类'),"
            "('QT11','QT1','0','测试子类'),('QTW','WZ','9','测试物资类');"
            "insert into BM_YD0000(YPNM00,YPBM00,YPMC00,PYSM00,LBBH00,YLBH00,TZRQ00) values "
            "(96001,'Q1','测试阿莫','qqzam','0','QT11',null),(96002,'Q2','测试停用','qqztz','0','QT11','20240101'),"
            "(96003,'Q3','测试暂停','qqzzt','0','QT11',null),(96004,'Q4','测试纱布','qqzsb','9','QTW',null),"
            "(96005,'Q5','测试棉签','xqqzmq','9','QTW',null);"
            "insert into KS_YPKCXX(YFBMBH,YPNM00,SFQL00) values (9402,96005,'Y')"_sql);
        // Stock of the test's drugs, the same for every test.
        SetPharmacyStock(*testDb, 9402, 96001, 10);
        SetPharmacyStock(*testDb, 9402, 96003, 5);
        // Both drugs get an explicit flag, so neither depends on what the row held before: 96003
        // is paused and 96001 is not.
        testDb->Exec(u"update YF_YPKCXX set ZTBZ00 = case YPNM00 when 96003 then '1' else '0' end"
                     " where YFBMBH = 9402 and YPNM00 in (96001, 96003)"_sql);
        // Of the two materials just 96004 gets store stock, which is how a case can tell "kept by
        // the store" from "all materials".
        SetStoreStock(*testDb, 9402, 96004, 3);
    }
    void TearDown() override
    {
        // The global would otherwise go on pointing at host, which is destroyed together with the
        // fixture.
        HostContext = nullptr;
        DbSuite::TearDown();
    }

    // Gives the listed item numbers as one sorted string, so the tests do not depend on row order.
    // "(closed)" tells a search that never ran from one that found nothing, which gives an empty
    // string. The loop leaves the query at its end.
    static QString Listed(TfrmCommonYDCX& dialog)
    {
        QStringList numbers;
        Query* q = dialog.qryYPMX;
        if (!q->Active())
            return u"(closed)"_s;
        for (q->First(); !q->Eof(); q->Next())
            numbers << q->FieldByName(u"YPNM00"_s).AsString();
        numbers.sort();
        return numbers.join(u',');
    }

    ModuleGlobalsSnapshot savedGlobals;
    RecordingHost host;
};

// One row of the listing table: the department kind and the dialog options to set, with the item
// numbers expected for the text "QQZ".
struct LookupCase
{
    const char16_t* kind;
    int mode;
    int stockDept;
    int drugFlag;
    int stopped; // -1 as the mode leaves "是否显示停用", else unchecked 0 / checked 1 before searching
    // Comma-separated in ascending order, to match the sorted string from Listed.
    const char* expected;
};

// Every case searches the same text over the same five items, so a difference in the result comes
// from the options alone. For example, with kind 2 and mode 0 the drugs 96001, 96002 and 96003 are
// listed; naming stock department 9402 drops 96002, which has no stock there.
TEST_F(DrugLookupSuite, ListsByDepartmentKindModeAndStock)
{
    const LookupCase cases[] = {
        {u"2", 1, 0, 0, -1, "96001"}, // a pharmacy hides stopped drugs and those it paused
        {u"2", 0, 0, 0, -1, "96001,96002,96003"},
        {u"2", 0, 9402, 0, -1, "96001,96003"}, // only what the stock department holds
        {u"z", 1, 0, 0, -1, "96001"}, {u"6", 1, 0, 0, -1, "96001"}, {u"c", 1, 0, 0, -1, "96004,96005"},
        {u"c", 0, 0, 0, -1, "96004"}, // checked: what the store keeps
        {u"k", 0, 0, 0, -1, "96004,96005"}, {u"0", 1, 0, 1, -1, "96001,96003"}, // drugs for a clinical department
        {u"0", 1, 0, 0, -1, "96004,96005"}, {u"0", 2, 0, 0, 0, "96004,96005"},
        {u"0", 2, 0, 0, 1, "96005"}, // requisitioned before
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(testing::Message() << QString::fromUtf16(c.kind).toStdString() << " mode " << c.mode << " stock "
                                        << c.stockDept << " flag " << c.drugFlag << " box " << c.stopped);
        // Set before the dialog is created, and a new dialog is made for each case so that no
        // option or row carries over.
        CurDeptKind = QString::fromUtf16(c.kind);
        TfrmCommonYDCX dialog;
        dialog.Mode = c.mode;
        dialog.StockDeptNo = c.stockDept;
        dialog.DrugFlag = c.drugFlag;
        // Mode, stock department and drug flag have to be set before this call, which prepares the
        // dialog from them. The check box comes after it, since the mode decides its starting
        // state.
        dialog.PrepareForDepartment();
        if (c.stopped >= 0)
            dialog.CheckBoxKCSL->setChecked(c.stopped == 1);
        // Setting the text is enough to run the search. The codes are stored in small letters, so
        // "QQZ" also shows that case does not matter.
        dialog.cxedtSRM->setText(u"QQZ"_s);
        EXPECT_EQ(Listed(dialog), QString::fromLatin1(c.expected));
    }
}

// The stop date reads as a date and a price with its decimals, as in every other list.
TEST_F(DrugLookupSuite, StopDateShowsAsADate)
{
    CurDeptKind = u"2"_s;
    TfrmCommonYDCX dialog;
    dialog.PrepareForDepartment();
    dialog.cxedtSRM->setText(u"qqztz"_s);
    ASSERT_EQ(Listed(dialog), u"96002"_s);
    TDataGrid* grid = dialog.cxGrid_CXYP;
    // The stop date is stored as '20240101' and has to be displayed with dashes.
    EXPECT_EQ(grid->model()->index(0, grid->ColumnIndexOfField(u"TZRQ00"_s)).data(Qt::DisplayRole).toString(),
        u"2024-01-01"_s);
    testDb->Exec(u"update BM_YD0000 set LSJ000 = 25 where YPNM00 = 96002"_sql);
    // The price changed after the first search, so the query must run again. Setting the same text
    // would signal no change, hence the detour through "qqzt".
    dialog.cxedtSRM->setText(u"qqzt"_s);
    dialog.cxedtSRM->setText(u"qqztz"_s);
    EXPECT_EQ(
        grid->model()->index(0, grid->ColumnIndexOfField(u"LSJ000"_s)).data(Qt::DisplayRole).toString(), u"25.0000"_s);
}

TEST_F(DrugLookupSuite, SearchFieldFollowsTheRadioAndQuotesStayText)
{
    CurDeptKind = u"2"_s;
    TfrmCommonYDCX dialog;
    dialog.PrepareForDepartment();
    // The radio button chooses the searched field: "q3" is found in the item code Q3, and would
    // match none of the spell codes.
    dialog.CKBM->click();
    dialog.cxedtSRM->setText(u"q3"_s);
    EXPECT_EQ(Listed(dialog), u"96003"_s);
    dialog.CKYPM->click();
    dialog.cxedtSRM->setText(u"测试阿莫"_s);
    EXPECT_EQ(Listed(dialog), u"96001"_s);
    // The quotes must be searched for as plain characters and match no name. Were they to become
    // part of the statement, the condition would be true for rows and the list would not be empty.
    dialog.cxedtSRM->setText(u"' or '1'='1"_s);
    EXPECT_EQ(Listed(dialog), u""_s);
    // An empty text runs nothing: the rows stay.
    dialog.cxedtSRM->setText(u"测试阿莫"_s);
    // Blanks count as empty, so the row found before is still listed.
    dialog.cxedtSRM->setText(u"  "_s);
    EXPECT_EQ(Listed(dialog), u"96001"_s);
}

TEST_F(DrugLookupSuite, SpellCodeOfMaterialsMatchesFromTheStartWhenTheOperatorAsks)
{
    CurDeptKind = u"c"_s;
    host.SetUserParam(u"IPTDRT"_s, u"Y"_s);
    // The context is taken again after the parameter changes and before the dialog is created, so
    // that the dialog sees the new value.
    HostContext = host.Context();
    TfrmCommonYDCX dialog;
    dialog.Mode = 1;
    dialog.PrepareForDepartment();
    dialog.cxedtSRM->setText(u"qqz"_s);
    // "qqzsb" starts with the text and stays; "xqqzmq" holds it from the second letter on and
    // drops out.
    EXPECT_EQ(Listed(dialog), u"96004"_s);
    // Other fields still match anywhere.
    dialog.CKYPM->click();
    // 棉签 stands at the end of 测试棉签, so a name still matches in the middle while the spell code
    // does not.
    dialog.cxedtSRM->setText(u"棉签"_s);
    EXPECT_EQ(Listed(dialog), u"96005"_s);
}

TEST_F(DrugLookupSuite, StockColumnShowsThePharmacyStockWhenSwitchedOn)
{
    CurDeptKind = u"2"_s;
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        host.SetSysParam(u"YF_TYYPSSSSFXSKCSL"_s, on ? u"1"_s : u"0"_s);
        HostContext = host.Context();
        TfrmCommonYDCX dialog;
        dialog.StockDeptNo = 9402;
        dialog.PrepareForDepartment();
        dialog.cxedtSRM->setText(u"qqzam"_s);
        // The parameter decides whether the column is seen; the search finds the same drug either
        // way.
        EXPECT_EQ(dialog.cxGrid_CXYP->ColumnByField(u"KCSL00"_s)->Visible(), on);
        ASSERT_EQ(Listed(dialog), u"96001"_s);
        if (on) {
            // 10 is the stock that SetUp gave drug 96001 in pharmacy 9402.
            EXPECT_EQ(dialog.qryYPMX->FieldByName(u"KCSL00"_s).AsFloat(), 10.0);
        }
    }
}

TEST_F(DrugLookupSuite, MaterialsDepartmentSaysMaterialsUnlessDrugsAreAsked)
{
    CurDeptKind = u"c"_s;
    TfrmCommonYDCX materials;
    materials.PrepareForDepartment();
    EXPECT_EQ(materials.windowTitle(), u"物资查询"_s);
    EXPECT_EQ(materials.cxGrid_CXYP->ColumnByField(u"YPMC00"_s)->Caption(), u"物资名称"_s);
    EXPECT_EQ(materials.cxGrid_CXYP->ColumnByField(u"YPFLMC"_s)->Caption(), u"物资分类名称"_s);
    EXPECT_TRUE(materials.cxGrid_CXYP->ColumnByField(u"CKBMLX"_s)->Visible());
    EXPECT_EQ(materials.CKYPM->text(), u"按名称(&M)"_s);

    // Same department as before, but with the drug flag set ahead of PrepareForDepartment: title,
    // captions and radio text go back to drugs, and the CKBMLX column is hidden.
    TfrmCommonYDCX drugs;
    drugs.DrugFlag = 1;
    drugs.PrepareForDepartment();
    EXPECT_EQ(drugs.windowTitle(), u"药品查询"_s);
    EXPECT_EQ(drugs.cxGrid_CXYP->ColumnByField(u"YPMC00"_s)->Caption(), u"药品名称"_s);
    EXPECT_FALSE(drugs.cxGrid_CXYP->ColumnByField(u"CKBMLX"_s)->Visible());
    EXPECT_EQ(drugs.CKYPM->text(), u"按药品名(&M)"_s);

    CurDeptKind = u"6"_s;
    TfrmCommonYDCX store;
    store.PrepareForDepartment();
    EXPECT_EQ(store.windowTitle(), u"药品查询"_s);
    EXPECT_EQ(store.cxGrid_CXYP->ColumnByField(u"YPMC00"_s)->Caption(), u"药品名称"_s);
}

// Must be called before ShowDrugLookup: the timer fires in the event loop of the modal dialog, 20
// ms on. Key and text are captured by value because this function has returned by then.
void PressInSearchBox(int key, const QString& text = {})
{
    QTimer::singleShot(20, [key, text] {
        auto* dialog = qobject_cast<TfrmCommonYDCX*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(dialog->cxedtSRM, &press);
        // If the key did not close the dialog, it is cancelled here, since ShowDrugLookup would
        // otherwise not return.
        if (dialog->isVisible())
            dialog->SetModalResult(ModalResult::Cancel);
    });
}

TEST_F(DrugLookupSuite, EnterOrSpaceAcceptsTheFocusedRow)
{
    CurDeptKind = u"2"_s;
    QString category, drugNo;
    PressInSearchBox(Qt::Key_Return);
    // The blanks around the text must not spoil the search.
    ASSERT_TRUE(ShowDrugLookup(u" qqzam "_s, category, drugNo, 0, 0, 0));
    // The drug itself is filed under QT11; the category handed back is that class's parent, QT1.
    EXPECT_EQ(category, u"QT1"_s);
    EXPECT_EQ(drugNo, u"96001"_s);

    // Down moves to the second of the listed rows before Space takes it.
    QString second;
    QTimer::singleShot(20, [&second] {
        auto* dialog = qobject_cast<TfrmCommonYDCX*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        Query* q = dialog->qryYPMX;
        ASSERT_EQ(q->RecordCount(), 3);
        // The expected number is read from the second listed row instead of being written out, so
        // the test holds for whatever order the query uses.
        second = q->AsStringAt(1, q->FieldIndex(u"YPNM00"_s));
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(dialog->cxedtSRM, &down);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
        QApplication::sendEvent(dialog->cxedtSRM, &space);
        if (dialog->isVisible())
            dialog->SetModalResult(ModalResult::Cancel);
    });
    ASSERT_TRUE(ShowDrugLookup(u"qqz"_s, category, drugNo, 0, 0, 0));
    EXPECT_EQ(drugNo, second);
    EXPECT_EQ(category, u"QT1"_s);

    // Nothing listed: Enter answers nothing and the dialog stays until cancelled.
    category = drugNo = u"unchanged"_s;
    PressInSearchBox(Qt::Key_Return);
    EXPECT_FALSE(ShowDrugLookup(u"nosuchdrug"_s, category, drugNo, 0, 0, 0));
    // A cancelled lookup must leave the caller's variables as they were.
    EXPECT_EQ(drugNo, u"unchanged"_s);
}

// The tree's search box opens the lookup with the first letter typed: the letters typed next go after it,
// not over it.
TEST_F(DrugLookupSuite, LettersTypedAfterTheFirstFollowIt)
{
    CurDeptKind = u"2"_s;
    QString typed;
    // Starts as true, so the check below fails if the callback never reaches the dialog.
    bool selected = true;
    QTimer::singleShot(20, [&] {
        auto* dialog = qobject_cast<TfrmCommonYDCX*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Selected text would be replaced by the next key: "z" typed over a selected "qq" would
        // leave just "z".
        selected = dialog->cxedtSRM->hasSelectedText();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, u"z"_s);
        QApplication::sendEvent(dialog->cxedtSRM, &press);
        typed = dialog->cxedtSRM->text();
        dialog->SetModalResult(ModalResult::Cancel);
    });
    QString category, drugNo;
    EXPECT_FALSE(ShowDrugLookup(u"qq"_s, category, drugNo, 0, 0, 0));
    EXPECT_FALSE(selected);
    EXPECT_EQ(typed, u"qqz"_s);
}

} // namespace
