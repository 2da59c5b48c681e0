#pragma once
// The percent editors of parameter tables: a snapping slider (its int value is the editor's value)
// beside a spin box that shows the value as a percentage with suffix "%" and one decimal, kept in
// step by a linear map between the int range and the percent range. A change the user makes on
// either starts a single-shot 250 ms timer (not restarted by later changes); when it fires the
// current slider value goes out as valueChanged, so a drag reports at most every 250 ms and always
// its last value. setRange and setValue first send out a report that is still pending. An unfocused
// editor lets wheel events go to the view around it. The timer runs on the given clock (the
// system's unless one is given). Main thread only.

#include "os/threads/ClockTimer.h"

#include <QWidget>

class QDoubleSpinBox;
class SliderDoubleSpinBoxHelper;
class VortanSlider;

class PercentEditor : public QWidget
{
    Q_OBJECT

public:
    explicit PercentEditor(QWidget *parent = nullptr, WaitClock &clock = systemWaitClock());

    // Slider range minimum..maximum shown as percentMinimum..percentMaximum; a range across 0
    // (minimum below 0, maximum above it) snaps the slider to 0.
    void setRange(int minimum, int maximum, double percentMinimum, double percentMaximum);
    // The smallest int shows no value (an empty spin box). Reports nothing.
    void setValue(int value);
    // The slider's value.
    int value() const;

    VortanSlider *slider() const { return m_slider; }
    QDoubleSpinBox *spinBox() const { return m_spinBox; }

    bool eventFilter(QObject *object, QEvent *event) override;

signals:
    void valueChanged(int value);

private slots:
    void handleValueChange(int);
    void emitValueChange();

private:
    void flushPendingReport();

    VortanSlider *m_slider;
    QDoubleSpinBox *m_spinBox;
    SliderDoubleSpinBoxHelper *m_helper;
    ClockTimer *m_timer;
};

// Hundredths of a percent: slider 0 to 10000, spin box 0.0 to 100.0.
class CentiPercentEditor : public PercentEditor
{
    Q_OBJECT

public:
    explicit CentiPercentEditor(QWidget *parent = nullptr, WaitClock &clock = systemWaitClock());
};

// Tenths of a percent: slider 0 to 1000, spin box 0.0 to 100.0.
class DeciPercentEditor : public PercentEditor
{
    Q_OBJECT

public:
    explicit DeciPercentEditor(QWidget *parent = nullptr, WaitClock &clock = systemWaitClock());
};
