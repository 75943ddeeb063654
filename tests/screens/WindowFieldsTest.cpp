// The windows of every subsystem on a copy of the demo database at 1280x800: a patient's sex reads as a word
// wherever a window shows it, and every caption stands with its field.

#include "CardSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "ScreenFit.h"
#include "UnitYF_BQTYKD.h"
#include "UnitYF_BQZYBY.h"
#include "UnitYF_CKCX.h"
#include "UnitYF_MZCFDTTY.h"
#include "UnitYF_MZCFGJ.h"
#include "UnitYF_MZCFTYKD.h"
#include "UnitYF_MZDMCFFY.h"
#include "UnitYF_MZDMCFGJ.h"
#include "UnitYF_RKCX.h"
#include "UnitYF_SLDXG.h"
#include "UnitYF_SLRKQR.h"
#include "UnitYF_YPRKQR.h"
#include "UnitYF_YPTJQR.h"
#include "UnitYF_ZYCFFY.h"
#include "UnitYF_ZYCFGJ.h"
#include "UnitYF_ZYCFTYKD.h"
#include "UnitYF_ZYDMCFFY.h"
#include "UnitYF_ZYDMCFGJ.h"
#include "uBaseDLLForm.h"
#include "uModuleGlobals.h"
#include "uModuleLifetime.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Qt's entry for a key read from the display: the control with the focus first, then the shortcuts.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(
    QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods, const QString& text, bool autorep, ushort count);

namespace {

// Where a window is opened: the outpatient pharmacy (1001 at 401) or the inpatient one (1011 at 402).
enum class Desk { Outpatient, Inpatient };

// Opens the windows of both pharmacies on the test database and checks what a user meets there:
// the patient's sex, the places of the captions and the keys that reach a control. Each test is a
// table of cases run through one loop. SignIn sets the operator and department, then the case's
// open function calls Show, which leaves the form in the shared member window, and the checks look
// up controls in that form by object name or text. A pass ends by destroying the form and rolling
// back the connection, so that cases do not build on each other's uncommitted changes.
class WindowFields : public CardSuite
{
protected:
    void SetUp() override
    {
        CardSuite::SetUp();
        // The inpatient windows take a typed inpatient number.
        host.SetSysParam(u"XT_ZYXTSFSYZLK"_s, u"0"_s);
        // Comes after the parameter above, so that the settings are loaded with it in place.
        LoadSettings();
    }
    void TearDown() override
    {
        // A fatal assertion leaves a test before the reset at the end of its loop, so a form can
        // still be open here. It has to go before the base class tears down; left to the fixture's
        // destructor, it would outlive that.
        window.reset();
        CardSuite::TearDown();
    }

    // Puts the same operator and department into the host and into the module's globals, so that
    // code reading either one sees the same desk. It runs once per case, before the window is
    // created, and may switch desks between two cases of a test.
    void SignIn(Desk desk)
    {
        const bool outpatient = desk == Desk::Outpatient;
        host.operatorNo = outpatient ? 1001 : 1011;
        host.operatorName = outpatient ? u"张药师"_s : u"赵药师"_s;
        host.deptNo = outpatient ? 401 : 402;
        host.deptName = outpatient ? u"门诊药房"_s : u"住院药房"_s;
        // The host's four fields must be filled before this call, or the context would be asked
        // for while they still hold the previous desk.
        HostContext = host.Context();
        CurOperatorNo = host.operatorNo;
        CurOperatorName = host.operatorName;
        CurDeptNo = host.deptNo;
        CurDeptName = host.deptName;
        // The pharmacy worked in is the department signed in to, so both globals get the same
        // number, 401 or 402.
        PharmacyDeptNo = host.deptNo;
        // Stays last, so that the shared components are created with the new desk's globals
        // already set.
        CreateSharedComponents();
    }

public:
    // The window shown at the small screen, as a page shows it.
    template <class T> T* Show()
    {
        auto* form = CreateForm<T>();
        // The fixture owns the form from here on; the pointer returned is good only until window
        // is reset. A form still held from before is deleted at this point, after the new one has
        // been created.
        window.reset(form);
        form->resize(1280, 800);
        form->show();
        // Without an active window setFocus would only be remembered, and
        // QApplication::focusWidget would not name the control that the key tests have just
        // chosen.
        QApplication::setActiveWindow(form);
        // Lets the events queued by showing the form run before a test looks at its controls.
        QCoreApplication::processEvents();
        return form;
    }

    // The number typed into the window's edit and Enter pressed there.
    void TypeNumber(const QString& edit, const QString& number)
    {
        // A missing edit ends only this helper, not the test that called it; the caller goes on to
        // its own check, and the loop to its next case.
        auto* target = window->findChild<QLineEdit*>(edit);
        ASSERT_NE(target, nullptr) << edit.toStdString();
        target->setFocus();
        // Replaces whatever the edit held. The digits produce no key events this way; Return is
        // the only key the window sees.
        target->setText(number);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        // sendEvent delivers at once, so handlers of the key press have run when it returns. The
        // processEvents call at the end is for work they posted for later.
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
    }

    // Takes the field as a line edit or, failing that, as a label, so a table row need not say
    // which kind its window uses. A name found as neither is recorded as a failure, and the null
    // string returned then fails the caller's comparison with a word as well.
    QString TextOf(const QString& field) const
    {
        if (auto* edit = window->findChild<QLineEdit*>(field))
            return edit->text();
        if (auto* label = window->findChild<QLabel*>(field))
            return label->text();
        ADD_FAILURE() << "no field " << field.toStdString();
        return {};
    }

    // Being a member, it is constructed before SetUp runs and thus before SignIn changes the
    // globals, and it is destroyed only after TearDown.
    ModuleGlobalsSnapshot saved;
    // The form of the current case, null between cases. The helpers use it unchecked, so Show has
    // to come before them.
    std::unique_ptr<TBaseDLLForm> window;
};

// The demo's patients: 陈二 (registration MZ0000060002) and 黄四 (ZY000002) are women, 刘一 (MZ0000060001, with a
// narcotic prescription) a man. Each window that shows the sex of the patient it found shows the word.
TEST_F(WindowFields, EveryWindowShowsThePatientsSexAsItsWord)
{
    const struct
    {
        const char* window;
        Desk desk;
        // The lambdas reach the fixture through a WindowFields reference. A test class derived
        // from the fixture may use only public members through such a reference, so Show cannot be
        // protected.
        std::function<void(WindowFields&)> open;
        QString edit, number, field, word;
    } cases[] = {
        {"outpatient pricing", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_MZCFGJ>(); }, u"UEdtGHH"_s,
            u"MZ0000060002"_s, u"EdtXB"_s, u"女"_s},
        {"outpatient narcotic pricing", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_MZDMCFGJ>(); },
            u"UEdtGHH"_s, u"MZ0000060002"_s, u"stXB"_s, u"女"_s},
        {"outpatient narcotic dispensing", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_MZDMCFFY>(); },
            u"UEdtGHH"_s, u"MZ0000060001"_s, u"stXB"_s, u"男"_s},
        {"inpatient pricing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYCFGJ>(); }, u"UEdtZYH"_s,
            u"ZY000002"_s, u"EdtXB"_s, u"女"_s},
        {"inpatient narcotic pricing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYDMCFGJ>(); },
            u"UEdtZYH"_s, u"ZY000002"_s, u"stXB"_s, u"女"_s},
        {"inpatient dispensing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYCFFY>(); }, u"UEdtZYH"_s,
            u"ZY000002"_s, u"EdtXB"_s, u"女"_s},
        {"inpatient narcotic dispensing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYDMCFFY>(); },
            u"UEdtZYH"_s, u"ZY000002"_s, u"EdtXB"_s, u"女"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        SignIn(c.desk);
        c.open(*this);
        // Clears messages from the opening, so that the count printed on a failure covers the
        // typed number alone. A count above zero hints that the window answered with a message.
        prompter.Reset();
        TypeNumber(c.edit, c.number);
        EXPECT_EQ(TextOf(c.field), c.word) << "messages: " << prompter.Log().size();
        window.reset();
        // Undoes what the window left uncommitted, after the window itself is gone, so that the
        // next case finds the demo data unchanged by it.
        Transaction(connection).Rollback();
    }
}

// Every caption of the listed windows stands beside or above its field and goes with it; a key caption "(1)"
// names its field; no column title is a field's name.
TEST_F(WindowFields, EveryCaptionStandsWithItsField)
{
    const struct
    {
        const char* window;
        Desk desk;
        std::function<void(WindowFields&)> open;
    } windows[] = {
        {"outpatient pricing", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_MZCFGJ>(); }},
        {"outpatient narcotic pricing", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_MZDMCFGJ>(); }},
        {"outpatient narcotic dispensing", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_MZDMCFFY>(); }},
        {"outpatient return order", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_MZCFTYKD>(); }},
        {"same-day return", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_MZCFDTTY>(); }},
        {"inpatient pricing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYCFGJ>(); }},
        {"inpatient narcotic pricing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYDMCFGJ>(); }},
        {"inpatient dispensing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYCFFY>(); }},
        {"inpatient narcotic dispensing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYDMCFFY>(); }},
        {"inpatient return order", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYCFTYKD>(); }},
        {"requisition list", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_SLDXG>(); }},
        {"requisition booking", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_SLRKQR>(); }},
        {"stock-in correction", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_RKCX>(); }},
        {"stock-out correction", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_CKCX>(); }},
        {"price change confirmation", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_YPTJQR>(); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        SignIn(w.desk);
        w.open(*this);
        // An empty list means no faults. The second call, which makes the message, runs only when
        // the comparison fails. A failure does not end the loop, so one run reports the faults of
        // every window in the table.
        EXPECT_EQ(CaptionFaults(window.get()), QStringList())
            << CaptionFaults(window.get()).join(u"; "_s).toStdString();
        window.reset();
        Transaction(connection).Rollback();
    }
}

// Alt with a letter is a command wherever the focus is and whichever key is let go first: in every control of these
// windows that takes the focus, a letter no button of the window answers types nothing, and its release (without
// Alt when Alt went up first) reaches no control, which would take it for a key of its own.
TEST_F(WindowFields, AnAltLetterIsNoKeyOfTheControlWithTheFocusInEitherOrder)
{
    const struct
    {
        const char* window;
        Desk desk;
        std::function<void(WindowFields&)> open;
    } windows[] = {
        {"unit-dose dispensing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_BQZYBY>(); }},
        {"ward return order", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_BQTYKD>(); }},
        {"outpatient pricing", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_MZCFGJ>(); }},
        {"outpatient return order", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_MZCFTYKD>(); }},
        {"same-day return", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_MZCFDTTY>(); }},
        {"inpatient pricing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYCFGJ>(); }},
        {"inpatient dispensing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYCFFY>(); }},
        {"inpatient return order", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYCFTYKD>(); }},
        {"requisition list", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_SLDXG>(); }},
        {"requisition booking", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_SLRKQR>(); }},
        {"stock-in review", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_YPRKQR>(); }},
        {"price change confirmation", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_YPTJQR>(); }},
    };
    // What reaches a control of its own: the letter let go.
    struct Seen : QObject
    {
        // The Qt key code to count; the release of Alt itself has another code and is left out.
        int key = 0;
        int releases = 0;
        // A filter on the control sees an event before the control does, but after the filters on
        // the application. A release swallowed at the application therefore leaves the count at
        // zero. Returning false lets the event go on, so watching does not change what the control
        // does with it.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == key)
                ++releases;
            return false;
        }
    };
    // Looks up the focus anew for each event, as keys go to whichever control has the focus at
    // that moment. With no focus nothing is sent.
    const auto send = [](QEvent::Type type, int key, Qt::KeyboardModifiers held, const QString& text = {}) {
        if (QWidget* focus = QApplication::focusWidget()) {
            QKeyEvent event(type, key, held, text);
            QApplication::sendEvent(focus, &event);
        }
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        SignIn(w.desk);
        w.open(*this);
        // A letter no button of the window answers: the key reaches the control with the focus.
        QString used;
        for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            // The letter after the ampersand is the button's Alt key. Buttons marked (&Z) and (&X)
            // would make used "zx", and the loop below would then choose j.
            const qsizetype at = b->text().indexOf(u'&');
            if (at >= 0 && at + 1 < b->text().size())
                used += b->text().at(at + 1).toLower();
        }
        QChar letter;
        // The first free candidate stays, since letter is no longer null for those after it. With
        // all ten taken the assertion below ends the test.
        for (const QChar c : u"zxjkvyuwgh"_s)
            if (!used.contains(c) && letter.isNull())
                letter = c;
        ASSERT_FALSE(letter.isNull()) << used.toStdString();
        // Qt numbers its letter keys in alphabetical order from Key_A, so j, nine places after a,
        // gives Key_J.
        const int key = Qt::Key_A + (letter.unicode() - u'a');
        int controls = 0;
        for (QWidget* control : window->findChildren<QWidget*>()) {
            // Only controls that take typed keys count here; buttons and plain containers are
            // passed over.
            const bool typed = qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractItemView*>(control)
                || qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QPlainTextEdit*>(control);
            if (!typed || !control->isVisible() || !control->isEnabled() || control->focusPolicy() == Qt::NoFocus)
                continue;
            control->setFocus();
            // A control may hand the focus on, as the line edit inside a spin box does to the spin
            // box. It is skipped here, and the spin box has its own turn.
            if (QApplication::focusWidget() != control)
                continue;
            ++controls;
            for (const bool altFirst : {false, true}) {
                SCOPED_TRACE(control->objectName().toStdString() + (altFirst ? ", Alt let go first" : ""));
                auto* edit = qobject_cast<QLineEdit*>(control);
                // Only a line edit has its text compared. For the other kinds the release alone is
                // checked.
                const QString before = edit ? edit->text() : QString();
                // A fresh counter for each order of release, so that the second run does not
                // inherit the first one's count.
                Seen seen;
                seen.key = key;
                control->installEventFilter(&seen);
                send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
                // Follows the path of a real key: shortcuts are offered the letter first, and the
                // key press is sent only if none of them took it.
                if (!qt_sendShortcutOverrideEvent(control, 0, key, Qt::AltModifier, letter, false, 1))
                    send(QEvent::KeyPress, key, Qt::AltModifier, letter);
                if (altFirst) {
                    send(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
                    // With Alt already up this release carries no modifier and looks just like
                    // that of a plainly typed letter, which makes it the harder order to tell
                    // apart.
                    send(QEvent::KeyRelease, key, Qt::NoModifier, letter);
                } else {
                    send(QEvent::KeyRelease, key, Qt::AltModifier, letter);
                    send(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
                }
                control->removeEventFilter(&seen);
                EXPECT_EQ(seen.releases, 0);
                if (edit) {
                    EXPECT_EQ(edit->text(), before);
                }
                // An open modal window would mean that the letter started something, and it would
                // block the controls still to come, so the test stops here.
                ASSERT_FALSE(QApplication::activeModalWidget());
            }
        }
        // Without this a window in which no control took the focus would pass with nothing tested.
        EXPECT_GT(controls, 0);
        window.reset();
        Transaction(connection).Rollback();
    }
}

// Captions found by their text: each is hidden with its field, or stands within a few pixels of it.
TEST_F(WindowFields, NamedCaptionsGoWithTheirFields)
{
    const struct
    {
        const char* window;
        Desk desk;
        std::function<void(WindowFields&)> open;
        // The caption is the label's exact text, the field an object name.
        QString caption, field;
    } cases[] = {
        {"inpatient pricing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYCFGJ>(); }, u"床号"_s, u"EdtCH"_s},
        {"outpatient return order", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_MZCFTYKD>(); }, u"退药人"_s,
            u"ECmbFYR"_s},
        {"same-day return", Desk::Outpatient, [](WindowFields& t) { t.Show<TfrmYF_MZCFDTTY>(); }, u"退药人"_s,
            u"ECmbFYR"_s},
        {"inpatient dispensing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYCFFY>(); }, u"开方日期"_s,
            u"DTP1"_s},
        {"inpatient dispensing", Desk::Inpatient, [](WindowFields& t) { t.Show<TfrmYF_ZYCFFY>(); }, u"病区"_s,
            u"CmbBQ"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.caption.toStdString());
        SignIn(c.desk);
        c.open(*this);
        QWidget* field = window->findChild<QWidget*>(c.field);
        ASSERT_NE(field, nullptr);
        QLabel* caption = nullptr;
        // Captions are searched by text, so a reworded label ends the test at the assertion below.
        // Among labels with the same text the last one found is used.
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->text() == c.caption)
                caption = l;
        ASSERT_NE(caption, nullptr);
        // isVisible is also false when a parent is hidden, so a caption and a field on a hidden
        // panel agree. Where the field is hidden, this is the whole check.
        EXPECT_EQ(caption->isVisible(), field->isVisible());
        if (field->isVisible()) {
            const QRect text = CaptionTextRect(caption, window.get());
            // The field's left edge in the window's coordinates, so that fields nested in
            // different panels can be measured against their captions.
            const int left = field->mapTo(window.get(), QPoint()).x();
            // Text ending at 100 with a field starting at 120 leaves 20 and passes; a field
            // starting at 130 leaves 30 and fails.
            EXPECT_LE(left - text.right(), 24)
                << "the caption ends at " << text.right() << ", its field starts at " << left;
        }
        window.reset();
        Transaction(connection).Rollback();
    }
}

} // namespace
