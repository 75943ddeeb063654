// The pharmacy's confirmation of its lines of a confirmed price change: the batches offered, the lines with
// their unrounded difference and amount, all lines confirmed at once, a second confirmation harmless.
#include "DataGrid.h"
#include "PriceChangeFixture.h"
#include "UnitYF_RKCX.h"
#include "UnitYF_YPTJQR.h"
#include "uPriceChanges.h"

#include <QComboBox>
#include <QLabel>
#include <memory>

namespace {

// Drives the confirmation window as the pharmacist of 401 and reads back what it wrote. Tests that
// need a batch in the box create it through Batch or Confirmed before they call Open; the tests of
// the save functions call those directly and leave the window closed.
class PriceChangePharmacy : public PriceChangeSuite
{
protected:
    void SetUp() override
    {
        // The base SetUp logs in the storekeeper of 501, so the switch to the pharmacist has to
        // come after it or it would be overwritten.
        PriceChangeSuite::SetUp();
        AsPharmacist();
    }
    void TearDown() override
    {
        // The window goes first, while the shared component form and the host context that the
        // base TearDown removes still exist. Deleting a null form is harmless for tests that did
        // not open it.
        delete form;
        PriceChangeSuite::TearDown();
    }
    void Open()
    {
        delete form;
        form = CreateForm<TfrmYF_YPTJQR>();
        form->show();
        // Lets the events posted by show run, so that a test reads the window after they have been
        // handled.
        QCoreApplication::processEvents();
    }
    // A batch the store confirmed, with the lines 401 got from it.
    QString Confirmed(const QList<Line>& lines)
    {
        const QString no = Batch(lines);
        // 501 is the department Batch enters for by default; the procedure and the batch have to
        // name the same one.
        testDb->Exec(u"call SP_YF_YPTJ(:N, 501, 1021)"_sql, {{u"N"_s, no}});
        return no;
    }
    // Keeps the order of the box, so an index found in this list can be handed to setCurrentIndex.
    QStringList Offered() const
    {
        QStringList items;
        for (int i = 0; i < form->CmbTJPC->count(); ++i)
            items << form->CmbTJPC->itemText(i);
        return items;
    }
    // Gives one "flag:operator:date" entry for each line of 401, joined by blanks. A null operator
    // or date is shown as "-", because in SQL joining a null makes the whole entry null and
    // string_agg would drop it from the result.
    QString Confirmation(const QString& no) const
    {
        return Scalar(u"select string_agg(SFQR00 || ':' || coalesce(QRRBH0::text, '-') || ':' || coalesce(QRRQ00, '-'),"
                      " ' ' order by TJMXPC) from YK_YPTJMX where YPTJPC = :N and YXBMBH = 401"_sql,
            no);
    }

    TfrmYF_YPTJQR* form = nullptr;
};

TEST_F(PriceChangePharmacy, ThePharmacyConfirmsAllItsLinesOnceAndTheBoxEmpties)
{
    // Stays unconfirmed as the counterexample: it must neither be offered nor be confirmable by a
    // direct call at the end.
    const QString open = Batch({{1001, 12, 13}});
    const QString no = Confirmed({{1101, 15, 15.8}, {1001, 12, 12.4}});
    Open();
    EXPECT_TRUE(Offered().contains(no));
    EXPECT_FALSE(Offered().contains(open)); // the store has not confirmed it
    form->CmbTJPC->setCurrentIndex(int(Offered().indexOf(no)));
    EXPECT_EQ(form->Batch(), no);
    EXPECT_EQ(form->StaticTextBM->text(), u"药库"_s);
    EXPECT_EQ(form->QueryTJMX->RecordCount(), 2);

    form->TBtnConfirmClick();
    EXPECT_EQ(Shown(), QStringList {u"确认成功!"_s});
    // Today is asked of the database, not of the workstation's clock.
    const QString today = Scalar(u"select to_char(sysdate(), 'YYYYMMDD')"_sql);
    EXPECT_EQ(Confirmation(no), u"Y:1001:"_s + today + u" Y:1001:"_s + today);
    EXPECT_FALSE(Offered().contains(no));

    // A second confirmation finds nothing to confirm and changes nothing.
    testDb->Exec(u"update YK_YPTJMX set QRRQ00 = '20260101' where YPTJPC = :N and YXBMBH = 401"_sql, {{u"N"_s, no}});
    // Another operator, 1002, and the date set back above make a repeated stamp visible: had the
    // call written again, either part of the entries would differ.
    EXPECT_EQ(ConfirmPharmacyPriceLines(no, 401, 1002), 0);
    EXPECT_EQ(Confirmation(no), u"Y:1001:20260101 Y:1001:20260101"_s);
    // Nor are lines of a batch its department has not confirmed.
    EXPECT_EQ(ConfirmPharmacyPriceLines(open, 401, 1001), 0);
}

TEST_F(PriceChangePharmacy, LinesShowTheAmountRoundedToTheEvenCentLossesInRed)
{
    const QString no = Confirmed({{1101, 15, 15.01}, {1001, 12, 11.5}});
    // A stock of 2.5 puts the amount at 2.5 x 0.01 = 0.025, exactly between two cents, which the
    // stock of the derived line need not do. PriceChangeGain with its default addend would give
    // 0.03 here, so 0.02 shows that this window rounds without it.
    testDb->Exec(
        u"update YK_YPTJMX set SJKC00 = 2.5 where YPTJPC = :N and YXBMBH = 401 and YPNM00 = 1101"_sql, {{u"N"_s, no}});
    Open();
    form->CmbTJPC->setCurrentIndex(int(Offered().indexOf(no)));
    // The grid shows this same query, so Locate also decides which row RecNo names below.
    Query& lines = *form->QueryTJMX;
    ASSERT_TRUE(lines.Locate(u"YPNM00"_s, {1101}));
    EXPECT_EQ(lines.FieldByName(u"C_LSCJ"_s).AsString(), u"0.01"_s);
    EXPECT_EQ(lines.FieldByName(u"C_TJSY"_s).AsString(), u"0.02"_s); // 2.5 x 0.01 is half a cent over 0.02
    const int gain = form->DBGridEh1->ColumnIndexOfField(u"C_TJSY"_s);
    // RecNo counts from 1 and the grid's rows from 0, hence the subtraction.
    EXPECT_NE(form->DBGridEh1->CellTextColor(lines.RecNo() - 1, gain), QColor(Qt::red));
    ASSERT_TRUE(lines.Locate(u"YPNM00"_s, {1001}));
    // The price falls from 12 to 11.5, so the amount is negative for whatever positive stock the
    // line has; only the sign matters for the colour.
    EXPECT_LT(lines.FieldByName(u"C_TJSY"_s).AsFloat(), 0);
    EXPECT_EQ(form->DBGridEh1->CellTextColor(lines.RecNo() - 1, gain), QColor(Qt::red));
}

// The batch box reads as the stock-in correction's number field: its caption with the key "(1)" closing it, in
// one row, then the box at the distance the other window leaves between its caption and its field.
TEST_F(PriceChangePharmacy, PricesShowFourPlaces)
{
    const QString no = Confirmed({{1001, 12, 13}});
    Open();
    form->CmbTJPC->setCurrentIndex(int(Offered().indexOf(no)));
    ASSERT_EQ(form->QueryTJMX->RecordCount(), 1);
    // The zeros belong to the grid's cell text. Read through its field the same C_LSCJ comes
    // without padding, as "0.01" in the test above. Here it is 13 - 12 = 1, shown as 1.0000.
    const struct
    {
        const char* field;
        const char* shown;
    } cases[] = {{"GJPJDJ", "12.0000"}, {"YLSDJ0", "12.0000"}, {"XLSDJ0", "13.0000"}, {"C_LSCJ", "1.0000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const int column = form->DBGridEh1->ColumnIndexOfField(QString::fromUtf8(c.field));
        // Ends the test before CellText is asked for a column that was not found.
        ASSERT_GE(column, 0);
        EXPECT_EQ(form->DBGridEh1->CellText(0, column), QString::fromUtf8(c.shown));
    }
}

TEST_F(PriceChangePharmacy, TheBatchCaptionCarriesItsKeyBeforeTheBoxAsOnTheStockInCorrection)
{
    Open();
    // Owned by the test itself, so it is destroyed at the end of the test body, before TearDown
    // deletes the shared component form.
    std::unique_ptr<TfrmYF_RKCX> twin(CreateForm<TfrmYF_RKCX>());
    for (QWidget* window : {static_cast<QWidget*>(form), static_cast<QWidget*>(twin.get())}) {
        // Both windows get the same size, so that their distances can be compared.
        window->resize(1000, 600);
        window->show();
    }
    QCoreApplication::processEvents();
    // Maps a widget into the coordinates of its own window; otherwise widgets with different
    // parents could not be compared.
    const auto placed = [](QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); };
    QLabel* caption = nullptr;
    for (QLabel* label : form->findChildren<QLabel*>())
        if (label->text() == u"调价批次"_s)
            caption = label;
    ASSERT_NE(caption, nullptr);
    QLabel* twinCaption = nullptr;
    // The other window's caption is found through the field it is buddy to, so this search does
    // not depend on its wording.
    for (QLabel* label : twin->findChildren<QLabel*>())
        if (label->buddy() == twin->UMEdtRKDH)
            twinCaption = label;
    ASSERT_NE(twinCaption, nullptr);

    const QRect words = placed(caption), key = placed(form->Label1), box = placed(form->CmbTJPC);
    // QRect::right() is left + width - 1: a caption at 10 with width 50 ends at 59, and a key that
    // touches it starts at 60.
    EXPECT_EQ(key.left(), words.right() + 1) << "the key stands apart from its caption";
    EXPECT_EQ(key.center().y(), words.center().y());
    // Both distances are taken the same way, so the missing pixel of right() cancels out.
    EXPECT_EQ(box.left() - key.right(), placed(twin->UMEdtRKDH).left() - placed(twinCaption).right());
    // One pixel is allowed because the centre of a rectangle is rounded to whole pixels, and box
    // and key may differ in height.
    EXPECT_LE(qAbs(box.center().y() - key.center().y()), 1);
    EXPECT_EQ(form->Label1->buddy(), form->CmbTJPC);
}

TEST_F(PriceChangePharmacy, WithNothingToConfirmTheBoxIsEmptyAndConfirmDoesNothing)
{
    // Covers the lines of 401 in all batches, including those the demo data brings along.
    testDb->Exec(u"update YK_YPTJMX set SFQR00 = 'Y' where YXBMBH = 401"_sql);
    Open();
    EXPECT_TRUE(Offered().isEmpty());
    EXPECT_FALSE(form->QueryTJMX->Active());
    form->TBtnConfirmClick();
    EXPECT_TRUE(Shown().isEmpty());
}

} // namespace

namespace {

TEST_F(PriceChangePharmacy, TheRevealedEditPathSavesACheckedActualStock)
{
    const QString no = Confirmed({{1101, 15, 15.2}});
    Open();
    form->CmbTJPC->setCurrentIndex(int(Offered().indexOf(no)));
    ASSERT_EQ(form->QueryTJMX->RecordCount(), 1);
    const struct
    {
        // The cases share one batch, so the order counts: both refusals must find the stock still
        // at 20.0000, and the save that changes it comes last.
        QString stock, message, stored;
    } cases[] = {
        {u"-1"_s, u"实际库存为无效数据!"_s, u"20.0000"_s},
        {u""_s, u"实际库存不能为空!"_s, u"20.0000"_s},
        {u"18"_s, u"保存成功!"_s, u"18"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stock.toStdString());
        // Shown returns the whole log, so each case needs an empty one to compare a single
        // message.
        prompter.Reset();
        form->TBtnEditClick();
        ASSERT_EQ(form->Mode(), 2);
        form->QueryTJMX->FieldByName(u"SJKC00"_s).SetAsString(c.stock);
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {c.message});
        EXPECT_EQ(Scalar(u"select SJKC00 from YK_YPTJMX where YPTJPC = :N and YXBMBH = 401"_sql, no), c.stored);
        // A refused save leaves the window in edit mode. Cancelling brings it back, so that the
        // next case can press Edit again.
        if (form->Mode() == 2)
            form->TBtnCancelClick();
    }
}

} // namespace

namespace {

// A corrected actual stock of the pharmacy's line, as the confirmation window hands it over.
TDocumentLine StockLine(int drug, const QString& stock)
{
    // The drug number serves both as the key of the changed line and as its YPNM00 value.
    TDocumentLine line;
    line.State = TDocumentLine::Changed;
    line.Key = QString::number(drug);
    line.Values = {{u"YPNM00"_s, line.Key}, {u"SJKC00"_s, stock}, {u"BZ0000"_s, u""_s}};
    return line;
}

TEST_F(PriceChangePharmacy, CorrectedStocksAreSavedOnlyOnLinesStillUnconfirmed)
{
    const QString no = Confirmed({{1101, 15, 15.2}, {1001, 12, 12.4}});
    // Taken before the save, since the department's lines hold the same drugs under the same batch
    // number and must come out unchanged.
    const QString department = BatchLines(no, 501);
    SavePharmacyPriceStocks(no, 401, {StockLine(1101, u"18"_s), StockLine(1001, u"7.5"_s)});
    EXPECT_EQ(BatchLines(no, 401), u"1001:7.50:12.40 1101:18.00:15.20"_s);
    // The department's own lines are not the pharmacy's to correct.
    EXPECT_EQ(BatchLines(no, 501), department);

    // Confirmed by another workstation meanwhile: the save is refused whole.
    testDb->Exec(
        u"update YK_YPTJMX set SFQR00 = 'Y' where YPTJPC = :N and YXBMBH = 401 and YPNM00 = 1001"_sql, {{u"N"_s, no}});
    try {
        // Drug 1101 is still open and stands first in the list. That it keeps 18.00 afterwards
        // shows that a refusal for 1001 also undoes the lines before it.
        SavePharmacyPriceStocks(no, 401, {StockLine(1101, u"3"_s), StockLine(1001, u"4"_s)});
        ADD_FAILURE() << "a confirmed line was corrected";
    } catch (const DbError& e) {
        EXPECT_EQ(e.ErrorText(), u"Update failed"_s);
    }
    EXPECT_EQ(BatchLines(no, 401), u"1001:7.50:12.40 1101:18.00:15.20"_s);
}

} // namespace
