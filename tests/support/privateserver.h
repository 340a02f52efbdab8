#pragma once
// A Firebird server of a test's own, for tests that stop a server: the installed server
// program started with a root folder of its own in a temporary folder (its firebird.conf with
// another port, a copy of the security database, its own lock and temporary folders), so
// that the machine's shared server and every test on it go on undisturbed.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Starts the server and waits until it takes connections; empty, or what went wrong.
    QString start();
    // Kills the server at once (SIGKILL): it dies as in a power cut, in the middle of whatever it does.
    void kill();
    // Stops the server process (SIGSTOP): it takes connections but answers nothing, as a
    // server that hangs; resume() lets it go on (SIGCONT).
    void stop();
    void resume();
    bool running() const { return process_.state() == QProcess::Running; }

    // The server's name for connection strings ("localhost/PORT") and a folder for its databases.
    QString host() const { return QStringLiteral("localhost/%1").arg(port_); }
    QString folder() const { return dir_.filePath(QStringLiteral("data")); }
    int port() const { return port_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

} // namespace testing_support
