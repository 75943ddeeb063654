// The dispensing runs without a window: what each prescription of a run came to, what reached the
// database, and where the run's boxes went.

#include "YF_MZCFFY_RunSuite.h"
#include "uDispensingRun.h"
#include "uOutpatientDispensing.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Records what the run asked of the window.
class RecordingRunView : public TDispensingRunView
{
public:
    void ListAgain(const QString& kind) override { events << u"list "_s + kind; }
    void FocusList() override { events << u"focus"_s; }
    bool CheckerGiven(const QString& mode) override
    {
        events << u"checker "_s + mode;
        return checkerGiven;
    }
    void EachStarts(int count) override { events << u"each "_s + QString::number(count); }
    bool Cancelled(int k) override { return k == cancelAfter; }

    QStringList events;
    bool checkerGiven = true;
    int cancelAfter = 0; // the prescription after which "取消" is pressed; 0 never
};

class DispensingRunClassTest : public DispensingRunSuite
{
protected:
    void SetUp() override
    {
        DispensingRunSuite::SetUp();
        RemoveDemoPrescriptions();
        SetStock(1001, 4800);
        SetStock(1002, 4800);
    }

    TOutpatientRunSettings Settings() const
    {
        TOutpatientRunSettings s;
        s.Read();
        s.patientId = u"50001"_s;
        s.accountPatientId = u"50001"_s;
        s.identifiedByCard = true;
        s.preparerNo = u"1002"_s;
        s.queueMode = 0;
        return s;
    }
    QList<TRxResult> RunOutpatient(const QStringList& numbers, const TOutpatientRunSettings& settings)
    {
        TOutpatientDispensingRun run(settings, numbers, runPrompts, view);
        return run.Run();
    }
    static QString Outcomes(const QList<TRxResult>& results)
    {
        QStringList texts;
        for (const TRxResult& r : results) {
            static const char* names[] = {"not reached", "dispensed", "refused", "stopped"};
            texts << r.no + u" "_s + QString::fromLatin1(names[int(r.outcome)]);
        }
        return texts.join(u", "_s);
    }
    QStringList RunShown() const
    {
        QStringList texts;
        for (const auto& shown : runPrompts.Log())
            texts << shown.request.text;
        return texts;
    }
    QString State(const QString& no) const { return RxValue(no, u"CFZT00"_sql); }
    static void FailingTrigger(const Sql& table, const Sql& when)
    {
        testDb->Exec(u"create or replace function run_class_fails() returns trigger language plpgsql as $$ "
                     "begin raise exception 'run_class_fails:写入失败!*'; end $$"_sql);
        testDb->Exec(u"create trigger run_class_fails before insert or update on "_sql + table
            + u" for each row when ("_sql + when + u") execute function run_class_fails()"_sql);
    }

    ScriptedPrompter runPrompts; // the run's own service; the suite's prompter stays the module's
    RecordingRunView view;
};

// Each prescription of a run answers for itself: a refusal by the dispensing is rolled back and the run goes
// on, a failure before the dispensing ends the run there, a cancel leaves the rest untouched.
TEST_F(DispensingRunClassTest, EachPrescriptionAnswersWhatHappenedToIt)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        int cancelAfter;
        QString outcomes;
        QString states;
        QString shownPart; // a part of a box the run showed, empty for none
    };
    const QList<Case> cases {
        {"all dispensed", [] {}, 0, u"RC1 dispensed, RC2 dispensed, RC3 dispensed"_s, u"222"_s, {}},
        {"the second refused by the dispensing: the third still dispensed", [this] { SetStock(1002, 0); }, 0,
            u"RC1 dispensed, RC2 refused, RC3 dispensed"_s, u"212"_s, u"库存不足"_s},
        {"the second's header write fails: the run ends with it",
            [] { FailingTrigger(u"YF_MZCF00"_sql, u"new.CFLSH0 = 'RC2' and new.KFPC00 is not null"_sql); }, 0,
            u"RC1 dispensed, RC2 stopped, RC3 not reached"_s, u"211"_s, u"已发药1张处方,处方RC2发药失败:写入失败!"_s},
        {"cancelled after the first", [] {}, 1, u"RC1 dispensed, RC2 not reached, RC3 not reached"_s, u"211"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveDemoPrescriptions();
        SetStock(1001, 4800);
        SetStock(1002, 4800);
        AddRx({.no = u"RC1"_s});
        Rx second {.no = u"RC2"_s};
        second.lines = {Line {.drug = 1002}};
        AddRx(second);
        AddRx({.no = u"RC3"_s});
        c.arrange();
        runPrompts.Reset();
        view = RecordingRunView {};
        view.cancelAfter = c.cancelAfter;

        const QList<TRxResult> results = RunOutpatient({u"RC1"_s, u"RC2"_s, u"RC3"_s}, Settings());

        EXPECT_EQ(Outcomes(results), c.outcomes);
        EXPECT_EQ(State(u"RC1"_s) + State(u"RC2"_s) + State(u"RC3"_s), c.states);
        const QString shown = RunShown().join(u"|"_s);
        if (c.shownPart.isEmpty())
            EXPECT_TRUE(RunShown().isEmpty()) << shown.toStdString();
        else
            EXPECT_TRUE(shown.contains(c.shownPart)) << shown.toStdString();
        for (const TRxResult& r : results)
            EXPECT_EQ(r.reason.isEmpty(), r.outcome != TRxOutcome::Refused && r.outcome != TRxOutcome::Stopped)
                << r.no.toStdString();
        // Whatever happened, the patient's list is read again once, and no transaction stays open.
        EXPECT_EQ(view.events.filter(u"list"_s), QStringList {u"list 0"_s});
        EXPECT_FALSE(connection->InTransaction());
        testDb->Exec(u"drop trigger if exists run_class_fails on YF_MZCF00"_sql);
    }
}

// A check that fails ends the run before anything is written, in the run's own prompt service; the
// module's service is the same one after the run as before it.
TEST_F(DispensingRunClassTest, AFailedCheckWritesNothingAndAsksOnlyTheRunsService)
{
    AddRx({.no = u"RC4"_s});
    AddRx({.no = u"RC5"_s, .state = u"2"_s});

    const QList<TRxResult> results = RunOutpatient({u"RC4"_s, u"RC5"_s}, Settings());

    EXPECT_EQ(Outcomes(results), u"RC4 not reached, RC5 not reached"_s);
    EXPECT_EQ(RunShown(), QStringList {u"已发药处方无法再发药!"_s});
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(&Prompt(), &prompter);
    EXPECT_EQ(RxValue(u"RC4"_s, u"CFZT00 || nvl(to_char(KFPC00), '-')"_sql), u"1-"_s);
    EXPECT_TRUE(view.events.isEmpty()) << view.events.join(u"|"_s).toStdString();
}

// The checker: the signed-in one while YF_CFFYSFSH is "Y", the typed one while it is "M" (asked for after
// the dispenser), none otherwise; a missing typed checker ends the run with nothing written.
TEST_F(DispensingRunClassTest, TheCheckerGivenIsWrittenByTheMode)
{
    struct Case
    {
        const char* mode;
        bool given;
        QString written; // CFZT00 / FHR000
    };
    const QList<Case> cases {
        {"Y", true, u"2/1003"_s},
        {"M", true, u"2/1003"_s},
        {"M", false, u"1/-"_s},
        {"N", true, u"2/-"_s},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString no = u"RCK"_s + QString::number(++n);
        SCOPED_TRACE(no.toStdString() + " " + c.mode);
        AddRx({.no = no});
        view = RecordingRunView {};
        view.checkerGiven = c.given;
        TOutpatientRunSettings s = Settings();
        s.checkerMode = QString::fromLatin1(c.mode);
        s.checkerNo = u"1003"_s;

        RunOutpatient({no}, s);

        EXPECT_EQ(RxValue(no, u"CFZT00 || '/' || nvl(to_char(FHR000), '-')"_sql), c.written);
        EXPECT_EQ(view.events.first(), u"checker "_s + QString::fromLatin1(c.mode));
    }
}

// The narcotic run: the narcotic number goes with the first prescription dispensed only, the checker with
// each, and the identity number to the patient; every prescription says it was dispensed.
TEST_F(DispensingRunClassTest, TheNarcoticRunGivesTheNarcoticNumberToTheFirstOnly)
{
    AddRx({.no = u"RCN1"_s});
    AddRx({.no = u"RCN2"_s});
    TNarcoticRunSettings s;
    s.patientId = u"50001"_s;
    s.identityPatientId = u"50001"_s;
    s.site = u"24"_s;
    s.checkerNo = u"1003"_s;
    s.narcoticNo = u"MZ-7"_s;
    s.identityNo = u"110101198005150011"_s;
    s.dispenser = 1001;
    s.preparerNo = u"1002"_s;
    s.registrations = {u"60001"_s};
    // Nothing is answered: "是否打印处方?" is left unanswered, so nothing is printed.
    TNarcoticDispensingRun run(s, {u"RCN1"_s, u"RCN2"_s}, runPrompts);

    const QList<TRxResult> results = run.Run();

    EXPECT_EQ(Outcomes(results), u"RCN1 dispensed, RCN2 dispensed"_s);
    EXPECT_EQ(RunShown(), (QStringList {u"发药成功!"_s, u"是否打印处方?"_s, u"发药成功!"_s, u"是否打印处方?"_s}));
    const QList<std::pair<QString, QString>> expected {{u"RCN1"_s, u"2/1003/MZ-7"_s}, {u"RCN2"_s, u"2/1003/-"_s}};
    for (const auto& [no, written] : expected) {
        EXPECT_EQ(RxValue(no, u"CFZT00 || '/' || FHR000 || '/' || nvl(DMCFBH, '-')"_sql), written);
        EXPECT_EQ(RxValue(no, u"KFPC00"_sql), run.Batch());
    }
    EXPECT_EQ(testDb->Scalar(u"select BRZJBH from BM_BRXXB0 where BRID00 = 50001"_sql), s.identityNo);
    EXPECT_FALSE(connection->InTransaction());
}

// The header write both runs share: the batch always, the checker whenever one is given (even an empty
// one, which clears it), the narcotic number only when there is one.
TEST(DispensingHeaderUpdateTest, WritesTheCheckerAndTheNarcoticNumberOnlyWhenGiven)
{
    struct Case
    {
        std::optional<QString> checker;
        QString narcoticNo;
        QString sql;
        QStringList params;
    };
    const QList<Case> cases {
        {std::nullopt, {}, u"UPDATE YF_MZCF00 SET KFPC00=:KFPC00 WHERE CFLSH0=:CFLSH0 "_s, {u"CFLSH0"_s, u"KFPC00"_s}},
        {u""_s, {}, u"UPDATE YF_MZCF00 SET KFPC00=:KFPC00,FHR000=:FHR000 WHERE CFLSH0=:CFLSH0 "_s,
            {u"CFLSH0"_s, u"FHR000"_s, u"KFPC00"_s}},
        {u"1003"_s, u"MZ-7"_s,
            u"UPDATE YF_MZCF00 SET KFPC00=:KFPC00,FHR000=:FHR000,DMCFBH=:DMCFBH WHERE CFLSH0=:CFLSH0 "_s,
            {u"CFLSH0"_s, u"DMCFBH"_s, u"FHR000"_s, u"KFPC00"_s}},
        {std::nullopt, u"MZ-7"_s, u"UPDATE YF_MZCF00 SET KFPC00=:KFPC00,DMCFBH=:DMCFBH WHERE CFLSH0=:CFLSH0 "_s,
            {u"CFLSH0"_s, u"DMCFBH"_s, u"KFPC00"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const TStatement header = DispensingHeaderUpdate(u"RX1"_s, u"77"_s, c.checker, c.narcoticNo);
        EXPECT_EQ(header.sql.Text(), c.sql);
        EXPECT_EQ(header.params.keys(), c.params);
        EXPECT_EQ(
            header.params.value(u"CFLSH0"_s).toString() + header.params.value(u"KFPC00"_s).toString(), u"RX177"_s);
        if (c.checker) {
            EXPECT_EQ(header.params.value(u"FHR000"_s).toString(), *c.checker);
        }
    }
}

} // namespace
