// Ward oral dispensing of ward 301 (杨三 in N01, 吴六 in N03): opening the taken ward, dispensing one
// patient, a selection or the whole ward, the slips and lists printed, and the hand-off to the dispensing
// machine's order files and the granule device.

#include "WardSuite.h"

#include "Actions.h"
#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "GbkText.h"
#include "PasswordForms.h"
#include "StockFixture.h"
#include "UnitYF_BQKFFY.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_XZBQ.h"
#include "uWardDispensingActions.h"
#include "uWardOralDispensing.h"
#include "uWardOrderExport.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <thread>
#include <unistd.h>

namespace {

// Tests dispensing of a ward's oral requests patient by patient, from the opener through the
// window's buttons to the requests, slips, stock and exported files. The base fixture puts the
// requests and stock back, opens the window and replaces its printer callbacks with ones that
// append to a list. Derived fixtures add a temporary folder and a pinned clock for the order
// files, or a second database for the granule device. Some tests bypass the window and call the
// run object or the stored procedure, to check slip styles, failed file writes and two
// workstations at once.
class WardOralBase : public WardSuite
{
protected:
    void SetUp() override
    {
        WardSuite::SetUp();
        ResetWard();
        // The discharged 周五's open line is voided by the opener.
        SysParam(u"YF_YFSFZDZFCYBRFCYDY"_s, u"Y"_s);
        // Kept outside the fixture, so a folder set by one test would otherwise still be in force
        // in the next and make its dispensing write files.
        WardOrderRxDir.clear();
        prompter.Reset();
    }
    // The demo requests of ward 301 and their stock as loaded: every test starts from them.
    void ResetWard()
    {
        // Only the columns listed here are restored. A test that changes another one, such as the
        // drug or the admission number of a request, has to put it back itself.
        testDb->Exec(u"update YF_YZYPSQ set QLZT00 = case when YPQLPC = 4 then '0' else '1' end, CKDH00 = null,"
                     " FYBZ00 = '0', THBZ00 = '0', FYR000 = null, FYRQ00 = null, FYSJ00 = null,"
                     " CLBZ00 = case when YPQLPC = 2 then '1' else '0' end where YPQLPC in (1, 2, 4, 7001, 7002);"
                     "update BM_BQFYZT set FYZT00 = '1' where YFBMBH = 402"_sql);
        SetPharmacyStock(*testDb, 402, 1001, 240);
        SetPharmacyStock(*testDb, 402, 1101, 200);
    }

    // The window of ward 301 as the opener leaves it, its slips going to the recorder.
    TfrmYF_BQKFFY* OpenWard(const QString& kind = {})
    {
        // Recorded without stopping, since the function returns a value; the callers assert that
        // the window is not null.
        EXPECT_TRUE(OpenWardOralWindow(u"301"_s, u"内科病区"_s, kind));
        TfrmYF_BQKFFY* w = frmYF_BQKFFY.data();
        if (w)
            Record(w);
        return w;
    }
    // Has to run before the first click, or the slips would go to the window's own printer. The
    // prefix of each string tells which callback was used.
    void Record(TfrmYF_BQKFFY* w)
    {
        windows << w;
        w->Printer.RequisitionSlip = [this](const QStringList& a) { prints << u"slip:"_s + a.join(u'|'); };
        w->Printer.RequisitionSlipLayout2 = [this](const QStringList& a) { prints << u"layout2:"_s + a.join(u'|'); };
        w->Printer.SummaryRequisition = [this](const QStringList& a) { prints << u"summary:"_s + a.join(u'|'); };
        // The statement is ignored; what is kept is the template number, the mode and the two
        // parameters that carry the ward name and the message about patients left behind.
        w->Printer.UndispensedTemplate
            = [this](const Sql&, const QVariantMap& p, const QString& mode, const QString& id) {
                  prints << u"template:"_s + id + u'|' + mode + u'|' + p.value(u"BQBMMC"_s).toString() + u'|'
                          + p.value(u"WFYXX0"_s).toString();
              };
        w->Printer.UndispensedText
            = [this](const QString& message, const QString& ward) { prints << u"list:"_s + ward + u'|' + message; };
    }
    static QStringList Names(const TfrmYF_BQKFFY* w)
    {
        QStringList names;
        for (int r = 0; w->QueryBRXX->Active() && r < w->QueryBRXX->RecordCount(); ++r)
            names << w->QueryBRXX->AsStringAt(r, w->QueryBRXX->FieldIndex(u"BRXM00"_s));
        return names;
    }
    // Gives the lines of the patient the cursor is on, so Choose comes first whenever a test needs
    // a certain patient.
    static QStringList Lines(const TfrmYF_BQKFFY* w)
    {
        QStringList lines;
        for (int r = 0; w->QueryFKYMX->Active() && r < w->QueryFKYMX->RecordCount(); ++r)
            lines << w->QueryFKYMX->AsStringAt(r, w->QueryFKYMX->FieldIndex(u"YPQLPC"_s));
        return lines;
    }
    static void Choose(TfrmYF_BQKFFY* w, const QString& name)
    {
        const int record = int(Names(w).indexOf(name));
        ASSERT_GE(record, 0) << name.toStdString();
        // Record numbers start at 1 and list positions at 0. A name that is not listed gives -1
        // and is caught by the assertion above.
        w->QueryBRXX->SetRecNo(record + 1);
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }
    // QLZT00|CKDH00 set|FYR000 of a request line.
    QString LineState(int request) const
    {
        // A fresh request reads 1|-|- and one dispensed by operator 1011 reads 2|slip|1011. The
        // slip number itself is reduced to a word because it differs from run to run.
        return Value(u"select QLZT00 || '|' || case when CKDH00 is null then '-' else 'slip' end || '|' ||"
                     " nvl(to_char(FYR000), '-') from YF_YZYPSQ where YPQLPC = :Q"_sql,
            {{u"Q"_s, request}});
    }
    QString Slip(int request) const
    {
        return Value(u"select nvl(CKDH00, '') from YF_YZYPSQ where YPQLPC = :Q"_sql, {{u"Q"_s, request}});
    }
    double Stock(int drug) const
    {
        return Value(u"select YKKCSL from YF_YPKCXX where YFBMBH = 402 and YPNM00 = :D"_sql, {{u"D"_s, drug}})
            .toDouble();
    }
    // Reads 2 while a window holds the ward and 1 once it has been given back.
    QString WardState() const { return Value(u"select FYZT00 from BM_BQFYZT where YFBMBH = 402 and BQBMBH = 301"_sql); }

    // A collector of ward 301 who can sign in: badge HS62, password given.
    void CollectorStaff()
    {
        HostContext = host.Context();
        CurSystemCode = u"91"_s;
        LoginType.clear();
        // The rows are deleted before they are inserted, so the helper also works on a database
        // where an earlier test already left them.
        testDb->Exec(u"delete from XT_YHZB00 where YGBH00 = 6201; delete from BM_YGBM00 where YGBH00 = 6201;"
                     "delete from XT_ZBQX00 where XTDM00 = '91'; delete from XT_YYXT00 where XTDM00 = '91';"
                     "insert into XT_YYXT00(XTDM00,DLFS00,MMXSF0) values ('91','0','1');"
                     "insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) values ('91','YFYS','2E1');"
                     "insert into XT_YHZB00(YGBH00,ZBDM00) values (6201,'YFYS')"_sql);
        // The hash is computed for staff number 6201 in particular, so the number here and in the
        // inserted row have to stay the same.
        testDb->Exec(u"insert into BM_YGBM00(YGBH00,ZWXM00,BMBH00,XKH000,YHKL00,CZBZ00) "
                     "values (6201,'卫护士',301,'HS62',:HASH,1)"_sql,
            {{u"HASH"_s, StaffPasswordHash(*testDb, 6201, u"pw62"_s)}});
    }
    // Only queues the answer. It must be called before the click that raises the check, and once
    // for each check expected.
    void CollectorSigns() { prompter.Push({PromptButton::Ok, u"HS62"_s, -1, u"pw62"_s}); }
    int IdentityChecks() const
    {
        int n = 0;
        for (const auto& s : prompter.Log())
            n += s.request.kind == PromptKind::IdentityCheck;
        return n;
    }

    QStringList prints;
};

// Adds nothing to the base; it gives the window tests a suite of their own beside the order-file
// and device suites.
class WardOralDispensingTest : public WardOralBase
{
};

// Runs act on the modal dialog of type D once it is up; closes it if act leaves it open.
template <class D> void WhenDialogUp(QObject* owner, std::function<void(D*)> act)
{
    // A modal dialog blocks the code that opens it, so the timer is started first and does its
    // work from inside the dialog's event loop. It belongs to the owner and goes with it if no
    // dialog appears.
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopping before act prevents a second run on the same dialog if act enters another event
        // loop.
        poll->stop();
        poll->deleteLater();
        act(dialog);
        if (dialog->isVisible())
            dialog->done(-1);
    });
    poll->start();
}

TEST_F(WardOralDispensingTest, TheActionOpensTheChosenWardWithItsPatientsAndTheKindRestrictsBothLists)
{
    QObject polls;
    WhenDialogUp<TfrmYF_XZBQ>(&polls, [](TfrmYF_XZBQ* chooser) {
        chooser->ECmb_FYBQ->SetItemIndex(chooser->ECmb_FYBQ->findText(u"内科病区"_s));
        chooser->RadioButQB->setChecked(true);
        chooser->BtnConfirm->click();
    });
    TAction action(u"ACT_YF_BQKFFY"_s, u"ACT_YF_BQKFFY"_s, {}, nullptr);
    ACT_YF_BQKFFYExecute(action);
    TfrmYF_BQKFFY* w = frmYF_BQKFFY.data();
    ASSERT_NE(w, nullptr);
    Record(w);
    EXPECT_EQ(w->windowTitle(), u"病区口服发药(全部)--内科病区"_s);
    EXPECT_EQ(Names(w), (QStringList {u"杨三"_s, u"吴六"_s}));
    EXPECT_EQ(WardState(), u"2"_s);
    Choose(w, u"吴六"_s);
    // Lines of one extraction time by drug name as the database orders it.
    EXPECT_EQ(Lines(w),
        Value(u"select string_agg(YPQLPC::text, ',' order by YPMC00) from YF_YZYPSQ"
              " where YPQLPC in (7001, 7002)"_sql)
            .split(u','));
    EXPECT_EQ(w->DBGridEh1->FooterValue(w->DBGridEh1->ColumnByField(u"C_YPJE"_s)), u"5.25"_s);
    w->CloseForm();
    EXPECT_EQ(WardState(), u"1"_s);

    // 吴六's granules as a short-term order: each kind lists only its own patients and lines.
    testDb->Exec(u"update YF_YZYPSQ set CLBZ00 = '1' where YPQLPC = 7002"_sql);
    const struct
    {
        const char* kind;
        QStringList names;
        QStringList lines;
    } cases[] = {{"0", {u"杨三"_s, u"吴六"_s}, {u"7001"_s}}, {"1", {u"吴六"_s}, {u"7002"_s}}};
    // Kind 0 gives both patients with 7001 as 吴六's line, and kind 1 gives 吴六 alone with 7002. 杨三's
    // request 2 has CLBZ00 '1' too, but it is an injection line and does not bring him into this
    // window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TfrmYF_BQKFFY* k = OpenWard(QString::fromLatin1(c.kind));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(Names(k), c.names);
        Choose(k, u"吴六"_s);
        EXPECT_EQ(Lines(k), c.lines);
        k->CloseForm();
    }
}

// Checks a partial dispensing of one patient: request 7001 goes out with 6 units, so the stock
// falls from 240 to 234, while the marked granules keep their stock of 200.
TEST_F(WardOralDispensingTest, OnePatientIsDispensedOnOneSlipAndALineMarkedShortStaysOpen)
{
    TfrmYF_BQKFFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    Choose(w, u"吴六"_s);
    // The granules marked "缺药" in the status column.
    ASSERT_TRUE(w->QueryFKYMX->Locate(u"YPQLPC"_s, {7002}));
    w->QueryFKYMX->Edit();
    w->QueryFKYMX->FieldByName(u"THBZ00"_s).SetAsString(u"2"_s);
    w->QueryFKYMX->Post();
    w->TBtnFY->click();

    const QString slip = Slip(7001);
    ASSERT_FALSE(slip.isEmpty());
    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    EXPECT_EQ(prints, QStringList {u"slip:"_s + slip + u"|内科病区||0|||1|0|1"_s});
    EXPECT_EQ(Stock(1001), 234);
    EXPECT_EQ(Stock(1101), 200);
    // What another workstation sees: the line dispensed by 1011 now, the slip with its drug line.
    auto other = testDb->Connect();
    Query seen(u"select Q.QLZT00, Q.FYR000, Q.FYRQ00, D.CKLXBH, D.CKBMBH,"
               " M.YPNM00, M.CKSL00, (select count(*) from YF_YPCKMX where CKDH00 = Q.CKDH00) N"
               " from YF_YZYPSQ Q join YF_YPCKD0 D on D.CKDH00 = Q.CKDH00 join YF_YPCKMX M on M.CKDH00 = D.CKDH00"
               " where Q.YPQLPC = 7001"_sql,
        other.get());
    seen.Open();
    ASSERT_FALSE(seen.IsEmpty());
    EXPECT_EQ(seen.FieldByName(u"QLZT00"_s).AsString(), u"2"_s);
    EXPECT_EQ(seen.FieldByName(u"FYR000"_s).AsString(), u"1011"_s);
    EXPECT_EQ(seen.FieldByName(u"FYRQ00"_s).AsString(), Value(u"select to_char(sysdate(), 'YYYYMMDD')"_sql));
    EXPECT_EQ(seen.FieldByName(u"CKLXBH"_s).AsString(), u"01"_s);
    EXPECT_EQ(seen.FieldByName(u"CKBMBH"_s).AsString(), u"301"_s);
    EXPECT_EQ(seen.FieldByName(u"CKSL00"_s).AsFloat(), 6);
    // One drug line on the slip: the granules marked short must not have been added to it.
    EXPECT_EQ(seen.FieldByName(u"N"_s).AsString(), u"1"_s);
    // The two columns run together: THBZ00 '2' shows that the mark was saved, and QLZT00 '1' that
    // the line is still open.
    EXPECT_EQ(Value(u"select THBZ00 || QLZT00 from YF_YZYPSQ where YPQLPC = 7002"_sql, {}), u"21"_s);
    // The window lists him again with the line left behind.
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(Names(w), (QStringList {u"杨三"_s, u"吴六"_s}));
    Choose(w, u"吴六"_s);
    EXPECT_EQ(Lines(w), QStringList {u"7002"_s});
}

TEST_F(WardOralDispensingTest, APatientTheCallCannotServeIsToldWhyAndNothingIsReportedDone)
{
    // One unit in stock against the 3 that 吴六 needs. It is set before the window opens.
    SetPharmacyStock(*testDb, 402, 1101, 1);
    TfrmYF_BQKFFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    Choose(w, u"吴六"_s);
    w->TBtnFY->click();
    // A single prompt, the warning, also proves that no success message followed it.
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Warning);
    EXPECT_EQ(Shown().front(), u"N03床吴六(板蓝根颗粒库存不足),"_s);
    EXPECT_TRUE(prints.isEmpty());
    // His amoxicillin was not taken either: a patient goes whole or not at all.
    EXPECT_EQ(LineState(7001), u"1|-|-"_s);
    EXPECT_EQ(Stock(1001), 240);
    EXPECT_EQ(Stock(1101), 1);
}

TEST_F(WardOralDispensingTest, TheWholeWardLeavesAShortPatientListedAndPrintsWhoWasLeft)
{
    SetPharmacyStock(*testDb, 402, 1101, 1);
    const struct
    {
        // With N the list of patients left behind goes out as plain text; with 7 it goes through
        // the template of that number, with mode 1.
        const char* templateId;
        const char* undispensed;
    } cases[] = {{"N", "list:内科病区|N03床吴六(板蓝根颗粒库存不足),"},
        {"7", "template:7|1|内科病区|N03床吴六(板蓝根颗粒库存不足),"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateId);
        ResetWard();
        // Repeated in each round because ResetWard has just raised the stock to 200 again.
        SetPharmacyStock(*testDb, 402, 1101, 1);
        SysParam(u"YF_KFFYWFYBRXXZDYID"_s, QString::fromLatin1(c.templateId));
        prints.clear();
        TfrmYF_BQKFFY* w = OpenWard();
        ASSERT_NE(w, nullptr);
        w->TBtnQQFY->click();
        const QString slip = Slip(1);
        ASSERT_FALSE(slip.isEmpty());
        EXPECT_EQ(Shown(), (QStringList {u"N03床吴六(板蓝根颗粒库存不足),"_s, u"发药成功!"_s}));
        EXPECT_EQ(
            prints, (QStringList {u"slip:"_s + slip + u"|内科病区||0|||1|0|1"_s, QString::fromUtf8(c.undispensed)}));
        EXPECT_EQ(LineState(1), u"2|slip|1011"_s);
        EXPECT_EQ(LineState(7001), u"1|-|-"_s);
        // Only 杨三's 6 units have left. 吴六's 6 stay with him although this drug was in stock.
        EXPECT_EQ(Stock(1001), 234);
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(Names(w), QStringList {u"吴六"_s});
        w->CloseForm();
        prompter.Reset();
    }
}

TEST_F(WardOralDispensingTest, TheWholeWardWithoutAMessageClosesTheWindowAndGivesTheWardBack)
{
    TfrmYF_BQKFFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    QPointer<TfrmYF_BQKFFY> alive(w);
    w->TBtnQQFY->click();
    // Carries out the window's deferred deletion, for which no event loop is running here. The
    // guarded pointer then turns null instead of dangling.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    const QString slip = Slip(1);
    ASSERT_FALSE(slip.isEmpty());
    EXPECT_EQ(Slip(7001), slip);
    EXPECT_EQ(Slip(7002), slip);
    // Both patients took 6, which leaves 228 of 240; the granules fall by 3 to 197. The three
    // lines share one slip because the ward was dispensed in one call.
    EXPECT_EQ(Stock(1001), 228);
    EXPECT_EQ(Stock(1101), 197);
    // 杨三's injection line keeps the ward waiting.
    EXPECT_EQ(WardState(), u"1"_s);
}

TEST_F(WardOralDispensingTest, ASelectionDispensesEachPatientWithHisOwnCheckAndSlip)
{
    CollectorStaff();
    SysParam(u"YF_BQLYYZ"_s, u"Y"_s);
    SysParam(u"YF_BQKFDDYHZ"_s, u"M"_s);
    TfrmYF_BQKFFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    // Selected in the opposite order to the list. The prints expected below start with 吴六, so the
    // run follows the order of selection and not the order of the rows.
    for (const QString& name : {u"吴六"_s, u"杨三"_s}) {
        Choose(w, name);
        w->QueryBRXX->SelectedRows() << w->QueryBRXX->GetBookmark();
    }
    // Each patient: his collector signs, then "发药成功!".
    for (int patient = 0; patient < 2; ++patient) {
        CollectorSigns();
        prompter.PushButton(PromptButton::Ok);
    }
    w->ToolButton2->click();

    EXPECT_EQ(IdentityChecks(), 2);
    const QString first = Slip(7001), second = Slip(1);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // Separate slips show that a selection is one dispensing per patient, unlike the whole-ward
    // button, which puts everyone on a single slip.
    EXPECT_NE(first, second);
    EXPECT_EQ(Value(u"select LYR000 from YF_YPCKD0 where CKDH00 = :S"_sql, {{u"S"_s, first}}), u"6201"_s);
    EXPECT_EQ(prints,
        (QStringList {u"slip:"_s + first + u"|内科病区|卫护士|0|||1|0|1"_s,
            u"summary:"_s + first + u"|内科病区|||3|1|0"_s, u"slip:"_s + second + u"|内科病区|卫护士|0|||1|0|1"_s,
            u"summary:"_s + second + u"|内科病区|||3|1|0"_s}));
    EXPECT_EQ(w->SummaryPrintFlag, u"0"_s);
    EXPECT_TRUE(Names(w).isEmpty());
}

// With this parameter the collector still has to identify himself, but the slip stores -1 where
// the staff number 6201 would otherwise stand.
TEST_F(WardOralDispensingTest, ACollectorCheckedByRightsIsRecordedAsNone)
{
    CollectorStaff();
    SysParam(u"YF_BQLYYZ"_s, u"Y"_s);
    SysParam(u"YF_YFRYYXFHKFLYD"_s, u"Y"_s);
    TfrmYF_BQKFFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    Choose(w, u"杨三"_s);
    CollectorSigns();
    w->TBtnFY->click();
    EXPECT_EQ(IdentityChecks(), 1);
    ASSERT_FALSE(Slip(1).isEmpty());
    EXPECT_EQ(Value(u"select LYR000 from YF_YPCKD0 where CKDH00 = :S"_sql, {{u"S"_s, Slip(1)}}), u"-1"_s);

    // A refused check dispenses nothing.
    Choose(w, u"吴六"_s);
    // Cancelling the check has to stop the run before the database is touched, so 吴六's line keeps
    // neither slip nor dispenser.
    prompter.PushButton(PromptButton::Cancel);
    w->TBtnFY->click();
    EXPECT_EQ(LineState(7001), u"1|-|-"_s);
}

TEST_F(WardOralDispensingTest, PrintedSlipsFollowTheSlipStyle)
{
    struct Case
    {
        const char* style;
        const char* layout;
        const char* flag;
        QStringList prints;
        const char* flagAfter;
    };
    // N prints the slip, in its second layout when the format is 6; Y prints the summary, D both,
    // X nothing. In the case M/18/2 the summary follows S1 and the flag drops from 2 to 0, so S2
    // gets its slip alone.
    const Case cases[] = {
        {"N", "0", "2", {u"slip:S1|内科病区|c|0|||0|0|1"_s, u"slip:S2|内科病区|c|0|||0|0|1"_s}, "2"},
        {"N", "6", "0", {u"layout2:S1|内科病区|c|0|||-1"_s, u"layout2:S2|内科病区|c|0|||-1"_s}, "0"},
        {"Y", "6", "0", {u"summary:S1|内科病区|||3|0|0"_s, u"summary:S2|内科病区|||3|0|0"_s}, "0"},
        {"D", "0", "0",
            {u"slip:S1|内科病区|c|0|||0|0|1"_s, u"summary:S1|内科病区|||3|0|0"_s, u"slip:S2|内科病区|c|0|||0|0|1"_s,
                u"summary:S2|内科病区|||3|0|0"_s},
            "0"},
        {"M", "18", "2",
            {u"slip:S1|内科病区|c|0|||0|0|1"_s, u"summary:S1|内科病区|||3|0|0"_s, u"slip:S2|内科病区|c|0|||0|0|1"_s},
            "0"},
        {"M", "0", "0", {u"slip:S1|内科病区|c|0|||0|0|1"_s, u"slip:S2|内科病区|c|0|||0|0|1"_s}, "0"},
        {"X", "0", "2", {}, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style) + "/" + c.layout + "/" + c.flag);
        SysParam(u"YF_BQKFDDYHZ"_s, QString::fromLatin1(c.style));
        SysParam(u"YF_ZJKFDDDYGS"_s, QString::fromLatin1(c.layout));
        // Created after the parameters of the case are set, so that the run works with them.
        TWardOralDispensing run(301, u"内科病区"_s, {});
        prints.clear();
        run.Printer.RequisitionSlip = [this](const QStringList& a) { prints << u"slip:"_s + a.join(u'|'); };
        run.Printer.RequisitionSlipLayout2 = [this](const QStringList& a) { prints << u"layout2:"_s + a.join(u'|'); };
        run.Printer.SummaryRequisition = [this](const QStringList& a) { prints << u"summary:"_s + a.join(u'|'); };
        // A fresh copy for each case, because the call may change the flag it is given and the new
        // value is checked afterwards.
        QString flag = QString::fromLatin1(c.flag);
        // The slip numbers arrive as one string with "*" after each, so "S1*S2*" stands for two
        // slips and has no empty third one.
        run.PrintDispensedSlips(u"S1*S2*"_s, u"c"_s, u"0"_s, flag);
        EXPECT_EQ(prints, c.prints);
        EXPECT_EQ(flag, QString::fromLatin1(c.flagAfter));
    }
}

TEST(WardOralPieces, TheUndispensedMessageIsCutIntoThreePiecesOfWholeCharacters)
{
    // A piece holds at most 60 bytes, which is 30 Chinese characters, so 65 characters split into
    // 30, 30 and 5. With an "a" in front the first piece is 1 plus 29 times 2, or 59 bytes. Unused
    // pieces become a blank, and of 100 characters the last 10 are dropped.
    const QString han(65, QChar(0x5434)); // 130 GBK bytes
    const struct
    {
        QString message;
        QStringList pieces;
    } cases[] = {
        {han, {han.left(30), han.mid(30, 30), han.mid(60)}},
        // One byte ahead: a character that would straddle byte 60 starts the next piece.
        {u"a"_s + han.left(64), {u"a"_s + han.left(29), han.mid(29, 30), han.mid(59, 5)}},
        {QString(100, u'x'), {QString(60, u'x'), QString(40, u'x'), u" "_s}},
        {QString(), {u" "_s, u" "_s, u" "_s}},
        {QString(100, QChar(0x5434)), {han.left(30), han.left(30), han.left(30)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const QStringList pieces = TWardOralDispensing::UndispensedPieces(c.message);
        EXPECT_EQ(pieces, c.pieces);
        for (const QString& p : pieces)
            EXPECT_LE(ToGbk(p).size(), 60);
    }
}

TEST_F(WardOralDispensingTest, TwoWorkstationsDispensingOneWardAtOnceTakeEachLineOnce)
{
    // The procedure is called without the window, so the test itself marks the three lines before
    // the two calls compete for them.
    testDb->Exec(u"update YF_YZYPSQ set FYBZ00 = '1' where YPQLPC in (1, 7001, 7002)"_sql);
    // Takes the connection as a parameter so that both workstations make the same call. The drug
    // is left empty and the patient is 0, and the call then serves both patients of the ward on
    // one slip.
    auto call = [](Database* db) {
        StoredProc proc(u"SP_YF_BQYZFY"_s, db);
        proc.Prepare();
        proc.ParamByName(u"P_YPNM00"_s).SetAsString({});
        proc.ParamByName(u"P_YFBMBH"_s).SetValue(402);
        proc.ParamByName(u"P_BQBMBH"_s).SetValue(301);
        proc.ParamByName(u"P_ZYID00"_s).SetValue(0);
        proc.ParamByName(u"P_CLBZ00"_s).SetAsString({});
        proc.ParamByName(u"P_HZBZ00"_s).SetAsString(u"1"_s);
        proc.ParamByName(u"P_CZYBH0"_s).SetValue(1011);
        proc.ParamByName(u"P_LYRBH0"_s).SetValue(-1);
        proc.ExecProc();
        return proc.ParamByName(u"P_CKDH00"_s).AsString();
    };
    // Stays open across the start of the second call, so that the two overlap; it is committed
    // only after the pause below.
    Transaction first;
    const QString firstSlip = call(connection);
    ASSERT_FALSE(firstSlip.isEmpty());
    std::atomic<bool> started = false;
    QString secondSlip = u"unset"_s;
    std::thread other([&] {
        // The thread opens its own connection and transaction, as a second workstation would,
        // instead of sharing the one the test is using.
        auto db = testDb->Connect();
        started = true;
        Transaction second(db.get());
        secondSlip = call(db.get());
        second.Commit();
    });
    while (!started)
        std::this_thread::yield();
    // The flag only says that the thread has connected. The pause lets it reach the procedure
    // while the first transaction still holds its changes.
    QThread::msleep(300);
    first.Commit();
    // The thread has to finish before its answer is read. The empty slip then shows that the
    // second call found nothing left to dispense.
    other.join();
    EXPECT_EQ(secondSlip, QString());
    EXPECT_EQ(Slip(1), firstSlip);
    EXPECT_EQ(Slip(7001), firstSlip);
    EXPECT_EQ(Stock(1001), 228);
    EXPECT_EQ(Stock(1101), 197);
    // Three detail rows for three requests; a second dispensing of the same lines would also show
    // in the stock above.
    EXPECT_EQ(Value(u"select count(*) from YF_DJPCMX where DJH000 = :S"_sql, {{u"S"_s, firstSlip}}), u"3"_s);
}

// Points the export at a folder that is removed with the fixture and pins the clock to 2024-05-06,
// since the date is part of each file name and of the contents.
class WardOrderFilesTest : public WardOralBase
{
protected:
    void SetUp() override
    {
        WardOralBase::SetUp();
        ASSERT_TRUE(folder.isValid());
        SysParam(u"YK_QYNBFJK"_s, u"Y"_s);
        testDb->PinClock(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
    }
    // Sorted by name so that the result can be compared as a list. A folder that was never created
    // gives an empty list, which the tests read as "nothing written".
    QStringList Files() const { return QDir(folder.filePath(u"orders"_s)).entryList(QDir::Files, QDir::Name); }
    // Returns the raw bytes, so that line ends and code page are compared too. A file that cannot
    // be opened gives an empty array and fails the comparison.
    QByteArray Bytes(const QString& name) const
    {
        QFile f(QDir(folder.filePath(u"orders"_s)).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString DeptName(int dept) const
    {
        return Value(u"select BMMC00 from BM_BMBM00 where BMBH00 = :B"_sql, {{u"B"_s, dept}});
    }
    QTemporaryDir folder;
};

TEST_F(WardOrderFilesTest, AFolderThatCannotTakeTheFilesStopsTheRunBeforeAnything)
{
    const struct
    {
        const char* folder;
        const char* message;
    } cases[] = {{"", "接口文件路径不存在!"}, {"/proc/ward-orders", "无法连接服务器!"}};
    // An empty setting and a folder that cannot be created give different messages. Both must stop
    // the run before a line is marked or dispensed, for the single patient as well as for the
    // whole ward.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        WardOrderRxDir = QString::fromLatin1(c.folder);
        prompter.Reset();
        TfrmYF_BQKFFY* w = OpenWard();
        ASSERT_NE(w, nullptr);
        for (QToolButton* button : {w->TBtnFY, w->TBtnQQFY}) {
            prompter.Reset();
            button->click();
            EXPECT_EQ(Shown(), QStringList {QString::fromUtf8(c.message)});
        }
        EXPECT_EQ(LineState(1), u"1|-|-"_s);
        EXPECT_EQ(LineState(7001), u"1|-|-"_s);
        w->CloseForm();
    }
}

TEST_F(WardOrderFilesTest, EachOrderOfTheSlipGetsItsFileInTheMachinesCodePage)
{
    WardOrderRxDir = folder.filePath(u"orders"_s); // made by the check
    TfrmYF_BQKFFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    Choose(w, u"吴六"_s);
    w->TBtnFY->click();
    ASSERT_FALSE(Slip(7001).isEmpty());
    // A name is made of the admission number, the order number and the date: ZY000004, 70017001
    // and 2024-05-06. The same order number is the first line inside the file.
    EXPECT_EQ(Files(), (QStringList {u"ZY000004700170012024-05-06.TXT"_s, u"ZY000004700270022024-05-06.TXT"_s}));
    // The part the two files share. Empty strings are lines in their own right: the file has 20
    // lines, and leaving an empty one out would shift those after it.
    const QStringList head {
        u"2024-05-06"_s, DeptName(201), u"N03"_s, u"ZY000004"_s, u"吴六"_s, u"郑医生"_s, u"2"_s, QString()};
    const QStringList tail {QString(), QString(), u"1"_s, u"74"_s, DeptName(301)};
    const QStringList first = QStringList {u"70017001"_s} + head + QStringList {u"口服"_s} + tail
        + QStringList {u"JK6201"_s, u"阿莫西林胶囊"_s, u"2"_s, QString(), QString()};
    const QStringList second = QStringList {u"70027002"_s} + head + QStringList {u"冲服"_s} + tail
        + QStringList {u"JK6202"_s, u"板蓝根颗粒"_s, u"1"_s, QString(), QString()};
    EXPECT_EQ(first.size(), 20);
    // The lines are separated by CR LF with one more at the end, and the whole text is compared in
    // GBK.
    EXPECT_EQ(Bytes(u"ZY000004700170012024-05-06.TXT"_s), ToGbk(first.join(u"\r\n"_s) + u"\r\n"_s));
    EXPECT_EQ(Bytes(u"ZY000004700270022024-05-06.TXT"_s), ToGbk(second.join(u"\r\n"_s) + u"\r\n"_s));
    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
}

TEST_F(WardOrderFilesTest, ASlipWhoseFirstOrderHasNoInterfaceDrugWritesNoFile)
{
    // Drug 1001 belongs to request 7001, the first order of the slip. The second order still has
    // its number, so the empty folder shows that the first one decides for the whole slip.
    testDb->Exec(u"update BM_YD0000 set JKBH00 = null where YPNM00 = 1001"_sql);
    WardOrderRxDir = folder.filePath(u"orders"_s);
    TfrmYF_BQKFFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    Choose(w, u"吴六"_s);
    w->TBtnFY->click();
    // Put back before the assertions, because a failed one leaves the test at once and ResetWard
    // does not restore this table.
    testDb->Exec(u"update BM_YD0000 set JKBH00 = 'JK6201' where YPNM00 = 1001"_sql);
    ASSERT_FALSE(Slip(7002).isEmpty());
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(WardOrderFilesTest, AFileThatCannotBeWrittenIsShownByNameAndTheDispensingStays)
{
    TWardOralDispensing run(301, u"内科病区"_s, {});
    testDb->Exec(u"update YF_YZYPSQ set FYBZ00 = '1' where YPQLPC in (7001, 7002)"_sql);
    // Dispensed through the run object while no folder is set, so the slip exists before the
    // export is tried on its own.
    const TWardDispensing done = run.Dispense(70004, -1);
    ASSERT_FALSE(done.SlipNo.isEmpty());
    WardOrderRxDir = u"/proc/ward-orders"_s;
    EXPECT_FALSE(ExportSlipOrderFiles(done.SlipNo, u"2024"_s));
    EXPECT_EQ(Shown(), QStringList {u"无法写入接口文件/proc/ward-orders/ZY000004700170012024-05-06.TXT"_s});
    // The failed export only returns false and shows the file name; the line keeps its slip and
    // its dispensed state.
    EXPECT_EQ(LineState(7001), u"2|slip|1011"_s);
    // The names come from the database: one that is not a plain file name is refused.
    testDb->Exec(u"update YF_YZYPSQ set ZYH000 = '../x' where YPQLPC in (7001, 7002)"_sql);
    prompter.Reset();
    WardOrderRxDir = folder.filePath(u"orders"_s);
    EXPECT_FALSE(ExportSlipOrderFiles(done.SlipNo, u"2024"_s));
    EXPECT_EQ(Shown(), QStringList {u"接口文件名无效: ../x700170012024-05-06.TXT"_s});
    EXPECT_TRUE(Files().isEmpty());
    // ResetWard does not touch the admission number, so it has to be restored here for the tests
    // that follow.
    testDb->Exec(u"update YF_YZYPSQ set ZYH000 = 'ZY000004' where YPQLPC in (7001, 7002)"_sql);
}

// The workstation of the granule pharmacy 402 with the granule device's own database.
class WardGranuleTest : public WardOralBase
{
protected:
    static void SetUpTestSuite()
    {
        WardOralBase::SetUpTestSuite();
        // The process number in the name keeps test programs that run at the same time from
        // loading or dropping each other's device database.
        deviceDb = u"yf_qcf_ward_%1"_s.arg(getpid());
        QProcess loader;
        loader.start(qEnvironmentVariable("YF_SOURCE_DIR") + u"/db/load_device"_s, {deviceDb});
        deviceReady = loader.waitForFinished(60000) && loader.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        // Runs from the postgres database, since a database cannot be dropped over a connection to
        // itself. The force option ends sessions that are still open on it.
        QProcess psql;
        psql.start(u"psql"_s,
            {u"-X"_s, u"-q"_s, u"-d"_s, u"postgres"_s, u"-c"_s,
                u"drop database if exists "_s + deviceDb + u" with (force)"_s});
        psql.waitForFinished(60000);
        WardOralBase::TearDownTestSuite();
    }
    void SetUp() override
    {
        WardOralBase::SetUp();
        // The loader runs once for the suite, where a failure is only remembered; checking it here
        // makes each test report it.
        ASSERT_TRUE(deviceReady) << "db/load_device failed";
        // The window uses this shared form for the device connection, so it has to exist before a
        // ward is opened.
        FrmYF_Pub_Components = CreateForm<TFrmYF_Pub_Components>();
        MzpyPharmacyDeptNo = u"402"_s;
        GranuleLinkOn = false;
        testDb->Exec(u"update BM_YD0000 set YPCZFL = '1' where YPNM00 = 1101"_sql);
    }
    void TearDown() override
    {
        WardOralBase::TearDown();
        GranuleLinkOn = false;
        // Deleted after the base has finished its own cleanup. The pointer is cleared because it
        // is global and would otherwise dangle.
        delete FrmYF_Pub_Components;
        FrmYF_Pub_Components = nullptr;
    }
    QStringList DeviceRows(const Sql& sql) const
    {
        // Connects to the device's database directly, so it reads what was committed there
        // whatever the state of the application's own link.
        auto device = Database::Open(u"dbname="_s + deviceDb);
        Query q(sql, device.get());
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row << q.Fields(i).AsString();
            rows << row.join(u'|');
        }
        return rows;
    }
    static inline QString deviceDb;
    static inline bool deviceReady = false;
};

TEST_F(WardGranuleTest, TheSlipsGranuleOrdersReachTheDeviceOnlyWhileItsLinkIsUp)
{
    Setting(u"FireBirdQCF"_s, u"CONNINFO"_s, u"dbname="_s + deviceDb + u" user="_s + TestDatabase::ModuleRole());
    HostContext = host.Context();
    TfrmYF_BQKFFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    // SetUp switched the link off, so it was opening the window that established it.
    EXPECT_TRUE(GranuleLinkOn);
    EXPECT_TRUE(Shown().isEmpty());
    Choose(w, u"吴六"_s);
    w->TBtnFY->click();
    ASSERT_FALSE(Slip(7002).isEmpty());
    // Only request 7002 arrives. 吴六's capsules were on the same slip, but their drug is not marked
    // as granules in the drug table.
    EXPECT_EQ(DeviceRows(u"select ID, NAME from DATA_PRESCRIPTION"_sql), QStringList {u"7002-7002|吴六"_s});
    EXPECT_EQ(DeviceRows(u"select ID, GRANULE_NAME, DOSE from DATA_PRESCRIPTION_DETAIL"_sql),
        QStringList {u"7002-7002|板蓝根颗粒|3"_s});
    w->CloseForm();
    // The flag and the connection are dropped by hand, so that the next window has to connect
    // again and meets the changed setting.
    GranuleLinkOn = false;
    FrmYF_Pub_Components->DbFireBird = nullptr;

    // Down: the window warns as it opens, and 杨三's slip goes nowhere.
    Setting(u"FireBirdQCF"_s, u"CONNINFO"_s, u"dbname="_s + deviceDb + u"_missing"_s);
    HostContext = host.Context();
    // Turns 杨三's request into granules, so that an unchanged device table proves the missing link
    // and not merely a slip with nothing to send.
    testDb->Exec(u"update YF_YZYPSQ set YPNM00 = 1101 where YPQLPC = 1"_sql);
    prompter.Reset();
    TfrmYF_BQKFFY* down = OpenWard();
    ASSERT_NE(down, nullptr);
    EXPECT_FALSE(GranuleLinkOn);
    EXPECT_EQ(Shown(), QStringList {u"连接全成分颗粒服务器失败，请检查配置！"_s});
    Choose(down, u"杨三"_s);
    down->TBtnFY->click();
    // Restored before the assertion that may end the test, because ResetWard leaves the drug of a
    // request as it is.
    testDb->Exec(u"update YF_YZYPSQ set YPNM00 = 1001 where YPQLPC = 1"_sql);
    ASSERT_FALSE(Slip(1).isEmpty());
    EXPECT_EQ(DeviceRows(u"select ID from DATA_PRESCRIPTION"_sql), QStringList {u"7002-7002"_s});
}

} // namespace
