#pragma once
// The Art-Net packets the node reads and writes: a bounded reader of one received datagram and
// the writers of ArtPoll, ArtPollReply and ArtDmx. Pure functions over byte buffers; the reader
// never looks past the datagram's length.

#include "os/net/MacAddress.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace artnet {

constexpr uint16_t Port = 6454;
constexpr uint16_t OpPoll = 0x2000;
constexpr uint16_t OpPollReply = 0x2100;
constexpr uint16_t OpDmx = 0x5000;
constexpr size_t PollSize = 14;
constexpr size_t PollReplySize = 239;
constexpr size_t DmxHeaderSize = 18;
constexpr size_t MaxDmxLength = 512;
// The largest datagram read or written.
constexpr size_t MaxDatagram = 1472;
// Port-Addresses have 15 bits (Net, Sub-Net, Universe); the top bit of the field is not one.
constexpr uint16_t MaxPortAddress = 0x7FFF;
// What the receiving socket asks of the kernel: a desk's 200 universes at 44 Hz send about 350
// full datagrams per 40 ms tick, each holding some 2 KB of kernel memory.
constexpr int ReceiveBufferBytes = 2 * 1024 * 1024;

struct Received
{
    enum Kind { Ignored, Dmx, Poll, PollReply };
    Kind kind = Ignored;
    // ArtDmx: the Port-Address and the DMX data inside the datagram.
    uint16_t portAddress = 0;
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    // ArtPoll: the Flags byte.
    uint8_t pollFlags = 0;
    // ArtPollReply: the replying node's address (host order), its PortTypes and SwOut bytes.
    uint32_t replyAddress = 0;
    std::array<uint8_t, 4> portTypes{};
    std::array<uint8_t, 4> swOut{};
};

// Reads one datagram. ArtDmx needs its 18-byte header, a Port-Address of 15 bits and a Length of
// at most 512 that the datagram holds (0 and 1 included), ArtPoll its 14 bytes, ArtPollReply the
// bytes up to SwOut[3]; anything else is Ignored.
Received parse(const uint8_t *datagram, size_t size);

struct PollReplyFields
{
    uint32_t address = 0; // host order
    uint16_t firmwareVersion = 0;
    uint16_t oemCode = 0;
    uint16_t estaCode = 0;
    const char *shortName = "";
    uint16_t numPorts = 0;
    std::array<uint8_t, 2> portTypes{};
    std::array<uint8_t, 2> goodInput{};
    std::array<uint8_t, 2> goodOutput{};
    std::array<uint8_t, 2> swOut{};
    // NetSwitch and SubSwitch: bits 8-14 and 4-7 of the first port's Port-Address.
    uint8_t netSwitch = 0;
    uint8_t subSwitch = 0;
    uint8_t style = 0;
    MacAddress mac{};
};

// Each writer fills the buffer and returns the datagram's length.
size_t writePoll(uint8_t *out);
size_t writePollReply(const PollReplyFields &fields, uint8_t *out);
// The length is cut to 512.
size_t writeDmx(uint8_t sequence, uint16_t portAddress, const uint8_t *data, size_t length, uint8_t *out);

} // namespace artnet
