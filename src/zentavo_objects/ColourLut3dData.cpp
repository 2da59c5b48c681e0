/*
 * Maps colours through a cube of entries by tetrahedral interpolation, and streams that cube as
 * nested vectors, red outermost and blue innermost. In memory red is the axis with step 1, so the
 * stream order is not the memory order and entries go through at(red, green, blue). read, resize
 * and setEntries change m_size and m_entries together, because apply computes its offsets into the
 * one from the other.
 */
#include "zentavo_objects/ColourLut3dData.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <stdexcept>
#include <string>

void ColourLut3dData::read(InStream &in)
{
    ColourLutData::read(in);
    in.beginType(Archive::TypeCode::Vector);
    // An edge of 0 is the empty table, which the writer stores for a project without a table.
    quint32 n = 0;
    in >> n;
    if (n != 0)
        checkSize(n, MinimumSize, MaximumSize, "A 3D look-up table");
    // Checked before resize allocates the whole cube: an edge of 33 already means 35937 entries.
    // The first factor is widened so that the product is formed in 64 bits.
    in.checkCount(uint64_t(n) * n * n, MinimumEntryBytes);
    ColourLut3dData table;
    table.resize(n);
    EntryReader reader(in);
    for (uint32_t red = 0; red < n; ++red) {
        in.beginType(Archive::TypeCode::Vector);
        // Each nested vector repeats the edge length, and one that differs would leave the table
        // short or misaligned, so it is refused.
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
    // The members change only once the whole cube has been read, so an exception in the loops
    // leaves the previous entries in place. The base class part has been read by then.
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
    // The copy must not keep the identity of the object it was made from.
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
    // Only the cube relation is checked, not MinimumSize: one entry with size 1 is accepted, and
    // apply then passes colours through. On a mismatch the old table stays.
    if (entries.size() != uint64_t(size) * size * size)
        return false;
    m_size = size;
    m_entries = std::move(entries);
    return true;
}

void ColourLut3dData::apply(const Rgbf &in, Rgbf &out) const
{
    // Interpolation needs a cell with two corners on each axis; an empty table, or one too small
    // for that, returns the colour unchanged.
    if (m_size < MinimumSize) {
        out = in;
        return;
    }
    const Position r = position(in.red, domainMin.red, domainMax.red, m_size);
    const Position g = position(in.green, domainMin.green, domainMax.green, m_size);
    const Position b = position(in.blue, domainMin.blue, domainMax.blue, m_size);
    const float fr = r.fraction;
    const float fg = g.fraction;
    const float fb = b.fraction;
    // The lowest corner of the cell. The opposite corner is read one step further on each axis, so
    // no index may exceed m_size - 2.
    const Rgbf *base = &m_entries[index(r.index, g.index, b.index)];
    // The tetrahedron of the cell that holds the point: four corners from (0,0,0) to (1,1,1),
    // walking the axes in falling order of their fractions. Ties go to the first of these rows
    // that holds; the row is picked without a branch, which the processor would mispredict for
    // about every other point of a lattice.
    const bool gbr = (fg >= fb) & (fb >= fr);
    const bool brg = (fb > fr) & (fr > fg);
    const bool bgr = (fb > fg) & (fg >= fr);
    const bool rgb = (fr >= fg) & (fg > fb);
    const bool grb = (fg > fr) & (fr >= fb);
    // The tests can hold together on ties, so they are applied from last to first and the earliest
    // row wins. With green above equal red and blue, both grb and gbr hold, and row 0 replaces row
    // 4.
    unsigned row = 5; // r, b, g
    row = grb ? 4 : row;
    row = rgb ? 3 : row;
    row = bgr ? 2 : row;
    row = brg ? 1 : row;
    row = gbr ? 0 : row;
    // The axes of each row, red 0, green 1, blue 2, by falling fraction.
    static constexpr unsigned char Axes[6][3] = {{1, 2, 0}, {2, 0, 1}, {2, 1, 0}, {0, 1, 2}, {1, 0, 2}, {0, 2, 1}};
    const unsigned first = Axes[row][0];
    const unsigned second = Axes[row][1];
    const unsigned third = Axes[row][2];
    const float fraction[3] = {fr, fg, fb};
    // Offsets to the next entry along red, green and blue: 1, 33 and 1089 for an edge of 33.
    const uint64_t step[3] = {1, m_size, uint64_t(m_size) * m_size};
    const Rgbf *c1 = base + step[first];
    const Rgbf *c2 = c1 + step[second];
    // The weights are the gaps between the sorted fractions and sum to 1. For red 0.5, green 0.2
    // and blue 0.7 the walk is blue, red, green, with weights 0.3, 0.2, 0.3 and 0.2. On a lattice
    // point w0 is 1 and the entry comes back as stored.
    const float w0 = 1.0f - fraction[first];
    const float w1 = fraction[first] - fraction[second];
    const float w2 = fraction[second] - fraction[third];
    const float w3 = fraction[third];
    const Rgbf &c0 = base[0];
    const Rgbf &c3 = base[step[0] + step[1] + step[2]];
    out.red = w0 * c0.red + w1 * c1->red + w2 * c2->red + w3 * c3.red;
    out.green = w0 * c0.green + w1 * c1->green + w2 * c2->green + w3 * c3.green;
    out.blue = w0 * c0.blue + w1 * c1->blue + w2 * c2->blue + w3 * c3.blue;
}

void ColourLut3dData::applyAll(const Rgbf *in, Rgbf *out, size_t count) const
{
    // The qualified call is bound statically, which spares a virtual dispatch per colour; an
    // override in a derived class would not be used here.
    for (size_t i = 0; i < count; ++i)
        ColourLut3dData::apply(in[i], out[i]);
}
