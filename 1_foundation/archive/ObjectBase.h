#pragma once
// The base of every object a database holds. Derived classes:
//  - return the registry code they are registered under from typeId and staticTypeId;
//  - write the current layout of their own fields only (never the base's, never the id);
//  - read older layouts by comparing the stream's version with fixed thresholds, and call
//    readBaseBlock first: streams before version 404 hold an empty block of this class there;
//  - copy every field in clone.
// The id is the object's slot in its array, INVALID_OBJECT until an array gives it one.

#include "archive/ArchiveTypes.h"
#include "archive/TypeCodes.h"

#include <cstdint>
#include <memory>

class InStream;
class OutStream;

namespace Archive {

class ObjectBase
{
public:
    // The first stream version without the empty base-class block.
    static constexpr uint16_t NoBaseBlockVersion = 404;

    ObjectBase() = default;

    // Fills the object from a stream; the base reads nothing.
    virtual void read(InStream &in);
    // Writes the object's fields; the base writes nothing.
    virtual void write(OutStream &out) const;
    virtual uint32_t typeId() const;
    virtual ~ObjectBase();
    // A new heap copy with the same content (and id); the base makes none.
    virtual std::unique_ptr<ObjectBase> clone() const;

    static constexpr uint32_t staticTypeId() { return TypeCode::ObjectBase; }

    ObjectId id() const { return m_id; }
    void setId(ObjectId id) { m_id = id; }

protected:
    ObjectBase(const ObjectBase &) = default;
    ObjectBase &operator=(const ObjectBase &) = default;

    // Reads the empty "ObjectBase" block that streams older than version 404 hold before the
    // fields of a derived class; does nothing for newer streams.
    static void readBaseBlock(InStream &in);

private:
    ObjectId m_id = INVALID_OBJECT;
};

} // namespace Archive
