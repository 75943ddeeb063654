#pragma once
// A test that works as an attacker at a workstation would: the module's role on a fresh copy of the template
// database, signed in as one person for one department, each step one transaction committed when it went
// through.

#include "Database.h"
#include "Refusal.h"
#include "SessionSignIn.h"
#include "TestDatabase.h"

#include <QList>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

class WorkstationTest : public ::testing::Test
{
protected:
    void SetUp() override { db = std::make_unique<TestDatabase>(); }
    void TearDown() override
    {
        module.reset();
        db.reset();
    }

    // A fresh copy of the template database for the next case of a table, no workstation on it yet.
    void Afresh()
    {
        module.reset();
        db = std::make_unique<TestDatabase>();
    }

    // A workstation signed in as the badge for the department.
    void SignIn(const QString& badge, int dept)
    {
        module = db->Connect(TestDatabase::SignIn::Nobody);
        ASSERT_GT(SignInAs(*module, badge, DemoPassword(badge), dept), 0);
    }

    // Runs the statements with their values in one transaction on the workstation and commits: "" when they
    // went through, else the refusal with its code (CodedRefusal), with nothing of them kept.
    QString RunAll(const QList<std::pair<Sql, QVariantMap>>& statements)
    {
        Transaction tx(module.get());
        try {
            for (const auto& [sql, values] : statements)
                module->Execute(sql, values);
        } catch (const DbError& e) {
            return CodedRefusal(e);
        }
        tx.Commit();
        return {};
    }
    QString Run(const QList<Sql>& statements)
    {
        QList<std::pair<Sql, QVariantMap>> withValues;
        for (const Sql& sql : statements)
            withValues.append({sql, {}});
        return RunAll(withValues);
    }

    // Calls the routine on the workstation and commits: the parameter `answer` as it comes back ("" when it
    // answers nothing), or the refusal.
    QString Call(const QString& name, const QVariantMap& values, const QString& answer = {})
    {
        Transaction tx(module.get());
        try {
            StoredProc proc(name, module.get());
            for (auto it = values.begin(); it != values.end(); ++it)
                proc.ParamByName(it.key()).SetValue(it.value());
            proc.ExecProc();
            const QString answered = answer.isEmpty() ? QString() : proc.ParamByName(answer).AsString();
            tx.Commit();
            return answered;
        } catch (const DbError& e) {
            return CodedRefusal(e);
        }
    }

    // A pharmacy's stock of a drug in dose units, as the suite's connection reads it.
    double Stock(int dept, int drug) const
    {
        return db
            ->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = :B and YPNM00 = :D"_sql,
                {{QStringLiteral("B"), dept}, {QStringLiteral("D"), drug}})
            .toDouble();
    }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<Database> module;
};
