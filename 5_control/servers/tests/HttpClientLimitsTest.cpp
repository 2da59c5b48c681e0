// The front end's bounds: the connections a limit of open files allows, the share of one client
// address, and the bodies held in all and per address.

#include "servers/HttpClientLimits.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(HttpClientLimits, AQuarterOfTheOpenFilesAreForConnections)
{
    const struct
    {
        uint64_t openFiles;
        int connections;
    } cases[] = {
        {0, 1},        {3, 1},        {4, 1},         {1024, 256},
        {16383, 4095}, {16384, 4096}, {524288, 4096}, {std::numeric_limits<uint64_t>::max(), 4096},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HttpClientLimits::connectionsFor(c.openFiles, 4096), c.connections) << c.openFiles;
}

TEST(HttpClientLimits, OneAddressHoldsItsShareOfConnections)
{
    HttpClientLimits limits(100);
    const QByteArray flood = "192.0.2.1";
    for (int i = 0; i < HttpClientLimits::ConnectionsPerAddress; ++i) {
        ASSERT_TRUE(limits.addressHasRoom(flood)) << i;
        limits.opened(flood);
    }
    EXPECT_FALSE(limits.addressHasRoom(flood));
    EXPECT_EQ(limits.connectionsOf(flood), HttpClientLimits::ConnectionsPerAddress);
    EXPECT_TRUE(limits.addressHasRoom("192.0.2.2"));
    EXPECT_EQ(limits.connectionsOf("192.0.2.2"), 0);
    limits.closed(flood);
    EXPECT_TRUE(limits.addressHasRoom(flood));
    // A close of an address that holds nothing changes nothing.
    limits.closed("198.51.100.9");
    EXPECT_FALSE(limits.full());

    // The unit's own loopback address has no share, only the bound of all.
    for (int i = 0; i < 100 - (HttpClientLimits::ConnectionsPerAddress - 1); ++i) {
        ASSERT_TRUE(limits.addressHasRoom("127.0.0.1")) << i;
        limits.opened("127.0.0.1");
    }
    EXPECT_TRUE(limits.full());
    EXPECT_TRUE(limits.addressHasRoom("127.0.0.1"));
    limits.closed("127.0.0.1");
    EXPECT_FALSE(limits.full());
}

TEST(HttpClientLimits, BodiesAreHeldInAllAndPerAddress)
{
    constexpr qint64 MiB = 1024 * 1024;
    HttpClientLimits limits(100);
    EXPECT_TRUE(limits.mayHold("192.0.2.1", HttpClientLimits::HeldBodyBytesPerAddress));
    EXPECT_FALSE(limits.mayHold("192.0.2.1", HttpClientLimits::HeldBodyBytesPerAddress + 1));
    limits.held("192.0.2.1", 8 * MiB);
    limits.held("192.0.2.1", 8 * MiB);
    EXPECT_FALSE(limits.mayHold("192.0.2.1", 1));
    EXPECT_TRUE(limits.mayHold("192.0.2.2", 8 * MiB));
    limits.held("192.0.2.2", 16 * MiB);
    limits.held("192.0.2.3", 16 * MiB);
    limits.held("127.0.0.1", 15 * MiB);
    // 63 MiB held in all.
    EXPECT_TRUE(limits.mayHold("192.0.2.4", MiB));
    EXPECT_FALSE(limits.mayHold("192.0.2.4", MiB + 1));
    EXPECT_FALSE(limits.mayHold("127.0.0.1", MiB + 1));
    limits.released("192.0.2.1", 8 * MiB);
    EXPECT_TRUE(limits.mayHold("192.0.2.1", 8 * MiB));
    EXPECT_FALSE(limits.mayHold("192.0.2.1", 8 * MiB + 1));
    EXPECT_TRUE(limits.mayHold("127.0.0.1", 9 * MiB));
}

TEST(HttpClientLimits, ANewcomerTakesThePlaceOfTheOldestThatMayGiveWayOfTheAddressThatHoldsMost)
{
    HttpClientLimits limits(100);
    EXPECT_EQ(limits.evictionCandidate(), 0u);
    // Connection numbers by age: a holds 3, b 2, c 1.
    quint64 number = 0;
    const auto open = [&](const QByteArray &address, bool evictable) {
        limits.opened(address);
        limits.setEvictable(address, ++number, evictable);
        return number;
    };
    const quint64 a1 = open("a", false);
    const quint64 b1 = open("b", true);
    const quint64 a2 = open("a", true);
    const quint64 c1 = open("c", true);
    const quint64 a3 = open("a", true);
    const quint64 b2 = open("b", true);
    // a holds the most; its oldest, a1, is being answered.
    EXPECT_EQ(limits.evictionCandidate(), a2);
    limits.setEvictable("a", a2, false);
    limits.closed("a");
    // a and b hold two each: the oldest of them that may give way.
    EXPECT_EQ(limits.evictionCandidate(), b1);
    limits.setEvictable("b", b1, false);
    EXPECT_EQ(limits.evictionCandidate(), a3);
    limits.setEvictable("a", a3, false);
    EXPECT_EQ(limits.evictionCandidate(), b2);
    limits.setEvictable("b", b1, true);
    limits.setEvictable("b", b1, false);
    limits.closed("b");
    limits.setEvictable("b", b2, false);
    limits.closed("b");
    EXPECT_EQ(limits.evictionCandidate(), c1);
    // A connection that came free again may give way again.
    limits.setEvictable("a", a1, true);
    EXPECT_EQ(limits.evictionCandidate(), a1);
    limits.setEvictable("a", a1, false);
    limits.setEvictable("c", c1, false);
    EXPECT_EQ(limits.evictionCandidate(), 0u);
    // An address whose connections all closed is forgotten.
    limits.closed("a");
    limits.closed("a");
    limits.closed("c");
    EXPECT_EQ(limits.connectionsOf("a"), 0);
    EXPECT_FALSE(limits.full());
}

} // namespace
