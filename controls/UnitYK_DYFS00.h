#pragma once
// The print-copies dialog: Execute answers whether to print and how many copies.

#include "ModalDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Y" when confirmed with a count above 0, otherwise "N"; Count is 0 unless confirmed.
struct TPrintCopiesAnswer
{
    QString Answer = QStringLiteral("N");
    int Count = 0;
};

class TfrmYK_DYFS00 : public TModalDialog
{
    Q_OBJECT
public:
    // allowZero lets the copies box take 0 (a caller that may print nothing); otherwise 1 to 9 only.
    explicit TfrmYK_DYFS00(bool allowZero = false, QWidget* parent = nullptr);

    // Shows the dialog modally and answers what was chosen.
    TPrintCopiesAnswer Execute();

    QLabel* Label1;
    QLineEdit* edt_DYFS;
    QLabel* Label2;
    QPushButton* btn_QR;
    QPushButton* btn_QX; // hidden

    void btn_QRClick();
    void btn_QXClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool allowZero_;
    TPrintCopiesAnswer answer_;
};
