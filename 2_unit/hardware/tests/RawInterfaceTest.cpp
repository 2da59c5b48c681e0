// Raw Ethernet frames of one type on a real interface: a veth pair of this test's own whose far
// end lies in a network namespace of its own, read and written there through a packet socket with
// whole frames (and watched by tshark). Needs root.

#include "hardware/RawInterface.h"
#include "os/net/NetworkInterfaces.h"
#include "os/net/RawSocket.h"
#include "testing/NetworkCarrier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/if_packet.h>
#include <memory>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint16_t kPanelType = 0x8944;

bool runIp(const QStringList &arguments)
{
    return QProcess::execute("ip", arguments) == 0;
}

struct Delivery
{
    MacAddress source;
    MacAddress destination;
    int interfaceNumber;
    std::vector<uint8_t> payload;
};

void record(const MacAddress &source, const MacAddress &destination, int interfaceNumber, const uint8_t *payload,
            unsigned length, void *userValue)
{
    static_cast<std::vector<Delivery> *>(userValue)->push_back(
        {source, destination, interfaceNumber, std::vector<uint8_t>(payload, payload + length)});
}

class RawInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to create a veth pair and packet sockets";
        const QString tag = QString::number(getpid());
        near = "cvr" + tag + "a";
        far = "cvr" + tag + "b";
        farNamespace = "cvr" + tag + "ns";
        if (!runIp({"netns", "add", farNamespace}))
            GTEST_SKIP() << "no network namespace could be made (ip netns add failed)";
        namespaceCreated = true;
        ASSERT_TRUE(runIp({"link", "add", near, "address", "02:00:00:00:00:0a", "type", "veth", "peer", "name", far,
                           "address", "02:00:00:00:00:0b", "netns", farNamespace}));
        created = true;
        // Room for frames longer than the 1,500 bytes that the interface delivers.
        ASSERT_TRUE(runIp({"link", "set", near, "mtu", "2000", "up"}));
        ASSERT_TRUE(runIp({"-n", farNamespace, "link", "set", far, "mtu", "2000", "up"}));
        ASSERT_TRUE(interfaceTransmits({}, near)) << "the near end never carried frames";
        ASSERT_TRUE(interfaceTransmits({"-n", farNamespace}, far)) << "the far end never carried frames";
        // The interface table is read once; read it again with the pair in it.
        shutdownNetworkInterfaces();
        ASSERT_TRUE(networkInterfacesInit());
        number = findNetworkInterface(near.toStdString());
        ASSERT_GE(number, 0);
        ASSERT_NO_FATAL_FAILURE(openFarSocket());
        raw.reset(Hardware::RawInterface::create(number, kPanelType));
        ASSERT_TRUE(raw);
        raw->callback = record;
        raw->userValue = &delivered;
    }
    void TearDown() override
    {
        raw.reset();
        if (farSocket >= 0)
            close(farSocket);
        if (witness >= 0)
            close(witness);
        shutdownNetworkInterfaces();
        if (created)
            runIp({"link", "del", near});
        if (namespaceCreated)
            runIp({"netns", "del", farNamespace});
    }

    // The far end's packet socket, made inside its namespace: a socket stays in the namespace it
    // was made in, so this thread goes there for the call and comes back.
    void openFarSocket()
    {
        const int home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int there = ::open(("/run/netns/" + farNamespace).toUtf8().constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(home, 0);
        ASSERT_GE(there, 0);
        ASSERT_EQ(setns(there, CLONE_NEWNET), 0) << std::strerror(errno);
        farSocket = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(kPanelType));
        sockaddr_ll bound{};
        bound.sll_family = AF_PACKET;
        bound.sll_protocol = htons(kPanelType);
        bound.sll_ifindex = int(if_nametoindex(far.toUtf8().constData()));
        const int boundResult =
            farSocket >= 0 ? bind(farSocket, reinterpret_cast<sockaddr *>(&bound), sizeof bound) : -1;
        const int back = setns(home, CLONE_NEWNET);
        ::close(there);
        ::close(home);
        ASSERT_EQ(back, 0) << std::strerror(errno);
        ASSERT_GE(farSocket, 0);
        ASSERT_EQ(boundResult, 0) << std::strerror(errno);
        farIndex = bound.sll_ifindex;
    }

    // A whole frame from the far end to the near one: header, then payload.
    void sendFromFar(const std::vector<uint8_t> &payload)
    {
        std::vector<uint8_t> frame = {0x02, 0, 0, 0, 0, 0x0a, 0x02, 0, 0, 0, 0, 0x0b, 0x89, 0x44};
        frame.insert(frame.end(), payload.begin(), payload.end());
        sockaddr_ll to{};
        to.sll_family = AF_PACKET;
        to.sll_ifindex = farIndex;
        to.sll_halen = 6;
        ASSERT_EQ(sendto(farSocket, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to),
                  ssize_t(frame.size()));
    }
    // The next whole frame at the far end, empty after 5 s.
    std::vector<uint8_t> receiveAtFar()
    {
        pollfd readable{farSocket, POLLIN, 0};
        if (poll(&readable, 1, 5000) != 1)
            return {};
        std::vector<uint8_t> frame(2048);
        const ssize_t n = recv(farSocket, frame.data(), frame.size(), 0);
        frame.resize(n > 0 ? size_t(n) : 0);
        return frame;
    }
    // Waits until the near socket has something to read.
    bool nearReadable() { return deliveredAtLeast(1); }
    // Runs the event loop until that many frames were delivered; false after 10 s.
    bool deliveredAtLeast(size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (delivered.size() < count && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return delivered.size() >= count;
    }
    // Waits until that many more frames of the type reached the near end, as a second socket on it
    // sees them: the kernel queues each on every socket of the type in one pass, so the
    // interface's socket holds them too. Sending returns before the receiving side has queued a
    // frame, which on a busy machine comes later. False after 10 s.
    bool nearQueued(int count)
    {
        if (witness < 0)
            witness = openRawSocket(kPanelType, int(if_nametoindex(near.toUtf8().constData())), nullptr);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int seen = 0; seen < count;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd readable{witness, POLLIN, 0};
            if (witness < 0 || left.count() <= 0 || poll(&readable, 1, int(left.count())) <= 0)
                return false;
            char byte;
            if (recv(witness, &byte, 1, MSG_DONTWAIT | MSG_TRUNC) >= 0)
                ++seen;
        }
        return true;
    }

    QString near, far, farNamespace;
    bool namespaceCreated = false;
    bool created = false;
    int number = -1;
    int farSocket = -1;
    int farIndex = 0;
    // A second socket of the type on the near end (nearQueued).
    int witness = -1;
    std::unique_ptr<Hardware::RawInterface> raw;
    std::vector<Delivery> delivered;
};

TEST_F(RawInterfaceTest, SendsFramesOfItsTypeWithTheKernelsHeader)
{
    const uint8_t payload[] = {0x01, 0x02, 0x03, 0x04, 0xFE};
    ASSERT_TRUE(raw->send({0x02, 0, 0, 0, 0, 0x0b}, payload, sizeof payload));
    const std::vector<uint8_t> frame = receiveAtFar();
    ASSERT_GE(frame.size(), 14u + sizeof payload);
    const std::vector<uint8_t> header(frame.begin(), frame.begin() + 14);
    EXPECT_EQ(header,
              std::vector<uint8_t>({0x02, 0, 0, 0, 0, 0x0b, // destination
                                    0x02, 0, 0, 0, 0, 0x0a, // source: the interface's own
                                    0x89, 0x44})); // Ethernet type
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 14, frame.begin() + 14 + sizeof payload),
              std::vector<uint8_t>(payload, payload + sizeof payload));
}

// What a real decoder makes of a sent frame: tshark on the far end of the pair.
TEST_F(RawInterfaceTest, TsharkSeesThePanelTypeAndThePayload)
{
    const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (tshark.isEmpty())
        GTEST_SKIP() << "tshark is not installed";
    QProcess capture;
    capture.start("ip", {"netns",   "exec", farNamespace, tshark, "-i",       far,  "-f",      "ether proto 0x8944",
                         "-c",      "1",    "-l",         "-T",   "fields",   "-e", "eth.dst", "-e",
                         "eth.src", "-e",   "eth.type",   "-e",   "data.data"});
    ASSERT_TRUE(capture.waitForStarted(5000));
    QByteArray messages;
    QElapsedTimer waited;
    waited.start();
    while (!messages.contains("Capturing on") && waited.elapsed() < 10000 && capture.state() == QProcess::Running) {
        capture.waitForReadyRead(100);
        messages += capture.readAllStandardError();
    }
    ASSERT_TRUE(messages.contains("Capturing on")) << messages.toStdString();
    // dumpcap attaches its filter after it says so: send until one frame has been taken.
    const uint8_t payload[] = {0x01, 0x45, 0x00, 0x0D, 0xC5, 0xFE};
    for (int i = 0; i < 100 && capture.state() == QProcess::Running; ++i) {
        ASSERT_TRUE(raw->send({0x02, 0, 0, 0, 0, 0x0b}, payload, sizeof payload));
        capture.waitForFinished(100);
    }
    ASSERT_EQ(capture.state(), QProcess::NotRunning) << (messages + capture.readAllStandardError()).toStdString();
    const QList<QByteArray> fields = capture.readAllStandardOutput().trimmed().split('\t');
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[0], "02:00:00:00:00:0b");
    EXPECT_EQ(fields[1], "02:00:00:00:00:0a") << "the interface's own address";
    EXPECT_EQ(fields[2].toUInt(nullptr, 16), 0x8944u);
    EXPECT_TRUE(fields[3].startsWith("0145000dc5fe")) << fields[3].toStdString();
}

TEST_F(RawInterfaceTest, DeliversTenDatagramsPerActivation)
{
    ASSERT_TRUE(nearQueued(0));
    for (int i = 0; i < 25; ++i)
        sendFromFar(std::vector<uint8_t>(46, uint8_t(i)));
    ASSERT_TRUE(nearQueued(25));
    raw->onActivity();
    ASSERT_EQ(delivered.size(), 10u);
    ASSERT_TRUE(deliveredAtLeast(25));
    ASSERT_EQ(delivered.size(), 25u);
    for (size_t i = 0; i < delivered.size(); ++i) {
        EXPECT_EQ(delivered[i].payload.front(), uint8_t(i)) << "in order";
        EXPECT_EQ(delivered[i].source, MacAddress({0x02, 0, 0, 0, 0, 0x0b}));
        EXPECT_EQ(delivered[i].destination, MacAddress{});
        EXPECT_EQ(delivered[i].interfaceNumber, number);
    }
}

TEST_F(RawInterfaceTest, LongDatagramsAreCutAndAnEmptyCallbackSwallows)
{
    sendFromFar(std::vector<uint8_t>(1600, 0x77));
    ASSERT_TRUE(nearReadable());
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].payload.size(), 1500u);

    raw->callback = nullptr;
    ASSERT_TRUE(nearQueued(0));
    sendFromFar(std::vector<uint8_t>(46, 1));
    ASSERT_TRUE(nearQueued(1));
    raw->onActivity();
    EXPECT_EQ(delivered.size(), 1u);
}

// Frames of the type keep arriving on the near end while interfaces of another port are opened
// again and again: none of them may hear one.
TEST_F(RawInterfaceTest, AnInterfaceHearsNothingOfAnotherPort)
{
    const QString other = "cvr" + QString::number(getpid()) + "c";
    ASSERT_TRUE(runIp({"link", "add", other, "type", "veth", "peer", "name", other + "p"}));
    struct Removal
    {
        QString name;
        ~Removal() { runIp({"link", "del", name}); }
    } removal{other};
    ASSERT_TRUE(runIp({"link", "set", other + "p", "up"}));
    ASSERT_TRUE(runIp({"link", "set", other, "up"}));
    shutdownNetworkInterfaces();
    ASSERT_TRUE(networkInterfacesInit());
    const int otherNumber = findNetworkInterface(other.toStdString());
    ASSERT_GE(otherNumber, 0);

    std::vector<uint8_t> frame = {0x02, 0, 0, 0, 0, 0x0a, 0x02, 0, 0, 0, 0, 0x0b, 0x89, 0x44};
    frame.resize(64, 0x33);
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = farIndex;
    to.sll_halen = 6;
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread flood([&] {
        while (!stop)
            if (sendto(farSocket, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) > 0)
                ++sent;
    });
    // Both the panel ports' interfaces and the network clients' plain raw sockets.
    const int otherIndex = int(if_nametoindex(other.toUtf8().constData()));
    std::vector<Delivery> heard;
    int heardBySockets = 0;
    bool opened = true;
    for (int i = 0; i < 100 && opened; ++i) {
        const std::unique_ptr<Hardware::RawInterface> listener(Hardware::RawInterface::create(otherNumber, kPanelType));
        const int plain = openRawSocket(kPanelType, otherIndex, nullptr);
        opened = listener != nullptr && plain >= 0;
        if (listener) {
            listener->callback = record;
            listener->userValue = &heard;
            listener->onActivity();
        }
        if (plain >= 0) {
            char byte;
            if (recv(plain, &byte, 1, MSG_DONTWAIT) >= 0)
                ++heardBySockets;
            close(plain);
        }
    }
    stop = true;
    flood.join();
    EXPECT_TRUE(opened);
    EXPECT_GT(sent.load(), 0);
    EXPECT_TRUE(heard.empty()) << heard.size() << " frames of the near end heard on " << other.toStdString();
    EXPECT_EQ(heardBySockets, 0);
}

TEST_F(RawInterfaceTest, AStalledInterfaceFailsTheSendInsteadOfHanging)
{
    // A shaper that lets almost nothing through and queues far more than the socket's send
    // buffer: the buffer fills up and stays full.
    ASSERT_EQ(
        QProcess::execute(
            "tc", {"qdisc", "add", "dev", near, "root", "tbf", "rate", "8kbit", "burst", "1600", "limit", "10000000"}),
        0);
    std::vector<uint8_t> payload(1400, 0x55);
    bool failed = false;
    for (int i = 0; i < 10000 && !failed; ++i)
        failed = !raw->send({0x02, 0, 0, 0, 0, 0x0b}, payload.data(), unsigned(payload.size()));
    EXPECT_TRUE(failed);
}

TEST(RawInterfaceNumbers, ANumberPastTheListIsRefused)
{
    networkInterfacesInit();
    EXPECT_EQ(Hardware::RawInterface::create(networkInterfaceCount(), kPanelType), nullptr);
    EXPECT_EQ(Hardware::RawInterface::create(-1, kPanelType), nullptr);
    // The table read here is this machine's: it goes with the case.
    shutdownNetworkInterfaces();
}

} // namespace
