// The pharmacist's review of ward orders: the claim of each open window, the review of a patient and of a
// ward, and the drug-use screening with its colours.

#include "WardSuite.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "InputEditBDE.h"
#include "UnitYF_YZSH.h"
#include "uOrderReview.h"

#include <QToolButton>

namespace {

// Tests the review of ward orders at pharmacy 402 against stays and request lines the fixture
// inserts. Opening a review marks the open lines with its own marker, the lists show what was
// marked, a result is stored on the lines of a patient or a ward, and closing gives the rest back.
// SHSJ00 carries both things: the marker while a line is unreviewed and the time of the review
// afterwards. The screening tests build on this with order rows and a scripted PassClient, whose
// logged calls and returned levels they compare with the colours stored in TSYS00.
class OrderReviewTest : public WardSuite
{
protected:
    // An inpatient stay with its unreviewed open lines at pharmacy 402: one line per (request, order) pair.
    void Stay(int stay, int ward, const QList<std::pair<int, int>>& lines, const QString& claim = {})
    {
        // A test may call this twice for one stay, to give it lines in two wards, so an existing
        // stay row is kept. The number is bound a second time as text for building the names.
        testDb->Exec(u"insert into ZY_BRXXB0 (ZYID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, DQKS00, ZZYS00, RYZD00) "
                     "values (:ZY, 'ZY' || :ZYT, 'MRN' || :ZYT, '病人' || :ZYT, '1', '19600102', 201, 2002, '肺炎') "
                     "on conflict do nothing"_sql,
            {{u"ZY"_s, stay}, {u"ZYT"_s, QString::number(stay)}});
        // The request number also serves as YZMXID, the number of the order line, so rows added to
        // BQ_YPYZMX must follow the same numbering. SHRQ00 '20991231' stands for "not reviewed
        // yet".
        for (const auto& [request, order] : lines)
            testDb->Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, YFBMBH, YZID00, "
                         "YZMXID, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, QLDW00, CSL000, JLDW00, PCMC00, YPYFMC, "
                         "QLZT00, CXBZ00, THBZ00, SHRQ00, SHSJ00) values (:Q, :ZY, 'ZY' || :ZYT, '病人' || :ZYT, "
                         "'B' || :ZYT, :BQ, 402, :YZ, :Q, 1001, '阿莫西林胶囊', '0.25g', 0.5, 3, '粒', 0.5, 'g', "
                         "'tid', '口服', '1', 'Z', '0', '20991231', :CLAIM)"_sql,
                {{u"Q"_s, request}, {u"ZY"_s, stay}, {u"ZYT"_s, QString::number(stay)}, {u"BQ"_s, ward},
                    {u"YZ"_s, order}, {u"CLAIM"_s, claim}});
    }
    QString Claim(int request) const
    {
        return Value(u"select nvl(SHSJ00, '-') from YF_YZYPSQ where YPQLPC = :Q"_sql, {{u"Q"_s, request}});
    }
    QString ReviewOf(int request) const
    {
        // While SHRQ00 is 20991231, SHSJ00 may hold the marker of some window, which differs from
        // run to run, so it is shown as "-". An untouched line thus reads "-|0|20991231|-|-".
        return Value(u"select nvl(to_char(SHBZ00),'-')||'|'||THBZ00||'|'||SHRQ00||'|'"
                     "||case when SHRQ00 = '20991231' then '-' else SHSJ00 end||'|'"
                     "||nvl(to_char(SHR000),'-') from YF_YZYPSQ where YPQLPC = :Q"_sql,
            {{u"Q"_s, request}});
    }
    static QStringList Stays(TfrmYF_YZSH* f)
    {
        // Rows are read by index, so the current record, and with it the patient shown, does not
        // move. An inactive query gives an empty list.
        QStringList stays;
        Query* q = f->QueryFKY;
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            stays << q->AsStringAt(r, q->FieldIndex(u"ZYID00"_s));
        return stays;
    }
    static void ChoosePatient(TfrmYF_YZSH* f, int stay)
    {
        // indexOf counts from 0 and SetRecNo from 1. A stay that is not listed gives -1 and stops
        // this helper, though not the test calling it.
        const int record = int(Stays(f).indexOf(QString::number(stay)));
        ASSERT_GE(record, 0) << stay;
        f->QueryFKY->SetRecNo(record + 1);
    }
    static void ChooseWard(TfrmYF_YZSH* f, int ward, const QString& name)
    {
        f->edBqBm->setText(name);
        // The row has the shape the lookup hands over, with the name first and the ward's number
        // last. The exit handler then applies it to the list, so it must come after both
        // assignments.
        f->edBqBm->ResultValues = {name, QString::number(ward), QString(), QString(), QString::number(ward)};
        f->edBqBmExit();
    }
};

TEST_F(OrderReviewTest, EachOpenReviewSeesOnlyTheLinesItClaimedAndClosingGivesThemBack)
{
    Stay(79101, 301, {{910101, 9101}});
    Stay(79102, 301, {{910201, 9102}});
    TOrderReview first(402, connection);
    // Claim and Release return an optional error, so no value means success.
    ASSERT_FALSE(first.Claim().has_value());
    // Lines arriving later go to the next review opened, on another workstation.
    Stay(79103, 302, {{910301, 9103}});
    // The second review works over its own connection, so it finds the first claim only if that
    // was committed, as between two workstations.
    auto workstation = testDb->Connect();
    TOrderReview second(402, workstation.get());
    ASSERT_FALSE(second.Claim().has_value());
    EXPECT_NE(first.Marker(), second.Marker());
    EXPECT_EQ(Claim(910101), first.Marker());
    EXPECT_EQ(Claim(910201), first.Marker());
    EXPECT_EQ(Claim(910301), second.Marker());

    // Releasing one review must clear its own marker and leave the lines held by the other.
    ASSERT_FALSE(first.Release().has_value());
    EXPECT_EQ(Claim(910101), u"-"_s);
    EXPECT_EQ(Claim(910301), second.Marker());
    ASSERT_FALSE(second.Release().has_value());

    // The window claims on show, lists what it claimed, and gives it back when it closes.
    auto* f = Open<TfrmYF_YZSH>();
    EXPECT_TRUE(Stays(f).contains(u"79101"_s));
    EXPECT_TRUE(Stays(f).contains(u"79103"_s));
    EXPECT_EQ(Claim(910101), f->Review().Marker());
    ChoosePatient(f, 79101);
    EXPECT_EQ(f->QueryFKYMX->RecordCount(), 1);
    // The amount is calculated from the row: 3 units at 0.5 make 1.5.
    EXPECT_EQ(f->QueryFKYMX->FieldByName(u"C_YPJE"_s).AsString(), u"1.5"_s);
    f->CloseForm();
    EXPECT_EQ(Claim(910101), u"-"_s);
    EXPECT_EQ(Claim(910301), u"-"_s);
}

TEST_F(OrderReviewTest, LinesOfAWindowThatNeverClosedStayOutOfLaterLists)
{
    Stay(79201, 301, {{920101, 9201}});
    // Claims and does not release before the window opens, which leaves the lines as a window that
    // crashed would.
    TOrderReview crashed(402, connection);
    ASSERT_FALSE(crashed.Claim().has_value());
    Stay(79202, 301, {{920201, 9202}});
    auto* f = Open<TfrmYF_YZSH>();
    EXPECT_FALSE(Stays(f).contains(u"79201"_s));
    EXPECT_TRUE(Stays(f).contains(u"79202"_s));
    f->CloseForm();
    // Closing the window clears its own marker only; the foreign one on this line stays as it was.
    EXPECT_EQ(Claim(920101), crashed.Marker());
    EXPECT_EQ(Claim(920201), u"-"_s);
    // Gives the line back, so it is not left claimed for whatever runs next.
    crashed.Release();
}

TEST_F(OrderReviewTest, ReviewingOnePatientStoresTheResultOnAllHisLinesInTheWard)
{
    struct Case
    {
        const char* name;
        int result; // item of the result combo, -1 none
        PromptButton answer;
        QString stored; // SHBZ00|THBZ00|SHRQ00|SHSJ00|SHR000 of each line
        QStringList shown;
    };
    const QString unreviewed = u"-|0|20991231|-|-"_s;
    // The combo's item 0 stores SHBZ00 1 and item 1 stores 2. A failed review also asks about
    // returning: Yes sets THBZ00 to 4, No leaves it 0. Without a result a message appears and the
    // lines stay unreviewed.
    const Case cases[] = {
        {"failed and returned", 1, PromptButton::Yes, u"2|4|20310310|09:30:00|1011"_s,
            {u"审核不合格,是否进行退回处理?"_s}},
        {"failed, kept", 1, PromptButton::No, u"2|0|20310310|09:30:00|1011"_s, {u"审核不合格,是否进行退回处理?"_s}},
        {"passed", 0, PromptButton::Yes, u"1|0|20310310|09:30:00|1011"_s, {}},
        {"no result", -1, PromptButton::Yes, unreviewed, {u"审核前请先选择审核结果"_s}},
    };
    int stay = 79300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++stay;
        // Stay 79301 gives the requests 793011, 793012 and 793013. The first two lie in ward 301
        // under different orders, so the result must reach beyond one order; the third is the same
        // patient's line in ward 302 and must stay untouched.
        const int a = stay * 10 + 1, b = stay * 10 + 2, otherWard = stay * 10 + 3;
        Stay(stay, 301, {{a, stay}, {b, stay + 1000}});
        Stay(stay, 302, {{otherWard, stay + 2000}});
        prompter.Reset();
        auto* f = Open<TfrmYF_YZSH>();
        ChooseWard(f, 301, u"内科病区"_s);
        ChoosePatient(f, stay);
        f->EcbSHJG->SetItemIndex(c.result);
        // An answer is queued only where a question is expected, that is for the failed result.
        if (c.result == 1)
            prompter.PushButton(c.answer);
        f->btnDRSH->click();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(ReviewOf(a), c.stored);
        EXPECT_EQ(ReviewOf(b), c.stored);
        // A reviewed patient leaves the list; with no result chosen he must still be there.
        EXPECT_EQ(Stays(f).contains(QString::number(stay)), c.result < 0);
        EXPECT_EQ(ReviewOf(otherWard), unreviewed);
        f->CloseForm();
    }
}

TEST_F(OrderReviewTest, ReviewingAWardNeedsTheWardChosen)
{
    Stay(79401, 301, {{794011, 7941}});
    Stay(79402, 302, {{794021, 7942}});
    auto* f = Open<TfrmYF_YZSH>();
    // The result is chosen already, so the missing ward is the one thing left to stop the review.
    f->EcbSHJG->SetItemIndex(0);
    f->btnQQSH->click();
    EXPECT_EQ(Shown(), QStringList {u"请先选择某一病区！"_s});
    EXPECT_TRUE(ReviewOf(794011).startsWith(u"-|0|20991231"_s));

    prompter.Reset();
    ChooseWard(f, 302, u"外科病区"_s);
    EXPECT_TRUE(Stays(f).contains(u"79402"_s));
    EXPECT_FALSE(Stays(f).contains(u"79401"_s));
    f->EcbSHJG->SetItemIndex(1);
    prompter.PushButton(PromptButton::Yes);
    f->btnQQSH->click();
    EXPECT_EQ(Shown(), QStringList {u"全区审核不合格,是否进行退回处理?"_s});
    EXPECT_EQ(ReviewOf(794021), u"2|4|20310310|09:30:00|1011"_s);
    EXPECT_TRUE(ReviewOf(794011).startsWith(u"-|0|20991231"_s));
    // The review covers the listed patients of the ward, so the list is empty afterwards, while
    // the line in ward 301 is still open.
    EXPECT_TRUE(Stays(f).isEmpty());
}

// Screening

class OrderScreeningTest : public OrderReviewTest
{
protected:
    // The base set-up comes first, and the client's name is written before LoadSettings, so that
    // it is in force when a test opens the window.
    void SetUp() override
    {
        OrderReviewTest::SetUp();
        Setting(u"PASS"_s, u"DLL"_s, u"PassClient.dll"_s);
        LoadSettings();
    }
    // An order of three lines and an order of one for the stay, with their order lines.
    void TwoOrders(int stay)
    {
        const int first = stay * 10 + 1, second = stay * 10 + 2;
        Stay(stay, 301,
            {{first * 10 + 1, first}, {first * 10 + 2, first}, {first * 10 + 3, first}, {second * 10 + 1, second}});
        // The second order names frequency 999, which has no row, to reach the fallback when the
        // frequency is sent.
        testDb->Exec(
            u"insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, QYRQ00, CLBZ00, PCID00, YPYFMC, KZYS00) values "
            "(:A, :ZY, 301, '20310309', '0', 3, '口服', 2002), (:B, :ZY, 301, '20310309', '1', 999, '静滴', 2002)"_sql,
            {{u"A"_s, first}, {u"B"_s, second}, {u"ZY"_s, stay}});
        testDb->Exec(
            u"insert into BQ_YPYZMX (YZMXID, YZID00, YPNM00, YPMC00, MCSL00, JLDW00) values "
            "(:A * 10 + 1, :A, 1001, '阿莫西林胶囊', 0.5, 'g'), (:A * 10 + 2, :A, 1002, '头孢呋辛', 0.75, 'g'), "
            "(:A * 10 + 3, :A, 1101, '板蓝根颗粒', 10, 'g'), (:B * 10 + 1, :B, 1002, '头孢呋辛', 1.5, 'g')"_sql,
            {{u"A"_s, first}, {u"B"_s, second}});
    }
    QString Colour(int request) const
    {
        return Value(u"select nvl(to_char(TSYS00), '-') from YF_YZYPSQ where YPQLPC = :Q"_sql, {{u"Q"_s, request}});
    }
    QList<int> Commands() const
    {
        // Keeps the codes in the order of the calls, so a test can compare the sequence as well as
        // the number.
        QList<int> codes;
        for (const QJsonObject& call : PassCalls(u"PassRunCommand"_s))
            codes << call.value(u"code"_s).toInt();
        return codes;
    }
};

TEST_F(OrderScreeningTest, EachOrderIsSentOnceAndItsFirstLineTakesTheLevelPlusOne)
{
    SysParam(u"YF_SFSYPASSXT"_s, u"Y"_s);
    // The client answers with one level for each order, in the order they were sent: 2 for the
    // first and 0 for the second, stored as 3 and 1.
    Scenario(u"PassClient"_s, {{u"levels"_s, QJsonArray {2, 0}}});
    TwoOrders(79501);
    auto* f = Open<TfrmYF_YZSH>();
    ChoosePatient(f, 79501);
    f->btnSinglePass->click();

    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Commands(), (QList<int> {402, 3}));
    const QList<QJsonObject> patients = PassCalls(u"PassSetPatient"_s);
    ASSERT_EQ(patients.size(), 1);
    EXPECT_EQ(Texts(patients[0]),
        (QStringList {u"MRN79501"_s, u"79501"_s, u"病人79501"_s, u"1"_s, u"1960-01-02"_s, {}, {}, u"201/内科"_s,
            u"2002/郑医生"_s, {}}));
    const QList<QJsonObject> drugs = PassCalls(u"PassAddDrug"_s);
    ASSERT_EQ(drugs.size(), 4);
    // The frequency goes out as "72/24", read from the row of frequency 3, and the doctor as
    // number and name. Both dates are the test's current day, although the order row holds
    // 20310309.
    EXPECT_EQ(Texts(drugs[0]),
        (QStringList {u"1"_s, u"1001"_s, u"阿莫西林胶囊"_s, u"0.5"_s, u"g"_s, u"72/24"_s, u"2031-03-10"_s,
            u"2031-03-10"_s, u"口服"_s, u"1"_s, u"0"_s, u"2002/郑医生"_s}));
    // The first field numbers the order, not the drug, so the three lines of the first order share
    // "1" and the fourth call carries "2".
    EXPECT_EQ(Texts(drugs[1]).value(0), u"1"_s);
    EXPECT_EQ(Texts(drugs[2]).value(0), u"1"_s);
    // A frequency without its row goes as "1".
    EXPECT_EQ(Texts(drugs[3]).mid(0, 6), (QStringList {u"2"_s, u"1002"_s, u"头孢呋辛"_s, u"1.5"_s, u"g"_s, u"1"_s}));
    // Committed: seen from the owner's connection.
    EXPECT_EQ(Colour(795011 * 10 + 1), u"3"_s);
    // Only an order's first line takes the colour; its other lines keep null.
    EXPECT_EQ(Colour(795011 * 10 + 2), u"-"_s);
    EXPECT_EQ(Colour(795011 * 10 + 3), u"-"_s);
    EXPECT_EQ(Colour(795012 * 10 + 1), u"1"_s);
    // The order numbers are painted by the colours.
    const int column = f->DBGridEh1->ColumnIndexOfField(u"YZID00"_s);
    // Rows 0 to 2 belong to the first order and row 3 to the second, so colour 3 is painted red
    // and colour 1 blue.
    EXPECT_EQ(f->DBGridEh1->CellBackground(0, column), QColor(Qt::red));
    EXPECT_EQ(f->DBGridEh1->CellBackground(3, column), QColor(Qt::blue));
}

TEST_F(OrderScreeningTest, TheWardScreeningSendsEveryPatientWithHisOwnLines)
{
    SysParam(u"YF_SFSYPASSXT"_s, u"Y"_s);
    // The levels 0 and 4 must come out as 1 and 5 for both patients. A line sent or coloured under
    // the wrong patient would break one of the pairs.
    Scenario(u"PassClient"_s, {{u"levels"_s, QJsonArray {0, 4}}});
    TwoOrders(79551);
    TwoOrders(79552);
    auto* f = Open<TfrmYF_YZSH>();
    ChooseWard(f, 301, u"内科病区"_s);
    // The ward may list patients of other tests too, so the expected number of calls is read from
    // the list, not taken as 2.
    const int patients = f->QueryFKY->RecordCount();
    ASSERT_GE(patients, 2);
    f->btnAllPass->click();
    EXPECT_EQ(PassCalls(u"PassSetPatient"_s).size(), patients);
    EXPECT_EQ(Commands().count(402), patients);
    for (int stay : {79551, 79552}) {
        EXPECT_EQ(Colour((stay * 10 + 1) * 10 + 1), u"1"_s) << stay;
        EXPECT_EQ(Colour((stay * 10 + 2) * 10 + 1), u"5"_s) << stay;
    }
}

TEST_F(OrderScreeningTest, AClientNotReadySendsAndWritesNothing)
{
    SysParam(u"YF_SFSYPASSXT"_s, u"Y"_s);
    // Levels are scripted although none should be asked for, so a missing colour can be put down
    // to the client not being ready.
    Scenario(u"PassClient"_s, {{u"ready"_s, 0}, {u"levels"_s, QJsonArray {2, 0}}});
    TwoOrders(79601);
    auto* f = Open<TfrmYF_YZSH>();
    ChoosePatient(f, 79601);
    f->btnSinglePass->click();
    EXPECT_TRUE(Commands().isEmpty());
    EXPECT_TRUE(PassCalls(u"PassSetPatient"_s).isEmpty());
    EXPECT_TRUE(PassCalls(u"PassAddDrug"_s).isEmpty());
    EXPECT_EQ(Colour(796011 * 10 + 1), u"-"_s);
}

TEST_F(OrderScreeningTest, TheSwitchDecidesTheButtonsAndWhetherThePatientIsSent)
{
    struct Case
    {
        QString mode;
        bool buttons;
        int patients;
        bool lines;
    };
    // With "N" the buttons are hidden and nothing is sent. "Y" sends the patient and his four
    // lines. "1" leaves out the patient call but still sends the lines and stores the colours.
    const Case cases[] = {{u"N"_s, false, 0, false}, {u"Y"_s, true, 1, true}, {u"1"_s, true, 0, true}};
    int stay = 79700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        SysParam(u"YF_SFSYPASSXT"_s, c.mode);
        Scenario(u"PassClient"_s, {{u"levels"_s, QJsonArray {1}}});
        // The log of calls is removed before each mode, so the counts below cover this round
        // alone.
        QFile::remove(folder.filePath(u"PassClient.calls.jsonl"_s));
        TwoOrders(++stay);
        auto* f = Open<TfrmYF_YZSH>();
        EXPECT_EQ(f->btnSinglePass->isVisibleTo(f), c.buttons);
        EXPECT_EQ(f->btnAllPass->isVisibleTo(f), c.buttons);
        ChoosePatient(f, stay);
        // The handler is called directly because the button is hidden in mode "N"; that mode must
        // send nothing even then.
        f->btnSinglePassClick();
        EXPECT_EQ(PassCalls(u"PassSetPatient"_s).size(), c.patients);
        EXPECT_EQ(PassCalls(u"PassAddDrug"_s).size(), c.lines ? 4 : 0);
        // Level 1 is stored as 2; in mode "N" the colour stays null.
        EXPECT_EQ(Colour((stay * 10 + 1) * 10 + 1), c.lines ? u"2"_s : u"-"_s);
        f->CloseForm();
    }
}

} // namespace
