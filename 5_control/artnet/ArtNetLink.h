#pragma once
// What the Art-Net node needs of the system: the interface's state, one UDP socket on port 6454
// and the clock. SocketArtNetLink is the real one; tests put a fake in its place.

#include "os/net/MacAddress.h"

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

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
    // Never waits: the datagram's length and source (host order), 0 when none is waiting, -1 on
    // an error.
    virtual ssize_t receive(uint8_t *buffer, size_t size, uint32_t *sourceAddress, uint16_t *sourcePort) = 0;
    // Send errors are the caller's to ignore.
    virtual void send(const uint8_t *data, size_t length, uint32_t address) = 0;
    // Milliseconds of a monotonic clock.
    virtual int64_t nowMs() = 0;
};

// A datagram socket with SO_BROADCAST and SO_REUSEADDR on 0.0.0.0:6454, bound to the interface's
// device, with a 20 ms send time-out.
class SocketArtNetLink : public ArtNetLink
{
public:
    SocketArtNetLink();
    ~SocketArtNetLink() override;

    bool interfaceState(int interfaceIndex, InterfaceState *state) override;
    bool openSocket(int interfaceIndex, int *error) override;
    void closeSocket() override;
    ssize_t receive(uint8_t *buffer, size_t size, uint32_t *sourceAddress, uint16_t *sourcePort) override;
    void send(const uint8_t *data, size_t length, uint32_t address) override;
    int64_t nowMs() override;

private:
    struct Private;
    Private *m_private;
};
