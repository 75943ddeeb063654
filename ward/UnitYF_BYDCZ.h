#pragma once
// The unit-dose sheet re-make window ("摆药单重制"): the pharmacy's sheets of a date range by ward or of one
// patient, their lines, the reprints of one or several sheets with the print counter, the labels, and
// the line actions (decoction fee, packing machine, granule and decoction interfaces, treatment record).

#include "uBaseDLLForm.h"
#include "uSheetRemake.h"

#include <QPointer>

class QCheckBox;
class QDateEdit;
class QPushButton;
class Query;
class TExpandComboBox;
class TInputEditBDE;
class TTreeView;
class TcxGridDBBandedTableView;

class TfrmYF_BYDCZ : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BYDCZ(QWidget* parent = nullptr);

    // A tree node: caption, ward number ("0" for the root), "0", "0", level ("1" root, "2" ward).
    struct TNodeBYDHInfo
    {
        QString Caption, BMBH00, A = QStringLiteral("0"), B = QStringLiteral("0"), Level;
    };

    QDateEdit *cxKSRQ, *cxJSRQ;
    QPushButton *btnRefresh, *btnCZ, *btnYL, *btnDDCZ, *btnDDYL, *btnZY, *btnQX, *btnGL, *btnHY, *btnXX, *btnTC;
    QCheckBox* cbZD; // 整单
    TTreeView* cxtwBYD;
    TInputEditBDE* IEdtBQ;
    TcxGridDBBandedTableView *cxGridBYD, *cxGridBYDMX;
    Query *qryBYD, *qryBYDMX;
    QCheckBox *cbHZ, *cbMX, *cbLSH, *cbJP, *cbDJ;
    TExpandComboBox* cbbDYPX;
    QPushButton *btnTJYF, *btnSJYF, *btnGBYJ, *btnQCFFS, *btnDJCFFS, *btnZLJL, *btnYPBQ, *btnEWM, *btnQXQQ;

    // Window state.
    QString PharmacyKind;
    bool PerPatient = false;
    QString AdmixtureSets = QStringLiteral("0"); // GLBYTJID_JP
    QString DecoctionSwitch = QStringLiteral("0"); // GLDJCF
    QString PatientMode = QStringLiteral("0");
    QString PatientStay;
    // Where the window prints and which outside systems it reaches; tests replace them.
    TSheetRemakeOutside Outside = TSheetRemakeOutside::Default();

    void RefreshClick();
    void BuildWardTree();
    // The pharmacy as root and under it the wards with sheets by the filter, "name (count)"; the first ward
    // chosen, else the root.
    static void FillWardTree(TTreeView* tree, const TRemakeFilter& filter);
    void LoadSheetList();
    void LoadLines();
    void ReprintSheet(const QString& mode);
    void ReprintTickedSheets(const QString& mode);
    void SetPatientMode(const QString& stayId);
    void btnZYClick();
    void btnQXClick();
    void btnQXQQClick();
    void ToggleCurrentSheet();
    void btnYPBQClick();
    void btnEWMClick();
    void btnTJYFClick();
    void btnSJYFClick();
    void btnGBYJClick();
    void btnQCFFSClick();
    void btnDJCFFSClick();
    void btnZLJLClick();
    void SetLineButtons();

protected:
    void FormShow() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

private:
    // Set-up steps of the constructor.
    void BuildGrids();
    void LayOut();
    void ConnectSignals();

    bool SheetsOpen() const;
    bool LinesOpen() const;
    QString Date(int which) const;
    TRemakeFilter Filter() const;
    TRemakeSheet CurrentSheet() const;
    TReprintChoice Choice(const QString& mode) const;
    QStringList TickedLines() const;
    // Charges ("1") or refunds ("2") the decoction fee of an order, and shows the outcome; the fee buttons follow.
    void RunFeeStep(const QString& opFlag, const QString& order);

    QPointer<TcxGridDBBandedTableView> lastGrid_;
    bool ticking_ = false;
};
