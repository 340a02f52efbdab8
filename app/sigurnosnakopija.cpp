/*
 * Backs the database up into a file the user picks and restores it from one, showing progress in a
 * small modal window. Both paths run on the GUI thread and keep the window painted through
 * `TFSigurnosnaKopija::progress`. A backup counts only once the engine reports it verified; only
 * then is it recorded with `noteVerifiedBackup`. A restore checks the backup, compares its counts
 * with the live database and asks for confirmation. It then closes the program's connection and,
 * on every way out after that, reconnects and re-reads the lists that were open.
 */
#include "app/sigurnosnakopija.h"
#include "app/autobackup.h"
#include "framework/dialogs.h"
#include "framework/frgrid.h"
#include "framework/guard.h"
#include "settings/settingsstore.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kavor {

namespace {
// The folder of the last backup lives in the user's part of the settings: a user always may
// write there, and the folder is the user's own choice.
const QString kFolderKey = QStringLiteral("Software/Brelmor/Kavor/SigurnosnaKopija/Mapa");
// The one filter both file dialogs get, so backups are saved and looked for as *.fbk.
const QString kFilter = QStringLiteral("Sigurnosna kopija baze|*.fbk");

// An invalid time (the backup's creation time could not be read) gives fallback text, so the
// confirmation and the final message still read as a sentence.
QString shortDateTime(const QDateTime& t)
{
    return t.isValid() ? QLocale().toString(t, QLocale::ShortFormat) : QStringLiteral("nepoznatog datuma");
}
} // namespace

TFSigurnosnaKopija::TFSigurnosnaKopija(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFSigurnosnaKopija"));
    setWindowTitle(QStringLiteral("Sigurnosna kopija"));
    setModal(true);
    auto* l = new QVBoxLayout(this);
    Korak = new QLabel(this);
    Korak->setObjectName(QStringLiteral("Korak"));
    Korak->setMinimumWidth(320);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    l->addWidget(Korak);
    l->addWidget(ProgressBar1);
}

void TFSigurnosnaKopija::progress(const QString& step, int percent)
{
    // An empty step keeps the previous text and moves only the bar.
    if (!step.isEmpty()) Korak->setText(step);
    // Leaving out user input means no click or key reaches the program while the work holds the
    // thread; only repaints and similar events run.
    ProgressBar1->setValue(percent);
    // the work runs on this thread: let the window show what it says now
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString backupFileName(const QDateTime& when)
{
    // The 24-hour, zero-padded time keeps names sortable; 14:05 becomes ...-1405.fbk.
    return QStringLiteral("KAVOR-") + when.toString(QStringLiteral("yyyy-MM-dd-HHmm")) + QStringLiteral(".fbk");
}

QString backupFolder()
{
    const QString folder = settings::userStore()->value(kFolderKey).toString();
    // Falls back to the home folder both when nothing is stored and when the stored path is no
    // longer a folder.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void rememberBackupFolder(const QString& folder)
{
    auto s = settings::userStore();
    s->setValue(kFolderKey, folder);
    settings::flush(*s);
}

void BackupDatabase(QWidget* parent, db::Connection& live)
{
    // The proposed name sits in the last-used folder and carries the current time, so repeated
    // backups do not overwrite each other by default.
    const QString start = QDir(backupFolder()).filePath(backupFileName(QDateTime::currentDateTime()));
    QString file = fw::dialogs().saveFile(QStringLiteral("Sigurnosna kopija baze"), kFilter, start, parent);
    // An empty name means the dialog was cancelled.
    if (file.isEmpty()) return;
    // A name typed without an extension gets .fbk, so "kopija" becomes "kopija.fbk".
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".fbk");
    // The folder is remembered before the backup runs, so it is kept even when the backup then
    // fails.
    rememberBackupFolder(QFileInfo(file).absolutePath());

    TFSigurnosnaKopija window(parent);
    window.show();
    // Runs synchronously; each progress callback repaints the window above, which lives on the
    // stack for this call only.
    const db::BackupReport r = db::backupDatabase(db::serviceLogin(live), file,
                                                  [&](const QString& step, int percent) { window.progress(step, percent); });
    window.hide();
    if (!r.verified()) {
        fw::dialogs().error(r.problem + QStringLiteral("\n\nKopija nije dobra: zapisana je kao %1, a %2 nije dirana.")
                                            .arg(QDir::toNativeSeparators(file + QStringLiteral(".neispravna")),
                                                 QDir::toNativeSeparators(file)),
                            parent);
        return;
    }
    // Keyed by database name; the alerts window reads this back through `lastVerifiedBackup`.
    noteVerifiedBackup(db::serviceLogin(live).databaseName(), QDateTime::currentDateTime());
    fw::dialogs().information(QStringLiteral("Sigurnosna kopija je provjerena.\n\n%1\n\nDatoteka: %2")
                                  .arg(r.restored.describe(), QDir::toNativeSeparators(file)),
                              parent);
}

void RestoreDatabase(QWidget* parent, db::Connection& live, const std::function<void()>& reconnect)
{
    const QString file = fw::dialogs().openFile(QStringLiteral("Vraćanje iz sigurnosne kopije"), kFilter, backupFolder(), parent);
    if (file.isEmpty()) return;
    const db::ServiceLogin login = db::serviceLogin(live);

    TFSigurnosnaKopija window(parent);
    window.setWindowTitle(QStringLiteral("Vraćanje iz sigurnosne kopije"));
    window.show();
    db::BackupContents contents;
    try {
        // The backup file is read and checked before anything in the live database changes.
        contents = db::inspectBackup(file, [&](const QString& step, int percent) {
            window.progress(QStringLiteral("Provjera: ") + step, percent);
        });
    } catch (const db::DbError& e) {
        window.hide();
        // Any failure in the check ends here, with the live connection still open and untouched.
        fw::dialogs().error(e.message() + QStringLiteral("\n\nBaza nije promijenjena."), parent);
        return;
    }
    window.hide();
    // The live counts are read while still connected, so the confirmation can show them beside the
    // backup's.
    const db::Census now = db::readCensus(live);
    if (!fw::dialogs().confirmDefaultNo(QStringLiteral("Vratiti bazu iz sigurnosne kopije od %1?\n\nKopija sadrži "
                                                       "(u zagradi sadašnja baza):\n%2\n\n"
                                                       "Svi sadašnji podaci baze bit će zamijenjeni podacima iz kopije.")
                                            .arg(shortDateTime(contents.made), contents.census.describeBeside(now)),
                                        parent))
        return;

    // the lists open now, read again from the restored database once connected again
    std::vector<QPointer<fw::TFrGrid>> lists;
    // QPointer lets lists closed or destroyed during the restore be skipped later instead of
    // touched.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* grid = qobject_cast<fw::TFrGrid*>(w); grid && grid->dataSet() && grid->dataSet()->isActive())
            lists.emplace_back(grid);

    // the program's own connection ends first; then no other may use the database
    live.close();
    // Its destructor runs on every exit from here on: the early return, the normal end and any
    // exception from the restore. It reconnects first, because the lists read through the
    // connection. Each list refresh is guarded, so one failing list does not stop the others.
    struct Reconnect {
        const std::function<void()>& f;
        std::vector<QPointer<fw::TFrGrid>>& lists;
        ~Reconnect()
        {
            if (f) f();
            for (const QPointer<fw::TFrGrid>& g : lists)
                if (g) fw::guard([&] { g->RefreshList(); });
        }
    } reopen{reconnect, lists};
    // Counted only after the program's own connection is closed, so any positive number means
    // someone else still uses the database.
    if (const int others = db::otherAttachments(login); others > 0) {
        fw::dialogs().warning(QStringLiteral("Bazu koriste i druge veze (%1). Vraćanje je moguće tek kad svi drugi "
                                             "korisnici i radna mjesta izađu iz programa.\n\nBaza nije promijenjena.")
                                  .arg(others),
                              parent);
        return;
    }
    window.show();
    // The backup's census from the check is handed along with the file.
    db::restoreDatabase(login, file, [&](const QString& step, int percent) { window.progress(step, percent); }, &contents.census);
    window.hide();
    fw::dialogs().information(QStringLiteral("Baza je vraćena iz sigurnosne kopije od %1.").arg(shortDateTime(contents.made)),
                              parent);
}

} // namespace kavor
