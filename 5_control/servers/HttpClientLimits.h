#pragma once
// What the web server's front end lets its clients hold: connections, within the process's limit
// of open files and per client address, and the bodies it holds until they have arrived, in all
// and per address. A client address that floods the unit with connections or slow bodies so
// leaves room for the others, and held clients leave the descriptors that the workers, telnet,
// the project's files and the panel network need.
//
// The unit's own loopback address (127.0.0.1) has no share of its own, only the bounds of all: no
// packet from outside carries it.
//
// Value code of the front end's thread.

#include <QByteArray>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <tuple>

class HttpClientLimits
{
public:
    // A browser opens up to six connections to a host; a control system fewer.
    static constexpr int ConnectionsPerAddress = 16;
    static constexpr qint64 HeldBodyBytes = 64 * 1024 * 1024;
    static constexpr qint64 HeldBodyBytesPerAddress = 16 * 1024 * 1024;

    // The connections held at once in a process allowed openFiles descriptors: a quarter of them,
    // the rest left to the embedded server, telnet, the project's files and the panel network; at
    // least one and at most most.
    static int connectionsFor(uint64_t openFiles, int most);

    explicit HttpClientLimits(int connections) : m_connections(connections) { }

    static bool isOwnAddress(const QByteArray &address) { return address == "127.0.0.1"; }

    int connections() const { return m_connections; }
    // Whether as many connections are held as may be.
    bool full() const { return m_open >= m_connections; }
    // Whether the address holds fewer connections than its share.
    bool addressHasRoom(const QByteArray &address) const;
    // The connections the address holds.
    int connectionsOf(const QByteArray &address) const;
    void opened(const QByteArray &address);
    void closed(const QByteArray &address);

    // Whether the connection of that number (numbers grow with the connections' age) may give way
    // to a newcomer when all connections are held; it must not be while it is closed.
    void setEvictable(const QByteArray &address, quint64 number, bool evictable);
    // The connection to close for a newcomer: of the address that holds the most connections
    // among those with one that may give way, the oldest such; 0 when there is none. At once: no
    // walk over the connections.
    quint64 evictionCandidate() const;

    // Whether a body (or the part of a reply past what each client may have waiting) of that many
    // bytes may be held for the address besides the ones held.
    bool mayHold(const QByteArray &address, qint64 bytes) const;
    void held(const QByteArray &address, qint64 bytes);
    void released(const QByteArray &address, qint64 bytes);

private:
    // A candidate's place: the most connections last, then the oldest of its connections that
    // may give way.
    using Place = std::tuple<int, quint64, QByteArray>;

    struct Share
    {
        int connections = 0;
        qint64 heldBytes = 0;
        std::set<quint64> evictable;
        std::optional<Place> place;
    };

    // Forgets an address that holds nothing.
    void forgetIfIdle(std::map<QByteArray, Share>::iterator share);

    // Puts the address in its place among the candidates, after its share changed.
    void place(const QByteArray &address, Share &share);

    int m_connections;
    int m_open = 0;
    qint64 m_heldBytes = 0;
    std::map<QByteArray, Share> m_shares;
    // The addresses with a connection that may give way.
    std::set<Place> m_candidates;
};
