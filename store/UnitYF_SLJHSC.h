#pragma once
// The choices before a requisition plan is drawn: the supplying store and the category, pharmacology
// class and dosage form the drugs are narrowed by ("<全部>" the empty code). Writes nothing.

#include "uBaseDLLForm.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class TExpandComboBox;

class TfrmYF_SLJHSC : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_SLJHSC(QWidget* parent = nullptr);

    QLabel* Label1; // "药库"
    TExpandComboBox* ECmb_YK;
    TExpandComboBox* ECmb_YPLB;
    TExpandComboBox* ECmb_YPYL;
    TExpandComboBox* ECmb_YPJX;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

    // Shows the dialog until a button or the close button ends it: 1 confirmed, 2 cancelled.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    // Ends a shown dialog with the result.
    void EndModal(int result);

    // The class lists of the category's code.
    void LoadClasses(const QString& category);

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    int modalResult_ = 0;
    bool shownModal_ = false;
};

// What the dialog was left with: the store (or pharmacy) chosen and the codes the drugs are narrowed by.
struct TPlanChoice
{
    QString Store, Category, PharmacologyClass, DosageForm;
};
// The dialog shown, turned by prepare first (none: for a requisition plan); its choices, none when cancelled.
std::optional<TPlanChoice> ChoosePlan(const std::function<void(TfrmYF_SLJHSC&)>& prepare = {});
