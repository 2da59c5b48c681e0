#pragma once
// The currency of selection changes: for each archive type id (the array id of the objects in the
// project database) the set of object ids, bit n standing for object id n. A value type; a
// selection change is a pair of them, the deselected and the selected ids.

#include "archive/ArchiveTypes.h"

#include "os/util/Bitvector.h"

#include <QMetaType>

#include <map>

class IdChangeSet
{
public:
    using TypeId = uint;

    // Walks the ids of a change set; the set asks before each type whether its ids are wanted.
    class Visitor
    {
    public:
        virtual bool acceptType(TypeId typeId);
        virtual void visit(TypeId typeId, Archive::ObjectId objectId);

    protected:
        ~Visitor() = default;
    };

    // True when the set has an entry for the type, whatever its bits.
    bool hasType(TypeId typeId) const { return m_ids.count(typeId) != 0; }
    bool isEmpty() const { return m_ids.empty(); }

    // Types ascending; for each accepted type every set bit, ids ascending.
    void accept(Visitor &visitor) const;

    // The type's ids; an absent type reads as an empty bitset, ids() creates its entry.
    const Bitvector &ids(TypeId typeId) const;
    Bitvector &ids(TypeId typeId) { return m_ids[typeId]; }
    void erase(TypeId typeId) { m_ids.erase(typeId); }
    void clear() { m_ids.clear(); }

    const std::map<TypeId, Bitvector> &types() const { return m_ids; }

    bool operator==(const IdChangeSet &other) const { return m_ids == other.m_ids; }
    bool operator!=(const IdChangeSet &other) const { return !(*this == other); }

private:
    std::map<TypeId, Bitvector> m_ids;
};

Q_DECLARE_METATYPE(IdChangeSet)
