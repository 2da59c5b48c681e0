// The whole program on the simulated unit for a minute of show-like churn: receiver cards of the
// panel network simulator join and leave, the panel link is pulled and restored, and a management
// client edits at 20 commands a second, writing panel parameters among other things. The program
// must stay up, read every card that comes, write to every card that came back, answer every
// request, log no error beyond a first start's own, keep its memory, and end cleanly on SIGTERM.
#include "management_app_local/tests/E2eSoakSupport.h"
#include "management_app_local/tests/LocalTestSupport.h"

#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/PanelPackets.h"
#include "processor_comms/ProjectPackets.h"
#include "processor_comms/PropertiesPackets.h"
#include "processor_comms/StatusPackets.h"
#include "processor_comms/tests/CommsTestSupport.h"
#include "testing/Bytes.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace soak_e2e {
namespace {

constexpr int SoakMs = 60000;
constexpr int CommandPeriodMs = 50; // 20 commands a second
constexpr int SteadyAfterMs = 10000;
// The receiver cards that take turns on the second port: each is there for 5 s and away for 20 s,
// longer than the unit takes to find a silent card gone, so each return is a new card to it.
constexpr int JoiningCards = 5;
QString joiningCard(int turn)
{
    const int last = 0x11 + turn % JoiningCards;
    return QStringLiteral(R"({"mac": "00:1a:2b:3c:4d:%1", "port": 1, "version": 4, "linkA": "0x0", "linkB": "0x0", )"
                          R"("statusA": 129, "statusB": 0, "nodes": [{"subSlot": 0, "template": "0ca10101"}], )"
                          R"("parameters": [{"pid": 0, "value": "00"}, {"pid": 700, "value": "0000"}]})")
        .arg(last, 2, 16, QLatin1Char('0'));
}

// The node ids of the panels: the card's wire address above the sub slot.
std::map<quint64, PanelPacketForms::ParameterWrites> writesToAllPanels(const QByteArray &value)
{
    std::map<quint64, PanelPacketForms::ParameterWrites> writes;
    for (quint64 last : {0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x13, 0x14, 0x15})
        writes[(0x001A2B3C4D00ull | last) << 16] = {{PID(700, 0), value}};
    return writes;
}

// A value of the client's nth edit, never the cards' own 0000.
QByteArray counterValue(int n)
{
    const quint16 value = quint16(0x1000 + n);
    return testing_support::bytes({value >> 8, value & 0xFF});
}

// The connected management client: the unit's own packet classes over loopback TCP, answering
// the unit's heartbeat requests and counting the answers to its status requests.
class SoakClient
{
public:
    explicit SoakClient(uint16_t port) : m_client(port) { }

    comms_test::TestClient &connection() { return m_client; }

    // Handles what came in until the time, or until a packet of the wanted type came (null: any
    // packet is only handled); that packet.
    std::unique_ptr<ProcessorCommsPacket> drainUntil(qint64 deadlineMs, const QElapsedTimer &clock, int wanted = -1)
    {
        for (;;) {
            const qint64 left = deadlineMs - clock.elapsed();
            if (left <= 0 || m_client.closed)
                return nullptr;
            std::unique_ptr<ProcessorCommsPacket> packet = m_client.receive(int(left));
            if (!packet)
                continue;
            if (packet->type() == HeartbeatRequestPacket::PacketType)
                m_client.send(HeartbeatResponsePacket());
            else if (packet->type() == ProcessorStatusResponsePacket::PacketType)
                ++statusAnswers;
            if (packet->type() == wanted)
                return packet;
        }
    }

    template<class P> std::unique_ptr<P> waitFor(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<ProcessorCommsPacket> packet = drainUntil(timeoutMs, clock, P::PacketType);
        return std::unique_ptr<P>(static_cast<P *>(packet.release()));
    }

    int statusAnswers = 0;

private:
    comms_test::TestClient m_client;
};

class SoakTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create a network namespace and veth pairs for the panel network");
        ASSERT_TRUE(m_network.create(2)) << m_network.error().toStdString();
        ASSERT_TRUE(m_simulator.start(m_network.cardInterfaces())) << m_simulator.output().toStdString();
        ASSERT_TRUE(m_program.start()) << m_program.output().toStdString();
    }

    // A client the unit accepted. The unit applies its management interface's configuration
    // while it starts, which closes the connections of that moment: the client connects again,
    // as a management client does.
    std::unique_ptr<SoakClient> connectClient(int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        // Start-up ends with the boot's log line.
        if (!m_program.waitForOutput(QStringLiteral("Processor Boot."), timeoutMs))
            return nullptr;
        while (waited.elapsed() < timeoutMs) {
            const uint16_t port = m_program.waitForManagementPort(timeoutMs);
            if (port == 0)
                return nullptr;
            auto client = std::make_unique<SoakClient>(port);
            client->connection().send(ConnectRequestPacket());
            if (auto connected = client->waitFor<ConnectResponsePacket>(10000)) {
                EXPECT_EQ(connected->result, LocalManagementApp::Accepted);
                return client;
            }
        }
        return nullptr;
    }

    // Creates a project as a client does and tells the unit the client holds it, which starts
    // the panel network.
    void openProject(SoakClient &client)
    {
        NewProjectPacket create;
        create.data.filePath = QStringLiteral("soak.zvb");
        client.connection().send(create);
        auto opened = client.waitFor<ProjectOpenedPacket>(30000);
        ASSERT_TRUE(opened) << m_program.output().toStdString();
        ASSERT_EQ(opened->result, ProjectOpenedPacket::Opened);
        client.connection().send(ProjectSyncedPacket());
    }

    // Pumps the client until the unit has read the card (it answered a request of the unit).
    bool cardRead(SoakClient &client, int card, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (m_simulator.requestsOf(card) > 0)
                return true;
            client.drainUntil(clock.elapsed() + 100, clock);
        }
        return false;
    }

    // Pumps the client until the card holds the value in its parameter 700.
    bool cardHolds(SoakClient &client, int card, const QByteArray &value, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        const QString expected = QString::fromLatin1(value.toHex());
        const QString query = QStringLiteral("get %1 0 700 0").arg(card);
        while (clock.elapsed() < timeoutMs) {
            if (m_simulator.control(query) == expected)
                return true;
            client.drainUntil(clock.elapsed() + 50, clock);
        }
        return false;
    }

    // The panel network's churn at a step of the soak (50 ms each); what failed, empty when all
    // went. Every 5 s the joining card leaves, once the unit has read it, and the next comes. The
    // chain's last card is silent from 5 s to 25 s. The chain's link is pulled for 2 s of every 8
    // up to 28 s, then for 16 s from 30 s: long enough for the unit to lose every card on it.
    QString churn(int step, SoakClient &client)
    {
        if (step % 100 == 10) {
            if (m_joinedIndex >= 0) {
                if (!cardRead(client, m_joinedIndex, 10000))
                    return QStringLiteral("the joining card was never read:\n") + m_simulator.listing();
                if (m_simulator.control(QStringLiteral("remove %1").arg(m_joinedIndex)) != "ok")
                    return QStringLiteral("the joining card could not leave");
            }
            bool ok = false;
            m_joinedIndex = m_simulator.control(QStringLiteral("add ") + joiningCard(step / 100)).toInt(&ok);
            if (!ok)
                return QStringLiteral("the simulator refused the joining card");
        }
        if (step == 100 && m_simulator.control(QStringLiteral("silence 3 200")) != "ok")
            return QStringLiteral("the last card could not go silent");
        const bool pull = (step < 560 && step % 160 == 40) || step == 600;
        const bool restore = (step < 560 && step % 160 == 80) || step == 920;
        if ((pull || restore) && !m_network.setUnitLink(0, restore))
            return m_network.error();
        return QString();
    }

    int m_joinedIndex = -1;
    SoakNetwork m_network;
    SoakPanelSimulator m_simulator;
    SoakProgram m_program;
};

TEST_F(SoakTest, AMinuteOfChurnLeavesTheProgramAnsweringWithSteadyMemory)
{
    std::unique_ptr<SoakClient> connected = connectClient(60000);
    ASSERT_TRUE(connected) << m_program.output().toStdString();
    SoakClient &client = *connected;
    ASSERT_NO_FATAL_FAILURE(openProject(client));
    // The panel network runs: the unit reads every card of the wall.
    for (int card = 0; card < 4; ++card)
        ASSERT_TRUE(cardRead(client, card, 30000)) << card << "\n"
                                                   << m_simulator.listing().toStdString() << "\n"
                                                   << m_program.output().toStdString();
    // A client's write reaches the card: the counter's first value, its two bytes high first.
    SetPanelParametersPacket2 first;
    first.panelWrites = writesToAllPanels(counterValue(0));
    client.connection().send(first);
    ASSERT_TRUE(cardHolds(client, 1, testing_support::hexBytes("10 00"), 20000))
        << m_simulator.listing().toStdString() << "\n"
        << m_program.output().toStdString();

    client.connection().send(ProcessorPropertiesRequestPacket());
    auto properties = client.waitFor<ProcessorPropertiesPacket>(10000);
    ASSERT_TRUE(properties);
    ProcessorProperties::Data edited = properties->properties;

    int statusRequests = 0;
    qint64 steadyKb = 0;
    int step = 0;
    QElapsedTimer clock;
    clock.start();
    for (; clock.elapsed() < SoakMs; ++step) {
        ASSERT_TRUE(m_program.running()) << "the program ended during the soak\n" << m_program.output().toStdString();
        ASSERT_FALSE(client.connection().closed) << "the unit dropped the client\n" << m_program.output().toStdString();
        const QString failed = churn(step, client);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

        // The client's edits, one command each period.
        switch (step % 4) {
        case 0: {
            SetPanelParametersPacket2 writes;
            writes.panelWrites = writesToAllPanels(counterValue(step));
            client.connection().send(writes);
            break;
        }
        case 1:
            client.connection().send(ProcessorStatusRequestPacket());
            ++statusRequests;
            break;
        case 2: {
            edited.userName = QStringLiteral("Soak %1").arg(step);
            ProcessorPropertiesPacket packet;
            packet.properties = edited;
            client.connection().send(packet);
            break;
        }
        default: {
            SetPanelParametersPacket writes;
            writes.panelIds = {0x001A2B3C4D020000ull, 0x001A2B3C4D110000ull};
            writes.writes = {{PID(700, 0), counterValue(step)}};
            client.connection().send(writes);
            break;
        }
        }
        client.drainUntil(qint64(step + 1) * CommandPeriodMs, clock);
        if (steadyKb == 0 && clock.elapsed() >= SteadyAfterMs)
            steadyKb = m_program.residentKb();
    }
    ASSERT_TRUE(m_program.running()) << m_program.output().toStdString();
    const qint64 endKb = m_program.residentKb();

    // Everything back, the unit still serves the panel network and its client: every card of the
    // chain, lost and found again, takes a last write; every status request is answered; the
    // unit holds the last name.
    ASSERT_TRUE(m_network.setUnitLink(0, true));
    const QByteArray last = QByteArray::fromHex("beef");
    SetPanelParametersPacket2 final;
    final.panelWrites = writesToAllPanels(last);
    client.connection().send(final);
    for (int card = 0; card < 4; ++card)
        EXPECT_TRUE(cardHolds(client, card, last, 20000)) << card << "\n" << m_simulator.listing().toStdString();
    client.connection().send(ProcessorPropertiesRequestPacket());
    auto after = client.waitFor<ProcessorPropertiesPacket>(10000);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->properties.userName, edited.userName);
    QElapsedTimer answers;
    answers.start();
    while (client.statusAnswers < statusRequests && answers.elapsed() < 10000)
        client.drainUntil(answers.elapsed() + 100, answers);
    EXPECT_EQ(client.statusAnswers, statusRequests);

    std::cout << "Resident memory after " << SteadyAfterMs / 1000 << " s: " << steadyKb << " kB, after "
              << SoakMs / 1000 << " s: " << endKb << " kB (" << step << " commands)\n"
              << m_simulator.listing().toStdString() << std::endl;
    RecordProperty("steady_kb", int(steadyKb));
    RecordProperty("end_kb", int(endKb));
    ASSERT_GT(steadyKb, 0);
    // A few per cent, and a little more for the allocator's arenas on a small heap.
    EXPECT_LE(endKb, steadyKb + steadyKb * 4 / 100 + 2048);

    // What the program logged up to here: its teardown is the start-up tests' concern.
    const QStringList unexpected = unexpectedErrors(m_program.output());
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QLatin1Char('\n')).toStdString();
    client.connection().send(DisconnectPacket());
    EXPECT_TRUE(m_program.terminate(30000)) << m_program.output().toStdString();
}

} // namespace
} // namespace soak_e2e
