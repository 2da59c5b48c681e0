// One telnet client's lines without a socket: lines cut at every split point of the bytes, one
// reply per line, the line cap, zero bytes and Latin-1 replies, the password with its per-address
// lock-out on a manual clock, a password changed while logged in, and a nested receive.

#include "servers/TelnetSession.h"
#include "remote_api/controller/LoginLockOut.h"

#include "os/threads/WaitClock.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the lines run and what was written; the password, when set, is "secret".
struct SessionClient
{
    explicit SessionClient(LoginLockOut &lockOut, const QByteArray &address = "10.0.0.2")
    {
        TelnetSession::Hooks hooks;
        hooks.runCommand = [this](const QString &line) {
            lines << line;
            return reply ? reply(line) : QStringLiteral("ran ") + line;
        };
        hooks.passwordRequired = [this] { return password; };
        hooks.checkDigest = [this](const QByteArray &digest) {
            return sameDigest(digest, QCryptographicHash::hash(acceptedPassword, QCryptographicHash::Md5));
        };
        hooks.write = [this](const QByteArray &bytes) { writes << bytes; };
        hooks.close = [this] { ++closes; };
        session = std::make_unique<TelnetSession>(std::move(hooks), lockOut, address);
    }
    QByteArray take()
    {
        QByteArray all;
        for (const QByteArray &write : writes)
            all += write;
        writes.clear();
        return all;
    }

    bool password = false;
    QByteArray acceptedPassword = "secret";
    std::function<QString(const QString &)> reply;
    QStringList lines;
    QList<QByteArray> writes;
    int closes = 0;
    std::unique_ptr<TelnetSession> session;
};

class TelnetSessionTest : public ::testing::Test
{
protected:
    ManualWaitClock clock;
    LoginLockOut lockOut{clock};
};

TEST_F(TelnetSessionTest, EachLineRunsOnceWhereverTheBytesAreSplit)
{
    const QByteArray input = "get a\r\nset b=1\n\nlist c\nget";
    const QStringList expected{QStringLiteral("get a\r"), QStringLiteral("set b=1"), QString(),
                               QStringLiteral("list c")};
    for (int first = 0; first <= input.size(); ++first) {
        for (int second = first; second <= input.size(); ++second) {
            SCOPED_TRACE(first * 100 + second);
            SessionClient client(lockOut);
            client.session->receive(input.left(first));
            client.session->receive(input.mid(first, second - first));
            client.session->receive(input.mid(second));
            EXPECT_EQ(client.lines, expected);
            EXPECT_EQ(client.writes.size(), expected.size());
            EXPECT_EQ(client.take(), QByteArray("ran get a\rran set b=1ran ran list c"));
            EXPECT_EQ(client.session->heldBytes(), 3);
        }
    }
}

TEST_F(TelnetSessionTest, NoReplyBeforeTheLineFeed)
{
    SessionClient client(lockOut);
    client.session->greet(QStringLiteral("::ffff:127.0.0.1"));
    EXPECT_EQ(client.take(), QByteArray("::ffff:127.0.0.1 connected to server!\n"));
    client.session->receive("get");
    client.session->receive(" x");
    EXPECT_TRUE(client.writes.isEmpty());
    client.session->receive("\n");
    EXPECT_EQ(client.take(), QByteArray("ran get x"));
}

TEST_F(TelnetSessionTest, LinesOverTheCapAreAnsweredOnceAndDropped)
{
    struct Case
    {
        const char *name;
        int lineBytes;
        int chunkBytes;
        bool runs;
    };
    const Case cases[] = {
        {"at the cap", TelnetSession::MaxLineBytes, 1 << 20, true},
        {"at the cap in pieces", TelnetSession::MaxLineBytes, 1000, true},
        {"one byte over", TelnetSession::MaxLineBytes + 1, 1 << 20, false},
        {"one byte over in pieces", TelnetSession::MaxLineBytes + 1, 4096, false},
        {"1 MB at once", 1 << 20, 1 << 21, false},
        {"1 MB in pieces", 1 << 20, 4096, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SessionClient client(lockOut);
        const QByteArray input = QByteArray(c.lineBytes, 'x') + "\nget y\n";
        for (int at = 0; at < input.size(); at += c.chunkBytes) {
            client.session->receive(input.mid(at, c.chunkBytes));
            EXPECT_LE(client.session->heldBytes(), TelnetSession::MaxLineBytes + c.chunkBytes);
        }
        if (c.runs) {
            ASSERT_EQ(client.lines.size(), 2);
            EXPECT_EQ(client.lines[0].size(), c.lineBytes);
        } else {
            EXPECT_EQ(client.lines, QStringList{QStringLiteral("get y")});
            EXPECT_EQ(client.writes.first(), QByteArray("Line too long"));
            EXPECT_EQ(client.writes.size(), 2);
        }
        EXPECT_EQ(client.writes.last(), QByteArray("ran get y"));
        EXPECT_EQ(client.session->heldBytes(), 0);
    }
}

TEST_F(TelnetSessionTest, ZeroBytesAndLatin1)
{
    SessionClient client(lockOut);
    client.session->receive(QByteArray("get a\0junk\n", 11));
    EXPECT_EQ(client.lines, QStringList{QStringLiteral("get a")});
    client.take();

    const std::pair<QString, QByteArray> replies[] = {
        {QStringLiteral("name=caf\u00e9 \u20ac\u4e2d"), QByteArray("name=caf\xe9 ??")},
        {QString::fromUtf8("ab\0cd", 5), QByteArray("ab")},
        {QString(), QByteArray()},
    };
    for (const auto &[text, bytes] : replies) {
        client.reply = [text = text](const QString &) { return text; };
        client.session->receive("get b\n");
        ASSERT_EQ(client.writes.size(), 1);
        EXPECT_EQ(client.take(), bytes);
    }
    // A line in UTF-8 reaches the command as the text it encodes.
    client.reply = {};
    client.session->receive("set n=caf\xc3\xa9\n");
    EXPECT_EQ(client.lines.last(), QStringLiteral("set n=caf\u00e9"));
}

TEST_F(TelnetSessionTest, APasswordIsAskedForAndLocksOutRepeatedFailures)
{
    struct Step
    {
        int connection;
        uint64_t advanceMs;
        const char *line;
        const char *reply;
    };
    // Connections 0 and 1 share an address; 2 has its own.
    const Step steps[] = {
        {0, 0, "get a", "Not logged in"},
        {0, 0, "login", "Not logged in"},
        {0, 0, "Login secret", "Not logged in"},
        {0, 0, "login wrong", "Login failed"},
        {0, 0, "login secret ", "Login failed"},
        {0, 0, "login secret\r", "Logged in"}, // the record of the address is cleared
        {0, 0, "get a", "ran get a"},
        {1, 0, "login x", "Login failed"},
        {1, 0, "login y", "Login failed"},
        {1, 0, "login z", "Too many failed logins"}, // closed; the address is locked for 1 s
        {2, 0, "login secret", "Logged in"},
        {3, 999, "login secret", "Too many failed logins"},
        {4, 1, "login wrong", "Login failed"}, // locked again, for 2 s
        {5, 1999, "login secret", "Too many failed logins"},
        {6, 1, "login secret", "Logged in"},
        {0, 0, "get b", "ran get b"},
    };
    const QByteArray addresses[] = {"10.0.0.1", "10.0.0.1", "10.0.0.9", "10.0.0.1", "10.0.0.1", "10.0.0.1", "10.0.0.1"};
    std::vector<std::unique_ptr<SessionClient>> clients;
    for (const QByteArray &address : addresses) {
        clients.push_back(std::make_unique<SessionClient>(lockOut, address));
        clients.back()->password = true;
    }
    clients[0]->session->greet(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(clients[0]->take(), QByteArray("10.0.0.1 connected to server!\nPassword required\n"));
    int index = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(index++);
        SessionClient &client = *clients[size_t(step.connection)];
        clock.advanceMs(step.advanceMs);
        client.session->receive(QByteArray(step.line) + "\n");
        EXPECT_EQ(client.take(), QByteArray(step.reply));
    }
    EXPECT_EQ(clients[0]->lines, (QStringList{QStringLiteral("get a"), QStringLiteral("get b")}));
    for (int connection : {1, 3, 5}) {
        EXPECT_EQ(clients[size_t(connection)]->closes, 1) << connection;
        EXPECT_TRUE(clients[size_t(connection)]->session->ended());
        // An ended session runs nothing more.
        clients[size_t(connection)]->session->receive("login secret\nget a\n");
        EXPECT_TRUE(clients[size_t(connection)]->writes.isEmpty());
    }
    EXPECT_EQ(clients[0]->closes, 0);
}

TEST_F(TelnetSessionTest, LinesAfterTheClosingLoginDoNotRun)
{
    SessionClient client(lockOut);
    client.password = true;
    client.session->receive("login a\nlogin b\nlogin c\nlogin secret\nget a\n");
    EXPECT_EQ(client.take(), QByteArray("Login failedLogin failedToo many failed logins"));
    EXPECT_TRUE(client.lines.isEmpty());
    EXPECT_EQ(client.closes, 1);
}

TEST_F(TelnetSessionTest, WithoutAPasswordNothingIsAsked)
{
    SessionClient client(lockOut);
    client.session->greet(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(client.take(), QByteArray("10.0.0.1 connected to server!\n"));
    client.session->receive("login secret\nget a\n");
    EXPECT_EQ(client.lines, (QStringList{QStringLiteral("login secret"), QStringLiteral("get a")}));
}

TEST_F(TelnetSessionTest, AChangedPasswordLogsTheClientOut)
{
    SessionClient client(lockOut);
    client.password = true;
    client.session->receive("login secret\n");
    client.session->recheckLogin();
    client.session->receive("get a\n");
    EXPECT_EQ(client.take(), QByteArray("Logged inran get a"));

    client.acceptedPassword = "other";
    client.session->recheckLogin();
    client.session->receive("get a\nlogin other\nget b\n");
    EXPECT_EQ(client.take(), QByteArray("Not logged inLogged inran get b"));
}

// A command that spins a nested event loop may see the client's next bytes arrive: they run after
// it, in order.
TEST_F(TelnetSessionTest, BytesReceivedDuringACommandRunAfterIt)
{
    SessionClient client(lockOut);
    client.reply = [&client](const QString &line) {
        if (line == QStringLiteral("get a")) {
            EXPECT_TRUE(client.session->busy());
            client.session->receive("get c\n");
        }
        return line;
    };
    client.session->receive("get a\nget b\n");
    EXPECT_EQ(client.lines, (QStringList{QStringLiteral("get a"), QStringLiteral("get b"), QStringLiteral("get c")}));
    EXPECT_EQ(client.take(), QByteArray("get aget bget c"));
    EXPECT_FALSE(client.session->busy());
}

} // namespace
