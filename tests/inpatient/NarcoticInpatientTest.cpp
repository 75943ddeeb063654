// The narcotic dispensing window: at site format "24" both numbers are required, then the reviewer, the
// narcotic number, the identity number and the line edits are written with the dispensing.
#include "InpatientDispensingSuite.h"
#include "InputEditBDE.h"
#include "UnitYF_ZYDMCFFY.h"
#include "UserMaskEdit.h"

#include <QLineEdit>
#include <QToolButton>

namespace {

class NarcoticInpatient : public InpatientDispensingSuite
{
protected:
    TfrmYF_ZYDMCFFY* ByInpatientNo(const QString& inpatientNo)
    {
        auto* form = Open<TfrmYF_ZYDMCFFY>();
        form->UEdtZYH->setText(inpatientNo);
        form->UEdtZYHEnter();
        return form;
    }
    static bool Goto(TfrmYF_ZYDMCFFY* form, const QString& no)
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

// 黄四's billed morphine: nothing is written until both numbers are typed; then everything goes with the
// dispensing in one commit and the narcotic number field is emptied for the next one.
TEST_F(NarcoticInpatient, SiteFormat24WritesTheNumbersTheReviewerAndTheLinesWithTheDispensing)
{
    SysParam(u"YF_ZJKFDDDYGS"_s, u"24"_s);
    const QString no = u"0000008302"_s;
    auto* form = ByInpatientNo(u"ZY000002"_s);
    ASSERT_TRUE(Goto(form, no));
    EXPECT_EQ(form->EditSFZBH->text(), u"110101197011110040"_s);

    struct Step
    {
        QString identity;
        QString narcoticNo;
        const char16_t* message;
    };
    const Step refusals[] = {
        {QString(), QString(), u"请输入身份证编号后,再发药!"},
        {u"  "_s, u"DM8302"_s, u"请输入身份证编号后,再发药!"},
        {u"110101197011110099"_s, QString(), u"请输入毒麻处方编号后,再发药!"},
    };
    for (const Step& s : refusals) {
        prompter.Reset();
        form->EditSFZBH->setText(s.identity);
        form->Editdmcfbh->setText(s.narcoticNo);
        form->TBtnAdd->click();
        EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(s.message)});
        EXPECT_EQ(State(no), u"1"_s);
        EXPECT_EQ(Column(no, u"DMCFBH"_s), QString());
    }

    // A reviewer typed but not picked from the list stops it too.
    form->EditSFZBH->setText(u"110101197011110099"_s);
    form->Editdmcfbh->setText(u"DM8302"_s);
    form->IEdtFHR->setText(u"钱配药"_s);
    form->IEdtFHR->ResultValues.clear();
    prompter.Reset();
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"请选择复核人!"_s});
    EXPECT_EQ(State(no), u"1"_s);

    // Picked: 钱配药 (1012). The maker and batch typed on the line are saved first.
    form->IEdtFHR->ResultValues = {u"钱配药"_s, u"ZY02"_s, u"QPY"_s, QString(), u"1012"_s};
    Query& lines = *form->QueryCFMX;
    ASSERT_FALSE(lines.IsEmpty());
    lines.Edit();
    lines.FieldByName(u"YPSCCJ"_s).SetAsString(u"东北制药"_s);
    lines.FieldByName(u"YPSCPH"_s).SetAsString(u"M2401"_s);
    lines.FieldByName(u"KPHSS0"_s).SetAsString(u"2"_s);
    lines.Post();
    const int before = Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 402 and YPNM00 = 1003"_sql).toInt();
    prompter.Reset();
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    EXPECT_EQ(State(no), u"2"_s);
    EXPECT_EQ(Column(no, u"FHR000"_s), u"1012"_s);
    EXPECT_EQ(Column(no, u"DMCFBH"_s), u"DM8302"_s);
    EXPECT_EQ(Scalar(u"select BRZJBH from BM_BRXXB0 where BRID00 = 50004"_sql), u"110101197011110099"_s);
    EXPECT_EQ(Scalar(u"select YPSCCJ || '/' || YPSCPH || '/' || KPHSS0 from YF_ZYCFMX where CFID00 = 8302"_sql),
        u"东北制药/M2401/2"_s);
    EXPECT_EQ(Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 402 and YPNM00 = 1003"_sql).toInt(), before - 2);
    EXPECT_TRUE(form->Editdmcfbh->text().isEmpty());
    EXPECT_FALSE(connection->InTransaction());
}

// Without site format "24" an unbilled narcotic prescription of a typed patient waits for billing, unless
// the site bills narcotics itself.
TEST_F(NarcoticInpatient, AnUnbilledOneOfATypedPatientWaitsForBillingUnlessTheSiteBillsIt)
{
    Add({.no = u"ZF3101"_s, .state = u"0"_s, .stay = 70002, .kind = u"1"_s});
    auto* form = ByInpatientNo(u"ZY000002"_s);
    ASSERT_TRUE(Goto(form, u"ZF3101"_s));
    prompter.Reset();
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"非读卡发药,请先到收费处记账"_s});
    EXPECT_EQ(State(u"ZF3101"_s), u"0"_s);

    SysParam(u"XT_DMCFZJJZBZ"_s, u"Y"_s);
    form = ByInpatientNo(u"ZY000002"_s);
    ASSERT_TRUE(Goto(form, u"ZF3101"_s));
    prompter.Reset();
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    EXPECT_EQ(State(u"ZF3101"_s), u"2"_s);
    EXPECT_EQ(Column(u"ZF3101"_s, u"FHR000"_s), QString());
}

} // namespace
