#pragma once
// Actions and action lists: a named command with caption, category, hint and an execute handler, as
// forms and the module's action table use them.

#include <QAction>
#include <QList>
#include <functional>

// An action: component name (objectName), caption (text), category, hint and execute handler.
class TAction : public QAction
{
    Q_OBJECT
public:
    TAction(const QString& name, const QString& caption, const QString& category, QObject* parent);
    QString Caption() const { return text(); }
    QString Category;
    QString Hint;
    std::function<void(TAction&)> OnExecute;
    // Runs the handler when the action is enabled.
    void Execute();
};

class TActionList : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    TAction* Add(const QString& name, const QString& caption, const QString& category);
    const QList<TAction*>& Actions() const { return actions_; }
    TAction* FindAction(const QString& name) const; // without regard to case

private:
    QList<TAction*> actions_;
};
