/*
 * Ties a caption label to its field through Qt's buddy link, by which the field's labels are found
 * again among its parent's direct children.
 */
#include "uFieldCaptions.h"

#include <QLabel>

QLabel* CaptionOf(QWidget* field, const QString& caption)
{
    auto* label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    return label;
}

void ShowWithCaption(QWidget* field, bool shown)
{
    field->setVisible(shown);
    if (QWidget* parent = field->parentWidget())
        for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == field)
                label->setVisible(shown);
}
