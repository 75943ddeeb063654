#pragma once
// Module-wide state, held by one module context: the host record of the current call, the environment
// copied from it on the first call, the pharmacy settings, the flags of form creation and the module's
// shared objects. Everything runs on the UI thread.

#include "DLL_YF_QPNV.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>

class Tfrm_Action_YF_QPNV;
class TFrmYF_Pub_Components;

// The state is grouped by subject; each group has one Reset that gives back the values of a freshly
// loaded library. Close-all resets what the first call loads (environment, pharmacy settings,
// form-creation flags); the host call and the module identity are set again by every call.

// Host call
struct THostCall
{
    const THostContext* HostContext = nullptr; // replaced on every ShowDLLNormalForm call; the host keeps it alive
    QPointer<QWidget> HostParentControl; // default parent of embedded pages
    intptr_t ParentWindowOverride = 0; // non-zero only while ShowFormUnderWindow builds a form
    bool CreatingEmbeddedForm = false; // true only while ShowFormInHost builds a form
    QObject* OwnApplication = nullptr; // the application object seen at library attach

    void Reset() { *this = THostCall(); }
};

// Module identity
struct TModuleIdentity
{
    QString ModuleFileName; // file name of this library without folder
    QString ModuleSystemId; // "2"
    QString HostSystemVersion; // stays empty

    void Reset() { *this = TModuleIdentity(); }
};

// Environment: copied from the host record by LoadModuleEnvironment
struct TLookupDefaults
{
    int32_t RowLimit = 100;
    bool DirectFlag = true; // true: match anywhere; false: from the start
    quint8 FieldIndex = 2; // 0 code, 1 name, 2 pinyin, 3 wubi, 4 all
};

struct TModuleEnvironment
{
    int32_t CurOperatorNo = 0;
    QString CurOperatorCode;
    QString CurOperatorName;
    int32_t CurDeptNo = 0;
    QString CurDeptName;
    QString CurHospitalId;
    QString CurHospitalName;
    QString PrintHospitalName;
    QString CurProcessId;
    int32_t CurProcessIdNo = 0; // 0 when the process id is not a number
    QString CurSystemCode;
    QString CurIPAddress;
    QString CurMACAddress;
    QString CurComputerName;

    // Host settings; a missing one reads "0".
    QString LoginType; // MAIN/LoginType: "IC" = staff card login
    QString OutpatientRxDir; // OTHER/MZCFLJ
    QString WardOrderRxDir; // OTHER/BQYZCFLJ
    QString LocalHospitalId; // OTHER/YYID00

    // Department reads: "-1" when the query failed, "" when it found no row.
    QString CurDeptKind;
    QString CurDeptHospitalId;
    QString HospitalShortName;

    QString SqlSecurityParam; // "level;word,word,..."
    QString SqlSecurityLevel; // "1" switches the SQL check on
    QStringList SqlForbiddenWords;

    // Colours in the workstation's byte order $00BBGGRR; $FF0000nn names system colour nn.
    quint32 InputEditColor = 0xF2F4D2;
    quint32 ReadOnlyEditColor = 0xA3FEFC;
    quint32 FormBackColor = 0xFF000018;
    quint32 GridEhColor = 0xF2F4D2;
    quint32 DBGridColor = 0xFFFFFF;
    quint32 CxOddRowColor = 0xFDEBDD;
    quint32 CxEvenRowColor = 0xFFFFFF;
    quint32 TreeViewColor = 0xFFFFFF;
    quint32 StripeOddColor = 0xFFC4C4; // document grids' odd records (with StripesOn)
    quint32 StripeEvenColor = 0xFFDDDD;

    QString PrintMode = QStringLiteral("P"); // "P" print, "V" preview, "D" design

    int32_t LookupRowLimit = 100;
    bool LookupDirectFlag = true;
    QString ChineseImeName;
    quint8 LookupFieldIndex = 2;
    TLookupDefaults LookupDefaults;

    // Screen-dependent layout of the base form.
    int ContainerMarginWidth = 2;
    int ContainerMarginHeight = 2;
    int FormMinWidth = 800;
    int FormMinHeight = 550;

    void Reset() { *this = TModuleEnvironment(); }
};

// Modes read by forms when they are created
struct TFormCreationFlags
{
    QString ReturnOrderFormMode = QStringLiteral("0"); // "1": the ward return order form opens in query mode
    QString DepositSlipFormMode = QStringLiteral("0"); // "1": the deposit slip form opens in query mode
    QString WardCheckerName; // the checker confirmed on the ward oral road; read by the ward slips
    // The checker last signed in for dispensing: the walk-in and department-collection windows write him as
    // FHR000 (the dispensing window gets its own from the sign-in that opens it).
    QString DispensingCheckerNo = QStringLiteral("0");

    void Reset() { *this = TFormCreationFlags(); }
};

// Outside device links
struct TDeviceLinks
{
    bool GranuleLinkOn = false; // the granule device's database (DbFireBird) is connected
    bool DrugUseComponentReady = false; // the screening component's type-1 call was made

    void Reset() { *this = TDeviceLinks(); }
};

// Module objects (others: DLLDM in uDLLDM.h, FrmYF_Pub_Components, managers in uNeighbourServices.h)

// Pharmacy settings (LoadPharmacySettings)
struct TSysLocParam
{
    QString Print_MR; // general output
    QString Print_HZCF; // summary prescriptions
    QString Print_ZYMXCF; // inpatient detail prescriptions
    QString Print_MZMXCF; // outpatient detail prescriptions
    QString Print_LSHBQ; // serial-number labels
};

// Entries 1 to 18 of the prescription slip layout hold their defaults; entry 0 is unused.
std::array<QString, 30> DefaultRxSlipLayout();

struct TPharmacySettings
{
    qint64 PharmacyDeptNo = 0; // "YFBMBH" of nearly every statement
    QString HostExeFolder; // with a trailing separator
    TSysLocParam SysLocParam;
    QString LzcfshAutoRefresh = QStringLiteral("N"); // Login.ini YF/LZCFSH_ZSXSDZ, "Y"/"N"
    QString LzcfshRefreshInterval = QStringLiteral("20"); // Login.ini YF/LZCFSH_SXSJSD, seconds as text
    quint8 RxLineAmountDigits = 2;
    quint8 OrderLineAmountDigits = 2;
    quint8 RxTotalAmountDigits = 2;
    quint8 RxLineRoundMode = 0; // 0 half up, 1 up
    quint8 OrderLineRoundMode = 0;
    QString Setting_YF_MZCFSFTD = QStringLiteral("N");
    QString Setting_YF_SFXSGJJ = QStringLiteral("N");
    int32_t Setting_YK_RCKTJDDYHS = 10;
    QString Setting_YF_SFDLSJGL = QStringLiteral("N");
    int32_t Setting_YF_LYDQBKGS = 12;
    QString OralSlipPrintStyle = QStringLiteral("0");
    QString CollectListPrintFlag1 = QStringLiteral("N"); // "Y", "M" or "N"
    QString CollectListPrintFlag3 = QStringLiteral("N"); // "Y" or "N"
    QString InpatientRxCheckFlag = QStringLiteral("N");
    QString InpatientRxCheckRest;
    QString DrugClassFeeCode0 = QStringLiteral("9999999997"), DrugClassFeeName0 = QStringLiteral("西药费");
    QString DrugClassFeeCode1 = QStringLiteral("9999999998"), DrugClassFeeName1 = QStringLiteral("成药费");
    QString DrugClassFeeCode2 = QStringLiteral("9999999999"), DrugClassFeeName2 = QStringLiteral("中药费");
    bool StripesOn = false;
    bool OperatorAutoMatch = true;
    QString Setting_YF_BQKFZJFYDYYL = QStringLiteral("N");
    std::array<QString, 14> StoreDocFlags = FilledWith<14>(QStringLiteral("N"));
    std::array<QString, 8> CustomReportIds = FilledWith<8>(QStringLiteral("N"));
    std::array<int32_t, 2> OralListPageSettings {0, 0};
    std::array<QString, 30> RxSlipLayout = DefaultRxSlipLayout();
    QString MzpyPharmacyDeptNo; // Login.ini MZPY/QCFYFBMBH
    QString MzpyPrepWindowNo; // Login.ini MZPY/CKBH_PY
    QString MzpyDispenseWindowNo; // Login.ini MZPY/CKBH_FY
    QString ReviewReturnReasons; // values joined by '|'
    QString DecoctionLabelDrugNames; // values joined by '|'
    QString WardPackerNames; // values joined by '|'
    QString PrepayPlatformOpenMZ = QStringLiteral("N");

    void Reset() { *this = TPharmacySettings(); }

private:
    template <size_t N> static std::array<QString, N> FilledWith(const QString& value)
    {
        std::array<QString, N> values;
        values.fill(value);
        return values;
    }
};

// The module context
// The module's state as one object, made on first use: every global name above is a reference into it,
// so the library's own start (which records OwnApplication) may run before any other global is made.
struct TModuleContext
{
    THostCall HostCall;
    TModuleIdentity ModuleIdentity;
    TModuleEnvironment Environment;
    TPharmacySettings PharmacySettings;
    TFormCreationFlags FormCreationFlags;
    TDeviceLinks DeviceLinks;

    // Module objects (others: DLLDM in uDLLDM.h, the managers in uNeighbourServices.h).
    Tfrm_Action_YF_QPNV* frm_Action_YF_QPNV = nullptr;
    TFrmYF_Pub_Components* FrmYF_Pub_Components = nullptr;

    // Gives back the values of a freshly loaded library to what the first call loads: the environment,
    // the pharmacy settings, the form-creation flags and the device links (close-all).
    void ResetLoaded();
};
TModuleContext& ModuleContext();

// The names the code uses, references into the context (HostContext is ModuleContext().HostCall.HostContext).
inline THostCall& HostCall = ModuleContext().HostCall;
inline const THostContext*& HostContext = HostCall.HostContext;
inline QPointer<QWidget>& HostParentControl = HostCall.HostParentControl;
inline intptr_t& ParentWindowOverride = HostCall.ParentWindowOverride;
inline bool& CreatingEmbeddedForm = HostCall.CreatingEmbeddedForm;
inline QObject*& OwnApplication = HostCall.OwnApplication;

inline TModuleIdentity& ModuleIdentity = ModuleContext().ModuleIdentity;
inline QString& ModuleFileName = ModuleIdentity.ModuleFileName;
inline QString& ModuleSystemId = ModuleIdentity.ModuleSystemId;
inline QString& HostSystemVersion = ModuleIdentity.HostSystemVersion;

inline TModuleEnvironment& Environment = ModuleContext().Environment;
inline int32_t& CurOperatorNo = Environment.CurOperatorNo;
inline QString& CurOperatorCode = Environment.CurOperatorCode;
inline QString& CurOperatorName = Environment.CurOperatorName;
inline int32_t& CurDeptNo = Environment.CurDeptNo;
inline QString& CurDeptName = Environment.CurDeptName;
inline QString& CurHospitalId = Environment.CurHospitalId;
inline QString& CurHospitalName = Environment.CurHospitalName;
inline QString& PrintHospitalName = Environment.PrintHospitalName;
inline QString& CurProcessId = Environment.CurProcessId;
inline int32_t& CurProcessIdNo = Environment.CurProcessIdNo;
inline QString& CurSystemCode = Environment.CurSystemCode;
inline QString& CurIPAddress = Environment.CurIPAddress;
inline QString& CurMACAddress = Environment.CurMACAddress;
inline QString& CurComputerName = Environment.CurComputerName;
inline QString& LoginType = Environment.LoginType;
inline QString& OutpatientRxDir = Environment.OutpatientRxDir;
inline QString& WardOrderRxDir = Environment.WardOrderRxDir;
inline QString& LocalHospitalId = Environment.LocalHospitalId;
inline QString& CurDeptKind = Environment.CurDeptKind;
inline QString& CurDeptHospitalId = Environment.CurDeptHospitalId;
inline QString& HospitalShortName = Environment.HospitalShortName;
inline QString& SqlSecurityParam = Environment.SqlSecurityParam;
inline QString& SqlSecurityLevel = Environment.SqlSecurityLevel;
inline QStringList& SqlForbiddenWords = Environment.SqlForbiddenWords;
inline quint32& InputEditColor = Environment.InputEditColor;
inline quint32& ReadOnlyEditColor = Environment.ReadOnlyEditColor;
inline quint32& FormBackColor = Environment.FormBackColor;
inline quint32& GridEhColor = Environment.GridEhColor;
inline quint32& DBGridColor = Environment.DBGridColor;
inline quint32& CxOddRowColor = Environment.CxOddRowColor;
inline quint32& CxEvenRowColor = Environment.CxEvenRowColor;
inline quint32& TreeViewColor = Environment.TreeViewColor;
inline quint32& StripeOddColor = Environment.StripeOddColor;
inline quint32& StripeEvenColor = Environment.StripeEvenColor;
inline QString& PrintMode = Environment.PrintMode;
inline int32_t& LookupRowLimit = Environment.LookupRowLimit;
inline bool& LookupDirectFlag = Environment.LookupDirectFlag;
inline QString& ChineseImeName = Environment.ChineseImeName;
inline quint8& LookupFieldIndex = Environment.LookupFieldIndex;
inline TLookupDefaults& LookupDefaults = Environment.LookupDefaults;
inline int& ContainerMarginWidth = Environment.ContainerMarginWidth;
inline int& ContainerMarginHeight = Environment.ContainerMarginHeight;
inline int& FormMinWidth = Environment.FormMinWidth;
inline int& FormMinHeight = Environment.FormMinHeight;

inline TFormCreationFlags& FormCreationFlags = ModuleContext().FormCreationFlags;
inline QString& ReturnOrderFormMode = FormCreationFlags.ReturnOrderFormMode;
inline QString& DepositSlipFormMode = FormCreationFlags.DepositSlipFormMode;
inline QString& DispensingCheckerNo = FormCreationFlags.DispensingCheckerNo;
inline QString& WardCheckerName = FormCreationFlags.WardCheckerName;

inline TDeviceLinks& DeviceLinks = ModuleContext().DeviceLinks;
inline bool& GranuleLinkOn = DeviceLinks.GranuleLinkOn;
inline bool& DrugUseComponentReady = DeviceLinks.DrugUseComponentReady;

inline Tfrm_Action_YF_QPNV*& frm_Action_YF_QPNV = ModuleContext().frm_Action_YF_QPNV;

inline TPharmacySettings& PharmacySettings = ModuleContext().PharmacySettings;
inline qint64& PharmacyDeptNo = PharmacySettings.PharmacyDeptNo;
inline QString& HostExeFolder = PharmacySettings.HostExeFolder;
inline TSysLocParam& SysLocParam = PharmacySettings.SysLocParam;
inline QString& LzcfshAutoRefresh = PharmacySettings.LzcfshAutoRefresh;
inline QString& LzcfshRefreshInterval = PharmacySettings.LzcfshRefreshInterval;
inline quint8& RxLineAmountDigits = PharmacySettings.RxLineAmountDigits;
inline quint8& OrderLineAmountDigits = PharmacySettings.OrderLineAmountDigits;
inline quint8& RxTotalAmountDigits = PharmacySettings.RxTotalAmountDigits;
inline quint8& RxLineRoundMode = PharmacySettings.RxLineRoundMode;
inline quint8& OrderLineRoundMode = PharmacySettings.OrderLineRoundMode;
inline QString& Setting_YF_MZCFSFTD = PharmacySettings.Setting_YF_MZCFSFTD;
inline QString& Setting_YF_SFXSGJJ = PharmacySettings.Setting_YF_SFXSGJJ;
inline int32_t& Setting_YK_RCKTJDDYHS = PharmacySettings.Setting_YK_RCKTJDDYHS;
inline QString& Setting_YF_SFDLSJGL = PharmacySettings.Setting_YF_SFDLSJGL;
inline int32_t& Setting_YF_LYDQBKGS = PharmacySettings.Setting_YF_LYDQBKGS;
inline QString& OralSlipPrintStyle = PharmacySettings.OralSlipPrintStyle;
inline QString& CollectListPrintFlag1 = PharmacySettings.CollectListPrintFlag1;
inline QString& CollectListPrintFlag3 = PharmacySettings.CollectListPrintFlag3;
inline QString& InpatientRxCheckFlag = PharmacySettings.InpatientRxCheckFlag;
inline QString& InpatientRxCheckRest = PharmacySettings.InpatientRxCheckRest;
inline QString& DrugClassFeeCode0 = PharmacySettings.DrugClassFeeCode0;
inline QString& DrugClassFeeName0 = PharmacySettings.DrugClassFeeName0;
inline QString& DrugClassFeeCode1 = PharmacySettings.DrugClassFeeCode1;
inline QString& DrugClassFeeName1 = PharmacySettings.DrugClassFeeName1;
inline QString& DrugClassFeeCode2 = PharmacySettings.DrugClassFeeCode2;
inline QString& DrugClassFeeName2 = PharmacySettings.DrugClassFeeName2;
inline bool& StripesOn = PharmacySettings.StripesOn;
inline bool& OperatorAutoMatch = PharmacySettings.OperatorAutoMatch;
inline QString& Setting_YF_BQKFZJFYDYYL = PharmacySettings.Setting_YF_BQKFZJFYDYYL;
inline std::array<QString, 14>& StoreDocFlags = PharmacySettings.StoreDocFlags;
inline std::array<QString, 8>& CustomReportIds = PharmacySettings.CustomReportIds;
inline std::array<int32_t, 2>& OralListPageSettings = PharmacySettings.OralListPageSettings;
inline std::array<QString, 30>& RxSlipLayout = PharmacySettings.RxSlipLayout; // entry 0 unused
inline QString& MzpyPharmacyDeptNo = PharmacySettings.MzpyPharmacyDeptNo;
inline QString& MzpyPrepWindowNo = PharmacySettings.MzpyPrepWindowNo;
inline QString& MzpyDispenseWindowNo = PharmacySettings.MzpyDispenseWindowNo;
inline QString& ReviewReturnReasons = PharmacySettings.ReviewReturnReasons;
inline QString& DecoctionLabelDrugNames = PharmacySettings.DecoctionLabelDrugNames;
inline QString& WardPackerNames = PharmacySettings.WardPackerNames;
inline QString& PrepayPlatformOpenMZ = PharmacySettings.PrepayPlatformOpenMZ;

// Gives back the values of a freshly loaded library to what the first call loads: the environment,
// the pharmacy settings, the form-creation flags and the device links (close-all).
void ResetLoadedModuleGlobals();

// Copies the host record into the globals above, reads the department, colours and lookup defaults.
void LoadModuleEnvironment();
// Margins and minimum sizes by the width of the host's screen (or the given width, in pixels).
void SetScreenLayoutMetrics();
void SetScreenLayoutMetrics(int screenWidth);
