/*
 * Implements the base of the dialogs that edit one row of one table. On each non-spontaneous show
 * FormShow loads the row with SELECT * over the key columns and hands it to PuniFormu, learning
 * ColumnNames and remembering the row in storedRow. Saving (BSnimiClick, SaveRecord) builds an
 * INSERT or UPDATE over ColumnNames, lets PuniSlog fill the parameters, checks the stored row and
 * commits; deleting does the same check before a DELETE over the key columns. All these statements
 * run through IBSQL1 on its write transaction, which is rolled back before any exception leaves.
 * Tag chooses insert (-1) or edit.
 */
#include "framework/repunos.h"
#include "framework/formlayout.h"
#include "framework/guard.h"
#include "framework/windowplace.h"
#include "db/datamodule.h"
#include "framework/dialogs.h"
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fw {

// Separates the lines of statement texts and of message texts.
static const QChar CR = QLatin1Char('\r');

TFRepUnos::TFRepUnos(QWidget* parent) : QDialog(parent)
{
    buildUi();
    bindToDataModule();
    // The initial text binds the generator as a parameter; NextGeneratorValue replaces the whole
    // text before each use.
    IBSQL_ID.setSql(QStringLiteral("SELECT GEN_ID( :GEN_ID , 1) FROM RDB$DATABASE"));
}

// Delegates first, so the controls and statement bindings exist before the editor's state is set.
TFRepUnos::TFRepUnos(QWidget* owner, const QString& tableName, const QString& keyFields, const RecordKey& keyValue)
    : TFRepUnos(owner)
{
    TableName = tableName;
    KeyFields = keyFields;
    KeyValue = keyValue;
}

TFRepUnos::~TFRepUnos() = default;

void TFRepUnos::buildUi()
{
    setObjectName(QStringLiteral("FRepUnos"));
    setWindowTitle(QStringLiteral("RepUnos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(416, 375);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The page area first, so that the pages' controls come before the buttons in tab order.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* pl = new QVBoxLayout(Panel2);
    pl->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new QTabWidget(Panel2);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("TabSheet1"));
    pl->addWidget(PageControl1);
    KontUnos = new QCheckBox(QStringLiteral("Kontinuirani unos"), Panel2);
    KontUnos->setObjectName(QStringLiteral("KontUnos"));
    // With no focus policy the checkbox stays out of the tab order and out of focusFirstControl's
    // search.
    KontUnos->setFocusPolicy(Qt::NoFocus);
    KontUnos->setChecked(false);
    KontUnos->adjustSize();
    // Placed by hand over the tab bar, outside any layout; placeKontUnos repeats the placement on
    // every resize and show.
    KontUnos->move(300, 5);
    KontUnos->raise();
    outer->addWidget(Panel2, 1);

    Ptipke = new QFrame(this);
    Ptipke->setObjectName(QStringLiteral("Ptipke"));
    Ptipke->setFixedHeight(45);
    auto* bl = new QHBoxLayout(Ptipke);
    bl->setContentsMargins(4, 6, 4, 7);
    bl->setSpacing(6);
    BBrisanje = new QPushButton(QStringLiteral("Briši zapis"), Ptipke);
    BBrisanje->setObjectName(QStringLiteral("BBrisanje"));
    BBrisanje->setFixedSize(94, 32);
    BBrisanje->setAutoDefault(false);
    BIzlaz = new QPushButton(QStringLiteral("Otkaži"), Ptipke);
    BIzlaz->setObjectName(QStringLiteral("BIzlaz"));
    BIzlaz->setFixedSize(75, 32);
    BIzlaz->setAutoDefault(false);
    BSnimi = new QPushButton(QStringLiteral("Snimi promjene"), Ptipke);
    BSnimi->setObjectName(QStringLiteral("BSnimi"));
    BSnimi->setFixedSize(127, 32);
    QFont bold = BSnimi->font();
    bold.setBold(true);
    BSnimi->setFont(bold);
    BSnimi->setDefault(true);
    bl->addWidget(BBrisanje);
    bl->addStretch(1);
    bl->addWidget(BIzlaz);
    bl->addWidget(BSnimi);
    outer->addWidget(Ptipke);

    connectGuarded(BSnimi, &QPushButton::clicked, this, [this] { BSnimiClick(); });
    connectGuarded(BBrisanje, &QPushButton::clicked, this, [this] { BBrisanjeClick(); });
    connectGuarded(BIzlaz, &QPushButton::clicked, this, &QDialog::reject);   // Esc does the same
}

void TFRepUnos::bindToDataModule()
{
    db::TDataModule1* dm = db::DataModule1();
    // Without a data module the statements keep their current transactions; a transaction already
    // set is never replaced, so a derived editor's rebinding survives repeated calls.
    if (!dm) return;
    if (!IBSQL1.transaction()) IBSQL1.setTransaction(&dm->IBTransaction1);
    if (!IBSQL_ID.transaction()) IBSQL_ID.setTransaction(&dm->Read);
}

QString TFRepUnos::rowMissingOnUpdateText()
{
    return QStringLiteral("Zapis nije spremljen: više ne postoji u bazi (možda ga je u međuvremenu obrisao drugi korisnik).");
}

QString TFRepUnos::rowMissingOnDeleteText()
{
    return QStringLiteral("Zapis nije obrisan: više ne postoji u bazi (možda ga je u međuvremenu obrisao drugi korisnik).");
}

// ------------------------------------------------------------------ key fields

static bool isTrimmed(QChar c) { return c.unicode() <= 32; }

// Strips only characters with codes up to 32 (space and control characters) at both ends; inner
// ones stay.
static QString trimControls(const QString& s)
{
    int b = 0, e = int(s.size());
    while (b < e && isTrimmed(s[b])) ++b;
    while (e > b && isTrimmed(s[e - 1])) --e;
    return s.mid(b, e - b);
}

// For "A; B;": i=0, j=1 gives "A"; i=2, j=4 gives "B" trimmed; i=5 equals n, so the trailing ';'
// adds nothing. An empty text gives an empty list.
QStringList TFRepUnos::SplitKeyFields(const QString& keyFields)
{
    QStringList out;
    const int n = int(keyFields.size());
    int i = 0;
    while (i < n) {
        int j = keyFields.indexOf(QLatin1Char(';'), i);
        if (j < 0) j = n;
        out << trimControls(keyFields.mid(i, j - i));
        i = j + 1;
    }
    return out;
}

void TFRepUnos::addKeyLines(const QStringList& keys)
{
    for (int i = 0; i < keys.size(); ++i) {
        // For keys A and B: "WHERE    A=:A" then "   and B=:B".
        const QString prefix = i == 0 ? QStringLiteral("WHERE    ") : QStringLiteral("   and ");
        IBSQL1.addLine(prefix + keys[i] + QStringLiteral("=:") + keys[i]);
    }
}

// Binds by position, not by name: array element i goes to parameter i; a single value goes only to
// the first parameter, and the rest stay cleared.
void TFRepUnos::bindKeyByPosition()
{
    db::Params& p = IBSQL1.params();
    p.clearValues();
    if (p.count() == 0) return;
    if (KeyValue.isArray()) {
        for (int i = 0; i < KeyValue.count() && i < p.count(); ++i) p.set(i, KeyValue.at(i));
    } else {
        p.set(0, KeyValue.at(0));
    }
}

void TFRepUnos::rollbackQuietly()
{
    db::Transaction* t = writeTransaction();
    try {
        if (t && t->isActive()) t->rollback();
    } catch (...) {
        // the original error is the one that is reported
    }
}

// ------------------------------------------------------------------ the show sequence

void TFRepUnos::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeKontUnos();
}

// Over the page tabs at the top right; at (300, 5) when the text fits there.
void TFRepUnos::placeKontUnos()
{
    KontUnos->adjustSize();
    // The checkbox keeps 6 pixels from the right edge: with a panel 416 wide and a checkbox 100
    // wide, 310 is clamped to 300; with a panel 200 wide it moves to 94; never below 0.
    const int x = std::max(0, std::min(300, Panel2->width() - KontUnos->width() - 6));
    KontUnos->move(x, 5);
    KontUnos->raise();
}

int TFRepUnos::exec()
{
    OpenedFrom from(this);
    return QDialog::exec();
}

void TFRepUnos::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeKontUnos();
    // Spontaneous shows, such as a restore from minimised, only place the checkbox again; the row
    // is not reloaded.
    if (event->spontaneous()) return;
    centreOnScreen(this);
    guard([this] { FormShow(); });
}

void TFRepUnos::FormShow()
{
    // Continuous entry is offered only for a new row, deletion only for an existing one.
    KontUnos->setVisible(Tag == -1);
    BBrisanje->setVisible(Tag != -1);
    // The row is read also for a new row, so ColumnNames comes from the result's columns for the
    // INSERT.
    OpenRecord(Tag);
    if (Tag == -1) PrepareNewRecord();
}

void TFRepUnos::focusFirstControl()
{
    // Walks the focus chain from the dialog and returns the first widget inside the container that
    // takes tab focus, is enabled and visible, and has no focus proxy; the loop ends when the
    // chain comes back to the dialog.
    auto firstIn = [this](QWidget* container) -> QWidget* {
        if (!container) return nullptr;
        QWidget* w = this;
        do {
            w = w->nextInFocusChain();
            if (w != container && container->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
                w->isEnabled() && w->isVisibleTo(this) && !w->focusProxy())
                return w;
        } while (w != this);
        return nullptr;
    };
    QWidget* target = firstIn(PageControl1->currentWidget());
    if (!target) target = firstIn(this);
    if (target) target->setFocus(Qt::OtherFocusReason);
}

void TFRepUnos::PrepareNewRecord() { focusFirstControl(); }

void TFRepUnos::PuniFormu()
{
    // Placeholder that a derived editor replaces; it only shows this message.
    dialogs().message(QStringLiteral("Virtualna funkcija PuniFormu. Potrebno je napuniti polja forme iz IBSQL"),
                      MessageKind::Plain, this);
}

void TFRepUnos::OpenRecord(int tag)
{
    (void)tag;
    LoadRecord();
}

void TFRepUnos::LoadRecord()
{
    // Bindings are checked again on each load, as the data module may appear after construction.
    bindToDataModule();
    const QStringList keys = SplitKeyFields(KeyFields);
    db::Transaction* t = writeTransaction();
    if (t) t->start();
    IBSQL1.close();
    IBSQL1.clearSql();
    IBSQL1.addLine(QStringLiteral(" SELECT * FROM ") + TableName + CR);
    addKeyLines(keys);
    try {
        bindKeyByPosition();
        if (TraceStatements) ShowStatement(IBSQL1);
        IBSQL1.execQuery();
        // The columns of this result are the ones BuildInsertSql and BuildUpdateSql write.
        ColumnNames = IBSQL1.columnNames();
        // The row as read, for the check storedRowUnchanged makes before a save or a deletion.
        storedRow.remember(IBSQL1);
        PuniFormu();
        IBSQL1.close();
        if (t) t->commit();
    } catch (...) {
        IBSQL1.close();
        rollbackQuietly();
        throw;
    }
}

// ------------------------------------------------------------------ saving

bool TFRepUnos::ValidateInput() { return true; }

void TFRepUnos::BuildInsertSql()
{
    // With ColumnNames ID and NAZIV: "INSERT INTO T ( ID, NAZIV)", CR, "VALUES ( :ID, :NAZIV)".
    QString columns = QStringLiteral("INSERT INTO ") + TableName + QStringLiteral(" (");
    QString values = QStringLiteral("VALUES (");
    for (int i = 0; i < ColumnNames.size(); ++i) {
        const QString sep = i == 0 ? QStringLiteral(" ") : QStringLiteral(", ");
        columns += sep + ColumnNames[i];
        values += sep + QLatin1Char(':') + ColumnNames[i];
    }
    columns += QLatin1Char(')');
    values += QLatin1Char(')');
    IBSQL1.clearSql();
    IBSQL1.addLine(columns + CR + values);
}

void TFRepUnos::BuildUpdateSql()
{
    IBSQL1.clearSql();
    IBSQL1.addLine(QStringLiteral("UPDATE ") + TableName + QStringLiteral(" SET"));
    for (int i = 0; i < ColumnNames.size(); ++i) {
        const QString sep = i == 0 ? QStringLiteral(" ") : QStringLiteral(", ");
        // With ID and NAZIV and key ID the lines are "UPDATE T SET", " ID= :ID", ", NAZIV=
        // :NAZIV", "WHERE", " ID=:OLD_ID".
        IBSQL1.addLine(sep + ColumnNames[i] + QStringLiteral("= :") + ColumnNames[i]);
    }
    IBSQL1.addLine(QStringLiteral("WHERE"));
    // The row is found by the key the dialog was opened with (OLD_ parameters, set from
    // KeyValue by SaveRecord), so that a changed key column is written too.
    const QStringList keys = SplitKeyFields(KeyFields);
    for (int i = 0; i < keys.size(); ++i) {
        const QString sep = i == 0 ? QStringLiteral(" ") : QStringLiteral("   and ");
        IBSQL1.addLine(sep + keys[i] + QStringLiteral("=:OLD_") + keys[i]);
    }
}

bool TFRepUnos::PuniSlog()
{
    // Returns false, so the base SaveRecord executes nothing.
    dialogs().message(QStringLiteral("Virtualna funkcija PuniSlog. potrebno je napunit IBSQL1:") + CR + IBSQL1.text(),
                      MessageKind::Plain, this);
    return false;
}

int TFRepUnos::SaveRecord()
{
    if (!ValidateInput()) return -1;
    bindToDataModule();
    const bool inserting = Tag == -1;
    IBSQL1.close();
    IBSQL1.clearSql();
    if (inserting) BuildInsertSql();
    else BuildUpdateSql();
    // Clears every value, so nothing from an earlier save stays bound.
    IBSQL1.params().clearValues();
    db::Transaction* t = writeTransaction();
    if (t) t->start();

    // The key the dialog was opened with, for the WHERE clause of the UPDATE; a derived
    // editor's PuniSlog may still set these parameters itself.
    const QStringList keys = SplitKeyFields(KeyFields);
    db::Params& p = IBSQL1.params();
    std::vector<QString> unbound;
    if (!inserting) {
        for (int i = 0; i < keys.size(); ++i) {
            const QString old = QStringLiteral("OLD_") + keys[i];
            // Only keys whose OLD_ parameter is in the statement are bound. With KeyFields "A;B"
            // and KeyValue {5}: OLD_A is 5, and B waits in unbound until PuniSlog has set B, e.g.
            // to 7, which then becomes OLD_B.
            if (!p.contains(old)) continue;
            if (i < KeyValue.count()) p.set(old, KeyValue.at(i));
            else unbound.push_back(keys[i]);
        }
    }

    int64_t rows = 0;
    try {
        if (!PuniSlog()) return -1;
        for (const QString& k : unbound)
            if (p.contains(k)) p.set(QStringLiteral("OLD_") + k, p.value(k));
        // Only for an existing row that was remembered; the key is read from the OLD_ parameters,
        // NULL where one is missing.
        if (!inserting && storedRow.known()) {
            std::vector<db::Value> key;
            for (const QString& k : keys)
                key.push_back(p.contains(QStringLiteral("OLD_") + k) ? p.value(QStringLiteral("OLD_") + k) : db::Value());
            if (!storedRowUnchanged(TableName, keys, key)) return -1;
        }
        IBSQL1.execQuery();
        rows = IBSQL1.rowsAffected();
        IBSQL1.close();
        if (t) t->commit();
    } catch (...) {
        IBSQL1.close();
        rollbackQuietly();
        throw;
    }
    // An UPDATE that touched no row means the row vanished; the warning comes after the commit and
    // the dialog stays open.
    if (!inserting && rows == 0) {
        dialogs().warning(rowMissingOnUpdateText(), this);
        return -1;
    }
    Tag = 0;
    return 0;
}

void TFRepUnos::BSnimiClick()
{
    if (SaveRecord() == -1) return;
    // The checkbox is hidden for an existing row, so continuous entry applies only after an
    // insert: the dialog stays open, set up for the next new row.
    if (KontUnos->isChecked() && !KontUnos->isHidden()) {
        Tag = -1;
        PrepareNewRecord();
    } else {
        done(QDialog::Accepted);
    }
}

// ------------------------------------------------------------------ deleting

void TFRepUnos::BBrisanjeClick()
{
    if (!dialogs().confirm(QStringLiteral("Želite li obrisati zapis?"), this)) return;
    bindToDataModule();
    const QStringList keys = SplitKeyFields(KeyFields);
    db::Transaction* t = writeTransaction();
    if (t) t->start();
    // the row deleted is the one the dialog showed: not one that another workstation changed since
    if (storedRow.known()) {
        std::vector<db::Value> key;
        // Mirrors bindKeyByPosition: an array gives element i to key i; a single value goes to the
        // first key only, the rest get NULL.
        for (int i = 0; i < keys.size(); ++i) key.push_back(KeyValue.isArray() || i == 0 ? KeyValue.at(i) : db::Value());
        try {
            if (!storedRowUnchanged(TableName, keys, key, true)) return;
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }
    IBSQL1.close();
    IBSQL1.clearSql();
    IBSQL1.addLine(QStringLiteral("DELETE FROM ") + TableName);
    addKeyLines(keys);
    int64_t rows = 0;
    try {
        bindKeyByPosition();
        IBSQL1.execQuery();
        rows = IBSQL1.rowsAffected();
        if (t) t->commit();
    } catch (...) {
        IBSQL1.close();
        rollbackQuietly();
        throw;
    }
    // No row deleted: warned, and the dialog stays open.
    if (rows == 0) {
        dialogs().warning(rowMissingOnDeleteText(), this);
        return;
    }
    done(QDialog::Accepted);
}

bool TFRepUnos::storedRowUnchanged(const QString& table, const QStringList& keyColumns,
                                   const std::vector<db::Value>& keyValues, bool deleting)
{
    db::Transaction* t = writeTransaction();
    const StoredRow::State state = storedRow.lockAndCompare(IBSQL1.connection(), t, table, keyColumns, keyValues);
    if (state == StoredRow::State::Same) return true;
    IBSQL1.close();
    rollbackQuietly();
    if (deleting && state == StoredRow::State::Gone) dialogs().warning(rowMissingOnDeleteText(), this);
    // When tellRefusal reports that the user asked for the stored values, the row is read again
    // into the form.
    if (StoredRow::tellRefusal(state, this, deleting)) OpenRecord(Tag);
    return false;
}

// ------------------------------------------------------------------ generators, tracing

int TFRepUnos::NextGeneratorValue(const QString& generator)
{
    bindToDataModule();
    db::Transaction* t = IBSQL_ID.transaction();
    if (!t) throw db::DbError(QStringLiteral("Naredba nema transakciju."));
    // A transaction that was already running is kept open with commitRetaining; one started here
    // ends with a full commit.
    const bool wasActive = t->isActive();
    t->start();
    IBSQL_ID.close();
    IBSQL_ID.clearSql();
    IBSQL_ID.setSql(QStringLiteral("SELECT GEN_ID(") + generator + QStringLiteral(" , 1) FROM RDB$DATABASE"));
    IBSQL_ID.execQuery();
    // The generator's new value, read from the first column as a 32-bit integer.
    const int value = IBSQL_ID.column(0).toInt32();
    IBSQL_ID.close();
    if (wasActive) t->commitRetaining();
    else t->commit();
    return value;
}

void TFRepUnos::ShowStatement(db::Statement& statement)
{
    QString params = QStringLiteral(" Parametri:");
    db::Params& p = statement.params();
    // Each parameter becomes "name=value" followed by CR; the first follows " Parametri:" with no
    // space.
    for (int i = 0; i < p.count(); ++i) params += p.name(i) + QLatin1Char('=') + p.value(i).toString() + CR;
    dialogs().message(statement.text() + CR + params, MessageKind::Plain, this);
}

} // namespace fw
