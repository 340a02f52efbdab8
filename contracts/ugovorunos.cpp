/*
 * Runs a modal editor for one rental contract, held as a single row of IBQuery1 that most controls
 * edit directly through their bound field. The date pickers are not bound: DATUM_UGOVORA and the
 * hour pairs write into the row as they change, while the other dates are copied in only when
 * saving. When a data module exists, a ContractCharges helper watches the row and supplies the
 * free vehicles, prices, totals, late fee and warnings. FormShow either appends a new row (Tag ==
 * -1) or loads the row Tag through OpenContract. It then snapshots the input so that closing can
 * ask about unsaved changes. BSnimiClick validates the row, saves it through store, commits,
 * offers to print, and then either starts the next contract or closes.
 */
#include "contracts/ugovorunos.h"
#include "contracts/jezikugovora.h"
#include "customers/korisnicipregled.h"
#include "customers/korisnikunos.h"
#include "db/datamodule.h"
#include "framework/choicebox.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/formlayout.h"
#include "framework/guard.h"
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using db::Decimal;
using db::Value;

namespace contracts {

namespace {

// Creates a data-aware edit bound to `field` of `row`, with a fixed pixel width. An object name is
// set only when one is given. Callers pass a name where a second edit shows a field already shown
// elsewhere, as with OSTECENJA_IZNOS1, OSTALE_USLUGE1 and SVEUKUPNO1.
fw::TDBEdit* edit(QWidget* parent, db::Dataset& row, const char* field, int width, bool readOnly = false,
                  const QString& name = {})
{
    auto* e = new fw::TDBEdit(parent, &row, QLatin1String(field));
    if (!name.isEmpty()) e->setObjectName(name);
    e->setFixedWidth(width);
    if (readOnly) e->setFieldReadOnly(true);
    return e;
}

// Takes the font by value, so the widget keeps its font until the caller sets the bolded copy
// back.
QFont bolded(QFont f)
{
    f.setBold(true);
    return f;
}

} // namespace

// One list serves all three payment combo boxes: the rental, the deposit and the damage. A new
// list is built on each call.
QStringList TFUgovorUnos::paymentMethods()
{
    return {QStringLiteral("Gotovina"), QStringLiteral("Prijenos"), QStringLiteral("Ček"), QStringLiteral("Kreditna kartica")};
}

// ------------------------------------------------------------------ creation

TFUgovorUnos::TFUgovorUnos(QWidget* parent) : fw::TFRepUnos(parent)
{
    setObjectName(QStringLiteral("FUgovorUnos"));
    setWindowTitle(QStringLiteral("Ugovor"));
    PageControl1->setTabText(0, QStringLiteral("Ugovor"));

    // dm may be null. In that case the queries get no transaction here and charges stays empty, so
    // every later use of charges is checked first.
    db::TDataModule1* dm = db::DataModule1();
    if (dm) {
        // Contract writes go through IBTransaction2, which save and delete commit. The customer
        // list is read through the Read transaction.
        IBQuery1.setTransaction(&dm->IBTransaction2);
        IBQueryKorisnici.setTransaction(&dm->Read);
    }
    IBQuery1.setObjectName(QStringLiteral("IBQuery1"));
    IBQueryKorisnici.setObjectName(QStringLiteral("IBQueryKorisnici"));
    IBQueryKorisnici.sql() = QStringList{QStringLiteral("select * from KORISNICI")};
    // the customer's name and identity number follow the row's customer
    IBQuery1.addLookup(QStringLiteral("NAZIV_KORISNIKA"), db::FieldType::Text, &IBQueryKorisnici,
                       QStringLiteral("IDKORISNIKA"), QStringLiteral("IDKORISNIKA"), QStringLiteral("NAZIV_KORISNIKA"));
    // Both lookups key on IDKORISNIKA in KORISNICI. The JMBG lookup takes its value from the MBR
    // column.
    IBQuery1.addLookup(QStringLiteral("JMBG"), db::FieldType::Text, &IBQueryKorisnici, QStringLiteral("IDKORISNIKA"),
                       QStringLiteral("IDKORISNIKA"), QStringLiteral("MBR"));
    prepareContractRow(IBQuery1);
    prepareContractWrites(IBQuery1);
    // Every append, whether from FormShow, EnsureEditing or save-and-continue, fills the
    // new-contract defaults through this handler.
    IBQuery1.onNewRecord = [this](db::Dataset&) { newContractDefaults(); };
    if (dm) {
        // Must come before buildTop, because the vehicle combo there takes its list from
        // charges->vehicles().
        charges = std::make_unique<ContractCharges>(IBQuery1, *dm);
        charges->attach();
        // Lets charges ask whether this window is in front, for example before showing a warning.
        charges->setWindowActive([this] { return isActiveWindow(); });
        charges->setDialogParent(this);
    }

    // The build calls below stack the page from top to bottom: header and customer/vehicle boxes,
    // the PageControl2 tabs, then the payment box.
    auto* page = new QVBoxLayout(TabSheet1);
    page->setContentsMargins(6, 6, 6, 6);
    page->setSpacing(4);
    buildTop(page);
    // PageControl2 must exist before the three build calls that add their tabs to it. The tabs
    // follow the call order: Obračun, Oštećenja, Kašnjenje.
    PageControl2 = new QTabWidget(TabSheet1);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    buildCalculation();
    buildDamage();
    buildLateness();
    page->addWidget(PageControl2);
    buildPayments(page);
    page->addStretch(1);

    // Sets keyboard order through the whole form, ending at the delete, exit and save buttons.
    fw::tabOrder(PageControl1, {BROJ_UGOVORA, DATUM_UGOVORA, DATUM_ZAVRSETKA, BKorisnici, BitBtn1, JEZIK_UGOVORA, IDVOZILA,
                                PRVA_POMOC_DN,
                                TROKUT_DN, REZ_GUMA_DN, ZARULJE_DN, SLEP_UZE, PageControl2, KOL_DANA, RABAT_POSTO, VALUTA,
                                NACIN_PLACANJA, BR_AUT, BR_CEKA, NACIN_PL_ODOBRIO, RABAT_ODOBRIO, IZNOS_POLOGA,
                                OBLIK_PLACANJA_POLOGA, STARA_OSTECENJA, NOVA_OSTECENJA, OSTECENJA_IZNOS, NACIN_PLACANJA_OST,
                                NAPLATIO_OSTECENJA, VALUTA_OSTECENJA, RELACIJA, KM_POLAZAK, KM_PLANIRANO, KM_DOLAZAK,
                                SATI_OD_DATUM, SATI_OD_SATI, SATI_DO_DATUM, SATI_DO_SATI, IZNOS_ZAKASNINE, BitBtn3,
                                REZERVACIJA_IZNOS, DOSTAVA_IZNOS, PRANJE_IZNOS, GORIVO_IZNOS, BBrisanje, BIzlaz, BSnimi});
    // the client area of 759 × 653 and the button panel
    resize(759, 653 + 45);
}

TFUgovorUnos::~TFUgovorUnos()
{
    charges.reset();   // before the row it watches
}

void TFUgovorUnos::buildTop(QVBoxLayout* page)
{
    // Every header widget is parented to the first tab page.
    QWidget* p = TabSheet1;
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    BROJ_UGOVORA = edit(p, IBQuery1, "BROJ_UGOVORA", 90);
    DATUM_UGOVORA = new fw::TDatePicker(p);
    DATUM_UGOVORA->setObjectName(QStringLiteral("DATUM_UGOVORA"));
    // The contract date can never be empty. The return date may be, and BitBtn2 clears it.
    DATUM_UGOVORA->setEmptyAllowed(false);
    DATUM_ZAVRSETKA = new fw::TDatePicker(p);
    DATUM_ZAVRSETKA->setObjectName(QStringLiteral("DATUM_ZAVRSETKA"));
    BitBtn2 = fw::makeClearButton(p, QStringLiteral("BitBtn2"), DATUM_ZAVRSETKA);
    top->addWidget(fw::label(QStringLiteral(" Broj ugovora:"), p));
    top->addWidget(BROJ_UGOVORA);
    top->addSpacing(10);
    top->addWidget(fw::label(QStringLiteral("Datum iznamljivanja: "), p));
    top->addWidget(DATUM_UGOVORA);
    top->addSpacing(10);
    top->addWidget(fw::label(QStringLiteral("Datum povratka:"), p));
    top->addWidget(DATUM_ZAVRSETKA);
    top->addWidget(BitBtn2);
    top->addStretch(1);
    page->addLayout(top);

    GroupBox1 = new QGroupBox(QStringLiteral("Korisnik:"), p);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g1 = new QHBoxLayout(GroupBox1);
    g1->setContentsMargins(6, 2, 6, 4);
    DBEdit1 = edit(GroupBox1, IBQuery1, "NAZIV_KORISNIKA", 300, true, QStringLiteral("DBEdit1"));
    BKorisnici = fw::button(QStringLiteral("Izbor"), QStringLiteral("BKorisnici"), 60, GroupBox1);
    BKorisnici->setFixedHeight(25);
    BKorisnici->setToolTip(QStringLiteral("Izbor korisnika usluge iz popisa"));
    BitBtn1 = fw::button(QStringLiteral("Novi"), QStringLiteral("BitBtn1"), 60, GroupBox1);
    BitBtn1->setFixedHeight(25);
    BitBtn1->setToolTip(QStringLiteral("Unos novog korisnika"));
    JMBG = edit(GroupBox1, IBQuery1, "JMBG", 130, true);
    g1->addWidget(fw::label(QStringLiteral("Korisnik:"), GroupBox1));
    g1->addWidget(DBEdit1);
    g1->addWidget(BKorisnici);
    g1->addWidget(BitBtn1);
    g1->addSpacing(10);
    g1->addWidget(fw::label(QStringLiteral("JMBG:"), GroupBox1));
    g1->addWidget(JMBG);
    // Each choice pairs a language code with its display name. kCroatian is the same code that
    // newContractDefaults writes into a new row.
    fw::TDBChoiceBox::Entries languages;
    for (const ContractLanguage& l : contractLanguages()) languages.emplace_back(l.code, l.name);
    JEZIK_UGOVORA = new fw::TDBChoiceBox(GroupBox1, &IBQuery1, QStringLiteral("JEZIK_UGOVORA"), languages, kCroatian);
    JEZIK_UGOVORA->setToolTip(QStringLiteral("Jezik na kojem se ugovor ispisuje uz hrvatski"));
    g1->addSpacing(10);
    g1->addWidget(fw::label(QStringLiteral("Jezik ugovora:"), GroupBox1));
    g1->addWidget(JEZIK_UGOVORA);
    g1->addStretch(1);
    page->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("Vozilo:"), p);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* g2 = new QGridLayout(GroupBox2);
    g2->setContentsMargins(6, 2, 6, 4);
    g2->setVerticalSpacing(2);
    // Lists the vehicles from charges by REGOZNAKA and stores IDVOZILA. Without charges it has no
    // list at all.
    IDVOZILA = new fw::TDBLookupComboBox(GroupBox2, &IBQuery1, QStringLiteral("IDVOZILA"),
                                         charges ? &charges->vehicles() : nullptr, QStringLiteral("IDVOZILA"),
                                         QStringLiteral("REGOZNAKA"));
    IDVOZILA->setSorted(true);
    IDVOZILA->setFixedWidth(360);
    // Each equipment flag is a check box bound to its own column of the contract row.
    auto flag = [this](const QString& text, const char* field) {
        return new fw::TDBCheckBox(text, GroupBox2, &IBQuery1, QLatin1String(field));
    };
    PRVA_POMOC_DN = flag(QStringLiteral("Prva pomoć"), "PRVA_POMOC_DN");
    TROKUT_DN = flag(QStringLiteral("Trokut"), "TROKUT_DN");
    REZ_GUMA_DN = flag(QStringLiteral("Rezeervna guma"), "REZ_GUMA_DN");
    ZARULJE_DN = flag(QStringLiteral("Žarulje"), "ZARULJE_DN");
    SLEP_UZE = flag(QStringLiteral("Šlep uže"), "SLEP_UZE");
    QLabel* oprema = fw::label(QStringLiteral("Oprema:"), GroupBox2);
    oprema->setFont(bolded(oprema->font()));
    auto* flags = new QHBoxLayout;
    flags->setSpacing(14);
    flags->addWidget(oprema);
    for (QWidget* w : std::initializer_list<QWidget*>{PRVA_POMOC_DN, TROKUT_DN, REZ_GUMA_DN, ZARULJE_DN, SLEP_UZE})
        flags->addWidget(w);
    flags->addStretch(1);
    g2->addWidget(fw::label(QStringLiteral("Vozilo:"), GroupBox2), 0, 0);
    g2->addWidget(IDVOZILA, 0, 1, Qt::AlignLeft);
    g2->addLayout(flags, 1, 0, 1, 3);
    g2->setColumnStretch(2, 1);
    page->addWidget(GroupBox2);

    // EnsureEditing runs first so the setValue below lands in an edited or inserted row. Due-date
    // example: with today 1 March, the default due date is 15 March. If the user moves the
    // contract date to 10 March while VALUTA still shows 15 March, VALUTA becomes 24 March. If the
    // user had changed VALUTA, it is left as it is.
    fw::connectGuarded(DATUM_UGOVORA, &fw::TPickerBase::changed, this, [this] {
        EnsureEditing();
        // the due date follows the date of a new contract while it is still the default
        if (Tag == -1 && VALUTA->value() == valutaDefault_) {
            valutaDefault_ = defaultValuta(DATUM_UGOVORA->value());
            VALUTA->setValue(valutaDefault_);
        }
        IBQuery1.setValue(QStringLiteral("DATUM_UGOVORA"), DATUM_UGOVORA->value());
    });
    // the return date goes into the row when saving; a change only keeps the row edited
    fw::connectGuarded(DATUM_ZAVRSETKA, &fw::TPickerBase::changed, this, [this] { EnsureEditing(); });
    fw::connectGuarded(BKorisnici, &QPushButton::clicked, this, &TFUgovorUnos::BKorisniciClick);
    fw::connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFUgovorUnos::BitBtn1Click);
}

void TFUgovorUnos::buildCalculation()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl2->addTab(TabSheet2, QStringLiteral("Obračun"));
    auto* outer = new QVBoxLayout(TabSheet2);
    outer->setContentsMargins(4, 4, 4, 4);
    GroupBox3 = new QGroupBox(QStringLiteral("Obračun:"), TabSheet2);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    QWidget* g = GroupBox3;
    // The read-only edits hold amounts filled by code. Only KOL_DANA, RABAT_POSTO and the text
    // fields below take typed input.
    CIJENA = edit(g, IBQuery1, "CIJENA", 80, true);
    CDW = edit(g, IBQuery1, "CDW", 70, true);
    KOL_DANA = edit(g, IBQuery1, "KOL_DANA", 60);
    UKUPNO1 = edit(g, IBQuery1, "UKUPNO1", 90, true);
    RABAT_POSTO = edit(g, IBQuery1, "RABAT_POSTO", 60);
    RABAT_IZNOS = edit(g, IBQuery1, "RABAT_IZNOS", 80, true);
    UKUPNO2 = edit(g, IBQuery1, "UKUPNO2", 90, true);
    OSTALE_USLUGE = edit(g, IBQuery1, "OSTALE_USLUGE", 90, true);
    UKUPNO3 = edit(g, IBQuery1, "UKUPNO3", 90, true);
    PDV = edit(g, IBQuery1, "PDV", 80, true);
    SVEUKUPNO = edit(g, IBQuery1, "SVEUKUPNO", 90, true);
    // VALUTA is not bound; BSnimiClick copies it into the row.
    VALUTA = new fw::TDatePicker(g);
    VALUTA->setObjectName(QStringLiteral("VALUTA"));
    VALUTA->setEmptyAllowed(false);
    NACIN_PLACANJA = new fw::TDBComboBox(g, &IBQuery1, QStringLiteral("NACIN_PLACANJA"), paymentMethods());
    NACIN_PLACANJA->setFixedWidth(120);
    BR_AUT = edit(g, IBQuery1, "BR_AUT", 70);
    BR_CEKA = edit(g, IBQuery1, "BR_CEKA", 90);
    NACIN_PL_ODOBRIO = edit(g, IBQuery1, "NACIN_PL_ODOBRIO", 200);
    RABAT_ODOBRIO = edit(g, IBQuery1, "RABAT_ODOBRIO", 200);

    auto* gl = new QVBoxLayout(GroupBox3);
    gl->setContentsMargins(6, 2, 6, 4);
    gl->setSpacing(4);
    // Each cell puts the label above its control. A trailing stretch keeps every row left-aligned.
    auto row = [&](std::initializer_list<std::pair<QString, QWidget*>> cells) {
        auto* r = new QHBoxLayout;
        r->setSpacing(6);
        for (const auto& [text, control] : cells) r->addWidget(fw::labelAbove(text, control, g));
        r->addStretch(1);
        gl->addLayout(r);
    };
    row({{QStringLiteral("Cijena/dan:"), CIJENA}, {QStringLiteral("CDW iznos:"), CDW}, {QStringLiteral("Broj dana:"), KOL_DANA},
         {QStringLiteral("UKUPNO:"), UKUPNO1}, {QStringLiteral("Rabat % "), RABAT_POSTO}, {QStringLiteral("Rabat"), RABAT_IZNOS},
         {QStringLiteral("UKUPNO:"), UKUPNO2}, {QStringLiteral("Ostale usluge:"), OSTALE_USLUGE}});
    row({{QStringLiteral("UKUPNO:"), UKUPNO3}, {QStringLiteral("PDV:"), PDV}, {QStringLiteral("UKUPNO:"), SVEUKUPNO},
         {QStringLiteral("Valuta:"), VALUTA}, {QStringLiteral("Način plaćanja:"), NACIN_PLACANJA},
         {QStringLiteral("BR.AUT."), BR_AUT}, {QStringLiteral("Broj čeka:"), BR_CEKA}});
    row({{QStringLiteral("Način plaćanja odobrio:"), NACIN_PL_ODOBRIO}, {QStringLiteral("Rabat odobrio:"), RABAT_ODOBRIO}});
    outer->addWidget(GroupBox3);

    // The deposit line sits on the tab beneath the group box, not inside it.
    IZNOS_POLOGA = edit(TabSheet2, IBQuery1, "IZNOS_POLOGA", 90);
    OBLIK_PLACANJA_POLOGA = new fw::TDBComboBox(TabSheet2, &IBQuery1, QStringLiteral("OBLIK_PLACANJA_POLOGA"), paymentMethods());
    OBLIK_PLACANJA_POLOGA->setFixedWidth(140);
    auto* deposit = new QHBoxLayout;
    deposit->addWidget(fw::label(QStringLiteral("Iznos pologa za vozilo:"), TabSheet2));
    deposit->addWidget(IZNOS_POLOGA);
    deposit->addSpacing(12);
    deposit->addWidget(fw::label(QStringLiteral("Način plaćanja pologa:"), TabSheet2));
    deposit->addWidget(OBLIK_PLACANJA_POLOGA);
    deposit->addStretch(1);
    outer->addLayout(deposit);
    outer->addStretch(1);
}

void TFUgovorUnos::buildDamage()
{
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl2->addTab(TabSheet3, QStringLiteral("Oštećenja"));
    auto* outer = new QVBoxLayout(TabSheet3);
    outer->setContentsMargins(4, 4, 4, 4);
    GroupBox4 = new QGroupBox(QStringLiteral("Oštećenja:"), TabSheet3);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    QWidget* g = GroupBox4;
    STARA_OSTECENJA = new fw::TDBMemo(g, &IBQuery1, QStringLiteral("STARA_OSTECENJA"));
    NOVA_OSTECENJA = new fw::TDBMemo(g, &IBQuery1, QStringLiteral("NOVA_OSTECENJA"));
    // Both memos share one size: 340 × 62 pixels.
    for (fw::TDBMemo* m : {STARA_OSTECENJA, NOVA_OSTECENJA}) fw::setupMemo(m, QSize(340, 62), true);
    OSTECENJA_IZNOS = edit(g, IBQuery1, "OSTECENJA_IZNOS", 90);
    NACIN_PLACANJA_OST = new fw::TDBComboBox(g, &IBQuery1, QStringLiteral("NACIN_PLACANJA_OST"), paymentMethods());
    NACIN_PLACANJA_OST->setFixedWidth(140);
    NAPLATIO_OSTECENJA = edit(g, IBQuery1, "NAPLATIO_OSTECENJA", 160);
    VALUTA_OSTECENJA = new fw::TDatePicker(g);
    VALUTA_OSTECENJA->setObjectName(QStringLiteral("VALUTA_OSTECENJA"));
    BBrisiNPValuta = fw::makeClearButton(g, QStringLiteral("BBrisiNPValuta"), VALUTA_OSTECENJA);

    auto* gl = new QGridLayout(GroupBox4);
    gl->setContentsMargins(6, 2, 6, 4);
    gl->setVerticalSpacing(2);
    gl->addWidget(fw::labelAbove(QStringLiteral("POSTOJEĆA OŠTEĆENJA NA VOZILU-KOD PREUZIMANJA:"), STARA_OSTECENJA, g), 0, 0);
    gl->addWidget(fw::labelAbove(QStringLiteral("NOVONASTALA OŠTEĆENJA NA VOZILU-KOD VRAĆANJA:"), NOVA_OSTECENJA, g), 0, 1);
    auto* r = new QHBoxLayout;
    r->setSpacing(6);
    r->addWidget(fw::labelAbove(QStringLiteral("Iznos novonastale štete:"), OSTECENJA_IZNOS, g));
    r->addWidget(fw::labelAbove(QStringLiteral("Način plaćanja:"), NACIN_PLACANJA_OST, g));
    r->addWidget(fw::labelAbove(QStringLiteral("Štetu naplatio:"), NAPLATIO_OSTECENJA, g));
    // Wraps the picker and its clear button so the pair sits under one "Valuta:" label.
    auto* due = new QWidget(g);
    auto* dl = new QHBoxLayout(due);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(2);
    dl->addWidget(VALUTA_OSTECENJA);
    dl->addWidget(BBrisiNPValuta);
    r->addWidget(fw::labelAbove(QStringLiteral("Valuta:"), due, g));
    r->addStretch(1);
    gl->addLayout(r, 1, 0, 1, 2);
    outer->addWidget(GroupBox4);
    outer->addStretch(1);

    // VALUTA_OSTECENJA only keeps the row in edit here; its value is copied in at save.
    fw::connectGuarded(VALUTA_OSTECENJA, &fw::TPickerBase::changed, this, [this] { EnsureEditing(); });
}

void TFUgovorUnos::buildLateness()
{
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl2->addTab(TabSheet4, QStringLiteral("Kašnjenje"));
    auto* outer = new QVBoxLayout(TabSheet4);
    outer->setContentsMargins(4, 4, 4, 4);
    GroupBox5 = new QGroupBox(QStringLiteral("Kašnjenje:"), TabSheet4);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    QWidget* g = GroupBox5;
    RELACIJA = edit(g, IBQuery1, "RELACIJA", 420);
    KM_POLAZAK = edit(g, IBQuery1, "KM_POLAZAK", 90);
    KM_PLANIRANO = edit(g, IBQuery1, "KM_PLANIRANO", 90);
    KM_DOLAZAK = edit(g, IBQuery1, "KM_DOLAZAK", 90);
    SATI_OD_DATUM = new fw::TDatePicker(g);
    SATI_OD_DATUM->setObjectName(QStringLiteral("SATI_OD_DATUM"));
    SATI_OD_SATI = new fw::TTimePicker(g);
    SATI_OD_SATI->setObjectName(QStringLiteral("SATI_OD_SATI"));
    SATI_DO_DATUM = new fw::TDatePicker(g);
    SATI_DO_DATUM->setObjectName(QStringLiteral("SATI_DO_DATUM"));
    SATI_DO_SATI = new fw::TTimePicker(g);
    SATI_DO_SATI->setObjectName(QStringLiteral("SATI_DO_SATI"));
    // Each pair joins a date picker and a time picker into one value. The clear buttons act on the
    // whole pair, so date and time empty together.
    SatiOd = new fw::DateTimePair(SATI_OD_DATUM, SATI_OD_SATI, this);
    SatiDo = new fw::DateTimePair(SATI_DO_DATUM, SATI_DO_SATI, this);
    BBrisiSatiOd = fw::makeClearButton(g, QStringLiteral("BBrisiSatiOd"), SatiOd);
    BBrisiSatiDo = fw::makeClearButton(g, QStringLiteral("BBrisiSatiDo"), SatiDo);
    RAZLIKA_SATI = edit(g, IBQuery1, "RAZLIKA_SATI", 60, true);
    IZNOS_ZAKASNINE = edit(g, IBQuery1, "IZNOS_ZAKASNINE", 90);
    BitBtn3 = fw::button(QStringLiteral("Obračun  po satima"), QStringLiteral("BitBtn3"), 150, g);

    auto* gl = new QGridLayout(GroupBox5);
    gl->setContentsMargins(6, 2, 6, 4);
    gl->setVerticalSpacing(3);
    gl->addWidget(fw::label(QStringLiteral("Planirana relacija korištenja vozila:"), g), 0, 0);
    gl->addWidget(RELACIJA, 0, 1, 1, 4, Qt::AlignLeft);
    // The three kilometre readings fill grid rows 1 to 3 in columns 0 and 1. The hour pairs below
    // use columns 2 and 3.
    const std::pair<QString, fw::TDBEdit*> km[] = {{QStringLiteral("Stanje pri polasku:"), KM_POLAZAK},
                                                   {QStringLiteral("Planirani prelazak:"), KM_PLANIRANO},
                                                   {QStringLiteral("Stanje  pri dolasku:"), KM_DOLAZAK}};
    for (int i = 0; i < 3; ++i) {
        gl->addWidget(fw::label(km[i].first, g), i + 1, 0);
        auto* r = new QHBoxLayout;
        r->addWidget(km[i].second);
        r->addWidget(fw::label(QStringLiteral("km"), g));
        r->addStretch(1);
        gl->addLayout(r, i + 1, 1);
    }
    // Places a date, a time and a clear button in one row of column 3, with the label in column 2.
    auto moments = [&](int rowIndex, const QString& text, fw::TDatePicker* d, fw::TTimePicker* t, QToolButton* clear) {
        gl->addWidget(fw::label(text, g), rowIndex, 2);
        auto* r = new QHBoxLayout;
        r->setSpacing(2);
        r->addWidget(d);
        r->addWidget(t);
        r->addWidget(clear);
        r->addStretch(1);
        gl->addLayout(r, rowIndex, 3);
    };
    moments(1, QStringLiteral("Sati od:"), SATI_OD_DATUM, SATI_OD_SATI, BBrisiSatiOd);
    moments(2, QStringLiteral("Sati do:"), SATI_DO_DATUM, SATI_DO_SATI, BBrisiSatiDo);
    gl->addWidget(fw::label(QStringLiteral("Razlika sati:"), g), 3, 2);
    gl->addWidget(RAZLIKA_SATI, 3, 3, Qt::AlignLeft);
    gl->addWidget(fw::label(QStringLiteral("Iznos zakasnine:"), g), 4, 2);
    auto* fee = new QHBoxLayout;
    fee->addWidget(IZNOS_ZAKASNINE);
    fee->addWidget(BitBtn3);
    fee->addStretch(1);
    gl->addLayout(fee, 4, 3);
    gl->setColumnStretch(4, 1);
    outer->addWidget(GroupBox5);
    outer->addStretch(1);

    // "Sati od" and "Sati do" go into the row at once; empty is NULL
    auto follow = [this](fw::DateTimePair* pair, const char* column) {
        fw::connectGuarded(pair, &fw::DateTimePair::changed, this, [this, pair, column] {
            EnsureEditing();
            IBQuery1.setValue(QLatin1String(column), pair->value());
        });
    };
    follow(SatiOd, "SATI_OD");
    follow(SatiDo, "SATI_DO");
    fw::connectGuarded(BitBtn3, &QPushButton::clicked, this, &TFUgovorUnos::BitBtn3Click);
}

void TFUgovorUnos::buildPayments(QVBoxLayout* page)
{
    GroupBox6 = new QGroupBox(QStringLiteral("Plaćanje:"), TabSheet1);
    GroupBox6->setObjectName(QStringLiteral("GroupBox6"));
    QWidget* g = GroupBox6;
    REZERVACIJA_IZNOS = edit(g, IBQuery1, "REZERVACIJA_IZNOS", 86);
    DOSTAVA_IZNOS = edit(g, IBQuery1, "DOSTAVA_IZNOS", 86);
    PRANJE_IZNOS = edit(g, IBQuery1, "PRANJE_IZNOS", 86);
    GORIVO_IZNOS = edit(g, IBQuery1, "GORIVO_IZNOS", 86);
    // Shows the same damage amount typed on the Oštećenja tab, read-only here.
    OSTECENJA_IZNOS1 = edit(g, IBQuery1, "OSTECENJA_IZNOS", 86, true, QStringLiteral("OSTECENJA_IZNOS1"));
    KASNJENJE = edit(g, IBQuery1, "KASNJENJE", 86, true);
    OSTALE_USLUGE1 = edit(g, IBQuery1, "OSTALE_USLUGE", 100, true, QStringLiteral("OSTALE_USLUGE1"));
    NAJAM_IZNOS = edit(g, IBQuery1, "NAJAM_IZNOS", 100, true);
    UKUPNO_CDW = edit(g, IBQuery1, "UKUPNO_CDW", 100, true);
    SVEUKUPNO1 = edit(g, IBQuery1, "SVEUKUPNO", 100, true, QStringLiteral("SVEUKUPNO1"));
    for (fw::TDBEdit* e : {OSTALE_USLUGE1, NAJAM_IZNOS, UKUPNO_CDW, SVEUKUPNO1}) e->setFont(bolded(e->font()));

    auto* gl = new QGridLayout(GroupBox6);
    gl->setContentsMargins(6, 2, 6, 4);
    gl->setHorizontalSpacing(6);
    gl->setVerticalSpacing(2);
    const std::pair<QString, fw::TDBEdit*> services[] = {
        {QStringLiteral("REZERVACIJA:"), REZERVACIJA_IZNOS}, {QStringLiteral("DOSTAVA:"), DOSTAVA_IZNOS},
        {QStringLiteral("PRANJE:"), PRANJE_IZNOS},           {QStringLiteral("GORIVO:"), GORIVO_IZNOS},
        {QStringLiteral("OŠTEĆENJA:"), OSTECENJA_IZNOS1},    {QStringLiteral("KAŠNJENJE:"), KASNJENJE}};
    // The six service amounts take columns 0 to 5, so column ends at 6. The services total goes in
    // column 6 and the stretch in column 7.
    int column = 0;
    for (const auto& [text, control] : services) gl->addWidget(fw::labelAbove(text, control, g), 0, column++);
    gl->addWidget(fw::labelAbove(QStringLiteral("UKUPNO USLUGE:"), OSTALE_USLUGE1, g, true), 0, column);
    gl->setColumnStretch(column + 1, 1);
    // Puts a bold right-aligned label across columns column−2 and column−1 (4 and 5), with its
    // amount in column 6 under the services total.
    auto total = [&](int rowIndex, const QString& text, QWidget* control) {
        QLabel* l = fw::label(text, g);
        l->setFont(bolded(l->font()));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gl->addWidget(l, rowIndex, column - 2, 1, 2);
        gl->addWidget(control, rowIndex, column);
    };
    total(1, QStringLiteral("NAJAM:"), NAJAM_IZNOS);
    total(2, QStringLiteral("CDW:"), UKUPNO_CDW);
    auto* rule = new QFrame(g);
    rule->setFrameShape(QFrame::HLine);
    // The rule spans columns 4 to 6, above the grand total.
    gl->addWidget(rule, 3, column - 2, 1, 3);
    total(4, QStringLiteral("UKUPNO:"), SVEUKUPNO1);
    page->addWidget(GroupBox6);
}

// ------------------------------------------------------------------ showing and opening

void TFUgovorUnos::FormShow()
{
    // Every showing starts on the Obračun tab and clears warnings already given.
    PageControl2->setCurrentWidget(TabSheet2);
    if (charges) charges->forgetWarnings();
    // "Continue with a new contract" is offered only when entering a new contract. Delete is
    // offered only for an existing one.
    KontUnos->setVisible(Tag == -1);
    BBrisanje->setVisible(Tag != -1);
    if (Tag == -1) {
        openRow(-1);
        // the new-contract defaults and a preset date: the free vehicles are read once
        oneRefresh([this] {
            // append fires onNewRecord, so the defaults are set first and the preset date then
            // overwrites the contract date and the due date.
            IBQuery1.append();
            if (preset_) {
                DATUM_UGOVORA->setValue(preset_->date);
                // Recomputed so the DATUM_UGOVORA handler still sees VALUTA as the untouched
                // default.
                valutaDefault_ = defaultValuta(preset_->date);
                VALUTA->setValue(valutaDefault_);
                IBQuery1.setValue(QStringLiteral("DATUM_UGOVORA"), Value(preset_->date));
            }
        });
        // Runs after the free vehicles for the preset date were read inside the refresh above.
        if (preset_) applyPreset();
    } else {
        OpenContract();
    }
    BROJ_UGOVORA->setFocus(Qt::OtherFocusReason);   // enabled now that the row is open
    // The snapshot is taken after all defaults and loaded values are in place, so they do not
    // count as unsaved input.
    rememberInput();
}

// The row `id` (none for -1) with the customers beside it; the transaction starts with it.
void TFUgovorUnos::openRow(int id)
{
    // Closed first so the new IDUGOVORA parameter takes effect on reopening.
    IBQuery1.close();
    // The customers are opened before the contract, so the name and JMBG lookups resolve when
    // IBQuery1 opens.
    if (!IBQueryKorisnici.isActive()) IBQueryKorisnici.open();
    IBQuery1.setParam(QStringLiteral("IDUGOVORA"), id);
    // Starts the transaction only when one is set and not already running. An open transaction is
    // reused.
    if (db::Transaction* t = IBQuery1.transaction(); t && !t->isActive()) t->start();
    IBQuery1.open();
}

void TFUgovorUnos::newContractDefaults()
{
    oneRefresh([this] {
        const QDate today = QDate::currentDate();
        // JEZIK_UGOVORA is checked first because the row may not have that column.
        if (IBQuery1.findField(QStringLiteral("JEZIK_UGOVORA"))) IBQuery1.setValue(QStringLiteral("JEZIK_UGOVORA"), kCroatian);
        DATUM_UGOVORA->setValue(today);
        // charges receives the date as the picker holds it, right after it is set.
        if (charges) charges->newContractDefaults(DATUM_UGOVORA->value());
        valutaDefault_ = defaultValuta(today);
        VALUTA->setValue(valutaDefault_);
        // The second argument shows today while leaving the picker empty, the same way
        // OpenContract shows a null date.
        DATUM_ZAVRSETKA->setValue(today, true);
        VALUTA_OSTECENJA->setValue(today, true);
        // Both hour pairs start empty, with 08:00 today offered once the user fills them.
        SatiOd->setEmptyWith(today, QTime(8, 0));
        SatiDo->setEmptyWith(today, QTime(8, 0));
    });
}

void TFUgovorUnos::oneRefresh(const std::function<void()>& assignments)
{
    // Without charges the assignments run directly, with no batching of refreshes.
    if (charges) charges->withOneRefresh(assignments);
    else assignments();
}

// Runs the editor modally as a new contract for `date` and `vehicle`, and returns the exec result.
// preset_ is cleared afterwards even if applyPreset never ran.
int TFUgovorUnos::newContractFor(const QDate& date, int vehicle, const QString& vehicleName)
{
    preset_ = Preset{date, vehicle, vehicleName};
    Tag = -1;
    const int result = exec();
    preset_.reset();
    return result;
}

QString TFUgovorUnos::notFreeText(const QString& vehicleName, const QDate& date)
{
    // The date appears in the current locale's short format.
    return QStringLiteral("Pozor! Vozilo ") + vehicleName + QStringLiteral(" nije slobodno za datum ") +
           QLocale().toString(date, QLocale::ShortFormat);
}

QDate TFUgovorUnos::defaultValuta(const QDate& contractDate)
{
    // Fourteen days after the later of today and the contract date. With today 1 March, a contract
    // on 20 February gets 15 March and one on 10 March gets 24 March.
    return std::max(QDate::currentDate(), contractDate).addDays(14);
}

// The vehicle, when the free vehicles of the preset date (set with the defaults) list it.
// An empty list has the editor's own warning when the window becomes active.
void TFUgovorUnos::applyPreset()
{
    // Copied and cleared first, so a later showing does not apply the preset again.
    const Preset p = *preset_;
    preset_.reset();
    if (!charges) return;
    db::Dataset& free = charges->vehicles();
    // An inactive or empty list sets no vehicle and queues no warning here.
    if (!free.isActive() || free.isEmpty()) return;
    const db::Field& key = free.field(QStringLiteral("IDVOZILA"));
    // The vehicle is set only when its IDVOZILA appears among the free vehicles.
    for (int i = 0; i < free.recordCount(); ++i) {
        if (free.valueAt(i, key).toInt() == p.vehicle) {
            IBQuery1.setValue(QStringLiteral("IDVOZILA"), Value(p.vehicle));
            return;
        }
    }
    // shown once the window is up (it is being shown now), with the reason: no registration
    // that day, or the contract that holds the vehicle
    QString reason = charges->unavailableReason(p.vehicle, p.date, p.date.addDays(1));
    const QString text = reason.isEmpty() ? notFreeText(p.vehicleName, p.date) : QStringLiteral("Pozor! ") + reason;
    // Queued so the warning comes after the dialog has appeared. It is skipped if the dialog was
    // closed by then.
    QMetaObject::invokeMethod(this, [this, text] {
        if (isVisible()) fw::guard([&] { fw::dialogs().warning(text, this); });
    }, Qt::QueuedConnection);
}

void TFUgovorUnos::OpenContract()
{
    openRow(Tag);
    if (IBQuery1.isEmpty()) {
        // deleted at another workstation: said plainly, and the editor closes without a new row
        fw::dialogs().warning(deletedText(), this);
        // Queued because OpenContract runs from FormShow, before the dialog is fully shown.
        QMetaObject::invokeMethod(this, [this] { if (isVisible()) done(QDialog::Rejected); }, Qt::QueuedConnection);
        return;
    }
    // a customer added since the customer list was read: read it again, so the name shows
    if (!IBQuery1.value(QStringLiteral("IDKORISNIKA")).isNull() && IBQuery1.value(QStringLiteral("NAZIV_KORISNIKA")).isNull()) {
        IBQueryKorisnici.close();
        IBQueryKorisnici.open();
    }
    store.rememberRead();
    IBQuery1.edit();
    if (charges) {
        // Totals are computed before the vehicles and price are read again for the loaded row.
        charges->ComputeTotals();
        charges->RefreshVehiclesAndPrice();
    }
    const QDate today = QDate::currentDate();
    // The pickers load from the row. The return date and damage due date show today, marked empty,
    // when the stored value is null.
    DATUM_UGOVORA->setValue(IBQuery1.value(QStringLiteral("DATUM_UGOVORA")).toDate());
    VALUTA->setValue(IBQuery1.value(QStringLiteral("VALUTA")).toDate());
    for (auto [picker, column] : {std::pair{DATUM_ZAVRSETKA, "DATUM_ZAVRSETKA"}, std::pair{VALUTA_OSTECENJA, "VALUTA_OSTECENJA"}}) {
        const QDate d = IBQuery1.value(QLatin1String(column)).toDate();
        picker->setValue(d.isValid() ? d : today, !d.isValid());
    }
    for (auto [pair, column] : {std::pair{SatiOd, "SATI_OD"}, std::pair{SatiDo, "SATI_DO"}}) {
        const Value v = IBQuery1.value(QLatin1String(column));
        // A null hour pair shows empty, with 08:00 today offered, as in a new contract.
        if (v.isNull()) pair->setEmptyWith(today, QTime(8, 0));
        else pair->setValue(v.toDateTime());
    }
}

void TFUgovorUnos::EnsureEditing()
{
    // Already editing or inserting: nothing to do, so repeated calls cost nothing.
    const auto state = IBQuery1.state();
    if (state == db::Dataset::State::Edit || state == db::Dataset::State::Insert) return;
    // The row may be closed, for example after done. It is reopened for Tag, which is -1 for a new
    // contract.
    if (!IBQuery1.isActive()) openRow(Tag);
    // a new contract whose save failed (the commit met a lost server) is still in the row:
    // it is edited again, never replaced by an empty one
    if (Tag == -1 && IBQuery1.isEmpty()) IBQuery1.append();
    else IBQuery1.edit();
}

void TFUgovorUnos::changeEvent(QEvent* e)
{
    // The base class handles the event before the activation check.
    fw::TFRepUnos::changeEvent(e);
    if (e->type() != QEvent::ActivationChange || !charges) return;
    // the free vehicles and the price are read again when the window becomes active after the
    // user was elsewhere: another workstation may have booked a vehicle meanwhile
    if (!isActiveWindow()) charges->listReads().noteLeft();
    else if (charges->listReads().activationNeedsRead() && IBQuery1.isActive())
        fw::guard([this] { charges->RefreshVehiclesAndPrice(); });
    else if (IBQuery1.isActive())
        fw::guard([this] { charges->activated(); });   // a list read at the showing: its warning now
}

void TFUgovorUnos::reject()
{
    // ask stays false unless the check inside the guard sets it. In that case the dialog closes
    // without a question.
    bool ask = false;
    fw::guard([this, &ask] { ask = hasUnsavedInput(); });
    // The question defaults to No; declining keeps the editor open.
    if (ask && !fw::dialogs().confirmDefaultNo(QStringLiteral("Odbaciti unesene promjene?"), this)) return;
    fw::TFRepUnos::reject();
}

std::vector<Value> TFUgovorUnos::inputState()
{
    std::vector<Value> v;
    // A closed or empty row gives an empty state, and hasUnsavedInput already treats that as
    // nothing to save.
    if (!IBQuery1.isActive() || IBQuery1.isEmpty()) return v;
    for (const QString& c : contractColumns()) v.push_back(IBQuery1.value(c));
    // The four dates that are not bound are added after the row columns, so they count as input
    // too.
    for (fw::TDatePicker* p : {DATUM_UGOVORA, VALUTA, DATUM_ZAVRSETKA, VALUTA_OSTECENJA}) v.push_back(Value(p->value()));
    return v;
}

void TFUgovorUnos::rememberInput()
{
    pristine_ = inputState();
}

bool TFUgovorUnos::hasUnsavedInput()
{
    // Nothing to lose when there is no open row.
    if (!IBQuery1.isActive() || IBQuery1.isEmpty()) return false;
    // what is still being typed counts; a box that cannot take its text holds input too
    if (!fw::commitInput(this)) return true;
    // Compares, element by element, against the snapshot from rememberInput.
    return inputState() != pristine_;
}

void TFUgovorUnos::done(int result)
{
    // The base class closes the dialog first, then the row is closed inside a guard.
    fw::TFRepUnos::done(result);
    // what was not saved is dropped with the row
    fw::guard([this] { IBQuery1.close(); });
}

// ------------------------------------------------------------------ the customer

void TFUgovorUnos::takeCustomer(int id, const QString& name, const QString& jmbg, const Decimal& rabat,
                                const QString& language)
{
    // Makes sure the row is being edited before the customer columns are written.
    EnsureEditing();
    IBQuery1.setValue(QStringLiteral("IDKORISNIKA"), id);
    // The lookup columns are written directly too, so the name and JMBG show at once.
    IBQuery1.setValue(QStringLiteral("NAZIV_KORISNIKA"), name);
    IBQuery1.setValue(QStringLiteral("JMBG"), jmbg);
    // the contract is printed in the customer's language unless the desk changes it here
    if (IBQuery1.findField(QStringLiteral("JEZIK_UGOVORA")))
        IBQuery1.setValue(QStringLiteral("JEZIK_UGOVORA"), languageCode(language));
    // Only a positive customer discount replaces RABAT_POSTO. A zero keeps whatever discount was
    // typed.
    if (rabat > Decimal(0)) IBQuery1.setValue(QStringLiteral("RABAT_POSTO"), rabat);
    // a customer with a car out overdue: told, and the user goes on
    if (charges) {
        const QString overdue = charges->customerOverdueProblem(id, name);
        if (!overdue.isEmpty()) fw::dialogs().warning(overdue, this);
    }
}

void TFUgovorUnos::BKorisniciClick()
{
    // Nothing happens when the picker returns no customer.
    if (auto picked = customers::pickCustomer(this, FKorisnikUnos_))
        takeCustomer(picked->IDKORISNIKA, picked->NAZIV_KORISNIKA, picked->MBR, picked->RABAT, picked->JEZIK_UGOVORA);
}

void TFUgovorUnos::BitBtn1Click()
{
    // Does nothing without a customer editor.
    if (!FKorisnikUnos_) return;
    customers::TFKorisnikUnos* e = FKorisnikUnos_;
    e->TableName = QStringLiteral("KORISNICI");
    e->KeyFields = QStringLiteral("IDKORISNIKA");
    // Key -1 with Tag -1 opens the editor for a new customer.
    e->KeyValue = {-1};
    e->Tag = -1;
    if (e->exec() != QDialog::Accepted) return;
    // The new customer's id and discount come from the editor's query parameters after it is
    // accepted. Name, MBR and language come from its controls.
    takeCustomer(e->IBSQL1.param(QStringLiteral("IDKORISNIKA")).toInt32(), e->NAZIV_KORISNIKA->text(), e->MBR->text(),
                 e->IBSQL1.param(QStringLiteral("RABAT")).toDecimal(), e->JEZIK_UGOVORA->currentData().toString());
}

// ------------------------------------------------------------------ late fee, saving, deleting

void TFUgovorUnos::BitBtn3Click()
{
    // The late fee needs charges; without them the button does nothing.
    if (!charges) return;
    EnsureEditing();
    // A missing start or end moment moves focus to that date picker so the user can fill it.
    switch (charges->ComputeLateFee()) {
    case LateFeeResult::MissingFrom: SATI_OD_DATUM->setFocus(Qt::OtherFocusReason); break;
    case LateFeeResult::MissingTo: SATI_DO_DATUM->setFocus(Qt::OtherFocusReason); break;
    case LateFeeResult::Computed: break;
    }
}

// Always returns false. Callers here return right after calling it.
bool TFUgovorUnos::refuse(const QString& text, QWidget* focus)
{
    fw::dialogs().warning(text, this);
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    return false;
}

void TFUgovorUnos::setIfChanged(const char* column, const Value& v)
{
    // Writes only when the value differs, so an unchanged date triggers no repricing.
    if (!(IBQuery1.value(QLatin1String(column)) == v)) IBQuery1.setValue(QLatin1String(column), v);
}

void TFUgovorUnos::BSnimiClick()
{
    // what is still being typed goes into the row first
    if (!fw::commitInput(this)) return;
    // Focus moves to the save button, so no editor is left mid-edit while the checks run.
    BSnimi->setFocus(Qt::OtherFocusReason);
    EnsureEditing();
    auto positive = [this](const char* column) {
        const Value v = IBQuery1.value(QLatin1String(column));
        // Null, zero or negative all fail. A KOL_DANA of 0, for example, gives "Unesite broj
        // dana!".
        return !v.isNull() && v.toInt() > 0;
    };
    // The checks run in order: contract number, customer, vehicle, days, then price. The first
    // failure stops the save.
    if (IBQuery1.value(QStringLiteral("BROJ_UGOVORA")).toString().trimmed().isEmpty()) {
        refuse(QStringLiteral("Obavezan je unos polja \"Broj ugovora\"!"), BROJ_UGOVORA);
        return;
    }
    if (!positive("IDKORISNIKA")) {
        refuse(QStringLiteral("Niste odabrali korisnika!"), nullptr);
        // After the warning, the customer picker opens at once.
        BKorisniciClick();
        return;
    }
    if (!positive("IDVOZILA")) {
        refuse(QStringLiteral("Niste odabrali vozilo!"), IDVOZILA);
        return;
    }
    if (!positive("KOL_DANA")) {
        refuse(QStringLiteral("Unesite broj dana!"), KOL_DANA);
        return;
    }
    // checkPrice handles its own message when it refuses.
    if (charges && !charges->checkPrice()) return;

    // the dates of the pickers; a date written again unchanged prices nothing again
    setIfChanged("DATUM_UGOVORA", Value(DATUM_UGOVORA->value()));
    setIfChanged("VALUTA", Value(VALUTA->value()));
    setIfChanged("DATUM_ZAVRSETKA", Value(DATUM_ZAVRSETKA->value()));
    setIfChanged("VALUTA_OSTECENJA", Value(VALUTA_OSTECENJA->value()));

    // The callback assigns a new key from GEN_UGOVORI_ID, and does so only when charges exist.
    const ContractStore::Result saved = store.save([this] {
        if (charges) charges->assignKey(NextGeneratorValue(QStringLiteral("GEN_UGOVORI_ID")));
    });
    if (!saved) {
        fw::dialogs().warning(saved.message, this);
        // A row deleted elsewhere closes the editor. A bad return date puts focus on the return
        // date picker.
        if (saved.outcome == ContractStore::Outcome::DeletedElsewhere) done(QDialog::Rejected);
        else if (saved.outcome == ContractStore::Outcome::BadReturnDate) DATUM_ZAVRSETKA->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The new id is read before the commit, for printing and for Tag.
    const int id = IBQuery1.value(QStringLiteral("IDUGOVORA")).toInt32();
    // committed before any question: no lock is held while the user reads one
    IBQuery1.transaction()->commit();
    // A successful save can still carry a warning message.
    if (!saved.message.isEmpty()) fw::dialogs().warning(saved.message, this);
    // Printing happens only when the user agrees and a print callback is set.
    if (fw::dialogs().confirm(QStringLiteral("Želite li ispisati ugovor?"), this) && print_) print_(id);
    // Continue mode reopens an empty row and appends, which sets the new-contract defaults. It
    // then takes a fresh snapshot.
    if (KontUnos->isChecked() && !KontUnos->isHidden()) {
        Tag = -1;
        openRow(-1);
        IBQuery1.append();
        BROJ_UGOVORA->setFocus(Qt::OtherFocusReason);
        rememberInput();
    } else {
        // Tag holds the saved id when the dialog is accepted.
        Tag = id;
        done(QDialog::Accepted);
    }
}

void TFUgovorUnos::BBrisanjeClick()
{
    if (!fw::dialogs().confirm(QStringLiteral("Želite li obrisati zapis?"), this)) return;
    try {
        // An edit in progress is cancelled before the delete.
        if (IBQuery1.state() == db::Dataset::State::Edit) IBQuery1.cancel();
        store.remove();
    } catch (...) {
        // the contract stays: show it as it is stored
        OpenContract();
        // The error is passed on after the stored contract is shown again.
        throw;
    }
    // The delete is committed before the dialog closes as accepted.
    IBQuery1.transaction()->commit();
    done(QDialog::Accepted);
}

} // namespace contracts
