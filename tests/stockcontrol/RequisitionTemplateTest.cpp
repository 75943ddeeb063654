// Requisition templates: numbering, the refusals of a save, renaming, which templates a dialog lists, and
// two workstations saving new templates at once.
#include "DbSuite.h"
#include "ExpandComboBox.h"
#include "InputEditBDE.h"
#include "RecordingHost.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_QLDMB.h"
#include "uModuleGlobals.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Drives the requisition template dialog, and in one test the save routine beneath it, against a
// real database. SetUp signs in an operator of department 401 and empties both template tables, so
// numbers start at 1 and whole tables can be compared. Open builds the dialog for a supplier,
// whose kind decides the template kind; Choose and Name then stand in for the drug lookup and for
// leaving the name field. Results are read back by SQL as joined texts, next to the prompts shown
// and the dialog's mode.
class RequisitionTemplates : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        CurOperatorNo = 1001;
        CurDeptNo = 401;
        CurDeptName = u"门诊药房"_s;
        PharmacyDeptNo = 401;
        HostContext = host.Context();
        // The shared components form exists before any dialog is opened, and TearDown deletes it
        // after the dialog.
        FrmYF_Pub_Components = CreateForm<TFrmYF_Pub_Components>();
        testDb->Exec(u"delete from YF_QLDMBM"_sql);
        testDb->Exec(u"delete from YF_QLDMB0"_sql);
    }
    void TearDown() override
    {
        delete dialog;
        dialog = nullptr;
        delete FrmYF_Pub_Components;
        FrmYF_Pub_Components = nullptr;
        // The context was taken from the fixture's own host, which dies with the test, so the
        // global pointer is cleared here.
        HostContext = nullptr;
        DbSuite::TearDown();
    }

    // The dialog of 401's templates to the drug store 501 (kind A05).
    void Open(const QString& supplier = u"501"_s, const QString& supplierKind = u"6"_s)
    {
        // A second Open in one test replaces the first dialog. On the first call the pointer is
        // null and the delete does nothing.
        delete dialog;
        dialog = CreateForm<Tfrm_qldmbwh>();
        dialog->Setup(TemplateFilterFor(401, supplier, supplierKind), supplierKind, false, supplier);
        dialog->show();
        QCoreApplication::processEvents();
    }
    // The drug as the lookup hands it over, and its quantity.
    void Choose(const QString& drug, const QString& name, const QString& quantity)
    {
        Query* lines = dialog->qrymbmx;
        // A line at rest has to be put into edit before its fields can be set; one just appended
        // is already open and is left as it is.
        if (lines->GetState() == Query::State::Browse)
            lines->Edit();
        dialog->iedtFpmc->ResultValues = {drug, name, u"盒"_s};
        dialog->iedtFpmc->show();
        dialog->ApplyChosenDrug();
        // The line isn't posted here. A save right after Choose therefore also checks that the
        // dialog takes in the line still being edited.
        lines->FieldByName(u"QLSL00"_s).SetAsString(quantity);
    }
    void Name(const QString& name)
    {
        dialog->cxedtmbmc->setText(name);
        // Setting the text by code doesn't move the focus, so the handler for leaving the field is
        // called directly.
        dialog->NameExit();
    }
    // A new template of two lines through the dialog.
    void NewTemplate(const QString& name)
    {
        // This already opens the first line, so Append is needed only before the second drug.
        dialog->AddMastClick();
        Name(name);
        Choose(u"1001"_s, u"阿莫西林胶囊"_s, u"10"_s);
        dialog->qrymbmx->Append();
        Choose(u"1002"_s, u"注射用头孢呋辛钠"_s, u"5"_s);
        dialog->SaveClick();
    }
    void Header(const QString& kind, int number, const QString& name, int dept, int supplier) const
    {
        // Writes a bare header past the dialog: no lines, no search codes and no change stamps.
        // Tests rely on those gaps to see what a later save fills in.
        testDb->Exec(u"insert into YF_QLDMB0 (MBLB00, MBBH00, MBMC00, YFBMBH, YKBMBH) values (:K, :N, :M, :D, :S)"_sql,
            {{u"K"_s, kind}, {u"N"_s, number}, {u"M"_s, name}, {u"D"_s, dept}, {u"S"_s, supplier}});
    }
    QString Templates() const
    {
        // With no templates string_agg yields null, which the tests compare with an empty QString.
        return testDb->Scalar(u"select string_agg(MBBH00 || ' ' || MBLB00 || ' ' || MBMC00, ', ' order by MBBH00)"
                              " from YF_QLDMB0"_sql);
    }
    QString LinesOf(const QString& number) const
    {
        return testDb->Scalar(u"select string_agg(MBLB00 || ' ' || YPNM00 || ' ' || YPMC00 || ' ' || YPDW00 || ' '"
                              " || QLSL00 || ' ' || CJR000, ', ' order by YPNM00) from YF_QLDMBM where MBBH00 = :N"_sql,
            {{u"N"_s, number}});
    }
    QStringList Shown() const
    {
        QStringList texts;
        // The log grows until it is reset, so a test with several steps sees the texts of all of
        // them, in order.
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    RecordingHost host;
    Tfrm_qldmbwh* dialog = nullptr;
};

TEST_F(RequisitionTemplates, TheFirstTemplateGets1AndTheNextOfAnyKind2)
{
    Open();
    NewTemplate(u"常用西药"_s);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(Templates(), u"1 A05 常用西药"_s);
    EXPECT_EQ(LinesOf(u"1"_s), u"A05 1001 阿莫西林胶囊 盒 10 1001, A05 1002 注射用头孢呋辛钠 盒 5 1001"_s);
    // The expected code comes from the database function itself, so the test holds whatever code
    // the function gives for the name. Creator and last changer are both the operator 1001.
    EXPECT_EQ(testDb->Scalar(u"select YFBMBH || ' ' || YKBMBH || ' ' || PYSM00 || ' ' || CJR000 || ' ' || XGR000"
                             " from YF_QLDMB0 where MBBH00 = 1"_sql),
        u"401 501 "_s + testDb->Scalar(u"select SF_XT_GETPYSM('常用西药')"_sql) + u" 1001 1001"_s);
    EXPECT_EQ(dialog->Mode(), TTemplateMode::Browse);
    EXPECT_FALSE(dialog->TBtnSave->isEnabled());
    EXPECT_TRUE(dialog->TBtnAddMast->isEnabled());

    // Another kind (a pharmacy as supplier) continues the numbers.
    Open(u"402"_s, u"2"_s);
    EXPECT_EQ(dialog->Kind(), u"A04"_s);
    NewTemplate(u"西药房互调"_s);
    // The number runs across kinds: the A04 template gets 2, although it is the first of its kind.
    EXPECT_EQ(Templates(), u"1 A05 常用西药, 2 A04 西药房互调"_s);
}

TEST_F(RequisitionTemplates, ASaveIsRefusedWithTheReasonAndWritesNothing)
{
    const struct
    {
        const char* what;
        QString name;
        QString drug; // empty: no line; " ": a line whose lookup was left without a choice
        QString quantity;
        QString shown;
    } cases[] = {
        {"no lines", u"常用西药"_s, {}, {}, u"明细资料为空,不能保存"_s},
        {"no name", u"  "_s, u"1001"_s, u"1"_s, u"模板名称不能为空"_s},
        {"a line without a drug", u"常用西药"_s, u" "_s, u"1"_s, u"药品名称不能为空"_s},
        {"a negative quantity", u"常用西药"_s, u"1001"_s, u"-1"_s, u"请领数量不能小于0"_s},
    };
    // One dialog serves all the cases; the cancel at the end of each round brings it back to
    // browsing, so the next new template starts afresh.
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.Reset();
        dialog->AddMastClick();
        Name(c.name);
        if (c.drug == u" "_s) {
            // Writes a blank name without choosing a drug, which is what an abandoned lookup
            // leaves in the line. The save must treat the blank as no drug.
            dialog->qrymbmx->FieldByName(u"YPMC00"_s).SetAsString(u" "_s);
            dialog->qrymbmx->FieldByName(u"QLSL00"_s).SetAsString(c.quantity);
        } else if (!c.drug.isEmpty()) {
            Choose(c.drug, u"阿莫西林胶囊"_s, c.quantity);
        }
        // The case without lines reaches this point with only the line opened by the new template,
        // untouched; such a line doesn't count as content.
        dialog->SaveClick();
        EXPECT_EQ(Shown(), QStringList {c.shown});
        EXPECT_EQ(dialog->Mode(), TTemplateMode::AddMast) << "the dialog stays in its mode";
        EXPECT_EQ(Templates(), QString());
        dialog->CancelClick();
    }

    // 增加 needs a template to add to.
    prompter.Reset();
    // The refused saves left the table empty, so there is no current template to add a line to.
    dialog->AddClick();
    EXPECT_EQ(Shown(), QStringList {u"模板名称不能为空,先添加模板"_s});
    EXPECT_EQ(dialog->Mode(), TTemplateMode::Browse);
}

TEST_F(RequisitionTemplates, ASaveTheDatabaseRefusesIsUndoneWithoutAMessage)
{
    Open();
    dialog->AddMastClick();
    Name(u"常用西药"_s);
    Choose(u"1001"_s, u"阿莫西林胶囊"_s, u"10"_s);
    dialog->qrymbmx->Append();
    Choose(u"1001"_s, u"阿莫西林胶囊"_s, u"5"_s); // a template holds a drug once
    // The header and the first line can be written before the repeated drug fails, so the checks
    // below look at both tables for leftovers.
    dialog->SaveClick();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(Templates(), QString()) << "the header written before the lines is undone";
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_QLDMBM"_sql), u"0"_s);
    // The failed save must also end its transaction; one left open would take later work on this
    // connection into it.
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(dialog->Mode(), TTemplateMode::AddMast) << "the dialog stays in its mode";
    EXPECT_TRUE(dialog->TBtnSave->isEnabled());
}

TEST_F(RequisitionTemplates, KeysTypedInTheGridAreDroppedOrRefusedUntilANameIsGiven)
{
    Open();
    // A true result means the grid must not handle the key itself. It is true in each stage here,
    // so the stages are told apart by the prompts and by the lookup.
    EXPECT_TRUE(dialog->GridKey(Qt::Key_A, u"a"_s)) << "browsing drops every typed key";
    EXPECT_TRUE(Shown().isEmpty());
    dialog->AddMastClick();
    EXPECT_TRUE(dialog->GridKey(Qt::Key_A, u"a"_s));
    EXPECT_EQ(Shown(), QStringList {u"模板名称为空,请先维护"_s});
    Name(u"常用西药"_s);
    EXPECT_TRUE(dialog->GridKey(Qt::Key_A, u"a"_s)) << "a letter in the drug-name column opens the lookup";
    EXPECT_TRUE(dialog->iedtFpmc->isVisible());
    EXPECT_EQ(dialog->iedtFpmc->text(), u"a"_s);
    // While the lookup is open the cell holds a single blank, the same value a save refuses as a
    // missing drug.
    EXPECT_EQ(dialog->qrymbmx->FieldByName(u"YPMC00"_s).AsString(), u" "_s);
    dialog->CancelClick();
    EXPECT_FALSE(dialog->iedtFpmc->isVisible());
}

TEST_F(RequisitionTemplates, ARenameChangesTheNameAndBothCodesAnUnchangedNameNoHeader)
{
    Header(u"A05"_s, 7, u"常用西药"_s, 401, 501);
    testDb->Exec(u"insert into YF_QLDMBM (MBLB00, MBBH00, YPNM00, YPMC00, YPDW00, QLSL00) values"
                 " ('A05', 7, 1001, '阿莫西林胶囊', '盒', 10)"_sql);
    Open();
    ASSERT_EQ(dialog->CurrentNumber(), u"7"_s);
    ASSERT_EQ(dialog->qrymbmx->RecordCount(), 1);

    // Only a line changes: the header stays untouched.
    dialog->EditClick();
    dialog->qrymbmx->FieldByName(u"QLSL00"_s).SetAsString(u"12"_s);
    dialog->SaveClick();
    // The header was inserted without change stamps, so two dashes prove that the save didn't
    // update it.
    EXPECT_EQ(
        testDb->Scalar(u"select coalesce(XGRQSJ, '-') || ' ' || coalesce(to_char(XGR000), '-') from YF_QLDMB0"_sql),
        u"- -"_s);
    // The changed line does get its stamps: operator 1001 and a time of 16 characters, checked by
    // length since the clock moves.
    EXPECT_EQ(
        testDb->Scalar(u"select QLSL00 || ' ' || XGR000 || ' ' || length(XGRQSJ) from YF_QLDMBM"_sql), u"12 1001 16"_s);

    dialog->EditClick();
    Name(u"急诊常用"_s);
    dialog->SaveClick();
    // Both search codes are compared with what the database functions give for the new name, so a
    // rename that kept an old code would fail.
    EXPECT_EQ(testDb->Scalar(u"select MBMC00 || ' ' || PYSM00 || ' ' || WBSM00 || ' ' || XGR000 from YF_QLDMB0"_sql),
        u"急诊常用 "_s + testDb->Scalar(u"select SF_XT_GETPYSM('急诊常用')"_sql) + u" "_s
            + testDb->Scalar(u"select SF_XT_GETWBSM('急诊常用')"_sql) + u" 1001"_s);
    EXPECT_EQ(dialog->Expandmbbh->currentText(), u"急诊常用"_s);
}

TEST_F(RequisitionTemplates, ANameWithAQuoteIsStoredAsTyped)
{
    Open();
    // A single quote would end a text literal in SQL put together by hand; the name has to come
    // back unchanged from the table and in the list.
    NewTemplate(u"O'Neil 的'常用"_s);
    EXPECT_EQ(Templates(), u"1 A05 O'Neil 的'常用"_s);
    EXPECT_EQ(dialog->Expandmbbh->currentText(), u"O'Neil 的'常用"_s);
}

TEST_F(RequisitionTemplates, ADialogListsItsDepartmentsOrForAMaterialsStoreEveryDepartmentsTemplates)
{
    // The rows differ in one respect at a time: 2 has another department, 3 another supplier, 4
    // and 5 another kind. For supplier 402 of kind 2 only row 1 remains; for kind k both A02 rows
    // do.
    Header(u"A04"_s, 1, u"本科到402"_s, 401, 402);
    Header(u"A04"_s, 2, u"他科到402"_s, 402, 402);
    Header(u"A04"_s, 3, u"本科到403"_s, 401, 403);
    Header(u"A02"_s, 4, u"本科到物资"_s, 401, 402);
    Header(u"A02"_s, 5, u"他科到物资"_s, 402, 402);
    const struct
    {
        QString supplierKind;
        QString listed;
    } cases[] = {{u"2"_s, u"本科到402"_s}, {u"k"_s, u"本科到物资 他科到物资"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.supplierKind.toStdString());
        Open(u"402"_s, c.supplierKind);
        QStringList listed;
        for (int i = 0; i < dialog->Expandmbbh->count(); ++i)
            listed << dialog->Expandmbbh->itemText(i);
        EXPECT_EQ(listed.join(u' '), c.listed);
    }
}

TEST_F(RequisitionTemplates, DeletingALineAsksAndRemovesOnlyThatLine)
{
    Open();
    NewTemplate(u"常用西药"_s);
    ASSERT_EQ(dialog->qrymbmx->RecordCount(), 2);
    // The first line is drug 1001, so 1002 must be the one left after the confirmed delete.
    dialog->qrymbmx->First();
    prompter.PushButton(PromptButton::Cancel);
    dialog->DeleteClick();
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_QLDMBM"_sql), u"2"_s);
    prompter.PushButton(PromptButton::Ok);
    dialog->DeleteClick();
    EXPECT_EQ(Shown(), (QStringList {u"删除确认"_s, u"删除确认"_s}));
    EXPECT_EQ(LinesOf(u"1"_s), u"A05 1002 注射用头孢呋辛钠 盒 5 1001"_s);
}

TEST_F(RequisitionTemplates, TwoWorkstationsSavingAtOnceGetTwoNumbers)
{
    // A template numbered 40 makes the expected numbers 41 and 42, which also shows that numbering
    // goes on from the highest one stored.
    Header(u"A05"_s, 40, u"已有"_s, 401, 501);
    const auto save = [](const QString& name) {
        TTemplateSave s;
        s.Mode = TTemplateMode::AddMast;
        s.Kind = u"A05"_s;
        s.Name = name;
        s.Dept = 401;
        s.Supplier = u"501"_s;
        s.OperatorNo = 1001;
        return s;
    };
    // Opens an empty set of lines on whichever connection the query belongs to and posts one drug,
    // enough to pass the check for content.
    const auto fill = [](Query& lines) {
        OpenTemplateLines(lines, u"A05"_s, {});
        lines.Append();
        lines.FieldByName(u"YPNM00"_s).SetAsString(u"1001"_s);
        lines.FieldByName(u"YPMC00"_s).SetAsString(u"阿莫西林胶囊"_s);
        lines.FieldByName(u"QLSL00"_s).SetAsString(u"1"_s);
        lines.Post();
    };
    // Two flags order the threads: holding says the other station has saved but not committed,
    // release lets it commit.
    std::atomic<bool> holding {false};
    std::atomic<bool> release {false};
    TTemplateSaveOutcome other;
    std::thread station([&] {
        std::unique_ptr<Database> db = testDb->Connect();
        // The outer transaction keeps the other station's save uncommitted after SaveTemplate
        // returns. Without it there would be nothing for this station to wait on.
        Transaction outer(db.get());
        Query lines({}, db.get());
        fill(lines);
        other = SaveTemplate(save(u"二号工作站"_s), lines, db.get());
        holding = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        outer.Commit();
    });
    // Waiting here makes sure the other station draws first, so it is the one that gets 41.
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // This one waits for the other's commit, then draws the next number.
    const int ourPid = int(connection->BackendPid());
    // The save below blocks this thread, so another one has to watch for the lock and release the
    // holder. After about 5 seconds it releases anyway, so a save that never waits can't hang the
    // test.
    std::thread releaser([&] {
        for (int i = 0; i < 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            if (testDb->Scalar(u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                    {{u"P"_s, ourPid}})
                == u"1"_s)
                break;
        }
        release = true;
    });
    Query lines;
    fill(lines);
    // Without a database argument the save runs on the default connection, the one whose process
    // id is being watched.
    const TTemplateSaveOutcome ours = SaveTemplate(save(u"一号工作站"_s), lines);
    releaser.join();
    station.join();
    // The asserts come after both joins: an early return with a running thread would end the
    // program, and the other outcome may only be read once its thread is done.
    ASSERT_TRUE(other.Saved);
    ASSERT_TRUE(ours.Saved);
    EXPECT_EQ(other.Number, u"41"_s);
    EXPECT_EQ(ours.Number, u"42"_s);
    EXPECT_EQ(Templates(), u"40 A05 已有, 41 A05 二号工作站, 42 A05 一号工作站"_s);
    // One line from each station; the template 40 was inserted without any.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_QLDMBM"_sql), u"2"_s);
}

// A new template takes its lines from the keyboard: Down on the last line opens the next one, Insert one above,
// and a letter typed in a grid left without lines (its save refused) opens one for the drug. Changing lines
// appends none.
TEST_F(RequisitionTemplates, LinesOfANewTemplateAreOpenedFromTheKeyboard)
{
    Open();
    dialog->AddMastClick();
    Name(u"急诊备用"_s);
    Choose(u"1001"_s, u"阿莫西林胶囊"_s, u"10"_s);
    Query* lines = dialog->qrymbmx;
    // The current line is the last one and holds a drug, so Down opens a second line instead of
    // just moving.
    EXPECT_TRUE(dialog->GridKey(Qt::Key_Down, {}));
    EXPECT_EQ(lines->RecordCount(), 2);
    EXPECT_EQ(lines->RecNo(), 2);
    EXPECT_TRUE(lines->FieldByName(u"YPMC00"_s).AsString().trimmed().isEmpty());
    EXPECT_TRUE(dialog->GridKey(Qt::Key_Insert, {}));
    EXPECT_EQ(lines->RecordCount(), 3);
    dialog->CancelClick();

    // Saved without a line: refused; the next letter opens a line for the drug.
    dialog->AddMastClick();
    Name(u"急诊备用"_s);
    dialog->SaveClick();
    ASSERT_EQ(Shown(), QStringList {u"明细资料为空,不能保存"_s});
    // The refused save has also dropped the untouched line, which leaves the grid without any line
    // for the next key to work on.
    ASSERT_TRUE(lines->IsEmpty());
    EXPECT_TRUE(dialog->GridKey(Qt::Key_A, u"a"_s));
    EXPECT_EQ(lines->RecordCount(), 1);
    EXPECT_TRUE(dialog->iedtFpmc->isVisible());
    dialog->CancelClick();

    // Changing the lines of a saved template appends none.
    NewTemplate(u"常用西药"_s);
    dialog->EditClick();
    const int before = lines->RecordCount();
    // The same position and key as in the first step, but in edit mode, so an unchanged count
    // comes from the mode and not from where the cursor stands.
    lines->Last();
    dialog->GridKey(Qt::Key_Down, {});
    EXPECT_EQ(lines->RecordCount(), before);
    dialog->CancelClick();
}

} // namespace
