#pragma once
// Socket links of the Art-Net node and the sACN transport on the loopback address: each receives
// on a UDP socket of its own at 127.0.0.1 on a free port (so runs side by side never meet), reports
// 127.0.0.1/8 as the interface and reads the monotonic clock. The node and the transport above
// them are the unit's own; only the binding to a network device is left out (the receive buffer is
// the size the unit's sockets ask for), and the Art-Net node's sends go to a port the test names.
// Header-only, for the transports' tests and benchmarks.

#include "artnet/ArtNetLink.h"
#include "artnet/ArtNetPacket.h"
#include "sacn/SacnLink.h"
#include "sacn/SacnPacket.h"

#include "os/net/DatagramBatch.h"
#include "os/net/Socket.h"
#include "os/threads/Clock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace loopback_links {

constexpr uint32_t Loopback = 0x7F000001;

// One UDP socket bound to 127.0.0.1 on a free port, allowed to send to the broadcast address.
class LoopbackSocket
{
public:
    ~LoopbackSocket() { close(); }

    bool open(int receiveBufferBytes)
    {
        close();
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        if (m_socket < 0 || ::setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            close();
            return false;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(Loopback);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            close();
            return false;
        }
        m_port = ntohs(address.sin_port);
        Socket(m_socket).setReceiveBufferSize(receiveBufferBytes);
        return true;
    }
    void close()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }
    uint16_t port() const { return m_port; }

    int receive(DatagramBatch &batch) { return batch.receive(m_socket); }
    // Never waits, as the unit's sockets do not.
    bool send(const uint8_t *data, size_t length, uint32_t address, uint16_t port)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(address);
        to.sin_port = htons(port);
        return ::sendto(m_socket, data, length, MSG_DONTWAIT, reinterpret_cast<const sockaddr *>(&to), sizeof to) ==
            ssize_t(length);
    }

private:
    int m_socket = -1;
    uint16_t m_port = 0;
};

class ArtNet : public ArtNetLink
{
public:
    bool interfaceState(int, InterfaceState *state) override
    {
        state->address = Loopback;
        state->netmask = 0xFF000000;
        return true;
    }
    bool openSocket(int, int *error) override
    {
        if (m_socket.open(artnet::ReceiveBufferBytes))
            return true;
        *error = errno;
        return false;
    }
    void closeSocket() override { m_socket.close(); }
    int receive(DatagramBatch &batch) override { return m_socket.receive(batch); }
    // Replies and polls go nowhere (the desk does not listen) unless sendsTo names a port.
    bool send(const uint8_t *data, size_t length, uint32_t address) override
    {
        return m_sendPort == 0 || m_socket.send(data, length, address, m_sendPort);
    }
    int64_t nowUs() override { return int64_t(monotonicUs()); }

    uint16_t port() const { return m_socket.port(); }
    // Sends go to their address on this port, which stands in for 6454: desks listen on it at
    // loopback addresses of their own, the broadcast reply reaches those bound to any address.
    void sendsTo(uint16_t port) { m_sendPort = port; }

private:
    LoopbackSocket m_socket;
    uint16_t m_sendPort = 0;
};

class Sacn : public SacnLink
{
public:
    bool interfaceAddress(int, uint32_t *address) override
    {
        *address = Loopback;
        return true;
    }
    bool openSendSocket(int, uint32_t) override { return true; }
    bool openReceiveSocket(int) override { return m_socket.open(sacn::ReceiveBufferBytes); }
    void closeReceiveSocket() override { m_socket.close(); }
    void closeSockets() override { m_socket.close(); }
    // Unicast to the receive socket stands in for the universe's group.
    void joinGroup(uint32_t, bool, int) override { }
    int receive(DatagramBatch &batch) override { return m_socket.receive(batch); }
    bool send(const uint8_t *, size_t, uint32_t) override { return true; }
    int64_t nowUs() override { return int64_t(monotonicUs()); }

    uint16_t port() const { return m_socket.port(); }

private:
    LoopbackSocket m_socket;
};

// The sACN receive side on a real interface address: port 5568 on any address, shared with other
// receivers on the machine (SO_REUSEADDR), the universes' groups joined on that address. Sending
// goes nowhere.
class SacnGroups : public SacnLink
{
public:
    explicit SacnGroups(uint32_t address) : m_address(address) { }
    ~SacnGroups() override { closeSockets(); }

    bool interfaceAddress(int, uint32_t *address) override
    {
        *address = m_address;
        return true;
    }
    bool openSendSocket(int, uint32_t) override { return true; }
    bool openReceiveSocket(int) override
    {
        closeReceiveSocket();
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(5568);
        if (m_socket < 0 || ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            ::bind(m_socket, reinterpret_cast<const sockaddr *>(&any), sizeof any) != 0) {
            closeReceiveSocket();
            return false;
        }
        return true;
    }
    void closeReceiveSocket() override
    {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }
    void closeSockets() override { closeReceiveSocket(); }
    void joinGroup(uint32_t group, bool join, int) override
    {
        ip_mreq request{};
        request.imr_multiaddr.s_addr = htonl(group);
        request.imr_interface.s_addr = htonl(m_address);
        ::setsockopt(m_socket, IPPROTO_IP, join ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP, &request, sizeof request);
    }
    int receive(DatagramBatch &batch) override { return batch.receive(m_socket); }
    bool send(const uint8_t *, size_t, uint32_t) override { return true; }
    int64_t nowUs() override { return int64_t(monotonicUs()); }

private:
    uint32_t m_address;
    int m_socket = -1;
};

} // namespace loopback_links
