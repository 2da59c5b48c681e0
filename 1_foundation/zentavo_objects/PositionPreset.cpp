/*
 * Keeps group placements in an ordered map, with a set of the same ids beside it. Adding, removing
 * and reading from a stream change both containers together, while the setters alter only a
 * placement that already exists and so leave the set alone. The setters hand back the former
 * value, so passing that value in again undoes the change. Only the map is written to a stream;
 * reading rebuilds the set from the ids it meets.
 */
#include "zentavo_objects/PositionPreset.h"

#include "zentavo_objects/FuzzyEqual.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// A group id and its placement block: offset, anchor and rotation.
constexpr uint64_t MinimumPlacementEntryBytes = Archive::minimumBytes<quint32, Archive::TypeBlock, QPointF, QPointF, double>();

} // namespace

GroupPlacement PositionPreset::groupPlacement(quint32 groupId) const
{
    const auto found = m_placements.find(groupId);
    return found == m_placements.end() ? GroupPlacement() : found->second;
}

void PositionPreset::addGroupPlacement(quint32 groupId, const QPointF &offset, const QPointF &anchorPos,
                                       double rotation)
{
    // Both lines work for a new and for a known id: the map entry is created or overwritten whole,
    // and inserting an id the set already holds does nothing.
    m_placements[groupId] = GroupPlacement{offset, anchorPos, rotation};
    m_groupIds.insert(groupId);
}

void PositionPreset::addGroupPlacements(const std::map<quint32, GroupPlacement> &entries)
{
    // Groups that are not among the entries keep the placement they have.
    for (const auto &[groupId, placement] : entries)
        addGroupPlacement(groupId, placement.offset, placement.anchorPos, placement.rotation);
}

GroupPlacement PositionPreset::removeGroupPlacement(quint32 groupId)
{
    const auto found = m_placements.find(groupId);
    if (found == m_placements.end())
        return GroupPlacement();
    // The copy must be taken before the erase, which destroys the placement and invalidates the
    // iterator.
    const GroupPlacement removed = found->second;
    m_placements.erase(found);
    m_groupIds.erase(groupId);
    return removed;
}

QPointF PositionPreset::setGroupOffset(quint32 groupId, const QPointF &offset)
{
    const auto found = m_placements.find(groupId);
    if (found == m_placements.end())
        return QPointF();
    return std::exchange(found->second.offset, offset);
}

QPointF PositionPreset::setGroupAnchorPos(quint32 groupId, const QPointF &anchorPos)
{
    const auto found = m_placements.find(groupId);
    if (found == m_placements.end())
        return QPointF();
    return std::exchange(found->second.anchorPos, anchorPos);
}

double PositionPreset::setGroupRotation(quint32 groupId, double rotation)
{
    const auto found = m_placements.find(groupId);
    if (found == m_placements.end())
        return 0.0;
    return std::exchange(found->second.rotation, rotation);
}

GroupPlacement PositionPreset::replaceGroupPlacement(quint32 groupId, const GroupPlacement &placement)
{
    const auto found = m_placements.find(groupId);
    if (found == m_placements.end())
        return GroupPlacement();
    return std::exchange(found->second, placement);
}

bool PositionPreset::differs(const PositionPreset &other) const
{
    if (m_placements.size() != other.m_placements.size())
        return true;
    // Equal sizes let one end test serve both iterators. Both maps are in ascending id order, so
    // equal id sets pair up: {1, 3} against {1, 4} differs at the second pair.
    for (auto a = m_placements.begin(), b = other.m_placements.begin(); a != m_placements.end(); ++a, ++b) {
        if (a->first != b->first || !fuzzyEqual(a->second.offset, b->second.offset) ||
            !fuzzyEqual(a->second.anchorPos, b->second.anchorPos) || !(a->second.rotation == b->second.rotation))
            return true;
    }
    return false;
}

InStream &operator>>(InStream &in, GroupPlacement &placement)
{
    return in >> placement.offset >> placement.anchorPos >> placement.rotation;
}

OutStream &operator<<(OutStream &out, const GroupPlacement &placement)
{
    return out << placement.offset << placement.anchorPos << placement.rotation;
}

InStream &operator>>(InStream &in, PositionPreset &preset)
{
    // The old placements are dropped before anything is read, so they are gone even if the read
    // then fails.
    preset.m_placements.clear();
    preset.m_groupIds.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumPlacementEntryBytes, [&] {
        quint32 groupId = 0;
        in >> groupId;
        // The id goes into the set and the map entry is created before the placement's block is
        // read, so the two containers agree even if that block fails.
        preset.m_groupIds.insert(groupId);
        readValueBlock(in, preset.m_placements[groupId]);
    });
    return in;
}

OutStream &operator<<(OutStream &out, const PositionPreset &preset)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, preset.placements(), [&](const auto &entry) {
        out << entry.first;
        writeValueBlock(out, entry.second);
    });
    return out;
}
