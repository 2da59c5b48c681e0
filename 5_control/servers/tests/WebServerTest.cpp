// The web server against curl and raw sockets: port 80 in a network namespace of the test's own
// (a free loopback port without root), the status of each response code, verb picking, PUT sets
// read back, the body limits, the refusal of cross-site state changes, the password and its
// lock-out on an injected clock, the worker's give-up, stop() with a request waiting, the
// embedded server's own answers, and slow clients that hold no worker.

#include "ControllerRegistry.h"
#include "SpinUntil.h"

#include "servers/WebServer.h"

#include "remote_api/RemoteIoController.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include "os/threads/WaitClock.h"
#include "testing/Bytes.h"
#include "testing/CurlReply.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QHostInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace RemoteApi;

namespace {

// The handlers' tables are keyed by these ids. The paths in the tests reach the same entries:
// /api/output/network/bit-depth reads and writes values[5], and /api/presets/active/number answers
// with getterCodes[6].
constexpr EndPointId GammaId = 2;
constexpr EndPointId BitDepthId = 5;
constexpr EndPointId PresetNumberId = 6;
// No request in these tests sends 8, so a value that is still 8 after a refused request shows that
// the request did not reach the endpoint.
constexpr int InitialBitDepth = 8;

using Reply = testing_support::CurlReply;

using server_test::spinUntil;

// Each test gets a fresh controller and a running server, and talks to it with curl through
// request() and put(), or with its own bytes through raw(). The server's waits run on the injected
// clock, so its time-outs pass only when a test advances it. Requests are carried out by the event
// loop of the main thread, which is why the helpers wait in spinUntil and not in a blocking call.
class WebServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        remote_test::installTestRegistry();
        remote_test::handlers().values[BitDepthId] = InitialBitDepth;
        WebServer::Options options;
        // The server keeps using this clock while it runs, so the clock has to outlive it.
        options.clock = &clock;
        if (testing_support::isRoot()) {
            // unshare() moves only the calling thread, so the descriptor is taken from thread-self
            // and opened before the move: it is what TearDown() returns by. Threads and child
            // processes started later inherit the new namespace, so the server and curl must be
            // started after this block to meet each other.
            m_savedNamespace = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
            ASSERT_GE(m_savedNamespace, 0);
            ASSERT_EQ(unshare(CLONE_NEWNET), 0) << strerror(errno);
            // Set only once the move has succeeded. Google Test runs TearDown() even after a fatal
            // failure in SetUp(), and the thread must then not be moved back from a namespace it
            // never entered.
            m_inNamespace = true;
            ASSERT_EQ(QProcess::execute(QStringLiteral("ip"), {"link", "set", "lo", "up"}), 0);
        } else {
            // Never a port of the machine's own network.
            options.port = 0;
            // Port 0 lets the system choose a free port, so the number to connect to is known only
            // after start() and is read back from listeningPort().
            options.bindAddress = "127.0.0.1";
        }
        // The server is built on a reference to the controller, so the controller comes first here
        // and goes last in TearDown().
        controller = std::make_unique<RemoteIoController>(std::set<int>{RemoteIoController::WebServer});
        server = std::make_unique<WebServer>(*controller, options);
        server->start();
        ASSERT_TRUE(server->isRunning());
        port = server->listeningPort();
        ASSERT_NE(port, 0);
    }

    void TearDown() override
    {
        // The server goes before the controller it refers to, and both go before the thread
        // changes its namespace back.
        server.reset();
        controller.reset();
        if (m_inNamespace) {
            // The next test runs on this same thread, so it has to find the thread in the
            // namespace where the process began.
            EXPECT_EQ(setns(m_savedNamespace, CLONE_NEWNET), 0);
        }
        // The descriptor stays -1 when the test does not run as root or when open() failed.
        if (m_savedNamespace >= 0)
            close(m_savedNamespace);
    }

    // A server of the test's own on a loopback port, with that request time-out.
    void restartWithRequestTimeout(int timeoutMs)
    {
        // make_unique builds the new server while the old object still exists. Stopping the old
        // one first means that two server objects share the controller for a moment, but never two
        // running ones.
        server->stop();
        WebServer::Options options;
        options.port = 0;
        options.bindAddress = "127.0.0.1";
        options.clock = &clock;
        // Counted on the injected clock: 100 here means that the test must advance the clock by
        // 100 ms, however long it really takes.
        options.requestTimeoutMs = timeoutMs;
        server = std::make_unique<WebServer>(*controller, options);
        server->start();
        ASSERT_TRUE(server->isRunning());
        // The new server has a port of its own, so url() and connectTo() must take the port after
        // this call and not before.
        port = server->listeningPort();
    }

    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }

    // Starts curl on a request; the reply is read with finish().
    void startCurl(QProcess &curl, const QString &path, const QStringList &arguments = {})
    {
        // The limit of 30 s is real time, unlike the server's time-outs, and ends curl when no
        // answer comes at all. The caller's arguments follow the common ones and the URL stands
        // last.
        curl.start(QStringLiteral("curl"),
                   testing_support::curlReplyArguments()
                       << QStringLiteral("--max-time") << QStringLiteral("30") << arguments << url(path));
        ASSERT_TRUE(curl.waitForStarted(5000));
    }

    Reply finish(QProcess &curl)
    {
        // A blocking QProcess::waitForFinished() would keep the main thread from carrying out the
        // request, and the worker would then wait until its give-up time.
        // AWorkerGivesUpAfterThirtySeconds does just that on purpose. When curl has already ended,
        // the condition holds at once.
        EXPECT_TRUE(spinUntil([&curl] { return curl.state() == QProcess::NotRunning; })) << "curl did not end";
        return testing_support::curlReplyOf(curl.readAllStandardOutput());
    }

    Reply request(const QString &path, const QStringList &arguments = {})
    {
        QProcess curl;
        // A failed assertion in startCurl() returns from that function only. finish() then finds
        // no running process and makes a reply of empty output, so the caller's own checks still
        // run.
        startCurl(curl, path, arguments);
        return finish(curl);
    }

    Reply put(const QString &path, const QByteArray &json, const QStringList &more = {})
    {
        return request(path, testing_support::curlPutJsonArguments(json) << more);
    }

    // Sends bytes on a socket of its own (a request curl cannot send) and reads the reply until the
    // server closes or 30 s pass; closeAfterSend ends the sending side.
    QByteArray raw(const QByteArray &bytes, bool closeAfterSend)
    {
        // The socket calls block, so they run on a thread of their own while the main thread spins
        // and lets the server work. The flag is atomic because both threads use it; the received
        // bytes need no lock, since they are read only after join().
        std::atomic<bool> done{false};
        QByteArray received;
        std::thread client([&] {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // A read that gets nothing gives up after 30 s. The main thread waits 40 s, which is
            // longer, so that a silent server normally ends the client thread before the wait
            // itself fails.
            timeval timeout{30, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
                (void)!::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
                // Only the sending half is closed: the server sees the end of the input, while its
                // reply can still be read.
                if (closeAfterSend)
                    shutdown(fd, SHUT_WR);
                char buffer[4096];
                ssize_t got;
                while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
                    received.append(buffer, int(got));
                    // With the sending side left open the reading stops at the end of the headers,
                    // so the result may lack part of the body or all of it.
                    if (!closeAfterSend && received.contains("\r\n\r\n"))
                        break;
                }
            }
            close(fd);
            done = true;
        });
        const bool ended = spinUntil([&done] { return done.load(); }, 40000);
        client.join();
        EXPECT_TRUE(ended);
        return received;
    }

    // Members are destroyed in reverse order, so even without TearDown() the server would go
    // before the controller and the clock it uses.
    ManualWaitClock clock;
    std::unique_ptr<RemoteIoController> controller;
    std::unique_ptr<WebServer> server;
    quint16 port = 0;

private:
    int m_savedNamespace = -1;
    bool m_inNamespace = false;
};

TEST_F(WebServerTest, StatusOfEachResponseCode)
{
    // Several codes share a status, so the status alone does not tell a client which error it met.
    const std::pair<ResponseCode, int> cases[] = {
        {Code::Ok, 200},
        {Code::PathNotFound, 404},
        {Code::ObjectNotFound, 404},
        {Code::AccessDenied, 401},
        {Code::InternalError, 500},
        {Code::OperationFailed, 500},
        {Code::NoProjectLoaded, 400},
        {Code::BadParameterValue, 400},
        {Code::BadOperation, 400},
    };
    for (const auto &[code, status] : cases) {
        // The getter of the preset number returns this code for the request below, so each row
        // runs the whole way from a handler's result to the HTTP status line.
        remote_test::handlers().getterCodes[PresetNumberId] = code;
        const Reply reply = request(QStringLiteral("/api/presets/active/number"));
        EXPECT_EQ(reply.status, status) << int(code);
        EXPECT_TRUE(reply.headers.startsWith("HTTP/1.1 " + QByteArray::number(status))) << reply.headers.constData();
        EXPECT_TRUE(reply.headers.contains("Content-Type: application/json\r\n"));
    }
    // Here no handler is asked: the path itself leads to no endpoint.
    EXPECT_EQ(request(QStringLiteral("/api/no/such/path")).status, 404);
}

TEST_F(WebServerTest, GetPathsAndVerbs)
{
    remote_test::handlers().values[BitDepthId] = 10;
    // Paths are matched without regard to case, and a slash at the end is ignored. The reply still
    // names the endpoint in lower case.
    const Reply upper = request(QStringLiteral("/api/Output/Network/Bit-Depth/"));
    EXPECT_EQ(upper.status, 200);
    EXPECT_EQ(upper.json().value(QStringLiteral("bit-depth")).toInt(), 10) << upper.body.constData();

    // "help" sorts before "list".
    const Reply help = request(QStringLiteral("/api/output/network/bit-depth?list&help"));
    EXPECT_EQ(help.status, 200);
    EXPECT_TRUE(help.body.contains("Access Specifier")) << help.body.constData();

    // Verbs are lower case only: SET stays a parameter of a get.
    remote_test::handlers().calls.clear();
    // The request succeeds as a plain read, so only the value, still 10, shows that the unknown
    // parameter was ignored.
    EXPECT_EQ(request(QStringLiteral("/api/output/network/bit-depth?SET=12")).status, 200);
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), 10);

    // A set answers with the value after the change, so the client needs no second request to see
    // it.
    const Reply set = request(QStringLiteral("/api/output/network/bit-depth?set=12"));
    EXPECT_EQ(set.status, 200) << set.body.constData();
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), 12);
    EXPECT_EQ(set.json().value(QStringLiteral("bit-depth")).toVariant().toInt(), 12);

    // One step above the 12 just accepted, 13 lies outside the endpoint's range.
    EXPECT_EQ(request(QStringLiteral("/api/output/network/bit-depth?set=13")).status, 400);
    // A query value is text: one that is not a number is refused by the endpoint's range.
    const Reply text = request(QStringLiteral("/api/presets/active/number?set=abc"));
    EXPECT_EQ(text.status, 400);
    EXPECT_EQ(text.body,
              QByteArray(R"({"error-messages":["Value for endpoint 'Active Preset Number' not within )"
                         R"(allowed range: [1:128]"],"response-code":"Bad input parameter value"})"));
    // Here the verb has no value of its own. The path names a parent node, and each further
    // parameter names one of its children.
    EXPECT_EQ(request(QStringLiteral("/api/output/global-colour?set&gamma=2.5")).status, 200);
    EXPECT_DOUBLE_EQ(remote_test::handlers().values[GammaId].toDouble(), 2.5);
}

TEST_F(WebServerTest, PutBodies)
{
    struct Case
    {
        // replyPart is only a piece of the expected body, so a row does not depend on the order or
        // the number of the reply's other fields.
        const char *path;
        QByteArray body;
        int status;
        const char *replyPart;
    };
    // The rows run in order against one server, and only the first two may write. The others cover
    // a plain value sent to a parent node, an unknown key beside "data", an empty body, a key
    // given twice, JSON that breaks off, and JSON that is not an object.
    const Case cases[] = {
        {"/api/output/network/bit-depth", R"({"data": 9})", 200, R"("bit-depth":9)"},
        {"/api/output/global-colour", R"({"data": {"gamma": 3, "limit": 20}})", 200, "\"gamma\""},
        {"/api/output/global-colour", R"({"data": 5})", 400, "Missing or malformed input parameter(s)"},
        {"/api/output/network/bit-depth", R"({"abc": 1, "data": 5})", 400, "Bad operation"},
        {"/api/output/network/bit-depth", "", 400, R"x({"response-code":"Missing or malformed input parameter(s)"})x"},
        {"/api/output/network/bit-depth", R"({"data": 9, "data": 10})", 400, "Missing or malformed"},
        {"/api/output/network/bit-depth", R"({"data": )", 400, "Missing or malformed"},
        {"/api/output/network/bit-depth", "[9]", 400, "Missing or malformed"},
        // Nested deep enough to run a worker's stack out in the conversion to variants.
        {"/api/output/network/bit-depth", "{\"data\":" + QByteArray(1000, '[') + QByteArray(1000, ']') + "}", 400,
         "Missing or malformed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.constData());
        const Reply reply = put(QString::fromLatin1(c.path), c.body);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_TRUE(reply.body.contains(c.replyPart)) << reply.body.constData();
    }
    // The first row wrote 9. Had the body with "data" given twice been taken by its last value, 10
    // would stand here.
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), 9);
    EXPECT_EQ(remote_test::handlers().values[GammaId].toInt(), 3);
    // Id 3 is the endpoint that the "limit" of the second row's body reaches.
    EXPECT_EQ(remote_test::handlers().values[3].toInt(), 20);

    // curl sends this as a form and not as JSON, so the value arrives as the text "11" and is
    // still accepted.
    const Reply form =
        request(QStringLiteral("/api/output/network/bit-depth"), {"-X", "PUT", "--data-urlencode", "data=11"});
    EXPECT_EQ(form.status, 200) << form.body.constData();
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), 11);
}

TEST_F(WebServerTest, BodyLimits)
{
    // The length is 2 to the power 31, one more than a signed 32-bit integer can hold. No body
    // follows and the sending side stays open, so the refusal must come from the header alone.
    const QByteArray huge = raw("PUT /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n"
                                "Content-Type: application/json\r\nContent-Length: 2147483648\r\n\r\n",
                                false);
    EXPECT_TRUE(huge.startsWith("HTTP/1.1 413 Payload Too Large\r\n")) << huge.constData();

    // The header promises 40 bytes and 11 arrive before the sending side is closed. Those 11 are
    // complete JSON with an allowed value, so the unchanged bit depth shows that a body cut short
    // is not used even when it could be parsed.
    const QByteArray shortBody = raw("PUT /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n"
                                     "Content-Type: application/json\r\nContent-Length: 40\r\n\r\n{\"data\": 9}",
                                     true);
    EXPECT_TRUE(shortBody.startsWith("HTTP/1.1 400 Bad Request\r\n")) << shortBody.constData();
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), InitialBitDepth);
}

TEST_F(WebServerTest, EveryReplySaysTheConnectionCloses)
{
    // Two requests pipelined on one connection: the server answers the first, says that it closes
    // and closes, so the client knows the second went unread.
    const QByteArray replies = raw("GET /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n\r\n"
                                   "GET /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n\r\n",
                                   true);
    // raw() reads here until the server closes, so the replies hold everything that was sent and a
    // second answer would show in the count.
    EXPECT_TRUE(replies.startsWith("HTTP/1.1 200 OK\r\n")) << replies.constData();
    EXPECT_EQ(replies.count("HTTP/1.1 "), 1) << replies.constData();
    const int headerEnd = replies.indexOf("\r\n\r\n");
    // The two extra bytes keep the line end of the last header, so the search also finds
    // Connection when it is the last one. Without any header end, indexOf() gives -1 and the
    // single byte left cannot match.
    EXPECT_TRUE(replies.left(headerEnd + 2).contains("\r\nConnection: close\r\n")) << replies.constData();
}

TEST_F(WebServerTest, CrossSiteStateChangesAreRefused)
{
    struct Case
    {
        const char *query;
        QStringList headers;
        int status;
    };
    const QString ownOrigin = QStringLiteral("Origin: http://127.0.0.1:%1").arg(port);
    // Upper case, because host names are compared without regard to case.
    const QString hostName = QHostInfo::localHostName().toUpper();
    // Each set would write 9, so a refused one that ran anyway would show in the check after the
    // loop. The row with evil.unit.local covers an origin that merely ends with the name in Host,
    // which does not make it the same site.
    const Case cases[] = {
        {"?set=9", {"Origin: http://evil.example"}, 403},
        {"?set=9", {"Sec-Fetch-Site: cross-site"}, 403},
        {"?set=9", {"Sec-Fetch-Site: same-site"}, 403},
        {"?set=9", {"Referer: http://evil.example/page"}, 403},
        {"?set=9", {"Origin: null"}, 403},
        {"?subscribe", {"Origin: http://evil.example"}, 403},
        {"?unsubscribe", {"Sec-Fetch-Site: cross-site"}, 403},
        {"?set=9", {"Host: unit.local", "Origin: http://evil.unit.local"}, 403},
        // A page whose name was rebound to the unit's address: same-origin to itself, but its
        // Host is not the unit.
        {"?set=9", {"Host: evil.example", "Origin: http://evil.example"}, 403},
        {"?set=9", {"Host: evil.example:80", "Sec-Fetch-Site: same-origin"}, 403},
        {"?subscribe", {"Host: evil.example", "Sec-Fetch-Site: none"}, 403},
        // Reads are not affected.
        {"", {"Origin: http://evil.example"}, 200},
        {"?help", {"Sec-Fetch-Site: cross-site"}, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query + c.headers.join(QLatin1Char(' ')).toStdString());
        QStringList arguments;
        for (const QString &header : c.headers)
            arguments << "-H" << header;
        const Reply reply =
            request(QStringLiteral("/api/output/network/bit-depth") + QLatin1String(c.query), arguments);
        EXPECT_EQ(reply.status, c.status) << reply.body.constData();
    }
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), InitialBitDepth) << "a refused set ran";

    // Every PUT changes state: from another site it is refused, body and all, and a browser's
    // preflight for one is not granted.
    const QStringList refusedPuts[] = {
        {"-H", "Origin: http://evil.example"},
        {"-H", "Host: evil.example", "-H", "Origin: http://evil.example"},
        {"-H", "Sec-Fetch-Site: cross-site"},
        {"-H", "Referer: http://evil.example/page"},
    };
    for (const QStringList &headers : refusedPuts) {
        SCOPED_TRACE(headers.join(QLatin1Char(' ')).toStdString());
        // A subscription sent in a body changes state just as a value does, so both kinds must be
        // refused. The text of the reply is checked too, to tell this refusal from any other 403.
        for (const QByteArray &body : {QByteArray(R"({"data": 9})"), QByteArray(R"({"subscribe": true})")}) {
            const Reply reply = put(QStringLiteral("/api/output/network/bit-depth"), body, headers);
            EXPECT_EQ(reply.status, 403) << reply.body.constData();
            EXPECT_TRUE(reply.body.contains("Cross-site request refused")) << reply.body.constData();
        }
    }
    const Reply preflight =
        request(QStringLiteral("/api/output/network/bit-depth"),
                {"-X", "OPTIONS", "-H", "Origin: http://evil.example", "-H", "Access-Control-Request-Method: PUT"});
    // Header names may come in any case. A browser goes by these headers and not by the status
    // alone, so their absence is what withholds the permission.
    EXPECT_FALSE(preflight.headers.toLower().contains("access-control-allow")) << preflight.headers.constData();
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), InitialBitDepth) << "a refused PUT ran";
    // The same PUT from the unit's own page is served, which shows that the refusals above came
    // from the headers and not from the verb or the body.
    const Reply ownPut = put(QStringLiteral("/api/output/network/bit-depth"), R"({"data": 12})", {"-H", ownOrigin});
    EXPECT_EQ(ownPut.status, 200) << ownPut.body.constData();
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), 12);

    // The first row sends no headers beyond curl's own. Where Host carries ":80" and Origin has no
    // port, the two still agree, for 80 is the default port of http. A name with ".local." and its
    // final dot also counts as the unit's.
    const QStringList served[] = {{},
                                  {"-H", ownOrigin},
                                  {"-H", "Sec-Fetch-Site: same-origin", "-H", "Referer: " + url("/x")},
                                  {"-H", "Sec-Fetch-Site: none"},
                                  // The unit's own names.
                                  {"-H", "Host: " + hostName + ":80", "-H", "Origin: http://" + hostName},
                                  {"-H", "Host: " + hostName + ".local.", "-H", "Sec-Fetch-Site: same-origin"},
                                  {"-H", "Host: localhost", "-H", "Origin: http://localhost"},
                                  // A script's request, whatever its Host.
                                  {"-H", "Host: evil.example"}};
    int value = InitialBitDepth;
    for (const QStringList &arguments : served) {
        // The value runs 9, 10, 11, 12 and then again 9, 10, 11, 12 over the eight rows. It stays
        // within the range and differs from the one before, so each row proves that its own set
        // ran.
        value = value == 12 ? 9 : value + 1;
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Reply reply = request(QStringLiteral("/api/output/network/bit-depth?set=%1").arg(value), arguments);
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), value);
    }
}

TEST_F(WebServerTest, EmbeddedServerAnswersWhatTheHandlerDoesNotTake)
{
    remote_test::handlers().calls.clear();
    // The form body would be a valid set if POST were taken as one. Only "not 200" is checked,
    // since the exact status is the embedded server's choice; the empty call list below shows that
    // no handler ran.
    EXPECT_NE(request(QStringLiteral("/api/output/network/bit-depth"), {"-X", "POST", "-d", "data=9"}).status, 200);
    EXPECT_NE(request(QStringLiteral("/api/output/network/bit-depth"), {"-X", "DELETE"}).status, 200);
    EXPECT_NE(request(QStringLiteral("/default/")).status, 200);
    EXPECT_TRUE(remote_test::handlers().calls.isEmpty()) << remote_test::handlers().calls.join(' ').toStdString();
}

TEST_F(WebServerTest, AWorkerGivesUpAfterThirtySeconds)
{
    // The main thread does not run the event loop: the worker waits on the injected clock.
    QProcess curl;
    startCurl(curl, QStringLiteral("/api/output/network/bit-depth"),
              {"-X", "PUT", "-H", "Content-Type: application/json", "--data-binary", R"({"data": 12})"});
    // The clock may move only once the worker waits for its deadline. Were it advanced earlier,
    // the worker would count its time from the later moment and the steps below would miss it. The
    // 20000 is real time.
    ASSERT_TRUE(clock.waitForWaiter(clock.nowMs() + WebServer::WorkerGiveUpMs, 20000));
    clock.advanceMs(WebServer::WorkerGiveUpMs - 1);
    // One millisecond before the deadline the worker must still be waiting, which shows that it
    // does not give up early.
    ASSERT_TRUE(clock.waitForWaiter(clock.nowMs() + 1, 20000));
    clock.advanceMs(1);
    // This wait blocks without running the main event loop, so the request stays undone. finish()
    // below then has nothing left to wait for.
    ASSERT_TRUE(curl.waitForFinished(20000));
    const Reply reply = finish(curl);
    EXPECT_EQ(reply.status, 503);
    EXPECT_TRUE(reply.body.contains("Server busy")) << reply.body.constData();
    // The event runs late and runs nothing.
    QCoreApplication::processEvents();
    // The client was told that the server was busy, so a set carried out late would make that
    // answer untrue.
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), InitialBitDepth);
}

TEST_F(WebServerTest, StopAnswersAWaitingRequest)
{
    QProcess curl;
    startCurl(curl, QStringLiteral("/api/output/network/bit-depth?set=12"));
    // Makes sure that the request is already held by a worker when stop() is called, and not still
    // on its way.
    ASSERT_TRUE(clock.waitForWaiter(clock.nowMs() + WebServer::WorkerGiveUpMs, 20000));
    // The clock is not advanced, so it is stop() that has to wake the worker and have it answer.
    server->stop();
    EXPECT_FALSE(server->isRunning());
    ASSERT_TRUE(curl.waitForFinished(20000));
    const Reply reply = finish(curl);
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.body,
              QByteArray(R"({"error-messages":["Server in process of shutting down"],)"
                         R"("response-code":"Operation failed"})"));
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), InitialBitDepth);

    // The same object can be started again after stop(). The port is read anew, because the system
    // may choose another one.
    server->start();
    EXPECT_TRUE(server->isRunning());
    port = server->listeningPort();
    EXPECT_EQ(request(QStringLiteral("/api/output/network/bit-depth")).status, 200);
    // Started again while running: the server is replaced and still answers.
    server->start();
    ASSERT_TRUE(server->isRunning());
    port = server->listeningPort();
    EXPECT_EQ(request(QStringLiteral("/api/output/network/bit-depth")).status, 200);
}

TEST_F(WebServerTest, APortInUseLeavesTheServerStopped)
{
    WebServer::Options options;
    options.port = port;
    options.bindAddress = "127.0.0.1";
    // The fixture's server already listens on this port, so the second cannot bind it. A failed
    // start is reported by isRunning() and a port of 0, and the first server is left as it was.
    WebServer second(*controller, options);
    second.start();
    EXPECT_FALSE(second.isRunning());
    EXPECT_EQ(second.listeningPort(), 0);
}

// A connection to the port, or -1.
int connectTo(quint16 port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Success means only that the kernel has taken the connection; the server may not have
    // accepted it yet. The caller owns the returned descriptor and has to close it.
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the server has closed the connection (false while it is open with nothing to read).
bool closedByServer(int fd)
{
    char byte;
    // recv() gives 0 at the end of the stream and -1 when nothing is there yet. A byte that is
    // there is taken off the stream, so this suits connections on which no data is expected.
    return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

TEST_F(WebServerTest, SlowClientsHoldNoWorker)
{
    // Five times as many clients as workers, each in the middle of its request, and a request
    // time-out they will not reach: a client whose request is whole is served among them.
    restartWithRequestTimeout(600000);
    // The four stages at which a client may stall: nothing sent, within the request line, within
    // the headers, within the body. With i % 4 over 40 clients, each stage gets ten.
    const QByteArray partial[] = {
        "",
        "GET /api/out",
        "GET /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n",
        "PUT /api/output/network/bit-depth HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n"
        "{\"data\":",
    };
    std::vector<int> stalled;
    for (int i = 0; i < 40; ++i) {
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        const QByteArray &bytes = partial[i % 4];
        // These few bytes fit into the socket's buffer, so sending from the main thread does not
        // wait for the server. For the empty text, send() returns 0, which equals its size.
        ASSERT_EQ(::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
        stalled.push_back(fd);
    }
    EXPECT_EQ(request(QStringLiteral("/api/output/network/bit-depth")).status, 200);
    EXPECT_EQ(put(QStringLiteral("/api/output/network/bit-depth"), R"({"data": 11})").status, 200);
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), 11);
    for (const int fd : stalled)
        EXPECT_FALSE(closedByServer(fd)) << "a slow client was dropped before its time-out";

    // The bodies held so far go on once the rest of them arrives.
    const QByteArray rest = " 9" + QByteArray(89, ' ') + "}";
    // Indexes 3, 7 and so on up to 39 are the clients that stopped within the body.
    for (size_t i = 3; i < stalled.size(); i += 4) {
        ASSERT_EQ(::send(stalled[i], rest.constData(), size_t(rest.size()), MSG_NOSIGNAL), rest.size());
        QByteArray reply;
        // The non-blocking read lets the main thread run its events between two attempts. The loop
        // ends only when the server closes, so the reply is complete by then.
        ASSERT_TRUE(spinUntil([&] {
            char buffer[4096];
            const ssize_t got = recv(stalled[i], buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0)
                reply.append(buffer, int(got));
            return got == 0;
        }));
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n")) << reply.constData();
    }
    // The PUT among the stalled clients had left 11, so the 9 comes from the bodies completed
    // here.
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), 9);
    for (const int fd : stalled)
        close(fd);
}

TEST_F(WebServerTest, LargeValuesPassBothWays)
{
    // Several times what the front end holds of a connection each way at once.
    const QString name(3 * 1024 * 1024, QLatin1Char('n'));
    // The body goes through a file because Linux does not accept a single command-line argument of
    // 3 MiB.
    QTemporaryFile body;
    ASSERT_TRUE(body.open());
    body.write("{\"data\": \"" + name.toLatin1() + "\"}");
    // Closing writes out what is buffered, so curl reads the whole body. The file keeps its name
    // and is removed only when the object goes, after the request.
    body.close();
    const Reply set = request(
        QStringLiteral("/api/system/processor-name"),
        {"-X", "PUT", "-H", "Content-Type: application/json", "--data-binary", QLatin1Char('@') + body.fileName()});
    EXPECT_EQ(set.status, 200);
    EXPECT_EQ(remote_test::handlers().values[11].toString().size(), name.size());
    const Reply get = request(QStringLiteral("/api/system/processor-name"));
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.json().value(QStringLiteral("processor-name")).toString().size(), name.size());
}

TEST_F(WebServerTest, AClientThatWaitsToBeAskedForItsBodyIsAskedOnce)
{
    const int fd = connectTo(port);
    ASSERT_GE(fd, 0);
    const QByteArray head = "PUT /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n"
                            "Content-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: 11\r\n\r\n";
    ASSERT_EQ(::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL), head.size());
    QByteArray received;
    // Returns true only when the server has closed the connection. The first loop below ignores
    // that and looks at the bytes received; the second uses it as its end.
    const auto receive = [&] {
        char buffer[4096];
        const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0)
            received.append(buffer, int(got));
        return got == 0;
    };
    ASSERT_TRUE(spinUntil([&] {
        receive();
        return received.contains("\r\n\r\n");
    }));
    // An exact match: before the body has arrived, nothing of the final reply may follow the
    // interim one.
    EXPECT_EQ(received, QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
    ASSERT_EQ(::send(fd, "{\"data\": 9}", 11, MSG_NOSIGNAL), 11);
    ASSERT_TRUE(spinUntil(receive));
    close(fd);
    EXPECT_TRUE(received.startsWith("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n")) << received.constData();
    EXPECT_EQ(received.count("100 Continue"), 1) << received.constData();
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), 9);
}

TEST_F(WebServerTest, ARequestThatDoesNotArriveInTimeIsClosedUnanswered)
{
    restartWithRequestTimeout(100);
    const int fd = connectTo(port);
    ASSERT_GE(fd, 0);
    // The 12 bytes stop within the path, so the server cannot yet tell what is asked for.
    ASSERT_EQ(::send(fd, "GET /api/out", 12, MSG_NOSIGNAL), 12);
    // Waits until the server has set its deadline. Advancing the clock before that would shift the
    // deadline along with it.
    ASSERT_TRUE(clock.waitForWaiter(clock.nowMs() + 100));
    clock.advanceMs(99);
    ASSERT_TRUE(clock.waitForWaiter(clock.nowMs() + 1));
    // After 99 of the 100 ms the connection must still be open.
    EXPECT_FALSE(closedByServer(fd));
    clock.advanceMs(1);
    // The server's side acts on its own thread after the clock has moved, so the close is awaited
    // in real time.
    EXPECT_TRUE(spinUntil([fd] { return closedByServer(fd); })) << "the slow client was not closed";
    close(fd);
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), InitialBitDepth);
}

// The password: the digest of "secret" on the unit's processor properties.
class WebServerPasswordTest : public WebServerTest
{
protected:
    void SetUp() override
    {
        // Set before the base class starts the server, so the password holds from the first
        // request on.
        ProcessorProperties::create()->setAuthDigest(QCryptographicHash::hash("secret", QCryptographicHash::Md5));
        WebServerTest::SetUp();
    }
    void TearDown() override
    {
        WebServerTest::TearDown();
        // The properties go only after the server, which checks passwords against them, has been
        // destroyed.
        ProcessorProperties::destroy();
    }

    // The argument is curl's "name:password" pair. With nullptr the request carries no credentials
    // at all, which the lock-out treats differently from a wrong password.
    int get(const char *password)
    {
        return request(path, password ? QStringList{"-u", password} : QStringList{}).status;
    }

    const QString path = QStringLiteral("/api/output/network/bit-depth");
};

TEST_F(WebServerPasswordTest, EveryRequestCarriesThePassword)
{
    const Reply missing = request(path);
    EXPECT_EQ(missing.status, 401);
    EXPECT_TRUE(missing.headers.contains("WWW-Authenticate: Basic realm=\"corvane\"\r\n"))
        << missing.headers.constData();
    EXPECT_EQ(get("anyone:wrong"), 401);
    // The name before the colon does not matter and may be empty. The password has to match
    // exactly: one space more at its end is refused.
    EXPECT_EQ(get("anyone:secret"), 200);
    EXPECT_EQ(get(":secret"), 200);
    EXPECT_EQ(get("anyone:secret "), 401);

    remote_test::handlers().calls.clear();
    EXPECT_EQ(request(path + QStringLiteral("?set=9")).status, 401);
    EXPECT_EQ(put(path, R"({"data": 9})").status, 401);
    // PutBodies gets 400 for an empty body, and here it is 401: the password is checked before the
    // body is looked at.
    EXPECT_EQ(put(path, "").status, 401);
    EXPECT_TRUE(remote_test::handlers().calls.isEmpty());
    EXPECT_EQ(request(path + QStringLiteral("?set=9"), {"-u", "x:secret"}).status, 200);
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), 9);
}

TEST_F(WebServerPasswordTest, ANewPasswordEndsTheOldOne)
{
    EXPECT_EQ(get("x:secret"), 200);
    // The digest is replaced while the server runs and counts from the very next request, so no
    // earlier success may be remembered.
    ProcessorProperties::instance()->setAuthDigest(QCryptographicHash::hash("other", QCryptographicHash::Md5));
    EXPECT_EQ(get("x:secret"), 401);
    EXPECT_EQ(get("x:other"), 200);
    // Without a digest no password is asked for, and a request without credentials is served.
    ProcessorProperties::instance()->setAuthDigest(QByteArray());
    EXPECT_EQ(get(nullptr), 200);
}

TEST_F(WebServerPasswordTest, RepeatedFailuresLockTheAddressOut)
{
    struct Step
    {
        uint64_t advanceMs;
        const char *password;
        int status;
    };
    // The third wrong password still gets 401 and starts a lock of 1 s. Until that ends even the
    // right password gets 429, at 0 ms as at 999 ms, and these refusals do not prolong the lock.
    // At 1000 ms a wrong one gets 401 again and locks for 2 s, so 1999 ms later the answer is 429
    // and 1 ms after that 200. Two failures after this success do not lock, since the count began
    // anew.
    const Step steps[] = {
        {0, "x:wrong", 401},    {0, "x:wrong", 401},    {0, nullptr, 401}, // no credentials: no guess
        {0, "x:wrong", 401}, // the third: locked for 1 s
        {0, "x:secret", 429},   {999, "x:secret", 429}, {1, "x:wrong", 401}, // locked for 2 s
        {1999, "x:wrong", 429}, {1, "x:secret", 200}, // a success clears the record
        {0, "x:wrong", 401},    {0, "x:wrong", 401},    {0, "x:secret", 200},
    };
    int index = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(index++);
        clock.advanceMs(step.advanceMs);
        EXPECT_EQ(get(step.password), step.status);
    }
    const Reply locked = [&] {
        // The steps ended with a success, so these three failures count from zero and bring the
        // first lock of 1 s again.
        for (int i = 0; i < 3; ++i)
            get("x:wrong");
        return request(path, {"-u", "x:secret"});
    }();
    EXPECT_EQ(locked.status, 429);
    EXPECT_TRUE(locked.headers.contains("Retry-After: 1\r\n")) << locked.headers.constData();
    // A client cannot name another address for itself in the line by which the front end names it.
    EXPECT_EQ(request(path, {"-u", "x:secret", "-H", "X-Corvane-Peer: forged 192.0.2.9"}).status, 429);
    // A forged address would have no failures on record, so if it were believed this request would
    // get 200.
    EXPECT_EQ(request(path, {"-u", "x:secret", "-H", "X-Corvane-Peer: 192.0.2.9"}).status, 429);
}

TEST_F(WebServerPasswordTest, TheLockOutIsCappedAtOneMinute)
{
    // Each round first waits out the longest lock, so the wrong password is judged again and gets
    // 401, not 429. Were the lock to double each time from 1 s at the third failure, it would be
    // 32 s at the eighth and 64 s at the ninth, so twelve failures lie beyond the cap.
    for (int i = 0; i < 12; ++i) {
        clock.advanceMs(60000);
        EXPECT_EQ(get("x:wrong"), 401) << i;
    }
    const Reply locked = request(path, {"-u", "x:secret"});
    EXPECT_EQ(locked.status, 429);
    EXPECT_TRUE(locked.headers.contains("Retry-After: 60\r\n")) << locked.headers.constData();
    clock.advanceMs(60000);
    EXPECT_EQ(get("x:secret"), 200);
}

} // namespace
