// Reboot and shutdown of the unit: the remote requests with their password check and countdown,
// the shutdown itself and the front-panel buttons.
#include "management_app_local/LocalManagementApp.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "hardware/BoardServices.h"
#include "main/UserInterface.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/SystemPackets.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPixmap>

namespace reboot_shutdown {

void sendPacket(ProcessorCommsKey target, const ProcessorCommsPacket &packet)
{
    if (auto *comms = ProcessorComms::instance())
        comms->sendPacket(target, packet, LocalManagementApp::SendTimeoutMs);
}

void sendResponse(ProcessorCommsKey target, quint8 result, quint8 kind)
{
    RebootShutdownResponsePacket response;
    response.result = result;
    response.action = kind;
    sendPacket(target, response);
}

// The open project's video mode state; null without a project.
std::shared_ptr<const VideoModeState> projectVideoMode()
{
    try {
        return Archive::getObject(videoModeStateRef).shareAs<VideoModeState>();
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

UserInterface::BoxButton standardBoxButton(QMessageBox::StandardButton standard)
{
    UserInterface::BoxButton button;
    button.standardButton = int(standard);
    return button;
}

// Clears a flag however the scope ends.
class BusyScope
{
public:
    explicit BusyScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_flag;
};

} // namespace reboot_shutdown

void LocalManagementApp::handleShutdownRequest(ProcessorCommsKey sender)
{
    auto *comms = ProcessorComms::instance();
    if (comms && sender != SocketIds::None && sender == comms->connectedPeer()) {
        // The client that holds the unit shuts it down at once: no password, no countdown.
        setConnectedPeer(SocketIds::None, false);
        if (shutdownProcessor(false))
            reboot_shutdown::sendResponse(sender, RebootShutdownAccepted, ShutdownRequest);
        return;
    }
    handleRebootShutdownRequest(sender, ShutdownRequest, nullptr);
}

void LocalManagementApp::handleRebootRequest(ProcessorCommsKey sender)
{
    handleRebootShutdownRequest(sender, RebootRequest, nullptr);
}

void LocalManagementApp::handleShutdownPasswordRequest(ProcessorCommsKey sender, const QByteArray &digest)
{
    handleRebootShutdownRequest(sender, ShutdownRequest, &digest);
}

void LocalManagementApp::handleRebootPasswordRequest(ProcessorCommsKey sender, const QByteArray &digest)
{
    handleRebootShutdownRequest(sender, RebootRequest, &digest);
}

void LocalManagementApp::handleRebootShutdownRequest(ProcessorCommsKey sender, RebootShutdownKind kind,
                                                     const QByteArray *digest)
{
    // A request that comes in through the nested event loop of another request's box finds the
    // flag set and is turned away; the guard clears it on every path.
    const bool idle = !m_rebootShutdownBusy;
    if (!authoriseRebootShutdownRequest(sender, idle, kind, digest))
        return;
    reboot_shutdown::BusyScope busy(m_rebootShutdownBusy);
    startCountdown(sender, kind);
}

bool LocalManagementApp::authoriseRebootShutdownRequest(ProcessorCommsKey sender, bool idle, RebootShutdownKind kind,
                                                        const QByteArray *digest)
{
    const ProcessorProperties *properties = ProcessorProperties::instance();
    if (properties && properties->data().hasPassword) {
        if (!digest) {
            reboot_shutdown::sendResponse(sender, RebootShutdownPasswordRequired, kind);
            return false;
        }
        if (!properties->checkAuthDigest(*digest)) {
            logMessage(LogPriorities::Warning, "%s request from connection %d: wrong password",
                       kind == ShutdownRequest ? "Shutdown" : "Reboot", int(sender));
            reboot_shutdown::sendResponse(sender, RebootShutdownPasswordWrong, kind);
            return false;
        }
    }
    reboot_shutdown::sendResponse(sender, idle ? RebootShutdownAccepted : RebootShutdownBusy, kind);
    return idle;
}

void LocalManagementApp::startCountdown(ProcessorCommsKey sender, RebootShutdownKind kind)
{
    const bool shutdown = kind == ShutdownRequest;
    int &timerId = shutdown ? m_shutdownCountdownTimerId : m_rebootCountdownTimerId;
    if (timerId != -1)
        killTimer(timerId);
    timerId = startTimer(m_countdownMs);
    m_countdownRequesterKey = sender;
    logMessage(LogPriorities::Warning, "Remote %s requested by connection %d: %d ms countdown",
               shutdown ? "shutdown" : "reboot", int(sender), m_countdownMs);

    auto *comms = ProcessorComms::instance();
    const ProcessorCommsKey peer = comms ? comms->connectedPeer() : SocketIds::None;
    if (peer == SocketIds::None) {
        UserInterface::MessageBoxRequest box;
        box.title = shutdown ? tr("Processor Shutting Down") : tr("Processor Rebooting");
        box.text = shutdown ? tr("Another user has instructed processor to shutdown.")
                            : tr("Another user has instructed processor to reboot.");
        box.informativeText = tr("Would you like to cancel?");
        box.buttons.push_back(reboot_shutdown::standardBoxButton(QMessageBox::Cancel));
        // The only button is Cancel, and a reboot box that closes by itself answers Cancel too.
        UserInterface::instance().showTimedMessageBox(box, shutdown ? 0 : m_rebootBoxCloseMs);
        // The countdown may have ended while the box was open: the unit is then already going down
        // and the requester is not told of a cancellation that did not happen.
        int &runningId = shutdown ? m_shutdownCountdownTimerId : m_rebootCountdownTimerId;
        if (runningId != -1) {
            killTimer(runningId);
            runningId = -1;
            logMessage(LogPriorities::Warning, "Remote %s cancelled at the unit", shutdown ? "shutdown" : "reboot");
            if (shutdown)
                reboot_shutdown::sendPacket(sender, CancelShutdownPacket());
            else
                reboot_shutdown::sendPacket(sender, CancelRebootPacket());
        }
        return;
    }
    if (peer == sender)
        return;
    RemoteTakeControlRequestPacket ask;
    ask.reason = shutdown ? 1 : 2;
    reboot_shutdown::sendPacket(SocketIds::Peer, ask);
}

void LocalManagementApp::cancelCountdowns()
{
    if (m_shutdownCountdownTimerId != -1) {
        killTimer(m_shutdownCountdownTimerId);
        m_shutdownCountdownTimerId = -1;
        reboot_shutdown::sendPacket(m_countdownRequesterKey, CancelShutdownPacket());
    }
    if (m_rebootCountdownTimerId != -1) {
        killTimer(m_rebootCountdownTimerId);
        m_rebootCountdownTimerId = -1;
        reboot_shutdown::sendPacket(m_countdownRequesterKey, CancelRebootPacket());
    }
}

void LocalManagementApp::setCountdownTimes(int countdownMs, int rebootBoxCloseMs)
{
    m_countdownMs = countdownMs;
    m_rebootBoxCloseMs = rebootBoxCloseMs;
}

void LocalManagementApp::leaveMirelModeForExit()
{
    const auto state = reboot_shutdown::projectVideoMode();
    if (state && state->mirelVideo)
        finishMirelMode(false, QString());
}

void LocalManagementApp::shutdownCountdownExpired()
{
    logMessage(LogPriorities::Warning, "Remote shutdown countdown ended: shutting down");
    setConnectedPeer(SocketIds::None, false);
    leaveMirelModeForExit();
    shutdownProcessor(false);
}

void LocalManagementApp::rebootCountdownExpired()
{
    logMessage(LogPriorities::Warning, "Remote reboot countdown ended: rebooting");
    leaveMirelModeForExit();
    if (!Hardware::reboot())
        logMessage(LogPriorities::Critical, "The reboot could not be started");
}

bool LocalManagementApp::shutdownProcessor(bool confirm)
{
    if (confirm && isHardwareInitialised()) {
        UserInterface::MessageBoxRequest box;
        box.title = tr("Shutdown");
        box.icon = QPixmap(QStringLiteral(":/icons/shutdown_32x32.png"));
        box.text = tr("Shutting down the processor");
        box.informativeText = tr("Are you sure?");
        UserInterface::BoxButton accept;
        accept.text = tr("Shutdown");
        accept.role = int(QMessageBox::AcceptRole);
        box.buttons = {accept, reboot_shutdown::standardBoxButton(QMessageBox::Cancel)};
        if (UserInterface::instance().showMessageBox(box) != 0)
            return false;
    }
    logMessage(LogPriorities::Warning, "Shutting down the processor");
    // An outgoing file transfer to the client stops.
    if (m_backendProgress)
        m_backendProgress->cancel();
    closeProject(false);
    answerPendingConnect(Refused);
    quitProgram();
    return true;
}

void LocalManagementApp::quitProgram()
{
    QCoreApplication::quit();
}

void LocalManagementApp::requestShutdown(bool confirm)
{
    shutdownProcessor(confirm);
}

void LocalManagementApp::buttonPressCallback(int button)
{
    // Without a project there is no video mode state to change.
    const auto state = reboot_shutdown::projectVideoMode();
    if (!state)
        return;
    if (m_buttonsEnabled && !state->mirelVideo) {
        m_pendingButtonChanges |= quint32(button);
        if (!m_buttonTimer.isActive())
            m_buttonTimer.start();
        return;
    }
    // The press does nothing but flash its button's LED.
    if (button == 1)
        startLedFeedback(0x80);
    else if (button == 2)
        startLedFeedback(0x100);
}
