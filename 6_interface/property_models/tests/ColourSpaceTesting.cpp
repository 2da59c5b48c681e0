/*
 * Builds the project that the colour-space layer tests run on and gives them short helpers to
 * select and edit in it. makeProject stores objects at the ids of the well-known references, and
 * the edit helpers find them again through those references. Edits of the preset's targets go
 * through editSpectrel, which commits them so that followers hear of them; selections go through
 * the fixture's own selection manager and replace what was selected.
 */
#include "property_models/tests/ColourSpaceTesting.h"

#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/OutputColorimetry.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

namespace property_model_test {

std::unique_ptr<object_test::ProjectTestDatabase> ColourSpaceTest::makeProject()
{
    auto project = std::make_unique<object_test::ProjectTestDatabase>(std::vector<Archive::ArrayDefinition>{
        {FIXTURE_TEMPLATE_STATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template_state"), 128}});
    auto preset = std::make_unique<Preset>();
    auto spectrel = std::make_unique<SpectrelPreset>();
    preset->setSpectrelPreset(spectrel);
    project->add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);

    auto inputTracker = std::make_unique<VideoInputUsageTracker>();
    // Slot order is not key order: SDI 1 is in slot 1 but sorts before HDMI 1 in slot 0, so a test
    // can tell the two orders apart.
    const std::pair<Archive::ObjectId, VideoInputKey> inputs[] = {
        {firstHdmiSlot, firstHdmi}, {firstSdiSlot, firstSdi}, {secondHdmiSlot, secondHdmi}};
    for (const auto &[slot, key] : inputs) {
        auto state = std::make_unique<VideoInputState>();
        state->key = key;
        project->add(VIDEO_INPUT_ARRAY_ID, std::move(state), slot);
        inputTracker->addInput(slot, key);
    }
    project->add(USAGE_TRACKER_ARRAY_ID, std::move(inputTracker), videoInputUsageTrackerRef.objectId);

    auto fixtureTracker = std::make_unique<FixtureUsageTracker>();
    Archive::ObjectId id = 0;
    for (const FixTemplateKey &key : {firstPanel, secondPanel, unusedPanel}) {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->key = key;
        project->add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate), id);
        // The unused type gets a template only, so selecting id 2 finds a template without state,
        // colorimetry or tracker entry.
        if (key != unusedPanel) {
            auto state = std::make_unique<FixtureTemplateState>(key);
            // setTemplateIndex is given nothing but the state, so key and id must be set before
            // it, and it must run before the state is moved into the project.
            state->setId(id);
            fixtureTracker->setTemplateIndex(*state);
            project->add(FIXTURE_TEMPLATE_STATE_ARRAY_ID, std::move(state), id);
            project->add(OUTPUT_COLORIMETRY_ARRAY_ID, std::make_unique<OutputColorimetry>(), id);
        }
        ++id;
    }
    project->add(USAGE_TRACKER_ARRAY_ID, std::move(fixtureTracker), fixtureUsageTrackerRef.objectId);

    project->add(MISC_STATE_ARRAY_ID, std::make_unique<SpectrelState>(), spectrelStateRef.objectId);
    project->add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
    project->add(MISC_STATE_ARRAY_ID, std::make_unique<StackingMemberState>(), stackingMemberStateRef.objectId);
    project->add(MISC_ARRAY_ID, std::make_unique<StackingProperties>(), stackingPropertiesRef.objectId);
    return project;
}

void ColourSpaceTest::selectInputs(std::initializer_list<Archive::ObjectId> inputSlots)
{
    // Ids must be below 32, the size of the bit vector. Clear together with Select replaces the
    // old selection, so an empty list deselects.
    Bitvector bits(32);
    for (Archive::ObjectId slot : inputSlots)
        bits.set(slot);
    selection.selectVideoInputs(bits, SelectionManager::Clear | SelectionManager::Select);
}

void ColourSpaceTest::selectTemplates(std::initializer_list<Archive::ObjectId> ids)
{
    Bitvector bits(32);
    for (Archive::ObjectId id : ids)
        bits.set(id);
    selection.selectFixtureTemplates(bits, SelectionManager::Clear | SelectionManager::Select);
}

void ColourSpaceTest::editSpectrel(const std::function<void(SpectrelPreset &)> &change)
{
    // The reference handed to change is for use inside the callback only. The preset must already
    // hold a Spectrel part, which makeProject sees to.
    command_test::commitEdit([&] { change(*Archive::editObject(editPresetRef).as<Preset>()->spectrelPreset); });
}

const SpectrelPreset &ColourSpaceTest::committedSpectrel()
{
    // Holding the object in a static keeps the returned reference valid until the next call, which
    // fetches the preset anew.
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(editPresetRef);
    return *held.as<Preset>()->spectrelPreset;
}

void ColourSpaceTest::setInput(const VideoInputKey &key, const Spectrel::InputTargets &targets)
{
    editSpectrel([&](SpectrelPreset &spectrel) { spectrel.setInput(key, targets); });
}

void ColourSpaceTest::setOutput(const FixTemplateKey &key, const Spectrel::OutputTargets &targets)
{
    editSpectrel([&](SpectrelPreset &spectrel) { spectrel.setOutput(key, targets); });
}

Spectrel::InputTargets inputTargets(Spectrel::RgbTargets gamut, bool overridesTargets)
{
    Spectrel::InputTargets targets;
    targets.setGamut(gamut);
    targets.overridesTargets = overridesTargets;
    return targets;
}

Spectrel::OutputTargets outputTargets(Spectrel::RgbTargets gamut, quint8 fraction)
{
    Spectrel::OutputTargets targets;
    targets.setGamut(gamut);
    targets.lumaOnlyFraction = fraction;
    return targets;
}

} // namespace property_model_test
