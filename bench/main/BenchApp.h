#pragma once
// The application object of the benchmark programs: the pure hooks answered with nothing, an old
// project's backup accepted, and the platform a benchmark sets.

#include "main/ManagementApp.h"

#include <optional>

class BenchApp : public ManagementApp
{
public:
    BenchApp(int &argc, char **argv) : ManagementApp(argc, argv) { setInstance(this); }
    Calvio::OperationDelegate *calvioOperationDelegate() override { return nullptr; }
    void requestShutdown(bool) override { }
    void initialiseFixtureLibrary() override { }
    using ManagementApp::openProjectFile;
    void openProjectFile(const QString &) override { }
    void exportProjectFile(const QString &) override { }
    void deleteProjectFile(const QString &) override { }
    bool backupOldProject(const QString &, const QString &) override { return true; }
    std::optional<PlatformInfo> platformInfo(bool creating, const NewProjectData *newProject) override
    {
        return platform ? platform : ManagementApp::platformInfo(creating, newProject);
    }

    std::optional<PlatformInfo> platform;
};
