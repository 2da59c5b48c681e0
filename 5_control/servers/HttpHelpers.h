#pragma once
// The HTTP replies and request readers of the web server: an HttpResponse is built with a status,
// a body, cookies and headers and written to a connection in one write; the readers turn a query
// string or a request body into a QVariantMap.
//
// A reply on the wire: "HTTP/1.1 <status>", the Set-Cookie lines in the order added, the headers
// in byte-wise name order ("Connection: close" always; a JSON body sets "Content-Type:
// application/json", a text body its own content type, replacing one given through withHeaders),
// "Content-Length" and the empty line, the body, and CR LF that Content-Length does not count.
// Every line ends with CR LF.
//
// Request bodies are read by their content type: "multipart/form-data" gives one line per named
// part, "application/json" the object's members, "application/x-www-form-urlencoded" the query
// items, anything else the raw bytes under "data". The announced Content-Length is checked
// before anything is allocated: above MaxRequestBodyBytes the body is refused unread.
//
// Value code; any thread.

#include "servers/HttpConnection.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <fmt/format.h>

#include <map>
#include <memory>
#include <string>
#include <variant>

// The largest body a request may announce (the largest byte-array value an endpoint takes).
constexpr qint64 MaxRequestBodyBytes = 8 * 1024 * 1024;
// The most fields a body may give (form items, multipart parts, JSON values in all): what a body
// costs in memory once parsed follows its fields, not its bytes.
constexpr int MaxRequestBodyFields = 65536;

// "200 OK", "400 Bad Request", "401 Unauthorised", "403 Forbidden", "404 Not Found", "405 Method
// Not Allowed", "413 Payload Too Large", "429 Too Many Requests", "431 Request Header Fields Too
// Large", "500 Internal Server Error", "501 Not Implemented", "502 Bad Gateway", "503 Service
// Unavailable"; "???" for any other status.
QByteArray httpStatusText(int status);

class HttpResponse
{
public:
    // Ordered by byte-wise comparison of the names; one value per name.
    using Headers = std::map<QByteArray, QByteArray>;

    HttpResponse(QByteArray status, QByteArray body, QByteArray contentType);
    HttpResponse(QByteArray status, QJsonArray body);
    HttpResponse(QByteArray status, QJsonObject body);

    // "429 Too Many Requests", empty "text/html" body, "Retry-After" with the seconds.
    static HttpResponse tooManyRequests(qint64 seconds);
    // "302 Found", empty "text/html" body, "Location" with the location.
    static HttpResponse redirect(const QByteArray &location);

    void addCookie(const QByteArray &value) { m_cookies.append(value); }
    void addCookies(const QList<QByteArray> &values) { m_cookies.append(values); }
    // The union of the given headers and the ones held; the given value wins on a shared name.
    HttpResponse &withHeaders(const Headers &headers);

    const QByteArray &status() const { return m_status; }
    // The whole reply as it goes on the wire.
    QByteArray bytes() const;
    // Writes bytes() with one write: several small writes of one reply meet Nagle's algorithm
    // and the client's delayed acknowledgement on a kept-alive connection.
    void send(HttpConnection &connection) const;

private:
    struct TextBody
    {
        QByteArray text;
        QByteArray contentType;
    };

    QByteArray m_status;
    std::variant<TextBody, QJsonArray, QJsonObject> m_body;
    QList<QByteArray> m_cookies;
    Headers m_headers;
};

// "original_url=<url>; Path=/; HttpOnly".
QByteArray originalUrlCookie(const QByteArray &url);

// Formats the arguments into the fmt format and writes the text with one write.
template<typename... Args> void writeFormatted(HttpConnection &connection, fmt::string_view format, const Args &...args)
{
    const std::string text = fmt::vformat(format, fmt::make_format_args(args...));
    connection.write(text.data(), text.size());
}

// A query string's items, "+" read as a blank and names and values fully percent-decoded; a
// repeated name keeps its last value.
QVariantMap parseQueryItems(const QString &query);
// The text split on "/", empty parts skipped.
QStringList splitUrlPath(const QString &path);

// Whether a JSON text gives one object the same member name twice (the names compared after
// their escapes are decoded). Such a body is refused before it reaches Qt's JSON reader, whose
// choice between the two values is not one a client can rely on. Text that is not JSON is left
// to the reader to refuse.
bool jsonRepeatsKey(const QByteArray &json);

// A body's fields by its content type, into map. False, with the map unchanged, for a JSON body
// that does not parse, repeats a member name or nests deeper than MaxJsonNesting, and for a body
// of more than MaxRequestBodyFields fields; a JSON document that is not an object empties the
// map. The map holds copies: body may be a view of bytes that go before it.
bool parseBodyBytes(const QByteArray &contentType, const QByteArray &body, QVariantMap &map);

// The bytes of one request body in pages mapped for them alone and unmapped when they go, not
// taken from the allocator: a worker thread's allocator arena keeps the largest blocks it ever
// freed, so eight workers would go on holding the largest bodies they ever read. Zero-filled.
class RequestBodyBytes
{
public:
    // size above 0; data() is null when the pages could not be mapped.
    explicit RequestBodyBytes(qint64 size);
    ~RequestBodyBytes();
    RequestBodyBytes(const RequestBodyBytes &) = delete;
    RequestBodyBytes &operator=(const RequestBodyBytes &) = delete;

    char *data() const { return m_data; }
    qint64 size() const { return m_size; }
    // The bytes without a copy, valid while this lives.
    QByteArray view() const { return QByteArray::fromRawData(m_data, int(m_size)); }

private:
    char *m_data = nullptr;
    qint64 m_size = 0;
};

struct RequestBody
{
    // readRequestBody's status for the reading alone: 200, 413 or 400 (fewer bytes than announced,
    // or no memory for them).
    int status = 200;
    QByteArray contentType;
    // Null when no body was announced.
    std::shared_ptr<const RequestBodyBytes> bytes;
};

// Reads the body the request's Content-Length announces (none when the header is missing, zero
// or not a decimal number), unparsed.
RequestBody readRequestBodyBytes(HttpConnection &connection);

// Reads the body and parses it into map: 200 when it was read and parsed, 413 (nothing read) when
// it announces more than MaxRequestBodyBytes, 400 when fewer bytes arrived than announced or the
// body does not parse.
int readRequestBody(HttpConnection &connection, QVariantMap &map);
// readRequestBody's 200 with at least one entry in the map.
bool parseRequestBody(HttpConnection &connection, QVariantMap &map);
