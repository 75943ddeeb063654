#pragma once
// A fresh copy of the template database for one test suite. The test command builds the template
// and exports PGHOST/PGPORT/PGUSER (the administrator) and YF_TEMPLATE_DB.
// The module's connections (ConnInfo, Connect) use the module's role, as at a site; Exec and Scalar are
// the owner's connection (YF_OWNER_ROLE, no superuser), for fixtures the module's role may not make (tables,
// triggers, functions) and for checks.

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include "Sql.h"
#include <memory>

class Database;

class TestDatabase
{
public:
    TestDatabase(); // creates the copy; fails the test run with a clear message when there is no template
    ~TestDatabase(); // checks the stock invariant (StockFixture.h), a failure of the suite when broken; drops it
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& Name() const { return name_; }
    // As the module's role (YF_MODULE_ROLE, default yf_module).
    QString ConnInfo() const;
    // Who a new connection has signed in: every active staff member for each department he acts for (so that
    // it books as any of them, as the workstation his sign-in made would; see SessionSignIn.h), or nobody yet.
    enum class SignIn { Everyone, Nobody };
    // Another workstation: a connection of its own through the data layer, as the module's role (never a
    // superuser: that throws).
    std::unique_ptr<Database> Connect(SignIn signIn = SignIn::Everyone) const;
    // The owner through the data layer, for the routines only other routines call (the stock routine's steps).
    std::unique_ptr<Database> ConnectAsOwner() const;

    static QString ModuleRole();
    static QString OwnerRole();
    static QString ReportRole();

    // Runs SQL as the owner outside the data layer, in its own committed transaction (fixtures, checks).
    // Without values the text may hold several statements; with them it is one statement.
    void Exec(const Sql& sql, const QVariantMap& params = {}) const;
    // First column of the first row, "" for no row or NULL.
    QString Scalar(const Sql& sql, const QVariantMap& params = {}) const;

    // Runs SQL as the administrator (PGUSER) in this copy, for what only he may change: the rights on an
    // extension's functions and schemas.
    void ExecAsAdministrator(const Sql& sql) const;

    // Lets the module's role of this copy write tables that only routines write at a site (drugs, stock,
    // ledger, staff and rights), insert booked documents and run the stock routine, for suites that make such
    // rows in the module's transaction and roll them back with it.
    void LetModuleWriteForFixtures() const;

    // What sysdate reads in every connection of this database until unpinned; pinned as the test role
    // (YF_TEST_ROLE), the one role besides the owner allowed to.
    void PinClock(const QDateTime& at) const;
    void UnpinClock() const;

    // Each drug's stock and ledger sum when the copy was made (StockLedgerBaseline).
    const QString& StockBaseline() const { return stockBaseline_; }

private:
    QString name_;
    QString stockBaseline_;
};
