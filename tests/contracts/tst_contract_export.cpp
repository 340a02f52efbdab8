// The contract overview written into files on a Croatian workstation: from the window's popup
// menu (a title line naming the period and the chosen vehicle, the header with its filter,
// every amount to the cent, each sum under its own column and equal to the database's) and by
// `kavor-db export ... ugovori FROM TO FILE` on the demo database, which writes what the window
// writes. Every workbook is read back by a spreadsheet library, never by this program's code.
#include "app/testmain.h"
#include "contracts/pickers.h"
#include "contracts/ugovoripregled.h"
#include "db/datamodule.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/locate.h"
#include "framework/frgrid.h"
#include "fixture.h"
#include "workbook.h"
#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using contracts::TFUgovoriPregled;
using db::Decimal;
using testing_support::Workbook;
using testing_support::readWorkbook;

namespace {

const QStringList kTitles = {"##", "Broj", "Datum", "Korisnik", "Vozilo", "Dana", "Iznos", "Valuta", "Datum završetka",
                             "NAJAM IZNOS", "UKUPNO CDW", "REZERVACIJA IZNOS", "DOSTAVA IZNOS", "PRANJE IZNOS", "GORIVO",
                             "KAŠNJENJE", "Rabat", "PDV"};
// The columns whose sum stands under them, with the contract's column summed.
const std::pair<const char*, const char*> kSummed[] = {
    {"Iznos", "SVEUKUPNO"},           {"NAJAM IZNOS", "NAJAM_IZNOS"},     {"UKUPNO CDW", "UKUPNO_CDW"},
    {"REZERVACIJA IZNOS", "REZERVACIJA_IZNOS"}, {"DOSTAVA IZNOS", "DOSTAVA_IZNOS"}, {"PRANJE IZNOS", "PRANJE_IZNOS"},
    {"GORIVO", "GORIVO_IZNOS"},       {"KAŠNJENJE", "KASNJENJE"}};

QString letter(int column) { return QString(QChar('A' + column)); }

Decimal dec(const QString& s)
{
    const auto d = Decimal::parse(s);
    return d ? *d : Decimal();
}

// The workbook's number as the exact decimal it stands for (two places at most).
Decimal cents(const QString& pythonNumber) { return dec(QString::number(pythonNumber.toDouble(), 'f', 2)); }

// The sums of the period's contracts, by the database.
Decimal databaseSum(db::Connection* c, const char* column, const QDate& from, const QDate& to)
{
    const QString sql = QStringLiteral("select coalesce(sum(%1), 0) from ugovori where datum_ugovora between '%2' and '%3'")
                            .arg(QLatin1String(column), from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    db::Transaction t(c);
    t.start();
    db::Statement s(c, &t);
    s.setSql(sql);
    s.execQuery();
    const Decimal v = s.column(0).toDecimal();
    s.close();
    t.commit();
    return v;
}

// Checks a workbook of the overview: the title in A1, the header in row 2, `rows` contracts,
// each summed column's cells adding up to the sum under them and to the database's.
void checkWorkbook(const Workbook& w, int rows, const QString& titleStart, const std::function<Decimal(const char*)>& sum)
{
    QVERIFY2(w.error.isEmpty(), qPrintable(w.error));
    QCOMPARE(w.sheet, QStringLiteral("Ugovori"));
    QVERIFY2(w.at("A1").startsWith(titleStart), qPrintable(w.at("A1")));
    QVERIFY(w.cells.value("A1").bold);
    for (int c = 0; c < kTitles.size(); ++c) QCOMPARE(w.at(letter(c) + "2"), kTitles[c]);
    QVERIFY(!w.cells.contains(letter(int(kTitles.size())) + "2"));
    QCOMPARE(w.freeze, QStringLiteral("A3"));
    QCOMPARE(w.filter, QStringLiteral("A2:%1%2").arg(letter(int(kTitles.size()) - 1)).arg(2 + rows));
    const int totalRow = 3 + rows;
    for (int r = 3; r < totalRow; ++r) QVERIFY2(w.cells.value(QStringLiteral("A%1").arg(r)).type == "n", qPrintable(QString::number(r)));
    QCOMPARE(w.at(QStringLiteral("A%1").arg(totalRow)), QStringLiteral("Ukupno:"));
    for (const auto& [title, column] : kSummed) {
        const QString col = letter(int(kTitles.indexOf(QString::fromUtf8(title))));
        Decimal listed;
        for (int r = 3; r < totalRow; ++r) {
            const auto cell = w.cells.value(col + QString::number(r));
            if (cell.value.isEmpty()) continue;
            QCOMPARE(cell.format, QStringLiteral("#,##0.00"));
            listed = listed + cents(cell.value);
        }
        const auto total = w.cells.value(col + QString::number(totalRow));
        QVERIFY2(total.bold, title);
        QCOMPARE(cents(total.value), sum(column));
        QCOMPARE(listed, sum(column));
    }
    // the sums without a column of their own follow below
    QCOMPARE(w.at(QStringLiteral("A%1").arg(totalRow + 2)), QStringLiteral("Oštećenja"));
    QCOMPARE(cents(w.at(QStringLiteral("B%1").arg(totalRow + 2))), sum("OSTECENJA_IZNOS"));
    QCOMPARE(w.at(QStringLiteral("A%1").arg(totalRow + 3)), QStringLiteral("Ukupno usluge"));
}

struct Env : testing_support::DataFixture {
    TFUgovoriPregled w;
    QTemporaryDir out;
    Env()
    {
        d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana Horvat', 'NE', 'A')",
                "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (2, '+385 91 234 567', 'NE', 'B')",
                "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (1, 'Opel', 'Corsa', 255, 'M', 'S', 'DA')",
                "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (2, 'Škoda', 'Fabia', 255, 'M', 'S', 'DA')",
                "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ZG-100-A', 1, '2024-01-01', '2024-12-31', 0)",
                "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ST-200-B', 2, '2024-01-01', '2024-12-31', 0)"});
        // amounts with cents that a decimal comma would lose, an empty service amount
        contract(1, 1, 1, "2024-03-01", "768.23", "600.10", "60.05", "1.01", "null");
        contract(2, 1, 2, "2024-03-15", "1234567.89", "1000000.99", "0.01", "0.00", "12.34");
        contract(3, 2, 1, "2024-03-31", "99.99", "80.00", "9.99", "5.50", "4.50");
        contract(4, 1, 1, "2024-04-01", "5000.00", "4000.00", "0", "0", "0");   // after the period
    }
    void contract(int id, int vehicle, int customer, const char* date, const char* total, const char* rent, const char* cdw,
                  const char* reservation, const char* delivery)
    {
        d.exec({QString("insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA, SVEUKUPNO, "
                        "NAJAM_IZNOS, UKUPNO_CDW, REZERVACIJA_IZNOS, DOSTAVA_IZNOS, PRANJE_IZNOS, GORIVO_IZNOS, "
                        "OSTECENJA_IZNOS, KASNJENJE, RABAT_IZNOS, PDV) values (%1, '%1/24', %2, %3, '%4', 3, %5, %6, %7, %8, %9, "
                        "2.22, 3.33, 4.44, 5.55, 1.11, 0.07)")
                    .arg(id).arg(vehicle).arg(customer).arg(QLatin1String(date), QLatin1String(total), QLatin1String(rent),
                                                            QLatin1String(cdw), QLatin1String(reservation), QLatin1String(delivery))});
    }
    QString exportTo(QAction* action, const QString& name)
    {
        const QString path = out.filePath(name);
        dialogs.fileAnswers.push_back(path);
        action->trigger();
        return path;
    }
};

// kavor-db with the Croatian workstation's environment, whatever this run's.
int runTool(const QStringList& args, QString* output = nullptr)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("hr_HR.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("hr_HR.UTF-8"));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(KAVOR_BUILD_DIR "/kavor-db"), args);
    if (!tool.waitForFinished(180000)) return -1;
    if (output) *output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    return tool.exitCode();
}

} // namespace

class TstContractExport : public QObject {
    Q_OBJECT
private slots:
    // The window's export of March with one vehicle chosen: its two contracts, the title naming
    // the period and the vehicle, the sums of that vehicle under their columns.
    void windowExportsTheListWithItsTitleAndSums()
    {
        Env e;
        e.w.showPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
        fw::TDBLookupComboBox* vozilo = e.w.FrVozila->DBLookupComboBoxVozilo;
        vozilo->showPopup();
        vozilo->hidePopup();
        int opel = 0;
        while (opel < vozilo->count() && !vozilo->itemText(opel).contains("Opel")) ++opel;
        QVERIFY(opel < vozilo->count());
        vozilo->setFocus(Qt::MouseFocusReason);
        vozilo->setCurrentIndex(opel);
        emit vozilo->activated(opel);
        QCOMPARE(e.w.IBQuery1.recordCount(), 2);

        const QString path = e.exportTo(e.w.TFrGridUgovor->IzvozXlsx, "ozujak.xlsx");
        QVERIFY2(e.dialogs.texts("error").isEmpty(), qPrintable(e.dialogs.texts("error").join('|')));
        const Workbook w = readWorkbook(path);
        const QLocale loc;
        const QString title = QStringLiteral("Ugovori od %1 do %2, vozilo: ")
                                  .arg(loc.toString(QDate(2024, 3, 1), QLocale::ShortFormat),
                                       loc.toString(QDate(2024, 3, 31), QLocale::ShortFormat));
        checkWorkbook(w, 2, title, [&](const char* column) {
            return e.d.committed(QStringLiteral("select coalesce(sum(%1), 0) from ugovori where idvozila = 1 and "
                                                "datum_ugovora between '2024-03-01' and '2024-03-31'").arg(QLatin1String(column)))
                .toDecimal();
        });
        QVERIFY2(w.at("A1").contains("Opel Corsa"), qPrintable(w.at("A1")));
        // to the cent, on a workstation whose C library writes "768,23"
        QCOMPARE(w.at("G3"), QStringLiteral("768.23"));
        QCOMPARE(w.at("G4"), QStringLiteral("1234567.89"));
        QCOMPARE(w.at("G5"), QStringLiteral("1235336.12"));
        QCOMPARE(w.cells.value("M3").value, QString());   // an empty amount stays empty
        QCOMPARE(w.at("D4"), QStringLiteral("+385 91 234 567"));

        // the CSV: the same lines, the phone number as it is, the sums under their columns
        const QString csv = e.exportTo(e.w.TFrGridUgovor->IzvozCsv, "ozujak.csv");
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split("\r\n");
        QVERIFY2(lines.value(0).startsWith(title), qPrintable(lines.value(0)));
        QCOMPARE(lines.value(1), kTitles.join(';'));
        QCOMPARE(lines.value(3).section(';', 3, 3), QStringLiteral("+385 91 234 567"));
        QCOMPARE(lines.value(4), QStringLiteral("Ukupno:;;;;;;1235336,12;;;1000601,09;60,06;1,01;12,34;4,44;6,66;11,10;;"));
    }

    // `kavor-db export` on the demo database: the month's contracts as the window writes them,
    // the sums equal to the database's; the CSV likewise; a wrong file kind or date refused.
    void commandExportsTheOverviewOfAPeriod()
    {
        QTemporaryDir dir;
        const QString database = dir.filePath("demo.fdb");
        QString said;
        QCOMPARE(runTool({"demo", database}, &said), 0);
        const QDate to = QDate::currentDate(), from = to.addMonths(-2);
        const QString xlsx = dir.filePath("ugovori.xlsx"), csv = dir.filePath("ugovori.csv");
        QVERIFY2(runTool({"export", database, "ugovori", from.toString(Qt::ISODate), to.toString(Qt::ISODate), xlsx}, &said) == 0,
                 qPrintable(said));
        QVERIFY2(runTool({"export", database, "ugovori", from.toString("d.M.yyyy."), to.toString("d.M.yyyy."), csv}, &said) == 0,
                 qPrintable(said));

        db::Connection c;
        db::applyTarget(c, db::connectionTarget({QString(), database, true, false, QStringLiteral("SYSDBA"), QString()}));
        c.open();
        db::Transaction t(&c);
        t.start();
        db::Statement s(&c, &t);
        s.setSql(QStringLiteral("select count(*) from ugovori where datum_ugovora between :a and :b"));
        s.setParam(QStringLiteral("A"), from);
        s.setParam(QStringLiteral("B"), to);
        s.execQuery();
        const int count = s.column(0).toInt32();
        s.close();
        t.commit();
        QVERIFY(count > 10);

        const QLocale loc;
        const QString title = QStringLiteral("Ugovori od %1 do %2")
                                  .arg(loc.toString(from, QLocale::ShortFormat), loc.toString(to, QLocale::ShortFormat));
        const Workbook w = readWorkbook(xlsx);
        checkWorkbook(w, count, title, [&](const char* column) { return databaseSum(&c, column, from, to); });
        QCOMPARE(w.at("A1"), title);

        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.peek(3) == "\xEF\xBB\xBF");
        const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split("\r\n");
        QCOMPARE(lines.value(0), title);
        QCOMPARE(lines.value(1), kTitles.join(';'));
        const QStringList totals = lines.value(2 + count).split(';');
        QCOMPARE(totals.value(0), QStringLiteral("Ukupno:"));
        QCOMPARE(dec(totals.value(int(kTitles.indexOf("Iznos"))).replace(',', '.')), databaseSum(&c, "SVEUKUPNO", from, to));
        c.close();

        // refused: another kind of file, a date that is none, a list that is none
        QCOMPARE(runTool({"export", database, "ugovori", "2026-01-01", "2026-01-31", dir.filePath("x.pdf")}, &said), 1);
        QVERIFY2(said.contains(".xlsx"), qPrintable(said));
        QVERIFY(!QFile::exists(dir.filePath("x.pdf")));
        QCOMPARE(runTool({"export", database, "ugovori", "31.2.2026.", "2026-03-01", dir.filePath("x.csv")}, &said), 2);
        QCOMPARE(runTool({"export", database, "vozila", "2026-01-01", "2026-01-31", dir.filePath("x.csv")}, &said), 2);
        QCOMPARE(runTool({"export", database, "ugovori", "2026-01-01", "2026-01-31"}, &said), 2);   // no file
        QVERIFY(!QFile::exists(dir.filePath("x.csv")));
    }
};

KAVOR_APP_TEST_MAIN(TstContractExport)
#include "tst_contract_export.moc"
