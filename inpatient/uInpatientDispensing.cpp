/*
 * Lists inpatient prescriptions for the pharmacy, dispenses them, and estimates what a stay still
 * owes. The list query is put together from a filter, and the numbers selected in it feed
 * TInpatientDispensingRun, which checks the whole batch before it dispenses the first one.
 * Ordinary and narcotic dispensing share DispenseWhole, which gives each prescription a
 * transaction of its own, so a later failure leaves earlier ones dispensed. Questions to the user
 * come before that transaction and printing comes after its commit. The pending charges are summed
 * inside a trial transaction that is rolled back.
 */
#include "uInpatientDispensing.h"

#include "Database.h"
#include "UnitYF_UserCheck.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPrescriptionTextSlips.h"
#include "uPubFunction.h"
#include "uStoreDocPrint.h"
#include "ufrmMessage.h"

#include <QDate>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Two tables are named here without a join condition. InpatientDispensingList has to add
// C.CZY000=G.YGBH00, or each prescription would be paired with every row of BM_YGBM00.
const Sql kOrdinarySelect
    = u"SELECT C.CFLSH0,C.ZYH000,C.BRXM00,C.XB0000,C.CH0000,C.BRID00,'0' FLAG00,"
      " C.CSRQ00,C.YSXM00,C.ZYTS00,C.SFKSLY,C.DQBQ00,C.DQKS00,"
      " C.SRRQ00,C.JZRQ00,C.CFZJE0,C.CFZT00,C.YPDLBH,C.CFSRBZ"
      ",G.ZWXM00 AS LRY000,C.ZYDJS0,C.ZYID00,(select RYZD00 from ZY_BRXXB0 where ZYID00=C.ZYID00) RYZD00, "
      // The own share of a line not charged yet is its whole amount, as the dispensing charges it.
      "(SELECT coalesce(sum(coalesce(zfje00,round(LSDJ00*YPZSL0,2))),0) FROM YF_ZYCFMX WHERE CFLSH0=C.CFLSH0"
      " and sfzby0='N') ypzje0 "
      " FROM YF_ZYCF00 C,BM_YGBM00 G"_sql;

// The patient's fields come from subselects, so a prescription without a row in BM_BRXXB0 still
// appears, with those columns null.
const Sql kNarcoticSelect
    = u"SELECT (Select BRZJBH from BM_BRXXB0 WHERE brid00=c.brid00) BRZJBH,"
      " (Select BRLXXM from BM_BRXXB0 WHERE brid00=c.brid00) BRLXXM,"
      " (Select LXRSFZ from BM_BRXXB0 WHERE brid00=c.brid00) LXRSFZ,"
      " C.CFLSH0,C.ZYH000,C.BRXM00,C.CH0000,C.XB0000,C.DQKS00,C.BRID00,C.CSRQ00,C.YSXM00,C.ZYTS00,"
      " C.BZMC00,C.BRDZ00,C.SFKSLY,C.DQBQ00,C.SRRQ00,C.JZRQ00,C.CFZJE0,C.CFZT00,C.YPDLBH,C.CFSRBZ,"
      " G.ZWXM00 AS LRY000,C.ZYID00"
      " FROM YF_ZYCF00 C,BM_YGBM00 G"_sql;

// Entered ones, and billed ones no open return prescription names.
const Sql kWaitingStates = u" AND ((C.CFZT00 in ('0') AND C.BCCFH0 IS NULL)"
                           " OR (C.CFZT00 in ('1') AND C.BCCFH0 IS NULL"
                           " AND NOT EXISTS (SELECT 1 FROM YF_ZYCF00 D WHERE C.CFLSH0=D.BCCFH0"
                           " AND C.ZYID00=D.ZYID00 AND D.CFZT00 in ('0','1'))))"_sql;

double SumOf(const Sql& sql, const QVariantMap& params)
{
    // A value that is null or no number counts as 0.
    return QueryFirstValue(sql, params).toDouble();
}

// The prescription dispensed by the procedure, in tx; false, tx rolled back and the user told, when the
// prescription is not in the dispensed state after it.
bool DispenseInProcedure(Transaction& tx, const QString& no, const std::optional<QString>& conversion)
{
    // No answer of the procedure itself is read. The state read back in the same transaction
    // decides: only "2" counts as dispensed.
    StoredProc proc(u"SP_YF_ZYCFCL"_s, HisDatabase());
    SetDispensedParams(proc, no, CurOperatorNo, conversion);
    proc.ExecProc();
    if (QueryFirstValue(u"SELECT CFZT00 FROM YF_ZYCF00 WHERE CFLSH0=:CFLSH0"_sql, {{u"CFLSH0"_s, no}}) == u"2"_s)
        return true;
    // The rollback comes before the warning, so that no locks are held while the message waits for
    // the user.
    tx.Rollback();
    ShowWarning(u"处方["_s + no + u"]状态不是已发药，请核对！"_s);
    return false;
}

// The prescription dispensed in a transaction of its own, write run in it first. A database failure is shown
// (Failed) and a lost connection reaches the caller; Stopped as DispenseInProcedure refuses.
TInpatientRxOutcome DispenseWhole(
    const QString& no, const std::optional<QString>& conversion, const std::function<void()>& write)
{
    try {
        Transaction tx(Transaction::Kind::Whole);
        // These writes share the transaction with the procedure, so a refusal or an error takes
        // them back too. They run first, which lets the procedure see them.
        write();
        if (!DispenseInProcedure(tx, no, conversion))
            return TInpatientRxOutcome::Stopped;
        tx.Commit();
    } catch (const DbError& e) {
        // Without a connection the remaining prescriptions cannot be dispensed either, so this
        // error is passed on instead of being counted as one failed prescription.
        if (IsConnectionLost(e))
            throw;
        ShowErrorDetail(u"错误"_s, e.Message());
        return TInpatientRxOutcome::Failed;
    }
    return TInpatientRxOutcome::Dispensed;
}

} // namespace

// Collects the numbers of the marked rows by moving the list to each bookmark, then reads them by
// record index. With no usable mark it falls back to the current row, so an open list that has
// rows gives at least one entry.
QStringList SelectedNumbers(Query* list)
{
    QStringList numbers;
    if (!list->Active() || list->IsEmpty())
        return numbers;
    const int number = list->FieldIndex(u"CFLSH0"_s);
    QList<int> records;
    const Query::Bookmark at = list->GetBookmark();
    for (Query::Bookmark b : list->SelectedRows()) {
        // A bookmark can outlive its row, for instance after the list was reloaded, and must not
        // be jumped to.
        if (!list->BookmarkValid(b))
            continue;
        list->GotoBookmark(b);
        // RecNo counts from 1 while AsStringAt takes an index from 0, so the first row is stored
        // as 0.
        records << list->RecNo() - 1;
    }
    // The user's current row is restored here, before the fallback below reads CFLSH0 from it.
    list->GotoBookmark(at);
    // Sorting gives the order of the list instead of the order of marking, and brings equal
    // indexes together, which std::unique needs. Marks on rows 5, 2 and 5 become the indexes 1 and
    // 4.
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    for (int r : records)
        numbers << list->AsStringAt(r, number);
    if (numbers.isEmpty())
        numbers << list->FieldByName(u"CFLSH0"_s).AsString();
    return numbers;
}

TInpatientListQuery InpatientDispensingList(const TInpatientListFilter& f)
{
    // Each entry case supplies the WHERE, because the fragments added after the switch begin with
    // AND. Values travel as named parameters, so a condition and its parameter must be added or
    // left out together.
    TInpatientListQuery q;
    q.sql = f.narcotic ? kNarcoticSelect : kOrdinarySelect;
    switch (f.entry) {
    case TInpatientListEntry::ByPatient:
        q.sql += u" WHERE C.BRID00=:BRID00"_sql;
        q.params[u"BRID00"_s] = f.value.trimmed();
        break;
    case TInpatientListEntry::ByInpatientNo:
        q.sql += u" WHERE C.ZYH000=:ZYH000"_sql;
        q.params[u"ZYH000"_s] = f.value;
        break;
    case TInpatientListEntry::ByBed:
        q.sql += u" WHERE C.ZYID00 IN (SELECT ZYID00 FROM BM_CWK000 WHERE CH0000=:CH0000)"_sql;
        q.params[u"CH0000"_s] = f.value;
        break;
    case TInpatientListEntry::WardQuery:
    case TInpatientListEntry::Dispensed:
        // The join condition serves as the WHERE here. The other entries get it near the end, and
        // the test there must name the same two entries as these cases.
        q.sql += u" WHERE C.CZY000=G.YGBH00"_sql;
        break;
    }
    if (f.hideDeptCollection && !f.narcotic)
        q.sql += u" and C.SFKSLY='N'"_sql;
    if (f.byWard) {
        QString from = f.fromDate, to = f.toDate;
        // The dates are compared as text, which orders them rightly only while both are written in
        // the same fixed-width form with the year first. Swapping lets the user enter the range
        // either way round.
        if (to < from)
            std::swap(from, to);
        q.sql += u" AND C.SRRQ00>=:KSRQ00 AND C.SRRQ00<=:JSRQ00"_sql;
        q.params[u"KSRQ00"_s] = from;
        q.params[u"JSRQ00"_s] = to;
        // A search by patient or inpatient number keeps the date range but looks across wards.
        // Only these three entries are held to the chosen ward.
        if (f.entry == TInpatientListEntry::ByBed || f.entry == TInpatientListEntry::WardQuery
            || f.entry == TInpatientListEntry::Dispensed) {
            q.sql += u" AND C.DQBQ00=:DQBQ00"_sql;
            q.params[u"DQBQ00"_s] = f.wardNo;
        }
    }
    q.sql += u" AND C.YFBMBH=:YFBMBH"_sql;
    q.params[u"YFBMBH"_s] = PharmacyDeptNo;
    q.sql += f.entry == TInpatientListEntry::Dispensed ? u" and C.CFZT00='2'"_sql : kWaitingStates;
    // The two lists do not overlap: CFXZ00 "0" belongs to the ordinary one and other values to the
    // narcotic one. A null value matches neither condition.
    q.sql += f.narcotic ? u" AND C.CFXZ00<>'0'"_sql : u" AND C.CFXZ00='0'"_sql;
    if (f.entry != TInpatientListEntry::WardQuery && f.entry != TInpatientListEntry::Dispensed)
        q.sql += u" AND C.CZY000=G.YGBH00"_sql;
    q.sql += u" ORDER BY C.CFLSH0"_sql;
    return q;
}

QString EmptyListMessage(TInpatientListEntry entry, bool narcotic)
{
    switch (entry) {
    case TInpatientListEntry::ByPatient:
        // The ordinary list opened by patient answers with an empty text, so a caller has to be
        // ready for an entry that has no message.
        return narcotic ? u"该住院号无需要发药的处方！"_s : QString();
    case TInpatientListEntry::ByInpatientNo:
        return u"该住院号无需要发药的处方！"_s;
    case TInpatientListEntry::ByBed:
        return u"该床号无需要发药的处方！"_s;
    case TInpatientListEntry::WardQuery:
    case TInpatientListEntry::Dispensed:
        return narcotic ? u"无需要发药的毒麻处方！"_s : u"无需要发药的处方！"_s;
    }
    return {};
}

// Pending charges

QString PendingChargesStay(const QString& patientId, const QString& stayId)
{
    // Empty text and text that is no number convert to 0, so both count as no patient. The answer
    // is then empty even when a stay was passed in.
    if (patientId.trimmed().toDouble() < 1)
        return {};
    // The highest ZYID00 whose state begins with 2 wins over the stay passed in, which serves only
    // when no such stay is found.
    QString stay = QueryFirstValue(u"select ZYID00 from ZY_BRXXB0 where BRID00=:BRID00 and BRZT00 LIKE '2%'"
                                   " order by ZYID00 desc limit 1"_sql,
        {{u"BRID00"_s, patientId.trimmed()}});
    if (stay.isEmpty())
        stay = stayId.trimmed();
    return stay.toDouble() >= 1 ? stay : QString();
}

std::optional<TInpatientPendingCharges> InpatientPendingCharges(const QString& patientId, const QString& stayId)
{
    const QString stay = PendingChargesStay(patientId, stayId);
    // No value means that no stay could be determined, which differs from a stay whose sums are 0.
    if (stay.isEmpty())
        return std::nullopt;
    const QVariantMap s {{u"ZYID00"_s, stay}};
    // The join drops a stay whose department is not in BM_BMBM00. The ward is then empty, the
    // trial is skipped, and the sums that depend on it stay 0.
    const QString ward = QueryFirstValue(u"select a.DQBQ00 from ZY_BRXXB0 a,BM_BMBM00 b where a.ZYID00=:ZYID00"
                                         " and a.dqks00=b.bmbh00 limit 1"_sql,
        s);
    TInpatientPendingCharges c;
    // The trial rows exist only for the sums: the savepoint (or transaction) is always rolled back.
    Transaction trial;
    QString trialId;
    if (ward.toDouble() > 0) {
        try {
            StoredProc proc(u"SP_BQ_YPYZTQ_DBRYTQ"_s, HisDatabase());
            proc.ParamByName(u"PCZY000"_s).SetAsInteger(CurOperatorNo);
            proc.ParamByName(u"PZYID00"_s).SetAsString(stay);
            proc.ParamByName(u"PBQH000"_s).SetAsString(ward);
            proc.ParamByName(u"PTQRQ00"_s).SetValue(GetServerDateTime().date());
            proc.ParamByName(u"PBCTQID"_s).SetAsInteger(0);
            proc.ParamByName(u"PCFJE00"_s).SetAsInteger(0);
            proc.ExecProc();
            // PBCTQID goes in as 0 and comes back as the identifier of the trial rows, by which
            // the two trial sums below find them.
            trialId = proc.ParamByName(u"PBCTQID"_s).AsString();
        } catch (const DbError& e) {
            if (IsConnectionLost(e))
                throw;
            trialId.clear(); // no trial: C and D count 0
        }
    }
    // Counts prescriptions still in state "0", leaving out those with BCCFH0 set, which are
    // returns that name another prescription.
    const double a = SumOf(u"select coalesce(sum(CFZJE0),0) from yf_zycf00 where zyid00=:ZYID00"
                           " and bccfh0 is null and cfzt00='0'"_sql,
        s);
    const double b = SumOf(u"select coalesce(sum(b.LSDJ00*b.YPZSL0),0) from YF_YZYPSQ b where b.ZYID00=:ZYID00"
                           " and b.CXBZ00 in ('Z','+') and b.FYBZ00='0' and b.QLZT00 in ('0')"_sql,
        s);
    double cTrial = 0, d = 0;
    // Both sums are tied to the trial's identifier as well as to the stay, so rows of other runs
    // do not count.
    if (!trialId.isEmpty()) {
        const QVariantMap t {{u"ZYID00"_s, stay}, {u"ID0000"_s, trialId}};
        cTrial = SumOf(u"select coalesce(sum(b.LSDJ00*b.YPZSL0),0) from BQ_YZYPSQ b where b.ID0000=:ID0000"
                       " and b.ZYID00=:ZYID00"_sql,
            t);
        d = SumOf(u"select coalesce(sum(a.SFJE00*a.CS0000),0) from VW_BQ_YXFJXM a where a.zyid00=:ZYID00"
                  " and exists (select 1 from BQ_ZBTQYZ c where c.id0000=:ID0000 and c.sjbz00='1'"
                  " and c.YZID00=a.YZID00)"_sql,
            t);
    }
    const double e = SumOf(u"select coalesce(sum(a.SFJE00*a.CS0000),0) from VW_BQ_YXFJXM a,VW_BQ_YZZXJL_WZX c"
                           " where c.zyid00=:ZYID00 and c.yzid00=a.yzid00"_sql,
        s);
    // Running items not charged up to yesterday: started by today, charged last before today (or before
    // their start, which counts as never). Days are whole dates apart.
    const double f = SumOf(u"SELECT coalesce(sum(CS0000*SFJE00),0) from VW_BQ_BRJZXM where zyid00=:ZYID00"
                           " and Tzrq00 is null and XMLB00='0'"
                           " and cast(sysdate() as pg_catalog.date)-pg_catalog.to_date(QSRQ00,'YYYYMMDD')>=0"
                           " and cast(sysdate() as pg_catalog.date)-case when SF_BQ_COMPARE("
                           "pg_catalog.to_date(coalesce(GZRQ00,'20000101'),'YYYYMMDD'),"
                           "pg_catalog.to_date(QSRQ00,'YYYYMMDD'))=-1 then pg_catalog.date '1999-12-31'"
                           " else pg_catalog.to_date(coalesce(GZRQ00,'20000101'),'YYYYMMDD') end>0"_sql,
        s);
    // Open technical orders at the first fee of their item: long-term ones for every day since they started.
    const double g1 = SumOf(u"select coalesce(sum(case when a.CLBZ00='0' then a.MCSL00*f.SFJE00*"
                            "(cast(sysdate() as pg_catalog.date)-pg_catalog.to_date(a.QYRQ00,'YYYYMMDD'))"
                            " else a.MCSL00*f.SFJE00 end),0)"
                            " from BQ_YJYZ00 a join lateral (select s.sfje00 from VW_ZS_ZLXMSF s"
                            " where s.zlxmid=a.zlxmid order by s.XH0000 limit 1) f on true"
                            " where a.zyid00=:ZYID00 and a.yzzt00='1' and a.TQRQ00 is null"_sql,
        s);
    const double g2 = SumOf(u"select coalesce(sum(a.zje000),0) from VW_ZY_YJYW00 a where CXDJH0 is null"
                            " and SFDJH0=0 and ZYID00=:ZYID00"_sql,
        s);
    // The amounts are grouped for the caller: with a at 100, b at 50 and the trial at 30,
    // prescriptions is 180, while the service sums are added up separately.
    c.prescriptions = a + b + cTrial;
    c.services = d + e + f + g1 + g2;
    // The sums over the trial rows must be read before this point, because the rollback removes
    // those rows.
    trial.Rollback();
    return c;
}

double PendingChargesShortfall(const TInpatientPendingCharges& charges, std::optional<double> prepaidBalance)
{
    // Charges of 300 and 200 against a balance of 350 leave 150, and against 600 they leave 0,
    // never a negative amount. Without a balance the full 500 is the shortfall.
    const double both = charges.prescriptions + charges.services;
    const double difference = prepaidBalance ? both - *prepaidBalance : both;
    return difference < 0 ? 0 : difference;
}

// The run

void TInpatientRunSettings::Read(TInpatientRunKind runKind)
{
    // The card flag identifiedByCard is not set here. The caller has to supply it before the run,
    // since Check depends on it.
    kind = runKind;
    siteCode = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    unreadMustBeBilled = GetSysParam(u"YF_FKCFJZ_SFC"_s, u"Y"_s) == u"Y"_s;
    billingRequired = GetSysParam(u"YF_ZYLSCFJZCFY"_s, u"N"_s) == u"Y"_s;
    checkDeptCollector = GetSysParam(u"YF_ZYKSLYCFSFZQR"_s, u"Y"_s) == u"Y"_s;
    checkByDeptRight = GetSysParam(u"YF_YHYZCYYYBMQX"_s, u"N"_s) == u"Y"_s;
    // These two are copied from globals instead of being read as parameters, so the globals must
    // be filled before Read is called.
    deptCheckFlag = InpatientRxCheckFlag;
    deptCheckList = InpatientRxCheckRest;
    summarySlip = GetSysParam(u"YF_SFDYCFHZD"_s, u"N"_s) == u"Y"_s;
    printEach = GetUserParam(u"YF_PrintZYCF"_s, u"N"_s) == u"Y"_s;
    askPrint = GetUserParam(u"YF_PrintZYCFTS"_s, u"N"_s) == u"Y"_s;
}

TInpatientDispensingRun::TInpatientDispensingRun(
    TInpatientRunSettings settings, QStringList numbers, QString listPatientId)
    : settings_(std::move(settings))
    , numbers_(std::move(numbers))
    , listPatientId_(std::move(listPatientId))
{
    // Each number starts as NotReached and keeps that outcome when the check refuses the batch or
    // the run stops before it.
    for (const QString& no : numbers_)
        results_.append({no, TInpatientRxOutcome::NotReached});
}

bool TInpatientDispensingRun::Check()
{
    // The loop runs through the batch before anything is dispensed, so one refused prescription
    // holds back the others as well. States are read from the database, as the list on screen may
    // be out of date.
    for (const QString& no : numbers_) {
        auto rx = OpenNewQuery(u"SELECT CFZT00,SFKSLY FROM YF_ZYCF00 WHERE CFLSH0=:CFLSH0"_sql, {{u"CFLSH0"_s, no}});
        const QString state = rx->FieldByName(u"CFZT00"_s).AsString();
        const QString deptCollection = rx->FieldByName(u"SFKSLY"_s).AsString();
        if (settings_.kind == TInpatientRunKind::Dispensing) {
            // This rule is only for prescriptions not collected by a department. They may be
            // dispensed unbilled when the patient was identified by card, unless billingRequired
            // below forbids it for the whole batch.
            if (deptCollection == u"N"_s && state == u"0"_s && !settings_.identifiedByCard
                && settings_.unreadMustBeBilled) {
                ShowWarning(u"非读卡发药,请先到收费处记账"_s);
                return false;
            }
            if (state == u"0"_s && settings_.billingRequired) {
                ShowWarning(u"处方["_s + no + u"]请先到收费处记账"_s);
                return false;
            }
        } else if (state == u"0"_s && settings_.billingRequired) {
            ShowWarning(u"处方["_s + no + u"]未记账,不能在此发药!,请先记账"_s);
            return false;
        }
    }
    return true;
}

QList<TInpatientRxResult> TInpatientDispensingRun::Run()
{
    passed_ = Check();
    if (!passed_)
        return results_;
    // A false answer ends the run, but prescriptions dispensed before it are already committed and
    // keep their outcome.
    for (TInpatientRxResult& result : results_) {
        if (!DispenseOne(result)) {
            stopped_ = true;
            break;
        }
    }
    // A stopped run shows no success message and prints no collection, even when some of its
    // prescriptions were dispensed.
    if (stopped_ || Dispensed().isEmpty())
        return results_;
    ShowMsg(u"发药成功!"_s);
    // Site "4" gets one collection over the dispensed numbers here, and Print skips the single
    // prescriptions for that site.
    if (settings_.siteCode == u"4"_s)
        PrintDeptPrescriptionCollection(DispensedList(), {}, {}, {}, {}, false);
    return results_;
}

bool TInpatientDispensingRun::CollectorChecked(const QString& dept, int& staffNo, QString& name) const
{
    // The check by department right applies to ordinary runs only; a narcotic run uses the plain
    // identity check whatever the setting says.
    if (settings_.checkByDeptRight && settings_.kind == TInpatientRunKind::Dispensing)
        return VerifyStaffByDeptRight(u"身份验证"_s, u"领药人"_s, dept, staffNo, name);
    return VerifyStaffIdentity(u"身份验证"_s, u"领药人"_s, dept, staffNo, name);
}

bool TInpatientDispensingRun::DeptListApplies(const QString& dept) const
{
    if (settings_.deptCheckFlag != u"Y"_s)
        return false;
    const QString list = settings_.deptCheckList.trimmed();
    // An empty list and ",0" both stand for no restriction, so with the flag on they take in every
    // department.
    if (list.isEmpty() || list == u",0"_s)
        return true;
    // Whole entries are compared, not parts of the text: ",12,15" matches department "12" but not
    // "1". Blanks inside the list are not cut off, so " 12" would not match "12".
    const QStringList entries = list.split(u',');
    return entries.contains(dept.trimmed());
}

// False when the run ends at this prescription.
bool TInpatientDispensingRun::DispenseOne(TInpatientRxResult& result)
{
    const QString& no = result.no;
    auto rx = OpenNewQuery(u"SELECT CFZT00,SFKSLY,DQKS00,DQBQ00,CFSRBZ,ZYDJS0,YPDLBH,BRID00"
                           " FROM YF_ZYCF00 WHERE CFLSH0=:CFLSH0"_sql,
        {{u"CFLSH0"_s, no}});
    const bool ordinary = settings_.kind == TInpatientRunKind::Dispensing;
    const bool deptCollection = rx->FieldByName(u"SFKSLY"_s).AsString() == u"Y"_s;
    const QString ward = rx->FieldByName(u"DQBQ00"_s).AsString();
    // The collector is checked against the ward, except for an ordinary prescription whose CFSRBZ
    // is "3", where DQKS00 is used.
    const QString dept = !ordinary                                    ? ward
        : rx->FieldByName(u"CFSRBZ"_s).AsString().trimmed() == u"3"_s ? rx->FieldByName(u"DQKS00"_s).AsString()
                                                                      : ward;
    int collector = -1;
    QString collectorName;
    if (deptCollection && (!ordinary || settings_.checkDeptCollector)
        && !CollectorChecked(dept, collector, collectorName)) {
        // Stopped together with false ends the whole run. Nothing has been written for this
        // prescription yet, so there is nothing to roll back.
        result.outcome = TInpatientRxOutcome::Stopped;
        return false;
    }
    // The list is matched against DQKS00, while the identity check that follows uses dept, which
    // is often the ward.
    const bool listApplies = ordinary && DeptListApplies(rx->FieldByName(u"DQKS00"_s).AsString());
    if (listApplies && !CollectorChecked(dept, collector, collectorName)) {
        result.outcome = TInpatientRxOutcome::Stopped;
        return false;
    }
    std::optional<QString> conversion;
    // The question comes before the transaction opens, so that no locks wait on the answer. A
    // narcotic run does not ask and passes no value on.
    if (ordinary)
        conversion = AskPatientConversion(
            listPatientId_.trimmed().isEmpty() ? rx->FieldByName(u"BRID00"_s).AsString() : listPatientId_);
    const QString drugClass = rx->FieldByName(u"YPDLBH"_s).AsString();
    const int decoctions = rx->FieldByName(u"ZYDJS0"_s).AsInteger();
    // LYR000 is written in the dispensing transaction, so a prescription that is refused or fails
    // does not keep a collector.
    result.outcome = DispenseWhole(no, conversion, [&] {
        if (listApplies || deptCollection)
            HisDatabase()->Execute(u"UPDATE YF_ZYCF00 SET LYR000=:LYR000 WHERE CFLSH0=:CFLSH0"_sql,
                {{u"LYR000"_s, collector}, {u"CFLSH0"_s, no}});
    });
    if (result.outcome != TInpatientRxOutcome::Dispensed)
        return result.outcome == TInpatientRxOutcome::Failed; // a failed one lets the run go on
    // The prescription is already committed here. A print error is therefore only shown: the
    // outcome stays Dispensed and the run goes on.
    try {
        Print(no, drugClass, decoctions, collectorName, conversion.value_or(u"N"_s));
    } catch (const std::exception& e) {
        ShowErrorDetail(u"错误"_s, QString::fromUtf8(e.what()));
    }
    return true;
}

void TInpatientDispensingRun::Print(const QString& no, const QString& drugClass, int decoctions,
    const QString& collector, const QString& conversion) const
{
    if (!settings_.printEach || settings_.siteCode == u"4"_s)
        return;
    // Ordinary prescriptions get no single print when the summary slip is on or the conversion is
    // other than "N". Narcotic ones are not affected by either.
    if (settings_.kind == TInpatientRunKind::Dispensing && (settings_.summarySlip || conversion != u"N"_s))
        return;
    if (settings_.askPrint && !ConfirmYesNo(u"是否打印处方?"_s, 3))
        return;
    TPrescriptionPrint job;
    job.CFLSH0 = no;
    // Only the first character counts, so "23" prints as class "2"; an empty class becomes "0",
    // which also avoids reading a character that is not there.
    job.DrugClass = drugClass.isEmpty() ? u'0' : drugClass.at(0);
    job.DecoctionCount = decoctions;
    job.FeedFlag = u"1"_s;
    job.CollectorName = collector;
    PrintInpatientPrescriptionByMode(job);
}

QStringList TInpatientDispensingRun::Dispensed() const
{
    QStringList numbers;
    for (const TInpatientRxResult& r : results_)
        if (r.outcome == TInpatientRxOutcome::Dispensed)
            numbers << r.no;
    return numbers;
}

QString TInpatientDispensingRun::DispensedList() const
{
    // The numbers are quoted and joined by commas, so A1 and A2 become 'A1','A2'. Run returns
    // before asking for this list when nothing was dispensed.
    QStringList quoted;
    for (const QString& no : Dispensed())
        quoted << u"'"_s + no + u"'"_s;
    return quoted.join(u',');
}

// Narcotic

bool DispenseNarcoticInpatient(const TNarcoticInpatientDispensing& d)
{
    // Reviewer, narcotic number and patient identity are saved in the dispensing transaction, so
    // they are kept only if the prescription ends up dispensed. A refusal and a database error
    // both come back as false, after the user was told.
    return DispenseWhole(d.no, std::nullopt, [&] {
        if (d.reviewer)
            HisDatabase()->Execute(u"UPDATE YF_ZYCF00 SET FHR000=:FHR000 WHERE CFLSH0=:CFLSH0"_sql,
                {{u"FHR000"_s, *d.reviewer}, {u"CFLSH0"_s, d.no}});
        if (d.site24) {
            HisDatabase()->Execute(u"UPDATE YF_ZYCF00 SET DMCFBH=:DMCFBH WHERE CFLSH0=:CFLSH0"_sql,
                {{u"DMCFBH"_s, d.narcoticNo.trimmed()}, {u"CFLSH0"_s, d.no}});
            const TStatement identity = PatientIdentityUpdate(d.patientId.trimmed(), d.identityNo.trimmed());
            HisDatabase()->Execute(identity.sql, identity.params);
        }
    }) == TInpatientRxOutcome::Dispensed;
}

void SaveNarcoticLineEdits(const QList<TNarcoticLineEdit>& lines)
{
    // The edits are kept together or not at all: an error on one line leaves through the open
    // transaction and reaches the caller. A blank count of empties is stored as null, not as an
    // empty text.
    Transaction tx(Transaction::Kind::Whole);
    for (const TNarcoticLineEdit& l : lines)
        HisDatabase()->Execute(u"update YF_ZYCFMX set YPSCCJ=:YPSCCJ, YPSCPH=:YPSCPH, KPHSS0=:KPHSS0,"
                               " HSKPPH=:HSKPPH where CFID00=:CFID00"_sql,
            {{u"YPSCCJ"_s, l.maker}, {u"YPSCPH"_s, l.batch},
                {u"KPHSS0"_s, l.empties.trimmed().isEmpty() ? QVariant() : QVariant(l.empties.trimmed())},
                {u"HSKPPH"_s, l.emptiesBatch}, {u"CFID00"_s, l.lineId}});
    tx.Commit(u"Commit"_sql);
}

TInpatientVoid VoidInpatientPrescription(const QString& no, QString& detail)
{
    try {
        Transaction tx;
        // The state is tested in the UPDATE itself, so a prescription that moved on since the list
        // was read is not voided. The row count then tells the two cases apart: 0 means it was no
        // longer in state "0" or "5".
        const int changed = HisDatabase()->Execute(
            u"UPDATE YF_ZYCF00 SET CFZT00='3' WHERE CFLSH0=:CFLSH0 AND CFZT00 in ('0','5')"_sql, {{u"CFLSH0"_s, no}});
        if (changed == 0) {
            tx.Rollback(u"Rollback"_sql);
            detail = u"处方"_s + no + u"已不是未记账状态."_s;
            return TInpatientVoid::Moved;
        }
        tx.Commit(u"Commit"_sql);
        return TInpatientVoid::Done;
    } catch (const DbError& e) {
        // A lost connection goes to the caller; other database errors become Failed, with the
        // message in detail.
        if (IsConnectionLost(e))
            throw;
        detail = e.Message();
        return TInpatientVoid::Failed;
    }
}
