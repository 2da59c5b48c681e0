#include "command_helpers/FixtureSetSnapshot.h"

#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/StepCommitActions.h"

#include "live_control/LiveControlTracker.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <memory>
#include <utility>

namespace {

constexpr Archive::ArrayId LiveControlValueArrayId = 5;
constexpr size_t GroupBits = 200;
constexpr size_t TemplateBits = 128;
constexpr quint32 NoFixture = 0xFFFFFFFF;

UpstreamLinkLookup &installedLookup()
{
    static UpstreamLinkLookup lookup;
    return lookup;
}

// Without an installed topology: who feeds whom, from the links of the committed fixtures.
UpstreamLinkLookup committedLinkLookup()
{
    auto feeders = std::make_shared<std::map<quint32, UpstreamLink>>();
    for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();) {
        const auto *fixture = fixtures.object().as<BaseFixture>();
        if (!fixture)
            continue;
        for (const auto &[linkIndex, target] : fixture->links) {
            if (target != NoFixture)
                feeders->emplace(target, UpstreamLink{fixtures.id(), linkIndex});
        }
    }
    return [feeders](quint32 fixtureId) {
        const auto found = feeders->find(fixtureId);
        return found != feeders->end() ? found->second : UpstreamLink{NoFixture, 0xFF};
    };
}

Archive::ObjectRef fixtureRef(quint32 fixtureId)
{
    return Archive::ObjectRef(Archive::CURRENT_DATABASE, FIXTURE_ARRAY_ID, fixtureId);
}

template<class Object> Object *editedObject(Archive::ArrayId arrayId, quint32 objectId, Archive::ObjectPtr &holder)
{
    holder = Archive::editObject(arrayId, objectId);
    return holder.as<Object>();
}

} // namespace

void setUpstreamLinkLookup(UpstreamLinkLookup lookup)
{
    installedLookup() = std::move(lookup);
}

bool FixtureSetSnapshot::isEmpty() const
{
    return removedFixtures.empty() && removedSeamItems.empty() && cutLinks.empty() && fixtureGains.empty() &&
        removedGroups.empty() && groupPresetEntries.empty() && hiddenMarkerSettings.saved.empty() &&
        !hiddenMarkerSettings.groups.any() && removedTemplates.empty();
}

void FixtureSetSnapshot::remove(const Bitvector &fixtureIds, FixtureSetSnapshot &snapshot)
{
    if (!fixtureIds.any())
        return;
    // Built apart and adopted after the commit: a rolled-back step must not leave the snapshot
    // naming objects that the rollback put back.
    FixtureSetSnapshot record = snapshot;
    Bitvector emptiedGroups(GroupBits);
    Bitvector unusedTemplates(TemplateBits);
    Archive::ObjectPtr trackerHolder;
    auto *tracker =
        editedObject<FixtureUsageTracker>(USAGE_TRACKER_ARRAY_ID, fixtureUsageTrackerRef.objectId, trackerHolder);
    const UpstreamLinkLookup upstreamLink = installedLookup() ? installedLookup() : committedLinkLookup();
    for (uint32_t fixtureId : fixtureIds) {
        const Archive::ConstObjectPtr fixtureObject = Archive::getPendingObject(FIXTURE_ARRAY_ID, fixtureId);
        const auto *fixture = fixtureObject.as<Fixture>();
        if (!fixture)
            continue;
        Archive::ObjectPtr holder;
        if (fixture->groupId != Archive::INVALID_OBJECT) {
            if (auto *group = editedObject<Group>(GROUP_ARRAY_ID, fixture->groupId, holder)) {
                group->removeFixture(fixtureId);
                if (group->fixtures.empty())
                    emptiedGroups.set(fixture->groupId, true);
            }
        }
        if (fixture->layerId != Archive::INVALID_OBJECT) {
            if (auto *layer = editedObject<Layer>(LAYER_ARRAY_ID, fixture->layerId, holder))
                layer->removeFixture(fixtureId);
        }
        const UpstreamLink feeder = upstreamLink(fixtureId);
        if (feeder.first != NoFixture && !fixtureIds.test(feeder.first)) {
            setFixtureLink(feeder.first, feeder.second, Archive::INVALID_OBJECT);
            record.cutLinks[fixtureId] = CutLink{feeder.first, feeder.second};
        }
        record.removedFixtures.push_back(fixtureObject);
        Archive::removeObject(FIXTURE_ARRAY_ID, fixtureObject);
        const Archive::ConstObjectPtr items = Archive::getObject(MIREL_ITEMS_ARRAY_ID, fixtureId);
        if (items) {
            record.removedSeamItems.push_back(items);
            Archive::removeObject(MIREL_ITEMS_ARRAY_ID, items);
        }
        if (tracker) {
            tracker->removeFixture(*fixture);
            if (!tracker->isTemplateInUse(fixture->templateId))
                unusedTemplates.set(fixture->templateId, true);
        }
    }
    record.fixtureGains = snapshotFixtureGains(fixtureIds);
    if (emptiedGroups.any()) {
        record.removedGroups = removeGroups(emptiedGroups);
        record.groupPresetEntries = removeGroupPresetEntries(emptiedGroups);
        record.hiddenMarkerSettings = HiddenMarker::setGroupOverridesEnabled(emptiedGroups, false);
    }
    if (unusedTemplates.any())
        record.removedTemplates = removeFixtureTemplates(unusedTemplates);
    clearFixtureErrors(fixtureIds);
    StepCommitActions::add([&snapshot, record = std::move(record)]() mutable { snapshot = std::move(record); });
}

void FixtureSetSnapshot::restore(FixtureSetSnapshot &snapshot)
{
    // The snapshot empties only once the step has committed: the lists that the restores empty
    // are copies, the large preset records are read in place.
    const FixtureSetSnapshot &record = snapshot;
    RemovedTemplates templates = snapshot.removedTemplates;
    RemovedGroups groups = snapshot.removedGroups;
    Archive::ObjectPtr trackerHolder;
    auto *tracker =
        editedObject<FixtureUsageTracker>(USAGE_TRACKER_ARRAY_ID, fixtureUsageTrackerRef.objectId, trackerHolder);
    // Templates and groups first: the fixtures refer to them.
    restoreFixtureTemplates(templates);
    restoreGroups(groups);
    for (const Archive::ConstObjectPtr &fixtureObject : record.removedFixtures) {
        const auto *fixture = fixtureObject.as<Fixture>();
        if (!fixture)
            continue;
        const quint32 fixtureId = fixtureObject.id();
        Archive::restoreObject(FIXTURE_ARRAY_ID, fixtureObject);
        if (tracker)
            tracker->addFixture(*fixture);
        const auto cut = record.cutLinks.find(fixtureId);
        if (cut != record.cutLinks.end())
            setFixtureLink(cut->second.upstreamId, cut->second.linkIndex, fixtureId);
        Archive::ObjectPtr holder;
        if (fixture->layerId != Archive::INVALID_OBJECT) {
            if (auto *layer = editedObject<Layer>(LAYER_ARRAY_ID, fixture->layerId, holder))
                layer->addFixture(fixtureId);
        }
        if (fixture->groupId != Archive::INVALID_OBJECT) {
            if (auto *group = editedObject<Group>(GROUP_ARRAY_ID, fixture->groupId, holder))
                group->addFixture(fixtureId);
        }
    }
    for (const Archive::ConstObjectPtr &items : record.removedSeamItems)
        Archive::restoreObject(MIREL_ITEMS_ARRAY_ID, items);
    restoreFixtureGains(record.fixtureGains);
    restoreGroupPresetEntries(record.groupPresetEntries);
    HiddenMarker::revertGroupOverrides(record.hiddenMarkerSettings);
    StepCommitActions::add([&snapshot] { snapshot = FixtureSetSnapshot(); });
}

RemovedGroups removeGroups(const Bitvector &groupIds)
{
    RemovedGroups removed;
    for (uint32_t groupId : groupIds) {
        const Archive::ConstObjectPtr group = Archive::getObject(GROUP_ARRAY_ID, groupId);
        if (!group)
            continue;
        Archive::removeObject(GROUP_ARRAY_ID, group);
        removed.push_back(RemovedGroup{group, detachGroupFromLiveControl(groupId)});
        StepCommitActions::add([groupId] { LiveControlTracker::instance().removeGroup(groupId); });
    }
    return removed;
}

void restoreGroups(RemovedGroups &removed)
{
    for (const RemovedGroup &entry : removed) {
        Archive::restoreObject(GROUP_ARRAY_ID, entry.group);
        if (entry.parameterIndexes.empty())
            continue;
        Archive::ObjectPtr holder;
        auto *profile = editedObject<LiveControlProfile>(MISC_ARRAY_ID, liveControlProfileRef.objectId, holder);
        if (!profile)
            continue;
        const quint32 groupId = entry.group.id();
        setLiveControlGroup(*profile, entry.parameterIndexes, groupId);
        const quint32 codes =
            profile->parameterCodeSet(std::vector<int>(entry.parameterIndexes.begin(), entry.parameterIndexes.end()));
        StepCommitActions::add([groupId, codes] { LiveControlTracker::instance().addGroupControls(groupId, codes); });
    }
    removed.clear();
}

std::vector<quint32> detachGroupFromLiveControl(quint32 groupId)
{
    const Archive::ConstObjectPtr committed = Archive::getObject(liveControlProfileRef);
    const auto *profile = committed.as<LiveControlProfile>();
    if (!profile)
        return {};
    const std::vector<int> channels = profile->channelsWithGroup(groupId);
    const std::vector<quint32> indexes(channels.begin(), channels.end());
    if (!indexes.empty()) {
        Archive::ObjectPtr holder;
        if (auto *edited = editedObject<LiveControlProfile>(MISC_ARRAY_ID, liveControlProfileRef.objectId, holder))
            setLiveControlGroup(*edited, indexes, LiveControlProfile::NoGroup);
    }
    return indexes;
}

void setLiveControlGroup(LiveControlProfile &profile, const std::vector<quint32> &indexes, quint32 groupId)
{
    profile.setChannelGroups(std::vector<int>(indexes.begin(), indexes.end()), groupId);
    for (quint32 index : indexes) {
        if (!Archive::getPendingObject(LiveControlValueArrayId, index))
            continue;
        Archive::ObjectPtr holder;
        if (auto *value = editedObject<LiveControlValue>(LiveControlValueArrayId, index, holder))
            value->group = groupId;
    }
}

FixtureGainsMap snapshotFixtureGains(const Bitvector &fixtureIds)
{
    FixtureGainsMap gains;
    std::vector<Archive::ObjectId> presetIds;
    for (auto presets = Archive::ConstArrayIterator::committed(PRESET_ARRAY_ID); presets.next();)
        presetIds.push_back(presets.id());
    for (Archive::ObjectId presetId : presetIds) {
        const Archive::ConstObjectPtr committed = Archive::getObject(PRESET_ARRAY_ID, presetId);
        const auto *preset = committed.as<Preset>();
        if (!preset || !preset->kinds.testFlag(Preset::Colour) || !preset->colourPreset ||
            preset->colourPreset->fixtureGains.empty())
            continue;
        // The preset's own fixture gains are few beside a large removal: walk them, not the set.
        std::vector<quint32> owned;
        for (const auto &entry : preset->colourPreset->fixtureGains) {
            if (fixtureIds.test(entry.first))
                owned.push_back(entry.first);
        }
        // A preset without gains of the fixtures is not edited.
        if (owned.empty())
            continue;
        Archive::ObjectPtr holder;
        auto *editedPreset = editedObject<Preset>(PRESET_ARRAY_ID, presetId, holder);
        if (!editedPreset || !editedPreset->colourPreset)
            continue;
        ColourPreset *edited = editedPreset->colourPreset.get();
        for (const quint32 fixtureId : owned) {
            gains[presetId][fixtureId] = edited->gainsFor(fixtureRef(fixtureId));
            edited->removeGains(fixtureRef(fixtureId));
        }
    }
    return gains;
}

void restoreFixtureGains(const FixtureGainsMap &gains)
{
    for (const auto &[presetId, entries] : gains) {
        Archive::ObjectPtr holder;
        auto *preset = editedObject<Preset>(PRESET_ARRAY_ID, presetId, holder);
        if (!preset || !preset->colourPreset)
            continue;
        for (const auto &[fixtureId, value] : entries)
            preset->colourPreset->setGains(fixtureRef(fixtureId), value);
    }
}
