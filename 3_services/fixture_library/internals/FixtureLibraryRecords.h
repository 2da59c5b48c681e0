#pragma once
// The archive forms of the library's store, written and read by the session archive object of
// the fixture library inside its own blocks (the key or id before each record is its business).
// Readers throw the stream's archive exception on a short or wrong stream, as every reader does.

#include "fixture_library/internals/FixTemplateCache.h"
#include "fixture_library/internals/FixturePackHeader.h"
#include "fixture_library/internals/ManufacturersCache.h"
#include "fixture_library/internals/ManusContainer.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

// One (manufacturer, source) pair of the manufacturers container, flat.
struct ManuSourceRecord
{
    ManuSourceRecord() = default;
    ManuSourceRecord(const ManusContainer::ManuEntry &manufacturer, const ManusContainer::SourceEntry &source)
        : manufacturerId(manufacturer.manufacturerId),
          manufacturerName(manufacturer.name),
          key(source.key),
          packId(source.packId),
          entry(source.entry)
    { }

    quint16 manufacturerId = 0;
    QString manufacturerName;
    FixTemplateKey key;
    FixturePack::Id packId;
    FixturePack::FixtureEntry entry;
};

// Block 151 with the id, the texts and flags, the version as the id's number, and block 9 with
// the count and a block 149 per fixture key. The release type reads back as its low byte.
OutStream &operator<<(OutStream &out, const FixturePackHeader &header);
InStream &operator>>(InStream &in, FixturePackHeader &header);

// Block 151 with the winning pack, block 101 with the template (a blank one for an entry whose
// template is absent). Reading fills the entry's own template, making one when it has none.
void writeCacheEntry(OutStream &out, const FixTemplateCache::Entry &entry);
void readCacheEntry(InStream &in, FixTemplateCache::Entry &entry);

OutStream &operator<<(OutStream &out, const ManuSourceRecord &record);
InStream &operator>>(InStream &in, ManuSourceRecord &record);

// The count, then (id, name) by ascending id; a pair repeating an id or a name is skipped.
OutStream &operator<<(OutStream &out, const ManufacturersCache &cache);
InStream &operator>>(InStream &in, ManufacturersCache &cache);
