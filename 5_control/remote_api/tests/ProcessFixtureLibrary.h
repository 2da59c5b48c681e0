#pragma once
// The fixture library of a test program: one for the process, made and registered on first use,
// since its registration cannot be repeated. Its folders are an empty temporary folder; tests
// insert the templates they need into its cache. Beside it, the open project database the panel
// tests start from.
//
// Main thread.

#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/FixtureLibrary.h"

#include "archive/Archive.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QTemporaryDir>
#include <QUuid>

namespace remote_test {

inline DiskFixtureLibrary &processFixtureLibrary()
{
    static QTemporaryDir folder;
    static DiskFixtureLibrary *made = [] {
        auto *library = new DiskFixtureLibrary(folder.path(), folder.path(), 2, [] {});
        FixtureLibrary::setInstance(library);
        return library;
    }();
    return *made;
}

// A current, open project database of that name with the misc, panel and misc state arrays, empty.
inline Archive::DatabaseId createPanelProjectDatabase(const QString &name)
{
    Archive::DatabaseSettings settings;
    settings.name = name;
    settings.streamVersion = ProjectStreamVersion;
    const Archive::DatabaseId id =
        Archive::createDatabase(settings,
                                {{MISC_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc"), 32},
                                 {PANEL_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("panels"), 2048},
                                 {MISC_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("state"), 32},
                                 {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
    Archive::setCurrentDatabaseId(id);
    Archive::setDatabaseUuid(QUuid::createUuid(), id);
    return id;
}

} // namespace remote_test
