// The outpatient pricing window on a copy of the demo database: lines, checks, save, edit and delete.
#include "DataGrid.h"
#include "DbSuite.h"
#include "DisPlayInputBDE.h"
#include "ExpandComboBox.h"
#include "HostContextData.h"
#include "InputEditBDE.h"
#include "MZCFFYFixture.h"
#include "ModuleGlobalsSnapshot.h"
#include "PricingFaults.h"
#include "StockFixture.h"
#include "UnitYF_MZCFGJ.h"
#include "UnitYF_MZCFGJ_Diagnoses.h"
#include "UnitYF_MZCFXG.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_XZGHKS.h"
#include "UserMaskEdit.h"
#include "uFormHosting.h"
#include "uModuleGlobals.h"
#include "uModuleLifetime.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Drives the outpatient pricing form against a copy of the demo database and compares the messages
// it raises and the rows it stores with worked values. A case sets departments and parameters
// first, because the form picks its starting state from them when it opens, then usually goes
// through Open, StartFor, Doctor and Choose before calling a toolbar handler such as
// TBtnSaveClick. Answers to questions are queued in the prompter before the action that asks, and
// its log is read back through Shown. Stored results are read by SQL through testDb, apart from
// the form's own queries. A second fixture further down runs the same form with a card reader and
// keeps its own form pointer.
class PricingSuite : public DbSuite
{
protected:
    // Patients, registrations and drugs are inserted once and shared by the cases, so a case that
    // alters these rows has to put them back itself. SetUp clears only prescriptions, diagnoses
    // and limit rows.
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        // The later arithmetic rests on these rows. Drug 95901 costs 20 a box of 10 with a dose of
        // 2. Drug 95902 costs 3.3333 per 瓶 of 1000, with 板 at 100 and 片 at 10. Drug 95903 costs
        // 12.345, whose third decimal the rounding case needs. The registrations take the
        // database's current date, so they belong to the day of the run.
        testDb->Exec(
            u"insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, YBLB00) values "
            "(95001, 'BL95001', '测试甲', '1', '19900101', '1', '0'), (95002, 'BL95002', '测试乙', '2', '19850505', "
            "'2', '1');"
            "insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00, THBZ00, "
            "GHKS00,"
            " GHRQ00, GHYXTS) values "
            "(95101, 'MZ0000095101', 95001, 'BL95001', '测试甲', '1', '19900101', '1', 0, '0', 101, to_char(sysdate(), "
            "'yyyymmdd'), 3),"
            "(95102, 'MZ0000095102', 95002, 'BL95002', '测试乙', '2', '19850505', '2', 0, '0', 102, to_char(sysdate(), "
            "'yyyymmdd'), 3);"
            "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, YPSPM0, PYSM00, LBBH00, LSJ000, GJJ000, JLDW00, "
            "ZYFYDW, Z2J000,"
            " KCDW00, K2J000, MZFYDW, M2J000, CYL000, PCID00, YFID00) values "
            "(95901, 'T1', '测试片', '0.1g*10', '测试片', 'CSP', '0', 20, 16, '片', '片', 1, '盒', 10, '盒', 10, 2, 3, "
            "1),"
            "(95902, 'T2', '换算片', '10mg', '换算片', 'HSP', '0', 3.3333, 2.2222, 'mg', '片', 10, '瓶', 1000, '板', "
            "100, 10, 3, 1),"
            "(95903, 'T3', '定价针', '1ml', '定价针', 'DJZ', '0', 12.345, 10, '支', '支', 1, '支', 1, '支', 1, 1, 4, 3)"_sql);
        // Stock is set far above what the cases prescribe of these three drugs, so a shortage
        // message can come only from the cases that switch to drug 1001.
        for (int drug : {95901, 95902, 95903})
            SetPharmacyStock(*testDb, 401, drug, 100000);
    }

    // The operator and department go both into the host context and into the module's globals, and
    // the two sets must agree. The department name 门诊药房 makes the form start with class 0; herbal
    // cases overwrite CurDeptName before they open it.
    void SetUp() override
    {
        DbSuite::SetUp();
        host.operatorNo = 1001;
        host.operatorName = u"张药师"_s;
        host.deptNo = 401;
        host.deptName = u"门诊药房"_s;
        // Fetched after the host fields are filled in; SysParam fetches it again after each
        // parameter change.
        HostContext = host.Context();
        CurOperatorNo = 1001;
        CurOperatorName = u"张药师"_s;
        CurDeptNo = 401;
        CurDeptName = u"门诊药房"_s;
        PharmacyDeptNo = 401;
        // Kept by the module, not a page: closing the pages leaves it.
        CreateSharedComponents();
        // Lines are found through their headers, so they go before the headers; the other way
        // round the subselect would find nothing and the lines would stay behind. The two limit
        // tables are emptied whole, since a leftover row could refuse a later case.
        testDb->Exec(
            u"delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where BRID00 in (95001, 95002));"
            "delete from YF_MZCF00 where BRID00 in (95001, 95002);"
            "delete from YS_BRZDXX where GHID00 in (95101, 95102);"
            "delete from XT_TSXZGZ; delete from YF_CFGJTSXZ;"_sql);
    }

    // The form goes before the base fixture is torn down. Deleting null does nothing, so a case
    // that has deleted its own form must leave null here or open another; a stale pointer would be
    // deleted twice.
    void TearDown() override
    {
        delete form;
        form = nullptr;
        DbSuite::TearDown();
    }

public:
    // Takes effect on a form that is already open for settings the form reads at the time of use:
    // the class mixing case changes one between two calls of Choose.
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }

    // Overwrites the form pointer without deleting the old form, so the caller deletes a previous
    // one first. Activating the window and running the event loop let the later setFocus calls and
    // focus checks work.
    TfrmYF_MZCFGJ* Open()
    {
        form = CreateForm<TfrmYF_MZCFGJ>();
        form->resize(1000, 600);
        form->show();
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
        return form;
    }

    // The registration typed and Enter pressed; no earlier prescription, so a new one starts.
    void StartFor(const QString& registration)
    {
        // Setting the text sends no key events; the Return press below starts the lookup. When a
        // waiting prescription will be offered, the answer must be queued before this helper is
        // called.
        form->UEdtGHH->setText(registration);
        form->UEdtGHH->setFocus();
        QCoreApplication::processEvents();
        Key(form->UEdtGHH, Qt::Key_Return);
    }

    // Delivers one event synchronously to the given widget, whatever has the focus. The caller
    // therefore picks the widget a keyboard would reach, and asks for KeyRelease where the form
    // reacts to the release, as with F5.
    static void Key(QWidget* target, int key, QEvent::Type type = QEvent::KeyPress, const QString& text = {})
    {
        QKeyEvent event(type, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &event);
    }

    // The drug chosen in the lookup, as the lookup leaves its 26 values.
    void Choose(int drug)
    {
        // The view depends on the patient's insurance category: "0" reads the general one, another
        // value reads the insurance one, which is narrowed by that category as well. The form must
        // already hold a patient, so StartFor comes first.
        Query q(form->InsuranceCategory == u"0"_s
                ? u"select * from VW_YF_MZGJYPSRTS where YFBMBH = 401 and YPNM00 = :YPNM00"_sql
                : u"select * from VW_YF_MZGJYBYPSRTS where YFBMBH = 401 and YPNM00 = :YPNM00 and YBZXLB = :L"_sql);
        if (form->InsuranceCategory != u"0"_s)
            q.ParamByName(u"L"_s).SetAsString(form->InsuranceCategory);
        q.ParamByName(u"YPNM00"_s).SetAsInteger(drug);
        q.Open();
        // A failed assertion here leaves only this helper; the calling test goes on with its line
        // unfilled, so this failure is the one to read first.
        ASSERT_FALSE(q.IsEmpty()) << drug;
        QStringList values;
        // The values are taken by position from the view's first 26 columns. Changing the column
        // order of either view changes what ApplyChosenDrug receives.
        for (int i = 0; i < 26; ++i)
            values << q.Fields(i).AsString();
        form->IEdtYPMC->ResultValues = values;
        // The grid is put on the name column, where a drug is looked up, before the choice is
        // applied.
        form->DBGridEh1->SetCol(0);
        form->ApplyChosenDrug();
    }

    // The positions in ResultValues matter: the save case finds element 4, "2001", in YSGZH0 and
    // element 5, "101", in SSKS00. Setting the text alone would leave those values out.
    void Doctor()
    {
        form->IEdtYS->setText(u"吴医生"_s);
        form->IEdtYS->ResultValues = {u"吴医生"_s, u"YS01"_s, u"WYS"_s, QString(), u"2001"_s, u"101"_s};
    }

    // The western diagnosis the panel started with, named.
    void Diagnosis(const QString& name)
    {
        // Edits the panel's row if there is one and appends otherwise, so the save does not meet a
        // second, empty western diagnosis. Callers turn on YF_MZCFGJSFLRZD before opening the
        // form.
        Query* western = form->Panel3->QueryXyzd;
        if (western->IsEmpty())
            western->Append();
        else
            western->Edit();
        western->FieldByName(u"ZZDBZ0"_s).SetAsString(u"3"_s);
        western->FieldByName(u"ZDMC00"_s).SetAsString(name);
        western->Post();
    }

    // The prescription typed into the number box, loaded, and put into edit mode.
    void OpenForEdit(const QString& number)
    {
        // Does not check that editing began, since the form may refuse it; callers assert EditMode
        // 2 themselves.
        form->UEdtCFH->setText(number);
        form->UEdtCFH->setFocus();
        Key(form->UEdtCFH, Qt::Key_Return);
        form->TBtnEditClick();
    }

    // A herbal prescription of one line (1201) for registration MZ0000095101 with the TCM fee 9101, saved.
    QString SavedHerbalWithFee()
    {
        // Both the fee setting and the herbal department are in place before Open. The form stays
        // open on the saved prescription, and the prompter is reset so that the caller's log
        // starts empty.
        SysParam(u"YS_XZZYBZLZ"_s, u"Y"_s);
        CurDeptName = u"中药房"_s;
        Open();
        StartFor(u"MZ0000095101"_s);
        Doctor();
        Choose(1201);
        // The fee is selected by its value, so the order of the list does not matter. A value the
        // list lacks gives index -1, which leaves nothing selected.
        form->EComboZYBZLZ->setCurrentIndex(int(form->EComboZYBZLZ->Values.indexOf(u"9101"_s)));
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
        prompter.Reset();
        return form->CurrentNo;
    }

    // No prescription, diagnosis or fee order of the registration left for the next case; a transaction a
    // failed case left open (its check has failed already) does not stall the ones after it.
    void ForgetRegistration95101()
    {
        // The order counts. The form is destroyed first, then the rollback frees locks that its
        // connection may still hold, and only then do the deletes run. Should a lock remain, the
        // timeout turns an endless wait into an error after five seconds. YJ_YWJJ00 is cleared
        // before YJ_YW0000 because its rows are found through the latter.
        delete form;
        form = nullptr;
        Transaction(connection).Rollback();
        testDb->Exec(u"set lock_timeout = '5s'; delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 "
                     u"where BRID00 = 95001);"
                     "delete from YF_MZCF00 where BRID00 = 95001;"
                     "delete from YJ_YWJJ00 where YJDJH0 in (select YJDJH0 from YJ_YW0000 where ZYGHID = 95101);"
                     "delete from YJ_YW0000 where ZYGHID = 95101; delete from XT_TSXZGZ"_sql);
        prompter.Reset();
    }

    // Reads the current record, so a case with several lines must move to the one it means with
    // First or Next before calling this.
    QString Line(const QString& field) const { return form->QueryCFMX->FieldByName(field).AsString(); }

    // Returns the texts logged since the last prompter.Reset, in order, so an equality check also
    // proves that no further message appeared. Kind and detail are left out: an error whose reason
    // is in its detail shows up as 错误 alone.
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    // Asks the database through testDb instead of the form's queries, so the answer is what was
    // stored and not what the window holds in memory.
    QString Scalar(const Sql& sql, const QVariantMap& params = {}) const { return testDb->Scalar(sql, params); }

    // A member, so it is constructed with the fixture, before SetUp overwrites the module's
    // globals.
    ModuleGlobalsSnapshot saved;
    HostContextData host;
    TfrmYF_MZCFGJ* form = nullptr;
};

// The name is not simply searched for 中药: 心中药房 and 中药住院药房 both contain it and must still give
// class 0, while 中药房 and 草药房 give 2 and 成药房 gives 1.
TEST_F(PricingSuite, DepartmentNameGivesTheStartingClass)
{
    const struct
    {
        const char16_t* name;
        const char16_t* cls;
    } cases[] = {{u"中药房", u"2"}, {u"心中药房", u"0"}, {u"中药住院药房", u"0"}, {u"成药房", u"1"}, {u"草药房", u"2"},
        {u"门诊药房", u"0"}};
    for (const auto& c : cases)
        EXPECT_EQ(TfrmYF_MZCFGJ::ClassOfDepartment(QString::fromUtf16(c.name)), QString::fromUtf16(c.cls))
            << QString::fromUtf16(c.name).toStdString();
    // The class is settled as the form opens, so the name is changed first. A herbal start also
    // shows in the grid: column 4 is bound to XMYFMC and column 5 is hidden.
    CurDeptName = u"中药房"_s;
    Open();
    EXPECT_TRUE(form->RBtnZY->isChecked());
    EXPECT_EQ(form->DBGridEh1->Column(4)->FieldName(), u"XMYFMC"_s);
    EXPECT_FALSE(form->DBGridEh1->Column(5)->Visible());
}

// The total is dose / pack size x days x times a day, rounded up. For drug 95901 one day gives
// 2/10 x 1 x 3 = 0.6, so 1 box, and seven days give 4.2, so 5.
TEST_F(PricingSuite, TotalQuantityIsRoundedUpToWholeUnits)
{
    Open();
    StartFor(u"MZ0000095101"_s);
    ASSERT_EQ(form->EditMode, 1);
    // 2 tablets a dose, 10 a box, 3 times a day: one day is one box, seven days five.
    Choose(95901);
    EXPECT_EQ(Line(u"YPZSL0"_s), u"1"_s);
    EXPECT_EQ(Line(u"YYSJDW"_s), u"*1天"_s);
    EXPECT_EQ(Line(u"LSDJ00"_s).toDouble(), 20.0);
    // Calls the handler that takes a cell's text, with no editor involved; the recount of the
    // total happens inside it.
    form->QueryCFMXYYSJ00SetText(u"7"_s);
    EXPECT_EQ(Line(u"YPZSL0"_s), u"5"_s);
    form->QueryCFMXCSL000SetText(u"3"_s);
    EXPECT_EQ(Line(u"YPZSL0"_s), u"7"_s); // 3/10 x 7 x 3 = 6.3
    // 7 boxes at 20 each.
    EXPECT_EQ(Line(u"C_YPJE"_s).toDouble(), 140.0);
    // The amount reads in cents, as its total does.
    EXPECT_EQ(form->DBGridEh1->CellText(form->QueryCFMX->RecNo() - 1, form->DBGridEh1->ColumnIndexOfField(u"C_YPJE"_s)),
        u"140.00"_s);
}

// A drug typed in the line grid and picked from the lookup list, key by key as a person does it: the
// list is a window of its own, and the edit losing the focus to it must not end the lookup.
TEST_F(PricingSuite, DrugTypedInTheGridIsPickedFromTheLookupList)
{
    Open();
    StartFor(u"MZ0000095101"_s);
    ASSERT_EQ(form->EditMode, 1);
    // Sends press and release as a keyboard does, then runs the event loop three times so that a
    // popup can open and the focus can move before the next key is sent.
    const auto keys = [](QWidget* target, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    form->DBGridEh1->setFocus();
    form->DBGridEh1->SetCol(0);
    // The code CSP is spread over three widgets: C on the grid brings up the edit, S in the edit
    // opens the list, and P goes into the list's own input box. Return there takes 测试片, which has
    // that code.
    keys(form->DBGridEh1, Qt::Key_C, u"C"_s);
    ASSERT_TRUE(form->IEdtYPMC->isVisible());
    keys(form->IEdtYPMC, Qt::Key_S, u"S"_s);
    QWidget* list = form->IEdtYPMC->PopupList();
    ASSERT_TRUE(list->isVisible()) << "the lookup list is open";
    auto* input = list->findChild<QLineEdit*>(u"EditInput"_s);
    ASSERT_NE(input, nullptr);
    keys(input, Qt::Key_P, u"P"_s);
    keys(input, Qt::Key_Return, u"\r"_s);
    EXPECT_EQ(Line(u"YPMC00"_s), u"测试片"_s);
    EXPECT_EQ(Line(u"LSDJ00"_s).toDouble(), 20.0);
}

// Days typed into their cell and Enter: the total follows (2 a dose, 10 a box, 3 a day, 7 days).
TEST_F(PricingSuite, DaysTypedInTheirCellRecountTheTotal)
{
    Open();
    StartFor(u"MZ0000095101"_s);
    Choose(95901);
    TDataGrid* grid = form->DBGridEh1;
    grid->setFocus();
    // The column is looked up by field name, since columns can be rebound or hidden by
    // prescription class.
    grid->setCurrentIndex(grid->model()->index(0, grid->ColumnIndexOfField(u"YYSJ00"_s)));
    const auto keys = [](QWidget* target, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
    };
    keys(grid, Qt::Key_7, u"7"_s);
    // Enter goes to the cell's editor, as the keyboard's would.
    QWidget* editor = QApplication::focusWidget();
    // If the digit had opened no editor, the focus would still be on the grid and the Return below
    // would test something else.
    ASSERT_NE(editor, grid);
    keys(editor, Qt::Key_Return, u"\r"_s);
    EXPECT_EQ(Line(u"YYSJ00"_s), u"7"_s);
    EXPECT_EQ(Line(u"YPZSL0"_s), u"5"_s);
}

// A herbal prescription starts with the surcharge drug's line when the site names one and the box is ticked.
TEST_F(PricingSuite, HerbalPrescriptionStartsWithTheSurchargeLine)
{
    // Set before Open, because the tick box is expected to be visible as soon as the form is up.
    SysParam(u"YF_ZYFJF_YPNM00"_s, u"1299"_s);
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        CurDeptName = u"中药房"_s;
        // A no-op on the first pass, where the pointer is null. On the second it removes the first
        // pass's form, which Open would otherwise leave behind.
        delete form;
        Open();
        ASSERT_TRUE(form->ckBoxFJF->isVisible());
        form->ckBoxFJF->setChecked(ticked);
        StartFor(u"MZ0000095101"_s);
        ASSERT_EQ(form->EditMode, 1);
        Query* lines = form->QueryCFMX;
        lines->First();
        // Comparing with the flag checks both passes at once: ticked needs the surcharge line
        // first, unticked needs it absent.
        EXPECT_EQ(lines->FieldByName(u"YPMC00"_s).AsString() == u"中药附加费"_s, ticked);
        if (ticked) {
            EXPECT_EQ(lines->FieldByName(u"YPNM00"_s).AsString(), u"1299"_s);
            EXPECT_EQ(lines->FieldByName(u"CSL000"_s).AsString(), u"1"_s);
            EXPECT_EQ(lines->RecordCount(), 2) << "a new line follows it";
        }
    }
}

// The herb comes to 15 a dose, so 7 doses give 105 and 5 doses give 75. Changing the dose box has
// to recount the lines already entered, not just the current one.
TEST_F(PricingSuite, HerbalDoseCountRecountsEveryLineThroughTheDatabase)
{
    CurDeptName = u"中药房"_s;
    Open();
    StartFor(u"MZ0000095101"_s);
    ASSERT_EQ(form->PrescriptionClass, u"2"_s);
    // Entered before the first drug, so that line is already counted with 7 doses when it is
    // filled.
    form->UEdtTS->setText(u"7"_s);
    Choose(1201);
    EXPECT_EQ(Line(u"YPZSL0"_s), u"105"_s);
    form->QueryCFMX->Append();
    Choose(1202);
    // The second line is posted before the dose count changes, so both lines are finished records
    // at the recount.
    form->QueryCFMX->Post();
    form->UEdtTS->setText(u"5"_s);
    form->QueryCFMX->First();
    EXPECT_EQ(Line(u"YPZSL0"_s), u"75"_s);
    form->QueryCFMX->Next();
    EXPECT_EQ(Line(u"YPZSL0"_s), u"75"_s);
}

// The line starts at 板, and each F5 moves one unit on and wraps round after 板. The dose unit mg
// does not appear. The price follows the unit: 3.3333 per 瓶 of 1000 gives 3.3333 x 10 / 1000 =
// 0.0333 for 片 and 0.3333 for 板.
TEST_F(PricingSuite, F5WalksTheDrugsUnitsButNeverTheDoseUnit)
{
    Open();
    StartFor(u"MZ0000095101"_s);
    Choose(95902);
    ASSERT_EQ(Line(u"CFDW00"_s), u"板"_s);
    QStringList walked;
    for (int i = 0; i < 4; ++i) {
        // Focus is put back on the grid on each round, and the key goes out as a release, which is
        // the event the grid answers to.
        form->DBGridEh1->setFocus();
        Key(form->DBGridEh1, Qt::Key_F5, QEvent::KeyRelease);
        walked << Line(u"CFDW00"_s) + u"/"_s + Line(u"ZHL000"_s) + u"/"_s
                + QString::number(Line(u"LSDJ00"_s).toDouble(), 'f', 4);
    }
    EXPECT_EQ(walked, (QStringList {u"片/10/0.0333"_s, u"瓶/1000/3.3333"_s, u"板/100/0.3333"_s, u"片/10/0.0333"_s}));
}

// A refused drug must leave the line without a drug number, not half filled. The same choice is
// then repeated on the same form with YF_CFSFYXLBHK on, so the setting alone accounts for the
// difference.
TEST_F(PricingSuite, DrugOfAnotherClassIsRefusedUnlessMixingIsAllowed)
{
    Open();
    StartFor(u"MZ0000095101"_s);
    Choose(1101);
    EXPECT_TRUE(Shown().contains(u"不同类别的药品不能开在同一张处方上!"_s));
    EXPECT_EQ(Line(u"YPNM00"_s), QString());
    SysParam(u"YF_CFSFYXLBHK"_s, u"Y"_s);
    prompter.Reset();
    Choose(1101);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Line(u"YPNM00"_s), u"1101"_s);
}

// Each case starts from a prescription that could be saved and spoils one thing in it. The save
// must then show exactly one message, leave the grid on the column at fault, stay in edit mode and
// write no header.
TEST_F(PricingSuite, LineChecksStopTheSaveWithTheirMessage)
{
    const struct Case
    {
        const char16_t* message;
        // Where the grid must stand after the refusal; -1 for a fault that lies outside the lines
        // and so is not checked.
        int column;
        std::function<void(PricingSuite&)> prepare;
    } cases[] = {
        {u"医生不能为空!", -1, [](PricingSuite& s) { s.form->IEdtYS->clear(); }},
        {u"药品名称不能为空!", 0,
            [](PricingSuite& s) {
                s.form->QueryCFMX->Edit();
                // A single space has to count as an empty name.
                s.form->QueryCFMX->FieldByName(u"YPMC00"_s).SetAsString(u" "_s);
                s.form->QueryCFMX->Append();
                s.Choose(95902);
            }},
        {u"药品总数量不能为0!", 8,
            [](PricingSuite& s) {
                s.form->QueryCFMX->Edit();
                s.form->QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(u"0"_s);
            }},
        {u"药品总数量超过有效范围[0..999999999]!", 8,
            [](PricingSuite& s) {
                s.form->QueryCFMX->Edit();
                // One above the upper limit of 999999999.
                s.form->QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(u"1000000000"_s);
            }},
        {u"药品\"阿莫西林胶囊\"库存不足!", 8,
            [](PricingSuite& s) {
                // The prepared line is replaced by drug 1001, which has ordinary demo stock that
                // 100 days' use exceeds.
                s.form->QueryCFMX->Delete();
                s.Choose(1001);
                s.form->QueryCFMXYYSJ00SetText(u"100"_s);
            }},
        {u"药品\"阿莫西林胶囊\"库存不足!", 8,
            [](PricingSuite& s) {
                s.form->QueryCFMX->Delete();
                s.Choose(1001);
                // Moves the stock row to another drug number, so the check finds no row at all
                // instead of too small a quantity. It runs after Choose, which still needs the
                // drug in the lookup view. The row is put back after the loop; until then drug
                // 1001 has no stock.
                s.testDb->Exec(u"update YF_YPKCXX set YPNM00 = -1001 where YFBMBH = 401 and YPNM00 = 1001"_sql);
            }},
    };
    for (const Case& c : cases) {
        Open();
        StartFor(u"MZ0000095101"_s);
        Doctor();
        Choose(95901);
        c.prepare(*this);
        // Drops messages that the preparation itself may have raised, such as one from the 100
        // days typed above, so only those of the save are compared.
        prompter.Reset();
        form->TBtnSaveClick();
        const QString expected = QString::fromUtf16(c.message);
        EXPECT_EQ(Shown(), QStringList {expected});
        if (c.column >= 0) {
            EXPECT_EQ(form->DBGridEh1->Col(), c.column) << expected.toStdString();
        }
        EXPECT_EQ(form->EditMode, 1) << expected.toStdString();
        EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 95001"_sql), u"0"_s);
        delete form;
        form = nullptr;
    }
    testDb->Exec(u"update YF_YPKCXX set YPNM00 = 1001 where YFBMBH = 401 and YPNM00 = -1001"_sql);
}

// 4 decoctions against 3 doses: the count of decoctions may not exceed the doses, and the save
// stops before writing.
TEST_F(PricingSuite, DecoctionsBeyondTheDoseCountAreRefused)
{
    CurDeptName = u"中药房"_s;
    Open();
    StartFor(u"MZ0000095101"_s);
    Doctor();
    form->UEdtTS->setText(u"3"_s);
    form->UEdtDJS->setText(u"4"_s);
    Choose(1201);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"无效代煎数!"_s});
    EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 95001"_sql), u"0"_s);
}

// The same mistake is treated differently by class: a western repeat is a warning that is
// acknowledged before both lines are stored, a herbal repeat ends the save.
TEST_F(PricingSuite, RepeatedWesternDrugWarnsAndSavesRepeatedHerbStops)
{
    Open();
    StartFor(u"MZ0000095101"_s);
    Doctor();
    Choose(95901);
    form->QueryCFMX->Append();
    Choose(95901);
    prompter.PushButton(PromptButton::Ok);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), (QStringList {u"药品\"测试片\"重复输入!"_s, u"保存成功!"_s}));
    EXPECT_EQ(Scalar(u"select count(*) from YF_MZCFMX m join YF_MZCF00 c on c.CFLSH0 = m.CFLSH0 "
                     "where c.BRID00 = 95001"_sql),
        u"2"_s);
    delete form;
    form = nullptr;

    CurDeptName = u"中药房"_s;
    prompter.Reset();
    Open();
    // The western prescription saved above still waits for this registration, yet the log compared
    // below contains no offer to reopen it in the herbal window.
    StartFor(u"MZ0000095101"_s);
    Doctor();
    Choose(1201);
    form->QueryCFMX->Append();
    Choose(1201);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"药品\"黄芪\"重复输入!"_s});
    // Narrowed to class 2, because the western header from the first half of the case is still
    // there.
    EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 95001 and YPDLBH = '2'"_sql), u"0"_s);
}

TEST_F(PricingSuite, SaveWritesHeaderLinesAndDiagnosesInOneCommit)
{
    SysParam(u"YF_MZCFGJSFLRZD"_s, u"Y"_s);
    Open();
    StartFor(u"MZ0000095101"_s);
    Doctor();
    Diagnosis(u"急性上呼吸道感染"_s);
    // The number is assigned when the prescription starts, not when it is saved, so it can be
    // noted before the save and used to find the rows.
    const QString number = form->CurrentNo;
    ASSERT_FALSE(number.isEmpty());
    Choose(95901);
    form->QueryCFMXYYSJ00SetText(u"7"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(form->EditMode, 0);
    // Another workstation sees it.
    const QVariantMap n {{u"N"_s, number}};
    // Fields are joined into one string so that a single comparison covers the header. In the
    // expected value, 2001 and 101 come from the chosen doctor, 100 is 5 boxes at 20, and the
    // final 1001 is the operator.
    EXPECT_EQ(
        Scalar(u"select CFZT00 || CFSRBZ || CFXZ00 || '/' || YPDLBH || '/' || GHID00 || '/' || YSGZH0 || '/' "
               "|| SSKS00 || '/' || CFZJE0 || '/' || ZYTS00 || '/' || CZY000 from YF_MZCF00 where CFLSH0 = :N"_sql,
            n),
        u"010/0/95101/2001/101/100/1/1001"_s);
    // The line's id is the one the sequence drew last.
    EXPECT_EQ(Scalar(u"select CFID00 from YF_MZCFMX where CFLSH0 = :N"_sql, n),
        Scalar(u"select last_value from SQ_YS_CFMX00_CFID00 where is_called"_sql));
    EXPECT_EQ(
        Scalar(u"select YPNM00 || '/' || YPZSL0 || '/' || CFDW00 || '/' || PCMC00 || '/' || YPYFMC from YF_MZCFMX "
               "where CFLSH0 = :N"_sql,
            n),
        u"95901/5/盒/tid/口服"_s);
    EXPECT_EQ(form->EdtCFJE->text(), u"100.00"_s);
    EXPECT_EQ(Scalar(u"select ZZDBZ0 || ZDMC00 || SFXYZD || GHH000 || JZYS00 from YS_BRZDXX where GHID00 = 95101"_sql),
        u"3急性上呼吸道感染1MZ00000951011001"_s);
    // The sex reads as its word and is kept as its code.
    EXPECT_EQ(form->EdtXB->text(), u"男"_s);
    EXPECT_EQ(Scalar(u"select XB0000 from YF_MZCF00 where CFLSH0 = :N"_sql, n), u"1"_s);
}

// One unit of 12.345 is priced for an insured and an uninsured patient. The insured total keeps
// one decimal and comes to 12.4, where rounding to the nearest would give 12.3, so its setting
// must round up. The other total keeps two decimals and gives 12.35.
TEST_F(PricingSuite, TotalsRoundByTheInsuranceSettings)
{
    // Line amounts keep three decimals, so the total's own rounding starts from 12.345 and not
    // from a figure already cut to cents.
    RxLineAmountDigits = 3;
    SysParam(u"YF_CFZJE_SRWS_YB"_s, u"1"_s);
    SysParam(u"YF_CFZJE_CZFS_YB"_s, u"1"_s);
    SysParam(u"YF_CFZJE_CZFS"_s, u"0"_s);
    const struct
    {
        const char16_t* registration;
        int patient;
        const char16_t* total;
    } cases[] = {{u"MZ0000095102", 95002, u"12.4"}, {u"MZ0000095101", 95001, u"12.35"}};
    for (const auto& c : cases) {
        Open();
        StartFor(QString::fromUtf16(c.registration));
        Doctor();
        Choose(95903);
        form->TBtnSaveClick();
        EXPECT_EQ(Scalar(u"select CFZJE0 from YF_MZCF00 where BRID00 = :B"_sql, {{u"B"_s, c.patient}}).toDouble(),
            QString::fromUtf16(c.total).toDouble());
        delete form;
        form = nullptr;
    }
}

TEST_F(PricingSuite, AfterPricingCheckRollsTheWholeSaveBack)
{
    // The check reads this row for the registration and refuses with its text. It runs after the
    // rows are written, so the refusal has to undo them.
    testDb->Exec(u"insert into XT_TSXZGZ (GHZYID, SFZDZD, FHZ000, CWXX00) values (95101, null, 1, '该病人欠费')"_sql);
    SysParam(u"YF_MZCFGJSFLRZD"_s, u"Y"_s);
    Open();
    StartFor(u"MZ0000095101"_s);
    Doctor();
    Diagnosis(u"高血压"_s);
    Choose(95901);
    form->TBtnSaveClick();
    // Asserted and not merely expected, as the lines below index the first entry.
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_EQ(prompter.Log()[0].request.text, u"错误"_s);
    EXPECT_TRUE(prompter.Log()[0].request.detail.contains(u"该病人欠费"_s));
    EXPECT_EQ(form->EditMode, 1);
    // A fresh connection sees committed rows only, so the zero below proves that header, lines and
    // diagnosis were all rolled back.
    const std::unique_ptr<Database> other = testDb->Connect();
    Query q(u"select (select count(*) from YF_MZCF00 where BRID00 = 95001) + (select count(*) from YF_MZCFMX "
            "where CFLSH0 = :N) + (select count(*) from YS_BRZDXX where GHID00 = 95101) N"_sql,
        other.get());
    q.ParamByName(u"N"_s).SetAsString(form->CurrentNo);
    q.Open();
    EXPECT_EQ(q.FieldByName(u"N"_s).AsInteger(), 0);
}

// One limit row gives three outcomes: N refuses at the start, ASK without the diagnosis panel
// refuses too, and ASK with the panel lets the prescription start and puts the question at the
// save.
TEST_F(PricingSuite, PrescribingLimitAnswers)
{
    SysParam(u"YF_ZYCFKJSBXTXZYZHZD"_s, u"Y"_s);
    CurDeptName = u"中药房"_s;
    testDb->Exec(
        u"insert into YF_CFGJTSXZ (BRID00, ZYCFBZ, FHZ000, TSXX00) values (95001, 'Y', 'N', '本月中药处方已达上限')"_sql);
    Open();
    StartFor(u"MZ0000095101"_s);
    EXPECT_EQ(Shown(), QStringList {u"本月中药处方已达上限"_s});
    EXPECT_EQ(form->EditMode, 0);

    // An answer that asks: without the diagnosis panel it refuses as well.
    testDb->Exec(u"update YF_CFGJTSXZ set FHZ000 = 'ASK:YF_ZYCFKJSBXTXZYZHZD', TSXX00 = '请先录入中医诊断'"_sql);
    prompter.Reset();
    // The patient is still loaded from the refused start, so the add button alone repeats the
    // check against the changed row.
    form->TBtnAddClick();
    EXPECT_EQ(Shown(), QStringList {u"请先录入中医诊断"_s});
    EXPECT_EQ(form->EditMode, 0);

    // With the panel the question is binding: No ends the operation.
    SysParam(u"YF_MZCFGJSFLRZD"_s, u"Y"_s);
    prompter.Reset();
    form->TBtnAddClick();
    ASSERT_EQ(form->EditMode, 1);
    Doctor();
    Choose(1201);
    prompter.PushButton(PromptButton::No);
    form->TBtnSaveClick();
    // The log was reset before the add, so a size of one also shows that starting the prescription
    // raised no message this time.
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Question);
    EXPECT_EQ(prompter.Log()[0].request.text, u"请先录入中医诊断\r\n  选择否将不能完成处方开具."_s);
    EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 95001"_sql), u"0"_s);
}

// The state is changed after editing has begun, so the save has to look at the stored state again
// and not trust what it loaded.
TEST_F(PricingSuite, EditRefusesProcessedPrescriptionsAndSavesOneUnderReview)
{
    Open();
    StartFor(u"MZ0000095101"_s);
    Doctor();
    Choose(95901);
    form->TBtnSaveClick();
    const QVariantMap n {{u"N"_s, form->CurrentNo}};
    // State 4 must come last: its save succeeds and stores 3, while the two refused states expect
    // the stored quantity to be 1 still.
    for (const char16_t* state : {u"1", u"3", u"4"}) {
        form->UEdtCFH->setText(n[u"N"_s].toString());
        // Puts the prescription back into an editable state, since the previous pass left it in
        // the state under test.
        testDb->Exec(u"update YF_MZCF00 set CFZT00 = '4' where CFLSH0 = :N"_sql, n);
        form->UEdtCFH->setFocus();
        Key(form->UEdtCFH, Qt::Key_Return);
        form->TBtnEditClick();
        ASSERT_EQ(form->EditMode, 2);
        // The charging desk (or a void) gets there first.
        testDb->Exec(u"update YF_MZCF00 set CFZT00 = :S where CFLSH0 = :N"_sql,
            {{u"S"_s, QString::fromUtf16(state)}, {u"N"_s, n[u"N"_s]}});
        form->QueryCFMX->First();
        form->QueryCFMX->Edit();
        form->QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(u"3"_s);
        prompter.Reset();
        form->TBtnSaveClick();
        if (QString::fromUtf16(state) == u"4"_s) {
            EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
            EXPECT_EQ(Scalar(u"select YPZSL0 from YF_MZCFMX where CFLSH0 = :N"_sql, n), u"3"_s);
        } else {
            EXPECT_EQ(Shown(), QStringList {u"处方已处理,无法修改!"_s}) << QString::fromUtf16(state).toStdString();
            EXPECT_EQ(Scalar(u"select YPZSL0 from YF_MZCFMX where CFLSH0 = :N"_sql, n), u"1"_s);
            // Leaves edit mode after a refusal, so the next pass can load the prescription again.
            form->TBtnCancelClick();
        }
    }
}

// Answering No must leave the rows untouched, and the second attempt asks again instead of
// remembering the first answer. Header and lines are counted together, so a zero means neither was
// left behind.
TEST_F(PricingSuite, DeleteRemovesLinesAndHeaderAfterTheQuestion)
{
    Open();
    StartFor(u"MZ0000095101"_s);
    Doctor();
    Choose(95901);
    form->TBtnSaveClick();
    const QVariantMap n {{u"N"_s, form->CurrentNo}};
    form->UEdtCFH->setText(form->CurrentNo);
    prompter.Reset();
    prompter.PushButton(PromptButton::No);
    form->TBtnDeleteClick();
    EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where CFLSH0 = :N"_sql, n), u"1"_s);
    form->UEdtCFH->setText(n[u"N"_s].toString());
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    EXPECT_EQ(Shown(), (QStringList {u"您真的要删除当前处方单吗？"_s, u"您真的要删除当前处方单吗？"_s}));
    EXPECT_EQ(Scalar(u"select (select count(*) from YF_MZCF00 where CFLSH0 = :N) + "
                     "(select count(*) from YF_MZCFMX where CFLSH0 = :N)"_sql,
                  n),
        u"0"_s);
}

// A save that the after-pricing check or the TCM fee order refuses is undone whole, and its lines stay to
// be written: the next save stores header and lines, not the header alone.
TEST_F(PricingSuite, SavingAgainAfterARefusedSaveWritesTheLines)
{
    // A refusal is one SQL statement that makes the save fail, its remedy the statement that lifts
    // the cause; the form is not touched between the two saves.
    struct Case
    {
        const char* what;
        Sql refusal, remedy;
        QString shown;
    };
    const Case cases[] = {
        {"after-pricing check",
            u"insert into XT_TSXZGZ (GHZYID, SFZDZD, FHZ000, CWXX00) values (95101, null, 1, '该病人欠费')"_sql,
            u"delete from XT_TSXZGZ"_sql, u"错误"_s},
        // Another workstation entered the registration's one fee meanwhile.
        {"fee order",
            u"insert into YJ_YW0000 (YJDJH0, ZLXMID, ZYHGHH, ZYGHID, MZZYBZ, SL0000, XMZT00)"
            " values (95990, 9101, 'MZ0000095101', 95101, '0', 1, 0)"_sql,
            u"delete from YJ_YW0000 where YJDJH0 = 95990"_sql,
            u"提交中医辩证论治费不能成功！\n中医辩证论治一次挂号只收取一次!"_s},
    };
    SysParam(u"YS_XZZYBZLZ"_s, u"Y"_s);
    CurDeptName = u"中药房"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        StartFor(u"MZ0000095101"_s);
        Doctor();
        Choose(1201);
        form->EComboZYBZLZ->setCurrentIndex(int(form->EComboZYBZLZ->Values.indexOf(u"9101"_s)));
        const QVariantMap n {{u"N"_s, form->CurrentNo}};
        const Sql stored = u"select (select count(*) from YF_MZCF00 where CFLSH0 = :N) || '/' ||"
                           " (select count(*) from YF_MZCFMX where CFLSH0 = :N)"_sql;
        // Run after the form has taken up the registration and the fee has been chosen, so the
        // obstacle is met only during the save.
        testDb->Exec(c.refusal);
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {c.shown});
        EXPECT_EQ(form->EditMode, 1);
        // Header and line counts are read together: 0/0 after the refusal, 1/1 after the retry. A
        // result of 1/0 would mean the form took the rolled back lines for written ones.
        EXPECT_EQ(Scalar(stored, n), u"0/0"_s);

        testDb->Exec(c.remedy);
        prompter.Reset();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(Scalar(stored, n), u"1/1"_s);
        ForgetRegistration95101();
    }
}

// Emptying a prescription being edited deletes it only while it is unprocessed: a charge that comes after
// the window's state check, just before its delete, leaves header and lines as they are.
TEST_F(PricingSuite, EmptiedPrescriptionChargedJustBeforeTheDeleteIsKept)
{
    // The charge arrives between the form's state check and its delete, so a check made beforehand
    // is not enough: the delete itself must depend on the stored state.
    Open();
    StartFor(u"MZ0000095101"_s);
    Doctor();
    Choose(95901);
    form->TBtnSaveClick();
    const QString number = form->CurrentNo;
    OpenForEdit(number);
    ASSERT_EQ(form->EditMode, 2);
    form->QueryCFMX->First();
    form->QueryCFMX->Delete();
    ASSERT_TRUE(form->QueryCFMX->IsEmpty());
    prompter.Reset();
    {
        // Lives in its own block so that it is gone before the results are read. Charged confirms
        // that the charge really took place; without it, an unaffected save could not be told from
        // one that met the charge.
        ChargedBeforeTheFirstWrite desk(connection, *testDb, number);
        form->TBtnSaveClick();
        EXPECT_TRUE(desk.Charged());
    }
    EXPECT_EQ(Shown(), QStringList {u"处方已处理,无法修改!"_s});
    // State 1 from the charge and the one line still stored, although the window's own line list
    // is empty.
    EXPECT_EQ(Scalar(u"select CFZT00 || '/' || (select count(*) from YF_MZCFMX where CFLSH0 = :N) from YF_MZCF00"
                     " where CFLSH0 = :N"_sql,
                  {{u"N"_s, number}}),
        u"1/1"_s);
}

// A save or delete that fails after its first write leaves nothing open: no transaction on the module's
// connection, no row locked for another workstation, the stored prescription and its fee as they were.
// A save that failed stores the change once the fault is gone.
TEST_F(PricingSuite, ASaveOrDeleteFailingHalfWayLeavesNothingOpenOrLocked)
{
    // The two actions are crossed with three ways to fail: an error from the database, a refusal
    // by a check or by the fee order, and a C++ exception that passes out through the handler.
    enum class Act { Save, Delete };
    enum class Fault { Database, Refusal, Exception };
    struct Case
    {
        const char* what;
        Act act;
        Fault fault;
        QStringList shown;
    };
    const QString question = u"您真的要删除当前处方单吗？"_s;
    const QList<Case> cases = {
        {"save, database error", Act::Save, Fault::Database, {u"保存出错."_s}},
        {"save, after-pricing check refuses", Act::Save, Fault::Refusal, {u"错误"_s}},
        {"save, exception", Act::Save, Fault::Exception, {}},
        {"delete, database error", Act::Delete, Fault::Database, {question, u"错误"_s}},
        {"delete, fee order executed meanwhile", Act::Delete, Fault::Refusal,
            {question, u"删除中医辩证论治费不能成功！\n中医辨证论治费已执行,不能修改或删除!"_s}},
        {"delete, exception", Act::Delete, Fault::Exception, {question}},
    };
    // Joins state, quantity and the number of positive fee orders, for example 0/15/1, so one
    // comparison shows that nothing moved. The join expects the prescription to have exactly one
    // line.
    const Sql stored = u"select h.CFZT00 || '/' || m.YPZSL0 || '/' || (select count(*) from YJ_YW0000 a"
                       " where a.ZYGHID = 95101 and a.SL0000 > 0) from YF_MZCF00 h join YF_MZCFMX m"
                       " on m.CFLSH0 = h.CFLSH0 where h.CFLSH0 = :N"_sql;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString number = SavedHerbalWithFee();
        const QVariantMap n {{u"N"_s, number}};
        const QString before = Scalar(stored, n);
        // The last part is the fee order count; without a stored fee the case could not show that
        // it survives the failure.
        ASSERT_EQ(before.section(u'/', 2), u"1"_s);
        if (c.act == Act::Save) {
            OpenForEdit(number);
            ASSERT_EQ(form->EditMode, 2);
            form->QueryCFMX->First();
            form->QueryCFMXCSL000SetText(u"3"_s);
            // The edit must really change the quantity. Otherwise the stored value would match
            // after the failure whether or not it was undone.
            ASSERT_NE(Line(u"YPZSL0"_s), before.section(u'/', 1, 1));
        } else {
            form->UEdtCFH->setText(number);
            prompter.PushButton(PromptButton::Yes);
        }
        const auto act = [&] { c.act == Act::Save ? form->TBtnSaveClick() : form->TBtnDeleteClick(); };
        {
            // Held by a pointer outside the if so that the fault lasts through the action and ends
            // with this block, before the second save.
            std::unique_ptr<LinesRefusedByDatabase> refusing;
            if (c.fault == Fault::Database)
                refusing = std::make_unique<LinesRefusedByDatabase>(*testDb);
            if (c.fault == Fault::Refusal && c.act == Act::Save)
                testDb->Exec(
                    u"insert into XT_TSXZGZ (GHZYID, SFZDZD, FHZ000, CWXX00) values (95101, null, 1, '欠费')"_sql);
            // Marks the fee order as executed after the form loaded it, so the form learns of it
            // only while deleting. The quantity stays positive, so the comparison string is
            // unaffected.
            if (c.fault == Fault::Refusal && c.act == Act::Delete)
                testDb->Exec(u"update YJ_YW0000 set XMZT00 = 2 where ZYGHID = 95101"_sql);
            if (c.fault == Fault::Exception) {
                ExceptionBeforeLineWrite failing(connection);
                // The exception must reach the caller, and the transaction must still be closed on
                // the way out, which the checks after this block confirm.
                EXPECT_THROW(act(), std::runtime_error);
                EXPECT_TRUE(failing.Thrown());
            } else {
                act();
            }
        }
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_FALSE(connection->InTransaction());
        // Another connection can lock the prescription's one line, so the failed action holds no
        // row lock.
        EXPECT_EQ(LinesLockableElsewhere(*testDb, number), 1);
        EXPECT_EQ(Scalar(stored, n), before);

        if (c.act == Act::Save) {
            // Taken from the form after the failure: the edited quantity has to survive there, as
            // the second save must store this same value without retyping.
            const QString typed = Line(u"YPZSL0"_s);
            testDb->Exec(u"delete from XT_TSXZGZ"_sql);
            prompter.Reset();
            form->TBtnSaveClick();
            EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
            EXPECT_FALSE(connection->InTransaction());
            EXPECT_EQ(Scalar(stored, n), u"0/"_s + typed + u"/1"_s);
        }
        ForgetRegistration95101();
    }
}

// The patient has a card and the registration is marked as made with it, so typing the number must
// be refused and must leave no patient on the form. The rows are shared by the suite, hence the
// undo at the end.
TEST_F(PricingSuite, CardHolderTypedByRegistrationIsRefused)
{
    testDb->Exec(u"insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('C95002', 95002, '1');"
                 "update SF_BRXXB0 set LBBH00 = 1 where GHID00 = 95102"_sql);
    Open();
    StartFor(u"MZ0000095102"_s);
    EXPECT_EQ(Shown(), QStringList {u"该病人是持卡病人,只能读卡操作!"_s});
    EXPECT_TRUE(form->PatientId.isEmpty());
    EXPECT_EQ(form->EditMode, 0);
    testDb->Exec(u"delete from IC_YHXX00 where ICKH00 = 'C95002';"
                 "update SF_BRXXB0 set LBBH00 = 0 where GHID00 = 95102"_sql);
}

TEST_F(PricingSuite, UnprocessedPrescriptionsOfTheRegistrationAreOffered)
{
    Open();
    StartFor(u"MZ0000095101"_s);
    Doctor();
    Choose(95901);
    form->TBtnSaveClick();
    const QString first = form->CurrentNo;
    // A new form has no memory of the prescription, so the offer below can come only from the
    // database.
    delete form;

    // One: loaded into the window after Yes.
    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    Open();
    StartFor(u"MZ0000095101"_s);
    EXPECT_EQ(Shown(), QStringList {u"该挂号号已经存在处方,是否将原处方调出修改?"_s});
    EXPECT_EQ(form->UEdtCFH->text(), first);
    // Yes loads the prescription for browsing; editing it still takes the edit button.
    EXPECT_EQ(form->EditMode, 0);
    EXPECT_EQ(form->QueryCFMX->RecordCount(), 1);
    EXPECT_EQ(form->IEdtYS->text(), u"吴医生"_s);

    // Two: the maintenance list of the registration, when the module has it.
    testDb->Exec(
        u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, YPDLBH, CFSRBZ, CFZT00, CFZJE0, SRRQ00) "
        "values ('9500000002', 401, 95101, 'MZ0000095101', 95001, '0', '1', '0', 5, to_char(sysdate(), 'yyyymmdd'))"_sql);
    delete form;
    Open();
    prompter.Reset();
    // Looks through the module's open forms, since the maintenance window is opened by the pricing
    // form and no pointer to it is handed back.
    const auto maintenanceWindow = [] {
        for (TBaseDLLForm* f : ModuleForms())
            if (auto* list = qobject_cast<TfrmYF_MZCFXG*>(f))
                return list;
        return static_cast<TfrmYF_MZCFXG*>(nullptr);
    };
    // A module without the maintenance window shows nothing.
    UnregisterFormClass(u"TfrmYF_MZCFXG"_s);
    prompter.PushButton(PromptButton::Yes);
    StartFor(u"MZ0000095101"_s);
    EXPECT_EQ(form->EditMode, 0);
    EXPECT_EQ(maintenanceWindow(), nullptr);
    // Restores the registration removed above, both for the second half of this case and for later
    // ones that share the process.
    RegisterForm<TfrmYF_MZCFXG>();
    prompter.PushButton(PromptButton::Yes);
    StartFor(u"MZ0000095101"_s);
    TfrmYF_MZCFXG* list = maintenanceWindow();
    ASSERT_NE(list, nullptr);
    // The list is opened with a range starting ten days back and already filtered by the
    // registration number.
    EXPECT_EQ(list->StartDate->date(), QDate::currentDate().addDays(-10));
    EXPECT_EQ(list->UEdtGHH->text(), u"MZ0000095101"_s);
    // The patient's two unprocessed prescriptions are listed.
    ASSERT_TRUE(list->QueryCF00->Active());
    QStringList listed;
    for (list->QueryCF00->First(); !list->QueryCF00->Eof(); list->QueryCF00->Next())
        listed << list->QueryCF00->FieldByName(u"CFLSH0"_s).AsString();
    // Both lists are sorted, so the order in which the window shows the prescriptions is not part
    // of the check.
    listed.sort();
    QStringList expected {first, u"9500000002"_s};
    expected.sort();
    EXPECT_EQ(listed, expected);
    // TearDown deletes only the pricing form, so this window is closed here.
    delete list;
}

TEST_F(PricingSuite, HerbalSaveKeepsTheFeeOrderAndDeleteCancelsIt)
{
    SysParam(u"YS_XZZYBZLZ"_s, u"Y"_s);
    CurDeptName = u"中药房"_s;
    // An order counts as open if its quantity is positive and no other row names it in CXDJH0. A
    // fee cancelled by a counter row therefore counts as gone, though its own row remains.
    const Sql openOrders = u"select count(*) from YJ_YW0000 a where a.ZYHGHH = 'MZ0000095101' and a.SL0000 > 0 "
                           "and not exists (select 1 from YJ_YW0000 c where c.CXDJH0 = a.YJDJH0)"_sql;
    Open();
    StartFor(u"MZ0000095101"_s);
    Doctor();
    Choose(1201);
    // Asks for the explicit hidden flag instead of actual visibility, so the state of the parent
    // widgets plays no part.
    ASSERT_FALSE(form->EComboZYBZLZ->isHidden());
    form->EComboZYBZLZ->setCurrentIndex(int(form->EComboZYBZLZ->Values.indexOf(u"9101"_s)));
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(Scalar(openOrders), u"1"_s);
    EXPECT_EQ(
        Scalar(u"select KDYS00 || '/' || ZLXMID from YJ_YW0000 where ZYHGHH = 'MZ0000095101'"_sql), u"2001/9101"_s);
    EXPECT_EQ(form->lbl_zybzlz->text(), u"中医辨证论治(已录入)"_s);

    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    form->UEdtCFH->setText(form->CurrentNo);
    const QVariantMap n {{u"N"_s, form->CurrentNo}};
    form->TBtnDeleteClick();
    EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where CFLSH0 = :N"_sql, n), u"0"_s);
    EXPECT_EQ(Scalar(openOrders), u"0"_s);
    // SetUp does not clear the fee orders, and a leftover one could make a later case find the
    // registration's fee already entered.
    testDb->Exec(u"delete from YJ_YW0000 where ZYHGHH = 'MZ0000095101'"_sql);
}

TEST_F(PricingSuite, TypedNumberOpensOnlyPharmacyPrescriptions)
{
    Open();
    StartFor(u"MZ0000095101"_s);
    Doctor();
    Choose(95901);
    form->TBtnSaveClick();
    const QString number = form->CurrentNo;
    delete form;
    Open();
    OperatorAutoMatch = true;
    // The conversion drops leading zeros, as a person would when typing, and the form must fill
    // the number up to its stored length before searching.
    form->UEdtCFH->setText(QString::number(number.toLongLong()));
    form->UEdtCFH->setFocus();
    Key(form->UEdtCFH, Qt::Key_Return);
    EXPECT_EQ(form->UEdtCFH->text(), number);
    EXPECT_EQ(form->CurrentNo, number);
    EXPECT_EQ(form->QueryCFMX->RecordCount(), 1);
    EXPECT_EQ(form->EdtXM->text(), u"测试甲"_s);
    EXPECT_EQ(form->UEdtBLH->text(), u"BL95001"_s);

    // Entered by a doctor: not found among the pharmacy's prescriptions.
    prompter.Reset();
    form->UEdtCFH->setText(u"0000000001"_s);
    Key(form->UEdtCFH, Qt::Key_Return);
    EXPECT_EQ(Shown(), QStringList {u"该处方单不存在！"_s});
    // A failed search keeps the prescription that was loaded before it.
    EXPECT_EQ(form->CurrentNo, number);
}

// What a person may type into a line's dose, days and total cells: no sensible quantity is refused at the cell
// with the field's name and nothing of it is kept; a part of a unit ends as whole units of the total; what is
// saved holds positive quantities and amounts only.
TEST_F(PricingSuite, TypedQuantitiesAreRefusedAtTheCellOrRoundedToWholeUnits)
{
    // The member pointer lets one loop drive three cell handlers. The last field is the total
    // expected when 0.5 is typed; for the total's own cell 0.5 is simply rounded up to 1.
    const struct Cell
    {
        const char16_t* field;
        const char16_t* name;
        void (TfrmYF_MZCFGJ::*type)(const QString&);
        const char16_t* totalOfAHalf;
    } cells[] = {
        {u"CSL000", u"每次剂量", &TfrmYF_MZCFGJ::QueryCFMXCSL000SetText, u"2"}, // 0.5/10 x 7 x 3 = 1.05
        {u"YYSJ00", u"持续用药", &TfrmYF_MZCFGJ::QueryCFMXYYSJ00SetText, u"1"}, // 2/10 x 0.5 x 3 = 0.3
        {u"YPZSL0", u"药品总数量", &TfrmYF_MZCFGJ::QueryCFMXYPZSL0SetText, u"1"},
    };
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
            Open();
            StartFor(u"MZ0000095101"_s);
            Doctor();
            Choose(95901);
            form->QueryCFMXYYSJ00SetText(u"7"_s);
            ASSERT_EQ(Line(u"YPZSL0"_s), u"5"_s);
            const QString before = Line(field);
            prompter.Reset();

            (form->*cell.type)(text);

            // A refusal must leave both the typed field and the total as they were; a total
            // recounted from the refused text would show up as something other than 5.
            if (t.fault) {
                EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(cell.name) + QString::fromUtf16(t.fault)});
                EXPECT_EQ(Line(field), before);
                EXPECT_EQ(Line(u"YPZSL0"_s), u"5"_s);
            } else {
                EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
                EXPECT_EQ(Line(u"YPZSL0"_s), QString::fromUtf16(cell.totalOfAHalf));
            }
            prompter.Reset();
            // The save succeeds after refused entries too, because the line still holds its last
            // valid values.
            form->TBtnSaveClick();
            EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
            EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 h join YF_MZCFMX m on m.CFLSH0 = h.CFLSH0 "
                             "where h.BRID00 = 95001 and h.CFZJE0 > 0 and m.YPZSL0 > 0 and m.YPZSL0 <= 999999999 "
                             "and m.CSL000 > 0 and m.YYSJ00 > 0"_sql),
                u"1"_s);
            // Counted apart from the join above, which would not notice an extra header without
            // lines.
            EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 95001"_sql), u"1"_s);
            ForgetRegistration95101();
        }
    }
}

// Keys as a pharmacist types them into a line: a total typed into its cell and Enter keep the total on that line
// while Enter opens the next one, and a letter typed there opens the drug lookup.
TEST_F(PricingSuite, ATotalTypedThenEnterStaysOnItsLineAndTheNextLineTakesTheLetters)
{
    Open();
    StartFor(u"MZ0000095101"_s);
    Doctor();
    Choose(95901);
    // The one-day total is 1, so a 7 found later can only come from the key typed here.
    ASSERT_NE(Line(u"YPZSL0"_s), u"7"_s);
    TDBGridEh* grid = form->DBGridEh1;
    grid->setFocus();
    grid->SetCol(TfrmYF_MZCFGJ::cTotal);
    Key(grid, Qt::Key_7, QEvent::KeyPress, u"7"_s);
    QWidget* cell = QApplication::focusWidget();
    // The focus must have moved to an editor inside the grid; Return sent to the grid itself would
    // take another path.
    ASSERT_TRUE(cell && cell != grid && grid->isAncestorOf(cell)) << "the total's cell is being typed into";

    Key(cell, Qt::Key_Return, QEvent::KeyPress, u"\r"_s);

    Query& lines = *form->QueryCFMX;
    EXPECT_EQ(lines.AsStringAt(0, lines.FieldIndex(u"YPZSL0"_s)), u"7"_s);
    EXPECT_EQ(lines.RecordCount(), 2);
    EXPECT_EQ(lines.RecNo(), 2);
    EXPECT_EQ(grid->Col(), int(TfrmYF_MZCFGJ::cName));
    EXPECT_TRUE(Line(u"YPZSL0"_s).isEmpty()) << Line(u"YPZSL0"_s).toStdString();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    // The letter goes to the grid, not to a leftover cell editor, and must open the drug lookup
    // with the focus in its edit.
    Key(grid, Qt::Key_C, QEvent::KeyPress, u"c"_s);
    EXPECT_TRUE(form->IEdtYPMC->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->IEdtYPMC);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
}

// A line that reached the save with a quantity or price no cell would take (a stored value, a drug's price)
// is refused before anything is written: a negative total, a line amount money cannot hold.
TEST_F(PricingSuite, TheSaveRefusesLinesWithoutASensibleAmount)
{
    const struct Case
    {
        const char16_t* total;
        const char16_t* price;
        const char16_t* message;
    } cases[] = {
        {u"-5", u"20", u"药品总数量必须大于0!"},
        {u"5", u"1000000000000000", u"金额超过有效范围!"},
        {u"5", u"-1", u"金额不能小于0!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.message).toStdString());
        Open();
        StartFor(u"MZ0000095101"_s);
        Doctor();
        Choose(95901);
        form->QueryCFMX->Edit();
        // Written straight into the query, past the handlers that check typed text, so the save is
        // the last place to stop these values. The middle case makes a line amount of 5 x 10^15.
        form->QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(QString::fromUtf16(c.total));
        form->QueryCFMX->FieldByName(u"LSDJ00"_s).SetAsString(QString::fromUtf16(c.price));
        form->QueryCFMX->Post();
        prompter.Reset();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(c.message)});
        EXPECT_EQ(form->EditMode, 1);
        EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 95001"_sql), u"0"_s);
        // Lines are counted by prescription number, because an orphaned line without a header
        // would not be found through the patient.
        EXPECT_EQ(Scalar(u"select count(*) from YF_MZCFMX where CFLSH0 = :N"_sql, {{u"N"_s, form->CurrentNo}}), u"0"_s);
        ForgetRegistration95101();
    }
}

// The pricing window on a workstation with a card reader; patients with cards and registrations are made
// as for the dispensing window.
class PricingCardSuite : public MZCFFYSuite
{
protected:
    void SetUp() override
    {
        MZCFFYSuite::SetUp();
        // Kept by the module, not a page: closing the pages leaves it.
        CreateSharedComponents();
    }
    void TearDown() override
    {
        // The QPointer turns null when the form is destroyed, so this also works if the case has
        // deleted the form already or never opened one.
        delete pricing.data();
        MZCFFYSuite::TearDown();
    }
    TfrmYF_MZCFGJ* OpenPricing()
    {
        pricing = CreateForm<TfrmYF_MZCFGJ>();
        pricing->resize(1000, 600);
        pricing->show();
        QApplication::setActiveWindow(pricing);
        QCoreApplication::processEvents();
        return pricing;
    }
    // A second valid registration of the patient, "GHB" + id in department 102.
    void SecondRegistration(int patient)
    {
        // The new registration takes the id patient + 1, so the ids of test patients must leave
        // that number free; the chooser case steps by 10.
        testDb->Exec(u"insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00, "
                     "YBZXLB, THBZ00, GHKS00, GHY000, GHRQ00, GHSJ00, GHYXTS) select :G, :GHH, BRID00, BRBLH0, XM0000, "
                     "XB0000, CSRQ00, FBBH00, 0, '0', '0', 102, 1001, to_char(sysdate(), 'yyyymmdd'), '09:00:00', 3 "
                     "from BM_BRXXB0 where BRID00 = :ID"_sql,
            {{u"G"_s, patient + 1}, {u"GHH"_s, QString(u"GHB"_s + QString::number(patient))}, {u"ID"_s, patient}});
    }
    // The registration chooser, when it shows, answered with the row (Cancel when negative); its lines kept.
    void AnswerChooser(int row)
    {
        // Call this after OpenPricing and before the action that opens the chooser. The chooser is
        // modal and holds up the caller until it closes, so the answer has to come from a timer
        // running inside its event loop. The timer belongs to the form and goes with it if no
        // chooser ever appears.
        chooserLines.clear();
        auto* poll = new QTimer(pricing);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [this, poll, row] {
            auto* chooser = qobject_cast<TfrmYF_XZGHKS*>(QApplication::activeModalWidget());
            if (!chooser || !chooser->isVisible())
                return;
            // Stopped before clicking, so that no later tick answers a second time. The lines are
            // copied next, while the dialog is still up.
            poll->stop();
            for (int i = 0; i < chooser->LBox->count(); ++i)
                chooserLines << chooser->LBox->item(i)->text();
            if (row < 0) {
                chooser->BtnCancel->click();
                return;
            }
            chooser->LBox->setCurrentRow(row);
            chooser->BtnConfirm->click();
        });
        poll->start();
    }
    QString DeptName(int dept) const
    {
        // Trimmed so that padding in the stored name does not spoil the comparison with the
        // chooser's line.
        return testDb->Scalar(u"select BMMC00 from BM_BMBM00 where BMBH00 = :D"_sql, {{u"D"_s, dept}}).trimmed();
    }

    QPointer<TfrmYF_MZCFGJ> pricing;
    QStringList chooserLines;
};

// The kind both selects how the patient is looked up and is the value LookupKind must have
// afterwards.
struct ChooserCase
{
    const char* name;
    int kind; // 1 IC card, 2 case number
    int row; // chosen row, -1 Cancel
};

TEST_F(PricingCardSuite, PatientWithSeveralRegistrationsChoosesOneOrKeepsTheFormAsItWas)
{
    const QList<ChooserCase> cases {
        {"card, second row", 1, 1},
        {"case number, first row", 2, 0},
        {"card, cancelled", 1, -1},
    };
    int patient = 9300001;
    for (const ChooserCase& c : cases) {
        SCOPED_TRACE(c.name);
        patient += 10;
        const QString id = QString::number(patient), name = u"多挂"_s + id;
        Patient(patient, name);
        SecondRegistration(patient);
        delete pricing.data();
        OpenPricing();
        prompter.Reset();
        // Armed before the lookup starts, because the click or key handler below does not return
        // until the chooser is closed.
        AnswerChooser(c.row);
        if (c.kind == 1) {
            CardInReader(u"C"_s + id);
            pricing->TBtnReadCard->click();
        } else {
            pricing->UEdtBLH->setText(u"BL"_s + id);
            pricing->UEdtBLHKeyDown();
        }
        const QStringList numbers {u"GH"_s + id, u"GHB"_s + id};
        // Compared in the cancelled case as well, which proves that the chooser appeared with both
        // registrations and was not simply skipped.
        EXPECT_EQ(chooserLines,
            (QStringList {TfrmYF_XZGHKS::RegistrationLine(name, numbers[0], DeptName(101)),
                TfrmYF_XZGHKS::RegistrationLine(name, numbers[1], DeptName(102))}));
        EXPECT_EQ(pricing->LookupKind, c.kind);
        // Cancelling still leaves the kind of lookup set, but neither patient nor registration may
        // be taken up and no prescription may start.
        if (c.row < 0) {
            EXPECT_TRUE(pricing->RegistrationNo.isEmpty()) << pricing->RegistrationNo.toStdString();
            EXPECT_TRUE(pricing->PatientId.isEmpty());
            EXPECT_EQ(pricing->EditMode, 0);
            continue;
        }
        EXPECT_EQ(pricing->RegistrationNo, numbers[c.row]);
        // The first registration has the patient's own number as id and the second the next one:
        // for patient 9300011, row 1 gives 9300012.
        EXPECT_EQ(pricing->RegistrationId, QString::number(patient + c.row));
        EXPECT_EQ(pricing->PatientId, id);
        EXPECT_EQ(pricing->UEdtGHH->text(), numbers[c.row]);
        EXPECT_EQ(pricing->EditMode, 1) << Shown().join(u'|').toStdString();
    }
}

struct CardCheckCase
{
    const char* name;
    bool del; // delete, else save
    bool otherCard; // another patient's card in the reader at the check
};

// The card is swapped after the patient has been taken up, so the check at save or delete must
// read the reader again instead of relying on the first reading.
TEST_F(PricingCardSuite, PatientFoundByCardIsReadAgainBeforeSaveAndDelete)
{
    const QList<CardCheckCase> cases {
        {"save, same card", false, false},
        {"save, other card", false, true},
        {"delete, same card", true, false},
        {"delete, other card", true, true},
    };
    Patient(9309999, u"旁人"_s);
    int patient = 9302001;
    for (const CardCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        patient += 10;
        const QString id = QString::number(patient), no = u"GJ"_s + id;
        Patient(patient, u"卡验"_s + id);
        if (c.del) {
            Rx rx;
            rx.no = no;
            rx.patient = patient;
            rx.state = u"0"_s;
            Prescription(rx);
            // Marks the prescription as entered by the pharmacy, the same value the form stores
            // for its own, so that it is offered for reopening.
            testDb->Exec(u"update YF_MZCF00 set CFSRBZ = '1' where CFLSH0 = :N"_sql, {{u"N"_s, no}});
        }
        delete pricing.data();
        OpenPricing();
        prompter.Reset();
        if (c.del)
            prompter.PushButton(PromptButton::Yes); // open the waiting prescription
        CardInReader(u"C"_s + id);
        pricing->TBtnReadCard->click();
        ASSERT_EQ(pricing->LookupKind, 1);
        ASSERT_EQ(pricing->PatientId, id);
        // The delete cases have the waiting prescription loaded for browsing; the save cases had
        // none and start a new one.
        ASSERT_EQ(pricing->EditMode, c.del ? 0 : 1) << Shown().join(u'|').toStdString();
        CardInReader(c.otherCard ? u"C9309999"_s : u"C"_s + id);
        prompter.Reset();
        if (c.del) {
            prompter.PushButton(PromptButton::Yes);
            pricing->TBtnDeleteClick();
        } else {
            pricing->IEdtYS->setText(u"吴医生"_s);
            pricing->IEdtYS->ResultValues = {u"吴医生"_s, u"YS01"_s, u"WYS"_s, QString(), u"2001"_s, u"101"_s};
            pricing->TBtnSaveClick();
        }
        const QString left = testDb->Scalar(u"select count(*) from YF_MZCF00 where CFLSH0 = :N"_sql, {{u"N"_s, no}});
        if (c.otherCard) {
            // The same text appears for save and delete. In the delete case the log holds no
            // question, so the card check comes before it and the queued Yes goes unused.
            EXPECT_EQ(Shown(), QStringList {u"处方病人与卡病人不一致,无法保存!"_s});
            EXPECT_EQ(pricing->EditMode, c.del ? 0 : 1);
            EXPECT_EQ(left, c.del ? u"1"_s : u"0"_s);
        } else if (c.del) {
            EXPECT_EQ(Shown(), QStringList {u"您真的要删除当前处方单吗？"_s});
            EXPECT_EQ(left, u"0"_s);
        } else {
            // The new prescription had no lines: nothing written, back to browsing.
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
            EXPECT_EQ(pricing->EditMode, 0);
        }
    }
}

// The registration box takes a typed registration number and a swiped card alike: the reader tells them
// apart by how fast the characters came.
TEST_F(PricingCardSuite, TypedRegistrationAndSwipedCardInTheRegistrationBox)
{
    Patient(6000001, u"刷卡"_s);
    struct SwipeCase
    {
        const char* name;
        QString text;
        // Pause after each character: 60 ms imitates typing, 0 a swipe.
        int delayMs;
        int kind;
    };
    const QList<SwipeCase> cases {
        {"typed registration number", u"GH6000001"_s, 60, 0},
        {"swiped card", u"C6000001"_s, 0, 3},
    };
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        delete pricing.data();
        OpenPricing();
        prompter.Reset();
        pricing->UEdtGHH->clear();
        pricing->UEdtGHH->setFocus();
        // The characters are sent one by one, since setText would give the box no timing to judge
        // by. The upper-case code matches Qt's key values for letters and digits, and the text
        // carries the character itself.
        for (const QChar ch : c.text) {
            QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(pricing->UEdtGHH, &press);
            QThread::msleep(c.delayMs);
        }
        EXPECT_EQ(pricing->UEdtGHH->text(), c.text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(pricing->UEdtGHH, &enter);
        QStringList shown;
        for (const auto& p : prompter.Log())
            shown << p.request.text;
        EXPECT_EQ(pricing->LookupKind, c.kind);
        EXPECT_EQ(pricing->PatientId, u"6000001"_s) << shown.join(u" | "_s).toStdString();
        // Both ways end with the registration number in the box, so a swiped card number is
        // replaced by the registration it leads to; LookupKind keeps the difference, 0 for typed
        // and 3 for swiped.
        EXPECT_EQ(pricing->UEdtGHH->text(), u"GH6000001"_s);
    }
}

} // namespace
