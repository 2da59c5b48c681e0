#pragma once
// A network backend for the DHCP and link-local state machines without a network: records every
// frame, datagram and interface change, hands out scripted received packets and random values,
// and keeps clocks that the test sets.

#include "os/net/NetworkBackend.h"

#include <QByteArray>

#include <deque>
#include <set>
#include <string>
#include <vector>

class FakeNetworkBackend : public NetworkBackend
{
public:
    struct Frame
    {
        int descriptor;
        uint16_t ethertype;
        MacAddress destination;
        QByteArray bytes;
    };
    struct Datagram
    {
        uint32_t sourceAddress;
        uint16_t sourcePort;
        uint32_t destinationAddress;
        uint16_t destinationPort;
        QByteArray bytes;
    };

    int64_t nowMs = 0;
    int64_t nowSeconds = 1000;
    // Values random() returns first; after them it counts up from 7.
    std::deque<int> randomValues;
    // What receive() returns next, whatever the descriptor; empty: -1.
    std::deque<QByteArray> received;
    std::vector<Frame> frames;
    std::vector<Datagram> datagrams;
    // "setInterfaceIp eth0 10.0.0.5 255.255.255.0", "setDefaultRoute add eth0 10.0.0.1", ...
    std::vector<std::string> operations;
    std::set<int> openDescriptors;
    std::vector<std::string> opened; // "raw 0x0800", "raw 0x0806", "udp eth0"
    bool failRawSockets = false;

    int64_t monotonicMs() override { return nowMs; }
    int64_t leaseSeconds() override { return nowSeconds; }
    int waitReadable(pollfd *, size_t, int64_t) override { return 0; }
    int random() override;

    int openRawSocket(uint16_t ethertype, int kernelIndex) override;
    int openDhcpUdpSocket(const std::string &interfaceName) override;
    void closeSocket(int descriptor) override;
    ssize_t receive(int descriptor, uint8_t *buffer, size_t size) override;
    bool sendFrame(int descriptor, uint16_t ethertype, int kernelIndex, const MacAddress &destination,
                   const uint8_t *data, size_t length) override;
    bool sendUdp(uint32_t sourceAddress, uint16_t sourcePort, uint32_t destinationAddress, uint16_t destinationPort,
                 const uint8_t *data, size_t length) override;

    bool takeInterfaceUp(const std::string &name) override;
    bool takeInterfaceDown(const std::string &name) override;
    bool setInterfaceIp(const std::string &name, uint32_t address, uint32_t netmask) override;
    bool clearInterfaceIp(const std::string &name) override;
    bool setDefaultRoute(bool add, const std::string &name, uint32_t gateway) override;

    // Forgets the frames, datagrams, operations and opened sockets recorded so far.
    void clearRecords();

private:
    int m_nextDescriptor = 100;
    int m_counter = 7;
};
