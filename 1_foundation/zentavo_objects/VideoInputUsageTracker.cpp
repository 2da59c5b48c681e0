/*
 * Keeps a two-way map between state ids and input keys. Every pair, whether from a state object or
 * from a stream, goes through one addInput that fills both maps, so each stays the exact inverse
 * of the other.
 */
#include "zentavo_objects/VideoInputUsageTracker.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/VideoInputState.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"

void VideoInputUsageTracker::read(InStream &in)
{
    // An id and a key of a uint32 and a uint8.
    const uint32_t count = Archive::readCount(in, Archive::minimumBytes<quint32, quint32, quint8>());
    for (uint32_t index = 0; index < count; ++index) {
        quint32 stateId = 0;
        VideoInputKey key;
        in >> stateId >> key;
        addInput(stateId, key);
    }
}

void VideoInputUsageTracker::write(OutStream &out) const
{
    out << quint32(m_byId.size());
    for (const auto &pair : m_byId)
        out << pair.first << pair.second;
}

std::unique_ptr<Archive::ObjectBase> VideoInputUsageTracker::clone() const
{
    return copyWithoutId(*this);
}

void VideoInputUsageTracker::addInput(const VideoInputState &state)
{
    addInput(state.id(), state.key);
}

void VideoInputUsageTracker::addInput(quint32 stateId, const VideoInputKey &key)
{
    // Both sides are tested before either insert, and the first pair wins: after (5, SDI 1),
    // neither (7, SDI 1) nor (5, SDI 2) is stored.
    if (m_byId.count(stateId) != 0 || m_byKey.count(key) != 0)
        return;
    m_byId.emplace(stateId, key);
    m_byKey.emplace(key, stateId);
}

qint32 VideoInputUsageTracker::inputSlot(const VideoInputKey &key) const
{
    const auto entry = m_byKey.find(key);
    return entry == m_byKey.end() ? -1 : qint32(entry->second);
}
