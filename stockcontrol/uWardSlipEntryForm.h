#pragma once
// What the ward deposit and pick-up entry windows share: the kind of ward slip they enter, their line query,
// grid and drug lookup, a line's amount, the slip as it is saved, the save of a loaded slip and the delete of
// the loaded slip.

#include "uDocumentEntryForm.h"
#include "uWardDeposits.h"

// Amount of a line to the cent: price per stock unit x quantity x factor / stock factor, in cents plus
// 0.0000499, an exact half to the even neighbour. Empty when the stock factor is no positive number.
QString WardLineAmount(
    const QString& stockUnitPrice, const QString& quantity, const QString& factor, const QString& stockFactor);

class QToolButton;
class TDBGridEh;
class TDBgridEhAgent;
class TInputEditBDE;

class TWardSlipEntryForm : public TDocumentEntryForm
{
    Q_OBJECT
public:
    // kind is kDepositKind or kPickupKind; gone the message for a slip that is no longer there.
    TWardSlipEntryForm(QWidget* parent, const char16_t* kind, const QString& gone);

    QToolButton* TBtnSelect = nullptr;
    TDBGridEh* DBGridEh1 = nullptr;
    TInputEditBDE* IEdtYPMC = nullptr;
    Query* QueryKSJYMX = nullptr;
    TDBgridEhAgent* DBgridEhAgent1 = nullptr;

    // The loaded slip deleted after the question.
    void TBtnDeleteClick() override;

protected:
    // A slip of the window's kind for number (empty: a new one) from this pharmacy and operator, with the lines.
    TWardSlipSave NewWardSlip(const QString& number) const;
    // A loaded slip saved without lines is deleted and dropped (DropEmptiedBy); true when it was.
    bool DropEmptiedSlip();
    // A loaded slip saved; false (dropped, the message shown) when it was no longer new.
    bool SaveLoadedSlip(const TWardSlipSave& slip);
    // What the window forgets of the header once its slip is deleted, before the number and the lines.
    virtual void ForgetHeader() { }

private:
    const QString gone_;
    const QString kind_;
};
