#pragma once
// TFVozilaPregled "Pregled vozila": the fleet and each vehicle's history.
//
// Upper half: the vehicle list QueryVozila (every vehicle with SLOBODNO, free today), limited
// by the radio items of "Ograničenje prikaza", with deleting, switching active and the vehicle
// editor and the price list. Lower half: for the current vehicle and a period, its description
// and registrations, the services, insurances and contracts of the period and the totals.
//
// The editors it opens are handed in by the start-up: the vehicle editor, the service and
// insurance editors (one instance each) and a maker of registration editors (one per use).
// Every list and the totals are re-read together whenever a list that feeds the totals is
// re-read, so the totals always agree with the lists shown.
#include "db/dataset.h"
#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace fw {
class TDatePicker;
class TDBMemo;
class TFRepUnos;
class TFrGrid;
class TThemeDBGrid;
}

namespace vehicles {

class TFVoziloUnos;
class TFCjenikPregled;
class TFrVoziloGrafikon;

class TFVozilaPregled : public QDialog {
    Q_OBJECT
public:
    explicit TFVozilaPregled(QWidget* parent = nullptr);
    ~TFVozilaPregled() override;

    // The windows it opens.
    void setVehicleEditor(TFVoziloUnos* e) { FVoziloUnos_ = e; }
    void setPriceList(TFCjenikPregled* p) { FCjenikPregled_ = p; }
    void setServiceEditor(fw::TFRepUnos* e) { FServisUnos_ = e; }
    void setInsuranceEditor(fw::TFRepUnos* e) { FOsiguranjeUnos_ = e; }
    void setRegistrationEditorMaker(std::function<std::unique_ptr<fw::TFRepUnos>(QWidget*)> make)
    {
        makeRegistrationEditor_ = std::move(make);
    }

    enum class Filter { All, Active, Inactive };
    static QStringList vehicleListSql(Filter filter);
    // The filter's line of the vehicle list ("WHERE AKTIVNO='DA'" …; empty for all).
    static QString filterLine(Filter filter);
    static QStringList contractListSql();

    // Lists
    db::Dataset QueryVozila, QueryREGOZ, QueryServisi, QueryOsiguranja, IBQueryUgovori, IBQuerysuma;

    // Upper half
    QFrame* PanelTop = nullptr;
    fw::TDatePicker* DATUM_OD = nullptr;
    fw::TDatePicker* DATUM_DO = nullptr;
    QPushButton* BVozilo = nullptr;
    QPushButton* BServis = nullptr;
    QPushButton* BOsiguranje = nullptr;
    QToolButton* Bregistracija = nullptr;
    QPushButton* BCjenik = nullptr;
    fw::TFrGrid* TFrGridVozila = nullptr;
    QAction* ObrisiOznaceno = nullptr;      // "Obriši označeno"
    QAction* PromijeniAktivno = nullptr;    // "Promijeni aktivno"
    QAction* Sve = nullptr;
    QAction* SamoAktivna = nullptr;
    QAction* SamoNeaktivna = nullptr;

    // Lower half
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabDetaljno = nullptr;
    QWidget* TabServisi = nullptr;
    QWidget* TabOsiguranja = nullptr;
    QWidget* TabUgovori = nullptr;
    QWidget* TabGrafikon = nullptr;
    TFrVoziloGrafikon* FrGrafikon = nullptr;   // income, costs and utilisation of the period
    fw::TDBMemo* MemoDETALJNO = nullptr;
    fw::TFrGrid* FrGridRegistracijmje = nullptr;
    fw::TDBMemo* MDETALJNO_REGOZ = nullptr;
    fw::TFrGrid* FrGridServisi = nullptr;
    fw::TFrGrid* TFrGrid1 = nullptr;        // insurances
    fw::TFrGrid* TFrGridUgovor = nullptr;
    QGroupBox* GroupSuma = nullptr;         // "Financijski kumulativi:"
    fw::TThemeDBGrid* GridSuma = nullptr;
    QPushButton* BPovratak = nullptr;

    // Re-reads one list and returns to the same row number (the last row when shorter).
    void RefreshAll(db::Dataset& list);
    // Re-reads the period lists and the totals when the vehicle or the period changed
    // (always when forced).
    void RefreshDetails(bool force = false);

    void ObrisiOznacenoClick();
    void PromijeniAktivnoClick();
    void BVoziloClick();
    void BCjenikClick();
    void BServisClick();
    void BOsiguranjeClick();
    void BregistracijaClick();
    void VozilaDblClick();
    void RegistracijeDblClick();
    void ServisiDblClick();
    void OsiguranjaDblClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildUpperHalf();
    void buildLowerHalf();
    void defineLists();
    void vehicleChanged();
    void refreshChart();                    // the chart page, read only while it shows
    bool chartStale_ = true;
    db::Value currentVehicle() const;       // NULL when the list is empty
    bool hasVehicle() const;
    Filter filter() const;
    void openEditor(fw::TFRepUnos* editor, const QString& table, const QString& keyFields,
                    std::initializer_list<db::Value> key, int tag, db::Dataset& served);
    TFVoziloUnos* FVoziloUnos_ = nullptr;
    TFCjenikPregled* FCjenikPregled_ = nullptr;
    fw::TFRepUnos* FServisUnos_ = nullptr;
    fw::TFRepUnos* FOsiguranjeUnos_ = nullptr;
    std::function<std::unique_ptr<fw::TFRepUnos>(QWidget*)> makeRegistrationEditor_;
    bool refreshingVehicles_ = false;
    bool forceDetails_ = false;   // the next reading of the details reads them even when unchanged
};

} // namespace vehicles
