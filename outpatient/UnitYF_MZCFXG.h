#pragma once
// Maintenance of the pharmacy's outpatient prescriptions that are not dispensed: listed by date range and
// registration number or by patient card; reviewed, voided, deleted, opened in a pricing window, lines
// marked as doubtful returns, and prescriptions in '5' charged and dispensed in one step.

#include "uBaseDLLForm.h"

#include <QDate>
#include <QString>

class TDBNavigator;
class QDateEdit;
class QMenu;
class QAction;
class QToolButton;
class Query;
class TDBGridEh;
class TDbGridEhFilter;
class TUserMaskEdit;

class TfrmYF_MZCFXG : public TBaseDLLForm
{
    Q_OBJECT
    // What the pricing window hands over when it offers a registration's unprocessed prescriptions.
    Q_PROPERTY(QDate StartDate READ StartDateValue WRITE SetStartDate)
    Q_PROPERTY(QString RegistrationNo READ RegistrationNoText WRITE SetRegistrationNo)
    Q_PROPERTY(QString PatientId MEMBER PatientFilter)
    Q_PROPERTY(int LookupKind MEMBER ReadMode)
public:
    explicit TfrmYF_MZCFXG(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnReadCard;
    QToolButton* TBtnAdd;
    QToolButton* TBtnEdit;
    QToolButton* TBtnDelete;
    QToolButton* TBtnRevoke;
    QToolButton* BtnConfirm;
    QToolButton* BtnBack;
    QToolButton* TBtnLocate;
    QToolButton* BtnRefresh;
    QToolButton* btnFilter;
    QAction* Z1;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    TDBNavigator* DBNavigator1;
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    TUserMaskEdit* UEdtGHH;
    TDBGridEh* DBGridEh2;   // the prescriptions
    TDBGridEh* DBGridEh1;   // the lines of the current prescription
    Query* QueryCF00;
    Query* QueryCFMX;
    TDbGridEhFilter* DbGridEhFilter1;

    // Form state.
    QString PatientFilter = QStringLiteral("*");   // a patient id, "*" for none
    int ReadMode = 0;         // 0 registration number typed, 1 IC card read, 3 magnetic card swiped
    int LastGrid = 1;         // 1 the list, 2 the lines
    bool EditingFlags = false;   // doubtful-return editing of the lines

    Q_INVOKABLE void RunQuery() { BtnRefreshClick(); }
    void BtnRefreshClick();
    void TBtnReadCardClick();
    void UEdtGHHKeyDown(int key);
    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnRevokeClick();
    void TBtnDeleteClick();
    void BtnConfirmClick();
    void BtnBackClick();
    void TBtnPrintClick();
    void FilterClick();
    void RestoreFilterClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    QDate StartDateValue() const;
    void SetStartDate(const QDate& date);
    QString RegistrationNoText() const;
    void SetRegistrationNo(const QString& number);

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenLines();
    QString Current(const QString& field) const;
    bool ListEmpty() const;
    // The card read again in card mode; false (nothing more to do) when that fails. The card's patient
    // goes into PatientId.
    bool CardStillRead(QString& patientId);
    void PeriodTexts(QString& start, QString& end) const;
    void PrintAfterReview(const QString& number, const QString& drugClass, int decoctions);
    void ShowPendingReviewNotice(const QString& patientId, const QString& start, const QString& end);
};
