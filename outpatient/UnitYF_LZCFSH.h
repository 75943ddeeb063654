#pragma once
// Review of circulated outpatient prescriptions (WGCFBZ '2') of this pharmacy: the list and its
// searches, card reading, the pre-check with the prescription original handed to the general service
// platform or to the insurance platform, revocation, the use query and the insurance sign-in.

#include "uBaseDLLForm.h"

#include <QList>
#include <QPair>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QSpinBox;
class QToolButton;
class Query;
class TDBNavigator;
class TBaseHisGatewayInteface;
class TDBGridEh;
class TTimer;
class TUserMaskEdit;
struct TInsuranceVisit;

class TfrmYF_LZCFSH : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_LZCFSH(QWidget* parent = nullptr);
    ~TfrmYF_LZCFSH() override;

    QToolButton* btnReadCARD;
    QToolButton* btnElectricCard;
    QToolButton* TBtnReadCard;
    QToolButton* TBtnAdd;
    QToolButton* btnCancel;
    QToolButton* btnUsedStas;
    QToolButton* btnYBQD;
    QToolButton* btnFilter;
    QToolButton* TBtnPrint;
    QToolButton* BtnSelect;
    TDBNavigator* DBNav; // over the prescription list
    QToolButton* TBtnExit;
    QLineEdit* EdtBLH;
    QLineEdit* EdtGHH;
    TUserMaskEdit* UEdtCFH;
    QDateEdit* dtpFrom;
    QDateEdit* dtpEnd;
    QCheckBox* ck_Refresh;
    QSpinBox* cxSpinEdit1;
    QWidget* panelSFRZLX;
    QComboBox* cxcbbSFRZLX;
    TDBGridEh* DBGridEh2;
    TDBGridEh* DBGridEh1;
    Query* QueryMZCF;
    Query* QueryCFMX;
    TTimer* Timer1;
    QMenu* pmPrint;
    QAction* miPrintPrescription;
    QAction* miPreviewPrescription;
    QAction* miDesignPrescription;
    QMenu* pm1;
    QAction* miRestore;

    int ActiveGrid = 0; // 1 the prescriptions, 2 their lines
    int PrintChoice = 0; // 1 print, 2 preview, 3 design
    QString CardKind = QStringLiteral("1"); // "1" card, "2" electronic health card
    std::unique_ptr<TBaseHisGatewayInteface> Gateway;
    QString CertType, CertNo; // the patient's insurance certificate from the last card read
    QString LastPatientId;
    int LastSearchMode = 0;

    // Mode 0: by the name in EdtBLH; 1: by registration number; 2 and 3: by patient id; 4: by
    // prescription number. Always this pharmacy's prescriptions entered between the two dates.
    void LoadPrescriptions(const QString& value, int mode);
    // Button states and captions by the current prescription's CFZTBZ.
    void UpdateButtons();

    void QueryClick();
    void RegistrationNoEntered();
    void PrescriptionNoEntered();
    void ReadCardClick();
    void ElectricCardClick();
    void TBtnAddClick();
    void btnCancelClick();
    void btnUsedStasClick();
    void btnYBQDClick();
    void FilterClick();
    void RestoreFilterClick();
    void PrintOriginalClick();
    void PrintPrescriptionMenu(int choice);
    void AutoRefreshChanged();

    // True when the file was read and stored in PDF000 and committed.
    bool StorePrescriptionPdf(const QString& number);
    bool UploadPdfToGateway(const QString& number);

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's parts: the toolbar, the search row, the two grids over their queries, the handlers.
    QWidget* CreateToolbar(QWidget* panel);
    QWidget* CreateSearchPanel(QWidget* panel);
    QWidget* CreateGrids(QWidget* panel);
    void ConnectHandlers();
    bool InsuranceMode() const;
    bool HasRows() const;
    QString Current(const QString& field) const;
    TInsuranceVisit CurrentVisit() const;
    void ReopenLines();
    void ReopenAndLocate(const QString& number);
    void Log(const QString& number, const QString& text);
    // The prescription number and the further tags to the platform's scene, logged as sending; a refusal is
    // logged after failed and shown (false).
    bool SendToPlatform(const QString& scene, const QString& number, const QList<QPair<QString, QString>>& tags,
        const QString& sending, const QString& failed);
    void ClearCertificate();
    void AskPlatformStates();
    void OpenPrescriptionList(const QString& value, int mode);
    void PatientSwiped();
    QString listValue_;
    int listMode_ = 0;
    bool closing_ = false;
};

// The circulated-prescription review's folder of prescription originals: login.ini [YF] LZCFPDFML, a
// folder below the host program unless absolute; default "流转处方PDF". Without a trailing separator.
QString CirculatedPdfFolder();
