#pragma once
// The application object of the unit's tests: the unit's own, over a simulated unit, recording the
// projects it is asked to open.

#include "management_app_local/LocalManagementApp.h"

#include "hardware/simulation/Unit.h"
#include "main/UserInterface.h"
#include "processor_comms/tests/CommsTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <functional>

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

// Runs the launch once per process (the application posted its launch event when it was made).
inline void launched()
{
    static const bool done = pumpUntil(
        [] {
            const auto &events = headless().events();
            return std::find(events.begin(), events.end(), QStringLiteral("delete progress page")) != events.end();
        },
        120000);
    ASSERT_TRUE(done) << "the launch did not finish";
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
