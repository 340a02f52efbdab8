/*
 * Builds and drives the registration editor; its two constructors share build. build sets up the
 * vehicle box over a scratch VOZILA select, the plate, km, date and memo inputs, and the handlers
 * for the start date, the end date and Zadnje. Unlike the insurance editor, it re-reads the
 * scratch record only when that record is closed or holds another vehicle. The km reading lives in
 * the scratch record's STANJEKM, bound to its edit. The plate, dates and memo are plain widgets
 * that PuniFormu fills from IBSQL1 and PuniSlog copies back into its parameters.
 */
#include "vehicles/registracijeunos.h"
#include "db/datamodule.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/formlayout.h"
#include "framework/frgrid.h"
#include "framework/locate.h"
#include "framework/guard.h"
#include "vehicles/okvirvozila.h"
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace vehicles {

QString TFRegistracijeUnos::emptyPlateText()
{
    return QStringLiteral("Polje \"Registracija\" ne smije biti prazno!");
}

QString TFRegistracijeUnos::endNotAfterStartText()
{
    return QStringLiteral("Datum \"Vrijedi do\" mora biti veći od datuma \"Vrijedi od\"!");
}

TFRegistracijeUnos::TFRegistracijeUnos(QWidget* parent) : fw::TFRepUnos(parent)
{
    build();
}

TFRegistracijeUnos::TFRegistracijeUnos(QWidget* owner, const QString& tableName, const QString& keyFields,
                                       const fw::RecordKey& keyValue)
    : fw::TFRepUnos(owner, tableName, keyFields, keyValue)
{
    build();
}

void TFRegistracijeUnos::build()
{
    setObjectName(QStringLiteral("FRegistracijeUnos"));
    setWindowTitle(QStringLiteral("Registarske oznake"));
    PageControl1->setTabText(0, QStringLiteral("Podaci o registraciji vozila"));

    if (db::TDataModule1* dm = db::DataModule1()) QueryVozila.setTransaction(&dm->Read);
    QueryVozila.setObjectName(QStringLiteral("QueryVozila"));
    // Of the constant columns, only STANJEKM is bound to an edit. The pickers hold their own
    // dates, and the grid shows no date column, so the scratch VRIJEDI_OD and VRIJEDI_DO appear
    // nowhere.
    QueryVozila.sql() = QStringList{QStringLiteral("select "),
                                    QStringLiteral("IDVOZILA, "),
                                    QStringLiteral("MARKA || '  ' || TIP  as VOZILO , "),
                                    QStringLiteral("AKTIVNO, 0 as STANJEKM, "),
                                    QStringLiteral("cast('1.1.2000' as date) as VRIJEDI_OD, "),
                                    QStringLiteral("cast('1.1.2000' as date) as  VRIJEDI_DO"),
                                    QStringLiteral("from VOZILA"),
                                    QStringLiteral("where IDVOZILA = :IDVOZILA")};
    QueryVozila.define(QStringLiteral("STANJEKM"))
        .setDisplayFormat(QStringLiteral("###,###,##0"))
        .setEditFormat(QStringLiteral("###,###,##0"));

    QWidget* page = TabSheet1;
    QGridLayout* g = fw::pageGrid(page, {QStringLiteral("Detaljan opis:")});
    GroupBox1 = makeVehicleBox(page, &QueryVozila, 280, &TFrGrid1);
    TFrGrid1->Grid->OnDrawColumnCell = [this](const fw::TThemeDBGrid::DrawCell& c) { TFrGrid1GridDrawColumnCell(c); };

    REGOZNAKA = fw::lineEdit(QStringLiteral("REGOZNAKA"), page, 110);
    STANJEKM = new fw::TDBEdit(page, &QueryVozila, QStringLiteral("STANJEKM"), fw::TDBEdit::Kind::Integer);
    STANJEKM->setFixedWidth(110);
    VRIJEDI_OD = new fw::TDatePicker(page);
    VRIJEDI_OD->setObjectName(QStringLiteral("VRIJEDI_OD"));
    VRIJEDI_OD->setEmptyAllowed(false);
    VRIJEDI_OD->setFixedWidth(110);
    VRIJEDI_DO = new fw::TDatePicker(page);
    VRIJEDI_DO->setObjectName(QStringLiteral("VRIJEDI_DO"));
    VRIJEDI_DO->setEmptyAllowed(false);
    VRIJEDI_DO->setFixedWidth(110);
    Detaljno = fw::memo(QStringLiteral("Detaljno"), page, QSize(300, 110), true);
    BitBtn1 = new QPushButton(QStringLiteral("Zadnje"), page);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Dohvaća zadnju evidentiranu registraciju i datum prestanka"));
    BitBtn1->setAutoDefault(false);
    // The button is as tall as the plate edit beside it, so the row lines up.
    BitBtn1->setFixedHeight(REGOZNAKA->sizeHint().height());

    auto* plateRow = new QWidget(page);
    auto* pl = new QHBoxLayout(plateRow);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(6);
    pl->addWidget(REGOZNAKA);
    pl->addWidget(BitBtn1);
    pl->addStretch(1);

    auto* kmRow = new QWidget(page);
    auto* kl = new QHBoxLayout(kmRow);
    kl->setContentsMargins(0, 0, 0, 0);
    kl->setSpacing(4);
    kl->addWidget(STANJEKM);
    kl->addWidget(fw::label(QStringLiteral("km"), kmRow, QStringLiteral("Label5")));
    kl->addStretch(1);

    auto* datesRow = new QWidget(page);
    auto* dl = new QHBoxLayout(datesRow);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(6);
    dl->addWidget(VRIJEDI_OD);
    // The do: label sits between the two pickers and passes its shortcut focus to VRIJEDI_DO.
    QLabel* doLabel = fw::label(QStringLiteral("do:"), datesRow, QStringLiteral("Label4"));
    doLabel->setBuddy(VRIJEDI_DO);
    dl->addWidget(doLabel);
    dl->addWidget(VRIJEDI_DO);
    dl->addStretch(1);

    g->addWidget(GroupBox1, 0, 0, 1, 3);
    fw::addRow(g, 1, QStringLiteral("Registracija:"), plateRow)->setBuddy(REGOZNAKA);
    fw::addRow(g, 2, QStringLiteral("Prijeđeno:"), kmRow)->setBuddy(STANJEKM);
    fw::addRow(g, 3, QStringLiteral("Vrijedi od:"), datesRow)->setBuddy(VRIJEDI_OD);
    fw::addRow(g, 4, QStringLiteral("Detaljan opis:"), Detaljno, true);
    g->setRowStretch(5, 1);

    fw::tabOrder(PageControl1, {REGOZNAKA, STANJEKM, VRIJEDI_OD, VRIJEDI_DO, Detaljno, BitBtn1, BBrisanje, BIzlaz, BSnimi});

    fw::connectGuarded(VRIJEDI_OD, &fw::TDatePicker::changed, this, &TFRegistracijeUnos::VRIJEDI_ODChange);
    fw::connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFRegistracijeUnos::BitBtn1Click);
    // checked when the user leaves the box, with what was typed into it read
    fw::connectGuarded(VRIJEDI_DO, &fw::TPickerBase::left, this, &TFRegistracijeUnos::VRIJEDI_DOExit);
    resize(440, 390);
}

// Leaving VRIJEDI_DO for another control of the dialog (not for a popup or another window).
void TFRegistracijeUnos::TFrGrid1GridDrawColumnCell(const fw::TThemeDBGrid::DrawCell& cell)
{
    drawActiveCell(cell, TFrGrid1->Grid);
}

// The scratch record is read once per dialog (again only for another vehicle).
void TFRegistracijeUnos::openScratchIfClosed()
{
    // The scratch record is reopened when it is closed or its IDVOZILA parameter differs from
    // KeyValue's vehicle. A later call for the same vehicle only puts the row already read back
    // into edit state, or insert state when it is empty.
    if (!QueryVozila.isActive() || !(QueryVozila.params().value(QStringLiteral("IDVOZILA")) == KeyValue.at(0)))
        openScratch(QueryVozila, KeyValue.at(0));
    else
        editScratch(QueryVozila);
}

void TFRegistracijeUnos::OpenRecord(int tag)
{
    // Zadnje is offered only for a new registration (tag -1).
    BitBtn1->setVisible(tag == -1);
    fw::TFRepUnos::OpenRecord(tag);
}

void TFRegistracijeUnos::PuniFormu()
{
    // This runs before the fields are filled, so the km value below lands in an editable scratch
    // row.
    openScratchIfClosed();
    REGOZNAKA->setText(IBSQL1.field(QStringLiteral("REGOZNAKA")).toString());
    VRIJEDI_OD->setValue(IBSQL1.field(QStringLiteral("VRIJEDI_OD")).toDate());
    // The end date is set after the start date, so if the start date triggers the 365-day rule,
    // the stored end date is what remains.
    VRIJEDI_DO->setValue(IBSQL1.field(QStringLiteral("VRIJEDI_DO")).toDate());
    QueryVozila.setValue(QStringLiteral("STANJEKM"), IBSQL1.field(QStringLiteral("STANJEKM")));
    Detaljno->setPlainText(fw::TDBMemo::fromStored(IBSQL1.field(QStringLiteral("DETALJNO")).toString()));
}

void TFRegistracijeUnos::PrepareNewRecord()
{
    focusFirstControl();
    openScratchIfClosed();
    REGOZNAKA->clear();
    const QDate today = QDate::currentDate();
    VRIJEDI_OD->setValue(today);
    VRIJEDI_DO->setValue(today.addDays(365));
    QueryVozila.setValue(QStringLiteral("STANJEKM"), 0);
    Detaljno->clear();
}

void TFRegistracijeUnos::VRIJEDI_ODChange()
{
    // An emptied start leaves the end date as it is. Otherwise, each call moves the end to 365
    // days after the start, overwriting any end typed by hand.
    if (VRIJEDI_OD->isEmpty()) return;
    VRIJEDI_DO->setValue(VRIJEDI_OD->value().addDays(365));
}

// A warning only: the dates are not checked when saving.
void TFRegistracijeUnos::VRIJEDI_DOExit()
{
    // With either date empty there is nothing to compare, so no warning is shown.
    if (VRIJEDI_OD->isEmpty() || VRIJEDI_DO->isEmpty()) return;
    // Equal dates also warn, because the end must be strictly later: a start and end on the same
    // day triggers the message.
    if (VRIJEDI_DO->value() <= VRIJEDI_OD->value()) fw::dialogs().warning(endNotAfterStartText(), this);
}

// "Zadnje": the new period starts on the day the vehicle's last registration ended.
void TFRegistracijeUnos::BitBtn1Click()
{
    // FIRST 1 with VRIJEDI_DO descending takes the plate and end date of the registration that
    // ends latest. The vehicle is the scratch record's, or KeyValue's when the scratch record is
    // closed.
    const auto last = lastPeriod(QStringLiteral("SELECT FIRST 1 REGOZNAKA,VRIJEDI_DO FROM REGOZ WHERE IDVOZILA="),
                                 QueryVozila.isActive() ? QueryVozila.value(QStringLiteral("IDVOZILA")) : KeyValue.at(0),
                                 QStringLiteral(" ORDER BY VRIJEDI_DO DESC"));
    if (!last) return;
    REGOZNAKA->setText(last->text);
    // The last end date becomes the new start. The direct call then sets the end 365 days later,
    // even if setValue raised no change signal.
    VRIJEDI_OD->setValue(last->end);
    VRIJEDI_ODChange();
}

bool TFRegistracijeUnos::ValidateInput()
{
    // a number still being typed goes into the scratch record first
    if (!fw::commitInput(this)) return false;
    focusFirstControl();
    // Only the plate is required here; a plate of blanks or control characters counts as empty,
    // while km and dates are not checked.
    if (trimmedInput(REGOZNAKA->text()).isEmpty()) {
        fw::dialogs().warning(emptyPlateText(), this);
        REGOZNAKA->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool TFRegistracijeUnos::PuniSlog()
{
    // The plate is stored as typed, surrounding blanks included.
    IBSQL1.setParam(QStringLiteral("REGOZNAKA"), REGOZNAKA->text());
    IBSQL1.setParam(QStringLiteral("VRIJEDI_OD"), VRIJEDI_OD->value());
    IBSQL1.setParam(QStringLiteral("VRIJEDI_DO"), VRIJEDI_DO->value());
    // The km value comes from the scratch record, where the bound edit and PuniFormu put it.
    IBSQL1.setParam(QStringLiteral("STANJEKM"), QueryVozila.value(QStringLiteral("STANJEKM")));
    IBSQL1.setParam(QStringLiteral("DETALJNO"), fw::TDBMemo::toStored(Detaljno->toPlainText()));
    // The vehicle comes from the scratch record's row, which openScratchIfClosed keeps on
    // KeyValue's vehicle.
    IBSQL1.setParam(QStringLiteral("IDVOZILA"), QueryVozila.value(QStringLiteral("IDVOZILA")));
    return true;
}

} // namespace vehicles
