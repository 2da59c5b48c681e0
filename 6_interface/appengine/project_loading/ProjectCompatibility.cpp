/*
 * Tests a project against the limits of a hardware model and adapts its settings to them. check
 * reads the canvas, fixture templates, fixtures and presets and stops at the first thing the model
 * cannot run. fixUp then works through the settings objects and, apart from the test pattern, the
 * timing state and the added input states, edits an object only where a value has to change. The
 * canvas comes first there because its final size decides later whether preset areas fit. platform
 * is null by default, so the caller sets it before either call.
 */
#include "appengine/project_loading/ProjectCompatibility.h"

#include "platform_definitions/PlatformDefinition.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"

#include <QObject>

#include <cmath>

namespace {

// Raises the database's FindError for an object that did not come back as the type asked for, so
// fixUp's caller has one kind of exception to handle.
[[noreturn]] void missing(const Archive::ObjectRef &ref)
{
    throw Archive::archive_exception(Archive::FindError, Archive::currentDatabaseId(), ref.arrayId, ref.objectId);
}

// Takes the object into the open edit transaction and returns a reference that is never null:
// another type ends in missing. Since the call itself counts as a change, steps that may have
// nothing to alter test first and call it second.
template<class T> T &writable(const Archive::ObjectRef &ref)
{
    const Archive::ObjectPtr object = Archive::editObject(ref);
    T *typed = object.as<T>();
    if (!typed)
        missing(ref);
    return *typed;
}

// Reads the object as the open transaction sees it, and gives null when it is not a T. check skips
// a null canvas, while fixUp throws for one.
template<class T> std::shared_ptr<const T> pending(const Archive::ObjectRef &ref)
{
    return Archive::getPendingObject(ref).shareAs<T>();
}

// Selector values 0 and 2 (no bit other than 0x2) need the DMX live-control source: a model
// without it keeps them neither on the edit preset nor on a preset it recalls.
bool needsDmxFeature(quint32 selector)
{
    return (selector & ~quint32(0x2)) == 0;
}

bool beyondCanvas(const QRect &area, const QSize &canvas)
{
    // QRect::right() is x + width - 1, hence the >=. On a canvas 1920 wide an area at x 0 with
    // width 1920 has right() 1919 and fits; at x 1 it has 1920 and does not.
    return area.right() >= canvas.width() || area.bottom() >= canvas.height();
}

} // namespace

bool ProjectCompatibility::check(QString &message) const
{
    const quint64 features = platform->features;

    const auto canvas = pending<CanvasProperties>(canvasPropertiesRef);
    if (canvas && canvas->interpolated && !(features & PixelInterpolationFeature)) {
        message = QObject::tr("This hardware doesn't support pixel interpolation.");
        return false;
    }

    if (!(features & SubFixturesFeature)) {
        auto templates = Archive::ConstArrayIterator::committed(FIXTURE_TEMPLATE_ARRAY_ID);
        while (templates.next()) {
            const FixtureTemplate *fixtureTemplate = templates.object().as<FixtureTemplate>();
            if (fixtureTemplate &&
                (fixtureTemplate->fixtureClass == FixtureClass::RootNode ||
                 fixtureTemplate->fixtureClass == FixtureClass::Subdevice)) {
                message = QObject::tr("This hardware doesn't support sub-fixtures.");
                return false;
            }
        }
    }

    // A value of 2 skips both scans; with other values each stored rotation is put to
    // isRotationSupported.
    if (platform->rotationSupport() != 2) {
        auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID);
        while (fixtures.next()) {
            const Fixture *fixture = fixtures.object().as<Fixture>();
            if (fixture && !platform->isRotationSupported(fixture->rotation)) {
                message = QObject::tr("This hardware cannot load a project with rotated panels.");
                return false;
            }
        }
        auto presets = Archive::ConstArrayIterator::pending(PRESET_ARRAY_ID);
        while (presets.next()) {
            const Preset *preset = presets.object().as<Preset>();
            if (!preset || !preset->positionPreset)
                continue;
            for (const auto &entry : preset->positionPreset->placements()) {
                const GroupPlacement &placement = entry.second;
                if (!platform->isRotationSupported(placement.rotation)) {
                    message = QObject::tr("This hardware cannot load a project with rotated groups.");
                    return false;
                }
            }
        }
    }
    return true;
}

void ProjectCompatibility::fixUp() const
{
    const quint64 features = platform->features;

    // 1. Canvas.
    QSize canvasSize;
    {
        const auto canvas = pending<CanvasProperties>(canvasPropertiesRef);
        if (!canvas)
            missing(canvasPropertiesRef);
        const QSize resolution = canvas->capacity.resolution;
        const bool replace =
            resolution.width() < 0 || resolution.height() < 0 || !platform->isCanvasCapacityAllowed(canvas->capacity);
        const bool interpolationOff = !(features & PixelInterpolationFeature) && canvas->interpolated;
        if (replace || interpolationOff) {
            CanvasProperties &edited = writable<CanvasProperties>(canvasPropertiesRef);
            if (replace)
                edited.capacity = platform->defaultCanvasCapacity();
            if (interpolationOff)
                edited.interpolated = false;
        }
        // Read again after the edit: steps 4 and 6 must measure areas against the size the project
        // ends up with, not the one it was stored with.
        canvasSize = pending<CanvasProperties>(canvasPropertiesRef)->capacity.resolution;
    }

    // 2. Video properties; one writable copy taken at the first change.
    {
        const auto video = pending<VideoProperties>(videoPropertiesRef);
        // Step 1 may have changed the canvas, so isLowLatencyRequired below judges the adjusted
        // one.
        const auto canvas = pending<CanvasProperties>(canvasPropertiesRef);
        if (!video)
            missing(videoPropertiesRef);
        VideoProperties *edited = nullptr;
        const auto edit = [&edited]() -> VideoProperties & {
            if (!edited)
                edited = &writable<VideoProperties>(videoPropertiesRef);
            return *edited;
        };
        const quint32 maximumDelay = platform->maximumFrameDelay();
        if (video->frameDelay > maximumDelay)
            edit().frameDelay = quint8(maximumDelay);
        if (!(features & LowLatencyFeature) && video->lowLatencyEnabled)
            edit().lowLatencyEnabled = false;
        const bool required = platform->isLowLatencyRequired(*canvas);
        if (video->lowLatencyRequired != required)
            edit().lowLatencyRequired = required;
        if (!platform->isGenlockSourceSupported(video->genlockSource))
            edit().genlockSource = platform->defaultGenlockSource();
        const double rate = video->genlockFrameRate.actualRate();
        // A rate that is not a number fails both comparisons.
        if (!(rate >= platform->minimumFrameRate() && rate <= platform->maximumFrameRate())) {
            // A rate below the minimum goes to the maximum as well, not to the nearest limit.
            edit().genlockFrameRate.rate = platform->maximumFrameRate();
            edited->genlockFrameRate.fractional = false;
        }
    }

    // 3. Test pattern.
    writable<VideoModeState>(videoModeStateRef).stillImage = TestPatternType(platform->defaultTestPattern());

    // 4. Edit preset; one writable copy taken at the first change. A preset the platform fits is
    // left as stored: a copy would give it a new sequence and stamp and so rewrite the project.
    {
        const auto stored = pending<Preset>(editPresetRef);
        if (!stored)
            missing(editPresetRef);
        const Preset *current = stored.get();
        Preset *edited = nullptr;
        const auto edit = [&]() -> Preset & {
            if (!edited) {
                edited = &writable<Preset>(editPresetRef);
                // Later tests must see what was added here: the SpectrelPreset made for the first
                // input is found through current for the second and not made again.
                current = edited;
            }
            return *edited;
        };
        for (const VideoInputKey &key : platform->videoInputs()) {
            if (const VideoInputPreset *input = current->videoInputPreset(key)) {
                if (!(features & PlatformFeature::DmxLiveControl) && needsDmxFeature(input->colourSpace)) {
                    auto copy = std::make_unique<VideoInputPreset>(*input);
                    // 3 has bit 0x1 set, so needsDmxFeature gives false for it and a second fixUp
                    // leaves this input alone. Values 0 and 2 both end here; 1 stays 1.
                    copy->colourSpace = 3;
                    edit().setVideoInputPreset(copy);
                }
            } else {
                auto added = std::make_unique<VideoInputPreset>(key);
                edit().setVideoInputPreset(added);
            }
            if (!current->spectrelPreset) {
                auto targets = std::make_unique<SpectrelPreset>();
                edit().setSpectrelPreset(targets);
            }
            // findInput is asked although emplace would keep an existing entry, because edit()
            // alone would already take a copy of the preset.
            if (!current->spectrelPreset->findInput(key))
                edit().spectrelPreset->inputs.emplace(key, Spectrel::InputTargets());
            auto state = std::make_unique<VideoInputState>();
            state->key = key;
            Archive::ObjectId stateId = Archive::INVALID_OBJECT;
            Archive::addObject(VIDEO_INPUT_ARRAY_ID, stateId, Archive::ObjectPtr(std::move(state)));
        }
        if (!platform->isVideoInputSupported(current->videoInput))
            edit().setVideoInput(platform->defaultVideoInput());
        // With a 1920 x 1080 canvas, an area at x 100 with width 1900 has right() 1999 and is
        // reset to the whole canvas, which beyondCanvas then accepts.
        if (current->activeAreaPreset && beyondCanvas(current->activeAreaPreset->area, canvasSize)) {
            Preset &preset = edit();
            preset.activeAreaPreset->area = QRect(QPoint(0, 0), canvasSize);
            preset.activeAreaPreset->modeByte = 0;
        }
    }

    // 5. Timing state.
    const std::vector<VideoInputKey> genlockSources = platform->genlockSources();
    if (!keepTimingState && !genlockSources.empty()) {
        VideoTimingState &timing = writable<VideoTimingState>(videoTimingStateRef);
        for (const VideoInputKey &key : genlockSources)
            timing.setInputFrameRate(key, VideoTimingState::UnknownRate);
    }

    // 6. Availability of the recorded presets (the edit preset is never recomputed).
    {
        // Ids are gathered first and written after the loop, so that no preset is edited while the
        // iterator walks the array.
        std::vector<std::pair<Archive::ObjectId, bool>> availability;
        auto presets = Archive::ConstArrayIterator::pending(PRESET_ARRAY_ID);
        while (presets.next()) {
            const Preset *preset = presets.object().as<Preset>();
            if (!preset || presets.id() == editPresetRef.objectId)
                continue;
            bool available = true;
            // Null when the preset has no settings for the input it recalls; the DMX test then
            // does not count against it.
            const VideoInputPreset *input = preset->videoInputPreset(preset->videoInput);
            if (!(features & PlatformFeature::DmxLiveControl) && input && needsDmxFeature(input->colourSpace))
                available = false;
            if (preset->activeAreaPreset && beyondCanvas(preset->activeAreaPreset->area, canvasSize))
                available = false;
            // The internal input is accepted without asking the platform.
            if (preset->videoInput.kind != VideoInputKey::Internal &&
                !platform->isVideoInputSupported(preset->videoInput))
                available = false;
            // recorded is rewritten in both directions: a preset marked false on one model turns
            // true on a model that meets the three tests.
            if (available != preset->recorded)
                availability.emplace_back(presets.id(), available);
        }
        for (const auto &[id, available] : availability)
            writable<Preset>(Archive::ObjectRef(Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, id)).recorded = available;
    }

    // 7. Live-control profile.
    {
        // A missing profile is accepted, unlike the canvas, video properties and edit preset,
        // whose absence throws.
        const auto profile = pending<LiveControlProfile>(liveControlProfileRef);
        if (profile) {
            bool reset = false;
            switch (profile->protocol) {
            case 1:
                reset = !(features & PlatformFeature::DmxLiveControl);
                break;
            case 2:
                reset = !(features & PlatformFeature::ArtNetLiveControl);
                break;
            case 3:
                reset = !(features & PlatformFeature::SacnLiveControl);
                break;
            // Protocol 4 is reset whatever the features say; a value outside 1 to 4 is kept.
            case 4:
                reset = true;
                break;
            default:
                break;
            }
            if (reset) {
                LiveControlProfile &edited = writable<LiveControlProfile>(liveControlProfileRef);
                // Assigning a default profile overwrites the id too, so it is saved and put back;
                // the object must stay under the id that liveControlProfileRef names.
                const Archive::ObjectId id = edited.id();
                edited = LiveControlProfile();
                edited.setId(id);
            }
        }
    }
}
