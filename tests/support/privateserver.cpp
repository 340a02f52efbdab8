/*
 * Runs the installed server program as a child process with a root folder of its own inside a
 * temporary folder. start() lays that folder out once (lock, tmp and data folders, a copied
 * security database, configuration and character-set files, and a firebird.conf naming the port
 * chosen at construction). It then starts the process with FIREBIRD, FIREBIRD_LOCK and
 * FIREBIRD_TMP pointing at that folder and polls the port until it takes connections. kill() ends
 * the process through QProcess; stop() and resume() send SIGSTOP and SIGCONT to its process id.
 * The destructor calls kill().
 */
#include "privateserver.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

const QString kServerProgram = QStringLiteral("/usr/sbin/firebird");
const QString kSecurityDatabase = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
const QString kInstalledRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

// The IPv4 loopback address and the given port, both in network byte order; port 0 lets the system
// pick one when the socket is bound.
sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A port nobody listens on now (the system's choice for a socket bound to port 0).
int freePort()
{
    // Binds a socket to port 0, reads back the port the system assigned, and closes the socket so
    // the port is free again; the result is 0 when bind or getsockname fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// A successful connect means something accepts on the port; the probe connection is closed
// straight away.
bool listening(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

} // namespace

PrivateServer::PrivateServer()
{
    // Picked once per object, so the port in firebird.conf, host() and port() stay the same across
    // later starts.
    port_ = freePort();
    // Standard error merged into standard output, so readAll() on an early exit returns the
    // server's own messages.
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

PrivateServer::~PrivateServer() { kill(); }

QString PrivateServer::start()
{
    // An already running server counts as a success; no second process is started.
    if (running()) return {};
    const QDir root(dir_.path());
    // firebird.conf is the last thing written, so its presence marks a folder already laid out; a
    // start after kill() reuses it, together with the databases in data.
    if (!QFile::exists(root.filePath(QStringLiteral("firebird.conf")))) {
        for (const char* sub : {"lock", "tmp", "data"}) root.mkpath(QLatin1String(sub));
        // the security database holds SYSDBA's password: the same as the shared server's
        if (!QFile::copy(kSecurityDatabase, root.filePath(QStringLiteral("security3.fdb"))))
            return QStringLiteral("cannot copy %1").arg(kSecurityDatabase);
        // The copy gets owner read and write, so the server process, running as this user, can
        // open and change it.
        QFile::setPermissions(root.filePath(QStringLiteral("security3.fdb")), QFile::ReadOwner | QFile::WriteOwner);
        // Return values are ignored here, so a missing file among these does not stop the start.
        for (const char* f : {"databases.conf", "plugins.conf", "fbtrace.conf", "firebird.msg"})
            QFile::copy(kInstalledRoot + QLatin1Char('/') + QLatin1String(f), root.filePath(QLatin1String(f)));
        // the character sets are looked for under the root folder (a copy: through a link the
        // engine does not take them)
        root.mkpath(QStringLiteral("intl"));
        for (const char* f : {"intl/libfbintl.so", "intl/fbintl.conf"})
            QFile::copy(kInstalledRoot + QLatin1Char('/') + QLatin1String(f), root.filePath(QLatin1String(f)));
        QFile conf(root.filePath(QStringLiteral("firebird.conf")));
        if (!conf.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write firebird.conf");
        // The port from the constructor, binding to localhost only, and the copied security
        // database instead of the machine's.
        conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = localhost\nSecurityDatabase = %2\n"
                                  "UdfAccess = None\nServerMode = Super\n")
                       .arg(port_)
                       .arg(root.filePath(QStringLiteral("security3.fdb")))
                       .toUtf8());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The engine's root, lock and temporary folders all point into the private folder, so it
    // shares no lock files with the machine's server.
    env.insert(QStringLiteral("FIREBIRD"), root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), root.filePath(QStringLiteral("tmp")));
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(root.path());
    process_.start(kServerProgram, {});
    // Started only means launched; whether it takes connections is found by polling below.
    if (!process_.waitForStarted(10000)) return QStringLiteral("%1 did not start: %2").arg(kServerProgram, process_.errorString());
    QElapsedTimer t;
    t.start();
    // Polls every 100 ms for up to 20 s. If the process ends first, its merged output is returned
    // as the error.
    while (t.elapsed() < 20000) {
        if (listening(port_)) return {};
        if (process_.state() != QProcess::Running)
            return QStringLiteral("the server ended: ") + QString::fromLocal8Bit(process_.readAll());
        QThread::msleep(100);
    }
    return QStringLiteral("the server does not listen on port %1").arg(port_);
}

void PrivateServer::kill()
{
    // A no-op when no process exists, so calling it twice, or from the destructor after an
    // explicit kill(), is harmless.
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    // Waits up to 10 s so the process has ended before the caller goes on.
    process_.waitForFinished(10000);
}

} // namespace testing_support

namespace testing_support {

void PrivateServer::stop()
{
    // Sent only while the process runs; the signal goes straight to its process id.
    if (running()) ::kill(pid_t(process_.processId()), SIGSTOP);
}

void PrivateServer::resume()
{
    if (running()) ::kill(pid_t(process_.processId()), SIGCONT);
}

} // namespace testing_support
