/*
 * Keeps one record per client address, next to totals for the whole process, and answers from them
 * whether a connection or body may be held. An address's record starts with its first connection
 * or held bytes and goes once nothing is left in it. Changes to connections or evictability also
 * re-file the address in an ordered set, so the connection to evict is read from its end.
 */
#include "servers/HttpClientLimits.h"

#include <algorithm>

int HttpClientLimits::connectionsFor(uint64_t openFiles, int most)
{
    // With 1024 descriptors and most at 200, the quarter is 256 and the result 200. Raising most
    // to 1 keeps the clamp's bounds in order, as reversed ones are undefined behaviour.
    return int(std::clamp<uint64_t>(openFiles / 4, 1, uint64_t(std::max(most, 1))));
}

bool HttpClientLimits::addressHasRoom(const QByteArray &address) const
{
    if (isOwnAddress(address))
        return true;
    const auto share = m_shares.find(address);
    return share == m_shares.end() || share->second.connections < ConnectionsPerAddress;
}

int HttpClientLimits::connectionsOf(const QByteArray &address) const
{
    const auto share = m_shares.find(address);
    return share == m_shares.end() ? 0 : share->second.connections;
}

void HttpClientLimits::opened(const QByteArray &address)
{
    ++m_open;
    Share &share = m_shares[address];
    ++share.connections;
    place(address, share);
}

void HttpClientLimits::closed(const QByteArray &address)
{
    const auto share = m_shares.find(address);
    // The record can outlast its connections while bytes are held, so the count is checked too, or
    // it would go negative.
    if (share == m_shares.end() || share->second.connections == 0)
        return;
    --m_open;
    --share->second.connections;
    place(address, share->second);
    forgetIfIdle(share);
}

void HttpClientLimits::setEvictable(const QByteArray &address, quint64 number, bool evictable)
{
    const auto share = m_shares.find(address);
    if (share == m_shares.end())
        return;
    if (evictable)
        share->second.evictable.insert(number);
    else
        share->second.evictable.erase(number);
    place(address, share->second);
}

quint64 HttpClientLimits::evictionCandidate() const
{
    if (m_candidates.empty())
        return 0;
    // If two addresses hold 3 connections each and their oldest evictable numbers are 5 and 9,
    // UINT64_MAX - 5 sorts last and 5 is returned.
    return *m_shares.at(std::get<2>(*m_candidates.rbegin())).evictable.begin();
}

void HttpClientLimits::place(const QByteArray &address, Share &share)
{
    // The stored copy finds the old entry, since the share's counts have already changed.
    if (share.place)
        m_candidates.erase(*share.place);
    share.place.reset();
    if (share.evictable.empty())
        return;
    // The oldest ranks highest among equal shares.
    share.place = Place{share.connections, UINT64_MAX - *share.evictable.begin(), address};
    m_candidates.insert(*share.place);
}

bool HttpClientLimits::mayHold(const QByteArray &address, qint64 bytes) const
{
    if (m_heldBytes + bytes > HeldBodyBytes)
        return false;
    if (isOwnAddress(address))
        return true;
    const auto share = m_shares.find(address);
    return (share == m_shares.end() ? 0 : share->second.heldBytes) + bytes <= HeldBodyBytesPerAddress;
}

void HttpClientLimits::held(const QByteArray &address, qint64 bytes)
{
    m_heldBytes += bytes;
    m_shares[address].heldBytes += bytes;
}

void HttpClientLimits::released(const QByteArray &address, qint64 bytes)
{
    const auto share = m_shares.find(address);
    if (share == m_shares.end())
        return;
    // Capped at what the address holds, so the total stays the sum of the shares.
    const qint64 released = std::min(bytes, share->second.heldBytes);
    m_heldBytes -= released;
    share->second.heldBytes -= released;
    forgetIfIdle(share);
}

void HttpClientLimits::forgetIfIdle(std::map<QByteArray, Share>::iterator share)
{
    if (share->second.connections == 0 && share->second.heldBytes == 0 && share->second.evictable.empty())
        m_shares.erase(share);
}
