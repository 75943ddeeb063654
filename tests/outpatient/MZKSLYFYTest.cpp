// The department collection dispensing window on the demo pharmacy 401: the look-ups and what they list,
// the checks of the run (each writing nothing), the run with its prints, failures, queue state, deposit and
// payment, the review, the herbal service fee and the special-disease notice.

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "GatewaySuite.h"
#include "InputEditBDE.h"
#include "StockFixture.h"
#include "UnitYF_CFTHJM.h"
#include "UnitYF_MZKSLYFY.h"
#include "UserMessage.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPrescriptionWrites.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHash>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

class MZKSLYFYTest : public GatewaySuite
{
protected:
    void SetUp() override
    {
        // The base comes first, and LoadSettings only after the three card reader entries, since
        // it is what takes them over. Port 1 and kind SLE4442 have to agree with the card that
        // ReadCard puts into the reader.
        GatewaySuite::SetUp();
        Setting(u"ICK"_s, u"COM"_s, u"1;"_s);
        Setting(u"ICK"_s, u"ICKJ"_s, u"M1;"_s);
        Setting(u"ICK"_s, u"BRKL"_s, u"SLE4442;"_s);
        LoadSettings();
        CurDeptName = u"门诊药房"_s;
        // The neutral site code that most of the tests run with. The cases for codes 17 and 2 set
        // their own.
        OralSlipPrintStyle = u"0"_s;
        PrintMode = u"P"_s;
    }
    void TearDown() override
    {
        // The pointer is a QPointer and turns null when its window is deleted, so a test that
        // already closed its window is not deleted twice here.
        delete form.data();
        GatewaySuite::TearDown();
    }

    void SysParam(const QString& name, const QString& value)
    {
        // The parameter takes effect only through the new context, so both steps belong together.
        // A value set after Open reaches the checks that read the context during the run.
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }
    TfrmYF_MZKSLYFY* Open()
    {
        // Does not delete an earlier window; a test that opens several deletes the previous one
        // itself.
        form = CreateForm<TfrmYF_MZKSLYFY>();
        form->resize(1200, 800);
        form->show();
        return form;
    }
    void ReadCard(const QString& cardNo, const QString& internalNo)
    {
        // Places one card in the simulated reader and then reads it. The scenario stays in force
        // afterwards, so a later check against the card in the reader sees the same card until
        // another scenario replaces it.
        Scenario(u"ICK_IO"_s,
            {{u"cards"_s,
                QJsonArray {QJsonObject {{u"port"_s, 1}, {u"kind"_s, u"SLE4442"_s}, {u"code"_s, 0},
                    {u"number"_s, cardNo}, {u"second"_s, internalNo}}}}});
        form->TBtnReadCardClick();
    }
    void TypeRegistration(const QString& number)
    {
        form->edt_GHH->setText(number);
        form->edt_GHHEnter();
    }
    // The listed prescriptions with their check marks, "number:mark".
    QStringList Listed() const
    {
        // Reads by row index and leaves the cursor where it is, so the current row and its lines
        // do not change. A closed list gives an empty result.
        QStringList rows;
        Query* q = form->QueryMZCF;
        if (!q->Active())
            return rows;
        for (int r = 0; r < q->RecordCount(); ++r)
            rows << q->AsStringAt(r, q->FieldIndex(u"CFLSH0"_s)) + u":"_s + q->AsStringAt(r, q->FieldIndex(u"NX"_s));
        return rows;
    }
    void Tick(const QStringList& numbers)
    {
        // Every row is set, to 'Y' or to 'N'. Unticking matters because a look-up by typed number
        // lists its prescriptions already ticked. The cursor ends on the first row, which is the
        // highest number.
        Query* q = form->QueryMZCF;
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            q->FieldByName(u"NX"_s).SetAsString(
                numbers.contains(q->FieldByName(u"CFLSH0"_s).AsString()) ? u"Y"_s : u"N"_s);
            q->Post();
        }
        q->First();
    }
    void ChoosePreparer()
    {
        // The text and the result values are set together, as a choice from the list would leave
        // them. The second value, 1002, is the number expected later as PFR000.
        form->IEdt_pfr->setText(u"李调剂"_s);
        form->IEdt_pfr->ResultValues = {u"李调剂"_s, u"1002"_s};
    }
    QStringList Reports() const
    {
        // One string for each print call, the report number followed by its parameters, for
        // example "1 P|T32R1B|...". The first parameter is the print mode set in SetUp.
        QStringList requests;
        for (const QJsonObject& call : Calls(u"DLL_MZPY_PRNT"_s))
            requests << QString::number(call.value(u"report"_s).toInt()) + u" "_s + call.value(u"params"_s).toString();
        return requests;
    }
    QString RxValue(const QString& no, const Sql& column) const
    {
        // The column is an SQL expression pasted into the statement, which lets a test join
        // several values in one comparison; the number is bound. It is read on the suite's own
        // connection, so only committed changes show.
        return testDb->Scalar(
            u"select "_sql + column + u" from YF_MZCF00 where CFLSH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, no}});
    }

    // A patient with an active card "C" + id and a registration "GH" + id of today.
    void Patient(int id)
    {
        // All keys derive from the id: 93201 gives case number BL93201, registration GH93201 and
        // card C93201. The card's three number columns hold the same value, which is why the tests
        // pass one number twice to ReadCard.
        const QVariantMap p {{u"ID"_s, id}, {u"BL"_s, QString(u"BL"_s + QString::number(id))},
            {u"GHH"_s, QString(u"GH"_s + QString::number(id))}, {u"CARD"_s, QString(u"C"_s + QString::number(id))}};
        testDb->Exec(u"insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00) "
                     "values (:ID, :BL, '科领', '1', '19900101', '1')"_sql,
            p);
        testDb->Exec(
            u"insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00, "
            "YBZXLB, THBZ00, GHKS00, GHY000, GHRQ00, GHSJ00, GHYXTS) values (:ID, :GHH, :ID, :BL, '科领', '1', "
            "'19900101', '1', 0, '0', '0', 102, 1001, to_char(sysdate(), 'yyyymmdd'), '08:00:00', 3)"_sql,
            p);
        testDb->Exec(
            u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) values (:CARD, :CARD, :CARD, :ID, '1')"_sql,
            p);
    }
    struct Rx
    {
        QString no;
        int patient;
        QString state = u"1"_s;
        int drug = 1001;
        double quantity = 1;
        // Above 0 the line also names department 102 as the one keeping the deposit. At 0 that
        // column stays null.
        double deposit = 0; // JYSL00 for 门诊外科
        QString remark {}; // BZ0000
    };
    // Committed, as the charging side leaves it: a department collection prescription of today.
    void AddRx(const Rx& rx)
    {
        // The header total is fixed at 12 and does not follow the quantity: with quantity 2 the
        // line amounts to 24 while the header still says 12. The dispensing date is a far future
        // one, so a test that needs a prescription dispensed today must set it afterwards.
        testDb->Exec(u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSXM00, "
                     "GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, SRRQ00, SRSJ00, JZRQ00, FYRQ00, CZY000, "
                     "DYCS00, SFKSLY, LYKS00, BZ0000) values (:NO, 401, :ID, :GHH, :ID, '科领', '1', '19900101', "
                     "'吴医生', 102, '0', '0', '2', :ZT, 'Y', 12, to_char(sysdate(), 'yyyymmdd'), '09:00:00', "
                     "to_char(sysdate(), 'yyyymmdd'), '20991231', 2001, 0, 'Y', 102, :BZ)"_sql,
            {{u"NO"_s, rx.no}, {u"ID"_s, rx.patient}, {u"GHH"_s, QString(u"GH"_s + QString::number(rx.patient))},
                {u"ZT"_s, rx.state}, {u"BZ"_s, rx.remark}});
        testDb->Exec(
            u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000, "
            "CSL000, JLDW00, YBLB00, SFZBY0, CXBZ00, ZFJE00, JYSL00, JYKS00) select "
            "nextval('SQ_YS_CFMX00_CFID00'), :NO, YPNM00, YPMC00, YPGG00, 12, :Q, '盒', 24, 2, JLDW00, '7', 'N', "
            "'Z', 12, :JY, cast(nullif(:JYKS, '') as numeric) from BM_YD0000 where YPNM00 = :YP"_sql,
            {{u"NO"_s, rx.no}, {u"Q"_s, rx.quantity}, {u"JY"_s, rx.deposit},
                {u"JYKS"_s, rx.deposit > 0 ? u"102"_s : QString()}, {u"YP"_s, rx.drug}});
    }
    void SetStock(int drug, double quantity) { SetPharmacyStock(*testDb, 401, drug, quantity); }
    // The patient's prescriptions listed by his registration number, the given ones ticked, a preparer chosen,
    // the prompts and the stand-ins' records emptied.
    void OpenPatient(int patient, const QStringList& ticked)
    {
        // The order matters. The rows can be ticked only once the look-up has listed them, and the
        // records are cleared last so that the look-up's own prompts and calls are not counted.
        // Answers for the run are therefore pushed after this call.
        Open();
        TypeRegistration(u"GH"_s + QString::number(patient));
        Tick(ticked);
        ChoosePreparer();
        prompter.Reset();
        for (const QString& standin : {u"HisQrnYkt"_s, u"DLL_MZPY_PRNT"_s})
            QFile::remove(folder.filePath(standin + u".calls.jsonl"_s));
    }

    QPointer<TfrmYF_MZKSLYFY> form;
};

TEST_F(MZKSLYFYTest, LookUpsListTheDepartmentCollectionPrescriptionsOfThePatient)
{
    Open();

    ReadCard(u"C50002"_s, u"0000050002"_s);
    // 陈二's ordinary prescription 0000000006 is not one of them; the dispensed one waits for "已发药".
    EXPECT_EQ(Listed(), (QStringList {u"0000005302:N"_s, u"0000005301:N"_s}));
    // The name is followed by a blank so that a longer name starting the same way would not pass.
    EXPECT_TRUE(form->EdtBRXX->text().startsWith(u"陈二 "_s)) << form->EdtBRXX->text().toStdString();
    EXPECT_TRUE(form->EdtBRXX->text().contains(u"可用余额:"_s)) << form->EdtBRXX->text().toStdString();

    delete form.data();
    Open();
    TypeRegistration(u"MZ0000060002"_s);
    // The same two prescriptions as after the card read, but ticked: a typed number preselects its
    // prescriptions, a card leaves the choice to the user.
    EXPECT_EQ(Listed(), (QStringList {u"0000005302:Y"_s, u"0000005301:Y"_s}));
    EXPECT_TRUE(form->EdtBRXX->text().contains(u" 余额:0 "_s)) << form->EdtBRXX->text().toStdString();
    EXPECT_EQ(form->QueryCFMX->RecordCount(), 1);

    // Dispensed today here, yesterday here, and today by another pharmacy: only the first is listed.
    testDb->Exec(
        u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, GHKS00, CFXZ00, CFZT00, "
        "SRRQ00, JZRQ00, FYRQ00, CZY000, SFKSLY) values "
        "('T32Y1', 401, 60002, 'MZ0000060002', 50002, '陈二', 102, '0', '2', to_char(sysdate() - interval '1 day', "
        "'yyyymmdd'), to_char(sysdate() - interval '1 day', 'yyyymmdd'), to_char(sysdate() - interval '1 day', "
        "'yyyymmdd'), 2001, 'Y'),"
        "('T32Y2', 402, 60002, 'MZ0000060002', 50002, '陈二', 102, '0', '2', to_char(sysdate(), 'yyyymmdd'), "
        "to_char(sysdate(), 'yyyymmdd'), to_char(sysdate(), 'yyyymmdd'), 2001, 'Y')"_sql);
    // The start date goes back three days, and the prescription dispensed here yesterday is still
    // left out, so the wider period does not bring it in.
    form->StartDate_KF->setDate(form->StartDate_KF->date().addDays(-3));
    form->CheBYFY->click();
    EXPECT_EQ(form->LabelCFRQ->text(), u"发药日期"_s);
    EXPECT_EQ(Listed(), QStringList {u"0000005303:N"_s});

    prompter.Reset();
    TypeRegistration(u"NO-SUCH-GH"_s);
    EXPECT_EQ(Shown(), QStringList {u"挂号号不存在！"_s});
    // A number that is not found leaves the list as it was, with the previous patient's row still
    // shown.
    EXPECT_EQ(Listed(), QStringList {u"0000005303:N"_s});
}

// The lists show states and insurance classes in words and amounts in cents.
TEST_F(MZKSLYFYTest, TheListsShowCodesInWordsAndAmountsInCents)
{
    Open();
    TypeRegistration(u"MZ0000060002"_s);
    ASSERT_EQ(form->QueryMZCF->RecordCount(), 2);
    const QHash<QString, QString> states {
        {u"0"_s, u"未记账"_s}, {u"1"_s, u"已记账"_s}, {u"2"_s, u"已发药"_s}, {u"4"_s, u"未审核"_s}};
    // Exactly two decimals are required: "12.00" passes, "12" and "12.0" do not.
    const QRegularExpression cents(u"^-?[0-9]+\\.[0-9]{2}$"_s);
    for (int r = 0; r < form->QueryMZCF->RecordCount(); ++r) {
        const QString code = form->QueryMZCF->AsStringAt(r, form->QueryMZCF->FieldIndex(u"CFZT00"_s));
        // A state outside the table gives an empty expected text, so a new code shown in the list
        // would be noticed here.
        EXPECT_EQ(form->dbgMZCF->CellText(r, form->dbgMZCF->ColumnIndexOfField(u"CFZT00"_s)), states.value(code))
            << code.toStdString();
        const QString amount = form->dbgMZCF->CellText(r, form->dbgMZCF->ColumnIndexOfField(u"CFZJE0"_s));
        EXPECT_TRUE(cents.match(amount).hasMatch()) << amount.toStdString();
    }
    const QHash<QString, QString> classes {
        {u"4"_s, u"甲类"_s}, {u"5"_s, u"乙类"_s}, {u"6"_s, u"民族"_s}, {u"7"_s, u"非医保"_s}};
    // Without this the loop below could pass with no line looked at.
    ASSERT_GT(form->QueryCFMX->RecordCount(), 0);
    for (int r = 0; r < form->QueryCFMX->RecordCount(); ++r) {
        const QString code = form->QueryCFMX->AsStringAt(r, form->QueryCFMX->FieldIndex(u"YBLB00"_s));
        if (classes.contains(code)) {
            EXPECT_EQ(
                form->DBGridEh1->CellText(r, form->DBGridEh1->ColumnIndexOfField(u"YBLB00"_s)), classes.value(code));
        }
        const QString amount = form->DBGridEh1->CellText(r, form->DBGridEh1->ColumnIndexOfField(u"C_YPJE"_s));
        EXPECT_TRUE(amount.isEmpty() || cents.match(amount).hasMatch()) << amount.toStdString();
    }
}

TEST_F(MZKSLYFYTest, ACardReadOfAPatientDispensedTodayShowsItAndLeavesTheListsClosed)
{
    Patient(93201);
    AddRx({.no = u"T32D1"_s, .patient = 93201, .state = u"2"_s});
    // AddRx writes a dispensing date far in the future, so the state '2' alone would not make it a
    // prescription dispensed today.
    testDb->Exec(u"update YF_MZCF00 set FYRQ00 = to_char(sysdate(), 'yyyymmdd') where CFLSH0 = 'T32D1'"_sql);
    Open();

    ReadCard(u"C93201"_s, u"C93201"_s);

    EXPECT_TRUE(Shown().contains(u"患者:科领  在本药房已发药！"_s)) << Shown().join(u'|').toStdString();
    // Closed, not merely empty, and the buttons for dispensing and printing stay disabled, so
    // nothing can be started for this patient.
    EXPECT_FALSE(form->QueryMZCF->Active());
    EXPECT_FALSE(form->TBtnAdd->isEnabled());
    EXPECT_FALSE(form->TBtnPrint->isEnabled());
}

TEST_F(MZKSLYFYTest, EveryCheckOfTheRunStopsBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* name;
        // Runs after the window has listed and ticked both prescriptions, so each case changes the
        // situation between the look-up and the run. Where it spoils a prescription it spoils B
        // alone, and A must stay undispensed too.
        std::function<void(const QString& a, const QString& b)> arrange;
        QString text;
    };
    const QList<Case> cases {
        {"no preparer", [this](const QString&, const QString&) { form->IEdt_pfr->clear(); }, u"请选择一个配药人！"_s},
        {"card of another patient",
            [this](const QString&, const QString&) {
                // The patient was found by a typed number, so the mode is switched by hand to make
                // the run compare the card. The reader then holds a card of someone else.
                form->LookupMode = TfrmYF_MZKSLYFY::TLookupMode::CardRead;
                Scenario(u"ICK_IO"_s,
                    {{u"cards"_s,
                        QJsonArray {QJsonObject {{u"port"_s, 1}, {u"kind"_s, u"SLE4442"_s}, {u"code"_s, 0},
                            {u"number"_s, u"C50001"_s}, {u"second"_s, u"0000050001"_s}}}}});
            },
            u"发药病人与卡病人不一致,请重新读卡!"_s},
        {"priced and found by a typed number",
            [](const QString&, const QString& b) {
                // B is listed as charged and is '0' again only in the database, so the run has to
                // look at the stored state and not at the loaded row.
                testDb->Exec(u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = :B"_sql, {{u"B"_s, b}});
            },
            u"非读卡发药,请先到收费处记账"_s},
        {"dispensed meanwhile",
            [](const QString&, const QString& b) {
                testDb->Exec(u"update YF_MZCF00 set CFZT00 = '2' where CFLSH0 = :B"_sql, {{u"B"_s, b}});
            },
            u"已发药处方无法再发药!"_s},
        {"expired under site code 17",
            [](const QString&, const QString& b) {
                OralSlipPrintStyle = u"17"_s;
                testDb->Exec(u"update YF_MZCF00 set BZ0000 = '过期*' where CFLSH0 = :B"_sql, {{u"B"_s, b}});
            },
            u"该处方已过期无法发药!"_s},
        {"no checker typed", [this](const QString&, const QString&) { SysParam(u"YF_CFFYSFSH"_s, u"M"_s); },
            u"复核人不能为空！"_s},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter keeps the cases apart: the first takes patient 93211 with T32C1A and T32C1B,
        // the second 93212 with T32C2A and T32C2B.
        const int patient = 93210 + ++n;
        Patient(patient);
        const QString a = u"T32C%1A"_s.arg(n), b = u"T32C%1B"_s.arg(n);
        AddRx({.no = a, .patient = patient});
        AddRx({.no = b, .patient = patient});
        OpenPatient(patient, {a, b});
        c.arrange(a, b);

        form->DispensePrescriptions();

        EXPECT_EQ(Shown().value(0), c.text);
        for (const QString& no : {a, b})
            EXPECT_EQ(
                RxValue(no, u"nvl(to_char(KFPC00), '-') || nvl(to_char(FHR000), '-') || CFZT00 || DYCS00"_sql).left(2),
                u"--"_s)
                << no.toStdString();
        // Asked of A alone, because one case sets B to '2' itself.
        EXPECT_NE(RxValue(a, u"CFZT00"_sql), u"2"_s);
        EXPECT_TRUE(Reports().isEmpty());
        delete form.data();
        // System parameters and site code are put back, or the expiry rule of code 17 and the
        // demand for a checker would reach into the next case.
        host.sysParams.clear();
        HostContext = host.Context();
        OralSlipPrintStyle = u"0"_s;
    }
}

TEST_F(MZKSLYFYTest, TwoTickedAreDispensedInOneBatchPrintedCountedAndSummed)
{
    struct Case
    {
        PromptButton print;
        // The expected print count DYCS00: it goes up when the user agrees to print and stays 0
        // otherwise, while the dispensing itself is the same in both cases.
        int counted;
    };
    const Case cases[] = {{PromptButton::Yes, 1}, {PromptButton::No, 0}};
    int n = 0;
    for (const Case& c : cases) {
        const int patient = 93220 + ++n;
        SCOPED_TRACE(patient);
        Patient(patient);
        // The third prescription is listed but not ticked, and must come out of the run in state
        // '1' without a batch.
        const QString a = u"T32R%1A"_s.arg(n), b = u"T32R%1B"_s.arg(n), other = u"T32R%1C"_s.arg(n);
        for (const QString& no : {a, b, other})
            AddRx({.no = no, .patient = patient});
        OpenPatient(patient, {a, b});
        prompter.PushButton(c.print);

        form->DispensePrescriptions();

        EXPECT_EQ(prompter.Log().at(0).request.text, u"是否打印处方?"_s);
        EXPECT_TRUE(Shown().contains(u"发药成功!"_s)) << Shown().join(u'|').toStdString();
        // Read by the suite's own connection, not the window's.
        const QString batch = RxValue(a, u"KFPC00"_sql);
        EXPECT_FALSE(batch.isEmpty());
        // State, batch, dispenser, preparer and print count in one string, for example
        // "2/<batch>/1001/1002/1". Comparing both with the batch read from A shows that they share
        // it.
        for (const QString& no : {a, b})
            EXPECT_EQ(RxValue(no, u"CFZT00 || '/' || KFPC00 || '/' || FYR000 || '/' || PFR000 || '/' || DYCS00"_sql),
                u"2/"_s + batch + u"/1001/1002/"_s + QString::number(c.counted));
        EXPECT_EQ(RxValue(other, u"CFZT00 || nvl(to_char(KFPC00), '-')"_sql), u"1-"_s);
        const QStringList reports = Reports();
        if (c.counted) {
            // One slip for each prescription and one summary. The slips follow the list, which
            // runs in descending number, so B is printed before A; the summary is report 10 and
            // comes last.
            ASSERT_EQ(reports.size(), 3) << reports.join(u'\n').toStdString();
            EXPECT_TRUE(reports[0].startsWith(u"1 P|"_s + b + u"|"_s)) << reports[0].toStdString();
            EXPECT_TRUE(reports[1].startsWith(u"1 P|"_s + a + u"|"_s)) << reports[1].toStdString();
            EXPECT_TRUE(reports[2].startsWith(u"10 P|"_s)) << reports[2].toStdString();
        } else {
            EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        }
        EXPECT_FALSE(connection->InTransaction());
        delete form.data();
    }
}

TEST_F(MZKSLYFYTest, APrescriptionFailingInTheProcedureLeavesTheOthersDispensedAndTheSummaryFollows)
{
    Patient(93231);
    AddRx({.no = u"T32F1"_s, .patient = 93231});
    AddRx({.no = u"T32F2"_s, .patient = 93231, .drug = 1002});
    // With no stock of drug 1002 the procedure refuses T32F2, while T32F1 uses drug 1001 and is
    // not affected.
    SetStock(1002, 0);
    OpenPatient(93231, {u"T32F1"_s, u"T32F2"_s});
    prompter.PushButton(PromptButton::Yes);

    form->DispensePrescriptions();

    // The list runs in descending number: the failing one comes first.
    ASSERT_GE(prompter.Log().size(), 3u);
    // Entry 0 of the log is the print question, so the error is entry 1 and the success message
    // entry 2.
    EXPECT_EQ(prompter.Log()[1].request.kind, PromptKind::Error);
    EXPECT_TRUE(ExtractUserMessage(prompter.Log()[1].request.text).endsWith(u"库存不足!"_s))
        << prompter.Log()[1].request.text.toStdString();
    EXPECT_EQ(prompter.Log()[2].request.text, u"发药成功!"_s);
    EXPECT_EQ(RxValue(u"T32F1"_s, u"CFZT00"_sql), u"2"_s);
    // The failed prescription keeps its state and has no batch number either: the batch written
    // for it went back together with the dispensing.
    EXPECT_EQ(RxValue(u"T32F2"_s, u"CFZT00 || nvl(to_char(KFPC00), '-')"_sql), u"1-"_s);
    const QStringList reports = Reports();
    // Two reports, the slip of T32F1 and the summary. The failed prescription is not printed, and
    // its failure does not hold back the summary.
    ASSERT_EQ(reports.size(), 2) << reports.join(u'\n').toStdString();
    EXPECT_TRUE(reports[1].startsWith(u"10 "_s)) << reports[1].toStdString();
}

TEST_F(MZKSLYFYTest, APrintedQueueStateAnsweredNoEndsTheRunAtOnce)
{
    Patient(93241);
    AddRx({.no = u"T32Q1"_s, .patient = 93241});
    // The queue entry with state '1' is what brings up the second question of the run.
    testDb->Exec(
        u"insert into YF_CFDL00 (CFLSH0, YFBMBH, BRID00, FYDLXH, ZT0000) values ('T32Q1', 401, 93241, 1, '1')"_sql);
    OpenPatient(93241, {u"T32Q1"_s});
    // The answers are taken in the order pushed: Yes is for the print question, No for the queue
    // question.
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::No);

    form->DispensePrescriptions();

    EXPECT_EQ(Shown(), (QStringList {u"是否打印处方?"_s, u"该处方是已打印的状态,允许继续发药?"_s}));
    EXPECT_EQ(RxValue(u"T32Q1"_s, u"CFZT00 || nvl(to_char(KFPC00), '-')"_sql), u"1-"_s);
    EXPECT_TRUE(Reports().isEmpty());
}

TEST_F(MZKSLYFYTest, ADepositedLineWritesAConfirmedDepositOnlyWhenDepositsAreOn)
{
    const QString cases[] = {u"Y"_s, u"N"_s};
    int n = 0;
    for (const QString& on : cases) {
        SCOPED_TRACE(on.toStdString());
        const int patient = 93250 + ++n;
        const QString no = u"T32J%1"_s.arg(n);
        Patient(patient);
        // Two boxes prescribed and one of them left on deposit, so the deposited amount can be
        // told from the prescribed one.
        AddRx({.no = no, .patient = patient, .quantity = 2, .deposit = 1});
        SysParam(u"YS_ZSDSYSFJY"_s, on);
        OpenPatient(patient, {no});
        // Counted before the run because the table may already hold deposits. With the parameter
        // off, the number must not change.
        const int before = testDb->Scalar(u"select count(*) from YF_KSJY00"_sql).toInt();

        form->DispensePrescriptions();

        EXPECT_EQ(RxValue(no, u"CFZT00"_sql), u"2"_s);
        if (on == u"Y"_s) {
            // Type and state of the newest deposit give "01", followed by department 102, operator
            // 1001 and pharmacy 401.
            EXPECT_EQ(testDb->Scalar(u"select JYLXBH || JYZT00 || '/' || BQBMBH || '/' || QRR000 || '/' || YFBMBH "
                                     "from YF_KSJY00 order by JYDH00 desc limit 1"_sql),
                u"01/102/1001/401"_s);
            // One box on deposit, and 24 in the smaller unit, which matches the 24 per box that
            // AddRx stores in ZHL000.
            EXPECT_EQ(testDb->Scalar(u"select JCSL00 || '/' || SYJCSL from YF_KSJYMX where JYDH00 = "
                                     "(select max(JYDH00) from YF_KSJY00)"_sql),
                u"1/24"_s);
        } else {
            EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_KSJY00"_sql).toInt(), before);
        }
        delete form.data();
    }
}

TEST_F(MZKSLYFYTest, ADepositThatCannotBeWrittenStopsTheRunSayingWhatWasDispensedBeforeIt)
{
    Patient(93297);
    // The list runs in descending number: T32W2 first, then T32W1 with its deposit.
    AddRx({.no = u"T32W1"_s, .patient = 93297, .quantity = 2, .deposit = 1});
    AddRx({.no = u"T32W2"_s, .patient = 93297});
    SysParam(u"YS_ZSDSYSFJY"_s, u"Y"_s);
    // The failure is raised at the deposit's detail row, late in the prescription's work, so the
    // batch and the deposit header written before it have to be undone as well.
    testDb->Exec(u"create or replace function t32_no_deposit() returns trigger language plpgsql as $$ "
                 "begin raise exception 't32_no_deposit:写入失败!*'; end $$;"
                 "create trigger t32_no_deposit before insert on YF_KSJYMX for each row "
                 "execute function t32_no_deposit()"_sql);
    OpenPatient(93297, {u"T32W1"_s, u"T32W2"_s});
    prompter.PushButton(PromptButton::No);

    form->DispensePrescriptions();
    // Dropped before the checks, so that a failing one cannot leave the trigger behind for the
    // following tests.
    testDb->Exec(u"drop trigger t32_no_deposit on YF_KSJYMX"_sql);

    // The message counts what was finished before the stop: T32W2 comes first and is dispensed,
    // which makes one, and T32W1 is named as the one that failed. No success message follows.
    EXPECT_EQ(Shown(), (QStringList {u"是否打印处方?"_s, u"已发药1张处方,处方T32W1发药失败:插入寄存表时出错."_s}));
    EXPECT_EQ(RxValue(u"T32W2"_s, u"CFZT00"_sql), u"2"_s);
    EXPECT_EQ(RxValue(u"T32W1"_s, u"CFZT00 || nvl(to_char(KFPC00), '-')"_sql), u"1-"_s);
    EXPECT_FALSE(connection->InTransaction());
    // With nowait the statement fails at once if another connection still holds a lock on these
    // rows, so it shows that the window kept none after the stop.
    EXPECT_NO_THROW(testDb->Exec(u"select 1 from YF_MZCF00 where BRID00 = 93297 for update nowait"_sql));
}

// One prescription of the run without its window: batch, checker, deposit and dispensing committed
// together, or with the deposit refused nothing of it kept and false answered.
TEST_F(MZKSLYFYTest, TheServiceDispensesOneWithBatchCheckerAndDepositOrKeepsNothing)
{
    Patient(93298);
    AddRx({.no = u"T34G1"_s, .patient = 93298, .quantity = 2, .deposit = 1});
    AddRx({.no = u"T34G2"_s, .patient = 93298, .quantity = 2, .deposit = 1});
    // Batch and checker are given by the caller here, so values the window would not have
    // produced, such as batch 77001, can be found again in the stored row.
    const TCollectedDispensing first {.No = u"T34G1"_s,
        .Batch = u"77001"_s,
        .Checker = u"1003"_s,
        .RecordDeposit = true,
        .Dispenser = 1001,
        .Conversion = u"N"_s,
        .Preparer = u"1002"_s};
    EXPECT_TRUE(DispenseCollectedPrescription(first));
    EXPECT_EQ(RxValue(u"T34G1"_s, u"CFZT00 || '/' || KFPC00 || '/' || FHR000"_sql), u"2/77001/1003"_s);
    EXPECT_EQ(testDb->Scalar(u"select JCSL00 || '/' || SYJCSL from YF_KSJYMX where JYDH00 = "
                             "(select max(JYDH00) from YF_KSJY00)"_sql),
        u"1/24"_s);
    EXPECT_FALSE(connection->InTransaction());

    testDb->Exec(u"create or replace function t32_no_deposit() returns trigger language plpgsql as $$ "
                 "begin raise exception 't32_no_deposit:写入失败!*'; end $$;"
                 "create trigger t32_no_deposit before insert on YF_KSJYMX for each row "
                 "execute function t32_no_deposit()"_sql);
    // A copy in which just the number differs. Both prescriptions were added alike, so the
    // different outcome comes from the trigger.
    TCollectedDispensing second = first;
    second.No = u"T34G2"_s;
    // The answer is kept and checked after the trigger has been dropped.
    const bool written = DispenseCollectedPrescription(second);
    testDb->Exec(u"drop trigger t32_no_deposit on YF_KSJYMX"_sql);
    EXPECT_FALSE(written);
    // State '1' with neither batch nor checker: both are written in the same transaction as the
    // deposit and disappear with it.
    EXPECT_EQ(RxValue(u"T34G2"_s, u"CFZT00 || nvl(to_char(KFPC00), '-') || nvl(to_char(FHR000), '-')"_sql), u"1--"_s);
    EXPECT_FALSE(connection->InTransaction());
    // The service reports failure through its return value and shows nothing; telling the user is
    // left to its caller.
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(MZKSLYFYTest, ThePrepaidCardPaysOnlyWhenItHasABalance)
{
    struct Case
    {
        double prepaid;
        int payments;
    };
    const Case cases[] = {{0, 0}, {50, 1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prepaid);
        const int patient = 93260 + ++n;
        const QString no = u"T32M%1"_s.arg(n);
        Patient(patient);
        // Charged, it owes nothing; priced after a card read, its own share of 12 is due.
        AddRx({.no = no, .patient = patient, .state = c.prepaid > 0 ? u"0"_s : u"1"_s});
        Scenario(u"HisQrnYkt"_s, QJsonObject {{u"balances"_s, QJsonObject {{QString::number(patient), c.prepaid}}}});
        OpenPatient(patient, {no});
        // With nothing on the ordinary account, the amount due has to come from the prepaid card.
        form->AvailableBalance = 0;
        form->PrepaidCardBalance = c.prepaid;
        // OpenPatient looked the patient up by number, and a priced prescription found that way is
        // refused. The mode is therefore changed after it and before the run.
        form->LookupMode = TfrmYF_MZKSLYFY::TLookupMode::Swiped; // the patient identified by his card

        form->DispensePrescriptions();

        QList<QJsonObject> pays;
        // Other calls to the same library, such as balance queries, are recorded in the same file
        // and must not be counted as payments.
        for (const QJsonObject& call : Calls(u"HisQrnYkt"_s))
            if (call[u"function"_s].toString() == u"His_mst_pay"_s)
                pays << call;
        ASSERT_EQ(pays.size(), c.payments);
        if (c.payments) {
            // The prescription's total of 12 is taken, not the 50 available on the card.
            EXPECT_DOUBLE_EQ(pays[0][u"amount"_s].toDouble(), 12);
        }
        EXPECT_EQ(RxValue(no, u"CFZT00"_sql), u"2"_s);
        delete form.data();
    }
}

// 全部发药's button is hidden by the window's design and F5 is its way in: the key runs it unless the host's rights
// take the button away. F3 acts only while its button is enabled.
TEST_F(MZKSLYFYTest, F5DispensesAllUnlessTheHostWithdrawsItsButtonAndF3OnlyWhileItsButtonIsEnabled)
{
    // The key goes to the prescription grid, where the focus would be in use, and from there has
    // to reach the window's key handling.
    const auto press = [this](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(form->dbgMZCF, &event);
    };
    const struct
    {
        const char* name;
        int patient;
        QString no;
        // Empty when the host says nothing about the button. In the two rights below, the last two
        // flags separate withdrawing the button (false, true) from disabling it (true, false); F5
        // must stop in both cases.
        std::optional<HostControlRight> right;
        QString state; // after F5
    } cases[] = {
        {"button hidden by the design", 93271, u"T32K1"_s, std::nullopt, u"2"_s},
        {"button withdrawn by the host", 93272, u"T32K2"_s,
            HostControlRight {u"TfrmYF_MZKSLYFY"_s, u"TbtnAllFY"_s, {}, {}, {}, false, true}, u"1"_s},
        {"button disabled by the host", 93273, u"T32K3"_s,
            HostControlRight {u"TfrmYF_MZKSLYFY"_s, u"TbtnAllFY"_s, {}, {}, {}, true, false}, u"1"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete form.data();
        // The rights are replaced and the context is taken again before OpenPatient, so the new
        // window is created under them.
        host.controlRights.clear();
        if (c.right)
            host.controlRights << *c.right;
        HostContext = host.Context();
        Patient(c.patient);
        AddRx({.no = c.no, .patient = c.patient});
        OpenPatient(c.patient, {c.no});
        // Where F5 is blocked this answer is not used. The next OpenPatient resets the prompter,
        // so it does not carry over.
        prompter.PushButton(PromptButton::No); // no slip printed
        press(Qt::Key_F5);
        EXPECT_EQ(RxValue(c.no, u"CFZT00"_sql), c.state);
    }
    host.controlRights.clear();
    HostContext = host.Context();

    Patient(93274);
    AddRx({.no = u"T32K4"_s, .patient = 93274});
    delete form.data();
    OpenPatient(93274, {u"T32K4"_s});
    // The same window is used for both halves: F3 shows no prompt and changes nothing while the
    // button is disabled, and dispenses once it is enabled again.
    form->TBtnAdd->setEnabled(false);
    press(Qt::Key_F3);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(RxValue(u"T32K4"_s, u"CFZT00"_sql), u"1"_s);

    form->TBtnAdd->setEnabled(true);
    prompter.PushButton(PromptButton::No);
    press(Qt::Key_F3);
    EXPECT_EQ(RxValue(u"T32K4"_s, u"CFZT00"_sql), u"2"_s);
}

TEST_F(MZKSLYFYTest, ConversionIsOfferedOnlyForAnEntryValidNowAndWithTheRight)
{
    struct Case
    {
        const char* name;
        Sql entry; // of patient 93299
        int operatorNo;
        bool asked;
    };
    // The entries are inserted by position: patient, start date and time, stop date and time. Two
    // nulls at the end mean no stop. The dates are relative to today, so the cases keep their
    // meaning whenever they run.
    const Case cases[] = {
        {"valid without a stop", u"insert into BM_BRXTB0 values (93299, '20000101', '00:00:00', null, null)"_sql, 1001,
            true},
        {"valid until tomorrow",
            u"insert into BM_BRXTB0 values (93299, '20000101', '00:00:00', to_char(sysdate() + interval '1 day', "
            "'yyyymmdd'), '00:00:00')"_sql,
            1001, true},
        {"stopped yesterday",
            u"insert into BM_BRXTB0 values (93299, '20000101', '00:00:00', to_char(sysdate() - interval '1 day', "
            "'yyyymmdd'), '23:59:59')"_sql,
            1001, false},
        {"starting tomorrow",
            u"insert into BM_BRXTB0 values (93299, to_char(sysdate() + interval '1 day', 'yyyymmdd'), '00:00:00', "
            "null, null)"_sql,
            1001, false},
        {"operator without the right", u"insert into BM_BRXTB0 values (93299, '20000101', '00:00:00', null, null)"_sql,
            1002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One entry at a time: an entry still valid from an earlier case would bring up the
        // question in a later one.
        testDb->Exec(u"delete from BM_BRXTB0 where BRID00 = 93299"_sql);
        testDb->Exec(c.entry);
        CurOperatorNo = c.operatorNo;
        prompter.Reset();
        // Yes is pushed for every case. An answer of "N" therefore means that the question was not
        // asked, not that it was declined.
        prompter.PushButton(PromptButton::Yes);

        const QString flag = AskPatientConversion(u"93299"_s);

        EXPECT_EQ(flag, c.asked ? u"Y"_s : u"N"_s);
        EXPECT_EQ(Shown(), c.asked ? QStringList {u"该病人是否转换?"_s} : QStringList {});
    }
}

TEST_F(MZKSLYFYTest, ReviewMarksOnlyPrescriptionsNotYetReviewed)
{
    Patient(93281);
    for (const QString& no : {u"T32S1"_s, u"T32S2"_s, u"T32S3"_s})
        AddRx({.no = no, .patient = 93281});
    // Three starting points: T32S1 and T32S2 are not reviewed, T32S3 was already reviewed by 1003.
    // AddRx itself stores the prescription as reviewed, so the 'N' has to be set here.
    testDb->Exec(u"update YF_MZCF00 set SHBZ00 = 'N' where CFLSH0 in ('T32S1', 'T32S2');"
                 "update YF_MZCF00 set FHR000 = 1003 where CFLSH0 = 'T32S3'"_sql);
    SysParam(u"YF_YFSFSHGNXZ"_s, u"M"_s);
    OpenPatient(93281, {u"T32S1"_s, u"T32S2"_s, u"T32S3"_s});
    // Sent back by another workstation meanwhile.
    testDb->Exec(u"update YF_MZCF00 set SHBZ00 = 'M' where CFLSH0 = 'T32S2'"_sql);
    prompter.PushButton(PromptButton::Yes);

    form->N2Click();

    EXPECT_EQ(Shown(), QStringList {u"是否对选中的处方进行审核？"_s});
    // The one open prescription is marked with the current operator 1001. T32S2 was listed as open
    // but is 'M' in the database by now, so the write must test the stored mark; T32S3 keeps its
    // reviewer 1003.
    EXPECT_EQ(RxValue(u"T32S1"_s, u"SHBZ00 || '/' || FHR000"_sql), u"Y/1001"_s);
    EXPECT_EQ(RxValue(u"T32S2"_s, u"SHBZ00 || '/' || nvl(to_char(FHR000), '-')"_sql), u"M/-"_s);
    EXPECT_EQ(RxValue(u"T32S3"_s, u"SHBZ00 || '/' || FHR000"_sql), u"Y/1003"_s);
    // The sent-back one leaves the reloaded list.
    EXPECT_FALSE(Listed().join(u',').contains(u"T32S2"_s));
}

TEST_F(MZKSLYFYTest, SendBackGoesThroughTheSharedDialogAndLeavesTheList)
{
    Patient(93285);
    for (const QString& no : {u"T32B1"_s, u"T32B2"_s, u"T32B3"_s})
        AddRx({.no = no, .patient = 93285});
    SysParam(u"YF_YFSFSHGNXZ"_s, u"Y"_s);
    OpenPatient(93285, {u"T32B1"_s, u"T32B3"_s});
    prompter.PushButton(PromptButton::Ok);
    QString offered;
    // The send-back dialog is modal, so N3Click does not return until it is closed. The timer is
    // started beforehand and works inside the dialog's event loop, where it waits for the dialog,
    // fills it in and confirms.
    auto* poll = new QTimer(form);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&offered, poll] {
        auto* dialog = qobject_cast<TFrmYF_CFTHJM*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the button is pressed, so that a further tick cannot fill in and confirm
        // the dialog twice.
        poll->stop();
        offered = dialog->EdtCFLSH->text();
        dialog->EcbCFYHYY->setCurrentIndex(1);
        // The apostrophe is deliberate: the text must arrive in the database unchanged and not end
        // a string in the statement.
        dialog->EdtTHBZ->setText(u"先交费'再取药"_s);
        dialog->btnOK->click();
    });
    poll->start();

    form->N3Click();

    // The ticked numbers in list order, highest first, each followed by '*'. The unticked T32B2 is
    // not offered.
    EXPECT_EQ(offered, u"T32B3*T32B1*"_s);
    for (const QString& no : {u"T32B1"_s, u"T32B3"_s})
        EXPECT_EQ(RxValue(no, u"SHBZ00 || '/' || THBZ00 || '/' || THYY00"_sql), u"M/2/先交费'再取药"_s)
            << no.toStdString();
    EXPECT_EQ(RxValue(u"T32B2"_s, u"nvl(SHBZ00, 'N')"_sql), u"Y"_s);
    EXPECT_EQ(Listed(), QStringList {u"T32B2:N"_s});
}

TEST_F(MZKSLYFYTest, DoubtfulReturnMarksAreEditedInPlaceAndSavedOnConfirm)
{
    Patient(93287);
    AddRx({.no = u"T32E1"_s, .patient = 93287});
    OpenPatient(93287, {});

    form->BtnBackClick();
    EXPECT_EQ(form->BtnBack->text(), u"确认(&B)"_s);
    EXPECT_FALSE(form->TBtnAdd->isEnabled());
    EXPECT_FALSE(form->TBtnReadCard->isEnabled());
    EXPECT_TRUE(form->BtnBack->isEnabled());
    // Only the mark is edited: the drug, its quantity and the rest stay as the prescription has them.
    for (TGridColumn* column : form->DBGridEh1->Columns())
        EXPECT_EQ(column->ReadOnly, column->FieldName() != u"THBZ00"_s) << column->FieldName().toStdString();
    // Written without calling Edit first, which works because the first click left the line query
    // in editing. The second click then posts and saves it.
    form->QueryCFMX->FieldByName(u"THBZ00"_s).SetAsString(u"2"_s);

    form->BtnBackClick();

    EXPECT_EQ(form->BtnBack->text(), u"疑退(&B)"_s);
    EXPECT_TRUE(form->TBtnReadCard->isEnabled());
    EXPECT_EQ(testDb->Scalar(u"select THBZ00 from YF_MZCFMX where CFLSH0 = 'T32E1'"_sql), u"2"_s);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(MZKSLYFYTest, DoubtfulReturnMarksWaitForTheListedPatientsCard)
{
    Patient(93288);
    Patient(93289);
    AddRx({.no = u"T32E2"_s, .patient = 93288});
    Open();
    // Looking the patient up by card is what makes the card matter later; the preceding test finds
    // him by number and needs none.
    ReadCard(u"C93288"_s, u"C93288"_s);
    ASSERT_EQ(form->QueryMZCF->RecordCount(), 1);
    // Another patient's card in the reader: neither entering the mode nor saving the marks.
    for (const bool entering : {true, false}) {
        SCOPED_TRACE(entering ? "entering" : "saving");
        // For the second round the right card is read again and the mode entered with it, so that
        // only the saving meets the wrong card.
        if (!entering) {
            ReadCard(u"C93288"_s, u"C93288"_s);
            form->BtnBackClick();
            ASSERT_EQ(form->BtnBack->text(), u"确认(&B)"_s);
            form->QueryCFMX->FieldByName(u"THBZ00"_s).SetAsString(u"3"_s);
        }
        // Exchanges the card in the reader without reading it into the window, which still lists
        // patient 93288.
        Scenario(u"ICK_IO"_s,
            {{u"cards"_s,
                QJsonArray {QJsonObject {{u"port"_s, 1}, {u"kind"_s, u"SLE4442"_s}, {u"code"_s, 0},
                    {u"number"_s, u"C93289"_s}, {u"second"_s, u"C93289"_s}}}}});
        prompter.Reset();
        form->BtnBackClick();
        EXPECT_EQ(Shown(), QStringList {u"发药病人与卡病人不一致,请重新读卡!"_s});
        // The caption tells which mode the window is in. A refused entry stays on 疑退, and a
        // refused save stays on 确认, so the typed marks are not lost and can be saved with the
        // right card.
        EXPECT_EQ(form->BtnBack->text(), entering ? u"疑退(&B)"_s : u"确认(&B)"_s);
        EXPECT_NE(testDb->Scalar(u"select nvl(THBZ00, '0') from YF_MZCFMX where CFLSH0 = 'T32E2'"_sql), u"3"_s);
    }
}

TEST_F(MZKSLYFYTest, TheHerbalServiceFeeAnsweredYesIsCarriedOutAndCommitted)
{
    Patient(93291);
    AddRx({.no = u"T32H1"_s, .patient = 93291});
    // Turns the prescription into a herbal one entered by the pharmacy and adds a fee order in
    // state 1 with nothing carried out. The item is taken from the first row of YS_ZYBZLZ, so it
    // is one the setting covers.
    testDb->Exec(
        u"update YF_MZCF00 set YPDLBH = '2', CFSRBZ = '1', THBZ00 = '0' where CFLSH0 = 'T32H1';"
        "insert into YJ_YW0000 (YJDJH0, ZLXMID, BRID00, XMZT00, ZYHGHH, ZYGHID, MZZYBZ, SL0000, ZXSL00, KDYS00, "
        "YJKSBH, KDRQ00, LRXM00, ZLXMJC, SFDJH0) select 932911, ZLXMID, 93291, 1, 'GH93291', 93291, '0', 1, 0, "
        "2001, 101, to_char(sysdate(), 'yyyymmdd'), '张药师', ZLXMJC, 5 from YS_ZYBZLZ order by ZLXMID limit 1"_sql);
    SysParam(u"YS_XZZYBZLZ"_s, u"Y"_s);
    // The department name replaces the one from SetUp and has to be in place before the look-up.
    CurDeptName = u"中药房"_s;
    Open();
    // Pushed before the card is read, because the question comes up during the look-up itself.
    prompter.PushButton(PromptButton::Yes);

    ReadCard(u"C93291"_s, u"C93291"_s);

    ASSERT_FALSE(prompter.Log().empty());
    EXPECT_TRUE(prompter.Log()[0].request.text.startsWith(u"是否执行药房代录中药处方的中医辩证论治费:"_s))
        << prompter.Log()[0].request.text.toStdString();
    // The order moves from state 1 to 2 and its carried-out quantity from 0 to the ordered 1.
    EXPECT_EQ(testDb->Scalar(u"select XMZT00 || '/' || ZXSL00 from YJ_YW0000 where YJDJH0 = 932911"_sql), u"2/1"_s);
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(MZKSLYFYTest, ASpecialDiseasePatientIsNoticedUnderSiteCode2Only)
{
    Patient(93295);
    AddRx({.no = u"T32T1"_s, .patient = 93295});
    testDb->Exec(u"insert into XT_YBTSBZ (BRID00, TSBZBH, TSBZMC) values (93295, 'M01', '高血压')"_sql);
    for (const QString& site : {u"0"_s, u"2"_s}) {
        SCOPED_TRACE(site.toStdString());
        OralSlipPrintStyle = site;
        Open();
        prompter.Reset();
        TypeRegistration(u"GH93295"_s);
        // Comparing the two truth values covers both directions: the notice has to appear under
        // code 2 and has to be missing under code 0.
        EXPECT_EQ(Shown().contains(u"特殊病种病人！"_s), site == u"2"_s) << Shown().join(u'|').toStdString();
        delete form.data();
    }
}

TEST_F(MZKSLYFYTest, ThePatientLineShowsTheCaseOrTheCardNumberAndCountsTheDaysRegistrations)
{
    Patient(93301);
    AddRx({.no = u"T33P1"_s, .patient = 93301});
    // A second registration of the same day and registrar; the first (THBZ00 '0') is not counted.
    testDb->Exec(
        u"insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00, "
        "YBZXLB, THBZ00, GHKS00, GHY000, GHRQ00, GHSJ00, GHYXTS) values (93302, 'GH93302', 93301, 'BL93301', "
        "'科领', '1', '19900101', '1', 0, '0', '1', 102, 1001, to_char(sysdate(), 'yyyymmdd'), '09:00:00', 3)"_sql);
    struct Case
    {
        QString cardInLine;
        QString start;
    };
    for (const Case& c : {Case {u"N"_s, u"科领 BL93301 "_s}, Case {u"Y"_s, u"科领 C93301 "_s}}) {
        SCOPED_TRACE(c.cardInLine.toStdString());
        // Set before the window is opened. With 'N' the line shows case number BL93301, with 'Y'
        // card number C93301 in the same place.
        SysParam(u"YF_MZCFFYBRXXSFXSKH"_s, c.cardInLine);
        Open();

        ReadCard(u"C93301"_s, u"C93301"_s);

        EXPECT_TRUE(form->EdtBRXX->text().startsWith(c.start)) << form->EdtBRXX->text().toStdString();
        EXPECT_TRUE(form->EdtBRXX->text().contains(u" 可用余额:"_s)) << form->EdtBRXX->text().toStdString();
        EXPECT_EQ(form->PanelGHH->text(), u" 挂号次数:1"_s);
        delete form.data();
    }
}

TEST_F(MZKSLYFYTest, RowsAreColouredByNarcoticClassAndLinesByInsuranceWithTheirAmounts)
{
    Patient(93303);
    // Number and narcotic class. The last class, 5, has no colour in the table below and serves as
    // the uncoloured case even while colouring is switched on.
    const QList<QPair<QString, QString>> rows {
        {u"T33K1"_s, u"0"_s}, {u"T33K2"_s, u"2"_s}, {u"T33K3"_s, u"4"_s}, {u"T33K4"_s, u"5"_s}};
    for (const auto& [no, cls] : rows) {
        AddRx({.no = no, .patient = 93303, .quantity = 2});
        testDb->Exec(u"update YF_MZCF00 set CFDGS0 = :C where CFLSH0 = :NO"_sql, {{u"C"_s, cls}, {u"NO"_s, no}});
    }
    testDb->Exec(u"update YF_MZCFMX set YBLB00 = '4' where CFLSH0 = 'T33K1'"_sql);
    // Taken from the palette because this colour depends on the desktop style, unlike the fixed
    // magenta and cyan.
    const QColor note = QApplication::palette().color(QPalette::ToolTipBase);
    const QHash<QString, QColor> narcotic {{u"T33K1"_s, Qt::magenta}, {u"T33K2"_s, Qt::cyan}, {u"T33K3"_s, note}};

    for (const QString& on : {u"Y"_s, u"N"_s}) {
        SCOPED_TRACE(on.toStdString());
        SysParam(u"YF_BTXZCFSFYYSQF"_s, on);
        Open();
        TypeRegistration(u"GH93303"_s);
        Query* q = form->QueryMZCF;
        ASSERT_EQ(q->RecordCount(), 4);
        for (int r = 0; r < q->RecordCount(); ++r) {
            const QString no = q->AsStringAt(r, q->FieldIndex(u"CFLSH0"_s));
            SCOPED_TRACE(no.toStdString());
            // Green is a colour the window does not use for these rows, so a handler that leaves
            // the text alone can be told from one that sets it to black.
            QColor background, text = Qt::green;
            // The grid's colour handler is called directly, so nothing has to be painted.
            form->dbgMZCF->OnGetCellColors(r, nullptr, background, text);
            const bool coloured = on == u"Y"_s && narcotic.contains(no);
            if (coloured)
                EXPECT_EQ(background, narcotic.value(no));
            else
                EXPECT_FALSE(background == QColor(Qt::magenta) || background == QColor(Qt::cyan) || background == note);
            // The text turns black only while the narcotic classes are coloured.
            EXPECT_EQ(text, on == u"Y"_s ? QColor(Qt::black) : QColor(Qt::green));
        }
        // Once something was dispensed every row is silver and the text stays.
        form->DispensedSomething = true;
        QColor background, text = Qt::green;
        form->dbgMZCF->OnGetCellColors(0, nullptr, background, text);
        EXPECT_EQ(background, QColor(0xC0, 0xC0, 0xC0));
        EXPECT_EQ(text, QColor(Qt::green));
        form->DispensedSomething = false;

        // Moving the list to T33K1 loads its lines, so the following checks concern that
        // prescription.
        ASSERT_TRUE(q->Locate(u"CFLSH0"_s, {u"T33K1"_s}));
        ASSERT_EQ(form->QueryCFMX->RecordCount(), 1);
        // Two boxes at 12, computed from the line; the header total of 12 plays no part in it.
        EXPECT_DOUBLE_EQ(form->QueryCFMX->FieldByName(u"C_YPJE"_s).AsFloat(), 24.0);
        QColor lineText = Qt::blue, lineBackground;
        form->DBGridEh1->OnGetCellColors(0, nullptr, lineBackground, lineText);
        // T33K1's line was set to insurance class '4' and turns dark green. T33K2's line keeps the
        // '7' from AddRx, and the blue put in beforehand must come back unchanged.
        EXPECT_EQ(lineText, QColor(Qt::darkGreen));
        ASSERT_TRUE(q->Locate(u"CFLSH0"_s, {u"T33K2"_s}));
        lineText = Qt::blue;
        form->DBGridEh1->OnGetCellColors(0, nullptr, lineBackground, lineText);
        EXPECT_EQ(lineText, QColor(Qt::blue));
        delete form.data();
    }
}

TEST_F(MZKSLYFYTest, ThePrintButtonFollowsTheRowAndTheDaysEditTakesOnlyDigits)
{
    Patient(93304);
    AddRx({.no = u"T33B1"_s, .patient = 93304});
    SysParam(u"YF_MZCFFYYJZCFBLTS"_s, u"3"_s);
    for (const QString& printFirst : {u"N"_s, u"Y"_s}) {
        SCOPED_TRACE(printFirst.toStdString());
        SysParam(u"YF_FYQSFNDYCF"_s, printFirst);
        Open();
        TypeRegistration(u"GH93304"_s);
        ASSERT_EQ(form->QueryMZCF->RecordCount(), 1);
        EXPECT_TRUE(form->TBtnAdd->isEnabled());
        EXPECT_EQ(form->TBtnPrint->isEnabled(), printFirst == u"Y"_s);
        // When printing comes before dispensing, the button is offered for an undispensed row
        // under the plain print caption. Otherwise it is the reprint button and stays disabled for
        // such a row.
        EXPECT_EQ(form->TBtnPrint->text(), printFirst == u"Y"_s ? u"打印(&P)"_s : u"补打(&P)"_s);
        delete form.data();
    }

    Open();
    EXPECT_TRUE(form->Panel_cfts->isVisible());
    EXPECT_TRUE(form->chk_cfts->isChecked());
    EXPECT_EQ(form->edt_cfts->text(), u"3"_s);
    form->edt_cfts->setFocus();
    // The cursor goes behind the preset "3" with nothing selected, so an accepted digit is
    // appended and not put in its place.
    form->edt_cfts->end(false);
    for (const QString& typed : {u"a"_s, u"-"_s, u"5"_s}) {
        // QLineEdit takes the characters from the event's text, so the minus sign is really tested
        // although its event carries the key code of A.
        QKeyEvent press(QEvent::KeyPress, typed == u"5"_s ? Qt::Key_5 : Qt::Key_A, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(form->edt_cfts, &press);
    }
    EXPECT_EQ(form->edt_cfts->text(), u"35"_s);
}

// The suspended-drug question reads the lines of the prescriptions the run takes (the ticked one), not
// those of the current row the line grid shows.
TEST_F(MZKSLYFYTest, TheSuspendedDrugQuestionReadsTheLinesOfThePrescriptionsDispensed)
{
    struct Case
    {
        int suspended;
        bool asked;
        QString ticked; // state after the run, the question answered No
    };
    // The shown prescription has drug 1001, the ticked one 1002. Suspending 1002 must bring up the
    // question and, answered No, leave the ticked one in '1'; suspending 1001 must not ask, and
    // the run ends in '2'.
    const Case cases[] = {{1002, true, u"1"_s}, {1001, false, u"2"_s}};
    SysParam(u"YF_ZTYPFYSFTS"_s, u"Y"_s);
    // Plenty of stock for both drugs, so that a refusal in these cases cannot come from a shortage
    // caused by an earlier test.
    SetStock(1001, 4800);
    SetStock(1002, 4800);
    int n = 0;
    for (const Case& c : cases) {
        const int patient = 93310 + ++n;
        SCOPED_TRACE(patient);
        Patient(patient);
        const QString shown = u"T32S%1A"_s.arg(n), ticked = u"T32S%1B"_s.arg(n);
        AddRx({.no = shown, .patient = patient, .drug = 1001});
        AddRx({.no = ticked, .patient = patient, .drug = 1002});
        // Sets both drugs each time, so the one suspended in the first case is released again in
        // the second.
        testDb->Exec(u"update YF_YPKCXX set ZTBZ00 = case when YPNM00 = :YP then '1' else '0' end, PDXH00 = 0 "
                     "where YFBMBH = 401 and YPNM00 in (1001, 1002)"_sql,
            {{u"YP"_s, c.suspended}});
        OpenPatient(patient, {ticked});
        // Puts the cursor on the unticked prescription, so the line grid holds drug 1001 while the
        // run has to deal with drug 1002.
        ASSERT_TRUE(form->QueryMZCF->Locate(u"CFLSH0"_s, {shown}));
        const QString question = u"药品\""_s
            + testDb->Scalar(u"select YPMC00 from BM_YD0000 where YPNM00 = :YP"_sql, {{u"YP"_s, c.suspended}})
            + u"\"已经暂停使用,是否继续发药？"_s;
        // The suspended-drug question needs its own answer, queued ahead of the one for the print
        // question.
        if (c.asked)
            prompter.PushButton(PromptButton::No);
        prompter.PushButton(PromptButton::No); // "是否打印处方?"

        form->DispensePrescriptions();

        EXPECT_EQ(Shown().contains(question), c.asked) << Shown().join(u'|').toStdString();
        EXPECT_EQ(RxValue(ticked, u"CFZT00"_sql), c.ticked) << Shown().join(u'|').toStdString();
        EXPECT_EQ(RxValue(shown, u"CFZT00"_sql), u"1"_s);
        EXPECT_FALSE(connection->InTransaction());
        delete form.data();
    }
}

} // namespace
