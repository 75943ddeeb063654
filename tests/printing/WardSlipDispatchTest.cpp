// Which road a ward slip takes for each setting, and the template slips on their fixtures.

#include "GbkText.h"
#include "StockFixture.h"
#include "WardFixture.h"
#include "uHisPrivate.h"
#include "uPharmacySettings.h"
#include "uWardSlipDispatch.h"
#include "uWardTemplateSlips.h"

// Runs each slip function under different settings and boils the outcome down to a short text with
// Road. Document LY0001 holds one oral line and one injection, and templates 9011, 9012 and 9013
// differ in their captions, so the first text of a page tells which template was used.
class WardSlipDispatchTest : public WardSuite
{
protected:
    void SetUp() override
    {
        WardSuite::SetUp();
        // JXBZ00 is the label that gives Road the drug form to add; 9012 and 9013 have no such
        // label.
        Template(9011, u"T9011"_s, {u"Title"_s, u"JXBZ00"_s}, {u"YPMC00"_s});
        Template(9012, u"T9012"_s, {u"BT0000"_s, u"CKDH00"_s}, {u"YPMC00"_s});
        Template(9013, u"T9013"_s, {u"BT0000"_s, u"BRXM00"_s}, {u"YPMC00"_s});
        WardLine oral;
        Insert(oral);
        WardLine injection;
        injection.oral = 0;
        injection.drug = u"注射用头孢曲松钠"_s;
        Insert(injection);
    }
    // Keys that are not passed keep the value of the case before, so the cases of one table all
    // set the same keys.
    void Settings(const QMap<QString, QString>& values)
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            SysParam(it.key(), it.value());
        LoadPharmacySettings();
        // Assigned after the load, so that values read from the parameters cannot replace them.
        PharmacyDeptNo = 402;
        OralSlipPrintStyle = u"4"_s;
        Setting_YF_LYDQBKGS = 12;
    }
    // What came of the last print, then forgotten: "template <caption> <drug form>", "printed", "text",
    // "notice" (one message) or "nothing" (no paper and no box).
    QString Road()
    {
        QString road = u"nothing"_s;
        const QStringList told = Told();
        // The branches run from the strongest sign to the weakest: a preview hides a message shown
        // beside it. Only the first page of the first run is looked at, and it has to exist.
        if (!previews.empty()) {
            const QStringList page = previews.front().front();
            road = u"template "_s + page.value(0);
            for (const QString& form : {u"针剂"_s, u"口服"_s})
                if (page.contains(form))
                    road += u' ' + form;
        } else if (printed > 0) {
            road = u"printed"_s;
        } else if (!TakePortBytes().isEmpty()) {
            road = u"text"_s;
        } else if (told.size() == 1) {
            road = u"notice"_s;
        } else if (!told.isEmpty()) {
            road = u"notices: "_s + told.join(u" / "_s);
        }
        // The next case must start from nothing. The port is emptied again because the branches
        // for previews and printer never read it.
        previews.clear();
        printed = 0;
        TakePortBytes();
        prompter.Reset();
        return road;
    }
};

// A road that prints nothing (the withdrawn report modes, no template) shows nothing either.
TEST_F(WardSlipDispatchTest, CollectionSlipRoads)
{
    struct Case
    {
        QString reportMode, collectionTemplate, reportFlag, selector, road;
    };
    // MNY appears with both selectors: 1 ends in the withdrawn report and prints nothing, 0 goes
    // on to the template. YN and NNY contain a Y as well but reach the template. The last two rows
    // have no template and print nothing, with the report flag at N as well as at Y.
    const QList<Case> cases {
        {u"Y"_s, u"9011"_s, u"N"_s, u"0"_s, u"nothing"_s},
        {u"MNY"_s, u"9011"_s, u"N"_s, u"1"_s, u"nothing"_s},
        {u"MNY"_s, u"9011"_s, u"N"_s, u"0"_s, u"template T9011 口服"_s},
        {u"M"_s, u"9011"_s, u"N"_s, u"1"_s, u"template T9011 口服"_s},
        {u"YN"_s, u"9011"_s, u"N"_s, u"1"_s, u"template T9011 口服"_s},
        {u"NNY"_s, u"9011"_s, u"N"_s, u"1"_s, u"template T9011 口服"_s},
        {u"N"_s, u"N"_s, u"N"_s, u"0"_s, u"nothing"_s},
        {u"N"_s, u"N"_s, u"Y"_s, u"0"_s, u"nothing"_s},
    };
    for (const Case& c : cases) {
        Settings({{u"YF_LYDSFFR3DY"_s, c.reportMode}, {u"YF_SFZYDRDY"_s, c.collectionTemplate},
            {u"YF_BQLYDSFFR3DY"_s, c.reportFlag}});
        PrintWardRequisitionSlip(
            u"LY0001"_s, u"内科病区"_s, u"刘护士"_s, u"0"_s, {}, u"0"_s, u"0"_s, u"0"_s, c.selector);
        EXPECT_EQ(Road().toStdString(), c.road.toStdString())
            << c.reportMode.toStdString() << ' ' << c.collectionTemplate.toStdString() << ' '
            << c.reportFlag.toStdString() << ' ' << c.selector.toStdString();
    }
}

TEST_F(WardSlipDispatchTest, SummarySlipRoads)
{
    struct Case
    {
        QString perPatient, reportMode, collectionTemplate, injectionTemplates, source, road;
    };
    // Rows four and five differ only in the source: 0 gives the injection label, 3 the oral one.
    // An injection template goes before the collection template, as the last row shows, where 9012
    // wins over 9011; M in that setting prints nothing even though 9011 is there.
    const QList<Case> cases {
        // Per-patient slips instead of a summary: the collection slip with report selector "1".
        {u"N"_s, u"MNN"_s, u"9011"_s, u"N"_s, u"3"_s, u"nothing"_s},
        {u"N"_s, u"N"_s, u"9011"_s, u"N"_s, u"3"_s, u"template T9011 口服"_s},
        {u"Y"_s, u"NNY"_s, u"9011"_s, u"N"_s, u"3"_s, u"nothing"_s},
        {u"Y"_s, u"N"_s, u"9011"_s, u"N"_s, u"0"_s, u"template T9011 针剂"_s},
        {u"Y"_s, u"N"_s, u"9011"_s, u"N"_s, u"3"_s, u"template T9011 口服"_s},
        {u"Y"_s, u"N"_s, u"9011"_s, u"M"_s, u"3"_s, u"nothing"_s},
        {u"Y"_s, u"N"_s, u"N"_s, u"N"_s, u"3"_s, u"nothing"_s},
        {u"Y"_s, u"N"_s, u"N"_s, u"9012"_s, u"3"_s, u"template T9012"_s},
        {u"Y"_s, u"N"_s, u"9011"_s, u"9012,N"_s, u"3"_s, u"template T9012"_s},
    };
    for (const Case& c : cases) {
        Settings({{u"YF_ZJLYDDYSFDYHZ"_s, c.perPatient}, {u"YF_LYDSFFR3DY"_s, c.reportMode},
            {u"YF_SFZYDRDY"_s, c.collectionTemplate}, {u"YF_SFZDYZJDY"_s, c.injectionTemplates}});
        PrintWardSummaryRequisition(u"LY0001"_s, u"内科病区"_s, u"0"_s, u"刘护士"_s, c.source, u"0"_s, u"0"_s);
        EXPECT_EQ(Road().toStdString(), c.road.toStdString())
            << c.perPatient.toStdString() << ' ' << c.reportMode.toStdString() << ' '
            << c.collectionTemplate.toStdString() << ' ' << c.injectionTemplates.toStdString() << ' '
            << c.source.toStdString();
    }
}

TEST_F(WardSlipDispatchTest, InjectionDetailRoads)
{
    struct Case
    {
        QString reportMode, collectionTemplate;
        bool answerYes;
        QString road;
    };
    // Y alone takes the withdrawn report, MNY sends text to the port after a question, and a
    // collection template goes to the print target at once, without question or preview.
    const QList<Case> cases {
        {u"Y"_s, u"N"_s, true, u"nothing"_s},
        {u"MNY"_s, u"N"_s, true, u"text"_s},
        {u"N"_s, u"9011"_s, true, u"printed"_s},
    };
    for (const Case& c : cases) {
        Settings({{u"YF_LYDSFFR3DY"_s, c.reportMode}, {u"YF_SFZYDRDY"_s, c.collectionTemplate}});
        prompter.PushButton(c.answerYes ? PromptButton::Yes : PromptButton::No);
        PrintPatientInjectionDetail(u"LY0001"_s, u"内科病区"_s, u"刘护士"_s, u"1"_s, {}, u"0"_s);
        const bool asked = !prompter.Log().empty() && prompter.Log().front().request.text == u"是否打印？"_s;
        EXPECT_EQ(asked, c.road == u"text"_s) << c.reportMode.toStdString();
        // Drops the question, which Road would otherwise report as a notice if no bytes had
        // reached the port.
        if (asked)
            prompter.Reset();
        EXPECT_EQ(Road().toStdString(), c.road.toStdString()) << c.reportMode.toStdString();
    }
}

TEST_F(WardSlipDispatchTest, InjectionDetailAnsweredNoReadsNothing)
{
    Settings({{u"YF_LYDSFFR3DY"_s, u"N"_s}, {u"YF_SFZYDRDY"_s, u"N"_s}});
    // Any read of the request table fails: a column-less table of the session hides it (the module's role
    // may not rename the real one, and makes temporary tables only where a site lets it).
    const Sql temporary = u" temporary on database "_sql + Sql::PlainName(testDb->Name());
    testDb->Exec(u"grant"_sql + temporary + u" to "_sql + Sql::PlainName(TestDatabase::ModuleRole()));
    // PostgreSQL looks in the session's temporary schema first, so the plain name YF_YZYPSQ now
    // means this empty table, and a query that names one of the real columns fails.
    Exec(u"create temporary table YF_YZYPSQ ()"_sql);
    // The right is needed only to create the table; the table goes on hiding the real one after
    // the revoke.
    testDb->Exec(u"revoke"_sql + temporary + u" from "_sql + Sql::PlainName(TestDatabase::ModuleRole()));
    prompter.PushButton(PromptButton::No);
    EXPECT_NO_THROW(PrintPatientInjectionDetail(u"LY0001"_s, u"内科病区"_s, u"刘护士"_s, u"1"_s, {}, u"0"_s));
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.text, u"是否打印？"_s);
    EXPECT_TRUE(TakePortBytes().isEmpty());
    prompter.PushButton(PromptButton::Yes);
    // The counterpart that proves the trap works: the same call answered with Yes does read the
    // table and throws.
    EXPECT_ANY_THROW(PrintPatientInjectionDetail(u"LY0001"_s, u"内科病区"_s, u"刘护士"_s, u"1"_s, {}, u"0"_s));
}

class WardTemplateSlipTest : public WardSuite
{
};

TEST_F(WardTemplateSlipTest, OralCardsKeepTheRequestReviewedLastAndRestartPageNumbers)
{
    // The labels come first on a page and in this order, so mid(0, 5) below is the caption, the
    // patient, the date, the reprint mark and the page number.
    Template(9021, u"口服卡"_s, {u"BRXM00"_s, u"SRRQ00"_s, u"BDBZ00"_s, u"XT_PAGE"_s}, {u"YPMC00"_s, u"PCMC00"_s});
    // Patient 1: three reviewed requests on different days and one not reviewed yet.
    struct Request
    {
        QString takenOn, reviewedOn, reviewedAt, drug;
    };
    // Two requests were reviewed on 20260303, so the time has to decide: 药三 at 08:00:00 is later
    // than 药二 at 07:00:00. 药四 carries the date of an unreviewed line, which would win as the
    // greatest if it were not left out.
    for (const Request& r : {Request {u"20260301"_s, u"20260301"_s, u"09:00:00"_s, u"药一"_s},
             Request {u"20260303"_s, u"20260303"_s, u"08:00:00"_s, u"药三"_s},
             Request {u"20260302"_s, u"20260303"_s, u"07:00:00"_s, u"药二"_s},
             Request {u"20260304"_s, u"20991231"_s, {}, u"药四"_s}}) {
        WardLine l;
        l.takenOn = r.takenOn;
        l.reviewedOn = r.reviewedOn;
        l.reviewedAt = r.reviewedAt;
        l.dispensedOn.clear();
        l.drug = r.drug;
        Insert(l);
    }
    // Keeps the default review date and so is unreviewed; it must be missing from the first run
    // and appear in the second, which names it by number.
    WardLine asNeeded;
    asNeeded.takenOn = u"20260303"_s;
    asNeeded.frequency = u"qn"_s;
    asNeeded.drug = u"药按需"_s;
    asNeeded.dispensedOn.clear();
    Insert(asNeeded);
    WardLine other;
    other.stay = 2;
    other.bed = u"02床"_s;
    other.takenOn = u"20260303"_s;
    other.reviewedOn = u"20260303"_s;
    other.drug = u"药五"_s;
    Insert(other);

    ASSERT_TRUE(PrintOralMedicationCards(u"LY0001"_s, {}, {}, u"1"_s, {}, u"0"_s, u"9021"_s, u"0"_s, u"0"_s, u"0"_s));
    ASSERT_EQ(previews.size(), 1u);
    const auto& cards = previews[0];
    ASSERT_EQ(cards.size(), 2u);
    // Both cards read 第1页 although the second is page 2 of the run: numbers restart with each
    // patient.
    EXPECT_EQ(cards[0].mid(0, 5), (QStringList {u"口服卡"_s, u"李明"_s, u"20260303"_s, u"(补打)"_s, u"第1页"_s}));
    EXPECT_TRUE(cards[0].contains(u"药三"_s));
    EXPECT_FALSE(cards[0].contains(u"药一"_s));
    EXPECT_FALSE(cards[0].contains(u"药按需"_s));
    EXPECT_EQ(cards[1].mid(0, 5), (QStringList {u"口服卡"_s, u"王芳"_s, u"20260303"_s, u"(补打)"_s, u"第1页"_s}));

    // Long-term lines given as needed only, for request numbers.
    previews.clear();
    // Callers may quote a request number; it is still one value of the bound list.
    const QString keys = QString::number(lastLine - 1) + u",'"_s + QString::number(lastLine) + u"'"_s;
    // The first argument now lists request numbers instead of a document. They are those of the
    // last two lines, 药按需 and 药五, so there is one card for each patient and 药三 is not among them.
    ASSERT_TRUE(PrintOralMedicationCards(keys, {}, {}, u"0"_s, {}, u"0"_s, u"9021"_s, u"0"_s, u"1"_s, u"1"_s));
    ASSERT_EQ(previews.size(), 1u);
    ASSERT_EQ(previews[0].size(), 2u);
    EXPECT_TRUE(previews[0][0].contains(u"药按需"_s));
    EXPECT_FALSE(previews[0][0].contains(u"药三"_s));
}

TEST_F(WardTemplateSlipTest, InjectionCollectionSlipOneOrTwoSlips)
{
    Exec(u"insert into BM_BMBM00 (BMBH00, BMMC00, FLAG00, CZBZ00) values (402, '住院药房', '1', 0)"
         " on conflict (BMBH00) do nothing"_sql);
    // DXSYBZ '1' puts the infusion into its own group, and GZDJ00 '1' in the stock rows below
    // marks the albumin for the group of valuable drugs. The first drug has neither and falls to
    // the ordinary injections.
    Exec(u"insert into BM_YD0000 (YPNM00, YPMC00, YPGG00, DXSYBZ) values (990101, '注射用头孢曲松钠', '1g', '0'),"
         " (990102, '人血白蛋白', '10g', '0'), (990103, '0.9%氯化钠注射液', '250ml', '1')"_sql);
    Exec(u"insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL, GZDJ00) values (402, 990101, 0, '0'),"
         " (402, 990102, 0, '1'), (402, 990103, 0, '0')"_sql);
    // On the module's connection: its rows above are not committed, and its rollback takes the stock too.
    for (int drug : {990101, 990102, 990103})
        MovePharmacyStock(*connection, 402, drug, 100);
    Exec(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, QRR000, LYR000, QRRQ00) values"
         " ('CK0001', 402, 990001, 9902, 9901, '20260305')"_sql);
    Exec(u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, CKSL00, LSDJ00) values"
         " (990001, 'CK0001', 990101, '注射用头孢曲松钠', '1g', '支', 4, 23.45),"
         " (990002, 'CK0001', 990102, '人血白蛋白', '10g', '瓶', 1, 1234.5),"
         " (990003, 'CK0001', 990103, '0.9%氯化钠注射液', '250ml', '袋', 6, 4.6)"_sql);
    // Two of the infusion bags went back on a deposit document naming the stock-out.
    Exec(u"insert into YF_KSJY00 (JYDH00, YFBMBH, BQBMBH, BZ0000) values (990001, 402, 990001, ' CK0001 ')"_sql);
    // The deposit refers to the stock-out only by its BZ0000 text ' CK0001 ', with blanks around
    // the number. If it were not matched, the infusion would be charged as 6 x 4.60 = 27.60.
    Exec(u"insert into YF_KSJYMX (JYLSH0, JYDH00, YPNM00, JCSL00) values (990001, 990001, 990103, 2)"_sql);

    // The fixture's print style 4 puts all three groups on a single slip.
    ASSERT_TRUE(PrintInjectionCollectionSlip(u"CK0001"_s, {}, u"1"_s));
    ASSERT_EQ(previews.size(), 1u);
    const QStringList one = previews[0].front();
    EXPECT_TRUE(one.contains(u"内科病区针剂领药单"_s)) << one.join(u'|').toStdString();
    for (const QString& text : {u"普通针剂汇总"_s, u"贵重药品汇总"_s, u"大输液汇总"_s, u"2026-03-05"_s})
        EXPECT_TRUE(one.join(u'|').contains(text)) << text.toStdString() << ' ' << one.join(u'|').toStdString();
    EXPECT_TRUE(one.join(u'|').contains(u"18.40"_s)) << one.join(u'|').toStdString(); // (6 - 2) x 4.60

    previews.clear();
    // Style 11 splits the run: ordinary and valuable drugs on the first slip, infusions on a
    // second with its own title.
    OralSlipPrintStyle = u"11"_s;
    ASSERT_TRUE(PrintInjectionCollectionSlip(u"CK0001"_s, {}, u"1"_s));
    ASSERT_EQ(previews.size(), 2u);
    const QString first = previews[0].front().join(u'|'), second = previews[1].front().join(u'|');
    EXPECT_TRUE(first.contains(u"普通针剂汇总"_s) && first.contains(u"贵重药品汇总"_s)) << first.toStdString();
    EXPECT_FALSE(first.contains(u"大输液汇总"_s));
    EXPECT_TRUE(first.contains(u"发药人：王发药"_s)) << first.toStdString();
    EXPECT_TRUE(second.contains(u"大输液针剂领药单"_s) && second.contains(u"大输液汇总"_s)) << second.toStdString();
    EXPECT_FALSE(second.contains(u"普通针剂汇总"_s));
}

TEST_F(WardTemplateSlipTest, CustomInjectionSlipsPerDocumentAndPerPatient)
{
    // Both have the title second; the third text is the document number in one and the patient's
    // name in the other, which tells the two kinds apart.
    Template(9012, u"T9012"_s, {u"BT0000"_s, u"CKDH00"_s}, {u"YPMC00"_s});
    Template(9013, u"T9013"_s, {u"BT0000"_s, u"BRXM00"_s}, {u"YPMC00"_s});
    for (int stay : {1, 2}) {
        WardLine l;
        l.oral = 0;
        l.stay = stay;
        l.drug = u"注射用头孢曲松钠"_s;
        Insert(l);
    }
    // A returned line of patient 1 on the same document. Kind 2, the collection, has to leave it
    // out, while kind 1 is titled as a return slip.
    WardLine back;
    back.oral = 0;
    back.reversal = u"-"_s;
    back.drug = u"退回的针剂"_s;
    Insert(back);

    struct Case
    {
        QString setting, kind;
        QStringList runs; // first texts of each run: template caption and the slip title
    };
    // The setting holds two template numbers: the first for the slip per document, the second for
    // the slip per patient. N switches that half off; with both given, the document slip comes
    // first.
    const QList<Case> cases {
        {u"9012,N"_s, u"2"_s, {u"T9012|针剂领药单|LY0001"_s}},
        {u"N,9013"_s, u"2"_s, {u"T9013|针剂领药单|李明"_s}},
        {u"9012,9013"_s, u"1"_s, {u"T9012|针剂退药单|LY0001"_s, u"T9013|针剂退药单|李明"_s}},
    };
    for (const Case& c : cases) {
        SysParam(u"YF_SFZDYZJDY"_s, c.setting);
        ASSERT_TRUE(PrintCustomInjectionSlips(u"LY0001"_s, u"3"_s, u"0"_s, u"0"_s, c.kind)) << c.setting.toStdString();
        QStringList runs;
        for (const auto& run : previews)
            runs << run.front().mid(0, 3).join(u'|');
        EXPECT_EQ(runs, c.runs) << c.setting.toStdString();
        if (c.setting == u"N,9013"_s) {
            ASSERT_EQ(previews[0].size(), 2u); // a page set per patient
            EXPECT_TRUE(previews[0][1].contains(u"王芳"_s));
            EXPECT_FALSE(previews[0][0].contains(u"退回的针剂"_s));
        }
        previews.clear();
    }
    // A document without injection lines: nothing on either road, and one word of it.
    SysParam(u"YF_SFZDYZJDY"_s, u"9012,9013"_s);
    EXPECT_FALSE(PrintCustomInjectionSlips(u"LY0003"_s, u"3"_s, u"0"_s, u"0"_s, u"1"_s));
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(Told(), QStringList {u"没有内容可以打印！"_s});
}

TEST_F(WardTemplateSlipTest, CollectionSlipsByDocumentAndByWardAndAnEmptyTitle)
{
    Template(9011, u"T9011"_s, {u"Title"_s, u"JXBZ00"_s, u"BRXM00"_s, u"XT_PAGE"_s}, {u"YPMC00"_s});
    Template(9014, u"标题页"_s, {u"BQMC00"_s});
    WardLine a;
    a.doc = u"O'1"_s; // a document number that is no number, with a quote
    Insert(a);
    // Copied after the insert, and still with id 0, because Insert numbers its own copy; so a and
    // b can both be entered again further down.
    WardLine b = a;
    b.stay = 2;
    b.bed = u"02床"_s;
    b.drug = u"布洛芬缓释胶囊"_s;
    Insert(b);

    ASSERT_TRUE(PrintCustomCollectionSlips(u"O'1"_s, {}, {}, u"0"_s, {}, u"0"_s, u"9011"_s, u"0"_s, u"0"_s));
    ASSERT_EQ(previews.size(), 1u);
    ASSERT_EQ(previews[0].size(), 2u);
    EXPECT_EQ(previews[0][0].mid(0, 5), (QStringList {u"T9011"_s, u"领药单"_s, u"针剂"_s, u"李明"_s, u"第1页"_s}));
    EXPECT_TRUE(previews[0][0].contains(u"阿莫西林胶囊"_s));
    EXPECT_EQ(previews[0][1].mid(3, 2), (QStringList {u"王芳"_s, u"第1页"_s}));
    previews.clear();

    // The lines a ward has waiting, with their title page.
    // (dispensed lines never go back to waiting: the same lines are entered again, waiting)
    Exec(u"update YF_YZYPSQ set BQBMBH = -BQBMBH where CKDH00 = 'O''1'"_sql);
    // The loop works on copies. They keep ward 990001, while the lines entered first now carry
    // -990001 and no longer belong to the ward.
    for (WardLine waiting : {a, b}) {
        waiting.doc.clear();
        waiting.state = u"1"_s;
        waiting.taken = u"1"_s;
        Insert(waiting);
    }
    // Names the template of the title page, which then arrives as a run of its own before the
    // slips.
    SysParam(u"YF_KFLYDBTMBID"_s, u"9014"_s);
    ASSERT_TRUE(PrintCustomCollectionSlips(u"990001"_s, {}, {}, u"2"_s, u"2"_s, u"0"_s, u"9011"_s, u"0"_s, u"2"_s))
        << Told().join(u'\n').toStdString();
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0].front().value(1), u"内科病区"_s);
    // Both patients have a line waiting, but the call is narrowed to patient 2, so a single page
    // is left.
    ASSERT_EQ(previews[1].size(), 1u);
    EXPECT_EQ(previews[1][0].mid(0, 4), (QStringList {u"T9011"_s, u"领药单"_s, u"针剂"_s, u"王芳"_s}));
    EXPECT_TRUE(previews[1][0].contains(u"布洛芬缓释胶囊"_s));
    EXPECT_TRUE(Told().isEmpty());
    previews.clear();

    // No title: one message, nothing printed.
    ASSERT_FALSE(PrintCustomCollectionSlips(u"LY9999"_s, {}, {}, u"0"_s, {}, u"0"_s, u"9011"_s, u"0"_s, u"0"_s));
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(Told(), QStringList {u"没有内容可以打印！"_s});
}

TEST_F(WardTemplateSlipTest, DepartmentSlips)
{
    Exec(u"insert into BM_BMBM00 (BMBH00, BMMC00, FLAG00, CZBZ00, YYID00) values (402, '住院药房', '1', 0, 1)"
         " on conflict (BMBH00) do nothing"_sql);
    Exec(u"insert into BM_YD0000 (YPNM00, YPMC00, SCCJBH) values (990101, '人血白蛋白', null)"_sql);
    Exec(u"insert into YF_KSJY00 (JYDH00, YFBMBH, BQBMBH, JYLXBH, QRR000, CZRQ00) values"
         " (990001, 402, 990001, '0', 9902, '20260305')"_sql);
    // Two identical lines and one priced above 1,000 with four decimals.
    Exec(u"insert into YF_KSJYMX (JYLSH0, JYDH00, YPNM00, YPMC00, YPGG00, DW0000, LSDJ00, JCSL00, SYJCSL) values"
         " (990001, 990001, 990101, '人血白蛋白', '10g', '瓶', 1234.5678, 1, 1),"
         " (990002, 990001, 990101, '人血白蛋白', '5g', '瓶', 3.5, 2, 2),"
         " (990003, 990001, 990101, '人血白蛋白', '5g', '瓶', 3.5, 2, 2)"_sql);
    Template(9031, u"寄存单"_s, {u"BQBMMC"_s}, {u"BQBMMC"_s, u"YPGG00"_s, u"LSDJ00"_s, u"JCSL00"_s});
    // The deposit slip takes its template from this entry, the take-drug slip below from entry 3,
    // where N means none.
    CustomReportIds[1] = u"9031"_s;
    ASSERT_TRUE(PrintDeptDepositSlip(u"990001"_s));
    ASSERT_EQ(previews.size(), 1u);
    const QString texts = previews[0].front().join(u'|');
    // Each line on its row, the identical ones too, the price with four decimals, the total row last.
    EXPECT_TRUE(texts.contains(u"|内科病区|10g|1234.5678|1|内科病区|5g|3.5000|2|内科病区|5g|3.5000|2|总计："_s))
        << texts.toStdString();
    // The total is 1 + 2 + 2 = 5; had the two identical lines been merged into one, it would read
    // 3.
    EXPECT_TRUE(texts.endsWith(u"|5"_s)) << texts.toStdString();
    previews.clear();

    // The take-drug slip only with its template; nothing and no word without.
    CustomReportIds[3] = u"N"_s;
    EXPECT_FALSE(PrintWardTakeDrugSlip(u"990001"_s));
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(Told().isEmpty());

    // Borrowing slip: '0' previews the reprint, '1' prints at once.
    Exec(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, QRRQ00) values ('JY0001', 402, 990001, '20260305')"_sql);
    Exec(u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, CKDW00, CKSL00, LSDJ00) values"
         " (990001, 'JY0001', 990101, '人血白蛋白', '瓶', 1, 300)"_sql);
    Template(9032, u"借药单"_s, {u"title0"_s}, {u"YPMC00"_s});
    SysParam(u"YF_KSJYDMBID"_s, u"9032"_s);
    // Read from the database because the slip title begins with the hospital's name, whatever the
    // test site has entered.
    const QString hospital = testDb->Scalar(u"select YYMC00 from XT_YYXX00 where YYID00 = 1"_sql);
    ASSERT_TRUE(PrintBorrowSlipByTemplate(u"JY0001"_s, u'0'));
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].front().value(1), hospital + u"住院药房借药单(补打)"_s);
    EXPECT_EQ(printed, 0);
    previews.clear();
    // The print target returns no device, so the counter, not the result, shows that the slip went
    // to the printer.
    PrintBorrowSlipByTemplate(u"JY0001"_s, u'1');
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(printed, 1);
}

TEST(RoundHalfUpTest, HalvesAwayFromZeroForAnyAmount)
{
    struct Case
    {
        int digits;
        double value, expected;
    };
    // 0.125, 2.5 and 3.5 are exact in binary and so are true halves: rounding half to even would
    // give 0.12 and 2, while 3.5 becomes 4 either way. The negative rows show that halves move
    // away from zero, -2.5 to -3 and not -2.
    const Case cases[] = {
        {2, 0.125, 0.13},
        {2, -0.125, -0.13},
        {0, 2.5, 3},
        {0, 3.5, 4},
        {0, -2.5, -3},
        {2, 1.005, 1.00}, // held slightly below 1.005
        {2, 1e10 + 0.005, 1e10}, // held slightly below as well; far beyond 32-bit whole numbers
        {0, 3e10 + 0.5, 3e10 + 1},
        {2, -3e10 - 0.125, -3e10 - 0.13},
        {2, 0.124, 0.12},
    };
    // EXPECT_DOUBLE_EQ allows four units in the last place. Near 3e10 one unit is about 0.000004,
    // so a result off by 0.01 still fails.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundHalfUp(c.digits, c.value), c.expected) << c.digits << ' ' << c.value;
}
