#pragma once
// A 48-bit Ethernet hardware address, most significant byte first.

#include <array>
#include <cstdint>

using MacAddress = std::array<uint8_t, 6>;

// FF:FF:FF:FF:FF:FF.
constexpr MacAddress BroadcastMac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
