#include "vortan_widgets/ColourSpinBoxBases.h"

#include <cmath>

float colourComponentScale(ColourComponent::Component component, uint8_t bitDepth)
{
    return component == ColourComponent::Hue ? 360.0f : std::ldexp(1.0f, bitDepth) - 1.0f;
}

float colourSpinBoxValue(ColourComponent::Component component, uint8_t bitDepth, float level, ColourLevelRange range)
{
    const float scale = colourComponentScale(component, bitDepth);
    const float span = range.maximum - range.minimum;
    if (!(span > 0.0f))
        return 0.0f;
    return (level - range.minimum) * scale / span;
}

void DoubleColourSpinBoxBase::setLevel(ColourLevel level)
{
    if (!level) {
        clear();
        return;
    }
    setValue(double(shownValue(*level)));
}

void HexColourSpinBoxBase::setLevel(ColourLevel level)
{
    if (!level) {
        clear();
        return;
    }
    // A level below 0 (red from a cyan above 1) has no unsigned value: it shows as 0 rather than
    // as the wrapped-around number a plain cast gives.
    const float value = std::trunc(shownValue(*level));
    setValue(value > 0.0f ? double(value) : 0.0);
}
