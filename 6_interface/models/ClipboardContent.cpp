/*
 * Turns sets of fixture or group ids into clipboard bytes by reading the committed objects and the
 * canvas geometry. Both copy functions write the header, then the fixture section, then the bounds
 * last, with the group records in between for groups; a reader depends on that order. Fixtures
 * copied alone carry their placed positions, while fixtures copied with their groups keep stored
 * positions because the group records carry the placement.
 */
#include "models/ClipboardContent.h"

#include "models/CommittedObjects.h"

#include "appengine/settings/ApplicationVersion.h"
#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/GeometryCache.h"
#include "command_helpers/GroupFrame.h"
#include "command_helpers/ProjectTemplates.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>
#include <QDataStream>

namespace ClipboardPayload {

Header currentHeader()
{
    return Header{applicationSoftwareVersion().toByteArray(), qint64(QCoreApplication::applicationPid())};
}

int templateLinkCount(const FixTemplateKey &key)
{
    // The null second argument belongs to the lookup. A found template without ports gives 0,
    // which stays distinct from the -1 for an unknown key.
    const std::shared_ptr<const FixtureTemplate> found = findFixtureTemplate(key, nullptr);
    return found ? int(found->portCount) : -1;
}

ClipboardFixtures clipboardFixturesOf(const Bitvector &fixtureIds, bool asStored)
{
    ClipboardFixtures content;
    const GeometryCache &geometry = GeometryCache::instance();
    for (const quint32 id : fixtureIds) {
        const Archive::ConstObjectPtr object = ItemModels::committedObject(FIXTURE_ARRAY_ID, id);
        const auto *fixture = object.as<Fixture>();
        // An id without a committed fixture is skipped, so there can be fewer records than set
        // bits.
        if (!fixture)
            continue;
        const Archive::ConstObjectPtr templateObject =
            ItemModels::committedObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId);
        const auto *fixtureTemplate = templateObject.as<FixtureTemplate>();
        ClipboardFixture record;
        record.clipboardId = id;
        // A fixture whose template is gone is still copied, with a default key, and the link loop
        // below then tries slot -1 alone.
        record.key = fixtureTemplate ? fixtureTemplate->key : FixTemplateKey();
        QPointF position = fixture->position;
        double rotation = fixture->rotation;
        if (!asStored && fixture->groupId != Archive::INVALID_OBJECT) {
            // Where the canvas shows it: the group's placement turns and moves the first pixel's
            // centre, half a pitch inside the position.
            const QPointF half(canvasHalfPitch(), canvasHalfPitch());
            // The half pitch is added before the mapping and taken off after it, so that the pixel
            // centre turns and not the corner. With a half pitch of 0.5 and a quarter turn taking
            // (x, y) to (-y, x), position (10, 0) becomes (10.5, 0.5), then (-0.5, 10.5), then
            // (-1, 10); turning the corner itself would give (0, 10), one pixel off.
            position = geometry.groupTransform(fixture->groupId).map(position + half) - half;
            const Archive::ConstObjectPtr preset = ItemModels::committedObject(editPresetRef);
            const auto *editPreset = preset.as<Preset>();
            // Without an edit preset or its position preset the stored rotation is kept.
            if (editPreset && editPreset->positionPreset)
                rotation =
                    wrapRotation(rotation + editPreset->positionPreset->groupPlacement(fixture->groupId).rotation);
        }
        record.x = position.x();
        record.y = position.y();
        record.rotation = rotation;
        record.layerId = qint32(fixture->layerId);
        content.fixtures.push_back(record);
        const int slotCount = fixtureTemplate ? int(fixtureTemplate->portCount) : 0;
        // A portCount of 3 visits slots -1, 0, 1 and 2. The cast to quint8 turns -1 into 255, and
        // the link record holds that value too.
        for (int linkIndex = -1; linkIndex < slotCount; ++linkIndex) {
            const quint32 target = fixture->linkTarget(quint8(linkIndex));
            // A link to a fixture outside the copied set is dropped, since the payload would have
            // no record for its target.
            if (target != Archive::INVALID_OBJECT && fixtureIds.test(target))
                content.links.push_back(ClipboardLink{id, quint8(linkIndex), target});
        }
    }
    return content;
}

void writeClipboardFixtures(QDataStream &stream, const Bitvector &fixtureIds, bool asStored)
{
    writeFixtureSection(stream, clipboardFixturesOf(fixtureIds, asStored));
}

QByteArray copyFixtures(const Bitvector &fixtureIds)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    writeHeader(stream, currentHeader());
    writeClipboardFixtures(stream, fixtureIds, false);
    stream << GeometryCache::instance().fixturesBoundingRect(fixtureIds, false);
    return bytes;
}

QByteArray copyGroups(const Bitvector &groupIds)
{
    Bitvector fixtureIds(Group::FixtureBits);
    fixturesOfGroups(groupIds, fixtureIds);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    writeHeader(stream, currentHeader());
    // Stored positions are needed here: applying the placement now and again from the group record
    // would move the fixtures twice.
    writeClipboardFixtures(stream, fixtureIds, true);

    const Archive::ConstObjectPtr preset = ItemModels::committedObject(editPresetRef);
    const auto *editPreset = preset.as<Preset>();
    // The records are gathered before anything is written because their count precedes them in the
    // stream and missing groups must not be counted: three ids with one group missing give a count
    // of 2.
    std::vector<ClipboardGroup> records;
    for (const quint32 groupId : groupIds) {
        const Archive::ConstObjectPtr object = ItemModels::committedObject(GROUP_ARRAY_ID, groupId);
        const auto *group = object.as<Group>();
        if (!group)
            continue;
        // Without a position preset the group gets a default placement.
        const GroupPlacement placement = editPreset && editPreset->positionPreset
            ? editPreset->positionPreset->groupPlacement(groupId)
            : GroupPlacement();
        records.push_back(ClipboardGroup{group->name, group->colour, placement.offset.x(), placement.offset.y(),
                                         placement.anchorPos, placement.rotation, group->fixtureBitset()});
    }
    stream << qint32(records.size());
    for (const ClipboardGroup &record : records)
        writeGroupRecord(stream, record);
    stream << GeometryCache::instance().fixturesBoundingRect(fixtureIds, true);
    return bytes;
}

} // namespace ClipboardPayload
