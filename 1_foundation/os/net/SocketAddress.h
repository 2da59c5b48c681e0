#pragma once
// An IPv4 endpoint: address and port, both kept in host byte order (a.b.c.d is
// a*2^24 + b*2^16 + c*2^8 + d). A plain value, copied freely.

#include <cstdint>
#include <string>

class SocketAddress
{
public:
    // Passed as the port to set() when only the address is to change.
    static constexpr uint16_t KeepPort = 0xFFFF;

    SocketAddress() = default;
    static SocketAddress fromAddressAndPort(uint32_t address, uint16_t port);

    // Stores the address; stores the port unless it is KeepPort.
    void set(uint32_t address, uint16_t port);
    void setPort(uint16_t port) { m_port = port; }
    void clearPort() { m_port = 0; }
    void setAnyAddress() { m_address = 0; }
    // 255.255.255.255 with the given port.
    void broadcast(uint16_t port);

    uint16_t port() const { return m_port; }
    uint32_t address() const { return m_address; }
    uint32_t networkAddress() const;
    uint16_t networkPort() const;

    bool isMulticast() const { return (m_address >> 28) == 0xE; }
    // Last octet 255, whatever the netmask.
    bool isBroadcast() const { return (m_address & 0xFF) == 0xFF; }
    bool isLoopback() const { return (m_address >> 24) == 127; }

    // "a.b.c.d", followed by ":port" when asked.
    std::string toStdString(bool withPort) const;

    bool operator==(const SocketAddress &other) const { return m_port == other.m_port && m_address == other.m_address; }
    bool operator!=(const SocketAddress &other) const { return !(*this == other); }

private:
    uint16_t m_port = 0;
    uint32_t m_address = 0;
};
