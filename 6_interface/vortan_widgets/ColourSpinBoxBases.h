#pragma once
// The bases of the decimal and hexadecimal spin boxes of one colour component: each shows a level
// scaled to the component's range (0..359 for a hue, 0..2^bits - 1 otherwise) and reports the
// user's levels through levelChanged. The concrete boxes set their range and step from the bit
// depth. Main thread only.

#include "vortan_widgets/ColourComponent.h"
#include "vortan_widgets/HexSpinBox.h"

#include <QDoubleSpinBox>

#include <cstdint>

// The level range every colour spin box maps onto its values.
struct ColourLevelRange
{
    float minimum = 0.0f;
    float maximum = 1.0f;
};

// What a level of 1 shows as: 360 for a hue, 2^bits - 1 otherwise, in single precision.
float colourComponentScale(ColourComponent::Component component, uint8_t bitDepth);

// The value a box shows for a present level: (level - minimum) * scale / (maximum - minimum) in
// single precision, scale 360 for a hue and 2^bits - 1 otherwise; 0 for an empty level range.
float colourSpinBoxValue(ColourComponent::Component component, uint8_t bitDepth, float level,
                         ColourLevelRange range = ColourLevelRange());

// What both bases hold: the component a box shows and the bit depth of its range.
class ColourComponentBox
{
public:
    ColourComponent::Component component() const { return m_component; }
    void setComponent(ColourComponent::Component component) { m_component = component; }
    uint8_t bitDepth() const { return m_bitDepth; }
    // The concrete box sets its range and step for the depth.
    virtual void setBitDepth(uint8_t bits) { m_bitDepth = bits; }

protected:
    ~ColourComponentBox() = default;
    // The value shown for a present level, as colourSpinBoxValue.
    float shownValue(float level) const { return colourSpinBoxValue(m_component, m_bitDepth, level); }

private:
    ColourComponent::Component m_component = ColourComponent::None;
    uint8_t m_bitDepth = 8;
};

class DoubleColourSpinBoxBase : public QDoubleSpinBox, public ColourComponentBox
{
    Q_OBJECT

public:
    explicit DoubleColourSpinBoxBase(QWidget *parent = nullptr) : QDoubleSpinBox(parent) { }

    // Absent: an empty text.
    void setLevel(ColourLevel level);

signals:
    void levelChanged(ColourComponent::Component component, float level);
    void componentChanged();
};

class HexColourSpinBoxBase : public HexSpinBox, public ColourComponentBox
{
    Q_OBJECT

public:
    explicit HexColourSpinBoxBase(QWidget *parent = nullptr) : HexSpinBox(parent) { }

    // The scaled level truncated to a whole number; absent: an empty text.
    void setLevel(ColourLevel level);

signals:
    void levelChanged(ColourComponent::Component component, float level);
    void componentChanged();
};
