// The inpatient pricing window on a copy of the demo database: the inpatient found by number or card, herbal
// and western lines, the checks before a save, classes, F5, modification and deletion against what another
// workstation did meanwhile, and the insured patient.
#include "InpatientPricingSuite.h"
#include "UnitYF_ZYCFFY.h"

#include <QCheckBox>
#include <QRadioButton>

#include <functional>

namespace {

// Loading an inpatient is what starts a prescription: the number is drawn from the sequence at
// that moment, not at the save. A successful lookup leaves EditMode at 1 with a ten-character
// CurrentNo, and a failed one leaves EditMode at 0 and CurrentNo empty.
TEST_F(InpatientPricingSuite, AnInpatientIsFoundByNumberOrCardAndGetsANewPrescription)
{
    TfrmYF_ZYCFGJ* form = OpenOrdinary();
    // Read before the load because the check further down only asks that the value has moved. A
    // PostgreSQL sequence is not rolled back, so a number drawn for a prescription that is then
    // abandoned stays used up.
    const QString before = Scalar(u"select last_value from SQ_YF_ZYCF00_CFLSH0"_sql);
    ASSERT_TRUE(form->LoadInpatient(0, u"ZY000001"_s));
    EXPECT_EQ(form->EdtXM->text(), u"杨三"_s);
    EXPECT_EQ(form->EdtCH->text(), u"N01"_s);
    EXPECT_EQ(form->StayId, u"70001"_s);
    EXPECT_EQ(form->EditMode, 1);
    EXPECT_EQ(form->UEdtCFH->text(), form->CurrentNo);
    EXPECT_EQ(form->CurrentNo.size(), 10);
    EXPECT_NE(Scalar(u"select last_value from SQ_YF_ZYCF00_CFLSH0"_sql), before);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();

    // The kinds are the codes that LookupKind reports: 0 for the inpatient number and 1 for the
    // card. The bed, 2, is tried in the next test.
    const struct Case
    {
        int kind;
        const char16_t* value;
        const char16_t* message;
    } cases[] = {
        {0, u"ZY999999", u"该住院号不存在！"}, {0, u"ZY000003", u"该住院号不存在！"}, // discharged
        {1, u"50001", u"该病人卡未进行住院登记！"}, // an outpatient's card
    };
    for (const Case& c : cases) {
        const QString value = QString::fromUtf16(c.value);
        SCOPED_TRACE(value.toStdString());
        // A fresh window for each case, so that EditMode 0 and the empty CurrentNo come from this
        // lookup and not from the patient loaded above. The call also points the suite's ordinary
        // at the new window, which is why its result can be ignored.
        OpenOrdinary();
        prompter.Reset();
        if (c.kind == 1) {
            // The reader gives two forms of one card: 50001 becomes C50001 and, filled up to ten
            // digits, 0000050001.
            CardInReader(u"C"_s + value, u"00000"_s + value);
            ordinary->TBtnReadCard->click();
        } else {
            EXPECT_FALSE(ordinary->LoadInpatient(c.kind, value));
        }
        EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(c.message)});
        EXPECT_EQ(ordinary->EditMode, 0);
        // A refused patient costs no prescription number.
        EXPECT_TRUE(ordinary->CurrentNo.isEmpty());
    }

    // 杨三's own card finds him.
    OpenOrdinary();
    prompter.Reset();
    CardInReader(u"C50003"_s, u"0000050003"_s);
    ordinary->TBtnReadCard->click();
    EXPECT_EQ(ordinary->InpatientNo, u"ZY000001"_s);
    EXPECT_EQ(ordinary->LookupKind, 1);
    EXPECT_EQ(ordinary->EditMode, 1);
}

// Whether inpatient and bed numbers may be typed follows XT_ZYXTSFSYZLK; Enter in either loads the inpatient.
TEST_F(InpatientPricingSuite, InpatientAndBedNumbersAreTypedOnlyWhereTheSiteAllowsIt)
{
    // The parameter is written before the window is opened, here and in the second half, so each
    // window starts under the setting it is tested with.
    SysParam(u"XT_ZYXTSFSYZLK"_s, u"1"_s);
    TfrmYF_ZYCFGJ* form = OpenOrdinary();
    EXPECT_FALSE(form->UEdtZYH->isEnabled());
    EXPECT_FALSE(form->EdtCH->isEnabled());
    // With both boxes disabled and no card read there is no inpatient number to go by, so the add
    // button can only ask for one and the window stays out of entry.
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"请输入住院号."_s});
    EXPECT_EQ(form->EditMode, 0);

    SysParam(u"XT_ZYXTSFSYZLK"_s, u"0"_s);
    const struct Case
    {
        bool bed;
        const char16_t* typed;
        const char16_t* message; // null: 杨三 loaded
    } cases[] = {{false, u"ZY000001", nullptr}, {true, u"N01", nullptr}, {true, u"N99", u"该床号没有在院病人！"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        form = OpenOrdinary();
        ASSERT_TRUE(form->UEdtZYH->isEnabled());
        EXPECT_FALSE(form->UEdtZYH->isReadOnly());
        // Both boxes go through the same steps, and only LookupKind tells afterwards which one was
        // used: 2 for the bed, 0 for the number.
        QLineEdit* edit = c.bed ? form->EdtCH : form->UEdtZYH;
        edit->setText(QString::fromUtf16(c.typed));
        edit->setFocus();
        prompter.Reset();
        Key(edit, Qt::Key_Return);
        if (c.message) {
            EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(c.message)});
            EXPECT_EQ(form->EditMode, 0);
            // The checks below describe a loaded patient, so the refused bed N99 stops here.
            continue;
        }
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
        EXPECT_EQ(form->InpatientNo, u"ZY000001"_s);
        EXPECT_EQ(form->LookupKind, c.bed ? 2 : 0);
        EXPECT_EQ(form->EditMode, 1);
        // While entering, the inpatient number cannot be retyped.
        EXPECT_TRUE(form->UEdtZYH->isReadOnly());
    }
}

// F2 reads the card as "读卡(F2)" does, in both pricing windows, wherever the focus is; where the site hides the
// button (XT_ZYXTSFSYZLK "2") it reads nothing.
TEST_F(InpatientPricingSuite, F2ReadsTheCardWhileTheSiteShowsTheCardButton)
{
    // The setting "1" disables typing but leaves the card, "0" allows both, and "2" takes the card
    // away. Only the last one must leave F2 without effect.
    const struct Case
    {
        bool narcotic;
        const char16_t* typing;
        bool read;
    } cases[] = {{false, u"1", true}, {true, u"1", true}, {false, u"0", true}, {false, u"2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.narcotic ? "narcotic " : "ordinary ") + QString::fromUtf16(c.typing).toStdString());
        SysParam(u"XT_ZYXTSFSYZLK"_s, QString::fromUtf16(c.typing));
        // The two windows are different classes, so one side is cast to their common base to give
        // the conditional expression a single type. The rest of the loop uses only members of that
        // base.
        TInpatientPricingForm* form = c.narcotic ? static_cast<TInpatientPricingForm*>(OpenNarcotic()) : OpenOrdinary();
        // The card is put in the reader in the "2" case too. An empty InpatientNo then means that
        // the key was ignored, not that there was no card to read.
        CardInReader(u"C50003"_s, u"0000050003"_s);
        prompter.Reset();
        // The key goes to the widget that has the focus, not to the window, so the window has to
        // catch F2 from its child controls. The assertion rules out a focus that is missing or
        // lies in another window, where the key would prove nothing.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && form->isAncestorOf(focus));
        Key(focus, Qt::Key_F2);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
        EXPECT_EQ(form->InpatientNo, c.read ? u"ZY000001"_s : QString());
        EXPECT_EQ(form->LookupKind, c.read ? 1 : 0);
        EXPECT_EQ(form->EditMode, c.read ? 1 : 0);
    }
}

// The quantity entered is per dose for herbs. With 3 doses the line stores 2 as entered and 2 × 3
// = 6 in YPZSL0, and its amount is 2 × 3 × 1.2345 = 7.407, shown as 7.41. A western line has one
// dose: 2 in both columns and 2 × 1.2345 = 2.469, shown as 2.47.
TEST_F(InpatientPricingSuite, HerbalLinesCountTheDosesAndAreSeenFromAnotherConnection)
{
    const struct Case
    {
        bool herbal;
        const char16_t* amount;
        const char16_t* stored; // CSL000/YPZSL0 CFDW00, header total, ZYTS00, ZYDJS0
    } cases[] = {
        {true, u"7.41", u"96301:2/6g;7.41/2/3/2"},
        {false, u"2.47", u"96302:2/2片;2.47/0/1/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.herbal);
        TfrmYF_ZYCFGJ* form = OpenOrdinary();
        (c.herbal ? form->RBtnZY : form->RBtnXY)->click();
        // Without the surcharge line the prescription holds just the line entered here. One more
        // line would change both the total and the aggregated list of lines.
        form->ckBoxFJF->setChecked(false);
        StartFor(form);
        // Doses and decoctions are filled in for the herbal case alone. The western header is
        // expected to get 1 and 0 without any input.
        if (c.herbal) {
            form->UEdtTS->setText(u"3"_s);
            form->UEdtDJS->setText(u"2"_s);
        }
        Line(form, c.herbal ? 96301 : 96302, u"2"_s);
        EXPECT_EQ(form->QueryCFMX->FieldByName(u"LSDJ00"_s).AsString(), u"1.2345"_s);
        EXPECT_EQ(
            QString::number(form->QueryCFMX->FieldByName(u"C_YPJE"_s).AsFloat(), 'f', 2), QString::fromUtf16(c.amount));
        // The number is copied before the save, so the query below does not depend on what the
        // window does with CurrentNo once the entry is closed.
        const QString number = form->CurrentNo;
        prompter.Reset();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
        EXPECT_EQ(form->EditMode, 0);
        // What another workstation sees: the header entered here, an ordinary one, in state '0'.
        const std::unique_ptr<Database> other = testDb->Connect();
        // Header and lines are folded into two strings so that a surplus line or a wrong column
        // shows in one comparison. In PostgreSQL a null operand makes the whole || expression
        // null, so a column left null also fails the check.
        Query q(
            u"select (select string_agg(m.YPNM00 || ':' || m.CSL000 || '/' || m.YPZSL0 || m.CFDW00, ',') "
            "from YF_ZYCFMX m where m.CFLSH0 = h.CFLSH0) || ';' || h.CFZJE0 || '/' || h.YPDLBH || '/' || h.ZYTS00 "
            "|| '/' || h.ZYDJS0 S, h.CFZT00 || h.CFSRBZ || h.CFXZ00 || '/' || h.ZYH000 || '/' || h.CH0000 || '/' "
            "|| h.DQBQ00 || '/' || h.YSGZH0 || '/' || h.SSKS00 || '/' || h.CZY000 || '/' || h.SRRQ00 || h.SRSJ00 R, "
            "(select min(CFID00) from YF_ZYCFMX m where m.CFLSH0 = h.CFLSH0) ID from YF_ZYCF00 h "
            "where h.CFLSH0 = :N"_sql,
            other.get());
        q.ParamByName(u"N"_s).SetAsString(number);
        q.Open();
        ASSERT_FALSE(q.IsEmpty());
        EXPECT_EQ(q.FieldByName(u"S"_s).AsString(), QString::fromUtf16(c.stored));
        // The leading 010 is CFZT00 0, CFSRBZ 1 and CFXZ00 0. The last of these is 1 for a
        // prescription from the narcotic window. The expected date follows the day of the run,
        // while the expected time is the fixed 10:20:30.
        EXPECT_EQ(q.FieldByName(u"R"_s).AsString(),
            u"010/ZY000001/N01/301/2002/201/1011/"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u"10:20:30"_s);
        // The query takes the smallest CFID00, so the bound holds for each line of the
        // prescription.
        EXPECT_GE(q.FieldByName(u"ID"_s).AsInteger(), 100000);
    }
}

TEST_F(InpatientPricingSuite, ANewHerbalPrescriptionStartsWithTheSurchargeLineWhenTicked)
{
    // The parameter holds the drug number of the surcharge, and the first line is expected to
    // carry exactly this number.
    SysParam(u"YF_ZYFJF_YPNM00"_s, u"1299"_s);
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        TfrmYF_ZYCFGJ* form = OpenOrdinary();
        form->RBtnZY->click();
        EXPECT_TRUE(form->ckBoxFJF->isVisible());
        EXPECT_TRUE(form->ckBoxFJF->isChecked());
        // The box is set before StartFor because the surcharge line is added when the prescription
        // starts. The checks just above show that choosing herbs makes the box visible and that it
        // begins ticked.
        form->ckBoxFJF->setChecked(ticked);
        StartFor(form);
        Query& lines = *form->QueryCFMX;
        // Ticked, the prescription opens with the surcharge and one further line. Unticked, it
        // opens with a single line that has no values yet.
        ASSERT_EQ(lines.RecordCount(), ticked ? 2 : 1);
        lines.First();
        // Six fields are joined with five slashes, so the blank line reads as "/////". The
        // surcharge line comes complete: quantity 1, price 2, ZFBL00 1 and YBLB00 7, with nothing
        // typed by the operator.
        EXPECT_EQ(lines.FieldByName(u"YPNM00"_s).AsString() + u"/"_s + lines.FieldByName(u"YPMC00"_s).AsString()
                + u"/"_s + lines.FieldByName(u"CSL000"_s).AsString() + u"/"_s
                + lines.FieldByName(u"LSDJ00"_s).AsString() + u"/"_s + lines.FieldByName(u"ZFBL00"_s).AsString()
                + u"/"_s + lines.FieldByName(u"YBLB00"_s).AsString(),
            ticked ? u"1299/中药附加费/1/2/1/7"_s : u"/////"_s);
    }
}

// Each case begins with a herbal prescription that lacks nothing and then spoils one thing, so the
// single message expected names the check that stopped the save.
TEST_F(InpatientPricingSuite, ChecksStopTheSaveAndWriteNothing)
{
    const struct Case
    {
        const char16_t* message;
        // The lambdas capture nothing. They get the suite as an argument because its helpers
        // Stored and Line are needed to spoil a line.
        std::function<void(InpatientPricingSuite&, TfrmYF_ZYCFGJ*)> prepare;
    } cases[] = {
        {u"医生不能为空!", [](InpatientPricingSuite&, TfrmYF_ZYCFGJ* f) { f->IEdtYS->clear(); }},
        {u"无效代煎数!", [](InpatientPricingSuite&, TfrmYF_ZYCFGJ* f) { f->UEdtDJS->setText(u"4"_s); }},
        {u"药品名称不能为空!",
            [](InpatientPricingSuite& s, TfrmYF_ZYCFGJ* f) {
                // A line without a drug between two lines: only an empty last line is dropped.
                f->QueryCFMX->Append();
                // The quantity makes this a line with content but no drug. The line added after it
                // keeps it from being the last one.
                s.Stored(f, u"CSL000"_s, u"1"_s);
                f->QueryCFMX->Append();
                s.Line(f, 96301, u"1"_s);
            }},
        // Stored so, past the cell, which refuses both.
        {u"数量不能为0!", [](InpatientPricingSuite& s, TfrmYF_ZYCFGJ* f) { s.Stored(f, u"CSL000"_s, u"0"_s); }},
        {u"数量超过有效范围[0..999999999]!",
            [](InpatientPricingSuite& s, TfrmYF_ZYCFGJ* f) { s.Stored(f, u"CSL000"_s, u"1000000000"_s); }},
    };
    for (const Case& c : cases) {
        const QString expected = QString::fromUtf16(c.message);
        SCOPED_TRACE(expected.toStdString());
        TfrmYF_ZYCFGJ* form = OpenOrdinary();
        form->RBtnZY->click();
        form->ckBoxFJF->setChecked(false);
        StartFor(form);
        // Three doses, which makes the 4 decoctions of the second case one too many. The herbal
        // test above saves 2 decoctions with the same 3 doses.
        form->UEdtTS->setText(u"3"_s);
        Line(form, 96301, u"2"_s);
        c.prepare(*this, form);
        // Messages are cleared after the spoiling step, so only what the save itself says is
        // compared.
        prompter.Reset();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {expected});
        // A refused save leaves the entry open with its number, so the operator can correct it and
        // save again.
        EXPECT_EQ(form->EditMode, 1);
        // The two counts are added up, so the result is 0 only if neither a header nor a line was
        // written. A header saved before a failing line would show here as 1.
        EXPECT_EQ(Scalar(u"select (select count(*) from YF_ZYCF00 where CFLSH0 = :N) + "
                         "(select count(*) from YF_ZYCFMX where CFLSH0 = :N)"_sql,
                      {{u"N"_s, form->CurrentNo}}),
            u"0"_s);
    }
}

TEST_F(InpatientPricingSuite, ADrugOfAnotherClassIsTakenOnlyWhenClassesMayBeMixed)
{
    for (const QString& mixed : {u"N"_s, u"Y"_s}) {
        SCOPED_TRACE(mixed.toStdString());
        SysParam(u"YF_CFSFYXLBHK"_s, mixed);
        TfrmYF_ZYCFGJ* form = OpenOrdinary();
        form->RBtnZY->click();
        form->ckBoxFJF->setChecked(false);
        StartFor(form);
        // 96302 is the western drug of the tests above, class 0, put into a herbal prescription of
        // class 2. Where mixing is not allowed the line stays without a drug number.
        Line(form, 96302, u"1"_s);
        EXPECT_EQ(form->QueryCFMX->FieldByName(u"YPNM00"_s).AsString(), mixed == u"Y"_s ? u"96302"_s : QString());
        // The class belongs to the prescription and does not follow its lines: it is still 2 after
        // the western drug has been accepted.
        EXPECT_EQ(form->PrescriptionClass, u"2"_s);
        // The pick list keeps to the class only while classes may not be mixed.
        form->DBGridEh1->setFocus();
        form->DBGridEh1->SetCol(TfrmYF_ZYCFGJ::cName);
        // A character typed in the name cell opens the drug look-up, and its query options are set
        // up on the way. That is why the filter can be read straight afterwards.
        form->DBGridEh1KeyPress(u"c"_s);
        EXPECT_EQ(form->IEdtYPMC->QueryOption.FilterParams.contains(u"RX_LBBH00"_s), mixed == u"N"_s);
        form->IEdtYPMC->hide();
    }
}

TEST_F(InpatientPricingSuite, F5GoesOnFromTheWindowClasssPosition)
{
    // The position is static and so outlives each window. It is set to 0 to keep earlier tests
    // from deciding where this walk begins.
    TInpatientPricingForm::OrdinaryUnitPosition = 0;
    TfrmYF_ZYCFGJ* form = OpenOrdinary();
    StartFor(form);
    Line(form, 96303, u"2"_s);
    ASSERT_EQ(form->QueryCFMX->FieldByName(u"JLDW00"_s).AsString(), u"板"_s);
    // Takes one step and returns unit, content, price and amount of the current line. F5 is sent
    // as a key release, the event on which the grid changes the unit.
    const auto step = [&](TfrmYF_ZYCFGJ* f) -> QString {
        f->DBGridEh1->setFocus();
        Key(f->DBGridEh1, Qt::Key_F5, QEvent::KeyRelease);
        Query& q = *f->QueryCFMX;
        return q.FieldByName(u"JLDW00"_s).AsString() + u"/"_s + q.FieldByName(u"ZHL000"_s).AsString() + u"/"_s
            + QString::number(q.FieldByName(u"LSDJ00"_s).AsFloat(), 'f', 4) + u"/"_s
            + QString::number(q.FieldByName(u"C_YPJE"_s).AsFloat(), 'f', 2);
    };
    QStringList walked;
    // Five steps over four units: the fifth must come back to the first, which shows that the walk
    // wraps round.
    for (int i = 0; i < 5; ++i)
        walked << step(form);
    // The price follows the content of the unit. A 盒 of 100 costs 3.3333, so a 支 of 10 costs
    // 0.3333 and a 板 of 50 costs 1.6667. The quantity stays 2, which gives 6.67, 0.67 and 3.33.
    EXPECT_EQ(walked,
        (QStringList {u"支/10/0.3333/0.67"_s, u"盒/100/3.3333/6.67"_s, u"mg/1/0.0333/0.07"_s, u"板/50/1.6667/3.33"_s,
            u"支/10/0.3333/0.67"_s}));

    // A second window of the class goes on where the first left off; the narcotic window keeps its own.
    const int narcoticBefore = TInpatientPricingForm::NarcoticUnitPosition;
    // Opened while the first window still exists, so both share the static position at the same
    // time.
    TfrmYF_ZYCFGJ* second = Show<TfrmYF_ZYCFGJ>();
    StartFor(second);
    Line(second, 96303, u"1"_s);
    // The first window stopped at 支, so this step gives 盒, at quantity 1 an amount of 3.33. A walk
    // begun afresh would have given 支, as the first window's did.
    EXPECT_EQ(step(second), u"盒/100/3.3333/3.33"_s);
    delete second;
    EXPECT_EQ(TInpatientPricingForm::NarcoticUnitPosition, narcoticBefore);

    // A drug whose units all bear one name changes nothing.
    Line(form, 96302, u"2"_s);
    // Remembered because the step below must leave the shared position alone as well as the line.
    // Otherwise a drug with nothing to choose would shift the next drug's walk.
    const int at = TInpatientPricingForm::OrdinaryUnitPosition;
    EXPECT_EQ(step(form), u"片/1/1.2345/2.47"_s);
    EXPECT_EQ(TInpatientPricingForm::OrdinaryUnitPosition, at);
}

// EditMode tells the stages apart: 0 after a prescription is merely opened, 2 once it is being
// modified. The stored state is looked at again when saving, because it may have changed since the
// prescription was opened.
TEST_F(InpatientPricingSuite, ModificationAndDeletionKeepToTheLoadedUnprocessedPrescription)
{
    const QString entered = Entered(u"0009630001"_s);
    const QVariantMap n {{u"N"_s, entered}};
    // Billed by the ward's account on another connection after it was opened: the save is refused and
    // writes nothing.
    // Opened as the modification list opens it: by class name, the number pushed in and Enter run.
    delete ordinary;
    // The new window goes back into ordinary, whose old pointer is no longer valid after the
    // delete. The cast gives null if the name produces no window or one of another class, and the
    // assertion below catches that.
    ordinary = qobject_cast<TfrmYF_ZYCFGJ*>(CreateFormByClassName(u"TfrmYF_ZYCFGJ"_s));
    ASSERT_TRUE(ordinary);
    TfrmYF_ZYCFGJ* form = ordinary;
    // OpenNumber is called by name through Qt's meta-object system. If it is renamed or no longer
    // invokable this still compiles, but the call returns false and the test stops here.
    ASSERT_TRUE(QMetaObject::invokeMethod(form, "OpenNumber", Q_ARG(QString, entered)));
    form->show();
    EXPECT_EQ(form->EditMode, 0);
    EXPECT_EQ(form->CurrentNo, entered);
    form->TBtnEditClick();
    ASSERT_EQ(form->EditMode, 2);
    EXPECT_EQ(form->EdtXM->text(), u"黄四"_s);
    ASSERT_EQ(form->QueryCFMX->RecordCount(), 1);
    // The quantity goes from the stored 2 to 5, so a save that wrote anything in spite of the
    // refusal could be recognised in the query below.
    form->QueryCFMXCSL000SetText(u"5"_s);
    // The ward's billing bills it meanwhile.
    testDb->Exec(u"update YF_ZYCF00 set CFZT00 = '1' where CFLSH0 = :N"_sql, n);
    prompter.Reset();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"处方已处理,无法修改!"_s});
    EXPECT_EQ(form->EditMode, 2);
    // State 1 is the one set by the other connection. Total 1.5 and quantity 2 are the values from
    // before the modification, so neither header nor line was touched.
    EXPECT_EQ(Scalar(u"select h.CFZT00 || '/' || h.CFZJE0 || '/' || m.CSL000 from YF_ZYCF00 h "
                     "join YF_ZYCFMX m on m.CFLSH0 = h.CFLSH0 where h.CFLSH0 = :N"_sql,
                  n),
        u"1/1.5/2"_s);
    // The refused save left the window in modification, and cancelling ends that before the next
    // part.
    form->TBtnCancelClick();

    // A number typed over the loaded one, or typed without Enter, is not deleted.
    testDb->Exec(u"update YF_ZYCF00 set CFZT00 = '0' where CFLSH0 = :N"_sql, n);
    for (const bool loadFirst : {true, false}) {
        form = OpenOrdinary();
        if (loadFirst) {
            form->UEdtCFH->setText(entered);
            // Stands for Enter in the number box, the step that loads the prescription and sets
            // CurrentNo. Text put into the box does not do this by itself.
            form->UEdtCFHKeyDown();
            ASSERT_EQ(form->CurrentNo, entered);
            form->UEdtCFH->setText(u"0000000001"_s);
        } else {
            form->UEdtCFH->setText(entered);
        }
        prompter.Reset();
        // A Yes is held ready although no question is expected. If the window did ask, the
        // deletion would go through, and both the messages and the count below would show it.
        prompter.PushButton(PromptButton::Yes);
        form->TBtnDeleteClick();
        EXPECT_EQ(Shown(), QStringList {u"该处方单不存在！"_s});
        // Both the entered prescription and 0000000001 are in the table, so 2 means that neither
        // the loaded number nor the typed one was deleted.
        EXPECT_EQ(Scalar(u"select count(*) from YF_ZYCF00 where CFLSH0 in (:N, '0000000001')"_sql, n), u"2"_s);
    }

    // All its lines removed and saved: header and lines go.
    form = OpenOrdinary();
    form->OpenNumber(entered);
    form->TBtnEditClick();
    ASSERT_EQ(form->EditMode, 2);
    form->DBGridEh1->setFocus();
    // sendEvent delivers the event before it returns and does not take ownership of it, so the
    // event can live on the stack.
    QKeyEvent ctrlDel(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QApplication::sendEvent(form->DBGridEh1, &ctrlDel);
    EXPECT_TRUE(form->QueryCFMX->IsEmpty());
    prompter.Reset();
    form->TBtnSaveClick();
    // Saving a prescription without lines deletes it silently: there is neither a question nor the
    // message that a normal save shows.
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(form->EditMode, 0);
    EXPECT_EQ(Scalar(u"select (select count(*) from YF_ZYCF00 where CFLSH0 = :N) + "
                     "(select count(*) from YF_ZYCFMX where CFLSH0 = :N)"_sql,
                  n),
        u"0"_s);
}

// The counterpart of the refused deletions above: here the number in the box is the one that was
// loaded, so the question is asked and its answer decides.
TEST_F(InpatientPricingSuite, ALoadedPrescriptionIsDeletedAfterTheQuestion)
{
    const QVariantMap n {{u"N"_s, Entered(u"0009630002"_s)}};
    TfrmYF_ZYCFGJ* form = OpenOrdinary();
    // The operator's setting completes a short number.
    OperatorAutoMatch = true;
    // Seven digits are typed, and loading fills them up with leading zeros to the ten of
    // 0009630002.
    form->UEdtCFH->setText(u"9630002"_s);
    form->UEdtCFHKeyDown();
    ASSERT_EQ(form->CurrentNo, u"0009630002"_s);
    EXPECT_TRUE(form->RBtnCY->isChecked());
    // The answer has to be queued before the click, because the question is put and answered
    // within TBtnDeleteClick.
    prompter.PushButton(PromptButton::No);
    form->TBtnDeleteClick();
    EXPECT_EQ(Scalar(u"select count(*) from YF_ZYCF00 where CFLSH0 = :N"_sql, n), u"1"_s);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    // Messages were not cleared between the two attempts, so the list holds the question once for
    // No and once for Yes. Nothing else is shown, not even after the deletion succeeds.
    EXPECT_EQ(Shown(), (QStringList {u"您真的要删除当前处方单吗？"_s, u"您真的要删除当前处方单吗？"_s}));
    EXPECT_EQ(Scalar(u"select (select count(*) from YF_ZYCF00 where CFLSH0 = :N) + "
                     "(select count(*) from YF_ZYCFMX where CFLSH0 = :N)"_sql,
                  n),
        u"0"_s);
    // A billed prescription cannot be loaded at all.
    prompter.Reset();
    form->UEdtCFH->setText(u"0000000001"_s);
    form->UEdtCFHKeyDown();
    EXPECT_EQ(Shown(), QStringList {u"该处方单不存在！"_s});
}

// Both patients get two of drug 96302. The ordinary one pays 2 × 1.2345 = 2.469, stored as 2.47,
// and the insured one is charged a whole 3 under the two parameters ending in YB. The first
// patient's total shows that those parameters leave uninsured patients alone.
TEST_F(InpatientPricingSuite, AnInsuredInpatientGetsTheInsuredPickListAndTotal)
{
    SysParam(u"YF_CFZJE_CZFS_YB"_s, u"1"_s);
    SysParam(u"YF_CFZJE_SRWS_YB"_s, u"0"_s);
    const struct Case
    {
        const char16_t* inpatient;
        const char16_t* view;
        const char16_t* total;
    } cases[] = {{u"ZY006301", u"VW_YF_YBYPSRTS", u"3"}, {u"ZY000001", u"VW_YF_YPSRTS", u"2.47"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.inpatient).toStdString());
        TfrmYF_ZYCFGJ* form = OpenOrdinary();
        form->RBtnXY->click();
        StartFor(form, QString::fromUtf16(c.inpatient));
        form->DBGridEh1->setFocus();
        form->DBGridEh1->SetCol(TfrmYF_ZYCFGJ::cName);
        form->DBGridEh1KeyPress(u"c"_s);
        EXPECT_EQ(form->IEdtYPMC->QueryOption.TableName, QString::fromUtf16(c.view));
        form->IEdtYPMC->hide();
        // The line is filled from the same view that the pick list was just seen to use, so an
        // insured patient's drug comes from the insured list.
        Line(form, 96302, u"2"_s, QString::fromUtf16(c.view));
        const QString number = form->CurrentNo;
        prompter.Reset();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
        EXPECT_EQ(Scalar(u"select CFZJE0 from YF_ZYCF00 where CFLSH0 = :N"_sql, {{u"N"_s, number}}),
            QString::fromUtf16(c.total));
    }
}

} // namespace

// The doctor as a pharmacist picks him: his pinyin typed into the doctor box and Enter. One doctor found is
// taken at once, in both pricing windows: no list opens over him, and the save has its doctor.
TEST_F(InpatientPricingSuite, ADoctorTypedByPinyinAndEnterIsTakenWithoutTheList)
{
    // A generic lambda, because the two windows are different classes and are used here through
    // members of the same names.
    const auto pick = [this](auto* form) {
        StartFor(form);
        form->IEdtYS->clear();
        // StartFor leaves a doctor behind: prescriptions saved without choosing one carry 2002.
        // Unless the values are cleared along with the text, the last check would pass on that
        // leftover code.
        form->IEdtYS->ResultValues.clear();
        form->IEdtYS->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        for (const QChar c : u"ZYS"_s) {
            // Qt numbers the letter keys in sequence, so Z is Key_A + 25. This works for capital
            // letters only, which is why the pinyin is spelt in capitals.
            const int key = Qt::Key_A + (c.unicode() - u'A');
            // The character is passed along with the key code, because a line edit inserts the
            // text of the event and not its key.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form->IEdtYS, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form->IEdtYS, &release);
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(form->IEdtYS, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        // The press of Enter may already have moved the focus. As on a real keyboard the release
        // then goes to the control that has the focus now, and to the doctor box only if none has.
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : form->IEdtYS, &release);
        QCoreApplication::processEvents();
        // Checked after the pending events have run, so a list whose opening was merely queued
        // would be seen too.
        EXPECT_FALSE(form->IEdtYS->ListOpen());
        EXPECT_EQ(form->IEdtYS->text().trimmed(), u"郑医生"_s);
        // Place 4 of the result holds the doctor's code, the one a save writes to YSGZH0. value()
        // gives an empty string if the list is shorter, so a missing result fails the check
        // instead of crashing.
        EXPECT_EQ(form->IEdtYS->ResultValues.value(4), u"2002"_s);
    };
    {
        SCOPED_TRACE("住院处方划价");
        pick(OpenOrdinary());
    }
    {
        SCOPED_TRACE("住院毒麻处方划价");
        pick(OpenNarcotic());
    }
}

// A prescription priced here for a patient whose inpatient number was typed is an ordinary one, not a department
// collection: the dispensing window, finding him by his number, sends it to be billed first.
TEST_F(InpatientPricingSuite, APricedPrescriptionOfATypedPatientIsBilledBeforeItIsDispensed)
{
    TfrmYF_ZYCFGJ* form = OpenOrdinary();
    form->RBtnXY->click();
    StartFor(form);
    Line(form, 96302, u"2"_s);
    const QString number = form->CurrentNo;
    form->TBtnSaveClick();
    ASSERT_EQ(Shown(), QStringList {u"保存成功!"_s});

    SysParam(u"XT_ZYXTSFSYZLK"_s, u"0"_s);
    auto* dispensing = Show<TfrmYF_ZYCFFY>();
    dispensing->UEdtZYH->setText(u"ZY000001"_s);
    dispensing->UEdtZYHEnter();
    Query* list = dispensing->QueryZYCF;
    ASSERT_TRUE(list->Locate(u"CFLSH0"_s, {number}));
    // The selection is reduced to the one row Locate has just found, so the dispensing below
    // concerns only this prescription. The bookmark is that of the current row and must therefore
    // be taken after Locate.
    list->SelectedRows().clear();
    list->SelectedRows().append(list->GetBookmark());
    prompter.Reset();
    dispensing->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"非读卡发药,请先到收费处记账"_s});
    // The refusal leaves the prescription in state 0, so it can still be billed.
    EXPECT_EQ(Scalar(u"select CFZT00 from YF_ZYCF00 where CFLSH0 = :N"_sql, {{u"N"_s, number}}), u"0"_s);
    delete dispensing;
}
