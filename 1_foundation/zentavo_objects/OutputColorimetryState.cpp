/*
 * Keeps a luminance per template index and streams it together with the smallest non-zero and the
 * largest of those values. The setters drop both cached limits when the map changes, updateLimits
 * fills them again, and the two fixture getters use the cached limit or else derive it from the
 * map. A read takes the limits from the stream rather than working them out.
 */
#include "zentavo_objects/OutputColorimetryState.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

void readOptionalWord(InStream &in, std::optional<quint16> &word)
{
    in.beginType(Archive::TypeCode::Optional);
    bool present = false;
    in >> present;
    // Clears the old value first, so that a false flag leaves the word empty rather than stale.
    word.reset();
    if (present) {
        quint16 value = 0;
        in >> value;
        word = value;
    }
    in.endType(Archive::TypeCode::Optional);
}

void writeOptionalWord(OutStream &out, const std::optional<quint16> &word)
{
    out.beginType(Archive::TypeCode::Optional, true);
    // The flag goes out before the value, because readOptionalWord decides by it whether a value
    // follows.
    out << word.has_value();
    if (word)
        out << *word;
    out.endType(Archive::TypeCode::Optional);
}

} // namespace

void OutputColorimetryState::read(InStream &in)
{
    m_luminances.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, Archive::minimumBytes<quint32, quint16>(), [&] {
        quint32 index = 0;
        quint16 luminance = 0;
        in >> index >> luminance;
        // An index that occurs twice keeps the later value.
        m_luminances[index] = luminance;
    });
    readOptionalWord(in, m_lowest);
    readOptionalWord(in, m_highest);
}

void OutputColorimetryState::write(OutStream &out) const
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, m_luminances,
                               [&](const auto &entry) { out << entry.first << entry.second; });
    writeOptionalWord(out, m_lowest);
    writeOptionalWord(out, m_highest);
}

std::unique_ptr<Archive::ObjectBase> OutputColorimetryState::clone() const
{
    return copyWithoutId(*this);
}

std::optional<quint16> OutputColorimetryState::luminanceFor(quint32 templateIndex) const
{
    const auto entry = m_luminances.find(templateIndex);
    if (entry == m_luminances.end())
        return std::nullopt;
    return entry->second;
}

void OutputColorimetryState::setLuminance(quint32 templateIndex, quint16 luminanceNits)
{
    if (templateIndex == NoTemplateIndex)
        return;
    m_luminances[templateIndex] = luminanceNits;
    // The replaced value may itself have been a limit, so neither cached limit can be kept.
    m_lowest.reset();
    m_highest.reset();
}

void OutputColorimetryState::removeTemplate(quint32 templateIndex)
{
    // An unknown index leaves the map as it was, so the cached limits still hold.
    if (m_luminances.erase(templateIndex) == 0)
        return;
    m_lowest.reset();
    m_highest.reset();
}

OutputColorimetryState::Limits OutputColorimetryState::computeLimits() const
{
    // 65535 doubles as the mark for no lowest value found: luminances 0, 800 and 1500 give 800 and
    // 1500, while 0 and 65535 alone give no limits.
    quint16 lowest = 65535;
    quint16 highest = 0;
    for (const auto &entry : m_luminances) {
        if (entry.second != 0 && entry.second <= lowest)
            lowest = entry.second;
        if (entry.second > highest)
            highest = entry.second;
    }
    // No value from 1 to 65534: no limits.
    if (lowest == 65535)
        return {};
    return {lowest, highest};
}

void OutputColorimetryState::updateLimits()
{
    const Limits limits = computeLimits();
    m_lowest = limits.lowest;
    m_highest = limits.highest;
}

quint16 OutputColorimetryState::lowestFixtureLuminance() const
{
    if (m_lowest)
        return *m_lowest;
    return computeLimits().lowest.value_or(UnknownLuminance);
}

quint16 OutputColorimetryState::highestFixtureLuminance() const
{
    if (m_highest)
        return *m_highest;
    return computeLimits().highest.value_or(UnknownLuminance);
}
