/*
 * Packs colours into the integer that vehicle records hold, and draws them in a grid cell or a
 * swatch. The swatch keeps only red, green and blue and repaints whenever its colour or outline
 * changes. It reports a colour through colorChosen only when the user confirms one in the dialog.
 */
#include "framework/colors.h"
#include "framework/dialogs.h"
#include "framework/guard.h"
#include <QMouseEvent>
#include <QPainter>

namespace fw {

static const QColor kSilver(0xC0, 0xC0, 0xC0);

// Pure blue (0, 0, 255) packs to 65536 × 255 = 16711680.
int packColor(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

QColor unpackColor(int64_t packed)
{
    // Bits above the lowest 24 are ignored.
    return QColor(int(packed & 0xFF), int((packed >> 8) & 0xFF), int((packed >> 16) & 0xFF));
}

void drawColorBlock(QPainter& painter, const QRect& cell, const db::Value& packed)
{
    if (packed.isNull()) return;
    const QColor c = unpackColor(packed.toInt());
    painter.save();
    painter.setPen(kSilver);
    painter.setBrush(c);
    // outlined from (left + 4, top + 2) to (right − 4, bottom − 2), the inner part filled
    const QRect outer(QPoint(cell.left() + 4, cell.top() + 2), QPoint(cell.right() - 4, cell.bottom() - 2));
    // A one-pixel pen draws one pixel past a rectangle's right and bottom. Shrinking by one keeps
    // the outline within the outer corners.
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    painter.fillRect(outer.adjusted(1, 1, -1, -1), c);
    painter.restore();
}

TColorSwatch::TColorSwatch(QWidget* parent) : QWidget(parent), outline_(kSilver)
{
    setFixedSize(65, 21);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void TColorSwatch::setColor(const QColor& c)
{
    // Alpha is dropped, so a colour survives packColor and unpackColor unchanged.
    color_ = QColor(c.red(), c.green(), c.blue());
    update();
}

void TColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), color_);
    p.setPen(outline_);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TColorSwatch::enterEvent(QEnterEvent*)
{
    outline_ = Qt::black;
    update();
}

void TColorSwatch::leaveEvent(QEvent*)
{
    outline_ = kSilver;
    update();
}

void TColorSwatch::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    guard([this] {
        if (auto chosen = dialogs().chooseColor(color_, this)) {
            setColor(*chosen);
            emit colorChosen(value());
        }
    });
}

} // namespace fw
