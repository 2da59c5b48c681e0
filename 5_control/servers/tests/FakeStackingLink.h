#pragma once
// A shared segment for stacking servers in one process: every datagram sent by a transport of
// the link (or injected by a test) waits in the inbox of every open transport, its sender's too,
// as multicast loop-back does; deliver() hands the inboxes to the servers until none is left.
// Main thread.

#include "servers/StackingTransport.h"

#include <QByteArray>
#include <QList>

#include <deque>
#include <memory>
#include <vector>

namespace stacking_test {

class FakeStackingLink
{
public:
    class Transport : public StackingTransport
    {
    public:
        explicit Transport(FakeStackingLink &link) : m_link(link) { m_link.m_transports.push_back(this); }
        ~Transport() override
        {
            m_link.m_transports.erase(std::find(m_link.m_transports.begin(), m_link.m_transports.end(), this));
        }

        void open(const QHostAddress &group, quint16 port, const QString &interfaceName) override
        {
            m_open = true;
            m_link.opened << QStringLiteral("%1:%2 %3").arg(group.toString()).arg(port).arg(interfaceName);
        }
        void close() override
        {
            m_open = false;
            m_inbox.clear();
        }
        bool send(const QByteArray &datagram) override
        {
            m_sent.push_back(datagram);
            m_link.inject(datagram);
            return m_link.sendSucceeds;
        }
        bool hasPendingDatagram() override { return !m_inbox.empty(); }
        QByteArray readDatagram() override
        {
            if (m_inbox.empty())
                return QByteArray();
            QByteArray next = m_inbox.front();
            m_inbox.pop_front();
            return next;
        }

        // What this transport sent, oldest first; taking empties it.
        std::vector<QByteArray> takeSent() { return std::exchange(m_sent, {}); }

    private:
        friend class FakeStackingLink;
        FakeStackingLink &m_link;
        bool m_open = false;
        std::deque<QByteArray> m_inbox;
        std::vector<QByteArray> m_sent;
    };

    // A transport factory for StackingServer::Options; the last one made is last().
    std::function<std::unique_ptr<StackingTransport>()> factory()
    {
        return [this] {
            auto made = std::make_unique<Transport>(*this);
            m_last = made.get();
            return made;
        };
    }
    Transport *last() const { return m_last; }

    // Puts the datagram into every open transport's inbox.
    void inject(const QByteArray &datagram)
    {
        for (Transport *transport : m_transports) {
            if (transport->m_open)
                transport->m_inbox.push_back(datagram);
        }
    }
    // Calls readyRead of every transport with waiting datagrams until all inboxes are empty.
    void deliver()
    {
        for (int round = 0; round < 1000; ++round) {
            bool any = false;
            for (Transport *transport : std::vector<Transport *>(m_transports)) {
                if (transport->m_open && !transport->m_inbox.empty() && transport->readyRead) {
                    any = true;
                    transport->readyRead();
                }
            }
            if (!any)
                return;
        }
    }

    QStringList opened;
    bool sendSucceeds = true;

private:
    std::vector<Transport *> m_transports;
    Transport *m_last = nullptr;
};

} // namespace stacking_test
