// How the web server reads requests that hostile clients send, through sockets against the real
// front end, embedded server and handler over the recording registry (AttackedWebServer.h): heads
// that the front end and the embedded server could read two ways, bodies that are requests,
// bytes after a request, replies given before a body was read, slow senders and slow readers.
// Each hostile client gets its own reply or the front end's refusal, and the clients after it
// get theirs; clients from several addresses at once, asking different endpoints while hostile
// clients run, each get the reply of what they asked; a client of another address is answered
// while each attack holds; and a client that asks many times in a row, or whose request is being
// answered while newcomers flood the connection bound, is served. No value of the registry
// changes: every request smuggled in asks to set one.

#include "AttackedWebServer.h"

#include <gtest/gtest.h>

#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using server_test::connectFrom;
using server_test::spinUntil;

// Named: the cases share a unity build with the web server's others.
namespace request_reading_test {
namespace {

constexpr RemoteApi::EndPointId UptimeId = 12;
constexpr RemoteApi::EndPointId NumberId = 6;
constexpr RemoteApi::EndPointId EnabledId = 7;
constexpr RemoteApi::EndPointId ProcessorNameId = 11;

// Endpoints whose replies tell them apart (with the values SetUp gives them): the path of a GET
// and its whole reply body. The hostile clients ask the first; the clients they must not disturb
// ask the others.
struct Ask
{
    QByteArray path;
    QByteArray answer;
};
const Ask Asks[] = {
    {"/api/output/network/bit-depth", R"({"bit-depth":8})"},
    {"/api/override/blackout/fade-time", R"({"fade-time":200})"},
    {"/api/system/uptime", R"({"uptime":4242})"},
    {"/api/presets/active/number", R"({"number":77})"},
    {"/api/system/enabled", R"({"enabled":true})"},
};
constexpr int AskCount = int(sizeof Asks / sizeof Asks[0]);
const QByteArray OwnBitDepth = Asks[0].answer;

QByteArray get(const QByteArray &path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: unit\r\n\r\n";
}

// Requests that no client may get run: each sets a value that TearDown checks (and that no ask
// reads), and the reply of the first is none of the asks'.
const QByteArray Smuggled = "GET /api/override/blackout/enabled?set=true HTTP/1.1\r\nHost: unit\r\n\r\n";
const QByteArray SmuggledReply = R"({"enabled":"true"})";
const QByteArray SmuggledPut = "PUT /api/override/blackout/fade-time HTTP/1.1\r\nHost: unit\r\n"
                               "Content-Type: application/json\r\nContent-Length: 13\r\n\r\n{\"data\": 999}";

QByteArray lengthLine(qint64 bytes)
{
    return "Content-Length: " + QByteArray::number(bytes) + "\r\n";
}

// Header lines "X-Filler-<n>: <n>", count of them.
QByteArray fillerLines(int count, int valueBytes = 0)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "X-Filler-" + QByteArray::number(i) + ": " +
            (valueBytes ? QByteArray(valueBytes, 'f') : QByteArray::number(i)) + "\r\n";
    return lines;
}

// The replies in the bytes a client received, each read by its Content-Length (one without runs
// to the end), the line end after a body skipped. Bytes that do not begin a reply are left in
// rest; whole is false when the last body is short of its length.
struct Reply
{
    int status = 0;
    QByteArray head;
    QByteArray body;
};
struct Replies
{
    std::vector<Reply> replies;
    QByteArray rest;
    bool whole = true;
};

// bodiless: the reply of a HEAD, whose length does not count what follows; its body is taken to
// the end.
Replies repliesIn(QByteArray bytes, bool bodiless = false)
{
    Replies out;
    while (!bytes.isEmpty()) {
        if (bytes.startsWith("\r\n")) {
            bytes.remove(0, 2);
            continue;
        }
        const int end = bytes.indexOf("\r\n\r\n");
        if (!bytes.startsWith("HTTP/1.") || end < 0)
            break;
        Reply reply;
        reply.head = bytes.left(end + 4);
        reply.status = bytes.mid(9, 3).toInt();
        bytes.remove(0, end + 4);
        const int at = reply.head.toLower().indexOf("\r\ncontent-length:");
        qint64 length = bytes.size();
        if (at >= 0 && !bodiless)
            length = reply.head.mid(at + 17).split('\r').front().trimmed().toLongLong();
        if (length > bytes.size()) {
            out.whole = false;
            length = bytes.size();
        }
        reply.body = bytes.left(int(length));
        bytes.remove(0, int(length));
        out.replies.push_back(reply);
    }
    out.rest = bytes;
    return out;
}

// The bytes as a failure shows them: the first few hundred, on one line.
std::string shown(const QByteArray &bytes)
{
    QByteArray text = bytes.left(400);
    text.replace('\r', "\\r").replace('\n', "\\n");
    return (bytes.size() > 400 ? text + "..." : text).toStdString();
}

// What one connection received, and whether the server closed it (rather than the receive
// time-out ending the wait).
struct Talk
{
    QByteArray received;
    bool closed = false;
};

// Reads into talk until the server closes, the receive time-out passes or, with untilReply, a
// whole reply has come; slow: in pieces of 2 KB with a pause after every eighth.
void readReplies(int fd, Talk &talk, bool untilReply, bool slow = false)
{
    char buffer[16384];
    const size_t piece = slow ? 2048 : sizeof buffer;
    int pieces = 0;
    while (true) {
        if (untilReply) {
            const Replies replies = repliesIn(talk.received);
            if (!replies.replies.empty() && replies.whole)
                return;
        }
        const ssize_t got = ::recv(fd, buffer, piece, 0);
        if (got > 0) {
            talk.received.append(buffer, int(got));
            if (slow && ++pieces % 8 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        talk.closed = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        return;
    }
}

// Sends the bytes, pieceBytes at a time with a pause between the pieces (0: at once); false
// when the server refused them.
bool sendBytes(int fd, const QByteArray &bytes, int pieceBytes = 0)
{
    if (pieceBytes > 0) {
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    const int piece = pieceBytes > 0 ? pieceBytes : bytes.size();
    for (int at = 0; at < bytes.size(); at += piece) {
        const int size = std::min(piece, bytes.size() - at);
        if (::send(fd, bytes.constData() + at, size_t(size), MSG_NOSIGNAL) != size)
            return false;
        if (pieceBytes > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One request on a connection of its own from 127.0.0.<address>, read until the server closes.
Talk ask(int address, quint16 port, const QByteArray &request, int timeoutSeconds = 10)
{
    Talk talk;
    const int fd = connectFrom(address, port, timeoutSeconds);
    if (fd < 0)
        return talk;
    if (sendBytes(fd, request))
        readReplies(fd, talk, false);
    else
        talk.closed = true;
    close(fd);
    return talk;
}

// Whether the bytes are the whole reply to a GET of the ask, alone.
bool isOwnReply(const Talk &talk, const Ask &asked)
{
    const Replies replies = repliesIn(talk.received);
    return replies.replies.size() == 1 && replies.whole && replies.rest.isEmpty() &&
        replies.replies.front().status == 200 && replies.replies.front().body == asked.answer;
}

// Whether the bytes hold a reply body of another ask than the given one (or of the request
// smuggled in): a reply that went to the wrong client.
bool holdsAnotherReply(const QByteArray &bytes, int asked)
{
    for (int i = 0; i < AskCount; ++i)
        if (i != asked && bytes.contains(Asks[i].answer))
            return true;
    return bytes.contains(SmuggledReply);
}

// What the clients of a tally got.
struct Tally
{
    std::atomic<int> own{0};
    std::atomic<int> misdirected{0};
    std::atomic<int> refused{0};
    std::atomic<int> unanswered{0};

    void count(const Talk &talk, int asked)
    {
        if (isOwnReply(talk, Asks[asked])) {
            ++own;
            return;
        }
        const Replies replies = repliesIn(talk.received);
        const char *what = "unanswered";
        const bool cut = replies.replies.size() == 1 && !replies.whole && replies.replies.front().status == 200 &&
            Asks[asked].answer.startsWith(replies.replies.front().body);
        if (replies.replies.empty() || cut) {
            ++unanswered;
        } else if (replies.replies.size() == 1 && replies.replies.front().status == 503) {
            // The front end's answer that it is busy.
            ++refused;
            what = "refused";
        } else {
            // No answer to a GET of an endpoint but its own or busy.
            ++misdirected;
            what = "misdirected";
        }
        std::printf("%s: asked %s, got: %s\n", what, Asks[asked].path.constData(), shown(talk.received).c_str());
    }

    std::string text() const
    {
        return std::to_string(own) + " own, " + std::to_string(misdirected) + " misdirected, " +
            std::to_string(refused) + " refused, " + std::to_string(unanswered) + " unanswered";
    }
};

// GETs from 127.0.0.<address> (as many as requests), one after another, each on a connection of
// its own, asking the asks from first to first + spread - 1 in turn from offset on; it stops at
// the first one unanswered.
void askInTurn(int address, quint16 port, int first, int spread, int offset, int requests, Tally &tally,
               int timeoutSeconds = 10)
{
    for (int i = 0; i < requests; ++i) {
        const int asked = first + (offset + i) % spread;
        const Talk talk = ask(address, port, get(Asks[asked].path), timeoutSeconds);
        tally.count(talk, asked);
        if (talk.received.isEmpty())
            return;
    }
}

class RequestReadingTest : public server_test::AttackedWebServer
{
protected:
    void SetUp() override
    {
        server_test::AttackedWebServer::SetUp();
        remote_test::handlers().values[UptimeId] = 4242;
        remote_test::handlers().values[NumberId] = 77;
        remote_test::handlers().values[EnabledId] = true;
        // A reply far larger than what the front end holds of a connection and the sockets
        // buffer between them.
        remote_test::handlers().values[ProcessorNameId] = QString(LargeNameChars, QLatin1Char('n'));
    }

    static constexpr int LargeNameChars = 4 * 1024 * 1024;

    // Clients at once, one from each of the addresses from 127.0.0.<first> on, each asking two
    // of the asks past the first in turn: what they got.
    void expectOthersServed(int first = 200, int clients = 16)
    {
        Tally tally;
        EXPECT_TRUE(whileServing([&] {
            std::vector<std::thread> threads;
            for (int i = 0; i < clients; ++i)
                threads.emplace_back([&, i] { askInTurn(first + i, port, 1, AskCount - 1, i, 2, tally); });
            for (std::thread &thread : threads)
                thread.join();
        }));
        EXPECT_EQ(tally.own, 2 * clients) << "the clients after it: " << tally.text();
    }

    // Eight GETs from 127.0.0.<address> on, one from each of eight addresses (one address's
    // requests hold at most half the workers), that the handler holds (the main thread does not
    // run their operations until the test serves), one on each kept connection and worker; their
    // connections are in held, the ask of each in asked.
    void holdEveryWorker(int address, std::vector<int> &asked)
    {
        for (int i = 0; i < 8; ++i) {
            const int fd = connectFrom(address + i, port);
            ASSERT_GE(fd, 0);
            held.push_back(fd);
            asked.push_back(1 + i % (AskCount - 1));
            ASSERT_TRUE(sendBytes(fd, get(Asks[asked.back()].path)));
            // Each worker waits for its operation from a moment of its own on the clock, so
            // that the test sees each of them wait.
            ASSERT_TRUE(clock.waitForWaiter(clock.nowMs() + WebServer::WorkerGiveUpMs, 20000)) << i;
            clock.advanceMs(1);
        }
    }
};

// ---- Hostile heads, each to a server of its own from an address other than the unit's.

struct Outcome
{
    // 0: any status.
    int status;
    // Part of the body of its own reply; empty for the front end's refusal, whose body is not
    // looked at.
    QByteArray part;
};

struct HostileHead
{
    const char *name;
    QByteArray bytes;
    // Any one of these.
    std::vector<Outcome> outcomes;
    // Sent on the same connection once the first reply has come (or the connection has closed).
    QByteArray after = {};
    // Sent this many bytes at a time, with a pause between them (0: at once).
    int pieceBytes = 0;
    // Reads its reply through a receive buffer of 2 KB, 2 KB at a time with a pause between.
    bool readsSlowly = false;
    // Sent while eight slow GETs hold every kept connection and worker.
    bool whileWorkersHeld = false;
    // The request is a HEAD: its reply is read to the end.
    bool bodiless = false;
};

void PrintTo(const HostileHead &head, std::ostream *out)
{
    *out << head.name;
}

std::vector<HostileHead> hostileHeads()
{
    const Outcome refused400{400, {}};
    const Outcome ownBitDepth{200, OwnBitDepth};
    const QByteArray getLine = "GET /api/output/network/bit-depth HTTP/1.1";
    const QByteArray putLine = "PUT /api/output/network/bit-depth HTTP/1.1";
    const QByteArray json = "Content-Type: application/json\r\n";
    const QByteArray nameBody = R"({"data":"reading"})";
    const QByteArray putName = "PUT /api/system/processor-name HTTP/1.1\r\nHost: unit\r\n" + json +
        lengthLine(nameBody.size()) + "\r\n" + nameBody;
    const Outcome ownName{200, R"({"processor-name":"reading"})"};
    const qint64 largeBody = 8 * 1024 * 1024;
    const QByteArray largeJson = "{\"data\": 9" + QByteArray(int(largeBody) - 11, ' ') + "}";
    QByteArray withNul = getLine + "\r\nHost: un";
    withNul += '\0';
    withNul += "it\r\n\r\n";
    return {
        // The embedded server reads 64 header lines: past them it would not see the length and
        // would run the body as a request of its own.
        {"MoreHeaderLinesThanTheServerReadsBeforeALength",
         getLine + "\r\nHost: unit\r\n" + fillerLines(70) + lengthLine(Smuggled.size()) + "\r\n" + Smuggled,
         {{431, {}}}},
        {"SixtyFiveHeaderLines", getLine + "\r\nHost: unit\r\n" + fillerLines(64) + "\r\n", {{431, {}}}},
        {"SixtyFourHeaderLines", getLine + "\r\nHost: unit\r\n" + fillerLines(63) + "\r\n", {ownBitDepth}},
        {"AHeaderLineTooLong", getLine + "\r\nHost: unit\r\n" + fillerLines(1, 17 * 1024) + "\r\n", {{431, {}}}},
        {"AHeadTooLong", getLine + "\r\nHost: unit\r\n" + fillerLines(60, 300) + "\r\n", {{431, {}}}},
        // A bare CR in the request line: header lines that the front end would not see and
        // the embedded server would.
        {"ABareCrInTheRequestLineHidingKeepAlive",
         "GET /api/system/uptime HTTP/1.1\rConnection: keep-alive\r\nHost: unit\r\n\r\n",
         {refused400},
         SmuggledPut},
        {"ABareCrInTheRequestLineHidingAGigabyteLength",
         putLine + "\rContent-Length: 1000000000\r\nHost: unit\r\n" + json + "\r\n{\"data\": 9",
         {refused400}},
        {"ABareCrInTheRequestLineHidingChunks",
         putLine + "\rTransfer-Encoding: chunked\r\nHost: unit\r\n" + json + "\r\nb\r\n{\"data\": 9}\r\n0\r\n\r\n",
         {refused400}},
        {"ABareCrInTheRequestLineHidingAPeerLine",
         getLine + "\rX-Corvane-Peer: junk 1.2.3.4 1\r\nHost: unit\r\n\r\n",
         {refused400}},
        {"ABareCrInAHeaderLine", getLine + "\r\nHost: unit\rContent-Length: 5\r\n\r\n", {refused400}},
        {"AHeadEndingLfCrLf", "HEAD /api/output/network/bit-depth HTTP/1.1\nHost: unit\n\r\n", {refused400}},
        {"LineEndsOfLfAlone", getLine + "\nHost: unit\n\n", {refused400}},
        // A server may skip empty lines before a request line; it must not answer them.
        {"EmptyLinesBeforeTheRequestLine", "\r\n\r\n" + get(Asks[0].path), {refused400, ownBitDepth}},
        {"ANul", withNul, {refused400}},
        {"AFoldedHeaderLine", getLine + "\r\nHost: unit\r\nX-Folded: a\r\n b\r\n\r\n", {refused400}},
        {"TwoEqualLengths",
         "PUT /api/system/processor-name HTTP/1.1\r\nHost: unit\r\n" + json + lengthLine(nameBody.size()) +
             lengthLine(nameBody.size()) + "\r\n" + nameBody,
         {refused400}},
        {"ALengthAndChunks",
         putLine + "\r\nHost: unit\r\n" + json +
             "Content-Length: 11\r\nTransfer-Encoding: chunked\r\n\r\n{\"data\": 9}",
         {refused400}},
        {"AnAbsoluteTarget",
         "GET http://unit/api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n\r\n",
         {refused400}},
        {"AnotherVersion", "GET /api/output/network/bit-depth HTTP/2.0\r\nHost: unit\r\n\r\n", {refused400}},
        {"TwoBlanksInTheRequestLine",
         "GET  /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n\r\n",
         {refused400}},
        {"ABodyAboveTheLimit",
         putLine + "\r\nHost: unit\r\n" + json + lengthLine(largeBody + 1) + "\r\n{\"data\"",
         {{413, {}}}},
        // Requests that went past the kept connections on one of their own, where none was left.
        {"AHeadWhileSlowRequestsHoldEveryWorker",
         "HEAD /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n\r\n",
         {{0, {}}},
         {},
         0,
         false,
         true,
         true},
        {"AGetAskingForTrailersWhileSlowRequestsHoldEveryWorker",
         getLine + "\r\nHost: unit\r\nTE: trailers\r\n\r\n",
         {ownBitDepth},
         {},
         0,
         false,
         true},
        {"BytesAfterAGet", get(Asks[0].path) + Smuggled, {ownBitDepth}},
        {"BytesAfterABody", putName + Smuggled, {ownName}},
        {"AGetWhoseBodyIsARequest",
         getLine + "\r\nHost: unit\r\n" + lengthLine(Smuggled.size()) + "\r\n" + Smuggled,
         {ownBitDepth}},
        // Without a content type the body is the value: not one the endpoint takes.
        {"APutWhoseBodyIsARequest",
         putLine + "\r\nHost: unit\r\n" + lengthLine(Smuggled.size()) + "\r\n" + Smuggled,
         {{400, "Bad input parameter value"}}},
        // The handler answers at once, before the body it does not read has all gone on.
        {"AnEarlyReplyToALargeBody",
         putLine + "\r\nHost: unit\r\nOrigin: http://evil.example\r\n" + json + lengthLine(largeBody) + "\r\n" +
             largeJson,
         {{403, "Cross-site request refused"}}},
        {"AGetWithALargeBodyNotRead",
         getLine + "\r\nHost: unit\r\n" + lengthLine(largeBody) + "\r\n" + QByteArray(int(largeBody), 'x'),
         {ownBitDepth}},
        {"ASlowHead", get(Asks[0].path), {ownBitDepth}, {}, 1},
        {"ASlowBody", putName, {ownName}, {}, 3},
        {"ASlowReaderOfALargeReply",
         get("/api/system/processor-name"),
         {{200, "{\"processor-name\":\"" + QByteArray(1000, 'n')}},
         {},
         0,
         true},
    };
}

class HostileHeadTest : public RequestReadingTest, public ::testing::WithParamInterface<HostileHead>
{ };

TEST_P(HostileHeadTest, GetsItsOwnReplyOrARefusalAndTheClientsAfterItTheirs)
{
    const HostileHead &head = GetParam();
    std::vector<int> slowAsked;
    if (head.whileWorkersHeld)
        holdEveryWorker(90, slowAsked);
    Talk talk;
    std::atomic<bool> sent{false};
    std::atomic<bool> done{false};
    std::thread client([&] {
        const int fd = connectFrom(30, port, 10, head.readsSlowly ? 2048 : 0);
        if (fd >= 0) {
            const bool ok = sendBytes(fd, head.bytes, head.pieceBytes);
            sent = true;
            if (ok && !head.after.isEmpty()) {
                readReplies(fd, talk, true);
                sendBytes(fd, head.after);
            }
            if (ok)
                readReplies(fd, talk, false, head.readsSlowly);
            else
                talk.closed = true;
            close(fd);
        }
        sent = true;
        done = true;
    });
    if (head.whileWorkersHeld) {
        // The request reaches the front end while the workers are held. (The outcome does not
        // depend on whether it did.)
        while (!sent)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(spinUntil([&done] { return done.load(); }, 60000));
    client.join();

    const Replies replies = repliesIn(talk.received, head.bodiless);
    EXPECT_TRUE(talk.closed) << "the connection was left open after: " << shown(talk.received);
    ASSERT_EQ(replies.replies.size(), 1u) << shown(talk.received);
    const Reply &reply = replies.replies.front();
    EXPECT_TRUE(replies.whole && replies.rest.isEmpty()) << shown(talk.received);
    EXPECT_FALSE(reply.body.contains("\nHTTP/1.") || reply.body.startsWith("HTTP/1.")) << shown(talk.received);
    bool expected = false;
    for (const Outcome &outcome : head.outcomes)
        expected =
            expected || ((outcome.status == 0 || reply.status == outcome.status) && reply.body.contains(outcome.part));
    EXPECT_TRUE(expected) << shown(talk.received);

    std::vector<Talk> slow(slowAsked.size());
    EXPECT_TRUE(whileServing([&] {
        for (size_t i = 0; i < slow.size(); ++i)
            readReplies(held[i], slow[i], false);
    }));
    for (size_t i = 0; i < slow.size(); ++i)
        EXPECT_TRUE(isOwnReply(slow[i], Asks[slowAsked[i]])) << "slow GET " << i << ": " << shown(slow[i].received);
    expectOthersServed();
}

INSTANTIATE_TEST_SUITE_P(Heads, HostileHeadTest, ::testing::ValuesIn(hostileHeads()),
                         [](const ::testing::TestParamInfo<HostileHead> &info) {
                             return std::string(info.param.name);
                         });

// ---- Clients at once.

TEST_F(RequestReadingTest, ClientsAtOnceEachGetTheReplyOfWhatTheyAskedWhileHostileClientsRun)
{
    // Hostile requests that are answered at once (the ones that hold a worker are the next
    // test's), each asking the first ask or smuggling a set in.
    const std::vector<HostileHead> all = hostileHeads();
    std::vector<HostileHead> hostile;
    for (const HostileHead &head : all)
        for (const char *name : {"MoreHeaderLinesThanTheServerReadsBeforeALength", "EmptyLinesBeforeTheRequestLine",
                                 "BytesAfterAGet", "AGetWhoseBodyIsARequest", "APutWhoseBodyIsARequest"})
            if (std::string(head.name) == name)
                hostile.push_back(head);
    ASSERT_EQ(hostile.size(), 5u);

    // 24 clients, two from each of 12 addresses, 25 requests each: more at once than there are
    // kept connections, so that requests queue for them.
    constexpr int Clients = 24;
    constexpr int Requests = 25;
    Tally tally;
    std::atomic<int> hostileMisdirected{0};
    std::atomic<int> hostileSent{0};
    EXPECT_TRUE(whileServing([&] {
        std::atomic<bool> stop{false};
        std::vector<std::thread> attackers;
        for (int a = 0; a < 4; ++a)
            attackers.emplace_back([&, a] {
                for (int i = a; !stop; ++i) {
                    const HostileHead &head = hostile[size_t(i) % hostile.size()];
                    const Talk talk = ask(120 + a, port, head.bytes);
                    ++hostileSent;
                    if (holdsAnotherReply(talk.received, 0)) {
                        ++hostileMisdirected;
                        std::printf("misdirected to %s: %s\n", head.name, shown(talk.received).c_str());
                    }
                }
            });
        std::vector<std::thread> clients;
        for (int c = 0; c < Clients; ++c)
            clients.emplace_back([&, c] { askInTurn(100 + c / 2, port, 1, AskCount - 1, c, Requests, tally); });
        for (std::thread &thread : clients)
            thread.join();
        stop = true;
        for (std::thread &thread : attackers)
            thread.join();
    }));
    std::printf("clients: %s; %d hostile requests, %d of them answered with another's reply\n", tally.text().c_str(),
                hostileSent.load(), hostileMisdirected.load());
    EXPECT_EQ(tally.misdirected, 0) << tally.text();
    EXPECT_EQ(tally.unanswered, 0) << tally.text();
    EXPECT_EQ(hostileMisdirected, 0);
    EXPECT_GT(hostileSent, 0);
}

// ---- Another address is served while each attack holds.

class AttackTest;

struct Attack
{
    const char *name;
    // Starts the attack, which holds until the test ends.
    void (*start)(AttackTest &test);
    // The soft limit of open files the server runs under.
    rlim_t openFiles = 1024;
};

void PrintTo(const Attack &attack, std::ostream *out)
{
    *out << attack.name;
}

class AttackTest : public RequestReadingTest, public ::testing::WithParamInterface<Attack>
{
public:
    AttackTest() { fileLimit = GetParam().openFiles; }

    // count connections from 127.0.0.<address>, each sending the bytes, then holding still.
    void holdConnections(int address, int count, const QByteArray &bytes, int receiveBufferBytes = 0)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = connectFrom(address, port, 10, receiveBufferBytes);
            ASSERT_GE(fd, 0);
            held.push_back(fd);
            ASSERT_TRUE(sendBytes(fd, bytes));
        }
    }

    // Runs the operations until the handler has been asked for the processor name count times.
    void serveNameGets(int count)
    {
        const auto asked = [count] {
            return remote_test::handlers().calls.count(QStringLiteral("get - %1").arg(ProcessorNameId)) >= count;
        };
        EXPECT_TRUE(spinUntil(asked, 60000)) << remote_test::handlers().calls.join(' ').toStdString();
    }

    void setNameChars(int chars) { remote_test::handlers().values[ProcessorNameId] = QString(chars, QLatin1Char('n')); }

    server_test::ConnectionFlood &floodOf() { return flood; }
    quint16 serverPort() const { return port; }
};

// An address none of the attacks uses (127.0.7.208).
constexpr int ProbeAddress = 2000;

TEST_P(AttackTest, AnotherAddressIsAnsweredWhileTheAttackHolds)
{
    const Attack &attack = GetParam();
    attack.start(*this);
    ASSERT_FALSE(HasFatalFailure());
    // Three GETs, one after another, each with 30 s to be answered (far more than a loaded
    // machine needs): their times are printed, not judged.
    for (int i = 0; i < 3; ++i) {
        const int asked = 1 + i;
        Talk talk;
        const auto begun = std::chrono::steady_clock::now();
        EXPECT_TRUE(whileServing([&] { talk = ask(ProbeAddress, port, get(Asks[asked].path), 30); }, 60000));
        const auto tookMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun).count();
        const bool own = isOwnReply(talk, Asks[asked]);
        std::printf("%s: probe %d %s in %lld ms\n", attack.name, i, own ? "answered" : "NOT answered",
                    static_cast<long long>(tookMs));
        EXPECT_TRUE(own) << "probe " << i << ": " << shown(talk.received);
        if (!own)
            break;
    }
}

std::vector<Attack> attacks()
{
    return {
        {"HiddenKeepAliveTunnels",
         [](AttackTest &test) {
             test.holdConnections(40, 8,
                                  "GET /api/system/uptime HTTP/1.1\rConnection: keep-alive\r\nHost: unit\r\n\r\n");
         }},
        {"HiddenGigabyteBodies",
         [](AttackTest &test) {
             test.holdConnections(41, 8,
                                  "PUT /api/output/network/bit-depth HTTP/1.1\rContent-Length: 1000000000\r\n"
                                  "Host: unit\r\nContent-Type: application/json\r\n\r\n{\"data\": 9");
         }},
        {"HiddenChunkedBodies",
         [](AttackTest &test) {
             test.holdConnections(42, 8,
                                  "PUT /api/output/network/bit-depth HTTP/1.1\rTransfer-Encoding: chunked\r\n"
                                  "Host: unit\r\nContent-Type: application/json\r\n\r\n5\r\n{\"dat");
         }},
        {"HeadsEndingLfCrLf",
         [](AttackTest &test) {
             test.holdConnections(43, 8, "HEAD /api/output/network/bit-depth HTTP/1.1\nHost: unit\n\r\n");
         }},
        {"SmuggledRequestsReopenedAsClosed",
         [](AttackTest &test) {
             const QByteArray smuggling = "GET /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n" +
                 fillerLines(70) + lengthLine(Smuggled.size()) + "\r\n" + Smuggled;
             ASSERT_TRUE(test.floodOf().start(test.serverPort(), {64, 44, 4, smuggling}));
         }},
        // Replies that the front end cannot hold whole, through a receive buffer of 2 KB.
        {"ClientsThatNeverReadALargeReply",
         [](AttackTest &test) {
             test.holdConnections(50, 16, get("/api/system/processor-name"), 2048);
             test.serveNameGets(8);
         }},
        // Replies of 90 KB, which the front end holds whole, asked again as soon as the front end
        // closes a connection: more than its bound of connections.
        {"ManyAddressesThatNeverReadTheirReply",
         [](AttackTest &test) {
             test.setNameChars(90 * 1024);
             ASSERT_TRUE(test.floodOf().start(test.serverPort(),
                                              {4096, 51, 256, get("/api/system/processor-name"), false, 2048}));
             test.serveNameGets(200);
         }},
        {"ManyAddressesReopeningIdleConnections",
         [](AttackTest &test) {
             ASSERT_TRUE(test.floodOf().start(test.serverPort(), {8000, 10, 500, {}}));
         }},
        // The same where the bound is 5,000 connections, as on a unit with 20,000 open files.
        {"ManyAddressesReopeningIdleConnectionsAtAHighBound",
         [](AttackTest &test) {
             ASSERT_TRUE(test.floodOf().start(test.serverPort(), {8000, 10, 500, {}}));
         },
         20000},
        {"SlowHeadsFromManyAddresses",
         [](AttackTest &test) {
             ASSERT_TRUE(test.floodOf().start(test.serverPort(),
                                              {2000, 10, 200, "GET /api/output/network/bit-depth HTTP/1.1\r\nHo"}));
         }},
    };
}

INSTANTIATE_TEST_SUITE_P(Attacks, AttackTest, ::testing::ValuesIn(attacks()),
                         [](const ::testing::TestParamInfo<Attack> &info) { return std::string(info.param.name); });

// ---- The front end's own bookkeeping.

TEST_F(RequestReadingTest, ManyRequestsInARowFromOneAddressAreAllAnswered)
{
    // Each on a connection of its own, closed before the next: far more than an address's share
    // of connections at once, and each closed one gives its place back.
    Tally tally;
    EXPECT_TRUE(whileServing([&] { askInTurn(60, port, 1, AskCount - 1, 0, 40, tally); }));
    EXPECT_EQ(tally.own, 40) << tally.text();
}

TEST_F(RequestReadingTest, RequestsBeingAnsweredKeepTheirConnectionsWhileNewcomersFloodTheBound)
{
    // Sixteen requests of one address, the most it may hold, eight of them in the handler and
    // the others waiting for a kept connection: its share is larger than any flooding address's.
    std::vector<int> asked;
    holdEveryWorker(61, asked);
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 8; ++i) {
        const int fd = connectFrom(61, port);
        ASSERT_GE(fd, 0);
        held.push_back(fd);
        asked.push_back(1 + i % (AskCount - 1));
        ASSERT_TRUE(sendBytes(fd, get(Asks[asked.back()].path)));
    }
    // 1,100 idle connections from 100 addresses, reopened as soon as they are closed, take the
    // front end to its bound; each newcomer then takes the place of a connection already held.
    ASSERT_TRUE(flood.start(port, {1100, 10, 100, {}}));
    // The front end gets to its bound while the requests are held. (The outcome does not depend
    // on whether it did.)
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<Talk> talks(asked.size());
    EXPECT_TRUE(whileServing([&] {
        for (size_t i = 0; i < asked.size(); ++i)
            readReplies(held[i], talks[i], false);
    }));
    for (size_t i = 0; i < asked.size(); ++i)
        EXPECT_TRUE(isOwnReply(talks[i], Asks[asked[i]])) << i << ": " << shown(talks[i].received);
}

} // namespace
} // namespace request_reading_test
