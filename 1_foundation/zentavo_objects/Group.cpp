/*
 * Streams a group and answers questions about its members, both for one group and for the union of
 * several. Members are held as an ordered set of ids and converted to a bitset where sets are
 * combined. The free functions look groups up by id in the group array and tolerate ids that name
 * none. Reading a very old stream also has a side effect: the placement found there is handed over
 * through a shared table.
 */
#include "zentavo_objects/Group.h"

#include "zentavo_objects/LegacyHandOver.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <QCoreApplication>

namespace {

constexpr uint16_t FirstVersionWithLock = 121;
constexpr uint16_t LastVersionWithPlacement = 6;

} // namespace

Group::Group(const Bitvector &fixtureBits)
{
    for (uint32_t id : fixtureBits)
        fixtures.insert(id);
}

void Group::read(InStream &in)
{
    readBaseBlock(in);
    const uint16_t version = in.version();
    quint32 rgba = 0;
    in >> name >> rgba;
    colour.setRgba(rgba);
    // Reset first, since streams before version 121 carry no lock and the object may hold an
    // earlier value.
    locked = false;
    if (version >= FirstVersionWithLock)
        in >> locked;
    if (version <= LastVersionWithPlacement) {
        GroupPlacement placement;
        in >> placement.offset >> placement.anchorPos >> placement.rotation;
        placement.rotation = rotationWithinHalfTurn(placement.rotation);
        // The group does not learn its own id from the stream, so the reader must have put it into
        // context 0 beforehand; it keys the placement for whoever collects it.
        const quint32 groupId = in.context(0).toUInt();
        legacyGroupPlacements()[groupId] = placement;
    }
    fixtures.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Set, Archive::minimumBytes<quint32>(), [&] {
        quint32 id = 0;
        in >> id;
        fixtures.insert(id);
    });
}

void Group::write(OutStream &out) const
{
    out << name << quint32(colour.rgba()) << locked;
    Archive::writeCountedBlock(out, Archive::TypeCode::Set, fixtures, [&](quint32 id) { out << id; });
}

std::unique_ptr<Archive::ObjectBase> Group::clone() const
{
    auto copy = std::make_unique<Group>(*this);
    // A copy has to start without an id, whatever the copied base part brought along.
    copy->setId(Archive::INVALID_OBJECT);
    return copy;
}

Bitvector Group::fixtureBitset() const
{
    Bitvector bits(FixtureBits);
    // Ids beyond the fixture array cannot name a fixture; Bitvector::set leaves them out.
    for (quint32 id : fixtures)
        bits.set(id);
    return bits;
}

Archive::ObjectPtr Group::copyWithoutFixtures() const
{
    auto copy = std::make_unique<Group>();
    copy->name = name;
    copy->colour = colour;
    copy->locked = locked;
    return Archive::ObjectPtr(std::move(copy));
}

QString groupDisplayName(quint32 groupId)
{
    const Archive::ConstObjectPtr object = Archive::getObject(GROUP_ARRAY_ID, groupId);
    const Group *group = object.as<Group>();
    if (group && !group->name.isEmpty())
        return group->name;
    // Widened before adding, so the largest id, 4294967295, shows as 4294967296 instead of
    // wrapping to 0.
    return QCoreApplication::translate("QObject", "Group %1").arg(quint64(groupId) + 1);
}

void fixturesOfGroups(const Bitvector &groups, Bitvector &result)
{
    // The result is emptied before the groups are walked, so it must not be the same object as the
    // groups argument.
    result = Bitvector(Group::FixtureBits);
    for (uint32_t groupId : groups) {
        const Archive::ConstObjectPtr object = Archive::getObject(GROUP_ARRAY_ID, groupId);
        if (const Group *group = object.as<Group>())
            result |= group->fixtureBitset();
    }
}
