#pragma once
// A colour look-up table of the project: object 0 of the "colour_lut_data" array (16). The colour
// preset names it by id (ColourLut); the corrector list applies it last. Tables are replaced as a
// whole, never edited in place.
//
// This class is the empty table: size 0, its mapping copies the input, its clone makes no
// object. ColourLut1dData and ColourLut3dData hold entries. A table maps each input channel from
// its domain (domainMin to domainMax, clamped; NaN counts as domainMin) onto the entries. Tables
// read from a stream are checked: sizes within the text reader's limits, every level of a 3D table
// as long as the others, and domainMin below domainMax in every channel; anything else fails the
// read with std::runtime_error, so mapping never reads outside a table or divides by zero.
//
// Registered as "ColourLutData" (262). Not locked: readers use the committed object.

#include "zentavo_objects/ColourCorrector.h"
#include "zentavo_objects/Rgbf.h"

#include "archive/CountedBlock.h"
#include "archive/ObjectBase.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <memory>

class ColourLutData : public Archive::ObjectBase, public ColourCorrector
{
public:
    static constexpr uint32_t staticTypeId() { return 262; }
    // The project's table is object TableObjectId of the "colour_lut_data" array.
    static constexpr Archive::ArrayId TableArrayId = 16;
    static constexpr Archive::ObjectId TableObjectId = 0;

    // Where the table came from, as the look-up-table settings show it.
    enum class Source { None = 0, File = 1, Network = 2 };

    // Streams up to this version hold the table's floats in four bytes each (binary streams).
    static constexpr uint16_t LastSinglePrecisionVersion = 403;

    ColourLutData() = default;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    // The empty table has no copy.
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // Entries of a 1D table, the length of one edge of a 3D table, 0 for the empty table (which
    // counts everywhere as no table).
    virtual uint64_t size() const { return 0; }
    // The empty table copies the input.
    void apply(const Rgbf &in, Rgbf &out) const override { out = in; }

    // None for an empty table; File when it came from a named file, Network otherwise.
    Source source() const;

    QString fileName; // without directory; empty when the table came over the network
    QString title;
    Rgbf domainMin{0.0f, 0.0f, 0.0f};
    Rgbf domainMax{1.0f, 1.0f, 1.0f};

protected:
    ColourLutData(const ColourLutData &) = default;
    ColourLutData &operator=(const ColourLutData &) = default;

    // Where one channel falls in a table of `size` (at least 2) entries: the lower entry (0 to
    // size - 2) and the fraction (0 to 1) towards the next.
    struct Position
    {
        uint32_t index;
        float fraction;
    };
    static Position position(float x, float low, float high, uint64_t size);

    // Reads one entry as the stream stores it: four-byte floats in old binary streams (without
    // changing the precision of the stream's later values), the stream's own encoding otherwise.
    class EntryReader
    {
    public:
        explicit EntryReader(InStream &in);
        Rgbf read();

    private:
        float readFloat();
        InStream &m_in;
        bool m_singlePrecision;
    };
    static void writeEntry(OutStream &out, const Rgbf &entry);
    // The least an entry takes on any stream: three floats (four bytes each in old streams).
    static constexpr uint64_t MinimumEntryBytes = Archive::minimumBytes<float, float, float>();
    // Checks a table count against the limits; throws naming the table kind.
    static void checkSize(uint32_t count, uint32_t minimum, uint32_t maximum, const char *what);
    // Reads a table count and checks it against the limits.
    static uint32_t readCount(InStream &in, uint32_t minimum, uint32_t maximum, const char *what);
};

inline ColourLutData::Position ColourLutData::position(float x, float low, float high, uint64_t size)
{
    // Written as selects, without a branch, so that loops over many colours vectorise.
    // Below the domain, or NaN, is its low end.
    float clamped = x >= low ? x : low;
    clamped = clamped > high ? high : clamped;
    // The default domain of 0 to 1 gives the clamped value itself, exactly.
    const float t = (clamped - low) / (high - low);
    const float scaled = float(size - 1) * t;
    const int32_t lastIndex = int32_t(size - 2);
    // scaled is 0 or more and below 2^31: the conversion truncates to its floor.
    int32_t index = int32_t(scaled);
    index = index > lastIndex ? lastIndex : index;
    // (t - index / (size - 1)) * (size - 1), exact at both ends of a cell.
    float fraction = scaled - float(index);
    fraction = fraction > 1.0f ? 1.0f : fraction;
    fraction = fraction >= 0.0f ? fraction : 0.0f;
    return {uint32_t(index), fraction};
}
