/*
 * TempDatabase creates a database file in a temporary folder of its own when constructed. exec()
 * and committed() each open a connection through the embedded engine, work in one transaction,
 * commit and close, so no connection stays open between calls. testServer() and serverScratchDir()
 * describe the machine's server for the server tests.
 */
#include "testdb.h"
#include <QDir>
#include <QLocale>

namespace testing_support {

TempDatabase::TempDatabase()
{
    path_ = dir_.filePath(QStringLiteral("test.fdb"));
    db::Connection c;
    db::createDatabase(c, path_);
    // Closed so the file is not held open while the test opens it again.
    c.close();
}

void TempDatabase::connect(db::Connection& c) const
{
    db::applyTarget(c, db::connectionTarget({QString(), path_, true, false, QStringLiteral("SYSDBA"), QString()}));
    c.open();
}

void TempDatabase::exec(const QStringList& statements) const
{
    db::Connection c;
    connect(c);
    db::Transaction t(&c);
    // Every statement runs in the one transaction; the commit after the loop makes them visible
    // together.
    for (const QString& sql : statements) {
        db::Statement s(&c, &t);
        s.setSql(sql);
        s.execQuery();
    }
    t.commit();
    c.close();
}

db::Value TempDatabase::committed(const QString& sql) const
{
    db::Connection c;
    connect(c);
    db::Transaction t(&c);
    const db::Value v = db::queryValue(&c, &t, sql);
    t.commit();
    c.close();
    return v;
}

ServerInfo testServer()
{
    ServerInfo s;
    s.host = qEnvironmentVariable("KAVOR_TEST_SERVER", QStringLiteral("localhost"));
    s.user = QStringLiteral("SYSDBA");
    s.password = qEnvironmentVariable("KAVOR_TEST_PASSWORD");
    return s;
}

QString serverScratchDir()
{
    QString d = QStringLiteral("/tmp/kavor-server-tests");
    QDir().mkpath(d);
    // Open to every user, so a server process running under another account can create database
    // files here.
    QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                 QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                 QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    return d;
}

} // namespace testing_support
