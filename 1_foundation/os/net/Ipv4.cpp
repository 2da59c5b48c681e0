#include "os/net/Ipv4.h"

#include <arpa/inet.h>
#include <cstdio>

std::string ipv4ToStdString(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", int(address >> 24), int((address >> 16) & 0xFF),
                  int((address >> 8) & 0xFF), int(address & 0xFF));
    return text;
}

bool ipv4FromString(const std::string &text, uint32_t *address)
{
    in_addr parsed{};
    // inet_pton reads up to the first NUL: "1.2.3.4" followed by a NUL and more is not an address.
    if (text.find('\0') != std::string::npos || inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        return false;
    *address = ntohl(parsed.s_addr);
    return true;
}

int ipv4AddressClass(uint32_t address)
{
    if ((address & 0x80000000u) == 0)
        return 0;
    if ((address & 0xC0000000u) == 0x80000000u)
        return 1;
    if ((address & 0xE0000000u) == 0xC0000000u)
        return 2;
    return 3;
}

uint32_t ipv4ClassNetmask(int addressClass)
{
    switch (addressClass) {
    case 0:
        return 0xFF000000u;
    case 1:
        return 0xFFFF0000u;
    case 2:
        return 0xFFFFFF00u;
    default:
        return 0;
    }
}

int ipv4PrefixLength(uint32_t netmask)
{
    if (netmask == 0)
        return 0;
    const uint32_t lowest = netmask & (~netmask + 1);
    // Contiguous from the top: the bits from the lowest set one upwards are all ones.
    if (netmask != uint32_t(~(lowest - 1)))
        return -1;
    return 32 - __builtin_ctz(netmask);
}

uint32_t ipv4PrefixNetmask(int prefixLength)
{
    if (prefixLength >= 32)
        return 0xFFFFFFFFu;
    if (prefixLength <= 0)
        return 0;
    return ~(0xFFFFFFFFu >> prefixLength);
}

bool ipv4IsUnicastHost(uint32_t address)
{
    const uint32_t first = address >> 24;
    return address != 0 && address != 0xFFFFFFFFu && first != 127 && (first & 0xF0) != 0xE0;
}

Ipv4SettingsProblem ipv4SettingsProblem(uint32_t address, uint32_t netmask, uint32_t gateway)
{
    if (netmask == 0 || ipv4PrefixLength(netmask) < 0)
        return Ipv4SettingsProblem::Netmask;
    if (!ipv4IsUnicastHost(address))
        return Ipv4SettingsProblem::Address;
    if (gateway == 0)
        return Ipv4SettingsProblem::None;
    if (!ipv4IsUnicastHost(gateway) || gateway == address)
        return Ipv4SettingsProblem::Gateway;
    if ((gateway & netmask) != (address & netmask))
        return Ipv4SettingsProblem::GatewayOutsideSubnet;
    return Ipv4SettingsProblem::None;
}

namespace {

void report(uint32_t *errorBits, uint32_t bit)
{
    if (errorBits)
        *errorBits |= bit;
}

// The host mask below the leading run of ones (0 for an all-ones mask).
uint32_t hostMaskBelowLeadingOnes(uint32_t netmask)
{
    const int ones = netmask == 0xFFFFFFFFu ? 32 : __builtin_clz(~netmask);
    return ones >= 32 ? 0 : 0xFFFFFFFFu >> ones;
}

} // namespace

bool validateIpSettings(uint32_t address, uint32_t *netmask, uint32_t *gateway, uint32_t *errorBits)
{
    if (address == 0) {
        report(errorBits, IpSettingsError::ZeroAddress);
        return false;
    }
    if ((address >> 24) == 127) {
        report(errorBits, IpSettingsError::LoopbackAddress);
        return false;
    }
    const int addressClass = ipv4AddressClass(address);
    if (addressClass == 3) {
        report(errorBits, IpSettingsError::MulticastOrReservedAddress);
        return false;
    }

    const uint32_t classMask = ipv4ClassNetmask(addressClass);
    const uint32_t classHost = address & ~classMask;
    if (classHost == 0) {
        report(errorBits, IpSettingsError::HostPartZero);
        return false;
    }
    if (classHost == ~classMask) {
        report(errorBits, IpSettingsError::HostPartAllOnes);
        return false;
    }

    uint32_t mask = *netmask;
    if ((mask & classMask) != classMask)
        mask = classMask;
    const uint32_t hostMask = hostMaskBelowLeadingOnes(mask);
    if (mask & hostMask)
        mask = classMask;
    *netmask = mask;

    if ((*gateway ^ address) & mask) {
        *gateway = address;
        return true;
    }
    const uint32_t gatewayHost = *gateway & hostMask;
    if (gatewayHost != hostMask && gatewayHost != 0)
        return true;
    report(errorBits, IpSettingsError::InvalidGateway);
    return false;
}
