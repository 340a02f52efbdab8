/*
 * Draws a chart view's chart into a print-resolution image and builds the axes and labels that
 * charts share. The popup action leads through SpremiPngClick to savePng and printImage.
 * printImage either takes a fresh chart from chartForFile into a temporary scene or borrows the
 * chart in view. It lays the chart out at a screen-sized width and renders the scene scaled to the
 * A4 width. A borrowed chart gets its geometry back afterwards, so the view looks as before.
 */
#include "framework/charts.h"
#include "framework/dialogs.h"
#include "framework/guard.h"
#include <QAction>
#include <QBarCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace fw {

TChartView::TChartView(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    // The right-click menu lists the widget's actions, which here is the save action alone.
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
    // A name typed without a suffix gets ".png". A name with another suffix keeps it, yet savePng
    // still writes PNG data, because it names the format explicitly.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".png");
    if (!savePng(file))
        dialogs().message(QStringLiteral("Grafikon nije spremljen: datoteku %1 nije moguće zapisati.").arg(QDir::toNativeSeparators(file)),
                          MessageKind::Warning, this);
}

namespace {

// The chart is laid out at a size of screen pixels, where its fonts have their usual
// proportions, and drawn scaled up to the print width, so its texts and lines stay sharp.
constexpr double kLayoutWidth = 992;
// 2480 / 992 = 2.5: every layout pixel becomes 2.5 image pixels.
constexpr double kScale = TChartView::kPrintWidthPx / kLayoutWidth;

double layoutHeight(QChart* chart, const QSizeF& view)
{
    // A view of 800 × 480 gives 992 × 0.6 = 595.2. With no view size, as for a fresh chart, the
    // same 0.6 proportion applies.
    double h = view.width() > 0 && view.height() > 0 ? kLayoutWidth * view.height() / view.width() : kLayoutWidth * 0.6;
    // Clamped to between 446.4 and 793.6 layout pixels.
    h = std::clamp(h, kLayoutWidth * 0.45, kLayoutWidth * 0.8);
    // one bar per row (the fleet's vehicles): every row readable
    for (QAbstractAxis* a : chart->axes(Qt::Vertical))
        if (auto* rows = qobject_cast<QBarCategoryAxis*>(a)) h = std::max(h, 140.0 + 22.0 * rows->count());
    return h;
}

} // namespace

QImage TChartView::printImage()
{
    QGraphicsScene scene;
    QChart* c = chartForFile ? chartForFile() : nullptr;
    const bool own = c != nullptr;
    if (own) {
        c->setAnimationOptions(QChart::NoAnimation);
        scene.addItem(c);   // the scene deletes it
    } else {
        c = chart();
    }
    const QRectF before = c->geometry();
    // A fresh chart has no view size, so its height comes from the default proportion or from its
    // rows.
    const QSizeF size(kLayoutWidth, layoutHeight(c, own ? QSizeF() : before.size()));
    c->setGeometry(QRectF(QPointF(0, 0), size));
    // Places the axes, title and legend now, before rendering, rather than on a later pass of the
    // event loop.
    if (c->layout()) c->layout()->activate();

    // A layout height of 595.2 gives 595.2 × 2.5 = 1488 image pixels.
    QImage image(QSize(kPrintWidthPx, int(std::lround(size.height() * kScale))), QImage::Format_RGB32);
    image.fill(Qt::white);
    // 300 dpi in dots per metre, about 11811, so programs that honour it size the picture as an A4
    // page width.
    const int dotsPerMeter = int(std::lround(300 / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The source is the chart's laid-out rectangle in scene coordinates and the target is the
    // whole image, which scales the 992-wide layout to 2480 pixels.
    c->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())), c->mapRectToScene(QRectF(QPointF(0, 0), size)));
    painter.end();
    if (!own) c->setGeometry(before);   // the chart in view as it was
    return image;
}

bool TChartView::savePng(const QString& path) { return printImage().save(path, "PNG"); }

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
    // All-zero figures give 0 to 1, so the axis never collapses. Values from −50 to 200 give −50
    // to 200.
    axis->setRange(std::min(0.0, low), std::max({high, low, 1.0}));
    axis->applyNiceNumbers();   // round ticks: 0, 5 000, 10 000 ...
    axis->setLabelFormat(QStringLiteral("%.0f"));
    return axis;
}

QString monthLabel(int year, int month)
{
    // month runs 1 to 12 and is named in the default locale's language.
    return QLocale().standaloneMonthName(month, QLocale::ShortFormat) + QLatin1Char(' ') + QString::number(year);
}

} // namespace fw
