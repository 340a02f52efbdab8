/*
 * Builds and drives the service editor. The constructor sets up the scratch record QueryVozila: a
 * one-row read of the vehicle, plus constant columns that give the numeric service fields
 * something to bind to. It then lays out the page. PrepareNewRecord fills a new row and PuniFormu
 * an existing one; each reopens QueryVozila for the vehicle in the first key slot and then puts
 * values into the controls and scratch fields. ValidateInput commits pending typing and checks the
 * serviser. PuniSlog copies controls and scratch fields back into the parameters of IBSQL1. A hide
 * made by the program closes QueryVozila.
 */
#include "vehicles/servisunos.h"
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
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace vehicles {

QString TFServisUnos::emptyServiserText()
{
    return QStringLiteral("Polje \"Serviser\" ne smije biti prazno!");
}

TFServisUnos::TFServisUnos(QWidget* parent) : fw::TFRepUnos(parent)
{
    setObjectName(QStringLiteral("FServisUnos"));
    setWindowTitle(QStringLiteral("Servis"));
    PageControl1->setTabText(0, QStringLiteral("Podaci o servisu"));

    if (db::TDataModule1* dm = db::DataModule1()) QueryVozila.setTransaction(&dm->Read);
    QueryVozila.setObjectName(QStringLiteral("QueryVozila"));
    // Besides the vehicle, the select returns constant TRAJANJE, SLJEDECIH_X_KM, TROSAK, DATUM and
    // DATUM_SLJEDECEG columns of integer, decimal and date type, so the data-bound edits have
    // typed fields. Their values are always overwritten from IBSQL1 or with zeros, never taken
    // from VOZILA.
    QueryVozila.sql() = QStringList{QStringLiteral("select "),
                                    QStringLiteral("IDVOZILA, "),
                                    QStringLiteral("MARKA || '  ' || TIP  as VOZILO , "),
                                    QStringLiteral("AKTIVNO,"),
                                    QStringLiteral(" 0 as TRAJANJE, "),
                                    QStringLiteral(" 0 as SLJEDECIH_X_KM,"),
                                    QStringLiteral("0.00 AS TROSAK, "),
                                    QStringLiteral("cast('1.1.2000' as date) as DATUM,"),
                                    QStringLiteral("cast('1.1.2000' as date) as  DATUM_SLJEDECEG"),
                                    QStringLiteral("from VOZILA"),
                                    QStringLiteral("where IDVOZILA = :IDVOZILA")};
    // Both integer columns show and edit with thousands grouping and no decimals; TROSAK below
    // keeps two decimals.
    for (const char* f : {"TRAJANJE", "SLJEDECIH_X_KM"})
        QueryVozila.define(QLatin1String(f)).setDisplayFormat(QStringLiteral("###,##0")).setEditFormat(QStringLiteral("###,##0"));
    QueryVozila.define(QStringLiteral("TROSAK"))
        .setDisplayFormat(QStringLiteral("###,###,##0.00"))
        .setEditFormat(QStringLiteral("###,###,##0.00"));

    QWidget* page = TabSheet1;
    const QStringList labels{QStringLiteral("Datum servisa:"), QStringLiteral("Detaljan opis:")};
    QGridLayout* g = fw::pageGrid(page, labels);
    GroupBox1 = makeVehicleBox(page, &QueryVozila, 291, &TFrGrid1);
    // Every cell of the vehicle grid is drawn through drawActiveCell.
    TFrGrid1->Grid->OnDrawColumnCell = [this](const fw::TThemeDBGrid::DrawCell& c) { TFrGrid1GridDrawColumnCell(c); };

    DATUM = new fw::TDatePicker(page);
    DATUM->setObjectName(QStringLiteral("DATUM"));
    // DATUM is a key field, so it is kept from being empty; DATUM_SLJEDECEG below does not get
    // this setting.
    DATUM->setEmptyAllowed(false);
    DATUM->setFixedWidth(110);
    TRAJANJE = new fw::TDBEdit(page, &QueryVozila, QStringLiteral("TRAJANJE"), fw::TDBEdit::Kind::Integer);
    TRAJANJE->setFixedWidth(80);
    SERVISER = fw::lineEdit(QStringLiteral("SERVISER"), page, 300);
    TROSAK = new fw::TDBEdit(page, &QueryVozila, QStringLiteral("TROSAK"), fw::TDBEdit::Kind::Decimal);
    TROSAK->setFixedWidth(110);
    OPIS = fw::memo(QStringLiteral("OPIS"), page, QSize(300, 80), true);

    // the next service: a date that may stay empty, and a distance
    GroupBox2 = new QGroupBox(QStringLiteral("Sljedeći servis"), page);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    // The bold font is set on the group box for its title; the lines after the next comment give
    // its controls the plain font back.
    QFont bold(QStringLiteral("Arial"), 9);
    bold.setBold(true);
    GroupBox2->setFont(bold);
    auto* next = new QGridLayout(GroupBox2);
    next->setContentsMargins(8, 4, 8, 6);
    next->setHorizontalSpacing(8);
    next->setVerticalSpacing(4);
    next->setColumnStretch(4, 1);
    DATUM_SLJEDECEG = new fw::TDatePicker(GroupBox2);
    DATUM_SLJEDECEG->setObjectName(QStringLiteral("DATUM_SLJEDECEG"));
    DATUM_SLJEDECEG->setFixedWidth(110);
    SLJEDECIH_X_KM = new fw::TDBEdit(GroupBox2, &QueryVozila, QStringLiteral("SLJEDECIH_X_KM"), fw::TDBEdit::Kind::Integer);
    SLJEDECIH_X_KM->setFixedWidth(80);
    QLabel* nextDate = fw::label(QStringLiteral("Datum servisa:"), GroupBox2, QStringLiteral("Label7"));
    QLabel* nextKm = fw::label(QStringLiteral("Kilometaža"), GroupBox2, QStringLiteral("Label8"));
    // the controls of the group keep the dialog's font; only its title is bold
    QFont plain = font();
    plain.setBold(false);
    for (QWidget* w : std::initializer_list<QWidget*>{DATUM_SLJEDECEG, SLJEDECIH_X_KM, nextDate, nextKm}) w->setFont(plain);
    nextDate->setBuddy(DATUM_SLJEDECEG);
    nextKm->setBuddy(SLJEDECIH_X_KM);
    next->addWidget(nextDate, 0, 0);
    next->addWidget(DATUM_SLJEDECEG, 0, 1);
    next->addItem(new QSpacerItem(16, 1), 0, 2);
    next->addWidget(nextKm, 0, 3);
    next->addWidget(SLJEDECIH_X_KM, 0, 4, Qt::AlignLeft);

    g->addWidget(GroupBox1, 0, 0, 1, 3);
    fw::addRow(g, 1, QStringLiteral("Datum servisa:"), DATUM);
    fw::addRow(g, 2, QStringLiteral("Trajanje:"), TRAJANJE);
    fw::addRow(g, 3, QStringLiteral("Serviser:"), SERVISER);
    fw::addRow(g, 4, QStringLiteral("Trošak:"), TROSAK);
    fw::addRow(g, 5, QStringLiteral("Detaljan opis:"), OPIS, true);
    g->setRowStretch(6, 1);
    g->addWidget(GroupBox2, 7, 0, 1, 3);

    // Focus runs through the service fields, then the next-service group, then the buttons.
    fw::tabOrder(PageControl1, {DATUM, TRAJANJE, SERVISER, TROSAK, OPIS, DATUM_SLJEDECEG, SLJEDECIH_X_KM, BBrisanje,
                                BIzlaz, BSnimi});
    resize(440, 440);
}

void TFServisUnos::TFrGrid1GridDrawColumnCell(const fw::TThemeDBGrid::DrawCell& cell)
{
    drawActiveCell(cell, TFrGrid1->Grid);
}

void TFServisUnos::FormShow() { fw::TFRepUnos::FormShow(); }

void TFServisUnos::FormClose() { QueryVozila.close(); }

void TFServisUnos::hideEvent(QHideEvent* event)
{
    fw::TFRepUnos::hideEvent(event);
    // Only a hide made by the program closes the scratch record; a spontaneous one, sent by the
    // window system, leaves it open. FormClose runs inside fw::guard.
    if (!event->spontaneous()) fw::guard([this] { FormClose(); });
}

void TFServisUnos::PuniFormu()
{
    // The scratch record is reopened first because opening it loads the constant zeros; setting
    // the values before this would lose them.
    openScratch(QueryVozila, KeyValue.at(0));
    // The memo is converted with TDBMemo::fromStored here and with toStored in PuniSlog; the two
    // must stay paired.
    OPIS->setPlainText(fw::TDBMemo::fromStored(IBSQL1.field(QStringLiteral("OPIS")).toString()));
    DATUM->setValue(IBSQL1.field(QStringLiteral("DATUM")).toDate());
    DATUM_SLJEDECEG->setValue(IBSQL1.field(QStringLiteral("DATUM_SLJEDECEG")).toDate());
    SERVISER->setText(IBSQL1.field(QStringLiteral("SERVISER")).toString());
    for (const char* f : {"TRAJANJE", "TROSAK", "SLJEDECIH_X_KM"})
        QueryVozila.setValue(QLatin1String(f), IBSQL1.field(QLatin1String(f)));
}

void TFServisUnos::PrepareNewRecord()
{
    focusFirstControl();
    openScratch(QueryVozila, KeyValue.at(0));
    OPIS->clear();
    SERVISER->clear();
    const QDate today = QDate::currentDate();
    DATUM->setValue(today);
    // A new service proposes today for the next service as well.
    DATUM_SLJEDECEG->setValue(today);
    QueryVozila.setValue(QStringLiteral("TRAJANJE"), 0);
    // TROSAK gets a db::Decimal zero so the field keeps its decimal type.
    QueryVozila.setValue(QStringLiteral("TROSAK"), db::Decimal(0));
    QueryVozila.setValue(QStringLiteral("SLJEDECIH_X_KM"), 0);
}

bool TFServisUnos::ValidateInput()
{
    // a number still being typed goes into the scratch record first
    if (!fw::commitInput(this)) return false;
    focusFirstControl();
    // SERVISER is part of the key (IDVOZILA, DATUM, SERVISER), so an input that trimmedInput
    // leaves empty is refused, and the focus goes back to it.
    if (trimmedInput(SERVISER->text()).isEmpty()) {
        fw::dialogs().warning(emptyServiserText(), this);
        SERVISER->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool TFServisUnos::PuniSlog()
{
    IBSQL1.setParam(QStringLiteral("OPIS"), fw::TDBMemo::toStored(OPIS->toPlainText()));
    // DATUM and SERVISER are key fields; their new values go in here, while the row is found by
    // the key the dialog was opened with.
    IBSQL1.setParam(QStringLiteral("DATUM"), DATUM->value());
    IBSQL1.setParam(QStringLiteral("DATUM_SLJEDECEG"), DATUM_SLJEDECEG->value());
    for (const char* f : {"TRAJANJE", "TROSAK", "SLJEDECIH_X_KM"})
        IBSQL1.setParam(QLatin1String(f), QueryVozila.value(QLatin1String(f)));
    IBSQL1.setParam(QStringLiteral("SERVISER"), SERVISER->text());
    // The vehicle id comes from the scratch record, which openScratch read for the first key slot.
    IBSQL1.setParam(QStringLiteral("IDVOZILA"), QueryVozila.value(QStringLiteral("IDVOZILA")));
    // Nothing is checked here; every check is done in ValidateInput.
    return true;
}

} // namespace vehicles
