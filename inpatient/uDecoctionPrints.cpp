/*
 * Prints outpatient decoction prescriptions once each and stamps compounding on those that wait
 * for it. A run claims a prescription in a committed transaction before printing it, so two
 * workstations working through the same list do not both print it. The interval setting is read,
 * checked and stored separately, and DecoctionLinesSql supplies the lines of one prescription.
 */
#include "uDecoctionPrints.h"

#include "Database.h"
#include "uDLLDM.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

TDecoctionPrintInterval TDecoctionPrintInterval::Read()
{
    TDecoctionPrintInterval interval;
    auto row = OpenNewQuery(u"select * from xt_xtcs00 where name00='YF_DJZYCFDYSXSJJG'"_sql);
    // Kept apart from Text so that a missing parameter row can be told from one holding an empty
    // value.
    interval.Stored = !row->IsEmpty();
    if (interval.Stored)
        interval.Text = row->FieldByName(u"VALUE0"_s).AsString().trimmed();
    return interval;
}

std::optional<int> TDecoctionPrintInterval::Parse(const QString& text)
{
    // One to four digits allow 0 to 9999, so toInt cannot overflow; "-5", "1.5" and "12345" give
    // no value.
    static const QRegularExpression wholeNumber(u"^[0-9]{1,4}$"_s);
    const QString trimmed = text.trimmed();
    if (!wholeNumber.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toInt();
}

bool TDecoctionPrintInterval::Store(int seconds)
{
    Transaction tx;
    Query update(u"update xt_xtcs00 set value0=:VALUE0 where name00='YF_DJZYCFDYSXSJJG'"_sql);
    update.ParamByName(u"VALUE0"_s).SetAsString(QString::number(seconds));
    update.ExecSQL();
    // Only an update, never an insert: false means the parameter row does not exist and nothing
    // was saved.
    const bool stored = update.RowsAffected() > 0;
    tx.Commit();
    return stored;
}

bool ClaimDecoctionPrint(const QString& number)
{
    // The mark is the claim: a workstation that marks after another finds it set and changes nothing.
    Transaction tx;
    Query claim(u"update YF_MZCF00 set CFBDCS=nvl(CFBDCS,0)+1 where CFLSH0=:CFLSH0 and CFBDCS is null"_sql);
    claim.ParamByName(u"CFLSH0"_s).SetAsString(number);
    claim.ExecSQL();
    const bool won = claim.RowsAffected() == 1;
    tx.Commit();
    return won;
}

TDecoctionPrintRun::TDecoctionPrintRun(Settings settings)
    : settings_(std::move(settings))
{ }

QStringList TDecoctionPrintRun::Run(const QList<Item>& items) const
{
    QStringList printed;
    for (int i = 0; i < items.size(); ++i) {
        if (BeforeItem)
            BeforeItem(i);
        // The claim is already committed when printing starts, so a print that throws leaves the
        // prescription marked and a later run skips it.
        if (!ClaimDecoctionPrint(items[i].CFLSH0))
            continue;
        Print(items[i]);
        printed << items[i].CFLSH0;
    }
    return printed;
}

void TDecoctionPrintRun::Print(const Item& item) const
{
    // The print's own work rows (the template print's number list) are undone afterwards, so no
    // transaction stays open between ticks.
    Transaction tx;
    TStylePrintJob job;
    job.CFLSH0 = item.CFLSH0;
    // A blank class falls back to '0', which also keeps at(0) off an empty string.
    job.DrugClass = item.YPDLBH.isEmpty() ? u'0' : item.YPDLBH.at(0);
    job.DecoctionCount = item.ZYDJS0;
    PrintOutpatientPrescriptionByStyle(settings_.Style, job);
    const QString style = settings_.Style;
    if (settings_.SecondCopy && (style == u"4"_s || style == u"6"_s || style == u"7"_s)) {
        job.CopyNo = 2;
        PrintOutpatientPrescriptionByStyle(style, job);
    }
}

QStringList ConfirmCompounding(const QStringList& numbers, qint64 operatorNo)
{
    Transaction tx;
    // The returning clause reports the rows that met the conditions at the moment of the update,
    // so prescriptions that no longer qualify are missing from the answer.
    const auto stamped
        = OpenNewQuery(u"update YF_JYXXB0 set PFRQ00=to_char(sysdate,'YYYYMMDD'),PFSJ00=to_char(sysdate,'HH24:MI:SS'),"
                       "PFCZY0=:PFCZY0 where LYRQ00='20991231' and MZZYBZ='0'"
                       " and CFLSH0 = any(string_to_array(:CFLSHLIST, ',')) returning CFLSH0"_sql,
            {{u"PFCZY0"_s, operatorNo}, {u"CFLSHLIST"_s, numbers.join(u',')}});
    QSet<QString> done;
    for (stamped->First(); !stamped->Eof(); stamped->Next())
        done.insert(stamped->Fields(0).AsString().trimmed());
    tx.Commit(u"Commit"_sql);
    QStringList confirmed;
    // Filters the caller's list instead of returning the set, which keeps the caller's order.
    for (const QString& no : numbers)
        if (done.contains(no))
            confirmed << no;
    return confirmed;
}

Sql DecoctionLinesSql()
{
    // A number's text here never begins with "." (0.5 reads "0.5"), so the dose needs no leading "0" added.
    return u"SELECT CFLSH0,YPMC00,YPGG00,LSDJ00,YPZSL0,CFDW00,concat(CSL000,JLDW00) AS DJL000,PCMC00,ZCXSL0,"
           " concat(YFSMMC,YPYFMC,XMYFMC) as YYFF00,concat(YYSJ00,YYSJDW) AS YYTS00,ZB0000,CXBZ00,JYSL00,"
           " YPZSL0-JYSL00 SJSL00 FROM YF_MZCFMX WHERE CFLSH0=:CFLSH0 AND SFZBY0='N'"_sql;
}
