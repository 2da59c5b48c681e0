#pragma once
// The one reading of a request's head: the web server's front end reads it here, strictly (RFC
// 9112), and what goes on to the embedded server is written anew from this reading alone
// (forwardedHead), so that the two can never take the same bytes for different requests.
//
// A head is well formed when every line ends with CR LF; it holds no NUL and no CR or LF of its
// own; its request line is a method (a token), one space, a target of origin form (a "/" and
// visible characters), one space and "HTTP/1.1" or "HTTP/1.0"; each of its at most
// MaxHeaderLines header lines is a name (a token) right before its colon and a value of visible
// characters, blanks and bytes above 127; it has at most one Content-Length, of decimal digits,
// no Transfer-Encoding and no field of ForwardedFields twice. Empty lines before the request line
// are passed over. Anything else is refused: 431 for a head past MaxHeadBytes or past
// MaxHeaderLines, 413 for a body announced above MaxRequestBodyBytes (once the head is whole),
// 400 for the rest, as soon as the line that causes it has arrived.
//
// Value code; any thread.

#include <QByteArray>

#include <utility>
#include <vector>

// The fields the handler reads, in the spelling they go on with: the only ones that reach the
// embedded server.
inline constexpr const char *ForwardedFields[] = {"Host",   "Authorization", "Content-Type",
                                                  "Origin", "Referer",       "Sec-Fetch-Site"};

struct RequestHead
{
    // The largest head read, and the most header lines (as many as the embedded server reads).
    static constexpr int MaxHeadBytes = 16 * 1024;
    static constexpr int MaxHeaderLines = 64;

    // 0, or the status the request is answered with at once (400, 413, 431).
    int refusal = 0;
    // Where the head ends, after its empty line, from the first byte read; 0 while it has not
    // arrived whole (or when refused).
    int end = 0;
    QByteArray method;
    QByteArray target;
    qint64 bodyBytes = 0;
    // "Expect: 100-continue": the client waits to be asked for its body.
    bool expectsContinue = false;
    // The fields of ForwardedFields it holds, in the order they came, values without the blanks
    // around them.
    std::vector<std::pair<const char *, QByteArray>> fields;

    // While the head arrives, the fields above are those of its lines so far.
    bool whole() const { return end > 0 && refusal == 0; }
};

// Reads a head as its bytes arrive: each call reads what was added to bytes since the last (bytes
// holds everything the client sent, from its first byte), so a head that arrives a byte at a time
// is read once.
class RequestHeadReader
{
public:
    // The head as far as it has arrived: refused, whole (end set) or still arriving. Once refused
    // or whole, later calls return the same.
    const RequestHead &read(const QByteArray &bytes);

private:
    RequestHead m_head;
    // Bytes checked so far, where the line being read began, how many lines were read, whether one
    // was a Content-Length.
    int m_checked = 0;
    int m_lineStart = 0;
    int m_lines = 0;
    bool m_sawLength = false;
    bool m_done = false;
};

// Reads bytes at once; the whole head or a refusal, else end 0.
RequestHead readRequestHead(const QByteArray &bytes);

// The head that goes to the embedded server for a whole head: its request line (always
// "HTTP/1.1"), "Content-Length" first, then peerLine (no line end), "Connection: keep-alive" and
// the fields of ForwardedFields it holds.
QByteArray forwardedHead(const RequestHead &head, const QByteArray &peerLine);
