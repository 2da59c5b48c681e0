#include "video_engine/EngineChangeQueue.h"

#include <memory>

namespace {

// Adds the later changes to the set: per object the earlier old value and the later new value.
// An object added and removed again in between leaves nothing.
void join(Archive::ArrayChangeSet &changes, const Archive::ArrayChangeSet &later)
{
    for (const Archive::ArrayObjectChange &change : later) {
        const auto found = changes.find(change);
        if (found == changes.end()) {
            changes.insert(change);
            continue;
        }
        Archive::ArrayObjectChange merged{change.objectId, change.newObject, found->oldObject};
        const auto next = changes.erase(found);
        if (merged.newObject || merged.oldObject)
            changes.insert(next, std::move(merged));
    }
}

} // namespace

void EngineChangeQueue::addArrayChange(const Archive::ArrayChangeSignal &signal)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto &arrays = m_queued.arrays;
    for (auto queued = arrays.begin(); queued != arrays.end(); ++queued) {
        if (queued->arrayId != signal.arrayId || queued->databaseId != signal.databaseId)
            continue;
        // The first join copies the delivered set (shared with other receivers); later joins
        // extend the queue's own copy in place.
        std::shared_ptr<Archive::ArrayChangeSet> &owned = m_joined[signal.arrayId];
        if (!owned || owned.get() != queued->changes.get()) {
            owned = queued->changes ? std::make_shared<Archive::ArrayChangeSet>(*queued->changes)
                                    : std::make_shared<Archive::ArrayChangeSet>();
        }
        if (signal.changes)
            join(*owned, *signal.changes);
        arrays.erase(queued);
        arrays.emplace_back(signal.databaseId, signal.arrayId, owned);
        return;
    }
    arrays.push_back(signal);
}

void EngineChangeQueue::addObjectChange(const Archive::ObjectChangeSignal &signal)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (signal.arrayId == SnapshotArray && signal.objectId == SnapshotObject) {
        m_queued.snapshots.push_back(signal);
        return;
    }
    const auto [entry, inserted] = m_queued.objects.try_emplace(ObjectKey(signal.arrayId, signal.objectId), signal);
    if (!inserted)
        entry->second.newObject = signal.newObject;
}

EngineChangeQueue::Batch EngineChangeQueue::take()
{
    Batch taken;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::swap(taken, m_queued);
    m_joined.clear();
    return taken;
}

size_t EngineChangeQueue::queuedArrayChanges() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queued.arrays.size();
}
