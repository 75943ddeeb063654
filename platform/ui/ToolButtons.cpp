/*
 * Makes text-only tool buttons under a parent widget, which then owns them. MakeToolButton takes
 * its text from ToolButtonCaption, while MakeTextButton uses the caller's caption as given.
 */
#include "ToolButtons.h"

#include <QToolButton>

QString ToolButtonCaption(TToolButtonKind kind)
{
    switch (kind) {
    case TToolButtonKind::Add:
        return QStringLiteral("增加(&A)");
    case TToolButtonKind::Delete:
        return QStringLiteral("删除(&D)");
    case TToolButtonKind::Edit:
        return QStringLiteral("修改(&E)");
    case TToolButtonKind::Save:
        return QStringLiteral("保存(&S)");
    case TToolButtonKind::Cancel:
        return QStringLiteral("取消(&C)");
    case TToolButtonKind::Confirm:
        return QStringLiteral("确认(&Q)");
    case TToolButtonKind::Query:
        return QStringLiteral("查询(&R)");
    case TToolButtonKind::Filter:
        return QStringLiteral("过滤(&F)");
    case TToolButtonKind::Options:
        return QStringLiteral("选项(&O)");
    case TToolButtonKind::Print:
        return QStringLiteral("打印(&P)");
    case TToolButtonKind::Exit:
        return QStringLiteral("退出(&X)");
    case TToolButtonKind::Help:
        return QStringLiteral("帮助(&H)");
    }
    // The switch names each kind and has no default, so a compiler can warn when a new kind lacks
    // a caption. Only a value outside the enumeration gets here, and it yields an empty caption.
    return {};
}

QToolButton* MakeToolButton(QWidget* parent, const QString& objectName, TToolButtonKind kind)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setText(ToolButtonCaption(kind));
    // Drawn flat until the mouse is over it, whatever the parent; MakeTextButton leaves this at
    // Qt's default.
    button->setAutoRaise(true);
    return button;
}

QToolButton* MakeTextButton(QWidget* parent, const QString& objectName, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setText(caption);
    return button;
}
