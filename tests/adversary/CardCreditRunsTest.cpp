// The card's credit against the dispensing window's amount, over runs RapidCheck generates: a patient's priced
// prescriptions drafted as the pricing window drafts them (drugs, units, quantities and insurance shares, at a site
// that rounds line amounts to 2, 3 or 4 decimals, to the nearest or up), the unpaid service fee of his
// registration, and an account holding nothing, a little, just short of the run, or enough. Then as the dispensing
// window: the account held, the run's amount asked, what the account lacks paid by the card in whole cents and
// credited, the fees charged, each prescription dispensed; and a cent more than the window's amount is refused.
// RC_PARAMS (seed, max_success) as for the adversary's other properties: the test command's short run, or
// scripts/adversary at length.

#include "Adversary.h"
#include "Books.h"
#include "Database.h"
#include "Refusal.h"
#include "SessionSignIn.h"
#include "TestDatabase.h"
#include "uOutpatientDispensing.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPharmacy = 401;
constexpr int kOperator = 1001; // YF01, of the pharmacy
// The service fee order of each patient's registration, unpaid; its amount is drawn for each case.
constexpr int kFeeOrderBase = 926100;

// A drug the window prices, its line units (dose, outpatient, stock) and the shares its insurance classes give
// (the fixture adds a class with a share that leaves fractions of a cent), besides 1.
struct Drug
{
    int id;
    std::vector<int> units;
    std::vector<QString> shares;
};
const std::vector<Drug>& Drugs()
{
    static const std::vector<Drug> drugs {
        {1001, {1, 12, 24}, {u"1"_s, u"0"_s, u"0.15"_s}},
        {1002, {1, 10}, {u"1"_s, u"0.1"_s, u"0.333"_s}},
        {1101, {1, 20}, {u"1"_s, u"0.2"_s, u"0.125"_s}},
    };
    return drugs;
}

struct Line
{
    int drug = 1001;
    int unit = 1; // ZHL000
    int quantity = 1;
    QString share;
};

// What the account holds when the run starts, beside the run's amount.
enum class Holding { NoAccount, Nothing, ALittle, JustShort, Exactly, Enough };

struct CardRun
{
    int patient = 50001;
    int digits = 2; // YF_CFMXJE_SRWS
    int roundsUp = 0; // YF_CFMXJE_CZFS
    QString fees; // as yf_run_amount_due names them
    int feeMills = 0; // the service fee order's amount, in thousandths
    std::vector<std::vector<Line>> prescriptions;
    std::vector<bool> awaitingReview; // sent to the review after pricing ('4'), beside each prescription
    Holding holding = Holding::Nothing;
    int part = 0; // ALittle: thousandths of the amount; JustShort: ten-thousandths short; Enough: ten-thousandths over
    int cardPercent = 0; // of the balance, what the one-card paid in (MSTYE0), in whole cents
    int cardShortCents = 0; // 0: the prepaid card holds what the run lacks and more; else this many cents less
    int cardOverCents = 0;
};

int Pick(int low, int high)
{
    return *rc::gen::resize(100, rc::gen::inRange(low, high + 1));
}

template <typename T> const T& PickOf(const std::vector<T>& values)
{
    return values.at(size_t(Pick(0, int(values.size()) - 1)));
}

rc::Gen<CardRun> RunGen()
{
    return rc::gen::exec([] {
        CardRun run;
        run.patient = Pick(0, 1) ? 50002 : 50001;
        run.digits = *rc::gen::weightedElement<int>({{2, 2}, {1, 3}, {2, 4}});
        run.roundsUp = Pick(0, 1);
        run.fees = *rc::gen::weightedElement<QString>({{2, u"0"_s}, {1, u"1"_s}, {2, u"2"_s}});
        run.feeMills = Pick(0, 1) ? 0 : Pick(1, 20000);
        const int count = Pick(1, 3);
        for (int i = 0; i < count; ++i) {
            std::vector<Line> lines;
            const int n = Pick(1, 3);
            for (int j = 0; j < n; ++j) {
                const Drug& drug = PickOf(Drugs());
                lines.push_back({drug.id, PickOf(drug.units), Pick(1, 12), PickOf(drug.shares)});
            }
            run.prescriptions.push_back(lines);
            run.awaitingReview.push_back(Pick(0, 3) == 0);
        }
        run.holding = *rc::gen::weightedElement<Holding>({{1, Holding::NoAccount}, {1, Holding::Nothing},
            {2, Holding::ALittle}, {2, Holding::JustShort}, {1, Holding::Exactly}, {2, Holding::Enough}});
        run.part = run.holding == Holding::ALittle ? Pick(1, 999)
            : run.holding == Holding::JustShort    ? Pick(1, 99)
            : run.holding == Holding::Enough       ? Pick(1, 200000)
                                                   : 0;
        run.cardPercent = Pick(0, 1) ? 0 : Pick(1, 100);
        run.cardShortCents = Pick(0, 5) ? 0 : Pick(1, 300);
        run.cardOverCents = Pick(0, 1) ? 0 : Pick(1, 100000);
        return run;
    });
}

// The generated run as a failure shows it (the property's own message says more).
void showValue(const CardRun& run, std::ostream& os)
{
    os << "patient " << run.patient << ", " << run.prescriptions.size() << " prescriptions";
}

QString Describe(const CardRun& run, const QStringList& numbers)
{
    static const char* const holdings[] = {"no account", "nothing", "a little", "just short", "exactly", "enough"};
    QString text = u"patient %1, line amounts to %2 decimals%3, fees '%4' (the service fee order %5), the account "
                   "holding %6 (part %7, of it the one-card's %8%), the prepaid card %9 cents short"_s.arg(run.patient)
                       .arg(run.digits)
                       .arg(run.roundsUp ? u" rounded up"_s : QString())
                       .arg(run.fees)
                       .arg(run.feeMills / 1000.0, 0, 'f', 3)
                       .arg(QString::fromLatin1(holdings[int(run.holding)]))
                       .arg(run.part)
                       .arg(run.cardPercent)
                       .arg(run.cardShortCents);
    for (size_t i = 0; i < run.prescriptions.size(); ++i) {
        text += u"\n  prescription %1%2:"_s.arg(i < size_t(numbers.size()) ? numbers.at(qsizetype(i)) : QString(),
            run.awaitingReview.at(i) ? u" awaiting review"_s : QString());
        for (const Line& line : run.prescriptions[i])
            text += u" drug %1 x%2 of %3 at share %4;"_s.arg(line.drug)
                        .arg(line.quantity)
                        .arg(line.unit)
                        .arg(line.share);
    }
    return text;
}

QString Money(double value)
{
    return QString::number(value, 'f', 2);
}

QString First(Database& db, const Sql& sql, const QVariantMap& params = {})
{
    Query q(sql, &db);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

// "" when the statement went through, else its refusal with its code.
QString Refusal(Database& db, const Sql& sql, const QVariantMap& params)
{
    try {
        db.Execute(sql, params);
    } catch (const DbError& e) {
        return CodedRefusal(e);
    }
    return {};
}

const Sql kCredit = u"call yf_credit_prepaid_payment(cast(:BRID00 as numeric), cast(:AMOUNT as numeric), :ZFLSH0, "
                    ":CFLSH0, 401, 1001, :FEES)"_sql;

class CardCredit
{
public:
    explicit CardCredit(const TestDatabase& db)
        : owner_(db.ConnectAsOwner())
        , module_(db.Connect(TestDatabase::SignIn::Nobody))
    {
        // Shares of a tenth of a cent and finer, and stock enough for any run, the service fee orders.
        Own(u"insert into YF_YPYBLB (YPNM00, YBZXLB, YBLB00, ZFBL00) values (1001, '8', '5', 0.15),"
            " (1002, '8', '5', 0.333), (1101, '8', '5', 0.125)"_sql);
        Own(u"do $$ declare r record; begin for r in select unnest(array[1001, 1002, 1101]) YPNM00 loop"
            " call SP_YF_KCBD00(401, r.YPNM00, 1000000, null, 'P', 'FIXTURE', null, 0, 'card runs');"
            " end loop; end $$"_sql);
        Own(u"insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, FJDJBZ, ZLXMID, YJKSBH, KDKSBH, "
            "KDYS00, XMZT00, KDRQ00, KDSJ00) select 926100 + g.BRID00 - 50000, g.BRID00, g.GHID00, '0', "
            "'8', 77, 401, g.GHKS00, 2001, 1, to_char(sysdate(), 'YYYYMMDD'), '08:00:00' from SF_BRXXB0 g "
            "where g.GHID00 in (60001, 60002)"_sql);
        Own(u"insert into YJ_YWJJ00 (YJDJH0, XH0000, ZFJE00) values (926101, 1, 0), (926102, 1, 0)"_sql);
        // Each patient's unpaid service fee of a stay whose id is his registration's: paid at discharge, never by
        // an outpatient run.
        Own(u"insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, FJDJBZ, ZLXMID, YJKSBH, KDKSBH, "
            "KDYS00, XMZT00, KDRQ00, KDSJ00) select 926200 + g.BRID00 - 50000, g.BRID00, g.GHID00, '1', "
            "'8', 77, 402, 201, 2002, 1, to_char(sysdate(), 'YYYYMMDD'), '08:00:00' from SF_BRXXB0 g "
            "where g.GHID00 in (60001, 60002)"_sql);
        Own(u"insert into YJ_YWJJ00 (YJDJH0, XH0000, ZFJE00) values (926201, 1, 7.35), (926202, 1, 7.35)"_sql);
        if (SignInAs(*module_, u"YF01"_s, DemoPassword(u"YF01"_s), kPharmacy) <= 0)
            throw std::runtime_error("YF01 could not sign in for the outpatient pharmacy");
    }

    // "" when the property holds for the run, else what broke.
    QString Case(const CardRun& run)
    {
        ++cases_;
        const QString registration = QString::number(run.patient + 10000);
        // The site's rounding and the service fee, as the site set them.
        Own(u"update XT_XTCS00 set VALUE0 = :V where NAME00 = 'YF_CFMXJE_SRWS'"_sql,
            {{u"V"_s, QString::number(run.digits)}});
        Own(u"update XT_XTCS00 set VALUE0 = :V where NAME00 = 'YF_CFMXJE_CZFS'"_sql,
            {{u"V"_s, QString::number(run.roundsUp)}});
        Own(u"update YJ_YWJJ00 set ZFJE00 = cast(:A as numeric) / 1000 where YJDJH0 = cast(:Y as numeric)"_sql,
            {{u"A"_s, run.feeMills}, {u"Y"_s, kFeeOrderBase + run.patient - 50000}});

        // The prescriptions as the pricing window saves them, each committed.
        QStringList numbers;
        for (const std::vector<Line>& lines : run.prescriptions) {
            const QString no = u"98%1"_s.arg(++serial_, 8, 10, QChar(u'0'));
            numbers << no;
            module_->StartTransaction();
            try {
                module_->Execute(
                    u"insert into YF_MZCF00 (CFLSH0, YFBMBH, YPDLBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, "
                    "YSGZH0, YSXM00, SSKS00, ZYTS00, ZYDJS0, CZY000, CFZJE0, GHKS00, CFSRBZ, CFZT00, SRRQ00, SRSJ00) "
                    "select :CFLSH0, 401, '0', g.GHID00, g.GHH000, g.BRID00, g.XM0000, g.XB0000, g.CSRQ00, '2001', "
                    "'吴医生', g.GHKS00, 1, 0, 1001, 0, g.GHKS00, '1', '0', to_char(sysdate(), 'YYYYMMDD'), "
                    "to_char(sysdate(), 'HH24:MI:SS') from SF_BRXXB0 g where g.GHID00 = cast(:GHID00 as numeric)"_sql,
                    {{u"CFLSH0"_s, no}, {u"GHID00"_s, registration}});
                for (const Line& line : lines) {
                    module_->Execute(
                        u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, CSL000, ZHL000, "
                        u"JLDW00, "
                        "ZFBL00, YPZSL0, CFDW00) select nextval('SQ_YS_CFMX00_CFID00'), :CFLSH0, d.YPNM00, d.YPMC00, "
                        "d.YPGG00, round(d.LSJ000 / d.K2J000 * cast(:ZHL000 as numeric), 4), 1, "
                        "cast(:ZHL000 as numeric), d.JLDW00, cast(:ZFBL00 as numeric), cast(:YPZSL0 as numeric), "
                        "case cast(:ZHL000 as numeric) when d.K2J000 then d.KCDW00 when d.M2J000 then d.MZFYDW "
                        "else d.JLDW00 end from BM_YD0000 d where d.YPNM00 = cast(:YPNM00 as numeric)"_sql,
                        {{u"CFLSH0"_s, no}, {u"YPNM00"_s, line.drug}, {u"ZHL000"_s, line.unit},
                            {u"ZFBL00"_s, line.share}, {u"YPZSL0"_s, line.quantity}});
                }
                module_->Commit();
            } catch (const DbError& e) {
                module_->Rollback();
                return u"the pricing window's draft was refused: %1\n%2"_s.arg(e.Message(), Describe(run, numbers));
            }
        }
        // Sent to the review, as its routine does.
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            if (run.awaitingReview.at(size_t(i)))
                Own(u"update YF_MZCF00 set CFZT00 = '4' where CFLSH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, numbers.at(i)}});
        }
        const QString list = numbers.join(u'*') + u'*';
        const QString patient = QString::number(run.patient);

        // The account, beside what the run owes.
        Own(u"delete from SF_BRZHXX where BRID00 = cast(:B as numeric) and JFLBID = '1'"_sql, {{u"B"_s, patient}});
        if (run.holding != Holding::NoAccount) {
            Own(u"insert into SF_BRZHXX (BRID00, JFLBID, XJYE00, MSTYE0) select cast(:B as numeric), '1', x, "
                "trunc(x * cast(:C as numeric) / 100, 2) from (select greatest(case cast(:K as integer) when 1 then 0 "
                "when 2 then round(due * cast(:P as numeric) / 1000, 4) when 3 then due - cast(:P as numeric) / 10000 "
                "when 4 then due else due + cast(:P as numeric) / 10000 end, 0) x from (select "
                "yf_run_amount_due(cast(:B as numeric), :RUN, 401, :FEES) due) d) v"_sql,
                {{u"B"_s, patient}, {u"C"_s, run.cardPercent}, {u"K"_s, int(run.holding)}, {u"P"_s, run.part},
                    {u"RUN"_s, list}, {u"FEES"_s, run.fees}});
        }

        QString why = Dispense(run, patient, registration, numbers, list);
        Own(u"delete from YF_MZCFMX where CFLSH0 like '98%'"_sql);
        Own(u"delete from YF_MZCF00 where CFLSH0 like '98%'"_sql);
        return why.isEmpty() ? QString() : why + u"\nthe run: "_s + Describe(run, numbers);
    }

    void Report() const
    {
        fprintf(stderr,
            "yf_credit_prepaid_payment:runs: %d cases; the card paid in %d (a lack with a fraction of a cent in %d), "
            "the account sufficed in %d, the card was short in %d; a service fee charged in %d\n",
            cases_, paid_, fractions_, sufficed_, shorts_, fees_);
    }
    int Cases() const { return cases_; }
    int Paid() const { return paid_; }
    int Fractions() const { return fractions_; }
    int Shorts() const { return shorts_; }

private:
    // As the dispensing window, in one transaction rolled back after: "" when the property holds.
    QString Dispense(const CardRun& run, const QString& patient, const QString& registration,
        const QStringList& numbers, const QString& list)
    {
        Database& m = *module_;
        m.StartTransaction();
        try {
            const QString why = DispenseIn(run, patient, registration, numbers, list);
            m.Rollback();
            return why;
        } catch (const DbError& e) {
            m.Rollback();
            return u"a step met an error: "_s + e.ErrorText();
        }
    }

    QString DispenseIn(const CardRun& run, const QString& patient, const QString& registration,
        const QStringList& numbers, const QString& list)
    {
        Database& m = *module_;
        Books books(m);
        books.Mark();
        const QString held
            = First(m, u"call yf_lock_patient_account(cast(:B as numeric), null)"_sql, {{u"B"_s, patient}});
        const QString dueText = First(m, u"select yf_run_amount_due(cast(:B as numeric), :RUN, 401, :FEES)"_sql,
            {{u"B"_s, patient}, {u"RUN"_s, list}, {u"FEES"_s, run.fees}});
        const QString cardHeld
            = First(m, u"select MSTYE0 from SF_BRZHXX where BRID00 = cast(:B as numeric) and JFLBID = '1'"_sql,
                {{u"B"_s, patient}});
        const double balance = held.toDouble();
        const double due = dueText.toDouble();
        // What the run lacks, in ten-thousandths and then whole cents, worked here in integers; the prepaid card
        // holds that and more, or some cents less.
        const qint64 dueT = qRound64(due * 1e4);
        const qint64 heldT = qRound64(balance * 1e4);
        const qint64 lackCents = dueT > 0 && heldT < dueT ? (dueT - heldT + 99) / 100 : 0;
        const qint64 cardCents = std::max<qint64>(
            0, run.cardShortCents > 0 ? lackCents - run.cardShortCents : lackCents + run.cardOverCents);
        const auto expected = lackCents == 0 ? TPrepaidDecision::NothingToPay
            : heldT + cardCents * 100 < dueT ? TPrepaidDecision::Short
                                             : TPrepaidDecision::Pay;
        // The dispensing window's own decision.
        const TPrepaidDecision decision = DecidePrepaidPayment(balance, cardCents / 100.0, due);
        const double amount = decision.kind == TPrepaidDecision::Pay ? decision.amount : 0.0;
        const QString number = u"CR%1"_s.arg(serial_);
        const QVariantMap credit {{u"BRID00"_s, patient}, {u"CFLSH0"_s, list}, {u"FEES"_s, run.fees}};
        const auto creditOf = [&](double value, const QString& suffix) {
            QVariantMap values = credit;
            values.insert(u"AMOUNT"_s, Money(value));
            values.insert(u"ZFLSH0"_s, QString(number + suffix));
            return Refusal(m, kCredit, values);
        };
        const QString facts
            = u"the account held %1 (one-card %2), the window's amount %3, the prepaid card %4, the "
              "window's payment %5"_s.arg(held, cardHeld, dueText, Money(cardCents / 100.0), Money(amount));
        if (decision.kind != expected
            || std::llround(amount * 100) != (expected == TPrepaidDecision::Pay ? lackCents : 0))
            return u"the window decided %1 paying %2 where the run lacks %3 cents\n%4"_s.arg(int(decision.kind))
                .arg(Money(amount))
                .arg(lackCents)
                .arg(facts);
        if (decision.kind == TPrepaidDecision::Short) {
            // The window refuses the run, naming what the account and the card together lack.
            ++shorts_;
            if (!decision.message.endsWith(Money(double((dueT - heldT - cardCents * 100 + 99) / 100) / 100)))
                return u"the window's refusal names another lack: %1\n%2"_s.arg(decision.message, facts);
            return {};
        }

        const QString more = creditOf(amount + 0.01, u"+"_s);
        if (!more.contains(u"超过病人未付金额"_s))
            return u"a cent more than the window's amount was %1\n%2"_s.arg(
                more.isEmpty() ? u"credited"_s : u"refused otherwise: "_s + more, facts);
        if (amount > 0) {
            ++paid_;
            if (amount - (due - balance) > 1e-7)
                ++fractions_;
            const QString refused = creditOf(amount, QString());
            if (!refused.isEmpty())
                return u"the credit of the window's amount was refused: %1\n%2"_s.arg(refused, facts);
        } else {
            ++sufficed_;
        }
        // The books judged over the credit, then over what follows it, as the adversary judges a routine and what
        // follows it.
        QStringList failures = books.Breaches();
        books.Mark();

        // The fees of the run's registration, as the window charges them.
        QStringList orders;
        if (run.fees != u"0"_s) {
            Query q(
                u"select distinct a.YJDJH0, a.YJKSBH, a.KDYS00 from YJ_YW0000 a, YJ_YWJJ00 b "
                "where a.YJDJH0 = b.YJDJH0 and nvl(a.SFDJH0, 0) = 0 and a.FJDJBZ = '8' "
                "and a.ZYGHID = cast(:ZYGHID as numeric) and a.MZZYBZ = '0' and a.BRID00 = cast(:BRID00 as numeric) "
                "order by a.YJDJH0"_sql,
                &m);
            q.ParamByName(u"ZYGHID"_s).SetValue(registration);
            q.ParamByName(u"BRID00"_s).SetValue(patient);
            q.Open();
            QList<QStringList> unpaid;
            for (; !q.Eof(); q.Next())
                unpaid << QStringList {q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString()};
            for (const QStringList& order : unpaid) {
                const QString done = First(m,
                    u"call SP_YJ_YWSF00_NEW(cast(:Y as numeric), cast(:K as numeric), cast(:D as numeric), 'N', null, "
                    "null, null)"_sql,
                    {{u"Y"_s, order[0]}, {u"K"_s, order[1]}, {u"D"_s, order[2]}});
                if (done.trimmed() != u"1"_s)
                    return u"the service fee order %1 was not charged\n%2"_s.arg(order[0], facts);
                orders << order[0];
            }
            if (run.feeMills > 0 && !orders.isEmpty())
                ++fees_;
        }

        for (const QString& no : numbers) {
            const QString refused
                = Refusal(m, u"call SP_YF_MZCFCL(:CFLSH0, '2', 401, 1001, 0)"_sql, {{u"CFLSH0"_s, no}});
            if (!refused.isEmpty())
                return u"prescription %1 was not dispensed after the card paid: %2\n%3"_s.arg(no, refused, facts);
        }
        // The run charged, nothing is lacking any more.
        const QString again = creditOf(0.01, u"*"_s);
        if (!again.contains(u"超过病人未付金额"_s))
            return u"a cent after the run was charged was %1\n%2"_s.arg(
                again.isEmpty() ? u"credited"_s : u"refused otherwise: "_s + again, facts);

        const QString broken = First(m,
            u"with run as (select CFLSH0, CFZT00, DJH000 from YF_MZCF00 where CFLSH0 = any (string_to_array(:RUN, "
            u"'*'))),"
            " docs as (select f.DJH000, f.JE0000 from SF_BRFY00 f"
            "           where f.DJH000::text in (select DJH000::text from run where DJH000 is not null)),"
            " v as (select cast(:X0 as numeric) x0, cast(:M0 as numeric) m0, cast(:CREDIT as numeric) credit,"
            "              cast(:DUE as numeric) due, coalesce((select sum(JE0000) from docs), 0) drugs,"
            "              coalesce((select sum(j.ZFJE00) from YJ_YWJJ00 j"
            "                         where j.YJDJH0::text = any (string_to_array(:ORDERS, ','))), 0) fees,"
            "              coalesce((select sum(z.ZFJE00) from SF_DJZFFS z where z.DJLX00 = '2'"
            "                         and z.DJH000::text in (select DJH000::text from docs)), 0) card,"
            "              a.XJYE00 x1, a.MSTYE0 m1"
            "         from SF_BRZHXX a where a.BRID00 = cast(:B as numeric) and a.JFLBID = '1')"
            " select string_agg(L, chr(10)) from ("
            "  select 'prescription ' || CFLSH0 || ' is not dispensed: state ' || CFZT00 L from run where CFZT00 <> '2'"
            "  union all"
            "  select 'the run charged ' || drugs || ' for its drugs and ' || fees || ' in fees, the window''s amount "
            "was '"
            "         || due from v where drugs + fees <> due"
            "  union all"
            "  select 'the account ends at ' || x1 || ': it held ' || x0 || ', the card credited ' || credit"
            "         || ' and the run charged ' || (drugs + fees) from v where x1 <> x0 + credit - drugs - fees"
            "  union all"
            "  select 'the account ends below 0: ' || x1 from v where x1 < 0"
            "  union all"
            "  select 'the card paid a cent or more beyond what the run lacked: ' || credit || ' credited, ' || x1"
            "         || ' left' from v where credit > 0 and not x1 < 0.01"
            "  union all"
            "  select 'the one-card''s part of the account is not within it: ' || m1 || ' of ' || x1 from v"
            "   where not m1 between 0 and x1"
            "  union all"
            "  select 'the one-card''s money does not add up: it held ' || m0 || ', the card credited ' || credit"
            "         || ', the charges took ' || card || ' and ' || m1 || ' is left' from v"
            "   where card + m1 > m0 + credit or fees = 0 and card + m1 <> m0 + credit"
            "  union all"
            "  select 'the charge ' || d.DJH000 || ' of ' || d.JE0000 || ' was paid '"
            "         || coalesce((select sum(z.ZFJE00) from SF_DJZFFS z where z.DJH000::text = d.DJH000::text)::text,"
            "                     'nothing')"
            "    from docs d where d.JE0000 is distinct from (select sum(z.ZFJE00) from SF_DJZFFS z"
            "                                                  where z.DJH000::text = d.DJH000::text)"
            "  union all"
            "  select 'the card''s payment is not recorded as credited, by its operator and pharmacy' from v"
            "   where credit > 0 and not exists (select 1 from SF_YKTZF0 k where k.ZFLSH0 = :ZF"
            "                                       and k.BRID00 = cast(:B as numeric) and k.JE0000 = credit"
            "                                       and k.CZY000 = 1001 and k.YFBMBH = 401)"
            " ) x"_sql,
            {{u"RUN"_s, list}, {u"X0"_s, held}, {u"M0"_s, cardHeld.isEmpty() ? u"0"_s : cardHeld},
                {u"CREDIT"_s, Money(amount)}, {u"DUE"_s, dueText}, {u"ORDERS"_s, orders.join(u',')}, {u"B"_s, patient},
                {u"ZF"_s, number}});
        if (!broken.isEmpty())
            failures << broken;
        failures << books.Breaches();
        return failures.isEmpty() ? QString() : failures.join(u'\n') + u'\n' + facts;
    }

    // A write of the owner's, committed: the data layer begins a transaction with the first write.
    void Own(const Sql& sql, const QVariantMap& params = {})
    {
        owner_->Execute(sql, params);
        owner_->Commit();
    }

    std::unique_ptr<Database> owner_;
    std::unique_ptr<Database> module_;
    int serial_ = 0;
    int cases_ = 0;
    int paid_ = 0;
    int fractions_ = 0;
    int sufficed_ = 0;
    int fees_ = 0;
    int shorts_ = 0;
};

class CardCreditRuns : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { adversary::TakeLongRunSettings(); }
};

TEST_F(CardCreditRuns, TheWindowsAmountIsCreditedAndTheRunDispensedACentMoreIsRefused)
{
    TestDatabase db;
    CardCredit credit(db);
    QString last;
    // No spaces in the name: scripts/adversary reads the failing property's name as one word.
    const bool held = rc::check("yf_credit_prepaid_payment:runs", [&] {
        const CardRun run = *RunGen();
        const QString why = credit.Case(run);
        if (!why.isEmpty()) {
            last = why;
            RC_FAIL(why.toStdString());
        }
    });
    EXPECT_TRUE(held) << last.toStdString();
    // A run in which the card seldom paid, or never paid a lack with a fraction of a cent, proved little.
    if (held) {
        credit.Report();
        EXPECT_GE(credit.Paid() * 100, credit.Cases() * 30) << "the card paid in too few cases";
        EXPECT_GT(credit.Fractions(), 0) << "no lack had a fraction of a cent";
        EXPECT_GT(credit.Shorts(), 0) << "the card was never short";
    }
}

} // namespace
