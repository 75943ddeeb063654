// The external prescription window: the list, dispensing through the procedure, the decoction sent to the
// service, the decoction confirmation and the automatic print on the timer.

#include "UnitYF_WBCFFY.h"
#include "WBCFSuite.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "Timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

// Runs the external prescription window against the test database, a scripted decoction service
// and a recording print library. Tests create rows in chosen states, list them by state, date or
// number, select one and press a button or let the timer tick. Dispensing moves a row to state 2,
// after which it can be sent for decoction and confirmed, while the automatic print moves waiting
// rows to state 7. Results are read through testDb, which sees committed work, and the calls to
// the service are also compared with the day's log.
class WBCFFYTest : public WBCFSuite
{
protected:
    TfrmYF_WBCFFY* Window()
    {
        auto* form = Open<TfrmYF_WBCFFY>();
        // The timer is tested on its own; here it never ticks between the steps of a test.
        form->ckRefresh->setChecked(false);
        return form;
    }
    // The loop leaves the query behind its last row; Select must follow before a button that works
    // on the current row.
    static QStringList Listed(TfrmYF_WBCFFY* form)
    {
        QStringList keys;
        Query* q = form->qryWBCF00;
        for (q->First(); !q->Eof(); q->Next())
            keys << q->FieldByName(u"LSH000"_s).AsString();
        return keys;
    }
    // The window's buttons act on the current row, which this sets. A failed assertion ends the
    // helper but not the calling test.
    static void Select(TfrmYF_WBCFFY* form, int lsh) { ASSERT_TRUE(form->qryWBCF00->Locate(u"LSH000"_s, {lsh})); }
    // Reads the log named after today's date. A file that does not exist gives an empty text, so
    // an empty result also stands for nothing logged.
    QString DecoctionLog() const
    {
        QFile file(HostFile(u"代煎LOG/"_s + Today() + u".txt"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Each line carries the writer's one stamp, then a blank and its text: no second time run into the first.
    static void StampedOnce(const QString& log)
    {
        // After the stamp and one blank, the lookahead rejects a second date written with dots or
        // dashes, and \S rejects a second blank. An empty log has no lines and passes.
        static const QRegularExpression line(
            u"^\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3} (?!\\d{4}[.-]\\d{2}[.-]\\d{2})\\S"_s);
        for (const QString& text : log.split(u"\r\n"_s, Qt::SkipEmptyParts))
            EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
    }
};

TEST_F(WBCFFYTest, TheListFollowsStateDatesAndTheTypedNumber)
{
    // Rows 1 to 6 carry a different state each, or share one date at least, so a filter shows
    // itself by the rows it keeps. Row 7 repeats state 1 three days back to test the dates.
    Rx(1, u"0"_s);
    Rx(2, u"1"_s);
    Rx(3, u"7"_s);
    Rx(4, u"2"_s);
    Rx(5, u"3"_s);
    Rx(6, u"6"_s);
    Rx(7, u"1"_s, QDate::currentDate().addDays(-3).toString(u"yyyyMMdd"_s));
    testDb->Exec(u"update YF_WBCFB0 set CFLSH0 = 'WB''2' where LSH000 = 2"_sql);
    TfrmYF_WBCFFY* form = Window();
    // The first list entry stands for not yet dispensed and takes in states 0, 1 and 7. Row 7 has
    // such a state but is too old for the starting date.
    EXPECT_EQ(Listed(form), (QStringList {u"1"_s, u"2"_s, u"3"_s}));

    // State is the index in the state box: 1, 2 and 3 pick the database states 2, 3 and 6, and 4
    // takes all. Going three days back adds row 7. A typed number is trimmed and its apostrophe
    // taken literally, so " WB'2 " finds row 2, while the last text is compared as one number and
    // matches no row.
    const struct
    {
        int state;
        QString number;
        int daysBack;
        QStringList expected;
    } cases[] = {
        {1, {}, 0, {u"4"_s}},
        {2, {}, 0, {u"5"_s}},
        {3, {}, 0, {u"6"_s}},
        {4, {}, 0, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}},
        {4, {}, 3, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s}},
        {0, u" WB'2 "_s, 0, {u"2"_s}},
        {0, u"WB1' or '1'='1"_s, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        form->cbb_1->setCurrentIndex(c.state);
        form->EditCFLSH0->setText(c.number);
        form->StartDate->setDate(QDate::currentDate().addDays(-c.daysBack));
        form->TBtRefresh->click();
        EXPECT_EQ(Listed(form), c.expected);
    }
    EXPECT_TRUE(prompter.Log().empty());
}

TEST_F(WBCFFYTest, DispensingAChargedRowCommitsItsDispenserAndLeavesF3DisabledOnIt)
{
    Rx(21, u"1"_s);
    TfrmYF_WBCFFY* form = Window();
    Select(form, 21);
    EXPECT_TRUE(form->TBtnAdd->isEnabled());
    // The first answer closes the success message and the second agrees to printing the slip.
    prompter.PushButton(PromptButton::Ok);
    prompter.PushButton(PromptButton::Yes);
    int key = Qt::Key_F3;
    form->FormKeyDown(key, Qt::NoModifier);
    // The handler takes the key by reference and sets it to 0 once it has used it. Further down,
    // with the button disabled, the key comes back unchanged.
    EXPECT_EQ(key, 0);

    ASSERT_EQ(Shown(), (QStringList {u"发药成功！"_s, u"是否打印发药单！"_s}));
    // Another workstation sees the dispensing.
    EXPECT_EQ(testDb->Scalar(u"select CFZT00 || '/' || FYR000 || '/' || FYRQ00 from YF_WBCFB0 where LSH000 = 21"_sql),
        u"2/1001/"_s + Today());
    EXPECT_FALSE(testDb->Scalar(u"select FYSJ00 from YF_WBCFB0 where LSH000 = 21"_sql).isEmpty());
    EXPECT_FALSE(connection->InTransaction());
    // The slip was printed; a dispensed prescription keeps its state.
    EXPECT_EQ(Reports(), QStringList {u"12 P|21"_s});
    // Printing from here must not move the row to 7, as the automatic print does with waiting
    // rows.
    EXPECT_EQ(State(21), u"2"_s);
    // It left the undispensed list; listed as dispensed, F3 is off and does nothing.
    EXPECT_TRUE(Listed(form).isEmpty());
    form->cbb_1->setCurrentIndex(1);
    form->TBtRefresh->click();
    ASSERT_EQ(Listed(form), QStringList {u"21"_s});
    EXPECT_FALSE(form->TBtnAdd->isEnabled());
    key = Qt::Key_F3;
    form->FormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, int(Qt::Key_F3));
    // Still the two boxes of the first dispensing, so the second key press showed nothing.
    EXPECT_EQ(Shown().size(), 2);
}

TEST_F(WBCFFYTest, ARefusedDispensingShowsTheProceduresReasonAndRollsBack)
{
    Rx(31, u"1"_s);
    TfrmYF_WBCFFY* form = Window();
    // Selected first, so the window goes on showing the row as charged. Of the two updates below,
    // the other session's has to come before the pending one, which holds the row until the
    // rollback.
    Select(form, 31);
    // Meanwhile another workstation voids it.
    testDb->Exec(u"update YF_WBCFB0 set CFZT00 = '3' where LSH000 = 31"_sql);
    // Work left pending on the shared connection goes with the rollback.
    connection->Execute(u"update YF_WBCFB0 set JYFABZ = 'pending' where LSH000 = 31"_sql);
    // The button is still enabled for the outdated row, and the procedure finds the real state.
    form->TBtnAdd->click();

    ASSERT_EQ(prompter.Log().size(), 1u);
    const auto& shown = prompter.Log().front();
    EXPECT_EQ(shown.request.kind, PromptKind::Error);
    EXPECT_EQ(shown.request.text, u"出错!"_s);
    EXPECT_TRUE(shown.request.detail.contains(u"该外部处方不是未发药状态,不能发药!"_s))
        << shown.request.detail.toStdString();
    EXPECT_FALSE(connection->InTransaction());
    // Reads as state 3 from the other workstation, no pending mark and no dispensing date: the
    // rollback removed this session's work and left the other's.
    EXPECT_EQ(
        testDb->Scalar(u"select CFZT00 || nvl(JYFABZ, '-') || nvl(FYRQ00, '-') from YF_WBCFB0 where LSH000 = 31"_sql),
        u"3--"_s);
    EXPECT_TRUE(Reports().isEmpty());
}

TEST_F(WBCFFYTest, SendingIsRefusedInOrderAndWritesNothingUntilEverythingIsChosen)
{
    Rx(41, u"1"_s);
    Rx(42, u"2"_s, Today(), Today());
    TfrmYF_WBCFFY* form = Window();
    // Index 4 lists every state, so the charged row 41 and the dispensed row 42 can both be
    // selected.
    form->cbb_1->setCurrentIndex(4);
    form->TBtRefresh->click();
    // Row 41 has all three choices made and is refused for its state alone. Row 42 is dispensed
    // and each time lacks one choice, index -1 being an empty combo box.
    const struct
    {
        int lsh;
        int plan, size, times;
        QString refusal;
    } cases[] = {
        {41, 0, 0, 0, u"该处方还没进行发药,不能进行【审核发送】！"_s},
        {42, -1, 0, 0, u"请选择煎药方案!"_s},
        {42, 0, -1, 0, u"请选择包装量!"_s},
        {42, 0, 0, -1, u"请选择日次数!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        // Clears the refusal of the case before, since each case expects exactly one box.
        prompter.Reset();
        Select(form, c.lsh);
        form->ExpComJYFA->setCurrentIndex(c.plan);
        form->ExpComJYBZL->setCurrentIndex(c.size);
        form->ExpComMRCS->setCurrentIndex(c.times);
        form->BtnSHFS->click();
        ASSERT_EQ(Shown(), QStringList {c.refusal});
        EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Warning);
    }
    // Neither the prescription nor the decoction record may be written by a refused attempt, and
    // the service must not have been called.
    EXPECT_EQ(
        testDb->Scalar(u"select count(*) from YF_WBCFB0 where JYFA00 is not null or JYBZL0 is not null"_sql), u"0"_s);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_ZYDJJK"_sql), u"0"_s);
    EXPECT_TRUE(DecoctionCalls().isEmpty());
    EXPECT_TRUE(DecoctionLog().isEmpty());
}

TEST_F(WBCFFYTest, SendingRecordsThePlanSendsTheFunctionsTextAndMarksItSent)
{
    Rx(51, u"2"_s, Today(), Today());
    // Prepares the service's one answer; its text has to turn up again in the log's second line.
    server->Script({{u"BMService"_s, QJsonArray {QJsonObject {{u"result"_s, u"委托单号:D51"_s}}}}});
    TfrmYF_WBCFFY* form = Window();
    form->cbb_1->setCurrentIndex(1);
    form->TBtRefresh->click();
    Select(form, 51);
    // The 3 shown here is stored below as DJSL00.
    EXPECT_EQ(form->EditDJS->text(), u"3"_s);
    // The amount in cents, as on every amount the pharmacy reads.
    EXPECT_EQ(form->EditCFJE->text(), u"42.00"_s);
    // The plan is chosen by its stored code, found in Values at the same index as its visible
    // entry; the other two boxes are searched by their visible text.
    form->ExpComJYFA->setCurrentIndex(form->ExpComJYFA->Values.indexOf(u"03"_s));
    form->ExpComJYBZL->setCurrentIndex(form->ExpComJYBZL->findText(u"150"_s));
    form->ExpComMRCS->setCurrentIndex(form->ExpComMRCS->findText(u"2"_s));
    // Angle brackets, an ampersand and an apostrophe have a meaning in XML or SQL. The note must
    // still reach both tables unchanged.
    form->EditJYBZ->setText(u"饭后 <温服> & 忌口'"_s);
    prompter.PushButton(PromptButton::Ok);
    form->BtnSHFS->click();

    EXPECT_EQ(Shown(), QStringList {u"发送成功!"_s});
    EXPECT_EQ(testDb->Scalar(u"select JYFA00 || '|' || JYFABZ || '|' || JYBZL0 from YF_WBCFB0 where LSH000 = 51"_sql),
        u"03|饭后 <温服> & 忌口'|150"_s);
    // In order: plan 03, size 150, the note, 2 times a day, 3 doses, the sent mark 1 and today's
    // date.
    EXPECT_EQ(testDb->Scalar(u"select JYFA00 || '|' || JYBZL0 || '|' || JYBZ00 || '|' || MRCS00 || '|' || DJSL00"
                             " || '|' || FSCGBZ || '|' || FSRQ00 from YF_ZYDJJK where CFLSH0 = 'WB51'"_sql),
        u"03|150|饭后 <温服> & 忌口'|2|3|1|"_s + Today());
    EXPECT_FALSE(testDb->Scalar(u"select FSSJ00 from YF_ZYDJJK where CFLSH0 = 'WB51'"_sql).isEmpty());
    EXPECT_FALSE(connection->InTransaction());

    // The database function builds the text for this number. The service must receive exactly this
    // text, and the log must repeat it.
    const QString text = testDb->Scalar(u"select SF_YF_DJJKSTR_WBCFJK('WB51')"_sql);
    EXPECT_TRUE(text.contains(u"<JYFAMC>浓缩煎药</JYFAMC>"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"<YPMC00>当归</YPMC00>"_s)) << text.toStdString();
    const auto calls = DecoctionCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(u"operation"_s).toString(), u"AddPrescriptionToHomeDataBase_RetStr"_s);
    // The second element of the first part holds the text that was sent.
    EXPECT_EQ(calls[0].value(u"parts"_s).toArray().at(0).toArray().at(1).toString(), text);

    const QString log = DecoctionLog();
    EXPECT_TRUE(log.contains(u" 调用AddPrescriptionToHomeDataBase_RetStr:"_s + text)) << log.toStdString();
    EXPECT_TRUE(log.contains(u" GetDelegateFormId收到委托单号:D51"_s)) << log.toStdString();
    // One line for the call and one for the answer, each ended by a line break.
    EXPECT_EQ(log.count(u"\r\n"_s), 2);
    StampedOnce(log);
}

TEST_F(WBCFFYTest, AServiceThatCannotBeReachedIsToldAndLeavesTheRowUnsent)
{
    Rx(61, u"2"_s, Today(), Today());
    // A record marked as unsent exists beforehand, so the test can tell an updated record from one
    // falsely marked as sent.
    testDb->Exec(u"insert into YF_ZYDJJK (CFLSH0, FSCGBZ) values ('WB61', '0')"_sql);
    // Points the window at a local port where no service is expected to answer, so the connection
    // fails.
    DecoctionAddress(u"http://127.0.0.1:1/BMService/BMService.asmx?wsdl"_s);
    TfrmYF_WBCFFY* form = Window();
    form->cbb_1->setCurrentIndex(1);
    form->TBtRefresh->click();
    Select(form, 61);
    form->ExpComJYFA->setCurrentIndex(0);
    form->ExpComJYBZL->setCurrentIndex(0);
    form->ExpComMRCS->setCurrentIndex(0);
    form->BtnSHFS->click();

    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Error);
    EXPECT_EQ(prompter.Log().front().request.text, u"发送失败,请检查代煎服务!"_s);
    // Reads as sent mark 0, no sending date and 1 time a day. The chosen times were saved although
    // the sending failed, and the row stays unsent.
    EXPECT_EQ(testDb->Scalar(u"select FSCGBZ || nvl(FSRQ00, '-') || MRCS00 from YF_ZYDJJK where CFLSH0 = 'WB61'"_sql),
        u"0-1"_s);
    const QString log = DecoctionLog();
    EXPECT_TRUE(log.contains(u" 调用AddPrescriptionToHomeDataBase_RetStr:"_s)) << log.toStdString();
    // The call is logged before the attempt, so the log holds that line and the failure but none
    // for an answer.
    EXPECT_FALSE(log.contains(u"GetDelegateFormId收到"_s));
    EXPECT_TRUE(log.contains(u"服务连接失败"_s)) << log.toStdString();
    StampedOnce(log);
}

TEST_F(WBCFFYTest, ConfirmingTheDecoctionIsCommittedOnce)
{
    Rx(71, u"2"_s, Today(), Today());
    TfrmYF_WBCFFY* form = Window();
    form->cbb_1->setCurrentIndex(1);
    form->TBtRefresh->click();
    Select(form, 71);
    form->btnFYSH->click();
    EXPECT_EQ(Shown(), QStringList {u"代煎完成确认成功！"_s});
    EXPECT_EQ(testDb->Scalar(u"select DJZT00 from YF_WBCFB0 where LSH000 = 71"_sql), u"1"_s);
    // Row 71 is still the current one after the confirmation, so the next press meets the same
    // prescription.
    EXPECT_EQ(form->qryWBCF00->FieldByName(u"LSH000"_s).AsString(), u"71"_s);
    form->btnFYSH->click();
    // The second press adds no box, neither a new success nor a refusal.
    EXPECT_EQ(Shown().size(), 1);
}

namespace {

// Notes whether the print timer was running whenever a box was shown.
class TimerWatchingPrompter : public PromptService
{
public:
    // Set before the watcher is installed, because Ask reads it at each box. The window owns the
    // timer.
    TTimer* timer = nullptr;
    QList<bool> runningWhenAsked;
    // Answers Ok at once, so the tick runs on without waiting for a user.
    PromptReply Ask(const PromptRequest&) override
    {
        runningWhenAsked << timer->isActive();
        return {PromptButton::Ok, {}, -1, {}};
    }
};

} // namespace

TEST_F(WBCFFYTest, EachTickPrintsTheFirstEnteredElseTheFirstChargedRowOfToday)
{
    // Today's rows 81 and 83 are charged and 82 is entered. Row 84 is entered but from yesterday,
    // and 85 is already dispensed, so neither of these may be printed.
    Rx(81, u"1"_s);
    Rx(82, u"0"_s);
    Rx(83, u"1"_s);
    Rx(84, u"0"_s, QDate::currentDate().addDays(-1).toString(u"yyyyMMdd"_s));
    Rx(85, u"2"_s, Today(), Today());
    SysLocParam.Print_LSHBQ = u"标签机"_s;
    // Opened without Window(), which would switch off the timer under test.
    TfrmYF_WBCFFY* form = Open<TfrmYF_WBCFFY>();
    EXPECT_TRUE(form->ckRefresh->isChecked());
    EXPECT_TRUE(form->tmr1->isActive());
    EXPECT_EQ(form->tmr1->Interval(), 20000);

    // Row 82 goes first because entered rows come before charged ones, despite its higher number
    // than 81. Then 81 and 83 follow, and the fourth tick finds nothing. Each row gives a slip,
    // report 12, and a label, report 13, which also names the label printer.
    const QStringList expected[] = {{u"12 P|82"_s, u"13 P|82|标签机"_s}, {u"12 P|81"_s, u"13 P|81|标签机"_s},
        {u"12 P|83"_s, u"13 P|83|标签机"_s}, {}};
    for (const QStringList& printed : expected) {
        // Removes the record of earlier print calls, so that Reports holds those of this tick
        // alone.
        QFile::remove(folder.filePath(u"DLL_MZPY_PRNT.calls.jsonl"_s));
        // Calls the handler directly instead of waiting 20 seconds for each tick.
        form->tmr1->OnTimer();
        EXPECT_EQ(Reports(), printed);
    }
    // Rows 81, 82 and 83 reached state 7, which keeps them from being printed again. Row 84 keeps
    // its 0 and row 85 its 2.
    EXPECT_EQ(State(81) + State(82) + State(83) + State(84) + State(85), u"77702"_s);
    EXPECT_TRUE(form->tmr1->isActive());
    EXPECT_EQ(form->cbb_1->currentIndex(), 0);

    // A box shown inside a tick (here: the print library is missing) finds the timer stopped.
    Rx(86, u"0"_s);
    QFile::remove(HostFile(u"libDLL_MZPY_PRNT.so"_s));
    TimerWatchingPrompter watcher;
    watcher.timer = form->tmr1;
    SetPromptService(&watcher);
    form->tmr1->OnTimer();
    // Put back before the assertions, because a failing ASSERT leaves the test at once and the
    // service would then point to a watcher that no longer exists.
    SetPromptService(&prompter);
    // Without at least one box shown, the next check would pass on an empty list.
    ASSERT_FALSE(watcher.runningWhenAsked.isEmpty());
    EXPECT_FALSE(watcher.runningWhenAsked.contains(true));
    // The failed print must not leave the timer stopped, or no later row would be printed.
    EXPECT_TRUE(form->tmr1->isActive());

    form->ckRefresh->setChecked(false);
    EXPECT_FALSE(form->tmr1->isActive());
}

TEST_F(WBCFFYTest, APanelHiddenByTheRightsLeavesTheAutomaticPrintOff)
{
    host.controlRights << HostControlRight {u"TfrmYF_WBCFFY"_s, u"PNL"_s, {}, {}, {}, false, true};
    // Loads the right added above, which has to happen before the window is opened.
    LoadSettings();
    TfrmYF_WBCFFY* form = Open<TfrmYF_WBCFFY>();
    EXPECT_TRUE(form->PNL->isHidden());
    // Hiding the panel also clears the box on opening, and the timer stays off with it.
    EXPECT_FALSE(form->ckRefresh->isChecked());
    EXPECT_FALSE(form->tmr1->isActive());
}
