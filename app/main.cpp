// Kavor: rental contracts, vehicles and customers of a car-rental agency.
#include "app/application.h"
#include "app/startup.h"
#include "db/connection.h"
#include "framework/dialogs_qt.h"
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// SIGTERM (logout, shutdown) and SIGINT (Ctrl+C) end the program as the main window's close
// box does; the data module then closes the connection, ending each transaction by its
// default action. The handler only writes the signal into a pipe, which the event loop reads.
namespace {

int g_signalPipe[2] = {-1, -1};

void noteSignal(int sig)
{
    const int saved = errno;
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &c, 1);
    errno = saved;
}

// fbclient's shutdown thread, when fbclient's own handler took the signal.
void noteShutdownRequest() { noteSignal(SIGTERM); }

void catchSignals()
{
    struct sigaction sa = {};
    sa.sa_handler = noteSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    kavor::Application app(argc, argv);
    fw::QtDialogs dialogs;
    fw::installDialogs(&dialogs);
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    db::redirectSignalShutdown(noteShutdownRequest);
    catchSignals();   // a signal during the start waits in the pipe for the event loop
    int result = 0;
    {
        kavor::Startup windows;
        QSocketNotifier signalNotes(g_signalPipe[0], QSocketNotifier::Read);
        bool ending = false;
        QObject::connect(&signalNotes, &QSocketNotifier::activated, [&windows, &ending] {
            char drained[64];
            while (read(g_signalPipe[0], drained, sizeof drained) > 0) {}
            ending = true;
            windows.MainForm->close();
            // also the loop of a box still open (the start-up box while showing), and every
            // box after it returns at once
            QCoreApplication::exit(0);
        });
        windows.watchBackups();   // with the automatic backup below: its alert, from the start-up check on
        windows.MainForm->show();
        // The first attach (made while showing) loaded fbclient's engine, which put its own
        // handlers in for both signals; ours go back in so that the signal reaches us first.
        catchSignals();
        windows.startAutoBackup();   // the day's backup, beside the work
        // a signal taken while showing has ended the program already
        result = ending ? 0 : app.exec();
        windows.finishAutoBackup();  // waits for it, or makes it when none was made today
    }
    fw::installDialogs(nullptr);
    return result;
}
