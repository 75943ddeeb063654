// Price-change review: the department confirms its batch, the new prices take effect in the drug and in
// every pharmacy's and store's batches at the old price, the sheet prints on request, and two workstations confirming
// one batch change the prices once.
#include "DataGrid.h"
#include "PriceChangeFixture.h"
#include "StockFixture.h"
#include "UnitYF_YPTJ.h"
#include "UnitYF_YPTJSH.h"
#include "uPrintCanvas.h"

#include <QLineEdit>

#include <atomic>
#include <thread>

namespace {

// Hands every call on to the test's recording canvas, which outlives the print job.
class ForwardingCanvas : public TPrintCanvas
{
public:
    explicit ForwardingCanvas(TRecordingPrintCanvas& to)
        : to_(to)
    { }
    bool BeginDoc() override { return to_.BeginDoc(); }
    void NewPage() override { to_.NewPage(); }
    void EndDoc() override { to_.EndDoc(); }
    bool Aborted() const override { return to_.Aborted(); }
    int Resolution() const override { return to_.Resolution(); }
    int PageHeight() const override { return to_.PageHeight(); }
    TCanvasFont Font() const override { return to_.Font(); }
    void SetFont(const TCanvasFont& font) override { to_.SetFont(font); }
    int TextHeight(const QString& text) const override { return to_.TextHeight(text); }
    void TextRect(const QRect& clip, int x, int y, const QString& text) override { to_.TextRect(clip, x, y, text); }
    void FrameRect(const QRect& rect) override { to_.FrameRect(rect); }

private:
    TRecordingPrintCanvas& to_;
};

class PriceChangeReview : public PriceChangeSuite
{
protected:
    void SetUp() override
    {
        // A confirmed batch changes the demo's prices for good: each case starts on a database of its own.
        TearDownTestSuite();
        SetUpTestSuite();
        PriceChangeSuite::SetUp();
        SetPrintCanvasTarget([this] { return std::unique_ptr<TPrintCanvas>(new ForwardingCanvas(canvas)); });
        form = CreateForm<TfrmYF_YPTJSH>();
        form->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        delete form;
        SetPrintCanvasTarget({});
        PriceChangeSuite::TearDown();
    }
    bool Listed(const QString& no)
    {
        form->TBtnRefreshClick();
        return form->QueryTJDH->Locate(u"YPTJPC"_s, {no});
    }
    bool Printed() const
    {
        for (const TCanvasRow& row : canvas.Rows())
            for (const QString& text : row.texts)
                if (text.contains(u"药品调价单"_s))
                    return true;
        return false;
    }
    // Retail price of each batch of the drug, pharmacy:batch:price.
    QString BatchPrices(int drug) const
    {
        return testDb->Scalar(u"select string_agg(YFBMBH || ':' || KCLSH0 || ':' || round(LSDJ00, 2), ' '"
                              " order by YFBMBH, KCLSH0) from YF_PCKCMX where YPNM00 = :D"_sql,
            {{u"D"_s, drug}});
    }
    QString Ledger(const QString& no) const
    {
        return Scalar(u"select string_agg(YFBMBH || ':' || KCLSH0 || ':' || JZXZ00 || ':' || SL0000 || ':' || LSSLJE"
                      " || ':' || GJSLJE, ' ' order by YFBMBH, KCLSH0) from YF_YPMXZ0 where DJH000 = :N"_sql,
            no);
    }

    TRecordingPrintCanvas canvas;
    TfrmYF_YPTJSH* form = nullptr;
};

TEST_F(PriceChangeReview, AConfirmedBatchPutsItsPricesIntoEffectAndLeavesTheList)
{
    // 1002 has one batch at the old price in 401 and one at another price.
    testDb->Exec(u"insert into YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, LSDJ00, GJDJ00, YKRKPC, YKKCSL)"
                 " values (7201, 401, 1002, 'X1', 90, 70, 0, 0)"_sql);
    const QString no = Batch({{1002, 85, 88, 70, 72}});
    ASSERT_TRUE(Listed(no));
    ASSERT_EQ(form->QueryTJMX->RecordCount(), 1);
    const QString before = BatchPrices(1002);

    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::Ok);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnConfirmClick();

    EXPECT_EQ(Shown(), (QStringList {u"该调价单将被确认,是否继续?"_s, u"调价确认成功!"_s, u"是否打印调价单?"_s}));
    EXPECT_EQ(Scalar(u"select SFQR00 || ' ' || length(QRRQ00) || ' ' || length(QRSJ00) from YK_YPTJ00"
                     " where YPTJPC = :N"_sql,
                  no),
        u"Y 8 8"_s);
    EXPECT_EQ(Scalar(u"select round(LSJ000, 2) || ' ' || round(GJJ000, 2) from BM_YD0000 where YPNM00 = 1002"_sql),
        u"88.00 72.00"_s);
    EXPECT_NE(BatchPrices(1002), before);
    EXPECT_EQ(Scalar(u"select string_agg(distinct round(LSDJ00, 2)::text, ' ') from YF_PCKCMX"
                     " where YPNM00 = 1002 and KCLSH0 <> 7201"_sql),
        u"88.00"_s);
    EXPECT_EQ(Scalar(u"select round(LSDJ00, 2) from YF_PCKCMX where KCLSH0 = 7201"_sql), u"90.00"_s);
    // A ledger row per batch in stock: 1002 is kept in pieces (10 a box), the gain per box.
    const QString ledger = Ledger(no);
    EXPECT_FALSE(ledger.isEmpty());
    for (const QString& row : ledger.split(u' ')) {
        const QStringList v = row.split(u':');
        ASSERT_EQ(v.size(), 6) << row.toStdString();
        EXPECT_EQ(v[2], u"T"_s);
        EXPECT_DOUBLE_EQ(v[4].toDouble(), v[3].toDouble() / 10 * 3) << row.toStdString();
    }
    EXPECT_TRUE(Printed());
    EXPECT_FALSE(form->QueryTJDH->Locate(u"YPTJPC"_s, {no}));

    // No longer loaded for entry.
    prompter.Reset();
    auto* entry = CreateForm<TfrmYF_YPTJ>();
    entry->UMEdtTJDH->setText(no);
    entry->LoadBatch();
    EXPECT_EQ(Shown(), QStringList {u"该调价单不存在！"_s});
    delete entry;
}

// Prices and their differences read to four places whatever the stored value carries: a price typed or
// taken whole shows 12.0000, not 12.
TEST_F(PriceChangeReview, PricesShowFourPlaces)
{
    const QString no = Batch({{1001, 12, 13, 10, 10.5}});
    ASSERT_TRUE(Listed(no));
    form->QueryTJMX->First();
    const struct
    {
        const char* field;
        const char* shown;
    } cases[] = {{"YPFDJ0", "10.0000"}, {"XPFDJ0", "10.5000"}, {"C_GJCJ", "0.5000"}, {"YLSDJ0", "12.0000"},
        {"XLSDJ0", "13.0000"}, {"C_LSCJ", "1.0000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const int column = form->DBGridEhTJMX->ColumnIndexOfField(QString::fromUtf8(c.field));
        ASSERT_GE(column, 0);
        EXPECT_EQ(form->DBGridEhTJMX->CellText(0, column), QString::fromUtf8(c.shown));
    }
}

// The store's batches are priced as the pharmacies' are: the ones at the old price take the new prices and
// the store's ledger books the gain on their stock; a batch at another price and every quantity stay.
TEST_F(PriceChangeReview, TheStoresBatchesAtTheOldPriceTakeTheNewPricesToo)
{
    testDb->Exec(u"insert into YK_PCKCMX (KCLSH0, YKBMBH, YPNM00, YPRKPC, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00,"
                 " KCSL00) values (7301, 501, 1002, 0, 'S1', '20280101', 85, 70, 78, 0),"
                 " (7302, 501, 1002, 0, 'S2', '20280101', 90, 70, 78, 0), (7303, 501, 1002, 0, 'S3', '20280101',"
                 " 85, 70, 78, 0)"_sql);
    MoveStoreStock(*testDb, 501, 1002, 50, 7301);
    MoveStoreStock(*testDb, 501, 1002, 20, 7302);
    const QString stock = Scalar(u"select sum(KCSL00) from YK_PCKCMX where YPNM00 = 1002"_sql);
    const QString no = Batch({{1002, 85, 88, 70, 72}});
    ASSERT_TRUE(Listed(no));
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::Ok);
    prompter.PushButton(PromptButton::No);
    form->TBtnConfirmClick();
    ASSERT_EQ(Shown(), (QStringList {u"该调价单将被确认,是否继续?"_s, u"调价确认成功!"_s, u"是否打印调价单?"_s}));

    const auto prices = [&](int batch) {
        return testDb->Scalar(
            u"select round(LSDJ00, 2) || ' ' || round(GJDJ00, 2) from YK_PCKCMX where KCLSH0 = :B"_sql,
            {{u"B"_s, batch}});
    };
    EXPECT_EQ(prices(7301), u"88.00 72.00"_s);
    EXPECT_EQ(prices(7303), u"88.00 72.00"_s);
    EXPECT_EQ(prices(7302), u"90.00 70.00"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YK_PCKCMX where YPNM00 = 1002 and round(LSDJ00, 2) = 85"_sql), u"0"_s);
    EXPECT_EQ(Scalar(u"select sum(KCSL00) from YK_PCKCMX where YPNM00 = 1002"_sql), stock);

    // One 'T' row per store batch in stock that took the price, the gain per box of 10 on its stock.
    const QString ledger = Scalar(u"select string_agg(KCLSH0 || ':' || JZXZ00 || ':' || SL0000 || ':' || LSSLJE, ' '"
                                  " order by KCLSH0) from YK_YPMXZ0 where DJH000 = :N and YKBMBH = 501"_sql,
        no);
    const QStringList rows = ledger.split(u' ', Qt::SkipEmptyParts);
    EXPECT_TRUE(ledger.contains(u"7301:T:50:"_s)) << ledger.toStdString();
    EXPECT_FALSE(ledger.contains(u"7302:"_s)) << ledger.toStdString();
    EXPECT_FALSE(ledger.contains(u"7303:"_s)) << ledger.toStdString();
    for (const QString& row : rows) {
        const QStringList v = row.split(u':');
        ASSERT_EQ(v.size(), 4) << row.toStdString();
        EXPECT_EQ(v[1], u"T"_s);
        EXPECT_DOUBLE_EQ(v[3].toDouble(), v[2].toDouble() / 10 * 3) << row.toStdString();
    }
}

TEST_F(PriceChangeReview, NoLeavesTheBatchDecliningThePrintKeepsItConfirmed)
{
    const QString no = Batch({{1101, 15, 15.5}});
    ASSERT_TRUE(Listed(no));
    const QString price = RetailPrice(1101);
    prompter.PushButton(PromptButton::No);
    form->TBtnConfirmClick();
    EXPECT_EQ(Scalar(u"select SFQR00 from YK_YPTJ00 where YPTJPC = :N"_sql, no), u"N"_s);
    EXPECT_EQ(RetailPrice(1101), price);

    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::Ok);
    prompter.PushButton(PromptButton::No);
    form->TBtnConfirmClick();
    EXPECT_EQ(prompter.AnswersLeft(), 0u);
    EXPECT_EQ(Shown(), (QStringList {u"该调价单将被确认,是否继续?"_s, u"调价确认成功!"_s, u"是否打印调价单?"_s}));
    EXPECT_EQ(Scalar(u"select SFQR00 from YK_YPTJ00 where YPTJPC = :N"_sql, no), u"Y"_s);
    EXPECT_EQ(RetailPrice(1101), u"15.50"_s);
    EXPECT_FALSE(Printed());
}

TEST_F(PriceChangeReview, TwoWorkstationsConfirmingOneBatchChangeThePricesOnce)
{
    const QString no = Batch({{1001, 12, 12.6}});
    ASSERT_TRUE(Listed(no));
    std::atomic<bool> holding {false};
    std::thread other([&] {
        std::unique_ptr<Database> db = testDb->Connect();
        db->Execute(u"call SP_YF_YPTJ(:N, 501, 1021)"_sql, {{u"N"_s, no}});
        holding = true;
        // Commits while this workstation waits for the batch.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        db->Execute(u"COMMIT"_sql);
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    prompter.PushButton(PromptButton::Yes);
    form->TBtnConfirmClick();
    other.join();

    ASSERT_EQ(prompter.Log().size(), 2u);
    EXPECT_EQ(prompter.Log()[1].request.text, u"错误\n调价单"_s + no + u"已经确认,不能再次确认!"_s);
    EXPECT_TRUE(prompter.Log()[1].request.detail.contains(u"已经确认"_s))
        << prompter.Log()[1].request.detail.toStdString();
    EXPECT_EQ(RetailPrice(1001), u"12.60"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPMXZ0 where DJH000 = :N"_sql, no),
        Scalar(u"select count(*) from YF_PCKCMX where YPNM00 = 1001 and round(LSDJ00, 2) = 12.6 and YKKCSL > 0"_sql));
}

} // namespace
