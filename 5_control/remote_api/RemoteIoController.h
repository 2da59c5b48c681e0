#pragma once
// The remote-control controller: every request of a protocol server becomes one OperationInput
// and one call of handleOperation, which normalises it (lower-case path and body keys, braces
// removed, nested bodies flattened into "a/b" keys), resolves its path in the installed endpoint
// path tree and runs get, set, list or help. Get reads each endpoint group once per collection
// key; set checks every value (stack lock, body shape, access, type, range) before any setter of
// its group runs and answers with a fresh get. After every operation that did not come from a
// stacked peer the application object is told whether it succeeded (posted, not sent).
//
// The controller owns its protocol servers, at most one per kind, each made by the factory set
// for its kind, and asks the stacking server whether an endpoint is locked by the stack.
//
// It also keeps the subscriptions of the servers' connections and delivers published changes to
// them. The application object reaches it through LocalRemoteIoController, which holds it.
//
// Main thread: the controller, its servers and the project are touched only there, without
// locks.

#include "remote_api/controller/LoginLockOut.h"
#include "remote_api/controller/OperationInput.h"
#include "remote_api/controller/PathMatch.h"
#include "remote_api/controller/ProtocolServer.h"
#include "remote_api/controller/Response.h"
#include "remote_api/registry/EndPointDescriptor.h"
#include "remote_api/registry/GroupHandler.h"

#include "vortan_core/SoftwareVersion.h"

#include <QByteArray>
#include <QEvent>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class StackingProperties;
class WaitClock;
struct ProcessorStatus;

// What a reboot or shutdown request asks of the application object.
enum class RemotePowerAction : quint8 { Reboot = 0, Shutdown = 1 };

// What the controller and its endpoints take from the layers around it
// (RemoteIoController::Services). Any may be empty: no serial number, no event, no version (0.0),
// no project file name, no status record, no reboot or shutdown, no failover.
struct RemoteIoServices
{
    // The processor's serial number, read once at construction.
    std::function<QString()> serialNumber;
    // The event that tells the application object the outcome of an operation.
    std::function<QEvent *(bool success)> outcomeEvent;
    // The running program's version.
    std::function<SoftwareVersion()> softwareVersion;
    // The file name of the current project file (last path component); empty when none is set.
    std::function<QString()> projectFileName;
    // The unit's processor status record; null when there is none.
    std::function<const ProcessorStatus *()> processorStatus;
    // Hands a reboot or shutdown request to the application object: digest is the MD5 digest
    // of the password, empty for a request without one. Runs from the event loop, after the
    // operation that asked for it has returned (queuePowerRequest).
    std::function<void(RemotePowerAction action, const QByteArray &digest)> powerRequest;
    // Hands a failover request to the redundancy manager; true when it was requested.
    std::function<bool()> requestFailover;
    // The clock of the lock-out of wrong reboot and shutdown passwords; null is the system's.
    WaitClock *lockOutClock = nullptr;
};

class RemoteIoController : public QObject
{
    Q_OBJECT

public:
    // Protocol-server kinds.
    static constexpr int LocalConsoleServer = RemoteApi::ServerKind::LocalConsole;
    static constexpr int WebServer = RemoteApi::ServerKind::Web;
    static constexpr int TelnetServer = RemoteApi::ServerKind::Telnet;
    static constexpr int StackingServer = RemoteApi::ServerKind::Stacking;

    using PowerAction = RemotePowerAction;
    using Services = RemoteIoServices;
    // The operation running now, for the handlers it calls: the controller, the request's source
    // kind and its client's address.
    struct RunningOperation
    {
        RemoteIoController &controller;
        quint8 source;
        QByteArray clientAddress;
    };
    // The three counts of devices/statistics as the application keeps them.
    struct DeviceCounts
    {
        quint32 associated = 0;
        quint32 online = 0;
        quint32 error = 0;
    };
    using DeviceCounter = std::function<DeviceCounts()>;
    using ServerFactory = std::function<std::unique_ptr<ProtocolServer>(RemoteIoController &controller)>;

    explicit RemoteIoController(const std::set<int> &serverKinds, const Services &services = {});
    ~RemoteIoController() override;
    RemoteIoController(const RemoteIoController &) = delete;
    RemoteIoController &operator=(const RemoteIoController &) = delete;

    const std::set<int> &serverKinds() const { return m_serverKinds; }
    bool runsServer(int kind) const;

    const Services &services() const { return m_services; }
    // The operation that handleOperation runs now; null outside one.
    static const RunningOperation *running();

    // Queues the request to the power hook, which then runs from the event loop: the reply of the
    // operation that asked for it is with its server first. False (nothing queued) without a hook.
    bool queuePowerRequest(PowerAction action, const QByteArray &digest);
    // Holds back the power requests queued from now on until every hold taken has gone, for a
    // server whose reply leaves after the operation returned (the web server's workers). The hold
    // may go on any thread; the requests held then run from the application's event loop.
    using PowerHold = std::shared_ptr<void>;
    PowerHold holdPowerRequests();
    // The failed passwords of reboot and shutdown requests, by client address, over every server.
    LoginLockOut &powerLockOut() { return m_powerLockOut; }

    void setDeviceCounter(DeviceCounter counter) { m_deviceCounter = std::move(counter); }
    // None without a counter.
    std::optional<DeviceCounts> deviceCounts() const;

    // ---- Remote operations.

    // Runs one request; never throws. A handler that throws answers code 11 with the exception's
    // text. A call made while another runs (from a nested event loop) is refused with code 11,
    // "Busy". Edits refused with a text inside it open no message box: the texts are added to
    // the reply's messages.
    Q_INVOKABLE RemoteApi::Response handleOperation(OperationInput input);

    // The operations on a normalised path (and body); handleOperation runs them.
    RemoteApi::Response get(const RemoteApi::PathElementList &path);
    RemoteApi::Response list(const RemoteApi::PathElementList &path);
    RemoteApi::Response help(const RemoteApi::PathElementList &path);
    RemoteApi::Response set(const RemoteApi::PathElementList &path, const QVariantMap &body, bool fromStackedPeer);

    // ---- Subscriptions: a normalised request path, as the client wrote it, to the connections
    // subscribed at it. An entry goes with its last subscriber (its path is remembered, up to
    // MaxSubscriptions of them, so that unsubscribing there again is told that no matching
    // subscriber is left rather than that the path never had one); a subscriber holds at most
    // MaxSubscriptionsPerSubscriber paths and the table at most MaxSubscriptions in all, so that
    // a client cannot grow it (and every publication) without bound.
    static constexpr std::size_t MaxSubscriptionsPerSubscriber = 256;
    static constexpr std::size_t MaxSubscriptions = 4096;
    using SubscriptionTable = std::map<RemoteApi::PathElementList, std::set<RemoteApi::Subscriber>>;

    // Virtual so that a server's tests can stand in for them.
    virtual RemoteApi::Response subscribe(const RemoteApi::PathElementList &path,
                                          const RemoteApi::Subscriber &subscriber);
    virtual RemoteApi::Response unsubscribe(const RemoteApi::PathElementList &path,
                                            const RemoteApi::Subscriber &subscriber);
    // Drops every subscription of a connection that has closed, so that a later connection given
    // the same id hears nothing of it. Servers call it when a connection goes.
    virtual void removeSubscriber(const RemoteApi::Subscriber &subscriber);
    // Hands json to every subscriber whose path prefix-matches changedPath, once each, in order of
    // server kind and connection id, through the server of its kind; then to the stacking server.
    void notifySubscribers(const RemoteApi::PathElementList &changedPath, const QJsonObject &json);
    // The current value at path, wrapped in one single-entry object per element.
    QJsonObject changeDocument(const RemoteApi::PathElementList &path);
    // Publishes the current value of one endpoint to the subscribers of its registry path.
    void publishChange(const RemoteApi::EndPointId &id);
    const SubscriptionTable &subscriptions() const { return m_subscriptions; }

    // ---- Protocol servers, by kind (0 console, 1 web, 2 telnet, 4 stacking).

    // The factory createServer uses for a kind; kind 3 and kinds above 4 take none.
    void setServerFactory(quint8 kind, ServerFactory factory);
    // Makes the server of the kind, stopped, unless one exists (true); false for kind 3, a kind
    // above 4 or a kind without a factory.
    bool createServer(quint8 kind);
    // Whether the server of the kind runs afterwards: false when there is none or when its start
    // failed (a port already taken, for one), which is logged. A running server is not started
    // again; a stopped one is tried again at every call.
    bool startServer(quint8 kind);
    bool stopServer(quint8 kind);
    // 255 removes every server.
    void removeServer(quint8 kind);
    ProtocolServer *server(quint8 kind) const;
    StackingServerInterface *stackingServer() const;
    void removeStacking();
    // Replaces the stacking server by a new, started one for the settings; as leader hands it
    // the enabled stack groups.
    void applyStacking(const StackingProperties &properties);
    // True when the stack locks the endpoint for a request: never on the leader, never for a
    // request of a stacked peer, never without a stacking server.
    bool isStackLocked(RemoteApi::EndPointId id, bool fromStackedPeer) const;
    void setStackGroups(const StackGroupSet &groups);
    void sendStackingChanges();

    bool stackingLeader() const { return m_stackingLeader; }
    quint8 stackingId() const { return m_stackingId; }
    const QString &processorSerial() const { return m_processorSerial; }
    const QString &processorName() const { return m_processorName; }

    // Creates the servers of the kinds given at construction, stopped.
    void createServers();
    // Deletes every server, running or not.
    void removeAllServers();
    void setProcessorName(const QString &name);

    // The connections dropped so far, one line each ("removeSubscriber <kind> <connection id>"),
    // so that a server's handling of closing connections can be checked.
    const QStringList &calls() const { return m_calls; }

protected:
    void record(const QString &call) { m_calls << call; }

private:
    struct FetchOptions
    {
        quint32 fetchType = 0; // 0 value, 1 title, 2 help entry
        bool substituteKeys = true;
    };
    RemoteApi::Response dispatch(const OperationInput &input);
    RemoteApi::TransactionResult fetch(RemoteApi::PathMatch &match, const FetchOptions &options, QJsonObject &json);
    RemoteApi::TransactionResult fetchEndPoint(RemoteApi::PathMatch &match, const FetchOptions &options,
                                               QJsonObject &json);
    RemoteApi::TransactionResult fetchChildren(RemoteApi::PathMatch &match, const FetchOptions &options,
                                               QJsonObject &json);
    RemoteApi::TransactionResult fetchGroup(RemoteApi::PathMatch &match, const FetchOptions &options,
                                            QJsonObject &json);
    RemoteApi::Response fetchResponse(const RemoteApi::PathElementList &path, quint32 fetchType);

    RemoteApi::TransactionResult setAt(const RemoteApi::PathElementList &path, RemoteApi::PathMatch &match,
                                       const QVariantMap &body, bool fromStackedPeer);
    RemoteApi::TransactionResult setEndPoint(const RemoteApi::PathElementList &path, RemoteApi::PathMatch &match,
                                             const QVariantMap &body, bool fromStackedPeer);
    RemoteApi::TransactionResult setInGroup(const RemoteApi::PathElementList &path, RemoteApi::PathMatch &match,
                                            const QVariantMap &body, bool fromStackedPeer);
    RemoteApi::TransactionResult setChildren(const RemoteApi::PathElementList &path, RemoteApi::PathMatch &match,
                                             const QVariantMap &body, bool fromStackedPeer);
    RemoteApi::TransactionResult callGroupSetter(quint8 group, const RemoteApi::PathElementList &path,
                                                 const QList<QVariant> &keys,
                                                 const RemoteApi::EndPointValueMap &values);
    // The failure of a value for the endpoint, or none when it may be written: stack lock,
    // access, type and range in this order. writablePath names the endpoint in the message.
    std::optional<RemoteApi::TransactionResult> refusal(const RemoteApi::EndPointDescriptor &descriptor,
                                                        const QString &writablePath, const QVariant &value,
                                                        bool fromStackedPeer) const;

    // Records the path of an entry that lost its last subscriber.
    void rememberEmptiedPath(const RemoteApi::PathElementList &path);

    SubscriptionTable m_subscriptions;
    std::set<RemoteApi::PathElementList> m_emptiedPaths;
    std::size_t m_subscriptionCount = 0;
    std::map<RemoteApi::Subscriber, std::size_t> m_subscriptionsBySubscriber;

    std::map<quint8, std::unique_ptr<ProtocolServer>> m_servers;
    std::map<quint8, ServerFactory> m_serverFactories;
    bool m_stackingLeader = false;
    quint8 m_stackingId = 0;
    QString m_processorSerial;
    QString m_processorName;

    std::set<int> m_serverKinds;
    Services m_services;
    LoginLockOut m_powerLockOut;
    struct PowerGate;
    std::shared_ptr<PowerGate> m_powerGate;
    DeviceCounter m_deviceCounter;
    bool m_operationRunning = false;
    // The paths of the children a set has applied so far (for the reply of a failed one).
    std::vector<RemoteApi::PathElementList> m_appliedChildren;
    QStringList m_calls;
};

namespace RemoteApi {

// The change document of one endpoint: for a path without a parameter element the controller's
// change document of it; for one with, the documents of every key of its collection merged into
// one object (empty when the collection lists no keys).
QJsonObject evaluateEndPoint(RemoteIoController &controller, const EndPointId &id);
// Copies the keys target lacks; a key both hold becomes the merge of the two values as objects.
void mergeInto(QJsonObject &target, const QJsonObject &source);

} // namespace RemoteApi
