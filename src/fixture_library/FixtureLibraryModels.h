#pragma once
// The library's item models (pack list, pack headers, fixture list, one content model per pack).
// Until the models are built this holds none of them: every call does nothing and
// packContentModel answers null. The library calls it at the points where the models follow its
// content, so the models plug in here without a change to the library. The library's thread only.

#include "fixture_library/FixturePack.h"
#include "fixture_library/FixturePackOrderStreamer.h"

class QAbstractItemModel;

class FixtureLibraryModels
{
public:
    // Rebuilds the pack list and its filter and the pack headers model.
    void refresh();
    void addPackContentModel(const FixturePack::Id &id);
    void removePackContentModel(const FixturePack::Id &id);
    void clearPackContentModels();
    // Deletes every content model and makes one per id of the order.
    void rebuildPackContentModels(const FixturePackIdVec &order);
    QAbstractItemModel *packContentModel(const FixturePack::Id &id) const;
};
