/*
 * Writes and reads the fixture library record in its fixed stream form, and clones it. Both
 * directions go through the six members in the same order, and each container is a type element
 * holding a count and then its entries. Reading bounds each count by the smallest size an entry
 * can have before it loops. A change to the order, the codes or the nesting on one side has to be
 * made on the other too.
 */
#include "session_archive/SessionFixtureLibraryData.h"

#include "processor_comms/PacketElements.h"

#include "archive/TypeCodes.h"
#include "zentavo_objects/CopyWithoutId.h"

namespace {

using namespace PacketElements;

// The fewest bytes of one entry of each container, used to bound the counts read.
constexpr uint64_t ElementTagBytes = 2;
// These sums must stay lower limits: too small a value merely loosens the check, while too large a
// one would refuse valid objects. Adjust them when an entry's form changes.
constexpr uint64_t PackDataEntryBytes = PackIdElementBytes + ElementTagBytes + PackIdElementBytes;
constexpr uint64_t DetailEntryBytes = ElementTagBytes + 2 + MinStringBytes + KeyElementBytes + PackIdElementBytes;
constexpr uint64_t TemplateEntryBytes = KeyElementBytes + ElementTagBytes + PackIdElementBytes;

} // namespace

void SessionFixtureLibraryData::write(OutStream &out) const
{
    // The stream order is not the declaration order: packData is declared first but written third.
    writeKeyToPackMap(out, packPreferences);
    writePackIdList(out, packOrder);

    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(packData.size());
    for (const auto &[id, data] : packData) {
        writePackId(out, id);
        out.beginType(PackDataCode, true);
        out << data;
        out.endType(PackDataCode);
    }
    out.endType(Archive::TypeCode::Map);

    out.beginType(Archive::TypeCode::Vector, true);
    out << quint32(libraryIndex.size());
    for (const FixtureLibraryDetail &detail : libraryIndex) {
        out.beginType(LibraryDetailCode, true);
        out << detail;
        out.endType(LibraryDetailCode);
    }
    out.endType(Archive::TypeCode::Vector);

    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(templateCache.size());
    for (const auto &[key, entry] : templateCache) {
        writeKey(out, key);
        out.beginType(TemplateCacheCode, true);
        writeCacheEntry(out, entry);
        out.endType(TemplateCacheCode);
    }
    out.endType(Archive::TypeCode::Map);

    out.beginType(ManufacturersCacheCode, true);
    out << manufacturersCache;
    out.endType(ManufacturersCacheCode);
}

void SessionFixtureLibraryData::read(InStream &in)
{
    // Each member is replaced only when its turn comes. If the stream throws within libraryIndex,
    // for example, the preferences, order and pack data are already new while templateCache is
    // still the old one.
    packPreferences = readKeyToPackMap(in);
    packOrder = readPackIdList(in);

    packData.clear();
    in.beginType(Archive::TypeCode::Map);
    const quint32 dataCount = readElementCount(in, PackDataEntryBytes);
    for (quint32 i = 0; i < dataCount; ++i) {
        const FixturePack::Id id = readPackId(in);
        // A repeated id finds the entry made before and reads over it, so the map can end up with
        // fewer entries than the count announced.
        FixtureLibraryPackData &data = packData[id];
        in.beginType(PackDataCode);
        in >> data;
        in.endType(PackDataCode);
    }
    in.endType(Archive::TypeCode::Map);

    libraryIndex.clear();
    in.beginType(Archive::TypeCode::Vector);
    const quint32 detailCount = readElementCount(in, DetailEntryBytes);
    // Reserving is reasonable only after the count has been checked; a corrupt count could
    // otherwise ask for a huge allocation.
    libraryIndex.reserve(detailCount);
    for (quint32 i = 0; i < detailCount; ++i) {
        // The record is read in place at the end of the vector. Unlike in the maps, repeated
        // records all stay, in stream order.
        libraryIndex.emplace_back();
        in.beginType(LibraryDetailCode);
        in >> libraryIndex.back();
        in.endType(LibraryDetailCode);
    }
    in.endType(Archive::TypeCode::Vector);

    templateCache.clear();
    in.beginType(Archive::TypeCode::Map);
    const quint32 templateCount = readElementCount(in, TemplateEntryBytes);
    for (quint32 i = 0; i < templateCount; ++i) {
        const FixTemplateKey key = readKey(in);
        FixtureTemplateCache &entry = templateCache[key];
        in.beginType(TemplateCacheCode);
        readCacheEntry(in, entry);
        in.endType(TemplateCacheCode);
    }
    in.endType(Archive::TypeCode::Map);

    // Starts from a default record, so that nothing of the former cache can remain.
    manufacturersCache = ManufacturersCache();
    in.beginType(ManufacturersCacheCode);
    in >> manufacturersCache;
    in.endType(ManufacturersCacheCode);
}

std::unique_ptr<Archive::ObjectBase> SessionFixtureLibraryData::clone() const
{
    return copyWithoutId(*this);
}
