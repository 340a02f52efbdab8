/*
 * The customer list window. It fills a dataset over KORISNICI whose fields come from one column
 * table, shows it in a grid frame with find and new-customer buttons, and reopens the query each
 * time the program shows the window. Adding and opening customers goes through a customer editor,
 * either the one given or one made on demand, and the grid is refreshed after the editor closes.
 * As a chooser, setPicker(true) brings out "Preuzimanje", which accepts the dialog, and
 * currentCustomer then copies the current row into a PickedCustomer; pickCustomer runs these steps
 * for one modal showing.
 */
#include "customers/korisnicipregled.h"
#include "contracts/jezikugovora.h"
#include "framework/guard.h"
#include "customers/korisnikunos.h"
#include "db/datamodule.h"
#include "db/error.h"
#include "framework/dialogs.h"
#include "framework/formlayout.h"
#include "framework/locate.h"   // before frgrid.h, whose inline members need the whole class
#include "framework/frgrid.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

namespace customers {

namespace {

// One entry per KORISNICI column. The same table drives both defineFields and the grid columns, so
// the dataset fields and the grid columns always come in the same order with the same titles.
struct ColumnSpec {
    const char* name;
    const char* title;
    int displayWidth;   // characters, 0: none given
    int gridWidth;      // pixels, 0: from the display width
};

// The list's fields in order: grid columns, the find dialog's titles and the sort expressions.
const ColumnSpec kColumns[] = {
    {"IDKORISNIKA", "##", 9, 39},
    {"NAZIV_KORISNIKA", "Naziv korisnika", 52, 0},
    {"MBR", "MBR", 0, 105},
    {"ZASTUPA_TVRTKU_DANE", "Tvrtka", 7, 0},
    {"ADRESA", "Adresa stanovanja", 55, 0},
    {"ADRESA_PREBIVAL", "Adresa prebivališta", 65, 0},
    {"BR_0SOBNE", "Broj osobne", 39, 0},
    {"OSOBNA_IZDANA_U", "Izdana u", 24, 0},
    {"BR_PUTOVNICE", "Broj putovnice", 39, 0},
    {"PUTOVNICA_IZDANA_U", "Izdana u", 26, 0},
    {"BR_VOZACKE", "Broj vozačke", 39, 0},
    {"VOZACKA_IZDANA_U", "Izdana u", 24, 0},
    {"E_MAIL", "e-mail", 60, 0},
    {"TEL_FAX_MOB", "Telefon/fax/mobitel", 120, 0},
    {"TVRTKA_ZAPOSLENJA", "Tvtka zaposlenja", 60, 0},
    {"ADRESA_TVRKE", "Adresa tvrtke", 120, 0},
    {"TEL_FAX_MOB_TVRTKE", "Telefoni/fax tvrtke", 120, 0},
    {"E_MAIL_TVRTKE", "E-mail tvrke", 60, 0},
    {"WEB", "WEB stranica", 60, 0},
    {"RABAT", "Rabat", 23, 0},
    {"JEZIK_UGOVORA", "Jezik", 5, 0},
};


} // namespace

TFKorisniciPregled::TFKorisniciPregled(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FKorisniciPregled"));
    setWindowTitle(QStringLiteral("Korisnici"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(682, 384);

    // Without a data module the dataset keeps no transaction for now; FormShow sets it again on
    // the first showing.
    if (db::TDataModule1* dm = db::DataModule1()) {
        IBQueryKorisnici.setTransaction(&dm->Read);
    }
    IBQueryKorisnici.setObjectName(QStringLiteral("IBQueryKorisnici"));
    IBQueryKorisnici.sql() = QStringList{QStringLiteral("select *"), QStringLiteral("from KORISNICI")};
    defineFields();

    auto* outer = fw::columnLayout(this);

    auto* tl = fw::panel(Panel1, this, QStringLiteral("Panel1"), 41, QMargins(4, 6, 8, 3));
    tl->setSpacing(1);
    tl->addStretch(1);
    BitBtn2 = fw::button(QStringLiteral("Pronađi"), QStringLiteral("BitBtn2"), 73, Panel1);
    BitBtn2->setToolTip(QStringLiteral("Pretraživanje evidencije"));
    BitBtn3 = fw::button(QStringLiteral("Novi korisnik"), QStringLiteral("BitBtn3"), 102, Panel1);
    BitBtn3->setToolTip(QStringLiteral("Unos novog korisnika"));
    tl->addWidget(BitBtn2);
    tl->addWidget(BitBtn3);
    outer->addWidget(Panel1);

    // Each grid column takes its pixel width from kColumns. A 0 leaves the width to the field's
    // display width, so "Naziv korisnika" (0 pixels, 52 characters) is sized from its 52
    // characters.
    TFrGrid1 = new fw::TFrGrid(this);
    TFrGrid1->setObjectName(QStringLiteral("TFrGrid1"));
    TFrGrid1->setDataSet(&IBQueryKorisnici);
    std::vector<fw::GridColumnDef> cols;
    for (const ColumnSpec& c : kColumns)
        cols.emplace_back(QLatin1String(c.name), QString::fromUtf8(c.title), c.gridWidth);
    TFrGrid1->setColumns(cols);
    outer->addWidget(TFrGrid1, 1);

    auto* bl = fw::panel(Panel2, this, QStringLiteral("Panel2"), 45, QMargins(4, 6, 8, 7));
    bl->setSpacing(4);
    bl->addStretch(1);
    BOK = fw::button(QStringLiteral("Preuzimanje"), QStringLiteral("BOK"), 115, Panel2);
    BitBtn1 = fw::button(QStringLiteral("Povratak"), QStringLiteral("BitBtn1"), 91, Panel2);
    bl->addWidget(BOK);
    bl->addWidget(BitBtn1);
    outer->addWidget(Panel2);
    // The instance starts as a plain list with "Preuzimanje" hidden; pickCustomer turns the
    // chooser on after construction.
    setPicker(false);

    fw::connectGuarded(BitBtn2, &QPushButton::clicked, this, [this] { TFrGrid1PronadjiClick(); });
    // "Novi korisnik" (BitBtn3) calls the slot BitBtn2Click, which opens the editor on a new row.
    fw::connectGuarded(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    fw::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Accepting only closes the dialog; pickCustomer reads the row that is current at that moment.
    fw::connectGuarded(BOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    fw::connectGuarded(TFrGrid1->Grid, &fw::TThemeDBGrid::DblClick, this, [this] { TFrGrid1GridDblClick(); });
}

TFKorisniciPregled::~TFKorisniciPregled()
{
    // the find dialog and an own editor are children of this window; the list closes first
    IBQueryKorisnici.close();
}

void TFKorisniciPregled::defineFields()
{
    // Each field gets its title, a display width only when one is given, and an origin of the
    // quoted form "KORISNICI"."MBR".
    for (const ColumnSpec& c : kColumns) {
        db::Field& f = IBQueryKorisnici.define(QLatin1String(c.name));
        f.setTitle(QString::fromUtf8(c.title));
        if (c.displayWidth > 0) f.setDisplayWidth(c.displayWidth);
        f.setOrigin(QStringLiteral("\"KORISNICI\".\"%1\"").arg(QLatin1String(c.name)));
    }
}

void TFKorisniciPregled::setPicker(bool on)
{
    BOK->setVisible(on);
    BOK->setEnabled(on);
    // As the default button, "Preuzimanje" also takes the row over on Enter in the chooser.
    BOK->setDefault(on);
}

// The given editor wins while it still exists; QPointer turns a destroyed one into null. Otherwise
// the editor falls back to an own editor, created once as a child of this window and reused
// afterwards.
TFKorisnikUnos* TFKorisniciPregled::editor()
{
    if (editor_) return editor_;
    if (!ownEditor_) ownEditor_ = new TFKorisnikUnos(this);
    return ownEditor_;
}

void TFKorisniciPregled::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous shows, such as one sent by the window system when a minimized window is
    // restored, leave the list as it is. Database errors on a reload appear as an error dialog
    // instead of leaving the event handler.
    if (e->spontaneous()) return;
    try {
        FormShow();
    } catch (const db::DbError& err) {
        fw::dialogs().error(err.message(), this);
    }
}

void TFKorisniciPregled::FormShow()
{
    // Covers the case where the constructor found no data module. Closing before opening re-runs
    // the select, so rows saved by the editor or elsewhere appear.
    if (!IBQueryKorisnici.transaction())
        if (db::TDataModule1* dm = db::DataModule1()) IBQueryKorisnici.setTransaction(&dm->Read);
    IBQueryKorisnici.close();
    IBQueryKorisnici.open();
}

void TFKorisniciPregled::openEditor(const QVariant& id)
{
    TFKorisnikUnos* e = editor();
    e->TableName = QStringLiteral("KORISNICI");
    e->KeyFields = QStringLiteral("IDKORISNIKA");
    // An invalid id means a new customer: key and Tag -1, which PuniSlog reads as a request for a
    // new generator id. Otherwise both key and Tag carry the customer's id.
    if (id.isValid()) {
        const int key = id.toInt();
        e->KeyValue = {key};
        e->Tag = key;
    } else {
        e->KeyValue = {-1};
        e->Tag = -1;
    }
    e->exec();
    // The list is refreshed after every editor showing, whether or not anything was saved.
    TFrGrid1->RefreshList();
}

void TFKorisniciPregled::BitBtn2Click() { openEditor(QVariant()); }

void TFKorisniciPregled::TFrGrid1GridDblClick()
{
    // A double-click on a closed or empty list opens nothing.
    if (!IBQueryKorisnici.isActive() || IBQueryKorisnici.isEmpty()) return;
    openEditor(int(IBQueryKorisnici.value(QStringLiteral("IDKORISNIKA")).toInt()));
}

void TFKorisniciPregled::TFrGrid1PronadjiClick() { TFrGrid1->PronadjiClick(); }

void TFKorisniciPregled::BitBtn1Click() { reject(); }   // hides; ends a modal showing with cancel

std::optional<PickedCustomer> TFKorisniciPregled::currentCustomer()
{
    // A negative record number also counts as having no current row.
    if (!IBQueryKorisnici.isActive() || IBQueryKorisnici.isEmpty() || IBQueryKorisnici.recNo() < 0) return std::nullopt;
    PickedCustomer c;
    c.IDKORISNIKA = IBQueryKorisnici.value(QStringLiteral("IDKORISNIKA")).toInt32();
    c.NAZIV_KORISNIKA = IBQueryKorisnici.value(QStringLiteral("NAZIV_KORISNIKA")).toString();
    c.MBR = IBQueryKorisnici.value(QStringLiteral("MBR")).toString();
    c.RABAT = IBQueryKorisnici.value(QStringLiteral("RABAT")).toDecimal();
    const db::Field* language = IBQueryKorisnici.findField(QStringLiteral("JEZIK_UGOVORA"));
    // When the list has no JEZIK_UGOVORA field, languageCode gets an empty code.
    c.JEZIK_UGOVORA = contracts::languageCode(language ? language->value().toString() : QString());
    return c;
}

std::optional<PickedCustomer> pickCustomer(QWidget* owner, TFKorisnikUnos* editor)
{
    // A fresh instance for one showing: unsorted, with its own find dialog.
    std::unique_ptr<TFKorisniciPregled> picker = std::make_unique<TFKorisniciPregled>(owner);
    picker->setEditor(editor);
    picker->setPicker(true);
    // Application modality blocks every other window of the program while choosing.
    picker->setWindowModality(Qt::ApplicationModal);
    // Cancelling gives nothing. An accepted empty list also gives nothing, through
    // currentCustomer. The chooser, and any own editor it made as a child, is deleted when the
    // function returns, after the row has been read.
    if (picker->exec() != QDialog::Accepted) return std::nullopt;
    return picker->currentCustomer();
}

} // namespace customers
