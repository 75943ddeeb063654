/*
 * Creates named actions, finds them again by name and runs their handlers.
 */
#include "Actions.h"

TAction::TAction(const QString& name, const QString& caption, const QString& category, QObject* parent)
    : QAction(caption, parent)
    , Category(category)
{
    setObjectName(name);
}

void TAction::Execute()
{
    // An action without a handler does nothing; calling an empty std::function would throw.
    if (isEnabled() && OnExecute)
        OnExecute(*this);
}

TAction* TActionList::Add(const QString& name, const QString& caption, const QString& category)
{
    // The list is the parent, so its actions are deleted with it.
    auto* action = new TAction(name, caption, category, this);
    actions_.append(action);
    return action;
}

TAction* TActionList::FindAction(const QString& name) const
{
    // Component names are ASCII identifiers.
    for (TAction* action : actions_) {
        if (action->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return action;
    }
    return nullptr;
}
