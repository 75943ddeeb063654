// The department borrowing slip: the question first, the rules by setting, the amounts of what is still out.

#include "GbkText.h"
#include "PrintSuite.h"
#include "SlipBuilders.h"
#include "uPrescriptionTextSlips.h"
#include "uTextSlipFormat.h"

using namespace slip;

// The slips are read back as the raw bytes sent to the port, so columns, padding and line ends are
// compared exactly. All tests draw on the two documents stored in SetUp.
class BorrowingSlipTest : public PrintSuite
{
protected:
    void SetUp() override
    {
        PrintSuite::SetUp();
        InsertPeople();
        // The three date columns differ so that the printed date shows where it came from: JY0001
        // prints 2026-03-02 from QRRQ00, while JY0002, whose QRRQ00 is null, prints 2026-03-03
        // from HDRQ00.
        HisDatabase()->Execute(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, SRRQ00, QRRQ00, HDRQ00) values"
                               " ('JY0001', 301, 990002, '20260301', '20260302', '20260303'),"
                               " ('JY0002', 301, 990002, '20260301', null, '20260303')"_sql);
        // Two lines out in full, one fully given back (still out: 0).
        HisDatabase()->Execute(u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPMC00, YPGG00, CKDW00, CKSL00, GJDJ00, LSDJ00,"
                               " JYSYSL) values (900001, 'JY0001', '头孢克洛', '0.25g*6', '盒', 3, 15, 18.6, 3),"
                               " (900002, 'JY0001', '阿莫西林', '0.25g*24', '盒', 2, 10, 12.5, 0),"
                               " (900003, 'JY0001', '维生素C', '0.1g*100', '瓶', 1, 3, 3.8, 1),"
                               " (900004, 'JY0002', '维生素C', '0.1g*100', '瓶', 1, 3, 3.8, 1)"_sql);
    }
    QList<QByteArray> PrintedLines(const QString& number, bool reprint)
    {
        // The question comes up inside the print call, so its answer has to be queued beforehand.
        prompter.PushButton(PromptButton::Yes);
        PrintDeptBorrowingSlip(number, reprint);
        QList<QByteArray> lines = TakePortBytes().split('\n');
        // The output ends in a line feed, which leaves an empty last piece after the split. The
        // kept lines still end in their carriage return.
        lines.removeLast();
        return lines;
    }
};

TEST_F(BorrowingSlipTest, NoToTheQuestionPrintsNothing)
{
    prompter.PushButton(PromptButton::No);
    PrintDeptBorrowingSlip(u"JY0001"_s, false);
    ASSERT_EQ(1u, prompter.Log().size());
    EXPECT_EQ(u"是否打印？"_s, prompter.Log().front().request.text);
    EXPECT_TRUE(TakePortBytes().isEmpty());
}

TEST_F(BorrowingSlipTest, SlipLinesAndRules)
{
    // The setting changes only the length of the rules; the other checked lines must be the same
    // under both values.
    for (const QString& setting : {u"Y"_s, u"N"_s}) {
        SysParam(u"YF_LYDSFDYJE"_s, setting);
        const QList<QByteArray> lines = PrintedLines(u"JY0001"_s, false);
        const QByteArray rule = QByteArray(12, ' ') + QByteArray(setting == u"Y"_s ? 70 : 50, '-') + "\r\r";
        // Six lines come before the first drug, each of the three drugs takes a line and a rule,
        // and the total and the signatures close the slip: 6 + 3 x 2 + 2 = 14.
        ASSERT_EQ(14, lines.size()) << setting.toStdString();
        EXPECT_EQ("\r\r", lines[0]);
        EXPECT_EQ(R(64, L(32, u"示范医院门诊药房借药单"_s)) + "\r", lines[1]);
        EXPECT_EQ(R(26, L(14, u"日期:2026-03-02"_s)) + R(35, u"借药部门:儿科"_s) + R(10, u"       №JY0001"_s) + "\r",
            lines[2]);
        for (int i : {3, 5, 7, 9, 11})
            EXPECT_EQ(rule, lines[i]) << i;
        // The amount is the price times the quantity still out: 18.60 x 3 = 55.80.
        EXPECT_EQ(
            R(34, L(22, u"头孢克洛/0.25g*6"_s)) + L(8, u"盒"_s) + L(8, u"3"_s) + "     18.60       55.80\r", lines[6]);
        // Given back in full: its lent quantity, an amount of 0.00, nothing added.
        EXPECT_EQ(
            R(34, L(22, u"阿莫西林/0.25g*24"_s)) + L(8, u"盒"_s) + L(8, u"2"_s) + "     12.50        0.00\r", lines[8]);
        // 55.80 + 0.00 + 3.80 = 59.60.
        EXPECT_EQ(R(30, L(18, u"合计金额:59.60"_s)) + "\r", lines[12]);
        EXPECT_EQ(R(27, L(15, u"主任："_s)) + L(15, u"经办:"_s) + L(15, u"借药人："_s)
                + R(15, u"打印日期：2026-03-05"_s) + "\r",
            lines[13]);
    }
}

TEST_F(BorrowingSlipTest, ReprintUnconfirmedAndUnknownDocuments)
{
    const QList<QByteArray> reprint = PrintedLines(u"JY0002"_s, true);
    EXPECT_EQ(R(64, L(32, u"示范医院门诊药房借药单(补打)"_s)) + "\r", reprint[1]);
    EXPECT_TRUE(reprint[2].startsWith(R(26, L(14, u"日期:2026-03-03"_s))));

    const QList<QByteArray> unknown = PrintedLines(u"JY9999"_s, false);
    // An unknown number is not refused: the slip has an empty date and department and no drug
    // lines, so 14 - 3 x 2 = 8 lines remain and the total moves up to index 6.
    ASSERT_EQ(8, unknown.size());
    EXPECT_EQ(R(26, L(14, u"日期:"_s)) + R(35, u"借药部门:"_s) + R(10, u"       №JY9999"_s) + "\r", unknown[2]);
    EXPECT_EQ(R(30, L(18, u"合计金额:0.00"_s)) + "\r", unknown[6]);
}
