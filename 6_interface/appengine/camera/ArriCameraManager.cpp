/*
 * Links a TCP socket and a repeating timer to the camera session, and the session's results to the
 * project's CameraState object. Socket events and timer ticks go into the session; it answers
 * through callbacks that send bytes, publish the state, write values, reconnect or drop the link.
 * Project settings decide when a connection is opened or closed, and address and password must be
 * set before connecting because the attempt uses the stored ones.
 */
#include "appengine/camera/ArriCameraManager.h"

#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/CameraState.h"
#include "zentavo_objects/ModelNames.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ObjectChangeSignal.h"
#include "os/net/Ipv4.h"
#include "os/threads/Clock.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr QuentMode FollowCamera = QuentMode::FollowCamera;

// The committed VideoProperties, or null when there is none (or no project database).
Archive::ConstObjectPtr readVideoProperties()
{
    // A failed read becomes a null pointer, which loadSettings takes as a reason to leave the
    // address, password and connection as they are.
    try {
        return Archive::getObject(videoPropertiesRef);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// Edits the CameraState object in one transaction; nothing happens when it is absent.
void editCameraState(const std::function<void(CameraState &)> &change)
{
    Archive::runEditTransaction(
        [&change] {
            auto *state = Archive::editObject(cameraStateRef).as<CameraState>();
            if (!state)
                return false;
            change(*state);
            return true;
        },
        [](const Archive::archive_exception &) {});
}

} // namespace

ArriCameraManager::Links ArriCameraManager::Links::unit()
{
    Links links;
    links.nowMs = [] { return int64_t(monotonicMs()); };
    return links;
}

ArriCameraManager::ArriCameraManager(QObject *parent) : ArriCameraManager(Links::unit(), parent) { }

// The callbacks capture this and use the socket and timer, which are created before the session
// because members are initialised in declaration order.
ArriCameraManager::ArriCameraManager(Links links, QObject *parent)
    : QObject(parent),
      m_links(std::move(links)),
      m_address(QuentSettings::DefaultCameraAddress),
      m_socket(new QTcpSocket(this)),
      m_timer(new QTimer(this)),
      m_session({[this](const QByteArray &bytes) { m_socket->write(bytes); }, [this] { updateCameraState(); },
                 [this](bool hasFirst, double first, bool hasThird, double third) {
                     writeValues(hasFirst, first, hasThird, third);
                 },
                 [this] {
                     // Aborting a connected socket emits disconnected directly, so the session's
                     // disconnected() runs inside this callback, before the new attempt begins.
                     closeConnection();
                     connectToCamera();
                 },
                 // A message above the size limit: the connection goes, the timer connects again.
                 [this] { m_socket->abort(); }})
{
    m_timer->setInterval(m_links.timerIntervalMs);
    connect(m_socket, &QTcpSocket::connected, this, &ArriCameraManager::onConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &ArriCameraManager::onDisconnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &ArriCameraManager::readPacket);
    connect(m_timer, &QTimer::timeout, this, &ArriCameraManager::onTimer);
}

ArriCameraManager::~ArriCameraManager()
{
    // No state is published while the manager goes.
    m_socket->disconnect(this);
    // The socket is a child object and is deleted only after m_session is gone, so its signals
    // must be cut before this point; abort would otherwise call onDisconnected.
    m_socket->abort();
}

int64_t ArriCameraManager::now() const
{
    // Links built without a clock fall back to the monotonic one.
    return m_links.nowMs ? m_links.nowMs() : int64_t(monotonicMs());
}

bool ArriCameraManager::timerRunning() const
{
    return m_timer->isActive();
}

void ArriCameraManager::setPlatform(std::shared_ptr<const PlatformDefinition> definition)
{
    // Only the name changes here; a running connection is not restarted.
    m_clientName = definition ? processorModelShortName(quint32(definition->platformType())) : QString();
    m_session.setClientName(m_clientName);
}

void ArriCameraManager::loadSettings()
{
    const Archive::ConstObjectPtr holder = readVideoProperties();
    const auto *properties = holder.as<VideoProperties>();
    if (!properties)
        return;
    m_address = properties->quentSettings.cameraAddress;
    m_session.setPassword(properties->quentSettings.cameraPassword);
    if (properties->quentSettings.mode == FollowCamera)
        connectToCamera();
}

void ArriCameraManager::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *before = change.oldObject.as<VideoProperties>();
    const auto *after = change.newObject.as<VideoProperties>();
    if (!before || !after)
        return;
    const QuentSettings &old = before->quentSettings;
    const QuentSettings &now = after->quentSettings;
    const bool addressChanged = old.cameraAddress != now.cameraAddress;
    const bool passwordChanged = old.cameraPassword != now.cameraPassword;
    const bool modeChanged = old.mode != now.mode;
    // The address is stored in any mode, so a later switch to following the camera connects to the
    // current one.
    if (addressChanged)
        m_address = now.cameraAddress;
    if (passwordChanged)
        m_session.setPassword(now.cameraPassword);
    if (modeChanged && now.mode != FollowCamera)
        closeConnection();
    // One reconnect covers any mix of changes: a new address and password in the same edit close
    // and connect once. An edit to other video properties leaves the connection alone.
    if (now.mode == FollowCamera && (modeChanged || addressChanged || passwordChanged)) {
        closeConnection();
        connectToCamera();
    }
}

void ArriCameraManager::stop()
{
    closeConnection();
}

void ArriCameraManager::connectToCamera()
{
    // A socket still connecting or connected is dropped first, so the new attempt starts clean.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    // Returns before the connection is made; success arrives later in onConnected.
    m_socket->connectToHost(QString::fromStdString(ipv4ToStdString(m_address)), m_links.port, QIODevice::ReadWrite,
                            QAbstractSocket::AnyIPProtocol);
    // Starting a running timer begins its interval again, so the first tick comes a full interval
    // after this attempt.
    m_timer->start();
}

void ArriCameraManager::closeConnection()
{
    m_socket->abort();
    // Without this the ticks would go on reaching the session, which could ask for a reconnect.
    m_timer->stop();
}

void ArriCameraManager::onTimer()
{
    m_session.tick(now());
}

void ArriCameraManager::onConnected()
{
    m_session.connected(now());
}

void ArriCameraManager::onDisconnected()
{
    // The session learns of the loss at once, while publishing waits, so a close followed directly
    // by a connect does not start an edit transaction in the middle of the caller's work.
    m_session.disconnected();
    // Published from the event loop, with the state that holds then.
    QMetaObject::invokeMethod(
        this, [this] { updateCameraState(); }, Qt::QueuedConnection);
}

void ArriCameraManager::readPacket()
{
    m_session.received(m_socket->readAll());
}

void ArriCameraManager::updateCameraState()
{
    const quint8 reported = ArriCameraSession::reportedState(m_session.state());
    editCameraState([reported](CameraState &state) { state.connection = reported; });
}

void ArriCameraManager::writeValues(bool hasFirst, double first, bool hasThird, double third)
{
    // An event without either variable changes nothing, so no empty change is published.
    if (!hasFirst && !hasThird)
        return;
    // Both values go into one transaction, and an absent one keeps its stored value: with only the
    // first present at 180.0, shutterAngle becomes 180.0 and frameRate stays.
    editCameraState([&](CameraState &state) {
        if (hasFirst)
            state.shutterAngle = first;
        if (hasThird)
            state.frameRate = third;
    });
}
