// The inpatient pricing windows at 1280x800: the listed line titles show whole.

#include "InpatientPricingSuite.h"
#include "ScreenFit.h"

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

} // namespace
