/*
 * Draws one month of the active fleet as a chart: a row per vehicle, a column per day, and a
 * coloured bar per rental contract, with unregistered days in their own colour and clashing
 * contracts cross-hatched. TFRaspored::ReadMonth runs three queries (vehicles, registrations,
 * contracts) into a fresh TimelineMonth. It works out each bar's days through rentalSpan and the
 * occupancy rule, marks clashes and orders each row's bars. It then hands the month by pointer to
 * TRasporedView, which only paints, hit-tests and reports double-clicks. The view holds no data of
 * its own, so the month it points at must stay alive and be passed again after every read.
 */
#include "contracts/raspored.h"
#include "contracts/ugovorunos.h"
#include "db/datamodule.h"
#include "db/occupancy.h"
#include "framework/datepicker.h"
#include "framework/formlayout.h"
#include "framework/guard.h"
#include "vehicles/vozilapregled.h"
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <QPixmap>
#include <algorithm>
#include <tuple>

namespace contracts {

namespace {

// Formats a date in the default locale's short form. The tooltips use it for every date they show.
QString shortDate(const QDate& d) { return QLocale().toString(d, QLocale::ShortFormat); }

// A small sample of a bar's look for the legend.
QLabel* swatch(QWidget* parent, const QColor& colour, bool hatched, bool clash = false)
{
    // A 26×12 pixel sample built like a piece of bar: solid colour, optionally the diagonal hatch
    // used for planned days, optionally the clash cross-hatch, and a darker frame. The transparent
    // fill is covered at once by the solid colour.
    QPixmap pm(26, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(pm.rect(), colour);
    if (hatched) p.fillRect(pm.rect(), QBrush(colour.darker(160), Qt::BDiagPattern));
    if (clash) p.fillRect(pm.rect(), QBrush(TRasporedView::clashColour(), Qt::DiagCrossPattern));
    p.setPen(colour.darker(140));
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    p.end();
    auto* l = new QLabel(parent);
    l->setPixmap(pm);
    return l;
}

} // namespace

// ------------------------------------------------------------------ the rule of a bar

RentalSpan rentalSpan(const QDate& date, int64_t days, const QDate& returned, const QDate& today)
{
    // The occupancy rule decides from when the contract holds its car and the first day it no
    // longer does (until), hence the day taken off below.
    const db::Occupancy o = db::occupancy(date, days, returned, today);
    RentalSpan s;
    s.from = o.from;
    // An overdue rental has no known end, so its span runs to noEnd() and its bar reaches the
    // month's last day in ReadMonth. Otherwise an until on the 15th gives a span ending on the
    // 14th.
    s.to = o.overdue ? db::noEnd() : o.until.addDays(-1);
    // The return date decides first: a returned contract is Closed whatever the rule says about
    // lateness, and only an unreturned one can be Overdue or Open.
    s.state = returned.isValid() ? RentalState::Closed : o.overdue ? RentalState::Overdue : RentalState::Open;
    return s;
}

// Gives the index in bars of the first bar in the row's list that covers the day, or -1 for a row
// out of range or a free day. ReadMonth sorts each row's list by start date and then contract id,
// so where two clashing bars share a day, the one that starts earlier wins.
int TimelineMonth::barAt(int row, int day) const
{
    if (row < 0 || row >= int(rows.size())) return -1;
    for (int b : rows[size_t(row)].bars)
        if (bars[size_t(b)].firstDay <= day && day <= bars[size_t(b)].lastDay) return b;
    return -1;
}

// ------------------------------------------------------------------ the drawing

TRasporedView::TRasporedView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("Raspored"));
    // No horizontal scroll bar: dayWidth stretches the days over the viewport's width instead,
    // down to kMinDayWidth.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    // The scroll bar's arrows move by exactly one vehicle row.
    verticalScrollBar()->setSingleStep(kRowHeight);
}

// Keeps only the pointer, so the month must outlive its use here. It has to be called again
// whenever the data behind the pointer is replaced, so the scroll range is reset and the chart
// repaints.
void TRasporedView::setMonth(const TimelineMonth* month)
{
    month_ = month;
    updateScrollBar();
    viewport()->update();
}

// Shared by the bars and the legend, so both show the same colour for each state.
QColor TRasporedView::stateColour(RentalState s)
{
    switch (s) {
    case RentalState::Open: return QColor(70, 150, 85);
    case RentalState::Closed: return QColor(110, 140, 190);
    case RentalState::Overdue: return QColor(210, 55, 55);
    }
    // Reached only for a value outside the three states, and gives an invalid colour.
    return QColor();
}

// Width of one day column: the viewport's width past the vehicle labels, shared evenly among the
// month's days (31 when no month is set) and never under kMinDayWidth. For example, 930 pixels
// left over in a 31-day month gives 30 per day. Any remainder stays blank at the right edge.
int TRasporedView::dayWidth() const
{
    const int days = month_ && month_->dayCount > 0 ? month_->dayCount : 31;
    return std::max(kMinDayWidth, (viewport()->width() - kLabelWidth) / days);
}

// The range covers the rows that do not fit under the header. With rows 20 pixels high, 40 rows
// and a 500-pixel body give a range of 0 to 300 and a page step of 500. Called on resize and when
// a month is set, the two things that change it.
void TRasporedView::updateScrollBar()
{
    const int rows = month_ ? int(month_->rows.size()) : 0;
    const int body = std::max(0, viewport()->height() - kHeaderHeight);
    verticalScrollBar()->setPageStep(body);
    verticalScrollBar()->setRange(0, std::max(0, rows * kRowHeight - body));
}

void TRasporedView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBar();
}

// Viewport rectangle of one day cell in one row, shifted by the vertical scroll. The header stays
// fixed above it.
QRect TRasporedView::cellRect(int row, int day) const
{
    const int dw = dayWidth();
    const int y = kHeaderHeight + row * kRowHeight - verticalScrollBar()->value();
    return QRect(kLabelWidth + day * dw, y, dw, kRowHeight);
}

// Maps a viewport point to row, day and bar, adding the scroll offset before dividing by the row
// height. A point on the header, on the label column, below the last row or right of the last day
// gives the default Hit, which the callers treat as nothing hit.
TRasporedView::Hit TRasporedView::hitAt(const QPoint& pos) const
{
    Hit h;
    if (!month_ || pos.y() < kHeaderHeight || pos.x() < kLabelWidth) return h;
    const int row = (pos.y() - kHeaderHeight + verticalScrollBar()->value()) / kRowHeight;
    const int day = (pos.x() - kLabelWidth) / dayWidth();
    if (row >= int(month_->rows.size()) || day >= month_->dayCount) return h;
    h.row = row;
    h.day = day;
    h.bar = month_->barAt(row, day);
    return h;
}

// Builds a bar's tooltip: contract number, customer, the span's dates and a state line. An open or
// overdue contract names its planned return (contract date plus days); a closed one names the
// actual return. An overdue span ends at noEnd(), so "until the return" is printed instead of that
// date. Clashing contract numbers follow on a last line.
QString TRasporedView::toolTipFor(int bar) const
{
    if (!month_ || bar < 0 || bar >= int(month_->bars.size())) return QString();
    const TimelineBar& b = month_->bars[size_t(bar)];
    QString state;
    switch (b.span.state) {
    case RentalState::Open: state = QStringLiteral("otvoren, povratak planiran ") + shortDate(b.date.addDays(b.days)); break;
    case RentalState::Closed: state = QStringLiteral("zatvoren, vraćeno ") + shortDate(b.returned); break;
    case RentalState::Overdue: state = QStringLiteral("kasni, povratak bio planiran ") + shortDate(b.date.addDays(b.days)); break;
    }
    const QString to = b.span.state == RentalState::Overdue ? QStringLiteral("povratka") : shortDate(b.span.to);
    QString text = QStringLiteral("Ugovor %1\nKorisnik: %2\nOd %3 do %4 (%5)\nUkupno: %6")
                       .arg(b.number.trimmed(), b.customer, shortDate(b.span.from), to, state,
                            b.total.format(QStringLiteral("###,###,##0.00")));
    if (!b.clashesWith.isEmpty())
        text += QStringLiteral("\nPREKLAPANJE s ugovorom broj ") + b.clashesWith.join(QStringLiteral(", "));
    return text;
}

bool TRasporedView::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const Hit h = hitAt(help->pos());
        if (h.bar >= 0) QToolTip::showText(help->globalPos(), toolTipFor(h.bar), viewport());
        else QToolTip::hideText();
        // The tooltip event is consumed here in every case, so the base class shows nothing of its
        // own. Off a bar, any tooltip already shown is hidden.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// A double-click on a bar emits the bar's index, and one on a free day cell emits the row and day.
// Outside the grid nothing is emitted.
void TRasporedView::mouseDoubleClickEvent(QMouseEvent* e)
{
    const Hit h = hitAt(e->position().toPoint());
    if (h.row < 0) return;
    if (h.bar >= 0) emit barDoubleClicked(h.bar);
    else emit dayDoubleClicked(h.row, h.day);
}

void TRasporedView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    if (!month_) return;
    const int dw = dayWidth();
    const int scroll = verticalScrollBar()->value();
    // Only the rows that reach into the viewport are painted. lastRow is clamped to the last row,
    // so with no rows it is -1 and the loop is skipped.
    const int firstRow = scroll / kRowHeight;
    const int lastRow = std::min(int(month_->rows.size()) - 1, (scroll + viewport()->height()) / kRowHeight);
    p.save();
    // The clip keeps rows scrolled partly under the header from drawing over it. The header is
    // painted last, after restore, and lands on top.
    p.setClipRect(QRect(0, kHeaderHeight, viewport()->width(), viewport()->height() - kHeaderHeight));
    for (int r = firstRow; r <= lastRow; ++r) paintRow(p, r, kHeaderHeight + r * kRowHeight - scroll, dw);
    p.restore();
    paintHeader(p, dw);
}

// The day titles as the grids draw theirs: the style's header sections.
void TRasporedView::paintHeader(QPainter& p, int dw)
{
    // Croatian weekday initials starting from Monday, indexed by dayOfWeek() - 1 because QDate
    // numbers Monday 1 to Sunday 7. fromUtf8 keeps the Č intact.
    static const char* const weekdays[] = {"P", "U", "S", "Č", "P", "S", "N"};
    QStyleOptionHeader opt;
    opt.initFrom(viewport());
    opt.orientation = Qt::Horizontal;
    opt.state |= QStyle::State_Enabled | QStyle::State_Horizontal | QStyle::State_Raised;
    opt.rect = QRect(0, 0, kLabelWidth, kHeaderHeight);
    style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, viewport());
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(opt.rect.adjusted(6, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vozilo"));
    for (int d = 0; d < month_->dayCount; ++d) {
        const QDate date = month_->first.addDays(d);
        opt.rect = QRect(kLabelWidth + d * dw, 0, dw, kHeaderHeight);
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, viewport());
        const bool today = date == month_->today;
        if (today) p.fillRect(opt.rect.adjusted(1, 1, -1, -1), todayColour());
        // Saturday and Sunday (6 and 7) get their day number and initial in red.
        const bool weekend = date.dayOfWeek() >= 6;
        QFont f = font();
        f.setBold(today);
        p.setFont(f);
        p.setPen(weekend ? QColor(160, 30, 30) : palette().color(QPalette::ButtonText));
        // The day number sits in the upper half of the section and the weekday initial in the
        // lower half.
        const QRect upper(opt.rect.left(), 2, dw, kHeaderHeight / 2 - 1);
        const QRect lower(opt.rect.left(), kHeaderHeight / 2, dw, kHeaderHeight / 2 - 2);
        p.drawText(upper, Qt::AlignCenter, QString::number(date.day()));
        p.drawText(lower, Qt::AlignCenter, QString::fromUtf8(weekdays[date.dayOfWeek() - 1]));
    }
    p.setFont(font());
}

// Paints one vehicle row at viewport height y, in this order: the striped label with plate and
// make/type, the day cells, the grid lines, then each contract bar with its hatching, clash
// marking and customer name.
void TRasporedView::paintRow(QPainter& p, int r, int y, int dw)
{
    const TimelineRow& row = month_->rows[size_t(r)];
    const QColor line(225, 225, 225);
    // Odd rows are light grey and even rows white, both for the label and for the free days.
    const QColor stripe = r % 2 ? QColor(247, 247, 247) : QColor(Qt::white);
    // the vehicle
    const QRect label(0, y, kLabelWidth, kRowHeight);
    p.fillRect(label, stripe);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(palette().color(QPalette::Text));
    // The plate fills the label from x 6 to 92 in bold. Make and type start at 96 and are elided
    // to fit the rest of the label.
    const QRect plateRect = label.adjusted(6, 0, -kLabelWidth + 92, 0);
    p.drawText(plateRect, Qt::AlignLeft | Qt::AlignVCenter, row.plate.trimmed());
    p.setFont(font());
    const QRect nameRect = label.adjusted(96, 0, -4, 0);
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(row.make + QLatin1Char(' ') + row.type, Qt::ElideRight, nameRect.width()));
    // the days
    const int todayIndex = month_->today >= month_->first ? int(month_->first.daysTo(month_->today)) : -1;
    // Today's cell is tinted only when today falls in this month: todayIndex is -1 for a later
    // month and past the last day for an earlier one. A day without registration is coloured over
    // the today tint.
    for (int d = 0; d < month_->dayCount; ++d) {
        const QRect cell(kLabelWidth + d * dw, y, dw, kRowHeight);
        QColor back = stripe;
        if (d == todayIndex) back = todayColour();
        if (!row.registered[size_t(d)]) back = unregisteredColour();
        p.fillRect(cell, back);
    }
    p.setPen(line);
    for (int d = 0; d <= month_->dayCount; ++d) p.drawLine(kLabelWidth + d * dw, y, kLabelWidth + d * dw, y + kRowHeight - 1);
    p.drawLine(0, y + kRowHeight - 1, kLabelWidth + month_->dayCount * dw, y + kRowHeight - 1);
    p.setPen(QColor(170, 170, 170));
    p.drawLine(kLabelWidth - 1, y, kLabelWidth - 1, y + kRowHeight - 1);
    // the contracts
    for (int b : row.bars) {
        const TimelineBar& bar = month_->bars[size_t(b)];
        const QColor colour = stateColour(bar.span.state);
        // Inset by a pixel at each side and a few at top and bottom, so bars on neighbouring days
        // or rows stay apart.
        const QRect rect(kLabelWidth + bar.firstDay * dw + 1, y + 3, (bar.lastDay - bar.firstDay + 1) * dw - 2, kRowHeight - 7);
        p.fillRect(rect, colour);
        // what lies after today is planned, not yet happened
        QRect planned;
        // Only an open contract gets planned days. For a bar over days 10 to 20 with today at day
        // 14, days 15 to 20 are hatched. In a later month todayIndex is -1, so the whole bar is
        // hatched; in an earlier month no day is.
        if (bar.span.state == RentalState::Open && bar.lastDay > todayIndex && month_->first.addDays(bar.lastDay) > month_->today) {
            const int from = std::max(bar.firstDay, todayIndex + 1);
            planned = QRect(kLabelWidth + from * dw + 1, rect.top(), (bar.lastDay - from + 1) * dw - 2, rect.height());
            p.fillRect(planned, Qt::white);
            p.fillRect(planned, QBrush(colour, Qt::BDiagPattern));
        }
        p.setPen(colour.darker(150));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        // two contracts holding the car at once: cross-hatched, with a thick frame
        if (!bar.clashesWith.isEmpty()) {
            p.fillRect(rect, QBrush(clashColour(), Qt::DiagCrossPattern));
            p.setPen(QPen(clashColour(), 2));
            p.drawRect(rect.adjusted(1, 1, -1, -1));
        }
        const QString name = p.fontMetrics().elidedText(bar.customer, Qt::ElideRight, rect.width() - 6);
        // An elided name of two characters or fewer is too short to read, so such a bar gets no
        // text.
        if (name.size() <= 2) continue;
        // white on the bar's colour, dark on the hatching
        const QRect text = rect.adjusted(3, 0, -3, 0);
        // The name is drawn twice: clipped to the solid part in white, then to the hatched part in
        // a dark shade, so it stays legible across the border. When the whole bar is planned,
        // solid has zero width and is skipped. When nothing is planned, planned is null and so
        // empty.
        const QRect solid(rect.left(), rect.top(), planned.isNull() ? rect.width() : planned.left() - rect.left(), rect.height());
        for (const auto& [part, pen] : {std::pair{solid, QColor(Qt::white)}, std::pair{planned, colour.darker(220)}}) {
            if (part.isEmpty()) continue;
            p.save();
            p.setClipRect(part, Qt::IntersectClip);
            p.setPen(pen);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
            p.restore();
        }
    }
}

// ------------------------------------------------------------------ statements

// The active vehicles, as the vehicle overview's filter "Samo aktivna" lists them, with the
// plate of the latest registration.
QStringList TFRaspored::vehiclesSql()
{
    // Each active vehicle with the plate of the registration that ends last, ties going to the
    // later start. A vehicle with no registration gets a null plate. Rows come in vehicle id
    // order.
    return {QStringLiteral("select vozila.idvozila, vozila.marka, vozila.tip,"),
            QStringLiteral("  (select first 1 regoz.regoznaka from regoz where regoz.idvozila = vozila.idvozila"),
            QStringLiteral("     order by regoz.vrijedi_do desc, regoz.vrijedi_od desc) as regoznaka"),
            QStringLiteral("from vozila"),
            vehicles::TFVozilaPregled::filterLine(vehicles::TFVozilaPregled::Filter::Active),
            QStringLiteral("order by vozila.idvozila")};
}

QStringList TFRaspored::registrationsSql()
{
    // Registrations that overlap the month at all: starting by its last day and ending on or after
    // its first. ReadMonth clips them to the month.
    return {QStringLiteral("select regoz.idvozila, regoz.vrijedi_od, regoz.vrijedi_do"),
            QStringLiteral("from regoz"),
            QStringLiteral("where regoz.vrijedi_od <= :zadnji and regoz.vrijedi_do >= :prvi")};
}

// Every contract that may hold its vehicle on a day of the month: dated on or before the
// month's last day and returned on or after its first day, or not returned at all; the
// occupancy rule then says which days it holds. The engine reads them by the return-date index (the returns
// from the month on, and the open rentals); "+ 0" keeps it from also reading the contract-date
// index up to the month's end, which for a recent month is nearly the whole table.
QStringList TFRaspored::contractsSql()
{
    return {QStringLiteral("select ugovori.idugovora, ugovori.broj_ugovora, ugovori.idvozila, ugovori.datum_ugovora,"),
            QStringLiteral("  ugovori.kol_dana, ugovori.datum_zavrsetka, ugovori.sveukupno, korisnici.naziv_korisnika"),
            QStringLiteral("from ugovori"),
            QStringLiteral("join korisnici on korisnici.idkorisnika = ugovori.idkorisnika"),
            QStringLiteral("where (ugovori.datum_zavrsetka >= :prvi or ugovori.datum_zavrsetka is null)"),
            QStringLiteral("  and ugovori.datum_ugovora + 0 <= :zadnji")};
}

QString TFRaspored::monthTitle(const QDate& first)
{
    static const char* const months[] = {"siječanj", "veljača", "ožujak",   "travanj", "svibanj",  "lipanj",
                                         "srpanj",   "kolovoz", "rujan",    "listopad", "studeni", "prosinac"};
    // The Croatian month name in lower case, then the year and a full stop. The index is month() -
    // 1 because QDate counts months from 1.
    return QString::fromUtf8(months[first.month() - 1]) + QLatin1Char(' ') + QString::number(first.year()) + QLatin1Char('.');
}

// ------------------------------------------------------------------ the window

TFRaspored::TFRaspored(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRaspored"));
    setWindowTitle(QStringLiteral("Raspored vozila"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(1000, 620);
    // The three statements share the data module's connection and its read transaction, which
    // ReadMonth starts when it is not active.
    if (db::TDataModule1* dm = db::DataModule1()) {
        for (db::Statement* s : {&vehicles_, &registrations_, &contracts_}) {
            s->setConnection(&dm->DB);
            s->setTransaction(&dm->Read);
        }
    }
    vehicles_.sql() = vehiclesSql();
    registrations_.sql() = registrationsSql();
    contracts_.sql() = contractsSql();

    auto* outer = fw::columnLayout(this);
    QHBoxLayout* top = fw::panel(PanelTop, this, QStringLiteral("PanelTop"), 40, QMargins(8, 4, 8, 4));
    BPrethodni = fw::button(QStringLiteral("< Prethodni"), QStringLiteral("BPrethodni"), 90, PanelTop);
    BPrethodni->setToolTip(QStringLiteral("Prethodni mjesec"));
    LMjesec = fw::label(QString(), PanelTop, QStringLiteral("LMjesec"));
    QFont big = LMjesec->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    LMjesec->setFont(big);
    LMjesec->setAlignment(Qt::AlignCenter);
    LMjesec->setFixedWidth(170);
    BSljedeci = fw::button(QStringLiteral("Sljedeći >"), QStringLiteral("BSljedeci"), 90, PanelTop);
    BSljedeci->setToolTip(QStringLiteral("Sljedeći mjesec"));
    DATUM = new fw::TDatePicker(PanelTop);
    DATUM->setObjectName(QStringLiteral("DATUM"));
    DATUM->setEmptyAllowed(false);
    BDanas = fw::button(QStringLiteral("Danas"), QStringLiteral("BDanas"), 70, PanelTop, false);
    QLabel* go = fw::label(QStringLiteral("Idi na datum:"), PanelTop, QStringLiteral("LIdiNaDatum"));
    go->setBuddy(DATUM);
    top->addWidget(BPrethodni);
    top->addWidget(LMjesec);
    top->addWidget(BSljedeci);
    top->addSpacing(24);
    top->addWidget(go);
    top->addWidget(DATUM);
    top->addWidget(BDanas);
    top->addStretch(1);

    Raspored = new TRasporedView(this);

    QFrame* bottom = nullptr;
    QHBoxLayout* bl = fw::panel(bottom, this, QStringLiteral("PanelBottom"), 44, QMargins(8, 6, 8, 6));
    bl->addWidget(buildLegend(bottom));
    bl->addStretch(1);
    BPovratak = fw::button(QStringLiteral("Povratak"), QStringLiteral("BPovratak"), 91, bottom);
    bl->addWidget(BPovratak);

    outer->addWidget(PanelTop);
    outer->addWidget(Raspored, 1);
    outer->addWidget(bottom);

    fw::connectGuarded(BPrethodni, &QPushButton::clicked, this, &TFRaspored::BPrethodniClick);
    fw::connectGuarded(BSljedeci, &QPushButton::clicked, this, &TFRaspored::BSljedeciClick);
    fw::connectGuarded(BDanas, &QPushButton::clicked, this, &TFRaspored::BDanasClick);
    fw::connectGuarded(DATUM, &fw::TPickerBase::changed, this, &TFRaspored::DATUMChange);
    fw::connectGuarded(Raspored, &TRasporedView::barDoubleClicked, this, &TFRaspored::RasporedBarDblClick);
    fw::connectGuarded(Raspored, &TRasporedView::dayDoubleClicked, this, &TFRaspored::RasporedDayDblClick);
    fw::connectGuarded(BPovratak, &QPushButton::clicked, this, [this] { hide(); });

    // Sets the picker to today. ReadMonth afterwards keeps the picker within the shown month.
    DATUM->setValue(QDate::currentDate());
}

TFRaspored::~TFRaspored()
{
    // Cuts DATUM's connections to this window before the base destructor deletes the children.
    // Nothing DATUM emits as it goes away then reaches DATUMChange, which uses month_ and other
    // members already destroyed by that time.
    DATUM->disconnect(this);
}

QWidget* TFRaspored::buildLegend(QWidget* parent)
{
    auto* legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("Legenda"));
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Seven samples, one per colour or pattern the chart uses. The clash sample shows the
    // cross-hatch over the closed colour, while on the chart it is laid over a bar of any state.
    const struct { QColor colour; bool hatched; const char* text; bool clash = false; } items[] = {
        {TRasporedView::stateColour(RentalState::Open), false, "otvoren"},
        {TRasporedView::stateColour(RentalState::Open), true, "planiran (nakon danas)"},
        {TRasporedView::stateColour(RentalState::Overdue), false, "kasni"},
        {TRasporedView::stateColour(RentalState::Closed), false, "zatvoren"},
        {TRasporedView::stateColour(RentalState::Closed), false, "preklapanje", true},
        {TRasporedView::unregisteredColour(), false, "bez registracije"},
        {TRasporedView::todayColour(), false, "danas"},
    };
    for (const auto& item : items) {
        row->addWidget(swatch(legend, item.colour, item.hatched, item.clash));
        row->addWidget(fw::label(QString::fromUtf8(item.text), legend));
        row->addSpacing(10);
    }
    return legend;
}

void TFRaspored::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous shows from the window system, such as restoring a minimised window, neither
    // re-centre nor re-read.
    if (e->spontaneous()) return;
    // Centred only on the first showing. Later showings keep the window where the user left it.
    if (!placed_) {
        placed_ = true;
        fw::centreOnScreen(this);
    }
    // what was written meanwhile shows at every showing
    if (!freshlyRead_) fw::guard([this] { ReadMonth(month_.first.isValid() ? month_.first : QDate::currentDate()); });
}

void TFRaspored::showMonth(const QDate& day)
{
    ReadMonth(day);
    // The flag tells showEvent the month was just read, so show() does not read it a second time.
    // Clearing it right after means any later showing reads again.
    freshlyRead_ = true;
    show();
    freshlyRead_ = false;
    raise();
    activateWindow();
}

void TFRaspored::ReadMonth(const QDate& day)
{
    // The new month is built aside and moved into month_ only at the end, so if anything throws
    // midway, month_ and the view keep the previous month.
    TimelineMonth m;
    m.first = QDate(day.year(), day.month(), 1);
    m.dayCount = m.first.daysInMonth();
    m.today = QDate::currentDate();
    const QDate last = m.first.addDays(m.dayCount - 1);
    // The read transaction is started when it is not active. All three statements share it.
    if (db::Transaction* t = vehicles_.transaction(); t && !t->isActive()) t->start();

    QHash<int, int> rowOf;   // vehicle -> row
    // One row per active vehicle, in query order. rowOf maps each vehicle id to its row;
    // registrations and contracts of vehicles missing from it are skipped.
    for (vehicles_.execQuery(); !vehicles_.eof(); vehicles_.next()) {
        TimelineRow r;
        r.vehicle = vehicles_.column(0).toInt32();
        r.make = vehicles_.column(1).toString();
        r.type = vehicles_.column(2).toString();
        r.plate = vehicles_.column(3).toString();
        // One flag per day, all false until a registration covers that day.
        r.registered.assign(size_t(m.dayCount), false);
        rowOf.insert(r.vehicle, int(m.rows.size()));
        m.rows.push_back(std::move(r));
    }
    vehicles_.close();

    registrations_.setParam(QStringLiteral("prvi"), m.first);
    registrations_.setParam(QStringLiteral("zadnji"), last);
    for (registrations_.execQuery(); !registrations_.eof(); registrations_.next()) {
        const int row = rowOf.value(registrations_.column(0).toInt32(), -1);
        if (row < 0) continue;
        // Each registration is clipped to the month before its days are marked. One valid from the
        // 20th of the previous month to the 10th of this one marks days 0 to 9.
        const QDate from = std::max(registrations_.column(1).toDate(), m.first);
        const QDate to = std::min(registrations_.column(2).toDate(), last);
        std::vector<bool>& days = m.rows[size_t(row)].registered;
        for (qint64 d = m.first.daysTo(from); d <= m.first.daysTo(to); ++d) days[size_t(d)] = true;
    }
    registrations_.close();

    contracts_.setParam(QStringLiteral("prvi"), m.first);
    contracts_.setParam(QStringLiteral("zadnji"), last);
    for (contracts_.execQuery(); !contracts_.eof(); contracts_.next()) {
        const int row = rowOf.value(contracts_.column(2).toInt32(), -1);
        if (row < 0) continue;   // a vehicle out of the active fleet
        TimelineBar b;
        b.contract = contracts_.column(0).toInt32();
        b.number = contracts_.column(1).toString();
        b.row = row;
        b.date = contracts_.column(3).toDate();
        b.days = contracts_.column(4).toInt();
        b.returned = contracts_.column(5).toDate();
        b.total = contracts_.column(6).toDecimal();
        b.customer = contracts_.column(7).toString();
        // span gives the drawn days and the state. The raw occupancy is kept for the clash test
        // below.
        b.span = rentalSpan(b.date, b.days, b.returned, m.today);
        b.occupancy = db::occupancy(b.date, b.days, b.returned, m.today);
        // A contract with no date, or whose span ends before the month's first day or starts after
        // its last, gets no bar.
        if (!b.date.isValid() || b.span.to < m.first || b.span.from > last) continue;
        // Day indices are clipped to the month. A rental from the 28th of the previous month to
        // the 3rd gives firstDay 0 and lastDay 2. An overdue one ends at noEnd() and so runs to
        // the last day.
        b.firstDay = int(m.first.daysTo(std::max(b.span.from, m.first)));
        b.lastDay = int(m.first.daysTo(std::min(b.span.to, last)));
        m.bars.push_back(std::move(b));
    }
    contracts_.close();

    // contracts of one vehicle that clash by the occupancy rule are marked on both bars
    for (size_t i = 0; i < m.bars.size(); ++i)
        for (size_t j = i + 1; j < m.bars.size(); ++j) {
            TimelineBar &x = m.bars[i], &y = m.bars[j];
            // Each pair of bars on one vehicle is compared once, and both sides record the other's
            // number. A bar clashing with two others lists both.
            if (x.row != y.row || !db::clash(x.occupancy, y.occupancy)) continue;
            x.clashesWith << y.number.trimmed();
            y.clashesWith << x.number.trimmed();
        }

    // each row's bars by date
    std::vector<int> order(m.bars.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    // Sorted by row, then start date, then contract id, so each row's list runs left to right and
    // equal starts keep a fixed order.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const TimelineBar &x = m.bars[size_t(a)], &y = m.bars[size_t(b)];
        return std::tie(x.row, x.span.from, x.contract) < std::tie(y.row, y.span.from, y.contract);
    });
    for (int i : order) m.rows[size_t(m.bars[size_t(i)].row)].bars.push_back(i);

    // The view points at month_, whose contents change here, so it must be told again below.
    month_ = std::move(m);
    LMjesec->setText(monthTitle(month_.first));
    // The picker is moved only when it shows another month, so picking a day inside the shown
    // month keeps that day. The new value then lies in month_'s month, so DATUMChange does not
    // read again.
    if (DATUM->value().year() != month_.first.year() || DATUM->value().month() != month_.first.month())
        DATUM->setValue(day);
    // Passed again although the address is the same, so the scroll range fits the new row count
    // and the chart repaints.
    Raspored->setMonth(&month_);
}

// ------------------------------------------------------------------ actions

void TFRaspored::BPrethodniClick() { ReadMonth(month_.first.addMonths(-1)); }
// Navigation steps from the shown month's first day. The day chosen in the picker does not carry
// over.
void TFRaspored::BSljedeciClick() { ReadMonth(month_.first.addMonths(1)); }
void TFRaspored::BDanasClick() { ReadMonth(QDate::currentDate()); }

void TFRaspored::DATUMChange()
{
    const QDate d = DATUM->value();
    // Only a valid day in another month triggers a read.
    if (d.isValid() && (d.year() != month_.first.year() || d.month() != month_.first.month())) ReadMonth(d);
}

void TFRaspored::RasporedBarDblClick(int bar)
{
    // Without an editor, or for an index outside the bars, the double-click does nothing.
    if (!editor_ || bar < 0 || bar >= int(month_.bars.size())) return;
    // The editor opens modally on the contract whose id is put in its Tag. The month is read again
    // after it closes, so changes to the contract show.
    editor_->Tag = month_.bars[size_t(bar)].contract;
    editor_->exec();
    ReadMonth(month_.first);
}

void TFRaspored::RasporedDayDblClick(int row, int day)
{
    if (!editor_ || row < 0 || row >= int(month_.rows.size())) return;
    const TimelineRow& r = month_.rows[size_t(row)];
    // Starts a new contract for that day and vehicle, naming the vehicle by its plate, or by make
    // and type when it has none. The month is read again afterwards, so the new contract appears.
    editor_->newContractFor(month_.first.addDays(day), r.vehicle,
                            r.plate.trimmed().isEmpty() ? r.make + QLatin1Char(' ') + r.type : r.plate.trimmed());
    ReadMonth(month_.first);
}

} // namespace contracts
