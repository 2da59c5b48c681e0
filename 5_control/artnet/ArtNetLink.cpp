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
    const bool made = socket.create(false, SocketOption::Broadcast | SocketOption::ReuseAddress) &&
        socket.setOptions(SocketOption::SendTimeout, 20) &&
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

ssize_t SocketArtNetLink::receive(uint8_t *buffer, size_t size, uint32_t *sourceAddress, uint16_t *sourcePort)
{
    Socket &socket = m_private->socket;
    if (!socket.isValid() || socket.waitReadable(0) <= 0)
        return 0;
    SocketAddress source;
    const ssize_t length = socket.receiveFrom(buffer, size, &source);
    *sourceAddress = source.address();
    *sourcePort = source.port();
    return length;
}

void SocketArtNetLink::send(const uint8_t *data, size_t length, uint32_t address)
{
    if (m_private->socket.isValid())
        m_private->socket.sendTo(data, length, SocketAddress::fromAddressAndPort(address, artnet::Port));
}

int64_t SocketArtNetLink::nowMs()
{
    return int64_t(elapsedMs());
}
