/*
 * Groups the fixtures of packs by manufacturer and keeps each manufacturer's sources sorted by key
 * and pack position. Adding a fixture finds or creates the manufacturer's row, settles its name,
 * then inserts the source by binary search. That search relies on the sources being sorted under
 * the current positions, so reorderSources has to run after a change of the pack order and before
 * the next insertion. Removing sources also drops rows left empty, which shifts the rows behind
 * them.
 */
#include "fixture_library/internals/ManusContainer.h"

#include "fixture_library/internals/ManufacturersCache.h"

#include <algorithm>

namespace {

// The match is case-sensitive and may lie anywhere in the text: "Unknown 12" counts as unknown,
// while "unknown" and an empty name do not.
bool isUnknownManufacturerName(const QString &name)
{
    return name.contains(QLatin1String("Unknown"));
}

} // namespace

// Calling an empty std::function throws, so a callable stands here from the start;
// setPackPositions keeps to the same rule when it is given an empty one.
ManusContainer::ManusContainer() : m_packPosition([](const FixturePack::Id &) { return NotInOrder; }) { }

void ManusContainer::setPackPositions(PackPosition positions)
{
    m_packPosition = positions ? std::move(positions) : [](const FixturePack::Id &) { return NotInOrder; };
    reorderSources();
}

void ManusContainer::reorderSources()
{
    for (ManuEntry &manufacturer : m_manufacturers) {
        // A stable sort leaves sources that share key and position, such as those of packs outside
        // the order, in their earlier sequence.
        std::stable_sort(manufacturer.sources.begin(), manufacturer.sources.end(),
                         [this](const SourceEntry &a, const SourceEntry &b) { return sourceBefore(a, b); });
    }
}

bool ManusContainer::sourceBefore(const SourceEntry &a, const SourceEntry &b) const
{
    if (a.key != b.key)
        return a.key < b.key;
    // Positions are asked for during the comparison and not stored, so the function must give
    // steady answers while a sort or search runs.
    return m_packPosition(a.packId) < m_packPosition(b.packId);
}

quint32 ManusContainer::rowOf(quint16 manufacturerId) const
{
    for (std::size_t row = 0; row < m_manufacturers.size(); ++row) {
        if (m_manufacturers[row].manufacturerId == manufacturerId)
            return quint32(row);
    }
    return NoRow;
}

const ManusContainer::ManuEntry *ManusContainer::find(quint16 manufacturerId) const
{
    const quint32 row = rowOf(manufacturerId);
    // The pointer refers into the vector and lasts only until manufacturers are next added or
    // removed.
    return row == NoRow ? nullptr : &m_manufacturers[row];
}

std::optional<QString> ManusContainer::nameOf(quint16 manufacturerId) const
{
    const ManuEntry *manufacturer = find(manufacturerId);
    if (!manufacturer || isUnknownManufacturerName(manufacturer->name))
        return std::nullopt;
    return manufacturer->name;
}

void ManusContainer::addPackFixtures(const FixturePack &pack, const ManufacturersCache &cache)
{
    for (const auto &fixture : pack.fixtures)
        addFixture(pack, fixture.second, cache);
}

bool ManusContainer::addPackFixture(const FixturePack &pack, const FixTemplateKey &key, const ManufacturersCache &cache)
{
    const auto it = pack.fixtures.find(key);
    if (it == pack.fixtures.end())
        return false;
    addFixture(pack, it->second, cache);
    return true;
}

void ManusContainer::addFixture(const FixturePack &pack, const FixturePack::FixtureEntry &fixture,
                                const ManufacturersCache &cache)
{
    const quint16 manufacturerId = fixture.key.manufacturerId;
    const QString packName = pack.manufacturerName(manufacturerId);
    const bool packNameKnown = !isUnknownManufacturerName(packName);
    quint32 row = rowOf(manufacturerId);
    if (row == NoRow) {
        ManuEntry manufacturer;
        manufacturer.manufacturerId = manufacturerId;
        manufacturer.name = packName;
        if (!packNameKnown) {
            // The table is asked only for a new row whose pack gives no known name; if it has none
            // either, the pack's unknown text stays.
            if (const std::optional<QString> known = cache.nameOf(manufacturerId))
                manufacturer.name = *known;
        }
        m_manufacturers.push_back(std::move(manufacturer));
        row = quint32(m_manufacturers.size() - 1);
    } else if (packNameKnown && isUnknownManufacturerName(m_manufacturers[row].name)) {
        // A later pack can replace an unknown name, but a known name is kept even if that pack
        // spells it differently.
        m_manufacturers[row].name = packName;
    }

    insertSource(m_manufacturers[row].sources, SourceEntry{fixture.key, pack.id, fixture});
}

void ManusContainer::addManufacturer(const ManuEntry &manufacturer)
{
    quint32 row = rowOf(manufacturer.manufacturerId);
    if (row == NoRow) {
        m_manufacturers.push_back(ManuEntry{manufacturer.manufacturerId, manufacturer.name, {}});
        row = quint32(m_manufacturers.size() - 1);
    }
    for (const SourceEntry &source : manufacturer.sources)
        insertSource(m_manufacturers[row].sources, source);
    // A manufacturer passed in without sources has just been given a row, which is taken out again
    // here.
    removeEmptyManufacturers();
}

void ManusContainer::insertSource(std::vector<SourceEntry> &sources, SourceEntry source)
{
    const auto place =
        std::lower_bound(sources.begin(), sources.end(), source,
                         [this](const SourceEntry &a, const SourceEntry &b) { return sourceBefore(a, b); });
    // lower_bound gives the first source that does not sort before the new one; if the new one
    // does not sort before it either, the two are equal. Two packs outside the order share one
    // position, so for the same key only the first is held.
    if (place != sources.end() && !sourceBefore(source, *place))
        return; // an equal source stays
    sources.insert(place, std::move(source));
}

void ManusContainer::removeSource(const FixTemplateKey &key, const FixturePack::Id &packId)
{
    for (ManuEntry &manufacturer : m_manufacturers) {
        auto &sources = manufacturer.sources;
        sources.erase(std::remove_if(sources.begin(), sources.end(),
                                     [&](const SourceEntry &s) { return s.key == key && s.packId == packId; }),
                      sources.end());
    }
    removeEmptyManufacturers();
}

void ManusContainer::removePackSources(const FixturePack::Id &packId)
{
    for (ManuEntry &manufacturer : m_manufacturers) {
        auto &sources = manufacturer.sources;
        sources.erase(
            std::remove_if(sources.begin(), sources.end(), [&](const SourceEntry &s) { return s.packId == packId; }),
            sources.end());
    }
    removeEmptyManufacturers();
}

void ManusContainer::removeEmptyManufacturers()
{
    m_manufacturers.erase(std::remove_if(m_manufacturers.begin(), m_manufacturers.end(),
                                         [](const ManuEntry &m) { return m.sources.empty(); }),
                          m_manufacturers.end());
}
