/*
 * Keeps the cards in YF_BRYPGL and their limit lines in YF_BRTDYP. A card starts in KPZT00 '0',
 * where it can be rewritten or deleted; approval takes it to '1', where injections and days can be
 * approved and from where it can be cancelled to '2'. Each state change names its starting state
 * in the statement, so the database decides whether it applies and the function returns false when
 * it does not. The checks for a taken number or another valid card are separate calls; saving does
 * not make them itself.
 */
#include "uNarcoticCards.h"

#include "Database.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace NarcoticCards {

namespace {

bool IsCardKind(const QString& kind)
{
    return kind == u"0"_s || kind == u"1"_s;
}

// A number text as the database takes it: empty stays NULL.
QVariant NumberOrNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// Only a number above 0 counts as a stay: '0', blanks or other text give an empty text, which
// InsertCard turns into MZZYBZ '0' and a null ZYID00.
QString StayOrEmpty(const QString& stayId)
{
    const QString s = stayId.trimmed();
    return TextToNumber(s) > 0 ? s : QString();
}

// Opens no transaction of its own: InsertCard and UpdateCard call it inside theirs, so card and
// lines are kept together or not at all. The card's end date goes into ZHZXRQ of each line.
void InsertLines(const QString& cardId, const QString& endDate, const QList<TCardLimitLine>& lines)
{
    for (const TCardLimitLine& l : lines)
        ExecStatement(u"INSERT INTO YF_BRTDYP"
                      "(TDYPID,BRYPID,YPLB00,YPNM00,YPMC00,YPGG00,MAXJL0,MAXPC0,MAXTS0,MAXZL0,"
                      " DW0000,ZHL000,SPH000,ZHZXRQ) VALUES"
                      "(nextval('SQ_YF_BRTDYP_TDYPID'),:BRYPID,:YPLB00,:YPNM00,:YPMC00,:YPGG00,:MAXJL0,:MAXPC0,"
                      ":MAXTS0,:MAXZL0, :DW0000,:ZHL000,:SPH000,:ZHZXRQ )"_sql,
            {{u"BRYPID"_s, cardId}, {u"YPLB00"_s, l.YPLB00}, {u"YPNM00"_s, NumberOrNull(l.YPNM00)},
                {u"YPMC00"_s, l.YPMC00}, {u"YPGG00"_s, l.YPGG00}, {u"MAXJL0"_s, NumberOrNull(l.MAXJL0)},
                {u"MAXPC0"_s, NumberOrNull(l.MAXPC0)}, {u"MAXTS0"_s, NumberOrNull(l.MAXTS0)},
                {u"MAXZL0"_s, NumberOrNull(l.MAXZL0)}, {u"DW0000"_s, l.DW0000}, {u"ZHL000"_s, NumberOrNull(l.ZHL000)},
                {u"SPH000"_s, l.SPH000}, {u"ZHZXRQ"_s, endDate}});
}

// One state change: the statement carries the state it starts from.
bool Change(const Sql& sql, const QString& cardId, bool withOperator = true)
{
    QVariantMap params {{u"BRYPID"_s, cardId}};
    // Bound only for statements that contain :OPERATOR, which the delete does not.
    if (withOperator)
        params.insert(u"OPERATOR"_s, CurOperatorNo);
    Transaction tx;
    const int rows = HisDatabase()->Execute(sql, params);
    tx.Commit();
    // No row touched means the card is gone or no longer meets the statement's condition.
    return rows > 0;
}

} // namespace

// Text that is not a number gives 0, so the empty id of a card not saved yet becomes 0 in the
// look-ups below.
double TextToNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

bool CardNumberTaken(const QString& number, const QString& kind, const QString& cardId)
{
    if (!IsCardKind(kind))
        return false;
    // The card's own row is left out, so saving with an unchanged number is no clash. The state is
    // not tested, so a cancelled card still holds its number.
    return !OpenNewQuery(
        u"select 1 from YF_BRYPGL where MZKH00=:MZKH00 and KPBZ00 in ('0','1') and BRYPID+0<>:BRYPID"_sql,
        {{u"MZKH00"_s, number}, {u"BRYPID"_s, TextToNumber(cardId)}})
                ->IsEmpty();
}

bool FindOtherValidCard(
    const QString& patientId, const QString& kind, QString& number, const QString& cardId, const QString& startDate)
{
    number.clear();
    if (!IsCardKind(kind))
        return false;
    // Another card counts while it is not cancelled and ends on or after the new start date, the
    // same day included. Its number goes out through `number`, which is empty whenever the answer
    // is false.
    auto q = OpenNewQuery(u"select MZKH00 from YF_BRYPGL where BRID00=:BRID00 and KPBZ00 in ('0','1') and "
                          "BRYPID+0<>:BRYPID and KPZT00<>'2' and JSRQ00 >= :KSRQ00"_sql,
        {{u"BRID00"_s, patientId}, {u"BRYPID"_s, TextToNumber(cardId)}, {u"KSRQ00"_s, startDate}});
    if (q->IsEmpty())
        return false;
    number = q->FieldByName(u"MZKH00"_s).AsString();
    return true;
}

bool CardInState(const QString& cardId, const QString& state)
{
    return !OpenNewQuery(u"select 1 from YF_BRYPGL where BRYPID=:BRYPID and KPZT00=:KPZT00 "_sql,
        {{u"BRYPID"_s, TextToNumber(cardId)}, {u"KPZT00"_s, state}})
                ->IsEmpty();
}

QString InsertCard(const TNarcoticCard& c, const QList<TCardLimitLine>& lines)
{
    Transaction tx;
    // Drawn before the insert because the limit lines need it as their BRYPID.
    const QString id = QueryFirstValue(u"select nextval('SQ_YF_BRYPGL_BRYPID') BRYPID from dual"_sql);
    const QString stay = StayOrEmpty(c.ZYID00);
    ExecStatement(u"INSERT INTO YF_BRYPGL"
                  "(BRYPID,KFBMBH,BRID00,BRXM00,BRBLH0,BRSFZH,BRXB00,BRCSRQ,KPBZ00,MZKH00,"
                  " MZZYBZ,SQKSBH,SQYSBH,KSRQ00,JSRQ00,ZDICD0,ZDMC00,ZMR000,ZMDW00,BKYGBH,KPZT00,ZYID00,"
                  " DBRXM0,DBRSFZ ) VALUES "
                  "(:BRYPID,:KFBMBH,:BRID00,:BRXM00,:BRBLH0,:BRSFZH,:BRXB00,:BRCSRQ,:KPBZ00,:MZKH00,"
                  " :MZZYBZ,:SQKSBH,:SQYSBH,:KSRQ00,:JSRQ00,:ZDICD0,:ZDMC00,:ZMR000,:ZMDW00,:BKYGBH,:KPZT00,:ZYID00,"
                  " :DBRXM0,:DBRSFZ )"_sql,
        {{u"BRYPID"_s, id}, {u"KFBMBH"_s, CurDeptNo}, {u"BRID00"_s, NumberOrNull(c.BRID00)},
            {u"BRXM00"_s, c.BRXM00.trimmed()}, {u"BRBLH0"_s, c.BRBLH0}, {u"BRSFZH"_s, c.BRSFZH},
            {u"BRXB00"_s, c.BRXB00.trimmed()}, {u"BRCSRQ"_s, c.BRCSRQ}, {u"KPBZ00"_s, c.KPBZ00},
            {u"MZKH00"_s, c.MZKH00}, {u"MZZYBZ"_s, stay.isEmpty() ? u"0"_s : u"1"_s},
            {u"SQKSBH"_s, NumberOrNull(c.SQKSBH)}, {u"SQYSBH"_s, NumberOrNull(c.SQYSBH)}, {u"KSRQ00"_s, c.KSRQ00},
            {u"JSRQ00"_s, c.JSRQ00}, {u"ZDICD0"_s, QString()}, {u"ZDMC00"_s, c.ZDMC00}, {u"ZMR000"_s, c.ZMR000},
            {u"ZMDW00"_s, c.ZMDW00}, {u"BKYGBH"_s, CurOperatorNo}, {u"KPZT00"_s, u"0"_s},
            {u"ZYID00"_s, NumberOrNull(stay)}, {u"DBRXM0"_s, c.DBRXM0}, {u"DBRSFZ"_s, c.DBRSFZ}});
    InsertLines(id, c.JSRQ00, lines);
    tx.Commit();
    return id;
}

bool UpdateCard(const TNarcoticCard& c, const QList<TCardLimitLine>& lines)
{
    Transaction tx;
    // Locked while it is rewritten: an approval waits for the save, or the save finds it approved.
    if (OpenNewQuery(u"select KPZT00 from YF_BRYPGL where BRYPID = :BRYPID for update"_sql, {{u"BRYPID"_s, c.BRYPID}})
            ->FieldByName(u"KPZT00"_s)
            .AsString()
        != u"0"_s)
        return false;
    // BRXM00, BRXB00, BRCSRQ and ZYID00 are not in the list and keep what InsertCard stored.
    ExecStatement(u"update YF_BRYPGL set "
                  "BRBLH0=:BRBLH0,BRSFZH=:BRSFZH,KPBZ00=:KPBZ00,MZKH00=:MZKH00,SQKSBH=:SQKSBH,"
                  " SQYSBH=:SQYSBH,KSRQ00=:KSRQ00,JSRQ00=:JSRQ00,ZDMC00=:ZDMC00,ZMR000=:ZMR000,"
                  " ZMDW00=:ZMDW00,XGR000=:XGR000,XGRQSJ=to_char(sysdate(),'YYYYMMDDHH24:MI:SS'),DBRXM0=:DBRXM0,"
                  "DBRSFZ=:DBRSFZ where BRYPID=:BRYPID and KPZT00='0' "_sql,
        {{u"BRBLH0"_s, c.BRBLH0}, {u"BRSFZH"_s, c.BRSFZH}, {u"KPBZ00"_s, c.KPBZ00}, {u"MZKH00"_s, c.MZKH00},
            {u"SQKSBH"_s, NumberOrNull(c.SQKSBH)}, {u"SQYSBH"_s, NumberOrNull(c.SQYSBH)}, {u"KSRQ00"_s, c.KSRQ00},
            {u"JSRQ00"_s, c.JSRQ00}, {u"ZDMC00"_s, c.ZDMC00}, {u"ZMR000"_s, c.ZMR000}, {u"ZMDW00"_s, c.ZMDW00},
            {u"XGR000"_s, CurOperatorNo}, {u"DBRXM0"_s, c.DBRXM0}, {u"DBRSFZ"_s, c.DBRSFZ}, {u"BRYPID"_s, c.BRYPID}});
    // The lines are replaced as a whole, so the caller must pass the complete set: a line missing
    // from it is gone, and each one gets a new TDYPID.
    ExecStatement(u"DELETE FROM YF_BRTDYP WHERE BRYPID = :BRYPID"_sql, {{u"BRYPID"_s, c.BRYPID}});
    InsertLines(c.BRYPID, c.JSRQ00, lines);
    tx.Commit();
    return true;
}

bool Approve(const QString& cardId)
{
    return Change(u"update YF_BRYPGL set KPZT00='1',SHYGBH=:OPERATOR,SHRQ00=to_char(sysdate(),'YYYYMMDD'),"
                  "SHSJ00=to_char(sysdate(),'HH24:MI:SS') where KPZT00='0' and BRYPID=:BRYPID"_sql,
        cardId);
}

bool DeleteApplied(const QString& cardId)
{
    // Its limit lines go with it (the lines' foreign key cascades).
    return Change(u"Delete from YF_BRYPGL where KPZT00='0' and BRYPID=:BRYPID"_sql, cardId, false);
}

bool CancelApproved(const QString& cardId)
{
    return Change(u"update YF_BRYPGL set KPZT00='2',XGR000=:OPERATOR,"
                  "XGRQSJ=to_char(sysdate(),'YYYYMMDDHH24:MI:SS') where KPZT00='1' and BRYPID=:BRYPID"_sql,
        cardId);
}

// The null test makes the approval a one-time step: a second call changes no row, returns false
// and keeps the first operator and time.
bool ApproveInjections(const QString& cardId)
{
    return Change(u"update YF_BRYPGL set ZJSP00=:OPERATOR,ZJSPSJ=to_char(sysdate(),'YYYYMMDDHH24:MI:SS') "
                  "where KPZT00='1' and ZJSP00 is null and BRYPID=:BRYPID"_sql,
        cardId);
}

// Independent of the injection approval: either can come first, and each needs the card in state
// '1'.
bool ApproveDays(const QString& cardId)
{
    return Change(u"update YF_BRYPGL set TSSP00=:OPERATOR,TSSPSJ=to_char(sysdate(),'YYYYMMDDHH24:MI:SS') "
                  "where KPZT00='1' and TSSP00 is null and BRYPID=:BRYPID"_sql,
        cardId);
}

} // namespace NarcoticCards
