/*
 * Reads, writes and copies a placed fixture, and finds the group that a set of fixtures shares.
 * Reading branches on the stream's version: newer streams start with the whole base part, older
 * ones hold most base fields behind the group, and a layer, lock or stacking order the layout
 * lacks gets a default. Writing produces just the newest layout, so a change to it needs a new
 * version constant and a matching branch in read.
 */
#include "zentavo_objects/Fixture.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"

#include "os/util/Bitvector.h"

#include <optional>

namespace {

// Stream versions at which the fixture's layout changed.
constexpr uint16_t FirstZOrderVersion = 21;
constexpr uint16_t FirstParameterMapVersion = 23;
constexpr uint16_t FirstLayerVersion = 100;
constexpr uint16_t FirstLockVersion = 121;
constexpr uint16_t FirstLinkMapVersion = 162;
// From this version the BaseFixture part comes first, as BaseFixture::readBlock reads it.
constexpr uint16_t FirstBaseBlockVersion = 256;

} // namespace

Fixture::Fixture(quint32 templateId) : BaseFixture(templateId) { }

void Fixture::read(InStream &in)
{
    const uint16_t version = in.version();
    if (version >= FirstBaseBlockVersion) {
        readBlock(in);
    } else {
        readBaseBlock(in);
        in >> templateId;
    }
    in >> position >> rotation;
    rotation = rotationWithinHalfTurn(rotation);
    // Streams before version 21 carry no stacking order, so a value left in a reused object must
    // not survive the read.
    zOrder = 0;
    if (version >= FirstZOrderVersion)
        in >> zOrder;
    in >> groupId;

    if (version < FirstBaseBlockVersion) {
        // The old layout holds the BaseFixture fields here.
        if (version >= FirstLinkMapVersion) {
            readLinks(in, links);
        } else {
            // Before version 162 there was one link, stored as two ids. The first is read just to
            // move the stream on; the second becomes a link only when it names an object.
            quint32 dropped = 0;
            quint32 target = 0;
            in >> dropped >> target;
            if (target != Archive::INVALID_OBJECT)
                links[LegacyLinkIndex] = target;
        }
        in >> nodeAddress;
        if (version >= FirstParameterMapVersion)
            readParameterValues(in, parameterValues);
        // Layouts before version 100 end here. Reading on would take bytes that belong to whatever
        // follows the fixture.
        if (version < FirstLayerVersion) {
            layerId = Archive::INVALID_OBJECT;
            locked = false;
            return;
        }
    }
    in >> layerId;
    locked = false;
    if (version >= FirstLockVersion)
        in >> locked;
}

void Fixture::write(OutStream &out) const
{
    BaseFixture::write(out);
    // The group is written before the layer.
    out << position << rotation << zOrder << groupId << layerId << locked;
}

std::unique_ptr<Archive::ObjectBase> Fixture::clone() const
{
    return copyWithoutId(*this);
}

Archive::ObjectPtr Fixture::duplicate() const
{
    // Built from the template id instead of the copy constructor, so the links, layer and group
    // start at their defaults. A new field that duplicates should keep must be added here by hand.
    auto copy = std::make_unique<Fixture>(templateId);
    copy->parameterValues = parameterValues;
    copy->position = position;
    copy->rotation = rotation;
    copy->zOrder = zOrder;
    copy->locked = locked;
    return Archive::ObjectPtr(std::move(copy));
}

bool commonGroupOf(const Bitvector &fixtureIds, quint32 &groupId)
{
    // Stays empty until a fixture is found, which keeps "no fixture yet" apart from a fixture
    // without a group. Two ungrouped fixtures give true with INVALID_OBJECT; an ungrouped one and
    // one in group 7 give false.
    std::optional<quint32> common;
    for (const uint32_t id : fixtureIds) {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, id);
        const Fixture *fixture = object.as<Fixture>();
        if (!fixture)
            continue;
        if (common && *common != fixture->groupId) {
            groupId = Archive::INVALID_OBJECT;
            return false;
        }
        common = fixture->groupId;
    }
    groupId = common.value_or(Archive::INVALID_OBJECT);
    return common.has_value();
}
