// The pricing save and delete as a service: header and cached lines in one transaction, a prescription
// processed meanwhile refused, a window's refusing step or a database error leaving nothing written, all seen
// from another workstation.

#include "DbSuite.h"
#include "PricingFaults.h"
#include "uPrescriptionPricing.h"

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Runs the pricing save and delete against a real database through one cached query of
// prescription lines. Each test enters or opens a prescription, changes lines in the cache, fills
// a TPricingSave and hands both to SavePricedPrescription, or calls DeletePricedPrescription with
// just the tables and number. Results are then read through testDb rather than the saving
// connection, so uncommitted work does not show. The tables description, the write statements and
// the query are shared by the helpers and rebuilt for each test.
class PrescriptionPricingTest : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // A condition fragment, hence the leading "and". Only state '0' counts as unprocessed; the
        // tests use both '1' and '2' as processed states.
        tables.Unprocessed = u" and CFZT00 = '0'"_sql;
        tables.Fields = {u"CFLSH0"_s, u"YPNM00"_s, u"YPMC00"_s, u"ZHL000"_s, u"LSDJ00"_s, u"YPZSL0"_s};
        writes = PricedLineWrites(tables);
        // Selects the line key CFID00 besides the six columns named in tables.Fields. The order by
        // key makes First() land on the oldest line.
        lines = std::make_unique<Query>(
            u"select CFID00, CFLSH0, YPNM00, YPMC00, ZHL000, LSDJ00, YPZSL0 from YF_MZCFMX where CFLSH0 = :CFLSH0 "
            "order by CFID00"_sql);
        lines->SetUpdateObject(&writes);
        // Post only changes the cache; nothing reaches the table until the save writes it, and
        // UpdatesPending tells whether changes still wait.
        lines->SetCachedUpdates(true);
    }
    void TearDown() override
    {
        // The query holds the address of writes, so it must go first; it is also released before
        // the base fixture is torn down.
        lines.reset();
        DbSuite::TearDown();
    }
    // An entered prescription of pharmacy 401 in the state, one line of 2 boxes at 12.00.
    void Entered(const QString& no, const QString& state)
    {
        testDb->Exec(u"insert into YF_MZCF00 (CFLSH0, YFBMBH, CFZT00, BRXM00, CFZJE0, CFSRBZ) "
                     "values (:NO, 401, :ZT, '陈二', 24.00, '1')"_sql,
            {{u"NO"_s, no}, {u"ZT"_s, state}});
        testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, ZHL000, LSDJ00, YPZSL0) "
                     "values (nextval('SQ_YS_CFMX00_CFID00'), :NO, 1001, '阿莫西林胶囊', 24, 12, 2)"_sql,
            {{u"NO"_s, no}});
    }
    void Open(const QString& no)
    {
        lines->ParamByName(u"CFLSH0"_s).SetAsString(no);
        lines->Open();
    }
    // The line is posted to the cache only, and CFID00 is not filled in here.
    void AddLine(const QString& no, double quantity)
    {
        lines->Append();
        lines->FieldByName(u"CFLSH0"_s).SetAsString(no);
        lines->FieldByName(u"YPNM00"_s).SetAsString(u"1001"_s);
        lines->FieldByName(u"YPMC00"_s).SetAsString(u"阿莫西林胶囊"_s);
        lines->FieldByName(u"ZHL000"_s).SetAsFloat(24);
        lines->FieldByName(u"LSDJ00"_s).SetAsFloat(12);
        lines->FieldByName(u"YPZSL0"_s).SetAsString(QString::number(quantity));
        lines->Post();
    }
    void ChangeQuantity(double quantity)
    {
        lines->First();
        lines->Edit();
        lines->FieldByName(u"YPZSL0"_s).SetAsString(QString::number(quantity));
        lines->Post();
    }
    // The header total is a fixed 36.00, which fits 3 boxes at 12.00. A prescription from Entered
    // has 24.00, so a total still at 24.00 shows that the header was not written. Edit mode is 1
    // for a new prescription and 2 for a loaded one.
    TPricingSave Save(const QString& no, int editMode) const
    {
        TPricingSave save;
        save.Tables = tables;
        save.EditMode = editMode;
        save.Number = no;
        save.Header.Values
            = {{u"CFLSH0"_s, no}, {u"YFBMBH"_s, 401}, {u"BRXM00"_s, u"陈二"_s}, {u"CFZJE0"_s, u"36.00"_s}};
        return save;
    }
    // What another workstation sees: header state and total, then the lines' quantities.
    QString Seen(const QString& no) const
    {
        // A missing header or missing lines give '-', so a prescription that is gone reads "- /
        // -". One from Entered in state '0' reads "0 24.00 1 / 2".
        return testDb->Scalar(u"select coalesce((select CFZT00 || ' ' || CFZJE0 || ' ' || CFSRBZ from YF_MZCF00 "
                              "where CFLSH0 = :NO), '-') || ' / ' || coalesce((select string_agg(YPZSL0::text, ',' "
                              "order by CFID00) from YF_MZCFMX where CFLSH0 = :NO), '-')"_sql,
            {{u"NO"_s, no}});
    }

    TPricingTables tables;
    UpdateSQL writes;
    std::unique_ptr<Query> lines;
};

TEST_F(PrescriptionPricingTest, ANewPrescriptionIsEnteredWithItsLinesAndTheLinesMarkedSaved)
{
    // No such prescription exists yet, so the query opens empty and the line below is an insert.
    Open(u"0000007101"_s);
    AddLine(u"0000007101"_s, 3);
    TPricingSave save = Save(u"0000007101"_s, 1);
    save.Header.InsertOnly = {{u"GHKS00"_s, 102}};
    int steps = 0;
    // The comma operator counts the call, then returns an empty refusal, which lets the save go
    // on.
    save.BeforeHeader = [&] { return ++steps, TPricingRefusal {}; };
    save.AfterLines = [&] { return ++steps, TPricingRefusal {}; };

    const TPricingOutcome out = SavePricedPrescription(save, *lines);

    EXPECT_EQ(out.Result, TPricingOutcome::Done) << out.Detail.toStdString();
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(Seen(u"0000007101"_s), u"0 36.00 1 / 3"_s);
    EXPECT_EQ(testDb->Scalar(u"select GHKS00 from YF_MZCF00 where CFLSH0 = '0000007101'"_sql), u"102"_s);
    EXPECT_FALSE(lines->UpdatesPending());
}

struct Refusal
{
    const char* name;
    QString state; // of the loaded prescription
    bool stepRefuses; // the window's step after the lines refuses
    bool linesRefused; // the database refuses the line writes
    TPricingOutcome::Kind result;
};

class PrescriptionPricingRefusalTest : public PrescriptionPricingTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(PrescriptionPricingRefusalTest, WritesNothingAndKeepsTheLinesToBeSavedAgain)
{
    const Refusal& c = GetParam();
    // Static, so the cases run in one process get numbers of their own: 0000007201, 0000007202 and
    // so on.
    static int next = 7200;
    const QString no = u"000000"_s + QString::number(++next);
    Entered(no, c.state);
    const QString before = Seen(no);
    Open(no);
    ChangeQuantity(5);
    TPricingSave save = Save(no, 2);
    // This step runs after the line writes, so its refusal must undo writes already made in the
    // transaction.
    save.AfterLines = [&] {
        return c.stepRefuses ? TPricingRefusal {TPricingRefusal::Error, u"错误"_s, u"not after pricing"_s}
                             : TPricingRefusal {};
    };
    // Set up only after Entered, whose own line insert the trigger would refuse as well. It lives
    // to the end of the test, and dropping the trigger needs a lock on the table that a
    // transaction left open by the save could block.
    std::optional<LinesRefusedByDatabase> refused;
    if (c.linesRefused)
        refused.emplace(*testDb);

    const TPricingOutcome out = SavePricedPrescription(save, *lines);

    EXPECT_EQ(out.Result, c.result);
    EXPECT_EQ(out.Refusal.Detail, c.stepRefuses ? u"not after pricing"_s : QString());
    // Compared in both directions: the database's message must appear when the lines are refused
    // and must be absent in the other cases.
    EXPECT_EQ(out.Detail.contains(u"prescription lines refused"_s), c.linesRefused) << out.Detail.toStdString();
    EXPECT_EQ(Seen(no), before);
    EXPECT_TRUE(lines->UpdatesPending());
    EXPECT_FALSE(connection->InTransaction());
}

// The cases stop the save at different points: the state check, the window's step, and the line
// write itself. The last argument turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Save, PrescriptionPricingRefusalTest,
    ::testing::Values(Refusal {"ChargedMeanwhile", u"1"_s, false, false, TPricingOutcome::Processed},
        Refusal {"StepAfterTheLinesRefuses", u"0"_s, true, false, TPricingOutcome::Stopped},
        Refusal {"DatabaseRefusesTheLines", u"0"_s, false, true, TPricingOutcome::Failed}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

TEST_F(PrescriptionPricingTest, ALoadedPrescriptionSavedWithoutLinesGoesWhileUnprocessed)
{
    Entered(u"0000007301"_s, u"0"_s);
    Entered(u"0000007302"_s, u"1"_s);
    const QList<std::pair<QString, TPricingOutcome::Kind>> cases
        = {{u"0000007301"_s, TPricingOutcome::Emptied}, {u"0000007302"_s, TPricingOutcome::Processed}};
    for (const auto& [no, result] : cases) {
        lines->Close();
        Open(no);
        // Removes the only line, so the save finds none left. For the unprocessed prescription the
        // header goes too; the charged one keeps both header and line.
        lines->Delete();
        EXPECT_EQ(SavePricedPrescription(Save(no, 2), *lines).Result, result) << no.toStdString();
    }

    EXPECT_EQ(Seen(u"0000007301"_s), u"- / -"_s);
    EXPECT_EQ(Seen(u"0000007302"_s), u"1 24.00 1 / 2"_s);
}

TEST_F(PrescriptionPricingTest, TheIdentityNumberGoesToThePatientWithTheHeader)
{
    const QString before = testDb->Scalar(u"select coalesce(BRZJBH, '-') from BM_BRXXB0 where BRID00 = 50002"_sql);
    Open(u"0000007401"_s);
    AddLine(u"0000007401"_s, 1);
    TPricingSave save = Save(u"0000007401"_s, 1);
    save.Header.PatientId = u"50002"_s;
    save.Header.IdentityNumber = u"110101199208200021"_s;
    Entered(u"0000007402"_s, u"1"_s);
    TPricingSave refused = Save(u"0000007402"_s, 2);
    // Copies the patient along with the header, so the refused save aims at the same patient and
    // differs in number and identity number. Had it written anything there, 999 would show at the
    // end.
    refused.Header = save.Header;
    refused.Header.Values.insert(u"CFLSH0"_s, u"0000007402"_s);
    refused.Header.IdentityNumber = u"999"_s;

    EXPECT_EQ(SavePricedPrescription(save, *lines).Result, TPricingOutcome::Done);
    lines->Close();
    Open(u"0000007402"_s);
    ChangeQuantity(1);
    EXPECT_EQ(SavePricedPrescription(refused, *lines).Result, TPricingOutcome::Processed);

    // Guards the check below: the number was not on the patient beforehand, so it must come from
    // the first save.
    EXPECT_NE(before, u"110101199208200021"_s);
    EXPECT_EQ(testDb->Scalar(u"select BRZJLX || ' ' || BRZJBH from BM_BRXXB0 where BRID00 = 50002"_sql),
        u"身份证 110101199208200021"_s);
}

TEST_F(PrescriptionPricingTest, ADeleteTakesAnUnprocessedPrescriptionWithItsStepOnly)
{
    Entered(u"0000007501"_s, u"0"_s);
    Entered(u"0000007502"_s, u"0"_s);
    Entered(u"0000007503"_s, u"2"_s);
    int steps = 0;
    const auto counted = [&] { return ++steps, TPricingRefusal {}; };

    EXPECT_EQ(DeletePricedPrescription(tables, u"0000007501"_s, counted).Result, TPricingOutcome::Done);
    const TPricingOutcome refused = DeletePricedPrescription(tables, u"0000007502"_s, [] {
        return TPricingRefusal {TPricingRefusal::Message, u"删除中医辩证论治费不能成功！"_s, {}};
    });
    EXPECT_EQ(refused.Result, TPricingOutcome::Stopped);
    EXPECT_EQ(refused.Refusal.Text, u"删除中医辩证论治费不能成功！"_s);
    EXPECT_EQ(DeletePricedPrescription(tables, u"0000007503"_s, counted).Result, TPricingOutcome::Processed);

    // Only the first delete ran the counted step. The processed prescription was refused before
    // its step, and the middle delete uses a step of its own.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(Seen(u"0000007501"_s), u"- / -"_s);
    EXPECT_EQ(Seen(u"0000007502"_s), u"0 24.00 1 / 2"_s);
    EXPECT_EQ(Seen(u"0000007503"_s), u"2 24.00 1 / 2"_s);
    EXPECT_FALSE(connection->InTransaction());
}

} // namespace
