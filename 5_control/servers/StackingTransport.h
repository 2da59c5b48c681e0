#pragma once
// The datagram link of the stacking server: one multicast group and port, a sender bound to the
// stacking interface's IPv4 address and a receiver on that port joined to the group. The server
// reads through this seam so that tests run units on a fake link.
//
// Main thread; readyRead is called there whenever datagrams wait.

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <functional>
#include <memory>

class QUdpSocket;

class StackingTransport
{
public:
    virtual ~StackingTransport() = default;

    // Binds and joins; failures leave the link deaf or mute, which the server does not examine.
    virtual void open(const QHostAddress &group, quint16 port, const QString &interfaceName) = 0;
    virtual void close() = 0;
    // Sends one datagram to the group and port; false when the system refused it.
    virtual bool send(const QByteArray &datagram) = 0;
    virtual bool hasPendingDatagram() = 0;
    // The next datagram (empty when none waits).
    virtual QByteArray readDatagram() = 0;

    std::function<void()> readyRead;
};

// The link over two QUdpSockets.
class UdpStackingTransport : public StackingTransport
{
public:
    UdpStackingTransport();
    ~UdpStackingTransport() override;

    void open(const QHostAddress &group, quint16 port, const QString &interfaceName) override;
    void close() override;
    bool send(const QByteArray &datagram) override;
    bool hasPendingDatagram() override;
    QByteArray readDatagram() override;

private:
    std::unique_ptr<QUdpSocket> m_sender;
    std::unique_ptr<QUdpSocket> m_receiver;
    QHostAddress m_group;
    quint16 m_port = 0;
};
