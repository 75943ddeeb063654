// The hand-out of a patient's dispensed sheets straight to the patient from the unit-dose window, and the
// window's links to the patient's records; 杨三's demo sheet 98000001 under the set 出院带药 (2).

#include "WardSuite.h"

#include "ExpandComboBox.h"
#include "UnitYF_BQZYBY.h"
#include "uPatientIssue.h"
#include "uPrescriptionReview.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <atomic>
#include <thread>

namespace {

// Takes the desktop's http and https openings instead of a browser; refuses them when asked to.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Registers this object for both schemes, after which QDesktopServices::openUrl delivers such
    // addresses to Open instead of a browser. Qt finds the slot by its name at run time, so the
    // string "Open" and the slot's name have to stay equal.
    UrlCatcher()
    {
        for (const QString& scheme : {u"http"_s, u"https"_s})
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    // Gives both schemes back to the desktop, so the catching ends with the object's scope.
    ~UrlCatcher() override
    {
        for (const QString& scheme : {u"http"_s, u"https"_s})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Addresses in the order of their opening, fully percent-encoded, so a space in a parameter is
    // compared as %20.
    QStringList opened;
public Q_SLOTS:
    void Open(const QUrl& url) { opened << url.toString(QUrl::FullyEncoded); }
};

class PatientIssueTest : public WardSuite
{
protected:
    void SetUp() override
    {
        // The base goes first because the resets below work on the suite's database and host. Ids
        // 9830 to 9839 are kept for lines that tests add: an id outside this range would survive
        // into the next test.
        WardSuite::SetUp();
        // The suite's database copy is shared by its tests: each starts from the demo sheet as loaded.
        testDb->Exec(u"delete from YF_YZYPSQ where YPQLPC between 9830 and 9839;"
                     "delete from BQ_YZZXMX where ZYID00 = 70001;"
                     "update YF_YZYPSQ set QLZT00 = '2', LYCZY0 = null, LYRQ00 = null, LYSJ00 = null"
                     " where YPQLPC in (9801, 9802);"
                     "update YF_YPCKD0 set DJZT00 = '2', HDRQ00 = '20310301' where CKDH00 = '98000001'"_sql);
        // The parameter is set on the host first and HostContext is taken afterwards; the tests
        // that change a host setting later keep the same order.
        host.SetSysParam(u"YF_SFQYLYQR"_s, u"402|2"_s);
        HostContext = host.Context();
    }
    // A line of 杨三 on the demo sheet, in the state.
    void AddLine(int id, const QString& state, const QString& orderKind = u"0"_s) const
    {
        // The one id serves as line, order and order detail, so an entry of Records can be matched
        // with its line by number. The order kind decides whether the issue writes a record: '3'
        // gets one, the default '0' does not.
        testDb->Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, "
                     "YZMXID, YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, LSDJ00, YPZSL0, QLDW00, HZBZ00, QLZT00, CXBZ00, "
                     "THBZ00, CKDH00) values (:Q, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 402, :Q, :Q, "
                     "'20310301', '0', :XZ, 1001, '阿莫西林胶囊', 0.5, 2, '粒', 0, :ZT, 'Z', '0', '98000001')"_sql,
            {{u"Q"_s, id}, {u"ZT"_s, state}, {u"XZ"_s, orderKind}});
    }
    // An open discharge-medication line of 杨三 (not on a sheet).
    void AddOpenDischargeLine(int id) const
    {
        // Without a CKDH00 the line belongs to no sheet, so Lines never lists it.
        testDb->Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, "
                     "YZMXID, YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, LSDJ00, YPZSL0, QLDW00, HZBZ00, QLZT00, CXBZ00, "
                     "THBZ00, SHRQ00) values (:Q, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 402, :Q, :Q, "
                     "'20310310', '1', '3', 1001, '阿莫西林胶囊', 0.5, 2, '粒', 0, '1', 'Z', '0', '20991231')"_sql,
            {{u"Q"_s, id}});
    }
    QString Lines() const
    {
        // Gives one id:state:collector entry per line of the sheet, such as 9801:2:- before the
        // issue and 9801:4:1011 after it. The dash stands for a null collector.
        return Value(u"select string_agg(YPQLPC || ':' || QLZT00 || ':' || nvl(LYCZY0::text, '-'), ',' "
                     "order by YPQLPC) from YF_YZYPSQ where CKDH00 = '98000001'"_sql);
    }
    QString Records() const
    {
        // Without any record the aggregate is null, which the tests compare with an empty QString.
        return Value(u"select string_agg(YZID00 || ':' || DQZT00 || ':' || CZR000 || ':' || SHRQ00, ',' "
                     "order by ZXMXID) from BQ_YZZXMX where ZYID00 = 70001"_sql);
    }
    QString SheetState() const { return Value(u"select DJZT00 from YF_YPCKD0 where CKDH00 = '98000001'"_sql); }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    // The unit-dose window on the set 出院带药, searching 杨三's inpatient number.
    TfrmYF_BQZYBY* SearchPatient()
    {
        // The search itself can raise the hand-out question, so a test has to queue its answer
        // before calling this. The set and the key mode are chosen before the number is typed, and
        // the click then searches with all three.
        auto* w = Open<TfrmYF_BQZYBY>();
        w->cbbBYTJ->setCurrentIndex(w->cbbBYTJ->findText(u"出院带药"_s));
        w->SetSearchKeyMode(true);
        w->EditKH->setText(u"ZY000001"_s);
        w->cxButtonSearchClick();
        return w;
    }
};

TEST_F(PatientIssueTest, OpenOrdersBesideDispensedSheetsAreToldAndNothingIsIssued)
{
    // One open line beside the dispensed sheet is enough to stop the issue. The message counts the
    // demo sheet's two lines as one.
    AddOpenDischargeLine(9830);
    SearchPatient();
    EXPECT_EQ(Shown(), QStringList {u"该患者有已摆药医嘱共有【1】份，未摆药医嘱共有【1】份，请先予以确认！"_s});
    EXPECT_EQ(SheetState(), u"2"_s);
    EXPECT_EQ(Records(), QString());
}

TEST_F(PatientIssueTest, AllDispensedAndConfirmedIssuesTheSheetAndLeavesVoidAndReturnedLinesAlone)
{
    // Its kind '3' earns a record although its state keeps it from being moved.
    AddLine(9831, u"3"_s, u"3"_s); // void discharge line
    AddLine(9832, u"5"_s); // returned
    // Queued before the search, because the search asks whether to issue.
    prompter.PushButton(PromptButton::Yes);
    TfrmYF_BQZYBY* w = SearchPatient();
    EXPECT_EQ(Shown().value(0), u"该患者已摆药完成，共有【1】份，是否确认发药？"_s);
    EXPECT_EQ(SheetState(), u"3"_s);
    // The lines in state 2 move to 4 with the operator as collector; 9831 and 9832 keep both their
    // state and their empty collector.
    EXPECT_EQ(Lines(), u"9801:4:1011,9802:4:1011,9831:3:-,9832:5:-"_s);
    // A record per discharge line, the void one included, as the ward's statement has it.
    EXPECT_EQ(Records(), u"9801:06:1011:20310310,9831:06:1011:20310310"_s);
    EXPECT_EQ(Value(u"select LYRQ00 || ' ' || LYSJ00 from YF_YZYPSQ where YPQLPC = 9801"_sql), u"20310310 09:30:00"_s);
    EXPECT_EQ(w->qyLYMX->RecordCount(), 2);

    // Issuing again marks the lines again and adds no record.
    prompter.Reset();
    // Reset has emptied the log, so Shown below holds only the second question, which the button
    // words differently from the search.
    prompter.PushButton(PromptButton::Yes);
    // Puts one line back to 2 while the sheet stays at 3, so the button has a line to move again
    // and existing records to leave alone.
    testDb->Exec(u"update YF_YZYPSQ set QLZT00 = '2' where YPQLPC = 9802"_sql);
    w->btnLYQR->click();
    EXPECT_EQ(Shown(), QStringList {u"该患者已摆药共有【1】份 ，是否确认发药"_s});
    EXPECT_EQ(Records(), u"9801:06:1011:20310310,9831:06:1011:20310310"_s);
    EXPECT_EQ(Lines(), u"9801:4:1011,9802:4:1011,9831:3:-,9832:5:-"_s);
}

TEST_F(PatientIssueTest, AnUncheckedDischargeSheetRefusesTheIssueWhenChecksAreAsked)
{
    // An empty HDRQ00 is what makes the sheet unchecked; SetUp fills it for the other tests.
    testDb->Exec(u"update YF_YPCKD0 set HDRQ00 = null where CKDH00 = '98000001'"_sql);
    const struct
    {
        const char* setting;
        // The part after the bar limits the check to the pharmacies listed. For pharmacy 402, "1"
        // and "1|401,402" refuse, "1|401" does not because 402 is missing from the list, and "0"
        // switches the check off.
        bool refused;
    } cases[] = {{"1", true}, {"1|401,402", true}, {"1|401", false}, {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        host.SetSysParam(u"YF_CYDYSFHDFY"_s, QString::fromLatin1(c.setting));
        HostContext = host.Context();
        const TPatientIssue issue(402, u"2"_s, u"70001"_s);
        EXPECT_EQ(issue.RefusalOf(402).isEmpty(), !c.refused);
    }
    // The loop ended with "0", so the check has to be switched on again before Issue is tried.
    host.SetSysParam(u"YF_CYDYSFHDFY"_s, u"1"_s);
    HostContext = host.Context();
    // Issue is called without asking RefusalOf first, which shows that it makes the check itself.
    const TActionResult result = TPatientIssue(402, u"2"_s, u"70001"_s).Issue(402, 1011, u"赵药师"_s);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, u"该患者已摆药处方里有未核对处方,不能进行发药！"_s);
    EXPECT_EQ(SheetState(), u"2"_s);
    EXPECT_EQ(Records(), QString());
}

TEST_F(PatientIssueTest, AFailureRollsBackTheWholeIssue)
{
    // The trigger fails the update of the second line only, so the issue breaks partway and
    // anything already written must be taken back.
    testDb->Exec(u"create function yf_test_refuse_9802() returns trigger language plpgsql as $$"
                 " begin if new.YPQLPC = 9802 then raise exception 'refused by the test'; end if; return new; end $$;"
                 "create trigger yf_test_refuse_9802 before update on YF_YZYPSQ"
                 " for each row execute function yf_test_refuse_9802()"_sql);
    const TActionResult result = TPatientIssue(402, u"2"_s, u"70001"_s).Issue(402, 1011, u"赵药师"_s);
    testDb->Exec(u"drop trigger yf_test_refuse_9802 on YF_YZYPSQ; drop function yf_test_refuse_9802()"_sql);
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Detail.contains(u"refused by the test"_s)) << result.Detail.toStdString();
    EXPECT_EQ(SheetState(), u"2"_s);
    EXPECT_EQ(Lines(), u"9801:2:-,9802:2:-"_s);
    EXPECT_EQ(Records(), QString());
}

TEST_F(PatientIssueTest, TwoWorkstationsIssuingOnePatientWriteOneRecordPerOrderAndMoveTheLinesOnce)
{
    // This outer transaction stays open after Issue returns, so the first workstation's changes
    // remain uncommitted until Commit below.
    Transaction first;
    ASSERT_TRUE(TPatientIssue(402, u"2"_s, u"70001"_s).Issue(402, 1011, u"赵药师"_s).Ok);
    std::atomic<bool> started = false;
    TActionResult second;
    std::thread other([&] {
        // The second workstation needs a connection of its own, since a session does not wait for
        // its own locks.
        auto db = testDb->Connect();
        started = true;
        second = TPatientIssue(402, u"2"_s, u"70001"_s, db.get()).Issue(402, 1012, u"钱药师"_s);
    });
    while (!started)
        std::this_thread::yield();
    // Gives the second issue time to run into the first one's uncommitted changes.
    QThread::msleep(300);
    first.Commit();
    // The thread writes second, so it may be read only after the join.
    other.join();
    // The later workstation is not refused; it finds the work done and adds nothing.
    EXPECT_TRUE(second.Ok) << second.Message.toStdString();
    EXPECT_EQ(Value(u"select count(*) from BQ_YZZXMX where YZID00 = 9801"_sql), u"1"_s);
    EXPECT_EQ(Value(u"select count(*) from BQ_YZZXMX"_sql), u"1"_s);
    // Distinct folds equal states together, so a single 4 means that no line was left behind.
    EXPECT_EQ(Value(u"select string_agg(distinct QLZT00, ',') from YF_YZYPSQ where CKDH00 = '98000001'"_sql), u"4"_s);
}

// The record links of the ward windows, by YJ_Medicalinfo.
TEST_F(PatientIssueTest, TheTreatmentRecordOpensByTheConfiguredMode)
{
    // The space shows that the code is encoded in the address, as ZY%2001.
    CurOperatorCode = u"ZY 01"_s;
    QStringList commands;
    host.commandReceiver = [&commands](const QString& command) { commands << command; };
    HostContext = host.Context();
    // A setting is an address and a mode parted by a bar. Mode 1 sends the address to the host as
    // a command and mode 3 opens it on the desktop, both with patient, staff and department added;
    // mode 0 only appends the patient's number, so "v?id=" becomes "v?id=50003". A file address or
    // a setting without a bar ends in a message and opens nothing.
    const struct
    {
        const char* setting;
        const char* command; // host command sent, empty for none
        const char* opened; // address given to the desktop, empty for none
        const char* message;
    } cases[] = {
        {"http://pv.local/v|1",
            "OPENCHROMEBROWSER@http://pv.local/v?patient_index_id=50003&patient_index_type=id&"
            "staff=ZY%2001&dept=402&sys=his",
            "", ""},
        {"http://pv.local/v|3", "",
            "http://pv.local/v?patient_index_id=50003&patient_index_type=id&staff=ZY%2001&dept=402&sys=his", ""},
        {"http://pv.local/v?id=|0", "", "http://pv.local/v?id=50003", ""},
        {"file:///bin/sh|3", "", "", "查看诊疗记录有误"},
        {"N", "", "", "诊疗记录信息未配置正确"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        SysParam(u"YJ_Medicalinfo"_s, QString::fromLatin1(c.setting));
        commands.clear();
        prompter.Reset();
        UrlCatcher urls;
        ShowInpatientTreatmentRecords(u"50003"_s, u"70001"_s);
        // Filtered by prefix, so other commands the host may receive do not disturb the
        // comparison.
        EXPECT_EQ(commands.filter(u"OPENCHROMEBROWSER@"_s).join(u'\n'), QString::fromLatin1(c.command));
        EXPECT_EQ(urls.opened.join(u'\n'), QString::fromLatin1(c.opened));
        EXPECT_EQ(Shown().join(u'\n'), QString::fromUtf8(c.message));
    }
    CurOperatorCode.clear();
    // The receiver holds a reference to the local list, so it must be gone before the test
    // returns.
    host.commandReceiver = nullptr;
    HostContext = host.Context();
}

TEST_F(PatientIssueTest, TheRecordSystemsSchemaIsTakenOnlyAsOnePlainName)
{
    // A dotted name, a name followed by a statement and a quoted name: each has characters beyond
    // one plain name and is answered with the configuration message.
    for (const char* schema : {"DZBL.x", "DZBL; drop table YF_YZYPSQ", "\"DZBL\""}) {
        SCOPED_TRACE(schema);
        testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 = '电子病历与电子申请单配置' and BH0000 = 'DZBL_SCHEMA'"_sql);
        testDb->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values "
                     "('电子病历与电子申请单配置', 'DZBL_SCHEMA', :S, '1')"_sql,
            {{u"S"_s, QString::fromLatin1(schema)}});
        prompter.Reset();
        ShowInpatientApplicationForm(u"9801"_s, u"70001"_s, nullptr);
        EXPECT_EQ(Shown(), QStringList {u"电子申请单信息未配置正确"_s});
    }
    // Both lines are still there, so the drop inside the second value was never run.
    EXPECT_EQ(Value(u"select count(*) from YF_YZYPSQ where CKDH00 = '98000001'"_sql), u"2"_s);
}

} // namespace

#include "PatientIssueTest.moc"
