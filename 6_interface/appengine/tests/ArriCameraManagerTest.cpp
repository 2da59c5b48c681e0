/*
 * Runs an ArriCameraManager against a small fake camera over a real TCP connection on the loopback
 * address. The manager takes its settings from VideoProperties in a test project, logs in, and
 * publishes the connection state, frame rate and shutter angle into CameraState, where the tests
 * read them. Clock, port and timer interval are injected, so timeouts are reached by setting nowMs
 * and calling onTimer() by hand. Network results arrive through the event loop, so tests wait for
 * a condition, or let events settle before checking that nothing happened.
 */
#include "appengine/camera/ArriCameraManager.h"

#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/CameraState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "appengine/tests/ArriCameraTesting.h"
#include "archive/ObjectChangeSignal.h"
#include "testing/LogCapture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace arri;
using arri_test::fromCamera;
using arri_test::words;

namespace {

// Kept as an integer so that Loopback + 1 forms a different address, on which the fake camera does
// not listen.
constexpr uint32_t Loopback = 0x7F000001;
const QByteArray Challenge("0123456789abcdef");

// Runs the event loop until the condition holds; the bound is generous and never asserted on.
bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // The condition is tested before any event is processed, so one that already holds returns at
    // once. To prove that something does not change, use settle() instead.
    while (!condition()) {
        if (elapsed.elapsed() > 20000)
            return false;
        // The fake camera's sockets live in this thread, so they accept, read and answer nothing
        // unless the event loop runs here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Lets queued events and bytes already on their way arrive.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// A double value (tag 8) after a variable number.
QByteArray doublePair(uint16_t variable, double value)
{
    // One pair takes 14 bytes: tag 4 and the variable number, then tag 8 and the value. Variable
    // 97 starts 00 04 00 61 00 08, followed by the eight bytes of the double.
    QByteArray bytes;
    bytes.append(char(0)).append(char(4)).append(char(variable >> 8)).append(char(variable));
    bytes.append(char(0)).append(char(8));
    quint64 raw;
    // Copying the bit pattern and shifting from the top byte down gives big-endian output whatever
    // the byte order of the host.
    std::memcpy(&raw, &value, 8);
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.append(char(raw >> shift));
    return bytes;
}

// Builds an event with an empty payload, appends the values and then writes their real size into
// the first four bytes, high byte first. Two pairs make 28 bytes, so the length reads 00 00 00 1C;
// with the old length the receiver would misplace the end of the message.
QByteArray event(const QByteArray &values)
{
    QByteArray bytes = fromCamera(Event, None, ArriPacket(None));
    bytes.append(values);
    const uint32_t length = uint32_t(values.size());
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(length >> (24 - 8 * i));
    return bytes;
}

// A camera on the loopback address that speaks the protocol from the camera's side.
class LoopbackCamera
{
public:
    LoopbackCamera()
    {
        // Port 0 lets the system pick a free one, so port() has to be read after this call and
        // passed on to the manager.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                client = socket;
                // Half a message left over from the previous connection would shift the framing of
                // the new one. Because the received list is cleared too, count() and first() speak
                // of the latest connection, while the two connection counters run on.
                reader.clear();
                received.clear();
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, [this, socket] {
                    ++disconnections;
                    // On a reconnect the new socket can be accepted before the old one reports its
                    // end. Comparing the sockets keeps that late report from clearing the new
                    // client.
                    if (client == socket)
                        client = nullptr;
                });
                // The camera speaks first: a result word, 0 for success, and a version word in
                // which 0x0104 is read as 1.4.
                if (welcomeResult >= 0)
                    send(fromCamera(Reply, Welcome, words({uint16_t(welcomeResult), 0x0104})));
            }
        });
    }

    uint16_t port() const { return server.serverPort(); }

    void send(const QByteArray &bytes)
    {
        // Without a client the bytes are dropped silently, so a test has to be sure of the
        // connection before it sends.
        if (client) {
            client->write(bytes);
            client->flush();
        }
    }

    int count(uint16_t command) const
    {
        int n = 0;
        for (const Message &message : received)
            n += message.command == command ? 1 : 0;
        return n;
    }

    // The pointer leads into the received vector, which may move its elements or be cleared when
    // more arrives. Use it before events are processed again.
    const Message *first(uint16_t command) const
    {
        for (const Message &message : received) {
            if (message.command == command)
                return &message;
        }
        return nullptr;
    }

    // Negative: stays silent after the connection.
    int welcomeResult = 0;
    QString password = QStringLiteral("lumo");
    QTcpServer server;
    QTcpSocket *client = nullptr;
    int connections = 0;
    int disconnections = 0;
    std::vector<Message> received;

private:
    void read(QTcpSocket *socket)
    {
        // A read can bring part of a message or several at once. The reader keeps the remainder,
        // and the loop takes out every complete message.
        reader.append(socket->readAll());
        Message message;
        while (reader.next(&message)) {
            // Recorded before answering and whatever the command is, so messages that get no
            // reply, such as Live and ClientName, can still be counted.
            received.push_back(message);
            answer(message);
        }
    }

    void answer(const Message &message)
    {
        switch (message.command) {
        case RequestPasswordChallenge: {
            ArriPacket reply = words({0});
            reply.appendData(Challenge);
            send(fromCamera(Reply, RequestPasswordChallenge, reply));
            break;
        }
        case Password: {
            const QVariantList values = decodeValues(message.payload);
            // The login proof is the MD5 digest of the password bytes followed by the challenge.
            // The order matters, and the challenge must be the same bytes that were sent in the
            // earlier reply.
            const QByteArray expected =
                QCryptographicHash::hash(password.toLocal8Bit() + Challenge, QCryptographicHash::Md5);
            // An empty payload counts as a wrong password, and testing for it first keeps the
            // index within range. Result 4 reports the refusal.
            const bool right = !values.isEmpty() && values[0].toByteArray() == expected;
            send(fromCamera(Reply, Password, words({uint16_t(right ? 0 : 4)})));
            break;
        }
        case GetVariable: {
            ArriPacket reply = words({0, 1});
            // Length 6 takes in the zero byte that ends the five letters. The log test expects the
            // name without it.
            reply.appendText(QByteArray("ALEXA", 6));
            send(fromCamera(Reply, GetVariable, reply));
            break;
        }
        case RequestVariables:
            // The request is acknowledged without values; tests send those themselves with
            // event().
            send(fromCamera(Reply, RequestVariables, words({0})));
            break;
        default:
            break;
        }
    }

    MessageReader reader;
};

class ArriCameraManagerTest : public ::testing::Test
{
protected:
    ArriCameraManagerTest()
    {
        auto video = std::make_unique<VideoProperties>();
        video->quentSettings.cameraAddress = Loopback;
        video->quentSettings.cameraPassword = QStringLiteral("lumo");
        video->quentSettings.mode = QuentMode::FollowCamera;
        database.add(MISC_ARRAY_ID, std::move(video), videoPropertiesRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<CameraState>(), cameraStateRef.objectId);
    }

    // Creates a manager but does not connect it: loadSettings(), or a settings change, does that.
    // A test can therefore adjust the camera or the settings in between.
    ArriCameraManager &make()
    {
        ArriCameraManager::Links links;
        // Reads the fixture's member at each call, so assigning nowMs moves the manager's clock at
        // once.
        links.nowMs = [this] { return nowMs; };
        links.port = camera.port();
        // The test drives the timer itself.
        links.timerIntervalMs = 24 * 3600 * 1000;
        manager = std::make_unique<ArriCameraManager>(links);
        manager->setPlatform(std::make_shared<VarroPlatformDefinition>());
        return *manager;
    }

    static CameraState cameraState()
    {
        // The holder keeps the object alive while it is copied. The caller gets a snapshot and has
        // to call again to see later changes.
        const Archive::ConstObjectPtr holder = Archive::getObject(cameraStateRef);
        return *holder.as<CameraState>();
    }

    static quint8 connection() { return cameraState().connection; }

    // Edits the settings and hands the manager the change, as the archive watches do.
    void changeSettings(const std::function<void(QuentSettings &)> &change)
    {
        // Fetched ahead of the edit because the signal carries both the old and the new object,
        // and the manager can tell what changed by comparing them. A manager must exist already,
        // as the change is passed to it directly.
        const Archive::ConstObjectPtr before = Archive::getObject(videoPropertiesRef);
        Archive::runEditTransaction([&] {
            change(Archive::editObject(videoPropertiesRef).as<VideoProperties>()->quentSettings);
            return true;
        });
        const Archive::ConstObjectPtr after = Archive::getObject(videoPropertiesRef);
        manager->videoPropertiesChanged(Archive::ObjectChangeSignal(database.id(), videoPropertiesRef.arrayId,
                                                                    videoPropertiesRef.objectId, after, before));
    }

    void logIn()
    {
        make().loadSettings();
        // A failed ASSERT in a helper returns from the helper alone, so the calling test goes on
        // and may report further failures that follow from this one.
        ASSERT_TRUE(waitFor([] { return connection() == CameraState::Connected; }));
        ASSERT_EQ(manager->state(), ArriCameraSession::Streaming);
    }

    // Members are destroyed in reverse order, so the manager goes first, while the clock it reads,
    // the camera and the project still exist.
    object_test::ProjectTestDatabase database;
    LoopbackCamera camera;
    int64_t nowMs = 1000;
    std::unique_ptr<ArriCameraManager> manager;
};

TEST_F(ArriCameraManagerTest, LogsInNamesTheUnitAndKeepsTheLinkAlive)
{
    testing_support::LogCapture log;
    logIn();
    EXPECT_TRUE(manager->timerRunning());
    EXPECT_EQ(manager->clientName(), QStringLiteral("Varro"));
    const Message *name = camera.first(ClientName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(decodeValues(name->payload).value(0).toByteArray(), QByteArray("Varro"));
    const Message *request = camera.first(RequestVariables);
    ASSERT_NE(request, nullptr);
    const QVariantList variables = decodeValues(request->payload);
    ASSERT_EQ(variables.size(), 2);
    // The variable numbers are fixed by the protocol: 97 carries the frame rate and 99 the shutter
    // angle.
    EXPECT_EQ(variables[0].toInt(), 97);
    EXPECT_EQ(variables[1].toInt(), 99);

    const int live = camera.count(Live);
    // Each timer call sends one Live message, although the clock has not moved between the two.
    manager->onTimer();
    manager->onTimer();
    ASSERT_TRUE(waitFor([&] { return camera.count(Live) == live + 2; }));

    EXPECT_TRUE(waitFor([&] { return log.contains("Discovered Arri camera type \"ALEXA\""); }));
    EXPECT_TRUE(log.contains("protocol version 1.4"));
    // The password is "lumo", so this makes sure that logging in never writes it to the log.
    EXPECT_FALSE(log.contains("lumo"));
}

TEST_F(ArriCameraManagerTest, EventsWriteVariables99And97HoweverTheyArrive)
{
    logIn();
    // Two events in one write: both handled, in order.
    camera.send(event(doublePair(99, 90.0) + doublePair(97, 25.0)) + event(doublePair(99, 172.8)));
    // By the time this is looked at, the second event may already have replaced 90 by 172.8, so
    // any angle other than 0 is accepted here.
    ASSERT_TRUE(waitFor([] { return cameraState().shutterAngle != 0.0 && cameraState().frameRate == 25.0; }));
    // The angle passes through single precision, which turns 172.8 into about 172.800003.
    // Comparing with the plain double would never succeed; 25 and 48 are exact in both.
    ASSERT_TRUE(waitFor([] { return cameraState().shutterAngle == double(172.8f); }));

    // An event split over several writes is handled once complete.
    const QByteArray split = event(doublePair(97, 48.0));
    // The cuts fall after 5 and 12 bytes, the first of them one byte past the four-byte length, so
    // the length is known long before the values are complete. The frame rate must stay at 25
    // until the last part arrives.
    camera.send(split.left(5));
    settle();
    camera.send(split.mid(5, 7));
    settle();
    EXPECT_EQ(cameraState().frameRate, 25.0);
    camera.send(split.mid(12));
    ASSERT_TRUE(waitFor([] { return cameraState().frameRate == 48.0; }));
    EXPECT_EQ(cameraState().shutterAngle, double(172.8f));
    EXPECT_EQ(cameraState().connection, CameraState::Connected);
}

TEST_F(ArriCameraManagerTest, RefusalsArePublished)
{
    struct Case
    {
        const char *name;
        int welcome;
        const char *cameraPassword;
        ArriCameraSession::ConnectionState state;
        quint8 published;
    };
    // The two refusals come at different stages: result 8 already in the welcome, a wrong password
    // after the challenge. In the second case the camera expects "other" while the settings hold
    // "lumo".
    const Case cases[] = {
        {"too many clients", 8, "lumo", ArriCameraSession::TooManyClients, CameraState::TooManyClients},
        {"wrong password", 0, "other", ArriCameraSession::WrongPassword, CameraState::WrongPassword},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        camera.welcomeResult = c.welcome;
        camera.password = QString::fromLatin1(c.cameraPassword);
        make().loadSettings();
        ASSERT_TRUE(waitFor([&] { return connection() == c.published; }));
        EXPECT_EQ(manager->state(), c.state);
        EXPECT_FALSE(log.contains("lumo"));
        manager->stop();
        // Stopping replaces the published refusal by Disconnected, which also gives the next case
        // a known starting state.
        ASSERT_TRUE(waitFor([] { return connection() == CameraState::Disconnected; }));
        EXPECT_FALSE(manager->timerRunning());
        // Ends this manager before the next case changes the camera's answers and builds another.
        manager.reset();
    }
}

TEST_F(ArriCameraManagerTest, AStalledLoginIsDroppedAndRetried20SecondsAfterItConnected)
{
    camera.welcomeResult = -1;
    make().loadSettings();
    ASSERT_TRUE(waitFor([&] { return camera.connections == 1 && camera.client; }));
    // The camera may see the connection before the manager does. The clock must not move until the
    // manager has noted its connect time of 1000, or the 20 seconds would count from a later
    // moment.
    ASSERT_TRUE(waitFor([&] { return manager->state() == ArriCameraSession::AwaitingWelcome; }));

    // Connected at 1000 ms: the connection stands until more than 20 s later.
    nowMs = 21000;
    // 21000 - 1000 is exactly 20000 ms, which is not yet too long; one millisecond more is.
    manager->onTimer();
    settle();
    EXPECT_EQ(camera.connections, 1);
    EXPECT_EQ(camera.disconnections, 0);
    nowMs = 21001;
    manager->onTimer();
    ASSERT_TRUE(waitFor([&] { return camera.connections == 2; }));
    EXPECT_TRUE(waitFor([&] { return camera.disconnections == 1; }));
    EXPECT_TRUE(manager->timerRunning());
    EXPECT_EQ(connection(), CameraState::Disconnected);
}

TEST_F(ArriCameraManagerTest, AMessageAbove64KiBDropsTheConnection)
{
    testing_support::LogCapture log;
    logIn();
    QByteArray header = fromCamera(Event, None, ArriPacket(None));
    // Nothing follows the header, so the manager has to reject the message on its announced length
    // alone, without waiting for a payload.
    const uint32_t length = MaxPayload + 1;
    for (int i = 0; i < 4; ++i)
        header[i] = char(length >> (24 - 8 * i));
    camera.send(header);
    ASSERT_TRUE(waitFor([&] { return camera.disconnections == 1; }));
    ASSERT_TRUE(waitFor([] { return connection() == CameraState::Disconnected; }));
    EXPECT_EQ(manager->state(), ArriCameraSession::Disconnected);
    EXPECT_TRUE(log.contains("connection dropped"));
    // The timer goes on and reconnects.
    EXPECT_TRUE(manager->timerRunning());
    // Far enough ahead for the next timer call to make a new attempt.
    nowMs = 60000;
    manager->onTimer();
    EXPECT_TRUE(waitFor([&] { return camera.connections == 2; }));
}

TEST_F(ArriCameraManagerTest, SettingsChangesConnectAndDisconnect)
{
    make();
    // Set before loadSettings(), since the fixture's project starts in the follow mode and loading
    // would connect at once.
    changeSettings([](QuentSettings &s) { s.mode = QuentMode::Angle; });
    manager->loadSettings();
    settle();
    EXPECT_FALSE(manager->timerRunning());
    EXPECT_EQ(camera.connections, 0);

    // The address changes while the mode is another: stored, no connection.
    changeSettings([](QuentSettings &s) { s.cameraAddress = Loopback + 1; });
    EXPECT_EQ(manager->cameraAddress(), Loopback + 1);
    EXPECT_FALSE(manager->timerRunning());
    // Restores the address the fake camera listens on, which the mode change below needs in order
    // to connect.
    changeSettings([](QuentSettings &s) { s.cameraAddress = Loopback; });

    // The mode becomes 3: connected to the stored address.
    changeSettings([](QuentSettings &s) { s.mode = QuentMode::FollowCamera; });
    EXPECT_TRUE(manager->timerRunning());
    ASSERT_TRUE(waitFor([] { return connection() == CameraState::Connected; }));

    // Another change of the video properties leaves the connection alone.
    changeSettings([](QuentSettings &s) { s.angle = 90.0; });
    settle();
    EXPECT_EQ(camera.connections, 1);

    // A new password reconnects.
    changeSettings([](QuentSettings &s) { s.cameraPassword = QStringLiteral("other"); });
    ASSERT_TRUE(waitFor([] { return connection() == CameraState::WrongPassword; }));
    // The camera still expects "lumo", so the refusal shows that the new password was used, and
    // the count shows that it went over a second connection.
    EXPECT_EQ(camera.connections, 2);

    // Leaving mode 3 stops the connection and the timer; the abort publishes "Disconnected".
    changeSettings([](QuentSettings &s) { s.mode = QuentMode::Speed; });
    // Checked before any event runs, so the timer has to stop within the call itself; the
    // published state follows later.
    EXPECT_FALSE(manager->timerRunning());
    ASSERT_TRUE(waitFor([] { return connection() == CameraState::Disconnected; }));
}

TEST_F(ArriCameraManagerTest, WithoutAPlatformOrAProjectNothingBreaks)
{
    make().setPlatform(nullptr);
    EXPECT_TRUE(manager->clientName().isEmpty());
    // No CameraState object: the published state goes nowhere.
    {
        // The inner scope ends this second project before the fixture takes down its own. It holds
        // no video properties either, so loading starts no timer and stop() has nothing to close.
        object_test::ProjectTestDatabase empty;
        manager->loadSettings();
        EXPECT_FALSE(manager->timerRunning());
        manager->stop();
        settle();
    }
}

} // namespace
