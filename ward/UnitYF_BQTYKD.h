#pragma once
// The ward return order: the pharmacy picks a ward or patient, moves dispensed lines onto an order, types
// each line's return quantity and a reason, and saves the order as return lines waiting for execution.
// Opened as the query of return lines (FormMode "1") it shows only the query page.

#include "Database.h"
#include "uWardReturnForm.h"
#include "uWardReturnTree.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDBGridEh;
class TExpandComboBox;
class TInputEditBDE;
class TTreeView;

class TfrmYF_BQTYKD : public TWardReturnForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BQTYKD(QWidget* parent = nullptr);

    TTreeView* cxtwTYD;
    QWidget *PL_RQ, *Panel5, *pnlFL;
    QDateEdit *cxDateKSRQ, *cxDateJSRQ, *KSCXRQ, *JSCXRQ;
    QPushButton* cxButtonRefresh;
    QRadioButton *RadioButtonKTBR, *RadioButtonSSBR, *rbBQFL, *rbKDKSFL;
    TExpandComboBox* cbbKS;
    QTabWidget* cxPageControl1;
    QWidget *TS_TYKD, *TS_TYCX;
    TDBGridEh* DBGridEhKD; // candidates: cached rows only, nothing written
    Query* QueryKD;
    QLineEdit* cxTextEditYY; // "原因："
    TInputEditBDE* IEdt_THYY; // the reason look-up laid over the reason on Space
    QPushButton *cxButton1, *cxButton2, *cxButton3, *cxButton4, *btnTC, *cxBtnSel;
    TDBGridEh* DBGridEhTYKD; // the order; only 退药数量 and 长短嘱 are edited
    Query* QueryTYKD;

    // The query page.
    QLineEdit* cxTextEditYF;
    QRadioButton *cxRadioKDSJ, *cxRadioTYSJ, *cxRadioTFSJ;
    QPushButton *cxButtonSX, *btnCX, *btnCZ, *btnFilter, *btnTCW;
    QLabel* Label16;
    QCheckBox *chkHZ, *chkMX;
    QWidget* Panel1;
    QComboBox *cxcbQLZT, *cxcb_DYZT;
    TExpandComboBox* cbbBYTJ;
    QCheckBox* CheckBox_DYSJ;
    QLabel* Label14;
    QDateEdit *Edt_DYKSRQ, *Edt_DYJSRQ;
    QTimeEdit *Edt_DYKSSJ, *Edt_DYJSSJ;
    TDBGridEh* DBGridEhTYCX;
    Query* QueryTYCX;
    TDBGridEh* DBGrid1; // print source of the lines
    Query* QueryTYCX_PRINT;
    TDBGridEh* DBGrid2; // print source of the summary
    Query* QueryTYCX_PRINT_XMLH;
    QString WorkListId;
    QString SelectedKeys;

    QString FormMode = QStringLiteral("0"); // "0" order, "1" query
    QString PrintFormat = QStringLiteral("1");
    TNodeTYDHInfo CurrentNode;

    void BuildReturnTree(const QString& kind, const QString& key);
    void ClearPatientInfo();
    void LoadCandidateLines();
    // Down to the order or back; all lines or the current one.
    void MoveLines(bool down, bool all);
    void ShowReasonLookup();
    void ReasonLookupLeft();
    void TreeClick();
    void ChooseInpatient() override;
    void ReadCard() override;
    void ClearSearch() override;
    void PatientSetChanged();
    void PageChanged();
    // "保存(&O)".
    void SaveOrder();
    void LoadReturnLines();
    // "0" marks every line, "1" clears the marks.
    void MarkAllLines(const QString& flag);
    void LoadPrintLines(const QString& ids);
    void LoadPrintSummary(const QString& ids);
    // "重制(&D)".
    void RemakeSheets();

protected:
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set-up steps of the constructor.
    QWidget* BuildTreePanel();
    void BuildOrderPage();
    void BuildQueryFilters();
    void BuildQueryGrids();
    void ConnectSignals();

    bool OrderPage() const;
    void SelectAfterBuild(bool patientFirst);
    void RefreshForPrint();
    bool pageHandlerOn_ = true;
    bool filling_ = false;
};
