#pragma once
// One HTTP request as the web server's handler sees it: the request line's parts, the headers,
// the body and the reply channel. The embedded server's connection stands behind it in the
// program; tests and fuzz targets use an in-memory one.
//
// Used on the thread that serves the request (a worker of the embedded server).

#include <QByteArray>

#include <cstddef>
#include <memory>

class HttpConnection
{
public:
    virtual ~HttpConnection() = default;

    // The request's local URI, already URL-decoded ("/api/output/global-colour").
    virtual QByteArray localUri() const = 0;
    // The query string after "?", raw; empty when the request has none.
    virtual QByteArray queryString() const = 0;
    // The client's IP address as text.
    virtual QByteArray remoteAddress() const = 0;
    // The value of a request header (names compare case-insensitively); null when absent.
    virtual const char *header(const char *name) const = 0;
    // Up to size bytes of the body: the count read, 0 at its end, negative when the connection
    // broke.
    virtual int read(char *buffer, size_t size) = 0;
    virtual void write(const char *data, size_t size) = 0;
    // Keeps hold until what was written has reached the client; dropped at once where write
    // hands it over directly.
    virtual void keepUntilDelivered(std::shared_ptr<void> hold) { hold.reset(); }
};
