/*
 * Supplies the query pieces and small lookups from which prescription lists for the dispensing
 * windows are built. The waiting clause and its parameters are made by two functions that must be
 * given the same charge window choice, normally the answer of the setting check here. The other
 * functions are independent reads of settings, pharmacies, allergies, rights and open charges, and
 * keep no state between calls.
 */
#include "uOutpatientLists.h"

#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"

using namespace Qt::StringLiterals;

// " 7 " gives 7, while "", "2.5" or a number too large for int gives the default. Zero and
// negative numbers are accepted as they are.
int DayCount(const QString& text, int defaultValue)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : defaultValue;
}

// SYSDATE-1/3-n: eight hours before the clock, n days earlier.
Sql PendingCondition(bool chargeWindow, const Sql& patient)
{
    // The text begins with AND and uses the alias C, so it must follow an existing condition. The
    // eight hours make the window move on at 08:00: with BLTS 2, the earliest entry date on 10
    // March is 7 March at 07:00 but 8 March at 09:00.
    Sql sql = u" AND ((C.CFZT00 = '1'"_sql;
    if (chargeWindow)
        sql += u" AND C.JZRQ00>TO_CHAR(SYSDATE - interval '8 hours' - make_interval(days => cast(:YJZBLTS as integer)),'YYYYMMDD')"_sql;
    // Only a follow-up in state '0' hides the charged prescription; one in '4' leaves it listed.
    sql += u" AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 D WHERE C.CFLSH0=D.BCCFH0 AND BRID00="_sql + patient
        + u" AND CFZT00='0'))"_sql
        + u" OR (C.CFZT00 in ('0','4')"_sql
        + u" AND C.SRRQ00>=TO_CHAR(SYSDATE - interval '8 hours' - make_interval(days => cast(:BLTS as integer)),'YYYYMMDD')"_sql
        + u" AND C.BCCFH0 IS NULL))"_sql;
    return sql;
}

// YJZBLTS is added only when the clause names it. The text default is for GetSysParam, the numeric
// one for a setting that holds no whole number.
void AddPendingParams(QVariantMap& params, bool chargeWindow)
{
    if (chargeWindow)
        params[u"YJZBLTS"_s] = DayCount(GetSysParam(u"YF_MZCFYJZBLTS"_s, u"30"_s), 30);
    params[u"BLTS"_s] = DayCount(GetSysParam(u"YF_MZCFBLTS"_s, u"2"_s), 2);
}

bool ChargeWindowApplies()
{
    return GetSysParam(u"YF_CFFYYJZYGYSFXS"_s, u"Y"_s) == u"N"_s;
}

bool ExcludesSentBack()
{
    const QString review = GetSysParam(u"YF_YFSFSHGNXZ"_s, u"N"_s);
    return review == u"Y"_s || review == u"M"_s;
}

QList<QPair<QString, QString>> PharmacyList()
{
    // CZBZ00<>2 also drops rows where CZBZ00 is null, since SQL does not count that comparison as
    // true.
    auto query = OpenNewQuery(u"SELECT B.BMBH00,B.BMMC00 FROM BM_BMBM00 B"
                              u" WHERE B.BMXZ00 IN('2') AND B.FLAG00='1' "
                              u" AND CZBZ00<>2 "
                              u" ORDER BY B.BH0000"_sql);
    QList<QPair<QString, QString>> list;
    for (query->First(); !query->Eof(); query->Next())
        list.append({query->FieldByName(u"BMBH00"_s).AsString(), query->FieldByName(u"BMMC00"_s).AsString()});
    return list;
}

QString AllergyLineText(const QString& registrationNo)
{
    auto query = OpenNewQuery(
        u"select YWGM00,FYWGM0 from YS_MZBLWS where GHH000=:GHH000"_sql, {{u"GHH000"_s, registrationNo}});
    QStringList drug, other;
    for (query->First(); !query->Eof(); query->Next()) {
        const QString d = query->FieldByName(u"YWGM00"_s).AsString();
        const QString o = query->FieldByName(u"FYWGM0"_s).AsString();
        if (!d.trimmed().isEmpty())
            drug << d;
        if (!o.trimmed().isEmpty())
            other << o;
    }
    // Without drug allergies a fixed gap keeps the two labels apart; a registration without a
    // record gives both labels and no entries.
    if (drug.isEmpty())
        return u"药物过敏史：      非药物过敏史："_s + other.join(u' ');
    return u"药物过敏史："_s + drug.join(u' ') + u"非药物过敏史："_s + other.join(u' ');
}

bool OperatorHoldsModuleRight(const QString& moduleCode)
{
    // A module marked '0' grants no right.
    const QString found = QueryFirstValue(u" select MKDM00,MKNBMC from XT_XTMK00 where XTDM00=:XTDM00 and MKDM00=:MKDM00 and ( "
                            u" (BZ0000<>'0' and MKDM00 in (select MKDM00 from XT_ZBQX00 "
                            u" where XTDM00=:XTDM00 and ZBDM00 in ( select ZBDM00 from "
                            u" VW_XT_YHZB00 where YGBH00=:YGBH00))))"_sql,
        {{u"XTDM00"_s, CurSystemCode}, {u"MKDM00"_s, moduleCode}, {u"YGBH00"_s, CurOperatorNo}});
    // A failed query counts as no right, so a database error never grants the module.
    return !found.isEmpty() && !QueryFirstValueFailed();
}

// A registration counts until midnight at the start of the day GHYXTS days after its date:
// registered on 10 March with 3, it stops counting once 13 March has begun.
TPendingCharges PendingCharges(const QString& patientId)
{
    const QVariantMap patient {{u"BRID00"_s, patientId}};
    TPendingCharges charges;
    charges.prescriptions = SafeStrToFloat(QueryFirstValue(
        u"select nvl(sum(a.CFZJE0),0) from VW_SF_YFMZCF a, SF_BRXXB0 g"
        u" where a.BRID00=:BRID00 and a.BCCFH0 is null and a.CFZT00='0' and g.GHID00=a.GHID00"
        u" and to_date(g.GHRQ00,'YYYYMMDD') + make_interval(days => cast(nvl(g.GHYXTS,0) as integer)) >= SYSDATE"_sql,
        patient));
    charges.items = SafeStrToFloat(QueryFirstValue(
        u"select nvl(sum(a.ZJE000),0) from VW_SF_YJYW00 a, SF_BRXXB0 g"
        u" where a.BRID00=:BRID00 and a.CXDJH0 is null and nvl(a.SFDJH0,0)+0 = 0 and a.XMZT00='1'"
        u" and g.GHID00=a.ZYGHID"
        u" and to_date(g.GHRQ00,'YYYYMMDD') + make_interval(days => cast(nvl(g.GHYXTS,0) as integer)) >= SYSDATE"_sql,
        patient));
    // Left as text, unlike the sums, so that a missing account stays distinct from a zero balance.
    // The registration's validity plays no part here.
    charges.cash = QueryFirstValue(u"select XJYE00 from SF_BRZHXX where BRID00=:BRID00 and jflbid='1'"_sql, patient);
    return charges;
}
