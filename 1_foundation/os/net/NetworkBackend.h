#pragma once
// The kernel services that an interface's config thread and its DHCP and link-local clients use:
// clocks, waiting, randomness, packet and UDP sockets, and address and route changes.
// KernelNetworkBackend is the real one; tests put a fake in its place that records what is sent
// and lets them advance time.
//
// Called from the config threads of every interface at once: implementations are thread-safe.

#include "os/net/MacAddress.h"

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

class NetworkBackend
{
public:
    virtual ~NetworkBackend() = default;

    // Monotonic milliseconds: every deadline of the config thread is on this clock.
    virtual int64_t monotonicMs() = 0;
    // Seconds for lease times, on a clock that setting the date does not move.
    virtual int64_t leaseSeconds() = 0;
    // poll() for readable descriptors; timeoutMs on the scale of monotonicMs, -1 without limit.
    virtual int waitReadable(pollfd *descriptors, size_t count, int64_t timeoutMs) = 0;
    // A value of the C library's process-wide generator, 0 to RAND_MAX.
    virtual int random() = 0;

    // A packet socket for the ethertype on the interface with that kernel index; -1 on failure.
    virtual int openRawSocket(uint16_t ethertype, int kernelIndex) = 0;
    // The UDP socket of a bound DHCP client: port 68 on any address, bound to the device.
    virtual int openDhcpUdpSocket(const std::string &interfaceName) = 0;
    // Closes a descriptor that one of the open calls returned; ignores -1.
    virtual void closeSocket(int descriptor) = 0;
    // One read; -1 on failure.
    virtual ssize_t receive(int descriptor, uint8_t *buffer, size_t size) = 0;
    // Sends one link-layer payload on a packet socket to a hardware address.
    virtual bool sendFrame(int descriptor, uint16_t ethertype, int kernelIndex, const MacAddress &destination,
                           const uint8_t *data, size_t length) = 0;
    // One datagram from a local address and port to a destination, through a socket of its own.
    virtual bool sendUdp(uint32_t sourceAddress, uint16_t sourcePort, uint32_t destinationAddress,
                         uint16_t destinationPort, const uint8_t *data, size_t length) = 0;

    virtual bool takeInterfaceUp(const std::string &name) = 0;
    virtual bool takeInterfaceDown(const std::string &name) = 0;
    virtual bool setInterfaceIp(const std::string &name, uint32_t address, uint32_t netmask) = 0;
    virtual bool clearInterfaceIp(const std::string &name) = 0;
    virtual bool setDefaultRoute(bool add, const std::string &name, uint32_t gateway) = 0;

    // One frame through a packet socket opened for it and closed again; false when it could not
    // be sent.
    bool sendFrameOnce(uint16_t ethertype, int kernelIndex, const MacAddress &destination, const uint8_t *data,
                       size_t length);
};
