// The dispensing window's side functions: the review menu of "审核(&S)" (screening, review, send-back),
// the line flags of "疑退(&B)", the links to laboratory results, treatment records and application
// forms, the certificate QR login, and the preparer's certificate login.

#include "UnitYF_MZCFFY.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "uCAManager.h"
#include "uCAlogin.h"
#include "uCardPatient.h"
#include "uCardReading.h"
#include "uHostBrowser.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPatientRecordViewer.h"
#include "uPrescriptionReview.h"
#include "uPubFunction.h"
#include "uWZTJK.h"
#include "uYFPubFunction.h"
#include "ufrmCommonHTMLZSY.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QUrl>

#include <array>

using namespace Qt::StringLiterals;

void TfrmYF_MZCFFY::SetUpReview()
{
    // The menu comes up beside the mouse, not under the button.
    btnFYSH->setMenu(nullptr);
    btnFYSH->setPopupMode(QToolButton::DelayedPopup);
    connect(btnFYSH, &QToolButton::clicked, this, Guarded([this] { btnFYSHClick(); }));
    connect(N1, &QAction::triggered, this, Guarded([this] { N1Click(); }));
    connect(N2, &QAction::triggered, this, Guarded([this] { N2Click(); }));
    connect(N3, &QAction::triggered, this, Guarded([this] { N3Click(); }));
    connect(BtnBack, &QToolButton::clicked, this, Guarded([this] { BtnBackClick(); }));
    connect(btnLIS, &QToolButton::clicked, this, Guarded([this] { btnLISClick(); }));
    connect(btnZLXX, &QToolButton::clicked, this, Guarded([this] { btnZLXXClick(); }));
    connect(btnDZSQD, &QToolButton::clicked, this, Guarded([this] { btnDZSQDClick(); }));
    connect(btnScan, &QToolButton::clicked, this, Guarded([this] { btnScanClick(); }));
    connect(IEdt_pfr, &QLineEdit::returnPressed, this, Guarded([this] { IEdt_pfrKeyPress(); }));

    SetUpLineFlagColumn(dbgCFMX);
}

// DispensePrescriptions resets DispenseAllMode on every way out, so a menu choice made after a
// 全部发药 run does not inherit that run's mode.
QString TfrmYF_MZCFFY::ReviewPrescriptionList()
{
    return ChosenPrescriptionList(dbgMZCF, DispenseAllMode);
}

// Brings the window up to date in one of three ways. With YF_SFARQXZCFFY at its default "N" the
// current patient is loaded again with kind "0"; with another value the waiting queue is refreshed
// if its panel is visible, and otherwise the refresh button's handler runs.
void TfrmYF_MZCFFY::ReloadAfterReview()
{
    if (GetSysParam(u"YF_SFARQXZCFFY"_s, u"N"_s) == u"N"_s) {
        CollectReminderShown = false;
        LoadPatientPrescriptions(CurrentPatientId, u"0"_s);
    } else if (cxgbDFYList->isVisible()) {
        RefreshDispensingQueue();
    } else {
        TBtRefreshClick();
    }
}

void TfrmYF_MZCFFY::btnFYSHClick()
{
    pmYPCL->popup(QCursor::pos() - QPoint(40, 0));
}

void TfrmYF_MZCFFY::N1Click()
{
    if (ScreenChosenPrescriptions(ReviewPrescriptionList(), dbgMZCF))
        ReloadAfterReview();
}

// An empty list ends here with neither a write nor a reload. N1Click and N3Click pass the list on
// unchecked and reload only when their helper returns true.
void TfrmYF_MZCFFY::N2Click()
{
    const QString list = ReviewPrescriptionList();
    if (list.isEmpty())
        return;
    MarkPrescriptionsReviewed(SplitPrescriptionList(list), CurOperatorNo);
    ReloadAfterReview();
}

void TfrmYF_MZCFFY::N3Click()
{
    if (OfferSendBack(ReviewPrescriptionList(), dbgMZCF))
        ReloadAfterReview();
}

// Works as a two-state switch whose state is the button's own caption: 疑退(&B) starts flagging,
// 确认(&B) saves and ends it. The caption compared here and the one set below have to stay
// identical, or the second click would start a new round instead of saving.
void TfrmYF_MZCFFY::BtnBackClick()
{
    if (BtnBack->text() == u"确认(&B)"_s) {
        // Each button gets back the state it had, so one that was disabled before the flagging
        // stays disabled.
        for (auto it = enabledBeforeLineFlags_.cbegin(); it != enabledBeforeLineFlags_.cend(); ++it)
            it.key()->setEnabled(it.value());
        enabledBeforeLineFlags_.clear();
        BtnBack->setText(u"疑退(&B)"_s);
        dbgCFMX->SetEditable(false);
        // The flags are saved while the dataset is still in cached mode; the mode is switched off
        // only after that.
        SaveLineFlags(QueryCFMX);
        QueryCFMX->SetCachedUpdates(false);
        return;
    }

    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    // A patient found by an IC card must still be the one in the reader.
    if (HealthCardOrderNo.isEmpty() && CardWasRead
        && !CardPatientMatches(QueryMZCF->FieldByName(u"BRID00"_s).AsString()))
        return;
    enabledBeforeLineFlags_.clear();
    for (QToolButton* button : ToolBar1->findChildren<QToolButton*>()) {
        // BtnBack is left out because the flagging is ended by clicking it again.
        if (button == BtnBack)
            continue;
        enabledBeforeLineFlags_.insert(button, button->isEnabled());
        button->setEnabled(false);
    }
    BtnBack->setText(u"确认(&B)"_s);
    // Cached mode goes on before the grid becomes editable, so that flags typed from here on wait
    // in the dataset for the confirming click.
    QueryCFMX->SetCachedUpdates(true);
    dbgCFMX->SetEditable(true);
    dbgCFMX->setFocus();
    dbgCFMX->SetCol(dbgCFMX->ColumnIndexOfField(u"THBZ00"_s));
    if (QueryCFMX->Active() && !QueryCFMX->IsEmpty())
        QueryCFMX->Edit();
}

void TfrmYF_MZCFFY::btnLISClick()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    ShowRegistrationLisResults(QueryMZCF->FieldByName(u"GHH000"_s).AsString());
}

void TfrmYF_MZCFFY::btnZLXXClick()
{
    ShowPatientRecords(QueryMZCF, YJ_Medicalinfo);
}

void TfrmYF_MZCFFY::ShowTreatmentRecords(const QString& patientId)
{
    ShowTreatmentRecordsOf(patientId);
}

void TfrmYF_MZCFFY::btnDZSQDClick()
{
    if (ApplicationFormMode != u"K"_s)
        return;
    ShowApplicationForm(QueryMZCF, this);
}

void TfrmYF_MZCFFY::btnScanClick()
{
    ScanCertificateLogin();
}

void TfrmYF_MZCFFY::IEdt_pfrKeyPress()
{
    if (DoctorCASignRequired != u"Y"_s)
        return;
    // value(2) yields an empty text when the lookup holds fewer than three values, so an unchosen
    // preparer ends in the warning. The card number is kept in PreparerCardNo before the login is
    // tried; DispensePrescriptions hands it to the run's settings.
    const QString cardNo = IEdt_pfr->ResultValues.value(2).trimmed();
    if (cardNo.isEmpty()) {
        ShowWarn(u"没有选中审核人！"_s);
        return;
    }
    PreparerCardNo = cardNo;
    // The modal login is the fallback, shown only when the QR code login returns false.
    if (LoginDoctorCAByQrCode(cardNo))
        return;
    TfrmCAlogin login(window());
    login.SetUserCode(CurOperatorCode);
    login.ShowModal();
}
