/* The module's boundary: the two exports and the host context record the host passes.
   Texts are UTF-8, nullptr for empty; lists are a pointer plus a count; the module never writes the record. */
#ifndef DLL_YF_QPNV_H
#define DLL_YF_QPNV_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define YF_EXPORT __attribute__((visibility("default")))

typedef struct THostParam
{
    const char* Name;
    const char* Value;
} THostParam;

typedef struct THostControlRight
{
    const char* FormClassName;
    const char* ControlName;
    const char* RightText1;
    const char* RightText2;
    const char* RightText3;
    bool Visible;
    bool Enabled;
} THostControlRight;

typedef struct THostParamSet
{
    const THostParam* UserParams;
    int32_t UserParamCount;
    const THostParam* SysParams; /* searched first */
    int32_t SysParamCount;
    const THostParam* SysParamsFallback; /* searched only when the first list gives nothing */
    int32_t SysParamFallbackCount;
    const THostControlRight* ControlRights;
    int32_t ControlRightCount;
} THostParamSet;

typedef struct THostSettingItem
{
    const char* Key;
    const char* Value;
    const char* Section;
} THostSettingItem;

/* Host command sink: the texts the original sent to the host's main window. A null SendCommand means
   the host has no main form, and senders then do nothing. */
typedef void (*THostCommandSender)(void* hostData, const char* text);

typedef struct THostContext
{
    int32_t OperatorNo;
    const char* OperatorCode;
    const char* OperatorName;
    const char* HospitalId;
    const char* SpareText1;
    int32_t DeptNo;
    const char* DeptName;
    const char* SystemCode;
    const char* SpareText2;
    const char* HospitalCode;
    const char* HospitalName;
    const THostParamSet* Params;
    const THostSettingItem* Settings;
    int32_t SettingCount;
    const char* IPAddress;
    const char* MACAddress;
    const char* ComputerName;
    intptr_t ReportDllContext;
    const char* ProcessId;
    const char* SpareText3;
    const char* SpareText4;
    const char* SpareText5;
    const char* SpareText6;
    const char* SpareText7;
    THostCommandSender SendCommand;
    void* HostData;
} THostContext;

/* application: the host's QApplication; parentWidget: the QWidget pages are embedded in;
   databaseHandle: the host's PGconn*. True when an action with a handler was found and run. */
YF_EXPORT bool ShowDLLNormalForm(void* application, void* parentWidget, void* databaseHandle, const char* actionName,
    const char* actionParam, const THostContext* hostContext);

/* Only the low byte of operation is read. 2 closes (handle 0: all), 5 applies a skin, 8 answers the version. */
YF_EXPORT void OperateDllNormalForm(intptr_t windowHandle, int32_t operation, const char* param);

/* Signs an operator in with the module's login routine on the host's connection (databaseHandle: the host's
   PGconn*), reading the site's keys from hostContext's system parameters and its workstation settings; a
   caption holding "自动登录" takes the workstation's automatic login. The connection's session is signed in
   for hostContext's DeptNo (when above 0): the module's routines book only for an operator signed in so.
   Returns the staff number, -1 ... -6 for a refused sign-in, or YF_LOGIN_NOT_CHECKED when the check could not
   be made (the module showed why). Leaves no transaction open on the connection. */
#define YF_LOGIN_NOT_CHECKED (-100)
YF_EXPORT int32_t LoginDllOperator(void* databaseHandle, const char* systemCode, const char* badge,
    const char* password, const char* caption, const THostContext* hostContext);

typedef bool (*TShowDLLNormalForm)(void*, void*, void*, const char*, const char*, const THostContext*);
typedef void (*TOperateDllNormalForm)(intptr_t, int32_t, const char*);
typedef int32_t (*TLoginDllOperator)(void*, const char*, const char*, const char*, const char*, const THostContext*);

#ifdef __cplusplus
}
#endif

#endif
