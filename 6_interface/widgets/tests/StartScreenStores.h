#pragma once
// What the start screen reads, for its widget tests: the unit's storage in a temporary folder
// (projects and data folders made), the settings stores in the tests' temporary folder, the
// processor properties loaded and the project library over the projects folder. The files put
// into the projects folder before the library is made are listed at once. Torn down in reverse.

#include "SettingsStore.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "hardware/UnitSeams.h"
#include "zentavo_session_data/ProcessorProperties.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class StartScreenStores
{
public:
    // beforeLibrary runs once the folders exist, before the project library lists them.
    void setUp(const std::function<void()> &beforeLibrary = nullptr)
    {
        ASSERT_TRUE(m_root.isValid());
        appengine_testing::useTemporarySettingsStores();
        ZentavoPreferences::destroyInstance();
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(m_root.path());
        m_seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
        ASSERT_TRUE(QDir().mkpath(projectsDirectory()));
        ASSERT_TRUE(QDir().mkpath(dataDirectory()));
        ProcessorProperties::create()->load();
        if (beforeLibrary)
            beforeLibrary();
        ProjectLibrary::create();
    }
    void tearDown()
    {
        ProjectLibrary::destroy();
        ProcessorProperties::destroy();
        ZentavoPreferences::destroyInstance();
        m_seams.reset();
    }

private:
    QTemporaryDir m_root;
    std::unique_ptr<Hardware::ScopedUnitSeams> m_seams;
};
