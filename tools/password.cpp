#include "tools/password.h"
#include "db/backup.h"
#include "db/connection.h"
#include "db/fb.h"
#include "settings/settingsstore.h"
#include <cstdio>
#include <csignal>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace tools {

namespace {

QString settingsPassword(const QString& user)
{
    auto s = settings::machineStore();
    s->beginGroup(settings::kMainKey);
    if (!s->contains(QStringLiteral("USER2"))) return QString();
    if (s->value(QStringLiteral("USER"), settings::kDefaultUser).toString().compare(user, Qt::CaseInsensitive) != 0)
        return QString();
    return settings::ScramblePassword(settings::decodeStoredPassword(s->value(QStringLiteral("USER2")).toString()));
}

QString askWithoutEcho(const QString& user)
{
    if (!isatty(STDIN_FILENO)) return QString();
    std::fprintf(stderr, "Lozinka korisnika %s: ", qPrintable(user));
    std::fflush(stderr);
    termios before {};
    const bool terminal = tcgetattr(STDIN_FILENO, &before) == 0;
    if (terminal) {
        termios quiet = before;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, stdin) != nullptr;
    if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    std::fprintf(stderr, "\n");
    return read ? QString::fromLocal8Bit(line).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')) : QString();
}

extern "C" void onInterrupt(int)
{
    db::requestCancel();
    const char text[] = "\nPrekid: posao se zaustavlja, baza ostaje kakva je bila...\n";
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
}

} // namespace

QString toolPassword(const QString& user, const QString& given, bool server)
{
    if (!given.isEmpty()) return given;
    if (const QString env = qEnvironmentVariable("ISC_PASSWORD"); !env.isEmpty()) return env;
    if (const QString stored = settingsPassword(user); !stored.isEmpty()) return stored;
    return server ? askWithoutEcho(user) : QString();
}

void installInterruptHandler()
{
    // Installed after the client library's own (which would shut its engine down under the
    // running work): the work stops by itself and cleans up after itself.
    db::fb::provider();   // the client library sets its handlers up with its first use
    db::redirectSignalShutdown(db::requestCancel);   // and where they still run: no engine shutdown under the work
    struct sigaction a {};
    a.sa_handler = onInterrupt;
    sigemptyset(&a.sa_mask);
    a.sa_flags = 0;   // no restart: a question waiting for an answer ends too
    sigaction(SIGINT, &a, nullptr);
    sigaction(SIGTERM, &a, nullptr);
}

} // namespace tools
