/*
 * Works on the current row of a prescription list and on its lines, deciding from the state in
 * CFZT00 what may be done: '4' waits for review, '0' is reviewed, '1' is charged. The handlers
 * check card, row and state first, leave the write to a helper and reload the list after success.
 * EditingFlags is the one mode kept between clicks: BtnBackClick turns it on to mark lines and off
 * to store the marks, with the other toolbar buttons disabled in between.
 */
#include "UnitYF_MZCFXG.h"

#include "DataGrid.h"
#include "Database.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPrescriptionStylePrint.h"
#include "uPrescriptionTextSlips.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QAbstractButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_MZCFXG = RegisterForm<TfrmYF_MZCFXG>();

} // namespace

// The condition handed to the base starts with "and" and uses the alias C, so it only fits behind
// an existing where clause over a table with that alias.
TfrmYF_MZCFXG::TfrmYF_MZCFXG(QWidget* parent)
    : TPrescriptionMaintenanceForm(parent, u" and C.CFXZ00 = '0'"_sql)
{
    setWindowTitle(u"门诊处方修改"_s);

    TBtnAdd->hide(); // the host's control rights may show it
    TBtnDelete = MakeToolButton(ToolBar1, u"TBtnDelete"_s, TToolButtonKind::Delete);
    BtnConfirm = MakeTextButton(ToolBar1, u"BtnConfirm"_s, u"审核(&Q)"_s);
    BtnBack = MakeTextButton(ToolBar1, u"BtnBack"_s, u"疑退(&B)"_s);
    BtnBack->setToolTip(u"错误退回|在状态栏选择退回原因"_s);
    TBtnPrint->hide();
    PlaceToolButtons({TBtnReadCard, TBtnAdd, TBtnEdit, TBtnDelete, TBtnRevoke, BtnConfirm, BtnBack, TBtnLocate,
        BtnRefresh, btnFilter, TBtnPrint, TBtnExit});

    BuildPrescriptionListColumns(DBGridEh2, QueryCF00);
    DBGridEh2->SetStripes(true);
    BuildPrescriptionLineColumns(DBGridEh1, QueryCFMX, true);

    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(BtnConfirm, &QToolButton::clicked, this, Guarded([this] { BtnConfirmClick(); }));
    connect(BtnBack, &QToolButton::clicked, this, Guarded([this] { BtnBackClick(); }));
}

void TfrmYF_MZCFXG::FormShow()
{
    TPrescriptionMaintenanceForm::FormShow();
    // The same parameter decides in TBtnEditClick whether prescriptions entered outside the
    // pharmacy may be edited: '3' hides this column and lifts that limit.
    DBGridEh2->ColumnByField(u"YSXM00"_s)->SetVisible(GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) != u"3"_s);
}

// Writes

void TfrmYF_MZCFXG::TBtnAddClick()
{
    if (!ChargedRowToDispense())
        return;
    // Classes '0', '1' and '2' each have their own fee code and name; for another class both stay
    // empty and are passed on that way.
    const QString drugClass = Current(u"YPDLBH"_s).trimmed();
    QString feeCode, feeName;
    if (drugClass == u"0"_s) {
        feeCode = DrugClassFeeCode0;
        feeName = DrugClassFeeName0;
    } else if (drugClass == u"1"_s) {
        feeCode = DrugClassFeeCode1;
        feeName = DrugClassFeeName1;
    } else if (drugClass == u"2"_s) {
        feeCode = DrugClassFeeCode2;
        feeName = DrugClassFeeName2;
    }
    const QString number = Current(u"CFLSH0"_s);
    QString failure;
    // A refusal comes back as text and is shown below. Only a lost connection is handled here,
    // without a success message or reload; other database errors go on to the caller.
    try {
        failure = DispenseChargedPrescription(number, feeCode, feeName);
    } catch (const DbError& e) {
        if (!IsConnectionLost(e))
            throw;
        ShowConnectionLost(e);
        return;
    }
    if (!failure.isEmpty()) {
        ShowErrorDetail(u"错误"_s, failure);
        return;
    }
    ShowMsg(u"发药成功!"_s);
    if (GetUserParam(u"YF_PrintMZCF"_s, u"N"_s) == u"Y"_s) {
        if (Setting_YF_MZCFSFTD == u"Y"_s)
            PrintOutpatientPrescriptionOnForm(number, u"0"_s, u"0"_s, u"1"_s);
        else
            PrintOutpatientPrescriptionText(number, u"0"_s, u"0"_s, u"1"_s);
    }
    BtnRefreshClick();
}

void TfrmYF_MZCFXG::TBtnEditClick()
{
    if (!UnchargedRowToEdit())
        return;
    if (Current(u"CFSRBZ"_s).trimmed() != u"1"_s && GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) != u"3"_s) {
        ShowWarning(u"非药房输入的处方,药房不能修改!"_s);
        return;
    }
    // An empty registration number and '0' both count as none: '0' opens TfrmYF_MZLSCFGJ, while
    // '1234' opens TfrmYF_MZCFGJ.
    const QString registration = Current(u"GHH000"_s).trimmed();
    const QString pricingClass
        = registration.isEmpty() || registration == u"0"_s ? u"TfrmYF_MZLSCFGJ"_s : u"TfrmYF_MZCFGJ"_s;
    // The number typed, Enter, then its edit button.
    TBaseDLLForm* pricing = OpenCurrentInPricingWindow(pricingClass);
    if (!pricing)
        return;
    if (auto* edit = pricing->findChild<QAbstractButton*>(u"TBtnEdit"_s))
        edit->click();
}

void TfrmYF_MZCFXG::TBtnRevokeClick()
{
    if (!CardCheckBeforeWrite() || ListEmpty())
        return;
    // For voiding, only state '1' is passed as charged. Deletion is stricter and passes everything
    // except '0' and '4', so a row in '5' counts as charged there but not here.
    if (!MayVoidOrDeleteCharged(Current(u"CFZT00"_s).trimmed() == u"1"_s, u"作废"_s)
        || !MayVoidOrDeleteEntered(QueryCF00->FieldByName(u"CFZJE0"_s).AsFloat(), Current(u"CFSRBZ"_s), u"作废"_s))
        return;
    VoidCurrent();
}

void TfrmYF_MZCFXG::TBtnDeleteClick()
{
    if (!CardCheckBeforeWrite() || ListEmpty())
        return;
    const QString state = Current(u"CFZT00"_s).trimmed();
    if (!MayVoidOrDeleteCharged(state != u"0"_s && state != u"4"_s, u"删除"_s)
        || !MayVoidOrDeleteEntered(QueryCF00->FieldByName(u"CFZJE0"_s).AsFloat(), Current(u"CFSRBZ"_s), u"删除"_s))
        return;
    // BCCFH0 goes along with the number, trimmed, so a row without a source prescription passes an
    // empty text. The list is reloaded only when the write is reported as done.
    if (ShowGuardedWrite(DeleteGivingBack(Current(u"CFLSH0"_s), Current(u"BCCFH0"_s).trimmed()), u"处方已成功删除!"_s))
        BtnRefreshClick();
}

void TfrmYF_MZCFXG::BtnConfirmClick()
{
    // The period is read before the review because the notice at the end searches the same dates.
    QString start, end;
    PeriodTexts(start, end);
    QString cardPatient;
    if (!CardStillRead(cardPatient))
        return;
    if (ListEmpty())
        return;
    const QString state = Current(u"CFZT00"_s).trimmed();
    if (state == u"1"_s) {
        ShowError(u"该处方已记账,不能再审核."_s);
        return;
    }
    if (state == u"0"_s) {
        ShowError(u"该处方已审核,不能再审核."_s);
        return;
    }
    // Both values are taken from the row now, since the refresh after a successful review reloads
    // the list and the current row may then be another one.
    const QString patient = Current(u"BRID00"_s);
    const QString number = Current(u"CFLSH0"_s);
    const TReviewedPrescription reviewed = ReviewWaitingPrescription(number);
    if (reviewed.Outcome == TGuardedWrite::Done) {
        ShowMsg(u"处方已成功审核."_s);
        PrintAfterReview(number, reviewed.DrugClass, reviewed.Decoctions);
        BtnRefreshClick();
    }
    // Reached whatever the outcome of the review, so the patient's waiting prescriptions are
    // announced even when this one was not approved.
    ShowPendingReviewNotice(patient, start, end);
}

void TfrmYF_MZCFXG::PrintAfterReview(const QString& number, const QString& drugClass, int decoctions)
{
    if (GetSysParam(u"YF_BDYCFFB"_s, u"N"_s) == u"N"_s)
        return;
    const QString mode = Setting_YF_MZCFSFTD;
    // Only the first character of the drug class is used, and '0' stands in for an empty one,
    // which at(0) could not read.
    TStylePrintJob job {number, u'0', u'0', drugClass.isEmpty() ? u'0' : drugClass.at(0), decoctions, 1};
    PrintOutpatientPrescriptionByStyle(mode, job);
    // The second copy is offered in style '6' only and reuses the job with nothing but CopyNo
    // changed.
    if (mode == u"6"_s && SecondPrescriptionCopyAsked()) {
        job.CopyNo = 2;
        PrintOutpatientPrescriptionByStyle(mode, job);
    }
}

// Names each pharmacy where the patient has prescriptions in state '4' within the period, both
// ends included, and stays silent when there are none.
void TfrmYF_MZCFXG::ShowPendingReviewNotice(const QString& patientId, const QString& start, const QString& end)
{
    if (patientId.trimmed().isEmpty())
        return;
    auto pharmacies = OpenNewQuery(u"select distinct trim(M.BMMC00) BMMC00 from YF_MZCF00 C"
                                   u" join BM_BMBM00 M on M.BMBH00 = C.YFBMBH where C.BRID00 = :BRID00"
                                   u" and C.SRRQ00 between :KSRQ00 and :JSRQ00 and C.CFZT00 in ('4')"
                                   u" order by 1"_sql,
        {{u"BRID00"_s, patientId}, {u"KSRQ00"_s, start}, {u"JSRQ00"_s, end}});
    QString names;
    // A single name is shown bare, while several each get a trailing comma: A and B give "A,B,".
    // With no rows the loop adds nothing and the text stays empty.
    if (pharmacies->RecordCount() == 1) {
        names = pharmacies->FieldByName(u"BMMC00"_s).AsString();
    } else {
        for (pharmacies->First(); !pharmacies->Eof(); pharmacies->Next())
            names += pharmacies->FieldByName(u"BMMC00"_s).AsString() + u","_s;
    }
    if (!names.isEmpty())
        ShowMsg(u"该病人在:'"_s + names + u"'还有处方未审核，请提醒病人及时审核."_s);
}

// One button serves both halves: the first click opens the lines for marking, the second posts and
// stores the marks. The card check precedes both, so when it fails on the second click the mode
// stays on and nothing is stored.
void TfrmYF_MZCFXG::BtnBackClick()
{
    if (!CardCheckBeforeWrite() || ListEmpty())
        return;
    EditingFlags = !EditingFlags;
    // The button itself is left out, as it is the way to end the editing.
    for (QToolButton* b : ToolBar1->findChildren<QToolButton*>())
        if (b != BtnBack)
            b->setEnabled(!EditingFlags);
    DBGridEh1->SetEditable(EditingFlags);
    if (EditingFlags) {
        DBGridEh1->setFocus();
        DBGridEh1->SetCol(0);
        if (QueryCFMX->Active() && !QueryCFMX->IsEmpty())
            QueryCFMX->Edit();
        BtnBack->setText(u"确认(&B)"_s);
        return;
    }
    BtnBack->setText(u"疑退(&B)"_s);
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    // A mark just typed may still sit in the open edit; posting it first lets the loop below read
    // it from the record.
    if (QueryCFMX->GetState() != Query::State::Browse)
        QueryCFMX->Post();
    QList<TLineFlag> flags;
    const int thbz = QueryCFMX->FieldIndex(u"THBZ00"_s);
    const int cfid = QueryCFMX->FieldIndex(u"CFID00"_s);
    // The flags of all lines are collected, not just the changed ones, each paired with its
    // CFID00, and written in one call for the prescription.
    for (int record = 0; record < QueryCFMX->RecordCount(); ++record)
        flags.append({QueryCFMX->AsStringAt(record, cfid), QueryCFMX->AsStringAt(record, thbz)});
    if (!WriteDoubtfulReturnFlags(Current(u"CFLSH0"_s), flags))
        ShowError(u"修改标志时出错."_s);
}

void TfrmYF_MZCFXG::TBtnPrintClick()
{
    ReprintCurrent(u"0"_s);
}
