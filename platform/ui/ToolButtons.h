#pragma once
// Toolbar buttons of the business forms with their fixed captions; the underlined letter of a caption
// is the button's accelerator (Alt + letter).

#include <QString>

class QToolButton;
class QWidget;

enum class TToolButtonKind { Add, Delete, Edit, Save, Cancel, Confirm, Query, Filter, Options, Print, Exit, Help };

// "增加(&A)", "删除(&D)", "修改(&E)", "保存(&S)", "取消(&C)", "确认(&Q)", "查询(&R)", "过滤(&F)",
// "选项(&O)", "打印(&P)", "退出(&X)", "帮助(&H)".
QString ToolButtonCaption(TToolButtonKind kind);
// A text button named objectName with the kind's caption.
QToolButton* MakeToolButton(QWidget* parent, const QString& objectName, TToolButtonKind kind);
// A text button named objectName with its own caption.
QToolButton* MakeTextButton(QWidget* parent, const QString& objectName, const QString& caption);
