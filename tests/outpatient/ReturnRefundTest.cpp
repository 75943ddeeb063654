// What a return gives back: the returned lines' own share, the one card first; a cancel that takes the
// refund back with the drugs, or refuses once the money left; and one card refund per return, also when
// the connection is lost while the review commits.

#include "ReturnReviewFixture.h"
#include "uReturnReview.h"

#include <QProcess>

#include <functional>

namespace {

class ReturnRefundTest : public ReturnReviewSuite
{
protected:
    // A prescription of 陈二 (self-pay ratio 0.1) dispensed yesterday, charged at the desk under "SF" + its
    // number: 12.00 from the one card YKT50002 and 5.00 in cash, its own share of 17.00:
    //   line 1: 10 boxes of amoxicillin at 12.00 (120.00, own share 12.00);
    //   line 2:  2 boxes of banlangen at 15.00 (30.00, own share 3.00);
    //   line 3:  4 boxes of banlangen at 15.00, whose own share the desk wrote: 2.00.
    // Line ids are the number's last four digits x 10 + the line.
    QString InsuredSource()
    {
        const QString no = u"00000094%1"_s.arg(++serial_, 2, 10, QChar(u'0'));
        const QVariantMap p {{u"NO"_s, no}, {u"DJH"_s, QString(u"SF"_s + no)}, {u"ID"_s, no.right(4).toInt() * 10}};
        testDb->Exec(
            u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSXM00, "
            "GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, SRRQ00, SRSJ00, JZRQ00, FYRQ00, "
            "FYSJ00, FHR000, DJH000, DYCS00) values (:NO, :YF, :GHID, :GHH, :BRID, :XM, :XB, :CSRQ, :YS, :KS, "
            ":DL, :XZ, :SR, :ZT, :SH, :JE, :TS, to_char(sysdate() - 1, 'yyyymmdd'), :SRSJ, "
            "to_char(sysdate() - 1, 'yyyymmdd'), to_char(sysdate() - 1, 'yyyymmdd'), :FYSJ, :FHR, :DJH, 0)"_sql,
            {{u"NO"_s, no}, {u"YF"_s, 401}, {u"GHID"_s, 60002}, {u"GHH"_s, u"MZ0000060002"_s}, {u"BRID"_s, 50002},
                {u"XM"_s, u"陈二"_s}, {u"XB"_s, u"2"_s}, {u"CSRQ"_s, u"19920820"_s}, {u"YS"_s, u"吴医生"_s},
                {u"KS"_s, 102}, {u"DL"_s, u"0"_s}, {u"XZ"_s, u"0"_s}, {u"SR"_s, u"2"_s}, {u"ZT"_s, u"2"_s},
                {u"SH"_s, u"Y"_s}, {u"JE"_s, 210}, {u"TS"_s, 1}, {u"SRSJ"_s, u"08:00:00"_s}, {u"FYSJ"_s, u"09:00:00"_s},
                {u"FHR"_s, 1003}, {u"DJH"_s, p.value(u"DJH"_s)}});
        // Insured lines at a self-pay ratio of 0.1; the last one with the share the desk wrote.
        const struct
        {
            int drug;
            const char16_t *name, *packing;
            double price, quantity;
            int packs, group;
            const char16_t* share; // the desk's, or empty
        } lines[] = {{1001, u"阿莫西林胶囊", u"0.25g*24粒", 12.00, 10, 24, 1, u""},
            {1101, u"板蓝根颗粒", u"10g*20袋", 15.00, 2, 20, 2, u""},
            {1101, u"板蓝根颗粒", u"10g*20袋", 15.00, 4, 20, 3, u"2.00"}};
        for (int i = 0; i < 3; ++i) {
            const auto& l = lines[i];
            testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, "
                         "ZHL000, ZB0000, YBLB00, ZFBL00, ZFJE00, SFZBY0, CXBZ00, ZCXSL0, JYSL00, BCCXSL) values "
                         "(:ID, :NO, :YPNM, :YPMC, :YPGG, :LSDJ, :SL, :DW, :ZHL, :ZB, :YBLB, :ZFBL, "
                         "cast(nullif(cast(:ZFJE as varchar), '') as numeric), 'N', 'Z', 0, 0, 0)"_sql,
                {{u"ID"_s, p.value(u"ID"_s).toInt() + i + 1}, {u"NO"_s, no}, {u"YPNM"_s, l.drug},
                    {u"YPMC"_s, QString::fromUtf16(l.name)}, {u"YPGG"_s, QString::fromUtf16(l.packing)},
                    {u"LSDJ"_s, l.price}, {u"SL"_s, l.quantity}, {u"DW"_s, u"盒"_s}, {u"ZHL"_s, l.packs},
                    {u"ZB"_s, l.group}, {u"YBLB"_s, u"2"_s}, {u"ZFBL"_s, 0.1},
                    {u"ZFJE"_s, QString::fromUtf16(l.share)}});
        }
        testDb->Exec(u"insert into SF_BRFY00 (BRID00, DJH000, JZID00, JE0000) values (50002, :DJH, null, 17)"_sql, p);
        testDb->Exec(u"insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0) values "
                     "(:DJH, '2', 50002, 'YKT50002', 12, 12), (:DJH, '1', 50002, null, 5, 0)"_sql,
            p);
        return no;
    }
    // A prescription of 陈二 dispensed yesterday of one line, 3 boxes of amoxicillin at 12.28 with a self-pay
    // ratio of 0.15 at a site that rounds line amounts to four decimals: 36.84, own share 1.8420, charged under
    // "SF" + its number by the one card YKT50002 (paidBy "2") or from the account ("1").
    QString FourDecimalSource(const QString& paidBy)
    {
        const QString no = u"00000095%1"_s.arg(++serial_, 2, 10, QChar(u'0'));
        const QVariantMap p {{u"NO"_s, no}, {u"DJH"_s, QString(u"SF"_s + no)}, {u"ID"_s, no.right(4).toInt() * 10 + 1},
            {u"KIND"_s, paidBy}, {u"CARD"_s, paidBy == u"2"_s ? u"YKT50002"_s : QString()},
            {u"MST"_s, paidBy == u"2"_s ? 1.842 : 0.0}};
        testDb->Exec(
            u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSXM00, "
            "GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, SRRQ00, SRSJ00, JZRQ00, FYRQ00, "
            "FYSJ00, FHR000, DJH000, DYCS00) values (:NO, 401, 60002, 'MZ0000060002', 50002, '陈二', '2', "
            "'19920820', '吴医生', 102, '0', '0', '2', '2', 'Y', 36.84, 1, to_char(sysdate() - 1, 'yyyymmdd'), "
            "'08:00:00', to_char(sysdate() - 1, 'yyyymmdd'), to_char(sysdate() - 1, 'yyyymmdd'), '09:00:00', "
            "1003, :DJH, 0)"_sql,
            p);
        testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000, "
                     "ZB0000, YBLB00, ZFBL00, HJJE00, ZFJE00, SFZBY0, CXBZ00, ZCXSL0, JYSL00, BCCXSL) values "
                     "(:ID, :NO, 1001, '阿莫西林胶囊', '0.25g*24粒', 12.28, 3, '盒', 24, 1, '2', 0.15, 36.84, "
                     "1.842, 'N', 'Z', 0, 0, 0)"_sql,
            p);
        testDb->Exec(
            u"insert into SF_BRFY00 (BRID00, DJH000, JZID00, JE0000) values (50002, :DJH, null, 1.842)"_sql, p);
        testDb->Exec(u"insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0) values "
                     "(:DJH, :KIND, 50002, :CARD, 1.842, :MST)"_sql,
            p);
        return no;
    }
    // The return's refund document as it stands: its charge, then each part "kind:amount:card", by kind.
    QString ExactRefund(const QString& returnNo) const
    {
        return testDb->Scalar(u"select (select string_agg(f.JE0000::float8::text, ',') from SF_BRFY00 f "
                              "where f.DJH000 = r.DJH000) || ' ' || "
                              "(select string_agg(z.DJLX00 || ':' || z.ZFJE00::float8 || ':' || nvl(z.YKTID0, '-'), "
                              "',' order by z.DJLX00) from SF_DJZFFS z where z.DJH000 = r.DJH000) "
                              "from YF_MZCF00 r where r.CFLSH0 = :R"_sql,
            {{u"R"_s, returnNo}});
    }
    // The return order: the quantities of lines 1 to 3 (0 for none) written and SP_YF_MZCFTY run and
    // committed, waiting for review (review "1") or completed at once ("0"). Answers the return's number.
    QString OrderReturn(const QString& source, const QList<double>& quantities, const QString& review = u"1"_s)
    {
        const int id = source.right(4).toInt() * 10;
        Transaction tx;
        for (int line = 0; line < quantities.size(); ++line)
            connection->Execute(u"update YF_MZCFMX set BCCXSL = :SL where CFID00 = :ID"_sql,
                {{u"SL"_s, quantities[line]}, {u"ID"_s, id + line + 1}});
        StoredProc proc(u"SP_YF_MZCFTY"_s, connection);
        proc.ParamByName(u"P_CFLSH0"_s).SetAsString(source);
        proc.ParamByName(u"P_CZYBH0"_s).SetAsString(u"1001"_s);
        proc.ParamByName(u"P_FHRBH0"_s).SetAsString(u"1001"_s);
        proc.ParamByName(u"P_CLBZ00"_s).SetAsString(review);
        proc.ParamByName(u"P_YFBMBH"_s).SetAsString(u"401"_s);
        proc.ExecProc();
        const QString back = proc.ParamByName(u"P_RET_CFLSH0"_s).AsString();
        tx.Commit();
        return back;
    }
    // The return's refund document as another workstation sees it: its parts by kind
    // ("kind:card part:amount", ordered by kind) and the patient's charge.
    QString Refund(const QString& returnNo) const
    {
        return testDb->Scalar(u"select coalesce(string_agg(DJLX00 || ':' || to_char(MSTZF0, 'fm990.00') || ':' "
                              "|| to_char(ZFJE00, 'fm990.00'), ',' order by DJLX00), '-') || ' charge ' "
                              "|| (select to_char(JE0000, 'fm990.00') from SF_BRFY00 b where b.DJH000 = r.DJH000) "
                              "from YF_MZCF00 r left join SF_DJZFFS z on z.DJH000 = r.DJH000 "
                              "where r.CFLSH0 = :R group by r.DJH000"_sql,
            {{u"R"_s, returnNo}});
    }
    QString RefundRows(const QString& returnNo) const
    {
        return testDb->Scalar(u"select (select count(*) from SF_DJZFFS z where z.DJH000 = r.DJH000) || '/' || "
                              "(select count(*) from SF_BRFY00 b where b.DJH000 = r.DJH000) "
                              "from YF_MZCF00 r where r.CFLSH0 = :R"_sql,
            {{u"R"_s, returnNo}});
    }
    // The amounts the card library was asked to give back, in order.
    QStringList CardRefunds() const
    {
        QStringList amounts;
        for (const QJsonObject& call : Calls(u"HisQrnYkt"_s))
            if (call[u"function"_s].toString() == u"His_mst_payreturn"_s)
                amounts << QString::number(call[u"amount"_s].toDouble(), 'f', 2);
        return amounts;
    }
    QString Asked(const QString& returnNo) const
    {
        return testDb->Scalar(u"select string_agg(YKTID0 || '/' || to_char(JE0000, 'fm990.00') || '/' || ZT0000, ',') "
                              "from YF_MZTYTF where CFLSH0 = :R"_sql,
            {{u"R"_s, returnNo}});
    }

private:
    static inline int serial_ = 0;
};

TEST_F(ReturnRefundTest, PartialReturnsGiveBackTheOwnShareCardFirstAndTheReviewPaysTheCardOnce)
{
    const QString source = InsuredSource();
    struct Step
    {
        const char* name;
        QList<double> quantities;
        QString refund; // the refund document
        QString grossAmount; // CFZJE0 of the return
        QStringList card; // what the review asked the card library to give back
    };
    const Step steps[] = {
        {"half of line 1: its own share, all from the card", {5}, u"2:-6.00:-6.00 charge -6.00"_s, u"-60.00"_s,
            {u"6.00"_s}},
        {"the rest of line 1, line 2 and half of line 3 (the desk's share): the card's last 6.00, then cash", {5, 2, 2},
            u"1:0.00:-4.00,2:-6.00:-6.00 charge -10.00"_s, u"-120.00"_s, {u"6.00"_s}},
        {"the rest of line 3: the card gave all back already", {0, 0, 2}, u"1:0.00:-1.00 charge -1.00"_s, u"-30.00"_s,
            {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        prompter.Reset();
        QFile::remove(folder.filePath(u"HisQrnYkt.calls.jsonl"_s));
        const QString back = OrderReturn(source, step.quantities);
        EXPECT_EQ(Refund(back), step.refund);
        EXPECT_EQ(testDb->Scalar(
                      u"select to_char(CFZJE0, 'fm9990.00') from YF_MZCF00 where CFLSH0 = :R"_sql, {{u"R"_s, back}}),
            step.grossAmount);
        EXPECT_TRUE(ReviewReturnWithRefund(back, 1001, u"1001"_s));
        EXPECT_EQ(State(back), u"5"_s);
        EXPECT_EQ(CardRefunds(), step.card);
        // A second review finds the return reviewed: nothing more to the card.
        EXPECT_FALSE(ReviewReturnWithRefund(back, 1001, u"1001"_s));
        EXPECT_EQ(CardRefunds(), step.card);
    }
    // Altogether what the desk took: 12.00 to the card, 5.00 in cash.
    EXPECT_EQ(testDb->Scalar(u"select sum(z.MSTZF0) || '/' || sum(z.ZFJE00) from SF_DJZFFS z join YF_MZCF00 r "
                             "on r.DJH000 = z.DJH000 where r.BCCFH0 = :S"_sql,
                  {{u"S"_s, source}}),
        u"-12.00/-17.00"_s);
}

// A line charged a share of four decimals, given back in parts: each return gives back what the line charged
// for all that has come back with it less what the returns before it gave back, so the parts sum to the share
// exactly; the card is given back whole cents, the rest goes to the account.
TEST_F(ReturnRefundTest, ReturnsOfAShareOfFourDecimalsSumToItExactly)
{
    struct Step
    {
        QList<double> quantities; // of the line; none: the last return is cancelled
        QString review; // "1" waits for the review (made at once after), "0" completes at once
        QString refund; // the return's refund document: its charge, then "kind:amount:card"
        QStringList card; // what the review gave back to the card
    };
    struct Case
    {
        const char* name;
        QString paidBy; // "2" the one card, "1" the account
        QList<Step> steps;
    };
    const Case cases[] = {
        {"by the card, a box at a time", u"2"_s,
            {{{1}, u"1"_s, u"-0.61 2:-0.61:YKT50002"_s, {u"0.61"_s}},
                {{1}, u"1"_s, u"-0.62 2:-0.62:YKT50002"_s, {u"0.62"_s}},
                {{1}, u"1"_s, u"-0.612 1:-0.002:-,2:-0.61:YKT50002"_s, {u"0.61"_s}}}},
        {"from the account, two boxes back and cancelled, then all three", u"1"_s,
            {{{2}, u"0"_s, u"-1.23 1:-1.23:-"_s, {}}, {{}, {}, {}, {}}, {{3}, u"0"_s, u"-1.842 1:-1.842:-"_s, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = FourDecimalSource(c.paidBy);
        QString back;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.refund.toStdString());
            prompter.Reset();
            QFile::remove(folder.filePath(u"HisQrnYkt.calls.jsonl"_s));
            if (step.quantities.isEmpty()) {
                ASSERT_EQ(CancelCompletedReturn(back), TReturnCancel::Done);
                continue;
            }
            back = OrderReturn(source, step.quantities, step.review);
            EXPECT_EQ(ExactRefund(back), step.refund);
            if (step.review == u"1"_s) {
                EXPECT_TRUE(ReviewReturnWithRefund(back, 1001, u"1001"_s));
            }
            EXPECT_EQ(State(back), u"5"_s);
            EXPECT_EQ(CardRefunds(), step.card);
        }
        // What the live returns gave back is what the line charged.
        EXPECT_EQ(testDb->Scalar(u"select sum(f.JE0000)::float8 from SF_BRFY00 f join YF_MZCF00 r "
                                 "on r.DJH000 = f.DJH000 where r.BCCFH0 = :S and r.CFZT00 = '5'"_sql,
                      {{u"S"_s, source}}),
            u"-1.842"_s);
    }
}

TEST_F(ReturnRefundTest, AReturnNeverGivesBackMoreThanTheSourceTook)
{
    struct Case
    {
        const char* name;
        double cardPaid; // the source's only payment part instead of the desk's 12.00 + 5.00, 0 for none
        QString refund;
    };
    const Case cases[] = {
        {"the desk took 4.00 from the card only", 4, u"2:-4.00:-4.00 charge -4.00"_s},
        {"charged to the account at dispensing, no payment parts", 0, u"1:0.00:-12.00 charge -12.00"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = InsuredSource();
        const QVariantMap p {{u"DJH"_s, QString(u"SF"_s + source)}, {u"JE"_s, c.cardPaid}};
        testDb->Exec(u"delete from SF_DJZFFS where DJH000 = :DJH"_sql, p);
        if (c.cardPaid > 0)
            testDb->Exec(u"insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0) "
                         "values (:DJH, '2', 50002, 'YKT50002', :JE, :JE)"_sql,
                p);
        EXPECT_EQ(Refund(OrderReturn(source, {10})), c.refund);
    }
}

TEST_F(ReturnRefundTest, CancelTakesAnUnpaidRefundBackWithTheDrugs)
{
    const QString source = InsuredSource();
    const QString back = OrderReturn(source, {5}, u"0"_s);
    ASSERT_EQ(State(back), u"5"_s);
    EXPECT_EQ(RefundRows(back), u"1/1"_s);
    EXPECT_EQ(CancelCompletedReturn(back), TReturnCancel::Done);
    EXPECT_EQ(State(back), u"3"_s);
    EXPECT_EQ(RefundRows(back), u"0/0"_s);
    EXPECT_EQ(testDb->Scalar(u"select ZCXSL0 from YF_MZCFMX where CFID00 = :ID"_sql,
                  {{u"ID"_s, source.right(4).toInt() * 10 + 1}}),
        u"0"_s);
    // The whole own share can come back again.
    EXPECT_EQ(Refund(OrderReturn(source, {10})), u"2:-12.00:-12.00 charge -12.00"_s);
}

TEST_F(ReturnRefundTest, CancelOfAReturnWhoseRefundLeftIsRefusedAndChangesNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(ReturnRefundTest&, const QString&)> giveBack;
        QString message;
    };
    const Case cases[] = {
        {"paid to the card by the review",
            [](ReturnRefundTest&, const QString& back) { ASSERT_TRUE(ReviewReturnWithRefund(back, 1001, u"1001"_s)); },
            u"退药处方%1的退费已退到一卡通,不能撤消!"_s},
        {"asked of the card library without an answer",
            [](ReturnRefundTest& t, const QString& back) {
                testDb->Exec(u"insert into YF_MZTYTF (CFLSH0, DJH000, YKTID0, BRID00, JE0000, ZT0000) "
                             "select CFLSH0, DJH000, 'YKT50002', 50002, 6, '0' from YF_MZCF00 where CFLSH0 = :R"_sql,
                    {{u"R"_s, back}});
                (void)t;
                ASSERT_TRUE(ReviewReturnWithRefund(back, 1001, u"1001"_s));
            },
            u"退药处方%1的一卡通退费待收费处核对,不能撤消!"_s},
        {"settled at the charge desk",
            [](ReturnRefundTest&, const QString& back) {
                testDb->Exec(u"update YF_MZCF00 set CFZT00 = '5' where CFLSH0 = :R"_sql, {{u"R"_s, back}});
                testDb->Exec(u"update SF_BRFY00 set JZID00 = 1 where DJH000 = (select DJH000 from YF_MZCF00 "
                             "where CFLSH0 = :R)"_sql,
                    {{u"R"_s, back}});
            },
            u"退药处方%1的退费已由收费处办理,不能撤消!"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = InsuredSource();
        const QString back = OrderReturn(source, {5});
        c.giveBack(*this, back);
        prompter.Reset();
        const int stock = Stock();
        const QString before = Refund(back) + u" "_s + Asked(back) + u" "_s + SourceReturned(back);
        PendingMark(back);
        EXPECT_EQ(CancelCompletedReturn(back), TReturnCancel::Refused);
        ASSERT_EQ(prompter.Log().size(), 1u);
        EXPECT_EQ(prompter.Log()[0].request.text, u"门诊处方退药撤消操作失败！\r\n"_s + c.message.arg(back));
        EXPECT_EQ(State(back), u"5"_s);
        EXPECT_EQ(Refund(back) + u" "_s + Asked(back) + u" "_s + SourceReturned(back), before);
        EXPECT_EQ(Stock(), stock);
        EXPECT_FALSE(MarkCommitted(back));
    }
}

TEST_F(ReturnRefundTest, TheConnectionLostWhileTheReviewCommitsPaysTheCardOnce)
{
    const QString source = InsuredSource();
    const QString back = OrderReturn(source, {5});
    // The commit that keeps the review with its paid card refund waits, so that it can be cut off there.
    testDb->Exec(u"create function yf_test_slow_commit() returns trigger language plpgsql as $$ "
                 "begin perform pg_sleep(30); return null; end $$"_sql);
    testDb->Exec(u"create constraint trigger yf_test_slow_commit after update on YF_MZTYTF deferrable initially "
                 "deferred for each row when (new.ZT0000 = '1') execute function yf_test_slow_commit()"_sql);

    std::unique_ptr<Database> workstation = testDb->Connect();
    delete DLLDM;
    DLLDM = new TDLLDM(workstation.get());
    SetDefaultDatabase(workstation.get());
    // Another connection (the owner's: no workstation watches or ends another) ends the workstation's session
    // as soon as its commit waits.
    const qint64 pid = workstation->BackendPid();
    QProcess killer;
    killer.start(u"psql"_s,
        {u"-X"_s, u"-q"_s, u"-d"_s, u"dbname="_s + testDb->Name() + u" user="_s + TestDatabase::OwnerRole(), u"-c"_s,
            u"do $$ declare i int := 0; begin "
            "while i < 600 and not exists (select 1 from pg_stat_activity where pid = %1 and wait_event = 'PgSleep') "
            "loop perform pg_sleep(0.05); i := i + 1; end loop; perform pg_terminate_backend(%1, 5000); end $$"_s.arg(
                pid)});
    ASSERT_TRUE(killer.waitForStarted(10000));
    bool lost = false;
    try {
        ReviewReturnWithRefund(back, 1001, u"1001"_s);
    } catch (const DbError& e) {
        lost = e.ErrorKind() == DbError::Kind::ConnectionLost;
    }
    killer.waitForFinished(30000);
    delete DLLDM;
    DLLDM = new TDLLDM(connection);
    SetDefaultDatabase(connection);
    workstation.reset();
    testDb->Exec(u"drop trigger yf_test_slow_commit on YF_MZTYTF"_sql);
    testDb->Exec(u"drop function yf_test_slow_commit()"_sql);
    ASSERT_TRUE(lost) << killer.readAllStandardError().toStdString();

    // The card got the money; the review did not stand; the refund stays asked for.
    EXPECT_EQ(CardRefunds(), QStringList {u"6.00"_s});
    EXPECT_EQ(State(back), u"0"_s);
    EXPECT_EQ(Asked(back), u"YKT50002/6.00/0"_s);

    // The second review completes the return and pays nothing, and says so.
    prompter.Reset();
    EXPECT_TRUE(ReviewReturnWithRefund(back, 1001, u"1001"_s));
    EXPECT_EQ(State(back), u"5"_s);
    EXPECT_EQ(CardRefunds(), QStringList {u"6.00"_s});
    EXPECT_EQ(Shown(),
        QStringList {QString(u"退药处方"_s + back + u"的一卡通退费已经办理过,本次不再退费,请到收费处核对!"_s)});
    // Left for the charge desk: the return, the amount, the card.
    EXPECT_EQ(Asked(back), u"YKT50002/6.00/0"_s);
}

} // namespace
