// The dispensing run of the narcotic dispensing window: the checks before anything of the run is written,
// the line corrections, the dispenser or checker, the prepaid card and the service fee, then each ticked
// prescription on its own (batch, checker, narcotic number, deposit, dispensing, signature, prints).

#include "UnitYF_MZDMCFFY.h"

#include "DataGrid.h"
#include "InputEditBDE.h"
#include "UnitYF_UserCheck.h"
#include "uCAManager.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uKVBPTJKManager.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPubFunction.h"
#include "uRunProgress.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QDateTime>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QString TextOf(Query& q, const QString& field)
{
    return q.Active() && !q.IsEmpty() ? q.FieldByName(field).AsString() : QString();
}

} // namespace

QString TfrmYF_MZDMCFFY::RunSiteFormat() const
{
    return OralSlipPrintStyle; // the site format code, a module setting
}

QString TfrmYF_MZDMCFFY::RunPreparerNo() const
{
    return IEdt_pfr->ResultValues.value(1).trimmed();
}

bool TfrmYF_MZDMCFFY::RunCardChecksPass()
{
    // A health card read with an order number stands for the card.
    if (!HealthCardOrderNo.isEmpty())
        return true;
    if (CardWasRead) {
        // The card is read again as it was read for the list: a health card as a health card.
        const QString parameter =
            MakeTag(MakeTag(QString(), u"DKLX00"_s, ReadKind == u"2"_s ? u"2"_s : u"1"_s), u"SFDDAJ"_s, u"1"_s);
        QString cardNo, cardPatient, faceNo;
        int staffNo = 0;
        if (!ReadICCardInfo(u"1"_s, cardNo, staffNo, cardPatient, faceNo, false, parameter))
            return false;
        if (cardPatient.trimmed() != TextOf(*QueryMZCF, u"BRID00"_s).trimmed()) {
            ShowWarning(u"发药病人与卡病人不一致,请重新读卡!"_s);
            return false;
        }
    }
    const QString state = TextOf(*QueryMZCF, u"CFZT00"_s);
    if ((state == u"0"_s || state == u"4"_s) && !CardWasRead && ReadMode != 3
        && GetSysParam(u"YF_FKCFJZ_SFC"_s, u"Y"_s) == u"Y"_s) {
        ShowWarning(u"非读卡发药,请先到收费处记账"_s);
        return false;
    }
    return true;
}

bool TfrmYF_MZDMCFFY::RunPrescriptionChecksPass(const QStringList& numbers, QStringList& registrations)
{
    const bool askOlder = GetSysParam(u"YF_CFFYSFTSFJRCF"_s, u"N"_s) == u"Y"_s;
    const bool reviewRequired = GetSysParam(u"YF_YFSFSHGNXZ"_s, u"N"_s) == u"Y"_s;
    const QString today = DateToYYYYMMDDText(QDateTime::currentDateTime());
    for (const QString& no : numbers) {
        auto rx = OpenNewQuery(u"SELECT CFZT00,GHH000,GHID00,nvl(instr(BZ0000,'*'),0) BZ0000,nvl(SHBZ00,'N') SHBZ00,"
                               "SRRQ00 FROM YF_MZCF00 WHERE CFLSH0=:CFLSH0"_sql,
            {{u"CFLSH0"_s, no}});
        const QString registration = TextOf(*rx, u"GHID00"_s).trimmed();
        if (!registration.isEmpty() && !registrations.contains(registration))
            registrations << registration;
        if (askOlder && TextOf(*rx, u"SRRQ00"_s).trimmed() < today
            && !ConfirmYesNo(u"该处方不是今天处方,是否发药并打印?"_s, 3))
            return false;
        if (reviewRequired && TextOf(*rx, u"SHBZ00"_s) != u"Y"_s) {
            ShowWarning(u"处方"_s + no + u"未审核不允许发药,请先审核！"_s);
            DBGridEh2->setFocus();
            return false;
        }
    }
    return true;
}

bool TfrmYF_MZDMCFFY::RunDocumentsConfirmed()
{
    if (RunSiteFormat() == u"24"_s) {
        if (EditSFZBH->text().trimmed().isEmpty()) {
            ShowWarning(u"请输入身份证编号后,再发药!"_s);
            EditSFZBH->setFocus();
            return false;
        }
        if (Editdmcfbh->text().trimmed().isEmpty()) {
            ShowWarning(u"请输入毒麻处方编号后,再发药!"_s);
            Editdmcfbh->setFocus();
            return false;
        }
    }
    // Nothing of the run is written yet: a No only ends it.
    if (EditSFZBH->text().trimmed().isEmpty() && EdtDBRSFZ->text().trimmed().isEmpty()
        && !ConfirmYesNo(u"病人证件编号和代办人证件编号为空,是否继续发药"_s, 3))
        return false;
    const QString registrationNo = TextOf(*QueryBRZHXX, u"GHH000"_s);
    if (OpenNewQuery(u"select * from YS_BRZDXX where ZZDBZ0='3' and GHH000=:GHH000"_sql,
            {{u"GHH000"_s, registrationNo}})
            ->IsEmpty()
        && !ConfirmYesNo(u"该病人西医诊断信息为空,是否继续发药"_s, 3))
        return false;
    return true;
}

void TfrmYF_MZDMCFFY::RunSaveLineCorrections()
{
    try {
        Transaction tx;
        if (QueryCFMX->Active() && (QueryCFMX->GetState() == Query::State::Edit))
            QueryCFMX->Post();
        const bool pending = QueryCFMX->Active() && QueryCFMX->CachedUpdates() && QueryCFMX->UpdatesPending();
        if (pending)
            QueryCFMX->ApplyUpdates();
        tx.Commit();
        if (pending)
            QueryCFMX->CommitUpdates();
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ShowErrorDetail(u"修改数据出错!"_s, e.Message());
    }
}

bool TfrmYF_MZDMCFFY::RunChooseDispenser(int& dispenser)
{
    dispenser = CurOperatorNo;
    const QString dept = QString::number(PharmacyDeptNo);
    QString name;
    if (RunSiteFormat() == u"7"_s) {
        int checker = 0;
        if (!VerifyStaffIdentity(u"身份验证"_s, u"复核人"_s, dept, checker, name))
            return false;
        EditFHR->setText(QString::number(checker));
        return true;
    }
    const QString confirm = GetSysParam(u"YF_MZCFSFZQR"_s, u"N"_s);
    if (confirm == u"Y"_s || confirm == u"M"_s)
        return VerifyStaffIdentity(u"身份验证"_s, u"发药人"_s, dept, dispenser, name);
    return true;
}

bool TfrmYF_MZDMCFFY::RunPayShortfall(double patientId, const std::function<double()>& amountDue)
{
    // The account is held before the amount is worked out: a second workstation waits and then owes nothing.
    Transaction tx;
    const QString patient = QString::number(qint64(patientId));
    const double available = LockPatientAccount(patient);
    const double total = amountDue();
    if (!(total > 0))
        return true;
    const TPrepaidDecision decision = DecidePrepaidPayment(available, PrepaidCardBalance, total);
    if (decision.kind == TPrepaidDecision::Short) {
        tx.Rollback();
        ShowError(decision.message);
        return false;
    }
    if (decision.kind != TPrepaidDecision::Pay)
        return true;
    // A refused payment is shown by the call and rolled back here; the run goes on.
    CreditPrepaidPayment(patient, decision.amount);
    const pTransinf paid = PayDueFromPrepaidCard(patientId, decision.amount);
    if (paid.Result != 0) {
        tx.Rollback();
        return true;
    }
    tx.Commit();
    PrepaidCardBalance =
        SafeStrToFloat(GetDelimitedItem(ShortTextToString(paid.AnswerC), u","_s, 3, u"0"_s));
    return true;
}

void TfrmYF_MZDMCFFY::TBtnAddClick()
{
    const TRunBusyCursor busy(this);
    // ---- Checks: the first that fails ends the run before anything of it is written ----
    if (IEdt_pfr->text().trimmed().isEmpty()) {
        ShowWarning(u"请选择一个配药人！"_s);
        IEdt_pfr->setFocus();
        return;
    }
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    if (!RunCardChecksPass())
        return;
    const QString runPatient = TextOf(*QueryMZCF, u"BRID00"_s).trimmed();

    switch (PreReviewHold(runPatient)) {
    case 2:
        ShowInfo(u"该病人有处方未被审核通过，请联系医生"_s);
        return;
    case 1:
        ShowInfo(u"该病人还有药品处方还在审核中，请过5分钟再次尝试"_s);
        return;
    default:
        break;
    }

    QString list;
    JoinCheckedRowValues(DBGridEh2, u"CFLSH0"_s, u"*"_s, list);
    if (list.isEmpty())
        list = TextOf(*QueryMZCF, u"CFLSH0"_s).trimmed() + u"*"_s;
    const QStringList numbers = SplitPrescriptionList(list);

    const bool sumAmounts = PrepaidCardBalance > 0 || GetSysParam(u"YF_MZCFFYSFQFFS"_s, u"0"_s) == u"1"_s;
    // Every registration of the run, not only the last prescription's, owes its fee.
    QStringList registrations;
    if (!RunPrescriptionChecksPass(numbers, registrations))
        return;
    if (!RunDocumentsConfirmed())
        return;

    RunSaveLineCorrections();

    int dispenser = CurOperatorNo;
    if (!RunChooseDispenser(dispenser))
        return;

    // ---- Money: the service fee joins the total, the prepaid card pays what the account lacks ----
    const auto amountDue = [&] {
        double total = 0;
        for (const QString& no : numbers)
            total += PrescriptionOwnShare(no);
        for (const QString& registration : registrations)
            total += UnpaidPharmacyServiceFee(registration);
        return total;
    };
    if (sumAmounts && !RunPayShortfall(runPatient.toDouble(), amountDue))
        return;

    // Asked before the service fee is charged, so that this stop leaves nothing charged or locked.
    const QString preparer = RunPreparerNo();
    if (btnScan->isVisibleTo(this) && GetDictValue(u"CA认证接口配置"_s, u"CA_QYPYYMS"_s, u"0"_s) == u"1"_s
        && !IEdt_pfr->text().trimmed().isEmpty() && !TheCAManager()->CheckSignerLoggedIn(preparer))
        return;

    // ---- Each prescription on its own; the service fee goes with the first one dispensed ----
    const int count = int(numbers.size());
    const int rowsAtStart = QueryMZCF->Active() ? QueryMZCF->RecordCount() : 0;
    const QString batch = QString::number(GetSequenceNextVal(u"SQ_YF_MZCF00_KFPC00"_s));
    QStringList feesDue = registrations;
    for (int k = 1; k <= count; ++k) {
        if (!RunDispenseOne(numbers[k - 1], k, count, batch, dispenser, preparer, feesDue))
            break;
    }

    // The list is read again once for the run: the patient's list while a prescription of it is left,
    // else the reminder and an empty window. Those this run dispensed carry its batch.
    const int dispensed = QueryFirstValue(u"select count(1) from YF_MZCF00 where CFLSH0 = any(string_to_array(:LIST, ',')) "
                                          "and KFPC00 = :KFPC00 and CFZT00 = '2'"_sql,
        {{u"LIST"_s, numbers.join(u',')}, {u"KFPC00"_s, batch}})
                              .toInt();
    if (dispensed == 0)
        return;
    if (rowsAtStart - dispensed >= 1) {
        ListPatient();
    } else {
        ShowPendingReminder();
        ClearForm();
    }
}

bool TfrmYF_MZDMCFFY::RunDispenseOne(const QString& no, int ordinal, int count, const QString& batch, int dispenser,
    const QString& preparer, QStringList& feesDue)
{
    const QString site = RunSiteFormat();
    try {
        {
            Transaction tx(Transaction::Kind::Whole);
            // The service fee is charged in the transaction of the first prescription dispensed: one that
            // fails takes the charge back with it and the next charges it again. A refusal was shown and
            // ends the run.
            try {
                for (const QString& registration : feesDue)
                    ChargePharmacyServiceFee(registration, false);
            } catch (const SilentAbort&) {
                return false;
            }
            // The batch is written only now that every check has passed, and goes with this prescription; the
            // checker and the narcotic number in the same write.
            Sql header = u"UPDATE YF_MZCF00 SET KFPC00=:KFPC00"_sql;
            QVariantMap values {{u"KFPC00"_s, batch}, {u"CFLSH0"_s, no}};
            const QString checker = EditFHR->text().trimmed();
            if (!checker.isEmpty()) {
                header += u",FHR000=:FHR000"_sql;
                values.insert(u"FHR000"_s, checker);
            }
            // The number typed belongs to one prescription; a later one of the run is not given an empty one.
            const QString narcoticNo = site == u"24"_s ? Editdmcfbh->text().trimmed() : QString();
            if (!narcoticNo.isEmpty()) {
                header += u",DMCFBH=:DMCFBH"_sql;
                values.insert(u"DMCFBH"_s, narcoticNo);
            }
            header += u" WHERE CFLSH0=:CFLSH0 "_sql;
            ExecSQLNoCommit(header, values);
            SP_YF_MZCFCL.ClearParams();
            SP_YF_MZCFCL.ParamByName(u"P_CFLSH0"_s).SetAsString(no);
            SP_YF_MZCFCL.ParamByName(u"P_CFJSZT"_s).SetAsString(u"2"_s);
            SP_YF_MZCFCL.ParamByName(u"P_YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
            SP_YF_MZCFCL.ParamByName(u"P_CZYBH0"_s).SetAsInteger(dispenser);
            SP_YF_MZCFCL.ParamByName(u"P_DJH000"_s).SetAsInteger(0);
            SP_YF_MZCFCL.ParamByName(u"P_Ppfr00"_s).SetAsString(preparer);

            if (site == u"24"_s) {
                ExecSQLNoCommit(u"UPDATE BM_BRXXB0 set BRZJBH=:BRZJBH WHERE BRID00=:BRID00 "_sql,
                    {{u"BRZJBH"_s, EditSFZBH->text().trimmed()}, {u"BRID00"_s, PatientId}});
            }
            if (GetSysParam(u"YS_ZSDSYSFJY"_s, u"N"_s) == u"Y"_s) {
                try {
                    RecordDepartmentBorrowing(no);
                } catch (const DbError& e) {
                    if (IsConnectionLost(e))
                        throw;
                    tx.Rollback();
                    ShowError(u"插入寄存表时出错."_s);
                    return false;
                } catch (const std::exception&) {
                    tx.Rollback();
                    ShowError(u"插入寄存表时出错."_s);
                    return false;
                }
            }
            SP_YF_MZCFCL.ExecProc();
            tx.Commit();
        }
        feesDue.clear();
        ShowMsg(u"发药成功!"_s);

        if (btnScan->isVisibleTo(this))
            TheCAManager()->SignPrescription(no, u"0"_s);
        if (site == u"24"_s)
            Editdmcfbh->clear();
        if (ConfirmYesNo(u"是否打印处方?"_s, 3)) {
            PrintOutpatientPrescriptionReport(
                PrintMode, no, QString::number(count), u" "_s, u" "_s, QString::number(ordinal));
            if (GetSysParam(u"YF_CFSFDYBGJ"_s, u"N"_s) == u"Y"_s
                && ConfirmYesNo(u"是否打印处方【标签汇总单】?"_s, 3)) {
                PrintPrescriptionLabelSheetReport(u"P"_s, no);
                PrintDispensingLabelReport(u"P"_s, no);
            }
            // A preview is no print.
            if (PrintMode == u"P"_s)
                CountPrescriptionPrint(no);
        }
    } catch (const std::exception&) {
        RollBackFailedStep();
    }
    return true;
}
