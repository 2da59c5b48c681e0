// Costs of the coprocessor link on the simulated coprocessor: a request's round trip (median and
// 99th percentile) beside a bare write and read of the same packets on the transport, the same
// round trip while another thread's write stalls for 1000 ms, and a 32 MB FPGA configuration
// download at the simulated coprocessor's full pace (the bring-up allows 800 s).
#include "hardware/CoprocessorLink.h"
#include "hardware_simulation/Coprocessor.h"
#include "hardware_simulation/UnitProfile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct SimulatedCoprocessor
{
    SimulatedCoprocessor()
        : coprocessor(Simulation::UnitProfile::forProductType(7)->coprocessor, faults), link(&coprocessor)
    {
        link.startCommsThread();
        while (!link.isConnected())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SimulatedCoprocessor() { link.stopCommsThread(); }

    Simulation::Faults faults;
    Simulation::Coprocessor coprocessor;
    Hardware::CoprocessorLink link;
};

void reportPercentiles(benchmark::State &state, std::vector<double> &microseconds)
{
    if (microseconds.empty())
        return;
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"] = microseconds[std::min(microseconds.size() - 1, microseconds.size() * 99 / 100)];
}

// The anchor: the board revision request and its reply on the transport alone.
void BM_BareTransportWriteAndRead(benchmark::State &state)
{
    Simulation::Faults faults;
    Simulation::Coprocessor coprocessor(Simulation::UnitProfile::forProductType(7)->coprocessor, faults);
    coprocessor.openRegistry();
    coprocessor.scan();
    coprocessor.open(1);
    std::vector<double> times;
    uint8_t reply[512];
    for (auto _ : state) {
        Hardware::Trevok_USB_Packet packet;
        Hardware::buildCoprocessorPacket(packet, CoprocessorProtocol::Command::BoardRevision, nullptr, 0);
        const auto start = Clock::now();
        coprocessor.bulkWrite(0x01, packet.data.data(), packet.length, 1000);
        benchmark::DoNotOptimize(coprocessor.bulkRead(0x82, reply, sizeof(reply), 1000));
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_BareTransportWriteAndRead);

void BM_RequestRoundTrip(benchmark::State &state)
{
    SimulatedCoprocessor unit;
    std::vector<double> times;
    uint8_t revision = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!unit.link.requestBoardRevision(revision, 1000))
            state.SkipWithError("no reply");
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_RequestRoundTrip);

// Another thread's requests keep stalling in their writes for 1000 ms each.
void BM_RequestRoundTripBesideAStalledWrite(benchmark::State &state)
{
    SimulatedCoprocessor unit;
    std::atomic<bool> stop{false};
    std::thread staller([&] {
        uint8_t switches = 0;
        while (!stop) {
            unit.faults.inject("usb.write.stall", 1000);
            unit.link.requestDipSwitches(switches, 1500);
        }
    });
    // Measure only once the other thread's write holds the endpoint.
    while (unit.faults.calls("usb.write.stall") == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<double> times;
    int failed = 0;
    uint8_t revision = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!unit.link.requestBoardRevision(revision, 1000))
            ++failed;
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    stop = true;
    staller.join();
    reportPercentiles(state, times);
    state.counters["failed"] = failed;
}
BENCHMARK(BM_RequestRoundTripBesideAStalledWrite)->Iterations(20)->UseRealTime();

void BM_Download32MegabyteConfiguration(benchmark::State &state)
{
    SimulatedCoprocessor unit;
    const std::vector<uint8_t> image(32000000, 0x5A);
    for (auto _ : state) {
        if (!unit.link.sendFpgaConfiguration(image.data(), uint32_t(image.size()), 800000))
            state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_Download32MegabyteConfiguration)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
