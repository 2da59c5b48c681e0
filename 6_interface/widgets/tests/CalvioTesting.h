#pragma once
// What the Calvio model and panel tests share: a database of their own with the profile array,
// and fixture types put straight into a library's template cache.

#include "archive/Archive.h"
#include "archive/DatabaseSettings.h"
#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/internals/FixTemplateCache.h"
#include "zentavo_objects/CachedProfile.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"

#include <memory>
#include <vector>

namespace calvio_testing {

// A new database with only the array "calvio_profiles", made current; the caller destroys it.
inline Archive::DatabaseId createProfileDatabase(const QString &name)
{
    ZentavoObjects::registerTypes();
    Archive::DatabaseSettings settings;
    settings.name = name;
    settings.streamVersion = ProjectStreamVersion;
    const Archive::DatabaseId id =
        Archive::createDatabase(settings,
                                {{Calvio::CachedProfilesArrayId, 0x3FFFFFFFu, QStringLiteral("calvio_profiles"),
                                  Calvio::CachedProfilesArrayCapacity},
                                 {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
    Archive::setCurrentDatabaseId(id);
    return id;
}

// A loaded panel type of the key with the name and operating modes in the library's cache.
inline void addFixtureType(DiskFixtureLibrary &library, const FixTemplateKey &key, const QString &name,
                           std::vector<OperatingModeEntry> modes = {})
{
    FixTemplateCache::Entry entry;
    entry.fixtureTemplate = std::make_unique<FixtureTemplate>();
    entry.fixtureTemplate->fixtureClass = FixtureClass::Fixture;
    entry.fixtureTemplate->key = key;
    entry.fixtureTemplate->name = name;
    entry.fixtureTemplate->operatingModes = std::move(modes);
    entry.loaded = true;
    library.insertFixtureCacheEntry(key, entry);
}

} // namespace calvio_testing
