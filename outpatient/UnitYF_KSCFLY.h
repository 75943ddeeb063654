#pragma once
// Department collection by drug summary: the departments with charged prescriptions waiting for collection,
// the drugs of the chosen department summed over them, optional deposits, and the collection of the batch.

#include "Sql.h"
#include "uBaseDLLForm.h"

#include <QList>
#include <QVariantMap>

class QCheckBox;
class QDateEdit;
class QTabWidget;
class QToolButton;
class Query;
class TDBGridEh;
class TExpandComboBox;
struct TCollectedDrug;

class TfrmYF_KSCFLY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_KSCFLY(QWidget* parent = nullptr);

    QToolButton* TBtnFY;
    QToolButton* TBtnRefresh;
    QToolButton* TBtnMX;
    QToolButton* TBtnExit;
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    QCheckBox* CheckBSRRQ;
    QCheckBox* CheckBYS;
    TExpandComboBox* Ecmb_YS;
    TDBGridEh* DBGridEh2; // departments
    QTabWidget* PageControl1;
    QWidget* TAB_PT;
    QWidget* TAB_MZ;
    TDBGridEh* DBGridEh1; // ordinary drugs
    TDBGridEh* DBGridEh3; // narcotic drugs

    Query* qryKS;
    Query* qryPTYP;
    Query* qryMZYP;

    void TBtnRefreshClick();
    void CheckBYSClick();
    void OpenDrugSummaries();
    void TBtnFYClick();
    void TBtnMXClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;

private:
    // The prescribing dates 'YYYYMMDD', the earlier first; "00000000" and "99999999" when no date is given.
    void DateRange(QString& from, QString& to) const;
    QString DoctorNo() const; // the chosen doctor's staff number, "" for none
    // The date and doctor conditions of the list and the summaries, their values added to params.
    Sql Conditions(QVariantMap& params, const QString& alias) const;
    QString DeptNo() const;
    // The drugs of the summary as the collection takes them (the deposits typed in the grid).
    static QList<TCollectedDrug> CollectedDrugs(Query* drugs);
};
