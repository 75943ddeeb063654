#pragma once
// Base fixture of a suite that works on its own copy of the template database: the data layer is
// connected to it as the default database (the module's DBHis) and a scripted prompter answers.

#include "Database.h"
#include "Prompt.h"
#include "SessionSignIn.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

class DbSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        testDb = new TestDatabase;
        connection = testDb->Connect().release();
        SetDefaultDatabase(connection);
    }
    static void TearDownTestSuite()
    {
        if (connection && connection->Connected()) {
            EXPECT_FALSE(connection->InTransaction()) << "the suite left a transaction open on the module's connection";
        }
        SetDefaultDatabase(nullptr);
        delete connection;
        connection = nullptr;
        delete testDb;
        testDb = nullptr;
    }
    void SetUp() override { SetPromptService(&prompter); }
    void TearDown() override
    {
        SetPromptService(nullptr);
        // Work left open would be committed by the next window's "COMMIT", or hold its rows locked.
        if (connection && connection->Connected()) {
            EXPECT_FALSE(connection->InTransaction()) << "the test left a transaction open on the module's connection";
            if (asWorkstation_) {
                ForgetSignIns(*testDb, *connection);
                SignInEveryone(*testDb, *connection);
            }
        }
        asWorkstation_ = false;
    }

    // For the rest of the test the suite's connection has a workstation's rights: signed in as the staff member
    // for the department only, not as everyone (SessionSignIn.h); the next test has everyone again.
    void WorkstationRights(int staff, int dept)
    {
        SignInAsWorkstation(*testDb, *connection, staff, dept);
        asWorkstation_ = true;
    }

    static inline TestDatabase* testDb = nullptr;
    static inline Database* connection = nullptr;
    ScriptedPrompter prompter;

private:
    bool asWorkstation_ = false;
};
