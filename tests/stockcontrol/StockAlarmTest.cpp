// The stock alarm: which drugs each set of conditions lists, the moves between the two lists, and the
// requisitions the requisition list becomes.
#include "StockAlarmFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

// Adds one shared set of drugs, chosen so that the conditions can be told apart by the drugs they
// list. Tests call Situation themselves, since some need a pharmacy without alarms.
class StockAlarm : public StockAlarmSuite
{
protected:
    // 1001 below its lower limit and its standard stock, 1002 above its upper limit, 1101 (patent, suspended)
    // below its standard stock, 1003 below last period's use, 1201 (herbal) below its lower limit; 1201
    // was used 3 units decocted and 1 by the patient, 1202 is only ever decocted by the patient.
    void Situation() const
    {
        // 20 is under both the lower limit of 30 and the standard of 25, so 1001 answers to two of
        // the limits.
        Stock(1001, 20);
        Limits(1001, 30, 100, 25);
        // 10 is over the upper limit of 8 but equal to the standard of 10, and equality does not
        // alarm: the standard list leaves 1002 out.
        Stock(1002, 10);
        Limits(1002, 5, 8, 10);
        // 20 lies between the limits of 10 and 100, so only the standard of 50 lists 1101.
        Stock(1101, 20);
        Limits(1101, 10, 100, 50);
        testDb->Exec(u"update YF_YPKCXX set ZTBZ00 = '1' where YFBMBH = 401 and YPNM00 = 1101"_sql);
        // The limits stay as SetUp left them, which leaves last period's use as the one reason to
        // list 1003.
        Stock(1003, 2);
        Use(1003, 50);
        // 7 is under the lower limit of 10 but above the 4 units used, so 1201 is not in the list
        // by use alone.
        Stock(1201, 7);
        Limits(1201, 10, 100, 0);
        Use(1201, 3000, u"CF9601"_s);
        Decocted(u"CF9601"_s);
        Use(1201, 1000, u"CF9602"_s);
        Stock(1202, 4);
        Limits(1202, 10, 100, 0);
        // This flag keeps 1202 out of the 代煎 list, though its stock of 4 is below its limit of 10.
        testDb->Exec(u"update BM_YD0000 set BZCZ00 = '2' where YPNM00 = 1202"_sql);
    }
};

TEST_F(StockAlarm, EachSetOfConditionsListsItsDrugs)
{
    Situation();
    // Makes 1002 an in-house preparation, which the 本院制剂 case then finds by its stock of 10 over
    // the limit of 8.
    testDb->Exec(u"update BM_YD0000 set ZJBZ00 = '1' where YPNM00 = 1002"_sql);
    const struct
    {
        const char* what;
        TAlarmLimit limit;
        // Use adds to the chosen limit and does not narrow it: Lower alone gives 1001 1201 1202,
        // and with use 1003 joins them.
        bool consumption;
        QString category;
        bool herbal;
        TDecoction decoction;
        // False drops suspended drugs, which takes 1101 out of the standard list.
        bool suspended;
        // Compared as one string, so the order of the list is checked along with its drugs.
        QString drugs;
    } cases[] = {
        {"最低限量", TAlarmLimit::Lower, false, {}, false, TDecoction::None, true, u"1001 1201 1202"_s},
        {"最高限量", TAlarmLimit::Upper, false, {}, false, TDecoction::None, true, u"1002"_s},
        {"标准库存", TAlarmLimit::Standard, false, {}, false, TDecoction::None, true, u"1001 1101"_s},
        {"the consumption radio alone", TAlarmLimit::ConsumptionOnly, true, {}, false, TDecoction::None, true,
            u"1003"_s},
        {"最低限量 with 上月耗量", TAlarmLimit::Lower, true, {}, false, TDecoction::None, true,
            u"1001 1003 1201 1202"_s},
        {"suspended drugs left out", TAlarmLimit::Standard, false, {}, false, TDecoction::None, false, u"1001"_s},
        {"西药 leaves the in-house preparation out", TAlarmLimit::Lower, true, u"西药"_s, false, TDecoction::None, true,
            u"1001 1003"_s},
        {"本院制剂", TAlarmLimit::Upper, false, u"本院制剂"_s, false, TDecoction::None, true, u"1002"_s},
        {"成药", TAlarmLimit::Standard, false, u"成药"_s, false, TDecoction::None, true, u"1101"_s},
        {"中草药 in a herbal pharmacy", TAlarmLimit::Lower, false, u"中草药"_s, true, TDecoction::All, true,
            u"1201 1202"_s},
        {"代煎 leaves the patient-decocted drug out", TAlarmLimit::Lower, false, u"中草药"_s, true,
            TDecoction::Decocted, true, u"1201"_s},
        {"自煎", TAlarmLimit::Lower, false, u"中草药"_s, true, TDecoction::SelfDecocted, true, u"1201 1202"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TAlarmConditions conditions = Conditions();
        conditions.Limit = c.limit;
        conditions.Consumption = c.consumption;
        conditions.Category = c.category;
        conditions.HerbalPharmacy = c.herbal;
        conditions.Decoction = c.decoction;
        conditions.ShowSuspended = c.suspended;
        Query list;
        Open(list, StockAlarmSql(conditions));
        EXPECT_EQ(Drugs(list), c.drugs);
    }
}

TEST_F(StockAlarm, LastPeriodsUseCountsOnlyTheChosenDecoction)
{
    Situation();
    // Situation dispenses 3000 dose units decocted and 1000 to be decocted by the patient. At 1000
    // to the stock unit that makes 4 in total, 3 and 1 by choice, and 0 for inpatients.
    const struct
    {
        TDecoction decoction;
        QString use; // 1201 in its stock unit
    } cases[] = {{TDecoction::All, u"4"_s}, {TDecoction::Decocted, u"3"_s}, {TDecoction::SelfDecocted, u"1"_s},
        {TDecoction::InpatientDecocted, u"0"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.decoction));
        TAlarmConditions conditions = Conditions();
        conditions.Category = u"中草药"_s;
        conditions.HerbalPharmacy = true;
        conditions.Decoction = c.decoction;
        Query list;
        Open(list, StockAlarmSql(conditions));
        // 1201 is listed under each choice because its stock is below its limit whatever the use;
        // the move also makes its row current for the check below.
        ASSERT_TRUE(list.Locate(u"YPNM00"_s, {1201}));
        EXPECT_EQ(list.FieldByName(u"SYHL00"_s).AsFloat(), c.use.toDouble());
    }
}

TEST_F(StockAlarm, ADrugMovedTwiceStaysOnceAndMovesBack)
{
    Situation();
    Query alarm;
    Query requisition;
    Open(alarm, StockAlarmSql(Conditions()));
    ASSERT_EQ(Drugs(alarm), u"1001 1201 1202"_s);
    // Only the marked row moves.
    alarm.First();
    ToggleMark(alarm);
    // The requisition query was never opened by the test; the first move gives it its structure as
    // well as its row.
    EXPECT_EQ(MoveToRequisitionList(alarm, requisition, false, {}), 1);
    EXPECT_EQ(Drugs(requisition), u"1001"_s);
    // The mark does not travel: a moved row arrives unmarked, so it is not sent straight back by
    // the next move of marked rows.
    EXPECT_EQ(Drugs(requisition, u"XZ"_s), u"N"_s);
    EXPECT_EQ(Drugs(alarm), u"1201 1202"_s);

    // A second alarm lists 1001 again; moving everything keeps it once and empties the alarm list.
    Open(alarm, StockAlarmSql(Conditions()));
    // The count is of rows leaving the alarm list. It is 3 although 1001 was already in the
    // requisition list and only 1201 and 1202 are new there.
    EXPECT_EQ(MoveToRequisitionList(alarm, requisition, true, {}), 3);
    EXPECT_EQ(Drugs(requisition), u"1001 1201 1202"_s);
    EXPECT_EQ(Drugs(alarm), QString());
    EXPECT_EQ(requisition.FieldByName(u"YPNM00"_s).AsString(), u"1202"_s) << "the list stands on its last row";

    // Back: marked rows only, then all.
    requisition.First();
    ToggleMark(requisition);
    EXPECT_EQ(MoveToAlarmList(requisition, alarm, false), 1);
    EXPECT_EQ(Drugs(alarm), u"1001"_s);
    alarm.First();
    EXPECT_EQ(alarm.FieldByName(u"SJKCSL"_s).AsFloat(), 20.0) << "the row keeps its stock";
    // 1001 went back in the step before, so two rows are left to move.
    EXPECT_EQ(MoveToAlarmList(requisition, alarm, true), 2);
    EXPECT_EQ(Drugs(alarm), u"1001 1201 1202"_s);
    EXPECT_EQ(Drugs(requisition), QString());
}

// The fourth limit has no caption of its own: its round mark sits against "上月耗量", the box it ticks, and
// takes that caption as its name.
TEST_F(StockAlarm, TheCaptionlessLimitSitsAgainstTheUseBoxItTicks)
{
    OpenForm();
    // A fixed size and a round of events settle the layout before positions are read.
    form->resize(1280, 800);
    QCoreApplication::processEvents();
    QRadioButton* limit = form->RBSYHL;
    QCheckBox* use = form->CBoxSYHL;
    // geometry() is relative to the parent, so the two can be compared only under the same one.
    ASSERT_EQ(limit->parentWidget(), use->parentWidget());
    // The widget can be wider than its round mark, so the mark's right edge comes from the style.
    // With the radio at 10 and a mark 16 wide the edge is 26, and the box has to start between 26
    // and 34.
    const int markRight
        = limit->geometry().left() + limit->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, limit);
    EXPECT_GE(use->geometry().left(), markRight);
    EXPECT_LE(use->geometry().left() - markRight, 8);
    EXPECT_LE(qAbs(limit->geometry().center().y() - use->geometry().center().y()), 2);
    EXPECT_EQ(limit->accessibleName(), use->text());
}

TEST_F(StockAlarm, MarksAreSetInvertedAndToggled)
{
    Situation();
    Query alarm;
    Open(alarm, StockAlarmSql(Conditions()));
    // Record numbers start at 1, so this is the middle row.
    alarm.SetRecNo(2);
    ToggleMark(alarm);
    EXPECT_EQ(Drugs(alarm, u"XZ"_s), u"N Y N"_s);
    InvertMarks(alarm);
    EXPECT_EQ(Drugs(alarm, u"XZ"_s), u"Y N Y"_s);
    MarkAll(alarm);
    EXPECT_EQ(Drugs(alarm, u"XZ"_s), u"Y Y Y"_s);
    // Toggles the middle row again: inverting and marking the whole list have left the current row
    // where it was.
    ToggleMark(alarm);
    EXPECT_EQ(Drugs(alarm, u"XZ"_s), u"Y N Y"_s);
}

// Every drug of 401 below its lower limit: seven rows in the requisition list.
class StockAlarmConversion : public StockAlarm
{
protected:
    void AllBelow(Query& requisition) const
    {
        // No stock reaches a million, so this puts the drugs of 401 in the alarm whatever they
        // hold.
        testDb->Exec(u"update YF_YPKCXX set KCXX00 = 1000000 where YFBMBH = 401"_sql);
        Query alarm;
        Open(alarm, StockAlarmSql(Conditions()));
        MoveToRequisitionList(alarm, requisition, true, {});
    }
};

TEST_F(StockAlarmConversion, SevenRowsWithThreeLinesEachMakeThreeRequisitionsWaitingForASupplier)
{
    // Three lines to a requisition splits seven rows into 3, 3 and 1. Set before the window opens.
    Param(u"YF_SLDSRSFKZHS"_s, u"3"_s);
    OpenForm();
    testDb->Exec(u"update YF_YPKCXX set KCXX00 = 1000000 where YFBMBH = 401"_sql);
    form->btnYJ->click();
    form->btn2->click();
    ASSERT_EQ(form->qryTmpCGD->RecordCount(), 7);
    // Fatal, since click() on a disabled button does nothing and the checks below would fail for a
    // misleading reason.
    ASSERT_TRUE(form->btnZCQLD->isEnabled());
    // One Yes to making the requisitions and one to viewing them, queued beforehand because the
    // click runs through both questions before it returns.
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::Yes);
    form->btnZCQLD->click();

    const QStringList made = Made();
    ASSERT_EQ(made.size(), 3) << made.join(u' ').toStdString();
    QStringList numbers;
    for (const QString& m : made)
        numbers << m.section(u':', 0, 0);
    EXPECT_EQ(made[0].section(u':', 1), u"3"_s);
    EXPECT_EQ(made[1].section(u':', 1), u"3"_s);
    EXPECT_EQ(made[2].section(u':', 1), u"1"_s);
    // Supplier -1 means none chosen yet; 401 and 1001 are the pharmacy and operator the fixture
    // signed in.
    for (const QString& no : numbers)
        EXPECT_EQ(testDb->Scalar(u"select QLZT00 || ' ' || YKBMBH || ' ' || CKQXBH || ' ' || CKLXBH || ' ' || CZYBH0"
                                 " from YK_YPQLD0 where YPQLDH = :N"_sql,
                      {{u"N"_s, no}}),
            u"3 -1 401 05 1001"_s);
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], u"是否真要生成请领单？"_s);
    EXPECT_TRUE(shown[1].startsWith(u"药品申领单生产成功!(单号："_s + numbers.join(u' ') + u")"_s))
        << shown[1].toStdString();
    EXPECT_TRUE(shown[1].endsWith(u"是否要进行查看？"_s));
    // Viewing opens one requisition, the last made; its number is handed over in this global while
    // the host gets the command to open the window.
    EXPECT_EQ(PendingRequisitionNo, numbers.last());
    EXPECT_TRUE(host.Commands().contains(u"OPENDLLFORMBYACTION@ACT_YF_YPSL,"_s))
        << host.Commands().join(u'\n').toStdString();
    EXPECT_EQ(form->qryTmpCGD->RecordCount(), 7) << "the list is kept after a conversion";
    EXPECT_TRUE(form->btnZCQLD->isEnabled());
}

TEST_F(StockAlarmConversion, AnEmptyListOrANoMakesNothing)
{
    OpenForm();
    // Calls the handler directly, as the button is disabled while the list is empty.
    form->ConvertClick();
    EXPECT_EQ(Shown(), QStringList {u"没有明细记录，不能转成请领单！"_s});

    prompter.Reset();
    testDb->Exec(u"update YF_YPKCXX set KCXX00 = 1000000 where YFBMBH = 401"_sql);
    form->btnYJ->click();
    form->btn2->click();
    // The list is full this time, so it is the answer No that must stop the conversion.
    prompter.PushButton(PromptButton::No);
    form->ConvertClick();
    EXPECT_TRUE(Made().isEmpty());

    // Moving every row back leaves nothing to convert.
    form->btn4->click();
    EXPECT_FALSE(form->btnZCQLD->isEnabled());
}

TEST_F(StockAlarmConversion, AQuantityRuleOf1RequestsUpToTheStandardStockAnd2TheStandardStock)
{
    // 4.2 in stock against a standard of 10 leaves 5.8 short, which rule 1 requests as 6 whole
    // boxes.
    Stock(1001, 4.2);
    Limits(1001, 5, 100, 10);
    Stock(1002, 10);
    // The lower limit of 11 puts 1002 in the alarm although its stock equals its standard, so rule
    // 1 has nothing to request and rule 2 still asks for 10.
    Limits(1002, 11, 100, 10);
    const struct
    {
        QString rule;
        QString amoxicillin;
        QString cefuroxime;
    } cases[] = {{u"1"_s, u"6"_s, u"0"_s}, {u"2"_s, u"10"_s, u"10"_s}, {u"0"_s, u"0"_s, u"0"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule.toStdString());
        // Removes the requisition of the previous rule, so that LineOf finds a single line for the
        // drug.
        testDb->Exec(u"delete from YK_YPQLMX where YPQLDH in (select YPQLDH from YK_YPQLD0 where YKBMBH = -1)"_sql);
        testDb->Exec(u"delete from YK_YPQLD0 where YKBMBH = -1"_sql);
        Query alarm;
        Query requisition;
        Open(alarm, StockAlarmSql(Conditions()));
        ASSERT_EQ(Drugs(alarm), u"1001 1002"_s);
        MoveToRequisitionList(alarm, requisition, true, {});
        TAlarmConversion conversion;
        conversion.Pharmacy = 401;
        conversion.OperatorNo = 1001;
        conversion.QuantityRule = c.rule;
        EXPECT_EQ(ConvertToRequisitions(requisition, conversion).size(), 1);
        EXPECT_EQ(LineOf(1001, u"to_char(QLSL00)"_sql), c.amoxicillin);
        EXPECT_EQ(LineOf(1002, u"to_char(QLSL00)"_sql), c.cefuroxime);
        // Unit, conversion and the three prices are the same under each rule; the rule decides the
        // quantity alone.
        EXPECT_EQ(
            LineOf(1001,
                u"QLDW00 || ' ' || ZHL000 || ' ' || round(QLDJ00, 2) || ' ' || round(GJDJ00, 2) || ' ' || round(PFDJ00, 2)"_sql),
            u"盒 24 12.00 10.00 11.00"_s);
    }
}

TEST_F(StockAlarmConversion, ADecoctionRowKeepsItsRemarkAndItsUseInDoseUnits)
{
    Situation();
    TAlarmConditions conditions = Conditions();
    conditions.Category = u"中草药"_s;
    conditions.HerbalPharmacy = true;
    conditions.Decoction = TDecoction::Decocted;
    Query alarm;
    Query requisition;
    Open(alarm, StockAlarmSql(conditions));
    // The remark is given at the move, so rows moved later under another choice do not change it.
    MoveToRequisitionList(alarm, requisition, true, DecoctionRemark(TDecoction::Decocted));
    // A western drug without a decoction choice keeps its whole use in dose units as counted.
    Open(alarm, StockAlarmSql(Conditions()));
    alarm.First();
    ToggleMark(alarm);
    MoveToRequisitionList(alarm, requisition, false, {});
    // Rows are appended in the order they were moved, not sorted by number.
    ASSERT_EQ(Drugs(requisition), u"1201 1001"_s);
    TAlarmConversion conversion;
    conversion.Pharmacy = 401;
    conversion.OperatorNo = 1001;
    ConvertToRequisitions(requisition, conversion);
    // The list holds the use as 3 stock units; the requisition line gets it back as 3000 dose
    // units.
    EXPECT_EQ(LineOf(1201, u"m.BZ0000 || ' ' || to_char(m.SYHL00)"_sql), u"库存预警(中药代煎) 3000"_s);
    // Joining null to text gives null in SQL, so '-' stands for the missing remark.
    EXPECT_EQ(LineOf(1001, u"coalesce(m.BZ0000, '-') || ' ' || to_char(m.SYHL00)"_sql), u"- 0"_s);
}

TEST_F(StockAlarmConversion, AStatementFailingHalfWayLeavesNoRequisition)
{
    Query requisition;
    AllBelow(requisition);
    // NOT VALID leaves existing rows unchecked, so the constraint can be added whatever the table
    // holds and still stops new lines for 1101.
    testDb->Exec(u"alter table YK_YPQLMX add constraint YK_YPQLMX_NOT_1101 check (YPNM00 <> 1101) not valid"_sql);
    TAlarmConversion conversion;
    conversion.Pharmacy = 401;
    conversion.OperatorNo = 1001;
    conversion.LineLimit = 2; // 1101 is the fourth row: the first requisition is already made
    EXPECT_THROW(ConvertToRequisitions(requisition, conversion), DbError);
    testDb->Exec(u"alter table YK_YPQLMX drop constraint YK_YPQLMX_NOT_1101"_sql);
    EXPECT_FALSE(connection->InTransaction());
    // 1001 and 1002 fill the first requisition and 1101 fails in the second, so an empty result
    // shows that the finished one was undone too.
    EXPECT_TRUE(Made().isEmpty()) << Made().join(u' ').toStdString();
    // The list keeps its rows, so the conversion can be tried again.
    EXPECT_EQ(requisition.RecordCount(), 7);
}

TEST_F(StockAlarmConversion, AFailureInTheWindowIsShownAndUndone)
{
    OpenForm();
    testDb->Exec(u"update YF_YPKCXX set KCXX00 = 1000000 where YFBMBH = 401"_sql);
    form->btnYJ->click();
    form->btn2->click();
    testDb->Exec(u"alter table YK_YPQLMX add constraint YK_YPQLMX_NOT_1101 check (YPNM00 <> 1101) not valid"_sql);
    // One answer is enough: the failure comes before the question about viewing.
    prompter.PushButton(PromptButton::Yes);
    form->btnZCQLD->click();
    testDb->Exec(u"alter table YK_YPQLMX drop constraint YK_YPQLMX_NOT_1101"_sql);
    EXPECT_TRUE(Made().isEmpty());
    ASSERT_EQ(Shown().size(), 2);
    EXPECT_EQ(Shown()[1], u"转成请领单失败！"_s);
    // The global would otherwise point the requisition window at a number that was rolled back.
    EXPECT_TRUE(PendingRequisitionNo.isEmpty());
}

TEST_F(StockAlarm, TheWindowsConditionsFollowEachOther)
{
    Param(u"YF_SFXSGLYKKCSLWLGXK"_s, u"Y|Y,N|N"_s);
    OpenForm();
    EXPECT_TRUE(form->ChkB_GLZTYP->isChecked());
    EXPECT_TRUE(form->CBoxYKKC->isVisibleTo(form));
    EXPECT_TRUE(form->CBoxYKKC->isChecked());
    // The period matters only when use is a condition, so the dates stay disabled until the box is
    // ticked.
    EXPECT_FALSE(form->cxdtBeginDate->isEnabled());
    form->RBSYHL->setChecked(true);
    EXPECT_TRUE(form->CBoxSYHL->isChecked());
    // Unticking is turned back at once, because a limit by use alone makes no sense without the
    // use.
    form->CBoxSYHL->setChecked(false);
    EXPECT_TRUE(form->CBoxSYHL->isChecked()) << "the consumption radio keeps its box ticked";
    EXPECT_TRUE(form->cxdtBeginDate->isEnabled());
    EXPECT_EQ(form->cxCbb_YPLB->count(), 4);
    EXPECT_EQ(form->cxCbb_YPLB->itemText(3), u"本院制剂"_s);
    EXPECT_FALSE(form->cbbSFDJ->isVisibleTo(form));
}

} // namespace
