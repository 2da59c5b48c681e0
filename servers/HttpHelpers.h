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
#include <string>
#include <variant>

// The largest body a request may announce (the largest byte-array value an endpoint takes).
constexpr qint64 MaxRequestBodyBytes = 8 * 1024 * 1024;

// "200 OK", "400 Bad Request", "401 Unauthorised", "403 Forbidden", "404 Not Found", "405 Method
// Not Allowed", "413 Payload Too Large", "429 Too Many Requests", "500 Internal Server Error",
// "501 Not Implemented", "503 Service Unavailable"; "???" for any other status.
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
// that does not parse, repeats a member name or nests deeper than MaxJsonNesting; a JSON document
// that is not an object empties the map.
bool parseBodyBytes(const QByteArray &contentType, const QByteArray &body, QVariantMap &map);

// Reads the body the request's Content-Length announces (none when the header is missing, zero
// or not a decimal number) and parses it into map: 200 when it was read and parsed, 413 (nothing
// read) when it announces more than MaxRequestBodyBytes, 400 when fewer bytes arrived than
// announced or the body does not parse.
int readRequestBody(HttpConnection &connection, QVariantMap &map);
// readRequestBody's 200 with at least one entry in the map.
bool parseRequestBody(HttpConnection &connection, QVariantMap &map);
