#pragma once
// Faults a pricing window's save or delete meets half-way (after its first write), and what another
// workstation sees afterwards.

#include "Database.h"
#include "TestDatabase.h"

#include <QRegularExpression>

#include <memory>
#include <stdexcept>

// While it lives the database refuses every insert, update and delete of prescription lines.
class LinesRefusedByDatabase
{
public:
    explicit LinesRefusedByDatabase(const TestDatabase& db)
        : db_(db)
    {
        db_.Exec(u"create function yf_test_refuse_lines() returns trigger language plpgsql as"
                 " $$ begin raise exception 'prescription lines refused'; end $$;"
                 "create trigger yf_test_refuse_lines before insert or update or delete on YF_MZCFMX"
                 " for each row execute function yf_test_refuse_lines()"_sql);
    }
    ~LinesRefusedByDatabase()
    {
        db_.Exec(u"drop trigger yf_test_refuse_lines on YF_MZCFMX; drop function yf_test_refuse_lines()"_sql);
    }
    LinesRefusedByDatabase(const LinesRefusedByDatabase&) = delete;
    LinesRefusedByDatabase& operator=(const LinesRefusedByDatabase&) = delete;

private:
    const TestDatabase& db_;
};

// While it lives the program fails (an exception, not the database) just before it first writes a
// prescription line on db.
class ExceptionBeforeLineWrite
{
public:
    explicit ExceptionBeforeLineWrite(Database* db)
        : db_(db)
    {
        db_->SetStatementObserver([this](const QString& sql) {
            static const QRegularExpression lineWrite(QStringLiteral("^\\s*(insert|update|delete)\\b.*\\bYF_MZCFMX\\b"),
                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
            if (!thrown_ && lineWrite.match(sql).hasMatch()) {
                thrown_ = true;
                throw std::runtime_error("failed before writing a line");
            }
        });
    }
    ~ExceptionBeforeLineWrite() { db_->SetStatementObserver(nullptr); }
    ExceptionBeforeLineWrite(const ExceptionBeforeLineWrite&) = delete;
    ExceptionBeforeLineWrite& operator=(const ExceptionBeforeLineWrite&) = delete;
    bool Thrown() const { return thrown_; }

private:
    Database* db_;
    bool thrown_ = false;
};

// The lines of the prescription that another workstation locks at once together with their header
// ("for update nowait"); -1 when one of those rows is still locked.
inline int LinesLockableElsewhere(const TestDatabase& db, const QString& number)
{
    const std::unique_ptr<Database> other = db.Connect();
    Transaction tx(other.get());
    Query q(u"select m.CFID00 from YF_MZCF00 h join YF_MZCFMX m on m.CFLSH0 = h.CFLSH0"
            " where h.CFLSH0 = :CFLSH0 for update nowait"_sql,
        other.get());
    q.ParamByName(QStringLiteral("CFLSH0")).SetAsString(number);
    try {
        q.Open();
    } catch (const DbError& e) {
        if (e.SqlState() != QLatin1StringView("55P03"))
            throw;
        return -1;
    }
    return q.RecordCount();
}

// While it lives, the charging desk charges the prescription (state '1', committed on a connection of its
// own) just before db sends its first write of the prescription's header or lines: after any check the
// window made by reading.
class ChargedBeforeTheFirstWrite
{
public:
    ChargedBeforeTheFirstWrite(Database* db, const TestDatabase& testDb, const QString& number)
        : db_(db)
    {
        db_->SetStatementObserver([this, &testDb, number](const QString& sql) {
            static const QRegularExpression write(
                QStringLiteral("^\\s*(insert|update|delete)\\b.*\\bYF_MZCF(00|MX)\\b"),
                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
            if (!charged_ && write.match(sql).hasMatch()) {
                charged_ = true;
                testDb.Exec(
                    u"update YF_MZCF00 set CFZT00 = '1' where CFLSH0 = :N"_sql, {{QStringLiteral("N"), number}});
            }
        });
    }
    ~ChargedBeforeTheFirstWrite() { db_->SetStatementObserver(nullptr); }
    ChargedBeforeTheFirstWrite(const ChargedBeforeTheFirstWrite&) = delete;
    ChargedBeforeTheFirstWrite& operator=(const ChargedBeforeTheFirstWrite&) = delete;
    bool Charged() const { return charged_; }

private:
    Database* db_;
    bool charged_ = false;
};
