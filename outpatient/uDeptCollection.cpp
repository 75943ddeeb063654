#include "uDeptCollection.h"

#include "Database.h"
#include "UnitYF_UserCheck.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPrescriptionTextSlips.h"
#include "uStoreDocPrint.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

bool IdentifyDeptCollector(const QString& deptNo, int& staffNo, QString& name)
{
    staffNo = -1;
    name.clear();
    if (GetSysParam(u"YF_SFXYLYRQR"_s, u"Y"_s) != u"Y"_s || GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"6"_s)
        return true;
    return VerifyStaffIdentity(u"身份验证"_s, u"领药人"_s, deptNo, staffNo, name);
}

void RollBackCollection(const QString& prefix, const std::exception& error)
{
    if (const auto* db = dynamic_cast<const DbError*>(&error); db && IsConnectionLost(*db)) {
        ShowConnectionLost(*db);
        return;
    }
    // A caller whose transaction object went out of scope has nothing open any more; one that wrote
    // without one has its work undone here.
    UndoWorkLeftOpen();
    if (dynamic_cast<const SilentAbort*>(&error))
        return;
    const auto* db = dynamic_cast<const DbError*>(&error);
    const QString message = db ? db->Message() : QString::fromUtf8(error.what());
    ShowErrorDetail(prefix + ExtractUserMessage(message), message);
}

void PrintDeptCollectionSlips(
    const QString& collectionNo, const QString& deptNo, int tabIndex, const QString& collectorName)
{
    if (GetUserParam(u"YF_PrintZYCFTS"_s, u"N"_s) != u"Y"_s || ConfirmYesNo(u"是否打印处方?"_s, 3))
        PrintDeptPrescriptionCollection(collectionNo, deptNo, {}, {}, {}, false);
    if (GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) != u"1"_s)
        return;
    auto slips = OpenNewQuery(u"select distinct CFLSH0,MZZY00 from VW_YF_KSCFLY where LYDH00=:LYDH00"
                              " and YFBMBH=:YFBMBH and CFXZ00='1' and KDKS00=:KDKS00 order by CFLSH0"_sql,
        {{u"LYDH00"_s, collectionNo}, {u"YFBMBH"_s, PharmacyDeptNo}, {u"KDKS00"_s, deptNo}});
    const QString narcotic = QString::number(tabIndex);
    for (; !slips->Eof(); slips->Next()) {
        const QString number = slips->FieldByName(u"CFLSH0"_s).AsString();
        if (slips->FieldByName(u"MZZY00"_s).AsString() != u"0"_s)
            PrintInpatientPrescriptionText(number, narcotic, u"0"_s, u"0"_s, collectorName);
        else
            PrintOutpatientPrescriptionOnForm(number, narcotic, u"0"_s, u"0"_s);
    }
}
