/*
 * Streams, copies and applies a table whose channels are looked up independently. Reading and
 * writing let the base class handle its header first and then add the entries, so both must keep
 * that order.
 */
#include "zentavo_objects/ColourLut1dData.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

void ColourLut1dData::read(InStream &in)
{
    ColourLutData::read(in);
    table.clear();
    // One reader serves the whole table, as its choice of float format holds for the stream.
    EntryReader entries(in);
    Archive::readCountedBlock(
        in, Archive::TypeCode::Vector, MinimumEntryBytes, [&] { table.push_back(entries.read()); },
        [](uint32_t count) {
            // A count of 0 is the empty table that a default object writes.
            if (count != 0)
                checkSize(count, MinimumSize, MaximumSize, "A 1D look-up table");
        });
}

void ColourLut1dData::write(OutStream &out) const
{
    ColourLutData::write(out);
    Archive::writeCountedBlock(out, Archive::TypeCode::Vector, table,
                               [&](const Rgbf &entry) { writeEntry(out, entry); });
}

std::unique_ptr<Archive::ObjectBase> ColourLut1dData::clone() const
{
    std::unique_ptr<ColourLut1dData> copy(new ColourLut1dData(*this));
    // The copy leaves with the invalid id, not as a second object under the original's.
    copy->setId(Archive::INVALID_OBJECT);
    return copy;
}

void ColourLut1dData::apply(const Rgbf &in, Rgbf &out) const
{
    const uint64_t n = table.size();
    // Blending needs two neighbouring entries, which a shorter table lacks.
    if (n < MinimumSize) {
        out = in;
        return;
    }
    const Position red = position(in.red, domainMin.red, domainMax.red, n);
    const Position green = position(in.green, domainMin.green, domainMax.green, n);
    const Position blue = position(in.blue, domainMin.blue, domainMax.blue, n);
    // With 3 entries over the domain 0 to 1, an input of 0.75 lies at 1.5: index 1, fraction 0.5,
    // so half of entry 1 plus half of entry 2. The index must stay at or below n - 2 for index + 1
    // to exist.
    out.red = (1.0f - red.fraction) * table[red.index].red + red.fraction * table[red.index + 1].red;
    out.green = (1.0f - green.fraction) * table[green.index].green + green.fraction * table[green.index + 1].green;
    out.blue = (1.0f - blue.fraction) * table[blue.index].blue + blue.fraction * table[blue.index + 1].blue;
}
