// Where a request's head says its request ends, and the heads whose end cannot be told for sure,
// which the front end answers with 400 before the embedded server could read them otherwise.

#include "servers/HttpHeadFraming.h"
#include "servers/HttpHelpers.h"

#include <gtest/gtest.h>

namespace {

// Each case's headers are put behind one fixed request line and handed to headFraming as a
// finished head. A refusal of 0 means the head can be read and bodyBytes is its length, or 0 when
// it gives none; with 400 or 413 the expected bodyBytes stays 0.
TEST(HttpHeadFraming, TheLengthIsReadOnlyWhereItCannotBeMisread)
{
    struct Case
    {
        const char *name;
        QByteArray headers;
        int refusal;
        qint64 bodyBytes;
    };
    // A number past the limit is 413, even one too long for an integer type; a length that is not
    // plain digits is 400. Repeated lengths are compared as written, not as numbers: 12 and 12
    // pass, 12 and 012 are refused. readRequestHead is stricter and refuses even two equal
    // lengths, and bare line feeds.
    const Case cases[] = {
        {"no body", "Host: unit\r\n", 0, 0},
        {"a length", "Content-Length: 12\r\n", 0, 12},
        {"a length of zero", "Content-Length: 0\r\n", 0, 0},
        {"blanks around the value", "Content-Length: \t12 \r\n", 0, 12},
        {"no blank after the colon", "Content-Length:12\r\n", 0, 12},
        {"the name in any case", "content-LENGTH: 3\r\n", 0, 3},
        {"the same length twice", "Content-Length: 12\r\nContent-Length: 12\r\n", 0, 12},
        {"bare line feeds", "Host: unit\nContent-Length: 5\n", 0, 5},
        {"a blank in another header's value", "User-Agent: a b\r\n", 0, 0},
        {"the limit", "Content-Length: 8388608\r\n", 0, MaxRequestBodyBytes},
        {"past the limit", "Content-Length: 8388609\r\n", 413, 0},
        {"far past the limit", "Content-Length: 99999999999999999999999999\r\n", 413, 0},
        {"two different lengths", "Content-Length: 12\r\nContent-Length: 0\r\n", 400, 0},
        {"one length in two spellings", "Content-Length: 12\r\nContent-Length: 012\r\n", 400, 0},
        {"a blank before the colon", "Content-Length : 12\r\n", 400, 0},
        {"a tab before the colon", "Content-Length\t: 12\r\n", 400, 0},
        {"a blank before another header's colon", "Host : unit\r\n", 400, 0},
        {"a blank inside a name", "Content Length: 12\r\n", 400, 0},
        {"a line without a colon", "Content-Length 12\r\n", 400, 0},
        {"a line that starts with a colon", ": 12\r\n", 400, 0},
        {"a folded line", "Host: unit\r\n Content-Length: 12\r\n", 400, 0},
        {"a folded length", "Content-Length: 1\r\n 2\r\n", 400, 0},
        {"a blank before the first header", " Host: unit\r\n", 400, 0},
        {"a sign", "Content-Length: +12\r\n", 400, 0},
        {"a negative length", "Content-Length: -1\r\n", 400, 0},
        {"a list of lengths", "Content-Length: 12, 12\r\n", 400, 0},
        {"an empty length", "Content-Length:\r\n", 400, 0},
        {"a body in chunks", "Transfer-Encoding: chunked\r\n", 400, 0},
        {"chunks and a length", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", 400, 0},
        {"a carriage return inside a line", "Host: unit\rContent-Length: 12\r\n", 400, 0},
        {"a NUL", QByteArray("Host: un\0it\r\n", 13), 400, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case without a CR gets bare line feeds after its request line and at its end too, so
        // that the head keeps one style throughout.
        const bool lineFeeds = !c.headers.contains('\r');
        const QByteArray head =
            lineFeeds ? "PUT /api/x HTTP/1.1\n" + c.headers + "\n" : "PUT /api/x HTTP/1.1\r\n" + c.headers + "\r\n";
        const HeadFraming framing = headFraming(head);
        EXPECT_EQ(framing.refusal, c.refusal);
        EXPECT_EQ(framing.bodyBytes, c.bodyBytes);
    }
}

TEST(HttpHeadFraming, TheRequestLineAndWhatFollowsTheHeadAreNotRead)
{
    // Read as a header, this line would have a blank inside its name, which is 400; 0 shows that
    // the request line is left out of that check.
    EXPECT_EQ(headFraming("GET /a:b HTTP/1.1\r\n\r\n").refusal, 0);
    // A body the head does not announce is not the head's.
    const HeadFraming framing = headFraming("PUT /x HTTP/1.1\r\nContent-Length: 2\r\n\r\nContent-Length : 9\r\n");
    // The line after the empty one has a blank before its colon and would be 400 inside the head,
    // so 0 shows that reading stopped at the empty line.
    EXPECT_EQ(framing.refusal, 0);
    EXPECT_EQ(framing.bodyBytes, 2);
}

} // namespace
