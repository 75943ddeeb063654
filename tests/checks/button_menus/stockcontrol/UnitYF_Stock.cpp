// A stock window whose buttons come from factories and a lambda: each is given a menu that takes its click.
void TfrmYF_Stock::Build()
{
    TBtnExport = MenuButton(this, exportMenu);
    connect(TBtnExport, &QPushButton::clicked, this, [this] { TBtnExportClick(); });
    GiveMenu(printMenu, TBtnPrint);
    connect(TBtnPrint, &QToolButton::clicked, this, [this] { TBtnPrintClick(); });
    TBtnQuery = ClickButton(this, [this] { TBtnQueryClick(); });
    TBtnQuery->setMenu(queryMenu);
    const auto menuButton = [this](QMenu* menu) {
        auto* made = new QPushButton(this);
        made->setMenu(menu);
        return made;
    };
    TBtnSave = menuButton(saveMenu);
    connect(TBtnSave, SIGNAL(clicked()), this, SLOT(TBtnSaveClick()));
    // Right: a factory's button given its menu by the helper, and one with a menu only.
    TBtnCheck = ClickButton(this, [this] { TBtnCheckClick(); });
    AttachButtonMenu(TBtnCheck, checkMenu);
    TBtnMenuOnly2 = MenuButton(this, otherMenu);
}
