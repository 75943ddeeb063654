// Every action of the host's menu opened on the demo hospital by the staff member who works with it, on a
// 1024x768 screen: each window the module shows lies on the screen and is not smaller than its controls, each
// page shows its controls without scrolling, and no message shows the server's raw text.

#include "HostMainForm.h"
#include "HostRun.h"
#include "HostWindowLog.h"
#include "TestDatabase.h"

#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The actions of the host's menu, in its order.
QStringList MenuActions()
{
    QStringList actions;
    for (const HostAction& action : HostMainForm::ActionTable())
        actions << action.name;
    return actions;
}

// A server's own words, which no message of the module shows: its error marks, a guard's name, a refusal's
// marker.
const QRegularExpression& RawServerText()
{
    static const QRegularExpression raw(
        u"SQLSTATE|ERROR:|syntax error|yf_guard_|!\\*|does not exist|violates|invalid input syntax"_s);
    return raw;
}

// One line of the window log: the action, what was measured (page, window, modal, none), the form's class, its
// title, where it stood and its faults.
struct Shown
{
    QString action, kind, form, title, where;
    QStringList faults;
};

QList<Shown> ReadWindowLog(const QString& path)
{
    QList<Shown> shown;
    for (const QString& line : HostRun::Lines(path)) {
        const QStringList f = line.split(u'\t');
        Shown s {f.value(0), f.value(1), f.value(2), f.value(3), f.value(4), {}};
        if (!f.value(5).isEmpty())
            s.faults = f.value(5).split(u"; "_s);
        shown << s;
    }
    return shown;
}

class HostActionsFit : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { db = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    // Runs the host offscreen on a 1024x768 screen as the operator for the department, the actions in turn
    // (each question cancelled, each modal window measured and closed); what it showed.
    QList<Shown> Open(const QString& op, const QString& dept, const QStringList& actions, const QString& script = {})
    {
        const QString config = host.Write(
            u"screen.json"_s, uR"({"screens": [{"name": "workstation", "x": 0, "y": 0, "width": 1024, "height": 768,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})"_s);
        QStringList args = host.Arguments(*db, false);
        args << u"--operator"_s << op << u"--dept"_s << dept << u"--window-log"_s << host.File(u"windows.log"_s);
        for (const QString& action : actions)
            args << u"--action"_s << action;
        if (!script.isEmpty())
            args << u"--script"_s << host.Write(u"script.txt"_s, script);
        const bool platformSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
        auto process = host.Start(args);
        if (platformSet)
            qputenv("QT_QPA_PLATFORM", platform);
        else
            qunsetenv("QT_QPA_PLATFORM");
        // Every action of a department in one run: longer than a single one.
        if (!process->waitForFinished(600000)) {
            process->kill();
            process->waitForFinished();
            ADD_FAILURE() << "yf-host did not end within ten minutes";
        }
        last = {};
        last.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        last.errors = QString::fromUtf8(process->readAllStandardError());
        last.prompts = HostRun::Lines(host.PromptLog());
        last.commands = HostRun::Lines(host.CommandsLog());
        // 1 is an action the module answered false for (a refusal it showed): not a fault of the host.
        EXPECT_TRUE(last.exitCode == 0 || last.exitCode == 1) << last.exitCode << " " << last.errors.toStdString();
        return ReadWindowLog(host.File(u"windows.log"_s));
    }

    // Each fault of what was shown, and each message with the server's raw text, a failure; a line an action
    // on standard output (what opened, at what size) for whoever reads the run.
    void ExpectWhole(const QList<Shown>& shown)
    {
        for (const Shown& s : shown) {
            if (s.kind != u"none"_s)
                std::printf("%s\t%s %s \"%s\" %s\n", qPrintable(s.action), qPrintable(s.kind), qPrintable(s.form),
                    qPrintable(s.title), qPrintable(s.where));
            for (const QString& fault : s.faults)
                ADD_FAILURE() << s.action.toStdString() << " " << s.kind.toStdString() << " " << s.form.toStdString()
                              << " \"" << s.title.toStdString() << "\" at " << s.where.toStdString() << ": "
                              << fault.toStdString();
        }
        for (const QString& prompt : last.prompts)
            EXPECT_FALSE(RawServerText().match(prompt).hasMatch()) << prompt.toStdString();
    }

    static inline TestDatabase* db = nullptr;
    HostRun host;
    HostResult last;
};

TEST(HostActionsFitChecks, AWindowOffTheScreenTooSmallOrScrollingOrCutIsNamed)
{
    // Measured on the test's own screen: each fault is named once found, none on a window that fits.
    QWidget window;
    window.setGeometry(10, 10, 200, 100);
    auto* button = new QPushButton(u"在院病人.."_s, &window);
    button->setGeometry(10, 10, 120, 26);
    window.show();
    const QRect screen(0, 0, 1024, 768);
    EXPECT_EQ(LayoutFaults(&window, screen), QStringList());

    button->setGeometry(10, 10, 22, 26); // reads "在"
    QStringList faults = LayoutFaults(&window, screen);
    ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults[0].contains(u"for its caption"_s)) << faults[0].toStdString();

    button->setGeometry(150, 10, 120, 26); // past the window's right edge
    faults = LayoutFaults(&window, screen);
    ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults[0].contains(u"shows 50x26 of 120x26"_s)) << faults[0].toStdString();

    button->setGeometry(10, 10, 120, 26);
    window.setGeometry(950, 10, 200, 100); // wider than the screen leaves
    faults = LayoutFaults(&window, screen);
    ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults[0].contains(u"outside the screen"_s)) << faults[0].toStdString();
}

// The windows a page opens as windows of their own, each measured as it shows: the checker's sign-in opening the
// dispensing window, the plan a requisition takes up, the count sheet's generation; and a page that shows a
// panel: the requisition's drug picker.
TEST_F(HostActionsFit, TheWindowsAPageOpensFitTheScreen)
{
    const struct
    {
        const char* name;
        QString op, dept, action, script, form;
    } cases[] = {
        {"checker signs in, dispensing opens", u"1001"_s, u"401"_s, u"ACT_YF_MZCFFY"_s,
            u"type edtUser YF03\ntype edtPasswd YF03\nclick btnOK\n"_s, u"TfrmYF_MZCFFY"_s},
        {"checker signs in, the second check opens", u"1001"_s, u"401"_s, u"ACT_YF_MZCFFH"_s,
            u"type edtUser YF03\ntype edtPasswd YF03\nclick btnOK\n"_s, u"TfrmYF_MZCFFH"_s},
        {"requisition takes up a plan", u"1001"_s, u"401"_s, u"ACT_YF_YPSL"_s,
            u"click cxbtnPickup\nclick BtnCancel\n"_s, u"TfrmYF_SLJHSC"_s},
        {"requisition's drug picker", u"1001"_s, u"401"_s, u"ACT_YF_YPSL"_s,
            u"click cxBtXK\nclick cxBtXZ\nwait 300\n"_s, u"TfrmYF_KSQLGL"_s},
        {"count sheet generated", u"1001"_s, u"401"_s, u"ACT_YF_YPZLPD"_s, u"click TBtnNew\nclick cxbtnExit\n"_s,
            u"TfrmYK_YPPDSC"_s},
        // Laid out wider than the workstation's screen: the unit-dose list's two record viewers.
        {"a line's drug-use record", u"1011"_s, u"402"_s, u"ACT_YF_BQZYBY"_s,
            u"node cxtwBYD 内科病区\ncell cxGridDB_BYMX 1 YPMC00\nmenu cxGridDB_BYMX 用药记录\nwait 300\nclick btnTC\n"_s,
            u"TfrmYF_BQZYBRYYJL"_s},
        {"a line's order record", u"1011"_s, u"402"_s, u"ACT_YF_BQZYBY"_s,
            u"node cxtwBYD 内科病区\ncell cxGridDB_BYMX 1 YPMC00\nmenu cxGridDB_BYMX 医嘱信息\nwait 300\nclick btnTC\n"_s,
            u"TfrmYF_BQYZXX"_s},
    };
    db->Exec(u"update XT_XTCS00 set VALUE0 = 'Y' where NAME00 = 'YF_CFFYSFSH'"_sql);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Shown> shown = Open(c.op, c.dept, {c.action}, c.script);
        EXPECT_EQ(last.exitCode, 0) << last.errors.toStdString();
        ExpectWhole(shown);
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.form == c.form; }))
            << c.form.toStdString() << " was not shown";
    }
    db->Exec(u"update XT_XTCS00 set VALUE0 = 'N' where NAME00 = 'YF_CFFYSFSH'"_sql);
}

// The cabinets' counts that a sub-sheet of the outpatient pharmacy's count, waiting for its counts, reads.
TEST_F(HostActionsFit, TheCabinetCountsFitTheScreen)
{
    db->Exec(u"insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, LBBH00, YLBH00, JXBH00, PDLB00, PDRQ00, PDSJ00, PDFS00,"
             " PDRS00, PDZT00, SFQR00, SFTZYW, SFQCJZ) values (9901, 401, 1001, '0', '0', '0', '0', '20250101',"
             " '08:00:00', '1', 1, '1', 'N', 'N', '0')"_sql);
    db->Exec(u"insert into YF_YPPDMX_TEMP (LSH000, YPPDPC, PDZDH0, YFBMBH, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00,"
             " ZHL000, JLPDDW, JLZHL0, PDXH00, CFWZMC, SCPH00, PDDJ00, GJJ000, PFJ000) select"
             " nextval('SQ_YF_YPPDMX_TEMP_LSH000'), 9901, 1, 401, YPNM00, YPBM00, YPMC00, YPGG00, KCDW00, K2J000,"
             " ZJJLDW, ZJJL2J, 1, ' ', ' ', LSJ000, GJJ000, PFJ000 from BM_YD0000 where YPNM00 = 1001"_sql);
    const QList<Shown> shown = Open(u"1001"_s, u"401"_s, {u"ACT_YF_YPZLPD"_s},
        u"node cxTVYPPDD 20250101\nclick TBtn_DQALPD\nwait 500\nclick TBtnCancel\n"_s);
    EXPECT_EQ(last.exitCode, 0) << last.errors.toStdString();
    ExpectWhole(shown);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const Shown& s) { return s.form == u"TFrmYF_IRONPDMX"_s; }));
    db->Exec(u"delete from YF_YPPDMX_TEMP where YPPDPC = 9901"_sql);
    db->Exec(u"delete from YF_YPPD00 where YPPDPC = 9901"_sql);
}

// The settings a site may turn on that show further buttons, fields or panels on the pages, each at the value
// that shows the most; a department list names the three departments whose staff open them.
constexpr std::pair<const char16_t*, const char16_t*> kWidestSettings[] = {
    {u"YF_MZCFFYSFXSDJZJE", u"Y"}, // the amounts panel of dispensing
    {u"YF_CFFYSFYXQBFY", u"Y"}, // dispense all
    {u"YF_CFFYSFSH", u"M"}, // the checker's field
    {u"YF_MZSGFYSFXSDFCFDL", u"1"}, // the waiting queue
    {u"YF_ZYBYSFSXZLJL", u"Y,1"}, // the medical record
    {u"YJ_Medicalinfo", u"Y|4"}, // ... as the patient's 360 view
    {u"YJ_DZSQDDYDZ", u"K"}, // the electronic request form
    {u"YF_YBWGCFJKFS", u"1"}, // circulated prescriptions through the insurance
    {u"YF_YFSFSHGNXZ", u"Y"}, // the pharmacist's review
    {u"YF_MZCFFYYJZCFBLTS", u"3"}, // the days of prescriptions kept
    {u"YF_KSCFLYMXFY", u"Y"}, // dispensing from a department's lines
    {u"YF_TYSFFCKDYSH", u"Y"}, // rolling back a return
    {u"YF_CFSFDYBGJ", u"Y"}, // the prescription's print options
    {u"YS_XZZYBZLZ", u"Y"}, // the herbal diagnosis
    {u"ZYJP_ZYBYSFKFHZYY", u"Y,401,402,501"}, // the ward's rational-use check
    {u"YF_ZYBYSFXYSFZBY", u"401,402,501|Y"}, // review and mark
    {u"YF_MZYFBQFYTJRQR", u"Y|401,402,501"}, // the preparer
    {u"YF_ZYBYSFXSWKFD", u"M"}, // the charged lines
    {u"YF_SFQYLYQR", u"401,402,501"}, // the hand-out confirmation
    {u"YF_SFXSXZGXK", u"Y"}, // the ticks of the unit-dose sheets
    {u"MZPY_ZYDJCFDYEWMBQ", u"Y"}, // the bar-code labels
    {u"MZPY_CFDYPAHWHPX", u"1"}, // the print order
    {u"YF_QYJYSJKYF", u"401,402,501"}, // the herbal decoction's lines
    {u"YF_CFDSFALBTJ", u"Y"}, // the ward's totals by drug class
    {u"YK_SLDTKDSFXXDY", u"Y"}, // the requisition's print
    {u"YK_SLCKBHDID", u"1"}, // the picking list
    {u"MZPY_SYBYJYF", u"401,402,501"}, // the packing machine's cabinets
    {u"YF_SFXSGLYKKCSLWLGXK", u"N|N,Y|Y"}, // the store's stock beside the alarm
    {u"YF_SFARQXZCFFY", u"Y"}, // dispensing by the charge date: its refresh and panel
    {u"YF_SFYXYFQY", u"Y"}, // taking a prescription over
};

// Every action with the widest settings, by one of the staff and with one of the site's print layouts (the
// layouts show their own controls and exclude each other).
class HostActionsFitWidest : public HostActionsFit,
                             public ::testing::WithParamInterface<std::tuple<int, const char16_t*>>
{
protected:
    static void SetUpTestSuite()
    {
        HostActionsFit::SetUpTestSuite();
        for (const auto& [name, value] : kWidestSettings)
            db->Exec(u"insert into XT_XTCS00 (NAME00, VALUE0) values (:NAME00, :VALUE0) on conflict (NAME00) do update"
                     " set VALUE0 = excluded.VALUE0"_sql,
                {{u"NAME00"_s, QString::fromUtf16(name)}, {u"VALUE0"_s, QString::fromUtf16(value)}});
        // The laboratory system installed beside the module: its results button.
        db->Exec(u"insert into XT_YYXT00 (XTDM00, XTMC00, DLFS00, MMXSF0) values ('J', '检验系统', '0', '0')"_sql);
        // The dictionaries that show controls: a packing machine to move sheets to, the sheet remake's
        // admixture sets (a set of the inpatient pharmacy), the pharmacies that sign with a scanned code.
        db->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00, LBBZ00, XSXH00) values"
                 " ('住院片剂包药机编号名称', '1', '1号包药机', '1', '0', 1),"
                 " ('摆药单重置个性化配置', 'GLBYTJID_JP', '3', '1', '0', 1),"
                 " ('CA认证接口配置', 'CA_YFQY', '401,402,501', '1', '0', 1)"
                 " on conflict (ZDMC00, BH0000) do update set MC0000 = excluded.MC0000"_sql);
    }
};

TEST_P(HostActionsFitWidest, EveryActionOpensWithEveryControlASiteCanShow)
{
    const auto [staff, layout] = GetParam();
    const struct
    {
        QString op, dept;
    } staffs[] = {{u"1001"_s, u"401"_s}, {u"1011"_s, u"402"_s}, {u"1021"_s, u"501"_s}};
    db->Exec(u"insert into XT_XTCS00 (NAME00, VALUE0) values ('YF_ZJKFDDDYGS', :VALUE0) on conflict (NAME00) do update"
             " set VALUE0 = excluded.VALUE0"_sql,
        {{u"VALUE0"_s, QString::fromUtf16(layout)}});
    ExpectWhole(Open(staffs[staff].op, staffs[staff].dept, MenuActions()));
}

// The layouts that show controls of their own.
INSTANTIATE_TEST_SUITE_P(Layouts, HostActionsFitWidest,
    ::testing::Combine(
        ::testing::Values(0, 1, 2), ::testing::Values(u"1", u"3", u"4", u"6", u"8", u"9", u"17", u"23", u"24")));

TEST_F(HostActionsFit, EveryActionOpensForTheOutpatientPharmacist)
{
    ExpectWhole(Open(u"1001"_s, u"401"_s, MenuActions()));
}

TEST_F(HostActionsFit, EveryActionOpensForTheInpatientPharmacist)
{
    ExpectWhole(Open(u"1011"_s, u"402"_s, MenuActions()));
}

TEST_F(HostActionsFit, EveryActionOpensForTheStoreKeeper)
{
    ExpectWhole(Open(u"1021"_s, u"501"_s, MenuActions()));
}

} // namespace
