// The review pop-up of the department collection window over the chosen prescriptions: drug-use screening,
// the pharmacist review and the send-back, each followed by a reload.

#include "UnitYF_MZKSLYFY.h"

#include "DataGrid.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPrescriptionReview.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

QString TfrmYF_MZKSLYFY::CommandPrescriptions() const
{
    return ChosenPrescriptionList(dbgMZCF, false);
}

void TfrmYF_MZKSLYFY::N1Click()
{
    if (ScreenChosenPrescriptions(CommandPrescriptions(), dbgMZCF))
        ReloadAfterReview();
}

void TfrmYF_MZKSLYFY::N2Click()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    if (!ConfirmYesNo(u"是否对选中的处方进行审核？"_s, 3))
        return;
    // Rolled back by the review itself; the user learns that nothing was marked.
    if (!MarkPrescriptionsReviewed(SplitPrescriptionList(CommandPrescriptions()), CurOperatorNo))
        ShowError(u"处方审核出错."_s);
    ReloadAfterReview();
}

void TfrmYF_MZKSLYFY::N3Click()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    if (OfferSendBack(CommandPrescriptions(), dbgMZCF))
        ReloadAfterReview();
}
