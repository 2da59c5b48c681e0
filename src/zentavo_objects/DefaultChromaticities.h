#pragma once
// The chromaticities (CIE 1931 x, y) that colour-space targets and gamuts start from: the BT.2020
// primaries and the D65 white point.

#include <QPointF>

namespace defaultChromaticities {

constexpr QPointF red(0.708, 0.292);
constexpr QPointF green(0.170, 0.797);
constexpr QPointF blue(0.131, 0.046);
constexpr QPointF white(0.3127, 0.3290);

} // namespace defaultChromaticities
