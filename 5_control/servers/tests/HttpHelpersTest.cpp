// The HTTP helpers: replies byte for byte as they go on the wire, query strings, request bodies of
// each content type, the Content-Length cases (missing, zero, not a number, above the limit, more
// announced than sent), JSON bodies that repeat a member name, and when the front end hands an
// arriving request on.

#include "FakeHttpConnection.h"

#include "servers/HttpFrontEnd.h"
#include "servers/HttpHelpers.h"

#include "testing/Bytes.h"
#include "vortan_core/JsonNesting.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using http_test::FakeHttpConnection;
using testing_support::sameBytes;

namespace {

TEST(HttpResponse, WritesTheWholeReplyInOneWrite)
{
    struct Case
    {
        const char *name;
        HttpResponse response;
        QByteArray wire;
    };
    // Cookies go out in the order they were added, ahead of the headers, while the headers are
    // sorted by name: X-B is given before A below but is sent after it.
    HttpResponse withCookies(QByteArrayLiteral("200 OK"), QByteArrayLiteral("hi"), QByteArrayLiteral("text/plain"));
    withCookies.addCookie(QByteArrayLiteral("b=2"));
    withCookies.addCookies({QByteArrayLiteral("a=1"), originalUrlCookie(QByteArrayLiteral("/x?y"))});
    // A text body's own content type replaces the one given through the header map.
    withCookies.withHeaders({{"Content-Type", "image/png"}, {"X-B", "1"}, {"A", "2"}});
    // Content-Length counts the body alone: {"a":1} is 7 bytes, and the CR LF sent after the body
    // is not part of the 7. It is written as the last header, outside the name order, so X-B
    // stands before it. An empty body still gets that final CR LF, which is why those replies end
    // in three of them.
    const Case cases[] = {
        {"json object", HttpResponse(QByteArrayLiteral("200 OK"), QJsonObject{{QStringLiteral("a"), 1}}),
         "HTTP/1.1 200 OK\r\n"
         "Connection: close\r\n"
         "Content-Type: application/json\r\n"
         "Content-Length: 7\r\n"
         "\r\n"
         "{\"a\":1}\r\n"},
        {"json array", HttpResponse(QByteArrayLiteral("404 Not Found"), QJsonArray{1, QStringLiteral("b")}),
         "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: "
         "7\r\n\r\n[1,\"b\"]\r\n"},
        {"cookies then headers in name order", withCookies,
         "HTTP/1.1 200 OK\r\n"
         "Set-Cookie: b=2\r\n"
         "Set-Cookie: a=1\r\n"
         "Set-Cookie: original_url=/x?y; Path=/; HttpOnly\r\n"
         "A: 2\r\n"
         "Connection: close\r\n"
         "Content-Type: text/plain\r\n"
         "X-B: 1\r\n"
         "Content-Length: 2\r\n"
         "\r\n"
         "hi\r\n"},
        {"too many requests", HttpResponse::tooManyRequests(30),
         "HTTP/1.1 429 Too Many Requests\r\nConnection: close\r\nContent-Type: text/html\r\nRetry-After: "
         "30\r\nContent-Length: "
         "0\r\n\r\n\r\n"},
        {"negative retry", HttpResponse::tooManyRequests(-5),
         "HTTP/1.1 429 Too Many Requests\r\nConnection: close\r\nContent-Type: text/html\r\nRetry-After: "
         "-5\r\nContent-Length: "
         "0\r\n\r\n\r\n"},
        {"redirect", HttpResponse::redirect(QByteArrayLiteral("/login")),
         "HTTP/1.1 302 Found\r\nConnection: close\r\nContent-Type: text/html\r\nLocation: /login\r\nContent-Length: "
         "0\r\n\r\n\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpConnection connection;
        c.response.send(connection);
        // The reply must reach the connection as a single write, head and body together. The
        // assertion stops the case here because front() needs an entry in the list.
        ASSERT_EQ(connection.writes.size(), 1);
        EXPECT_PRED_FORMAT2(sameBytes, connection.writes.front(), c.wire);
    }
}

TEST(HttpResponse, WithHeadersLetsTheGivenValueWin)
{
    HttpResponse response(QByteArrayLiteral("200 OK"), QByteArray(), QByteArrayLiteral("text/html"));
    // The result of the chain is dropped and the response itself is looked at afterwards, so
    // withHeaders has to change the object it is called on. The second call replaces A and leaves
    // B from the first call alone.
    response.withHeaders({{"A", "old"}, {"B", "kept"}}).withHeaders({{"A", "new"}});
    EXPECT_PRED_FORMAT2(
        sameBytes, response.bytes(),
        QByteArray("HTTP/1.1 200 OK\r\nA: new\r\nB: kept\r\nConnection: close\r\nContent-Type: text/html\r\n"
                   "Content-Length: 0\r\n\r\n\r\n"));
}

TEST(HttpHelpers, WriteFormattedWritesOnce)
{
    FakeHttpConnection connection;
    // The format takes its arguments by position, here a number and a string, and the finished
    // text is handed over in one piece instead of one write per argument.
    writeFormatted(connection, "{} {}\r\n", 413, std::string("Payload Too Large"));
    ASSERT_EQ(connection.writes.size(), 1);
    EXPECT_EQ(connection.writes.front(), QByteArray("413 Payload Too Large\r\n"));
}

TEST(HttpHelpers, StatusTexts)
{
    const std::pair<int, const char *> cases[] = {
        {200, "200 OK"},
        {400, "400 Bad Request"},
        {401, "401 Unauthorised"},
        {403, "403 Forbidden"},
        {404, "404 Not Found"},
        {405, "405 Method Not Allowed"},
        {413, "413 Payload Too Large"},
        {429, "429 Too Many Requests"},
        {500, "500 Internal Server Error"},
        {501, "501 Not Implemented"},
        {503, "503 Service Unavailable"},
        {302, "???"},
        {0, "???"},
    };
    for (const auto &[status, text] : cases)
        EXPECT_EQ(httpStatusText(status), QByteArray(text)) << status;
}

TEST(HttpHelpers, QueryItems)
{
    struct Case
    {
        const char *query;
        QVariantMap items;
    };
    // A repeated name keeps its last value, and a name without "=" is kept with an empty one.
    // Names are decoded like values, so n%61me becomes name. A plus sign turns into a blank before
    // the percent codes are decoded: a+b%20c gives "a b c", while %2B stays a plus, which the
    // other order would turn into a blank. Decoded bytes are read as UTF-8, so %C3%A9 is one
    // letter.
    const Case cases[] = {
        {"", {}},
        {"get", {{"get", QString()}}},
        {"set=2.2&gamma=1", {{"set", QStringLiteral("2.2")}, {"gamma", QStringLiteral("1")}}},
        {"a=1&a=2", {{"a", QStringLiteral("2")}}},
        {"name=a+b%20c", {{"name", QStringLiteral("a b c")}}},
        {"plus=%2B&pct=%41%42", {{"plus", QStringLiteral("+")}, {"pct", QStringLiteral("AB")}}},
        {"n%61me=%C3%A9", {{"name", QStringLiteral("\u00e9")}}},
        {"list&help", {{"list", QString()}, {"help", QString()}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseQueryItems(QString::fromUtf8(c.query)), c.items) << c.query;
}

TEST(HttpHelpers, SplitUrlPath)
{
    // Empty pieces from leading, doubled and trailing slashes are dropped, so a path of slashes
    // alone gives an empty list and not a list of empty strings.
    EXPECT_EQ(splitUrlPath(QStringLiteral("/output//global-colour/")),
              QStringList({QStringLiteral("output"), QStringLiteral("global-colour")}));
    EXPECT_TRUE(splitUrlPath(QStringLiteral("///")).isEmpty());
}

// One request body and what readRequestBody makes of it. The map is the whole content expected
// afterwards, including the entry "kept" that the test puts in beforehand, so a case also tells
// whether its body replaced the caller's entries, added to them or left them alone.
struct BodyCase
{
    const char *name;
    const char *contentType; // null: no header
    QByteArray contentLength; // empty: no header
    QByteArray body;
    int status;
    QVariantMap map;
};

TEST(HttpHelpers, RequestBodies)
{
    // The second part holds two lines, of which just "first line" is expected in the map: a part's
    // value ends at its first line break.
    const QByteArray multipart = "--XyZ\r\n"
                                 "Content-Disposition: form-data; name=\"gamma\"\r\n"
                                 "\r\n"
                                 "2.2\r\n"
                                 "--XyZ\r\n"
                                 "Content-Disposition: form-data; name=\"two\"\r\n"
                                 "\r\n"
                                 "first line\r\n"
                                 "second line\r\n"
                                 "--XyZ--\r\n";
    // The size is given because a plain C string would end at the zero byte and lose the last 3 of
    // the 7 bytes. The form reader does stop there, so b never appears in the map.
    const QByteArray nulForm("a=1\0b=2", 7);
    // The body of a remote crash: Qt's conversion to variants recursed once per level.
    const QByteArray tooDeep = "{\"data\":" + QByteArray(1000, '[') + QByteArray(1000, ']') + "}";
    // The object and its value's lists together reach the bound exactly.
    const QByteArray atTheBound =
        "{\"data\":" + QByteArray(MaxJsonNesting - 1, '[') + QByteArray(MaxJsonNesting - 1, ']') + "}";
    // A body's fields, not its bytes, decide what it costs once parsed: a form of many short items
    // held a worker's memory at hundreds of megabytes.
    QByteArray manyItems = "data=1";
    // The count starts at 1 because the string already holds one item, which makes exactly
    // MaxRequestBodyFields items. They share one name, so the bound counts the items sent and not
    // the entries left in the map, which is one.
    for (int i = 1; i < MaxRequestBodyFields; ++i)
        manyItems += "&data=1";
    const QByteArray tooManyItems = manyItems + "&data=2";
    QByteArray manyParts;
    // The loop runs up to and including the bound, which makes one part more than allowed.
    for (int i = 0; i <= MaxRequestBodyFields; ++i)
        manyParts += "--XyZ\r\nContent-Disposition: form-data; name=\"p" + QByteArray::number(i) + "\"\r\n\r\n1\r\n";
    // Each "1" becomes "1," and a last "1" follows, so the list has one value more than the bound:
    // for a bound of 3 it would be 1,1,1,1.
    const QByteArray manyValues = "{\"data\":[" + QByteArray(MaxRequestBodyFields, '1').replace("1", "1,") + "1]}";
    // The value expected for atTheBound. The innermost list counts as one and the loop wraps it
    // MaxJsonNesting - 2 times, which makes MaxJsonNesting - 1 lists; the object around them is
    // the last level. With a bound of 4 this is [[[]]].
    QVariant deepest = QVariantList();
    for (int level = 1; level < MaxJsonNesting - 1; ++level)
        deepest = QVariantList{deepest};
    // JSON and url-encoded forms replace the map, so "kept" is gone even after a JSON body that is
    // no object; multipart, text and untyped bodies add to it. A refused body leaves the map as it
    // was. A missing, zero, negative or non-numeric length counts as no body: the status is 200
    // and nothing is read into the map. A length of 8388608 passes the size check and fails with
    // 400 because no bytes come, whereas 8388609 is 413 before that matters.
    const BodyCase cases[] = {
        {"json object", "application/json", "17", R"({"data":5,"b":[]})", 200, {{"data", 5}, {"b", QVariantList()}}},
        {"json with charset", "application/json; charset=utf-8", "10", R"({"data":5})", 200, {{"data", 5}}},
        {"json not an object", "application/json", "3", "[1]", 200, {}},
        {"json broken", "application/json", "9", R"({"data":})", 400, {{"kept", 1}}},
        {"json repeated key", "application/json", "17", R"({"a":1,"\u0061":2})", 400, {{"kept", 1}}},
        {"json nested too deep", "application/json", QByteArray::number(tooDeep.size()), tooDeep, 400, {{"kept", 1}}},
        {"json at the nesting bound",
         "application/json",
         QByteArray::number(atTheBound.size()),
         atTheBound,
         200,
         {{"data", deepest}}},
        {"form",
         "application/x-www-form-urlencoded",
         "16",
         "a=1&a=2&b=x+y%21",
         200,
         {{"a", QStringLiteral("2")}, {"b", QStringLiteral("x y!")}}},
        {"form of as many items as allowed",
         "application/x-www-form-urlencoded",
         QByteArray::number(manyItems.size()),
         manyItems,
         200,
         {{"data", QStringLiteral("1")}}},
        {"form of one item more",
         "application/x-www-form-urlencoded",
         QByteArray::number(tooManyItems.size()),
         tooManyItems,
         400,
         {{"kept", 1}}},
        {"multipart of one part more than allowed",
         "multipart/form-data; boundary=XyZ",
         QByteArray::number(manyParts.size()),
         manyParts,
         400,
         {{"kept", 1}}},
        {"json of more values than allowed",
         "application/json",
         QByteArray::number(manyValues.size()),
         manyValues,
         400,
         {{"kept", 1}}},
        {"form up to a zero byte",
         "application/x-www-form-urlencoded",
         "7",
         nulForm,
         200,
         {{"a", QStringLiteral("1")}}},
        {"multipart one line per part",
         "multipart/form-data; boundary=XyZ",
         QByteArray::number(multipart.size()),
         multipart,
         200,
         {{"kept", 1}, {"gamma", QStringLiteral("2.2")}, {"two", QStringLiteral("first line")}}},
        {"text under data", "text/plain", "5", "a=b&c", 200, {{"kept", 1}, {"data", QByteArray("a=b&c")}}},
        {"no content type", nullptr, "3", "xyz", 200, {{"kept", 1}, {"data", QByteArray("xyz")}}},
        {"case of the type counts",
         "Application/JSON",
         "10",
         R"({"data":5})",
         200,
         {{"kept", 1}, {"data", QByteArray(R"({"data":5})")}}},
        {"no length", "application/json", {}, R"({"data":5})", 200, {{"kept", 1}}},
        {"zero length", "application/json", "0", R"({"data":5})", 200, {{"kept", 1}}},
        {"length not a number", "application/json", "1O", R"({"data":5})", 200, {{"kept", 1}}},
        {"negative length", "application/json", "-10", R"({"data":5})", 200, {{"kept", 1}}},
        {"shorter than sent", "text/plain", "2", "abcdef", 200, {{"kept", 1}, {"data", QByteArray("ab")}}},
        {"longer than sent", "text/plain", "9", "abc", 400, {{"kept", 1}}},
        {"at the limit", "text/plain", "8388608", "", 400, {{"kept", 1}}},
        {"above the limit", "text/plain", "8388609", "abc", 413, {{"kept", 1}}},
        {"two gigabytes", "application/json", "2147483648", "", 413, {{"kept", 1}}},
        {"more digits than any integer", "text/plain", "99999999999999999999999999", "", 413, {{"kept", 1}}},
    };
    for (const BodyCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpConnection connection;
        // The two header names are spelled in different case on purpose of the lookup, which
        // ignores case; a null type or an empty length leaves the header out altogether, which is
        // not the same as sending it empty.
        if (c.contentType)
            connection.headers["content-type"] = c.contentType;
        if (!c.contentLength.isEmpty())
            connection.headers["Content-Length"] = c.contentLength;
        connection.body = c.body;
        connection.chunkBytes = 3; // the body arrives in pieces
        // With 3 bytes per read, a body of 17 bytes takes six reads, so the reader has to go on
        // until the announced length is reached. A read of 0 bytes before that, as when 9 are
        // announced and 3 sent, is the 400 of a body cut short.
        QVariantMap map{{"kept", 1}};
        EXPECT_EQ(readRequestBody(connection, map), c.status);
        EXPECT_EQ(map, c.map);
    }
}

TEST(HttpHelpers, ParseRequestBodyNeedsAnEntry)
{
    FakeHttpConnection empty;
    QVariantMap map;
    // The result tells whether the map has an entry and not whether the body could be read: a
    // request without a body gives false.
    EXPECT_FALSE(parseRequestBody(empty, map));
    FakeHttpConnection json;
    json.headers = {{"Content-Type", "application/json"}, {"Content-Length", "2"}};
    json.body = "{}";
    // An empty object is valid JSON but puts nothing into the map, so it gives false as well.
    EXPECT_FALSE(parseRequestBody(json, map));
    FakeHttpConnection text;
    text.headers = {{"Content-Type", "text/plain"}, {"Content-Length", "1"}};
    text.body = "x";
    // One byte of text is stored under "data", and that entry is enough for true.
    EXPECT_TRUE(parseRequestBody(text, map));
}

TEST(HttpHelpers, RefusesABodyAboveTheLimitUnread)
{
    FakeHttpConnection connection;
    connection.headers = {{"Content-Length", "2147483648"}};
    connection.body = "abc";
    QVariantMap map;
    EXPECT_EQ(readRequestBody(connection, map), 413);
    // The announced length alone decides, so not a single read may happen. 2147483648 is one more
    // than a signed 32-bit integer holds, so a length cut down to that type would slip below the
    // limit.
    EXPECT_EQ(connection.reads, 0);
}

TEST(HttpHelpers, RepeatedJsonKeys)
{
    const std::pair<const char *, bool> cases[] = {
        {R"({"a":1,"b":2})", false},
        {R"({"a":1,"a":2})", true},
        {R"({"a":1, "\u0061" :2})", true},
        {R"({"a":{"x":1},"b":{"x":2}})", false},
        {R"({"a":{"x":1,"x":2}})", true},
        {R"({"a":[{"x":1},{"x":2}]})", false},
        {R"({"a":"b","c":"a"})", false},
        {R"(["a","a"])", false},
        {R"({"a\"":1,"a":2})", false},
        {R"({"{":1,"}":2,"{":3})", true},
        {R"({"a":1}{"a":2})", false},
        {R"(}}]]{"a":1,"a":1)", false}, // not JSON: left to the reader
        {R"({"a)", false},
        {"", false},
    };
    for (const auto &[json, repeats] : cases)
        EXPECT_EQ(jsonRepeatsKey(QByteArray(json)), repeats) << json;
}

} // namespace

namespace {

TEST(HttpFrontEnd, ThePeerLineIsBelievedOnlyWithTheToken)
{
    // peerHeader gives the line without a line end, in the order token, address, connection
    // number. peerOf takes just the value after the header's name, so the two calls do not get the
    // same text.
    const QByteArray line = HttpFrontEnd::peerHeader("secret", {"192.0.2.7", 12});
    EXPECT_EQ(line, QByteArray("X-Corvane-Peer: secret 192.0.2.7 12"));
    const HttpFrontEnd::Peer read = HttpFrontEnd::peerOf("secret 192.0.2.7 12", "secret");
    EXPECT_EQ(read.address, QByteArray("192.0.2.7"));
    EXPECT_EQ(read.connection, 12u);
    // A wrong token, a missing field and a connection number that is not a number all give an
    // empty address, which is how a caller tells that the line was not believed.
    for (const char *forged : {"other 192.0.2.7 12", "192.0.2.7 12", "secret 192.0.2.7", "secret 192.0.2.7 x", ""})
        EXPECT_TRUE(HttpFrontEnd::peerOf(forged, "secret").address.isEmpty()) << forged;
    EXPECT_TRUE(HttpFrontEnd::peerOf("secret 192.0.2.7 12", "").address.isEmpty());
    // Null stands for a request that has no such header, as FakeHttpConnection's header() returns
    // it.
    EXPECT_TRUE(HttpFrontEnd::peerOf(nullptr, "secret").address.isEmpty());
}

} // namespace
