// The operation page of the decoction window: what a scan is, the scans' answers, the step button's one
// write block, the durations sent, the receipt list's bounds, and two rooms stepping one bag at once.

#include "DecoctionSuite.h"
#include "GridDisplay.h"
#include "uDecoctionSteps.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

// A scan is either a badge or a barcode, and the two fill different fields: a badge leaves kind
// and number empty, a barcode leaves the badge number empty. So each case states all four results,
// the empty ones included.
TEST(DecoctionScanRead, BadgesAndBarcodesAreToldApart)
{
    struct Case
    {
        QString scanned;
        bool badge;
        QString badgeNo, kind, number;
    };
    // A barcode gives its first character as the kind, then loses one "0" if it follows. "100123"
    // splits into "1" and "00123", and dropping one zero leaves "0123". Barcode() in the suite
    // puts that zero between kind and number.
    const QList<Case> cases {
        {u"12345"_s, true, u"12345"_s, {}, {}}, // five characters: a badge whatever it holds
        {u"Y12"_s, true, u"12"_s, {}, {}},
        {u"Y0001234Y5"_s, true, u"00012345"_s, {}, {}}, // any length, every "Y" removed
        {u"000000006301"_s, false, {}, u"0"_s, u"0000006301"_s},
        {u"100123"_s, false, {}, u"1"_s, u"0123"_s}, // only one leading "0" goes
        {u" 10630001 "_s, false, {}, u"1"_s, u"630001"_s},
    };
    for (const Case& c : cases) {
        const TDecoctionScan scan = TDecoctionScan::Read(c.scanned);
        EXPECT_EQ(scan.Badge, c.badge) << c.scanned.toStdString();
        EXPECT_EQ(scan.BadgeNo, c.badgeNo) << c.scanned.toStdString();
        EXPECT_EQ(scan.Kind, c.kind) << c.scanned.toStdString();
        EXPECT_EQ(scan.Number, c.number) << c.scanned.toStdString();
    }
}

// Adds the moves an operator makes on the operation page to the suite's records and window.
// Windows still open when a test ends are deleted by the suite's TearDown, so a test closes one
// itself only when it opens several in turn.
class DecoctionStepsTest : public DecoctionSuite
{
protected:
    TfrmYF_ZYDJDJ* OpenAt(const QString& operation)
    {
        TfrmYF_ZYDJDJ* form = Open();
        form->cxCbb_CZLX00->setCurrentText(operation);
        return form;
    }
    // Both key events are delivered synchronously, so the scan's outcome can be checked on the
    // very next line.
    void Scan(TfrmYF_ZYDJDJ* form, const QString& text)
    {
        form->edtLocTXM->setText(text);
        PressEnter(form->edtLocTXM);
    }
    // The pattern is anchored at both ends, so only a statement that is nothing but "commit"
    // counts, not a longer one that contains the word.
    QStringList Commits() const
    {
        return statements.filter(QRegularExpression(u"^\\s*commit\\s*$"_s, QRegularExpression::CaseInsensitiveOption));
    }
    // Called right before the action under test, so that only statements sent from then on are
    // collected. The observer holds this fixture's pointer; TearDown replaces it with an empty one
    // before the fixture goes.
    void WatchStatements()
    {
        connection->SetStatementObserver([this](const QString& sql) { statements << sql; });
    }
    QStringList statements;
};

TEST_F(DecoctionStepsTest, ScansAnswerAsTheyShould)
{
    Record({.no = 7001, .level = 1}); // received: soaks
    Record({.no = 7002, .level = 0}); // not received: refused
    struct Case
    {
        QString operation;
        QString scanned;
        QString minutes;
        QStringList shown;
        QString counter;
        // The box reads name, "|", code. It starts with the suite's current operator and changes
        // only when a badge finds somebody, then showing the text as scanned, "Y" included.
        QString operatorBox;
    };
    const QList<Case> cases {
        {u"浸泡扫描"_s, u"Y12"_s, {}, {}, u"0"_s, u"孔煎药|Y12"_s},
        {u"浸泡扫描"_s, u"Y99"_s, {}, {u"工号:Y99,没找到对应人员！"_s}, u"0"_s, u"赵药师|ZY01"_s},
        {u"浸泡扫描"_s, Barcode({.no = 7001}), {}, {}, u"1"_s, u"赵药师|ZY01"_s},
        {u"浸泡扫描"_s, Barcode({.no = 7002}), {}, {}, u"0"_s, u"赵药师|ZY01"_s},
        {QString(), Barcode({.no = 7001}), {}, {u"请先选择\"操作\"类型"_s}, u"0"_s, u"赵药师|ZY01"_s},
    };
    for (const Case& c : cases) {
        // The log is emptied before the window opens, so the prompts compared below are those of
        // opening, refreshing and scanning together.
        prompter.Reset();
        TfrmYF_ZYDJDJ* form = OpenAt(c.operation);
        form->TBtnRefresh->click();
        Scan(form, c.scanned);
        QStringList shown;
        for (const auto& s : prompter.Log())
            shown << s.request.text;
        EXPECT_EQ(shown, c.shown) << c.scanned.toStdString();
        EXPECT_EQ(form->cxLb_ZDS->text(), c.counter) << c.scanned.toStdString();
        EXPECT_EQ(form->cxTEd_CZYXM0->text(), c.operatorBox) << c.scanned.toStdString();
        // Holds for every case, refused scans and unknown badges included: none may leave a
        // transaction open behind it.
        EXPECT_FALSE(connection->InTransaction()) << c.scanned.toStdString();
        form->CloseForm();
        // Qt carries out a deferred delete only from an event loop or on such an explicit call;
        // without it the closed window would live on into the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The accepted scan is committed: another workstation sees the soaking.
    EXPECT_EQ(Column(7001, u"JPKSRQ"_s) + u' ' + Column(7001, u"JPKSSJ"_s), Today() + u" 10:20:30"_s);
    // Record writes 20991231 for every step a record has not reached, so finding it here means the
    // refused scan wrote nothing.
    EXPECT_EQ(Column(7002, u"JPKSRQ"_s), u"20991231"_s);
}

TEST_F(DecoctionStepsTest, AnAcceptedScanStampsShowsTheBannerAndLeavesTheWaitingList)
{
    // Kind "1" keeps its number unpadded, giving the barcode "107011", while kind "0" pads to ten
    // digits, as in "000000007012". A three-digit number of kind "1" would make five characters
    // and be read as a badge.
    Record({.no = 7011, .level = 1, .kind = u"1"_s, .ward = 301});
    Record({.no = 7012, .level = 1});
    TfrmYF_ZYDJDJ* form = OpenAt(u"浸泡扫描"_s);
    Scan(form, u"Y12"_s);
    form->TBtnRefresh->click();
    ASSERT_EQ(Rows(form->QueryMXBQ), (QStringList {u"7012"_s, u"7011"_s}));
    Scan(form, Barcode({.no = 7011, .kind = u"1"_s}));
    EXPECT_EQ(form->cxLb_ZDS->text(), u"1"_s);
    EXPECT_EQ(form->lb_BQ->text(), u"内科病区"_s);
    EXPECT_EQ(form->lb_XMCH->text(), u"病人7011 B7011"_s);
    EXPECT_EQ(form->lb_PC->text(), u"住院"_s);
    // The row moves from the waiting list to the done list through the scan itself; no refresh is
    // clicked in between.
    EXPECT_EQ(Rows(form->QueryMXBQ), QStringList {u"7012"_s});
    EXPECT_EQ(Rows(form->QueryMXBQ1), (QStringList {u"7011"_s}));
    EXPECT_EQ(testDb->Scalar(u"select JPKSRQ || ' ' || JPKSSJ from YF_JYXXB0 where JYDH00 = 7011"_sql),
        Today() + u" 10:20:30"_s);
    EXPECT_TRUE(prompter.Log().empty());
}

TEST_F(DecoctionStepsTest, TypingANameOpensTheStaffLookupAndItsChoiceIsTheStepOperator)
{
    TfrmYF_ZYDJDJ* form = OpenAt(u"浸泡扫描"_s);
    // A count other than zero is put in by hand, so that the return to "0" below shows that
    // choosing another operator restarts the count.
    form->cxLb_ZDS->setText(u"4"_s);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, u"c"_s);
    QCoreApplication::sendEvent(form->cxTEd_CZYXM0, &typed);
    ASSERT_FALSE(form->IptEdtSQYS->isHidden());
    EXPECT_EQ(form->IptEdtSQYS->text(), u"c"_s);
    // The typed letter goes to the lookup, and the operator box keeps its old text until a choice
    // is made.
    EXPECT_EQ(form->cxTEd_CZYXM0->text(), u"赵药师|ZY01"_s);
    // The row the lookup's list gives: name, staff number, badge, initials.
    form->IptEdtSQYS->ResultValues = {u"曹煎药"_s, u"1042"_s, u"13"_s, u"CJY"_s, QString(), u"402"_s};
    // The lookup reports its end by this signal, so ResultValues has to be filled before it is
    // emitted. The second value becomes the step operator, the first and third the text of the
    // box.
    Q_EMIT form->IptEdtSQYS->editingFinished();
    EXPECT_TRUE(form->IptEdtSQYS->isHidden());
    EXPECT_TRUE(form->IptEdtSQYS->text().isEmpty());
    EXPECT_EQ(form->cxTEd_CZYXM0->text(), u"曹煎药|13"_s);
    EXPECT_EQ(form->StepOperator(), 1042);
    EXPECT_EQ(form->cxLb_ZDS->text(), u"0"_s);
    // Leaving it without a choice changes nothing.
    QCoreApplication::sendEvent(form->cxTEd_CZYXM0, &typed);
    Q_EMIT form->IptEdtSQYS->editingFinished();
    EXPECT_EQ(form->StepOperator(), 1042);
    // Enter in the box goes on to the barcode.
    form->show();
    // QApplication::focusWidget answers only for the active window, so without this the focus
    // check below would get null.
    form->activateWindow();
    form->cxTEd_CZYXM0->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(form->cxTEd_CZYXM0, &enter);
    EXPECT_EQ(QApplication::focusWidget(), form->edtLocTXM);
}

// The scan works on the record its barcode names, not on a row of the list: 7042 is stamped though
// the list never showed it, and the list stays as it was.
TEST_F(DecoctionStepsTest, ARecordOutsideTheWaitingListIsStillSteppedWhenAccepted)
{
    Record({.no = 7041, .level = 1});
    Record({.no = 7042, .level = 1, .dispensed = Day(-10), .feeDate = Day(-10)}); // before the dates shown
    TfrmYF_ZYDJDJ* form = OpenAt(u"浸泡扫描"_s);
    form->TBtnRefresh->click();
    ASSERT_EQ(Rows(form->QueryMXBQ), QStringList {u"7041"_s});
    Scan(form, Barcode({.no = 7042}));
    EXPECT_EQ(form->cxLb_ZDS->text(), u"1"_s);
    EXPECT_EQ(Column(7042, u"JPKSRQ"_s), Today());
    EXPECT_EQ(Rows(form->QueryMXBQ), QStringList {u"7041"_s});
}

TEST_F(DecoctionStepsTest, ARefusedScanSaysNothingAndKeepsTheBarcodeSelected)
{
    Record({.no = 7021, .level = 0});
    TfrmYF_ZYDJDJ* form = OpenAt(u"浸泡扫描"_s);
    const QString barcode = Barcode({.no = 7021});
    Scan(form, barcode);
    EXPECT_TRUE(prompter.Log().empty());
    // With the whole text selected, the next scan typed into the box replaces it instead of being
    // appended.
    EXPECT_EQ(form->edtLocTXM->selectedText(), barcode);
    EXPECT_EQ(form->cxLb_ZDS->text(), u"0"_s);
    EXPECT_EQ(Column(7021, u"JPKSRQ"_s), u"20991231"_s);
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(DecoctionStepsTest, ADatabaseErrorShowsFailedInTheBannerAndAddsToTheFailureList)
{
    Record({.no = 7031, .level = 1});
    TfrmYF_ZYDJDJ* form = OpenAt(u"浸泡扫描"_s);
    form->cxTEd_TQFZSL->setText(u"abc"_s); // minutes in advance the database cannot read as a number
    const QString barcode = Barcode({.no = 7031});
    Scan(form, barcode);
    EXPECT_TRUE(form->lb_BQ->text().startsWith(u"失败,"_s)) << form->lb_BQ->text().toStdString();
    EXPECT_TRUE(form->lb_XMCH->isHidden());
    ASSERT_EQ(form->cxCbb_SBTM->count(), 1);
    // An entry starts with the barcode and also carries the operator's code, so a failed scan can
    // be traced to both after the banner has changed.
    EXPECT_TRUE(form->cxCbb_SBTM->itemText(0).startsWith(barcode + u' '));
    EXPECT_TRUE(form->cxCbb_SBTM->itemText(0).contains(u" ZY01 "_s));
    EXPECT_EQ(form->cxLb_ZDS->text(), u"0"_s);
    EXPECT_EQ(Column(7031, u"JPKSRQ"_s), u"20991231"_s);
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(DecoctionStepsTest, ARecordSteppedOnItsOwnIsKeptOnlyWhenDone)
{
    // There are three outcomes: done, failed on a database error, and refused, which is neither
    // done nor failed.
    struct Case
    {
        const char* name;
        int no;
        int level;
        std::optional<QString> minutes;
        bool done, failed;
    };
    const Case cases[] = {
        {"received", 7051, 1, {}, true, false},
        {"not received", 7053, 0, {}, false, false},
        {"minutes the database cannot read", 7054, 1, u"abc"_s, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record({.no = c.no, .level = c.level});
        TDecoctionStepOptions options;
        options.MinutesInAdvance = c.minutes;
        // Here no window is involved: the call has to end its own transaction, keeping the work
        // when done and undoing it on refusal or error. "2" is the soaking step.
        const TDecoctionStepResult result
            = StepDecoctionRecord(u"2"_s, Barcode({.no = c.no}), {}, CurOperatorNo, options);
        EXPECT_EQ(result.Done, c.done);
        EXPECT_EQ(result.Failed, c.failed);
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(Column(c.no, u"JPKSRQ"_s), c.done ? Today() : u"20991231"_s);
    }
}

TEST_F(DecoctionStepsTest, TheStepButtonOverTwelveRowsCommitsOnce)
{
    for (int i = 1; i <= 12; ++i)
        Record({.no = 7100 + i, .level = 1});
    TfrmYF_ZYDJDJ* form = OpenAt(u"浸泡扫描"_s);
    form->TBtnRefresh->click();
    ASSERT_EQ(form->QueryMXBQ->RecordCount(), 12);
    form->btnSelectAll->click();
    WatchStatements();
    // The answer is queued first because the question is asked and answered inside the click.
    prompter.PushButton(PromptButton::Yes);
    form->cxBtYWCZ->click();
    EXPECT_EQ(prompter.Log().front().request.text, u"确定要对选中的代煎处方进行【浸泡(&S)】操作吗？"_s);
    // All twelve rows share one transaction; a commit for each row would give 12 here.
    EXPECT_EQ(Commits().size(), 1);
    EXPECT_EQ(form->cxLb_ZDS->text(), u"12"_s);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_JYXXB0 where JPKSRQ = :D"_sql, {{u"D"_s, Today()}}), u"12"_s);
    EXPECT_EQ(form->QueryMXBQ->RecordCount(), 0);
}

TEST_F(DecoctionStepsTest, ARefusedRowInTheBatchLeavesNothingOfIt)
{
    // Only 7205 is cancelled. It is still listed, as the count of 12 below shows, so it is
    // selected with the others and its refusal comes in the middle of the batch.
    for (int i = 1; i <= 12; ++i)
        Record({.no = 7200 + i, .level = 1, .cancelled = i == 5});
    TfrmYF_ZYDJDJ* form = OpenAt(u"浸泡扫描"_s);
    form->TBtnRefresh->click();
    ASSERT_EQ(form->QueryMXBQ->RecordCount(), 12);
    form->btnSelectAll->click();
    WatchStatements();
    prompter.PushButton(PromptButton::Yes);
    form->cxBtYWCZ->click();
    EXPECT_TRUE(Commits().isEmpty());
    EXPECT_EQ(form->cxLb_ZDS->text(), u"0"_s);
    EXPECT_EQ(form->QueryMXBQ->RecordCount(), 12);
    // Rows stepped before the refused one must be undone too, so no record at all may carry a
    // soaking date.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_JYXXB0 where JPKSRQ <> '20991231'"_sql), u"0"_s);
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(DecoctionStepsTest, DurationsGoOnlyWhileAutomaticIsTicked)
{
    struct Case
    {
        QString param;
        bool untick;
        QString soaking;
    };
    // "Y" turns the durations on; the first figure, 30, is the soaking time and the last, 70,
    // lands in cxTEd_EJ2. The third case differs from the second only by the tick taken off, so
    // the tick alone decides whether 30 is sent.
    const QList<Case> cases {
        {u"N"_s, false, {}}, {u"Y,30,40,50,60,70"_s, false, u"30"_s}, {u"Y,30,40,50,60,70"_s, true, {}}};
    int no = 7300;
    for (const Case& c : cases) {
        Record({.no = ++no, .level = 1});
        host.SetSysParam(u"YF_ZYDJYWJGSJ"_s, c.param);
        // The context has to be renewed before the window opens, because its duration boxes are
        // checked right after opening.
        HostContext = host.Context();
        TfrmYF_ZYDJDJ* form = OpenAt(u"浸泡扫描"_s);
        EXPECT_EQ(form->cxTEd_EJ2->text(), c.param == u"N"_s ? u"0"_s : u"70"_s);
        if (c.untick)
            form->cxCB_YWSJ->click();
        Scan(form, Barcode({.no = no}));
        EXPECT_EQ(Column(no, u"JPSJ00"_s), c.soaking) << c.param.toStdString() << c.untick;
        EXPECT_EQ(Column(no, u"JPKSRQ"_s), Today());
        form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DecoctionStepsTest, TheReceiptListTakesTheDayBeforeTheFirstDateAndTheFeeStamps)
{
    const QDate d1 = QDate::currentDate().addDays(-3), d2 = QDate::currentDate().addDays(-1);
    auto day = [](const QDate& d) { return d.toString(u"yyyyMMdd"_s); };
    // Fee stamps count from 13:00:00 on the first date to 13:00:00 on the last, both included:
    // 7401 and 7404 sit on the bounds, 7403 and 7405 one second outside. 7402 has a fitting fee
    // stamp but was dispensed two days before the first date, and 7406 is already received.
    Record({.no = 7401, .level = 0, .dispensed = day(d1.addDays(-1)), .feeDate = day(d1), .feeTime = u"13:00:00"_s});
    Record({.no = 7402, .level = 0, .dispensed = day(d1.addDays(-2)), .feeDate = day(d1), .feeTime = u"14:00:00"_s});
    Record({.no = 7403, .level = 0, .dispensed = day(d1), .feeDate = day(d1), .feeTime = u"12:59:59"_s});
    Record({.no = 7404, .level = 0, .dispensed = day(d2), .feeDate = day(d2), .feeTime = u"13:00:00"_s});
    Record({.no = 7405, .level = 0, .dispensed = day(d2), .feeDate = day(d2), .feeTime = u"13:00:01"_s});
    Record({.no = 7406, .level = 1, .dispensed = day(d2), .feeDate = day(d2), .feeTime = u"12:00:00"_s});
    TfrmYF_ZYDJDJ* form = OpenAt(u"接收扫描"_s);
    // The second pass enters the dates in reverse order and must list the same rows.
    for (const auto& [first, last] : {std::pair {d1, d2}, std::pair {d2, d1}}) {
        form->cxDate_KSRQ->setDate(first);
        form->cxDate_JSRQ->setDate(last);
        form->TBtnRefresh->click();
        QStringList rows = Rows(form->QueryMXBQ);
        rows.sort();
        EXPECT_EQ(rows, (QStringList {u"7401"_s, u"7404"_s}));
    }
}

TEST_F(DecoctionStepsTest, TwoRoomsSteppingOneBagAtOnceStampItOnce)
{
    Record({.no = 7501, .level = 1});
    const QString barcode = Barcode({.no = 7501});
    // Calls the procedure directly on a given connection. With PCOMMIT "N" the work stays open for
    // the caller to end. The answer is "1" for a step done and "0" for one refused.
    auto stepOn = [&](Database* db, const QString& commit) {
        StoredProc proc(u"SP_YF_ZYDJDJCZ"_s, db);
        proc.ParamByName(u"POPFLAG"_s).SetAsString(u"2"_s);
        proc.ParamByName(u"PTXM000"_s).SetAsString(barcode);
        proc.ParamByName(u"PCZY000"_s).SetAsInteger(1041);
        proc.ParamByName(u"PXTCZY0"_s).SetAsInteger(1011);
        proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(402);
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(commit);
        proc.ExecProc();
        return proc.ParamByName(u"PZXCGBZ"_s).AsString();
    };
    // This room steps the bag and holds its work open while the other room's scan comes in.
    Transaction first;
    // This check stands before the thread starts: a failing ASSERT returns from the test, and
    // destroying a thread not yet joined would end the whole program.
    ASSERT_EQ(stepOn(connection, u"N"_s), u"1"_s);
    std::atomic<bool> started = false;
    QString secondFlag;
    std::thread other([&] {
        // The other room needs its own connection; on a shared one both calls would fall into the
        // same transaction and never compete.
        auto db = testDb->Connect();
        started = true;
        secondFlag = stepOn(db.get(), u"Y"_s);
    });
    while (!started)
        std::this_thread::yield();
    // Nothing signals that the second call has reached the bag, only that it is about to start, so
    // it gets a moment to run into the open transaction.
    QThread::msleep(300);
    // The commit must precede the join: the second call may be waiting for this transaction, and
    // joining first would then block both for good. The flag is read only after the join, since
    // the other thread writes it.
    first.Commit();
    other.join();
    EXPECT_EQ(secondFlag, u"0"_s);
    EXPECT_EQ(testDb->Scalar(u"select JPKSRQ || ' ' || JPKSSJ from YF_JYXXB0 where JYDH00 = 7501"_sql),
        Today() + u" 10:20:30"_s);
}

// What the lists hold is what their grids show: the waiting and the done list after a scan and a refresh, the
// query page's list after its refresh.
TEST_F(DecoctionStepsTest, TheGridsShowTheRowsTheirListsHold)
{
    Record({.no = 7021, .level = 1, .kind = u"1"_s, .ward = 301});
    Record({.no = 7022, .level = 1});
    TfrmYF_ZYDJDJ* form = OpenAt(u"浸泡扫描"_s);
    Scan(form, u"Y12"_s);
    form->TBtnRefresh->click();
    Scan(form, Barcode({.no = 7021, .kind = u"1"_s}));
    form->TBtnRefresh->click();
    QCoreApplication::processEvents();
    // Counts the rows the grid itself lays out, independently of the list's own record count.
    const auto shown = [](TDataGrid* grid) { return grid->verticalHeader()->count(); };
    // Neither list may be empty, or the comparisons below would pass with zero on both sides.
    ASSERT_FALSE(Rows(form->QueryMXBQ).isEmpty());
    ASSERT_FALSE(Rows(form->QueryMXBQ1).isEmpty());
    EXPECT_EQ(shown(form->cxGrid_ZYDJ), Rows(form->QueryMXBQ).size());
    EXPECT_EQ(shown(form->cxGrid_ZYDJ1), Rows(form->QueryMXBQ1).size());
    // The fee's time in the date style of the other times of the row.
    const auto cell = [](TDataGrid* grid, const QString& field) {
        return grid->model()->index(0, grid->ColumnIndexOfField(field)).data(Qt::DisplayRole).toString();
    };
    const QString fee = cell(form->cxGrid_ZYDJ1, u"KDJSJ0"_s);
    EXPECT_EQ(fee, DateDisplayText(Day(-1) + u" 15:00:00"_s));
    QueryPage(form, u"住院"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(form->cxGrid_ZYDJ1_CX), Rows(form->QueryMXBQ1_CX).size());
    if (form->QueryMXBQ1_CX->RecordCount() > 0) {
        // The raw value starts with the date as yyyyMMdd, so a cell that still does was not put
        // into the display style.
        EXPECT_FALSE(cell(form->cxGrid_ZYDJ1_CX, u"KDJSJ0"_s).startsWith(Day(-1)));
    }
}

} // namespace
