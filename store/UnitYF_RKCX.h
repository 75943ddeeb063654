#pragma once
// Correction of a stock-in that left "0" (confirmed or sent back) by reversal: the document's lines not yet
// reversed, of which the selected ones are reversed by one call of the reversal procedure.

#include "uBaseDLLForm.h"

class QLabel;
class QToolButton;
class Query;
class TDBGridEh;
class TExpandComboBox;
class TUserMaskEdit;

class TfrmYF_RKCX : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_RKCX(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnCX;
    QToolButton* TBtnPrint;
    QToolButton* TBtnHelp;
    QToolButton* TBtnExit;
    TUserMaskEdit* UMEdtRKDH;
    QLabel* stRKLX; // the type's name
    QLabel* stGHDW; // the source's name
    TExpandComboBox* ECmbRKLX; // hidden: every stock-in type, for the name of the loaded one
    TDBGridEh* DBGridEh1;
    Query* QueryYPRKD;
    Query* QueryYPRKMX;

    QString LoadedNumber() const { return loadedNo_; }
    // Enter in the number field.
    void LoadDocument();
    void TBtnCXClick();
    void TBtnPrintClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void OpenLines(const QString& number);
    void NotFound();
    QString loadedNo_;
    QString loadedType_;
};
