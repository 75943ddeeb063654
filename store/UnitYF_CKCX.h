#pragma once
// Correction of a confirmed stock-out by reversal: the document's lines not yet reversed, of which the
// selected ones are reversed by one call of the reversal procedure.

#include "uBaseDLLForm.h"

class QLabel;
class QToolButton;
class Query;
class TDBGridEh;
class TUserMaskEdit;

class TfrmYF_CKCX : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_CKCX(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnReverse;
    QToolButton* TBtnPrint;
    QToolButton* TBtnHelp;
    QToolButton* TBtnExit;
    TUserMaskEdit* UMEdtSLDH;
    QLabel* stLYBM;
    QLabel* stCKLX;
    TDBGridEh* DBGridEh1;
    Query* QueryYPSLD;
    Query* QuerySLMX;

    QString LoadedNumber() const { return loadedNo_; }
    // Enter in the number edit.
    void LoadDocument();
    void TBtnReverseClick();
    void TBtnPrintClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;

private:
    void OpenLines(const QString& number);
    QString loadedNo_;
    QString loadedType_;
    QString receiverName_;
};
