// The remote management client of the unit: admission (password, busy unit, take-over by a
// second client), the packet dispatch table, what the unit's screen does while a client holds it,
// and the opening and filling of incoming files.
#include "management_app_local/LocalManagementApp.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/fixture_service/ServerFixtureLibrary.h"
#include "appengine/project_loading/ProjectAutoLoader.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"
#include "engine_record/ToolSet.h"
#include "hardware/BoardServices.h"
#include "main/UserInterface.h"
#include "management_app_local/ReplyPackets.h"
#include "mirel/MirelInterface.h"
#include "panel_comms/PanelController.h"
#include "processor_comms/CalvioPackets.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/FileTransferPackets.h"
#include "processor_comms/LocalProcessorComms.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/MirelPackets.h"
#include "processor_comms/PanelPackets.h"
#include "processor_comms/ProjectPackets.h"
#include "processor_comms/PropertiesPackets.h"
#include "processor_comms/SharedItemModelServer.h"
#include "processor_comms/StatusPackets.h"
#include "processor_comms/SystemPackets.h"
#include "processor_comms/slp/SlpAttributes.h"
#include "vortan_core/Log.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Repeated password failures from one address: no delay for the first three, then 1 s doubling
// up to 60 s.
constexpr int FreeAuthFailures = 3;
constexpr int FirstAuthDelayMs = 1000;
constexpr int MaximumAuthDelayMs = 60000;

quint32 peerAddressOf(ProcessorCommsKey key)
{
    auto *comms = ProcessorComms::instance();
    if (!comms)
        return 0;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int fd = comms->connectionSocket(key).handle();
    if (fd < 0 || getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
        address.sin_family != AF_INET)
        return 0;
    return ntohl(address.sin_addr.s_addr);
}

QString addressText(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

void reply(ProcessorCommsKey target, const ProcessorCommsPacket &packet)
{
    if (auto *comms = ProcessorComms::instance())
        comms->sendPacket(target, packet, LocalManagementApp::SendTimeoutMs);
}

void sendConnectResponse(ProcessorCommsKey target, quint8 code, const QString &text = QString(), quint32 error = 0)
{
    ConnectResponsePacket response;
    response.result = code;
    response.text = text;
    response.hardwareErrorCode = error;
    reply(target, response);
}

// A plain file name: no folder part, not "." or "..", nothing that could leave the folder.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
        !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

std::set<NodeAddress> toNodeAddresses(const std::set<quint64> &nodes)
{
    std::set<NodeAddress> addresses;
    for (quint64 node : nodes)
        addresses.insert(NodeAddress(node));
    return addresses;
}

} // namespace

void LocalManagementApp::forwardMirelRequest(const ProcessorCommsPacket &packet)
{
    MirelInterface *mirel = engine().mirelInterface.get();
    if (!mirel)
        return;
    switch (packet.type()) {
    case MirelRedrawPacket::PacketType: {
        const auto &redraw = static_cast<const MirelRedrawPacket &>(packet);
        MirelRedrawRequest request;
        request.cursorPoint = redraw.cursorPoint;
        request.red = redraw.red;
        request.green = redraw.green;
        request.blue = redraw.blue;
        request.cursorPitch = redraw.cursorPitch;
        mirel->redraw(request);
        break;
    }
    case MirelSeamAdjustmentPacket::PacketType: {
        const auto &seam = static_cast<const MirelSeamAdjustmentPacket &>(packet);
        mirel->applySeamAdjustment(seam.value, seam.adjustmentType);
        noteMirelAdjustment();
        break;
    }
    case MirelModuleAdjustmentPacket::PacketType: {
        const auto &module = static_cast<const MirelModuleAdjustmentPacket &>(packet);
        mirel->applyModuleAdjustment(module.value, quint16(module.adjustmentType), qint32(module.red),
                                     qint32(module.green), qint32(module.blue));
        noteMirelAdjustment();
        break;
    }
    case MirelFinaliseAdjustmentPacket::PacketType:
        mirel->finaliseAdjustment(static_cast<const MirelFinaliseAdjustmentPacket &>(packet).flag);
        break;
    case MirelResetAdjustmentPacket::PacketType: {
        const auto &reset = static_cast<const MirelResetAdjustmentPacket &>(packet);
        mirel->resetAdjustment(reset.adjustmentType, qint32(reset.red), qint32(reset.green), qint32(reset.blue));
        noteMirelAdjustment();
        break;
    }
    case MirelResetPacket::PacketType:
        mirel->reset(static_cast<const MirelResetPacket &>(packet).flag);
        noteMirelAdjustment();
        break;
    case MirelInterruptPacket::PacketType:
        mirel->interrupt(static_cast<const MirelInterruptPacket &>(packet).flag);
        break;
    default:
        break;
    }
}

void LocalManagementApp::configureRootNodeBits(const Bitvector &fixtures)
{
    if (!m_panelController)
        return;
    PanelController::FixtureIdSet ids;
    for (size_t id = fixtures.find_first(); id != Bitvector::npos; id = fixtures.find_next(id)) {
        if (id >= ids.size()) {
            logMessage(LogPriorities::Warning, "Root node configuration: fixture %zu skipped (at most %zu)", id,
                       ids.size() - 1);
            continue;
        }
        ids.set(id);
    }
    m_panelController->configureRootNodes(ids);
}

void LocalManagementApp::configureRootNodes(const std::set<quint32> &fixtureIds)
{
    Bitvector fixtures(PanelController::FixtureIdSet().size());
    for (quint32 id : fixtureIds) {
        if (id >= fixtures.size()) {
            // The panel controller has room for the fixture slots only.
            logMessage(LogPriorities::Warning, "Root node configuration: fixture %u skipped (at most %zu)", id,
                       fixtures.size() - 1);
            continue;
        }
        fixtures.set(id);
    }
    configureRootNodeBits(fixtures);
}

bool LocalManagementApp::isRemoteClientConnected() const
{
    auto *comms = ProcessorComms::instance();
    return comms && comms->connectedPeer() != SocketIds::None;
}

void LocalManagementApp::handleProcessorCommsPacket(ProcessorCommsKey sender, const ProcessorCommsPacket &packet)
{
    auto *comms = ProcessorComms::instance();
    if (!comms)
        return;
    const bool fromPeer = sender == comms->connectedPeer() && sender != SocketIds::None;
    const bool passwordProtected =
        ProcessorProperties::instance() && ProcessorProperties::instance()->data().hasPassword;
    const int type = packet.type();
    switch (type) {
    case ConnectRequestPacket::PacketType:
        handleConnectRequest(sender, static_cast<const ConnectRequestPacket &>(packet));
        return;
    case DisconnectPacket::PacketType:
        if (fromPeer) {
            setConnectedPeer(SocketIds::None, false);
            answerPendingConnect(TakeOverAllowed);
        }
        return;
    case CancelFileTransferPacket::PacketType:
        if (fromPeer && m_backendProgress && m_backendProgress->cancelFlag())
            m_backendProgress->cancelFlag()->store(true);
        return;
    case NewProjectPacket::PacketType:
        if (fromPeer)
            handleNewRequest(sender, static_cast<const NewProjectPacket &>(packet));
        return;
    case OpenProjectPacket::PacketType:
        // Opening processes events: run after the packet's delivery has returned.
        if (fromPeer) {
            const QString name = static_cast<const OpenProjectPacket &>(packet).name;
            QMetaObject::invokeMethod(
                this, [this, sender, name] { handleOpenRequest(sender, name); }, Qt::QueuedConnection);
        }
        return;
    case ProjectRequestPacket::PacketType:
        if (fromPeer) {
            const QString name = static_cast<const ProjectRequestPacket &>(packet).name;
            QMetaObject::invokeMethod(
                this, [this, sender, name] { handleProjectRequest(sender, name.isEmpty(), name); },
                Qt::QueuedConnection);
        }
        return;
    case SaveProjectAsPacket::PacketType:
        if (fromPeer)
            handleSaveAsRequest(sender, static_cast<const SaveProjectAsPacket &>(packet));
        return;
    case DeleteProjectsPacket::PacketType:
        if (fromPeer)
            deleteProjects(static_cast<const DeleteProjectsPacket &>(packet).names);
        return;
    case RestoreFactorySettingsPacket::PacketType:
        if (fromPeer)
            QMetaObject::invokeMethod(this, &LocalManagementApp::restoreFactorySettingsFromPeer, Qt::QueuedConnection);
        return;
    case FormatInternalStoragePacket::PacketType:
        if (fromPeer)
            QMetaObject::invokeMethod(this, &LocalManagementApp::formatInternalStorageFromPeer, Qt::QueuedConnection);
        return;
    case ProcessorPropertiesPacket::PacketType:
        if (fromPeer) {
            const ProcessorProperties::Data data = static_cast<const ProcessorPropertiesPacket &>(packet).properties;
            QMetaObject::invokeMethod(
                this, [this, data] { handleProcessorPropertiesPrivate(data); }, Qt::QueuedConnection);
        }
        return;
    case ProcessorStatusRequestPacket::PacketType:
        if (fromPeer)
            handleProcessorStatusRequest(sender);
        return;
    case TestNotificationEventRequestPacket::PacketType:
        if (fromPeer) {
            const auto &request = static_cast<const TestNotificationEventRequestPacket &>(packet);
            raiseTestNotification(request.smtpServer, request.emailAddress);
        }
        return;
    case LogSyncPacket::PacketType:
        // Phases 1 and 2 are the unit's own answer; only a request starts a synchronisation.
        if (fromPeer && static_cast<const LogSyncPacket &>(packet).phase == 0)
            handleLogSyncRequest();
        return;
    case ReloadPanelFirmwarePacket::PacketType:
        if (fromPeer)
            reloadFirmwareOf(static_cast<const ReloadPanelFirmwarePacket &>(packet).panels);
        return;
    case ResetPanelsPacket::PacketType:
        if (fromPeer)
            resetPanels(static_cast<const ResetPanelsPacket &>(packet).panelIds);
        return;
    case MirelRedrawPacket::PacketType:
    case MirelSeamAdjustmentPacket::PacketType:
    case MirelModuleAdjustmentPacket::PacketType:
    case MirelFinaliseAdjustmentPacket::PacketType:
    case MirelResetAdjustmentPacket::PacketType:
    case MirelResetPacket::PacketType:
    case MirelInterruptPacket::PacketType:
        if (fromPeer)
            forwardMirelRequest(packet);
        return;
    case FirmwareReloadPacket::PacketType:
        if (fromPeer)
            handleFirmwareReloadPacket(static_cast<const FirmwareReloadPacket &>(packet).name);
        return;
    case DeleteProcessorFirmwarePacket::PacketType:
        if (fromPeer)
            handleDeleteProcessorFirmwarePacket(static_cast<const DeleteProcessorFirmwarePacket &>(packet).names);
        return;
    case ConfigureRootNodePacket::PacketType:
        if (fromPeer) {
            const auto &configure = static_cast<const ConfigureRootNodePacket &>(packet);
            if (configure.byBitSet && configure.panels.any())
                configureRootNodeBits(configure.panels);
            else if (m_panelController)
                m_panelController->writeRootNodeConfigurations(toNodeAddresses(configure.panelIds),
                                                               configure.configurationData);
        }
        return;
    // Reboot and shutdown requests are queued: their box runs a nested event loop, in which
    // further requests arrive and are answered busy.
    case ShutdownPacket::PacketType:
        QMetaObject::invokeMethod(this, "handleShutdownRequest", Qt::QueuedConnection,
                                  Q_ARG(ProcessorCommsKey, sender));
        return;
    case RebootPacket::PacketType:
        QMetaObject::invokeMethod(this, "handleRebootRequest", Qt::QueuedConnection, Q_ARG(ProcessorCommsKey, sender));
        return;
    case ShutdownPasswordPacket::PacketType:
        QMetaObject::invokeMethod(
            this, "handleShutdownPasswordRequest", Qt::QueuedConnection, Q_ARG(ProcessorCommsKey, sender),
            Q_ARG(QByteArray, static_cast<const ShutdownPasswordPacket &>(packet).passwordDigest));
        return;
    case RebootPasswordPacket::PacketType:
        QMetaObject::invokeMethod(this, "handleRebootPasswordRequest", Qt::QueuedConnection,
                                  Q_ARG(ProcessorCommsKey, sender),
                                  Q_ARG(QByteArray, static_cast<const RebootPasswordPacket &>(packet).passwordDigest));
        return;
    case MirelCopyRequestPacket::PacketType:
        handleMirelCopyRequest(sender);
        return;
    case MirelCopyDataPacket::PacketType:
        handleMirelCopyData(sender, static_cast<const MirelCopyDataPacket &>(packet));
        return;
    case StatusExportDataRequestPacket::PacketType:
        handleStatusExportRequest();
        return;
    case CalvioProfileRemovePacket::PacketType:
    case CalvioProfileUploadPacket::PacketType:
        // These change the unit: with a password only the client that holds the unit is served.
        if (fromPeer || !passwordProtected)
            handleCalvioProfilePacket(packet);
        return;
    case SessionDataRequestPacket::PacketType:
        if (fromPeer || !passwordProtected)
            handleSessionDataRequest(sender);
        return;
    case ReplyPackets::ProjectSynced:
        if (fromPeer && currentProject()) {
            m_remoteProjectSynced = true;
            // The client opened the project itself: the back end starts only now.
            if (!m_projectOpenAtConnect)
                startProjectBackend();
        }
        return;
    case ReplyPackets::ProjectClosed:
        if (fromPeer) {
            ManagementApp::closeProject(false);
            ReplyPackets::sendProjectClosedAck(sender, SendTimeoutMs);
        }
        return;
    case SetProcessorAuthPacket::PacketType:
        if (fromPeer && ProcessorProperties::instance())
            ProcessorProperties::instance()->setAuthDigest(
                static_cast<const SetProcessorAuthPacket &>(packet).passwordDigest);
        return;
    case SetPanelParametersPacket::PacketType:
        if (fromPeer) {
            const auto &set = static_cast<const SetPanelParametersPacket &>(packet);
            ParameterWriteList list;
            for (quint64 node : set.panelIds)
                list[NodeAddress(node)] = set.writes;
            writePanelParameterLists(list, true);
        }
        return;
    case SetPanelParametersPacket2::PacketType:
        if (fromPeer) {
            ParameterWriteList list;
            for (const auto &[node, writes] : static_cast<const SetPanelParametersPacket2 &>(packet).panelWrites)
                list[NodeAddress(node)] = writes;
            writePanelParameterLists(list, true);
        }
        return;
    case CheckAuthRequestPacket::PacketType:
        if (fromPeer) {
            CheckAuthResponsePacket response;
            response.matches = ProcessorProperties::instance() &&
                ProcessorProperties::instance()->checkAuthDigest(
                    static_cast<const CheckAuthRequestPacket &>(packet).passwordDigest);
            reply(sender, response);
        }
        return;
    case DateTimePacket::PacketType:
        if (fromPeer) {
            // The two programs are waited for on this thread.
            const ScopedWatchdogOverride watchdog;
            Hardware::setDateTime(static_cast<const DateTimePacket &>(packet).dateTime);
        }
        return;
    case RemoteTakeControlResponsePacket::PacketType:
        if (fromPeer) {
            if (!static_cast<const RemoteTakeControlResponsePacket &>(packet).declined) {
                answerPendingConnect(TakeOverAllowed);
            } else {
                cancelCountdowns();
                answerPendingConnect(TakeOverRefused);
            }
        }
        return;
    case CancelRemoteTakeControlPacket::PacketType:
        if (sender == m_pendingConnectKey && m_pendingConnectKey != SocketIds::None) {
            reply(SocketIds::Peer, CancelRemoteTakeControlPacket());
            stopTakeControlTimer();
            m_pendingConnectKey = SocketIds::None;
        }
        return;
    case 170:
    case 171:
    case 172:
    case 173:
    case 174:
    case 176:
    case 198:
    case 224:
        if (fromPeer && m_fixtureLibrary)
            m_fixtureLibrary->handleClientPacket(packet);
        return;
    case 202: // failover request: also from the failover partner
        requestFailover();
        return;
    case ProcessorAtrributesRequestPacket::PacketType: {
        ProcessorAtrributesResponsePacket response;
        if (auto *local = dynamic_cast<LocalProcessorComms *>(comms))
            response.attributes = formatSlpAttributes(local->serviceAttributes());
        reply(sender, response);
        return;
    }
    case 214: // processor properties request
        if (fromPeer && ProcessorProperties::instance()) {
            ReplyPackets::sendProcessorProperties(sender, ProcessorProperties::instance()->data(), SendTimeoutMs);
        }
        return;
    case DateTimeRequestPacket::PacketType:
        if (fromPeer) {
            DateTimePacket response;
            response.dateTime = QDateTime::currentDateTime();
            reply(sender, response);
        }
        return;
    case ReplyPackets::ProjectLibraryRequest:
        if (m_projectLibraryServer)
            m_projectLibraryServer->sendModelReset();
        ReplyPackets::sendProjectLibrarySent(sender, SendTimeoutMs);
        return;
    case ReplyPackets::FirmwareLibraryRequest:
        if (m_firmwareLibraryServer)
            m_firmwareLibraryServer->sendModelReset();
        ReplyPackets::sendFirmwareLibrarySent(sender, SendTimeoutMs);
        return;
    default:
        // Unknown ids, and every id above 224, do nothing.
        return;
    }
}

int LocalManagementApp::authenticationDelayMs(quint32 address) const
{
    const auto found = m_authFailures.find(address);
    if (found == m_authFailures.end() || found->second.count < FreeAuthFailures)
        return 0;
    const int doublings = std::min(found->second.count - FreeAuthFailures, 6);
    return std::min(FirstAuthDelayMs << doublings, MaximumAuthDelayMs);
}

void LocalManagementApp::handleConnectRequest(ProcessorCommsKey sender, const ConnectRequestPacket &request)
{
    auto *comms = ProcessorComms::instance();
    if (!comms->pairingId(sender).isNull() && !comms->checkHeartbeatConnectionExists(sender)) {
        sendConnectResponse(sender, Refused);
        comms->closeConnection(sender);
        return;
    }
    ProcessorProperties *properties = ProcessorProperties::instance();
    if (properties && properties->data().hasPassword) {
        const quint32 address = peerAddressOf(sender);
        quint8 refusal = 0;
        if (request.passwordDigest.isEmpty())
            refusal = PasswordRequired;
        else if (!properties->checkAuthDigest(request.passwordDigest))
            refusal = PasswordWrong;
        if (refusal != 0) {
            const int delayMs = authenticationDelayMs(address);
            if (refusal == PasswordWrong) {
                AuthFailures &failures = m_authFailures[address];
                ++failures.count;
                logMessage(LogPriorities::Warning, "Refused management connection from %s: wrong password",
                           qPrintable(addressText(address)));
            }
            // A guesser waits before each answer, so digests cannot be tried at network speed.
            if (delayMs > 0) {
                auto *delay = new ClockTimer(*m_remoteClientClock, this);
                delay->setSingleShot(true);
                delay->setInterval(delayMs);
                connect(delay, &ClockTimer::timeout, this, [this, delay, sender, refusal] {
                    --m_delayedConnectAnswers;
                    delay->deleteLater();
                    sendConnectResponse(sender, refusal);
                });
                ++m_delayedConnectAnswers;
                delay->start();
            } else {
                sendConnectResponse(sender, refusal);
            }
            return;
        }
        m_authFailures.erase(address);
    }
    if (m_pendingConnectKey != SocketIds::None) {
        sendConnectResponse(sender, Refused);
        return;
    }
    if (comms->connectedPeer() == SocketIds::None) {
        if (isBusy()) {
            sendConnectResponse(sender, Busy);
            return;
        }
        if (autoLoader())
            autoLoader()->cancel();
        // The answer goes out first: what taking the client on sets going (its log lines, the
        // project's copy, the heartbeat) follows it rather than holding it back.
        if (isHardwareInitialised())
            sendConnectResponse(sender, Accepted, QFileInfo(openProjectPath()).fileName());
        else
            sendConnectResponse(sender, AcceptedWithHardwareError, QString(), hardwareErrorCode());
        setConnectedPeer(sender, request.systemOnly);
        return;
    }
    sendConnectResponse(sender, TakeOverForwarded);
    m_pendingConnectKey = sender;
    RemoteTakeControlRequestPacket ask;
    ask.reason = 0;
    if (!comms->sendPacket(SocketIds::Peer, ask, SendTimeoutMs))
        logMessage(LogPriorities::Warning, "Take-over request could not reach the connected client");
    // Also when the forward failed: the waiting client is answered at the latest after 20 s.
    stopTakeControlTimer();
    m_takeControlTimer = new ClockTimer(*m_remoteClientClock, this);
    m_takeControlTimer->setSingleShot(true);
    m_takeControlTimer->setInterval(TakeControlTimeoutMs);
    connect(m_takeControlTimer, &ClockTimer::timeout, this, [this] {
        stopTakeControlTimer();
        answerPendingConnect(Refused);
    });
    m_takeControlTimer->start();
}

void LocalManagementApp::stopTakeControlTimer()
{
    // Deleted later: the time-out's own emission may be what ends it.
    if (m_takeControlTimer) {
        m_takeControlTimer->stop();
        m_takeControlTimer->deleteLater();
        m_takeControlTimer = nullptr;
    }
}

void LocalManagementApp::setConnectedPeer(ProcessorCommsKey key, bool restricted)
{
    if (auto *comms = ProcessorComms::instance())
        comms->setConnectedPeer(key, restricted);
}

void LocalManagementApp::answerPendingConnect(quint8 code)
{
    if (m_pendingConnectKey == SocketIds::None)
        return;
    stopTakeControlTimer();
    sendConnectResponse(m_pendingConnectKey, code);
    m_pendingConnectKey = SocketIds::None;
}

void LocalManagementApp::connectionClosed(ProcessorCommsKey key)
{
    auto *comms = ProcessorComms::instance();
    if (key == m_pendingConnectKey) {
        // The waiting client went away: its request ends with it.
        stopTakeControlTimer();
        m_pendingConnectKey = SocketIds::None;
    }
    if (comms && key == comms->connectedPeer() && key != SocketIds::None) {
        logQString(LogPriorities::Critical, tr("Disconnected from remote client"));
        setConnectedPeer(SocketIds::None, false);
    }
}

void LocalManagementApp::onClientChanged()
{
    const bool connected = isRemoteClientConnected();
    ProcessorComms *comms = ProcessorComms::instance();
    if (connected) {
        logMessage(LogPriorities::Warning, "Remote app connected\n");
        m_projectOpenAtConnect = currentProject() != nullptr;
        // Every running tool task of the unit's own screen returns to idle.
        if (m_projectOpenAtConnect && engine().toolSet && engine().toolSet->stateMachine)
            engine().toolSet->stateMachine->postEvent(new QEvent(QEvent::Type(StateMachine::cancelTaskEvent)));
        // The client receives the unit's log lines while it holds the unit.
        if (m_logSinkComms != comms && dynamic_cast<LocalProcessorComms *>(comms)) {
            if (m_logSinkComms)
                removeLogSink(&LocalProcessorComms::logSink, m_logSinkComms);
            m_logSinkComms = comms;
            addLogSink(&LocalProcessorComms::logSink, comms);
        }
        if (auto *selection = ZentavoSelectionManager::instance())
            selection->clearSelection(-1);
        if (engine().toolSet && engine().toolSet->undoStack)
            engine().toolSet->undoStack->clear();
        // The client asks for the open project next: its copy starts now.
        saveTemporaryCopy();
    } else {
        logMessage(LogPriorities::Warning, "Remote app disconnected\n");
        useLocalNotificationSettings();
        if (m_logSinkComms) {
            removeLogSink(&LocalProcessorComms::logSink, m_logSinkComms);
            m_logSinkComms = nullptr;
        }
        if (!m_remoteProjectSynced && !m_projectOpenAtConnect && currentProject())
            ManagementApp::closeProject(false);
        resetTemporaryCopy();
    }
    m_remoteProjectSynced = false;
    // Local editing is suspended while a client holds the unit.
    if (connected)
        UserInterface::instance().disableLocalEditing();
    else
        UserInterface::instance().enableLocalEditing();
    UserInterface::instance().setRemoteControlled(connected);
}

void LocalManagementApp::handlePromptResponse(uint32_t value)
{
    m_promptResponse = value;
    m_promptResponseReceived = true;
}

void LocalManagementApp::interfaceAddressesChanged(uint32_t address, uint32_t netmask, uint32_t gateway)
{
    logMessage(LogPriorities::Info, "Management address %s/%s gateway %s", qPrintable(addressText(address)),
               qPrintable(addressText(netmask)), qPrintable(addressText(gateway)));
    managementAddressChanged(address, netmask, gateway);
}

// Incoming files.

bool LocalManagementApp::beginFileReceive(uint8_t fileType, const QString &fileName, uint32_t size,
                                          const QByteArray &extra)
{
    // A file of an earlier transfer that never ended is dropped uncommitted.
    if (m_incomingFile) {
        m_incomingFile->cancelWriting();
        m_incomingFile.reset();
    }
    if (size == 0)
        return false;
    if (!isPlainFileName(fileName)) {
        logMessage(LogPriorities::Warning, "Incoming file refused: \"%s\" is not a plain file name",
                   qPrintable(fileName));
        return false;
    }
    QString folder;
    switch (fileType) {
    case 0:
        folder = projectsDirectory();
        break;
    case 1:
    case 2:
    case 3:
    case 5:
    case 12:
    case 14:
        if (!m_importFilesFolder || !m_importFolderValid) {
            logMessage(LogPriorities::Warning, "Incoming file refused: no folder for incoming files");
            return false;
        }
        folder = m_importFilesFolder->path();
        break;
    default:
        return false;
    }
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && qint64(size) > storage.bytesAvailable()) {
        logMessage(LogPriorities::Warning, "Incoming file %s refused: %u bytes, %lld free", qPrintable(fileName), size,
                   storage.bytesAvailable());
        return false;
    }
    // Processor firmware and fixture packs wait their turn to be installed from their files: each
    // upload gets a folder of its own, so that the next one of the same name cannot replace it.
    if (fileType == 1 || fileType == 5 || fileType == 14) {
        const QString own = QStringLiteral("upload-%1").arg(++m_uploadNumber);
        if (!QDir(folder).mkpath(own)) {
            logMessage(LogPriorities::Warning, "Incoming file %s refused: no folder for it", qPrintable(fileName));
            return false;
        }
        folder = QDir(folder).filePath(own);
    }
    m_incomingFileType = fileType;
    m_incomingExtraData = extra;
    m_incomingRemaining = size;
    m_incomingFile = std::make_shared<QSaveFile>(QDir(folder).filePath(fileName));
    if (!m_incomingFile->open(QIODevice::WriteOnly)) {
        m_incomingFile.reset();
        return false;
    }
    return true;
}

bool LocalManagementApp::receiveFileChunk(const char *data, uint32_t length)
{
    if (!m_incomingFile)
        return false;
    if (qint64(length) > m_incomingRemaining) {
        logMessage(LogPriorities::Warning, "Incoming file %s refused: more data than announced",
                   qPrintable(m_incomingFile->fileName()));
        m_incomingFile->cancelWriting();
        m_incomingFile.reset();
        return false;
    }
    m_incomingRemaining -= length;
    return m_incomingFile->write(data, qint64(length)) == qint64(length);
}

void LocalManagementApp::endFileReceive(bool success)
{
    if (!m_incomingFile)
        return;
    std::shared_ptr<QSaveFile> file = std::move(m_incomingFile);
    m_incomingFile.reset();
    if (!success || m_incomingRemaining != 0) {
        file->cancelWriting();
        return;
    }
    if (m_incomingFileType == 0) {
        handleIncomingProject(file);
    } else {
        handleIncomingFile(std::move(file));
    }
}
