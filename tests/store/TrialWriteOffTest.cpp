// Write-offs of trial drugs: the entry by number range with its package quantities, the confirmation that
// takes them out of the pharmacy's stock, and both actions in the host.
#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "HostRun.h"
#include "InputEditBDE.h"
#include "PreviewPages.h"
#include "ScreenFit.h"
#include "StockFixture.h"
#include "StockOutFixture.h"
#include "UnitYF_YPRK.h"
#include "UnitYF_YPTKCKQR_ZF.h"
#include "UnitYF_YPTKCK_ZF.h"
#include "UserMaskEdit.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uTrialWriteOffs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <atomic>
#include <thread>

namespace {

// The demo's project 7101 (disease 7101, trial drug 1002, numbers "01"-"12"; 401 holds "08", "09", "11").
class TrialWriteOff : public StockOutSuite
{
protected:
    // The base suite comes first, since it provides the database used below. The later steps undo
    // what an earlier case may have left: entered write-offs, a store in state '3' or '5', and
    // trial numbers that a confirmation took out.
    void SetUp() override
    {
        StockOutSuite::SetUp();
        // Write-offs of earlier cases are out of the lists.
        testDb->Exec(u"update YK_YPRKD0 set RKZT00 = '9' where RKZT00 = '0' and XMID00 is not null"_sql);
        testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '0' where BMBH00 = 501"_sql);
        HoldDemoNumbers();
    }
    void TearDown() override
    {
        delete entry;
        entry = nullptr;
        delete review;
        review = nullptr;
        // A case with a remote store leaves this setting behind; without the delete, later cases
        // would run against that store too.
        testDb->Exec(u"delete from XT_XTCS00 where NAME00 = 'YF_DBLINK'"_sql);
        StockOutSuite::TearDown();
    }

public:
    // 401 holds "08", "09" and "11" again.
    void HoldDemoNumbers()
    {
        // Numbers that are still held are skipped, so this can be called at any time, including
        // between two write-offs of one case.
        testDb->Exec(u"insert into YF_KYYPKC (YFBMBH, YPNM00, BHID00) values (401, 1002, 7108), (401, 1002, 7109),"
                     " (401, 1002, 7111) on conflict do nothing"_sql);
    }
    // Overwrites the pointer without deleting the former window, so a case that opens a second one
    // deletes the first beforehand.
    void OpenEntry()
    {
        entry = CreateForm<TfrmYF_YPTKCK_ZF>();
        entry->show();
        QCoreApplication::processEvents();
    }
    void OpenReview()
    {
        review = CreateForm<TfrmYF_YPTKCKQR_ZF>();
        review->show();
        QCoreApplication::processEvents();
    }
    // The project chosen in its lookup and left.
    void ChooseProject()
    {
        entry->Iedtkyxm->setText(u"头孢呋辛临床观察"_s);
        // The fifth value is the id of the project, the name in front is what the edit shows.
        entry->Iedtkyxm->ResultValues = {u"头孢呋辛临床观察"_s, u"KY7101"_s, u"TBFXLCGC"_s, u"UAKJ"_s, u"7101"_s};
        entry->ApplyProjectChoice();
    }
    // The trial drug's row of the drug lookup, as the lookup lists its fields.
    void ChooseDrug()
    {
        // Read from the view instead of being written out, so prices and units follow the demo
        // data. The order of the columns matters, as the values are passed on by position.
        Query row(
            u"select YPMC00,YPGG00,YPBM00,PYSM00,WBSM00,YPNM00,KCDW00,K2J000,LSJ000,YKYPKC,YKBMBH,GJJ000,"
            u"YFBMBH,YPMLBZ,SPM000,PFJ000 from VW_YF_YPSLSRTS where YPNM00=1002 and YKBMBH=501 and YFBMBH=401"_sql);
        row.Open();
        // When the view has no such row, the helper ends here and the drug edit stays as it was.
        ASSERT_FALSE(row.IsEmpty());
        QStringList values;
        for (int i = 0; i < row.FieldCount(); ++i)
            values << row.Fields(i).AsString();
        entry->IEdtYPMC1->setText(values.value(0));
        entry->IEdtYPMC1->ResultValues = values;
    }
    // The bounds are texts, not numbers, since their width counts: "08" and "8" are treated
    // differently.
    void Range(const QString& lower, const QString& upper)
    {
        entry->edtyybh1->setText(lower);
        entry->edtyybh2->setText(upper);
    }
    QStringList LineNumbers() const
    {
        QStringList numbers;
        Query* lines = entry->QueryYPRKMX;
        for (int r = 0; r < lines->RecordCount(); ++r)
            numbers << lines->AsStringAt(r, lines->FieldIndex(u"BH0000"_s));
        return numbers;
    }
    // Writes the first package row and needs one to exist, which TBtnAddClick sees to. The two
    // quantities are in outpatient units and in doses.
    void SetPackage(const QString& outpatient, const QString& doses)
    {
        Query* package = entry->QueryHSMX;
        ASSERT_FALSE(package->IsEmpty());
        // A row still being edited is posted before moving, so that First starts from a query in
        // browse state.
        if (package->GetState() != Query::State::Browse)
            package->Post();
        package->First();
        // Edit is called just in browse state, because a row may already be open for editing after
        // the move.
        if (package->GetState() == Query::State::Browse)
            package->Edit();
        package->FieldByName(u"HSSL00"_s).SetAsString(outpatient);
        package->FieldByName(u"HSSL01"_s).SetAsString(doses);
        package->Post();
    }
    // A write-off of "08"-"12" with these package quantities, saved; its number ("" when not saved).
    QString SaveWriteOff(const QString& outpatient = u"1"_s, const QString& doses = u"3"_s)
    {
        // Project, drug and range must stand before TBtnAddClick, which creates the lines and the
        // package row from them. The quantities can be set just after that.
        ChooseProject();
        ChooseDrug();
        Range(u"08"_s, u"12"_s);
        entry->TBtnAddClick();
        SetPackage(outpatient, doses);
        entry->TBtnSaveClick();
        // A successful save returns the window to mode 0 with the write-off loaded; a refused one
        // stays in the mode it was in.
        return entry->Mode() == 0 ? entry->LoadedNumber() : QString();
    }
    // Stock of drug 1002 in pharmacy 401, counted in single doses and not in boxes of 10.
    double Cefuroxime() const
    {
        return Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1002"_sql).toDouble();
    }
    // The numbers in ascending order, joined by commas; empty when the pharmacy holds none.
    QString HeldNumbers() const
    {
        return Scalar(u"select string_agg(N.BH0000, ',' order by N.BH0000) from YF_KYYPKC K join KY_YYBH00 N"
                      " on N.BHID00 = K.BHID00 where K.YFBMBH = 401"_sql);
    }
    // The columns become part of the statement's text, so a caller can pass an expression that
    // joins several; the number is bound as a parameter.
    QString Header(const QString& no, const Sql& columns) const
    {
        return Scalar(u"select "_sql + columns + u" from YK_YPRKD0 where RKDH00 = :N"_sql, no);
    }
    QStringList Listed() const
    {
        QStringList numbers;
        for (int r = 0; r < review->QueryYPCKD->RecordCount(); ++r)
            numbers << review->QueryYPCKD->AsStringAt(r, review->QueryYPCKD->FieldIndex(u"RKDH00"_s));
        return numbers;
    }

    // Both windows belong to the suite. TearDown deletes them and sets them to null.
    TfrmYF_YPTKCK_ZF* entry = nullptr;
    TfrmYF_YPTKCKQR_ZF* review = nullptr;
};

// On the host's page at 1024x768 the header shows a whole number, project, disease and drug name.
TEST_F(TrialWriteOff, TheHeaderShowsItsTextsWholeOnThePageOfTheSmallScreen)
{
    OpenEntry();
    // The size the window gets inside the host, a little less than the screen of 1024x768.
    entry->resize(1022, 663);
    QCoreApplication::processEvents();
    ChooseProject();
    ChooseDrug();
    entry->UMEdtRKDH->setText(u"0000000005"_s);
    QCoreApplication::processEvents();
    for (QLineEdit* edit : std::initializer_list<QLineEdit*> {entry->UMEdtRKDH, entry->Iedtkyxm, entry->IEdtYPMC1}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // An empty edit would pass the width check without proving anything.
        ASSERT_FALSE(edit->text().isEmpty());
        const QMargins margins = edit->textMargins();
        // Besides the text margins, 4 pixels are kept back for what the edit draws around its
        // text.
        EXPECT_LE(
            edit->fontMetrics().horizontalAdvance(edit->text()), edit->width() - margins.left() - margins.right() - 4);
    }
    // The disease list is filled by the choice of the project; an empty list would make the next
    // check meaningless.
    ASSERT_GT(entry->EcomGCBZ->count(), 0);
    EXPECT_EQ(ComboShortfall(entry->EcomGCBZ), 0);
    // Contents that need more room would push the window beyond the width it was given.
    EXPECT_LE(entry->width(), 1022);
}

// Each round leaves out one choice and expects one message, with the window still in mode 0.
TEST_F(TrialWriteOff, AddingRefusesAMissingChoiceInOrder)
{
    OpenEntry();
    const struct
    {
        bool project, drug;
        QString lower, upper, message;
    } cases[] = {{false, true, u"08"_s, u"12"_s, u"科研项目不能为空！"_s},
        {true, false, u"08"_s, u"12"_s, u"药品名称不能为空！"_s}, {true, true, {}, {}, u"用药编号不能为空！"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Cancelling clears the choices of the round before. Otherwise the drug chosen in the
        // first round would still be there in the second, which expects it to be missing.
        entry->TBtnCancelClick();
        prompter.Reset();
        if (c.project)
            ChooseProject();
        if (c.drug)
            ChooseDrug();
        Range(c.lower, c.upper);
        entry->TBtnAddClick();
        EXPECT_EQ(Shown(), QStringList {c.message});
        EXPECT_EQ(entry->Mode(), 0);
    }
    // A project without an observed disease.
    entry->TBtnCancelClick();
    prompter.Reset();
    // The project stays in the database after the case, hence the insert that tolerates an
    // existing row.
    testDb->Exec(u"insert into KY_XMBM00 (XMID00, XMBH00, XMMC00) values (7199, 'KY7199', '无病种项目')"
                 " on conflict do nothing"_sql);
    entry->Iedtkyxm->setText(u"无病种项目"_s);
    entry->Iedtkyxm->ResultValues = {u"无病种项目"_s, u"KY7199"_s, {}, {}, u"7199"_s};
    entry->ApplyProjectChoice();
    ChooseDrug();
    Range(u"08"_s, u"12"_s);
    entry->TBtnAddClick();
    EXPECT_EQ(Shown(), QStringList {u"观察病种不能为空！"_s});
    EXPECT_EQ(entry->Mode(), 0);
}

// Runs one window through several ranges. Of "08" to "12" the pharmacy holds 08, 09 and 11, so 10
// and 12 give no line.
TEST_F(TrialWriteOff, ARangeGivesTheNumbersThePharmacyHoldsOfTheDisease)
{
    OpenEntry();
    const QString wrongWidth = u"用药编号输入的范围不正确,请保持前后位数一致！"_s;
    // Bounds of unequal length are reported, an empty upper bound included. A reversed range such
    // as "12" to "08", or one without held numbers such as "10" to "10", gives no lines and no
    // message.
    const struct
    {
        QString lower, upper;
        QStringList lines, shown;
    } cases[] = {{u"08"_s, u"12"_s, {u"08"_s, u"09"_s, u"11"_s}, {}}, {u"8"_s, u"12"_s, {}, {wrongWidth}},
        {u"5"_s, {}, {}, {wrongWidth}}, {u"12"_s, u"08"_s, {}, {}}, {u"09"_s, u"09"_s, {u"09"_s}, {}},
        {u"10"_s, u"10"_s, {}, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.lower + u"-"_s + c.upper).toStdString());
        entry->TBtnCancelClick();
        prompter.Reset();
        ChooseProject();
        ChooseDrug();
        Range(c.lower, c.upper);
        entry->TBtnAddClick();
        // The window is in mode 1 even when the range gave no line or was reported as wrong.
        EXPECT_EQ(entry->Mode(), 1);
        EXPECT_EQ(LineNumbers(), c.lines);
        EXPECT_EQ(Shown(), c.shown);
    }
    // A generated line: the trade name, the stock unit and its prices, no quantity.
    entry->TBtnCancelClick();
    ChooseProject();
    ChooseDrug();
    Range(u"11"_s, u"11"_s);
    entry->TBtnAddClick();
    ASSERT_EQ(entry->QueryYPRKMX->RecordCount(), 1);
    const auto line = [&](const QString& field) { return entry->QueryYPRKMX->FieldByName(field).AsString(); };
    EXPECT_EQ(line(u"YPMC00"_s), u"西力欣"_s);
    EXPECT_EQ(line(u"RKDW00"_s), u"盒"_s);
    // The line is in boxes of 10 doses; 85 is the retail price of a box and 70 its purchase price.
    EXPECT_EQ(line(u"ZHL000"_s).toDouble(), 10);
    EXPECT_EQ(line(u"LSDJ00"_s).toDouble(), 85);
    EXPECT_EQ(line(u"FPGJDJ"_s).toDouble(), 70);
    EXPECT_EQ(line(u"BHID00"_s), u"7111"_s);
    // The package row of the trial drug, in its outpatient and dose units.
    ASSERT_EQ(entry->QueryHSMX->RecordCount(), 1);
    EXPECT_EQ(entry->QueryHSMX->FieldByName(u"MXYPMC"_s).AsString(), u"注射用头孢呋辛钠"_s);
    EXPECT_EQ(entry->QueryHSMX->FieldByName(u"HSDW00"_s).AsString(), u"支"_s);
    EXPECT_EQ(entry->QueryHSMX->FieldByName(u"HSDW01"_s).AsString(), u"支"_s);
    entry->TBtnCancelClick();
}

// Asks HeldTrialNumbers directly first, then the window with a lowered line limit.
TEST_F(TrialWriteOff, OnlyThisPharmacysNumbersAreOfferedAndTheLineLimitEndsTheRange)
{
    // Number "10" is given to pharmacy 402. It lies within the range asked for below, so it would
    // turn up if the pharmacy were not part of the condition.
    testDb->Exec(u"insert into YF_KYYPKC (YFBMBH, YPNM00, BHID00) values (402, 1002, 7110)"
                 " on conflict do nothing"_sql);
    QStringList found;
    for (const TTrialNumber& n : HeldTrialNumbers(u"01"_s, u"12"_s, 7101, 7101, 1002, 401))
        found << n.Number;
    EXPECT_EQ(found, (QStringList {u"08"_s, u"09"_s, u"11"_s}));
    // Another drug has no numbers in this project, so the same range gives nothing.
    EXPECT_TRUE(HeldTrialNumbers(u"01"_s, u"12"_s, 7101, 7101, 1001, 401).isEmpty());
    // A quote in the bound is taken as data: the call returns an empty list instead of failing on
    // broken SQL.
    EXPECT_TRUE(HeldTrialNumbers(u"1'"_s, u"12"_s, 7101, 7101, 1002, 401).isEmpty());

    OpenEntry();
    // The limit is a global that outlives the case. It is put back right after the click, before
    // any check can end the case.
    const int limit = Setting_YK_RCKTJDDYHS;
    Setting_YK_RCKTJDDYHS = 2;
    ChooseProject();
    ChooseDrug();
    Range(u"01"_s, u"12"_s);
    entry->TBtnAddClick();
    Setting_YK_RCKTJDDYHS = limit;
    // Three numbers are held, but the limit of 2 ends the range after 09, and 11 is answered by
    // the message.
    EXPECT_EQ(LineNumbers(), (QStringList {u"08"_s, u"09"_s}));
    EXPECT_EQ(Shown(), QStringList {u"一张单据最多允许输入2条药品!"_s});
    entry->TBtnCancelClick();
}

TEST_F(TrialWriteOff, WithSeveralPackageDetailsTheNewRowTakesTheLast)
{
    // A second detail beside 7101 for the same trial drug.
    testDb->Exec(u"insert into KY_YPBZMX (BZMXID, XMID00, YPID00, MXYPBM, MXYPMC, YFID00, PCID00)"
                 " values (7102, 7101, 7101, 'X0002R', '溶媒包', '7102', 7102)"_sql);
    OpenEntry();
    ChooseProject();
    ChooseDrug();
    Range(u"08"_s, u"08"_s);
    entry->TBtnAddClick();
    // Removed before the first ASSERT that follows, so that a failure cannot leave it to other
    // cases. The row in the window already has its values.
    testDb->Exec(u"delete from KY_YPBZMX where BZMXID = 7102"_sql);
    ASSERT_EQ(entry->QueryHSMX->RecordCount(), 1);
    EXPECT_EQ(entry->QueryHSMX->FieldByName(u"BZMXID"_s).AsString(), u"7102"_s);
    EXPECT_EQ(entry->QueryHSMX->FieldByName(u"MXYPMC"_s).AsString(), u"溶媒包"_s);
    entry->TBtnCancelClick();
}

// The second round appends a package row by hand to show that the message comes for every row
// without quantities, not once for the whole save.
TEST_F(TrialWriteOff, PackageQuantitiesBothZeroAreRefusedOnceARowAndNothingIsSaved)
{
    OpenEntry();
    const QString before = Scalar(u"select count(*) from YK_YPRKD0 where XMID00 = 7101"_sql);
    for (int rows : {1, 2}) {
        SCOPED_TRACE(rows);
        entry->TBtnCancelClick();
        prompter.Reset();
        ChooseProject();
        ChooseDrug();
        Range(u"08"_s, u"09"_s);
        entry->TBtnAddClick();
        // The generated row is left as it was created; this extra one gets two explicit zeros.
        if (rows == 2) {
            Query* package = entry->QueryHSMX;
            package->Append();
            package->FieldByName(u"HSID00"_s).SetAsString(u"7199"_s);
            package->FieldByName(u"MXYPMC"_s).SetAsString(u"溶媒"_s);
            package->FieldByName(u"HSSL00"_s).SetAsString(u"0"_s);
            package->FieldByName(u"HSSL01"_s).SetAsString(u"0"_s);
            package->Post();
        }
        entry->TBtnSaveClick();
        // The list constructor repeats the text, so one row expects one message and two rows
        // expect two.
        EXPECT_EQ(Shown(), QStringList(rows, u"请输入包装明细的数量!"_s));
        // A refused save stays in mode 1, so what was entered is still there to be completed.
        EXPECT_EQ(entry->Mode(), 1);
        EXPECT_EQ(Scalar(u"select count(*) from YK_YPRKD0 where XMID00 = 7101"_sql), before);
    }
    entry->TBtnCancelClick();
}

// Follows one write-off through saving, reloading and changing, and reads the tables after each
// save.
TEST_F(TrialWriteOff, ASaveStoresTheHeaderTheNumberedLinesAndOnePackageRow)
{
    OpenEntry();
    // One quantity may be zero; the save is refused just when both are.
    const QString no = SaveWriteOff(u"2"_s, u"0"_s);
    ASSERT_FALSE(no.isEmpty()) << Shown().join(u' ').toStdString();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // Read from the test's own connection: committed.
    EXPECT_EQ(Header(no, u"RKLXBH||' '||RKZT00||' '||XMID00||' '||GCBZID||' '||YKBMBH||' '||GHDWNM"_sql),
        u"06 0 7101 7101 501 401"_s);
    // The lines carry the trial number and its id with a quantity of 0. The amount taken from
    // stock comes from the package row instead.
    EXPECT_EQ(Scalar(u"select string_agg(BH0000 || ' ' || BHID00 || ' ' || RKSL00 || ' ' || BZ0000, ', '"
                     " order by YPRKPC) from YK_YPRKMX where RKDH00 = :N"_sql,
                  no),
        u"08 7108 0 退库作废, 09 7109 0 退库作废, 11 7111 0 退库作废"_s);
    // The package row finds its write-off through CFLSH0, which holds the document's number.
    EXPECT_EQ(Scalar(u"select string_agg(HSSL00 || ' ' || HSDW00 || ' ' || HSSL01 || ' ' || HSDW01 || ' ' || BZ0000"
                     " || ' ' || YPID00 || ' ' || BZMXID, ', ') from YF_CFHSMX where CFLSH0 = :N"_sql,
                  no),
        u"2 支 0 支 退库作废 7101 7101"_s);
    // Loaded again: browse mode with the choices of the write-off.
    EXPECT_EQ(entry->Mode(), 0);
    EXPECT_EQ(entry->QueryYPRKMX->RecordCount(), 3);
    EXPECT_EQ(entry->EcomGCBZ->CurrentValue(), u"7101"_s);
    EXPECT_EQ(entry->Iedtkyxm->text(), u"头孢呋辛临床观察"_s);

    // A change of the package quantity keeps the one row.
    entry->TBtnEditClick();
    ASSERT_EQ(entry->Mode(), 2);
    SetPackage(u"3"_s, u"1"_s);
    entry->TBtnSaveClick();
    EXPECT_EQ(entry->Mode(), 0);
    // A second row would appear after a comma, so "3 1" alone shows that the change updated the
    // row instead of adding one.
    EXPECT_EQ(
        Scalar(u"select string_agg(HSSL00 || ' ' || HSSL01, ', ') from YF_CFHSMX where CFLSH0 = :N"_sql, no), u"3 1"_s);
}

// While the store counts its stock ('3') or changes prices ('5'), the confirmation stops before it
// writes anything.
TEST_F(TrialWriteOff, TheStoresCountOrPriceChangeRefusesTheConfirmationWritingNothing)
{
    OpenEntry();
    const QString no = SaveWriteOff();
    ASSERT_FALSE(no.isEmpty());
    // Stock is ample, so the state of the store is the one thing that can stop the confirmation.
    SetPharmacyStock(*testDb, 401, 1002, 100);
    const struct
    {
        QString state, message;
    } cases[] = {{u"3"_s, u"药库正在盘点状态,不能进行任何出入库操作."_s},
        {u"5"_s, u"药库正在调价状态,不能进行任何出入库操作."_s}};
    OpenReview();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state.toStdString());
        // Set behind the open window, so the confirmation has to read the state at the click.
        testDb->Exec(u"update BM_BMBM00 set FYBZ00 = :S where BMBH00 = 501"_sql, {{u"S"_s, c.state}});
        prompter.Reset();
        review->TBtnRefreshClick();
        ASSERT_TRUE(review->QueryYPCKD->Locate(u"RKDH00"_s, {no}));
        review->TBtnConfirmClick();
        EXPECT_EQ(Shown(), QStringList {c.message});
        // coalesce is needed because joining a null date would make the whole text null. "0/"
        // means still entered and without a confirmation date.
        EXPECT_EQ(Header(no, u"RKZT00||'/'||coalesce(QRRQ00,'')"_sql), u"0/"_s);
        EXPECT_EQ(Cefuroxime(), 100);
        EXPECT_EQ(HeldNumbers(), u"08,09,11"_s);
    }
    testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '0' where BMBH00 = 501"_sql);
}

// Confirms the same kind of write-off twice, first with the store in the local database and then
// with a copy in a remote one.
TEST_F(TrialWriteOff, TheConfirmationTakesThePackageAndTheNumbersOutAndMarksTheRemoteCopy)
{
    // Without a remote store the write-off stays "3"; with one its copy there goes to "2", which the
    // refresh after the confirmation brings back.
    for (const bool remote : {false, true}) {
        SCOPED_TRACE(remote ? "remote store" : "no remote store");
        // The windows of the first round are closed so that the second builds its own under the
        // new settings.
        delete entry;
        delete review;
        review = nullptr;
        // The first round's confirmation took the three numbers out; without them the second would
        // have no lines to save.
        HoldDemoNumbers();
        if (remote) {
            // The remote store as a schema of this database; the database's procedures read its name too.
            testDb->Exec(u"call yf_store_link_create('yklink')"_sql);
            // Deletes before inserting, so that one row with this name remains.
            testDb->Exec(u"delete from XT_XTCS00 where NAME00 = 'YF_DBLINK'"_sql);
            testDb->Exec(u"insert into XT_XTCS00 (NAME00, VALUE0) values ('YF_DBLINK', 'yklink')"_sql);
            SysParam(u"YF_ZJKFDDDYGS"_s, u"8"_s);
            SysParam(u"YF_DBLINK"_s, u"yklink"_s);
        }
        OpenEntry();
        const QString no = SaveWriteOff(u"1"_s, u"3"_s);
        ASSERT_FALSE(no.isEmpty()) << Shown().join(u' ').toStdString();
        if (remote) {
            // Saving already writes the copy to the remote store, in the state of an entered
            // write-off.
            EXPECT_EQ(Scalar(u"select RKZT00 from yklink.YK_YPRKD0 where RKDH00 = :N"_sql, no), u"0"_s);
        }
        SetPharmacyStock(*testDb, 401, 1002, 100);

        OpenReview();
        ASSERT_TRUE(Listed().contains(no));
        ASSERT_TRUE(review->QueryYPCKD->Locate(u"RKDH00"_s, {no}));
        EXPECT_EQ(review->QueryHSMX->RecordCount(), 1);
        EXPECT_EQ(review->QueryYPRKMX->RecordCount(), 3);
        // "修改(&E)" opens it in an entry window of its own, loaded for browsing.
        TfrmYF_YPTKCK_ZF* opened = review->TBtnEditClick();
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(opened->isWindow());
        EXPECT_EQ(opened->Mode(), 0);
        EXPECT_EQ(opened->LoadedNumber(), no);
        EXPECT_EQ(opened->QueryYPRKMX->RecordCount(), 3);
        EXPECT_EQ(opened->QueryHSMX->FieldByName(u"HSSL01"_s).AsString(), u"3"_s);
        delete opened;
        prompter.Reset();
        Answer({PromptButton::No});
        review->TBtnConfirmClick();
        EXPECT_EQ(Shown(), (QStringList {u"确认成功!"_s, u"是否打印?"_s}));
        // The date comes from the database, as does the one that is compared, so the clock of the
        // test machine does not matter.
        EXPECT_EQ(Header(no, u"RKZT00||' '||QRRBH0||' '||QRRQ00"_sql),
            (remote ? u"2 1001 "_s : u"3 1001 "_s) + Scalar(u"select to_char(sysdate(), 'YYYYMMDD')"_sql));
        // The time is checked just for being there, since its value cannot be foreseen.
        EXPECT_FALSE(Header(no, u"QRSJ00"_sql).isEmpty());
        // One outpatient unit of one dose and three doses.
        EXPECT_EQ(Cefuroxime(), 96);
        // The batch records carry the movement with a minus sign: 1 + 3 = 4 doses out, which
        // matches the stock going from 100 to 96.
        EXPECT_EQ(
            Scalar(u"select sum(SL0000) from YF_DJPCMX where DJLX00 = 'TKZF' and DJH000 = :N"_sql, no).toDouble(), -4);
        EXPECT_EQ(HeldNumbers(), QString());
        if (remote) {
            EXPECT_EQ(Scalar(u"select RKZT00 from yklink.YK_YPRKD0 where RKDH00 = :N"_sql, no), u"2"_s);
        }
        // After the confirmation the list has been read again and no longer offers the write-off.
        EXPECT_FALSE(Listed().contains(no));
    }
}

// Calls ConfirmTrialWriteOff directly with a write-off of 4 doses, once with too little stock and
// once with a number missing. Both end as Failed and not as Refused, and the same write-off is
// used again because the first attempt changes nothing.
TEST_F(TrialWriteOff, AConfirmationShortOfStockOrNumbersKeepsTheWriteOffEntered)
{
    OpenEntry();
    const QString no = SaveWriteOff(u"1"_s, u"3"_s);
    ASSERT_FALSE(no.isEmpty());
    const struct
    {
        double stock;
        bool numberGone;
        // In the first round 2 doses face a need of 4. In the second the stock of 100 is enough,
        // but number 11 is no longer held.
        QString text;
    } cases[] = {{2, false, u"库存不足"_s}, {100, true, u"用药编号11不在本药房库存中"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SetPharmacyStock(*testDb, 401, 1002, c.stock);
        if (c.numberGone)
            testDb->Exec(u"delete from YF_KYYPKC where BHID00 = 7111"_sql);
        const TStoreReturnOutcome out = ConfirmTrialWriteOff(no, 501, 1001, {});
        EXPECT_EQ(out.Result, TStoreReturnOutcome::Failed);
        EXPECT_TRUE(out.Message.contains(c.text)) << out.Message.toStdString();
        EXPECT_EQ(Header(no, u"RKZT00"_sql), u"0"_s);
        EXPECT_EQ(Cefuroxime(), c.stock);
    }
    // Numbers 08 and 09 could have been taken out, yet they are still held: the confirmation takes
    // the whole write-off or nothing.
    EXPECT_EQ(HeldNumbers(), u"08,09"_s);
}

// The window holds a write-off that meanwhile leaves the state '0'. Saving, deleting and starting
// a change must each notice this in the database and not rely on what was loaded.
TEST_F(TrialWriteOff, ChangingOrDeletingAWriteOffConfirmedElsewhereIsRefusedWritingNothing)
{
    OpenEntry();
    const QString no = SaveWriteOff(u"1"_s, u"0"_s);
    ASSERT_FALSE(no.isEmpty());
    SetPharmacyStock(*testDb, 401, 1002, 100);

    // Modify mode entered, then the write-off is confirmed at another workstation.
    entry->TBtnEditClick();
    ASSERT_EQ(entry->Mode(), 2);
    // Confirmed by user 1002, while the window goes on in mode 2 with what it loaded earlier.
    ASSERT_EQ(ConfirmTrialWriteOff(no, 501, 1002, {}).Result, TStoreReturnOutcome::Done);
    SetPackage(u"5"_s, u"5"_s);
    prompter.Reset();
    entry->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"该退库单不存在！"_s});
    // Still the quantities of the first save, not the 5 and 5 just entered.
    EXPECT_EQ(Scalar(u"select HSSL00 || ' ' || HSSL01 from YF_CFHSMX where CFLSH0 = :N"_sql, no), u"1 0"_s);
    EXPECT_EQ(Header(no, u"RKZT00||' '||CZYBH0"_sql), u"3 1001"_s);
    entry->TBtnCancelClick();

    // Loaded while entered, deleted after another workstation confirmed it.
    HoldDemoNumbers();
    const QString other = SaveWriteOff(u"1"_s, u"0"_s);
    ASSERT_FALSE(other.isEmpty());
    ASSERT_EQ(entry->LoadedNumber(), other);
    // Just the state is changed, which is enough for the window to treat the write-off as
    // confirmed.
    testDb->Exec(u"update YK_YPRKD0 set RKZT00 = '3' where RKDH00 = :N"_sql, {{u"N"_s, other}});
    prompter.Reset();
    Answer({PromptButton::Yes});
    entry->TBtnDeleteClick();
    // The question comes first and the state is checked after the answer, so the refusal follows a
    // Yes.
    EXPECT_EQ(Shown(), (QStringList {u"您真的要删除当前单据吗？"_s, u"该退库单不存在！"_s}));
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPRKMX where RKDH00 = :N"_sql, other), u"3"_s);
    // The modification itself is refused at once for a write-off no longer entered.
    prompter.Reset();
    entry->TBtnEditClick();
    EXPECT_EQ(entry->Mode(), 0);
    EXPECT_EQ(Shown(), QStringList {u"该退库单不存在！"_s});
}

// Types a letter into a grid cell, which opens the lookup of that column, and takes the chosen
// name and code into the line.
TEST_F(TrialWriteOff, TheMakerAndStoragePlaceColumnsTakeTheirLookupsIntoTheSavedLine)
{
    OpenEntry();
    ChooseProject();
    ChooseDrug();
    Range(u"08"_s, u"08"_s);
    entry->TBtnAddClick();
    ASSERT_EQ(entry->QueryYPRKMX->RecordCount(), 1);
    struct Case
    {
        int column; // 厂家, 存放位置 (shown by the operator through 选项)
        QString lookup, name, code;
    };
    for (const Case& c :
        {Case {12, u"IEdtCJ"_s, u"东北制药"_s, u"SC002"_s}, Case {13, u"IEdtCFWZ"_s, u"西药库冷藏柜"_s, u"W9402"_s}}) {
        SCOPED_TRACE(c.lookup.toStdString());
        entry->QueryYPRKMX->First();
        // The column is hidden at first and has to be shown before the grid can be moved to it.
        entry->DBGridEh1->Column(c.column)->SetVisible(true);
        entry->DBGridEh1->SetCol(c.column);
        // The typed letter opens the lookup and becomes its first search text.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, u"d"_s);
        QApplication::sendEvent(entry->DBGridEh1, &key);
        QCoreApplication::processEvents();
        auto* lookup = entry->findChild<TInputEditBDE*>(c.lookup);
        ASSERT_NE(lookup, nullptr);
        ASSERT_TRUE(lookup->isVisible());
        EXPECT_EQ(lookup->text(), u"d"_s);
        // The operator picks a row; Enter takes it.
        lookup->setText(c.name);
        // Name and code both go into the line, so the saved row can be checked for the pair.
        lookup->ResultValues = {c.name, c.code, {}, {}};
        lookup->setFocus();
        int enter = Qt::Key_Return;
        // Enter is passed to the form's own key handler, which accepts the value of the focused
        // lookup; hence the focus is set before.
        entry->FormKeyDown(enter, Qt::NoModifier);
        EXPECT_FALSE(lookup->isVisible());
    }
    // Enter in the storage-place lookup started the next line.
    EXPECT_EQ(entry->QueryYPRKMX->RecordCount(), 2);
    // Without a package quantity the save would be refused.
    SetPackage(u"1"_s, u"0"_s);
    entry->TBtnSaveClick();
    ASSERT_EQ(entry->Mode(), 0) << Shown().join(u' ').toStdString();
    EXPECT_EQ(Scalar(u"select string_agg(BH0000 || ' ' || SCCJZW || ' ' || SCCJBH || ' ' || CFWZMC || ' ' || CFWZBH,"
                     " ', ') from YK_YPRKMX where RKDH00 = :N"_sql,
                  entry->LoadedNumber()),
        u"08 东北制药 SC002 西药库冷藏柜 W9402"_s);
}

// Collects the text of the preview pages instead of printing and looks for the fixed parts of head
// and foot.
TEST_F(TrialWriteOff, ThePrintHeadsThePageAsAStoreReturnWithThePageNumber)
{
    OpenEntry();
    const QString no = SaveWriteOff();
    ASSERT_FALSE(no.isEmpty());
    const QStringList pages = PreviewPages([this] { entry->TBtnPrintClick(); });
    ASSERT_EQ(pages.size(), 1);
    // Number and page stand in one text, so their order and spacing are checked as well.
    for (const QString& part : QStringList {CurHospitalName + u"药品退库单"_s, u"№"_s + no + u" 第: 1 页"_s,
             u"药品会计："_s, u"仓管员：           经办人:"_s, u"打印日期："_s + GetServerDateDashed()})
        EXPECT_TRUE(pages[0].contains(PreviewText(part))) << part.toStdString() << "\n" << pages[0].toStdString();
}

// Deleting removes the lines with the header, while the package row remains under the deleted
// number.
TEST_F(TrialWriteOff, ADeleteRemovesLinesAndHeaderAndLeavesThePackageRow)
{
    OpenEntry();
    const QString no = SaveWriteOff();
    ASSERT_FALSE(no.isEmpty());
    // Clears the success message of the save, so that the list below holds just what the delete
    // showed.
    prompter.Reset();
    Answer({PromptButton::Yes});
    entry->TBtnDeleteClick();
    EXPECT_EQ(Shown(), QStringList {u"您真的要删除当前单据吗？"_s});
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPRKD0 where RKDH00 = :N"_sql, no), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPRKMX where RKDH00 = :N"_sql, no), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YF_CFHSMX where CFLSH0 = :N"_sql, no), u"1"_s);
}

// The other thread confirms without committing and waits until this connection is held up by its
// lock. When it commits, the state is no longer '0', and the confirmation made here must find
// nothing to change.
TEST_F(TrialWriteOff, TwoWorkstationsConfirmingOneWriteOffAtOnceTakeItOutOnce)
{
    OpenEntry();
    const QString no = SaveWriteOff(u"2"_s, u"0"_s);
    ASSERT_FALSE(no.isEmpty());
    SetPharmacyStock(*testDb, 401, 1002, 100);
    const int modulePid = connection->BackendPid();

    std::atomic<bool> confirmed {false};
    std::atomic<bool> waited {false};
    std::thread other([&] {
        std::unique_ptr<Database> db = testDb->Connect();
        // Marks the write-off first, under the condition that it is still entered, and so locks
        // its row until the commit. The procedure below then takes out the stock in the same
        // transaction.
        db->Execute(u"UPDATE YK_YPRKD0 SET RKZT00='3',QRRQ00=TO_CHAR(SYSDATE,'YYYYMMDD'),QRRBH0=1002"
                    u" WHERE RKDH00=:N AND RKZT00='0'"_sql,
            {{u"N"_s, no}});
        StoredProc proc(u"SP_YF_YPTKCKQR_ZF"_s, db.get());
        proc.ParamByName(u"p_RKDH00"_s).SetAsString(no);
        proc.ParamByName(u"P_QRRBH0"_s).SetAsInteger(1002);
        proc.ParamByName(u"P_YFBMBH"_s).SetAsInteger(401);
        proc.ExecProc();
        confirmed = true;
        // Gives up after about 5 seconds and commits anyway, so that the other confirmation does
        // not wait for ever.
        for (int i = 0; i < 200 && !waited; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            // Seen by the owner: no workstation reads another's activity.
            waited = testDb->Scalar(
                         u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                         {{u"P"_s, modulePid}})
                == u"1"_s;
        }
        db->Execute(u"COMMIT"_sql);
    });
    // Starts the second confirmation once the first holds its lock, or gives up after about 10
    // seconds.
    for (int i = 0; i < 400 && !confirmed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!confirmed) {
        // The thread has to be joined before FAIL leaves the case, as destroying a running one
        // would end the program.
        other.join();
        FAIL() << "the other workstation did not confirm";
    }
    const TStoreReturnOutcome mine = ConfirmTrialWriteOff(no, 501, 1001, {});
    other.join();

    EXPECT_TRUE(waited) << "this confirmation did not wait for the other";
    EXPECT_EQ(mine.Result, TStoreReturnOutcome::Refused);
    EXPECT_EQ(mine.Message, u"该退库单不存在！"_s);
    // The confirmation of 1002 stands; the later one by 1001 did not overwrite it.
    EXPECT_EQ(Header(no, u"QRRBH0"_sql), u"1002"_s);
    // Two outpatient units of one dose each, taken once: 100 - 2 = 98. A second booking would
    // leave 96.
    EXPECT_EQ(Cefuroxime(), 98);
}

TEST_F(TrialWriteOff, F5CyclesTheUnitsAndABatchPriceIsConvertedToTheLinesUnit)
{
    OpenEntry();
    ChooseProject();
    ChooseDrug();
    Range(u"08"_s, u"08"_s);
    entry->TBtnAddClick();
    ASSERT_EQ(entry->QueryYPRKMX->RecordCount(), 1);
    const auto line = [&](const QString& field) { return entry->QueryYPRKMX->FieldByName(field).AsString(); };
    // 盒 of 10 支 at 85.00: the inpatient unit 支, the stock unit, the dose unit 支, and the outpatient 支 is
    // skipped as the unit already shown.
    const struct
    {
        QString unit;
        double perUnit, retail;
    } steps[] = {{u"支"_s, 1, 8.5}, {u"盒"_s, 10, 85}, {u"支"_s, 1, 8.5}, {u"盒"_s, 10, 85}};
    // The position in the cycle is kept outside the window, so it is set to the start to make the
    // steps below predictable.
    StoreUnitKindCounter() = 0;
    for (const auto& s : steps) {
        entry->SwitchUnit();
        EXPECT_EQ(line(u"RKDW00"_s), s.unit);
        EXPECT_EQ(line(u"ZHL000"_s).toDouble(), s.perUnit);
        // The price follows the unit: 85 for a box of 10 is 85 / 10 = 8.5 for a single dose.
        EXPECT_EQ(line(u"LSDJ00"_s).toDouble(), s.retail);
    }
    // Moves the line from the box back to the single dose, so that the batch below has to be
    // converted.
    entry->SwitchUnit();
    ASSERT_EQ(line(u"RKDW00"_s), u"支"_s);
    // A batch priced per 3 doses chosen for the line in doses: prices to four places.
    SysParam(u"YK_YF_LSJSFDLGL"_s, u"Y"_s);
    // The prices 85.00 and 70.00 apply to a unit of 3 doses here, which differs from both units of
    // the line.
    entry->IEdtSCPH->ResultValues = {u"注射用头孢呋辛钠"_s, u"85.00"_s, u"T2401"_s, u"20270228"_s, u"2"_s, u"SC002"_s,
        u"东北制药"_s, {}, u"70.00"_s, u"10"_s, u"3"_s, u"0"_s};
    entry->IEdtSCPH->show();
    entry->ApplyBatchChoice(entry->IEdtSCPH);
    // 85 / 3 = 28.3333 and 70 / 3 = 23.3333 for one dose, rounded to four places.
    EXPECT_EQ(line(u"LSDJ00"_s).toDouble(), 28.3333);
    EXPECT_EQ(line(u"FPGJDJ"_s).toDouble(), 23.3333);
    EXPECT_EQ(line(u"SCPH00"_s), u"T2401"_s);
    EXPECT_EQ(line(u"YPTHPC"_s), u"2"_s);
    entry->TBtnCancelClick();
}

// Starts the host afresh for both actions against one database and expects the right window, a
// clean exit code and no prompt.
TEST(TrialWriteOffHost, BothActionsOpenTheirWindowsInThePharmacistsHost)
{
    TestDatabase db;
    const struct
    {
        QString action, form;
    } cases[] = {{u"ACT_YF_TKDZF"_s, u"TfrmYF_YPTKCK_ZF"_s}, {u"ACT_YF_TKDZFQR"_s, u"TfrmYF_YPTKCKQR_ZF"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        HostRun run;
        const HostResult result = run.Action(db, c.action);
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_TRUE(result.Opened(c.form)) << result.commands.join(u'\n').toStdString();
        EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
    }
}

} // namespace
