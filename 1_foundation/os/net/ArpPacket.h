#pragma once
// An ARP packet for IPv4 over Ethernet (RFC 826), 28 bytes, without the Ethernet header as packet
// sockets carry it. Fields in network byte order on the wire; addresses in host order here.

#include "os/net/MacAddress.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct ArpPacket
{
    static constexpr size_t Size = 28;
    static constexpr uint16_t Ethertype = 0x0806;
    static constexpr uint16_t Request = 1;
    static constexpr uint16_t Reply = 2;

    uint16_t operation = Request;
    MacAddress senderMac{};
    uint32_t senderAddress = 0;
    MacAddress targetMac{};
    uint32_t targetAddress = 0;

    std::array<uint8_t, Size> serialize() const;
    // False unless the bytes hold an Ethernet/IPv4 ARP packet of at least Size bytes.
    static bool parse(const uint8_t *data, size_t length, ArpPacket *packet);
};
