#include "uWardWidgets.h"

#include <QCheckBox>
#include <QDateEdit>

using namespace Qt::StringLiterals;

QCheckBox* NamedCheck(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    return b;
}

QDateEdit* DateEdit(QWidget* parent, const QString& name)
{
    return NewDateEdit(parent, name, u"yyyy-MM-dd"_s);
}

bool TakeTwoGridKeys(int& key, Qt::KeyboardModifiers shift, QWidget* upper, QWidget* lower)
{
    QWidget* target = nullptr;
    if (key == Qt::Key_Insert || (key == Qt::Key_Delete && (shift & Qt::ControlModifier)))
        target = nullptr;
    else if ((shift & Qt::AltModifier) && key == Qt::Key_1)
        target = upper;
    else if ((shift & Qt::AltModifier) && key == Qt::Key_2)
        target = lower;
    else
        return false;
    key = 0;
    if (target)
        target->setFocus();
    return true;
}
