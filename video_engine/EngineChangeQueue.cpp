/*
 * Collects change signals under one mutex and hands them over as a single batch, so repeated
 * changes reach the taker as one. Array changes merge per array and database, object changes per
 * array and object, and snapshot changes stay separate in arrival order. take() swaps the queue
 * for an empty one, so a signal ends up in exactly one batch.
 */
#include "video_engine/EngineChangeQueue.h"

#include <memory>

namespace {

// The changes of both sets: per object the earlier old value and the later new value. An object
// added and removed again in between leaves nothing.
std::shared_ptr<const Archive::ArrayChangeSet> joined(const Archive::ArrayChangeSet &earlier,
                                                      const Archive::ArrayChangeSet &later)
{
    auto changes = std::make_shared<Archive::ArrayChangeSet>(earlier);
    for (const Archive::ArrayObjectChange &change : later) {
        const auto found = changes->find(change);
        if (found == changes->end()) {
            changes->insert(change);
            continue;
        }
        // Set elements cannot be edited in place, so the entry is rebuilt and replaced. A to B
        // followed by B to C becomes A to C.
        Archive::ArrayObjectChange merged{change.objectId, change.newObject, found->oldObject};
        changes->erase(found);
        if (merged.newObject || merged.oldObject)
            changes->insert(std::move(merged));
    }
    return changes;
}

} // namespace

void EngineChangeQueue::addArrayChange(const Archive::ArrayChangeSignal &signal)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto &arrays = m_queued.arrays;
    for (auto queued = arrays.begin(); queued != arrays.end(); ++queued) {
        if (queued->arrayId != signal.arrayId || queued->databaseId != signal.databaseId)
            continue;
        static const Archive::ArrayChangeSet none;
        Archive::ArrayChangeSignal merged(
            signal.databaseId, signal.arrayId,
            joined(queued->changes ? *queued->changes : none, signal.changes ? *signal.changes : none));
        // The merged entry goes to the end, so the arrays stand in the order of their latest
        // change.
        arrays.erase(queued);
        arrays.push_back(std::move(merged));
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
    // For a queued object try_emplace changes nothing, so the first old object survives and only
    // the new one is replaced.
    const auto [entry, inserted] = m_queued.objects.try_emplace(ObjectKey(signal.arrayId, signal.objectId), signal);
    if (!inserted)
        entry->second.newObject = signal.newObject;
}

EngineChangeQueue::Batch EngineChangeQueue::take()
{
    Batch taken;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::swap(taken, m_queued);
    return taken;
}

size_t EngineChangeQueue::queuedArrayChanges() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queued.arrays.size();
}
