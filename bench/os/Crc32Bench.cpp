// Throughput of the CRC-32 variants over a 1 MiB buffer, beside zlib's crc32 (the reflected
// variant's values) and memcpy over the same bytes.
#include "os/util/Crc32.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

// Fills byte i with the low eight bits of i * 31, so index 9 holds 279 - 256 = 23. Because 31 is
// odd, each run of 256 bytes contains every byte value once before the pattern repeats.
std::vector<uint8_t> mebibyte()
{
    std::vector<uint8_t> data(1 << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 31u);
    return data;
}

// The variant is a template argument rather than a runtime pointer, so each registration below
// gets its own instantiation with its function fixed at compile time.
template<uint32_t (*Update)(const void *, uint32_t, uint32_t)> void crc32Throughput(benchmark::State &state)
{
    const std::vector<uint8_t> data = mebibyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(Update(data.data(), uint32_t(data.size()), 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK_TEMPLATE(crc32Throughput, crc32Update);
BENCHMARK_TEMPLATE(crc32Throughput, crc32UpdateReflected);

// Anchors.
void BM_ZlibCrc32(benchmark::State &state)
{
    const std::vector<uint8_t> data = mebibyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32_z(0, data.data(), data.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_ZlibCrc32);

void BM_Crc32Memcpy(benchmark::State &state)
{
    const std::vector<uint8_t> data = mebibyte();
    // Allocated and zeroed before the loop, so the timed part holds the copy and no allocation.
    std::vector<uint8_t> copy(data.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), data.data(), data.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Crc32Memcpy);

} // namespace

BENCHMARK_MAIN();
