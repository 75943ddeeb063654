/*
 * Assembles a ward slip from the form's number, pharmacy, operator and lines, and carries out the
 * save and delete of a loaded slip. The kind and the message set at construction are used by both
 * paths, so the derived windows differ only in what they pass in.
 */
#include "uWardSlipEntryForm.h"

#include "uDocumentLines.h"
#include "uModuleGlobals.h"
#include "uStockInBooking.h"
#include "ufrmMessage.h"

QString WardLineAmount(
    const QString& stockUnitPrice, const QString& quantity, const QString& factor, const QString& stockFactor)
{
    return StoreLineAmount(stockUnitPrice, quantity, factor, stockFactor);
}

TWardSlipEntryForm::TWardSlipEntryForm(QWidget* parent, const char16_t* kind, const QString& gone)
    : TDocumentEntryForm(parent)
    , gone_(gone)
    , kind_(QString::fromUtf16(kind))
{ }

TWardSlipSave TWardSlipEntryForm::NewWardSlip(const QString& number) const
{
    TWardSlipSave slip;
    slip.Kind = kind_;
    slip.Number = number;
    slip.Pharmacy = PharmacyDeptNo;
    slip.OperatorNo = CurOperatorNo;
    slip.Lines = DocumentLines(*QueryKSJYMX, QStringLiteral("JYLSH0"));
    return slip;
}

bool TWardSlipEntryForm::DropEmptiedSlip()
{
    // A copy, so the delete keeps its number even if loadedNo_ is cleared while the slip is
    // dropped.
    const QString number = loadedNo_;
    return DropEmptiedBy([&number, this] { return DeleteNewWardSlip(number, PharmacyDeptNo, kind_); }, gone_);
}

bool TWardSlipEntryForm::SaveLoadedSlip(const TWardSlipSave& slip)
{
    if (!SaveWardSlip(slip).isEmpty())
        return true;
    DropVanishedDocument(gone_);
    return false;
}

void TWardSlipEntryForm::TBtnDeleteClick()
{
    if (!ConfirmDeleteLoaded())
        return;
    bool deleted = false;
    if (!RunDelete(
            [&deleted, this] { deleted = DeleteNewWardSlip(loadedNo_, PharmacyDeptNo, kind_); }, &DbError::ErrorDetail))
        return;
    // Also reached when nothing was deleted: a slip already gone leaves the window too, and the
    // message follows.
    ForgetHeader();
    ForgetDocument();
    if (!deleted)
        ShowMsg(gone_);
}
