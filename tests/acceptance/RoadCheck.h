#pragma once
// What every acceptance road shares: one host run per step as a person at a workstation, the checks made
// from a second connection and from the stand-ins' logs, and the first difference kept with its step.

#include "HostRun.h"
#include "StockFixture.h"
#include "TestDatabase.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class RoadCheck
{
public:
    // The host signs in as this staff member of this department unless a step names another; the stand-ins
    // keep their scenarios and logs in a folder of the run.
    RoadCheck(const TestDatabase& db, const QString& operatorNo, const QString& deptNo);

    // The first difference ("step N (name): what"), empty while everything matched.
    const QString& Failure() const { return failure_; }
    bool Failed() const { return !failure_.isEmpty(); }
    void Clear() { failure_.clear(); }

    // Keeps only the first difference: "STEP: WHAT".
    bool Fail(const QString& step, const QString& what);
    bool Expect(const QString& step, const QString& what, const QString& seen, const QString& wanted);
    // Some prompt of the run held the text.
    bool ExpectShown(const QString& step, const QStringList& shown, const QString& text);

    // One host run of the action with the script's acts and the answers in turn; the prompts it showed, or
    // none after a failure (the road had failed before, the host did not end with 0, or it was never told
    // of the form's page).
    QStringList Host(
        const QString& step, const QString& action, const QString& form, const QString& script, const QString& answers);
    // The same as that operator of that department.
    QStringList Host(const QString& step, int operatorNo, int deptNo, const QString& action, const QString& form,
        const QString& script, const QString& answers);
    // The rows the host runs printed since the last run began (its print log: page, tab, the row's texts);
    // kept only after KeepPrintLog.
    QStringList Printed() const;

    QString Scalar(const Sql& sql, const QVariantMap& params = {}) const { return db_.Scalar(sql, params); }
    // The values of a query answering one comma-joined text (string_agg).
    QStringList Keys(const Sql& sql, const QVariantMap& params = {}) const;
    // The one key now listed that was not before; empty (and the step failed) when there is none or more.
    QString NewKey(const QString& step, const QString& what, const QStringList& before, const QStringList& after);

protected:
    // No error box among the prompts a step showed.
    bool ExpectNoError(const QString& step, const QStringList& shown);
    // After each step the stock still adds up: every drug row equals its batches.
    bool ExpectStockAddsUp(const QString& step);
    // The host's print jobs go to a log of the run, which Printed reads.
    void KeepPrintLog() { printLog_ = true; }

    // Every call a stand-in logged, oldest first.
    QList<QJsonObject> Calls(const QString& standin) const;
    // The last call of that function (any function when empty); an empty object when there is none.
    QJsonObject LastCall(const QString& standin, const QString& function) const;

    const TestDatabase& db_;
    HostRun host_;
    QString standins_;
    QStringList login_;
    QString failure_;

private:
    QStringList RunAs(const QString& step, const QStringList& login, const QString& action, const QString& form,
        const QString& script, const QString& answers);

    bool printLog_ = false;
};
