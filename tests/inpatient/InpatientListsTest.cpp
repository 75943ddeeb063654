// The inpatient prescription lists: voiding under the state the list showed, dispensing from the list and
// F3 only while its button may be pressed.
#include "InpatientDispensingSuite.h"
#include "UnitYF_ZYCFXG.h"
#include "UnitYF_ZYDMCFXG.h"

#include <QKeyEvent>
#include <QToolButton>

namespace {

class InpatientLists : public InpatientDispensingSuite
{
protected:
    template <class Form> Form* Listing()
    {
        auto* form = Open<Form>();
        form->BtnRefreshClick();
        return form;
    }
    template <class Form> static bool Goto(Form* form, const QString& no)
    {
        Query* list = form->QueryZYCF;
        const int f = list->FieldIndex(u"CFLSH0"_s);
        for (int r = 0; r < list->RecordCount(); ++r)
            if (list->AsStringAt(r, f) == no) {
                list->SetRecNo(r + 1);
                return true;
            }
        return false;
    }
};

// Voiding: an entered or returned one goes to '3'; a billed one is refused as listed; one billed or
// dispensed since the list was read is refused by the write itself, each list with its own box.
TEST_F(InpatientLists, AVoidTakesOnlyAPrescriptionStillEnteredOrReturned)
{
    struct Case
    {
        const char* name;
        bool narcotic;
        QString no;
        QString listed; // the state the list reads
        QString meanwhile; // the state another workstation gave it after the list was read, "" none
        QStringList shown;
        QString after;
    };
    const QString failed = u"操作失败,可能该处方已被处理了."_s;
    const QList<Case> cases {
        {"entered", false, u"ZF2001"_s, u"0"_s, {}, {u"是否确定要作废？"_s, u"处方已成功作废."_s}, u"3"_s},
        {"returned", false, u"ZF2002"_s, u"5"_s, {}, {u"是否确定要作废？"_s, u"处方已成功作废."_s}, u"3"_s},
        {"billed meanwhile", false, u"ZF2003"_s, u"0"_s, u"1"_s, {u"是否确定要作废？"_s, failed}, u"1"_s},
        {"dispensed meanwhile", false, u"ZF2004"_s, u"0"_s, u"2"_s, {u"是否确定要作废？"_s, failed}, u"2"_s},
        {"narcotic entered", true, u"ZF2005"_s, u"0"_s, {}, {u"处方已成功作废."_s}, u"3"_s},
        {"narcotic billed meanwhile", true, u"ZF2006"_s, u"0"_s, u"1"_s, {u"错误\r\n"_s + failed}, u"1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Add({.no = c.no, .state = c.listed, .kind = c.narcotic ? u"1"_s : u"0"_s});
        TInpatientPrescriptionListForm* form = c.narcotic
            ? static_cast<TInpatientPrescriptionListForm*>(Listing<TfrmYF_ZYDMCFXG>())
            : static_cast<TInpatientPrescriptionListForm*>(Listing<TfrmYF_ZYCFXG>());
        ASSERT_TRUE(Goto(form, c.no));
        if (!c.meanwhile.isEmpty())
            testDb->Exec(
                u"update YF_ZYCF00 set CFZT00 = :S where CFLSH0 = :NO"_sql, {{u"S"_s, c.meanwhile}, {u"NO"_s, c.no}});
        prompter.Reset();
        if (!c.narcotic)
            prompter.PushButton(PromptButton::Yes);
        form->TBtnRevoke->click();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(State(c.no), c.after);
        EXPECT_FALSE(connection->InTransaction());
        delete form;
    }
}

// A billed prescription is refused before the question's answer is used; No voids nothing.
TEST_F(InpatientLists, ABilledOneIsNotVoidedAndNoKeepsAnEnteredOne)
{
    SysParam(u"YF_ZYCFXGSFKYYF"_s, u"Y"_s);
    Add({.no = u"ZF2101"_s});
    Add({.no = u"ZF2102"_s, .state = u"0"_s});
    auto* form = Listing<TfrmYF_ZYCFXG>();
    ASSERT_TRUE(Goto(form, u"ZF2101"_s));
    prompter.PushButton(PromptButton::Yes);
    form->TBtnRevoke->click();
    EXPECT_EQ(Shown(), (QStringList {u"是否确定要作废？"_s, u"该处方已记账,不能作废."_s}));
    ASSERT_TRUE(Goto(form, u"ZF2102"_s));
    prompter.Reset();
    prompter.PushButton(PromptButton::No);
    form->TBtnRevoke->click();
    EXPECT_EQ(State(u"ZF2101"_s) + State(u"ZF2102"_s), u"10"_s);
}

// Dispensing from the list: with billing required one unbilled among the selection blocks them all;
// otherwise the selection is dispensed and leaves the list.
TEST_F(InpatientLists, TheListDispensesTheSelectionUnlessOneIsUnbilled)
{
    SysParam(u"YF_ZYCFXGSFKYYF"_s, u"Y"_s);
    SysParam(u"YF_ZYLSCFJZCFY"_s, u"Y"_s);
    Add({.no = u"ZF2201"_s});
    Add({.no = u"ZF2202"_s, .state = u"0"_s});
    auto* form = Listing<TfrmYF_ZYCFXG>();
    for (const QString& no : {u"ZF2201"_s, u"ZF2202"_s}) {
        ASSERT_TRUE(Goto(form, no));
        form->QueryZYCF->SelectedRows().append(form->QueryZYCF->GetBookmark());
    }
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"处方[ZF2202]未记账,不能在此发药!,请先记账"_s});
    EXPECT_EQ(State(u"ZF2201"_s) + State(u"ZF2202"_s), u"10"_s);

    SysParam(u"YF_ZYLSCFJZCFY"_s, u"N"_s);
    form = Listing<TfrmYF_ZYCFXG>();
    for (const QString& no : {u"ZF2202"_s, u"ZF2201"_s}) {
        ASSERT_TRUE(Goto(form, no));
        form->QueryZYCF->SelectedRows().append(form->QueryZYCF->GetBookmark());
    }
    prompter.Reset();
    const int before = Stock();
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    EXPECT_EQ(State(u"ZF2201"_s) + State(u"ZF2202"_s), u"22"_s);
    EXPECT_EQ(Stock(), before - 40);
    EXPECT_FALSE(Listed(form->QueryZYCF).contains(u"ZF2201"_s));
}

// F3 dispenses only while "发药(F3)" is shown: the site that hides it gets nothing from the key.
TEST_F(InpatientLists, F3DoesNothingWhileTheButtonIsHidden)
{
    Add({.no = u"ZF2301"_s});
    SysParam(u"YF_ZYCFXGSFKYYF"_s, u"N"_s);
    auto* form = Listing<TfrmYF_ZYCFXG>();
    ASSERT_FALSE(form->TBtnAdd->isVisible());
    // The billed one is not even listed under this setting; the key must not reach the run either way.
    testDb->Exec(u"update YF_ZYCF00 set CFZT00 = '0' where CFLSH0 = 'ZF2301'"_sql);
    form->BtnRefreshClick();
    ASSERT_TRUE(Goto(form, u"ZF2301"_s));
    int key = Qt::Key_F3;
    form->FormKeyDown(key, Qt::NoModifier);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(State(u"ZF2301"_s), u"0"_s);

    SysParam(u"YF_ZYCFXGSFKYYF"_s, u"Y"_s);
    SysParam(u"YF_ZYLSCFJZCFY"_s, u"N"_s);
    form = Listing<TfrmYF_ZYCFXG>();
    ASSERT_TRUE(form->TBtnAdd->isVisible());
    ASSERT_TRUE(Goto(form, u"ZF2301"_s));
    key = Qt::Key_F3;
    form->FormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(State(u"ZF2301"_s), u"2"_s);
}

} // namespace
