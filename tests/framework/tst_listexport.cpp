// Export of a list from the grid frame's popup menu: the workbook read back from its sheet
// XML (values, cell types, number formats, the bold frozen title row) and the CSV file
// (byte-order mark, ";", decimal comma), both with the columns and rows as shown, the colour
// column as names and the totals below the list.
#include "db/datamodule.h"
#include "framework/dialogs.h"
#include "framework/frgrid.h"
#include "fixture.h"
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using fw::TFrGrid;

namespace {

// One cell of a sheet read back: its kind ("s" text, "n" number), its value as the file holds
// it (texts resolved), its number format and whether its font is bold.
struct Cell {
    QString type, value, format;
    bool bold = false;
};

// Only cells that carry a <v> element end up in cells, so an empty cell is absent rather than
// stored blank, and at() then returns an empty string.
struct Sheet {
    QMap<QString, Cell> cells;   // "A1" -> cell
    bool frozenTitle = false;
    QString name;
    QString at(const QString& ref) const { return cells.value(ref).value; }
};

// Runs the external unzip tool with -p, which writes one archive member to standard output. It
// needs unzip on the PATH. It returns an empty array on a 30-second timeout or a non-zero exit, so
// a missing member reads as empty XML and adds nothing to the sheet.
QByteArray unzip(const QString& file, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

// Reads the parts in this order: shared strings, styles, workbook, first worksheet. The worksheet
// comes last because each cell's "s" value indexes the shared strings and its style index points
// into the xfs list built from styles.xml.
Sheet readXlsx(const QString& file)
{
    Sheet sheet;
    QStringList strings;
    {
        // Each <si> becomes one entry, and all of its <t> runs are joined. Entries are appended in
        // file order, so a cell's numeric value is its index into strings.
        QXmlStreamReader x(unzip(file, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) { inSi = true; current.clear(); }
            else if (x.isEndElement() && x.name() == QLatin1String("si")) { inSi = false; strings << current; }
            else if (inSi && x.isStartElement() && x.name() == QLatin1String("t")) current += x.readElementText();
        }
    }
    // Seeded with built-in ids 0 and 14. A <numFmt> element adds or overwrites an id. Any other
    // built-in id maps to an empty string.
    QMap<int, QString> numFmts{{0, QStringLiteral("General")}, {14, QStringLiteral("m/d/yyyy")}};
    QList<bool> fontBold;
    // Only <xf> elements inside cellXfs are collected. The section switches to cellStyleXfs there,
    // so their <xf> entries are skipped. Each <font> adds a non-bold entry, and a following <b>
    // marks that last font bold.
    QList<QPair<int, int>> xfs;   // numFmtId, fontId
    {
        QXmlStreamReader x(unzip(file, QStringLiteral("xl/styles.xml")));
        QString section;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                if (n == QLatin1String("fonts") || n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs")) section = n.toString();
                else if (n == QLatin1String("numFmt"))
                    numFmts[x.attributes().value("numFmtId").toInt()] = x.attributes().value("formatCode").toString();
                else if (n == QLatin1String("font") && section == QLatin1String("fonts")) fontBold << false;
                else if (n == QLatin1String("b") && section == QLatin1String("fonts")) fontBold.last() = true;
                else if (n == QLatin1String("xf") && section == QLatin1String("cellXfs"))
                    xfs << qMakePair(x.attributes().value("numFmtId").toInt(), x.attributes().value("fontId").toInt());
            }
        }
    }
    {
        QXmlStreamReader x(unzip(file, QStringLiteral("xl/workbook.xml")));
        while (!x.atEnd()) {
            x.readNext();
            // If there are several sheet elements, the last one's name is kept. Only sheet1.xml is
            // read below.
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) sheet.name = x.attributes().value("name").toString();
        }
    }
    QXmlStreamReader x(unzip(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    Cell cell;
    while (!x.atEnd()) {
        x.readNext();
        // True only for a frozen pane split after exactly one row, the title row.
        if (x.isStartElement() && x.name() == QLatin1String("pane"))
            sheet.frozenTitle = x.attributes().value("state") == QLatin1String("frozen") && x.attributes().value("ySplit") == QLatin1String("1");
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value("r").toString();
            cell = Cell();
            // With no "t" attribute the cell counts as a number, which is the SpreadsheetML
            // default.
            cell.type = x.attributes().hasAttribute("t") ? x.attributes().value("t").toString() : QStringLiteral("n");
            // A missing "s" reads as 0, the first cellXfs entry. The guard below leaves format and
            // bold unset for an index out of range.
            const int s = x.attributes().value("s").toInt();
            if (s < xfs.size()) {
                cell.format = numFmts.value(xfs[s].first);
                cell.bold = xfs[s].second < fontBold.size() && fontBold[xfs[s].second];
            }
        } else if (x.isStartElement() && x.name() == QLatin1String("v")) {
            cell.value = x.readElementText();
            // Shared-string cells are resolved to their text. An out-of-range index gives an empty
            // string.
            if (cell.type == QLatin1String("s")) cell.value = strings.value(cell.value.toInt());
            sheet.cells[ref] = cell;
        }
    }
    return sheet;
}

// Customers with Croatian letters, amounts, dates and empty values; a colour column standing
// for a column the window draws itself.
struct Env : testing_support::DataFixture {
    db::Dataset query{&dm.DB, &dm.Read};
    db::Dataset totals{&dm.DB, &dm.Read};
    QWidget window;
    // Parented to window, so Qt deletes it together with the window.
    TFrGrid* frame = new TFrGrid(&window);
    // The directory and every exported file in it are removed when Env is destroyed.
    QTemporaryDir out;
    Env()
    {
        // The workbook test expects this window title as the sheet name.
        window.setWindowTitle(QStringLiteral("Korisnici"));
        // Row 1 has Croatian letters and a large amount. Row 2 has a ";" and quotes to force CSV
        // quoting, plus null e-mail and amount. Row 3's name looks like a formula and must stay
        // text.
        d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, E_MAIL, RABAT) "
                "values (1, 'Željko Čačić', 'DA', 'Ilica 1', 'zeljko@mail.hr', 1234567.5)",
                "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, E_MAIL, RABAT) "
                "values (2, 'Đurđa; \"Šišmiš\"', 'NE', 'Ilica 2', null, null)",
                "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, E_MAIL, RABAT) "
                "values (3, '=1+2', 'NE', 'Ilica 3', 'ana@mail.hr', 0.25)"});
        // DATUM adds IDKORISNIKA days to 2024-12-30: id 1 gives 2024-12-31, id 3 gives 2025-01-02,
        // and id 2 gets null. BOJA is 65536, 131072 and 196608. Descending order lists the rows as
        // 3, 2, 1.
        query.sql() << "select IDKORISNIKA, NAZIV_KORISNIKA, E_MAIL, RABAT, ZASTUPA_TVRTKU_DANE,"
                    << "  case when IDKORISNIKA = 2 then null else cast(dateadd(IDKORISNIKA day to date '2024-12-30') as date) end as DATUM,"
                    << "  IDKORISNIKA * 65536 as BOJA"
                    << "from KORISNICI order by IDKORISNIKA desc";
        frame->setDataSet(&query);
        frame->setColumns({{"IDKORISNIKA", "##", 39},
                           {"NAZIV_KORISNIKA", "Naziv korisnika"},
                           {"E_MAIL", "e-mail"},
                           {"RABAT", "Rabat", 80, Qt::AlignRight, Qt::AlignRight, "###,###,##0.00"},
                           {"ZASTUPA_TVRTKU_DANE", "Tvrtka"},
                           {"DATUM", "Datum"},
                           {"BOJA", "Boja"}});
        // Only 65536 (customer 1) becomes "Plava". The others map to an empty text, which leaves
        // no cell in the workbook and an empty field in the CSV.
        frame->setExportText("BOJA", [](const db::Value& v, int) { return v.toInt() == 65536 ? QStringLiteral("Plava") : QString(); });
        // sum ignores the null amount: 1234567.5 + 0.25 = 1234567.75. BROJ is not passed to
        // setExportTotals, so only UKUPNO is exported.
        totals.sql() << "select sum(RABAT) as UKUPNO, count(*) as BROJ from KORISNICI";
        totals.define("UKUPNO").setDisplayFormat("###,###,##0.00");
        totals.open();
        frame->setExportTotals(&totals, {{"UKUPNO", "Ukupno rabat"}});
        query.open();
        window.resize(800, 300);
        frame->resize(800, 300);
        window.show();
        // as the user left it: e-mail hidden, the date moved in front of the name
        QHeaderView* h = frame->Grid->horizontalHeader();
        // Logical section 2 is E_MAIL. Moving DATUM from visual 5 to 1 gives the shown order ##,
        // Datum, Naziv, Rabat, Tvrtka, Boja.
        h->hideSection(2);
        h->moveSection(h->visualIndex(5), 1);
    }
    // Queues path as the answer to the next save dialog, then triggers the export. Without a
    // queued answer the dialog counts as cancelled.
    QString exportTo(QAction* action, const QString& name)
    {
        const QString path = out.filePath(name);
        dialogs.fileAnswers.push_back(path);
        action->trigger();
        return path;
    }
};

} // namespace

class TstListExport : public QObject {
    Q_OBJECT
private slots:
    // Set once before every test so the CSV gets a decimal comma and dd.MM.yyyy dates.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia)); }

    void popupMenuOffersBothExports()
    {
        Env e;
        QCOMPARE(e.frame->IzvozXlsx->text(), QStringLiteral("Izvoz u Excel (XLSX)…"));
        QCOMPARE(e.frame->IzvozCsv->text(), QStringLiteral("Izvoz u CSV…"));
        QVERIFY(e.frame->PopupMenu->actions().contains(e.frame->IzvozXlsx));
        QVERIFY(e.frame->PopupMenu->actions().contains(e.frame->IzvozCsv));
        // A screenshot of the open menu is saved only when the variable names a folder.
        if (const QString folder = qEnvironmentVariable("KAVOR_SCREENS"); !folder.isEmpty()) {
            e.frame->PopupMenu->popup(QPoint(10, 10));
            QVERIFY(e.frame->PopupMenu->grab().save(folder + "/izvoz_izbornik.png"));
            e.frame->PopupMenu->hide();
        }
    }

    void workbookHoldsTheListAsShown()
    {
        Env e;
        // The name has no suffix, and the export is expected to add ".xlsx".
        const QString path = e.exportTo(e.frame->IzvozXlsx, "korisnici");   // no suffix typed
        QCOMPARE(e.dialogs.texts("save"), QStringList{"Izvoz u Excel (XLSX)"});
        QVERIFY2(e.dialogs.texts("error").isEmpty(), qPrintable(e.dialogs.texts("error").join('|')));
        QVERIFY(QFile::exists(path + ".xlsx"));
        const Sheet s = readXlsx(path + ".xlsx");
        QCOMPARE(s.name, QStringLiteral("Korisnici"));
        QVERIFY(s.frozenTitle);

        // titles in the shown order, bold; the hidden column left out
        const QStringList titles{"##", "Datum", "Naziv korisnika", "Rabat", "Tvrtka", "Boja"};
        // One column letter per expected title, A to F.
        const QString letters = "ABCDEF";
        for (int i = 0; i < titles.size(); ++i) {
            const Cell c = s.cells.value(QString(letters[i]) + "1");
            QCOMPARE(c.value, titles[i]);
            QVERIFY(c.bold);
        }
        // Six columns only: the hidden e-mail column takes no letter.
        QVERIFY(!s.cells.contains("G1"));

        // rows in the shown order (3, 2, 1): numbers, dates, texts, empties
        struct Expect { QString ref, type, value, format; };
        // Row 2 is customer 3, row 3 customer 2 and row 4 customer 1. Dates are serial day
        // numbers, and the grid's ###,###,##0.00 is expected as #,##0.00.
        const Expect cells[] = {
            {"A2", "n", "3", ""},
            {"B2", "n", "45659", "dd.mm.yyyy"},          // 2 January 2025
            {"C2", "s", "=1+2", ""},                      // a text, never a formula
            {"D2", "n", "0.25", "#,##0.00"},
            {"E2", "s", "NE", ""},
            {"C3", "s", "Đurđa; \"Šišmiš\"", ""},
            {"D4", "n", "1234567.5", "#,##0.00"},
            {"B4", "n", "45657", "dd.mm.yyyy"},           // 31 December 2024
            {"F4", "s", "Plava", ""},                     // the colour column's name
            {"E4", "s", "DA", ""},
        };
        for (const Expect& x : cells) {
            const Cell c = s.cells.value(x.ref);
            QVERIFY2(s.cells.contains(x.ref), qPrintable(x.ref));
            QCOMPARE(c.type, x.type);
            QCOMPARE(c.value, x.value);
            // An empty expected format means the format is not checked.
            if (!x.format.isEmpty()) QCOMPARE(c.format, x.format);
        }
        // B3 and D3 are customer 2's null date and amount. F2 and F3 are the colour texts left
        // empty.
        for (const char* empty : {"B3", "D3", "F2", "F3"}) QVERIFY2(!s.cells.contains(empty), empty);

        // the totals below the list, after an empty row
        QVERIFY(!s.cells.contains("A5"));
        // Totals go in row 6, after the empty row 5: the title in A and the value in B.
        QCOMPARE(s.at("A6"), QStringLiteral("Ukupno rabat"));
        QCOMPARE(s.cells.value("B6").type, QStringLiteral("n"));
        QCOMPARE(s.at("B6"), QStringLiteral("1234567.75"));
        QCOMPARE(s.cells.value("B6").format, QStringLiteral("#,##0.00"));
        // A single information message follows a successful export.
        QCOMPARE(e.dialogs.texts("information").size(), 1);
    }

    void csvHoldsTheListAsShown()
    {
        Env e;
        const QString path = e.exportTo(e.frame->IzvozCsv, "korisnici.csv");
        QVERIFY2(e.dialogs.texts("error").isEmpty(), qPrintable(e.dialogs.texts("error").join('|')));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The UTF-8 byte-order mark comes before the first title.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Lines end with CRLF, so the final line break leaves a trailing empty string after the
        // split.
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        // Hidden e-mail is dropped. A field with ";" or quotes is quoted with doubled quotes.
        // "=1+2" is prefixed with an apostrophe. Nulls become empty fields. An empty line
        // separates the totals, and the last "" comes from the final CRLF.
        const QStringList expected{
            "##;Datum;Naziv korisnika;Rabat;Tvrtka;Boja",
            "3;02.01.2025;'=1+2;0,25;NE;",
            "2;;\"Đurđa; \"\"Šišmiš\"\"\";;NE;",
            "1;31.12.2024;Željko Čačić;1234567,50;DA;Plava",
            "",
            "Ukupno rabat;1234567,75",
            ""};
        QCOMPARE(lines, expected);
    }

    void cancelledDialogWritesNothing()
    {
        Env e;
        // Nothing is queued, so the save dialog returns no file.
        e.frame->IzvozCsv->trigger();   // no answer: cancelled
        QCOMPARE(e.dialogs.texts("save").size(), 1);
        QVERIFY(e.dialogs.texts("information").isEmpty());
        // No file of any kind is left in the output folder.
        QVERIFY(QDir(e.out.path()).entryList(QDir::Files).isEmpty());
    }

    void unwritableFileIsReported()
    {
        Env e;
        // a folder that does not exist
        e.exportTo(e.frame->IzvozXlsx, "nema/korisnici.xlsx");
        QCOMPARE(e.dialogs.texts("error").size(), 1);
        // The error text is expected to say the file cannot be written, and no success message
        // follows.
        QVERIFY(e.dialogs.texts("error").first().contains("se ne može zapisati"));
        QVERIFY(e.dialogs.texts("information").isEmpty());
    }
};

QTEST_MAIN(TstListExport)
#include "tst_listexport.moc"
