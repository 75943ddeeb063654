#pragma once
// What a road through yf-host keeps between its steps: the first difference it met (naming the step and what
// it saw), the host runs as one staff member of one department, and the reads from a second connection.

#include "HostRun.h"
#include "TestDatabase.h"

#include <QString>
#include <QStringList>

class StoreRoadLog
{
public:
    explicit StoreRoadLog(const TestDatabase& db)
        : db_(db)
    { }

    const QString& Failure() const { return failure_; }
    bool Failed() const { return !failure_.isEmpty(); }
    void Clear() { failure_.clear(); }

    // Keeps only the first difference: "STEP: WHAT".
    bool Fail(const QString& step, const QString& what);
    bool Expect(const QString& step, const QString& what, const QString& seen, const QString& wanted);
    // Some prompt of the run held the text.
    bool ExpectShown(const QString& step, const QStringList& shown, const QString& text);

    // One host run of the action as that operator of that department with the script's acts and the answers
    // in turn; the prompts it showed, or empty after a failure (the host did not end with 0, or never
    // announced the form).
    QStringList Host(const QString& step, int operatorNo, int deptNo, const QString& action, const QString& form,
        const QString& script, const QString& answers);
    const HostRun& LastRun() const { return host_; }
    // The rows the last run printed (its print log: page, tab, the row's texts).
    QStringList Printed() const;

    QString Scalar(const Sql& sql, const QVariantMap& params = {}) const { return db_.Scalar(sql, params); }
    // The values of a query answering one comma-joined text (string_agg).
    QStringList Keys(const Sql& sql, const QVariantMap& params = {}) const;
    // The one key now listed that was not before; empty (and the step failed) when there is none or more.
    QString NewKey(const QString& step, const QString& what, const QStringList& before, const QStringList& after);

private:
    const TestDatabase& db_;
    HostRun host_;
    QString failure_;
};
