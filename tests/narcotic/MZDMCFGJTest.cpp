// The narcotic pricing window on a copy of the demo database: the doctor's grades, the graded drug
// lookups, the line checks, save, opening by number, delete and the offer of unprocessed prescriptions.
#include "DataGrid.h"
#include "DbSuite.h"
#include "HostContextData.h"
#include "InputEditBDE.h"
#include "ModuleGlobalsSnapshot.h"
#include "PricingFaults.h"
#include "ScreenFit.h"
#include "StockFixture.h"
#include "UnitYF_MZDMCFGJ.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uFormHosting.h"
#include "uModuleGlobals.h"
#include "uModuleLifetime.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Patient 96001 (uninsured) with registration MZ0000096101; narcotic drugs of pharmacy 401: 96901
// (narcotic grade 1, 10 支 a 盒, stock 15 支), 96902 (narcotic grade 2), 96903 (a patent drug of grade 1).
class NarcoticPricingSuite : public DbSuite
{
protected:
    // Runs once for the suite, so these rows are shared by its tests, and SetUp puts back what
    // tests change. 96902 differs from 96901 by MZDJ00 '2' instead of '1', which the grade tests
    // use; 96903 differs by LBBH00 '1' instead of '0', which the drug class test uses.
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        testDb->Exec(
            u"insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, YBLB00, BRJTDZ) values "
            "(96001, 'BL96001', '测试丙', '1', '19700101', '1', '0', '城东路1号');"
            "insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00, THBZ00,"
            " GHKS00, GHRQ00, GHYXTS) values (96101, 'MZ0000096101', 96001, 'BL96001', '测试丙', '1', '19700101', '1',"
            " 0, '0', 101, to_char(sysdate(), 'yyyymmdd'), 3);"
            "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, YPSPM0, PYSM00, LBBH00, LSJ000, GJJ000, JLDW00,"
            " ZYFYDW, Z2J000, KCDW00, K2J000, MZFYDW, M2J000, MZDJ00, DPDJ00, SJDJ00, FSDJ00) values "
            "(96901, 'DM1', '测试吗啡片', '10mg', '测试吗啡片', 'CSMFP', '0', 50, 40, '支', '支', 1, '盒', 10, '盒', "
            "10,"
            " '1', '0', 0, '0'),"
            "(96902, 'DM2', '测试芬太尼', '0.1mg', '测试芬太尼', 'CSFTN', '0', 30, 20, '支', '支', 1, '盒', 10, '支', "
            "1,"
            " '2', '0', 0, '0'),"
            "(96903, 'DM3', '测试可待因', '15mg', '测试可待因', 'CSKDY', '1', 20, 10, '片', '片', 1, '盒', 10, '片', 1,"
            " '1', '0', 0, '0')"_sql);
        for (const auto& [drug, quantity] :
            std::initializer_list<std::pair<int, int>> {{96901, 15}, {96902, 100}, {96903, 100}})
            SetPharmacyStock(*testDb, 401, drug, quantity);
    }

    // Every test starts as operator 1001 in pharmacy 401 with no prescription stored for patient
    // 96001. The host context and the module globals carry the same identity and are filled before
    // a form is created.
    void SetUp() override
    {
        DbSuite::SetUp();
        host.operatorNo = 1001;
        host.operatorName = u"张药师"_s;
        host.deptNo = 401;
        host.deptName = u"门诊药房"_s;
        HostContext = host.Context();
        CurOperatorNo = 1001;
        CurOperatorName = u"张药师"_s;
        CurDeptNo = 401;
        CurDeptName = u"门诊药房"_s;
        PharmacyDeptNo = 401;
        CreateSharedComponents();
        // The lines go first because they are found through their headers; with the headers
        // deleted first, the subquery would find nothing and the lines would stay.
        testDb->Exec(u"delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where BRID00 = 96001);"
                     "delete from YF_MZCF00 where BRID00 = 96001;"
                     "update BM_BRXXB0 set BRZJLX = null, BRZJBH = null where BRID00 = 96001;"_sql);
        // Tests such as TheStockIsComparedWithTheLinesWholeQuantity set other amounts, so the 15
        // is put back before each test.
        SetPharmacyStock(*testDb, 401, 96901, 15);
    }

    // The form goes before the base class winds up its own set-up. Deleting null does nothing, so
    // a test that has already disposed of its form ends here in the same way.
    void TearDown() override
    {
        delete form;
        form = nullptr;
        DbSuite::TearDown();
    }

public:
    // Shows the form and makes it the active window, which tests that look for the focus widget
    // depend on. The pointer is overwritten without deleting an earlier form, so a test that opens
    // more than one must delete the old one first.
    TfrmYF_MZDMCFGJ* Open()
    {
        form = CreateForm<TfrmYF_MZDMCFGJ>();
        form->resize(1100, 600);
        form->show();
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
        return form;
    }

    // Delivers the key straight to the widget, wherever the focus is, and returns after it has
    // been handled.
    static void Enter(QWidget* target)
    {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(target, &event);
    }

    // The registration typed and Enter pressed: without an earlier prescription a new one starts.
    void StartFor(const QString& registration)
    {
        // With an unprocessed prescription stored for the registration, Enter asks whether to load
        // it, so the caller must queue an answer first. Otherwise the form goes to EditMode 1 and
        // already has a number in CurrentNo.
        form->UEdtGHH->setText(registration);
        form->UEdtGHH->setFocus();
        QCoreApplication::processEvents();
        Enter(form->UEdtGHH);
    }

    // The doctor chosen in the lookup, as it leaves its values, and the box left.
    void Doctor(int staffNo)
    {
        // The values are handed over by position, so this select list must keep its order and its
        // 11 columns.
        Query q(u"select ZWXM00, XKH000, PYSM00, WBSM00, YGBH00, BMBH00, CFJB00, GZDJ00, MZDJ00, DPDJ00, SJDJ00 "
                "from VW_YF_CFYS where YGBH00 = :YGBH00"_sql);
        q.ParamByName(u"YGBH00"_s).SetAsInteger(staffNo);
        q.Open();
        // A failed ASSERT in a helper leaves the helper only; the test that called it carries on.
        ASSERT_FALSE(q.IsEmpty()) << staffNo;
        QStringList values;
        for (int i = 0; i < 11; ++i)
            values << q.Fields(i).AsString();
        form->IEdtYS->setText(values.value(0));
        form->IEdtYS->ResultValues = values;
        // The exit handler works from ResultValues, so it has to be called after they are set.
        form->IEdtYSExit();
    }

    // The drug chosen in the lookup, as the lookup leaves its 20 values and the text.
    void Choose(int drug)
    {
        // The 20 values are passed on by position here as well. The view is narrowed to pharmacy
        // 401, so a drug it does not hold stops the helper at the check below.
        Query q(u"select YPMC00, YPGG00, YPBM00, PYSM00, WBSM00, YPNM00, MZFYDW, K2J000, LSJ000, Z2J000, M2J000, "
                "GJJ000, YKBMBH, LBBH00, YKKC00, YBLBMC, ZFBL00, YBLB00, SPM000, JLDW00 from VW_YF_DMYPSRTS "
                "where YFBMBH = 401 and YPNM00 = :YPNM00"_sql);
        q.ParamByName(u"YPNM00"_s).SetAsInteger(drug);
        q.Open();
        ASSERT_FALSE(q.IsEmpty()) << drug;
        QStringList values;
        for (int i = 0; i < 20; ++i)
            values << q.Fields(i).AsString();
        form->IEdtYPMC->setText(values.value(0));
        form->IEdtYPMC->ResultValues = values;
        // The cursor is put on the name column first, where a person would be when picking a drug;
        // a refused drug leaves it there, as ADrugOfAnotherClassIsSilentlyNotTaken checks.
        form->DBGridEh1->SetCol(TfrmYF_MZDMCFGJ::cName);
        form->ApplyChosenDrug();
    }

    // The frequency chosen in its lookup (qd once a day, tid three times).
    void Frequency(const QString& name)
    {
        Query q(u"select PCMC00, PCID00, PYSM00, WBSM00, SM0000, ZQCD00, ZQDW00, ZQCS00 from VW_BM_PC0000 "
                "where PCMC00 = :PCMC00"_sql);
        q.ParamByName(u"PCMC00"_s).SetAsString(name);
        q.Open();
        ASSERT_FALSE(q.IsEmpty()) << name.toStdString();
        QStringList values;
        for (int i = 0; i < 8; ++i)
            values << q.Fields(i).AsString();
        form->IEdtPC->ResultValues = values;
        form->IEdtPCExit();
    }

    // A line as typed: the drug, the dose, the frequency and the days.
    void TypeLine(int drug, const QString& dose, const QString& frequency, const QString& days)
    {
        // After these steps the total has been worked out from dose, factor, frequency and days
        // and rounded up. For 96901 with 25, qd and 3 it is 25/10 x 1 x 3 = 7.5, so 8 盒.
        Choose(drug);
        form->QueryCFMXCSL000SetText(dose);
        Frequency(frequency);
        form->QueryCFMXYYSJ00SetText(days);
    }

    // Reads the record the cursor is on; with more than one line, move to the right one first.
    QString Line(const QString& field) const { return form->QueryCFMX->FieldByName(field).AsString(); }

    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    QString Scalar(const Sql& sql, const QVariantMap& params = {}) const { return testDb->Scalar(sql, params); }

    // A prescription of patient 96001 in pharmacy 401, with one line of drug 96901: 1 支 once a day for a
    // day, one 盒.
    void Prescription(const QString& number, const QString& source, const QString& state = u"0"_s)
    {
        // Written straight to the tables, without the form. CFSRBZ takes the source: '1' may be
        // changed in this window, '2' may not. CFZT00 takes the state: '0' is unprocessed, '1'
        // charged. The amount is 5 although the line's price is 50, so a 5 found later shows that
        // no save has rewritten the header.
        testDb->Exec(u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, YSGZH0, "
                     "YSXM00, GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, CFZJE0, SRRQ00) values (:N, 401, 96101, "
                     "'MZ0000096101', 96001, '测试丙', '1', 2001, '吴医生', 101, '0', '1', :S, :Z, 5, "
                     "to_char(sysdate(), 'YYYYMMDD'))"_sql,
            {{u"N"_s, number}, {u"S"_s, source}, {u"Z"_s, state}});
        testDb->Exec(
            u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, YPZSL0, CFDW00,"
            " ZHL000, CSL000, JLDW00, YBLB00, ZFBL00, PCMC00, YYSJ00, YYSJDW) values (nextval('SQ_YS_CFMX00_CFID00'),"
            " :N, 96901, '测试吗啡片', '10mg', 50, 40, 1, '盒', 10, 1, '支', '7', 1, 'qd', 1, '*1天')"_sql,
            {{u"N"_s, number}});
    }

    ModuleGlobalsSnapshot saved;
    HostContextData host;
    // Owned by the fixture and deleted in TearDown. A test that deletes it without opening another
    // must set it to null, or it would be deleted twice.
    TfrmYF_MZDMCFGJ* form = nullptr;
};

// At 1280x800 the line titles of the bottle returns and the own share show whole.
TEST_F(NarcoticPricingSuite, TheLineTitlesShowWholeAtTheSmallScreen)
{
    Open()->resize(1280, 800);
    // The new size takes effect through events, which have to run before the titles are measured.
    QCoreApplication::processEvents();
    ExpectWholeTitles(form, {u"自付比率"_s, u"空瓶回收数"_s, u"回收空瓶批号"_s});
}

// Both doctors are tried on one form, so the second case also shows that the grade of the first is
// replaced: 6301 leaves '0' and a warning, 2001 then leaves '1' without one.
TEST_F(NarcoticPricingSuite, LeavingTheDoctorWarnsOnlyADoctorWithoutAnyGrade)
{
    const struct
    {
        int staff;
        bool warned;
        const char16_t* narcotic;
    } cases[] = {{6301, true, u"0"}, {2001, false, u"1"}};
    Open();
    StartFor(u"MZ0000096101"_s);
    // EditMode 1 means that a new prescription is being entered, 2 that an opened one is being
    // changed, and 0 neither; the later tests use the same numbers.
    ASSERT_EQ(form->EditMode, 1);
    for (const auto& c : cases) {
        prompter.Reset();
        Doctor(c.staff);
        EXPECT_EQ(Shown().contains(u"该医生无毒麻处方权!"_s), c.warned) << c.staff;
        EXPECT_EQ(form->NarcoticGrade, QString::fromUtf16(c.narcotic)) << c.staff;
    }
}

// Covers both barriers against a drug above the doctor's grade: the lookup does not offer it, and
// a line that holds it all the same is stopped at the save with nothing written.
TEST_F(NarcoticPricingSuite, ADrugAboveTheDoctorsGradesIsNotOfferedAndFailsTheSave)
{
    Open();
    StartFor(u"MZ0000096101"_s);
    Doctor(2001);
    // What the drug lookup lists once a letter is typed in the name column.
    form->DBGridEh1->SetCol(TfrmYF_MZDMCFGJ::cName);
    ASSERT_TRUE(form->DBGridEh1KeyPress(u"C"_s));
    const TLookupStatement listed = form->IEdtYPMC->BuildPopupSql({}, false, {});
    // Wraps the lookup's own statement as a subquery and counts one drug in it, binding the
    // lookup's parameters again by name. That tells what the popup would list without opening it:
    // 1 when the drug is offered, 0 when it is not.
    const auto offered = [&](int drug) {
        Query q(u"select count(*) from ("_sql + listed.sql + u") l where l.YPNM00 = :DRUG"_sql);
        for (auto it = listed.params.begin(); it != listed.params.end(); ++it)
            q.ParamByName(it.key()).SetAsString(it.value().toString());
        q.ParamByName(u"DRUG"_s).SetAsInteger(drug);
        q.Open();
        return q.Fields(0).AsInteger();
    };
    EXPECT_EQ(offered(96901), 1);
    EXPECT_EQ(offered(96902), 0);
    form->IEdtYPMC->hide();

    // Typed past the lookup (a code remembered), the line is refused at the save.
    TypeLine(96902, u"1"_s, u"qd"_s, u"1"_s);
    prompter.Reset();
    form->TBtnSaveClick();
    EXPECT_TRUE(Shown().contains(u"药品\"测试芬太尼\"该医生无权开!"_s)) << Shown().join(u" | "_s).toStdString();
    EXPECT_EQ(form->EditMode, 1);
    EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 96001"_sql), u"0"_s);
}

// The drug is one that doctor 2001 may prescribe, so the refusal comes from the doctor's missing
// grade. Leaving the doctor merely warned; it is the save that stops the prescription.
TEST_F(NarcoticPricingSuite, ADoctorWithoutGradesMayPrescribeNothing)
{
    Open();
    StartFor(u"MZ0000096101"_s);
    Doctor(6301); // 何医生 holds no grade
    TypeLine(96901, u"10"_s, u"qd"_s, u"1"_s);
    prompter.Reset();
    form->TBtnSaveClick();
    EXPECT_TRUE(Shown().contains(u"药品\"测试吗啡片\"该医生无权开!"_s)) << Shown().join(u" | "_s).toStdString();
    EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 96001"_sql), u"0"_s);
}

TEST_F(NarcoticPricingSuite, TheSaveWritesANarcoticPrescriptionAndTheIdentityNumberAsTyped)
{
    Open();
    StartFor(u"MZ0000096101"_s);
    // The number exists as soon as the entry begins. It is kept here, and the checks below look
    // for the saved rows under it.
    const QString number = form->CurrentNo;
    ASSERT_FALSE(number.isEmpty());
    form->IEdtBZ->setText(u"癌症疼痛"_s);
    // Position matters again: the fifth value, 1, is the one that arrives in BZID00.
    form->IEdtBZ->ResultValues = {u"癌症疼痛"_s, u"DM001"_s, u"AZTT"_s, u"UUUU"_s, u"1"_s};
    Doctor(2001);
    // The outer blanks are dropped and the apostrophe is kept, so the patient's record ends with
    // 110101'19700101. The document type 身份证 is stored with it, although the test does not choose
    // one.
    form->EdtZJLXBH->setText(u" 110101'19700101 "_s);
    // 10 支 a dose, 10 支 a 盒, once a day for one day: one 盒 of 50.00.
    TypeLine(96901, u"10"_s, u"qd"_s, u"1"_s);
    prompter.Reset();
    form->TBtnSaveClick();
    ASSERT_TRUE(Shown().contains(u"保存成功!"_s)) << Shown().join(u" | "_s).toStdString();
    EXPECT_EQ(form->EditMode, 0);
    // Puts the header into one text so that a single comparison covers it. The leading 110 is
    // three fields: CFXZ00 1 for narcotic, CFSRBZ 1 for this window as the source and CFZT00 0 for
    // unprocessed. The closing 50.00 is one 盒 at 50.
    EXPECT_EQ(Scalar(u"select CFXZ00 || CFSRBZ || CFZT00 || '/' || YSGZH0 || '/' || SSKS00 || '/' || BZID00 || '/' || "
                     "BZMC00 || '/' || BRDZ00 || '/' || GHH000 || '/' || YPDLBH || '/' || ZYTS00 || '/' || "
                     "to_char(CFZJE0, 'FM990.00') from YF_MZCF00 where CFLSH0 = :N"_sql,
                  {{u"N"_s, number}}),
        u"110/2001/101/1/癌症疼痛/城东路1号/MZ0000096101/0/1/50.00"_s);
    // A count of 1 comes first, and with a single line each min() is simply that line's value.
    EXPECT_EQ(Scalar(u"select count(*) || ' ' || min(YPNM00) || ' ' || min(YPZSL0) || ' ' || min(CFDW00) || ' ' || "
                     "min(ZHL000) || ' ' || min(YYSJDW) from YF_MZCFMX where CFLSH0 = :N"_sql,
                  {{u"N"_s, number}}),
        u"1 96901 1 盒 10 *1天"_s);
    EXPECT_EQ(
        Scalar(u"select BRZJLX || '/' || BRZJBH from BM_BRXXB0 where BRID00 = 96001"_sql), u"身份证/110101'19700101"_s);
    EXPECT_EQ(form->stCFJE->text(), u"50.00"_s);
    // The sex reads as its word and is kept as its code.
    EXPECT_EQ(form->stXB->text(), u"男"_s);
    EXPECT_EQ(Scalar(u"select XB0000 from YF_MZCF00 where CFLSH0 = :N"_sql, {{u"N"_s, number}}), u"1"_s);
}

// The total is 2/10 x 3 = 0.6, rounded up to one 盒. A stock of exactly 10 支 is the boundary and
// still suffices, while 5 is refused and leaves no header behind.
TEST_F(NarcoticPricingSuite, TheStockIsComparedWithTheLinesWholeQuantity)
{
    // A dose of 2 支 from a 盒 of 10 once a day for 3 days is one 盒: 10 支 go out, not one dose's 20.
    const struct
    {
        int stock;
        bool saved;
    } cases[] = {{15, true}, {10, true}, {5, false}};
    for (const auto& c : cases) {
        // A prescription saved in the round before would make StartFor offer to load it instead of
        // starting a new one.
        testDb->Exec(u"delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where BRID00 = 96001);"
                     "delete from YF_MZCF00 where BRID00 = 96001;"_sql);
        SetPharmacyStock(*testDb, 401, 96901, c.stock);
        // Null in the first round, which delete accepts; later it is the form of the round before.
        delete form;
        Open();
        StartFor(u"MZ0000096101"_s);
        Doctor(2001);
        TypeLine(96901, u"2"_s, u"qd"_s, u"3"_s);
        EXPECT_EQ(Line(u"YPZSL0"_s), u"1"_s);
        prompter.Reset();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown().contains(u"药品\"测试吗啡片\"库存不足!"_s), !c.saved) << c.stock;
        EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 96001"_sql), c.saved ? u"1"_s : u"0"_s)
            << c.stock;
    }
}

// What a person may type into a line's dose, days and total cells: no sensible quantity is refused at the cell
// with the field's name and nothing of it is kept; a part of a unit ends as whole units of the total; what is
// saved holds positive quantities and amounts only.
TEST_F(NarcoticPricingSuite, TypedQuantitiesAreRefusedAtTheCellOrRoundedToWholeUnits)
{
    // Enough that no quantity accepted below can fail on the stock, which is not what this test is
    // about.
    SetPharmacyStock(*testDb, 401, 96901, 100000);
    const struct Cell
    {
        const char16_t* field;
        const char16_t* name;
        // The handler of the cell as a member pointer, so that one loop can drive three different
        // cells.
        void (TfrmYF_MZDMCFGJ::*type)(const QString&);
        // The line's total after 0.5 is typed into this cell, with the other cells at 25 a dose,
        // once a day, 3 days.
        const char16_t* totalOfAHalf;
    } cells[] = {
        {u"CSL000", u"每次剂量", &TfrmYF_MZDMCFGJ::QueryCFMXCSL000SetText, u"1"}, // 0.5/10 x 3 = 0.15
        {u"YYSJ00", u"持续用药", &TfrmYF_MZDMCFGJ::QueryCFMXYYSJ00SetText, u"2"}, // 25/10 x 0.5 = 1.25
        {u"YPZSL0", u"药品总量", &TfrmYF_MZDMCFGJ::QueryCFMXYPZSL0SetText, u"1"},
    };
    // Five texts are refused and 0.5 is taken. Exponent notation counts as no number at all, so
    // 1e308 gets a different message from the long row of nines, which is a number but beyond the
    // range.
    const struct Typed
    {
        const char16_t* text;
        const char16_t* fault; // after the field's name; null: taken
    } typed[] = {{u"-5", u"必须大于0!"}, {u"0", u"必须大于0!"}, {u"abc", u"必须为数字!"},
        {u"99999999999999999999", u"超过有效范围[0..999999999]!"}, {u"1e308", u"必须为数字!"}, {u"0.5", nullptr}};
    for (const Cell& cell : cells) {
        for (const Typed& t : typed) {
            const QString text = QString::fromUtf16(t.text);
            const QString field = QString::fromUtf16(cell.field);
            SCOPED_TRACE(field.toStdString() + " " + text.toStdString());
            testDb->Exec(u"delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where BRID00 = 96001);"
                         "delete from YF_MZCF00 where BRID00 = 96001;"_sql);
            delete form;
            Open();
            StartFor(u"MZ0000096101"_s);
            Doctor(2001);
            // 2.5 盒 a dose, once a day for 3 days.
            TypeLine(96901, u"25"_s, u"qd"_s, u"3"_s);
            ASSERT_EQ(Line(u"YPZSL0"_s), u"8"_s);
            // The value a refused text must leave in place. The total is checked separately, since
            // a refused dose or number of days must not recalculate it either.
            const QString before = Line(field);
            prompter.Reset();

            (form->*cell.type)(text);

            if (t.fault) {
                EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(cell.name) + QString::fromUtf16(t.fault)});
                EXPECT_EQ(Line(field), before);
                EXPECT_EQ(Line(u"YPZSL0"_s), u"8"_s);
            } else {
                EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
                EXPECT_EQ(Line(u"YPZSL0"_s), QString::fromUtf16(cell.totalOfAHalf));
            }
            prompter.Reset();
            // The save succeeds after a refusal too, because the line still holds its earlier good
            // values.
            form->TBtnSaveClick();
            EXPECT_TRUE(Shown().contains(u"保存成功!"_s)) << Shown().join(u'|').toStdString();
            // Counts the saved line only if its amounts are positive and in range; the plain count
            // after it shows that there is no further header which this one would have missed.
            EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 h join YF_MZCFMX m on m.CFLSH0 = h.CFLSH0 "
                             "where h.BRID00 = 96001 and h.CFZJE0 > 0 and m.YPZSL0 > 0 and m.YPZSL0 <= 999999999 "
                             "and m.CSL000 > 0 and m.YYSJ00 > 0"_sql),
                u"1"_s);
            EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 96001"_sql), u"1"_s);
        }
    }
}

// A line that reached the save with a quantity or price no cell would take is refused before anything is
// written.
TEST_F(NarcoticPricingSuite, TheSaveRefusesLinesWithoutASensibleAmount)
{
    const struct Case
    {
        const char16_t* total;
        const char16_t* price;
        const char16_t* message;
    } cases[] = {
        {u"-5", u"50", u"数量必须大于0!"},
        {u"1", u"1000000000000000", u"金额超过有效范围!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.message).toStdString());
        delete form;
        Open();
        StartFor(u"MZ0000096101"_s);
        Doctor(2001);
        TypeLine(96901, u"10"_s, u"qd"_s, u"1"_s);
        // Set on the dataset directly, past the cell handlers that refuse such values; this is how
        // a bad line gets as far as the save. In the second case the quantity of 1 is fine, and
        // the price alone takes the amount out of range.
        form->QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(QString::fromUtf16(c.total));
        form->QueryCFMX->FieldByName(u"LSDJ00"_s).SetAsString(QString::fromUtf16(c.price));
        form->QueryCFMX->Post();
        prompter.Reset();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(c.message)});
        EXPECT_EQ(form->EditMode, 1);
        EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 96001"_sql), u"0"_s);
    }
}

// Rounding happens once, at the end: 2/10 x 3 x 3 = 1.8 gives 2 盒. Rounding up each dose would
// give 9. The amount follows the rounded total, 2 x 50 = 100.
TEST_F(NarcoticPricingSuite, TheTotalIsTheDoseOverTheFactorForAllDaysRoundedUp)
{
    Open();
    StartFor(u"MZ0000096101"_s);
    Doctor(2001);
    // 0.2 盒 a dose, three times a day for 3 days: 1.8, so 2 盒.
    TypeLine(96901, u"2"_s, u"tid"_s, u"3"_s);
    EXPECT_EQ(Line(u"YPZSL0"_s), u"2"_s);
    EXPECT_EQ(Line(u"C_YPJE"_s).toDouble(), 100.0);
}

// The first line settles the class of the prescription as '0'. A drug of class '1' is then dropped
// without a prompt: the new line keeps an empty drug number, DrugClass does not change and the
// cursor waits in the name column.
TEST_F(NarcoticPricingSuite, ADrugOfAnotherClassIsSilentlyNotTaken)
{
    Open();
    StartFor(u"MZ0000096101"_s);
    Doctor(2001);
    TypeLine(96901, u"10"_s, u"qd"_s, u"1"_s);
    // The first line is posted and an empty one appended, so the second drug has a line of its own
    // to go into.
    form->QueryCFMX->Post();
    form->QueryCFMX->Append();
    prompter.Reset();
    Choose(96903);
    EXPECT_TRUE(prompter.Log().empty());
    EXPECT_EQ(Line(u"YPNM00"_s), QString());
    EXPECT_EQ(form->DrugClass, u"0"_s);
    EXPECT_EQ(form->DBGridEh1->Col(), int(TfrmYF_MZDMCFGJ::cName));
}

// The three prescriptions differ in source and state. The charged one is reported as not existing
// although its row is there, and the one from another source gets a message of its own; neither
// leaves a number, a name or lines in the window.
TEST_F(NarcoticPricingSuite, OpeningByNumberTakesOnlyThePharmacysOwnPrescriptions)
{
    Prescription(u"0000960001"_s, u"1"_s);
    Prescription(u"0000960002"_s, u"2"_s);
    Prescription(u"0000960003"_s, u"1"_s, u"1"_s);
    const struct
    {
        const char16_t* number;
        const char16_t* shown;
        int lines;
    } cases[] = {{u"0000960001", nullptr, 1}, {u"0000960002", u"该处方药房不能修改,只能由输入者修改.", 0},
        {u"0000960003", u"该处方单不存在！", 0}};
    for (const auto& c : cases) {
        delete form;
        Open();
        prompter.Reset();
        // What the maintenance window does: the number into UEdtCFH, the focus there, Enter to the form.
        auto* edit = form->findChild<QLineEdit*>(u"UEdtCFH"_s);
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf16(c.number));
        edit->setFocus();
        int key = Qt::Key_Return;
        // The key goes to the form and not to the box, so the focus set just before is what tells
        // the form which number is meant.
        form->FormKeyDown(key, Qt::NoModifier);
        const QString number = QString::fromUtf16(c.number);
        if (c.shown)
            EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(c.shown)}) << number.toStdString();
        else
            EXPECT_TRUE(prompter.Log().empty()) << Shown().join(u" | "_s).toStdString();
        EXPECT_EQ(form->QueryCFMX->RecordCount(), c.lines) << number.toStdString();
        // Compares two truth values: the number is taken over exactly when no message is expected.
        EXPECT_EQ(form->CurrentNo == number, c.shown == nullptr) << number.toStdString();
        EXPECT_EQ(form->stXM->text(), c.shown ? QString() : u"测试丙"_s) << number.toStdString();
    }
}

TEST_F(NarcoticPricingSuite, AnEditSavedAfterTheChargeLeavesTheChargedPrescription)
{
    Prescription(u"0000960001"_s, u"1"_s);
    Open();
    form->UEdtCFH->setText(u"0000960001"_s);
    form->UEdtCFHKeyDown();
    form->TBtnEditClick();
    ASSERT_EQ(form->EditMode, 2);
    form->QueryCFMXCSL000SetText(u"5"_s);
    // The charge comes from outside, after editing has begun, so the form still holds the old
    // state. The save has to look at the stored state again; the result 1/5 is the old dose of 1
    // and the old amount, not the 5 just typed.
    testDb->Exec(u"update YF_MZCF00 set CFZT00 = '1' where CFLSH0 = '0000960001'"_sql);
    prompter.Reset();
    form->TBtnSaveClick();
    EXPECT_TRUE(Shown().contains(u"处方已处理,无法修改!"_s)) << Shown().join(u" | "_s).toStdString();
    EXPECT_EQ(Scalar(u"select CSL000 || '/' || CFZJE0 from YF_MZCF00 c join YF_MZCFMX m on m.CFLSH0 = c.CFLSH0 "
                     "where c.CFLSH0 = '0000960001'"_sql),
        u"1/5"_s);
}

TEST_F(NarcoticPricingSuite, OneUnprocessedPrescriptionOfTheRegistrationIsLoadedOnYes)
{
    Prescription(u"0000960001"_s, u"1"_s);
    Open();
    // Queued before the registration is entered, because the question comes up while Enter is
    // handled. After Yes the prescription is shown in mode 0; changing it takes a further click on
    // edit.
    prompter.PushButton(PromptButton::Yes);
    StartFor(u"MZ0000096101"_s);
    EXPECT_EQ(Shown(), QStringList {u"该挂号号已经存在处方,是否将原处方调出修改?"_s});
    EXPECT_EQ(form->EditMode, 0);
    EXPECT_EQ(form->CurrentNo, u"0000960001"_s);
    EXPECT_EQ(form->QueryCFMX->RecordCount(), 1);
}

TEST_F(NarcoticPricingSuite, TwoUnprocessedPrescriptionsOpenTheMaintenanceListTenDaysBack)
{
    // One of each source: a prescription that this window could not change still counts for the
    // question and appears in the list.
    Prescription(u"0000960001"_s, u"1"_s);
    Prescription(u"0000960002"_s, u"2"_s);
    Open();
    prompter.PushButton(PromptButton::Yes);
    StartFor(u"MZ0000096101"_s);
    EXPECT_EQ(Shown(), QStringList {u"该挂号号已经存在处方,是否将原处方调出修改?"_s});
    EXPECT_EQ(form->EditMode, 0);
    TBaseDLLForm* list = nullptr;
    // The pricing form opens the list window itself and hands nothing back to the test, so it is
    // looked up by class name among the module's forms.
    for (TBaseDLLForm* f : ModuleForms())
        if (f->ClassName() == u"TfrmYF_MZDMCFXG"_s)
            list = f;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // Reads the value by property name; if there were no such property, the date would be invalid
    // and the comparison would fail.
    EXPECT_EQ(list->property("StartDate").toDate(), QDate::currentDate().addDays(-10));
    EXPECT_EQ(list->property("RegistrationNo").toString(), u"MZ0000096101"_s);
    // The list was asked for the patient (who filters it once): both prescriptions are in it.
    auto* grid = list->findChild<TDataGrid*>(u"DBGridEh2"_s);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    // The fixture deletes only the pricing form, so this window would otherwise still be there for
    // the next test.
    delete list;
}

TEST_F(NarcoticPricingSuite, DeleteTakesTheUnprocessedPrescriptionWithItsLines)
{
    Prescription(u"0000960001"_s, u"1"_s);
    Open();
    form->UEdtCFH->setText(u"0000960001"_s);
    form->UEdtCFHKeyDown();
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    EXPECT_EQ(Shown(), QStringList {u"您真的要删除当前处方单吗？"_s});
    // The counts of headers and lines are added, so 0 proves that both are gone.
    EXPECT_EQ(Scalar(u"select (select count(*) from YF_MZCF00 where CFLSH0 = '0000960001') + "
                     "(select count(*) from YF_MZCFMX where CFLSH0 = '0000960001')"_sql),
        u"0"_s);
    EXPECT_TRUE(form->UEdtCFH->text().isEmpty());
}

// Emptying a prescription being edited deletes it only while it is unprocessed: a charge that comes just
// before the delete leaves header and lines as they are, and the window says so.
TEST_F(NarcoticPricingSuite, EmptiedPrescriptionChargedJustBeforeTheDeleteIsKept)
{
    Prescription(u"0000960001"_s, u"1"_s);
    Open();
    form->UEdtCFH->setText(u"0000960001"_s);
    form->UEdtCFHKeyDown();
    form->TBtnEditClick();
    ASSERT_EQ(form->EditMode, 2);
    form->QueryCFMX->First();
    // Removes the only line from the dataset while editing; saving an emptied prescription then
    // amounts to deleting it.
    form->QueryCFMX->Delete();
    ASSERT_TRUE(form->QueryCFMX->IsEmpty());
    prompter.Reset();
    {
        // Charges the prescription at the first write on the connection, which is later than any
        // check made before writing. The delete itself must therefore depend on the state.
        // Charged() confirms that the charge really came in between.
        ChargedBeforeTheFirstWrite desk(connection, *testDb, u"0000960001"_s);
        form->TBtnSaveClick();
        EXPECT_TRUE(desk.Charged());
    }
    EXPECT_EQ(Shown(), QStringList {u"处方已处理,无法修改!"_s});
    EXPECT_FALSE(connection->InTransaction());
    // Reads 1/1: charged, with its one stored line still there although the line on screen was
    // deleted.
    EXPECT_EQ(Scalar(u"select CFZT00 || '/' || (select count(*) from YF_MZCFMX where CFLSH0 = '0000960001')"
                     " from YF_MZCF00 where CFLSH0 = '0000960001'"_sql),
        u"1/1"_s);
}

// A save or delete that fails after its first write (or is refused at it) leaves nothing open: no
// transaction on the module's connection, no row locked for another workstation, the line as stored.
// A save that failed stores the change once the fault is gone.
TEST_F(NarcoticPricingSuite, ASaveOrDeleteFailingHalfWayLeavesNothingOpenOrLocked)
{
    enum class Act { Save, Delete };
    // Three ways to fail: the database refuses the lines, the prescription turns out to be charged
    // at the first write, or an exception is thrown before a line is written and passes through
    // the form to the caller.
    enum class Fault { Database, Charged, Exception };
    struct Case
    {
        const char* what;
        Act act;
        Fault fault;
        // The complete list of prompts in order. With an exception no error text follows, so a
        // save shows nothing and a delete shows just its question.
        QStringList shown;
    };
    const QString question = u"您真的要删除当前处方单吗？"_s;
    const QString processed = u"处方已处理,无法修改!"_s;
    const QList<Case> cases = {
        {"save, database error", Act::Save, Fault::Database, {u"保存出错."_s}},
        {"save, charged just before it", Act::Save, Fault::Charged, {processed}},
        {"save, exception", Act::Save, Fault::Exception, {}},
        {"delete, database error", Act::Delete, Fault::Database, {question, u"错误"_s}},
        {"delete, charged just before it", Act::Delete, Fault::Charged, {question, processed}},
        {"delete, exception", Act::Delete, Fault::Exception, {question}},
    };
    // State, dose and amount as stored. An untouched prescription reads 0/1/5; in the charged
    // cases it reads 1/1/5, and that first 1 comes from the charge.
    const Sql stored = u"select h.CFZT00 || '/' || m.CSL000 || '/' || h.CFZJE0 from YF_MZCF00 h"
                       " join YF_MZCFMX m on m.CFLSH0 = h.CFLSH0 where h.CFLSH0 = :N"_sql;
    // Gives each case its own number, 0000960011 to 0000960016, so rows kept from an earlier case
    // are not mistaken for its own.
    int serial = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString number = u"00009600"_s + QString::number(++serial);
        const QVariantMap n {{u"N"_s, number}};
        Prescription(number, u"1"_s);
        Open();
        form->UEdtCFH->setText(number);
        form->UEdtCFHKeyDown();
        prompter.Reset();
        if (c.act == Act::Save) {
            form->TBtnEditClick();
            ASSERT_EQ(form->EditMode, 2);
            form->QueryCFMX->First();
            form->QueryCFMXCSL000SetText(u"5"_s);
        } else {
            prompter.PushButton(PromptButton::Yes);
        }
        const auto act = [&] { c.act == Act::Save ? form->TBtnSaveClick() : form->TBtnDeleteClick(); };
        {
            // Held by pointers so that just the fault of this case is created, yet lasts to the
            // end of the block. It must be gone before the second save below, which is expected to
            // succeed.
            std::unique_ptr<LinesRefusedByDatabase> refusing;
            std::unique_ptr<ChargedBeforeTheFirstWrite> desk;
            if (c.fault == Fault::Database)
                refusing = std::make_unique<LinesRefusedByDatabase>(*testDb);
            if (c.fault == Fault::Charged)
                desk = std::make_unique<ChargedBeforeTheFirstWrite>(connection, *testDb, number);
            if (c.fault == Fault::Exception) {
                ExceptionBeforeLineWrite failing(connection);
                EXPECT_THROW(act(), std::runtime_error);
                // Ties the exception to the planted fault; another runtime_error would satisfy the
                // check above as well.
                EXPECT_TRUE(failing.Thrown());
            } else {
                act();
            }
        }
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_FALSE(connection->InTransaction());
        // The prescription has one line, so 1 means that another connection can lock it and
        // nothing is still held here.
        EXPECT_EQ(LinesLockableElsewhere(*testDb, number), 1);
        EXPECT_EQ(Scalar(stored, n), (c.fault == Fault::Charged ? u"1"_s : u"0"_s) + u"/1/5"_s);

        // After a database error or an exception the form still holds the typed dose, so the same
        // click must now store it. The charged case is left out because it would be refused again.
        if (c.act == Act::Save && c.fault != Fault::Charged) {
            prompter.Reset();
            form->TBtnSaveClick();
            EXPECT_TRUE(Shown().contains(u"保存成功!"_s)) << Shown().join(u" | "_s).toStdString();
            EXPECT_FALSE(connection->InTransaction());
            // Takes the first two parts only, state 0 and the new dose 5, since a successful save
            // writes the amount anew.
            EXPECT_EQ(Scalar(stored, n).section(u'/', 0, 1), u"0/5"_s);
        }
        // A transaction a failed case left open (its check has failed already) does not stall the next.
        Transaction(connection).Rollback();
        delete form;
        form = nullptr;
    }
}

// No keeps the window open: CloseForm returns false and the entry is still there. Cancelling then
// ends it in mode 0.
TEST_F(NarcoticPricingSuite, ClosingWhileAddingAsksFirst)
{
    Open();
    StartFor(u"MZ0000096101"_s);
    ASSERT_EQ(form->EditMode, 1);
    prompter.PushButton(PromptButton::No);
    EXPECT_FALSE(form->CloseForm());
    EXPECT_EQ(Shown(), QStringList {u"还未保存,您真的要退出吗？"_s});
    form->TBtnCancelClick();
    EXPECT_EQ(form->EditMode, 0);
}

} // namespace

namespace {

// Frequency and days are filled in first, so the total has to follow from the dose that comes
// last: 2/10 x 1 x 3 = 0.6, rounded up to 1.
TEST_F(NarcoticPricingSuite, ADoseTypedIntoItsCellAndEnteredGivesTheTotal)
{
    Open();
    StartFor(u"MZ0000096101"_s);
    Doctor(2001);
    Choose(96901);
    Frequency(u"qd"_s);
    form->QueryCFMXYYSJ00SetText(u"3"_s);
    // As a person types: the dose cell opened, 2 typed, Enter in the cell.
    form->DBGridEh1->setFocus();
    form->DBGridEh1->SetCol(TfrmYF_MZDMCFGJ::cDose);
    QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, u"2"_s);
    QApplication::sendEvent(form->DBGridEh1, &two);
    QCoreApplication::processEvents();
    // The key press makes the grid open an editor on the cell and give it the focus, which is how
    // the test gets hold of it. The two checks below make sure that the focus has left the grid
    // itself but is still inside it.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, form->DBGridEh1);
    ASSERT_TRUE(form->DBGridEh1->isAncestorOf(editor));
    Enter(editor);
    // Run several times, since handling one event can post the next.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(Line(u"CSL000"_s), u"2"_s);
    EXPECT_EQ(Line(u"YPZSL0"_s), u"1"_s);
}

} // namespace

namespace {

// Enter typed into a cell moves as Enter on the grid does: from the empties to their batch, from the empties'
// batch (the last column) to a new line's drug while adding.
TEST_F(NarcoticPricingSuite, EnterInATypedCellMovesAsOnTheGrid)
{
    Open();
    StartFor(u"MZ0000096101"_s);
    Doctor(2001);
    TypeLine(96901, u"10"_s, u"qd"_s, u"1"_s);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(); // nothing left to move the focus once a cell is typed into
    const struct
    {
        int column;
        int typed;
        // The number of lines after Enter: still 1 when the cursor moves to the batch, and 2 when
        // leaving the last column appends a line.
        int records;
        int toColumn;
    } steps[] = {
        {TfrmYF_MZDMCFGJ::cEmpties, Qt::Key_1, 1, TfrmYF_MZDMCFGJ::cEmptiesBatch},
        {TfrmYF_MZDMCFGJ::cEmptiesBatch, Qt::Key_7, 2, TfrmYF_MZDMCFGJ::cName},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.column);
        form->QueryCFMX->SetRecNo(1);
        form->DBGridEh1->setFocus();
        form->DBGridEh1->SetCol(s.column);
        // Qt numbers the digit keys in sequence, so the distance from Key_0 is the digit: Key_7
        // gives '7'.
        const QString text(QChar(u'0' + (s.typed - Qt::Key_0)));
        QKeyEvent typed(QEvent::KeyPress, s.typed, Qt::NoModifier, text);
        QApplication::sendEvent(form->DBGridEh1, &typed);
        QCoreApplication::processEvents();
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, form->DBGridEh1);
        ASSERT_TRUE(form->DBGridEh1->isAncestorOf(editor));
        Enter(editor);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(form->QueryCFMX->RecordCount(), s.records);
        EXPECT_EQ(form->DBGridEh1->Col(), s.toColumn);
    }
    // The second step left the cursor on the appended line, so the first must be selected again
    // before its values are read.
    form->QueryCFMX->SetRecNo(1);
    EXPECT_EQ(Line(u"KPHSS0"_s), u"1"_s);
    EXPECT_EQ(Line(u"HSKPPH"_s), u"7"_s);
}

// The quantity stays 3 while unit, factor and price change, so the amount becomes that of 3 盒: 3 x
// 30.00 = 90.00.
TEST_F(NarcoticPricingSuite, F5TakesTheLineOnToTheDrugsNextUnitWithItsPrice)
{
    Open();
    StartFor(u"MZ0000096101"_s);
    Doctor(2001);
    // 测试芬太尼 is priced by the 支 (30.00 a 盒 of 10); the next unit that is not the dose unit is the 盒.
    TypeLine(96902, u"1"_s, u"qd"_s, u"3"_s);
    ASSERT_EQ(Line(u"CFDW00"_s), u"支"_s);
    ASSERT_EQ(Line(u"YPZSL0"_s), u"3"_s);
    // A key release, not a press: this is the event with which the grid changes the unit.
    QKeyEvent f5(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(form->DBGridEh1, &f5);
    EXPECT_EQ(Line(u"CFDW00"_s), u"盒"_s);
    EXPECT_EQ(Line(u"ZHL000"_s).toDouble(), 10.0);
    EXPECT_EQ(Line(u"LSDJ00"_s).toDouble(), 30.0);
    EXPECT_EQ(Line(u"C_YPJE"_s).toDouble(), 90.0);
}

} // namespace

namespace {

TEST_F(NarcoticPricingSuite, AFaultyLineStopsTheSaveAtItsColumn)
{
    const struct
    {
        const char16_t* dose;
        const char16_t* total;
        const char16_t* shown;
        // Where the cursor must stand after the refusal, so that the person can correct the value
        // at once.
        int column;
    } cases[] = {{u"", u"1", u"数量不能为空!", TfrmYF_MZDMCFGJ::cDose},
        {u"10", u"0", u"数量不能为0或者空!", TfrmYF_MZDMCFGJ::cTotal},
        {u"10", u"", u"数量不能为0或者空!", TfrmYF_MZDMCFGJ::cTotal},
        {u"10", u"1000000000", u"数量超过有效范围[0..999999999]!", TfrmYF_MZDMCFGJ::cTotal}};
    for (const auto& c : cases) {
        delete form;
        Open();
        StartFor(u"MZ0000096101"_s);
        Doctor(2001);
        Choose(96901);
        // Dose and total are set on the dataset directly, because the cell handlers would refuse
        // the 0 and work out the total themselves. The 1000000000 of the last case is just one
        // above the upper limit.
        form->QueryCFMX->FieldByName(u"CSL000"_s).SetAsString(QString::fromUtf16(c.dose));
        form->QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(QString::fromUtf16(c.total));
        prompter.Reset();
        form->TBtnSaveClick();
        const QString shown = QString::fromUtf16(c.shown);
        EXPECT_EQ(Shown(), QStringList {shown}) << shown.toStdString();
        EXPECT_EQ(form->DBGridEh1->Col(), c.column) << shown.toStdString();
        EXPECT_EQ(form->EditMode, 1) << shown.toStdString();
        EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 96001"_sql), u"0"_s) << shown.toStdString();
    }
    // Without a doctor nothing is checked further.
    delete form;
    Open();
    StartFor(u"MZ0000096101"_s);
    // The line is sound, so the missing doctor is the only thing left to report.
    TypeLine(96901, u"10"_s, u"qd"_s, u"1"_s);
    prompter.Reset();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"医生不能为空!"_s});
}

} // namespace
