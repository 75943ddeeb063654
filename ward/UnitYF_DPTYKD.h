#pragma once
// The IV-admixture return order: the dispensed admixture bags of a ward, a patient or a scanned label,
// their returnable lines ticked by bag, and in one transaction each ticked line's return made and
// executed; a second page lists the admixture returns made and previews their return sheet again.

#include "Database.h"
#include "uWardReturnForm.h"
#include "uWardReturnTree.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDBGridEh;
class TExpandComboBox;
class TTreeView;

class TfrmYF_DPTYKD : public TWardReturnForm
{
    Q_OBJECT
public:
    explicit TfrmYF_DPTYKD(QWidget* parent = nullptr);

    TTreeView* cxtwTYD;
    QTabWidget* cxPageControl1;
    QWidget *TS_TYKD, *TS_TYCX;
    QDateEdit *cxDateKSRQ, *cxDateJSRQ, *KSCXRQ, *JSCXRQ;
    QRadioButton *RadioButtonKTBR, *RadioButtonSSBR;
    // The query tab's date kind: order made, drug returned, refunded.
    QRadioButton *cxRadioKDSJ, *cxRadioTYSJ, *cxRadioTFSJ;
    TExpandComboBox* cbbKS;
    QPushButton *cxButtonRefresh, *SpeedButton1, *cxButton2, *cxButton4, *cxButtonSX, *btnCZ, *btnTC;
    QLineEdit *edtLocTXM, *cxTextEditYY;
    TDBGridEh *DBGridEhKD, *DBGridEhTYKD, *DBGridEhTYCX, *DBGridEhTYCXMX;
    Query *QueryKD, *QueryTYKD, *QueryTYCX, *QueryTYCXMX;

    void BuildReturnTree(const QString& mode, const QString& key);
    void LoadDispensedAdmixtures();
    void LoadReturnableLines();
    // Mode "0" ticks all, "1" clears all, "2" sets the record's bag to the opposite of the record's tick.
    void SetLineTicks(const QString& mode, int record = -1);
    void LoadAdmixtureReturns();
    void LabelScanned();
    void cxButton4Click();
    void btnCZClick();
    void TreeClick();
    void ChooseInpatient() override;
    void ReadCard() override;
    void ClearSearch() override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    // Set-up steps of the constructor.
    void BuildOrderPage();
    void BuildQueryPage();
    void ConnectSignals();

    bool OrderPage() const;
    // The query tab's date condition on yf_yzypsq a by its date kind (:KSRQ00 to :JSRQ00).
    Sql QueryDateCondition() const;
    void OpenLines(const Sql& condition, const QVariantMap& params);
    bool writingTicks_ = false;
    bool scrollHandlerOn_ = true;
};
