/*
 * Builds and drives the insurance editor. The constructor sets up the scratch vehicle select, the
 * vehicle box and the inputs, and wires the start-date change and the Zadnje button. PuniFormu
 * copies an existing row from IBSQL1 into the controls, and PrepareNewRecord fills in defaults.
 * ValidateInput and PuniSlog read the controls back, while the premium stays in the scratch
 * record's IZNOS rather than in a widget.
 */
#include "vehicles/osiguranjeunos.h"
#include "db/datamodule.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/formlayout.h"
#include "framework/frgrid.h"
#include "framework/locate.h"
#include "framework/guard.h"
#include "vehicles/okvirvozila.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace vehicles {

QString TFOsiguranjeUnos::zeroPremiumText()
{
    return QStringLiteral("Polje \"Iznos\" ne smije biti 0!");
}

QString TFOsiguranjeUnos::emptyInsurerText()
{
    return QStringLiteral("Polje \"Osiguravatelj\" ne smije biti prazno!");
}

TFOsiguranjeUnos::TFOsiguranjeUnos(QWidget* parent) : fw::TFRepUnos(parent)
{
    setObjectName(QStringLiteral("FOsiguranjeUnos"));
    setWindowTitle(QStringLiteral("Osiguranje"));
    PageControl1->setTabText(0, QStringLiteral("Osiguranje"));

    if (db::TDataModule1* dm = db::DataModule1()) QueryVozila.setTransaction(&dm->Read);
    QueryVozila.setObjectName(QStringLiteral("QueryVozila"));
    // The constant 0.00 AS IZNOS gives the premium edit a decimal column to bind to.
    QueryVozila.sql() = QStringList{QStringLiteral("select "),
                                    QStringLiteral("IDVOZILA, "),
                                    QStringLiteral("MARKA || '  ' || TIP  as VOZILO , "),
                                    QStringLiteral("AKTIVNO,"),
                                    QStringLiteral("0.00 AS IZNOS"),
                                    QString(),
                                    QStringLiteral("from VOZILA"),
                                    QStringLiteral("where IDVOZILA = :IDVOZILA")};
    QueryVozila.define(QStringLiteral("IZNOS"))
        .setDisplayFormat(QStringLiteral("###,#####0.00"))
        .setEditFormat(QStringLiteral("###,###,##0.00"));

    QWidget* page = TabSheet1;
    QGridLayout* g = fw::pageGrid(page, {QStringLiteral("Datum osiguranja:")});
    GroupBox1 = makeVehicleBox(page, &QueryVozila, 270, &TFrGrid1);
    TFrGrid1->Grid->OnDrawColumnCell = [this](const fw::TThemeDBGrid::DrawCell& c) { TFrGrid1GridDrawColumnCell(c); };

    DATUM_OSIGURANJA = new fw::TDatePicker(page);
    DATUM_OSIGURANJA->setObjectName(QStringLiteral("DATUM_OSIGURANJA"));
    // ValidateInput checks neither date, so both go to PuniSlog exactly as the pickers hold them.
    DATUM_OSIGURANJA->setEmptyAllowed(false);
    DATUM_OSIGURANJA->setFixedWidth(110);
    VRIJEDI_DO = new fw::TDatePicker(page);
    VRIJEDI_DO->setObjectName(QStringLiteral("VRIJEDI_DO"));
    VRIJEDI_DO->setEmptyAllowed(false);
    VRIJEDI_DO->setFixedWidth(110);
    OSIGURAVATELJ = fw::lineEdit(QStringLiteral("OSIGURAVATELJ"), page, 270);
    IZNOS = new fw::TDBEdit(page, &QueryVozila, QStringLiteral("IZNOS"), fw::TDBEdit::Kind::Decimal);
    IZNOS->setFixedWidth(110);
    NAPOMENA = fw::memo(QStringLiteral("NAPOMENA"), page, QSize(270, 100), true);
    BitBtn1 = new QPushButton(QStringLiteral("Zadnje"), page);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(
        QStringLiteral("Dohvaća zadnjeg evidentiranog osiguravatelja i datum isteka osiguranja (postavlja kao početni)"));
    BitBtn1->setAutoDefault(false);
    BitBtn1->setFixedHeight(DATUM_OSIGURANJA->sizeHint().height());

    auto* dateRow = new QWidget(page);
    auto* dl = new QHBoxLayout(dateRow);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(6);
    dl->addWidget(DATUM_OSIGURANJA);
    dl->addWidget(BitBtn1);
    dl->addStretch(1);

    g->addWidget(GroupBox1, 0, 0, 1, 3);
    fw::addRow(g, 1, QStringLiteral("Datum osiguranja:"), dateRow)->setBuddy(DATUM_OSIGURANJA);
    fw::addRow(g, 2, QStringLiteral("Vrijedi do:"), VRIJEDI_DO);
    fw::addRow(g, 3, QStringLiteral("Osiguravatelj:"), OSIGURAVATELJ);
    fw::addRow(g, 4, QStringLiteral("Iznos:"), IZNOS);
    fw::addRow(g, 5, QStringLiteral("Detaljan opis:"), NAPOMENA, true);
    g->setRowStretch(6, 1);

    // Zadnje comes after the memo in the tab order, just before the base's buttons.
    fw::tabOrder(PageControl1, {DATUM_OSIGURANJA, VRIJEDI_DO, OSIGURAVATELJ, IZNOS, NAPOMENA, BitBtn1, BBrisanje, BIzlaz,
                                BSnimi});

    fw::connectGuarded(DATUM_OSIGURANJA, &fw::TDatePicker::changed, this, &TFOsiguranjeUnos::DATUM_OSIGURANJAChange);
    fw::connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFOsiguranjeUnos::BitBtn1Click);
    resize(440, 390);
}

void TFOsiguranjeUnos::TFrGrid1GridDrawColumnCell(const fw::TThemeDBGrid::DrawCell& cell)
{
    drawActiveCell(cell, TFrGrid1->Grid);
}

void TFOsiguranjeUnos::FormShow() { fw::TFRepUnos::FormShow(); }

void TFOsiguranjeUnos::OpenRecord(int tag)
{
    // Zadnje is shown only for a new insurance (tag -1); an existing record keeps its own insurer
    // and dates.
    BitBtn1->setVisible(tag == -1);
    fw::TFRepUnos::OpenRecord(tag);
}

void TFOsiguranjeUnos::PuniFormu()
{
    // The scratch record is re-read for every record, so the box shows KeyValue's current vehicle.
    openScratch(QueryVozila, KeyValue.at(0));
    NAPOMENA->setPlainText(fw::TDBMemo::fromStored(IBSQL1.field(QStringLiteral("NAPOMENA")).toString()));
    OSIGURAVATELJ->setText(IBSQL1.field(QStringLiteral("OSIGURAVATELJ")).toString());
    DATUM_OSIGURANJA->setValue(IBSQL1.field(QStringLiteral("DATUM_OSIGURANJA")).toDate());
    // The end date is set after the start date, so if setting the start triggers the 365-day rule,
    // the stored end date still wins.
    VRIJEDI_DO->setValue(IBSQL1.field(QStringLiteral("VRIJEDI_DO")).toDate());
    // The premium goes into the scratch record, where the bound IZNOS edit shows it.
    QueryVozila.setValue(QStringLiteral("IZNOS"), IBSQL1.field(QStringLiteral("IZNOS")));
}

void TFOsiguranjeUnos::PrepareNewRecord()
{
    focusFirstControl();
    openScratch(QueryVozila, KeyValue.at(0));
    NAPOMENA->clear();
    OSIGURAVATELJ->clear();
    const QDate today = QDate::currentDate();
    DATUM_OSIGURANJA->setValue(today);
    // addDays(365) is a fixed day count, so a period that spans a 29 February ends one calendar
    // day before the anniversary.
    VRIJEDI_DO->setValue(today.addDays(365));
    QueryVozila.setValue(QStringLiteral("IZNOS"), db::Decimal(0));
}

void TFOsiguranjeUnos::DATUM_OSIGURANJAChange()
{
    if (DATUM_OSIGURANJA->isEmpty()) return;
    // Each call with a start date overwrites VRIJEDI_DO, including an end date typed by hand; an
    // emptied start leaves the end date alone.
    VRIJEDI_DO->setValue(DATUM_OSIGURANJA->value().addDays(365));
}

// "Zadnje": the new cover starts on the day the vehicle's last insurance ended.
void TFOsiguranjeUnos::BitBtn1Click()
{
    // The vehicle comes from the open scratch record, falling back to KeyValue's first part when
    // the scratch record is closed.
    const auto last = lastPeriod(QStringLiteral("SELECT FIRST 1 OSIGURAVATELJ,VRIJEDI_DO FROM OSIGURANJA WHERE IDVOZILA="),
                                 QueryVozila.isActive() ? QueryVozila.value(QStringLiteral("IDVOZILA")) : KeyValue.at(0),
                                 QStringLiteral(" ORDER BY VRIJEDI_DO DESC"));
    if (!last) return;
    OSIGURAVATELJ->setText(last->text);
    DATUM_OSIGURANJA->setValue(last->end);
    // Calling the handler directly makes the end date follow the new start, 365 days on, even if
    // setting the value raises no change signal.
    DATUM_OSIGURANJAChange();
}

bool TFOsiguranjeUnos::ValidateInput()
{
    // an amount still being typed goes into the scratch record first
    if (!fw::commitInput(this)) return false;
    focusFirstControl();
    // The test is "not greater than zero", so a negative premium, or one that does not compare
    // greater, gets the same warning as 0.
    if (!(QueryVozila.value(QStringLiteral("IZNOS")).toDecimal() > db::Decimal(0))) {
        fw::dialogs().warning(zeroPremiumText(), this);
        IZNOS->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The insurer is checked after the premium, so when both are missing only the premium warning
    // appears; a name made only of blanks counts as empty.
    if (trimmedInput(OSIGURAVATELJ->text()).isEmpty()) {
        fw::dialogs().warning(emptyInsurerText(), this);
        OSIGURAVATELJ->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool TFOsiguranjeUnos::PuniSlog()
{
    IBSQL1.setParam(QStringLiteral("NAPOMENA"), fw::TDBMemo::toStored(NAPOMENA->toPlainText()));
    // The insurer is stored as typed, including any surrounding blanks that trimmedInput ignored
    // during the check.
    IBSQL1.setParam(QStringLiteral("OSIGURAVATELJ"), OSIGURAVATELJ->text());
    IBSQL1.setParam(QStringLiteral("DATUM_OSIGURANJA"), DATUM_OSIGURANJA->value());
    IBSQL1.setParam(QStringLiteral("VRIJEDI_DO"), VRIJEDI_DO->value());
    IBSQL1.setParam(QStringLiteral("IZNOS"), QueryVozila.value(QStringLiteral("IZNOS")));
    // The vehicle comes from the scratch record rather than straight from KeyValue.
    IBSQL1.setParam(QStringLiteral("IDVOZILA"), QueryVozila.value(QStringLiteral("IDVOZILA")));
    // A new insurance (Tag -1) takes the next GEN_OSIGURANJA_ID value each time PuniSlog runs; an
    // existing one keeps KeyValue's second part.
    IBSQL1.setParam(QStringLiteral("IDOSIGURANJA"), Tag == -1 ? db::Value(NextGeneratorValue(QStringLiteral("GEN_OSIGURANJA_ID")))
                                                             : KeyValue.at(1));
    return true;
}

} // namespace vehicles
