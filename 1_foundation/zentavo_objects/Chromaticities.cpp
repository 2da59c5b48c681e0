/*
 * Holds a gamut and derives from it the white point inside the triangle, the luminance of each
 * primary and the RGB-to-XYZ matrix. The derivation runs in that order: the matrix asks for the
 * luminances, which ask for the inside white. Setters, and the stream reader, drop both cached
 * results when they change the points or luminance, so a new way of changing a field must call
 * invalidate too. The rest compares gamuts, orders them for sets and frames them in stream blocks.
 */
#include "zentavo_objects/Chromaticities.h"

#include "zentavo_objects/FuzzyEqual.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/ValueStreams.h"

#include "vortan_core/ColourScience.h"
#include "vortan_core/Triangle.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include "os/util/ByteOrder.h"

#include <algorithm>

namespace {

// One skipped byte, eight 2-byte coordinates and a 4-byte luminance: 1 + 16 + 4 = 21.
constexpr size_t PanelBlockSize = 21;
// Primaries this close to y = 0 would give near-infinite Z; the triangle stops above them.
constexpr double LowestPrimaryY = 0.03;
constexpr double PullTowardsCentroid = 0.999999;
// A gamut block: four points and the luminance.
constexpr uint64_t MinimumGamutBytes =
    Archive::minimumBytes<Archive::TypeBlock, QPointF, QPointF, QPointF, QPointF, double>();

// -1, 0 or 1 by fuzzy comparison.
int compareFuzzy(double a, double b)
{
    // The tolerance is tested first, so a tiny difference counts as equal and never decides the
    // order.
    if (fuzzyEqual(a, b))
        return 0;
    return a < b ? -1 : 1;
}

} // namespace

std::optional<Chromaticities> Chromaticities::fromPanelBlock(const quint8 *block, size_t size)
{
    if (!block || size < PanelBlockSize)
        return std::nullopt;
    // Index 0 reads bytes 1 and 2, index 7 bytes 15 and 16, which leaves the luminance at byte 17.
    // A raw coordinate of 65535 gives 1.0, and a raw luminance of 256000 gives 1000 nits.
    const auto fraction = [block](int index) { return readBigEndian16(block + 1 + 2 * index) / 65535.0; };
    Chromaticities gamut;
    gamut.m_red = QPointF(fraction(0), fraction(1));
    gamut.m_green = QPointF(fraction(2), fraction(3));
    gamut.m_blue = QPointF(fraction(4), fraction(5));
    gamut.m_white = QPointF(fraction(6), fraction(7));
    gamut.m_luminance = readBigEndian32(block + 17) / 256.0;
    return gamut;
}

void Chromaticities::setPoint(QPointF &stored, const QPointF &point)
{
    // A point within the tolerance is not stored at all, so the old coordinates stay and the
    // caches still match them.
    if (fuzzyEqual(stored, point))
        return;
    stored = point;
    invalidate();
}

void Chromaticities::setRed(const QPointF &point)
{
    setPoint(m_red, point);
}

void Chromaticities::setGreen(const QPointF &point)
{
    setPoint(m_green, point);
}

void Chromaticities::setBlue(const QPointF &point)
{
    setPoint(m_blue, point);
}

void Chromaticities::setPrimaries(const Chromaticities &other)
{
    if (primariesEqual(other))
        return;
    m_red = other.m_red;
    m_green = other.m_green;
    m_blue = other.m_blue;
    invalidate();
}

void Chromaticities::setWhitePoint(const QPointF &point)
{
    setPoint(m_white, point);
}

void Chromaticities::setLuminance(double luminanceNits)
{
    if (fuzzyEqual(m_luminance, luminanceNits))
        return;
    m_luminance = luminanceNits;
    invalidate();
}

// Takes all four points before dropping the caches once; the luminance stays as it was.
void Chromaticities::setPoints(const Spectrel::Targets &targets)
{
    bool changed = false;
    const auto take = [&changed](QPointF &stored, const QPointF &point) {
        if (!fuzzyEqual(stored, point)) {
            stored = point;
            changed = true;
        }
    };
    take(m_red, targets.red);
    take(m_green, targets.green);
    take(m_blue, targets.blue);
    take(m_white, targets.white);
    if (changed)
        invalidate();
}

QPointF Chromaticities::whitePointInside() const
{
    return m_whiteInside.get([this] {
        QPointF corners[] = {m_red, m_green, m_blue};
        // Works on copies, so the stored primaries keep their y: a blue at y = 0.02 is treated as
        // 0.03 here, but primaryLuminances still uses 0.02.
        for (QPointF &corner : corners)
            corner.setY(std::max(corner.y(), LowestPrimaryY));
        const QPointF centroid = (corners[0] + corners[1] + corners[2]) / 3.0;
        for (QPointF &corner : corners)
            corner = centroid + (corner - centroid) * PullTowardsCentroid;
        return Triangle(corners[0], corners[1], corners[2]).closestPoint(m_white);
    });
}

std::array<double, 3> Chromaticities::primaryLuminances() const
{
    const QPointF w = whitePointInside();
    const double xw = w.x();
    const double yw = w.y();
    const double xr = m_red.x();
    const double yr = m_red.y();
    const double xg = m_green.x();
    const double yg = m_green.y();
    const double xb = m_blue.x();
    const double yb = m_blue.y();
    // Twice the signed area of the primaries' triangle, times the white's y. The sign follows the
    // winding of the primaries and cancels in the quotients below; an area of zero must be caught
    // before the division.
    const double d = ((xg - xr) * yb + xr * yg - yr * xg + (yr - yg) * xb) * yw;
    if (d == 0.0)
        return {0.0, 0.0, 0.0};
    const double yWhite = m_luminance;
    // Each bracket is the same area formula with one primary replaced by the white, so bracket
    // over area is that primary's weight in the mix. Multiplying by its y over the white's y gives
    // its share of the luminance. For a white at the centroid and primaries with y 0.3, 0.6 and
    // 0.06, the white's y is 0.32 and 1000 nits split into 312.5, 625 and 62.5, which add up to
    // 1000 again.
    return {
        ((xg - xw) * yb + yg * xw - xg * yw + (yw - yg) * xb) * yWhite * yr / d,
        ((yr - yw) * xb + xr * yw - yr * xw + (xw - xr) * yb) * yWhite * yg / d,
        ((xr - xw) * yg + yr * xw - xr * yw + (yw - yr) * xg) * yWhite * yb / d,
    };
}

Matrix3 Chromaticities::rgbToXyzMatrix() const
{
    // The calculation asks for the inside white while the matrix is being filled, so nothing
    // computed for the white point's cache may ask for the matrix in turn.
    return m_rgbToXyz.get([this] {
        const std::array<double, 3> luminances = primaryLuminances();
        const QPointF primaries[] = {m_red, m_green, m_blue};
        Matrix3 matrix{};
        for (int column = 0; column < 3; ++column) {
            const QPointF &p = primaries[column];
            const CieXyz xyz = yxyToXyz({luminances[size_t(column)], p.x(), p.y()});
            // The matrix is stored row by row, so a primary's X, Y and Z lie three elements apart:
            // green fills elements 1, 4 and 7.
            matrix[size_t(column)] = xyz.X;
            matrix[size_t(3 + column)] = xyz.Y;
            matrix[size_t(6 + column)] = xyz.Z;
        }
        return matrix;
    });
}

bool Chromaticities::primariesEqual(const Chromaticities &other) const
{
    return fuzzyEqual(m_red, other.m_red) && fuzzyEqual(m_green, other.m_green) && fuzzyEqual(m_blue, other.m_blue);
}

StandardColourSpace Chromaticities::standardColourSpace() const
{
    // White and luminance play no part, so BT.2020 primaries with an unusual white still count as
    // BT.2020.
    for (const StandardSpacePrimaries &standard : recognisedColourSpaces) {
        if (fuzzyEqual(m_red, standard.primaries.red) && fuzzyEqual(m_green, standard.primaries.green) &&
            fuzzyEqual(m_blue, standard.primaries.blue))
            return standard.space;
    }
    return StandardColourSpace::Custom;
}

void Chromaticities::invalidate()
{
    m_whiteInside.reset();
    m_rgbToXyz.reset();
}

InStream &operator>>(InStream &in, Chromaticities &chromaticities)
{
    in >> chromaticities.m_red >> chromaticities.m_green >> chromaticities.m_blue >> chromaticities.m_white >>
        chromaticities.m_luminance;
    // The fields were read directly, past the setters, so results cached for the former values
    // must be dropped here.
    chromaticities.invalidate();
    return in;
}

OutStream &operator<<(OutStream &out, const Chromaticities &chromaticities)
{
    return out << chromaticities.m_red << chromaticities.m_green << chromaticities.m_blue << chromaticities.m_white
               << chromaticities.m_luminance;
}

bool GamutOrder::operator()(const Chromaticities &a, const Chromaticities &b) const
{
    const double first[] = {a.red().x(),  a.red().y(),   a.green().x(), a.green().y(), a.blue().x(),
                            a.blue().y(), a.white().x(), a.white().y(), a.luminance()};
    const double second[] = {b.red().x(),  b.red().y(),   b.green().x(), b.green().y(), b.blue().x(),
                             b.blue().y(), b.white().x(), b.white().y(), b.luminance()};
    for (size_t i = 0; i < std::size(first); ++i) {
        // The first coordinate that differs beyond the tolerance decides; with equal reds, for
        // instance, green x is the next to count.
        if (const int order = compareFuzzy(first[i], second[i]))
            return order < 0;
    }
    return false;
}

void readGamutSet(InStream &in, GamutSet &gamuts)
{
    gamuts.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Set, MinimumGamutBytes, [&] {
        Chromaticities gamut;
        readValueBlock(in, gamut);
        gamuts.insert(gamut);
    });
}

void writeGamutSet(OutStream &out, const GamutSet &gamuts)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Set, gamuts,
                               [&](const Chromaticities &gamut) { writeValueBlock(out, gamut); });
}

bool sameChromaticities(const Chromaticities &a, const Chromaticities &b)
{
    // The luminance is compared exactly, unlike in GamutOrder, so a small change of it that the
    // set order ignores still counts as a difference here.
    return fuzzyEqual(a.red(), b.red()) && fuzzyEqual(a.green(), b.green()) && fuzzyEqual(a.blue(), b.blue()) &&
        fuzzyEqual(a.white(), b.white()) && a.luminance() == b.luminance();
}

bool sameGamutSet(const GamutSet &a, const GamutSet &b)
{
    // Passing both ends makes sets of different sizes unequal instead of reading past the shorter
    // one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameChromaticities);
}

void readOptionalChromaticities(InStream &in, std::optional<Chromaticities> &chromaticities)
{
    in.beginType(Archive::TypeCode::Optional);
    bool present = false;
    in >> present;
    if (present) {
        Chromaticities value;
        readValueBlock(in, value);
        chromaticities = value;
    } else {
        chromaticities.reset();
    }
    in.endType(Archive::TypeCode::Optional);
}

void writeOptionalChromaticities(OutStream &out, const std::optional<Chromaticities> &chromaticities)
{
    out.beginType(Archive::TypeCode::Optional, true);
    out << chromaticities.has_value();
    // An absent value writes only the flag, matching the reader, which expects a block only after
    // true.
    if (chromaticities)
        writeValueBlock(out, *chromaticities);
    out.endType(Archive::TypeCode::Optional);
}
