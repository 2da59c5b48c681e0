/*
 * Walks the set ids type by type for a visitor, whose defaults accept every type and ignore each
 * id, and looks up one type's ids without adding an entry.
 */
#include "appengine/selection/IdChangeSet.h"

bool IdChangeSet::Visitor::acceptType(TypeId)
{
    return true;
}

void IdChangeSet::Visitor::visit(TypeId, Archive::ObjectId) { }

void IdChangeSet::accept(Visitor &visitor) const
{
    for (const auto &[typeId, bits] : m_ids) {
        if (!visitor.acceptType(typeId))
            continue;
        for (uint32_t id : bits)
            visitor.visit(typeId, id);
    }
}

const Bitvector &IdChangeSet::ids(TypeId typeId) const
{
    // Being static, it outlives the call that returns a reference to it.
    static const Bitvector empty;
    const auto found = m_ids.find(typeId);
    return found == m_ids.end() ? empty : found->second;
}
