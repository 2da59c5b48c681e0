#include "servers/HttpHelpers.h"

#include "vortan_core/JsonNesting.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <memory>
#include <set>
#include <vector>

#include <sys/mman.h>

QByteArray httpStatusText(int status)
{
    switch (status) {
    case 200:
        return QByteArrayLiteral("200 OK");
    case 400:
        return QByteArrayLiteral("400 Bad Request");
    case 401:
        return QByteArrayLiteral("401 Unauthorised");
    case 403:
        return QByteArrayLiteral("403 Forbidden");
    case 404:
        return QByteArrayLiteral("404 Not Found");
    case 405:
        return QByteArrayLiteral("405 Method Not Allowed");
    case 413:
        return QByteArrayLiteral("413 Payload Too Large");
    case 429:
        return QByteArrayLiteral("429 Too Many Requests");
    case 431:
        return QByteArrayLiteral("431 Request Header Fields Too Large");
    case 500:
        return QByteArrayLiteral("500 Internal Server Error");
    case 501:
        return QByteArrayLiteral("501 Not Implemented");
    case 502:
        return QByteArrayLiteral("502 Bad Gateway");
    case 503:
        return QByteArrayLiteral("503 Service Unavailable");
    default:
        return QByteArrayLiteral("???");
    }
}

HttpResponse::HttpResponse(QByteArray status, QByteArray body, QByteArray contentType)
    : m_status(std::move(status)), m_body(TextBody{std::move(body), std::move(contentType)})
{ }

HttpResponse::HttpResponse(QByteArray status, QJsonArray body)
    : m_status(std::move(status)), m_body(std::move(body)) { }

HttpResponse::HttpResponse(QByteArray status, QJsonObject body) : m_status(std::move(status)), m_body(std::move(body))
{ }

HttpResponse HttpResponse::tooManyRequests(qint64 seconds)
{
    HttpResponse response(QByteArrayLiteral("429 Too Many Requests"), QByteArray(), QByteArrayLiteral("text/html"));
    response.m_headers[QByteArrayLiteral("Retry-After")] = QByteArray::number(seconds);
    return response;
}

HttpResponse HttpResponse::redirect(const QByteArray &location)
{
    HttpResponse response(QByteArrayLiteral("302 Found"), QByteArray(), QByteArrayLiteral("text/html"));
    response.m_headers[QByteArrayLiteral("Location")] = location;
    return response;
}

HttpResponse &HttpResponse::withHeaders(const Headers &headers)
{
    for (const auto &[name, value] : headers)
        m_headers[name] = value;
    return *this;
}

QByteArray HttpResponse::bytes() const
{
    Headers headers = m_headers;
    // The embedded server closes the connection after every reply (the CR LF after the body
    // leaves no room for a next one on it): a client told so does not pipeline into the void.
    headers[QByteArrayLiteral("Connection")] = QByteArrayLiteral("close");
    QByteArray body;
    if (const auto *text = std::get_if<TextBody>(&m_body)) {
        headers[QByteArrayLiteral("Content-Type")] = text->contentType;
        body = text->text;
    } else {
        headers[QByteArrayLiteral("Content-Type")] = QByteArrayLiteral("application/json");
        body = std::holds_alternative<QJsonArray>(m_body)
            ? QJsonDocument(std::get<QJsonArray>(m_body)).toJson(QJsonDocument::Compact)
            : QJsonDocument(std::get<QJsonObject>(m_body)).toJson(QJsonDocument::Compact);
    }
    QByteArray out;
    out.reserve(body.size() + 128);
    out += "HTTP/1.1 " + m_status + "\r\n";
    for (const QByteArray &cookie : m_cookies)
        out += "Set-Cookie: " + cookie + "\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    out += body;
    out += "\r\n";
    return out;
}

void HttpResponse::send(HttpConnection &connection) const
{
    const QByteArray out = bytes();
    connection.write(out.constData(), size_t(out.size()));
}

QByteArray originalUrlCookie(const QByteArray &url)
{
    return "original_url=" + url + "; Path=/; HttpOnly";
}

QVariantMap parseQueryItems(const QString &query)
{
    QString text = query;
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    QVariantMap items;
    const QUrlQuery parsed(text);
    for (const auto &[name, value] : parsed.queryItems(QUrl::FullyDecoded))
        items.insert(name, value);
    return items;
}

QStringList splitUrlPath(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The string token that starts at json[start] (a quote), quotes included; empty when it does not
// end.
QByteArray stringToken(const QByteArray &json, int start)
{
    for (int i = start + 1; i < json.size(); ++i) {
        if (json[i] == '\\')
            ++i;
        else if (json[i] == '"')
            return json.mid(start, i - start + 1);
    }
    return {};
}

} // namespace

bool jsonRepeatsKey(const QByteArray &json)
{
    // One set of names per open object; an array holds none (a null entry keeps the nesting).
    std::vector<std::unique_ptr<std::set<QString>>> open;
    for (int i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '{') {
            open.push_back(std::make_unique<std::set<QString>>());
        } else if (c == '[') {
            open.push_back(nullptr);
        } else if (c == '}' || c == ']') {
            if (open.empty())
                return false;
            open.pop_back();
        } else if (c == '"') {
            const QByteArray token = stringToken(json, i);
            if (token.isEmpty())
                return false;
            i += token.size() - 1;
            int next = i + 1;
            while (next < json.size() && isJsonSpace(json[next]))
                ++next;
            // A string followed by a colon inside an object is a member name.
            if (next >= json.size() || json[next] != ':' || open.empty() || !open.back())
                continue;
            // The JSON reader decodes the name, so that every spelling of it compares as one;
            // an array of one string holds no member names.
            const QJsonDocument decoded = QJsonDocument::fromJson("[" + token + "]");
            const QString name = decoded.isArray() ? decoded.array().at(0).toString() : QString::fromUtf8(token);
            if (!open.back()->insert(name).second)
                return true;
        }
    }
    return false;
}

namespace {

// The next line of a body from *start on, without its line feed and a carriage return before it;
// *start moves past the line feed. Lines are found one at a time: a body of short lines held as a
// list would cost tens of times its size.
QByteArray nextLine(const QByteArray &body, int *start)
{
    int end = body.indexOf('\n', *start);
    if (end < 0)
        end = body.size();
    QByteArray line = body.mid(*start, end - *start);
    *start = end + 1;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The text between name=" and the next quote, when the line holds such a pair.
bool partName(const QByteArray &line, QString &name)
{
    const int start = line.indexOf("name=\"");
    if (start < 0)
        return false;
    const int end = line.indexOf('"', start + 6);
    if (end < 0)
        return false;
    name = QString::fromUtf8(line.mid(start + 6, end - start - 6));
    return true;
}

} // namespace

bool parseBodyBytes(const QByteArray &contentType, const QByteArray &body, QVariantMap &map)
{
    if (contentType.startsWith("multipart/form-data")) {
        // A part's value is the line after the blank line that follows its name's line.
        QVariantMap parts;
        int start = 0;
        while (start <= body.size()) {
            QString name;
            if (!partName(nextLine(body, &start), name))
                continue;
            if (parts.size() == MaxRequestBodyFields)
                return false;
            nextLine(body, &start);
            const bool valueFollows = start <= body.size();
            const QByteArray value = nextLine(body, &start);
            if (valueFollows)
                parts.insert(name, QString::fromUtf8(value));
        }
        for (auto part = parts.constBegin(); part != parts.constEnd(); ++part)
            map.insert(part.key(), part.value());
        return true;
    }
    if (contentType.startsWith("application/json")) {
        // The checks come before Qt's reader, whose conversion to variants recurses per level and
        // costs memory per value.
        if (jsonExceeds(body, MaxJsonNesting, MaxRequestBodyFields) || jsonRepeatsKey(body))
            return false;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError)
            return false;
        map = document.object().toVariantMap();
        return true;
    }
    if (contentType.startsWith("application/x-www-form-urlencoded")) {
        const int end = body.indexOf('\0');
        const QByteArray text = end < 0 ? body : body.left(end);
        if (text.count('&') >= MaxRequestBodyFields)
            return false;
        map = parseQueryItems(QString::fromUtf8(text));
        return true;
    }
    map.insert(QStringLiteral("data"), QByteArray(body.constData(), body.size()));
    return true;
}

namespace {

// The announced length: digits only, saturating at a value past the limit; 0 otherwise.
qint64 announcedLength(const char *header)
{
    if (!header || !*header)
        return 0;
    qint64 length = 0;
    for (const char *c = header; *c; ++c) {
        if (*c < '0' || *c > '9')
            return 0;
        if (length <= MaxRequestBodyBytes)
            length = length * 10 + (*c - '0');
    }
    return length;
}

} // namespace

RequestBodyBytes::RequestBodyBytes(qint64 size)
{
    void *pages = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return;
    m_data = static_cast<char *>(pages);
    m_size = size;
}

RequestBodyBytes::~RequestBodyBytes()
{
    if (m_data)
        munmap(m_data, size_t(m_size));
}

RequestBody readRequestBodyBytes(HttpConnection &connection)
{
    RequestBody body;
    const char *contentType = connection.header("Content-Type");
    body.contentType = QByteArray(contentType ? contentType : "");
    const qint64 length = announcedLength(connection.header("Content-Length"));
    if (length > MaxRequestBodyBytes) {
        body.status = 413;
        return body;
    }
    if (length == 0)
        return body;
    auto bytes = std::make_shared<RequestBodyBytes>(length);
    if (!bytes->data()) {
        body.status = 400;
        return body;
    }
    qint64 got = 0;
    while (got < length) {
        const int read = connection.read(bytes->data() + got, size_t(length - got));
        if (read <= 0)
            break;
        got += read;
    }
    if (got < length) {
        body.status = 400;
        return body;
    }
    body.bytes = std::move(bytes);
    return body;
}

int readRequestBody(HttpConnection &connection, QVariantMap &map)
{
    const RequestBody body = readRequestBodyBytes(connection);
    if (body.status != 200 || !body.bytes)
        return body.status;
    return parseBodyBytes(body.contentType, body.bytes->view(), map) ? 200 : 400;
}

bool parseRequestBody(HttpConnection &connection, QVariantMap &map)
{
    return readRequestBody(connection, map) == 200 && !map.isEmpty();
}
