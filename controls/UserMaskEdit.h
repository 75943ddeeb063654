#pragma once
// An edit that lets through only the characters of the chosen kinds (whole or signed numbers, decimals,
// letters with case folding, dates) and checks its text when it loses the focus; a date edit opens a
// calendar in place on double click.

#include <QDate>
#include <QLineEdit>
#include <QSet>

class QCalendarWidget;

enum class TUserMaskValue { uvInt, uvMinusInt, uvFloat, uvMinusFloat, uvDate, uvLetter, uvLowerLetter, uvUperLetter };
inline size_t qHash(TUserMaskValue v, size_t seed = 0) noexcept
{
    return ::qHash(int(v), seed);
}
using TUserMaskValues = QSet<TUserMaskValue>;

class TUserMaskEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TUserMaskEdit(QWidget* parent = nullptr, const QString& name = {});

    TUserMaskValues UserMaskType() const { return userMaskType_; }
    // Resolves conflicting kinds (a number kind drops the date, the date stands alone, one letter kind
    // drops the others) and sets the date mask.
    void SetUserMaskType(const TUserMaskValues& kinds);

    // The longest text; 0 for no limit.
    int MaxLength = 0;
    // Set when the edit loses the focus: 0 valid, 1 longer than MaxLength, 2 not a valid date.
    quint8 CheckState = 0;

    // The calendar shown in place of the edit on double click (hidden otherwise).
    QCalendarWidget* DatePicker() const { return picker_; }
    // Writes the picked date as "yyyy-mm-dd" and gives the edit back its look and the focus.
    void DatePickerCloseUp();

    // The text as a date in the module's date format "yyyy-MM-dd", whatever separator was typed.
    static QDate TextAsDate(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsDateKind() const { return userMaskType_.contains(TUserMaskValue::uvDate); }
    // The character as it goes into the text; a null character drops it.
    QChar Filter(QChar c) const;

    TUserMaskValues userMaskType_;
    QCalendarWidget* picker_ = nullptr;
    bool closingUp_ = false;
};
