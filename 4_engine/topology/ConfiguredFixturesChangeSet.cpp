/*
 * Compares two fixture maps in one forward pass and sorts the ids into added, removed and changed.
 */
#include "topology/ConfiguredFixturesChangeSet.h"

namespace {

bool differs(const ConfiguredFixtures::Entry &a, const ConfiguredFixtures::Entry &b)
{
    return a.fixtureClass != b.fixtureClass || a.panelId != b.panelId || a.interface.output != b.interface.output ||
        a.interface.dorskIndex != b.interface.dorskIndex;
}

} // namespace

ConfiguredFixturesChangeSet ConfiguredFixturesChangeSet::between(const std::map<quint32, Entry> &before,
                                                                 const std::map<quint32, Entry> &after)
{
    ConfiguredFixturesChangeSet changes;
    auto old = before.begin();
    auto now = after.begin();
    while (old != before.end() || now != after.end()) {
        // Both maps ascend, so the smaller key exists on one side only. From {1, 3} to {3, 4}, id
        // 1 is removed, 3 is compared and 4 is added. The end checks come first because an end
        // iterator must not be dereferenced.
        if (now == after.end() || (old != before.end() && old->first < now->first)) {
            changes.removed.emplace(old->first, old->second);
            ++old;
        } else if (old == before.end() || now->first < old->first) {
            changes.added.emplace(now->first, now->second);
            ++now;
        } else {
            if (differs(old->second, now->second))
                changes.changed.emplace(now->first, std::make_pair(old->second, now->second));
            ++old;
            ++now;
        }
    }
    return changes;
}
