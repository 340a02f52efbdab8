#include "app/mainform.h"
#include "app/sigurnosnakopija.h"
#include "framework/guard.h"
#include "app/aboutform.h"
#include "app/application.h"
#include "db/backup.h"
#include "db/datamodule.h"
#include "db/occupancy.h"
#include "db/schema.h"
#include "db/rowcounts.h"
#include "framework/dialogs.h"
#include "framework/windowplace.h"
#include "settings/optionform.h"
#include "settings/settingsstore.h"
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QColor kCream(255, 251, 240);
const QColor kTeal(0, 128, 128);
const QColor kMaroon(128, 0, 0);

// where the user store keeps the day the indexes were last measured, and on which database
const QString kIndexMeasureKey = QStringLiteral("Software/Brelmor/Kavor/indeksi");

QFont arial(int pixels, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The counters in the order they are read: field, statement lines. The first four read the
// counts the database keeps (db/rowcounts.h) and count the rows only where it keeps none.
struct Counter {
    QLineEdit* TMainForm::*field;
    QStringList sql;
    QString kept;   // the kept count that stands for the statement, empty: none
};

const std::vector<Counter>& counters()
{
    static const std::vector<Counter> list = {
        {&TMainForm::StatKupci, {QStringLiteral("SELECT COUNT(*) FROM KORISNICI")}, db::rowcount::kCustomers},
        {&TMainForm::StatNarudzbe, {QStringLiteral("SELECT COUNT(*) FROM UGOVORI")}, db::rowcount::kContracts},
        {&TMainForm::StatNeplaceno, {QStringLiteral("SELECT COUNT(*) FROM UGOVORI WHERE DATUM_ZAVRSETKA IS NULL")},
         db::rowcount::kOpenContracts},
        {&TMainForm::StatUkVozila, {QStringLiteral("SELECT COUNT(*) FROM VOZILA")}, db::rowcount::kVehicles},
        // Vehicles out: each vehicle at most once, when it is inactive, or when it is on a
        // contract running today and has a registration valid today.
        {&TMainForm::StatVaniVozila,
         {QStringLiteral("SELECT COUNT(*) FROM VOZILA WHERE VOZILA.AKTIVNO = 'NE' OR ("),
          QStringLiteral("EXISTS (SELECT 1 FROM UGOVORI WHERE UGOVORI.IDVOZILA = VOZILA.IDVOZILA"),
          QStringLiteral("  AND ") + db::occupiesSql(QStringLiteral("UGOVORI"), QStringLiteral("CURRENT_DATE"),
                                                    QStringLiteral("CURRENT_DATE + 1"), QStringLiteral("CURRENT_DATE")) +
              QStringLiteral(")"),
          QStringLiteral("AND EXISTS (SELECT 1 FROM REGOZ WHERE REGOZ.IDVOZILA = VOZILA.IDVOZILA"),
          QStringLiteral("  AND REGOZ.VRIJEDI_OD <= 'today' AND REGOZ.VRIJEDI_DO >= 'today'))")}, {}},
    };
    return list;
}

QStringList counterStatement(const Counter& c, bool kept)
{
    return kept && !c.kept.isEmpty() ? QStringList{db::rowCountSql(c.kept)} : c.sql;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(kavor::kProgramTitle);
    setFont(arial(12, true));

    // banner
    Panel1 = new QLabel;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    Panel1->setAutoFillBackground(true);
    {
        QPalette p = Panel1->palette();
        p.setColor(QPalette::Window, QColor(128, 128, 128));
        p.setColor(QPalette::WindowText, kCream);
        Panel1->setPalette(p);
    }
    Panel1->setFont(arial(20, true));
    Panel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Panel1->setMidLineWidth(0);
    Panel1->setContentsMargins(4, 4, 4, 4);
    Panel1->setIndent(6);

    // menu bar, fed by the actions
    ActionMainMenuBar1 = new QMenuBar;
    ActionMainMenuBar1->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    {
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(11);
        ActionMainMenuBar1->setFont(f);
        ActionMainMenuBar1->setAutoFillBackground(true);
        QPalette p = ActionMainMenuBar1->palette();
        p.setColor(QPalette::Window, kCream);
        p.setColor(QPalette::Button, kCream);
        ActionMainMenuBar1->setPalette(p);
        ActionMainMenuBar1->setStyleSheet(QStringLiteral("QMenuBar { background-color: rgb(255,251,240); }"));
    }
    auto action = [this](const char* name, const QString& text, const QString& category) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setProperty("category", category);
        return a;
    };
    const QString kor = QStringLiteral("Korisnici"), ugo = QStringLiteral("Ugovori"), voz = QStringLiteral("Vozila"),
                  opr = QStringLiteral("O programu");
    Action1 = action("Action1", QStringLiteral("&Novi korisnik"), kor);
    Action2 = action("Action2", QStringLiteral("&Pregled i pretraživanje"), kor);
    Action4 = action("Action4", QStringLiteral("P&ostavke..."), kor);
    Action3 = action("Action3", QStringLiteral("&Izlazak iz programa"), kor);
    Action5 = action("Action5", QStringLiteral("&Novi ugovor"), ugo);
    Action7 = action("Action7", QStringLiteral("&Dnevno poslovanje"), ugo);
    Action15 = action("Action15", QStringLiteral("&Mjesečno poslovanje"), ugo);
    Action9 = action("Action9", QStringLiteral("&Novo vozilo"), voz);
    Action10 = action("Action10", QStringLiteral("&Pregled vozila"), voz);
    Action13 = action("Action13", QStringLiteral("&Cjenik"), voz);
    Action6 = action("Action6", QStringLiteral("&Boje"), voz);
    Action11 = action("Action11", QStringLiteral("&O programu"), opr);
    ActionUpozorenja = action("ActionUpozorenja", QStringLiteral("&Upozorenja"), voz);
    ActionRaspored = action("ActionRaspored", QStringLiteral("&Raspored vozila"), ugo);
    ActionBackup = action("ActionBackup", QStringLiteral("Sigurnosna &kopija baze…"), kor);
    ActionRestore = action("ActionRestore", QStringLiteral("&Vraćanje iz sigurnosne kopije…"), kor);

    QMenu* mKor = ActionMainMenuBar1->addMenu(QStringLiteral("&Korisnici"));
    mKor->setObjectName(QStringLiteral("MenuKorisnici"));
    mKor->addAction(Action1);
    mKor->addAction(Action2);
    mKor->addSeparator();
    mKor->addAction(Action4);
    mKor->addAction(ActionBackup);
    mKor->addAction(ActionRestore);
    mKor->addSeparator();
    mKor->addAction(Action3);
    QMenu* mUgo = ActionMainMenuBar1->addMenu(QStringLiteral("&Ugovori"));
    mUgo->setObjectName(QStringLiteral("MenuUgovori"));
    mUgo->addAction(Action5);
    mUgo->addAction(Action7);
    mUgo->addAction(Action15);
    mUgo->addSeparator();
    mUgo->addAction(ActionRaspored);
    QMenu* mVoz = ActionMainMenuBar1->addMenu(QStringLiteral("&Vozila"));
    mVoz->setObjectName(QStringLiteral("MenuVozila"));
    mVoz->addAction(Action9);
    mVoz->addAction(Action10);
    mVoz->addSeparator();
    mVoz->addAction(Action13);
    mVoz->addAction(Action6);
    mVoz->addSeparator();
    mVoz->addAction(ActionUpozorenja);
    QMenu* mOpr = ActionMainMenuBar1->addMenu(QStringLiteral("&O programu"));
    mOpr->setObjectName(QStringLiteral("MenuOProgramu"));
    mOpr->addAction(Action11);

    fw::connectGuarded(Action1, &QAction::triggered, this, &TMainForm::Action1Execute);
    fw::connectGuarded(Action2, &QAction::triggered, this, &TMainForm::BitBtn3Click);
    fw::connectGuarded(Action4, &QAction::triggered, this, &TMainForm::Action4Execute);
    fw::connectGuarded(Action3, &QAction::triggered, this, &TMainForm::BitBtn5Click);
    fw::connectGuarded(Action5, &QAction::triggered, this, &TMainForm::Action5Execute);
    fw::connectGuarded(Action7, &QAction::triggered, this, &TMainForm::BitBtn2Click);
    fw::connectGuarded(Action15, &QAction::triggered, this, &TMainForm::Action15Execute);
    fw::connectGuarded(Action9, &QAction::triggered, this, &TMainForm::Action9Execute);
    fw::connectGuarded(Action10, &QAction::triggered, this, &TMainForm::Action10Execute);
    fw::connectGuarded(Action13, &QAction::triggered, this, &TMainForm::Action13Execute);
    fw::connectGuarded(Action6, &QAction::triggered, this, &TMainForm::Action6Execute);
    fw::connectGuarded(Action11, &QAction::triggered, this, &TMainForm::Action11Execute);
    fw::connectGuarded(ActionUpozorenja, &QAction::triggered, this, &TMainForm::ActionUpozorenjaExecute);
    fw::connectGuarded(ActionRaspored, &QAction::triggered, this, &TMainForm::ActionRasporedExecute);
    fw::connectGuarded(ActionBackup, &QAction::triggered, this, &TMainForm::ActionBackupExecute);
    fw::connectGuarded(ActionRestore, &QAction::triggered, this, &TMainForm::ActionRestoreExecute);

    // buttons and counters
    MenuPanel = new QWidget;
    MenuPanel->setObjectName(QStringLiteral("MenuPanel"));
    auto button = [this](const char* name, const QString& text, const QString& icon, int index) {
        auto* b = new QPushButton(text, MenuPanel);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(arial(15, true));
        b->setIcon(QIcon(icon));
        b->setIconSize(QSize(24, 24));
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 10px; }"));
        b->setGeometry(4, 5 + 38 * index, 195, 37);
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("Novi ugovor"), QStringLiteral(":/kavor/icons/novi_ugovor.png"), 0);
    BitBtn2 = button("BitBtn2", QStringLiteral("Dnevni pregled"), QStringLiteral(":/kavor/icons/dnevni_pregled.png"), 1);
    BitBtn3 = button("BitBtn3", QStringLiteral("Evidencija korisnika"), QStringLiteral(":/kavor/icons/korisnici.png"), 2);
    BitBtn4 = button("BitBtn4", QStringLiteral("Evidencija vozila"), QStringLiteral(":/kavor/icons/vozila.png"), 3);
    BitBtn5 = button("BitBtn5", QStringLiteral("Izlazak iz programa"), QStringLiteral(":/kavor/icons/izlaz.png"), 4);
    fw::connectGuarded(BitBtn1, &QPushButton::clicked, this, &TMainForm::Action5Execute);
    fw::connectGuarded(BitBtn2, &QPushButton::clicked, this, &TMainForm::BitBtn2Click);
    fw::connectGuarded(BitBtn3, &QPushButton::clicked, this, &TMainForm::BitBtn3Click);
    fw::connectGuarded(BitBtn4, &QPushButton::clicked, this, &TMainForm::Action10Execute);
    fw::connectGuarded(BitBtn5, &QPushButton::clicked, this, &TMainForm::BitBtn5Click);

    GroupBox1 = new QGroupBox(QStringLiteral("Status evidencije:"), MenuPanel);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFont(arial(11, true));
    GroupBox1->setGeometry(205, 0, 178, 200);
    auto counter = [this](const char* name, const QString& label, const QColor& colour, int index) {
        auto* l = new QLabel(label, GroupBox1);
        l->setObjectName(QStringLiteral("Label_%1").arg(QString::fromLatin1(name)));
        l->setFont(arial(11, true));
        l->setGeometry(8, 26 + 34 * index, 92, 24);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* e = new QLineEdit(QStringLiteral("0"), GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFrame(false);
        e->setFocusPolicy(Qt::NoFocus);
        e->setFont(arial(15, true));
        QPalette p = e->palette();
        p.setColor(QPalette::Base, Qt::transparent);   // on the face colour behind it
        p.setColor(QPalette::Text, colour);
        e->setPalette(p);
        e->setGeometry(104, 26 + 34 * index, 68, 24);
        l->setBuddy(e);
        return e;
    };
    StatKupci = counter("StatKupci", QStringLiteral("Broj korisnika:"), kTeal, 0);
    StatNarudzbe = counter("StatNarudzbe", QStringLiteral("Broj ugovora:"), kTeal, 1);
    StatNeplaceno = counter("StatNeplaceno", QStringLiteral("Nedovršeno:"), kTeal, 2);
    StatUkVozila = counter("StatUkVozila", QStringLiteral("Ukupno vozila:"), kMaroon, 3);
    StatVaniVozila = counter("StatVaniVozila", QStringLiteral("U najmu:"), kMaroon, 4);

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFont(arial(11, false));
    StatusBar1->setFixedHeight(19);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(Panel1);
    lay->addWidget(ActionMainMenuBar1);
    lay->addWidget(MenuPanel, 1);
    lay->addWidget(StatusBar1);

    move(kDesignLeft, kDesignTop);
    resize(kDesignClientWidth, kDesignClientHeight);
    updateActions();
}

TMainForm::~TMainForm() = default;

void TMainForm::attach(Opens what, std::function<void()> open)
{
    if (open) opens_[what] = std::move(open);
    else opens_.erase(what);
    updateActions();
}

void TMainForm::attachContracts(std::function<void(const QDate&, const QDate&)> open)
{
    contracts_ = std::move(open);
    updateActions();
}

void TMainForm::updateActions()
{
    auto has = [this](Opens w) { return opens_.count(w) > 0; };
    Action1->setEnabled(has(Opens::NewCustomer));
    Action2->setEnabled(has(Opens::Customers));
    BitBtn3->setEnabled(has(Opens::Customers));
    Action5->setEnabled(has(Opens::NewContract));
    BitBtn1->setEnabled(has(Opens::NewContract));
    Action7->setEnabled(bool(contracts_));
    Action15->setEnabled(bool(contracts_));
    BitBtn2->setEnabled(bool(contracts_));
    Action9->setEnabled(has(Opens::NewVehicle));
    Action10->setEnabled(has(Opens::Vehicles));
    BitBtn4->setEnabled(has(Opens::Vehicles));
    Action13->setEnabled(has(Opens::PriceList));
    Action6->setEnabled(has(Opens::Colours));
    ActionUpozorenja->setEnabled(has(Opens::Alerts));
    ActionRaspored->setEnabled(has(Opens::Timeline));
}

void TMainForm::run(Opens what)
{
    auto it = opens_.find(what);
    if (it != opens_.end()) it->second();
}

void TMainForm::Action1Execute() { run(Opens::NewCustomer); }
void TMainForm::BitBtn3Click() { run(Opens::Customers); }
void TMainForm::Action5Execute() { run(Opens::NewContract); }
void TMainForm::Action9Execute() { run(Opens::NewVehicle); }
void TMainForm::Action10Execute() { run(Opens::Vehicles); }
void TMainForm::Action13Execute() { run(Opens::PriceList); }
void TMainForm::Action6Execute() { run(Opens::Colours); }
void TMainForm::ActionUpozorenjaExecute() { run(Opens::Alerts); }
void TMainForm::ActionRasporedExecute() { run(Opens::Timeline); }

void TMainForm::BitBtn2Click()
{
    if (!contracts_) return;
    const auto [from, to] = dailyRange(QDate::currentDate());
    contracts_(from, to);
}

void TMainForm::Action15Execute()
{
    if (!contracts_) return;
    const auto [from, to] = monthlyRange(QDate::currentDate());
    contracts_(from, to);
}

void TMainForm::Action11Execute()
{
    if (AboutForm) AboutForm->exec();
}

void TMainForm::ActionBackupExecute()
{
    if (DataModule1) kavor::BackupDatabase(this, DataModule1->DB);
}

void TMainForm::ActionRestoreExecute()
{
    if (!DataModule1) return;
    // every window's lists close with the connection; the counters show the restored database
    kavor::RestoreDatabase(this, DataModule1->DB, [this] { fw::guard([this] { ConnectDatabase(); RefreshStatus(); }); });
}

void TMainForm::Action4Execute()
{
    settings::TOptionForm* opt = OptionForm;
    if (!opt) return;
    const int result = opt->exec();
    // "Snimi promjene" connects anew also when nothing was edited, whenever the connection
    // is not working (the server was restarted meanwhile): one working connection is kept
    if (result == QDialog::Accepted) {
        db::Connection* c = DataModule1 ? &DataModule1->DB : nullptr;
        if (opt->changed() || !c || !c->isOpen() || c->isLost() || !c->ping()) ConnectDatabase();
    }
    Panel1->setText(opt->MainNaslov->text());
}

void TMainForm::BitBtn5Click()
{
    SaveWindowPosition();
    QCoreApplication::quit();
    close();
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    // Closing is never refused and saves nothing; the process ends with this window.
    e->accept();
    QCoreApplication::quit();
}

void TMainForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TMainForm::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::ActivationChange) return;
    if (!isActiveWindow()) counterReads_.noteLeft();
    else if (counterReads_.activationNeedsRead()) FormActivate();
}

void TMainForm::FormShow()
{
    settings::TOptionForm* opt = OptionForm;
    if (opt) opt->LoadSettings();
    RestoreWindowPosition();
    ConnectDatabase();
    RefreshStatus();   // a failure is shown by the application and ends the sequence here
    if (opt) {
        Panel1->setText(opt->MainNaslov->text());
        if (opt->StartCheck->isChecked() && startCheck_) startCheck_();
    }
}

void TMainForm::ConnectDatabase()
{
    statusFailed_ = false;
    db::TDataModule1* dm = DataModule1;
    settings::TOptionForm* opt = OptionForm;
    // a failure to create the database shows with the server's text, not as a wrong setting
    if (opt) createUserDatabase(opt->connectionFields());
    try {
        if (!dm || !opt) throw db::DbError(QStringLiteral("Podatkovni modul nije stvoren."));
        if (dm->DB.isOpen()) dm->DB.close();
        db::applyTarget(dm->DB, db::connectionTarget(opt->connectionFields()));
        dm->DB.setLoginHandler([this](const QString& name, QString& user, QString& password) {
            return fw::dialogs().login(name, user, password, this);
        });
        dm->DB.open();
        db::refuseInterruptedRestore(dm->DB, db::serviceLogin(dm->DB));   // never a half-restored database
        QStringList notAdded;   // a database made by an earlier version gets what it lacks
        db::addMissingColumns(dm->DB, &notAdded);
        db::addMissingIndexes(dm->DB);
        keptCounts_ = db::ensureRowCounts(dm->DB);
        if (keptCounts_) db::foldRowCounts(dm->DB, 500);   // a few ms of summing at most
        measureIndexesDaily(dm->DB);
        if (!notAdded.isEmpty())
            fw::dialogs().warning(QStringLiteral("Baza je napravljena starijom inačicom programa i nedostaju joj stupci koje "
                                                 "korisnik %1 ne može dodati, pa se ugovori i korisnici ne mogu spremati.\n"
                                                 "Pokrenite program jednom kao vlasnik baze (npr. SYSDBA).\n\n%2")
                                      .arg(dm->DB.loginUser(), notAdded.join(QLatin1Char('\n'))),
                                  this);
    } catch (const db::InterruptedRestore& e) {
        dm->DB.close();
        statusFailed_ = true;   // the counters' failure would only repeat it
        fw::dialogs().error(e.message(), this);
    } catch (...) {
        // the two lines, and below them why: the Croatian sentence and the server's own text
        fw::dialogs().message(startupFailureText(fw::errorText(std::current_exception())), fw::MessageKind::Error, this);
    }
}

QString TMainForm::startupFailureText(const QString& reason)
{
    QString text = QStringLiteral("Greška - baza nije dobro konfigurirana!\nRad nije moguć. Kontaktirajte autora!");
    if (!reason.trimmed().isEmpty()) text += QStringLiteral("\n\n") + reason.trimmed();
    return text;
}

// The engine's measure of its indexes ages as the tables grow, and its plans with it; the
// first start of a day on this workstation takes it again (some tens of ms on a large
// database). The store remembers the day and the database.
void TMainForm::measureIndexesDaily(db::Connection& c)
{
    auto s = settings::userStore();
    s->beginGroup(kIndexMeasureKey);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    if (s->value(QStringLiteral("Dan")).toString() == today && s->value(QStringLiteral("Baza")).toString() == c.databaseName())
        return;
    db::refreshIndexStatistics(c);
    s->setValue(QStringLiteral("Dan"), today);
    s->setValue(QStringLiteral("Baza"), c.databaseName());
    s->endGroup();
    settings::flush(*s);   // a store that cannot be written measures again at the next start
}

// An installed program's default database lives in the user's data folder, where nobody
// but the program can put it: the first start creates it there, empty.
void TMainForm::createUserDatabase(const db::ConnectionFields& fields)
{
    if (!fields.local || !settings::isUserDefaultDatabase(fields.path) || QFileInfo::exists(fields.path)) return;
    QDir().mkpath(QFileInfo(fields.path).absolutePath());
    db::Connection c;
    try {
        db::createDatabase(c, fields.path, fields.user.isEmpty() ? settings::kDefaultUser : fields.user);
        c.close();
    } catch (...) {
        // no half-made database that the next start would take for a good one
        if (c.isOpen()) c.close();
        QFile::remove(fields.path);
        throw;
    }
}

QList<QStringList> TMainForm::counterSql()
{
    QList<QStringList> all;
    for (const Counter& c : counters()) all << counterStatement(c, true);
    return all;
}

void TMainForm::RefreshStatus()
{
    db::TDataModule1* dm = DataModule1;
    if (!dm) return;
    try {
        db::Statement& q = dm->IBSQL1;
        db::Transaction& t = dm->IBTransaction1;
        if (!t.isActive()) t.start();
        QStringList values;
        for (const Counter& c : counters()) {
            q.close();
            q.sql() = counterStatement(c, keptCounts_);
            q.execQuery();
            values << q.column(0).toString();
        }
        q.close();
        t.commit();
        // the counters change together, or (on a failure) keep their previous texts
        for (size_t i = 0; i < counters().size(); ++i) (this->*counters()[i].field)->setText(values[qsizetype(i)]);
        statusFailed_ = false;
        counterReads_.noteRead();
    } catch (...) {
        // Shown once; while the failure lasts (no connection), later activations stay quiet
        // so that the window remains usable for correcting the settings.
        if (statusFailed_) return;
        statusFailed_ = true;
        throw;
    }
}

void TMainForm::SaveWindowPosition()
{
    auto s = settings::userStore();
    s->beginGroup(settings::kPositionKey);
    const QRect r = frameGeometry();
    s->setValue(QStringLiteral("L"), qint32(r.left()));
    s->setValue(QStringLiteral("T"), qint32(r.top()));
    s->setValue(QStringLiteral("H"), qint32(r.height()));
    s->setValue(QStringLiteral("W"), qint32(r.width()));
    s->endGroup();
    settings::flush(*s);   // a store that cannot be written keeps the old position
}

void TMainForm::RestoreWindowPosition()
{
    auto s = settings::userStore();
    s->beginGroup(settings::kPositionKey);
    if (s->childKeys().isEmpty()) return;   // first start: the design position and size
    const QSize frame = frameGeometry().size() - size();   // known once the window has a frame
    auto read = [&](const QString& key, int design) {
        const QVariant v = s->value(key);
        bool ok = false;
        const int x = v.toInt(&ok);
        return v.isValid() && ok ? x : design;
    };
    int left = read(QStringLiteral("L"), kDesignLeft);
    if (left < 0) left = 0;
    int top = read(QStringLiteral("T"), kDesignTop);
    if (top < 0) top = 0;
    // A width or height that is not positive stands for the design size.
    int width = read(QStringLiteral("W"), kDesignClientWidth + frame.width());
    if (width <= 0) width = kDesignClientWidth + frame.width();
    int height = read(QStringLiteral("H"), kDesignClientHeight + frame.height());
    if (height <= 0) height = kDesignClientHeight + frame.height();
    s->endGroup();

    // Wholly on a screen: the one holding most of the window's top strip (where its title
    // bar is), else the primary one; a stored size larger than the screen's free area (or a
    // position off every screen) gives a window that fits it.
    const QRect titleStrip(left, top, width, 24);
    QScreen* target = QGuiApplication::primaryScreen();
    qint64 most = 0;
    for (QScreen* sc : QGuiApplication::screens()) {
        const QRect common = sc->availableGeometry().intersected(titleStrip);
        const qint64 area = qint64(common.width()) * common.height();
        if (common.width() >= 40 && common.height() >= 10 && area > most) {
            most = area;
            target = sc;
        }
    }
    if (target) {
        const QRect fitted = fw::fitInto(QRect(left, top, width, height), target->availableGeometry());
        left = fitted.left();
        top = fitted.top();
        width = fitted.width();
        height = fitted.height();
    }
    move(left, top);
    resize(qMax(1, width - frame.width()), qMax(1, height - frame.height()));
    // Under a window manager the frame is often known only after the window is mapped; the
    // stored outer size is applied again then, so that the window does not grow by its frame
    // at every start.
    pendingOuterSize_ = frame.isNull() ? QSize(width, height) : QSize();
}

void TMainForm::applyPendingOuterSize()
{
    if (!pendingOuterSize_.isValid()) return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.isNull()) return;
    const QSize outer = pendingOuterSize_;
    pendingOuterSize_ = QSize();
    resize(qMax(1, outer.width() - frame.width()), qMax(1, outer.height() - frame.height()));
}

void TMainForm::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    applyPendingOuterSize();
}

void TMainForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    applyPendingOuterSize();
}
