#pragma once
// The session archive's record of the unit's fixture library (type 1000, tag name
// "SessionFixtureLibraryData"): the one object of array 1, rewritten by the engine's fixture
// library service after every change of the library and replicated to the connected client.
//
// Stream form, in this order:
//   map element (8)      packPreferences: per entry a key element (149), a pack id element (151)
//   vector element (6)   packOrder: pack id elements (151)
//   map element (8)      packData: per entry a pack id element (151), element 1001 with the header
//   vector element (6)   libraryIndex: per entry element 1013 with the record
//   map element (8)      templateCache: per entry a key element (149), element 1014 with the entry
//   element 1015         manufacturersCache
// A repeated key keeps the value read last. Every count is checked against the bytes left, so an
// announced count that cannot fit refuses the object (the stream throws).
//
// The main thread, as every archive object.

#include "fixture_library/internals/FixtureLibraryRecords.h"

#include "archive/ObjectBase.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/FixturePackId.h"

#include <map>
#include <vector>

// The library's value records under the names the session archive gives them: the data of one
// pack (its header), one entry of the library index and one entry of the template cache.
using FixtureLibraryPackData = FixturePackHeader;
using FixtureLibraryDetail = ManuSourceRecord;
using FixtureTemplateCache = FixTemplateCache::Entry;

class SessionFixtureLibraryData : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 1000; }
    // The element codes around the contained records.
    static constexpr uint32_t PackDataCode = 1001;
    static constexpr uint32_t LibraryDetailCode = 1013;
    static constexpr uint32_t TemplateCacheCode = 1014;
    static constexpr uint32_t ManufacturersCacheCode = 1015;

    SessionFixtureLibraryData() = default;
    SessionFixtureLibraryData(const SessionFixtureLibraryData &) = default;
    SessionFixtureLibraryData &operator=(const SessionFixtureLibraryData &) = default;

    // Replaces every member; on a failure the members read so far stay.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    // A copy of all six members, without the object id.
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    std::map<FixturePack::Id, FixtureLibraryPackData> packData;
    std::map<FixTemplateKey, FixturePack::Id> packPreferences;
    std::vector<FixturePack::Id> packOrder;
    std::vector<FixtureLibraryDetail> libraryIndex;
    std::map<FixTemplateKey, FixtureTemplateCache> templateCache;
    ManufacturersCache manufacturersCache;
};
