// The unit's side of the network namespace tests, run under "ip netns exec" so that sysfs shows
// the namespace's own interfaces. It builds the interface table and then follows commands on
// standard input, one per line, answering on standard output:
//   start FLAGS ADDRESS NETMASK GATEWAY  -> "started 0|1"   (restartInterface)
//   stop                                 -> "stopped"
//   force 0|1                            -> "forced"
//   query                                -> "state address=A netmask=M gateway=G gatewayValid=0|1
//                                            up=0|1 server=S mac=M macIndex=I" (one line)
//   route ADDRESS                        -> "routed 0|1"    (addRoute, a host route)
//   advance MS                           -> "advanced 0|1"  (--manual-clock only, see below)
//   quit (or end of input)               -> "bye", after shutdownNetworkInterfaces
// Interface events arrive as "event CODE MS ADDRESS", MS being milliseconds since the start.
//
// Options: --interface NAME (default: the first of the table), --time-scale N (the config
// thread's clocks run N times faster, so that seconds-long protocol timers take milliseconds),
// --manual-clock (the config thread's clocks stand still until "advance MS" moves them; the
// address settings and unicast datagrams of the unit are then reported as "configured ADDRESS
// NETMASK" and "udp ADDRESS:PORT sent|failed"), --list (print "ready COUNT" and the names, then
// exit), --send-multicast GROUP PORT TEXT and --receive-multicast GROUP PORT (one datagram through
// the socket layer, then exit).

#include "os/net/InterfaceControl.h"
#include "os/net/Ipv4.h"
#include "os/net/KernelNetworkBackend.h"
#include "os/net/NetworkInterfaces.h"
#include "os/net/Socket.h"
#include "os/threads/Clock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The kernel backend with clocks that run faster than real time, for the protocol timers.
class ScaledClockBackend : public KernelNetworkBackend
{
public:
    explicit ScaledClockBackend(double scale) : m_scale(scale), m_startMs(int64_t(::monotonicMs())) { }

    int64_t monotonicMs() override { return m_startMs + int64_t(double(realElapsedMs()) * m_scale); }
    int64_t leaseSeconds() override { return 1000 + int64_t(double(realElapsedMs()) * m_scale / 1000.0); }
    int waitReadable(pollfd *descriptors, size_t count, int64_t timeoutMs) override
    {
        const int64_t real = timeoutMs < 0 ? -1 : int64_t(std::ceil(double(timeoutMs) / m_scale));
        return KernelNetworkBackend::waitReadable(descriptors, count, real);
    }

private:
    int64_t realElapsedMs() const { return int64_t(::monotonicMs()) - m_startMs; }

    double m_scale;
    int64_t m_startMs;
};

std::mutex outputMutex;
uint64_t startMs = 0;
int watchedIndex = 0;

void say(const std::string &line)
{
    std::lock_guard<std::mutex> guard(outputMutex);
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

// The kernel backend on a clock that moves only when advance() is called, so that a protocol
// timer runs out when the test says and never because this machine was slow to answer. One
// config thread waits on it (the helper starts one interface).
class ManualClockBackend : public KernelNetworkBackend
{
public:
    ManualClockBackend() : m_startMs(int64_t(::monotonicMs()))
    {
        if (pipe2(m_wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
            m_wakePipe[0] = m_wakePipe[1] = -1;
    }

    int64_t monotonicMs() override { return m_startMs + m_nowMs.load(); }
    int64_t leaseSeconds() override { return 1000 + m_nowMs.load() / 1000; }

    int waitReadable(pollfd *descriptors, size_t count, int64_t timeoutMs) override
    {
        std::vector<pollfd> all(descriptors, descriptors + count);
        all.push_back({m_wakePipe[0], POLLIN, 0});
        std::unique_lock<std::mutex> lock(m_mutex);
        const int64_t deadlineMs = timeoutMs < 0 ? -1 : m_nowMs.load() + timeoutMs;
        for (;;) {
            if (deadlineMs >= 0 && m_nowMs.load() >= deadlineMs) {
                for (size_t i = 0; i < count; ++i)
                    descriptors[i].revents = 0;
                return 0;
            }
            m_waiting = true;
            m_waitingEpoch = m_epoch;
            m_waitingDeadlineMs = deadlineMs;
            m_changed.notify_all();
            lock.unlock();
            const int ready = ::poll(all.data(), all.size(), -1);
            lock.lock();
            m_waiting = false;
            if (ready < 0)
                return ready;
            if (all.back().revents) {
                char bytes[16];
                while (::read(m_wakePipe[0], bytes, sizeof bytes) > 0) { }
            }
            int own = 0;
            for (size_t i = 0; i < count; ++i) {
                descriptors[i].revents = all[i].revents;
                own += all[i].revents != 0;
            }
            if (own > 0)
                return own;
        }
    }

    // Moves the clock forward by ms, stopping at each deadline of the config thread on the way so
    // that its timers run out in order, as in real time. Returns once the thread waits again with
    // nothing due; false when it was not waiting within 30 s.
    bool advance(int64_t ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const int64_t targetMs = m_nowMs.load() + ms;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            if (!m_changed.wait_until(lock, bound, [&] { return m_waiting && m_waitingEpoch == m_epoch; }))
                return false;
            if (m_nowMs.load() >= targetMs)
                return true;
            const bool dueFirst = m_waitingDeadlineMs >= 0 && m_waitingDeadlineMs < targetMs;
            m_nowMs = dueFirst ? m_waitingDeadlineMs : targetMs;
            ++m_epoch;
            const char byte = 0;
            (void)!::write(m_wakePipe[1], &byte, 1);
        }
    }

    bool setInterfaceIp(const std::string &name, uint32_t address, uint32_t netmask) override
    {
        const bool set = KernelNetworkBackend::setInterfaceIp(name, address, netmask);
        if (set)
            say("configured " + ipv4ToStdString(address) + " " + ipv4ToStdString(netmask));
        return set;
    }

    bool sendUdp(uint32_t sourceAddress, uint16_t sourcePort, uint32_t destinationAddress, uint16_t destinationPort,
                 const uint8_t *data, size_t length) override
    {
        const bool sent =
            KernelNetworkBackend::sendUdp(sourceAddress, sourcePort, destinationAddress, destinationPort, data, length);
        say("udp " + ipv4ToStdString(destinationAddress) + ":" + std::to_string(destinationPort) +
            (sent ? " sent" : " failed"));
        return sent;
    }

private:
    const int64_t m_startMs;
    std::atomic<int64_t> m_nowMs{0};
    int m_wakePipe[2] = {-1, -1};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex: whether the config thread is in poll(), the clock's epoch when it began
    // to wait there, and its deadline then (-1 none).
    bool m_waiting = false;
    uint64_t m_epoch = 0;
    uint64_t m_waitingEpoch = 0;
    int64_t m_waitingDeadlineMs = -1;
};

void onEvent(int index, InterfaceEvent event)
{
    say("event " + std::to_string(int(event)) + " " + std::to_string(::monotonicMs() - startMs) + " " +
        ipv4ToStdString(networkInterfaceAddress(index)));
}

uint32_t parseAddress(const char *text)
{
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return ntohl(address.s_addr);
}

int multicast(bool send, int index, const char *group, int port, const char *text)
{
    Socket socket;
    if (!socket.create(false, SocketOption::ReuseAddress | SocketOption::MulticastLoop))
        return 2;
    const SocketAddress groupAddress = SocketAddress::fromAddressAndPort(parseAddress(group), uint16_t(port));
    if (send) {
        socket.setOptions(SocketOption::MulticastTtl, 1);
        if (!socket.setMulticastInterface(networkInterfaceAddress(index)))
            return 3;
        const bool sent = socket.sendTo(text, std::strlen(text), groupAddress) == ssize_t(std::strlen(text));
        socket.close();
        say(sent ? "sent" : "send failed");
        return sent ? 0 : 4;
    }
    if (!socket.bind(SocketAddress::fromAddressAndPort(0, uint16_t(port))) || !socket.bindToDevice(index) ||
        !socket.joinMulticastGroup(groupAddress, true, index))
        return 5;
    say("joined");
    char buffer[256];
    SocketAddress source;
    if (socket.waitReadable(30000) != 1)
        return 6;
    const ssize_t length = socket.receiveFrom(buffer, sizeof buffer - 1, &source);
    if (length <= 0)
        return 7;
    buffer[length] = 0;
    say(std::string("received ") + buffer + " from " + source.toStdString(false));
    socket.joinMulticastGroup(groupAddress, false, index);
    socket.close();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    startMs = ::monotonicMs();
    std::string interfaceName;
    double scale = 1;
    bool manualClock = false;
    bool list = false;
    const char *multicastGroup = nullptr;
    int multicastPort = 0;
    const char *multicastText = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--interface" && i + 1 < argc)
            interfaceName = argv[++i];
        else if (option == "--time-scale" && i + 1 < argc)
            scale = std::atof(argv[++i]);
        else if (option == "--manual-clock")
            manualClock = true;
        else if (option == "--list")
            list = true;
        else if ((option == "--send-multicast" && i + 3 < argc) || (option == "--receive-multicast" && i + 2 < argc)) {
            multicastGroup = argv[++i];
            multicastPort = std::atoi(argv[++i]);
            if (option == "--send-multicast")
                multicastText = argv[++i];
        }
    }

    static ScaledClockBackend scaledBackend(scale > 0 ? scale : 1);
    static ManualClockBackend manualBackend;
    const bool initialised = manualClock ? networkInterfacesInit(manualBackend)
        : scale == 1                     ? networkInterfacesInit()
                                         : networkInterfacesInit(scaledBackend);
    if (!initialised) {
        say("init failed");
        return 1;
    }
    watchedIndex = interfaceName.empty() ? 0 : findNetworkInterface(interfaceName);
    if (list) {
        std::string names;
        for (int i = 0; i < networkInterfaceCount(); ++i) {
            std::string name;
            networkInterfaceName(i, &name);
            names += " " + name;
        }
        say("ready " + std::to_string(networkInterfaceCount()) + names);
        return 0;
    }
    if (watchedIndex < 0 || watchedIndex >= networkInterfaceCount()) {
        say("no interface");
        return 1;
    }
    if (multicastGroup)
        return multicast(multicastText != nullptr, watchedIndex, multicastGroup, multicastPort, multicastText);
    say("ready " + std::to_string(networkInterfaceCount()));

    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        char command[32] = {};
        char address[32] = "0.0.0.0", netmask[32] = "0.0.0.0", gateway[32] = "0.0.0.0";
        unsigned flags = 0;
        if (std::sscanf(line, "%31s", command) != 1)
            continue;
        const std::string name = command;
        if (name == "start") {
            std::sscanf(line, "%*s %u %31s %31s %31s", &flags, address, netmask, gateway);
            InterfaceConfig config;
            config.flags = flags;
            config.address = parseAddress(address);
            config.netmask = parseAddress(netmask);
            config.gateway = parseAddress(gateway);
            const bool started = restartInterface(watchedIndex, config, onEvent);
            say(std::string("started ") + (started ? "1" : "0"));
        } else if (name == "stop") {
            stopInterface(watchedIndex);
            say("stopped");
        } else if (name == "force") {
            int up = 0;
            std::sscanf(line, "%*s %d", &up);
            forceInterfaceLink(watchedIndex, up != 0);
            say("forced");
        } else if (name == "query") {
            uint32_t gatewayAddress = 0;
            const bool gatewayValid = networkInterfaceGatewayValid(watchedIndex, &gatewayAddress);
            const MacAddress mac = networkInterfaceMac(watchedIndex);
            char macText[18];
            std::snprintf(macText, sizeof macText, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
                          mac[4], mac[5]);
            say("state address=" + ipv4ToStdString(networkInterfaceAddress(watchedIndex)) +
                " netmask=" + ipv4ToStdString(networkInterfaceNetmask(watchedIndex)) + " gateway=" +
                ipv4ToStdString(networkInterfaceGateway(watchedIndex)) + " gatewayValid=" + (gatewayValid ? "1" : "0") +
                " up=" + (networkInterfaceIsUp(watchedIndex) ? "1" : "0") +
                " server=" + ipv4ToStdString(networkInterfaceDhcpServer(watchedIndex)) + " mac=" + macText +
                " macIndex=" + std::to_string(findNetworkInterfaceByMac(mac)));
        } else if (name == "route") {
            std::sscanf(line, "%*s %31s", address);
            std::string interfaceName;
            networkInterfaceName(watchedIndex, &interfaceName);
            say(std::string("routed ") + (addRoute(parseAddress(address), interfaceName) ? "1" : "0"));
        } else if (name == "advance" && manualClock) {
            long long ms = 0;
            std::sscanf(line, "%*s %lld", &ms);
            say(std::string("advanced ") + (manualBackend.advance(ms) ? "1" : "0"));
        } else if (name == "quit") {
            break;
        }
    }
    shutdownNetworkInterfaces();
    say("bye");
    return 0;
}
