#pragma once
// The network backend of the running unit: CLOCK_MONOTONIC, CLOCK_BOOTTIME, poll(), rand(), real sockets
// and the interface ioctls of InterfaceControl.h.

#include "os/net/NetworkBackend.h"

class KernelNetworkBackend : public NetworkBackend
{
public:
    // The one instance that the interface table uses unless told otherwise.
    static KernelNetworkBackend &instance();

    int64_t monotonicMs() override;
    int64_t leaseSeconds() override;
    int waitReadable(pollfd *descriptors, size_t count, int64_t timeoutMs) override;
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
};
