#pragma once
// The ward return order: the pharmacy picks a ward or patient, moves dispensed lines onto an order, types
// each line's return quantity and a reason, and saves the order as return lines waiting for execution.
// Opened as the query of return lines (FormMode "1") it shows only the query page.

#include "Database.h"
#include "uBaseDLLForm.h"
#include "uWardReturnTree.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDBGridEh;
class TExpandComboBox;
class TInputEditBDE;
class TTreeView;

class TfrmYF_BQTYKD : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BQTYKD(QWidget* parent = nullptr);

    QLineEdit *EditKH, *EditXM, *EditXB, *EditNL, *EditFB, *EditYE, *EditZYH, *EditYS, *EditZZ, *EditCH;
    QPushButton *btnZYBR, *cxButtonSearch, *cxButtonClear;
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

    QString FormMode = QStringLiteral("0"); // "0" order, "1" query
    QString PrintFormat = QStringLiteral("1");
    TNodeTYDHInfo CurrentNode;

    void BuildReturnTree(const QString& kind, const QString& key);
    void ShowPatientInfo(const QString& stayId);
    void ClearPatientInfo();
    void LoadCandidateLines();
    // Down to the order or back; all lines or the current one.
    void MoveLines(bool down, bool all);
    void ShowReasonLookup();
    void ReasonLookupLeft();
    void TreeClick();
    void ChooseInpatient();
    void ReadCard();
    void ClearSearch();
    void PatientSetChanged();
    void PageChanged();
    // "保存(&O)".
    void SaveOrder();

protected:
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OrderPage() const;
    void SelectAfterBuild(bool patientFirst);
    bool pageHandlerOn_ = true;
};
