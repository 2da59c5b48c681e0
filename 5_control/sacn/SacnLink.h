#pragma once
// What the sACN transport needs of the system: the interface's address, a send socket, a receive
// socket on port 5568 with its multicast groups, and the clock. SocketSacnLink is the real one;
// tests put a fake in its place.

#include "os/net/DatagramBatch.h"

#include <cstddef>
#include <cstdint>

class SacnLink
{
public:
    virtual ~SacnLink() = default;

    // False when the interface is not running with an IPv4 address (host order).
    virtual bool interfaceAddress(int interfaceIndex, uint32_t *address) = 0;
    // Bound to the interface's address and any port, non-blocking, multicast TTL 20 and the
    // interface as the multicast interface.
    virtual bool openSendSocket(int interfaceIndex, uint32_t address) = 0;
    // Bound to 0.0.0.0:5568 and to the interface's device.
    virtual bool openReceiveSocket(int interfaceIndex) = 0;
    virtual void closeReceiveSocket() = 0;
    // Both sockets.
    virtual void closeSockets() = 0;
    // Failures are ignored by the caller.
    virtual void joinGroup(uint32_t group, bool join, int interfaceIndex) = 0;
    // Never waits: fills the batch from its first slot with the datagrams waiting on the receive
    // socket, at most its slot count; how many, 0 when none is waiting, -1 on an error.
    virtual int receive(DatagramBatch &batch) = 0;
    // Never waits: false when the datagram could not go at once (it is not sent).
    virtual bool send(const uint8_t *data, size_t length, uint32_t group) = 0;
    // Microseconds of a monotonic clock.
    virtual int64_t nowUs() = 0;
};

class SocketSacnLink : public SacnLink
{
public:
    SocketSacnLink();
    ~SocketSacnLink() override;

    bool interfaceAddress(int interfaceIndex, uint32_t *address) override;
    bool openSendSocket(int interfaceIndex, uint32_t address) override;
    bool openReceiveSocket(int interfaceIndex) override;
    void closeReceiveSocket() override;
    void closeSockets() override;
    void joinGroup(uint32_t group, bool join, int interfaceIndex) override;
    int receive(DatagramBatch &batch) override;
    bool send(const uint8_t *data, size_t length, uint32_t group) override;
    int64_t nowUs() override;

private:
    struct Private;
    Private *m_private;
};
