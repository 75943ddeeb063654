#pragma once
// The registration-department chooser: the caller lists a patient's registrations, one a line, and
// on any answer but Cancel takes the registration at the chosen line.

#include "ModalDialog.h"

class QLabel;
class QListWidget;
class QPushButton;

class TfrmYF_XZGHKS : public TModalDialog
{
    Q_OBJECT
public:
    explicit TfrmYF_XZGHKS(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QListWidget* LBox;
    QPushButton* BtnConfirm;
    QPushButton* BtnCancel;

    // A line of the list: name, registration number and department, each trimmed, five blanks between.
    static QString RegistrationLine(const QString& name, const QString& number, const QString& department);

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
