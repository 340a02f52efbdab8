// Hostile input in the fleet's and the contract's editors (the colour list, registration,
// service, insurance, price list and contract), typed into their real controls and saved
// with the window's own button: texts longer than their columns, only blanks, control
// characters, letters WIN1250 cannot hold, numbers with letters, negative and huge numbers,
// dates far in the past and the future. Each case ends stored exactly as the control shows it
// (read back from the database), or refused with one Croatian message and nothing written,
// the window open with the input; corrected, the same window saves.
#include "app/testmain.h"
#include "contracts/ugovorunos.h"
#include "customers/korisnicipregled.h"
#include "customers/korisnikunos.h"
#include "fixture.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "vehicles/boje.h"
#include "vehicles/cjenikunos.h"
#include "vehicles/osiguranjeunos.h"
#include "vehicles/registracijeunos.h"
#include "vehicles/servisunos.h"
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <memory>

using namespace testing_support;
using db::Value;

namespace {

const QDate kToday = QDate::currentDate();

// Types `text` as the keyboard does: printable ASCII as key clicks, any other character as a
// key event carrying it (as an input method delivers it), so the control decides what it takes.
void typeText(QWidget* w, const QString& text)
{
    for (char32_t cp : text.toUcs4()) {
        if (cp >= 0x20 && cp < 0x7f) QTest::keyClick(w, char(cp));
        else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString::fromUcs4(&cp, 1), Qt::NoModifier);
    }
}

// The page holding `control` brought to the front, as the user clicks its tab.
void reveal(QWidget* control)
{
    for (QWidget* w = control; w && w->parentWidget(); w = w->parentWidget())
        if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget())) pages->setCurrentWidget(w);
}

// The input replaced by `text`, typed or pasted (Ctrl+V) as the user does.
void enter(QWidget* control, const QString& text, bool paste = false)
{
    QApplication::setActiveWindow(control->window());
    reveal(control);
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(control, Qt::Key_Backspace);
    if (paste) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
    } else {
        typeText(control, text);
    }
}

// A date typed into a picker as its digits ("dd", "MM", "yyyy" one after the other).
void enterDate(fw::TDatePicker* picker, const QDate& d)
{
    QApplication::setActiveWindow(picker->window());
    reveal(picker);
    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);   // what it holds selected, replaced by the typing
    typeText(picker, d.toString(QStringLiteral("dd")));
    typeText(picker, d.toString(QStringLiteral("MM")));
    typeText(picker, QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')));
}

QString edgeTrimmed(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32) ++b;
    while (e > b && s[e - 1].unicode() <= 32) --e;
    return s.mid(b, e - b);
}

// One editor under test: its window, how it is filled with valid input apart from the control
// under test, the table its row goes to, and what closes it (the colour list commits then).
struct Editor {
    QString table;
    std::unique_ptr<QDialog> window;
    QAbstractButton* save = nullptr;
    std::function<void()> fill = [] {};
    std::function<void()> close = [] {};
    QWidget* control(const QString& name) const { return window->findChild<QWidget*>(name); }
};

struct Env : DataFixture {
    customers::TFKorisnikUnos customerEditor;
    Env()
    {
        d.exec({"insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (7, 'Opel', 'Corsa', 0, 'M', 'S', 'DA')",
                "SET GENERATOR GEN_VOZILA_ID TO 100"});
    }
    Editor open(const QString& name);
    int rows(const QString& table) { return d.committed("select count(*) from " + table).toInt32(); }
    QStringList complaints() const
    {
        QStringList out;
        for (const auto& s : dialogs.shown)
            if (s.kind != QLatin1String("confirm")) out << s.text;
        return out;
    }
};

template <class T> T* shown(Editor& e, std::unique_ptr<T> w)
{
    T* p = w.get();
    e.window = std::move(w);
    e.save = p->BSnimi;
    return p;
}

// The editor set for a new row, as its callers set it before each showing.
void forNewRow(fw::TFRepUnos* w, const char* table, const char* keyFields, const fw::RecordKey& key)
{
    w->TableName = QLatin1String(table);
    w->KeyFields = QLatin1String(keyFields);
    w->KeyValue = key;
    w->Tag = -1;
}

Editor Env::open(const QString& name)
{
    Editor e;
    if (name == QLatin1String("colour")) {
        e.table = QStringLiteral("BOJE");
        auto* w = shown(e, std::make_unique<vehicles::TFBoje>());
        e.close = [w] { QTest::mouseClick(w->BIzlaz, Qt::LeftButton); };   // the list commits on closing
        w->setColour(0x00FF00);
        w->show();
    } else if (name == QLatin1String("registration")) {
        e.table = QStringLiteral("REGOZ");
        auto* w = shown(e, std::make_unique<vehicles::TFRegistracijeUnos>(nullptr, "REGOZ", "IDVOZILA;REGOZNAKA;VRIJEDI_OD",
                                                                          fw::RecordKey{7, " ", kToday}));
        e.fill = [w] { enter(w->REGOZNAKA, "ZG 1"); };
        w->Tag = -1;
        w->show();
    } else if (name == QLatin1String("service")) {
        e.table = QStringLiteral("SERVISI");
        auto* w = shown(e, std::make_unique<vehicles::TFServisUnos>());
        forNewRow(w, "SERVISI", "IDVOZILA;DATUM;SERVISER", {7, kToday, QString()});
        e.fill = [w] { enter(w->SERVISER, "Auto Kuća"); };
        w->show();
    } else if (name == QLatin1String("insurance")) {
        e.table = QStringLiteral("OSIGURANJA");
        auto* w = shown(e, std::make_unique<vehicles::TFOsiguranjeUnos>());
        forNewRow(w, "OSIGURANJA", "IDVOZILA;IDOSIGURANJA", {7, -1});
        e.fill = [w] {
            enter(w->OSIGURAVATELJ, "Croatia");
            enter(w->IZNOS, "100");
        };
        w->show();
    } else if (name == QLatin1String("price")) {
        e.table = QStringLiteral("CJENIK");
        auto* w = shown(e, std::make_unique<vehicles::TFCjenikUnos>());
        forNewRow(w, "CJENIK", "IDVOZILA;IDCJENIKA", {7, -1});
        e.fill = [w] {
            enter(w->DO_DANA, "6");
            enter(w->CIJENA, "130");
        };
        w->show();
    } else if (name.startsWith(QLatin1String("contract"))) {
        // the vehicle registered and priced for any date the pickers take; "contract at
        // 99999999999": a day of it costs that much
        e.table = QStringLiteral("UGOVORI");
        const QString price = name.contains(QLatin1String("99999999999")) ? QStringLiteral("99999999999") : QStringLiteral("50");
        d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, MBR, RABAT) "
                "values (1, 'Ana Horvat', 'NE', 'Split', '0101', 0)",
                "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) "
                "values ('ZG 100-A', 7, '0001-01-01', '9999-12-31', 0)",
                "insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) "
                "values (100, '0001-01-01', 7, 2000000, " + price + ", 10)"});
        auto* w = shown(e, std::make_unique<contracts::TFUgovorUnos>());
        w->setCustomerEditor(&customerEditor);
        e.fill = [w] {
            enter(w->BROJ_UGOVORA, "1");
            // "Izbor": the one customer, chosen in the chooser that opens
            QTimer::singleShot(0, qApp, [] {
                auto* chooser = qobject_cast<customers::TFKorisniciPregled*>(QApplication::activeModalWidget());
                QVERIFY(chooser);
                QTest::mouseClick(chooser->BOK, Qt::LeftButton);
            });
            QTest::mouseClick(w->BKorisnici, Qt::LeftButton);
            const int i = w->IDVOZILA->findData(QVariant(qlonglong(7)));
            QVERIFY(i >= 0);
            w->IDVOZILA->setCurrentIndex(i);
            emit w->IDVOZILA->activated(i);
            enter(w->KOL_DANA, "3");
        };
        w->Tag = -1;
        w->show();
    }
    QApplication::setActiveWindow(e.window.get());
    return e;
}

// The Croatian texts a refusal may carry: the editors' own checks, the bound controls', the
// data layer's first lines before the engine's text.
const QRegularExpression& croatian()
{
    static const QRegularExpression re(
        QStringLiteral("ne smije|obavezan|mora imati vrijednost|nije ispravan|ne može se spremiti|"
                       "duži nego što polje|izvan raspona|ne može pretvoriti|Unesite|mora biti"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// What the control shows, as the value it stands for: a number as a decimal, a date, a text.
Value shownValue(QWidget* control)
{
    if (auto* p = qobject_cast<fw::TDatePicker*>(control)) return Value(p->value());
    if (auto* n = dynamic_cast<fw::TDBEdit*>(control); n && n->kind() != fw::TDBEdit::Kind::Text) {
        auto d = fw::parseDecimalInput(n->text(), 4);
        return d ? Value(*d) : Value();
    }
    if (auto* m = qobject_cast<QPlainTextEdit*>(control)) return Value(m->toPlainText());
    if (auto* l = qobject_cast<QLineEdit*>(control)) return Value(l->text());
    return Value();
}

bool same(const Value& stored, const Value& shown)
{
    if (shown.kind() == Value::Kind::Decimal) return !stored.isNull() && stored.toDecimal() == shown.toDecimal();
    if (shown.kind() == Value::Kind::Date) return stored.toDate() == shown.toDate();
    // texts: the editors drop leading and trailing blanks of some fields, CHAR pads with blanks,
    // memos store their lines with CR LF
    const QString s = fw::TDBMemo::fromStored(stored.toString());
    const QString v = shown.toString();
    return s == v || edgeTrimmed(s) == edgeTrimmed(v);
}

void enterInto(QWidget* control, const QString& input, bool paste)
{
    if (auto* p = qobject_cast<fw::TDatePicker*>(control)) enterDate(p, QDate::fromString(input, Qt::ISODate));
    else enter(control, input, paste);
}

} // namespace

class TstHostileEditors : public QObject {
    Q_OBJECT

    // The outcomes a case may have.
    enum Outcome {
        Stored,    // read back from the database exactly as the control shows it
        Warned,    // stored so, after one Croatian warning that does not stop the save
        Refused,   // one Croatian message, nothing written, the window open with the input;
                   // then `fix` is typed instead and the same window saves it
    };

    // One case: `input` typed (or pasted) into `control` of `editor`, saved with the save button.
    static void addCase(const char* editor, const char* control, const char* what, const QString& input,
                        Outcome outcome, const QString& fix, bool paste = false)
    {
        QTest::addRow("%s %s, %s", editor, control, what) << QString::fromLatin1(editor) << QString::fromLatin1(control)
                                                         << input << paste << int(outcome) << fix;
    }

private slots:
    void inputs_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("fix");

        // ---- texts: each text control with the hostile texts; `required` ones refuse blanks,
        // `capped` ones take no more than their column (the control stops the typing); the
        // server refuses a longer text in the others
        struct TextControl {
            const char* editor;
            const char* control;
            int length;   // the column's length; 0: a text blob
            bool required;
            bool capped;
        };
        const TextControl texts[] = {
            {"colour", "NAZIV_BOJE", 20, true, true},
            {"registration", "REGOZNAKA", 10, true, false},
            {"registration", "Detaljno", 0, false, false},
            {"service", "SERVISER", 70, true, false},
            {"service", "OPIS", 256, false, false},
            {"insurance", "OSIGURAVATELJ", 70, true, false},
            {"insurance", "NAPOMENA", 256, false, false},
            {"price", "NAPOMENA", 256, false, false},
            {"contract", "BROJ_UGOVORA", 10, true, true},
            {"contract", "RELACIJA", 40, false, true},
            {"contract", "STARA_OSTECENJA", 0, false, false},
        };
        for (const TextControl& t : texts) {
            const QString tooLong(t.length > 0 ? t.length + 30 : 300, QChar(0x17D));   // Ž
            addCase(t.editor, t.control, "longer than the column", tooLong, t.length > 0 && !t.capped ? Refused : Stored, "Ana");
            addCase(t.editor, t.control, "only blanks", "     ", t.required ? Refused : Stored, "Ana");
            addCase(t.editor, t.control, "control characters typed", QStringLiteral("A\tn\x01" "a\x1f"), Stored, "Ana");
            addCase(t.editor, t.control, "control characters pasted", QStringLiteral("A\tn\x01" "a\x1f"), Stored, "Ana", true);
            addCase(t.editor, t.control, "croatian", QStringLiteral("ČćđŠž"), Stored, "Ana");
            addCase(t.editor, t.control, "cyrillic", QStringLiteral("Жарко"), Refused, "Zarko");
            addCase(t.editor, t.control, "emoji pasted", QStringLiteral("Ana 😀"), Refused, "Ana", true);
            addCase(t.editor, t.control, "quotes", QStringLiteral("O'Br\"; --"), Stored, "Ana");
        }

        // ---- numbers: `whole` controls take whole numbers, the others amounts with two
        // decimals; `integer` ones go to an INTEGER column (the server refuses what it cannot
        // hold), the others to NUMERIC(18,2); `positive` ones are checked by the editor
        struct NumberControl {
            const char* editor;
            const char* control;
            bool whole;
            bool integer;
            bool positive;
        };
        const NumberControl numbers[] = {
            {"registration", "STANJEKM", true, false, false},
            {"service", "TRAJANJE", true, true, false},
            {"service", "TROSAK", false, false, false},
            {"service", "SLJEDECIH_X_KM", true, false, false},
            {"insurance", "IZNOS", false, false, true},
            {"price", "DO_DANA", true, true, true},
            {"price", "CIJENA", false, false, true},
            {"price", "CDW_POSTO", false, false, false},
            {"contract", "KOL_DANA", true, true, true},
            {"contract", "RABAT_POSTO", false, false, false},
            {"contract", "KM_POLAZAK", true, true, false},
            {"contract", "IZNOS_POLOGA", false, false, false},
            {"contract", "OSTECENJA_IZNOS", false, false, false},
            {"contract", "REZERVACIJA_IZNOS", false, false, false},
        };
        for (const NumberControl& n : numbers) {
            addCase(n.editor, n.control, "letters", "12abc", Refused, "5");
            addCase(n.editor, n.control, "exponent", "1e12", Refused, "5");
            addCase(n.editor, n.control, "negative", "-3", n.positive ? Refused : Stored, "5");
            addCase(n.editor, n.control, "a million", "1000000", Stored, "5");
            addCase(n.editor, n.control, "huge", "99999999999", n.integer ? Refused : Stored, "5");
            addCase(n.editor, n.control, "1e12 written out", "1000000000000", n.integer ? Refused : Stored, "5");
            addCase(n.editor, n.control, "beyond any amount", "99999999999999999999", Refused, "5");
            // a decimal comma: rounded to two decimals in an amount, no whole number
            addCase(n.editor, n.control, "three decimals", "12,345", n.whole ? Refused : Stored, "5");
        }
        // a million days at a price of 99999999999: beyond the range of exact amounts
        addCase("contract at 99999999999", "KOL_DANA", "a million days", "1000000", Refused, "3");
        addCase("contract at 99999999999", "RABAT_POSTO", "a huge discount", "99999999999", Refused, "5");

        // ---- dates, typed into the pickers' sections; a picker takes 14.9.1752 to 31.12.9999
        const std::pair<const char*, const char*> dates[] = {
            {"registration", "VRIJEDI_OD"}, {"registration", "VRIJEDI_DO"}, {"service", "DATUM"},
            {"service", "DATUM_SLJEDECEG"}, {"insurance", "DATUM_OSIGURANJA"}, {"insurance", "VRIJEDI_DO"},
            {"price", "DATUMCJENE"}, {"contract", "DATUM_UGOVORA"}, {"contract", "VALUTA"},
            {"contract", "DATUM_ZAVRSETKA"}, {"contract", "VALUTA_OSTECENJA"},
        };
        for (const auto& [editor, control] : dates) {
            // year 1 lies before the first day a picker takes: refused as typed; an end of
            // registration before its start is only warned of
            const bool registrationEnd = !strcmp(editor, "registration") && !strcmp(control, "VRIJEDI_DO");
            // a return date before the contract's date (today) or after today is refused
            const bool returnDate = !strcmp(editor, "contract") && !strcmp(control, "DATUM_ZAVRSETKA");
            const QString fix = (registrationEnd ? kToday.addYears(1) : kToday).toString(Qt::ISODate);
            addCase(editor, control, "year 1", "0001-01-01", Refused, fix);
            addCase(editor, control, "year 1800", "1800-06-15", registrationEnd ? Warned : returnDate ? Refused : Stored, fix);
            addCase(editor, control, "year 9999", "9999-06-15", returnDate ? Refused : Stored, fix);
            addCase(editor, control, "last day", "9999-12-31", returnDate ? Refused : Stored, fix);
        }
    }

    void inputs()
    {
        QFETCH(QString, editor);
        QFETCH(QString, control);
        QFETCH(QString, input);
        QFETCH(bool, paste);
        QFETCH(int, outcome);
        QFETCH(QString, fix);
        Env env;
        Editor e = env.open(editor);
        QWidget* c = e.control(control);
        QVERIFY2(c, qPrintable(control));
        e.fill();
        env.dialogs.clear();
        enterInto(c, input, paste);
        // what the control shows as the save button goes down: the focus has left it, so a
        // number shows as it was taken
        Value shown;
        connect(e.save, &QAbstractButton::pressed, this, [&] { shown = shownValue(c); });
        QTest::mouseClick(e.save, Qt::LeftButton);
        // A refusal on leaving the control and the save's own look at it tell the same text
        // (the scripted dialogs do not hold the click as a modal box does).
        QStringList complaints = env.complaints();
        complaints.removeDuplicates();
        const QString column = control.toUpper();
        if (outcome != Refused) {
            QCOMPARE(complaints.size(), outcome == Warned ? 1 : 0);
            if (outcome == Warned) QVERIFY2(complaints.front().contains(croatian()), qPrintable(complaints.front()));
            e.close();
            QCOMPARE(env.rows(e.table), 1);
            const Value value = env.d.committed("select " + column + " from " + e.table);
            QVERIFY2(same(value, shown), qPrintable(value.toString() + " <> " + shown.toString()));
            return;
        }
        QCOMPARE(complaints.size(), 1);
        QVERIFY2(complaints.front().contains(croatian()), qPrintable(complaints.front()));
        QCOMPARE(env.rows(e.table), 0);
        QVERIFY(e.window->isVisible());
        QCOMPARE(shownValue(c), shown);
        // corrected, the same window saves
        env.dialogs.clear();
        enterInto(c, fix, false);
        Value corrected;
        connect(e.save, &QAbstractButton::pressed, this, [&] { corrected = shownValue(c); });
        QTest::mouseClick(e.save, Qt::LeftButton);
        QVERIFY2(env.complaints().isEmpty(), qPrintable(env.complaints().join('|')));
        e.close();
        QCOMPARE(env.rows(e.table), 1);
        const Value value = env.d.committed("select " + column + " from " + e.table);
        QVERIFY2(same(value, corrected), qPrintable(value.toString() + " <> " + corrected.toString()));
    }
};

KAVOR_APP_TEST_MAIN(TstHostileEditors)
#include "tst_hostile_editors.moc"
