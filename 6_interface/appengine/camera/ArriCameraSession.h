#pragma once
// The camera client's side of the camera control protocol, apart from its socket and the project:
// the login handshake (Welcome, password challenge answered with an MD5 digest, client name,
// variable requests), the keep-alive and reconnection rule on an injected clock, and the events
// of camera variables 99 and 97. The owner connects the socket, feeds it the received bytes and
// writes what the session reports into the project. Main thread.
//
// The password is used only for the digest: it is never logged or sent.

#include "appengine/camera/ArriPacket.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class ArriCameraSession
{
public:
    enum ConnectionState {
        Disconnected = 0,
        AwaitingWelcome = 1,
        AwaitingChallenge = 2,
        AwaitingPasswordResult = 3,
        AwaitingVariablesResult = 4,
        Streaming = 5,
        TooManyClients = 6,
        WrongPassword = 7,
    };
    // A connection that has not reached Streaming this long after it was established, or an
    // attempt that has not connected, is dropped and tried again.
    static constexpr int64_t RetryMs = 10000;

    struct Hooks
    {
        // The bytes of one packet for the socket.
        std::function<void(const QByteArray &bytes)> send;
        // Entered Streaming, TooManyClients or WrongPassword.
        std::function<void()> stateReported;
        // An event's values: which of variables 99 (first) and 97 (third) it held.
        std::function<void(bool hasFirst, double first, bool hasThird, double third)> values;
        // Drop the connection and connect again.
        std::function<void()> reconnect;
        // The received stream broke the protocol (a message above the size limit).
        std::function<void()> dropConnection;
    };

    explicit ArriCameraSession(Hooks hooks);

    void setClientName(const QString &name) { m_clientName = name; }
    void setPassword(const QString &password) { m_password = password; }

    ConnectionState state() const { return m_state; }
    // The CameraState connection value of the state: 5 Connected, 4 Too Many Clients, 3 Wrong
    // Password, else 0 Disconnected.
    static uint8_t reportedState(ConnectionState state);

    // The socket connected at the time given (milliseconds of the monotonic clock).
    void connected(int64_t nowMs);
    void disconnected();
    // Received bytes; every complete message is handled in order.
    void received(const QByteArray &bytes);
    // The 1000 ms timer.
    void tick(int64_t nowMs);

    void handle(const arri::Message &message);

private:
    void send(const arri::ArriPacket &packet);
    void welcome(const QVariantList &values);
    void challenge(const QVariantList &values);
    void passwordResult(const QVariantList &values);
    void variablesResult(const QVariantList &values);
    void variableReply(const QVariantList &values);
    void event(const QVariantList &values);
    void enter(ConnectionState state);

    Hooks m_hooks;
    QString m_clientName;
    QString m_password;
    ConnectionState m_state = Disconnected;
    int64_t m_lastAttemptMs = 0;
    arri::MessageReader m_reader;
};
