// Inpatient returns: the order of a return prescription with its quantity checks, the review that puts the
// drugs back, the procedures' contracts and two workstations at once.
#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "InpatientDispensingSuite.h"
#include "UnitYF_ZYCFTYKD.h"
#include "UnitYF_ZYCFTYSH.h"
#include "UserMaskEdit.h"
#include "uInpatientReturnOrders.h"

#include <QLineEdit>
#include <QToolButton>

#include <future>

namespace {

class InpatientReturns : public InpatientDispensingSuite
{
protected:
    // A prescription of 黄四 dispensed through the procedure (its stock taken), committed.
    QString Dispensed(const QString& no, double boxes = 6)
    {
        Add({.no = no, .stay = 70002, .quantity = boxes});
        testDb->Exec(u"call SP_YF_ZYCFCL(:NO, '2', 402, 1011, 0, 'N')"_sql, {{u"NO"_s, no}});
        return no;
    }
    // A return of `returned` boxes ordered through the procedure; completed at once unless `pending`.
    QString Returned(const QString& source, double returned, bool pending)
    {
        testDb->Exec(
            u"update YF_ZYCFMX set BCCXSL = :Q where CFLSH0 = :NO"_sql, {{u"Q"_s, returned}, {u"NO"_s, source}});
        return testDb->Scalar(u"call SP_YF_ZYCFTY(:NO, 1011, 1011, null, :CLBZ, 402)"_sql,
            {{u"NO"_s, source}, {u"CLBZ"_s, pending ? u"1"_s : u"0"_s}});
    }
    QString PendingReturnOf(const QString& source) const
    {
        return Scalar(u"select string_agg(CFLSH0, ',') from YF_ZYCF00 where BCCFH0 = :NO and CFZT00 = '0'"_sql,
            {{u"NO"_s, source}});
    }
    QString ReturnedSoFar(const QString& source) const
    {
        return Scalar(u"select trim_scale(sum(ZCXSL0)) from YF_ZYCFMX where CFLSH0 = :NO"_sql, {{u"NO"_s, source}});
    }
    int ReturnCount(const QString& source) const
    {
        return Scalar(u"select count(*) from YF_ZYCF00 where BCCFH0 = :NO"_sql, {{u"NO"_s, source}}).toInt();
    }
    // Committed, as another workstation sees it.
    QString Committed(const Sql& sql, const QVariantMap& params = {}) const
    {
        auto other = testDb->Connect();
        Query q(sql, other.get());
        for (auto it = params.begin(); it != params.end(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
        q.Open();
        return q.Eof() ? QString() : q.Fields(0).AsString();
    }
    template <class Form> Form* ByPrescription(const QString& no)
    {
        auto* form = Open<Form>();
        form->UEdtCFH->setText(no);
        form->PrescriptionNoEntered();
        return form;
    }
    static void SetQuantity(TfrmYF_ZYCFTYKD* form, double quantity)
    {
        form->QueryCFMX->First();
        form->QueryCFMX->Edit();
        form->QueryCFMX->FieldByName(u"BCCXSL"_s).SetAsFloat(quantity);
        form->QueryCFMX->Post();
    }
};

// What the order procedure refuses, and what it makes: the return prescription waiting for review, or
// completed at once with the stock and the stay's costs given back.
TEST_F(InpatientReturns, TheOrderProcedureMakesTheReturnOrRefuses)
{
    struct Case
    {
        const char* name;
        double returned;
        bool pending;
        const char16_t* refusal; // "" when ordered
    };
    const Case cases[] = {
        {"four of the four left, pending", 4, true, u""},
        {"four, completed at once", 4, false, u""},
        {"five of the four left", 5, true, u"冲销数量大于剩余数量,请重新输入!"},
        {"a negative quantity", -1, true, u"冲销数量不能为负数,请重新输入!"},
        {"nothing entered", 0, true, u"请输入冲销数量!"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = Dispensed(u"ZT10%1"_s.arg(++n));
        Returned(source, 2, false); // two of six came back before
        const int stock = Stock();
        const QString costs = Scalar(u"select ZFY000 from ZY_BRZHXX where ZYID00 = 70002"_sql);
        QString refused;
        QString returnNo;
        try {
            returnNo = Returned(source, c.returned, c.pending);
        } catch (const std::runtime_error& e) {
            refused = QString::fromUtf8(e.what());
        }
        if (c.refusal[0] != 0) {
            EXPECT_TRUE(refused.contains(QString::fromUtf16(c.refusal))) << refused.toStdString();
            EXPECT_EQ(ReturnCount(source), 1);
            EXPECT_EQ(ReturnedSoFar(source), u"2"_s);
            EXPECT_EQ(Stock(), stock);
            continue;
        }
        ASSERT_EQ(refused, QString());
        EXPECT_EQ(
            Scalar(u"select CFZT00 || '/' || trim_scale(CFZJE0) || '/' || BCCFH0 from YF_ZYCF00 where CFLSH0 = :NO"_sql,
                {{u"NO"_s, returnNo}}),
            (c.pending ? u"0/-100/"_s : u"2/-100/"_s) + source);
        EXPECT_EQ(
            Scalar(u"select trim_scale(YPZSL0) || CXBZ00 from YF_ZYCFMX where CFLSH0 = :NO"_sql, {{u"NO"_s, returnNo}}),
            u"-4-"_s);
        EXPECT_EQ(Scalar(u"select trim_scale(sum(BCCXSL)) from YF_ZYCFMX where CFLSH0 = :NO"_sql, {{u"NO"_s, source}}),
            u"0"_s);
        // Completed: four boxes of ten back in stock and 100 off the stay's costs; pending: nothing yet.
        EXPECT_EQ(ReturnedSoFar(source), c.pending ? u"2"_s : u"6"_s);
        EXPECT_EQ(Stock(), stock + (c.pending ? 0 : 40));
        EXPECT_EQ(Scalar(u"select ZFY000 - :BEFORE from ZY_BRZHXX where ZYID00 = 70002"_sql, {{u"BEFORE"_s, costs}})
                      .toDouble(),
            c.pending ? 0.0 : -100.0);
    }
    // A source with a pending return, and one not dispensed, take no return.
    const QString source = Dispensed(u"ZT1090"_s);
    Returned(source, 1, true);
    Add({.no = u"ZT1091"_s, .stay = 70002});
    for (const QString& no : {source, u"ZT1091"_s}) {
        SCOPED_TRACE(no.toStdString());
        EXPECT_THROW(Returned(no, 1, true), std::runtime_error);
    }
    EXPECT_EQ(ReturnCount(source), 1);
}

// The review completes only a pending return, once.
TEST_F(InpatientReturns, TheReviewProcedureCompletesOnlyAPendingReturn)
{
    const QString source = Dispensed(u"ZT1101"_s);
    const QString pending = Returned(source, 3, true);
    const int stock = Stock();
    testDb->Exec(u"call SP_YF_ZYCFTYSH(:NO, 1012, 1011, 402)"_sql, {{u"NO"_s, pending}});
    EXPECT_EQ(Scalar(u"select CFZT00 || '/' || FYR000 from YF_ZYCF00 where CFLSH0 = :NO"_sql, {{u"NO"_s, pending}}),
        u"2/1012"_s);
    EXPECT_EQ(ReturnedSoFar(source), u"3"_s);
    EXPECT_EQ(Stock(), stock + 30);
    for (const QString& no : {pending, source, u"ZT1199"_s}) {
        SCOPED_TRACE(no.toStdString());
        EXPECT_THROW(
            testDb->Exec(u"call SP_YF_ZYCFTYSH(:NO, 1012, 1011, 402)"_sql, {{u"NO"_s, no}}), std::runtime_error);
    }
    EXPECT_EQ(Stock(), stock + 30);
}

// The services the windows call: the typed quantities and the order kept together or not at all, and the
// review of a pending return.
TEST_F(InpatientReturns, TheOrderServiceKeepsTheQuantitiesAndTheReturnTogetherOrNothing)
{
    struct Case
    {
        const char* name;
        double quantity;
        bool otherLine; // a line of another prescription is among the quantities
        bool nothing;
        const char16_t* refusal; // "" when none
    };
    const Case cases[] = {
        {"three of the four left", 3, false, false, u""},
        {"nothing typed", 0, false, true, u""},
        {"five of the four left", 5, false, false, u"冲销数量大于剩余数量,请重新输入!"},
        {"a line of another prescription", 1, true, false, u"Update failed"},
    };
    const QString other = Dispensed(u"ZT1180"_s);
    const QString otherLine = Scalar(u"select min(CFID00) from YF_ZYCFMX where CFLSH0 = :NO"_sql, {{u"NO"_s, other}});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = Dispensed(u"ZT118%1"_s.arg(++n));
        Returned(source, 2, false);
        TInpatientReturnOrder order;
        order.Source = source;
        order.Quantities.append(
            {Scalar(u"select min(CFID00) from YF_ZYCFMX where CFLSH0 = :NO"_sql, {{u"NO"_s, source}}).toLongLong(),
                c.quantity});
        if (c.otherLine)
            order.Quantities.append({otherLine.toLongLong(), 1});
        order.OrderedBy = 1011;
        order.Checker = 1011;
        order.ReviewFlag = u"1"_s; // the return waits for its review
        TInpatientReturnOutcome outcome;
        QString refused;
        try {
            outcome = OrderInpatientReturn(order);
        } catch (const DbError& e) {
            refused = e.ErrorDetail();
        }
        EXPECT_FALSE(HisDatabase()->InTransaction());
        if (c.refusal[0] == 0)
            EXPECT_EQ(refused, QString());
        else
            EXPECT_TRUE(refused.contains(QString::fromUtf16(c.refusal))) << refused.toStdString();
        EXPECT_EQ(outcome.NothingToReturn, c.nothing);
        const bool made = !c.nothing && c.refusal[0] == 0;
        EXPECT_EQ(PendingReturnOf(source), made ? outcome.ReturnNo : QString());
        EXPECT_EQ(ReturnCount(source), made ? 2 : 1);
        EXPECT_EQ(Committed(u"select trim_scale(sum(nvl(BCCXSL, 0))) from YF_ZYCFMX where CFLSH0 in (:A, :B)"_sql,
                      {{u"A"_s, source}, {u"B"_s, other}}),
            u"0"_s);
    }
}

TEST_F(InpatientReturns, TheReviewServiceCompletesAPendingReturnAndRefusesAnyOther)
{
    const QString source = Dispensed(u"ZT1190"_s);
    const QString pending = Returned(source, 3, true);
    const int stock = Stock();
    ReviewInpatientReturn(pending, 1012, 1011);
    EXPECT_FALSE(HisDatabase()->InTransaction());
    EXPECT_EQ(Committed(u"select CFZT00 || '/' || FYR000 from YF_ZYCF00 where CFLSH0 = :NO"_sql, {{u"NO"_s, pending}}),
        u"2/1012"_s);
    EXPECT_EQ(Stock(), stock + 30);
    EXPECT_THROW(ReviewInpatientReturn(pending, 1012, 1011), DbError);
    EXPECT_FALSE(HisDatabase()->InTransaction());
    EXPECT_EQ(Stock(), stock + 30);
}

// Each way of finding the order window offers: the returnable prescriptions, a pending return instead of
// its source, or the window's message; typed text is never part of the statement.
TEST_F(InpatientReturns, TheOrderWindowListsWhatCanComeBack)
{
    const QString open = Dispensed(u"ZT1201"_s);
    const QString withPending = Dispensed(u"ZT1202"_s);
    const QString pending = Returned(withPending, 1, true);
    const QString whole = Dispensed(u"ZT1203"_s, 2);
    Returned(whole, 2, false);
    Add({.no = u"ZT1204"_s, .stay = 70002}); // billed, not dispensed
    struct Case
    {
        const char* name;
        bool byPrescription;
        QString typed;
        QStringList listed;
        const char16_t* message;
    };
    const Case cases[] = {
        {"a dispensed one by number", true, open, {open}, u""},
        {"a pending return by number", true, pending, {}, u"该处方未发药或不存在,不能退药！"},
        {"a fully returned one", true, whole, {}, u"该处方未发药或不存在,不能退药！"},
        {"a billed one", true, u"ZT1204"_s, {}, u"该处方未发药或不存在,不能退药！"},
        {"quoted text", true, u"ZT1201' or '1'='1"_s, {}, u"该处方未发药或不存在,不能退药！"},
        {"the stay", false, u"ZY000002"_s, {open, pending}, u""},
        {"an unknown stay", false, u"ZY0000' or '1'='1"_s, {}, u"该住院号不存在！"},
        {"a stay with nothing", false, u"ZY000003"_s, {}, u"不存在已发药或已记账处方,不能退药！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        auto* form = Open<TfrmYF_ZYCFTYKD>();
        if (c.byPrescription) {
            form->UEdtCFH->setText(c.typed);
            form->PrescriptionNoEntered();
        } else {
            form->UEdtZYH->setText(c.typed);
            form->InpatientNoEntered();
        }
        QStringList own;
        for (const QString& no : Listed(form->QueryMZCF))
            if (no.startsWith(u"ZT12"_s) || no == pending)
                own << no;
        own.sort();
        QStringList expected = c.listed;
        expected.sort();
        EXPECT_EQ(own, expected);
        EXPECT_EQ(Shown(), c.message[0] ? QStringList {QString::fromUtf16(c.message)} : QStringList {});
        form->close();
    }
}

// On a line of six with two returned: four passes, anything above and any negative quantity is refused,
// nothing at all asks for a quantity; none of the refusals orders or writes anything.
TEST_F(InpatientReturns, TheOrderChecksTheQuantitiesBeforeAnythingIsWritten)
{
    SysParam(u"YF_TYSFFCKDYSH"_s, u"Y"_s);
    struct Case
    {
        double quantity;
        const char16_t* message;
        bool ordered;
    };
    const Case cases[] = {
        {5, u"冲销数量大于剩余数量,请重新输入!", false},
        {-1, u"冲销数量不能为负数,请重新输入!", false},
        {0, u"请输入冲销数量!", false},
        {4, u"退药开单成功!", true},
    };
    const QString source = Dispensed(u"ZT1301"_s);
    Returned(source, 2, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        prompter.Reset();
        auto* form = ByPrescription<TfrmYF_ZYCFTYKD>(source);
        ASSERT_EQ(form->QueryCFMX->RecordCount(), 1);
        EXPECT_EQ(form->QueryCFMX->FieldByName(u"SYSL00"_s).AsFloat(), 4.0);
        SetQuantity(form, c.quantity);
        EXPECT_EQ(form->OrderReturn(), c.ordered);
        EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(c.message)});
        EXPECT_EQ(ReturnCount(source), c.ordered ? 2 : 1);
        EXPECT_EQ(Scalar(u"select count(*) from YF_ZYCFMX where CFLSH0 = :NO and BCCXSL <> 0"_sql, {{u"NO"_s, source}}),
            u"0"_s);
        form->close();
    }
    // The order reached the database for every workstation: a pending return of the four left.
    const QString pending = PendingReturnOf(source);
    ASSERT_FALSE(pending.isEmpty());
    EXPECT_EQ(Committed(u"select trim_scale(CFZJE0) || '/' || BCCFH0 from YF_ZYCF00 where CFLSH0 = :NO"_sql,
                  {{u"NO"_s, pending}}),
        u"-100/"_s + source);
    EXPECT_EQ(
        Committed(u"select trim_scale(YPZSL0) from YF_ZYCFMX where CFLSH0 = :NO"_sql, {{u"NO"_s, pending}}), u"-4"_s);
    EXPECT_EQ(ReturnedSoFar(source), u"2"_s);
}

// "全部退药(&A)" returns every line's remainder; with the review switched off the return is complete at once.
TEST_F(InpatientReturns, ReturnAllOrdersTheRemaindersAndCompletesWithoutReview)
{
    const QString source = Dispensed(u"ZT1401"_s);
    Add({.no = u"ZT1402"_s, .stay = 70002, .quantity = 3});
    // A second line of three on the same prescription, one of them returned before.
    testDb->Exec(u"update YF_ZYCFMX set CFLSH0 = 'ZT1401' where CFLSH0 = 'ZT1402'"_sql);
    testDb->Exec(u"delete from YF_ZYCF00 where CFLSH0 = 'ZT1402'"_sql);
    testDb->Exec(u"call SP_YF_KCBD00(402, 96331, -30, null, 'ZYFY', 'ZT1401', :LINE, 1011, 'test')"_sql,
        {{u"LINE"_s, Scalar(u"select max(CFID00) from YF_ZYCFMX where CFLSH0 = 'ZT1401'"_sql)}});
    testDb->Exec(u"update YF_ZYCFMX set BCCXSL = case when YPZSL0 = 3 then 1 else 0 end where CFLSH0 = 'ZT1401'"_sql);
    testDb->Scalar(u"call SP_YF_ZYCFTY('ZT1401', 1011, 1011, null, '0', 402)"_sql);
    const int stock = Stock();
    auto* form = ByPrescription<TfrmYF_ZYCFTYKD>(source);
    prompter.Reset();
    form->TbtnBackAll->click();
    EXPECT_EQ(Shown(), QStringList {u"退药开单成功!"_s});
    EXPECT_EQ(Scalar(u"select string_agg(trim_scale(YPZSL0) || '/' || trim_scale(ZCXSL0), ',' order by YPZSL0)"
                     " from YF_ZYCFMX where CFLSH0 = :NO"_sql,
                  {{u"NO"_s, source}}),
        u"3/3,6/6"_s);
    EXPECT_EQ(Stock(), stock + (6 + 2) * 10);
    EXPECT_TRUE(PendingReturnOf(source).isEmpty());
    // Nothing is left to return: the list says so.
    EXPECT_EQ(form->QueryMZCF->RecordCount(), 0);
}

// The review lists only the pending returns; "审核(&K)" completes one, commits it, and it leaves the list.
TEST_F(InpatientReturns, TheReviewWindowCompletesAPendingReturn)
{
    // Pending returns other tests left for 黄四 are voided: the stay's list is this test's.
    testDb->Exec(u"update YF_ZYCF00 set CFZT00 = '3' where ZYID00 = 70002 and CFZT00 = '0' and BCCFH0 is not null"_sql);
    const QString source = Dispensed(u"ZT1501"_s);
    const QString pending = Returned(source, 2, true);
    const QString done = Returned(Dispensed(u"ZT1502"_s), 1, false);
    struct Case
    {
        const char* name;
        bool byPrescription;
        QString typed;
        QStringList listed;
        const char16_t* message;
    };
    const Case cases[] = {
        {"the pending return", true, pending, {pending}, u""},
        {"its dispensed source", true, source, {}, u"该处方未发药或不存在,不能退药！"},
        {"a completed return", true, done, {}, u"该处方未发药或不存在,不能退药！"},
        {"the stay", false, u"ZY000002"_s, {pending}, u""},
        {"a stay without returns", false, u"ZY000001"_s, {}, u"不存在退药单"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        auto* form = Open<TfrmYF_ZYCFTYSH>();
        if (c.byPrescription) {
            form->UEdtCFH->setText(c.typed);
            form->PrescriptionNoEntered();
        } else {
            form->UEdtZYH->setText(c.typed);
            form->InpatientNoEntered();
        }
        EXPECT_EQ(Listed(form->QueryMZCF), c.listed);
        EXPECT_EQ(Shown(), c.message[0] ? QStringList {QString::fromUtf16(c.message)} : QStringList {});
        form->close();
    }

    const int stock = Stock();
    auto* form = Open<TfrmYF_ZYCFTYSH>();
    form->UEdtZYH->setText(u"ZY000002"_s);
    form->InpatientNoEntered();
    ASSERT_EQ(Listed(form->QueryMZCF), QStringList {pending});
    EXPECT_FALSE(form->DBGridEh1->ColumnByField(u"BCCXSL"_s)->Visible());
    prompter.Reset();
    EXPECT_TRUE(form->ReviewReturn());
    EXPECT_EQ(Shown(), QStringList {u"退药开单成功!"_s});
    EXPECT_EQ(Committed(u"select CFZT00 from YF_ZYCF00 where CFLSH0 = :NO"_sql, {{u"NO"_s, pending}}), u"2"_s);
    EXPECT_EQ(
        Committed(u"select trim_scale(ZCXSL0) from YF_ZYCFMX where CFLSH0 = :NO"_sql, {{u"NO"_s, source}}), u"2"_s);
    EXPECT_EQ(Stock(), stock + 20);
    EXPECT_TRUE(Listed(form->QueryMZCF).isEmpty());
}

// Two workstations ordering the return of one prescription at once: the second waits for the first and then
// finds its pending return. Two reviewing one return at once: the stock comes back once.
TEST_F(InpatientReturns, TwoWorkstationsAtOnceMakeOneReturnAndOneReview)
{
    const QString source = Dispensed(u"ZT1601"_s);
    const auto order = [&source](Database& db, int operatorNo) {
        db.Execute(u"select CFLSH0 from YF_ZYCF00 where CFLSH0 = :NO for update"_sql, {{u"NO"_s, source}});
        db.Execute(u"update YF_ZYCFMX set BCCXSL = 1 where CFLSH0 = :NO"_sql, {{u"NO"_s, source}});
        db.Execute(
            u"call SP_YF_ZYCFTY(:NO, :OP, 1011, null, '1', 402)"_sql, {{u"NO"_s, source}, {u"OP"_s, operatorNo}});
    };
    auto first = testDb->Connect();
    auto second = testDb->Connect();
    first->StartTransaction();
    order(*first, 1011);
    auto late = std::async(std::launch::async, [&] {
        try {
            second->StartTransaction();
            order(*second, 1012);
            second->Commit();
            return QString();
        } catch (const DbError& e) {
            second->Rollback();
            return e.Message();
        }
    });
    EXPECT_EQ(late.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    first->Commit();
    const QString refused = late.get();
    EXPECT_TRUE(refused.contains(u"还有未审核的退药"_s)) << refused.toStdString();
    const QString pending = PendingReturnOf(source);
    ASSERT_EQ(pending.split(u','), QStringList {pending});

    const int stock = Stock();
    first->StartTransaction();
    first->Execute(u"call SP_YF_ZYCFTYSH(:NO, 1011, 1011, 402)"_sql, {{u"NO"_s, pending}});
    auto again = std::async(std::launch::async, [&] {
        try {
            second->Execute(u"call SP_YF_ZYCFTYSH(:NO, 1012, 1011, 402)"_sql, {{u"NO"_s, pending}});
            return QString();
        } catch (const DbError& e) {
            return e.Message();
        }
    });
    EXPECT_EQ(again.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    first->Commit();
    EXPECT_TRUE(again.get().contains(u"已审核"_s));
    EXPECT_EQ(Stock(), stock + 10);
    EXPECT_EQ(ReturnedSoFar(source), u"1"_s);
}

// At site format "9" the returner chosen in "退药人" orders the return and the operator stands as its
// checker; elsewhere the choice is hidden and the operator orders.
TEST_F(InpatientReturns, AtSiteNineTheChosenReturnerOrders)
{
    SysParam(u"YF_TYSFFCKDYSH"_s, u"Y"_s);
    for (const bool siteNine : {true, false}) {
        SCOPED_TRACE(siteNine);
        SysParam(u"YF_ZJKFDDDYGS"_s, siteNine ? u"9"_s : u"0"_s);
        const QString source = Dispensed(siteNine ? u"ZT1701"_s : u"ZT1702"_s);
        testDb->Exec(u"update YF_ZYCF00 set FHR000 = 1012 where CFLSH0 = :NO"_sql, {{u"NO"_s, source}});
        auto* form = ByPrescription<TfrmYF_ZYCFTYKD>(source);
        EXPECT_EQ(form->ECmbFYR->isVisible(), siteNine);
        QString orderedBy = u"1011"_s;
        QString checker = u"1012"_s;
        if (siteNine) {
            ASSERT_FALSE(form->ECmbFYR->Values.isEmpty());
            form->ECmbFYR->SetItemIndex(int(form->ECmbFYR->Values.size()) - 1);
            orderedBy = form->ECmbFYR->CurrentValue();
            checker = u"1011"_s;
        }
        SetQuantity(form, 1);
        prompter.Reset();
        ASSERT_TRUE(form->OrderReturn());
        EXPECT_EQ(Scalar(u"select CZY000 || '/' || coalesce(to_char(FHR000), '') from YF_ZYCF00 where BCCFH0 = :NO"_sql,
                      {{u"NO"_s, source}}),
            orderedBy + u"/"_s + checker);
        form->close();
    }
}

// The list names who dispensed a prescription, as a pharmacist knows his colleagues, in both return windows.
TEST_F(InpatientReturns, TheListNamesTheDispenser)
{
    SysParam(u"YF_TYSFFCKDYSH"_s, u"Y"_s);
    const QString source = Dispensed(u"ZT1901"_s);
    const QString pending = Returned(source, 1, true);
    testDb->Exec(u"update YF_ZYCF00 set FYR000 = 1011 where CFLSH0 = :NO"_sql, {{u"NO"_s, pending}});
    const auto dispenser = [](TDBGridEh* grid) {
        return grid->model()
            ->index(grid->RowOfRecord(grid->CurrentRecord()), grid->ColumnIndexOfField(u"FYRXM0"_s))
            .data(Qt::DisplayRole)
            .toString()
            .trimmed();
    };
    auto* order = Open<TfrmYF_ZYCFTYKD>();
    order->UEdtCFH->setText(source);
    order->PrescriptionNoEntered();
    ASSERT_EQ(Listed(order->QueryMZCF), QStringList {source});
    EXPECT_EQ(dispenser(order->DBGridEh2), u"赵药师"_s);
    order->close();

    auto* review = Open<TfrmYF_ZYCFTYSH>();
    review->UEdtCFH->setText(pending);
    review->PrescriptionNoEntered();
    ASSERT_EQ(Listed(review->QueryMZCF), QStringList {pending});
    EXPECT_EQ(dispenser(review->DBGridEh2), u"赵药师"_s);
    review->close();
}

} // namespace
