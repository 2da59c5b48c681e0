// The panel network's interface names and VLAN ids, and what is read back from an id.

#include "hardware/IoEthNames.h"

#include <gtest/gtest.h>

using IoEth::TrunkEndpoint;

namespace {

TEST(TrunkNamingTest, EveryEndpointHasItsNameAndVlanId)
{
    struct Case
    {
        int trunk;
        TrunkEndpoint endpoint;
        const char *name;
        quint16 vlanId;
    };
    const Case cases[] = {
        {1, TrunkEndpoint::channel(3), "nerin0.tAc3", 0x303},
        {1, TrunkEndpoint::directEndpoint(), "nerin0.tAdirect", 0x200},
        {1, TrunkEndpoint::channel(15), "nerin0.tAc15", 0x30F},
        {3, TrunkEndpoint::channel(10), "nerin0.tCc10", 0x70A},
        {4, TrunkEndpoint::channel(1), "nerin0.tDc1", 0x901},
        {4, TrunkEndpoint::directEndpoint(), "nerin0.tDdirect", 0x800},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IoEth::trunkEndpointInterfaceName(c.trunk, c.endpoint), c.name);
        EXPECT_EQ(IoEth::trunkEndpointVlanId(c.trunk, c.endpoint), c.vlanId) << c.name;
        EXPECT_EQ(IoEth::vlanTrunkBits(c.vlanId), c.trunk) << c.name;
        EXPECT_EQ(IoEth::vlanEndpoint(c.vlanId), c.endpoint) << c.name;
    }
    EXPECT_EQ(Hardware::trunkInterfaceName(2), "nerin0.tBp");
    EXPECT_EQ(IoEth::trunkPortVlanId(2), 0x4FA);
    EXPECT_EQ(IoEth::trunkPortVlanId(4), 0x8FA);
    EXPECT_EQ(IoEth::vlanTrunkBits(0x8FA), 4) << "trunk D uses bit 11";
}

TEST(TrunkNamingTest, EndpointsAndTrunksReadBackFromIds)
{
    EXPECT_EQ(IoEth::vlanEndpoint(0x310), TrunkEndpoint::directEndpoint());
    EXPECT_EQ(IoEth::vlanEndpoint(0x305), TrunkEndpoint::channel(5));
    EXPECT_EQ(IoEth::portWithSubPort(0x1234, 3), 0x34 | 3 << 4);
    EXPECT_EQ(IoEth::portWithSubPort(2, 0), 2);
    for (int trunk = 0; trunk <= 5; trunk++) {
        const char *names[] = {"Unknown Trunk", "Trunk A", "Trunk B", "Trunk C", "Trunk D", "Unknown Trunk"};
        EXPECT_EQ(IoEth::trunkName(trunk), names[trunk]);
    }
}

} // namespace
