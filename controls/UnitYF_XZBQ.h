#pragma once
// The ward chooser: the caller fills the ward combo, may hide the order kinds, shows it and on OK reads
// the chosen ward number and the checked order kind. Enter accepts the ward chosen, wherever the focus is
// but on Cancel.

#include "ModalDialog.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TExpandComboBox;

class TfrmYF_XZBQ : public TModalDialog
{
    Q_OBJECT
public:
    explicit TfrmYF_XZBQ(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    TExpandComboBox* ECmb_FYBQ; // ward names in Items, ward numbers in Values
    QRadioButton* RadioButQB;
    QRadioButton* RadioButCZ;
    QRadioButton* RadioButLZ;
    QPushButton* BtnConfirm;
    QPushButton* BtnCancel;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
};
