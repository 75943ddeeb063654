// Stock-out entry: the quantity split, the loss receiver, the document checks, and the save and delete of
// new and changed documents, also when another workstation confirmed the document meanwhile.
#include "DataGrid.h"
#include "InputEditBDE.h"
#include "StockOutFixture.h"
#include "UnitYF_CKCX.h"
#include "UnitYF_RKCX.h"
#include "UnitYF_YPCKD.h"
#include "UnitYF_YPTJQR.h"
#include "uControlTexts.h"
#include "uStockOutBooking.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <map>

namespace {

// Exercises stock-out entry from the arithmetic up to the stored document. The first tests split a
// typed quantity into whole units and a rest and price it, without a window. The StockOutEntry
// tests drive the entry window, either by setting fields and calling its handlers or by sending
// keys to the focused widget, and compare messages, datasets and stored rows. The StockOutModify
// tests start from a stored document and log the writes to its lines through a trigger. The
// database is shared, so tests clear or retire documents that would disturb others.
TEST(StockOutSplit, WholeUnitsAndRestFollowTheDrugsUnits)
{
    // 阿莫西林胶囊: 2 板 a 盒, 12 粒 a 板.
    const TStockOutUnits boxes {u"2"_s, u"12"_s, u"盒"_s, u"板"_s};
    // Both entries are brought to the smaller unit first: 1 box and 3 strips at 2 strips a box are
    // 1 x 2 + 3 = 5 strips, shown as 2 boxes and 1 strip. If nothing is left over, the line is
    // kept in boxes: 4 strips become 2 boxes with the factor 2 x 12 = 24. With 10 strips a box, 1
    // and 25 make 35 strips, shown as 3 boxes and 5 strips.
    const struct
    {
        QString packs, rest;
        TStockOutUnits units;
        QString text, unit;
        double factor, quantity, whole, remainder;
    } cases[] = {
        {u"2"_s, u"1"_s, boxes, u"2盒1板"_s, u"板"_s, 12, 5, 2, 1},
        {u"1"_s, u"3"_s, boxes, u"2盒1板"_s, u"板"_s, 12, 5, 2, 1},
        {u"2"_s, u"0"_s, boxes, u"2盒"_s, u"盒"_s, 24, 2, 2, 0},
        {{}, u"4"_s, boxes, u"2盒"_s, u"盒"_s, 24, 2, 2, 0},
        {u"1"_s, u"25"_s, {u"10"_s, u"1"_s, u"盒"_s, u"板"_s}, u"3盒5板"_s, u"板"_s, 1, 35, 3, 5},
        // Without measure units a stock unit the rest never becomes whole units.
        {u"0"_s, u"5"_s, {{}, u"1"_s, u"盒"_s, u"支"_s}, u"5支"_s, u"支"_s, 1, 5, 0, 5},
        {u"0"_s, u"5"_s, {u"0"_s, u"1"_s, u"盒"_s, u"支"_s}, u"5支"_s, u"支"_s, 1, 5, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.packs + u'/' + c.rest + u'/' + c.units.MeasuresPerStock).toStdString());
        TStockOutSplit split;
        // The results arrive in the last argument and count only if the function returned true.
        ASSERT_TRUE(SplitStockOutQuantity(c.packs, c.rest, c.units, split));
        EXPECT_EQ(split.Text, c.text);
        EXPECT_EQ(split.Unit, c.unit);
        EXPECT_DOUBLE_EQ(split.Factor, c.factor);
        EXPECT_DOUBLE_EQ(split.Quantity, c.quantity);
        EXPECT_DOUBLE_EQ(split.Whole, c.whole);
        EXPECT_DOUBLE_EQ(split.Rest, c.remainder);
    }
    TStockOutSplit split;
    // Text that is not a number makes the split fail, in the field for whole units as well as in
    // the one for the rest.
    EXPECT_FALSE(SplitStockOutQuantity(u"2x"_s, u"0"_s, boxes, split));
    EXPECT_FALSE(SplitStockOutQuantity(u"1"_s, u"a"_s, boxes, split));
}

TEST(StockOutSplit, AmountsAreRoundedToCentsWithTheBias)
{
    // A rest costs its share of a whole unit: 2 boxes and 1 strip at 12 a box with 2 strips a box
    // are 24 + 6 = 30. Half a cent goes up, 0.125 to 0.13. Without a number of strips per box the
    // rest has no share to price and adds nothing, so 3 at a price of 10 gives 0.00.
    const struct
    {
        double whole, rest;
        QString perStock;
        double price, amount;
    } cases[] = {
        {1, 0, u"2"_s, 0.125, 0.13},
        {2, 1, u"2"_s, 12, 30},
        {0, 1, u"2"_s, 0.25, 0.13},
        {0, 3, {}, 10, 0.00},
        {3, 5, u"10"_s, 1.5, 5.25},
    };
    for (const auto& c : cases) {
        TStockOutSplit split;
        // Only the whole units and the rest are filled in, as the amount comes from these two, the
        // units per box and the price.
        split.Whole = c.whole;
        split.Rest = c.rest;
        EXPECT_DOUBLE_EQ(StockOutAmount(split, c.perStock, c.price), c.amount) << c.whole << '/' << c.rest;
    }
}

// Fixture for the entry window. Its helpers and the form are public because the table of refused
// documents works on a StockOutEntry reference from lambdas inside a derived test class, where
// protected members could not be reached. Open has to run before the helpers that use the form.
class StockOutEntry : public StockOutSuite
{
protected:
    void TearDown() override
    {
        delete form;
        StockOutSuite::TearDown();
    }

public:
    void Open()
    {
        form = CreateForm<TfrmYF_YPCKD>();
        form->show();
        QCoreApplication::processEvents();
    }
    // Reads the field of the current record, so the answer depends on where the dataset stands.
    QString Header(const QString& field) const { return form->QueryYPCKD->FieldByName(field).AsString(); }
    QString Line(const QString& field) const { return form->QueryYPCKMX->FieldByName(field).AsString(); }
    // A receiver chosen through its lookup: name, number, pinyin, wubi and the department number.
    void Receiver(const QString& name, int number)
    {
        form->IEdtLYBM->ResultValues = {name, QString::number(number), {}, {}, QString::number(number)};
        form->ApplyReceiverChoice();
    }
    // 阿莫西林胶囊 chosen by variety, then the quantity typed as whole boxes and a rest in 板.
    void Amoxicillin(const QString& packs, const QString& rest)
    {
        form->IEdtYPMC->ResultValues = {u"阿莫西林胶囊"_s, u"0.25g*24粒"_s, {}, {}, u"X0001"_s, u"AMXLJN"_s, {},
            u"1001"_s, u"盒"_s, u"24"_s, u"10.00"_s, u"12.00"_s, u"20"_s, u"阿莫仙"_s};
        // Choosing the drug comes before the quantity, because the split needs the units and
        // prices that come with the choice.
        form->ApplyDrugChoice();
        Quantity(packs, rest);
    }
    void Quantity(const QString& packs, const QString& rest)
    {
        form->edtJJCKSL->setText(packs);
        // The handler is called after each field, as it would be while typing; setting the text
        // alone is not taken as typed input.
        form->QuantityTyped(form->edtJJCKSL);
        form->edtJLCKSL->setText(rest);
        form->QuantityTyped(form->edtJLCKSL);
    }
    // Counts the documents of the whole table, so a refused save that wrote anywhere would show.
    int Documents() const { return Scalar(u"select count(*) from YF_YPCKD0"_sql).toInt(); }
    // A new document to 内科 with the window active and the focus in the drug's name, as after the header's
    // last Enter.
    void AddFromTheKeyboard()
    {
        Open();
        // Without an active window Qt reports no focus widget, and the keys sent later would have
        // no receiver.
        QApplication::setActiveWindow(form);
        form->TBtnAddClick();
        Receiver(u"内科"_s, 201);
        form->edtYPMC00->setFocus();
    }
    // Keys as a person types them: each to the widget holding the focus at the time, then what they posted.
    static void Press(int key, const QString& text = {})
    {
        // The focus is looked up anew for each key, since the key before may have moved it.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        // The release goes to the widget that has the focus now. After Enter this is often another
        // one than the press went to, as with a real keyboard.
        QApplication::sendEvent(QApplication::focusWidget(), &release);
        QCoreApplication::processEvents();
    }
    static void Type(const QString& text)
    {
        // Qt's key codes for letters are those of the capitals, so the code is upper case while
        // the text keeps the character as typed.
        for (const QChar c : text)
            Press(c.toUpper().unicode(), QString(c));
    }
    // The stored lines of the newest entered document: drug and quantity with its unit.
    QString SavedLines() const
    {
        // The newest document is the one with the greatest number still in state 0 at pharmacy
        // 401. An entered document left behind by another test could be taken for it.
        return Scalar(u"select string_agg(YPNM00 || ' ' || CKSL00 || CKDW00, ',' order by YPCKPC) from YF_YPCKMX"
                      " where CKDH00 = (select max(CKDH00) from YF_YPCKD0 where CKZT00 = '0' and YFBMBH = 401)"_sql);
    }

    TfrmYF_YPCKD* form = nullptr;
};

TEST_F(StockOutEntry, ANewDocumentStoresItsLinesPerLineUnitThroughTheLineProcedure)
{
    Open();
    form->TBtnAddClick();
    // Mode 1 is a new document, 2 a changed one, 0 no editing.
    ASSERT_EQ(form->Mode(), 1);
    EXPECT_EQ(Header(u"CKLXMC"_s), u"科室领药"_s);
    Receiver(u"内科"_s, 201);
    Amoxicillin(u"2"_s, u"1"_s);
    EXPECT_EQ(Line(u"CKZSL0"_s), u"2盒1板"_s);
    // Two boxes at 12.00 and one strip at half of that make 30.00.
    EXPECT_EQ(Line(u"LSJE00"_s).toDouble(), 30.0);
    EXPECT_EQ(Line(u"SFGMP0"_s), u"是"_s);
    form->TBtnSaveClick();

    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(form->Mode(), 0);
    const QString no = Scalar(u"select max(CKDH00) from YF_YPCKD0 where CKZT00 = '0' and YFBMBH = 401"_sql);
    // A missing number would make the queries below read nothing.
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(Scalar(u"select CKBMBH || ' ' || CKLXBH || ' ' || CZY000 || ' ' || LYR000 from YF_YPCKD0"
                     " where CKDH00 = :N"_sql,
                  no),
        u"201 01 1001 -1"_s);
    // The line is stored in strips, not in boxes: 2 x 2 + 1 = 5 strips of 12, each at half the box
    // price, 12 / 2 = 6.00 retail and 10 / 2 = 5.00 purchase. The amount 5 x 6.00 is the same
    // 30.00 as on the screen.
    EXPECT_EQ(Scalar(u"select CKSL00 || ' ' || CKDW00 || ' ' || ZHL000 || ' ' || round(LSDJ00, 2) || ' '"
                     " || round(GJDJ00, 2) || ' ' || round(CKJE00, 2) || ' ' || YKRKPC || ' ' || CXBZ00"
                     " from YF_YPCKMX where CKDH00 = :N"_sql,
                  no),
        u"5 板 12 6.00 5.00 30.00 0 Z"_s);
    // Loaded back, the line shows the stock-unit price and the same split.
    EXPECT_EQ(Line(u"CKZSL0"_s), u"2盒1板"_s);
    // The stored 6.00 a strip is turned back into 12.00 a box when the line is loaded.
    EXPECT_EQ(Line(u"LSDJ00"_s).toDouble(), 12.0);
    EXPECT_EQ(Line(u"JJCKSL"_s).toDouble(), 2.0);
    EXPECT_EQ(Line(u"JLCKSL"_s).toDouble(), 1.0);
}

TEST_F(StockOutEntry, TheLossTypeBringsItsReceiverAndReasonsAndAnotherTypeTakesThemAway)
{
    Open();
    form->TBtnAddClick();
    // A receiver is chosen first, so that the change of type has something to replace.
    Receiver(u"内科"_s, 201);
    form->SetTypeName(u"报损出库"_s);
    EXPECT_EQ(Header(u"CKLXBH"_s), u"04"_s);
    EXPECT_EQ(Header(u"CKBMBH"_s), u"88888"_s);
    EXPECT_EQ(Header(u"CKQXMC"_s), u"报损出库"_s);
    EXPECT_EQ(Header(u"YNDWBZ"_s), u"N"_s);
    // The choices are built when the remark editor is prepared, so this has to be called again
    // after each change of type.
    form->PrepareRemarkEditor();
    EXPECT_EQ(form->RemarkChoices(), (QStringList {u"过期"_s, u"破损"_s, u"霉变"_s, u"盘亏"_s, u"其他"_s}));

    form->SetTypeName(u"调拨出库"_s);
    EXPECT_EQ(Header(u"CKLXBH"_s), u"11"_s);
    // The loss receiver must not stay behind, or a transfer would go to 88888. The field is left
    // empty, and the ward chosen at first does not come back.
    EXPECT_EQ(Header(u"CKBMBH"_s), u""_s);
    EXPECT_EQ(Header(u"CKQXMC"_s), u""_s);
    EXPECT_EQ(Header(u"YNDWBZ"_s), u"Y"_s);
    form->PrepareRemarkEditor();
    EXPECT_TRUE(form->RemarkChoices().isEmpty());
}

// A type picked in the type cell and taken with Enter there is the document's type, its code with it, and Enter
// goes on to the next cell: the receiver.
TEST_F(StockOutEntry, ATypePickedInItsCellAndEnteredThereTakesItsCode)
{
    Open();
    QApplication::setActiveWindow(form);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(); // the window's activation done before the cell is typed into
    form->TBtnAddClick();
    TDataGrid* grid = form->CxGrid_YPCKD;
    grid->setFocus();
    grid->SetCol(grid->ColumnIndexOfField(u"CKLXMC"_s));
    // Opens the cell's editor, which is a combo box made for the cell and not a member of the
    // form. It is found through the focus.
    grid->edit(grid->currentIndex());
    QCoreApplication::processEvents();
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr);
    // Makes sure the combo belongs to this grid and is not another one in the window.
    ASSERT_TRUE(grid->isAncestorOf(combo));
    const int loss = combo->findText(u"报损出库"_s);
    ASSERT_GE(loss, 0);
    combo->setCurrentIndex(loss);
    // Sent straight to the combo, since Enter in the editor is what has to hand the choice over to
    // the dataset.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QApplication::sendEvent(combo, &enter);
    // Closing the editor and moving to the next cell may go through posted events, so the queue is
    // worked off several times before looking.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(Header(u"CKLXMC"_s), u"报损出库"_s);
    EXPECT_EQ(Header(u"CKLXBH"_s), u"04"_s);
    EXPECT_EQ(Header(u"CKBMBH"_s), u"88888"_s);
    // The grid has moved on to the receiver column, where entry continues.
    EXPECT_EQ(grid->Col(), grid->ColumnIndexOfField(u"CKQXMC"_s));
}

// The receiver's lookup typed into on a new document and left by Esc, then Enter: the document keeps the
// receiver it has (none), not the one the lookup was left with on the document before.
TEST_F(StockOutEntry, EscInTheReceiverOfANewDocumentBringsBackNoReceiverOfTheDocumentBefore)
{
    Open();
    QApplication::setActiveWindow(form);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    form->TBtnAddClick();
    // Leaves 内科 in the lookup. Cancelling drops the document, and the lookup must not carry that
    // choice into the next one.
    Receiver(u"内科"_s, 201);
    ASSERT_EQ(Header(u"CKQXMC"_s), u"内科"_s);
    form->TBtnCancelClick();

    form->TBtnAddClick();
    ASSERT_TRUE(Header(u"CKQXMC"_s).isEmpty());
    TDataGrid* grid = form->CxGrid_YPCKD;
    grid->setFocus();
    grid->SetCol(grid->ColumnIndexOfField(u"CKQXMC"_s));
    QCoreApplication::processEvents();
    // Typing in the grid's receiver cell moves the focus into the lookup, which the next check
    // confirms.
    Type(u"zzq"_s);
    ASSERT_EQ(QApplication::focusWidget(), form->IEdtLYBM);
    Press(Qt::Key_Escape);
    // Enter is pressed only if Esc left the focus in the lookup. If Esc already closed it, Enter
    // would go to some other widget.
    if (QApplication::focusWidget() == form->IEdtLYBM)
        Press(Qt::Key_Return, u"\r"_s);
    // Name and number are checked apart, because either one could have been brought back alone.
    EXPECT_TRUE(Header(u"CKQXMC"_s).isEmpty()) << Header(u"CKQXMC"_s).toStdString();
    EXPECT_TRUE(Header(u"CKBMBH"_s).isEmpty()) << Header(u"CKBMBH"_s).toStdString();
}

TEST_F(StockOutEntry, ARefusedDocumentWritesNothing)
{
    // Each case breaks one rule and keeps to the others, so that the message belongs to that rule
    // alone. The type of a new document is 科室领药 unless the case changes it.
    const struct
    {
        const char* name;
        std::function<void(StockOutEntry&)> arrange;
        QString message;
    } cases[] = {
        {"no receiver", [](StockOutEntry& t) { t.Amoxicillin(u"1"_s, u"0"_s); }, u"收货方不能为空!"_s},
        {"no type",
            [](StockOutEntry& t) {
                t.Receiver(u"内科"_s, 201);
                // A field can be set only while the record is being edited, so a browsing dataset
                // is put into editing first.
                if (t.form->QueryYPCKD->GetState() == Query::State::Browse)
                    t.form->QueryYPCKD->Edit();
                t.form->QueryYPCKD->FieldByName(u"CKLXMC"_s).SetAsString({});
                t.Amoxicillin(u"1"_s, u"0"_s);
            },
            u"请选择出库类型!"_s},
        {"loss receiver on another type",
            [](StockOutEntry& t) {
                // 88888 is the receiver that belongs to the loss type; here it is given to a
                // document of the default type.
                t.Receiver(u"报损出库"_s, 88888);
                t.Amoxicillin(u"1"_s, u"0"_s);
            },
            u"非报损单收货方不能为 '报损出库'!"_s},
        {"transfer to a ward",
            [](StockOutEntry& t) {
                // The type is set before the receiver, because a change of type can empty the
                // receiver.
                t.form->SetTypeName(u"调拨出库"_s);
                t.Receiver(u"内科"_s, 201);
                t.Amoxicillin(u"1"_s, u"0"_s);
            },
            u"调拨必须在药房之间进行!"_s},
        {"transfer to itself",
            [](StockOutEntry& t) {
                t.form->SetTypeName(u"调拨出库"_s);
                // 401 is the pharmacy the document is entered at.
                t.Receiver(u"门诊药房"_s, 401);
                t.Amoxicillin(u"1"_s, u"0"_s);
            },
            u"无法向本药房调拨!"_s},
        {"short stock",
            [](StockOutEntry& t) {
                t.Receiver(u"内科"_s, 201);
                // 21 boxes are 21 x 24 = 504 of the smallest unit, more than the stock holds.
                t.Amoxicillin(u"21"_s, u"0"_s);
            },
            u"阿莫西林胶囊库存不足无法出库"_s},
        {"negative quantity",
            [](StockOutEntry& t) {
                t.Receiver(u"内科"_s, 201);
                t.Amoxicillin(u"-1"_s, u"0"_s);
            },
            u"数量不能为负数!"_s},
    };
    Open();
    const int before = Documents();
    const QString lines = Scalar(u"select count(*) from YF_YPCKMX"_sql);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        form->TBtnAddClick();
        c.arrange(*this);
        // Cleared a second time, as filling in the document may already have shown something; only
        // what the save answers is to be looked at.
        prompter.Reset();
        form->TBtnSaveClick();
        ASSERT_FALSE(Shown().isEmpty());
        // Only the last message is compared, so others may come before it.
        EXPECT_EQ(Shown().last(), c.message);
        // The window stays in entry of the new document, which can still be put right.
        EXPECT_EQ(form->Mode(), 1);
        EXPECT_EQ(Documents(), before);
        EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKMX"_sql), lines);
        // Gives the refused document up, so that the next case starts from a new one.
        form->TBtnCancelClick();
    }
}

TEST_F(StockOutEntry, ASupplierReturnPassesTheChecks)
{
    Open();
    form->TBtnAddClick();
    form->SetTypeName(u"让售出库"_s);
    // The supplier's lookup has its own order of values, with the number in the last place.
    form->IEdtTHDW->ResultValues = {u"示范医药公司"_s, u"SFYYGS"_s, {}, u"9001"_s};
    form->ApplySupplierChoice();
    Amoxicillin(u"1"_s, u"0"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // The supplier's number is stored in the same field that holds the ward or pharmacy of other
    // types, so none of the receiver checks may reject it.
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKD0 where CKBMBH = 9001 and CKLXBH = '09'"_sql), u"1"_s);
}

TEST_F(StockOutEntry, EnterOnTheTenthLineOpensNoEleventhWhileInsOnlyWarns)
{
    Open();
    form->TBtnAddClick();
    Receiver(u"内科"_s, 201);
    // Enter on the remark ends a line and opens the next one. Nine finished lines therefore leave
    // ten records, the tenth still empty.
    for (int i = 0; i < 9; ++i) {
        Amoxicillin(u"0"_s, u"1"_s);
        form->LinePanelEnter(form->edtBZ0000);
    }
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    ASSERT_EQ(form->QueryYPCKMX->RecordCount(), 10);
    // The tenth line is filled like the others, so that the limit and not a missing quantity stops
    // the Enter.
    Amoxicillin(u"0"_s, u"1"_s);
    form->LinePanelEnter(form->edtBZ0000);
    EXPECT_EQ(Shown(), QStringList {u"一张单据最多允许输入10条药品!"_s});
    EXPECT_EQ(form->QueryYPCKMX->RecordCount(), 10);

    prompter.Reset();
    // Ins takes another way than Enter: it warns with a slightly different text and still adds the
    // line, which makes eleven.
    form->InsertLine();
    EXPECT_EQ(Shown(), QStringList {u"一张出库单最多允许输入10条药品!"_s});
    EXPECT_EQ(form->QueryYPCKMX->RecordCount(), 11);

    // A line without quantity does not end.
    prompter.Reset();
    // Removes the eleventh line again, so the next check starts from ten lines with a drug in
    // each.
    form->DeleteCurrentLine();
    form->QueryYPCKMX->Last();
    // Both fields at 0 count as no quantity, and Enter neither ends the line nor opens another.
    Quantity(u"0"_s, u"0"_s);
    form->LinePanelEnter(form->edtBZ0000);
    EXPECT_EQ(Shown(), QStringList {u"数量不能为空!"_s});
    EXPECT_EQ(form->QueryYPCKMX->RecordCount(), 10);
}

TEST_F(StockOutEntry, TheLineGridShowsItsBandsAndColumnsInTheirOrder)
{
    struct Case
    {
        QString wholesale; // YK_SFXSPFJ
        QStringList shown; // band|column of each shown column, left to right
    };
    // A column whose band has no caption starts with "|" here.
    const QStringList before {u"|药品名称"_s, u"|药品规格"_s, u"|国家医保编码"_s, u"|国家医保名称"_s, u"|数量"_s,
        u"购进价|单价"_s, u"购进价|金额"_s};
    const QStringList after {u"零售价|单价"_s, u"零售价|金额"_s, u"|进销差价"_s, u"|计价数量"_s, u"|计价单位"_s,
        u"|计量数量"_s, u"|计量单位"_s, u"|批号"_s, u"|药品编码"_s, u"|剂型"_s, u"|库存数量"_s, u"|GMP?"_s,
        u"|失效日期"_s, u"|所属药库"_s, u"|备注"_s};
    const Case cases[] = {
        {u"N"_s, before + after},
        {u"Y"_s, before + QStringList {u"批发价|单价"_s, u"批发价|金额"_s} + after},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wholesale.toStdString());
        // Set before the window is opened, since the columns are arranged for the value found
        // then.
        SysParam(u"YK_SFXSPFJ"_s, c.wholesale);
        delete form;
        Open();
        TcxGridDBBandedTableView* grid = form->CxGrid_YPCKMX;
        QStringList shown;
        for (TGridColumn* column : grid->Columns())
            if (column->Visible() && grid->Bands().at(column->BandIndex)->Visible())
                shown << grid->Bands().at(column->BandIndex)->Caption() + u'|' + column->Caption();
        EXPECT_EQ(shown, c.shown);
        // A column is found by its band and its place in the band, as the grid shows it.
        for (int band = 0; band < grid->Bands().size(); ++band) {
            // The place counts the columns of the band that are hidden too, because the loop does
            // not ask for their visibility. The lookup has to count the same way.
            int place = 0;
            for (TGridColumn* column : grid->Columns()) {
                if (column->BandIndex == band) {
                    EXPECT_EQ(FindBandedColumnByPos(grid, band, place++), column) << column->Caption().toStdString();
                }
            }
        }
    }
}

TEST_F(StockOutEntry, ThePricesOfTheLinePanelAreInYuan)
{
    Open();
    // The panel's texts row by row, the price fields by name.
    auto* panel = form->findChild<QWidget*>(u"pnlLine"_s);
    ASSERT_NE(panel, nullptr);
    auto* layout = qobject_cast<QGridLayout*>(panel->layout());
    ASSERT_NE(layout, nullptr);
    // A map keyed by row and then column gives the cells back in reading order, whatever order the
    // widgets were added in.
    std::map<std::pair<int, int>, QString> cells;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        auto* label = qobject_cast<QLabel*>(w);
        // Inputs and other widgets are left out, so only captions, price fields and units remain
        // in the row.
        if (!label)
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        layout->getItemPosition(i, &row, &column, &rows, &columns);
        // Labels with a name hold values that change, so they go in by name; the others are fixed
        // texts and go in as they read.
        cells[{row, column}] = label->objectName().isEmpty() ? label->text() : label->objectName();
    }
    QStringList texts;
    for (const auto& [at, text] : cells)
        texts << text;
    const QString read = texts.join(u'/');
    // The three parts have to stand next to each other: caption, price field, unit. Another label
    // in between would break the match.
    for (const QString& price : {u"购 进 价:/lblGJDJ00/元"_s, u"零 售 价:/lblLSDJ00/元"_s})
        EXPECT_TRUE(read.contains(price)) << read.toStdString();
}

// A price reads to four places in the line grid and the line panel, as the lookup's 10.00 or a stored 10.
TEST_F(StockOutEntry, PricesReadToFourPlacesInTheGridAndThePanel)
{
    Open();
    form->TBtnAddClick();
    Receiver(u"内科"_s, 201);
    Amoxicillin(u"1"_s, u"0"_s);
    TcxGridDBBandedTableView* grid = form->CxGrid_YPCKMX;
    // The dataset counts records from one, the grid its rows from zero.
    const int record = form->QueryYPCKMX->RecNo() - 1;
    const struct
    {
        const char* field;
        QLabel* label;
        const char* shown;
    } cases[] = {{"GJDJ00", form->lblGJDJ00, "10.0000"}, {"LSDJ00", form->lblLSDJ00, "12.0000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const int column = grid->ColumnIndexOfField(QString::fromUtf8(c.field));
        ASSERT_GE(column, 0);
        // Compares the text as displayed and not the stored value: the lookup brought 10.00, and
        // the cell has to read 10.0000.
        EXPECT_EQ(grid->CellText(record, column), QString::fromUtf8(c.shown));
        EXPECT_EQ(c.label->text(), QString::fromUtf8(c.shown));
    }
}

TEST_F(StockOutEntry, EachActivationShowsTheWindowsHintOnTheStatusLine)
{
    struct Case
    {
        const char* window;
        std::function<TBaseDLLForm*()> open;
        QString hint;
    };
    // The windows are made by functions, so each is created only when its turn comes and is gone
    // before the next. The hint is compared to the letter, with the two blanks in front of the
    // first one.
    const Case cases[] = {
        {"stock-out", [] { return static_cast<TBaseDLLForm*>(CreateForm<TfrmYF_YPCKD>()); },
            u"  Ctrl+Del删除一行   Ins 插入一行"_s},
        {"stock-in correction", [] { return static_cast<TBaseDLLForm*>(CreateForm<TfrmYF_RKCX>()); },
            u"Ctrl+鼠标或Shift+上下方向键---多行选择"_s},
        {"price change confirmation", [] { return static_cast<TBaseDLLForm*>(CreateForm<TfrmYF_YPTJQR>()); },
            u"\"实际库存\"可以修改"_s},
        {"stock-out correction", [] { return static_cast<TBaseDLLForm*>(CreateForm<TfrmYF_CKCX>()); },
            u"Ctrl+鼠标或Shift+上下方向键---多行选择"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<TBaseDLLForm> window(c.open());
        window->show();
        QCoreApplication::processEvents();
        // Another page was in front; the window comes forward twice.
        host.ClearCommands();
        // Cleared after the window was shown, so an activation caused by showing it is not
        // counted.
        for (int activation = 0; activation < 2; ++activation) {
            QEvent activate(QEvent::WindowActivate);
            // Sent directly, so the test does not depend on whether the window system activates
            // the window.
            QApplication::sendEvent(window.get(), &activate);
        }
        // Two activations give two equal commands and nothing else: the hint is sent again even if
        // the same one was sent before.
        EXPECT_EQ(host.Commands(), QStringList(2, u"SHOWMODULEHINT@"_s + c.hint));
    }
}

// Typed as a store keeper does: the drug's initials and Enter, the whole boxes and Enter, and the same for
// a second drug. Enter on the quantity opens the next line at the drug's name, so each drug is its own line.
TEST_F(StockOutEntry, TwoDrugsTypedWithEnterAreTwoLinesOfTheSavedDocument)
{
    AddFromTheKeyboard();
    Type(u"amxljn"_s); // 阿莫西林胶囊
    // Enter takes the drug found for the initials and moves on to the whole boxes.
    Press(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), form->edtJJCKSL);
    Type(u"2"_s);
    Press(Qt::Key_Return);
    // The second record is the empty line that Enter opened.
    EXPECT_EQ(form->QueryYPCKMX->RecordCount(), 2);
    ASSERT_EQ(QApplication::focusWidget(), form->edtYPMC00) << "the next line starts at the drug's name";
    Type(u"blgkl"_s); // 板蓝根颗粒
    Press(Qt::Key_Return);
    Type(u"1"_s);
    // Opens yet another line, which stays empty. The save drops it: the stored document has two
    // lines.
    Press(Qt::Key_Return);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(SavedLines(), u"1001 2盒,1101 1盒"_s);
}

// The save key while the last line is still being typed: a quantity still in its field is the line's, a
// drug still being looked up stops the save with the empty name's warning; nothing typed is dropped.
TEST_F(StockOutEntry, ASaveTakesTheLineBeingTypedOrRefuses)
{
    const struct
    {
        const char* name;
        QString typed; // after the first line, into the second line's drug name
        bool chosen; // Enter chooses the drug, then "1" is typed into the boxes
        QString message, lines;
    } cases[] = {
        {"quantity without Enter", u"blgkl"_s, true, u"保存成功!"_s, u"1001 2盒,1101 1盒"_s},
        {"drug still being looked up", u"blgkl"_s, false, u"药品名称不能为空!"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, because the case before may have saved a document.
        const int before = Documents();
        AddFromTheKeyboard();
        Type(u"amxljn"_s);
        Press(Qt::Key_Return);
        Type(u"2"_s);
        Press(Qt::Key_Return);
        // Goes into the drug's name on the second line, which the Enter above has opened.
        Type(c.typed);
        if (c.chosen) {
            Press(Qt::Key_Return);
            Type(u"1"_s);
        }
        prompter.Reset();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {c.message});
        // An empty expectation marks the case in which the save has to be refused.
        if (c.lines.isEmpty()) {
            EXPECT_EQ(Documents(), before);
            EXPECT_EQ(form->Mode(), 1);
            EXPECT_EQ(form->QueryYPCKMX->RecordCount(), 2) << "both lines stay on the screen";
        } else {
            EXPECT_EQ(SavedLines(), c.lines);
        }
        delete form;
        // The next round opens its own window, and TearDown must not delete this one again.
        form = nullptr;
    }
}

// With another entered document in the list, a saved or cancelled new document asks nothing more: the
// window is no longer editing when its rows go back to the stored ones.
TEST_F(StockOutEntry, ASaveOrCancelWithAnotherDocumentListedAsksNothing)
{
    // Removes what an earlier run may have left under this fixed number, the lines before their
    // document.
    testDb->Exec(u"delete from YF_YPCKMX where CKDH00 = 'CKT6600001'"_sql);
    testDb->Exec(u"delete from YF_YPCKD0 where CKDH00 = 'CKT6600001'"_sql);
    // Entered and not confirmed, so the window lists it beside the new document.
    Document(u"CKT6600001"_s, u"01"_s, 201, {{1}});
    Open();
    form->TBtnAddClick();
    Receiver(u"内科"_s, 201);
    Amoxicillin(u"1"_s, u"0"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(form->Mode(), 0);

    prompter.Reset();
    form->TBtnAddClick();
    form->TBtnCancelClick();
    // No question on leaving the new document, although the cursor then moves to another one.
    EXPECT_EQ(Shown(), QStringList());
    EXPECT_EQ(form->Mode(), 0);
    // Takes the entered documents out of state 0. Other tests look for the newest entered document
    // and could otherwise pick one from here.
    testDb->Exec(u"update YF_YPCKD0 set CKZT00 = '9' where CKZT00 = '0'"_sql);
}

// Fixture for changing a stored document. It starts each test from document CKT6700001 with lines
// of 2 boxes and 1 box, and a trigger notes every insert, update and delete on the line table.
class StockOutModify : public StockOutEntry
{
protected:
    void SetUp() override
    {
        StockOutEntry::SetUp();
        // The suite's database is shared by its tests: each starts from its own document.
        testDb->Exec(u"delete from YF_YPCKMX where CKDH00 = 'CKT6700001'"_sql);
        testDb->Exec(u"delete from YF_YPCKD0 where CKDH00 = 'CKT6700001'"_sql);
        testDb->Exec(u"delete from YF_YPRKMX where RKDH00 like 'RKT67%'"_sql);
        testDb->Exec(u"delete from YF_YPRKD0 where RKDH00 like 'RKT67%'"_sql);
        Document(u"CKT6700001"_s, u"01"_s, 201, {{2}, {1}});
        // The ids in line order, kept to tell later which line was written. The trigger is put in
        // place after this, so creating the document leaves nothing in the log.
        ids = LineIds(u"CKT6700001"_s);
        // Every write of a line, as the line procedure made it.
        for (const Sql step : {u"create table if not exists t_line_writes (op text, id numeric)"_sql,
                 u"truncate t_line_writes"_sql, u"grant insert on t_line_writes to public"_sql,
                 u"create or replace function t_log_line() returns trigger language plpgsql as $$"
                 u" begin insert into t_line_writes values (TG_OP, coalesce(new.YPCKPC, old.YPCKPC));"
                 u" return null; end $$"_sql,
                 u"drop trigger if exists t_log_line on YF_YPCKMX"_sql,
                 u"create trigger t_log_line after insert or update or delete on YF_YPCKMX"
                 u" for each row execute function t_log_line()"_sql})
            testDb->Exec(step);
    }
    void TearDown() override
    {
        // The trigger would otherwise stay on the shared table and go on logging the writes of
        // other tests.
        testDb->Exec(u"drop trigger if exists t_log_line on YF_YPCKMX"_sql);
        StockOutEntry::TearDown();
    }
    QString Writes() const
    {
        // Sorted by kind of write and then by id, not by time: DELETE comes before INSERT and
        // UPDATE whatever was done first. An empty log reads as an empty text.
        return Scalar(u"select string_agg(op || ' ' || id, ', ' order by op, id) from t_line_writes"_sql);
    }
    // The document's lines in order: quantity and unit.
    QString Lines() const
    {
        return Scalar(u"select string_agg(CKSL00 || CKDW00, ', ' order by YPCKPC) from YF_YPCKMX where CKDH00 = :N"_sql,
            u"CKT6700001"_s);
    }
    void Modify()
    {
        Open();
        // Other documents may be listed too, so the right one is made current before editing.
        ASSERT_TRUE(form->QueryYPCKD->Locate(u"CKDH00"_s, {u"CKT6700001"_s}));
        form->TBtnEditClick();
        ASSERT_EQ(form->Mode(), 2);
    }
    QStringList ids;
};

TEST_F(StockOutModify, AChangedARemovedAndAnAddedLineAreOneProcedureCallEach)
{
    Modify();
    form->QueryYPCKMX->First();
    // Changes the first line from 2 boxes to 3.
    Quantity(u"3"_s, u"0"_s);
    form->QueryYPCKMX->Last();
    // Removes the stored line of 1 box; the line added next must get an id of its own and not take
    // this one over.
    form->DeleteCurrentLine();
    form->InsertLine();
    Amoxicillin(u"0"_s, u"1"_s);
    form->TBtnSaveClick();

    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    const QStringList now = LineIds(u"CKT6700001"_s);
    ASSERT_EQ(now.size(), 2);
    // The changed line keeps its id: it is updated in place, not deleted and written again.
    EXPECT_EQ(now[0], ids[0]);
    // One write for each of the three lines; a line saved twice would appear twice.
    EXPECT_EQ(Writes(), u"DELETE "_s + ids[1] + u", INSERT "_s + now[1] + u", UPDATE "_s + ids[0]);
    EXPECT_EQ(Lines(), u"3盒, 1板"_s);
}

TEST_F(StockOutModify, ALineChangedThenRemovedIsOnlyDeleted)
{
    Modify();
    form->QueryYPCKMX->First();
    Quantity(u"4"_s, u"0"_s);
    // Goes back to the line just changed, so that the same line is removed.
    form->QueryYPCKMX->First();
    form->DeleteCurrentLine();
    form->TBtnSaveClick();
    // No UPDATE comes before the DELETE, so the change made earlier is forgotten when its line
    // goes.
    EXPECT_EQ(Writes(), u"DELETE "_s + ids[0]);
    EXPECT_EQ(Lines(), u"1盒"_s);
}

TEST_F(StockOutModify, ADocumentConfirmedElsewhereIsNeitherChangedNorDeleted)
{
    Modify();
    form->QueryYPCKMX->First();
    Quantity(u"4"_s, u"0"_s);
    // Confirmed behind the back of the open window, which still holds the document as entered.
    testDb->Exec(u"update YF_YPCKD0 set CKZT00 = '1' where CKDH00 = 'CKT6700001'"_sql);
    // Date, time and operator of the header, taken before the save. A refused save must not renew
    // even these.
    const QString header
        = Scalar(u"select SRRQ00 || SRSJ00 || CZY000 from YF_YPCKD0 where CKDH00 = :N"_sql, u"CKT6700001"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"所操作的出库单已经被确认,不能再次进行操作！"_s});
    // The state has to be checked before the first line is written, as the log would show a line
    // written too early.
    EXPECT_EQ(Writes(), u""_s);
    EXPECT_EQ(Lines(), u"2盒, 1盒"_s);
    EXPECT_EQ(
        Scalar(u"select SRRQ00 || SRSJ00 || CZY000 from YF_YPCKD0 where CKDH00 = :N"_sql, u"CKT6700001"_s), header);

    // Deleting from another window's stale list: the same answer, nothing gone.
    prompter.Reset();
    // Called without the window, so the refusal comes from the booking function itself and not
    // from a check in the form.
    TStockOutOutcome deleted = DeleteStockOut(u"CKT6700001"_s);
    EXPECT_EQ(deleted.Result, TStockOutOutcome::NotEntered);
    EXPECT_EQ(deleted.Message, u"所操作的出库单已经被确认,不能再次进行操作！"_s);
    EXPECT_EQ(State(u"CKT6700001"_s), u"1"_s);
    EXPECT_EQ(Writes(), u""_s);
}

TEST_F(StockOutModify, DeletingATransferTakesItsUnconfirmedReceivingStockInOnly)
{
    // Turned into a transfer to 402 directly in the table, without the stock-in that a real
    // confirmation would leave; the test adds its own below.
    testDb->Exec(u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = 'CKT6700001'"_sql);
    // Two stock-ins refer to the same stock-out, one still entered (state 0) and one confirmed
    // (state 1). Only the first may go with the transfer.
    for (const auto& [no, state] : {std::pair {u"RKT6700001"_s, u"0"_s}, std::pair {u"RKT6700002"_s, u"1"_s}}) {
        testDb->Exec(u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, YPQLDH) values"
                     " (:R, 402, 401, '08', :S, 'CKT6700001')"_sql,
            {{u"R"_s, no}, {u"S"_s, state}});
        testDb->Exec(u"insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, RKSL00, RKDW00, ZHL000) values"
                     " (nextval('SQ_YF_YPRKMX_YPRKPC'), :R, 1001, 1, '盒', 24)"_sql,
            {{u"R"_s, no}});
    }
    Open();
    ASSERT_TRUE(form->QueryYPCKD->Locate(u"CKDH00"_s, {u"CKT6700001"_s}));
    // The answer is set before the click, because the question is asked while the handler runs.
    Answer({PromptButton::Yes});
    form->TBtnDeleteClick();
    EXPECT_EQ(Shown(), QStringList {u"您真的要删除当前单据吗？"_s});
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKD0 where CKDH00 = 'CKT6700001'"_sql), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKMX where CKDH00 = 'CKT6700001'"_sql), u"0"_s);
    // The confirmed stock-in stays even though the document it refers to no longer exists.
    EXPECT_EQ(
        Scalar(u"select string_agg(RKDH00, ',') from YF_YPRKD0 where YPQLDH = 'CKT6700001'"_sql), u"RKT6700002"_s);
    EXPECT_EQ(Scalar(u"select string_agg(distinct RKDH00, ',') from YF_YPRKMX where RKDH00 like 'RKT67%'"_sql),
        u"RKT6700002"_s);
}

TEST_F(StockOutModify, AModifiedDocumentWithoutLinesIsDeleted)
{
    Modify();
    form->QueryYPCKMX->First();
    form->DeleteCurrentLine();
    // After the first deletion the cursor stands on the remaining line, so the second call empties
    // the document.
    form->DeleteCurrentLine();
    form->TBtnSaveClick();
    // The save deletes the document without asking and without reporting a success.
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKD0 where CKDH00 = 'CKT6700001'"_sql), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKMX where CKDH00 = 'CKT6700001'"_sql), u"0"_s);
}

} // namespace
