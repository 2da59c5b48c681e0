/*
 * Supplies what the table classes share: the header of names and domain, the format of an entry
 * and the size checks. A derived read or write calls the one here first, then handles its own
 * entries with EntryReader or writeEntry. A bad domain or size ends the read with
 * std::runtime_error.
 */
#include "zentavo_objects/ColourLutData.h"

#include "archive/BinaryInStream.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

bool isBelow(float low, float high)
{
    // An infinite bound could pass the comparison alone, so both are tested. Equal bounds fail
    // too, since they leave a domain of no width.
    return std::isfinite(low) && std::isfinite(high) && low < high;
}

} // namespace

void ColourLutData::read(InStream &in)
{
    in >> fileName >> title;
    EntryReader entries(in);
    domainMin = entries.read();
    domainMax = entries.read();
    if (!isBelow(domainMin.red, domainMax.red) || !isBelow(domainMin.green, domainMax.green) ||
        !isBelow(domainMin.blue, domainMax.blue))
        throw std::runtime_error("Look-up table domain minimum is not below its maximum");
}

void ColourLutData::write(OutStream &out) const
{
    out << fileName << title;
    writeEntry(out, domainMin);
    writeEntry(out, domainMax);
}

std::unique_ptr<Archive::ObjectBase> ColourLutData::clone() const
{
    // The base has no table to copy; the derived classes override this.
    return nullptr;
}

ColourLutData::Source ColourLutData::source() const
{
    // Tested before the name, so an empty table counts as None even if it has a file name.
    if (size() == 0)
        return Source::None;
    return fileName.isEmpty() ? Source::Network : Source::File;
}

// Decided once per reader. Both conditions must hold: a stream that is not binary uses the plain
// float path at any version.
ColourLutData::EntryReader::EntryReader(InStream &in)
    : m_in(in), m_singlePrecision(in.version() <= LastSinglePrecisionVersion && dynamic_cast<BinaryInStream *>(&in))
{ }

Rgbf ColourLutData::EntryReader::read()
{
    Rgbf entry;
    entry.red = readFloat();
    entry.green = readFloat();
    entry.blue = readFloat();
    return entry;
}

float ColourLutData::EntryReader::readFloat()
{
    if (!m_singlePrecision) {
        float value = 0.0f;
        m_in >> value;
        return value;
    }
    // The big-endian IEEE single of old binary streams, read as its bits.
    quint32 bits = 0;
    // Read as an integer so that the stream settles the byte order; the copy then keeps the bits,
    // 0x3F800000 becoming 1.0.
    m_in >> bits;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void ColourLutData::writeEntry(OutStream &out, const Rgbf &entry)
{
    out << entry.red << entry.green << entry.blue;
}

void ColourLutData::checkSize(uint32_t count, uint32_t minimum, uint32_t maximum, const char *what)
{
    // Both limits are themselves accepted: for 2 to 256, 2 and 256 pass, 1 and 257 throw.
    if (count < minimum || count > maximum)
        throw std::runtime_error(std::string(what) + " of " + std::to_string(count) + " entries is outside " +
                                 std::to_string(minimum) + " to " + std::to_string(maximum));
}

uint32_t ColourLutData::readCount(InStream &in, uint32_t minimum, uint32_t maximum, const char *what)
{
    quint32 count = 0;
    in >> count;
    // Checked before it is returned, so a caller never sees a count out of range.
    checkSize(count, minimum, maximum, what);
    return count;
}
