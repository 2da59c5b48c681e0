#include "servers/StackingServer.h"

#include "remote_api/RemoteIoController.h"
#include "zentavo_objects/StackingCommunicationState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "os/threads/ClockTimer.h"
#include "vortan_core/Log.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace {

// The committed object, or none when the database or the object is absent.
template<class T> std::optional<T> committed(const Archive::ObjectRef &ref)
{
    try {
        if (const T *object = Archive::getObject(ref).as<T>())
            return *object;
    } catch (const Archive::archive_exception &) { }
    return std::nullopt;
}

// One edit transaction on the object; an absent object or an archive failure writes nothing.
template<class T, class Edit> void editState(const Archive::ObjectRef &ref, Edit edit)
{
    Archive::runEditTransaction([&] {
        Archive::ObjectPtr object = Archive::editObject(ref);
        T *state = object.as<T>();
        if (!state)
            return false;
        edit(*state);
        return true;
    });
}

} // namespace

StackingServer::StackingServer(RemoteIoController &controller, Options options)
    : m_controller(controller), m_options(std::move(options))
{
    m_transport = m_options.transport ? m_options.transport() : nullptr;
    if (!m_transport)
        m_transport = std::make_unique<UdpStackingTransport>();
    m_fullResendTimer = makeTimer(FullResendMs, false, &StackingServer::sendAllValues);
    m_leaderTimeOutTimer = makeTimer(LeaderTimeOutMs, true, &StackingServer::unjoinFromMaster);
    m_errorReportTimer = makeTimer(ErrorReportMs, false, &StackingServer::sendErrorPacket);
    m_memberPruneTimer = makeTimer(MemberPruneMs, false, &StackingServer::pruneOnlineMembers);
    m_errorResetTimer = makeTimer(ErrorResetMs, true, &StackingServer::resetErrorFlags);
}

StackingServer::~StackingServer()
{
    stop();
    m_onlineMembers.clear();
    updateStackingOnlineMembers();
    unjoinFromMaster();
}

ClockTimer *StackingServer::makeTimer(int intervalMs, bool singleShot, void (StackingServer::*expiry)())
{
    auto *timer = new ClockTimer(m_options.clock ? *m_options.clock : systemWaitClock(), this);
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    connect(timer, &ClockTimer::timeout, this, expiry);
    return timer;
}

// ---- Start and stop.

void StackingServer::start()
{
    m_leader = m_controller.stackingLeader();
    m_stackingId = m_controller.stackingId();
    m_groupAddress = Stacking::groupAddress(m_stackingId);

    const std::shared_ptr<const PlatformDefinition> platform =
        m_options.platform ? m_options.platform() : std::shared_ptr<const PlatformDefinition>();
    m_processorType = platform ? int(platform->platformType()) : Stacking::NoProcessorType;
    m_groupTable = Stacking::buildGroupEndpoints(platform.get());
    m_filterBuilt = false;
    m_running = true;

    m_transport->readyRead = [this] { readPendingDatagrams(); };
    m_transport->open(QHostAddress(m_groupAddress), Stacking::Port, QString::fromLatin1(Stacking::InterfaceName));

    if (m_leader) {
        m_lastSentValues = collectStackedValues();
        m_fullResendTimer->start();
        QtConcurrent::run(QThreadPool::globalInstance(),
                          [name = m_controller.processorName(), serial = m_controller.processorSerial()] {
                              editState<StackingMemberState>(stackingMemberStateRef, [&](StackingMemberState &state) {
                                  state.leaderName = name;
                                  state.leaderSerial = serial;
                              });
                          });
    } else {
        m_errorReportTimer->start();
    }
    m_memberPruneTimer->start();
}

void StackingServer::stop()
{
    m_running = false;
    m_joined = false;
    m_leaderSerial.clear();
    for (ClockTimer *timer :
         {m_fullResendTimer, m_leaderTimeOutTimer, m_errorReportTimer, m_memberPruneTimer, m_errorResetTimer})
        timer->stop();
    resetErrorFlags();
    m_heard.clear();
    m_transport->readyRead = nullptr;
    m_transport->close();
}

// ---- The controller's calls.

bool StackingServer::isEndPointStacked(quint16 endPointId)
{
    const std::optional<StackGroup> group = Stacking::groupOfEndpoint(m_groupTable, endPointId);
    if (!group)
        return false;
    const std::optional<StackingMemberState> state = committed<StackingMemberState>(stackingMemberStateRef);
    return state && state->hasStackGroup(int(*group));
}

void StackingServer::setEnabledGroups(const StackGroupSet &groups)
{
    m_enabledGroups = groups;
    if (!m_leader)
        return;
    sendAllValues();
    m_fullResendTimer->start();
}

void StackingServer::publishChanges()
{
    if (!m_leader || !m_running)
        return;
    QJsonObject current = collectStackedValues();
    const QJsonObject delta = Stacking::jsonValuesDelta(m_lastSentValues, current);
    if (delta.isEmpty())
        return;
    m_lastSentValues = std::move(current);
    sendDataPacket(delta);
}

QJsonObject StackingServer::collectStackedValues()
{
    QJsonObject values;
    for (const StackGroup group : m_enabledGroups) {
        const auto endpoints = m_groupTable.find(group);
        if (endpoints == m_groupTable.end())
            continue;
        for (const RemoteApi::EndPointId id : endpoints->second)
            Stacking::jsonValuesMerge(values, RemoteApi::evaluateEndPoint(m_controller, id));
    }
    return values;
}

// ---- Receiving.

void StackingServer::readPendingDatagrams()
{
    while (m_running && m_transport->hasPendingDatagram())
        handleDatagram(m_transport->readDatagram());
}

void StackingServer::handleDatagram(const QByteArray &datagram)
{
    const Stacking::CheckedPacket packet = Stacking::checkStackingPacket(datagram, m_processorType);
    if (packet.error) {
        addErrors(packet.error);
        return;
    }
    if (packet.type == Stacking::ErrorPacketType)
        handleErrorPacket(packet.root, packet.header);
    else
        handleDataPacket(packet.root, packet.header);
}

void StackingServer::handleErrorPacket(const QJsonObject &root, const QJsonObject &header)
{
    const QString serial = header.value(QStringLiteral("processorSerial")).toString();
    const QString name = header.value(QStringLiteral("processorName")).toString();
    if (m_joined && serial == m_leaderSerial)
        return;
    const auto listed = m_onlineMembers.find(serial);
    if (listed != m_onlineMembers.end() || m_onlineMembers.size() < MaxOnlineMembers) {
        m_heard.insert(serial);
        if (listed == m_onlineMembers.end() || listed->second != name) {
            m_onlineMembers[serial] = name;
            updateStackingOnlineMembers();
        }
    }
    if (m_leader) {
        // Read as an unsigned 32-bit integer; a number outside that range reports nothing.
        const double reported = root.value(QStringLiteral("errorsKey")).toDouble(0);
        const StackingErrorFlags errors = reported >= 1 && reported <= 4294967295.0 ? StackingErrorFlags(reported) : 0;
        if (errors != 0)
            addErrors(errors);
    }
}

void StackingServer::handleDataPacket(const QJsonObject &root, const QJsonObject &header)
{
    if (header.value(QStringLiteral("processorSerial")).toString() == m_controller.processorSerial())
        return;
    if (m_leader) {
        if (header.value(QStringLiteral("stackingId")).toInt(0) == int(m_stackingId))
            addErrors(StackingMultipleLeaders);
        return;
    }
    if (!parseHeader(header))
        return;
    const QJsonValue values = root.value(QStringLiteral("values"));
    if (!values.isObject()) {
        addErrors(StackingMalformedPackets);
        return;
    }
    const StackGroupSet groups = Stacking::declaredGroups(header);
    if (!m_filterBuilt || groups != m_filterGroups) {
        m_filter = Stacking::StackedPaths(m_groupTable, groups);
        m_filterGroups = groups;
        m_filterBuilt = true;
    }
    m_packetDrops = 0;
    applyValues(QString(), values.toObject());
    if (m_packetDrops > 0) {
        m_droppedValues += m_packetDrops;
        logMessage(LogPriorities::Warning, "Stacking: %llu values outside the stacked groups not applied",
                   static_cast<unsigned long long>(m_packetDrops));
    }
    m_leaderTimeOutTimer->start();
}

bool StackingServer::parseHeader(const QJsonObject &header)
{
    const QString serial = header.value(QStringLiteral("processorSerial")).toString();
    bool changed = false;
    if (m_joined) {
        if (serial != m_leaderSerial) {
            addErrors(StackingMultipleLeaders);
            return false;
        }
    } else {
        m_joined = true;
        m_leaderSerial = serial;
        if (m_onlineMembers.erase(serial) > 0)
            updateStackingOnlineMembers();
        logMessage(LogPriorities::Warning, "Stacking: joining to serial [%s]",
                   qUtf8Printable(Stacking::printableText(serial)));
        changed = true;
    }

    const StackGroupSet groups = Stacking::declaredGroups(header);
    const StackingMemberState state =
        committed<StackingMemberState>(stackingMemberStateRef).value_or(StackingMemberState());
    changed = changed || state.activeGroups != groups;
    const QString name = header.value(QStringLiteral("processorName")).toString();
    const QString stackingName = header.value(QStringLiteral("stackingName")).toString();
    if (changed || state.leaderName != name || state.leaderStackingName != stackingName) {
        editState<StackingMemberState>(stackingMemberStateRef, [&](StackingMemberState &edited) {
            edited.joinedLeader = m_joined;
            edited.activeGroups = groups;
            edited.leaderName = name;
            edited.leaderSerial = serial;
            edited.leaderStackingName = stackingName;
        });
    }
    return true;
}

void StackingServer::applyValues(const QString &prefix, const QJsonObject &tree)
{
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        const QString path = prefix + QLatin1Char('/') + entry.key();
        if (entry.value().isObject()) {
            applyValues(path, entry.value().toObject());
            continue;
        }
        const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!m_filter.endpointOf(components)) {
            ++m_packetDrops;
            continue;
        }
        OperationInput input;
        input.operation = RemoteApi::Operation::Set;
        for (const QString &component : components)
            input.path.emplace_back(component);
        input.body.insert(QStringLiteral("data"), entry.value().toVariant());
        input.source = RemoteApi::ServerKind::Stacking;
        m_controller.handleOperation(input);
    }
}

void StackingServer::unjoinFromMaster()
{
    logMessage(LogPriorities::Warning, "Stacking: unjoining");
    m_enabledGroups.clear();
    m_joined = false;
    m_leaderSerial.clear();
    editState<StackingMemberState>(stackingMemberStateRef, [](StackingMemberState &state) {
        state.joinedLeader = false;
        state.activeGroups.clear();
    });
}

// ---- Members and errors.

void StackingServer::pruneOnlineMembers()
{
    std::map<QString, QString> kept;
    for (const auto &[serial, name] : m_onlineMembers) {
        if (m_heard.contains(serial))
            kept.emplace(serial, name);
    }
    const bool shrank = kept.size() != m_onlineMembers.size();
    m_onlineMembers = std::move(kept);
    m_heard.clear();
    if (shrank)
        updateStackingOnlineMembers();
}

void StackingServer::updateStackingOnlineMembers()
{
    editState<StackingCommunicationState>(
        stackingCommunicationStateRef, [this](StackingCommunicationState &state) { state.values = m_onlineMembers; });
}

void StackingServer::addErrors(StackingErrorFlags errors)
{
    editState<StackingCommunicationState>(stackingCommunicationStateRef,
                                          [errors](StackingCommunicationState &state) { state.errorFlags |= errors; });
    m_errorResetTimer->start();
}

void StackingServer::resetErrorFlags()
{
    editState<StackingCommunicationState>(stackingCommunicationStateRef,
                                          [](StackingCommunicationState &state) { state.errorFlags = 0; });
}

// ---- Sending.

Stacking::Identity StackingServer::identity() const
{
    Stacking::Identity own;
    own.processorType = m_processorType;
    own.serial = m_controller.processorSerial();
    own.processorName = m_controller.processorName();
    if (const std::optional<StackingProperties> properties = committed<StackingProperties>(stackingPropertiesRef))
        own.stackingName = properties->stackingName;
    own.stackingId = m_stackingId;
    own.softwareVersion = m_options.softwareVersion.toString(false);
    return own;
}

void StackingServer::sendAllValues()
{
    if (!m_leader)
        return;
    m_lastSentValues = collectStackedValues();
    sendDataPacket(m_lastSentValues);
}

void StackingServer::sendDataPacket(const QJsonObject &values)
{
    if (!m_running)
        return;
    for (const QByteArray &datagram : Stacking::dataPackets(identity(), m_enabledGroups, values)) {
        if (!m_transport->send(datagram))
            logMessage(LogPriorities::Warning, "Stacking: a data packet of %d bytes was not sent", datagram.size());
    }
}

void StackingServer::sendErrorPacket()
{
    if (!m_running)
        return;
    const StackingErrorFlags errors = committed<StackingCommunicationState>(stackingCommunicationStateRef)
                                          .value_or(StackingCommunicationState())
                                          .errorFlags;
    if (!m_transport->send(Stacking::errorPacket(identity(), errors)))
        logMessage(LogPriorities::Warning, "Stacking: an error packet was not sent");
}
