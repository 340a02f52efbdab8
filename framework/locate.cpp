/*
 * Implements a non-modal find dialog that scans the rows of a dataset for a value in one chosen
 * field. PrepareFind refills the field list from the dataset and shows the dialog. The First and
 * Next buttons go through buttonSearch to StartSearch, which disables the dataset's controls while
 * LocateRecord walks the rows, testing each with fieldText and MatchesPattern. The shared flag
 * centrePending_ carries a match found while controls were disabled, so that StartSearch centres
 * the grid only after they are enabled again.
 */
#include "framework/locate.h"
#include "framework/windowplace.h"
#include "framework/guard.h"
#include "framework/dialogs.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace fw {

namespace {
// Disables the dataset's controls for one scope and enables them again in the destructor, so they
// come back on also when LocateRecord throws ConversionError.
struct ControlsDisabled {
    db::Dataset* ds;
    explicit ControlsDisabled(db::Dataset* d) : ds(d) { ds->disableControls(); }
    ~ControlsDisabled() { ds->enableControls(); }
};
// Pushes the wait cursor for one scope; restoring it in the destructor keeps the override cursor
// stack balanced when the row walk throws.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};
} // namespace

// A non-modal tool window kept on top, so the list behind it can still be used while it is open.
TFLocate::TFLocate(QWidget* owner, db::Dataset* dataSet, QAbstractItemView* grid)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      dataSet_(dataSet), grid_(grid)
{
    setObjectName(QStringLiteral("FLocate"));
    setWindowTitle(QStringLiteral("Pronađi"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setModal(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 6);
    outer->setSpacing(2);

    FieldsGroup = new QGroupBox(QStringLiteral("&Polja"), this);
    FieldsGroup->setObjectName(QStringLiteral("FieldsGroup"));
    auto* fl = new QVBoxLayout(FieldsGroup);
    fl->setContentsMargins(6, 2, 6, 4);
    FieldNameComboBox = new QComboBox(FieldsGroup);
    FieldNameComboBox->setObjectName(QStringLiteral("FieldNameComboBox"));
    FieldNameComboBox->setEditable(false);
    fl->addWidget(FieldNameComboBox);
    outer->addWidget(FieldsGroup);

    FieldValueGroup = new QGroupBox(QStringLiteral("&Vrijednost"), this);
    FieldValueGroup->setObjectName(QStringLiteral("FieldValueGroup"));
    auto* vl = new QVBoxLayout(FieldValueGroup);
    vl->setContentsMargins(6, 2, 6, 4);
    SearchValue = new QLineEdit(FieldValueGroup);
    SearchValue->setObjectName(QStringLiteral("SearchValue"));
    vl->addWidget(SearchValue);
    outer->addWidget(FieldValueGroup);

    SearchTypeGroup = new QGroupBox(QStringLiteral("&Način pretraživanja"), this);
    SearchTypeGroup->setObjectName(QStringLiteral("SearchTypeGroup"));
    auto* sl = new QVBoxLayout(SearchTypeGroup);
    sl->setContentsMargins(6, 2, 6, 4);
    sl->setSpacing(0);
    CaseSensitiveCheckBox = new QCheckBox(QStringLiteral("&Razlikuje velika/mala slova"), SearchTypeGroup);
    CaseSensitiveCheckBox->setObjectName(QStringLiteral("CaseSensitiveCheckBox"));
    sl->addWidget(CaseSensitiveCheckBox);
    auto* line = new QFrame(SearchTypeGroup);
    line->setObjectName(QStringLiteral("Bevel1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    sl->addWidget(line);
    ExactMatchBtn = new QRadioButton(QStringLiteral("P&olje=uzorak"), SearchTypeGroup);
    ExactMatchBtn->setObjectName(QStringLiteral("ExactMatchBtn"));
    PartialMatchStartBtn = new QRadioButton(QStringLiteral("&Uzorak na početku polja"), SearchTypeGroup);
    PartialMatchStartBtn->setObjectName(QStringLiteral("PartialMatchStartBtn"));
    PartialMatchAnyBtn = new QRadioButton(QStringLiteral("Uzorak unu&tar polja"), SearchTypeGroup);
    PartialMatchAnyBtn->setObjectName(QStringLiteral("PartialMatchAnyBtn"));
    // Matching at the start of the field is the default mode; StartSearch reads any state where
    // neither of the first two buttons is checked as Anywhere.
    PartialMatchStartBtn->setChecked(true);
    sl->addWidget(ExactMatchBtn);
    sl->addWidget(PartialMatchStartBtn);
    sl->addWidget(PartialMatchAnyBtn);
    outer->addWidget(SearchTypeGroup);

    auto* bl = new QHBoxLayout;
    bl->setSpacing(6);
    FirstButton = new QPushButton(QStringLiteral("Pr&vi"), this);
    FirstButton->setObjectName(QStringLiteral("FirstButton"));
    // Without auto-default, Enter in SearchValue triggers NextButton, the default button, not
    // FirstButton.
    FirstButton->setAutoDefault(false);
    NextButton = new QPushButton(QStringLiteral("&Sljedeći"), this);
    NextButton->setObjectName(QStringLiteral("NextButton"));
    NextButton->setDefault(true);
    bl->addWidget(FirstButton);
    bl->addWidget(NextButton);
    outer->addLayout(bl);
    outer->addStretch(1);

    connectGuarded(FirstButton, &QPushButton::clicked, this, &TFLocate::FirstButtonClick);
    connectGuarded(NextButton, &QPushButton::clicked, this, &TFLocate::NextButtonClick);

    resize(218, 247);
}

void TFLocate::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    static const char* placed = "kavorPlaced";
    // Only the first non-spontaneous show places the dialog; the dynamic property then keeps later
    // shows (PrepareFind again) where the user left it. Spontaneous shows come from the window
    // system and are skipped.
    if (e->spontaneous() || property(placed).toBool()) return;
    setProperty(placed, true);
    // at the top left of the screen, its title bar too
    if (QScreen* s = screenOf(this)) {
        move(s->availableGeometry().topLeft());
        fitOnScreen(this);
    }
}

void TFLocate::PrepareFind()
{
    // A dataset that is gone leaves the QPointer null, which is reported like a closed one; the
    // dialog is not shown then.
    if (!dataSet_ || !dataSet_->isActive()) {
        dialogs().message(QStringLiteral("DataSet nije otvoren"), MessageKind::Error, this);
        return;
    }
    // Read before clear(), which empties the combo and with it the current entry's data.
    const QString chosen = chosenField();
    FieldNameComboBox->clear();
    for (int i = 0; i < dataSet_->fieldCount(); ++i) {
        const db::Field& f = dataSet_->field(i);
        // The item data is the field name, so entries with the same title still stand for
        // different fields.
        if (f.isVisible() && !db::isBinaryType(f.type())) FieldNameComboBox->addItem(f.title(), f.name());
    }
    // findData gives -1 when the earlier field is no longer listed; the combo then stays on the
    // first entry it took when the first item was added.
    const int again = chosen.isEmpty() ? -1 : FieldNameComboBox->findData(chosen);
    if (again >= 0) FieldNameComboBox->setCurrentIndex(again);
    show();
}

QString TFLocate::chosenField() const
{
    return FieldNameComboBox->currentIndex() < 0 ? QString() : FieldNameComboBox->currentData().toString();
}

void TFLocate::FirstButtonClick() { buttonSearch(true); }
void TFLocate::NextButtonClick() { buttonSearch(false); }

void TFLocate::buttonSearch(bool fromFirst)
{
    try {
        // A false result covers no chosen field, a closed dataset and no match alike; a
        // ConversionError from LocateRecord is shown as an error instead.
        if (!StartSearch(fromFirst)) dialogs().information(QStringLiteral("Ništa nije nađeno."), this);
    } catch (const ConversionError& e) {
        dialogs().error(e.text(), this);
    }
}

bool TFLocate::StartSearch(bool fromFirst)
{
    MatchMode mode = ExactMatchBtn->isChecked() ? Exact : PartialMatchStartBtn->isChecked() ? AtStart : Anywhere;
    const QString name = chosenField();
    if (name.isEmpty() || !dataSet_ || !dataSet_->isActive()) return false;
    bool found = false;
    // LocateRecord sets the flag only on a match while controls are disabled; clearing it here
    // keeps an earlier search from centring the grid.
    centrePending_ = false;
    {
        ControlsDisabled off(dataSet_);
        found = LocateRecord(dataSet_, name, SearchValue->text(), fromFirst, CaseSensitiveCheckBox->isChecked(), mode);
    }
    // Runs after the ControlsDisabled scope has ended, so the grid is moved with the controls
    // enabled again.
    if (found && centrePending_) centreGrid();
    centrePending_ = false;
    return found;
}

QString TFLocate::fieldText(const db::Field& field)
{
    const db::Value v = field.value();
    // NULL reads as an empty text, so an exact search with an empty pattern finds NULL and empty
    // fields.
    if (v.isNull()) return QString();
    const QLocale loc;
    switch (field.type()) {
    case db::FieldType::Integer: case db::FieldType::SmallInt: case db::FieldType::BigInt:
        return QString::number(v.toInt());
    case db::FieldType::Numeric: case db::FieldType::Float: {
        // Trailing zeros go only when there is a decimal point: "1000.5000" becomes "1000.5",
        // "12.000" becomes "12", and "1000" stays as it is; then '.' becomes the locale's decimal
        // point, e.g. "1000,5".
        QString s = v.toDecimal().toString(db::Decimal::Scale);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        }
        return s.replace(QLatin1Char('.'), loc.decimalPoint());
    }
    // Dates and times are compared as the locale's short format text, so the pattern must be typed
    // in that format.
    case db::FieldType::Date: return loc.toString(v.toDate(), QLocale::ShortFormat);
    case db::FieldType::DateTime: return loc.toString(v.toDateTime(), QLocale::ShortFormat);
    case db::FieldType::Time: return loc.toString(v.toDateTime().time(), QLocale::ShortFormat);
    default: return v.toString();
    }
}

bool TFLocate::MatchesPattern(const QString& value, const QString& pattern, MatchMode mode, bool caseSensitive)
{
    // Only the value is upper-cased here; the caller passes the pattern already upper-cased, so
    // every comparison below is case-sensitive.
    const QString v = caseSensitive ? value : value.toUpper();
    switch (mode) {
    // Same length plus a common start means equality; two empty texts match, e.g. a NULL field
    // against an empty pattern.
    case Exact: return v.size() == pattern.size() && (v.isEmpty() || v.startsWith(pattern, Qt::CaseSensitive));
    // An empty pattern never matches in the partial modes, so an empty search text finds nothing
    // there.
    case AtStart: return !pattern.isEmpty() && v.startsWith(pattern, Qt::CaseSensitive);
    case Anywhere: return !pattern.isEmpty() && v.contains(pattern, Qt::CaseSensitive);
    }
    return false;
}

bool TFLocate::LocateRecord(db::Dataset* ds, const QString& fieldName, const QString& text, bool fromFirst,
                            bool caseSensitive, MatchMode mode)
{
    if (!ds || !ds->isActive()) return false;
    // A pending edit or insert is posted before the walk moves away from the row.
    if (ds->state() == db::Dataset::State::Edit || ds->state() == db::Dataset::State::Insert) ds->post();
    db::Field* f = ds->findField(fieldName);
    if (!f) {
        dialogs().warning(QStringLiteral(" Polje ") + fieldName + QStringLiteral(" nije nađeno."), this);
        return false;
    }
    const QString pattern = caseSensitive ? text : text.toUpper();
    // Exact mode on a decimal field compares numbers: 1000 finds 1000,00.
    const bool numeric = mode == Exact && db::isDecimalType(f->type()) && !pattern.isEmpty();
    db::Decimal number;
    if (numeric) {
        // The text is parsed before any row is visited, so a ConversionError leaves the dataset
        // where it was.
        auto n = db::Decimal::parseLocale(pattern);
        if (!n) throw ConversionError(QStringLiteral("'%1' nije ispravna brojčana vrijednost.").arg(text));
        number = *n;
    }
    auto matches = [&]() {
        // A NULL field never equals the number.
        if (numeric) return !f->isNull() && f->asDecimal() == number;
        return MatchesPattern(fieldText(*f), pattern, mode, caseSensitive);
    };

    const int start = ds->recNo();
    bool found = false;
    {
        BusyPointer busy;
        if (fromFirst) {
            ds->first();
            // On an empty dataset nothing is tested; otherwise the first row is tested, and when
            // it fails the loop goes on from the second row.
            found = !ds->isEmpty() && matches();
        }
        // Next starts from the row after the current one, so repeated Next never finds the current
        // match again.
        while (!found) {
            ds->next();
            if (ds->eof()) break;       // past the last row: the last row is not tested again
            found = matches();
        }
        // The position is restored only when the search found nothing and the start had a valid
        // record number.
        if (!found && start >= 0) ds->setRecNo(start);
    }
    if (found) {
        // While controls are disabled, centring is left to StartSearch through the flag.
        if (ds->controlsDisabled()) centrePending_ = true;
        else centreGrid();
    }
    return found;
}

void TFLocate::centreGrid()
{
    if (!grid_ || !dataSet_ || !grid_->model()) return;
    QAbstractItemModel* m = grid_->model();
    const int row = dataSet_->recNo();
    // The dataset's record number is used as the model row; out of range, the grid is left as it
    // is.
    if (row < 0 || row >= m->rowCount()) return;
    // Keeps the grid's current column, 0 when there is none, clamped to the model's last column.
    const int column = std::max(0, grid_->currentIndex().column());
    const QModelIndex idx = m->index(row, std::min(column, m->columnCount() - 1));
    if (grid_->currentIndex().row() != row) grid_->setCurrentIndex(idx);
    grid_->scrollTo(idx, QAbstractItemView::PositionAtCenter);
}

} // namespace fw
