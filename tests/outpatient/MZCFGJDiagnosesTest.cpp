// The pricing window's diagnosis panel in a small host widget: opening with the copy from an earlier
// registration, the checks, the statements of a save and their transaction, the lookups and keys, and
// the TCM syndrome-differentiation fee order with its charge.

#include "DataGrid.h"
#include "DbSuite.h"
#include "ExpandComboBox.h"
#include "HostContextData.h"
#include "InputEditBDE.h"
#include "ModuleGlobalsSnapshot.h"
#include "UnitYF_MZCFGJ_Diagnoses.h"
#include "uModuleGlobals.h"
#include "uPricingFormBase.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// What the pricing window gives the panel: the fee combo and label in its header, its line grid.
class DiagnosisHost : public QWidget
{
public:
    DiagnosisHost()
    {
        auto* layout = new QVBoxLayout(this);
        lbl_zybzlz = new QLabel(u"中医辨证论治"_s, this);
        EComboZYBZLZ = new TExpandComboBox(this, u"EComboZYBZLZ"_s);
        Panel3 = new TMZCFGJDiagnoses(this);
        DBGridEh1 = new TDBGridEh(this, u"DBGridEh1"_s);
        layout->addWidget(lbl_zybzlz);
        layout->addWidget(EComboZYBZLZ);
        layout->addWidget(Panel3);
        layout->addWidget(DBGridEh1);
        // The panel neither creates nor finds the fee combo and its label. They are handed over
        // here, before SetUp calls FillTcmFeeCombo.
        Panel3->SetTcmFeeControls(EComboZYBZLZ, lbl_zybzlz);
        Panel3->LineGrid = DBGridEh1;
        resize(700, 500);
    }
    // Plain pointers: each widget has the host as its Qt parent and is deleted with it, so nothing
    // may use them after window.reset().
    QLabel* lbl_zybzlz;
    TExpandComboBox* EComboZYBZLZ;
    TMZCFGJDiagnoses* Panel3;
    TDBGridEh* DBGridEh1;
};

// The four columns the tests compare for one diagnosis, as text. A null column and an empty one
// both read as an empty string here, which is how the expected rows write a code that was not
// copied.
struct Row
{
    QString category, name, code, suspected;
    // EXPECT_EQ on two QList<Row> compares element by element with this operator, so row order and
    // row count matter as well as the values.
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// Without it a failed comparison would print raw bytes instead of the diagnosis texts.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << '(' << r.category.toStdString() << ',' << r.name.toStdString() << ',' << r.code.toStdString() << ','
        << r.suspected.toStdString() << ')';
}

// Reads by row index instead of stepping with Next, in the order the set holds its rows. The field
// position is looked up by name, so the column order of the select does not matter.
QList<Row> RowsOf(Query* set)
{
    QList<Row> rows;
    for (int r = 0; r < set->RecordCount(); ++r) {
        auto at = [&](const char* field) { return set->AsStringAt(r, set->FieldIndex(QString::fromLatin1(field))); };
        rows << Row {at("ZZDBZ0"), at("ZDMC00"), at("ICD900"), at("SFYZ00")};
    }
    return rows;
}

// Fills the category and the name only. Whatever else a row holds afterwards was put there by the
// panel, which the tests on registration and doctor columns rely on.
void AddRow(Query* set, const QString& category, const QString& name)
{
    set->Append();
    set->FieldByName(u"ZZDBZ0"_s).SetAsString(category);
    set->FieldByName(u"ZDMC00"_s).SetAsString(name);
    set->Post();
}

// Patient 50001 (card in use): 60001 today with two western diagnoses, 60011 an earlier day with one
// western and one TCM diagnosis, 60013 a later non-visit with a diagnosis, 60012 today without any.
// Patient 50004 (no card): 60014 today. Fee items 9101 (20.00) and 9102 (10.00).
class DiagnosesSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // Charges go before their orders, because the first delete finds its rows through the
        // order table. SF_BRXXB0 is cleared only from 60011 up: registration 60001 is not inserted
        // below, so it has to survive from the base set-up. The account is recreated with 100, the
        // figure that the balances in the fee tests start from.
        testDb->Exec(
            u"delete from YJ_YWJJ00 where YJDJH0 in (select YJDJH0 from YJ_YW0000 where ZYGHID between 60001 and "
            u"60099);"
            "delete from YJ_YW0000 where ZYGHID between 60001 and 60099 and YJDJH0 >= 1000;"
            "delete from YS_BRZDXX where GHID00 between 60001 and 60099;"
            "delete from SF_BRXXB0 where GHID00 between 60011 and 60099;"
            "delete from YS_ZYBZLZ where ZLXMID = 9102;"
            "delete from SF_BRZHXX where BRID00 = 50001;"
            "insert into YS_ZYBZLZ (ZLXMID, ZLXMJC, DJ0000, XSXH00) values (9102, '中医辨证论治(复诊)', 10, 2);"
            "insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (50001, '1', 100);"
            "insert into SF_BRXXB0 (GHID00, GHH000, BRID00, GHKS00, GHRQ00, GHLB00) values"
            " (60011, 'MZ0000060011', 50001, 101, '20240101', 0),"
            " (60013, 'MZ0000060013', 50001, 101, '20240601', -99999),"
            " (60012, 'MZ0000060012', 50001, 101, to_char(sysdate(), 'YYYYMMDD'), 0),"
            " (60014, 'MZ0000060014', 50004, 101, to_char(sysdate(), 'YYYYMMDD'), 0);"
            "insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00, SFXYZD, SFYZ00) values"
            " (1, 60001, 'MZ0000060001', '3', 'J06.900', '急性上呼吸道感染', '1', '1'),"
            " (901, 60001, 'MZ0000060001', '4', 'K29.700', '胃炎', '1', '0'),"
            " (911, 60011, 'MZ0000060011', '4', 'I10.x00', '高血压', '1', '1'),"
            " (912, 60011, 'MZ0000060011', '2', 'ZZQX00', '气虚证', '0', '0'),"
            " (913, 60011, 'MZ0000060011', '3', 'E11.900', '2型糖尿病', '1', '0'),"
            " (921, 60013, 'MZ0000060013', '5', 'A00.000', '霍乱', '1', '1')"_sql);
        // The operator's number, name and department are globals that the panel reads. They come
        // back in the checks as JZYS00 1001, JZYSXM 张药师 and JZKS00 401.
        CurOperatorNo = 1001;
        CurOperatorName = u"张药师"_s;
        CurDeptNo = 401;
        HostContext = hostData.Context();
        window = std::make_unique<DiagnosisHost>();
        panel = window->Panel3;
        // SelectFee looks its item up in the combo's Values, so the combo has to be filled before
        // a test chooses a fee.
        panel->FillTcmFeeCombo();
    }
    void TearDown() override
    {
        // The panel and its queries are destroyed while the database of the base class is still
        // up.
        window.reset();
        DbSuite::TearDown();
    }
    // The host is the active window, as when a user works in it.
    void ShowActive()
    {
        window->show();
        // Qt gives keyboard focus only inside the active window, so a setFocus in the key tests
        // needs this first. The events are then processed so that showing and activation are
        // complete when the test goes on.
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
    }
    // Press and release of one key at the widget.
    static void Key(QWidget* target, int key, const QString& text = {})
    {
        // sendEvent delivers at once and straight to the target, so the effect of a key can be
        // checked on the next line without running the event loop.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    void SysParam(const QString& name, const QString& value)
    {
        hostData.SetSysParam(name, value);
        // The context is assigned anew after the change, so a setting counts for the panel calls
        // that follow. Call this before ChooseOpenMode or OpenDiagnoses.
        HostContext = hostData.Context();
    }
    void Registration(qint64 id, const QString& number, const QString& patient)
    {
        // Sets only whom the panel works for and loads nothing. OpenDiagnoses or LoadTcmFeeState
        // has to follow, or the panel still holds the rows or the order of the previous
        // registration.
        panel->RegistrationId = id;
        panel->RegistrationNo = number;
        panel->PatientId = patient;
        panel->RegistrationDept = u"101"_s;
    }
    // Seen from another workstation.
    QString Other(const Sql& sql, const QVariantMap& params = {}) const
    {
        // A connection of its own sees committed data only, which is what lets a test tell a
        // written row from a kept one. Fields are joined by | and rows by ;, so two rows of two
        // fields read a|b;c|d. A null gives an empty field, and no rows give an empty string.
        auto db = testDb->Connect();
        Query q(sql, db.get());
        for (auto it = params.begin(); it != params.end(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList values;
            for (int i = 0; i < q.FieldCount(); ++i)
                values << q.Fields(i).AsString();
            rows << values.join(u'|');
        }
        return rows.join(u';');
    }
    QStringList Shown() const
    {
        // Texts of the prompts logged since the last prompter.Reset(), in the order they appeared.
        // Tests with several passes reset first, or earlier messages would be counted again.
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }
    void SelectFee(const QString& item)
    {
        // indexOf answers -1 for a code that is not in the list. The tests pass an empty QString
        // to leave the fee blank, which the panel takes as no fee wanted.
        window->EComboZYBZLZ->SetItemIndex(int(window->EComboZYBZLZ->Values.indexOf(item)));
    }
    QString NewFeeOrder(const QString& item)
    {
        // The state is loaded before the choice is made, because loading sets the combo from the
        // stored order and would overwrite a selection. The result is the number of the order just
        // saved; EXPECT is used because an ASSERT cannot stand in a function that returns a value.
        Registration(60012, u"MZ0000060012"_s, u"50001"_s);
        panel->LoadTcmFeeState(u"MZ0000060012"_s);
        SelectFee(item);
        EXPECT_TRUE(SaveFee(u"2001"_s));
        return panel->SavedTcmFeeOrderNo();
    }
    // A step's answer as the pricing save takes it: a refusal rolls its transaction back, then shows.
    static bool Step(const TPricingRefusal& refusal, Transaction& tx)
    {
        // Success leaves the transaction open, so the caller must commit it. On a refusal the
        // rollback comes before the message, so no transaction stays open while a user reads it.
        if (!refusal.Refused())
            return true;
        tx.Rollback(u"Rollback"_sql);
        ShowPricingRefusal(refusal);
        return false;
    }
    // The fee step of a save, or of a delete, in the window's transaction, committed when it succeeds.
    bool SaveFee(const QString& doctor)
    {
        // Opened before the panel call so that the panel's statements fall inside it. After a
        // refusal Step has already ended it, and the function returns without a commit.
        Transaction save;
        if (!Step(panel->SaveTcmFeeOrder(doctor), save))
            return false;
        save.Commit(u"Commit"_sql);
        return true;
    }
    bool CancelFee()
    {
        Transaction del;
        if (!Step(panel->CancelTcmFeeOrder(), del))
            return false;
        del.Commit(u"commit"_sql);
        return true;
    }

    // Members are destroyed in reverse order, so this first one goes last, after hostData;
    // TearDown has reset the window by then.
    ModuleGlobalsSnapshot savedGlobals;
    HostContextData hostData;
    std::unique_ptr<DiagnosisHost> window;
    TMZCFGJDiagnoses* panel = nullptr;
};

TEST_F(DiagnosesSuite, NewRowsStartFromTheLastEarlierRegistrationOfAnotherDayWhenConfigured)
{
    struct Case
    {
        QString setting;
        Row western, tcm;
    };
    // With Y, ids decide and not categories: row 911 of category 4 is taken although 913 is a main
    // diagnosis, and 912 is the TCM row. With N each grid starts with one blank row of its main
    // category, 3 for western and 1 for TCM.
    const QList<Case> cases = {
        // 60011 is the last registration of another day with a diagnosis (60001 is today's, 60013 no visit);
        // its first rows by id are copied without their codes.
        {u"Y"_s, {u"4"_s, u"高血压"_s, {}, u"1"_s}, {u"2"_s, u"气虚证"_s, {}, u"0"_s}},
        {u"N"_s, {u"3"_s, {}, {}, {}}, {u"1"_s, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        SysParam(u"YF_SFMRBRSYCZD"_s, c.setting);
        Registration(60012, u"MZ0000060012"_s, u"50001"_s);
        // The mode depends on the registration just set: 60012 has no diagnoses and gets 1, which
        // prepares starting rows, while 60001 has some and gets 2, which loads them. Mode 0 opens
        // both sets empty.
        panel->OpenDiagnoses(60012, panel->ChooseOpenMode());
        EXPECT_EQ(RowsOf(panel->QueryXyzd), QList<Row> {c.western});
        EXPECT_EQ(RowsOf(panel->QueryZyzd), QList<Row> {c.tcm});
        panel->OpenDiagnoses(60012, u"0"_s); // a cancel leaves nothing prepared
        EXPECT_TRUE(panel->QueryXyzd->IsEmpty());
        // Still 1 after the rows were prepared and dropped: opening writes nothing to the
        // database, so the registration still counts as one without diagnoses.
        EXPECT_EQ(panel->ChooseOpenMode(), u"1"_s);
    }
}

TEST_F(DiagnosesSuite, ChecksRefuseAMissingCategoryAndASecondMainWesternDiagnosis)
{
    struct Case
    {
        const char* what;
        QList<QPair<QString, QString>> western, tcm;
        QString warning; // empty: the rows pass
    };
    // A category of one blank counts as missing, just like an empty one. The last case passes for
    // two reasons: the second western main row has a blank name and is dropped before mains are
    // counted, and the single-main rule does not apply to TCM rows.
    const QList<Case> cases = {
        {"two main", {{u"3"_s, u"高血压"_s}, {u"3"_s, u"胃炎"_s}}, {}, u"西医的主要诊断只能有一个！"_s},
        {"western category", {{u" "_s, u"高血压"_s}}, {}, u"西医诊断类别必须填写！"_s},
        {"tcm category", {}, {{u""_s, u"感冒"_s}}, u"中医诊断类别必须填写！"_s},
        {"two main tcm, nameless rows", {{u"3"_s, u"高血压"_s}, {u"3"_s, u" "_s}},
            {{u"1"_s, u"感冒"_s}, {u"1"_s, u"咳嗽"_s}}, {}},
    };
    SysParam(u"YF_SFMRBRSYCZD"_s, u"N"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.Reset();
        Registration(60012, u"MZ0000060012"_s, u"50001"_s);
        // Mode 0 gives empty sets, so the rows checked are exactly those of the case, with no
        // starting row among them.
        panel->OpenDiagnoses(60012, u"0"_s);
        for (const auto& [category, name] : c.western)
            AddRow(panel->QueryXyzd, category, name);
        for (const auto& [category, name] : c.tcm)
            AddRow(panel->QueryZyzd, category, name);

        EXPECT_EQ(panel->ValidateDiagnoses(), c.warning.isEmpty());
        EXPECT_EQ(Shown(), c.warning.isEmpty() ? QStringList() : QStringList {c.warning});
        if (!c.warning.isEmpty()) {
            // Column 0 is the category. A refused check puts the cursor there, in the grid that
            // holds the offending row, so the user can correct it at once.
            EXPECT_EQ((c.tcm.isEmpty() ? panel->DbgridEhXyzd : panel->DbGridEhZyzd)->Col(), 0);
            continue;
        }
        // Only the passing case gets this far, the others having left through continue.
        EXPECT_EQ(panel->QueryXyzd->RecordCount(), 1); // the nameless row is gone
        Query* w = panel->QueryXyzd;
        w->First();
        // AddRow left these columns unset, so the values are the panel's: not suspected by
        // default, the registration from its public fields, the doctor and department from the
        // globals of SetUp.
        EXPECT_EQ(w->FieldByName(u"SFYZ00"_s).AsString(), u"0"_s);
        EXPECT_EQ(w->FieldByName(u"GHID00"_s).AsString(), u"60012"_s);
        EXPECT_EQ(w->FieldByName(u"GHH000"_s).AsString(), u"MZ0000060012"_s);
        EXPECT_EQ(w->FieldByName(u"JZYS00"_s).AsString(), u"1001"_s);
        EXPECT_EQ(w->FieldByName(u"JZYSXM"_s).AsString(), u"张药师"_s);
        EXPECT_EQ(w->FieldByName(u"JZKS00"_s).AsString(), u"401"_s);
    }
}

TEST_F(DiagnosesSuite, SaveWritesTheRowsAsTypedAndTheWindowsCommitKeepsThem)
{
    // The blanks around the number are deliberate: the new rows below hold it trimmed, so it
    // matches the stored rows.
    Registration(60001, u" MZ0000060001 "_s, u"50001"_s);
    panel->OpenDiagnoses(60001, u"2"_s);
    ASSERT_EQ(panel->ChooseOpenMode(), u"2"_s);
    Query* w = panel->QueryXyzd;
    // The three kinds of change go into one save: 901 is deleted, 1 is edited, and a western and a
    // TCM row are added.
    ASSERT_TRUE(w->Locate(u"ZDXXID"_s, {901}));
    w->Delete();
    ASSERT_TRUE(w->Locate(u"ZDXXID"_s, {1}));
    w->Edit();
    // Pasted into a statement, the quote would end the literal and the rest would run as SQL. The
    // check after the commit expects the text stored character for character.
    w->FieldByName(u"ZDMC00"_s).SetAsString(u"上感'); delete from YS_BRZDXX; --"_s);
    w->Post();
    AddRow(w, u"4"_s, u"O'Brien 综合征"_s);
    AddRow(panel->QueryZyzd, u"1"_s, u"感冒"_s);

    // The check runs before the transaction is opened, so its warnings never keep one waiting.
    // WriteDiagnoses then only runs the statements and reports back; ending the transaction is
    // left to Step or the caller.
    ASSERT_TRUE(panel->CheckDiagnosesBeforeSave());
    Transaction save;
    ASSERT_TRUE(Step(panel->WriteDiagnoses(), save));
    EXPECT_TRUE(Shown().isEmpty());
    // Nothing is seen elsewhere before the window's own "Commit".
    const Sql rows = u"select case when ZDXXID >= 100000 then 'new' else 'old' end, ZZDBZ0, ZDMC00, SFXYZD, GHID00,"
                     " GHH000, JZYS00, JZYSXM, case when ZDRQ00 = to_char(sysdate(), 'YYYYMMDD') then 'today' end"
                     " from YS_BRZDXX where GHID00 = 60001 order by SFXYZD desc, ZDXXID"_sql;
    // Both old rows still look untouched from the second connection, although the delete, the
    // update and the inserts have run.
    EXPECT_EQ(Other(rows), u"old|3|急性上呼吸道感染|1|60001|MZ0000060001|||;old|4|胃炎|1|60001|MZ0000060001|||"_s);
    save.Commit(u"Commit"_sql);
    // New ids differ from run to run, so the query shows them as new when they are 100000 or more;
    // the fixture's are far below. The edited row keeps its empty doctor and date, since only
    // added rows get the operator and today's date. Western rows come first because SFXYZD is 1
    // for them and 0 for TCM.
    EXPECT_EQ(Other(rows),
        u"old|3|上感'); delete from YS_BRZDXX; --|1|60001|MZ0000060001|||;"
        "new|4|O'Brien 综合征|1|60001|MZ0000060001|1001|张药师|today;"
        "new|1|感冒|0|60001|MZ0000060001|1001|张药师|today"_s);
    // Three rows of another registration remain, so neither the save nor the delete typed into the
    // name reached beyond 60001.
    EXPECT_EQ(Other(u"select count(*) from YS_BRZDXX where GHID00 = 60011"_sql), u"3"_s);
}

TEST_F(DiagnosesSuite, AFailedSaveRollsBackEveryDiagnosisStatementAndShowsTheCaption)
{
    Registration(60001, u"MZ0000060001"_s, u"50001"_s);
    panel->OpenDiagnoses(60001, u"2"_s);
    Query* w = panel->QueryXyzd;
    ASSERT_TRUE(w->Locate(u"ZDXXID"_s, {901}));
    w->Delete(); // its delete runs first
    AddRow(w, u"4"_s, QString(201, u'长')); // longer than the column
    prompter.Reset();

    // The overlong name passes this check and fails only at the insert. By then the delete of 901
    // has run, so the rollback has something to restore.
    ASSERT_TRUE(panel->CheckDiagnosesBeforeSave());
    Transaction save;
    EXPECT_FALSE(Step(panel->WriteDiagnoses(), save));
    // ASSERT and not EXPECT, because the next lines read entry 0 of the log.
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_TRUE(prompter.Log()[0].request.text.startsWith(u"门诊处方划价\r\n"_s));
    EXPECT_FALSE(connection->InTransaction());
    // 901 is back and no third id has appeared, so neither the delete nor the insert survived.
    EXPECT_EQ(Other(u"select string_agg(ZDXXID::text, ',' order by ZDXXID) from YS_BRZDXX where GHID00 = 60001"_sql),
        u"1,901"_s);
}

TEST_F(DiagnosesSuite, ChosenInfectiousDiagnosisRemindsOfTheCardAndFillsTheRow)
{
    // isVisible is true only for a widget whose window is shown, so the lookup checks below would
    // fail without this.
    ShowActive();
    Registration(60012, u"MZ0000060012"_s, u"50001"_s);
    panel->OpenDiagnoses(60012, u"1"_s);
    TDataGrid* grid = panel->DbgridEhXyzd;
    grid->setFocus();
    // Column 1 is the diagnosis name, where a space opens the lookup.
    grid->SetCol(1);
    Key(grid, Qt::Key_Space, u" "_s);
    TInputEditBDE* edit = panel->InpEdtXyzd;
    ASSERT_TRUE(edit->isVisible());

    edit->EnterBh = true;
    // Search by code, so that one exact value picks the entry. Return then accepts the located
    // row.
    edit->SetInputFieldIndex(TInputEditBDE::svBM);
    ASSERT_TRUE(edit->LocateByInput(u"A15.000"_s));
    Key(edit, Qt::Key_Return, u"\r"_s);

    EXPECT_EQ(Shown(), QStringList {u"您输入的诊断是传染病,请注意填写传染病卡!"_s});
    EXPECT_FALSE(edit->isVisible());
    Query* w = panel->QueryXyzd;
    EXPECT_EQ(w->FieldByName(u"ZDMC00"_s).AsString(), u"肺结核"_s);
    EXPECT_EQ(w->FieldByName(u"ICD900"_s).AsString(), u"A15.000"_s);
    EXPECT_EQ(w->FieldByName(u"SFCRB0"_s).AsString(), u"1"_s);
    // After the choice the cursor moves on from the name to the suspected flag in column 2.
    EXPECT_EQ(grid->Col(), 2);

    // A TCM row looks its name up among diseases or syndromes by its category.
    struct Case
    {
        QString category;
        TInputEditBDE* lookup;
    };
    for (const Case& c : {Case {u"1"_s, panel->InpEdtZyjbzd}, Case {u"2"_s, panel->InpEdtZyZhzd}}) {
        Query* t = panel->QueryZyzd;
        // Both passes edit the same TCM row, the one prepared by mode 1. Changing its category
        // from 1 to 2 has to switch the lookup from diseases to syndromes.
        t->Edit();
        t->FieldByName(u"ZZDBZ0"_s).SetAsString(c.category);
        t->Post();
        panel->DbGridEhZyzd->setFocus();
        panel->DbGridEhZyzd->SetCol(1);
        Key(panel->DbGridEhZyzd, Qt::Key_Space, u" "_s);
        EXPECT_TRUE(c.lookup->isVisible()) << c.category.toStdString();
        c.lookup->EnterBh = true;
        c.lookup->SetInputFieldIndex(TInputEditBDE::svBM);
        ASSERT_TRUE(c.lookup->LocateByInput(c.category == u"1"_s ? u"BNW010"_s : u"ZBWFH0"_s));
        Key(c.lookup, Qt::Key_Return, u"\r"_s);
        EXPECT_EQ(t->FieldByName(u"ZDMC00"_s).AsString(), c.category == u"1"_s ? u"感冒"_s : u"风寒束表证"_s);
        EXPECT_FALSE(c.lookup->isVisible());
    }
}

TEST_F(DiagnosesSuite, EnterOnTheLastCellAppendsARowOfTheNextCategory)
{
    ShowActive();
    // The next category runs round in a circle: 3, 4, 5 and back to 3 for western rows, 1, 2 and
    // back to 1 for TCM rows.
    const QList<std::tuple<bool, QString, QString>> cases = {
        {true, u"3"_s, u"4"_s},
        {true, u"4"_s, u"5"_s},
        {true, u"5"_s, u"3"_s},
        {false, u"1"_s, u"2"_s},
        {false, u"2"_s, u"1"_s},
    };
    Registration(60012, u"MZ0000060012"_s, u"50001"_s);
    for (const auto& [western, last, next] : cases) {
        SCOPED_TRACE(QString(last + u"->"_s + next).toStdString());
        panel->OpenDiagnoses(60012, u"0"_s);
        TDataGrid* grid = western ? static_cast<TDataGrid*>(panel->DbgridEhXyzd) : panel->DbGridEhZyzd;
        Query* set = grid->DataSet();
        AddRow(set, last, u"甲"_s);
        grid->setFocus();
        grid->SetCol(0);
        Key(grid, Qt::Key_Return, u"\r"_s); // to the name
        Key(grid, Qt::Key_Return, u"\r"_s); // to the suspected flag
        // Two Returns have only moved the cursor from column 0 to 2. The third, on the last
        // column, is the one that appends.
        EXPECT_EQ(set->RecordCount(), 1);
        Key(grid, Qt::Key_Return, u"\r"_s);
        ASSERT_EQ(set->RecordCount(), 2);
        EXPECT_EQ(set->RecNo(), 2);
        EXPECT_EQ(set->FieldByName(u"ZZDBZ0"_s).AsString(), next);
        // The cursor starts at the name and skips column 0, because the new row already has its
        // category.
        EXPECT_EQ(grid->Col(), 1);
    }
}

TEST_F(DiagnosesSuite, CategoryIsShownAsItsTextAndEditedAsItsCode)
{
    ShowActive();
    Registration(60011, u"MZ0000060011"_s, u"50001"_s);
    panel->OpenDiagnoses(60011, u"2"_s);
    TDataGrid* grid = panel->DbgridEhXyzd;
    QAbstractItemModel* model = grid->model();
    ASSERT_EQ(model->rowCount(), 2);
    // The stored codes are 4 for row 911 and 3 for row 913, and 2 for the TCM row; the model
    // answers with their texts.
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), u"其它"_s);
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), u"主要"_s);
    EXPECT_EQ(panel->DbGridEhZyzd->model()->data(panel->DbGridEhZyzd->model()->index(0, 0)).toString(), u"证型"_s);

    const QModelIndex cell = model->index(0, 0);
    // The delegate is driven by hand in the order a Qt view uses: create the editor, load it from
    // the cell, write it back. The combo is looked up with findChild because the editor is a
    // container around it.
    QWidget* editor = grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(), cell);
    ASSERT_NE(editor, nullptr);
    grid->itemDelegate()->setEditorData(editor, cell);
    auto* combo = editor->findChild<TExpandComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), u"其它"_s);
    combo->setCurrentIndex(combo->findText(u"丛属"_s));
    grid->itemDelegate()->setModelData(editor, model, cell);
    // No view manages this editor, so the test deletes it; otherwise it would stay on the viewport
    // until the grid goes.
    delete editor;
    EXPECT_EQ(panel->QueryXyzd->AsStringAt(0, panel->QueryXyzd->FieldIndex(u"ZZDBZ0"_s)), u"5"_s);
    EXPECT_EQ(model->data(cell).toString(), u"丛属"_s);
}

TEST_F(DiagnosesSuite, FeeStateFollowsTheRegistrationsLiveOrder)
{
    struct Case
    {
        const char* what;
        Sql setup;
        QString label, item;
        bool enabled;
    };
    // The cases build on each other and must stay in this order: order 5001 is entered, then
    // executed, then reversed by 5002 with quantity -1. Its own row is still there at the end, but
    // a reversed order no longer counts, so the fee can be entered again.
    const QList<Case> cases = {
        {"none", u"select 1"_sql, u"中医辨证论治"_s, {}, true},
        {"entered",
            u"insert into YJ_YW0000 (YJDJH0, ZLXMID, XMZT00, ZYHGHH, ZYGHID, MZZYBZ, SL0000)"
            " values (5001, 9102, 0, 'MZ0000060012', 60012, '0', 1)"_sql,
            u"中医辨证论治(已录入)"_s, u"9102"_s, true},
        {"executed", u"update YJ_YW0000 set XMZT00 = 2 where YJDJH0 = 5001"_sql, u"中医辨证论治(已收取)"_s, u"9102"_s,
            false},
        {"cancelled by a reversing order",
            u"insert into YJ_YW0000 (YJDJH0, ZLXMID, XMZT00, ZYHGHH, ZYGHID, MZZYBZ,"
            " SL0000, CXDJH0) values (5002, 9102, 0, 'MZ0000060012', 60012, '0', -1, 5001)"_sql,
            u"中医辨证论治"_s, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testDb->Exec(c.setup);
        // Starts the combo in the opposite state, so a pass proves that the load sets it both
        // ways.
        window->EComboZYBZLZ->setEnabled(!c.enabled);
        panel->LoadTcmFeeState(u"MZ0000060012"_s);
        EXPECT_EQ(window->lbl_zybzlz->text(), c.label);
        EXPECT_EQ(window->EComboZYBZLZ->isEnabled(), c.enabled);
        EXPECT_EQ(window->EComboZYBZLZ->CurrentValue(), c.item);
        EXPECT_EQ(panel->TcmFeeItem(), c.item);
    }
}

TEST_F(DiagnosesSuite, FeeItemAddedChangedAndClearedKeepsOneOrderWithItsPrice)
{
    // The join gives one line for each pair of order and charge. A second order, a second charge
    // or a missing one would therefore change the text compared.
    const Sql live = u"select a.YJDJH0, a.ZLXMID, a.XMZT00, a.KDYS00, b.ZFJE00 from YJ_YW0000 a"
                     " join YJ_YWJJ00 b on b.YJDJH0 = a.YJDJH0 where a.ZYGHID = 60012"_sql;
    const QString order = NewFeeOrder(u"9101"_s); // operation 2
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(Other(live), order + u"|9101|0|2001|20"_s); // committed by the call

    // The reload tells the panel which order exists, so the next save changes it instead of adding
    // another.
    panel->LoadTcmFeeState(u"MZ0000060012"_s);
    EXPECT_EQ(panel->TcmFeeOrderNo(), order);
    SelectFee(u"9102"_s);
    ASSERT_TRUE(SaveFee(u"2001"_s)); // operation 1
    // The order is changed in place: same number, new item, and the charge goes from 20 to 10.
    EXPECT_EQ(panel->SavedTcmFeeOrderNo(), order);
    EXPECT_EQ(Other(live), order + u"|9102|0|2001|10"_s);

    // The same item again changes nothing; a hidden combo (another class) leaves the order alone.
    panel->LoadTcmFeeState(u"MZ0000060012"_s);
    ASSERT_TRUE(SaveFee(u"2001"_s));
    // Empty because this save wrote no order, not because the order is gone.
    EXPECT_TRUE(panel->SavedTcmFeeOrderNo().isEmpty());
    // The window is never shown in this test, so isVisible is false for the combo throughout; only
    // the explicit hide sets this case apart from the others.
    window->EComboZYBZLZ->hide();
    SelectFee(QString());
    ASSERT_TRUE(SaveFee(u"2001"_s));
    EXPECT_EQ(Other(live), order + u"|9102|0|2001|10"_s);

    window->EComboZYBZLZ->show();
    // The choice is still blank from above. Now that the combo is no longer hidden, blank means
    // the fee is to be removed, and the unpaid order is deleted outright.
    ASSERT_TRUE(SaveFee(u"2001"_s)); // blank: operation 3
    EXPECT_EQ(Other(u"select count(*) from YJ_YW0000 where ZYGHID = 60012"_sql), u"0"_s);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(DiagnosesSuite, AnOrderExecutedMeanwhileIsNotCancelledAndTheSaveRollsBack)
{
    const QString order = NewFeeOrder(u"9101"_s);
    panel->LoadTcmFeeState(u"MZ0000060012"_s);
    // Executed after the panel loaded the order as open, so what the panel remembers is out of
    // date. The refusal has to come from the order's state at the moment of the save.
    testDb->Exec(u"update YJ_YW0000 set XMZT00 = 2 where YJDJH0 = :N"_sql, {{u"N"_s, order}});
    // The save wrote before its fee step.
    Transaction save;
    // Runs on the application's connection and so inside the save's transaction. It stands for the
    // diagnosis statements that must fall together with the refused fee step.
    connection->Execute(u"update YS_BRZDXX set ZDMC00 = '已改' where ZDXXID = 911"_sql);
    SelectFee(QString());

    EXPECT_FALSE(Step(panel->SaveTcmFeeOrder(u"2001"_s), save));
    EXPECT_EQ(Shown(), QStringList {u"提交中医辩证论治费不能成功！\n中医辨证论治费已执行,不能修改或删除!"_s});
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Other(u"select ZDMC00 from YS_BRZDXX where ZDXXID = 911"_sql), u"高血压"_s);
    // Counting positive quantities only leaves out reversing orders, so 1 means the executed order
    // still stands.
    EXPECT_EQ(Other(u"select count(*) from YJ_YW0000 where ZYGHID = 60012 and SL0000 > 0"_sql), u"1"_s);

    // Deleting the prescription does not cancel it either.
    prompter.Reset();
    EXPECT_FALSE(CancelFee());
    // The first line names the action, here the delete and above the submit; the reason after it
    // is the same.
    EXPECT_EQ(Shown(), QStringList {u"删除中医辩证论治费不能成功！\n中医辨证论治费已执行,不能修改或删除!"_s});
}

// A paid order's money goes back to the account it was charged to with the cancel, once: the reversing order
// holds a charge number of its own.
TEST_F(DiagnosesSuite, CancelOnDeleteRemovesAnUnpaidOrderAndReversesAPaidOne)
{
    const Sql orders = u"select ZLXMID, SL0000, case when CXDJH0 is null then 'own' else 'reverses' end, ZFJE00, "
                       "case when nvl(SFDJH0, 0) <> 0 then 'charged' else 'open' end "
                       "from YJ_YW0000 where ZYGHID = 60012 order by YJDJH0"_sql;
    const Sql account = u"select XJYE00::float8 from SF_BRZHXX where BRID00 = 50001 and JFLBID = '1'"_sql;
    for (const bool paid : {false, true}) {
        SCOPED_TRACE(paid ? "paid" : "unpaid");
        // Clears the orders of the previous pass. The account needs no reset, since the unpaid
        // pass never touches it.
        testDb->Exec(u"delete from YJ_YWJJ00 where YJDJH0 >= 1000; delete from YJ_YW0000 where ZYGHID = 60012"_sql);
        const QString order = NewFeeOrder(u"9101"_s);
        if (paid) {
            // Charged from the account as the dispensing run charges it.
            Transaction tx;
            connection->Execute(u"call SP_YJ_YWSF00_NEW(:N, 101, 2001, 'N', null, null, null)"_sql, {{u"N"_s, order}});
            tx.Commit();
        }
        // The order of 20.00 leaves 80 of the 100 once it is charged.
        EXPECT_EQ(Other(account), paid ? u"80"_s : u"100"_s);
        panel->LoadTcmFeeState(u"MZ0000060012"_s);
        ASSERT_TRUE(CancelFee());
        // An unpaid order disappears with its charge. A paid one stays on record beside a
        // reversing order of -1 and -20.
        EXPECT_EQ(Other(orders), paid ? u"9101|1|own|20|charged;9101|-1|reverses|-20|charged"_s : QString());
        // 80 plus 20 gives 100 again; a refund made twice would show 120.
        EXPECT_EQ(Other(account), u"100"_s);
        panel->LoadTcmFeeState(u"MZ0000060012"_s);
        EXPECT_TRUE(panel->TcmFeeOrderNo().isEmpty());
    }
}

TEST_F(DiagnosesSuite, ChargingNowExecutesTheOrderAndKeepsItAtOnce)
{
    struct Case
    {
        const char* what;
        QString patient, doctor;
        PromptButton answer;
        QStringList shown;
        QString state, balance;
    };
    const QString question = u"是否现在收取病人的中医辩证论治费？"_s;
    // Without a card the question is not even asked. With an unknown doctor it is asked first, and
    // the refusal follows a Yes. In every case but the first the order stays open and the account
    // full.
    const QList<Case> cases = {
        {"yes", u"50001"_s, u"2001"_s, PromptButton::Yes, {question}, u"2"_s, u"80"_s},
        {"no", u"50001"_s, u"2001"_s, PromptButton::No, {question}, u"0"_s, u"100"_s},
        {"no card", u"50004"_s, u"2001"_s, PromptButton::Yes, {}, u"0"_s, u"100"_s},
        {"no badge", u"50001"_s, u"9999"_s, PromptButton::Yes, {question, u"查询不到员工号，不能收取中医辩证论治费."_s},
            u"0"_s, u"100"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case keeps its charge for good, so each pass has to put the balance back to
        // 100 itself.
        testDb->Exec(u"delete from YJ_YWJJ00 where YJDJH0 >= 1000; delete from YJ_YW0000 where ZYGHID = 60012;"
                     "update SF_BRZHXX set XJYE00 = 100 where BRID00 = 50001"_sql);
        Registration(60012, u"MZ0000060012"_s, u"50001"_s);
        panel->LoadTcmFeeState(u"MZ0000060012"_s);
        SelectFee(u"9101"_s);
        ASSERT_TRUE(SaveFee(c.doctor));
        // Switched only after the order is saved, so the cases differ in the charging alone.
        panel->PatientId = c.patient;
        prompter.Reset();
        prompter.PushButton(c.answer);

        // Called after the save has been committed, so a No or a refusal here can no longer undo
        // the order.
        panel->ChargeTcmFeeAfterSave();

        EXPECT_EQ(Shown(), c.shown);
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(Other(u"select XMZT00 from YJ_YW0000 where ZYGHID = 60012"_sql), c.state);
        // Read from another connection with no commit in the test, so the charge was committed by
        // the call itself. The account is always that of 50001, which the case without a card must
        // leave at 100.
        EXPECT_EQ(Other(u"select XJYE00 from SF_BRZHXX where BRID00 = 50001"_sql), c.balance);
    }
}

} // namespace
