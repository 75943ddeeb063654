#pragma once
// The prescriptions behind a department's collection, inpatient and outpatient, each with its lines; where
// the site allows it, the listed prescriptions of one tab are collected here as one collection.

#include "uBaseDLLForm.h"

class QLineEdit;
class QTabWidget;
class QToolButton;
class QWidget;
class Query;
class TDBGridEh;
class TDbGridEhFilter;
class TExpandComboBox;

class TfrmYF_KSCFMX : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_KSCFMX(QWidget* parent = nullptr);

    // Set by the opener before the refresh.
    QString DeptNo; // the collecting department
    QString DeptName; // read on every refresh
    QString CollectionFilter = QStringLiteral("*"); // "*": open prescriptions; else a collection number
    QString DateFrom, DateTo; // 'YYYYMMDD', empty for no date condition

    QToolButton* TBtnReadCard;
    QToolButton* BtnRefresh;
    QToolButton* TBtnPrint;
    QToolButton* TbtnFY;
    QToolButton* TBtnExit;
    QWidget* Panel1;
    QLineEdit* EditZYGHH;
    TExpandComboBox* ExpComCFXZ;
    QTabWidget* PageControl1;
    QWidget* TAB_ZYCF;
    QWidget* TAB_MZCF;
    TDBGridEh* DBGridEh2; // inpatient prescriptions
    TDBGridEh* DBGridEh1; // their lines
    TDBGridEh* DBGridEh3; // outpatient prescriptions
    TDBGridEh* DBGridEh4; // their lines
    TDbGridEhFilter* DbGridEhFilter1;

    Query* qryZYCF;
    Query* qryZYCFMX;
    Query* qryMZCF;
    Query* qryMZCFMX;

    void BtnRefreshClick();
    void TbtnFYClick();
    void TBtnPrintClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    bool OutpatientShown() const;
    void OpenLines(Query* list, Query* lines, const QString& table);
};
