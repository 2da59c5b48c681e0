#pragma once
// The unit's SLP service agent (RFC 2608): the registry of its services and their answerer on
// UDP, in place of a separate SLP daemon. It answers service requests with a service reply
// (error 0, one URL entry per matching service, no authentication blocks) and attribute
// requests, by URL or by service type, with an attribute reply; service types match without
// regard to case and the scope list must be empty or hold "DEFAULT". A service request's
// predicate selects the services whose attributes satisfy it, and an attribute request's tag
// list the attributes whose tags it names, with wildcards (SlpPredicate.h); a predicate that
// does not read earns a parse error. The XID and the language tag of a request come back in its
// reply.
//
// Requests come unicast, or multicast to 239.255.255.253, which the agent joins on the unit's
// address. A multicast request is left unanswered when nothing matches, when it fails, and when
// the unit's address is among its previous responders; a unicast request always gets a reply,
// with an error code when it fails. Nothing is answered while the unit has no address
// (0.0.0.0): registrations are held until it has one. No directory agent, no authentication, no
// TCP.
//
// The registry calls and start, stop and reset are made on one controlling thread (the main
// thread); the agent answers on its own thread "SLPServiceAgent". The registry is guarded by
// one mutex, taken by both.

#include "processor_comms/slp/SlpMessage.h"

#include "os/net/Socket.h"
#include "os/threads/Thread.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

struct SlpAgentSettings
{
    // The UDP port; 0 takes any free port (for tests without privileges).
    uint16_t port = Slp::DefaultPort;
    // The unit's address on its management interface, host order, 0 while it has none. Called
    // on either thread.
    std::function<uint32_t()> localAddress;
};

class SlpServiceAgent
{
public:
    struct Registration
    {
        QString url;
        QString serviceType; // the URL up to "://"
        QString attributes;
        int64_t expiryMs = -1; // monotonic time at which it ends, -1 permanent
    };

    explicit SlpServiceAgent(SlpAgentSettings settings);
    ~SlpServiceAgent();
    SlpServiceAgent(const SlpServiceAgent &) = delete;
    SlpServiceAgent &operator=(const SlpServiceAgent &) = delete;

    // Binds the port, joins the multicast group on the current address and starts answering.
    // False (with one log line) when the port cannot be bound. True at once when running.
    bool start();
    // Stops answering and closes the socket; registrations stay.
    void stop();
    bool isRunning() const { return m_running; }
    // The bound port while running.
    uint16_t port() const { return m_boundPort; }
    uint32_t localAddress() const;

    // Registers a service (an SlpError code). The URL must begin with "service:" and hold
    // "://"; a lifetime of 65535 s never ends. A fresh registration replaces one of the same URL;
    // incremental ones (fresh false) are not implemented.
    int registerService(const QString &url, uint16_t lifetimeSecs, const QString &attributes, bool fresh);
    // Removes the registration of the URL; SLP_OK also when there was none.
    int deregisterService(const QString &url);
    // Clears every registration and, when running, opens the socket again, joining the group on
    // the address the unit has now: what restarting the SLP daemon did.
    void reset();
    std::vector<Registration> registrations() const;

    // The reply to one request datagram, empty when it gets none. Any thread.
    QByteArray answer(const QByteArray &request) const;

private:
    static void threadEntry(void *self);
    void serve();
    std::vector<Registration> liveRegistrations() const;
    QByteArray answerServiceRequest(const QByteArray &datagram, bool multicast, uint32_t local) const;
    QByteArray answerAttributeRequest(const QByteArray &datagram, bool multicast, uint32_t local) const;

    SlpAgentSettings m_settings;
    mutable std::mutex m_mutex; // guards m_registrations
    std::vector<Registration> m_registrations;
    Socket m_socket;
    Thread m_thread;
    std::atomic<bool> m_stop{false};
    // Held while the thread receives and answers, and while stop closes the socket.
    std::mutex m_socketLock;
    bool m_running = false;
    uint16_t m_boundPort = 0;
};
