#pragma once
// The difference between two fixture maps of ConfiguredFixtures, built after each commit of that
// object: fixtures added (with their current entry), removed (with their previous entry) and
// changed (previous and current entry), each keyed by fixture id in ascending order. An entry
// counts as changed when its template class, panel id, port or sub-port differs; the frame rate
// is not compared.

#include "zentavo_objects/ConfiguredFixtures.h"

#include <QtGlobal>

#include <map>
#include <utility>

struct ConfiguredFixturesChangeSet
{
    using Entry = ConfiguredFixtures::Entry;

    std::map<quint32, Entry> added;
    std::map<quint32, Entry> removed;
    std::map<quint32, std::pair<Entry, Entry>> changed;

    bool isEmpty() const { return added.empty() && removed.empty() && changed.empty(); }

    static ConfiguredFixturesChangeSet between(const std::map<quint32, Entry> &before,
                                               const std::map<quint32, Entry> &after);
};
