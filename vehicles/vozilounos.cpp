/*
 * Edits one row of VOZILA: fields for make, type, colour, engine, chassis number, description and
 * the active flag. OpenRecord fills them from the row whose IDVOZILA is the tag, SaveRecord
 * inserts (Tag -1) or updates it, and BBrisanjeClick deletes it. The colour is kept in one
 * appended row of IBQueryPom, which the name combo edits and the swatch mirrors, with BOJE as the
 * list of names. Updates and deletes first compare the row remembered by OpenRecord with the
 * stored one, and any exception rolls back the write transaction before it is rethrown.
 */
#include "vehicles/vozilounos.h"
#include "db/datamodule.h"
#include "framework/colors.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/formlayout.h"
#include "framework/guard.h"
#include "framework/windowplace.h"
#include "vehicles/boje.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace vehicles {

namespace {

// Leading and trailing blanks and control characters removed.
QString trimmed(const QString& s)
{
    // Every character with a code of 32 or less counts as a blank, so "  Golf\t" gives "Golf" and
    // a field of only spaces or tabs gives an empty string.
    int b = 0, e = int(s.size());
    while (b < e && s[b].unicode() <= 32) ++b;
    while (e > b && s[e - 1].unicode() <= 32) --e;
    return s.mid(b, e - b);
}

// The two values stored in AKTIVNO; reading compares against kDa only, so any other stored value
// shows as not active.
const QString kDa = QStringLiteral("DA");
const QString kNe = QStringLiteral("NE");

} // namespace

QString TFVoziloUnos::missingDataText()
{
    return QStringLiteral("Niste unijeli zahtijevane podatke o vozilu!\nUnos marke, tipa, motora, i broja šasije je obavezan!");
}

TFVoziloUnos::TFVoziloUnos(QWidget* parent) : fw::TFRepUnos(parent)
{
    setObjectName(QStringLiteral("FVoziloUnos"));
    setWindowTitle(QStringLiteral("Vozilo"));
    PageControl1->setTabText(0, QStringLiteral("Podaci o vozilu"));

    // Transactions are set only when the data module exists; without it the datasets keep whatever
    // they had.
    if (db::TDataModule1* dm = db::DataModule1()) {
        IBQueryBoje.setTransaction(&dm->Read);
        IBQueryPom.setTransaction(&dm->Read);
        IBSQL1.setTransaction(&dm->IBTransaction1);
        IBSQL_ID.setTransaction(&dm->IBTransaction2);   // not Read, unlike the other editors
    }
    IBQueryBoje.setObjectName(QStringLiteral("IBQueryBoje"));
    IBQueryBoje.sql() = QStringList{QStringLiteral("select * from BOJE")};
    IBQueryPom.setObjectName(QStringLiteral("IBQueryPom"));
    // Reads by an id of -99; FormShow appends a row to it, and that row is the record the colour
    // combo edits.
    IBQueryPom.sql() = QStringList{QStringLiteral("select * from VOZILA"), QStringLiteral("where IDVOZILA=-99")};
    // This and the colorChosen connection below keep the swatch and the combo in step, each way
    // through the BOJA field.
    IBQueryPom.define(QStringLiteral("BOJA")).setOnChange([this](db::Field& f) { IBQueryPomBOJAChange(f); });

    QWidget* page = TabSheet1;
    QGridLayout* g = fw::pageGrid(page, {QStringLiteral("Detaljan opis:")});
    MARKA = fw::lineEdit(QStringLiteral("MARKA"), page, 270);
    TIP = fw::lineEdit(QStringLiteral("TIP"), page, 270);
    BOJA = new fw::TColorSwatch(page);
    BOJA->setObjectName(QStringLiteral("BOJA"));
    NAZIV_BOJE = new fw::TDBLookupComboBox(page, &IBQueryPom, QStringLiteral("BOJA"), &IBQueryBoje,
                                           QStringLiteral("BOJA"), QStringLiteral("NAZIV_BOJE"));
    NAZIV_BOJE->setObjectName(QStringLiteral("NAZIV_BOJE"));
    NAZIV_BOJE->setSorted(true);
    NAZIV_BOJE->setFixedWidth(150);
    BBoje = new QToolButton(page);
    BBoje->setObjectName(QStringLiteral("BBoje"));
    BBoje->setText(QStringLiteral("…"));
    BBoje->setToolTip(QStringLiteral("Unos naziva nove boje"));
    BBoje->setFocusPolicy(Qt::NoFocus);
    BBoje->setFixedSize(23, 22);
    MOTOR = fw::lineEdit(QStringLiteral("MOTOR"), page, 270);
    SASIJA = fw::lineEdit(QStringLiteral("SASIJA"), page, 270);
    Detaljno = fw::memo(QStringLiteral("Detaljno"), page, QSize(270, 90), true);
    Aktivno = new QCheckBox(QStringLiteral("Aktivno"), page);
    Aktivno->setObjectName(QStringLiteral("Aktivno"));

    auto* colourRow = new QWidget(page);
    auto* cl = new QHBoxLayout(colourRow);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(6);
    cl->addWidget(BOJA);
    cl->addWidget(NAZIV_BOJE);
    cl->addWidget(BBoje);
    cl->addStretch(1);

    fw::addRow(g, 0, QStringLiteral("Marka:"), MARKA);
    fw::addRow(g, 1, QStringLiteral("Tip:"), TIP);
    fw::addRow(g, 2, QStringLiteral("Boja:"), colourRow)->setBuddy(NAZIV_BOJE);
    fw::addRow(g, 3, QStringLiteral("Motor:"), MOTOR);
    fw::addRow(g, 4, QStringLiteral("Broj šasije:"), SASIJA);
    fw::addRow(g, 5, QStringLiteral("Detaljan opis:"), Detaljno, true);
    g->addWidget(Aktivno, 6, 1, Qt::AlignLeft);
    g->setRowStretch(7, 1);

    fw::tabOrder(PageControl1, {MARKA, TIP, NAZIV_BOJE, MOTOR, SASIJA, Detaljno, Aktivno, BBrisanje, BIzlaz, BSnimi});

    fw::connectGuarded(BOJA, &fw::TColorSwatch::colorChosen, this, [this](int packed) {
        IBQueryPom.setValue(QStringLiteral("BOJA"), packed);
    });
    fw::connectGuarded(BBoje, &QToolButton::clicked, this, &TFVoziloUnos::BBojeClick);
    resize(431, 360);
}

void TFVoziloUnos::IBQueryPomBOJAChange(db::Field& f)
{
    // A NULL colour shows as 0, the same value clearFields uses for a new vehicle.
    BOJA->setValue(f.isNull() ? 0 : f.asInt());
}

void TFVoziloUnos::setColour(int packed)
{
    BOJA->setValue(packed);
    // The field is written only while IBQueryPom is open; before FormShow has opened it, only the
    // swatch changes.
    if (IBQueryPom.isActive()) IBQueryPom.setValue(QStringLiteral("BOJA"), packed);
}

void TFVoziloUnos::FormShow()
{
    // Reopening BOJE picks up colour names added since the last showing, and the fresh appended
    // row starts the combo empty.
    IBQueryBoje.close();
    IBQueryBoje.open();
    IBQueryPom.close();
    IBQueryPom.open();
    IBQueryPom.append();
    fw::TFRepUnos::FormShow();
    MARKA->setFocus(Qt::OtherFocusReason);
}

void TFVoziloUnos::OpenRecord(int tag)
{
    db::Transaction* t = writeTransaction();
    t->start();
    IBSQL1.close();
    IBSQL1.clearSql();
    IBSQL1.setSql(QStringLiteral("SELECT * FROM VOZILA WHERE IDVOZILA=") + QString::number(tag));
    IBSQL1.execQuery();
    // The row read is remembered here so SaveRecord and BBrisanjeClick can check later that nobody
    // changed it in the meantime.
    storedRow.remember(IBSQL1);
    const bool found = !IBSQL1.eof();
    if (found) {
        MARKA->setText(IBSQL1.field(QStringLiteral("MARKA")).toString());
        TIP->setText(IBSQL1.field(QStringLiteral("TIP")).toString());
        MOTOR->setText(IBSQL1.field(QStringLiteral("MOTOR")).toString());
        SASIJA->setText(IBSQL1.field(QStringLiteral("SASIJA")).toString());
        Detaljno->setPlainText(fw::TDBMemo::fromStored(IBSQL1.field(QStringLiteral("DETALJNO")).toString()));
        Aktivno->setChecked(IBSQL1.field(QStringLiteral("AKTIVNO")).toString() == kDa);
        setColour(int(IBSQL1.field(QStringLiteral("BOJA")).toInt()));
    }
    IBSQL1.close();
    t->commit();
    // Tag -1 means a new vehicle, so no row and no warning is expected.
    if (!found && tag != -1) {
        // deleted meanwhile elsewhere: not the fields of the vehicle shown before
        clearFields();
        fw::dialogs().warning(goneText(), this);
    }
}

QString TFVoziloUnos::goneText()
{
    return QStringLiteral("Vozilo više ne postoji u bazi (možda ga je u međuvremenu obrisao drugi korisnik).");
}

void TFVoziloUnos::clearFields()
{
    MARKA->clear();
    TIP->clear();
    MOTOR->clear();
    SASIJA->clear();
    Detaljno->clear();
    Aktivno->setChecked(false);
    setColour(0);
}

void TFVoziloUnos::PrepareNewRecord()
{
    focusFirstControl();
    clearFields();   // a new vehicle starts as not active and black
}

int TFVoziloUnos::SaveRecord()
{
    // All four required fields are checked after trimming, so a make of "   " is refused with the
    // warning and -1 is returned.
    const QString marka = trimmed(MARKA->text()), tip = trimmed(TIP->text()), motor = trimmed(MOTOR->text()),
                  sasija = trimmed(SASIJA->text());
    if (marka.isEmpty() || tip.isEmpty() || motor.isEmpty() || sasija.isEmpty()) {
        fw::dialogs().warning(missingDataText(), this);
        return -1;
    }
    // Only a new vehicle takes a number from GEN_VOZILA_ID; an existing one keeps its Tag as
    // IDVOZILA.
    const int id = Tag == -1 ? NextGeneratorValue(QStringLiteral("GEN_VOZILA_ID")) : Tag;
    db::Transaction* t = writeTransaction();
    t->start();
    IBSQL1.close();
    IBSQL1.clearSql();
    if (Tag == -1) {
        IBSQL1.addLine(QStringLiteral("insert into VOZILA (AKTIVNO, BOJA, DETALJNO, IDVOZILA, MARKA, MOTOR, SASIJA, TIP) "
                                      "values  (:AKTIVNO, :BOJA, :DETALJNO, :IDVOZILA, :MARKA, :MOTOR, :SASIJA, :TIP)"));
    } else {
        IBSQL1.addLine(QStringLiteral("update VOZILA set AKTIVNO = :AKTIVNO, BOJA = :BOJA, DETALJNO = :DETALJNO, "));
        IBSQL1.addLine(QStringLiteral("MARKA = :MARKA, MOTOR = :MOTOR, SASIJA = :SASIJA, TIP = :TIP where IDVOZILA = :IDVOZILA"));
    }
    int64_t rows = 0;
    try {
        IBSQL1.setParam(QStringLiteral("IDVOZILA"), id);
        IBSQL1.setParam(QStringLiteral("MARKA"), marka);
        IBSQL1.setParam(QStringLiteral("TIP"), tip);
        IBSQL1.setParam(QStringLiteral("MOTOR"), motor);
        IBSQL1.setParam(QStringLiteral("SASIJA"), sasija);
        // The description is trimmed and converted to stored form, so a blank memo is saved as an
        // empty text.
        IBSQL1.setParam(QStringLiteral("DETALJNO"), fw::TDBMemo::toStored(trimmed(Detaljno->toPlainText())));   // CR LF lines
        IBSQL1.setParam(QStringLiteral("AKTIVNO"), Aktivno->isChecked() ? kDa : kNe);
        IBSQL1.setParam(QStringLiteral("BOJA"), BOJA->value());
        // For an update the remembered row must still match the stored one; otherwise -1 is
        // returned and the statement is not executed.
        if (Tag != -1 && !storedRowUnchanged(QStringLiteral("VOZILA"), {QStringLiteral("IDVOZILA")}, {db::Value(id)}))
            return -1;
        IBSQL1.execQuery();
        rows = IBSQL1.rowsAffected();
        IBSQL1.close();
        t->commit();
    } catch (...) {
        IBSQL1.close();
        // nothing of the refused statement stays pending on the shared write transaction
        try { if (t->isActive()) t->rollback(); } catch (...) {}
        throw;
    }
    // An update that touched no row means the vehicle is gone from the database; a successful
    // insert affects one row and never reaches this branch.
    if (rows == 0) {
        fw::dialogs().warning(rowMissingOnUpdateText(), this);
        return -1;
    }
    // Keeping the new id in Tag makes the next save an update of the same row rather than a second
    // insert.
    Tag = id;
    return id;
}

void TFVoziloUnos::BBrisanjeClick()
{
    // A record that was never saved has nothing to delete.
    if (Tag == -1) return;
    if (!fw::dialogs().confirm(QStringLiteral("Želite li obrisati zapis?"), this)) return;
    db::Transaction* t = writeTransaction();
    t->start();
    IBSQL1.close();
    IBSQL1.clearSql();
    IBSQL1.setSql(QStringLiteral("delete from VOZILA  where IDVOZILA = :IDVOZILA"));
    int64_t rows = 0;
    try {
        // The comparison is made only when OpenRecord remembered a row; if the check fails,
        // nothing is deleted.
        IBSQL1.setParam(QStringLiteral("IDVOZILA"), Tag);
        // the vehicle deleted is the one shown: not one that another workstation changed since
        if (storedRow.known() &&
            !storedRowUnchanged(QStringLiteral("VOZILA"), {QStringLiteral("IDVOZILA")}, {db::Value(Tag)}, true))
            return;
        IBSQL1.execQuery();
        rows = IBSQL1.rowsAffected();
        IBSQL1.close();
        t->commit();
    } catch (...) {
        IBSQL1.close();
        try { if (t->isActive()) t->rollback(); } catch (...) {}
        throw;
    }
    // Zero rows means someone else already deleted the vehicle, so the dialog stays open with a
    // warning.
    if (rows == 0) {
        fw::dialogs().warning(rowMissingOnDeleteText(), this);
        return;
    }
    // Closing with Accepted follows only a delete that removed a row.
    done(QDialog::Accepted);
}

void TFVoziloUnos::BBojeClick()
{
    // Without a colour window set, the button does nothing.
    if (!FBoje_) return;
    FBoje_->setColour(BOJA->value());
    fw::execFrom(FBoje_, this);   // over this editor, and back to it when closed
    // The colour window may have added names, so the list is reopened before the combo is used
    // again.
    IBQueryBoje.close();
    IBQueryBoje.open();
}

} // namespace vehicles
