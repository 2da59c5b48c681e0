// Targets of the front end's kept connections to the embedded server: the bytes of a reply as it
// reads its framing.

#include "BeastReading.h"
#include "FuzzTarget.h"

#include "servers/UpstreamPool.h"

namespace fuzz {
namespace {

// ---- http-upstream: the bytes of a reply as the pool reads its head (the first byte's low bit
// says whether it answers a HEAD): a reply read by its length tells the client that it closes, and
// reads to Boost.Beast with the same length.

void runUpstream(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    const QByteArray bytes = bytesOf(data + 1, size - 1);
    const bool headOnly = data[0] & 1;
    const UpstreamPool::ReplyHead reply = UpstreamPool::replyHead(bytes, headOnly);
    if (reply.end < -1 || reply.end > bytes.size() || reply.end > UpstreamPool::MaxReplyHeadBytes)
        fail("a reply head outside the bytes read");
    if (reply.bodyBytes < -1)
        fail("a negative body length");
    if (reply.keepsConnection && reply.bodyBytes < 0)
        fail("a connection kept after a reply without a length");
    if (reply.end == 0 && (reply.bodyBytes >= 0 || !reply.clientHead.isEmpty()))
        fail("a reply read before its head arrived");
    if (reply.bodyBytes < 0)
        return;
    const QByteArray head = reply.clientHead;
    if (!head.endsWith("\r\n\r\n") || head.indexOf("\r\n\r\n") != head.size() - 4 ||
        head.toLower().count("\nconnection:") != 1 || !head.contains("\r\nConnection: close\r\n"))
        fail("a reply read by its length whose head does not tell the client that it closes");
    const server_test::BeastReading beast = server_test::beastRead<false>(bytes.left(reply.end), headOnly);
    if (!beast.ok || beast.chunked || (!headOnly && reply.bodyBytes > 0 && beast.contentLength != reply.bodyBytes))
        fail("a reply read by its length reads otherwise to another strict reader");
}

std::vector<NamedInput> upstreamSeeds()
{
    return {
        {QStringLiteral("reply"),
         QByteArray(1, '\0') +
             "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 7\r\n\r\n{\"a\":1}\r\n"},
        {QStringLiteral("reply-to-head"), QByteArray("\x01HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n")},
        {QStringLiteral("reply-closing"),
         QByteArray(1, '\0') + "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nError"},
        {QStringLiteral("reply-chunked"),
         QByteArray(1, '\0') + "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"},
        {QStringLiteral("reply-two-lengths"),
         QByteArray(1, '\0') + "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nab"},
    };
}

// Inputs a run found.
std::vector<NamedInput> upstreamRegressions()
{
    return {
        // A control character in the reason phrase of a HEAD's reply, read as clear.
        {QStringLiteral("reason-control-character"),
         QByteArray("\x01HTTP/1.1 200 OK\x14\x14\r\nContent-Length: 7\r\n\r\n")},
        // A reply of HTTP/1.0 whose Connection value is no list of tokens, read as clear.
        {QStringLiteral("old-version-connection-not-tokens"),
         QByteArray("\x01HTTP/1.0 200 OK\r\nConnection: a: b\r\nContent-Length: 2\r\n\r\nab")},
        // A status line without the blank after its code, read as clear.
        {QStringLiteral("status-without-reason"), QByteArray(1, '\0') + "HTTP/1.1 200\r\nContent-Length: 7\r\n\r\n{}"},
        // A Connection value that is no list of tokens, read as clear.
        {QStringLiteral("connection-not-tokens"),
         QByteArray("\x01HTTP/1.1 404 Not Found\r\nConnection:\xff c|ose\r\nContent-Length: 5\r\n\r\nError")},
    };
}

} // namespace

std::vector<Target> upstreamTargets()
{
    return {
        {"http-upstream", runUpstream, upstreamSeeds, upstreamRegressions},
    };
}

} // namespace fuzz
