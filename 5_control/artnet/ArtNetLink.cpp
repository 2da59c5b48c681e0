#include "artnet/ArtNetLink.h"

#include "artnet/ArtNetPacket.h"
#include "os/net/NetworkInterfaces.h"
#include "os/net/Socket.h"
#include "os/threads/Clock.h"

struct SocketArtNetLink::Private
{
    Socket socket;
};

SocketArtNetLink::SocketArtNetLink() : m_private(new Private) { }

SocketArtNetLink::~SocketArtNetLink()
{
    closeSocket();
    delete m_private;
}

bool SocketArtNetLink::interfaceState(int interfaceIndex, InterfaceState *state)
{
    if (!networkInterfaceIsUp(interfaceIndex))
        return false;
    state->address = networkInterfaceAddress(interfaceIndex);
    state->netmask = networkInterfaceNetmask(interfaceIndex);
    state->mac = networkInterfaceMac(interfaceIndex);
    return state->address != 0;
}

bool SocketArtNetLink::openSocket(int interfaceIndex, int *error)
{
    closeSocket();
    Socket &socket = m_private->socket;
    // Non-blocking: a send that cannot go at once must not hold the engine tick that makes it.
    const bool made = socket.create(false, SocketOption::Broadcast | SocketOption::ReuseAddress) &&
        socket.setOptions(SocketOption::NonBlocking, 1) &&
        socket.bind(SocketAddress::fromAddressAndPort(0, artnet::Port)) && socket.bindToDevice(interfaceIndex);
    if (!made) {
        *error = lastSocketError();
        closeSocket();
        return false;
    }
    // A smaller buffer than asked for loses only the datagrams of a longer burst.
    socket.setReceiveBufferSize(artnet::ReceiveBufferBytes);
    return true;
}

void SocketArtNetLink::closeSocket()
{
    if (m_private->socket.isValid())
        m_private->socket.close();
    m_private->socket = Socket();
}

int SocketArtNetLink::receive(DatagramBatch &batch)
{
    return batch.receive(m_private->socket.handle());
}

bool SocketArtNetLink::send(const uint8_t *data, size_t length, uint32_t address)
{
    Socket &socket = m_private->socket;
    return socket.isValid() &&
        socket.sendTo(data, length, SocketAddress::fromAddressAndPort(address, artnet::Port)) == ssize_t(length);
}

int64_t SocketArtNetLink::nowUs()
{
    return int64_t(monotonicUs());
}
