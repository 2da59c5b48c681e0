// Targets of the web server's request readers: a query string, a request body of each content
// type (the first input byte picks it), read from an in-memory connection that hands the body out
// in pieces, whole GET and PUT requests through the handler over the recording registry of the
// controller's tests, and the byte streams of several clients at once through the front end to a
// real embedded server.

#include "FuzzTarget.h"

#include "BeastReading.h"
#include "ControllerRegistry.h"
#include "FakeHttpConnection.h"

#include "servers/HttpFrontEnd.h"
#include "servers/HttpHandler.h"
#include "servers/HttpHelpers.h"
#include "servers/HttpRequestHead.h"
#include "servers/WebServer.h"

#include "remote_api/RemoteIoController.h"

#include <CivetServer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace fuzz {
namespace {

// ---- http-query-items: any text as the query of a GET.

void runQueryItems(const uint8_t *data, size_t size)
{
    const QVariantMap items = parseQueryItems(QString::fromUtf8(bytesOf(data, size)));
    for (auto item = items.begin(); item != items.end(); ++item)
        if (item.value().userType() != QMetaType::QString)
            fail("a query item that is not text");
}

std::vector<NamedInput> queryItemsSeeds()
{
    return {
        {QStringLiteral("set"), QByteArray("set=2.2&gamma=1")},
        {QStringLiteral("escapes"), QByteArray("n%61me=a+b%20c&plus=%2B&e=%C3%A9")},
        {QStringLiteral("verbs"), QByteArray("list&help&SET=1")},
    };
}

// ---- http-request-body: a content type, a Content-Length and a body.

const char *const contentTypes[] = {
    "application/json",
    "application/x-www-form-urlencoded",
    "multipart/form-data; boundary=XyZ",
    "text/plain",
};

void runRequestBody(const uint8_t *data, size_t size)
{
    if (size < 2)
        return;
    http_test::FakeHttpConnection connection;
    connection.headers["Content-Type"] = contentTypes[data[0] % 4];
    connection.chunkBytes = 1 + data[1] % 64;
    connection.body = bytesOf(data + 2, size - 2);
    // Announce one byte more than sent now and then: a short body.
    connection.headers["Content-Length"] = QByteArray::number(connection.body.size() + (data[1] >> 7));
    QVariantMap map{{QStringLiteral("kept"), 1}};
    const int status = readRequestBody(connection, map);
    if (status != 200 && status != 400)
        fail("an unexpected body status");
    if (status == 400 && map != QVariantMap{{QStringLiteral("kept"), 1}})
        fail("a refused body changed the map");
    if (connection.bodyOffset > connection.body.size())
        fail("read past the body");
}

NamedInput body(const char *name, char type, const QByteArray &bytes)
{
    QByteArray input;
    input.append(type).append(char(7)).append(bytes);
    return {QString::fromLatin1(name), input};
}

std::vector<NamedInput> requestBodySeeds()
{
    return {
        body("json", 0, R"({"data":{"gamma":2.2,"limit":10}})"),
        body("form", 1, "a=1&a=2&b=x+y%21"),
        body("multipart", 2, "--XyZ\r\nContent-Disposition: form-data; name=\"gamma\"\r\n\r\n2.2\r\n--XyZ--\r\n"),
        body("text", 3, "plain text"),
    };
}

std::vector<NamedInput> requestBodyRegressions()
{
    return {
        body("repeated-key", 0, R"({"a":1,"\u0061":2})"),
        // One byte announced beyond the body.
        {QStringLiteral("short-body"), QByteArray("\x00\x87{\"data\":5}", 12)},
        body("deep-nesting", 0, "{\"data\":" + thousandDeepJson() + "}"),
    };
}

// ---- http-handler: a request as lines: the method byte (even GET, odd PUT), then the local URI,
// the query, header lines "Name: value" up to an empty line, and the body. Every request is
// answered with one write that holds a whole reply.

void runHandler(const uint8_t *data, size_t size)
{
    static RemoteIoController controller({RemoteApi::ServerKind::Web}, {});
    static WebServer server(controller);
    static HttpHandler handler(server);
    remote_test::installTestRegistry();
    if (size < 1)
        return;
    const QByteArray text = bytesOf(data + 1, size - 1);
    http_test::FakeHttpConnection connection;
    const QList<QByteArray> lines = text.split('\n');
    connection.uri = "/api/" + lines.value(0);
    connection.query = lines.value(1);
    int line = 2;
    for (; line < lines.size() && !lines[line].isEmpty(); ++line) {
        const int colon = lines[line].indexOf(':');
        if (colon > 0)
            connection.headers[lines[line].left(colon)] = lines[line].mid(colon + 1).trimmed();
    }
    connection.body = lines.mid(line + 1).join('\n');
    connection.chunkBytes = 1 + data[0] % 16;
    if (data[0] % 2 == 0)
        handler.handleGet(connection);
    else
        handler.handlePut(connection);
    if (connection.writes.size() != 1)
        fail("a request not answered with one write");
    const QByteArray reply = connection.writes.front();
    const int headerEnd = reply.indexOf("\r\n\r\n");
    const int lengthAt = reply.indexOf("Content-Length: ");
    if (!reply.startsWith("HTTP/1.1 ") || headerEnd < 0 || lengthAt < 0 || lengthAt > headerEnd)
        fail("a reply without its status line or length");
    const int length = reply.mid(lengthAt + 16, headerEnd - lengthAt - 16).toInt();
    if (reply.size() != headerEnd + 4 + length + 2 || !reply.endsWith("\r\n"))
        fail("a reply whose length is not its body's");
}

std::vector<NamedInput> handlerSeeds()
{
    const auto request = [](const char *name, char method, const QByteArray &text) {
        return NamedInput{QString::fromLatin1(name), QByteArray(1, method) + text};
    };
    return {
        request("get", 0, "Output/Network/Bit-Depth/\n\n"),
        request("get-set", 0, "output/network/bit-depth\nset=9\n\n"),
        request("group-set", 0, "output/global-colour\nset&gamma=2.5&limit=9\n\n"),
        request("cross-site", 0, "output/network/bit-depth\nset=9\nOrigin: http://evil.example\nHost: unit\n\n"),
        request("help", 0, "output\nlist&help\n\n"),
        request("put", 1,
                "output/network/bit-depth\n\nContent-Type: application/json\nContent-Length: 11\n\n"
                "{\"data\": 9}"),
        request("put-group", 1,
                "output/global-colour\n\nContent-Type: application/json\nContent-Length: 25\n\n"
                "{\"data\": {\"gamma\": 2.5}}"),
        request("put-form", 1,
                "output/network/bit-depth\n\nContent-Type: application/x-www-form-urlencoded\n"
                "Content-Length: 6\n\ndata=9"),
        request("put-cross-site", 1,
                "output/network/bit-depth\n\nContent-Type: application/json\nContent-Length: 11\n"
                "Sec-Fetch-Site: cross-site\n\n{\"data\": 9}"),
        request("subscribe", 1,
                "output/network/bit-depth\n\nContent-Type: application/json\nContent-Length: 17\n\n"
                "{\"subscribe\": true}"),
    };
}

std::vector<NamedInput> handlerRegressions()
{
    return {
        {QStringLiteral("huge-length"), QByteArray("\x01output/network/bit-depth\n\nContent-Length: 2147483648\n\n{}")},
        {QStringLiteral("repeated-data"),
         QByteArray("\x01output/network/bit-depth\n\nContent-Type: application/json\nContent-Length: 20\n\n"
                    "{\"data\":1,\"data\":2}")},
        {QStringLiteral("deep-nesting"),
         QByteArray("\x01output/network/bit-depth\n\nContent-Type: application/json\nContent-Length: 2009\n\n") +
             "{\"data\":" + thousandDeepJson() + "}"},
    };
}

// ---- http-front-end: the bytes of a request as far as they arrived, read by the front end's
// one reading whole and in two pieces (the first byte picks where they part): both read alike; a
// head read whole goes on as a head that reads back the same to the front end and to Boost.Beast;
// and the peer line the handler reads.

bool sameReading(const RequestHead &a, const RequestHead &b)
{
    return a.refusal == b.refusal && a.end == b.end && a.method == b.method && a.target == b.target &&
        a.bodyBytes == b.bodyBytes && a.expectsContinue == b.expectsContinue && a.fields == b.fields;
}

void runFrontEnd(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    const QByteArray bytes = bytesOf(data + 1, size - 1);
    const RequestHead whole = readRequestHead(bytes);
    RequestHeadReader reader;
    const int part = data[0] * int(bytes.size()) / 256;
    reader.read(bytes.left(part));
    if (!sameReading(reader.read(bytes), whole))
        fail("a head read in two pieces reads otherwise");
    if (whole.refusal != 0 && whole.refusal != 400 && whole.refusal != 413 && whole.refusal != 431)
        fail("a refusal of another status");
    if (whole.refusal != 0 && whole.end != 0)
        fail("a refused head with an end");
    if (whole.end > RequestHead::MaxHeadBytes ||
        (whole.whole() && (whole.bodyBytes < 0 || whole.bodyBytes > MaxRequestBodyBytes)))
        fail("a head or a body past its limit");
    if (whole.whole()) {
        const QByteArray head = bytes.left(whole.end);
        if (head.contains('\0') || head.count('\n') != head.count("\r\n") || head.count('\r') != head.count("\r\n"))
            fail("a head read with a line end other than CR LF");
        const QByteArray forwarded = forwardedHead(whole, "X-Corvane-Peer: t0k 192.0.2.7 42");
        const RequestHead again = readRequestHead(forwarded);
        if (!again.whole() || again.end != forwarded.size() || again.method != whole.method ||
            again.target != whole.target || again.bodyBytes != whole.bodyBytes || again.fields != whole.fields)
            fail("the head that goes on reads otherwise");
        const server_test::BeastReading beast = server_test::beastRead<true>(forwarded);
        if (!beast.ok || beast.method != whole.method || beast.target != whole.target ||
            beast.contentLength != whole.bodyBytes || beast.chunked || !beast.keepAlive)
            fail("the head that goes on reads otherwise to another strict reader");
    }
    const QByteArray text = bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
    const HttpFrontEnd::Peer peer = HttpFrontEnd::peerOf(text.constData(), "t0k");
    if (!peer.address.isEmpty() && !text.trimmed().startsWith("t0k "))
        fail("a peer line believed without the token");
    const HttpFrontEnd::Peer written{QByteArray("192.0.2.7"), 42};
    const QByteArray line = HttpFrontEnd::peerHeader("t0k", written);
    const HttpFrontEnd::Peer read = HttpFrontEnd::peerOf(line.mid(line.indexOf(':') + 2).constData(), "t0k");
    if (read.address != written.address || read.connection != written.connection)
        fail("a peer line does not read back");
}

// Inputs a run found.
std::vector<NamedInput> frontEndRegressions()
{
    return {
        // A length of leading zeros near the body limit, which the other reader's own limit refused.
        {QStringLiteral("zeros-before-a-length"),
         QByteArray("\x40PUT /pi HTTP/1.1\r\nContent-LengtH:000000008000000\r\n\r\n\":")},
    };
}

std::vector<NamedInput> frontEndSeeds()
{
    return {
        {QStringLiteral("get"), QByteArray("\x80GET /api/output HTTP/1.1\r\nHost: unit\r\n\r\n")},
        {QStringLiteral("put-waiting"),
         QByteArray("\x40PUT /api/output HTTP/1.1\r\nContent-Length: 20\r\n\r\n{\"data\":")},
        {QStringLiteral("chunked"),
         QByteArray("\xc0PUT /api/output HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n")},
        {QStringLiteral("peer"), QByteArray("\x10t0k 10.0.0.1 7")},
        {QStringLiteral("duplicate-length"),
         QByteArray("\xc0PUT /api/output HTTP/1.1\r\nContent-Length: 12\r\nContent-Length: 0\r\n\r\n{\"data\": 9}")},
        {QStringLiteral("spaced-length"),
         QByteArray("\xc0PUT /api/output HTTP/1.1\r\nContent-Length : 12\r\n\r\n{\"data\": 9}")},
        {QStringLiteral("bare-cr"),
         QByteArray("\x20GET /api/x HTTP/1.1\rConnection: keep-alive\r\nHost: unit\r\n\r\n")},
        {QStringLiteral("forwarded-fields"),
         QByteArray("\x90PUT /api/x?a=b HTTP/1.0\r\nhost: u\r\nAuthorization: Basic eDp5\r\nOrigin: http://u\r\n"
                    "Content-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n{}")},
    };
}

// ---- http-pairing: the byte streams of several clients at once, through the front end, to an
// embedded server configured as the web server configures it, whose handler echoes each request's
// query (which carries the request's id: only the header lines the handler reads pass the front
// end). A reply that names an id its connection did not send reached the wrong client.
//
// The input is a list of records, each for one of eight clients (the low three bits of its first
// byte) on the client's connection, which the client's first record opens; bits 3-4 tell its kind:
//   0  a GET with a new id, waiting the second byte % 16 ms in the handler;
//   1  a PUT with a new id and a body of the second byte % 64 bytes, which the handler reads
//      when bit 6 of that byte is set;
//   2  raw bytes, as many as the next two bytes tell (little-endian, at most 4095), from the
//      input;
//   3  the end of the client's connection: its next record opens a new one.
// Every record's bytes go at once; then each connection reads for a while (bounded) what comes.

// Answers a GET or PUT of "/api/" with its query, after reading its body if the query holds
// "read" and waiting "ms=<n>" milliseconds (at most 15); other methods are the embedded
// server's, as in the web server.
class EchoHandler : public CivetHandler
{
public:
    using CivetHandler::handleGet;
    using CivetHandler::handlePut;

    bool handleGet(CivetServer *, mg_connection *connection) override { return echo(connection); }
    bool handlePut(CivetServer *, mg_connection *connection) override { return echo(connection); }

private:
    static bool echo(mg_connection *connection)
    {
        const mg_request_info *info = mg_get_request_info(connection);
        const QByteArray query(info->query_string ? info->query_string : "");
        for (const QByteArray &item : query.split('&')) {
            if (item == "read") {
                char buffer[4096];
                while (mg_read(connection, buffer, sizeof buffer) > 0) { }
            } else if (item.startsWith("ms=")) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(item.mid(3).toInt(), 15)));
            }
        }
        const QByteArray reply = HttpResponse(httpStatusText(200), "echo " + query, "text/plain").bytes();
        mg_write(connection, reply.constData(), size_t(reply.size()));
        return true;
    }
};

// The embedded server with the web server's options (a short request time-out, so that a
// request left unfinished by one input holds its worker only briefly) behind a front end, both
// started once per process and never stopped.
struct Pairing
{
    EchoHandler handler;
    std::unique_ptr<CivetServer> server;
    HttpFrontEnd frontEnd;
    quint16 port = 0;

    Pairing()
    {
        const std::vector<std::string> options = WebServer::embeddedServerOptions(1000);
        try {
            server = std::make_unique<CivetServer>(options);
        } catch (const CivetException &) {
            fail("the embedded server did not start");
        }
        server->addHandler("/api/", &handler);
        HttpFrontEnd::Options frontEndOptions;
        frontEndOptions.bindAddress = "127.0.0.1";
        frontEndOptions.port = 0;
        frontEndOptions.backendPort = quint16(server->getListeningPorts().front());
        frontEndOptions.peerToken = "fuzz";
        frontEndOptions.requestTimeoutMs = 1000;
        if (!frontEnd.start(frontEndOptions))
            fail("the front end did not start");
        port = frontEnd.port();
    }
};

Pairing &pairing()
{
    static Pairing *const started = new Pairing;
    return *started;
}

// The ids ("id=" and the digits after it) that the bytes name.
std::set<QByteArray> idsIn(const QByteArray &bytes)
{
    std::set<QByteArray> ids;
    for (int at = bytes.indexOf("id="); at >= 0; at = bytes.indexOf("id=", at + 3)) {
        int end = at + 3;
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9')
            ++end;
        if (end > at + 3)
            ids.insert(bytes.mid(at + 3, end - at - 3));
    }
    return ids;
}

struct PairedClient
{
    int fd = -1;
    QByteArray sent;
    QByteArray received;
    bool ended = false;
};

int connectToFrontEnd(quint16 port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads what has come, without waiting; true when something did or the connection ended.
bool readSoFar(PairedClient &client)
{
    bool moved = false;
    char buffer[16384];
    while (!client.ended) {
        const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            client.received.append(buffer, int(got));
        } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            client.ended = true;
        } else {
            break;
        }
        moved = true;
    }
    return moved;
}

void runPairing(const uint8_t *data, size_t size)
{
    constexpr int Clients = 8;
    constexpr size_t MostConnections = 64;
    constexpr int IdleMs = 200;
    constexpr int MostWaitMs = 1000;
    // Ids are new across the whole process: a reply left over from an earlier input names none
    // of this one's.
    static quint64 nextId = 1000000;
    const Pairing &paired = pairing();
    std::vector<PairedClient> connections;
    connections.reserve(MostConnections);
    int current[Clients];
    std::fill(std::begin(current), std::end(current), -1);
    size_t at = 0;
    while (at < size && connections.size() < MostConnections) {
        const uint8_t first = data[at++];
        const int client = first & 7;
        const int kind = (first >> 3) & 3;
        if (kind == 3) {
            current[client] = -1;
            continue;
        }
        QByteArray bytes;
        if (kind == 2) {
            if (at + 2 > size)
                break;
            const size_t length = std::min<size_t>((data[at] | data[at + 1] << 8) & 0xfff, size - at - 2);
            bytes = bytesOf(data + at + 2, length);
            at += 2 + length;
        } else {
            const uint8_t second = at < size ? data[at++] : 0;
            const QByteArray id = QByteArray::number(nextId++);
            if (kind == 0) {
                bytes = "GET /api/echo?id=" + id + "&ms=" + QByteArray::number(second % 16) +
                    " HTTP/1.1\r\nHost: unit\r\n\r\n";
            } else {
                const int bodyBytes = second % 64;
                bytes = "PUT /api/echo?id=" + id + ((second & 64) ? "&read" : "") +
                    " HTTP/1.1\r\nHost: unit\r\nContent-Length: " + QByteArray::number(bodyBytes) + "\r\n\r\n" +
                    QByteArray(bodyBytes, 'b');
            }
        }
        if (current[client] < 0) {
            PairedClient opened;
            opened.fd = connectToFrontEnd(paired.port);
            if (opened.fd < 0)
                continue;
            current[client] = int(connections.size());
            connections.push_back(opened);
        }
        PairedClient &connection = connections[size_t(current[client])];
        // A connection the front end ended takes no more; what it did not take was still sent.
        connection.sent += bytes;
        (void)!::send(connection.fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        readSoFar(connection);
    }

    const auto begun = std::chrono::steady_clock::now();
    auto lastMoved = begun;
    std::vector<pollfd> polled;
    while (true) {
        polled.clear();
        for (const PairedClient &connection : connections)
            if (!connection.ended)
                polled.push_back({connection.fd, POLLIN, 0});
        const auto now = std::chrono::steady_clock::now();
        if (polled.empty() || now - begun > std::chrono::milliseconds(MostWaitMs) ||
            now - lastMoved > std::chrono::milliseconds(IdleMs))
            break;
        if (::poll(polled.data(), nfds_t(polled.size()), 20) <= 0)
            continue;
        for (PairedClient &connection : connections)
            if (readSoFar(connection))
                lastMoved = std::chrono::steady_clock::now();
    }

    for (const PairedClient &connection : connections) {
        const std::set<QByteArray> asked = idsIn(connection.sent);
        for (const QByteArray &id : idsIn(connection.received))
            if (!asked.count(id)) {
                std::fprintf(stderr, "id %s in: %s\n", id.constData(), connection.received.left(600).constData());
                fail("a reply reached a client that did not send its request");
            }
    }
    for (const PairedClient &connection : connections)
        ::close(connection.fd);
}

// The records of an input.
QByteArray getRecord(int client, int waitMs = 0)
{
    return QByteArray(1, char(client)) + char(waitMs);
}

QByteArray putRecord(int client, int bodyBytes, bool read)
{
    return QByteArray(1, char(client | 1 << 3)) + char(bodyBytes | (read ? 64 : 0));
}

QByteArray rawRecord(int client, const QByteArray &bytes)
{
    return QByteArray(1, char(client | 2 << 3)) + char(bytes.size() & 0xff) + char(bytes.size() >> 8) + bytes;
}

QByteArray endRecord(int client)
{
    return QByteArray(1, char(client | 3 << 3));
}

std::vector<NamedInput> pairingSeeds()
{
    QByteArray everyClient;
    for (int client = 0; client < 8; ++client)
        everyClient += getRecord(client, client) + putRecord(client, 11 * client % 64, client % 2) + endRecord(client);
    QByteArray reopened;
    for (int i = 0; i < 12; ++i)
        reopened += getRecord(i % 3, 5) + endRecord(i % 3);
    return {
        {QStringLiteral("every-client"), everyClient},
        {QStringLiteral("reopened"), reopened},
        {QStringLiteral("pipelined"),
         rawRecord(0, "GET /api/echo?id=1 HTTP/1.1\r\nHost: unit\r\n\r\nGET /api/echo?id=2 HTTP/1.1\r\n\r\n") +
             getRecord(1)},
        {QStringLiteral("pieces"),
         rawRecord(0, "PUT /api/echo?id=3&read HTTP/1.1\r\nContent-") + getRecord(1) +
             rawRecord(0, "Length: 4\r\n\r\nab") + getRecord(2) + rawRecord(0, "cd")},
        {QStringLiteral("bare-cr"),
         rawRecord(0, "GET /api/echo?id=4 HTTP/1.1\rConnection: keep-alive\r\nHost: unit\r\n\r\n") + getRecord(1) +
             rawRecord(0, "GET /api/echo?id=5 HTTP/1.1\r\n\r\n")},
        {QStringLiteral("lf-cr-lf"), rawRecord(0, "HEAD /api/echo?id=6 HTTP/1.1\nHost: unit\n\r\n") + getRecord(1)},
        {QStringLiteral("empty-lines-first"),
         rawRecord(0, "\r\n\r\nGET /api/echo?id=7 HTTP/1.1\r\n\r\n") + getRecord(1)},
    };
}

std::vector<NamedInput> pairingRegressions()
{
    // Requests that hold every kept connection for a while, a GET whose length follows more
    // header lines than the embedded server reads and whose body is a request, then requests
    // that queue behind it.
    QByteArray filler;
    for (int i = 0; i < 70; ++i)
        filler += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray::number(i) + "\r\n";
    const QByteArray smuggled = "GET /api/echo?id=77 HTTP/1.1\r\nHost: unit\r\n\r\n";
    QByteArray input;
    for (int i = 0; i < 8; ++i)
        input += getRecord(1 + i % 7, 15) + endRecord(1 + i % 7);
    input += rawRecord(0,
                       "GET /api/echo?id=76 HTTP/1.1\r\nHost: unit\r\n" + filler +
                           "Content-Length: " + QByteArray::number(smuggled.size()) + "\r\n\r\n" + smuggled);
    for (int i = 0; i < 24; ++i)
        input += getRecord(1 + i % 7, 2) + endRecord(1 + i % 7);
    return {{QStringLiteral("header-lines-past-the-embedded-servers"), input}};
}
} // namespace

std::vector<Target> httpTargets()
{
    return {
        {"http-front-end", runFrontEnd, frontEndSeeds, frontEndRegressions},
        {"http-query-items", runQueryItems, queryItemsSeeds, nullptr},
        {"http-request-body", runRequestBody, requestBodySeeds, requestBodyRegressions},
        {"http-handler", runHandler, handlerSeeds, handlerRegressions},
        {"http-pairing", runPairing, pairingSeeds, pairingRegressions},
    };
}

} // namespace fuzz
