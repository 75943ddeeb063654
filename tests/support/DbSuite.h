#pragma once
// Base fixture of a suite that works on its own copy of the template database: the data layer is
// connected to it as the default database (the module's DBHis) and a scripted prompter answers.

#include "Database.h"
#include "Prompt.h"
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
        }
    }

    static inline TestDatabase* testDb = nullptr;
    static inline Database* connection = nullptr;
    ScriptedPrompter prompter;
};
