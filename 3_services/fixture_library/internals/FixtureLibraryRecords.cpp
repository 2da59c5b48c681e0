/*
 * Writes the library's records to an archive stream and reads them back. Each reader takes the
 * fields in the order its writer put them out, with the same nested blocks around ids, keys and
 * templates, so a change to one side needs the same change to the other. Lists carry their count
 * in front, and the reader passes it to checkCount before looping on it.
 */
#include "fixture_library/internals/FixtureLibraryRecords.h"

#include "fixture_library/FixturePackManager.h"

#include "zentavo_objects/ValueStreams.h"

namespace {

// The block that holds a header's fixture keys.
constexpr uint32_t FixtureKeyListCode = 9;

} // namespace

OutStream &operator<<(OutStream &out, const FixturePackHeader &header)
{
    writeValueBlock(out, header.id);
    // The version is written as the number held in the id, not from header.firmwareVersion; the
    // reader unpacks that number into the field. The cast turns a release type of -1 into 255.
    out << header.name << quint8(header.releaseType) << header.bundleFormat << header.bundleFileName << header.builtIn
        << header.id.firmwareVersion << header.creationOrganisation << header.author << header.creationDate
        << header.creationNote;
    out.beginType(FixtureKeyListCode, true);
    out << quint32(header.fixtures.size());
    for (const FixTemplateKey &key : header.fixtures)
        writeValueBlock(out, key);
    out.endType(FixtureKeyListCode);
    return out;
}

InStream &operator>>(InStream &in, FixturePackHeader &header)
{
    readValueBlock(in, header.id);
    quint8 releaseType = 0;
    quint32 version = 0;
    in >> header.name >> releaseType >> header.bundleFormat >> header.bundleFileName >> header.builtIn >> version >>
        header.creationOrganisation >> header.author >> header.creationDate >> header.creationNote;
    header.releaseType = releaseType;
    header.firmwareVersion = FixturePack::Id::unpackVersion(version);
    // Without this, a header that is read into again would keep its earlier keys beside the new
    // ones.
    header.fixtures.clear();
    in.beginType(FixtureKeyListCode);
    quint32 count = 0;
    in >> count;
    in.checkCount(count, 4);
    for (quint32 i = 0; i < count; ++i) {
        FixTemplateKey key;
        readValueBlock(in, key);
        header.fixtures.insert(key);
    }
    in.endType(FixtureKeyListCode);
    return in;
}

void writeCacheEntry(OutStream &out, const FixTemplateCache::Entry &entry)
{
    writeValueBlock(out, entry.winningPackId);
    // The reader always expects a template block, so an entry without a template gets a
    // default-built one written in its place.
    const FixtureTemplate blank;
    const FixtureTemplate &fixtureTemplate = entry.fixtureTemplate ? *entry.fixtureTemplate : blank;
    out.beginType(FixtureTemplate::staticTypeId(), true);
    fixtureTemplate.write(out);
    out.endType(FixtureTemplate::staticTypeId());
}

void readCacheEntry(InStream &in, FixTemplateCache::Entry &entry)
{
    readValueBlock(in, entry.winningPackId);
    // A template the entry already owns is read over in place, so its address does not change.
    if (!entry.fixtureTemplate)
        entry.fixtureTemplate = std::make_unique<FixtureTemplate>();
    in.beginType(FixtureTemplate::staticTypeId());
    entry.fixtureTemplate->read(in);
    in.endType(FixtureTemplate::staticTypeId());
    // A blank template written for an entry without one is not handed out.
    entry.loaded = FixturePackManager::isValidId(entry.winningPackId) ||
        entry.fixtureTemplate->key == FixTemplateCache::BuiltInKey;
}

OutStream &operator<<(OutStream &out, const ManuSourceRecord &record)
{
    out << record.manufacturerId << record.manufacturerName;
    writeValueBlock(out, record.key);
    writeValueBlock(out, record.packId);
    writeValueBlock(out, record.entry);
    return out;
}

InStream &operator>>(InStream &in, ManuSourceRecord &record)
{
    in >> record.manufacturerId >> record.manufacturerName;
    readValueBlock(in, record.key);
    readValueBlock(in, record.packId);
    readValueBlock(in, record.entry);
    return in;
}

OutStream &operator<<(OutStream &out, const ManufacturersCache &cache)
{
    out << quint32(cache.names().size());
    for (const auto &pair : cache.names().left)
        out << quint32(pair.first) << pair.second;
    return out;
}

InStream &operator>>(InStream &in, ManufacturersCache &cache)
{
    quint32 count = 0;
    in >> count;
    in.checkCount(count, 8);
    for (quint32 i = 0; i < count; ++i) {
        quint32 id = 0;
        QString name;
        in >> id >> name;
        // Pairs join what the cache already holds, as nothing is cleared first; on a clash the
        // pair already there stays.
        cache.add(id, name);
    }
    return in;
}
