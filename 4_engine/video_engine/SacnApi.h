#pragma once
// The sACN (E1.31) receiver the live-control engine reads one universe from (UDP port 5568 of one
// network interface). The engine holds it through this interface; the receiver itself is built
// apart from the engine, and tests use a fake.
//
// Threads: as ArtNetApi, under the engine's sACN lock.

#include <array>
#include <cstdint>
#include <functional>

class SacnApi
{
public:
    using ComponentId = std::array<uint8_t, 16>;
    // The universe, the slot bytes after the start code and the slot count less one.
    using UniverseHandler = std::function<void(uint16_t universe, const uint8_t *channels, uint32_t length)>;

    virtual ~SacnApi() = default;

    // Opens the sockets on the interface and joins the multicast groups of the registered
    // universes; the component id and the source name (up to 63 characters) mark the unit's own
    // packets. False on failure.
    virtual bool open(int32_t interfaceIndex, const ComponentId &componentId, const char *sourceName) = 0;
    // Closes the sockets and frees the universes.
    virtual void close() = 0;
    // Non-blocking and bounded in time: resends outgoing universes and hands valid data packets
    // (start code 0) of the registered universes to their handlers (of packets read together, each
    // universe's newest). What it leaves waiting is read by the next call.
    virtual void service() = 0;
    // Registers the handler of the universe; an empty handler removes it.
    // False when the handler could not be registered.
    virtual bool setReceiveHandler(uint16_t universe, UniverseHandler handler) = 0;
    // The packets that could not be sent at once and were dropped, since construction; it only
    // grows.
    virtual uint64_t sendsDropped() const = 0;
};
