#pragma once
// The settings dialog's page "Sigurnosne kopije": where the automatic daily backups go and how
// many of them are kept (the values "KopijeMapa" and "KopijeBroj" of the main key).
#include <QWidget>

class QLineEdit;
class QSettings;
class QSpinBox;

namespace settings {

inline const QString kBackupFolderValue = QStringLiteral("KopijeMapa");   // empty: the default folder
inline const QString kBackupKeepValue = QStringLiteral("KopijeBroj");
inline constexpr int kDefaultBackupKeep = 14;

class TBackupPage : public QWidget {
    Q_OBJECT
public:
    explicit TBackupPage(QWidget* parent = nullptr);
    QLineEdit* KopijeMapa = nullptr;   // "Mapa:"
    QSpinBox* KopijeBroj = nullptr;    // "Čuvati zadnjih:"
    // Read from and written into the store's main key (its group already begun).
    void load(QSettings& s);
    void save(QSettings& s) const;
};

} // namespace settings
