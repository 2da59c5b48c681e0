#pragma once
// The changes the application object derives from a commit and hands on unchanged: the panels
// added to, changed in and removed from the panel array, and the fixtures and panels that joined
// or left the configured set of ConfiguredFixtures. Plain values; main thread.

#include "archive/ArchiveTypes.h"

#include <set>

struct PanelChanges
{
    std::set<Archive::ObjectId> added;
    std::set<Archive::ObjectId> changed;
    std::set<Archive::ObjectId> removed;
};

struct ConfiguredFixtureChanges
{
    std::set<Archive::ObjectId> fixturesAdded;
    std::set<Archive::ObjectId> fixturesRemoved;
    std::set<Archive::ObjectId> panelsAdded;
    std::set<Archive::ObjectId> panelsRemoved;
};
