#pragma once
// The manufacturers of the loaded packs, in the order they were first met (a row each), each
// with its name and its sources: one per (panel type, pack listing it), with that pack's
// fixture-list entry. Sources are kept by key, then by the pack's position in the library's pack
// order (a pack outside the order last); of two sources with one key and one position the first
// stays. The positions come from a function the library sets; after every change of its pack
// order it calls reorderSources, so that the sources always stand in the current order.
// The library's thread only.

#include "fixture_library/FixturePack.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class ManufacturersCache;

class ManusContainer
{
public:
    // The position of a pack in the pack order, NotInOrder when it is not there.
    using PackPosition = std::function<quint32(const FixturePack::Id &)>;
    static constexpr quint32 NotInOrder = 0xFFFFFFFF;
    static constexpr quint32 NoRow = 0xFFFFFFFF;

    struct SourceEntry
    {
        FixTemplateKey key;
        FixturePack::Id packId;
        FixturePack::FixtureEntry entry;
    };

    struct ManuEntry
    {
        quint16 manufacturerId = 0;
        QString name;
        std::vector<SourceEntry> sources; // by key, then pack position
    };

    ManusContainer();

    void setPackPositions(PackPosition positions);
    // Sorts every manufacturer's sources again after the pack order changed.
    void reorderSources();

    void clear() { m_manufacturers.clear(); }
    quint64 count() const { return m_manufacturers.size(); }
    quint32 rowOf(quint16 manufacturerId) const;
    // The name, unless it is an unknown text.
    std::optional<QString> nameOf(quint16 manufacturerId) const;
    const ManuEntry *find(quint16 manufacturerId) const;
    const std::vector<ManuEntry> &manufacturers() const { return m_manufacturers; }

    void addPackFixtures(const FixturePack &pack, const ManufacturersCache &cache);
    // False when the pack does not list the key.
    bool addPackFixture(const FixturePack &pack, const FixTemplateKey &key, const ManufacturersCache &cache);
    void addFixture(const FixturePack &pack, const FixturePack::FixtureEntry &fixture, const ManufacturersCache &cache);
    // Adds the manufacturer, or its sources to the manufacturer of its id (an equal source stays).
    void addManufacturer(const ManusContainer::ManuEntry &manufacturer);

    // Remove the sources named, then every manufacturer left without sources.
    void removeSource(const FixTemplateKey &key, const FixturePack::Id &packId);
    void removePackSources(const FixturePack::Id &packId);

private:
    bool sourceBefore(const SourceEntry &a, const SourceEntry &b) const;
    void removeEmptyManufacturers();
    void insertSource(std::vector<SourceEntry> &sources, SourceEntry source);

    PackPosition m_packPosition;
    std::vector<ManuEntry> m_manufacturers;
};
