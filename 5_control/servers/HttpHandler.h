#pragma once
// The request handler of the web server for "/api/": a GET or PUT becomes one remote operation
// and its response a JSON reply whose status follows the response code. GET runs get, or the
// operation of the first verb among the query items in key order ("set" with a value sets a
// single endpoint); PUT runs set from the body's "data" or subscribe from its "subscribe".
//
// A state-changing request (a GET of set, subscribe or unsubscribe, and every PUT) that a browser
// sends from another site is refused with 403 and runs nothing: "Sec-Fetch-Site" other than
// "same-origin" or "none", or an "Origin" or "Referer" whose host is neither the request's "Host"
// nor an address of the unit. One that carries "Origin" or "Sec-Fetch-Site" (a browser's) is
// refused too when its "Host" is neither an address of the unit nor its name (the host name, the
// same under ".local", or "localhost"): a page of another site whose name was rebound to the
// unit's address. Requests without these headers (scripts, show controllers) are served whatever
// their Host.
//
// Other methods keep civetweb's own answer. Called on the embedded server's worker threads.

#include "servers/WebOperation.h"

#include <CivetServer.h>

class HttpConnection;
class WebServer;

class HttpHandler : public CivetHandler
{
public:
    explicit HttpHandler(WebServer &server) : m_server(server) { }

    using CivetHandler::handleGet;
    using CivetHandler::handlePut;

    bool handleGet(CivetServer *server, mg_connection *connection) override;
    bool handlePut(CivetServer *server, mg_connection *connection) override;

    // The same over any connection; they answer every request and return true.
    bool handleGet(HttpConnection &connection);
    bool handlePut(HttpConnection &connection);

    // The lower-cased endpoint path text of a local URI: "/api/" and one trailing "/" removed.
    static QString requestPath(const QByteArray &localUri);
    // The HTTP status of a response code.
    static int statusOfCode(quint8 code);
    // The reply's hold goes once the reply has reached the client.
    static void sendResult(HttpConnection &connection, WebReply reply);
    // Whether a browser sent the request from another site (above).
    static bool isCrossSite(const HttpConnection &connection);

private:
    class ActiveRequest;
    WebOperation newOperation(HttpConnection &connection, quint8 operation) const;

    WebServer &m_server;
};
