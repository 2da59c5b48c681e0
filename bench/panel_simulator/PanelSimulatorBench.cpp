// Parameter read round trips: through the simulator in memory, and over a veth pair through the
// simulator beside a bare AF_PACKET echo on the same pair, so that the simulator's own share of a
// round trip shows. The veth pair lives in a network namespace of the benchmark's own (root).

#include "panel_simulator/PacketPort.h"
#include "panel_simulator/PanelSimulator.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace {

std::optional<PanelWall> showWall()
{
    QString error;
    return loadPanelWall(QStringLiteral(SHOW_WALL), &error);
}

// A read of three parameters from the card, in its version.
std::vector<quint8> readRequest(const SimulatedCard &card, quint8 transaction)
{
    const quint8 version = quint8(card.version);
    if (version >= 2)
        return {0x01,        quint8(version << 4 | 5),
                0x00,        17,
                transaction, 0x00,
                0x00,        0x03, //
                0x00,        0x02,
                0x00,        0x00,
                0x1c,        0x00,
                0x02,        0xbc,
                0x00};
    return {0x01,        quint8(version << 4 | 5),
            0x00,        14,
            transaction, 0x00,
            0x00,        0x03, //
            0x00,        0x02,
            0x00,        0x1c,
            0x02,        0xbc};
}

void BM_SimulatorReadInMemory(benchmark::State &state)
{
    std::optional<PanelWall> wall = showWall();
    if (!wall) {
        state.SkipWithError("the show wall does not load");
        return;
    }
    PanelSimulator simulator(*wall);
    const MacAddress unit{0x02, 0, 0, 0, 0, 0x10};
    size_t card = 0;
    quint8 transaction = 0;
    for (auto _ : state) {
        const SimulatedCard &c = simulator.wall().cards[card];
        transaction = quint8(transaction % 255 + 1);
        const std::vector<quint8> request = readRequest(c, transaction);
        benchmark::DoNotOptimize(simulator.receive(c.port, unit, c.wireAddress(), request.data(), request.size()));
        card = (card + 1) % simulator.wall().cards.size();
    }
    state.counters["round trips/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatorReadInMemory);

// A veth pair "bench-unit" / "bench-card" in a new network namespace of this process.
bool vethPair()
{
    static const bool made = [] {
        return geteuid() == 0 && unshare(CLONE_NEWNET) == 0 &&
            std::system("ip link add bench-unit type veth peer name bench-card && ip link set bench-unit up && "
                        "ip link set bench-card up") == 0;
    }();
    return made;
}

// Over the veth pair: the card's end answers with the simulator, or echoes every frame back.
void roundTrips(benchmark::State &state, bool simulate)
{
    if (!vethPair()) {
        state.SkipWithError("needs root to create a network namespace and a veth pair");
        return;
    }
    std::optional<PanelWall> wall = showWall();
    QString error;
    std::optional<PacketPort> unit = PacketPort::open(QStringLiteral("bench-unit"), &error);
    std::optional<PacketPort> card = PacketPort::open(QStringLiteral("bench-card"), &error);
    if (!wall || !unit || !card) {
        state.SkipWithError("the wall or the veth pair cannot be opened");
        return;
    }
    // Only port 0's cards answer: the pair stands for that port.
    PanelSimulator simulator(*wall);
    std::vector<size_t> portZero;
    for (size_t i = 0; i < simulator.wall().cards.size(); ++i) {
        if (simulator.wall().cards[i].port == 0)
            portZero.push_back(i);
    }
    std::atomic<bool> stop{false};
    std::thread cards([&] {
        pollfd fd{card->descriptor(), POLLIN, 0};
        while (!stop.load(std::memory_order_relaxed)) {
            if (::poll(&fd, 1, 10) <= 0)
                continue;
            while (std::optional<PacketPort::Received> frame = card->receive()) {
                if (!simulate) {
                    card->send(frame->destination, frame->source, frame->payload);
                    continue;
                }
                for (const PanelSimulator::Frame &reply : simulator.receive(
                         0, frame->source, frame->destination, frame->payload.data(), frame->payload.size()))
                    card->send(reply.source, reply.destination, reply.bytes);
            }
        }
    });
    const MacAddress unitAddress{0x02, 0, 0, 0, 0, 0x10};
    size_t next = 0;
    quint8 transaction = 0;
    int lost = 0;
    pollfd fd{unit->descriptor(), POLLIN, 0};
    for (auto _ : state) {
        const SimulatedCard &c = wall->cards[portZero[next]];
        next = (next + 1) % portZero.size();
        transaction = quint8(transaction % 255 + 1);
        unit->send(unitAddress, c.wireAddress(), readRequest(c, transaction));
        bool answered = false;
        while (!answered && ::poll(&fd, 1, 100) > 0) {
            while (std::optional<PacketPort::Received> reply = unit->receive())
                answered = answered || (reply->payload.size() > 4 && reply->payload[4] == transaction);
        }
        lost += answered ? 0 : 1;
    }
    stop = true;
    cards.join();
    state.counters["round trips/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lost"] = lost;
}

void BM_VethRawEcho(benchmark::State &state)
{
    roundTrips(state, false);
}
BENCHMARK(BM_VethRawEcho)->UseRealTime();

void BM_VethSimulatorRead(benchmark::State &state)
{
    roundTrips(state, true);
}
BENCHMARK(BM_VethSimulatorRead)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
