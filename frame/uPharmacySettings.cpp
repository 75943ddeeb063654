/*
 * Fills the module's global settings from Login.ini, the system parameters, the operator's own
 * rows and the dictionary tables. LoadPharmacySettings runs the whole load: it empties the joined
 * lists, takes the department and folder from the host, then reads each source in turn. Settings
 * that hold several values in one text go through SplitSetting and are laid over defaults written
 * just before, so a short text leaves the defaults in the tail. The statement results and the ini
 * values go straight into globals, so a load that stops halfway leaves the earlier ones already
 * changed.
 */
#include "uPharmacySettings.h"

#include "Database.h"
#include "uHostParams.h"
#include "uIniFile.h"
#include "uModuleGlobals.h"
#include "uTextRules.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Entries 1 to 18 of the slip layout before the two parameters are split into it.
const std::array<QString, 18>& SlipLayoutDefaults()
{
    // Position 0 here is entry 1 of the layout, so "171" lands in entry 1 and the font name, ninth
    // in this list, in entry 9.
    static const std::array<QString, 18> defaults {u"171"_s, u"102"_s, u"10"_s, u"10"_s, u"5"_s, u"5"_s, u"82"_s,
        u"135"_s, u"宋体"_s, u"10"_s, u"7"_s, u"14"_s, u"Y"_s, u"10"_s, u"5"_s, u"Y"_s, u"N"_s, u"N"_s};
    return defaults;
}

// Writes entries 1 to 18 only. Entry 0 and entries 19 to 29 keep what the caller's array already
// holds.
void SetSlipLayoutDefaults(std::array<QString, 30>& layout)
{
    for (size_t i = 0; i < SlipLayoutDefaults().size(); ++i)
        layout[i + 1] = SlipLayoutDefaults()[i];
}

} // namespace

// Starts from an array of empty strings, so entries 0 and 19 to 29 come back empty beside the 18
// defaults.
std::array<QString, 30> DefaultRxSlipLayout()
{
    std::array<QString, 30> layout;
    SetSlipLayoutDefaults(layout);
    return layout;
}

namespace {

// Only a conversion failure is turned into the default; an exception of another type passes on to
// the caller.
int TextToIntDef(const QString& text, int defaultValue)
{
    try {
        return TextToInt(text);
    } catch (const ConvertError&) {
        return defaultValue;
    }
}

// The two defaults cover different cases: defaultText is handed to the parameter lookup, while
// defaultValue answers when the text that comes back is not an integer.
int IntParam(const QString& name, const QString& defaultText, int defaultValue)
{
    return TextToIntDef(GetSysParam(name, defaultText), defaultValue);
}

// Cuts the text into fields at the separator, each trimmed, while text remains; the rest after a
// separator is kept to at most 100 characters. Fields beyond the count are ignored.
QStringList SplitSetting(QString text, QChar separator, int count)
{
    QStringList fields;
    // The loop ends when no text is left, so an empty field in the middle counts but one after the
    // last separator does not: "N;;Y;" gives N, an empty field and Y.
    while (!text.isEmpty() && fields.size() < count) {
        const int at = text.indexOf(separator);
        if (at < 0) {
            fields << TrimText(text);
            text.clear();
        } else {
            fields << TrimText(text.left(at));
            text = text.mid(at + 1, 100);
        }
    }
    return fields;
}

// Each row is added with a bar in front and the first bar is cut off at the end, so rows A and B
// give "A|B" and no rows give an empty text. The order is that of the statement.
QString JoinedDictionary(const Sql& sql)
{
    Query query(sql);
    query.Open();
    QString joined;
    for (query.First(); !query.Eof(); query.Next())
        joined += u'|' + query.FieldByName(u"MC0000"_s).AsString();
    return joined.mid(1);
}

} // namespace

void LoadWorkstationPrintSettings()
{
    const TIniFileCache readOnce;
    const TIniFile ini(HostFilePath(u"Login.ini"_s));
    SysLocParam.Print_MR = ini.ReadString(u"YF"_s, u"Print_MR"_s, QString());
    SysLocParam.Print_HZCF = ini.ReadString(u"YF"_s, u"Print_HZCF"_s, QString());
    SysLocParam.Print_ZYMXCF = ini.ReadString(u"YF"_s, u"Print_ZYMXCF"_s, QString());
    SysLocParam.Print_MZMXCF = ini.ReadString(u"YF"_s, u"Print_MZMXCF"_s, QString());
    SysLocParam.Print_LSHBQ = ini.ReadString(u"YF"_s, u"Print_LSHBQ"_s, QString());
    LzcfshAutoRefresh = ini.ReadString(u"YF"_s, u"LZCFSH_ZSXSDZ"_s, u"N"_s);
    LzcfshRefreshInterval = ini.ReadString(u"YF"_s, u"LZCFSH_SXSJSD"_s, u"20"_s);
}

// The file is never created here: without it the value is dropped silently.
void WriteLoginIniValue(const QString&, const QString& section, const QString& key, const QString& value)
{
    const QString path = HostFilePath(u"login.ini"_s);
    if (QFileInfo::exists(path))
        TIniFile(path).WriteString(section, key, value);
}

void LoadPharmacySettings()
{
    // Login.ini may be large: it is read once for all the keys of this load.
    const TIniFileCache readOnce;
    // A reload after a close-all starts from empty lists rather than appending to the last ones.
    ReviewReturnReasons.clear();
    DecoctionLabelDrugNames.clear();
    WardPackerNames.clear();

    // Without a host record the department number is 0 instead of a null pointer being followed.
    PharmacyDeptNo = HostContext ? qint64(HostContext->DeptNo) : 0;
    HostExeFolder = HostProgramFolder();
    LoadWorkstationPrintSettings();

    // The digit counts and rounding modes are narrowed to one byte, so the parameters must stay
    // within 0 to 255.
    RxLineAmountDigits = quint8(IntParam(u"YF_CFMXJE_SRWS"_s, u"2"_s, 2));
    OrderLineAmountDigits = quint8(IntParam(u"YF_YZMXJE_SRWS"_s, u"2"_s, 2));
    RxTotalAmountDigits = quint8(IntParam(u"YF_CFZJE_SRWS"_s, u"2"_s, 2));
    RxLineRoundMode = quint8(IntParam(u"YF_CFMXJE_CZFS"_s, u"0"_s, 0));
    OrderLineRoundMode = quint8(IntParam(u"YF_YZMXJE_CZFS"_s, u"0"_s, 0));
    Setting_YF_MZCFSFTD = GetSysParam(u"YF_MZCFSFTD"_s, u"N"_s);
    Setting_YF_SFXSGJJ = GetSysParam(u"YF_SFXSGJJ"_s, u"N"_s);
    Setting_YK_RCKTJDDYHS = IntParam(u"YK_RCKTJDDYHS"_s, u"10"_s, 10);
    Setting_YF_SFDLSJGL = GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s);
    Setting_YF_LYDQBKGS = IntParam(u"YF_LYDQBKGS"_s, u"12"_s, 12);
    OralSlipPrintStyle = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);

    // One character sets both flags, and only Y turns them on. With three characters the first
    // sets flag 1, which also accepts M, and the third sets flag 3: "M;Y" gives M and Y. Another
    // length leaves both flags as they were.
    const QString collectList = GetSysParam(u"YF_LYDSFFR3DY"_s, u"N"_s);
    if (collectList.size() == 1) {
        CollectListPrintFlag1 = CollectListPrintFlag3 = collectList == u"Y"_s ? u"Y"_s : u"N"_s;
    } else if (collectList.size() == 3) {
        CollectListPrintFlag1 = collectList[0] == u'Y' ? u"Y"_s : collectList[0] == u'M' ? u"M"_s : u"N"_s;
        CollectListPrintFlag3 = collectList[2] == u'Y' ? u"Y"_s : u"N"_s;
    }

    // One parameter carries two settings: its first character is the flag and what follows is the
    // rest, so "Y12,34" gives Y and "12,34". With the second default, "0", the rest is empty.
    InpatientRxCheckFlag = TrimText(GetSysParam(u"YF_ZYCFFYSFCYSFYZ"_s, u"N"_s)).left(1);
    InpatientRxCheckRest = TrimText(TrimText(GetSysParam(u"YF_ZYCFFYSFCYSFYZ"_s, u"0"_s)).mid(1, 100));

    {
        Query query(u"select * from BM_YPLB00"_sql);
        query.Open();
        // When a class has several rows the last one wins, and a class without a row keeps its
        // former code and name. The code is stored untrimmed, unlike the name.
        for (query.First(); !query.Eof(); query.Next()) {
            const QString drugClass = TrimText(query.FieldByName(u"LBBH00"_s).AsString());
            const QString code = query.FieldByName(u"SFDM00"_s).AsString();
            const QString name = TrimText(query.FieldByName(u"SFXMMC"_s).AsString());
            if (drugClass == u"0"_s) {
                DrugClassFeeCode0 = code;
                DrugClassFeeName0 = name;
            } else if (drugClass == u"1"_s) {
                DrugClassFeeCode1 = code;
                DrugClassFeeName1 = name;
            } else if (drugClass == u"2"_s) {
                DrugClassFeeCode2 = code;
                DrugClassFeeName2 = name;
            }
        }
    }

    {
        Query query(u"select * from XT_YHCS00 where YGBH00=:YGBH00"_sql);
        query.ParamByName(u"YGBH00"_s).SetAsInteger(CurOperatorNo);
        query.Open();
        // Only names that have a row are assigned. The two switches turn on for exactly "Y" after
        // trimming, and off for another value.
        for (query.First(); !query.Eof(); query.Next()) {
            const QString name = TrimText(query.FieldByName(u"NAME00"_s).AsString());
            const QString value = TrimText(query.FieldByName(u"VALUE0"_s).AsString());
            if (name == u"YF_HZSRM"_s)
                ChineseImeName = value;
            else if (name == u"YF_DJYS"_s)
                StripesOn = value == u"Y"_s;
            else if (name == u"YF_AutoMatch"_s)
                OperatorAutoMatch = value == u"Y"_s;
            else if (name == u"YF_BQKFZJFYDYYL"_s)
                Setting_YF_BQKFZJFYDYYL = value;
        }
    }

    // Filling with N first covers a parameter with too few fields. A field that is present but
    // empty still replaces its N: "Y;;N" gives Y, empty, N, then N to the end.
    StoreDocFlags.fill(u"N"_s);
    const QStringList storeDoc = SplitSetting(
        GetSysParam(u"YF_RCKZDYGS"_s, u"N;N;N;N;N;N;N;N;N;N;N;N;N;N"_s), u';', int(StoreDocFlags.size()));
    for (int i = 0; i < storeDoc.size(); ++i)
        StoreDocFlags[size_t(i)] = storeDoc[i];

    CustomReportIds.fill(u"N"_s);
    const QStringList reportIds
        = SplitSetting(GetSysParam(u"YF_ZDYBBDYID"_s, u"N"_s), u',', int(CustomReportIds.size()));
    for (int i = 0; i < reportIds.size(); ++i)
        CustomReportIds[size_t(i)] = reportIds[i];

    // A field that is not an integer keeps the default 0 and the load goes on.
    OralListPageSettings.fill(0);
    const QStringList pages = SplitSetting(GetSysParam(u"YF_KFLYDSFFYDY"_s, u"0"_s), u',', 2);
    for (int i = 0; i < pages.size(); ++i)
        OralListPageSettings[size_t(i)] = TextToIntDef(pages[i], 0);

    // The defaults must go in before the split. The two parameters are joined into one list, 8
    // fields and then 10 by default, so the first has to keep exactly 8 for the second to start at
    // entry 9. The limit of size less one keeps the shifted index inside the array.
    SetSlipLayoutDefaults(RxSlipLayout);
    const QStringList slip = SplitSetting(GetSysParam(u"YF_CFDYGSCS"_s, u"171,102,10,10,5,5,82,135"_s) + u','
            + GetSysParam(u"YF_CFDYGSCS2"_s, u"宋体,10,7,14,Y,10,5,Y,N,N"_s),
        u',', int(RxSlipLayout.size()) - 1);
    for (int i = 0; i < slip.size(); ++i)
        RxSlipLayout[size_t(i) + 1] = slip[i];

    const TIniFile loginIni(HostFilePath(u"Login.ini"_s));
    MzpyPharmacyDeptNo = loginIni.ReadString(u"MZPY"_s, u"QCFYFBMBH"_s, QString());
    MzpyPrepWindowNo = loginIni.ReadString(u"MZPY"_s, u"CKBH_PY"_s, QString());
    MzpyDispenseWindowNo = loginIni.ReadString(u"MZPY"_s, u"CKBH_FY"_s, QString());

    ReviewReturnReasons = JoinedDictionary(
        u"select MC0000 from BM_TYZD00 where ZDMC00 = '审方退回原因' and LBBZ00='0' order by XSXH00"_sql);
    DecoctionLabelDrugNames = JoinedDictionary(
        u"select MC0000 from BM_TYZD00 where ZDMC00 = '代煎标签药品名称' and LBBZ00='0' order by XSXH00"_sql);
    WardPackerNames = JoinedDictionary(
        u"select MC0000 from BM_TYZD00 where ZDMC00 = '住院片剂包药机编号名称' and LBBZ00='0' order by XSXH00"_sql);

    PrepayPlatformOpenMZ = GetDictValue(u"澄岭预交金统一平台"_s, u"Open_MZ"_s, u"N"_s);
}
