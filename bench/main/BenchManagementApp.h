#pragma once
// The application object of the benchmarks: the pure hooks answered with nothing, an old
// project's backup accepted, and the platform information, when one is given, instead of the
// default's (which needs a selected platform). Main thread.

#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "main/ManagementApp.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

class BenchManagementApp : public ManagementApp
{
public:
    BenchManagementApp(int &argc, char **argv, std::shared_ptr<const PlatformDefinition> definition = nullptr)
        : ManagementApp(argc, argv), m_definition(std::move(definition))
    {
        setInstance(this);
    }
    Calvio::OperationDelegate *calvioOperationDelegate() override { return nullptr; }
    void requestShutdown(bool) override { }
    void initialiseFixtureLibrary() override { }
    using ManagementApp::openProjectFile;
    void openProjectFile(const QString &) override { }
    void exportProjectFile(const QString &) override { }
    void deleteProjectFile(const QString &) override { }
    void getMirelParameterData(std::function<void(const QByteArray &)>) override { }
    void pasteMirelParameters(const QByteArray &) override { }
    void reloadFirmwareOf(const Bitvector &) override { }
    bool backupOldProject(const QString &, const QString &) override { return true; }
    std::optional<PlatformInfo> platformInfo(bool creating, const NewProjectData *newProject) override
    {
        if (platform)
            return platform;
        if (m_definition)
            return PlatformInfo{false, true, m_definition};
        return ManagementApp::platformInfo(creating, newProject);
    }

    // Answers platformInfo when set, before the definition given to the constructor.
    std::optional<PlatformInfo> platform;

private:
    std::shared_ptr<const PlatformDefinition> m_definition;
};

// The main of a benchmark program on the application object: the offscreen platform, settings in
// a temporary folder, the application object (with the platform definition, when given), when
// launch is set the launch over a simulated unit's temporary file system, the benchmarks, then the
// object destroyed.
inline int runBenchmarksOnApplication(int argc, char **argv, bool launch = false,
                                      std::shared_ptr<const PlatformDefinition> definition = nullptr)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", qPrintable(config.path()), 1);
    new BenchManagementApp(argc, argv, std::move(definition));
    {
        QTemporaryDir root;
        std::unique_ptr<Hardware::ScopedUnitSeams> seams;
        if (launch) {
            Hardware::UnitSeams unit;
            unit.roots = Hardware::StorageRoots(root.path());
            seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
            QDir().mkpath(dataDirectory());
            QDir().mkpath(storageDirectory());
            ApplicationLaunchedEvent launched;
            QCoreApplication::sendEvent(ManagementApp::instance(), &launched);
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    ManagementApp::destroyInstance();
    return 0;
}
