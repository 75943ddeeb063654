// The unit-dose sheet chooser's cells as shown: step times as dates, the ward and the bed in bold.

#include "SheetSuite.h"

#include "DataGrid.h"
#include "UnitYF_BYDXZ.h"

#include <QDateEdit>
#include <QFont>

namespace {

class SheetChooserDisplayTest : public SheetSuite
{
};

TEST_F(SheetChooserDisplayTest, StepTimesShowAsDatesAndTheWardAndBedInBold)
{
    // Pinned before the sheet is made, so that its stamps carry 09:30 of this day and the date
    // range set below finds it.
    testDb->PinClock(QDateTime(QDate(2031, 6, 4), QTime(9, 30)));
    const QString sheet = Sheet();
    auto* form = Open<TfrmYF_BYDXZ>();
    form->cxKSRQ->setDate(QDate(2031, 6, 4));
    form->cxJSRQ->setDate(QDate(2031, 6, 4));
    form->btnRefreshClick();
    // Locate also makes the sheet the current record, from which the cells' row is taken below.
    ASSERT_TRUE(form->qryBYD->Locate(u"CKDH00"_s, {sheet}));
    ASSERT_FALSE(form->qryBYDMX->IsEmpty());

    // FYRQSJ is stamped and shows its date and time, while TJRQSJ is not and stays blank. Only the
    // ward in the sheet list and the bed in the line list are emphasised.
    const struct
    {
        TDataGrid* grid;
        const char16_t* field;
        QString text;
        bool emphasised; // bold at size 10
    } cells[] = {
        {form->cxGrid_VW_BYD, u"FYRQSJ", u"2031-06-04 09:30:00"_s, false},
        {form->cxGrid_VW_BYD, u"TJRQSJ", u""_s, false},
        {form->cxGrid_VW_BYD, u"BMMC00", u"内科病区"_s, true},
        {form->cxGrid_VW_BYD, u"CKDH00", sheet, false},
        {form->CxGrid_VW_BYDMX, u"CH0000", u"N01"_s, true},
        {form->CxGrid_VW_BYDMX, u"YPMC00", u"阿莫西林胶囊"_s, false},
    };
    for (const auto& c : cells) {
        const QString field = QString::fromUtf16(c.field);
        SCOPED_TRACE(field.toStdString());
        // Translates the record into a grid row, since the model is addressed by row.
        const int row = c.grid->RowOfRecord(c.grid->CurrentRecord());
        const QModelIndex cell = c.grid->model()->index(row, c.grid->ColumnIndexOfField(field));
        // An unstamped step is a blank in the view.
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString().trimmed(), c.text);
        const QVariant font = cell.data(Qt::FontRole);
        // A plain cell must return no font at all, not merely one that is not bold.
        EXPECT_EQ(font.isValid(), c.emphasised);
        if (c.emphasised) {
            EXPECT_TRUE(font.value<QFont>().bold());
            EXPECT_EQ(font.value<QFont>().pointSize(), 10);
        }
    }
}

} // namespace
