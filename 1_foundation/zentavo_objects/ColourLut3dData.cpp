#include "zentavo_objects/ColourLut3dData.h"

#include "zentavo_objects/CorrectorColour.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

void ColourLut3dData::read(InStream &in)
{
    ColourLutData::read(in);
    in.beginType(Archive::TypeCode::Vector);
    // An edge of 0 is the empty table, which the writer stores for a project without a table.
    quint32 n = 0;
    in >> n;
    if (n != 0)
        checkSize(n, MinimumSize, MaximumSize, "A 3D look-up table");
    in.checkCount(uint64_t(n) * n * n, MinimumEntryBytes);
    ColourLut3dData table;
    table.resize(n);
    EntryReader reader(in);
    for (uint32_t red = 0; red < n; ++red) {
        in.beginType(Archive::TypeCode::Vector);
        if (readCount(in, 0, MaximumSize, "A 3D look-up table level") != n)
            throw std::runtime_error("A 3D look-up table level is not " + std::to_string(n) + " entries long");
        for (uint32_t green = 0; green < n; ++green) {
            in.beginType(Archive::TypeCode::Vector);
            if (readCount(in, 0, MaximumSize, "A 3D look-up table row") != n)
                throw std::runtime_error("A 3D look-up table row is not " + std::to_string(n) + " entries long");
            for (uint32_t blue = 0; blue < n; ++blue)
                table.at(red, green, blue) = reader.read();
            in.endType(Archive::TypeCode::Vector);
        }
        in.endType(Archive::TypeCode::Vector);
    }
    in.endType(Archive::TypeCode::Vector);
    m_size = n;
    m_entries = std::move(table.m_entries);
}

void ColourLut3dData::write(OutStream &out) const
{
    ColourLutData::write(out);
    out.beginType(Archive::TypeCode::Vector, true);
    out << quint32(m_size);
    for (uint32_t red = 0; red < m_size; ++red) {
        out.beginType(Archive::TypeCode::Vector, true);
        out << quint32(m_size);
        for (uint32_t green = 0; green < m_size; ++green) {
            out.beginType(Archive::TypeCode::Vector, true);
            out << quint32(m_size);
            for (uint32_t blue = 0; blue < m_size; ++blue)
                writeEntry(out, at(red, green, blue));
            out.endType(Archive::TypeCode::Vector);
        }
        out.endType(Archive::TypeCode::Vector);
    }
    out.endType(Archive::TypeCode::Vector);
}

std::unique_ptr<Archive::ObjectBase> ColourLut3dData::clone() const
{
    std::unique_ptr<ColourLut3dData> copy(new ColourLut3dData(*this));
    copy->setId(Archive::INVALID_OBJECT);
    return copy;
}

void ColourLut3dData::resize(uint32_t size)
{
    m_size = size;
    m_entries.assign(uint64_t(size) * size * size, Rgbf());
}

bool ColourLut3dData::setEntries(uint32_t size, std::vector<Rgbf> entries)
{
    if (entries.size() != uint64_t(size) * size * size)
        return false;
    m_size = size;
    m_entries = std::move(entries);
    return true;
}

namespace {

// Where a point falls in the table: the first corner of its cell, the offsets of the tetrahedron's
// second and third corners from it, and the four corners' weights.
struct LutTetrahedron
{
    int32_t base;
    int32_t second;
    int32_t third;
    float w0, w1, w2, w3;
};

// The axes' fractions in falling order, and the steps to the second corner and to the third.
struct TetrahedronOrder
{
    float first, second, third;
    int32_t firstStep, bothSteps;
};

inline TetrahedronOrder pickOrder(bool take, const TetrahedronOrder &row, const TetrahedronOrder &other)
{
    return {take ? row.first : other.first, take ? row.second : other.second, take ? row.third : other.third,
            take ? row.firstStep : other.firstStep, take ? row.bothSteps : other.bothSteps};
}

// The tetrahedron of the cell that holds the point: four corners from (0,0,0) to (1,1,1), walking
// the axes in falling order of their fractions. Ties go to the first of these rows that holds:
// green blue red, blue red green, blue green red, red green blue, green red blue, else red blue
// green. Written as selects, without a branch, which the processor would mispredict for about
// every other point of a lattice, and so that a loop over many points vectorises.
inline LutTetrahedron lutTetrahedron(int32_t ri, int32_t gi, int32_t bi, float fr, float fg, float fb, int32_t size)
{
    const int32_t greenStep = size;
    const int32_t blueStep = size * size;
    const bool gbr = (fg >= fb) & (fb >= fr);
    const bool brg = (fb > fr) & (fr > fg);
    const bool bgr = (fb > fg) & (fg >= fr);
    const bool rgb = (fr >= fg) & (fg > fb);
    const bool grb = (fg > fr) & (fr >= fb);
    // Red blue green, then each row that holds over the last.
    TetrahedronOrder order{fr, fb, fg, 1, 1 + blueStep};
    order = pickOrder(grb, {fg, fr, fb, greenStep, greenStep + 1}, order);
    order = pickOrder(rgb, {fr, fg, fb, 1, 1 + greenStep}, order);
    order = pickOrder(bgr, {fb, fg, fr, blueStep, blueStep + greenStep}, order);
    order = pickOrder(brg, {fb, fr, fg, blueStep, blueStep + 1}, order);
    order = pickOrder(gbr, {fg, fb, fr, greenStep, greenStep + blueStep}, order);
    // The index in single precision, where SSE2 has no 32-bit integer product: exact, as every
    // index is below 2^24.
    const float edge = float(size);
    const int32_t base = int32_t((float(bi) * edge + float(gi)) * edge + float(ri));
    const float w0 = 1.0f - order.first;
    const float w1 = order.first - order.second;
    const float w2 = order.second - order.third;
    return {base, order.firstStep, order.bothSteps, w0, w1, w2, order.third};
}

inline void blendTetrahedron(const Rgbf *entries, const LutTetrahedron &t, int32_t farStep, Rgbf &out)
{
    const Rgbf &c0 = entries[t.base];
    const Rgbf &c1 = entries[t.base + t.second];
    const Rgbf &c2 = entries[t.base + t.third];
    const Rgbf &c3 = entries[t.base + farStep];
    out.red = t.w0 * c0.red + t.w1 * c1.red + t.w2 * c2.red + t.w3 * c3.red;
    out.green = t.w0 * c0.green + t.w1 * c1.green + t.w2 * c2.green + t.w3 * c3.green;
    out.blue = t.w0 * c0.blue + t.w1 * c1.blue + t.w2 * c2.blue + t.w3 * c3.blue;
}

} // namespace

// The table holds at most 256³ entries: every index fits 32 bits.
void ColourLut3dData::apply(const Rgbf &in, Rgbf &out) const
{
    if (m_size < MinimumSize) {
        out = in;
        return;
    }
    const int32_t size = int32_t(m_size);
    const Position r = position(in.red, domainMin.red, domainMax.red, m_size);
    const Position g = position(in.green, domainMin.green, domainMax.green, m_size);
    const Position b = position(in.blue, domainMin.blue, domainMax.blue, m_size);
    const LutTetrahedron t =
        lutTetrahedron(int32_t(r.index), int32_t(g.index), int32_t(b.index), r.fraction, g.fraction, b.fraction, size);
    blendTetrahedron(m_entries.data(), t, 1 + size + size * size, out);
}

void ColourLut3dData::applyAll(const Rgbf *in, Rgbf *out, size_t count) const
{
    if (m_size < MinimumSize) {
        std::copy(in, in + count, out);
        return;
    }
    // A block at a time: the cells and weights of its points in a loop the compiler vectorises,
    // then the corners read and blended point by point.
    const int32_t size = int32_t(m_size);
    const Rgbf low = domainMin;
    const Rgbf high = domainMax;
    const Rgbf *entries = m_entries.data();
    const int32_t farStep = 1 + size + size * size;
    constexpr size_t Block = 256;
    int32_t bases[Block];
    int32_t seconds[Block];
    int32_t thirds[Block];
    float weights[4][Block];
    float reds[Block];
    float greens[Block];
    float blues[Block];
    // The domain of 0 to 1 (+0, not -0: to the bit), which most tables have, as constants: the
    // compiler drops the shift and the division by the domain's width (1), which give the
    // clamped value itself.
    const Rgbf unitLow{0.0f, 0.0f, 0.0f};
    const Rgbf unitHigh{1.0f, 1.0f, 1.0f};
    const bool unitDomain =
        std::memcmp(&low, &unitLow, sizeof low) == 0 && std::memcmp(&high, &unitHigh, sizeof high) == 0;
    const auto cells = [&](auto unit, size_t length) {
        constexpr bool Unit = decltype(unit)::value;
        const Rgbf l = Unit ? Rgbf{0.0f, 0.0f, 0.0f} : low;
        const Rgbf h = Unit ? Rgbf{1.0f, 1.0f, 1.0f} : high;
        for (size_t i = 0; i < length; ++i) {
            const Position r = position(reds[i], l.red, h.red, uint64_t(size));
            const Position g = position(greens[i], l.green, h.green, uint64_t(size));
            const Position b = position(blues[i], l.blue, h.blue, uint64_t(size));
            const LutTetrahedron t = lutTetrahedron(int32_t(r.index), int32_t(g.index), int32_t(b.index), r.fraction,
                                                    g.fraction, b.fraction, size);
            bases[i] = t.base;
            seconds[i] = t.second;
            thirds[i] = t.third;
            weights[0][i] = t.w0;
            weights[1][i] = t.w1;
            weights[2][i] = t.w2;
            weights[3][i] = t.w3;
        }
    };
    for (size_t start = 0; start < count; start += Block) {
        const size_t length = std::min(count - start, Block);
        CorrectorColour::splitChannels(in + start, length, reds, greens, blues);
        if (unitDomain)
            cells(std::true_type(), length);
        else
            cells(std::false_type(), length);
        for (size_t i = 0; i < length; ++i)
            blendTetrahedron(
                entries, {bases[i], seconds[i], thirds[i], weights[0][i], weights[1][i], weights[2][i], weights[3][i]},
                farStep, out[start + i]);
    }
}
