// The unit-dose sheet re-make window: its lists, the reprints with the print counter, the patient chooser,
// the decoction fee and the change of packing machine; outside peers by their stand-ins.

#include "WardSuite.h"

#include "DataGrid.h"
#include "InputEditBDE.h"
#include "TreeView.h"
#include "UnitYF_BYDCZ.h"
#include "UnitYF_BYDCZ_MX.h"
#include "uModuleGlobals.h"
#include "uSheetRemake.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

struct Printed
{
    // The number passed to Outside.Report, or -17 for a call of DecoctionLabelsForSheet, so that
    // stray decoction labels also show up in Reports().
    int report;
    QStringList args;
};

// The tests build sheets with MakeSheet and MakeLine, open the window through OpenRemake, click
// its buttons and then compare three things: the recorded outside calls, the prompts shown and the
// rows left in the database.
class SheetRemakeTest : public WardSuite
{
protected:
    // The suite's database copy is shared by its tests: each starts without the others' sheets.
    void SetUp() override
    {
        WardSuite::SetUp();
        testDb->Exec(u"delete from YF_YZYPSQ where YPQLPC between 9850 and 9899;"
                     "delete from YF_YPCKD0 where CKDH00 like '985%';"
                     "delete from YF_BYTJ00 where ID0000 in (9851, 9852);"
                     "delete from ZY_FYMX00 where DJID00 = 9880"_sql);
    }
    void TearDown() override
    {
        // The packer names and the row limit are globals that outlive the fixture. Putting them
        // back here rather than in the tests also covers a test that a failed ASSERT leaves early.
        WardPackerNames.clear();
        LookupRowLimit = 100;
        // The detail reprint test switches the kind of pharmacy 402 between '3' and '2'; the other
        // tests expect '3'.
        testDb->Exec(u"update BM_BMBM00 set BMXZ00 = '3' where BMBH00 = 402"_sql);
        WardSuite::TearDown();
    }

    // A sheet of pharmacy 402 for ward 301 made on the date, under the set, in the state.
    void MakeSheet(
        const QString& sheet, int set = 1, const QString& state = u"2"_s, const QString& date = u"20310310"_s) const
    {
        // The print counter DYCS00 starts at 0, so a test can compare it with the number of
        // reprints it made. The ward is fixed at 301; a test that needs another ward updates
        // CKBMBH afterwards.
        testDb->Exec(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, DJZT00, FYDLXH, BYTJID, "
                     "QRR000, QRRQ00, QRSJ00, DYCS00) values (:CK, 402, 301, '03', 1011, '1', :ZT, 1, :SET, 1011, :RQ, "
                     "'09:00:00', 0)"_sql,
            {{u"CK"_s, sheet}, {u"ZT"_s, state}, {u"SET"_s, set}, {u"RQ"_s, date}});
    }
    // A dispensed line of the stay on the sheet; herbal lines (drug 1201) carry doses and decocted doses.
    void MakeLine(int id, const QString& sheet, int stay = 70001, int order = 0, const QString& state = u"2"_s,
        const QString& orderKind = u"0"_s, int drug = 1001, int doses = 0, int decocted = 0,
        const QString& sign = u"Z"_s, int returns = 0) const
    {
        testDb->Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, "
                     "YZMXID, YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, LSDJ00, YPZSL0, QLDW00, ZHL000, CSL000, JLDW00, "
                     "HZBZ00, ZYTS00, ZYDJS0, QLZT00, CXBZ00, THBZ00, BYTJ00, CKDH00, CXPCID, SRRQ00, SRSJ00) "
                     "select :Q, z.ZYID00, z.ZYH000, z.XM0000, z.RYCWH0, 301, 201, 402, :YZ, :Q, '20310310', '0', :XZ, "
                     ":YP, '药', 0.5, 2, '粒', 1, 1, '粒', 1, :TS, :DJ, :ZT, :CX, '0', '0', :CK, nullif(cast(:CXPC as "
                     "numeric), 0), '20310310', "
                     "'08:00:00' from ZY_BRXXB0 z where z.ZYID00 = :ZY"_sql,
            {{u"Q"_s, id}, {u"YZ"_s, order ? order : id}, {u"XZ"_s, orderKind}, {u"YP"_s, drug}, {u"TS"_s, doses},
                {u"DJ"_s, decocted}, {u"ZT"_s, state}, {u"CX"_s, sign}, {u"CK"_s, sheet}, {u"CXPC"_s, returns},
                {u"ZY"_s, stay}});
    }
    QString Counter(const QString& sheet) const
    {
        // A counter that is null reads as "0", so the result can be compared as text or turned
        // into a number.
        return Value(u"select nvl(DYCS00, 0) from YF_YPCKD0 where CKDH00 = :CK"_sql, {{u"CK"_s, sheet}});
    }
    QStringList Shown() const
    {
        // The log gathers prompts until prompter.Reset(), so a test resets it before the step
        // whose prompts it wants to compare alone.
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }
    static QStringList Column(Query* q, const QString& field)
    {
        // Rows are read by index, not by moving the query, so the current sheet or line stays
        // where the test put it. A query that is not open gives an empty list.
        QStringList values;
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            values << q->AsStringAt(r, q->FieldIndex(field));
        return values;
    }

    // The window over the range, its prints and outside calls recorded.
    TfrmYF_BYDCZ* OpenRemake(const QString& from = u"20310310"_s, const QString& to = u"20310310"_s)
    {
        auto* w = Open<TfrmYF_BYDCZ>();
        w->Outside.Report = [this](int report, const QStringList& args) { printed.push_back({report, args}); };
        w->Outside.DecoctionLabelsForSheet = [this](const QString& sheet) { printed.push_back({-17, {sheet}}); };
        // The flag and the answer below are read when the window calls, so a test may change them
        // while the window is open.
        w->Outside.MachineTakesSheets = [this] { return machineListed; };
        w->Outside.SendWardPackingEvent = [this](const QString& sheet) {
            events << sheet;
            return machineAnswer;
        };
        // Both ends default to 20310310, the date MakeSheet and MakeLine write, and the lists
        // follow the dates only once RefreshClick has run.
        w->cxKSRQ->setDate(QDate::fromString(from, u"yyyyMMdd"_s));
        w->cxJSRQ->setDate(QDate::fromString(to, u"yyyyMMdd"_s));
        w->RefreshClick();
        return w;
    }
    static void GoToSheet(TfrmYF_BYDCZ* w, const QString& sheet)
    {
        // ASSERT needs a function returning void and leaves only this helper, so the calling test
        // goes on after a failure here.
        ASSERT_TRUE(w->qryBYD->Locate(u"CKDH00"_s, {sheet})) << sheet.toStdString();
    }
    static void Tick(TfrmYF_BYDCZ* w, const QList<int>& lines)
    {
        for (int line : lines) {
            ASSERT_TRUE(w->qryBYDMX->Locate(u"YPQLPC"_s, {line}));
            // The tick is set through the grid, whose rows count from 0 while RecNo counts from 1:
            // the first record is row 0.
            w->cxGridBYDMX->SetChecked(w->qryBYDMX->RecNo() - 1, w->cxGridBYDMX->ColumnByField(u"FLAG00"_s), true);
        }
    }
    QList<int> Reports() const
    {
        // Tests assert this list before they index into printed, so a missing print fails the test
        // instead of reading past the end.
        QList<int> numbers;
        for (const Printed& p : printed)
            numbers << p.report;
        return numbers;
    }

    std::vector<Printed> printed;
    // The sheet numbers handed to SendWardPackingEvent, one entry for each call.
    QStringList events;
    bool machineListed = false;
    // What SendWardPackingEvent returns: with 0 the move of the lines goes through, with -3 it
    // fails.
    int machineAnswer = 0;
};

// The rule is a plain function, so this test needs neither window nor database. The kinds '3' and
// '2' differ only where the set has no value: '3' then takes layout 1 and '2' takes layout 0.
// Another or an empty kind gives no layout.
TEST(SheetRemakeRules, TheDetailLayoutFollowsThePharmacyKindAndTheSetsSetting)
{
    const struct
    {
        const char* kind;
        const char* mxdyhz;
        const char* layout;
    } cases[] = {{"3", "0", "0"}, {"3", "", "1"}, {"3", "1", "1"}, {"3", "2", "2"}, {"2", "0", "0"}, {"2", "", "0"},
        {"2", "1", "1"}, {"2", "2", "2"}, {"1", "1", ""}, {"", "0", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(RemakeDetailLayout(QString::fromLatin1(c.kind), QString::fromLatin1(c.mxdyhz)),
            QString::fromLatin1(c.layout))
            << c.kind << "/" << c.mxdyhz;
}

TEST_F(SheetRemakeTest, ADetailReprintPrintsTheLayoutOfTheKindAndTheSetAndCountsOnce)
{
    // Set 1 has MXDYHZ '1', set 3 '0'; a set without a value prints as empty.
    testDb->Exec(u"insert into YF_BYTJ00 (ID0000, MC0000, LB0000, BYBMBH, PXXH00, SFYX00, MXDYHZ) values "
                 "(9851, '无明细设置', '1', 402, '9', 'Y', null)"_sql);
    MakeSheet(u"98500001"_s, 3);
    MakeLine(9851, u"98500001"_s);
    MakeSheet(u"98500002"_s, 9851);
    MakeLine(9852, u"98500002"_s);
    // Set 3 carries '0' and gives layout 0 under both kinds. Set 9851 carries null, so its sheet
    // prints layout 1 under kind 3 but layout 0 under kind 2.
    const struct
    {
        const char* kind;
        const char* sheet;
        const char* layout;
    } cases[] = {{"3", "98500001", "0"}, {"3", "98500002", "1"}, {"2", "98500001", "0"}, {"2", "98500002", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "/" + c.sheet);
        // The kind is changed before the window opens, and each case opens a window of its own, so
        // no case depends on a kind read earlier.
        testDb->Exec(
            u"update BM_BMBM00 set BMXZ00 = :K where BMBH00 = 402"_sql, {{u"K"_s, QString::fromLatin1(c.kind)}});
        printed.clear();
        TfrmYF_BYDCZ* w = OpenRemake();
        const QString sheet = QString::fromLatin1(c.sheet);
        GoToSheet(w, sheet);
        w->cbMX->setChecked(true);
        w->cbHZ->setChecked(false);
        // Each sheet is printed in two cases and its counter is not reset between them, so the
        // check is on the step of one: 98500001 goes from 0 to 1 in the first case and from 1 to 2
        // in the third.
        const QString before = Counter(sheet);
        w->btnCZ->click();
        ASSERT_EQ(Reports(), QList<int> {6});
        // The first argument tells what the keys in the third are: "0" the quoted number of one
        // sheet, "1" line ids, "2" several quoted sheet numbers. The other tests check the last
        // two.
        EXPECT_EQ(printed[0].args.mid(0, 5),
            (QStringList {u"0"_s, QString::fromLatin1(c.layout), u"'"_s + sheet + u"'"_s, PrintMode, u"1"_s}));
        EXPECT_EQ(Counter(sheet).toInt(), before.toInt() + 1);
        w->CloseForm();
    }
}

TEST_F(SheetRemakeTest, LinesWithoutTheWholeSheetNeedATickAndAPreviewCountsToo)
{
    MakeSheet(u"98500003"_s);
    MakeLine(9853, u"98500003"_s);
    MakeLine(9854, u"98500003"_s);
    TfrmYF_BYDCZ* w = OpenRemake();
    GoToSheet(w, u"98500003"_s);
    w->cbZD->setChecked(false);
    // With no line ticked the reprint stops at the warning, before it counts or prints anything.
    w->btnCZ->click();
    EXPECT_EQ(Shown(), QStringList {u"请选择摆药单据！"_s});
    EXPECT_EQ(Counter(u"98500003"_s), u"0"_s);
    EXPECT_TRUE(printed.empty());

    Tick(w, {9854});
    w->btnYL->click();
    ASSERT_EQ(Reports(), QList<int> {7});
    EXPECT_EQ(printed[0].args, (QStringList {u"1"_s, u"0"_s, u"9854"_s, u"V"_s, u"3|0"_s}));
    EXPECT_EQ(Counter(u"98500003"_s), u"1"_s);
}

TEST_F(SheetRemakeTest, ADepartmentSheetPrintsItsSummaryAndSerialLabelsWithFlagOne)
{
    testDb->Exec(u"insert into YF_BYTJ00 (ID0000, MC0000, LB0000, BYBMBH, PXXH00, SFYX00, MXDYHZ) values "
                 "(9852, '科室摆药', '1', 402, '9', 'Y', '1')"_sql);
    SysParam(u"YF_WBYKSZYBYDY"_s, u"N"_s);
    MakeSheet(u"98500004"_s, 9852);
    MakeLine(9855, u"98500004"_s);
    MakeSheet(u"98500005"_s, 1);
    MakeLine(9856, u"98500005"_s);
    TfrmYF_BYDCZ* w = OpenRemake();
    w->cbLSH->setChecked(true);
    // The two sheets differ in their set: 9852 gives "3|1" and set 1 gives "3|0". The flag is the
    // fifth argument of report 7 and the third of report 12, and report 7 has to come first.
    for (const auto& [sheet, flag] : {std::pair {u"98500004"_s, u"3|1"_s}, std::pair {u"98500005"_s, u"3|0"_s}}) {
        printed.clear();
        GoToSheet(w, sheet);
        w->btnCZ->click();
        ASSERT_EQ(Reports(), (QList<int> {7, 12})) << sheet.toStdString();
        EXPECT_EQ(printed[0].args.value(4), flag);
        EXPECT_EQ(printed[1].args, (QStringList {u"'"_s + sheet + u"'"_s, PrintMode, flag}));
    }
}

TEST_F(SheetRemakeTest, SeveralTickedSheetsCountOnceEachAndPrintAsOneList)
{
    SysParam(u"YF_SFXSXZGXK"_s, u"Y"_s);
    for (const auto& [sheet, line] :
        {std::pair {u"98500006"_s, 9857}, std::pair {u"98500007"_s, 9858}, std::pair {u"98500008"_s, 9859}}) {
        MakeSheet(sheet);
        MakeLine(line, sheet);
    }
    TfrmYF_BYDCZ* w = OpenRemake();
    // Without the whole sheet nothing happens at all.
    w->cbZD->setChecked(false);
    // This click must leave the ticks alone as well: the reprint further down still finds all
    // three sheets ticked.
    w->btnQX->click();
    w->btnDDCZ->click();
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(Counter(u"98500006"_s), u"0"_s);

    w->cbZD->setChecked(true);
    // The sheets are ticked from the moment the window opens, so toggling the current one takes
    // 98500008 out and leaves two to print.
    GoToSheet(w, u"98500008"_s);
    w->ToggleCurrentSheet(); // the third one off again
    w->btnDDCZ->click();
    ASSERT_EQ(Reports(), QList<int> {7});
    EXPECT_EQ(printed[0].args.value(0), u"2"_s);
    // The sheet numbers arrive as one comma-separated argument whose order does not matter here,
    // so they are sorted before the comparison.
    QStringList keys = printed[0].args.value(2).split(u',');
    keys.sort();
    EXPECT_EQ(keys, (QStringList {u"'98500006'"_s, u"'98500007'"_s}));
    // One print of two sheets counts once on each of them, and the sheet that was taken off keeps
    // 0.
    EXPECT_EQ((QStringList {Counter(u"98500006"_s), Counter(u"98500007"_s), Counter(u"98500008"_s)}),
        (QStringList {u"1"_s, u"1"_s, u"0"_s}));
    EXPECT_EQ(w->qryBYDMX->RecordCount(), 0);

    // None ticked: the button reads "全弃" and unticks them all.
    ASSERT_EQ(w->btnQX->text(), u"全弃(&Q)"_s);
    // After this click no sheet is ticked, so the next reprint only warns.
    w->btnQX->click();
    prompter.Reset();
    w->btnDDCZ->click();
    EXPECT_EQ(Shown(), QStringList {u"请先勾选要重制的单据"_s});
}

TEST_F(SheetRemakeTest, AReturnedSheetIsListedNextToTheSheetItReturnsWhenReturnsAreShown)
{
    MakeSheet(u"98500010"_s);
    MakeLine(9860, u"98500010"_s);
    MakeSheet(u"98500011"_s);
    MakeLine(9861, u"98500011"_s);
    MakeSheet(u"98500012"_s);
    MakeLine(9862, u"98500012"_s);
    // The return of the first sheet's line, on a sheet of its own numbered after all three.
    MakeSheet(u"98500013"_s, 1, u"4"_s);
    // What makes this line a return is the sign '-' together with CXPCID 9860, the id of the first
    // sheet's line. Its sheet has state '4', which the list shows as 已退药.
    MakeLine(9863, u"98500013"_s, 70001, 9860, u"2"_s, u"0"_s, 1001, 0, 0, u"-"_s, 9860);

    SysParam(u"YF_BYDCZSFXSTYD"_s, u"0"_s);
    TfrmYF_BYDCZ* w = OpenRemake();
    EXPECT_FALSE(Column(w->qryBYD, u"CKDH00"_s).contains(u"98500013"_s));
    w->CloseForm();

    // The window is closed and opened again so that the changed parameter is in force for the new
    // listing.
    SysParam(u"YF_BYDCZSFXSTYD"_s, u"1"_s);
    w = OpenRemake();
    const QStringList listed = Column(w->qryBYD, u"CKDH00"_s);
    const qsizetype source = listed.indexOf(u"98500010"_s);
    const qsizetype returned = listed.indexOf(u"98500013"_s);
    // Both indexes are checked first because indexOf gives -1 for a missing sheet: with the source
    // at 0 and the return at -1 the distance would also be 1.
    ASSERT_GE(source, 0);
    ASSERT_GE(returned, 0);
    // Ordered by number alone, 98500013 would stand three places after 98500010, behind 98500011
    // and 98500012. The return may stand on either side of its source.
    EXPECT_EQ(std::abs(returned - source), 1) << listed.join(u',').toStdString();
    EXPECT_EQ(Column(w->qryBYD, u"DJZTMC"_s).value(returned), u"已退药"_s);
}

TEST_F(SheetRemakeTest, PatientModeListsOnlyThePatientsSheetsAndLeavingTheChooserKeepsIt)
{
    MakeSheet(u"98500020"_s);
    MakeLine(9870, u"98500020"_s, 70001);
    MakeSheet(u"98500021"_s);
    MakeLine(9871, u"98500021"_s, 70004);
    TfrmYF_BYDCZ* w = OpenRemake();
    EXPECT_TRUE(Column(w->qryBYD, u"CKDH00"_s).contains(u"98500021"_s));

    // The chooser lists the patients with sheets in the range; choosing 杨三 keeps only his sheet.
    auto* poll = new QTimer(w);
    poll->setInterval(5);
    QStringList offered;
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TfrmYF_BYDCZ_MX*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the dialog is used, so that a later tick cannot start the same steps
        // again.
        poll->stop();
        // The offered patients are read after the first tree node is selected and before the
        // confirm button closes the dialog.
        dialog->cxTreeViewBQ->SetSelected(dialog->cxTreeViewBQ->Nodes().value(0));
        offered = Column(dialog->qryZYBR, u"ZYID00"_s);
        dialog->qryZYBR->Locate(u"ZYID00"_s, {70001});
        dialog->btnConfirm->click();
    });
    poll->start();
    // Returns only after the timer has confirmed the dialog, so offered is filled by the time it
    // is compared.
    w->btnZY->click();
    offered.sort();
    EXPECT_EQ(offered, (QStringList {u"70001"_s, u"70004"_s}));
    EXPECT_EQ(w->PatientMode, u"1"_s);
    EXPECT_EQ(w->PatientStay, u"70001"_s);
    EXPECT_EQ(Column(w->qryBYD, u"CKDH00"_s), QStringList {u"98500020"_s});

    // Left without a choice: the mode and the patient stay.
    auto* leave = new QTimer(w);
    leave->setInterval(5);
    QObject::connect(leave, &QTimer::timeout, [leave] {
        auto* dialog = qobject_cast<TfrmYF_BYDCZ_MX*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        leave->stop();
        dialog->btnExit->click();
    });
    leave->start();
    // The range still holds the sheet of stay 70004, so a mode lost on leaving would bring
    // 98500021 back into the list.
    w->btnZY->click();
    EXPECT_EQ(w->PatientMode, u"1"_s);
    EXPECT_EQ(w->PatientStay, u"70001"_s);
    EXPECT_EQ(Column(w->qryBYD, u"CKDH00"_s), QStringList {u"98500020"_s});
}

TEST_F(SheetRemakeTest, TheChooserKeepsTheFirstPatientsInWardAndBedOrderAndBindsTheSearch)
{
    MakeSheet(u"98500022"_s);
    // The line of 70004 is made first, so the order of insertion does not give the expected answer
    // by itself: the limit of one row has to apply after the sorting.
    MakeLine(9872, u"98500022"_s, 70004);
    MakeLine(9873, u"98500022"_s, 70001);
    TfrmYF_BYDCZ_MX dialog;
    // The chooser is used here without the main window, so the test sets the range itself, before
    // Prepare fills the list.
    dialog.FromDate = u"20310310"_s;
    dialog.ToDate = u"20310310"_s;
    LookupRowLimit = 1;
    dialog.Prepare(12);
    // N01 (杨三) sorts before N03 (吴六).
    EXPECT_EQ(Column(dialog.qryZYBR, u"ZYID00"_s), QStringList {u"70001"_s});
    // Back to the usual limit, since the "%" search has to return two patients.
    LookupRowLimit = 100;
    dialog.cxRbXM0000->setChecked(true);
    // The text with quotes finds nobody because it is compared as a name; spliced into the
    // statement it would have made the condition true for each patient. A lone "%" still lists
    // both.
    const struct
    {
        QString text;
        QStringList stays;
    } cases[] = {{u"吴"_s, {u"70004"_s}}, {u"' or '1'='1"_s, {}}, {u"%"_s, {u"70001"_s, u"70004"_s}}};
    for (const auto& c : cases) {
        // Changing the text is enough to search again; no button is clicked.
        dialog.cxedtBRSS->setText(c.text);
        QStringList stays = Column(dialog.qryZYBR, u"ZYID00"_s);
        stays.sort();
        EXPECT_EQ(stays, c.stays) << c.text.toStdString();
    }
}

TEST_F(SheetRemakeTest, TheDecoctionFeeIsChargedOnceAndRefundedOnlyWhenCharged)
{
    MakeSheet(u"98500030"_s);
    // A herbal line of three doses with none decocted. The line is its own order, so 9880 is also
    // the number in the prompts and the DJID00 of the fee rows.
    MakeLine(9880, u"98500030"_s, 70001, 9880, u"2"_s, u"0"_s, 1201, 3, 0);
    testDb->Exec(u"update BM_YD0000 set YPCZFL = '0' where YPNM00 = 1201"_sql);
    const Sql fees = u"select count(*) || '|' || nvl(sum(HJJE00), 0) from ZY_FYMX00 where DJID00 = 9880"_sql;
    TfrmYF_BYDCZ* w = OpenRemake();
    GoToSheet(w, u"98500030"_s);
    EXPECT_TRUE(w->btnSJYF->isVisible());
    EXPECT_FALSE(w->btnTJYF->isEnabled());

    // Refund without a fee: warned, nothing asked or called.
    w->btnTJYF->setEnabled(true);
    w->btnTJYF->click();
    EXPECT_EQ(Shown(), QStringList {u"未收取代煎费用！"_s});
    EXPECT_EQ(Value(fees), u"0|0"_s);

    prompter.Reset();
    // The answer is queued before the click because the question is asked and answered within it.
    prompter.PushButton(PromptButton::Yes);
    w->btnSJYF->click();
    EXPECT_EQ(Shown(), (QStringList {u"确实要补收处方号=9880,共【3】贴煎药费？"_s, u"收取煎药费成功！"_s}));
    // One fee row of 6.00 for the three doses, which is 2.00 a dose.
    EXPECT_EQ(Value(fees), u"1|6.00"_s);
    EXPECT_FALSE(w->btnSJYF->isVisible());
    EXPECT_TRUE(w->btnTJYF->isEnabled());

    // A second charge: the procedure refuses, nothing is written and nothing shown.
    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    // The handler is called directly, since the button was hidden after the first charge. The
    // question comes again, but no success message follows it.
    w->btnSJYFClick();
    EXPECT_EQ(Shown(), QStringList {u"确实要补收处方号=9880,共【3】贴煎药费？"_s});
    EXPECT_EQ(Value(fees), u"1|6.00"_s);

    // The refund of the charged fee.
    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    w->btnTJYF->click();
    EXPECT_EQ(Shown(), (QStringList {u"确实要退处方号=9880,煎药费:6.00元？"_s, u"退煎药费成功！"_s}));
    // The refund adds a second row with the opposite amount and keeps the charge: two rows, 6.00
    // and -6.00, sum to 0.00.
    EXPECT_EQ(Value(fees), u"2|0.00"_s);
    EXPECT_EQ(Value(u"select ZYDJS0 from YF_YZYPSQ where YPQLPC = 9880"_sql), u"0"_s);
}

TEST_F(SheetRemakeTest, TickedLinesMoveToTheChosenPackingMachineOrThroughTheOutsideMachine)
{
    // Each entry is a machine number, a dot and a name, with "|" between entries. The number is
    // what a move writes into BYTJ00 of the lines.
    WardPackerNames = u"3.三号包药机|9.外部包药机"_s;
    MakeSheet(u"98500040"_s);
    for (int line : {9890, 9891, 9892})
        MakeLine(line, u"98500040"_s);
    // Joins the machines of the lines in order of their ids, so "3,3,0" means 9890 and 9891 moved
    // and 9892 stayed.
    const Sql routes = u"select string_agg(BYTJ00, ',' order by YPQLPC) from YF_YZYPSQ where CKDH00 = '98500040'"_sql;
    TfrmYF_BYDCZ* w = OpenRemake();
    GoToSheet(w, u"98500040"_s);
    EXPECT_TRUE(w->btnGBYJ->isVisibleTo(w));

    prompter.Push({PromptButton::Ok, {}, 0, {}});
    w->btnGBYJ->click();
    EXPECT_EQ(Shown().last(), u"修改包药机失败！请先选中明细记录！"_s);
    EXPECT_EQ(Value(routes), u"0,0,0"_s);

    Tick(w, {9890, 9891});
    prompter.Reset();
    // The third value is the index of the chosen machine in WardPackerNames: 0 takes number 3, and
    // 1 in the cases below takes number 9.
    prompter.Push({PromptButton::Ok, {}, 0, {}});
    w->btnGBYJ->click();
    EXPECT_EQ(Shown().last(), u"成功转了 2条记录到3.三号包药机"_s);
    EXPECT_EQ(Value(routes), u"3,3,0"_s);

    // A listed machine is told of the sheet, and its refusal leaves the lines at 0. When the
    // machine is not listed no event is sent, so the answer -3 plays no part and the lines move.
    const struct
    {
        bool listed;
        int answer;
        const char* routes;
        const char* message;
        int events;
    } cases[] = {{true, 0, "9,9,0", "成功转了 2条记录到9.外部包药机", 1}, {true, -3, "0,0,0", "修改包药机失败！", 1},
        {false, -3, "9,9,0", "成功转了 2条记录到9.外部包药机", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routes);
        // The lines go back to machine 0, so an expected "0,0,0" cannot come from the case before.
        testDb->Exec(u"update YF_YZYPSQ set BYTJ00 = '0' where CKDH00 = '98500040'"_sql);
        machineListed = c.listed;
        machineAnswer = c.answer;
        events.clear();
        GoToSheet(w, u"98500040"_s);
        Tick(w, {9890, 9891});
        prompter.Reset();
        prompter.Push({PromptButton::Ok, {}, 1, {}});
        w->btnGBYJ->click();
        EXPECT_EQ(Shown().last(), QString::fromUtf8(c.message));
        EXPECT_EQ(Value(routes), QString::fromLatin1(c.routes));
        EXPECT_EQ(events.size(), c.events);
        if (c.events) {
            EXPECT_EQ(events.value(0), u"98500040"_s);
        }
    }
}

TEST_F(SheetRemakeTest, TheLineTickButtonTicksOnlyTheLinesThroughTheGridsFilter)
{
    MakeSheet(u"98500050"_s);
    MakeLine(9895, u"98500050"_s, 70001);
    MakeLine(9896, u"98500050"_s, 70003);
    TfrmYF_BYDCZ* w = OpenRemake();
    GoToSheet(w, u"98500050"_s);
    // A filter that would break a statement if it were spliced into SQL.
    w->qryBYDMX->SetFilter(u"BRXM00='周五'"_s);
    w->qryBYDMX->SetFiltered(true);
    w->btnQXQQ->click();
    // The filter is lifted before the ticks are read, so both lines are compared, including the
    // one it had hidden.
    w->qryBYDMX->SetFiltered(false);
    EXPECT_EQ(Column(w->qryBYDMX, u"FLAG00"_s), (QStringList {u"0"_s, u"1"_s}));
    EXPECT_EQ(w->btnQXQQ->text(), u"全弃"_s);
    w->btnQXQQ->click();
    EXPECT_EQ(Column(w->qryBYDMX, u"FLAG00"_s), (QStringList {u"0"_s, u"0"_s}));
}

// A ward of the lookup edit, typed by its pinyin initials or its code and Enter, is chosen: the tree and the
// list hold only its sheets, so a reprint takes one of them.
TEST_F(SheetRemakeTest, AWardTypedIntoTheWardEditAndEnterListsOnlyItsSheets)
{
    MakeSheet(u"98500001"_s);
    MakeLine(9850, u"98500001"_s);
    MakeSheet(u"98500002"_s);
    MakeLine(9851, u"98500002"_s);
    // MakeSheet puts each sheet in ward 301, so the second is moved to 302. Only the sheet changes
    // while its line keeps 301, so the listing has to go by the sheet's ward.
    testDb->Exec(u"update YF_YPCKD0 set CKBMBH = 302 where CKDH00 = '98500002'"_sql);
    const struct
    {
        QString typed;
        QString ward, sheets;
    } cases[] = {
        {u"wkbq"_s, u"302"_s, u"98500002"_s},
        {u"302"_s, u"302"_s, u"98500002"_s},
        {u"nkbq"_s, u"301"_s, u"98500001"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto* w = OpenRemake();
        // Without a ward the tree opens on the first, 301.
        ASSERT_EQ(Column(w->qryBYD, u"CKDH00"_s), QStringList {u"98500001"_s});
        w->activateWindow();
        w->IEdtBQ->setFocus();
        // Focus arrives through the event loop. Without this step the typed keys could miss the
        // edit.
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w->IEdtBQ);
        TypeAndEnter(c.typed);
        // The fifth value of the chosen row is the ward's code, whether it was found by initials
        // or by code.
        EXPECT_EQ(w->IEdtBQ->ResultValues.value(4), c.ward);
        EXPECT_EQ(w->cxtwBYD->Nodes().size(), 2); // the pharmacy and the ward
        EXPECT_EQ(Column(w->qryBYD, u"CKDH00"_s), QStringList {c.sheets});
        w->CloseForm();
    }
}

// A key typed into the ward edit after its ward was chosen leaves the ward: 刷新 then lists every ward.
TEST_F(SheetRemakeTest, AKeyTypedAfterTheWardWasChosenLeavesIt)
{
    MakeSheet(u"98500001"_s);
    MakeLine(9850, u"98500001"_s);
    MakeSheet(u"98500002"_s);
    MakeLine(9851, u"98500002"_s);
    testDb->Exec(u"update YF_YPCKD0 set CKBMBH = 302 where CKDH00 = '98500002'"_sql);
    auto* w = OpenRemake();
    w->activateWindow();
    w->IEdtBQ->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w->IEdtBQ);
    TypeAndEnter(u"wkbq"_s);
    ASSERT_EQ(w->IEdtBQ->ResultValues.value(4), u"302"_s);
    ASSERT_EQ(w->cxtwBYD->Nodes().size(), 2);

    // A single "n" without Enter chooses no new ward; the key alone has to clear the old choice.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, u"n"_s);
    QApplication::sendEvent(w->IEdtBQ, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_N, Qt::NoModifier, u"n"_s);
    QApplication::sendEvent(w->IEdtBQ, &release);
    QCoreApplication::processEvents();
    // The choice is already gone before the refresh, which then rebuilds the tree without a ward,
    // from two nodes to three.
    EXPECT_TRUE(w->IEdtBQ->ResultValues.isEmpty());
    w->RefreshClick();
    EXPECT_EQ(w->cxtwBYD->Nodes().size(), 3); // the pharmacy, 301 and 302
    w->CloseForm();
}

} // namespace
