#include "os/net/SocketAddress.h"

#include "os/net/Ipv4.h"

#include <arpa/inet.h>

SocketAddress SocketAddress::fromAddressAndPort(uint32_t address, uint16_t port)
{
    SocketAddress result;
    result.set(address, port);
    return result;
}

void SocketAddress::set(uint32_t address, uint16_t port)
{
    m_address = address;
    if (port != KeepPort)
        m_port = port;
}

void SocketAddress::broadcast(uint16_t port)
{
    m_port = port;
    m_address = 0xFFFFFFFFu;
}

uint32_t SocketAddress::networkAddress() const
{
    return htonl(m_address);
}

uint16_t SocketAddress::networkPort() const
{
    return htons(m_port);
}

std::string SocketAddress::toStdString(bool withPort) const
{
    std::string text = ipv4ToStdString(m_address);
    if (withPort)
        text += ":" + std::to_string(m_port);
    return text;
}
