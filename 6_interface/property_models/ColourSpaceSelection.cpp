/*
 * Turns selections and well-known references into the objects and keys that the colour-space
 * models work with. Apart from pendingObject, the lookups read through committedObject, and each
 * result is checked by class before it is used. Raw pointers point into the object a handle holds,
 * so a caller must keep the handle for as long as it uses the pointer.
 */
#include "property_models/ColourSpaceSelection.h"

#include "property_models/CommittedObject.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FuzzyEqual.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

namespace ColourSpaceSelection {

const Bitvector &selectedIds(ZentavoSelectionManager *manager, quint32 typeId)
{
    // Static, because the function returns a reference and the empty selection must outlive the
    // call.
    static const Bitvector none;
    ZentavoSelectionManager *used = manager ? manager : ZentavoSelectionManager::instance();
    return used ? used->selection(typeId) : none;
}

std::set<VideoInputKey> inputKeys(const Bitvector &selected)
{
    // The set orders by key and folds equal keys together, so the result can be shorter than the
    // selection.
    std::set<VideoInputKey> keys;
    for (const quint32 id : selected) {
        const Archive::ConstObjectPtr holder =
            PropertyModels::committedObject(Archive::ObjectRef(Archive::CURRENT_DATABASE, VIDEO_INPUT_ARRAY_ID, id));
        if (const auto *state = holder.as<VideoInputState>())
            keys.insert(state->key);
    }
    return keys;
}

std::vector<FixTemplateKey> templateKeys(const Bitvector &selected)
{
    std::vector<FixTemplateKey> keys;
    for (const quint32 id : selected) {
        const Archive::ConstObjectPtr holder = PropertyModels::committedObject(
            Archive::ObjectRef(Archive::CURRENT_DATABASE, FIXTURE_TEMPLATE_ARRAY_ID, id));
        if (const auto *fixtureTemplate = holder.as<FixtureTemplate>())
            keys.push_back(fixtureTemplate->key);
    }
    return keys;
}

Archive::ConstObjectPtr currentPreset()
{
    Archive::ConstObjectPtr holder = PropertyModels::committedObject(editPresetRef);
    return holder.as<Preset>() ? holder : Archive::ConstObjectPtr();
}

const SpectrelPreset *spectrelPresetOf(const Archive::ConstObjectPtr &preset)
{
    const auto *object = preset.as<Preset>();
    return object ? object->spectrelPreset.get() : nullptr;
}

// The holder serves two reads in turn, the tracker and then the state, so the slot is copied out
// before the second read replaces the tracker. Slot 2, for example, leads to object 2 of the
// video-input array. On a null result the holder may still hold an object, so go by the returned
// pointer.
const VideoInputState *firstHdmiState(Archive::ConstObjectPtr &holder)
{
    holder = PropertyModels::committedObject(videoInputUsageTrackerRef);
    const auto *tracker = holder.as<VideoInputUsageTracker>();
    const qint32 slot = tracker ? tracker->inputSlot(firstHdmiInput) : -1;
    if (slot < 0)
        return nullptr;
    holder = PropertyModels::committedObject(
        Archive::ObjectRef(Archive::CURRENT_DATABASE, VIDEO_INPUT_ARRAY_ID, Archive::ObjectId(slot)));
    return holder.as<VideoInputState>();
}

void takeReceivedPoints(Spectrel::Targets &targets, const Chromaticities &received)
{
    targets.setPoint(Spectrel::TargetColour::Red, received.red());
    targets.setPoint(Spectrel::TargetColour::Green, received.green());
    targets.setPoint(Spectrel::TargetColour::Blue, received.blue());
    targets.setPoint(Spectrel::TargetColour::White, received.white());
}

bool samePoint(const QPointF &a, const QPointF &b)
{
    return fuzzyEqual(a, b);
}

// Every archive_exception becomes an empty handle, so a caller cannot tell an absent object from
// another archive failure.
Archive::ConstObjectPtr pendingObject(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getPendingObject(ref);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

} // namespace ColourSpaceSelection
