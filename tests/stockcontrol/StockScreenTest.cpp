// The stock-control windows at 1280x800, the small screen: each column title listed for a window shows whole.

#include "DeptRequisitionFixture.h"
#include "ScreenFit.h"
#include "StockCountFixture.h"

#include "UnitYF_KSQLGL.h"
#include "UnitYK_YPPDGL.h"
#include "UnitYK_YPPDSC.h"

namespace {

template <class T> void ExpectWholeTitlesOf(const QStringList& titles)
{
    T* form = CreateForm<T>();
    form->resize(1280, 800);
    form->show();
    QCoreApplication::processEvents();
    ExpectWholeTitles(form, titles);
    delete form;
}

class CountScreenTest : public StockCountSuite
{
};

TEST_F(CountScreenTest, ListedTitlesShowWholeAtTheSmallScreen)
{
    {
        SCOPED_TRACE("count management");
        ExpectWholeTitlesOf<TfrmYK_YPPDGL>({u"购进金额"_s, u"实盘"_s, u"账面"_s});
    }
    {
        SCOPED_TRACE("count sheet making");
        ExpectWholeTitlesOf<TfrmYK_YPPDSC>({u"药品编码"_s});
    }
}

class DeptRequisitionScreenTest : public DeptRequisitionSuite
{
};

TEST_F(DeptRequisitionScreenTest, ListedTitlesShowWholeAtTheSmallScreen)
{
    ExpectWholeTitlesOf<TfrmYF_KSQLGL>({u"国家医保编码"_s, u"国家医保名称"_s, u"购进金额"_s});
}

} // namespace
