#pragma once
// The heat map's legend: "70 °C" over the colour bar over "0 °C". Its texts are not translated.
// Main thread.

#include <QWidget>

class QLabel;

class CanvasTemperatureScale : public QWidget
{
public:
    explicit CanvasTemperatureScale(QWidget *parent = nullptr);

    QLabel *topLabel = nullptr;
    QLabel *bottomLabel = nullptr;
};
