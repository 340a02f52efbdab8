// Export of a list from the grid frame's popup menu: the workbook read back by a spreadsheet
// library (values, cell types, number formats, the bold frozen header row with its filter)
// and the CSV file (byte-order mark, ";", decimal comma), both with the columns and rows as
// shown, the colour column as names, a column's sum under it and the other totals below the
// list; all on a Croatian workstation, whose C library writes "768,23" unless told otherwise.
// Which texts a CSV file guards as formulas.
#include "db/datamodule.h"
#include "framework/dialogs.h"
#include "framework/frgrid.h"
#include "fixture.h"
#include "workbook.h"
#include <clocale>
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

using testing_support::Workbook;
using testing_support::readWorkbook;

// Customers with Croatian letters, amounts, dates and empty values; a colour column standing
// for a column the window draws itself.
struct Env : testing_support::DataFixture {
    db::Dataset query{&dm.DB, &dm.Read};
    db::Dataset totals{&dm.DB, &dm.Read};
    QWidget window;
    TFrGrid* frame = new TFrGrid(&window);
    QTemporaryDir out;
    Env()
    {
        window.setWindowTitle(QStringLiteral("Korisnici"));
        d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, E_MAIL, RABAT) "
                "values (1, 'Željko Čačić', 'DA', 'Ilica 1', 'zeljko@mail.hr', 1234567.5)",
                "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, E_MAIL, RABAT) "
                "values (2, 'Đurđa; \"Šišmiš\"', 'NE', 'Ilica 2', null, null)",
                "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, E_MAIL, RABAT) "
                "values (3, '=1+2', 'NE', 'Ilica 3', 'ana@mail.hr', 768.23)"});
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
        frame->setExportText("BOJA", [](const db::Value& v, int) { return v.toInt() == 65536 ? QStringLiteral("Plava") : QString(); });
        totals.sql() << "select sum(RABAT) as UKUPNO, sum(RABAT) as RABAT, count(*) as BROJ from KORISNICI";
        totals.define("UKUPNO").setDisplayFormat("###,###,##0.00");
        totals.open();
        // RABAT is a column of the list: its sum stands under it
        frame->setExportTotals(&totals, {{"UKUPNO", "Ukupno rabat"}, {"RABAT", "Rabat"}});
        query.open();
        window.resize(800, 300);
        frame->resize(800, 300);
        window.show();
        // as the user left it: e-mail hidden, the date moved in front of the name
        QHeaderView* h = frame->Grid->horizontalHeader();
        h->hideSection(2);
        h->moveSection(h->visualIndex(5), 1);
    }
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
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
        // the C library's numbers as a Croatian workstation has them, whatever this run's environment
        QVERIFY2(std::setlocale(LC_NUMERIC, "hr_HR.UTF-8"), "the locale hr_HR.UTF-8 is missing (scripts/setup.sh makes it)");
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", 768.23);
        QCOMPARE(QByteArray(text), QByteArray("768,23"));
    }

    void popupMenuOffersBothExports()
    {
        Env e;
        QCOMPARE(e.frame->IzvozXlsx->text(), QStringLiteral("Izvoz u Excel (XLSX)…"));
        QCOMPARE(e.frame->IzvozCsv->text(), QStringLiteral("Izvoz u CSV…"));
        QVERIFY(e.frame->PopupMenu->actions().contains(e.frame->IzvozXlsx));
        QVERIFY(e.frame->PopupMenu->actions().contains(e.frame->IzvozCsv));
        if (const QString folder = qEnvironmentVariable("KAVOR_SCREENS"); !folder.isEmpty()) {
            e.frame->PopupMenu->popup(QPoint(10, 10));
            QVERIFY(e.frame->PopupMenu->grab().save(folder + "/izvoz_izbornik.png"));
            e.frame->PopupMenu->hide();
        }
    }

    void workbookHoldsTheListAsShown()
    {
        Env e;
        const QString path = e.exportTo(e.frame->IzvozXlsx, "korisnici");   // no suffix typed
        QCOMPARE(e.dialogs.texts("save"), QStringList{"Izvoz u Excel (XLSX)"});
        QVERIFY2(e.dialogs.texts("error").isEmpty(), qPrintable(e.dialogs.texts("error").join('|')));
        QVERIFY(QFile::exists(path + ".xlsx"));
        QVERIFY(QFile::permissions(path + ".xlsx") & QFile::ReadGroup);   // the accountant may read it
        const Workbook s = readWorkbook(path + ".xlsx");
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        QCOMPARE(s.sheet, QStringLiteral("Korisnici"));
        QCOMPARE(s.freeze, QStringLiteral("A2"));      // the header row stays in sight
        QCOMPARE(s.filter, QStringLiteral("A1:F4"));   // the header's filter over the rows, not the totals

        // titles in the shown order, bold; the hidden column left out
        const QStringList titles{"##", "Datum", "Naziv korisnika", "Rabat", "Tvrtka", "Boja"};
        const QString letters = "ABCDEF";
        for (int i = 0; i < titles.size(); ++i) {
            const auto c = s.cells.value(QString(letters[i]) + "1");
            QCOMPARE(c.value, titles[i]);
            QVERIFY(c.bold);
        }
        QVERIFY(!s.cells.contains("G1"));

        // rows in the shown order (3, 2, 1): numbers to the cent, dates, texts, empties
        struct Expect { QString ref, type, value, format; };
        const Expect cells[] = {
            {"A2", "n", "3", ""},
            {"B2", "d", "2025-01-02T00:00:00", "dd.mm.yyyy"},
            {"C2", "s", "=1+2", ""},                      // a text, never a formula
            {"D2", "n", "768.23", "#,##0.00"},
            {"E2", "s", "NE", ""},
            {"C3", "s", "Đurđa; \"Šišmiš\"", ""},
            {"D4", "n", "1234567.5", "#,##0.00"},
            {"B4", "d", "2024-12-31T00:00:00", "dd.mm.yyyy"},
            {"F4", "s", "Plava", ""},                     // the colour column's name
            {"E4", "s", "DA", ""},
            {"A5", "s", "Ukupno:", ""},                   // the sum under its column, right below the rows
            {"D5", "n", "1235335.73", "#,##0.00"},
            {"A7", "s", "Ukupno rabat", ""},              // the other totals after an empty row
            {"B7", "n", "1235335.73", "#,##0.00"},
        };
        for (const Expect& x : cells) {
            const auto c = s.cells.value(x.ref);
            QVERIFY2(s.cells.contains(x.ref), qPrintable(x.ref));
            QCOMPARE(c.type, x.type);
            QCOMPARE(c.value, x.value);
            if (!x.format.isEmpty()) QCOMPARE(c.format, x.format);
        }
        QVERIFY(s.cells.value("D5").bold);
        for (const char* empty : {"B3", "D3", "F2", "F3", "B5", "A6"}) QVERIFY2(!s.cells.contains(empty), empty);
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
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        const QStringList expected{
            "##;Datum;Naziv korisnika;Rabat;Tvrtka;Boja",
            "3;02.01.2025;'=1+2;768,23;NE;",
            "2;;\"Đurđa; \"\"Šišmiš\"\"\";;NE;",
            "1;31.12.2024;Željko Čačić;1234567,50;DA;Plava",
            "Ukupno:;;;1235335,73;;",
            "",
            "Ukupno rabat;1235335,73",
            ""};
        QCOMPARE(lines, expected);
    }

    // What a spreadsheet opening the CSV would compute instead of showing: only that gets the
    // apostrophe.
    void csvGuardsOnlyFormulas_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("formula");
        const std::pair<const char*, bool> cases[] = {
            {"+385 91 234 567", false}, {"+385 (0)91 234-567", false}, {"+385 91/234-567", false},
            {"-", false}, {"--", false}, {"- nepoznato -", false}, {"-nepoznato-", false}, {"+ ", false},
            {"Ana", false}, {"", false}, {"091/234-567", false}, {"ana@mail.hr", false}, {"Ana + Ivo", false},
            {"=1+1", true}, {"=", true}, {"@SUM(A1:A3)", true}, {"+A1", true}, {"-2+3", true}, {"-2 + 3", true},
            {"+SUM(A1:A3)", true}, {"-A1:B2", true}, {"+\"a\"&\"b\"", true}, {"-(1+2)*3", true},
            {"+HYPERLINK(\"http://x\";\"y\")", true}, {"-Ana", true}, {"-5", true}, {"+385912345678", true},
            {"+385-91-234-567", true}, {"-1,5%", true}, {"+'List 1'!A1", true}, {"-A1 B1", true}};
        for (const auto& [text, formula] : cases) QTest::newRow(text) << QString::fromUtf8(text) << formula;
        // hostile: nested past reason, read no further and guarded
        QTest::newRow("100000 parentheses") << QStringLiteral("+") + QString(100000, QLatin1Char('(')) << true;
        QTest::newRow("a long phone-like text") << QStringLiteral("+385") + QString(50000, QLatin1Char(' ')) + QStringLiteral("1") << false;
    }
    void csvGuardsOnlyFormulas()
    {
        QFETCH(QString, text);
        QFETCH(bool, formula);
        QCOMPARE(fw::readAsFormula(text), formula);
    }

    // A text of several lines wraps and shows whole in the workbook; the CSV keeps it in one
    // quoted value; the title line names the list above the header.
    void multiLineTextsAndTitle()
    {
        Env e;
        fw::ExportTable t = e.frame->exportTable();
        t.title = QStringLiteral("Korisnici, stanje 1. 11. 2026.");
        t.rows.front()[2] = db::Value(QStringLiteral("Ilica 1\r\n10000 Zagreb"));
        t.rows.back()[2] = db::Value(QStringLiteral("+385 91 234 567"));
        const QString xlsx = e.out.filePath("t.xlsx"), csv = e.out.filePath("t.csv");
        fw::writeXlsx(t, xlsx);
        fw::writeCsv(t, csv);
        const Workbook s = readWorkbook(xlsx);
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        QCOMPARE(s.at("A1"), t.title);
        QVERIFY(s.cells.value("A1").bold);
        QCOMPARE(s.at("A2"), QStringLiteral("##"));
        QCOMPARE(s.freeze, QStringLiteral("A3"));
        QCOMPARE(s.filter, QStringLiteral("A2:F5"));
        QCOMPARE(s.at("C3"), QStringLiteral("Ilica 1\n10000 Zagreb"));
        QVERIFY(s.cells.value("C3").wrap);
        QVERIFY(s.rowHeights.value("3") >= 30);
        QVERIFY(!s.cells.value("C5").wrap);
        QCOMPARE(s.at("C5"), QStringLiteral("+385 91 234 567"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split("\r\n");
        QCOMPARE(lines.value(0), t.title);
        QCOMPARE(lines.value(1), QStringLiteral("##;Datum;Naziv korisnika;Rabat;Tvrtka;Boja"));
        QCOMPARE(lines.value(2), QStringLiteral("3;02.01.2025;\"Ilica 1"));
        QCOMPARE(lines.value(3), QStringLiteral("10000 Zagreb\";768,23;NE;"));
        QCOMPARE(lines.value(5), QStringLiteral("1;31.12.2024;+385 91 234 567;1234567,50;DA;Plava"));
    }

    void cancelledDialogWritesNothing()
    {
        Env e;
        e.frame->IzvozCsv->trigger();   // no answer: cancelled
        QCOMPARE(e.dialogs.texts("save").size(), 1);
        QVERIFY(e.dialogs.texts("information").isEmpty());
        QVERIFY(QDir(e.out.path()).entryList(QDir::Files).isEmpty());
    }

    void unwritableFileIsReported()
    {
        Env e;
        // a folder that does not exist
        e.exportTo(e.frame->IzvozXlsx, "nema/korisnici.xlsx");
        QCOMPARE(e.dialogs.texts("error").size(), 1);
        QVERIFY(e.dialogs.texts("error").first().contains("se ne može zapisati"));
        QVERIFY(e.dialogs.texts("information").isEmpty());
    }
};

QTEST_MAIN(TstListExport)
#include "tst_listexport.moc"
