/*
 * Plays the camera's side of the control protocol against a session, with neither a socket nor a
 * real clock: replies are built with fromCamera() and passed to received(), and time is the number
 * given to connected() and tick(). The session answers through five callbacks, which store or
 * count what it does in the test's members. logIn() runs the whole handshake for tests that need a
 * streaming session; the others feed a refusal, an unexpected reply or an event at the step they
 * examine.
 */
#include "appengine/camera/ArriCameraSession.h"

#include "appengine/tests/ArriCameraTesting.h"
#include "testing/LogCapture.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace arri;
using arri_test::fromCamera;
using arri_test::words;

namespace {

// The arguments of one value callback. The flags keep a variable that was absent from the event
// apart from one sent as 0.
struct Values
{
    bool hasFirst;
    double first;
    bool hasThird;
    double third;
};

class ArriCameraSessionTest : public ::testing::Test
{
protected:
    // The callbacks are matched by position: send, report, values, reconnect, drop.
    ArriCameraSessionTest()
        : session({[this](const QByteArray &bytes) { sent.push_back(bytes); }, [this] { ++reports; },
                   [this](bool hf, double f, bool ht, double t) {
                       events.push_back({hf, f, ht, t});
                   },
                   [this] { ++reconnects; }, [this] { ++drops; }})
    {
        session.setClientName(QStringLiteral("PX2"));
        session.setPassword(QStringLiteral("lumo"));
    }

    uint16_t sentCommand(size_t i) const { return uint16_t((uint8_t(sent[i][6]) << 8) | uint8_t(sent[i][7])); }

    // The welcome, challenge and password replies are accepted only in their turn, so these calls
    // cannot change places. The session reaches Streaming without an answer to its GetVariable
    // request.
    void logIn()
    {
        session.connected(0);
        // Result 0, then the version with one byte each for major and minor: 0x0104 is logged as
        // 1.4.
        session.received(fromCamera(Reply, Welcome, words({0, 0x0104})));
        ArriPacket challenge = words({0});
        challenge.appendData(QByteArray("0123456789abcdef"));
        session.received(fromCamera(Reply, RequestPasswordChallenge, challenge));
        session.received(fromCamera(Reply, Password, words({0})));
        session.received(fromCamera(Reply, RequestVariables, words({0})));
    }

    std::vector<QByteArray> sent;
    int reports = 0;
    std::vector<Values> events;
    int reconnects = 0;
    int drops = 0;
    // Declared last so that it is destroyed first: its callbacks write to the members above.
    ArriCameraSession session;
};

TEST_F(ArriCameraSessionTest, LogsInWithTheDigestAndStreams)
{
    testing_support::LogCapture log;
    logIn();
    EXPECT_EQ(session.state(), ArriCameraSession::Streaming);
    EXPECT_EQ(reports, 1);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], ArriPacket(RequestPasswordChallenge).bytes());
    ArriPacket password(Password);
    // The digest runs over the password followed directly by the challenge bytes, and goes out as
    // 16 raw bytes, not as hex text.
    password.appendData(QCryptographicHash::hash("lumo0123456789abcdef", QCryptographicHash::Md5));
    EXPECT_EQ(sent[1], password.bytes());
    ArriPacket name(ClientName);
    name.appendText("PX2");
    EXPECT_EQ(sent[2], name.bytes());
    ArriPacket get(GetVariable);
    get.appendWord(1);
    EXPECT_EQ(sent[3], get.bytes());
    ArriPacket request(RequestVariables);
    request.appendWord(97);
    request.appendWord(99);
    EXPECT_EQ(sent[4], request.bytes());
    EXPECT_TRUE(log.contains("Discovered Arri camera, protocol version 1.4\n"));
    EXPECT_FALSE(log.contains("lumo"));
    // The second tick is far past the 20 s allowed for a login, but a streaming session is not
    // reconnected.
    session.tick(500);
    session.tick(50000);
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[6], ArriPacket(Live).bytes());
    EXPECT_EQ(reconnects, 0);
}

TEST_F(ArriCameraSessionTest, RefusalsAreReported)
{
    session.connected(0);
    session.received(fromCamera(Reply, Welcome, words({8})));
    EXPECT_EQ(session.state(), ArriCameraSession::TooManyClients);
    EXPECT_EQ(ArriCameraSession::reportedState(session.state()), 4);
    EXPECT_EQ(reports, 1);
    // Connecting again leaves the refused state. The successful replies that follow add no report;
    // the refused password adds the second.
    session.connected(0);
    session.received(fromCamera(Reply, Welcome, words({0})));
    ArriPacket challenge = words({0});
    challenge.appendData("x");
    session.received(fromCamera(Reply, RequestPasswordChallenge, challenge));
    session.received(fromCamera(Reply, Password, words({4})));
    EXPECT_EQ(session.state(), ArriCameraSession::WrongPassword);
    EXPECT_EQ(ArriCameraSession::reportedState(session.state()), 3);
    EXPECT_EQ(reports, 2);
}

TEST_F(ArriCameraSessionTest, UnexpectedRepliesAreLoggedAndChangeNothing)
{
    testing_support::LogCapture log;
    session.received(fromCamera(Reply, Welcome, words({0})));
    EXPECT_TRUE(log.contains("Got unexpected welcome packet\n"));
    session.connected(0);
    // A packet without values has result code 256, a failure, so the session goes on waiting for a
    // welcome.
    session.received(fromCamera(Reply, Welcome, ArriPacket(None)));
    EXPECT_TRUE(log.contains("Got unexpected welcome packet result 256\n"));
    EXPECT_EQ(session.state(), ArriCameraSession::AwaitingWelcome);
    // A first value that is not a number counts as success; no version without a second value.
    ArriPacket text(None);
    text.appendText("ok");
    session.received(fromCamera(Reply, Welcome, text));
    EXPECT_EQ(session.state(), ArriCameraSession::AwaitingChallenge);
    EXPECT_FALSE(log.contains("protocol version"));
    session.received(fromCamera(Reply, Password, words({0})));
    EXPECT_TRUE(log.contains("Got unexpected password reply packet\n"));
    EXPECT_EQ(reports, 0);
}

TEST_F(ArriCameraSessionTest, CameraTypeIsReadInAnyState)
{
    testing_support::LogCapture log;
    ArriPacket reply = words({0, 1});
    // The length is given because the text holds a zero byte; the logged name ends there.
    reply.appendText(QByteArray("ALEXA\0junk", 10));
    session.received(fromCamera(Reply, GetVariable, reply));
    EXPECT_TRUE(log.contains("Discovered Arri camera type \"ALEXA\""));
}

TEST_F(ArriCameraSessionTest, EventsCarryVariables99And97WhileStreaming)
{
    // The words are pairs of variable and value: 98 is passed over, and 97 fills the third field
    // with 7.
    QByteArray bytes = fromCamera(Event, None, words({98, 5, 97, 7}));
    session.received(bytes);
    EXPECT_TRUE(events.empty());
    logIn();
    session.received(bytes);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].hasFirst);
    EXPECT_TRUE(events[0].hasThird);
    EXPECT_EQ(events[0].third, 7.0);
    // 99 as a double is stored at single precision; a text value stores 0 unless it is a number.
    const double precise = 0.1;
    const QByteArray raw = QByteArray::fromHex("00040063") + QByteArray::fromHex("0008") +
        [&] {
            quint64 bits;
            std::memcpy(&bits, &precise, sizeof bits);
            QByteArray big(8, '\0');
            for (int i = 0; i < 8; ++i)
                big[i] = char(bits >> (56 - 8 * i));
            return big;
        }() +
        QByteArray::fromHex("00040061"
                            "000900000003") +
        "abc";
    QByteArray message = fromCamera(Event, None, ArriPacket(None));
    message.append(raw);
    // fromCamera() wrote the length of an empty payload. The 27 bytes appended since then fit in
    // the lowest length byte.
    message[3] = char(raw.size());
    session.received(message);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[1].hasFirst);
    EXPECT_EQ(events[1].first, double(float(precise)));
    EXPECT_TRUE(events[1].hasThird);
    EXPECT_EQ(events[1].third, 0.0);
    // A reply kind with command 0 is no event.
    session.received(fromCamera(Reply, None, words({99, 1})));
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(ArriCameraSessionTest, ReconnectsOnTheInjectedClock)
{
    // Never connected: the first tick (the monotonic clock is well past 10 s) retries at once,
    // then about every 10 s.
    session.tick(100000);
    EXPECT_EQ(reconnects, 1);
    // The wait must be exceeded, not just reached: 110000 - 100000 is exactly 10000 and does
    // nothing, one millisecond more retries. The 20 s limit below behaves the same at 132000 and
    // 132001.
    session.tick(110000);
    EXPECT_EQ(reconnects, 1);
    session.tick(110001);
    EXPECT_EQ(reconnects, 2);
    // Connected but stalled before streaming: dropped 20 s after it was established.
    session.connected(112000);
    session.tick(132000);
    EXPECT_EQ(reconnects, 2);
    session.tick(132001);
    EXPECT_EQ(reconnects, 3);
}

TEST_F(ArriCameraSessionTest, OversizedMessageDropsTheConnection)
{
    logIn();
    QByteArray huge = fromCamera(Event, None, ArriPacket(None));
    // Length bytes 00 01 00 01 announce 65537 bytes. The drop is requested from the header alone,
    // before any payload arrives.
    huge[1] = char(0x01);
    huge[3] = char(0x01);
    session.received(huge);
    EXPECT_EQ(drops, 1);
    session.disconnected();
    EXPECT_EQ(session.state(), ArriCameraSession::Disconnected);
    // Two messages in one read are both handled, in order.
    session.connected(0);
    // Nothing of the oversized message may be left by now, or these two would not be cut out
    // correctly.
    session.received(fromCamera(Reply, Welcome, words({0})) + fromCamera(Reply, RequestPasswordChallenge, words({0})));
    EXPECT_EQ(session.state(), ArriCameraSession::AwaitingPasswordResult);
}

} // namespace
