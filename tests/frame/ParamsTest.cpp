// The readers of parameters, dictionaries, host settings and ini files, and the environment the first
// call derives from the host record.

#include "BoundaryTestHost.h"
#include "uControlTexts.h"
#include "uDLLDM.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Fixture for the readers, which find the host through the global HostContext. A test that needs
// another host, or none, changes that global itself.
class ParamsTest : public HostRecordSuite
{
protected:
    QStringList Shown() const { return ShownTexts(prompter); }
};

struct SysParamCase
{
    const char* name;
    // Pairs in a vector and not a map, because the order of the entries and repeated names are
    // part of what is tested.
    std::vector<std::pair<const char*, const char*>> first; // value nullptr: no value
    std::vector<std::pair<const char*, const char*>> fallback;
    const char* key;
    const char* defaultValue;
    const char* expected;
};

class SysParamTest : public ParamsTest, public ::testing::WithParamInterface<SysParamCase>
{
};

TEST_P(SysParamTest, FindsTheValueByTheLookupRules)
{
    const SysParamCase& c = GetParam();
    // A null pointer becomes a null QString and "" an empty one, so a case can tell an entry
    // without a value from one with an empty value. The duplicate cases rely on entries being
    // added as listed.
    for (const auto& [name, value] : c.first)
        host.SysParam(QString::fromUtf8(name), value ? QString::fromUtf8(value) : QString());
    for (const auto& [name, value] : c.fallback)
        host.FallbackParam(QString::fromUtf8(name), value ? QString::fromUtf8(value) : QString());

    EXPECT_EQ(GetSysParam(QString::fromUtf8(c.key), QString::fromUtf8(c.defaultValue)), QString::fromUtf8(c.expected));
}

// The first entry whose name matches ends the search of its list: with YF_A stored as "" and then
// as "2", the 2 is not reached, so the fallback list is asked, giving F if it holds one and the
// default d if not. The key is trimmed but stored names are not, so " YF_A" is not found. A value
// of one blank is not empty and is returned as it is, ahead of the fallback's 2.
INSTANTIATE_TEST_SUITE_P(Lookup, SysParamTest,
    ::testing::Values(SysParamCase {"found", {{"YF_A", "1"}}, {}, "YF_A", "d", "1"},
        SysParamCase {"trimmedKeyOtherCase", {{"yf_a", "1"}}, {}, "  YF_A ", "d", "1"},
        SysParamCase {"entryNameNotTrimmed", {{" YF_A", "1"}}, {}, "YF_A", "d", "d"},
        SysParamCase {"emptyFirstFallbackDecides", {{"YF_A", ""}}, {{"YF_A", "Y"}}, "YF_A", "d", "Y"},
        SysParamCase {"missingFirstFallbackDecides", {}, {{"YF_A", "Y"}}, "YF_A", "d", "Y"},
        SysParamCase {"bothEmptyGiveDefault", {{"YF_A", ""}}, {{"YF_A", nullptr}}, "YF_A", "d", "d"},
        SysParamCase {"firstEntryDecidesEvenEmpty", {{"YF_A", ""}, {"YF_A", "2"}}, {}, "YF_A", "d", "d"},
        SysParamCase {"firstEntryEmptyFallbackUsed", {{"YF_A", ""}, {"YF_A", "2"}}, {{"YF_A", "F"}}, "YF_A", "d", "F"},
        SysParamCase {"firstListWins", {{"YF_A", "1"}}, {{"YF_A", "2"}}, "YF_A", "d", "1"},
        SysParamCase {"blankValueIsAValue", {{"YF_A", " "}}, {{"YF_A", "2"}}, "YF_A", "d", " "},
        SysParamCase {"notFound", {{"YF_B", "1"}}, {}, "YF_A", "N", "N"}),
    [](const ::testing::TestParamInfo<SysParamCase>& param) { return std::string(param.param.name); });

TEST_F(ParamsTest, UserParametersComeFromTheUserListOnly)
{
    // RTNRUM is put in the system list alone, so the 100 below shows that the user reader does not
    // fall back to that list. HZSRF0 exists without a value and is answered like a missing one.
    host.SysParam(u"RTNRUM"_s, u"50"_s).UserParam(u"iptdrt"_s, u"Y"_s).UserParam(u"HZSRF0"_s, QString());

    EXPECT_EQ(GetUserParam(u" IPTDRT"_s, u"N"_s), u"Y"_s);
    EXPECT_EQ(GetUserParam(u"RTNRUM"_s, u"100"_s), u"100"_s);
    EXPECT_EQ(GetUserParam(u"HZSRF0"_s, u"x"_s), u"x"_s);
}

TEST_F(ParamsTest, WithoutHostRecordEveryReaderAnswersItsDefault)
{
    HostContext = nullptr;
    // Seeded to show that the reader leaves the variant alone without a host. With a host but no
    // such setting, the variant is overwritten with zero instead.
    QVariant setting = u"kept"_s;
    GetHostSetting(u"MAIN"_s, u"LoginType"_s, setting);

    EXPECT_EQ(GetSysParam(u"YF_A"_s, u"d"_s), u"d"_s);
    EXPECT_EQ(GetUserParam(u"YF_A"_s, u"u"_s), u"u"_s);
    EXPECT_EQ(setting.toString(), u"kept"_s);
}

TEST_F(ParamsTest, HostSettingsMatchSectionAndKeyWithoutCaseAndReadZeroWhenMissing)
{
    host.Setting(u"MAIN"_s, u"LoginType"_s, u"IC"_s).Setting(u"other"_s, u"MZCFLJ"_s, u"/rx"_s);

    EXPECT_EQ(GetHostSettingText(u"main"_s, u"LOGINTYPE"_s), u"IC"_s);
    EXPECT_EQ(GetHostSettingText(u"OTHER"_s, u"mzcflj"_s), u"/rx"_s);
    EXPECT_EQ(GetHostSettingText(u"MAIN"_s, u" LoginType "_s), u"0"_s); // the key is compared as passed
    EXPECT_EQ(GetHostSettingText(u"OTHER"_s, u"LoginType"_s), u"0"_s);
    EXPECT_EQ(FindHostSetting(HostContext, u"MAIN"_s, u"  "_s), nullptr);
    QVariant missing = u"x"_s;
    GetHostSetting(u"PRINTER"_s, u"PRINTMODE"_s, missing);
    EXPECT_EQ(missing, QVariant(0));
}

class DictionaryTest : public ParamsTest
{
protected:
    void SetUp() override
    {
        ParamsTest::SetUp();
        // Rows with the test prefix are deleted first, since this runs before each test. A is
        // stored with blanks round its value, C carries the flag 0, D holds blanks alone, and 测试作废
        // has no row with the flag 1. The doubled quote is SQL for a single one, so the stored
        // name is 测试'引号.
        testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 like '测试%';"
                     "insert into BM_TYZD00(ZDMC00,BH0000,MC0000,YXBZ00) values "
                     "('测试字典','A',' 甲 ','1'),('测试字典','B','乙','1'),('测试字典','C','丙','0'),"
                     "('测试字典','D','  ','1'),('测试作废','X','废','0'),('测试''引号','Q','引','1'),"_sql
                     "('测试列表','1','甲','1'),('测试列表','2','乙','1'),('测试列表','3','丙','0')"_sql);
    }
};

TEST_F(DictionaryTest, ValueOfOneCodeFollowsTheDefaultRules)
{
    EXPECT_EQ(GetDictValue(u"测试字典"_s, u"A"_s, u"0"_s), u"甲"_s);
    EXPECT_EQ(GetDictValue(u" 测试字典 "_s, u" B "_s, u"0"_s), u"乙"_s);
    EXPECT_EQ(GetDictValue(u"测试字典"_s, u"C"_s, u"0"_s), u"丙"_s); // the valid flag is not looked at
    EXPECT_EQ(GetDictValue(u"测试字典"_s, u"D"_s, u"0"_s), u"0"_s); // blank value: the default
    EXPECT_EQ(GetDictValue(u"测试字典"_s, u"D"_s, u" 0 "_s), u"0"_s); // ... trimmed
    EXPECT_EQ(GetDictValue(u"测试字典"_s, u"Z"_s, u" 0"_s), u" 0"_s); // no row: the default as passed
    EXPECT_EQ(GetDictValue(u"测试'引号"_s, u"Q"_s, u""_s), u"引"_s); // names are bound, not spliced
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(DictionaryTest, ListJoinsTheValidValues)
{
    // The order is the database's aggregation order.
    QStringList values = GetDictValueList(u" 测试列表"_s).split(u',');
    // Sorting makes the check independent of that order. QStringList sorts by code unit, so 乙
    // (4E59) comes before 甲 (7532). 丙 is absent because its flag is 0.
    values.sort();
    EXPECT_EQ(values.join(u'|'), u"乙|甲"_s);
    EXPECT_EQ(GetDictValueList(u"测试作废"_s), QString());
    EXPECT_EQ(GetDictValueList(u"没有这个字典"_s), QString());
}

TEST_F(DictionaryTest, DatabaseErrorShowsTheQueryErrorAndEndsTheStep)
{
    // Taking the table away makes the query fail. It gets its name back before the ASSERT below,
    // which would leave the test at once and the table misnamed for the tests that follow.
    testDb->Exec(u"alter table BM_TYZD00 rename to BM_TYZD00_AWAY"_sql);
    EXPECT_THROW(GetDictValue(u"测试字典"_s, u"A"_s, u"0"_s), SilentAbort);
    testDb->Exec(u"alter table BM_TYZD00_AWAY rename to BM_TYZD00"_sql);

    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_TRUE(prompter.Log()[0].request.text.startsWith(u"查询语句错误！错误信息"_s));
}

TEST_F(ParamsTest, IniBesideTheHostProgramIsFoundWhateverTheCaseOfItsName)
{
    // The values carry what the reader has to strip: Print_MR has blanks around its equals sign
    // and at its end and reads 打印机1, and QCFYFBMBH is quoted and reads 31.
    WriteFile(u"Login.ini"_s, "[YF]\r\nPrint_MR = 打印机1 \r\n[mzpy]\r\nQCFYFBMBH=\"31\"\r\n");

    EXPECT_EQ(ReadExeIni(u"login.ini"_s, u"yf"_s, u"print_mr"_s, u"d"_s), u"打印机1"_s);
    EXPECT_EQ(ReadExeIni(u"LOGIN.INI"_s, u"MZPY"_s, u"QCFYFBMBH"_s, u"d"_s), u"31"_s);
    EXPECT_EQ(ReadExeIni(u"Login.ini"_s, u"YF"_s, u"NOKEY"_s, u"d"_s), u"d"_s);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(ParamsTest, MissingIniFileSaysWhereItLookedAndGivesTheDefault)
{
    EXPECT_EQ(ReadExeIni(u"yfcksetfocus.ini"_s, u"A"_s, u"B"_s, u"d"_s), u"d"_s);

    EXPECT_EQ(Shown(), QStringList {u"找不到"_s + HostProgramFolder() + u"yfcksetfocus.ini 文件"_s});
}

TEST_F(ParamsTest, HostStoresWorkstationSettingsOnRequest)
{
    WriteHostIniValue(u"Login.ini"_s, u"YF"_s, u"X"_s, u"1"_s, true);
    WriteHostIniValue(u"Login.ini"_s, u"YF"_s, u"LZCFSH_SXSJSD"_s, u"30"_s, false);
    // Without a main form the third call sends nothing, so three calls leave two commands. In
    // those the last argument appears as -1 for true and 0 for false.
    host.WithoutMainForm();
    WriteHostIniValue(u"Login.ini"_s, u"YF"_s, u"Y"_s, u"2"_s, true);

    EXPECT_EQ(host.commands,
        (QStringList {u"SETMYPARAMVALUE@Login.ini,YF,X,1,-1"_s, u"SETMYPARAMVALUE@Login.ini,YF,LZCFSH_SXSJSD,30,0"_s}));
    EXPECT_FALSE(QFile::exists(folder.path() + u"/Login.ini"_s));
}

// The environment of the first call

class EnvironmentTest : public ParamsTest
{
protected:
    void SetUp() override
    {
        ParamsTest::SetUp();
        // Department 9101 belongs to hospital 9901 and its kind is stored with a trailing blank,
        // so the expected 2 also proves the trimming. Department 9102 has a null hospital, the
        // case in which the hospital values come back empty.
        testDb->Exec(u"delete from BM_BMBM00 where BMBH00 in (9101,9102); delete from XT_YYXX00 where YYID00=9901;"
                     "insert into XT_YYXX00(YYID00,YYMC00,YYJC00) values (9901,'第一测试医院','一院');"
                     "insert into BM_BMBM00(BMBH00,BMMC00,BMXZ00,YYID00) values (9101,'门诊西药房','2 ',9901),"_sql
                     "(9102,'材料库','c',null)"_sql);
        host.Dept(9101, u"门诊西药房"_s).Operator(1201, u"0001"_s, u"张药师"_s);
    }
};

TEST_F(EnvironmentTest, RecordFieldsSettingsAndDepartmentAreCopied)
{
    host.Setting(u"MAIN"_s, u"LoginType"_s, u"IC"_s).Setting(u"OTHER"_s, u"YYID00"_s, u"9901"_s);

    LoadModuleEnvironment();

    EXPECT_EQ(CurOperatorNo, 1201);
    EXPECT_EQ(CurOperatorCode, u"0001"_s);
    EXPECT_EQ(CurOperatorName, u"张药师"_s);
    EXPECT_EQ(CurDeptNo, 9101);
    EXPECT_EQ(CurHospitalName, u"测试医院"_s);
    EXPECT_EQ(PrintHospitalName, u"测试医院"_s);
    EXPECT_EQ(CurProcessIdNo, 4711);
    EXPECT_EQ(LoginType, u"IC"_s);
    EXPECT_EQ(LocalHospitalId, u"9901"_s);
    EXPECT_EQ(OutpatientRxDir, u"0"_s); // a missing setting reads "0"
    EXPECT_EQ(CurDeptKind, u"2"_s);
    EXPECT_EQ(CurDeptHospitalId, u"9901"_s);
    EXPECT_EQ(HospitalShortName, u"一院"_s);
}

TEST_F(EnvironmentTest, DepartmentReadsGiveEmptyForNoRowAndMinusOneForAFailure)
{
    host.Dept(9102, u"材料库"_s);
    LoadModuleEnvironment();
    EXPECT_EQ(CurDeptKind, u"c"_s);
    EXPECT_EQ(CurDeptHospitalId, QString());
    EXPECT_EQ(HospitalShortName, QString());

    // With the table gone both department values become -1 and the load goes on without a box, so
    // a failed read can be told from a department without a hospital. The name is restored before
    // the checks.
    testDb->Exec(u"alter table BM_BMBM00 rename to BM_BMBM00_AWAY"_sql);
    LoadModuleEnvironment();
    testDb->Exec(u"alter table BM_BMBM00_AWAY rename to BM_BMBM00"_sql);
    EXPECT_EQ(CurDeptKind, u"-1"_s);
    EXPECT_EQ(CurDeptHospitalId, u"-1"_s);
    EXPECT_TRUE(Shown().isEmpty());
}

struct LookupCase
{
    const char* fieldParam; // FZSRF0, nullptr: missing
    int expectedIndex;
};

class LookupFieldTest : public EnvironmentTest, public ::testing::WithParamInterface<LookupCase>
{
};

TEST_P(LookupFieldTest, FieldNameSelectsTheIndex)
{
    if (GetParam().fieldParam)
        host.UserParam(u"FZSRF0"_s, QString::fromUtf8(GetParam().fieldParam));
    LoadModuleEnvironment();
    EXPECT_EQ(LookupFieldIndex, GetParam().expectedIndex);
    EXPECT_EQ(LookupDefaults.FieldIndex, GetParam().expectedIndex);
}

// 2 is the index of 拼音码 and also the answer for a missing or unknown name, so a misspelt parameter
// acts like 拼音码.
INSTANTIATE_TEST_SUITE_P(Fields, LookupFieldTest,
    ::testing::Values(LookupCase {"编码", 0}, LookupCase {"名称", 1}, LookupCase {"五笔码", 3}, LookupCase {"所有", 4},
        LookupCase {"拼音码", 2}, LookupCase {nullptr, 2}, LookupCase {"other", 2}));

TEST_F(EnvironmentTest, LookupDefaultsFollowTheUserParameters)
{
    host.UserParam(u"RTNRUM"_s, u"abc"_s).UserParam(u"IPTDRT"_s, u"Y"_s).UserParam(u"HZSRF0"_s, u"五笔"_s);
    LoadModuleEnvironment();
    EXPECT_EQ(LookupDefaults.RowLimit, 100);
    EXPECT_FALSE(LookupDefaults.DirectFlag);
    EXPECT_EQ(ChineseImeName, u"五笔"_s);
}

TEST_F(EnvironmentTest, PrintModeKeepsOnlyTheExactLetters)
{
    const std::vector<std::pair<QString, QString>> cases {
        {u"V"_s, u"V"_s}, {u"D"_s, u"D"_s}, {u"v"_s, u"P"_s}, {u"X"_s, u"P"_s}, {QString(), u"P"_s}};
    for (const auto& [setting, expected] : cases) {
        // A new host each round, so that the setting of the round before cannot answer for this
        // one. In the null case nothing is set; a missing setting reads 0, which is neither V nor
        // D and so ends as P.
        BoundaryTestHost fresh;
        if (!setting.isNull())
            fresh.Setting(u"PRINTER"_s, u"PRINTMODE"_s, setting);
        HostContext = fresh.Context();
        LoadModuleEnvironment();
        EXPECT_EQ(PrintMode, expected) << setting.toStdString();
    }
}

TEST_F(EnvironmentTest, ProcessNumberThatIsNoNumberGivesZero)
{
    host.ProcessId(u"12a"_s);
    LoadModuleEnvironment();
    EXPECT_EQ(CurProcessIdNo, 0);
    EXPECT_EQ(CurProcessId, u"12a"_s);
}

TEST_F(EnvironmentTest, SqlSecurityParameterSplitsIntoLevelAndWords)
{
    LoadModuleEnvironment();
    EXPECT_EQ(SqlSecurityLevel, u"0"_s);
    EXPECT_TRUE(SqlForbiddenWords.isEmpty());

    // The part before the semicolon is the level and the rest is split at commas, giving level 1
    // and two words.
    host.SysParam(u"XT_SQLPLUSSECURLEVEL"_s, u"1;drop,truncate"_s);
    LoadModuleEnvironment();
    EXPECT_EQ(SqlSecurityLevel, u"1"_s);
    EXPECT_EQ(SqlForbiddenWords, (QStringList {u"drop"_s, u"truncate"_s}));
}

TEST_F(EnvironmentTest, ColoursAreIntegersOrTheirDefaults)
{
    // $00FF00 is read as hexadecimal and 16777215 as decimal, which is 0xFFFFFF. The word blue is
    // no number, so ReadOnlyEditColor takes its default 0xA3FEFC. FormBackColor gets no parameter
    // in this test and shows its default too.
    host.SysParam(u"XT_INPUTEDITCOLOR"_s, u"$00FF00"_s)
        .SysParam(u"XT_READONLYEDITCOLOR"_s, u"blue"_s)
        .SysParam(u"XT_CXGRIDSINGLECOLOR"_s, u"16777215"_s);
    LoadModuleEnvironment();
    EXPECT_EQ(InputEditColor, 0x00FF00u);
    EXPECT_EQ(ReadOnlyEditColor, 0xA3FEFCu);
    EXPECT_EQ(FormBackColor, 0xFF000018u);
    EXPECT_EQ(CxOddRowColor, 0xFFFFFFu);
    EXPECT_EQ(dataModule->cxSingle.Color, 0xFFFFFFu); // the data module's stripes follow
}

TEST_F(EnvironmentTest, GridTextsAreInChineseAfterTheLoad)
{
    LoadModuleEnvironment();
    EXPECT_EQ(ControlTextTable().size(), 105);
    EXPECT_EQ(ControlText(u"scxGridGroupByBoxCaption"_s), u"拖放列到这里以便按该列进行分组"_s);
    // The answer is empty although a default is passed, so an empty text counts as an answer for
    // this name.
    EXPECT_EQ(ControlText(u"scxGridNoDataInfoText"_s, u"<No data to display>"_s), QString());
    EXPECT_EQ(ControlText(u"sdxScaling"_s), u"缩放"_s);
}

struct ScreenCase
{
    int width;
    int marginWidth, marginHeight, minHeight;
};

class ScreenMetricsTest : public ::testing::TestWithParam<ScreenCase>
{
protected:
    ModuleGlobalsSnapshot savedGlobals;
};

TEST_P(ScreenMetricsTest, MarginsAndMinimumsFollowTheScreenWidth)
{
    SetScreenLayoutMetrics(GetParam().width);
    EXPECT_EQ(ContainerMarginWidth, GetParam().marginWidth);
    EXPECT_EQ(ContainerMarginHeight, GetParam().marginHeight);
    EXPECT_EQ(FormMinHeight, GetParam().minHeight);
    EXPECT_EQ(FormMinWidth, 800);
}

// 800 and 1024 have values of their own and the other widths share 2, 2 and 550. That includes
// 640: a screen narrower than 800 does not get the 800 values.
INSTANTIATE_TEST_SUITE_P(Widths, ScreenMetricsTest,
    ::testing::Values(ScreenCase {800, 4, 24, 470}, ScreenCase {1024, 4, 4, 500}, ScreenCase {1280, 2, 2, 550},
        ScreenCase {1680, 2, 2, 550}, ScreenCase {640, 2, 2, 550}));

} // namespace
