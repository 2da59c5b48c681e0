#pragma once
// The application object of a benchmark program: the pure hooks answered with nothing, the one
// instance registered by the constructor. One per process.

#include "main/ManagementApp.h"

class BenchManagementApp : public ManagementApp
{
public:
    BenchManagementApp(int &argc, char **argv) : ManagementApp(argc, argv) { setInstance(this); }
    Calvio::OperationDelegate *calvioOperationDelegate() override { return nullptr; }
    void requestShutdown(bool) override { }
    void initialiseFixtureLibrary() override { }
    void openProjectFile(const QString &) override { }
    void exportProjectFile(const QString &) override { }
    void deleteProjectFile(const QString &) override { }
};
