/*
 * Walks a complete request head line by line and gives either the length of the body after it or
 * the status to refuse it with. headFraming steps over the request line, returns at the first
 * header line it cannot accept, and passes Content-Length values to lengthOf, whose -1 means no
 * usable number. Nothing is kept between calls.
 */
#include "servers/HttpHeadFraming.h"

#include "servers/HttpHelpers.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The value of a Content-Length line: decimal digits, saturating past the limit; -1 otherwise.
qint64 lengthOf(const QByteArray &value)
{
    if (value.isEmpty())
        return -1;
    qint64 length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return -1;
        // Past the limit, digits are still checked but no longer added: the value stays at or
        // below 10 * MaxRequestBodyBytes + 9, so a long run of digits cannot overflow and still
        // compares as too large.
        if (length <= MaxRequestBodyBytes)
            length = length * 10 + (c - '0');
    }
    return length;
}

constexpr HeadFraming BadRequest{400, 0};

} // namespace

HeadFraming headFraming(const QByteArray &head)
{
    if (head.contains('\0'))
        return BadRequest;
    qint64 length = -1;
    // A length given again must be given alike.
    QByteArray lengthText;
    // The request line is the embedded server's to read; the header lines follow it.
    int start = head.indexOf('\n') + 1;
    // Without a line feed indexOf gives -1 and start is 0: the loop is skipped and the body counts
    // as 0 bytes.
    while (start > 0 && start < head.size()) {
        int end = head.indexOf('\n', start);
        if (end < 0)
            end = head.size();
        QByteArray line = head.mid(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        if (line.contains('\r') || isBlank(line[0]))
            return BadRequest;
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return BadRequest;
        const QByteArray name = line.left(colon);
        if (name.contains(' ') || name.contains('\t'))
            return BadRequest;
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            return BadRequest;
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray text = line.mid(colon + 1).trimmed();
        // The texts are compared, not the numbers: "10" followed by "010" is refused.
        if (length >= 0 && text != lengthText)
            return BadRequest;
        length = lengthOf(text);
        if (length < 0)
            return BadRequest;
        lengthText = text;
    }
    // Tested after the loop, so a malformed line further down gives 400 rather than 413.
    if (length > MaxRequestBodyBytes)
        return {413, 0};
    return {0, length < 0 ? 0 : length};
}
