#pragma once
// The camera client of the unit: while the project's shutter synchronisation follows the camera
// (mode 3) it keeps a TCP connection to the camera (port 5055), logs in, keeps the link alive
// every second and writes the connection state and camera variables 99 and 97 into the project's
// CameraState object. The protocol itself is ArriCameraSession's; this class owns the socket, the
// 1000 ms timer and the project side.
//
// Main thread. The password is used only for the login digest: it is never logged.

#include "appengine/camera/ArriCameraSession.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class PlatformDefinition;
class QTcpSocket;
class QTimer;

namespace Archive {
class ObjectChangeSignal;
}

class ArriCameraManager : public QObject
{
public:
    using ConnectionState = ArriCameraSession::ConnectionState;

    // What the manager reaches outside itself; unit() is the unit's own (the monotonic clock,
    // port 5055, a 1000 ms timer). Tests replace the clock and the port and drive onTimer.
    struct Links
    {
        std::function<int64_t()> nowMs;
        uint16_t port = arri::Port;
        int timerIntervalMs = 1000;

        static Links unit();
    };

    explicit ArriCameraManager(QObject *parent = nullptr);
    explicit ArriCameraManager(Links links, QObject *parent = nullptr);
    ~ArriCameraManager() override;
    ArriCameraManager(const ArriCameraManager &) = delete;
    ArriCameraManager &operator=(const ArriCameraManager &) = delete;

    // The client name becomes the processor model's short name; empty without a platform.
    void setPlatform(std::shared_ptr<const PlatformDefinition> definition);
    // After a project has been loaded: takes the camera address and password of the project's
    // VideoProperties and connects when the mode follows the camera. An existing connection is
    // kept when the mode is another.
    void loadSettings();
    // Every change of the VideoProperties object (old and new object).
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change);
    // The project is closed.
    void stop();

    // Connects to the camera address and starts the timer.
    void connectToCamera();
    // Drops the socket at once (nothing flushed) and stops the timer.
    void closeConnection();
    // The timer's tick: the keep-alive while streaming, else the reconnection rule.
    void onTimer();

    ConnectionState state() const { return m_session.state(); }
    bool timerRunning() const;
    const QString &clientName() const { return m_clientName; }
    uint32_t cameraAddress() const { return m_address; }

private:
    void onConnected();
    void onDisconnected();
    void readPacket();
    void updateCameraState();
    void writeValues(bool hasFirst, double first, bool hasThird, double third);
    int64_t now() const;

    Links m_links;
    QString m_clientName;
    uint32_t m_address;
    QTcpSocket *m_socket;
    QTimer *m_timer;
    ArriCameraSession m_session;
};
