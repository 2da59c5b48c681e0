#pragma once
// The SLP user agent (RFC 2608) that finds the services of one type, for management clients and
// tests; the unit itself never searches. Each search multicasts a service request, sends it again
// with the responders so far as previous responders until a round brings no new one, then asks
// each service's responder for its attributes by unicast, and posts the services found to the
// receiver as one FoundServicesEvent.
//
// The searches run on the finder's own thread "SLPUserAgent" (priority 3); find and the
// destructor are called on the owner's thread, which runs an event loop: the result is handed to
// it through a call queue (under a lock of this process) and posted to the receiver from there.
// The event owns its copy of the list.

#include "processor_comms/slp/SlpMessage.h"

#include "os/net/Socket.h"
#include "os/threads/Event.h"
#include "os/threads/Thread.h"

#include <QEvent>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <vector>

class QObject;
class ThreadCallQueue;

struct FoundService
{
    QString url;
    // The monotonic time in ms at which the registration ends; -1 when it is permanent.
    int64_t expiryMs = -1;
    QVariantMap attributes;
};

class FoundServicesEvent : public QEvent
{
public:
    static const QEvent::Type EventType;

    explicit FoundServicesEvent(QList<FoundService> services);
    // In the order in which the services were reported.
    const QList<FoundService> services;
};

struct SlpFinderSettings
{
    uint16_t port = Slp::DefaultPort;
    // Where the service request goes: the multicast group, or one agent's address.
    uint32_t destination = Slp::MulticastGroup;
    // The address whose interface sends multicast requests; 0 the system's choice.
    uint32_t interfaceAddress = 0;
    // How long each round of the multicast request waits for replies.
    std::vector<int> roundWaitsMs{250, 500, 750};
    // Each attribute request waits this long for its reply, this many times.
    int attributeWaitMs = 500;
    int attributeAttempts = 2;
};

class SlpServiceFinder
{
public:
    // receiver may be null (nothing is posted) and must outlive the finder otherwise.
    SlpServiceFinder(const QString &serviceType, SlpFinderSettings settings, QObject *receiver);
    ~SlpServiceFinder();
    SlpServiceFinder(const SlpServiceFinder &) = delete;
    SlpServiceFinder &operator=(const SlpServiceFinder &) = delete;

    // Requests one search; requests made while one runs lead to one more.
    void find();

private:
    struct Found
    {
        FoundService service;
        SocketAddress responder;
    };

    static void threadEntry(void *self);
    void run();
    std::vector<Found> findServices(uint16_t xid);
    bool findAttributes(Found &found, uint16_t xid);
    // Waits up to timeoutMs for a datagram from anyone; false on time-out or when stopping.
    bool receive(QByteArray &datagram, SocketAddress &source, int timeoutMs);

    QString m_serviceType;
    SlpFinderSettings m_settings;
    QObject *m_receiver;
    ThreadCallQueue *m_calls; // owned; lives on the owner's thread
    Socket m_socket;
    Event m_request;
    std::atomic<bool> m_stop{false};
    Thread m_thread;
};
