/*
 * Turns the bytes of a request head into a RequestHead and writes a new head from one.
 * RequestHeadReader::read cuts the bytes at each CR LF and gives the first non-empty line to
 * readRequestLine and later ones to readField, which fill m_head as they go; the empty line after
 * them completes it. The position and line count stay in the reader between calls, so each call
 * needs the same bytes again with new ones appended. forwardedHead then builds its text from the
 * parsed values, not from the received bytes.
 */
#include "servers/HttpRequestHead.h"

#include "servers/HttpHelpers.h"
#include "servers/HttpSyntax.h"

using namespace http_syntax;

namespace {

// The field of ForwardedFields a name is, or null.
const char *forwardedField(const char *name, int size)
{
    // The pointer returned is the table's own, not one into the request: it outlives the received
    // bytes and can be compared by address.
    for (const char *field : ForwardedFields)
        if (sameName(name, size, field))
            return field;
    return nullptr;
}

// The request line: method SP origin-form SP HTTP-version.
bool readRequestLine(const char *line, int size, RequestHead &head)
{
    const char *firstBlank = static_cast<const char *>(memchr(line, ' ', size_t(size)));
    if (!firstBlank)
        return false;
    const int methodSize = int(firstBlank - line);
    const int targetStart = methodSize + 1;
    // The first blank lies inside the line, so targetStart is at most size and the length searched
    // is never negative.
    const char *secondBlank = static_cast<const char *>(memchr(line + targetStart, ' ', size_t(size - targetStart)));
    if (!secondBlank || !isToken(line, methodSize))
        return false;
    const int targetSize = int(secondBlank - line) - targetStart;
    if (targetSize < 1 || line[targetStart] != '/')
        return false;
    for (int i = targetStart; i < targetStart + targetSize; ++i)
        if (static_cast<unsigned char>(line[i]) <= 0x20 || static_cast<unsigned char>(line[i]) >= 0x7f)
            return false;
    // The version is all that follows the second blank, so a further blank fails here: "GET /a b
    // HTTP/1.1" gives "b HTTP/1.1".
    const QByteArray version(secondBlank + 1, size - int(secondBlank + 1 - line));
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return false;
    head.method = QByteArray(line, methodSize);
    head.target = QByteArray(line + targetStart, targetSize);
    return true;
}

// One header line; false when it is not well formed or its field may not be there.
bool readField(const char *line, int size, RequestHead &head, bool *sawLength)
{
    const char *colon = static_cast<const char *>(memchr(line, ':', size_t(size)));
    if (!colon)
        return false;
    const int nameSize = int(colon - line);
    if (!isToken(line, nameSize))
        return false;
    int valueStart = nameSize + 1;
    int valueEnd = size;
    while (valueStart < valueEnd && isBlank(line[valueStart]))
        ++valueStart;
    // Stopping at valueStart leaves a value of blanks alone with size 0.
    while (valueEnd > valueStart && isBlank(line[valueEnd - 1]))
        --valueEnd;
    for (int i = valueStart; i < valueEnd; ++i)
        if (!isFieldValueChar(line[i]))
            return false;
    const char *value = line + valueStart;
    const int valueSize = valueEnd - valueStart;
    if (sameName(line, nameSize, "Transfer-Encoding"))
        return false;
    if (sameName(line, nameSize, "Content-Length")) {
        // A second Content-Length is refused even when it repeats the same number.
        if (*sawLength)
            return false;
        *sawLength = true;
        // Only a negative result fails the line; a length above the limit is kept, and read
        // answers it with 413 at the empty line.
        head.bodyBytes = decimal(value, valueSize, MaxRequestBodyBytes);
        return head.bodyBytes >= 0;
    }
    if (sameName(line, nameSize, "Expect")) {
        // The size is tested first, so the comparison stays within the value. Another expectation
        // is accepted and leaves the flag false.
        head.expectsContinue = valueSize == 12 && qstrnicmp(value, "100-continue", 12) == 0;
        return true;
    }
    if (const char *field = forwardedField(line, nameSize)) {
        // Comparing addresses is enough, as both pointers come from ForwardedFields.
        for (const auto &held : head.fields)
            if (held.first == field)
                return false;
        head.fields.emplace_back(field, QByteArray(value, valueSize));
    }
    // Other fields must be well formed too, but are not kept.
    return true;
}

} // namespace

const RequestHead &RequestHeadReader::read(const QByteArray &bytes)
{
    if (m_done)
        return m_head;
    const char *data = bytes.constData();
    const int size = bytes.size();
    // Replaces the half-read head, so a refused one carries no fields and its end stays 0; m_done
    // makes the refusal final.
    const auto refuse = [this](int status) -> const RequestHead & {
        m_head = RequestHead();
        m_head.refusal = status;
        m_done = true;
        return m_head;
    };
    int i = m_checked;
    while (i < size && !m_done) {
        // i is an offset: a head of exactly MaxHeadBytes passes, and one more byte is refused even
        // if no line has ended.
        if (i >= RequestHead::MaxHeadBytes)
            return refuse(431);
        const char c = data[i];
        // A LF is taken with the CR before it; one met alone ends no line here.
        if (c == '\0' || c == '\n')
            return refuse(400);
        if (c != '\r') {
            // A header line that begins with a blank is a folded line or hides its name.
            if (i == m_lineStart && m_lines > 0 && isBlank(c))
                return refuse(400);
            ++i;
            continue;
        }
        // Leaves i on the CR, so the next call looks at it again together with the byte after it.
        if (i + 1 == size)
            break; // its LF is still to come
        if (data[i + 1] != '\n')
            return refuse(400);
        if (i > m_lineStart) {
            // The one extra is the request line: with 64 header lines allowed, the 66th line is
            // refused.
            if (++m_lines > RequestHead::MaxHeaderLines + 1)
                return refuse(431);
            const bool ok = m_lines == 1 ? readRequestLine(data + m_lineStart, i - m_lineStart, m_head)
                                         : readField(data + m_lineStart, i - m_lineStart, m_head, &m_sawLength);
            if (!ok)
                return refuse(400);
        } else if (m_lines > 0) {
            // The empty line after the header lines: the head is whole.
            if (i + 2 > RequestHead::MaxHeadBytes)
                return refuse(431);
            if (m_head.bodyBytes > MaxRequestBodyBytes)
                return refuse(413);
            // Counted from the first byte received, so empty lines passed over before the request
            // line are included.
            m_head.end = i + 2;
            m_done = true;
        }
        // Empty lines before the request line are passed over.
        i += 2;
        m_lineStart = i;
    }
    m_checked = i;
    return m_head;
}

RequestHead readRequestHead(const QByteArray &bytes)
{
    // The reader goes when this returns, so the head is returned as a copy, not as a reference
    // into it.
    RequestHeadReader reader;
    return reader.read(bytes);
}

QByteArray forwardedHead(const RequestHead &head, const QByteArray &peerLine)
{
    QByteArray out;
    out.reserve(head.method.size() + head.target.size() + peerLine.size() + 128);
    // Content-Length is written even for 0. peerLine goes in unchanged and must be one header
    // line: an empty one would end the head here, before the forwarded fields.
    out += head.method + ' ' + head.target + " HTTP/1.1\r\nContent-Length: " + QByteArray::number(head.bodyBytes) +
        "\r\n" + peerLine + "\r\nConnection: keep-alive\r\n";
    for (const auto &[name, value] : head.fields)
        out += QByteArray(name) + ": " + value + "\r\n";
    out += "\r\n";
    return out;
}
