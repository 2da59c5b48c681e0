#pragma once
// The application object of the benchmark programs: the pure hooks, doing nothing. One per
// process, created by the program's main.

#include "main/ManagementApp.h"

#include <functional>

class BenchApp : public ManagementApp
{
public:
    BenchApp(int &argc, char **argv) : ManagementApp(argc, argv) { setInstance(this); }

    Calvio::OperationDelegate *calvioOperationDelegate() override { return nullptr; }
    void requestShutdown(bool) override { }
    void initialiseFixtureLibrary() override { }
    void openProjectFile(const QString &) override { }
    void exportProjectFile(const QString &) override { }
    void deleteProjectFile(const QString &) override { }
    void getMirelParameterData(std::function<void(const QByteArray &)>) override { }
    void pasteMirelParameters(const QByteArray &) override { }
    void reloadFirmwareOf(const Bitvector &) override { }
};
