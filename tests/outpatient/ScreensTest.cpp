// The outpatient windows as the pharmacist meets them: where the focus is, what the grids show and how
// wide, the sign-in page; each window is also written as a picture to build/screens/ at 1280×800.

#include "ExpandComboBox.h"
#include "InputEditBDE.h"
#include "MZCFFYFixture.h"
#include "TestPaths.h"
#include "UnitYF_KSCFSHTY.h"
#include "UnitYF_MZCFDTTY.h"
#include "UnitYF_MZCFGJ.h"
#include "UnitYF_MZCFTYCX.h"
#include "UnitYF_MZCFTYKD.h"
#include "UnitYF_MZCFTYSH.h"
#include "UnitYF_MZDMCFGJ.h"
#include "UnitYF_MZLSCFGJ.h"
#include "UserMaskEdit.h"
#include "WinColor.h"
#include "uModuleGlobals.h"

#include <QDateEdit>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The picture of a window as it stands, for a person to look at after the run.
void WriteScreen(QWidget* window, const QString& name)
{
    const QString folder = QDir(yftest::BinDir()).absoluteFilePath(u"../screens"_s);
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + u".png"_s));
}

// The text a grid shows in a cell of a field, and whether the column is wide enough for it.
QString CellText(TDataGrid* grid, int row, const QString& field)
{
    const int column = grid->ColumnIndexOfField(field);
    return column < 0 ? QString() : grid->model()->index(row, column).data(Qt::DisplayRole).toString();
}

bool ShownWhole(TDataGrid* grid, int row, const QString& field)
{
    const int column = grid->ColumnIndexOfField(field);
    const QString text = CellText(grid, row, field);
    return column >= 0 && QFontMetrics(grid->font()).horizontalAdvance(text) <= grid->columnWidth(column);
}

class ScreensTest : public MZCFFYSuite
{
protected:
    void TearDown() override
    {
        for (QWidget* w : std::as_const(extra))
            delete w;
        MZCFFYSuite::TearDown();
    }
    // A patient with two prescriptions of long numbers ("MZ0000060" + id + "01"/"02"), the first with a
    // line of its own; answers the two numbers, newest first.
    QStringList LongNumberPatient(int id)
    {
        Patient(id, u"周二"_s);
        const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
        const QString first = u"MZ0000060"_s + QString::number(id) + u"01"_s;
        const QString second = u"MZ0000060"_s + QString::number(id) + u"02"_s;
        Prescription({.no = first, .patient = id, .entered = today, .charged = today, .time = u"09:00:00"_s});
        Prescription({.no = second, .patient = id, .entered = today, .charged = today, .time = u"10:00:00"_s});
        testDb->Exec(u"update YF_MZCFMX set YPMC00 = '布洛芬缓释胶囊' where CFLSH0 = :NO"_sql, {{u"NO"_s, first}});
        return {second, first};
    }
    static QString Card(int id) { return u"C"_s + QString::number(id); }
    QList<QPointer<QWidget>> extra;
};

TEST_F(ScreensTest, DispensingWindowTakesTheFocusAtOnceAndAgainWhenItsPageComesBack)
{
    const QStringList numbers = LongNumberPatient(93001);
    Open();

    // No click: the first edit of the window has the focus, so F2 reaches the window.
    ASSERT_EQ(form->focusWidget(), form->IEdt_pfr);
    CardInReader(Card(93001));
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(form->focusWidget(), &f2);
    EXPECT_EQ(Listed(), numbers);

    // The page left with the focus in the list starts again from its initial focus.
    form->dbgCFMX->setFocus();
    form->hide();
    form->show();
    EXPECT_EQ(form->focusWidget(), form->IEdt_pfr);
}

TEST_F(ScreensTest, DispensingLinesFollowTheCurrentPrescription)
{
    const QStringList numbers = LongNumberPatient(93002);
    Open();
    ReadCard(Card(93002));
    ASSERT_EQ(Listed(), numbers);
    Query* lines = form->QueryCFMX;

    for (int row : {1, 0, 1}) {
        form->QueryMZCF->SetRecNo(row + 1);
        const QString current = form->QueryMZCF->FieldByName(u"CFLSH0"_s).AsString();
        ASSERT_TRUE(lines->Active());
        ASSERT_EQ(lines->RecordCount(), 1);
        EXPECT_EQ(lines->FieldByName(u"CFLSH0"_s).AsString(), current) << row;
        EXPECT_EQ(lines->FieldByName(u"YPMC00"_s).AsString(),
            current == numbers[1] ? u"布洛芬缓释胶囊"_s : u"阿莫西林胶囊"_s);
    }
}

TEST_F(ScreensTest, StripesBelongToTheRowsNotToTheCurrentRecord)
{
    LongNumberPatient(93003);
    StripesOn = true;
    Open();
    ReadCard(Card(93003));
    ASSERT_EQ(Listed().size(), 2);

    for (int current : {1, 2}) {
        form->QueryMZCF->SetRecNo(current);
        QAbstractItemModel* model = form->dbgMZCF->model();
        const int column = form->dbgMZCF->ColumnIndexOfField(u"BRXM00"_s);
        const QColor first = model->index(0, column).data(Qt::BackgroundRole).value<QColor>();
        const QColor second = model->index(1, column).data(Qt::BackgroundRole).value<QColor>();
        EXPECT_EQ(first, ColorFromWin(StripeOddColor)) << current;
        EXPECT_EQ(second, ColorFromWin(StripeEvenColor)) << current;
    }
    StripesOn = false;
}

TEST_F(ScreensTest, DispensingWindowShowsWholeNumbersAndDecodedCodes)
{
    LongNumberPatient(93004);
    Open();
    form->resize(1280, 800);
    ReadCard(Card(93004));
    ASSERT_EQ(Listed().size(), 2);

    for (int row : {0, 1})
        EXPECT_TRUE(ShownWhole(form->dbgMZCF, row, u"CFLSH0"_s))
            << CellText(form->dbgMZCF, row, u"CFLSH0"_s).toStdString();
    EXPECT_EQ(CellText(form->dbgCFMX, 0, u"YBLB00"_s), u"非医保"_s);
    EXPECT_EQ(CellText(form->dbgCFMX, 0, u"LSDJ00"_s), u"12.0000"_s);
    EXPECT_TRUE(ShownWhole(form->dbgCFMX, 0, u"YPMC00"_s));
    // Dates in the window read in the pharmacy's own way.
    EXPECT_EQ(form->StartDate_KF->locale().language(), QLocale::Chinese);
    EXPECT_TRUE(form->StartDate_KF->text().contains(u'-')) << form->StartDate_KF->text().toStdString();
    WriteScreen(form, u"dispensing"_s);
}

TEST_F(ScreensTest, PricingAndReturnWindowsOpenReadable)
{
    auto* pricing = CreateForm<TfrmYF_MZCFGJ>();
    extra << pricing;
    pricing->resize(1280, 800);
    pricing->show();
    QWidget* focus = pricing->focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(pricing->isAncestorOf(focus));
    WriteScreen(pricing, u"pricing"_s);

    auto* returns = CreateForm<TfrmYF_MZCFTYKD>();
    extra << returns;
    returns->resize(1280, 800);
    returns->show();
    ASSERT_NE(returns->focusWidget(), nullptr);
    EXPECT_TRUE(returns->isAncestorOf(returns->focusWidget()));
    // The labels' "&1" is the key of the edit beside them, not a letter to read.
    for (QLabel* label : returns->findChildren<QLabel*>())
        if (label->text().contains(u"(&"_s)) {
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        }
    WriteScreen(returns, u"return"_s);
}

TEST_F(ScreensTest, BirthDateColumnIsCaptionedAsEachReturnWindowSays)
{
    struct Case
    {
        const char* window;
        std::function<TfrmYF_MZCFTYBase*()> make;
        QString caption;
    };
    const QList<Case> cases {
        {"return order", [] { return CreateForm<TfrmYF_MZCFTYKD>(); }, u"年龄"_s},
        {"return review", [] { return CreateForm<TfrmYF_MZCFTYSH>(); }, u"年龄"_s},
        {"same-day return", [] { return CreateForm<TfrmYF_MZCFDTTY>(); }, u"出身日期"_s},
        {"return cancel", [] { return CreateForm<TfrmYF_MZCFTYCX>(); }, u"出身日期"_s},
        {"department return", [] { return CreateForm<TfrmYF_KSCFSHTY>(); }, u"出身日期"_s},
    };
    for (const Case& c : cases) {
        TfrmYF_MZCFTYBase* window = c.make();
        EXPECT_EQ(window->DBGridEh2->ColumnByField(u"CSRQ00"_s)->Caption(), c.caption) << c.window;
        delete window;
    }
}

TEST_F(ScreensTest, PricingHeadersShowTheirNumbersWholeOnAPageOf1024)
{
    // The numbers the pharmacist reads back to the patient: a prescription, a registration, a case number and
    // an identity card number, each at its full length in its box as the page stands in the host.
    struct Case
    {
        const char* window;
        std::function<TPricingFormBase*()> make;
        QStringList boxes;
    };
    const QList<Case> cases {
        {"pricing", [] { return CreateForm<TfrmYF_MZCFGJ>(); }, {u"UEdtCFH"_s, u"UEdtGHH"_s, u"UEdtBLH"_s}},
        {"walk-in pricing", [] { return CreateForm<TfrmYF_MZLSCFGJ>(); }, {u"UEdtCFH"_s}},
        {"narcotic pricing", [] { return CreateForm<TfrmYF_MZDMCFGJ>(); },
            {u"UEdtCFH"_s, u"UEdtGHH"_s, u"UEdtBLH"_s, u"EdtZJLXBH"_s}},
    };
    const QHash<QString, QString> texts {{u"UEdtCFH"_s, u"0000000011"_s}, {u"UEdtGHH"_s, u"MZ0000060001"_s},
        {u"UEdtBLH"_s, u"BL0000050001"_s}, {u"EdtZJLXBH"_s, u"110101198001010011"_s}};
    for (const Case& c : cases) {
        TPricingFormBase* window = c.make();
        extra << window;
        window->resize(1022, 663);
        window->show();
        QApplication::processEvents();
        for (const QString& name : c.boxes) {
            auto* box = window->findChild<QLineEdit*>(name);
            ASSERT_NE(box, nullptr) << c.window << " " << name.toStdString();
            box->setText(texts.value(name));
            const int wanted = QFontMetrics(box->font()).horizontalAdvance(box->text());
            // The frame and the edit's own margins on both sides.
            EXPECT_LE(wanted + 10, box->width()) << c.window << " " << name.toStdString();
        }
        WriteScreen(window, u"pricing header "_s + QString::fromLatin1(c.window));
    }
}

TEST_F(ScreensTest, HerbalPricingWithTheSyndromeFeeFitsAPageOf1024)
{
    // The widest header: the herbal inputs and the syndrome fee beside the patient's numbers.
    SysParam(u"YS_XZZYBZLZ"_s, u"Y"_s);
    auto* pricing = CreateForm<TfrmYF_MZCFGJ>();
    extra << pricing;
    pricing->show();
    pricing->RBtnZY->click();
    QApplication::processEvents();
    ASSERT_TRUE(pricing->EComboZYBZLZ->isVisible());
    // The host's page at 1024 wide leaves its form 1008 pixels.
    auto* scroll = pricing->findChild<QScrollArea*>(u"BaseFormScroll"_s);
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), 1008);
    WriteScreen(pricing, u"pricing herbal"_s);
}

} // namespace
