#pragma once
// The print-copies dialog. Its answers are module-wide: DialogAnswer "Y" (or "N" for no copies) and
// PrintCopiesCount. A caller that presets DialogAnswer to "K" lets the copies box take 0.

#include "ModalDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

extern int PrintCopiesCount;

class TfrmYK_DYFS00 : public TModalDialog
{
    Q_OBJECT
public:
    explicit TfrmYK_DYFS00(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* edt_DYFS;
    QLabel* Label2;
    QPushButton* btn_QR;
    QPushButton* btn_QX; // hidden

    void btn_QRClick();
    void btn_QXClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
