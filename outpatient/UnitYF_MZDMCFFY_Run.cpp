#include "UnitYF_MZDMCFFY.h"

void TfrmYF_MZDMCFFY::TBtnAddClick()
{
    // the run
}
