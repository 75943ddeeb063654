#pragma once
// The condition dialog of the column filter: a text to look for in a text column, or a range for a
// number or date column.

#include "ModalDialog.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// Low text meaning that no condition is to be applied.
inline constexpr char16_t GiveUpFlag[] = u"giveupFlag";

// What the filter and the dialog exchange. Kind is "string", "date", "float" or "int".
struct TLookForTexts
{
    QString Low;
    QString High;
    QString Kind;
    QString FieldName;
    QString Caption;
};

class TFrmLookFor_GridEh : public TModalDialog
{
    Q_OBJECT
public:
    explicit TFrmLookFor_GridEh(TLookForTexts& texts, QWidget* parent = nullptr);

    QStackedWidget* pages;
    QWidget* PnlString;
    QLabel* Lblstring;
    QLineEdit* EdtString;
    QWidget* PnlNotString;
    QLabel* LblNotString;
    QLineEdit* EdtNotString1;
    QLineEdit* EdtNotString2;
    QDateEdit* DtPck1;
    QDateEdit* DtPck2;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

    void FormShow();
    void BtnOKClick();
    void BtnCancelClick();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TLookForTexts& texts_;
};
