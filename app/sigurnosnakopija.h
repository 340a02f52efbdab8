#pragma once
// The database's backup and its restore from the main window's menu ("Sigurnosna kopija
// baze…", "Vraćanje iz sigurnosne kopije…"): the file chosen through the dialog service,
// the progress window with the table being copied, the result or the engine's error.
#include "db/backup.h"
#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;

namespace kavor {

// The progress window ("Sigurnosna kopija"): the step and a bar, shown while the work runs.
class TFSigurnosnaKopija : public QDialog {
    Q_OBJECT
public:
    explicit TFSigurnosnaKopija(QWidget* parent = nullptr);
    QLabel* Korak = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    void progress(const QString& step, int percent);   // repaints at once
};

// The file name proposed for a backup made at `when`: KAVOR-YYYY-MM-DD-HHMM.fbk.
QString backupFileName(const QDateTime& when);
// The folder of the last backup, remembered in the settings (the user's home folder at first).
QString backupFolder();
void rememberBackupFolder(const QString& folder);

// Backs the database of `live` up into a file the user chooses and verifies it; the result
// ("Sigurnosna kopija je provjerena." with the counts) or the problem is shown.
void BackupDatabase(QWidget* parent, db::Connection& live);

// Replaces the database of `live` by a backup the user chooses, after checking the backup and
// a confirmation naming its date and counts, when no other connection uses the database.
// `reconnect` opens the program's connection again (after the restore, or when it stopped).
void RestoreDatabase(QWidget* parent, db::Connection& live, const std::function<void()>& reconnect);

} // namespace kavor
