#pragma once
// What the Art-Net node needs of the system: the interface's state, one UDP socket on port 6454
// and the clock. SocketArtNetLink is the real one; tests put a fake in its place.

#include "os/net/DatagramBatch.h"
#include "os/net/MacAddress.h"

#include <cstddef>
#include <cstdint>

class ArtNetLink
{
public:
    struct InterfaceState
    {
        uint32_t address = 0; // host order
        uint32_t netmask = 0;
        MacAddress mac{};
    };

    virtual ~ArtNetLink() = default;

    // False when the interface is not running with an IPv4 address.
    virtual bool interfaceState(int interfaceIndex, InterfaceState *state) = 0;
    // Opens the socket on the interface; false with the error number in *error.
    virtual bool openSocket(int interfaceIndex, int *error) = 0;
    virtual void closeSocket() = 0;
    // Never waits: fills the batch from its first slot with the datagrams waiting (sources in host
    // order), at most its slot count; how many, 0 when none is waiting, -1 on an error.
    virtual int receive(DatagramBatch &batch) = 0;
    // Never waits: false when the datagram could not go at once (it is not sent).
    virtual bool send(const uint8_t *data, size_t length, uint32_t address) = 0;
    // Microseconds of a monotonic clock.
    virtual int64_t nowUs() = 0;
};

// A non-blocking datagram socket with SO_BROADCAST and SO_REUSEADDR on 0.0.0.0:6454, bound to the
// interface's device.
class SocketArtNetLink : public ArtNetLink
{
public:
    SocketArtNetLink();
    ~SocketArtNetLink() override;

    bool interfaceState(int interfaceIndex, InterfaceState *state) override;
    bool openSocket(int interfaceIndex, int *error) override;
    void closeSocket() override;
    int receive(DatagramBatch &batch) override;
    bool send(const uint8_t *data, size_t length, uint32_t address) override;
    int64_t nowUs() override;

private:
    struct Private;
    Private *m_private;
};
