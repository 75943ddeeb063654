// Inpatient dispensing: the procedure's contract, the lists by each way of finding, the run over the chosen
// prescriptions with its refusals, the pending-charge panel and "全部发药(F5)".
#include "ExpandComboBox.h"
#include "InpatientDispensingSuite.h"
#include "UnitYF_ZYCFFY.h"
#include "UserMaskEdit.h"
#include "uInpatientDispensing.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

#include <future>

namespace {

class InpatientDispensing : public InpatientDispensingSuite
{
protected:
    // The message of the procedure's call, "" when it went through (committed by testDb's own statement).
    QString Call(const QString& no, int pharmacy = 402) const
    {
        try {
            testDb->Exec(u"call SP_YF_ZYCFCL(:NO, '2', :YF, 1011, 0, 'N')"_sql, {{u"NO"_s, no}, {u"YF"_s, pharmacy}});
            return {};
        } catch (const std::runtime_error& e) {
            return QString::fromUtf8(e.what());
        }
    }
    TfrmYF_ZYCFFY* ByInpatientNo(const QString& inpatientNo)
    {
        auto* form = Open<TfrmYF_ZYCFFY>();
        form->UEdtZYH->setText(inpatientNo);
        form->UEdtZYHEnter();
        return form;
    }
    // Select the rows of the numbers in the list grid.
    static void Select(TfrmYF_ZYCFFY* form, const QStringList& numbers)
    {
        Query* list = form->QueryZYCF;
        list->SelectedRows().clear();
        const int f = list->FieldIndex(u"CFLSH0"_s);
        for (int r = 0; r < list->RecordCount(); ++r) {
            if (!numbers.contains(list->AsStringAt(r, f)))
                continue;
            list->SetRecNo(r + 1);
            list->SelectedRows().append(list->GetBookmark());
        }
        list->First();
    }
};

// What the procedure does with each state and where the stock is short: one prescription, all or nothing.
TEST_F(InpatientDispensing, TheProcedureDispensesEnteredAndBilledOnesAndRefusesTheRest)
{
    struct Case
    {
        const char* name;
        Rx rx;
        int pharmacy;
        const char16_t* refusal; // "" when dispensed
    };
    const Case cases[] = {
        {"billed", {.no = u"ZF1001"_s}, 402, u""},
        {"entered, charged first", {.no = u"ZF1002"_s, .state = u"0"_s}, 402, u""},
        {"dispensed", {.no = u"ZF1003"_s, .state = u"2"_s}, 402, u"SP_YF_ZYCFCL:处方ZF1003已发药,不能再发药!*"},
        {"void", {.no = u"ZF1004"_s, .state = u"3"_s}, 402, u"SP_YF_ZYCFCL:处方ZF1004的状态不允许发药!*"},
        {"another pharmacy's", {.no = u"ZF1005"_s}, 401, u"SP_YF_ZYCFCL:处方ZF1005不属于本药房,不能发药!*"},
        {"short of stock", {.no = u"ZF1006"_s, .quantity = 200}, 402, u"SP_YF_ZYCFCL:测注射液库存不足!*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Add(c.rx);
        const int before = Stock();
        const QString costsBefore = Scalar(u"select ZFY000 from ZY_BRZHXX where ZYID00 = 70001"_sql);
        const QString refused = Call(c.rx.no, c.pharmacy);
        const QString expected = QString::fromUtf16(c.refusal);
        if (expected.isEmpty()) {
            EXPECT_EQ(refused, QString());
            EXPECT_EQ(State(c.rx.no), u"2"_s);
            EXPECT_EQ(Column(c.rx.no, u"FYR000"_s), u"1011"_s);
            EXPECT_EQ(Column(c.rx.no, u"FYRQ00"_s), QDate::currentDate().toString(u"yyyyMMdd"_s));
            // Two boxes of ten dose units.
            EXPECT_EQ(Stock(), before - 20);
        } else {
            EXPECT_TRUE(refused.contains(expected)) << refused.toStdString();
            EXPECT_EQ(State(c.rx.no), c.rx.state);
            EXPECT_EQ(Stock(), before);
        }
        // Only the entered one is charged to the stay: one fee line, the header billed, the costs grown.
        const bool charged = c.rx.state == u"0"_s && expected.isEmpty();
        EXPECT_EQ(Scalar(u"select count(*) from ZY_FYMX00 f join YF_ZYCF00 c on c.DJH000 = f.DJH000"
                         " where c.CFLSH0 = :NO and f.HJJE00 = 50"_sql,
                      {{u"NO"_s, c.rx.no}}),
            charged ? u"1"_s : u"0"_s);
        EXPECT_EQ(
            Scalar(u"select ZFY000 - :BEFORE from ZY_BRZHXX where ZYID00 = 70001"_sql, {{u"BEFORE"_s, costsBefore}})
                .toDouble(),
            charged ? 50.0 : 0.0);
    }
}

// Two workstations dispensing one prescription at once: the second waits for the first, then finds it
// dispensed; the stock falls once.
TEST_F(InpatientDispensing, OfTwoWorkstationsDispensingOnePrescriptionOneWins)
{
    const QString no = Add({.no = u"ZF1101"_s});
    const int before = Stock();
    auto first = testDb->Connect();
    auto second = testDb->Connect();
    first->StartTransaction();
    first->Execute(u"call SP_YF_ZYCFCL(:NO, '2', 402, 1011, 0, 'N')"_sql, {{u"NO"_s, no}});
    auto late = std::async(std::launch::async, [&] {
        try {
            second->Execute(u"call SP_YF_ZYCFCL(:NO, '2', 402, 1012, 0, 'N')"_sql, {{u"NO"_s, no}});
            return QString();
        } catch (const DbError& e) {
            return e.Message();
        }
    });
    // The second is held by the first's lock on the header.
    EXPECT_EQ(late.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    first->Commit();
    const QString refused = late.get();
    EXPECT_TRUE(refused.contains(u"已发药,不能再发药"_s)) << refused.toStdString();
    EXPECT_EQ(Column(no, u"FYR000"_s), u"1011"_s);
    EXPECT_EQ(Stock(), before - 20);
}

// Each way of finding lists the waiting prescriptions or says there are none; a billed one whose return is
// still open and the department collections when the site hides them are left out.
TEST_F(InpatientDispensing, EachWayOfFindingListsTheWaitingPrescriptions)
{
    Add({.no = u"ZF1201"_s, .stay = 70002});
    Add({.no = u"ZF1202"_s, .state = u"0"_s, .stay = 70002});
    Add({.no = u"ZF1203"_s, .stay = 70002});
    Add({.no = u"ZF1204"_s, .state = u"0"_s, .stay = 70002, .quantity = -1, .returnOf = u"ZF1203"_s});
    Add({.no = u"ZF1205"_s, .stay = 70002, .kind = u"1"_s});
    Add({.no = u"ZF1206"_s, .stay = 70002, .pharmacy = 401});
    struct Case
    {
        TInpatientListEntry entry;
        QString value;
        bool byWard;
        QString ward;
        QStringList listed; // of this test's own (ZF12..)
        const char16_t* empty;
    };
    const Case cases[] = {
        {TInpatientListEntry::ByInpatientNo, u"ZY000002"_s, false, {}, {u"ZF1201"_s, u"ZF1202"_s}, u""},
        {TInpatientListEntry::ByInpatientNo, u"ZY000002' or '1'='1"_s, false, {}, {}, u"该住院号无需要发药的处方！"},
        {TInpatientListEntry::ByBed, u"W01"_s, true, u"302"_s, {u"ZF1201"_s, u"ZF1202"_s}, u""},
        {TInpatientListEntry::ByBed, u"W01"_s, true, u"301"_s, {}, u"该床号无需要发药的处方！"},
        {TInpatientListEntry::ByBed, u"W09"_s, false, {}, {}, u"该床号无需要发药的处方！"},
        {TInpatientListEntry::WardQuery, {}, true, u"302"_s, {u"ZF1201"_s, u"ZF1202"_s}, u""},
        {TInpatientListEntry::WardQuery, {}, true, u"301"_s, {}, u""},
        {TInpatientListEntry::ByPatient, u"50004"_s, false, {}, {u"ZF1201"_s, u"ZF1202"_s}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString() + "/" + c.ward.toStdString());
        TInpatientListFilter f;
        f.entry = c.entry;
        f.value = c.value;
        f.byWard = c.byWard;
        f.wardNo = c.ward;
        f.fromDate = QDate::currentDate().toString(u"yyyyMMdd"_s);
        f.toDate = f.fromDate;
        const TInpatientListQuery q = InpatientDispensingList(f);
        auto list = OpenNewQuery(q.sql, q.params);
        QStringList own;
        for (const QString& no : Listed(list.get()))
            if (no.startsWith(u"ZF12"_s))
                own << no;
        EXPECT_EQ(own, c.listed);
        if (list->IsEmpty()) {
            EXPECT_EQ(EmptyListMessage(c.entry, false), QString::fromUtf16(c.empty));
        }
    }
    // The ward query without a ward of ours says so in the window.
    SysParam(u"YF_ZYSFABQFY"_s, u"Y"_s);
    auto* form = Open<TfrmYF_ZYCFFY>();
    form->CmbBQ->SetItemIndex(form->CmbBQ->Values.indexOf(u"301"_s));
    testDb->Exec(u"update YF_ZYCF00 set CFZT00 = '3' where DQBQ00 = 301 and CFZT00 in ('0', '1')"_sql);
    form->BtnRefreshClick();
    EXPECT_EQ(Shown(), QStringList {u"无需要发药的处方！"_s});
    EXPECT_TRUE(form->EdtXM->text().isEmpty());
}

// With "是否抢药" shown and ticked, the list still holds only what this pharmacy's dispensing accepts: another
// pharmacy's prescription of the patient is neither listed nor offered to the run.
TEST_F(InpatientDispensing, GrabbingListsOnlyWhatThisPharmacyMayDispense)
{
    Add({.no = u"ZF1211"_s, .stay = 70002});
    Add({.no = u"ZF1212"_s, .stay = 70002, .pharmacy = 401});
    Add({.no = u"ZF1213"_s, .stay = 70002});
    const auto own = [](Query* list) {
        QStringList numbers;
        for (const QString& no : Listed(list))
            if (no.startsWith(u"ZF121"_s))
                numbers << no;
        return numbers;
    };
    for (const QString& grabbing : {u"Y"_s, u"401,402"_s}) {
        SCOPED_TRACE(grabbing.toStdString());
        SysParam(u"YF_SFYXYFQY"_s, grabbing);
        auto* form = ByInpatientNo(u"ZY000002"_s);
        ASSERT_TRUE(form->CheBSFQY->isVisible());
        ASSERT_TRUE(form->CheBSFQY->isChecked());
        EXPECT_EQ(own(form->QueryZYCF), (QStringList {u"ZF1211"_s, u"ZF1213"_s}));
        form->CheBSFQY->click();
        EXPECT_EQ(own(form->QueryZYCF), (QStringList {u"ZF1211"_s, u"ZF1213"_s}));
        form->CheBSFQY->click();
        EXPECT_EQ(own(form->QueryZYCF), (QStringList {u"ZF1211"_s, u"ZF1213"_s}));
    }

    // Everything listed is dispensed without a refusal; the other pharmacy's stays where it was.
    auto* form = ByInpatientNo(u"ZY000002"_s);
    Select(form, own(form->QueryZYCF));
    prompter.Reset();
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    EXPECT_EQ(State(u"ZF1211"_s) + State(u"ZF1212"_s) + State(u"ZF1213"_s), u"212"_s);
    EXPECT_FALSE(connection->InTransaction());
}

// Two selected prescriptions are dispensed in list order, each committed on its own: the second one's failure
// leaves the first dispensed for every other workstation.
TEST_F(InpatientDispensing, TheChosenPrescriptionsAreEachCommittedInListOrder)
{
    Add({.no = u"ZF1301"_s, .stay = 70002});
    Add({.no = u"ZF1302"_s, .stay = 70002});
    auto* form = ByInpatientNo(u"ZY000002"_s);
    ASSERT_TRUE(Listed(form->QueryZYCF).contains(u"ZF1302"_s));
    Select(form, {u"ZF1302"_s, u"ZF1301"_s});
    EXPECT_EQ(form->ChosenNumbers(), (QStringList {u"ZF1301"_s, u"ZF1302"_s}));
    prompter.Reset();
    const int before = Stock();
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    EXPECT_EQ(State(u"ZF1301"_s) + State(u"ZF1302"_s), u"22"_s);
    EXPECT_EQ(Stock(), before - 40);
    EXPECT_FALSE(connection->InTransaction());

    // Now the second one is short of stock.
    Add({.no = u"ZF1303"_s, .stay = 70002});
    Add({.no = u"ZF1304"_s, .stay = 70002, .quantity = 500});
    form = ByInpatientNo(u"ZY000002"_s);
    Select(form, {u"ZF1303"_s, u"ZF1304"_s});
    prompter.Reset();
    form->TBtnAdd->click();
    ASSERT_EQ(prompter.Log().size(), 2u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"错误\n测注射液库存不足!"_s);
    EXPECT_TRUE(prompter.Log()[0].request.detail.contains(u"测注射液库存不足"_s));
    EXPECT_EQ(prompter.Log()[1].request.text, u"发药成功!"_s);
    // Seen from another connection: the first committed, the second untouched.
    EXPECT_EQ(State(u"ZF1303"_s), u"2"_s);
    EXPECT_EQ(State(u"ZF1304"_s), u"1"_s);
    EXPECT_FALSE(connection->InTransaction());
}

// The refusals before anything is written, and a prescription whose state does not come out '2'.
TEST_F(InpatientDispensing, RefusalsDispenseNothing)
{
    // Typed inpatient number, an entered prescription, unread cards must be billed first.
    Add({.no = u"ZF1401"_s, .state = u"0"_s, .stay = 70002});
    Add({.no = u"ZF1402"_s, .stay = 70002});
    auto* form = ByInpatientNo(u"ZY000002"_s);
    Select(form, {u"ZF1402"_s, u"ZF1401"_s});
    prompter.Reset();
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"非读卡发药,请先到收费处记账"_s});
    EXPECT_EQ(State(u"ZF1401"_s) + State(u"ZF1402"_s), u"01"_s);

    // Billing required: the entered one names itself, nothing is dispensed.
    SysParam(u"YF_FKCFJZ_SFC"_s, u"N"_s);
    SysParam(u"YF_ZYLSCFJZCFY"_s, u"Y"_s);
    form = ByInpatientNo(u"ZY000002"_s);
    Select(form, {u"ZF1402"_s, u"ZF1401"_s});
    prompter.Reset();
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"处方[ZF1401]请先到收费处记账"_s});
    EXPECT_EQ(State(u"ZF1401"_s) + State(u"ZF1402"_s), u"01"_s);

    // Found by 杨三's card, then 黄四's row is to be dispensed.
    SysParam(u"YF_ZYLSCFJZCFY"_s, u"N"_s);
    YangSansCard();
    form = Open<TfrmYF_ZYCFFY>();
    form->TBtnReadCardClick();
    ASSERT_TRUE(form->FoundByCard);
    form->UEdtZYH->setText(u"ZY000002"_s);
    form->UEdtZYHEnter();
    form->FoundByCard = true; // as if 黄四's list were shown while 杨三's card was read
    prompter.Reset();
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"发药病人与卡病人不一致,请重新读卡!"_s});
    EXPECT_EQ(State(u"ZF1402"_s), u"1"_s);

    // The procedure goes through but the prescription does not stand in '2' afterwards.
    testDb->Exec(u"create function test_keep_billed() returns trigger language plpgsql as $$"
                 " begin if new.CFLSH0 = 'ZF1403' then new.CFZT00 := '1'; end if; return new; end $$"_sql);
    testDb->Exec(u"create trigger test_keep_billed before update on YF_ZYCF00 for each row"
                 " execute function test_keep_billed()"_sql);
    Add({.no = u"ZF1403"_s, .stay = 70002});
    const int before = Stock();
    form = ByInpatientNo(u"ZY000002"_s);
    Select(form, {u"ZF1403"_s, u"ZF1402"_s});
    prompter.Reset();
    form->TBtnAdd->click();
    testDb->Exec(u"drop trigger test_keep_billed on YF_ZYCF00"_sql);
    EXPECT_EQ(Shown(), QStringList {u"处方[ZF1403]状态不是已发药，请核对！"_s});
    // The earlier one stays dispensed, this one is rolled back with its stock, the run ended there.
    EXPECT_EQ(State(u"ZF1402"_s), u"2"_s);
    EXPECT_EQ(Stock(), before - 20);
    EXPECT_FALSE(connection->InTransaction());
}

// A department collection asks who collects and records him; the conversion question passes its answer on.
TEST_F(InpatientDispensing, TheCollectorIsRecordedAndTheConversionPassedOn)
{
    QStringList calls;
    connection->SetBoundStatementObserver([&](const QString& sql, const Database::BoundValues& values) {
        if (!sql.contains(u"SP_YF_ZYCFCL"_s, Qt::CaseInsensitive))
            return;
        QStringList texts;
        for (const auto& v : values)
            texts << (v ? QString::fromUtf8(*v) : u"NULL"_s);
        calls << texts.join(u';');
    });
    // 杨三 has a conversion entry running and 1011 holds the conversion right.
    Add({.no = u"ZF1501"_s, .deptCollection = u"Y"_s});
    auto* form = ByInpatientNo(u"ZY000001"_s);
    Select(form, {u"ZF1501"_s});
    prompter.Reset();
    CollectorSignsIn();
    prompter.PushButton(PromptButton::Yes);
    form->TBtnAdd->click();
    connection->SetBoundStatementObserver({});
    EXPECT_EQ(Shown(), (QStringList {u"领药人"_s, u"该病人是否转换?"_s, u"发药成功!"_s}));
    EXPECT_EQ(State(u"ZF1501"_s), u"2"_s);
    EXPECT_EQ(Column(u"ZF1501"_s, u"LYR000"_s), u"9631"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls.front().endsWith(u";Y"_s)) << calls.front().toStdString();

    // A refused collector ends the run before the prescription is touched.
    Add({.no = u"ZF1502"_s, .deptCollection = u"Y"_s});
    form = ByInpatientNo(u"ZY000001"_s);
    Select(form, {u"ZF1502"_s});
    prompter.Reset();
    prompter.PushButton(PromptButton::Cancel);
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"领药人"_s});
    EXPECT_EQ(State(u"ZF1502"_s), u"1"_s);
    EXPECT_EQ(Column(u"ZF1502"_s, u"LYR000"_s), QString());
}

// The pending-charge panel sums what the stay still has to be charged; the ward's trial extraction leaves
// no row and nothing is committed.
TEST_F(InpatientDispensing, PendingChargesSumTheStayWithoutKeepingTheTrial)
{
    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
    const QString twoDaysAgo = QDate::currentDate().addDays(-2).toString(u"yyyyMMdd"_s);
    // A stay of its own in bed W02 of ward 302, 500 prepaid, with a billed prescription waiting.
    testDb->Exec(u"insert into BM_BRXXB0 (BRID00, XM0000, XB0000, CSRQ00, FBBH00) values"
                 " (96371, '测病人', '1', '19800101', '1')"_sql);
    testDb->Exec(u"insert into ZY_BRXXB0 (ZYID00, ZYH000, BRID00, BRXM00, XM0000, XB0000, CSRQ00, FBBH00, DQBQ00,"
                 " DQKS00, RYCWH0, BRZT00) values (96371, 'ZY096371', 96371, '测病人', '测病人', '1', '19800101', '1',"
                 " 302, 202, 'W02', '2')"_sql);
    testDb->Exec(u"insert into ZY_BRZHXX (ZYID00, BRID00, YJJE00, ZFY000) values (96371, 96371, 500, 0)"_sql);
    Add({.no = u"ZF1600"_s, .stay = 96371});
    // A: an entered prescription of 12.5; B: a ward request of 2 x 3; C: an order of 4 units at 2.5 today;
    // D: its fee of 1.5 x 2; E: an unexecuted order's fee 5 x 1; F: a bed of 30 not charged since yesterday;
    // G: a long-term technical order of 2 x 10 for two days, and open business of 7.
    testDb->Exec(u"insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, CFZT00, CFZJE0, CFXZ00) values"
                 " ('ZF1601', 401, 96371, '0', 12.5, '0')"_sql);
    testDb->Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, LSDJ00, YPZSL0, CXBZ00, FYBZ00, QLZT00) values"
                 " (96301, 96371, 2, 3, 'Z', '0', '0')"_sql);
    testDb->Exec(u"insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, QYRQ00) values (96301, 96371, 302, :D)"_sql,
        {{u"D"_s, today}});
    testDb->Exec(u"insert into BQ_YPYZMX (YZMXID, YZID00, YPNM00, YPMC00, MCSL00) values"
                 " (96301, 96301, 96331, '测注射液', 4)"_sql);
    testDb->Exec(u"insert into BQ_YZFJXM (YZID00, ZYID00, SFJE00, CS0000) values (96301, 96371, 1.5, 2),"
                 " (96302, 96371, 5, 1)"_sql);
    testDb->Exec(u"insert into BQ_YZZXJL (YZID00, ZYID00, ZXBZ00) values (96302, 96371, '0')"_sql);
    testDb->Exec(u"insert into BQ_BRJZXM (ZYID00, XMLB00, QSRQ00, GZRQ00, CS0000, SFJE00) values"
                 " (96371, '0', :D, null, 1, 30)"_sql,
        {{u"D"_s, twoDaysAgo}});
    testDb->Exec(u"insert into ZS_ZLXMSF (ZLXMID, XH0000, SFJE00) values (96301, 1, 10), (96301, 2, 99)"_sql);
    testDb->Exec(u"insert into BQ_YJYZ00 (YZID00, ZYID00, ZLXMID, YZZT00, CLBZ00, MCSL00, QYRQ00) values"
                 " (96301, 96371, 96301, '1', '0', 2, :D)"_sql,
        {{u"D"_s, twoDaysAgo}});
    testDb->Exec(u"insert into ZY_YJYW00 (YWID00, ZYID00, ZJE000, SFDJH0) values (96301, 96371, 7, 0)"_sql);

    const auto charges = InpatientPendingCharges(u"96371"_s, {});
    ASSERT_TRUE(charges);
    EXPECT_DOUBLE_EQ(charges->prescriptions, 12.5 + 6 + 10);
    EXPECT_DOUBLE_EQ(charges->services, 3 + 5 + 30 + 40 + 7);
    EXPECT_EQ(Scalar(u"select count(*) from BQ_ZBTQYZ"_sql) + Scalar(u"select count(*) from BQ_YZYPSQ"_sql), u"00"_s);
    EXPECT_FALSE(connection->InTransaction());
    // Without a patient nothing is summed.
    EXPECT_FALSE(InpatientPendingCharges(QString(), QString()));

    // The panel: both amounts and the difference on the prepaid balance of 500, never below 0.
    auto* form = ByInpatientNo(u"ZY096371"_s);
    form->ckWJZ->setChecked(true);
    form->ckWJZClick();
    EXPECT_EQ(form->edCFJE00->text(), u"28.50"_s);
    EXPECT_EQ(form->edYJDJE0->text(), u"85.00"_s);
    EXPECT_EQ(form->E_CY->text(), u"0.00"_s);
    EXPECT_DOUBLE_EQ(PendingChargesShortfall({28.5, 85}, 100.0), 13.5);
    EXPECT_DOUBLE_EQ(PendingChargesShortfall({28.5, 85}, std::nullopt), 113.5);
    EXPECT_FALSE(connection->InTransaction());
}

// "全部发药(F5)" needs a patient, and the patient's balance must cover what he pays for the entered ones.
TEST_F(InpatientDispensing, DispenseAllChecksThePatientAndHisBalance)
{
    auto* form = Open<TfrmYF_ZYCFFY>();
    form->btn_QBFYClick();
    EXPECT_EQ(Shown(), QStringList {u"请读卡或进行住院号输入操作！"_s});

    // 黄四 may still spend 380: an entered prescription of 400 is too much.
    SysParam(u"YF_FKCFJZ_SFC"_s, u"N"_s);
    Add({.no = u"ZF1701"_s, .state = u"0"_s, .stay = 70002, .quantity = 16});
    Add({.no = u"ZF1702"_s, .stay = 70002});
    form = ByInpatientNo(u"ZY000002"_s);
    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    form->btn_QBFYClick();
    EXPECT_EQ(
        Shown(), (QStringList {u"是否对所有的处方进行发药！"_s, u"处方账户余额不足于支付药品费用，不能发药！"_s}));
    EXPECT_EQ(State(u"ZF1701"_s) + State(u"ZF1702"_s), u"01"_s);

    // With more prepaid all of his waiting prescriptions go.
    testDb->Exec(u"update ZY_BRZHXX set YJJE00 = YJJE00 + 100000 where ZYID00 = 70002"_sql);
    form = ByInpatientNo(u"ZY000002"_s);
    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    form->btn_QBFYClick();
    EXPECT_TRUE(Shown().contains(u"发药成功!"_s)) << Shown().join(u'|').toStdString();
    EXPECT_EQ(State(u"ZF1701"_s) + State(u"ZF1702"_s), u"22"_s);
}

// Where only a card finds the patient, the inpatient number and bed fields are read-only and drawn in the
// button face, so nobody types into a field that takes nothing; where typing is allowed they are input fields.
TEST_F(InpatientDispensing, TheNumberFieldsLookReadOnlyWhereOnlyACardFindsThePatient)
{
    const struct
    {
        const char16_t* typing;
        bool readOnly;
    } cases[] = {{u"1", true}, {u"0", false}, {u"2", false}, {u"3", false}, {u"4", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typing).toStdString());
        SysParam(u"XT_ZYXTSFSYZLK"_s, QString::fromUtf16(c.typing));
        auto* form = Open<TfrmYF_ZYCFFY>();
        for (QLineEdit* edit : {static_cast<QLineEdit*>(form->UEdtZYH), form->EdtCH}) {
            SCOPED_TRACE(edit->objectName().toStdString());
            EXPECT_EQ(edit->isReadOnly(), c.readOnly);
            const QPalette palette = edit->palette();
            EXPECT_EQ(palette.color(QPalette::Base) == palette.color(QPalette::Button), c.readOnly)
                << palette.color(QPalette::Base).name().toStdString();
        }
        form->close();
    }
}

// The header names the sex that the account keeps as a code.
TEST_F(InpatientDispensing, TheHeaderNamesTheSex)
{
    Add({.no = u"ZF4101"_s, .stay = 70002});
    const QString kept = testDb->Scalar(u"select XB0000 from ZY_BRXXB0 where ZYID00 = 70002"_sql);
    const std::pair<QString, QString> cases[] = {{u"1"_s, u"男"_s}, {u"2"_s, u"女"_s}};
    for (const auto& [code, shown] : cases) {
        SCOPED_TRACE(code.toStdString());
        testDb->Exec(u"update ZY_BRXXB0 set XB0000 = :XB where ZYID00 = 70002"_sql, {{u"XB"_s, code}});
        TfrmYF_ZYCFFY* form = ByInpatientNo(u"ZY000002"_s);
        EXPECT_EQ(form->EdtXM->text(), u"黄四"_s);
        EXPECT_EQ(form->EdtXB->text(), shown);
        form->close();
    }
    testDb->Exec(u"update ZY_BRXXB0 set XB0000 = :XB where ZYID00 = 70002"_sql, {{u"XB"_s, kept}});
}

} // namespace
