// The simulator program on a real panel network: veth pairs from scripts/panel-net, the cards in
// their namespace, the unit's side opened through Hardware::RawInterface in this test's own
// network and mount namespaces (so nothing is seen by, or left for, the rest of the machine).

#include "hardware/RawInterface.h"
#include "os/net/NetworkInterfaces.h"
#include "panel_simulator/PacketPort.h"
#include "zentavo_objects/PanelMessage.h"

#include "testing/Bytes.h"
#include "testing/NetworkCarrier.h"
#include "testing/WholeLines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using testing_support::bytes;

constexpr MacAddress CardAddress{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x01};

struct Received
{
    MacAddress source{};
    QByteArray payload;
};

void collect(const MacAddress &source, const MacAddress &, int, const uint8_t *payload, unsigned length, void *user)
{
    static_cast<std::vector<Received> *>(user)->push_back(
        {source, QByteArray(reinterpret_cast<const char *>(payload), int(length))});
}

class PanelNetwork : public ::testing::Test
{
protected:
    void TearDown() override
    {
        raw_.reset();
        if (simulator_.state() != QProcess::NotRunning) {
            simulator_.kill();
            simulator_.waitForFinished(5000);
        }
        if (up_) {
            EXPECT_EQ(QProcess::execute(QStringLiteral(PANEL_NET_SCRIPT), {QStringLiteral("down")}), 0);
        }
    }

    // Waits up to 5 s for a frame from the card that the predicate accepts, and takes it.
    std::optional<QByteArray> waitFor(const std::function<bool(const QByteArray &)> &accept)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            for (auto it = frames_.begin(); it != frames_.end(); ++it) {
                if (it->source == CardAddress && accept(it->payload)) {
                    const QByteArray frame = it->payload;
                    frames_.erase(frames_.begin(), it + 1);
                    return frame;
                }
            }
        }
        return std::nullopt;
    }

    bool send(const QByteArray &frame)
    {
        return raw_->send(CardAddress, reinterpret_cast<const uint8_t *>(frame.constData()), unsigned(frame.size()));
    }

    QString control(const QString &command)
    {
        simulator_.write((command + QLatin1Char('\n')).toUtf8());
        return QString::fromUtf8(testing_support::readWholeLine(simulator_, 5000));
    }

    // In namespaces of this test alone: one panel port, the small wall's simulator on its card end
    // and the unit's end opened through RawInterface.
    void startSmallWall();

    QProcess simulator_;
    std::unique_ptr<Hardware::RawInterface> raw_;
    std::vector<Received> frames_;
    bool up_ = false;
};

// Enters namespaces of this test process alone; sysfs and /run anew, so that the interface table
// and `ip netns` see only them.
::testing::AssertionResult privateNetwork()
{
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0 || mount("tmpfs", "/run", "tmpfs", 0, nullptr) != 0)
        return ::testing::AssertionFailure() << strerror(errno);
    return ::testing::AssertionSuccess();
}

// The output of a command, or "failed" when it did not exit with 0.
QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(PanelNetHarness, ComesUpAndGoesDownWithoutLeftovers)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    ASSERT_TRUE(privateNetwork());
    const QString script = QStringLiteral(PANEL_NET_SCRIPT);
    ASSERT_EQ(QProcess::execute(script, {QStringLiteral("up")}), 0);
    const QString links = output(QStringLiteral("ip"), {QStringLiteral("-br"), QStringLiteral("link")});
    for (const char *name : {"nerin0.tAdirect", "nerin0.tBdirect", "nerin0.tCdirect", "nerin0.tDdirect"})
        EXPECT_TRUE(links.contains(QLatin1String(name))) << name;
    EXPECT_EQ(
        output(QStringLiteral("ip"),
               {QStringLiteral("-n"), QStringLiteral("corvane-panels"), QStringLiteral("-br"), QStringLiteral("link")})
            .count(QStringLiteral("card")),
        4);
    // A second network on top of the first is refused.
    EXPECT_NE(QProcess::execute(script, {QStringLiteral("up")}), 0);
    ASSERT_EQ(QProcess::execute(script, {QStringLiteral("down")}), 0);
    EXPECT_FALSE(output(QStringLiteral("ip"), {QStringLiteral("-br"), QStringLiteral("link")})
                     .contains(QLatin1String("nerin0")));
    EXPECT_EQ(output(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")}), QString());
}

// Frames keep arriving on the first card's end while the second card's port is opened again and
// again: it may hear none of them.
TEST(PanelNetHarness, ACardPortHearsNothingOfAnotherPort)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    ASSERT_TRUE(privateNetwork());
    const QString script = QStringLiteral(PANEL_NET_SCRIPT);
    ASSERT_EQ(QProcess::execute(script, {QStringLiteral("up"), QStringLiteral("--ports"), QStringLiteral("2")}), 0);
    struct Down
    {
        QString script;
        ~Down() { QProcess::execute(script, {QStringLiteral("down")}); }
    } down{script};
    QString error;
    std::optional<PacketPort> unit = PacketPort::open(QStringLiteral("nerin0.tAdirect"), &error);
    ASSERT_TRUE(unit) << error.toStdString();
    const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int cards = ::open("/run/netns/corvane-panels", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(home, 0);
    ASSERT_GE(cards, 0);
    ASSERT_EQ(setns(cards, CLONE_NEWNET), 0) << strerror(errno);

    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread flood([&] {
        const std::vector<quint8> payload(50, 0x33);
        while (!stop)
            if (unit->send(MacAddress{0x02, 0, 0, 0, 0, 0x0a}, CardAddress, payload))
                ++sent;
    });
    int heard = 0;
    bool opened = true;
    for (int i = 0; i < 100 && opened; ++i) {
        std::optional<PacketPort> other = PacketPort::open(QStringLiteral("card1"), &error);
        opened = other.has_value();
        if (opened && other->receive())
            ++heard;
    }
    stop = true;
    flood.join();
    const int back = setns(home, CLONE_NEWNET);
    ::close(cards);
    ::close(home);
    ASSERT_EQ(back, 0) << strerror(errno);
    EXPECT_TRUE(opened) << error.toStdString();
    EXPECT_GT(sent.load(), 0);
    EXPECT_EQ(heard, 0);
}

TEST(PanelNetHarness, RunsWithoutRootInAUserNamespace)
{
    SKIP_UNLESS_ROOT("become an unprivileged user for the test");
    // As nobody: `up` is refused with the skip code, `run` builds the network in a user
    // namespace that goes with its command.
    const QStringList nobody = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups")};
    const QString script = QStringLiteral(PANEL_NET_SCRIPT);
    EXPECT_EQ(QProcess::execute(QStringLiteral("setpriv"), nobody + QStringList{script, QStringLiteral("up")}), 77);
    const QString inside =
        output(QStringLiteral("setpriv"),
               nobody +
                   QStringList{script, QStringLiteral("run"), QStringLiteral("--ports"), QStringLiteral("2"),
                               QStringLiteral("--"), QStringLiteral("ls"), QStringLiteral("/sys/class/net")});
    EXPECT_EQ(inside, QStringLiteral("lo\nnerin0.tAdirect\nnerin0.tBdirect\n"));
}

void PanelNetwork::startSmallWall()
{
    ASSERT_TRUE(privateNetwork());
    ASSERT_EQ(QProcess::execute(QStringLiteral(PANEL_NET_SCRIPT),
                                {QStringLiteral("up"), QStringLiteral("--ports"), QStringLiteral("1")}),
              0);
    up_ = true;
    // Frames sent before the kernel sees the carrier are dropped while the send succeeds.
    ASSERT_TRUE(interfaceTransmits({}, QStringLiteral("nerin0.tAdirect"))) << "the unit's end never carried frames";
    ASSERT_TRUE(interfaceTransmits({QStringLiteral("-n"), QStringLiteral("corvane-panels")}, QStringLiteral("card0")))
        << "the card's end never carried frames";
    simulator_.start(QStringLiteral("ip"),
                     {QStringLiteral("netns"), QStringLiteral("exec"), QStringLiteral("corvane-panels"),
                      QStringLiteral(PANEL_SIM_PROGRAM), QStringLiteral("--wall"),
                      QStringLiteral("../walls/small.json"), QStringLiteral("--interval-ms"), QStringLiteral("100"),
                      QStringLiteral("card0")});
    ASSERT_TRUE(simulator_.waitForStarted(5000));

    ASSERT_TRUE(networkInterfacesInit());
    const int index = findNetworkInterface("nerin0.tAdirect");
    ASSERT_GE(index, 0);
    raw_.reset(Hardware::RawInterface::create(index, 0x8944));
    ASSERT_TRUE(raw_);
    raw_->callback = collect;
    raw_->userValue = &frames_;
}

bool isType(const QByteArray &frame, int type)
{
    return frame.size() >= 4 && (quint8(frame[1]) & 0x0F) == type;
}

TEST_F(PanelNetwork, CardIsAnnouncedReadAssignedAndWrittenThroughRawInterface)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    ASSERT_NO_FATAL_FAILURE(startSmallWall());

    // Announced: one node of the small wall's panel type, not assigned.
    const std::optional<QByteArray> announcement = waitFor([](const QByteArray &f) { return isType(f, 3); });
    ASSERT_TRUE(announcement);
    const auto *a = reinterpret_cast<const quint8 *>(announcement->constData());
    ASSERT_EQ(announcementEntryCount(a, size_t(announcement->size())), 1);
    EXPECT_EQ(announcementEntry(a, size_t(announcement->size()), 0)->key, FixTemplateKey(0x01, 0x01, 0x0ca1));
    EXPECT_EQ(a[23] & 0x01, 0);

    // Read.
    ASSERT_TRUE(send(bytes({0x01, 0x45, 0x00, 11, 0x01, 0x00, 0x00, 0x01, 0x00, 0x1c, 0x00})));
    const std::optional<QByteArray> read = waitFor([](const QByteArray &f) { return isType(f, 5); });
    ASSERT_TRUE(read);
    EXPECT_BYTES(read->left(16),
                 bytes({0x01, 0x45, 0x00, 16, 0x01, 0x00, 0x01, 0x01, //
                        0x00, 0x1c, 0x00, 0x04, 0x00, 0x00, 0x03, 0xe9}));

    // Assigned: confirmed by a later announcement.
    ASSERT_TRUE(send(bytes({0x01, 0x44, 0x00, 46, 0x17, 0x70}) + QByteArray(40, '\0')));
    EXPECT_TRUE(waitFor([](const QByteArray &f) { return isType(f, 3) && (quint8(f[23]) & 0x01); }));

    // Written, and the card holds the value.
    ASSERT_TRUE(send(bytes({0x01, 0x45, 0x00, 14, 0x02, 0x00, 0x02, 0x01, 0x02, 0xbc, 0x00, 0x02, 0x01, 0x2c})));
    const std::optional<QByteArray> ack = waitFor([](const QByteArray &f) { return isType(f, 5); });
    ASSERT_TRUE(ack);
    EXPECT_BYTES(ack->left(12), bytes({0x01, 0x45, 0x00, 12, 0x02, 0x00, 0x03, 0x01, 0x02, 0xbc, 0x00, 0x00}));
    EXPECT_EQ(control(QStringLiteral("get 0 0 700 0")), QStringLiteral("012c"));
    EXPECT_EQ(control(QStringLiteral("assignment 0")),
              QStringLiteral("01440") + QStringLiteral("02e1770") + QString(80, QLatin1Char('0')));

    EXPECT_EQ(control(QStringLiteral("quit")), QStringLiteral("ok"));
    EXPECT_TRUE(simulator_.waitForFinished(5000));
}

// tshark, an independent decoder, sees on the port what the unit wrote and what the card answered:
// Ethernet type 0x8944, the request's bytes exactly (veth does not pad) and the reply padded to
// the 46 bytes of the cards' Ethernet.
TEST_F(PanelNetwork, TsharkDecodesTheFramesOnThePortAsWritten)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    ASSERT_NO_FATAL_FAILURE(startSmallWall());

    // A live capture, one line per frame: destination, source, Ethernet type, payload.
    QProcess tshark;
    tshark.start(QStringLiteral("tshark"),
                 {QStringLiteral("-i"), QStringLiteral("nerin0.tAdirect"), QStringLiteral("-f"),
                  QStringLiteral("ether proto 0x8944"), QStringLiteral("-l"), QStringLiteral("-T"),
                  QStringLiteral("fields"), QStringLiteral("-E"), QStringLiteral("separator=,"), QStringLiteral("-e"),
                  QStringLiteral("eth.dst"), QStringLiteral("-e"), QStringLiteral("eth.src"), QStringLiteral("-e"),
                  QStringLiteral("eth.type"), QStringLiteral("-e"), QStringLiteral("data")});
    ASSERT_TRUE(tshark.waitForStarted(5000)) << "tshark is not installed";

    // The capture is live once it shows a frame (the cards announce themselves ten times a
    // second); only then does the unit send its request. tshark gets the frames in blocks, so read
    // until the request and the reply have come.
    const QString card = QStringLiteral("00:1a:2b:3c:4d:01");
    const QByteArray request = bytes({0x01, 0x45, 0x00, 11, 0x01, 0x00, 0x00, 0x01, 0x00, 0x1c, 0x00});
    bool requested = false;
    QStringList sent;
    QStringList answered;
    QElapsedTimer timer;
    timer.start();
    while ((sent.isEmpty() || answered.isEmpty()) && tshark.state() == QProcess::Running && timer.elapsed() < 10000) {
        if (!tshark.canReadLine()) {
            tshark.waitForReadyRead(100);
            continue;
        }
        const QString line = QString::fromLatin1(tshark.readLine()).trimmed();
        const QStringList fields = line.split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 4) << line.toStdString();
        EXPECT_EQ(fields[2], QStringLiteral("0x8944")) << line.toStdString();
        if (fields[0] == card)
            sent << fields[3];
        else if (fields[1] == card && isType(QByteArray::fromHex(fields[3].toLatin1()), 5))
            answered << fields[3];
        if (!requested) {
            ASSERT_TRUE(send(request));
            requested = true;
        }
    }
    tshark.terminate();
    EXPECT_TRUE(tshark.waitForFinished(5000));
    ASSERT_TRUE(requested) << tshark.readAllStandardError().toStdString();
    const std::optional<QByteArray> reply = waitFor([](const QByteArray &f) { return isType(f, 5); });
    ASSERT_TRUE(reply);

    EXPECT_EQ(sent, QStringList{QString::fromLatin1(request.toHex())});
    const QByteArray expected = bytes({0x01, 0x45, 0x00, 16, 0x01, 0x00, 0x01, 0x01, //
                                       0x00, 0x1c, 0x00, 0x04, 0x00, 0x00, 0x03, 0xe9}) +
        QByteArray(30, '\0');
    EXPECT_EQ(answered, QStringList{QString::fromLatin1(expected.toHex())});
    EXPECT_BYTES(*reply, expected);
}

// The program runs the simulator's clock on real time: a delayed card answers late, and a card
// beside it on the same port answers meanwhile. Checked by order only: the delay is long enough
// that the other card answers first on a loaded host, and the wait bounds only a hang.
TEST_F(PanelNetwork, DelayedCardAnswersLateWithoutHoldingBackTheOthers)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    ASSERT_NO_FATAL_FAILURE(startSmallWall());
    ASSERT_TRUE(waitFor([](const QByteArray &f) { return isType(f, 3); }));
    ASSERT_EQ(control(QStringLiteral("fault 0 delay 2000")), QStringLiteral("ok"));

    const MacAddress other{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x02};
    const QByteArray read = bytes({0x01, 0x45, 0x00, 11, 0x01, 0x00, 0x00, 0x01, 0x00, 0x1c, 0x00});
    frames_.clear();
    QElapsedTimer hang;
    hang.start();
    ASSERT_TRUE(send(read));
    ASSERT_TRUE(raw_->send(other, reinterpret_cast<const uint8_t *>(read.constData()), unsigned(read.size())));
    std::vector<MacAddress> answered;
    while (answered.size() < 2 && hang.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (const Received &frame : frames_)
            if (isType(frame.payload, 5))
                answered.push_back(frame.source);
        frames_.clear();
    }
    EXPECT_EQ(answered, (std::vector<MacAddress>{other, CardAddress}));
    EXPECT_EQ(control(QStringLiteral("quit")), QStringLiteral("ok"));
    EXPECT_TRUE(simulator_.waitForFinished(5000));
}

} // namespace
