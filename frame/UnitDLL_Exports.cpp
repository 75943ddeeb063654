#include "DLL_YF_QPNV.h"

bool ShowDLLNormalForm(void*, void*, void*, const char*, const char*, const THostContext*)
{
    return false;
}

void OperateDllNormalForm(intptr_t, int32_t, const char*)
{
}
