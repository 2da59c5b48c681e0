/*
 * A network backend for tests that touches no real socket or interface. What the code under test
 * sends or changes is appended to lists, and what it receives or draws as random comes from queues
 * the test fills beforehand. Both kinds of socket take their numbers from one counter, and a
 * number stays in openDescriptors until it is closed, so a test can see which sockets are still
 * open.
 */
#include "FakeNetworkBackend.h"

#include "os/net/Ipv4.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int FakeNetworkBackend::random()
{
    // Prepared values go out first, in order; after them a counter keeps the results predictable
    // and different from call to call.
    if (!randomValues.empty()) {
        const int value = randomValues.front();
        randomValues.pop_front();
        return value;
    }
    return m_counter++;
}

int FakeNetworkBackend::openRawSocket(uint16_t ethertype, int)
{
    // A refused open leaves no record and uses up no descriptor.
    if (failRawSockets)
        return -1;
    char text[16];
    std::snprintf(text, sizeof text, "raw 0x%04x", ethertype);
    opened.push_back(text);
    openDescriptors.insert(m_nextDescriptor);
    return m_nextDescriptor++;
}

int FakeNetworkBackend::openDhcpUdpSocket(const std::string &interfaceName)
{
    opened.push_back("udp " + interfaceName);
    openDescriptors.insert(m_nextDescriptor);
    return m_nextDescriptor++;
}

void FakeNetworkBackend::closeSocket(int descriptor)
{
    openDescriptors.erase(descriptor);
}

ssize_t FakeNetworkBackend::receive(int, uint8_t *buffer, size_t size)
{
    // One queue serves all descriptors, and an empty one gives -1 rather than 0.
    if (received.empty())
        return -1;
    const QByteArray packet = received.front();
    received.pop_front();
    // A packet longer than the buffer is cut and its rest is lost, as it has already left the
    // queue.
    const size_t length = std::min(size, size_t(packet.size()));
    std::memcpy(buffer, packet.constData(), length);
    return ssize_t(length);
}

bool FakeNetworkBackend::sendFrame(int descriptor, uint16_t ethertype, int, const MacAddress &destination,
                                   const uint8_t *data, size_t length)
{
    // The bytes are copied, so the caller may reuse its buffer after the call.
    frames.push_back(
        {descriptor, ethertype, destination, QByteArray(reinterpret_cast<const char *>(data), int(length))});
    return true;
}

bool FakeNetworkBackend::sendUdp(uint32_t sourceAddress, uint16_t sourcePort, uint32_t destinationAddress,
                                 uint16_t destinationPort, const uint8_t *data, size_t length)
{
    datagrams.push_back({sourceAddress, sourcePort, destinationAddress, destinationPort,
                         QByteArray(reinterpret_cast<const char *>(data), int(length))});
    return true;
}

bool FakeNetworkBackend::takeInterfaceUp(const std::string &name)
{
    operations.push_back("takeInterfaceUp " + name);
    return true;
}

bool FakeNetworkBackend::takeInterfaceDown(const std::string &name)
{
    operations.push_back("takeInterfaceDown " + name);
    return true;
}

bool FakeNetworkBackend::setInterfaceIp(const std::string &name, uint32_t address, uint32_t netmask)
{
    operations.push_back("setInterfaceIp " + name + " " + ipv4ToStdString(address) + " " + ipv4ToStdString(netmask));
    return true;
}

bool FakeNetworkBackend::clearInterfaceIp(const std::string &name)
{
    operations.push_back("clearInterfaceIp " + name);
    return true;
}

bool FakeNetworkBackend::setDefaultRoute(bool add, const std::string &name, uint32_t gateway)
{
    operations.push_back(std::string("setDefaultRoute ") + (add ? "add " : "delete ") + name + " " +
                         ipv4ToStdString(gateway));
    return true;
}

void FakeNetworkBackend::clearRecords()
{
    // Only the records are emptied. Open descriptors, queued packets and prepared random values
    // stay, so a test can clear midway and go on.
    frames.clear();
    datagrams.clear();
    operations.clear();
    opened.clear();
}
