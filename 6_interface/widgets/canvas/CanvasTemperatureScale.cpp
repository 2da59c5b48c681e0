/*
 * Builds a fixed legend in its constructor from two text labels with a picture between them, all
 * owned by the widget as child objects.
 */
#include "widgets/canvas/CanvasTemperatureScale.h"

#include <QChar>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

CanvasTemperatureScale::CanvasTemperatureScale(QWidget *parent) : QWidget(parent)
{
    const QString degree(QChar(0x00b0));
    auto *layout = new QVBoxLayout(this);
    topLabel = new QLabel(QStringLiteral("70 %1C").arg(degree), this);
    auto *bar = new QLabel(this);
    bar->setPixmap(QPixmap(QStringLiteral(":/images/temperature_scale.png")));
    // Stretches the picture to the label's fixed size, whatever size the file has.
    bar->setScaledContents(true);
    bar->setFixedSize(20, 256);
    bottomLabel = new QLabel(QStringLiteral("0 %1C").arg(degree), this);
    layout->addWidget(topLabel);
    layout->addWidget(bar);
    layout->addWidget(bottomLabel);
}
