#include "servers/StackingTransport.h"

#include <QNetworkInterface>
#include <QUdpSocket>

UdpStackingTransport::UdpStackingTransport()
    : m_sender(std::make_unique<QUdpSocket>()), m_receiver(std::make_unique<QUdpSocket>())
{ }

UdpStackingTransport::~UdpStackingTransport() = default;

void UdpStackingTransport::open(const QHostAddress &group, quint16 port, const QString &interfaceName)
{
    close();
    m_group = group;
    m_port = port;
    const QNetworkInterface interface = QNetworkInterface::interfaceFromName(interfaceName);
    for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
            m_sender->bind(entry.ip(), 0);
            // Multicast leaves by the stacking interface, whatever the routes say.
            m_sender->setMulticastInterface(interface);
            break;
        }
    }
    m_receiver->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    m_receiver->joinMulticastGroup(group, interface);
    QObject::connect(m_receiver.get(), &QUdpSocket::readyRead, [this] {
        if (readyRead)
            readyRead();
    });
}

void UdpStackingTransport::close()
{
    m_receiver->close();
    m_receiver->disconnect();
    m_sender->close();
}

bool UdpStackingTransport::send(const QByteArray &datagram)
{
    return m_sender->writeDatagram(datagram, m_group, m_port) == datagram.size();
}

bool UdpStackingTransport::hasPendingDatagram()
{
    return m_receiver->hasPendingDatagrams();
}

QByteArray UdpStackingTransport::readDatagram()
{
    const qint64 size = m_receiver->pendingDatagramSize();
    QByteArray datagram(int(qMax<qint64>(size, 0)), Qt::Uninitialized);
    const qint64 read = m_receiver->readDatagram(datagram.data(), datagram.size());
    datagram.resize(int(qMax<qint64>(read, 0)));
    return datagram;
}
