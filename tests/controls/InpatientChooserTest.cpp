// The inpatient chooser over a small hospital: wards 9501 and 9502 under 9500, department 9511 under
// ward 9501, five stays in different states.

#include "DataGrid.h"
#include "DbSuite.h"
#include "FileDialogs.h"
#include "ModuleGlobalsSnapshot.h"
#include "TreeView.h"
#include "XlsxReader.h"
#include "uDrugCategoryTrees.h"
#include "uHisPubClass.h"
#include "uModuleGlobals.h"
#include "ufrmCommonZYBRCX.h"
#include "ufrmDBGridFilter.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Each test gets freshly seeded rows from SetUp, builds its own dialog, picks a tree node through
// SelectNode and compares the inpatient numbers that Listed reads from the dialog's query. The
// expected lists depend on the wards, departments, states and beds seeded here, so a changed row
// can alter several tests at once.
class InpatientChooserSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // T7704 is the one stay with a CYRQ00. Taking the current day keeps its age the same on
        // every run, which a fixed date would not.
        const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
        // T7703 goes in first, so a limit taken before the ordering would keep it.
        testDb->Exec(u"delete from ZY_BRXXB0 where ZYID00 between 95001 and 95009;"
                     "delete from BM_BQKSDZ where BMBH00 between 9500 and 9529;"
                     "delete from BM_BMBM00 where BMBH00 between 9500 and 9529;"
                     "insert into BM_BMBM00(BMBH00,BMMC00,BH0000,BMXZ00) values (9500,'住院部','9500','0'),"
                     "(9501,'内科十病区','9501','9'),(9502,'外科十病区','9502','9'),(9511,'内科十科','9511','0');"
                     "insert into BM_BQKSDZ(BMBH00,PRBMBH) values (9500,0),(9501,9500),(9502,9500),(9511,9501)"_sql);
        // BRZT00 decides the category: 2 and 21 answer category 2, 3 answers 3, 1 answers 1 and 4
        // answers 7. The listed order follows RYCWH0, so ward 9501 reads T8802, T8801, T7703 for
        // beds 01, 02, 03. T7703 has department 9512, so it shows under ward 9501 but not under
        // department 9511.
        testDb->Exec(u"insert into ZY_BRXXB0(ZYID00,ZYH000,XM0000,PYSM00,DQBQ00,DQKS00,RYCWH0,BRZT00,CYRQ00) values "
                     "(95003,'T7703','王五','ww',9501,9512,'03','3',null),"
                     "(95001,'T8801','张三','zs',9501,9511,'02','21',null),"
                     "(95002,'T8802','李四','ls',9501,9511,'01','2',null),"
                     "(95004,'T7704','赵六','zl',9502,9521,'01','4',:TODAY),"
                     "(95005,'T8805','张七','zq',9502,9521,'05','1',null)"_sql,
            {{u"TODAY"_s, today}});
    }

    static void SelectNode(TfrmCommonZYBRCX& dialog, int deptNo)
    {
        TTreeNode* node = dialog.cxTreeViewBQKSDZ->FindNode([deptNo](TTreeNode* n) {
            const auto* d = n->DataAs<TgtBQKSDZNodeInfo>();
            // A node may carry no TgtBQKSDZNodeInfo, so the pointer is tested before the number is
            // compared.
            return d && d->BMBH00 == deptNo;
        });
        // A fatal assertion needs a void function and leaves only this helper; the calling test
        // runs on with the selection it had.
        ASSERT_NE(node, nullptr) << deptNo;
        dialog.cxTreeViewBQKSDZ->SetSelected(node);
    }

    // Walks the query itself, so its cursor ends past the last row. A test that needs a current
    // row afterwards must position it again.
    static QString Listed(TfrmCommonZYBRCX& dialog)
    {
        QStringList numbers;
        Query* q = dialog.qryZYBR;
        // A closed query gets its own text, so that it cannot pass for an open but empty list,
        // which gives "".
        if (!q->Active())
            return u"(closed)"_s;
        for (q->First(); !q->Eof(); q->Next())
            numbers << q->FieldByName(u"ZYH000"_s).AsString();
        return numbers.join(u',');
    }

    // LookupRowLimit and other globals are changed by tests that do not set them back themselves;
    // this snapshot is taken anew with each test's fixture.
    ModuleGlobalsSnapshot savedGlobals;
};

struct ListCase
{
    int category;
    int node;
    const char* radio; // objectName of the search kind, empty for none
    // Used only when radio is not empty; otherwise the search box is left alone.
    const char16_t* text;
    const char* expected;
};

TEST_F(InpatientChooserSuite, ListsPatientsByCategoryNodeAndSearch)
{
    // Node 9500 lists nothing because no stay names it as ward or department; the stays of its
    // wards are not gathered. A number matches by part, so 8805 finds T8805, and the name search
    // also reads the PYSM00 code, so "zs" finds 张三.
    const ListCase cases[] = {
        {2, 9501, "", u"", "T8802,T8801"},
        {0, 9501, "", u"", "T8802,T8801,T7703"},
        {13, 9501, "", u"", "T8802,T8801,T7703"},
        {3, 9501, "", u"", "T7703"},
        {0, 9511, "", u"", "T8802,T8801"},
        {0, 9500, "", u"", ""},
        {1, 9502, "", u"", "T8805"},
        {7, 9502, "", u"", "T7704"},
        {0, 9502, "cxRbZYH000", u"8805", "T8805"},
        {0, 9501, "cxRbXM0000", u"zs", "T8801"},
        {0, 9501, "cxRbXM0000", u"王", "T7703"},
        {0, 9501, "cxRbRYCWH0", u"03", "T7703"},
        // A typed quote is searched for, not run.
        {0, 9501, "cxRbXM0000", u"' or '1'='1", ""},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << " " << c.node << " " << c.radio);
        TfrmCommonZYBRCX dialog;
        dialog.Prepare(c.category, 9500);
        SelectNode(dialog, c.node);
        if (*c.radio) {
            // The string must be the objectName of a radio button in the dialog, since the result
            // is used directly. The kind is chosen before the text, and no button is pressed:
            // typing alone has to refresh the list.
            dialog.findChild<QRadioButton*>(QString::fromLatin1(c.radio))->setChecked(true);
            dialog.cxedtBRSS->setText(QString::fromUtf16(c.text));
        }
        EXPECT_EQ(Listed(dialog), QString::fromLatin1(c.expected));
    }
}

TEST_F(InpatientChooserSuite, LimitIsTakenAfterTheOrdering)
{
    // Three stays match at ward 9501. Sorted first and cut to two, the list loses T7703 from bed
    // 03; cut first, it would have kept it.
    LookupRowLimit = 2;
    TfrmCommonZYBRCX dialog;
    dialog.Prepare(0, 9500);
    SelectNode(dialog, 9501);
    EXPECT_EQ(Listed(dialog), u"T8802,T8801"_s);
}

TEST_F(InpatientChooserSuite, CategoryColumnsAndDatePanels)
{
    TfrmCommonZYBRCX dialog;
    dialog.Prepare(0, 9500);
    EXPECT_TRUE(dialog.cxcbbBRZYLB->isEnabled());
    dialog.cxcbbBRZYLB->setCurrentIndex(3);
    EXPECT_TRUE(dialog.cxGridZYBR->ColumnByField(u"CYDJRQ"_s)->Visible());
    EXPECT_FALSE(dialog.cxGridZYBR->ColumnByField(u"CYRQ00"_s)->Visible());
    // The dialog is never shown, so isVisible would be false for each panel. isVisibleTo asks
    // whether the panel would appear if the dialog did.
    EXPECT_FALSE(dialog.pnlCYDate->isVisibleTo(&dialog));
    dialog.cxcbbBRZYLB->setCurrentIndex(6);
    EXPECT_TRUE(dialog.pnlCYDate->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.cxGridZYBR->ColumnByField(u"CYRQ00"_s)->Visible());
    EXPECT_FALSE(dialog.cxGridZYBR->ColumnByField(u"BRZTMC"_s)->Visible());
    dialog.cxcbbBRZYLB->setCurrentIndex(12);
    EXPECT_TRUE(dialog.pnlBYDate->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.pnlCYDate->isVisibleTo(&dialog));
}

// Runs act inside the chooser once it is shown; leaves it to act to close it.
void WhenChooserUp(std::function<void(TfrmCommonZYBRCX*)> act)
{
    // Must be called before the modal call it serves, because that call blocks until the dialog
    // closes. The timer then fires inside the dialog's own event loop.
    auto* poll = new QTimer;
    poll->setInterval(5);
    // Captured by value because this function has returned long before the timer fires.
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<TfrmCommonZYBRCX*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before act runs: act may process events itself, and another tick would run it
        // twice. deleteLater is needed because the timer is still emitting the signal that runs
        // this lambda.
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start();
}

// A pharmacist reads the patient's sex, fee class and dates in words, as in every other list, and the
// fee class by its name in the dictionary.
TEST_F(InpatientChooserSuite, ListShowsSexFeeClassAndDatesInWords)
{
    // The update touches 95002, which is T8802 and the first row at ward 9501, so the checks below
    // can read row 0.
    testDb->Exec(u"delete from BM_TYZD00 where ZDMC00='费别' and BH0000='95';"
                 "insert into BM_TYZD00(ZDMC00,BH0000,MC0000,YXBZ00) values ('费别','95','公费九五','1');"
                 "update ZY_BRXXB0 set XB0000='2',FBBH00='95',RYRQ00='20261103' where ZYID00=95002"_sql);
    TfrmCommonZYBRCX dialog;
    dialog.Prepare(0, 9500);
    SelectNode(dialog, 9501);
    ASSERT_EQ(Listed(dialog), u"T8802,T8801,T7703"_s);
    // Reads the display role, which is what the grid paints, so the raw values "2", "95" and
    // "20261103" would fail. The class is stored in FBBH00 but shown through the FBXX00 column.
    const auto shown = [&](const QString& field) {
        TDataGrid* grid = dialog.cxGridZYBR;
        return grid->model()->index(0, grid->ColumnIndexOfField(field)).data(Qt::DisplayRole).toString();
    };
    EXPECT_EQ(shown(u"XB0000"_s), u"女"_s);
    EXPECT_EQ(shown(u"FBXX00"_s), u"公费九五"_s);
    EXPECT_EQ(shown(u"RYRQ00"_s), u"2026-11-03"_s);
}

// The two search boxes hold an inpatient number as typed, beside the category and the search kinds.
TEST_F(InpatientChooserSuite, SearchBoxesHoldAnInpatientNumber)
{
    TfrmCommonZYBRCX dialog;
    dialog.Prepare(0, 9500);
    // Widths are settled by the layout only once the dialog is shown and its events have run.
    dialog.show();
    QApplication::processEvents();
    const int number = dialog.cxedtBRSS->fontMetrics().horizontalAdvance(u"ZY00000001"_s);
    EXPECT_GE(dialog.cxedtBRSS->width(), number);
    EXPECT_GE(dialog.cxedtYBZYH0->width(), number);
}

TEST_F(InpatientChooserSuite, OkAnswersTheChosenStayAndCancelMinusOne)
{
    QString shownCategory;
    bool categoryEnabled = true;
    WhenChooserUp([&](TfrmCommonZYBRCX* d) {
        shownCategory = d->cxcbbBRZYLB->currentText();
        categoryEnabled = d->cxcbbBRZYLB->isEnabled();
        SelectNode(*d, 9501);
        // Category 2 at ward 9501 lists T8802, then T8801. One step down makes T8801 current, and
        // its ZYID00, 95001, is the expected answer.
        d->qryZYBR->Next();
        d->btnConfirm->click();
    });
    EXPECT_EQ(SelectInpatient(2, 9500, -1, u"0"_s, {}, {}, {}), 95001.0);
    EXPECT_EQ(shownCategory, u"在院"_s);
    // A category handed to SelectInpatient is fixed for the user, whereas the dialog prepared with
    // 0 in the test above leaves the box enabled.
    EXPECT_FALSE(categoryEnabled);

    // Stays are listed and one could be chosen, yet leaving through btnExit must still answer -1.
    WhenChooserUp([&](TfrmCommonZYBRCX* d) {
        SelectNode(*d, 9501);
        d->btnExit->click();
    });
    EXPECT_EQ(SelectInpatient(2, 9500, -1, u"0"_s, {}, {}, {}), -1.0);
}

TEST_F(InpatientChooserSuite, OkWithAnEmptyListStaysOpen)
{
    bool stillOpen = false;
    WhenChooserUp([&](TfrmCommonZYBRCX* d) {
        // Node 9500 has no stays, so there is nothing for the confirm button to return.
        SelectNode(*d, 9500);
        d->btnConfirm->click();
        stillOpen = d->isVisible();
        // Without this click the dialog would stay up and SelectInpatient would never return. The
        // visibility is therefore read one line earlier.
        d->btnExit->click();
    });
    EXPECT_EQ(SelectInpatient(0, 9500, -1, u"0"_s, {}, {}, {}), -1.0);
    EXPECT_TRUE(stillOpen);
}

// The chooser is a dialog, not a form: a layout its column chooser saved comes back the next time it opens.
TEST_F(InpatientChooserSuite, ASavedColumnLayoutComesBackWhenTheChooserOpensAgain)
{
    ModuleGlobalsSnapshot saved;
    ModuleFileName = u"libDLL_YF_QPNV.so"_s;
    CurOperatorNo = 1001;
    CurSystemCode = u"YF"_s;
    testDb->Exec(u"delete from XT_BGSZMX; delete from XT_BGSZJY"_sql);
    // Any earlier manager is dropped and a new one made only after the globals are set and the
    // layout tables emptied, so no older layout can reach this test.
    FreeGridSettingsManager();
    InitGridSettingsManager();
    // Also frees the manager when the assertion below ends the test early. Locals go in reverse
    // order, so the second dialog is destroyed before the manager, and the manager before the
    // saved globals.
    const auto freeManager = qScopeGuard([] { FreeGridSettingsManager(); });
    {
        TfrmCommonZYBRCX first;
        first.cxGridZYBR->ColumnByField(u"XB0000"_s)->SetVisible(false);
        first.cxGridZYBR->ColumnByField(u"XM0000"_s)->SetWidth(140);
        ASSERT_TRUE(GridSettingsManager->SaveGridSettings(&first, first.cxGridZYBR, true));
    }
    // Prepare is not called: constructing the dialog must be enough to bring the layout back.
    TfrmCommonZYBRCX again;
    EXPECT_FALSE(again.cxGridZYBR->ColumnByField(u"XB0000"_s)->Visible());
    EXPECT_EQ(again.cxGridZYBR->ColumnByField(u"XM0000"_s)->Width(), 140);
    EXPECT_TRUE(again.cxGridZYBR->ColumnByField(u"ZYH000"_s)->Visible());
}

TEST_F(InpatientChooserSuite, FilterNarrowsTheListAndExportWritesItOut)
{
    TfrmCommonZYBRCX dialog;
    dialog.Prepare(0, 9500);
    SelectNode(dialog, 9501);
    ASSERT_EQ(Listed(dialog), u"T8802,T8801,T7703"_s);

    // Scheduled before the click, since the filter dialog is modal and the click does not return
    // until it closes.
    QTimer::singleShot(20, [] {
        auto* filter = qobject_cast<TfrmDBGridFilter*>(QApplication::activeModalWidget());
        ASSERT_NE(filter, nullptr);
        // Keeps the numbers beginning with T88, so T7703 drops out and T8802 and T8801 remain.
        filter->Rows()[0]->Fill(u"住院号"_s, u"以..开头"_s, u"T88"_s, u"并且"_s);
        filter->btnConfirm->click();
    });
    dialog.btnFilter->click();
    EXPECT_EQ(Listed(dialog), u"T8802,T8801"_s);

    QTemporaryDir dir;
    FileDialogRequest asked;
    // Answers the file dialog in place of a user. The name is given without an extension, and the
    // file is read back as patients.xlsx, so the export has to add it.
    SetFileDialogHook([&](FileDialogRequest& r) {
        asked = r;
        r.fileName = dir.filePath(u"patients"_s);
        r.filterIndex = 0;
        return true;
    });
    dialog.btnExport->click();
    // The hook refers to the local variables asked and dir, so it must be cleared before they go
    // out of scope.
    SetFileDialogHook({});
    EXPECT_EQ(asked.fileName, u"住院病人选择"_s);
    const XlsxContent x = ReadXlsx(dir.filePath(u"patients.xlsx"_s));
    ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
    EXPECT_EQ(x.Text(u"A1"_s), u"住院号"_s);
    EXPECT_EQ(x.Text(u"A2"_s), u"T8802"_s);
    EXPECT_EQ(x.Text(u"A3"_s), u"T8801"_s);
    // The total follows directly after the two filtered rows; an export of the whole list would
    // have T7703 in A4.
    EXPECT_EQ(x.Text(u"A4"_s), u"合计"_s) << "the filtered-out patient is not written";

    dialog.btnRestore->click();
    EXPECT_EQ(Listed(dialog), u"T8802,T8801,T7703"_s);
}

// The chooser over the demo hospital as the windows open it: the whole hospital (-1) at the top, its
// departments under it, the patients of wards 301 and 302.
class DemoHospitalChooser : public DbSuite
{
protected:
    ModuleGlobalsSnapshot savedGlobals;
};

TEST_F(DemoHospitalChooser, TheWholeHospitalHoldsItsWardsAndListsByNodeCategoryAndSearch)
{
    {
        TfrmCommonZYBRCX dialog;
        dialog.Prepare(2, -1);
        QStringList outline;
        // Two spaces per level put the depth into the text, so the checks below accept the wards
        // only directly under the top node.
        for (TTreeNode* n : dialog.cxTreeViewBQKSDZ->Nodes())
            outline << QString(n->Level() * 2, u' ') + n->Text();
        ASSERT_FALSE(outline.isEmpty());
        EXPECT_EQ(outline.first(), u"全院"_s);
        EXPECT_TRUE(outline.contains(u"  内科病区"_s)) << outline.join(u'|').toStdString();
        EXPECT_TRUE(outline.contains(u"  外科病区"_s)) << outline.join(u'|').toStdString();
        EXPECT_EQ(dialog.cxTreeViewBQKSDZ->Selected(), dialog.cxTreeViewBQKSDZ->topLevelItem(0));
    }
    // At -1 the stays of both wards are listed, those of 301 before those of 302. ZY000003 appears
    // under category 0 but not under category 2, and node 201 gives the same three stays as ward
    // 301.
    const ListCase cases[] = {
        {2, -1, "", u"", "ZY000001,ZY000004,ZY000002,ZY000682,ZY006301"},
        {0, 301, "", u"", "ZY000001,ZY000003,ZY000004"},
        {2, 302, "", u"", "ZY000002,ZY000682,ZY006301"},
        {0, 201, "", u"", "ZY000001,ZY000003,ZY000004"},
        {0, 301, "cxRbZYH000", u"0003", "ZY000003"},
        {0, -1, "cxRbXM0000", u"杨", "ZY000001"},
        {0, -1, "cxRbRYCWH0", u"W6", "ZY006301"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << " " << c.node << " " << c.radio);
        TfrmCommonZYBRCX dialog;
        dialog.Prepare(c.category, -1);
        TTreeNode* node = dialog.cxTreeViewBQKSDZ->FindNode([&](TTreeNode* n) {
            const auto* d = n->DataAs<TgtBQKSDZNodeInfo>();
            return d && d->BMBH00 == c.node;
        });
        // Written in the test body, so unlike the assertion inside SelectNode it ends the whole
        // test.
        ASSERT_NE(node, nullptr);
        dialog.cxTreeViewBQKSDZ->SetSelected(node);
        if (*c.radio) {
            dialog.findChild<QRadioButton*>(QString::fromLatin1(c.radio))->setChecked(true);
            dialog.cxedtBRSS->setText(QString::fromUtf16(c.text));
        }
        QStringList numbers;
        Query* q = dialog.qryZYBR;
        // Reads by row number and leaves the cursor where it is. A closed query gives an empty
        // text here, which still fails because each case expects at least one number.
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            numbers << q->AsStringAt(r, q->FieldIndex(u"ZYH000"_s));
        EXPECT_EQ(numbers.join(u','), QString::fromLatin1(c.expected));
    }
}

} // namespace
