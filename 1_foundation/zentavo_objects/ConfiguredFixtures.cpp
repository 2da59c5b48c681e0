/*
 * Keeps two maps of fixture entries and, derived from them, a panel-to-fixture index, a count of
 * display fixtures and the highest and lowest frame rates. Changes to either map go through
 * `setEntry` and `removeEntry`, which keep the shared index in step; only the main map affects the
 * count and the rates. The rates are computed when asked for and dropped when the main map
 * changes. Reading fills the maps directly, then recounts the displays and rebuilds the index.
 */
#include "zentavo_objects/ConfiguredFixtures.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <algorithm>
#include <limits>

namespace {

// Streams from this version wrap each cache in an optional block.
constexpr uint16_t FirstOptionalCacheVersion = 404;
using Archive::minimumBytes;
using Archive::TypeBlock;

// A fixture id and an entry block: fixture class, panel id, the interface block (output, Dorsk
// index) and the frame-rate limit.
constexpr uint64_t MinimumFixtureEntryBytes =
    minimumBytes<quint32, TypeBlock, quint8, quint32, TypeBlock, qint32, quint8, double>();

void writeEntries(OutStream &out, const std::map<quint32, ConfiguredFixtures::Entry> &entries)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, entries, [&](const auto &entry) {
        out << entry.first;
        writeValueBlock(out, entry.second);
    });
}

void readEntries(InStream &in, std::map<quint32, ConfiguredFixtures::Entry> &entries)
{
    entries.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumFixtureEntryBytes, [&] {
        quint32 fixtureId = 0;
        in >> fixtureId;
        ConfiguredFixtures::Entry entry;
        readValueBlock(in, entry);
        // A fixture id that occurs twice in the stream keeps its last entry. The index isn't
        // touched here; `read` rebuilds it once both maps are filled.
        entries[fixtureId] = entry;
    });
}

void writeCache(OutStream &out, const std::optional<double> &cache)
{
    out.beginType(Archive::TypeCode::Optional, true);
    out << cache.has_value();
    if (cache)
        out << *cache;
    out.endType(Archive::TypeCode::Optional);
}

std::optional<double> readCache(InStream &in)
{
    // Both layouts hold the same presence flag and value; only the surrounding block depends on
    // the version. One flag decides the begin and the end, so they stay paired.
    const bool wrapped = in.version() >= FirstOptionalCacheVersion;
    if (wrapped)
        in.beginType(Archive::TypeCode::Optional);
    bool present = false;
    in >> present;
    std::optional<double> cache;
    if (present) {
        double value = 0.0;
        in >> value;
        cache = value;
    }
    if (wrapped)
        in.endType(Archive::TypeCode::Optional);
    return cache;
}

} // namespace

void ConfiguredFixtures::read(InStream &in)
{
    readBaseBlock(in);
    readEntries(in, m_fixtures);
    readEntries(in, m_secondaryFixtures);
    // The stored count must still be consumed, or the caches after it would be read from the wrong
    // position.
    quint32 storedCount = 0;
    in >> storedCount;
    m_maxFrameRateCache = readCache(in);
    m_minFrameRateCache = readCache(in);
    // The count is derived from the entries; writers that let it drift stored wrong values, so it
    // is counted again rather than taken from the stream.
    m_displayFixtureCount = quint32(std::count_if(m_fixtures.begin(), m_fixtures.end(), [](const auto &entry) {
        return isDisplayClass(entry.second.fixtureClass);
    }));
    rebuildIndex();
}

void ConfiguredFixtures::write(OutStream &out) const
{
    writeEntries(out, m_fixtures);
    writeEntries(out, m_secondaryFixtures);
    out << m_displayFixtureCount;
    writeCache(out, m_maxFrameRateCache);
    writeCache(out, m_minFrameRateCache);
}

std::unique_ptr<Archive::ObjectBase> ConfiguredFixtures::clone() const
{
    return copyWithoutId(*this);
}

void ConfiguredFixtures::setFixture(quint32 fixtureId, const Entry &entry)
{
    const auto found = m_fixtures.find(fixtureId);
    // Taken before `setEntry`, which overwrites the entry that `found` points to. Replacing class
    // 0 by class 1 takes a count of 3 to 2; replacing it by class 2 goes to 2 and back to 3.
    const bool wasDisplay = found != m_fixtures.end() && isDisplayClass(found->second.fixtureClass);
    setEntry(m_fixtures, fixtureId, entry);
    // A replaced entry may change class, so the count follows the old and the new class.
    if (wasDisplay && m_displayFixtureCount > 0)
        --m_displayFixtureCount;
    if (isDisplayClass(entry.fixtureClass))
        ++m_displayFixtureCount;
    frameRatesChanged();
}

void ConfiguredFixtures::setSecondaryFixture(quint32 fixtureId, const Entry &entry)
{
    // Secondary entries count neither as displays nor towards the frame rates, so only the index
    // needs updating.
    setEntry(m_secondaryFixtures, fixtureId, entry);
}

void ConfiguredFixtures::removeFixture(quint32 fixtureId)
{
    const auto found = m_fixtures.find(fixtureId);
    if (found == m_fixtures.end())
        return;
    // The class has to be read before `removeEntry` destroys the entry. The test against 0 keeps
    // the unsigned count from wrapping.
    if (isDisplayClass(found->second.fixtureClass) && m_displayFixtureCount > 0)
        --m_displayFixtureCount;
    removeEntry(m_fixtures, fixtureId);
    frameRatesChanged();
}

void ConfiguredFixtures::removeSecondaryFixture(quint32 fixtureId)
{
    removeEntry(m_secondaryFixtures, fixtureId);
}

quint32 ConfiguredFixtures::panelOfFixture(quint32 fixtureId) const
{
    // An entry in the main map decides even when its panel is `NoPanel`; the secondary map is then
    // not consulted.
    auto found = m_fixtures.find(fixtureId);
    if (found != m_fixtures.end())
        return found->second.panelId;
    found = m_secondaryFixtures.find(fixtureId);
    return found == m_secondaryFixtures.end() ? NoPanel : found->second.panelId;
}

quint32 ConfiguredFixtures::fixtureOfPanel(quint32 panelId) const
{
    const auto found = m_panelIndex.find(panelId);
    return found == m_panelIndex.end() ? NoFixture : found->second;
}

double ConfiguredFixtures::maxFrameRate() const
{
    // One pass fills both caches, so asking for the other limit afterwards needs no second scan.
    // They are mutable because this happens inside const calls.
    if (!m_maxFrameRateCache)
        computeFrameRates();
    return *m_maxFrameRateCache;
}

double ConfiguredFixtures::minFrameRate() const
{
    if (!m_minFrameRateCache)
        computeFrameRates();
    return *m_minFrameRateCache;
}

void ConfiguredFixtures::setEntry(std::map<quint32, Entry> &map, quint32 fixtureId, const Entry &entry)
{
    const auto found = map.find(fixtureId);
    if (found != map.end()) {
        // The old panel id is only known until the entry is overwritten, so it leaves the index
        // first. Moving fixture 5 from panel 10 to panel 11 erases 10 and then adds 11 with
        // fixture 5.
        unindex(found->second.panelId, fixtureId);
        found->second = entry;
    } else {
        map.emplace(fixtureId, entry);
    }
    // If another fixture already holds the panel in the index, the one set last takes its place.
    // `NoPanel` is never indexed, so looking it up yields `NoFixture`.
    if (entry.panelId != NoPanel)
        m_panelIndex[entry.panelId] = fixtureId;
}

void ConfiguredFixtures::removeEntry(std::map<quint32, Entry> &map, quint32 fixtureId)
{
    const auto found = map.find(fixtureId);
    if (found == map.end())
        return;
    // Must precede the erase, which invalidates `found`.
    unindex(found->second.panelId, fixtureId);
    map.erase(found);
}

void ConfiguredFixtures::unindex(quint32 panelId, quint32 fixtureId)
{
    const auto indexed = m_panelIndex.find(panelId);
    // The panel may meanwhile be indexed for another fixture. If 5 and then 6 were set to panel
    // 10, removing 5 must leave 10 pointing at 6.
    if (indexed != m_panelIndex.end() && indexed->second == fixtureId)
        m_panelIndex.erase(indexed);
}

void ConfiguredFixtures::rebuildIndex()
{
    m_panelIndex.clear();
    // `try_emplace` keeps the first claim on a panel, so main entries win over secondary ones and,
    // within a map, the lowest fixture id wins: if main fixtures 3 and 7 both name panel 10, it
    // maps to 3.
    for (const std::map<quint32, Entry> *map : {&m_fixtures, &m_secondaryFixtures})
        for (const auto &[fixtureId, entry] : *map)
            if (entry.panelId != NoPanel)
                m_panelIndex.try_emplace(entry.panelId, fixtureId);
}

void ConfiguredFixtures::computeFrameRates() const
{
    // Without this case the extreme starting values below would be returned as rates.
    if (m_fixtures.empty()) {
        m_maxFrameRateCache = 0.0;
        m_minFrameRateCache = 0.0;
        return;
    }
    // Each start lies at the far end of the range, so the first entry replaces both. Limits of 60
    // and 120 give a highest of 120 and a lowest of 60.
    double highest = std::numeric_limits<double>::lowest();
    double lowest = std::numeric_limits<double>::max();
    for (const auto &entry : m_fixtures) {
        highest = std::max(highest, entry.second.maxFrameRate);
        lowest = std::min(lowest, entry.second.maxFrameRate);
    }
    m_maxFrameRateCache = highest;
    m_minFrameRateCache = lowest;
}

void ConfiguredFixtures::frameRatesChanged()
{
    // Both limits depend on every entry: a change empties both caches.
    m_maxFrameRateCache.reset();
    m_minFrameRateCache.reset();
}

InStream &operator>>(InStream &in, ConfiguredFixtures::Entry &entry)
{
    // An unknown class, -1, is stored as 255 and stays 255 after reading; `isDisplayClass` rejects
    // both, so the display count is the same.
    quint8 fixtureClass = 0;
    in >> fixtureClass >> entry.panelId;
    entry.fixtureClass = fixtureClass;
    readValueBlock(in, entry.interface);
    in >> entry.maxFrameRate;
    return in;
}

OutStream &operator<<(OutStream &out, const ConfiguredFixtures::Entry &entry)
{
    out << quint8(entry.fixtureClass) << entry.panelId;
    writeValueBlock(out, entry.interface);
    return out << entry.maxFrameRate;
}
