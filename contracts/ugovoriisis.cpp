#include "contracts/ugovoriisis.h"
#include "db/schema.h"
#include "contracts/charges.h"
#include "db/datamodule.h"
#include "framework/dialogs.h"
#include "framework/guard.h"
#include "settings/optionform.h"
#include "settings/settingsstore.h"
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
constexpr double kMarginLeft = 5.0, kMarginTop = 6.0, kMarginBottom = 6.0;
constexpr double kPrintWidth = 200.0;
constexpr double kHeaderHeight = 26.5, kFooterHeight = 41.9;
constexpr double kDetailTop = kMarginTop + kHeaderHeight;                       // 32.5
constexpr double kFooterTop = kPaperHeight - kMarginBottom - kFooterHeight;     // 249.1
// The grids of the detail band end here; unframed headings are centred over this width.
constexpr double kGridWidth = 198.1;

constexpr double kPadX = 0.4;     // from a cell's side to its text
constexpr double kPadY = 0.3;     // from a cell's top to the top of its text line
constexpr double kLineWidth = 0.2;
constexpr double kSmallestPt = 4.0;   // a text too wide for its cell shrinks at most to this

const QString kAmountFormat = QStringLiteral("###,###,##0.00");
const QString kKmFormat = QStringLiteral("###,###,##0");

const char* const kAmounts[] = {"CIJENA", "CDW", "RABAT_IZNOS", "PDV", "OSTECENJA_IZNOS", "IZNOS_ZAKASNINE",
                                "IZNOS_POLOGA", "REZERVACIJA_IZNOS", "NAJAM_IZNOS", "UKUPNO_CDW",
                                "DOSTAVA_IZNOS", "PRANJE_IZNOS", "KASNJENJE", "SVEUKUPNO", "GORIVO_IZNOS"};
const char* const kKilometres[] = {"KM_POLAZAK", "KM_PLANIRANO", "KM_DOLAZAK"};
const char* const kTotals[] = {"UKUPNO1", "UKUPNO2", "OSTALE_USLUGE", "UKUPNO3"};

// The application maps Times New Roman, Arial and Tahoma to these.
const QString kSerif = QStringLiteral("Liberation Serif");
const QString kSans = QStringLiteral("Liberation Sans");
const QString kBoxFace = QStringLiteral("DejaVu Sans");
constexpr int kBoxWidthPx = 107;
constexpr int kBoxFontPx = 11;

enum class Face { Serif, Sans };
enum class Align { Left, Center, Right };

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

Look heading() { return Look().strong(); }
Look value() { return Look(); }

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);

struct Cell {
    double width;
    QString text;
    Look look;
};

// Draws in device units; every position is given in millimetres from the current band's
// top-left corner inside the page margins.
class Sheet {
public:
    Sheet(QPainter& p, double dpi) : p_(p), dpi_(dpi) {}

    double mm(double v) const { return v * dpi_ / 25.4; }
    void band(double top) { bandTop_ = top; }

    QRectF box(double left, double top, double width, double height) const
    {
        return QRectF(mm(kMarginLeft + left), mm(bandTop_ + top), mm(width), mm(height));
    }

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
        if (look.frame) frame(left, top, width, height);
        if (s.isEmpty()) return;
        const QRectF r = box(left, top, width, height);
        const double room = r.width() - 2 * mm(kPadX);
        double pt = look.pt;
        QFont f = font(look, pt);
        for (int i = 0; i < 3; ++i) {
            const double advance = QFontMetricsF(f, p_.device()).horizontalAdvance(s);
            if (advance <= room || pt <= kSmallestPt) break;
            pt = std::max(kSmallestPt, pt * room / advance * 0.995);
            f = font(look, pt);
        }
        const QFontMetricsF fm(f, p_.device());
        const double advance = fm.horizontalAdvance(s);
        double x = r.left() + mm(kPadX);
        if (look.align == Align::Right) x = r.right() - mm(kPadX) - advance;
        else if (look.align == Align::Center) x = r.left() + (r.width() - advance) / 2;
        // a shrunk line keeps the middle of the line it stands for
        const QFontMetricsF full(font(look, look.pt), p_.device());
        const double lineTop = r.top() + mm(kPadY) + (full.ascent() + full.descent() - fm.ascent() - fm.descent()) / 2;
        p_.save();
        p_.setFont(f);
        p_.setPen(look.color);
        p_.drawText(QPointF(x, lineTop + fm.ascent()), s);
        p_.restore();
    }

    // Cells side by side from `left`, one row of a grid.
    void row(double top, double height, std::initializer_list<Cell> cells, double left = 0)
    {
        for (const Cell& c : cells) {
            text(left, top, c.width, height, c.text, c.look);
            left += c.width;
        }
    }

    // A paragraph wrapped at word boundaries to `width`, each line centred; unframed.
    void paragraph(double left, double top, double width, const QString& s, const Look& look)
    {
        const QFont f = font(look, look.pt);
        const QRectF r = box(left, top, width, 100);
        p_.save();
        p_.setFont(f);
        p_.setPen(look.color);
        p_.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, s);
        p_.restore();
    }

    // Width of a text in millimetres.
    double widthOf(const QString& s, const Look& look) const
    {
        return QFontMetricsF(font(look, look.pt), p_.device()).horizontalAdvance(s) * 25.4 / dpi_;
    }

private:
    QPainter& p_;
    double dpi_;
    double bandTop_ = 0;
};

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
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    f.remove(QRegularExpression(QStringLiteral("\\s*\\(?\\bt+\\b\\)?")));
    return f.trimmed();
}

QString momentText(const QDateTime& m)
{
    QString s = QLocale().toString(m.date(), QLocale::ShortFormat);
    if (m.time() != QTime(0, 0)) s += QLatin1Char(' ') + QLocale().toString(m.time(), wallClockTimeFormat());
    return s;
}

void setUpPage(QPrinter& printer)
{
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
    static const QRegularExpression legalForm(
        QStringLiteral("[\\s,]*(j\\.\\s*d\\.\\s*o\\.\\s*o\\.|d\\.\\s*o\\.\\s*o\\.|d\\.\\s*d\\.|k\\.\\s*d\\.|j\\.\\s*t\\.\\s*d\\.|obrt)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QString s = name;
    s.remove(legalForm);
    s = s.trimmed();
    return s.isEmpty() ? name.trimmed() : s;
}

QString CompanyData::detailsLine() const
{
    QStringList parts;
    for (const QString& p : {address, town, contact})
        if (!p.trimmed().isEmpty()) parts << p.trimmed();
    return parts.join(QStringLiteral(", "));
}

QString CompanyData::registrationLine() const
{
    QStringList parts;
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
        return s->contains(k) ? textValue(s->value(k)) : def;
    };
    CompanyData c;
    c.name = text("Tvrtka", settings::kDefaultCompany);
    c.address = text("TAdresa", settings::kDefaultAddress);
    c.town = text("TSjediste", settings::kDefaultTown);
    c.contact = text("TKontakt", settings::kDefaultContact);
    c.account = text("TZiro", QString());
    c.mbr = text("TMBR", QString());
    return c;
}

CompanyData CompanyData::fromForm(const settings::TOptionForm& f)
{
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
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);   // a closing line break opens no line
    QStringList lines;
    if (t.isEmpty()) return lines;
    for (const QString& paragraph : t.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, f);
        QTextOption option;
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

QString QRUgovor::addressText(const QString& address)
{
    QStringList lines;
    for (QString line : QString(address).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'))) {
        line = line.simplified();
        while (line.endsWith(QLatin1Char(','))) line = line.chopped(1).trimmed();   // no ",," where a line ended with one
        if (!line.isEmpty()) lines << line;
    }
    return lines.join(QStringLiteral(", "));
}

QString QRUgovor::periodText(const Value& from, const Value& to)
{
    if (from.isNull() || to.isNull()) return QString();
    return momentText(from.toDateTime()) + QLatin1Char('-') + momentText(to.toDateTime());
}

QString QRUgovor::hoursText(const Value& from, const Value& to)
{
    if (from.isNull() || to.isNull()) return QString();
    return QStringLiteral(" SATI: ") + QString::number(wholeHours(from.toDateTime(), to.toDateTime())) +
           QStringLiteral("  ");
}

void QRUgovor::print(QPrinter& printer, db::Dataset& row, const CompanyData& company)
{
    QPainter p;
    if (!p.begin(&printer))
        throw db::DbError(printer.outputFileName().isEmpty()
                              ? QStringLiteral("Ispis ugovora nije moguće započeti.")
                              : QStringLiteral("Datoteka %1 se ne može zapisati.").arg(printer.outputFileName()));
    paint(p, printer.resolution(), row, company);
    p.end();
}

void QRUgovor::paint(QPainter& p, double dpi, db::Dataset& ds, const CompanyData& company)
{
    Sheet s(p, dpi);
    const bool hasRow = ds.isActive() && !ds.isEmpty();
    auto v = [&](const char* name) { return hasRow ? shown(ds, name) : QString(); };

    // ---------------------------------------------------------------- page header
    s.band(kMarginTop);
    s.text(1.1, 0, 79.6 - 1.1, 5.6, company.name, heading().size(12).left().open());
    s.text(79.6, 0, 40.6, 5.6, QStringLiteral("žig tvrtke iznajmljivača"), heading().size(12).open().in(kGrey));
    s.text(153.5, 0, 39.7, 5.6, QStringLiteral("Ugovor o najmu vozila"), heading().size(12).in(kRed));
    s.frame(0, 6.4, 6.3 + 23.3, 5.6);   // " br." and the number in one box
    s.text(0, 6.4, 6.4, 5.6, QStringLiteral(" br."), heading().size(12).left().open());
    s.text(6.3, 6.4, 23.3, 5.6, v("BROJ_UGOVORA"), heading().size(12).left().open());
    s.text(0, 14.3, 193.6, 5.3, company.detailsLine(), heading().size(12).slanted().open());
    s.text(33.7, 19.6, 132.5, 3.0, company.registrationLine(), value().size(6).open());

    // ---------------------------------------------------------------- detail
    if (hasRow) {
        s.band(kDetailTop);

        // vehicle (the plate's cell takes the heading's width, so that the lines meet)
        s.row(1.0, 5.3, {{46.3, QStringLiteral("REG OZNAKA VOZILA"), heading().left()},
                         {35.1, QStringLiteral("MARKA"), heading().left()},
                         {35.4, QStringLiteral("TIP"), heading().left()},
                         {35.1, QStringLiteral("BOJA"), heading().left()},
                         {46.0, QStringLiteral("MOTOR"), heading().left()}});
        s.row(6.3, 5.3, {{46.3, v("REGOZNAKA"), value().left()},
                         {35.1, v("MARKA"), value().left()},
                         {35.4, v("TIP"), value().left()},
                         {35.1, v("NAZIV_BOJE"), value().left()},
                         {46.0, v("MOTOR"), value().left()}});

        // prices
        const double w[] = {27.1, 23.8, 27.1, 27.1, 37.7, 24.8, 30.1};
        s.row(14.6, 5.2, {{w[0], QStringLiteral("CIJENA/DAN"), heading()},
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
        s.row(25.1, 4.7, {{w[0], QStringLiteral("UKUPNO"), heading()},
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
        s.row(36.4, 4.6, {{52.9, QStringLiteral("  NAČIN PLAĆANJA ODOBRIO"), heading().size(8).left()},
                          {45.0, v("NACIN_PL_ODOBRIO"), value().size(8).left()},
                          {54.6, QStringLiteral(" KOLIČINU RABATA ODOBRIO"), heading().size(8).left()},
                          {pricesRight - 52.9 - 45.0 - 54.6, v("RABAT_ODOBRIO"), value().size(8).left()}});

        // damage at pick-up and at return: nine lines in a grid of five by two, the tenth
        // cell kept for the signature of whoever looked the vehicle over
        const QString signature = QStringLiteral("PREGLEDAO POTPIS-ZA ") + company.shortName();
        auto damage = [&](double title, double top, const QString& caption, const char* column) {
            s.text(0, title, 5 * 39.7, 5.0, caption, heading().open());
            const QStringList lines = hasRow ? boxLines(v(column)) : QStringList();
            for (int k = 0; k < 10; ++k) {
                const double left = (k % 5) * 39.7, rowTop = top + (k / 5) * 5.3;
                s.text(left, rowTop, 39.7, 5.3, k < 9 ? lines.value(k) : QString(), value());
            }
            s.text(4 * 39.7, top + 5.3, 39.7, 5.3, signature, value().size(5).left().open());
        };
        damage(43.7, 49.3, QStringLiteral("POSTOJEĆA OŠTEĆENJA NA VOZILU-KOD PREUZIMANJA"), "STARA_OSTECENJA");
        damage(60.5, 65.5, QStringLiteral("NOVONASTALA OŠTEĆENJA NA VOZILU-KOD VRAĆANJA"), "NOVA_OSTECENJA");
        s.row(77.1, 5.6, {{49.3, QStringLiteral("IZNOS N.N.OŠTEĆENJA"), heading()},
                          {50.6, QStringLiteral("NAPLATIO"), heading()},
                          {49.3, QStringLiteral("NAČIN PLAĆANJA"), heading()},
                          {48.9, QStringLiteral("DOSPIJEĆE"), heading()}});
        s.row(82.7, 5.3, {{49.3, v("OSTECENJA_IZNOS"), value()},
                          {50.6, v("NAPLATIO_OSTECENJA"), value()},
                          {49.3, v("NACIN_PLACANJA_OST"), value()},
                          {48.9, v("VALUTA_OSTECENJA"), value()}});

        // equipment
        s.text(0, 90.0, kGridWidth, 5.0, QStringLiteral("POPIS OPREMA U VOZILU-OSNOVNA+DODATNA"), heading().open());
        const std::pair<const char*, const char*> equipment[] = {
            {" PRVA POMOĆ  ", "PRVA_POMOC_DN"}, {"TROKUT   ", "TROKUT_DN"}, {"REZ. GUMA   ", "REZ_GUMA_DN"},
            {"ŽARULJE  ", "ZARULJE_DN"}, {"UŽE ZA ŠLEP  ", "SLEP_UZE"}};
        for (int k = 0; k < 5; ++k) {
            const double left = k * 39.7;
            s.text(left, 95.9, 30.1, 4.8, QString::fromUtf8(equipment[k].first), value().right().open());
            const bool yes = hasRow && ds.field(QLatin1String(equipment[k].second)).asString() == QLatin1String("DA");
            s.text(left + 30.1, 95.9, 9.6, 4.8, yes ? QStringLiteral("X") : QStringLiteral(" "), heading());
        }
        s.text(0, 101.5, kGridWidth, 4.5,
               QStringLiteral("OZNAČITI POLJA PORED NAVEDENOG NAZIVA OPREME TE PREGLEDATI NAKON POVRATA"),
               value().slanted().open());

        // kilometres
        s.row(106.2, 4.9, {{50.3, QStringLiteral(" STANJE KM-POLAZAK¸"), heading().left()},
                           {50.3, QStringLiteral(" PLANIRANI PRELAZAK"), heading()},
                           {48.6, QStringLiteral(" STANJE KM-POVRATAK"), heading()},
                           {48.9, QStringLiteral(" NAPLATA RAZLIKE"), heading().left()}});
        s.row(111.1, 5.3, {{50.3, v("KM_POLAZAK"), value()},
                           {50.3, v("KM_PLANIRANO"), value()},
                           {48.6, v("KM_DOLAZAK"), value()},
                           {48.9, v("IZNOS_ZAKASNINE"), value()}});

        // route and period
        const Value from = ds.value(QStringLiteral("SATI_OD")), to = ds.value(QStringLiteral("SATI_DO"));
        s.row(117.1, 5.3, {{100.5, QStringLiteral("PLANIRANA RELACIJA KORIŠTENJA VOZILA"), heading()},
                           {97.6, QStringLiteral(" KORIŠTENJE OD-DO,SATI"), heading()}});
        s.row(122.4, 5.3, {{100.5, v("RELACIJA"), value()},
                           {67.5, periodText(from, to), value()},
                           {30.1, hoursText(from, to), value().right()}});

        // driver
        s.text(0, 129.3, kGridWidth, 5.0, QStringLiteral("PRETHODNO NAVEDENIM VOZILOM MOŽE UPRAVLJATI  "),
               heading().open().in(kRed));
        s.row(134.3, 5.3, {{39.7, QStringLiteral("PREZIME, IME"), heading()},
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
        s.row(145.9, 5.2, {{58.2, QStringLiteral("IZNOS POLOGA ZA VOZILO"), heading()},
                           {43.0, QStringLiteral("OBLIK PLAĆANJA"), heading()}});
        s.row(151.1, 5.3, {{58.2, v("IZNOS_POLOGA"), value()}, {43.0, v("OBLIK_PLACANJA_POLOGA"), value()}});

        // payment summary
        s.text(0, 157.4, 108.8, 5.0, QStringLiteral("Sveukupno za plaćanje"), heading().left().open());
        const QString days = v("KOL_DANA");
        const std::tuple<const char*, const char*, QString> summary[] = {
            {" Rezervacija", "REZERVACIJA_IZNOS", QString()}, {" Najam vozila", "NAJAM_IZNOS", days},
            {" CDW", "UKUPNO_CDW", QString()},                {" Dostava", "DOSTAVA_IZNOS", QString()},
            {" Pranje vozila", "PRANJE_IZNOS", QString()},    {" Gorivo", "GORIVO_IZNOS", QString()},
            {" Oštećenja", "OSTECENJA_IZNOS", QString()},     {" Kašnjenje", "KASNJENJE", QString()},
            {" Sveukupno za plaćanje", "SVEUKUPNO", days}};
        double top = 162.4;
        for (const auto& [label, column, count] : summary) {
            const QString amount = v(column);
            s.row(top, 5.6, {{46.6, QString::fromUtf8(label), heading().left()},
                             {27.8, amount.isEmpty() ? QString() : amount + QStringLiteral("  "), value().right()},
                             {14.9, QStringLiteral(" Dana"), heading()},
                             {19.5, count + QStringLiteral("  "), value().right()}});
            top += 5.6;
        }
    }

    // ---------------------------------------------------------------- page footer
    s.band(kFooterTop);
    s.paragraph(0, 1.5, kPrintWidth,
                QStringLiteral("U SLUČAJU BILO KAKVIH OŠTEĆENJA NA IZNAJMLJENOM VOZILU –UNAJMLJIVAČ JE DUŽAN "
                               "OBAVIJESTITI NADLEŽNU POLICIJSKU POSTAJU TE TVRTKU IZNAJMLJIVAČA EU-IZVJEŠĆE SE NE PRIZNAJE"),
                heading().size(8));
    s.text(0, 8.8, kPrintWidth, 4.0,
           QStringLiteral("In a case of any damage on vehicle you must call police otherwise you pay for full damage"),
           heading().size(8).sans().in(kBlue).open());
    const QString agree = QStringLiteral(" SUGLASAN SAM SA UVJETIMA KORIŠTENJA NAJMA VOZILA TE SE SA ISTIMA SLAŽEM U "
                                         "POTPUNOSTI POTPIS UNAJMLJIVAČA  ") +
                          QString(29, QLatin1Char('_')) + QLatin1Char(' ');
    const double agreeWidth = std::min(kPrintWidth, s.widthOf(agree, heading().size(6)) + 2 * kPadX + 2.0);
    s.text((kPrintWidth - agreeWidth) / 2, 13.7, agreeWidth, 3.4, agree, heading().size(6));
    s.text(0, 19.0, kPrintWidth, 3.0, QStringLiteral("CJENIK I UVJETI NAJMA SU SASTAVNI DIO UGOVORA"),
           heading().size(6).open());
    s.text(0, 22.3, kPrintWidth, 4.0, QStringLiteral("obavezno pregledati vozilo i opremu.- check the vehicle and equipment"),
           heading().size(8).sans().in(kBlue).open());
    s.paragraph(0, 28.2, kPrintWidth,
                QStringLiteral("U SLUČAJU UPRAVLJANJA VOZILOM DUŽE OD NAVEDENOG DATUMA BEZ SUGLASNOSTI TVRTKE "
                               "IZNAJMLJIVAČA ILI PRELASKA VEĆEG BROJA KM.OD NAJAVLJENIH TE IZVAN NAVEDENIH "
                               "RELACIJA-VOZILO SE SMATRA OTUĐENIM"),
                heading().size(6).in(kRed));
}

// ------------------------------------------------------------------ the form

static db::TDataModule1& runningModule()
{
    db::TDataModule1* dm = db::DataModule1();
    if (!dm) throw db::DbError(QStringLiteral("Podatkovni modul nije stvoren."));
    return *dm;
}

TFUgovoriIsis::TFUgovoriIsis(QWidget* parent) : TFUgovoriIsis(runningModule(), parent) {}

TFUgovoriIsis::TFUgovoriIsis(db::TDataModule1& dm, QWidget* parent)
    : QWidget(parent, Qt::Window), IBQueryUgovor(&dm.DB, &dm.Read)
{
    setObjectName(QStringLiteral("FUgovoriIsis"));
    setWindowTitle(QStringLiteral("Ispis ugovora"));
    IBQueryUgovor.setObjectName(QStringLiteral("IBQueryUgovor"));
    IBQueryUgovor.sql() = ugovorSql();
    for (const char* name : kAmounts) IBQueryUgovor.define(QLatin1String(name)).setDisplayFormat(kAmountFormat);
    for (const char* name : kKilometres) IBQueryUgovor.define(QLatin1String(name)).setDisplayFormat(kKmFormat);
    for (const char* name : kTotals)
        IBQueryUgovor.addCalculated(QLatin1String(name), db::FieldType::Numeric).setDisplayFormat(kAmountFormat);
    IBQueryUgovor.onCalcFields = [this](db::Dataset& ds) { IBQueryUgovorCalcFields(ds); };
}

TFUgovoriIsis::~TFUgovoriIsis() = default;

void TFUgovoriIsis::IBQueryUgovorCalcFields(db::Dataset& ds)
{
    const DisplayTotals t = displayTotals(ds);
    ds.setValue(QStringLiteral("UKUPNO1"), t.ukupno1);
    ds.setValue(QStringLiteral("UKUPNO2"), t.ukupno2);
    ds.setValue(QStringLiteral("OSTALE_USLUGE"), t.ostaleUsluge);
    ds.setValue(QStringLiteral("UKUPNO3"), t.ukupno3);
}

void TFUgovoriIsis::openContract(int idugovora)
{
    IBQueryUgovor.close();
    IBQueryUgovor.setParam(QStringLiteral("idugovora"), idugovora);
    IBQueryUgovor.open();
}

CompanyData TFUgovoriIsis::company() const
{
    return OptionForm ? CompanyData::fromForm(*OptionForm) : CompanyData::fromStore();
}

QString TFUgovoriIsis::printerName() const
{
    QString name;
    if (OptionForm) {
        if (OptionForm->EVPrinter->currentIndex() >= 0) name = OptionForm->EVPrinter->currentText();
    } else {
        auto s = settings::machineStore();
        name = textValue(s->value(settings::kPrintSetupKey + QStringLiteral("/EVPisac")));
    }
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull()) return QString();
    return name;
}

void TFUgovoriIsis::printContract(int idugovora)
{
    openContract(idugovora);
    QPrinter printer(QPrinter::HighResolution);
    const QString name = printerName();
    if (!name.isEmpty()) printer.setPrinterName(name);
    setUpPage(printer);

    QWidget* owner = QApplication::activeWindow();
    QPrintPreviewDialog dlg(&printer, owner ? owner : this);
    dlg.setObjectName(QStringLiteral("QRUgovorPreview"));
    dlg.setWindowTitle(QRUgovor::Title);
    const CompanyData data = company();
    fw::connectGuarded(&dlg, &QPrintPreviewDialog::paintRequested, this,
                       [this, data](QPrinter* target) { QRUgovor::print(*target, IBQueryUgovor, data); });
    if (auto* bar = dlg.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* save = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Spremi PDF"));
        save->setObjectName(QStringLiteral("BSpremiPdf"));
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(save)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        fw::connectGuarded(save, &QAction::triggered, this, &TFUgovoriIsis::BSpremiPdfClick);
    }
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    preview_ = &dlg;
    dlg.exec();
    preview_ = nullptr;
}

void TFUgovoriIsis::BSpremiPdfClick()
{
    QString number = IBQueryUgovor.isActive() && !IBQueryUgovor.isEmpty()
                         ? IBQueryUgovor.field(QStringLiteral("BROJ_UGOVORA")).asString().trimmed()
                         : QString();
    number.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    const QString start = QDir::home().filePath(number.isEmpty() ? QStringLiteral("Ugovor.pdf")
                                                                 : QStringLiteral("Ugovor %1.pdf").arg(number));
    QString file = fw::dialogs().saveFile(QStringLiteral("Spremi PDF"), QStringLiteral("PDF dokument|*.pdf"), start,
                                          preview_ ? static_cast<QWidget*>(preview_) : this);
    if (file.isEmpty()) return;
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pdf");
    writePdfFile(file);
}

void TFUgovoriIsis::writePdf(int idugovora, const QString& file)
{
    openContract(idugovora);
    writePdfFile(file);
}

void TFUgovoriIsis::writePdfFile(const QString& file)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    setUpPage(pdf);
    QRUgovor::print(pdf, IBQueryUgovor, company());
}

} // namespace contracts
