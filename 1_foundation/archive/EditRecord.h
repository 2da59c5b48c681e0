#pragma once
// One recorded edit of a transaction, or of a peer's commit handed to the database.

#include "archive/ObjectHandle.h"

#include <cstdint>

namespace Archive {

struct EditRecord
{
    enum Kind : uint32_t {
        Modify = 0, // replace the committed object by the payload
        Add = 1, // put the payload into a slot the transaction allocated
        Remove = 2, // empty the object's slot
        ArrayGuard = 3, // the whole array must be unchanged; objectId holds its state checksum
        AddRemove = 4, // added and removed in one transaction: only the id goes back
        Restore = 5, // put a removed object back under its old id
    };

    uint32_t kind = Modify;
    ArrayId arrayId = INVALID_ID;
    ObjectId objectId = INVALID_OBJECT;
    // The new or restored object with the sequence number it holds.
    ConstObjectPtr payload;
    // Remove and Restore: the sequence number the committed slot must match.
    uint32_t expectedSequence = 0;
    // 0: stamped with the commit time, sequence numbers checked. Otherwise the change keeps this
    // stamp and sequence numbers are not compared (state synchronisation with a peer).
    uint32_t stamp = 0;
};

} // namespace Archive
