#pragma once
// What the unit's benchmarks share: the simulated unit and the unit's application object made by
// the benchmark's main, and a wait that turns the event loop. Main thread.

#include "management_app_local/LocalManagementApp.h"

#include "hardware/UnitSeams.h"
#include "hardware/tests/ColdStartedUnit.h"
#include "hardware_simulation/Unit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>

class BenchLocalApp : public LocalManagementApp
{
public:
    BenchLocalApp(int &argc, char **argv) : LocalManagementApp(argc, argv) { registerInstance(this); }
    using LocalManagementApp::processorTick;
};

// Processes events until the condition holds; false after the time.
inline bool pumpUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// A cold-started simulated unit under a temporary root and the application object over it,
// offscreen, with its settings in a temporary folder; the launch runs from the first events. With
// the whole firmware package (the copper PHYs' firmware and the disk images' geometry) the
// hardware comes up without error, so the back end builds its project library. Made after
// benchmark::Initialize, which takes its options from the arguments first. The unit is left to
// the end of the process: its threads may use its seams until then.
class BenchUnitRun
{
public:
    BenchUnitRun(int &argc, char **argv, bool wholeFirmwarePackage)
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("XDG_CONFIG_HOME", qPrintable(m_config.path()), 1);
        unit = new Simulation::Unit(testing_support::coldStart(m_root.path(), 7));
        Hardware::UnitSeams seams = unit->seams();
        if (wholeFirmwarePackage) {
            static testing_support::ImageGeometry geometry;
            seams.driveGeometry = &geometry;
            const QString phyFirmware = unit->path(QStringLiteral("/usr/local/fw/88X3220-FW.hdr"));
            QDir().mkpath(QFileInfo(phyFirmware).absolutePath());
            QFile phy(phyFirmware);
            if (phy.open(QIODevice::WriteOnly))
                phy.write(QByteArray(64, '\x5A'));
        }
        // The reboot that ends a firmware reload ends nothing here.
        unit->setProgramEnd([](int) {});
        Hardware::installUnitSeams(seams);
        app = new BenchLocalApp(argc, argv);
    }
    ~BenchUnitRun() { ManagementApp::destroyInstance(); }
    BenchUnitRun(const BenchUnitRun &) = delete;
    BenchUnitRun &operator=(const BenchUnitRun &) = delete;

    Simulation::Unit *unit = nullptr;
    BenchLocalApp *app = nullptr;

private:
    QTemporaryDir m_config;
    QTemporaryDir m_root;
};
