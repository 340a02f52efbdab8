/*
 * Edits one price list entry on top of fw::TFRepUnos. The vehicle, band, price and CDW sit in
 * Querypom, a scratch row with one row per vehicle and zero columns, bound to data-aware edits.
 * The date and note are plain controls. PuniFormu fills the scratch row and controls from IBSQL1's
 * stored row. PrepareNewRecord sets up a new entry. ValidateInput refuses zero bands and prices.
 * PuniSlog copies everything into IBSQL1's parameters. After a successful save, carried_ keeps the
 * vehicle and CDW, and the next new entry starts from them.
 */
#include "vehicles/cjenikunos.h"
#include "db/datamodule.h"
#include "db/schema.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/formlayout.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace vehicles {

// The help maps each band to its upper day: 03-06 is entered as 6, and the open band 30- as a
// large number such as 999.
QStringList TFCjenikUnos::helpText()
{
    return {QString(),
            QStringLiteral("  POMOĆ KOD UNOSA:"),
            QString(),
            QStringLiteral("  Ako za vozilo CORSA imamo cjenik:"),
            QStringLiteral("  VOZILO  01-02    03-06    07-13    14-20   21-29    30-"),
            QStringLiteral("  CORSA  130,00   290,00   270,00   230,00  200,00   190,00"),
            QString(),
            QStringLiteral("  Za broj dana od-do unosimo 'broj dana do' u polje 'Do dana'"),
            QStringLiteral("  Tako da kad unosimo cijenu za:"),
            QStringLiteral("    - 01-02 u polje 'Do dana' unosimo 2,"),
            QStringLiteral("    - 03-06 u polje 'Do dana' unosimo 6,"),
            QStringLiteral("    - ..."),
            QStringLiteral("    - 30- u polje 'Do Dana' unosimo neki veliki broj  npr 999.")};
}

TFCjenikUnos::TFCjenikUnos(QWidget* parent) : fw::TFRepUnos(parent)
{
    setObjectName(QStringLiteral("FCjenikUnos"));
    setWindowTitle(QStringLiteral("Cjenik"));
    PageControl1->setTabText(0, QStringLiteral("Podaci o cjeniku"));

    if (db::TDataModule1* dm = db::DataModule1()) {
        IBQueryVozila.setTransaction(&dm->Read);
        Querypom.setTransaction(&dm->Read);
    }
    IBQueryVozila.setObjectName(QStringLiteral("IBQueryVozila"));
    // In SQL a null plate makes the whole plate part null, so coalesce gives '' and a vehicle
    // without a plate shows its number followed straight by the make.
    IBQueryVozila.sql() = QStringList{
        QStringLiteral("select"), QStringLiteral(" IDVOZILA,"),
        // the current plate after the number, when the vehicle has one
        QStringLiteral("   cast(vozila. IDVOZILA as char(6)) || coalesce(") + db::currentPlateSql(QStringLiteral("vozila.idvozila")) +
            QStringLiteral(" || '  ', '') || vozila.MARKA  || CAST('  ' as char(1)) ||  VOZILA.TIP AS VOZILO"),
        QStringLiteral("from VOZILA")};
    Querypom.setObjectName(QStringLiteral("Querypom"));
    // The constant columns give the edits fields to bind to without reading CJENIK. The query
    // returns one row when the vehicle exists and none otherwise, and openScratch then appends.
    Querypom.sql() = QStringList{QStringLiteral("select"),          QStringLiteral(" IDVOZILA,"),
                                 QStringLiteral(" 0 as DO_DANA,"),   QStringLiteral("0.00 AS CIJENA,"),
                                 QStringLiteral("0.00 AS CDW_POSTO"), QStringLiteral("from VOZILA"),
                                 QStringLiteral("where"),            QStringLiteral(" IDVOZILA=:IDVOZILA")};
    Querypom.define(QStringLiteral("CIJENA")).setDisplayFormat(QStringLiteral("###,###,##0.00"))
        .setEditFormat(QStringLiteral("###,###,##0.00"));

    QWidget* page = TabSheet1;
    QGridLayout* g = fw::pageGrid(page, {QStringLiteral("Datum cijene:")});
    // The combo writes IDVOZILA into the scratch row, listing IBQueryVozila's rows by IDVOZILA
    // with VOZILO as the shown text.
    IDVOZILA = new fw::TDBLookupComboBox(page, &Querypom, QStringLiteral("IDVOZILA"), &IBQueryVozila,
                                         QStringLiteral("IDVOZILA"), QStringLiteral("VOZILO"));
    IDVOZILA->setMaxVisibleItems(8);
    IDVOZILA->setFixedWidth(280);
    DATUMCJENE = new fw::TDatePicker(page);
    DATUMCJENE->setObjectName(QStringLiteral("DATUMCJENE"));
    DATUMCJENE->setEmptyAllowed(false);   // a NOT NULL column
    DATUMCJENE->setFixedWidth(110);
    DO_DANA = new fw::TDBEdit(page, &Querypom, QStringLiteral("DO_DANA"), fw::TDBEdit::Kind::Integer);
    DO_DANA->setFixedWidth(80);
    CIJENA = new fw::TDBEdit(page, &Querypom, QStringLiteral("CIJENA"), fw::TDBEdit::Kind::Decimal);
    CIJENA->setFixedWidth(110);
    CDW_POSTO = new fw::TDBEdit(page, &Querypom, QStringLiteral("CDW_POSTO"), fw::TDBEdit::Kind::Decimal);
    CDW_POSTO->setFixedWidth(80);
    NAPOMENA = fw::memo(QStringLiteral("NAPOMENA"), page, QSize(280, 60), true);
    Memo1 = fw::memo(QStringLiteral("Memo1"), page, QSize(440, 200));
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText(helpText().join(QLatin1Char('\n')));
    {
        QFont f = Memo1->font();
        f.setBold(true);
        Memo1->setFont(f);
        QPalette p = Memo1->palette();
        p.setColor(QPalette::Text, Qt::gray);
        // The base takes the window colour and the frame is removed, so the help reads as grey
        // text on the page, not as an input.
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        Memo1->setPalette(p);
        Memo1->setFrameShape(QFrame::NoFrame);
    }

    auto* cdwRow = new QWidget(page);
    auto* cl = new QHBoxLayout(cdwRow);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(2);
    cl->addWidget(CDW_POSTO);
    cl->addWidget(fw::label(QStringLiteral(" % "), cdwRow));
    cl->addStretch(1);

    fw::addRow(g, 0, QStringLiteral("Vozilo:"), IDVOZILA);
    fw::addRow(g, 1, QStringLiteral("Datum cijene:"), DATUMCJENE);
    fw::addRow(g, 2, QStringLiteral("Do dana:"), DO_DANA);
    fw::addRow(g, 3, QStringLiteral("Cijena:"), CIJENA);
    // The label's buddy is the edit, not its row container, so the label's shortcut focuses the
    // CDW field.
    fw::addRow(g, 4, QStringLiteral("CDW:"), cdwRow)->setBuddy(CDW_POSTO);
    fw::addRow(g, 5, QStringLiteral("Napomena:"), NAPOMENA, true);
    g->addWidget(Memo1, 6, 0, 1, 3, Qt::AlignLeft);
    g->setRowStretch(7, 1);

    fw::tabOrder(PageControl1, {IDVOZILA, DATUMCJENE, DO_DANA, CIJENA, CDW_POSTO, NAPOMENA, BBrisanje, BIzlaz, BSnimi});
    resize(480, 540);
}

void TFCjenikUnos::FormShow()
{
    carried_.reset();   // a new showing starts from the caller's vehicle
    IBQueryVozila.close();
    // Re-read on each showing, so vehicles added since the last one are offered in the combo.
    IBQueryVozila.open();
    fw::TFRepUnos::FormShow();
    // Only a new entry (tag -1) is dated today; this runs after the base FormShow.
    if (Tag == -1) DATUMCJENE->setValue(QDate::currentDate());
}

// The scratch row of the vehicle, in edit state (insert state when there is none).
void TFCjenikUnos::openScratch(bool vehicleReadOnly, const db::Value& vehicle)
{
    // Closed before the parameter changes so the reopen reads the new vehicle's row; an existing
    // entry's vehicle is made read-only.
    Querypom.close();
    Querypom.setParam(QStringLiteral("IDVOZILA"), vehicle);
    Querypom.define(QStringLiteral("IDVOZILA")).setReadOnly(vehicleReadOnly);
    Querypom.open();
    // With no VOZILA row, for example for a null vehicle from an empty list, the scratch row is
    // appended and left in insert state.
    if (Querypom.isEmpty()) Querypom.append();
    else Querypom.edit();
}

void TFCjenikUnos::PuniFormu()
{
    openScratch(true, KeyValue.at(0));
    // When IBSQL1 is at eof there is no stored entry, so the note is cleared and the numeric
    // fields stay at the query's zeros.
    NAPOMENA->setPlainText(IBSQL1.eof() ? QString() : fw::TDBMemo::fromStored(IBSQL1.field(QStringLiteral("NAPOMENA")).toString()));
    if (IBSQL1.eof()) return;   // a new entry: PrepareNewRecord follows
    DATUMCJENE->setValue(IBSQL1.field(QStringLiteral("DATUMCJENE")).toDate());
    for (const char* c : {"DO_DANA", "CIJENA", "CDW_POSTO"})
        Querypom.setValue(QLatin1String(c), IBSQL1.field(QLatin1String(c)));
}

// A new entry: the caller's vehicle and CDW 5 %; in continuous entry the vehicle and the CDW
// of the entry just saved, since the bands of one car are typed one after the other. The
// vehicle is made editable before the focus goes to the first control, which is the vehicle.
void TFCjenikUnos::PrepareNewRecord()
{
    // The vehicle of the last save takes precedence over the caller's.
    openScratch(false, carried_ ? carried_->first : KeyValue.at(0));
    focusFirstControl();
    NAPOMENA->clear();
    Querypom.setValue(QStringLiteral("DO_DANA"), 0);
    Querypom.setValue(QStringLiteral("CIJENA"), db::Decimal(0));
    // A CDW of 5 % unless a save in this showing carried its own.
    Querypom.setValue(QStringLiteral("CDW_POSTO"), carried_ ? carried_->second : db::Value(db::Decimal(5)));
}

int TFCjenikUnos::SaveRecord()
{
    // Read before the base save, so the carried pair is that of the entry being saved; a closed
    // scratch row gives nulls.
    const db::Value vehicle = Querypom.isActive() ? Querypom.value(QStringLiteral("IDVOZILA")) : db::Value();
    const db::Value cdw = Querypom.isActive() ? Querypom.value(QStringLiteral("CDW_POSTO")) : db::Value();
    const int result = fw::TFRepUnos::SaveRecord();
    // -1 is the base's failed result; any other result keeps the pair for the next new entry.
    if (result != -1) carried_ = std::pair{vehicle, cdw};
    return result;
}

bool TFCjenikUnos::ValidateInput()
{
    // a value still being typed goes into the scratch row first
    if (!fw::commitInput(this)) return false;
    focusFirstControl();
    struct Check {
        const char* field;
        fw::TDBEdit* control;
        const char* message;
    };
    const Check checks[] = {{"DO_DANA", DO_DANA, "Polje \"Do dana\" ne smije biti 0!"},
                            {"CIJENA", CIJENA, "Polje \"Cijena\" ne smije biti 0!"}};
    for (const Check& c : checks) {
        // Only a value above 0 passes, so negatives are refused too. DO_DANA is checked first; its
        // warning returns before CIJENA is looked at, and the focus goes to the field that failed.
        if (Querypom.value(QLatin1String(c.field)).toDecimal() > db::Decimal(0)) continue;
        fw::dialogs().warning(QString::fromUtf8(c.message), this);
        c.control->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool TFCjenikUnos::PuniSlog()
{
    IBSQL1.setParam(QStringLiteral("IDCJENIKA"),
                    Tag == -1 ? db::Value(NextGeneratorValue(QStringLiteral("GEN_VOZILA_ID"))) : KeyValue.at(1));
    IBSQL1.setParam(QStringLiteral("NAPOMENA"), fw::TDBMemo::toStored(NAPOMENA->toPlainText()));   // CR LF lines
    IBSQL1.setParam(QStringLiteral("DATUMCJENE"), DATUMCJENE->value());
    const db::Value days = Querypom.value(QStringLiteral("DO_DANA"));
    // The days are stored as an integer; a null value stays null.
    IBSQL1.setParam(QStringLiteral("DO_DANA"), days.isNull() ? db::Value() : db::Value(days.toInt()));
    IBSQL1.setParam(QStringLiteral("CIJENA"), Querypom.value(QStringLiteral("CIJENA")));
    IBSQL1.setParam(QStringLiteral("CDW_POSTO"), Querypom.value(QStringLiteral("CDW_POSTO")));
    // For a new entry the vehicle comes from the scratch row, left editable by PrepareNewRecord,
    // so it may differ from the caller's vehicle.
    IBSQL1.setParam(QStringLiteral("IDVOZILA"), Querypom.value(QStringLiteral("IDVOZILA")));
    return true;
}

} // namespace vehicles
