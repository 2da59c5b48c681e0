#pragma once
// The components of a colour as single bits, so that sets of components are masks. A level is a
// float, nominally 0..1: red, green, blue and alpha as their 16-bit value / 65535; hue as a fraction
// of a turn (0 red, 1/3 green, 2/3 blue); saturation 0 grey to 1 full colour; intensity the largest
// of red, green and blue; cyan, magenta and yellow 1 - the red, green or blue level. An absent
// level means the component has no single value (a mixed or unknown selection).

#include <QMetaType>
#include <QRgba64>

#include <optional>

namespace ColourComponent {

enum Component {
    None = 0,
    Red = 1,
    Green = 2,
    Blue = 4,
    Hue = 8,
    Saturation = 16,
    Intensity = 32,
    Cyan = 64,
    Magenta = 128,
    Yellow = 256,
    Alpha = 512,
};

constexpr unsigned All = 1023;

} // namespace ColourComponent

using ColourLevel = std::optional<float>;

Q_DECLARE_METATYPE(ColourComponent::Component)
Q_DECLARE_METATYPE(ColourLevel)
// The colours of the picker and its widgets travel in signals as 16-bit components.
Q_DECLARE_METATYPE(QRgba64)
