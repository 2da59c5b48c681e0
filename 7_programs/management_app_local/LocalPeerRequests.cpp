// What the connected client asks of the unit itself: the processor properties, a factory reset
// and a format of the internal storage, a failover to the redundant partner, the processor status,
// the status export and the log. In the other direction the unit's notifications and prompts go to
// the client while one is connected.
#include "management_app_local/LocalPeerRequests.h"

#include "management_app_local/LocalManagementApp.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/notifications_settings/NotificationsSettings.h"
#include "appengine/redundancy/ProcessorRedundancyManager.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "appengine/tools/ArrayToolPropertyModel.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "engine_record/ProcessorStatusExport.h"
#include "engine_record/ToolSet.h"
#include "hardware/StorageFormatting.h"
#include "models/EmailSettingsModel.h"
#include "models/LogModel.h"
#include "notifications_system/NotificationEvent.h"
#include "notifications_system/TestNotificationEventPayload.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_definitions/PlatformDefinition.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/PacketFraming.h"
#include "processor_comms/StatusPackets.h"
#include "processor_comms/SystemPackets.h"
#include "processor_status/ProcessorStatus.h"
#include "property_models/ProcessorStatusRecordModel.h"
#include "session_archive/SessionAccessors.h"
#include "session_archive/SessionArchive.h"
#include "vortan_core/Log.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "vortan_widgets/FeedbackAction.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/FileType.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// Sends each answer through the ProcessorComms singleton with a bounded time-out, and where no
// client is connected takes a local route instead: a posted notification, a signal or a prompt on
// the unit. The handlers share state of the application object: m_sendingFile keeps file sends
// from overlapping, and the prompt members carry a client's reply to takePromptAnswer. A status
// export passes through stages, from the background write through its callback to a send that
// waits its turn and then removes the file. The notification settings are either written by the
// unit or read from the client's edits, and two methods switch between these. Committed archive
// objects come through a helper that may return null.
template<class T> std::shared_ptr<const T> committedPeerObject(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getObject(ref).shareAs<T>();
    } catch (const Archive::archive_exception &) {
        // An object that cannot be read becomes a null pointer, so requestFailover refuses the
        // request instead of letting the exception out.
        return {};
    }
}

// The states passed here are 1 while the reset runs, 2 after success and 3 after failure. The
// action may not exist, and then nothing is shown.
void setFactoryResetState(int state)
{
    if (ManagementApp::restoreFactorySettingsAction)
        ManagementApp::restoreFactorySettingsAction->setState(state);
}

// The whole reset of the unit's storage and settings; false at the first step that fails.
bool resetStorageAndSettings(LocalManagementApp &app)
{
    // The order matters: a failure to format the internal storage skips the system partition, and
    // a failure of either leaves all the settings below as they were.
    if (!app.formatInternalStorage() || !Hardware::formatSystemPartitionForFactoryReset())
        return false;
    // The settings have no failure of their own: an object that does not exist is skipped and the
    // reset still counts as done.
    if (auto *properties = ProcessorProperties::instance())
        properties->resetToDefaults();
    if (auto *preferences = ZentavoPreferences::instance())
        preferences->restoreDefaults();
    if (app.engine().notificationsSettings)
        app.engine().notificationsSettings->resetToDefaults();
    return true;
}

} // namespace

LocalTestEmailForwarder::LocalTestEmailForwarder(LocalManagementApp &app) : m_app(app)
{
    // The engine holds a plain pointer to this object, so the destructor has to take it back.
    m_app.engine().testEmailReceiver = this;
}

LocalTestEmailForwarder::~LocalTestEmailForwarder()
{
    // Only its own registration is cleared; a receiver that has been registered since stays in
    // place.
    if (m_app.engine().testEmailReceiver == this)
        m_app.engine().testEmailReceiver = nullptr;
}

void LocalTestEmailForwarder::onTestEmailResult(const QString &smtpServer, const QString &emailAddress, bool result)
{
    m_app.handleTestEmailResult(smtpServer, emailAddress, result);
}

void LocalManagementApp::handleProcessorPropertiesPrivate(const ProcessorProperties::Data &data)
{
    if (auto *properties = ProcessorProperties::instance())
        properties->setData(data);
}

bool LocalManagementApp::restoreFactorySettings()
{
    // Refused before the action's state is touched, so an attempt with an open project shows
    // neither progress nor failure. A client that asked gets result 0.
    if (currentProject())
        return false;
    setFactoryResetState(1);
    const ProcessorProperties::Data defaults;
    // Done before the reset, while the old address still applies, so that the disconnect packet
    // can go out to the client. Equal network settings keep the connection.
    if (ProcessorProperties::instance() && ProcessorProperties::instance()->networkChanged(defaults))
        takeControl(); // the client loses its connection with the old address anyway
    // Both partitions are formatted on this thread: the watchdog waits longer until they are done.
    beginWatchdogOverride(LongOperationWatchdogSeconds);
    // The result is held in a variable so that the watchdog override ends and the final state is
    // set after a failed reset as well.
    const bool reset = resetStorageAndSettings(*this);
    endWatchdogOverride();
    setFactoryResetState(reset ? 2 : 3);
    return reset;
}

void LocalManagementApp::restoreFactorySettingsFromPeer()
{
    RestoreFactorySettingsResponsePacket response;
    response.result = restoreFactorySettings() ? 1 : 0;
    // Tested after the reset, not before: restoreFactorySettings may itself have disconnected the
    // client through takeControl, and then no response is sent.
    if (isRemoteClientConnected())
        ProcessorComms::instance()->sendPacket(SocketIds::Peer, response, SendTimeoutMs);
}

void LocalManagementApp::formatInternalStorageFromPeer()
{
    FormatInternalStorageResponsePacket response;
    response.result = formatInternalStorage() ? 1 : 0;
    // The reply waits for the format to finish, so the connection is tested only now.
    if (isRemoteClientConnected())
        ProcessorComms::instance()->sendPacket(SocketIds::Peer, response, SendTimeoutMs);
}

// Returns true when the request has been handed to the redundancy manager, which does not say that
// the failover has taken place. Every condition that is not met returns false, and the log line
// above them records refused requests too.
bool LocalManagementApp::requestFailover()
{
    logMessage(LogPriorities::Warning, "Processor Failover Requested");
    const auto definition = platformDefinition();
    if (!definition || !(definition->features & RedundancyTrunkCapability))
        return false;
    const auto failover = committedPeerObject<FailoverProperties>(failoverPropertiesRef);
    if (!failover || !failover->enabled)
        return false;
    // The partner has to be known and present: an absenceDuration other than 0 refuses the
    // failover, as does an engine without a redundancy manager.
    const auto network = committedPeerObject<FailoverNetworkState>(failoverNetworkStateRef);
    if (!network || !network->partner || network->partner->absenceDuration != 0 || !engine().redundancyManager)
        return false;
    engine().redundancyManager->requestFailover();
    return true;
}

void LocalManagementApp::postNotification(const QUuid &id, const QString &text, qint32 value)
{
    auto *comms = ProcessorComms::instance();
    if (comms && isRemoteClientConnected()) {
        NotificationPacket packet;
        packet.notificationId = id;
        // notificationText returns something callable. It is called here because the packet needs
        // the finished string, while the local notification below keeps the callable itself.
        packet.text = notificationText(id, text)();
        packet.value = value;
        comms->sendPacket(SocketIds::Peer, packet, SendTimeoutMs);
        return;
    }
    Notification notification;
    notification.text = notificationText(id, text);
    notification.level = value;
    NotificationController::post(notification, id);
}

// Blocks until the client's response packet arrives or m_promptTimeoutMs has passed. True means
// only that a response came; its value is fetched afterwards with takePromptAnswer. False covers
// no client, a failed send and a time-out alike.
bool LocalManagementApp::promptRemoteUser(const QString &title, const QString &text)
{
    auto *comms = ProcessorComms::instance();
    if (!comms || !isRemoteClientConnected())
        return false;
    PromptMessagePacket prompt;
    prompt.title = title;
    prompt.text = text;
    if (!comms->sendPacket(SocketIds::Peer, prompt, SendTimeoutMs))
        return false;
    return comms->waitForPacket(PromptMessageResponsePacket::PacketType, m_promptTimeoutMs);
}

// Takes the result of promptRemoteUser and returns the client's answer, or 0 when there is none.
quint32 LocalManagementApp::takePromptAnswer(bool prompted)
{
    if (!prompted || !m_promptResponseReceived)
        return 0;
    // Clearing the flag uses the answer up, so a second call without a new response returns 0.
    m_promptResponseReceived = false;
    return m_promptResponse;
}

void LocalManagementApp::handleTestEmailResult(const QString &smtpServer, const QString &emailAddress, bool result)
{
    auto *comms = ProcessorComms::instance();
    // A result goes to one place only: the client while one is connected, otherwise the signal for
    // the unit's own page.
    if (comms && isRemoteClientConnected()) {
        TestNotificationResponsePacket response;
        response.smtpServer = smtpServer;
        response.emailAddress = emailAddress;
        response.result = result;
        comms->sendPacket(SocketIds::Peer, response, SendTimeoutMs);
        return;
    }
    emit testEmailResult(smtpServer, emailAddress, result);
}

// Sends a start frame (phase 1), one frame for each log line and an end frame (phase 2), with the
// same line count in both markers. A log of three rows goes out as start, rows 2, 1 and 0, end.
void LocalManagementApp::handleLogSyncRequest()
{
    auto *comms = ProcessorComms::instance();
    LogModel *log = engine().logModel.get();
    if (!comms)
        return;
    // Without a log model the count is 0 and the client still gets the start and end frames, so
    // its synchronisation completes.
    const int rows = log ? log->rowCount() : 0;
    // The packets go out as before, one frame each, but many frames to a send: one send per line
    // made the synchronisation of a long log take many times the wire's time.
    constexpr int BatchBytes = 256 * 1024;
    PacketFrameWriter frames;
    // Empties the writer whether or not the send succeeded, so the frames of a failed batch are
    // not repeated.
    const auto send = [&] {
        const bool sent = comms->sendFramesToPeer(LogSyncPacket::PacketType, frames.frames(), SendTimeoutMs);
        frames.clear();
        return sent;
    };
    LogSyncPacket start;
    start.phase = 1;
    start.count = quint32(rows);
    frames.append(start);
    // Oldest first: the model holds the newest line at row 0.
    for (int row = rows - 1; row >= 0; --row) {
        const LogEntry &line = log->line(row);
        frames.appendLogLine(line.priority, line.timestamp, line.message);
        // The size is tested after a whole line has been added, so a batch may exceed BatchBytes
        // by part of its last frame but never splits one. A failed send ends the synchronisation
        // without an end frame.
        if (frames.size() >= BatchBytes && !send())
            return;
    }
    LogSyncPacket end;
    end.phase = 2;
    end.count = quint32(rows);
    frames.append(end);
    // Sends what is left below the batch size together with the end frame; for a short log this is
    // the only send.
    send();
}

void LocalManagementApp::handleProcessorStatusRequest(ProcessorCommsKey sender)
{
    // The refresh has to come first, so that the response carries newly read values and not those
    // of the last periodic refresh.
    refreshProcessorStatus();
    ProcessorStatusResponsePacket response;
    // Without a processor status the response still goes out, with its default contents, so the
    // requester is not left waiting.
    if (const ProcessorStatus *status = engine().processorStatus())
        response.status = *status;
    if (auto *comms = ProcessorComms::instance())
        comms->sendPacket(sender, response, SendTimeoutMs);
}

void LocalManagementApp::handleStatusExportRequest()
{
    const ProcessorStatus *status = engine().processorStatus();
    if (!status) {
        logMessage(LogPriorities::Warning, "Processor status export not made: the unit has no processor status");
        return;
    }
    // The request returns before the export is written; the callback gets the path when it is
    // done, and a null path means failure.
    exportProcessorStatusInBackground(*status, this, [this](const QString &path) {
        // A failed export has logged its reason and left nothing behind.
        if (!path.isNull())
            sendStatusExport(path);
    });
}

// Sends a finished export to the client and then deletes it; from here on this method is
// responsible for the file.
void LocalManagementApp::sendStatusExport(const QString &path)
{
    // Another file is on its way, and a second transfer must not start inside it. The timer calls
    // this method again with the same path until the flag is clear, and the file stays on disk
    // meanwhile.
    if (m_sendingFile) {
        QTimer::singleShot(StatusExportRetryMs, this, [this, path] { sendStatusExport(path); });
        return;
    }
    auto *comms = ProcessorComms::instance();
    const QString name = QFileInfo(path).fileName();
    // Without a progress reporter nothing cancels it and no events are processed meanwhile.
    m_sendingFile = true;
    const bool sent =
        comms && comms->sendFile(SocketIds::Peer, quint8(FileType::ProcessorStatus), path, name.toUtf8(), nullptr);
    m_sendingFile = false;
    if (!sent)
        logMessage(LogPriorities::Warning, "The processor status export %s was not sent", qPrintable(name));
    // Removed after a failed send too: the retry above covers only a busy channel, and a failed
    // export has to be requested again.
    QFile::remove(path);
}

// Ends the client's control of the unit: its running work is cancelled first, then the connection
// is dropped. It can be called with no client connected; the cancelling and the answer to a
// pending connect still take place.
void LocalManagementApp::takeControl()
{
    auto *comms = ProcessorComms::instance();
    cancelCountdowns();
    // A file transfer to the client stops, and an array it was drawing is discarded.
    if (m_backendProgress && m_backendProgress->cancelFlag())
        m_backendProgress->cancelFlag()->store(true);
    if (engine().toolSet && engine().toolSet->arrayToolModel)
        engine().toolSet->arrayToolModel->reset();
    if (isRemoteClientConnected()) {
        logMessage(LogPriorities::Warning, "The unit's user took control from the remote client");
        // The packet goes out before the peer is cleared, while the connection is still recorded.
        comms->sendPacket(SocketIds::Peer, DisconnectPacket(), SendTimeoutMs);
        setConnectedPeer(SocketIds::None, false);
    }
    // A client still waiting for the answer to its connect request is turned away as well, whether
    // or not another one was connected.
    answerPendingConnect(Refused);
}

void LocalManagementApp::handleSessionDataRequest(ProcessorCommsKey sender)
{
    SessionArchive *archive = engine().sessionArchive.get();
    if (!archive)
        return;
    const Archive::DatabaseId sessionId = archive->databaseId();
    // From now on the client edits the settings' mirror and the unit follows it.
    if (NotificationsSettings *settings = engine().notificationsSettings.get()) {
        // The write interface goes before the read interface is set, so the unit never writes the
        // session's settings while it follows the client's. useLocalNotificationSettings makes the
        // opposite change.
        settings->setDatabaseWriteInterface(nullptr);
        settings->setDatabaseReadInterface(
            std::make_unique<DatabaseWrapper::ArchiveInterface::ReadAccessor<SessionNotificationsSettings>>(sessionId));
    }
    // The client learns from this packet which session database to use; without a session archive
    // the method has returned earlier and sends no reply.
    SessionDataInfoPacket info;
    info.sessionDataId = Archive::databaseUuid(sessionId);
    if (auto *comms = ProcessorComms::instance())
        comms->sendPacket(sender, info, SendTimeoutMs);
}

void LocalManagementApp::useLocalNotificationSettings()
{
    SessionArchive *archive = engine().sessionArchive.get();
    NotificationsSettings *settings = engine().notificationsSettings.get();
    if (!archive || !settings)
        return;
    // Reading stops before writing starts, the reverse of handleSessionDataRequest, so the two
    // accessors are not attached together.
    settings->setDatabaseReadInterface(nullptr);
    settings->setDatabaseWriteInterface(
        std::make_unique<DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionNotificationsSettings>>(
            archive->databaseId()));
}

void LocalManagementApp::raiseTestNotification(const QString &smtpServer, const QString &emailAddress)
{
    postNotificationEvent(TestNotificationEventPayload(smtpServer, emailAddress));
}

void LocalManagementApp::managementAddressChanged(quint32 address, quint32 netmask, quint32 gateway)
{
    // The status model stores them in the record and tells its views of a change.
    const auto configuration = platformConfiguration();
    ProcessorStatusPropertyModel *model = configuration ? configuration->processorStatusModel() : nullptr;
    // Without a configuration or a status model the new address is not recorded here.
    if (!model)
        return;
    model->setValue(ProcessorStatusRecordModel::ManagementAddress, QVariant(uint(address)));
    model->setValue(ProcessorStatusRecordModel::ManagementNetmask, QVariant(uint(netmask)));
    model->setValue(ProcessorStatusRecordModel::ManagementGateway, QVariant(uint(gateway)));
}

void LocalManagementApp::raiseNotification(const QUuid &id, const QString &text, int level)
{
    postNotification(id, text, level);
}

// Asks whoever is in control. The local prompt waits for timeoutMs, the client's for
// m_promptTimeoutMs, and a client that gives no answer counts as 0.
int LocalManagementApp::askQuestion(const QString &title, const QString &text, int timeoutMs)
{
    if (!isRemoteClientConnected())
        return promptLocalUser(title, text, timeoutMs);
    return int(takePromptAnswer(promptRemoteUser(title, text)));
}

void LocalManagementApp::platformConfigurationChanged()
{
    const auto configuration = platformConfiguration();
    // The connection is unique because this may run again for the same model; a second connection
    // would raise two test notifications for one request.
    if (EmailSettingsModel *email = configuration ? configuration->emailSettingsModel() : nullptr)
        connect(email, &EmailSettingsModel::testNotificationEventRequested, this,
                &LocalManagementApp::raiseTestNotification, Qt::UniqueConnection);
}
