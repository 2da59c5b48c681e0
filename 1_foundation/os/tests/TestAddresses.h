#pragma once

#include "os/net/MacAddress.h"

#include <cstdint>

// Addresses shared by the network tests.

// a.b.c.d as a host-order IPv4 address.
constexpr uint32_t ip(int a, int b, int c, int d)
{
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | uint32_t(d);
}

constexpr uint32_t Loopback = 0x7F000001;

// The unit's own hardware address, and another host's.
inline const MacAddress Mac{0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
inline const MacAddress OtherMac{0x02, 0x99, 0x99, 0x99, 0x99, 0x99};
