// Targets of the web server's request readers: a query string, a request body of each content
// type (the first input byte picks it), read from an in-memory connection that hands the body out
// in pieces, and whole GET and PUT requests through the handler over the recording registry of
// the controller's tests.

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

} // namespace

std::vector<Target> httpTargets()
{
    return {
        {"http-front-end", runFrontEnd, frontEndSeeds, frontEndRegressions},
        {"http-query-items", runQueryItems, queryItemsSeeds, nullptr},
        {"http-request-body", runRequestBody, requestBodySeeds, requestBodyRegressions},
        {"http-handler", runHandler, handlerSeeds, handlerRegressions},
    };
}

} // namespace fuzz
