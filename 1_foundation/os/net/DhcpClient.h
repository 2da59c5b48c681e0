#pragma once
// The client side of DHCP (RFC 2131) for one interface: obtains, renews, rebinds and releases an
// IPv4 lease. It has no thread of its own: the interface's config thread calls its steps, keeps
// its deadline and the protocol socket, and turns its state changes into interface events.
//
// Each step takes the protocol socket (in/out, -1 when closed) and, where it can arm a timer, a
// time-out out-value in milliseconds that the caller presets to -1 (no time-out); each returns
// the new state. Touched only by the interface's config thread.

#include "os/net/DhcpMessage.h"

#include <cstdint>

class Interface;
class NetworkBackend;

enum class DhcpState : uint32_t {
    INIT = 0,
    SELECTING = 1,
    REQUESTING = 2,
    BOUND = 3,
    RENEWING = 4,
    REBINDING = 5,
    RELEASED = 6,
    FAILED = 7,
    INVALID = 8,
};

class DhcpClient
{
public:
    // A lease of this length never ends.
    static constexpr uint32_t InfiniteLease = 0xFFFFFFFFu;
    // Lease assumed when the acknowledgement names none.
    static constexpr uint32_t DefaultLeaseSeconds = 3600;
    // From the start step, or after a lost lease, to the first DISCOVER.
    static constexpr int64_t StartDelayMs = 500;

    explicit DhcpClient(Interface &interface);

    // Arms the first DISCOVER when in INIT.
    DhcpState start(int &protocolSocket, int64_t &timeoutMs);
    DhcpState onTimeout(int &protocolSocket, int64_t &timeoutMs);
    // The protocol socket is readable.
    DhcpState onReceive(int &protocolSocket, int64_t &timeoutMs);
    // The link is lost: removes a leased address and its route; INIT, keeping the address so
    // that the next DISCOVER asks for it again.
    DhcpState stop(int &protocolSocket);
    // The config thread ends: releases a lease and removes the address and route; RELEASED.
    DhcpState release(int &protocolSocket);

    DhcpState state() const { return m_state; }
    uint32_t retries() const { return m_retries; }
    uint32_t xid() const { return m_xid; }
    uint32_t server() const { return m_server; }
    uint32_t address() const { return m_address; }
    uint32_t gateway() const { return m_gateway; }
    int64_t leaseStart() const { return m_leaseStart; }
    uint32_t lease() const { return m_lease; }
    // Seconds after the lease start.
    int64_t renewTime() const { return m_renewTime; }
    int64_t rebindTime() const { return m_rebindTime; }

private:
    void sendDhcpDiscover();
    void sendDhcpRequest();
    void sendDhcpRenewRequest();
    void sendDhcpRebindRequest();
    void sendDhcpRelease();
    void sendRawBroadcast(const DhcpMessage &message);
    void addParameterRequestList(DhcpMessage &message);

    bool holdsLease() const;
    void removeLeasedConfiguration();
    void closeSocket(int &protocolSocket);
    int64_t millisecondsUntil(int64_t secondsAfterLeaseStart) const;
    DhcpState acknowledge(const DhcpMessage &message, size_t optionsLength, int &protocolSocket, int64_t &timeoutMs);

    Interface &m_interface;
    NetworkBackend &m_backend;
    DhcpState m_state = DhcpState::INIT;
    uint32_t m_retries = 0;
    uint32_t m_xid = 0;
    uint32_t m_server = 0;
    uint32_t m_address = 0;
    uint32_t m_gateway = 0;
    int64_t m_leaseStart = 0;
    uint32_t m_lease = 0;
    int64_t m_renewTime = 0;
    int64_t m_rebindTime = 0;
};
