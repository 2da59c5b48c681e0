#pragma once
// The Art-Net receiver the live-control engine reads one universe from (UDP port 6454 of one
// network interface). The engine holds it through this interface; the receiver itself is built
// apart from the engine, and tests use a fake.
//
// Threads: open and close on the main thread while no engine thread runs, or on the engine
// thread under the engine's Art-Net lock; service and setReceiveHandler likewise. Handlers run
// synchronously inside service, on its caller's thread.

#include <cstdint>
#include <functional>

class ArtNetApi
{
public:
    // The channel bytes of one DMX packet (no start code) and their count.
    using UniverseHandler = std::function<void(const uint8_t *channels, uint32_t length)>;

    virtual ~ArtNetApi() = default;

    // Opens the socket on the interface; the OEM and ESTA codes and the node name (up to 18
    // characters) go into poll replies. False after printing "Interface %d not connected\n" or
    // "Failed to create ArtNet socket %d\n".
    virtual bool open(int32_t interfaceIndex, uint16_t oemCode, uint16_t estaCode, const char *nodeName) = 0;
    // Closes the socket and frees the node tables.
    virtual void close() = 0;
    // Non-blocking and bounded in time: answers polls, hands received DMX packets of the registered
    // universes to their handlers (of packets read together, each universe's newest); periodic
    // maintenance every 1500 ms. What it leaves waiting is read by the next call.
    virtual void service() = 0;
    // Registers the handler of the universe; an empty handler removes it.
    virtual void setReceiveHandler(uint16_t universe, UniverseHandler handler) = 0;
    // The datagrams (poll replies, polls, DMX) that could not be sent at once and were dropped,
    // since construction; it only grows.
    virtual uint64_t sendsDropped() const = 0;
};
