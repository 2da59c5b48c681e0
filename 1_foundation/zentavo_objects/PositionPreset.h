#pragma once
// Where a preset places groups: per group id an offset, the anchor about which the group turns
// and its rotation in degrees. The edit preset's one holds the live placements; recorded presets
// hold those that applying them restores. `groupIds` is kept equal to the keys of `placements`
// for the users that walk the placed groups; it is neither compared nor streamed.
//
// Plain values registered under "PositionPreset": GroupPlacement (118) and PositionPreset (105);
// the preset frames the latter in a block of its code (or NULL when it has none).

#include <QPointF>
#include <QtGlobal>

#include <cstdint>
#include <map>
#include <set>

class InStream;
class OutStream;

struct GroupPlacement
{
    static constexpr uint32_t staticTypeId() { return 118; }
    uint32_t typeId() const { return staticTypeId(); }

    QPointF offset;
    QPointF anchorPos;
    double rotation = 0.0;
};

struct PositionPreset
{
    static constexpr uint32_t staticTypeId() { return 105; }
    uint32_t typeId() const { return staticTypeId(); }

    // A copy of the group's placement, all zero when it has none.
    GroupPlacement groupPlacement(quint32 groupId) const;
    // Creates the placement or replaces all of it.
    void addGroupPlacement(quint32 groupId, const QPointF &offset, const QPointF &anchorPos, double rotation);
    void addGroupPlacements(const std::map<quint32, GroupPlacement> &entries);
    // The erased placement, all zero when there was none.
    GroupPlacement removeGroupPlacement(quint32 groupId);
    // Each replaces one part of an existing placement and returns the part it had; for a group
    // without a placement they change nothing and return zero.
    QPointF setGroupOffset(quint32 groupId, const QPointF &offset);
    QPointF setGroupAnchorPos(quint32 groupId, const QPointF &anchorPos);
    double setGroupRotation(quint32 groupId, double rotation);
    // Replaces an existing placement and returns the previous one; all zero and no change for a
    // group without one.
    GroupPlacement replaceGroupPlacement(quint32 groupId, const GroupPlacement &placement);

    const std::set<quint32> &groupIds() const { return m_groupIds; }
    bool isEmpty() const { return m_groupIds.empty(); }
    const std::map<quint32, GroupPlacement> &placements() const { return m_placements; }

    // Whether the placements differ: another set of groups, an offset or anchor coordinate that
    // is not fuzzy-equal, or a rotation that is not exactly equal (NaN never is).
    bool differs(const PositionPreset &other) const;

private:
    std::map<quint32, GroupPlacement> m_placements;
    std::set<quint32> m_groupIds;

    friend InStream &operator>>(InStream &in, PositionPreset &preset);
};

// QPointF offset, QPointF anchor position, double rotation.
InStream &operator>>(InStream &in, GroupPlacement &placement);
OutStream &operator<<(OutStream &out, const GroupPlacement &placement);
// A map block (tag 8): uint32 count, then per placement in ascending id order the uint32 group id
// and a block of 118 with the placement. Reading replaces everything; a repeated id keeps the
// values read last.
InStream &operator>>(InStream &in, PositionPreset &preset);
OutStream &operator<<(OutStream &out, const PositionPreset &preset);
