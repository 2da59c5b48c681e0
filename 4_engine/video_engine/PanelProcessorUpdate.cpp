// The panel processor's engine tick, its per-tick colorimetry update and the full rebuild.

#include "video_engine/PanelProcessor.h"

#include "video_engine/PanelProcessorObjects.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/FuzzyEqual.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/OutputColorimetry.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/PqLuminanceSettings.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"

#include "archive/EditTransaction.h"
#include "archive/ObjectIterator.h"

using namespace panel_processor;

namespace {

// Keeps the stored output colorimetry, the colour table and the fixture parameters in line with
// the project. Each tick sends waiting parameter writes when their interval has passed, does the
// periodic work, and then compares each template's committed colorimetry with what the preset and
// video input call for. Differences are edited in a single transaction, which must be committed
// before the luminance range is read back, the colour table rebuilt and brightness limits queued.
// The rebuild sets up the same state from scratch: it copies the edit preset, prepares the
// outputs, writes the fixtures, and then applies video settings, ports and the still.
Chromaticities spectrelTarget(const SpectrelState &state)
{
    Chromaticities target;
    target.setRed(state.primaryOrDefault(Spectrel::TargetColour::Red));
    target.setGreen(state.primaryOrDefault(Spectrel::TargetColour::Green));
    target.setBlue(state.primaryOrDefault(Spectrel::TargetColour::Blue));
    target.setWhitePoint(state.primaryOrDefault(Spectrel::TargetColour::White));
    return target;
}

} // namespace

void PanelProcessor::tick(qint64 nowMs, const Preset &preset)
{
    bool anyPending;
    {
        // The lock covers only the look at the queue and is released before doPendingParamWrites
        // is called.
        std::lock_guard<std::mutex> lock(writeMutex);
        anyPending = !pending.empty();
    }
    // The comparison is strict: with a last flush at 1000 and an interval of 50, a tick at 1050
    // still waits and one at 1051 writes. Until then the queue is left as it is.
    if (anyPending && lastFlushMs + parameterWriteInterval() < nowMs) {
        lastFlushMs = nowMs;
        doPendingParamWrites();
    }
    if (lastPeriodicMs + PeriodicIntervalMs < nowMs) {
        // Restarts from the current time rather than adding the interval, so a long gap between
        // ticks leads to one periodic update and not a burst of them.
        lastPeriodicMs = nowMs;
        periodicUpdate();
    }
    update(preset);
    if (const auto timing = committedObject<VideoTimingState>(videoTimingStateRef)) {
        if (timing->outputFrameRate != referenceFrameRate) {
            // Stored before the handlers run, so they see the new rate and the next tick finds no
            // difference.
            referenceFrameRate = timing->outputFrameRate;
            onReferenceRateChange();
            updateQuent(false);
        }
    }
}

// Works out the wanted values once, then checks them against each template. On a tick where
// nothing differs it returns without rebuilding the colour table or queueing writes.
void PanelProcessor::update(const Preset &preset)
{
    const auto inputs = committedObject<VideoInputUsageTracker>(videoInputUsageTrackerRef);
    // A missing tracker or an input without a slot gives -1, which must not reach the cast below.
    // The input is then null, and the HDR status falls back to its default.
    const qint32 slot = inputs ? inputs->inputSlot(preset.videoInput) : -1;
    const auto input = slot >= 0 ? committedObject<VideoInputState>(VIDEO_INPUT_ARRAY_ID, quint32(slot)) : nullptr;
    const Chromaticities inputSpace = inputColourSpace(input.get());
    const HdrStatus hdr = input ? input->hdrStatus : HdrStatus();
    const PqLuminanceSettings transfer = inputTransfer(preset);
    const QPointF inputWhite = inputSpace.whitePointInside();
    const auto spectrel = committedObject<SpectrelState>(spectrelStateRef);
    const auto usage = committedObject<FixtureUsageTracker>(fixtureUsageTrackerRef);
    const bool spectrelEnabled = spectrel && spectrel->modeEnabled;
    // Holds only when SpectrelState exists, because spectrelEnabled includes that check; the
    // dereferences of spectrel further down rely on it.
    const bool spectrelPattern =
        testPatternFlag && stillImageMode && !storedFrameActive && !spectrelEditing && spectrelEnabled;

    // Nothing is edited, and no transaction opened, while every template's colorimetry is current.
    std::optional<Archive::EditTransaction> transaction;
    OutputColorimetryState *editedState = nullptr;
    std::map<FixTemplateKey, quint16> changedLuminances;
    bool anyChange = false;
    try {
        std::shared_ptr<const OutputColorimetryState> state =
            committedObject<OutputColorimetryState>(outputColorimetryStateRef);
        Archive::ObjectIterator<FixtureTemplateState> it(
            Archive::ConstArrayIterator::committed(FIXTURE_TEMPLATE_STATE_ARRAY_ID));
        while (it.next()) {
            const FixtureTemplateState &templateState = *it.object();
            // A template's colorimetry lives under the same object id as its template state.
            // Templates without one are skipped.
            const auto committed = committedObject<OutputColorimetry>(OUTPUT_COLORIMETRY_ARRAY_ID, it.id());
            if (!committed)
                continue;
            OutputColorimetry *edited = nullptr;
            // Opens the transaction on the first difference found in any template, and the object
            // on the first difference in this one. Later calls for the same template return the
            // same pointer, so always edit through this and never through current.
            const auto editable = [&]() -> OutputColorimetry * {
                if (!edited) {
                    if (!transaction)
                        transaction.emplace();
                    edited = Archive::editObject(OUTPUT_COLORIMETRY_ARRAY_ID, it.id()).as<OutputColorimetry>();
                }
                return edited;
            };
            const OutputColorimetry &current = *committed;

            if (!sameChromaticities(inputSpace, current.input()))
                editable()->setInputChromaticities(inputSpace);
            // A fuzzy comparison, so differences within its tolerance do not cause an edit.
            if (!hdr.fuzzyEquals(current.hdrStatus()))
                editable()->setHdrStatus(hdr);
            if (!(transfer == current.pqSettings()))
                editable()->setPqSettings(transfer);

            // Without a preset entry for this template key the default targets apply, so targets
            // always refers to something valid.
            const Spectrel::OutputTargets *found =
                preset.spectrelPreset ? preset.spectrelPreset->findOutput(templateState.key) : nullptr;
            const Spectrel::OutputTargets &targets = found ? *found : Spectrel::defaultOutputTargets();
            std::optional<Chromaticities> target;
            // The test pattern overrides the preset's gamut choice and forces input matching off.
            // The blend fraction further down still comes from the preset targets.
            if (spectrelPattern) {
                if (current.matchInput())
                    editable()->setMatchInput(false);
                target = spectrelTarget(*spectrel);
            } else {
                // When the output matches the input, target stays empty and the stored output
                // chromaticities are left alone.
                const bool native = targets.gamut == Spectrel::RgbTargets::MatchInput;
                if (native != current.matchInput())
                    editable()->setMatchInput(native);
                if (!native) {
                    // Achievable uses the measured state only while Spectrel is enabled; otherwise
                    // it is built from the preset's points like the remaining gamuts.
                    if (targets.gamut == Spectrel::RgbTargets::Achievable && spectrelEnabled) {
                        target = spectrelTarget(*spectrel);
                    } else {
                        Chromaticities built; // BT.2020, D65, 1000 nits
                        built.setPoints(targets);
                        target = built;
                    }
                }
            }
            if (target) {
                // Stored with the input's white inside its gamut, as the colorimetry keeps it.
                target->setWhitePoint(inputWhite);
                // Must follow the white point replacement. Comparing the raw target would find a
                // difference on each tick whenever its white differs from the input's, and the
                // object would be edited again and again.
                if (!sameChromaticities(*target, current.output()))
                    editable()->setOutputChromaticities(*target);
            }
            if (targets.lumaOnlyFraction != current.blendPercent())
                editable()->setBlendPercent(targets.lumaOnlyFraction);
            if (!sameGamutSet(templateState.gamuts, current.gamuts()))
                editable()->setGamuts(templateState.gamuts);

            if (!edited)
                continue;
            // Set before the luminance checks, so an edit rebuilds the colour table even if the
            // template has no id or its luminance stays the same.
            anyChange = true;
            const qint32 templateId =
                usage && templateState.key != FixTemplateKey() ? usage->templateObjectId(templateState.key) : -1;
            if (templateId < 0)
                continue;
            // Read from the edited object, so it reflects the settings made just above.
            const quint16 luminance = edited->achievableLuminance();
            // Once the luminance state is being edited, later templates look at the edited copy,
            // so values stored earlier in this loop are taken into account.
            const OutputColorimetryState *view = editedState ? editedState : state.get();
            const auto stored = view ? view->luminanceFor(quint32(templateId)) : std::nullopt;
            // A template with no stored luminance counts as changed. If there is no luminance
            // state at all, nothing is recorded.
            if (view && (!stored || *stored != luminance)) {
                if (!editedState)
                    editedState = Archive::editObject(outputColorimetryStateRef).as<OutputColorimetryState>();
                if (editedState) {
                    editedState->setLuminance(quint32(templateId), luminance);
                    changedLuminances[templateState.key] = luminance;
                }
            }
        }
        if (transaction) {
            transaction->commit();
            transaction.reset();
        }
    } catch (const Archive::archive_exception &) {
        // Abandoned; the next tick tries again with the same inputs.
        transaction.reset();
        return;
    }
    if (!anyChange)
        return;
    // The pointer serves only as a flag here, since its transaction has ended; the range is read
    // from the newly committed object.
    if (editedState) {
        if (const auto state = committedObject<OutputColorimetryState>(outputColorimetryStateRef)) {
            highestLuminance = state->highestFixtureLuminance();
            lowestLuminance = state->lowestFixtureLuminance();
        }
    }
    rebuildColourTable();
    queueBrightnessLimitWrites(changedLuminances);
}

// The order matters: the writer and preset copies come first, then output and template setup, then
// the fixtures, and the settings that act on them last.
void PanelProcessor::rebuild(ParameterWriter newWriter)
{
    writer = std::move(newWriter);
    lastFlushMs = 0;
    lastPeriodicMs = 0;

    const auto preset = committedObject<Preset>(editPresetRef);
    // A copy of the colour preset, or a default one, is always created because it is dereferenced
    // below. The position and Spectrel presets may be null.
    colourPreset = preset && preset->colourPreset ? std::make_unique<ColourPreset>(*preset->colourPreset)
                                                  : std::make_unique<ColourPreset>();
    positionPreset =
        preset && preset->positionPreset ? std::make_unique<PositionPreset>(*preset->positionPreset) : nullptr;
    spectrelPreset =
        preset && preset->spectrelPreset ? std::make_unique<SpectrelPreset>(*preset->spectrelPreset) : nullptr;
    activeVideoInput = preset ? preset->videoInput : VideoInputKey();

    if (const auto state = committedObject<OutputColorimetryState>(outputColorimetryStateRef)) {
        highestLuminance = state->highestFixtureLuminance();
        lowestLuminance = state->lowestFixtureLuminance();
    }
    videoInputUsage = committedObject<VideoInputUsageTracker>(videoInputUsageTrackerRef);
    const qint32 slot = videoInputUsage ? videoInputUsage->inputSlot(activeVideoInput) : -1;
    activeInputState = slot >= 0 ? committedObject<VideoInputState>(VIDEO_INPUT_ARRAY_ID, quint32(slot)) : nullptr;

    initOutputMode();
    if (const auto canvas = committedObject<CanvasProperties>(canvasPropertiesRef))
        onCanvasPropertiesChange(*canvas);
    else
        rebuildTemplateStates(); // unscaled layouts rather than none
    if (const auto project = committedObject<ProjectProperties>(projectPropertiesRef))
        blackoutFadeTime = float(project->blackoutFadeTime) / 10.0f;
    if (const auto patterns = committedObject<TestPatternProperties>(testPatternPropertiesRef))
        testPatternFlag = patterns->coloursRestricted;

    outputs.resize(OutputCount);
    updateGroupSlots();

    const auto profile = committedObject<LiveControlProfile>(liveControlProfileRef);
    liveControlEnabled = profile && profile->enabled;
    // Earlier live control values are dropped before the fixture loop, so they are gone when the
    // parameters are written.
    globalOverrides.clear();
    globalGains.reset();
    groupGains.clear();
    groupOffsets.clear();

    forEachFixtureWithLayout([this](quint32 id, FixtureOutput &record, const Fixture &fixture) {
        initFixtureOutput(id, record, fixture);
        updateFixturePosition(record, fixture);
        writeFixtureParameters(id, record, true);
    });

    startOutput(canvasSize);

    if (const auto video = committedObject<VideoProperties>(videoPropertiesRef)) {
        setOutputBitDepth(video->outputBitDepth);
        setFrameDelay(video->frameDelay);
        // A stored factor of 0 counts as one output frame.
        outputFrameCount = std::max<quint32>(1, video->frameRateMultiplicationFactor);
        setFrameRemapping(video->frameRemappingEnabled, video->frameRateMultiplicationFactor, video->frameRemapping);
        // Has to be set before the hidden markers are updated, as their inactive-period parameter
        // depends on the mode and viewer held here.
        quent = video->quentSettings;
        updateQuent(true);
        updateAllHiddenMarkers(*video);
    } else {
        setOutputBitDepth(12);
        setFrameDelay(0);
    }

    applyColourPreset(*colourPreset);

    quint32 mask = 0;
    if (const auto configured = committedObject<ConfiguredFixtures>(configuredFixturesRef)) {
        for (const auto &entry : configured->fixtures()) {
            FixtureOutput *record = outputFor(entry.first);
            // A configured entry whose output has no fixture contributes no port bit to the mask.
            if (!record || !record->hasFixture())
                continue;
            // Clamped to what qint16 holds: 40000 becomes 32767 instead of wrapping to a negative
            // port, and anything below -1 becomes -1. The port is stored before portBit is asked
            // for.
            record->port = qint16(std::clamp<qint32>(entry.second.interface.output, -1, 32767));
            record->portByte = entry.second.interface.dorskIndex;
            mask |= record->portBit();
        }
    }
    rebuildDescriptors(mask);
    applyStillImageSelection();
    // Raised last, once the outputs, descriptors and still are in place.
    initialised = true;
}
