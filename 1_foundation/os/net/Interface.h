#pragma once
// One Ethernet interface of the unit and its configuration: a static address, or DHCP with
// IPv4 link-local addressing as the fall-back. A started interface runs one "Interface config
// thread" that follows the kernel's link events, drives the DHCP client or the link-local
// client, and reports through the callback.
//
// start(), stop() and forceLink() run on one controlling thread (the main thread in practice),
// never concurrently for one interface. The config thread shares only the running flag, the wake
// pipe, the link override and the recorded DHCP server with them.

#include "os/net/InterfaceConfig.h"
#include "os/net/MacAddress.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class NetworkBackend;
class Thread;

class Interface
{
public:
    // Link override values of forceLink.
    static constexpr int NoOverride = -1;
    static constexpr int ForcedUp = int(LinkStateBits::Up | LinkStateBits::Running);
    static constexpr int ForcedDown = 0;

    // The backend must outlive the interface.
    Interface(int index, const std::string &name, int kernelIndex, const MacAddress &mac, NetworkBackend &backend);
    ~Interface();
    Interface(const Interface &) = delete;
    Interface &operator=(const Interface &) = delete;

    int index() const { return m_index; }
    const std::string &name() const { return m_name; }
    int kernelIndex() const { return m_kernelIndex; }
    const MacAddress &mac() const { return m_mac; }
    NetworkBackend &backend() const { return m_backend; }

    // The server that last bound the interface by DHCP (host order; 0 none). Any thread.
    uint32_t dhcpServer() const { return m_dhcpServer.load(); }
    void setDhcpServer(uint32_t server) { m_dhcpServer = server; }

    // Configures the interface and starts its config thread. A static configuration is applied
    // here and reported (IP_ADDRESS_CHANGED) on the calling thread; the result is false when its
    // address or its default route could not be set. A dynamic one only brings the interface up;
    // the config thread starts DHCP or link-local once the link is running. False also when the
    // wake pipe cannot be created (nothing is started then). The interface must be stopped.
    bool start(const InterfaceConfig &config, InterfaceEventCallback callback);
    // Ends the config thread (which releases a DHCP lease or a link-local address first), removes
    // a static address and its route, and takes the interface down. Nothing when not started.
    void stop();
    bool isStarted() const { return m_thread != nullptr; }

    // From now on the link is taken as up (true) or down, whatever the kernel reports.
    void forceLink(bool up);

private:
    struct ConfigThreadState;

    static void configThreadEntry(void *self);
    void configThread();
    void handleLinkStateChanged(ConfigThreadState &state, uint32_t newState);
    void report(InterfaceEvent event);
    void wake(char byte);

    const int m_index;
    const std::string m_name;
    const int m_kernelIndex;
    const MacAddress m_mac;
    NetworkBackend &m_backend;
    std::atomic<uint32_t> m_dhcpServer{0};

    std::unique_ptr<Thread> m_thread;
    std::atomic<bool> m_running{false};
    int m_wakePipe[2] = {-1, -1};
    InterfaceConfig m_config;
    InterfaceEventCallback m_callback = nullptr;
    uint32_t m_linkState = 0;
    int m_linkMonitor = -1;
    std::atomic<int> m_linkOverride{NoOverride};
};
