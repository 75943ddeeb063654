#pragma once
// Outpatient department drug collection: the departments with waiting department-collection prescriptions,
// the drugs of the chosen department summed over them, and the collection of every such prescription of
// one kind under one collection number.

#include "Sql.h"
#include "uBaseDLLForm.h"

#include <QVariantMap>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QTabWidget;
class Query;
class TcxGridDBTableView;

class TFrmYF_MZKSLY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TFrmYF_MZKSLY(QWidget* parent = nullptr);

    QPushButton* btnFY;
    QPushButton* btnSX;
    QPushButton* btnMX;
    QPushButton* btnTC;
    QDateEdit* CxDateStartDate;
    QDateEdit* CxDateEndDate;
    QCheckBox* CheckBoxSRRQ;
    TcxGridDBTableView* cxGridLYBM; // departments
    QTabWidget* cxpgcntrlYPHZ;
    QWidget* cxtbshtPTYP;
    QWidget* cxtbshtMZYP;
    TcxGridDBTableView* cxGridPTYP; // ordinary drugs
    TcxGridDBTableView* cxGridMZYP; // narcotic drugs
    TcxGridDBTableView* cxGridMZYPMX; // the patients of the current narcotic drug

    Query* qryLYBM;
    Query* qryPTYP;
    Query* qryMZYP;
    Query* qryMZYPMX;

    void btnSXClick();
    void OpenDrugSummaries();
    void OpenNarcoticPatients();
    void btnFYClick();
    void btnMXClick();

protected:
    void FormShow() override;

private:
    QString DeptNo() const;
    // The prescribing-date condition while "输入日期" is ticked; its values go to params.
    Sql DateCondition(QVariantMap& params, const Sql& column) const;
    void DateRange(QString& from, QString& to) const;
};
