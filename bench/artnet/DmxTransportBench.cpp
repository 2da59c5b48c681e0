// The live-control tick on the unit's DMX transports under a flood on loopback: the Art-Net node
// and the sACN transport, on socket links at 127.0.0.1, receive 1,000 or 10,000 datagrams a second
// from a sender thread while the engine ticks on a 40 ms grid; each tick (service, decoding, values
// written) is timed against the 40 ms tick period, and the share of the datagrams sent that the
// ticks took is counted. Under a full flood (four desks sending the unit's universe as fast as
// loopback takes it) each tick is timed beside the idle tick, with its level changes counted lost
// or written. The latency from a desk's datagram, sent at a random moment between two
// ticks, to its value in the LiveControlValue object, against one frame. A desk of 200 universes
// at 44 Hz with the unit's universe last in each round: every level change reaches its value
// within a second (none lost), and no tick runs over the period.

#include "bench/ManualTimes.h"

#include "artnet/ArtNetNode.h"
#include "artnet/ArtNetPacket.h"
#include "sacn/SacnPacket.h"
#include "sacn/SacnTransport.h"
#include "sacn/tests/GroupGainProject.h"
#include "sacn/tests/LoopbackLinks.h"
#include "video_engine/LiveControlEngine.h"
#include "video_engine/tests/InertPanelProcessor.h"

#include "archive/Archive.h"
#include "zentavo_objects/LiveControlValue.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ParameterCount = 16;
constexpr uint16_t Universe = 1;
constexpr auto Tick = std::chrono::milliseconds(40);

// The project with its profile on the universe.
struct LiveProject
{
    LiveProject(uint32_t protocol, uint16_t universe) : database(group_gain::arrays())
    {
        group_gain::addProject(database, protocol, universe, ParameterCount);
    }

    object_test::ProjectTestDatabase database;
    InertPanelProcessor panels;
};

// A desk on the loopback address: ArtDmx or E1.31 data of the universe, first channel = level.
class Desk
{
public:
    Desk(uint32_t protocol, uint16_t port) : m_protocol(protocol)
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        m_to.sin_family = AF_INET;
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_to.sin_port = htons(port);
    }
    ~Desk()
    {
        stopFlood();
        if (m_socket >= 0)
            ::close(m_socket);
    }

    bool ok() const { return m_socket >= 0; }

    void send(uint8_t level, uint16_t universe = Universe)
    {
        uint8_t channels[512] = {};
        channels[0] = level;
        uint8_t datagram[artnet::MaxDatagram];
        size_t length = 0;
        if (m_protocol == LiveControlEngine::ArtNet) {
            length = artnet::writeDmx(++m_sequence, universe, channels, sizeof channels, datagram);
        } else {
            sacn::Packet packet = sacn::blankPacket();
            sacn::writeSource(packet, {}, 100, universe, "desk");
            length = sacn::setPropertyCount(packet, 513);
            packet[sacn::SequenceOffset] = ++m_sequence;
            std::memcpy(packet.data() + sacn::SlotsOffset, channels, sizeof channels);
            std::memcpy(datagram, packet.data(), length);
        }
        if (::sendto(m_socket, datagram, length, 0, reinterpret_cast<const sockaddr *>(&m_to), sizeof m_to) > 0)
            ++m_sent;
    }

    // Datagrams the socket took, from every thread that sent.
    uint64_t sent() const { return m_sent; }

    // Sends the same frame at the rate, spaced evenly, from a thread of its own; at a rate of 0 as
    // fast as the socket takes them. The frame's level is setLevel's, 7 until it is called.
    void startFlood(int perSecond)
    {
        m_running = true;
        m_thread = std::thread([this, perSecond] {
            const auto gap = std::chrono::nanoseconds(perSecond > 0 ? 1000000000 / perSecond : 0);
            auto next = Clock::now();
            while (m_running) {
                send(m_level);
                if (perSecond > 0) {
                    next += gap;
                    std::this_thread::sleep_until(next);
                }
            }
        });
    }
    void setLevel(uint8_t level) { m_level = level; }
    void stopFlood()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    uint32_t m_protocol;
    int m_socket = -1;
    sockaddr_in m_to{};
    uint8_t m_sequence = 0;
    std::atomic<bool> m_running{false};
    std::atomic<uint8_t> m_level{7};
    std::atomic<uint64_t> m_sent{0};
    std::thread m_thread;
};

double firstValue()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(LIVE_CONTROL_ARRAY_ID, 0);
    const auto *value = holder.as<LiveControlValue>();
    return value ? value->value : -1;
}

// The engine on the unit's transports over loopback links, opened on the profile (the benchmark is
// skipped with the reason when they cannot open).
struct Receiving
{
    Receiving(benchmark::State &state, uint32_t protocol, uint16_t universe = Universe)
        : project(protocol, universe),
          node(&artNetLink),
          transport(&sacnLink),
          engine(1, &project.panels, nullptr, {&node, &transport, nullptr})
    {
        engine.start();
        engine.openReceivers();
        if (!engine.artNetOpen() && !engine.sacnOpen())
            state.SkipWithError("the DMX transports could not open on loopback");
    }
    ~Receiving()
    {
        engine.closeAll();
        engine.stop();
    }

    bool open() const { return engine.artNetOpen() || engine.sacnOpen(); }
    uint64_t datagramsRead() const { return engine.artNetOpen() ? node.datagramsRead() : transport.datagramsRead(); }
    uint16_t port() const { return engine.artNetOpen() ? artNetLink.port() : sacnLink.port(); }

    LiveProject project;
    loopback_links::ArtNet artNetLink;
    loopback_links::Sacn sacnLink;
    ArtNetNode node;
    SacnTransport transport;
    LiveControlEngine engine;
};

void tickUnderFlood(benchmark::State &state, uint32_t protocol)
{
    Receiving receiving(state, protocol);
    Desk desk(protocol, receiving.port());
    if (!receiving.open() || !desk.ok())
        return;
    desk.startFlood(int(state.range(0)));
    ManualTimes times(state);
    auto next = Clock::now() + Tick;
    for (auto _ : state) {
        std::this_thread::sleep_until(next);
        next += Tick;
        const auto start = Clock::now();
        receiving.engine.update();
        times.add(start, Clock::now());
    }
    desk.stopFlood();
    // What is still waiting is read by the next tick.
    std::this_thread::sleep_until(next);
    receiving.engine.update();
    state.counters["taken_share"] = desk.sent() ? double(receiving.datagramsRead()) / double(desk.sent()) : 0.0;
}

void artNetTickUnderFlood(benchmark::State &state)
{
    tickUnderFlood(state, LiveControlEngine::ArtNet);
}
BENCHMARK(artNetTickUnderFlood)->Arg(1000)->Arg(10000)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

void sacnTickUnderFlood(benchmark::State &state)
{
    tickUnderFlood(state, LiveControlEngine::Sacn);
}
BENCHMARK(sacnTickUnderFlood)->Arg(1000)->Arg(10000)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// The p-th percentile (0-100) of the values, nearest rank.
double percentile(std::vector<double> values, int p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = (values.size() * size_t(p) + 99) / 100;
    return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}

// Each iteration one tick on the 40 ms grid, timed. Under a full flood, FloodSenders desks send
// the unit's universe as fast as loopback takes it; every ChangeTicks ticks they switch to another
// level, and a change whose value is not written by the next switch is lost. Without senders it is
// the idle tick, the anchor. Counters: the p99 of the ticks, the ticks over the 40 ms period, the
// changes lost and the datagrams a second the desks sent.
void tickUnderFullFlood(benchmark::State &state, uint32_t protocol, int senders)
{
    constexpr int ChangeTicks = 5;
    Receiving receiving(state, protocol);
    std::vector<std::unique_ptr<Desk>> desks;
    for (int n = 0; n < senders; ++n)
        desks.push_back(std::make_unique<Desk>(protocol, receiving.port()));
    if (!receiving.open())
        return;
    for (const auto &desk : desks) {
        if (!desk->ok())
            return;
        desk->startFlood(0);
    }
    ManualTimes times(state);
    std::vector<double> tickMs;
    int over = 0;
    int changes = 0;
    int lost = 0;
    uint8_t level = 255;
    bool written = true;
    const auto started = Clock::now();
    auto next = Clock::now() + Tick;
    for (auto _ : state) {
        if (tickMs.size() % ChangeTicks == 0 && senders > 0) {
            lost += written ? 0 : 1;
            level = level == 255 ? 0 : 255;
            for (const auto &desk : desks)
                desk->setLevel(level);
            ++changes;
            written = false;
        }
        std::this_thread::sleep_until(next);
        next += Tick;
        const auto start = Clock::now();
        receiving.engine.update();
        const auto end = Clock::now();
        times.add(start, end);
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        tickMs.push_back(ms);
        over += ms > 40.0 ? 1 : 0;
        written = written || firstValue() == (level == 255 ? 100.0 : 0.0);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    uint64_t sent = 0;
    for (const auto &desk : desks) {
        desk->stopFlood();
        sent += desk->sent();
    }
    state.counters["p99_ms"] = percentile(tickMs, 99);
    state.counters["ticks_over_period"] = over;
    state.counters["changes_lost"] = senders > 0 ? lost + (written ? 0 : 1) : 0;
    state.counters["changes"] = changes;
    state.counters["offered_per_s"] = seconds > 0 ? double(sent) / seconds : 0.0;
}

constexpr int FloodSenders = 4;

void artNetTickUnderFullFlood(benchmark::State &state)
{
    tickUnderFullFlood(state, LiveControlEngine::ArtNet, FloodSenders);
}
BENCHMARK(artNetTickUnderFullFlood)->Iterations(250)->UseManualTime()->Unit(benchmark::kMillisecond);

void sacnTickUnderFullFlood(benchmark::State &state)
{
    tickUnderFullFlood(state, LiveControlEngine::Sacn, FloodSenders);
}
BENCHMARK(sacnTickUnderFullFlood)->Iterations(250)->UseManualTime()->Unit(benchmark::kMillisecond);

void artNetIdleTick(benchmark::State &state)
{
    tickUnderFullFlood(state, LiveControlEngine::ArtNet, 0);
}
BENCHMARK(artNetIdleTick)->Iterations(250)->UseManualTime()->Unit(benchmark::kMillisecond);

void sacnIdleTick(benchmark::State &state)
{
    tickUnderFullFlood(state, LiveControlEngine::Sacn, 0);
}
BENCHMARK(sacnIdleTick)->Iterations(250)->UseManualTime()->Unit(benchmark::kMillisecond);

// A new level sent at a random moment of the tick period, then the engine ticking on its grid
// until the value is written.
void deskToValue(benchmark::State &state, uint32_t protocol)
{
    Receiving receiving(state, protocol);
    Desk desk(protocol, receiving.port());
    if (!receiving.open() || !desk.ok())
        return;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> phaseUs(0, 39999);
    ManualTimes times(state);
    uint8_t level = 0;
    auto next = Clock::now() + Tick;
    for (auto _ : state) {
        level = level == 255 ? 0 : 255;
        const double expected = level == 255 ? 100.0 : 0.0;
        std::this_thread::sleep_until(next - Tick + std::chrono::microseconds(phaseUs(random)));
        const auto sent = Clock::now();
        desk.send(level);
        for (int ticks = 0; ticks < 25; ++ticks) {
            std::this_thread::sleep_until(next);
            next += Tick;
            receiving.engine.update();
            if (firstValue() == expected)
                break;
        }
        times.add(sent, Clock::now());
    }
}

void artNetDeskToValue(benchmark::State &state)
{
    deskToValue(state, LiveControlEngine::ArtNet);
}
BENCHMARK(artNetDeskToValue)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

void sacnDeskToValue(benchmark::State &state)
{
    deskToValue(state, LiveControlEngine::Sacn);
}
BENCHMARK(sacnDeskToValue)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// A desk of 200 universes at 44 Hz, the unit's universe the last of each round: each iteration
// changes the unit's level and ticks the engine on its grid until the value is written, at most a
// second (25 ticks); a change not written by then is lost. Every tick is timed.
void manyUniverses(benchmark::State &state, uint32_t protocol)
{
    constexpr int Universes = 200;
    constexpr auto Round = std::chrono::microseconds(1000000 / 44);
    const uint16_t first = protocol == LiveControlEngine::Sacn ? 1 : 0;
    const uint16_t own = uint16_t(first + Universes - 1);
    Receiving receiving(state, protocol, own);
    Desk desk(protocol, receiving.port());
    if (!receiving.open() || !desk.ok())
        return;
    std::atomic<int> level{0};
    std::atomic<bool> running{true};
    std::thread sender([&] {
        auto next = Clock::now();
        while (running) {
            for (int u = 0; u < Universes; ++u) {
                const uint16_t universe = uint16_t(first + u);
                desk.send(universe == own ? uint8_t(level.load()) : uint8_t(u), universe);
            }
            next += Round;
            std::this_thread::sleep_until(next);
        }
    });
    ManualTimes times(state);
    int lost = 0;
    double longestTickMs = 0;
    auto next = Clock::now() + Tick;
    for (auto _ : state) {
        level = level == 255 ? 0 : 255;
        const double expected = level == 255 ? 100.0 : 0.0;
        const auto changed = Clock::now();
        bool written = false;
        for (int ticks = 0; ticks < 25 && !written; ++ticks) {
            std::this_thread::sleep_until(next);
            next += Tick;
            const auto start = Clock::now();
            receiving.engine.update();
            longestTickMs =
                std::max(longestTickMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            written = firstValue() == expected;
        }
        lost += written ? 0 : 1;
        times.add(changed, Clock::now());
    }
    running = false;
    sender.join();
    state.counters["changes_lost"] = lost;
    state.counters["longest_tick_ms"] = longestTickMs;
}

void artNetManyUniverses(benchmark::State &state)
{
    manyUniverses(state, LiveControlEngine::ArtNet);
}
BENCHMARK(artNetManyUniverses)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

void sacnManyUniverses(benchmark::State &state)
{
    manyUniverses(state, LiveControlEngine::Sacn);
}
BENCHMARK(sacnManyUniverses)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
