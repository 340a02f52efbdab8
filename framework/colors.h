#pragma once
// Vehicle colours: one integer red + 256 × green + 65536 × blue (top byte 0), the swatch that
// shows and chooses one, and the colour block of a grid cell.
#include "db/value.h"
#include <QColor>
#include <QWidget>

class QPainter;

namespace fw {

int packColor(const QColor& c);
QColor unpackColor(int64_t packed);

// The colour block of a grid cell: the rectangle from (left + 4, top + 2) to (right − 4,
// bottom − 2), outlined silver and filled with the colour; an empty value draws nothing.
// The caller has filled the cell's background.
void drawColorBlock(QPainter& painter, const QRect& cell, const db::Value& packed);

// The filled rectangle (65 × 21) showing a colour. Its outline is black while the pointer is
// over it and silver when it leaves; a double-click opens the colour dialog preset to its
// colour (a single click does nothing, cancelling changes nothing).
class TColorSwatch : public QWidget {
    Q_OBJECT
public:
    explicit TColorSwatch(QWidget* parent = nullptr);
    int value() const { return packColor(color_); }
    void setValue(int64_t packed) { setColor(unpackColor(packed)); }
    QColor color() const { return color_; }
    void setColor(const QColor& c);       // from code: no `colorChosen`
    QColor outline() const { return outline_; }

signals:
    void colorChosen(int packed);         // the user confirmed a colour in the dialog

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    QColor color_ = Qt::black;
    QColor outline_;
};

} // namespace fw
