#pragma once
// The inpatient chooser: a ward and department tree, the stay category and search boxes over the
// patients of VW_ZY_BRXXB0_PUB; answers the chosen stay's ZYID00, or -1.

#include "ModalDialog.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class Query;
class Sql;
class TDataGrid;
class TTreeView;

// What the inpatient choosers share: the search box and its modes over the patient list, the tool buttons,
// the keys, and the stay chosen.
class TInpatientChooser : public TModalDialog
{
    Q_OBJECT
public:
    QLineEdit* cxedtBRSS = nullptr;
    QRadioButton* cxRbXM0000 = nullptr;
    QRadioButton* cxRbZYH000 = nullptr;
    QRadioButton* cxRbRYCWH0 = nullptr;
    QPushButton* btnConfirm = nullptr;
    QPushButton* btnColumns = nullptr;
    QPushButton* btnFilter = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnExit = nullptr;
    TDataGrid* cxGridZYBR = nullptr;
    Query* qryZYBR = nullptr;

    double Answer = -1;

    // Takes the current row when the list has one and closes with OK; otherwise nothing.
    void ChooseCurrent();

protected:
    using TModalDialog::TModalDialog;

    // The tool buttons, named, on the dialog.
    void MakeToolButtons();
    // The buttons, the list's double click and the search modes wired; refresh lists the patients again. The
    // list's codes and dates are shown in words.
    void ConnectChooser(const QList<QRadioButton*>& searchModes, const std::function<void()>& refresh);
    // The typed search as a bound pattern (SEARCH, SEARCH2): by name or its spelling code, by stay number,
    // by ID number when that mode is given and checked, else by bed.
    void AppendSearch(Sql& sql, QVariantMap& params, QRadioButton* byIdNumber) const;
    // Down from a search box to the list, Enter in the search box or the list chooses; true when taken.
    bool ChooserKeyDown(QKeyEvent* event, QWidget* otherSearchBox);
    bool HasRows() const;
    void showEvent(QShowEvent* event) override;
};

class TfrmCommonZYBRCX : public TInpatientChooser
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
    QRadioButton* cxRbSHBZH0;
    QLineEdit* cxedtYBZYH0;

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

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set-up steps of the constructor.
    void BuildWardTree();
    void ConnectSignals();
    void CategoryChanged();

    bool filling_ = false;
};

// The stay categories the choosers list, in their order.
const QStringList& InpatientCategoryNames();

// The chooser shown modally: the ZYID00 of the patient chosen with OK, else -1.
double SelectInpatient(int category, int rootDeptNo, int feeCategory, const QString& hospitalIds,
    const QString& sshtbzFlag, const QString& yjhtbzFlag, const QString& wardList);
