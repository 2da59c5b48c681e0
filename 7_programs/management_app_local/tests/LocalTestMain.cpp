// The test main: a simulated unit under a temporary root, then the one application object of the
// unit, offscreen, with its settings in a temporary folder (and, for the programs built so, the
// program's own widget interface).
#include "management_app_local/tests/LocalTestSupport.h"

#include "hardware/UnitSeams.h"
#include "hardware/tests/ColdStartedUnit.h"
#include "testing/Bytes.h"
#include "testing/FatalSignals.h"
#include "testing/HeldInput.h"
#include "testing/NetworkOfItsOwn.h"
#ifdef CORVANE_LOCAL_TESTS_WITH_WIDGETS
#include "main/WidgetUserInterface.h"
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::unique_ptr<Simulation::Unit> s_unit;

// Skips every case, with the reason, before its fixture is made (a skip in the global set-up would
// leave the cases unreported).
class SkipEveryCase : public ::testing::EmptyTestEventListener
{
public:
    explicit SkipEveryCase(std::string why) : m_why(std::move(why)) { }
    void OnTestStart(const ::testing::TestInfo &) override { GTEST_SKIP() << m_why; }

private:
    std::string m_why;
};

// With root, the process and everything it starts live in a network namespace of their own,
// with its loopback up: the unit's panel ports are then the cases' own, never those of another
// run of the unit on this machine (scripts/run-unit makes them in the machine's namespace).
// Before any thread, so that every thread of the process is in it. As root without one, every
// case would be the unit beside that run: they all skip. Without root the machine's namespace
// stays, where the unit can open no panel port: the cases that make panel networks skip. The
// programs whose cases run scripts/run-unit themselves keep the machine's
// (CORVANE_LOCAL_TESTS_MACHINE_NETWORK). Why every case is to skip; empty when none is.
std::string enterNetworkOfItsOwn()
{
#ifndef CORVANE_LOCAL_TESTS_MACHINE_NETWORK
    static const testing_support::NetworkOfItsOwn network;
    if (testing_support::isRoot() && !network.entered())
        return "as root the unit needs a network of its own: " + network.whyNot();
#endif
    return {};
}

} // namespace

Simulation::Unit &simulatedUnit()
{
    return *s_unit;
}

int main(int argc, char **argv)
{
    const std::string withoutNetwork = enterNetworkOfItsOwn();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", qPrintable(config.path()), 1);
    ::testing::InitGoogleTest(&argc, argv);
    if (!withoutNetwork.empty())
        ::testing::UnitTest::GetInstance()->listeners().Append(new SkipEveryCase(withoutNetwork));
    testing_support::reportFatalSignals();
    testing_support::releaseHeldInputAfterEachCase();
    // Death tests fork the process; the threads of the unit make the re-executing style safer.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir root;
    // A fresh boot, as the program starts on the unit.
    s_unit = std::make_unique<Simulation::Unit>(testing_support::coldStart(root.path(), 7));
    static testing_support::ImageGeometry geometry;
    Hardware::UnitSeams seams = s_unit->seams();
    seams.driveGeometry = &geometry;
    Hardware::installUnitSeams(seams);
    // The Ostrel card's copper PHYs load their firmware from the package.
    const QString phyFirmware = s_unit->path(QStringLiteral("/usr/local/fw/88X3220-FW.hdr"));
    QDir().mkpath(QFileInfo(phyFirmware).absolutePath());
    QFile phy(phyFirmware);
    if (phy.open(QIODevice::WriteOnly))
        phy.write(QByteArray(64, '\x5A'));
    phy.close();
    // Reboots and shutdowns asked of the simulated unit end nothing here.
    s_unit->setProgramEnd([](int) {});
    auto *app = new TestLocalManagementApp(argc, argv);
#ifdef CORVANE_LOCAL_TESTS_WITH_WIDGETS
    // The program's own interface over the application, as the unit's program installs it.
    WidgetUserInterface::Program program;
    program.takeControlAction = [] { return LocalManagementApp::takeControlAction(); };
    program.progressHandler = [app] { return app->processorProgressHandler(); };
    UserInterface::install(std::make_unique<WidgetUserInterface>(std::move(program)));
#else
    Q_UNUSED(app);
#endif
    const int result = RUN_ALL_TESTS();
#ifdef CORVANE_LOCAL_TESTS_WITH_WIDGETS
    UserInterface::install(nullptr);
#endif
    ManagementApp::destroyInstance();
    // The unit's threads may still use its seams until the process ends.
    s_unit.release();
    return result;
}
