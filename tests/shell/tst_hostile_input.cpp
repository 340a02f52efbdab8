// Hostile input in the editors' text fields: texts longer than their columns, only blanks,
// control characters, Croatian and other central European letters, letters no WIN1250 column
// can hold (Cyrillic, an emoji), quotes. Each is stored exactly as the field shows it (the
// vehicle editor drops leading and trailing blanks), or refused with a Croatian message
// (a text too long: the data layer's first line before the server's text) with nothing
// written; the window stays open with the input, and saves once it is corrected.
#include "app/testmain.h"
#include "customers/korisnikunos.h"
#include "fixture.h"
#include "vehicles/vozilounos.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

using namespace testing_support;

namespace {

QString edgeTrimmed(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32) ++b;
    while (e > b && s[e - 1].unicode() <= 32) --e;
    return s.mid(b, e - b);
}

} // namespace

class TstHostileInput : public QObject {
    Q_OBJECT
private slots:
    void textFields_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("stored");
        const QList<std::tuple<const char*, QString, bool>> inputs = {
            {"longer than the column", QString(500, QChar(0x17D)), false},   // Ž
            {"only blanks", QStringLiteral("     "), false},
            {"control characters", QStringLiteral("Ana\tMa\x01rko\x1f"), true},
            {"croatian", QStringLiteral("Čćđšž ČĆĐŠŽ"), true},
            {"central european", QStringLiteral("Łódź Ő ű ß"), true},
            {"cyrillic", QStringLiteral("Жарко Јовић"), false},
            {"emoji", QStringLiteral("Ana 😀"), false},
            {"quotes and sql", QStringLiteral("O'Brien\"; drop table VOZILA; --"), true},
        };
        for (const char* editor : {"customer", "vehicle"})
            for (const auto& [name, input, stored] : inputs)
                QTest::addRow("%s, %s", editor, name) << QString::fromLatin1(editor) << input << stored;
    }
    void textFields()
    {
        QFETCH(QString, editor);
        QFETCH(QString, input);
        QFETCH(bool, stored);
        DataFixture f;
        f.d.exec({"insert into BOJE values (0, 'Bijela')"});
        const bool customer = editor == QLatin1String("customer");
        const QString table = customer ? QStringLiteral("KORISNICI") : QStringLiteral("VOZILA");
        const QString column = customer ? QStringLiteral("NAZIV_KORISNIKA") : QStringLiteral("MARKA");
        customers::TFKorisnikUnos k;
        vehicles::TFVoziloUnos v;
        fw::TFRepUnos& w = customer ? static_cast<fw::TFRepUnos&>(k) : static_cast<fw::TFRepUnos&>(v);
        w.TableName = table;
        w.KeyFields = customer ? QStringLiteral("IDKORISNIKA") : QStringLiteral("IDVOZILA");
        w.KeyValue = {-1};
        w.Tag = -1;
        w.show();
        QLineEdit* field = customer ? k.NAZIV_KORISNIKA : v.MARKA;
        if (customer) {
            k.ADRESA->setPlainText(QStringLiteral("Ilica 1"));
            k.MBR->setText(QStringLiteral("0101990330001"));
        } else {
            v.TIP->setText(QStringLiteral("Fabia"));
            v.MOTOR->setText(QStringLiteral("M1"));
            v.SASIJA->setText(QStringLiteral("S1"));
        }
        field->setText(input);
        const QString shown = field->text();   // what the field took
        QTest::mouseClick(w.BSnimi, Qt::LeftButton);
        const int rows = f.d.committed("select count(*) from " + table).toInt();
        if (stored) {
            QVERIFY2(f.dialogs.shown.empty(), qPrintable(f.dialogs.texts().join('|')));
            QCOMPARE(rows, 1);
            const QString value = f.d.committed("select " + column + " from " + table).toString();
            QVERIFY2(value == shown || value == edgeTrimmed(shown), qPrintable(value));
            QVERIFY(!value.contains(QLatin1Char('?')) || shown.contains(QLatin1Char('?')));
            return;
        }
        // refused: one Croatian message, nothing written, the window open with the input
        QCOMPARE(int(f.dialogs.shown.size()), 1);
        const QString message = f.dialogs.shown.front().text;
        static const QRegularExpression croatian(QStringLiteral("ne smije|obavezan|ne može se spremiti|duži nego što polje"), QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(message.contains(croatian), qPrintable(message));
        QCOMPARE(rows, 0);
        QVERIFY(w.isVisible());
        QCOMPARE(field->text(), shown);
        // corrected, the same window saves
        f.dialogs.clear();
        field->setText(QStringLiteral("Ana"));
        QTest::mouseClick(w.BSnimi, Qt::LeftButton);
        QVERIFY2(f.dialogs.shown.empty(), qPrintable(f.dialogs.texts().join('|')));
        QCOMPARE(f.d.committed("select " + column + " from " + table).toString(), QStringLiteral("Ana"));
    }
};

KAVOR_APP_TEST_MAIN(TstHostileInput)
#include "tst_hostile_input.moc"
