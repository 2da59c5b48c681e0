// The unit's DMX transports end to end on real sockets: a desk sends Art-Net and sACN datagrams to
// the loopback address, the Art-Net node and the sACN transport receive them through socket links
// on 127.0.0.1, and the live-control engine writes the values into the LiveControlValue objects,
// for the profile's universe only. With OLA installed, its daemon and streaming client are the
// desk on a veth pair of a network namespace of the test's own (root). Every wait is bounded and
// none is asserted on.

#include "artnet/ArtNetNode.h"
#include "artnet/ArtNetPacket.h"
#include "sacn/SacnPacket.h"
#include "sacn/SacnTransport.h"
#include "sacn/tests/GroupGainProject.h"
#include "sacn/tests/LoopbackLinks.h"
#include "video_engine/LiveControlEngine.h"
#include "video_engine/tests/InertPanelProcessor.h"

#include "testing/Bytes.h"
#include "zentavo_objects/LiveControlValue.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr uint16_t ProfileUniverse = 1;
constexpr int Parameters = 2;

// Parameter i reads channel i and scales 0-255 to 0-100.
double scaled(uint8_t level)
{
    return level * 100.0 / 255.0;
}

class DmxOverLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_desk = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(m_desk, 0);
    }

    void TearDown() override
    {
        if (engine) {
            engine->closeAll();
            engine->stop();
            engine.reset();
        }
        if (m_desk >= 0)
            ::close(m_desk);
    }

    // Adds the project with its profile on the universe and opens the profile's receiver.
    void startOn(uint32_t protocol, SacnTransport *sacn = nullptr)
    {
        group_gain::addProject(db, protocol, ProfileUniverse, Parameters);
        engine = std::make_unique<LiveControlEngine>(
            1, &panels, nullptr, LiveControlEngine::Receivers{&node, sacn ? sacn : &transport, nullptr});
        engine->start();
        engine->openReceivers();
        ASSERT_TRUE(protocol == LiveControlEngine::ArtNet ? engine->artNetOpen() : engine->sacnOpen());
    }

    static double recorded(int index)
    {
        const Archive::ConstObjectPtr held = Archive::getObject(LIVE_CONTROL_ARRAY_ID, Archive::ObjectId(index));
        return held.as<LiveControlValue>()->value;
    }

    // Ticks the engine until the condition holds (bounded generously).
    bool tickUntil(const std::function<bool()> &condition)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        for (;;) {
            engine->update();
            if (condition())
                return true;
            if (elapsed.elapsed() > 20000)
                return false;
            QThread::msleep(2);
        }
    }

    // A few ticks, for datagrams that must change nothing.
    void tickAFewTimes()
    {
        for (int i = 0; i < 5; ++i) {
            engine->update();
            QThread::msleep(2);
        }
    }

    void sendTo(uint16_t port, const uint8_t *datagram, size_t length)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        ASSERT_EQ(::sendto(m_desk, datagram, length, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to),
                  ssize_t(length));
    }

    void sendArtDmx(uint16_t universe, uint8_t first, uint8_t second)
    {
        uint8_t channels[512] = {first, second};
        uint8_t datagram[artnet::MaxDatagram];
        sendTo(artNetLink.port(), datagram, artnet::writeDmx(++m_sequence, universe, channels, 512, datagram));
    }

    void sendSacn(uint16_t universe, uint8_t first, uint8_t second, bool preview = false)
    {
        sacn::Packet packet = sacn::blankPacket();
        sacn::writeSource(packet, {}, 100, universe, "desk");
        const size_t length = sacn::setPropertyCount(packet, 513);
        packet[sacn::SequenceOffset] = ++m_sequence;
        packet[112] = preview ? sacn::PreviewBit : 0; // the options byte
        packet[sacn::SlotsOffset] = first;
        packet[sacn::SlotsOffset + 1] = second;
        sendTo(sacnLink.port(), packet.data(), length);
    }

    object_test::ProjectTestDatabase db{group_gain::arrays()};
    InertPanelProcessor panels;
    loopback_links::ArtNet artNetLink;
    loopback_links::Sacn sacnLink;
    ArtNetNode node{&artNetLink};
    SacnTransport transport{&sacnLink};
    std::unique_ptr<LiveControlEngine> engine;

private:
    int m_desk = -1;
    uint8_t m_sequence = 0;
};

TEST_F(DmxOverLoopback, ArtNetReachesTheValuesOnTheProfilesUniverseOnly)
{
    startOn(LiveControlEngine::ArtNet);
    sendArtDmx(ProfileUniverse, 255, 51);
    ASSERT_TRUE(tickUntil([] { return recorded(0) == 100.0 && recorded(1) == scaled(51); }));

    // Another universe and a datagram too short for its header change nothing.
    sendArtDmx(ProfileUniverse + 1, 0, 0);
    uint8_t truncated[artnet::MaxDatagram];
    uint8_t channels[512] = {};
    artnet::writeDmx(1, ProfileUniverse, channels, 512, truncated);
    sendTo(artNetLink.port(), truncated, artnet::DmxHeaderSize - 1);
    tickAFewTimes();
    EXPECT_EQ(recorded(0), 100.0);
    EXPECT_EQ(recorded(1), scaled(51));

    sendArtDmx(ProfileUniverse, 102, 51);
    ASSERT_TRUE(tickUntil([] { return recorded(0) == scaled(102); }));
}

TEST_F(DmxOverLoopback, SacnReachesTheValuesOnTheProfilesUniverseOnly)
{
    startOn(LiveControlEngine::Sacn);
    sendSacn(ProfileUniverse, 255, 51);
    ASSERT_TRUE(tickUntil([] { return recorded(0) == 100.0 && recorded(1) == scaled(51); }));

    // Another universe, and the profile's universe marked as preview data, change nothing.
    sendSacn(ProfileUniverse + 1, 0, 0);
    sendSacn(ProfileUniverse, 0, 0, true);
    tickAFewTimes();
    EXPECT_EQ(recorded(0), 100.0);
    EXPECT_EQ(recorded(1), scaled(51));

    sendSacn(ProfileUniverse, 102, 51);
    ASSERT_TRUE(tickUntil([] { return recorded(0) == scaled(102); }));
}

// Runs a program to its end (bounded); its output, or nothing when it could not run.
QString runTool(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(5000);
        if (exitCode)
            *exitCode = -1;
        return QString();
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

// OLA's daemon (unprivileged, its E1.31 plugin alone, on the address of one end of a veth pair)
// with universe 1 patched to its sACN output port; the transport joins the universe's group on
// the same address, where the daemon's multicast loops back.
class OlaDesk : public DmxOverLoopback
{
protected:
    static constexpr uint32_t DeskAddress = 0x0AC90001; // 10.201.0.1, inside the namespace only

    void SetUp() override
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/ola_streaming_client")))
            GTEST_SKIP() << "OLA is not installed (/usr/bin/ola_streaming_client is absent)";
        SKIP_UNLESS_ROOT("make a network namespace for OLA's daemon");
        DmxOverLoopback::SetUp();
        m_savedNamespace = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(m_savedNamespace, 0);
        if (unshare(CLONE_NEWNET) != 0)
            GTEST_SKIP() << "no network namespace: " << std::strerror(errno);
        m_inNamespace = true;
        const QStringList steps[] = {
            {"link", "set", "lo", "up"},
            {"link", "add", "ola0", "type", "veth", "peer", "name", "ola1"},
            {"addr", "add", "10.201.0.1/24", "dev", "ola0"},
            {"link", "set", "ola1", "up"},
            {"link", "set", "ola0", "up"},
            {"route", "add", "224.0.0.0/4", "dev", "ola0"},
        };
        for (const QStringList &step : steps) {
            int code = 0;
            const QString output = runTool(QStringLiteral("ip"), step, &code);
            ASSERT_EQ(code, 0) << step.join(' ').toStdString() << ": " << output.toStdString();
        }
        ASSERT_TRUE(m_config.isValid());
        writeConfig();
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        m_daemon.start(QStringLiteral("setpriv"),
                       {"--reuid=65534", "--regid=65534", "--clear-groups", "olad", "-c", m_config.path(), "--no-http",
                        "--no-register-with-dns-sd"});
        ASSERT_TRUE(m_daemon.waitForStarted(10000)) << "olad did not start";
        // The daemon is ready when it lists its E1.31 device.
        const QRegularExpression device(QStringLiteral("Device (\\d+): E1\\.31"));
        QElapsedTimer elapsed;
        elapsed.start();
        QRegularExpressionMatch found;
        while (!found.hasMatch() && elapsed.elapsed() < 30000 && m_daemon.state() == QProcess::Running) {
            found = device.match(runTool(QStringLiteral("ola_dev_info"), {}));
            if (!found.hasMatch())
                QThread::msleep(200);
        }
        ASSERT_TRUE(found.hasMatch()) << "olad listed no E1.31 device: " << m_daemon.readAll().toStdString();
        int code = 0;
        const QString patched =
            runTool(QStringLiteral("ola_patch"), {"-d", found.captured(1), "-p", "0", "-u", "1"}, &code);
        ASSERT_EQ(code, 0) << patched.toStdString();
        ASSERT_FALSE(patched.contains(QStringLiteral("doesn't exist"))) << patched.toStdString();
    }

    void TearDown() override
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(10000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(5000);
            }
        }
        DmxOverLoopback::TearDown();
        olaTransport.close();
        if (m_inNamespace) {
            EXPECT_EQ(setns(m_savedNamespace, CLONE_NEWNET), 0);
        }
        if (m_savedNamespace >= 0)
            ::close(m_savedNamespace);
    }

    // Every plugin but E1.31 off; E1.31 on the veth address with one port each way.
    void writeConfig()
    {
        const char *others[] = {
            "artnet",   "dummy",      "espnet",           "ftdidmx", "gpio",      "karate",   "kinet",   "milinst",
            "nanoleaf", "opendmx",    "openpixelcontrol", "osc",     "pathport",  "renard",   "sandnet", "shownet",
            "spi",      "stageprofi", "uartdmx",          "usbdmx",  "usbserial", "dmx4linux"};
        for (const char *plugin : others)
            writeFile(QStringLiteral("ola-%1.conf").arg(QLatin1String(plugin)), "enabled = false\n");
        writeFile(QStringLiteral("ola-e131.conf"),
                  "enabled = true\nip = 10.201.0.1\ninput_ports = 1\noutput_ports = 1\n");
        // The daemon runs as nobody and keeps its state in the folder.
        QFile::setPermissions(m_config.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    }
    void writeFile(const QString &name, const char *text)
    {
        QFile file(m_config.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                            QFileDevice::WriteOther);
    }

    loopback_links::SacnGroups groupLink{DeskAddress};
    SacnTransport olaTransport{&groupLink};

private:
    QTemporaryDir m_config;
    QProcess m_daemon;
    int m_savedNamespace = -1;
    bool m_inNamespace = false;
};

TEST_F(OlaDesk, StreamingClientValuesReachTheProfilesUniverse)
{
    startOn(LiveControlEngine::Sacn, &olaTransport);
    const auto groups = [] { return runTool(QStringLiteral("ip"), {"maddr", "show", "dev", "ola0"}); };
    // The universe's group is joined on the interface.
    EXPECT_TRUE(groups().contains(QStringLiteral("239.255.0.1"))) << groups().toStdString();
    // The daemon sends a universe when its data changes, and the engine drops the first frame of a
    // new length once: the client (one frame a line on its input) alternates two frames until the
    // second one lands.
    QProcess client;
    client.start(QStringLiteral("ola_streaming_client"), {"-u", "1"});
    ASSERT_TRUE(client.waitForStarted(10000));
    QElapsedTimer sinceLine;
    bool second = false;
    const bool arrived = tickUntil([&] {
        if (!sinceLine.isValid() || sinceLine.elapsed() > 100) {
            second = !second;
            client.write(second ? "255,51\n" : "0,0\n");
            client.waitForBytesWritten(1000);
            sinceLine.start();
        }
        return recorded(0) == 100.0 && recorded(1) == scaled(51);
    });
    client.closeWriteChannel();
    if (!client.waitForFinished(10000))
        client.kill();
    client.waitForFinished(5000);
    EXPECT_TRUE(arrived);
    // Closing the receiver leaves it.
    engine->closeAll();
    EXPECT_FALSE(groups().contains(QStringLiteral("239.255.0.1"))) << groups().toStdString();
}

} // namespace
