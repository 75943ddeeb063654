#pragma once
// The review ("科室借药审核") and the receipt confirmation ("科室借药确认") of borrowing slips, one or two
// steps as the settings say; the confirmation books the slip out. The slips of a date range above, the
// current slip's lines below.

#include "uReviewFormBase.h"

class QAction;
class QDateEdit;
class QLabel;
class QToolButton;
class Query;
class TDBGridEh;

class TfrmYF_KSJYQR : public TReviewFormBase
{
    Q_OBJECT
public:
    explicit TfrmYF_KSJYQR(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnConfirm;
    QToolButton* TBtnDelete;
    QToolButton* TBtnQuery;
    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    QLabel* lbSRRQ00;
    QDateEdit* DateEdit1;
    QDateEdit* DateEdit2;
    TDBGridEh* DBGridEh2; // the slips
    TDBGridEh* DBGridEh1; // the lines of the current slip
    Query* QueryYPCKD0;
    Query* QueryYPCKMX;

    // "科室借药审核" or "科室借药确认"; the two settings are read here once.
    Q_INVOKABLE void InitMode(const QString& mode);
    QString ModeText() const { return mode_; }
    // Confirmation mode confirms unreviewed slips at once.
    bool OneStep() const;

    void TBtnQueryClick();
    void TBtnConfirmClick();
    void TBtnDeleteClick();
    void TBtnPrintClick();

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Review(const QString& number);
    void Confirm(const QString& number);
    // Asked or not by the caller; the template or the text slip as "YF_KSJYDMBID" says.
    void PrintSlip(const QString& number, QChar source, bool reprint);
    bool ListsUnreviewed() const;

    QString mode_;
    QString restock_ = QStringLiteral("0"); // "YF_KSJYSFZJKC"
    QString convertible_ = QStringLiteral("N"); // "YF_SFQYJYZCK"
};
