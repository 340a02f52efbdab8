#include "vehicles/upozorenja.h"
#include "db/datamodule.h"
#include "framework/formlayout.h"
#include "framework/guard.h"
#include "framework/locate.h"   // before frgrid.h, whose inline members need the whole class
#include "framework/frgrid.h"
#include "framework/repunos.h"
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vehicles {

namespace {

// "dan" after 1, 21, 31 …, "dana" after every other number.
QString days(int n)
{
    const int a = n < 0 ? -n : n;
    return QString::number(a) + (a % 10 == 1 && a % 100 != 11 ? QStringLiteral(" dan") : QStringLiteral(" dana"));
}

} // namespace

// ------------------------------------------------------------------ statements

// Each active vehicle once, with the plate of its latest registration, the end of its latest
// registration and insurance and the next service its latest service set; the three kinds of
// the fleet and the overdue rentals (of any vehicle) follow from it in one reading.
QStringList TFUpozorenja::alertsSql()
{
    return {
        QStringLiteral("with vozni_park as ("),
        QStringLiteral("  select vozila.idvozila, vozila.marka, vozila.tip, vozila.aktivno,"),
        QStringLiteral("    (select first 1 regoz.regoznaka from regoz where regoz.idvozila = vozila.idvozila"),
        QStringLiteral("       order by regoz.vrijedi_do desc, regoz.vrijedi_od desc) as regoznaka,"),
        QStringLiteral("    (select max(regoz.vrijedi_do) from regoz where regoz.idvozila = vozila.idvozila) as registracija_do,"),
        QStringLiteral("    (select max(osiguranja.vrijedi_do) from osiguranja where osiguranja.idvozila = vozila.idvozila) as osiguranje_do,"),
        QStringLiteral("    (select first 1 servisi.datum_sljedeceg from servisi where servisi.idvozila = vozila.idvozila"),
        QStringLiteral("       order by servisi.datum desc, servisi.datum_sljedeceg desc) as servis_do"),
        QStringLiteral("  from vozila)"),
        QStringLiteral("select 1 as vrsta, idvozila, regoznaka, marka, tip, registracija_do as datum,"),
        QStringLiteral("  cast(null as integer) as idugovora, cast(null as varchar(10)) as broj_ugovora"),
        QStringLiteral("from vozni_park where aktivno = 'DA' and registracija_do <= :rok_registracije"),
        QStringLiteral("union all"),
        QStringLiteral("select 2, idvozila, regoznaka, marka, tip, osiguranje_do,"),
        QStringLiteral("  cast(null as integer), cast(null as varchar(10))"),
        QStringLiteral("from vozni_park where aktivno = 'DA' and osiguranje_do <= :rok_osiguranja"),
        QStringLiteral("union all"),
        QStringLiteral("select 3, idvozila, regoznaka, marka, tip, servis_do,"),
        QStringLiteral("  cast(null as integer), cast(null as varchar(10))"),
        QStringLiteral("from vozni_park where aktivno = 'DA' and servis_do <= :rok_servisa"),
        QStringLiteral("union all"),
        // the planned return: the contract date plus its days (none: the contract date itself)
        QStringLiteral("select 4, vozni_park.idvozila, vozni_park.regoznaka, vozni_park.marka, vozni_park.tip,"),
        QStringLiteral("  ugovori.datum_ugovora + coalesce(ugovori.kol_dana, 0), ugovori.idugovora, ugovori.broj_ugovora"),
        QStringLiteral("from ugovori join vozni_park on vozni_park.idvozila = ugovori.idvozila"),
        QStringLiteral("where ugovori.datum_zavrsetka is null and ugovori.datum_ugovora + coalesce(ugovori.kol_dana, 0) < :danas"),
        // the most urgent first
        QStringLiteral("order by 6, 1, 3"),
    };
}

QString TFUpozorenja::daysText(int n)
{
    if (n == 0) return QStringLiteral("danas");
    return n > 0 ? QStringLiteral("za ") + days(n) : QStringLiteral("prije ") + days(n);
}

QString TFUpozorenja::whatText(int kind, int n, const QString& contractNumber)
{
    const bool past = n < 0;
    switch (kind) {
    case Registration: return past ? QStringLiteral("Registracija je istekla") : QStringLiteral("Registracija ističe");
    case Insurance: return past ? QStringLiteral("Osiguranje je isteklo") : QStringLiteral("Osiguranje ističe");
    case Service: return past ? QStringLiteral("Rok servisa je prošao") : QStringLiteral("Servis je na redu");
    case OverdueRental:
        return QStringLiteral("Vozilo nije vraćeno (ugovor ") + contractNumber.trimmed() + QLatin1Char(')');
    }
    return QString();
}

QColor TFUpozorenja::rowColour(int n)
{
    if (n < 0) return QColor(255, 185, 185);
    if (n <= kSoonDays) return QColor(255, 218, 160);
    return QColor();
}

// ------------------------------------------------------------------ creation

TFUpozorenja::TFUpozorenja(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FUpozorenja"));
    setWindowTitle(QStringLiteral("Upozorenja"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(760, 420);
    defineList();

    auto* outer = fw::columnLayout(this);
    QHBoxLayout* top = fw::panel(PanelTop, this, QStringLiteral("PanelTop"), 30, QMargins(8, 4, 8, 4));
    LStanje = fw::label(QString(), PanelTop, QStringLiteral("LStanje"));
    QFont bold = LStanje->font();
    bold.setBold(true);
    LStanje->setFont(bold);
    top->addWidget(LStanje);
    top->addStretch(1);

    TFrGridUpozorenja = new fw::TFrGrid(this);
    TFrGridUpozorenja->setObjectName(QStringLiteral("TFrGridUpozorenja"));
    TFrGridUpozorenja->setDataSet(&IBQueryUpozorenja);
    TFrGridUpozorenja->setColumns({{QStringLiteral("REGOZNAKA"), QStringLiteral("Registracija"), 90},
                                   {QStringLiteral("MARKA"), QStringLiteral("Marka"), 110},
                                   {QStringLiteral("TIP"), QStringLiteral("Tip"), 90},
                                   {QStringLiteral("UPOZORENJE"), QStringLiteral("Upozorenje"), 250},
                                   {QStringLiteral("DATUM"), QStringLiteral("Datum"), 96, Qt::AlignHCenter, Qt::AlignHCenter},
                                   {QStringLiteral("ROK"), QStringLiteral("Rok"), 90}});
    TFrGridUpozorenja->Grid->RowColor = [this](int row) {
        const db::Value n = IBQueryUpozorenja.valueAt(row, IBQueryUpozorenja.field(QStringLiteral("DANA")));
        return n.isNull() ? QColor() : rowColour(n.toInt32());
    };

    QFrame* bottom = nullptr;
    QHBoxLayout* bl = fw::panel(bottom, this, QStringLiteral("PanelBottom"), 44, QMargins(8, 6, 8, 6));
    QLabel* hint = fw::label(QStringLiteral("Dvostruki klik otvara unos koji rješava upozorenje."), bottom,
                             QStringLiteral("LUputa"));
    BPovratak = fw::button(QStringLiteral("Povratak"), QStringLiteral("BPovratak"), 91, bottom);
    bl->addWidget(hint);
    bl->addStretch(1);
    bl->addWidget(BPovratak);

    outer->addWidget(PanelTop);
    outer->addWidget(TFrGridUpozorenja, 1);
    outer->addWidget(bottom);

    fw::connectGuarded(TFrGridUpozorenja->Grid, &fw::TThemeDBGrid::DblClick, this, &TFUpozorenja::TFrGridUpozorenjaDblClick);
    fw::connectGuarded(BPovratak, &QPushButton::clicked, this, [this] { hide(); });
}

TFUpozorenja::~TFUpozorenja()
{
    IBQueryUpozorenja.close();
}

void TFUpozorenja::defineList()
{
    if (db::TDataModule1* dm = db::DataModule1()) IBQueryUpozorenja.setTransaction(&dm->Read);
    IBQueryUpozorenja.setObjectName(QStringLiteral("IBQueryUpozorenja"));
    IBQueryUpozorenja.sql() = alertsSql();
    IBQueryUpozorenja.addCalculated(QStringLiteral("DANA"), db::FieldType::Integer);
    IBQueryUpozorenja.addCalculated(QStringLiteral("UPOZORENJE"), db::FieldType::Text);
    IBQueryUpozorenja.addCalculated(QStringLiteral("ROK"), db::FieldType::Text);
    IBQueryUpozorenja.onCalcFields = [this](db::Dataset& d) { calcFields(d); };
    IBQueryUpozorenja.afterOpen = [this](db::Dataset&) { updateCount(); };
}

void TFUpozorenja::calcFields(db::Dataset& d)
{
    const int n = int(readFor_.daysTo(d.value(QStringLiteral("DATUM")).toDate()));
    d.setValue(QStringLiteral("DANA"), n);
    d.setValue(QStringLiteral("UPOZORENJE"), whatText(d.value(QStringLiteral("VRSTA")).toInt32(), n,
                                                      d.value(QStringLiteral("BROJ_UGOVORA")).toString()));
    d.setValue(QStringLiteral("ROK"), daysText(n));
}

void TFUpozorenja::updateCount()
{
    IBQueryUpozorenja.fetchAll();   // a short list: counted as read
    const int n = IBQueryUpozorenja.recordCount();
    const QString day = QLocale().toString(readFor_, QLocale::ShortFormat);
    if (n == 0) {
        LStanje->setText(QStringLiteral("Stanje na dan ") + day + QStringLiteral(": nema upozorenja."));
        return;
    }
    const bool one = n % 10 == 1 && n % 100 != 11;
    LStanje->setText(QStringLiteral("Stanje na dan ") + day + QStringLiteral(": ") + QString::number(n) +
                     (one ? QStringLiteral(" upozorenje") : QStringLiteral(" upozorenja")));
}

// ------------------------------------------------------------------ reading and showing

void TFUpozorenja::RefreshAlerts()
{
    readFor_ = QDate::currentDate();
    IBQueryUpozorenja.disableControls();
    struct Resume {
        db::Dataset& d;
        ~Resume() { d.enableControls(); }
    } resume{IBQueryUpozorenja};
    if (db::Transaction* t = IBQueryUpozorenja.transaction(); t && !t->isActive()) t->start();
    IBQueryUpozorenja.close();
    IBQueryUpozorenja.setParam(QStringLiteral("danas"), readFor_);
    IBQueryUpozorenja.setParam(QStringLiteral("rok_registracije"), readFor_.addDays(kRegistrationDays));
    IBQueryUpozorenja.setParam(QStringLiteral("rok_osiguranja"), readFor_.addDays(kInsuranceDays));
    IBQueryUpozorenja.setParam(QStringLiteral("rok_servisa"), readFor_.addDays(kServiceDays));
    IBQueryUpozorenja.open();
}

void TFUpozorenja::showAlerts()
{
    if (isVisible()) RefreshAlerts();
    else show();
    raise();
    activateWindow();
}

bool TFUpozorenja::showIfAny()
{
    RefreshAlerts();
    if (IBQueryUpozorenja.isEmpty()) return false;
    freshlyRead_ = true;
    showAlerts();
    freshlyRead_ = false;
    return true;
}

void TFUpozorenja::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    if (!placed_) {
        placed_ = true;
        fw::centreOnScreen(this);
    }
    if (!freshlyRead_) fw::guard([this] { RefreshAlerts(); });
}

// ------------------------------------------------------------------ opening the editors

void TFUpozorenja::openEditor(fw::TFRepUnos* editor, const QString& table, const QString& keyFields,
                              std::initializer_list<db::Value> key)
{
    editor->TableName = table;
    editor->KeyFields = keyFields;
    editor->KeyValue = fw::RecordKey(key);
    editor->Tag = -1;
    editor->exec();
}

void TFUpozorenja::TFrGridUpozorenjaDblClick()
{
    if (!IBQueryUpozorenja.isActive() || IBQueryUpozorenja.isEmpty()) return;
    const int kind = IBQueryUpozorenja.value(QStringLiteral("VRSTA")).toInt32();
    const db::Value vehicle = IBQueryUpozorenja.value(QStringLiteral("IDVOZILA"));
    const QDate today = QDate::currentDate();
    switch (kind) {
    case Registration:
        if (!makeRegistrationEditor_) return;
        {
            std::unique_ptr<fw::TFRepUnos> editor = makeRegistrationEditor_(this);
            openEditor(editor.get(), QStringLiteral("REGOZ"), QStringLiteral("IDVOZILA;REGOZNAKA;VRIJEDI_OD"),
                       {vehicle, QStringLiteral(" "), today});
        }
        break;
    case Insurance:
        if (!FOsiguranjeUnos_) return;
        openEditor(FOsiguranjeUnos_, QStringLiteral("OSIGURANJA"), QStringLiteral("IDVOZILA;IDOSIGURANJA"), {vehicle, -1});
        break;
    case Service:
        if (!FServisUnos_) return;
        openEditor(FServisUnos_, QStringLiteral("SERVISI"), QStringLiteral("IDVOZILA;DATUM;SERVISER"),
                   {vehicle, today, QString()});
        break;
    case OverdueRental:
        if (!FUgovorUnos_) return;
        FUgovorUnos_->Tag = IBQueryUpozorenja.value(QStringLiteral("IDUGOVORA")).toInt32();
        FUgovorUnos_->exec();
        break;
    default: return;
    }
    // whatever the editor did, the list shows what is due now
    RefreshAlerts();
}

} // namespace vehicles
