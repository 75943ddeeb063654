// The older stock-out window, opened by code: loading by number (never a prescription stock-out), the
// quantity's decimals, the transfer rules and the stock check setting, the transfer plan and the
// processing of a requisition a department sent to the pharmacy.
#include "ExpandComboBox.h"
#include "InputEditBDE.h"
#include "PreviewPages.h"
#include "StockOutFixture.h"
#include "UnitYF_QLCL.h"
#include "UnitYF_YPCK.h"
#include "UserMaskEdit.h"
#include "uLosses.h"
#include "uPubFunction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

// Fixture for the older stock-out window. Load and NewDocument call the window's handlers directly
// instead of sending events, and the cases compare the boxes shown, the window's mode and the
// stored rows.
class OlderStockOut : public StockOutSuite
{
protected:
    void TearDown() override
    {
        delete form;
        StockOutSuite::TearDown();
    }

public:
    void Open()
    {
        // Open may be called repeatedly in one case: the previous window is deleted first, and on
        // the first call the pointer is null.
        delete form;
        form = CreateForm<TfrmYF_YPCK>();
        form->show();
        QCoreApplication::processEvents();
    }
    // What a caller does: a number into the field and Enter.
    void Load(const QString& no)
    {
        form->UMEdtCKDH->setText(no);
        int key = Qt::Key_Return;
        form->UMEdtCKDHKeyDown(key);
    }
    QString Line(const QString& field) const { return form->QueryYPCKMX->FieldByName(field).AsString(); }
    // The position of the code in Values serves as the item index, so the combo's items and Values
    // must run in the same order.
    void Type(const QString& code) { form->ECmbCKLX->SetItemIndex(int(form->ECmbCKLX->Values.indexOf(code))); }
    void Receiver(const QString& name, int number)
    {
        // The values are positional, with the number given twice. An empty name leaves the edit
        // empty even though a number is present, which one of the transfer cases relies on.
        form->IEdtLYBM->ResultValues = {name, QString::number(number), {}, {}, QString::number(number)};
        form->IEdtLYBM->setText(name);
    }
    // A new document of this type to the receiver with quantity boxes of 阿莫西林胶囊 (trade name 阿莫仙).
    void NewDocument(const QString& type, const QString& name, int receiver, const QString& quantity)
    {
        form->TBtnAddClick();
        Type(type);
        Receiver(name, receiver);
        form->IEdtYPMC->ResultValues = {u"阿莫西林胶囊"_s, u"0.25g*24粒"_s, u"X0001"_s, u"AMXLJN"_s, {}, u"1001"_s,
            u"盒"_s, u"24"_s, u"12.00"_s, u"1"_s, u"24"_s, u"10.00"_s, u"501"_s, u"20"_s, u"阿莫仙"_s};
        form->IEdtYPMC->show();
        form->ApplyChosenDrug();
        // QuantityTyped reports whether the window accepted the text; a refused quantity would
        // make the rest of the case meaningless.
        ASSERT_TRUE(form->QuantityTyped(quantity));
        form->QueryYPCKMX->Post();
    }
    // Counts entered documents of every type, so cases compare it with the count taken before.
    int Entered() const { return Scalar(u"select count(*) from YF_YPCKD0 where CKZT00 = '0'"_sql).toInt(); }

    TfrmYF_YPCK* form = nullptr;
};

TEST_F(OlderStockOut, ANumberLoadsAnEnteredDocumentOfTheOfferedTypesButNeverAPrescriptionStockOut)
{
    // The first document has an excluded type but is entered, and the third has an offered type
    // but is already in state 1. Only the second meets both conditions.
    Document(u"CKT6900101"_s, u"03"_s, 201, {{1}});
    Document(u"CKT6900102"_s, u"01"_s, 201, {{1}, {2}});
    Document(u"CKT6900103"_s, u"01"_s, 201, {{1}}, u"1"_s);
    Open();
    EXPECT_FALSE(form->OfferedTypes().contains(u"03"_s));
    for (const QString& no : {u"CKT6900101"_s, u"CKT6900103"_s}) {
        prompter.Reset();
        Load(no);
        EXPECT_EQ(Shown(), QStringList {u"该出库单不存在！"_s}) << no.toStdString();
        EXPECT_EQ(form->QueryYPCKMX->RecordCount(), 0);
    }
    prompter.Reset();
    Load(u"CKT6900102"_s);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(form->Mode(), 0);
    EXPECT_EQ(form->LoadedNumber(), u"CKT6900102"_s);
    EXPECT_EQ(form->QueryYPCKMX->RecordCount(), 2);
    // The loaded header also fills the receiver's name and the type, not only the lines.
    EXPECT_EQ(form->IEdtLYBM->text(), u"内科"_s);
    EXPECT_EQ(form->ECmbCKLX->CurrentValue(), u"01"_s);
}

TEST_F(OlderStockOut, ThePrintHeadsThePageWithTheDocumentAndThePageNumber)
{
    Document(u"CKT6900104"_s, u"01"_s, 201, {{1}, {2}});
    Open();
    Load(u"CKT6900104"_s);
    ASSERT_EQ(form->LoadedNumber(), u"CKT6900104"_s);
    // The expected date comes from the server, so a differing clock on the workstation does not
    // matter.
    const QString today = GetServerDateDashed();
    const QStringList pages = PreviewPages([this] { form->TBtnPrintClick(); });
    ASSERT_EQ(pages.size(), 1);
    // Each part is searched for separately, so the check does not depend on the layout between
    // them. PreviewText brings the expected text into the form used for the page text.
    for (const QString& part :
        QStringList {u"出库类型："_s + form->ECmbCKLX->currentText() + u" 领用部门：内科"_s, u"日期:"_s + today,
            u"编号:CKT6900104  第: 1 页"_s, u"主任：         科主管："_s, u"经办:"_s, u"打印日期："_s + today})
        EXPECT_TRUE(pages[0].contains(PreviewText(part))) << part.toStdString() << "\n" << pages[0].toStdString();
}

TEST_F(OlderStockOut, AQuantityWithMoreThanThreeDecimalsIsRefusedAndTheLineKeepsItsValue)
{
    Open();
    NewDocument(u"01"_s, u"内科"_s, 201, u"2"_s);
    const struct
    {
        QString typed;
        bool taken;
        QString kept;
    } cases[] = {
        {u"1.2345"_s, false, u"2"_s},
        {u"1.234"_s, true, u"1.234"_s},
        {u"0.5"_s, true, u"0.5"_s},
    };
    // The cases share one line and build on each other: the refused 1.2345 must leave the 2
    // entered at the start, then 1.234 with exactly three decimals replaces it, then 0.5.
    for (const auto& c : cases) {
        prompter.Reset();
        EXPECT_EQ(form->QuantityTyped(c.typed), c.taken) << c.typed.toStdString();
        EXPECT_EQ(Shown(), c.taken ? QStringList {} : QStringList {u"小数点后只能输入三位小数！"_s});
        // Compared as numbers, so trailing zeros in the stored text make no difference.
        EXPECT_EQ(Line(u"CKSL00"_s).toDouble(), c.kept.toDouble()) << c.typed.toStdString();
    }
    form->TBtnCancelClick();
}

TEST_F(OlderStockOut, ATransferGoesOnlyToAnotherPharmacyAndEveryDocumentNeedsAReceiver)
{
    // The third case gives a valid pharmacy number but no name, and is refused as having no
    // receiver: the number alone is not enough.
    const struct
    {
        QString type, name;
        int receiver;
        QString shown;
        bool stored;
    } cases[] = {
        {u"11"_s, u"内科"_s, 201, u"调拨必须在药房之间进行!"_s, false},
        {u"11"_s, u"门诊药房"_s, 401, u"无法向本药房调拨!"_s, false},
        {u"11"_s, {}, 402, u"领用部门不能为空!"_s, false},
        {u"11"_s, u"住院药房"_s, 402, u"保存成功!"_s, true},
        {u"01"_s, u"内科"_s, 201, u"保存成功!"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.type + u' ' + QString::number(c.receiver)).toStdString());
        Open();
        prompter.Reset();
        const int before = Entered();
        NewDocument(c.type, c.name, c.receiver, u"1"_s);
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {c.shown});
        EXPECT_EQ(Entered(), before + (c.stored ? 1 : 0));
        // A stored document returns the window to mode 0; a refused one stays open in mode 1 for
        // correction.
        EXPECT_EQ(form->Mode(), c.stored ? 0 : 1);
        if (!c.stored)
            continue;
        const QString no = form->LoadedNumber();
        // The last value, LYR000, is -1 here, since only a department was given and no receiving
        // person.
        EXPECT_EQ(Scalar(u"select CKLXBH || ' ' || CKBMBH || ' ' || CKZT00 || ' ' || LYR000 from YF_YPCKD0"
                         " where CKDH00 = :N"_sql,
                      no),
            QString(c.type + u' ' + QString::number(c.receiver) + u" 0 -1"_s));
        EXPECT_EQ(Scalar(u"select CKSL00 || ' ' || CKDW00 || ' ' || LSDJ00 || ' ' || CXBZ00 from YF_YPCKMX"
                         " where CKDH00 = :N"_sql,
                      no),
            u"1 盒 12.00 Z"_s);
    }
}

TEST_F(OlderStockOut, TheStockCheckSettingSparesOnlyDepartmentDrugDocuments)
{
    // The quantity of 9999 boxes is more than the stock in each case. With N the department
    // document is saved all the same while the transfer is still refused; with Y the department
    // document is refused too.
    const struct
    {
        QString setting, type, name;
        int receiver;
        QString shown;
    } cases[] = {
        {u"N"_s, u"01"_s, u"内科"_s, 201, u"保存成功!"_s},
        {u"N"_s, u"11"_s, u"住院药房"_s, 402, u"阿莫仙库存不足无法出库"_s},
        {u"Y"_s, u"01"_s, u"内科"_s, 201, u"阿莫仙库存不足无法出库"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.setting + u' ' + c.type).toStdString());
        // Set before the window is opened, so each case runs in a window created under its own
        // setting.
        SysParam(u"YF_KSLYCKSFJXKCPD"_s, c.setting);
        Open();
        prompter.Reset();
        NewDocument(c.type, c.name, c.receiver, u"9999"_s);
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {c.shown});
    }
}

TEST_F(OlderStockOut, ATransferPlanIsDrawnUpOnlyForShortDrugsAndOpensForEditing)
{
    // With every lower limit of 402 at 0, no drug counts as short, so the first plan has nothing
    // to request and must not leave an empty document.
    testDb->Exec(u"update YF_YPKCXX set KCXX00 = 0 where YFBMBH = 402"_sql);
    Open();
    form->TBtnAddClick();
    Type(u"11"_s);
    TTransferPlan plan;
    plan.Receiving = u"402"_s;
    plan.TypeCode = u"11"_s;
    const int before = Entered();
    form->PickUpTransfer(plan);
    EXPECT_EQ(Shown(), QStringList {u"库存充足,无须申领."_s});
    EXPECT_EQ(Entered(), before);

    // 头孢呋辛 of 402 below its lower limit of 100 boxes: up to the upper limit, as far as 401 holds it.
    testDb->Exec(u"update YF_YPKCXX set KCXX00 = 100, KCSX00 = 200 where YFBMBH = 402 and YPNM00 = 1002"_sql);
    // The stock is counted in dose units, 10 to the box for this drug, while the limits and the
    // line are in boxes. The integer division drops an opened box.
    const int held = Stock(401, 1002) / 10;
    // If 402 held 50 boxes, 200 - 50 = 150 would be wanted; if 401 then held only 120, the line
    // would get 120.
    const int wanted = 200 - Stock(402, 1002) / 10;
    prompter.Reset();
    form->PickUpTransfer(plan);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    // The plan has already stored its document, so the window opens it for editing (mode 2) and
    // not as a new entry (mode 1).
    EXPECT_EQ(form->Mode(), 2);
    const QString no = form->LoadedNumber();
    EXPECT_EQ(form->UMEdtCKDH->text(), no);
    EXPECT_EQ(Scalar(u"select CKLXBH || ' ' || CKBMBH || ' ' || CKZT00 || ' ' || YFBMBH from YF_YPCKD0"
                     " where CKDH00 = :N"_sql,
                  no),
        u"11 402 0 401"_s);
    ASSERT_EQ(form->QueryYPCKMX->RecordCount(), 1);
    EXPECT_EQ(Line(u"YPNM00"_s), u"1002"_s);
    EXPECT_EQ(Line(u"CKSL00"_s).toInt(), std::min(held, wanted));
    EXPECT_EQ(Line(u"CKDW00"_s), u"盒"_s);
    EXPECT_EQ(form->IEdtLYBM->text(), u"住院药房"_s);
}

TEST_F(OlderStockOut, ARequisitionProcessedInTheDialogOpensItsStockOutAndLeavesTheList)
{
    Open();
    auto* dialog = CreateForm<TfrmYF_QLCL>();
    dialog->show();
    QCoreApplication::processEvents();
    // Reads the list again at each call, so the same lambda serves before and after the
    // processing.
    const auto listed = [dialog] {
        QStringList numbers;
        for (int r = 0; r < dialog->QueryQLD->RecordCount(); ++r)
            numbers << dialog->QueryQLD->AsStringAt(r, dialog->QueryQLD->FieldIndex(u"ypqldh"_s));
        return numbers;
    };
    ASSERT_TRUE(listed().contains(u"0000008501"_s));
    ASSERT_TRUE(dialog->QueryQLD->Locate(u"ypqldh"_s, {u"0000008501"_s}));
    EXPECT_EQ(dialog->QueryQLMX->RecordCount(), 2);
    dialog->TBtnOKClick();
    EXPECT_EQ(Shown(), QStringList {u"处理成功!"_s});
    // Read before the dialog is deleted; the number is all that passes from the dialog to the
    // stock-out window.
    const QString no = dialog->ResultNumber();
    ASSERT_FALSE(no.isEmpty());
    EXPECT_FALSE(listed().contains(u"0000008501"_s));
    delete dialog;

    form->PickUpProcessed(no);
    EXPECT_EQ(form->Mode(), 2);
    EXPECT_EQ(form->LoadedNumber(), no);
    EXPECT_EQ(form->QueryYPCKMX->RecordCount(), 2);
    EXPECT_EQ(form->IEdtLYBM->text(), u"内科"_s);
    // Unlike a document typed in by hand, this one has a receiving person: 2002 instead of -1.
    EXPECT_EQ(Scalar(u"select CKLXBH || ' ' || CKBMBH || ' ' || CKZT00 || ' ' || LYR000 from YF_YPCKD0"
                     " where CKDH00 = :N"_sql,
                  no),
        u"01 201 0 2002"_s);
    // The requisition moves to state 1 and keeps the number of its stock-out, which links the two.
    EXPECT_EQ(Scalar(u"select QLZT00 || ' ' || CKDH00 from YK_YPQLD0 where YPQLDH = '0000008501'"_sql), u"1 "_s + no);

    // The stock-out is entered like any other: a changed quantity saves.
    ASSERT_TRUE(form->QuantityTyped(u"1"_s));
    prompter.Reset();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // Only the current line was set to 1; the 1 of the other line came from the requisition.
    EXPECT_EQ(Scalar(u"select string_agg(CKSL00::text, ',' order by YPCKPC) from YF_YPCKMX where CKDH00 = :N"_sql, no),
        u"1,1"_s);
}

// Shown as a dialog from the stock-out window, the requisition list stands over that window and Esc leaves it
// without a number.
TEST_F(OlderStockOut, TheRequisitionDialogOpensOverItsWindowAndEscLeavesIt)
{
    Open();
    QMainWindow* main = host.MainWindow();
    // Placed away from the stock-out window's centre: this one's centre is near (650, 450). A
    // dialog centred over the main window instead would be noticed on a larger screen.
    main->setGeometry(300, 200, 700, 500);
    main->show();
    form->window()->setGeometry(form->window()->screen()->availableGeometry());
    QApplication::setActiveWindow(form->window());
    auto* dialog = CreateForm<TfrmYF_QLCL>();
    QPoint centre;
    bool answered = true;
    // Queued before ShowModal, which blocks until the dialog closes; its event loop then runs this
    // code while the dialog is open.
    QTimer::singleShot(0, dialog, [&] {
        // Measured while the dialog is still shown and kept for the check after it closes.
        centre = dialog->frameGeometry().center();
        QApplication::setActiveWindow(dialog);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &press);
        // A key the dialog did not answer leaves it open: ended here so that the case fails instead of waiting.
        QTimer::singleShot(200, dialog, [&answered, dialog] {
            if (dialog->isVisible()) {
                answered = false;
                dialog->TBtnExitClick();
            }
        });
    });
    // Leaving with Esc returns an empty number, as there is no processed requisition to pick up.
    EXPECT_TRUE(dialog->ShowModal().isEmpty());
    EXPECT_TRUE(answered) << "Esc did not leave the dialog";
    // Two pixels of tolerance over both axes allow for the rounding when odd sizes are halved.
    EXPECT_LE((centre - form->window()->frameGeometry().center()).manhattanLength(), 2)
        << centre.x() << ',' << centre.y() << " is not the centre of the stock-out window";
    delete dialog;
    // The main window belongs to the host and not to this case, so it is hidden again and not
    // deleted.
    main->hide();
}

TEST_F(OlderStockOut, LeavingTheDialogLoadsNothingAndAProcessedRequisitionCannotBeProcessedAgain)
{
    Open();
    auto* dialog = CreateForm<TfrmYF_QLCL>();
    dialog->show();
    QCoreApplication::processEvents();
    dialog->TBtnExitClick();
    EXPECT_TRUE(dialog->ResultNumber().isEmpty());
    delete dialog;
    // An empty number is what a dialog left without processing gives back; the window must stay as
    // it is and show no message.
    form->PickUpProcessed({});
    EXPECT_EQ(form->Mode(), 0);
    EXPECT_EQ(form->QueryYPCKMX->RecordCount(), 0);
    EXPECT_TRUE(Shown().isEmpty());

    // One requisition is already in state 1, one is entered but has no lines, and one is addressed
    // to pharmacy 402 instead of 401.
    testDb->Exec(u"insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, QLZT00) values ('CKT6900201', 401, 201,"
                 " '05', '1'), ('CKT6900202', 401, 201, '05', '0'), ('CKT6900203', 402, 201, '05', '0')"_sql);
    const int before = Entered();
    // Both are refused for 401, one for its state and one for its pharmacy. Processing reports
    // this by an exception, deletion by returning false.
    for (const QString& no : {u"CKT6900201"_s, u"CKT6900203"_s}) {
        EXPECT_THROW(ProcessRequisition(no, 401, 1001), std::exception) << no.toStdString();
        EXPECT_FALSE(DeleteSentRequisition(no, 401)) << no.toStdString();
    }
    // Without lines there is nothing to issue.
    EXPECT_THROW(ProcessRequisition(u"CKT6900202"_s, 401, 1001), std::exception);
    // None of the three failed attempts left a stock-out header behind, not even the one that
    // failed for lack of lines.
    EXPECT_EQ(Entered(), before);
    EXPECT_TRUE(DeleteSentRequisition(u"CKT6900202"_s, 401));
    // Of the three inserted requisitions only the deletable one is gone, so two remain.
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPQLD0 where YPQLDH like 'CKT69002%'"_sql), u"2"_s);
}

} // namespace
