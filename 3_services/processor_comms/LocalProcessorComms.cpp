#include "processor_comms/LocalProcessorComms.h"

#include "processor_comms/MessagePackets.h"
#include "processor_comms/StatusPackets.h"

#include "hardware/BoardServices.h"
#include "hardware/CommandRunner.h"
#include "hardware/UnitSeams.h"
#include "os/net/SocketAddress.h"
#include "vortan_core/SystemLog.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <algorithm>

const QEvent::Type LogEvent::EventType = QEvent::Type(QEvent::registerEventType());

LogEvent::LogEvent(int priority, const QDateTime &time, const QString &text)
    : QEvent(EventType), priority(priority), time(time), text(text)
{ }

namespace {

const QString ServiceType = QStringLiteral("processor.corvane");
// The system log passes every message to the daemon.
constexpr LogPriority SyslogThreshold = 192;
constexpr LogPriority FirstForwardedPriority = 128;
constexpr LogPriority LastForwardedPriority = 135;

QString dotted(uint32_t address)
{
    return QString::fromStdString(SocketAddress::fromAddressAndPort(address, 0).toStdString(false));
}

} // namespace

LocalProcessorComms *LocalProcessorComms::create(int interfaceIndex, ProcessorCommsDelegate *delegate,
                                                 const ProcessorProperties::Data &properties,
                                                 LocalProcessorCommsSettings settings)
{
    if (ProcessorComms *existing = ProcessorComms::instance())
        return qobject_cast<LocalProcessorComms *>(existing);
    return new LocalProcessorComms(interfaceIndex, delegate, properties, std::move(settings));
}

LocalProcessorComms::LocalProcessorComms(int interfaceIndex, ProcessorCommsDelegate *delegate,
                                         const ProcessorProperties::Data &properties,
                                         LocalProcessorCommsSettings settings)
    : ProcessorComms(delegate, settings.transport),
      m_settings(std::move(settings)),
      m_network(m_settings.network ? m_settings.network : std::make_shared<SystemManagementNetwork>(interfaceIndex)),
      m_properties(properties),
      m_slpAgent({m_settings.slpPort, [network = m_network] { return network->address(); }}),
      m_registration(m_slpAgent, ServiceType)
{
    if (!m_settings.commands)
        m_settings.commands = &Hardware::commandRunner();
    m_serialNumber = m_settings.serialNumber ? m_settings.serialNumber() : Hardware::serialNumber();
    qRegisterMetaType<InterfaceEvent>("InterfaceEvent");
    applyNetworkSettings(m_properties);
}

LocalProcessorComms::~LocalProcessorComms()
{
    // No log line may be posted to the instance once it is gone.
    removeLogSink(&LocalProcessorComms::logSink, this);
    stop();
    m_slpAgent.stop();
}

uint32_t LocalProcessorComms::interfaceAddress() const
{
    return m_network->address();
}

uint32_t LocalProcessorComms::interfaceNetmask() const
{
    return m_network->netmask();
}

uint32_t LocalProcessorComms::interfaceGateway() const
{
    return m_network->gateway();
}

void LocalProcessorComms::netEventCallback(int interfaceIndex, InterfaceEvent event)
{
    // The interface's thread outlives any one instance and may report while the main thread
    // destroys it: the instance is looked up on the main thread, where it is created and
    // destroyed, so an event that arrives after the destruction reaches no one.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [interfaceIndex, event] {
            if (auto *comms = qobject_cast<LocalProcessorComms *>(ProcessorComms::instance()))
                comms->handleNetEvent(uint(interfaceIndex), event);
        },
        Qt::QueuedConnection);
}

void LocalProcessorComms::applyNetworkSettings(const ProcessorProperties::Data &data)
{
    const int bootSource = m_settings.bootSource ? m_settings.bootSource() : Hardware::bootSource();
    if (bootSource == BootSourceNetwork) {
        // The interface keeps the configuration the unit booted with.
        start();
        setInterfaceAddresses(m_network->address(), m_network->netmask(), m_network->gateway());
        return;
    }
    setInterfaceAddresses(0, 0, 0);
    setInterfaceState(Configuring);
    m_configuredPort = data.commsPort;
    InterfaceConfig config;
    if (data.dhcpEnabled) {
        config.flags = InterfaceConfigFlags::Dhcp | InterfaceConfigFlags::LinkLocal;
    } else {
        config.flags = InterfaceConfigFlags::Static;
        config.address = data.ipAddress;
        config.netmask = data.subnetMask;
        config.gateway = data.defaultGateway;
    }
    if (!m_network->restart(config, &LocalProcessorComms::netEventCallback))
        logMessage(LogPriorities::Error, "Failed to start the management interface");
}

void LocalProcessorComms::handleNetEvent(uint interfaceIndex, InterfaceEvent netEvent)
{
    if (int(interfaceIndex) != m_network->index())
        return;
    switch (netEvent) {
    case InterfaceEvent::ETH_LINK_DOWN:
        stop();
        setInterfaceAddresses(0, 0, 0);
        setInterfaceState(Down);
        return;
    case InterfaceEvent::IP_ADDRESS_CHANGED:
        stop();
        [[fallthrough]];
    case InterfaceEvent::ETH_LINK_UP:
        if (m_network->isUp()) {
            start();
            setInterfaceState(Serving);
        }
        setInterfaceAddresses(m_network->address(), m_network->netmask(), m_network->gateway());
        return;
    }
}

void LocalProcessorComms::setInterfaceAddresses(uint32_t address, uint32_t netmask, uint32_t gateway)
{
    delegate()->interfaceAddressesChanged(address, netmask, gateway);
    emit interfacePropertiesChanged();
}

void LocalProcessorComms::setInterfaceState(InterfaceState state)
{
    m_interfaceState = state;
    emit interfaceStateChanged(state);
}

void LocalProcessorComms::start()
{
    if (m_started)
        return;
    if (m_network->address() != 0) {
        // What restarting the SLP daemon did: no registration left, the multicast group joined on
        // the address the unit has now.
        m_slpAgent.reset();
        m_slpAgent.start();
        startListening();
        updateServiceAttributes();
    }
    configureSyslog(std::nullopt, m_properties);
    m_started = true;
}

void LocalProcessorComms::stop()
{
    if (!m_started)
        return;
    stopHeartbeatListening();
    if (isPeerConnected())
        setConnectedPeer(SocketIds::None, false);
    ProcessorComms::stop();
    m_registration.deregisterSlpService();
    closeListening();
    closeSystemLog();
    m_started = false;
}

void LocalProcessorComms::startListening()
{
    m_heartbeatPort = 0;
    m_tcpPort = 0;
    if (m_configuredPort && listenOn(*m_configuredPort))
        return;
    for (uint16_t offset = 0; offset < PortRangeLength; ++offset) {
        if (listenOn(uint16_t(m_settings.firstPort + offset)))
            return;
    }
    logMessage(LogPriorities::Error, "No management port of %u to %u could be opened", m_settings.firstPort,
               m_settings.firstPort + PortRangeLength - 1);
}

bool LocalProcessorComms::listenOn(uint16_t port)
{
    if (port == 0 || port > 0xFFFF - HeartbeatPortCount)
        return false;
    Socket socket;
    if (!socket.create(true, SocketOption::ReuseAddress))
        return false;
    if (!socket.bind(SocketAddress::fromAddressAndPort(m_settings.transport.listenAddress, port)) ||
        !socket.listen(-1)) {
        socket.close();
        return false;
    }
    const uint16_t heartbeat = startHeartbeatListening(uint16_t(port + 1), uint16_t(port + 1 + HeartbeatPortCount));
    if (heartbeat == 0) {
        // Release the port, so that the next one of the range can be tried.
        socket.close();
        return false;
    }
    m_listenSocket = socket;
    m_heartbeatPort = heartbeat;
    m_listenNotifier = new QSocketNotifier(socket.handle(), QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &LocalProcessorComms::handleConnectRequest);
    m_tcpPort = port;
    logMessage(LogPriorities::Info, "Management clients connect on TCP port %u (heartbeats on port %u)", port,
               heartbeat);
    return true;
}

void LocalProcessorComms::closeListening()
{
    if (m_listenNotifier) {
        m_listenNotifier->setEnabled(false);
        delete m_listenNotifier;
        m_listenNotifier = nullptr;
    }
    m_listenSocket.close();
    m_listenSocket = Socket();
    m_tcpPort = 0;
    m_heartbeatPort = 0;
}

void LocalProcessorComms::handleConnectRequest()
{
    while (m_listenSocket.isValid() && m_listenSocket.waitReadable(0) > 0) {
        SocketAddress peer;
        const Socket accepted = m_listenSocket.accept(&peer);
        if (!accepted.isValid())
            break;
        addConnection(accepted);
    }
}

void LocalProcessorComms::updateServiceAttributes()
{
    QVariantMap attributes;
    attributes.insert(QStringLiteral("platform"), m_settings.platformModelId ? m_settings.platformModelId() : -1);
    if (!m_properties.userName.isEmpty())
        attributes.insert(QStringLiteral("username"), m_properties.userName);
    if (!m_serialNumber.isEmpty())
        attributes.insert(QStringLiteral("serial"), m_serialNumber);
    attributes.insert(QStringLiteral("version"), m_settings.softwareVersion.toString(false));
    attributes.insert(QStringLiteral("subnet"), uint(m_network->netmask()));
    attributes.insert(QStringLiteral("gateway"), uint(m_network->gateway()));
    if (m_tcpPort != 0)
        attributes.insert(QStringLiteral("tcpport"), uint(m_tcpPort));
    if (m_heartbeatPort != 0)
        attributes.insert(QStringLiteral("heartbeat.tcpport"), uint(m_heartbeatPort));
    if (!m_projectName.isEmpty())
        attributes.insert(QStringLiteral("project"), m_projectName);
    m_registration.setAttributes(attributes);
    m_registration.registerSlpService();
    m_serviceAttributes = attributes;
}

void LocalProcessorComms::setProjectName(const QString &name)
{
    m_registration.deregisterSlpService();
    m_projectName = name;
    updateServiceAttributes();
}

void LocalProcessorComms::handleProcessorPropertiesChanged(const ProcessorProperties::Data &oldData,
                                                           const ProcessorProperties::Data &newData)
{
    m_properties = newData;
    if (oldData.networkChanged(newData)) {
        stop();
        applyNetworkSettings(newData);
        return;
    }
    configureSyslog(oldData, newData);
    if (oldData != newData) {
        m_registration.deregisterSlpService();
        updateServiceAttributes();
    }
}

void LocalProcessorComms::configureSyslog(const std::optional<ProcessorProperties::Data> &oldData,
                                          const ProcessorProperties::Data &newData)
{
    if (oldData && oldData->syslogEnabled == newData.syslogEnabled && oldData->syslogAddress == newData.syslogAddress)
        return;
    runCommand(QStringLiteral("killall"), {QStringLiteral("syslogd")});
    closeSystemLog();
    if (newData.syslogEnabled) {
        runCommand(QStringLiteral("syslogd"),
                   {QStringLiteral("-L"), QStringLiteral("-R"), dotted(newData.syslogAddress)});
        setSystemLogIdent("corvane", SyslogThreshold);
        openSystemLog();
    } else {
        runCommand(QStringLiteral("syslogd"), {});
    }
}

void LocalProcessorComms::runCommand(const QString &program, const QStringList &arguments)
{
    const Hardware::CommandResult result = m_settings.commands->run(program, arguments, CommandTimeoutMs);
    const QByteArray line = (QStringList(program) + arguments).join(QLatin1Char(' ')).toLatin1();
    if (!result.started)
        logMessage(LogPriorities::Error, "Could not run \"%s\"", line.constData());
    else if (!result.finished)
        logMessage(LogPriorities::Warning, "\"%s\" did not end within %d s", line.constData(), CommandTimeoutMs / 1000);
}

void LocalProcessorComms::handlePeerChange()
{
    ProcessorComms::handlePeerChange();
    if (!isPeerConnected()) {
        if (m_dateTimeTimer != -1)
            killTimer(m_dateTimeTimer);
        m_dateTimeTimer = -1;
    } else if (m_dateTimeTimer == -1) {
        m_dateTimeTimer = startTimer(m_settings.dateTimeIntervalMs, Qt::CoarseTimer);
    }
}

void LocalProcessorComms::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_dateTimeTimer || m_dateTimeTimer == -1) {
        ProcessorComms::timerEvent(event);
        return;
    }
    DateTimePacket packet;
    packet.dateTime = QDateTime::currentDateTime();
    sendPacket(SocketIds::Peer, packet);
}

void LocalProcessorComms::logSink(LogPriority priority, time_t time, const char *text, void *userData)
{
    if (priority < FirstForwardedPriority || priority > LastForwardedPriority || !userData)
        return;
    QCoreApplication::postEvent(
        static_cast<LocalProcessorComms *>(userData),
        new LogEvent(int(priority), QDateTime::fromSecsSinceEpoch(time), QString::fromLatin1(text)));
}

bool LocalProcessorComms::event(QEvent *event)
{
    if (event->type() != LogEvent::EventType)
        return ProcessorComms::event(event);
    if (isPeerConnected()) {
        const auto *line = static_cast<const LogEvent *>(event);
        LogMessagePacket packet;
        packet.priority = quint32(line->priority);
        packet.time = line->time;
        packet.text = line->text;
        sendPacket(SocketIds::Peer, packet);
    }
    return true;
}
