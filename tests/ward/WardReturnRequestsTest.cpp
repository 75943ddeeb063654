// Ward return requests at pharmacy 402: 杨三's dispensed slips RQ99000001 (a line of 板蓝根颗粒 with three of
// six bags back), RQ99000002 and the injection slip RQ99000003, 吴六's waiting request for two bags of
// RQ99000004; their request, review and confirmation, and the query page of the ward return window.

#include "WardSuite.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "HostRun.h"
#include "PasswordForms.h"
#include "StockFixture.h"
#include "TreeView.h"
#include "UnitYF_BQTYKD.h"
#include "UnitYF_BQTYSQSH.h"
#include "UnitYF_ZYBRTY.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uWardReturnRequests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimeEdit>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

// Works on fixed demo lines numbered 9901 to 9906 and puts them back before each test. Window
// replies are queued in the prompter before the click that needs them, and the texts shown are
// read from its log afterwards. Results are checked with SQL against the tables, so a test sees
// what was committed and not only what a window displays.
class WardReturnRequestsTest : public WardSuite
{
protected:
    void SetUp() override
    {
        WardSuite::SetUp();
        Reset();
    }
    // Every case starts from the demo's slips and 吴六's waiting request.
    void Reset()
    {
        testDb->Exec(u"delete from ZY_FYMX00 where DJID00 >= 5000000 or DJID00 between 9900 and 9999;"
                     "delete from YF_YZYPSQ where YPQLPC >= 5000000;"
                     "update YF_YZYPSQ set QLZT00 = '0', CKDH00 = null, DYCS00 = 0, DYRQ00 = null, DYSJ00 = null,"
                     " BQBMBH = 301, HZBZ00 = 1 where YPQLPC = 9906;"
                     "update YF_YZYPSQ set ZCXSL0 = case YPQLPC when 9902 then 3 else 0 end, BCCXSL = 0"
                     " where YPQLPC between 9901 and 9905"_sql);
        // Several cases change these settings, and some call Reset again inside a loop, so the
        // defaults are written here and not only once per test.
        SysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
        SysParam(u"YF_SFXYLYRQR"_s, u"N"_s);
        SysParam(u"YF_BQTYDYGS"_s, u"1"_s);
        SysParam(u"YF_QXSFLSBCLFS"_s, u"N"_s);
        prompter.Reset();
    }
    static QString DaysBack(int days) { return QDate::currentDate().addDays(-days).toString(u"yyyyMMdd"_s); }
    // Holds the text of every prompt in the order asked, identity checks included. A test that
    // signs first therefore has to look at the last entry and cannot compare the whole list with
    // one message.
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }
    QStringList Details() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.detail;
        return texts;
    }
    // The comparison yields a bool that is added as 0 or 1, so other prompts in the log do not
    // count.
    int IdentityChecks() const
    {
        int n = 0;
        for (const auto& s : prompter.Log())
            n += s.request.kind == PromptKind::IdentityCheck;
        return n;
    }
    // Reads by row index, so the query's current row stays where the test located it. A closed
    // query gives an empty list because Active is tested before the row count is asked for.
    static QStringList Column(Query* q, const QString& field)
    {
        QStringList values;
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            values << q->AsStringAt(r, q->FieldIndex(field));
        return values;
    }
    // The aggregate returns a row even when the drug has no stock entry, and nvl turns its null
    // into 0. Tests compare the difference before and after, so the starting stock does not
    // matter.
    double Stock(int drug) const
    {
        return Value(
            u"select nvl(max(YKKCSL), 0) from YF_YPKCXX where YFBMBH = 402 and YPNM00 = :D"_sql, {{u"D"_s, drug}})
            .toDouble();
    }
    // The waiting requests of a line: YPZSL0|BZ0000|QLZT00, in number order.
    QString Requests(int source) const
    {
        // For example '-2|RQ99000001|0' is a request for two units, the slip it came from, and
        // status 0. The status is printed but not filtered on, so an executed request would appear
        // as well. With no request the aggregate is null, which compares equal to an empty text.
        return Value(u"select string_agg(YPZSL0 || '|' || BZ0000 || '|' || QLZT00, ';' order by YPQLPC) from YF_YZYPSQ"
                     " where CXPCID = :S and CXBZ00 = '-'"_sql,
            {{u"S"_s, source}});
    }
    // Staff who can sign in: 9911 of the pharmacy (YS99), 9912 of ward 301 (HS99).
    void Staff()
    {
        CurSystemCode = u"93"_s;
        LoginType.clear();
        // The old rows go first so that the helper can run on a database that already holds these
        // staff. Both people join the same group; what the identity checks can tell them apart by
        // is the department, 402 against 301.
        testDb->Exec(u"delete from XT_YHZB00 where YGBH00 in (9911, 9912);"
                     "delete from BM_YGBM00 where YGBH00 in (9911, 9912);"
                     "delete from XT_ZBQX00 where XTDM00 = '93'; delete from XT_YYXT00 where XTDM00 = '93';"
                     "insert into XT_YYXT00(XTDM00,DLFS00,MMXSF0) values ('93','0','1');"
                     "insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) values ('93','YFYS','2E1');"
                     "insert into XT_YHZB00(YGBH00,ZBDM00) values (9911,'YFYS'), (9912,'YFYS')"_sql);
        // The hash is made from the staff number together with the password, so each row needs its
        // own and the values are bound as parameters.
        testDb->Exec(u"insert into BM_YGBM00(YGBH00,ZWXM00,BMBH00,XKH000,YHKL00,CZBZ00) values"
                     " (9911,'孙药师',402,'YS99',:H1,1), (9912,'周护士',301,'HS99',:H2,1)"_sql,
            {{u"H1"_s, StaffPasswordHash(*testDb, 9911, u"pw99"_s)},
                {u"H2"_s, StaffPasswordHash(*testDb, 9912, u"hs99"_s)}});
    }
    // Queues a reply and opens nothing itself. Replies are used up in the order pushed, so the
    // calls must follow the order in which the checks will appear.
    void PharmacySigns() { prompter.Push({PromptButton::Ok, u"YS99"_s, -1, u"pw99"_s}); }
    void WardSigns() { prompter.Push({PromptButton::Ok, u"HS99"_s, -1, u"hs99"_s}); }

    // The start date is moved back five days and the inpatient number entered before the query
    // runs, because the query reads both from the window.
    TfrmYF_ZYBRTY* OpenRequest(const QString& inpatientNo)
    {
        auto* w = Open<TfrmYF_ZYBRTY>();
        w->StartDate->setDate(QDate::currentDate().addDays(-5));
        w->UMEdtZYH->setText(inpatientNo);
        w->QuerySlips();
        return w;
    }
    // Sets the quantity through edit and post on the grid's query, as typing in the cell would. A
    // failed ASSERT_TRUE leaves only this helper: the failure is recorded, the quantity stays as
    // it was, and the calling test carries on.
    static void Type(TfrmYF_ZYBRTY* w, const QString& line, double quantity)
    {
        ASSERT_TRUE(w->QueryPrint_KF->Locate(u"YPQLPC"_s, {line}));
        w->QueryPrint_KF->Edit();
        w->QueryPrint_KF->FieldByName(u"BCCXSL"_s).SetAsFloat(quantity);
        w->QueryPrint_KF->Post();
    }
    // Works for the general review window and for the two that show one kind. Both print hooks are
    // replaced, so a slip ends up as text in the caller's list, with a prefix telling which layout
    // was chosen. The hooks keep the pointer, so the list must live as long as the window may
    // print.
    template <class T> T* OpenReview(QStringList* prints)
    {
        auto* w = Open<T>();
        w->Printer.RequisitionSlip = [prints](const QStringList& a) { *prints << u"slip:"_s + a.join(u'|'); };
        w->Printer.RequisitionSlipLayout2 = [prints](const QStringList& a) { *prints << u"layout2:"_s + a.join(u'|'); };
        w->CmbBQ->setCurrentIndex(int(w->CmbBQ->Values.indexOf(u"301"_s)));
        w->QueryPatients();
        return w;
    }
    // An open request of 杨三's injection 9904 and of his oral 9901, one bag each.
    void YangRequests()
    {
        // This form of Make is given no quantities, so they are written to BCCXSL beforehand, and
        // the caller opens and commits the transaction. The form that takes a list of quantities
        // is called elsewhere without one. Each slip has a transaction of its own, so the second
        // does not depend on the first staying open.
        testDb->Exec(u"update YF_YZYPSQ set BCCXSL = 1 where YPQLPC in (9901, 9904)"_sql);
        for (const char* slip : {"RQ99000001", "RQ99000003"}) {
            Transaction tx;
            ASSERT_TRUE(TWardReturnRequest().Make(u"ZY000001"_s, QString::fromLatin1(slip)));
            tx.Commit();
        }
    }
    // Each entry is the report number, a blank and the parameter text, so a test can check both
    // with one startsWith.
    QStringList ReportRequests() const
    {
        QStringList requests;
        for (const QJsonObject& call : Calls(u"DLL_YF_PRNT"_s))
            requests << QString::number(call.value(u"report"_s).toInt()) + u' ' + call.value(u"params"_s).toString();
        return requests;
    }
};

// All four actions go into a single run of the host, which must exit with 0 and announce each
// form. The prompt list has to be empty, since a message box while opening would mean that a
// window did not start cleanly.
TEST(WardReturnRequestsHost, TheActionsAnnounceTheirWindows)
{
    TestDatabase db;
    HostRun run;
    QStringList args = run.Arguments(db, false);
    args << u"--operator"_s << u"1011"_s << u"--dept"_s << u"402"_s;
    for (const char* action : {"ACT_YF_ZYBRTY", "ACT_YF_BQTYSQSH", "ACT_YF_BQZJTYSH", "ACT_YF_BQKFTYSH"})
        args << u"--action"_s << QString::fromLatin1(action);
    const HostResult result = run.Run(args);
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    for (const char* form : {"TfrmYF_ZYBRTY", "TfrmYF_BQTYSQSH", "TfrmYF_BQZJTYSH", "TfrmYF_BQKFTYSH"})
        EXPECT_TRUE(result.Opened(QString::fromLatin1(form))) << form << result.commands.join(u'\n').toStdString();
    EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
}

// The request

TEST_F(WardReturnRequestsTest, OnlySlipsWithQuantityLeftAreListedWithTheirRemainder)
{
    // Setting the returned quantity equal to the dispensed one leaves nothing on this line, so
    // slip RQ99000002 has to drop out of the list.
    testDb->Exec(u"update YF_YZYPSQ set ZCXSL0 = YPZSL0 where YPQLPC = 9903"_sql);
    // The blanks around the number are deliberate: the window must find the patient in spite of
    // them.
    auto* w = OpenRequest(u" ZY000001 "_s);
    const QStringList slips = Column(w->QueryYPXX, u"CKDH00"_s);
    EXPECT_TRUE(slips.contains(u"RQ99000001"_s));
    EXPECT_TRUE(slips.contains(u"RQ99000003"_s));
    EXPECT_FALSE(slips.contains(u"RQ99000002"_s));
    // 吴六's slip is not 杨三's.
    EXPECT_FALSE(slips.contains(u"RQ99000004"_s));
    EXPECT_EQ(w->EdtXM->text(), u"杨三"_s);
    ASSERT_TRUE(w->QueryYPXX->Locate(u"CKDH00"_s, {u"RQ99000001"_s}));
    // The second value is the remainder of 9902, 6 dispensed less 3 returned. The first line has
    // had nothing returned and shows its full 12.
    EXPECT_EQ(Column(w->QueryPrint_KF, u"SYSL00"_s), (QStringList {u"12"_s, u"3"_s}));
}

// The line grid's composed texts read whole when one of their parts is empty: 板蓝根颗粒 of RQ99000001 has
// 冲服 as its only usage text; copies of it on the slip lack the specification, the units or other parts.
TEST_F(WardReturnRequestsTest, ALineShowsItsComposedTextsWholeWhenAPartIsEmpty)
{
    // The first entry is the unchanged line and the others are copies with some columns replaced.
    // In 5000002 the usage joins 饭前, 冲服 and 半袋, and the amount is 6 times 1.25, so 7.50. In
    // 5000001 the missing unit still leaves the brackets, '6()', and the missing specification
    // still leaves the slash.
    const struct
    {
        int line;
        const char* changes;
        const char *name, *dose, *usage, *quantity, *amount;
    } cases[] {
        {9902, "{}", "板蓝根颗粒/10g*20袋", "1袋", "冲服", "6(袋)", "4.50"},
        {5000001, R"({"ypgg00": null, "jldw00": null, "qldw00": null, "ypyfmc": null, "zjyfmc": "温开水"})",
            "板蓝根颗粒/", "1", "温开水", "6()", "4.50"},
        {5000002, R"({"csl000": 0.5, "yfsmmc": "饭前", "xmyfmc": "半袋", "lsdj00": 1.25, "ypzsl0": 6})",
            "板蓝根颗粒/10g*20袋", "0.5袋", "饭前冲服半袋", "6(袋)", "7.50"},
        {5000003, R"({"ypmc00": null, "csl000": null, "jldw00": null, "ypyfmc": null})", "/10g*20袋", "", "", "6(袋)",
            "4.50"},
    };
    // Each copy takes the row of 9902 with the changes laid over it: a key set to null empties the
    // column, a key left out keeps the value of 9902. Keys are in lower case because PostgreSQL
    // folds unquoted column names that way. The number is merged in last, so every copy has its
    // own, and the slip number is kept, which puts the copies on the same slip.
    for (const auto& c : cases)
        if (c.line != 9902)
            testDb->Exec(
                u"insert into YF_YZYPSQ select (jsonb_populate_record(q, cast(:CHANGES as jsonb)"
                " || jsonb_build_object('ypqlpc', cast(:LINE as numeric), 'yzid00', cast(:LINE as numeric)))).*"
                " from YF_YZYPSQ q where YPQLPC = 9902"_sql,
                {{u"CHANGES"_s, QString::fromUtf8(c.changes)}, {u"LINE"_s, c.line}});
    auto* w = OpenRequest(u"ZY000001"_s);
    ASSERT_TRUE(w->QueryYPXX->Locate(u"CKDH00"_s, {u"RQ99000001"_s}));
    TDataGrid* grid = w->DBGridEh2;
    for (const auto& c : cases) {
        ASSERT_TRUE(w->QueryPrint_KF->Locate(u"YPQLPC"_s, {c.line})) << c.line;
        // RecNo counts from 1 while the grid's cell rows count from 0.
        const int record = w->QueryPrint_KF->RecNo() - 1;
        // Asks the grid for the cell text, so the composed form is compared and not the raw field
        // value.
        const auto shown = [&](const char* field) {
            return grid->CellText(record, grid->ColumnIndexOfField(QString::fromLatin1(field)));
        };
        EXPECT_EQ(shown("YPMC00"), QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(shown("DJL000"), QString::fromUtf8(c.dose)) << c.line;
        EXPECT_EQ(shown("YYFF00"), QString::fromUtf8(c.usage)) << c.line;
        EXPECT_EQ(shown("LYSL00"), QString::fromUtf8(c.quantity)) << c.line;
        EXPECT_EQ(shown("C_YPJE"), QString::fromUtf8(c.amount)) << c.line;
    }
}

// The refused case types a valid 1 on 9901 beside the 5 on 9902, of which only 3 are left. Neither
// line may get a request, which shows that one bad line stops the whole slip and not only itself.
TEST_F(WardReturnRequestsTest, TypedQuantitiesBecomeACommittedRequestOrAreRefusedWithNothingWritten)
{
    const struct
    {
        const char* name;
        double amoxicillin, granules;
        QString message;
        // Empty means that the source line must have no request at all.
        QString requests9901, requests9902;
    } cases[] = {
        {"two bags", 0, 2, u"开单成功！"_s, {}, u"-2|RQ99000001|0"_s},
        {"five of three left", 1, 5, u"错误\n板蓝根颗粒的冲销数量5超过剩余数量3!"_s, {}, {}},
        {"nothing typed", 0, 0, u"请输入冲销数量!"_s, {}, {}},
    };
    // Each box is shown with no transaction open: nothing of the slip is held while it waits.
    struct Watch : PromptService
    {
        // Stands in front of the suite's prompter and passes every request on, so queued replies
        // and the log keep working while the transaction state is observed.
        explicit Watch(PromptService& inner)
            : inner_(inner)
        { }
        PromptReply Ask(const PromptRequest& request) override
        {
            // Once true it stays true, so a single prompt shown during an open transaction is
            // enough to fail the case, whatever later prompts find.
            heldWhileAsking = heldWhileAsking || HisDatabase()->InTransaction();
            return inner_.Ask(request);
        }
        bool heldWhileAsking = false;

    private:
        PromptService& inner_;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        auto* w = OpenRequest(u"ZY000001"_s);
        ASSERT_TRUE(w->QueryYPXX->Locate(u"CKDH00"_s, {u"RQ99000001"_s}));
        Type(w, u"9901"_s, c.amoxicillin);
        Type(w, u"9902"_s, c.granules);
        Watch watch(prompter);
        // Installed only around the click and replaced straight after it, because the watcher is a
        // local object that ends with this pass of the loop and must not be left registered.
        SetPromptService(&watch);
        w->TBtnCX->click();
        SetPromptService(&prompter);
        EXPECT_FALSE(watch.heldWhileAsking);
        EXPECT_EQ(Shown(), QStringList {c.message});
        EXPECT_EQ(Requests(9901), c.requests9901);
        EXPECT_EQ(Requests(9902), c.requests9902);
        EXPECT_FALSE(HisDatabase()->InTransaction());
        // Nothing typed stays behind for a later commit.
        EXPECT_EQ(Value(u"select sum(nvl(BCCXSL,0)) from YF_YZYPSQ where CKDH00 = 'RQ99000001'"_sql), u"0"_s);
        if (c.message.startsWith(u"错误"_s)) {
            EXPECT_TRUE(Details().value(0).contains(u"板蓝根颗粒的冲销数量5超过剩余数量3"_s))
                << Details().value(0).toStdString();
        }
        // A successful request closes the slip list, whereas after a refusal the list stays open
        // so that the quantities can be corrected.
        EXPECT_EQ(w->QueryYPXX->Active(), c.message != u"开单成功！"_s);
    }
}

// A bag of 板蓝根颗粒 returned through a ward return order: the request window offers no quantity for it,
// and a request typed on the other line of the slip returns only what was typed.
TEST_F(WardReturnRequestsTest, AQuantityReturnedByAnOrderIsNotRequestedAgain)
{
    // The procedure takes the quantity to return from BCCXSL, so it is written before the call.
    // Afterwards the field has to read 0 in the window: a leftover 1 would be requested again by
    // the click below, and the line would show a second entry beside '-1'.
    testDb->Exec(u"update YF_YZYPSQ set BCCXSL = 1 where YPQLPC = 9902"_sql);
    testDb->Exec(u"call SP_YF_YZYPSQ_CXCZ(9902, null, 1011, 402, '未用', 'N')"_sql);
    auto* w = OpenRequest(u"ZY000001"_s);
    ASSERT_TRUE(w->QueryYPXX->Locate(u"CKDH00"_s, {u"RQ99000001"_s}));
    ASSERT_TRUE(w->QueryPrint_KF->Locate(u"YPQLPC"_s, {u"9902"_s}));
    EXPECT_DOUBLE_EQ(w->QueryPrint_KF->FieldByName(u"BCCXSL"_s).AsFloat(), 0);
    Type(w, u"9901"_s, 2);

    w->TBtnCX->click();

    EXPECT_EQ(Shown(), QStringList {u"开单成功！"_s});
    EXPECT_EQ(Requests(9901), u"-2|RQ99000001|0"_s);
    EXPECT_EQ(Value(u"select string_agg(YPZSL0::text, ';') from YF_YZYPSQ where CXPCID = 9902 and CXBZ00 = '-'"_sql),
        u"-1"_s);
}

// Make is called here with no transaction open and has to finish its own, whichever way it ends.
// In the last case 9902 is valid but 9904 belongs to RQ99000003, so the error must also undo the
// quantity and the request of 9902.
TEST_F(WardReturnRequestsTest, TheRequestServiceWritesTheQuantitiesAndTheRequestTogetherOrNothing)
{
    const struct
    {
        const char* name;
        QList<std::pair<qint64, double>> quantities;
        bool made;
        QString refusal; // a part of the error's text; empty: none
        QString requests9902;
    } cases[] = {
        {"two bags", {{9902, 2}}, true, {}, u"-2|RQ99000001|0"_s},
        {"nothing to return", {{9902, 0}, {9901, 0}}, false, {}, {}},
        {"five of three left", {{9902, 5}}, false, u"板蓝根颗粒的冲销数量5超过剩余数量3"_s, {}},
        {"a line of another slip", {{9902, 2}, {9904, 1}}, false, u"Update failed"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        bool made = false;
        QString refusal;
        try {
            made = TWardReturnRequest().Make(u"ZY000001"_s, u"RQ99000001"_s, c.quantities);
        } catch (const DbError& e) {
            refusal = e.ErrorDetail();
        }
        EXPECT_EQ(made, c.made);
        // Separates the two ways of not making a request: when all quantities are 0, Make returns
        // false without an error, while a quantity above the remainder or a foreign line throws.
        if (c.refusal.isEmpty())
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.contains(c.refusal)) << refusal.toStdString();
        EXPECT_FALSE(HisDatabase()->InTransaction());
        EXPECT_EQ(Requests(9902), c.requests9902);
        if (!c.made) {
            EXPECT_EQ(
                Value(u"select sum(nvl(BCCXSL,0)) from YF_YZYPSQ where YPQLPC in (9901, 9902, 9904)"_sql), u"0"_s);
        }
    }
}

// Identities

TEST_F(WardReturnRequestsTest, TheChecksFollowTheSiteFormatAndTheConfirmationSetting)
{
    // Without these rows no queued signature could be matched to a person, and every case that
    // signs would fail.
    Staff();
    enum Sign { Pharmacy, Ward };
    // 1011 stands wherever no signature decides. Formats 5 and 10 take the signing pharmacist as
    // returner, so 9911. Format 4 with 'Y' asks both sides, yet its returner stays 1011 and only
    // the ward side changes to 9912. Format 9 takes the returner from the last argument, here 1,
    // which the other formats ignore. Mode 'M' on format 4 drops the ward's check, and 'N' drops
    // them all.
    const struct
    {
        const char* format;
        const char* mode;
        QList<Sign> signs;
        int returner, wardSide;
    } cases[] = {
        {"5", "Y", {Pharmacy}, 9911, 1011},
        {"10", "Y", {Pharmacy}, 9911, 1011},
        {"4", "Y", {Pharmacy, Ward}, 1011, 9912},
        {"24", "Y", {Pharmacy}, 1011, 1011},
        {"0", "Y", {Ward}, 1011, 9912},
        {"9", "Y", {Ward}, 1, 9912},
        {"4", "M", {Pharmacy}, 1011, 1011},
        {"4", "N", {}, 1011, 1011},
        {"9", "N", {}, 1, 1011},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + "/" + c.mode);
        prompter.Reset();
        // Exactly as many replies are queued as checks are expected, in the order pharmacy then
        // ward.
        for (Sign s : c.signs)
            s == Pharmacy ? PharmacySigns() : WardSigns();
        const TReturnStaff staff
            = IdentifyReturnStaff(QString::fromLatin1(c.format), QString::fromLatin1(c.mode), 301, 1);
        EXPECT_TRUE(staff.Go);
        // Catches a check that was skipped as well as one too many, which the returned staff
        // numbers alone might not reveal.
        EXPECT_EQ(IdentityChecks(), c.signs.size());
        EXPECT_EQ(staff.Returner, c.returner);
        EXPECT_EQ(staff.WardSide, c.wardSide);
    }
    // Cancelling the ward's check after the pharmacy's stops the confirmation.
    prompter.Reset();
    PharmacySigns();
    prompter.PushButton(PromptButton::Cancel);
    EXPECT_FALSE(IdentifyReturnStaff(u"4"_s, u"Y"_s, 301, std::nullopt).Go);
    EXPECT_EQ(IdentityChecks(), 2);
    // The pharmacist signing on the ward's check is refused.
    prompter.Reset();
    // Format 0 opens the ward's check alone, so the pharmacist's reply lands there. He belongs to
    // department 402 and the check is for ward 301.
    PharmacySigns();
    EXPECT_FALSE(IdentifyReturnStaff(u"0"_s, u"Y"_s, 301, std::nullopt).Go);
}

TEST(WardReturnSlips, TheFirstTwoNumbersEachFollowedByAComma)
{
    // A number counts only if a comma follows it, so 'A' without one gives '0' twice. Missing
    // places are filled with '0', a third number is dropped and surrounding blanks are trimmed, so
    // the result has two entries in each case.
    const struct
    {
        QString output;
        QStringList slips;
    } cases[] = {
        {u"A,B,"_s, {u"A"_s, u"B"_s}},
        {u"A,"_s, {u"A"_s, u"0"_s}},
        {u"A,B,C,"_s, {u"A"_s, u"B"_s}},
        {u" A , B ,"_s, {u"A"_s, u"B"_s}},
        {u"A"_s, {u"0"_s, u"0"_s}},
        {{}, {u"0"_s, u"0"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        EXPECT_EQ(FirstTwoReturnSlips(c.output), c.slips);
    }
}

// The review

TEST_F(WardReturnRequestsTest, ConfirmingAPatientExecutesHisRequestsAndPrintsEachSlip)
{
    Staff();
    // Format 9 makes the window offer a choice of returner, and together with the 'Y' below only
    // the ward has to sign. That is why the lines are expected with 9911 from the box and 9912
    // from the signature.
    SysParam(u"YF_ZJKFDDDYGS"_s, u"9"_s);
    SysParam(u"YF_SFXYLYRQR"_s, u"Y"_s);
    YangRequests();
    // Taken before the confirmation, because the checks below are on the increase: one unit of
    // each drug.
    const double oral = Stock(1001), injection = Stock(1002);
    QStringList prints;
    auto* w = OpenReview<TfrmYF_BQTYSQSH>(&prints);
    EXPECT_EQ(Column(w->QueryYPXX, u"BRXM00"_s), (QStringList {u"杨三"_s, u"吴六"_s}));
    ASSERT_TRUE(w->ECmbFYR->isVisibleTo(w));
    // The box is set by staff number, looked up in the list of values that runs parallel to the
    // displayed names.
    w->ECmbFYR->setCurrentIndex(int(w->ECmbFYR->Values.indexOf(u"9911"_s)));
    ASSERT_TRUE(w->QueryYPXX->Locate(u"BRXM00"_s, {u"杨三"_s}));
    // The grid lists the injection slip first, the reverse of the printing order checked further
    // down.
    EXPECT_EQ(Column(w->QueryPrint_KF, u"BCCKDH"_s), (QStringList {u"RQ99000003"_s, u"RQ99000001"_s}));
    // Must be queued before the click, since the confirmation asks for the ward's signature while
    // the click is still running.
    WardSigns();
    w->TBtnConfirm->click();

    // Only the last prompt is compared, as the log also holds the identity check.
    EXPECT_EQ(Shown().value(Shown().size() - 1), u"退药成功."_s);
    // The conditions do the checking: a line whose status, returner, ward signer or operator is
    // wrong falls out of the result, and then fewer than two slip numbers come back.
    const QStringList slips = Value(u"select string_agg(distinct CKDH00, ',' order by CKDH00) from YF_YZYPSQ"
                                    " where CXPCID in (9901, 9904) and QLZT00 = '5' and FYR000 = 9911"
                                    " and LYR000 = 9912 and LYCZY0 = 1011"_sql)
                                  .split(u',');
    ASSERT_EQ(slips.size(), 2);
    // The oral slip first, each with the window's kind argument.
    EXPECT_EQ(prints,
        (QStringList {
            u"slip:"_s + Value(u"select CKDH00 from YF_YZYPSQ where CXPCID = 9901"_sql) + u"|内科病区||0|||1|1|0"_s,
            u"slip:"_s + Value(u"select CKDH00 from YF_YZYPSQ where CXPCID = 9904"_sql) + u"|内科病区||0|||1|1|0"_s}));
    EXPECT_DOUBLE_EQ(Stock(1001) - oral, 1);
    EXPECT_DOUBLE_EQ(Stock(1002) - injection, 1);
    EXPECT_EQ(Value(u"select ZCXSL0 from YF_YZYPSQ where YPQLPC = 9901"_sql), u"1"_s);
    // With both of his requests executed, the patient leaves the list without a new query from the
    // test.
    EXPECT_EQ(Column(w->QueryYPXX, u"BRXM00"_s), QStringList {u"吴六"_s});
}

TEST_F(WardReturnRequestsTest, EachWindowListsAndConfirmsOnlyItsKindAndItsWard)
{
    // The opener returns the common base type, so the same steps run on both specialised windows.
    // The two states belong to the oral and the injection request: '5' for the one the window
    // confirms and '0' for the one it must leave waiting.
    struct Case
    {
        const char* name;
        std::function<TfrmYF_BQTYSQSH*(QStringList*)> open;
        QStringList yangLines;
        QString print;
        QString oralState, injectionState;
    };
    const Case cases[] = {
        {"injection", [this](QStringList* p) { return OpenReview<TfrmYF_BQZJTYSH>(p); }, {u"RQ99000003"_s},
            u"|内科病区||0|||1|1|0"_s, u"0"_s, u"5"_s},
        {"oral", [this](QStringList* p) { return OpenReview<TfrmYF_BQKFTYSH>(p); }, {u"RQ99000001"_s},
            u"|内科病区||0|||1|1|1"_s, u"5"_s, u"0"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pass before has executed one of the requests, so rows, settings and log start
        // afresh.
        Reset();
        YangRequests();
        QStringList prints;
        TfrmYF_BQTYSQSH* w = c.open(&prints);
        ASSERT_TRUE(w->QueryYPXX->Locate(u"BRXM00"_s, {u"杨三"_s}));
        EXPECT_EQ(Column(w->QueryPrint_KF, u"BCCKDH"_s), c.yangLines);
        w->TBtnConfirm->click();
        EXPECT_EQ(Value(u"select QLZT00 from YF_YZYPSQ where CXPCID = 9901"_sql), c.oralState);
        EXPECT_EQ(Value(u"select QLZT00 from YF_YZYPSQ where CXPCID = 9904"_sql), c.injectionState);
        // Has to stop the test on a wrong count, because the next line reads the first entry.
        ASSERT_EQ(prints.size(), 1);
        EXPECT_TRUE(prints[0].endsWith(c.print)) << prints[0].toStdString();
    }
    // A request of 吴六 at another ward is neither shown nor confirmed from ward 301.
    testDb->Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YPNM00,"
                 " YPMC00, YPGG00, LSDJ00, YPZSL0, QLDW00, HZBZ00, QLZT00, CXBZ00, CXPCID, CXJPID, SRRQ00)"
                 " values (5900001, 70004, 'ZY000004', '吴六', 'N03', 302, 201, 402, 1101, '板蓝根颗粒',"
                 " '10g*20袋', 0.75, -1, '袋', 1, '0', '-', 9905, 0, '20310310')"_sql);
    // The generic window of ward 301 shows and confirms 吴六's line of ward 301 only.
    QStringList prints;
    // Both requests belong to the same patient and differ in ward, 301 against 302. Seeing only
    // '-2' shows that the '-1' of the other ward was filtered out, and the states below show that
    // the confirmation made the same distinction.
    auto* w = OpenReview<TfrmYF_BQTYSQSH>(&prints);
    ASSERT_TRUE(w->QueryYPXX->Locate(u"BRXM00"_s, {u"吴六"_s}));
    EXPECT_EQ(Column(w->QueryPrint_KF, u"YPZSL0"_s), QStringList {u"-2"_s});
    w->TBtnConfirm->click();
    EXPECT_EQ(Value(u"select QLZT00 from YF_YZYPSQ where YPQLPC = 9906"_sql), u"5"_s);
    EXPECT_EQ(Value(u"select QLZT00 from YF_YZYPSQ where YPQLPC = 5900001"_sql), u"0"_s);
}

TEST_F(WardReturnRequestsTest, SiteFormatsChooseTheSlipLayoutAndTenLeavesDischargedPatientsOut)
{
    SysParam(u"YF_ZJKFDDDYGS"_s, u"6"_s);
    QStringList prints;
    auto* w = OpenReview<TfrmYF_BQTYSQSH>(&prints);
    ASSERT_TRUE(w->QueryYPXX->Locate(u"BRXM00"_s, {u"吴六"_s}));
    w->TBtnConfirm->click();
    // The slip number is read after the click, when the confirmation has given the request its
    // number.
    EXPECT_EQ(prints,
        QStringList {
            u"layout2:"_s + Value(u"select CKDH00 from YF_YZYPSQ where YPQLPC = 9906"_sql) + u"|内科病区||0|||-1"_s});

    // Makes the request waiting again after the confirmation above. Otherwise the patient would be
    // missing from the next list for that reason and not because he was discharged.
    Reset();
    SysParam(u"YF_ZJKFDDDYGS"_s, u"10"_s);
    // Remembered so that the patient's state can be put back for the tests that follow.
    const QString state = Value(u"select BRZT00 from ZY_BRXXB0 where ZYID00 = 70004"_sql);
    testDb->Exec(u"update ZY_BRXXB0 set CYRQ00 = '20310309', BRZT00 = '4' where ZYID00 = 70004"_sql);
    auto* ten = OpenReview<TfrmYF_BQTYSQSH>(&prints);
    EXPECT_FALSE(Column(ten->QueryYPXX, u"BRXM00"_s).contains(u"吴六"_s));
    testDb->Exec(u"update ZY_BRXXB0 set CYRQ00 = null, BRZT00 = :S where ZYID00 = 70004"_sql, {{u"S"_s, state}});
    // The same window must show him again once the discharge is undone, which proves that the
    // discharge alone had hidden him.
    ten->QueryPatients();
    EXPECT_TRUE(Column(ten->QueryYPXX, u"BRXM00"_s).contains(u"吴六"_s));
}

TEST_F(WardReturnRequestsTest, TwoConnectionsConfirmingOnePatientExecuteHisRequestsOnce)
{
    const double stock = Stock(1101);
    // Takes the connection as an argument, so both sides run the procedure with identical values.
    auto call = [](Database* db) {
        StoredProc proc(u"SP_YF_BQTYSQQR"_s, db);
        proc.ParamByName(u"P_ZYH000"_s).SetAsString(u"ZY000004"_s);
        proc.ParamByName(u"P_LYCZY0"_s).SetValue(1011);
        proc.ParamByName(u"P_CZYBH0"_s).SetValue(1011);
        proc.ParamByName(u"P_LYRBH0"_s).SetValue(1011);
        proc.ParamByName(u"P_YFBMBH"_s).SetValue(402);
        proc.ParamByName(u"P_BQBMBH"_s).SetValue(301);
        proc.ExecProc();
        return proc.ParamByName(u"P_OUT_CKDH"_s).AsString();
    };
    // Stays open while the second connection tries the same patient, so that the two overlap. The
    // check on the slip text comes before the thread starts, since leaving the test with a running
    // thread would end the program.
    Transaction first;
    const QString firstSlips = call(HisDatabase());
    ASSERT_TRUE(firstSlips.endsWith(u','));
    std::atomic<bool> started = false;
    QString secondError;
    std::thread other([&] {
        // The thread needs a connection of its own, or both calls would share one transaction. The
        // error is caught inside the thread because an exception leaving it would terminate the
        // program.
        auto db = testDb->Connect();
        started = true;
        try {
            Transaction second(db.get());
            call(db.get());
            second.Commit();
        } catch (const DbError& e) {
            secondError = e.Message();
        }
    });
    while (!started)
        std::this_thread::yield();
    // Gives the second call time to reach the rows held by the first. If it comes later than that,
    // it finds the committed state and is refused all the same, so the outcome does not hang on
    // the timing.
    QThread::msleep(300);
    first.Commit();
    // Joined before the error text is read, so the thread has finished writing it.
    other.join();
    EXPECT_TRUE(secondError.contains(u"没有待审核的退药申请"_s)) << secondError.toStdString();
    // Two bags come back once; a second execution would have made it four. The returned quantity,
    // the slip header and the charge row below are checked for the same doubling.
    EXPECT_DOUBLE_EQ(Stock(1101) - stock, 2);
    EXPECT_EQ(Value(u"select ZCXSL0 from YF_YZYPSQ where YPQLPC = 9905"_sql), u"2"_s);
    EXPECT_EQ(
        Value(u"select count(*) from YF_YPCKD0 where CKDH00 = :S"_sql, {{u"S"_s, firstSlips.chopped(1)}}), u"1"_s);
    EXPECT_EQ(Value(u"select count(*) from ZY_FYMX00 where DJID00 = 9906"_sql), u"1"_s);
}

// The query page of the ward return window

class WardReturnQueryTest : public WardReturnRequestsTest
{
protected:
    void SetUp() override
    {
        WardReturnRequestsTest::SetUp();
        // The filter tests choose lines by print state and by CXJPID, so both lines start
        // unprinted and with CXJPID 0.
        testDb->Exec(u"update YF_YZYPSQ set CXJPID = 0, DYCS00 = 0, DYRQ00 = null, DYSJ00 = null"
                     " where YPQLPC in (9203, 9906)"_sql);
    }
    // The mode is a global that outlives the window, so it is put back for later tests.
    void TearDown() override
    {
        ReturnOrderFormMode = u"0"_s;
        WardReturnRequestsTest::TearDown();
    }
    // The window on its query page over the last five days, ward 301 chosen.
    TfrmYF_BQTYKD* OpenQuery(const QString& mode = u"1"_s)
    {
        // Set before the window is opened. In mode '0' the query page is not the one in front, so
        // it is selected before the dates are entered.
        ReturnOrderFormMode = mode;
        auto* w = Open<TfrmYF_BQTYKD>();
        if (mode == u"0"_s)
            w->cxPageControl1->setCurrentWidget(w->TS_TYCX);
        w->KSCXRQ->setDate(QDate::currentDate().addDays(-5));
        w->btnCX->click();
        return w;
    }
    // The demo's two return lines of ward 301 that the list shows.
    static QStringList Listed(TfrmYF_BQTYKD* w)
    {
        // Other lines may be in the range and are ignored. Sorting makes the comparison
        // independent of the grid's order.
        QStringList ids;
        for (const QString& id : Column(w->QueryTYCX, u"YPQLPC"_s))
            if (id == u"9203"_s || id == u"9906"_s)
                ids << id;
        ids.sort();
        return ids;
    }
    // Sets the mark field to '1' on one line and leaves the marks of the others as they are.
    static void Mark(TfrmYF_BQTYKD* w, const QString& line)
    {
        ASSERT_TRUE(w->QueryTYCX->Locate(u"YPQLPC"_s, {line}));
        w->QueryTYCX->Edit();
        w->QueryTYCX->FieldByName(u"FLAG00"_s).SetAsString(u"1"_s);
        w->QueryTYCX->Post();
    }
    QString Printed(int line) const
    {
        // Gives count, date and time. concat skips nulls, so a line that was never printed reads
        // '0||'.
        return Value(u"select concat(coalesce(DYCS00, 0), '|', cast(DYRQ00 as text), '|', cast(DYSJ00 as text))"
                     " from YF_YZYPSQ"
                     " where YPQLPC = :L"_sql,
            {{u"L"_s, line}});
    }
};

TEST_F(WardReturnQueryTest, TheFiltersChooseTheLines)
{
    // Sets the two lines apart by print state: 9203 printed, 9906 not.
    testDb->Exec(u"update YF_YZYPSQ set DYCS00 = 1 where YPQLPC = 9203"_sql);
    const struct
    {
        const char* name;
        int state, printState;
        QString set;
        // A pointer to member lets the table name the radio button before a window exists; it is
        // applied to the open window in the loop.
        QRadioButton* TfrmYF_BQTYKD::*dateKind;
        QStringList lines;
    } cases[] = {
        {"all", 0, 0, u"-1"_s, &TfrmYF_BQTYKD::cxRadioKDSJ, {u"9203"_s, u"9906"_s}},
        {"waiting", 1, 0, u"-1"_s, &TfrmYF_BQTYKD::cxRadioKDSJ, {u"9906"_s}},
        {"returned", 6, 0, u"-1"_s, &TfrmYF_BQTYKD::cxRadioKDSJ, {u"9203"_s}},
        {"not printed", 0, 1, u"-1"_s, &TfrmYF_BQTYKD::cxRadioKDSJ, {u"9906"_s}},
        {"printed", 0, 2, u"-1"_s, &TfrmYF_BQTYKD::cxRadioKDSJ, {u"9203"_s}},
        {"plain orders", 0, 0, u"0"_s, &TfrmYF_BQTYKD::cxRadioKDSJ, {u"9203"_s, u"9906"_s}},
        {"by return date", 0, 0, u"-1"_s, &TfrmYF_BQTYKD::cxRadioTYSJ, {u"9203"_s}},
    };
    // One window serves all cases, so each pass sets every filter again and nothing carries over.
    // By return date 9906 drops out, because it is still waiting.
    auto* w = OpenQuery();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (w->*c.dateKind)->setChecked(true);
        w->cxcbQLZT->setCurrentIndex(c.state);
        w->cxcb_DYZT->setCurrentIndex(c.printState);
        w->cbbBYTJ->setCurrentIndex(int(w->cbbBYTJ->Values.indexOf(c.set)));
        w->btnCX->click();
        EXPECT_EQ(Listed(w), c.lines);
    }
}

TEST_F(WardReturnQueryTest, OrderModeLeavesAdmixtureReturnsOutAndQueryModeShowsThem)
{
    // A CXJPID other than 0 makes 9203 an admixture return. Mode '1' still lists it beside 9906,
    // mode '0' lists 9906 alone.
    testDb->Exec(u"update YF_YZYPSQ set CXJPID = 9201 where YPQLPC = 9203"_sql);
    EXPECT_EQ(Listed(OpenQuery(u"1"_s)), (QStringList {u"9203"_s, u"9906"_s}));
    EXPECT_EQ(Listed(OpenQuery(u"0"_s)), QStringList {u"9906"_s});
}

TEST_F(WardReturnQueryTest, FormatFourOpensOnThreeDaysOfUnprintedReturnsAndThePrintTimeTakesTheWholeDay)
{
    // Has to be set before the window opens, since the dates and filters checked below are its
    // opening values.
    SysParam(u"YF_BQTYDYGS"_s, u"4"_s);
    ReturnOrderFormMode = u"1"_s;
    auto* w = Open<TfrmYF_BQTYKD>();
    EXPECT_EQ(w->KSCXRQ->date(), QDate::currentDate().addDays(-3));
    EXPECT_EQ(w->cxcbQLZT->currentText(), u"已退药"_s);
    EXPECT_EQ(w->cxcb_DYZT->currentText(), u"未打印"_s);
    EXPECT_FALSE(w->Edt_DYKSRQ->isEnabled());

    testDb->Exec(u"update YF_YZYPSQ set DYCS00 = 1, DYRQ00 = '20310309', DYSJ00 = '23:30:00' where YPQLPC = 9906"_sql);
    // Format 4 starts on returned and unprinted lines, which would hide 9906, so both filters go
    // back to their first entry.
    w->cxcbQLZT->setCurrentIndex(0);
    w->cxcb_DYZT->setCurrentIndex(0);
    w->CheckBox_DYSJ->setChecked(true);
    EXPECT_TRUE(w->Edt_DYKSRQ->isEnabled());
    const struct
    {
        QDate day;
        bool listed;
    } cases[] = {{QDate(2031, 3, 9), true}, {QDate(2031, 3, 10), false}};
    // 9906 was printed on 9 March at 23:30. From 00:00:00 to 23:59:59 that day includes it, and
    // the same hours on 10 March do not.
    for (const auto& c : cases) {
        w->Edt_DYKSRQ->setDate(c.day);
        w->Edt_DYJSRQ->setDate(c.day);
        w->Edt_DYKSSJ->setTime(QTime(0, 0));
        w->Edt_DYJSSJ->setTime(QTime(23, 59, 59));
        w->LoadReturnLines();
        EXPECT_EQ(Listed(w).contains(u"9906"_s), c.listed);
    }
}

TEST_F(WardReturnQueryTest, ARemakeCountsAndStampsTheMarkedLinesAndPrintsTheSummaryFirst)
{
    // A mark-all whose marks were all cleared by hand prints nothing.
    auto* w = OpenQuery();
    w->cxBtnSel->click();
    // Clears the marks row by row through the query, as a user would. The remake must then go by
    // the marks as they stand and not by the earlier mark-all.
    for (w->QueryTYCX->First(); !w->QueryTYCX->Eof(); w->QueryTYCX->Next()) {
        w->QueryTYCX->Edit();
        w->QueryTYCX->FieldByName(u"FLAG00"_s).SetAsString(u"0"_s);
        w->QueryTYCX->Post();
    }
    w->btnCZ->click();
    EXPECT_EQ(Shown(), QStringList {u"请选择退药单据！"_s});
    EXPECT_EQ(Printed(9906), u"0||"_s);

    // Neither box ticked: nothing printed, the print still counted.
    w->chkMX->setChecked(false);
    w->LoadReturnLines();
    Mark(w, u"9203"_s);
    w->btnCZ->click();
    // The count rises from 0 to 1. Date and time are compared with literals, so the test relies on
    // a fixed clock.
    EXPECT_EQ(Printed(9203), u"1|20310310|09:30:00"_s);
    EXPECT_TRUE(ReportRequests().isEmpty());

    w->chkHZ->setChecked(true);
    w->chkMX->setChecked(true);
    // One earlier print is written and the list loaded again, so the remake brings 9906 to 2 and
    // the status text to 重制第2次.
    testDb->Exec(u"update YF_YZYPSQ set DYCS00 = 1 where YPQLPC = 9906"_sql);
    w->LoadReturnLines();
    Mark(w, u"9906"_s);
    w->btnCZ->click();
    EXPECT_EQ(Printed(9906), u"2|20310310|09:30:00"_s);
    // 9203 was marked in the step before but not in this one, so its count must not move.
    EXPECT_EQ(Printed(9203).section(u'|', 0, 0), u"1"_s);
    const QStringList reports = ReportRequests();
    // Stops here on a wrong number of reports, as the next lines index them. With both boxes
    // ticked, report 9 has to come before report 8.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].startsWith(u"9 9906"_s)) << reports[0].toStdString();
    EXPECT_TRUE(reports[1].startsWith(u"8 9906"_s)) << reports[1].toStdString();
    ASSERT_TRUE(w->QueryTYCX->Locate(u"YPQLPC"_s, {u"9906"_s}));
    EXPECT_EQ(w->QueryTYCX->FieldByName(u"DYZT00"_s).AsString(), u"重制第2次"_s);
}

TEST_F(WardReturnQueryTest, AMultiSelectMarkAllMakesAWorkListThatALaterRemakeOfOtherLinesDoesNotCount)
{
    SysParam(u"YF_QXSFLSBCLFS"_s, u"Y"_s);
    auto* w = OpenQuery();
    w->cxBtnSel->click();
    // In this setting a mark-all also stores the listed lines in TMP_YPQLPC under an id, which the
    // window keeps for the remake.
    ASSERT_FALSE(w->WorkListId.isEmpty());
    const QStringList listed = Column(w->QueryTYCX, u"YPQLPC"_s);
    EXPECT_EQ(Value(u"select string_agg(YPQLPC::text, ',' order by YPQLPC) from TMP_YPQLPC where ID0000 = :ID"_sql,
                  {{u"ID"_s, w->WorkListId}})
                  .split(u','),
        [&] {
            QStringList sorted = listed;
            // Sorted as numbers to match the order in SQL; as text, '10000' would come before
            // '9203'.
            std::sort(sorted.begin(), sorted.end(),
                [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
            return sorted;
        }());
    // The remake of the mark-all counts every listed line once.
    w->btnCZ->click();
    EXPECT_EQ(Printed(9906).section(u'|', 0, 0), u"1"_s);
    EXPECT_EQ(Printed(9203).section(u'|', 0, 0), u"1"_s);
    EXPECT_TRUE(w->WorkListId.isEmpty());

    // A later mark-all, then one line ticked: only that line counts.
    w->cxBtnSel->click();
    Mark(w, u"9906"_s);
    w->btnCZ->click();
    // 9906 goes from 1 to 2 while 9203 stays at 1, although the mark-all had listed both. Had the
    // work list still applied, 9203 would read 2 as well.
    EXPECT_EQ(Printed(9906).section(u'|', 0, 0), u"2"_s);
    EXPECT_EQ(Printed(9203).section(u'|', 0, 0), u"1"_s);
}

} // namespace
