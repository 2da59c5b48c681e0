/*
 * Empties the usage trackers in their slots, then walks the project's object arrays and adds the
 * matching objects to them. fillUsageTrackers supplies the transaction and turns an archive
 * failure into a return value, while rebuildUsageTrackers does the work and needs a transaction
 * already open. A null pointer from emptiedTracker makes the rebuild skip that tracker's walk.
 */
#include "zentavo_objects/UsageTrackerFill.h"

#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"
#include "vortan_core/Log.h"

namespace {

// The tracker's writable copy, emptied; null when its slot holds none of that class.
template<class Tracker> Tracker *emptiedTracker(const Archive::ObjectRef &ref)
{
    // The pending object is tested first, so a slot that is empty or holds another class is not
    // opened for editing.
    if (!Archive::getPendingObject(ref).as<Tracker>())
        return nullptr;
    Tracker *tracker = Archive::editObject(ref).as<Tracker>();
    if (tracker) {
        // The id is carried across the assignment of a default tracker, so the emptied object
        // keeps the identity it had.
        const Archive::ObjectId id = tracker->id();
        *tracker = Tracker();
        tracker->setId(id);
    }
    return tracker;
}

template<class T, class Visit> void forEachObject(Archive::ConstArrayIterator objects, Visit &&visit)
{
    while (objects.next()) {
        // Objects of another class are passed over without an error.
        if (const T *object = objects.object().template as<T>())
            visit(*object);
    }
}

} // namespace

void rebuildUsageTrackers()
{
    VideoInputUsageTracker *inputs = emptiedTracker<VideoInputUsageTracker>(videoInputUsageTrackerRef);
    FixtureUsageTracker *fixtures = emptiedTracker<FixtureUsageTracker>(fixtureUsageTrackerRef);
    GroupUsageTracker *groups = emptiedTracker<GroupUsageTracker>(groupUsageTrackerRef);
    if (inputs) {
        // Edits made to inputs earlier in the same open transaction are not counted, because this
        // walk sees committed state.
        forEachObject<VideoInputState>(Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID),
                                       [&](const VideoInputState &state) { inputs->addInput(state); });
    }
    if (fixtures) {
        forEachObject<FixtureTemplate>(
            Archive::ConstArrayIterator::pending(FIXTURE_TEMPLATE_ARRAY_ID),
            [&](const FixtureTemplate &fixtureTemplate) { fixtures->addTemplate(fixtureTemplate); });
        forEachObject<BaseFixture>(Archive::ConstArrayIterator::pending(FIXTURE_ARRAY_ID),
                                   [&](const BaseFixture &fixture) { fixtures->addFixture(fixture); });
    }
    if (groups) {
        forEachObject<Preset>(Archive::ConstArrayIterator::pending(PRESET_ARRAY_ID),
                              [&](const Preset &preset) { groups->addPreset(preset); });
    }
}

std::optional<Archive::archive_exception> fillUsageTrackers()
{
    try {
        // Declared inside the try block, so a throw destroys it uncommitted before the handler
        // runs.
        Archive::EditTransaction transaction;
        rebuildUsageTrackers();
        transaction.commit();
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Error,
                   "Filling the usage trackers failed: %s (array %u, object %u); the trackers are left as they were",
                   error.what(), unsigned(error.arrayId()), unsigned(error.objectId()));
        return error;
    }
    return std::nullopt;
}
