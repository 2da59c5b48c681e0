// The raw interface over a veth pair of its own (root only): frames sent per second, beside the
// same sends made on a bare packet socket, and the request/reply round trip through the event
// loop, beside the same exchange on a bare packet socket, both against the minimal C echo of
// packet_echo.c at the far end. Round trips report their median and 99th percentile.

#include "hardware/RawInterface.h"
#include "os/net/NetworkInterfaces.h"
#include "os/net/RawSocket.h"
#include "packet_echo.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <linux/if_packet.h>
#include <memory>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint16_t kPanelEthertype = 0x8944;
constexpr unsigned kPayloadBytes = 64;
// The same address the VethPair constructor gives the far end in text form, 02:00:00:00:00:0b;
// change both together. The leading 0x02 marks it as locally administered, so it belongs to no
// vendor's range.
const MacAddress kFarMac{0x02, 0, 0, 0, 0, 0x0b};

// The pair "cvb<pid>a" (ours) and "cvb<pid>b" (the echo's), made on first use, removed at exit.
class VethPair
{
public:
    // A setup that failed is not tried again: later calls return the same object with ready()
    // still false, and each benchmark then skips itself.
    static VethPair &instance()
    {
        static VethPair pair;
        return pair;
    }
    ~VethPair()
    {
        // Deleting the near end is enough, since the kernel removes a veth peer together with its
        // partner.
        if (m_ready)
            QProcess::execute("ip", {"link", "del", m_near});
    }
    bool ready() const { return m_ready; }
    const QString &near() const { return m_near; }
    const QString &far() const { return m_far; }
    int number() const { return m_number; }

private:
    VethPair()
    {
        // Without root no ip command runs; m_ready stays false and the destructor has nothing to
        // remove.
        if (::geteuid() != 0)
            return;
        const QString tag = QString::number(::getpid());
        // The process id keeps two concurrent runs apart. Linux allows 15 characters in an
        // interface name, and a seven-digit id gives 11, as in cvb1234567a.
        m_near = "cvb" + tag + "a";
        m_far = "cvb" + tag + "b";
        if (QProcess::execute("ip",
                              {"link", "add", m_near, "address", "02:00:00:00:00:0a", "type", "veth", "peer", "name",
                               m_far, "address", "02:00:00:00:00:0b"}) != 0)
            return;
        m_ready = QProcess::execute("ip", {"link", "set", m_near, "up"}) == 0 &&
            QProcess::execute("ip", {"link", "set", m_far, "up"}) == 0;
        // The interface list is dropped and built again only now that the pair exists, so that the
        // lookup by name below can find the near end.
        shutdownNetworkInterfaces();
        m_number = m_ready && networkInterfacesInit() ? findNetworkInterface(m_near.toStdString()) : -1;
        // ready() therefore promises both ends up and a valid number for RawInterface::create, not
        // just a pair that was created.
        m_ready = m_ready && m_number >= 0;
    }

    QString m_near;
    QString m_far;
    int m_number = -1;
    bool m_ready = false;
};

// A bare datagram packet socket on our end, bound as the raw interface binds its own.
int bareSocket(int &kernelIndex)
{
    // The kernel's own index, which sockaddr_ll needs, is not the number() that the raw interface
    // takes. It goes back to the caller because farAddress needs it too.
    kernelIndex = int(if_nametoindex(VethPair::instance().near().toUtf8().constData()));
    return openRawSocket(kPanelEthertype, kernelIndex);
}

// Builds the destination for sendto. On a datagram packet socket the kernel writes the Ethernet
// header from this address, so the benchmarks pass the payload alone.
sockaddr_ll farAddress(int kernelIndex)
{
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_protocol = htons(kPanelEthertype);
    to.sll_ifindex = kernelIndex;
    to.sll_halen = 6;
    std::copy(kFarMac.begin(), kFarMac.end(), to.sll_addr);
    return to;
}

// Sorts the caller's samples in place and picks by position. Ten samples give index 5 for the
// median and index 9 for the 99th percentile; 1000 give 500 and 990. With no samples there is
// nothing to index, so no counters are set.
void reportRoundTrips(benchmark::State &state, std::vector<double> &microseconds)
{
    if (microseconds.empty())
        return;
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"] = microseconds[std::min(microseconds.size() - 1, microseconds.size() * 99 / 100)];
}

void bareSocketSend(benchmark::State &state)
{
    if (!VethPair::instance().ready())
        return state.SkipWithError("needs root to create a veth pair");
    int kernelIndex = 0;
    const int descriptor = bareSocket(kernelIndex);
    const sockaddr_ll to = farAddress(kernelIndex);
    const std::vector<uint8_t> payload(kPayloadBytes, 0x5A);
    // No echo is started for this benchmark: only the send call is timed, and no reply is awaited.
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            sendto(descriptor, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to));
    }
    state.SetItemsProcessed(state.iterations());
    close(descriptor);
}

void rawInterfaceSend(benchmark::State &state)
{
    if (!VethPair::instance().ready())
        return state.SkipWithError("needs root to create a veth pair");
    std::unique_ptr<Hardware::RawInterface> raw(
        Hardware::RawInterface::create(VethPair::instance().number(), kPanelEthertype));
    const std::vector<uint8_t> payload(kPayloadBytes, 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(raw->send(kFarMac, payload.data(), kPayloadBytes));
    state.SetItemsProcessed(state.iterations());
}

void bareSocketRoundTrip(benchmark::State &state)
{
    // The order matters: the echo is started only once the far end exists. After a successful
    // start every path must reach packet_echo_stop, as only one echo can run at a time.
    if (!VethPair::instance().ready() ||
        packet_echo_start(VethPair::instance().far().toUtf8().constData(), kPanelEthertype) != 0)
        return state.SkipWithError("needs root to create a veth pair and the echo");
    int kernelIndex = 0;
    const int descriptor = bareSocket(kernelIndex);
    const sockaddr_ll to = farAddress(kernelIndex);
    std::vector<uint8_t> payload(kPayloadBytes, 0x5A);
    std::vector<uint8_t> reply(2048);
    std::vector<double> microseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sendto(descriptor, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
        pollfd readable{descriptor, POLLIN, 0};
        // poll gives 0 after a second of silence and -1 on an error, so anything but 1 ends the
        // run before recv could block.
        if (poll(&readable, 1, 1000) != 1 || recv(descriptor, reply.data(), reply.size(), 0) <= 0) {
            state.SkipWithError("no reply from the echo");
            // Leaves the loop rather than the function, so the samples so far are reported, the
            // socket is closed and the echo is stopped.
            break;
        }
        microseconds.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    reportRoundTrips(state, microseconds);
    close(descriptor);
    packet_echo_stop();
}

// Carries the reply count from the callback to the waiting loop through the raw interface's
// userValue pointer.
struct Replies
{
    int count = 0;
};

void countReply(const MacAddress &, const MacAddress &, int, const uint8_t *, unsigned, void *userValue)
{
    // A plain int is enough, as the callback runs inside processEvents on the thread that also
    // reads the count.
    ++static_cast<Replies *>(userValue)->count;
}

void rawInterfaceRoundTrip(benchmark::State &state)
{
    if (!VethPair::instance().ready() ||
        packet_echo_start(VethPair::instance().far().toUtf8().constData(), kPanelEthertype) != 0)
        return state.SkipWithError("needs root to create a veth pair and the echo");
    std::unique_ptr<Hardware::RawInterface> raw(
        Hardware::RawInterface::create(VethPair::instance().number(), kPanelEthertype));
    Replies replies;
    raw->callback = countReply;
    raw->userValue = &replies;
    const std::vector<uint8_t> payload(kPayloadBytes, 0x5A);
    // Wakes the event loop at least once a second, so a lost reply cannot block the wait.
    QTimer wake;
    wake.start(1000);
    std::vector<double> microseconds;
    for (auto _ : state) {
        // The count runs on over all iterations, so each one waits for one more than it found:
        // after 41 replies it waits for the 42nd.
        const int expected = replies.count + 1;
        const auto start = std::chrono::steady_clock::now();
        raw->send(kFarMac, payload.data(), kPayloadBytes);
        // The reply comes through the socket notifier, as on the unit's event loop.
        while (replies.count < expected) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            // The limit is checked only after a pass has returned, so a lost reply can take nearly
            // two seconds to give up. If the wake timer fires 0.7 s after the send, the wait goes
            // on until it fires again at 1.7 s.
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1))
                break;
        }
        // Counts again instead of relying on how the loop ended, because the pass that crossed the
        // one-second limit may also have delivered the reply.
        if (replies.count < expected) {
            state.SkipWithError("no reply from the echo");
            break;
        }
        microseconds.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    reportRoundTrips(state, microseconds);
    // The interface holds a pointer to replies, which is declared after it and would be destroyed
    // first at the end of the function. Destroying the interface here keeps that pointer valid for
    // its whole life.
    raw.reset();
    packet_echo_stop();
}

BENCHMARK(bareSocketSend);
BENCHMARK(rawInterfaceSend);
BENCHMARK(bareSocketRoundTrip);
BENCHMARK(rawInterfaceRoundTrip);

} // namespace
