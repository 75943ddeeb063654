#pragma once
// "医保限制信息": before a first pre-check, the visit's diagnoses and the insurance restrictions of the
// prescription's insured drugs, for the pharmacist to confirm.

#include "ModalDialog.h"

class QPlainTextEdit;
class QPushButton;

class TfrmYF_LZCFSH_YBXZXX : public TModalDialog
{
    Q_OBJECT
public:
    explicit TfrmYF_LZCFSH_YBXZXX(QWidget* parent = nullptr);

    QPlainTextEdit* cxmBRZDXX;
    QPlainTextEdit* cxmYBXZXX;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void Fill(const QString& prescNo, const QString& regNo);
};

// Shows the dialog modally; True only for "审核(&S)".
bool ShowInsuranceRestrictions(const QString& prescNo, double regId, QWidget* owner, const QString& regNo);
