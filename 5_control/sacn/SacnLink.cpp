/*
 * Gives the sACN transport its system access through two UDP sockets kept in Private, one to send
 * and one to receive, so either can be opened or reopened without touching the other. Both opening
 * methods first close what their slot held, run the setup steps in order and, when one fails,
 * close the socket again and return false. Joining a group and sending check that their socket is
 * valid and otherwise do nothing, while receive passes the handle on as it is, so the caller opens
 * the receive socket first.
 */
#include "sacn/SacnLink.h"

#include "os/net/NetworkInterfaces.h"
#include "os/net/Socket.h"
#include "os/threads/Clock.h"
#include "sacn/SacnPacket.h"

namespace {

void closeSocket(Socket &socket)
{
    if (socket.isValid())
        socket.close();
    socket = Socket();
}

} // namespace

struct SocketSacnLink::Private
{
    Socket sender;
    Socket receiver;
};

SocketSacnLink::SocketSacnLink() : m_private(new Private) { }

SocketSacnLink::~SocketSacnLink()
{
    closeSockets();
    delete m_private;
}

bool SocketSacnLink::interfaceAddress(int interfaceIndex, uint32_t *address)
{
    if (!networkInterfaceIsUp(interfaceIndex))
        return false;
    *address = networkInterfaceAddress(interfaceIndex);
    // An interface can be up without an IPv4 address; *address is then 0 and the result false.
    return *address != 0;
}

bool SocketSacnLink::openSendSocket(int, uint32_t address)
{
    closeSocket(m_private->sender);
    Socket &socket = m_private->sender;
    // Non-blocking: a send that cannot go at once must not hold the engine tick that makes it.
    const bool made = socket.create(false, 0) && socket.bind(SocketAddress::fromAddressAndPort(address, 0)) &&
        socket.setOptions(SocketOption::NonBlocking, 1) && socket.setOptions(SocketOption::MulticastTtl, 20) &&
        socket.setMulticastInterface(address);
    if (!made)
        closeSocket(socket);
    return made;
}

bool SocketSacnLink::openReceiveSocket(int interfaceIndex)
{
    closeSocket(m_private->receiver);
    Socket &socket = m_private->receiver;
    // Group datagrams carry the group as their destination, so a bind to the interface's own
    // address would miss them; the device binding is what limits the socket to one interface.
    const bool made = socket.create(false, 0) && socket.bind(SocketAddress::fromAddressAndPort(0, sacn::Port)) &&
        socket.bindToDevice(interfaceIndex);
    if (!made) {
        closeSocket(socket);
        return false;
    }
    // A smaller buffer than asked for loses only the datagrams of a longer burst.
    socket.setReceiveBufferSize(sacn::ReceiveBufferBytes);
    return true;
}

void SocketSacnLink::closeReceiveSocket()
{
    closeSocket(m_private->receiver);
}

void SocketSacnLink::closeSockets()
{
    closeSocket(m_private->sender);
    closeSocket(m_private->receiver);
}

void SocketSacnLink::joinGroup(uint32_t group, bool join, int interfaceIndex)
{
    if (m_private->receiver.isValid())
        m_private->receiver.joinMulticastGroup(SocketAddress::fromAddressAndPort(group, sacn::Port), join,
                                               interfaceIndex);
}

int SocketSacnLink::receive(DatagramBatch &batch)
{
    return batch.receive(m_private->receiver.handle());
}

bool SocketSacnLink::send(const uint8_t *data, size_t length, uint32_t group)
{
    Socket &socket = m_private->sender;
    return socket.isValid() &&
        socket.sendTo(data, length, SocketAddress::fromAddressAndPort(group, sacn::Port)) == ssize_t(length);
}

int64_t SocketSacnLink::nowUs()
{
    return int64_t(monotonicUs());
}
