// The print modes: which road a prescription takes, the template print's SQL pieces, the notices of
// modes that print nothing, and the session-private list of prescription numbers.

#include "PrintSuite.h"
#include "SlipBuilders.h"
#include "TestDatabase.h"
#include "uPrescriptionTextSlips.h"

// Fills in the serial number alone; every other field keeps whatever TPrescriptionPrint starts
// with, so a test that depends on the drug class must set it itself.
TPrescriptionPrint Prescription(const QString& serialNo)
{
    TPrescriptionPrint p;
    p.CFLSH0 = serialNo;
    return p;
}

class PrintModeTest : public PrintSuite
{
protected:
    // Holds the SQL as text, so a call can be checked after the printer callback has returned. The
    // brace list in SetUp fills the members in declaration order, with params after systemId,
    // which differs from the callback's own parameter order.
    struct TemplateCall
    {
        QString master, lines, mode, systemId;
        QVariantMap params;
        int templateId;
    };
    void SetUp() override
    {
        PrintSuite::SetUp();
        InsertPeople();
        Rx(false, u"MZ0001"_s).Lines(2).Insert();
        Rx(true, u"ZY0001"_s).Lines(2).Insert();
        // This callback takes the place of the template report, so template modes are recorded
        // here and no report is drawn.
        SetMasterDetailTemplateReport([this](const Sql& master, const Sql& lines, const QVariantMap& params,
                                          const QString& mode, const QString& systemId, int templateId) {
            templateCalls.append({master.Text(), lines.Text(), mode, systemId, params, templateId});
            // The print list has to be read while the callback runs, because its rows are gone
            // once the print has returned.
            listed = QueryFirstValue(u"select wm_concat(CFLSH0) from yf_cflsh0"_sql);
        });
    }
    // The callback captures this fixture, so it is taken out before the fixture and its connection
    // go away.
    void TearDown() override
    {
        SetMasterDetailTemplateReport({});
        PrintSuite::TearDown();
    }
    // What one print did: "slip" (bytes on the port), "template <id>", the message shown, or "".
    QString Outcome()
    {
        // Joining all traces means a mode that takes two roads, or prints and also shows a
        // message, fails the comparison. Reading the port removes its file, so a second call no
        // longer reports "slip"; template calls and messages stay until the test clears them.
        QStringList parts;
        if (!TakePortBytes().isEmpty())
            parts << u"slip"_s;
        for (const TemplateCall& c : templateCalls)
            parts << u"template %1"_s.arg(c.templateId);
        for (const auto& shown : prompter.Log())
            parts << shown.request.text;
        return parts.join(u" | "_s);
    }

    QList<TemplateCall> templateCalls;
    QString listed;
};

// Mode 6 is the one row that reaches the template, and its number comes from YF_CFZDYID. Modes 3,
// 4, 7 and 9 share one notice with the mode filled in, while mode 5 has its own text.
TEST_F(PrintModeTest, OutpatientModes)
{
    SysParam(u"YF_CFZDYID"_s, u"12"_s);
    const QString notPrinted = u"处方没有打印：打印模式“%1”不打印处方，请切换打印模式！"_s;
    struct Case
    {
        QString mode, outcome;
    } cases[] = {{u"N"_s, u"slip"_s}, {u"Y"_s, u"slip"_s}, {u"3"_s, notPrinted.arg(u"3"_s)},
        {u"4"_s, notPrinted.arg(u"4"_s)}, {u"5"_s, u"该打印模式代码已经拿掉，请切换打印模式！"_s},
        {u"6"_s, u"template 12"_s}, {u"7"_s, notPrinted.arg(u"7"_s)}, {u"9"_s, notPrinted.arg(u"9"_s)}};
    for (const Case& c : cases) {
        Setting_YF_MZCFSFTD = c.mode;
        // Outcome reads accumulated logs, so both are emptied before each mode; the port needs no
        // reset because Outcome has already emptied it.
        prompter.Reset();
        templateCalls.clear();
        PrintOutpatientPrescriptionByMode(Prescription(u"MZ0001"_s));
        EXPECT_EQ(c.outcome, Outcome()) << c.mode.toStdString();
    }
}

// The template setting is "N, 15": the first position has no template, and the inpatient print
// takes 15 from the second with its blank trimmed. Code 1 gives way to the slip just when the
// department form is asked for, whereas 2, 3, 15 and 23 do so without it.
TEST_F(PrintModeTest, InpatientTemplateModeGivesWayToTheTextSlipAtSomeSites)
{
    SysParam(u"YF_ZYCFSFTD"_s, u"6"_s);
    SysParam(u"YF_CFZDYID"_s, u"N, 15"_s);
    struct Case
    {
        QString code;
        bool departmentForm;
        QString outcome;
    } cases[] = {{u"0"_s, false, u"template 15"_s}, {u"1"_s, false, u"template 15"_s}, {u"1"_s, true, u"slip"_s},
        {u"2"_s, false, u"slip"_s}, {u"3"_s, false, u"slip"_s}, {u"15"_s, false, u"slip"_s},
        {u"23"_s, false, u"slip"_s}};
    for (const Case& c : cases) {
        SysParam(u"YF_ZJKFDDDYGS"_s, c.code);
        prompter.Reset();
        templateCalls.clear();
        PrintInpatientPrescriptionByMode(Prescription(u"ZY0001"_s), c.departmentForm);
        EXPECT_EQ(c.outcome, Outcome()) << c.code.toStdString();
    }
    // Code 0 chose the template in the loop, so the slip expected below can come only from the
    // print mode N. The logs need no clearing here, since the last loop case left neither a
    // template call nor a message.
    SysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    SysParam(u"YF_ZYCFSFTD"_s, u"N"_s);
    PrintInpatientPrescriptionByMode(Prescription(u"ZY0001"_s));
    EXPECT_EQ(u"slip"_s, Outcome());
}

// Drug class 0 reads the first position of the list. "N" and "N,12" both have no template there,
// and the 12 in second place is not used instead; " 12 , N , 15" gives 12 after trimming.
TEST_F(PrintModeTest, TemplateModeWithoutTemplateTellsTheUserOnce)
{
    Setting_YF_MZCFSFTD = u"6"_s;
    for (const QString& ids : {u"N"_s, u"N,12"_s, u" 12 , N , 15"_s}) {
        SysParam(u"YF_CFZDYID"_s, ids);
        prompter.Reset();
        templateCalls.clear();
        TPrescriptionPrint job = Prescription(u"MZ0001"_s);
        job.DrugClass = u'0';
        PrintOutpatientPrescriptionByMode(job);
        const QString outcome = Outcome();
        // The leading blank marks the one list that has a template in its first position.
        if (ids.startsWith(u' ')) {
            EXPECT_EQ(u"template 12"_s, outcome);
        } else {
            EXPECT_EQ(1u, prompter.Log().size()) << ids.toStdString();
            // Outcome puts a slip or template before any message, so starting with the notice also
            // proves that nothing was printed.
            EXPECT_TRUE(outcome.startsWith(u"处方没有打印："_s)) << outcome.toStdString();
            EXPECT_TRUE(outcome.contains(u"YF_CFZDYID"_s));
        }
    }
    // Outpatient herbal takes the third position, trimmed.
    prompter.Reset();
    templateCalls.clear();
    // YF_CFZDYID still holds the loop's last list, " 12 , N , 15", whose third entry is the 15
    // expected below.
    TPrescriptionPrint herbal = Prescription(u"MZ0001"_s);
    herbal.DrugClass = u'2';
    PrintOutpatientPrescriptionByMode(herbal);
    EXPECT_EQ(u"template 15"_s, Outcome());
}

// Calls the template print directly, past the choice of mode. Both reprint values, 1 and 2, add
// the reprint mark and name the kind of prescription in the title. The narcotic row has a fixed
// class text, while the others look for 儿 in GHKS00 for outpatients and in DQBQ00 for inpatients.
TEST_F(PrintModeTest, TemplatePrintPieces)
{
    SysParam(u"YF_CFZDYID"_s, u"12,13,14,15"_s);
    struct Case
    {
        QChar kind, narcotic, reprint, drugClass;
        int copy;
        const char16_t *title, *copyText, *classText, *view, *mode;
    } cases[] = {
        {u'0', u'0', u'0', u'0', 1, u")::varchar2||'处方笺' TITLE,", u"'第一联'", u"instr(GHKS00,'儿')",
            u"VW_YF_MZXYCF_MSQL", u"1"},
        {u'0', u'1', u'1', u'2', 2, u")::varchar2||'门诊处方笺(补打)' TITLE,", u"'第二联'", u"'毒麻处方' CFXZ00",
            u"VW_YF_MZZYCF_MSQL", u"0"},
        {u'1', u'0', u'2', u'2', 1, u")::varchar2||'住院处方笺(补打)' TITLE,", u"'第一联'", u"instr(DQBQ00,'儿')",
            u"VW_YF_ZYCYCF_MSQL", u"1"},
        {u'1', u'0', u'0', u'0', 1, u")::varchar2||'处方笺' TITLE,", u"'第一联'", u"instr(DQBQ00,'儿')",
            u"VW_YF_ZYXYCF_MSQL", u"1"},
    };
    for (const Case& c : cases) {
        templateCalls.clear();
        const QString number = c.kind == u'0' ? u"MZ0001"_s : u"ZY0001"_s;
        EXPECT_TRUE(PrintPrescriptionByTemplate(number, c.kind, c.narcotic, c.reprint, c.drugClass, 0, c.copy));
        // Must stop the test on failure, because first() below needs a non-empty list.
        ASSERT_EQ(1, templateCalls.size());
        const TemplateCall& call = templateCalls.first();
        EXPECT_TRUE(call.master.contains(QString::fromUtf16(c.title))) << call.master.toStdString();
        EXPECT_TRUE(call.master.contains(QString::fromUtf16(c.copyText)));
        EXPECT_TRUE(call.master.contains(QString::fromUtf16(c.classText)));
        EXPECT_TRUE(call.master.contains(QString::fromUtf16(c.view)));
        EXPECT_EQ(QString::fromUtf16(c.mode), call.mode);
        EXPECT_EQ(u"2"_s, call.systemId);
        // The number is bound, never part of the text; the print list holds it and nothing else.
        EXPECT_FALSE(call.master.contains(number));
        EXPECT_FALSE(call.lines.contains(number));
        EXPECT_EQ(number, call.params.value(u"CFLSH0"_s).toString());
        EXPECT_EQ(number, listed);
    }
}

// Its own suite (its own database copy): it commits.
class PrintListTest : public PrintSuite
{
protected:
    void TearDown() override
    {
        SetMasterDetailTemplateReport({});
        PrintSuite::TearDown();
    }
    // Runs on the given connection, so it shows the rows which that session sees. An aggregate
    // without grouping returns one row even for an empty table, so reading the field is valid and
    // gives an empty text.
    static QString List(Database* db)
    {
        Query q(u"select wm_concat(CFLSH0) from yf_cflsh0"_sql, db);
        q.Open();
        return q.Fields(0).AsString();
    }
};

// A committed row is what another session could see in an ordinary shared table, so OTHER1 tests
// that the list is private. OTHER2 stays uncommitted during the print to show that the print
// leaves another session's open work alone.
TEST_F(PrintListTest, EachConnectionKeepsItsOwnPrintList)
{
    QString listed;
    SetMasterDetailTemplateReport([&](const Sql&, const Sql&, const QVariantMap&, const QString&, const QString&, int) {
        listed = List(connection);
    });
    // A second workstation on its own connection: one number committed, then another pending.
    auto other = testDb->Connect();
    other->Execute(u"insert into yf_cflsh0 values ('OTHER1')"_sql);
    other->Execute(u"COMMIT"_sql);
    other->Execute(u"insert into yf_cflsh0 values ('OTHER2')"_sql);

    SysParam(u"YF_CFZDYID"_s, u"12"_s);
    ASSERT_TRUE(PrintPrescriptionByTemplate(u"MZ0001"_s, u'0', u'0', u'0', u'0', 0, 1));
    EXPECT_EQ(u"MZ0001"_s, listed);
    // The print's rows ended with the print; its delete left the other's rows alone.
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(u""_s, List(connection));
    EXPECT_EQ(u"OTHER1,OTHER2"_s, List(other.get()));
    // The committed rows would outlive a rollback, so they are deleted and the deletion is
    // committed too.
    other->Execute(u"COMMIT"_sql);
    other->Execute(u"delete from yf_cflsh0"_sql);
    other->Execute(u"COMMIT"_sql);
}
