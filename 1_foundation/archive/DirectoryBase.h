#pragma once
// A numbered directory: maps user-visible decimal numbers (preset 1.5) to object ids and back.
// The two maps are kept in step by the directory operations of the classes built on it.

#include "archive/ArchiveTypes.h"
#include "archive/TypeCodes.h"

#include <map>
#include <optional>

class InStream;
class OutStream;

using decimal = double;

class DirectoryBase
{
public:
    DirectoryBase() = default;
    DirectoryBase(const DirectoryBase &) = default;
    DirectoryBase &operator=(const DirectoryBase &) = default;
    virtual ~DirectoryBase();

    static constexpr uint32_t staticTypeId() { return Archive::TypeCode::DirectoryBase; }

    // Two "map" blocks: count, then (number, id) pairs by ascending number; count, then (id,
    // number) pairs by ascending id.
    void write(OutStream &out) const;
    // The mirror image; a repeated key overwrites the entry already read. On a stream failure the
    // directory keeps what was read so far.
    void read(InStream &in);

    // The entry of exactly that number (doubles compared without tolerance), or the end of
    // byNumber(); a number that is not finite never has one.
    std::map<decimal, Archive::ObjectId>::const_iterator findNumber(decimal number) const;
    // The id stored under exactly that number, or INVALID_OBJECT; likewise never for a number
    // that is not finite.
    Archive::ObjectId objectIdOf(decimal number) const;
    // The number of the id, none when it has no entry.
    std::optional<decimal> numberOf(Archive::ObjectId id) const;

    // Enters number <-> id in both maps; false, and nothing changed, when the number or the id
    // already has an entry or the number is not finite.
    bool enter(decimal number, Archive::ObjectId id);
    // Erases the number's entry in both maps; the id it named, INVALID_OBJECT when none.
    Archive::ObjectId eraseNumber(decimal number);

    const std::map<decimal, Archive::ObjectId> &byNumber() const { return m_byNumber; }
    const std::map<Archive::ObjectId, decimal> &byId() const { return m_byId; }

protected:
    std::map<decimal, Archive::ObjectId> m_byNumber;
    std::map<Archive::ObjectId, decimal> m_byId;
};
