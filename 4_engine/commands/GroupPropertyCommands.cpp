/*
 * Reads the committed project while a command is built and works out the absolute value each group
 * is to get, then writes it when the command runs. Name, colour and locked flag go to the Group
 * objects through one shared template, while offset, rotation and anchor go to the position preset
 * of the current preset. After a redo the maps hold the replaced values, and the merge functions
 * rely on this: they keep the older map as it is and let the newer one go.
 */
#include "commands/GroupPropertyCommands.h"

#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/GeometryCache.h"
#include "command_helpers/PresetDirectory.h"

#include "zentavo_objects/Group.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <cmath>
#include <utility>

namespace {

// The texts are named arrays because translatedUndoText takes them as template arguments, which a
// string literal cannot be.
constexpr char GroupRenameText[] = QT_TRANSLATE_NOOP("QObject", "Rename Group");
constexpr char GroupColourText[] = QT_TRANSLATE_NOOP("QObject", "Set Group Colour");
constexpr char GroupLockedText[] = QT_TRANSLATE_NOOP("QObject", "Set Group Locked");
constexpr char GroupMoveText[] = QT_TRANSLATE_NOOP("QObject", "Move Groups");
constexpr char GroupRotationText[] = QT_TRANSLATE_NOOP("QObject", "Set Group Rotation");
constexpr char GroupAnchorText[] = QT_TRANSLATE_NOOP("QObject", "Move Group Anchor");

// The result points into the object that holder keeps, so the caller must keep holder alive while
// it uses the group. Null when the id yields no Group.
const Group *committedGroup(quint32 groupId, Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(GROUP_ARRAY_ID, groupId);
    return holder.as<Group>();
}

// The committed placement of the group in the current preset, all zero without one.
GroupPlacement committedPlacement(quint32 groupId)
{
    Archive::ConstObjectPtr holder;
    const Preset *preset = committedCurrentPreset(holder);
    return preset && preset->positionPreset ? preset->positionPreset->groupPlacement(groupId) : GroupPlacement();
}

// Exchanges the field of each group with the entry.
template<class Value, class Field> void swapGroupField(std::map<quint32, Value> &values, Field field)
{
    for (auto &[groupId, value] : values) {
        const Archive::ObjectPtr holder = Archive::editObject(GROUP_ARRAY_ID, groupId);
        // A group that is gone is passed over and its entry stays as it was.
        if (auto *group = holder.as<Group>())
            std::swap(group->*field, value);
    }
}

PositionPreset *editedPositionPreset(Archive::ObjectPtr &holder)
{
    Preset *preset = editedCurrentPreset(holder);
    return preset ? preset->positionPreset.get() : nullptr;
}

// Maps iterate in key order, so one parallel walk compares the key sets. The size test comes first
// because the loop checks only i against its end.
template<class Map> bool sameKeys(const Map &a, const Map &b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first)
            return false;
    }
    return true;
}

} // namespace

SetGroupNameCommand::SetGroupNameCommand(const Bitvector &groupIds, const QString &name, QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<GroupRenameText>, parent)
{
    for (uint32_t groupId : groupIds) {
        Archive::ConstObjectPtr holder;
        const Group *group = committedGroup(groupId, holder);
        // Missing groups are left out as well. When no group is left the map stays empty and
        // prepare refuses.
        if (group && group->name != name)
            m_values.emplace(groupId, name);
    }
}

void SetGroupNameCommand::apply()
{
    swapGroupField(m_values, &Group::name);
}

SetGroupColourCommand::SetGroupColourCommand(const Bitvector &groupIds, const QColor &colour)
    : ArchiveCommand(translatedUndoText<GroupColourText>)
{
    for (uint32_t groupId : groupIds) {
        Archive::ConstObjectPtr holder;
        const Group *group = committedGroup(groupId, holder);
        if (group && group->colour != colour)
            m_values.emplace(groupId, colour);
    }
}

// Nothing is copied from the newer command. After red, green and blue in turn, this map holds red
// and the newer one green; undo then writes red and takes blue into the map for the next redo.
bool SetGroupColourCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const SetGroupColourCommand *>(other);
    return newer && sameKeys(m_values, newer->m_values);
}

void SetGroupColourCommand::apply()
{
    swapGroupField(m_values, &Group::colour);
}

SetGroupLockedCommand::SetGroupLockedCommand(const Bitvector &groupIds, bool locked, QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<GroupLockedText>, parent)
{
    for (uint32_t groupId : groupIds)
        m_values.emplace(groupId, locked);
}

void SetGroupLockedCommand::apply()
{
    swapGroupField(m_values, &Group::locked);
}

SetGroupOffsetCommand::SetGroupOffsetCommand(const Bitvector &groupIds, const QPointF &delta, unsigned int mergeKey,
                                             QUndoCommand *parent)
    : SetGroupOffsetCommand(mergeKey, parent)
{
    m_refused = !isFinitePoint(delta);
    if (m_refused)
        return;
    // The sum is taken from the committed offset now, so apply writes an absolute value: offset
    // (10, 5) with delta (2, -1) records (12, 4).
    for (uint32_t groupId : groupIds)
        m_values.emplace(groupId, committedPlacement(groupId).offset + delta);
}

SetGroupOffsetCommand::SetGroupOffsetCommand(unsigned int mergeKey, QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<GroupMoveText>, parent), m_mergeKey(mergeKey)
{ }

void SetGroupOffsetCommand::setOffset(quint32 groupId, const QPointF &offset)
{
    if (!isFinitePoint(offset)) {
        // One bad offset refuses the whole command, since nothing sets the flag back; later valid
        // calls still record but prepare returns false.
        m_refused = true;
        return;
    }
    m_values[groupId] = offset;
}

bool SetGroupOffsetCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const SetGroupOffsetCommand *>(other);
    return newer && m_mergeKey != NoGroupMergeKey && newer->m_mergeKey == m_mergeKey &&
        sameKeys(m_values, newer->m_values);
}

void SetGroupOffsetCommand::apply()
{
    Archive::ObjectPtr holder;
    PositionPreset *position = editedPositionPreset(holder);
    if (!position)
        return;
    // The setter's result replaces the entry, so the next run writes back what this one overwrote.
    for (auto &[groupId, offset] : m_values)
        offset = position->setGroupOffset(groupId, offset);
}

AbstractSetGroupRotationCommand::AbstractSetGroupRotationCommand()
    : ArchiveCommand(translatedUndoText<GroupRotationText>)
{ }

bool AbstractSetGroupRotationCommand::mergeWith(const QUndoCommand *other)
{
    // The cast goes to the shared base, so a relative step can merge into an absolute one. By then
    // both maps hold plain earlier rotations and the kind of step no longer matters.
    const auto *newer = dynamic_cast<const AbstractSetGroupRotationCommand *>(other);
    return newer && sameKeys(m_values, newer->m_values);
}

void AbstractSetGroupRotationCommand::apply()
{
    Archive::ObjectPtr holder;
    PositionPreset *position = editedPositionPreset(holder);
    if (!position)
        return;
    for (auto &[groupId, rotation] : m_values)
        rotation = position->setGroupRotation(groupId, rotation);
}

SetGroupRotationCommand::SetGroupRotationCommand(const Bitvector &groupIds, double rotation)
{
    m_refused = !std::isfinite(rotation);
    if (m_refused)
        return;
    for (uint32_t groupId : groupIds)
        m_values.emplace(groupId, rotation);
}

OffsetGroupRotationCommand::OffsetGroupRotationCommand(const Bitvector &groupIds, double delta)
{
    m_refused = !std::isfinite(delta);
    if (m_refused)
        return;
    // A group at 170 turned by 30 reaches 200 and is recorded as -160.
    for (uint32_t groupId : groupIds)
        m_values.emplace(groupId, wrapRotation(committedPlacement(groupId).rotation + delta));
}

SetGroupAnchorPosCommand::SetGroupAnchorPosCommand(unsigned int groupId, const QPointF &point, QUndoCommand *parent)
    : SetGroupAnchorPosCommand(parent)
{
    setAnchor(groupId, committedPlacement(groupId), point);
}

SetGroupAnchorPosCommand::SetGroupAnchorPosCommand(const Bitvector &groupIds, const QPointF &delta,
                                                   QUndoCommand *parent)
    : SetGroupAnchorPosCommand(parent)
{
    if (!isFinitePoint(delta)) {
        m_refused = true;
        return;
    }
    for (uint32_t groupId : groupIds) {
        const GroupPlacement placement = committedPlacement(groupId);
        // Offset plus anchor is where the anchor lies on the canvas, as turning about the anchor
        // leaves it in place.
        setAnchor(groupId, placement, placement.offset + placement.anchorPos + delta);
    }
}

SetGroupAnchorPosCommand::SetGroupAnchorPosCommand(QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<GroupAnchorText>, parent)
{ }

void SetGroupAnchorPosCommand::setAnchor(quint32 groupId, const GroupPlacement &placement, const QPointF &point)
{
    // The placement is checked too, because a single value that is not finite would spread through
    // the inverse transform into the recorded anchor and offset.
    if (!isFinitePoint(point) || !isFinitePoint(placement.offset) || !isFinitePoint(placement.anchorPos) ||
        !std::isfinite(placement.rotation)) {
        m_refused = true;
        return;
    }
    const double r = placement.rotation;
    // Without rotation the group's frame is only shifted, so the offset can stay exactly as stored
    // and no rounding enters it.
    if (r == 0.0) {
        m_values[groupId] = {point - placement.offset, placement.offset};
        return;
    }
    // The point in the group's own frame, where the anchor lies: the canvas point turned back
    // about the anchor and moved back by the offset.
    const QPointF anchor = GeometryCache::placementTransform(placement).inverted().map(point);
    // v is the anchor's shift in the group's frame and w the same shift turned by the rotation. A
    // frame point p lies at offset + anchor + turned(p - anchor), so w - v cancels the change of
    // anchor. With rotation 90, anchor and offset (0, 0) and point (10, 0), the new anchor is (0,
    // -10), w is (10, 0) and the offset becomes (10, 10); their sum is the point again.
    const QPointF v = anchor - placement.anchorPos;
    const double c = std::cos(r * RadiansPerDegree);
    const double s = std::sin(r * RadiansPerDegree);
    const QPointF w(v.x() * c - v.y() * s, v.x() * s + v.y() * c);
    m_values[groupId] = {anchor, placement.offset + w - v};
}

void SetGroupAnchorPosCommand::apply()
{
    Archive::ObjectPtr holder;
    PositionPreset *position = editedPositionPreset(holder);
    if (!position)
        return;
    // Anchor and offset belong together: exchanging one alone would move the fixtures of a rotated
    // group.
    for (auto &[groupId, entry] : m_values) {
        entry.anchor = position->setGroupAnchorPos(groupId, entry.anchor);
        entry.offset = position->setGroupOffset(groupId, entry.offset);
    }
}
