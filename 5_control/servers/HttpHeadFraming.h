#pragma once
// Where a request ends, as its head tells: read by the web server's front end before it holds a
// body or hands a request on, so that it and the embedded server never disagree on it (RFC 9112).
// A head is refused with 400 when that cannot be told for sure: a NUL or a carriage return that
// does not end a line, a header line that begins with white space (a folded line), a header name
// followed by white space before its colon or a line without a colon, a Content-Length that is not
// decimal digits or given twice, differently, and a body in chunks (Transfer-Encoding),
// which no endpoint reads. A Content-Length above MaxRequestBodyBytes is refused with 413.
//
// Value code; any thread.

#include <QByteArray>

struct HeadFraming
{
    // 0, or the status the request is to be answered with at once (400 or 413).
    int refusal = 0;
    // The length of the body that follows the head; 0 without one and when refused.
    qint64 bodyBytes = 0;
};

// head: a request's bytes up to and including the empty line that ends its head; lines end with
// CR LF or LF alone.
HeadFraming headFraming(const QByteArray &head);
