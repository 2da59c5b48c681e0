#pragma once
// The unit the settings pages run on in their tests: a temporary unit root with its data partition
// and the real ProcessorProperties loaded from it.

#include "hardware/UnitSeams.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace settings_test {

class UnitSettings
{
public:
    UnitSettings()
    {
        EXPECT_TRUE(m_dir.isValid());
        Hardware::UnitSeams seams;
        seams.roots = Hardware::StorageRoots(m_dir.path());
        m_seams = std::make_unique<Hardware::ScopedUnitSeams>(seams);
        EXPECT_TRUE(QDir().mkpath(Hardware::storageRoots().path(QStringLiteral("/data"))));
        ProcessorProperties::create()->load();
    }
    ~UnitSettings() { ProcessorProperties::destroy(); }
    UnitSettings(const UnitSettings &) = delete;
    UnitSettings &operator=(const UnitSettings &) = delete;

    ProcessorProperties &properties() const { return *ProcessorProperties::instance(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Hardware::ScopedUnitSeams> m_seams;
};

} // namespace settings_test
