#pragma once
// A spin box whose steps (arrow buttons, keys, wheel) leave its value alone and report the number
// of steps with valueStepped instead, for values that the model moves itself (a step past the end
// of a line moves into the next). Up and down are always enabled; typed values still change the
// value as in any spin box. Main thread.

#include <QSpinBox>

class StepperSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit StepperSpinBox(QWidget *parent = nullptr);

    void stepBy(int steps) override;

signals:
    void valueStepped(int delta);

protected:
    StepEnabled stepEnabled() const override;
};
