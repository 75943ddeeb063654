#pragma once
// The chooser of one inpatient whose doses the pharmacy dispensed in a date range ("已摆药住院病人选择"):
// the wards with sheets in the range, the patient category, the search boxes; answers the chosen ZYID00.

#include "ufrmCommonZYBRCX.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Query;
class TDataGrid;
class TTreeView;

class TfrmYF_BYDCZ_MX : public TInpatientChooser
{
    Q_OBJECT
public:
    explicit TfrmYF_BYDCZ_MX(QWidget* parent = nullptr);
    ~TfrmYF_BYDCZ_MX() override;

    // Shows the dialog modally; the chosen ZYID00, or -1 when it was left without a choice. The two
    // integers are not used; dates as 'YYYYMMDD'.
    static double ChoosePatient(int category, int unused1, int unused2, const QString& hospitalFilter,
        const QString& fromDate, const QString& toDate);

    TTreeView* cxTreeViewBQ;
    QDateEdit *cxdeKSRQ, *cxdeJSRQ;
    QComboBox* cxcbbBRZYLB;

    QString HospitalFilter = QStringLiteral("0");
    QString FromDate, ToDate;

    void Prepare(int category);
    void BuildWardTree();
    void RefreshPatientList();

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void CategoryChanged();
    bool filling_ = false;
};
