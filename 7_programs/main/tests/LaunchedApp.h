#pragma once
// The test program's application object launched once over a simulated unit's file system, so
// that the engine, its undo stack and the project database exist.

#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "main/tests/TestManagementApp.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QDir>
#include <QTemporaryDir>

namespace LaunchedApp {

inline TestManagementApp &launched()
{
    static QTemporaryDir root;
    static const auto seams = [] {
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(root.path());
        auto scoped = std::make_unique<Hardware::ScopedUnitSeams>(unit);
        QDir().mkpath(dataDirectory() + QStringLiteral("/crash_dumps"));
        QDir().mkpath(storageDirectory());
        return scoped;
    }();
    if (!headless().hasMainWindow()) {
        ApplicationLaunchedEvent event;
        QCoreApplication::sendEvent(&app(), &event);
    }
    return app();
}

} // namespace LaunchedApp
