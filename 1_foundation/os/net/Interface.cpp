#include "os/net/Interface.h"

#include "os/files/Descriptor.h"
#include "os/net/DhcpClient.h"
#include "os/net/LinkLocalClient.h"
#include "os/net/LinkMonitor.h"
#include "os/net/NetworkBackend.h"
#include "os/threads/Thread.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr char LinkOverrideSignal = 'l';
constexpr char StopSignal = 0;
constexpr int ConfigThreadPriority = 3;

} // namespace

// The config thread's locals, shared with handleLinkStateChanged.
struct Interface::ConfigThreadState
{
    explicit ConfigThreadState(Interface &interface) : dhcp(interface), linkLocal(interface) { }

    uint32_t flags = 0;
    DhcpClient dhcp;
    LinkLocalClient linkLocal;
    int protocolSocket = -1;
    int64_t deadlineMs = -1;
    int64_t nowMs = 0;
    DhcpState lastDhcpState = DhcpState::INIT;
    LinkLocalState lastLinkLocalState = LinkLocalState::PROBE;

    void arm(int64_t timeoutMs)
    {
        if (timeoutMs >= 0)
            deadlineMs = nowMs + timeoutMs;
    }

    // Runs the client's time-out step when its deadline has passed and nothing was ready, else its
    // receive step when the protocol socket is readable, and re-arms the deadline from the step.
    // True when the client's state now differs from the one last reported; the deadline is then
    // cleared unless the step armed a new one.
    template<class Client, class State> bool step(Client &client, State lastReported, int ready, bool protocolReady)
    {
        int64_t timeoutMs = -1;
        bool stepRan = false;
        if (ready == 0 && deadlineMs >= 0 && nowMs >= deadlineMs) {
            client.onTimeout(protocolSocket, timeoutMs);
            stepRan = true;
        } else if (protocolReady) {
            client.onReceive(protocolSocket, timeoutMs);
            stepRan = true;
        }
        if (stepRan && timeoutMs >= 0)
            deadlineMs = nowMs + timeoutMs;
        if (client.state() == lastReported)
            return false;
        if (!stepRan || timeoutMs < 0)
            deadlineMs = -1;
        return true;
    }

    // The start step of the configured protocol, DHCP first.
    void startProtocol()
    {
        int64_t timeoutMs = -1;
        if (flags & InterfaceConfigFlags::Dhcp)
            dhcp.start(protocolSocket, timeoutMs);
        else if (flags & InterfaceConfigFlags::LinkLocal)
            linkLocal.start(protocolSocket, timeoutMs);
        arm(timeoutMs);
    }
};

Interface::Interface(int index, const std::string &name, int kernelIndex, const MacAddress &mac,
                     NetworkBackend &backend)
    : m_index(index), m_name(name), m_kernelIndex(kernelIndex), m_mac(mac), m_backend(backend)
{ }

Interface::~Interface()
{
    stop();
}

bool Interface::start(const InterfaceConfig &config, InterfaceEventCallback callback)
{
    if (m_thread)
        return false;
    if (pipe2(m_wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_wakePipe[0] = m_wakePipe[1] = -1;
        return false;
    }
    m_config = config;
    m_callback = callback;
    m_linkState = uint32_t(openLinkMonitor(m_name, &m_linkMonitor));
    if (m_linkOverride.load() != NoOverride)
        wake(LinkOverrideSignal);

    bool result = true;
    if (config.flags & InterfaceConfigFlags::Static) {
        if (m_backend.setInterfaceIp(m_name, config.address, config.netmask)) {
            result = m_backend.setDefaultRoute(true, m_name, config.gateway);
            if (result)
                report(InterfaceEvent::IP_ADDRESS_CHANGED);
        } else {
            m_backend.setDefaultRoute(true, m_name, config.gateway);
            result = false;
        }
    } else {
        m_backend.takeInterfaceUp(m_name);
    }

    m_running = true;
    m_thread = std::make_unique<Thread>();
    m_thread->start(configThreadEntry, this, "Interface config thread", ConfigThreadPriority);
    return result;
}

void Interface::stop()
{
    if (!m_thread)
        return;
    m_running = false;
    wake(StopSignal);
    m_thread->join();
    m_thread.reset();
    closeDescriptor(m_linkMonitor);
    if (m_config.flags & InterfaceConfigFlags::Static) {
        m_backend.setDefaultRoute(false, m_name, m_config.gateway);
        m_backend.clearInterfaceIp(m_name);
    }
    m_backend.takeInterfaceDown(m_name);
    closeDescriptor(m_wakePipe[0]);
    closeDescriptor(m_wakePipe[1]);
}

void Interface::forceLink(bool up)
{
    const int value = up ? ForcedUp : ForcedDown;
    if (m_linkOverride.exchange(value) != value)
        wake(LinkOverrideSignal);
}

void Interface::wake(char byte)
{
    if (m_wakePipe[1] != -1)
        (void)!::write(m_wakePipe[1], &byte, 1);
}

void Interface::report(InterfaceEvent event)
{
    if (m_callback)
        m_callback(m_index, event);
}

void Interface::configThreadEntry(void *self)
{
    static_cast<Interface *>(self)->configThread();
}

void Interface::configThread()
{
    ConfigThreadState state(*this);
    state.flags = m_config.flags;
    state.nowMs = m_backend.monotonicMs();
    if (m_linkState & LinkStateBits::Running)
        state.startProtocol();

    while (m_running.load()) {
        bool wakeReady = false;
        bool monitorReady = false;
        bool protocolReady = false;
        int ready = 0;
        if (state.deadlineMs < 0 || state.nowMs < state.deadlineMs) {
            pollfd descriptors[3] = {{m_wakePipe[0], POLLIN, 0}, {m_linkMonitor, POLLIN, 0}, {-1, POLLIN, 0}};
            size_t count = 2;
            if (state.protocolSocket != -1)
                descriptors[count++].fd = state.protocolSocket;
            ready =
                m_backend.waitReadable(descriptors, count, state.deadlineMs < 0 ? -1 : state.deadlineMs - state.nowMs);
            if (ready < 0) {
                state.nowMs = m_backend.monotonicMs();
                continue;
            }
            constexpr short readable = POLLIN | POLLHUP | POLLERR;
            wakeReady = descriptors[0].revents & readable;
            monitorReady = descriptors[1].revents & readable;
            protocolReady = count == 3 && (descriptors[2].revents & readable);
        }
        state.nowMs = m_backend.monotonicMs();

        if (wakeReady) {
            char byte = StopSignal;
            if (::read(m_wakePipe[0], &byte, 1) == 1 && byte == LinkOverrideSignal)
                handleLinkStateChanged(state, uint32_t(m_linkOverride.load()));
        } else if (monitorReady) {
            const int linkState = readLinkState(m_linkMonitor, m_kernelIndex);
            if (linkState != -1 && uint32_t(linkState) != m_linkState && m_linkOverride.load() == NoOverride)
                handleLinkStateChanged(state, uint32_t(linkState));
        } else if (state.flags & InterfaceConfigFlags::Dhcp) {
            if (!state.step(state.dhcp, state.lastDhcpState, ready, protocolReady))
                continue;
            const DhcpState last = state.lastDhcpState;
            const DhcpState newState = state.dhcp.state();
            const bool leaseLost = newState == DhcpState::INIT &&
                (last == DhcpState::BOUND || last == DhcpState::RENEWING || last == DhcpState::REBINDING);
            if ((last == DhcpState::REQUESTING && newState == DhcpState::BOUND) || leaseLost)
                report(InterfaceEvent::IP_ADDRESS_CHANGED);
            if (newState == DhcpState::FAILED) {
                state.flags &= ~InterfaceConfigFlags::Dhcp;
                if (state.flags & InterfaceConfigFlags::LinkLocal) {
                    int64_t linkLocalTimeoutMs = -1;
                    state.linkLocal.start(state.protocolSocket, linkLocalTimeoutMs);
                    state.arm(linkLocalTimeoutMs);
                }
            }
            state.lastDhcpState = newState;
        } else if (state.flags & InterfaceConfigFlags::LinkLocal) {
            if (!state.step(state.linkLocal, state.lastLinkLocalState, ready, protocolReady))
                continue;
            const LinkLocalState last = state.lastLinkLocalState;
            const LinkLocalState newState = state.linkLocal.state();
            if ((last == LinkLocalState::ANNOUNCE && newState == LinkLocalState::MONITOR) ||
                (last == LinkLocalState::DEFEND && newState == LinkLocalState::PROBE))
                report(InterfaceEvent::IP_ADDRESS_CHANGED);
            state.lastLinkLocalState = newState;
        } else if (ready == 0 && state.deadlineMs >= 0 && state.nowMs >= state.deadlineMs) {
            state.deadlineMs = -1;
        }
    }

    if (state.flags & InterfaceConfigFlags::Dhcp)
        state.dhcp.release(state.protocolSocket);
    else if (state.flags & InterfaceConfigFlags::LinkLocal)
        state.linkLocal.stop(state.protocolSocket);
    if (state.protocolSocket != -1)
        m_backend.closeSocket(state.protocolSocket);
}

void Interface::handleLinkStateChanged(ConfigThreadState &state, uint32_t newState)
{
    const bool wasRunning = m_linkState & LinkStateBits::Running;
    const bool isRunning = newState & LinkStateBits::Running;
    if (wasRunning && !isRunning) {
        state.dhcp.stop(state.protocolSocket);
        state.linkLocal.stop(state.protocolSocket);
        state.lastDhcpState = DhcpState::INIT;
        state.lastLinkLocalState = LinkLocalState::PROBE;
        state.deadlineMs = -1;
        report(InterfaceEvent::ETH_LINK_DOWN);
    } else if (!wasRunning && isRunning) {
        report(InterfaceEvent::ETH_LINK_UP);
        // A new link retries DHCP after an earlier failure.
        state.flags = m_config.flags;
        state.startProtocol();
    }
    m_linkState = newState;
}
