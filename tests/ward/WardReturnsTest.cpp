// Ward returns at pharmacy 402: the return order of 吴六's dispensed 板蓝根颗粒 (ten bags, four returned),
// the execution of waiting return lines with its checks, question and prints, the admixture bag of 杨三
// under label JP9201, and what two workstations at once may and may not do.

#include "WardSuite.h"

#include "DataGrid.h"
#include "HostRun.h"
#include "PasswordForms.h"
#include "StockFixture.h"
#include "TreeView.h"
#include "UnitYF_BQTYKD.h"
#include "UnitYF_BQTYZX.h"
#include "UnitYF_BQZYBY.h"
#include "UnitYF_DPTYKD.h"
#include "uWardReturns.h"
#include "ufrmCommonZYBRCX.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <future>
#include <thread>

namespace {

// Shared ground for the database tests: SetUp puts the demo rows back, a test then drives a window
// or the class beneath it, and the outcome is read back with SQL through Value. Questions are
// modal, so their answers are queued in prompter before the click that raises them, and the texts
// are checked afterwards with Shown. Order makes waiting lines without a window; OpenExecution
// brings them up for execution.
class WardReturnsTest : public WardSuite
{
protected:
    void SetUp() override
    {
        WardSuite::SetUp();
        // Every test starts from the demo's sheet: nothing ordered or executed since.
        testDb->Exec(u"delete from ZY_FYMX00 where DJID00 >= 5000000;"
                     "delete from YF_YZYPSQ where YPQLPC >= 5000000 or YPQLPC between 9230 and 9299;"
                     "update YF_YZYPSQ set ZCXSL0 = case when YPQLPC = 9202 then 4 else 0 end, BCCXSL = null"
                     " where YPQLPC in (9201, 9202, 9204, 9205, 9206);"
                     "update YF_JPMXYZ set TYBZ00 = '0' where LSH000 in (9201, 9202);"
                     "delete from YF_BQTYKD_TEMP_RUN"_sql);
        // FYRQ00 gets the real calendar day, while the rows that returns write carry the pinned
        // day 20310310. The two dates are not interchangeable in expectations.
        testDb->Exec(u"update YF_YZYPSQ set FYRQ00 = :TODAY where YPQLPC in (9201, 9202, 9204, 9205, 9206)"_sql,
            {{u"TODAY"_s, Today()}});
        // With this parameter at N an execution goes straight to its booking question. Tests of
        // the identity check switch it to Y, which puts one more prompt in front and shifts the
        // positions in Shown by one.
        SysParam(u"YF_SFXYTYZXRYZ"_s, u"N"_s);
        SysParam(u"YF_SFBTSJYJZ"_s, u"N"_s);
        SysParam(u"YF_BQTYDYGS"_s, u"1"_s);
        prompter.Reset();
    }
    static QString Today() { return QDate::currentDate().toString(u"yyyyMMdd"_s); }

    // The prompt texts since the last Reset, oldest first. Comparing the whole list also catches a
    // prompt that should not have appeared, which a search for one text would miss.
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }
    // The buttons are used up one per prompt in the order given, so the list must match the
    // sequence of questions the action will ask.
    void Answer(std::initializer_list<PromptButton> buttons)
    {
        for (PromptButton b : buttons)
            prompter.PushButton(b);
    }
    // max over no rows gives null, which nvl turns into 0, so a drug without a stock row reads as
    // zero instead of as an empty value. Tests compare the difference before and after, not the
    // absolute level.
    double Stock(int drug) const
    {
        return Value(
            u"select nvl(max(YKKCSL), 0) from YF_YPKCXX where YFBMBH = 402 and YPNM00 = :D"_sql, {{u"D"_s, drug}})
            .toDouble();
    }
    // The return lines of a source: QLZT00|YPZSL0|CXPCID|CXJPID|TYYY00|CZY000, in number order.
    QStringList ReturnLines(int source) const
    {
        // The bound 5000000 keeps to lines made during the test; SetUp clears that same range. A
        // null reason becomes empty text, since a null in the concatenation would drop the whole
        // line from the aggregate. With no lines the aggregate is null, and SkipEmptyParts makes
        // that an empty list instead of a list with one empty entry.
        return Value(u"select string_agg(QLZT00 || '|' || YPZSL0 || '|' || CXPCID || '|' || CXJPID || '|' || "
                     "nvl(TYYY00, '') || '|' || CZY000, ';' order by YPQLPC) from YF_YZYPSQ "
                     "where CXPCID = :S and CXBZ00 = '-' and YPQLPC >= 5000000"_sql,
            {{u"S"_s, source}})
            .split(u';', Qt::SkipEmptyParts);
    }
    // A waiting return line of the source made as the order window makes it (committed).
    qint64 Order(int source, double quantity, const QString& reason = u"病人出院"_s)
    {
        // Only the source number and the quantity are filled in; Total and Returned keep their
        // defaults. The result is 0 when Save reports no line, so a caller can tell that from a
        // real number.
        TReturnOrderLine line;
        line.LineId = source;
        line.Quantity = quantity;
        const QList<qint64> made = TWardReturnOrder().Save({line}, reason);
        return made.value(0);
    }
    // Stays sit on level "3" of the tree; the level is compared as well as the stay number, and
    // nodes without data are passed over. A null result means that the tree does not hold the
    // stay, which some tests expect.
    static TTreeNode* StayNode(TTreeView* tree, const QString& stay)
    {
        return tree->FindNode([&](TTreeNode* n) {
            const auto* info = n->DataAs<TNodeTYDHInfo>();
            return info && info->Level == u"3"_s && info->StayId == stay;
        });
    }
    // Rows are read by index, without stepping the query's cursor. A closed query gives an empty
    // list just as an open one without rows does.
    static QStringList Column(Query* q, const QString& field)
    {
        QStringList values;
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            values << q->AsStringAt(r, q->FieldIndex(field));
        return values;
    }
    // The executing pharmacist 9201 of pharmacy 402: badge YS92, password given.
    void ExecutorStaff()
    {
        // The system code must be set to the one used in the rows below: the login settings, the
        // group's right and the badge check of the execution are all prepared for 92.
        CurSystemCode = u"92"_s;
        LoginType.clear();
        // The old rows go first so that the helper can run more than once in a test, as the loop
        // over the refused executions does.
        testDb->Exec(u"delete from XT_YHZB00 where YGBH00 = 9201; delete from BM_YGBM00 where YGBH00 = 9201;"
                     "delete from XT_ZBQX00 where XTDM00 = '92'; delete from XT_YYXT00 where XTDM00 = '92';"
                     "insert into XT_YYXT00(XTDM00,DLFS00,MMXSF0) values ('92','0','1');"
                     "insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) values ('92','YFYS','2E1');"
                     "insert into XT_YHZB00(YGBH00,ZBDM00) values (9201,'YFYS')"_sql);
        // The hash is computed from the staff number together with the password, so the number
        // passed to it has to be the YGBH00 of the row being inserted.
        testDb->Exec(u"insert into BM_YGBM00(YGBH00,ZWXM00,BMBH00,XKH000,YHKL00,CZBZ00) "
                     "values (9201,'钱药师',402,'YS92',:HASH,1)"_sql,
            {{u"HASH"_s, StaffPasswordHash(*testDb, 9201, u"pw92"_s)}});
    }
    // Each recorded print call becomes the report number, a blank and its parameter text, so that
    // a test can check both with one prefix.
    QStringList ReportRequests() const
    {
        QStringList requests;
        for (const QJsonObject& call : Calls(u"DLL_YF_PRNT"_s))
            requests << QString::number(call.value(u"report"_s).toInt()) + u' ' + call.value(u"params"_s).toString();
        return requests;
    }

    // The execution window over the pinned day's orders, on the page, showing the stay's lines.
    TfrmYF_BQTYZX* OpenExecution(int page, const QString& stay)
    {
        auto* w = Open<TfrmYF_BQTYZX>();
        w->pcTYZX->setCurrentIndex(page);
        // The range ends on 10 March 2031, the day that new return lines carry in SRRQ00. Page and
        // dates are set before the tree is built, and the node is selected before the lines are
        // loaded, since each step works on what the one before has set.
        w->cxDateKSRQ->setDate(QDate(2031, 3, 1));
        w->cxDateJSRQ->setDate(QDate(2031, 3, 10));
        w->BuildPendingTree(u"0"_s, u"0"_s);
        TTreeNode* node = StayNode(w->cxtwTYD, stay);
        // A fatal assertion can't be used here because the function returns a value. A missing
        // stay is therefore recorded as a failure and the helper carries on.
        EXPECT_TRUE(node) << stay.toStdString();
        w->cxtwTYD->SetSelected(node);
        w->LoadPendingLines();
        return w;
    }
};

// Opening

TEST(WardReturnsHost, TheActionsAnnounceTheirPages)
{
    TestDatabase db;
    HostRun run;
    // This test runs the host as a process of its own on a fresh test database, without the
    // fixture, and judges it by its exit code, the commands it sent and the prompts it raised.
    QStringList args = run.Arguments(db, false);
    args << u"--operator"_s << u"1011"_s << u"--dept"_s << u"402"_s;
    for (const char* action : {"ACT_YF_BQTYKD", "ACT_YF_BQTYCX", "ACT_YF_DPTYKD", "ACT_YF_BQTYZX"})
        args << u"--action"_s << QString::fromLatin1(action);
    const HostResult result = run.Run(args);
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const QStringList pages = result.commands.filter(u"NEWDLLCONTAINERFORM@"_s);
    // Two of the four actions, ACT_YF_BQTYKD and ACT_YF_BQTYCX, lead to the same window class,
    // hence the count of 2. The commas around the name keep a longer class name from matching.
    EXPECT_EQ(pages.filter(u",TfrmYF_BQTYKD,"_s).size(), 2) << result.commands.join(u'\n').toStdString();
    EXPECT_TRUE(result.Opened(u"TfrmYF_DPTYKD"_s)) << result.commands.join(u'\n').toStdString();
    EXPECT_TRUE(result.Opened(u"TfrmYF_BQTYZX"_s)) << result.commands.join(u'\n').toStdString();
    EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
}

TEST_F(WardReturnsTest, TheQueryModeShowsOnlyTheQueryPage)
{
    const struct
    {
        const char* mode;
        bool orderTab;
        bool datePanel;
    } cases[] = {{"0", true, true}, {"1", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode is a global that has to be set before the window is opened; the window shows it
        // afterwards as its own FormMode.
        ReturnOrderFormMode = QString::fromLatin1(c.mode);
        auto* w = Open<TfrmYF_BQTYKD>();
        EXPECT_EQ(w->FormMode, QString::fromLatin1(c.mode));
        EXPECT_EQ(w->cxPageControl1->isTabVisible(w->cxPageControl1->indexOf(w->TS_TYKD)), c.orderTab);
        // In mode 1 the order tab must be neither visible nor current: hiding a tab alone would
        // not prove that the query page is in front.
        EXPECT_EQ(w->cxPageControl1->currentWidget() == w->TS_TYKD, c.orderTab);
        EXPECT_EQ(w->PL_RQ->isVisibleTo(w), c.datePanel);
    }
    // The global outlives the window, so mode 0 is put back for the tests that follow.
    ReturnOrderFormMode = u"0"_s;
}

// The order's checks

TEST(WardReturnOrderChecks, QuantitiesOfALineOfTenWithFourReturned)
{
    // Ten dispensed and four returned leave six, which is the limit the cases below probe from
    // both sides.
    const auto line = [](const char* row, std::optional<double> quantity) {
        TReturnOrderLine l;
        l.RowNo = QString::fromLatin1(row);
        l.Total = 10;
        l.Returned = 4;
        l.Quantity = quantity;
        return l;
    };
    // Exactly 6 passes and 6.5 is too much. Failing rows of one kind are gathered in one message,
    // as in 第1,2行. Kinds are not mixed: with 7 in row 1 and 0 in row 2 only the zero in row 2 is
    // reported, so the check for empty or zero goes over the rows before the check against the
    // remainder. An empty message means the quantities may be saved.
    const struct
    {
        const char* name;
        QList<TReturnOrderLine> lines;
        QString message;
    } cases[] = {
        {"the remainder", {line("1", 6)}, {}},
        {"above the remainder", {line("1", 6.5)}, u"第1行,最大冲销数量=总数量-已退数据,输入值过大,不能保存!"_s},
        {"zero", {line("1", 0)}, u"第1行,冲销数量为0或空,不能保存!"_s},
        {"empty", {line("1", std::nullopt)}, u"第1行,冲销数量为0或空,不能保存!"_s},
        {"negative", {line("1", -1)}, u"第1行，冲销数量为负数不能保存！"_s},
        {"two failing rows", {line("1", 7), line("2", 9)},
            u"第1,2行,最大冲销数量=总数量-已退数据,输入值过大,不能保存!"_s},
        {"the first failing kind wins", {line("1", 7), line("2", 0), line("3", 1)},
            u"第2行,冲销数量为0或空,不能保存!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReturnQuantityProblem(c.lines), c.message);
    }
}

// The limit is 100 bytes, not characters. The character 0x9000 takes two bytes in GBK, so 50 of
// them make 100 and pass while 51 make 102 and fail; a plain letter takes one byte, so 100 pass
// and 101 fail. A reason of blanks counts as none.
TEST(WardReturnOrderChecks, TheReasonIsNeededAndCountsGbkBytes)
{
    const struct
    {
        QString reason;
        QString message;
    } cases[] = {
        {QString(50, QChar(0x9000)), {}},
        {QString(51, QChar(0x9000)), u"退药原因输入长度超过100,请重新输入!"_s},
        {QString(100, u'a'), {}},
        {QString(101, u'a'), u"退药原因输入长度超过100,请重新输入!"_s},
        {u"   "_s, u"请输入退药原因!"_s},
        {{}, u"请输入退药原因!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        EXPECT_EQ(ReturnReasonProblem(c.reason), c.message);
    }
}

// The order window

TEST_F(WardReturnsTest, ARefusedOrderWritesNothingAndKeepsTheOrder)
{
    ReturnOrderFormMode = u"0"_s;
    auto* w = Open<TfrmYF_BQTYKD>();
    TTreeNode* wu = StayNode(w->cxtwTYD, u"70004"_s);
    ASSERT_TRUE(wu);
    w->cxtwTYD->SetSelected(wu);
    w->TreeClick();
    ASSERT_TRUE(w->QueryKD->Locate(u"YPQLPC"_s, {9202}));
    // The first argument sends lines down into the order (true) or back up (false); the second
    // moves the whole list (true) or just the current line (false). Here the current line is the
    // one Locate has just found.
    w->MoveLines(true, false);
    ASSERT_EQ(Column(w->QueryTYKD, u"YPQLPC"_s), QStringList {u"9202"_s});
    EXPECT_EQ(Column(w->QueryTYKD, u"ZCXSL0"_s), QStringList {u"4"_s});

    // The quantity is entered through the dataset, as an edit in the grid would leave it. 6.5 is
    // above the six bags that remain of ten after four.
    w->QueryTYKD->Edit();
    w->QueryTYKD->FieldByName(u"BCCXSL"_s).SetAsString(u"6.5"_s);
    w->QueryTYKD->Post();
    w->cxTextEditYY->setText(u"医嘱停止"_s);
    w->SaveOrder();
    // The quantity is still 6.5 at the second save, yet the only new message is about the reason:
    // the reason is checked first and a failure there ends the save.
    w->cxTextEditYY->clear();
    w->SaveOrder();
    EXPECT_EQ(
        Shown(), (QStringList {u"第1行,最大冲销数量=总数量-已退数据,输入值过大,不能保存!"_s, u"请输入退药原因!"_s}));
    EXPECT_TRUE(ReturnLines(9202).isEmpty());
    // SetUp left BCCXSL null, shown here as a dash. It must still be null, so the refused quantity
    // has not reached the source line, and the chosen line stays in the order for correction.
    EXPECT_EQ(Value(u"select nvl(to_char(BCCXSL), '-') from YF_YZYPSQ where YPQLPC = 9202"_sql), u"-"_s);
    EXPECT_EQ(Column(w->QueryTYKD, u"YPQLPC"_s), QStringList {u"9202"_s});
}

TEST_F(WardReturnsTest, SavingAnOrderMakesAWaitingReturnLineAndOffersTheRest)
{
    ReturnOrderFormMode = u"0"_s;
    auto* w = Open<TfrmYF_BQTYKD>();
    TTreeNode* wu = StayNode(w->cxtwTYD, u"70004"_s);
    ASSERT_TRUE(wu);
    w->cxtwTYD->SetSelected(wu);
    w->TreeClick();
    ASSERT_TRUE(w->QueryKD->Locate(u"YPQLPC"_s, {9202}));
    w->MoveLines(true, false);
    // A line moved into the order leaves the upper list, so it can't be chosen a second time.
    EXPECT_FALSE(Column(w->QueryKD, u"YPQLPC"_s).contains(u"9202"_s));
    w->QueryTYKD->Edit();
    w->QueryTYKD->FieldByName(u"BCCXSL"_s).SetAsString(u"1"_s);
    w->QueryTYKD->Post();
    w->cxTextEditYY->setText(u"医嘱停止"_s);
    w->SaveOrder();

    EXPECT_EQ(Shown(), QStringList {u"开单成功！"_s});
    // The quantity is used once: the line keeps none for a later request.
    EXPECT_EQ(Value(u"select BCCXSL from YF_YZYPSQ where YPQLPC = 9202"_sql), u"0"_s);
    // Read on the owner's own connection: committed.
    EXPECT_EQ(ReturnLines(9202), QStringList {u"0|-1|9202|0|医嘱停止|1011"_s});
    // The first part is QLZT00 and FYRQ00 run together: 0 for a waiting line, then 20991231, the
    // far date it carries until an execution writes the real one. The amount is negative: one bag
    // at 0.75 gives -0.75.
    EXPECT_EQ(Value(u"select QLZT00 || FYRQ00 || '|' || SRRQ00 || '|' || ZFJE00 from YF_YZYPSQ where CXPCID = 9202 "
                    "and YPQLPC >= 5000000"_sql),
        u"020991231|20310310|-0.75"_s);
    // The order is emptied; the line is offered again with what is left.
    EXPECT_TRUE(Column(w->QueryTYKD, u"YPQLPC"_s).isEmpty());
    ASSERT_TRUE(w->QueryKD->Locate(u"YPQLPC"_s, {9202}));
    // Four bags had come back before and one is ordered now, so ZCXSL0 shows 5. What is left of
    // ten is 10 - 5 = 5, and that is offered as the next quantity.
    EXPECT_EQ(w->QueryKD->FieldByName(u"ZCXSL0"_s).AsString(), u"5"_s);
    EXPECT_EQ(w->QueryKD->FieldByName(u"BCCXSL"_s).AsString(), u"5"_s);
}

TEST_F(WardReturnsTest, MovingALineDownAndBackRestoresItAndTheWorkTable)
{
    ReturnOrderFormMode = u"0"_s;
    auto* w = Open<TfrmYF_BQTYKD>();
    w->cxtwTYD->SetSelected(StayNode(w->cxtwTYD, u"70004"_s));
    w->TreeClick();
    // The list is remembered before the move, so the test depends on the line being there and not
    // on how many lines the stay has.
    const QStringList before = Column(w->QueryKD, u"YPQLPC"_s);
    ASSERT_TRUE(before.contains(u"9202"_s));
    w->MoveLines(true, true);
    EXPECT_TRUE(Column(w->QueryKD, u"YPQLPC"_s).isEmpty());
    EXPECT_EQ(Column(w->QueryTYKD, u"YPQLPC"_s).size(), before.size());
    w->MoveLines(false, true);
    EXPECT_EQ(Column(w->QueryKD, u"YPQLPC"_s).size(), before.size());
    EXPECT_TRUE(Column(w->QueryTYKD, u"YPQLPC"_s).isEmpty());
    // The count takes in the rows of all sessions, not just this window's, so moving lines back
    // must delete their rows from the work table and not merely hide them.
    EXPECT_EQ(Value(u"select count(*) from YF_BQTYKD_TEMP_RUN"_sql), u"0"_s);
}

TEST_F(WardReturnsTest, TheDraftKeepsEachChosenLineOnceAndCommitsEveryChange)
{
    // Rows of the work table belong to the database session that wrote them, so the filter uses
    // the backend number of the application's connection and not that of the test's own.
    const auto draft = [&] {
        return Value(u"select nvl(string_agg(YPQLPC::text, ',' order by YPQLPC), '') from YF_BQTYKD_TEMP_RUN"
                     " where SESSPID = :PID"_sql,
            {{u"PID"_s, HisDatabase()->BackendPid()}});
    };
    const TWardReturnDraft order;
    // 9202 is in both calls and must end up in the draft once. That no transaction is open
    // afterwards shows that the draft commits by itself and holds no locks while the user goes on
    // choosing.
    order.Add({u"9202"_s, u"9201"_s});
    order.Add({u"9202"_s, u"9204"_s});
    EXPECT_FALSE(HisDatabase()->InTransaction());
    EXPECT_EQ(draft(), u"9201,9202,9204"_s);
    order.Remove({u"9201"_s, u"9204"_s});
    EXPECT_EQ(draft(), u"9202"_s);
    order.Clear();
    EXPECT_FALSE(HisDatabase()->InTransaction());
    EXPECT_EQ(draft(), u""_s);
}

TEST_F(WardReturnsTest, TwoConnectionsNeverSeeOrDeleteEachOthersOrderRows)
{
    ReturnOrderFormMode = u"0"_s;
    auto* w = Open<TfrmYF_BQTYKD>();
    w->cxtwTYD->SetSelected(StayNode(w->cxtwTYD, u"70004"_s));
    w->TreeClick();
    ASSERT_TRUE(w->QueryKD->Locate(u"YPQLPC"_s, {9202}));
    w->MoveLines(true, false);

    // A second connection stands for another workstation. It has its own backend number, which is
    // what keeps the two orders apart.
    auto other = testDb->Connect();
    {
        Transaction tx(other.get());
        other->Execute(u"insert into YF_BQTYKD_TEMP(YPQLPC) values (9201)"_sql);
        // Its own rows, not yet committed, and only those.
        Query mine(u"select string_agg(YPQLPC::text, ',') L from VW_YF_TYKDLS"_sql, other.get());
        mine.Open();
        EXPECT_EQ(mine.FieldByName(u"L"_s).AsString(), u"9201"_s);
        other->Execute(u"delete from YF_BQTYKD_TEMP"_sql);
        tx.Commit();
    }
    // The query is closed and opened to fetch the rows again. Without that it would show what it
    // had read before the other connection deleted.
    w->QueryTYKD->Close();
    w->QueryTYKD->Open();
    EXPECT_EQ(Column(w->QueryTYKD, u"YPQLPC"_s), QStringList {u"9202"_s});
}

// Execution

TEST_F(WardReturnsTest, ExecutingAReturnCreditsStockSourceAndPatientAndPrintsTheDetail)
{
    ExecutorStaff();
    SysParam(u"YF_SFXYTYZXRYZ"_s, u"Y"_s);
    const qint64 line = Order(9202, 1);
    // The stock is read after the order and before the execution, so the difference belongs to the
    // execution alone.
    const double stock = Stock(1101);
    auto* w = OpenExecution(0, u"70004"_s);
    ASSERT_EQ(Column(w->QueryTYD, u"YPQLPC"_s), QStringList {QString::number(line)});
    // Mode "2" flips the tick of the row given as the second argument; mode "0", used elsewhere
    // without a row, ticks the whole list.
    w->ToggleSelection(u"2"_s, 0);
    // The identity prompt comes first and takes badge and password together. The three buttons
    // after it answer the booking question with No, confirm the list of drugs and close the
    // success message.
    prompter.Push({PromptButton::Ok, u"YS92"_s, -1, u"pw92"_s});
    Answer({PromptButton::No, PromptButton::Yes, PromptButton::Ok});
    w->cxButtonQRClick();

    // mid(1) leaves out the identity prompt. Because booking was declined, the list speaks of
    // drugs to be given back and not of drugs booked to the ward.
    EXPECT_EQ(Shown().mid(1),
        (QStringList {u"是否进行借药记账？"_s, u"内科病区,需要归还药品如下(共1个药品):\r板蓝根颗粒[10g*20袋] 1袋;"_s,
            u"退药执行成功！"_s}));
    // Execution takes the line from state 0 to 5 and replaces the far date with the pinned day.
    // Two people are kept: LYR000 is the one who identified himself, 9201, and FYR000 the
    // logged-in operator, 1011.
    EXPECT_EQ(Value(u"select QLZT00 || '|' || FYRQ00 || '|' || LYR000 || '|' || FYR000 from YF_YZYPSQ "
                    "where YPQLPC = :L"_sql,
                  {{u"L"_s, line}}),
        u"5|20310310|9201|1011"_s);
    // One execution has to move several records together: the source's returned total goes from 4
    // to 5, the shelf gains one bag, and a fee row of -0.75 is written under the number of the
    // return line.
    EXPECT_EQ(Value(u"select ZCXSL0 from YF_YZYPSQ where YPQLPC = 9202"_sql), u"5"_s);
    EXPECT_DOUBLE_EQ(Stock(1101) - stock, 1);
    EXPECT_EQ(Value(u"select sum(HJJE00) from ZY_FYMX00 where DJID00 = :L"_sql, {{u"L"_s, line}}), u"-0.75"_s);
    const QStringList reports = ReportRequests();
    ASSERT_EQ(reports.size(), 1);
    // Report 8 is asked for with the number of the executed return line as its first parameter.
    // Exactly one request is expected, so an additional print would fail the test.
    EXPECT_TRUE(reports[0].startsWith(u"8 "_s + QString::number(line) + u'|')) << reports[0].toStdString();
    EXPECT_TRUE(Column(w->QueryTYD, u"YPQLPC"_s).isEmpty());
}

TEST_F(WardReturnsTest, BookingKeepsTheDrugWithTheWardInsteadOfTheShelf)
{
    const qint64 line = Order(9202, 2);
    const double stock = Stock(1101);
    // Deposits are kept per pharmacy, ward and drug. As with the stock, a missing row reads as 0,
    // so the test also works when the ward has never kept this drug.
    const Sql deposit
        = u"select nvl(max(JCZSL0), 0) from YF_KSJYHZ where YFBMBH = 402 and KSBMBH = 301 and YPNM00 = 1101"_sql;
    const double kept = Value(deposit).toDouble();
    auto* w = OpenExecution(0, u"70004"_s);
    w->ToggleSelection(u"0"_s);
    // The first Yes accepts the booking. The list then has the wording for booked drugs, the shelf
    // stock stays as it was, and the two bags appear in the deposit of ward 301.
    Answer({PromptButton::Yes, PromptButton::Yes, PromptButton::Ok});
    w->cxButtonQRClick();
    EXPECT_EQ(Shown().value(1), u"内科病区,直接借药记账如下(共1个药品):\r板蓝根颗粒[10g*20袋] 2袋;"_s);
    EXPECT_EQ(Value(u"select QLZT00 from YF_YZYPSQ where YPQLPC = :L"_sql, {{u"L"_s, line}}), u"5"_s);
    EXPECT_DOUBLE_EQ(Stock(1101), stock);
    EXPECT_DOUBLE_EQ(Value(deposit).toDouble() - kept, 2);
}

TEST_F(WardReturnsTest, AnIdentityRefusedOrAListAnsweredNoExecutesNothing)
{
    // One line serves both cases. That works because the first must leave it waiting; had it been
    // executed, the second would find nothing to tick.
    const qint64 line = Order(9202, 1);
    const struct
    {
        const char* name;
        bool identity;
        QList<PromptButton> answers;
    } cases[] = {{"identity cancelled", true, {PromptButton::Cancel}},
        {"list declined", false, {PromptButton::No, PromptButton::No}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExecutorStaff();
        SysParam(u"YF_SFXYTYZXRYZ"_s, c.identity ? u"Y"_s : u"N"_s);
        prompter.Reset();
        auto* w = OpenExecution(0, u"70004"_s);
        w->ToggleSelection(u"0"_s);
        for (PromptButton b : c.answers)
            prompter.PushButton(b);
        w->cxButtonQRClick();
        EXPECT_EQ(Value(u"select QLZT00 from YF_YZYPSQ where YPQLPC = :L"_sql, {{u"L"_s, line}}), u"0"_s);
        EXPECT_FALSE(Shown().contains(u"退药执行成功！"_s));
    }
}

// The limit includes 180: a selection of 181 is refused as a whole, one of 180 goes through. The
// source holds 500 bags so that the quantity check can't interfere with the count.
TEST_F(WardReturnsTest, AtMostOneHundredAndEightyLinesGoInOneExecution)
{
    // A big dispensed line of 吴六 and 181 waiting returns of one bag each.
    testDb->Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, "
                 "YZMXID, TQDJH0, YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, "
                 "ZHL000, HJJE00, ZFJE00, QLZT00, CXBZ00, SHRQ00, CKDH00, FYRQ00, FYSJ00, ZCXSL0) "
                 "select 9230, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, YZMXID, TQDJH0, YYRQ00, "
                 "CLBZ00, YZXZ00, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, 500, QLDW00, ZHL000, 375, 375, '2', 'Z', "
                 "SHRQ00, CKDH00, FYRQ00, FYSJ00, 0 from YF_YZYPSQ where YPQLPC = 9202"_sql);
    // The returns get the numbers 5900001 to 5900181, inside the range that SetUp clears. Each
    // takes one bag for -0.75 from source 9230 and waits in state 0, as a line from the order
    // window would.
    testDb->Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, "
                 "YZMXID, TQDJH0, YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, "
                 "ZHL000, HJJE00, ZFJE00, QLZT00, CXBZ00, SRRQ00, SRSJ00, FYRQ00, CXPCID, CXJPID, TYYY00, CZY000) "
                 "select 5900000 + g, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, YZMXID, TQDJH0, "
                 "YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, -1, QLDW00, ZHL000, -0.75, -0.75, "
                 "'0', '-', '20310310', '09:00:00', '20991231', 9230, 0, '多领', 1011 "
                 "from YF_YZYPSQ, generate_series(1, 181) g where YPQLPC = 9230"_sql);
    const double stock = Stock(1101);
    auto* w = OpenExecution(0, u"70004"_s);
    ASSERT_EQ(w->QueryTYD->RecordCount(), 181);
    w->ToggleSelection(u"0"_s);
    // No answers are queued because the refusal has to come before any question; the whole log is
    // the one message.
    w->cxButtonQRClick();
    EXPECT_EQ(Shown(), QStringList {u"你选择的退药单据太多(小于180条),请重新选择！"_s});
    EXPECT_EQ(Value(u"select count(*) from YF_YZYPSQ where CXPCID = 9230 and QLZT00 = '5'"_sql), u"0"_s);

    prompter.Reset();
    // The ticks of the refused attempt are still set, so flipping row 0 takes one away and leaves
    // 180. The log was reset before, which makes position 1 the list of drugs again.
    w->ToggleSelection(u"2"_s, 0);
    Answer({PromptButton::No, PromptButton::Yes, PromptButton::Ok});
    w->cxButtonQRClick();
    EXPECT_EQ(Shown().value(1), u"内科病区,需要归还药品如下(共1个药品):\r板蓝根颗粒[10g*20袋] 180袋;"_s);
    EXPECT_EQ(Shown().value(2), u"退药执行成功！"_s);
    EXPECT_EQ(Value(u"select count(*) from YF_YZYPSQ where CXPCID = 9230 and QLZT00 = '5'"_sql), u"180"_s);
    // The source's total must grow by the sum of the lines executed together, 180 times one bag,
    // and not just by the last of them.
    EXPECT_EQ(Value(u"select ZCXSL0 from YF_YZYPSQ where YPQLPC = 9230"_sql), u"180"_s);
    EXPECT_DOUBLE_EQ(Stock(1101) - stock, 180);
}

// Refunds to the cent

TEST_F(WardReturnsTest, TheReturnsOfALineGiveBackExactlyWhatItChargedForWhatCameBack)
{
    // 吴六's account, so that what comes back to it can be read.
    testDb->Exec(u"insert into ZY_BRZHXX (ZYID00, BRID00) select ZYID00, BRID00 from ZY_BRXXB0 where ZYID00 = 70004 "
                 "on conflict do nothing"_sql);
    // The refund so far is the charge times the returned share, rounded, and each return gives the
    // step up to it. For 2.00 over three units the totals are 0.67, 1.33 and 2.00, so the steps
    // are 0.67, 0.66 and 0.67; three times the rounded price would give 2.01. The reversed cases
    // show that the order of execution counts: 9 of 30 executed first give 0.35 x 9 / 30 = 0.105,
    // so 0.11 of the own share, where the same line coming last gives 0.10.
    const struct
    {
        const char* name;
        const char* total; // YPZSL0
        const char* price; // LSDJ00
        const char* charged; // HJJE00
        const char* selfPaid; // ZFJE00
        QList<double> splits;
        bool reversed; // all ordered first, then executed the last first
        QStringList given; // amount|self-paid given back after each execution, in all
    } cases[] = {
        {"three of one from two yuan", "3", "0.6667", "2.00", "2.00", {1, 1, 1}, false,
            {u"0.67|0.67"_s, u"1.33|1.33"_s, u"2.00|2.00"_s}},
        {"three of one from one yuan", "3", "0.3333", "1.00", "1.00", {1, 1, 1}, false,
            {u"0.33|0.33"_s, u"0.67|0.67"_s, u"1.00|1.00"_s}},
        {"an odd price and a smaller own share", "7", "1.37", "9.59", "6.71", {2, 3, 2}, false,
            {u"2.74|1.92"_s, u"6.85|4.79"_s, u"9.59|6.71"_s}},
        {"thirty in four parts", "30", "0.0333", "1.00", "0.35", {7, 7, 7, 9}, false,
            {u"0.23|0.08"_s, u"0.47|0.16"_s, u"0.70|0.25"_s, u"1.00|0.35"_s}},
        {"fractions of a unit", "2.5", "3.3333", "8.33", "8.33", {1, 1, 0.5}, false,
            {u"3.33|3.33"_s, u"6.66|6.66"_s, u"8.33|8.33"_s}},
        {"ordered together, executed backwards", "7", "1.37", "9.59", "6.71", {2, 3, 2}, true,
            {u"2.74|1.92"_s, u"6.85|4.79"_s, u"9.59|6.71"_s}},
        {"ordered together, thirty backwards", "30", "0.0333", "1.00", "0.35", {7, 7, 7, 9}, true,
            {u"0.30|0.11"_s, u"0.53|0.19"_s, u"0.77|0.27"_s, u"1.00|0.35"_s}},
    };
    // Fee rows' amount | the account's credit | the executed return lines' amount and self-paid share.
    const Sql given = u"select to_char(-nvl(sum(f.HJJE00), 0), 'FM9990.00') || '|' || "
                      "to_char(:BEFORE - (select ZFY000 from ZY_BRZHXX where ZYID00 = 70004), 'FM9990.00') || '|' || "
                      "(select to_char(-nvl(sum(r.HJJE00), 0), 'FM9990.00') || '|' || "
                      "to_char(-nvl(sum(r.ZFJE00), 0), 'FM9990.00') from YF_YZYPSQ r "
                      "where r.CXPCID = 9240 and r.CXBZ00 = '-' and r.QLZT00 = '5') "
                      "from ZY_FYMX00 f where f.DJID00 in (select YPQLPC from YF_YZYPSQ where CXPCID = 9240)"_sql;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share source number 9240, so fee rows, returns and source of the case before
        // are removed; left in place, they would be counted in the sums.
        testDb->Exec(u"delete from ZY_FYMX00 where DJID00 >= 5000000; delete from YF_YZYPSQ where CXPCID = 9240;"
                     "delete from YF_YZYPSQ where YPQLPC = 9240"_sql);
        testDb->Exec(
            u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, "
            "YZMXID, TQDJH0, YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, "
            "ZHL000, HJJE00, ZFJE00, QLZT00, CXBZ00, SHRQ00, CKDH00, FYRQ00, FYSJ00, ZCXSL0) "
            "select 9240, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, YZMXID, TQDJH0, "
            "YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, YPGG00, YPDLBH, :PRICE, :TOTAL, QLDW00, ZHL000, "
            ":CHARGED, :SELF, '2', 'Z', SHRQ00, CKDH00, FYRQ00, FYSJ00, 0 from YF_YZYPSQ where YPQLPC = 9202"_sql,
            {{u"PRICE"_s, QString::fromLatin1(c.price)}, {u"TOTAL"_s, QString::fromLatin1(c.total)},
                {u"CHARGED"_s, QString::fromLatin1(c.charged)}, {u"SELF"_s, QString::fromLatin1(c.selfPaid)}});
        // The account is not reset between cases and keeps falling with the refunds, so each case
        // measures from its own starting value.
        const QString before = Value(u"select ZFY000 from ZY_BRZHXX where ZYID00 = 70004"_sql);
        QList<qint64> lines;
        QStringList got;
        for (double quantity : c.splits) {
            lines << Order(9240, quantity);
            // A forward case executes each line before the next is ordered. A reversed case only
            // collects the lines here, so that they all exist before the first is executed.
            if (!c.reversed) {
                TWardReturnExecution().Execute({QString::number(lines.last())}, 0, false);
                got << Value(given, {{u"BEFORE"_s, before}});
            }
        }
        // The condition includes c.reversed, so forward cases skip this loop and no line is
        // executed twice.
        for (auto it = lines.crbegin(); c.reversed && it != lines.crend(); ++it) {
            TWardReturnExecution().Execute({QString::number(*it)}, 0, false);
            got << Value(given, {{u"BEFORE"_s, before}});
        }
        // The query returns four figures: amount of the fee rows, credit to the account, amount of
        // the lines, own share of the lines. The account is credited with the own share and not
        // with the full amount, so the same pair is expected twice, for instance
        // 2.74|1.92|2.74|1.92.
        QStringList expected;
        for (const QString& step : c.given)
            expected << step + u'|' + step;
        EXPECT_EQ(got, expected);
        // Once the whole quantity is back, the source's returned total must equal its dispensed
        // quantity. Both are compared as numbers, because the database may write 3 with trailing
        // zeros.
        EXPECT_EQ(Value(u"select ZCXSL0 from YF_YZYPSQ where YPQLPC = 9240"_sql).toDouble(),
            QString::fromLatin1(c.total).toDouble());
    }
}

TEST_F(WardReturnsTest, TwoReturnsOfALineInOneExecutionGiveBackWhatItChargedForThem)
{
    testDb->Exec(u"insert into ZY_BRZHXX (ZYID00, BRID00) select ZYID00, BRID00 from ZY_BRXXB0 where ZYID00 = 70004 "
                 "on conflict do nothing"_sql);
    testDb->Exec(u"delete from YF_YZYPSQ where CXPCID = 9240; delete from YF_YZYPSQ where YPQLPC = 9240"_sql);
    testDb->Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, "
                 "YZMXID, TQDJH0, YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, "
                 "ZHL000, HJJE00, ZFJE00, QLZT00, CXBZ00, SHRQ00, CKDH00, FYRQ00, FYSJ00, ZCXSL0) "
                 "select 9240, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, YZMXID, TQDJH0, "
                 "YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, YPGG00, YPDLBH, 0.3333, 3, QLDW00, ZHL000, 1.00, 1.00, "
                 "'2', 'Z', SHRQ00, CKDH00, FYRQ00, FYSJ00, 0 from YF_YZYPSQ where YPQLPC = 9202"_sql);
    const QString before = Value(u"select ZFY000 from ZY_BRZHXX where ZYID00 = 70004"_sql);
    const qint64 first = Order(9240, 1), second = Order(9240, 1), last = Order(9240, 1);
    // Both lines go into one call, so the second must already count the first. Two of three units
    // of a 1.00 charge give 0.67; if each were reckoned as the first return, the sum would be 0.33
    // + 0.33 = 0.66.
    TWardReturnExecution().Execute({QString::number(first), QString::number(second)}, 0, false);
    EXPECT_EQ(Value(u"select to_char(:BEFORE - ZFY000, 'FM9990.00') from ZY_BRZHXX where ZYID00 = 70004"_sql,
                  {{u"BEFORE"_s, before}}),
        u"0.67"_s);
    // The last unit brings the total to exactly 1.00, so this step gives back 0.33. The fee rows
    // of the three lines have to agree with the account.
    TWardReturnExecution().Execute({QString::number(last)}, 0, false);
    EXPECT_EQ(Value(u"select to_char(:BEFORE - ZFY000, 'FM9990.00') || '|' || (select to_char(-sum(HJJE00), "
                    "'FM9990.00') from ZY_FYMX00 where DJID00 in (:A, :B, :C)) from ZY_BRZHXX where ZYID00 = 70004"_sql,
                  {{u"BEFORE"_s, before}, {u"A"_s, first}, {u"B"_s, second}, {u"C"_s, last}}),
        u"1.00|1.00"_s);
}

// The inpatient chooser

// " 在院.." of every ward window opens the chooser on the demo hospital: the whole hospital at the top with
// its wards under it, the patients in hospital listed at once; the one chosen heads the window.
TEST_F(WardReturnsTest, InHospitalOpensTheChooserOnTheWholeHospitalAndHeadsTheWindowWithTheChosenStay)
{
    // The order window and the unit-dose window keep the chosen stay in their heads; the admixture and execution
    // windows head with the tree node their rebuilt tree selects.
    const struct
    {
        QWidget* w;
        bool headed;
    } opened[] = {{Open<TfrmYF_DPTYKD>(), false}, {Open<TfrmYF_BQTYKD>(), true}, {Open<TfrmYF_BQTYZX>(), false},
        {Open<TfrmYF_BQZYBY>(), true}};
    for (const auto& [w, headed] : opened) {
        SCOPED_TRACE(w->metaObject()->className());
        QStringList tree, listed;
        QString category;
        // The click further down doesn't return until the modal chooser is closed, so the chooser
        // has to be inspected from a timer that runs inside its event loop. The timer must
        // therefore be started before the click.
        auto* poll = new QTimer(w);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto* chooser = qobject_cast<TfrmCommonZYBRCX*>(QApplication::activeModalWidget());
            if (!chooser || !chooser->isVisible())
                return;
            // The timer is stopped at once, so a further tick can't work on the same dialog again.
            // What is read is kept in the captured variables and checked after the click has
            // returned.
            poll->stop();
            for (TTreeNode* n : chooser->cxTreeViewBQKSDZ->Nodes())
                tree << QString(n->Level() * 2, u' ') + n->Text();
            category = chooser->cxcbbBRZYLB->currentText();
            listed = Column(chooser->qryZYBR, u"ZYH000"_s);
            // If the patient is not listed the chooser is left by its exit button. Without this
            // branch the dialog would stay open and the test would hang instead of failing.
            if (chooser->qryZYBR->Locate(u"ZYH000"_s, QVariantList {u"ZY000001"_s}))
                chooser->btnConfirm->click();
            else
                chooser->btnExit->click();
        });
        poll->start();
        w->findChild<QAbstractButton*>(u"btnZYBR"_s)->click();
        // An empty tree means that the chooser was never reached or had nothing in it; the next
        // check reads the first entry and needs at least one.
        ASSERT_FALSE(tree.isEmpty());
        EXPECT_EQ(tree.first(), u"全院"_s);
        EXPECT_TRUE(tree.contains(u"  内科病区"_s)) << tree.join(u'|').toStdString();
        EXPECT_TRUE(tree.contains(u"  外科病区"_s)) << tree.join(u'|').toStdString();
        EXPECT_EQ(category, u"在院"_s);
        EXPECT_TRUE(listed.contains(u"ZY000001"_s)) << listed.join(u',').toStdString();
        EXPECT_TRUE(listed.contains(u"ZY000002"_s)) << listed.join(u',').toStdString();
        EXPECT_FALSE(listed.contains(u"ZY000003"_s)) << "周五 left the hospital";
        // For the windows that don't keep the stay in their head the test ends with the chooser's
        // contents.
        if (headed) {
            EXPECT_EQ(w->findChild<QLineEdit*>(u"EditXM"_s)->text(), u"杨三"_s);
        }
    }
}

// The patient panels

// What the stay may still spend, in cents.
TEST_F(WardReturnsTest, ThePatientPanelsShowWhatTheStayMayStillSpend)
{
    // The windows are opened once and reused for each case, so a panel must read the account anew
    // when it is shown again.
    auto* unitDose = Open<TfrmYF_BQZYBY>();
    auto* order = Open<TfrmYF_BQTYKD>();
    auto* execution = Open<TfrmYF_BQTYZX>();
    auto* admixture = Open<TfrmYF_DPTYKD>();
    // The figure is what was paid in, less the charges, plus the allowed overdraft: 500 - 620.5 +
    // 200 = 79.50. It may fall below zero, as 100 - 150.25 = -50.25 shows, and has two decimals in
    // each case.
    const struct
    {
        const char* name;
        const char* paidIn; // YJJE00
        const char* charged; // ZFY000
        const char* overdraft; // YXQFJE
        QString shown;
    } cases[] = {
        {"the demo's 杨三", "2000.00", "350.00", "0", u"1650.00"_s},
        {"an overdraft allowed", "500", "620.5", "200", u"79.50"_s},
        {"spent beyond what was paid in", "100", "150.25", "0", u"-50.25"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testDb->Exec(u"update ZY_BRZHXX set YJJE00 = :YJ, ZFY000 = :ZF, YXQFJE = :QF where ZYID00 = 70001"_sql,
            {{u"YJ"_s, QString::fromLatin1(c.paidIn)}, {u"ZF"_s, QString::fromLatin1(c.charged)},
                {u"QF"_s, QString::fromLatin1(c.overdraft)}});
        unitDose->ShowPatientPanel(u"70001"_s);
        EXPECT_EQ(unitDose->EditYE->text(), c.shown);
        // The three return windows share a base class and its panel method; the unit-dose window
        // has a method of its own and is checked separately above.
        for (TWardReturnForm* w : std::initializer_list<TWardReturnForm*> {order, execution, admixture}) {
            SCOPED_TRACE(w->metaObject()->className());
            w->ShowPatientInfo(u"70001"_s);
            EXPECT_EQ(w->EditXM->text(), u"杨三"_s);
            EXPECT_EQ(w->EditYE->text(), c.shown);
        }
    }
    // SetUp doesn't restore this account, so the demo's figures are put back here for later tests.
    testDb->Exec(u"update ZY_BRZHXX set YJJE00 = 2000, ZFY000 = 350, YXQFJE = 0 where ZYID00 = 70001"_sql);
}

// The return windows' patient panels name the sex that the stay keeps as a code.
TEST_F(WardReturnsTest, ThePatientPanelsNameTheSex)
{
    auto* order = Open<TfrmYF_BQTYKD>();
    auto* execution = Open<TfrmYF_BQTYZX>();
    auto* admixture = Open<TfrmYF_DPTYKD>();
    // The stay's own code is kept and written back at the end, because SetUp does not touch this
    // table.
    const QString kept = testDb->Scalar(u"select XB0000 from ZY_BRXXB0 where ZYID00 = 70001"_sql);
    const std::pair<QString, QString> cases[] = {{u"1"_s, u"男"_s}, {u"2"_s, u"女"_s}};
    for (const auto& [code, shown] : cases) {
        SCOPED_TRACE(code.toStdString());
        testDb->Exec(u"update ZY_BRXXB0 set XB0000 = :XB where ZYID00 = 70001"_sql, {{u"XB"_s, code}});
        for (TWardReturnForm* w : std::initializer_list<TWardReturnForm*> {order, execution, admixture}) {
            SCOPED_TRACE(w->metaObject()->className());
            w->ShowPatientInfo(u"70001"_s);
            EXPECT_EQ(w->EditXB->text(), shown);
        }
    }
    testDb->Exec(u"update ZY_BRXXB0 set XB0000 = :XB where ZYID00 = 70001"_sql, {{u"XB"_s, kept}});
}

TEST(WardReturnTicks, ABagTicksWholeWhereItMust)
{
    const auto row = [](const char* batch, const char* order, bool admixed) {
        TPendingReturn r;
        r.Batch = QString::fromLatin1(batch);
        r.Order = QString::fromLatin1(order);
        r.Day = u"20310310"_s;
        r.Admixed = admixed;
        return r;
    };
    // Rows 0 and 1 are the two lines of one bag. Row 2 has the same batch but another order, so it
    // tells a bag apart from a batch. Rows 3 and 4 share an order but have no batch and are not
    // admixed.
    const QList<TPendingReturn> rows {row("第1批", "1", true), row("第1批", "1", true), row("第1批", "2", true),
        row("", "3", false), row("", "3", false)};
    // On the admixture page a click takes the lines that share batch and order, whichever of them
    // is clicked, and does nothing on a row without a batch. The narcotic page treats a bag the
    // same way but ticks an ordinary row alone. The ordinary page ticks just the clicked row, even
    // when it belongs to a bag.
    const struct
    {
        const char* name;
        TReturnPage page;
        int clicked;
        QList<bool> ticks;
    } cases[] = {
        {"a bag on the admixture page", TReturnPage::Admixture, 0, {true, true, false, false, false}},
        {"a bag's other line", TReturnPage::Admixture, 1, {true, true, false, false, false}},
        {"no batch: no tick", TReturnPage::Admixture, 3, {false, false, false, false, false}},
        {"a bag on the narcotic page", TReturnPage::Narcotic, 0, {true, true, false, false, false}},
        {"an ordinary line on the narcotic page", TReturnPage::Narcotic, 3, {false, false, false, true, false}},
        {"the ordinary page ticks one row", TReturnPage::Ward, 0, {true, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<TPendingReturn> ticked = rows;
        TWardReturnExecution::Toggle(ticked, c.clicked, c.page);
        QList<bool> got;
        for (const TPendingReturn& r : ticked)
            got << r.Ticked;
        EXPECT_EQ(got, c.ticks);
        // A second click on the same row must take back what the first one ticked, for a whole bag
        // as well as for a single line.
        TWardReturnExecution::Toggle(ticked, c.clicked, c.page);
        for (const TPendingReturn& r : ticked)
            EXPECT_FALSE(r.Ticked);
    }
}

TEST(WardReturnTicks, BorrowedDrugsKeepTheirRoundedRepeatTotal)
{
    // The defaults describe a ticked line that counts as borrowed, so each case names only what
    // differs from it.
    const auto row = [](const char* drug, double quantity, const char* category = "0", const char* narcotic = "N",
                         const char* kind = "0", bool ticked = true) {
        TPendingReturn r;
        r.Ticked = ticked;
        r.Drug = QString::fromLatin1(drug);
        r.Name = u"药"_s + r.Drug;
        r.Quantity = quantity;
        r.Category = QString::fromLatin1(category);
        r.NarcoticLine = QString::fromLatin1(narcotic);
        r.OrderKind = QString::fromLatin1(kind);
        return r;
    };
    // The first line of a drug keeps its quantity as it is, so 1.5 stays 1.5. When the drug comes
    // again the sum is stored rounded: 1.5 + 2 = 3.5 becomes 4, and a further 0.4 makes 4.4, again
    // 4. Drugs keep the order in which they were first met. Lines of category 2 count only when
    // the flag is given.
    const struct
    {
        const char* name;
        QList<TPendingReturn> rows;
        bool herbal;
        QStringList totals; // drug:total
    } cases[] = {
        {"a repeat is stored rounded", {row("1", 1.5), row("1", 2)}, false, {u"1:4"_s}},
        {"a single line keeps its fraction", {row("1", 1.5)}, false, {u"1:1.5"_s}},
        {"a later line adds to the rounded total", {row("1", 1.5), row("1", 2), row("1", 0.4)}, false, {u"1:4"_s}},
        {"drugs in the order met", {row("2", 1), row("1", 3)}, false, {u"2:1"_s, u"1:3"_s}},
        {"narcotic, surgery and anaesthesia lines and unticked ones stay out",
            {row("1", 1, "0", "Y"), row("2", 1, "0", "N", "1"), row("3", 1, "0", "N", "2"),
                row("4", 1, "0", "N", "0", false)},
            false, {}},
        {"herbal lines only with the rule", {row("5", 1, "2")}, false, {}},
        {"herbal lines with the rule", {row("5", 1, "2")}, true, {u"5:1"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got;
        for (const TBorrowedDrug& d : TWardReturnExecution::BorrowedDrugs(c.rows, c.herbal))
            got << d.Drug + u':' + d.Total;
        EXPECT_EQ(got, c.totals);
    }
}

TEST_F(WardReturnsTest, TheAdmixturePageTicksTheWholeBag)
{
    // The bag's two lines waiting after a save whose execution did not run.
    for (const auto& [source, mix] : {std::pair {9205, 9201}, std::pair {9206, 9202}}) {
        // The procedure takes the quantity to return from BCCXSL of the source line, so it must be
        // set before the call; here it is the full dispensed quantity.
        testDb->Exec(u"update YF_YZYPSQ set BCCXSL = YPZSL0 where YPQLPC = :S"_sql, {{u"S"_s, source}});
        testDb->Exec(u"call SP_YF_YZYPSQ_CXCZ(:S, null, 1011, 402, '未用', 'N', null, null, null, :M)"_sql,
            {{u"S"_s, source}, {u"M"_s, mix}});
    }
    auto* w = OpenExecution(1, u"70001"_s);
    ASSERT_EQ(w->QueryTYD->RecordCount(), 2);
    // The click is on the bag's second line and must tick the first as well. The click on the
    // first line afterwards clears both, so either line stands for the bag.
    w->ToggleSelection(u"2"_s, 1);
    EXPECT_EQ(Column(w->QueryTYD, u"FLAG00"_s), (QStringList {u"1"_s, u"1"_s}));
    w->ToggleSelection(u"2"_s, 0);
    EXPECT_EQ(Column(w->QueryTYD, u"FLAG00"_s), (QStringList {u"0"_s, u"0"_s}));
}

// The admixture return order

TEST_F(WardReturnsTest, ALabelTicksItsLinesAndTheSaveReturnsThemAtOnce)
{
    auto* w = Open<TfrmYF_DPTYKD>();
    // An unknown label is reported by its text and the box is emptied, ready for the next scan.
    w->edtLocTXM->setText(u"JP9999"_s);
    w->LabelScanned();
    EXPECT_EQ(Shown(), QStringList {u"没找到明细标签:JP9999"_s});
    EXPECT_TRUE(w->edtLocTXM->text().isEmpty());

    prompter.Reset();
    // The blanks around the label must not keep it from being found.
    w->edtLocTXM->setText(u" JP9201 "_s);
    w->LabelScanned();
    EXPECT_EQ(Column(w->QueryTYKD, u"YPQLPC"_s), (QStringList {u"9205"_s, u"9206"_s}));
    EXPECT_EQ(Column(w->QueryTYKD, u"FLAG00"_s), (QStringList {u"1"_s, u"1"_s}));

    const double cefuroxime = Stock(1002), saline = Stock(8201);
    const Sql charged = u"select ZFY000 from ZY_BRZHXX where ZYID00 = 70001"_sql;
    const double owed = Value(charged).toDouble();
    w->cxTextEditYY->setText(u"医嘱停止"_s);
    // Just two prompts are answered, the list and the success message: this save asks neither for
    // an identity nor about booking.
    Answer({PromptButton::Yes, PromptButton::Ok});
    w->cxButton4Click();
    EXPECT_EQ(Shown(),
        (QStringList {
            u"内科病区,需要归还药品如下(共2个药品):\r注射用头孢呋辛钠[0.75g] 2支;\r氯化钠注射液[0.9%:250ml] 1瓶;"_s,
            u"已退药成功！"_s}));
    // The lines are in state 5 right after the save, where a ward order would leave them at 0:
    // saving here also executes. Each line names its source and, in CXJPID, its own row of
    // YF_JPMXYZ.
    EXPECT_EQ(ReturnLines(9205), QStringList {u"5|-2|9205|9201|医嘱停止|1011"_s});
    EXPECT_EQ(ReturnLines(9206), QStringList {u"5|-1|9206|9202|医嘱停止|1011"_s});
    // Both rows of the bag carry the mark now. It is what makes a second return of the same bag
    // fail.
    EXPECT_EQ(Value(u"select string_agg(TYBZ00, '' order by LSH000) from YF_JPMXYZ where LSH000 in (9201, 9202)"_sql),
        u"11"_s);
    EXPECT_DOUBLE_EQ(Stock(1002) - cefuroxime, 2);
    EXPECT_DOUBLE_EQ(Stock(8201) - saline, 1);
    EXPECT_DOUBLE_EQ(owed - Value(charged).toDouble(), 22);
}

// The query page lists the returns made by the date the radio names, each with the number of its return slip
// and its amount in cents.
TEST_F(WardReturnsTest, TheQueryPageFindsTheReturnsByTheChosenDateWithTheirSlipAndAmountInCents)
{
    auto* w = Open<TfrmYF_DPTYKD>();
    w->edtLocTXM->setText(u"JP9201"_s);
    w->LabelScanned();
    w->cxTextEditYY->setText(u"医嘱停止"_s);
    Answer({PromptButton::Yes, PromptButton::Ok});
    w->cxButton4Click();
    ASSERT_EQ(Shown().value(1), u"已退药成功！"_s);

    const QDate day(2031, 3, 10);
    // The dates and the radio are set before the page is shown, because turning to the page
    // already fills the list. Later changes of the radio take effect through the button.
    w->KSCXRQ->setDate(day);
    w->JSCXRQ->setDate(day);
    w->cxRadioTYSJ->setChecked(true);
    w->cxPageControl1->setCurrentWidget(w->TS_TYCX);
    // Each line is executed on its own, each with the number of its return slip.
    QStringList slips = Column(w->QueryTYCX, u"CKDH00"_s);
    ASSERT_EQ(slips.size(), 2);
    EXPECT_FALSE(slips[0].isEmpty());
    EXPECT_FALSE(slips[1].isEmpty());
    // The slips are compared as sets: both sides are sorted, since the order of the list is not
    // the point here.
    slips.sort();
    EXPECT_EQ(Value(u"select string_agg(CKDH00, ',' order by CKDH00) from YF_YZYPSQ"
                    " where CXJPID in (9201, 9202) and CXBZ00 = '-'"_sql),
        slips.join(u','));
    const int amount = w->DBGridEhTYCXMX->ColumnIndexOfField(u"YPJE00"_s);
    ASSERT_GT(w->QueryTYCXMX->RecordCount(), 0);
    // The pattern allows no sign and asks for exactly two decimals, so the page must show the
    // returned amount as a positive figure, although the lines store it as negative.
    EXPECT_TRUE(QRegularExpression(u"^[0-9]+\\.[0-9]{2}$"_s).match(w->DBGridEhTYCXMX->CellText(0, amount)).hasMatch())
        << w->DBGridEhTYCXMX->CellText(0, amount).toStdString();

    // Nothing was refunded on the day.
    w->cxRadioTFSJ->setChecked(true);
    w->cxButtonSX->click();
    EXPECT_TRUE(Column(w->QueryTYCX, u"CKDH00"_s).isEmpty());
    // By the date of ordering the same two slips appear, because the bag was ordered and executed
    // in one save on the same day.
    w->cxRadioKDSJ->setChecked(true);
    w->cxButtonSX->click();
    QStringList made = Column(w->QueryTYCX, u"CKDH00"_s);
    made.sort();
    EXPECT_EQ(made, slips);
}

// The query page's list follows its tree under each date kind, in both modes: a kind under which the day
// holds no return leaves the tree without a stay and the list without a line, never the lines of the kind
// before (the line ordered today has never been refunded).
TEST_F(WardReturnsTest, TheQueryPageListsOnlyWhatItsTreeHoldsUnderEachDateKind)
{
    const QString made = QString::number(Order(9202, 1));
    // Order gives 0 when no line was made; going on with that number would make the checks for an
    // absent line pass for nothing.
    ASSERT_NE(made, u"0"_s);
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        ReturnOrderFormMode = QString::fromLatin1(mode);
        auto* w = Open<TfrmYF_BQTYKD>();
        w->cxPageControl1->setCurrentWidget(w->TS_TYCX);
        const QDate day(2031, 3, 10);
        w->KSCXRQ->setDate(day);
        w->JSCXRQ->setDate(day);
        // The line is waiting, so it is found by the date of ordering alone. Going back to the
        // first kind at the end shows that tree and list fill again after they were empty.
        const struct
        {
            QRadioButton* kind;
            bool listed;
        } steps[] = {{w->cxRadioKDSJ, true}, {w->cxRadioTFSJ, false}, {w->cxRadioTYSJ, false}, {w->cxRadioKDSJ, true}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.kind->text().toStdString());
            step.kind->click();
            w->btnCX->click();
            EXPECT_EQ(StayNode(w->cxtwTYD, u"70004"_s) != nullptr, step.listed);
            EXPECT_EQ(Column(w->QueryTYCX, u"YPQLPC"_s).contains(made), step.listed)
                << Column(w->QueryTYCX, u"YPQLPC"_s).join(u',').toStdString();
        }
    }
    ReturnOrderFormMode = u"0"_s;
}

TEST_F(WardReturnsTest, AFailureOnTheSecondLineRollsBackTheFirst)
{
    auto* w = Open<TfrmYF_DPTYKD>();
    w->edtLocTXM->setText(u"JP9201"_s);
    w->LabelScanned();
    // Both lines must be loaded and ticked before the mark is changed behind the window's back;
    // otherwise the second line would not be part of the save.
    ASSERT_EQ(w->QueryTYKD->RecordCount(), 2);
    // Another workstation returned the bag's second line meanwhile.
    testDb->Exec(u"update YF_JPMXYZ set TYBZ00 = '1' where LSH000 = 9202"_sql);
    const double stock = Stock(1002);
    w->cxTextEditYY->setText(u"医嘱停止"_s);
    // Ok closes the message about the refused line, which takes the place of the success message.
    Answer({PromptButton::Yes, PromptButton::Ok});
    w->cxButton4Click();
    ASSERT_EQ(Shown().size(), 2);
    EXPECT_TRUE(Shown()[1].contains(u"已退药"_s)) << Shown()[1].toStdString();
    EXPECT_FALSE(Shown().contains(u"已退药成功！"_s));
    // The first line had nothing wrong with it, so each of its traces is checked: no return line,
    // no mark on its bag row and no stock moved. The lines of one save stand or fall together.
    EXPECT_TRUE(ReturnLines(9205).isEmpty());
    EXPECT_EQ(Value(u"select TYBZ00 from YF_JPMXYZ where LSH000 = 9201"_sql), u"0"_s);
    EXPECT_DOUBLE_EQ(Stock(1002), stock);
}

// Two workstations

TEST_F(WardReturnsTest, TwoOrdersOfOneLinesWholeRemainderMakeOneReturnLine)
{
    // The promise tells the main thread when the other workstation has written its order but not
    // yet committed. Only then does the competing order start, so the two overlap on each run.
    std::promise<bool> holding;
    std::future<bool> held = holding.get_future();
    std::thread other([&] {
        // A promise can be given its value only once. The flag lets the handler release the
        // waiting main thread after an early failure, and keeps it from setting the value again
        // when the commit fails.
        bool told = false;
        try {
            auto db = testDb->Connect();
            Transaction tx(db.get());
            db->Execute(u"update YF_YZYPSQ set BCCXSL = 6 where YPQLPC = 9202"_sql);
            db->Execute(u"call SP_YF_YZYPSQ_CXCZ(9202, null, 1012, 402, '另一台', 'N')"_sql);
            holding.set_value(true);
            told = true;
            // The pause keeps the transaction open, and with it the lock on the source line, long
            // enough for the main thread to run into it.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            tx.Commit();
        } catch (const std::exception&) {
            if (!told)
                holding.set_value(false);
        }
    });
    if (!held.get()) {
        // The thread is joined before FAIL leaves the function, since destroying a thread that is
        // still joinable ends the process.
        other.join();
        FAIL() << "the other workstation could not order";
    }
    QString refusal;
    // Four returned and six ordered by the other workstation use up the ten. The competing order
    // must see that after its wait and be refused; the exception is caught so that the thread can
    // still be joined.
    try {
        Order(9202, 6);
    } catch (const DbError& e) {
        refusal = e.Message();
    }
    other.join();
    EXPECT_TRUE(refusal.contains(u"冲销数量超过可退数量"_s)) << refusal.toStdString();
    EXPECT_EQ(ReturnLines(9202), QStringList {u"0|-6|9202|0|另一台|1012"_s});
}

TEST_F(WardReturnsTest, TwoExecutionsOfOneReturnLineMoveTheStockOnce)
{
    const qint64 line = Order(9202, 2);
    const double stock = Stock(1101);
    std::promise<bool> holding;
    std::future<bool> held = holding.get_future();
    std::thread other([&] {
        bool told = false;
        try {
            auto db = testDb->Connect();
            Transaction tx(db.get());
            // The other workstation calls the execution procedure directly. PCOMMIT is N, so the
            // procedure leaves the commit to the surrounding transaction and its locks last
            // through the pause.
            StoredProc call(u"SP_YF_ZYBRTY_JP"_s, db.get());
            call.Prepare();
            call.ParamByName(u"PYPQLPC"_s).SetAsString(QString::number(line));
            call.ParamByName(u"PLYRBH0"_s).SetAsString(u"1012"_s);
            call.ParamByName(u"PCZY000"_s).SetAsString(u"1012"_s);
            call.ParamByName(u"PCZYKS0"_s).SetAsString(u"402"_s);
            call.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
            call.ExecProc();
            holding.set_value(true);
            told = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            tx.Commit();
        } catch (const std::exception&) {
            if (!told)
                holding.set_value(false);
        }
    });
    if (!held.get()) {
        other.join();
        FAIL() << "the other workstation could not execute";
    }
    QString refusal;
    try {
        TWardReturnExecution().Execute({QString::number(line)}, 0, false);
    } catch (const DbError& e) {
        refusal = e.Message();
    }
    other.join();
    // The second execution has to look at the line's state after the wait and not before. The
    // stock then rises by 2 instead of 4, and the source's total goes from 4 to 6 instead of 8.
    EXPECT_TRUE(refusal.contains(u"不能重复退药"_s)) << refusal.toStdString();
    EXPECT_DOUBLE_EQ(Stock(1101) - stock, 2);
    EXPECT_EQ(Value(u"select ZCXSL0 from YF_YZYPSQ where YPQLPC = 9202"_sql), u"6"_s);
}

TEST_F(WardReturnsTest, AReturnLineNeverTakesTheNumberOfAWardsRequestLine)
{
    // The wards number their own request lines: here right where the return lines' numbers go next.
    const qint64 next = Value(u"select nextval('SQ_YF_YZYPSQ_CXQLPC')"_sql).toLongLong() + 1;
    const Sql wardLine = u"insert into YF_YZYPSQ (YPQLPC, ZYID00, BQBMBH, YFBMBH, YZID00, YPNM00, YPZSL0, QLZT00, "
                         "CXBZ00) values (:ID, 70004, 301, 402, 9202, 1101, 1, '0', 'Z')"_sql;
    // The sequence would hand out next, next + 1 and so on. Three numbers in a row are taken, one
    // is free and one more is taken, so the numbering must pass over a run as well as over a
    // single number.
    const QList<qint64> taken {next, next + 1, next + 2, next + 4};
    for (qint64 id : taken)
        testDb->Exec(wardLine, {{u"ID"_s, id}});
    QList<qint64> made;
    // Five lines of half a bag come to 2.5, well within the six that remain, so no order is
    // refused for its quantity.
    for (int i = 0; i < 5; ++i)
        made << Order(9202, 0.5);
    for (qint64 line : made) {
        EXPECT_FALSE(taken.contains(line)) << line;
        // The text is the mark '-' followed by the source number 9202, not a negative number. It
        // shows that the number found belongs to the return and not to a ward's line.
        EXPECT_EQ(Value(u"select CXBZ00 || CXPCID from YF_YZYPSQ where YPQLPC = :L"_sql, {{u"L"_s, line}}), u"-9202"_s);
    }
    // The four ward lines must still be there as they were written, neither replaced nor turned
    // into returns.
    EXPECT_EQ(Value(u"select count(*) from YF_YZYPSQ where CXBZ00 = 'Z' and YPQLPC between :A and :B"_sql,
                  {{u"A"_s, next}, {u"B"_s, next + 4}}),
        u"4"_s);

    // A ward writing the next number at the same moment: the return waits for it and takes another.
    const qint64 racing = Value(u"select nextval('SQ_YF_YZYPSQ_CXQLPC')"_sql).toLongLong() + 1;
    std::promise<bool> holding;
    std::future<bool> held = holding.get_future();
    std::thread ward([&] {
        bool told = false;
        try {
            auto db = testDb->Connect();
            Transaction tx(db.get());
            // The ward's row stays uncommitted during the pause, so its number is in use but not
            // yet visible to other connections; looking for a free number beforehand would not
            // find it taken.
            db->Execute(wardLine, {{u"ID"_s, racing}});
            holding.set_value(true);
            told = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            tx.Commit();
        } catch (const std::exception&) {
            if (!told)
                holding.set_value(false);
        }
    });
    if (!held.get()) {
        ward.join();
        FAIL() << "the ward could not write its line";
    }
    qint64 line = 0;
    QString refusal;
    // An error is caught here and judged after the join. If it left the function now, the running
    // thread would be destroyed and take the process down.
    try {
        line = Order(9202, 0.5);
    } catch (const DbError& e) {
        refusal = e.Message();
    }
    ward.join();
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    // Both rows must exist side by side in the end: the ward's under the contested number and the
    // return under another.
    EXPECT_NE(line, racing);
    EXPECT_EQ(Value(u"select CXBZ00 from YF_YZYPSQ where YPQLPC = :L"_sql, {{u"L"_s, racing}}), u"Z"_s);
    EXPECT_EQ(Value(u"select CXBZ00 || CXPCID from YF_YZYPSQ where YPQLPC = :L"_sql, {{u"L"_s, line}}), u"-9202"_s);
}

TEST_F(WardReturnsTest, OneBagSavedTwiceIsReturnedOnce)
{
    const double stock = Stock(1002);
    // Each pair is the dispensed line and its row in YF_JPMXYZ; both are needed, one for the
    // quantity and one for the mark.
    const QList<TAdmixtureReturnLine> bag {{9205, 9201}, {9206, 9202}};
    TAdmixtureReturnOrder().Save(bag, u"医嘱停止"_s, false);
    QString refusal;
    try {
        // The first save has committed by now, so this is a repeated request and not a race. The
        // mark on the bag's rows refuses it, and return lines and stock stay as the first save
        // left them.
        TAdmixtureReturnOrder().Save(bag, u"医嘱停止"_s, false);
    } catch (const DbError& e) {
        refusal = e.Message();
    }
    EXPECT_TRUE(refusal.contains(u"已退药"_s)) << refusal.toStdString();
    EXPECT_EQ(ReturnLines(9205).size(), 1);
    EXPECT_EQ(ReturnLines(9206).size(), 1);
    EXPECT_DOUBLE_EQ(Stock(1002) - stock, 2);
}

} // namespace
