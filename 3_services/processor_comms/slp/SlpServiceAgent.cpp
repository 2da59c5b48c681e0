/*
 * Keeps a table of registered services and answers SLP requests about them from a thread of its
 * own. serve() receives a datagram, answer() picks the handler by function id, and the handler
 * screens the request, searches a copy of the unexpired registrations and returns the encoded
 * reply, where an empty array means silence. m_mutex guards the table, while m_socketLock keeps
 * stop() from closing the socket during an exchange. Where both are held, m_socketLock is taken
 * first. The multicast group is joined in start() alone, so a changed local address takes effect
 * there after reset().
 */
#include "processor_comms/slp/SlpServiceAgent.h"

#include "processor_comms/slp/SlpError.h"
#include "processor_comms/slp/SlpPredicate.h"

#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

constexpr int ReceiveWaitMs = 1000;

// "service:printer:lpr" from "service:printer:lpr://host"; empty when the URL has no "://".
QString urlServiceType(const QString &url)
{
    const int end = url.indexOf(QLatin1String("://"));
    return end < 0 ? QString() : url.left(end);
}

// The prefix is optional on both sides of a comparison, so "printer" and "service:printer" name
// the same type.
QString withoutServicePrefix(const QString &type)
{
    return type.startsWith(QLatin1String("service:"), Qt::CaseInsensitive) ? type.mid(8) : type;
}

// The requested type matches a service's type, or the abstract type it belongs to.
bool typeMatches(const QString &requested, const QString &serviceType)
{
    const QString wanted = withoutServicePrefix(requested);
    const QString offered = withoutServicePrefix(serviceType);
    // The colon keeps the match to whole parts: "printer" finds "printer:lpr", but "print" does
    // not. The reverse fails too, as a request for "printer:lpr" does not find a plain "printer".
    return !wanted.isEmpty() &&
        (offered.compare(wanted, Qt::CaseInsensitive) == 0 ||
         offered.startsWith(wanted + QLatin1Char(':'), Qt::CaseInsensitive));
}

// An empty scope list is accepted; otherwise one DEFAULT among the scopes is enough, in either
// case: "lab,default" passes.
bool scopesSupported(const QByteArray &scopes)
{
    const std::vector<QByteArray> list = Slp::splitList(scopes);
    if (list.empty())
        return true;
    for (const QByteArray &scope : list) {
        if (scope.compare("DEFAULT", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Compares text, so the address is formatted in the same way as in the service URLs.
bool listsAddress(const QByteArray &previousResponders, uint32_t address)
{
    const QByteArray text = QByteArray::fromStdString(SocketAddress::fromAddressAndPort(address, 0).toStdString(false));
    for (const QByteArray &responder : Slp::splitList(previousResponders)) {
        if (responder == text)
            return true;
    }
    return false;
}

// The items of an attribute list whose tags match one of the tag list's patterns (wildcards
// allowed, case ignored); the whole list when there are no tags.
QString selectAttributes(const QString &attributes, const QByteArray &tags)
{
    const std::vector<QByteArray> wanted = Slp::splitList(tags);
    if (wanted.empty())
        return attributes;
    QStringList selected;
    for (const Slp::AttributeEntry &entry : Slp::parseAttributeList(attributes)) {
        for (const QByteArray &tag : wanted) {
            if (Slp::tagMatches(QString::fromUtf8(tag), entry.tag)) {
                selected << entry.text;
                // An entry is taken once even if several patterns match it: with the tags "a*,ab"
                // the attribute ab appears a single time. The order is that of the registration,
                // not of the tag list.
                break;
            }
        }
    }
    return selected.join(QLatin1Char(','));
}

// Repeats the XID and the language of the request, by which the requester can assign the reply.
template<class Reply> QByteArray errorReply(const Slp::Header &request, uint16_t error)
{
    Reply reply;
    reply.header.xid = request.xid;
    reply.header.language = request.language;
    reply.error = error;
    return Slp::encode(reply);
}

// Whether a request may be answered. When not, *refusal is the error reply a unicast request
// gets; a multicast one gets none, and neither does one that lists the unit as responder.
template<class Reply, class Request>
bool screenRequest(const Request &request, Slp::ParseResult parsed, bool multicast, uint32_t local, QByteArray *refusal)
{
    uint16_t error = Slp::WireError::Ok;
    // The parse result comes first, since the fields tested below mean something only when the
    // body was read.
    if (parsed != Slp::ParseResult::Ok)
        error = Slp::WireError::ParseError;
    else if (multicast && listsAddress(request.previousResponders, local))
        return false;
    else if (!request.spi.isEmpty())
        error = Slp::WireError::AuthenticationUnknown;
    else if (!scopesSupported(request.scopes))
        error = Slp::WireError::ScopeNotSupported;
    if (error == Slp::WireError::Ok)
        return true;
    if (!multicast)
        *refusal = errorReply<Reply>(request.header, error);
    return false;
}

} // namespace

SlpServiceAgent::SlpServiceAgent(SlpAgentSettings settings) : m_settings(std::move(settings)) { }

SlpServiceAgent::~SlpServiceAgent()
{
    stop();
}

// Asks the callback on each call, so the answer follows address changes; 0 stands for no address.
// The agent's thread calls it too, through answer().
uint32_t SlpServiceAgent::localAddress() const
{
    return m_settings.localAddress ? m_settings.localAddress() : 0;
}

bool SlpServiceAgent::start()
{
    // A second start() while running changes nothing and reports success.
    if (m_running)
        return true;
    Socket socket;
    if (!socket.create(false, SocketOption::NonBlocking) ||
        !socket.bind(SocketAddress::fromAddressAndPort(0, m_settings.port))) {
        logMessage(LogPriorities::Error, "SLP service agent: cannot bind UDP port %u: error %d", m_settings.port,
                   lastSocketError());
        socket.close();
        return false;
    }
    const uint32_t address = localAddress();
    // Without an address there is no interface to join on, and answer() stays silent as well. A
    // failed join is just logged, as unicast requests still arrive.
    if (address != 0) {
        ip_mreq membership{};
        membership.imr_multiaddr.s_addr = htonl(Slp::MulticastGroup);
        membership.imr_interface.s_addr = htonl(address);
        if (setsockopt(socket.handle(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
            logMessage(LogPriorities::Warning, "SLP service agent: cannot join the multicast group: error %d",
                       lastSocketError());
    }
    m_socket = socket;
    // Read back from the socket, because a configured port of 0 lets the system choose one.
    m_boundPort = socket.localAddress().port();
    // Cleared before the thread starts: it is still true after an earlier stop(), and serve()
    // would return at once.
    m_stop = false;
    m_running = true;
    m_thread.start(&SlpServiceAgent::threadEntry, this, "SLPServiceAgent", 3);
    return true;
}

void SlpServiceAgent::stop()
{
    if (!m_running)
        return;
    m_stop = true;
    {
        // Closing wakes a thread that waits; one that is answering finishes first, so the
        // descriptor is never closed under its receive or send.
        std::lock_guard<std::mutex> lock(m_socketLock);
        m_socket.close();
    }
    // Joined after m_socketLock is released, as serve() may be waiting for that lock; holding it
    // here would block both threads for good. The socket object is replaced only when the thread
    // has ended, because serve() uses it.
    m_thread.join();
    m_socket = Socket();
    m_running = false;
    m_boundPort = 0;
}

void SlpServiceAgent::reset()
{
    {
        // The lock ends before stop(): a thread that is answering holds m_socketLock and needs
        // m_mutex to read the table, while stop() waits for m_socketLock. Keeping m_mutex would
        // deadlock the two.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_registrations.clear();
    }
    if (m_running) {
        stop();
        start();
    }
}

// Checks the arguments, then adds the registration or replaces the one with the same URL. Nothing
// in the table changes when an error is returned.
int SlpServiceAgent::registerService(const QString &url, uint16_t lifetimeSecs, const QString &attributes, bool fresh)
{
    const QString type = urlServiceType(url);
    // At least one character must follow the 8 of "service:". The limits are on UTF-8 bytes, not
    // characters, since both strings are sent with a 16-bit length.
    if (!type.startsWith(QLatin1String("service:"), Qt::CaseInsensitive) || type.size() <= 8 ||
        url.toUtf8().size() > 0xFFFF || attributes.toUtf8().size() > 0xFFFF)
        return SlpError::ParseError;
    if (lifetimeSecs == 0)
        return SlpError::ParameterBad;
    if (!fresh)
        return SlpError::NotImplemented;
    // An expiry of -1 marks a permanent registration. Others expire on the monotonic clock, so
    // setting the wall clock does not shorten or extend them: a lifetime of 60 ends 60000 ms from
    // now.
    Registration registration{url, type, attributes,
                              lifetimeSecs == Slp::PermanentLifetime ? -1
                                                                     : int64_t(monotonicMs()) + lifetimeSecs * 1000};
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Registration &existing : m_registrations) {
        if (existing.url.compare(url, Qt::CaseInsensitive) == 0) {
            // Replaces type, attributes and expiry together, so a URL occurs at most once in the
            // table and deregisterService can stop at its first hit.
            existing = registration;
            return SlpError::Ok;
        }
    }
    m_registrations.push_back(registration);
    return SlpError::Ok;
}

int SlpServiceAgent::deregisterService(const QString &url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it) {
        if (it->url.compare(url, Qt::CaseInsensitive) == 0) {
            m_registrations.erase(it);
            break;
        }
    }
    // An unknown URL also gives Ok: the caller wants it gone, and it is.
    return SlpError::Ok;
}

// A copy of the table, including entries whose lifetime has run out, as expiry does not remove
// them.
std::vector<SlpServiceAgent::Registration> SlpServiceAgent::registrations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_registrations;
}

// Copies the unexpired entries, so the handlers can match and encode without holding m_mutex.
std::vector<SlpServiceAgent::Registration> SlpServiceAgent::liveRegistrations() const
{
    const int64_t now = int64_t(monotonicMs());
    std::vector<Registration> live;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Registration &registration : m_registrations) {
        if (registration.expiryMs < 0 || registration.expiryMs > now)
            live.push_back(registration);
    }
    return live;
}

QByteArray SlpServiceAgent::answer(const QByteArray &request) const
{
    Slp::Header header;
    int bodyStart = 0;
    int bodyEnd = 0;
    // A bad body passes on purpose: the handler parses the datagram again and can then send a
    // unicast requester a parse error.
    if (Slp::parseHeader(request, header, &bodyStart, &bodyEnd) == Slp::ParseResult::BadHeader)
        return QByteArray();
    const uint32_t local = localAddress();
    if (local == 0)
        return QByteArray();
    const bool multicast = header.flags & Slp::Flags::RequestMulticast;
    switch (Slp::Function(header.function)) {
    case Slp::Function::ServiceRequest:
        return answerServiceRequest(request, multicast, local);
    case Slp::Function::AttributeRequest:
        return answerAttributeRequest(request, multicast, local);
    default:
        // Other functions get no answer. Replies are among them, so the agent does not respond to
        // another agent's reply.
        return QByteArray();
    }
}

QByteArray SlpServiceAgent::answerServiceRequest(const QByteArray &datagram, bool multicast, uint32_t local) const
{
    Slp::ServiceRequest request;
    QByteArray refusal;
    // The parse fills request before the screening reads it, as arguments are evaluated before the
    // call. An empty refusal means silence.
    if (!screenRequest<Slp::ServiceReply>(request, Slp::parse(datagram, request), multicast, local, &refusal))
        return refusal;

    const std::optional<Slp::Predicate> predicate = Slp::Predicate::parse(request.predicate);
    if (!predicate)
        return multicast ? QByteArray() : errorReply<Slp::ServiceReply>(request.header, Slp::WireError::ParseError);

    Slp::ServiceReply reply;
    reply.header.xid = request.header.xid;
    reply.header.language = request.header.language;
    const int64_t now = int64_t(monotonicMs());
    const QString type = QString::fromUtf8(request.serviceType);
    for (const Registration &registration : liveRegistrations()) {
        if (!typeMatches(type, registration.serviceType) ||
            !predicate->matches(Slp::parseAttributeList(registration.attributes)))
            continue;
        // Rounds the remaining time up, so 1500 ms gives (1500 + 999) / 1000 = 2 s and the last
        // millisecond still gives 1. The upper bound of 65534 keeps a finite lifetime from reading
        // as permanent.
        const uint16_t lifetime = registration.expiryMs < 0
            ? Slp::PermanentLifetime
            : uint16_t(qBound<int64_t>(1, (registration.expiryMs - now + 999) / 1000, Slp::PermanentLifetime - 1));
        reply.urls.push_back({lifetime, registration.url.toUtf8()});
    }
    // A multicast request without a match gets silence, a unicast one an empty list with error Ok.
    if (multicast && reply.urls.empty())
        return QByteArray();
    return Slp::encode(reply);
}

QByteArray SlpServiceAgent::answerAttributeRequest(const QByteArray &datagram, bool multicast, uint32_t local) const
{
    Slp::AttributeRequest request;
    QByteArray refusal;
    if (!screenRequest<Slp::AttributeReply>(request, Slp::parse(datagram, request), multicast, local, &refusal))
        return refusal;

    const QString wanted = QString::fromUtf8(request.url);
    // A "://" marks the URL of one service; without it the text is a service type, and the
    // attributes of each matching registration are joined into one list.
    const bool byUrl = wanted.contains(QLatin1String("://"));
    QStringList lists;
    bool matched = false;
    for (const Registration &registration : liveRegistrations()) {
        if (byUrl ? registration.url.compare(wanted, Qt::CaseInsensitive) != 0
                  : !typeMatches(wanted, registration.serviceType))
            continue;
        // Recorded apart from the selected attributes: a service that matches but has none of the
        // wanted tags still gets an empty reply sent, even to a multicast request.
        matched = true;
        const QString selected = selectAttributes(registration.attributes, request.tags);
        if (!selected.isEmpty())
            lists << selected;
    }
    if (multicast && !matched)
        return QByteArray();
    Slp::AttributeReply reply;
    reply.header.xid = request.header.xid;
    reply.header.language = request.header.language;
    reply.attributes = lists.join(QLatin1Char(',')).toUtf8();
    return Slp::encode(reply);
}

void SlpServiceAgent::threadEntry(void *self)
{
    static_cast<SlpServiceAgent *>(self)->serve();
}

void SlpServiceAgent::serve()
{
    QByteArray buffer(Slp::MaxDatagramBytes + 1, Qt::Uninitialized);
    while (!m_stop) {
        const int ready = m_socket.waitReadable(ReceiveWaitMs);
        if (m_stop || !m_socket.isValid())
            break;
        if (ready <= 0)
            continue;
        // Held from receive to send, so stop() waits for the exchange to finish. The state is
        // tested again below because stop() may have closed the socket while this thread waited
        // for the lock.
        std::lock_guard<std::mutex> lock(m_socketLock);
        if (m_stop || !m_socket.isValid())
            break;
        SocketAddress source;
        // The socket is non-blocking, so a datagram that vanished after the wait gives an error
        // here instead of a block with the lock held.
        const ssize_t received = m_socket.receiveFrom(buffer.data(), size_t(buffer.size()), &source);
        if (received <= 0)
            continue;
        const QByteArray reply = answer(QByteArray(buffer.constData(), int(received)));
        // Empty for a request that gets no answer, and also when encode() finds the reply too
        // large for a datagram.
        if (!reply.isEmpty())
            m_socket.sendTo(reply.constData(), size_t(reply.size()), source);
    }
}
