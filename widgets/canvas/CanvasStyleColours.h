#pragma once
// The scheme colours and the striped brush that the canvas items draw with, in one place until
// the application style offers them under these names. Any thread that may make a QPixmap (the
// GUI thread).

#include <QBrush>
#include <QColor>

struct CanvasStyleColours
{
    static QColor button() { return QColor(0x40, 0x40, 0x40); }
    static QColor text() { return QColor(0xc0, 0xc0, 0xc0); }
    static QColor disabledText() { return QColor(0xb4, 0xb4, 0xb4); }
    static QColor highlight() { return QColor(0x20, 0x40, 0x80); }
    static QColor warning() { return QColor(0xff, 0x80, 0x00); }
    static QColor error();

    // A texture brush of diagonal stripes rising to the right on a 2w x 2w tile, each stripe as
    // wide as the gap between them: stripes of `first` on transparent, or, when `second` is
    // valid, stripes of `second` on `first`.
    static QBrush stripedBrush(int stripeWidth, const QColor &first, const QColor &second = QColor());
};
