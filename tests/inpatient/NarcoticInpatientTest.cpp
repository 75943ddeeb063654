// The narcotic dispensing window: at site format "24" both numbers are required, then the reviewer, the
// narcotic number, the identity number and the line edits are written with the dispensing.
#include "InpatientDispensingSuite.h"
#include "InputEditBDE.h"
#include "UnitYF_ZYDMCFFY.h"
#include "UserMaskEdit.h"

#include <QKeyEvent>
#include <QLabel>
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
    static void Press(
        QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QCoreApplication::processEvents();
    }
    // A second line of the test's drug on the prescription.
    void Line(const QString& no)
    {
        testDb->Exec(u"insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, YPZSL0, CFDW00,"
                     " ZHL000, CSL000, JLDW00, YBLB00, ZFBL00, SFZBY0, CXBZ00, ZCXSL0) values"
                     " (nextval('SQ_YF_ZYCFMX_CFID00'), :NO, 96331, '测注射液', '2ml*10支', 25, 20, 1, '盒', 10, 1,"
                     " '支', '7', 1, 'N', 'Z', 0)"_sql,
            {{u"NO"_s, no}});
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

// Every activation of the window tells the operator what to enter and how to move between the places.
// No caption stands without its field: fee class and prepaid balance are hidden with their captions, and the
// agent's two fields show with theirs only where the site shows the agent.
TEST_F(NarcoticInpatient, CaptionsShowAndHideWithTheirFields)
{
    for (const char* agents : {"N", "Y"}) {
        SCOPED_TRACE(agents);
        SysParam(u"YF_DMCFSFXSDBRXX"_s, QString::fromLatin1(agents));
        auto* form = Open<TfrmYF_ZYDMCFFY>();
        const bool shown = QLatin1String(agents) == QLatin1String("Y");
        const struct
        {
            const char16_t* caption;
            bool visible;
        } captions[]
            = {{u"费别", false}, {u"预交金余额", false}, {u"代办人", shown}, {u"代办人身份证", shown}, {u"姓名", true}};
        for (const auto& c : captions) {
            SCOPED_TRACE(QString::fromUtf16(c.caption).toStdString());
            QLabel* label = nullptr;
            for (QLabel* l : form->findChildren<QLabel*>())
                if (l->text() == QString::fromUtf16(c.caption))
                    label = l;
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->isVisible(), c.visible);
        }
        form->CloseForm();
    }
}

TEST_F(NarcoticInpatient, EachActivationShowsTheEntryHint)
{
    auto* form = Open<TfrmYF_ZYDMCFFY>();
    QStringList commands;
    host.commandReceiver = [&commands](const QString& command) { commands << command; };
    HostContext = host.Context();
    for (int activation = 0; activation < 2; ++activation) {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(form, &activate);
    }
    host.commandReceiver = nullptr;
    HostContext = host.Context();
    EXPECT_EQ(
        commands, QStringList(2, u"SHOWMODULEHINT@请输入复核人，厂家、批号、空瓶信息  Alt+2,Alt+3可切换输入位置"_s));
}

// Enter leads from the reviewer to the maker of the lines, at site format "24" through the identity number
// and the narcotic prescription number first.
TEST_F(NarcoticInpatient, EnterLeadsFromTheReviewerToTheLinesMaker)
{
    const struct
    {
        const char* site;
        QStringList path; // the places Enter passes after the reviewer
    } cases[] = {
        {"0", {u"DBGridEh1"_s}},
        {"24", {u"EditSFZBH"_s, u"Editdmcfbh"_s, u"DBGridEh1"_s}},
    };
    Add({.no = u"ZF3121"_s, .stay = 70002, .kind = u"1"_s});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        SysParam(u"YF_ZJKFDDDYGS"_s, QString::fromLatin1(c.site));
        auto* form = ByInpatientNo(u"ZY000002"_s);
        ASSERT_TRUE(Goto(form, u"ZF3121"_s));
        form->IEdtFHR->setFocus();
        QStringList passed;
        for (int step = 0; step < c.path.size(); ++step) {
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr);
            Press(at, Qt::Key_Return);
            passed << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        EXPECT_EQ(passed, c.path);
        EXPECT_EQ(form->DBGridEh1->Col(), form->DBGridEh1->ColumnIndexOfField(u"YPSCCJ"_s));
        form->close();
    }
}

// On the lines Space opens the maker lookup over its cell, a chosen maker goes into the line and Enter goes on
// to the batch; the keys that would add, remove or leave the lines are kept.
TEST_F(NarcoticInpatient, SpacePicksTheMakerAndTheLinesKeepTheirKeys)
{
    Add({.no = u"ZF3111"_s, .stay = 70002, .kind = u"1"_s});
    Line(u"ZF3111"_s);
    auto* form = ByInpatientNo(u"ZY000002"_s);
    ASSERT_TRUE(Goto(form, u"ZF3111"_s));
    TDBGridEh* lines = form->DBGridEh1;
    Query& q = *form->QueryCFMX;
    ASSERT_EQ(q.RecordCount(), 2);
    auto* maker = form->findChild<TInputEditBDE*>(u"IEdtCJ"_s);
    ASSERT_NE(maker, nullptr);
    const int makerColumn = lines->ColumnIndexOfField(u"YPSCCJ"_s);
    lines->setFocus();
    lines->SetCol(0);
    Press(lines, Qt::Key_Space, Qt::NoModifier, u" "_s);
    EXPECT_FALSE(maker->isVisible()) << "a space elsewhere opens nothing";
    lines->SetCol(makerColumn);
    Press(lines, Qt::Key_Space, Qt::NoModifier, u" "_s);
    ASSERT_TRUE(maker->isVisible());
    maker->setText(u"东北制药"_s);
    maker->ResultValues = {u"东北制药"_s, u"7"_s, u"DBZY"_s, u"DBZY"_s};
    Press(maker, Qt::Key_Return);
    EXPECT_FALSE(maker->isVisible());
    EXPECT_EQ(q.FieldByName(u"YPSCCJ"_s).AsString(), u"东北制药"_s);
    EXPECT_EQ(lines->Col(), lines->ColumnIndexOfField(u"YPSCPH"_s));
    // Nothing chosen: the line keeps its maker.
    lines->SetCol(makerColumn);
    Press(lines, Qt::Key_Space, Qt::NoModifier, u" "_s);
    maker->setText(u"乱输"_s);
    Press(maker, Qt::Key_Return);
    EXPECT_EQ(q.FieldByName(u"YPSCCJ"_s).AsString(), u"东北制药"_s);

    // Enter from the last entry of a line goes to the maker of the next one.
    lines->SetCol(lines->ColumnIndexOfField(u"HSKPPH"_s));
    const int firstLine = q.RecNo();
    Press(lines, Qt::Key_Return);
    EXPECT_EQ(q.RecNo(), firstLine + 1);
    EXPECT_EQ(lines->Col(), makerColumn);

    const struct
    {
        const char* key;
        int code;
        Qt::KeyboardModifiers modifiers;
    } kept[] = {
        {"Insert", Qt::Key_Insert, Qt::NoModifier},
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier},
        {"Tab", Qt::Key_Tab, Qt::NoModifier},
        {"Down", Qt::Key_Down, Qt::NoModifier},
    };
    for (const auto& k : kept) {
        SCOPED_TRACE(k.key);
        lines->setFocus();
        q.Last();
        lines->SetCol(lines->ColumnCount() - 1);
        Press(lines, k.code, k.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), lines);
        EXPECT_EQ(q.RecordCount(), 2);
        EXPECT_EQ(q.RecNo(), 2);
    }
    EXPECT_EQ(Scalar(u"select count(*) from YF_ZYCFMX where CFLSH0 = 'ZF3111'"_sql), u"2"_s);
}

} // namespace
