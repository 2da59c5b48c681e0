#pragma once
// The numeric box of one colour component: ColourSpinBox<DoubleColourSpinBoxBase> shows decimal
// values, ColourSpinBox<HexColourSpinBoxBase> hexadecimal ones. The range follows the component
// and the bit depth (0..2^bits - 1; a hue 0..359, wrapping, in steps of 0.1 above 8 bits), and
// every value the box takes is sent as a level (value / scale, 0..1) with levelChanged. Main
// thread only.

#include "vortan_widgets/ColourSpinBoxBases.h"

#include <cstdint>
#include <type_traits>

// The value range a box maps onto levels, per kind of box.
template<typename Base> struct ColourSpinBoxLevels
{
    static inline ColourLevelRange range;
};

template<typename Base> class ColourSpinBox : public Base
{
    static_assert(std::is_base_of_v<DoubleColourSpinBoxBase, Base> || std::is_base_of_v<HexColourSpinBoxBase, Base>,
                  "a colour spin box is a decimal or hexadecimal colour box");

public:
    explicit ColourSpinBox(int component, QWidget *parent = nullptr) : Base(parent)
    {
        Base::setComponent(ColourComponent::Component(component));
        ColourComponentBox::setBitDepth(8);
        QObject::connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] { emitLevel(); });
        configure();
    }
    ~ColourSpinBox() override = default;

    void setBitDepth(uint8_t bits) override
    {
        ColourComponentBox::setBitDepth(bits);
        configure();
    }

    // A new component reconfigures the range and emits componentChanged; the same one does nothing.
    void changeComponent(ColourComponent::Component component)
    {
        if (component == Base::component())
            return;
        Base::setComponent(component);
        configure();
        emit Base::componentChanged();
    }

private:
    static constexpr bool isHex = std::is_base_of_v<HexColourSpinBoxBase, Base>;

    bool isHue() const { return Base::component() == ColourComponent::Hue; }

    void configure()
    {
        const bool fine = isHue() && Base::bitDepth() > 8;
        if constexpr (isHex) {
            // Hexadecimal boxes show whole numbers only.
            Base::setSingleStep(1.0);
            const uint32_t maximum = isHue() ? 359u
                : Base::bitDepth() >= 32     ? UINT32_MAX
                                             : uint32_t((uint64_t(1) << Base::bitDepth()) - 1);
            Base::setRange(0u, maximum);
        } else {
            Base::setSingleStep(fine ? double(0.1f) : 1.0);
            Base::setDecimals(fine ? 1 : 0);
            const double maximum = !isHue() ? double(colourComponentScale(Base::component(), Base::bitDepth()))
                : fine                      ? 360.0 - double(0.1f)
                                            : 359.0;
            Base::setRange(0.0, maximum);
        }
        Base::setWrapping(isHue());
        emitLevel();
    }

    void emitLevel()
    {
        const ColourLevelRange &range = ColourSpinBoxLevels<Base>::range;
        const float scale = colourComponentScale(Base::component(), Base::bitDepth());
        if (!(scale > 0.0f)) {
            emit Base::levelChanged(Base::component(), range.minimum);
            return;
        }
        float value;
        if constexpr (isHex)
            value = float(uint32_t(Base::value()));
        else
            value = float(Base::value());
        emit Base::levelChanged(Base::component(), (range.maximum - range.minimum) * value / scale + range.minimum);
    }
};
