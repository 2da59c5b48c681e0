/*
 * Keeps pack headers, the ranked pack order and the preferences together and answers lookups from
 * them. Adding a pack stores its header and ranks it; removing one clears it from all three
 * containers. A forced order and a single preference are stored as given, so winningPackOf looks
 * up each ordered id instead of assuming it has a header. Packs must be added before
 * fixUpPackOrder or setPreferences is called, because both filter their input against the headers
 * present at that moment.
 */
#include "fixture_library/internals/FixtureLibraryData.h"

#include "fixture_library/FixturePackManager.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The sizes are compared first because the three-iterator is_permutation reads as many ids from b
// as a holds and would run past a shorter b. Repeats count, so {1, 1, 2} does not match {1, 2, 2}.
bool isPermutationOfIds(const FixturePackIdVec &a, const FixturePackIdVec &b)
{
    return a.size() == b.size() && std::is_permutation(a.begin(), a.end(), b.begin());
}

} // namespace

void FixtureLibraryData::clear()
{
    m_packs.clear();
    m_packOrder.clear();
    m_preferences.clear();
}

void FixtureLibraryData::addPack(const FixturePack::Id &id, const FixturePackHeader &header)
{
    // Taken before the assignment below, which creates the entry and would make every id look
    // held.
    const bool held = m_packs.count(id) != 0;
    m_packs[id] = header;
    if (!held || std::find(m_packOrder.begin(), m_packOrder.end(), id) == m_packOrder.end())
        m_packOrder.insert(m_packOrder.begin(), id);
}

void FixtureLibraryData::removePack(const FixturePack::Id &id)
{
    m_packs.erase(id);
    m_packOrder.erase(std::remove(m_packOrder.begin(), m_packOrder.end(), id), m_packOrder.end());
    // erase returns the iterator after the removed preference, so the loop never steps from an
    // invalid one.
    for (auto it = m_preferences.begin(); it != m_preferences.end();)
        it = it->second == id ? m_preferences.erase(it) : std::next(it);
}

const FixturePackHeader *FixtureLibraryData::findPack(const FixturePack::Id &id) const
{
    const auto it = m_packs.find(id);
    return it == m_packs.end() ? nullptr : &it->second;
}

bool FixtureLibraryData::isBuiltInPack(const FixturePack::Id &id) const
{
    const FixturePackHeader *header = findPack(id);
    return header && header->builtIn;
}

std::optional<quint8> FixtureLibraryData::bundleFormatOf(const FixturePack::Id &id) const
{
    const FixturePackHeader *header = findPack(id);
    return header ? std::optional<quint8>(header->bundleFormat) : std::nullopt;
}

std::optional<QString> FixtureLibraryData::bundleFileNameOf(const FixturePack::Id &id) const
{
    const FixturePackHeader *header = findPack(id);
    return header ? std::optional<QString>(header->bundleFileName) : std::nullopt;
}

std::optional<QString> FixtureLibraryData::packTitle(const FixturePack::Id &id) const
{
    const FixturePackHeader *header = findPack(id);
    if (!header)
        return std::nullopt;
    return header->name + QStringLiteral(": ") + header->firmwareVersion.toString(false) +
        QCoreApplication::translate("QObject", " Issue ",
                                    "The issue letter is used to differentiate different versions of the pack") +
        id.issueLetter();
}

FixturePackIdSet FixtureLibraryData::loadedPackIds() const
{
    FixturePackIdSet ids;
    // Map and set share the newest-first order, so each id belongs at the end and the hint keeps
    // the insertion cheap.
    for (const auto &entry : m_packs)
        ids.insert(ids.end(), entry.first);
    return ids;
}

FixturePackIdVec FixtureLibraryData::builtInPackIds() const
{
    FixturePackIdVec ids;
    for (const auto &[id, header] : m_packs) {
        if (header.builtIn)
            ids.push_back(id);
    }
    return ids;
}

FixturePackIdSet FixtureLibraryData::packsContainingFixture(const FixTemplateKey &key) const
{
    FixturePackIdSet ids;
    for (const auto &[id, header] : m_packs) {
        if (header.fixtures.count(key) != 0)
            ids.insert(ids.end(), id);
    }
    return ids;
}

std::set<quint8> FixtureLibraryData::issuesOf(const FixturePack::Id &id) const
{
    // The id asked about need not be loaded itself; with no pack of its release the set stays
    // empty.
    std::set<quint8> issues;
    for (const auto &entry : m_packs) {
        if (entry.first.isSameRelease(id))
            issues.insert(entry.first.issue);
    }
    return issues;
}

std::optional<FixturePack::Id> FixtureLibraryData::packIdAt(quint32 index) const
{
    return index < m_packOrder.size() ? std::optional<FixturePack::Id>(m_packOrder[index]) : std::nullopt;
}

std::optional<quint32> FixtureLibraryData::indexOfPack(const FixturePack::Id &id) const
{
    const auto it = std::find(m_packOrder.begin(), m_packOrder.end(), id);
    return it == m_packOrder.end() ? std::nullopt : std::optional<quint32>(quint32(it - m_packOrder.begin()));
}

bool FixtureLibraryData::movePacks(quint32 from, quint32 to, quint32 count)
{
    // A move of nothing succeeds before the range checks, whatever the positions.
    if (count == 0 || from == to)
        return true;
    // The size and the sum of from and count are 64-bit: in 32 bits, 1 + 0xFFFFFFFF would wrap to
    // 0 and pass the check.
    const quint64 size = m_packOrder.size();
    // The whole block must lie inside the order, whichever way it moves.
    if (from >= size || to >= size || quint64(from) + count > size)
        return false;
    const auto begin = m_packOrder.begin();
    if (from < to) {
        if (quint64(from) + count - 1 >= to)
            return false;
        // With A B C D E, from 1, to 3 and count 2, this gives A D B C E: the block ends at 3.
        std::rotate(begin + from, begin + from + count, begin + to + 1);
    } else {
        // With the same letters, from 3, to 1 and count 2, this gives A D E B C: the block starts
        // at 1.
        std::rotate(begin + to, begin + from, begin + from + count);
    }
    return true;
}

bool FixtureLibraryData::setPackOrder(const FixturePackIdVec &order, bool force)
{
    if (!force && !isPermutationOfIds(order, m_packOrder))
        return false;
    m_packOrder = order;
    return true;
}

bool FixtureLibraryData::orderMatchesPacks(const FixturePackIdVec &order) const
{
    // The set holds each loaded id once, so a permutation of it can neither miss, repeat nor add
    // an id.
    const FixturePackIdSet loaded = loadedPackIds();
    return isPermutationOfIds(order, FixturePackIdVec(loaded.begin(), loaded.end()));
}

void FixtureLibraryData::fixUpPackOrder(FixturePackIdVec order)
{
    const FixturePackIdSet loaded = loadedPackIds();
    // An order that already fits is kept as it is; an empty one skips the merge and takes the
    // fallback below.
    if (!order.empty() && !orderMatchesPacks(order)) {
        order.erase(std::remove_if(order.begin(), order.end(),
                                   [this](const FixturePack::Id &id) { return m_packs.count(id) == 0; }),
                    order.end());
        // With versions 3, 2 and 1 loaded and {1, 3} requested, 2 goes in front of 1 and the
        // result is {2, 1, 3}. An id with nothing older in the order goes to the end.
        for (const FixturePack::Id &id : loaded) {
            if (std::find(order.begin(), order.end(), id) != order.end())
                continue;
            const auto older =
                std::find_if(order.begin(), order.end(), [&id](const FixturePack::Id &placed) { return placed < id; });
            order.insert(older, id);
        }
    }
    // Repeated ids survive the merge, so {2, 2, 1} still fails here and is replaced as a whole.
    if (!orderMatchesPacks(order))
        order.assign(loaded.begin(), loaded.end());
    // Forced, because the result may hold ids that the current order lacks.
    setPackOrder(order, true);
}

std::optional<FixturePack::Id> FixtureLibraryData::winningPackOf(const FixTemplateKey &key) const
{
    // A valid preference decides at once; whether its pack is loaded or lists the key is not
    // checked here.
    const auto preferred = m_preferences.find(key);
    if (preferred != m_preferences.end() && FixturePackManager::isValidId(preferred->second))
        return preferred->second;
    for (const FixturePack::Id &id : m_packOrder) {
        const FixturePackHeader *header = findPack(id);
        if (header && header->fixtures.count(key) != 0)
            return id;
    }
    return std::nullopt;
}

void FixtureLibraryData::setPreference(const FixTemplateKey &key, const FixturePack::Id &id)
{
    m_preferences[key] = id;
}

void FixtureLibraryData::clearPreference(const FixTemplateKey &key)
{
    m_preferences.erase(key);
}

void FixtureLibraryData::setPreferences(FixturePackPreferences preferences)
{
    for (auto it = preferences.begin(); it != preferences.end();)
        it = m_packs.count(it->second) == 0 ? preferences.erase(it) : std::next(it);
    m_preferences = std::move(preferences);
}
