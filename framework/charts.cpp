#include "framework/charts.h"
#include "framework/dialogs.h"
#include "framework/guard.h"
#include <QAction>
#include <QChart>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QValueAxis>
#include <cmath>

namespace fw {

TChartView::TChartView(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    SpremiPng = new QAction(QStringLiteral("Spremi kao PNG..."), this);
    SpremiPng->setObjectName(QStringLiteral("SpremiPng"));
    addAction(SpremiPng);
    fw::connectGuarded(SpremiPng, &QAction::triggered, this, &TChartView::SpremiPngClick);
}

void TChartView::SpremiPngClick()
{
    const QString start = QDir::home().filePath(fileName + QStringLiteral(".png"));
    QString file = dialogs().saveFile(QStringLiteral("Spremi grafikon"), QStringLiteral("PNG slika|*.png"), start, this);
    if (file.isEmpty()) return;
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".png");
    if (!savePng(file))
        dialogs().message(QStringLiteral("Grafikon nije spremljen: datoteku %1 nije moguće zapisati.").arg(QDir::toNativeSeparators(file)),
                          MessageKind::Warning, this);
}

bool TChartView::savePng(const QString& path) { return grab().save(path, "PNG"); }

void prepareChart(QChart* chart, const QString& title)
{
    chart->setTitle(title);
    chart->setLocale(QLocale());
    chart->setLocalizeNumbers(true);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTheme(QChart::ChartThemeLight);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
}

QValueAxis* valueAxis(const QString& title, double low, double high)
{
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(std::min(0.0, low), std::max({high, low, 1.0}));
    axis->applyNiceNumbers();   // round ticks: 0, 5 000, 10 000 ...
    axis->setLabelFormat(QStringLiteral("%.0f"));
    return axis;
}

QString monthLabel(int year, int month)
{
    return QLocale().standaloneMonthName(month, QLocale::ShortFormat) + QLatin1Char(' ') + QString::number(year);
}

} // namespace fw
