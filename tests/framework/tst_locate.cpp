// The find dialog: its window and controls, the match rules as one table of cases driven
// through its buttons, long-text fields, a non-numeric search on a decimal field, and the
// grid centred on the found row.
#include "db/datamodule.h"
#include "framework/dialogs.h"
#include "framework/frgrid.h"
#include "framework/locate.h"
#include "fixture.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

using fw::TFLocate;

namespace {

struct Env : testing_support::DataFixture {
    db::Dataset query{&dm.DB, &dm.Read};
    QWidget window;
    Env()
    {
        // osobna, putovnica and rabat are inserted as SQL literals, quoted text or NULL.
        // VOZACKA_IZDANA_U is always 'Zadar'.
        auto row = [](int id, const QString& name, const QString& osobna, const QString& putovnica, const QString& rabat) {
            return QString("insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, "
                           "OSOBNA_IZDANA_U, PUTOVNICA_IZDANA_U, VOZACKA_IZDANA_U, RABAT) values (%1, '%2', 'NE', 'Ilica', %3, %4, 'Zadar', %5)")
                .arg(id).arg(name, osobna, putovnica, rabat);
        };
        // Rows 0 to 5: names Ana, ANA, ana, Željko Čović, Boris, Anamarija. OSOBNA: Zagreb, Split,
        // null, Zagreb, Rijeka, Osijek. PUTOVNICA is set only on row 2 (Pula). RABAT: 1000, 5.5,
        // null, 0, 1000.00, 12.25.
        d.exec({row(1, "Ana", "'Zagreb'", "NULL", "1000"), row(2, "ANA", "'Split'", "NULL", "5.5"),
                row(3, "ana", "NULL", "'Pula'", "NULL"), row(4, "Željko Čović", "'Zagreb'", "NULL", "0"),
                row(5, "Boris", "'Rijeka'", "NULL", "1000.00"), row(6, "Anamarija", "'Osijek'", "NULL", "12.25")});
        query.sql() << "select *" << "from KORISNICI" << "order by IDKORISNIKA";
        query.define("IDKORISNIKA").setTitle("##");
        query.define("NAZIV_KORISNIKA").setTitle("Naziv korisnika");
        // Three fields share the title "Izdana u", so the combo holds duplicate texts and the
        // search cases pick one by its occurrence.
        query.define("OSOBNA_IZDANA_U").setTitle("Izdana u");
        query.define("PUTOVNICA_IZDANA_U").setTitle("Izdana u");
        query.define("VOZACKA_IZDANA_U").setTitle("Izdana u");
        query.define("RABAT").setTitle("Rabat");
        query.open();
    }
};

} // namespace

class TstLocate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia)); }

    void windowAndControls()
    {
        Env e;
        TFLocate f(&e.window, &e.query);
        QVERIFY(f.windowFlags() & Qt::Tool);
        QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!f.isModal());
        QCOMPARE(f.FieldsGroup->title(), QString("&Polja"));
        QCOMPARE(f.FieldValueGroup->title(), QString("&Vrijednost"));
        QCOMPARE(f.SearchTypeGroup->title(), QString("&Način pretraživanja"));
        QCOMPARE(f.CaseSensitiveCheckBox->text(), QString("&Razlikuje velika/mala slova"));
        QCOMPARE(f.ExactMatchBtn->text(), QString("P&olje=uzorak"));
        QCOMPARE(f.PartialMatchStartBtn->text(), QString("&Uzorak na početku polja"));
        QCOMPARE(f.PartialMatchAnyBtn->text(), QString("Uzorak unu&tar polja"));
        QCOMPARE(f.FirstButton->text(), QString("Pr&vi"));
        QCOMPARE(f.NextButton->text(), QString("&Sljedeći"));
        QVERIFY(f.NextButton->isDefault());
        QVERIFY(!f.CaseSensitiveCheckBox->isChecked());
        QVERIFY(f.PartialMatchStartBtn->isChecked());
        QVERIFY(!f.FieldNameComboBox->isEditable());
        // PrepareFind shows the dialog at the top-left of the screen's available area and fills
        // the field combo.
        f.PrepareFind();
        QVERIFY(f.isVisible());
        QCOMPARE(f.pos(), f.screen()->availableGeometry().topLeft());
        // every visible field by title, in field order, also those a grid might not show
        QCOMPARE(f.FieldNameComboBox->count(), e.query.fieldCount());
        QCOMPARE(f.FieldNameComboBox->itemText(0), QString("##"));
        QCOMPARE(f.FieldNameComboBox->itemText(1), QString("Naziv korisnika"));
        // Calling PrepareFind again refills the combo, which then leaves out the hidden field.
        e.query.field("MBR").setVisible(false);
        f.PrepareFind();
        QCOMPARE(f.FieldNameComboBox->count(), e.query.fieldCount() - 1);

        // A screenshot with a field and a text chosen is saved only when the variable names a
        // folder.
        if (QString dir = qEnvironmentVariable("KAVOR_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            f.FieldNameComboBox->setCurrentIndex(1);
            f.SearchValue->setText("Ana");
            f.grab().save(dir + "/find-dialog.png");
        }
    }

    // endRow is the 0-based row expected after the click. startRow is where the dataset sits
    // before it. fromFirst picks "Pr&vi" instead of "&Sljedeći".
    void search_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("entry");          // which entry with that title
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<bool>("fromFirst");
        QTest::addColumn<int>("endRow");          // -1: nothing found, the list stays at startRow
        // The match modes as ints, so they can be stored in a data column.
        const int X = TFLocate::Exact, S = TFLocate::AtStart, A = TFLocate::Anywhere;
        const QString N = "Naziv korisnika";
        // With "Pr&vi" the search starts at row 0 itself, whatever the start row (3 here).
        QTest::newRow("first tests the first row itself") << N << 0 << "Ana" << S << false << 3 << true << 0;
        QTest::newRow("next starts after the current row") << N << 0 << "Ana" << S << false << 0 << false << 1;
        QTest::newRow("ana finds ANA without case") << N << 0 << "ana" << X << false << 0 << false << 1;
        QTest::newRow("with case only ana") << N << 0 << "ana" << X << true << 0 << true << 2;
        QTest::newRow("with case ANA") << N << 0 << "ANA" << X << true << 0 << true << 1;
        // Case-insensitive matching also folds Č to č, which finds row 3. The case-sensitive case
        // below finds nothing and stays on row 2.
        QTest::newRow("Croatian letters without case") << N << 0 << "čović" << A << false << 0 << true << 3;
        QTest::newRow("Croatian letters with case") << N << 0 << "čović" << A << true << 2 << true << -1;
        QTest::newRow("at the start only") << N << 0 << "marija" << S << false << 0 << true << -1;
        QTest::newRow("anywhere") << N << 0 << "marija" << A << false << 0 << true << 5;
        QTest::newRow("empty pattern partial") << N << 0 << "" << S << false << 0 << true << -1;
        // OSOBNA is null on row 2, and an exact empty pattern matches that empty value.
        QTest::newRow("empty pattern exact finds an empty value") << "Izdana u" << 0 << "" << X << false << 0 << true << 2;
        // Integers are compared as text: "5" matches id 5 on row 4, while "05" matches nothing.
        QTest::newRow("integer exact compares text") << "##" << 0 << "5" << X << false << 0 << true << 4;
        QTest::newRow("integer 05 is not 5") << "##" << 0 << "05" << X << false << 0 << true << -1;
        // An exact decimal search is compared as a number, so 1000.00 on row 4 equals "1000". A
        // comma decimal and "1.000,00" with grouping are read in the Croatian locale.
        QTest::newRow("decimal exact is numeric") << "Rabat" << 0 << "1000" << X << false << 3 << true << 0;
        QTest::newRow("decimal exact, next match") << "Rabat" << 0 << "1000" << X << false << 0 << false << 4;
        QTest::newRow("decimal with comma") << "Rabat" << 0 << "5,5" << X << false << 0 << true << 1;
        QTest::newRow("decimal with grouping") << "Rabat" << 0 << "1.000,00" << X << false << 3 << true << 0;
        // Numeric 0 matches row 3's 0 and passes over row 2's null.
        QTest::newRow("decimal zero skips empty values") << "Rabat" << 0 << "0" << X << false << 0 << true << 3;
        // A partial decimal search uses the value's text, so "12," matches 12.25 on row 5 in the
        // Croatian locale.
        QTest::newRow("decimal partial compares text") << "Rabat" << 0 << "12," << S << false << 0 << true << 5;
        QTest::newRow("next on the last row") << N << 0 << "Ana" << S << false << 5 << false << -1;
        QTest::newRow("next after the last match") << N << 0 << "ANA" << X << true << 1 << false << -1;
        // Entry 0 is OSOBNA, entry 1 is PUTOVNICA and entry 2 is VOZACKA (all Zadar), so each
        // searches its own column.
        QTest::newRow("shared title, second entry: its own column") << "Izdana u" << 1 << "Pula" << X << false << 0 << true << 2;
        QTest::newRow("shared title, third entry: its own column") << "Izdana u" << 2 << "Split" << X << false << 0 << true << -1;
        QTest::newRow("shared title, first entry: its own column") << "Izdana u" << 0 << "Pula" << X << false << 0 << true << -1;
    }
    void search()
    {
        QFETCH(QString, title);
        QFETCH(int, entry);
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(bool, caseSensitive);
        QFETCH(int, startRow);
        QFETCH(bool, fromFirst);
        QFETCH(int, endRow);
        Env e;
        TFLocate f(&e.window, &e.query);
        f.PrepareFind();
        int index = -1;
        // Picks the entry-th combo item carrying the title, which tells apart the three "Izdana u"
        // fields.
        for (int i = 0, seen = 0; i < f.FieldNameComboBox->count(); ++i)
            if (f.FieldNameComboBox->itemText(i) == title && seen++ == entry) index = i;
        QVERIFY(index >= 0);
        f.FieldNameComboBox->setCurrentIndex(index);
        f.SearchValue->setText(text);
        f.CaseSensitiveCheckBox->setChecked(caseSensitive);
        (mode == TFLocate::Exact ? f.ExactMatchBtn : mode == TFLocate::AtStart ? f.PartialMatchStartBtn : f.PartialMatchAnyBtn)->setChecked(true);
        // The start row is set before the click because "&Sljedeći" searches from the row after
        // it.
        e.query.setRecNo(startRow);
        (fromFirst ? f.FirstButton : f.NextButton)->click();
        // When nothing is found the dataset stays on the start row.
        QCOMPARE(e.query.recNo(), endRow < 0 ? startRow : endRow);
        // A failed search shows one information message. A match shows no message.
        QCOMPARE(e.dialogs.texts(), endRow < 0 ? QStringList{"Ništa nije nađeno."} : QStringList{});
        if (endRow < 0) QCOMPARE(e.dialogs.shown[0].kind, QString("information"));
        // After a search neither a wait cursor nor disabled dataset controls are left behind.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!e.query.controlsDisabled());
    }

    void walkThroughAllMatches()
    {
        Env e;
        TFLocate f(&e.window, &e.query);
        f.PrepareFind();
        f.FieldNameComboBox->setCurrentIndex(1);
        f.SearchValue->setText("an");
        f.PartialMatchAnyBtn->setChecked(true);
        f.FirstButton->click();
        QList<int> rows{e.query.recNo()};
        // "an" anywhere, case-insensitive, matches rows 0, 1, 2 and 5. The fourth "Next" finds
        // nothing and stays on row 5 with a single message.
        for (int i = 0; i < 4; ++i) {
            f.NextButton->click();
            rows << e.query.recNo();
        }
        QCOMPARE(rows, (QList<int>{0, 1, 2, 5, 5}));
        QCOMPARE(e.dialogs.texts(), QStringList{"Ništa nije nađeno."});
    }

    void noFieldChosen()
    {
        Env e;
        TFLocate f(&e.window, &e.query);
        f.PrepareFind();
        // With no field chosen the search reports nothing found and the row does not move.
        f.FieldNameComboBox->setCurrentIndex(-1);
        f.SearchValue->setText("Ana");
        e.query.setRecNo(2);
        f.FirstButton->click();
        QCOMPARE(e.query.recNo(), 2);
        QCOMPARE(e.dialogs.texts(), QStringList{"Ništa nije nađeno."});
        // An unknown field name makes LocateRecord return false, and the message starts with a
        // space.
        QVERIFY(!f.LocateRecord(&e.query, "NEMA", "x", true, false, TFLocate::AtStart));
        QCOMPARE(e.dialogs.texts().last(), QString(" Polje NEMA nije nađeno."));
    }

    void nonNumericTextOnDecimalField()
    {
        Env e;
        TFLocate f(&e.window, &e.query);
        f.PrepareFind();
        f.FieldNameComboBox->setCurrentIndex(f.FieldNameComboBox->findText("Rabat"));
        f.ExactMatchBtn->setChecked(true);
        f.SearchValue->setText("abc");
        e.query.setRecNo(3);
        // Searching for a non-number on a decimal field shows only the error, with no "nothing
        // found" after it, and the row stays at 3.
        f.FirstButton->click();
        QCOMPARE(e.query.recNo(), 3);
        QCOMPARE(e.dialogs.texts("error"), QStringList{"'abc' nije ispravna brojčana vrijednost."});
        QCOMPARE(e.dialogs.texts().size(), 1);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!e.query.controlsDisabled());
    }

    // "Pr&vi" tests the first row for long-text fields too.
    void longTextFirstRow()
    {
        Env e;
        // Both vehicles' DETALJNO begins with "Klima", so landing on row 0 from row 1 shows the
        // first row itself was tested.
        e.d.exec({"insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, DETALJNO) values (1, 'Škoda', 'Fabia', 0, 'M', 'S', 'Klima, ABS')",
                  "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, DETALJNO) values (2, 'VW', 'Polo', 0, 'M', 'S', 'Klima')"});
        db::Dataset vozila(&e.dm.DB, &e.dm.Read);
        vozila.setSql("select * from VOZILA order by IDVOZILA");
        vozila.open();
        QCOMPARE(vozila.field("DETALJNO").type(), db::FieldType::Memo);
        TFLocate f(&e.window, &vozila);
        f.PrepareFind();
        // No title was set, so the memo field is listed under its field name.
        QVERIFY(f.FieldNameComboBox->findText("DETALJNO") >= 0);
        vozila.setRecNo(1);
        QVERIFY(f.LocateRecord(&vozila, "DETALJNO", "klima", true, false, TFLocate::AtStart));
        QCOMPARE(vozila.recNo(), 0);
    }

    // 200 rows in a 300-pixel-high grid, so the found row has to be scrolled to.
    void gridCentredOnTheFoundRow()
    {
        testing_support::DataFixture e;
        QStringList sql;
        for (int i = 1; i <= 200; ++i)
            sql << QString("insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (%1, 'Kupac %1', 'NE', 'X')").arg(i);
        e.d.exec(sql);
        db::Dataset q(&e.dm.DB, &e.dm.Read);
        q.setSql("select * from KORISNICI order by IDKORISNIKA");
        QWidget window;
        auto* frame = new fw::TFrGrid(&window);
        frame->setDataSet(&q);
        frame->setColumns({{"IDKORISNIKA", "##", 40}, {"NAZIV_KORISNIKA", "Naziv korisnika", 200}});
        q.open();
        window.resize(400, 300);
        frame->resize(400, 300);
        window.show();
        // PronadjiClick opens the grid's find dialog, and FindDialog returns it.
        frame->PronadjiClick();
        TFLocate* f = frame->FindDialog();
        f->FieldNameComboBox->setCurrentIndex(1);
        f->SearchValue->setText("Kupac 150");
        f->ExactMatchBtn->setChecked(true);
        f->FirstButton->click();
        // "Kupac 150" is customer 150, row 149 counting from 0. The grid's current index follows
        // the dataset.
        QCOMPARE(q.recNo(), 149);
        QCOMPARE(frame->Grid->currentIndex().row(), 149);
        // The rectangle is in viewport coordinates, so it compares directly with half the viewport
        // height.
        const QRect cell = frame->Grid->visualRect(frame->DataSource1()->index(149, 1));
        const int middle = frame->Grid->viewport()->height() / 2;
        // the view scrolls by whole rows, so "centred" is within a row or two of the middle
        QVERIFY2(std::abs(cell.center().y() - middle) <= 2 * cell.height(), qPrintable(QString("%1 %2 %3").arg(cell.center().y()).arg(middle).arg(cell.height())));
    }
};

QTEST_MAIN(TstLocate)
#include "tst_locate.moc"
