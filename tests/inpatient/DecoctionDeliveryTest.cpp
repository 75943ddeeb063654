// The query page of the decoction window: the inpatient registration by ward, the outpatient registration
// of ticked bags, the work lists the reports read, labels, summary labels, the delivery sheet by copies,
// 保存, the spoken check-off, and two rooms registering the same bags.

#include "DecoctionSuite.h"
#include "HandlerGuard.h"
#include "TestPaths.h"
#include "UnitYK_DYFS00.h"
#include "uDecoctionDelivery.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {

// Drives the decoction window and TDecoctionDelivery against the test database and checks the rows
// written, the reports sent out and the messages kept by prompter. Tests either click through an
// opened form, whose output Reports() returns, or call the delivery class directly with Recorder()
// as its printer, which reads the work list while it is still filled. testDb builds the records
// and reads the results, while the module writes on connection, so many tests end by checking that
// no transaction stays open there. printed and lists grow together, one entry for each recorded
// report.
class DecoctionDeliveryTest : public DecoctionSuite
{
protected:
    // The lookup hangs on the Enter key, so setting the text alone would tick nothing.
    void ScanBag(TfrmYF_ZYDJDJ* form, const QString& barcode)
    {
        form->edtLocTXM_CX->setText(barcode);
        PressEnter(form->edtLocTXM_CX);
    }
    // Gives every row as record/split in number order, such as 7601/76011, with 0 as the split of
    // an outpatient bag. A bag registered twice shows as two equal pairs, and an empty table gives
    // an empty string instead of null.
    QString Registrations() const
    {
        return testDb->Scalar(u"select coalesce(string_agg(JYDH00 || '/' || BQCFID, ',' order by JYDH00, BQCFID), '')"
                              " from YF_ZYSYXX"_sql);
    }
    // Counts registration numbers, not rows: three rows under two numbers give 2.
    QString Numbers() const { return testDb->Scalar(u"select count(distinct SYDJID) from YF_ZYSYXX"_sql); }
    // A printer that records the report and the work list it reads through the module's connection.
    TDecoctionDelivery::Printer Recorder()
    {
        // The function holds a pointer to the fixture and fills its lists, so it may be used only
        // while the test is running.
        return [this](int report, const QString& params) {
            printed << QString::number(report) + u' ' + params;
            // Each work-list row becomes id:date:name, with nulls as empty text, so a bag without
            // a name reads as 7702, the date and a closing colon. Reading on the module's own
            // connection also shows rows it has not committed yet.
            Query rows(u"select coalesce(string_agg(YZID00 || ':' || coalesce(YYRQ00, '') || ':' || "
                       "coalesce(YPMC00, ''), ',' order by YZID00), '') from YF_YZYPSQ_TEMP where ID0000 = "
                       "cast(:ID as numeric)"_sql,
                connection);
            // The work list's number is the first parameter of report 13 and the last one of the
            // other reports recorded here, as in 0|1|x followed by the number.
            rows.ParamByName(u"ID"_s).SetAsString(params.section(u'|', report == 13 ? 0 : -1, report == 13 ? 0 : -1));
            rows.Open();
            lists << rows.Fields(0).AsString();
        };
    }
    QStringList printed;
    QStringList lists;
};

// Registers by ward through the whole window: one number and one printed register for each ward,
// then a second attempt on the same records that must change nothing.
TEST_F(DecoctionDeliveryTest, ThreeInpatientRecordsOfTwoWardsAreRegisteredUnderTwoNumbersWithARegisterEach)
{
    Record({.no = 7601, .level = 5, .kind = u"1"_s, .ward = 301, .split = 76011});
    Record({.no = 7602, .level = 5, .kind = u"1"_s, .ward = 301, .split = 76021});
    Record({.no = 7603, .level = 5, .kind = u"1"_s, .ward = 302, .split = 76031});
    // This one gets neither an inpatient kind nor a ward, so the inpatient list below must leave
    // it out.
    Record({.no = 7604, .level = 5});
    TfrmYF_ZYDJDJ* form = Open();
    QueryPage(form, u"住院"_s);
    ASSERT_EQ(Rows(form->QueryMXBQ1_CX), (QStringList {u"7601"_s, u"7602"_s, u"7603"_s}));
    // Another window's work, not yet committed on the shared connection.
    connection->Execute(u"update YF_JYXXB0 set BZ0000 = '另一窗口' where JYDH00 = 7604"_sql);
    form->btnSelectAll->click();
    form->cxBtSYPrint->click();

    EXPECT_TRUE(prompter.Log().empty()) << Shown().join(u'\n').toStdString();
    EXPECT_EQ(Registrations(), u"7601/76011,7602/76021,7603/76031"_s);
    EXPECT_EQ(Numbers(), u"2"_s);
    // With two numbers in all, one shared by 7601 and 7602 leaves the other to 7603, so the
    // numbers follow the wards 301 and 302.
    EXPECT_EQ(testDb->Scalar(u"select count(distinct SYDJID) from YF_ZYSYXX where JYDH00 in (7601, 7602)"_sql), u"1"_s);
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 2);
    const QString head = u"11 P|1|1|"_s;
    // Only the fixed start and the end of the parameters are compared: the date and the ward close
    // the line, and what lies between them is left open.
    EXPECT_TRUE(reports[0].startsWith(head) && reports[0].endsWith(u'|' + Today() + u"|301"_s))
        << reports[0].toStdString();
    EXPECT_TRUE(reports[1].startsWith(head) && reports[1].endsWith(u'|' + Today() + u"|302"_s))
        << reports[1].toStdString();
    // The work-list rows serve just the print, so none may remain once the registers are out.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_YZYPSQ_TEMP"_sql), u"0"_s);
    // The other window's pending change must neither be rolled back by the registration nor be
    // left hanging in an open transaction.
    EXPECT_EQ(Column(7604, u"BZ0000"_s), u"另一窗口"_s);
    EXPECT_FALSE(connection->InTransaction());
    // The registered records leave the unregistered list; among the registered ones nothing is left to do.
    EXPECT_TRUE(Rows(form->QueryMXBQ1_CX).isEmpty());
    form->chk_ysydj->click();
    ASSERT_EQ(form->QueryMXBQ1_CX->RecordCount(), 3);
    EXPECT_EQ(form->btnSelectAll->text(), u"全弃(&C)"_s);
    // The button already reads 全弃 here, so the rows are selected through the grid.
    form->cxGrid_ZYDJ1_CX->selectAll();
    form->cxBtSYPrint->click();
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().back().request.text, u"所选记录已送药登记过，请使用送药登记补打进行打印"_s)
        << Shown().join(u',').toStdString();
    // The refusal must come before any write or print: the same three rows and the same two
    // reports as before.
    EXPECT_EQ(Registrations(), u"7601/76011,7602/76021,7603/76031"_s);
    EXPECT_EQ(Reports().size(), 2);
}

// An order of ward 301 that also has a split for full-delivery ward 302 appears once in each
// group, and registering the first row must bring in the second.
TEST_F(DecoctionDeliveryTest, AFullDeliveryWardListsApartAndTakesItsSplitAlong)
{
    // Makes 302 and 303 the full-delivery wards of pharmacy 402; 301 stays an ordinary ward.
    testDb->Exec(
        u"update BM_TYZD00 set MC0000 = '302,303' where ZDMC00 = '中药代煎_需要全送病区部门' and BH0000 = '402'"_sql);
    Record({.no = 7621, .level = 5, .kind = u"1"_s, .ward = 301, .split = 76211});
    // A second split of the same order, for another ward than the order's own, is what makes 7621
    // show up twice.
    testDb->Exec(u"insert into BQ_YZCFMX (ID0000, YZID00, BQBMBH) values (76212, 7621, 302)"_sql);
    Record({.no = 7622, .level = 5, .kind = u"1"_s, .ward = 301, .split = 76221});
    TfrmYF_ZYDJDJ* form = Open();
    QueryPage(form, u"住院"_s);
    // The other wards' group first, then the full-delivery wards'.
    ASSERT_EQ(Rows(form->QueryMXBQ1_CX), (QStringList {u"7621"_s, u"7622"_s, u"7621"_s}));
    // The third row must be the split 76212 itself, not a repeat of 76211.
    EXPECT_EQ(form->QueryMXBQ1_CX->AsStringAt(2, form->QueryMXBQ1_CX->FieldIndex(u"ID0000"_s)), u"76212"_s);
    // Only the order's own ward is chosen; its split to the full-delivery ward goes with it.
    form->cxGrid_ZYDJ1_CX->selectRow(0);
    form->cxBtSYPrint->click();
    EXPECT_EQ(Registrations(), u"7621/76211,7621/76212"_s);
    // Numbers are given by the ward of the split, so one order takes two of them here although it
    // prints a single register.
    EXPECT_EQ(Numbers(), u"2"_s);
    EXPECT_EQ(Reports().size(), 1); // the register goes by the record's own ward
}

TEST_F(DecoctionDeliveryTest, AChosenWardLimitsTheList)
{
    Record({.no = 7631, .level = 5, .kind = u"1"_s, .ward = 301, .split = 76311});
    Record({.no = 7632, .level = 5, .kind = u"1"_s, .ward = 302, .split = 76321});
    TfrmYF_ZYDJDJ* form = Open();
    QueryPage(form, u"住院"_s);
    ASSERT_EQ(form->QueryMXBQ1_CX->RecordCount(), 2);
    // A key typed into the ward box opens the picker. sendEvent delivers it at once, so the picker
    // can be checked on the next line.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, u"w"_s);
    QCoreApplication::sendEvent(form->cxTEd_BQMC00, &typed);
    ASSERT_FALSE(form->IptEdtSQKS->isHidden());
    // Fills in what the picker would return for a chosen ward; the first value is the name that
    // ends up in the box.
    form->IptEdtSQKS->ResultValues = {u"外科病区"_s, u"302"_s, u"302"_s, u"WKBQ"_s, QString()};
    // Leaving the picker must run the query by itself, since no refresh is clicked before the list
    // is checked.
    Q_EMIT form->IptEdtSQKS->editingFinished();
    EXPECT_EQ(form->cxTEd_BQMC00->text(), u"外科病区"_s);
    EXPECT_EQ(Rows(form->QueryMXBQ1_CX), QStringList {u"7632"_s});
    // A blank ward box lists every ward again.
    form->cxTEd_BQMC00->clear();
    form->TBtnRefresh->click();
    EXPECT_EQ(form->QueryMXBQ1_CX->RecordCount(), 2);
}

// Level 4 is a record not yet dispensed, which may be registered only after a question; the answer
// No must leave neither rows nor a report.
TEST_F(DecoctionDeliveryTest, AnUncheckedRecordAsksFirstAndNoWritesNothing)
{
    Record({.no = 7611, .level = 4, .kind = u"1"_s, .ward = 301, .split = 76111});
    TfrmYF_ZYDJDJ* form = Open();
    QueryPage(form, u"住院"_s);
    ASSERT_EQ(form->QueryMXBQ1_CX->RecordCount(), 1);
    form->btnSelectAll->click();
    // The answer is queued beforehand because the question is put and answered inside the click.
    prompter.PushButton(PromptButton::No);
    form->cxBtSYPrint->click();
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.text, u"所选记录存在未做发药的记录，是否继续"_s);
    EXPECT_EQ(Registrations(), QString());
    EXPECT_TRUE(Reports().isEmpty());
}

// Covers the outpatient way in two passes: scanned bags through the window, then a direct call
// whose printer looks into the work list.
TEST_F(DecoctionDeliveryTest, TickedBagsAreRegisteredUnderOneNumberWithTheirWorkList)
{
    for (int no : {7701, 7702, 7703})
        Record({.no = no, .level = 5});
    TfrmYF_ZYDJDJ* form = Open();
    // Sound is switched off, as this test deals with ticks and rows and needs no speech.
    form->cxCB_Sound->setChecked(false);
    QueryPage(form, u"门诊"_s);
    ASSERT_EQ(form->QueryMXBQ1_CX->RecordCount(), 3);
    ScanBag(form, Barcode({.no = 7701}));
    ScanBag(form, Barcode({.no = 7703}));
    ScanBag(form, Barcode({.no = 7703})); // a bag scanned twice counts twice
    EXPECT_EQ(form->cxLb_ZDS_CX->text(), u"3"_s);
    form->cxBtSY->click();
    // The counter says 3 for three scans, yet 7703 gets a single row: repeats count on the screen
    // but not in the registration.
    EXPECT_EQ(Registrations(), u"7701/0,7703/0"_s);
    EXPECT_EQ(Numbers(), u"1"_s);
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(u"10 P|0|1|"_s)) << reports[0].toStdString();
    EXPECT_FALSE(connection->InTransaction());

    // The list the register reads holds the registered bags while it prints, and is gone after.
    Record({.no = 7704, .level = 5});
    // Called without the form, so that Recorder() sees the work list at the moment of printing.
    // The number of that list is appended to the given parameters.
    TDecoctionDelivery(Recorder()).RegisterOutpatient({u"7702"_s, u"7704"_s}, {u"7702"_s, u"7704"_s}, u"0|1|x"_s);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith(u"10 0|1|x|"_s));
    EXPECT_EQ(lists, QStringList {u"7702:"_s + Today() + u":,7704:"_s + Today() + u':'});
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_YZYPSQ_TEMP"_sql), u"0"_s);
    // The second call adds its two bags to those registered before and touches none of them.
    EXPECT_EQ(Registrations(), u"7701/0,7702/0,7703/0,7704/0"_s);
}

// A database error in the middle of a registration must reach the user as one error message, with
// no row, no print and no open transaction left behind.
TEST_F(DecoctionDeliveryTest, AFailedRegistrationIsShownAndLeavesNothing)
{
    Record({.no = 7721, .level = 5});
    // A list the database cannot read as numbers fails the registration's statement.
    EXPECT_FALSE(RunGuarded([&] {
        // The bag in the first list is valid; the x in the second one makes the statement fail.
        // RunGuarded shows the error and returns false.
        TDecoctionDelivery(Recorder()).RegisterOutpatient({u"7721"_s}, {u"7721"_s, u"x"_s}, u"0|1|x"_s);
    }));
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Error);
    EXPECT_EQ(Registrations(), QString());
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_FALSE(connection->InTransaction());
}

// Labels for two records go out as one report, and the print count of each record rises by exactly
// one.
TEST_F(DecoctionDeliveryTest, DeliveryLabelsPrintAndCountOnce)
{
    for (int no : {7711, 7712})
        Record({.no = no, .level = 5});
    TfrmYF_ZYDJDJ* form = Open();
    QueryPage(form, u"门诊"_s);
    form->btnSelectAll->click();
    form->cxBtSYBQ->click();
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 1);
    // The label run's number differs each time, so it is taken from the report's first parameter
    // and then used to find the rows stored under it.
    const QString id = reports[0].section(u'|', 1, 1);
    EXPECT_EQ(reports[0], u"13 P|"_s + id + u"|0|0|"_s);
    // Records start without a print, so 1 means that one run was counted once, not once per label
    // or per report.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(JYDH00 || ':' || DYCS00, ',' order by JYDH00) from YF_JYXXB0"_sql),
        u"7711:1,7712:1"_s);
    EXPECT_EQ(
        testDb->Scalar(u"select string_agg(JYDH00 || '', ',' order by JYDH00) from YF_ZYDJBQ where ID0000 = :ID"_sql,
            {{u"ID"_s, id}}),
        u"7711,7712"_s);
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(DecoctionDeliveryTest, FreeLabelsTakeTheirCountAsAWholeNumber)
{
    struct Case
    {
        // count is the text handed in, list the work list expected at print time, and shown the
        // messages in their order.
        QString count;
        QString list;
        QStringList shown;
    };
    // A count of 3 gives three equal rows with order number 0 and no date. A count of 0 still
    // prints, with an empty list. Text that is no whole number is refused before the name is even
    // asked for, so its only message is the refusal.
    const QList<Case> cases {
        {u"3"_s, u"0::中药代煎液,0::中药代煎液,0::中药代煎液"_s, {u"请输入或选择要打印的标签药品名称"_s}},
        {u"abc"_s, {}, {u"\"abc\"不是有效的整数,请检查自定义标签打印个数"_s}},
        {u"0"_s, QString(), {u"请输入或选择要打印的标签药品名称"_s}},
    };
    for (const Case& c : cases) {
        prompter.Reset();
        printed.clear();
        lists.clear();
        // The label name is typed into a prompt, so its answer has to wait there before the call.
        prompter.PushText(u"中药代煎液"_s);
        TDecoctionDelivery(Recorder()).PrintFreeLabels(c.count);
        QStringList shown;
        for (const auto& s : prompter.Log())
            shown << s.request.text;
        EXPECT_EQ(shown, c.shown) << c.count.toStdString();
        if (c.count == u"abc"_s) {
            EXPECT_TRUE(printed.isEmpty());
            continue;
        }
        ASSERT_EQ(printed.size(), 1) << c.count.toStdString();
        // Free labels use the same report 13 as the delivery labels but end in 9, where those have
        // 0 and an empty last field.
        EXPECT_TRUE(printed[0].startsWith(u"13 "_s) && printed[0].endsWith(u"|0|9"_s)) << printed[0].toStdString();
        EXPECT_EQ(lists, QStringList {c.list});
    }
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_YZYPSQ_TEMP"_sql), u"0"_s);
}

TEST_F(DecoctionDeliveryTest, SummaryLabelsNameEachRegistrationOnce)
{
    for (int no : {7801, 7802, 7803, 7804})
        Record({.no = no, .level = 5});
    // Writes the registrations directly to fix their numbers: 502 covers 7801 and 7803, 501 covers
    // 7802 and 7804. Passing through the numbers in turn, a check for repeats against the previous
    // row alone would name them twice.
    testDb->Exec(u"insert into YF_ZYSYXX (SYDJID, JYDH00, BQCFID, BQBMBH, MZZYBZ, SYDJRQ, SYDJSJ, SYDJR0) values"
                 " (502, 7801, 0, 101, '0', :D, '09:00:00', 1011), (501, 7802, 0, 101, '0', :D, '09:00:00', 1011),"
                 " (502, 7803, 0, 101, '0', :D, '09:00:00', 1011), (501, 7804, 0, 101, '0', :D, '09:00:00', 1011)"_sql,
        {{u"D"_s, Today()}});
    TfrmYF_ZYDJDJ* form = Open();
    QueryPage(form, u"门诊"_s, form->chk_ysydj);
    ASSERT_EQ(form->QueryMXBQ1_CX->RecordCount(), 4);
    form->btnSelectAll->click();
    form->btn_HZBQ->click();
    // Four selected rows give two numbers, and these are not put in ascending order.
    EXPECT_EQ(Reports(), QStringList {u"31 P|502,501"_s});
}

TEST_F(DecoctionDeliveryTest, TheDeliverySheetPrintsOncePerCopy)
{
    TfrmYF_ZYDJDJ* form = Open();
    // Reports() keeps what was printed earlier in the test, so the case of 0 copies has to come
    // first for the count of 3 to be right.
    for (const auto& [copies, expected] : {std::pair {u"0"_s, 0}, std::pair {u"3"_s, 3}}) {
        // The click below does not return until the dialog is closed, so the answer must be
        // scheduled before it; the timer then fires inside the dialog's own event loop.
        QTimer::singleShot(0, [copies] {
            auto* dialog = qobject_cast<TfrmYK_DYFS00*>(QApplication::activeModalWidget());
            // A failed ASSERT here leaves just this function, not the test.
            ASSERT_NE(dialog, nullptr);
            dialog->edt_DYFS->setText(copies);
            dialog->btn_QR->click();
        });
        form->btnDJSYD->click();
        EXPECT_EQ(Reports().size(), expected) << copies.toStdString();
        for (const QString& report : Reports())
            EXPECT_EQ(report, u"19 P"_s);
    }
}

TEST_F(DecoctionDeliveryTest, SaveWritesReasonsAndFullDeliveryAndCommitsBeforeItsMessage)
{
    Record({.no = 7901, .level = 5});
    TfrmYF_ZYDJDJ* form = Open();
    QueryPage(form, u"门诊"_s);
    ASSERT_EQ(form->QueryMXBQ1_CX->RecordCount(), 1);
    // Post keeps the edit in the dataset only; the database gets it when 保存 is clicked.
    form->QueryMXBQ1_CX->Edit();
    form->QueryMXBQ1_CX->FieldByName(u"BZ0000"_s).SetAsString(u"病区无人接收"_s);
    form->QueryMXBQ1_CX->FieldByName(u"SFQS00"_s).SetAsString(u"1"_s);
    form->QueryMXBQ1_CX->Post();
    prompter.PushButton(PromptButton::Ok);
    form->TBtnSave->click();
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.text, u"修改“不送原因”成功！"_s);
    EXPECT_EQ(Column(7901, u"BZ0000"_s) + u'/' + Column(7901, u"SFQS00"_s), u"病区无人接收/1"_s);
    // After saving, the dataset must hold no pending change, or a later save would write the same
    // edit again.
    EXPECT_FALSE(form->QueryMXBQ1_CX->UpdatesPending());
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(DecoctionDeliveryTest, NotesAreSavedTogetherOrNotAtAll)
{
    Open(); // the module's data module, on whose connection the notes are written
    Record({.no = 7902, .level = 5});
    Record({.no = 7903, .level = 5});
    // Puts both records into one text as reason/flag, so a single comparison shows whether either
    // of them changed.
    const auto notes = [&]() -> QString {
        return Column(7902, u"BZ0000"_s) + u'/' + Column(7902, u"SFQS00"_s) + u';' + Column(7903, u"BZ0000"_s) + u'/'
            + Column(7903, u"SFQS00"_s);
    };
    const QString before = notes();
    // Record 7999 does not exist, so the second note fails after 7902 has had its turn, and the
    // note of 7902 must be undone with it. Each entry is number, flag, reason.
    EXPECT_THROW(
        TDecoctionDelivery::SaveNotes({{u"7902"_s, u"1"_s, u"病区无人接收"_s}, {u"7999"_s, u"1"_s, u"无"_s}}), DbError);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(notes(), before);
    TDecoctionDelivery::SaveNotes({{u"7902"_s, u"1"_s, u"病区无人接收"_s}, {u"7903"_s, u"0"_s, u"病人出院"_s}});
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(notes(), u"病区无人接收/1;病人出院/0"_s);
}

// A listed bag is ticked and its count spoken. An inpatient bag scanned on the outpatient list is
// not counted: the voice asks for a check and the labels name where it belongs.
TEST_F(DecoctionDeliveryTest, CheckingOffSpeaksTheCountAndAsksToCheckAStrangeBag)
{
    Record({.no = 7911, .level = 5});
    Record({.no = 7912, .level = 5, .kind = u"1"_s, .ward = 302, .split = 79121});
    const QString exchange = folder.filePath(u"speech"_s);
    QDir().mkpath(exchange);
    host.SetSetting(u"OTHER"_s, u"SPEAKDIR"_s, exchange);
    host.SetSetting(u"OTHER"_s, u"SPEAKEXE"_s, QString(yftest::BinDir() + QStringLiteral("/Speak")));
    // The speech settings must be in the host context before the window is opened and the first
    // bag scanned.
    HostContext = host.Context();
    TfrmYF_ZYDJDJ* form = Open();
    QueryPage(form, u"门诊"_s);
    const QString transcript = folder.filePath(u"Speak.transcript.txt"_s);
    // Speech comes from a separate program, so its transcript is polled, up to 100 times with 50
    // ms between, about five seconds. It returns as soon as enough lines are there; running out of
    // time gives an empty list, which fails the comparison.
    auto spoken = [&](int lines) {
        for (int i = 0; i < 100; ++i) {
            QFile file(transcript);
            if (file.open(QIODevice::ReadOnly)) {
                const QStringList said = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
                if (said.size() >= lines)
                    return said;
            }
            Wait(50);
        }
        return QStringList();
    };
    ScanBag(form, Barcode({.no = 7911}));
    EXPECT_EQ(spoken(1), QStringList {u"1"_s});
    EXPECT_EQ(form->QueryMXBQ1_CX->FieldByName(u"SFXZ00"_s).AsString(), u"Y"_s);
    Wait(200);
    ScanBag(form, Barcode({.no = 7912, .kind = u"1"_s}));
    EXPECT_EQ(spoken(2), (QStringList {u"1"_s, u"请核对"_s}));
    EXPECT_EQ(form->lb_BQ_CX->text(), u"外科病区"_s);
    EXPECT_EQ(form->lb_PC_CX->text(), u"住院"_s);
    // The strange bag leaves the count at 1.
    EXPECT_EQ(form->cxLb_ZDS_CX->text(), u"1"_s);
}

TEST_F(DecoctionDeliveryTest, TwoRoomsRegisteringTheSameBagsRegisterThemOnce)
{
    Record({.no = 7921, .level = 5});
    // The other room has registered the bag and not yet committed when this room registers it too.
    std::atomic<bool> held = false;
    // Plays the other room on a connection of its own, since two transactions are needed to make
    // one wait for the other.
    std::thread other([&] {
        auto db = testDb->Connect();
        Transaction tx(db.get());
        db->Execute(u"insert into YF_ZYSYXX (SYDJID, JYDH00, BQCFID, BQBMBH, MZZYBZ, SYDJR0) values (900, 7921, 0, 101,"
                    " '0', 1012)"_sql);
        held = true;
        // Keeps the row uncommitted long enough for this room's registration to run into it.
        QThread::msleep(400);
        tx.Commit();
    });
    // Starting before the other insert is done would let this room win and turn the expected
    // result around.
    while (!held)
        std::this_thread::yield();
    TDecoctionDelivery(Recorder()).RegisterOutpatient({u"7921"_s}, {u"7921"_s}, u"0|1|x"_s);
    other.join();
    // A second registration would add its own number after 900 in this text.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(SYDJID || '', ',') from YF_ZYSYXX where JYDH00 = 7921"_sql), u"900"_s);
    EXPECT_FALSE(connection->InTransaction());
}

} // namespace
