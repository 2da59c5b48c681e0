// The stacking server on the UDP link, in a network namespace of the test's own with an "eth0"
// (one end of a veth pair, with the multicast route), as root only: a datagram from a plain socket
// (another unit's bytes) is applied within the stacked groups, and a leader's tree too large for
// one datagram reaches a member whole. Multicast loop-back carries every datagram to every
// socket of the group here. Waits are for real events, with a generous bound.

#include "SpinUntil.h"
#include "StackingTesting.h"

#include "testing/Bytes.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QUdpSocket>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using namespace stacking_test;

using server_test::spinUntil;

class StackingNetworkTest : public StackingFixture
{
protected:
    void SetUp() override
    {
        if (!testing_support::isRoot())
            GTEST_SKIP() << "needs root for a network namespace";
        StackingFixture::SetUp();
        overUdp = true;
        m_savedNamespace = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(m_savedNamespace, 0);
        ASSERT_EQ(unshare(CLONE_NEWNET), 0) << strerror(errno);
        m_inNamespace = true;
        for (const QStringList &command :
             {QStringList{"link", "set", "lo", "up"},
              QStringList{"link", "add", "eth0", "type", "veth", "peer", "name", "peer0"},
              QStringList{"addr", "add", "10.77.0.1/24", "dev", "eth0"}, QStringList{"link", "set", "peer0", "up"},
              QStringList{"link", "set", "eth0", "multicast", "on", "up"},
              QStringList{"route", "add", "224.0.0.0/4", "dev", "eth0"}}) {
            ASSERT_EQ(QProcess::execute(QStringLiteral("ip"), command), 0) << command.join(' ').toStdString();
        }
    }

    void TearDown() override
    {
        if (m_inNamespace) {
            EXPECT_EQ(setns(m_savedNamespace, CLONE_NEWNET), 0);
        }
        if (m_savedNamespace >= 0)
            close(m_savedNamespace);
    }

    // A plain sender on the segment: another unit, or a host that forges packets.
    static void sendFromPlainSocket(const QByteArray &datagram)
    {
        QUdpSocket socket;
        socket.bind(QHostAddress(QStringLiteral("10.77.0.1")), 0);
        socket.setMulticastInterface(QNetworkInterface::interfaceFromName(QStringLiteral("eth0")));
        ASSERT_EQ(socket.writeDatagram(datagram, QHostAddress(QStringLiteral("239.255.116.7")), Stacking::Port),
                  datagram.size());
    }

    int m_savedNamespace = -1;
    bool m_inNamespace = false;
};

TEST_F(StackingNetworkTest, AnotherUnitsPacketIsAppliedWithinTheStackedGroups)
{
    Unit member = unit(QStringLiteral("S-M"), QStringLiteral("Wall B"), StackingMode::Member);
    // The bytes of a data packet as any unit writes them, with leaves a forger added.
    const QByteArray packet = R"({"header":{"enabledGroups":[0,6],"processorName":"Wall A","processorSerial":"S-L",)"
                              R"("processorType":3,"softwareVersion":"2.3","stackingId":7,"stackingName":"Main"},)"
                              R"("packetTypeKey":0,"protocolVersion":1,"values":{"override":{"blackout":)"
                              R"({"enabled":true}},"system":{"actions":{"reboot":true},"processor-name":"owned"}}})";
    sendFromPlainSocket(packet);
    ASSERT_TRUE(spinUntil([&] { return member.server().droppedValues() == 2; }));
    EXPECT_TRUE(member.server().isJoined());
    EXPECT_EQ(member.server().leaderSerial(), QStringLiteral("S-L"));
    EXPECT_EQ(stackingHandlers().sets, QStringList{QStringLiteral("3=true")});
}

TEST_F(StackingNetworkTest, ALeadersTreeTooLargeForOneDatagramReachesAMemberWhole)
{
    installStackingRegistry(2000);
    Unit member = unit(QStringLiteral("S-M"), QStringLiteral("Wall B"), StackingMode::Member);
    Unit leader = unit(QStringLiteral("S-L"), QStringLiteral("Wall A"), StackingMode::Leader);
    // The member applies every leaf of the leader's full packet: 2 per panel type and the
    // blackout, fade time, brightness and gamma.
    ASSERT_TRUE(spinUntil([&] { return stackingHandlers().sets.size() >= 2 * 2000 + 4; }));
    EXPECT_EQ(stackingHandlers().sets.size(), 2 * 2000 + 4);
    EXPECT_EQ(member.server().leaderSerial(), QStringLiteral("S-L"));
    // The freeze, write-only in this registry, is the one leaf refused.
    EXPECT_EQ(member.server().droppedValues(), 1u);
    EXPECT_EQ(errorFlags(), 0u);
    EXPECT_GT(Stacking::dataPacket({}, {}, leader.server().collectStackedValues()).size(), Stacking::MaxDatagramBytes);
}

} // namespace
