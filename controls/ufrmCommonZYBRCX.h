#pragma once
// The inpatient chooser: a ward and department tree, the stay category and search boxes over the
// patients of VW_ZY_BRXXB0_PUB; answers the chosen stay's ZYID00, or -1.

#include "ModalDialog.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class Query;
class TDataGrid;
class TTreeView;

class TfrmCommonZYBRCX : public TModalDialog
{
    Q_OBJECT
public:
    explicit TfrmCommonZYBRCX(QWidget* parent = nullptr);
    ~TfrmCommonZYBRCX() override;

    QGroupBox* grpBQKS;
    TTreeView* cxTreeViewBQKSDZ;
    QWidget* pnlCYDate;
    QDateEdit* cxdeCYRQST;
    QDateEdit* cxdeCYRQED;
    QPushButton* btnCYQuery;
    QWidget* pnlBYDate;
    QDateEdit* cxdeQRRQST;
    QDateEdit* cxdeQRRQED;
    QGroupBox* grpBRLB;
    QWidget* pnlBRZYLB;
    QComboBox* cxcbbBRZYLB;
    QLineEdit* cxedtBRSS;
    QRadioButton* cxRbXM0000;
    QRadioButton* cxRbZYH000;
    QRadioButton* cxRbRYCWH0;
    QRadioButton* cxRbSHBZH0;
    QLineEdit* cxedtYBZYH0;
    QPushButton* btnConfirm;
    QPushButton* btnColumns;
    QPushButton* btnFilter;
    QPushButton* btnRestore;
    QPushButton* btnQuery;
    QPushButton* btnPrint;
    QPushButton* btnExport;
    QPushButton* btnExit;
    TDataGrid* cxGridZYBR;
    Query* qryZYBR;

    double Answer = -1;
    int FeeCategory = -1;
    int FixedCategory = 0;
    QString HospitalIds = QStringLiteral("0");
    QString SshtbzFlag;
    QString YjhtbzFlag;
    QString WardList;

    // Fills the tree under the root department with the filters held, selects the category when it is
    // a valid index; the category box can be changed only for category 0.
    void Prepare(int category, int rootDeptNo);
    // Lists the patients of the selected node by the category, the search boxes and the filters held.
    void RefreshInpatientList();
    // Takes the current row when the list has one and closes with OK; otherwise nothing.
    void ChooseCurrent();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set-up steps of the constructor.
    void BuildWardTree();
    void ConnectSignals();
    void CategoryChanged();

    bool HasRows() const;
    bool filling_ = false;
};

// The chooser shown modally: the ZYID00 of the patient chosen with OK, else -1.
double SelectInpatient(int category, int rootDeptNo, int feeCategory, const QString& hospitalIds,
    const QString& sshtbzFlag, const QString& yjhtbzFlag, const QString& wardList);
