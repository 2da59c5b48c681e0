#include "servers/HttpClientLimits.h"

#include <algorithm>

int HttpClientLimits::connectionsFor(uint64_t openFiles, int most)
{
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
    ++m_shares[address].connections;
}

void HttpClientLimits::closed(const QByteArray &address)
{
    const auto share = m_shares.find(address);
    if (share == m_shares.end() || share->second.connections == 0)
        return;
    --m_open;
    --share->second.connections;
    forgetIfIdle(share);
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
    const qint64 released = std::min(bytes, share->second.heldBytes);
    m_heldBytes -= released;
    share->second.heldBytes -= released;
    forgetIfIdle(share);
}

void HttpClientLimits::forgetIfIdle(std::map<QByteArray, Share>::iterator share)
{
    if (share->second.connections == 0 && share->second.heldBytes == 0)
        m_shares.erase(share);
}
