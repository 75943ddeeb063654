#pragma once
// The connection statements kept in the hospital's configuration run on (print templates' own SQL, their
// parameter lists): a second connection to the module's database as the report role, which may only read,
// each run inside a read-only transaction that is rolled back when the run ends, every statement cut off
// after a time limit. What protects the data is the role and the transaction, not a reading of the text.
// It sees only committed rows: the module's own unfinished work is not visible to it.

#include "Database.h"

// YF_REPORT_ROLE, or yf_report (the name db/load gives it).
QString ReportRoleName();

// How long one report statement may run.
inline constexpr int kReportStatementTimeoutMs = 60000;

// A read-only run on the report connection of `module` (nullptr: the default database). The connection is
// made at the first run (same server and database, the report role; its password, where the server asks
// for one, from libpq's password file) and kept for the next runs while `module` lives. Throws DbError
// when it cannot be made or its transaction is not read-only.
class ReportRun
{
public:
    explicit ReportRun(Database* module = nullptr);
    ~ReportRun(); // rolls back whatever the run did
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    Database* Db() const { return db_; }

private:
    Database* db_;
};
