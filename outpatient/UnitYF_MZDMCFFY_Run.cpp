// The dispensing run of the narcotic dispensing window: the checks before anything of the run is written,
// the line corrections, the dispenser or checker, the prepaid card and the service fee, then each ticked
// prescription on its own (batch, checker, narcotic number, deposit, dispensing, signature, prints).

#include "UnitYF_MZDMCFFY.h"

#include "DataGrid.h"
#include "InputEditBDE.h"
#include "Prompt.h"
#include "UnitYF_UserCheck.h"
#include "uCAManager.h"
#include "uCardPatient.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uDispensingRun.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uKVBPTJKManager.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPrescriptionWrites.h"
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
        const QString parameter = PatientCardParameter(ReadKind);
        QString cardPatient;
        if (!ReadCardPatientId(cardPatient, parameter))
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
    if (OpenNewQuery(
            u"select * from YS_BRZDXX where ZZDBZ0='3' and GHH000=:GHH000"_sql, {{u"GHH000"_s, registrationNo}})
            ->IsEmpty()
        && !ConfirmYesNo(u"该病人西医诊断信息为空,是否继续发药"_s, 3))
        return false;
    return true;
}

void TfrmYF_MZDMCFFY::RunSaveLineCorrections()
{
    const TDispensingOutcome outcome = SaveLineCorrections(QueryCFMX);
    if (!outcome.Ok())
        ShowErrorDetail(u"修改数据出错!"_s, outcome.Detail);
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

void TfrmYF_MZDMCFFY::TBtnAddClick()
{
    const TRunBusyCursor busy(this);
    // Checks: the first that fails ends the run before anything of it is written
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

    TNarcoticRunSettings settings;
    settings.patientId = QString::number(qint64(runPatient.toDouble()));
    settings.identityPatientId = PatientId;
    settings.prepaidBalance = PrepaidCardBalance;
    settings.sumAmounts = sumAmounts;
    settings.site = RunSiteFormat();
    settings.checkerNo = EditFHR->text().trimmed();
    settings.narcoticNo = Editdmcfbh->text().trimmed();
    settings.identityNo = EditSFZBH->text().trimmed();
    settings.dispenser = dispenser;
    settings.preparerNo = RunPreparerNo();
    settings.caSigning = btnScan->isVisibleTo(this);
    settings.preparerLoginChecked = settings.caSigning
        && GetDictValue(u"CA认证接口配置"_s, u"CA_QYPYYMS"_s, u"0"_s) == u"1"_s
        && !IEdt_pfr->text().trimmed().isEmpty();
    settings.registrations = registrations;
    const int rowsAtStart = QueryMZCF->Active() ? QueryMZCF->RecordCount() : 0;
    TNarcoticDispensingRun run(settings, numbers, Prompt());
    const QList<TRxResult> results = run.Run();
    PrepaidCardBalance = run.PrepaidBalance();
    const QString batch = run.Batch();
    if (batch.isEmpty())
        return;
    // The narcotic number went with the first prescription dispensed.
    if (settings.site == u"24"_s && std::any_of(results.cbegin(), results.cend(), [](const TRxResult& r) {
            return r.outcome == TRxOutcome::Dispensed;
        }))
        Editdmcfbh->clear();

    // The list is read again once for the run: the patient's list while a prescription of it is left,
    // else the reminder and an empty window. Those this run dispensed carry its batch.
    const int dispensed
        = QueryFirstValue(u"select count(1) from YF_MZCF00 where CFLSH0 = any(string_to_array(:LIST, ',')) "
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
