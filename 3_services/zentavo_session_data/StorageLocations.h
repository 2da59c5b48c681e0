#pragma once
// The one place that names the unit's storage roots and the fixed folders composed from them:
// the user storage ("/mnt": projects, packs, firmware, live controls, profiles, working folders),
// the data partition ("/data": settings files and crash dumps), the temporary folder and the
// read-only install tree. Every accessor returns a new absolute path without a trailing
// separator; nothing is cached and nothing is created on disk here (each folder's owner creates
// it when it first needs it).
//
// The paths are those of the machine the program runs on: they come through the storage roots of
// the installed hardware seams (hardware/UnitSeams.h), so on a simulated unit every one of them
// lies under the simulation's root. Any thread may call.

#include <QString>

// Hardware::userStoragePath, "/mnt".
QString storageDirectory();
// Hardware::systemPartitionPath, "/data".
QString dataDirectory();
// "/tmp".
QString temporaryDirectory();
// "/usr/local/zentavo/resources".
QString resourcesDirectory();

// storageDirectory + "/projects": the project library's files.
QString projectsDirectory();
// storageDirectory + "/firmware": the processor firmware packages.
QString processorFirmwareDirectory();
// storageDirectory + "/fixture_packs": the imported fixture packs.
QString fixturePacksDirectory();
// resourcesDirectory + "/builtin_fixture_packs": the built-in packs, below the install tree, so a
// format of the user storage never touches them.
QString builtinFixturePacksDirectory();
// resourcesDirectory + "/dorsk_firmware": the distribution-unit firmware package.
QString dorskFirmwareDirectory();
// dataDirectory + "/notifications_settings.xml".
QString notificationsSettingsFilePath();

// Flushes every open C stream and asks the kernel to write all file-system buffers (fflush of all
// streams, then sync). Makes a finished write durable before a caller reports success; the
// fixture pack manager is handed it as its durability callback. Has no failure path.
void syncToDisk();
