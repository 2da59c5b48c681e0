// The one reading of a request's head: the heads read, the ones refused (400, 413, 431) and when
// a refusal is told, the head read the same whether it comes at once or a byte at a time, and the
// head that goes on, written anew from the reading.

#include "BeastReading.h"

#include "servers/HttpHelpers.h"
#include "servers/HttpRequestHead.h"

#include <gtest/gtest.h>

namespace {

// A head of headers (lines ending CR LF) after "PUT /api/x HTTP/1.1".
QByteArray put(const QByteArray &headers)
{
    // The last CR LF is the empty line that ends the head. With it a case is complete, so it is
    // refused for what its headers say and does not merely count as still arriving.
    return "PUT /api/x HTTP/1.1\r\n" + headers + "\r\n";
}

QByteArray manyLines(int count)
{
    // The names are numbered so that they all differ, and a refusal can come only from the number
    // of lines and not from a repeated field.
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "X-" + QByteArray::number(i) + ": y\r\n";
    return lines;
}

// There are three outcomes: a head read whole has refusal 0 and an end, a refused one has its
// status and an end of 0, and one still arriving has 0 for both. Refusal 0 alone therefore does
// not mean that the head is complete.
struct Case
{
    const char *name;
    QByteArray bytes;
    int refusal;
    // Where the head ends when read (0: still arriving or refused; -1: after all the bytes).
    int end;
    qint64 bodyBytes;
};

void expectRead(const Case &c, const RequestHead &head)
{
    // The three values are checked together, since a refused or unfinished head must not report an
    // end or a body length either.
    EXPECT_EQ(head.refusal, c.refusal);
    EXPECT_EQ(head.end, c.end < 0 ? c.bytes.size() : c.end);
    EXPECT_EQ(head.bodyBytes, c.bodyBytes);
}

TEST(HttpRequestHead, HeadsAreReadStrictlyOrRefused)
{
    const QByteArray get = "GET /api/x HTTP/1.1\r\nHost: unit\r\n\r\n";
    // The size is needed to keep the bytes behind the NUL: 21 for the request line, 11 for "Host:
    // un", the NUL and "it", and 4 for the two line ends.
    const QByteArray nul("PUT /api/x HTTP/1.1\r\nHost: un\0it\r\n\r\n", 36);
    // Bytes above 127 pass in a value but not in the target. Empty lines before the request line
    // are skipped, yet count towards the end. A field that is forwarded may come once only,
    // whatever its case, so Host and host together are 400. The line limit comes before the
    // meaning of a line: a length behind 70 other lines is never used and the answer is 431. The
    // byte limit needs no line end, as the unfinished request line of MaxHeadBytes letters shows.
    const Case cases[] = {
        {"a GET", get, 0, -1, 0},
        {"a body's length", put("Content-Length: 12\r\n"), 0, -1, 12},
        {"blanks around the value", put("Content-Length: \t12 \r\n"), 0, -1, 12},
        {"no blank after the colon", put("Content-Length:12\r\n"), 0, -1, 12},
        {"the name in any case", put("content-LENGTH: 3\r\n"), 0, -1, 3},
        {"the length's limit", put("Content-Length: 8388608\r\n"), 0, -1, MaxRequestBodyBytes},
        {"HTTP/1.0", "GET /a HTTP/1.0\r\n\r\n", 0, -1, 0},
        {"a query and visible characters", "GET /a/b?c=d&e=%20~!$ HTTP/1.1\r\n\r\n", 0, -1, 0},
        {"empty lines before the request line", "\r\n\r\n" + get, 0, -1, 0},
        {"bytes above 127 in a value", put("User-Agent: \xc3\xa9t\xc3\xa9\r\n"), 0, -1, 0},
        {"as many header lines as there may be", put(manyLines(RequestHead::MaxHeaderLines)), 0, -1, 0},
        {"a head still arriving", "GET /api/x HTTP/1.1\r\nHost: un", 0, 0, 0},
        {"a CR whose LF is still to come", "GET /api/x HTTP/1.1\r", 0, 0, 0},

        {"one header line too many", put(manyLines(RequestHead::MaxHeaderLines + 1)), 431, 0, 0},
        {"70 header lines before a length", put(manyLines(70) + "Content-Length: 5\r\n"), 431, 0, 0},
        {"a head past its limit", "GET /" + QByteArray(RequestHead::MaxHeadBytes, 'a'), 431, 0, 0},
        {"a whole head past its limit", "GET /" + QByteArray(RequestHead::MaxHeadBytes, 'a') + " HTTP/1.1\r\n\r\n", 431,
         0, 0},
        {"past the length's limit", put("Content-Length: 8388609\r\n"), 413, 0, 0},
        {"far past the length's limit", put("Content-Length: 99999999999999999999999999\r\n"), 413, 0, 0},

        {"a bare LF ending a line", "GET /api/x HTTP/1.1\nHost: unit\r\n\r\n", 400, 0, 0},
        {"bare LFs only", "GET /api/x HTTP/1.1\nHost: unit\n\n", 400, 0, 0},
        {"a head ending LF CR LF", "HEAD /api/x HTTP/1.1\nHost: unit\n\r\n", 400, 0, 0},
        {"a bare CR in the request line",
         "GET /api/system/uptime HTTP/1.1\rConnection: keep-alive\r\nHost: unit\r\n\r\n", 400, 0, 0},
        {"a bare CR hiding a length", "PUT /api/x HTTP/1.1\rContent-Length: 1000000000\r\n\r\n", 400, 0, 0},
        {"a bare CR hiding chunks", "PUT /api/x HTTP/1.1\rTransfer-Encoding: chunked\r\n\r\n", 400, 0, 0},
        {"a bare CR inside a header line", put("Host: unit\rContent-Length: 12\r\n"), 400, 0, 0},
        {"a NUL", nul, 400, 0, 0},
        {"a folded line", put("Host: unit\r\n Content-Length: 12\r\n"), 400, 0, 0},
        {"a blank before the first header", put(" Host: unit\r\n"), 400, 0, 0},
        {"a tab before a header", put("\tHost: unit\r\n"), 400, 0, 0},
        {"a blank before the colon", put("Content-Length : 12\r\n"), 400, 0, 0},
        {"a blank inside a name", put("Content Length: 12\r\n"), 400, 0, 0},
        {"a line without a colon", put("Content-Length 12\r\n"), 400, 0, 0},
        {"a line that starts with a colon", put(": 12\r\n"), 400, 0, 0},
        {"a control character in a value", put("Host: a\x01z\r\n"), 400, 0, 0},
        {"a DEL in a value", put("Host: a\x7fz\r\n"), 400, 0, 0},
        {"two lengths alike", put("Content-Length: 12\r\nContent-Length: 12\r\n"), 400, 0, 0},
        {"two lengths unlike", put("Content-Length: 12\r\nContent-Length: 0\r\n"), 400, 0, 0},
        {"a sign", put("Content-Length: +12\r\n"), 400, 0, 0},
        {"a negative length", put("Content-Length: -1\r\n"), 400, 0, 0},
        {"a list of lengths", put("Content-Length: 12, 12\r\n"), 400, 0, 0},
        {"an empty length", put("Content-Length:\r\n"), 400, 0, 0},
        {"a body in chunks", put("Transfer-Encoding: chunked\r\n"), 400, 0, 0},
        {"chunks and a length", put("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n"), 400, 0, 0},
        {"a forwarded field twice", put("Host: a\r\nhost: b\r\n"), 400, 0, 0},
        {"authorization twice", put("Authorization: Basic a\r\nAuthorization: Basic b\r\n"), 400, 0, 0},
        {"a target of absolute form", "GET http://unit/api/x HTTP/1.1\r\n\r\n", 400, 0, 0},
        {"a target of asterisk form", "OPTIONS * HTTP/1.1\r\n\r\n", 400, 0, 0},
        {"CONNECT", "CONNECT unit:80 HTTP/1.1\r\n\r\n", 400, 0, 0},
        {"no target", "GET HTTP/1.1\r\n\r\n", 400, 0, 0},
        {"two blanks", "GET  /a HTTP/1.1\r\n\r\n", 400, 0, 0},
        {"a blank in the target", "GET /a b HTTP/1.1\r\n\r\n", 400, 0, 0},
        {"a byte above 127 in the target", "GET /\xc3\xa9 HTTP/1.1\r\n\r\n", 400, 0, 0},
        {"a blank after the version", "GET /a HTTP/1.1 \r\n\r\n", 400, 0, 0},
        {"another version", "GET /a HTTP/2.0\r\n\r\n", 400, 0, 0},
        {"HTTP/0.9", "GET /a\r\n\r\n", 400, 0, 0},
        {"a method that is no token", "G(T /a HTTP/1.1\r\n\r\n", 400, 0, 0},
        {"a blank before the method", " GET /a HTTP/1.1\r\n\r\n", 400, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectRead(c, readRequestHead(c.bytes));
        // A byte at a time the reading is the same.
        RequestHeadReader reader;
        // Only the last result is compared, so a refusal found early has to last while more bytes
        // come: the case of a bare LF is decided at byte 20 and must still be 400 at the end.
        RequestHead head;
        // The reader is given everything received so far on each call, not just the new byte. Each
        // head with CR LF passes through prefixes that end in a CR, which is why such a prefix has
        // to count as still arriving and not as a bare CR.
        for (int i = 1; i <= c.bytes.size(); ++i)
            head = reader.read(c.bytes.left(i));
        expectRead(c, head);
    }
}

TEST(HttpRequestHead, ARefusalIsToldOnceItsLineHasArrived)
{
    // None of these heads has its closing empty line, so the refusal cannot wait for the end of
    // the head. A NUL is refused even before its line ends. A bare CR needs one byte more, here
    // the X, because until then an LF could follow.
    const struct
    {
        const char *name;
        QByteArray bytes;
        int refusal;
    } cases[] = {
        {"a bare LF", "GET /a HTTP/1.1\n", 400},
        {"a bare CR", "GET /a HTTP/1.1\rX", 400},
        {"a NUL", QByteArray("GET /a\0", 7), 400},
        {"a folded line", "GET /a HTTP/1.1\r\nA: b\r\n c", 400},
        {"a second length", "PUT /a HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n", 400},
        {"chunks", "PUT /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n", 400},
        {"a bad request line", "GET /a HTTP/1.2\r\n", 400},
        {"the 65th header line", "GET /a HTTP/1.1\r\n" + manyLines(RequestHead::MaxHeaderLines + 1), 431},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readRequestHead(c.bytes).refusal, c.refusal) << c.name;
}

TEST(HttpRequestHead, WhatFollowsTheHeadIsNotRead)
{
    const QByteArray head = "PUT /x HTTP/1.1\r\nContent-Length: 2\r\n\r\n";
    // Inside a head, the blank before the colon and the bare LF would each be 400. The end is the
    // offset where the body starts: 17 bytes of request line, 19 of Content-Length and 2 of empty
    // line make 38.
    const RequestHead read = readRequestHead(head + "Content-Length : 9\r\n\n\0");
    EXPECT_EQ(read.refusal, 0);
    EXPECT_EQ(read.end, head.size());
    EXPECT_EQ(read.bodyBytes, 2);
    // Once whole, more bytes change nothing.
    RequestHeadReader reader;
    // The first call already has the whole head, and the reader must keep that result when the
    // buffer grows by bytes that no head may contain.
    EXPECT_EQ(reader.read(head).end, head.size());
    EXPECT_EQ(reader.read(head + "\n\n\r").refusal, 0);
}

TEST(HttpRequestHead, TheHeadThatGoesOnIsWrittenAnew)
{
    // The line is passed without its line end, which forwardedHead adds.
    const QByteArray peer = "X-Corvane-Peer: t 192.0.2.1 7";
    // The new head has a fixed start: the request line as HTTP/1.1, a Content-Length even when the
    // client sent none, the peer line and keep-alive. After these come only known fields, with
    // their values trimmed. A peer line sent by the client is dropped, so the one behind it sees a
    // single peer line, the front end's own. Cookie, TE, Upgrade and Expect are dropped as well.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QByteArray forwarded;
    } cases[] = {
        {"a GET", "GET /api/a HTTP/1.1\r\nHost: unit\r\n\r\n",
         "GET /api/a HTTP/1.1\r\nContent-Length: 0\r\n" + peer + "\r\nConnection: keep-alive\r\nHost: unit\r\n\r\n"},
        {"HTTP/1.0 goes on as 1.1, without the client's connection lines",
         "GET /api/a?b=c HTTP/1.0\r\nConnection: close\r\nKeep-Alive: 5\r\nProxy-Connection: x\r\n\r\n",
         "GET /api/a?b=c HTTP/1.1\r\nContent-Length: 0\r\n" + peer + "\r\nConnection: keep-alive\r\n\r\n"},
        {"only the fields the handler reads, in their own spelling",
         "PUT /a HTTP/1.1\r\nhost:  unit \r\nX-Corvane-Peer: t 192.0.2.9 1\r\nTE: trailers\r\nUpgrade: x\r\n"
         "Expect: 100-continue\r\nCONTENT-TYPE: application/json\r\nContent-Length: 11\r\nReferer: http://unit/\r\n"
         "origin: http://unit\r\nSec-Fetch-Site: same-origin\r\nAuthorization: Basic eDp5\r\nCookie: a=b\r\n\r\n",
         "PUT /a HTTP/1.1\r\nContent-Length: 11\r\n" + peer +
             "\r\nConnection: keep-alive\r\nHost: unit\r\nContent-Type: application/json\r\nReferer: http://unit/\r\n"
             "Origin: http://unit\r\nSec-Fetch-Site: same-origin\r\nAuthorization: Basic eDp5\r\n\r\n"},
        {"HEAD and other methods alike", "HEAD /api/a HTTP/1.1\r\n\r\n",
         "HEAD /api/a HTTP/1.1\r\nContent-Length: 0\r\n" + peer + "\r\nConnection: keep-alive\r\n\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RequestHead head = readRequestHead(c.bytes);
        // Only a head read to its end is written anew; a refused or unfinished one would have no
        // request line and length to rely on.
        ASSERT_TRUE(head.whole());
        const QByteArray forwarded = forwardedHead(head, peer);
        EXPECT_EQ(forwarded, c.forwarded);
        // Another strict reader reads it as the front end does.
        const server_test::BeastReading beast = server_test::beastRead<true>(forwarded);
        ASSERT_TRUE(beast.ok);
        // The comparison is with the reading of the client's bytes, not with the expected text:
        // both readers must agree on the method, the target and above all the length, which
        // decides where the next request on a kept connection begins.
        EXPECT_EQ(beast.method, head.method);
        EXPECT_EQ(beast.target, head.target);
        EXPECT_EQ(beast.contentLength, head.bodyBytes);
        // This holds for the HTTP/1.0 request with "Connection: close" too, because the client's
        // wish concerns its own connection and is not passed on.
        EXPECT_TRUE(beast.keepAlive);
    }
    // The value is compared without regard to case, and a value other than 100-continue does not
    // set the flag. As the forwarded head leaves Expect out, this flag is what remains of it.
    EXPECT_TRUE(
        readRequestHead("PUT /a HTTP/1.1\r\nExpect: 100-Continue\r\nContent-Length: 1\r\n\r\n").expectsContinue);
    EXPECT_FALSE(readRequestHead("PUT /a HTTP/1.1\r\nExpect: other\r\nContent-Length: 1\r\n\r\n").expectsContinue);
}

} // namespace
