#pragma once
// The standard colour spaces the colour features know: their primaries and white points (CIE 1931
// x, y), what a set of primaries is recognised as, and their display names.

#include <QPointF>
#include <QString>

// What Chromaticities::standardColourSpace recognises and colourSpaceName names.
enum class StandardColourSpace {
    Undetermined = 0,
    Custom = 1,
    Bt601Of625Lines = 2,
    Bt601Of525Lines = 3,
    Bt709 = 4,
    Bt2020 = 5,
    DciP3 = 6,
    AcesAp1 = 7,
};

struct RgbPrimaries
{
    QPointF red;
    QPointF green;
    QPointF blue;
};

namespace StandardPrimaries {
constexpr RgbPrimaries Bt601Of625Lines{{0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06}};
constexpr RgbPrimaries Bt601Of525Lines{{0.63, 0.34}, {0.31, 0.595}, {0.155, 0.07}};
constexpr RgbPrimaries Bt709{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
constexpr RgbPrimaries Bt2020{{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}};
constexpr RgbPrimaries DciP3{{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};
constexpr RgbPrimaries AcesAp1{{0.713, 0.293}, {0.165, 0.830}, {0.128, 0.044}};
} // namespace StandardPrimaries

namespace StandardWhites {
constexpr QPointF D65{0.3127, 0.3290};
constexpr QPointF Aces{0.32168, 0.33767};
} // namespace StandardWhites

struct StandardSpacePrimaries
{
    StandardColourSpace space;
    RgbPrimaries primaries;
};

// The spaces that primaries are recognised as, in the order they are tried.
constexpr StandardSpacePrimaries recognisedColourSpaces[] = {
    {StandardColourSpace::Bt601Of625Lines, StandardPrimaries::Bt601Of625Lines},
    {StandardColourSpace::Bt601Of525Lines, StandardPrimaries::Bt601Of525Lines},
    {StandardColourSpace::Bt709, StandardPrimaries::Bt709},
    {StandardColourSpace::Bt2020, StandardPrimaries::Bt2020},
    {StandardColourSpace::DciP3, StandardPrimaries::DciP3},
    {StandardColourSpace::AcesAp1, StandardPrimaries::AcesAp1},
};

// Translated in the context "QObject" where it is a word: 1 "Custom", 2 and 3 "Rec. 601",
// 4 "Rec. 709", 5 "Rec. 2020", 6 "DCI-P3", 7 "ACEScg", anything else "Unknown".
QString colourSpaceName(StandardColourSpace space);

// The ACES white or D65, and their untranslated names.
QPointF whitePoint(bool aces);
QString whitePointName(bool aces);
