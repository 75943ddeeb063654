// The stock-control windows that show a routine's answer: a refusal of the routine reaches the error box the
// window shows for it, with the routine's own reason, never as an empty box or a plain warning.
#include "BorrowingFixture.h"
#include "StockFixture.h"
#include "UnitYF_KSJYGH.h"
#include "UnitYF_KSJYGH_HZ.h"
#include "UnitYF_KSJYQR.h"
#include "uDeptBorrowing.h"

#include <functional>
#include <memory>

namespace {

// Fixture for the single table-driven test below, in which the cases run one after another on one
// database and so must undo what they change. The helpers stand in a public section because the
// case lambdas reach them through a RoutineRefusalBox reference, and C++ refuses protected access
// that way from the class TEST_F derives.
class RoutineRefusalBox : public BorrowingSuite
{
protected:
    void SetUp() override
    {
        BorrowingSuite::SetUp();
        SetPharmacyStock(*testDb, 402, 1001, 240);
        SetPharmacyStock(*testDb, 402, 1002, 200);
        Password(1011, u"pw1011"_s);
        // Only the slips of the cases are open.
        testDb->Exec(u"update YF_YPCKD0 set JYSFGH = 'Y' where CKLXBH = '08'"_sql);
    }
    void TearDown() override
    {
        // The form goes first, while the suite it was built on is still set up.
        window.reset();
        // An ASSERT failing in the loop leaves the test before its own reset of this flag, so it
        // is put back here as well.
        testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '0' where BMBH00 = 402"_sql);
        BorrowingSuite::TearDown();
    }

public:
    using BorrowingSuite::Line;
    using BorrowingSuite::SysParam;
    using DbSuite::prompter;

    // The fixture owns the form; the pointer returned is good until window is reset. Pending
    // events are processed so that the form has finished showing before a case touches its
    // queries.
    template <typename Form> Form* Open()
    {
        auto* form = CreateForm<Form>();
        window.reset(form);
        form->show();
        QCoreApplication::processEvents();
        return form;
    }
    // A reviewed slip of 内科 waiting for its receiver, one box of 1001.
    void Reviewed(const QString& no, int line)
    {
        Slip(no, u"0"_s, 201, 2002, true);
        // The line number doubles as the key YPCKPC, by which Borrowed and the cases find the line
        // again.
        Line(line, no, 1001, 1);
    }
    // The slip confirmed today, its stock booked out, with 1001 (two boxes) and 1002 (one box) still out.
    void Borrowed(const QString& no, int first)
    {
        // Takes up two line keys, first and first + 1, which is why the cases number their slips
        // two apart: 997502 also uses 997503, and the next slip starts at 997504.
        Reviewed(no, first);
        // The quantity has to be raised before the confirmation below, which books out what the
        // lines say at that moment.
        testDb->Exec(u"update YF_YPCKMX set CKSL00 = 2, JYSYSL = 2 where YPCKPC = :K"_sql, {{u"K"_s, first}});
        Line(first + 1, no, 1002, 1);
        EXPECT_EQ(ConfirmBorrowSlip({no, 2002, false, 1011, 402}).Result, TBorrowOutcome::Done);
    }
    // With this flag at '3' the routines refuse both issue and return slips. Call it after
    // Borrowed, whose own confirmation would be refused too.
    void Counting() { testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '3' where BMBH00 = 402"_sql); }
    // Static, because the captureless lambdas call it without a fixture object. It makes the row
    // current that the window's next action works on.
    static void Current(Query* list, const QString& field, const QVariant& key)
    {
        EXPECT_TRUE(list->Locate(field, {key})) << key.toString().toStdString();
    }

    std::unique_ptr<QWidget> window;
};

TEST_F(RoutineRefusalBox, EachWindowShowsTheRoutinesReasonInItsErrorBox)
{
    const struct
    {
        const char* window;
        // Opens the window, makes the routine refuse and answers the reason the error box shows.
        std::function<QString(RoutineRefusalBox&)> refuse;
    } cases[] = {
        {"借药确认",
            [](RoutineRefusalBox& t) -> QString {
                t.SysParam(u"YF_SFXYLYRSFYZ"_s, u"N"_s);
                t.Reviewed(u"9900007501"_s, 997501);
                auto* form = t.Open<TfrmYF_KSJYQR>();
                form->InitMode(u"科室借药确认"_s);
                Current(form->QueryYPCKD0, u"CKDH00"_s, u"9900007501"_s);
                t.Counting();
                form->TBtnConfirmClick();
                return u"药房正在盘点,不能确认出库单!"_s;
            }},
        {"借药归还, a line restocked",
            [](RoutineRefusalBox& t) -> QString {
                t.SysParam(u"YF_KSJYSFZJKC"_s, u"1"_s);
                t.Borrowed(u"9900007502"_s, 997502);
                auto* form = t.Open<TfrmYF_KSJYGH>();
                // Stands in for the quantity question: one of the two boxes out is to come back.
                form->AskQuantity = [](const QString&, const QString&) { return u"1"_s; };
                Current(form->QueryYPCKD0, u"CKDH00"_s, u"9900007502"_s);
                Current(form->QueryYPCKMX, u"YPCKPC"_s, 997502);
                t.Counting();
                form->LineDoubleClick();
                return u"药房正在盘点,不能确认入库单!"_s;
            }},
        {"借药归还, the whole slip restocked",
            [](RoutineRefusalBox& t) -> QString {
                t.SysParam(u"YF_KSJYSFZJKC"_s, u"1"_s);
                t.Borrowed(u"9900007504"_s, 997504);
                auto* form = t.Open<TfrmYF_KSJYGH>();
                Current(form->QueryYPCKD0, u"CKDH00"_s, u"9900007504"_s);
                // Marks the slip in the window's own list, as a user would, so that the
                // confirmation takes the whole slip and not a single line.
                form->QueryYPCKD0->Edit();
                form->QueryYPCKD0->FieldByName(u"XZ0000"_s).SetAsString(u"Y"_s);
                form->QueryYPCKD0->Post();
                t.Counting();
                t.prompter.PushButton(PromptButton::Yes);
                // The second answer must carry the password that SetUp gave to 1011, or the
                // sign-in would fail before the routine is reached.
                t.prompter.Push({PromptButton::Ok, u"ZY01"_s, -1, u"pw1011"_s});
                form->TBtnConfirmClick();
                return u"药房正在盘点,不能确认入库单!"_s;
            }},
        {"借药转出库单, the slip given back meanwhile",
            [](RoutineRefusalBox& t) -> QString {
                t.Borrowed(u"9900007506"_s, 997506);
                auto* form = t.Open<TfrmYF_KSJYGH>();
                Current(form->QueryYPCKD0, u"CKDH00"_s, u"9900007506"_s);
                // Changed behind the open window, whose list still shows the slip as out, so the
                // refusal has to come from the routine's own look at the database.
                t.testDb->Exec(u"update YF_YPCKD0 set JYSFGH = 'Y' where CKDH00 = '9900007506'"_sql);
                form->TBtnConvertClick();
                // Here the window puts its own sentence and a line break before the routine's
                // reason, and both are expected.
                return u"转出库单操作失败！\r\n借药单9900007506未确认或已归还,不能转出库!"_s;
            }},
        {"借药归还汇总",
            [](RoutineRefusalBox& t) -> QString {
                t.Borrowed(u"9900007508"_s, 997508);
                auto* form = t.Open<TfrmYF_KSJYGH_HZ>();
                t.Counting();
                t.prompter.PushButton(PromptButton::Yes);
                form->TBtnConfirmClick();
                return u"药房正在盘点,不能确认入库单!"_s;
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        // Clears answers and log, so the last entry checked below belongs to this case.
        prompter.Reset();
        const QString reason = c.refuse(*this);
        // Fatal on purpose: back() on an empty log would be undefined.
        ASSERT_FALSE(prompter.Log().empty());
        // Questions asked on the way are logged too; the refusal is the last box shown.
        const PromptRequest& box = prompter.Log().back().request;
        EXPECT_EQ(box.kind, PromptKind::Error) << box.text.toStdString();
        EXPECT_EQ(box.text.trimmed(), reason);
        // A refusal must not leave the connection inside the routine's transaction.
        EXPECT_FALSE(connection->InTransaction());
        window.reset();
        testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '0' where BMBH00 = 402"_sql);
        // Both parameters go back after each round, whichever one the case changed, so the order
        // of the cases does not matter.
        SysParam(u"YF_SFXYLYRSFYZ"_s, u"Y"_s);
        SysParam(u"YF_KSJYSFZJKC"_s, u"0"_s);
    }
}

} // namespace
