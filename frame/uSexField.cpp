/*
 * Shows a sex code as its word and keeps the code in the widget's SexCode property; SexCodeOf
 * returns that code only while the shown text still matches it.
 */
#include "uSexField.h"

#include "uPubFunction.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

QString WordOf(const QString& code)
{
    return code == u"1"_s || code == u"2"_s ? GetSexText(code) : code;
}

QString TextOf(const QWidget* field)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(field))
        return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(field))
        return label->text();
    return {};
}

} // namespace

void ShowSex(QWidget* field, const QString& code)
{
    const QString trimmed = code.trimmed();
    field->setProperty("SexCode", trimmed);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setText(WordOf(trimmed));
    else if (auto* label = qobject_cast<QLabel*>(field))
        label->setText(WordOf(trimmed));
}

QString SexCodeOf(const QWidget* field)
{
    const QString text = TextOf(field);
    const QString code = field->property("SexCode").toString();
    // With "1" stored and its word still shown the answer is "1"; after the field is cleared it is
    // the empty text.
    return text == WordOf(code) ? code : text;
}
