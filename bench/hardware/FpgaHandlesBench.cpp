// A register read and a 32 KiB DMA transfer through the FPGA handles, each beside the same request
// made directly on the simulated device node: the difference is what the handles cost (their
// checks and, for DMA, the process-wide transfer lock).

#include "hardware/DmaHandle.h"
#include "hardware/NerinRequests.h"
#include "hardware/RegisterHandle.h"
#include "hardware/tests/SimulatedFpga.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>

namespace {

// Sizes the buffer request, the mapping, each transfer and the byte count alike, so both DMA
// benchmarks move the same amount.
constexpr uint32_t dmaBytes = 32 * 1024;
// This is 2^32, one past the largest 32-bit value, so the address must stay 64 bits wide.
constexpr uint64_t boardAddress = 0x100000000ull;

using BenchBoard = HardwareTest::SimulatedBoard;

void registerReadThroughHandle(benchmark::State &state)
{
    // Declared before the handle, so it is destroyed after it: the handle closes while the
    // simulated board still exists.
    BenchBoard bench;
    Hardware::RegisterHandle handle;
    // The same three values go to windowRequest in registerReadOnTheNode; change them together or
    // the two reads stop being comparable.
    if (!handle.open(0, 0x60000, 28)) {
        state.SkipWithError("window not granted");
        return;
    }
    uint32_t value = 0;
    for (auto _ : state) {
        handle.read(0x18, value);
        benchmark::DoNotOptimize(value);
    }
}

void registerReadOnTheNode(benchmark::State &state)
{
    BenchBoard bench;
    const int descriptor = bench.node.open(NERIN_PCIE_DEVICE_PATH, O_RDWR | O_CLOEXEC);
    nerin_resource_request request = Hardware::windowRequest(0, 0x60000, 28);
    // The descriptor is tested first, so a failed open never reaches the ioctl.
    if (descriptor < 0 || bench.node.ioctl(descriptor, NERIN_IOC_REQUEST_RESOURCE, &request) != 0) {
        state.SkipWithError("window not granted");
        return;
    }
    for (auto _ : state) {
        // Rebuilt on each pass because the ioctl puts the register's value into it; that small
        // setup is timed too.
        nerin_register_access access{0x18, 0};
        bench.node.ioctl(descriptor, NERIN_IOC_READ_REGISTER, &access);
        benchmark::DoNotOptimize(access.value);
    }
    bench.node.close(descriptor);
}

void dmaThroughHandle(benchmark::State &state)
{
    BenchBoard bench;
    Hardware::DmaHandle handle;
    if (!handle.open(dmaBytes)) {
        state.SkipWithError("buffer not granted");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(handle.writeToDevice(dmaBytes, 0, boardAddress));
    // Widened to 64 bits before multiplying; 1000 iterations give 32,768,000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * dmaBytes);
}

void dmaOnTheNode(benchmark::State &state)
{
    BenchBoard bench;
    const int descriptor = bench.node.open(NERIN_PCIE_DEVICE_PATH, O_RDWR | O_CLOEXEC);
    nerin_resource_request request = Hardware::dmaRequest(dmaBytes);
    // Starting from MAP_FAILED lets the one test below catch a failed open, a refused request and
    // a failed mapping.
    void *mapped = MAP_FAILED;
    if (descriptor >= 0 && bench.node.ioctl(descriptor, NERIN_IOC_REQUEST_RESOURCE, &request) == 0)
        mapped = bench.node.mmap(nullptr, dmaBytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (mapped == MAP_FAILED) {
        state.SkipWithError("buffer not granted");
        return;
    }
    for (auto _ : state) {
        // Same length, offset 0 and board address as the handle's transfer.
        nerin_dma_transfer transfer{dmaBytes, NERIN_DMA_MEMORY_TO_DEVICE, 0, boardAddress};
        benchmark::DoNotOptimize(bench.node.ioctl(descriptor, NERIN_IOC_DMA_TRANSFER, &transfer));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * dmaBytes);
    // The mapping goes before its descriptor, both after the timed loop.
    bench.node.munmap(mapped, dmaBytes);
    bench.node.close(descriptor);
}

BENCHMARK(registerReadThroughHandle);
BENCHMARK(registerReadOnTheNode);
BENCHMARK(dmaThroughHandle);
BENCHMARK(dmaOnTheNode);

} // namespace
