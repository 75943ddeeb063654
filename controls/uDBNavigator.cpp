/*
 * Builds four buttons that move a record cursor, giving one shared lambda a different Query member
 * function for each. A click runs its step on the data set held at that moment.
 */
#include "uDBNavigator.h"

#include "Database.h"
#include "HandlerGuard.h"

#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

TDBNavigator::TDBNavigator(QWidget* parent, const QString& name, Query* dataSet)
    : QWidget(parent)
    , dataSet_(dataSet)
{
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto add = [&](const QString& text, const QString& hint, const QString& suffix, void (Query::*step)()) {
        auto* button = new QToolButton(this);
        button->setObjectName(name + suffix);
        button->setText(text);
        button->setToolTip(hint);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, Guarded([this, step] {
            // Capturing this instead of the pointer lets SetDataSet swap the data set without new
            // connections. The null test comes first because Active() needs an object.
            if (dataSet_ && dataSet_->Active())
                (dataSet_->*step)();
        }));
        return button;
    };
    first_ = add(u"|<"_s, u"首记录"_s, u"First"_s, &Query::First);
    prior_ = add(u"<"_s, u"上一记录"_s, u"Prior"_s, &Query::Prior);
    next_ = add(u">"_s, u"下一记录"_s, u"Next"_s, &Query::Next);
    last_ = add(u">|"_s, u"末记录"_s, u"Last"_s, &Query::Last);
}
