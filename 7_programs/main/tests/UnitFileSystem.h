#pragma once
// The simulated unit's storage below a fresh temporary folder, for one test or benchmark: the
// storage roots installed as the unit's seams, the data and projects folders made, the object
// types registered and the application object launched (the launch runs once per process). The
// previous roots return when it goes. Main thread.

#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

class UnitFileSystem
{
public:
    explicit UnitFileSystem(QCoreApplication &application)
    {
        if (!m_root.isValid())
            return;
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(m_root.path());
        m_seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
        QDir().mkpath(dataDirectory());
        QDir().mkpath(projectsDirectory());
        ZentavoObjects::registerTypes();
        ApplicationLaunchedEvent launched;
        QCoreApplication::sendEvent(&application, &launched);
    }

    bool isValid() const { return m_seams != nullptr; }
    // The temporary folder below which the unit's storage lies, and a name in it.
    QString path() const { return m_root.path(); }
    QString filePath(const QString &name) const { return m_root.filePath(name); }

private:
    QTemporaryDir m_root;
    std::unique_ptr<Hardware::ScopedUnitSeams> m_seams;
};
