// The compounding confirmation of decoction prescriptions: which prescriptions wait for it in the period,
// the marks, the stamp on the records (not on a received one, not on an inpatient one), and the message.

#include "DecoctionPrintSuite.h"
#include "UnitYF_ZYPFQR.h"

#include <QDateEdit>
#include <QTimeEdit>
#include <QToolButton>

namespace {

class CompoundingConfirmTest : public DecoctionPrintSuite
{
protected:
    // The window over today 10:00:00 to 11:00:00.
    TfrmYF_ZYPFQR* OpenConfirmation()
    {
        auto* form = CreateForm<TfrmYF_ZYPFQR>();
        form->show();
        QCoreApplication::processEvents();
        Period(form, QDate::currentDate(), QTime(10, 0), QDate::currentDate(), QTime(11, 0));
        return form;
    }
    static void Period(TfrmYF_ZYPFQR* form, QDate startDay, QTime start, QDate endDay, QTime end)
    {
        form->StartDate->setDate(startDay);
        form->StartTime->setTime(start);
        form->EndDate->setDate(endDay);
        form->EndTime->setTime(end);
        form->BtnRefresh->click();
    }
    static QStringList Listed(TfrmYF_ZYPFQR* form)
    {
        QStringList listed;
        Query* list = form->QueryMZCF;
        const int field = list->FieldIndex(u"CFLSH0"_s);
        for (int r = 0; list->Active() && r < list->RecordCount(); ++r)
            listed << list->AsStringAt(r, field);
        return listed;
    }
    static void MarkRow(TfrmYF_ZYPFQR* form, const QString& no)
    {
        Query* list = form->QueryMZCF;
        ASSERT_TRUE(list->Locate(u"CFLSH0"_s, {no}));
        list->Edit();
        list->FieldByName(u"FLAG00"_s).SetAsString(u"1"_s);
        list->Post();
    }
    QString Stamp(int jydh) const
    {
        return testDb->Scalar(u"select PFRQ00 || ' ' || nvl(PFSJ00, '-') || ' ' || nvl(to_char(PFCZY0), '-')"
                              " from YF_JYXXB0 where JYDH00 = :J"_sql,
            {{u"J"_s, jydh}});
    }
    // A printed prescription waiting for its confirmation, dispensed at the time given.
    void Waiting(const QString& no, int jydh, const QString& at = u"10:10:00"_s, const QString& pickUp = u"15:00:00"_s)
    {
        Prescription({.no = no, .dispensedAt = at, .printed = true});
        DecoctionRecord({.jydh = jydh, .no = no, .pickUpAt = pickUp});
    }
};

TEST_F(CompoundingConfirmTest, TheListHoldsPrintedDispensedDecoctionPrescriptionsWaitingInThePeriod)
{
    Waiting(u"9900000001"_s, 8101, u"10:10:00"_s, u"16:00:00"_s);
    Waiting(u"9900000002"_s, 8102, u"10:59:59"_s, u"08:00:00"_s);
    Prescription({.no = u"9900000003"_s}); // not printed yet
    DecoctionRecord({.jydh = 8103, .no = u"9900000003"_s});
    Waiting(u"9900000004"_s, 8104, u"09:59:59"_s); // before the period
    Waiting(u"9900000005"_s, 8105, u"11:00:01"_s); // after it
    Prescription({.no = u"9900000006"_s, .printed = true}); // compounded already
    DecoctionRecord({.jydh = 8106, .no = u"9900000006"_s, .compounded = true});
    Prescription({.no = u"9900000007"_s, .printed = true}); // cancelled
    DecoctionRecord({.jydh = 8107, .no = u"9900000007"_s, .cancelled = true});
    Prescription({.no = u"9900000008"_s, .printed = true}); // no decoction record
    Prescription({.no = u"9900000009"_s, .printed = true, .state = u"1"_s});
    DecoctionRecord({.jydh = 8109, .no = u"9900000009"_s});
    Prescription({.no = u"9900000010"_s, .printed = true, .pharmacy = 401});
    DecoctionRecord({.jydh = 8110, .no = u"9900000010"_s});
    Prescription({.no = u"9900000011"_s, .printed = true, .doses = 0});
    DecoctionRecord({.jydh = 8111, .no = u"9900000011"_s});
    // A received record still waits for its confirmation here.
    Prescription({.no = u"9900000012"_s, .printed = true});
    DecoctionRecord({.jydh = 8112, .no = u"9900000012"_s, .received = true, .pickUpAt = u"17:00:00"_s});

    TfrmYF_ZYPFQR* form = OpenConfirmation();
    // Newest charge first, then by pick-up time.
    EXPECT_EQ(Listed(form), (QStringList {u"9900000002"_s, u"9900000001"_s, u"9900000012"_s}));
    EXPECT_EQ(form->QueryMZCF->FieldByName(u"FLAG00"_s).AsString(), u"0"_s);
    EXPECT_EQ(form->QueryMZCF->FieldByName(u"BS0000"_s).AsString(), u"6"_s);
    // The lines of the current one: the return line in red, the amount rounded.
    ASSERT_EQ(form->QueryCFMX->RecordCount(), 2);
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"C_YPJE"_s).AsString(), u"21"_s);
    const int returnLine = form->QueryCFMX->FieldByName(u"CXBZ00"_s).AsString() == u"-"_s ? 0 : 1;
    EXPECT_EQ(form->DBGridEh1->CellTextColor(returnLine, 0), QColor(Qt::red));
    EXPECT_NE(form->DBGridEh1->CellTextColor(1 - returnLine, 0), QColor(Qt::red));

    // Reversed dates are swapped, the times stay: today 11:00 to yesterday 10:05 is yesterday 11:00 to
    // today 10:05.
    Period(form, QDate::currentDate(), QTime(11, 0), QDate::currentDate().addDays(-1), QTime(10, 5));
    EXPECT_EQ(Listed(form), QStringList {u"9900000004"_s});
}

TEST_F(CompoundingConfirmTest, ConfirmingStampsTheMarkedRecordsAndCountsThem)
{
    Waiting(u"9900000001"_s, 8201, u"10:10:00"_s, u"08:00:00"_s);
    Waiting(u"9900000002"_s, 8202, u"10:10:00"_s, u"09:00:00"_s);
    Waiting(u"9900000003"_s, 8203, u"10:10:00"_s, u"10:00:00"_s);
    // An inpatient order whose id is the same number.
    DecoctionRecord({.jydh = 8204, .no = u"9900000001"_s, .kind = u"1"_s});
    TfrmYF_ZYPFQR* form = OpenConfirmation();
    ASSERT_EQ(Listed(form), (QStringList {u"9900000001"_s, u"9900000002"_s, u"9900000003"_s}));
    MarkRow(form, u"9900000001"_s);
    MarkRow(form, u"9900000002"_s);
    form->btnConfirm->click();

    const QString stamped = Today() + u" 10:20:30 1011"_s;
    EXPECT_EQ(Stamp(8201), stamped);
    EXPECT_EQ(Stamp(8202), stamped);
    EXPECT_EQ(Stamp(8203), u"20991231 - -"_s);
    EXPECT_EQ(Stamp(8204), u"20991231 - -"_s);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.text, u"处方：9900000001,9900000002总共2张处方 已经配药确认!"_s);
    // Reloaded: the confirmed ones are gone.
    EXPECT_EQ(Listed(form), QStringList {u"9900000003"_s});

    // Received by the decoction room after it was listed: left alone, and the message says so instead of
    // counting it confirmed.
    testDb->Exec(u"update YF_JYXXB0 set LYRQ00 = :D where JYDH00 = 8203"_sql, {{u"D"_s, Today()}});
    prompter.Reset();
    MarkRow(form, u"9900000003"_s);
    form->btnConfirm->click();
    EXPECT_EQ(Stamp(8203), u"20991231 - -"_s);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.text, u"处方：9900000003已交接煎药室,未配药确认!"_s);

    // One of two received meanwhile: only the other is counted confirmed.
    Waiting(u"9900000004"_s, 8205, u"10:10:00"_s, u"11:00:00"_s);
    form->BtnRefresh->click();
    MarkRow(form, u"9900000003"_s);
    MarkRow(form, u"9900000004"_s);
    prompter.Reset();
    form->btnConfirm->click();
    EXPECT_EQ(Stamp(8205), stamped);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.text,
        u"处方：9900000004总共1张处方 已经配药确认!\n处方：9900000003已交接煎药室,未配药确认!"_s);
}

TEST_F(CompoundingConfirmTest, MarkingAllThenNoneWritesNothing)
{
    Waiting(u"9900000001"_s, 8301);
    Waiting(u"9900000002"_s, 8302);
    TfrmYF_ZYPFQR* form = OpenConfirmation();
    ASSERT_EQ(Listed(form).size(), 2);
    form->ToolButton2->click();
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(form->QueryMZCF->AsStringAt(r, form->QueryMZCF->FieldIndex(u"FLAG00"_s)), u"1"_s);
    form->ToolButton1->click();
    form->btnConfirm->click();
    EXPECT_EQ(Stamp(8301), u"20991231 - -"_s);
    EXPECT_EQ(Stamp(8302), u"20991231 - -"_s);
    EXPECT_TRUE(prompter.Log().empty());
    EXPECT_EQ(Listed(form).size(), 2);
    // An empty list: nothing either.
    Period(form, QDate::currentDate(), QTime(12, 0), QDate::currentDate(), QTime(13, 0));
    form->ToolButton2->click();
    form->btnConfirm->click();
    EXPECT_TRUE(prompter.Log().empty());
}

TEST_F(CompoundingConfirmTest, RowsTakeTheColourOfTheirKindWhereTheSiteAsks)
{
    struct Case
    {
        QString kind;
        QColor coloured;
    };
    const QList<Case> cases {{u"0"_s, QColor(0xFF, 0x00, 0xFF)}, {u"2"_s, QColor(0x00, 0xFF, 0xFF)},
        {u"3"_s, QColor(0x00, 0xFF, 0xFF)}, {u"4"_s, QColor(0xFF, 0xFF, 0xE1)}};
    int n = 1;
    for (const Case& c : cases) {
        const QString no = u"99000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
        Prescription({.no = no, .printed = true, .kind = c.kind});
        DecoctionRecord({.jydh = 8400 + n, .no = no, .pickUpAt = u"0%1:00:00"_s.arg(n)});
        ++n;
    }
    host.SetSysParam(u"YF_BTXZCFSFYYSQF"_s, u"Y"_s);
    LoadSettings();
    TfrmYF_ZYPFQR* form = OpenConfirmation();
    ASSERT_EQ(form->QueryMZCF->RecordCount(), int(cases.size()));
    for (int r = 0; r < int(cases.size()); ++r)
        EXPECT_EQ(form->DBGridEh2->CellBackground(r, 1), cases[r].coloured) << r;
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    host.SetSysParam(u"YF_BTXZCFSFYYSQF"_s, u"N"_s);
    LoadSettings();
    TfrmYF_ZYPFQR* plain = OpenConfirmation();
    for (int r = 0; r < int(cases.size()); ++r)
        EXPECT_NE(plain->DBGridEh2->CellBackground(r, 1), cases[r].coloured) << r;
}

} // namespace
