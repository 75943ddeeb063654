/*
 * Records decoctions as sent out to wards or outpatients and prints the matching registers and
 * labels. Registration commits its YF_ZYSYXX rows first and prints under a second transaction, so
 * a failed print leaves the registration standing and Reprint can repeat the paper. The registers
 * and delivery labels draw on YF_YZYPSQ_TEMP, filled inside an open transaction under a list id
 * that travels in the report's parameter text. Those lists disappear with their scope, except in
 * PrintDeliveryLabels, which commits its list along with the print count.
 */
#include "uDecoctionDelivery.h"

#include "Database.h"
#include "uChangedRows.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uYFPubFunction.h"
#include "ufrmInputBox.h"
#include "ufrmMessage.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Lists travel as one bound text of ","-joined numbers.
const Sql kDecoctionNos = u"any(string_to_array(cast(:JYDH00S as varchar2), ',')::numeric[])"_sql;

// The decoctions as a print list under a new list number (with their days of use when withDays); the number.
qint64 ListForPrint(const QStringList& decoctionNos, bool withDays)
{
    // Opens no transaction of its own: the caller must hold one until the report has run, and
    // decides whether the rows stay. The fresh sequence number keeps this list apart from others
    // in the same table.
    const qint64 id = GetSequenceNextVal(u"SQ_YF_YZYPSQ_TEMP_ID0000"_s);
    const Sql insert = withDays
        ? u"insert into YF_YZYPSQ_TEMP(ID0000,YZID00,YYRQ00) select :ID0000,JYDH00,YYRQ00 from YF_JYXXB0 "_sql
        : u"insert into YF_YZYPSQ_TEMP(ID0000,YZID00) select :ID0000,JYDH00 from YF_JYXXB0 "_sql;
    // Numbers 501 and 502 travel as the single parameter "501,502", so the statement stays the
    // same for any list length. A number without a YF_JYXXB0 row adds nothing to the list.
    HisDatabase()->Execute(
        insert + u"where JYDH00 = "_sql + kDecoctionNos, {{u"ID0000"_s, id}, {u"JYDH00S"_s, decoctionNos.join(u',')}});
    return id;
}

void DefaultPrint(int reportNo, const QString& params)
{
    // A report number without a case prints nothing and raises no error, so a new report needs its
    // own case here.
    switch (reportNo) {
    case 10:
        PrintDecoctionRegisterReport(PrintMode, params);
        break;
    case 11:
        PrintInpatientDeliveryRegisterReport(PrintMode, params);
        break;
    case 13:
        PrintDecoctionDeliveryLabelReport(PrintMode, params, {});
        break;
    case 31:
        PrintDecoctionSummaryLabelReport(PrintMode, params);
        break;
    default:
        break;
    }
}

bool Unchecked(const QString& checkDate)
{
    // Two forms count as not checked: a blank date and the placeholder 20991231.
    return checkDate.trimmed().isEmpty() || checkDate.trimmed() == u"20991231"_s;
}

void AddOnce(QStringList& list, const QString& value)
{
    // Keeps the order in which values were first met; PrintSummaryLabels passes that order on to
    // its report.
    if (!list.contains(value))
        list << value;
}

} // namespace

void TDecoctionDelivery::SaveNotes(const QList<TDeliveryNote>& notes)
{
    Transaction tx;
    for (const TDeliveryNote& note : notes)
        ExecuteOnOneRow(DefaultDatabase(),
            u"update YF_JYXXB0\nset SFQS00=:SFQS00,\n    BZ0000=:BZ0000\nwhere JYDH00=:JYDH00"_sql,
            {{u"SFQS00"_s, note.SFQS00}, {u"BZ0000"_s, note.BZ0000}, {u"JYDH00"_s, note.JYDH00}});
    // Reached only after every note has been written. If the third of three updates throws, this
    // line is skipped and the first two are undone as well.
    tx.Commit();
}

TDecoctionDelivery::TDecoctionDelivery(Printer print)
    : print_(print ? std::move(print) : Printer(DefaultPrint))
{ }

QString TDecoctionDelivery::FullDeliveryWards()
{
    // The result is used as a comma-separated list of ward numbers. RegisterInpatient removes
    // blanks and casts it, so "12, 15" works, but an entry that is not a number makes its query
    // fail.
    return GetDictValue(u"中药代煎_需要全送病区部门"_s, QString::number(CurDeptNo), u"0"_s).trimmed();
}

bool TDecoctionDelivery::RegisterInpatient(const QList<TDeliveryRecord>& selected, const QString& head) const
{
    // Read once from the server before the loop, so all rows of one registration carry the same
    // date and time whatever the workstation's clock says.
    const QString date = GetServerDateText(u"YYYYMMDD"_s);
    const QString time = GetServerDateText(u"HH24:MI:SS"_s);
    if (selected.isEmpty()) {
        ShowWarning(u"请先选择记录！"_s);
        return false;
    }
    QStringList numbers, wards, splits;
    int unchecked = 0;
    for (const TDeliveryRecord& record : selected) {
        // Records that already have a registration number drop out here, so they neither count as
        // unchecked nor reach the registers printed below.
        if (!record.SYDJID.trimmed().isEmpty())
            continue;
        AddOnce(numbers, record.JYDH00);
        AddOnce(wards, record.BQBMBH);
        AddOnce(splits, record.ID0000);
        if (Unchecked(record.SYRQ00))
            ++unchecked;
    }
    // Asked before the check for an empty list without harm: a record counted as unchecked has
    // also been added to numbers, so the question cannot appear when nothing is left to register.
    if (unchecked > 0 && !AskConfirm(u"所选记录存在未做发药的记录，是否继续"_s, u"提示"_s))
        return false;
    if (numbers.isEmpty()) {
        ShowTip(u"所选记录已送药登记过，请使用送药登记补打进行打印"_s);
        return false;
    }

    {
        // The inner block ends this transaction before PrintWardRegisters opens its own, whose
        // rows must be undone without touching the registration.
        Transaction tx;
        // A record goes with its own split, and with every selected split of its order when it is delivered
        // whole or its ward delivers whole; a pair registered already, here or by another room, is skipped.
        auto rows = OpenNewQuery(u"select a.JYDH00,a.ID0000,a.BQBMBH from vw_yf_jyxxb0_ex a where a.JYDH00 = "_sql
                + kDecoctionNos
                + u" and (a.CFLSH0 in (select cast(YZID00 as varchar2(20)) from BQ_YZCFMX where ID0000 = "
                  "any(string_to_array(cast(:SPLITS as varchar2), ',')::numeric[]) and (a.SFQS00 ='1' or a.BQBMBH = "
                  "any(string_to_array(replace(cast(:FULLWARDS as varchar2), ' ', ''), ',')::numeric[]) )) "
                  "or a.ID0000 = any(string_to_array(cast(:SPLITS as varchar2), ',')::numeric[])) "
                  "and not exists(select 1 from YF_ZYSYXX where JYDH00=a.JYDH00 and BQCFID=a.ID0000) order by BQBMBH "_sql,
            {{u"JYDH00S"_s, numbers.join(u',')}, {u"SPLITS"_s, splits.join(u',')},
                {u"FULLWARDS"_s, FullDeliveryWards()}});
        QString ward = u"0"_s;
        qint64 number = 0;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // Relies on the query's order by BQBMBH: a new number is drawn whenever the ward
            // changes. Rows of wards 12, 12, 15 get two numbers; unsorted as 12, 15, 12 they would
            // get three and split ward 12.
            if (rows->FieldByName(u"BQBMBH"_s).AsString() != ward) {
                ward = rows->FieldByName(u"BQBMBH"_s).AsString();
                number = GetSequenceNextVal(u"SQ_YF_ZYSYXX_SYDJID"_s);
            }
            // The conflict clause covers a pair that another workstation registers between the
            // select above and this insert. That earlier row keeps its number and the loop goes
            // on.
            HisDatabase()->Execute(
                u"insert into YF_ZYSYXX(SYDJID,JYDH00,BQCFID,BQBMBH,MZZYBZ,SYDJRQ,SYDJSJ,SYDJR0) values "
                "(:SYDJID,:JYDH00,:BQCFID,:BQBMBH,'1',:SYDJRQ,:SYDJSJ,:SYDJR0) on conflict (JYDH00, BQCFID) do nothing"_sql,
                {{u"SYDJID"_s, number}, {u"JYDH00"_s, rows->FieldByName(u"JYDH00"_s).AsString()},
                    {u"BQCFID"_s, rows->FieldByName(u"ID0000"_s).AsString()}, {u"BQBMBH"_s, ward}, {u"SYDJRQ"_s, date},
                    {u"SYDJSJ"_s, time}, {u"SYDJR0"_s, CurOperatorNo}});
        }
        tx.Commit();
    }
    // Prints from the selected records' numbers and wards, not from the rows just inserted.
    PrintWardRegisters(numbers, wards, head);
    return true;
}

void TDecoctionDelivery::PrintWardRegisters(
    const QStringList& decoctionNos, const QStringList& wards, const QString& head) const
{
    // The lists stand only for the reports; leaving the scope takes them back, and nothing else.
    Transaction tx;
    const QVariantMap params {{u"JYDH00S"_s, decoctionNos.join(u',')}, {u"WARDS"_s, wards.join(u',')}};
    // The ward number itself serves as list id here, not a sequence number. Committed rows would
    // therefore mix with the next print for the same ward, which is why this transaction must
    // never commit.
    HisDatabase()->Execute(
        u"insert into YF_YZYPSQ_TEMP(ID0000,YZID00) select BQBMBH,JYDH00 from YF_JYXXB0 where JYDH00 = "_sql
            + kDecoctionNos + u" and BQBMBH = any(string_to_array(cast(:WARDS as varchar2), ',')::numeric[])"_sql,
        params);
    // Reads back which lists were really filled, so a ward without matching decoctions gets no
    // register. Decoctions 501 and 502 in ward 12 and 503 in ward 15 give two reports, ending in
    // "|12" and "|15".
    auto lists = OpenNewQuery(u"select distinct ID0000 from YF_YZYPSQ_TEMP where ID0000 = "
                              "any(string_to_array(cast(:WARDS as varchar2), ',')::numeric[]) order by ID0000"_sql,
        {{u"WARDS"_s, wards.join(u',')}});
    for (lists->First(); !lists->Eof(); lists->Next())
        print_(11, head + u'|' + lists->FieldByName(u"ID0000"_s).AsString());
}

bool TDecoctionDelivery::RegisterOutpatient(
    const QStringList& collected, const QStringList& toRegister, const QString& head) const
{
    const QString date = GetServerDateText(u"YYYYMMDD"_s);
    const QString time = GetServerDateText(u"HH24:MI:SS"_s);
    if (collected.isEmpty()) {
        ShowWarning(u"请先选择记录！"_s);
        return false;
    }
    if (toRegister.isEmpty()) {
        ShowTip(u"所选记录已送药登记过，请使用送药登记补打进行打印"_s);
        return false;
    }
    const QVariantMap list {{u"JYDH00S"_s, toRegister.join(u',')}};
    {
        Transaction tx;
        // One number covers the whole batch, unlike the inpatient side, which draws one per ward.
        const qint64 number = GetSequenceNextVal(u"SQ_YF_ZYSYXX_SYDJID"_s);
        // Outpatient rows have no ward split, so BQCFID is 0. The not exists test looks at JYDH00
        // alone, so a decoction registered under any split is left out.
        HisDatabase()->Execute(
            u"insert into YF_ZYSYXX(SYDJID,JYDH00,BQCFID,BQBMBH,MZZYBZ,SYDJRQ,SYDJSJ,SYDJR0) select :SYDJID,a.JYDH00,0,"
            "a.BQBMBH,'0',:SYDJRQ,:SYDJSJ,:SYDJR0 from YF_JYXXB0 a where a.JYDH00 = "_sql
                + kDecoctionNos
                + u" and not exists(select 1 from YF_ZYSYXX where JYDH00=a.JYDH00) on conflict (JYDH00, BQCFID) do nothing"_sql,
            {{u"SYDJID"_s, number}, {u"SYDJRQ"_s, date}, {u"SYDJSJ"_s, time}, {u"SYDJR0"_s, CurOperatorNo},
                {u"JYDH00S"_s, toRegister.join(u',')}});
        tx.Commit();
    }
    // The registration is committed by now; this transaction holds only the print list and is left
    // uncommitted on purpose.
    Transaction tx;
    const qint64 id = ListForPrint(toRegister, true);
    print_(10, head + u'|' + QString::number(id));
    return true;
}

void TDecoctionDelivery::Reprint(const QList<TDeliveryRecord>& selected, bool inpatient, const QString& head) const
{
    if (selected.isEmpty()) {
        ShowWarning(u"请先选择记录！"_s);
        return;
    }
    QStringList numbers, wards;
    for (const TDeliveryRecord& record : selected) {
        // In a mixed selection the unregistered records are passed over silently; the message
        // below appears only when none is registered.
        if (record.SYDJSJ.trimmed().isEmpty())
            continue;
        AddOnce(numbers, record.JYDH00);
        AddOnce(wards, record.BQBMBH);
    }
    if (numbers.isEmpty()) {
        ShowTip(u"所选记录未做送药登记，请先送药登记"_s);
        return;
    }
    // Inpatient registers are rebuilt per ward by the same path as the first print, while
    // outpatient records share one list and one report.
    if (inpatient) {
        PrintWardRegisters(numbers, wards, head);
        return;
    }
    Transaction tx;
    const qint64 id = ListForPrint(numbers, false);
    print_(10, head + u'|' + QString::number(id));
}

void TDecoctionDelivery::PrintDeliveryLabels(
    const QStringList& decoctionNos, const QString& labelFilter, const QString& kind) const
{
    if (decoctionNos.isEmpty()) {
        ShowWarning(u"无记录!"_s);
        return;
    }
    // The list, the label rows and the print count are one block: committed together after the print.
    Transaction tx;
    const qint64 id = ListForPrint(decoctionNos, true);
    try {
        StoredProc prepare(u"SP_YF_ZYDJBQ_PRINT"_s);
        prepare.ParamByName(u"PID0000"_s).SetAsInteger(id);
        prepare.ParamByName(u"PCZY000"_s).SetAsInteger(CurOperatorNo);
        prepare.ParamByName(u"PCZYKS0"_s).SetAsInteger(CurDeptNo);
        // "N" leaves the commit to tx, so that leaving early also drops the list.
        prepare.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        prepare.ExecProc();
        // A refusal ends the printing without a word.
        if (prepare.ParamByName(u"PZXCGBZ"_s).AsString().trimmed() != u"1"_s)
            return;
    } catch (const DbError& e) {
        // Ends the transaction before the message is shown, so nothing stays open while the user
        // reads it.
        tx.Rollback();
        ShowErrorDetail(e.Message(), e.Message());
        return;
    }
    print_(13, QString::number(id) + u'|' + labelFilter + u'|' + kind);
    // Runs after the print, so an exception from the printer leaves the count as it was. nvl turns
    // a missing count into 1 on the first print, and a decoction listed twice still rises by one.
    HisDatabase()->Execute(u" Update YF_JYXXB0 set DYCS00=nvl(DYCS00,0)+1 where JYDH00 in (select YZID00 from "
                           "YF_YZYPSQ_TEMP where ID0000=:ID0000) "_sql,
        {{u"ID0000"_s, id}});
    tx.Commit();
}

void TDecoctionDelivery::PrintFreeLabels(const QString& countText) const
{
    bool whole = false;
    // Text such as "2.5" or "abc" leaves whole false and is refused along with negative numbers;
    // "0" passes and produces a list without rows.
    const int count = countText.trimmed().toInt(&whole);
    if (!whole || count < 0) {
        ShowWarning(u"\""_s + countText + u"\"不是有效的整数,请检查自定义标签打印个数"_s);
        return;
    }
    QString name;
    InputPick(u"请输入或选择要打印的标签药品名称"_s, u"标签药品名称"_s, DecoctionLabelDrugNames, u"|"_s, name);
    if (name.trimmed().isEmpty()) {
        ShowWarning(u"请输入或选择要打印的标签药品名称！"_s);
        return;
    }
    Transaction tx;
    const qint64 id = GetSequenceNextVal(u"SQ_YF_YZYPSQ_TEMP_ID0000"_s);
    // A count of 3 makes three rows with the same id and name. YZID00 is 0 because these labels
    // belong to no decoction.
    HisDatabase()->Execute(u"insert into YF_YZYPSQ_TEMP(ID0000,YZID00,YPMC00) select :ID0000,0,:YPMC00 "
                           "from generate_series(1, cast(:N as integer))"_sql,
        {{u"ID0000"_s, id}, {u"YPMC00"_s, name}, {u"N"_s, count}});
    // The fixed 0 and 9 take the places that labelFilter and kind have in PrintDeliveryLabels.
    // Without a commit the rows go again, and no print count changes.
    print_(13, QString::number(id) + u"|0|9"_s);
}

void TDecoctionDelivery::PrintSummaryLabels(const QList<TDeliveryRecord>& selected) const
{
    if (selected.isEmpty()) {
        ShowWarning(u"请先选择记录！"_s);
        return;
    }
    QStringList numbers;
    for (const TDeliveryRecord& record : selected)
        if (!record.SYDJSJ.trimmed().isEmpty() && !record.SYDJID.trimmed().isEmpty())
            AddOnce(numbers, record.SYDJID.trimmed());
    print_(31, numbers.join(u','));
}
