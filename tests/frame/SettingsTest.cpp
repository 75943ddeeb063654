// The pharmacy settings: the splits of the system parameters, the operator's settings, the workstation
// file and the dictionary lists.

#include "BoundaryTestHost.h"
#include "uDLLDM.h"
#include "uIniFile.h"
#include "uPharmacySettings.h"

#include <QFile>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Counts the opens of the files of one folder, as the kernel reports them.
class FileOpens
{
public:
    // Opens the descriptor non-blocking so that Of() can drain the queue and return instead of
    // waiting for the next event.
    explicit FileOpens(const QString& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Closes are watched too: the kernel merges equal events that follow each other.
        if (fd_ >= 0 && inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE) < 0) {
            // A failed watch gives the descriptor back, so fd_ >= 0 means that both the inotify
            // instance and the watch exist. Watching() relies on that.
            close(fd_);
            fd_ = -1;
        }
    }
    ~FileOpens()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    // The object owns its descriptor; a copy would close the same number a second time.
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;
    bool Watching() const { return fd_ >= 0; }
    // The opens of the file since the last call.
    int Of(const QString& fileName)
    {
        int count = 0;
        // The bytes are read in place as inotify_event records, so the buffer needs their
        // alignment. The kernel hands over whole records only, never a part of one.
        alignas(inotify_event) char buffer[8192];
        // An empty queue makes read() return -1, which ends the loop. The events are consumed on
        // the way, so a second call counts only what came later.
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (const char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // The mask test drops the watched closes. Events of the folder itself carry no
                // name and have len 0, so name is not looked at for them.
                if ((event->mask & IN_OPEN) && event->len > 0 && QFile::decodeName(event->name) == fileName)
                    ++count;
                // Records vary in size: len is the length of the name with its padding, and it
                // comes on top of the fixed header.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    int fd_;
};

class SettingsTest : public HostRecordSuite
{
protected:
    void SetUp() override
    {
        HostRecordSuite::SetUp();
        host.Operator(1301, u"0002"_s, u"李药师"_s).Dept(9201, u"住院药房"_s);
        // 1301 is the operator given to the host above. Without his stored rows, the operator
        // settings in a test come only from what that test inserts.
        testDb->Exec(u"delete from XT_YHCS00 where YGBH00=1301"_sql);
        // The names travel as one text joined with '|', which string_to_array splits again, so no
        // name in it may contain that character.
        testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 = any(string_to_array(:NAMES, '|'))"_sql,
            {{u"NAMES"_s, u"审方退回原因|代煎标签药品名称|住院片剂包药机编号名称|澄岭预交金统一平台"_s}});
        LoadModuleEnvironment(); // the settings follow the environment of the same call
    }
    // SetUp writes no workstation file; a test that does not call this runs without one, and some
    // tests depend on that.
    void WriteLoginIni(const QByteArray& text) { WriteFile(u"Login.ini"_s, text); }
    // Joins the entries from..to, both ends included, so that a whole stretch of the layout is
    // compared as one text.
    QString Slip(int from, int to) const
    {
        QStringList entries;
        for (int i = from; i <= to; ++i)
            entries << RxSlipLayout[size_t(i)];
        return entries.join(u',');
    }
};

struct CollectListCase
{
    const char* value;
    const char* flag1;
    const char* flag3;
};

class CollectListTest : public SettingsTest, public ::testing::WithParamInterface<CollectListCase>
{
};

TEST_P(CollectListTest, FlagsFollowTheLengthOfTheValue)
{
    host.SysParam(u"YF_LYDSFFR3DY"_s, QString::fromUtf8(GetParam().value));
    // Marker values that the load itself does not produce. They tell a flag that was left alone
    // from one that was set to N.
    CollectListPrintFlag1 = u"kept1"_s;
    CollectListPrintFlag3 = u"kept3"_s;

    LoadPharmacySettings();

    EXPECT_EQ(CollectListPrintFlag1, QString::fromUtf8(GetParam().flag1));
    EXPECT_EQ(CollectListPrintFlag3, QString::fromUtf8(GetParam().flag3));
}

// One character serves both flags, three give the first to flag 1 and the third to flag 3. M
// survives only as the first of three: "MNY" gives M and Y, while "M" gives N twice and "NNM" also
// ends in N.
INSTANTIATE_TEST_SUITE_P(Values, CollectListTest,
    ::testing::Values(CollectListCase {"Y", "Y", "Y"}, CollectListCase {"M", "N", "N"},
        CollectListCase {"MNY", "M", "Y"}, CollectListCase {"YNN", "Y", "N"}, CollectListCase {"NNM", "N", "N"},
        // other lengths leave both flags as they were
        CollectListCase {"YY", "kept1", "kept3"}, CollectListCase {"YNYN", "kept1", "kept3"}));

TEST_F(SettingsTest, StoreDocumentFlagsSplitAtSemicolons)
{
    // Covers three kinds of field: the empty one between the semicolons stays empty, " M " loses
    // its blanks, and the fields after the fourth, which the value does not have, become N.
    host.SysParam(u"YF_RCKZDYGS"_s, u"Y;;N; M "_s);
    LoadPharmacySettings();

    EXPECT_EQ(StoreDocFlags[0], u"Y"_s);
    EXPECT_EQ(StoreDocFlags[1], QString());
    EXPECT_EQ(StoreDocFlags[2], u"N"_s);
    EXPECT_EQ(StoreDocFlags[3], u"M"_s);
    for (size_t i = 4; i < StoreDocFlags.size(); ++i)
        EXPECT_EQ(StoreDocFlags[i], u"N"_s) << i;
}

TEST_F(SettingsTest, ReportIdsSplitAtCommasAndSurplusFieldsAreIgnored)
{
    // Nine fields are given: the eighth, 18, lands at index 7 and 19 is dropped.
    host.SysParam(u"YF_ZDYBBDYID"_s, u"11,12,13,14,15,16,17,18,19"_s);
    LoadPharmacySettings();
    EXPECT_EQ(CustomReportIds[0], u"11"_s);
    EXPECT_EQ(CustomReportIds[7], u"18"_s);

    // This host does not set the parameter. The ids must return to N, not keep the numbers of the
    // first load.
    BoundaryTestHost other;
    HostContext = other.Context();
    LoadPharmacySettings();
    EXPECT_EQ(CustomReportIds[0], u"N"_s);
    EXPECT_EQ(CustomReportIds[7], u"N"_s);
}

TEST_F(SettingsTest, SlipLayoutTakesTheDefaultsThenBothParameters)
{
    // Two fields stand here in place of the eight defaults 171 to 135. The second pass therefore
    // writes 2 + 10 = 12 entries, and entries 13 to 18 still hold what the defaults pass put
    // there.
    host.SysParam(u"YF_CFDYGSCS"_s, u"200,100"_s);
    LoadPharmacySettings();

    // The layout is filled from index 1; index 0 stays empty.
    EXPECT_EQ(RxSlipLayout[0], QString());
    EXPECT_EQ(Slip(1, 12), u"200,100,宋体,10,7,14,Y,10,5,Y,N,N"_s);
    EXPECT_EQ(Slip(13, 18), u"Y,10,5,Y,N,N"_s); // the first pass's values stay

    // With neither parameter set, the 8 defaults of the first and the 10 of the second fill
    // entries 1 to 18.
    BoundaryTestHost defaults;
    HostContext = defaults.Context();
    LoadPharmacySettings();
    EXPECT_EQ(Slip(1, 18), u"171,102,10,10,5,5,82,135,宋体,10,7,14,Y,10,5,Y,N,N"_s);
}

struct PageCase
{
    const char* value;
    int first, second;
};

class OralListPageTest : public SettingsTest, public ::testing::WithParamInterface<PageCase>
{
};

TEST_P(OralListPageTest, TwoIntegerFieldsWithZeroForAnythingElse)
{
    host.SysParam(u"YF_KFLYDSFFYDY"_s, QString::fromUtf8(GetParam().value));
    // Without this row the flag would be N, as the dictionary test shows. A Y therefore proves
    // that an unusable page value such as "x,7" did not stop the load.
    testDb->Exec(u"insert into BM_TYZD00(ZDMC00,BH0000,MC0000,YXBZ00) values (:ZDMC00,'Open_MZ','Y','1')"_sql,
        {{u"ZDMC00"_s, u"澄岭预交金统一平台"_s}});

    LoadPharmacySettings();

    EXPECT_EQ(OralListPageSettings[0], GetParam().first);
    EXPECT_EQ(OralListPageSettings[1], GetParam().second);
    EXPECT_EQ(PrepayPlatformOpenMZ, u"Y"_s); // the load went on to its end
}

// Blanks around a number are dropped and a third field is ignored, so " 6 , 7 ,8" gives 6 and 7. A
// leading $ marks a hexadecimal number: "$A" is 10.
INSTANTIATE_TEST_SUITE_P(Values, OralListPageTest,
    ::testing::Values(PageCase {"3,5", 3, 5}, PageCase {"4", 4, 0}, PageCase {" 6 , 7 ,8", 6, 7},
        PageCase {"x,7", 0, 7}, PageCase {"2,", 2, 0}, PageCase {"$A,1", 10, 1}));

TEST_F(SettingsTest, InpatientCheckParameterGivesFlagAndRest)
{
    // The blanks go first, leaving "Y12": its first character is the flag and "12" the rest.
    host.SysParam(u"YF_ZYCFFYSFCYSFYZ"_s, u"  Y12 "_s);
    LoadPharmacySettings();
    EXPECT_EQ(InpatientRxCheckFlag, u"Y"_s);
    EXPECT_EQ(InpatientRxCheckRest, u"12"_s);

    BoundaryTestHost missing;
    HostContext = missing.Context();
    LoadPharmacySettings();
    EXPECT_EQ(InpatientRxCheckFlag, u"N"_s);
    EXPECT_EQ(InpatientRxCheckRest, QString());
}

TEST_F(SettingsTest, NumbersOfTheSystemParametersFallBackToTheirDefaults)
{
    host.SysParam(u"YF_CFMXJE_SRWS"_s, u"3"_s)
        .SysParam(u"YF_YZMXJE_CZFS"_s, u"1"_s)
        .SysParam(u"YK_RCKTJDDYHS"_s, u"many"_s)
        .SysParam(u"YF_LYDQBKGS"_s, u"15"_s)
        .SysParam(u"YF_ZJKFDDDYGS"_s, u"3"_s);
    LoadPharmacySettings();

    EXPECT_EQ(RxLineAmountDigits, 3);
    // No parameter is set for this one, so 2 is its default.
    EXPECT_EQ(RxTotalAmountDigits, 2);
    EXPECT_EQ(OrderLineRoundMode, 1);
    // "many" is not a number, so the default 10 takes its place.
    EXPECT_EQ(Setting_YK_RCKTJDDYHS, 10);
    EXPECT_EQ(Setting_YF_LYDQBKGS, 15);
    EXPECT_EQ(OralSlipPrintStyle, u"3"_s);
    EXPECT_EQ(Setting_YF_MZCFSFTD, u"N"_s);
    EXPECT_EQ(PharmacyDeptNo, 9201);
    EXPECT_TRUE(HostExeFolder.endsWith(u'/'));
}

TEST_F(SettingsTest, DrugClassFeeCodesComeFromTheirRowsOrStay)
{
    testDb->Exec(u"delete from BM_YPLB00;"
                 "insert into BM_YPLB00(LBBH00,LBMC00,SFDM00,SFXMMC) values "_sql
                 "('0','西药','0101',' 西药费用 '),('1','成药','0102','成药费'),('9','其他','0999','其他费')"_sql);
    // No row with class 2 is inserted below the delete, so this marker must survive the load.
    DrugClassFeeCode2 = u"9999999999"_s;

    LoadPharmacySettings();

    EXPECT_EQ(DrugClassFeeCode0, u"0101"_s);
    // The name is stored with a blank on each side and arrives without them.
    EXPECT_EQ(DrugClassFeeName0, u"西药费用"_s);
    EXPECT_EQ(DrugClassFeeCode1, u"0102"_s);
    EXPECT_EQ(DrugClassFeeCode2, u"9999999999"_s);
}

TEST_F(SettingsTest, OperatorSettingsAreMatchedByExactName)
{
    // The last row begins like YF_DJYS in lower case and says N. A match by prefix or without
    // regard to case could let it switch the stripes off again.
    testDb->Exec(u"insert into XT_YHCS00(YGBH00,NAME00,VALUE0) values "
                 "(1301,'YF_DJYS',' Y '),(1301,'YF_AutoMatch','N'),(1301,'YF_HZSRM',' 五笔输入 '),"
                 "(1301,'YF_BQKFZJFYDYYL','Y'),(1301,'yf_djys_other','N')"_sql);
    // Both start as the opposite of what is expected, so the load has to write each of them.
    StripesOn = false;
    OperatorAutoMatch = true;

    LoadPharmacySettings();

    EXPECT_TRUE(StripesOn);
    EXPECT_FALSE(OperatorAutoMatch);
    EXPECT_EQ(ChineseImeName, u"五笔输入"_s);
    EXPECT_EQ(Setting_YF_BQKFZJFYDYYL, u"Y"_s);
}

TEST_F(SettingsTest, WorkstationFileGivesPrintersAndQueueWindows)
{
    WriteLoginIni("[YF]\r\nPrint_MR=总打印机\r\nPrint_LSHBQ=标签机\r\nLZCFSH_ZSXSDZ=Y\r\n"
                  "[MZPY]\r\nQCFYFBMBH=9201\r\nCKBH_PY=3\r\nCKBH_FY=5\r\n");
    LoadPharmacySettings();

    EXPECT_EQ(SysLocParam.Print_MR, u"总打印机"_s);
    EXPECT_EQ(SysLocParam.Print_LSHBQ, u"标签机"_s);
    // The section is there but this key is not, which gives an empty text.
    EXPECT_EQ(SysLocParam.Print_HZCF, QString());
    EXPECT_EQ(LzcfshAutoRefresh, u"Y"_s);
    // The file names no interval, so the default 20 applies although the refresh flag beside it
    // was read.
    EXPECT_EQ(LzcfshRefreshInterval, u"20"_s);
    EXPECT_EQ(MzpyPharmacyDeptNo, u"9201"_s);
    EXPECT_EQ(MzpyPrepWindowNo, u"3"_s);
    EXPECT_EQ(MzpyDispenseWindowNo, u"5"_s);
}

TEST_F(SettingsTest, WorkstationFileIsReadOncePerLoad)
{
    // The values come from both sections, so the single open must serve the readers of YF and of
    // MZPY.
    WriteLoginIni("[YF]\r\nPrint_MR=总打印机\r\nLZCFSH_SXSJSD=45\r\n[MZPY]\r\nCKBH_FY=5\r\n");
    // The watch starts after the file is written; the opens of the writing are not counted.
    FileOpens opens(folder.path());
    // Without a watch Of() would return 0 and the counts below would say nothing about the load.
    ASSERT_TRUE(opens.Watching());

    LoadPharmacySettings();
    EXPECT_EQ(opens.Of(u"Login.ini"_s), 1);
    EXPECT_EQ(SysLocParam.Print_MR, u"总打印机"_s);
    EXPECT_EQ(LzcfshRefreshInterval, u"45"_s);
    EXPECT_EQ(MzpyDispenseWindowNo, u"5"_s);

    // The next load reads the file again and sees what changed in it.
    WriteLoginIni("[YF]\r\nPrint_MR=新打印机\r\n");
    // Discards the events that writing the new file has just caused.
    opens.Of(u"Login.ini"_s);
    LoadPharmacySettings();
    EXPECT_EQ(opens.Of(u"Login.ini"_s), 1);
    EXPECT_EQ(SysLocParam.Print_MR, u"新打印机"_s);
    // The new file has no MZPY section. The 5 of the first load must be cleared, not kept.
    EXPECT_EQ(MzpyDispenseWindowNo, QString());
}

TEST_F(SettingsTest, MissingWorkstationFileLeavesTheDefaults)
{
    LoadPharmacySettings();

    EXPECT_EQ(SysLocParam.Print_MR, QString());
    EXPECT_EQ(LzcfshAutoRefresh, u"N"_s);
    EXPECT_EQ(LzcfshRefreshInterval, u"20"_s);
    EXPECT_EQ(MzpyPharmacyDeptNo, QString());
    // A missing file is a normal state: the load shows no message about it.
    EXPECT_TRUE(ShownTexts(prompter).isEmpty());
}

TEST_F(SettingsTest, DictionaryListsAreJoinedInDisplayOrderAndNotDoubledByAReload)
{
    // The rows go in out of order, and XSXH00 puts 剂量不符 before 用法不符. The third reason differs in
    // LBBZ00, which is '1', and must stay out of the list.
    testDb->Exec(u"insert into BM_TYZD00(ZDMC00,BH0000,MC0000,YXBZ00,LBBZ00,XSXH00) values "
                 "('审方退回原因','2','用法不符','1','0',2),('审方退回原因','1','剂量不符','1','0',1),"
                 "('审方退回原因','3','停用','1','1',3),('住院片剂包药机编号名称','1','1号机','1','0',1)"_sql);

    LoadPharmacySettings();
    // The second load has to build the lists anew; appending would give each reason twice.
    LoadPharmacySettings();

    EXPECT_EQ(ReviewReturnReasons, u"剂量不符|用法不符"_s);
    EXPECT_EQ(WardPackerNames, u"1号机"_s);
    EXPECT_EQ(DecoctionLabelDrugNames, QString());
    EXPECT_EQ(PrepayPlatformOpenMZ, u"N"_s);
}

TEST_F(SettingsTest, LoginIniIsWrittenOnlyWhenItExists)
{
    WriteLoginIniValue(u"0"_s, u"YF"_s, u"LZCFSH_SXSJSD"_s, u"30"_s);
    // File names are case-sensitive here, so both spellings are checked to show that no file was
    // created.
    EXPECT_FALSE(QFile::exists(folder.path() + u"/login.ini"_s));
    EXPECT_FALSE(QFile::exists(folder.path() + u"/Login.ini"_s));

    WriteLoginIni("[YF]\r\nLZCFSH_SXSJSD=20\r\n");
    WriteLoginIniValue(u"0"_s, u"YF"_s, u"LZCFSH_SXSJSD"_s, u"30"_s);
    // This key is not in the file yet and has to be added, whereas the one before replaces the 20
    // already there.
    WriteLoginIniValue(u"0"_s, u"YF"_s, u"默认摆药条件"_s, u"长嘱"_s);

    const TIniFile ini(folder.path() + u"/Login.ini"_s);
    EXPECT_EQ(ini.ReadString(u"YF"_s, u"LZCFSH_SXSJSD"_s, {}), u"30"_s);
    EXPECT_EQ(ini.ReadString(u"YF"_s, u"默认摆药条件"_s, {}), u"长嘱"_s);
}

} // namespace
