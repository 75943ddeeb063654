// The windows of the pharmacy's documents that show a routine's answer: a refusal of the routine reaches the
// error box with the routine's own reason, never as an empty box.
#include "StockOutFixture.h"
#include "UnitYF_YPCKD.h"
#include "UnitYF_YPCKQR.h"
#include "UnitYF_YPRKQR.h"
#include "UnitYF_YPTYRKQR.h"

#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// Makes four document windows run into a refusal of their database routine and checks that the
// last prompt is an error box with the routine's own words. Each case puts a document into the
// database, opens its window through Open and moves to the document with Current. It then removes
// a line or calls Counting, so that the click that follows is refused. The case returns the
// expected text, and the loop at the end compares it with the prompter's log. One window lives at
// a time, owned by the fixture.
class RoutineRefusalBox : public StockOutSuite
{
protected:
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, as it works on that fixture's
        // database.
        window.reset();
        // Repeated from the end of the loop, because a failed ASSERT returns from the test before
        // that line and would leave the pharmacy marked as counting.
        testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '0' where BMBH00 = 401"_sql);
        StockOutSuite::TearDown();
    }

public:
    using StockOutSuite::Answer;
    using StockOutSuite::Document;
    using StockOutSuite::LineIds;

    // The fixture owns the window and the caller gets a plain pointer, which is valid until the
    // next Open or reset. Pending events are run so that the window has been shown before a case
    // uses it.
    template <typename Form> Form* Open()
    {
        auto* form = CreateForm<Form>();
        window.reset(form);
        form->show();
        QCoreApplication::processEvents();
        return form;
    }
    // An entered stock-in of 401 (type "01") or a department's return (type "04"), one box.
    void StockIn(const QString& no, const QString& type, int from)
    {
        // State '0' is an entered document. The sender differs by case: supplier 9001 for type
        // "01", department 201 for type "04".
        testDb->Exec(u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, LYR000)"
                     " values (:N, 401, :F, :T, '0', 1001, '20261201', '08:00:00', 1001)"_sql,
            {{u"N"_s, no}, {u"F"_s, from}, {u"T"_s, type}});
        testDb->Exec(
            u"insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00,"
            " LSDJ00, SCPH00, YPSXRQ, YKRKPC) values (nextval('SQ_YF_YPRKMX_YPRKPC'), :N, 1001, '阿莫西林胶囊',"
            " '0.25g*24粒', 1, '盒', 24, 10, 12, 'A2401', '20270228', 1)"_sql,
            {{u"N"_s, no}});
    }
    // Called after the window is open and its document is current, so the window finds the change
    // only when it confirms.
    void Counting() { testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '3' where BMBH00 = 401"_sql); }
    static void Current(Query* list, const QString& field, const QString& no)
    {
        EXPECT_TRUE(list->Locate(field, {no})) << no.toStdString();
    }

    std::unique_ptr<QWidget> window;
};

TEST_F(RoutineRefusalBox, EachWindowShowsTheRoutinesReasonInItsErrorBox)
{
    // Takes the entered stock-ins already present out of state '0', which leaves the ones inserted
    // below as the only ones in it.
    testDb->Exec(u"update YF_YPRKD0 set RKZT00 = '1' where RKZT00 = '0'"_sql);
    const struct
    {
        const char* window;
        // Opens the window, makes the routine refuse and answers the error box's text.
        std::function<QString(RoutineRefusalBox&)> refuse;
    } cases[] = {
        {"出库单输入, a line removed by another station",
            [](RoutineRefusalBox& t) -> QString {
                t.Document(u"CKT6750001"_s, u"01"_s, 201, {{2}});
                const QString line = t.LineIds(u"CKT6750001"_s).value(0);
                auto* form = t.Open<TfrmYF_YPCKD>();
                Current(form->QueryYPCKD, u"CKDH00"_s, u"CKT6750001"_s);
                form->TBtnEditClick();
                EXPECT_EQ(form->Mode(), 2);
                // The line disappears from the table while the form, already in edit mode, still
                // holds it. Saving then names a key that the routine cannot find.
                t.testDb->Exec(u"delete from YF_YPCKMX where YPCKPC = :K"_sql, {{u"K"_s, line}});
                form->QueryYPCKMX->First();
                form->edtJJCKSL->setText(u"3"_s);
                // Setting the text in code is not typing for Qt, which sends no textEdited for it,
                // so the test calls the handler itself.
                form->QuantityTyped(form->edtJJCKSL);
                form->TBtnSaveClick();
                return u"出库明细"_s + line + u"不存在!"_s;
            }},
        {"出库单审核",
            [](RoutineRefusalBox& t) -> QString {
                t.Document(u"CKT6750002"_s, u"01"_s, 201, {{1}});
                auto* form = t.Open<TfrmYF_YPCKQR>();
                form->InitMode(0);
                Current(form->QueryYPCKD, u"CKDH00"_s, u"CKT6750002"_s);
                t.Counting();
                form->TBtnConfirm->click();
                return u"出库单确认操作失败！\n药房正在盘点,不能确认出库单!"_s;
            }},
        {"入库单审核",
            [](RoutineRefusalBox& t) -> QString {
                t.StockIn(u"RKT6750003"_s, u"01"_s, 9001);
                auto* form = t.Open<TfrmYF_YPRKQR>();
                Current(form->QueryYPRKD, u"RKDH00"_s, u"RKT6750003"_s);
                t.Counting();
                // The answers are queued before the click because the prompts come up during it.
                // The error box still has to be the last entry of the log.
                t.Answer({PromptButton::Yes, PromptButton::No});
                form->TBtnConfirm->click();
                return u"入库单确认操作失败！\n药房正在盘点,不能确认入库单!"_s;
            }},
        {"科室退药审核",
            [](RoutineRefusalBox& t) -> QString {
                t.StockIn(u"RKT6750004"_s, u"04"_s, 201);
                auto* form = t.Open<TfrmYF_YPTYRKQR>();
                Current(form->QueryYPRKD, u"RKDH00"_s, u"RKT6750004"_s);
                t.Counting();
                form->TBtnConfirm->click();
                // The first line is the window's own and the second the routine's. The second
                // equals the one of the stock-in case, though this window speaks of a return.
                return u"退药单审核操作失败！\n药房正在盘点,不能确认入库单!"_s;
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        prompter.Reset();
        const QString reason = c.refuse(*this);
        // Must stop here on an empty log, since back() on an empty container is undefined.
        ASSERT_FALSE(prompter.Log().empty());
        const PromptRequest& box = prompter.Log().back().request;
        EXPECT_EQ(box.kind, PromptKind::Error);
        EXPECT_EQ(box.text, reason);
        // A refusal must not leave the connection inside an open transaction, which would keep its
        // locks and carry over into the next action.
        EXPECT_FALSE(connection->InTransaction());
        window.reset();
        // Ends the count before the next case, which expects to enter its document and open its
        // window in an ordinary pharmacy.
        testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '0' where BMBH00 = 401"_sql);
    }
}

} // namespace
