#pragma once
// Correction of a confirmed stock-out by reversal: the document's lines not yet reversed, of which the
// selected ones are reversed by one call of the reversal procedure.

#include "uReversalFormBase.h"

class QLabel;
class QToolButton;
class Query;
class TUserMaskEdit;

class TfrmYF_CKCX : public TReversalFormBase
{
    Q_OBJECT
public:
    explicit TfrmYF_CKCX(QWidget* parent = nullptr);

    QToolButton* TBtnReverse;
    TUserMaskEdit* UMEdtSLDH;
    QLabel* stLYBM;
    QLabel* stCKLX;
    Query* QueryYPSLD;
    Query* QuerySLMX;

    void LoadDocument() override;
    void TBtnReverseClick();
    void TBtnPrintClick();

private:
    QString receiverName_;
};
