#pragma once
// Components are found by name: every control carries its designed name as objectName.

#include <QObject>
#include <QString>

// The first descendant of root (depth first, in creation order) whose objectName equals name without
// regard to case; nullptr when there is none.
QObject* FindComponent(const QObject* root, const QString& name);

template <class T> T* FindComponent(const QObject* root, const QString& name)
{
    return qobject_cast<T*>(FindComponent(root, name));
}
