// Exact money: rounding halves to even, scaled integers, parsing and display patterns.
#include "db/decimal.h"
#include "db/error.h"
#include <QTest>

using db::Decimal;
// Registers Decimal with Qt's meta-type system so it can be carried in a QVariant.
Q_DECLARE_METATYPE(Decimal)

class TstDecimal : public QObject {
    Q_OBJECT
private slots:
    // Each row multiplies two parsed values and compares the product printed to four decimals. A
    // cut exactly at half rounds to the even digit: 358.3125 × 0.1 = 35.83125 becomes 35.8312
    // because 2 is even.
    void multiplyRoundsHalfToEven_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("product");
        QTest::newRow("35.83125 -> even down") << "358.3125" << "0.1" << "35.8312";
        // 0.0015 × 0.05 = 0.000075 is above half a unit, so it rounds up to 0.0001.
        QTest::newRow("0.000075 rounds up") << "0.0015" << "0.0500" << "0.0001";
        // 0.00015 goes up to 0.0002 because 1 is odd. The next row, 0.00025, stays at 0.0002
        // because 2 is even.
        QTest::newRow("0.00015 -> 0.0002") << "0.0003" << "0.5" << "0.0002";
        QTest::newRow("0.00025 -> 0.0002") << "0.0005" << "0.5" << "0.0002";
        QTest::newRow("negative half") << "-0.0005" << "0.5" << "-0.0002";
        // 0.0003 × 0.51 = 0.000153 is past the half, so it goes up to 0.0002.
        QTest::newRow("above half rounds up") << "0.0003" << "0.51" << "0.0002";
        QTest::newRow("tax 22%") << "176.75" << "0.22" << "38.8850";
        // 322.4813 × 0.22 = 70.945886, which rounds up to 70.9459.
        QTest::newRow("tax 22% rounding") << "322.4813" << "0.22" << "70.9459";
    }
    void multiplyRoundsHalfToEven()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, product);
        // parse() gives an empty result on bad text. Every row here parses, so it is dereferenced
        // directly.
        Decimal r = *Decimal::parse(a) * *Decimal::parse(b);
        QCOMPARE(r.toString(4), product);
    }

    void divideAndRound()
    {
        // toString() with no argument prints four decimals. Division rounds the same way: 1/3
        // gives 0.3333 and 2/3 gives 0.6667.
        QCOMPARE((*Decimal::parse("5") / 100).toString(), QString("0.0500"));
        QCOMPARE((*Decimal::parse("1") / 3).toString(), QString("0.3333"));
        QCOMPARE((*Decimal::parse("2") / 3).toString(), QString("0.6667"));
        QCOMPARE(Decimal::fromUnits(5).rounded(3).toString(), QString("0.0000"));   // 0.0005 -> 0.000 (even)
        // fromUnits(15) is 0.0015, and rounding to three decimals takes it to 0.002 because 1 is
        // odd.
        QCOMPARE(Decimal::fromUnits(15).rounded(3).toString(), QString("0.0020"));
        // Rounding to a whole number also goes half to even: 2.5 gives 2, 3.5 gives 4 and 0.5
        // gives 0.
        QCOMPARE(Decimal::parse("2.5")->roundToInteger(), 2);
        QCOMPARE(Decimal::parse("3.5")->roundToInteger(), 4);
        QCOMPARE(Decimal::parse("0.5")->roundToInteger(), 0);
    }

    void scaledIntegers()
    {
        // NUMERIC(18,2) arrives as an integer scaled by 10^-2
        QCOMPARE(Decimal::fromScaled(12345, -2).toString(), QString("123.4500"));
        // fromScaled(v, e) is v × 10^e, so -5 at -2 is -0.05.
        QCOMPARE(Decimal::fromScaled(-5, -2).toString(), QString("-0.0500"));
        // 123.456789 keeps four decimals: 123.4568.
        QCOMPARE(Decimal::fromScaled(123456789, -6).toString(), QString("123.4568"));
        QCOMPARE(Decimal::parse("123.4550")->toScaled(-2), 12346);   // half to even: 12345.5 -> 12346
        // 12344.5 is a half with 4 even, so it stays at 12344. Likewise -100.5 stays at -100.
        QCOMPARE(Decimal::parse("123.4450")->toScaled(-2), 12344);
        QCOMPARE(Decimal::parse("-1.005")->toScaled(-2), -100);
    }

    // Text with a fifth decimal is rounded half to even. Letters or an empty string give an empty
    // result, which converts to false.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("value");
        QTest::newRow("integer") << "1000" << true << "1000.0000";
        QTest::newRow("decimals") << "12.5" << true << "12.5000";
        QTest::newRow("negative") << "-0.25" << true << "-0.2500";
        QTest::newRow("fifth digit half even") << "0.00005" << true << "0.0000";
        QTest::newRow("fifth digit half odd") << "0.00015" << true << "0.0002";
        QTest::newRow("letters") << "12a" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, value);
        auto d = Decimal::parse(text);
        QCOMPARE(bool(d), ok);
        if (ok) QCOMPARE(d->toString(), value);
    }

    // A result beyond the range throws with its Croatian text, never wraps around.
    void beyondTheRangeThrows_data()
    {
        // op picks which of the six operations in the switch to run.
        QTest::addColumn<int>("op");
        QTest::newRow("sum") << 0;
        QTest::newRow("difference") << 1;
        QTest::newRow("price times days") << 2;
        QTest::newRow("product") << 3;
        QTest::newRow("scaled integer") << 4;
        QTest::newRow("whole number") << 5;
    }
    void beyondTheRangeThrows()
    {
        QFETCH(int, op);
        // The largest value, 922337203685477.5807, is 2^63 − 1 units of 0.0001. big + big is about
        // 1.8 × 10^15, past it.
        const Decimal big = *Decimal::parse("900000000000000");
        const Decimal price = *Decimal::parse("99999999999");
        try {
            Decimal r;
            switch (op) {
            case 0: r = big + big; break;
            case 1: r = -big - big; break;
            // 99999999999 × 1000000 is about 10^17, far past the range.
            case 2: r = price * int64_t(1000000); break;
            case 3: r = price * price; break;
            // 9 × 10^18 scaled by 10^-2 is 9 × 10^16, which is still too large.
            case 4: r = Decimal::fromScaled(int64_t(9000000000000000000), -2); break;
            case 5: r = Decimal::fromInt(int64_t(1) << 62); break;
            }
            // Reaching this line means nothing threw, so the test fails and prints the value it
            // got.
            QFAIL(qPrintable("no error, " + r.toString()));
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), Decimal::outOfRangeText());
        }
        // the largest value itself is fine, one unit more is not a number
        QVERIFY(Decimal::parse("922337203685477.5807"));
        QVERIFY(!Decimal::parse("922337203685477.5808"));
        QVERIFY(!Decimal::parse("922337203685477.9999"));
        // formatInteger takes a plain int64, so 2^62 formats even though it is beyond a Decimal's
        // range.
        QCOMPARE(db::formatInteger(int64_t(1) << 62, "###,###,##0", QLocale(QLocale::Croatian, QLocale::Croatia)),
                 QString("4.611.686.018.427.387.904"));
    }

    void displayPatterns()
    {
        QLocale hr(QLocale::Croatian, QLocale::Croatia);
        // The Croatian locale puts '.' between the thousands and ',' before the decimals, and .891
        // rounds to .89.
        QCOMPARE(Decimal::parse("1234567.891")->format("###,###,##0.00", hr), QString("1.234.567,89"));
        QCOMPARE(Decimal::parse("0.005")->format("###,###,##0.00", hr), QString("0,00"));   // half to even
        QCOMPARE(Decimal::parse("-12.5")->format("###,###,##0.00", hr), QString("-12,50"));
        QCOMPARE(db::formatInteger(1234567, "###,###,##0", hr), QString("1.234.567"));
        QLocale c(QLocale::C);
        // The C locale uses ',' for thousands and '.' for decimals.
        QCOMPARE(Decimal::parse("1234.5")->format("###,###,##0.00", c), QString("1,234.50"));
        // A pattern without ',' adds no thousands separators.
        QCOMPARE(Decimal::parse("1234.5")->format("0.00", c), QString("1234.50"));
        // parseLocale reads the locale's own separators, so "1.234,56" becomes 1234.56.
        QCOMPARE(Decimal::parseLocale("1.234,56", hr)->toString(2), QString("1234.56"));
    }
};

QTEST_GUILESS_MAIN(TstDecimal)
#include "tst_decimal.moc"
