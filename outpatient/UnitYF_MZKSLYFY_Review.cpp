// The review pop-up of the department collection window: the pharmacist review of the chosen
// prescriptions and their send-back.

#include "UnitYF_MZKSLYFY.h"

#include "uDLLDM.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

void TfrmYF_MZKSLYFY::N2Click()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    if (!ConfirmYesNo(u"是否对选中的处方进行审核？"_s, 3))
        return;
    try {
        // Only prescriptions not yet reviewed: sent-back ones stay as they are.
        for (const QString& no : SplitPrescriptionList(CommandPrescriptions()))
            ExecSQLNoCommit(u"Update YF_MZCF00 set FHR000=:FHR000,SHBZ00='Y' "
                            u" where CFLSH0=:CFLSH0 and nvl(SHBZ00,'N')='N'"_sql,
                {{u"FHR000"_s, CurOperatorNo}, {u"CFLSH0"_s, no}});
        ExecStatement(u"Commit"_sql);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ExecStatement(u"RollBack"_sql);
        ShowErrorDetail(ExtractUserMessage(e.Message()), e.Message());
    }
    ReloadAfterReview();
}
