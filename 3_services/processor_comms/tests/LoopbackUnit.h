#pragma once
// The serving loop of the unit programs that client scripts drive: a listening socket on a free
// loopback port whose accepted connections go to the transport, and the application's quit when
// standard input closes (the script's way of ending the unit). Main thread.

#include "processor_comms/ProcessorComms.h"

#include "os/net/Socket.h"
#include "os/net/SocketAddress.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <memory>
#include <unistd.h>

namespace comms_test {

class LoopbackUnit
{
public:
    LoopbackUnit(QCoreApplication &application, ProcessorComms &comms)
    {
        if (!m_listener.create(true, SocketOption::ReuseAddress) ||
            !m_listener.bind(SocketAddress::fromAddressAndPort(0x7F000001, 0)) || !m_listener.listen(-1))
            return;
        m_listener.setOptions(SocketOption::NonBlocking, 1);
        m_accepting = std::make_unique<QSocketNotifier>(m_listener.handle(), QSocketNotifier::Read);
        QObject::connect(m_accepting.get(), &QSocketNotifier::activated, [this, &comms] {
            SocketAddress from;
            for (Socket accepted = m_listener.accept(&from); accepted.isValid(); accepted = m_listener.accept(&from))
                comms.addConnection(accepted);
        });
        m_input = std::make_unique<QSocketNotifier>(0, QSocketNotifier::Read);
        QObject::connect(m_input.get(), &QSocketNotifier::activated, [&application] {
            char buffer[64];
            if (::read(0, buffer, sizeof buffer) <= 0)
                application.quit();
        });
    }
    ~LoopbackUnit()
    {
        m_accepting.reset();
        m_listener.close();
    }
    LoopbackUnit(const LoopbackUnit &) = delete;
    LoopbackUnit &operator=(const LoopbackUnit &) = delete;

    bool isListening() const { return m_accepting != nullptr; }
    uint16_t port() const { return m_listener.localAddress().port(); }

private:
    Socket m_listener;
    std::unique_ptr<QSocketNotifier> m_accepting;
    std::unique_ptr<QSocketNotifier> m_input;
};

} // namespace comms_test
