#include "widgets/menu/SettingsHeaderLabel.h"

#include "zentavo_objects/IconFiles.h"

#include <QFontMetricsF>
#include <QPainter>

SettingsHeaderLabel::SettingsHeaderLabel(QWidget *parent) : QLabel(parent)
{
    // The application style makes it bold when it polishes the label.
    setProperty("label_style", 1);
}

SettingsHeaderLabel::~SettingsHeaderLabel() = default;

void SettingsHeaderLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const double w = width();
    const int h = height();
    const double t = QFontMetricsF(font()).horizontalAdvance(text());
    const double x = (w - t) / 2;
    painter.drawText(QRectF(x, 0, t, h), Qt::AlignHCenter | Qt::AlignVCenter, text());
    painter.setPen(QColor(64, 64, 64));
    const int y = h / 2;
    const double gap = dpiScaled(4);
    painter.drawLine(0, y, int(x - gap), y);
    painter.drawLine(int(x + t + gap), y, width() - 1, y);
}
