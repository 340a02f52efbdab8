/*
 * A settings page with an edit for the backup folder and a spin box for how many backups to keep;
 * load() and save() read and write two values of a QSettings group the caller has already begun,
 * and never begin or end a group themselves.
 */
#include "settings/backuppage.h"
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace settings {

TBackupPage::TBackupPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TBackupPage"));
    auto* l = new QVBoxLayout(this);
    auto* about = new QLabel(QStringLiteral("Jednom dnevno (pri prvom pokretanju programa u danu, inače pri izlasku) "
                                            "program sam izrađuje i provjerava sigurnosnu kopiju baze."),
                             this);
    about->setWordWrap(true);
    l->addWidget(about);
    auto* form = new QFormLayout;
    KopijeMapa = new QLineEdit(this);
    KopijeMapa->setObjectName(QStringLiteral("KopijeMapa"));
    KopijeMapa->setPlaceholderText(QStringLiteral("\"Sigurnosne kopije\" uz bazu"));
    KopijeMapa->setToolTip(QStringLiteral("Prazno: mapa \"Sigurnosne kopije\" uz lokalnu bazu, za bazu na poslužitelju "
                                          "u korisnikovoj mapi podataka."));
    KopijeBroj = new QSpinBox(this);
    KopijeBroj->setObjectName(QStringLiteral("KopijeBroj"));
    // Keeping at least one is enforced here, so a count of zero can never be entered or saved.
    KopijeBroj->setRange(1, 999);
    // Shown until load() runs, so a page that is never loaded saves the default 14.
    KopijeBroj->setValue(kDefaultBackupKeep);
    form->addRow(QStringLiteral("Mapa:"), KopijeMapa);
    form->addRow(QStringLiteral("Čuvati zadnjih:"), KopijeBroj);
    l->addLayout(form);
    l->addStretch(1);
}

void TBackupPage::load(QSettings& s)
{
    KopijeMapa->setText(s.value(kBackupFolderValue).toString());
    bool ok = false;
    // A missing, non-numeric, zero or negative stored count falls back to 14: "abc" gives ok false
    // and so 14, and "0" gives 14. A value above 999 is clamped by the spin box, so 5000 shows as
    // 999.
    const int keep = s.value(kBackupKeepValue).toInt(&ok);
    KopijeBroj->setValue(ok && keep > 0 ? keep : kDefaultBackupKeep);
}

void TBackupPage::save(QSettings& s) const
{
    // Trimmed, so an entry of only spaces is stored empty and the placeholder stands for it again.
    s.setValue(kBackupFolderValue, KopijeMapa->text().trimmed());
    s.setValue(kBackupKeepValue, KopijeBroj->value());
}

} // namespace settings
