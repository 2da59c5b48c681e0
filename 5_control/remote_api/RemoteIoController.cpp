#include "remote_api/RemoteIoController.h"

#include "os/threads/WaitClock.h"
#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/controller/HelpEntry.h"
#include "remote_api/controller/ValueChecks.h"
#include "vortan_core/Log.h"
#include "vortan_core/RemoteOperationScope.h"
#include "zentavo_objects/StackingProperties.h"

#include <QCoreApplication>

#include <exception>
#include <mutex>
#include <vector>

using namespace RemoteApi;

namespace {

Response responseOf(ResponseCode code, const QString &message = QString())
{
    return Response(TransactionResult(code, message), QJsonObject());
}

QString pathText(const PathElementList &path)
{
    return joinPath(path, nullptr, QLatin1Char('/'));
}

TransactionResult notAProperty(const QString &key, const PathElementList &path)
{
    return TransactionResult(Code::PathNotFound, key + QStringLiteral(" is not a property of ") + pathText(path));
}

const QList<QVariant> &oneInvalidKey()
{
    static const QList<QVariant> keys{QVariant()};
    return keys;
}

// Moves the match to the last node of the subtree of the node it is on.
void skipSubtree(PathMatch &match)
{
    const quint32 depth = match.current()->depth();
    while (match.next()) {
        if (match.current()->depth() <= depth) {
            match.previous();
            return;
        }
    }
}

// Set apart so that one malformed request cannot end the process: nothing may leave a slot.
class OperationGuard
{
public:
    explicit OperationGuard(bool &running) : m_running(running) { m_running = true; }
    ~OperationGuard() { m_running = false; }
    OperationGuard(const OperationGuard &) = delete;
    OperationGuard &operator=(const OperationGuard &) = delete;

private:
    bool &m_running;
};

// The operation handleOperation runs now (main thread only).
const RemoteIoController::RunningOperation *runningOperation = nullptr;

// Names the operation as the running one while it runs; the one before comes back afterwards.
class RunningScope
{
public:
    explicit RunningScope(const RemoteIoController::RunningOperation &operation) : m_previous(runningOperation)
    {
        runningOperation = &operation;
    }
    ~RunningScope() { runningOperation = m_previous; }
    RunningScope(const RunningScope &) = delete;
    RunningScope &operator=(const RunningScope &) = delete;

private:
    const RemoteIoController::RunningOperation *m_previous;
};

} // namespace

void RemoteApi::mergeInto(QJsonObject &target, const QJsonObject &source)
{
    for (auto entry = source.begin(); entry != source.end(); ++entry) {
        const auto held = target.find(entry.key());
        if (held == target.end()) {
            target.insert(entry.key(), entry.value());
        } else {
            QJsonObject merged = held.value().toObject();
            mergeInto(merged, entry.value().toObject());
            held.value() = merged;
        }
    }
}

QJsonObject RemoteApi::evaluateEndPoint(RemoteIoController &controller, const EndPointId &id)
{
    const PathMatch match = locateEndPoint(registry(), id, true);
    if (match.isEmpty())
        return QJsonObject();
    PathElementList path = match.current()->path();
    const std::optional<quint32> idx = parameterIndex(path);
    if (!idx)
        return controller.changeDocument(path);
    QJsonObject result;
    const CollectionHandler *collection = match.binding.collection;
    if (!collection || *idx >= path.size())
        return result;
    QList<QVariant> keys;
    collection->listKeys(keys);
    for (const QVariant &key : keys) {
        path[*idx] = PathElement(collection->keyToText(key));
        mergeInto(result, controller.changeDocument(path));
    }
    return result;
}

RemoteIoController::RemoteIoController(const std::set<int> &serverKinds, const Services &services)
    : m_serverKinds(serverKinds),
      m_services(services),
      m_powerLockOut(services.lockOutClock ? *services.lockOutClock : systemWaitClock()),
      m_powerGate(std::make_shared<PowerGate>())
{
    static const int registered = qRegisterMetaType<OperationInput>("OperationInput");
    (void)registered;
    if (m_services.serialNumber)
        m_processorSerial = m_services.serialNumber();
}

RemoteIoController::~RemoteIoController()
{
    m_servers.clear();
}

bool RemoteIoController::runsServer(int kind) const
{
    ProtocolServer *running = kind >= 0 && kind < 255 ? server(quint8(kind)) : nullptr;
    return running && running->isRunning();
}

const RemoteIoController::RunningOperation *RemoteIoController::running()
{
    return runningOperation;
}

// The power requests held back while a server's reply is still on its way; shared with the holds,
// which may go on a worker thread.
struct RemoteIoController::PowerGate
{
    std::mutex mutex;
    int holds = 0;
    std::vector<std::function<void()>> held;
};

bool RemoteIoController::queuePowerRequest(PowerAction action, const QByteArray &digest)
{
    if (!m_services.powerRequest)
        return false;
    std::function<void()> request = [hook = m_services.powerRequest, action, digest] { hook(action, digest); };
    {
        std::lock_guard<std::mutex> lock(m_powerGate->mutex);
        if (m_powerGate->holds > 0) {
            m_powerGate->held.push_back(std::move(request));
            return true;
        }
    }
    // Queued to this object: a controller that goes first drops the request.
    QMetaObject::invokeMethod(this, std::move(request), Qt::QueuedConnection);
    return true;
}

RemoteIoController::PowerHold RemoteIoController::holdPowerRequests()
{
    {
        std::lock_guard<std::mutex> lock(m_powerGate->mutex);
        ++m_powerGate->holds;
    }
    return PowerHold(nullptr, [gate = m_powerGate](void *) {
        std::vector<std::function<void()>> released;
        {
            std::lock_guard<std::mutex> lock(gate->mutex);
            if (--gate->holds == 0)
                released.swap(gate->held);
        }
        QCoreApplication *application = QCoreApplication::instance();
        for (std::function<void()> &request : released) {
            if (application)
                QMetaObject::invokeMethod(application, std::move(request), Qt::QueuedConnection);
        }
    });
}

std::optional<RemoteIoController::DeviceCounts> RemoteIoController::deviceCounts() const
{
    if (!m_deviceCounter)
        return std::nullopt;
    return m_deviceCounter();
}

// ---- Operations.

Response RemoteIoController::handleOperation(OperationInput input)
{
    Response response;
    if (m_operationRunning) {
        logMessage(LogPriorities::Warning, "Remote control: an operation arrived while another ran; refused");
        response = responseOf(Code::InternalError, QStringLiteral("Busy"));
    } else {
        OperationGuard running(m_operationRunning);
        RemoteOperationScope remote;
        const RunningOperation operation{*this, input.source, input.clientAddress};
        const RunningScope current(operation);
        try {
            normaliseInput(input);
            response = dispatch(input);
        } catch (const std::exception &error) {
            logMessage(LogPriorities::Error, "Remote control: operation %u on \"%s\" failed: %s", input.operation,
                       qUtf8Printable(pathText(input.path)), error.what());
            response = responseOf(Code::InternalError, QString::fromUtf8(error.what()));
        } catch (...) {
            logMessage(LogPriorities::Error, "Remote control: operation %u on \"%s\" failed", input.operation,
                       qUtf8Printable(pathText(input.path)));
            response = responseOf(Code::InternalError, QStringLiteral("Unknown exception"));
        }
        for (const QString &refusal : remote.refusals()) {
            if (!response.messages.contains(refusal))
                response.messages << refusal;
        }
    }
    if (input.source != ServerKind::Stacking && m_services.outcomeEvent) {
        if (QCoreApplication *application = QCoreApplication::instance())
            QCoreApplication::postEvent(application, m_services.outcomeEvent(response.code == Code::Ok),
                                        Qt::NormalEventPriority);
    }
    return response;
}

Response RemoteIoController::dispatch(const OperationInput &input)
{
    switch (input.operation) {
    case Operation::Get:
        return get(input.path);
    case Operation::Set:
        return set(input.path, input.body, input.source == ServerKind::Stacking);
    case Operation::Subscribe:
        return subscribe(input.path, input.subscriber);
    case Operation::Unsubscribe:
        return unsubscribe(input.path, input.subscriber);
    case Operation::List:
        return list(input.path);
    case Operation::Help:
        return help(input.path);
    default:
        return responseOf(Code::BadOperation);
    }
}

Response RemoteIoController::get(const PathElementList &path)
{
    PathMatch match = resolvePath(registry(), path, true, nullptr);
    if (match.isEmpty())
        return responseOf(Code::PathNotFound);
    QJsonObject json;
    TransactionResult result = fetch(match, FetchOptions{0, true}, json);
    const ResponseCode code = result.effectiveCode();
    if (code == Code::NotSupported || code == Code::NotImplemented) {
        json = QJsonObject();
        result = TransactionResult(Code::PathNotFound);
    }
    return Response(result, json);
}

Response RemoteIoController::list(const PathElementList &path)
{
    return fetchResponse(path, 1);
}

Response RemoteIoController::help(const PathElementList &path)
{
    return fetchResponse(path, 2);
}

Response RemoteIoController::fetchResponse(const PathElementList &path, quint32 fetchType)
{
    PathMatch match = resolvePath(registry(), path, false, nullptr);
    if (match.isEmpty())
        return responseOf(Code::PathNotFound);
    QJsonObject json;
    const TransactionResult result = fetch(match, FetchOptions{fetchType, false}, json);
    return Response(result, json);
}

// ---- Subscriptions.

Response RemoteIoController::subscribe(const PathElementList &path, const Subscriber &subscriber)
{
    if (resolvePath(registry(), path, false, nullptr).isEmpty())
        return responseOf(Code::PathNotFound);
    const QString message = QStringLiteral("Subscribed to ") + pathText(path);
    const auto entry = m_subscriptions.find(path);
    if (entry != m_subscriptions.end() && entry->second.count(subscriber))
        return responseOf(Code::Ok, message);
    std::size_t &held = m_subscriptionsBySubscriber[subscriber];
    if (held >= MaxSubscriptionsPerSubscriber || m_subscriptionCount >= MaxSubscriptions) {
        if (held == 0)
            m_subscriptionsBySubscriber.erase(subscriber);
        return responseOf(Code::BadOperation, QStringLiteral("Too many subscriptions"));
    }
    m_subscriptions[path].insert(subscriber);
    m_emptiedPaths.erase(path);
    ++held;
    ++m_subscriptionCount;
    return responseOf(Code::Ok, message);
}

Response RemoteIoController::unsubscribe(const PathElementList &path, const Subscriber &subscriber)
{
    if (resolvePath(registry(), path, false, nullptr).isEmpty())
        return responseOf(Code::PathNotFound);
    const auto entry = m_subscriptions.find(path);
    if (entry == m_subscriptions.end() && !m_emptiedPaths.count(path))
        return responseOf(Code::BadParameterValue, QStringLiteral("No subscription found at ") + pathText(path));
    if (entry == m_subscriptions.end() || entry->second.erase(subscriber) == 0)
        return responseOf(Code::BadParameterValue, QStringLiteral("No matching subscriber found at ") + pathText(path));
    if (entry->second.empty()) {
        m_subscriptions.erase(entry);
        rememberEmptiedPath(path);
    }
    --m_subscriptionCount;
    const auto held = m_subscriptionsBySubscriber.find(subscriber);
    if (held != m_subscriptionsBySubscriber.end() && --held->second == 0)
        m_subscriptionsBySubscriber.erase(held);
    // The spelling is what clients of this interface match on.
    return responseOf(Code::Ok, QStringLiteral("Unubscribed from ") + pathText(path));
}

void RemoteIoController::removeSubscriber(const Subscriber &subscriber)
{
    record(QStringLiteral("removeSubscriber %1 %2").arg(int(subscriber.serverKind)).arg(int(subscriber.connectionId)));
    for (auto entry = m_subscriptions.begin(); entry != m_subscriptions.end();) {
        if (entry->second.erase(subscriber))
            --m_subscriptionCount;
        if (entry->second.empty()) {
            rememberEmptiedPath(entry->first);
            entry = m_subscriptions.erase(entry);
        } else {
            ++entry;
        }
    }
    m_subscriptionsBySubscriber.erase(subscriber);
}

void RemoteIoController::rememberEmptiedPath(const PathElementList &path)
{
    // Bounded like the table: past it the record starts again, and an old path reads as never
    // subscribed.
    if (m_emptiedPaths.size() >= MaxSubscriptions)
        m_emptiedPaths.clear();
    m_emptiedPaths.insert(path);
}

void RemoteIoController::notifySubscribers(const PathElementList &changedPath, const QJsonObject &json)
{
    std::set<Subscriber> targets;
    for (const auto &[path, subscribers] : m_subscriptions) {
        if (prefixMatches(path, changedPath))
            targets.insert(subscribers.begin(), subscribers.end());
    }
    for (const Subscriber &target : targets) {
        if (ProtocolServer *found = server(target.serverKind))
            found->publish(target.connectionId, changedPath, json);
    }
    if (ProtocolServer *stacking = server(ServerKind::Stacking))
        stacking->publish(0, changedPath, json);
}

void RemoteIoController::publishChange(const EndPointId &id)
{
    const PathMatch match = locateEndPoint(registry(), id, true);
    if (match.isEmpty())
        return;
    notifySubscribers(match.current()->path(), evaluateEndPoint(*this, id));
}

QJsonObject RemoteIoController::changeDocument(const PathElementList &path)
{
    const Response response = get(path);
    // Without any value the innermost object stays empty.
    QJsonValue value(QJsonValue::Undefined);
    if (!response.result.isEmpty())
        value = *response.result.begin();
    for (auto element = path.rbegin(); element != path.rend(); ++element) {
        QJsonObject wrapped;
        if (!value.isUndefined())
            wrapped.insert(element->text, value);
        value = wrapped;
    }
    return value.isObject() ? value.toObject() : QJsonObject();
}

TransactionResult RemoteIoController::fetch(PathMatch &match, const FetchOptions &options, QJsonObject &json)
{
    if (match.current()->endPointId != NoEndPoint)
        return fetchEndPoint(match, options, json);
    if (match.binding.group == 255 || options.fetchType != 0)
        return fetchChildren(match, options, json);
    return fetchGroup(match, options, json);
}

TransactionResult RemoteIoController::fetchEndPoint(PathMatch &match, const FetchOptions &options, QJsonObject &json)
{
    const PathNode &node = *match.current();
    const EndPointDescriptor *descriptor = findEndPoint(node.endPointId);
    if (!descriptor)
        return TransactionResult(Code::PathNotFound);
    const QList<QVariant> &keys = match.binding.keys.isEmpty() ? oneInvalidKey() : match.binding.keys;
    const QString jsonKey = node.element.textFor(options.substituteKeys ? &keys.first() : nullptr);

    switch (options.fetchType) {
    case 0: {
        TransactionResult result;
        if (descriptor->getter) {
            result = descriptor->getter(keys.first(), node.endPointId);
        } else {
            const GroupHandler *group = findGroupHandler(match.binding.group);
            if (!group || !group->getter)
                return TransactionResult(Code::PathNotFound);
            result = group->getter(keys.first(), EndPointIdSet{node.endPointId});
        }
        const auto entry = result.results.find(node.endPointId);
        if (result.effectiveCode() == Code::Ok && entry != result.results.end())
            json.insert(jsonKey, entry->second.value);
        return result;
    }
    case 1: {
        json.insert(jsonKey, descriptor->title);
        TransactionResult result(Code::Ok);
        result.setEndPointResult(node.endPointId, EndPointResult{Code::Ok, QString(), descriptor->title});
        return result;
    }
    case 2: {
        helpEntry(*descriptor, jsonKey, json);
        TransactionResult result(Code::Ok);
        result.setEndPointResult(node.endPointId, EndPointResult{Code::Ok, QString(), QJsonValue()});
        return result;
    }
    default:
        return TransactionResult(Code::InternalError, QStringLiteral("Unrecognised fetch type"));
    }
}

TransactionResult RemoteIoController::fetchChildren(PathMatch &match, const FetchOptions &options, QJsonObject &json)
{
    const PathNode *start = match.current();
    TransactionResult result;
    QJsonObject sub;
    while (match.next()) {
        if (match.current()->depth() <= start->depth()) {
            match.previous();
            break;
        }
        result.merge(fetch(match, options, sub));
    }
    if (!sub.isEmpty()) {
        const QList<QVariant> &keys = match.binding.keys;
        json.insert(start->element.textFor(options.substituteKeys && !keys.isEmpty() ? &keys.first() : nullptr), sub);
    }
    return result;
}

TransactionResult RemoteIoController::fetchGroup(PathMatch &match, const FetchOptions &, QJsonObject &json)
{
    const GroupHandler *handler = findGroupHandler(match.binding.group);
    const PathNode *start = match.current();
    const CollectionHandler *collection = match.binding.collection;

    QList<QVariant> keys = match.binding.keys;
    TransactionResult starting(Code::Ok);
    if (keys.isEmpty() && collection)
        starting = TransactionResult(collection->listKeys(keys));
    else if (keys.isEmpty())
        keys = oneInvalidKey();

    const quint32 startLength = quint32(start->path().size());
    EndPointIdSet ids;
    std::map<EndPointId, PathElementList> relativePaths;
    while (match.next()) {
        const PathNode *node = match.current();
        if (node->depth() <= start->depth()) {
            match.previous();
            break;
        }
        if (node->endPointId != NoEndPoint) {
            ids.insert(node->endPointId);
            relativePaths[node->endPointId] = dropLeadingElements(node->path(), startLength);
        }
    }
    if (keys.isEmpty())
        return starting;
    if (!handler || !handler->getter)
        return TransactionResult(Code::PathNotFound);

    TransactionResult accumulated;
    for (const QVariant &key : keys) {
        TransactionResult result = handler->getter(key, ids);
        const QVariant keyText = collection ? QVariant(collection->keyToText(key)) : key;
        bool allSame = true;
        for (const auto &[id, entry] : result.results)
            allSame = allSame && entry.code == result.results.begin()->second.code;
        const QList<QVariant> textKeys{keyText};
        QJsonObject sub;
        for (auto entry = result.results.begin(); entry != result.results.end();) {
            if (result.results.size() > 1 && !allSame && isWeakCode(entry->second.code)) {
                entry = result.results.erase(entry);
                continue;
            }
            const auto relative = relativePaths.find(entry->first);
            if (relative != relativePaths.end())
                insertNested(sub, joinPath(relative->second, &textKeys, QLatin1Char('/')).split(QLatin1Char('/')),
                             entry->second.value);
            ++entry;
        }
        accumulated.merge(result);
        if (sub.isEmpty())
            return accumulated;
        json.insert(start->element.textFor(&keyText), sub);
    }
    return accumulated;
}

// ---- Set.

Response RemoteIoController::set(const PathElementList &path, const QVariantMap &body, bool fromStackedPeer)
{
    if (body.isEmpty())
        return responseOf(Code::MissingParameter);
    PathMatch match = resolvePath(registry(), path, true, nullptr);
    if (match.isEmpty())
        return responseOf(Code::PathNotFound);
    m_appliedChildren.clear();
    TransactionResult result = setAt(path, match, body, fromStackedPeer);
    const ResponseCode code = result.effectiveCode();
    if (code == Code::NotSupported || code == Code::NotImplemented)
        result = TransactionResult(Code::PathNotFound);
    if (result.effectiveCode() == Code::Ok)
        return get(path);
    // Children set before a later one failed stay set: the reply shows them as they are now.
    QJsonObject applied;
    for (const PathElementList &child : m_appliedChildren) {
        const Response now = get(child);
        if (now.result.isEmpty())
            continue;
        QStringList keys;
        for (size_t i = path.size(); i + 1 < child.size(); ++i)
            keys << child[i].text;
        keys << now.result.begin().key();
        insertNested(applied, keys, now.result.begin().value());
    }
    m_appliedChildren.clear();
    return Response(result, applied);
}

TransactionResult RemoteIoController::setAt(const PathElementList &path, PathMatch &match, const QVariantMap &body,
                                            bool fromStackedPeer)
{
    if (match.current()->endPointId != NoEndPoint)
        return setEndPoint(path, match, body, fromStackedPeer);
    if (match.binding.group == 255)
        return setChildren(path, match, body, fromStackedPeer);
    return setInGroup(path, match, body, fromStackedPeer);
}

std::optional<TransactionResult> RemoteIoController::refusal(const EndPointDescriptor &descriptor,
                                                             const QString &writablePath, const QVariant &value,
                                                             bool fromStackedPeer) const
{
    if (isStackLocked(descriptor.id, fromStackedPeer))
        return TransactionResult(Code::BadOperation, QStringLiteral("Stacked endpoints are read-only"));
    if (descriptor.access == AccessCode::ReadOnly)
        return TransactionResult(Code::BadOperation, writablePath + QStringLiteral(" is not writable"));
    if (value.isNull() || !valueMatchesType(descriptor.type, value))
        return TransactionResult(Code::BadParameterType);
    if (!checkRange(descriptor, value))
        return TransactionResult(Code::BadParameterValue, rangeErrorMessage(descriptor));
    if (!checkSize(descriptor, value))
        return TransactionResult(Code::BadParameterValue, sizeErrorMessage(descriptor));
    return std::nullopt;
}

TransactionResult RemoteIoController::setEndPoint(const PathElementList &path, PathMatch &match,
                                                  const QVariantMap &body, bool fromStackedPeer)
{
    const EndPointId id = match.current()->endPointId;
    const EndPointDescriptor *descriptor = findEndPoint(id);
    if (!descriptor)
        return TransactionResult(Code::PathNotFound);
    if (isStackLocked(id, fromStackedPeer))
        return TransactionResult(Code::BadOperation, QStringLiteral("Stacked endpoints are read-only"));
    const QList<QVariant> &keys = match.binding.keys.isEmpty() ? oneInvalidKey() : match.binding.keys;
    // A key "<key>/<member>" is what flattening made of an object: an endpoint that takes one value
    // takes no object, as it takes no array.
    for (auto entry = body.constBegin(); entry != body.constEnd(); ++entry)
        if (entry.key().contains(QLatin1Char('/')))
            return TransactionResult(Code::BadParameterType);
    if (body.size() != 1)
        return TransactionResult(
            Code::BadOperation,
            QStringLiteral(
                "Invalid input format: multiple key:value pairs not allowed on single endpoint set operation"));
    const QString text = pathText(path);
    const QString key = body.firstKey();
    if (!key.isEmpty() && text.endsWith(key))
        return TransactionResult(Code::BadOperation,
                                 QStringLiteral("Invalid input format: end of URL appears as key in body"));
    const QVariant value = body.first();
    if (std::optional<TransactionResult> refused = refusal(*descriptor, text, value, fromStackedPeer))
        return *refused;

    if (!descriptor->setter)
        return callGroupSetter(match.binding.group, path, keys, EndPointValueMap{{id, value}});
    TransactionResult result;
    for (const QVariant &each : keys) {
        result = descriptor->setter(each, id, value);
        if (result.effectiveCode() != Code::Ok)
            break;
    }
    return result;
}

TransactionResult RemoteIoController::setInGroup(const PathElementList &path, PathMatch &match, const QVariantMap &body,
                                                 bool fromStackedPeer)
{
    QList<QVariant> keys = match.binding.keys;
    if (keys.isEmpty()) {
        if (match.current()->element.isParameter && !path.empty())
            keys << QVariant(path.back().text);
        else
            keys = oneInvalidKey();
    }
    const QString text = pathText(path);
    EndPointValueMap values;
    for (auto entry = body.constBegin(); entry != body.constEnd(); ++entry) {
        const PathMatch target = resolvePath(registry(), splitPath(entry.key(), QLatin1Char('/')), true, &match);
        const EndPointDescriptor *descriptor = target.isEmpty() || target.current()->endPointId == NoEndPoint
            ? nullptr
            : findEndPoint(target.current()->endPointId);
        if (!descriptor)
            return notAProperty(entry.key(), path);
        if (std::optional<TransactionResult> refused =
                refusal(*descriptor, text + QLatin1Char('/') + entry.key(), entry.value(), fromStackedPeer))
            return *refused;
        values.emplace(descriptor->id, entry.value());
    }
    skipSubtree(match);
    return callGroupSetter(match.binding.group, path, keys, values);
}

TransactionResult RemoteIoController::callGroupSetter(quint8 group, const PathElementList &path,
                                                      const QList<QVariant> &keys, const EndPointValueMap &values)
{
    const GroupHandler *handler = findGroupHandler(group);
    if (!handler || !handler->setter)
        return TransactionResult(Code::BadOperation, QStringLiteral("Set operation not valid on ") + pathText(path));
    TransactionResult result;
    for (const QVariant &key : keys) {
        result = handler->setter(key, values);
        if (result.effectiveCode() != Code::Ok)
            break;
    }
    return result;
}

namespace {

// The entries of remaining whose first key element is element, filed under the rest of their key
// (the empty key when there is none) and taken out of remaining.
QVariantMap takeChildBody(const QString &element, QVariantMap &remaining)
{
    QVariantMap sub;
    for (auto entry = remaining.begin(); entry != remaining.end();) {
        const int slash = entry.key().indexOf(QLatin1Char('/'));
        if ((slash < 0 ? entry.key() : entry.key().left(slash)) != element) {
            ++entry;
            continue;
        }
        sub.insert(slash < 0 ? QString() : entry.key().mid(slash + 1), entry.value());
        entry = remaining.erase(entry);
    }
    return sub;
}

QString firstElement(const QString &key)
{
    const int slash = key.indexOf(QLatin1Char('/'));
    return slash < 0 ? key : key.left(slash);
}

} // namespace

TransactionResult RemoteIoController::setChildren(const PathElementList &path, PathMatch &match,
                                                  const QVariantMap &body, bool fromStackedPeer)
{
    QString head = firstElement(body.firstKey());
    if (!path.empty() && path.back().text == head)
        return TransactionResult(Code::BadOperation,
                                 QStringLiteral("Invalid input format: end of URL appears as key in body"));
    const PathNode *start = match.current();
    const CollectionHandler *collection = match.binding.collection;
    QVariantMap remaining = body;
    TransactionResult accumulated;

    while (match.next()) {
        if (match.current()->depth() <= start->depth()) {
            match.previous();
            break;
        }
        // Only the children of the start node; deeper nodes are reached through setAt.
        if (match.current()->depth() != start->depth() + 1) {
            skipSubtree(match);
            continue;
        }
        QString element = match.current()->element.text;
        PathMatch remembered;
        QList<QVariant> listed;
        if (collection) {
            remembered = match;
            listed = match.binding.keys;
            const ResponseCode code = collection->listKeys(listed);
            if (code != Code::Ok)
                return TransactionResult(code);
            if (listed.contains(collection->textToKey(head)))
                element = head;
        }
        QVariantMap subBody = takeChildBody(element, remaining);
        if (subBody.isEmpty()) {
            skipSubtree(match);
            continue;
        }
        PathElementList subPath = path;
        subPath.emplace_back(element);
        PathMatch subMatch = resolvePath(registry(), subPath, true, nullptr);
        if (subMatch.isEmpty())
            return notAProperty(element, path);
        const TransactionResult result = setAt(subPath, subMatch, subBody, fromStackedPeer);
        skipSubtree(match);
        if (result.effectiveCode() > Code::Ok)
            return result;
        accumulated.merge(result);
        m_appliedChildren.push_back(subPath);
        if (collection && !remaining.isEmpty()) {
            head = firstElement(remaining.firstKey());
            if (!listed.contains(QVariant(head)))
                return notAProperty(remaining.firstKey(), path);
            match = remembered;
            match.previous();
        }
    }
    if (!remaining.isEmpty())
        return notAProperty(remaining.firstKey(), path);
    return accumulated;
}

// ---- Protocol servers.

void RemoteIoController::setServerFactory(quint8 kind, ServerFactory factory)
{
    m_serverFactories[kind] = std::move(factory);
}

bool RemoteIoController::createServer(quint8 kind)
{
    if (m_servers.count(kind))
        return true;
    if (kind == 3 || kind > ServerKind::Stacking)
        return false;
    const auto factory = m_serverFactories.find(kind);
    if (factory == m_serverFactories.end() || !factory->second)
        return false;
    std::unique_ptr<ProtocolServer> made = factory->second(*this);
    if (!made)
        return false;
    m_servers.emplace(kind, std::move(made));
    return true;
}

bool RemoteIoController::startServer(quint8 kind)
{
    ProtocolServer *found = server(kind);
    if (!found)
        return false;
    if (found->isRunning())
        return true;
    found->start();
    if (found->isRunning())
        return true;
    logMessage(LogPriorities::Error, "Remote control: the server of kind %u did not start", unsigned(kind));
    return false;
}

bool RemoteIoController::stopServer(quint8 kind)
{
    ProtocolServer *found = server(kind);
    if (!found)
        return false;
    if (found->isRunning())
        found->stop();
    return true;
}

void RemoteIoController::removeServer(quint8 kind)
{
    if (kind == ServerKind::None)
        m_servers.clear();
    else
        m_servers.erase(kind);
}

ProtocolServer *RemoteIoController::server(quint8 kind) const
{
    const auto found = m_servers.find(kind);
    return found == m_servers.end() ? nullptr : found->second.get();
}

StackingServerInterface *RemoteIoController::stackingServer() const
{
    return dynamic_cast<StackingServerInterface *>(server(ServerKind::Stacking));
}

void RemoteIoController::removeStacking()
{
    stopServer(ServerKind::Stacking);
    removeServer(ServerKind::Stacking);
}

void RemoteIoController::applyStacking(const StackingProperties &properties)
{
    removeStacking();
    m_stackingId = properties.stackingId;
    m_stackingLeader = properties.mode == StackingMode::Leader;
    createServer(ServerKind::Stacking);
    startServer(ServerKind::Stacking);
    if (m_stackingLeader)
        setStackGroups(properties.enabledGroups);
}

bool RemoteIoController::isStackLocked(EndPointId id, bool fromStackedPeer) const
{
    if (m_stackingLeader || fromStackedPeer)
        return false;
    StackingServerInterface *stacking = stackingServer();
    return stacking && stacking->isEndPointStacked(id);
}

void RemoteIoController::setStackGroups(const StackGroupSet &groups)
{
    if (StackingServerInterface *stacking = stackingServer())
        stacking->setEnabledGroups(groups);
}

void RemoteIoController::sendStackingChanges()
{
    if (StackingServerInterface *stacking = stackingServer())
        stacking->sendChangedValues();
}

// ---- What the application object drives.

void RemoteIoController::createServers()
{
    // Made stopped: the project's IP control profile decides when they run.
    for (const int kind : m_serverKinds) {
        if (kind >= 0 && kind < ServerKind::None)
            createServer(quint8(kind));
    }
}

void RemoteIoController::removeAllServers()
{
    removeServer(ServerKind::None);
}

void RemoteIoController::setProcessorName(const QString &name)
{
    m_processorName = name;
}
