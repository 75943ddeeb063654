#pragma once
// The give-back of a department's borrowing per drug and price: the departments with open slips, their
// unreturned quantities summed per drug, the ticked drugs given back in one stock-in confirmed at once, or
// turned into a stock-out of a chosen type.

#include "uBaseDLLForm.h"

class QLabel;
class QToolButton;
class Query;
class TDBGridEh;
class TDBNavigator;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TExpandComboBox;

class TfrmYF_KSJYGH_HZ : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_KSJYGH_HZ(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnFind;
    QToolButton* TBtnRefresh;
    QToolButton* TBtnConfirm;
    QToolButton* TBtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnAll;
    QToolButton* TBtnConvert;
    QToolButton* TBtnExit;
    TDBNavigator* DBNavigator1; // over the departments
    QLabel* LbCKLX;
    TExpandComboBox* ECmbCKLX;
    TDBGridEh* DBGridEh2; // the departments
    TDBGridEh* DBGridEh1; // the summary lines of the current department
    Query* QueryDept;
    Query* QuerySummary;
    TDBgridEhAgent* DBgridEhAgent1;
    TDbGridEhFilter* DbGridEhFilter1;

    void TBtnRefreshClick();
    void TBtnConfirmClick();
    void TBtnAllClick();
    void TBtnConvertClick();
    void TBtnPrintClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void OpenSummary();
    void HidePurchaseColumns();
    QString CurrentDept() const;
    // The ticked summary lines' drugs, or their rows for a conversion.
    QStringList TickedDrugs();
};
