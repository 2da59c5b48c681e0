/*
 * Runs service searches on a worker thread over one UDP socket, and hands the results back to the
 * owner's thread. A request sets an event; the worker wakes, collects service URLs over several
 * timed rounds, then asks for the attributes of one service after another and keeps those that
 * answer. Replies are matched to requests by XID alone, so a datagram with another XID is skipped
 * and the wait goes on. The stop flag is checked between waits, and a search it interrupts posts
 * nothing.
 */
#include "processor_comms/slp/SlpServiceFinder.h"

#include "processor_comms/ThreadCallQueue.h"
#include "processor_comms/slp/SlpAttributes.h"
#include "processor_comms/slp/SlpError.h"

#include "os/threads/Clock.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <random>

const QEvent::Type FoundServicesEvent::EventType = QEvent::Type(QEvent::registerEventType());

FoundServicesEvent::FoundServicesEvent(QList<FoundService> services) : QEvent(EventType), services(std::move(services))
{ }

namespace {

constexpr int MulticastTtl = 255;

// The form in which responders are compared and listed in the next round's request.
QByteArray dotted(const SocketAddress &address)
{
    return QByteArray::fromStdString(address.toStdString(false));
}

} // namespace

SlpServiceFinder::SlpServiceFinder(const QString &serviceType, SlpFinderSettings settings, QObject *receiver)
    : m_serviceType(serviceType),
      m_settings(std::move(settings)),
      m_receiver(receiver),
      m_calls(new ThreadCallQueue(nullptr))
{
    // Port 0 lets the system pick a free port, to which the replies come back. On failure the
    // thread still starts: each search then reports the error and yields an empty list.
    if (!m_socket.create(false, SocketOption::NonBlocking) || !m_socket.bind(SocketAddress::fromAddressAndPort(0, 0))) {
        reportSlpError("Failed to open SLP handle", SlpError::NetworkInitFailed);
        m_socket.close();
    } else if (SocketAddress::fromAddressAndPort(m_settings.destination, 0).isMulticast()) {
        m_socket.setOptions(SocketOption::MulticastTtl, MulticastTtl);
        // Lets an agent on this same host receive the request too.
        m_socket.setOptions(SocketOption::MulticastLoop, 1);
        if (m_settings.interfaceAddress != 0)
            m_socket.setMulticastInterface(m_settings.interfaceAddress);
    }
    // Started last, since the thread uses the socket and settings prepared above.
    m_thread.start(&SlpServiceFinder::threadEntry, this, "SLPUserAgent", 3);
}

SlpServiceFinder::~SlpServiceFinder()
{
    // Set before the event, so that the thread, once woken, finds the flag and leaves instead of
    // searching.
    m_stop = true;
    m_request.set();
    m_socket.close();
    // The thread posts through m_calls, so it must have ended before the queue is deleted.
    m_thread.join();
    delete m_calls;
}

void SlpServiceFinder::find()
{
    m_request.set();
}

void SlpServiceFinder::threadEntry(void *self)
{
    static_cast<SlpServiceFinder *>(self)->run();
}

void SlpServiceFinder::run()
{
    std::mt19937 random(std::random_device{}());
    while (true) {
        m_request.wait(Event::Forever);
        // Reset before the search, so that a find made while it runs sets the event again and
        // leads to another pass. The stop flag is read after the reset; otherwise the destructor's
        // wake-up could be cleared unnoticed.
        m_request.reset();
        if (m_stop)
            return;
        const uint16_t xid = uint16_t(random());
        std::vector<Found> found = findServices(xid);
        QList<FoundService> services;
        uint16_t attributeXid = xid;
        for (Found &service : found) {
            if (m_stop)
                break;
            // Each service gets an XID of its own: after a search with 100 the attribute requests
            // use 101, 102 and so on, wrapping from 65535 to 0. A late reply meant for an earlier
            // request is thus not taken for this one. A service whose attributes cannot be had is
            // left out of the result.
            if (findAttributes(service, ++attributeXid))
                services.append(service.service);
        }
        // An empty list is posted as well, so the receiver also learns of a search that found
        // nothing.
        if (m_receiver && !m_stop) {
            QObject *receiver = m_receiver;
            m_calls->post(
                [receiver, services] { QCoreApplication::postEvent(receiver, new FoundServicesEvent(services)); });
        }
    }
}

bool SlpServiceFinder::receive(QByteArray &datagram, SocketAddress &source, int timeoutMs)
{
    const uint64_t deadline = monotonicMs() + uint64_t(std::max(timeoutMs, 0));
    // The spare byte makes an oversized datagram show by its length, rather than pass for one of
    // exactly the limit.
    datagram.resize(Slp::MaxDatagramBytes + 1);
    while (!m_stop && m_socket.isValid()) {
        const uint64_t now = monotonicMs();
        if (now >= deadline)
            return false;
        // A time-out or an error leads back to the checks above, which decide whether to wait for
        // the time left.
        if (m_socket.waitReadable(int(deadline - now)) <= 0)
            continue;
        const ssize_t received = m_socket.receiveFrom(datagram.data(), size_t(datagram.size()), &source);
        if (received > 0) {
            datagram.resize(int(received));
            return true;
        }
    }
    return false;
}

std::vector<SlpServiceFinder::Found> SlpServiceFinder::findServices(uint16_t xid)
{
    std::vector<Found> found;
    if (!m_socket.isValid()) {
        reportSlpError("Failed to find services", SlpError::NetworkInitFailed);
        return found;
    }
    const SocketAddress destination = SocketAddress::fromAddressAndPort(m_settings.destination, m_settings.port);
    Slp::ServiceRequest request;
    request.header.xid = xid;
    if (destination.isMulticast())
        request.header.flags = Slp::Flags::RequestMulticast;
    request.serviceType = m_serviceType.toUtf8();

    std::vector<QByteArray> responders;
    for (size_t round = 0; round < m_settings.roundWaitsMs.size() && !m_stop; ++round) {
        // The request is encoded anew each round because this list grows. The XID stays the same,
        // so a reply to an earlier round that arrives late still counts.
        request.previousResponders = QByteArrayList(responders.begin(), responders.end()).join(',');
        const QByteArray datagram = Slp::encode(request);
        if (datagram.isEmpty() || m_socket.sendTo(datagram.constData(), size_t(datagram.size()), destination) < 0) {
            reportSlpError("Failed to find services", SlpError::NetworkError);
            return found;
        }
        bool newResponder = false;
        const uint64_t deadline = monotonicMs() + uint64_t(m_settings.roundWaitsMs[round]);
        QByteArray reply;
        SocketAddress source;
        for (uint64_t now = monotonicMs(); now < deadline; now = monotonicMs()) {
            if (!receive(reply, source, int(deadline - now)))
                break;
            Slp::ServiceReply message;
            if (Slp::parse(reply, message) != Slp::ParseResult::Ok || message.header.xid != xid)
                continue;
            // An agent that answers with an error is not recorded as a responder, so the next
            // round asks it again.
            if (message.error != Slp::WireError::Ok) {
                reportSlpError("slpFindSrvsCallback", -int(message.error));
                continue;
            }
            const QByteArray responder = dotted(source);
            if (std::find(responders.begin(), responders.end(), responder) == responders.end()) {
                responders.push_back(responder);
                newResponder = true;
            }
            for (const Slp::UrlEntry &entry : message.urls) {
                const QString url = QString::fromUtf8(entry.url);
                const bool known = std::any_of(found.begin(), found.end(),
                                               [&](const Found &service) { return service.service.url == url; });
                // The first report of a URL wins: its lifetime is kept, and its sender is the one
                // asked for the attributes.
                if (known)
                    continue;
                // The lifetime counts from the arrival of the reply: 300 s received at 5000 ms
                // gives 305000.
                const int64_t expiry = entry.lifetimeSecs == Slp::PermanentLifetime
                    ? -1
                    : int64_t(monotonicMs()) + int64_t(entry.lifetimeSecs) * 1000;
                found.push_back({{url, expiry, {}}, source});
            }
        }
        // A round after the first that brings no new responder ends the search.
        if (round > 0 && !newResponder)
            break;
    }
    return found;
}

bool SlpServiceFinder::findAttributes(Found &found, uint16_t xid)
{
    Slp::AttributeRequest request;
    request.header.xid = xid;
    request.url = found.service.url.toUtf8();
    const QByteArray datagram = Slp::encode(request);
    // Each attempt sends the same datagram, so a slow answer to the first is accepted during the
    // second. With the default settings a silent responder costs 2 x 500 ms.
    for (int attempt = 0; attempt < m_settings.attributeAttempts && !m_stop; ++attempt) {
        if (datagram.isEmpty() || m_socket.sendTo(datagram.constData(), size_t(datagram.size()), found.responder) < 0)
            break;
        const uint64_t deadline = monotonicMs() + uint64_t(m_settings.attributeWaitMs);
        QByteArray reply;
        SocketAddress source;
        for (uint64_t now = monotonicMs(); now < deadline; now = monotonicMs()) {
            if (!receive(reply, source, int(deadline - now)))
                break;
            Slp::AttributeReply message;
            if (Slp::parse(reply, message) != Slp::ParseResult::Ok || message.header.xid != xid)
                continue;
            // An error reply is final: the remaining attempts are not made.
            if (message.error != Slp::WireError::Ok) {
                reportSlpError("slpAttrCallback", -int(message.error));
                reportSlpError("Failed to find attributes", -int(message.error));
                return false;
            }
            found.service.attributes = parseSlpAttributes(QString::fromUtf8(message.attributes));
            return true;
        }
    }
    reportSlpError("Failed to find attributes", SlpError::NetworkTimedOut);
    return false;
}
