#pragma once
// A one-dimensional look-up table: entry k is the output for the input position k / (N - 1) of
// the domain, each channel separately (the red output comes from the red components of the
// entries). Mapping interpolates linearly in single precision. Registered as "ColourLut1dData"
// (263); see ColourLutData for the checks on reading.

#include "zentavo_objects/ColourLutData.h"

#include <vector>

class ColourLut1dData : public ColourLutData
{
public:
    static constexpr uint32_t staticTypeId() { return 263; }
    // The accepted sizes, as for table files.
    static constexpr uint32_t MinimumSize = 2;
    static constexpr uint32_t MaximumSize = 65536;

    ColourLut1dData() = default;

    void read(InStream &in) override;
    // The header, then a vector block (tag 6): uint32 N and N entries of three floats. N is 0 for
    // the empty table of a default object, which reads back as the empty table.
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    uint64_t size() const override { return table.size(); }
    // A table of fewer than two entries copies the input.
    void apply(const Rgbf &in, Rgbf &out) const override;

    std::vector<Rgbf> table;

private:
    ColourLut1dData(const ColourLut1dData &) = default;
};
