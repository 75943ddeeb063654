#pragma once
// Module-wide state: the host record of the current call, the environment copied from it on the first
// call, the pharmacy settings and the flags of form creation. Everything runs on the UI thread.

#include "DLL_YF_QPNV.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>

class Tfrm_Action_YF_QPNV;

// ---- Host call ----
extern const THostContext* HostContext;        // replaced on every ShowDLLNormalForm call; the host keeps it alive
extern QPointer<QWidget> HostParentControl;     // default parent of embedded pages
extern intptr_t ParentWindowOverride;           // non-zero only while ShowFormUnderWindow builds a form
extern bool CreatingEmbeddedForm;               // true only while ShowFormInHost builds a form
extern QObject* OwnApplication;                 // the application object seen at library attach

// ---- Module identity ----
extern QString ModuleFileName;                  // file name of this library without folder
extern QString ModuleSystemId;                  // "2"
extern QString HostSystemVersion;               // stays empty

// ---- Copied from the host record by LoadModuleEnvironment ----
extern int32_t CurOperatorNo;
extern QString CurOperatorCode;
extern QString CurOperatorName;
extern int32_t CurDeptNo;
extern QString CurDeptName;
extern QString CurHospitalId;
extern QString CurHospitalName;
extern QString PrintHospitalName;
extern QString CurProcessId;
extern int32_t CurProcessIdNo;                  // 0 when the process id is not a number
extern QString CurSystemCode;
extern QString CurIPAddress;
extern QString CurMACAddress;
extern QString CurComputerName;

// Host settings; a missing one reads "0".
extern QString LoginType;                       // MAIN/LoginType: "IC" = staff card login
extern QString OutpatientRxDir;                 // OTHER/MZCFLJ
extern QString WardOrderRxDir;                  // OTHER/BQYZCFLJ
extern QString LocalHospitalId;                 // OTHER/YYID00

// Department reads: "-1" when the query failed, "" when it found no row.
extern QString CurDeptKind;
extern QString CurDeptHospitalId;
extern QString HospitalShortName;

extern QString SqlSecurityParam;                // "level;word,word,..."
extern QString SqlSecurityLevel;                // "1" switches the SQL check on
extern QStringList SqlForbiddenWords;

// Colours in the workstation's byte order $00BBGGRR; $FF0000nn names system colour nn.
extern quint32 InputEditColor;
extern quint32 ReadOnlyEditColor;
extern quint32 FormBackColor;
extern quint32 GridEhColor;
extern quint32 DBGridColor;
extern quint32 CxOddRowColor;
extern quint32 CxEvenRowColor;
extern quint32 TreeViewColor;

extern QString PrintMode;                       // "P" print, "V" preview, "D" design

struct TLookupDefaults {
    int32_t RowLimit = 100;
    bool DirectFlag = true;                     // true: match anywhere; false: from the start
    quint8 FieldIndex = 2;                      // 0 code, 1 name, 2 pinyin, 3 wubi, 4 all
};
extern int32_t LookupRowLimit;
extern bool LookupDirectFlag;
extern QString ChineseImeName;
extern quint8 LookupFieldIndex;
extern TLookupDefaults LookupDefaults;

// Screen-dependent layout of the base form.
extern int ContainerMarginWidth;
extern int ContainerMarginHeight;
extern int FormMinWidth;
extern int FormMinHeight;

// ---- Modes read by forms when they are created ----
extern QString ReturnOrderFormMode;             // "1": the ward return order form opens in query mode
extern QString DepositSlipFormMode;             // "1": the deposit slip form opens in query mode
extern QString DialogAnswer;                    // "Y"/"N" of the identity and print-copies dialogs; callers preset it

// ---- Module objects (others: DLLDM in uDLLDM.h, FrmYF_Pub_Components, managers in uNeighbourServices.h) ----
extern Tfrm_Action_YF_QPNV* frm_Action_YF_QPNV;

// ---- Pharmacy settings (LoadPharmacySettings) ----
struct TSysLocParam {
    QString Print_MR;       // general output
    QString Print_HZCF;     // summary prescriptions
    QString Print_ZYMXCF;   // inpatient detail prescriptions
    QString Print_MZMXCF;   // outpatient detail prescriptions
    QString Print_LSHBQ;    // serial-number labels
};

extern qint64 PharmacyDeptNo;                   // "YFBMBH" of nearly every statement
extern QString HostExeFolder;                   // with a trailing separator
extern TSysLocParam SysLocParam;
extern QString LzcfshAutoRefresh;               // Login.ini YF/LZCFSH_ZSXSDZ, "Y"/"N"
extern QString LzcfshRefreshInterval;           // Login.ini YF/LZCFSH_SXSJSD, seconds as text
extern quint8 RxLineAmountDigits;
extern quint8 OrderLineAmountDigits;
extern quint8 RxTotalAmountDigits;
extern quint8 RxLineRoundMode;                  // 0 half up, 1 up
extern quint8 OrderLineRoundMode;
extern QString Setting_YF_MZCFSFTD;
extern QString Setting_YF_SFXSGJJ;
extern int32_t Setting_YK_RCKTJDDYHS;
extern QString Setting_YF_SFDLSJGL;
extern int32_t Setting_YF_LYDQBKGS;
extern QString OralSlipPrintStyle;
extern QString CollectListPrintFlag1;           // "Y", "M" or "N"
extern QString CollectListPrintFlag3;           // "Y" or "N"
extern QString InpatientRxCheckFlag;
extern QString InpatientRxCheckRest;
extern QString DrugClassFeeCode0, DrugClassFeeName0;
extern QString DrugClassFeeCode1, DrugClassFeeName1;
extern QString DrugClassFeeCode2, DrugClassFeeName2;
extern bool StripesOn;
extern bool OperatorAutoMatch;
extern QString Setting_YF_BQKFZJFYDYYL;
extern std::array<QString, 14> StoreDocFlags;
extern std::array<QString, 8> CustomReportIds;
extern std::array<int32_t, 2> OralListPageSettings;
extern std::array<QString, 30> RxSlipLayout;    // entry 0 unused
extern QString MzpyPharmacyDeptNo;              // Login.ini MZPY/QCFYFBMBH
extern QString MzpyPrepWindowNo;                // Login.ini MZPY/CKBH_PY
extern QString MzpyDispenseWindowNo;            // Login.ini MZPY/CKBH_FY
extern QString ReviewReturnReasons;             // values joined by '|'
extern QString DecoctionLabelDrugNames;         // values joined by '|'
extern QString WardPackerNames;                 // values joined by '|'
extern QString PrepayPlatformOpenMZ;

// Copies the host record into the globals above, reads the department, colours and lookup defaults.
void LoadModuleEnvironment();
// Margins and minimum sizes by the width of the host's screen (or the given width, in pixels).
void SetScreenLayoutMetrics();
void SetScreenLayoutMetrics(int screenWidth);
