// What a patient pays when a priced prescription is dispensed: the lines' own share as the pricing window
// shows it, paid by the prepaid card where the cash account lacks it, charged once to the one account that
// also pays the service fees, with its charge document; what a full return and a cancelled fee give back;
// and two workstations paying for one patient.

#include "Books.h"
#include "UnitYF_MZCFFY.h"
#include "UnitYF_MZCFTYKD.h"
#include "UnitYF_MZCFTYSH.h"
#include "UserMaskEdit.h"
#include "YF_MZCFFY_RunSuite.h"
#include "uFormHosting.h"
#include "uHisPrivate.h"
#include "uKVBPTJKManager.h"
#include "uModuleLifetime.h"
#include "uOutpatientDispensing.h"
#include "uOutpatientReturns.h"
#include "uPricingChecks.h"

#include "DataGrid.h"
#include "InputEditBDE.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class OwnShareChargeTest : public DispensingRunSuite
{
protected:
    void SetUp() override
    {
        DispensingRunSuite::SetUp();
        RemoveDemoPrescriptions();
        SetStock(1001, 4800);
        Scenario(u"HisQrnYkt"_s, QJsonObject {{u"balances"_s, QJsonObject {{u"50001"_s, 20.0}}}});
    }
    void TearDown() override
    {
        delete form;
        form = nullptr;
        DispensingRunSuite::TearDown();
    }

    void Account(double cash) const
    {
        testDb->Exec(u"update SF_BRZHXX set XJYE00 = :XJYE00, MSTYE0 = 0 where BRID00 = 50001 and JFLBID = '1'"_sql,
            {{u"XJYE00"_s, cash}});
    }
    // A prescription as the pricing window saves it: price, quantity and self-pay ratio, no amounts.
    void AddPriced(
        const QString& no, double price, double quantity, const QString& ratio, const QString& state = u"0"_s)
    {
        AddRx({.no = no, .state = state, .lines = {Line {.quantity = quantity}}});
        testDb->Exec(u"update YF_MZCFMX set LSDJ00 = :LSDJ00, ZFBL00 = cast(nullif(:ZFBL00, '') as numeric), "
                     "ZFJE00 = null, HJJE00 = null where CFLSH0 = :CFLSH0"_sql,
            {{u"CFLSH0"_s, no}, {u"LSDJ00"_s, price}, {u"ZFBL00"_s, ratio}});
    }
    void ServiceFee(double amount) const
    {
        testDb->Exec(u"insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, FJDJBZ, ZLXMID, YJKSBH, KDKSBH, KDYS00, "
                     "XMZT00, KDRQ00, KDSJ00) values (926001, 50001, 60001, '0', '8', 77, 401, 101, 2001, 1, "
                     "to_char(sysdate(), 'YYYYMMDD'), '08:00:00')"_sql);
        testDb->Exec(
            u"insert into YJ_YWJJ00 (YJDJH0, XH0000, ZFJE00) values (926001, 1, :ZFJE00)"_sql, {{u"ZFJE00"_s, amount}});
    }
    void SetParam(const QString& name, const QString& value) const
    {
        testDb->Exec(u"update XT_XTCS00 set VALUE0 = :VALUE0 where NAME00 = :NAME00"_sql,
            {{u"NAME00"_s, name}, {u"VALUE0"_s, value}});
    }
    void Open(double prepaid)
    {
        form = OpenPatientWindow<TfrmYF_MZCFFY>();
        form->AvailableBalance = GetAvailableBalance(u"50001"_s);
        form->PrepaidCardBalance = prepaid;
        prompter.Reset();
    }
    QList<double> CardPayments() const
    {
        QList<double> paid;
        for (const QJsonObject& call : Calls(u"HisQrnYkt"_s))
            if (call[u"function"_s].toString() == u"His_mst_pay"_s && call[u"result"_s].toInt() == 0)
                paid << call[u"amount"_s].toDouble();
        return paid;
    }
    // The card's payments made, "number:amount", and the account's credits under those numbers.
    std::pair<QStringList, QStringList> CardCredits() const
    {
        QStringList paid, credited;
        for (const QJsonObject& call : Calls(u"HisQrnYkt"_s)) {
            if (call[u"function"_s].toString() != u"His_mst_pay"_s || call[u"result"_s].toInt() != 0)
                continue;
            const QString number = call[u"serial"_s].toString();
            paid << number + u':' + QString::number(call[u"amount"_s].toDouble());
            credited << testDb->Scalar(
                u"select ZFLSH0 || ':' || JE0000::float8 from SF_YKTZF0 where ZFLSH0 = :ZFLSH0"_sql,
                {{u"ZFLSH0"_s, number}});
        }
        return {paid, credited};
    }
    // The account as "cash/one-card part".
    QString AccountNow() const
    {
        return testDb->Scalar(
            u"select XJYE00::float8 || '/' || MSTYE0::float8 from SF_BRZHXX where BRID00 = 50001 and JFLBID = '1'"_sql);
    }
    // The prescription's charge document: its charge, then each payment part "kind:amount:card".
    QString ChargeDocument(const QString& no) const
    {
        return testDb->Scalar(u"select (select string_agg(f.JE0000::float8::text, ',') from SF_BRFY00 f where f.DJH000 "
                              u"= c.DJH000) || ' ' || "
                              "(select string_agg(z.DJLX00 || ':' || z.ZFJE00::float8 || ':' || nvl(z.YKTID0, '-'), "
                              "',' order by z.DJLX00) "
                              "   from SF_DJZFFS z where z.DJH000 = c.DJH000) || ' lines ' || "
                              "(select sum(m.HJJE00)::float8 from SF_FYMX00 m where m.DJH000 = c.DJH000) "
                              "from YF_MZCF00 c where c.CFLSH0 = :CFLSH0"_sql,
            {{u"CFLSH0"_s, no}});
    }

    // A return's refund document: its charge, then each payment part "kind:amount:card".
    QString RefundDocument(const QString& no) const
    {
        return testDb->Scalar(u"select (select string_agg(f.JE0000::float8::text, ',') from SF_BRFY00 f "
                              "where f.DJH000 = c.DJH000) || ' ' || "
                              "(select string_agg(z.DJLX00 || ':' || z.ZFJE00::float8 || ':' || nvl(z.YKTID0, '-'), "
                              "',' order by z.DJLX00) from SF_DJZFFS z where z.DJH000 = c.DJH000) "
                              "from YF_MZCF00 c where c.CFLSH0 = :CFLSH0"_sql,
            {{u"CFLSH0"_s, no}});
    }
    // The full return of the dispensed prescription, ordered at the return window ("全部退药(&A)", waiting for
    // review) and reviewed at the review window (F3, no print); answers the return's number.
    QString ReturnAllAndReview(const QString& no)
    {
        ReturnLookupStates.Reset();
        {
            std::unique_ptr<TfrmYF_MZCFTYKD> order(CreateForm<TfrmYF_MZCFTYKD>());
            order->show();
            order->UEdtCFH->setText(no);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
            QApplication::sendEvent(order->UEdtCFH, &enter);
            if (!order->QueryMZCF->Locate(u"CFLSH0"_s, {no})) {
                ADD_FAILURE() << "the return window does not list " << no.toStdString();
                return {};
            }
            order->edtTHYY->setText(u"医生停药"_s);
            prompter.PushButton(PromptButton::Yes);
            order->TbtnBackAll->click();
        }
        if (!Shown().contains(u"退药后还需审核！"_s)) {
            ADD_FAILURE() << "no return ordered: " << Shown().join(u'|').toStdString();
            return {};
        }
        const QString back
            = testDb->Scalar(u"select max(CFLSH0) from YF_MZCF00 where BCCFH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, no}});
        std::unique_ptr<TfrmYF_MZCFTYSH> review(CreateForm<TfrmYF_MZCFTYSH>());
        review->show();
        review->LoadList(back, rlmPrescription);
        prompter.PushButton(PromptButton::No);
        QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(review->DBGridEh2, &f3);
        EXPECT_EQ(RxValue(back, u"CFZT00"_sql), u"5"_s) << Shown().join(u'|').toStdString();
        return back;
    }
    // Charging the service order once more, as a run would: the refusal's text, "" when it was charged.
    QString ChargeServiceOrderAgain(const QString& orderNo) const
    {
        Transaction tx;
        StoredProc proc(u"SP_YJ_YWSF00_NEW"_s, HisDatabase());
        proc.ClearParams();
        proc.ParamByName(u"Pyjdjh0"_s).SetAsString(orderNo);
        proc.ParamByName(u"Pzxks00"_s).SetAsString(u"401"_s);
        proc.ParamByName(u"Pzxys00"_s).SetAsString(u"2001"_s);
        proc.ParamByName(u"Pcommit"_s).SetAsString(u"N"_s);
        proc.ExecProc();
        tx.Commit();
        return proc.ParamByName(u"Pzxcgbz"_s).AsString().trimmed() == u"1"_s
            ? QString()
            : proc.ParamByName(u"Ptsxx00"_s).AsString();
    }

    TfrmYF_MZCFFY* form = nullptr;
};

TEST_F(OwnShareChargeTest, TheOwnShareIsTheWindowsLineAmountTimesTheRatioUnlessTheDeskWroteOne)
{
    struct Case
    {
        const char* name;
        double price, quantity;
        QString ratio, mode, digits, state;
        QString deskShare; // ZFJE00 the charge desk wrote, empty: none
        double owed;
    };
    const QList<Case> cases {
        {"insured, ratio 0.1", 15, 3, u"0.1"_s, u"0"_s, u"2"_s, u"0"_s, {}, 4.50},
        {"line amount 3.7035 shown as 3.70", 1.2345, 3, u"0.1"_s, u"0"_s, u"2"_s, u"0"_s, {}, 0.37},
        {"rounded up: 3.71, then 0.371 up", 1.2345, 3, u"0.1"_s, u"1"_s, u"2"_s, u"0"_s, {}, 0.38},
        {"no ratio pays the whole amount", 1.2345, 3, {}, u"0"_s, u"2"_s, u"0"_s, {}, 3.70},
        {"awaiting review owes the same", 15, 3, u"0.2"_s, u"0"_s, u"2"_s, u"4"_s, {}, 9.00},
        {"the desk's share stands", 15, 3, u"0.1"_s, u"0"_s, u"2"_s, u"0"_s, u"6.66"_s, 6.66},
        {"charged at the desk owes nothing more", 15, 3, u"0.1"_s, u"0"_s, u"2"_s, u"1"_s, {}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParam(u"YF_CFMXJE_CZFS"_s, c.mode);
        SetParam(u"YF_CFMXJE_SRWS"_s, c.digits);
        const QString no = u"T45OS%1"_s.arg(++n);
        AddPriced(no, c.price, c.quantity, c.ratio, c.state);
        if (!c.deskShare.isEmpty())
            testDb->Exec(u"update YF_MZCFMX set ZFJE00 = :V where CFLSH0 = :CFLSH0"_sql,
                {{u"CFLSH0"_s, no}, {u"V"_s, c.deskShare}});
        EXPECT_DOUBLE_EQ(RunAmountDue(u"50001"_s, {no}, TRunFees::None), c.owed);
    }
}

TEST_F(OwnShareChargeTest, APricedPrescriptionDispensedAfterACardReadIsChargedItsOwnShareOnce)
{
    struct Case
    {
        const char* name;
        double cash, fee;
        QList<double> cardPays;
        QString account; // after the run
        QString document; // of the prescription
    };
    const QList<Case> cases {
        {"empty account: the card pays it all", 0, 0, {4.50}, u"0/0"_s, u"4.5 2:4.5:C50001 lines 4.5"_s},
        {"the card pays what the account lacks", 2, 0, {2.50}, u"0/0"_s, u"4.5 1:2:-,2:2.5:C50001 lines 4.5"_s},
        {"the account covers it", 10, 0, {}, u"5.5/0"_s, u"4.5 1:4.5:- lines 4.5"_s},
        {"the service fee comes from the same account", 5, 3, {2.50}, u"0/0"_s, u"4.5 1:2:-,2:2.5:C50001 lines 4.5"_s},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString no = u"T45CH%1"_s.arg(++n);
        Account(c.cash);
        testDb->Exec(u"delete from YJ_YWJJ00 where YJDJH0 = 926001; delete from YJ_YW0000 where YJDJH0 = 926001"_sql);
        if (c.fee > 0)
            ServiceFee(c.fee);
        AddPriced(no, 15, 3, u"0.1"_s); // 45.00, own share 4.50
        QFile::remove(folder.filePath(u"HisQrnYkt.calls.jsonl"_s));
        Open(20);

        form->DispensePrescriptions(false);

        EXPECT_EQ(Shown().value(0), u"发药成功!"_s);
        EXPECT_EQ(RxValue(no, u"CFZT00"_sql), u"2"_s);
        EXPECT_EQ(CardPayments(), c.cardPays);
        // Each answer buffer is a length-prefixed text of at most 255 characters.
        for (const QJsonObject& call : Calls(u"HisQrnYkt"_s)) {
            if (call[u"function"_s].toString() == u"His_mst_pay"_s) {
                EXPECT_EQ(call[u"sizes"_s].toString(), u"255,255,255"_s);
            }
        }
        const auto [paid, credited] = CardCredits();
        EXPECT_EQ(credited, paid);
        EXPECT_EQ(AccountNow(), c.account);
        EXPECT_EQ(ChargeDocument(no), c.document);
        EXPECT_EQ(
            testDb->Scalar(
                u"select sum(ZFJE00)::float8 || '/' || sum(HJJE00)::float8 from YF_MZCFMX where CFLSH0 = :CFLSH0"_sql,
                {{u"CFLSH0"_s, no}}),
            u"4.5/45"_s);
        if (c.fee > 0) {
            EXPECT_NE(testDb->Scalar(u"select nvl(SFDJH0, 0) from YJ_YW0000 where YJDJH0 = 926001"_sql), u"0"_s);
        }

        // Dispensing it again charges nothing more.
        delete form;
        form = nullptr;
        Open(20);
        QFile::remove(folder.filePath(u"HisQrnYkt.calls.jsonl"_s));
        form->DispensePrescriptions(false);
        EXPECT_TRUE(CardPayments().isEmpty());
        EXPECT_EQ(AccountNow(), c.account);
        EXPECT_EQ(testDb->Scalar(u"select count(*) from SF_BRFY00 f, YF_MZCF00 c where c.CFLSH0 = :CFLSH0 "
                                 "and f.DJH000 = c.DJH000"_sql,
                      {{u"CFLSH0"_s, no}}),
            u"1"_s);
        delete form;
        form = nullptr;
    }
}

// The card pays what the account lacks for the whole run: the own share of the prescriptions not yet charged
// and the unpaid service and TCM syndrome fees of every registration of the run, whatever the state of its
// prescriptions; the account takes exactly that payment, once, and the run dispenses and charges the fees.
TEST_F(OwnShareChargeTest, TheCardPaysEveryFeeOfTheRunsRegistrations)
{
    struct Order
    {
        int no;
        int registration;
        QString feeClass; // FJDJBZ, '8' the pharmacy service fee
        int item; // ZLXMID, 88 the TCM syndrome fee
        int patient = 50001;
        QString mark = u"0"_s; // MZZYBZ, '0' an outpatient's, '1' a stay's
        bool charged = true; // by the run
    };
    struct Prescription
    {
        QString no;
        QString state;
        int registration;
        QString followUpOf {}; // BCCFH0
    };
    struct Case
    {
        const char* name;
        QList<Prescription> run;
        QList<Order> orders; // 15.00 each
        double card; // the card's balance; the account holds 5.00
        QList<double> cardPays;
        QString account; // after the run
    };
    const QList<Case> cases {
        {"a charged prescription, the service fee of its registration", {{u"T123A1"_s, u"1"_s, 60001}},
            {{923101, 60001, u"8"_s, 77}}, 20, {10}, u"0/0"_s},
        {"a charged prescription, the TCM syndrome fee of its registration", {{u"T123B1"_s, u"1"_s, 60001}},
            {{923201, 60001, {}, 88}}, 20, {10}, u"0/0"_s},
        {"one priced (12.00), one charged with the service fee, on two registrations",
            {{u"T123C1"_s, u"0"_s, 60009}, {u"T123C2"_s, u"1"_s, 60001}}, {{923301, 60001, u"8"_s, 77}}, 30, {22},
            u"0/0"_s},
        // Listed while the voided ones are shown.
        {"a priced follow-up owes its own share", {{u"T123D1"_s, u"0"_s, 60001, u"T123D0"_s}}, {}, 20, {7}, u"0/0"_s},
        // Summed as a service fee and as a TCM fee, charged once: the second sum stays in the account.
        {"an order both a service and a TCM fee", {{u"T123E1"_s, u"1"_s, 60001}}, {{923501, 60001, u"8"_s, 88}}, 30,
            {25}, u"15/15"_s},
        // The card pays the prescription's 12.00 less the account's 5.00; the order stays unpaid.
        {"a service order without the outpatient mark is neither owed nor charged", {{u"T123F1"_s, u"0"_s, 60001}},
            {{923601, 60001, u"8"_s, 77, 50001, {}, false}}, 20, {7}, u"0/0"_s},
        // The stay of another patient bears the registration's id.
        {"another patient's stay order of the same id is neither owed nor charged", {{u"T123G1"_s, u"1"_s, 60001}},
            {{923701, 60001, u"8"_s, 77, 50003, u"1"_s, false}, {923702, 60001, {}, 88, 50003, u"1"_s, false}}, 20, {},
            u"5/0"_s},
        // The patient's own stay under an id equal to the registration's: its orders are the ward's to charge.
        {"the patient's own stay orders of the same id are neither owed nor charged", {{u"T123H1"_s, u"1"_s, 60001}},
            {{923801, 60001, u"8"_s, 77, 50001, u"1"_s, false}, {923802, 60001, {}, 88, 50001, u"1"_s, false}}, 20, {},
            u"5/0"_s},
    };
    testDb->Exec(
        u"insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00, YBZXLB, "
        "THBZ00, GHKS00, GHY000, GHRQ00, GHSJ00, GHYXTS) values (60009, 'MZ0000060009', 50001, 'BL50001', '刘一', "
        "'1', '19800515', '1', 0, '0', '0', 101, 1001, to_char(sysdate(), 'yyyymmdd'), '08:30:00', 3);"
        "insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values ('中医辩证论治费', '88', '辨证论治', '1');"
        "insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (50003, '1', 50) "
        "on conflict (BRID00, JFLBID) do update set XJYE00 = 50"_sql);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Account(5);
        QStringList numbers;
        for (const Prescription& rx : c.run) {
            AddRx({.no = rx.no, .state = rx.state, .registration = QString::number(rx.registration)});
            if (!rx.followUpOf.isEmpty())
                testDb->Exec(u"update YF_MZCF00 set BCCFH0 = :BCCFH0 where CFLSH0 = :CFLSH0"_sql,
                    {{u"CFLSH0"_s, rx.no}, {u"BCCFH0"_s, rx.followUpOf}});
            numbers << rx.no;
        }
        for (const Order& o : c.orders) {
            testDb->Exec(u"insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, FJDJBZ, ZLXMID, YJKSBH, KDKSBH, "
                         "KDYS00, XMZT00, KDRQ00, KDSJ00) values (:NO, :BRID00, :GHID, nullif(:MZZYBZ, ''), :FJDJBZ, "
                         ":ITEM, 401, 101, 2001, 1, to_char(sysdate(), 'YYYYMMDD'), '08:00:00')"_sql,
                {{u"NO"_s, o.no}, {u"BRID00"_s, o.patient}, {u"GHID"_s, o.registration}, {u"MZZYBZ"_s, o.mark},
                    {u"FJDJBZ"_s, o.feeClass}, {u"ITEM"_s, o.item}});
            testDb->Exec(u"insert into YJ_YWJJ00 (YJDJH0, XH0000, ZFJE00) values (:NO, 1, 15)"_sql, {{u"NO"_s, o.no}});
        }
        Scenario(u"HisQrnYkt"_s, QJsonObject {{u"balances"_s, QJsonObject {{u"50001"_s, c.card}}}});
        QFile::remove(folder.filePath(u"HisQrnYkt.calls.jsonl"_s));
        QFile::remove(folder.filePath(u"HisQrnYkt.state.json"_s));
        Open(c.card);
        form->findChild<QCheckBox*>(u"chk_SXCF"_s)->setChecked(false);
        form->LoadPatientPrescriptions(u"50001"_s, u"0"_s);
        ASSERT_EQ(form->QueryMZCF->RecordCount(), c.run.size());
        TGridColumn* tick = form->dbgMZCF->Column(0);
        for (int r = 0; r < form->QueryMZCF->RecordCount(); ++r)
            form->dbgMZCF->SetChecked(r, tick, true);

        form->DispensePrescriptions(false);

        EXPECT_EQ(Shown().value(0), u"发药成功!"_s);
        EXPECT_EQ(CardPayments(), c.cardPays);
        const auto [paid, credited] = CardCredits();
        EXPECT_EQ(credited, paid);
        for (const QString& no : numbers)
            EXPECT_EQ(RxValue(no, u"CFZT00"_sql), u"2"_s) << no.toStdString();
        for (const Order& o : c.orders)
            EXPECT_EQ(testDb->Scalar(u"select case when nvl(SFDJH0, 0) <> 0 then 'charged' else 'open' end "
                                     "from YJ_YW0000 where YJDJH0 = :NO"_sql,
                          {{u"NO"_s, o.no}}),
                o.charged ? u"charged"_s : u"open"_s)
                << o.no;
        EXPECT_EQ(AccountNow(), c.account);
        EXPECT_EQ(
            testDb->Scalar(u"select XJYE00::float8 from SF_BRZHXX where BRID00 = 50003 and JFLBID = '1'"_sql), u"50"_s);
        delete form;
        form = nullptr;
        RemoveDemoPrescriptions();
    }
    // The next tests of the suite start without these fees and this card.
    testDb->Exec(u"delete from YJ_YWJJ00 where YJDJH0 between 923100 and 923799;"
                 "delete from YJ_YW0000 where YJDJH0 between 923100 and 923799;"
                 "delete from BM_TYZD00 where ZDMC00 = '中医辩证论治费'"_sql);
    Scenario(u"HisQrnYkt"_s, QJsonObject {{u"balances"_s, QJsonObject {{u"50001"_s, 20.0}}}});
    QFile::remove(folder.filePath(u"HisQrnYkt.state.json"_s));
}

// A site that rounds line amounts to four decimals: the card pays the lack raised to the next cent, the
// credit takes it, the charge takes the share and the rest stays in the account.
TEST_F(OwnShareChargeTest, AShareOfMoreThanTwoDecimalsIsPaidByTheCardInWholeCents)
{
    SetParam(u"YF_CFMXJE_CZFS"_s, u"0"_s);
    SetParam(u"YF_CFMXJE_SRWS"_s, u"4"_s);
    struct Case
    {
        const char* name;
        double cash;
        QList<double> cardPays;
        QString account; // after the run
    };
    const QList<Case> cases {
        {"an empty account", 0, {1.85}, u"0.008/0.008"_s},
        {"an account short by a fifth of a cent", 1.84, {0.01}, u"0.008/0"_s},
        {"an account that holds it", 1.842, {}, u"0/0"_s},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString no = u"T133D%1"_s.arg(++n);
        Account(c.cash);
        AddPriced(no, 12.28, 1, u"0.15"_s); // own share 1.8420
        ASSERT_DOUBLE_EQ(RunAmountDue(u"50001"_s, {no}, TRunFees::ServiceAndTcmFees), 1.842);
        QFile::remove(folder.filePath(u"HisQrnYkt.calls.jsonl"_s));
        Open(20);

        form->DispensePrescriptions(false);

        EXPECT_EQ(Shown().value(0), u"发药成功!"_s);
        EXPECT_EQ(RxValue(no, u"CFZT00"_sql), u"2"_s);
        EXPECT_EQ(CardPayments(), c.cardPays);
        const auto [paid, credited] = CardCredits();
        EXPECT_EQ(credited, paid);
        EXPECT_EQ(AccountNow(), c.account);
        delete form;
        form = nullptr;
    }
    SetParam(u"YF_CFMXJE_SRWS"_s, u"2"_s);
}

// A site that rounds line amounts to four decimals: the full return of a line, ordered and reviewed at the
// return windows, gives back exactly what the line charged, however the run paid it: to the card what the card
// paid in whole cents, the rest to the account.
TEST_F(OwnShareChargeTest, AFullReturnGivesBackWhatTheLineChargedTheCardInWholeCents)
{
    SetParam(u"YF_CFMXJE_CZFS"_s, u"0"_s);
    SetParam(u"YF_CFMXJE_SRWS"_s, u"4"_s);
    SysParam(u"YF_TYSFFCKDYSH"_s, u"Y"_s);
    CreateSharedComponents();
    struct Case
    {
        const char* name;
        double price; // of the one box
        QString ratio;
        double cash; // the account as the run starts; the card holds 20.00
        QString charge; // the prescription's charge document
        QString refund; // the return's
        QStringList card; // what the review gave back to the card
    };
    const QList<Case> cases {
        {"1.8420 from the account", 12.28, u"0.15"_s, 5, u"1.842 1:1.842:- lines 1.842"_s, u"-1.842 1:-1.842:-"_s, {}},
        {"1.8420 by the card", 12.28, u"0.15"_s, 0, u"1.842 2:1.842:C50001 lines 1.842"_s,
            u"-1.842 1:-0.002:-,2:-1.84:C50001"_s, {u"1.84"_s}},
        {"1.8420 from both", 12.28, u"0.15"_s, 1, u"1.842 1:0.992:-,2:0.85:C50001 lines 1.842"_s,
            u"-1.842 1:-0.992:-,2:-0.85:C50001"_s, {u"0.85"_s}},
        {"12.3449 from the account", 12.3449, {}, 20, u"12.3449 1:12.3449:- lines 12.3449"_s,
            u"-12.3449 1:-12.3449:-"_s, {}},
        {"12.3449 by the card", 12.3449, {}, 0, u"12.3449 2:12.3449:C50001 lines 12.3449"_s,
            u"-12.3449 1:-0.0049:-,2:-12.34:C50001"_s, {u"12.34"_s}},
        {"12.3449 from both", 12.3449, {}, 5, u"12.3449 1:4.9949:-,2:7.35:C50001 lines 12.3449"_s,
            u"-12.3449 1:-4.9949:-,2:-7.35:C50001"_s, {u"7.35"_s}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString no = u"00001410%1"_s.arg(++n, 2, 10, QChar(u'0'));
        Account(c.cash);
        AddPriced(no, c.price, 1, c.ratio);
        Open(20);
        form->DispensePrescriptions(false);
        ASSERT_EQ(Shown().value(0), u"发药成功!"_s);
        delete form;
        form = nullptr;
        ASSERT_EQ(ChargeDocument(no), c.charge);

        Books books(*testDb);
        prompter.Reset();
        QFile::remove(folder.filePath(u"HisQrnYkt.calls.jsonl"_s));
        const QString back = ReturnAllAndReview(no);
        ASSERT_FALSE(back.isEmpty());

        EXPECT_EQ(RefundDocument(back), c.refund);
        QStringList card;
        for (const QJsonObject& call : Calls(u"HisQrnYkt"_s))
            if (call[u"function"_s].toString() == u"His_mst_payreturn"_s)
                card << QString::number(call[u"amount"_s].toDouble(), 'f', 2) + u' ' + call[u"text"_s].toString();
        QStringList expected;
        for (const QString& amount : c.card)
            expected << amount + u" C50001"_s;
        EXPECT_EQ(card, expected);
        EXPECT_EQ(testDb->Scalar(u"select string_agg(JE0000::float8 || '/' || ZT0000, ',') from YF_MZTYTF "
                                 "where CFLSH0 = :R"_sql,
                      {{u"R"_s, back}}),
            c.card.isEmpty() ? QString() : QString(c.card.join(u",") + u"/1"_s));
        EXPECT_EQ(BooksReport(books), QString());
    }
    FreeSharedComponents();
    SetParam(u"YF_CFMXJE_SRWS"_s, u"2"_s);
}

// A TCM syndrome fee the run charged from the account and then cancelled gives its 20.00 back to the account
// at once, and once; the next run owes its prescription alone, the card paying what the account then lacks.
TEST_F(OwnShareChargeTest, ACancelledPaidTcmFeeGivesItsMoneyBackOnceAndTheNextRunOwesItsPrescription)
{
    SetParam(u"YF_CFMXJE_CZFS"_s, u"0"_s);
    SetParam(u"YF_CFMXJE_SRWS"_s, u"4"_s);
    testDb->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values ('中医辩证论治费', '9101', "
                 "'辨证论治', '1')"_sql);
    struct Case
    {
        const char* name;
        double price; // of the one box of the next run
        QString ratio;
        double owed; // by the next run
        QList<double> cardPays; // in it
        QString account; // after it
    };
    const QList<Case> cases {
        {"a share of 1.8420: the fee's money pays it", 12.28, u"0.15"_s, 1.842, {}, u"18.158/0"_s},
        {"a share of 25.00: the card pays what the fee's money lacks", 25, {}, 25, {5}, u"0/0"_s},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveDemoPrescriptions();
        Account(20);
        // The pricing window's order of the fee on the registration, kept.
        const TTcmFeeCall fee {.Operation = 2,
            .OrderNo = {},
            .Item = u"9101"_s,
            .RegistrationId = 60001,
            .PatientId = u"50001"_s,
            .DoctorNo = u"2001"_s,
            .Dept = u"101"_s};
        QString order;
        {
            Transaction tx;
            order = CallTcmFeeOrder(fee);
            tx.Commit(u"Commit"_sql);
        }
        ASSERT_FALSE(order.isEmpty());
        // A run of a prescription the desk charged takes the fee from the account.
        const QString charged = u"T141F%1"_s.arg(++n);
        AddRx({.no = charged});
        Open(20);
        form->DispensePrescriptions(false);
        ASSERT_EQ(Shown().value(0), u"发药成功!"_s);
        delete form;
        form = nullptr;
        ASSERT_EQ(AccountNow(), u"0/0"_s);

        // The fee cancelled as the pricing window's delete cancels it: its money back at once.
        {
            TTcmFeeCall cancel = fee;
            cancel.Operation = 3;
            cancel.OrderNo = order;
            Transaction tx;
            CallTcmFeeOrder(cancel);
            tx.Commit(u"Commit"_sql);
        }
        EXPECT_EQ(AccountNow(), u"20/0"_s);
        const Sql reversal = u"select YJDJH0 || ':' || ZFJE00::float8 || ':' || "
                             "case when nvl(SFDJH0, 0) <> 0 then 'settled' else 'open' end "
                             "from YJ_YW0000 where CXDJH0 = :NO"_sql;
        const QString settled = testDb->Scalar(reversal, {{u"NO"_s, order}});
        EXPECT_TRUE(settled.endsWith(u":-20:settled"_s)) << settled.toStdString();

        // The next run owes its prescription: the first F3 dispenses it.
        const QString next = u"T141N%1"_s.arg(n);
        AddPriced(next, c.price, 1, c.ratio);
        EXPECT_DOUBLE_EQ(RunAmountDue(u"50001"_s, {next}, TRunFees::ServiceAndTcmFees), c.owed);
        QFile::remove(folder.filePath(u"HisQrnYkt.calls.jsonl"_s));
        Open(20);
        form->DispensePrescriptions(false);
        EXPECT_EQ(Shown().value(0), u"发药成功!"_s);
        EXPECT_EQ(RxValue(next, u"CFZT00"_sql), u"2"_s);
        EXPECT_EQ(CardPayments(), c.cardPays);
        EXPECT_EQ(AccountNow(), c.account);
        delete form;
        form = nullptr;

        // Nothing more comes back: not by a later run, nor by charging the reversal again.
        const QString later = u"T141L%1"_s.arg(n);
        AddRx({.no = later});
        Open(20);
        form->DispensePrescriptions(false);
        EXPECT_EQ(Shown().value(0), u"发药成功!"_s);
        delete form;
        form = nullptr;
        EXPECT_EQ(ChargeServiceOrderAgain(settled.section(u':', 0, 0)), u"医技单据已收费!"_s);
        EXPECT_EQ(AccountNow(), c.account);
        EXPECT_EQ(testDb->Scalar(reversal, {{u"NO"_s, order}}), settled);
    }
    testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 = '中医辩证论治费'"_sql);
    SetParam(u"YF_CFMXJE_SRWS"_s, u"2"_s);
}

TEST_F(OwnShareChargeTest, ASecondWorkstationWaitsForThePatientsAccountAndThenPaysNothing)
{
    Account(0);
    AddPriced(u"T45TWO"_s, 15, 3, u"0.1"_s); // own share 4.50
    Open(20);
    QFile::remove(folder.filePath(u"HisQrnYkt.calls.jsonl"_s));

    // The first workstation holds the account while its card pays 4.50 into it.
    std::atomic<bool> held {false};
    QString firstError;
    std::thread first([&] {
        try {
            const std::unique_ptr<Database> other = testDb->Connect();
            Transaction tx(other.get());
            Query hold(u"call yf_lock_patient_account(50001, null)"_sql, other.get());
            hold.Open();
            held = true;
            QThread::msleep(700);
            other->Execute(u"call yf_credit_prepaid_payment(50001, 4.5, 'YKT-FIRST', 'T45TWO*', 401, 1001, '2')"_sql);
            tx.Commit();
        } catch (const std::exception& e) {
            firstError = QString::fromUtf8(e.what());
            held = true;
        }
    });
    while (!held)
        QThread::msleep(10);
    QElapsedTimer waited;
    waited.start();

    form->DispensePrescriptions(false);
    first.join();

    ASSERT_EQ(firstError, QString());
    EXPECT_GE(waited.elapsed(), 500) << "the second workstation did not wait for the account";
    EXPECT_TRUE(CardPayments().isEmpty()) << "the card was paid a second time";
    EXPECT_EQ(Shown().value(0), u"发药成功!"_s);
    EXPECT_EQ(RxValue(u"T45TWO"_s, u"CFZT00"_sql), u"2"_s);
    EXPECT_EQ(AccountNow(), u"0/0"_s);
    EXPECT_EQ(ChargeDocument(u"T45TWO"_s), u"4.5 2:4.5:C50001 lines 4.5"_s);
}

// A card's payment whose number the account was credited with before is not credited again: the card gets
// the amount back, the account and the prescription stay as they were.
TEST_F(OwnShareChargeTest, APaymentNumberCreditedBeforeIsGivenBackToTheCard)
{
    Scenario(
        u"HisQrnYkt"_s, QJsonObject {{u"balances"_s, QJsonObject {{u"50001"_s, 20.0}}}, {u"serial"_s, u"YKT-ONCE"_s}});
    testDb->Exec(
        u"insert into SF_YKTZF0 (ZFLSH0, BRID00, JE0000, CZY000, YFBMBH) values ('YKT-ONCE', 50001, 4.5, 1001, 401)"_sql);
    const QString credits = testDb->Scalar(u"select count(*) || '/' || sum(JE0000) from SF_YKTZF0"_sql);
    Account(0);
    AddPriced(u"T45ONCE"_s, 15, 3, u"0.1"_s); // own share 4.50
    Open(20);
    QFile::remove(folder.filePath(u"HisQrnYkt.calls.jsonl"_s));

    QString escaped;
    try {
        form->DispensePrescriptions(false);
    } catch (const DbError& e) {
        escaped = e.Message();
    }

    EXPECT_TRUE(escaped.contains(u"一卡通支付YKT-ONCE已经入账,不能重复入账!"_s)) << escaped.toStdString();
    QStringList calls;
    for (const QJsonObject& call : Calls(u"HisQrnYkt"_s)) {
        if (call[u"function"_s].toString() != u"His_mst_querydefaultbalanc"_s)
            calls << call[u"function"_s].toString() + u':' + QString::number(call[u"amount"_s].toDouble());
    }
    EXPECT_EQ(calls, QStringList({u"His_mst_pay:4.5"_s, u"His_mst_payreturn:4.5"_s}));
    EXPECT_EQ(PrepaidCardBalance(50001), 20.0);
    EXPECT_EQ(AccountNow(), u"0/0"_s);
    EXPECT_EQ(RxValue(u"T45ONCE"_s, u"CFZT00"_sql), u"0"_s);
    EXPECT_EQ(testDb->Scalar(u"select count(*) || '/' || sum(JE0000) from SF_YKTZF0"_sql), credits);
}

} // namespace

namespace {

// The connection lost after the card has paid and before the account took the payment: the card gets the
// amount back, nothing is credited or charged, and the prescription stays priced.
TEST_F(OwnShareChargeTest, TheConnectionLostAfterTheCardPaidGivesThePaymentBackToTheCard)
{
    Account(0);
    AddPriced(u"T45LOST"_s, 15, 3, u"0.1"_s); // own share 4.50
    const QString credits = testDb->Scalar(u"select count(*) from SF_YKTZF0"_sql);
    // The credit's record ends its own session (as the owner: no workstation signals a backend): the card has
    // paid by then.
    testDb->Exec(u"create function yf_test_cut_credit() returns trigger language plpgsql security definer as $$ begin "
                 "perform pg_terminate_backend(pg_backend_pid()); perform pg_sleep(5); return new; end $$"_sql);
    testDb->Exec(u"create trigger yf_test_cut_credit before insert on SF_YKTZF0 for each row "
                 "execute function yf_test_cut_credit()"_sql);
    std::unique_ptr<Database> workstation = testDb->Connect();
    delete DLLDM;
    DLLDM = new TDLLDM(workstation.get());
    SetDefaultDatabase(workstation.get());
    QFile::remove(folder.filePath(u"HisQrnYkt.calls.jsonl"_s));
    Open(20);

    bool lost = false;
    try {
        form->DispensePrescriptions(false);
    } catch (const DbError& e) {
        lost = e.ErrorKind() == DbError::Kind::ConnectionLost;
    }
    delete form;
    form = nullptr;
    delete DLLDM;
    DLLDM = new TDLLDM(connection);
    SetDefaultDatabase(connection);
    workstation.reset();
    testDb->Exec(u"drop trigger yf_test_cut_credit on SF_YKTZF0"_sql);
    testDb->Exec(u"drop function yf_test_cut_credit()"_sql);
    ASSERT_TRUE(lost);

    QStringList calls;
    for (const QJsonObject& call : Calls(u"HisQrnYkt"_s)) {
        if (call[u"function"_s].toString() != u"His_mst_querydefaultbalanc"_s)
            calls << call[u"function"_s].toString() + u':' + QString::number(call[u"amount"_s].toDouble()) + u':'
                    + QString::number(call[u"result"_s].toInt());
    }
    EXPECT_EQ(calls, QStringList({u"His_mst_pay:4.5:0"_s, u"His_mst_payreturn:4.5:0"_s}));
    EXPECT_EQ(PrepaidCardBalance(50001), 20.0);
    EXPECT_EQ(AccountNow(), u"0/0"_s);
    EXPECT_EQ(RxValue(u"T45LOST"_s, u"CFZT00"_sql), u"0"_s);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from SF_YKTZF0"_sql), credits);
}

} // namespace
