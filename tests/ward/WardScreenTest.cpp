// The ward windows at 1280x800: whole titles, combos and date boxes, the collection slips' columns in view,
// and dates in the one style.

#include "ScreenFit.h"
#include "SheetSuite.h"

#include "UnitYF_BQLY.h"
#include "UnitYF_BQTYKD.h"
#include "UnitYF_BYDCZ.h"
#include "UnitYF_BYDPY.h"
#include "UnitYF_YZSH.h"

#include <QDateEdit>
#include <QLineEdit>

namespace {

class WardScreenTest : public SheetSuite
{
protected:
    void TearDown() override
    {
        ReturnOrderFormMode = u"0"_s;
        SheetSuite::TearDown();
    }
    template <class T> T* OpenAtScreenSize()
    {
        T* form = Open<T>();
        form->resize(1280, 800);
        QCoreApplication::processEvents();
        return form;
    }
};

// The return query's from/to boxes show the whole date in the one style, in both modes of the window.
TEST_F(WardScreenTest, TheReturnQueryDateBoxesShowTheWholeDate)
{
    for (const char16_t* mode : {u"1", u"0"}) {
        SCOPED_TRACE(QString::fromUtf16(mode).toStdString());
        ReturnOrderFormMode = QString::fromUtf16(mode);
        auto* form = OpenAtScreenSize<TfrmYF_BQTYKD>();
        form->cxPageControl1->setCurrentWidget(form->TS_TYCX);
        QCoreApplication::processEvents();
        for (QDateEdit* box : {form->KSCXRQ, form->JSCXRQ}) {
            SCOPED_TRACE(box->objectName().toStdString());
            box->setDate(QDate(2031, 12, 28));
            EXPECT_EQ(box->text(), u"2031-12-28"_s);
            auto* edit = box->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            const QMargins margins = edit->textMargins();
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(box->text()),
                edit->width() - margins.left() - margins.right() - 4);
        }
        form->CloseForm();
    }
}

// The preparers to choose from show whole in their combos.
TEST_F(WardScreenTest, TheSheetPreparationPreparerCombosShowWholeNames)
{
    auto* form = OpenAtScreenSize<TfrmYF_BYDPY>();
    for (QComboBox* combo : {form->cbbPYR, form->cbbTJR}) {
        SCOPED_TRACE(combo->objectName().toStdString());
        ASSERT_GT(combo->count(), 0);
        EXPECT_EQ(ComboShortfall(combo), 0);
    }
}

// Each slip list shows its four columns, the dispenser's the last of them, without scrolling.
TEST_F(WardScreenTest, TheCollectionSlipListsShowTheirFourthColumn)
{
    auto* form = OpenAtScreenSize<TfrmYF_BQLY>();
    for (TDBGridEh* slips : {form->DBGridEh3, form->DBGridEh4}) {
        SCOPED_TRACE(slips->objectName().toStdString());
        form->PageControl1->setCurrentWidget(slips->parentWidget()->parentWidget());
        QCoreApplication::processEvents();
        const TGridColumn* dispenser = slips->Column(3);
        EXPECT_EQ(dispenser->FieldName(), u"FYRXM0"_s);
        EXPECT_EQ(ColumnCutOff(slips, dispenser), 0);
        EXPECT_EQ(TitleShortfall(slips, dispenser), 0);
    }
}

// The order review's patient list shows its diagnosis column, title and all, beside the lines.
TEST_F(WardScreenTest, TheOrderReviewPatientListShowsItsDiagnosisTitle)
{
    auto* form = OpenAtScreenSize<TfrmYF_YZSH>();
    TDBGridEh* patients = form->DBGridEh2;
    const TGridColumn* diagnosis = patients->Column(3);
    ASSERT_EQ(diagnosis->FieldName(), u"ALLZD0"_s);
    EXPECT_EQ(ColumnCutOff(patients, diagnosis), 0);
    EXPECT_EQ(TitleShortfall(patients, diagnosis), 0);
}

// The re-make window's step times, joined time first by its statement, read in the one style.
TEST_F(WardScreenTest, TheRemadeSheetsStepTimesReadDateFirst)
{
    const QString sheet = Sheet();
    auto* form = OpenAtScreenSize<TfrmYF_BYDCZ>();
    form->cxKSRQ->setDate(QDate(2031, 3, 10));
    form->cxJSRQ->setDate(QDate(2031, 3, 10));
    form->RefreshClick();
    TDataGrid* grid = form->cxGridBYD;
    ASSERT_TRUE(grid->DataSet()->Locate(u"CKDH00"_s, {sheet}));
    const int row = grid->RowOfRecord(grid->CurrentRecord());
    const QString stored = grid->DataSet()->FieldByName(u"FYRQSJ"_s).AsString();
    ASSERT_TRUE(stored.endsWith(u"20310310"_s)) << stored.toStdString();
    EXPECT_EQ(grid->model()->index(row, grid->ColumnIndexOfField(u"FYRQSJ"_s)).data().toString(),
        u"2031-03-10 "_s + stored.left(8));
}

} // namespace
