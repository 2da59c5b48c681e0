/*
 * Asks the hardware layer for a root at each call and appends fixed names to it. User folders hang
 * off storageDirectory() and built-in ones off resourcesDirectory(), so changing a root function
 * moves every path built on it.
 */
#include "zentavo_session_data/StorageLocations.h"

#include "hardware/StoragePaths.h"
#include "hardware/UnitSeams.h"

#include <cstdio>
#include <unistd.h>

QString storageDirectory()
{
    return Hardware::userStoragePath();
}

QString dataDirectory()
{
    return Hardware::systemPartitionPath();
}

QString temporaryDirectory()
{
    return Hardware::storageRoots().path("/tmp");
}

QString resourcesDirectory()
{
    return Hardware::storageRoots().path("/usr/local/zentavo/resources");
}

QString projectsDirectory()
{
    return storageDirectory() + "/projects";
}

QString processorFirmwareDirectory()
{
    return storageDirectory() + "/firmware";
}

QString fixturePacksDirectory()
{
    return storageDirectory() + "/fixture_packs";
}

QString builtinFixturePacksDirectory()
{
    return resourcesDirectory() + "/builtin_fixture_packs";
}

QString dorskFirmwareDirectory()
{
    return resourcesDirectory() + "/dorsk_firmware";
}

QString notificationsSettingsFilePath()
{
    return dataDirectory() + "/notifications_settings.xml";
}

void syncToDisk()
{
    // sync() writes only what the kernel already holds, so bytes still in stdio buffers must be
    // flushed first.
    std::fflush(nullptr);
    ::sync();
}
