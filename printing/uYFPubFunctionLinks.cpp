// The granule device, the decoction service and the laboratory viewer.

#include "uYFPubFunction.h"

#include "DecoctPost.h"
#include "LabQuery.h"
#include "UnitYF_Pub_Components.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uOutsideLibrary.h"
#include "ufrmMessage.h"

#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Connects the pharmacy to what lies outside the print libraries: granule orders go to the
// device's own database or as text requests to the host, decoction orders to DecoctPost.dll and
// result queries to LabQuery.dll. ConnectGranuleDevice must have set GranuleLinkOn before
// ExportGranulePrescription does anything. The two sheet-wide writers select distinct order and
// extraction pairs through the shared DLLDM->qryCmd and pass each pair to a single-order function.
// Both library calls hand over the module's database session and short text buffers, and read back
// a number and an error text.
intptr_t ApplicationWindow()
{
    return HostParentControl ? WindowHandleOf(HostParentControl->window()) : 0;
}

// A DbError brings its own QString message, taken as it is; the text of other exceptions is read
// as UTF-8.
QString ErrorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

void ConnectGranuleDevice()
{
    // The department number is compared as text, so 12 matches "12" but not "012". A link that is
    // already on is kept, so creating the form again does not connect twice.
    if (GranuleLinkOn || QString::number(CurDeptNo) != MzpyPharmacyDeptNo)
        return;
    QString detail;
    // Without the components module the connection is not tried: the link stays off and the
    // warning appears with an empty detail.
    GranuleLinkOn = FrmYF_Pub_Components && FrmYF_Pub_Components->ConnectDbFireBird(&detail);
    if (!GranuleLinkOn)
        ShowWarningDetail(u"连接全成分颗粒服务器失败，请检查配置！"_s, detail);
}

void ExportGranulePrescription(const QString& OrderId, const QString& ExtractNo)
{
    if (!GranuleLinkOn || !FrmYF_Pub_Components || !FrmYF_Pub_Components->DbFireBird)
        return;
    // Read from the hospital database, written to the device's own database; values are parameters.
    Database* device = FrmYF_Pub_Components->DbFireBird;
    try {
        const auto head = std::make_unique<Query>(
            u"select AUTOID,ID,REGISTER_ID,NAME,SEX,AGE,TELE,EMAIL,DEPARTMENT_NAME,DOCTOR_NAME,PRESCRIPTION_NAME,"
            "PRESCRIBE_TIME,CREATOR_NAME,CREATION_TIME,VALUE_SN,VALUER_NAME,VALUATION_TIME,PRICE,QUANTITY,"
            "QUANTITY_DAY,PRICE_TOTAL,PAYMENT_TYPE,PAYMENT_STATUS,DATA_SOURCE,DEVICE_ID,PROCESS_STATUS,DESCRIPTION "
            "from VW_YF_QCFCF1 where YZID00=:YZID00 and TQDJH0=:TQDJH0"_sql,
            HisDatabase());
        head->ParamByName(u"YZID00"_s).SetAsString(OrderId);
        head->ParamByName(u"TQDJH0"_s).SetAsString(ExtractNo);
        head->Open();
        // Without a head row nothing is written to the device and the lines are not queried.
        if (head->IsEmpty())
            return;
        // These names serve both as view columns and as parameter names of the insert, so the two
        // must agree. AUTOID, PRICE and the three time columns are selected but left out here,
        // because the insert writes null for them.
        static const QStringList headColumns {u"ID"_s, u"REGISTER_ID"_s, u"NAME"_s, u"SEX"_s, u"AGE"_s, u"TELE"_s,
            u"EMAIL"_s, u"DEPARTMENT_NAME"_s, u"DOCTOR_NAME"_s, u"PRESCRIPTION_NAME"_s, u"CREATOR_NAME"_s,
            u"VALUE_SN"_s, u"VALUER_NAME"_s, u"QUANTITY"_s, u"QUANTITY_DAY"_s, u"PRICE_TOTAL"_s, u"PAYMENT_TYPE"_s,
            u"PAYMENT_STATUS"_s, u"DATA_SOURCE"_s, u"DEVICE_ID"_s, u"PROCESS_STATUS"_s, u"DESCRIPTION"_s};
        QVariantMap values;
        for (const QString& column : headColumns)
            values.insert(column, head->FieldByName(column).AsString());
        {
            // The head has a block of its own, which is committed and closed before the lines are
            // read. A later failure therefore cannot take the head back.
            Transaction headBlock(device);
            device->Execute(
                u"insert into DATA_PRESCRIPTION (AUTOID,ID,REGISTER_ID,NAME,SEX,AGE,TELE,EMAIL,DEPARTMENT_NAME,"
                "DOCTOR_NAME,PRESCRIPTION_NAME,PRESCRIBE_TIME,CREATOR_NAME,CREATION_TIME,VALUE_SN,VALUER_NAME,"
                "VALUATION_TIME,PRICE,QUANTITY,QUANTITY_DAY,PRICE_TOTAL,PAYMENT_TYPE,PAYMENT_STATUS,DATA_SOURCE,"
                "DEVICE_ID,PROCESS_STATUS,DESCRIPTION)values(null,:ID,:REGISTER_ID,:NAME,:SEX,:AGE,:TELE,:EMAIL,"
                ":DEPARTMENT_NAME,:DOCTOR_NAME,:PRESCRIPTION_NAME,null,:CREATOR_NAME,null,:VALUE_SN,:VALUER_NAME,null,"
                "null,:QUANTITY,:QUANTITY_DAY,:PRICE_TOTAL,:PAYMENT_TYPE,:PAYMENT_STATUS,:DATA_SOURCE,:DEVICE_ID,"
                ":PROCESS_STATUS,:DESCRIPTION)"_sql,
                values);
            headBlock.Commit(u"commit"_sql);
        }

        const auto lines = std::make_unique<Query>(
            u"select ID,NO,GRANULE_ID,GRANULE_NAME,DOSE_HERB,EQUIVALENT,DOSE,PRICE from VW_YF_CFMX01_QCF "
            "where YZID00=:YZID00 and TQDJH0=:TQDJH0 order by NO"_sql,
            HisDatabase());
        lines->ParamByName(u"YZID00"_s).SetAsString(OrderId);
        lines->ParamByName(u"TQDJH0"_s).SetAsString(ExtractNo);
        lines->Open();
        static const QStringList lineColumns {u"ID"_s, u"NO"_s, u"GRANULE_ID"_s, u"GRANULE_NAME"_s, u"DOSE_HERB"_s,
            u"EQUIVALENT"_s, u"DOSE"_s, u"PRICE"_s};
        // All lines or none: a failing line rolls them back at once.
        Transaction lineBlock(device, Transaction::Kind::Whole);
        for (lines->First(); !lines->Eof(); lines->Next()) {
            QVariantMap line;
            // The view's NO column is bound under the name LINENO; the map key and the placeholder
            // in the insert have to change together.
            for (const QString& column : lineColumns)
                line.insert(column == u"NO"_s ? u"LINENO"_s : column, lines->FieldByName(column).AsString());
            // The quotes make NO a column name instead of a keyword.
            device->Execute(u"insert into DATA_PRESCRIPTION_DETAIL (ID,\"NO\",GRANULE_ID,GRANULE_NAME,DOSE_HERB,"
                            "EQUIVALENT,DOSE,PRICE) values(:ID,:LINENO,:GRANULE_ID,:GRANULE_NAME,:DOSE_HERB,"
                            ":EQUIVALENT,:DOSE,:PRICE)"_sql,
                line);
        }
        lineBlock.Commit(u"commit"_sql);
    } catch (const std::exception& e) {
        // The export never reports to the user; what failed was rolled back as its block ended, and the
        // head row may stand without its lines.
        WriteLog(u"全成分颗粒处方导出失败 "_s + OrderId + u","_s + ExtractNo + u"："_s + ErrorText(e));
    }
}

// Number "1001" with extra "2" reaches the host as "WRITEINTERFACEQCFKL@1001,2".
void RequestGranuleInterfaceWrite(const QString& PrescriptionNo, const QString& Extra)
{
    if (HostHasMainForm())
        SendCopyDataText(u"WRITEINTERFACEQCFKL@"_s + PrescriptionNo + u","_s + Extra);
}

void RequestGranuleInterfaceWriteInpatient(const QString& OrderId, const QString& ExtractNo)
{
    if (HostHasMainForm())
        SendCopyDataText(u"WRITEINTERFACEQCFKL_ZY@"_s + OrderId + u","_s + ExtractNo);
}

void WriteFullIngredientInterface(const QString& SheetNo)
{
    try {
        Query* query = DLLDM->qryCmd;
        // The query object is shared, so a result left open by an earlier use is closed before its
        // SQL is replaced.
        query->Close();
        // DISTINCT folds the drug lines of one extraction together: five matching drugs under the
        // same YZID00 and TQDJH0 give one request.
        query->SetSQL(u"SELECT DISTINCT YZID00,TQDJH0 FROM YF_YZYPSQ Q,BM_YD0000 M WHERE Q.CKDH00=:CKDH00 and "
                      "Q.YPNM00=M.YPNM00 and M.YPCZFL in ('1','2') and CKDH00 IS NOT NULL order by Q.YZID00 "_sql);
        query->ParamByName(u"CKDH00"_s).SetAsString(SheetNo);
        query->Open();
        // The request function returns nothing, so the loop cannot tell whether the host handled a
        // pair. If reading fails midway, the requests already sent stand.
        for (query->First(); !query->Eof(); query->Next())
            RequestGranuleInterfaceWriteInpatient(
                query->FieldByName(u"YZID00"_s).AsString(), query->FieldByName(u"TQDJH0"_s).AsString());
    } catch (const std::exception& e) {
        ShowErrorDetail(u"写全成分接口出错"_s, ErrorText(e));
    }
}

bool DispatchDecoctionByPrescription(
    const QString& S1, const QString& S2, const QString& S3, const QString& S4, const QString& S5)
{
    const QString callFailed = u"调用代煎查询DecoctSendByCF失败!"_s;
    TOutsideLibrary lib(u"DecoctPost.dll"_s);
    try {
        lib.Load(u"无法载入文件DecoctPost.dll"_s, u"无法载入文件DecoctPost.dll"_s);
    } catch (const OutsideLibraryError& e) {
        // The log keeps the loader's own error, while the user sees a fixed text.
        WriteLog(e.Message() + u"："_s + e.Detail());
        ShowErrorDetail(u"无法载入文件DecoctPost.dll"_s, u"缺少文件DecoctPost.dll,请与系统管理员联系."_s);
        return false;
    }
    // The pointer leads into the loaded library, so it may be used only while lib is alive.
    TDecoctSendByCF send = nullptr;
    try {
        send = lib.Function<TDecoctSendByCF>("DecoctSendByCF");
    } catch (const OutsideLibraryError& e) {
        ShowMsgDetail(callFailed, e.Detail());
        return false;
    }
    // The export takes short UTF-8 buffers instead of QString. Their order is fixed: department,
    // prescription, kind, order, extraction.
    YfShortText texts[5];
    const QString values[5] {S1, S2, S3, S4, S5};
    for (int i = 0; i < 5; ++i)
        YfSetShortText(texts[i], values[i].toUtf8().constData());
    // Zeroed, so a library that fails without writing a text yields an empty message.
    char error[1024] = {};
    const int32_t answer = send(texts[0], texts[1], texts[2], texts[3], texts[4], CurOperatorNo, ModuleDbSession(),
        ApplicationWindow(), error, int32_t(sizeof error));
    // Only 0 means accepted; negative and positive answers both count as a refusal. The log line
    // names the prescription, order and extraction so that the failed call can be found.
    if (answer != 0) {
        const QString message = QString::fromUtf8(error);
        WriteLog(callFailed + u" "_s + values[1] + u","_s + values[3] + u","_s + values[4] + u"："_s + message);
        ShowMsgDetail(callFailed, message);
        return false;
    }
    return true;
}

void WriteDecoctionInterface(const QString& SheetNo)
{
    try {
        Query* query = DLLDM->qryCmd;
        query->Close();
        // YPCZFL must be '0' here, against '1' or '2' in WriteFullIngredientInterface, so one drug
        // line never qualifies for both interfaces.
        query->SetSQL(u"SELECT DISTINCT YZID00,TQDJH0 FROM YF_YZYPSQ Q,BM_YD0000 M WHERE Q.CKDH00=:CKDH00 and "
                      "Q.YPNM00=M.YPNM00 and M.YPCZFL='0' and M.LBBH00='2' and Q.ZYDJS0>0 and CKDH00 IS NOT NULL "
                      "order by Q.YZID00 "_sql);
        query->ParamByName(u"CKDH00"_s).SetAsString(SheetNo);
        query->Open();
        for (query->First(); !query->Eof(); query->Next()) {
            try {
                // The prescription text is fixed at "0"; the order and extraction in the last two
                // places identify what is sent. The returned answer is ignored because a refusal
                // has already been shown, and the inner try keeps an exception from ending the
                // loop.
                DispatchDecoctionByPrescription(QString::number(CurDeptNo), u"0"_s, u"1"_s,
                    query->FieldByName(u"YZID00"_s).AsString(), query->FieldByName(u"TQDJH0"_s).AsString());
            } catch (const std::exception& e) {
                ShowErrorDetail(ErrorText(e), ErrorText(e));
            }
        }
    } catch (const std::exception& e) {
        ShowErrorDetail(u"写代煎接口出错"_s, ErrorText(e));
    }
}

void PrintDecoctionLabelsForSheet(const QString& SheetId)
{
    try {
        // An id such as '123' loses its quotes because it is bound as a parameter, where they
        // would count as part of the value.
        QString sheet = SheetId;
        sheet.remove(u'\'');
        const QString wardList = GetSysParam(u"YF_BDYBQBH"_s, u"0"_s);
        bool pauseOk = false;
        // Text that is not a whole number leaves pauseOk false, and zero or a negative number is
        // ignored as well, so only a positive value in milliseconds delays the next label.
        const int pauseMs = GetSysParam(u"YF_BYDJDYTDSJ"_s, u"0"_s).trimmed().toInt(&pauseOk);
        auto pause = [&] {
            if (pauseOk && pauseMs > 0)
                QThread::msleep(static_cast<unsigned long>(pauseMs));
        };

        const auto rows = std::make_unique<Query>(
            u"select distinct TXM000,BQBH00,YPYFJC,YPYFSM,YZXZ00 from VW_YF_YFDYDJBQ WHERE ID0000 = :ID0000"_sql,
            HisDatabase());
        rows->ParamByName(u"ID0000"_s).SetAsString(sheet);
        rows->Open();
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // The inner limit 1 makes the count "0" or "1", so "1" means that the sheet has at
            // least one line of class '2' with ZYDJS0 above 0. The question concerns the whole
            // sheet, not the current barcode.
            const QString decocted = QueryFirstValueByParam(
                u"select count(1) from (select 1 from yf_yzypsq where CKDH00=:CKDH00 and YPDLBH='2' and ZYDJS0>0 "
                "limit 1) t"_sql,
                u"CKDH00"_s, sheet);
            if (decocted != u"1"_s)
                continue;
            const QString barcode = rows->FieldByName(u"TXM000"_s).AsString();
            // With any setting but "N" an additional label is printed ahead of the one below, so
            // the row gives two prints instead of one.
            if (GetSysParam(u"MZPY_ZYDJCFDYEWMBQ_EX"_s, u"N"_s) != u"N"_s) {
                // Commas around both the list and the ward number let only whole entries match: in
                // "12,30" ward "12" is found and ward "2" is not. The default "0" means that no
                // ward is listed.
                const bool listedWard = wardList != u"0"_s
                    && QString(u","_s + wardList + u","_s)
                           .contains(u","_s + rows->FieldByName(u"BQBH00"_s).AsString() + u","_s);
                // The ward list matters only for 外用 rows; YZXZ00 "3" chooses report 17 in any
                // ward, and the remaining rows take report 13.
                if ((rows->FieldByName(u"YPYFJC"_s).AsString() == u"外用"_s && listedWard)
                    || rows->FieldByName(u"YZXZ00"_s).AsString() == u"3"_s)
                    PrintDecoctionLabelReport(sheet, PrintMode, u"代煎"_s, u"1"_s, barcode);
                else
                    PrintDecoctionDeliveryLabelReport(PrintMode, u"||1||"_s + sheet, barcode);
                pause();
            }
            PrintDecoctionLabelReport(sheet, PrintMode, u"代煎"_s, u"1"_s, barcode);
            pause();
        }
    } catch (const std::exception& e) {
        // Failures go to the log only, and labels sent before the exception stay printed.
        WriteLog(u"代煎标签打印失败 "_s + SheetId + u"："_s + ErrorText(e));
    }
}

bool ShowLisResults(intptr_t appHandle, const std::array<QString, 11>& texts, bool flag)
{
    TOutsideLibrary lib(u"LabQuery.dll"_s);
    // Checked before loading so that an absent file gets its own message; a file that exists but
    // fails to load is logged and shown with another text.
    if (!lib.FileExists()) {
        ShowMsgDetail(u"无法载入文件LabQuery.dll"_s, u"缺少文件LabQuery.dll,请与系统管理员联系."_s);
        return false;
    }
    try {
        lib.Load(u"无法载入文件LabQuery.dll"_s, u"加载LabQuery.dll文件时出错，请与系统管理员联系！"_s);
    } catch (const OutsideLibraryError& e) {
        WriteLog(e.Message() + u"："_s + e.Detail());
        ShowMsg(u"加载LabQuery.dll文件时出错，请与系统管理员联系！"_s);
        return false;
    }
    // A missing export goes to the caller (the library is freed on the way).
    const auto query = lib.Function<TQueryJgFromLis7>("QueryJgFromLis7");
    // The eleven texts travel as one array by position, so the array sizes and the loop bound must
    // change together.
    YfShortText values[11];
    for (int i = 0; i < 11; ++i)
        YfSetShortText(values[i], texts[size_t(i)].toUtf8().constData());
    char error[1024] = {};
    const int32_t answer = query(appHandle, ModuleDbSession(), values, flag ? 1 : 0, error, int32_t(sizeof error));
    // Three outcomes: below zero the call failed and error holds the reason, zero means no results
    // were found, and above zero counts as success.
    if (answer < 0) {
        ShowMsgDetail(u"调用LabQuery.dll文件的QueryJgFromLis7方法出错"_s, QString::fromUtf8(error));
        return false;
    }
    if (answer == 0) {
        ShowMsg(u"查找不到检验记录!"_s);
        return false;
    }
    return true;
}
