// The inpatient narcotic pricing window on a copy of the demo database: the doctor's grades, the stock,
// the narcotic header with diagnosis and address, and the line's usage, maker and batch.
#include "InpatientPricingSuite.h"

#include <QComboBox>
#include <QLabel>

namespace {

// One row as the doctor look-up returns it, by position: the name first, the code at 4 and zeros
// from 6 to 10. The psychotropic test below copies the row and changes places 8 and 10, so the
// order must be kept.
const QStringList kNoGrades {
    u"何医生"_s, u"YS63"_s, u"HYS"_s, QString(), u"6301"_s, u"201"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s};

// A missing right is met in two stages. Leaving the doctor box only warns and keeps the doctor,
// and the save then refuses and names the drug he may not prescribe.
TEST_F(InpatientPricingSuite, ADoctorWithoutGradesIsWarnedAndRefusedAtTheSave)
{
    TfrmYF_ZYDMCFGJ* form = OpenNarcotic();
    StartFor(form);
    EXPECT_EQ(form->EdtDZ->text(), u"北京市朝阳区三号"_s);
    ChooseDoctor(form, kNoGrades);
    prompter.Reset();
    form->IEdtYSExit();
    EXPECT_EQ(Shown(), QStringList {u"该医生无毒麻处方权!"_s});
    EXPECT_EQ(form->IEdtYS->text(), u"何医生"_s);
    Line(form, 1003, u"1"_s, u"VW_YF_DMYPSRTS"_s);
    // Makes sure the line really holds the drug. Otherwise the save could be stopped for an empty
    // line and would say nothing about the doctor's right.
    ASSERT_EQ(form->QueryCFMX->FieldByName(u"YPNM00"_s).AsString(), u"1003"_s);
    prompter.Reset();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"药品\"盐酸吗啡注射液\"该医生无权开!"_s});
    EXPECT_EQ(form->EditMode, 1);
    EXPECT_EQ(Scalar(u"select count(*) from YF_ZYCF00 where CFLSH0 = :N"_sql, {{u"N"_s, form->CurrentNo}}), u"0"_s);
}

// The doctor StartFor provides may prescribe 1003, as the next test saves it with him, so only the
// quantity stands in the way here: 11 against a stock of 10.
TEST_F(InpatientPricingSuite, ANarcoticLineBeyondTheStockIsRefused)
{
    TfrmYF_ZYDMCFGJ* form = OpenNarcotic();
    StartFor(form);
    form->IEdtYSExit();
    // 10 ampoules in stock at the inpatient pharmacy.
    Line(form, 1003, u"11"_s, u"VW_YF_DMYPSRTS"_s);
    prompter.Reset();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"药品\"盐酸吗啡注射液\"库存不足!"_s});
    EXPECT_EQ(Scalar(u"select count(*) from YF_ZYCF00 where CFLSH0 = :N"_sql, {{u"N"_s, form->CurrentNo}}), u"0"_s);
}

TEST_F(InpatientPricingSuite, ANarcoticPrescriptionIsSavedWithItsDiagnosisAddressMakerAndBatch)
{
    TfrmYF_ZYDMCFGJ* form = OpenNarcotic();
    StartFor(form);
    form->IEdtBZ->setText(u"术后疼痛"_s);
    // Filled in as if the diagnosis had been picked from its list. The save takes the name for
    // BZMC00 and the value at place 4, 6301, for BZID00, not the DM6301 at place 1.
    form->IEdtBZ->ResultValues = {u"术后疼痛"_s, u"DM6301"_s, u"SHTT"_s, QString(), u"6301"_s};
    Line(form, 1003, u"2"_s, u"VW_YF_DMYPSRTS"_s);
    EXPECT_EQ(form->DrugClass, u"0"_s);
    // The usage picked in the combo over the cell, the maker from its look-up, the batch typed.
    form->DBGridEh1->setFocus();
    form->DBGridEh1->SetCol(TfrmYF_ZYDMCFGJ::cUsage);
    ASSERT_TRUE(form->DBGridEh1KeyPress(u"k"_s));
    ASSERT_TRUE(form->ECmbYF->isVisible());
    // The last entry is picked by count() - 1, which on an empty combo would be -1 and select
    // nothing.
    ASSERT_GT(form->ECmbYF->count(), 0);
    // The usage is taken from whatever the data offers and compared later with the stored one, so
    // the test does not depend on a particular name.
    const QString usage = form->ECmbYF->itemText(form->ECmbYF->count() - 1);
    form->ECmbYF->setCurrentIndex(form->ECmbYF->count() - 1);
    form->ECmbYFExit();
    EXPECT_FALSE(form->ECmbYF->isVisible());
    form->IEdtCJ->setText(u"东北制药"_s);
    form->IEdtCJ->ResultValues = {u"东北制药"_s, u"SC002"_s, u"DBZY"_s, QString()};
    // Carries the maker from the look-up box into the current line. The text and values set above
    // reach the stored YPSCCJ through this call.
    form->ApplyChosenMaker();
    Stored(form, u"YPSCPH"_s, u"M2401"_s);
    form->QueryCFMXKPHSS0SetText(u"1"_s);
    const QString number = form->CurrentNo;
    prompter.Reset();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(form->EditMode, 0);
    EXPECT_EQ(form->stCFJE->text(), u"5.00"_s);
    const QVariantMap n {{u"N"_s, number}};
    // The leading 101 has CFXZ00 1, which marks the prescription as narcotic. ZYDJS0 is left null
    // here, whereas the ordinary window writes 0. It is turned into "-" because a null would make
    // the whole string null, and cast to text so that both arguments of coalesce have one type.
    EXPECT_EQ(Scalar(u"select CFXZ00 || CFZT00 || CFSRBZ || '/' || YPDLBH || '/' || ZYTS00 || '/' "
                     "|| coalesce(ZYDJS0::text, '-') || '/' || BZID00 || '/' || BZMC00 || '/' || BRDZ00 || '/' "
                     "|| CFZJE0 || '/' || YSGZH0 || '/' || CH0000 from YF_ZYCF00 where CFLSH0 = :N"_sql,
                  n),
        u"101/0/1/-/6301/术后疼痛/北京市朝阳区三号/5/2002/N01"_s);
    EXPECT_EQ(Scalar(u"select YPNM00 || '/' || CSL000 || '/' || YPZSL0 || CFDW00 || '/' || YPYFMC || '/' || YPSCCJ "
                     "|| '/' || YPSCPH || '/' || KPHSS0 from YF_ZYCFMX where CFLSH0 = :N"_sql,
                  n),
        u"1003/2/2支/"_s + usage + u"/东北制药/M2401/1"_s);

    // The ordinary window does not open it.
    TfrmYF_ZYCFGJ* other = OpenOrdinary();
    // The number exists, but the ordinary window answers as it does for one that does not.
    prompter.Reset();
    other->UEdtCFH->setText(number);
    other->UEdtCFHKeyDown();
    EXPECT_EQ(Shown(), QStringList {u"该处方单不存在！"_s});
}

// A psychotropic drug of grade 2 for doctors of each psychotropic grade: at least 1 and not above the drug's.
TEST_F(InpatientPricingSuite, APsychotropicDrugOfGrade2PassesForDoctorGrades1And2Only)
{
    const struct Case
    {
        const char16_t* grade;
        bool passes;
    } cases[] = {{u"0", false}, {u"1", true}, {u"2", true}, {u"3", false}};
    for (const Case& c : cases) {
        const QString grade = QString::fromUtf16(c.grade);
        SCOPED_TRACE(grade.toStdString());
        TfrmYF_ZYDMCFGJ* form = OpenNarcotic();
        StartFor(form);
        QStringList doctor = kNoGrades;
        // Place 8 is 1 in all four cases, so the different outcomes come from place 10 alone.
        doctor[8] = u"1"_s;
        doctor[10] = grade;
        ChooseDoctor(form, doctor);
        form->IEdtYSExit();
        Line(form, 96304, u"1"_s, u"VW_YF_DMYPSRTS"_s);
        prompter.Reset();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {c.passes ? u"保存成功!"_s : u"药品\"精二片\"该医生无权开!"_s});
    }
}

// The stored state decides between the two workstations: whoever writes first wins. A modification
// saved in state 0 is what gets dispensed, and a modification that comes after the dispensing is
// refused.
TEST_F(InpatientPricingSuite, TwoWorkstationsModifyingAndDispensingOneWins)
{
    TfrmYF_ZYDMCFGJ* form = OpenNarcotic();
    StartFor(form);
    form->IEdtYSExit();
    Line(form, 1003, u"1"_s, u"VW_YF_DMYPSRTS"_s);
    const QString number = form->CurrentNo;
    form->TBtnSaveClick();
    const QVariantMap n {{u"N"_s, number}};
    ASSERT_EQ(Scalar(u"select CFZT00 from YF_ZYCF00 where CFLSH0 = :N"_sql, n), u"0"_s);

    // The modification is saved first: the dispensing that follows finds the new quantity.
    form->OpenNumber(number);
    form->TBtnEditClick();
    ASSERT_EQ(form->EditMode, 2);
    form->IEdtYSExit();
    // The quantity goes from 1 to 2 here and would go to 3 in the second round, so the stored
    // figure tells which modification got through.
    form->QueryCFMXCSL000SetText(u"2"_s);
    prompter.Reset();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // Dispensed meanwhile (its own routine is the dispensing window's).
    testDb->Exec(u"update YF_ZYCF00 set CFZT00 = '2' where CFLSH0 = :N and CFZT00 = '0'"_sql, n);
    EXPECT_EQ(Scalar(u"select h.CFZT00 || '/' || m.CSL000 from YF_ZYCF00 h join YF_ZYCFMX m on m.CFLSH0 = h.CFLSH0 "
                     "where h.CFLSH0 = :N"_sql,
                  n),
        u"2/2"_s);

    // Dispensed before the next modification is saved: the save is refused, the dispensed line stays.
    testDb->Exec(u"update YF_ZYCF00 set CFZT00 = '0' where CFLSH0 = :N"_sql, n);
    form->OpenNumber(number);
    form->TBtnEditClick();
    ASSERT_EQ(form->EditMode, 2);
    form->IEdtYSExit();
    form->QueryCFMXCSL000SetText(u"3"_s);
    // Done after the window has loaded the prescription in state 0. Nothing on the screen has
    // changed, so only a look at the stored state during the save can notice it.
    testDb->Exec(u"update YF_ZYCF00 set CFZT00 = '2' where CFLSH0 = :N and CFZT00 = '0'"_sql, n);
    prompter.Reset();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"处方已处理,无法修改!"_s});
    // Still quantity 2: the 3 entered in the window was not written over the line already
    // dispensed.
    EXPECT_EQ(Scalar(u"select h.CFZT00 || '/' || m.CSL000 from YF_ZYCF00 h join YF_ZYCFMX m on m.CFLSH0 = h.CFLSH0 "
                     "where h.CFLSH0 = :N"_sql,
                  n),
        u"2/2"_s);
    form->TBtnCancelClick();
}

} // namespace
