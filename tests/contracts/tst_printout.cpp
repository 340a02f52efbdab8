// The printed contract on a fresh database: each contract is written to PDF by the report's
// own drawing routine and read back with poppler's pdftotext (-bbox for the words and their
// boxes in millimetres, -layout for the page as text). Cells are found at the millimetres of
// the page layout: 5 mm left margin, the page header from 6 mm, the detail band from 32.5 mm,
// the page footer from 249.1 mm.
#include "app/testmain.h"
#include "contracts/ugovoriisis.h"
#include "db/datamodule.h"
#include "fixture.h"
#include "contracts/jezikugovora.h"
#include "settings/optionform.h"
#include "settings/uvjetinajma.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <map>

using contracts::QRUgovor;
using contracts::TFUgovoriIsis;
using db::Decimal;
using db::Value;
using testing_support::TempStores;

namespace {

// detail() and header() add these to offsets given within a band; for example, detail(46.3, 6.3,
// …) looks at x 51.3 mm and y 38.8 mm from the paper's corner.
constexpr double kLeft = 5.0, kHeaderTop = 6.0, kDetailTop = 32.5, kFooterTop = 249.1;

// Test amounts are written with a decimal point for Decimal::parse; the page prints them in
// Croatian notation, with a comma.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// One word as pdftotext -bbox reports it, with its text unescaped.
struct Word {
    QString text;
    QRectF box;   // millimetres from the paper's top-left corner
};

// One page of a PDF as poppler reads it.
struct Page {
    // The words in the order pdftotext emits them; find() depends on this order to match phrases.
    std::vector<Word> words;
    QString layout;
    // The count of <page> tags in the bbox output or, when readPdf was limited to one page, the
    // file's total page count from pdfinfo.
    int pages = 0;

    // The words whose centre lies in the rectangle, in reading order, joined by blanks.
    QString in(const QRectF& r) const
    {
        // A word belongs to a cell by its centre, so a word that overhangs a border by a little
        // still counts for one cell only.
        std::vector<const Word*> hit;
        for (const Word& w : words)
            if (r.contains(w.box.center())) hit.push_back(&w);
        std::stable_sort(hit.begin(), hit.end(), [](const Word* a, const Word* b) {
            // Words whose tops differ by no more than 1 mm are taken as one line and ordered by
            // their left edge; otherwise the higher word comes first.
            if (std::abs(a->box.top() - b->box.top()) > 1.0) return a->box.top() < b->box.top();
            return a->box.left() < b->box.left();
        });
        QStringList out;
        for (const Word* w : hit) out << w->text;
        return out.join(QLatin1Char(' '));
    }
    // A cell of the detail band, by its position in the band.
    QString detail(double left, double top, double width, double height = 5.3) const
    {
        // The default height of 5.3 mm is one row of the detail band.
        return in(QRectF(kLeft + left, kDetailTop + top, width, height));
    }
    QString header(double left, double top, double width, double height) const
    {
        return in(QRectF(kLeft + left, kHeaderTop + top, width, height));
    }
    // The words of a phrase where it occurs the given time (0: the first); empty when it does not.
    std::vector<Word> find(const QString& phrase, int occurrence = 0) const
    {
        // Looks for the phrase's blank-separated parts as consecutive words, so a phrase that
        // wraps onto the next line still matches when pdftotext emits its words in a row.
        const QStringList parts = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (size_t i = 0; i + size_t(parts.size()) <= words.size(); ++i) {
            bool all = true;
            for (int k = 0; k < parts.size() && all; ++k) all = words[i + size_t(k)].text == parts[k];
            // occurrence is counted down on each full match; a value of 1 skips the first match
            // and returns the second.
            if (all && occurrence-- == 0)
                return {words.begin() + qsizetype(i), words.begin() + qsizetype(i) + parts.size()};
        }
        // No match, or fewer matches than asked for, gives an empty vector, which has() reports as
        // absent.
        return {};
    }
    bool has(const QString& phrase) const { return !find(phrase).empty(); }
};

// Waits up to a minute; on a timeout, a crash or a non-zero exit it only logs the error output and
// still returns whatever was printed, so the caller's checks fail on the content.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qWarning() << program << args << p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// `only`: the words of that page alone (1 is the first); 0: of every page.
Page readPdf(const QString& file, int only = 0)
{
    Page page;
    QStringList range;
    // pdftotext's -f and -l, both set to the same page, limit both readings to that page.
    if (only > 0) range = {QStringLiteral("-f"), QString::number(only), QStringLiteral("-l"), QString::number(only)};
    // With the output file given as "-", pdftotext writes the bbox HTML to standard output, where
    // run() collects it.
    const QString html = run(QStringLiteral("pdftotext"), QStringList{QStringLiteral("-bbox")} + range + QStringList{file, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    static const QRegularExpression pageTag(QStringLiteral("<page "));
    // Points to millimetres: 72 pt is 25.4 mm, so a word at xMin 72 starts 25.4 mm from the left
    // edge.
    const double mm = 25.4 / 72;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The bbox output escapes these five characters; they are turned back so that words
        // compare with the texts of the contract.
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
        // a word's box in points (1/72 inch) turned into millimetres: a measurement of the page,
        // compared within 0.5 mm, never an amount
        page.words.push_back({text, QRectF(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                                           QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm))});
    }
    // Counts one page for each <page> tag in the bbox output.
    page.pages = int(html.count(pageTag));
    page.layout = run(QStringLiteral("pdftotext"), QStringList{QStringLiteral("-layout")} + range + QStringList{file, QStringLiteral("-")});
    // With a page range the bbox output holds that page alone, so the total is read from the line
    // of pdfinfo's output that starts "Pages:", such as "Pages: 2" giving 2.
    if (only > 0) page.pages = int(run(QStringLiteral("pdfinfo"), {file}).section(QStringLiteral("Pages:"), 1).trimmed().section(QLatin1Char('\n'), 0, 0).toInt());
    return page;
}

using Columns = std::map<QString, Value>;

// Each test builds its own Env: a fresh database with one named colour, vehicle 1 registered
// through 2024 and customer 1, a temporary folder for the PDFs, and the printing form on the
// fixture's data module.
struct Env : testing_support::DataFixture {
    TempStores stores;
    QTemporaryDir out;
    // Declared last, so it is constructed after the settings stores and the output folder it may
    // use.
    TFUgovoriIsis form{dm};

    Env()
    {
        exec("insert into BOJE (BOJA, NAZIV_BOJE) values (255, 'Crvena')", {});
        vehicle(1, 255);
        registration(1, "ZG 1234-AB", QDate(2024, 1, 1), QDate(2024, 12, 31));
        customer(1, "Ana Horvat", "Ilica 1");
    }

    // Commits each statement at once, so the rows are in place before the form reads them.
    void exec(const QString& sql, const Columns& params)
    {
        db::Statement s(&dm.DB, &dm.IBTransaction1);
        s.setSql(sql);
        for (const auto& [name, v] : params) s.setParam(name, v);
        s.execQuery();
        dm.IBTransaction1.commit();
    }
    // Builds a statement such as "insert into REGOZ (IDVOZILA,REGOZNAKA) values
    // (:IDVOZILA,:REGOZNAKA)"; both lists are filled in the same pass over the map, so each name
    // lines up with its parameter.
    void insert(const QString& table, const Columns& values)
    {
        QStringList names, params;
        for (const auto& [name, v] : values) { names << name; params << QLatin1Char(':') + name; }
        exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(QLatin1Char(',')), params.join(QLatin1Char(','))),
             values);
    }
    void vehicle(int id, int boja)
    {
        // The chassis number differs for each vehicle, so vehicle 2 gets "VIN2".
        insert("VOZILA", {{"IDVOZILA", id}, {"MARKA", QStringLiteral("Škoda")}, {"TIP", QStringLiteral("Fabia")},
                          {"BOJA", boja}, {"MOTOR", QStringLiteral("1.0 MPI")}, {"SASIJA", QStringLiteral("VIN%1").arg(id)},
                          {"AKTIVNO", "DA"}});
    }
    void registration(int vehicle, const char* plate, const QDate& from, const QDate& to)
    {
        insert("REGOZ", {{"REGOZNAKA", QString::fromUtf8(plate)}, {"IDVOZILA", vehicle}, {"VRIJEDI_OD", from},
                         {"VRIJEDI_DO", to}, {"STANJEKM", Decimal(1000)}});
    }
    void customer(int id, const QString& name, const QString& address)
    {
        insert("KORISNICI", {{"IDKORISNIKA", id}, {"NAZIV_KORISNIKA", name}, {"ZASTUPA_TVRTKU_DANE", "NE"},
                             {"ADRESA", address}, {"MBR", QStringLiteral("0101990330001")},
                             {"BR_VOZACKE", QStringLiteral("12345678")}, {"TEL_FAX_MOB", QStringLiteral("091 111 2222")}});
    }
    // A contract of vehicle 1 and customer 1 on 1 May 2024, with the given columns besides.
    void contract(int id, const Columns& columns = {})
    {
        // The defaults come first and the given columns override or extend them; for example,
        // {"IDVOZILA", 2} moves the contract to vehicle 2, and the number is always "<id>/2024".
        Columns c = {{"IDUGOVORA", id}, {"BROJ_UGOVORA", QStringLiteral("%1/2024").arg(id)}, {"IDVOZILA", 1},
                     {"IDKORISNIKA", 1}, {"DATUM_UGOVORA", QDate(2024, 5, 1)}};
        for (const auto& [name, v] : columns) c[name] = v;
        insert("UGOVORI", c);
    }
    QString pdf(int id)
    {
        const QString file = out.filePath(QStringLiteral("ugovor%1.pdf").arg(id));
        // Writes the contract whose key is id; an unwritable path raises db::DbError (see
        // unwritableFileIsAnError).
        form.writePdf(id, file);
        return file;
    }
    // Reads every page of the written file.
    Page page(int id) { return readPdf(pdf(id)); }
    // The contract in a language (empty: its own), with the labels the page drew.
    QString pdfIn(int id, const QString& language, std::vector<contracts::PlacedLabel>* placed = nullptr)
    {
        // The language goes into the file name, so an empty language gives "ugovor5-.pdf".
        const QString file = out.filePath(QStringLiteral("ugovor%1-%2.pdf").arg(id).arg(language));
        form.writePdf(id, file, language);
        // The same contract is printed a second time, from the query and the contract text that
        // writePdf left on the form, into a separate labels.pdf. Setting text.placed makes the
        // drawing routine record each label with its cell, and the file that is returned stays as
        // writePdf wrote it.
        if (placed) {
            // the same page once more, noting its labels
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath(QStringLiteral("labels.pdf")));
            printer.setFullPage(true);
            printer.setPageSize(QPageSize(QPageSize::A4));
            contracts::ContractText text = form.contractText();
            text.placed = placed;
            QRUgovor::print(printer, form.IBQueryUgovor, form.company(), text);
        }
        return file;
    }
};

// Types a text key by key; letters beyond ASCII go as text keys.
void typeText(QWidget* w, const QString& text)
{
    // Characters beyond ASCII go as key events that carry only their text, under Key_unknown.
    for (QChar c : text) {
        if (c.unicode() < 128) QTest::keyClicks(w, QString(c));
        else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Runs `f` once the next modal window is up.
void whenModal(std::function<void()> f)
{
    // The zero timer fires when the next event loop runs, and that is the modal dialog's loop the
    // caller starts right after, so f sees the dialog as the active modal widget.
    QTimer::singleShot(0, qApp, [f] { f(); });
}

// The damage grid: cell k (0 to 9) of the grid whose first row is at `top`.
QRectF damageCell(double top, int k)
{
    // Five cells of 39.7 mm to a row, each 5.3 mm high; for example, k = 7 is column 2 of row 1: x
    // = 5 + 79.4 = 84.4 mm, y = 32.5 + top + 5.3. Cell 9, the last of the second row, is the
    // signature cell.
    return QRectF(kLeft + (k % 5) * 39.7, kDetailTop + top + (k / 5) * 5.3, 39.7, 5.3);
}

} // namespace

// Both types are used as QTest data columns, which requires them to be known to the meta-type
// system.
Q_DECLARE_METATYPE(db::Value)
Q_DECLARE_METATYPE(Columns)

class TstPrintout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Every test reads its PDFs with pdftotext, so without it the whole run stops here.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is not installed");
    }

    // ------------------------------------------------------------------ amounts

    void totals_data()
    {
        QTest::addColumn<Columns>("columns");
        QTest::addColumn<QStringList>("prices");   // the seven cells of the first row of values
        QTest::addColumn<QString>("ukupno3");
        QTest::addColumn<QString>("days");        // the day count of "Najam vozila" and of the last row
        // Worked example: (100 + 10) × 3 = 330 gross, less the 30 discount gives 300 net, the
        // services are 20 + 5.50 = 25.50, and 300 + 25.50 = 325.50. The seven cells are price,
        // CDW, days, gross, discount, net and services.
        QTest::newRow("worked example")
            << Columns{{"CIJENA", dec("100.00")}, {"CDW", dec("10.00")}, {"KOL_DANA", 3}, {"RABAT_IZNOS", dec("30.00")},
                       {"DOSTAVA_IZNOS", dec("20.00")}, {"PRANJE_IZNOS", dec("5.50")}}
            << QStringList{"100,00", "10,00", "3", "330,00", "30,00", "300,00", "25,50"} << "325,50" << "3";
        // With no day count the gross is 0, so the net and the total are the discount, negative:
        // -30.
        QTest::newRow("no number of days")
            << Columns{{"CIJENA", dec("100.00")}, {"CDW", dec("10.00")}, {"RABAT_IZNOS", dec("30.00")}}
            << QStringList{"100,00", "10,00", "", "0,00", "30,00", "-30,00", "0,00"} << "-30,00" << "";
        // (1234.56 + 0.44) × 10 = 12,350.00, less 0.01 gives 12,349.99; the services are 1 + 2 + 3
        // + 4 + 5 + 1000 = 1,015; and 12,349.99 + 1,015 = 13,364.99. It also shows thousands dots
        // in every amount.
        QTest::newRow("thousands and every service")
            << Columns{{"CIJENA", dec("1234.56")}, {"CDW", dec("0.44")}, {"KOL_DANA", 10}, {"RABAT_IZNOS", dec("0.01")},
                       {"REZERVACIJA_IZNOS", dec("1.00")}, {"DOSTAVA_IZNOS", dec("2.00")}, {"GORIVO_IZNOS", dec("3.00")},
                       {"KASNJENJE", dec("4.00")}, {"PRANJE_IZNOS", dec("5.00")}, {"OSTECENJA_IZNOS", dec("1000.00")}}
            << QStringList{"1.234,56", "0,44", "10", "12.350,00", "0,01", "12.349,99", "1.015,00"} << "13.364,99" << "10";
    }
    void totals()
    {
        QFETCH(Columns, columns);
        QFETCH(QStringList, prices);
        QFETCH(QString, ukupno3);
        QFETCH(QString, days);
        Env e;
        // A stored total unlike any computed one: the page must print this stored value (checked
        // at 772), not a sum of its own.
        columns["SVEUKUPNO"] = dec("1234567.89");
        e.contract(7, columns);
        const Page p = e.page(7);
        // The widths of the seven columns of the values row, summing to 197.7 mm; the row lies
        // 19.8 mm into the band.
        const double w[] = {27.1, 23.8, 27.1, 27.1, 37.7, 24.8, 30.1};
        double left = 0;
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(p.detail(left, 19.8, w[i]), prices[i]);
            left += w[i];
        }
        // The row at 29.8 mm holds the computed total in its first cell and the stored total in
        // its third.
        QCOMPARE(p.detail(0, 29.8, w[0]), ukupno3);
        QCOMPARE(p.detail(w[0] + w[1], 29.8, w[2]), QString("1.234.567,89"));
        // the payment summary: rows 2 and 9 carry the days; an empty amount is an empty cell
        auto summary = [&](int row, double left, double width) { return p.detail(left, 162.4 + row * 5.6, width, 5.6); };
        // The summary rows are 5.6 mm high from 162.4 mm; the days column starts at 46.6 + 27.8 +
        // 14.9 = 89.3 mm.
        QCOMPARE(summary(1, 46.6 + 27.8 + 14.9, 19.5), days);
        QCOMPARE(summary(8, 46.6 + 27.8 + 14.9, 19.5), days);
        QCOMPARE(summary(0, 46.6 + 27.8 + 14.9, 19.5), QString());
        QCOMPARE(summary(8, 46.6, 27.8), QString("1.234.567,89"));
        QCOMPARE(summary(1, 46.6, 27.8), QString());   // NAJAM_IZNOS not stored
        QCOMPARE(summary(1, 0, 46.6), QString("Najam vozila"));
        QCOMPARE(summary(8, 46.6 + 27.8, 14.9), QString("Dana"));
        // the amounts right-aligned with two blanks after them
        const std::vector<Word> total = p.find("1.234.567,89", 1);
        QCOMPARE(int(total.size()), 1);
        // The amount column's right edge is at 5 + 46.6 + 27.8 = 79.4 mm; a gap of 1.5 to 3 mm
        // before it is the width of the two trailing blanks.
        const double gap = kLeft + 46.6 + 27.8 - total.front().box.right();
        QVERIFY2(gap > 1.5 && gap < 3.0, qPrintable(QString::number(gap)));
    }

    void valuesAndFormats()
    {
        Env e;
        e.contract(8, {{"VALUTA", QDate(2024, 5, 15)}, {"NACIN_PLACANJA", QStringLiteral("Ček")},
                       {"BR_CEKA", QStringLiteral("778899")}, {"NACIN_PL_ODOBRIO", QStringLiteral("Đuro Šimić")},
                       {"RABAT_ODOBRIO", QStringLiteral("Žana Čop")}, {"KM_POLAZAK", 123456}, {"KM_PLANIRANO", 800},
                       {"KM_DOLAZAK", 1234567}, {"IZNOS_ZAKASNINE", dec("12.30")}, {"RELACIJA", QStringLiteral("Zagreb - Split")},
                       {"IZNOS_POLOGA", dec("1500.00")}, {"OBLIK_PLACANJA_POLOGA", QStringLiteral("Gotovina")},
                       {"OSTECENJA_IZNOS", dec("250.00")}, {"NAPLATIO_OSTECENJA", QStringLiteral("Ivo Ćorić")},
                       {"NACIN_PLACANJA_OST", QStringLiteral("Kartica")}, {"VALUTA_OSTECENJA", QDate(2024, 6, 1)}});
        const Page p = e.page(8);
        // The contract number comes from contract()'s default, "<id>/2024".
        QCOMPARE(p.header(6.3, 6.4, 23.3, 5.6), QString("8/2024"));
        // vehicle, left-aligned
        QCOMPARE(p.detail(0, 6.3, 46.3), QString("ZG 1234-AB"));
        QCOMPARE(p.detail(46.3, 6.3, 35.1), QString("Škoda"));
        QCOMPARE(p.detail(46.3 + 35.1, 6.3, 35.4), QString("Fabia"));
        QCOMPARE(p.detail(46.3 + 35.1 + 35.4, 6.3, 35.1), QString("Crvena"));
        QCOMPARE(p.detail(46.3 + 35.1 + 35.4 + 35.1, 6.3, 46.0), QString("1.0 MPI"));
        // Dates print as "dd. mm. yyyy." with a blank after each dot.
        QCOMPARE(p.detail(27.1 + 23.8 + 27.1, 29.8, 27.1), QString("15. 05. 2024."));
        QCOMPARE(p.detail(27.1 + 23.8 + 27.1 + 27.1, 29.8, 37.7), QString("Ček"));
        QCOMPARE(p.detail(197.7 - 30.1, 29.8, 30.1), QString("778899"));
        QCOMPARE(p.detail(52.9, 36.4, 45.0, 4.6), QString("Đuro Šimić"));
        QCOMPARE(p.detail(52.9 + 45.0 + 54.6, 36.4, 45.2, 4.6), QString("Žana Čop"));
        QCOMPARE(p.detail(0, 82.7, 49.3), QString("250,00"));
        QCOMPARE(p.detail(49.3, 82.7, 50.6), QString("Ivo Ćorić"));
        QCOMPARE(p.detail(49.3 + 50.6, 82.7, 49.3), QString("Kartica"));
        QCOMPARE(p.detail(49.3 + 50.6 + 49.3, 82.7, 48.9), QString("01. 06. 2024."));
        // Mileages are whole numbers with thousands dots; the late fee at 819 keeps two decimals
        // with a comma.
        QCOMPARE(p.detail(0, 111.1, 50.3), QString("123.456"));
        QCOMPARE(p.detail(50.3, 111.1, 50.3), QString("800"));
        QCOMPARE(p.detail(100.6, 111.1, 48.6), QString("1.234.567"));
        QCOMPARE(p.detail(149.2, 111.1, 48.9), QString("12,30"));
        QCOMPARE(p.detail(0, 122.4, 100.5), QString("Zagreb - Split"));
        QCOMPARE(p.detail(0, 151.1, 58.2), QString("1.500,00"));
        QCOMPARE(p.detail(58.2, 151.1, 43.0), QString("Gotovina"));
        // the driver
        QCOMPARE(p.detail(0, 139.6, 39.7), QString("Ana Horvat"));
        QCOMPARE(p.detail(39.7 + 48.9, 139.6, 30.8), QString("0101990330001"));
        QCOMPARE(p.detail(39.7 + 48.9 + 30.8, 139.6, 39.4), QString("12345678"));
        QCOMPARE(p.detail(39.7 + 48.9 + 30.8 + 39.4, 139.6, 39.4), QString("091 111 2222"));
        // Croatian letters of the fixed texts, as text
        for (const char* text : {"KOLIČINA", "NAČIN PLAĆANJA", "BR.ČEKA", "POSTOJEĆA OŠTEĆENJA NA VOZILU-KOD PREUZIMANJA",
                                 "ŽARULJE", "UŽE ZA ŠLEP", "PLANIRANA RELACIJA KORIŠTENJA VOZILA", "žig tvrtke iznajmljivača",
                                 "SMATRA OTUĐENIM", "Sveukupno za plaćanje", "Kašnjenje", "Oštećenja"})
            QVERIFY2(p.layout.contains(QString::fromUtf8(text)), text);
        // All of this still fits on one page.
        QCOMPARE(p.pages, 1);
    }

    // ------------------------------------------------------------------ equipment

    void equipment_data()
    {
        // An empty flag is stored as NULL; only "DA" prints an X, while "NE" and NULL both leave
        // the box blank.
        QTest::addColumn<QStringList>("flags");   // PRVA_POMOC_DN, TROKUT_DN, REZ_GUMA_DN, ZARULJE_DN, SLEP_UZE
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("mixed") << QStringList{"DA", "NE", "", "DA", "NE"} << QStringList{"X", "", "", "X", ""};
        QTest::newRow("triangle alone") << QStringList{"NE", "DA", "NE", "", ""} << QStringList{"", "X", "", "", ""};
        QTest::newRow("all") << QStringList{"DA", "DA", "DA", "DA", "DA"} << QStringList{"X", "X", "X", "X", "X"};
    }
    void equipment()
    {
        QFETCH(QStringList, flags);
        QFETCH(QStringList, boxes);
        Env e;
        const char* columns[] = {"PRVA_POMOC_DN", "TROKUT_DN", "REZ_GUMA_DN", "ZARULJE_DN", "SLEP_UZE"};
        Columns c;
        // An empty string in the data row becomes Value(), a NULL column, not an empty text.
        for (int k = 0; k < 5; ++k) c[columns[k]] = flags[k].isEmpty() ? Value() : Value(flags[k]);
        e.contract(3, c);
        const Page p = e.page(3);
        const char* labels[] = {"PRVA POMOĆ", "TROKUT", "REZ. GUMA", "ŽARULJE", "UŽE ZA ŠLEP"};
        for (int k = 0; k < 5; ++k) {
            // Each equipment cell is 39.7 mm wide: the label takes its first 30.1 mm and the 9.6
            // mm box follows it.
            QCOMPARE(p.detail(k * 39.7 + 30.1, 95.9, 9.6, 4.8), boxes[k]);
            QCOMPARE(p.detail(k * 39.7, 95.9, 30.1, 4.8), QString::fromUtf8(labels[k]));
        }
    }

    // ------------------------------------------------------------------ split texts

    void damage_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("top");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("cells");   // the nine cells; "*" = filled, checked by the words' order
        QStringList twelve;
        for (int i = 1; i <= 12; ++i) twelve << QStringLiteral("Mjesto %1").arg(i);
        // The pick-up grid starts 49.3 mm into the band and the return grid 65.5 mm into it.
        QTest::newRow("one short line at pick-up") << "STARA_OSTECENJA" << 49.3 << "Ogrebotina"
                                                   << QStringList{"Ogrebotina", "", "", "", "", "", "", "", ""};
        // Lines are joined with CR LF as the editor stores them; only nine fit, since the tenth
        // cell is the signature cell.
        QTest::newRow("twelve lines at return, nine printed")
            << "NOVA_OSTECENJA" << 65.5 << twelve.join("\r\n") << twelve.mid(0, 9);
        // The empty middle line keeps its own cell, and the trailing CR LF adds no cell.
        QTest::newRow("blank line keeps its cell") << "STARA_OSTECENJA" << 49.3 << "Branik\r\n\r\nFar\r\n"
                                                   << QStringList{"Branik", "", "Far", "", "", "", "", "", ""};
        // "*" marks a filled cell whose exact split is not given; the test checks the words' order
        // and compares the split with QRUgovor::boxLines.
        QTest::newRow("one long line wraps into cells")
            << "STARA_OSTECENJA" << 49.3
            << "Udubljenje na prednjem lijevom blatobranu i duboka ogrebotina na stražnjim vratima"
            << QStringList{"*", "*", "*", "*", "*", "", "", "", ""};
    }
    void damage()
    {
        QFETCH(QString, column);
        QFETCH(double, top);
        QFETCH(QString, text);
        QFETCH(QStringList, cells);
        Env e;
        e.contract(4, {{column, text}});
        const Page p = e.page(4);
        QStringList printed;
        for (int k = 0; k < 9; ++k) printed << p.in(damageCell(top, k));
        // For a wrapped text, the filled cells must be more than one, must give back the text when
        // joined with blanks, must leave no gap before the empty cells and must match boxLines
        // cell by cell.
        if (cells.contains("*")) {
            // the words in order, a few to a cell, nothing lost
            QStringList used = printed;
            used.removeAll(QString());
            QVERIFY2(used.size() > 1, qPrintable(printed.join('|')));
            QCOMPARE(used.join(' '), text);
            QCOMPARE(printed.mid(used.size()), QStringList(9 - used.size(), QString()));
            QCOMPARE(used, QRUgovor::boxLines(text));
        } else {
            QCOMPARE(printed, cells);
        }
        // The lines past the ninth appear nowhere on the page.
        for (int i = 10; i <= 12; ++i) QVERIFY(!p.has(QStringLiteral("Mjesto %1").arg(i)));
        // the other grid stays empty; both signature cells carry the note
        const double other = top < 60 ? 65.5 : 49.3;
        for (int k = 0; k < 9; ++k) QCOMPARE(p.in(damageCell(other, k)), QString());
        // Both grids' tenth cell holds the fixed note followed by the agency's short name, its
        // legal form dropped.
        for (double t : {49.3, 65.5}) QCOMPARE(p.in(damageCell(t, 9)), QString("PREGLEDAO POTPIS-ZA Auto Jadran"));
    }

    // The address's own lines joined by ", ", the wrapped pieces of one line by a space.
    void address_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("printed");
        // CR LF lines are joined with ", ".
        QTest::newRow("two lines") << "Ilica 10\r\n10000 Zagreb" << "Ilica 10, 10000 Zagreb";
        QTest::newRow("one short line") << "Ilica 1" << "Ilica 1";
        QTest::newRow("long line wraps in the box")
            << "Ulica Ruđera Boškovića 5 Slavonski Brod" << "Ulica Ruđera Boškovića 5 Slavonski Brod";
        // The blank line is dropped, a line that already ends in a comma gets no second comma, and
        // the double blank is reduced to one.
        QTest::newRow("lines, a blank one, a comma at a line's end")
            << "Trg bana Josipa Jelačića 1,\r\n\r\n35000  Slavonski Brod\r\n" << "Trg bana Josipa Jelačića 1, 35000 Slavonski Brod";
    }
    void address()
    {
        QFETCH(QString, address);
        QFETCH(QString, printed);
        // Confirms that this address really wraps in the box, so the row does test wrapped pieces
        // being joined by a blank.
        if (QTest::currentDataTag() == QLatin1String("long line wraps in the box"))
            QVERIFY(QRUgovor::boxLines(address).size() >= 2);   // the box does wrap it
        Env e;
        e.customer(2, QStringLiteral("Marko Marić"), address);
        e.contract(5, {{"IDKORISNIKA", 2}});
        const Page p = e.page(5);
        // The address cell follows the name in the driver row, 39.7 mm in and 48.9 mm wide.
        QCOMPARE(p.detail(39.7, 139.6, 48.9), printed);
        QCOMPARE(p.detail(0, 139.6, 39.7), QString("Marko Marić"));
    }

    // ------------------------------------------------------------------ period of use

    void period_data()
    {
        QTest::addColumn<Value>("from");
        QTest::addColumn<Value>("to");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("hours");
        const QDate may1(2024, 5, 1);
        // 10:00 to 13:30 is 3.5 hours, printed as a whole 3; the hours text carries a leading
        // blank and two trailing blanks.
        QTest::newRow("same day") << Value(db::wallClock(may1, QTime(10, 0))) << Value(db::wallClock(may1, QTime(13, 30)))
                                  << "01. 05. 2024. 10:00:00-01. 05. 2024. 13:30:00" << " SATI: 3  ";
        // The text keeps the given order, and the hour count is the size of the difference, still
        // 3.
        QTest::newRow("reversed") << Value(db::wallClock(may1, QTime(13, 30))) << Value(db::wallClock(may1, QTime(10, 0)))
                                  << "01. 05. 2024. 13:30:00-01. 05. 2024. 10:00:00" << " SATI: 3  ";
        // Times at midnight print the dates alone; two days are 48 hours.
        QTest::newRow("midnights without a time")
            << Value(db::wallClock(may1, QTime(0, 0))) << Value(db::wallClock(may1.addDays(2), QTime(0, 0)))
            << "01. 05. 2024.-03. 05. 2024." << " SATI: 48  ";
        // On this night the clocks jump from 2:00 to 3:00: on the wall clock 1:00 to 4:59 is 3 h
        // 59 min, printed as 3, while the time that really passes is one hour less.
        QTest::newRow("spring forward night counts the wall clock")
            << Value(db::wallClock(QDate(2024, 3, 31), QTime(1, 0))) << Value(db::wallClock(QDate(2024, 3, 31), QTime(4, 59)))
            << "31. 03. 2024. 01:00:00-31. 03. 2024. 04:59:00" << " SATI: 3  ";
        // With either end missing, both the period and the hours are empty.
        QTest::newRow("end missing") << Value(db::wallClock(may1, QTime(10, 0))) << Value() << "" << "";
        QTest::newRow("start missing") << Value() << Value(db::wallClock(may1, QTime(10, 0))) << "" << "";
    }
    void period()
    {
        QFETCH(Value, from);
        QFETCH(Value, to);
        QFETCH(QString, period);
        QFETCH(QString, hours);
        // The static helpers are checked first, then the same texts where the page draws them.
        QCOMPARE(QRUgovor::periodText(from, to), period);
        QCOMPARE(QRUgovor::hoursText(from, to), hours);
        Env e;
        e.contract(6, {{"SATI_OD", from}, {"SATI_DO", to}});
        const Page p = e.page(6);
        QCOMPARE(p.detail(100.5, 122.4, 67.5), period);
        // pdftotext drops the blanks around the count, so the cell is compared with the simplified
        // text.
        QCOMPARE(p.detail(168.0, 122.4, 30.1), hours.simplified());
        if (!hours.isEmpty()) {
            // right-aligned, the two blanks after the count kept
            const std::vector<Word> count = p.find(hours.simplified());
            QCOMPARE(int(count.size()), 2);
            const double gap = kLeft + 168.0 + 30.1 - count.back().box.right();
            QVERIFY2(gap > 1.5 && gap < 3.0, qPrintable(QString::number(gap)));
        }
    }

    // ------------------------------------------------------------------ vehicle and registration

    void vehicle_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("colourName");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QDate>("date");
        // vehicle 2's registrations: one of 2023, and two of 2024 that both end on 31 December
        QTest::newRow("named colour, last year's plate") << 255 << "Crvena" << "ST 100-A" << QDate(2023, 6, 1);
        // A colour code with no row in BOJE prints an empty colour name.
        QTest::newRow("colour without a name") << 4210752 << "" << "ST 100-A" << QDate(2023, 6, 1);
        // In September 2024 both 2024 registrations are valid and end on the same day; the later
        // one is printed, and the contract appears once.
        QTest::newRow("two plates ending the same day: the newer, once") << 255 << "Crvena" << "ST 300-C" << QDate(2024, 9, 1);
        QTest::newRow("only the older covers the date") << 255 << "Crvena" << "ST 200-B" << QDate(2024, 3, 1);
        // No registration covers February 2025, so the plate cell stays empty while the rest
        // prints.
        QTest::newRow("no registration on the date: empty plate") << 255 << "Crvena" << "" << QDate(2025, 2, 1);
    }
    void vehicle()
    {
        QFETCH(int, colour);
        QFETCH(QString, colourName);
        QFETCH(QString, plate);
        QFETCH(QDate, date);
        Env e;
        e.vehicle(2, colour);
        e.registration(2, "ST 100-A", QDate(2023, 1, 1), QDate(2023, 12, 31));
        e.registration(2, "ST 200-B", QDate(2024, 1, 1), QDate(2024, 12, 31));
        e.registration(2, "ST 300-C", QDate(2024, 8, 1), QDate(2024, 12, 31));
        e.contract(9, {{"IDVOZILA", 2}, {"DATUM_UGOVORA", date}, {"CIJENA", dec("40.00")}, {"KOL_DANA", 2},
                       {"SVEUKUPNO", dec("97.60")}});
        const Page p = e.page(9);
        // One row even though two registrations may match the date, so the read does not duplicate
        // the contract.
        QCOMPARE(e.form.IBQueryUgovor.recordCount(), 1);
        QCOMPARE(p.pages, 1);
        QCOMPARE(p.detail(0, 6.3, 46.3), plate);
        QCOMPARE(p.detail(46.3 + 35.1 + 35.4, 6.3, 35.1), colourName);
        QCOMPARE(p.detail(46.3, 6.3, 35.1), QString("Škoda"));
        // the whole contract is there, once
        QCOMPARE(p.header(6.3, 6.4, 23.3, 5.6), QString("9/2024"));
        QCOMPARE(p.detail(0, 19.8, 27.1), QString("40,00"));
        QCOMPARE(int(p.layout.count("REG OZNAKA VOZILA")), 1);
        // The stored total appears twice: in the values row and in the summary.
        QCOMPARE(int(p.layout.count("97,60")), 2);   // SVEUKUPNO above and in the summary
        QCOMPARE(p.detail(0, 139.6, 39.7), QString("Ana Horvat"));
    }

    void missingContractPrintsHeaderAndFooterOnly()
    {
        Env e;
        e.contract(1);
        // There is no contract with key 99; only contract 1 exists.
        const Page p = e.page(99);
        QCOMPARE(p.pages, 1);
        // Without a contract the header's number cell holds only its label, "br.".
        QCOMPARE(p.header(0, 6.4, 29.6, 5.6), QString("br."));
        QVERIFY(p.has("Ugovor o najmu vozila"));
        QVERIFY(p.has("CJENIK I UVJETI NAJMA SU SASTAVNI DIO UGOVORA"));
        QVERIFY(!p.has("REG OZNAKA VOZILA"));
        QVERIFY(!p.has("Sveukupno za plaćanje"));
        // The rectangle spans the whole paper width from the detail band's top to the footer's
        // top, and nothing in it may be printed.
        QCOMPARE(p.in(QRectF(0, kDetailTop, 210, kFooterTop - kDetailTop)), QString());
    }

    // ------------------------------------------------------------------ positions

    void positions_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<bool>("centred");   // x is the phrase's centre, else its left edge
        QTest::addColumn<double>("x");       // millimetres from the paper's edge
        QTest::addColumn<double>("y");       // the top of the text line
        QTest::newRow("vehicle heading") << "REG OZNAKA VOZILA" << 0 << false << kLeft + 0.0 << kDetailTop + 1.0;
        // The centre of a 27.1 mm column that starts 50.9 mm in: 5 + 50.9 + 13.55 = 69.45 mm.
        QTest::newRow("grand total heading") << "SVEUKUPNO" << 0 << true << kLeft + 50.9 + 27.1 / 2 << kDetailTop + 25.1;
        // An x of -1 means the horizontal position is not checked, as for lines that are centred
        // across the width.
        QTest::newRow("footer's first line") << "U SLUČAJU BILO KAKVIH OŠTEĆENJA" << 0 << false << -1.0 << kFooterTop + 1.5;
        QTest::newRow("agency's name") << "Auto Jadran d.o.o." << 0 << false << kLeft + 1.1 << kHeaderTop + 0.0;
        QTest::newRow("contract title") << "Ugovor o najmu vozila" << 0 << true << kLeft + 153.5 + 39.7 / 2 << kHeaderTop + 0.0;
        QTest::newRow("stamp") << "žig tvrtke iznajmljivača" << 0 << true << kLeft + 79.6 + 40.6 / 2 << kHeaderTop + 0.0;
        QTest::newRow("pick-up damage") << "POSTOJEĆA OŠTEĆENJA NA VOZILU-KOD PREUZIMANJA" << 0 << true
                                        << kLeft + 5 * 39.7 / 2 << kDetailTop + 43.7;
        QTest::newRow("deposit heading") << "IZNOS POLOGA ZA VOZILO" << 0 << true << kLeft + 58.2 / 2 << kDetailTop + 145.9;
        // Occurrence 1 skips the first "Sveukupno za plaćanje"; the one after it is the summary's
        // last row, at 162.4 + 8 × 5.6 = 207.2 mm into the band.
        QTest::newRow("last summary row") << "Sveukupno za plaćanje" << 1 << false << -1.0 << kDetailTop + 162.4 + 8 * 5.6;
        QTest::newRow("blue footer line") << "In a case of any damage" << 0 << false << -1.0 << kFooterTop + 8.8;
        QTest::newRow("price list line") << "CJENIK I UVJETI NAJMA SU SASTAVNI DIO UGOVORA" << 0 << true
                                         << kLeft + 100.0 << kFooterTop + 19.0;
    }
    void positions()
    {
        QFETCH(QString, phrase);
        QFETCH(int, occurrence);
        QFETCH(bool, centred);
        QFETCH(double, x);
        QFETCH(double, y);
        Env e;
        e.contract(2, {{"KOL_DANA", 2}});
        const Page p = e.page(2);
        const std::vector<Word> words = p.find(phrase, occurrence);
        QVERIFY2(!words.empty(), qPrintable(phrase));
        const double left = words.front().box.left(), right = words.back().box.right();
        if (x >= 0) {
            const double measured = centred ? (left + right) / 2 : left;
            // Positions are compared within 0.5 mm, either the phrase's centre, from its first
            // word's left edge to its last word's right edge, or its left edge.
            QVERIFY2(std::abs(measured - x) <= 0.5, qPrintable(QStringLiteral("x %1, expected %2").arg(measured).arg(x)));
        }
        QVERIFY2(std::abs(words.front().box.top() - y) <= 0.5,
                 qPrintable(QStringLiteral("y %1, expected %2").arg(words.front().box.top()).arg(y)));
        // No phrase may run past the right margin at 205 mm.
        QVERIFY(right <= kLeft + 200.0 + 0.01);
    }

    void footerLinesCentredAcrossTheWidth()
    {
        Env e;
        e.contract(2);
        const Page p = e.page(2);
        for (const char* first : {"U SLUČAJU BILO", "In a case", "obavezno pregledati", "SUGLASAN SAM"}) {
            const std::vector<Word> start = p.find(QString::fromUtf8(first));
            QVERIFY2(!start.empty(), first);
            double left = 1e9, right = -1e9;
            // A line is taken as every word whose top lies within 0.2 mm of the first word's top;
            // its centre must be the paper's middle, 105 mm.
            for (const Word& w : p.words)
                if (std::abs(w.box.top() - start.front().box.top()) < 0.2) {
                    left = std::min(left, w.box.left());
                    right = std::max(right, w.box.right());
                }
            QVERIFY2(std::abs((left + right) / 2 - (kLeft + 100.0)) <= 0.5, first);
        }
    }

    // ------------------------------------------------------------------ the agency

    void agencyFromTheSettings()
    {
        Env e;
        TempStores::setMain("Tvrtka", QStringLiteral("Rent-a-car Šibenik j.d.o.o."));
        TempStores::setMain("TAdresa", QStringLiteral("Obala dr. Franje Tuđmana 5"));
        TempStores::setMain("TSjediste", QStringLiteral("22000 Šibenik"));
        TempStores::setMain("TKontakt", QStringLiteral("tel. 022 111 222"));
        TempStores::setMain("TZiro", QStringLiteral("HR1210010051863000160"));
        TempStores::setMain("TMBR", QStringLiteral("01234567"));
        e.contract(2);
        Page p = e.page(2);
        // The agency's name, from the settings, goes in the header's first cell.
        QCOMPARE(p.header(0, 0, 79.6, 5.6), QString("Rent-a-car Šibenik j.d.o.o."));
        // The address, the seat and the contact are joined with ", " on one header line.
        QCOMPARE(p.header(0, 14.3, 193.6, 5.3), QString("Obala dr. Franje Tuđmana 5, 22000 Šibenik, tel. 022 111 222"));
        QCOMPARE(p.header(33.7, 19.6, 132.5, 3.0), QString("Žiro-račun: HR1210010051863000160, MBR: 01234567"));
        // The signature note uses the short name, with "j.d.o.o." dropped.
        QCOMPARE(p.in(damageCell(49.3, 9)), QString("PREGLEDAO POTPIS-ZA Rent-a-car Šibenik"));

        // the settings dialog's fields are the live settings
        settings::TOptionForm::setPrinterSource([] { return QStringList(); });
        settings::TOptionForm options;
        options.TvNaziv->setText(QStringLiteral("Auto Vukovar d.d."));
        options.TvZiro->clear();
        // While OptionForm points at the dialog, its fields win over the stored settings; the
        // untouched MBR still prints, and the cleared giro field drops its part and the separator
        // with it.
        e.form.OptionForm = &options;
        p = e.page(2);
        QCOMPARE(p.header(0, 0, 79.6, 5.6), QString("Auto Vukovar d.d."));
        QCOMPARE(p.header(33.7, 19.6, 132.5, 3.0), QString("MBR: 01234567"));
        QCOMPARE(p.in(damageCell(65.5, 9)), QString("PREGLEDAO POTPIS-ZA Auto Vukovar"));
        // Cleared before options goes out of scope, so the form keeps no pointer to a destroyed
        // dialog.
        e.form.OptionForm = nullptr;
        settings::TOptionForm::setPrinterSource(nullptr);
    }

    void shortNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("d.o.o.") << "Auto Jadran d.o.o." << "Auto Jadran";
        // The legal form is dropped together with the comma and the blanks before it, in any case,
        // as "D.D." shows at 1140.
        QTest::newRow("comma and spaces") << "Najam Horvat, j. d. o. o." << "Najam Horvat";
        QTest::newRow("d.d.") << "Autopromet D.D." << "Autopromet";
        QTest::newRow("no legal form") << "Rent Split" << "Rent Split";
        // A name that is nothing but a legal form is kept whole.
        QTest::newRow("only a legal form") << "d.o.o." << "d.o.o.";
    }
    void shortNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        contracts::CompanyData c;
        c.name = name;
        QCOMPARE(c.shortName(), shortName);
    }

    // ------------------------------------------------------------------ preview

    void previewSavesThePageAsPdf()
    {
        Env e;
        e.contract(12, {{"CIJENA", dec("55.00")}, {"KOL_DANA", 1}});
        const QString reference = readPdf(e.pdf(12)).layout;
        // No suffix is given, so the saved file is expected as the chosen name plus ".pdf".
        const QString chosen = e.out.filePath("iz pregleda");   // no suffix: ".pdf" is added
        // Only one file answer is scripted, so the second save finds none and is cancelled.
        e.dialogs.fileAnswers = {chosen};
        QStringList seen;
        whenModal([&] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            // preview() must return the open dialog; after printContract returns it is null again
            // (checked at 1180).
            if (!preview || preview != e.form.preview()) { seen << "no preview"; return; }
            seen << preview->windowTitle();
            if (preview->windowState() & Qt::WindowMaximized) seen << "maximised";
            if (preview->printer()->pageLayout().pageSize().id() == QPageSize::A4) seen << "A4";
            auto* save = preview->findChild<QAction*>("BSpremiPdf");
            if (save) {
                seen << save->text();
                save->trigger();
                // cancelled: nothing more is written
                save->trigger();
            }
            preview->reject();
        });
        // Opens the preview modally and returns once the lambda has rejected it.
        e.form.printContract(12);
        QCOMPARE(seen, (QStringList{"Ugovor za najam vozila", "maximised", "A4", "Spremi PDF"}));
        QVERIFY(!e.form.preview());
        // Both saves asked for a file under the title "Spremi PDF", and the second one, cancelled,
        // wrote nothing.
        QCOMPARE(e.dialogs.texts("save"), (QStringList{"Spremi PDF", "Spremi PDF"}));
        QVERIFY(e.dialogs.texts("error").isEmpty());
        const Page saved = readPdf(chosen + ".pdf");
        QCOMPARE(saved.pages, 1);
        QCOMPARE(saved.layout, reference);
        // Only the reference file and the one saved from the preview exist in the folder.
        QCOMPARE(QDir(e.out.path()).entryList({"*.pdf"}).size(), 2);
    }

    void previewPaintsTheContract()
    {
        Env e;
        e.contract(13, {{"CIJENA", dec("61.00")}});
        bool painted = false;
        whenModal([&] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!preview) return;
            // the preview draws through the same routine: a picture of the page comes out
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(e.out.filePath("painted.pdf"));
            printer.setFullPage(true);
            printer.setPageSize(QPageSize(QPageSize::A4));
            // Emitting paintRequested with a printer of the test's own makes the preview's paint
            // handler draw into painted.pdf.
            emit preview->paintRequested(&printer);
            painted = true;
            preview->accept();
        });
        e.form.printContract(13);
        QVERIFY(painted);
        const Page p = readPdf(e.out.filePath("painted.pdf"));
        QCOMPARE(p.detail(0, 19.8, 27.1), QString("61,00"));
        QCOMPARE(p.header(6.3, 6.4, 23.3, 5.6), QString("13/2024"));
    }

    void printerOfTheSettings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("not installed") << "Nepostojeći pisač" << "";
        QTest::newRow("none stored") << "" << "";
        // One row for each printer installed on the machine, so the rows differ from machine to
        // machine.
        for (const QString& name : QPrinterInfo::availablePrinterNames())
            QTest::newRow(qPrintable("installed " + name)) << name << name;
    }
    void printerOfTheSettings()
    {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        Env e;
        TempStores::setPrint("EVPisac", stored);
        // A stored name that is not installed, or none at all, gives an empty printer name.
        QCOMPARE(e.form.printerName(), chosen);
        e.contract(14);
        QString inPreview = "?";
        whenModal([&] {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
                inPreview = preview->printer()->printerName();
                preview->reject();
            }
        });
        e.form.printContract(14);
        // With no printer chosen, the test checks only that the preview opened, which replaces the
        // "?".
        if (!chosen.isEmpty()) QCOMPARE(inPreview, chosen);
        else QVERIFY(inPreview != "?");
    }

    void failedReadShowsNoPreview()
    {
        Env e;
        // With the connection closed, reading the contract fails, and printContract must throw
        // before any dialog is shown.
        e.dm.DB.close();
        bool shown = false;
        whenModal([&] {
            if (auto* w = QApplication::activeModalWidget()) { shown = true; w->close(); }
        });
        QVERIFY_THROWS_EXCEPTION(db::DbError, e.form.printContract(1));
        // The queued timer runs here; it finds no modal widget, so shown stays false.
        QCoreApplication::processEvents();
        QVERIFY(!shown);
    }

    void unwritableFileIsAnError()
    {
        Env e;
        e.contract(1);
        QVERIFY_THROWS_EXCEPTION(db::DbError, e.form.writePdf(1, e.out.filePath("no/such/folder/u.pdf")));
    }


    // ------------------------------------------------------------------ languages

    void languages_data()
    {
        QTest::addColumn<QString>("language");
        // One row for each contract language, named after it and carrying its code.
        for (const contracts::ContractLanguage& l : contracts::contractLanguages())
            QTest::newRow(qPrintable(l.name)) << l.code;
    }
    // Every label of the page carries its translation (none on the Croatian page) within its
    // own cell: the words pdftotext finds touching a label's cell lie inside it and are the
    // label's and its translation's words. Values keep the Croatian notation, the footer holds
    // the rental conditions of the language, and the page stays one page.
    void languages()
    {
        QFETCH(QString, language);
        Env e;
        e.contract(5, {{"CIJENA", dec("1234.56")}, {"KOL_DANA", 3}, {"VALUTA", QDate(2024, 5, 15)},
                       {"NACIN_PLACANJA", QStringLiteral("Gotovina")}, {"STARA_OSTECENJA", QStringLiteral("Ogrebotina")},
                       {"SATI_OD", QDateTime(QDate(2024, 5, 1), QTime(10, 0))}, {"SATI_DO", QDateTime(QDate(2024, 5, 4), QTime(10, 0))},
                       {"PRVA_POMOC_DN", "DA"}, {"SVEUKUPNO", dec("4567.89")}, {"JEZIK_UGOVORA", language}});
        std::vector<contracts::PlacedLabel> placed;
        // An empty language prints in the contract's JEZIK_UGOVORA; placed is filled by pdfIn's
        // second print.
        const Page p = readPdf(e.pdfIn(5, QString(), &placed));   // the contract's own language
        QCOMPARE(p.pages, 1);
        QVERIFY(placed.size() > 60);
        for (const contracts::PlacedLabel& l : placed) {
            const QString where = l.croatian + QStringLiteral(" / ") + l.translation;
            QCOMPARE(l.page, 1);
            // A label carries a translation exactly when the page is not Croatian.
            QVERIFY2(l.translation.isEmpty() == (language == "hr"), qPrintable(where));
            QStringList found;
            for (const Word& w : p.words) {
                const QRectF overlap = w.box.intersected(l.cell);
                // Only words that touch the cell by at least 0.05 mm in both directions are
                // checked; each must lie inside the cell widened by 0.15 mm on every side.
                if (overlap.width() < 0.05 || overlap.height() < 0.05) continue;
                QVERIFY2(l.cell.adjusted(-0.15, -0.15, 0.15, 0.15).contains(w.box),
                         qPrintable(QStringLiteral("%1: \"%2\" leaves its cell").arg(where, w.text)));
                found << w.text;
            }
            // Found and expected words are sorted before comparing, so their order is ignored but
            // every word must appear as often as expected.
            QStringList expected = (l.croatian + QLatin1Char(' ') + l.translation).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            found.sort();
            expected.sort();
            QCOMPARE(found, expected);
        }
        // no two words of the page lie on one another
        for (size_t i = 0; i < p.words.size(); ++i)
            for (size_t k = i + 1; k < p.words.size(); ++k) {
                const QRectF o = p.words[i].box.intersected(p.words[k].box);
                // Two words may overlap by less than 0.3 mm in width or in height.
                QVERIFY2(o.width() < 0.3 || o.height() < 0.3,
                         qPrintable(QStringLiteral("\"%1\" on \"%2\"").arg(p.words[i].text, p.words[k].text)));
            }
        // the values as on the Croatian page
        QCOMPARE(p.detail(0, 19.8, 27.1), QString("1.234,56"));
        QCOMPARE(p.detail(27.1 + 23.8 + 27.1, 29.8, 27.1), QString("15. 05. 2024."));
        QCOMPARE(p.detail(0, 6.3, 46.3), QString("ZG 1234-AB"));
        QCOMPARE(p.in(damageCell(49.3, 0)), QString("Ogrebotina"));
        QCOMPARE(p.detail(0, 139.6, 39.7), QString("Ana Horvat"));
        QCOMPARE(p.header(6.3, 6.4, 23.3, 5.6), QString("5/2024"));
        // the footer: the language's conditions, inside the footer band
        const contracts::ContractLanguage& l = contracts::contractLanguage(language);
        QVERIFY2(p.has(l.conditions[3]), qPrintable(l.conditions[3]));
        // Compared with the layout text after simplifying, so that line breaks and padding do not
        // matter.
        QVERIFY(p.layout.simplified().contains(l.conditions[0].simplified()));
        // The Croatian price-list line appears only on the Croatian page.
        QCOMPARE(p.has("CJENIK I UVJETI NAJMA SU SASTAVNI DIO UGOVORA"), language == "hr");
        // The last three words of the sixth conditions paragraph must end within 41.9 mm of the
        // footer's top, with a 0.1 mm margin.
        for (const Word& w : p.find(l.conditions[5].section(QLatin1Char(' '), -3)))
            QVERIFY(w.box.bottom() <= kFooterTop + 41.9 + 0.1);
        // asked for another language, the page is in that one
        const Page asked = readPdf(e.pdfIn(5, language == "de" ? "it" : "de"));
        // Asks for German unless the contract is German, in which case Italian, and looks for that
        // language's plate label.
        QVERIFY(asked.has(language == "de" ? "Targa" : "Amtliches Kennzeichen"));
    }

    // The agency's own conditions, typed in the settings: a text that fits takes the footer's
    // place; a longer one goes on page two, in the contract's language, and the footer of page
    // one says so above the signature line. "Zadani tekst" brings the usual ones back.
    void agencyConditions()
    {
        Env e;
        e.contract(6, {{"JEZIK_UGOVORA", "en"}});
        settings::TOptionForm::setPrinterSource([] { return QStringList(); });
        settings::TOptionForm options;
        options.show();
        QTabWidget* pages = options.PageControl1;
        // The tab is clicked as a user would click it; the check after it confirms that the page
        // switched.
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(pages->indexOf(options.UvjetiNajmaPage)).center());
        QCOMPARE(pages->currentWidget(), static_cast<QWidget*>(options.UvjetiNajmaPage));
        QComboBox* jezik = options.UvjetiNajmaPage->JezikUvjeta;
        QPlainTextEdit* uvjeti = options.UvjetiNajmaPage->UvjetiNajma;
        // The editor opens on the Croatian default conditions.
        QCOMPARE(uvjeti->toPlainText(), contracts::defaultConditions("hr"));
        // Ctrl+A and Delete clear the editor, and Return separates the paragraphs.
        auto typeConditions = [&](const QStringList& paragraphs) {
            uvjeti->setFocus(Qt::TabFocusReason);
            QTest::keyClick(uvjeti, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(uvjeti, Qt::Key_Delete);
            for (int i = 0; i < paragraphs.size(); ++i) {
                if (i > 0) QTest::keyClick(uvjeti, Qt::Key_Return);
                typeText(uvjeti, paragraphs[i]);
            }
        };
        // Croatian: a short text of the agency's own
        typeConditions({"Najam prema općim uvjetima Auto Jadrana.", "Potpis najmoprimca: ________"});
        // English: twenty clauses
        jezik->setFocus(Qt::TabFocusReason);
        // Down moves the combo box to the next language, English, which loads its default text.
        QTest::keyClick(jezik, Qt::Key_Down);
        QCOMPARE(jezik->currentText(), QString("English"));
        QCOMPARE(uvjeti->toPlainText(), contracts::defaultConditions("en"));
        QStringList clauses;
        for (int i = 1; i <= 20; ++i)
            clauses << QStringLiteral("%1. The renter shall return the vehicle in the condition in which it was received, "
                                      "with a full tank, clean inside, on the agreed day and at the agreed place.").arg(i);
        typeConditions(clauses);
        // German: changed, then the usual text back
        QTest::keyClick(jezik, Qt::Key_Down);
        typeConditions({"Etwas anderes."});
        // BZadaniUvjeti puts back German's default text, so German ends up with nothing of its own
        // to store.
        QTest::mouseClick(options.UvjetiNajmaPage->BZadaniUvjeti, Qt::LeftButton);
        QCOMPARE(uvjeti->toPlainText(), contracts::defaultConditions("de"));
        // A screenshot is saved only when KAVOR_SCREENS names a folder.
        if (const QString folder = qEnvironmentVariable("KAVOR_SCREENS"); !folder.isEmpty())
            options.grab().save(folder + "/postavke_uvjeti.png");
        // Button1 stores the settings and closes the dialog.
        QTest::mouseClick(options.Button1, Qt::LeftButton);
        QVERIFY(!options.isVisible());
        {
            auto store = settings::machineStore();
            store->beginGroup(settings::kConditionsKey);
            // Only the languages whose text differs from the default are stored, and the
            // paragraphs are joined with "\n".
            QCOMPARE(store->childKeys(), (QStringList{"en", "hr"}));   // the usual ones are not stored
            QCOMPARE(store->value("hr").toString(), QString("Najam prema općim uvjetima Auto Jadrana.\nPotpis najmoprimca: ________"));
        }

        // the contract in English: the clauses on page two
        const QString file = e.pdfIn(6, QString());
        if (const QString folder = qEnvironmentVariable("KAVOR_SCREENS"); !folder.isEmpty())
            QFile::copy(file, folder + "/uvjeti_na_drugoj_stranici.pdf");
        // Each page is read by itself; first.pages comes from pdfinfo and so counts the whole
        // file.
        const Page first = readPdf(file, 1), second = readPdf(file, 2);
        QCOMPARE(first.pages, 2);
        QVERIFY(first.has("THE TERMS AND CONDITIONS OF RENTAL ON PAGE 2"));
        QVERIFY(first.has("RENTER'S SIGNATURE"));
        QVERIFY(!first.has("The renter shall return"));
        QVERIFY(!first.has("THE PRICE LIST AND THE TERMS"));
        // All twenty clauses are on page two.
        QCOMPARE(int(second.layout.count("The renter shall return the vehicle")), 20);
        QVERIFY(second.has("20. The renter shall return"));
        QVERIFY(second.has("UVJETI NAJMA"));
        QVERIFY(second.has("Terms and conditions of rental"));
        QVERIFY(second.has("6/2024"));
        QVERIFY(second.has("RENTER'S SIGNATURE"));
        // Page two keeps a 6 mm margin above the bottom of the A4 sheet, which is 297 mm tall.
        for (const Word& w : second.words) QVERIFY(w.box.bottom() <= 297.0 - 6.0);
        // in Croatian the agency's short text in the footer, on one page
        Page p = readPdf(e.pdfIn(6, "hr"));
        QCOMPARE(p.pages, 1);
        QVERIFY(p.has("Najam prema općim uvjetima Auto Jadrana."));
        QVERIFY(p.has("Potpis najmoprimca:"));
        QVERIFY(!p.has("CJENIK I UVJETI NAJMA SU SASTAVNI DIO UGOVORA"));
        // The agency's short text sits in the footer band.
        for (const Word& w : p.find("Potpis najmoprimca:")) QVERIFY(w.box.top() > kFooterTop);
        // in German the usual conditions
        p = readPdf(e.pdfIn(6, "de"));
        QCOMPARE(p.pages, 1);
        QVERIFY(p.has("PREISLISTE UND MIETBEDINGUNGEN SIND BESTANDTEIL DIESES VERTRAGS"));
        // the dialog's fields are the live settings
        e.form.OptionForm = &options;
        // With OptionForm set, text typed in the dialog's field prints even for German, whose
        // stored text is the default.
        options.UvjetiNajmaPage->UvjetiNajma->setPlainText(QStringLiteral("Kratki uvjeti."));
        QVERIFY(readPdf(e.pdfIn(6, "de")).has("Kratki uvjeti."));
        e.form.OptionForm = nullptr;
        settings::TOptionForm::setPrinterSource(nullptr);
    }

    // ------------------------------------------------------------------ the database tool

    void toolWritesTheSamePage()
    {
        Env e;
        TempStores::setMain("Tvrtka", QStringLiteral("Najam Đakovo d.o.o."));
        e.contract(21, {{"CIJENA", dec("45.00")}, {"KOL_DANA", 2}, {"STARA_OSTECENJA", QStringLiteral("Ogrebotina")}});
        const QString reference = readPdf(e.pdf(21)).layout;
        e.dm.DB.close();   // the embedded engine opens the file in one process at a time

        // The tool must read the same settings file, so the folder two levels above that file is
        // given to it as XDG_CONFIG_DIRS.
        const QString storeFile = settings::machineStore()->fileName();   // <dir>/Brelmor/Kavor.conf
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_DIRS", QFileInfo(storeFile).dir().absolutePath().section('/', 0, -2));
        // The offscreen platform lets the tool draw without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        auto tool = [&](int id, const QString& file, const QStringList& more = {}) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(KAVOR_BUILD_DIR "/kavor-db"), QStringList{"pdf", e.d.path(), QString::number(id), file} + more);
            p.waitForFinished(60000);
            // Only the exit code is returned; a tool that does not finish within a minute is not
            // reported separately.
            return p.exitCode();
        };
        const QString file = e.out.filePath("alat.pdf");
        QCOMPARE(tool(21, file), 0);
        const Page p = readPdf(file);
        // The tool's page must match the form's page text for text.
        QCOMPARE(p.layout, reference);
        QVERIFY(p.has("Najam Đakovo d.o.o."));
        QCOMPARE(p.in(damageCell(49.3, 9)), QString("PREGLEDAO POTPIS-ZA Najam Đakovo"));
        // in a language asked for, or refused when there is no such one
        const QString italian = e.out.filePath("alat-it.pdf");
        QCOMPARE(tool(21, italian, {"--lang", "it"}), 0);
        const Page it = readPdf(italian);
        QVERIFY(it.has("Contratto di noleggio veicolo"));
        QVERIFY(it.has("IL LISTINO PREZZI E LE CONDIZIONI DI NOLEGGIO SONO PARTE INTEGRANTE DEL CONTRATTO"));
        // An unknown language is refused with exit code 2.
        QCOMPARE(tool(21, e.out.filePath("alat-xx.pdf"), {"--lang", "fr"}), 2);

        // a key without a contract: the empty page, and the tool says so
        const QString missing = e.out.filePath("nema.pdf");
        // A key without a contract exits with 1 but still writes the empty page.
        QCOMPARE(tool(404, missing), 1);
        QVERIFY(readPdf(missing).has("Ugovor o najmu vozila"));
    }
};

KAVOR_APP_TEST_MAIN(TstPrintout)
#include "tst_printout.moc"
