// The dispensing run of the narcotic dispensing window on the demo pharmacy 401: three ticked prescriptions
// in one batch, each committed and printed; the stops that write nothing; the site's identity and narcotic
// numbers; the checker of site "7"; the prepaid card; the card checks; the deposit and the service fee.

#include "MZDMCFFYFixture.h"
#include "PasswordForms.h"
#include "ServiceFeeFixture.h"
#include "UnitYF_MZDMCFFY.h"
#include "YF_MZCFFY_RunSuite.h"
#include "uCAManager.h"
#include "uFormHosting.h"
#include "uICKManager.h"

#include "DataGrid.h"
#include "InputEditBDE.h"
#include "UserMaskEdit.h"

#include <QJsonArray>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

class NarcoticRunTest : public DispensingRunSuite
{
protected:
    void SetUp() override
    {
        DispensingRunSuite::SetUp();
        // The patient's demo prescriptions stay out of these runs.
        testDb->Exec(u"delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where BRID00 = 50001);"
                     "delete from YF_MZCF00 where BRID00 = 50001;"
                     "delete from YF_CFDL00 where BRID00 = 50001"_sql);
        SetStock(1001, 4800);
        SetStock(1003, 4800);
        Account(50);
        Scenario(u"HisQrnYkt"_s, QJsonObject {{u"balances"_s, QJsonObject {{u"50001"_s, 20.0}}}});
        HealthCardOrderNo.clear();
    }
    void TearDown() override
    {
        delete form;
        form = nullptr;
        HealthCardOrderNo.clear();
        DispensingRunSuite::TearDown();
    }

    void Account(double balance) const
    {
        testDb->Exec(u"insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (50001, '1', :XJYE00) "
                     "on conflict (BRID00, JFLBID) do update set XJYE00 = :XJYE00, MSTYE0 = 0"_sql,
            {{u"XJYE00"_s, balance}});
    }
    // A charged narcotic prescription of 刘一, charged today.
    void AddNarcotic(const QString& no, const QList<Line>& lines = {Line {.drug = 1003, .quantity = 1, .factor = 10}})
    {
        AddRx({.no = no, .lines = lines});
        testDb->Exec(u"update YF_MZCF00 set CFXZ00 = '1', JZRQ00 = to_char(sysdate(), 'yyyymmdd') "
                     "where CFLSH0 = :CFLSH0"_sql,
            {{u"CFLSH0"_s, no}});
    }

    // The window listing 刘一's narcotic prescriptions as found by registration number, every row ticked,
    // a preparer chosen.
    void Open()
    {
        UseHost();
        form = CreateForm<TfrmYF_MZDMCFFY>();
        form->show();
        form->PatientId = u"50001"_s;
        form->CardWasRead = false;
        form->ReadMode = 0;
        form->UEdtGHH->setText(u"MZ0000060001"_s);
        form->ListPatient();
        form->IEdt_pfr->setText(u"李配药"_s);
        form->IEdt_pfr->ResultValues = {u"李配药"_s, u"1002"_s};
        prompter.Reset();
        for (const QString& standin : {u"HisQrnYkt"_s, u"DLL_MZPY_PRNT"_s, u"ICK_IO"_s, u"HisQrnReadCard"_s})
            QFile::remove(folder.filePath(standin + u".calls.jsonl"_s));
    }
    QStringList Listed() const
    {
        QStringList numbers;
        Query* q = form->QueryMZCF;
        if (!q->Active())
            return numbers;
        const int field = q->FieldIndex(u"CFLSH0"_s);
        for (int r = 0; r < q->RecordCount(); ++r)
            numbers << q->AsStringAt(r, field);
        return numbers;
    }
    // State, batch, dispenser, preparer, checker and print count, read by another workstation.
    QString Dispensed(const QString& no) const
    {
        return testDb->Scalar(u"select CFZT00 || '/' || nvl(to_char(KFPC00), '-') || '/' || nvl(to_char(FYR000), '-') "
                              "|| '/' || nvl(to_char(PFR000), '-') || '/' || nvl(to_char(FHR000), '-') || '/' "
                              "|| nvl(to_char(DYCS00), '-') from YF_MZCF00 where CFLSH0 = :CFLSH0"_sql,
            {{u"CFLSH0"_s, no}});
    }
    QList<QJsonObject> Payments() const
    {
        QList<QJsonObject> pays;
        for (const QJsonObject& call : Calls(u"HisQrnYkt"_s))
            if (call[u"function"_s].toString() == u"His_mst_pay"_s)
                pays << call;
        return pays;
    }
    // A card reader on port 1 holding the card of the given patient.
    void CardInReader(int patient)
    {
        const QString card = u"13501000099"_s + QString::number(patient).right(2);
        testDb->Exec(u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) values "
                     "(:CARD, :CARD, :FACE, :BRID00, '1') on conflict do nothing"_sql,
            {{u"CARD"_s, card}, {u"FACE"_s, QString(u"K"_s + card.right(4))}, {u"BRID00"_s, patient}});
        host.hospitalCode = u"350100"_s;
        host.SetSetting(u"ICK"_s, u"COM"_s, u"1;"_s);
        host.SetSetting(u"ICK"_s, u"ICKJ"_s, u"M1;"_s);
        host.SetSetting(u"ICK"_s, u"BRKL"_s, u"SLE4442;"_s);
        UseHost();
        delete ICKParam;
        ICKParam = new TgtICKParam;
        ICKParam->LoadCardReaderSettings(HostContext);
        Scenario(u"ICK_IO"_s,
            {{u"cards"_s,
                QJsonArray {QJsonObject {{u"port"_s, 1}, {u"kind"_s, u"SLE4442"_s}, {u"code"_s, 0}, {u"number"_s, card},
                    {u"second"_s, card}}}}});
    }
    // The health-card platform answering the card of the given patient, with or without an order number.
    void HealthCardOf(int patient, const QString& order)
    {
        const QString card = u"HC"_s + QString::number(patient);
        testDb->Exec(u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) values "
                     "(:CARD, :CARD, :CARD, :BRID00, '1') on conflict do nothing"_sql,
            {{u"CARD"_s, card}, {u"BRID00"_s, patient}});
        Scenario(u"HisQrnReadCard"_s,
            {{u"result"_s, 1}, {u"order"_s, order}, {u"card"_s, card},
                {u"row"_s, QJsonObject {{u"SFFS00"_s, u"01"_s}, {u"USERNAME"_s, u"刘一"_s}}}});
    }
    // A staff member of the pharmacy who can confirm with his badge and password.
    void Staff(int no, const QString& badge, const QString& password)
    {
        UseHost();
        testDb->Exec(u"insert into BM_YGBM00(YGBH00,ZWXM00,BMBH00,XKH000,YHKL00,CZBZ00) "
                     "values (:NO,:NAME,401,:BADGE,:HASH,1)"_sql,
            {{u"NO"_s, no}, {u"NAME"_s, QString(u"员工"_s + badge)}, {u"BADGE"_s, badge},
                {u"HASH"_s, StaffPasswordHash(*testDb, no, password)}});
        testDb->Exec(u"insert into XT_YHBMQX(YGBH00,BMBH00) values (:NO,401)"_sql, {{u"NO"_s, no}});
    }
    // Answers the message boxes of one dispensed prescription: its "发药成功!" and the print question.
    void AnswerDispensed(bool print)
    {
        prompter.PushButton(PromptButton::Ok);
        prompter.PushButton(print ? PromptButton::Yes : PromptButton::No);
    }

    TfrmYF_MZDMCFFY* form = nullptr;
};

TEST_F(NarcoticRunTest, ThreeTickedShareOneBatchAndAreEachCommittedAndPrintedInOrder)
{
    const QStringList numbers {u"T31A1"_s, u"T31A2"_s, u"T31A3"_s};
    for (const QString& no : numbers)
        AddNarcotic(no);
    AddRx({.no = u"T31A9"_s}); // an ordinary one: not listed here
    Open();
    ASSERT_EQ(Listed(), numbers);
    const double stock = Stock(1003);
    for (int i = 0; i < 3; ++i)
        AnswerDispensed(true);

    form->TBtnAddClick();

    QStringList shown;
    for (const QString& text : Shown())
        if (text == u"发药成功!"_s)
            shown << text;
    EXPECT_EQ(shown.size(), 3);
    const QString batch = RxValue(u"T31A1"_s, u"KFPC00"_sql);
    ASSERT_FALSE(batch.isEmpty());
    for (const QString& no : numbers)
        EXPECT_EQ(Dispensed(no), u"2/"_s + batch + u"/1001/1002/-/1"_s) << no.toStdString();
    EXPECT_EQ(RxValue(u"T31A9"_s, u"CFZT00"_sql), u"1"_s);
    EXPECT_DOUBLE_EQ(Stock(1003), stock - 30);
    EXPECT_EQ(Reports(), (QStringList {u"1 P|T31A1| ||3| |1"_s, u"1 P|T31A2| ||3| |2"_s, u"1 P|T31A3| ||3| |3"_s}));
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(NarcoticRunTest, UntickedRowsStayAndWithNoneTickedTheCurrentOneIsDispensed)
{
    AddNarcotic(u"T31B1"_s);
    AddNarcotic(u"T31B2"_s);
    Open();
    TDataGrid* grid = form->DBGridEh2;
    grid->SetChecked(0, grid->Column(0), false);
    AnswerDispensed(false);

    form->TBtnAddClick();

    EXPECT_EQ(RxValue(u"T31B1"_s, u"CFZT00"_sql), u"1"_s);
    EXPECT_EQ(RxValue(u"T31B2"_s, u"CFZT00"_sql), u"2"_s);
    EXPECT_TRUE(Reports().isEmpty());
    EXPECT_EQ(RxValue(u"T31B2"_s, u"DYCS00"_sql), u"0"_s);

    // The one row left, unticked: the current prescription is the run; printed with the label sheets.
    ASSERT_EQ(Listed(), QStringList {u"T31B1"_s});
    grid->SetChecked(0, grid->Column(0), false);
    SysParam(u"YF_CFSFDYBGJ"_s, u"Y"_s);
    prompter.Reset();
    AnswerDispensed(true);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnAddClick();
    EXPECT_EQ(RxValue(u"T31B1"_s, u"CFZT00 || '/' || DYCS00"_sql), u"2/1"_s);
    EXPECT_EQ(Shown().mid(0, 3), (QStringList {u"发药成功!"_s, u"是否打印处方?"_s, u"是否打印处方【标签汇总单】?"_s}));
    EXPECT_EQ(Reports(), (QStringList {u"1 P|T31B1| ||1| |1"_s, u"3 P|T31B1"_s, u"4 P|T31B1"_s}));
}

TEST_F(NarcoticRunTest, LineCorrectionsAreKeptAlsoWhenTheMoneyStopsTheRun)
{
    Account(0);
    AddNarcotic(u"T31L1"_s);
    // Priced, not yet charged: its own share is due.
    testDb->Exec(u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = 'T31L1'"_sql);
    SysParam(u"YF_FKCFJZ_SFC"_s, u"N"_s);
    Open();
    Query* lines = form->QueryCFMX;
    ASSERT_EQ(lines->RecordCount(), 1);
    lines->Edit();
    lines->FieldByName(u"YPSCCJ"_s).SetAsString(u"东北制药'二厂"_s);
    lines->FieldByName(u"YPSCPH"_s).SetAsString(u"M2401-B"_s);
    lines->Post();
    form->AvailableBalance = 0;
    form->PrepaidCardBalance = 5;

    form->TBtnAddClick();

    EXPECT_EQ(Shown().value(0), u"可用余额：5.00,未扣自付金额：12.00\r 余额不足：7.00"_s);
    EXPECT_EQ(testDb->Scalar(u"select YPSCCJ || '/' || YPSCPH from YF_MZCFMX where CFLSH0 = 'T31L1'"_sql),
        u"东北制药'二厂/M2401-B"_s);
    EXPECT_EQ(Dispensed(u"T31L1"_s), u"0/-/-/-/-/0"_s);
    EXPECT_FALSE(lines->UpdatesPending());
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(NarcoticRunTest, EveryStopComesBeforeAnyWriteOfTheRun)
{
    QString a, b; // the two ticked prescriptions of the case
    struct Case
    {
        const char* name;
        std::function<void()> data; // before the window lists
        std::function<void()> arrange; // on the open window
        QString text;
    };
    const QList<Case> cases {
        {"no preparer", [] {}, [&] { form->IEdt_pfr->setText(QString()); }, u"请选择一个配药人！"_s},
        {"card of another patient", [&] { CardInReader(50002); },
            [&] {
                form->CardWasRead = true;
                form->ReadMode = 3;
                form->ReadKind = u"1"_s;
            },
            u"发药病人与卡病人不一致,请重新读卡!"_s},
        {"uncharged without the card",
            [&] {
                testDb->Exec(u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = :A"_sql, {{u"A"_s, a}});
            },
            [] {}, u"非读卡发药,请先到收费处记账"_s},
        {"refused by the pre-review",
            [&] {
                testDb->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, BZ0000, YXBZ00) values "
                             "('事前审方-事前审方系统', 'SFQY', '1', '是否启用审方系统', '1')"_sql);
                testDb->Exec(u"insert into SQSF_CFSHJG (CFLSH0, SQSFZT) select CFLSH0, '3' from YF_MZCF00 "
                             "where CFLSH0 = :B"_sql,
                    {{u"B"_s, b}});
            },
            [] {}, u"该病人有处方未被审核通过，请联系医生"_s},
        {"still under pre-review",
            [&] {
                testDb->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, BZ0000, YXBZ00) values "
                             "('事前审方-事前审方系统', 'SFQY', '1', '是否启用审方系统', '1')"_sql);
                testDb->Exec(u"insert into SQSF_CFSHJG (CFLSH0, SQSFZT) select CFLSH0, '4' from YF_MZCF00 "
                             "where CFLSH0 = :B"_sql,
                    {{u"B"_s, b}});
            },
            [] {}, u"该病人还有药品处方还在审核中，请过5分钟再次尝试"_s},
        {"written before today, not confirmed",
            [&] {
                SysParam(u"YF_CFFYSFTSFJRCF"_s, u"Y"_s);
                testDb->Exec(u"update YF_MZCF00 set SRRQ00 = to_char(sysdate() - 1, 'yyyymmdd') "
                             "where CFLSH0 = :B"_sql,
                    {{u"B"_s, b}});
            },
            [] {}, u"该处方不是今天处方,是否发药并打印?"_s},
        {"not reviewed",
            [&] {
                SysParam(u"YF_YFSFSHGNXZ"_s, u"Y"_s);
                testDb->Exec(u"update YF_MZCF00 set SHBZ00 = 'N' where CFLSH0 = :B"_sql, {{u"B"_s, b}});
            },
            [] {}, u"处方%2未审核不允许发药,请先审核！"_s},
        {"site 24 without the identity number", [&] { OralSlipPrintStyle = u"24"_s; },
            [&] {
                form->EditSFZBH->clear();
                form->Editdmcfbh->setText(u"DM-1"_s);
            },
            u"请输入身份证编号后,再发药!"_s},
        {"site 24 without the narcotic number", [&] { OralSlipPrintStyle = u"24"_s; },
            [&] { form->Editdmcfbh->clear(); }, u"请输入毒麻处方编号后,再发药!"_s},
        {"no identity documents, not confirmed", [] {},
            [&] {
                form->EditSFZBH->clear();
                form->EdtDBRSFZ->clear();
            },
            u"病人证件编号和代办人证件编号为空,是否继续发药"_s},
        {"no diagnosis, not confirmed",
            [&] { testDb->Exec(u"delete from YS_BRZDXX where GHH000 = 'MZ0000060001'"_sql); }, [] {},
            u"该病人西医诊断信息为空,是否继续发药"_s},
        {"dispenser not confirmed", [&] { SysParam(u"YF_MZCFSFZQR"_s, u"Y"_s); }, [] {}, u"发药人"_s},
        {"money short",
            [&] {
                // Priced, not yet charged: their own share is due.
                Account(0);
                SysParam(u"YF_FKCFJZ_SFC"_s, u"N"_s);
                testDb->Exec(
                    u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 in (:A, :B)"_sql, {{u"A"_s, a}, {u"B"_s, b}});
            },
            [&] {
                form->AvailableBalance = 0;
                form->PrepaidCardBalance = 5;
            },
            u"可用余额：5.00,未扣自付金额：24.00\r 余额不足：19.00"_s},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        a = u"T31S%1A"_s.arg(n);
        b = u"T31S%1B"_s.arg(n);
        AddNarcotic(a);
        AddNarcotic(b);
        const QString diagnoses = testDb->Scalar(u"select count(*) from YS_BRZDXX"_sql);
        const QString identity = testDb->Scalar(u"select BRZJBH from BM_BRXXB0 where BRID00 = 50001"_sql);
        c.data();
        Open();
        ASSERT_EQ(Listed(), (QStringList {a, b}));
        c.arrange();
        const double stock = Stock(1003);

        form->TBtnAddClick();

        ASSERT_FALSE(Shown().isEmpty());
        EXPECT_EQ(Shown().value(0), QString(c.text).replace(u"%2"_s, b));
        for (const QString& no : {a, b})
            EXPECT_EQ(RxValue(no, u"nvl(to_char(KFPC00), '-') || nvl(to_char(FYR000), '-') || nvl(DMCFBH, '-')"_sql),
                u"---"_s)
                << no.toStdString();
        EXPECT_DOUBLE_EQ(Stock(1003), stock);
        EXPECT_EQ(testDb->Scalar(u"select BRZJBH from BM_BRXXB0 where BRID00 = 50001"_sql), identity);
        EXPECT_TRUE(Payments().isEmpty());
        EXPECT_TRUE(Reports().isEmpty());
        EXPECT_FALSE(connection->InTransaction());

        delete form;
        form = nullptr;
        host.sysParams.clear();
        UseHost();
        OralSlipPrintStyle = u"0"_s;
        testDb->Exec(u"delete from SQSF_CFSHJG; delete from BM_TYZD00 where ZDMC00 = '事前审方-事前审方系统'"_sql);
        testDb->Exec(u"update YF_MZCF00 set CFZT00 = '3' where CFLSH0 in (:A, :B)"_sql, {{u"A"_s, a}, {u"B"_s, b}});
        if (testDb->Scalar(u"select count(*) from YS_BRZDXX"_sql) != diagnoses)
            testDb->Exec(u"insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ZDMC00) values "
                         "(1, 60001, 'MZ0000060001', '3', '急性上呼吸道感染')"_sql);
    }
}

TEST_F(NarcoticRunTest, Site24WritesTheNumbersAsTypedWithTheDispensing)
{
    OralSlipPrintStyle = u"24"_s;
    AddNarcotic(u"T31N1"_s);
    AddNarcotic(u"T31N2"_s);
    Open();
    const QString identity = u"110101'19800515001X"_s;
    form->EditSFZBH->setText(u" "_s + identity + u" "_s);
    form->Editdmcfbh->setText(u"DM'2026-01"_s);
    AnswerDispensed(false);
    AnswerDispensed(false);

    form->TBtnAddClick();

    EXPECT_EQ(RxValue(u"T31N1"_s, u"CFZT00 || '/' || DMCFBH"_sql), u"2/DM'2026-01"_s);
    // The number belongs to the first prescription; the second is dispensed without one, not with an empty one.
    EXPECT_EQ(RxValue(u"T31N2"_s, u"CFZT00 || '/' || nvl(DMCFBH, '-')"_sql), u"2/-"_s);
    EXPECT_EQ(testDb->Scalar(u"select BRZJBH from BM_BRXXB0 where BRID00 = 50001"_sql), identity);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from BM_BRXXB0 where BRZJBH = :B"_sql, {{u"B"_s, identity}}), u"1"_s);
    EXPECT_TRUE(form->Editdmcfbh->text().isEmpty());
}

TEST_F(NarcoticRunTest, Site7AsksTheCheckerAndRecordsHim)
{
    OralSlipPrintStyle = u"7"_s;
    CurSystemCode = u"2"_s;
    LoginType.clear();
    testDb->Exec(u"insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00, XKH000, YHKL00, CZBZ00) "
                 "values (9311, '复核员', 401, 'FH31', :HASH, 1)"_sql,
        {{u"HASH"_s, StaffPasswordHash(*testDb, 9311, u"fh31"_s)}});

    // Cancelled: nothing of the run is written.
    AddNarcotic(u"T31C1"_s);
    Open();
    form->TBtnAddClick();
    ASSERT_FALSE(prompter.Log().empty());
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::IdentityCheck);
    EXPECT_EQ(prompter.Log().front().request.text, u"复核人"_s);
    EXPECT_EQ(Dispensed(u"T31C1"_s), u"1/-/-/-/-/0"_s);

    prompter.Reset();
    prompter.Push({PromptButton::Ok, u"FH31"_s, -1, u"fh31"_s});
    AnswerDispensed(false);
    form->TBtnAddClick();
    const QString batch = RxValue(u"T31C1"_s, u"KFPC00"_sql);
    EXPECT_EQ(Dispensed(u"T31C1"_s), u"2/"_s + batch + u"/1001/1002/9311/0"_s);
    EXPECT_EQ(form->EditFHR->text(), u"9311"_s);
}

TEST_F(NarcoticRunTest, PrepaidCardPaysWhatTheAccountLacks)
{
    SysParam(u"YF_FKCFJZ_SFC"_s, u"N"_s);
    Account(10);
    struct Case
    {
        double due;
        QString shown;
        double paid; // 0: no payment
    };
    const Case cases[] = {
        {15.00, u"发药成功!"_s, 5.00},
        {15.01, u"可用余额：15.00,未扣自付金额：15.01\r 余额不足：0.01"_s, 0},
        {10.00, u"发药成功!"_s, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.due);
        Account(10);
        const QString no = u"T31M%1"_s.arg(++n);
        // Priced, not charged: its own share is due now.
        AddNarcotic(no, {Line {.drug = 1003, .quantity = 1, .factor = 10, .ownShare = c.due}});
        testDb->Exec(u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = :NO"_sql, {{u"NO"_s, no}});
        Open();
        form->AvailableBalance = 10.00;
        form->PrepaidCardBalance = 5.00;
        AnswerDispensed(false);

        form->TBtnAddClick();

        EXPECT_EQ(Shown().value(0), c.shown);
        const QList<QJsonObject> pays = Payments();
        if (c.paid > 0) {
            ASSERT_EQ(pays.size(), 1);
            EXPECT_DOUBLE_EQ(pays[0][u"amount"_s].toDouble(), c.paid);
            EXPECT_EQ(pays[0][u"patientId"_s].toDouble(), 50001.0);
            // The card's balance after the payment, as the card answered it.
            EXPECT_DOUBLE_EQ(form->PrepaidCardBalance, 15.00);
        } else {
            EXPECT_TRUE(pays.isEmpty());
        }
        const bool dispensed = c.shown == u"发药成功!"_s;
        EXPECT_EQ(RxValue(no, u"CFZT00 || '/' || case when KFPC00 is null then '-' else 'B' end"_sql),
            dispensed ? u"2/B"_s : u"0/-"_s);
        delete form;
        form = nullptr;
        testDb->Exec(u"update YF_MZCF00 set CFZT00 = '3' where CFLSH0 = :NO and CFZT00 = '0'"_sql, {{u"NO"_s, no}});
        Scenario(u"HisQrnYkt"_s, QJsonObject {{u"balances"_s, QJsonObject {{u"50001"_s, 20.0}}}});
        QFile::remove(folder.filePath(u"HisQrnYkt.state.json"_s));
    }
}

TEST_F(NarcoticRunTest, ARefusedCardPaymentIsShownAndRolledBackAndTheRunGoesOn)
{
    SysParam(u"YF_FKCFJZ_SFC"_s, u"N"_s);
    Account(10);
    Scenario(u"HisQrnYkt"_s,
        QJsonObject {{u"balances"_s, QJsonObject {{u"50001"_s, 20.0}}},
            {u"refuse"_s,
                QJsonObject {{u"code"_s, 3}, {u"message"_s, u"卡已挂失"_s}, {u"detail"_s, u"card lost"_s},
                    {u"functions"_s, QJsonArray {u"His_mst_pay"_s}}}}});
    AddNarcotic(u"T31P1"_s, {Line {.drug = 1003, .quantity = 1, .factor = 10, .ownShare = 15}});
    testDb->Exec(u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = 'T31P1'"_sql);
    Open();
    form->AvailableBalance = 10.00;
    form->PrepaidCardBalance = 5.00;
    prompter.PushButton(PromptButton::Ok);
    AnswerDispensed(false);

    form->TBtnAddClick();

    // The run goes on; the account, not credited, cannot take the prescription's 15.
    ASSERT_GE(prompter.Log().size(), 2u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_EQ(prompter.Log()[0].request.text, u"卡已挂失"_s);
    EXPECT_TRUE(prompter.Log()[1].request.text.contains(u"余额不足"_s)) << prompter.Log()[1].request.text.toStdString();
    EXPECT_EQ(Payments().size(), 1);
    EXPECT_DOUBLE_EQ(form->PrepaidCardBalance, 5.00);
    EXPECT_EQ(RxValue(u"T31P1"_s, u"CFZT00"_sql), u"0"_s);
    EXPECT_EQ(testDb->Scalar(u"select XJYE00::float8 || '/' || MSTYE0::float8 from SF_BRZHXX "
                             "where BRID00 = 50001 and JFLBID = '1'"_sql),
        u"10/0"_s);
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(NarcoticRunTest, TheServiceFeeJoinsTheTotalAndIsChargedWithTheFirstDispensing)
{
    SysParam(u"YF_FKCFJZ_SFC"_s, u"N"_s);
    PlantServiceFee(*testDb, 931001);
    testDb->Exec(u"update SF_BRZHXX set XJYE00 = 10 where BRID00 = 50001 and JFLBID = '1'"_sql);
    Account(10);

    // Refused: the run ends before any prescription (no card to pay it: nothing was summed).
    testDb->Exec(u"update SF_BRZHXX set XJYE00 = 0 where BRID00 = 50001 and JFLBID = '1'"_sql);
    AddNarcotic(u"T31F1"_s);
    Open();
    form->AvailableBalance = 10.00;
    form->PrepaidCardBalance = 0;
    form->TBtnAddClick();
    EXPECT_EQ(Shown().value(0), u"药事服务费失败，病人账户余额不足,无法扣费!"_s);
    EXPECT_EQ(Dispensed(u"T31F1"_s), u"1/-/-/-/-/0"_s);
    EXPECT_EQ(testDb->Scalar(u"select nvl(to_char(SFDJH0), '-') from YJ_YW0000 where YJDJH0 = 931001"_sql), u"-"_s);
    EXPECT_FALSE(connection->InTransaction());

    // 12 of the prescription, still to be charged, and 3 of the fee: the card pays what the account's 10
    // lacks, and the account pays both.
    testDb->Exec(u"update SF_BRZHXX set XJYE00 = 10 where BRID00 = 50001 and JFLBID = '1';"
                 "update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = 'T31F1'"_sql);
    delete form;
    form = nullptr;
    QFile::remove(folder.filePath(u"HisQrnYkt.state.json"_s));
    Open();
    form->AvailableBalance = 10.00;
    form->PrepaidCardBalance = 5.00;
    AnswerDispensed(false);
    form->TBtnAddClick();
    EXPECT_EQ(Shown().value(0), u"发药成功!"_s);
    ASSERT_EQ(Payments().size(), 1);
    EXPECT_DOUBLE_EQ(Payments()[0][u"amount"_s].toDouble(), 5.00);
    EXPECT_EQ(RxValue(u"T31F1"_s, u"CFZT00"_sql), u"2"_s);
    EXPECT_NE(testDb->Scalar(u"select nvl(to_char(SFDJH0), '-') from YJ_YW0000 where YJDJH0 = 931001"_sql), u"-"_s);
    EXPECT_EQ(
        testDb->Scalar(u"select XJYE00::float8 from SF_BRZHXX where BRID00 = 50001 and JFLBID = '1'"_sql), u"0"_s);
}

// Charged narcotic prescriptions whose registration holds an unpaid fee: the card pays what the account lacks
// for the pharmacy service fee, which the run charges; a TCM syndrome fee is none of this run's.
TEST_F(NarcoticRunTest, TheCardPaysTheServiceFeeOfChargedPrescriptions)
{
    SysParam(u"YF_FKCFJZ_SFC"_s, u"N"_s);
    testDb->Exec(
        u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values ('中医辩证论治费', '88', '辨证论治', '1')"_sql);
    struct Case
    {
        const char* name;
        int order;
        QString feeClass; // FJDJBZ, '8' the pharmacy service fee
        int item; // ZLXMID, 88 the TCM syndrome fee
        QList<double> cardPays;
        QString charged; // the order's charge after the run: "Y" charged, "N" not
        QString account; // after the run
        int patient = 50001;
        QString mark = u"0"_s; // MZZYBZ, '1' a stay's order
    };
    const Case cases[] = {
        {"the service fee", 923601, u"8"_s, 77, {10}, u"Y"_s, u"0"_s},
        {"a TCM syndrome fee", 923701, {}, 88, {}, u"N"_s, u"5"_s},
        {"a service order without the outpatient mark", 923801, u"8"_s, 77, {}, u"N"_s, u"5"_s, 50001, {}},
        // The stay of another patient bears the registration's id.
        {"another patient's stay order of the same id", 923901, u"8"_s, 77, {}, u"N"_s, u"5"_s, 50003, u"1"_s},
    };
    testDb->Exec(u"insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (50003, '1', 50) "
                 "on conflict (BRID00, JFLBID) do update set XJYE00 = 50"_sql);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Account(5);
        const QStringList numbers {u"T123N%1"_s.arg(++n), u"T123N%1"_s.arg(++n)};
        for (const QString& no : numbers)
            AddNarcotic(no);
        testDb->Exec(u"insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, FJDJBZ, ZLXMID, YJKSBH, KDKSBH, "
                     "KDYS00, XMZT00, KDRQ00, KDSJ00) values (:NO, :BRID00, 60001, nullif(:MZZYBZ, ''), :FJDJBZ, "
                     ":ITEM, 401, 101, 2001, 1, to_char(sysdate(), 'YYYYMMDD'), '08:00:00')"_sql,
            {{u"NO"_s, c.order}, {u"BRID00"_s, c.patient}, {u"MZZYBZ"_s, c.mark}, {u"FJDJBZ"_s, c.feeClass},
                {u"ITEM"_s, c.item}});
        testDb->Exec(u"insert into YJ_YWJJ00 (YJDJH0, XH0000, ZFJE00) values (:NO, 1, 15)"_sql, {{u"NO"_s, c.order}});
        QFile::remove(folder.filePath(u"HisQrnYkt.state.json"_s));
        Open();
        form->AvailableBalance = 5.00;
        form->PrepaidCardBalance = 20.00;
        AnswerDispensed(false);
        AnswerDispensed(false);

        form->TBtnAddClick();

        EXPECT_EQ(Shown().value(0), u"发药成功!"_s);
        QList<double> paid;
        for (const QJsonObject& pay : Payments()) {
            paid << pay[u"amount"_s].toDouble();
            EXPECT_EQ(testDb->Scalar(u"select JE0000::float8 from SF_YKTZF0 where ZFLSH0 = :ZFLSH0"_sql,
                          {{u"ZFLSH0"_s, pay[u"serial"_s].toString()}}),
                QString::number(pay[u"amount"_s].toDouble()));
        }
        EXPECT_EQ(paid, c.cardPays);
        for (const QString& no : numbers)
            EXPECT_EQ(RxValue(no, u"CFZT00"_sql), u"2"_s) << no.toStdString();
        EXPECT_EQ(testDb->Scalar(u"select case when nvl(SFDJH0, 0) = 0 then 'N' else 'Y' end from YJ_YW0000 "
                                 "where YJDJH0 = :NO"_sql,
                      {{u"NO"_s, c.order}}),
            c.charged);
        EXPECT_EQ(testDb->Scalar(u"select XJYE00::float8 from SF_BRZHXX where BRID00 = 50001 and JFLBID = '1'"_sql),
            c.account);
        EXPECT_EQ(
            testDb->Scalar(u"select XJYE00::float8 from SF_BRZHXX where BRID00 = 50003 and JFLBID = '1'"_sql), u"50"_s);
        delete form;
        form = nullptr;
    }
}

TEST_F(NarcoticRunTest, ASignerNotLoggedInEndsTheRunWithTheServiceFeeNeitherChargedNorLocked)
{
    PlantServiceFee(*testDb, 931101);
    testDb->Exec(
        u"update SF_BRZHXX set XJYE00 = 10 where BRID00 = 50001 and JFLBID = '1';"
        "insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values ('CA认证接口配置', 'CA_QYPYYMS', '1', '1')"_sql);
    AddNarcotic(u"T31G1"_s);
    Open();
    form->btnScan->show(); // the preparer 1002 has no certificate binding

    form->TBtnAddClick();
    FreeCAManager();

    ASSERT_FALSE(Shown().isEmpty());
    EXPECT_TRUE(Shown().value(0).contains(u"扫码登录"_s)) << Shown().value(0).toStdString();
    EXPECT_FALSE(Shown().contains(u"发药成功!"_s));
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Dispensed(u"T31G1"_s), u"1/-/-/-/-/0"_s);
    EXPECT_EQ(testDb->Scalar(u"select nvl(to_char(SFDJH0), '-') from YJ_YW0000 where YJDJH0 = 931101"_sql), u"-"_s);
    EXPECT_EQ(testDb->Scalar(u"select XJYE00 from SF_BRZHXX where BRID00 = 50001 and JFLBID = '1'"_sql), u"10"_s);
    // Another workstation takes the rows the charge had locked at once.
    for (const Sql held : {u"select 1 from YJ_YW0000 where YJDJH0 = 931101 for update nowait"_sql,
             u"select 1 from SF_BRZHXX where BRID00 = 50001 for update nowait"_sql,
             u"select 1 from YF_MZCF00 where CFLSH0 = 'T31G1' for update nowait"_sql})
        EXPECT_NO_THROW(testDb->Exec(held)) << held.Text().toStdString();
}

TEST_F(NarcoticRunTest, AFailingPrescriptionIsRolledBackWithItsBatchAndTheNextIsDispensed)
{
    AddNarcotic(u"T31X1"_s);
    AddNarcotic(u"T31X2"_s, {Line {.drug = 1001, .quantity = 1, .factor = 24}});
    AddNarcotic(u"T31X3"_s);
    SetStock(1001, 5);
    Open();
    AnswerDispensed(false);
    prompter.PushButton(PromptButton::Ok); // the error of the second
    AnswerDispensed(false);

    form->TBtnAddClick();

    const QString batch = RxValue(u"T31X1"_s, u"KFPC00"_sql);
    ASSERT_FALSE(batch.isEmpty());
    EXPECT_EQ(Dispensed(u"T31X1"_s), u"2/"_s + batch + u"/1001/1002/-/0"_s);
    EXPECT_EQ(Dispensed(u"T31X2"_s), u"1/-/-/-/-/0"_s);
    EXPECT_EQ(Dispensed(u"T31X3"_s), u"2/"_s + batch + u"/1001/1002/-/0"_s);
    EXPECT_DOUBLE_EQ(Stock(1001), 5);
    ASSERT_GE(prompter.Log().size(), 3u);
    EXPECT_EQ(prompter.Log()[2].request.kind, PromptKind::Error);
    EXPECT_TRUE(prompter.Log()[2].request.text.contains(u"库存不足"_s)) << prompter.Log()[2].request.text.toStdString();
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(NarcoticRunTest, DepositedLinesAreRecordedAndAFailedRecordEndsTheRun)
{
    SysParam(u"YS_ZSDSYSFJY"_s, u"Y"_s);
    AddNarcotic(u"T31D1"_s,
        {Line {.drug = 1003, .quantity = 3, .factor = 10, .deposit = 2, .depositDept = u"101"_s},
            Line {.drug = 1001, .quantity = 1, .factor = 24}});
    Open();
    AnswerDispensed(false);

    form->TBtnAddClick();

    EXPECT_EQ(RxValue(u"T31D1"_s, u"CFZT00"_sql), u"2"_s);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_KSJY00 h join YF_KSJYMX l on l.JYDH00 = h.JYDH00 "
                             "where h.BQBMBH = 101 and h.YFBMBH = 401 and h.JYZT00 = '1' and h.QRR000 = 1001 "
                             "and l.YPNM00 = 1003 and l.JCSL00 = 2 and l.SYJCSL = 20"_sql),
        u"1"_s);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_KSJYMX l join YF_KSJY00 h on h.JYDH00 = l.JYDH00 "
                             "where h.BQBMBH = 101"_sql),
        u"1"_s);

    // The deposit numbers cannot be drawn: the run ends at the first prescription, nothing of it kept.
    delete form;
    form = nullptr;
    AddNarcotic(u"T31D2"_s, {Line {.drug = 1003, .quantity = 1, .factor = 10, .deposit = 1, .depositDept = u"101"_s}});
    AddNarcotic(u"T31D3"_s);
    testDb->Exec(u"alter sequence SQ_YF_KSJY00_JYDH00 rename to SQ_YF_KSJY00_AWAY"_sql);
    Open();
    form->TBtnAddClick();
    testDb->Exec(u"alter sequence SQ_YF_KSJY00_AWAY rename to SQ_YF_KSJY00_JYDH00"_sql);
    EXPECT_EQ(Shown().value(0), u"插入寄存表时出错."_s);
    EXPECT_EQ(Dispensed(u"T31D2"_s), u"1/-/-/-/-/0"_s);
    EXPECT_EQ(Dispensed(u"T31D3"_s), u"1/-/-/-/-/0"_s);
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(NarcoticRunTest, TheCardIsCheckedAsItWasReadUnlessTheHealthCardGaveAnOrder)
{
    struct Case
    {
        const char* name;
        QString order; // of the health card read that found the patient
        QString readKind;
        int cardPatient; // whose card the reader or the platform now gives
        bool dispensed;
        int healthCardReads;
    };
    const Case cases[] = {
        {"health card with an order: no checks", u"ORD-31"_s, u"2"_s, 50002, true, 0},
        {"health card without an order, same patient", {}, u"2"_s, 50001, true, 1},
        {"health card without an order, another patient", {}, u"2"_s, 50002, false, 1},
        {"physical card, same patient", {}, u"1"_s, 50001, true, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString no = u"T31H%1"_s.arg(++n);
        // Uncharged: only a patient found by card may take it.
        AddNarcotic(no);
        testDb->Exec(u"update YF_MZCF00 set CFZT00 = '0', JZRQ00 = null where CFLSH0 = :NO"_sql, {{u"NO"_s, no}});
        if (c.readKind == u"2"_s)
            HealthCardOf(c.cardPatient, {});
        else
            CardInReader(c.cardPatient);
        Open();
        form->CardWasRead = true;
        form->ReadMode = 3;
        form->ReadKind = c.readKind;
        HealthCardOrderNo = c.order;
        AnswerDispensed(false);

        form->TBtnAddClick();

        EXPECT_EQ(RxValue(no, u"CFZT00"_sql), c.dispensed ? u"2"_s : u"0"_s);
        if (!c.dispensed) {
            EXPECT_EQ(Shown().value(0), u"发药病人与卡病人不一致,请重新读卡!"_s);
        }
        EXPECT_EQ(Calls(u"HisQrnReadCard"_s).size(), c.healthCardReads);
        EXPECT_EQ(RxValue(no, u"nvl(to_char(KFPC00), '-')"_sql) == u"-"_s, !c.dispensed);
        delete form;
        form = nullptr;
        HealthCardOrderNo.clear();
        testDb->Exec(u"update YF_MZCF00 set CFZT00 = '3' where CFLSH0 = :NO and CFZT00 = '0'"_sql, {{u"NO"_s, no}});
    }
}

// The window's own road: the patient found by his card, F3, the card read again by the run.
class NarcoticRunByCardTest : public MZDMCFFYSuite
{
};

TEST_F(NarcoticRunByCardTest, F3AfterACardReadDispensesOnlyWhileTheSameCardIsInTheReader)
{
    Patient(93101, u"赵三"_s);
    OpenNarcotic();
    ReadDemoCard();
    const QStringList listed = NarcoticListed();
    ASSERT_TRUE(listed.contains(u"0000005601"_s));
    dmForm->IEdt_pfr->setText(u"李配药"_s);
    dmForm->IEdt_pfr->ResultValues = {u"李配药"_s, u"1002"_s};
    const auto states = [&] {
        QStringList values;
        for (const QString& no : listed)
            values << testDb
                          ->Scalar(u"select CFZT00 || nvl(to_char(KFPC00), '-') from YF_MZCF00 where CFLSH0 = :NO"_sql,
                              {{u"NO"_s, no}})
                          .left(2);
        return values;
    };

    // Another patient's card now: nothing is written.
    CardInReader(u"C93101"_s);
    prompter.Reset();
    PressNarcoticKey(Qt::Key_F3);
    EXPECT_EQ(Shown().value(0), u"发药病人与卡病人不一致,请重新读卡!"_s);
    for (const QString& state : states())
        EXPECT_EQ(state, u"1-"_s);

    // His own card again: every listed prescription is dispensed.
    CardInReader(u"C50001"_s, u"0000050001"_s);
    prompter.Reset();
    for (int i = 0; i < int(listed.size()); ++i) {
        prompter.PushButton(PromptButton::Ok);
        prompter.PushButton(PromptButton::No);
    }
    PressNarcoticKey(Qt::Key_F3);
    for (const QString& state : states())
        EXPECT_EQ(state.left(1), u"2"_s);
    EXPECT_EQ(Shown().count(u"发药成功!"_s), listed.size());
    EXPECT_FALSE(connection->InTransaction());
}

} // namespace
