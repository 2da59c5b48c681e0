/*
 * Checks IPv4 arithmetic and text conversion on plain numbers, without opening a socket. Addresses
 * are built with ip(), which puts the first octet into the highest byte; only the network-order
 * getters give another layout. The rules are held in tables of cases, and a failing row prints its
 * address, text or description. The last two tests cover validateIpSettings, which both judges the
 * settings and corrects the netmask and gateway passed to it.
 */
#include "os/net/Ipv4.h"
#include "os/net/SocketAddress.h"

#include "TestAddresses.h"

#include <gtest/gtest.h>

namespace {

TEST(SocketAddressTest, SetKeepsThePortWhenAskedTo)
{
    SocketAddress address = SocketAddress::fromAddressAndPort(ip(192, 168, 1, 10), 80);
    EXPECT_EQ(address.toStdString(true), "192.168.1.10:80");
    EXPECT_EQ(address.toStdString(false), "192.168.1.10");
    // KeepPort is a special value for the port argument: the address changes while port 80 stays.
    address.set(ip(10, 0, 0, 1), SocketAddress::KeepPort);
    EXPECT_EQ(address.toStdString(true), "10.0.0.1:80");
    // Clearing port and address separately must give the same value as a default-constructed
    // object.
    address.clearPort();
    address.setAnyAddress();
    EXPECT_EQ(address, SocketAddress());
    address.broadcast(6454);
    EXPECT_EQ(address.toStdString(true), "255.255.255.255:6454");
    // Constructed from KeepPort, the port stays at its default.
    EXPECT_EQ(SocketAddress::fromAddressAndPort(1, SocketAddress::KeepPort).port(), 0);
}

TEST(SocketAddressTest, NetworkOrderAndClassification)
{
    const SocketAddress address = SocketAddress::fromAddressAndPort(ip(1, 2, 3, 4), 0x1234);
    const uint32_t network = address.networkAddress();
    const uint16_t port = address.networkPort();
    // Looking at single bytes makes the check independent of the machine's byte order: the first
    // octet and the high byte of the port, 0x12, have to come first in memory.
    const auto *bytes = reinterpret_cast<const uint8_t *>(&network);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[3], 4);
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(&port)[0], 0x12);

    struct Case
    {
        uint32_t address;
        bool multicast, broadcast, loopback;
    } cases[] = {
        {ip(224, 0, 0, 1), true, false, false},       {ip(239, 255, 116, 3), true, false, false},
        {ip(240, 0, 0, 1), false, false, false},      {ip(223, 255, 255, 254), false, false, false},
        {ip(10, 1, 2, 255), false, true, false},      {ip(127, 0, 0, 1), false, false, true},
        {ip(255, 255, 255, 255), false, true, false},
    };
    for (const Case &c : cases) {
        const SocketAddress a = SocketAddress::fromAddressAndPort(c.address, 0);
        EXPECT_EQ(a.isMulticast(), c.multicast) << a.toStdString(false);
        EXPECT_EQ(a.isBroadcast(), c.broadcast) << a.toStdString(false);
        EXPECT_EQ(a.isLoopback(), c.loopback) << a.toStdString(false);
    }
}

TEST(Ipv4Test, ClassesAndClassNetmasks)
{
    // The pairs sit on both sides of each border: 127 and 128, 191 and 192, 223 and 224. Class 3
    // takes in everything from 224 up, so multicast and reserved addresses share it.
    EXPECT_EQ(ipv4AddressClass(ip(10, 0, 0, 1)), 0);
    EXPECT_EQ(ipv4AddressClass(ip(127, 255, 255, 255)), 0);
    EXPECT_EQ(ipv4AddressClass(ip(128, 0, 0, 0)), 1);
    EXPECT_EQ(ipv4AddressClass(ip(191, 255, 0, 0)), 1);
    EXPECT_EQ(ipv4AddressClass(ip(192, 0, 0, 0)), 2);
    EXPECT_EQ(ipv4AddressClass(ip(223, 0, 0, 0)), 2);
    EXPECT_EQ(ipv4AddressClass(ip(224, 0, 0, 0)), 3);
    EXPECT_EQ(ipv4AddressClass(ip(255, 0, 0, 0)), 3);
    EXPECT_EQ(ipv4ClassNetmask(0), ip(255, 0, 0, 0));
    EXPECT_EQ(ipv4ClassNetmask(1), ip(255, 255, 0, 0));
    EXPECT_EQ(ipv4ClassNetmask(2), ip(255, 255, 255, 0));
    // Class 3 has no netmask of its own and gets 0, the same answer as a class number out of
    // range.
    EXPECT_EQ(ipv4ClassNetmask(3), 0u);
    EXPECT_EQ(ipv4ClassNetmask(-1), 0u);
    EXPECT_EQ(ipv4ToStdString(ip(0, 0, 0, 0)), "0.0.0.0");
    EXPECT_EQ(ipv4ToStdString(ip(255, 254, 253, 252)), "255.254.253.252");
}

TEST(Ipv4Test, DottedDecimalIsReadBackStrictly)
{
    struct Case
    {
        const char *text;
        bool valid;
        uint32_t address;
    } cases[] = {
        {"0.0.0.0", true, 0},
        {"192.168.0.50", true, ip(192, 168, 0, 50)},
        {"255.255.255.255", true, ip(255, 255, 255, 255)},
        {"256.0.0.1", false, 0},
        {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},
        {"01.2.3.4", false, 0},
        {"0x7f.0.0.1", false, 0},
        {" 1.2.3.4", false, 0},
        {"1.2.3.4 ", false, 0},
        {"", false, 0},
        {"::1", false, 0},
    };
    // A NUL ends the text for inet_pton, not for the caller.
    uint32_t untouched = 0xDEADBEEF;
    EXPECT_FALSE(ipv4FromString(std::string("1.2.3.4\0junk", 12), &untouched));
    EXPECT_FALSE(ipv4FromString(std::string("1.2.3.4\0", 8), &untouched));
    EXPECT_EQ(untouched, 0xDEADBEEFu);
    for (const Case &c : cases) {
        // The marker value shows that a refused text leaves the caller's variable alone.
        uint32_t address = 0xDEADBEEF;
        EXPECT_EQ(ipv4FromString(c.text, &address), c.valid) << c.text;
        EXPECT_EQ(address, c.valid ? c.address : 0xDEADBEEF) << c.text;
        // Whatever is accepted must print as the same text again, so each address has a single
        // spelling.
        if (c.valid) {
            EXPECT_EQ(ipv4ToStdString(address), c.text);
        }
    }
}

TEST(Ipv4Test, PrefixLengthAndNetmask)
{
    // A netmask has a prefix length only if its ones run without a gap from the top bit; the
    // others give -1. The ends 0 and 32 matter because shifting a 32-bit value by 32 is undefined
    // in C++.
    struct Case
    {
        uint32_t netmask;
        int prefix;
    } cases[] = {
        {0, 0},
        {ip(128, 0, 0, 0), 1},
        {ip(255, 255, 255, 0), 24},
        {ip(255, 255, 255, 254), 31},
        {ip(255, 255, 255, 255), 32},
        {ip(255, 0, 255, 0), -1},
        {ip(0, 0, 0, 1), -1},
        {ip(127, 255, 255, 255), -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ipv4PrefixLength(c.netmask), c.prefix) << ipv4ToStdString(c.netmask);
        if (c.prefix >= 0) {
            EXPECT_EQ(ipv4PrefixNetmask(c.prefix), c.netmask) << c.prefix;
        }
    }
    // Lengths out of range are clamped: 40 is treated as 32 and -3 as 0.
    EXPECT_EQ(ipv4PrefixNetmask(40), 0xFFFFFFFFu);
    EXPECT_EQ(ipv4PrefixNetmask(-3), 0u);
}

TEST(Ipv4Test, ValidateIpSettings)
{
    struct Case
    {
        const char *what;
        uint32_t address, netmask, gateway;
        bool valid;
        uint32_t errors, netmaskAfter, gatewayAfter;
    } cases[] = {
        {"gateway outside the subnet becomes the address", ip(10, 0, 0, 5), ip(255, 255, 0, 0), ip(192, 168, 0, 1),
         true, 0, ip(255, 255, 0, 0), ip(10, 0, 0, 5)},
        {"usable gateway", ip(192, 168, 1, 20), ip(255, 255, 255, 0), ip(192, 168, 1, 1), true, 0, ip(255, 255, 255, 0),
         ip(192, 168, 1, 1)},
        {"class netmask replaces a shorter one", ip(192, 168, 1, 20), ip(255, 0, 0, 0), ip(192, 168, 1, 1), true, 0,
         ip(255, 255, 255, 0), ip(192, 168, 1, 1)},
        {"non-contiguous netmask", ip(10, 1, 2, 3), ip(255, 0, 255, 0), ip(10, 1, 2, 1), true, 0, ip(255, 0, 0, 0),
         ip(10, 1, 2, 1)},
        {"zero address", 0, 0, 0, false, IpSettingsError::ZeroAddress, 0, 0},
        {"loopback", ip(127, 0, 0, 1), 0, 0, false, IpSettingsError::LoopbackAddress, 0, 0},
        {"multicast", ip(224, 0, 0, 1), 0, 0, false, IpSettingsError::MulticastOrReservedAddress, 0, 0},
        {"reserved", ip(250, 1, 1, 1), 0, 0, false, IpSettingsError::MulticastOrReservedAddress, 0, 0},
        {"network address", ip(192, 168, 1, 0), ip(255, 255, 255, 0), 0, false, IpSettingsError::HostPartZero,
         ip(255, 255, 255, 0), 0},
        {"class broadcast", ip(172, 16, 255, 255), ip(255, 255, 0, 0), 0, false, IpSettingsError::HostPartAllOnes,
         ip(255, 255, 0, 0), 0},
        {"gateway is the subnet address", ip(192, 168, 1, 20), ip(255, 255, 255, 0), ip(192, 168, 1, 0), false,
         IpSettingsError::InvalidGateway, ip(255, 255, 255, 0), ip(192, 168, 1, 0)},
        {"gateway is the subnet broadcast", ip(192, 168, 1, 20), ip(255, 255, 255, 0), ip(192, 168, 1, 255), false,
         IpSettingsError::InvalidGateway, ip(255, 255, 255, 0), ip(192, 168, 1, 255)},
        {"host netmask leaves no usable gateway", ip(10, 0, 0, 5), ip(255, 255, 255, 255), ip(10, 0, 0, 5), false,
         IpSettingsError::InvalidGateway, ip(255, 255, 255, 255), ip(10, 0, 0, 5)},
    };
    for (const Case &c : cases) {
        // The function writes through these pointers, so copies keep the table row intact for the
        // comparison.
        uint32_t netmask = c.netmask;
        uint32_t gateway = c.gateway;
        uint32_t errors = 0;
        EXPECT_EQ(validateIpSettings(c.address, &netmask, &gateway, &errors), c.valid) << c.what;
        EXPECT_EQ(errors, c.errors) << c.what;
        // With an error below HostPartZero the address alone has decided the result, so netmask
        // and gateway are not compared.
        if (c.errors == 0 || c.errors >= IpSettingsError::HostPartZero) {
            EXPECT_EQ(netmask, c.netmaskAfter) << c.what;
            EXPECT_EQ(gateway, c.gatewayAfter) << c.what;
        }
    }
}

TEST(Ipv4Test, ValidateIpSettingsOnlyAddsErrorBitsAndAcceptsNoReport)
{
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    // A bit set beforehand has to survive: errors are added to the caller's value, so a caller
    // that wants only new ones must start from 0. A null pointer is accepted when just the verdict
    // matters.
    uint32_t errors = 0x100;
    EXPECT_FALSE(validateIpSettings(ip(127, 0, 0, 1), &netmask, &gateway, &errors));
    EXPECT_EQ(errors, 0x100u | IpSettingsError::LoopbackAddress);
    EXPECT_FALSE(validateIpSettings(0, &netmask, &gateway, nullptr));
}

} // namespace
