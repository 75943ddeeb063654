#pragma once
// The reference database with the shared components form created as the module's first call does.

#include "DbSuite.h"
#include "UnitYF_Pub_Components.h"

class SharedComponentsForm : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        FrmYF_Pub_Components = CreateForm<TFrmYF_Pub_Components>();
    }
    void TearDown() override
    {
        delete FrmYF_Pub_Components;
        FrmYF_Pub_Components = nullptr;
        DbSuite::TearDown();
    }
};
