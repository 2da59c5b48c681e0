#pragma once
// Replication hooks of a database: told of every committed change and of every id an array takes
// or returns, so that a peer can be kept in step.
//
// The hooks run on the committing (or editing) thread while it holds the database's locks:
// the commit hooks under editLock, writeLock and readLock, the id hooks under editLock. A hook
// must therefore never wait for anything that a thread may hold while it waits for a database
// lock (a replication step holds its send lock while it takes editLock): it must hand its
// message over without blocking, parking it when the sender is busy. Hooks must not throw.

#include "archive/ArchiveTypes.h"
#include "archive/ObjectHandle.h"

#include <cstdint>

namespace Archive {

class Controller
{
public:
    virtual ~Controller();

    // A non-empty commit starts; the time is in seconds since the Unix epoch.
    virtual void beginCommit(uint32_t commitTime) = 0;
    // Every record was applied.
    virtual void endCommit() = 0;
    // The commit failed; nothing of it was applied (drop what the hooks collected).
    virtual void abortCommit() = 0;
    virtual void idAllocated(ArrayId arrayId, ObjectId objectId) = 0;
    virtual void idReleased(ArrayId arrayId, ObjectId objectId) = 0;
    // The slot as committed now: object, sequence and stamp.
    virtual void objectModified(ArrayId arrayId, const ConstObjectPtr &object) = 0;
    virtual void objectAdded(ArrayId arrayId, const ConstObjectPtr &object) = 0;
    // The sequence is the one the removed object had.
    virtual void objectRemoved(ArrayId arrayId, ObjectId objectId, uint32_t sequence) = 0;
};

} // namespace Archive
