/*
 * Lays out a vehicle rental contract on one A4 page in millimetres, with a second page for the
 * agency's own conditions when they do not fit the footer, and sends it to a print preview or
 * straight to a PDF file. TFUgovoriIsis opens the contract's single row with ugovorSql, fills the
 * calculated totals in IBQueryUgovorCalcFields, and takes the company data, printer, language and
 * conditions from the open option form or, without one, from the machine store. QRUgovor::print
 * opens a painter and calls paint, which draws header, detail and footer through a Sheet. When
 * drawConditions reports that the conditions do not fit, print starts a new page and calls
 * paintConditions. Sheet converts millimetres to device units, shrinks text to its cells, and sets
 * each label with its translation while noting where it was drawn. openContract must run before
 * print so that the dataset holds the row.
 */
#include "contracts/ugovoriisis.h"
#include "contracts/jezikugovora.h"
#include "db/schema.h"
#include "contracts/charges.h"
#include "db/datamodule.h"
#include "framework/dialogs.h"
#include "framework/guard.h"
#include "settings/optionform.h"
#include "settings/settingsstore.h"
#include "settings/uvjetinajma.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>

using db::Value;

namespace contracts {

namespace {

// ------------------------------------------------------------------ page geometry (mm)

constexpr double kPaperHeight = 297.0;
// The printer works full page (setUpPage), so these are the report's only margins: box adds the
// left one to every x, and the band tops below are built from the top and bottom ones.
constexpr double kMarginLeft = 5.0, kMarginTop = 6.0, kMarginBottom = 6.0;
constexpr double kPrintWidth = 200.0;
constexpr double kHeaderHeight = 26.5, kFooterHeight = 41.9;
constexpr double kDetailTop = kMarginTop + kHeaderHeight;                       // 32.5
// The detail band has 249.1 − 32.5 = 216.6 mm before the footer, and every detail position must
// stay inside it; the payment summary ends lowest, at 162.4 + 9 × 5.6 = 212.8 mm.
constexpr double kFooterTop = kPaperHeight - kMarginBottom - kFooterHeight;     // 249.1
// The grids of the detail band end here; unframed headings are centred over this width.
constexpr double kGridWidth = 198.1;

constexpr double kPadX = 0.4;     // from a cell's side to its text
constexpr double kPadY = 0.3;     // from a cell's top to the top of its text line
constexpr double kLineWidth = 0.2;
constexpr double kSmallestPt = 4.0;   // a text too wide for its cell shrinks at most to this
// A label's translation: its size beside the Croatian text and under it, and the room kept
// under the second line.
constexpr double kBesideScale = 0.72;
constexpr double kUnderScale = 0.78;
constexpr double kPadBelow = 0.1;
// The gap in millimetres between the Croatian text and its translation set beside it; besideWidth
// and drawBeside both count it, so measuring and drawing agree.
constexpr double kBesideGap = 1.2;
// The agency's own conditions shrink at most to this size to fit the footer; a longer text
// goes on a page of its own.
constexpr double kSmallestConditionsPt = 5.5;

// Display patterns the constructor gives the dataset's fields; shown() reads each field's display
// text, so the report draws strings and never formats numbers itself.
const QString kAmountFormat = QStringLiteral("###,###,##0.00");
const QString kKmFormat = QStringLiteral("###,###,##0");

// The constructor walks each of these lists once, so a column added to one gets its format with no
// further code; the four totals are calculated fields filled by IBQueryUgovorCalcFields, not
// columns of the statement.
const char* const kAmounts[] = {"CIJENA", "CDW", "RABAT_IZNOS", "PDV", "OSTECENJA_IZNOS", "IZNOS_ZAKASNINE",
                                "IZNOS_POLOGA", "REZERVACIJA_IZNOS", "NAJAM_IZNOS", "UKUPNO_CDW",
                                "DOSTAVA_IZNOS", "PRANJE_IZNOS", "KASNJENJE", "SVEUKUPNO", "GORIVO_IZNOS"};
const char* const kKilometres[] = {"KM_POLAZAK", "KM_PLANIRANO", "KM_DOLAZAK"};
const char* const kTotals[] = {"UKUPNO1", "UKUPNO2", "OSTALE_USLUGE", "UKUPNO3"};

// The application maps Times New Roman, Arial and Tahoma to these.
const QString kSerif = QStringLiteral("Liberation Serif");
const QString kSans = QStringLiteral("Liberation Sans");
const QString kBoxFace = QStringLiteral("DejaVu Sans");
// boxLines wraps a damage text at this pixel width in this face and pixel size, so the text breaks
// into the lines its box shows.
constexpr int kBoxWidthPx = 107;
constexpr int kBoxFontPx = 11;

enum class Face { Serif, Sans };
enum class Align { Left, Center, Right };

// A cell's text style, built by chaining: heading().size(8).left() starts from the defaults (10
// pt, centred, framed, black, serif) and changes only what the chain names.
struct Look {
    double pt = 10;
    bool bold = false;
    bool italic = false;
    Align align = Align::Center;
    bool frame = true;
    QColor color = Qt::black;
    Face face = Face::Serif;

    Look& size(double v) { pt = v; return *this; }
    Look& strong() { bold = true; return *this; }
    Look& slanted() { italic = true; return *this; }
    Look& left() { align = Align::Left; return *this; }
    Look& right() { align = Align::Right; return *this; }
    Look& open() { frame = false; return *this; }
    Look& in(const QColor& c) { color = c; return *this; }
    Look& sans() { face = Face::Sans; return *this; }
};

// heading is the default made bold; value is the default unchanged; both start framed and centred.
Look heading() { return Look().strong(); }
Look value() { return Look(); }

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);

// One cell of a row: its width in millimetres, its text and its look; the row supplies the left
// edge, top and height.
struct Cell {
    double width;
    QString text;
    Look look;
};

// Draws in device units; every position is given in millimetres from the current band's
// top-left corner inside the page margins.
class Sheet {
public:
    // The painter is held by reference, so a Sheet must not outlive it; dpi is the printer's
    // resolution, the basis of every millimetre conversion.
    Sheet(QPainter& p, double dpi) : p_(p), dpi_(dpi) {}

    // Millimetres to device units: at 1200 dpi, 25.4 mm gives 1200 units and 0.2 mm gives about
    // 9.4.
    double mm(double v) const { return v * dpi_ / 25.4; }
    // Later positions count from this top, given in millimetres from the paper's edge, so it
    // already includes the top margin.
    void band(double top) { bandTop_ = top; }

    // Only the left margin is added here; the top comes from the band, e.g. kDetailTop = 6 + 26.5,
    // so a detail cell at top 1.0 starts 33.5 mm below the paper's edge.
    QRectF box(double left, double top, double width, double height) const
    {
        return QRectF(mm(kMarginLeft + left), mm(bandTop_ + top), mm(width), mm(height));
    }

    // The pen is 0.2 mm wide in device units, with mitred corners; save and restore keep this pen
    // and the empty brush from reaching the next drawing.
    void frame(double left, double top, double width, double height)
    {
        p_.save();
        QPen pen(Qt::black);
        pen.setWidthF(mm(kLineWidth));
        pen.setJoinStyle(Qt::MiterJoin);
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(box(left, top, width, height));
        p_.restore();
    }

    // Kerning is off for every font, so measuring and drawing use the same unkerned advances.
    QFont font(const Look& look, double pt) const
    {
        QFont f(look.face == Face::Serif ? kSerif : kSans);
        f.setPointSizeF(pt);
        f.setBold(look.bold);
        f.setItalic(look.italic);
        f.setKerning(false);
        return f;
    }

    // One line of text in a cell: framed unless open, aligned by its own advance (leading
    // and trailing blanks count), top-aligned; a text wider than the cell shrinks to fit.
    void text(double left, double top, double width, double height, const QString& s, const Look& look)
    {
        // The frame comes before the empty check, so a cell with no text still closes its part of
        // the grid.
        if (look.frame) frame(left, top, width, height);
        if (s.isEmpty()) return;
        const QRectF r = box(left, top, width, height);
        const double room = r.width() - 2 * mm(kPadX);
        double pt = look.pt;
        QFont f = font(look, pt);
        // Up to three rounds scale the size by room/advance with a 0.5% margin, e.g. a 10 pt text
        // 120 units wide in 100 units of room goes to 10 × 100/120 × 0.995 ≈ 8.29 pt; at 4 pt the
        // text is drawn as it is, even when still wider.
        for (int i = 0; i < 3; ++i) {
            const double advance = QFontMetricsF(f, p_.device()).horizontalAdvance(s);
            if (advance <= room || pt <= kSmallestPt) break;
            pt = std::max(kSmallestPt, pt * room / advance * 0.995);
            f = font(look, pt);
        }
        const QFontMetricsF fm(f, p_.device());
        const double advance = fm.horizontalAdvance(s);
        double x = r.left() + mm(kPadX);
        // Right alignment counts the padding from the right edge; centring spreads the spare width
        // evenly and does not look at the padding.
        if (look.align == Align::Right) x = r.right() - mm(kPadX) - advance;
        else if (look.align == Align::Center) x = r.left() + (r.width() - advance) / 2;
        // a shrunk line keeps the middle of the line it stands for
        const QFontMetricsF full(font(look, look.pt), p_.device());
        // The shrunk line is moved down by half the difference of the two line heights, e.g. 12
        // units at full size and 10 shrunk give 1 unit, so its middle stays where the full-size
        // line's would be.
        const double lineTop = r.top() + mm(kPadY) + (full.ascent() + full.descent() - fm.ascent() - fm.descent()) / 2;
        p_.save();
        p_.setFont(f);
        p_.setPen(look.color);
        // drawText takes the baseline, hence the line's top plus the shrunk font's ascent.
        p_.drawText(QPointF(x, lineTop + fm.ascent()), s);
        p_.restore();
    }

    // Cells side by side from `left`, one row of a grid.
    void row(double top, double height, std::initializer_list<Cell> cells, double left = 0)
    {
        // Each cell starts where the one before ended, so neighbouring frames share their border.
        for (const Cell& c : cells) {
            text(left, top, c.width, height, c.text, c.look);
            left += c.width;
        }
    }

    // A paragraph wrapped at word boundaries to `width`, each line centred; unframed. With a
    // height, a paragraph taller than it shrinks until it fits (down to the smallest size).
    void paragraph(double left, double top, double width, const QString& s, const Look& look, double height = 0,
                   int flags = Qt::AlignHCenter)
    {
        Look fitted = look;
        // Steps of 0.25 pt until the wrapped text fits the height, e.g. 8 pt needing three steps
        // ends at 7.25; with height 0 the size is left as it is.
        if (height > 0)
            while (fitted.pt > kSmallestPt && paragraphHeight(width, s, fitted, flags) > height)
                fitted.pt = std::max(kSmallestPt, fitted.pt - 0.25);
        const QFont f = font(fitted, fitted.pt);
        // Without a height the text gets a 100 mm tall rectangle to wrap in.
        const QRectF r = box(left, top, width, height > 0 ? height : 100);
        p_.save();
        p_.setFont(f);
        p_.setPen(look.color);
        p_.drawText(r, flags | Qt::AlignTop | Qt::TextWordWrap, s);
        p_.restore();
    }

    // The height in millimetres of a paragraph wrapped to `width`.
    double paragraphHeight(double width, const QString& s, const Look& look, int flags = Qt::AlignHCenter) const
    {
        const QFontMetricsF fm(font(look, look.pt), p_.device());
        // A 1000 mm tall rectangle leaves the height unconstrained, so the bounding rectangle
        // gives the paragraph's natural height; it is turned back into millimetres with the same
        // dpi.
        const QRectF r = fm.boundingRect(QRectF(0, 0, mm(width), mm(1000)), flags | Qt::AlignTop | Qt::TextWordWrap, s);
        return r.height() * 25.4 / dpi_;
    }

    // ------------------------------------------------------------ labels

    // The page's language, and where the labels drawn are noted.
    void speak(const QString& language, std::vector<PlacedLabel>* placed, int page)
    {
        // Must be called before any label: labelGroup translates into this language and, when
        // placed is not null, appends to it each label's rectangle, text, translation and this
        // page number.
        language_ = language;
        placed_ = placed;
        page_ = page;
    }

    // A label of the page: the Croatian text as it always was; on a page in another language
    // with its translation in smaller type within the same cell (`key`: the Croatian text the
    // translation is found by, when the cell shows more than the label).
    void label(double left, double top, double width, double height, const QString& croatian, const Look& look,
               const QString& key = {})
    {
        // A single label is a group of one, so its translation's size depends on its own cell
        // only.
        labelGroup({{left, top, width, height, croatian, look, key}});
    }

    // A row of labels side by side from `left`.
    void labels(double top, double height, std::initializer_list<Cell> cells, double left = 0)
    {
        // Each Cell becomes a LabelCell with its running left edge and no key, so its translation
        // is looked up by its own text.
        std::vector<LabelCell> row;
        for (const Cell& c : cells) {
            row.push_back({left, top, c.width, height, c.text, c.look, {}});
            left += c.width;
        }
        labelGroup(row);
    }

    // Labels that belong together (a row of headings, a column of the summary): with their
    // translations all set alike, beside or under the Croatian text, in one size, the largest
    // at which each fits its cell.
    struct LabelCell {
        double left, top, width, height;
        QString text;
        Look look;
        QString key;
    };
    // Two passes: the first translates and measures every cell, the second draws them all with the
    // one smallest size ratio.
    void labelGroup(const std::vector<LabelCell>& cells)
    {
        std::vector<QString> translations;
        double beside = 1.0, under = 1.0;   // the sizes that fit, as parts of each label's own
        for (const LabelCell& c : cells) {
            // A label is translated by its key when it has one, otherwise by its shown text; an
            // empty result is drawn as the Croatian text alone.
            const QString tr = contracts::translateLabel(language_, c.key.isEmpty() ? c.text : c.key);
            translations.push_back(tr);
            if (placed_) {
                const QRectF r = box(c.left, c.top, c.width, c.height);
                // The rectangle is noted in millimetres from the paper's edge, e.g. a cell at left
                // 1.1 is noted at 6.1; labels are noted whether or not they have a translation,
                // with their text trimmed.
                placed_->push_back({QRectF(r.left() * 25.4 / dpi_, r.top() * 25.4 / dpi_, c.width, c.height),
                                    c.text.trimmed(), tr, page_});
            }
            if (tr.isEmpty()) continue;
            const Fit f = fit(box(c.left, c.top, c.width, c.height), c.text, tr, c.look);
            // Ratios of each label's own size: a 12 pt label whose pair fits at 9 pt gives 0.75,
            // and every label of the group then draws at 0.75 of its own size, so sizes stay in
            // proportion.
            beside = std::min(beside, f.beside / c.look.pt);
            under = std::min(under, f.under / c.look.pt);
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            const LabelCell& c = cells[i];
            if (translations[i].isEmpty()) {
                text(c.left, c.top, c.width, c.height, c.text, c.look);
                continue;
            }
            if (c.look.frame) frame(c.left, c.top, c.width, c.height);
            const QRectF r = box(c.left, c.top, c.width, c.height);
            // The arrangement that keeps the larger share of the size wins, ties going beside;
            // e.g. beside 0.8 and under 0.7 put every translation of the group beside its label.
            if (beside >= under) drawBeside(r, c.text, translations[i], c.look, c.look.pt * beside);
            else drawUnder(r, c.text, translations[i], c.look, c.look.pt * under);
        }
    }

    // Width of a text in millimetres.
    double widthOf(const QString& s, const Look& look) const
    {
        // The advance at the look's own size, in millimetres; signatureBox sizes its box from it.
        return QFontMetricsF(font(look, look.pt), p_.device()).horizontalAdvance(s) * 25.4 / dpi_;
    }

private:
    double advance(const Look& look, double pt, const QString& s) const
    {
        return QFontMetricsF(font(look, pt), p_.device()).horizontalAdvance(s);
    }
    // Ascent plus descent, without leading, is the height one label line takes.
    double lineHeight(const Look& look, double pt) const
    {
        const QFontMetricsF fm(font(look, pt), p_.device());
        return fm.ascent() + fm.descent();
    }

    // A Croatian label and its translation in one cell: beside each other on one line, the
    // translation regular, slanted and smaller, or the translation on a line under it. Both keep
    // the label's alignment, and its blanks at the ends stay outside the pair.
    struct Fit {
        double beside;   // the Croatian text's size at which the pair fits the cell's width
        double under;    // its size at which both lines fit the cell's height and each its width
    };
    // The translation keeps the label's face, colour, alignment and frame, but is regular and
    // italic; the callers make it smaller.
    static Look translationLook(const Look& look)
    {
        Look small = look;
        small.bold = false;
        small.italic = true;
        return small;
    }
    // The blanks at the start, as the length lost by removing them, e.g. " br." gives one blank;
    // trailing does the same at the end.
    static QString leading(const QString& s) { return s.left(s.size() - QString(s).remove(QRegularExpression(QStringLiteral("^\\s+"))).size()); }
    static QString trailing(const QString& s) { return s.right(s.size() - QString(s).remove(QRegularExpression(QStringLiteral("\\s+$"))).size()); }

    double besideWidth(const QString& croatian, const QString& translation, const Look& look, double pt) const
    {
        // The Croatian text keeps its leading blanks and the translation takes the trailing ones,
        // so a pair of " NAPLATA RAZLIKE" still starts one blank in, and the translation is
        // measured at 0.72 of the size.
        return advance(look, pt, leading(croatian) + croatian.trimmed()) + mm(kBesideGap) +
               advance(translationLook(look), pt * kBesideScale, translation + trailing(croatian));
    }

    Fit fit(const QRectF& r, const QString& croatian, const QString& translation, const Look& look) const
    {
        const double room = r.width() - 2 * mm(kPadX);
        double besidePt = look.pt;
        // Up to three rounds scale the Croatian size by room/width with a 0.5% margin; unlike
        // text(), there is no 4 pt floor here.
        for (int i = 0; i < 3 && besideWidth(croatian, translation, look, besidePt) > room; ++i)
            besidePt = besidePt * room / besideWidth(croatian, translation, look, besidePt) * 0.995;
        // The height left for two lines, e.g. a 5.3 mm cell leaves 5.3 − 0.3 − 0.1 = 4.9 mm.
        const double roomHigh = r.height() - mm(kPadY) - mm(kPadBelow);
        double underPt = look.pt;
        for (int i = 0; i < 4; ++i) {
            // Both lines shrink together: the Croatian line at the size tried and the translation
            // at 0.78 of it.
            const double high = lineHeight(look, underPt) + lineHeight(translationLook(look), underPt * kUnderScale);
            if (high <= roomHigh) break;
            underPt = underPt * roomHigh / high * 0.995;
        }
        // The size is also cut so that the Croatian line fits the width; the translation's width
        // is left to line(), which shrinks it on its own. max(1.0, …) keeps an empty text from
        // dividing by zero.
        underPt = std::min(underPt, underPt * room / std::max(1.0, advance(look, underPt, croatian)));
        return {besidePt, underPt};
    }

    void drawBeside(const QRectF& r, const QString& croatian, const QString& translation, const Look& look, double pt)
    {
        // The pair is centred vertically on the full-size line, as text() does for a shrunk line.
        const double lineTop = r.top() + mm(kPadY) + (lineHeight(look, look.pt) - lineHeight(look, pt)) / 2;
        const double baseline = lineTop + QFontMetricsF(font(look, pt), p_.device()).ascent();
        // The whole pair's width places it by the label's alignment, as one text would be.
        const double total = besideWidth(croatian, translation, look, pt);
        double x = r.left() + mm(kPadX);
        if (look.align == Align::Right) x = r.right() - mm(kPadX) - total;
        else if (look.align == Align::Center) x = r.left() + (r.width() - total) / 2;
        const QString hr = leading(croatian) + croatian.trimmed();
        draw(x, baseline, hr, look, pt);
        // The translation starts after the Croatian text's advance and the gap, on the same
        // baseline.
        draw(x + advance(look, pt, hr) + mm(kBesideGap), baseline, translation + trailing(croatian), translationLook(look),
             pt * kBesideScale);
    }

    void drawUnder(const QRectF& r, const QString& croatian, const QString& translation, const Look& look, double pt)
    {
        const double top = r.top() + mm(kPadY);
        line(r, top, croatian, look, pt);
        // The second line starts one Croatian line below and carries the label's blanks at both
        // ends, so it lines up the same way the Croatian text does.
        line(r, top + lineHeight(look, pt), leading(croatian) + translation + trailing(croatian), translationLook(look),
             pt * kUnderScale);
    }

    // One line of a label from `lineTop`, aligned in the cell and shrunk to its width.
    void line(const QRectF& r, double lineTop, const QString& s, const Look& look, double pt)
    {
        const double room = r.width() - 2 * mm(kPadX);
        const double full = pt;
        // The same shrinking as in text(): at most three rounds, never under 4 pt.
        for (int i = 0; i < 3; ++i) {
            const double a = advance(look, pt, s);
            if (a <= room || pt <= kSmallestPt) break;
            pt = std::max(kSmallestPt, pt * room / a * 0.995);
        }
        const double a = advance(look, pt, s);
        double x = r.left() + mm(kPadX);
        if (look.align == Align::Right) x = r.right() - mm(kPadX) - a;
        else if (look.align == Align::Center) x = r.left() + (r.width() - a) / 2;
        const QFontMetricsF fm(font(look, pt), p_.device());
        // Vertically the line is centred on the height it would have at the size it was given.
        draw(x, lineTop + (lineHeight(look, full) - lineHeight(look, pt)) / 2 + fm.ascent(), s, look, pt);
    }

    void draw(double x, double baseline, const QString& s, const Look& look, double pt)
    {
        p_.save();
        p_.setFont(font(look, pt));
        p_.setPen(look.color);
        p_.drawText(QPointF(x, baseline), s);
        p_.restore();
    }

    QPainter& p_;
    double dpi_;
    double bandTop_ = 0;
    QString language_;
    // Borrowed from the caller through speak; null means labels are drawn without being noted.
    std::vector<PlacedLabel>* placed_ = nullptr;
    int page_ = 1;
};

// A column missing from the dataset prints as an empty cell instead of failing.
QString shown(db::Dataset& ds, const char* name)
{
    db::Field* f = ds.findField(QLatin1String(name));
    return f ? f->displayText() : QString();
}

QString textValue(const QVariant& v)
{
    // a text with commas may come back from the store as a list
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

// The locale's long time format without its time zone: the moments are wall-clock readings.
QString wallClockTimeFormat()
{
    // Removes the time zone letters with any blanks and brackets around them, e.g. "HH:mm:ss t"
    // becomes "HH:mm:ss".
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    f.remove(QRegularExpression(QStringLiteral("\\s*\\(?\\bt+\\b\\)?")));
    return f.trimmed();
}

QString momentText(const QDateTime& m)
{
    QString s = QLocale().toString(m.date(), QLocale::ShortFormat);
    // A moment at exactly midnight shows its date only.
    if (m.time() != QTime(0, 0)) s += QLatin1Char(' ') + QLocale().toString(m.time(), wallClockTimeFormat());
    return s;
}

void setUpPage(QPrinter& printer)
{
    // The document name and creator go into the print job and the PDF's properties.
    printer.setDocName(QRUgovor::Title);
    printer.setCreator(QStringLiteral("Kavor"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);   // positions from the paper's edge; the margins are the report's own
}

} // namespace

// ------------------------------------------------------------------ company data

QString CompanyData::shortName() const
{
    // A legal form at the end of the name, with blanks or commas before it, in any case; e.g.
    // "Primjer d.o.o." gives "Primjer".
    static const QRegularExpression legalForm(
        QStringLiteral("[\\s,]*(j\\.\\s*d\\.\\s*o\\.\\s*o\\.|d\\.\\s*o\\.\\s*o\\.|d\\.\\s*d\\.|k\\.\\s*d\\.|j\\.\\s*t\\.\\s*d\\.|obrt)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QString s = name;
    s.remove(legalForm);
    s = s.trimmed();
    // A name that is only a legal form keeps the whole trimmed name instead of becoming empty.
    return s.isEmpty() ? name.trimmed() : s;
}

QString CompanyData::detailsLine() const
{
    QStringList parts;
    // Empty parts are skipped, so a missing town gives "address, contact" with no double comma.
    for (const QString& p : {address, town, contact})
        if (!p.trimmed().isEmpty()) parts << p.trimmed();
    return parts.join(QStringLiteral(", "));
}

QString CompanyData::registrationLine() const
{
    QStringList parts;
    // Each part gets its label only when it has a value; with neither, the line is empty and the
    // header cell stays blank.
    if (!account.trimmed().isEmpty()) parts << QStringLiteral("Žiro-račun: ") + account.trimmed();
    if (!mbr.trimmed().isEmpty()) parts << QStringLiteral("MBR: ") + mbr.trimmed();
    return parts.join(QStringLiteral(", "));
}

CompanyData CompanyData::fromStore()
{
    auto s = settings::machineStore();
    s->beginGroup(settings::kMainKey);
    auto text = [&](const char* key, const QString& def) {
        const QString k = QLatin1String(key);
        // A missing key gives the default, but a key stored with an empty value stays empty.
        return s->contains(k) ? textValue(s->value(k)) : def;
    };
    CompanyData c;
    c.name = text("Tvrtka", settings::kDefaultCompany);
    c.address = text("TAdresa", settings::kDefaultAddress);
    c.town = text("TSjediste", settings::kDefaultTown);
    c.contact = text("TKontakt", settings::kDefaultContact);
    // Account and registration number have no default; without them the registration line is
    // empty.
    c.account = text("TZiro", QString());
    c.mbr = text("TMBR", QString());
    return c;
}

CompanyData CompanyData::fromForm(const settings::TOptionForm& f)
{
    // The six texts fill CompanyData's members in declaration order, as aggregate initialisation
    // does.
    return {f.TvNaziv->text(), f.TvAdresa->text(), f.Sjediste->text(), f.TVKontakt->text(), f.TvZiro->text(),
            f.TvMBR->text()};
}

// ------------------------------------------------------------------ statement

QStringList ugovorSql()
{
    // The plate is the one registration valid on the contract date that runs longest (of
    // two ending the same day the newer one), so a contract gives one row, and a row without
    // a plate when no registration covers its date.
    QStringList sql = {
        QStringLiteral("select"),
        QStringLiteral(" korisnici.naziv_korisnika,"),
        QStringLiteral(" korisnici.mbr,"),
        QStringLiteral("KORISNICI.ADRESA,"),
        QStringLiteral(" korisnici.br_vozacke,"),
        QStringLiteral(" korisnici.tel_fax_mob,"),
        QStringLiteral(" vozila.marka,"),
        QStringLiteral(" vozila.tip,")};
    // The alias is appended to the plate statement's last string so it follows its final
    // expression; its comma continues the select list.
    QStringList plate = db::contractPlateSql();
    plate.last().append(QStringLiteral(" as regoznaka,"));
    return sql << plate << QStringList{
        QStringLiteral(" vozila.motor,"),
        QStringLiteral(" vozila.boja, "),
        QStringLiteral(" boje.naziv_boje,"),
        QStringLiteral(" ugovori.*"),
        QStringLiteral("from ugovori"),
        QStringLiteral("inner join vozila on vozila.idvozila=ugovori.idvozila"),
        QStringLiteral("left outer join boje on boje.boja=vozila.boja"),
        QStringLiteral("inner join korisnici on korisnici.idkorisnika=ugovori.idkorisnika"),
        QStringLiteral("where ugovori.idugovora= :idugovora"),
    };
}

// ------------------------------------------------------------------ the report

const QString QRUgovor::Title = QStringLiteral("Ugovor za najam vozila");

QStringList QRUgovor::boxLines(const QString& text)
{
    QFont f(kBoxFace);
    f.setPixelSize(kBoxFontPx);
    QString t = text;
    // Windows and old Mac line ends both become "\n", so each paragraph is split only once.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);   // a closing line break opens no line
    QStringList lines;
    // An empty text gives no lines, and every damage cell prints blank.
    if (t.isEmpty()) return lines;
    for (const QString& paragraph : t.split(QLatin1Char('\n'))) {
        // An empty paragraph stays an empty line, so a blank line in the box takes a cell of the
        // grid.
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, f);
        QTextOption option;
        // A word longer than the width is broken anywhere instead of running past the box.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(kBoxWidthPx);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // the blank at a wrap stays behind, as the box shows it
            while (line.textStart() + line.textLength() < paragraph.size() && piece.endsWith(QLatin1Char(' ')))
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
    }
    return lines;
}

// Joins the address's lines with commas, e.g. "Ulica 1,\r\nZagreb" gives "Ulica 1, Zagreb".
QString QRUgovor::addressText(const QString& address)
{
    QStringList lines;
    for (QString line : QString(address).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'))) {
        // simplified also collapses the blanks inside a line to single ones.
        line = line.simplified();
        while (line.endsWith(QLatin1Char(','))) line = line.chopped(1).trimmed();   // no ",," where a line ended with one
        if (!line.isEmpty()) lines << line;
    }
    return lines.join(QStringLiteral(", "));
}

QString QRUgovor::periodText(const Value& from, const Value& to)
{
    // Without both moments the cell stays empty; otherwise e.g. "1.6.24. 10:00-3.6.24" when the
    // return is at midnight.
    if (from.isNull() || to.isNull()) return QString();
    return momentText(from.toDateTime()) + QLatin1Char('-') + momentText(to.toDateTime());
}

QString QRUgovor::hoursText(const Value& from, const Value& to)
{
    if (from.isNull() || to.isNull()) return QString();
    // The blanks around the number keep it clear of the right-aligned cell's border.
    return QStringLiteral(" SATI: ") + QString::number(wholeHours(from.toDateTime(), to.toDateTime())) +
           QStringLiteral("  ");
}

// The framed line the renter signs on, centred across the width.
static void signatureBox(Sheet& s, double top, const QString& agree)
{
    // The box is the text's width plus the padding and 2 mm, at most the print width, e.g. a 50 mm
    // text gives 52.8 mm placed at (200 − 52.8)/2 = 73.6 mm.
    const double agreeWidth = std::min(kPrintWidth, s.widthOf(agree, heading().size(6)) + 2 * kPadX + 2.0);
    s.text((kPrintWidth - agreeWidth) / 2, top, agreeWidth, 3.4, agree, heading().size(6));
}

// The rental conditions in the page footer. The usual ones keep their lines, sizes and
// colours in every language; the agency's own are one plain text, as large as fits. True when
// they do not fit: the footer then says they stand on page two, above the signature line.
static bool drawConditions(Sheet& s, const QString& language, const QString& conditions)
{
    const ContractLanguage& l = contractLanguage(language);
    const bool croatian = language == kCroatian;
    // The usual conditions are six lines of the language's list; value() gives an empty line for
    // any the list lacks.
    if (isDefaultConditions(language, conditions)) {
        const QStringList& c = l.conditions;
        // another language's lines may be longer: they shrink to the room the Croatian ones take
        s.paragraph(0, 1.5, kPrintWidth, c.value(0), heading().size(8), croatian ? 0 : 7.3);
        s.text(0, 8.8, kPrintWidth, 4.0, c.value(1), heading().size(8).sans().in(kBlue).open());
        signatureBox(s, 13.7, c.value(2));
        s.text(0, 19.0, kPrintWidth, 3.0, c.value(3), heading().size(6).open());
        s.text(0, 22.3, kPrintWidth, 4.0, c.value(4), heading().size(8).sans().in(kBlue).open());
        // Outside Croatian the red closing text shrinks into what is left of the footer, 41.9 −
        // 28.2 − 0.3 = 13.4 mm.
        s.paragraph(0, 28.2, kPrintWidth, c.value(5), heading().size(6).in(kRed), croatian ? 0 : kFooterHeight - 28.2 - 0.3);
        return false;
    }
    const QString text = conditions.trimmed();
    // The agency's text has 41.9 − 1.5 − 0.5 = 39.9 mm.
    const double room = kFooterHeight - 1.5 - 0.5;
    // Eleven sizes, from 8 pt down to 5.5 pt in quarter-point steps; the first whose wrapped
    // height fits is drawn.
    for (double pt = 8.0; pt >= kSmallestConditionsPt; pt -= 0.25) {
        if (s.paragraphHeight(kPrintWidth, text, heading().size(pt)) > room) continue;
        s.paragraph(0, 1.5, kPrintWidth, text, heading().size(pt));
        return false;
    }
    // A text that does not fit even at 5.5 pt is replaced by the language's notice that it stands
    // overleaf, with the signature line below it.
    s.paragraph(0, 1.5, kPrintWidth, l.conditionsOverleaf, heading().size(8), 10.0);
    signatureBox(s, 13.7, l.conditions.value(2));
    return true;
}

void QRUgovor::print(QPrinter& printer, db::Dataset& row, const CompanyData& company, const ContractText& text)
{
    QPainter p;
    // The message names the output file when there is one, so a PDF that cannot be written reads
    // differently from a printer that fails to start.
    if (!p.begin(&printer))
        throw db::DbError(printer.outputFileName().isEmpty()
                              ? QStringLiteral("Ispis ugovora nije moguće započeti.")
                              : QStringLiteral("Datoteka %1 se ne može zapisati.").arg(printer.outputFileName()));
    // paint reports whether the conditions need their own page; only then does a second page
    // follow.
    if (paint(p, printer.resolution(), row, company, text)) {
        printer.newPage();
        paintConditions(p, printer.resolution(), row, text);
    }
    p.end();
}

bool QRUgovor::paint(QPainter& p, double dpi, db::Dataset& ds, const CompanyData& company, const ContractText& text)
{
    Sheet s(p, dpi);
    const QString language = languageCode(text.language);
    s.speak(language, text.placed, 1);
    // Without an open row the header and footer still print, but the whole detail band is left
    // out.
    const bool hasRow = ds.isActive() && !ds.isEmpty();
    // Display text of a column, or empty when there is no row.
    auto v = [&](const char* name) { return hasRow ? shown(ds, name) : QString(); };

    // ---------------------------------------------------------------- page header
    s.band(kMarginTop);
    s.text(1.1, 0, 79.6 - 1.1, 5.6, company.name, heading().size(12).left().open());
    s.label(79.6, 0, 40.6, 5.6, QStringLiteral("žig tvrtke iznajmljivača"), heading().size(12).open().in(kGrey));
    s.label(153.5, 0, 39.7, 5.6, QStringLiteral("Ugovor o najmu vozila"), heading().size(12).in(kRed));
    // One frame around both cells, 6.3 + 23.3 = 29.6 mm wide, since the label and the number are
    // unframed; the label's 6.4 mm overlaps the number's start by 0.1 mm.
    s.frame(0, 6.4, 6.3 + 23.3, 5.6);   // " br." and the number in one box
    s.label(0, 6.4, 6.4, 5.6, QStringLiteral(" br."), heading().size(12).left().open());
    s.text(6.3, 6.4, 23.3, 5.6, v("BROJ_UGOVORA"), heading().size(12).left().open());
    s.text(0, 14.3, 193.6, 5.3, company.detailsLine(), heading().size(12).slanted().open());
    s.text(33.7, 19.6, 132.5, 3.0, company.registrationLine(), value().size(6).open());

    // ---------------------------------------------------------------- detail
    if (hasRow) {
        s.band(kDetailTop);

        // vehicle (the plate's cell takes the heading's width, so that the lines meet)
        s.labels(1.0, 5.3, {{46.3, QStringLiteral("REG OZNAKA VOZILA"), heading().left()},
                            {35.1, QStringLiteral("MARKA"), heading().left()},
                            {35.4, QStringLiteral("TIP"), heading().left()},
                            {35.1, QStringLiteral("BOJA"), heading().left()},
                            {46.0, QStringLiteral("MOTOR"), heading().left()}});
        // The value cells use the same widths as the headings above, together 197.9 mm, so the
        // grid lines meet.
        s.row(6.3, 5.3, {{46.3, v("REGOZNAKA"), value().left()},
                         {35.1, v("MARKA"), value().left()},
                         {35.4, v("TIP"), value().left()},
                         {35.1, v("NAZIV_BOJE"), value().left()},
                         {46.0, v("MOTOR"), value().left()}});

        // prices
        const double w[] = {27.1, 23.8, 27.1, 27.1, 37.7, 24.8, 30.1};
        // The seven widths add up to 197.7 mm; each label row and value row of the grid uses the
        // same column widths.
        s.labels(14.6, 5.2, {{w[0], QStringLiteral("CIJENA/DAN"), heading()},
                             {w[1], QStringLiteral("CDW"), heading()},
                             {w[2], QStringLiteral("KOLIČINA"), heading()},
                             {w[3], QStringLiteral("UKUPNO"), heading()},
                             {w[4], QStringLiteral("RABAT"), heading()},
                             {w[5], QStringLiteral("UKUPNO"), heading()},
                             {w[6], QStringLiteral("OST. USLUGE"), heading()}});
        s.row(19.8, 5.3, {{w[0], v("CIJENA"), value()},
                          {w[1], v("CDW"), value()},
                          {w[2], v("KOL_DANA"), value()},
                          {w[3], v("UKUPNO1"), value()},
                          {w[4], v("RABAT_IZNOS"), value()},
                          {w[5], v("UKUPNO2"), value()},
                          {w[6], v("OSTALE_USLUGE"), value()}});
        s.labels(25.1, 4.7, {{w[0], QStringLiteral("UKUPNO"), heading()},
                             {w[1], QStringLiteral("PDV 22%"), heading()},
                             {w[2], QStringLiteral("SVEUKUPNO"), heading()},
                             {w[3], QStringLiteral("VALUTA"), heading()},
                             {w[4], QStringLiteral("NAČIN PLAĆANJA"), heading()},
                             {w[5], QStringLiteral("BR.AUT"), heading()},
                             {w[6], QStringLiteral("BR.ČEKA"), heading()}});
        s.row(29.8, 5.3, {{w[0], v("UKUPNO3"), value()},
                          {w[1], v("PDV"), value()},
                          {w[2], v("SVEUKUPNO"), value()},
                          {w[3], v("VALUTA"), value()},
                          {w[4], v("NACIN_PLACANJA"), value()},
                          {w[5], v("BR_AUT"), value().size(8)},
                          {w[6], v("BR_CEKA"), value().size(8)}});
        // who approved; the last cell ends with the grid above (the row is given 201.4 mm wide)
        const double pricesRight = 27.1 + 23.8 + 27.1 + 27.1 + 37.7 + 24.8 + 30.1;
        s.labels(36.4, 4.6, {{52.9, QStringLiteral("  NAČIN PLAĆANJA ODOBRIO"), heading().size(8).left()}});
        s.row(36.4, 4.6, {{45.0, v("NACIN_PL_ODOBRIO"), value().size(8).left()}}, 52.9);
        s.labels(36.4, 4.6, {{54.6, QStringLiteral(" KOLIČINU RABATA ODOBRIO"), heading().size(8).left()}}, 52.9 + 45.0);
        // The last cell takes what is left of the price grid: 197.7 − (52.9 + 45.0 + 54.6) = 45.2
        // mm, so it ends where the grid above ends.
        s.row(36.4, 4.6, {{pricesRight - 52.9 - 45.0 - 54.6, v("RABAT_ODOBRIO"), value().size(8).left()}}, 52.9 + 45.0 + 54.6);

        // damage at pick-up and at return: nine lines in a grid of five by two, the tenth
        // cell kept for the signature of whoever looked the vehicle over
        const QString checked = QStringLiteral("PREGLEDAO POTPIS-ZA ");
        const QString signature = checked + company.shortName();
        auto damage = [&](double title, double top, const QString& caption, const char* column) {
            // The caption spans the five columns, 5 × 39.7 = 198.5 mm.
            s.label(0, title, 5 * 39.7, 5.0, caption, heading().open());
            const QStringList lines = hasRow ? boxLines(v(column)) : QStringList();
            for (int k = 0; k < 10; ++k) {
                // k % 5 picks the column and k / 5 the row, e.g. k = 7 gives left 79.4 mm in the
                // second row.
                const double left = (k % 5) * 39.7, rowTop = top + (k / 5) * 5.3;
                // Only the first nine wrapped lines are printed; value() gives empty cells when
                // there are fewer.
                s.text(left, rowTop, 39.7, 5.3, k < 9 ? lines.value(k) : QString(), value());
            }
            // The signature text lies unframed over the tenth cell, at left 158.8 mm in the second
            // row; its translation is found by the fixed prefix, not by the company name after it.
            s.label(4 * 39.7, top + 5.3, 39.7, 5.3, signature, value().size(5).left().open(), checked);
        };
        damage(43.7, 49.3, QStringLiteral("POSTOJEĆA OŠTEĆENJA NA VOZILU-KOD PREUZIMANJA"), "STARA_OSTECENJA");
        damage(60.5, 65.5, QStringLiteral("NOVONASTALA OŠTEĆENJA NA VOZILU-KOD VRAĆANJA"), "NOVA_OSTECENJA");
        s.labels(77.1, 5.6, {{49.3, QStringLiteral("IZNOS N.N.OŠTEĆENJA"), heading()},
                             {50.6, QStringLiteral("NAPLATIO"), heading()},
                             {49.3, QStringLiteral("NAČIN PLAĆANJA"), heading()},
                             {48.9, QStringLiteral("DOSPIJEĆE"), heading()}});
        s.row(82.7, 5.3, {{49.3, v("OSTECENJA_IZNOS"), value()},
                          {50.6, v("NAPLATIO_OSTECENJA"), value()},
                          {49.3, v("NACIN_PLACANJA_OST"), value()},
                          {48.9, v("VALUTA_OSTECENJA"), value()}});

        // equipment
        s.label(0, 90.0, kGridWidth, 5.0, QStringLiteral("POPIS OPREMA U VOZILU-OSNOVNA+DODATNA"), heading().open());
        const std::pair<const char*, const char*> equipment[] = {
            {" PRVA POMOĆ  ", "PRVA_POMOC_DN"}, {"TROKUT   ", "TROKUT_DN"}, {"REZ. GUMA   ", "REZ_GUMA_DN"},
            {"ŽARULJE  ", "ZARULJE_DN"}, {"UŽE ZA ŠLEP  ", "SLEP_UZE"}};
        // The equipment names form one label group so they all share one size; the tick boxes
        // beside them are drawn straight away.
        std::vector<Sheet::LabelCell> items;
        for (int k = 0; k < 5; ++k) {
            const double left = k * 39.7;
            items.push_back({left, 95.9, 30.1, 4.8, QString::fromUtf8(equipment[k].first), value().right().open(), {}});
            // Only the exact text "DA" ticks a box; any other value, or no row, leaves it blank.
            const bool yes = hasRow && ds.field(QLatin1String(equipment[k].second)).asString() == QLatin1String("DA");
            s.text(left + 30.1, 95.9, 9.6, 4.8, yes ? QStringLiteral("X") : QStringLiteral(" "), heading());
        }
        s.labelGroup(items);
        s.label(0, 101.5, kGridWidth, 4.5,
                QStringLiteral("OZNAČITI POLJA PORED NAVEDENOG NAZIVA OPREME TE PREGLEDATI NAKON POVRATA"),
                value().slanted().open());

        // kilometres
        s.labels(106.2, 4.9, {{50.3, QStringLiteral(" STANJE KM-POLAZAK¸"), heading().left()},
                              {50.3, QStringLiteral(" PLANIRANI PRELAZAK"), heading()},
                              {48.6, QStringLiteral(" STANJE KM-POVRATAK"), heading()},
                              {48.9, QStringLiteral(" NAPLATA RAZLIKE"), heading().left()}});
        s.row(111.1, 5.3, {{50.3, v("KM_POLAZAK"), value()},
                           {50.3, v("KM_PLANIRANO"), value()},
                           {48.6, v("KM_DOLAZAK"), value()},
                           {48.9, v("IZNOS_ZAKASNINE"), value()}});

        // route and period
        const Value from = ds.value(QStringLiteral("SATI_OD")), to = ds.value(QStringLiteral("SATI_DO"));
        s.labels(117.1, 5.3, {{100.5, QStringLiteral("PLANIRANA RELACIJA KORIŠTENJA VOZILA"), heading()},
                              {97.6, QStringLiteral(" KORIŠTENJE OD-DO,SATI"), heading()}});
        // 67.5 + 30.1 = 97.6 mm, the width of the period heading above.
        s.row(122.4, 5.3, {{100.5, v("RELACIJA"), value()},
                           {67.5, periodText(from, to), value()},
                           {30.1, hoursText(from, to), value().right()}});

        // driver
        s.label(0, 129.3, kGridWidth, 5.0, QStringLiteral("PRETHODNO NAVEDENIM VOZILOM MOŽE UPRAVLJATI  "),
                heading().open().in(kRed));
        s.labels(134.3, 5.3, {{39.7, QStringLiteral("PREZIME, IME"), heading()},
                              {48.9, QStringLiteral("ADRESA"), heading()},
                              {30.8, QStringLiteral("JMBG"), heading()},
                              {39.4, QStringLiteral("BR.VOZAČKE"), heading()},
                              {39.4, QStringLiteral("KONTAKT.BR"), heading()}});
        s.row(139.6, 5.3, {{39.7, v("NAZIV_KORISNIKA"), value()},
                           {48.9, addressText(v("ADRESA")), value()},
                           {30.8, v("MBR"), value()},
                           {39.4, v("BR_VOZACKE"), value()},
                           {39.4, v("TEL_FAX_MOB"), value()}});

        // deposit (both values on one line, so that the grid closes)
        s.labels(145.9, 5.2, {{58.2, QStringLiteral("IZNOS POLOGA ZA VOZILO"), heading()},
                              {43.0, QStringLiteral("OBLIK PLAĆANJA"), heading()}});
        s.row(151.1, 5.3, {{58.2, v("IZNOS_POLOGA"), value()}, {43.0, v("OBLIK_PLACANJA_POLOGA"), value()}});

        // payment summary
        s.label(0, 157.4, 108.8, 5.0, QStringLiteral("Sveukupno za plaćanje"), heading().left().open());
        // The number of days appears only beside the rental and the grand total; other rows get a
        // count cell with blanks alone.
        const QString days = v("KOL_DANA");
        const std::tuple<const char*, const char*, QString> summary[] = {
            {" Rezervacija", "REZERVACIJA_IZNOS", QString()}, {" Najam vozila", "NAJAM_IZNOS", days},
            {" CDW", "UKUPNO_CDW", QString()},                {" Dostava", "DOSTAVA_IZNOS", QString()},
            {" Pranje vozila", "PRANJE_IZNOS", QString()},    {" Gorivo", "GORIVO_IZNOS", QString()},
            {" Oštećenja", "OSTECENJA_IZNOS", QString()},     {" Kašnjenje", "KASNJENJE", QString()},
            {" Sveukupno za plaćanje", "SVEUKUPNO", days}};
        double top = 162.4;
        std::vector<Sheet::LabelCell> names, dana;
        for (const auto& [label, column, count] : summary) {
            const QString amount = v(column);
            names.push_back({0, top, 46.6, 5.6, QString::fromUtf8(label), heading().left(), {}});
            // An empty amount stays empty; a present one gets two blanks to keep it off the right
            // border.
            s.row(top, 5.6, {{27.8, amount.isEmpty() ? QString() : amount + QStringLiteral("  "), value().right()}}, 46.6);
            dana.push_back({46.6 + 27.8, top, 14.9, 5.6, QStringLiteral(" Dana"), heading(), {}});
            s.row(top, 5.6, {{19.5, count + QStringLiteral("  "), value().right()}}, 46.6 + 27.8 + 14.9);
            top += 5.6;
        }
        // Names and the "Dana" cells form separate groups, so each column is sized on its own.
        s.labelGroup(names);
        s.labelGroup(dana);
    }

    // ---------------------------------------------------------------- page footer
    s.band(kFooterTop);
    // The footer is drawn with or without a row, and its result tells print whether a conditions
    // page follows.
    return drawConditions(s, language, text.conditions);
}

void QRUgovor::paintConditions(QPainter& p, double dpi, db::Dataset& ds, const ContractText& text)
{
    Sheet s(p, dpi);
    const QString language = languageCode(text.language);
    s.speak(language, text.placed, 2);
    const bool hasRow = ds.isActive() && !ds.isEmpty();
    // This page has no header band: the title and the contract's number stand at the top margin.
    s.band(kMarginTop);
    s.label(0, 0, kPrintWidth, 8.0, QStringLiteral("UVJETI NAJMA"), heading().size(14).open());
    s.label(0, 9.0, 6.4, 5.6, QStringLiteral(" br."), heading().size(12).left().open());
    s.text(6.3, 9.0, 60.0, 5.6, hasRow ? shown(ds, "BROJ_UGOVORA") : QString(), heading().size(12).left().open());
    // the text down to the signature at the foot of the page, smaller when it is long
    const double top = 18.0, bottom = kPaperHeight - kMarginTop - kMarginBottom - 12.0;
    s.paragraph(0, top, kPrintWidth, text.conditions.trimmed(), value().size(10), bottom - top, Qt::AlignLeft);
    // The signature sits 4 mm below the text's room, 283 mm from the paper's top, ending 3.4 mm
    // lower, inside the bottom margin.
    signatureBox(s, bottom + 4.0, contractLanguage(language).conditions.value(2));
}

// ------------------------------------------------------------------ the form

static db::TDataModule1& runningModule()
{
    db::TDataModule1* dm = db::DataModule1();
    // Without the data module there is nothing to read the contract from, so the form is not
    // built.
    if (!dm) throw db::DbError(QStringLiteral("Podatkovni modul nije stvoren."));
    return *dm;
}

// Delegates to the main constructor, which binds the query to the running module's connection.
TFUgovoriIsis::TFUgovoriIsis(QWidget* parent) : TFUgovoriIsis(runningModule(), parent) {}

TFUgovoriIsis::TFUgovoriIsis(db::TDataModule1& dm, QWidget* parent)
    : QWidget(parent, Qt::Window), IBQueryUgovor(&dm.DB, &dm.Read)
{
    setObjectName(QStringLiteral("FUgovoriIsis"));
    setWindowTitle(QStringLiteral("Ispis ugovora"));
    IBQueryUgovor.setObjectName(QStringLiteral("IBQueryUgovor"));
    IBQueryUgovor.sql() = ugovorSql();
    // Each money and kilometre column gets its display pattern, and the four totals are added as
    // calculated numeric fields, all before the query is opened.
    for (const char* name : kAmounts) IBQueryUgovor.define(QLatin1String(name)).setDisplayFormat(kAmountFormat);
    for (const char* name : kKilometres) IBQueryUgovor.define(QLatin1String(name)).setDisplayFormat(kKmFormat);
    for (const char* name : kTotals)
        IBQueryUgovor.addCalculated(QLatin1String(name), db::FieldType::Numeric).setDisplayFormat(kAmountFormat);
    // The dataset calls this hook to fill the calculated fields of the current row.
    IBQueryUgovor.onCalcFields = [this](db::Dataset& ds) { IBQueryUgovorCalcFields(ds); };
}

TFUgovoriIsis::~TFUgovoriIsis() = default;

void TFUgovoriIsis::IBQueryUgovorCalcFields(db::Dataset& ds)
{
    // The four calculated totals take their values from displayTotals for the row the dataset
    // stands on.
    const DisplayTotals t = displayTotals(ds);
    ds.setValue(QStringLiteral("UKUPNO1"), t.ukupno1);
    ds.setValue(QStringLiteral("UKUPNO2"), t.ukupno2);
    ds.setValue(QStringLiteral("OSTALE_USLUGE"), t.ostaleUsluge);
    ds.setValue(QStringLiteral("UKUPNO3"), t.ukupno3);
}

void TFUgovoriIsis::openContract(int idugovora)
{
    // Closing first makes open run the statement again with the new contract's id.
    IBQueryUgovor.close();
    IBQueryUgovor.setParam(QStringLiteral("idugovora"), idugovora);
    IBQueryUgovor.open();
}

CompanyData TFUgovoriIsis::company() const
{
    // While the option form is open its fields are used, otherwise the values stored on this
    // machine.
    return OptionForm ? CompanyData::fromForm(*OptionForm) : CompanyData::fromStore();
}

QString TFUgovoriIsis::printerName() const
{
    QString name;
    if (OptionForm) {
        // Index −1 means no printer is chosen in the list, and the name stays empty.
        if (OptionForm->EVPrinter->currentIndex() >= 0) name = OptionForm->EVPrinter->currentText();
    } else {
        auto s = settings::machineStore();
        name = textValue(s->value(settings::kPrintSetupKey + QStringLiteral("/EVPisac")));
    }
    // An empty name, or one no installed printer answers to, gives an empty result, so the
    // printer's default is kept.
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull()) return QString();
    return name;
}

QString TFUgovoriIsis::conditions(const QString& language) const
{
    // The same precedence as company(): the open form's conditions page, else the stored
    // conditions for that language.
    if (OptionForm) return OptionForm->UvjetiNajmaPage->conditions(language);
    auto s = settings::machineStore();
    return settings::TUvjetiNajma::storedConditions(*s, language);
}

ContractText TFUgovoriIsis::contractText()
{
    ContractText t;
    QString own;
    if (IBQueryUgovor.isActive() && !IBQueryUgovor.isEmpty())
        if (const db::Field* f = IBQueryUgovor.findField(QStringLiteral("JEZIK_UGOVORA")))
            own = f->value().toString();
    // A language given by the caller wins over the contract's own JEZIK_UGOVORA column; either
    // passes through languageCode.
    t.language = languageCode(language_.isEmpty() ? own : language_);
    // The conditions are read for the language the page will use, so text and labels agree.
    t.conditions = conditions(t.language);
    return t;
}

void TFUgovoriIsis::printContract(int idugovora, const QString& language)
{
    // language_ stays set after the preview, so a PDF saved from it uses the same language.
    language_ = language;
    openContract(idugovora);
    QPrinter printer(QPrinter::HighResolution);
    const QString name = printerName();
    if (!name.isEmpty()) printer.setPrinterName(name);
    setUpPage(printer);

    QWidget* owner = QApplication::activeWindow();
    // The preview belongs to the active window when there is one, otherwise to this form.
    QPrintPreviewDialog dlg(&printer, owner ? owner : this);
    dlg.setObjectName(QStringLiteral("QRUgovorPreview"));
    dlg.setWindowTitle(QRUgovor::Title);
    const CompanyData data = company();
    // Company data and text are read once and captured by value, so every repaint of the preview
    // draws with the same values.
    const ContractText text = contractText();
    fw::connectGuarded(&dlg, &QPrintPreviewDialog::paintRequested, this,
                       [this, data, text](QPrinter* target) { QRUgovor::print(*target, IBQueryUgovor, data, text); });
    // The save button is added only when the preview has a toolbar to hold it.
    if (auto* bar = dlg.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* save = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Spremi PDF"));
        save->setObjectName(QStringLiteral("BSpremiPdf"));
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(save)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        fw::connectGuarded(save, &QAction::triggered, this, &TFUgovoriIsis::BSpremiPdfClick);
    }
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    // Points at the local dialog only while exec runs, so BSpremiPdfClick can give it the file
    // dialog; reset afterwards, since the dialog ends with this call.
    preview_ = &dlg;
    dlg.exec();
    preview_ = nullptr;
}

void TFUgovoriIsis::BSpremiPdfClick()
{
    QString number = IBQueryUgovor.isActive() && !IBQueryUgovor.isEmpty()
                         ? IBQueryUgovor.field(QStringLiteral("BROJ_UGOVORA")).asString().trimmed()
                         : QString();
    // Characters not allowed in file names become "-", e.g. a number "A/7" gives "Ugovor A-7.pdf".
    number.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    const QString start = QDir::home().filePath(number.isEmpty() ? QStringLiteral("Ugovor.pdf")
                                                                 : QStringLiteral("Ugovor %1.pdf").arg(number));
    QString file = fw::dialogs().saveFile(QStringLiteral("Spremi PDF"), QStringLiteral("PDF dokument|*.pdf"), start,
                                          preview_ ? static_cast<QWidget*>(preview_) : this);
    if (file.isEmpty()) return;
    // ".pdf" is added only when the name has no suffix at all; "ugovor" becomes "ugovor.pdf",
    // "ugovor.txt" stays as typed.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pdf");
    writePdfFile(file);
}

// Writes the PDF without any dialog, with the same language precedence as printContract.
void TFUgovoriIsis::writePdf(int idugovora, const QString& file, const QString& language)
{
    language_ = language;
    openContract(idugovora);
    writePdfFile(file);
}

void TFUgovoriIsis::writePdfFile(const QString& file)
{
    // A separate printer object in PDF format; print throws when the file cannot be opened for
    // writing.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    setUpPage(pdf);
    QRUgovor::print(pdf, IBQueryUgovor, company(), contractText());
}

} // namespace contracts
