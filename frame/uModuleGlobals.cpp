/*
 * Owns the single module context and fills its environment part from the host record, host
 * settings, department tables and parameters. LoadModuleEnvironment does this in a fixed order,
 * because later steps use earlier results: the department number feeds the department reads, and
 * the colours feed the data module's stripes. The other code sees the results through the global
 * references in the header. ResetLoaded returns the loaded groups to their defaults.
 */
#include "uModuleGlobals.h"

#include "Database.h"
#include "uControlTexts.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleHooks.h"
#include "uPubFunction.h"
#include "uTextRules.h"

#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

TModuleContext& ModuleContext()
{
    // Built on the first call, so the header's global references bind to a finished object
    // whichever source file is initialised first.
    static TModuleContext context;
    return context;
}

// Each group is reset by assignment in place, so the global references into it stay valid. The
// host call, the module identity and the two object pointers are left alone.
void TModuleContext::ResetLoaded()
{
    Environment.Reset();
    PharmacySettings.Reset();
    FormCreationFlags.Reset();
    DeviceLinks.Reset();
}

void ResetLoadedModuleGlobals()
{
    ModuleContext().ResetLoaded();
}

namespace {

// A department read: trimmed first value, "" for no row, "-1" when the statement fails. A lost
// connection is no answer about the department: the environment cannot be loaded then.
QString ReadDeptValue(const Sql& sql, const QString& paramName, const QString& paramValue)
{
    const QString value = QueryFirstValueByParam(sql, paramName, paramValue);
    // Checked straight after the read it belongs to. Only a lost connection is thrown; other
    // failures become "-1" below.
    if (const DbError* e = QueryFirstValueError(); e && IsConnectionLost(*e))
        throw *e;
    return QueryFirstValueFailed() ? u"-1"_s : TrimText(value);
}

quint32 ColourParam(const QString& name, quint32 defaultValue)
{
    qint64 value = 0;
    if (!TryTextToInt64(GetSysParam(name, QString::number(defaultValue)), value))
        return defaultValue;
    // Keeps the low 32 bits, so a colour stored as a signed number works too: -16777192 becomes
    // 0xFF000018.
    return quint32(value & 0xFFFFFFFF);
}

// The data module's row stripes follow the operator's colours.
void ApplyRowStripeColours()
{
    if (!DLLDM)
        return;
    DLLDM->cxSingle.Color = CxOddRowColor;
    DLLDM->cxDouble.Color = CxEvenRowColor;
}

int TextToIntDef(const QString& text, int defaultValue)
{
    try {
        return TextToInt(text);
    } catch (const ConvertError&) {
        return defaultValue;
    }
}

} // namespace

// Only the exact widths 800 and 1024 have their own values. Any other width, such as 1280 or the 0
// passed when there is no screen, takes the last branch.
void SetScreenLayoutMetrics(int screenWidth)
{
    FormMinWidth = 800;
    if (screenWidth == 800) {
        ContainerMarginWidth = 4;
        ContainerMarginHeight = 24;
        FormMinHeight = 470;
    } else if (screenWidth == 1024) {
        ContainerMarginWidth = 4;
        ContainerMarginHeight = 4;
        FormMinHeight = 500;
    } else {
        ContainerMarginWidth = 2;
        ContainerMarginHeight = 2;
        FormMinHeight = 550;
    }
}

void SetScreenLayoutMetrics()
{
    QScreen* screen = HostParentControl ? HostParentControl->screen() : QGuiApplication::primaryScreen();
    SetScreenLayoutMetrics(screen ? screen->geometry().width() : 0);
}

void LoadModuleEnvironment()
{
    // Without a host record the identity fields keep their present values, and the rest of the
    // load still runs with them.
    if (HostContext) {
        const THostContext& host = *HostContext;
        CurOperatorNo = host.OperatorNo;
        CurOperatorCode = HostText(host.OperatorCode);
        CurOperatorName = HostText(host.OperatorName);
        CurDeptNo = host.DeptNo;
        CurDeptName = HostText(host.DeptName);
        CurHospitalId = HostText(host.HospitalId);
        CurHospitalName = HostText(host.HospitalName);
        PrintHospitalName = CurHospitalName;
        CurProcessId = HostText(host.ProcessId);
        CurProcessIdNo = TextToIntDef(CurProcessId, 0);
        CurSystemCode = HostText(host.SystemCode);
        CurComputerName = HostText(host.ComputerName);
        CurIPAddress = HostText(host.IPAddress);
        CurMACAddress = HostText(host.MACAddress);
    }

    LoginType = GetHostSettingText(u"MAIN"_s, u"LoginType"_s);
    OutpatientRxDir = GetHostSettingText(u"OTHER"_s, u"MZCFLJ"_s);
    WardOrderRxDir = GetHostSettingText(u"OTHER"_s, u"BQYZCFLJ"_s);
    LocalHospitalId = GetHostSettingText(u"OTHER"_s, u"YYID00"_s);

    // CurDeptNo must be set by now. The second read supplies the hospital id that the third one
    // searches by. A lost connection thrown here skips everything below, including the hooks,
    // although the operator fields are already replaced.
    const QString deptNo = QString::number(CurDeptNo);
    CurDeptKind = ReadDeptValue(u"select BMXZ00 from BM_BMBM00 where BMBH00=:BMBH00 "_sql, u"BMBH00"_s, deptNo);
    CurDeptHospitalId = ReadDeptValue(u"select YYID00 from BM_BMBM00 where BMBH00=:BMBH00 "_sql, u"BMBH00"_s, deptNo);
    HospitalShortName = ReadDeptValue(
        u"select max(YYJC00) as YYJC00 from XT_YYXX00 where YYID00=:YYID00"_sql, u"YYID00"_s, CurDeptHospitalId);

    // The value "1;drop,,delete" gives level "1" and the words drop and delete, the empty part
    // being skipped. The default "0" makes CheckFormSqlSecurity pass every form.
    SqlSecurityParam = GetSysParam(u"XT_SQLPLUSSECURLEVEL"_s, u"0"_s);
    SqlSecurityLevel = GetDelimitedField(SqlSecurityParam, u';', 1);
    // A value without a second field carries no words (not the level repeated).
    SqlForbiddenWords = GetDelimitedFieldEx(SqlSecurityParam, u";"_s, 2).split(u',', Qt::SkipEmptyParts);

    // The defaults repeat the initial values in TModuleEnvironment; change both together.
    InputEditColor = ColourParam(u"XT_INPUTEDITCOLOR"_s, 0xF2F4D2);
    ReadOnlyEditColor = ColourParam(u"XT_READONLYEDITCOLOR"_s, 0xA3FEFC);
    FormBackColor = ColourParam(u"XT_FORMBACKCOLOR"_s, 0xFF000018);
    GridEhColor = ColourParam(u"XT_DBGRIDEHCOLOR"_s, 0xF2F4D2);
    DBGridColor = ColourParam(u"XT_DBGRIDORIGCOLOR"_s, 0xFFFFFF);
    CxOddRowColor = ColourParam(u"XT_CXGRIDSINGLECOLOR"_s, 0xFDEBDD);
    CxEvenRowColor = ColourParam(u"XT_CXGRIDDOUBLECOLOR"_s, 0xFFFFFF);
    TreeViewColor = ColourParam(u"XT_TREEVIEWCOLOR"_s, 0xFFFFFF);
    // Must follow the two Cx row colours, which it copies into the data module.
    ApplyRowStripeColours();

    PrintMode = GetHostSettingText(u"PRINTER"_s, u"PRINTMODE"_s);
    // An unknown mode falls back to printing, including the "0" of a missing setting and the empty
    // text without a host.
    if (PrintMode != u"P"_s && PrintMode != u"V"_s && PrintMode != u"D"_s)
        PrintMode = u"P"_s;

    LookupRowLimit = TextToIntDef(GetUserParam(u"RTNRUM"_s, u"100"_s), 100);
    // Only an exact "Y" switches to matching from the start; a missing parameter means matching
    // anywhere.
    LookupDirectFlag = GetUserParam(u"IPTDRT"_s, QString()) != u"Y"_s;
    ChineseImeName = GetUserParam(u"HZSRF0"_s, QString());
    // The default name has no branch of its own: like any unknown name it reaches the last else
    // and gives 2, pinyin.
    const QString fieldName = GetUserParam(u"FZSRF0"_s, u"拼音码"_s);
    if (SameTextAscii(fieldName, u"编码"_s))
        LookupFieldIndex = 0;
    else if (SameTextAscii(fieldName, u"名称"_s))
        LookupFieldIndex = 1;
    else if (SameTextAscii(fieldName, u"五笔码"_s))
        LookupFieldIndex = 3;
    else if (SameTextAscii(fieldName, u"所有"_s))
        LookupFieldIndex = 4;
    else
        LookupFieldIndex = 2;
    // A copy of the three values just read, in the field order of TLookupDefaults; later changes
    // to the globals do not reach it.
    LookupDefaults = {LookupRowLimit, LookupDirectFlag, LookupFieldIndex};

    SetScreenLayoutMetrics();
    LocalizeDevExpressStrings();
    // Last, so that the hooks find the whole environment loaded.
    RunEnvironmentHooks();
}
