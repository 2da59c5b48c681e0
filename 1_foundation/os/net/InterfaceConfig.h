#pragma once
// How one network interface is configured, and what its config thread reports.

#include <cstdint>

// Bits of InterfaceConfig::flags.
namespace InterfaceConfigFlags {
constexpr uint32_t Static = 0x1;
constexpr uint32_t Dhcp = 0x2;
constexpr uint32_t LinkLocal = 0x4; // alone, or as the fall-back when DHCP gets no answer
} // namespace InterfaceConfigFlags

// Either flags Static with an address, a netmask and a gateway (0: none), or Dhcp and/or
// LinkLocal with zeros. Addresses in host byte order. The two reserved words are only stored.
struct InterfaceConfig
{
    uint32_t flags = 0;
    uint32_t address = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
};

enum class InterfaceEvent {
    IP_ADDRESS_CHANGED = 0,
    ETH_LINK_UP = 1,
    ETH_LINK_DOWN = 2,
};

// Called with (interface index, event) on the interface's config thread, except for the report of
// a static address, which Interface::start makes on its caller's thread. Must return quickly.
using InterfaceEventCallback = void (*)(int interfaceIndex, InterfaceEvent event);

// The link state of an interface as the config thread keeps it.
namespace LinkStateBits {
constexpr uint32_t Up = 0x1; // IFF_UP
constexpr uint32_t Running = 0x2; // IFF_RUNNING: administratively up with carrier
} // namespace LinkStateBits
