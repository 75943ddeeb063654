/*
 * Reserves a pharmacy's open requests for one review, records the outcome, and has the orders
 * screened by the PASS client. TOrderReview marks the rows in SHSJ00 with a sequence number; Claim
 * sets it and Release removes it from whatever was not reviewed. Review replaces the marker with
 * the review time and the open date '20991231' with today, which takes the row out of reach of all
 * three updates. TOrderScreening works independently of that marker: it sends patient and orders,
 * runs a command and stores the warning levels in TSYS00.
 */
#include "uOrderReview.h"

#include "Database.h"
#include "uDLLDM.h"
#include "uPassClient.h"
#include "uWardStatements.h"

#include <QDate>
#include <QMap>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

QString ErrorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->Message() + (db->Detail().isEmpty() ? QString() : u"\n"_s + db->Detail());
    return QString::fromUtf8(e.what());
}

// The statements of one step in one transaction: "commit" after, "Rollback" on a failure.
template <class F> std::optional<QString> Committed(Database* db, F&& statements)
{
    // Opening the transaction lies outside the try, so a failure there reaches the caller as an
    // exception. A failure in the statements or in the commit itself is rolled back and comes back
    // as text; nullopt means committed.
    Transaction tx(db);
    try {
        statements();
        tx.Commit(u"commit"_sql);
        return std::nullopt;
    } catch (const std::exception& e) {
        tx.Rollback(u"Rollback"_sql);
        return ErrorText(e);
    }
}

} // namespace

TOrderReview::TOrderReview(qint64 pharmacyNo, Database* db)
    : pharmacyNo_(pharmacyNo)
    , db_(db ? db : HisDatabase())
{ }

std::optional<QString> TOrderReview::Claim()
{
    // The marker is drawn ahead of the update and kept in the object for Release. Only the latest
    // one is kept, so Release has to come before another Claim.
    try {
        Query next(u"select SQ_TEMP_SHSJ00.NextVal TEMPID from dual"_sql, db_);
        next.Open();
        marker_ = next.FieldByName(u"TEMPID"_s).AsString();
    } catch (const std::exception& e) {
        return ErrorText(e);
    }
    return Committed(db_, [this] {
        // Only rows with an empty SHSJ00 are taken, so requests already marked by another claim
        // keep their marker. Finding no row still counts as success.
        ExecOn(db_,
            u"Update YF_YZYPSQ set SHSJ00=:SHSJ00 "
            " where YFBMBH=:YFBMBH"
            " and QLZT00 IN('0','1')"
            " and CXBZ00='Z' "
            " and THBZ00='0' "
            " and SHRQ00='20991231' and SHSJ00 is null "_sql,
            {{u"SHSJ00"_s, marker_}, {u"YFBMBH"_s, pharmacyNo_}});
    });
}

std::optional<QString> TOrderReview::Release()
{
    // Without a drawn marker there is nothing to give back.
    if (marker_.isEmpty())
        return std::nullopt;
    return Committed(db_, [this] {
        // Matching the own marker leaves other claims alone, and the date condition leaves
        // reviewed rows alone, whose SHSJ00 now holds a time.
        ExecOn(db_,
            u"Update YF_YZYPSQ set SHSJ00=null "
            " where YFBMBH=:YFBMBH"
            " and QLZT00 IN('0','1')"
            " and CXBZ00='Z' "
            " and THBZ00='0' "
            " and SHRQ00='20991231' and SHSJ00=:SHSJ00"_sql,
            {{u"YFBMBH"_s, pharmacyNo_}, {u"SHSJ00"_s, marker_}});
    });
}

std::optional<QString> TOrderReview::Review(
    const QString& stayId, const QString& wardNo, int result, bool returned, int reviewerNo)
{
    return Committed(db_, [&] {
        // ZYID00 is added further down, only in the branch whose SQL has that placeholder, so that
        // values and placeholders stay in step.
        QVariantMap params {{u"SHR000"_s, QString::number(reviewerNo)}, {u"SHBZ00"_s, QString::number(result)},
            {u"BQBMBH"_s, wardNo}, {u"YFBMBH"_s, pharmacyNo_}};
        Sql sql = u"Update YF_YZYPSQ set SHRQ00=to_char(SYSDATE,'YYYYMMDD'),SHSJ00=to_char(SYSDATE,'HH24:MI:SS'),"
                  "SHR000=:SHR000,SHBZ00=:SHBZ00 "_sql;
        // With THBZ00 at '4' the row no longer meets the THBZ00='0' condition that Claim, Release
        // and Review share.
        if (returned)
            sql += u"  ,THBZ00='4' "_sql;
        // An empty stay id widens the review to every open request of the ward at this pharmacy.
        if (!stayId.isEmpty()) {
            sql += u" where ZYID00=:ZYID00 and BQBMBH=:BQBMBH"_sql;
            params.insert(u"ZYID00"_s, stayId);
        } else {
            sql += u" where BQBMBH=:BQBMBH"_sql;
        }
        sql += u" and YFBMBH=:YFBMBH"
               " and QLZT00 IN('0','1')"
               " and CXBZ00='Z' "
               " and THBZ00='0' "
               " and SHRQ00='20991231' "_sql;
        ExecOn(db_, sql, params);
    });
}

TOrderScreening::TOrderScreening(const QString& mode)
    : mode_(mode)
{ }

bool TOrderScreening::LinesEnabled() const
{
    // The mode is tested first, so with "N" the PASS client is not even started. A result of 0
    // from PassStart counts as unavailable.
    return mode_ != u"N"_s && PassStart(u"0"_s) != 0;
}

void TOrderScreening::SendPatient(const QString& stayId) const
{
    // Stricter than LinesEnabled: a mode other than "Y" and "N" still screens lines but sends no
    // patient.
    if (mode_ != u"Y"_s || PassStart(u"0"_s) == 0)
        return;
    // Runs before the patient is read, so it also happens when the stay id finds no row.
    PassRunCommand(402);
    // The left joins keep the patient when the doctor or department has no master record. The
    // birth date is regrouped for the client: "19800105" becomes "1980-01-05".
    auto patient
        = OpenRows(u"select c.BMBH00 DQKSBH,c.BMMC00 DQKSMC,a.ZZYS00,b.ZWXM00 ZZYSXM,a.XB0000,a.ZYID00,a.MRN000,"
                   "a.XM0000,Substr(a.CSRQ00,1,4)::varchar2||'-'||Substr(a.CSRQ00,5,2)::varchar2||'-'"
                   "||Substr(a.CSRQ00,7,2)::varchar2 CSRQ00  "
                   "FROM ZY_BRXXB0 a LEFT JOIN BM_YGBM00 b ON a.ZZYS00=b.YGBH00 "
                   "LEFT JOIN BM_BMBM00 c ON a.DQKS00=c.BMBH00 WHERE a.ZYID00=:ZYID00"_sql,
            {{u"ZYID00"_s, stayId}});
    const auto text = [&patient](const char* field) {
        return patient->IsEmpty() ? QString() : patient->FieldByName(QString::fromLatin1(field)).AsString();
    };
    // Without a row the joined fields would come out as a lone "/", so they are sent empty
    // instead.
    const bool found = !patient->IsEmpty();
    PassSetPatient({text("MRN000"), stayId, text("XM0000"), text("XB0000"), text("CSRQ00"), QString(), QString(),
        found ? text("DQKSBH") + u"/"_s + text("DQKSMC") : QString(),
        found ? text("ZZYS00") + u"/"_s + text("ZZYSXM") : QString(), QString()});
}

// Sends one drug per detail row, all under the same orderNumber. ScreenLines later asks for the
// warning by that number.
void TOrderScreening::SendOrder(const QString& orderId, int orderNumber) const
{
    auto rows = OpenRows(u"SELECT B.YPNM00,B.YPMC00,A.CLBZ00 ,B.mcsl00, B.jldw00, to_char(sysdate,'YYYY-MM-DD') KSRQ00,"
                         " to_char(sysdate,'YYYY-MM-DD') JSRQ00, A.PCID00,A.YPYFMC,KZYS00,KZYSXM "
                         " FROM VW_BQ_YPYZXG A, BQ_YPYZMX B WHERE A.YZID00=B.YZID00 AND B.YZID00=:YZID00"
                         " ORDER BY B.YZMXID"_sql,
        {{u"YZID00"_s, orderId}});
    const QString number = QString::number(orderNumber);
    for (; !rows->Eof(); rows->Next()) {
        const auto text
            = [&rows](const char* field) { return rows->FieldByName(QString::fromLatin1(field)).AsString(); };
        PassAddDrug({number, text("YPNM00"), text("YPMC00"), text("MCSL00"), text("JLDW00"),
            ScreeningFrequency(text("PCID00")), text("KSRQ00"), text("JSRQ00"), text("YPYFMC"), number, text("CLBZ00"),
            text("KZYS00") + u"/"_s + text("KZYSXM")});
    }
}

std::optional<QString> TOrderScreening::ScreenLines(const QList<TReviewLine>& lines, int command) const
{
    if (!LinesEnabled())
        return std::nullopt;
    // The first line of each order with the order's number, in the lines' order.
    QList<std::pair<int, QString>> firstLines;
    try {
        QString previous;
        for (const TReviewLine& line : lines) {
            // Only the directly preceding line is compared, so the lines must be grouped by order:
            // A, A, B gives 1 and 2, while A, B, A sends A twice. The isEmpty test lets a first
            // line with an empty order id through, as previous also starts empty.
            if (!firstLines.isEmpty() && line.OrderId == previous)
                continue;
            previous = line.OrderId;
            firstLines.append({int(firstLines.size()) + 1, line.RequestNo});
            SendOrder(line.OrderId, int(firstLines.size()));
        }
        PassRunCommand(command);
    } catch (const std::exception&) {
        // A failure while sending or running the command ends the screening without a message; the
        // caller gets the same answer as after success.
        return std::nullopt;
    }
    static const QSet<int> levelCommands {1, 2, 3, 33, 34};
    if (!levelCommands.contains(command))
        return std::nullopt;
    QList<std::pair<QString, int>> colours;
    for (const auto& [number, requestNo] : firstLines)
        colours.append({requestNo, PassLineWarning(QString::number(number)) + 1});
    Transaction tx;
    try {
        // The colour goes to the rows carrying the request number of the order's first line. If
        // two orders share that number, the later one wins.
        for (const auto& [requestNo, colour] : colours)
            ExecOn(HisDatabase(),
                u"update YF_YZYPSQ"
                " set"
                "  TSYS00 = :TSYS00"
                " where"
                "  YPQLPC = :OLD_YPQLPC"_sql,
                {{u"TSYS00"_s, colour}, {u"OLD_YPQLPC"_s, requestNo}});
        tx.Commit(u"Commit"_sql);
    } catch (const std::exception& e) {
        // One failing update undoes all colours of this run, and here the caller does get the
        // error text.
        tx.Rollback(u"Rollback"_sql);
        return ErrorText(e);
    }
    return std::nullopt;
}
