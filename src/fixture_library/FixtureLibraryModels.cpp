/*
 * Keeps no item models: calls that add, remove or rebuild them have no effect, and callers of
 * packContentModel must cope with null for every pack.
 */
#include "fixture_library/FixtureLibraryModels.h"

void FixtureLibraryModels::refresh() { }

void FixtureLibraryModels::addPackContentModel(const FixturePack::Id &) { }

void FixtureLibraryModels::removePackContentModel(const FixturePack::Id &) { }

void FixtureLibraryModels::clearPackContentModels() { }

void FixtureLibraryModels::rebuildPackContentModels(const FixturePackIdVec &) { }

QAbstractItemModel *FixtureLibraryModels::packContentModel(const FixturePack::Id &) const
{
    return nullptr;
}
