// Losses: registration with its checks and F5, the review that confirms a loss by its state (booked by the
// database on that change, as the stock-out review books it), and two workstations confirming one loss.
#include "HostRun.h"
#include "InputEditBDE.h"
#include "StockFixture.h"
#include "StockOutFixture.h"
#include "UnitYF_YPBSDJ.h"
#include "UnitYF_YPBSQR.h"
#include "UnitYF_YPRK.h"
#include "UserMaskEdit.h"
#include "uHostParams.h"
#include "uLosses.h"
#include "uPrintCanvas.h"

#include <QComboBox>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

// The print code receives ownership of its canvas through a unique_ptr and may destroy it, so it
// is handed this forwarder instead. Each call goes on to the recording canvas held by reference,
// whose rows can still be read after printing. That canvas must outlive the forwarder.
struct CanvasCopy : TPrintCanvas
{
    explicit CanvasCopy(TRecordingPrintCanvas& c)
        : to(c)
    { }
    bool BeginDoc() override { return to.BeginDoc(); }
    void NewPage() override { to.NewPage(); }
    void EndDoc() override { to.EndDoc(); }
    bool Aborted() const override { return to.Aborted(); }
    int Resolution() const override { return to.Resolution(); }
    int PageHeight() const override { return to.PageHeight(); }
    TCanvasFont Font() const override { return to.Font(); }
    void SetFont(const TCanvasFont& font) override { to.SetFont(font); }
    int TextHeight(const QString& text) const override { return to.TextHeight(text); }
    void TextRect(const QRect& clip, int x, int y, const QString& text) override { to.TextRect(clip, x, y, text); }
    void FrameRect(const QRect& rect) override { to.FrameRect(rect); }
    TRecordingPrintCanvas& to;
};

// Fixture for the registration window. Amoxicillin fills the current document with one line by the
// same steps as a user's choice, and the cases then save, cancel or disturb the document.
class LossEntry : public StockOutSuite
{
protected:
    void TearDown() override
    {
        delete form;
        StockOutSuite::TearDown();
    }

public:
    // Overwrites form without deleting what it pointed to, so a case that opens a second window
    // deletes the first one itself.
    void Open()
    {
        form = CreateForm<TfrmYF_YPBSDJ>();
        form->show();
        QCoreApplication::processEvents();
    }
    QString Line(const QString& field) const { return form->QueryYPBSMX->FieldByName(field).AsString(); }
    // 阿莫西林胶囊 (trade name 阿莫仙) chosen by variety: a 盒 of 24 at 12.00, bought at 10.00.
    // With batch stock control the batch lookup serves: batch A2401 (store batch 1).
    void Amoxicillin(const QString& quantity, const QString& reason = u"破损"_s)
    {
        // The setting decides which lookup is filled, so it must be set before this call. The
        // values are positional: the fifth is the batch, empty without batch control, and the
        // batch lookup carries the store batch as an additional last value.
        if (GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s) == u"N"_s) {
            form->IEdtYPMC->ResultValues = {u"阿莫西林胶囊"_s, u"0.25g*24粒"_s, u"X0001"_s, u"AMXLJN"_s, {}, u"1001"_s,
                u"盒"_s, u"24"_s, u"12.00"_s, u"1"_s, u"24"_s, u"10.00"_s, u"501"_s, u"20"_s, u"阿莫仙"_s};
            form->IEdtYPMC->show();
        } else {
            form->IEdtYPMC1->ResultValues
                = {u"阿莫西林胶囊"_s, u"0.25g*24粒"_s, u"X0001"_s, u"AMXLJN"_s, u"A2401"_s, u"1001"_s, u"盒"_s, u"24"_s,
                    u"12.00"_s, u"1"_s, u"24"_s, u"10.00"_s, u"501"_s, u"480"_s, u"阿莫仙"_s, u"1"_s};
            form->IEdtYPMC1->show();
        }
        form->ApplyChosenDrug();
        form->CmbBSYY->setCurrentText(reason);
        form->CmbBSYY->show();
        // Called directly, because setCurrentText moves no focus and so does not count as leaving
        // the list.
        form->ReasonListLeft();
        form->QueryYPBSMX->FieldByName(u"CKSL00"_s).SetAsString(quantity);
        // Ends the edit of the line, so that the quantity stands in the row before a caller saves.
        form->QueryYPBSMX->Post();
    }
    // Counts loss headers in every state, so an unchanged count shows that no new loss was stored.
    int Losses() const { return Scalar(u"select count(*) from YF_YPCKD0 where CKLXBH = '04'"_sql).toInt(); }
    void Load(const QString& no)
    {
        form->UMEdtBSDH->setText(no);
        form->LoadDocument();
    }

    TfrmYF_YPBSDJ* form = nullptr;
};

TEST_F(LossEntry, ALossOfOneBoxIsAnEnteredLossToTheLossReceiverSeenFromAnotherConnection)
{
    Open();
    form->TBtnAddClick();
    ASSERT_EQ(form->Mode(), 1);
    Amoxicillin(u"1"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(form->Mode(), 0);
    ASSERT_EQ(form->QueryYPBSMX->RecordCount(), 1);
    // The amount is 1 x 12.00 = 12, and the difference between retail and purchase price is 1 x
    // (12.00 - 10.00) = 2.
    EXPECT_EQ(Line(u"C_CKJE"_s).toDouble(), 12.0);
    EXPECT_EQ(Line(u"C_JXCJ"_s).toDouble(), 2.0);
    const QString no = form->LoadedNumber();
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(form->UMEdtBSDH->text(), no);

    // Committed: another workstation sees header and line.
    std::unique_ptr<Database> other = testDb->Connect();
    // A second connection sees only committed rows, so a save left in an open transaction would
    // give no record here. The join returns one row for each line, so the count of 1 also proves
    // that there is a single line.
    Query seen(u"select D.CKLXBH||' '||D.CKBMBH||' '||D.CKZT00||' '||D.YFBMBH||' '||D.CZY000||' '||X.YPNM00||' '||"
               u"X.CKDW00||' '||X.ZHL000||' '||X.CKSL00||' '||X.LSDJ00||' '||X.GJDJ00||' '||X.BZ0000||' '||X.CXBZ00 R"
               u" from YF_YPCKD0 D join YF_YPCKMX X on X.CKDH00 = D.CKDH00 where D.CKDH00 = :N"_sql,
        other.get());
    seen.ParamByName(u"N"_s).SetAsString(no);
    seen.Open();
    ASSERT_EQ(seen.RecordCount(), 1);
    EXPECT_EQ(seen.FieldByName(u"R"_s).AsString(), u"04 88888 0 401 1001 1001 盒 24 1 12.00 10.00 破损 Z"_s);
}

TEST_F(LossEntry, F5CyclesTheUnitsRewritingFactorAndBothPricesAndKeepsTheQuantity)
{
    // The counter outlives a window. Without the reset, a unit switch made by an earlier case
    // would shift the order expected below.
    StoreUnitKindCounter() = 0;
    Open();
    form->TBtnAddClick();
    Amoxicillin(u"5"_s);
    const struct
    {
        QString unit;
        double factor, retail, buy;
    } steps[] = {
        // inpatient 粒, stock 盒, dose 粒, outpatient 盒: prices per the unit, 4 decimals.
        {u"粒"_s, 1, 0.5, 0.4167},
        {u"盒"_s, 24, 12, 10},
        {u"粒"_s, 1, 0.5, 0.4167},
        {u"盒"_s, 24, 12, 10},
    };
    // Per tablet the prices are 12.00 / 24 = 0.5 and 10.00 / 24 = 0.4167 rounded. Going back to
    // the box must give exactly 10; multiplying the rounded price would give 0.4167 x 24 =
    // 10.0008, so rounding must not build up over the switches.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.unit.toStdString());
        form->SwitchLineUnit();
        EXPECT_EQ(Line(u"CKDW00"_s), s.unit);
        EXPECT_DOUBLE_EQ(Line(u"ZHL000"_s).toDouble(), s.factor);
        EXPECT_DOUBLE_EQ(Line(u"LSDJ00"_s).toDouble(), s.retail);
        EXPECT_DOUBLE_EQ(Line(u"GJDJ00"_s).toDouble(), s.buy);
        EXPECT_EQ(Line(u"CKSL00"_s), u"5"_s);
    }
    // 5 粒 at 0.50 after a switch to the tablet.
    form->SwitchLineUnit();
    // Four switches ran through all the unit kinds, so the fifth starts again at the tablet: 5 x
    // 0.5 = 2.5.
    EXPECT_EQ(Line(u"C_CKJE"_s).toDouble(), 2.5);
}

TEST_F(LossEntry, RefusedLinesWriteNothingAndKeepTheDocumentOpen)
{
    // The same quantity of 999 is refused with different words under each setting: by drug without
    // batch control, and by drug and batch with it.
    const struct
    {
        QString batchControl, quantity, message;
    } cases[] = {
        {u"N"_s, {}, u"数量不能为空!"_s},
        {u"N"_s, u"999"_s, u"阿莫仙库存不足无法出库"_s},
        // The range is answered although no stock could cover it.
        {u"N"_s, u"1000000000"_s, u"数量超过有效范围[0..999999999]!"_s},
        {u"Y"_s, u"999"_s, u"阿莫仙 [A2401] 批次库存不足无法出库"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.batchControl + u' ' + c.quantity).toStdString());
        // Set before the window is opened and before Amoxicillin reads it to choose the lookup.
        SysParam(u"YF_SFDLSJGL"_s, c.batchControl);
        prompter.Reset();
        delete form;
        Open();
        const int before = Losses();
        form->TBtnAddClick();
        Amoxicillin(c.quantity);
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {c.message});
        EXPECT_EQ(form->Mode(), 1);
        EXPECT_EQ(Losses(), before);
        // The refused line stays in the window, so the user can correct it instead of entering it
        // again.
        EXPECT_EQ(form->QueryYPBSMX->RecordCount(), 1);
        // Leaves the entry mode before the next pass deletes the window.
        form->TBtnCancelClick();
    }
}

TEST_F(LossEntry, ANewLossWithoutADrugStoresNothing)
{
    Open();
    const int before = Losses();
    form->TBtnAddClick();
    form->TBtnSaveClick();
    // Saving an empty document is not refused with a message: the window quietly goes back to mode
    // 0 and has no number.
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(form->Mode(), 0);
    EXPECT_TRUE(form->UMEdtBSDH->text().isEmpty());
    EXPECT_EQ(Losses(), before);
}

TEST_F(LossEntry, OnlyAnEnteredLossOfThePharmacyLoadsAndAnotherNumberTypedAfterwardsIsRefused)
{
    // Each of the other numbers breaks one condition: 6900002 has type 01, 6900003 is already in
    // state 1, and 6999999 does not exist. All three get the same message.
    Document(u"CKT6900001"_s, u"04"_s, 88888, {{1}});
    Document(u"CKT6900002"_s, u"01"_s, 201, {{1}});
    Document(u"CKT6900003"_s, u"04"_s, 88888, {{1}}, u"1"_s);
    Open();
    for (const QString& no : {u"CKT6900002"_s, u"CKT6900003"_s, u"CKT6999999"_s}) {
        prompter.Reset();
        Load(no);
        EXPECT_EQ(Shown(), QStringList {u"该报损单不存在！"_s}) << no.toStdString();
        EXPECT_EQ(form->QueryYPBSMX->RecordCount(), 0);
    }
    prompter.Reset();
    Load(u"CKT6900001"_s);
    EXPECT_TRUE(Shown().isEmpty());
    ASSERT_EQ(form->QueryYPBSMX->RecordCount(), 1);

    // The number is replaced without Enter, so the edit names another document than the one whose
    // lines were loaded. The edit click must not open either of them.
    form->UMEdtBSDH->setText(u"CKT6900002"_s);
    form->TBtnEditClick();
    EXPECT_EQ(form->Mode(), 0);
    Load(u"CKT6900001"_s);
    form->UMEdtBSDH->setText(u"CKT6900002"_s);
    // Answers are queued for two boxes, so a deletion that did ask for consent would get it and
    // show up in the checks below.
    Answer({PromptButton::Ok, PromptButton::Yes});
    form->TBtnDeleteClick();
    // The log is not reset between the edit click and the delete click, so the last two entries
    // are the refusals of both, with no question between them.
    EXPECT_EQ(Shown().mid(Shown().size() - 2), (QStringList {u"该报损单不存在！"_s, u"该报损单不存在！"_s}));
    EXPECT_EQ(State(u"CKT6900001"_s), u"0"_s);
    EXPECT_EQ(State(u"CKT6900002"_s), u"0"_s);
}

TEST_F(LossEntry, AChangedLossKeepsItsNumberAndALossConfirmedMeanwhileIsNeitherChangedNorDeleted)
{
    Document(u"CKT6900011"_s, u"04"_s, 88888, {{1}, {2}});
    Open();
    Load(u"CKT6900011"_s);
    form->TBtnEditClick();
    ASSERT_EQ(form->Mode(), 2);
    form->QueryYPBSMX->First();
    form->QueryYPBSMX->Edit();
    form->QueryYPBSMX->FieldByName(u"CKSL00"_s).SetAsString(u"3"_s);
    form->QueryYPBSMX->Post();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // The lines started as 1 and 2. Only the first was edited, so the aggregate in line order
    // reads 3,2 under the unchanged number.
    EXPECT_EQ(Scalar(u"select string_agg(CKSL00::text, ',' order by YPCKPC) from YF_YPCKMX where CKDH00 = :N"_sql,
                  u"CKT6900011"_s),
        u"3,2"_s);

    prompter.Reset();
    form->TBtnEditClick();
    form->QueryYPBSMX->First();
    form->QueryYPBSMX->Edit();
    form->QueryYPBSMX->FieldByName(u"CKSL00"_s).SetAsString(u"1"_s);
    form->QueryYPBSMX->Post();
    // Another workstation confirms it meanwhile.
    ASSERT_EQ(ConfirmLoss(u"CKT6900011"_s, 401, 1002).Result, TStockOutOutcome::Done);
    // The confirmation above went past the window, which still holds the lines as they were when
    // editing began. The save has to notice the new state in the database.
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"所操作的出库单已经被确认,不能再次进行操作！"_s});
    // The refused save leaves the window in edit mode; the case has to cancel before it can try
    // the deletion.
    EXPECT_EQ(form->Mode(), 2);
    form->TBtnCancelClick();
    Answer({PromptButton::Yes});
    form->TBtnDeleteClick();
    EXPECT_EQ(Shown().last(), u"所操作的出库单已经被确认,不能再次进行操作！"_s);
    // Still 3,2: the typed 1 was not written, and the deletion did not remove the lines although
    // the question was answered with Yes.
    EXPECT_EQ(Scalar(u"select string_agg(CKSL00::text, ',' order by YPCKPC) from YF_YPCKMX where CKDH00 = :N"_sql,
                  u"CKT6900011"_s),
        u"3,2"_s);
}

TEST_F(LossEntry, NaNAndTheInfinitiesAreNoQuantityWhetherTypedOrFoundOnALine)
{
    Open();
    form->TBtnAddClick();
    Amoxicillin(u"1"_s);
    // The reference stays valid for the whole case, because the window is not opened again.
    Query& lines = *form->QueryYPBSMX;
    // The last value is an ordinary number in form, but it exceeds the largest double (about
    // 1.8e308) and so becomes infinity when converted.
    for (const QString& typed : {u"nan"_s, u"NaN"_s, u"inf"_s, u"-inf"_s, u"Infinity"_s, u"1e309"_s}) {
        SCOPED_TRACE(typed.toStdString());
        lines.Edit();
        // The refusal comes as an exception at the assignment, not at Post or at the save; without
        // one the case is marked as failed.
        try {
            lines.FieldByName(u"CKSL00"_s).SetAsString(typed);
            ADD_FAILURE() << "took it";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Message(), u"输入的数据非有效数字！"_s);
        }
        EXPECT_EQ(Line(u"CKSL00"_s), u"1"_s);
        // Closes the edit begun above, so that the next value starts from a posted line still
        // holding 1.
        lines.Post();
    }
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(Scalar(u"select string_agg(CKSL00::text, ',') from YF_YPCKMX where CKDH00 = :N"_sql,
                  form->UMEdtBSDH->text().trimmed()),
        u"1"_s);

    // A line that holds one already (written past the window) is refused by the range, as a number beyond it.
    Document(u"CKT6900091"_s, u"04"_s, 88888, {{1}});
    for (const QString& stored : {u"NaN"_s, u"Infinity"_s}) {
        SCOPED_TRACE(stored.toStdString());
        // Direct SQL avoids the check at the assignment. PostgreSQL's numeric can hold both
        // values, so a stored line really can contain them.
        testDb->Exec(
            u"update YF_YPCKMX set CKSL00 = cast(:Q as numeric) where CKDH00 = 'CKT6900091'"_sql, {{u"Q"_s, stored}});
        prompter.Reset();
        Load(u"CKT6900091"_s);
        form->TBtnEditClick();
        ASSERT_EQ(form->Mode(), 2);
        lines.Edit();
        // Another field is changed, so there is something to save while the quantity stays as
        // stored. The refusal then concerns the stored value, not a typed one.
        lines.FieldByName(u"BZ0000"_s).SetAsString(u"失效"_s);
        lines.Post();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {u"数量超过有效范围[0..999999999]!"_s});
        EXPECT_EQ(form->Mode(), 2);
        // The dash stands for a BZ0000 that is still null, so the changed reason was not written
        // either: the save is refused as a whole.
        EXPECT_EQ(Scalar(u"select CKSL00::text || ' ' || nvl(BZ0000, '-') from YF_YPCKMX where CKDH00 = :N"_sql,
                      u"CKT6900091"_s),
            stored + u" -"_s);
        form->TBtnCancelClick();
    }
}

// Fixture for the review window. Current chooses a row of the open list, the cases click the
// confirm button, and EndState sums up what the database then holds, so that two ways of
// confirming can be compared as one string.
class LossReview : public StockOutSuite
{
protected:
    void TearDown() override
    {
        delete form;
        // The target set by a case refers to a canvas local to that case. Clearing it keeps a
        // later case from printing to an object that is gone.
        SetPrintCanvasTarget({});
        StockOutSuite::TearDown();
    }

public:
    void Open()
    {
        form = CreateForm<TfrmYF_YPBSQR>();
        form->show();
        QCoreApplication::processEvents();
    }
    QStringList Listed() const
    {
        QStringList numbers;
        // Reads by row index, so the row chosen by Current is not moved by looking at the list.
        for (int r = 0; r < form->QueryYPCKD->RecordCount(); ++r)
            numbers << form->QueryYPCKD->AsStringAt(r, form->QueryYPCKD->FieldIndex(u"CKDH00"_s));
        return numbers;
    }
    // A failed ASSERT in a helper marks the case as failed but returns only from the helper.
    void Current(const QString& no) { ASSERT_TRUE(form->QueryYPCKD->Locate(u"CKDH00"_s, {no})); }
    // What a confirmation leaves: state, confirmer and the document's ledger rows.
    QString EndState(const QString& no) const
    {
        // Only the length of the confirmation date is taken, because the date itself depends on
        // the day of the run; 8 stands for a full yyyymmdd.
        return Scalar(
                   u"select CKZT00 || ' ' || QRR000 || ' ' || length(QRRQ00) from YF_YPCKD0 where CKDH00 = :N"_sql, no)
            + u" | "_s + Ledger(no);
    }

    TfrmYF_YPBSQR* form = nullptr;
};

TEST_F(LossReview, ConfirmingBooksTheLossAsTheStockOutReviewDoesAndPrintsTheLossReport)
{
    TRecordingPrintCanvas canvas;
    SetPrintCanvasTarget([&canvas]() -> std::unique_ptr<TPrintCanvas> { return std::make_unique<CanvasCopy>(canvas); });
    // 2 盒 and 5 板 of 12 粒.
    Document(u"CKT6900021"_s, u"04"_s, 88888, {{2}, {5, u"板"_s, 12, 6}});
    // A twin of the first document: one is confirmed by this window and the other by the stock-out
    // review, so their end states can be compared.
    Document(u"CKT6900022"_s, u"04"_s, 88888, {{2}, {5, u"板"_s, 12, 6}});
    Document(u"CKT6900023"_s, u"01"_s, 201, {{1}});
    const int drug = Stock(401, 1001);
    Open();
    EXPECT_EQ(Listed(), (QStringList {u"CKT6900021"_s, u"CKT6900022"_s}));
    Current(u"CKT6900021"_s);
    // One answer for each box in the order shown: Ok for the success message, then Yes to the
    // print question.
    Answer({PromptButton::Ok, PromptButton::Yes});
    form->TBtnConfirm->click();
    EXPECT_EQ(Shown(), (QStringList {u"确认成功!"_s, u"是否打印?"_s}));
    // CKSL00 x ZHL000 dose units: 2 x 24 + 5 x 12.
    EXPECT_EQ(Stock(401, 1001), drug - 108);
    // State 1, confirmer 1001, an eight-character date, and one ledger row for each line: 2 x 24 =
    // 48 and 5 x 12 = 60.
    EXPECT_EQ(EndState(u"CKT6900021"_s), u"1 1001 8 | C -48, C -60"_s);
    EXPECT_EQ(Listed(), QStringList {u"CKT6900022"_s});
    QStringList texts;
    for (const TCanvasRow& row : canvas.Rows())
        texts << row.texts;
    EXPECT_TRUE(texts.join(u'|').contains(u"药品报损单"_s)) << texts.join(u'|').toStdString();

    // The stock-out review's loss mode leaves the same end state.
    TStockOutConfirmSettings settings;
    settings.BatchStockControl = u"Y"_s;
    settings.OperatorNo = 1001;
    settings.DeptNo = 401;
    ASSERT_EQ(ConfirmStockOut(u"CKT6900022"_s, settings).Result, TStockOutOutcome::Done);
    EXPECT_EQ(EndState(u"CKT6900022"_s), EndState(u"CKT6900021"_s));
    // Both twins are booked now: 2 x 108 = 216.
    EXPECT_EQ(Stock(401, 1001), drug - 216);
}

TEST_F(LossReview, ShortStockIsAnErrorAndNothingIsBooked)
{
    const struct
    {
        QString no;
        double quantity;
        QString detail, words; // the words the box shows under "错误"
    } cases[] = {
        {u"CKT6900031"_s, 999, u"阿莫西林胶囊库存不足"_s, u"阿莫西林胶囊库存不足!"_s},
        // A negative loss passes the registration; its confirmation refuses it.
        {u"CKT6900032"_s, -1, u"出库数量必须大于0"_s, u"阿莫西林胶囊的出库数量必须大于0!"_s},
    };
    // The first line of each document could be booked by itself. The empty ledger below therefore
    // shows that a refused second line also takes back the first.
    for (const auto& c : cases)
        Document(c.no, u"04"_s, 88888, {{1}, {c.quantity}});
    const int drug = Stock(401, 1001);
    Open();
    QStringList sent;
    // Records the statements sent on the window's connection, so that a commit can be noticed even
    // if it left no visible change.
    connection->SetStatementObserver([&sent](const QString& sql) { sent << sql.trimmed(); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no.toStdString());
        prompter.Reset();
        sent.clear();
        Current(c.no);
        form->TBtnConfirm->click();
        // Nothing is committed and nothing is left open for the next window's commit.
        EXPECT_FALSE(sent.contains(u"Commit"_s)) << sent.join(u'\n').toStdString();
        EXPECT_FALSE(connection->InTransaction());
        ASSERT_EQ(Shown(), QStringList {u"错误\n"_s + c.words});
        // The detail keeps the text raised by the booking, while the box shows a sentence for the
        // user. For the negative quantity that sentence also names the drug, which the expected
        // detail text does not.
        EXPECT_TRUE(prompter.Log().front().request.detail.contains(c.detail))
            << prompter.Log().front().request.detail.toStdString();
        EXPECT_EQ(State(c.no), u"0"_s);
        EXPECT_EQ(Ledger(c.no), u""_s);
        EXPECT_TRUE(Listed().contains(c.no));
    }
    // The observer refers to the local list, so it is removed while that list still exists.
    connection->SetStatementObserver({});
    EXPECT_EQ(Stock(401, 1001), drug);
}

TEST_F(LossReview, ASecondConfirmationFromAStaleListChangesNothing)
{
    Document(u"CKT6900041"_s, u"04"_s, 88888, {{1}});
    const int drug = Stock(401, 1001);
    Open();
    Current(u"CKT6900041"_s);
    // Another workstation confirmed it first.
    ASSERT_EQ(ConfirmLoss(u"CKT6900041"_s, 401, 1002).Result, TStockOutOutcome::Done);
    // The list was read before the other confirmation and still shows the row, so the click acts
    // on outdated data.
    form->TBtnConfirm->click();
    EXPECT_EQ(Shown(), QStringList {u"所操作的出库单已经被确认,不能再次进行操作！"_s});
    // The first confirmer stays, the ledger has a single row and the stock falls once by 1 x 24:
    // the refused click overwrote nothing.
    EXPECT_EQ(Scalar(u"select QRR000 from YF_YPCKD0 where CKDH00 = :N"_sql, u"CKT6900041"_s), u"1002"_s);
    EXPECT_EQ(Ledger(u"CKT6900041"_s), u"C -24"_s);
    EXPECT_EQ(Stock(401, 1001), drug - 24);
    // The refused confirmation also refreshes the list, so the outdated row is gone.
    EXPECT_TRUE(Listed().isEmpty());

    // With nothing listed the confirmation does nothing.
    prompter.Reset();
    form->TBtnConfirm->click();
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(LossReview, TwoWorkstationsConfirmingOneLossAtOnceBookItOnce)
{
    // All in one batch, whatever earlier cases took from which batch: the booking is one ledger row.
    SetPharmacyStock(*testDb, 401, 1001, 4800);
    Document(u"CKT6900051"_s, u"04"_s, 88888, {{2}});
    const int drug = Stock(401, 1001);
    // Taken before the thread starts. The other side looks up this backend in pg_stat_activity to
    // see when it waits for a lock.
    const int modulePid = connection->BackendPid();

    // The stock-out review books it on another connection and holds its transaction open until this
    // workstation's confirmation waits for it.
    std::atomic<bool> booked {false};
    std::atomic<bool> waited {false};
    std::pair<QString, QString> audit;
    std::thread other([&] {
        // Transactions and their locks belong to a connection, so the competitor needs its own.
        std::unique_ptr<Database> db = testDb->Connect();
        StoredProc proc(u"SP_YF_YPCKD0_AUDIT"_s, db.get());
        proc.ParamByName(u"PCKDH00"_s).SetAsString(u"CKT6900051"_s);
        proc.ParamByName(u"PCZY000"_s).SetAsInteger(1002);
        proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(401);
        // With N the procedure leaves the transaction open, so its locks stay until the explicit
        // COMMIT at the end of the thread.
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        proc.ExecProc();
        audit = {proc.ParamByName(u"PZXCGBZ"_s).AsString(), proc.ParamByName(u"PTSXX00"_s).AsString()};
        // Set after the audit results are stored. The main thread starts its own confirmation only
        // when it sees this, and reads audit after the join.
        booked = true;
        // Looks at most 200 times at 25 ms, about 5 seconds, and stops as soon as the wait is
        // seen.
        for (int i = 0; i < 200 && !waited; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            // Seen by the owner: no workstation reads another's activity.
            waited = testDb->Scalar(
                         u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                         {{u"P"_s, modulePid}})
                == u"1"_s;
        }
        // Commits whether or not the wait was seen. Otherwise this workstation's confirmation
        // could stay blocked and the case would never end.
        db->Execute(u"COMMIT"_sql);
    });
    // At most 400 x 25 ms, about 10 seconds, for the booking on the other connection.
    for (int i = 0; i < 400 && !booked; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!booked) {
        // FAIL returns from the test, and destroying a thread that is still joinable ends the
        // whole program, so it is joined first.
        other.join();
        FAIL() << "the other workstation did not book";
    }
    // Blocks on the other transaction until its commit, then finds the loss no longer in the
    // entered state and reports NotEntered instead of booking it again.
    const TStockOutOutcome mine = ConfirmLoss(u"CKT6900051"_s, 401, 1001);
    other.join();

    // Without this check the case would also pass if the two confirmations merely ran one after
    // the other.
    EXPECT_TRUE(waited) << "this confirmation did not wait for the other";
    EXPECT_EQ(audit.first, u"1"_s) << audit.second.toStdString();
    EXPECT_EQ(mine.Result, TStockOutOutcome::NotEntered);
    EXPECT_EQ(Scalar(u"select QRR000 from YF_YPCKD0 where CKDH00 = :N"_sql, u"CKT6900051"_s), u"1002"_s);
    // One booking of 2 x 24 = 48; a double booking would take 96.
    EXPECT_EQ(Stock(401, 1001), drug - 48);
    EXPECT_EQ(Ledger(u"CKT6900051"_s), u"C -48"_s);
}

TEST(LossHost, EachLossActionOpensItsWindowInThePharmacistsHost)
{
    TestDatabase db;
    const struct
    {
        QString action, form;
    } cases[] = {{u"ACT_YF_BSDJ"_s, u"TfrmYF_YPBSDJ"_s}, {u"ACT_YF_BSSH"_s, u"TfrmYF_YPBSQR"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        // A new host run for each action, so a window opened by the first cannot satisfy the check
        // for the second.
        HostRun run;
        const HostResult result = run.Action(db, c.action);
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_TRUE(result.Opened(c.form)) << result.commands.join(u'\n').toStdString();
        EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
    }
}

} // namespace
