#include "TestDatabase.h"

#include "Database.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

namespace {

struct ConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnCloser>;

Conn ConnectTo(const QString& dbname)
{
    const QByteArray info = ("dbname=" + dbname).toUtf8();
    Conn c(PQconnectdb(info.constData()));
    if (PQstatus(c.get()) != CONNECTION_OK) {
        throw std::runtime_error("cannot connect to the test server (run the tests through scripts/test): "
                                 + std::string(PQerrorMessage(c.get())));
    }
    return c;
}

QString Run(PGconn* c, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    PGresult* r = PQexec(c, text.constData());
    const auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error("test SQL failed: " + msg + "\n" + sql.toStdString());
    }
    QString value;
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0 && !PQgetisnull(r, 0, 0)) {
        value = QString::fromUtf8(PQgetvalue(r, 0, 0));
    }
    PQclear(r);
    return value;
}

QString Zone()
{
    return QString::fromUtf8(qgetenv("YF_TIMEZONE"));
}

} // namespace

TestDatabase::TestDatabase()
{
    static int counter = 0;
    const QByteArray tmpl = qgetenv("YF_TEMPLATE_DB");
    if (tmpl.isEmpty()) {
        throw std::runtime_error("YF_TEMPLATE_DB is not set: run the tests through scripts/test");
    }
    name_ = QStringLiteral("yf_t_%1_%2").arg(getpid()).arg(++counter);
    Conn admin = ConnectTo(QStringLiteral("postgres"));
    Run(admin.get(), QStringLiteral("drop database if exists %1").arg(name_));
    Run(admin.get(), QStringLiteral("create database %1 template \"%2\"").arg(name_, QString::fromUtf8(tmpl)));
    Conn own = ConnectTo(name_);
    Run(own.get(), QStringLiteral("select yf_configure_database('%1')").arg(Zone().isEmpty() ? QStringLiteral("UTC") : Zone()));
}

TestDatabase::~TestDatabase()
{
    try {
        Conn admin = ConnectTo(QStringLiteral("postgres"));
        Run(admin.get(), QStringLiteral("drop database if exists %1 with (force)").arg(name_));
    } catch (...) {
    }
}

QString TestDatabase::ConnInfo() const
{
    return QStringLiteral("dbname=") + name_;
}

std::unique_ptr<Database> TestDatabase::Connect() const
{
    return Database::Open(ConnInfo());
}

void TestDatabase::Exec(const QString& sql) const
{
    Conn c = ConnectTo(name_);
    Run(c.get(), sql);
}

QString TestDatabase::Scalar(const QString& sql) const
{
    Conn c = ConnectTo(name_);
    return Run(c.get(), sql);
}

void TestDatabase::PinClock(const QDateTime& at) const
{
    Exec(QStringLiteral("delete from yf_clock; insert into yf_clock values ('%1')")
             .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

void TestDatabase::UnpinClock() const
{
    Exec(QStringLiteral("delete from yf_clock"));
}
