// The whole bring-up on a simulated unit started cold, with scripted board controllers (so no FPGA
// download, whose time is the coprocessor's), beside the cold start of the simulated unit that
// each run needs: what is left is the bring-up's own work and waits.

#include "../../2_unit/hardware/tests/FakeBoardControllers.h"
#include "hardware/BringUp.h"
#include "hardware/CoprocessorLink.h"
#include "hardware/UnitSeams.h"
#include "hardware_simulation/Unit.h"
#include "nerin_ioeth/IoEth.h"
#include "nerin_ioeth/UnitBoardControllers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

Simulation::UnitOptions coldStart(const QString &root)
{
    Simulation::UnitOptions options;
    options.root = root;
    options.coldStart = true;
    return options;
}

// An Ostrel record: magic, layout 0xFA, product type 7.
std::vector<uint8_t> ostrelRecord()
{
    std::vector<uint8_t> record(256, 0);
    record[0] = 0xC5;
    record[1] = 0x39;
    record[2] = 0xFA;
    record[68] = 7;
    std::memcpy(record.data() + 70, "BENCH", 5);
    return record;
}

// The bring-up's log lines (standard error, and the firmware check's standard output) go nowhere
// while it is timed.
class QuietOutput
{
public:
    explicit QuietOutput(int descriptor = 2) : m_descriptor(descriptor), m_saved(::dup(descriptor))
    {
        std::fflush(nullptr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, descriptor);
        ::close(null);
    }
    ~QuietOutput()
    {
        std::fflush(nullptr);
        ::dup2(m_saved, m_descriptor);
        ::close(m_saved);
    }

private:
    int m_descriptor;
    int m_saved;
};

void coldUnit(benchmark::State &state)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        Simulation::Unit unit(coldStart(folder.path()));
        benchmark::DoNotOptimize(&unit);
    }
}

// One boot: the unit, its controllers and its seams, undone in reverse order.
struct Boot
{
    explicit Boot(const QString &root) : unit(coldStart(root)), installed(unit.seams())
    {
        controllers.eeprom = ostrelRecord();
        controllers.onFpgaConfiguration = [this] { unit.coprocessor().setFpgaConfigured(true); };
    }

    Simulation::Unit unit;
    testing_support::FakeBoardControllers controllers;
    Hardware::ScopedUnitSeams installed;
};

void bringUpWithoutDownload(benchmark::State &state)
{
    QTemporaryDir folder;
    QuietOutput quiet;
    uint32_t result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto boot = std::make_unique<Boot>(folder.path());
        state.ResumeTiming();
        result |= Hardware::bringUp(Hardware::allowedProductTypes(), 0, nullptr, nullptr);
        state.PauseTiming();
        boot.reset();
        state.ResumeTiming();
    }
    if (result != 0)
        state.SkipWithError("the bring-up reported a failure");
}

// The same boot through the unit's own controllers: the coprocessor link to the simulated
// coprocessor (its firmware check with the HDMI microcontroller's query, the record, the FPGA
// download of the product's image) and the I/O card's configuration.
struct LinkedBoot
{
    explicit LinkedBoot(const QString &root) : unit(coldStart(root)), installed(unit.seams())
    {
        Hardware::installBoardControllers(&controllers);
        QDir().mkpath(unit.path("/usr/local/fw"));
        QFile phyFirmware(unit.path("/usr/local/fw/88X3220-FW.hdr"));
        if (phyFirmware.open(QIODevice::WriteOnly))
            phyFirmware.write(QByteArray(64, '\x5A'));
    }
    ~LinkedBoot()
    {
        IoEth::closeCardHandles();
        Hardware::coprocessorLink().stopCommsThread();
        Hardware::installBoardControllers(nullptr);
    }

    Simulation::Unit unit;
    Hardware::ScopedUnitSeams installed;
    IoEth::UnitBoardControllers controllers;
};

void bringUpThroughTheUnitsControllers(benchmark::State &state)
{
    QTemporaryDir folder;
    QuietOutput quiet;
    QuietOutput quietCheck(1);
    uint32_t result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto boot = std::make_unique<LinkedBoot>(folder.path());
        state.ResumeTiming();
        result |= Hardware::bringUp(Hardware::allowedProductTypes(), 0, nullptr, nullptr);
        state.PauseTiming();
        boot.reset();
        state.ResumeTiming();
    }
    if (result != 0)
        state.SkipWithError("the bring-up reported a failure");
}

BENCHMARK(coldUnit)->Unit(benchmark::kMillisecond);
BENCHMARK(bringUpWithoutDownload)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(bringUpThroughTheUnitsControllers)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
