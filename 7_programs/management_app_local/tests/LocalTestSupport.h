#pragma once
// The application object of the unit's tests: the unit's own, over a simulated unit, recording the
// projects it is asked to open.

#include "management_app_local/LocalManagementApp.h"

#include "hardware_simulation/Unit.h"
#include "main/UserInterface.h"
#include "processor_comms/tests/CommsTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

class TestLocalManagementApp : public LocalManagementApp
{
public:
    TestLocalManagementApp(int &argc, char **argv) : LocalManagementApp(argc, argv) { registerInstance(this); }

    static TestLocalManagementApp *instance()
    {
        return static_cast<TestLocalManagementApp *>(ManagementApp::instance());
    }

    void openProjectFile(const QString &path) override { opened << path; }

    using LocalManagementApp::applyPendingBackendChanges;
    using LocalManagementApp::createAutoLoader;
    using LocalManagementApp::destroyBackendRest;
    using LocalManagementApp::processorTick;
    using LocalManagementApp::shutdownBackend;
    using LocalManagementApp::shutdownRemoteSide;

    QStringList opened;

    // Reboot and shutdown: the end of the event loop is counted, not done.
    void quitProgram() override { ++quits; }
    int quits = 0;

    // The client's panel requests: recorded, then served.
    void reloadFirmwareOf(const Bitvector &panelIds) override
    {
        firmwareReloads.push_back(panelIds);
        LocalManagementApp::reloadFirmwareOf(panelIds);
    }
    void resetPanels(const std::set<quint64> &nodes) override
    {
        panelResets.push_back(nodes);
        LocalManagementApp::resetPanels(nodes);
    }
    std::vector<Bitvector> firmwareReloads;
    std::vector<std::set<quint64>> panelResets;
};

inline TestLocalManagementApp &app()
{
    return *TestLocalManagementApp::instance();
}

inline HeadlessUserInterface &headless()
{
    return static_cast<HeadlessUserInterface &>(UserInterface::instance());
}

// The simulated unit of the whole test program (made by the test main).
Simulation::Unit &simulatedUnit();

// Pumps the event loop until the condition holds; false after the time, which by default only a
// hang reaches.
inline bool pumpUntil(const std::function<bool()> &condition, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

struct LaunchRecord
{
    bool done = false;
    // What the interface was asked until the launch ended: later cases clear the interface's record.
    std::vector<QString> events;
};

// Runs the launch once per process (the application posted its launch event when it was made).
inline const LaunchRecord &launchRecord()
{
    static const LaunchRecord record = [] {
        LaunchRecord launch;
        launch.done = pumpUntil(
            [] {
                const auto &events = headless().events();
                return std::find(events.begin(), events.end(), QStringLiteral("delete progress page")) != events.end();
            },
            120000);
        launch.events = headless().events();
        return launch;
    }();
    return record;
}

inline void launched()
{
    ASSERT_TRUE(launchRecord().done) << "the launch did not finish";
}

// A case that takes part of the launch's back end down (the engine, the servers, the hardware)
// runs its body in a process of its own (a death test's), so that the cases after it in this
// process keep what the launch made; the child ends with 1 when the body failed.
inline void inProcessOfItsOwn(const std::function<void()> &body)
{
    EXPECT_EXIT(
        {
            launched();
            body();
            std::fflush(nullptr);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// After the launch: comms that serve loopback in place of the launch's (which serve the unit's
// management interface), followed by the application, with no password set.
inline ProcessorComms *loopbackComms()
{
    launched();
    ProcessorComms::destroyInstance();
    auto *comms = new ProcessorComms(&app(), comms_test::fastSettings());
    QObject::connect(comms, &ProcessorComms::peerChanged, &app(), &LocalManagementApp::onClientChanged);
    ProcessorProperties::instance()->setAuthDigest(QByteArray());
    return comms;
}
