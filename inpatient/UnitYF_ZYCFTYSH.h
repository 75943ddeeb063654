#pragma once
// The inpatient return review: a pending return prescription is confirmed, its drugs go back into stock
// and the stay is credited.

#include "uInpatientReturns.h"

class TfrmYF_ZYCFTYSH : public TInpatientReturnForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ZYCFTYSH(QWidget* parent = nullptr);

    // "审核(&K)" and F3; false when it stopped or failed.
    bool ReviewReturn();

protected:
    Sql LoadCondition(TInpatientReturnLoad load) const override;
    QString EmptyMessage(TInpatientReturnLoad load) const override;
    void F3Pressed() override { ReviewReturn(); }
    bool WardLoadKeepsInpatientNo() const override { return true; }
};
