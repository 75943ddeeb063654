#include "uStockInBooking.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "uPubFunction.h"
#include "uStoreDocPrint.h"
#include "uTextRules.h"

#include <cmath>

using namespace Qt::StringLiterals;

bool IsMaterialsDept(const QString& kind)
{
    return !kind.isEmpty() && u"kj"_s.contains(kind);
}

QString StoreLineAmount(
    const QString& stockUnitPrice, const QString& quantity, const QString& factor, const QString& stockFactor)
{
    bool ok = false;
    const double stock = stockFactor.trimmed().toDouble(&ok);
    if (!ok || stock <= 0)
        return {};
    const double value
        = stockUnitPrice.trimmed().toDouble() * quantity.trimmed().toDouble() * factor.trimmed().toDouble() / stock;
    // nearbyint rounds an exact half to the even neighbour, as the amounts always were.
    return QString::number(std::nearbyint(value * 100 + 0.0000499) / 100, 'f', 2);
}

QString LockStockInState(const QString& number)
{
    Query q(u"select RKZT00 from YF_YPRKD0 where RKDH00 = :RKDH00 for update"_sql);
    q.ParamByName(u"RKDH00"_s).SetAsString(number);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(u"RKZT00"_s).AsString();
}

bool DeleteEnteredStockIn(const QString& number)
{
    Transaction tx;
    if (LockStockInState(number) != u"0"_s)
        return false;
    const QVariantMap key {{u"RKDH00"_s, number}};
    DefaultDatabase()->Execute(u"delete from YF_YPRKMX where RKDH00 = :RKDH00"_sql, key);
    DefaultDatabase()->Execute(u"delete from YF_YPRKD0 where RKDH00 = :RKDH00"_sql, key);
    tx.Commit();
    return true;
}

namespace {

// Every cached line of the document under number.
void NumberLines(Query& lines, const QString& number)
{
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (lines.FieldByName(u"RKDH00"_s).AsString() != number) {
            lines.Edit();
            lines.FieldByName(u"RKDH00"_s).SetAsString(number);
            lines.Post();
        }
    }
}

} // namespace

QString SaveNewStockIn(Query& lines, const Sql& insertHeader, QVariantMap values)
{
    Transaction tx;
    const QString number = NextDocumentNo(u"YFYPRKDH"_s).trimmed();
    NumberLines(lines, number);
    values.insert(u"RKDH00"_s, number);
    DefaultDatabase()->Execute(insertHeader, values);
    lines.ApplyUpdates();
    tx.Commit();
    lines.CommitUpdates();
    return number;
}

TStockInSaved SaveLoadedStockIn(const QString& number, Query& lines, const Sql& updateHeader, QVariantMap values)
{
    Transaction tx;
    if (LockStockInState(number) != u"0"_s) {
        tx.Rollback();
        lines.CancelUpdates();
        return TStockInSaved::NotEntered;
    }
    const QVariantMap key {{u"RKDH00"_s, number}};
    if (lines.IsEmpty()) {
        DefaultDatabase()->Execute(u"delete from YF_YPRKMX where RKDH00=:RKDH00"_sql, key);
        DefaultDatabase()->Execute(u"delete from YF_YPRKD0 where RKDH00=:RKDH00"_sql, key);
        tx.Commit();
        lines.CancelUpdates();
        return TStockInSaved::Emptied;
    }
    NumberLines(lines, number);
    values.insert(u"RKDH00"_s, number);
    DefaultDatabase()->Execute(updateHeader, values);
    lines.ApplyUpdates();
    tx.Commit();
    lines.CommitUpdates();
    return TStockInSaved::Saved;
}

bool SendBackStockIn(const QString& number)
{
    Transaction tx;
    const int rows = DefaultDatabase()->Execute(
        u"update YF_YPRKD0 set RKZT00 = '4' where RKDH00 = :RKDH00 and RKZT00 = '0'"_sql, {{u"RKDH00"_s, number}});
    tx.Commit();
    return rows == 1;
}

TStockInConfirmRun::TStockInConfirmRun(const Settings& settings)
    : settings_(settings)
{ }

QList<TStockInOutcome> TStockInConfirmRun::Run(const QStringList& numbers)
{
    QList<TStockInOutcome> outcomes;
    for (const QString& number : numbers) {
        outcomes << ConfirmOne(number);
        if (OnDocument)
            OnDocument(outcomes.last());
        if (outcomes.last().Result == TStockInOutcome::Refused)
            break;
    }
    return outcomes;
}

TStockInOutcome TStockInConfirmRun::ConfirmOne(const QString& number)
{
    TStockInOutcome outcome;
    outcome.Number = number;
    Transaction tx;
    try {
        Query kind(u"select RKLXBH from YF_YPRKD0 where RKDH00 = :RKDH00"_sql);
        kind.ParamByName(u"RKDH00"_s).SetAsString(number);
        kind.Open();
        if (!kind.IsEmpty() && kind.FieldByName(u"RKLXBH"_s).AsString() == u"03"_s) {
            const qint64 asNumber = TextToInt64(number.trimmed());
            StoredProc split(u"SP_YF_YPCFCL"_s);
            split.ParamByName(u"P_YFBMBH"_s).SetAsInteger(settings_.Pharmacy);
            split.ParamByName(u"P_RKDH00"_s).SetAsInteger(asNumber);
            split.ParamByName(u"P_QRR000"_s).SetAsInteger(settings_.OperatorNo);
            split.ParamByName(u"P_MESSAGE"_s).SetAsString({});
            split.ExecProc();
        }
        const TSpResult audit
            = AuditStockInDoc(number, GetServerDateText(u"YYYYMMDD"_s), GetServerDateText(u"HH24:MI:SS"_s),
                QString::number(settings_.OperatorNo), QString::number(settings_.DeptNo), u"N"_s);
        if (audit.Flag == u"0"_s) {
            tx.Rollback(u"RollBack"_sql);
            outcome.Result = TStockInOutcome::Refused;
            outcome.Message = audit.Message;
            outcome.Detail = audit.Detail;
            return outcome;
        }
        tx.Commit(u"Commit"_sql);
    } catch (const std::exception& e) {
        tx.Rollback(u"RollBack"_sql);
        const auto* shown = dynamic_cast<const UserFacingError*>(&e);
        outcome.Result = TStockInOutcome::Failed;
        outcome.Message = shown ? shown->ErrorText() : QString::fromUtf8(e.what());
        outcome.Detail = shown ? shown->ErrorDetail() : QString();
        return outcome;
    }
    outcome.Result = TStockInOutcome::Confirmed;
    if (settings_.Print)
        PrintStockInVoucher(number.trimmed(), 0);
    return outcome;
}
