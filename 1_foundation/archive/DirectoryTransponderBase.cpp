/*
 * Turns a change of a whole directory object into one objectChanged signal for each id whose
 * number differs. receive picks out the change signals of the watched object and hands their old
 * and new state to emitDirectoryChanges. That walks both by-number maps in step, gathers the
 * differences per id, and emits only after the walk, since a renumbered id turns up at two
 * different places.
 */
#include "archive/DirectoryTransponderBase.h"

#include <limits>
#include <map>

namespace {

// Infinity cannot clash with an entered number, because DirectoryBase::enter refuses numbers that
// are not finite.
constexpr decimal Absent = std::numeric_limits<decimal>::infinity();

// The numbers of one id on both sides; a side not yet seen is Absent.
struct NumberChange
{
    decimal newNumber = Absent;
    decimal oldNumber = Absent;
    bool newSeen = false;
    bool oldSeen = false;
};

} // namespace

void DirectoryTransponderBase::emitDirectoryChanges(DirectoryTransponderBase *transponder, Archive::ArrayId arrayId,
                                                    const DirectoryBase *oldDirectory,
                                                    const DirectoryBase *newDirectory)
{
    static const std::map<decimal, Archive::ObjectId> empty;
    const auto &oldNumbers = oldDirectory ? oldDirectory->byNumber() : empty;
    const auto &newNumbers = newDirectory ? newDirectory->byNumber() : empty;

    // A second record of an id fills in the side the first left missing.
    std::map<Archive::ObjectId, NumberChange> changes;
    // Should an id stand under several numbers, the first one recorded, the lowest that differs,
    // is kept.
    auto recordNew = [&](decimal number, Archive::ObjectId id) {
        NumberChange &change = changes[id];
        if (!change.newSeen) {
            change.newNumber = number;
            change.newSeen = true;
        }
    };
    auto recordOld = [&](decimal number, Archive::ObjectId id) {
        NumberChange &change = changes[id];
        if (!change.oldSeen) {
            change.oldNumber = number;
            change.oldSeen = true;
        }
    };

    // Both walks go up by number together.
    auto oldEntry = oldNumbers.begin();
    auto newEntry = newNumbers.begin();
    while (oldEntry != oldNumbers.end() && newEntry != newNumbers.end()) {
        if (newEntry->first < oldEntry->first) {
            recordNew(newEntry->first, newEntry->second);
            ++newEntry;
        } else if (oldEntry->first < newEntry->first) {
            recordOld(oldEntry->first, oldEntry->second);
            ++oldEntry;
        } else {
            // Same number, other id: swapping {1: 7, 2: 8} to {1: 8, 2: 7} gives id 7 new 2, old 1
            // and id 8 new 1, old 2.
            if (newEntry->second != oldEntry->second) {
                recordNew(newEntry->first, newEntry->second);
                recordOld(oldEntry->first, oldEntry->second);
            }
            ++newEntry;
            ++oldEntry;
        }
    }
    for (; newEntry != newNumbers.end(); ++newEntry)
        recordNew(newEntry->first, newEntry->second);
    for (; oldEntry != oldNumbers.end(); ++oldEntry)
        recordOld(oldEntry->first, oldEntry->second);

    // Ids go out ascending; an added id carries Absent as its old number, a removed one as its
    // new.
    for (const auto &change : changes)
        emit transponder->objectChanged(arrayId, change.first, change.second.newNumber, change.second.oldNumber);
}

void DirectoryTransponderBase::receive(const Transponder::Signal &signal)
{
    ObjectTransponder::receive(signal);
    const auto *change = dynamic_cast<const Archive::ObjectChangeSignal *>(&signal);
    if (!change || change->objectId != objectId())
        return;
    // A null or non-directory side casts to null and counts as empty, so every entry of the other
    // side is reported.
    emitDirectoryChanges(this, change->arrayId, dynamic_cast<const DirectoryBase *>(change->oldObject.get()),
                         dynamic_cast<const DirectoryBase *>(change->newObject.get()));
}
