#pragma once
// Review of the outpatient returns waiting for it, with the refund of their one-card part.

#include "uOutpatientReturns.h"

class QMenu;
class QToolButton;

class TfrmYF_MZCFTYSH : public TfrmYF_MZCFTYBase
{
    Q_OBJECT
public:
    explicit TfrmYF_MZCFTYSH(QWidget* parent = nullptr);

    QToolButton* TBtnAdd; // "审核(&K)"
    QToolButton* TBtnPrint; // "打印(&P)"
    QMenu* pmPrint;
    QToolButton* TBtnHelp;

    void Review();
    // "P" print, "V" preview, "D" design the return detail of the current row.
    void PrintDetail(const QString& mode);

protected:
    void OpenPrescriptionList(const QString& key, int mode) override;
    void F2Pressed() override { }
    void F3Pressed() override;
    void FormShow() override;
};
