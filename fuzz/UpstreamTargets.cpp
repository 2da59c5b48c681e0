// Targets of the front end's kept connections to the embedded server: a client's request head as
// the front end rebuilds it for a kept connection (the first byte gives the body length held),
// and the bytes of a reply as it reads its framing.

#include "FuzzTarget.h"

#include "servers/UpstreamPool.h"

namespace fuzz {
namespace {

// ---- http-upstream: a request head to rebuild, the same bytes as a reply head to read.

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        QByteArray("!#$%&'*+-.^_`|~").contains(c);
}

void checkKeptHead(const QByteArray &kept, qint64 bodyBytes)
{
    if (kept.isEmpty())
        return;
    if (!kept.endsWith("\r\n\r\n") || kept.indexOf("\r\n\r\n") != kept.size() - 4)
        fail("a rebuilt head that does not end at its one blank line");
    const QList<QByteArray> lines = kept.left(kept.size() - 4).split('\n');
    int lengths = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (!line.endsWith('\r') && i + 1 < lines.size())
            fail("a rebuilt line without its CR");
        if (line.endsWith('\r'))
            line.chop(1);
        for (const char c : line)
            if ((uchar(c) < 0x20 && c != '\t') || c == 0x7f)
                fail("a control character in a rebuilt head");
        if (i == 0)
            continue;
        const int colon = line.indexOf(':');
        if (colon <= 0)
            fail("a rebuilt header line without a name");
        for (const char c : line.left(colon))
            if (!isTokenChar(c))
                fail("a rebuilt header name that is not a token");
        const QByteArray name = line.left(colon).toLower();
        if (name == "transfer-encoding" || name == "expect")
            fail("a framing header the kept connection does not take");
        if (name == "content-length") {
            ++lengths;
            if (line.mid(colon + 1).trimmed().toLongLong() != bodyBytes)
                fail("a rebuilt length other than the body's");
        }
    }
    if (lengths > 1 || (bodyBytes > 0 && lengths == 0))
        fail("a rebuilt head without one length for its body");
}

void runUpstream(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    const QByteArray bytes = bytesOf(data + 1, size - 1);
    const qint64 bodyBytes = data[0] % 32;
    checkKeptHead(UpstreamPool::keptHead(bytes, bodyBytes, "X-Corvane-Peer: t 127.0.0.1 1"), bodyBytes);

    const UpstreamPool::ReplyHead reply = UpstreamPool::replyHead(bytes);
    if (reply.skipped < 0 || reply.skipped > bytes.size() || reply.end > bytes.size() ||
        (reply.end >= 0 && reply.end < reply.skipped))
        fail("a reply head outside the bytes read");
    if (reply.bodyBytes < -1)
        fail("a negative body length");
    if (reply.bodyBytes >= 0 &&
        (!reply.clientHead.endsWith("\r\n\r\n") || !reply.clientHead.toLower().contains("\nconnection: close\r\n")))
        fail("a framed reply whose head does not tell the client that it closes");
}

std::vector<NamedInput> upstreamSeeds()
{
    return {
        {QStringLiteral("get"),
         QByteArray("\x00GET /api/output HTTP/1.1\r\nHost: unit\r\nConnection: close\r\n\r\n", 60)},
        {QStringLiteral("put"), QByteArray("\x05PUT /api/output HTTP/1.1\r\nContent-Length: 5\r\n\r\n")},
        {QStringLiteral("smuggle"),
         QByteArray("\x05PUT /a HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n")},
        {QStringLiteral("reply"),
         QByteArray("\x00\r\nHTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 7\r\n\r\n{\"a\":1}\r\n", 69)},
        {QStringLiteral("reply-chunked"), QByteArray("\x00HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", 48)},
    };
}

} // namespace

std::vector<Target> upstreamTargets()
{
    return {
        {"http-upstream", runUpstream, upstreamSeeds, nullptr},
    };
}

} // namespace fuzz
