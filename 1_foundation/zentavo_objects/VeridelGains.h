#pragma once
// The relative drive of each emitter of a spectral light panel, in the order red, green, blue, F,
// as the spectral preview computes it and the interface shows it. Known to the Qt meta-type system
// as "Veridel::Gains".

#include <QMetaType>

#include <array>

class InStream;
class OutStream;

namespace Veridel {

struct Gains
{
    bool operator==(const Gains &other) const { return values == other.values; }
    bool operator!=(const Gains &other) const { return !(*this == other); }

    std::array<double, 4> values{};
};

// An array block (tag 34) of a uint32 count (4) and the four doubles; another count fails the
// read.
InStream &operator>>(InStream &in, Gains &gains);
OutStream &operator<<(OutStream &out, const Gains &gains);

} // namespace Veridel

Q_DECLARE_METATYPE(Veridel::Gains)
