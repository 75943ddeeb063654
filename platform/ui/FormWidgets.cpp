/*
 * Builds a date edit that starts at today's date and is deleted with its parent widget.
 */
#include "FormWidgets.h"

#include <QDate>
#include <QDateEdit>

QDateEdit* MakeDateEdit(QWidget* parent, const QString& objectName)
{
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(objectName);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    return edit;
}
