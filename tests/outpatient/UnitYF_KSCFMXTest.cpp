// The department collection detail: the viewer, the kind filter of both tabs and the collection of the
// listed prescriptions of one tab.

#include "UnitYF_KSCFMX.h"
#include "DeptBatchSuite.h"
#include "ExpandComboBox.h"
#include "uDeptCollection.h"

#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

// Checks the detail window of one department, which lists outpatient and inpatient prescriptions
// on separate tabs, and the service that collects such a list without the window. A test plants
// prescriptions, opens the window for a department and compares the two lists, or clicks the
// collect button and reads the procedure's call, the outcome of each prescription and the slip.
// The list is loaded before the collection, so a prescription can change state in between; the
// last part of the path is therefore tested for rollback too.
class KSCFMXTest : public DeptBatchSuite
{
protected:
    TfrmYF_KSCFMX* Open(int dept)
    {
        auto* form = CreateForm<TfrmYF_KSCFMX>();
        // Has to be set before the refresh below, which loads the lists for this department.
        form->DeptNo = QString::number(dept);
        form->show();
        QCoreApplication::processEvents();
        form->BtnRefreshClick();
        return form;
    }
    static QStringList Listed(Query* list)
    {
        QStringList numbers;
        // Leaves the query behind its last record, so a test that needs a current record
        // afterwards must call Locate first. An empty list gives an empty result.
        for (list->First(); !list->Eof(); list->Next())
            numbers << list->FieldByName(u"CFLSH0"_s).AsString();
        return numbers;
    }
};

TEST_F(KSCFMXTest, WithoutTheSettingTheDetailOnlyShows)
{
    Outpatient({.no = u"M101"_s});
    TfrmYF_KSCFMX* form = Open(101);
    // isHidden reads the widget's own state, so the answer does not depend on whether a parent or
    // tab is showing.
    EXPECT_TRUE(form->TbtnFY->isHidden());
    EXPECT_TRUE(form->Panel1->isHidden());
    EXPECT_EQ(Listed(form->qryMZCF), QStringList {u"M101"_s});
}

TEST_F(KSCFMXTest, BothTabsFilterTheKindTheSameWay)
{
    SysParam(u"YF_KSCFLYMXFY"_s, u"Y"_s);
    Outpatient({.no = u"M201"_s});
    Outpatient({.no = u"M202"_s, .kind = u"1"_s, .drug = 1003});
    Inpatient(u"Z201"_s, 101);
    Inpatient(u"Z202"_s, 101, u"1"_s);
    // Belongs to department 102 and must appear under no filter entry.
    Inpatient(u"Z203"_s, 102, u"1"_s);
    TfrmYF_KSCFMX* form = Open(101);
    const struct
    {
        // Entry 0 lists both kinds, entry 1 leaves out those planted with kind 1, and entry 2
        // lists only them. The same entry drives both tabs.
        int entry;
        QStringList inpatient, outpatient;
    } cases[] {{0, {u"Z201"_s, u"Z202"_s}, {u"M201"_s, u"M202"_s}}, {1, {u"Z201"_s}, {u"M201"_s}},
        {2, {u"Z202"_s}, {u"M202"_s}}};
    for (const auto& c : cases) {
        form->ExpComCFXZ->SetItemIndex(c.entry);
        form->BtnRefresh->click();
        EXPECT_EQ(Listed(form->qryZYCF), c.inpatient) << form->ExpComCFXZ->currentText().toStdString();
        EXPECT_EQ(Listed(form->qryMZCF), c.outpatient) << form->ExpComCFXZ->currentText().toStdString();
    }
}

TEST_F(KSCFMXTest, EachTabCollectsItsListedPrescriptionsAsOneCollection)
{
    SysParam(u"YF_KSCFLYMXFY"_s, u"Y"_s);
    Outpatient({.no = u"M301"_s});
    // Listed under 101 because that department collects it, although it was registered at 102.
    // M303 has no such collector and stays waiting.
    Outpatient({.no = u"M302"_s, .registeredAt = 102, .collectedBy = 101, .drug = 1101});
    Outpatient({.no = u"M303"_s, .registeredAt = 102});
    Inpatient(u"Z301"_s, 101);
    Inpatient(u"Z302"_s, 101, u"1"_s);
    TfrmYF_KSCFMX* form = Open(101);
    form->PageControl1->setCurrentWidget(form->TAB_MZCF);
    CollectorSignsIn(u"LY41"_s);
    form->TbtnFY->click();
    ASSERT_EQ(CallsOf(u"SP_YF_KSLYCFFY"_s).size(), 1);
    // The numbers travel as one text with a comma at both ends. After it come pharmacy 401,
    // department 101, 1001, then 0 for outpatients, where the inpatient call below has 1, and last
    // the collector 9541.
    EXPECT_TRUE(CallsOf(u"SP_YF_KSLYCFFY"_s).front().contains(u";,M301,M302,;401;101;1001;0;9541"_s))
        << CallsOf(u"SP_YF_KSLYCFFY"_s).front().toStdString();
    const QString outpatientNo = Outcome(u"M301"_s).section(u'/', 1, 1);
    EXPECT_EQ(Outcome(u"M302"_s), u"2/"_s + outpatientNo + u"/9541"_s);
    EXPECT_EQ(Outcome(u"M303"_s), u"1/-/-"_s);
    EXPECT_EQ(Shown(), (QStringList {u"领药人"_s, u"发药成功!"_s}));
    // The inpatient prescriptions Z301 and Z302 are still waiting when this slip is printed:
    // collecting one tab leaves the other alone.
    EXPECT_EQ(slips, QStringList {outpatientNo + u"|101|1|2|25|M303,Z301,Z302"_s});
    EXPECT_TRUE(Listed(form->qryMZCF).isEmpty());

    statements.clear();
    form->PageControl1->setCurrentWidget(form->TAB_ZYCF);
    // Each click asks for the collector again, so the sign-in is queued a second time.
    CollectorSignsIn(u"LY41"_s);
    form->TbtnFY->click();
    ASSERT_EQ(CallsOf(u"SP_YF_KSLYCFFY"_s).size(), 1);
    EXPECT_TRUE(CallsOf(u"SP_YF_KSLYCFFY"_s).front().contains(u";,Z301,Z302,;401;101;1001;1;9541"_s))
        << CallsOf(u"SP_YF_KSLYCFFY"_s).front().toStdString();
    const QString inpatientNo = Outcome(u"Z301"_s, u"YF_ZYCF00"_s).section(u'/', 1, 1);
    // Each tab's collection gets a number of its own, while Z301 and Z302 share one although their
    // kinds differ.
    EXPECT_NE(inpatientNo, outpatientNo);
    EXPECT_EQ(Outcome(u"Z302"_s, u"YF_ZYCF00"_s), u"2/"_s + inpatientNo + u"/9541"_s);
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(KSCFMXTest, APrescriptionCollectedMeanwhileRollsTheWholeListBack)
{
    SysParam(u"YF_KSCFLYMXFY"_s, u"Y"_s);
    SysParam(u"YF_SFXYLYRQR"_s, u"N"_s);
    Outpatient({.no = u"M401"_s});
    Outpatient({.no = u"M402"_s});
    TfrmYF_KSCFMX* form = Open(101);
    form->PageControl1->setCurrentWidget(form->TAB_MZCF);
    // Changed after the window loaded its list, so M402 is still shown there and still sent to be
    // collected.
    testDb->Exec(u"update YF_MZCF00 set CFZT00 = '2' where CFLSH0 = 'M402'"_sql);
    form->TbtnFY->click();
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Error);
    EXPECT_EQ(prompter.Log().front().request.text, u"处方M402已不是待领药状态,不能领药!"_s);
    // M401 was fit to be collected, but one stale number in the list holds back all of it.
    EXPECT_EQ(Outcome(u"M401"_s), u"1/-/-"_s);
    EXPECT_TRUE(slips.isEmpty());
    EXPECT_FALSE(connection->InTransaction());
}

// The texts the lists and lines compose read whole when one of their parts is empty: the dose without its
// unit, the days without theirs, one usage text, the remark without the number of the printed prescription.
TEST_F(KSCFMXTest, ComposedTextsReadWholeWhenAPartIsEmpty)
{
    // Empty texts are stored as NULL (the tables' trigger), empty numbers by nullif.
    const struct
    {
        bool outpatient;
        const char *no, *printedNo, *remark;
        // The four usage texts are joined in the order YFSMMC, YPYFMC, ZJYFMC, XMYFMC: 饭前 and 温水
        // with two empty ones between them read 饭前温水.
        const char *dose, *doseUnit, *days, *daysUnit, *usage[4];
        // The printed number stands before the remark, so B8 and 饭后 give B8饭后, and the blanks
        // around M601's remark are dropped. A unit without its number still shows, as 粒 and 天 do
        // for M603.
        const char *shownRemark, *shownDose, *shownDays, *shownUsage;
    } cases[] {
        {true, "M601", "", " 饭后 ", "2", "粒", "3", "天", {"", "口服", "", ""}, "饭后", "2粒", "3天", "口服"},
        {true, "M602", "B9", "", "0.5", "", "3", "", {"饭前", "", "", "温水"}, "B9", "0.5", "3", "饭前温水"},
        {true, "M603", "B8", "饭后", "", "粒", "", "天", {"", "", "", ""}, "B8饭后", "粒", "天", ""},
        {false, "Z601", "", "急", "2", "袋", "", "", {"", "", "冲服", ""}, "急", "2袋", "", "冲服"},
    };
    for (const auto& c : cases) {
        const QString no = QString::fromLatin1(c.no);
        if (c.outpatient)
            Outpatient({.no = no});
        else
            Inpatient(no, 101);
        const QVariantMap p {{u"NO"_s, no}, {u"BCCFH0"_s, QString::fromUtf8(c.printedNo)},
            {u"BZ0000"_s, QString::fromUtf8(c.remark)}, {u"CSL000"_s, QString::fromUtf8(c.dose)},
            {u"JLDW00"_s, QString::fromUtf8(c.doseUnit)}, {u"YYSJ00"_s, QString::fromUtf8(c.days)},
            {u"YYSJDW"_s, QString::fromUtf8(c.daysUnit)}, {u"YFSMMC"_s, QString::fromUtf8(c.usage[0])},
            {u"YPYFMC"_s, QString::fromUtf8(c.usage[1])}, {u"ZJYFMC"_s, QString::fromUtf8(c.usage[2])},
            {u"XMYFMC"_s, QString::fromUtf8(c.usage[3])}};
        const Sql header = u" set BCCFH0 = :BCCFH0, BZ0000 = :BZ0000 where CFLSH0 = :NO"_sql;
        const Sql line = u" set CSL000 = cast(nullif(:CSL000, '') as numeric), JLDW00 = :JLDW00, YYSJ00 = "
                         u"cast(nullif(:YYSJ00, '') as numeric),"
                         ""
                         " YYSJDW = :YYSJDW, YFSMMC = :YFSMMC, YPYFMC = :YPYFMC, ZJYFMC = :ZJYFMC, XMYFMC = :XMYFMC"
                         " where CFLSH0 = :NO"_sql;
        // Both statements get the same map, though the header names only three of its values. The
        // table is chosen by kind and the rest of the text is shared.
        testDb->Exec((c.outpatient ? u"update YF_MZCF00"_sql : u"update YF_ZYCF00"_sql) + header, p);
        testDb->Exec((c.outpatient ? u"update YF_MZCFMX"_sql : u"update YF_ZYCFMX"_sql) + line, p);
    }
    TfrmYF_KSCFMX* form = Open(101);
    for (const auto& c : cases) {
        Query* list = c.outpatient ? form->qryMZCF : form->qryZYCF;
        TDataGrid* listGrid = c.outpatient ? form->DBGridEh3 : form->DBGridEh2;
        TDataGrid* lineGrid = c.outpatient ? form->DBGridEh4 : form->DBGridEh1;
        // Makes the prescription current, so that row 0 of the line grid is its own line.
        ASSERT_TRUE(list->Locate(u"CFLSH0"_s, {QString::fromLatin1(c.no)})) << c.no;
        const auto shown = [](TDataGrid* grid, int record, const QString& field) {
            return grid->CellText(record, grid->ColumnIndexOfField(field));
        };
        // RecNo counts from one and grid rows from zero, so record 1 is row 0.
        EXPECT_EQ(shown(listGrid, list->RecNo() - 1, u"BZ0000"_s), QString::fromUtf8(c.shownRemark)) << c.no;
        EXPECT_EQ(shown(lineGrid, 0, u"DJL000"_s), QString::fromUtf8(c.shownDose)) << c.no;
        EXPECT_EQ(shown(lineGrid, 0, u"YYTS00"_s), QString::fromUtf8(c.shownDays)) << c.no;
        EXPECT_EQ(shown(lineGrid, 0, u"YYFF00"_s), QString::fromUtf8(c.shownUsage)) << c.no;
    }
}

// The collection of a list without its window: one number for the listed ones of the kind, nothing for an
// empty list, and a prescription collected meanwhile raises with nothing of the list kept.
TEST_F(KSCFMXTest, TheServiceCollectsTheListOrRaisesAndKeepsNothing)
{
    Outpatient({.no = u"M501"_s});
    Outpatient({.no = u"M502"_s});
    Inpatient(u"Z501"_s, 101);
    // An empty list answers an empty number and never reaches the procedure.
    EXPECT_TRUE(CollectListedPrescriptions({}, true, u"101"_s, -1).isEmpty());
    EXPECT_TRUE(CallsOf(u"SP_YF_KSLYCFFY"_s).isEmpty());

    const QString number = CollectListedPrescriptions({u"M501"_s, u"M502"_s}, true, u"101"_s, 9541);
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(Outcome(u"M501"_s), u"2/"_s + number + u"/9541"_s);
    EXPECT_EQ(Outcome(u"M502"_s), u"2/"_s + number + u"/9541"_s);
    EXPECT_EQ(Outcome(u"Z501"_s, u"YF_ZYCF00"_s), u"1/-/-"_s);

    Outpatient({.no = u"M503"_s});
    // M501 was collected above and is no longer waiting. M503 stands before it in the list and is
    // still waiting, so its unchanged outcome shows that the whole list was undone.
    EXPECT_THROW(CollectListedPrescriptions({u"M503"_s, u"M501"_s}, true, u"101"_s, -1), std::exception);
    EXPECT_EQ(Outcome(u"M503"_s), u"1/-/-"_s);
    EXPECT_FALSE(connection->InTransaction());
    // The service reports through its answer or the exception only; prompting is left to the
    // caller.
    EXPECT_TRUE(Shown().isEmpty());
}
