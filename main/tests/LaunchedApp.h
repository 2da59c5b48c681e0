#pragma once
// The test program's application object launched once over temporary storage roots, so that the
// project database and the engine exist.

#include "main/tests/TestManagementApp.h"

#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

inline void launchOnce()
{
    static QTemporaryDir root;
    static std::unique_ptr<Hardware::ScopedUnitSeams> seams;
    if (seams)
        return;
    Hardware::UnitSeams unit;
    unit.roots = Hardware::StorageRoots(root.path());
    seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
    QDir().mkpath(dataDirectory());
    QDir().mkpath(storageDirectory());
    ApplicationLaunchedEvent launched;
    QCoreApplication::sendEvent(&app(), &launched);
}
