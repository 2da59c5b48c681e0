#pragma once
// IPv4 link-local addressing (RFC 3927) for one interface: probes a random candidate in
// 169.254.1.0 to 169.254.254.255 with ARP, announces it, configures it with netmask 255.255.0.0,
// then defends it. Like DhcpClient it has no thread: the interface's config thread calls its
// steps, keeps its deadline and its protocol socket (an ARP packet socket), and reports a claimed
// or given-up address. Each step takes the socket (in/out) and, where it can arm a timer, a
// time-out out-value in milliseconds preset to -1; each returns the new state.
//
// The candidate survives stop() and start(), so after a link flap the same address is tried
// again. Touched only by the interface's config thread.

#include <cstdint>

class Interface;
class NetworkBackend;
struct ArpPacket;

enum class LinkLocalState : uint32_t {
    PROBE = 0,
    ANNOUNCE = 1,
    MONITOR = 2,
    DEFEND = 3,
};

class LinkLocalClient
{
public:
    static constexpr uint32_t Netmask = 0xFFFF0000u;
    static constexpr uint32_t ProbeCount = 3;
    static constexpr uint32_t AnnounceCount = 2; // after the one that ends probing
    static constexpr int64_t AnnounceIntervalMs = 2000;
    static constexpr int64_t DefendIntervalMs = 10000;
    // After this many conflicts in a row a new candidate is probed only after RateLimitDelayMs.
    static constexpr uint32_t MaxConflicts = 10;
    static constexpr int64_t RateLimitDelayMs = 60000;

    explicit LinkLocalClient(Interface &interface);

    // Opens the ARP socket (a failure leaves it -1 and the client runs on without it), picks a
    // candidate when it has none, and arms the first probe after 0 to 999 ms.
    LinkLocalState start(int &protocolSocket, int64_t &timeoutMs);
    LinkLocalState onTimeout(int &protocolSocket, int64_t &timeoutMs);
    // The ARP socket is readable.
    LinkLocalState onReceive(int &protocolSocket, int64_t &timeoutMs);
    // Removes a configured address, closes the socket; PROBE, keeping the candidate.
    LinkLocalState stop(int &protocolSocket);

    LinkLocalState state() const { return m_state; }
    uint32_t candidate() const { return m_candidate; }
    uint32_t probes() const { return m_probes; }
    uint32_t announcements() const { return m_announcements; }
    uint32_t conflicts() const { return m_conflicts; }

private:
    void sendArp(int protocolSocket, bool probe);
    bool isConflict(const ArpPacket &packet) const;
    bool isProbeForCandidate(const ArpPacket &packet) const;
    void restartProbing(int64_t &timeoutMs);

    Interface &m_interface;
    NetworkBackend &m_backend;
    LinkLocalState m_state = LinkLocalState::PROBE;
    uint32_t m_candidate = 0;
    uint32_t m_probes = 0;
    uint32_t m_announcements = 0;
    uint32_t m_conflicts = 0;
};

// A random address in 169.254.1.0 to 169.254.254.255 (host order), drawn from the backend's
// generator.
uint32_t pickLinkLocalAddress(NetworkBackend &backend);
