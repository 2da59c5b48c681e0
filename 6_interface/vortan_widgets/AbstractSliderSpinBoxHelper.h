#pragma once
// The base of the couplings of a slider with a spin box that property panels hold: a change the
// user makes on either widget is reported once, as a slider position. The coupling is a child of
// the panel and only refers to the panel's widgets. Main thread only.

#include <QObject>

class AbstractSliderSpinBoxHelper : public QObject
{
    Q_OBJECT

public:
    explicit AbstractSliderSpinBoxHelper(QObject *parent = nullptr);

public slots:
    // Shows a value given as a slider position.
    virtual void setValue(int position) = 0;
    // Shows no value.
    virtual void clear() = 0;
    virtual void setEnabled(bool enabled) = 0;

signals:
    void valueChanged(int absoluteValue);
};
