#pragma once
// IPv4 text forms, address classes and netmask arithmetic, and the check of user-entered IP
// settings. Every address and netmask is a host-order value. Pure functions: any thread.

#include <cstdint>
#include <string>

// Bits reported by validateIpSettings.
namespace IpSettingsError {
constexpr uint32_t ZeroAddress = 0x01;
constexpr uint32_t LoopbackAddress = 0x02;
constexpr uint32_t MulticastOrReservedAddress = 0x04; // class D or E
constexpr uint32_t HostPartZero = 0x08; // under the class netmask
constexpr uint32_t HostPartAllOnes = 0x10; // under the class netmask
constexpr uint32_t InvalidGateway = 0x20; // gateway host part zero or all ones
} // namespace IpSettingsError

// "a.b.c.d", most significant octet first.
std::string ipv4ToStdString(uint32_t address);
// The reverse, for the dotted decimal form only: four decimal octets of 0 to 255 without leading
// zeros (inet_pton's rules, so "10.1", "0x7f.0.0.1" and " 1.2.3.4" are refused). False, with
// *address untouched, for any other text.
bool ipv4FromString(const std::string &text, uint32_t *address);
// 0 for class A (top bit 0), 1 for B (10), 2 for C (110), 3 for D and E.
int ipv4AddressClass(uint32_t address);
// 255.0.0.0, 255.255.0.0 and 255.255.255.0 for classes 0 to 2; 0 for any other class.
uint32_t ipv4ClassNetmask(int addressClass);
// Number of leading ones of a contiguous netmask (0 for 0); -1 when the ones are not contiguous.
int ipv4PrefixLength(uint32_t netmask);
// The netmask of a prefix length: the top n bits set, all ones from 32 on, 0 for 0 or less.
uint32_t ipv4PrefixNetmask(int prefixLength);

// An address a host may take: not 0.0.0.0 or 255.255.255.255, not loopback (127/8), not
// multicast (224/4).
bool ipv4IsUnicastHost(uint32_t address);

// Why static settings (address, netmask, gateway; gateway 0 for none) cannot be used, checked in
// this order: a netmask of 0 or with a hole in its ones, an address that is no unicast host, a
// gateway that is no unicast host or is the address itself, a gateway outside the address's
// subnet. Nothing is replaced: the settings are taken as they are or refused.
enum class Ipv4SettingsProblem { None, Netmask, Address, Gateway, GatewayOutsideSubnet };
Ipv4SettingsProblem ipv4SettingsProblem(uint32_t address, uint32_t netmask, uint32_t gateway);

// Checks an address with its netmask and gateway as an operator enters them. A netmask that does
// not cover the address's class netmask, or whose ones are not contiguous, is replaced by the
// class netmask; a gateway outside the subnet is replaced by the address itself. Returns false
// when the settings cannot be used; the reasons are OR-ed into *errorBits (which may be null).
bool validateIpSettings(uint32_t address, uint32_t *netmask, uint32_t *gateway, uint32_t *errorBits);
