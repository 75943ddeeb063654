#pragma once
// A module connection signed in as a workstation signs in: the database's sign-in routine with the person's
// badge and password, which notes on that session who signed in and for which department. The routines that
// book take their operator only from there.

#include <QString>

class Database;
class TestDatabase;

// The demo staff's passwords (db/demo): the badge itself, but for those the demo gives one of their own.
QString DemoPassword(const QString& badge);

// yf_sign_in on the connection for the department (0: a second person, as an identity check signs one in) in
// the demo's system "2"; the staff number, or the routine's negative code. Leaves no transaction open.
int SignInAs(Database& module, const QString& badge, const QString& password, int dept);

// Every active demo staff member with a badge, signed in with his demo password for each department he acts
// for (his own and those granted him): what a suite's module connection needs to book as any of them.
// Throws when one is refused.
void SignInDemoStaff(const TestDatabase& db, Database& module);
