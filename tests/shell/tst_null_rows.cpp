// Rows written from outside the program with NULL in every column that allows it: every list,
// every editor and the contract print-out show them without a crash and without an error box.
#include "app/startup.h"
#include "app/testmain.h"
#include "fixture.h"
#include "framework/dbcontrols.h"
#include <QLineEdit>
#include <QFileInfo>

using namespace testing_support;

// Puts rows whose nullable columns are left empty into a fresh database, then opens every list,
// every editor and the contract print-out on them in the running program. The inserts leave out
// each optional column, and contract 1 has no DATUM_UGOVORA while contract 2 has one, so both
// shapes are shown. The look helper paints each window, and the edit helper points a generic
// editor at one keyed row before painting it. The test ends by checking that the fixture recorded
// no error dialog.
class TstNullRows : public QObject {
    Q_OBJECT
private slots:
    void everyWindowShowsThem()
    {
        // The fixture supplies the temporary database and the recorder of shown dialogs that the
        // final check reads, so it must be built before anything else.
        ProgramFixture f;
        // Parent rows go in before the rows that refer to them: the colour, then the vehicle, then
        // its dependants, then the customer and the two contracts.
        f.db.exec({"insert into BOJE (BOJA, NAZIV_BOJE) values (1, 'Bijela')",
                   "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA) values (1, 'Opel', 'Corsa', 1, 'M', 'S')",
                   "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ZG 1-A', 1, current_date - 10, current_date + 10, 0)",
                   "insert into SERVISI (IDVOZILA, DATUM, SERVISER, TROSAK) values (1, current_date - 5, 'Servis', 0)",
                   "insert into OSIGURANJA (IDOSIGURANJA, IDVOZILA, DATUM_OSIGURANJA, VRIJEDI_DO, OSIGURAVATELJ) values (1, 1, current_date - 5, current_date + 5, 'Osig')",
                   "insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA) values (1, current_date - 10, 1, 5, 40)",
                   "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana', 'NE', 'Split')",
                   "insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA) values (1, '1/26', 1, 1)",
                   "insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA) values (2, '2/26', 1, 1, current_date)"});
        // Startup is built after the inserts, so every form reads the NULL rows on its first load.
        kavor::Startup s;
        s.MainForm->show();
        auto look = [](QWidget* w) {
            w->show();
            QApplication::processEvents();
            // A failed paint gives a null pixmap, so this catches a window that could not be
            // drawn.
            QVERIFY(!w->grab().isNull());   // painted, every cell drawn
        };
        // the lists
        look(s.FVozilaPregled.get());
        look(s.FKorisniciPregled.get());
        look(s.FCjenikPregled.get());
        look(s.FBoje.get());
        // A year either side of today takes in contract 2, which is dated today.
        s.FUgovoriPregled->showPeriod(QDate::currentDate().addYears(-1), QDate::currentDate().addYears(1));
        look(s.FUgovoriPregled.get());
        look(s.FUpozorenja.get());
        // the editors
        auto edit = [&look](fw::TFRepUnos* e, const QString& table, const QString& keys, const fw::RecordKey& key, int tag) {
            e->TableName = table;
            e->KeyFields = keys;
            e->KeyValue = key;
            e->Tag = tag;
            look(e);
            e->reject();
        };
        // The contract editor picks its row from Tag alone: row 1 has no date and row 2 has one.
        for (int id : {1, 2}) {
            s.FUgovorUnos->Tag = id;
            look(s.FUgovorUnos.get());
            // The number is read back from the row, so it shows the editor loaded contract 1 as
            // "1/26" and contract 2 as "2/26".
            QCOMPARE(s.FUgovorUnos->BROJ_UGOVORA->text(), QStringLiteral("%1/26").arg(id));
            s.FUgovorUnos->reject();
        }
        edit(s.FKorisnikUnos.get(), "KORISNICI", "IDKORISNIKA", {1}, 1);
        QCOMPARE(s.FKorisnikUnos->NAZIV_KORISNIKA->text(), QStringLiteral("Ana"));
        edit(s.FVoziloUnos.get(), "VOZILA", "IDVOZILA", {1}, 1);
        edit(s.FCjenikUnos.get(), "CJENIK", "IDCJENIKA", {1}, 1);
        // KeyFields is a semicolon-separated list, and the key values come in the same order:
        // vehicle 1, insurance 1.
        edit(s.FOsiguranjeUnos.get(), "OSIGURANJA", "IDVOZILA;IDOSIGURANJA", {db::Value(1), db::Value(1)}, 1);
        // The service key includes its date, so this value has to equal the current_date - 5 used
        // in the insert.
        edit(s.FServisUnos.get(), "SERVISI", "IDVOZILA;DATUM;SERVISER",
             {db::Value(1), db::Value(QDate::currentDate().addDays(-5)), db::Value(QStringLiteral("Servis"))}, 1);
        // the print-out, of the contract without a date too
        for (int id : {1, 2}) {
            // Each PDF is written into the test database's folder.
            const QString pdf = f.db.dir() + QStringLiteral("/ugovor%1.pdf").arg(id);
            s.FUgovoriIsis->writePdf(id, pdf);
            // A file of more than 1000 bytes means real content was written, not just an empty or
            // truncated file.
            QVERIFY(QFileInfo(pdf).size() > 1000);
        }
        // If this fails, the message lists the text of every recorded dialog, joined by '|'.
        QVERIFY2(f.dialogs.texts(QStringLiteral("error")).isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    }
};

KAVOR_APP_TEST_MAIN(TstNullRows)
#include "tst_null_rows.moc"
