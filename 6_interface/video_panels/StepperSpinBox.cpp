/*
 * Overrides stepping without calling QSpinBox::stepBy, so that a non-zero step count is signalled
 * whatever the range.
 */
#include "video_panels/StepperSpinBox.h"

StepperSpinBox::StepperSpinBox(QWidget *parent) : QSpinBox(parent) { }

void StepperSpinBox::stepBy(int steps)
{
    if (steps != 0)
        emit valueStepped(steps);
}

QAbstractSpinBox::StepEnabled StepperSpinBox::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}
