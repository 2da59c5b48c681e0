#pragma once
// A named, coloured set of fixtures that the user places, turns and locks as one (group array,
// array 3; the object id is the slot). Members are fixture ids (array 2, below 2200), kept
// ascending; every fixture names its group, and the group commands keep both sides in step.
// Where a group stands is not stored here but in the presets' PositionPreset.
//
// Registered as "Group" (102). Edit it only as the copy of an open transaction.

#include "archive/ObjectBase.h"
#include "archive/ObjectHandle.h"

#include "os/util/Bitvector.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <set>

class Group : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 102; }
    // The sizes of the fixture and group bitsets: one bit per slot of the arrays.
    static constexpr size_t FixtureBits = 2200;
    static constexpr size_t GroupBits = 200;

    Group() = default;
    // A group of the set bits (fixture ids) of the bitset, otherwise default.
    explicit Group(const Bitvector &fixtureBits);
    Group(const Group &) = default;
    Group &operator=(const Group &) = default;

    // Streams up to 403 start with the empty base block, up to 120 lack `locked`, and up to 6
    // hold the group's placement, which goes to legacyGroupPlacements (LegacyHandOver.h) under the
    // id being read (stream context 0), its rotation brought to at most 180 degrees.
    void read(InStream &in) override;
    // string name; uint32 colour as 0xAARRGGBB; bool locked; a set block (tag 9) of a uint32 count
    // and the member ids ascending.
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    void addFixture(quint32 fixtureId) { fixtures.insert(fixtureId); }
    void removeFixture(quint32 fixtureId) { fixtures.erase(fixtureId); }
    // FixtureBits bits, the members' set.
    Bitvector fixtureBitset() const;
    // A new group with the name, colour and lock, no members and no id.
    Archive::ObjectPtr copyWithoutFixtures() const;

    QString name; // empty: groupDisplayName shows "Group <id + 1>"
    QColor colour = QColor(Qt::blue);
    std::set<quint32> fixtures;
    bool locked = false;
};

// The name of the committed group of that id in the current database, or the translated
// "Group %1" with the id + 1 when it has none. An id that names no group shows as unnamed.
QString groupDisplayName(quint32 groupId);

// Sets `result` to FixtureBits bits: the union of the members of the committed groups whose bits
// are set in `groups` (ids that name no group add nothing).
void fixturesOfGroups(const Bitvector &groups, Bitvector &result);
