/*
 * Holds the steps around dispensing an outpatient prescription: the checks before it, fees and
 * prepaid money, queueing, deposits, the device's file, vouchers, print counts and the messages
 * after a failure. For prepaid money, SettlePrepaidPayment has HoldPrepaidPayment lock the account
 * and decide, then charges the card, and CreditPrepaidPayment books the payment or refunds the
 * card. Some functions commit a Transaction of their own while others leave that to the caller, so
 * check this before combining them. The pharmacy and the operator come from shared globals.
 */
#include "uOutpatientDispensing.h"

#include "Database.h"
#include "GbkText.h"
#include "InputEditBDE.h"
#include "UnitYF_UserCheck.h"
#include "uCardPatient.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uInterfaceFolder.h"
#include "uKVBPTJKManager.h"
#include "uModuleGlobals.h"
#include "uOutpatientLists.h"
#include "uPubFunction.h"
#include "uWardDeposits.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Binds the parameters by name before opening. The caller owns the query, and its rows are there
// as long as it keeps the pointer.
std::unique_ptr<Query> OpenRows(const Sql& sql, const QVariantMap& params = {})
{
    auto q = std::make_unique<Query>(sql, HisDatabase());
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        q->ParamByName(it.key()).SetValue(it.value());
    q->Open();
    return q;
}

double FirstAmount(const Sql& sql, const QVariantMap& params)
{
    auto q = OpenRows(sql, params);
    // No row counts as 0, so a caller cannot tell it from a real amount of 0.
    return q->Eof() ? 0.0 : q->Fields(0).AsFloat();
}

QString Money(double value)
{
    // Writes a decimal point and no grouping whatever the locale; the text serves both messages
    // and the amount bound in CreditPrepaidPayment.
    return QString::number(value, 'f', 2);
}

// An amount raised to the next cent: a lack of 1.842 is paid with 1.85, so that the charge finds all it takes.
// Rounded to a millionth first, so that 3.1 held as 3.1000000000000001 stays 3.10.
double CentsUp(double amount)
{
    // Traced: 1.842 becomes 1842000, then 184.2, which ceil lifts to 185 and so to 1.85; 3.1
    // becomes 3100000, then exactly 310, and stays 3.10.
    return std::ceil(std::round(amount * 1e6) / 1e4) / 100;
}

// A window number from the workstation file; 0 when blank or no number.
double WindowNo(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

// Charges one unpaid service order; false when refused (SpResult-like answer in message).
bool ChargeServiceOrder(Query& order, QString& message)
{
    StoredProc proc(u"SP_YJ_YWSF00_NEW"_s, HisDatabase());
    proc.ClearParams();
    proc.ParamByName(u"Pyjdjh0"_s).SetAsString(order.FieldByName(u"YJDJH0"_s).AsString());
    proc.ParamByName(u"Pzxks00"_s).SetAsString(order.FieldByName(u"YJKSBH"_s).AsString());
    proc.ParamByName(u"Pzxys00"_s).SetAsString(order.FieldByName(u"KDYS00"_s).AsString());
    // The commit is left to the callers, which charge several orders in one transaction and undo
    // them together when one is refused.
    proc.ParamByName(u"Pcommit"_s).SetAsString(u"N"_s);
    proc.ExecProc();
    // Filled in on success as well, so the return value decides, not an empty message.
    message = proc.ParamByName(u"Ptsxx00"_s).AsString();
    return proc.ParamByName(u"Pzxcgbz"_s).AsString().trimmed() == u"1"_s;
}

// The fees as yf_run_amount_due names them.
QString FeesCode(TRunFees fees)
{
    switch (fees) {
    case TRunFees::None:
        return u"0"_s;
    case TRunFees::ServiceFee:
        return u"1"_s;
    case TRunFees::ServiceAndTcmFees:
        return u"2"_s;
    }
    // Reached by a value outside the enum, which then counts as no fees; the switch has no
    // default, so a compiler can warn about a new enumerator.
    return u"0"_s;
}

QString RunList(const QStringList& prescriptions)
{
    // Two numbers A and B become "A*B*", the form SplitPrescriptionList takes apart. An empty list
    // becomes a lone "*", which splits back into one empty number.
    return prescriptions.join(u'*') + u'*';
}

} // namespace

QStringList SplitPrescriptionList(const QString& list)
{
    // "12*13*" splits into 12, 13 and an empty text, and the last part is dropped. A text without
    // any "*" therefore gives an empty list, and so does an empty text; split returns at least one
    // part, so there is one to remove.
    QStringList numbers = list.split(u'*');
    numbers.removeLast(); // the text after the last "*" (empty for a well-formed list)
    return numbers;
}

double RunAmountDue(const QString& patientId, const QStringList& prescriptions, TRunFees fees)
{
    // The database works out one sum for the whole run, not one per prescription. The same
    // prescriptions and fees must later go to CreditPrepaidPayment, so that the booking covers
    // what was asked for.
    return FirstAmount(u"select yf_run_amount_due(:BRID00, :CFLSH0, :YFBMBH, :FEES) JE0000"_sql,
        {{u"BRID00"_s, patientId.trimmed()}, {u"CFLSH0"_s, RunList(prescriptions)}, {u"YFBMBH"_s, PharmacyDeptNo},
            {u"FEES"_s, FeesCode(fees)}});
}

double LockPatientAccount(const QString& patientId)
{
    // HoldPrepaidPayment takes the result as the available balance. It calls this with a
    // transaction already open, since the lock has to last until the payment is booked.
    return FirstAmount(u"call yf_lock_patient_account(:BRID00, null)"_sql, {{u"BRID00"_s, patientId.trimmed()}});
}

void CreditPrepaidPayment(const QString& patientId, const TPrepaidDecision& decision, const pTransinf& paid,
    const QStringList& prescriptions, TRunFees fees)
{
    // By now the card has been charged. The booking runs in the caller's transaction and is
    // neither committed nor rolled back here; a database error leaves as an exception, which keeps
    // the caller from reaching its commit.
    try {
        HisDatabase()->Execute(
            u"call yf_credit_prepaid_payment(:BRID00, :AMOUNT, :ZFLSH0, :CFLSH0, :YFBMBH, :CZYBH0, :FEES)"_sql,
            {{u"BRID00"_s, patientId.trimmed()}, {u"AMOUNT"_s, Money(decision.amount)},
                {u"ZFLSH0"_s, PrepaidPaymentNumber(paid)}, {u"CFLSH0"_s, RunList(prescriptions)},
                {u"YFBMBH"_s, PharmacyDeptNo}, {u"CZYBH0"_s, CurOperatorNo}, {u"FEES"_s, FeesCode(fees)}});
    } catch (const DbError& e) {
        // The card has paid what the account does not take: the card gets it back, also when the connection
        // is gone (the library is told through its own channel; the commit of its rows has nowhere to go).
        try {
            RefundPrepaidCardPayment(patientId.toDouble(), decision.amount, decision.cardAccount);
        } catch (const DbError& lost) {
            // A connection lost during the refund is swallowed so that the booking error goes on
            // to the caller; another database error from the refund takes its place.
            if (!IsConnectionLost(lost))
                throw;
        }
        // The inner handler has ended, so this rethrows the booking error and not the refund's.
        throw;
    }
}

// Adds up uncharged service orders of the last two days. An order without a time counts from
// midnight: dated the 10th, it drops out as the 12th begins. SUM over no orders still yields one
// row, holding null, so the empty-result branch of FirstAmount does not apply here.
double UnpaidServiceItemsTotal(const QString& patientId)
{
    // The order's date and time are texts 'yyyymmdd' and 'hh24:mi:ss'.
    return FirstAmount(u"select SUM(B.ZFJE00) JE0000  from  VW_SF_YJYW00 A,YJ_YWJJ00 B,YJ_YW0000 C "
                       "where  A.YJDJH0=B.YJDJH0 and (A.CXDJH0  is  null) and B.YJDJH0=C.YJDJH0 "
                       "and C.YJKSBH=C.KDKSBH  and nvl(A.SFDJH0,0) = 0 and  A.XMZT00 = 1 "
                       "and to_date(C.KDRQ00||' '||nvl(C.KDSJ00,'00:00:00'),'yyyymmdd hh24:mi:ss') "
                       "> sysdate() - interval '2 day' "
                       "and A.BRID00 = :lvBRID00"_sql,
        {{u"lvBRID00"_s, patientId.trimmed()}});
}

QString GetTcmSyndromeFeeItemIds()
{
    try {
        // string_agg yields one row even when nothing matches. The ids are trimmed because
        // ChargeTcmSyndromeFee later compares them as text, where a padded id would match nothing.
        auto q = OpenRows(u"select string_agg(trim(BH0000), ',') ZLXMID from BM_TYZD00 "
                          "where ZDMC00 = '中医辩证论治费' and YXBZ00 ='1' "_sql);
        return q->Eof() ? QString() : q->Fields(0).AsString();
    } catch (const DbError&) {
        // A database error gives the same empty text as a missing entry, and ChargeTcmSyndromeFee
        // takes that as nothing to charge.
        return {};
    }
}

bool ChargePharmacyServiceFee(const QString& registrationId, const QString& patientId)
{
    // A refusal leaves no order row locked behind its box, and no order of the registration charged; inside
    // the caller's transaction only this charge is undone.
    Transaction tx;
    // The join can repeat an order for each of its items; distinct brings it back to one row, so
    // it is charged once.
    auto orders = OpenRows(u"select distinct a.YJDJH0, a.YJKSBH, a.KDYS00 from YJ_YW0000 a, YJ_YWJJ00 b "
                           "where a.YJDJH0=b.YJDJH0 and nvl(a.SFDJH0,0)=0 and a.FJDJBZ='8' "
                           "and a.ZYGHID = :ZYGHID and a.MZZYBZ='0' and a.BRID00 = :BRID00 order by a.YJDJH0"_sql,
        {{u"ZYGHID"_s, registrationId}, {u"BRID00"_s, patientId.trimmed()}});
    for (; !orders->Eof(); orders->Next()) {
        QString message;
        // The first refusal ends the run. The code relies on ShowErrorAbort not returning:
        // otherwise the loop would go on after the rollback.
        if (!ChargeServiceOrder(*orders, message)) {
            tx.Rollback();
            ShowErrorAbort(u"药事服务费失败，"_s + message);
        }
    }
    tx.Commit();
    // Also reached when there was no open order, so true means that no charge was refused, not
    // that something was charged.
    return true;
}

bool ChargeTcmSyndromeFee(const QString& registrationId, const QString& patientId)
{
    const QString ids = GetTcmSyndromeFeeItemIds();
    // Without configured fee items there is nothing to look for, so this succeeds before a
    // transaction is opened.
    if (ids.isEmpty())
        return true;
    Transaction tx;
    // The ids arrive as one text such as "12,15" and are split in the database, so a single
    // parameter serves however many there are. Orders are charged all or none, as in
    // ChargePharmacyServiceFee.
    auto orders = OpenRows(u"select distinct a.YJDJH0, a.YJKSBH, a.KDYS00 from YJ_YW0000 a, YJ_YWJJ00 b "
                           "where a.YJDJH0=b.YJDJH0 and nvl(a.SFDJH0,0)=0 "
                           "and cast(a.ZLXMID as varchar) = any(string_to_array(:IDS, ',')) "
                           "and a.ZYGHID = :ZYGHID and a.MZZYBZ='0' and a.BRID00 = :BRID00 order by a.YJDJH0"_sql,
        {{u"IDS"_s, ids}, {u"ZYGHID"_s, registrationId}, {u"BRID00"_s, patientId.trimmed()}});
    for (; !orders->Eof(); orders->Next()) {
        QString message;
        if (!ChargeServiceOrder(*orders, message)) {
            tx.Rollback();
            ShowErrorAbort(u"扣取中药辨证论治费失败，"_s + message);
        }
    }
    tx.Commit();
    return true;
}

QString GetSpecialDiseaseNames(const QString& prescriptionNo)
{
    auto q = OpenRows(u"select distinct a.ZDMC00 from YS_BRZDXX a,YF_MZCF00 b,BM_TSBZB0 c,BM_BRXXB0 d,IC_YBBRLB f "
                      "where a.GHH000=b.GHH000 and a.ZDMC00=c.MC0000 and b.CFLSH0=:CFLSH0 "
                      "and b.BRID00=d.BRID00 and f.FBBH00=d.FBBH00 and f.YBLB00=d.YBLB00 and c.YBZXLB=f.YBZXLB "
                      "order by a.ZDMC00"_sql,
        {{u"CFLSH0"_s, prescriptionNo}});
    QStringList names;
    for (; !q->Eof(); q->Next()) {
        const QString name = q->Fields(0).AsString().trimmed();
        // Blank names are left out so that the joined text has no empty places; without a match
        // the result is an empty text.
        if (!name.isEmpty())
            names << name;
    }
    return names.join(u',');
}

TPrepaidDecision DecidePrepaidPayment(double availableBalance, double prepaidBalance, double due)
{
    TPrepaidDecision decision;
    // Compared as they stand, with no tolerance: the charge refuses a balance short by a ten-thousandth, and the
    // amounts come from the database's decimals, whose order their doubles keep. The sum is taken back to
    // ten-thousandths, so that 0.7 and 0.1 make 0.8.
    if (!(due > 0) || !(availableBalance < due))
        return decision;
    // Example: 10 due, 8.158 available. With 5 prepaid the total is 13.158, so the card pays 1.842
    // raised to 1.85. With 1 prepaid the total is 9.158, and the message names a lack of 0.842 as
    // 0.85.
    const double total = std::round((prepaidBalance + availableBalance) * 1e4) / 1e4;
    if (total < due) {
        decision.kind = TPrepaidDecision::Short;
        decision.message = u"可用余额："_s + Money(total) + u",未扣自付金额："_s + Money(due) + u"\r 余额不足："_s
            + Money(CentsUp(due - total));
        return decision;
    }
    decision.kind = TPrepaidDecision::Pay;
    decision.amount = CentsUp(due - availableBalance);
    return decision;
}

int QueuePrescriptionForPreparation(const QString& prescriptionNo, int queueMode, const QString& deptName)
{
    // Either the system parameter or a department name containing 中药 makes both window numbers go
    // out as 0, whatever the workstation file says.
    const bool noWindows = GetSysParam(u"MZPY_SCPHDLSFAKQCKPJFP"_s, u"N"_s) == u"Y"_s || deptName.contains(u"中药"_s);
    Transaction tx;
    StoredProc proc(u"SP_PY_SCPHDL"_s, HisDatabase());
    proc.ClearParams();
    proc.ParamByName(u"as_CFLSH0"_s).SetAsString(prescriptionNo);
    proc.ParamByName(u"ad_SFCKBH"_s).SetAsFloat(0);
    proc.ParamByName(u"ad_PYCKBH"_s).SetAsFloat(noWindows ? 0.0 : WindowNo(MzpyPrepWindowNo));
    proc.ParamByName(u"ad_FYCKBH"_s).SetAsFloat(noWindows ? 0.0 : WindowNo(MzpyDispenseWindowNo));
    proc.ParamByName(u"ad_YFYYPH"_s).SetAsString(u"Y"_s);
    proc.ExecProc();
    const QString userMessage = proc.ParamByName(u"as_YHMSG0"_s).AsString();
    const QString systemMessage = proc.ParamByName(u"as_SYSMSG"_s).AsString();
    // A non-blank user message is the sign of refusal, and 0 is returned for it; success returns
    // 1.
    if (!userMessage.trimmed().isEmpty()) {
        // Undone before the box: also what the connection had not committed for the prescription.
        tx.Rollback();
        ShowErrorWithDetail(u"错误"_s, userMessage + u" "_s + systemMessage, systemMessage);
        return 0;
    }
    // Modes 2 and 1 differ in CHECK0 alone, and another mode keeps what the procedure wrote. The
    // update shares the procedure's transaction, so a failure here does not leave the prescription
    // half queued.
    if (queueMode == 2) {
        ExecStatement(u"update YF_CFDL00 set CHECK0='Y',ZT0000='0',PHBZ00='4' where CFLSH0=:CFLSH0 "_sql,
            {{u"CFLSH0"_s, prescriptionNo}});
    } else if (queueMode == 1) {
        ExecStatement(u"update YF_CFDL00 set CHECK0='N',ZT0000='0',PHBZ00='4' where CFLSH0=:CFLSH0 "_sql,
            {{u"CFLSH0"_s, prescriptionNo}});
    }
    tx.Commit();
    return 1;
}

void RecordDepartmentBorrowing(const QString& prescriptionNo)
{
    // One department stands for the whole prescription: LIMIT 1 takes it from a single line that
    // names one. When no line does, nothing was borrowed and nothing is written.
    auto dept = OpenRows(u"SELECT JYKS00 FROM YF_MZCFMX WHERE CFLSH0=:CFLSH0 AND JYKS00 IS NOT NULL LIMIT 1"_sql,
        {{u"CFLSH0"_s, prescriptionNo}});
    if (dept->Eof())
        return;
    TConfirmedDeposit deposit {PharmacyDeptNo, dept->FieldByName(u"JYKS00"_s).AsString(), CurOperatorNo, {}};

    auto lines = OpenRows(u"select YPNM00, YPMC00, YPGG00, CFDW00, ZHL000, LSDJ00, JYSL00 from YF_MZCFMX "
                          "where CFLSH0=:CFLSH0 AND SFZBY0='N' AND CXBZ00='Z' AND JYSL00>0 order by CFID00"_sql,
        {{u"CFLSH0"_s, prescriptionNo}});
    for (; !lines->Eof(); lines->Next()) {
        const auto text = [&](const QString& field) { return lines->FieldByName(field).AsString(); };
        // The last member is the quantity multiplied by ZHL000: 3 with a factor of 10 gives 30.
        // The other members are passed on as the texts read.
        deposit.Lines << TDepositLine {text(u"YPNM00"_s), text(u"YPMC00"_s), text(u"YPGG00"_s), text(u"CFDW00"_s),
            text(u"ZHL000"_s), text(u"LSDJ00"_s), text(u"JYSL00"_s),
            lines->FieldByName(u"JYSL00"_s).AsFloat() * lines->FieldByName(u"ZHL000"_s).AsFloat()};
    }
    // No empty deposit is written. This function opens no transaction, so committing or undoing
    // the deposit is up to the caller.
    if (!deposit.Lines.isEmpty())
        WriteConfirmedDeposit(deposit, HisDatabase());
}

void WriteInterfaceFile(const QString& prescriptionNo)
{
    // Unless the parameter is "Y" this returns quietly. Past this point a failed step throws, so
    // returning means that the file was written or that no drug needed it.
    if (GetSysParam(u"YK_QYNBFJK"_s, u"N"_s) != u"Y"_s)
        return;
    // Dates are stored as 'YYYYMMDD'.
    auto header = OpenRows(u" SELECT DISTINCT M.GHID00,to_char(to_date(M.FYRQ00,'YYYYMMDD'),'YYYY-MM-DD') FYRQ00,"
                           "BRBLH0,M.BRXM00,M.XB0000,SUBSTR(TRIM(M.CSRQ00),1,4) CSRQ00,M.YSGZH0,M.YSXM00,M.CFLSH0,"
                           "M.ZYTS00 TS0000,D.YPYFMC,M.BZ0000 "
                           " FROM YF_MZCF00 M,YF_MZCFMX D,BM_BRXXB0 B,BM_YD0000 Y"
                           " WHERE D.CFLSH0=:CFLSH0 AND B.BRID00=M.BRID00 AND D.CFLSH0=M.CFLSH0"
                           " AND D.YPNM00=Y.YPNM00 AND nvl(trim(Y.JKBH00),' ') <> ' '"
                           " ORDER BY D.YPYFMC"_sql,
        {{u"CFLSH0"_s, prescriptionNo}});
    // The query asks for a non-blank JKBH00, so a prescription without such a drug gets no file.
    // Of several rows the first is used, which by the sort order decides the YPYFMC written.
    if (header->Eof())
        return;
    auto field = [&header](const QString& name) { return header->FieldByName(name).AsString(); };
    const QString fileName = field(u"GHID00"_s) + field(u"CFLSH0"_s) + u".TXT"_s;
    // The name is put together from database values and later joined to a folder, so it is checked
    // before it becomes part of a path.
    if (!IsSafeInterfaceFileName(fileName))
        throw std::runtime_error(QString(u"接口文件名无效: "_s + fileName).toStdString());
    bool yearOk = false;
    const int birthYear = field(u"CSRQ00"_s).toInt(&yearOk);
    if (!yearOk)
        throw std::runtime_error(QString(u"病人没有出生日期,无法写接口文件"_s + fileName).toStdString());
    // The age is the difference of the years alone: born in 1980, a patient counts as 44
    // throughout 2024. The server's year is used, not the workstation's.
    const int age = GetServerDateText(u"YYYY"_s).toInt() - birthYear;

    // Meaning goes by position: 14 header lines, then five for each drug, so two drugs make 24
    // lines. The empty texts hold places and must stay.
    QStringList lines {field(u"CFLSH0"_s), field(u"FYRQ00"_s), field(u"BRBLH0"_s), field(u"BRXM00"_s),
        field(u"YSGZH0"_s), field(u"YSXM00"_s), u"0"_s, u"2"_s, field(u"TS0000"_s), field(u"YPYFMC"_s), QString(),
        field(u"BZ0000"_s), field(u"XB0000"_s), QString::number(age)};
    auto drugs = OpenRows(u" select N.YPMC00 YPMC00,N.CSL000 MRSL00,D.JKBH00 JKBH00,D.NSBL00"
                          " FROM  YF_MZCF00 M,YF_MZCFMX N,BM_YD0000 D"
                          " WHERE M.CFLSH0=N.CFLSH0 AND N.YPNM00=D.YPNM00 AND N.CFLSH0=:CFLSH0"
                          " AND nvl(trim(D.JKBH00),' ') <> ' ' ORDER BY N.CFID00"_sql,
        {{u"CFLSH0"_s, prescriptionNo}});
    for (; !drugs->Eof(); drugs->Next()) {
        lines << drugs->FieldByName(u"JKBH00"_s).AsString() << drugs->FieldByName(u"YPMC00"_s).AsString()
              << drugs->FieldByName(u"MRSL00"_s).AsString() << QString() << QString();
    }
    const QString text = lines.join(u"\r\n"_s) + u"\r\n"_s;
    // The workstation's code page for the device: OTHER/MZCFWJBM "UTF-8", otherwise GBK.
    const QByteArray bytes
        = GetHostSettingText(u"OTHER"_s, u"MZCFWJBM"_s).trimmed().compare(u"UTF-8"_s, Qt::CaseInsensitive) == 0
        ? text.toUtf8()
        : ToGbk(text);

    const QString folder = OutpatientRxDir;
    // A folder of "0" counts as not set, the same as a blank one.
    if (folder.trimmed().isEmpty() || folder == u"0"_s)
        throw std::runtime_error(QString(u"接口文件路径不存在!"_s + fileName).toStdString());
    // Written aside first: the device never reads half a file.
    QTemporaryDir aside;
    const QString asidePath = aside.filePath(fileName);
    QFile temp(asidePath);
    if (!aside.isValid() || !temp.open(QIODevice::WriteOnly) || temp.write(bytes) != bytes.size())
        throw std::runtime_error(QString(u"无法写入接口文件"_s + fileName).toStdString());
    // Closing flushes the buffered bytes; without it the second handle below could read an
    // incomplete file.
    temp.close();
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QString(u"无法连接服务器!"_s + folder).toStdString());
    const QString target = QDir(folder).filePath(fileName);
    // QSaveFile writes beside the target and renames on commit, so a failure on the way leaves an
    // existing target as it was.
    QSaveFile copy(target);
    QFile source(asidePath);
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) {
        throw std::runtime_error(QString(u"无法写入接口文件"_s + target).toStdString());
    }
    // The result needs no test of its own: QSaveFile remembers a write error, and commit then
    // returns false.
    copy.write(source.readAll());
    if (!copy.commit())
        throw std::runtime_error(QString(u"无法写入接口文件"_s + target).toStdString());
}

// True means that the vouchers were printed or that there was none to print; false means that
// printing is switched off or the user declined.
bool PrintDecoctionVouchers(const QString& prescriptionNo)
{
    if (GetSysParam(u"YF_ZYBYSFDYDJPZ"_s, u"0"_s) != u"1"_s)
        return false;
    // The pattern is tested inside the CASE, so a parameter value that is not a whole number
    // becomes null and matches nothing instead of making the cast fail.
    auto vouchers = OpenRows(u"select B.YJDJH0 from YF_MZCF00 A, SF_FYMX00 B where A.CFLSH0 = :CFLSH0 "
                             "and A.FJFDJH = B.DJH000 and B.XMBH00 in ( "
                             "  select SFXMID FROM XT_XTCS00 A, XT_ZLSFGX B where NAME00 in "
                             "  ('YF_ZYJYFDM','YF_SFDYDJPZ','YF_ZYJYFDM_FIRST') and VALUE0 is not null "
                             "  and case when trim(VALUE0) ~ '^[0-9]+$' then cast(trim(VALUE0) as numeric) end"
                             " = B.ZLXMID ) order by B.YJDJH0"_sql,
        {{u"CFLSH0"_s, prescriptionNo}});
    if (vouchers->Eof())
        return true;
    if (!ConfirmYesNo(u"是否需要打印代煎凭证?"_s, 3))
        return false;
    const int pause = GetSysParam(u"YF_BYDJDYTDSJ"_s, u"0"_s).toInt();
    for (; !vouchers->Eof(); vouchers->Next()) {
        PrintDecoctionVoucherReport(vouchers->FieldByName(u"YJDJH0"_s).AsString(), PrintMode, QString());
        // The pause is in milliseconds and blocks the calling thread after each voucher, the last
        // one included. A setting that is no number reads as 0 and gives no pause.
        if (pause > 0)
            QThread::msleep(pause);
    }
    return true;
}

// Asks about suspended drugs over a whole list of prescriptions, in the order the list was given,
// which the ordinality of the unnested array preserves. The numbers travel as one comma-separated
// text. The first No ends it for the entire list, not just for that prescription.
bool ConfirmSuspendedDrugs(const QStringList& prescriptionNos)
{
    if (prescriptionNos.isEmpty())
        return true;
    // FOUND tells a line without a stock row (no question) from a row whose values are empty.
    auto lines
        = OpenRows(u"select X.YPMC00, K.FOUND, K.PDXH00, K.ZTBZ00"
                   " from YF_MZCFMX X"
                   " join unnest(string_to_array(:LIST, ',')) with ordinality L(CFLSH0, N) on X.CFLSH0 = L.CFLSH0"
                   " left join lateral (select 1 FOUND, S.PDXH00, S.ZTBZ00 from YF_YPKCXX S"
                   "   where S.YFBMBH = :YFBMBH and S.YPNM00 = X.YPNM00 limit 1) K on true"
                   " where X.SFZBY0 = 'N' and X.CXBZ00 = 'Z'"
                   " order by L.N, X.ZB0000, X.CFID00"_sql,
            {{u"LIST"_s, prescriptionNos.join(u',')}, {u"YFBMBH"_s, PharmacyDeptNo}});
    for (; !lines->Eof(); lines->Next()) {
        if (lines->FieldByName(u"FOUND"_s).IsNull())
            continue;
        // Both values must fit: PDXH00 is "0" and ZTBZ00 is something other than "0". An empty
        // ZTBZ00 also differs from "0", so it leads to the question.
        if (lines->FieldByName(u"PDXH00"_s).AsString() == u"0"_s && lines->FieldByName(u"ZTBZ00"_s).AsString() != u"0"_s
            && !ConfirmYesNo(
                u"药品\""_s + lines->FieldByName(u"YPMC00"_s).AsString() + u"\"已经暂停使用,是否继续发药？"_s, 3))
            return false;
    }
    return true;
}

bool CheckInterfaceDirectory()
{
    return CheckInterfaceDirectory(OutpatientRxDir, false);
}

QString AskPatientConversion(const QString& patientId)
{
    return AskPatientConversion(PatientConversionApplies(patientId));
}

QString AskPatientConversion(bool applies)
{
    // The && keeps the question away when conversion does not apply; the answer is then "N", the
    // same as after a No.
    return applies && ConfirmYesNo(u"该病人是否转换?"_s, 3) ? u"Y"_s : u"N"_s;
}

// The operator's right is tested first, which spares the query for operators without it. Dates and
// times compare as texts, which works because the year comes first and the widths are fixed. A
// missing start time counts as 00:00:00 and a missing stop time as 23:59:59, so an entry stopping
// today without a time stays valid until the day ends.
bool PatientConversionApplies(const QString& patientId)
{
    if (!OperatorHoldsModuleRight(u"2E3"_s))
        return false;
    // Started and not yet stopped; an entry without a stop date stays valid.
    const QString active = QueryFirstValue(
        u"select count(*)  V_COUNT0 from  BM_BRXTB0 "
        u" where to_char(sysdate,'YYYYMMDD')>=QYRQ00 and "
        u"to_char(sysdate,'YYYYMMDDHH24:MI:SS')>=QYRQ00||nvl(QYSJ00,'00:00:00')"
        u" and (TZRQ00 is null or (TZRQ00>=to_char(sysdate,'YYYYMMDD') and TZRQ00||nvl(TZSJ00,'23:59:59')>=to_char(sysdate,'YYYYMMDDHH24:MI:SS'))) and BRID00=:BRID00"_sql,
        {{u"BRID00"_s, patientId}});
    return active.toInt() >= 1;
}

// Steps the outpatient and the department collection dispensing runs share

bool CardPatientMatches(const QString& listPatientId, QString* readPatientId)
{
    QString patientId;
    if (!ReadCardPatientId(patientId))
        return false;
    // Handed over before the comparison, so the caller has the card's patient even when the result
    // is false.
    if (readPatientId)
        *readPatientId = patientId;
    if (patientId.trimmed() != listPatientId.trimmed()) {
        ShowWarning(u"发药病人与卡病人不一致,请重新读卡!"_s);
        return false;
    }
    return true;
}

// The tests run in order and the first failing one ends them, so the user gets one refusal at a
// time. They read the current record of rx, which must therefore stand on prescriptionNo before
// the call.
bool PrescriptionMayBeDispensed(Query& rx, const QString& prescriptionNo, const QString& siteCode,
    bool identifiedByCard, const std::function<void()>& focusList)
{
    const QString state = rx.FieldByName(u"CFZT00"_s).AsString();
    if ((state == u"0"_s || state == u"4"_s) && !identifiedByCard) {
        ShowWarning(u"非读卡发药,请先到收费处记账"_s);
        return false;
    }
    // As YYYYMMDD texts the dates sort like dates: "20240131" is below "20240201". A blank date
    // sorts below today and is asked about too. Today comes from the workstation's clock.
    if ((siteCode == u"23"_s || GetSysParam(u"YF_CFFYSFTSFJRCF"_s, u"N"_s) == u"Y"_s)
        && rx.FieldByName(u"SRRQ00"_s).AsString().trimmed() < DateToYYYYMMDDText(QDateTime::currentDateTime())
        && !ConfirmYesNo(u"该处方不是今天处方,是否发药并打印?"_s, 3))
        return false;
    // A BZ0000 that is not a number converts to 0, so an ordinary remark does not stop the
    // prescription.
    if (siteCode == u"17"_s && state == u"1"_s && rx.FieldByName(u"BZ0000"_s).AsString().toInt() > 0) {
        ShowWarning(u"该处方已过期无法发药!"_s);
        return false;
    }
    if (state == u"2"_s) {
        ShowWarning(u"已发药处方无法再发药!"_s);
        return false;
    }
    if (rx.FieldByName(u"SHBZ00"_s).AsString() != u"Y"_s && GetSysParam(u"YF_YFSFSHGNXZ"_s, u"N"_s) == u"Y"_s) {
        ShowWarning(u"处方"_s + prescriptionNo + u"未审核不允许发药,请先审核！"_s);
        // The callback is optional; calling an empty std::function would throw.
        if (focusList)
            focusList();
        return false;
    }
    return true;
}

bool ConfirmDispenser(int& dispenser)
{
    // Set before the check, so that without verification the logged-in operator counts as the
    // dispenser. With it, the function's answer is that of the identity check.
    dispenser = CurOperatorNo;
    if (GetSysParam(u"YF_MZCFSFZQR"_s, u"N"_s) != u"Y"_s)
        return true;
    QString name;
    return VerifyStaffIdentity(u"身份验证"_s, u"发药人"_s, QString::number(PharmacyDeptNo), dispenser, name);
}

TPrepaidDecision HoldPrepaidPayment(
    Transaction& tx, const QString& patientId, double prepaidBalance, const QStringList& prescriptions, TRunFees fees)
{
    // The account is locked before the amount due is worked out, so the balance compared below is
    // the one held for this transaction.
    const double available = LockPatientAccount(patientId);
    TPrepaidDecision decision
        = DecidePrepaidPayment(available, prepaidBalance, RunAmountDue(patientId, prescriptions, fees));
    if (decision.kind == TPrepaidDecision::Pay) {
        // Looked up just for a payment, since the account is needed if CreditPrepaidPayment has to
        // refund. The sort makes the choice repeatable when several cards are active; with none
        // the account stays empty.
        auto card = OpenRows(u"select ICKH00 from IC_YHXX00 where BRID00 = :BRID00 and ZT0000 = '1'"
                             " order by ICKH00"_sql,
            {{u"BRID00"_s, patientId.trimmed()}});
        decision.cardAccount = card->Eof() ? QString() : card->Fields(0).AsString();
    }
    if (decision.kind == TPrepaidDecision::Short) {
        // The rollback comes before the box, so the account is not kept locked while the user
        // reads. In the other cases the transaction stays open for the caller.
        tx.Rollback();
        ShowError(decision.message);
    }
    return decision;
}

bool SettlePrepaidPayment(
    const QString& patientId, double& prepaidBalance, const QStringList& prescriptions, TRunFees fees)
{
    Transaction tx;
    const TPrepaidDecision decision = HoldPrepaidPayment(tx, patientId, prepaidBalance, prescriptions, fees);
    // Nothing to pay is a success and a shortage a failure; in neither case is there anything to
    // commit.
    if (decision.kind != TPrepaidDecision::Pay)
        return decision.kind != TPrepaidDecision::Short;
    pTransinf card;
    // Each buffer holds a length-prefixed text of at most 255 characters.
    const int result = PayByPrepaidCard(QString(), patientId.toDouble(), decision.amount, QString(), card.AnswerC, 255,
        card.AnswerA, 255, card.AnswerB, 255);
    if (result != 0) {
        tx.Rollback();
        ShowErrorDetail(ShortTextToString(card.AnswerB), ShortTextToString(card.AnswerA));
    } else {
        // Booking comes before the commit: if it throws, the commit is not reached and the card
        // has been refunded inside the call.
        CreditPrepaidPayment(patientId, decision, card, prescriptions, fees);
        tx.Commit();
        // Changed after the commit, so the caller's figure moves once the payment is kept. It
        // comes from item 3 of the comma-separated answer, with "0" as the fallback.
        prepaidBalance = SafeStrToFloat(GetDelimitedItem(ShortTextToString(card.AnswerC), u","_s, 3, u"0"_s));
    }
    return true;
}

bool ContinueDespiteQueueState(const QString& queueState)
{
    if (queueState == u"1"_s)
        return AskYesNo(u"该处方是已打印的状态,允许继续发药?"_s, 3) == MsgResult::Yes;
    if (queueState == u"2"_s)
        return AskYesNo(u"该处方是已配药的状态,允许继续发药?"_s, 3) == MsgResult::Yes;
    // States other than "1" and "2", a blank one included, go on without a question.
    return true;
}

TStatement DispensingHeaderUpdate(const QString& prescriptionNo, const QString& batch,
    const std::optional<QString>& checker, const QString& narcoticNo)
{
    // The statement grows clause by clause, each with its own parameter, and WHERE must come last.
    // A checker that is not given leaves FHR000 as it is, while a given but empty one overwrites
    // it; an empty narcotic number leaves DMCFBH alone.
    TStatement header {
        u"UPDATE YF_MZCF00 SET KFPC00=:KFPC00"_sql, {{u"KFPC00"_s, batch}, {u"CFLSH0"_s, prescriptionNo}}};
    if (checker) {
        header.sql += u",FHR000=:FHR000"_sql;
        header.params.insert(u"FHR000"_s, *checker);
    }
    if (!narcoticNo.isEmpty()) {
        header.sql += u",DMCFBH=:DMCFBH"_sql;
        header.params.insert(u"DMCFBH"_s, narcoticNo);
    }
    header.sql += u" WHERE CFLSH0=:CFLSH0 "_sql;
    return header;
}

TStatement PatientIdentityUpdate(const QString& patientId, const QString& identityNo)
{
    return {u"UPDATE BM_BRXXB0 set BRZJBH=:BRZJBH WHERE BRID00=:BRID00 "_sql,
        {{u"BRZJBH"_s, identityNo}, {u"BRID00"_s, patientId}}};
}

TDepositFailed::TDepositFailed()
    : std::runtime_error("插入寄存表时出错.")
{ }

void RecordDepositOrFail(const QString& prescriptionNo)
{
    try {
        RecordDepartmentBorrowing(prescriptionNo);
    } catch (const DbError& e) {
        // A lost connection passes unchanged, so that callers can still recognise it; other
        // failures become the one fixed deposit message.
        if (IsConnectionLost(e))
            throw;
        throw TDepositFailed();
    } catch (const std::exception&) {
        throw TDepositFailed();
    }
}

void SetDispensedParams(
    StoredProc& procedure, const QString& prescriptionNo, int operatorNo, const std::optional<QString>& conversion)
{
    procedure.ParamByName(u"P_CFLSH0"_s).SetAsString(prescriptionNo);
    procedure.ParamByName(u"P_CFJSZT"_s).SetAsString(u"2"_s);
    procedure.ParamByName(u"P_YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    procedure.ParamByName(u"P_CZYBH0"_s).SetAsInteger(operatorNo);
    procedure.ParamByName(u"P_DJH000"_s).SetAsInteger(0);
    // Without a value the parameter is not touched, so the procedure object must have been cleared
    // beforehand.
    if (conversion)
        procedure.ParamByName(u"P_SFHY00"_s).SetAsString(*conversion);
}

void RunDispensingProcedure(StoredProc& procedure, const QString& prescriptionNo, int dispenser,
    const std::optional<QString>& conversion, const QString& preparer)
{
    // Clearing first lets one procedure object serve a whole run: otherwise a conversion answer
    // from the previous prescription would still be set when this one has none.
    procedure.ClearParams();
    SetDispensedParams(procedure, prescriptionNo, dispenser, conversion);
    procedure.ParamByName(u"P_Ppfr00"_s).SetAsString(preparer);
    procedure.ExecProc();
}

void CountPrescriptionPrint(const QString& prescriptionNo)
{
    Transaction tx;
    // In SQL null plus 1 stays null, so nvl is what lets the first print count as 1.
    ExecSQLNoCommit(
        u"update yf_mzcf00 set dycs00=nvl(dycs00,0)+1 where cflsh0=:CFLSH0"_sql, {{u"CFLSH0"_s, prescriptionNo}});
    tx.Commit();
}

void CountPrescriptionPrints(const QStringList& prescriptionNos)
{
    if (prescriptionNos.isEmpty())
        return;
    Transaction tx;
    // One statement counts the whole list, all or nothing. A number listed twice still counts
    // once, since the row is updated a single time.
    ExecSQLNoCommit(u"update yf_mzcf00 set dycs00=nvl(dycs00,0)+1 where cflsh0 = any(string_to_array(:LIST, ','))"_sql,
        {{u"LIST"_s, prescriptionNos.join(u',')}});
    tx.Commit();
}

void UndoWorkLeftOpen()
{
    // This Transaction exists just to be rolled back; no statement runs in it.
    Transaction leftOpen;
    leftOpen.Rollback();
}

void RollBackFailedStep()
{
    try {
        // Raises the exception being handled once more, to sort it by type. This must therefore be
        // called from inside a catch block: with no exception active, a bare throw ends the
        // program.
        throw;
    } catch (const SilentAbort&) {
        UndoWorkLeftOpen();
    } catch (const DbError& e) {
        // On a lost connection there is nothing left to roll back through, so the error goes on to
        // the caller before that is tried.
        if (IsConnectionLost(e))
            throw;
        UndoWorkLeftOpen();
        ShowErrorDetail(e.Message(), e.Message());
    } catch (const std::exception& e) {
        UndoWorkLeftOpen();
        const QString message = QString::fromUtf8(e.what());
        ShowErrorDetail(message, message);
    }
}

QString PartWayStopText(int dispensedBefore, const QString& prescriptionNo, const QString& reason)
{
    const QString failed = u"处方"_s + prescriptionNo + u"发药失败:"_s + reason;
    // After 2 dispensed prescriptions the text opens with 已发药2张处方; with 0 that part is left out.
    return dispensedBefore > 0 ? u"已发药"_s + QString::number(dispensedBefore) + u"张处方,"_s + failed : failed;
}

void ShowPartWayStop(int dispensedBefore, const QString& prescriptionNo, const std::exception& error)
{
    if (const auto* db = dynamic_cast<const DbError*>(&error)) {
        // Thrown through the pointer and not with a bare throw, so it also works outside a catch
        // block; what travels on is a copy of type DbError.
        if (IsConnectionLost(*db))
            throw *db;
        ShowErrorDetail(
            PartWayStopText(dispensedBefore, prescriptionNo, ExtractUserMessage(db->Message())), db->ErrorDetail());
        return;
    }
    const QString message = QString::fromUtf8(error.what());
    ShowErrorDetail(PartWayStopText(dispensedBefore, prescriptionNo, message), message);
}

void CarryOutServiceOrder(StoredProc& procedure, Query& order)
{
    // Cleared for each order, so one procedure object can serve a series of them. Nothing is
    // committed here and the procedure's answers are not read; both are left to the caller.
    procedure.ClearParams();
    procedure.ParamByName(u"PYJDJH0"_s).SetAsString(order.FieldByName(u"YJDJH0"_s).AsString());
    procedure.ParamByName(u"PXKH000"_s).SetAsString(order.FieldByName(u"XKH000"_s).AsString());
    procedure.ParamByName(u"PZXKS00"_s).SetAsString(order.FieldByName(u"YJKSBH"_s).AsString());
    procedure.ParamByName(u"PZXSL00"_s).SetAsInteger(1);
    procedure.ParamByName(u"PZLXMID"_s).Clear();
    procedure.ParamByName(u"PZXMBZ"_s).SetAsInteger(0);
    procedure.ExecProc();
}

bool PreparerChosen(TInputEditBDE* preparer)
{
    if (!preparer->text().trimmed().isEmpty())
        return true;
    ShowWarning(u"请选择一个配药人！"_s);
    preparer->setFocus();
    return false;
}

QString PreparerNo(const TInputEditBDE* preparer)
{
    // Index 1 needs at least two values. Without a choice from the look-up the current operator
    // stands in, even when a name was typed into the field.
    return preparer->ResultValues.size() > 1 ? preparer->ResultValues[1] : QString::number(CurOperatorNo);
}

bool CheckerGiven(const QString& checkerMode, TInputEditBDE* checker)
{
    // The checker is demanded in mode "M"; in another mode an empty field passes.
    if (checkerMode != u"M"_s || !checker->text().trimmed().isEmpty())
        return true;
    ShowMsg(u"复核人不能为空！"_s);
    checker->setFocus();
    return false;
}

// Returns 2 for a prescription in status '3', 1 for status '1' or '4', and 0 when nothing holds
// the patient or the system is off. Status '3' is asked first, so a patient with both kinds gets
// 2.
int PreReviewHold(const QString& patientId)
{
    // No entry, or "0", switches the system off.
    auto system = OpenRows(u"select trim(MC0000) MC0000 from BM_TYZD00 where ZDMC00 = '事前审方-事前审方系统' "
                           "and BZ0000 = '是否启用审方系统' "_sql);
    if (system->Eof() || system->FieldByName(u"MC0000"_s).AsString() == u"0"_s)
        return 0;
    const QVariantMap patient {{u"BRID00"_s, patientId}};
    // The query object is a temporary that lives to the end of the condition, long enough for Eof
    // to be read.
    if (!OpenRows(u"select * from VW_SQSF_DSCFDL where BRID00 = :BRID00 and SQSFZT = '3' "_sql, patient)->Eof())
        return 2;
    if (!OpenRows(u"select * from VW_SQSF_DSCFDL where BRID00 = :BRID00 and SQSFZT in ('1', '4')"_sql, patient)->Eof())
        return 1;
    return 0;
}
