// The lookup edits of the ward windows: the list a row's pinyin initials open holds that row.

#include "WardSuite.h"

#include "InputEditBDE.h"
#include "UnitYF_BQZYBY.h"
#include "UnitYF_BYDCZ.h"
#include "UnitYF_YZSH.h"
#include "UnitYF_ZYBYTJWH.h"
#include "uDLLDM.h"

#include <functional>

namespace {

// Checks that the lookup edits of four ward windows find a row by its typed initials: each case
// opens its window, builds the edit's list statement for the typed text, runs it and compares the
// first value with the expected name.
class WardLookupEditsTest : public WardSuite
{
};

TEST_F(WardLookupEditsTest, TypedInitialsListTheirRowInEveryWindowsLookup)
{
    const struct
    {
        const char* edit;
        // A function rather than a pointer, so that a window is opened when its case runs and not
        // while the table is built.
        std::function<TInputEditBDE*()> open;
        QString typed, chosen;
    } cases[] = {
        {"IEdtBQ", [this] { return Open<TfrmYF_BYDCZ>()->IEdtBQ; }, u"wkbq"_s, u"外科病区"_s},
        {"edBqBm", [this] { return Open<TfrmYF_YZSH>()->edBqBm; }, u"wkbq"_s, u"外科病区"_s},
        {"IEdtBYBM", [this] { return Open<TfrmYF_ZYBYTJWH>()->IEdtBYBM; }, u"zyyf"_s, u"住院药房"_s},
        {"IEdtGLTJ", [this] { return Open<TfrmYF_ZYBYTJWH>()->IEdtGLTJ; }, u"dlxz"_s, u"毒理性质"_s},
        {"IEdt_tjr", [this] { return Open<TfrmYF_BQZYBY>()->IEdt_tjr; }, u"qpy"_s, u"钱配药"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        const TLookupStatement list = c.open()->BuildPopupSql(c.typed, false, {});
        EXPECT_EQ(QueryFirstValue(list.sql, list.params), c.chosen);
    }
}

} // namespace
