/*
 * Feeds hand-built input to the code that reads link state from netlink bytes and default gateways
 * from a route table file, and checks that the queries on the interface table refuse indexes it
 * does not hold. The first two groups need no real network: the bytes are assembled in memory and
 * the route file is written to a temporary folder. The last one reads the machine's own
 * interfaces, so it takes its expectations from the table's count instead of fixed names. It has
 * to initialise the table before querying it and shuts it down at the end.
 */
#include "os/net/InterfaceConfig.h"
#include "os/net/LinkMonitor.h"
#include "os/net/NetworkInterfaces.h"
#include "os/net/RouteTable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

#include <cstring>
#include <fstream>

namespace {

// One netlink link message: header, ifinfomsg, and extra bytes of attributes.
std::vector<uint8_t> linkMessage(uint16_t type, int index, unsigned flags, size_t extra = 0)
{
    // The length in the header counts the attribute bytes but not the padding added at the end.
    // With 5 extra bytes it says 37 while the buffer grows to 40, so a message appended after this
    // one starts on the 4-byte boundary where netlink puts the next header.
    std::vector<uint8_t> bytes(NLMSG_LENGTH(sizeof(ifinfomsg)) + extra, 0);
    nlmsghdr header{};
    header.nlmsg_len = uint32_t(bytes.size());
    header.nlmsg_type = type;
    std::memcpy(bytes.data(), &header, sizeof header);
    ifinfomsg info{};
    info.ifi_index = index;
    info.ifi_flags = flags;
    std::memcpy(bytes.data() + NLMSG_HDRLEN, &info, sizeof info);
    bytes.resize(NLMSG_ALIGN(bytes.size()), 0);
    return bytes;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LinkMonitorTest, LinkBitsOfTheLastMessageAboutTheInterface)
{
    constexpr int Index = 4;
    const unsigned upRunning = IFF_UP | IFF_RUNNING | IFF_BROADCAST;
    auto truncated = linkMessage(RTM_NEWLINK, Index, IFF_UP);
    // The buffer still holds 32 bytes while the header now says 96.
    reinterpret_cast<nlmsghdr *>(truncated.data())->nlmsg_len += 64; // claims more than there is
    auto tooShort = linkMessage(RTM_NEWLINK, Index, IFF_UP);
    reinterpret_cast<nlmsghdr *>(tooShort.data())->nlmsg_len = 8;

    struct Case
    {
        const char *what;
        std::vector<uint8_t> bytes;
        // 1 for IFF_UP alone, 3 when IFF_RUNNING is set too, 0 when neither is, and -1 when no
        // usable message about the interface was found. 0 and -1 must stay apart: the first
        // reports a link that is down, the second reports nothing.
        int expected;
    } cases[] = {
        {"up with carrier", linkMessage(RTM_NEWLINK, Index, upRunning), 3},
        {"up without carrier", linkMessage(RTM_NEWLINK, Index, IFF_UP), 1},
        {"down", linkMessage(RTM_NEWLINK, Index, 0), 0},
        {"removed", linkMessage(RTM_DELLINK, Index, IFF_UP), 1},
        {"another interface", linkMessage(RTM_NEWLINK, Index + 1, upRunning), -1},
        {"not a link message", linkMessage(RTM_NEWADDR, Index, upRunning), -1},
        {"the last one wins", linkMessage(RTM_NEWLINK, Index, upRunning) + linkMessage(RTM_NEWLINK, Index, IFF_UP), 1},
        {"with attributes", linkMessage(RTM_NEWLINK, 9, 0, 37) + linkMessage(RTM_NEWLINK, Index, upRunning, 5), 3},
        {"a message longer than the rest stops the walk", linkMessage(RTM_NEWLINK, Index, upRunning) + truncated, 3},
        {"a length shorter than a header stops the walk", tooShort + linkMessage(RTM_NEWLINK, Index, upRunning), -1},
        {"a trailing fragment is ignored",
         linkMessage(RTM_NEWLINK, Index, IFF_UP) + std::vector<uint8_t>(sizeof(nlmsghdr) - 1, 0xFF), 1},
        {"nothing", {}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(linkStateFromNetlink(c.bytes.data(), c.bytes.size(), Index), c.expected) << c.what;
}

TEST(RouteTableTest, DefaultGatewayOfTheInterface)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::string path = directory.filePath("route").toStdString();
    {
        // The inner scope closes the stream, so the rows are in the file before the parser opens
        // it.
        std::ofstream file(path);
        file << "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                "eth1\t00000000\t0100A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n" // default via eth1
                "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n" // subnet route
                "eth0\t00000000\t0200000A\t0002\t0\t0\t0\t00000000\t0\t0\t0\n" // not up
                "eth0\t00000000\t FE63000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n" // 10.0.99.254
                "eth0\t00000000\t0300000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"; // a second one
    }
    // The hex digits show the address bytes in reverse: FE63000A stands for 0A 00 63 FE, expected
    // here in host order as 0x0A0063FE. The subnet route and the row without the up flag come
    // earlier but are passed over, and the first usable default wins over the second.
    EXPECT_EQ(defaultGatewayFromRouteFile(path.c_str(), "eth0"), 0x0A0063FEu);
    EXPECT_EQ(defaultGatewayFromRouteFile(path.c_str(), "eth1"), 0xC0A80001u);
    EXPECT_EQ(defaultGatewayFromRouteFile(path.c_str(), "eth2"), 0u);
    // A mere prefix of a listed name must not match.
    EXPECT_EQ(defaultGatewayFromRouteFile(path.c_str(), "eth"), 0u);
    EXPECT_EQ(defaultGatewayFromRouteFile(directory.filePath("missing").toStdString().c_str(), "eth0"), 0u);
    // A malformed line ends the scan.
    {
        // Opening the file again empties it. The valid row after the bad one would give
        // 0x0A000003, so a result of 0 shows that it was not used.
        std::ofstream file(path);
        file << "header\neth0\tgarbage\n"
                "eth0\t00000000\t0300000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
    }
    EXPECT_EQ(defaultGatewayFromRouteFile(path.c_str(), "eth0"), 0u);
}

TEST(NetworkInterfacesTest, QueriesOutsideTheTable)
{
    // The table of this machine: only read, never started.
    ASSERT_TRUE(networkInterfacesInit());
    EXPECT_TRUE(networkInterfacesInit()); // already initialised
    const int count = networkInterfaceCount();
    EXPECT_EQ(int(networkInterfaceMacs().size()), count);
    for (int index = 0; index < count; ++index) {
        std::string name;
        ASSERT_TRUE(networkInterfaceName(index, &name));
        EXPECT_NE(name, "lo");
        EXPECT_EQ(findNetworkInterface(name), index);
    }
    EXPECT_EQ(findNetworkInterface("no-such-if"), -1);
    EXPECT_EQ(findNetworkInterface("lo"), -1);
    for (int index : {-1, count, count + 5}) {
        // The preset text shows that a failed lookup leaves the caller's string alone.
        std::string name = "unchanged";
        EXPECT_FALSE(networkInterfaceName(index, &name)) << index;
        EXPECT_EQ(name, "unchanged");
        EXPECT_EQ(networkInterfaceMac(index), MacAddress{}) << index;
        EXPECT_EQ(networkInterfaceAddress(index), 0u) << index;
        EXPECT_EQ(networkInterfaceNetmask(index), 0u) << index;
        EXPECT_FALSE(networkInterfaceIsUp(index)) << index;
        EXPECT_FALSE(networkInterfaceInSubnet(0, index)) << index;
        EXPECT_EQ(networkInterfaceGateway(index), 0u) << index;
        uint32_t gateway = 1;
        EXPECT_FALSE(networkInterfaceGatewayValid(index, &gateway)) << index;
        EXPECT_EQ(networkInterfaceDhcpServer(index), 0u) << index;
        EXPECT_FALSE(restartInterface(index, InterfaceConfig{}, nullptr)) << index;
        EXPECT_FALSE(stopInterface(index)) << index;
        EXPECT_EQ(networkInterface(index), nullptr);
        // There is no result to check: the call only has to return normally for an index outside
        // the table.
        forceInterfaceLink(index, true);
    }
    if (count == 0) {
        EXPECT_EQ(findNetworkInterfaceByMac(MacAddress{}), -1);
    }
    // A first octet of 02 marks a locally administered address, which no manufacturer assigns to
    // hardware.
    EXPECT_EQ(findNetworkInterfaceByMac(MacAddress{0x02, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}), -1);
    shutdownNetworkInterfaces();
    EXPECT_EQ(networkInterfaceCount(), 0);
}

} // namespace
