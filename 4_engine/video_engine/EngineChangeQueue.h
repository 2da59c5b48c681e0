#pragma once
// The project changes waiting for the engine thread, copied in by the engine's notification slots
// and taken out once a tick. Object changes are coalesced per (array, object): the entry keeps the
// old value of the first queued change and the new value of the latest. The video snapshot
// state's changes are kept one by one, in order. Array changes keep their order by the latest
// change of each array; a change of an array that is queued already joins that entry (per object
// the first old and the latest new value) and moves it to the end, so however many commits come
// in while no engine thread runs, the queue holds at most one entry per array and one change per
// object of it.
//
// Threads: any; one mutex guards the queues, held only to copy one change in or to swap them out.

#include "archive/ArrayChangeSignal.h"
#include "archive/ObjectChangeSignal.h"

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class EngineChangeQueue
{
public:
    using ObjectKey = std::pair<Archive::ArrayId, Archive::ObjectId>;
    struct Batch
    {
        std::list<Archive::ArrayChangeSignal> arrays;
        std::map<ObjectKey, Archive::ObjectChangeSignal> objects;
        std::vector<Archive::ObjectChangeSignal> snapshots;
    };

    // The video snapshot state (array 9, object 9): its changes are never coalesced.
    static constexpr Archive::ArrayId SnapshotArray = 9;
    static constexpr Archive::ObjectId SnapshotObject = 9;

    void addArrayChange(const Archive::ArrayChangeSignal &signal);
    void addObjectChange(const Archive::ObjectChangeSignal &signal);
    // Everything queued, leaving the queues empty.
    Batch take();
    size_t queuedArrayChanges() const;

private:
    mutable std::mutex m_mutex;
    Batch m_queued;
    // The sets the queue joined itself, by array; only the queue changes them, before take.
    std::map<Archive::ArrayId, std::shared_ptr<Archive::ArrayChangeSet>> m_joined;
};
