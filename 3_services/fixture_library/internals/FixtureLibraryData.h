#pragma once
// The library's record of its loaded packs: a header per pack, the pack order that ranks them
// (position 0 highest) and the preferences that pin a panel type to one pack. It decides which
// pack wins each key. Reads no files and emits nothing; the library's thread only.

#include "fixture_library/FixturePackPreferenceStreamer.h"
#include "fixture_library/internals/FixturePackHeader.h"
#include "fixture_library/internals/FixturePackIdSet.h"

#include <optional>
#include <set>

class FixtureLibraryData
{
public:
    void clear();

    // Stores the header and puts the id at the top of the order; the header of an id already
    // held is replaced and the id keeps its place, so it never stands twice in the order.
    void addPack(const FixturePack::Id &id, const FixturePackHeader &header);
    // Removes the header, every place of the id in the order and every preference naming it.
    void removePack(const FixturePack::Id &id);

    const FixturePackHeader *findPack(const FixturePack::Id &id) const;
    bool isBuiltInPack(const FixturePack::Id &id) const;
    std::optional<quint8> bundleFormatOf(const FixturePack::Id &id) const;
    std::optional<QString> bundleFileNameOf(const FixturePack::Id &id) const;
    // "<name>: <version> Issue <letter>".
    std::optional<QString> packTitle(const FixturePack::Id &id) const;
    FixturePackIdSet loadedPackIds() const;
    FixturePackIdVec builtInPackIds() const;
    FixturePackIdSet packsContainingFixture(const FixTemplateKey &key) const;
    // The issues of the loaded packs of the same release (uuid and version) as the id.
    std::set<quint8> issuesOf(const FixturePack::Id &id) const;

    const FixturePackIdVec &packOrder() const { return m_packOrder; }
    std::optional<FixturePack::Id> packIdAt(quint32 index) const;
    std::optional<quint32> indexOfPack(const FixturePack::Id &id) const;
    // Moves the block of count ids at from so that it lands at to (its last id at to when moving
    // towards the end, its first id when towards the front). False, with the order unchanged, for
    // a block that does not lie inside the order or a target inside the block.
    bool movePacks(quint32 from, quint32 to, quint32 count);
    // Replaces the order; without force only by a permutation of the current one.
    bool setPackOrder(const FixturePackIdVec &order, bool force);
    // The order names each loaded pack exactly once.
    bool orderMatchesPacks(const FixturePackIdVec &order) const;
    // Drops unloaded ids from the requested order, places each missing loaded pack just above
    // the first pack older than it, falls back to all packs newest first, and makes it the order.
    void fixUpPackOrder(FixturePackIdVec order);

    // A valid preferred id, else the first pack of the order that lists the key; an ordered id
    // without a header is passed over.
    std::optional<FixturePack::Id> winningPackOf(const FixTemplateKey &key) const;

    const FixturePackPreferences &preferences() const { return m_preferences; }
    void setPreference(const FixTemplateKey &key, const FixturePack::Id &id);
    void clearPreference(const FixTemplateKey &key);
    // Keeps the preferences that name a loaded pack, replacing all earlier ones.
    void setPreferences(FixturePackPreferences preferences);

    const NewestFirstPackMap<FixturePackHeader> &packs() const { return m_packs; }

private:
    NewestFirstPackMap<FixturePackHeader> m_packs;
    FixturePackIdVec m_packOrder;
    FixturePackPreferences m_preferences;
};
