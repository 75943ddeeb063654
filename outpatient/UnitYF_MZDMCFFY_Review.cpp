// The narcotic dispensing window's review menu, prints and links.
#include "UnitYF_MZDMCFFY.h"

void TfrmYF_MZDMCFFY::Button1Click() {}
void TfrmYF_MZDMCFFY::N1Click() {}
void TfrmYF_MZDMCFFY::N2Click() {}
void TfrmYF_MZDMCFFY::N3Click() {}
void TfrmYF_MZDMCFFY::TBtnPrintClick() {}
void TfrmYF_MZDMCFFY::btnDYClick() {}
void TfrmYF_MZDMCFFY::btnLISClick() {}
void TfrmYF_MZDMCFFY::btnZLXXClick() {}
void TfrmYF_MZDMCFFY::btnDZSQDClick() {}
void TfrmYF_MZDMCFFY::btnScanClick() {}
