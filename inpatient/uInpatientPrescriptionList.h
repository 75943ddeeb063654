#pragma once
// What both inpatient prescription lists (ordinary and narcotic) share: the pharmacy's entered, not yet
// dispensed prescriptions of a period with the lines of the current one, opened in their pricing window,
// voided, printed, and (by the ordinary list when configured) dispensed.

#include "uInpatientListForm.h"

#include <QString>

class QAction;
class QDateEdit;
class QToolButton;
class Query;
class TDBGridEh;
class TDbGridEhFilter;

class TInpatientPrescriptionListForm : public TInpatientListForm
{
    Q_OBJECT
public:
    QWidget* ToolBar1;
    QToolButton* TBtnReadCard; // 查找(&L)
    QToolButton* TBtnEdit; // 修改(&E)
    QToolButton* TBtnRevoke; // 作废(&V)
    QToolButton* BtnRefresh;
    QToolButton* btnFilter;
    QAction* Z1; // 还原(&Z)
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    TDbGridEhFilter* DbGridEhFilter1;
    TDBGridEh* LastGrid = nullptr;

    Q_INVOKABLE void RunQuery() { BtnRefreshClick(); }
    void BtnRefreshClick();
    void TBtnEditClick();
    virtual void TBtnRevokeClick() = 0;
    void TBtnPrintClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    TInpatientPrescriptionListForm(QWidget* parent, bool narcotic);

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The state condition of the list.
    virtual Sql StateCondition() const = 0;
    // The pricing window that opens the current prescription.
    virtual QString PricingClass() const = 0;
    void OpenLines();
    // Voids the current prescription if it is still '0' or '5'; failureMessage is the list's own box.
    void VoidCurrent(const QString& failureMessage);
    TBaseDLLForm* OpenInOwnWindow(const QString& className, const QString& editName, const QString& text);

    bool Narcotic;
};
