// Targets of the web server's request readers: a query string and a request body of each content
// type (the first input byte picks it), read from an in-memory connection that hands the body out
// in pieces.

#include "FuzzTarget.h"

#include "FakeHttpConnection.h"

#include "servers/HttpHelpers.h"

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
    };
}

} // namespace

std::vector<Target> httpTargets()
{
    return {
        {"http-query-items", runQueryItems, queryItemsSeeds, nullptr},
        {"http-request-body", runRequestBody, requestBodySeeds, requestBodyRegressions},
    };
}

} // namespace fuzz
