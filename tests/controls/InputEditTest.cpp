// The lookup edit and its pop-up list: direct lookup on Enter, the searches by field and match mode,
// typed text kept out of the SQL, the keys of the edit and of the list.

#include "LookupFixture.h"
#include "WinColor.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using E = TInputEditBDE;

// Drives a lookup edit and its pop-up list with synthetic key, focus, mouse and input-method
// events, then checks the chosen row, the text left in the edit and the Enters the form hears.
// Typing and releasing a key asks for the list, whose own input box carries the search on; with
// EnterBh set, Enter or leaving the edit looks the text up directly instead. Either way a taken
// row lands in ResultValues, with its code as the edit's text. The list opens only after the event
// that asked for it, so Settle comes before a check of the list. LookupHandledFlag is shared
// state, which some steps reset by hand.
const QStringList row310 = {u"310"_s, u"西咪替丁"_s, u"xmtd"_s, u"sknd"_s};

TEST_F(LookupSuite, FormPreparationGivesTheEditTheOperatorsLookupDefaults)
{
    // LookupDefaults as loaded: 100 rows, match anywhere, pinyin first.
    EXPECT_EQ(edit->RecordNumber(), 30); // Configure ran after the form was made
    // This second form never goes through Configure, so its edit still carries what form creation
    // took from LookupDefaults.
    TfrmYF_LookupTest* other = CreateForm<TfrmYF_LookupTest>();
    EXPECT_EQ(other->IEdt_yp->RecordNumber(), LookupDefaults.RowLimit);
    // DirectFlag chooses between matching anywhere (pvQHPP) and matching from the start (pvXHPP).
    EXPECT_EQ(other->IEdt_yp->PPFX(), LookupDefaults.DirectFlag ? E::pvQHPP : E::pvXHPP);
    EXPECT_EQ(int(other->IEdt_yp->InputFieldIndex()), int(LookupDefaults.FieldIndex));
    delete other;
}

TEST_F(LookupSuite, CodeMatchingOneRowIsTakenWithoutTheList)
{
    // EnterBh turns Enter into a direct lookup. Matched from the start, "310" fits one row, so
    // there is nothing to choose and the list stays closed.
    edit->EnterBh = true;
    edit->SetInputFieldIndex(E::svBM);
    edit->SetPPFX(E::pvXHPP);
    Type(edit, u"310"_s);
    Key(edit, Qt::Key_Return, u"\r"_s);
    Settle();

    EXPECT_FALSE(ListShown());
    EXPECT_EQ(edit->PopupList()->Tag, 0);
    EXPECT_EQ(edit->ResultValues, row310); // trimmed
    EXPECT_EQ(edit->text(), u"310   "_s); // the first value as stored
    ASSERT_EQ(form->enters.size(), 1);
    EXPECT_EQ(form->enters[0], row310);
}

// "20" begins both 201 and 2010, so the direct lookup cannot decide and hands the code to the
// list. Press and release are sent apart because the form must not hear the Enter even before the
// release.
TEST_F(LookupSuite, CodeMatchingTwoRowsOpensTheListWithTheCode)
{
    edit->EnterBh = true;
    edit->SetInputFieldIndex(E::svBM);
    edit->SetPPFX(E::pvXHPP);
    // A choice set beforehand shows that an ambiguous code leaves the old choice alone, while a
    // code without a match drops it.
    edit->ResultValues = {u"201"_s, u"布洛芬"_s};
    Type(edit, u"20"_s);
    Send(edit, QEvent::KeyPress, Qt::Key_Return, u"\r"_s);
    EXPECT_TRUE(form->enters.isEmpty()); // the Enter is swallowed
    Send(edit, QEvent::KeyRelease, Qt::Key_Return, u"\r"_s);
    Settle();

    EXPECT_TRUE(ListShown());
    EXPECT_EQ(edit->PopupList()->EditInput->text(), u"20"_s);
    EXPECT_EQ(edit->text(), u"20"_s); // the code stays where it was typed
    EXPECT_EQ(edit->ResultValues, QStringList({u"201"_s, u"布洛芬"_s}));
    EXPECT_EQ(ListCodes(), QStringList({u"201"_s, u"2010"_s}));
    EXPECT_TRUE(form->enters.isEmpty());
}

// No row matches 999, so the old choice goes as soon as the lookup fails, and the code is carried
// into the list's input box for the user to correct.
TEST_F(LookupSuite, CodeMatchingNothingClearsTheChoiceAndOpensTheList)
{
    edit->EnterBh = true;
    edit->SetInputFieldIndex(E::svBM);
    edit->ResultValues = {u"201"_s};
    Type(edit, u"999"_s);
    Key(edit, Qt::Key_Return, u"\r"_s);
    Settle();

    EXPECT_TRUE(edit->ResultValues.isEmpty());
    EXPECT_TRUE(ListShown());
    EXPECT_EQ(edit->PopupList()->EditInput->text(), u"999"_s);
    EXPECT_TRUE(form->enters.isEmpty());
}

// The Enter that a field before this one took goes down there and comes up here, where the focus moved: its
// release alone opens no list, whatever the edit holds; an Enter pressed here still does.
// A field preset with a choice (the operator in a person field) shows its name; Enter or leaving the
// field keeps that choice instead of searching the name as a code and dropping it.
TEST_F(LookupSuite, TextOfTheCurrentChoiceKeepsTheChoice)
{
    struct Case
    {
        E::TSRMValue field;
        QString text;
    };
    // The text equals either the name or the code of the current choice, and in the first two
    // cases it would match nothing if searched in the given field. It still counts as that choice,
    // so no search may drop it.
    for (const Case& c : {Case {E::svPYM, u"西咪替丁"_s}, Case {E::svBM, u"西咪替丁"_s}, Case {E::svPYM, u"310"_s}}) {
        SCOPED_TRACE(c.text.toStdString());
        edit->EnterBh = true;
        edit->SetInputFieldIndex(c.field);
        edit->ResultValues = row310;
        edit->setText(c.text);
        edit->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        // The values are checked between press and release, because the direct lookup belongs to
        // the press and a wrong search would already have emptied them here.
        Send(edit, QEvent::KeyPress, Qt::Key_Return, u"\r"_s);
        EXPECT_EQ(edit->ResultValues, row310);
        EXPECT_EQ(edit->text(), c.text);
        Send(edit, QEvent::KeyRelease, Qt::Key_Return, u"\r"_s);
        Settle();
        // Both outcomes are accepted at this point, list open or not; an open list is closed so
        // that it cannot disturb the focus steps that follow.
        if (ListShown())
            edit->PopupList()->DismissPopup();
        // The flag outlives the Enter steps. It is cleared so that nothing they left in it decides
        // what happens when the focus leaves.
        InputEditState::LookupHandledFlag = false;
        edit->ResultValues = row310;
        edit->setText(c.text);
        edit->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        form->edtNext->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->ResultValues, row310);
    }
    // Another text is still searched, and finding nothing drops the choice.
    edit->SetInputFieldIndex(E::svPYM);
    // "西咪" only begins the name and equals neither the name nor the code of the choice, so it is
    // searched as pinyin, matches nothing and the values are emptied.
    edit->ResultValues = row310;
    edit->setText(u"西咪"_s);
    edit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    InputEditState::LookupHandledFlag = false;
    form->edtNext->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit->ResultValues.isEmpty());
}

TEST_F(LookupSuite, EnterReleasedWithoutItsPressOpensNoList)
{
    edit->EnterBh = true;
    edit->SetInputFieldIndex(E::svBM);
    // One text would find no row and the other is empty; neither may open the list when only the
    // release arrives.
    for (const QString& text : {u"999"_s, QString()}) {
        SCOPED_TRACE(text.toStdString());
        edit->setText(text);
        Send(edit, QEvent::KeyRelease, Qt::Key_Return, u"\r"_s);
        Settle();
        EXPECT_FALSE(ListShown());
    }
    // The same text with a full press and release does open the list, which shows that the absent
    // press made the difference above.
    edit->setText(u"999"_s);
    Key(edit, Qt::Key_Return, u"\r"_s);
    Settle();
    EXPECT_TRUE(ListShown());
}

// A letter that comes up in the open list is the list's: once a pick closed it, the Enter that leaves the next field
// (a combo, which moves on to the next lookup) comes up in that lookup, and no letter of the list's opens its list.
TEST_F(LookupSuite, LettersTheOpenListTookOpenNoListInTheNextLookup)
{
    // The second form stands for the next field. Its edit already holds a choice, so a list opened
    // there by mistake would show in its text and values.
    TfrmYF_LookupTest* other = CreateForm<TfrmYF_LookupTest>();
    TInputEditBDE* next = other->IEdt_yp;
    Configure(next);
    next->EnterBh = true;
    next->SetInputFieldIndex(E::svPYM);
    next->setText(u"西咪替丁"_s);
    next->ResultValues = row310;
    edit->SetInputFieldIndex(E::svPYM);
    Activate();
    // The second letter goes down before the list the first one's release asked for is up, and comes up in it.
    Type(edit, u"x"_s);
    // M is split on purpose: pressed before Settle, released once the list is up. That release
    // must not linger as a request to open another list.
    Send(edit, QEvent::KeyPress, Qt::Key_M, u"m"_s);
    Settle();
    ASSERT_TRUE(ListShown());
    Send(edit, QEvent::KeyRelease, Qt::Key_M, u"m"_s);
    edit->PopupList()->DismissPopup();
    Settle();
    // Only the release reaches the next edit, as when the Enter went down in another field and the
    // focus moved in between.
    Send(next, QEvent::KeyRelease, Qt::Key_Return, u"\r"_s);
    // Two turns of the event loop give a queued opening the chance to run; checking at once could
    // pass merely because the list had not opened yet.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Opening would have emptied the edit for the list's input box.
    EXPECT_FALSE(InputEditState::LookupHandledFlag);
    EXPECT_EQ(next->text(), u"西咪替丁"_s);
    EXPECT_EQ(next->ResultValues, row310);
    next->PopupList()->DismissPopup();
    delete other;
}

// No Enter is sent here. The loss of focus alone runs the direct lookup, and as 310 is unique its
// row is taken without the list.
TEST_F(LookupSuite, LeavingTheEditLooksTheCodeUp)
{
    edit->EnterBh = true;
    edit->SetInputFieldIndex(E::svBM);
    Type(edit, u"310"_s);
    form->edtNext->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->ResultValues, row310);
    EXPECT_FALSE(ListShown());
}

// One search in the list: the field and match mode set on the edit, the text put into the list's
// input box, and the codes expected back.
struct SearchCase
{
    E::TSRMValue field;
    E::TPPFXValue mode;
    const char16_t* text;
    bool ordered; // false: the statement has no ORDER BY, the rows are compared as a set
    QStringList codes;
};

TEST_F(LookupSuite, ListSearchesByFieldAndMatchMode)
{
    // pvXHPP matches from the start, pvQHPP anywhere and pvWQPP the whole value. For example, "01"
    // anywhere in the code finds 101, 201 and 2010, while "3" from the start finds only 310.
    const SearchCase cases[] = {
        {E::svPYM, E::pvXHPP, u"a", true, {u"101"_s, u"102"_s}},
        {E::svPYM, E::pvXHPP, u"B", true, {u"201"_s, u"2010"_s}}, // typed case does not matter
        {E::svPYM, E::pvQHPP, u"l", false, {u"101"_s, u"102"_s, u"201"_s, u"2010"_s}},
        {E::svPYM, E::pvWQPP, u"axl", true, {u"101"_s}},
        {E::svPYM, E::pvXHPP, u"20", true, {u"201"_s, u"2010"_s}}, // digits search the code too, code first
        {E::svBM, E::pvXHPP, u"3", true, {u"310"_s}},
        {E::svBM, E::pvQHPP, u"01", false, {u"101"_s, u"201"_s, u"2010"_s}},
        {E::svWBM, E::pvXHPP, u"b", true, {u"101"_s, u"102"_s}},
        {E::svWBM, E::pvXHPP, u"dw", true, {u"201"_s}}, // stored in upper case
        {E::svMC, E::pvQHPP, u"西林", false, {u"101"_s, u"2010"_s}},
        {E::svMC, E::pvXHPP, u"2", true, {u"201"_s, u"2010"_s}},
        {E::svALL, E::pvXHPP, u"b", true, {u"101"_s, u"102"_s, u"201"_s, u"2010"_s}}, // ordered by pinyin
        {E::svALL, E::pvQHPP, u"西", false, {u"101"_s, u"2010"_s, u"310"_s}}, // the list searches the name
        {E::svPYM, E::pvXHPP, u"q", true, {}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " field " + std::to_string(c.field) + " mode "
            + std::to_string(c.mode));
        edit->SetInputFieldIndex(c.field);
        edit->SetPPFX(c.mode);
        // Emptying the box first makes the next setText a real change, so the search runs even if
        // a case repeats the text before it.
        edit->PopupList()->EditInput->setText(QString());
        edit->PopupList()->EditInput->setText(QString::fromUtf16(c.text));
        QStringList got = ListCodes();
        QStringList want = c.codes;
        // Without an ORDER BY the database may return rows in any order, so both sides are sorted
        // and only the set of codes counts.
        if (!c.ordered) {
            got.sort();
            want.sort();
        }
        EXPECT_EQ(got, want);
    }
}

// Calls LocateByInput without any keys and compares the order exactly, with no sorting, even for
// matches anywhere. Searching all fields for "西" finds three rows in the list but none here,
// because the direct lookup leaves the name out.
TEST_F(LookupSuite, DirectLookupOrdersAlwaysAndDoesNotSearchTheName)
{
    struct Case
    {
        E::TSRMValue field;
        E::TPPFXValue mode;
        const char16_t* text;
        QStringList codes;
    };
    const Case cases[] = {
        {E::svPYM, E::pvQHPP, u"l", {u"101"_s, u"102"_s, u"201"_s, u"2010"_s}},
        {E::svALL, E::pvQHPP, u"西", {}},
        {E::svALL, E::pvXHPP, u"10", {u"101"_s, u"102"_s}},
    };
    edit->EnterBh = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        edit->SetInputFieldIndex(c.field);
        edit->SetPPFX(c.mode);
        edit->LocateByInput(QString::fromUtf16(c.text));
        EXPECT_EQ(ListCodes(), c.codes);
    }
}

TEST_F(LookupSuite, RowLimitHoldsUnlessTheDialectHasNone)
{
    edit->SetInputFieldIndex(E::svPYM);
    edit->SetPPFX(E::pvQHPP);
    // Four rows have an "l" in their pinyin, so a limit of 2 visibly cuts the result.
    edit->QueryOption.RecordNumber = 2;
    edit->PopupList()->EditInput->setText(u"l"_s);
    EXPECT_EQ(ListCodes().size(), 2);
    // For dvOther the statement carries no row limit, so the same search returns all four rows
    // although RecordNumber is still 2.
    edit->DataBaseType = E::dvOther;
    // The box still holds "l", and setting the same text again would change nothing; going through
    // "x" forces a new search with the new dialect.
    edit->PopupList()->EditInput->setText(u"x"_s);
    edit->PopupList()->EditInput->setText(u"l"_s);
    EXPECT_EQ(ListCodes().size(), 4);
}

TEST_F(LookupSuite, FilterAndOrderFieldShapeTheList)
{
    // The filter's value is bound by name instead of written into the text. With MAXXH at 3 it
    // drops 2010 from the four rows matching "l", and the descending order turns 101, 102, 201
    // round.
    edit->QueryOption.FilterStr = u"XH0000 <= :MAXXH"_sql;
    edit->QueryOption.FilterParams = {{u"MAXXH"_s, 3}};
    edit->SetOrderField(u"XH0000 desc"_s);
    edit->SetInputFieldIndex(E::svPYM);
    edit->SetPPFX(E::pvQHPP);
    edit->PopupList()->EditInput->setText(u"l"_s);
    EXPECT_EQ(ListCodes(), QStringList({u"201"_s, u"102"_s, u"101"_s}));
}

TEST_F(LookupSuite, TypedQuoteIsAValueInEveryModeAndChangesNoStatement)
{
    QStringList statements;
    // The observer records the text of each statement sent, so two searches can be compared by
    // their SQL and not only by their rows.
    connection->SetStatementObserver([&](const QString& sql) { statements << sql; });
    edit->EnterBh = true;
    // Walks the enums as integers, which relies on svBM to svALL and pvXHPP to pvWQPP being
    // consecutive. A field or mode added outside these ends would not be covered.
    for (int field = E::svBM; field <= E::svALL; ++field)
        for (int mode = E::pvXHPP; mode <= E::pvWQPP; ++mode) {
            SCOPED_TRACE("field " + std::to_string(field) + " mode " + std::to_string(mode));
            edit->SetInputFieldIndex(E::TSRMValue(field));
            edit->SetPPFX(E::TPPFXValue(mode));
            statements.clear();
            edit->PopupList()->EditInput->setText(u"zqx"_s);
            edit->LocateByInput(u"zqx"_s);
            // Holds two statements, one from the list's search and one from the direct lookup.
            // They are the pattern that the quoted text must reproduce exactly.
            const QStringList plain = statements;
            statements.clear();
            edit->PopupList()->EditInput->setText(u"zq'x"_s);
            const QStringList listRows = ListCodes();
            edit->LocateByInput(u"zq'x"_s);
            // Equal statement texts show that the typed text travels as a bound value; a quote
            // written into the SQL, even an escaped one, would make them differ.
            EXPECT_EQ(statements, plain);
            ASSERT_EQ(statements.size(), 2);
            // An active query shows that the search with the quote really ran, since equal
            // statement texts alone would not rule out an error on execution.
            EXPECT_TRUE(edit->PopupList()->Query1->Active());
            // Row 909 has zq'x as its pinyin, so only the searches that cover pinyin can find it;
            // for the other fields the statement check is enough.
            if (field == E::svPYM || field == E::svALL) {
                EXPECT_EQ(listRows, QStringList({u"909"_s}));
            }
        }
    // The observer refers to the local list of statements, so it has to be removed before that
    // list goes out of scope.
    connection->SetStatementObserver({});
    edit->SetInputFieldIndex(E::svPYM);
    EXPECT_TRUE(edit->LocateByInput(u"zq'x"_s));
    EXPECT_EQ(edit->ResultValues.value(0), u"909"_s);
}

TEST_F(LookupSuite, NamesThatAreNotNamesAreRefused)
{
    // Table, column and order names become part of the SQL text and cannot be bound, so anything
    // but a plain name is refused: here a second statement, a comment, a subquery and one word too
    // many.
    const QString bad[] = {u"LOOKUP_FIXTURE; delete from LOOKUP_FIXTURE"_s, u"LOOKUP_FIXTURE--"_s, u"(select 1) x"_s,
        u"LOOKUP_FIXTURE a b"_s};
    for (const QString& table : bad) {
        SCOPED_TRACE(table.toStdString());
        edit->QueryOption.TableName = table;
        // Building the statement throws, whereas LocateByInput catches the error and answers
        // false, the same answer as for a code that matches nothing.
        EXPECT_THROW(edit->BuildPopupSql(u"a"_s, false, {}), DbError);
        edit->EnterBh = true;
        EXPECT_FALSE(edit->LocateByInput(u"101"_s)); // swallowed, no message
    }
    // A table name with one alias is allowed, extra spaces included, and so is a column qualified
    // by that alias.
    edit->QueryOption.TableName = u"LOOKUP_FIXTURE  f"_s;
    edit->QueryOption.FieldList[0] = u"f.BM0000"_s;
    EXPECT_NO_THROW(edit->BuildPopupSql(u"a"_s, false, {}));
    // An expression is refused even though its first part is the column name accepted just above.
    edit->QueryOption.FieldList[0] = u"f.BM0000 || 'x'"_s;
    EXPECT_THROW(edit->BuildPopupSql(u"a"_s, false, {}), DbError);
    // The column is put back to a plain name so that only the order field can cause the next
    // refusal.
    edit->QueryOption.FieldList[0] = u"BM0000"_s;
    edit->SetOrderField(u"XH0000; drop table x"_s);
    EXPECT_THROW(edit->BuildPopupSql(u"a"_s, false, u"XH0000; drop table x"_s), DbError);

    TQueryOption option;
    // A configured filter is a whole condition, so it is checked as one: quoted literals and an
    // "in" list pass, and the text is kept unchanged.
    EXPECT_TRUE(option.SetConfiguredFilter(u"SFYX00 = '1' and LBBH00 in ('1','2')"_s));
    EXPECT_EQ(option.FilterStr.Text(), u"SFYX00 = '1' and LBBH00 in ('1','2')"_s);
    // A second statement, a line comment, an unclosed quote and a block comment are each refused.
    // The accepted filter must survive, so a refusal may not clear or half replace it.
    for (const QString& f : {u"1=1; delete from t"_s, u"1=1 -- x"_s, u"a = 'b"_s, u"/* x */ 1=1"_s}) {
        EXPECT_FALSE(option.SetConfiguredFilter(f)) << f.toStdString();
        EXPECT_EQ(option.FilterStr.Text(), u"SFYX00 = '1' and LBBH00 in ('1','2')"_s);
    }
}

TEST_F(LookupSuite, TypingLetsOnlyCodeCharactersIntoTheText)
{
    struct Case
    {
        int key;
        const char16_t* text;
        bool enters;
    };
    // The percent sign and the period count as code characters next to letters and digits; the
    // quote, minus, comma, Chinese text and Tab do not.
    const Case cases[] = {
        {Qt::Key_A, u"a", true},
        {Qt::Key_5, u"5", true},
        {Qt::Key_Percent, u"%", true},
        {Qt::Key_Period, u".", true},
        {Qt::Key_Apostrophe, u"'", false},
        {Qt::Key_Minus, u"-", false},
        {Qt::Key_Comma, u",", false},
        {Qt::Key_unknown, u"西", false},
        {Qt::Key_Tab, u"\t", false},
    };
    edit->EnterBh = true; // no list in the way
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        edit->setText(QString());
        // Only the press is sent, as that is the event that puts the character into the text.
        Send(edit, QEvent::KeyPress, c.key, QString::fromUtf16(c.text));
        EXPECT_EQ(edit->text(), c.enters ? QString::fromUtf16(c.text) : QString());
    }
    // Text from an input method never arrives either.
    edit->setText(QString());
    // Text committed by an input method comes without an ordinary key press, so the filter on keys
    // does not cover it and it needs a check of its own.
    QInputMethodEvent ime;
    ime.setCommitString(u"西林"_s);
    QApplication::sendEvent(edit, &ime);
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(LookupSuite, ActingAsAnEditTakesAnyTextAndLooksNothingUp)
{
    // As a plain edit it takes the quote and the input method's text that a lookup edit refuses.
    // EnterBh is set as well, to show that Enter still searches nothing in this mode.
    edit->SetActAsEdit(true);
    edit->EnterBh = true;
    edit->ResultValues = row310;
    Key(edit, Qt::Key_Apostrophe, u"'"_s);
    Key(edit, Qt::Key_A, u"a"_s);
    QInputMethodEvent ime;
    ime.setCommitString(u"西"_s);
    QApplication::sendEvent(edit, &ime);
    Key(edit, Qt::Key_Return, u"\r"_s);
    Settle();
    EXPECT_EQ(edit->text(), u"'a西"_s);
    EXPECT_FALSE(ListShown());
    // Backspace removes one character and leaves ResultValues alone, whereas in a lookup edit it
    // empties both text and choice.
    Key(edit, Qt::Key_Backspace, u"\b"_s);
    EXPECT_EQ(edit->text(), u"'a"_s);
    EXPECT_EQ(edit->ResultValues, row310);
    // Return is passed on to the form once, although no lookup took place.
    EXPECT_EQ(form->enters.size(), 1);
}

TEST_F(LookupSuite, DeleteAndBackspaceClearTheChoice)
{
    for (int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        edit->ResultValues = row310;
        edit->setText(u"310"_s);
        // With the cursor after the 3, an ordinary Delete would leave "30" and Backspace "10", so
        // an empty text proves that the whole code went with the choice.
        edit->setCursorPosition(1);
        Send(edit, QEvent::KeyPress, key, {});
        EXPECT_TRUE(edit->ResultValues.isEmpty());
        EXPECT_EQ(edit->text(), QString());
    }
}

TEST_F(LookupSuite, KeyReleasedWithAModifierHeldOpensNoList)
{
    // Shift is still down when A comes up, so the letter enters the text but its release asks for
    // no list.
    Send(edit, QEvent::KeyPress, Qt::Key_A, u"A"_s, Qt::ShiftModifier);
    Send(edit, QEvent::KeyRelease, Qt::Key_A, u"A"_s, Qt::ShiftModifier);
    Settle();
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(edit->text(), u"A"_s);

    Send(edit, QEvent::KeyPress, Qt::Key_B, u"b"_s);
    Send(edit, QEvent::KeyRelease, Qt::Key_B, u"b"_s);
    Settle();
    EXPECT_TRUE(ListShown());
    // The list receives the whole text and not just the letter that opened it, so the earlier "A"
    // is searched too.
    EXPECT_EQ(edit->PopupList()->EditInput->text(), u"Ab"_s);
    EXPECT_EQ(edit->text(), u"Ab"_s);
}

TEST_F(LookupSuite, EnterInTheListTakesTheRowUntrimmedAndTellsTheForm)
{
    edit->SetInputFieldIndex(E::svBM);
    edit->SetPPFX(E::pvXHPP);
    // The 3 opens the list and the 1 goes into the list's own box, so the search is "31" and row
    // 310 is the current one.
    Type(edit, u"3"_s);
    Settle();
    Type(edit->PopupList()->EditInput, u"1"_s);
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(edit->PopupList()->StTxtResult->text(), u"310   "_s);
    Key(edit->PopupList()->EditInput, Qt::Key_Return, u"\r"_s);
    Settle();

    EXPECT_FALSE(ListShown());
    // A row taken from the list keeps the padding of the stored code, unlike the direct lookup,
    // which trims its values. Code that compares the first value has to allow for both.
    EXPECT_EQ(edit->ResultValues, QStringList({u"310   "_s, u"西咪替丁"_s, u"xmtd"_s, u"sknd"_s}));
    EXPECT_EQ(edit->text(), u"310   "_s);
    ASSERT_EQ(form->enters.size(), 1);
    EXPECT_EQ(form->enters[0].value(1), u"西咪替丁"_s);
}

TEST_F(LookupSuite, CtrlDigitTakesTheRowAtThatPositionWhenThereIsOne)
{
    edit->SetInputFieldIndex(E::svBM);
    edit->SetPPFX(E::pvQHPP);
    Type(edit, u"0"_s);
    Settle();
    Type(edit->PopupList()->EditInput, u"1"_s); // 101, 201, 2010
    ASSERT_TRUE(ListShown());
    ASSERT_EQ(edit->PopupList()->Query1->RecordCount(), 3);
    QWidget* input = edit->PopupList()->EditInput;

    // Ctrl with a digit counts rows from zero, so Ctrl+3 asks for a fourth row. With three rows
    // the key does nothing and the list stays open.
    Key(input, Qt::Key_3, u"3"_s, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(ListShown());
    EXPECT_TRUE(edit->ResultValues.isEmpty());
    EXPECT_TRUE(form->enters.isEmpty());

    // The code is read before the key closes the list, and from the query itself, because a match
    // anywhere has no fixed order and the third row cannot be known in advance.
    const QString third = edit->PopupList()->Query1->AsStringAt(2, 0);
    // Ctrl+2 takes the third row, and the keypad modifier held along with Ctrl makes no
    // difference.
    Key(input, Qt::Key_2, u"2"_s, Qt::ControlModifier | Qt::KeypadModifier);
    Settle();
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(edit->ResultValues.value(0), third);
    EXPECT_EQ(form->enters.size(), 1);
}

TEST_F(LookupSuite, EscRestoresThePreviousChoiceAndStillSendsEnter)
{
    edit->ResultValues = {u"102"_s, u"阿司匹林"_s, u"aspl"_s, u"bnab"_s};
    // The text is emptied while the earlier choice stays in ResultValues, which is where Esc gets
    // the code it puts back.
    edit->setText(QString());
    Type(edit, u"a"_s);
    Settle();
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(edit->text(), u"a"_s); // the search, typed in the edit
    Key(edit->PopupList()->EditInput, Qt::Key_Escape);
    Settle();

    EXPECT_FALSE(ListShown());
    EXPECT_EQ(edit->text(), u"102"_s);
    EXPECT_EQ(edit->ResultValues.value(0), u"102"_s);
    // Esc also passes an Enter to the form, so one is counted here and a second after the next
    // round.
    ASSERT_EQ(form->enters.size(), 1);

    // Without an earlier choice the edit stays empty and still hears the Enter.
    edit->ResultValues.clear();
    Type(edit, u"b"_s);
    Settle();
    Key(edit->PopupList()->EditInput, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(form->enters.size(), 2);
}

TEST_F(LookupSuite, CtrlMAndCtrlPStepTheFieldAndTheMatchMode)
{
    edit->SetInputFieldIndex(E::svBM);
    edit->SetPPFX(E::pvXHPP);
    Type(edit, u"a"_s);
    Settle();
    ASSERT_TRUE(ListShown());
    TfrmdisplayinputBDE* list = edit->PopupList();
    // Starting from the code, five steps run through name, pinyin, wubi and all fields and come
    // back to the code, so the last step tests the wrap-around.
    const QString fields[] = {u"名称"_s, u"拼音"_s, u"五笔"_s, u"所有"_s, u"编码"_s};
    for (const QString& caption : fields) {
        // Ctrl+M yields the same "\r" character as Enter. The list therefore has to look at the
        // key and its modifier, or stepping the field would take the current row.
        Key(list->EditInput, Qt::Key_M, u"\r"_s, Qt::ControlModifier);
        EXPECT_EQ(list->TlBtnInputField->text(), caption);
    }
    EXPECT_EQ(edit->InputFieldIndex(), E::svBM);
    // From matching at the start the mode steps to anywhere, then to the whole value, and round to
    // the start again.
    const QString modes[] = {u"前后"_s, u"完全"_s, u"向后"_s};
    for (const QString& caption : modes) {
        Key(list->EditInput, Qt::Key_P, u"\x10"_s, Qt::ControlModifier);
        EXPECT_EQ(list->TlBtnPPFX->text(), caption);
    }
    // The choice stays on the edit and searches at once: pinyin from the start finds "a…".
    list->menupym->trigger();
    EXPECT_EQ(edit->InputFieldIndex(), E::svPYM);
    EXPECT_EQ(ListCodes(), QStringList({u"101"_s, u"102"_s}));
}

TEST_F(LookupSuite, ShowAllFieldsShowsOnlyTheSearchedCodeColumn)
{
    edit->QueryOption.ShowAllFields = true;
    // FieldList holds four strings per column: name, caption, width and whether it is shown. Index
    // 15 is thus the shown flag of the fourth column, wubi, set to yes here so that hiding it is
    // the list's own doing.
    edit->QueryOption.FieldList[15] = u"是"_s;
    struct Case
    {
        E::TSRMValue field;
        QList<bool> visible; // BM, MC, PYM, WBM
    };
    // The name shows in every case, the code or pinyin only while that field is searched.
    // Searching all fields shows the name alone.
    const Case cases[] = {
        {E::svBM, {true, true, false, false}},
        {E::svPYM, {false, true, true, false}},
        {E::svMC, {false, true, false, false}},
        {E::svALL, {false, true, false, false}},
    };
    Type(edit, u"a"_s);
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.field));
        edit->SetInputFieldIndex(c.field);
        // The field is changed on the edit while the list is open, so the list has to be refreshed
        // before its columns follow.
        edit->PopupList()->RefreshPopupList();
        QList<bool> shown;
        for (TGridColumn* column : edit->PopupList()->DbGridEhInputHint->Columns())
            shown << column->Visible();
        EXPECT_EQ(shown, c.visible);
    }
}

} // namespace

namespace {

TEST_F(LookupSuite, ListRowsTakeTheirColoursAndTheMemoFromTheirColumns)
{
    edit->QueryOption.ColorFieldName = u"XH0000"_s;
    // Assigning an expression raises no error; it is refused when the statement is built.
    edit->QueryOption.BackColorFieldName = u"case when XH0000 = 2 then 0 else 255 end"_s;
    EXPECT_THROW(edit->BuildPopupSql(u"a"_s, false, {}), DbError); // a colour column is a name
    edit->QueryOption.BackColorFieldName = u"XH0000"_s;
    edit->QueryOption.DisplayMemo = true;
    edit->QueryOption.MemoFieldName = u"MC0000"_s;
    edit->SetInputFieldIndex(E::svPYM);
    edit->SetPPFX(E::pvXHPP);
    Type(edit, u"a"_s); // amxl (1), aspl (2)
    Settle();
    ASSERT_TRUE(ListShown());
    TfrmdisplayinputBDE* list = edit->PopupList();
    TDBGridEh* grid = list->DbGridEhInputHint;
    // The two checks use different rows: amxl in row 0 has XH0000 = 1 for its text colour, aspl in
    // row 1 has 2 for its background, so a colour taken from the wrong row would show.
    EXPECT_EQ(grid->CellTextColor(0, 0), ColorFromWin(1));
    EXPECT_EQ(grid->CellBackground(1, 0), ColorFromWin(2));
    EXPECT_TRUE(list->DBMemo1->isVisibleTo(list));
    EXPECT_EQ(list->DBMemo1->toPlainText(), u"阿莫西林"_s);
    // The result values carry the extra columns after the listed ones.
    Key(list->EditInput, Qt::Key_Return, u"\r"_s);
    Settle();
    // After the four listed columns come the memo, the text colour and the background colour, in
    // that order; for row 101 these are its name, 1 and 1.
    EXPECT_EQ(edit->ResultValues.mid(4), QStringList({u"阿莫西林"_s, u"1"_s, u"1"_s}));
}

TEST_F(LookupSuite, WithoutAColourColumnRowsAlternateAndTheSettingMakesTheFirstColumnBold)
{
    // The setting is committed before the list opens, because the bold first column depends on it.
    connection->Execute(u"insert into XT_XTCS00 (NAME00, VALUE0) values ('XT_SRFSLXSCT', 'Yes')"_sql);
    connection->Execute(u"COMMIT"_sql);
    edit->SetInputFieldIndex(E::svPYM);
    edit->SetPPFX(E::pvXHPP);
    Type(edit, u"a"_s);
    Settle();
    ASSERT_TRUE(ListShown());
    TDBGridEh* grid = edit->PopupList()->DbGridEhInputHint;
    // With no colour column set, the background depends on the row's position alone: white for the
    // first row, the tint for the second.
    EXPECT_EQ(grid->CellBackground(0, 1), ColorFromWin(0xFFFFFF));
    EXPECT_EQ(grid->CellBackground(1, 1), ColorFromWin(0xFDF6F0));
    EXPECT_TRUE(TfrmdisplayinputBDE::FirstColumnBold());
    const QFont first = grid->model()->index(0, 0).data(Qt::FontRole).value<QFont>();
    EXPECT_TRUE(first.bold());
    EXPECT_FALSE(grid->model()->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
    // The setting is deleted and committed again so that it does not stay in the database for
    // later tests.
    connection->Execute(u"delete from XT_XTCS00 where NAME00 = 'XT_SRFSLXSCT'"_sql);
    connection->Execute(u"COMMIT"_sql);
}

TEST_F(LookupSuite, ListOpensJustBelowTheEditOrOverIt)
{
    for (bool below : {true, false}) {
        edit->SetNeedOffSetShow(below);
        Type(edit, u"a"_s);
        Settle();
        ASSERT_TRUE(ListShown());
        // The list lies in the edit's own window.
        ASSERT_EQ(edit->PopupList()->parentWidget(), form);
        const QPoint under = edit->mapTo(form, QPoint(0, edit->height()));
        // Measured from the edit's lower edge. With an edit 20 high whose lower edge is at 120,
        // the list starts at 118 when below, overlapping by 2, or at 96 when over it, 4 above the
        // edit's top.
        EXPECT_EQ(edit->PopupList()->pos().y(), below ? under.y() - 2 : under.y() - edit->height() - 4);
        EXPECT_EQ(edit->PopupList()->pos().x(), under.x() - 1);
        // Esc closes the list, so the second round opens it anew with the other setting.
        Key(edit->PopupList()->EditInput, Qt::Key_Escape);
        Settle();
    }
}

} // namespace

namespace {

TEST_F(LookupSuite, SpaceTakesTheRowOnlyWhenTheEditAsksForIt)
{
    edit->SetInputFieldIndex(E::svBM);
    edit->SetPPFX(E::pvXHPP);
    struct Case
    {
        bool spaceChooses;
        Qt::KeyboardModifiers modifiers;
        bool taken;
    };
    // Space takes the row only when the setting is on and no Ctrl is held; each of the first two
    // cases breaks one of these conditions.
    const Case cases[] = {
        {false, Qt::NoModifier, false},
        {true, Qt::ControlModifier, false},
        {true, Qt::NoModifier, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spaceChooses);
        edit->SetKeySpaceMakeChoice(c.spaceChooses);
        edit->ResultValues.clear();
        Type(edit, u"3"_s);
        Settle();
        ASSERT_TRUE(ListShown());
        // Only the release is sent, so the choice hangs on Space coming up and not on its press.
        Send(edit->PopupList()->EditInput, QEvent::KeyRelease, Qt::Key_Space, u" "_s, c.modifiers);
        Settle();
        EXPECT_EQ(!ListShown(), c.taken);
        // The list hands over the padded code, hence the trimming. When nothing was taken,
        // value(0) of the empty list gives an empty string.
        EXPECT_EQ(edit->ResultValues.value(0).trimmed(), c.taken ? u"310"_s : QString());
        // After a refused Space the list is still open and is closed here, so that the next round
        // starts from the edit.
        if (ListShown())
            Key(edit->PopupList()->EditInput, Qt::Key_Escape);
        Settle();
    }
}

TEST_F(LookupSuite, DoubleClickInTheListTakesTheRow)
{
    edit->SetInputFieldIndex(E::svPYM);
    edit->SetPPFX(E::pvXHPP);
    Type(edit, u"a"_s); // amxl, aspl
    Settle();
    ASSERT_TRUE(ListShown());
    TDBGridEh* grid = edit->PopupList()->DbGridEhInputHint;
    // The click lands on the second row, aspl, while the first is current when the list opens;
    // getting amxl would mean that the position was ignored.
    const QPoint at = grid->visualRect(grid->model()->index(1, 0)).center();
    // This is the order in which Qt delivers a real double click, with the second press replaced
    // by the double-click event. The events go to the viewport, where item views receive their
    // mouse input.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
             QEvent::MouseButtonRelease}) {
        // In a release event the left button no longer counts as held, so the set of held buttons
        // is empty there.
        QMouseEvent e(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &e);
    }
    Settle();
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(edit->ResultValues.value(2), u"aspl"_s);
    EXPECT_EQ(form->enters.size(), 1);
}

} // namespace
