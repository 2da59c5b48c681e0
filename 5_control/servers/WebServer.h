#pragma once
// The HTTP front end of the remote-control API (server kind 1): the embedded civetweb server with
// eight workers and one handler for "/api/", behind an HttpFrontEnd on a TCP port (80 by default)
// that hands it only requests that have arrived whole, so that slow clients hold no worker. A
// worker never touches the project: it posts the request to this object and waits until the main
// thread has run it.
//
// The hand-off: the worker and the posted event share one pending slot; the event's destruction
// (run, removed by stop or dropped with the queue) wakes the worker. A worker waits at most
// WorkerGiveUpMs on the injected clock and then answers code 12 with status 503; an event that
// runs after that runs nothing. stop() refuses new requests, removes the posted ones (their
// workers answer 500 "Server in process of shutting down") and returns once every worker has
// written its reply. A reboot or shutdown that an operation queued is held back until its worker
// has sent the reply (the reply carries the controller's hold).
//
// When the unit has a processor password, every request must carry HTTP Basic credentials (any
// user name) whose password's MD5 digest the processor properties accept; otherwise 401 with
// "WWW-Authenticate: Basic realm=\"corvane\"" and nothing run. From the third wrong password of
// one address on, that address is refused at once with 429 for 1 s, doubling with each further
// failure up to 60 s; a right password clears its record. Basic sends the password in clear.
//
// Lives on the main thread: start, stop, customEvent and the operations run there; runOperation
// is called by the workers.

#include "remote_api/controller/LoginLockOut.h"
#include "servers/HttpFrontEnd.h"
#include "servers/WebOperation.h"

#include "remote_api/controller/ProtocolServer.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CivetServer;
class HttpHandler;
class RemoteIoController;
class WaitClock;

class WebServer : public QObject, public ProtocolServer
{
public:
    static constexpr uint64_t WorkerGiveUpMs = 30000;

    struct Options
    {
        // 0 lets the system choose (listeningPort tells which).
        quint16 port = 80;
        // Empty listens on every address.
        QByteArray bindAddress;
        // The clock of the workers' give-up and of the lock-out; null is the system's.
        WaitClock *clock = nullptr;
        // How long a request may take to arrive, from its connection on.
        int requestTimeoutMs = 10000;
    };

    explicit WebServer(RemoteIoController &controller);
    WebServer(RemoteIoController &controller, const Options &options);
    ~WebServer() override;
    WebServer(const WebServer &) = delete;
    WebServer &operator=(const WebServer &) = delete;

    // The factory the controller uses for kind 1: port 80 on every address.
    static std::unique_ptr<ProtocolServer> create(RemoteIoController &controller);

    // The embedded server's options: on a free port of 127.0.0.1, eight workers, connections
    // kept open for the front end.
    static std::vector<std::string> embeddedServerOptions(int requestTimeoutMs);

    void start() override;
    void stop() override;
    bool isRunning() override;
    // HTTP has no push channel.
    void publish(quint16, const RemoteApi::PathElementList &, const QJsonObject &) override { }

    // The port listened on while running, else 0.
    quint16 listeningPort() const;
    // The token of the header line by which the front end names a request's client to the
    // handler; new at every start.
    const QByteArray &peerToken() const { return m_peerToken; }
    HttpFrontEnd &frontEnd() { return m_frontEnd; }

    // Worker thread, around each request the handler serves: stop() waits for the requests in
    // progress, so that the ones it releases still write their reply.
    void requestBegins();
    void requestEnds();

    // Worker thread: runs the operation on the main thread and returns its reply (directly when
    // called on the controller's thread).
    WebReply runOperation(WebOperation operation);

protected:
    void customEvent(QEvent *event) override;

private:
    // Main thread: the password check, then the handler's own reply or the controller's.
    WebReply serve(WebOperation &operation);
    std::optional<WebReply> refusedCredentials(const QByteArray &address, const QByteArray &authorization);

    RemoteIoController &m_controller;
    Options m_options;
    WaitClock &m_clock;
    std::unique_ptr<CivetServer> m_server;
    std::unique_ptr<HttpHandler> m_handler;
    HttpFrontEnd m_frontEnd;
    QByteArray m_peerToken;
    // Held by a worker while it checks m_shuttingDown and posts, by stop() while it sets the flag
    // and removes the posted events.
    QMutex m_mutex;
    std::atomic<bool> m_shuttingDown{false};
    std::mutex m_activeMutex;
    std::condition_variable m_activeEnded;
    int m_activeRequests = 0;
    // Main thread only.
    LoginLockOut m_lockOut;
    // The digest last accepted, so that a client's every request does not pay for the slow hash;
    // forgotten when the processor properties change.
    QByteArray m_acceptedDigest;
};
