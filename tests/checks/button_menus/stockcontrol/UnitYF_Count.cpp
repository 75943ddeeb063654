// A count window whose export button is given its menu directly although it exports on a click, a print
// button that opens its menu on every click, and buttons that are right.
void TfrmYF_Count::Build()
{
    TBtnExp->setMenu(exportMenu);
    TBtnPrint->setPopupMode(QToolButton::InstantPopup);
    AttachButtonMenu(TBtnSave, saveMenu);
    TBtnMenuOnly->setMenu(menuOnly);
    TBtnReview->setMenu(reviewMenu);
}
