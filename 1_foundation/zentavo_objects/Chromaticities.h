#pragma once
// A gamut: three primaries and a white point (CIE 1931 x, y) and the white's luminance in nits,
// by default the BT.2020 primaries, D65 and 1000 nits. Registered as "SpectrelGamut" (213); its
// holders frame it in a block of that code.
//
// The white point moved inside the gamut and the RGB-to-XYZ matrix are cached, because the panel
// processor and the colorimetry ask for them on every engine update. The setters compare with
// fuzzyEqual, so writing the same values again keeps the caches; copies carry them along. The
// caches fill on read access and lock themselves, so one record may be read from several threads
// at once (the engine and the main thread); changing it still needs the only reference.

#include "zentavo_objects/LockedCache.h"
#include "zentavo_objects/Matrix3.h"
#include "zentavo_objects/StandardColourSpaces.h"

#include <QPointF>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>

class InStream;
class OutStream;

namespace Spectrel {
struct Targets;
}

class Chromaticities
{
public:
    static constexpr uint32_t staticTypeId() { return 213; }
    uint32_t typeId() const { return staticTypeId(); }

    Chromaticities() = default;

    // A panel's gamut block: byte 0 skipped, then red x, red y, green x, green y, blue x, blue y,
    // white x, white y as big-endian uint16 / 65535, then the luminance as a big-endian uint32 /
    // 256. Nothing when the block holds fewer than 21 bytes.
    static std::optional<Chromaticities> fromPanelBlock(const quint8 *block, size_t size);

    const QPointF &red() const { return m_red; }
    const QPointF &green() const { return m_green; }
    const QPointF &blue() const { return m_blue; }
    const QPointF &white() const { return m_white; }
    double luminance() const { return m_luminance; }

    void setRed(const QPointF &point);
    void setGreen(const QPointF &point);
    void setBlue(const QPointF &point);
    // The three primaries of another record (its white and luminance are not taken).
    void setPrimaries(const Chromaticities &other);
    void setWhitePoint(const QPointF &point);
    void setLuminance(double luminanceNits);
    // The primaries and the white point of a colour-space target.
    void setPoints(const Spectrel::Targets &targets);

    // The white point, or when it lies outside the gamut the nearest point of its edges. The
    // triangle used raises y below 0.03 to 0.03 and is pulled very slightly (× 0.999999) towards
    // its centroid, so the result lies strictly inside.
    QPointF whitePointInside() const;
    // The luminance of each primary at which the three mix to the inside white at `luminance`;
    // zeros when the primaries are collinear.
    std::array<double, 3> primaryLuminances() const;
    // Rows X, Y, Z; columns red, green, blue: linear RGB (1, 1, 1) maps to the XYZ of the inside
    // white at `luminance`.
    Matrix3 rgbToXyzMatrix() const;

    // The three primaries fuzzy-equal (white and luminance ignored).
    bool primariesEqual(const Chromaticities &other) const;
    // The first of BT.601 625-line, BT.601 525-line, BT.709, BT.2020, DCI-P3 and AP1 whose
    // primaries match, else Custom; never Undetermined.
    StandardColourSpace standardColourSpace() const;

    // Drops the caches; the setters call it when they change something.
    void invalidate();

    // QPointF red, green, blue, white, then double luminance; the caches are not written.
    friend InStream &operator>>(InStream &in, Chromaticities &chromaticities);
    friend OutStream &operator<<(OutStream &out, const Chromaticities &chromaticities);

private:
    void setPoint(QPointF &stored, const QPointF &point);

    QPointF m_red = StandardPrimaries::Bt2020.red;
    QPointF m_green = StandardPrimaries::Bt2020.green;
    QPointF m_blue = StandardPrimaries::Bt2020.blue;
    QPointF m_white = StandardWhites::D65;
    double m_luminance = 1000.0;

    // Lock order: the matrix's cache, then the white point's (the matrix uses the white point).
    LockedCache<QPointF> m_whiteInside;
    LockedCache<Matrix3> m_rgbToXyz;
};

// The order of gamut sets: lexicographic over red, green, blue, white (x, then y) and luminance,
// two values counting as equal when fuzzyEqual.
struct GamutOrder
{
    bool operator()(const Chromaticities &a, const Chromaticities &b) const;
};

using GamutSet = std::set<Chromaticities, GamutOrder>;

// The four points fuzzy-equal per coordinate and the luminance exactly equal: the test of the
// colorimetry setters, which must not see a change where none is.
bool sameChromaticities(const Chromaticities &a, const Chromaticities &b);
// The same element by element, in set order.
bool sameGamutSet(const GamutSet &a, const GamutSet &b);

// An optional block (tag 37): bool present, then when present a block of 213. A present value is
// read into a default record; an absent one clears the optional.
void readOptionalChromaticities(InStream &in, std::optional<Chromaticities> &chromaticities);
void writeOptionalChromaticities(OutStream &out, const std::optional<Chromaticities> &chromaticities);

// A set block (tag 9): uint32 count, then per gamut a block of 213. Reading clears the set; each
// gamut starts from the default record and is left out when an equal one is already in the set.
void readGamutSet(InStream &in, GamutSet &gamuts);
void writeGamutSet(OutStream &out, const GamutSet &gamuts);
