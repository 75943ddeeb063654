#pragma once
// The electronic health card: the call of the health-card library and the scan visit-type dialog.

#include "ModalDialog.h"

#include <QString>
#include <cstdint>

class QRadioButton;
class QPushButton;
class TAction;

struct TVirtualCardInput
{
    QString Flag = QStringLiteral("N");
    QString Request; // tag text of BKE284, JHGNID, SYSID
    int32_t OperatorNo = 0;
    QString OperatorName;
    int32_t DeptNo = 0;
};

struct TVirtualCardOutput
{
    int32_t Result = 0; // 1: a card was read
    QString Answer1, Answer2, Answer3, Answer4;
    QByteArray Extra;
};

class TVirtualCardManager
{
public:
    // Loads HisQrnReadCard.dll for the call and frees it after, also on a failure.
    static void ReadVirtualCard(const TVirtualCardInput& input, TVirtualCardOutput& output);
};

// Asks how the patient's code is scanned: health card or insurance e-voucher (code ""), or the face ("03").
class TfrmCommonSMJZLXXZ : public TModalDialog
{
    Q_OBJECT
public:
    explicit TfrmCommonSMJZLXXZ(QWidget* parent = nullptr);
    QString Code;

    QRadioButton* rbXZDZJKK;
    QRadioButton* rbFACE;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    TAction* ACT_XZDZJKK;
    TAction* ACT_FACE;
    TAction* ACT_OK;
    TAction* ACT_CANCEL;
};
