/*
 * Searches an object tree recursively, testing each child before its descendants.
 */
#include "Components.h"

QObject* FindComponent(const QObject* root, const QString& name)
{
    // Unnamed objects have an empty objectName, so an empty name would match the first of them.
    if (!root || name.isEmpty())
        return nullptr;
    for (QObject* child : root->children()) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
        if (QObject* found = FindComponent(child, name))
            return found;
    }
    return nullptr;
}
