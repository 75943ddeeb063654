// The walk-in pricing window's drug lookup used key by key, as on the other pricing windows: the lookup list
// is a window of its own, and the edit losing the focus to it does not end the lookup.
#include "DisPlayInputBDE.h"
#include "WalkInPricingFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// The walk-in suite with a drug found by its pinyin "CZP".
class WalkInLookupSuite : public WalkInSuite
{
protected:
    static void SetUpTestSuite()
    {
        WalkInSuite::SetUpTestSuite();
        testDb->Exec(
            u"insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, YPSPM0, PYSM00, LBBH00, LSJ000, GJJ000, JLDW00,"
            " ZYFYDW, Z2J000, KCDW00, K2J000, MZFYDW, M2J000) values "
            "(95391, 'WL1', '查找片', '1片', '查找片', 'CZP', '0', 10, 8, '片', '片', 1, '盒', 10, '盒', 10)"_sql);
        SetPharmacyStock(*testDb, 401, 95391, 100);
    }

    // Press and release, then the events that follow them.
    static void Keys(QWidget* target, int key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(WalkInLookupSuite, DrugTypedInTheGridIsPickedFromTheLookupList)
{
    Open();
    StartNew();
    form->DBGridEh1->setFocus();
    form->DBGridEh1->SetCol(0);
    Keys(form->DBGridEh1, Qt::Key_C, u"C"_s);
    ASSERT_TRUE(form->IEdtYPMC->isVisible());
    Keys(form->IEdtYPMC, Qt::Key_Z, u"Z"_s);
    QWidget* list = form->IEdtYPMC->PopupList();
    ASSERT_TRUE(list->isVisible()) << "the lookup list is open";
    EXPECT_TRUE(form->IEdtYPMC->isVisible()) << "the list taking the focus leaves the lookup open";
    auto* input = list->findChild<QLineEdit*>(u"EditInput"_s);
    ASSERT_NE(input, nullptr);
    Keys(input, Qt::Key_P, u"P"_s);
    Keys(input, Qt::Key_Return, u"\r"_s);
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"YPMC00"_s).AsString(), u"查找片"_s);
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"JLDW00"_s).AsString(), u"盒"_s);
    EXPECT_DOUBLE_EQ(form->QueryCFMX->FieldByName(u"LSDJ00"_s).AsFloat(), 10.0);
}

} // namespace
