#pragma once
// A three-dimensional look-up table of N x N x N entries: entry (r, g, b) is the output colour for
// the input position (r, g, b) / (N - 1) of the domain. Mapping interpolates tetrahedrally in
// single precision. Registered as "ColourLut3dData" (264); see ColourLutData for the checks on
// reading.
//
// The entries are held in one vector in the order of table files, red varying fastest
// ((b * N + g) * N + r), so every level of the table has the same length by construction and the
// file reader hands its entries over without a copy.

#include "zentavo_objects/ColourLutData.h"

#include <vector>

class ColourLut3dData : public ColourLutData
{
public:
    static constexpr uint32_t staticTypeId() { return 264; }
    // The accepted edge lengths, as for table files.
    static constexpr uint32_t MinimumSize = 2;
    static constexpr uint32_t MaximumSize = 256;

    ColourLut3dData() = default;

    void read(InStream &in) override;
    // The header, then a vector block (tag 6) of N red levels, each a vector block of N green
    // levels, each a vector block of N entries of three floats; every vector starts with its
    // uint32 count.
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    uint64_t size() const override { return m_size; }
    // An empty table copies the input.
    void apply(const Rgbf &in, Rgbf &out) const override;
    void applyAll(const Rgbf *in, Rgbf *out, size_t count) const override;

    // Makes the table N x N x N black entries (N 0 empties it).
    void resize(uint32_t size);
    // Takes over entries in file order (red fastest); their count must be size³, else
    // nothing changes and false is returned.
    bool setEntries(uint32_t size, std::vector<Rgbf> entries);
    Rgbf &at(uint32_t red, uint32_t green, uint32_t blue) { return m_entries[index(red, green, blue)]; }
    const Rgbf &at(uint32_t red, uint32_t green, uint32_t blue) const { return m_entries[index(red, green, blue)]; }
    const std::vector<Rgbf> &entries() const { return m_entries; }

private:
    ColourLut3dData(const ColourLut3dData &) = default;

    uint64_t index(uint64_t red, uint64_t green, uint64_t blue) const { return (blue * m_size + green) * m_size + red; }

    uint32_t m_size = 0;
    std::vector<Rgbf> m_entries;
};
