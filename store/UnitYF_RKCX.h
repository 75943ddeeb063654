#pragma once
// Correction of a stock-in that left "0" (confirmed or sent back) by reversal: the document's lines not yet
// reversed, of which the selected ones are reversed by one call of the reversal procedure.

#include "uReversalFormBase.h"

class QLabel;
class QToolButton;
class Query;
class TExpandComboBox;
class TUserMaskEdit;

class TfrmYF_RKCX : public TReversalFormBase
{
    Q_OBJECT
public:
    explicit TfrmYF_RKCX(QWidget* parent = nullptr);

    QToolButton* TBtnCX;
    TUserMaskEdit* UMEdtRKDH;
    QLabel* stRKLX; // the type's name
    QLabel* stGHDW; // the source's name
    TExpandComboBox* ECmbRKLX; // hidden: every stock-in type, for the name of the loaded one
    Query* QueryYPRKD;
    Query* QueryYPRKMX;

    void LoadDocument() override;
    void TBtnCXClick();
    void TBtnPrintClick();

protected:
    void FormCreate() override;
    void FormShow() override;
};
