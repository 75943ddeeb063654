// The inpatient pricing windows at 1280x800: the listed line titles show whole.

#include "InpatientPricingSuite.h"
#include "ScreenFit.h"

#include <QFontMetrics>

#include <functional>

namespace {

class InpatientScreenTest : public InpatientPricingSuite
{
};

TEST_F(InpatientScreenTest, ListedTitlesShowWholeAtTheSmallScreen)
{
    {
        SCOPED_TRACE("pricing");
        TfrmYF_ZYCFGJ* form = OpenOrdinary();
        form->resize(1280, 800);
        QCoreApplication::processEvents();
        ExpectWholeTitles(form, {u"自付比率"_s});
    }
    {
        SCOPED_TRACE("narcotic pricing");
        TfrmYF_ZYDMCFGJ* form = OpenNarcotic();
        form->resize(1280, 800);
        QCoreApplication::processEvents();
        ExpectWholeTitles(form, {u"自付比率"_s, u"空瓶回收数"_s, u"回收空瓶批号"_s});
    }
}

TEST_F(InpatientScreenTest, PricingHeadersShowTheirNumbersWholeOnAPageOf1024)
{
    // The prescription and inpatient numbers the pharmacist reads back to the ward, at full length in their boxes
    // as the page stands in the host at 1024 wide.
    struct Case
    {
        const char* window;
        std::function<QWidget*()> open;
    };
    const QList<Case> cases {
        {"pricing", [this] { return static_cast<QWidget*>(OpenOrdinary()); }},
        {"narcotic pricing", [this] { return static_cast<QWidget*>(OpenNarcotic()); }},
    };
    const QList<std::pair<QString, QString>> texts {{u"UEdtCFH"_s, u"0000000011"_s}, {u"UEdtZYH"_s, u"ZY0000060001"_s}};
    for (const Case& c : cases) {
        QWidget* window = c.open();
        window->resize(1022, 663);
        QCoreApplication::processEvents();
        for (const auto& [name, text] : texts) {
            auto* box = window->findChild<QLineEdit*>(name);
            ASSERT_NE(box, nullptr) << c.window << " " << name.toStdString();
            box->setText(text);
            const int wanted = QFontMetrics(box->font()).horizontalAdvance(box->text());
            // The frame and the edit's own margins on both sides.
            EXPECT_LE(wanted + 10, box->width()) << c.window << " " << name.toStdString();
        }
    }
}

} // namespace
