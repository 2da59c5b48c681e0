// The serial-wire debug reload on the simulated Kinetis K66: programming steps of 4096-byte chunks
// (throughput in bytes per second, and the bit transfers and turnarounds each chunk takes) beside
// the bare request rate of the device node (one 32-bit write transfer).
#include "hardware/SwdLoader.h"
#include "hardware_simulation/Faults.h"
#include "hardware_simulation/SwdNode.h"
#include "nerin_swd/uapi/nerin_swd.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// A complete loader on a simulated node, all in one temporary folder. Members are built in the
// order they are declared, and each takes references to earlier ones, so folder and faults must
// stay ahead of node, line and loader. The constructor body then sets the four control files to
// "0".
struct SimulatedSwd
{
    SimulatedSwd() : node(folder.path().toStdString(), faults), line(node, folder.path().toStdString()), loader(line)
    {
        for (const char *name : {"main_swd_en", "hdmi_swd_en", "trevok_reset", "hdmi_kinetis_reset"})
            std::ofstream(folder.path().toStdString() + "/" + name) << "0";
    }
    QTemporaryDir folder;
    Simulation::Faults faults;
    Simulation::SwdNode node;
    Hardware::SwdLine line;
    Hardware::SwdLoader loader;
};

constexpr uint32_t ram = 0x1FFF0000, chunk = 4096;

// Seven 32-bit words fill the first 28 bytes and the other 36 stay zero. The addresses are offsets
// from ram, so ram + 0x1000 is 0x1FFF1000, and the sixth word is the chunk size.
std::vector<uint8_t> ramApp()
{
    const uint32_t words[7] = {0x7239FFC0, 3, ram + 0x1000, ram + 0x800, ram + 0x4000, chunk, ram + 0x1041};
    std::vector<uint8_t> image(64, 0);
    std::memcpy(image.data(), words, sizeof words);
    return image;
}

void BM_SwdReloadChunk(benchmark::State &state)
{
    SimulatedSwd swd;
    const std::vector<uint8_t> app = ramApp();
    // 256 KiB makes 64 chunks of 4096 bytes. The 16 bytes from 0x400 to 0x40F differ from the
    // fill: 0xFE at 0x40C and 0xFF in the rest.
    std::vector<uint8_t> image(256 * 1024, 0xA5);
    for (size_t i = 0x400; i < 0x410; ++i)
        image[i] = i == 0x40C ? 0xFE : 0xFF;
    // The loader reports on standard output; keep it out of the benchmark's table.
    std::fflush(stdout);
    const int savedStdout = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    swd.loader.initialise();
    uint32_t steps = 0;
    swd.loader.connect(0, true);
    swd.loader.firmwareReloadInit(app.data(), app.size(), image.data(), image.size(), true, steps);
    int chunks = 0;
    // Read after the first connect and init, so the transfers of that setup stay out of the
    // counts.
    const int transfersBefore = swd.node.transfers(), turnaroundsBefore = swd.node.turnarounds();
    for (auto _ : state) {
        // Any result but IN_PROGRESS means this reload is over, so a new one is set up with the
        // clock stopped. That iteration is not counted as a chunk.
        if (swd.loader.firmwareReload() != Hardware::IN_PROGRESS) {
            state.PauseTiming();
            swd.loader.connect(0, true);
            swd.loader.firmwareReloadInit(app.data(), app.size(), image.data(), image.size(), true, steps);
            state.ResumeTiming();
            continue;
        }
        ++chunks;
    }
    const int transfers = swd.node.transfers() - transfersBefore,
              turnarounds = swd.node.turnarounds() - turnaroundsBefore;
    swd.loader.deinitialise();
    // Flushed while descriptor 1 still leads to /dev/null; text left in the buffer would otherwise
    // come out in the table after the restore.
    std::fflush(stdout);
    dup2(savedStdout, 1);
    close(savedStdout);
    close(devNull);
    // Widened before multiplying, so that a long run does not wrap at 32 bits.
    state.SetBytesProcessed(int64_t(chunks) * chunk);
    if (chunks > 0) {
        state.counters["transfers_per_chunk"] = double(transfers) / chunks;
        state.counters["turnarounds_per_chunk"] = double(turnarounds) / chunks;
    }
}
BENCHMARK(BM_SwdReloadChunk)->Unit(benchmark::kMillisecond);

void BM_SwdNodeBareTransfer(benchmark::State &state)
{
    SimulatedSwd swd;
    // The temporary stream closes at the end of the statement, so the "1" is in the file before
    // the node is opened.
    std::ofstream(swd.folder.path().toStdString() + "/main_swd_en") << "1";
    const int descriptor = swd.node.open("/dev/nerin-swd", 0);
    nerin_swd_transfer record{32, NERIN_SWD_MODE_WRITE, {0, 0, 0, 0}};
    for (auto _ : state)
        benchmark::DoNotOptimize(swd.node.ioctl(descriptor, NERIN_SWD_IOC_TRANSFER, &record));
    swd.node.close(descriptor);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwdNodeBareTransfer)->Unit(benchmark::kMicrosecond);

} // namespace
