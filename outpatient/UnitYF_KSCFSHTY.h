#pragma once
// Review of the waiting returns of patients whose department order asks for a refund ("申请退费").

#include "uOutpatientReturns.h"

class QDateEdit;
class QMenu;
class QToolButton;

class TfrmYF_KSCFSHTY : public TfrmYF_MZCFTYBase
{
    Q_OBJECT
public:
    explicit TfrmYF_KSCFSHTY(QWidget* parent = nullptr);

    // The look-up bar's card read is "读卡(F2)" btnReadCARD here; TBtnReadCard names "查询(&Q)".
    QToolButton* btnReadCARD;
    QToolButton* TBtnQuery; // objectName TBtnReadCard
    QToolButton* TBtnAdd; // "审核退药(&T)"
    QToolButton* TBtnPrint;
    QMenu* pmPrint;
    QToolButton* TBtnHelp;
    QDateEdit* dtpFrom;
    QDateEdit* dtpEnd;

    // "查询(&Q)": every waiting department return of the dates.
    void QueryAll();
    // The card read twice; the second read's patient is listed.
    void ReadCardTwice(bool healthCard);
    void Review();
    void PrintDetail(const QString& mode);

protected:
    // Mode -1 lists without a key.
    void OpenPrescriptionList(const QString& key, int mode) override;
    void F2Pressed() override { }
    void F3Pressed() override;
    void FormShow() override;

private:
    QString lastKey_;
    int lastMode_ = -1;
};
