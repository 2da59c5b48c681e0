#include "servers/WebServer.h"

#include "servers/HttpHandler.h"
#include "servers/HttpHelpers.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/ResponseCode.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include "os/threads/WaitClock.h"
#include "vortan_core/Log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QRandomGenerator>
#include <QThread>

#include <CivetServer.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace RemoteApi;

namespace {

int remoteOperationEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

// The reply slot that a worker and its event share: whichever ends last frees it, so an event
// that runs after its worker gave up writes into live memory.
struct PendingReply
{
    std::mutex mutex;
    std::condition_variable ended;
    bool eventGone = false;
    bool abandoned = false;
    std::optional<WebReply> reply;
};

class RemoteOperationHttpEvent : public QEvent
{
public:
    RemoteOperationHttpEvent(WebOperation operation_, std::shared_ptr<PendingReply> pending_)
        : QEvent(QEvent::Type(remoteOperationEventType())),
          operation(std::move(operation_)),
          pending(std::move(pending_))
    { }
    // Run, removed before delivery or dropped with the queue: the worker wakes exactly once.
    ~RemoteOperationHttpEvent() override
    {
        std::lock_guard<std::mutex> lock(pending->mutex);
        pending->eventGone = true;
        pending->ended.notify_all();
    }

    WebOperation operation;
    std::shared_ptr<PendingReply> pending;
};

WebReply shutdownReply()
{
    return WebReply{
        Response(TransactionResult(Code::OperationFailed, QStringLiteral("Server in process of shutting down")), {}),
        0,
        {},
        {}};
}

// A request that waited too long for the main thread, or a body the front end cannot hold.
Response busyResponse()
{
    return Response(TransactionResult(Code::OperationFailed, QStringLiteral("Server busy")), {});
}

// The MD5 digest of the password of "Basic <base64 of user:password>"; empty when the header is
// not of that form.
QByteArray basicPasswordDigest(const QByteArray &authorization)
{
    const int blank = authorization.indexOf(' ');
    if (blank < 0 || authorization.left(blank).toLower() != "basic")
        return {};
    const auto decoded =
        QByteArray::fromBase64Encoding(authorization.mid(blank + 1).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QByteArray credentials = *decoded;
    const int colon = credentials.indexOf(':');
    QByteArray digest;
    if (colon >= 0)
        digest = QCryptographicHash::hash(credentials.mid(colon + 1), QCryptographicHash::Md5);
    credentials.fill('\0');
    return digest;
}

int logMessage(const mg_connection *, const char *message)
{
    debugPrintf("CivetWeb error: %s\n", message);
    return 1;
}

} // namespace

WebServer::WebServer(RemoteIoController &controller) : WebServer(controller, Options{}) { }

WebServer::WebServer(RemoteIoController &controller, const Options &options)
    : m_controller(controller),
      m_options(options),
      m_clock(options.clock ? *options.clock : systemWaitClock()),
      m_lockOut(m_clock)
{
    if (ProcessorProperties *properties = ProcessorProperties::instance())
        QObject::connect(properties, &ProcessorProperties::changed, this, [this] {
            m_acceptedDigest.fill('\0');
            m_acceptedDigest.clear();
        });
}

WebServer::~WebServer()
{
    stop();
    m_acceptedDigest.fill('\0');
}

std::unique_ptr<ProtocolServer> WebServer::create(RemoteIoController &controller)
{
    return std::make_unique<WebServer>(controller);
}

std::vector<std::string> WebServer::embeddedServerOptions(int requestTimeoutMs)
{
    return {
        "listening_ports",
        "127.0.0.1:0",
        "num_threads",
        "8",
        // The front end may hand on a burst of requests at once.
        "listen_backlog",
        "4096",
        "url_rewrite_patterns",
        "/default/=/api/",
        // A connection of the front end that sends nothing holds its worker no longer than this.
        "request_timeout_ms",
        std::to_string(requestTimeoutMs),
        // One write per reply; without this the reply after the first on a kept-alive connection
        // waits for the client's delayed acknowledgement.
        "tcp_nodelay",
        "1",
        // The front end keeps its connections open from one request to the next (each held by
        // one worker) and closes one idle for UpstreamPool::IdleMs itself, well before this.
        "enable_keep_alive",
        "yes",
        "keep_alive_timeout_ms",
        "60000",
        // No answer of the embedded server's own to a browser's preflight: by default it grants
        // every origin and method, which would let any page send a PUT.
        "access_control_allow_origin",
        "",
        "access_control_allow_methods",
        "",
    };
}

void WebServer::start()
{
    // The embedded server listens on loopback only, for the front end.
    const std::vector<std::string> options = embeddedServerOptions(m_options.requestTimeoutMs);
    CivetCallbacks callbacks;
    callbacks.log_message = &logMessage;
    // A running server is stopped first: the new one binds the same port.
    if (m_server)
        stop();
    try {
        m_server = std::make_unique<CivetServer>(options, &callbacks);
    } catch (const CivetException &) {
        m_server.reset();
    }
    const std::vector<int> backendPorts =
        m_server && m_server->getContext() ? m_server->getListeningPorts() : std::vector<int>();
    m_peerToken = QByteArray::number(QRandomGenerator::system()->generate64(), 16) +
        QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    HttpFrontEnd::Options frontEnd;
    frontEnd.bindAddress = m_options.bindAddress;
    frontEnd.port = m_options.port;
    frontEnd.backendPort = backendPorts.empty() ? 0 : quint16(backendPorts.front());
    frontEnd.peerToken = m_peerToken;
    frontEnd.requestTimeoutMs = m_options.requestTimeoutMs;
    // A worker answers by WorkerGiveUpMs whatever the main thread does.
    frontEnd.answerTimeoutMs = int(WorkerGiveUpMs) + m_options.requestTimeoutMs;
    frontEnd.clock = &m_clock;
    // The front end's own answers read as the handler's: a request it cannot read or hold never
    // reaches a worker.
    frontEnd.ownReply = [](int status) {
        const Response response = status == 503 ? busyResponse()
            : status == 502                     ? Response(TransactionResult(Code::InternalError), {})
                                                : Response(TransactionResult(Code::MissingParameter), {});
        return HttpResponse(httpStatusText(status), response.toJson()).bytes();
    };
    if (backendPorts.empty() || !m_frontEnd.start(frontEnd)) {
        m_server.reset();
        debugPrintf("Web server failed to start\n");
        return;
    }
    m_handler = std::make_unique<HttpHandler>(*this);
    m_server->addHandler("/api/", m_handler.get());
}

void WebServer::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_shuttingDown = true;
        // Their workers wake as the events go and answer that the server is shutting down.
        QCoreApplication::removePostedEvents(this, remoteOperationEventType());
    }
    // The embedded server drops every write once it is told to stop: the released workers write
    // their reply first. A request still arriving is ended by the request time-out.
    {
        std::unique_lock<std::mutex> lock(m_activeMutex);
        m_activeEnded.wait_for(lock, std::chrono::milliseconds(m_options.requestTimeoutMs),
                               [this] { return m_activeRequests == 0; });
    }
    m_server.reset();
    // After the embedded server: the replies it wrote last still reach their clients.
    m_frontEnd.stop();
    m_handler.reset();
    m_shuttingDown = false;
}

bool WebServer::isRunning()
{
    return m_server && m_server->getContext() != nullptr && m_frontEnd.port() != 0;
}

quint16 WebServer::listeningPort() const
{
    return m_server ? m_frontEnd.port() : 0;
}

void WebServer::requestBegins()
{
    std::lock_guard<std::mutex> lock(m_activeMutex);
    ++m_activeRequests;
}

void WebServer::requestEnds()
{
    std::lock_guard<std::mutex> lock(m_activeMutex);
    if (--m_activeRequests == 0)
        m_activeEnded.notify_all();
}

WebReply WebServer::runOperation(WebOperation operation)
{
    if (m_controller.thread() == QThread::currentThread())
        return serve(operation);
    const auto pending = std::make_shared<PendingReply>();
    {
        QMutexLocker lock(&m_mutex);
        if (m_shuttingDown)
            return shutdownReply();
        QCoreApplication::postEvent(this, new RemoteOperationHttpEvent(std::move(operation), pending));
    }
    const uint64_t deadlineMs = m_clock.nowMs() + WorkerGiveUpMs;
    const int wakeUp = m_clock.addWakeUp([pending] {
        std::lock_guard<std::mutex> lock(pending->mutex);
        pending->ended.notify_all();
    });
    std::optional<WebReply> reply;
    bool gaveUp = false;
    {
        std::unique_lock<std::mutex> lock(pending->mutex);
        while (!pending->eventGone) {
            const int blockMs = m_clock.blockingMsUntil(deadlineMs);
            if (blockMs == 0) {
                pending->abandoned = true;
                gaveUp = true;
                break;
            }
            if (blockMs < 0)
                pending->ended.wait(lock);
            else
                pending->ended.wait_for(lock, std::chrono::milliseconds(blockMs));
        }
        reply = std::move(pending->reply);
    }
    m_clock.removeWakeUp(wakeUp);
    if (gaveUp)
        return WebReply{busyResponse(), 503, {}, {}};
    return reply ? *reply : shutdownReply();
}

void WebServer::customEvent(QEvent *event)
{
    if (event->type() != remoteOperationEventType())
        return;
    auto *operationEvent = static_cast<RemoteOperationHttpEvent *>(event);
    {
        std::lock_guard<std::mutex> lock(operationEvent->pending->mutex);
        if (operationEvent->pending->abandoned)
            return; // its worker has answered 503 already
    }
    WebReply reply = serve(operationEvent->operation);
    std::lock_guard<std::mutex> lock(operationEvent->pending->mutex);
    operationEvent->pending->reply = std::move(reply);
}

WebReply WebServer::serve(WebOperation &operation)
{
    if (std::optional<WebReply> refused = refusedCredentials(operation.remoteAddress, operation.authorization))
        return *refused;
    if (operation.immediate)
        return *operation.immediate;
    std::optional<WebReply> reply = takePutBody(operation);
    if (!reply) {
        completeOperation(operation);
        RemoteIoController::PowerHold hold = m_controller.holdPowerRequests();
        reply = WebReply{m_controller.handleOperation(operation.input), 0, {}, std::move(hold)};
    }
    releaseLargeBody(operation);
    return *reply;
}

std::optional<WebReply> WebServer::refusedCredentials(const QByteArray &address, const QByteArray &authorization)
{
    const ProcessorProperties *properties = ProcessorProperties::instance();
    if (!properties || !properties->data().hasPassword)
        return std::nullopt;
    if (const uint64_t lockedMs = m_lockOut.lockedForMs(address)) {
        const qint64 retrySeconds = qint64((lockedMs + 999) / 1000);
        return WebReply{Response(TransactionResult(Code::AccessDenied, QStringLiteral("Too many failed logins")), {}),
                        429,
                        {{"Retry-After", QByteArray::number(retrySeconds)}},
                        {}};
    }
    QByteArray digest = basicPasswordDigest(authorization);
    const bool accepted =
        !digest.isEmpty() && (sameDigest(digest, m_acceptedDigest) || properties->checkAuthDigest(digest));
    if (accepted) {
        if (!sameDigest(digest, m_acceptedDigest))
            m_acceptedDigest = digest;
        m_lockOut.recordSuccess(address);
        digest.fill('\0');
        return std::nullopt;
    }
    digest.fill('\0');
    // A request without credentials is the first step of every client's log-in, not a guess.
    if (!authorization.isEmpty())
        m_lockOut.recordFailure(address);
    return WebReply{Response(TransactionResult(Code::AccessDenied, QString()), {}),
                    401,
                    {{"WWW-Authenticate", "Basic realm=\"corvane\""}},
                    {}};
}
