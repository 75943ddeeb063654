/*
 * Filters what is typed into a line edit by a set of character kinds and judges the text when the
 * focus leaves. SetUserMaskType settles the kinds that Filter then reads for a typed character,
 * and keyPressEvent drops it, folds its case or passes it to QLineEdit. For the date kind a double
 * click opens the popup calendar, whose Hide event leads through eventFilter to DatePickerCloseUp,
 * which writes the date back. CheckState reports the result of the last focus loss and blocks
 * nothing by itself.
 */
#include "UserMaskEdit.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

using enum TUserMaskValue;

TUserMaskEdit::TUserMaskEdit(QWidget* parent, const QString& name)
    : QLineEdit(parent)
{
    setObjectName(name);
    picker_ = new QCalendarWidget(this);
    picker_->setWindowFlags(Qt::Popup);
    picker_->hide();
    picker_->installEventFilter(this);
    // A pick only hides the calendar; the Hide event seen by eventFilter does the writing, so a
    // pick and a click outside take the same path.
    connect(picker_, &QCalendarWidget::clicked, this, [this] { picker_->hide(); });
    connect(picker_, &QCalendarWidget::activated, this, [this] { picker_->hide(); });
}

void TUserMaskEdit::SetUserMaskType(const TUserMaskValues& kinds)
{
    if (kinds != userMaskType_) {
        // Only kinds that are new in this call push others out: {uvDate} followed by {uvDate,
        // uvInt} ends as {uvInt}, while {uvInt} followed by {uvInt, uvDate} ends as {uvDate}.
        const TUserMaskValues added = kinds - userMaskType_;
        TUserMaskValues s = kinds;
        if (added.contains(uvInt) || added.contains(uvMinusInt) || added.contains(uvFloat)
            || added.contains(uvMinusFloat))
            s.remove(uvDate);
        if (added.contains(uvDate))
            s = {uvDate};
        if (added.contains(uvLetter)) {
            s.remove(uvUperLetter);
            s.remove(uvLowerLetter);
            s.remove(uvDate);
        }
        if (added.contains(uvLowerLetter)) {
            s.remove(uvUperLetter);
            s.remove(uvLetter);
            s.remove(uvDate);
        }
        if (added.contains(uvUperLetter)) {
            s.remove(uvLowerLetter);
            s.remove(uvLetter);
            s.remove(uvDate);
        }
        userMaskType_ = s;
    }
    // With the mask set, text() leaves out unfilled places, so an untouched date edit reads "--"
    // and counts as invalid on focus loss.
    setInputMask(IsDateKind() ? u"0000-00-00;_"_s : QString());
}

QChar TUserMaskEdit::Filter(QChar c) const
{
    const TUserMaskValues& k = userMaskType_;
    const bool digit = c >= u'0' && c <= u'9';
    const bool lower = c >= u'a' && c <= u'z';
    const bool upper = c >= u'A' && c <= u'Z';
    if (c == u'\b')
        return c;
    bool allowed = false;
    if (digit)
        allowed = k.contains(uvInt) || k.contains(uvDate) || k.contains(uvMinusInt) || k.contains(uvFloat)
            || k.contains(uvMinusFloat);
    else if (c == u'-')
        allowed = k.contains(uvMinusInt) || k.contains(uvMinusFloat);
    else if (c == u'.')
        allowed = k.contains(uvFloat) || k.contains(uvMinusFloat);
    else if (lower || upper)
        allowed = k.contains(uvLetter) || k.contains(uvLowerLetter) || k.contains(uvUperLetter);
    if (!allowed)
        return QChar();
    if (upper && k.contains(uvLowerLetter) && !k.contains(uvUperLetter))
        return c.toLower();
    if (lower && k.contains(uvUperLetter) && !k.contains(uvLowerLetter))
        return c.toUpper();
    return c;
}

void TUserMaskEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (userMaskType_.isEmpty() || typed.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar c = typed.at(0);
    QChar passed = Filter(c);
    // MaxLength is this class's own field, checked per typed character: at 5 of 5 a sixth is
    // dropped and Backspace still works. Text set by code is not cut and shows up as CheckState 1.
    if (!IsDateKind() && MaxLength != 0 && text().size() >= MaxLength && c != u'\b')
        passed = QChar();
    if (passed.isNull()) {
        // Dropped here, but an Enter still goes on to the dialog's default button.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->ignore();
        else
            event->accept();
        return;
    }
    if (passed == c) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent folded(event->type(), event->key(), event->modifiers(), QString(passed));
    QLineEdit::keyPressEvent(&folded);
}

QDate TUserMaskEdit::TextAsDate(const QString& text)
{
    if (text.size() != 10)
        return {};
    QString t = text;
    // The length test above keeps both positions in range; "2024/03/05" becomes "2024-03-05"
    // before parsing.
    t[4] = u'-';
    t[7] = u'-';
    return QDate::fromString(t, u"yyyy-MM-dd"_s);
}

void TUserMaskEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    CheckState = 0;
    if (MaxLength != 0 && text().size() > MaxLength) {
        CheckState = 1;
        return;
    }
    if (IsDateKind() && !TextAsDate(text()).isValid())
        CheckState = 2;
}

void TUserMaskEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (!IsDateKind())
        return;
    if (const QDate d = TextAsDate(text()); d.isValid())
        picker_->setSelectedDate(d);
    setFrame(false);
    picker_->move(mapToGlobal(QPoint(0, height())));
    picker_->show();
    picker_->setFocus();
}

bool TUserMaskEdit::eventFilter(QObject* watched, QEvent* event)
{
    // However the calendar closes, its date is written back.
    if (watched == picker_ && event->type() == QEvent::Hide && !closingUp_)
        DatePickerCloseUp();
    return QLineEdit::eventFilter(watched, event);
}

void TUserMaskEdit::DatePickerCloseUp()
{
    // hide() below sends a Hide event back to eventFilter; the flag keeps that event from starting
    // a second write-back.
    closingUp_ = true;
    setText(picker_->selectedDate().toString(u"yyyy-MM-dd"_s));
    setFrame(true);
    if (picker_->isVisible())
        picker_->hide();
    closingUp_ = false;
    setFocus();
}
