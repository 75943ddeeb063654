// The store windows at 1280x800, the small screen: each column title listed for a window shows whole.

#include "ScreenFit.h"
#include "StockInFixture.h"

#include "UnitYF_SLDXG.h"
#include "UnitYF_YPCKD.h"
#include "UnitYF_YPCKQR.h"
#include "UnitYF_YPRK.h"
#include "UnitYF_YPRKQR.h"
#include "UnitYK_SLDCL.h"

#include <functional>

namespace {

// Opens store windows one after another at 1280x800 and checks that the listed column titles are
// not cut off. The class adds nothing to the stock-in suite but a name; the table in the test
// pairs a function that creates a window with its titles.
class StoreScreenTest : public StockInSuite
{
};

TEST_F(StoreScreenTest, ListedTitlesShowWholeAtTheSmallScreen)
{
    const struct
    {
        const char* window;
        // Returns the common base, so that windows of different classes fit into one table.
        std::function<TBaseDLLForm*()> open;
        QStringList titles;
    } windows[] = {
        {"stock-in", [] { return static_cast<TBaseDLLForm*>(CreateForm<TfrmYF_YPRK>()); },
            {u"国家医保编码"_s, u"国家医保名称"_s}},
        {"stock-out", [] { return static_cast<TBaseDLLForm*>(CreateForm<TfrmYF_YPCKD>()); },
            {u"国家医保编码"_s, u"国家医保名称"_s, u"药品编码"_s}},
        {"stock-in review", [] { return static_cast<TBaseDLLForm*>(CreateForm<TfrmYF_YPRKQR>()); },
            {u"国家医保编码"_s, u"国家医保名称"_s}},
        {"stock-out review", [] { return static_cast<TBaseDLLForm*>(CreateForm<TfrmYF_YPCKQR>()); },
            {u"国家医保编码"_s, u"国家医保名称"_s}},
        {"requisition list", [] { return static_cast<TBaseDLLForm*>(CreateForm<TfrmYF_SLDXG>()); }, {u"购进价"_s}},
        {"store confirmation",
            [] {
                // The department is switched before the window is created. This entry stands last,
                // so the windows above open under the suite's own department.
                CurDeptNo = 501; // the store
                PharmacyDeptNo = 501;
                return static_cast<TBaseDLLForm*>(CreateForm<TfrmYK_SLDCL>());
            },
            {u"药品编码"_s}},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        TBaseDLLForm* form = w.open();
        form->resize(1280, 800);
        form->show();
        QCoreApplication::processEvents();
        ExpectWholeTitles(form, w.titles);
        delete form;
    }
}

} // namespace
