/*
 * Answers GET and PUT requests by turning each into one WebOperation, running it through the web
 * server and writing the response back as JSON. The embedded server's entry points wrap the raw
 * connection in an HttpConnection, and the overloads taking that do the work. They copy path,
 * address and credentials into the operation, settle refusals and unreadable bodies as an
 * immediate reply, and pass the operation to runOperation either way. Whatever comes back goes
 * through sendResult, which picks the status and hands over the reply's hold. A request counter
 * spans all of this, the sending included.
 */
#include "servers/HttpHandler.h"

#include "servers/HttpConnection.h"
#include "servers/HttpFrontEnd.h"
#include "servers/WebServer.h"

#include "remote_api/controller/ResponseCode.h"
#include "remote_api/controller/TextCommand.h"

#include <QUrl>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <civetweb.h>

using namespace RemoteApi;

namespace {

// The embedded server's connection.
class CivetConnection : public HttpConnection
{
public:
    // The peer line is read once here. An absent line or a wrong token leaves the address empty,
    // which the methods below take as "no front end named a client". The object borrows the
    // connection, so it must not outlive the handler call.
    CivetConnection(mg_connection *connection, HttpFrontEnd &frontEnd, const QByteArray &peerToken)
        : m_connection(connection),
          m_info(mg_get_request_info(connection)),
          m_frontEnd(frontEnd),
          m_peer(HttpFrontEnd::peerOf(mg_get_header(connection, "X-Corvane-Peer"), peerToken))
    { }

    QByteArray localUri() const override { return QByteArray(m_info->local_uri ? m_info->local_uri : ""); }
    QByteArray queryString() const override { return QByteArray(m_info->query_string ? m_info->query_string : ""); }
    // The client the front end names; the connection's own peer (the front end) otherwise.
    QByteArray remoteAddress() const override
    {
        return m_peer.address.isEmpty() ? QByteArray(m_info->remote_addr) : m_peer.address;
    }
    const char *header(const char *name) const override { return mg_get_header(m_connection, name); }
    int read(char *buffer, size_t size) override { return mg_read(m_connection, buffer, size); }
    void write(const char *data, size_t size) override { mg_write(m_connection, data, size); }
    // The reply reaches the client through the front end.
    void keepUntilDelivered(std::shared_ptr<void> hold) override
    {
        // Without a named peer there is no connection number to wait for, and the hold is released
        // when this call returns.
        if (!m_peer.address.isEmpty())
            m_frontEnd.keepUntilDelivered(m_peer.connection, std::move(hold));
    }

private:
    mg_connection *m_connection;
    const mg_request_info *m_info;
    HttpFrontEnd &m_frontEnd;
    const HttpFrontEnd::Peer m_peer;
};

// The host of a Host header: the part before the port, brackets of an IPv6 address removed.
QString hostOfHostHeader(const char *header)
{
    // Lower-cased because callers compare the result with lower-case names: "Unit.local:8080"
    // gives "unit.local".
    QString host = QString::fromLatin1(header).trimmed().toLower();
    if (host.startsWith(QLatin1Char('['))) {
        const int end = host.indexOf(QLatin1Char(']'));
        // For "[::1]:80" the bracket is at 4, so three characters from 1 give "::1". An unclosed
        // bracket gives an empty host, which neither isUnitName nor isUnitAddress accepts.
        return end < 0 ? QString() : host.mid(1, end - 1);
    }
    const int colon = host.indexOf(QLatin1Char(':'));
    return colon < 0 ? host : host.left(colon);
}

// Compares text, so the host must be written as inet_ntop writes it: "::1" can match,
// "0:0:0:0:0:0:0:1" cannot. The interfaces are listed anew on each call, so a changed address
// counts at once. If they cannot be listed, no host matches.
bool isUnitAddress(const QString &host)
{
    ifaddrs *addresses = nullptr;
    if (getifaddrs(&addresses) != 0)
        return false;
    bool found = false;
    for (const ifaddrs *entry = addresses; entry && !found; entry = entry->ifa_next) {
        // An interface may be listed without an address.
        if (!entry->ifa_addr)
            continue;
        // Cleared for each entry: other address families leave it empty, and the test of its first
        // character then keeps an empty host from matching.
        char text[INET6_ADDRSTRLEN] = {};
        if (entry->ifa_addr->sa_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(entry->ifa_addr)->sin_addr, text, sizeof text);
        else if (entry->ifa_addr->sa_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(entry->ifa_addr)->sin6_addr, text, sizeof text);
        found = text[0] && host == QString::fromLatin1(text);
    }
    // The loop ends through its condition, not a return, so the list is freed on a match too.
    freeifaddrs(addresses);
    return found;
}

// Whether the host is the unit's own name: the system's host name, also under ".local", or
// "localhost" (names compared without case and a trailing dot).
bool isUnitName(QString host)
{
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host.isEmpty())
        return false;
    if (host == QLatin1String("localhost"))
        return true;
    // Zero-filled and passed one byte short, so the name stays terminated even when it is cut.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0])
        return false;
    // The caller passes the host in lower case already; only the system's name needs lowering
    // here.
    const QString own = QString::fromLatin1(name).toLower();
    return host == own || host == own + QLatin1String(".local");
}

// Whether the URL of an Origin or Referer header names the unit itself.
bool namesTheUnit(const char *url, const HttpConnection &connection)
{
    // QUrl gives an IPv6 host without brackets and leaves the port out, so it compares directly
    // with what hostOfHostHeader returns.
    const QString host = QUrl(QString::fromLatin1(url)).host().toLower();
    if (host.isEmpty())
        return false; // "null" and unreadable origins
    const char *hostHeader = connection.header("Host");
    if (hostHeader && host == hostOfHostHeader(hostHeader))
        return true;
    return isUnitAddress(host);
}

Response codeResponse(ResponseCode code, const QString &message = QString())
{
    return Response(TransactionResult(code, message), {});
}

} // namespace

// Counts the request as in progress at the server while it lives.
class HttpHandler::ActiveRequest
{
public:
    // The handlers create this first, so it is destroyed last, on every return path and after the
    // reply was sent.
    explicit ActiveRequest(WebServer &server) : m_server(server) { m_server.requestBegins(); }
    ~ActiveRequest() { m_server.requestEnds(); }
    ActiveRequest(const ActiveRequest &) = delete;
    ActiveRequest &operator=(const ActiveRequest &) = delete;

private:
    WebServer &m_server;
};

bool HttpHandler::handleGet(CivetServer *, mg_connection *connection)
{
    CivetConnection civet(connection, m_server.frontEnd(), m_server.peerToken());
    return handleGet(civet);
}

bool HttpHandler::handlePut(CivetServer *, mg_connection *connection)
{
    CivetConnection civet(connection, m_server.frontEnd(), m_server.peerToken());
    return handlePut(civet);
}

QString HttpHandler::requestPath(const QByteArray &localUri)
{
    // "/api/Show/Level/" becomes "show/level"; a URI of five characters or fewer gives an empty
    // path.
    QString path = QString::fromUtf8(localUri).mid(5);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.toLower();
}

// Fills in what GET and PUT share. Header text is copied, since the pointer belongs to the
// connection while the operation is handed on to the server.
WebOperation HttpHandler::newOperation(HttpConnection &connection, quint8 operation) const
{
    WebOperation web;
    web.input.operation = operation;
    web.input.path = splitPath(requestPath(connection.localUri()), QLatin1Char('/'));
    web.input.source = ServerKind::Web;
    web.remoteAddress = connection.remoteAddress();
    web.input.clientAddress = web.remoteAddress;
    if (const char *authorization = connection.header("Authorization"))
        web.authorization = QByteArray(authorization);
    return web;
}

bool HttpHandler::handleGet(HttpConnection &connection)
{
    const ActiveRequest active(m_server);
    WebOperation web = newOperation(connection, Operation::Get);
    QVariantMap items = parseQueryItems(QString::fromUtf8(connection.queryString()));
    // The map iterates in key order, not in the order of the URL: "?subscribe&set=5" runs set with
    // 5, and "subscribe" stays among the items that become the body.
    for (auto item = items.begin(); item != items.end(); ++item) {
        const int verb = operationFromVerb(item.key());
        if (verb < 0)
            continue;
        web.input.operation = quint8(verb);
        if (verb == Operation::Set) {
            web.valueKind = WebOperation::Value::QueryItem;
            web.value = item.value();
        }
        // Erasing invalidates the iterator, so the value is taken before and the loop is left
        // right after.
        items.erase(item);
        break;
    }
    web.input.body = items;
    const quint8 operation = web.input.operation;
    const bool changesState =
        operation == Operation::Set || operation == Operation::Subscribe || operation == Operation::Unsubscribe;
    // The 403 is given outright because statusOfCode would turn AccessDenied into 401.
    if (changesState && isCrossSite(connection))
        web.immediate =
            WebReply{codeResponse(Code::AccessDenied, QStringLiteral("Cross-site request refused")), 403, {}, {}};
    sendResult(connection, m_server.runOperation(std::move(web)));
    return true;
}

bool HttpHandler::handlePut(HttpConnection &connection)
{
    const ActiveRequest active(m_server);
    // The operation stays None here, as only the parsed body tells set from subscribe.
    WebOperation web = newOperation(connection, Operation::None);
    // Every PUT changes state; a page of another site reaches it once a browser's preflight
    // allowed it.
    if (isCrossSite(connection)) {
        // Refused before the body is read.
        web.immediate =
            WebReply{codeResponse(Code::AccessDenied, QStringLiteral("Cross-site request refused")), 403, {}, {}};
        sendResult(connection, m_server.runOperation(std::move(web)));
        return true;
    }
    // Read here, parsed on the main thread with the operation.
    web.isPut = true;
    web.putBody = readRequestBodyBytes(connection);
    // Only 413 is passed on as it is. Any other failure leaves the status 0, so sendResult derives
    // 400 from MissingParameter.
    if (web.putBody.status == 413)
        web.immediate = WebReply{codeResponse(Code::MissingParameter), 413, {}, {}};
    else if (web.putBody.status != 200)
        web.immediate = WebReply{codeResponse(Code::MissingParameter), 0, {}, {}};
    sendResult(connection, m_server.runOperation(std::move(web)));
    return true;
}

// A code not listed gives 200 and shows only in the JSON, so a new error code needs a case here.
int HttpHandler::statusOfCode(quint8 code)
{
    switch (code) {
    case Code::AccessDenied:
        return 401;
    case Code::NotImplemented:
        return 501;
    case Code::Ok:
        return 200;
    case Code::PathNotFound:
    case Code::ObjectNotFound:
        return 404;
    case Code::InternalError:
    case Code::OperationFailed:
        return 500;
    case Code::NotSupported:
    case Code::NoProjectLoaded:
    case Code::BadOperation:
    case Code::MissingParameter:
    case Code::BadParameterType:
    case Code::BadParameterValue:
    case Code::Unset:
        return 400;
    default:
        return 200;
    }
}

void HttpHandler::sendResult(HttpConnection &connection, WebReply reply)
{
    // Status 0 means "derive it from the response code".
    const int status = reply.status ? reply.status : statusOfCode(reply.response.code);
    HttpResponse(httpStatusText(status), reply.response.toJson()).withHeaders(reply.headers).send(connection);
    // Handed over only after the reply is written, so that the hold lasts through the sending as
    // well as the delivery.
    connection.keepUntilDelivered(std::move(reply.powerHold));
}

bool HttpHandler::isCrossSite(const HttpConnection &connection)
{
    // A browser's request names the host of the page's URL. A page whose name was rebound to the
    // unit's address is same-origin to itself; only the Host tells that it is not the unit.
    if (connection.header("Origin") || connection.header("Sec-Fetch-Site")) {
        // A browser's request without a Host gets an empty host, matches neither test and counts
        // as cross-site.
        const char *hostHeader = connection.header("Host");
        const QString host = hostHeader ? hostOfHostHeader(hostHeader) : QString();
        if (!isUnitName(host) && !isUnitAddress(host))
            return true;
    }
    if (const char *site = connection.header("Sec-Fetch-Site")) {
        const QByteArray value = QByteArray(site).trimmed().toLower();
        if (value != "same-origin" && value != "none")
            return true;
    }
    // Each header that is present must pass, so a foreign Referer is enough to refuse even when
    // Origin names the unit.
    for (const char *name : {"Origin", "Referer"})
        if (const char *url = connection.header(name))
            if (!namesTheUnit(url, connection))
                return true;
    return false;
}
