// Interfaces configured for real: the unit's side (the helper program) in one network namespace,
// a DHCP server or a conflicting host in the other, joined by a veth pair. Protocol timers run
// faster through the helper's --time-scale so that lease times of minutes take seconds, or, where
// a test depends on which timer runs out before which answer, on the helper's --manual-clock,
// which the test moves itself. Waits for what must happen are bounded generously: the bound is
// reached only when it does not happen.

#include "DnsmasqServer.h"
#include "NetnsTest.h"
#include "UnitProcess.h"

#include "os/net/DhcpClient.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr const char *Link = "event 1 ";
constexpr const char *LinkDown = "event 2 ";
constexpr const char *AddressChanged = "event 0 ";
// The unicast datagrams of a DHCP client to the server, as the manual-clock helper reports them.
constexpr const char *UnicastToServerSent = "udp 10.77.0.1:67 sent";
constexpr const char *UnicastToServerFailed = "udp 10.77.0.1:67 failed";
// The bound of a wait for something that must happen: reached only on a failure.
constexpr int LongMs = 30000;

// The last word of an event line: the interface's address when the event was reported.
QString eventAddress(const QString &event)
{
    return event.section(' ', 3, 3);
}

qint64 eventMs(const QString &event)
{
    return event.section(' ', 2, 2).toLongLong();
}

void sleepMs(int ms)
{
    QThread::msleep(ulong(ms));
}

class NetnsInterfaceTest : public NetnsTest
{
protected:
    // What the unit's namespace shows, from iproute2 rather than from the code under test.
    QString unitAddresses()
    {
        return sandbox->run(
            "ip", {"-n", sandbox->unitNamespace(), "-4", "-o", "addr", "show", "dev", sandbox->unitInterface()});
    }
    QString unitDefaultRoute()
    {
        return sandbox->run("ip", {"-n", sandbox->unitNamespace(), "-4", "route", "show", "default"});
    }

    // A blackhole route to the server in the unit's namespace; with the strict reverse-path
    // filter, packets from the server are dropped at the IP layer as well.
    void blockUnicastToServer(bool alsoIncoming)
    {
        bool ok = false;
        const QString filter = alsoIncoming ? "1" : "0";
        // /proc/sys/net shows the namespace of the process that writes it.
        sandbox->inUnit({"sh", "-c",
                         QString("echo %1 > /proc/sys/net/ipv4/conf/all/rp_filter && "
                                 "echo %1 > /proc/sys/net/ipv4/conf/%2/rp_filter")
                             .arg(filter, sandbox->unitInterface())},
                        &ok);
        ASSERT_TRUE(ok);
        sandbox->run("ip", {"-n", sandbox->unitNamespace(), "route", "add", "blackhole", "10.77.0.1/32"}, &ok);
        ASSERT_TRUE(ok);
    }

    // A started unit process whose interface table holds the one veth end.
    std::unique_ptr<UnitProcess> startUnit(const QStringList &arguments = {})
    {
        auto unit = std::make_unique<UnitProcess>(*sandbox, arguments);
        EXPECT_EQ(unit->waitFor("ready", LongMs), "ready 1") << unit->transcript().toStdString();
        return unit;
    }

    // Moves the clock of a unit started with --manual-clock forward; returns once its config
    // thread has done everything that fell due meanwhile (what it reported came before).
    static void advance(UnitProcess &unit, int ms)
    {
        EXPECT_EQ(unit.ask("advance " + QString::number(ms), "advanced", 2 * LongMs), "advanced 1")
            << unit.transcript().toStdString();
    }

    // Runs DHCP (flags 2, no link-local) on a unit with --manual-clock until it is bound, with one
    // exchange: the clock stands still while the server answers, so nothing is sent twice. The
    // bound address; the server's log holds the one DHCPACK.
    QString bindByDhcp(UnitProcess &unit, DnsmasqServer &server)
    {
        EXPECT_EQ(unit.ask("start 2", "started"), "started 1");
        peerLink(true);
        EXPECT_FALSE(unit.waitFor(Link, LongMs).isEmpty()) << unit.transcript().toStdString();
        advance(unit, int(DhcpClient::StartDelayMs));
        const QString bound = unit.waitFor(AddressChanged, LongMs);
        const QString address = eventAddress(bound);
        EXPECT_TRUE(address.startsWith("10.77.0.")) << unit.transcript().toStdString();
        EXPECT_EQ(unit.waitFor("configured", LongMs), "configured " + address + " 255.255.255.0");
        EXPECT_TRUE(server.waitForCount("DHCPACK", 1, LongMs)) << server.log().toStdString();
        EXPECT_EQ(server.logCount("DHCPREQUEST"), 1) << server.log().toStdString();
        return address;
    }
};

TEST_F(NetnsInterfaceTest, TheTableListsTheNamespacesOwnDevices)
{
    bool ok = false;
    const QString listed = sandbox->inUnit({unitHelperPath(), "--list"}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(listed.trimmed(), "ready 1 " + sandbox->unitInterface());

    // A namespace with only the loopback device: an empty table.
    const QString empty = "cvn-e-" + QString::number(getpid());
    ASSERT_TRUE((sandbox->run("ip", {"netns", "add", empty}, &ok), ok));
    const QString emptyList = sandbox->run("ip", {"netns", "exec", empty, unitHelperPath(), "--list"}, &ok);
    sandbox->run("ip", {"netns", "del", empty});
    EXPECT_TRUE(ok);
    EXPECT_EQ(emptyList.trimmed(), "ready 0");
}

TEST_F(NetnsInterfaceTest, StaticAddressFollowsTheLink)
{
    peerLink(true);
    auto unit = startUnit();
    EXPECT_EQ(unit->ask("start 1 10.77.0.2 255.255.255.0 10.77.0.1", "started"), "started 1");
    EXPECT_EQ(eventAddress(unit->waitFor(AddressChanged, LongMs)), "10.77.0.2"); // reported by start itself
    EXPECT_FALSE(unit->waitFor(Link, LongMs).isEmpty()) << unit->transcript().toStdString();
    EXPECT_TRUE(unitAddresses().contains("inet 10.77.0.2/24"));
    EXPECT_TRUE(unitDefaultRoute().contains("via 10.77.0.1"));
    const QString state = unit->ask("query", "state");
    EXPECT_EQ(field(state, "netmask"), "255.255.255.0");
    EXPECT_EQ(field(state, "gateway"), "10.77.0.1");
    EXPECT_EQ(field(state, "gatewayValid"), "1");
    EXPECT_EQ(field(state, "up"), "1");
    EXPECT_EQ(field(state, "mac"), sandbox->unitMac());
    EXPECT_EQ(field(state, "macIndex"), "0");
    EXPECT_EQ(unit->ask("route 10.77.0.9", "routed"), "routed 1");
    EXPECT_TRUE(sandbox->run("ip", {"-n", sandbox->unitNamespace(), "-4", "route", "show", "10.77.0.9"})
                    .contains("dev " + sandbox->unitInterface()));

    // Cable out and in: each reported once; the static address stays.
    peerLink(false);
    EXPECT_FALSE(unit->waitFor(LinkDown, LongMs).isEmpty()) << unit->transcript().toStdString();
    EXPECT_EQ(field(unit->ask("query", "state"), "up"), "0");
    peerLink(true);
    EXPECT_FALSE(unit->waitFor(Link, LongMs).isEmpty()) << unit->transcript().toStdString();
    EXPECT_TRUE(unit->waitFor("event", 300).isEmpty()) << unit->transcript().toStdString();
    EXPECT_TRUE(unitAddresses().contains("inet 10.77.0.2/24"));

    // Stopping removes the address and route and takes the interface down.
    EXPECT_EQ(unit->ask("stop", "stopped"), "stopped");
    EXPECT_FALSE(unitAddresses().contains("inet "));
    EXPECT_FALSE(unitDefaultRoute().contains("via"));
    EXPECT_FALSE(
        sandbox->run("ip", {"-n", sandbox->unitNamespace(), "link", "show", sandbox->unitInterface()}).contains(",UP"));
}

TEST_F(NetnsInterfaceTest, StaticRouteThatCannotBeAddedKeepsTheAddress)
{
    peerLink(true);
    auto unit = startUnit();
    // The gateway lies outside the subnet: the kernel refuses the route.
    EXPECT_EQ(unit->ask("start 1 10.77.0.2 255.255.255.0 10.78.0.1", "started"), "started 0");
    EXPECT_TRUE(unit->waitFor(AddressChanged, 300).isEmpty());
    EXPECT_TRUE(unitAddresses().contains("inet 10.77.0.2/24"));
    EXPECT_TRUE(unitDefaultRoute().trimmed().isEmpty());
}

TEST_F(NetnsInterfaceTest, ForcedLinkOverridesTheKernel)
{
    auto unit = startUnit();
    EXPECT_EQ(unit->ask("start 1 10.77.0.2 255.255.255.0 0.0.0.0", "started"), "started 1");
    EXPECT_EQ(unit->ask("force 0", "forced"), "forced");
    peerLink(true); // a real link-up, ignored
    EXPECT_TRUE(unit->waitFor(Link, 500).isEmpty()) << unit->transcript().toStdString();
    EXPECT_EQ(unit->ask("force 1", "forced"), "forced");
    EXPECT_FALSE(unit->waitFor(Link, LongMs).isEmpty()) << unit->transcript().toStdString();
    peerLink(false); // a real link-down, ignored too
    EXPECT_TRUE(unit->waitFor(LinkDown, 500).isEmpty()) << unit->transcript().toStdString();
}

TEST_F(NetnsInterfaceTest, DhcpObtainsAnAddressAndLosesItWithTheLink)
{
    DnsmasqServer server(*sandbox, directory.path());
    ASSERT_TRUE(server.waitReady()) << server.log().toStdString();
    auto unit = startUnit(); // real time
    EXPECT_EQ(unit->ask("start 6", "started"), "started 1");
    peerLink(true);
    const QString linkUp = unit->waitFor(Link, LongMs);
    const QString bound = unit->waitFor(AddressChanged, LongMs);
    ASSERT_FALSE(bound.isEmpty()) << unit->transcript().toStdString() << server.log().toStdString();
    const QString address = eventAddress(bound);
    EXPECT_TRUE(address.startsWith("10.77.0.")) << address.toStdString();
    RecordProperty("link_up_to_dhcp_address_ms", int(eventMs(bound) - eventMs(linkUp)));
    std::printf("link-up to DHCP address: %lld ms\n", eventMs(bound) - eventMs(linkUp));

    const QString state = unit->ask("query", "state");
    EXPECT_EQ(field(state, "address"), address);
    EXPECT_EQ(field(state, "netmask"), "255.255.255.0");
    EXPECT_EQ(field(state, "gateway"), "10.77.0.1");
    EXPECT_EQ(field(state, "server"), "10.77.0.1");
    EXPECT_EQ(field(state, "up"), "1");
    EXPECT_TRUE(unitAddresses().contains("inet " + address + "/24"));
    EXPECT_TRUE(unitDefaultRoute().contains("via 10.77.0.1"));

    // The peer goes down: reported once, and the address and route are removed.
    peerLink(false);
    EXPECT_FALSE(unit->waitFor(LinkDown, LongMs).isEmpty()) << unit->transcript().toStdString();
    EXPECT_FALSE(unitAddresses().contains("inet "));
    EXPECT_TRUE(unitDefaultRoute().trimmed().isEmpty());
    EXPECT_TRUE(unit->waitFor("event", 300).isEmpty()) << unit->transcript().toStdString();

    // Back up: the same address is asked for and given again.
    peerLink(true);
    EXPECT_FALSE(unit->waitFor(Link, LongMs).isEmpty());
    EXPECT_EQ(eventAddress(unit->waitFor(AddressChanged, LongMs)), address) << unit->transcript().toStdString();

    // Stopping releases the lease.
    EXPECT_EQ(unit->ask("quit", "bye"), "bye");
    EXPECT_TRUE(server.waitForCount("DHCPRELEASE", 1, LongMs)) << server.log().toStdString();
    EXPECT_FALSE(unitAddresses().contains("inet "));
}

TEST_F(NetnsInterfaceTest, DhcpLeaseIsRenewed)
{
    DnsmasqServer server(*sandbox, directory.path());
    ASSERT_TRUE(server.waitReady());
    auto unit = startUnit({"--manual-clock"});
    const QString address = bindByDhcp(*unit, server);
    // Renewed at half the 2-minute lease, by unicast to the server, which acknowledges it.
    advance(*unit, 60000);
    EXPECT_FALSE(unit->waitFor(UnicastToServerSent, 0).isEmpty()) << unit->transcript().toStdString();
    EXPECT_TRUE(server.waitForCount("DHCPACK", 2, LongMs)) << server.log().toStdString();
    EXPECT_EQ(unit->waitFor("configured", LongMs), "configured " + address + " 255.255.255.0")
        << unit->transcript().toStdString();
    // Still held when the first lease would have ended (120 s).
    advance(*unit, 65000);
    EXPECT_TRUE(unit->waitFor("event", 0).isEmpty()) << unit->transcript().toStdString();
    EXPECT_TRUE(unitAddresses().contains("inet " + address + "/24"));
}

TEST_F(NetnsInterfaceTest, DhcpRebindsWhenTheServerCannotBeReachedDirectly)
{
    DnsmasqServer server(*sandbox, directory.path());
    ASSERT_TRUE(server.waitReady());
    // The unit cannot send to the server's address, so renewing (unicast) gets no answer, while
    // the broadcasts of the first exchange and of rebinding still reach it. The server's answers
    // come from an address the unit cannot route to: no reverse-path filter.
    blockUnicastToServer(false);
    auto unit = startUnit({"--manual-clock"});
    const QString address = bindByDhcp(*unit, server);
    // Renewing from half the 2-minute lease (60 s) up to 7/8 of it (105 s) cannot reach the
    // server: every unicast attempt fails, none gets through.
    advance(*unit, 104500);
    EXPECT_FALSE(unit->waitFor(UnicastToServerFailed, 0).isEmpty()) << unit->transcript().toStdString();
    EXPECT_TRUE(unit->waitFor(UnicastToServerSent, 0).isEmpty()) << unit->transcript().toStdString();
    EXPECT_EQ(server.logCount("DHCPACK"), 1) << server.log().toStdString();
    // Rebinding from 7/8 of the lease (broadcast) is answered, so the lease outlives its end.
    advance(*unit, 1000);
    EXPECT_TRUE(server.waitForCount("DHCPACK", 2, LongMs)) << server.log().toStdString();
    EXPECT_EQ(unit->waitFor("configured", LongMs), "configured " + address + " 255.255.255.0")
        << unit->transcript().toStdString();
    advance(*unit, 20000);
    EXPECT_TRUE(unit->waitFor("event", 0).isEmpty()) << unit->transcript().toStdString();
    EXPECT_TRUE(unitAddresses().contains("inet " + address + "/24"));
}

TEST_F(NetnsInterfaceTest, DhcpLeaseLossRestartsDiscovery)
{
    DnsmasqServer server(*sandbox, directory.path());
    ASSERT_TRUE(server.waitReady());
    auto unit = startUnit({"--manual-clock"});
    const QString address = bindByDhcp(*unit, server);
    // From now on the unit can neither send to the server's address nor accept IP packets from
    // it: renewing and rebinding fail and the lease ends (120 s). The packet socket of a new
    // discovery still sees the server's answers, below IP.
    blockUnicastToServer(true);
    advance(*unit, 120000);
    const QString lost = unit->waitFor(AddressChanged, 0);
    ASSERT_EQ(eventAddress(lost), "0.0.0.0") << unit->transcript().toStdString();
    // Discovery restarts by itself at most the start delay after the loss, without a link
    // change, and the address is back.
    advance(*unit, int(DhcpClient::StartDelayMs));
    const QString again = unit->waitFor(AddressChanged, LongMs);
    EXPECT_EQ(eventAddress(again), address) << unit->transcript().toStdString() << server.log().toStdString();
    EXPECT_FALSE(unit->transcript().contains(LinkDown));
    // The server saw the rebinding requests (broadcast) before the new DISCOVER: it takes its
    // packets in the order they were sent.
    ASSERT_TRUE(server.waitForCount("DHCPDISCOVER", 2, LongMs)) << server.log().toStdString();
    const QString log = server.log();
    const int firstAck = log.indexOf("DHCPACK");
    const int secondDiscover = log.indexOf("DHCPDISCOVER", log.indexOf("DHCPDISCOVER") + 1);
    EXPECT_GT(log.mid(firstAck, secondDiscover - firstAck).count("DHCPREQUEST"), 0) << log.toStdString();
}

TEST_F(NetnsInterfaceTest, DhcpWithoutServerFallsBackToLinkLocal)
{
    auto unit = startUnit({"--time-scale", "20"});
    EXPECT_EQ(unit->ask("start 6", "started"), "started 1");
    peerLink(true);
    EXPECT_FALSE(unit->waitFor(Link, LongMs).isEmpty());
    // Four DISCOVERs over 10.9 s, then probing and announcing for 7 to 11 s: about 1 s here.
    const QString claimed = unit->waitFor(AddressChanged, LongMs);
    EXPECT_TRUE(eventAddress(claimed).startsWith("169.254.")) << unit->transcript().toStdString();
    const QString state = unit->ask("query", "state");
    EXPECT_EQ(field(state, "netmask"), "255.255.0.0");
    EXPECT_EQ(field(state, "up"), "1");
}

TEST_F(NetnsInterfaceTest, LinkLocalPicksAnotherAddressWhenItsCandidateIsTaken)
{
    peerLink(true);
    QString first;
    {
        auto unit = startUnit({"--time-scale", "10"});
        EXPECT_EQ(unit->ask("start 4", "started"), "started 1");
        first = eventAddress(unit->waitFor(AddressChanged, LongMs));
        ASSERT_TRUE(first.startsWith("169.254.")) << unit->transcript().toStdString();
        EXPECT_EQ(unit->ask("quit", "bye"), "bye");
    }
    EXPECT_FALSE(unitAddresses().contains("inet ")); // given up when stopped
    // The same MAC seeds the same first candidate; now the peer holds it and answers the probes.
    peer({"addr", "add", first + "/16", "dev", sandbox->peerInterface()});
    auto unit = startUnit({"--time-scale", "10"});
    EXPECT_EQ(unit->ask("start 4", "started"), "started 1");
    const QString second = eventAddress(unit->waitFor(AddressChanged, LongMs));
    EXPECT_TRUE(second.startsWith("169.254.")) << unit->transcript().toStdString();
    EXPECT_NE(second, first);
    EXPECT_TRUE(unitAddresses().contains("inet " + second + "/16"));
}

TEST_F(NetnsInterfaceTest, LinkLocalDefendsItsAddressThenGivesItUp)
{
    peerLink(true);
    auto unit = startUnit({"--time-scale", "10"}); // the 10 s defence window lasts 1 s
    EXPECT_EQ(unit->ask("start 4", "started"), "started 1");
    const QString claimed = eventAddress(unit->waitFor(AddressChanged, LongMs));
    ASSERT_TRUE(claimed.startsWith("169.254.")) << unit->transcript().toStdString();

    // Another host announces our address once: defended, kept.
    auto conflict = [&](int count) {
        sandbox->inPeer({"arping", "-q", "-U", "-S", claimed, "-i", sandbox->peerInterface(), "-c",
                         QString::number(count), "-W", "0.05", "-w", "0.3", claimed});
    };
    conflict(1);
    EXPECT_TRUE(unit->waitFor(AddressChanged, 300).isEmpty()) << unit->transcript().toStdString();
    EXPECT_EQ(field(unit->ask("query", "state"), "address"), claimed);

    // After the window, two conflicts in quick succession: the address is given up and another
    // one claimed.
    sleepMs(1200);
    conflict(2);
    EXPECT_EQ(eventAddress(unit->waitFor(AddressChanged, LongMs)), "0.0.0.0") << unit->transcript().toStdString();
    const QString next = eventAddress(unit->waitFor(AddressChanged, LongMs));
    EXPECT_TRUE(next.startsWith("169.254.")) << unit->transcript().toStdString();
    EXPECT_NE(next, claimed);
}

TEST_F(NetnsInterfaceTest, MulticastThroughTheSocketLayer)
{
    peerLink(true);
    bool ok = false;
    sandbox->run("ip", {"-n", sandbox->unitNamespace(), "addr", "add", "10.77.0.2/24", "dev", sandbox->unitInterface()},
                 &ok);
    ASSERT_TRUE(ok);
    sandbox->run("ip", {"-n", sandbox->unitNamespace(), "link", "set", sandbox->unitInterface(), "up"}, &ok);
    ASSERT_TRUE(ok);
    auto receiver =
        std::make_unique<UnitProcess>(*sandbox, QStringList{"--receive-multicast", "239.255.116.7", "45471"});
    ASSERT_EQ(receiver->waitFor("joined", LongMs), "joined") << receiver->transcript().toStdString();
    // Sent from the peer through the same socket layer, on its interface's address.
    for (int attempt = 0; attempt < 20; ++attempt) {
        sandbox->inPeer({unitHelperPath(), "--interface", sandbox->peerInterface(), "--send-multicast", "239.255.116.7",
                         "45471", "hello"});
        const QString received = receiver->waitFor("received", 200);
        if (!received.isEmpty()) {
            EXPECT_EQ(received, "received hello from 10.77.0.1");
            return;
        }
    }
    ADD_FAILURE() << receiver->transcript().toStdString();
}

} // namespace
