#pragma once
// How a rectangle is placed inside bounds (stored as a 32-bit integer in projects).

#include <QMetaType>

#include <cstdint>

namespace Vortan {

enum class ScaleMode : int32_t {
    None = 0, // keep the rectangle's size
    FitInside = 1, // scale to fit inside the bounds, keeping the aspect ratio
    Fill = 2, // scale to cover the bounds, keeping the aspect ratio
    Stretch = 3, // take the bounds' size
};

} // namespace Vortan

Q_DECLARE_METATYPE(Vortan::ScaleMode)
