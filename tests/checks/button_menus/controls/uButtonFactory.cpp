// Factories of buttons: one made with a menu that opens on every click, one given a menu it is handed, one given
// a click of its own.
QPushButton* MenuButton(QWidget* parent, QMenu* menu)
{
    auto* button = new QPushButton(parent);
    button->setMenu(menu);
    return button;
}

void GiveMenu(QMenu* menu, QToolButton* button)
{
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
}

QToolButton* ClickButton(QWidget* parent, std::function<void()> click)
{
    auto* tool = new QToolButton(parent);
    QObject::connect(tool, &QToolButton::clicked, parent, click);
    return tool;
}
