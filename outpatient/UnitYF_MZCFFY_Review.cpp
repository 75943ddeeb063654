// The dispensing window's side functions: the review menu of "审核(&S)" (screening, review, send-back),
// the line flags of "疑退(&B)", the links to laboratory results, treatment records and application
// forms, the certificate QR login, and the preparer's certificate login.

#include "UnitYF_MZCFFY.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "uCAManager.h"
#include "uCAlogin.h"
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

namespace {

const QString reviewDictionary = u"电子病历与电子申请单配置"_s;

QString UrlValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Whether the ","-list holds the item, both trimmed.
bool ListHoldsItem(const QString& list, const QString& item)
{
    for (const QString& entry : list.split(u','))
        if (entry.trimmed() == item.trimmed())
            return true;
    return false;
}

} // namespace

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

    // Only the line flag is ever edited in the line grid.
    SetUpLineFlagColumn(dbgCFMX);
    for (TGridColumn* column : dbgCFMX->Columns())
        column->ReadOnly = column->FieldName() != u"THBZ00"_s;
}

QString TfrmYF_MZCFFY::ReviewPrescriptionList()
{
    return ChosenPrescriptionList(dbgMZCF, DispenseAllMode);
}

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

void TfrmYF_MZCFFY::BtnBackClick()
{
    if (BtnBack->text() == u"确认(&B)"_s) {
        for (auto it = enabledBeforeLineFlags_.cbegin(); it != enabledBeforeLineFlags_.cend(); ++it)
            it.key()->setEnabled(it.value());
        enabledBeforeLineFlags_.clear();
        BtnBack->setText(u"疑退(&B)"_s);
        dbgCFMX->SetEditable(false);
        SaveLineFlags(QueryCFMX);
        QueryCFMX->SetCachedUpdates(false);
        return;
    }

    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    // A patient found by an IC card must still be the one in the reader.
    if (HealthCardOrderNo.isEmpty() && CardWasRead) {
        QString cardNo, patientId, cardFaceNo;
        int staffNo = 0;
        if (!ReadICCardInfo(u"1"_s, cardNo, staffNo, patientId, cardFaceNo, false, QString()))
            return;
    }
    enabledBeforeLineFlags_.clear();
    for (QToolButton* button : ToolBar1->findChildren<QToolButton*>()) {
        if (button == BtnBack)
            continue;
        enabledBeforeLineFlags_.insert(button, button->isEnabled());
        button->setEnabled(false);
    }
    BtnBack->setText(u"确认(&B)"_s);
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
    std::array<QString, 11> texts;
    texts[1] = u"0"_s;
    texts[2] = QString::number(CurOperatorNo);
    texts[8] = QueryMZCF->FieldByName(u"GHH000"_s).AsString();
    texts[9] = u"0"_s;
    ShowLisResults(0, texts, false);
}

void TfrmYF_MZCFFY::btnZLXXClick()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    const QString patient = QueryMZCF->FieldByName(u"BRID00"_s).AsString().trimmed();
    if (YJ_Medicalinfo != u"K"_s) {
        ShowTreatmentRecords(patient);
        return;
    }
    bool number = false;
    const double id = patient.toDouble(&number);
    ShowPatientRecordViewer(QueryMZCF, QString(), number ? id : -1, 0);
}

void TfrmYF_MZCFFY::ShowTreatmentRecords(const QString& patientId)
{
    const QString address = GetSysParam(u"SQSF_ZLJLDZ"_s, u"N"_s).trimmed();
    const QString viewer = GetDelimitedItem(GetSysParam(u"YJ_Medicalinfo"_s, u"N|0"_s), u"|"_s, 2, u"0"_s);
    if (address == u"N"_s && viewer != u"4"_s) {
        ShowMsg(u"诊疗记录信息未配置正确"_s);
        return;
    }
    if (viewer == u"4"_s) {
        ShowPatientRecordViewer(nullptr, QString(), patientId.toDouble(), 0);
        return;
    }
    // Only a web address is ever opened: a configured file or program is not run.
    if (GetDelimitedItem(GetSysParam(u"YF_ZYBYSFSXZLJL"_s, u"Y,0"_s), u","_s, 2, u"0"_s) != u"1"_s) {
        if (!OpenUrlWithDefaultHandler(address + UrlValue(patientId)))
            ShowMsg(u"诊疗记录信息未配置正确"_s);
        return;
    }
    const QString url = address + u"?patient_index_id="_s + UrlValue(patientId)
        + u"&patient_index_type=id&staff="_s + UrlValue(CurOperatorCode) + u"&dept="_s
        + QString::number(CurDeptNo) + u"&sys=his"_s;
    if (!IsWebUrl(url)) {
        ShowMsg(u"诊疗记录信息未配置正确"_s);
        return;
    }
    OpenUrlInHostBrowser(url, QString());
}

void TfrmYF_MZCFFY::btnDZSQDClick()
{
    if (ApplicationFormMode != u"K"_s || !QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    if (QueryMZCF->FieldByName(u"MZZYBZ"_s).AsString() != u"0"_s)
        return;
    const QString department = QueryMZCF->FieldByName(u"KDKSBH"_s).AsString();
    const QString registration = UrlValue(QueryMZCF->FieldByName(u"ZYHGHH"_s).AsString());
    const QString patient = UrlValue(QueryMZCF->FieldByName(u"BRID00"_s).AsString());
    QString url;
    if (!ListHoldsItem(GetDictValue(reviewDictionary, u"KDKSWJZKS"_s, QString()), department))
        url = GetDictValue(reviewDictionary, u"MZDZSQD_URL"_s, QString()).trimmed()
            + u"module=outpord&action=ExamOrder&method=getExamOpenXmlMain&registerSN="_s + registration
            + u"&isTPL=Y"_s;
    else
        url = GetDictValue(reviewDictionary, u"JZDZSQD_URL"_s, QString()).trimmed()
            + u"module=outpord&action=ExamOrder&method=getExamOpenXmlMain&pid="_s + patient + u"&registerSN="_s
            + registration + u"&isTPL=Y"_s;
    TfrmCommonHTMLZSY viewer(window());
    viewer.setWindowTitle(u"电子申请单"_s);
    if (!viewer.Navigate(url)) {
        ShowMsg(u"电子申请单信息未配置正确"_s);
        return;
    }
    viewer.ShowModal();
}

void TfrmYF_MZCFFY::btnScanClick()
{
    TgtCAManager* manager = TheCAManager();
    if (!manager->ShowQrLoginWindow())
        return;
    if (manager->VendorCode != u"YWX"_s) {
        manager->GetSignPicture();
        return;
    }
    const int user = manager->CurrentUser;
    if (manager->GetGrantResultByOpenId(user) && user >= 0 && user < CAUserList.size()
        && CAUserList.at(user).GrantStep == 0)
        manager->RequestSign(user);
}

void TfrmYF_MZCFFY::IEdt_pfrKeyPress()
{
    if (DoctorCASignRequired != u"Y"_s)
        return;
    const QString cardNo = IEdt_pfr->ResultValues.value(2).trimmed();
    if (cardNo.isEmpty()) {
        ShowWarn(u"没有选中审核人！"_s);
        return;
    }
    PreparerCardNo = cardNo;
    if (LoginDoctorCAByQrCode(cardNo))
        return;
    TfrmCAlogin login(window());
    login.SetUserCode(CurOperatorCode);
    login.ShowModal();
}
