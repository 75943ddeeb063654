/*
 * Checks how the report wrappers turn their arguments into a report number and one parameter text
 * joined by bars, and hand both to a report library loaded from the host program's folder. The
 * library used here writes each call to a file in the temporary folder, which the tests read back
 * and remove between cases so that old calls don't count. Messages to the user and log lines are
 * checked where a library is missing or unusable, or where a print has been withdrawn. A second
 * fixture swaps the oral card printer for a recorder and follows how two site settings send ward
 * detail sheets to report 6, to the cards or to neither.
 */
#include "BridgeSuite.h"
#include "TestPaths.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The print is kept as a function so that it runs inside the loop, after the previous case's calls
// are removed. The library belongs to the expectation because both libraries use some of the same
// report numbers, such as 4 and 8.
struct WrapperCase
{
    const char* name;
    std::function<void()> print;
    QString library;
    QString request; // report number, a blank, the exact parameter text
};

} // namespace

class ReportBridge : public BridgeSuite
{
};

TEST_F(ReportBridge, EachWrapperSendsOneRequestWithItsFieldsInOrder)
{
    // Two expected texts contain values that their calls don't pass: report 24 begins with this
    // mode, and report 13 of DLL_MZPY_PRNT ends with this label printer.
    PrintMode = u"V"_s;
    SysLocParam.Print_LSHBQ = u"标签机"_s;
    const QString mzpy = u"DLL_MZPY_PRNT"_s, yf = u"DLL_YF_PRNT"_s;
    // Field order need not follow argument order. In the second row the arguments V, 7, blank, a,
    // b, c become V|7|b|| |a|c: the fifth argument moves to third place and an empty field follows
    // it. Bars inside an argument are not escaped, so "2|1" in report 7 reads as two fields, and
    // "||1||S1" in report 13 adds its own empty ones.
    const QList<WrapperCase> cases {
        {"1 reprint",
            [] { PrintOutpatientPrescriptionReport(u"P"_s, u"0000000001"_s, u"(补打)"_s, u" "_s, u" "_s, u" "_s); },
            mzpy, u"1 P|0000000001| ||(补打)| | "_s},
        {"1", [] { PrintOutpatientPrescriptionReport(u"V"_s, u"7"_s, u" "_s, u"a"_s, u"b"_s, u"c"_s); }, mzpy,
            u"1 V|7|b|| |a|c"_s},
        {"3", [] { PrintPrescriptionLabelSheetReport(u"P"_s, u"9"_s); }, mzpy, u"3 P|9"_s},
        {"4", [] { PrintDispensingLabelReport(u"D"_s, u"9"_s); }, mzpy, u"4 D|9"_s},
        {"6", [] { PrintReturnDetailReport(u"P"_s, u"9"_s); }, mzpy, u"6 P|9"_s},
        {"8", [] { PrintBgjLabelReport(u"P"_s, u"9"_s); }, mzpy, u"8 P|9"_s},
        {"10", [] { PrintDeptCollectionDispensingReport(u"P"_s, u"a"_s, u"b"_s, u"1"_s, u"e"_s); }, mzpy,
            u"10 P|a|b|1|e"_s},
        {"11", [] { PrintDecoctionQrLabelReport(u"P"_s, u"9"_s, u"x"_s, u"3"_s); }, mzpy, u"11 P|9|x|3"_s},
        {"12", [] { PrintExternalPrescriptionReport(u"P"_s, u"L1"_s); }, mzpy, u"12 P|L1"_s},
        {"13", [] { PrintExternalPrescriptionLabelReport(u"P"_s, u"L1"_s); }, mzpy, u"13 P|L1|标签机"_s},
        {"14", [] { PrintReturnCancelReport(u"P"_s, u"9"_s); }, mzpy, u"14 P|9"_s},
        {"0 always previews", [] { PrintPrescriptionSummaryReport(u"'1'"_s, u"'2'"_s, u"'3','4'"_s); }, yf,
            u"0 V|'1'|'2'|'3','4'"_s},
        {"4 voucher", [] { PrintDecoctionVoucherReport(u"J1"_s, u"P"_s, u"k"_s); }, yf, u"4 J1|P|k"_s},
        {"7", [] { PrintWardDispensingSummaryReport(u"0"_s, u"1"_s, u"S1"_s, u"P"_s, u"2|1"_s); }, yf,
            u"7 0|1|S1|P|2|1"_s},
        {"8", [] { PrintWardReturnDetailReport(u"k"_s, u"P"_s, u"1"_s, u"20260301"_s, u""_s, u"张药师"_s); }, yf,
            u"8 k|P|1|20260301||张药师"_s},
        {"9", [] { PrintWardReturnSummaryReport(u"k"_s, u"P"_s, u"0"_s, u""_s); }, yf, u"9 k|P|0|"_s},
        {"10", [] { PrintDecoctionRegisterReport(u"P"_s, u"a|b"_s); }, yf, u"10 P|a|b"_s},
        {"11", [] { PrintInpatientDeliveryRegisterReport(u"P"_s, u"a"_s); }, yf, u"11 P|a"_s},
        {"12", [] { PrintDispensingSerialLabelReport(u"'S1'"_s, u"P"_s, u"2|0"_s); }, yf, u"12 'S1'|P|2|0"_s},
        {"13", [] { PrintDecoctionDeliveryLabelReport(u"P"_s, u"||1||S1"_s, u"T1"_s); }, yf, u"13 P|||1||S1|T1"_s},
        {"14", [] { PrintWardDrugLabelAltReport(u"S1"_s, u"P"_s, u"2"_s, u"1"_s); }, yf, u"14 S1|P|2|1"_s},
        {"15", [] { PrintStockOutReport(u"C1"_s, u"P"_s, u"张药师"_s); }, yf, u"15 C1|P|张药师"_s},
        {"16", [] { PrintWardDrugLabelReport(u"S1"_s, u"P"_s, u"2"_s, u"0"_s); }, yf, u"16 S1|P|2|0"_s},
        {"17", [] { PrintDecoctionLabelReport(u"S1"_s, u"P"_s, u"代煎"_s, u"1"_s, u"T1"_s); }, yf,
            u"17 S1|P|代煎|1|T1"_s},
        {"18", [] { PrintBorrowReturnSummaryReport(u"1"_s, u"P"_s, u"301"_s, u"0"_s); }, yf, u"18 1|P|301|0"_s},
        {"19", [] { PrintDecoctionDeliverySheetReport(u"P"_s); }, yf, u"19 P"_s},
        {"20", [] { PrintWardQrLabelReport(u"S1"_s, u"P"_s); }, yf, u"20 S1|P"_s},
        {"22", [] { PrintStockCountReport(u"P"_s, u"88"_s, u"a"_s, u"b"_s, u"c"_s); }, yf, u"22 P|88|a|b|c"_s},
        {"24 starts with the workstation's mode", [] { PrintStockInReport(u"R1"_s, u"1|示范医院|301"_s); }, yf,
            u"24 V|R1|1|示范医院|301"_s},
        {"25", [] { PrintDeptCollectionSlipReport(u"P"_s, u"LY1"_s); }, yf, u"25 P|LY1"_s},
        {"26 design", [] { PrintPrescriptionOriginalReport(u"0000000001"_s, u"D"_s); }, yf, u"26 0000000001|D"_s},
        {"27", [] { PrintPharmacyDeliveryLabelReport(u"'S1'"_s, u"P"_s, u"2"_s); }, yf, u"27 'S1'|P|2"_s},
        {"29", [] { PrintDispensingBarcodeReport(u"S1"_s, u"P"_s, u""_s); }, yf, u"29 S1|P|"_s},
        {"31", [] { PrintDecoctionSummaryLabelReport(u"P"_s, u"1,2"_s); }, yf, u"31 P|1,2"_s},
    };
    for (const WrapperCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, requests from earlier cases for the same library would still be in the
        // list.
        QFile::remove(folder.filePath(c.library + u".calls.jsonl"_s));
        c.print();
        // Comparing with a one-element list also catches a request that is sent twice.
        EXPECT_EQ(Requests(c.library), QStringList {c.request});
    }
    EXPECT_TRUE(Shown().isEmpty());
}

// The trailing bar stays, so the text still has three fields when no label printer is set.
TEST_F(ReportBridge, LabelPrinterFieldIsEmptyWithoutALabelPrinter)
{
    SysLocParam.Print_LSHBQ.clear();
    PrintExternalPrescriptionLabelReport(u"P"_s, u"L1"_s);
    EXPECT_EQ(Requests(u"DLL_MZPY_PRNT"_s), QStringList {u"13 P|L1|"_s});
}

// Report 19 has the mode as its sole field, so an empty mode makes the whole parameter text empty,
// and the library then receives a null pointer for it.
TEST_F(ReportBridge, LibraryGetsTheSessionTheHostValueAndAnEmptyTextAsNull)
{
    host.reportDllContext = 4711;
    // The context is taken again after the change, as SysParam and Setting do, so that HostContext
    // carries the new value.
    HostContext = host.Context();
    PrintDecoctionDeliverySheetReport(QString());
    const QList<QJsonObject> calls = Calls(u"DLL_YF_PRNT"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].value(u"nullParams"_s).toBool());
    EXPECT_TRUE(calls[0].value(u"session"_s).toBool());
    EXPECT_TRUE(calls[0].value(u"application"_s).toBool());
    EXPECT_EQ(calls[0].value(u"hostValue"_s).toInt(), 4711);
}

// With an empty host folder both libraries are missing. The first failure is shown and the second,
// in the same step, is only logged; each log line keeps the report number and parameters, so the
// lost print can be identified.
TEST_F(ReportBridge, MissingLibraryTellsTheUserOncePerStepAndTheCallerGoesOn)
{
    QTemporaryDir empty;
    SetHostProgramFolder(empty.path());
    PrintStockOutReport(u"C1"_s, u"P"_s, u"张药师"_s);
    PrintDispensingLabelReport(u"P"_s, u"9"_s);
    EXPECT_EQ(Shown(), QStringList {u"缺少文件DLL_YF_PRNT.dll,报表没有打印,请与系统管理员联系."_s});
    EXPECT_TRUE(Logged().contains(u"DLL_YF_PRNT.dll 报表15 [C1|P|张药师]"_s)) << Logged().toStdString();
    EXPECT_TRUE(Logged().contains(u"DLL_MZPY_PRNT.dll 报表4 [P|9]"_s)) << Logged().toStdString();

    // A new step allows the notice again, so the DLL_MZPY_PRNT failure that was silent above is
    // now shown as the second message.
    NextStep();
    PrintDispensingLabelReport(u"P"_s, u"9"_s);
    EXPECT_EQ(Shown().size(), 2);
    EXPECT_EQ(Shown().last(), u"缺少文件DLL_MZPY_PRNT.dll,报表没有打印,请与系统管理员联系."_s);
}

TEST_F(ReportBridge, ALibraryWithoutTheExportIsReportedAndABrokenOneShowsTheSystemText)
{
    // DLLMAP replaces the file that is loaded. This one lacks ShowFR3PrintModalForm, and the
    // message still names the library that was asked for, not the mapped file.
    Setting(u"DLLMAP"_s, u"DLL_YF_PRNT.dll"_s, u"libTermPrint.so"_s);
    PrintStockOutReport(u"C1"_s, u"P"_s, u"张药师"_s);
    EXPECT_EQ(
        Shown(), QStringList {u"DLL_YF_PRNT.dll中找不到ShowFR3PrintModalForm,报表没有打印,请与系统管理员联系."_s});
    EXPECT_TRUE(Logged().contains(u"ShowFR3PrintModalForm"_s));

    QTemporaryDir broken;
    QFile junk(broken.filePath(u"libDLL_YF_PRNT.so"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists under the expected name but can't be loaded, which leads to a different
    // message from a missing file.
    junk.write("not a library");
    junk.close();
    SetHostProgramFolder(broken.path());
    Setting(u"DLLMAP"_s, u"DLL_YF_PRNT.dll"_s, u"libDLL_YF_PRNT.so"_s);
    prompter.Reset();
    PrintStockOutReport(u"C1"_s, u"P"_s, u"张药师"_s);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_EQ(prompter.Log()[0].request.text, u"无法载入文件DLL_YF_PRNT.dll"_s);
    // The detail is only checked for being present, because the loader's wording depends on the
    // system.
    EXPECT_FALSE(prompter.Log()[0].request.detail.isEmpty());
}

// The withdrawn functions share one notice whatever their arguments are, and neither library
// receives a call.
TEST_F(ReportBridge, WithdrawnPrintsSayNothingWasPrinted)
{
    const QList<std::pair<const char*, std::function<void()>>> withdrawn {
        {"ward requisition", [] { PrintWardRequisitionFR3(u"a"_s, u"b"_s, u"c"_s); }},
        {"ward dispensing", [] { PrintWardDispensingFR3(u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s); }},
        {"ward summary", [] { PrintWardSummaryFR3(u"a"_s, true); }},
        {"outpatient prescription", [] { PrintOutpatientPrescriptionFR3(u"1"_s, u'P', u'0'); }},
        {"decoction slip", [] { PrintDecoctionSlipFR3(); }},
        {"prescription", [] { PrintPrescriptionFR3(u"1"_s, u'0', u'1', u"a"_s, u"b"_s, 2); }},
    };
    for (const auto& [name, print] : withdrawn) {
        SCOPED_TRACE(name);
        prompter.Reset();
        // Each print gets a step of its own, so a notice limited to once per step can't be held
        // back by the case before it.
        NextStep();
        print();
        EXPECT_EQ(Shown(), QStringList {u"该报表打印方式已停用,报表没有打印!"_s});
    }
    EXPECT_TRUE(Calls(u"DLL_YF_PRNT"_s).isEmpty());
    EXPECT_TRUE(Calls(u"DLL_MZPY_PRNT"_s).isEmpty());
}

TEST_F(ReportBridge, PrescriptionOriginalIsWrittenBesideTheHostWithTheChineseTexts)
{
    // The stand-in sits in the host folder; the original goes to its 流转处方PDF folder.
    const QString pdf = yftest::BinDir() + u"/流转处方PDF/0000000001.PDF"_s;
    // A file left by an earlier run would satisfy the existence check below.
    QFile::remove(pdf);
    PrintPrescriptionOriginalReport(u"0000000001"_s, u"P"_s);
    ASSERT_TRUE(QFile::exists(pdf));
    const QList<QJsonObject> calls = Calls(u"DLL_YF_PRNT"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(u"rows"_s).toInt(), 1);

    QProcess text;
    text.start(u"pdftotext"_s, {pdf, u"-"_s});
    // Also fails when pdftotext can't be started, so the test needs that program on the machine.
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    // Text extraction maps some CJK glyphs to look-alike code points; these come back as written.
    EXPECT_TRUE(content.contains(u"阿莫西林"_s)) << content.toStdString();
    EXPECT_TRUE(content.contains(u"报表 26"_s)) << content.toStdString();
    // The original lies under the program folder, not the temporary one, so it isn't cleaned up
    // with the fixture.
    QFile::remove(pdf);
}

// Each number would lead out of the target folder or into a subfolder if used as a file name. The
// request still reaches the library, which records a refusal and no PDF path.
TEST_F(ReportBridge, PrescriptionNumberThatIsNoFileNameWritesNoOriginal)
{
    for (const QString& number : {u"../x"_s, u"a/b"_s, u".."_s}) {
        SCOPED_TRACE(number.toStdString());
        QFile::remove(folder.filePath(u"DLL_YF_PRNT.calls.jsonl"_s));
        PrintPrescriptionOriginalReport(number, u"P"_s);
        const QList<QJsonObject> calls = Calls(u"DLL_YF_PRNT"_s);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_FALSE(calls[0].value(u"refused"_s).toString().isEmpty());
        EXPECT_FALSE(calls[0].contains(u"pdf"_s));
    }
    // From the 流转处方PDF folder, "../x" would land here, one level up.
    EXPECT_FALSE(QFile::exists(yftest::BinDir() + u"/x.PDF"_s));
}

// Both lines are on sheet S9101 and differ in drug, so the library must find two rows. In report
// 16 the mode is the second field, and V makes the library write a paper whose path it records.
TEST_F(ReportBridge, PreviewWritesAPaperListingTheSheetLines)
{
    AddLine({.id = 9101, .sheet = u"S9101"_s});
    AddLine({.id = 9102, .sheet = u"S9101"_s, .drug = 1101});
    PrintWardDrugLabelReport(u"S9101"_s, u"V"_s, u"2"_s, u"1"_s);
    const QList<QJsonObject> calls = Calls(u"DLL_YF_PRNT"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(u"mode"_s).toString(), u"V"_s);
    EXPECT_EQ(calls[0].value(u"rows"_s).toInt(), 2);
    EXPECT_TRUE(QFile::exists(calls[0].value(u"pdf"_s).toString()));
}

// Report 6: printed by the library, or as oral medication cards

class WardDetailSheet : public BridgeSuite
{
protected:
    void SetUp() override
    {
        BridgeSuite::SetUp();
        // Records each card run as one text in the order keys, selector, patient, line kind,
        // template, mode, as-needed mark, key kind. "S1/F///12/1//0" therefore means sheet S1,
        // selector F, no patient or line kind, template 12, mode 1, no as-needed mark and key kind
        // 0. The second and third arguments are left out.
        SetOralMedicationCardPrinter([this](const QString& keys, const QString&, const QString&,
                                         const QString& selector, const QString& patientId, const QString& lineKind,
                                         const QString& templateId, const QString& mode, const QString& asNeeded,
                                         const QString& keyKind) {
            cards << QStringList {keys, selector, patientId, lineKind, templateId, mode, asNeeded, keyKind}.join(u'/');
        });
        // The rule B cases list department 1 or leave it out, so the current department must be 1.
        CurDeptNo = 1;
        AddSheet(u"S1"_s, u"口服摆药"_s);
        AddLine({.id = 9001, .sheet = u"S1"_s});
        AddSheet(u"S2"_s, u"出院带药"_s);
        AddLine({.id = 9002, .sheet = u"S2"_s});
        AddSheet(u"S3"_s, u"注射摆药"_s);
        // The only non-oral line of the three sheets; the cases use it to see what happens when
        // there is nothing to put on cards.
        AddLine({.id = 9003, .sheet = u"S3"_s, .drug = 1003, .oral = 0});
    }
    // The fixed arguments make the report text predictable: key kind 0 and key S1 give
    // "0|1|S1|P|F|E|0". The F returns as the selector of a card run.
    void Print(const QString& keyKind, const QString& keys, const QString& mode = u"P"_s)
    {
        PrintWardDispensingDetailReport(keyKind, u"1"_s, keys, mode, u"F"_s, u"E"_s, u"0"_s);
    }
    QStringList cards;
};

// Rule A is a template number, or N for none; rule B is a number, a bar and a list of departments.
// Departments are compared as whole numbers, so 1 is not found in "12", and a first part that
// isn't a number turns rule B off. Under rule A alone, a sheet without lines for cards falls back
// to the report, but under rule B the injection sheet prints neither. Key kind 0 loses its quotes
// before the cards, while the quoted list of kind 2 keeps them.
TEST_F(WardDetailSheet, SiteRulesChooseBetweenTheReportAndTheOralCards)
{
    struct Case
    {
        const char* name;
        QString ruleA, ruleB, keyKind, keys;
        QStringList report, cardRuns;
    };
    const QList<Case> cases {
        {"no rule", u"N"_s, u"0"_s, u"0"_s, u"S1"_s, {u"6 0|1|S1|P|F|E|0"_s}, {}},
        {"rule A, oral sheet", u"12"_s, u"0"_s, u"0"_s, u"S1"_s, {}, {u"S1/F///12/1//0"_s}},
        {"rule A, quoted key", u"12"_s, u"0"_s, u"0"_s, u"'S1'"_s, {}, {u"S1/F///12/1//0"_s}},
        {"rule A, discharge medication", u"12"_s, u"0"_s, u"0"_s, u"S2"_s, {u"6 0|1|S2|P|F|E|0"_s}, {}},
        {"rule A, narcotic injection", u"12"_s, u"0"_s, u"0"_s, u"S3"_s, {u"6 0|1|S3|P|F|E|0"_s}, {}},
        {"rule A, lines by request", u"12"_s, u"0"_s, u"1"_s, u"9001"_s, {}, {u"9001/F///12/1//1"_s}},
        {"rule A, sheet list", u"12"_s, u"0"_s, u"2"_s, u"'S1','S9'"_s, {}, {u"'S1','S9'/F///12/1//2"_s}},
        {"rule A, list of the injection only", u"12"_s, u"0"_s, u"1"_s, u"9003"_s, {u"6 1|1|9003|P|F|E|0"_s}, {}},
        {"rule A, no such sheet", u"12"_s, u"0"_s, u"0"_s, u"S9"_s, {u"6 0|1|S9|P|F|E|0"_s}, {}},
        {"rule B, department 1 is not in 12", u"N"_s, u"5|12"_s, u"0"_s, u"S1"_s, {u"6 0|1|S1|P|F|E|0"_s}, {}},
        {"rule B, department listed", u"N"_s, u"5|3,1"_s, u"0"_s, u"S1"_s, {}, {u"S1/F//0/N/1/0/0"_s}},
        {"rule B, count not a number", u"N"_s, u"x|1"_s, u"0"_s, u"S1"_s, {u"6 0|1|S1|P|F|E|0"_s}, {}},
        {"rule B, injection sheet", u"N"_s, u"5|1"_s, u"0"_s, u"S3"_s, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are written for every case, with N and 0 as the values that switch them
        // off, so no rule carries over.
        SysParam(u"YF_SFZDYKFYK"_s, c.ruleA);
        SysParam(u"YF_KFFYQNSFDDDY"_s, c.ruleB);
        QFile::remove(folder.filePath(u"DLL_YF_PRNT.calls.jsonl"_s));
        cards.clear();
        Print(c.keyKind, c.keys);
        EXPECT_EQ(Requests(u"DLL_YF_PRNT"_s), c.report);
        EXPECT_EQ(cards, c.cardRuns);
    }
    // Covers the case with no output too: it ends without a message.
    EXPECT_TRUE(Shown().isEmpty());
}

// With both rules on, ordinary and as-needed lines go to rule A's template 12 in separate runs,
// and long-term lines go to template 5, the number before the bar in rule B. The as-needed mark is
// empty for the long-term run.
TEST_F(WardDetailSheet, SplitCardsRunOncePerKindOfLineFound)
{
    AddSheet(u"S4"_s, u"口服摆药"_s);
    AddLine({.id = 9011, .sheet = u"S4"_s});
    // The frequency qn puts this line in the as-needed run, whose mark is 1.
    AddLine({.id = 9012, .sheet = u"S4"_s, .frequency = u"qn"_s});
    AddLine({.id = 9013, .sheet = u"S4"_s, .longTerm = u"1"_s});
    SysParam(u"YF_SFZDYKFYK"_s, u"12"_s);
    SysParam(u"YF_KFFYQNSFDDDY"_s, u"5|1"_s);

    // Preview V arrives at the cards as mode 0, and the default P as mode 1.
    Print(u"0"_s, u"'S4'"_s, u"V"_s);
    EXPECT_EQ(cards, (QStringList {u"S4/F//0/12/0/0/0"_s, u"S4/F//0/12/0/1/0"_s, u"S4/F//1/5/0//0"_s}));

    cards.clear();
    Print(u"1"_s, u"9012,9013"_s);
    EXPECT_EQ(cards, (QStringList {u"9012,9013/F//0/12/1/1/1"_s, u"9012,9013/F//1/5/1//1"_s}));
    EXPECT_TRUE(Requests(u"DLL_YF_PRNT"_s).isEmpty());
}

TEST_F(WardDetailSheet, CardsGoToTheWardSlipsTemplateByDefault)
{
    // A null printer brings back the default one. Its message names template 12, which shows that
    // the rule's number reached the template lookup, and a missing template does not fall back to
    // report 6.
    SetOralMedicationCardPrinter(nullptr);
    SysParam(u"YF_SFZDYKFYK"_s, u"12"_s);
    Print(u"0"_s, u"S1"_s);
    EXPECT_EQ(Shown(), QStringList {u"找不到自定义报表的模板（系统，模板ID 12），请与系统管理员联系！"_s});
    EXPECT_TRUE(Requests(u"DLL_YF_PRNT"_s).isEmpty());
}
