// The narcotic and special-drug cards: a card applied for with its limits, the rules it is saved under, its
// approvals and cancellation each behind the state it starts from, and the edits a tree click never drops.
#include "DataGrid.h"
#include "InpatientDispensingSuite.h"
#include "TreeView.h"
#include "UnitYF_BRYPGL.h"
#include "ufrmCommonZYBRCX.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

class NarcoticCardsWindow : public InpatientDispensingSuite
{
public:
    static QString Day(int offset) { return QDate::currentDate().addDays(offset).toString(u"yyyyMMdd"_s); }

    // A card of the test's own, committed, with one injection line.
    void Card(int id, const QString& patient, const QString& kind, const QString& number, const QString& state,
        int endOffset = 20)
    {
        testDb->Exec(u"insert into YF_BRYPGL (BRYPID, KFBMBH, BRID00, BRXM00, KPBZ00, MZKH00, KPZT00, KSRQ00, JSRQ00,"
                     " BKYGBH) values (:ID, 402, :BRID, '测试', :KIND, nullif(:NO, ''), :STATE, :KS, :JS, 1011)"_sql,
            {{u"ID"_s, id}, {u"BRID"_s, patient}, {u"KIND"_s, kind}, {u"NO"_s, number}, {u"STATE"_s, state},
                {u"KS"_s, Day(-30)}, {u"JS"_s, Day(endOffset)}});
        testDb->Exec(
            u"insert into YF_BRTDYP (TDYPID, BRYPID, YPLB00, YPNM00, MAXZL0) values (:ID, :ID, '2', -2, 5)"_sql,
            {{u"ID"_s, id}});
    }
    QString CardColumn(const QString& id, const QString& column) const
    {
        return Scalar(u"select to_char("_sql + Sql::PlainName(column) + u") from YF_BRYPGL where BRYPID = :ID"_sql,
            {{u"ID"_s, id}});
    }
    // 杨三's cards made by the window (the test's own are numbered from 9380).
    QString NewCardsOfYangSan() const
    {
        return Scalar(u"select string_agg(to_char(BRYPID), ',') from YF_BRYPGL where BRID00 = 50003"
                      " and BRYPID not between 9380 and 9399"_sql);
    }
    void ForgetCardsOfYangSan() const { testDb->Exec(u"delete from YF_BRYPGL where BRID00 = 50003"_sql); }

    TFrmYF_BRYPGL* Window() { return Open<TFrmYF_BRYPGL>(); }
    // 增加(&A) for 杨三 as an outpatient (no stay).
    void StartCard(TFrmYF_BRYPGL* form, const QString& stay = {})
    {
        form->PatientNo = stay.isEmpty() ? u"50003"_s : QString();
        form->StayId = stay;
        form->ClearPatientFields();
        form->LoadPatient();
        form->InsertClick();
    }
    // The current line: its scope caption, drug, total and days.
    static void SetLine(
        TFrmYF_BRYPGL* form, const QString& scope, const QString& drug, const QString& total, const QString& days)
    {
        Query* q = form->QueryBRTDYP;
        q->Edit();
        q->FieldByName(u"LBMC00"_s).SetAsString(scope);
        q->FieldByName(u"YPNM00"_s).SetAsString(drug);
        q->FieldByName(u"YPMC00"_s).SetAsString(drug.isEmpty() ? QString() : u"测注射液"_s);
        q->FieldByName(u"MAXZL0"_s).SetAsString(total);
        q->FieldByName(u"MAXTS0"_s).SetAsString(days);
        q->Post();
    }
    static void AddLine(
        TFrmYF_BRYPGL* form, const QString& scope, const QString& drug, const QString& total, const QString& days)
    {
        form->AddLineClick();
        SetLine(form, scope, drug, total, days);
    }
};

// A narcotic card entered for 杨三 is saved applied with its entry operator, the database's date and time and
// its lines, each line valid until the card's end.
TEST_F(NarcoticCardsWindow, ANewCardIsSavedAppliedWithItsLines)
{
    auto* form = Window();
    StartCard(form);
    EXPECT_EQ(form->CardEditMode, 1);
    EXPECT_EQ(form->cxDBTxtDt_SQLBMC->currentText(), u"有麻醉卡"_s);
    EXPECT_EQ(form->deJSRQ00->date(), QDate::currentDate().addDays(7));
    form->edtMZKH00->setText(u"T-MZK01"_s);
    form->edtBRSFZH->clear();
    SetLine(form, u"针剂"_s, {}, u"20"_s, {});
    AddLine(form, u"药品"_s, u"96331"_s, {}, u"5"_s);
    prompter.Reset();
    ASSERT_TRUE(form->SaveClick()) << Shown().join(u'\n').toStdString();
    EXPECT_EQ(form->CardEditMode, 0);
    const QString id = NewCardsOfYangSan();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(Scalar(u"select KPZT00 || '/' || KPBZ00 || '/' || MZKH00 || '/' || BKYGBH || '/' || BKRQ00 || '/' ||"
                     " BKSJ00 || '/' || MZZYBZ || '/' || KFBMBH from YF_BRYPGL where BRYPID = :ID"_sql,
                  {{u"ID"_s, id}}),
        u"0/1/T-MZK01/1011/"_s + Day(0) + u"/10:20:30/0/402"_s);
    EXPECT_EQ(Scalar(u"select string_agg(YPLB00 || ':' || YPNM00 || ':' || ZHZXRQ, ',' order by YPLB00)"
                     " from YF_BRTDYP where BRYPID = :ID"_sql,
                  {{u"ID"_s, id}}),
        u"0:96331:"_s + Day(7) + u",2:-2:"_s + Day(7));
    // The card is listed under "已申请" and is the current one.
    EXPECT_EQ(form->CurrentCardId(), id);
    EXPECT_EQ(form->TBtnCancel->text(), u"删除"_s);
}

// The rules a card is saved under: its number unique among narcotic cards even cancelled ones, no other
// valid narcotic card of the patient from the start date on, each drug and category once, a named drug with
// a total or days; a special-drug card without a number is checked for none of the card rules.
TEST_F(NarcoticCardsWindow, ACardIsSavedOnlyUnderTheRules)
{
    struct Case
    {
        const char* name;
        std::function<void(NarcoticCardsWindow*)> before;
        QString category;
        QString number;
        QList<QStringList> lines; // scope, drug, total, days
        const char16_t* message; // "" when saved
    };
    const QList<Case> cases {
        {"a number a cancelled card of another patient holds",
            [](NarcoticCardsWindow* t) { t->Card(9381, u"50004"_s, u"1"_s, u"T-DUP"_s, u"2"_s); }, u"有麻醉卡"_s,
            u"T-DUP"_s, {{u"针剂"_s, {}, u"5"_s, {}}}, u"麻醉卡号重复，请重新录入"},
        {"a valid card ending on the start date",
            [](NarcoticCardsWindow* t) { t->Card(9382, u"50003"_s, u"1"_s, u"T-OLD"_s, u"1"_s, 0); }, u"有麻醉卡"_s,
            u"T-NEW1"_s, {{u"针剂"_s, {}, u"5"_s, {}}}, u"该病人还存在有效的麻醉卡,卡号= T-OLD"},
        {"a valid card ending the day before",
            [](NarcoticCardsWindow* t) { t->Card(9383, u"50003"_s, u"1"_s, u"T-OLD2"_s, u"1"_s, -1); }, u"有麻醉卡"_s,
            u"T-NEW2"_s, {{u"针剂"_s, {}, u"5"_s, {}}}, u""},
        {"a cancelled card still running",
            [](NarcoticCardsWindow* t) { t->Card(9384, u"50003"_s, u"1"_s, u"T-OLD3"_s, u"2"_s, 10); }, u"有麻醉卡"_s,
            u"T-NEW3"_s, {{u"针剂"_s, {}, u"5"_s, {}}}, u""},
        {"a special-drug card without a number beside a valid card",
            [](NarcoticCardsWindow* t) { t->Card(9385, u"50003"_s, u"1"_s, u"T-OLD4"_s, u"1"_s, 10); }, u"特定药品"_s,
            {}, {{u"药品"_s, u"96331"_s, u"3"_s, {}}}, u""},
        {"a narcotic card without a number", {}, u"有麻醉卡"_s, {}, {{u"针剂"_s, {}, u"5"_s, {}}},
            u"麻醉卡号不能为空!"},
        {"two injection lines", {}, u"有麻醉卡"_s, u"T-NEW5"_s,
            {{u"针剂"_s, {}, u"5"_s, {}}, {u"针剂"_s, {}, u"6"_s, {}}}, u"针剂 \"重复输入!"},
        {"a named drug without total or days", {}, u"特定药品"_s, {}, {{u"药品"_s, u"96331"_s, u"0"_s, {}}},
            u"最大总量和最大天数不能同时为空!"},
        {"a named drug with days", {}, u"特定药品"_s, {}, {{u"药品"_s, u"96331"_s, u"0"_s, u"5"_s}}, u""},
        {"a named drug without its name", {}, u"特定药品"_s, {}, {{u"药品"_s, {}, u"3"_s, {}}}, u"药品名称不能为空!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetCardsOfYangSan();
        testDb->Exec(u"delete from YF_BRYPGL where BRYPID between 9380 and 9399"_sql);
        if (c.before)
            c.before(this);
        auto* form = Window();
        StartCard(form);
        form->cxDBTxtDt_SQLBMC->setCurrentText(c.category);
        form->edtMZKH00->setText(c.number);
        form->edtBRSFZH->clear();
        for (int i = 0; i < c.lines.size(); ++i) {
            const QStringList& l = c.lines.at(i);
            if (i == 0)
                SetLine(form, l.at(0), l.at(1), l.at(2), l.at(3));
            else
                AddLine(form, l.at(0), l.at(1), l.at(2), l.at(3));
        }
        prompter.Reset();
        const bool stored = form->SaveClick();
        const QString message = QString::fromUtf16(c.message);
        EXPECT_EQ(stored, message.isEmpty());
        EXPECT_EQ(Shown(), message.isEmpty() ? QStringList {} : QStringList {message});
        // A refused card stays in the window for another try and reaches no table.
        EXPECT_EQ(form->CardEditMode, stored ? 0 : 1);
        EXPECT_EQ(NewCardsOfYangSan().isEmpty(), !stored);
        form->close();
    }
}

// Approval, injection approval and cancellation, each only from the state it starts from and once; a card
// another workstation changed meanwhile is left alone; a deleted applied card takes its lines with it.
TEST_F(NarcoticCardsWindow, TheStateChangesAreGuardedByTheStateInTheDatabase)
{
    Card(9391, u"50003"_s, u"1"_s, u"T-S1"_s, u"0"_s);
    auto* form = Window();
    form->LoadCards(u"9391"_s);
    ASSERT_EQ(form->CurrentCardId(), u"9391"_s);
    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    form->ConfirmClick();
    EXPECT_EQ(Shown(), QStringList {u"确定要审核 测试 麻醉卡记录吗?"_s});
    EXPECT_EQ(
        CardColumn(u"9391"_s, u"KPZT00"_s) + CardColumn(u"9391"_s, u"SHYGBH"_s) + CardColumn(u"9391"_s, u"SHRQ00"_s),
        u"11011"_s + Day(0));
    EXPECT_EQ(form->TBtnCancel->text(), u"注销"_s);

    // Injection approval once; the second time it says so and changes nothing.
    prompter.Reset();
    form->InjectionApprovalClick();
    EXPECT_EQ(CardColumn(u"9391"_s, u"ZJSP00"_s), u"1011"_s);
    const QString approvedAt = CardColumn(u"9391"_s, u"ZJSPSJ"_s);
    EXPECT_EQ(approvedAt, Day(0) + u"10:20:30"_s);
    form->InjectionApprovalClick();
    EXPECT_EQ(Shown(), QStringList {u"针剂已审批过！"_s});

    // Approving again, with the card approved meanwhile, changes nothing.
    prompter.Reset();
    form->ConfirmClick();
    EXPECT_EQ(Shown(), QStringList {u"单据状态已发生变化！请“刷新”查看！"_s});

    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    form->CancelCardClick();
    EXPECT_EQ(CardColumn(u"9391"_s, u"KPZT00"_s) + CardColumn(u"9391"_s, u"XGR000"_s), u"21011"_s);

    // A cancelled card is listed under "已注销" and offers no state change.
    form->LoadCards(u"9391"_s);
    EXPECT_FALSE(form->TBtnCancel->isEnabled());
    EXPECT_FALSE(form->TBtnconfirm->isEnabled());

    // An applied card deleted: its limit lines go too.
    Card(9392, u"50003"_s, u"2"_s, {}, u"0"_s);
    form->LoadCards(u"9392"_s);
    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    form->CancelCardClick();
    EXPECT_EQ(Scalar(u"select count(*) from YF_BRYPGL where BRYPID = 9392"_sql), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YF_BRTDYP where BRYPID = 9392"_sql), u"0"_s);

    // Another workstation approved the applied card shown here: deleting it is refused.
    Card(9393, u"50003"_s, u"2"_s, {}, u"0"_s);
    form->LoadCards(u"9393"_s);
    testDb->Exec(u"update YF_BRYPGL set KPZT00 = '1' where BRYPID = 9393"_sql);
    prompter.Reset();
    form->CancelCardClick();
    EXPECT_EQ(Shown(), QStringList {u"单据状态已发生变化！请“刷新”查看！"_s});
    EXPECT_EQ(CardColumn(u"9393"_s, u"KPZT00"_s), u"1"_s);
    // Nor can it be modified any more.
    prompter.Reset();
    form->ModifyClick();
    EXPECT_EQ(Shown(), QStringList {u"非申请状态,不允许修改！请确认"_s});
    EXPECT_EQ(form->CardEditMode, 0);
}

// Adding for a discharged inpatient is refused and the window goes back to browsing; an inpatient's card
// runs thirty days as a special-drug card.
TEST_F(NarcoticCardsWindow, AnInpatientCardAndADischargedInpatient)
{
    auto* form = Window();
    prompter.Reset();
    StartCard(form, u"70003"_s);
    EXPECT_EQ(Shown(), QStringList {u"当前住院信息状态为已出院，无法增加麻醉或者特殊药品，请重新选择病人。"_s});
    EXPECT_EQ(form->CardEditMode, 0);

    prompter.Reset();
    StartCard(form, u"70002"_s);
    EXPECT_EQ(Shown(), QStringList {});
    EXPECT_EQ(form->CardEditMode, 1);
    EXPECT_EQ(form->PatientNo, u"50004"_s);
    EXPECT_EQ(form->cxDBTxtDt_SQLBMC->currentText(), u"特定药品"_s);
    EXPECT_EQ(form->deJSRQ00->date(), QDate::currentDate().addDays(30));
    EXPECT_EQ(form->edtSQYSZW->text(), u"郑医生"_s);
    EXPECT_EQ(form->edtRYCWH0->text(), u"W01床"_s);
}

// 住院病人 opens the chooser on the demo hospital's patients in hospital; the one chosen fills the window.
TEST_F(NarcoticCardsWindow, TheInpatientChooserListsTheHospitalsPatientsAndTheChosenOneIsLoaded)
{
    auto* form = Window();
    QStringList listed;
    QString top;
    auto* poll = new QTimer(form);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* chooser = qobject_cast<TfrmCommonZYBRCX*>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isVisible())
            return;
        poll->stop();
        if (chooser->cxTreeViewBQKSDZ->topLevelItemCount() > 0)
            top = chooser->cxTreeViewBQKSDZ->topLevelItem(0)->text(0);
        Query* q = chooser->qryZYBR;
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            listed << q->AsStringAt(r, q->FieldIndex(u"ZYH000"_s));
        if (q->Locate(u"ZYH000"_s, QVariantList {u"ZY000002"_s}))
            chooser->btnConfirm->click();
        else
            chooser->btnExit->click();
    });
    poll->start();
    form->btnZYBR->click();
    EXPECT_EQ(top, u"全院"_s);
    EXPECT_TRUE(listed.contains(u"ZY000001"_s)) << listed.join(u',').toStdString();
    EXPECT_TRUE(listed.contains(u"ZY000002"_s)) << listed.join(u',').toStdString();
    EXPECT_EQ(form->StayId, u"70002"_s);
    EXPECT_EQ(form->edtBRXM00->text(), u"黄四"_s);
}

// A click on the tree while a card is edited asks first: Yes saves the card, No drops the edits.
TEST_F(NarcoticCardsWindow, ATreeClickWhileEditingAsksToSave)
{
    Card(9395, u"50004"_s, u"2"_s, {}, u"0"_s);
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save);
        ForgetCardsOfYangSan();
        auto* form = Window();
        form->LoadCards();
        StartCard(form);
        form->cxDBTxtDt_SQLBMC->setCurrentText(u"特定药品"_s);
        form->edtBRSFZH->clear();
        SetLine(form, u"药品"_s, u"96331"_s, u"3"_s, {});
        TTreeNode* other = form->cxTVMZK->FindNode([](TTreeNode* n) {
            const TMZKInfo* info = n->DataAs<TMZKInfo>();
            return info && info->BRYPID == u"9395"_s;
        });
        ASSERT_NE(other, nullptr);
        prompter.Reset();
        prompter.PushButton(save ? PromptButton::Yes : PromptButton::No);
        form->TreeClick(other);
        EXPECT_EQ(Shown(), QStringList {u"数据正在编辑中，是否保存？"_s});
        EXPECT_EQ(NewCardsOfYangSan().isEmpty(), !save);
        EXPECT_EQ(form->CardEditMode, 0);
        // The clicked card is shown.
        EXPECT_EQ(form->CurrentCardId(), u"9395"_s);
        form->close();
    }
}

// Leaving the category on "有麻醉卡" warns of the patient's other valid narcotic card; leaving the start
// date puts the end three months later.
TEST_F(NarcoticCardsWindow, LeavingTheCategoryAndTheStartDate)
{
    // Only the test's own card is valid, whichever tests ran before on the suite's database.
    ForgetCardsOfYangSan();
    Card(9396, u"50003"_s, u"1"_s, u"T-CL"_s, u"1"_s, 10);
    struct Case
    {
        QString category;
        QStringList shown;
    };
    const Case cases[] = {
        {u"有麻醉卡"_s, {u"该病人还存在有效的麻醉卡,卡号= T-CL"_s}},
        {u"特定药品"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category.toStdString());
        auto* form = Window();
        StartCard(form);
        form->cxDBTxtDt_SQLBMC->setCurrentText(c.category);
        prompter.Reset();
        form->CategoryLeft();
        EXPECT_EQ(Shown(), c.shown);
        form->deKSRQ00->setDate(QDate(2026, 1, 31));
        form->StartDateLeft();
        EXPECT_EQ(form->deJSRQ00->date(), QDate(2026, 4, 30));
        form->close();
    }
}

// Enter while a card is edited: through the card's fields, from 诊断名称 to the limits; in the limits past a
// category line's drug and from the last column onto a new line; the category "特定药品" goes to a new drug line.
TEST_F(NarcoticCardsWindow, EnterWalksTheCardAndItsLimits)
{
    auto* form = Window();
    StartCard(form);
    form->activateWindow();
    QApplication::setActiveWindow(form);
    const auto enter = [form](QWidget* at) {
        at->setFocus();
        int key = Qt::Key_Return;
        form->FormKeyDown(key, Qt::NoModifier);
        EXPECT_EQ(key, 0) << at->objectName().toStdString();
        return QApplication::focusWidget();
    };
    EXPECT_EQ(enter(form->cxDBTxtDt_SQLBMC), form->edtMZKH00);
    EXPECT_EQ(enter(form->edtMZKH00), form->edtSQYSZW);
    EXPECT_EQ(enter(form->deJSRQ00), form->edtZDMC00);
    EXPECT_EQ(enter(form->edtDBRSFZ), form->edtDBRXM0);

    TDBGridEh* limits = form->cxDB_BRTDYP;
    const auto field = [limits] { return limits->Column(limits->Col())->FieldName(); };
    EXPECT_EQ(enter(form->edtZDMC00), limits);
    EXPECT_EQ(field(), u"LBMC00"_s);
    // A category line goes past its drug and strength; a drug line stops at the drug.
    SetLine(form, u"针剂"_s, {}, u"20"_s, {});
    limits->SetCol(0);
    enter(limits);
    EXPECT_EQ(field(), u"MAXJL0"_s);
    SetLine(form, u"药品"_s, u"96331"_s, {}, u"5"_s);
    limits->SetCol(0);
    enter(limits);
    EXPECT_EQ(field(), u"YPMC00"_s);
    // From the last column onto a new line's scope.
    const int lines = form->QueryBRTDYP->RecordCount();
    limits->SetCol(limits->ColumnIndexOfField(u"SPH000"_s));
    enter(limits);
    EXPECT_EQ(form->QueryBRTDYP->RecordCount(), lines + 1);
    EXPECT_EQ(field(), u"LBMC00"_s);

    form->cxDBTxtDt_SQLBMC->setCurrentText(u"特定药品"_s);
    EXPECT_EQ(enter(form->cxDBTxtDt_SQLBMC), limits);
    EXPECT_EQ(form->QueryBRTDYP->RecordCount(), lines + 2);
    EXPECT_EQ(form->QueryBRTDYP->FieldByName(u"LBMC00"_s).AsString(), u"药品"_s);
    EXPECT_EQ(field(), u"YPMC00"_s);

    // The last cell typed into and Enter pressed in it, as a person does: the text stays on its line and Enter
    // goes on as on the grid, onto a new line's scope.
    const int typedAt = form->QueryBRTDYP->RecNo();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(); // nothing left to move the focus once the cell is typed into
    limits->setFocus();
    limits->SetCol(limits->ColumnIndexOfField(u"SPH000"_s));
    QKeyEvent seven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, u"7"_s);
    QApplication::sendEvent(limits, &seven);
    QCoreApplication::processEvents();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, limits);
    ASSERT_TRUE(limits->isAncestorOf(editor));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QApplication::sendEvent(editor, &press);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(form->QueryBRTDYP->RecordCount(), lines + 3);
    EXPECT_EQ(field(), u"LBMC00"_s);
    form->QueryBRTDYP->SetRecNo(typedAt);
    EXPECT_EQ(form->QueryBRTDYP->FieldByName(u"SPH000"_s).AsString(), u"7"_s);
}

} // namespace
