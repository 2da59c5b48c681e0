// The start-up firmware check on a simulated unit: with no coprocessor present (nothing on USB,
// no chip answering on the serial-wire debug line: one attempt, which waits 3 s for the link and
// tries one reload, then gives up) and with both chips already running the packaged firmware, beside the start
// without the check (the coprocessor link's comms thread started and stopped).

#include "hardware/CoprocessorLink.h"
#include "hardware/FirmwareCheck.h"
#include "hardware/UnitSeams.h"
#include "hardware_simulation/Unit.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// The check's and the link's log lines go nowhere while they are timed.
class QuietOutput
{
public:
    QuietOutput() : m_out(::dup(1)), m_error(::dup(2))
    {
        std::fflush(nullptr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::close(null);
    }
    ~QuietOutput()
    {
        std::fflush(nullptr);
        ::dup2(m_out, 1);
        ::dup2(m_error, 2);
        ::close(m_out);
        ::close(m_error);
    }

private:
    int m_out, m_error;
};

struct SimulatedStart
{
    SimulatedStart() : unit(options(folder.path())), seams(unit.seams()), link(&unit.coprocessor()) { }
    ~SimulatedStart() { link.stopCommsThread(); }

    static Simulation::UnitOptions options(const QString &root)
    {
        Simulation::UnitOptions options;
        options.root = root;
        return options;
    }
    // A package whose versions are the ones the simulated chips run (2.7 build 12, 1.4.7).
    void writePackage()
    {
        for (const auto &file : {std::make_pair(Hardware::FirmwareCheck::coprocessorImage, 0x410u),
                                 std::make_pair(Hardware::FirmwareCheck::hdmiImage, 0x100u)}) {
            std::vector<uint8_t> bytes(0x410 + 156, 0xFF);
            const uint32_t magics[6][2] = {{0, 0x00FFAA55},   {4, 0x55AAFF00},   {136, 0x55AAFF00},
                                           {140, 0x00FFAA55}, {148, 0xA55A0FF0}, {152, 0x0FF0A55A}};
            for (const auto &magic : magics)
                for (int i = 0; i < 4; ++i)
                    bytes[file.second + magic[0] + uint32_t(i)] = uint8_t(magic[1] >> (8 * i));
            const bool coprocessor = file.second == 0x410;
            bytes[file.second + 144] = coprocessor ? 2 : 1;
            bytes[file.second + 145] = coprocessor ? 7 : 4;
            bytes[file.second + 146] = coprocessor ? 12 : 7;
            std::ofstream(unit.path(file.first).toStdString(), std::ios::binary)
                .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        }
        std::ofstream(unit.path(Hardware::FirmwareCheck::coprocessorRamApp).toStdString()) << "ram app";
    }

    QTemporaryDir folder;
    Simulation::Unit unit;
    Hardware::ScopedUnitSeams seams;
    Hardware::CoprocessorLink link;
};

void BM_FirmwareCheckNoCoprocessor(benchmark::State &state)
{
    SimulatedStart start;
    start.writePackage();
    start.unit.faults().inject("usb.scan", 1, Simulation::Faults::Always);
    start.unit.faults().inject("swd.ioctl", 5, Simulation::Faults::Always);
    bool good = true;
    for (auto _ : state) {
        QuietOutput quiet;
        bool coprocessorGood = false, hdmiGood = false;
        good = start.link.checkFirmware(coprocessorGood, hdmiGood);
    }
    if (good)
        state.SkipWithError("the check passed without a coprocessor");
}
BENCHMARK(BM_FirmwareCheckNoCoprocessor)->Unit(benchmark::kSecond)->Iterations(5);

void BM_FirmwareCheckEqualVersions(benchmark::State &state)
{
    SimulatedStart start;
    start.writePackage();
    bool good = false;
    for (auto _ : state) {
        QuietOutput quiet;
        bool coprocessorGood = false, hdmiGood = false;
        good = start.link.checkFirmware(coprocessorGood, hdmiGood);
    }
    if (!good)
        state.SkipWithError("the check failed");
}
BENCHMARK(BM_FirmwareCheckEqualVersions)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartWithoutCheck(benchmark::State &state)
{
    SimulatedStart start;
    start.unit.faults().inject("usb.scan", 1, Simulation::Faults::Always);
    for (auto _ : state) {
        QuietOutput quiet;
        start.link.startCommsThread();
        start.link.stopCommsThread();
    }
}
BENCHMARK(BM_StartWithoutCheck)->Unit(benchmark::kMillisecond);

} // namespace
