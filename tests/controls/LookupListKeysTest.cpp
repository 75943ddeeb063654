// The lookup list under the keys as they come: the focus stays in the edit, every key typed lands in
// order whether or not the list shows yet, the list's keys act on it while it is open, Tab leaves the
// edit and Esc belongs to the window when no list is open; the list lies in the edit's own window, a
// modal dialog too.

#include "LookupFixture.h"
#include "ModalDialog.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

using E = TInputEditBDE;

int KeyOf(QChar c)
{
    return c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0') : Qt::Key_A + (c.toLower().unicode() - u'a');
}

TEST_F(LookupSuite, KeysTypedFastLandInOrderWhetherOrNotTheListShowsYet)
{
    edit->SetInputFieldIndex(E::svPYM);
    edit->SetPPFX(E::pvXHPP);
    // Each key is pressed before the one before it is released, and nothing runs in between (as when
    // the first opening of the list keeps the program busy): a m x l.
    const QString typed = u"amxl"_s;
    Send(edit, QEvent::KeyPress, KeyOf(typed[0]), typed.mid(0, 1));
    for (int i = 1; i < typed.size(); ++i) {
        Send(edit, QEvent::KeyPress, KeyOf(typed[i]), typed.mid(i, 1));
        Send(edit, QEvent::KeyRelease, KeyOf(typed[i - 1]), typed.mid(i - 1, 1));
    }
    Send(edit, QEvent::KeyRelease, KeyOf(typed.back()), typed.right(1));
    Settle();

    ASSERT_TRUE(ListShown());
    EXPECT_EQ(edit->text(), typed);
    EXPECT_EQ(edit->PopupList()->EditInput->text(), typed);
    EXPECT_EQ(ListCodes(), QStringList({u"101"_s}));
    EXPECT_EQ(QApplication::focusWidget(), edit);
    Key(edit, Qt::Key_Return, u"\r"_s);
    Settle();
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(edit->ResultValues.value(0).trimmed(), u"101"_s);
    ASSERT_EQ(form->enters.size(), 1);
    EXPECT_EQ(form->enters[0].value(0).trimmed(), u"101"_s);
}

TEST_F(LookupSuite, ASpaceThatOpensTheListIsNoPartOfTheSearch)
{
    edit->SetInputFieldIndex(E::svBM);
    edit->SetPPFX(E::pvQHPP);
    Key(edit, Qt::Key_Space, u" "_s); // opens the list on every row
    Settle();
    ASSERT_TRUE(ListShown());
    Type(edit, u"31"_s);
    EXPECT_EQ(edit->text(), u"31"_s);
    EXPECT_EQ(ListCodes(), QStringList({u"310"_s}));
}

TEST_F(LookupSuite, UpDownAndEnterActOnTheOpenListAndReachNoForm)
{
    edit->SetInputFieldIndex(E::svPYM);
    edit->SetPPFX(E::pvXHPP);
    Type(edit, u"a"_s); // amxl, aspl
    Settle();
    ASSERT_TRUE(ListShown());
    Key(edit, Qt::Key_Down);
    EXPECT_EQ(edit->PopupList()->StTxtResult->text().trimmed(), u"102"_s);
    Key(edit, Qt::Key_Up);
    Key(edit, Qt::Key_Down);
    EXPECT_TRUE(form->enters.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // Backspace edits the search as in any edit; the earlier choice is not touched.
    edit->ResultValues = {u"310"_s};
    Type(edit, u"s"_s);
    Key(edit, Qt::Key_Backspace, u"\b"_s);
    EXPECT_EQ(edit->text(), u"a"_s);
    EXPECT_EQ(edit->ResultValues, QStringList({u"310"_s}));
    Key(edit, Qt::Key_Down);
    Key(edit, Qt::Key_Return, u"\r"_s);
    Settle();
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(edit->ResultValues.value(2), u"aspl"_s);
    EXPECT_EQ(form->enters.size(), 1);
}

TEST_F(LookupSuite, AKeyTypedRightAfterTheEnterThatPicksARowGoesWhereTheFormsEnterSentTheFocus)
{
    form->enterMovesOn = true;
    edit->SetInputFieldIndex(E::svPYM);
    edit->SetPPFX(E::pvXHPP);
    Type(edit, u"x"_s);
    Settle();
    ASSERT_TRUE(ListShown());
    // The quantity follows the Enter before the program gets round to anything else: the window system
    // hands it to whatever has the focus when the Enter is done.
    Key(edit, Qt::Key_Return, u"\r"_s);
    Type(QApplication::focusWidget(), u"5"_s);
    Settle();

    EXPECT_FALSE(ListShown());
    EXPECT_EQ(edit->ResultValues.value(0).trimmed(), u"310"_s);
    EXPECT_EQ(edit->text().trimmed(), u"310"_s);
    ASSERT_EQ(form->enters.size(), 1);
    EXPECT_EQ(form->enters[0].value(0).trimmed(), u"310"_s);
    EXPECT_EQ(form->edtNext->text(), u"5"_s);
    EXPECT_EQ(QApplication::focusWidget(), form->edtNext);
}

TEST_F(LookupSuite, EscOnTheListLeavesTheFocusWhereTheFormsEnterSentIt)
{
    form->enterMovesOn = true;
    edit->ResultValues = {u"102"_s, u"阿司匹林"_s};
    edit->setText(u"102"_s);
    Type(edit, u"x"_s);
    Settle();
    ASSERT_TRUE(ListShown());
    Key(edit, Qt::Key_Escape);
    Type(QApplication::focusWidget(), u"5"_s);
    Settle();

    EXPECT_FALSE(ListShown());
    EXPECT_EQ(edit->text(), u"102"_s);
    EXPECT_EQ(edit->ResultValues.value(0), u"102"_s);
    EXPECT_EQ(form->edtNext->text(), u"5"_s);
    EXPECT_EQ(QApplication::focusWidget(), form->edtNext);
}

TEST_F(LookupSuite, TabLeavesTheEditWithOrWithoutAList)
{
    struct Case
    {
        bool listOpen;
        QStringList before; // the choice held when the key comes
        QString text; // what the edit shows afterwards
    };
    const Case cases[] = {
        {false, {u"310"_s, u"西咪替丁"_s}, u"310"_s},
        {true, {u"310"_s, u"西咪替丁"_s}, u"310"_s}, // the search typed gives way to the choice it had
        {true, {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listOpen);
        Activate();
        edit->ResultValues = c.before;
        edit->setText(c.before.value(0));
        if (c.listOpen) {
            Type(edit, u"a"_s);
            Settle();
            ASSERT_TRUE(ListShown());
        }
        Key(edit, Qt::Key_Tab, u"\t"_s);
        Settle();
        EXPECT_EQ(QApplication::focusWidget(), form->edtNext);
        EXPECT_FALSE(ListShown());
        EXPECT_EQ(edit->text(), c.text);
        EXPECT_EQ(edit->ResultValues, c.before);
        EXPECT_TRUE(form->enters.isEmpty()); // no choice was made
    }
}

TEST_F(LookupSuite, AClickElsewhereEndsTheListWithoutAChoice)
{
    edit->ResultValues = {u"102"_s};
    Type(edit, u"b"_s);
    Settle();
    ASSERT_TRUE(ListShown());
    // A click inside the list keeps it.
    QWidget* inList = edit->PopupList()->DbGridEhInputHint->viewport();
    QMouseEvent inside(QEvent::MouseButtonPress, QPointF(5, 5), inList->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(inList, &inside);
    EXPECT_TRUE(ListShown());
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(5, 5), form->edtNext->mapToGlobal(QPointF(5, 5)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->edtNext, &outside);
    Settle();
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(edit->text(), u"102"_s);
    EXPECT_TRUE(form->enters.isEmpty());
}

// A modal dialog holding a lookup edit and a plain edit after it.
class TLookupDialog : public TModalDialog
{
public:
    TLookupDialog()
    {
        auto* layout = new QVBoxLayout(this);
        edit = new TInputEditBDE(this, u"IEdt_dialog"_s);
        next = new QLineEdit(this);
        next->setObjectName(u"edtAfter"_s);
        layout->addWidget(edit);
        layout->addWidget(next);
        resize(420, 400);
    }
    TInputEditBDE* edit;
    QLineEdit* next;
};

TEST_F(LookupSuite, InAModalDialogTheListIsTheDialogsAndEscIsTheDialogsWithoutOne)
{
    TLookupDialog dialog;
    Configure(dialog.edit);
    dialog.edit->SetInputFieldIndex(E::svPYM);
    dialog.edit->SetPPFX(E::pvXHPP);
    dialog.open();
    QApplication::setActiveWindow(&dialog);
    dialog.edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    Type(dialog.edit, u"x"_s);
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* list = dialog.edit->PopupList();
    ASSERT_TRUE(list->isVisible());
    // The list is part of the dialog's window, which the dialog's modality does not block.
    EXPECT_EQ(list->window(), &dialog);
    // Esc with the list open ends only the list.
    Key(dialog.edit, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(dialog.isVisible());

    Type(dialog.edit, u"x"_s);
    QCoreApplication::processEvents();
    Key(dialog.edit, Qt::Key_Return, u"\r"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.edit->ResultValues.value(0).trimmed(), u"310"_s);
    EXPECT_TRUE(dialog.isVisible());
    // The Enter that tells of the choice moves the dialog on, as Enter in any of its edits does.
    EXPECT_EQ(QApplication::focusWidget(), dialog.next);

    dialog.edit->setFocus();
    Key(dialog.edit, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), ModalResult::Cancel);
    Activate();
}

} // namespace
