#pragma once
// Marks painted over a hue/saturation wheel by its users; `changed` asks the wheel to repaint.
// Main thread only.

#include <QObject>

class HSPicker;
class QPainter;

class HSPickerOverlay : public QObject
{
    Q_OBJECT

public:
    explicit HSPickerOverlay(QObject *parent = nullptr) : QObject(parent) { }

    virtual void paint(QPainter *painter, HSPicker *picker) = 0;

signals:
    void changed();
};
