#pragma once
// A module connection signed in as a workstation signs in: the database's sign-in routine with the person's
// badge and password, which notes on that session who signed in and for which department. The routines that
// book take their operator only from there. For suites that book as many people, the owner notes them all.

#include <QString>

class Database;
class TestDatabase;

// The demo staff's passwords (db/demo): the badge itself, but for those the demo gives one of their own.
QString DemoPassword(const QString& badge);

// yf_sign_in on the connection for the department (0: a second person, as an identity check signs one in) in
// the demo's system "2"; the staff number, or the routine's negative code. Leaves no transaction open.
int SignInAs(Database& module, const QString& badge, const QString& password, int dept);

// Every active staff member noted on the module connection's session, as the owner, for each department he
// acts for (his own and those granted him) and as a second person: what a suite's connection needs to book as
// any of them. The owner writes what a sign-in would, so that no fixture needs a password it does not know.
void SignInEveryone(const TestDatabase& db, Database& module);

// The module connection's session noted as signed in by the staff member for the department, as the owner: for a
// department a fixture makes after the connection signed everyone in.
void SignInFor(const TestDatabase& db, Database& module, int staff, int dept);

// The module connection's session as a workstation's after its sign-in: only the staff member for the department
// (the rows the owner noted for it before are taken away), as the owner. Second persons are noted by the module's
// own password checks, as at a site. A window test that drives a road the database's rights guard works so: what
// a workstation is refused, the test is refused too.
void SignInAsWorkstation(const TestDatabase& db, Database& module, int staff, int dept);

// Nobody signed in on the module connection's session any more, as the owner.
void ForgetSignIns(const TestDatabase& db, Database& module);
