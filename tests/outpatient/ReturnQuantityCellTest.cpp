// The return quantity typed into a return window's line: what is no quantity is refused at the cell with
// the column's name and leaves the line as it was; a part of a unit is taken as typed.

#include "ReturnsSuite.h"
#include "UnitYF_MZCFDTTY.h"
#include "UnitYF_MZCFTYKD.h"

#include "DataGrid.h"

#include <QLineEdit>

namespace {

class ReturnQuantityCellTest : public ReturnsSuite
{
protected:
    // The source listed by its number and its one line current.
    void Find(const QString& no)
    {
        auto* number = form->findChild<QLineEdit*>(u"UEdtCFH"_s);
        ASSERT_NE(number, nullptr);
        Enter(number, no);
        ASSERT_TRUE(form->QueryMZCF->Locate(u"CFLSH0"_s, {no})) << Listed().join(u',').toStdString();
        ASSERT_TRUE(form->QueryCFMX->Locate(u"CFID00"_s, {QString::number(LineOf(no))}));
    }
    QString Typed() const { return form->QueryCFMX->FieldByName(u"BCCXSL"_s).AsString(); }
};

struct Typing
{
    const char16_t* text;
    const char16_t* fault; // after the column's name; null: taken
    const char16_t* stored;
};

const Typing typings[] = {
    {u"-5", u"不能小于0!", u"1"},
    {u"abc", u"必须为数字!", u"1"},
    {u"99999999999999999999", u"超过有效范围[0..999999999]!", u"1"},
    {u"1e308", u"必须为数字!", u"1"},
    {u"0.00001", u"最多4位小数!", u"1"},
    {u"0", nullptr, u"0"}, // the line is not returned
    {u"0.5", nullptr, u"0.5"},
};

TEST_F(ReturnQuantityCellTest, EachReturnWindowChecksTheTypedQuantityAtTheCell)
{
    struct Window
    {
        const char16_t* column;
        std::function<void()> open;
        std::function<void(TfrmYF_MZCFTYBase*, const QString&)> type;
    };
    const Window windows[] = {
        {u"退药数量", [this] { Open<TfrmYF_MZCFTYKD>(); },
            [](TfrmYF_MZCFTYBase* f, const QString& t) {
                static_cast<TfrmYF_MZCFTYKD*>(f)->QueryCFMXBCCXSLSetText(t);
            }},
        {u"冲销数量", [this] { Open<TfrmYF_MZCFDTTY>(); },
            [](TfrmYF_MZCFTYBase* f, const QString& t) {
                static_cast<TfrmYF_MZCFDTTY*>(f)->QueryCFMXBCCXSLSetText(t);
            }},
    };
    static int next = 0;
    for (const Window& w : windows) {
        for (const Typing& t : typings) {
            const QString text = QString::fromUtf16(t.text);
            SCOPED_TRACE(QString::fromUtf16(w.column).toStdString() + " " + text.toStdString());
            const QString no = u"000000"_s + QString::number(8600 + ++next);
            Prescription({.no = no, .quantity = 4});
            w.open();
            Find(no);
            ReturnQuantity(LineOf(no), 1);
            prompter.Reset();

            w.type(form.data(), text);

            if (t.fault) {
                EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(w.column) + QString::fromUtf16(t.fault)});
            } else {
                EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
            }
            EXPECT_EQ(Typed(), QString::fromUtf16(t.stored));
            // The cell writes nothing by itself.
            EXPECT_EQ(Committed(u"select coalesce(sum(BCCXSL), 0) from YF_MZCFMX where CFLSH0 = :NO"_sql, no), u"0"_s);
            form->QueryCFMX->CancelUpdates();
            delete form.data();
        }
    }
}

// The typed text reaches the check through the grid's own cell editor, also after the columns moved.
TEST_F(ReturnQuantityCellTest, TheCellEditorHandsTheTextToTheCheck)
{
    Prescription({.no = u"0000008701"_s, .quantity = 4});
    auto* window = Open<TfrmYF_MZCFTYKD>();
    Find(u"0000008701"_s);
    TDataGrid* grid = window->DBGridEh1;
    grid->ColumnByField(u"BCCXSL"_s)->SetIndex(0);
    const QModelIndex cell = grid->model()->index(0, grid->ColumnIndexOfField(u"BCCXSL"_s));
    for (const auto& [text, expected] : {std::pair {u"-5"_s, u"0"_s}, std::pair {u"2"_s, u"2"_s}}) {
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        grid->itemDelegateForColumn(cell.column())->setModelData(editor, grid->model(), cell);
        EXPECT_EQ(Typed().toDouble(), expected.toDouble()) << text.toStdString();
    }
    EXPECT_EQ(Shown(), QStringList {u"退药数量不能小于0!"_s});
}

} // namespace
