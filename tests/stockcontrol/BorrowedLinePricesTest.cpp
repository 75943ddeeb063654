// The borrowing windows show a line's prices in the unit of its quantity, so that quantity times price is the
// amount beside them, also for a line borrowed in single ampoules of a drug stocked in boxes.
#include "BorrowingFixture.h"
#include "UnitYF_KSJYGH.h"
#include "UnitYF_KSJYQR.h"

#include <cmath>
#include <functional>

namespace {

class BorrowedLinePrices : public BorrowingSuite
{
protected:
    // 注射用头孢呋辛钠 (85.00 a box of 10) borrowed as 5 支: the line keeps its prices per 支.
    void AmpouleLine(int key, const QString& no)
    {
        testDb->Exec(u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00,"
                     " LSDJ00, CXBZ00, JYSYSL) select :K, :N, YPNM00, YPMC00, YPGG00, JLDW00, 1, 5, GJJ000 / K2J000,"
                     " LSJ000 / K2J000, 'Z', 5 from BM_YD0000 where YPNM00 = 1002"_sql,
            {{u"K"_s, key}, {u"N"_s, no}});
    }
};

TEST_F(BorrowedLinePrices, EachWindowShowsThePriceOfTheLinesOwnUnit)
{
    Slip(u"9900000081"_s, u"0"_s);
    AmpouleLine(990081, u"9900000081"_s);
    Slip(u"9900000082"_s, u"1"_s);
    AmpouleLine(990082, u"9900000082"_s);

    struct Case
    {
        const char* window;
        std::function<QWidget*()> open; // the window, showing the slip's lines
        std::function<Query*(QWidget*)> lines;
        QString quantity, retail, buy;
    } cases[] = {
        {"review",
            [] {
                auto* f = CreateForm<TfrmYF_KSJYQR>();
                f->show();
                f->InitMode(u"科室借药审核"_s);
                EXPECT_TRUE(f->QueryYPCKD0->Locate(u"CKDH00"_s, QVariantList {u"9900000081"_s}));
                return f;
            },
            [](QWidget* f) { return static_cast<TfrmYF_KSJYQR*>(f)->QueryYPCKMX; }, u"CKSL00"_s, u"C_LSDJ"_s,
            u"C_GJDJ"_s},
        {"give-back",
            [] {
                auto* f = CreateForm<TfrmYF_KSJYGH>();
                f->show();
                QCoreApplication::processEvents();
                EXPECT_TRUE(f->QueryYPCKD0->Locate(u"CKDH00"_s, QVariantList {u"9900000082"_s}));
                return f;
            },
            [](QWidget* f) { return static_cast<TfrmYF_KSJYGH*>(f)->QueryYPCKMX; }, u"JYSYSL"_s, u"C_LSDJ"_s,
            u"C_GJDJ"_s},
    };
    for (const Case& c : cases) {
        QWidget* form = c.open();
        QCoreApplication::processEvents();
        Query* lines = c.lines(form);
        ASSERT_EQ(lines->RecordCount(), 1) << c.window;
        lines->First();
        const double quantity = lines->FieldByName(c.quantity).AsFloat();
        EXPECT_DOUBLE_EQ(quantity, 5) << c.window;
        EXPECT_NEAR(lines->FieldByName(c.retail).AsFloat(), 8.5, 1e-9) << c.window;
        EXPECT_NEAR(lines->FieldByName(c.buy).AsFloat(), 7.0, 1e-9) << c.window;
        EXPECT_NEAR(quantity * lines->FieldByName(c.retail).AsFloat(), lines->FieldByName(u"C_CKJE"_s).AsFloat(), 0.005)
            << c.window;
        EXPECT_NEAR(quantity * lines->FieldByName(c.buy).AsFloat(), lines->FieldByName(u"C_GJJE"_s).AsFloat(), 0.005)
            << c.window;
        delete form;
    }
}

} // namespace
