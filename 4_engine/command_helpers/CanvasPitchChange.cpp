/*
 * Rescales the stored canvas coordinates when the finest pitch of the project changes, and lets
 * one method serve for do, undo and redo. offerPitch and refitAfterRemoval choose the new pitch
 * and hand over to prepareRescale, which works out the old and the new effective pitch and has
 * rescale fill the maps. The project stays untouched until apply swaps the held values in.
 * Preparation must come before apply, because it reads the canvas and the positions as they are
 * before the change.
 */
#include "command_helpers/CanvasPitchChange.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The array as the open transaction sees it, or as committed outside one.
Archive::ConstArrayIterator currentView(Archive::ArrayId arrayId)
{
    return Archive::inTransaction() ? Archive::ConstArrayIterator::pending(arrayId)
                                    : Archive::ConstArrayIterator::committed(arrayId);
}

const std::set<double> &pitchesOf(const Archive::ConstObjectPtr &tracker)
{
    // Static, so that a missing tracker also has a set that can be returned by reference.
    static const std::set<double> none;
    const auto *usage = tracker.as<FixtureUsageTracker>();
    return usage ? usage->pitches : none;
}

} // namespace

double CanvasPitchChange::effectivePitch(const CanvasProperties &canvas)
{
    return canvas.interpolated ? canvas.pixelPitch : 1.0;
}

bool CanvasPitchChange::interpolatedAfter(const CanvasProperties &canvas) const
{
    return interpolated.value_or(canvas.interpolated);
}

void CanvasPitchChange::offerTemplatePitch(const FixtureTemplate &fixtureTemplate)
{
    if (fixtureTemplate.fixtureClass != FixtureClass::Fixture &&
        fixtureTemplate.fixtureClass != FixtureClass::Subdevice)
        return;
    offerPitch(std::min(fixtureTemplate.verticalPitch(), fixtureTemplate.horizontalPitch()));
}

void CanvasPitchChange::offerPitch(double pitch)
{
    // A template without a size has pitch 0; taking it would divide every coordinate by zero.
    if (std::isfinite(pitch) && pitch > 0.0) {
        // The set is sorted, so its first element is the finest pitch. With 2.5 and 4.0 in the
        // project, 3.0 is not taken and neither is 2.5, but 2.0 is.
        const std::set<double> &pitches = pitchesOf(Archive::getObject(fixtureUsageTrackerRef));
        if (pitches.empty() || pitch < *pitches.begin())
            pixelPitch = pitch;
    }
    // Runs even when the pitch was not taken, since a value already held in interpolated can
    // change the effective pitch by itself.
    prepareRescale();
}

void CanvasPitchChange::refitAfterRemoval()
{
    const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    if (!canvas)
        return;
    // The pending tracker is read because the removal belongs to the open transaction and is not
    // committed yet.
    const std::set<double> &pitches = pitchesOf(Archive::getPendingObject(fixtureUsageTrackerRef));
    const double target = pitches.empty() ? 1.0 : *pitches.begin();
    if (canvas->pixelPitch != target)
        pixelPitch = target;
    // If only 4.0 is left on a canvas interpolated at 2.5, pixelPitch becomes 4.0 and
    // interpolation goes off. The effective pitch then falls from 2.5 to 1, not to 4.0.
    if (pitches.size() < 2 && canvas->interpolated)
        interpolated = false;
    prepareRescale();
}

void CanvasPitchChange::prepareRescale()
{
    const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    if (!canvas)
        return;
    double oldPitch = 0.0;
    double newPitch = 0.0;
    if (canvas->interpolated) {
        oldPitch = canvas->pixelPitch;
        // Turning interpolation off leads to 1 whatever pixelPitch holds.
        newPitch = interpolatedAfter(*canvas) ? pixelPitch.value_or(oldPitch) : 1.0;
    } else if (interpolatedAfter(*canvas) && pixelPitch) {
        // Interpolation is being turned on, so the stored coordinates still count in units of
        // pitch 1.
        oldPitch = 1.0;
        newPitch = *pixelPitch;
    } else {
        return;
    }
    if (oldPitch != newPitch)
        rescale(oldPitch, newPitch);
}

void CanvasPitchChange::rescale(double oldPitch, double newPitch)
{
    // From 1 to 2.5 the factor is 2.5, and a fixture at (10, 4) gets the snapshot (25, 10).
    const double factor = newPitch / oldPitch;

    // A repeated preparation replaces the earlier snapshot. It starts again from the project's own
    // values, so nothing is scaled twice.
    fixturePositions.clear();
    for (auto fixtures = currentView(FIXTURE_ARRAY_ID); fixtures.next();) {
        if (const auto *fixture = fixtures.object().as<Fixture>())
            fixturePositions[fixtures.id()] = fixture->position * factor;
    }
    groupPlacements.clear();
    for (auto presets = currentView(PRESET_ARRAY_ID); presets.next();) {
        const auto *preset = presets.object().as<Preset>();
        if (!preset || !preset->positionPreset)
            continue;
        auto &entries = groupPlacements[presets.id()];
        for (const auto &[groupId, placement] : preset->positionPreset->placements()) {
            // The anchor scales through its absolute position.
            const QPointF offset = placement.offset * factor;
            // With offset 10, anchor 6 and factor 2 the offset becomes 20 and the anchor 16 * 2 -
            // 20 = 12.
            entries[groupId] = Placement{offset, (placement.offset + placement.anchorPos) * factor - offset};
        }
    }
}

void CanvasPitchChange::apply()
{
    const Archive::ObjectPtr editedCanvas = Archive::editObject(canvasPropertiesRef);
    if (auto *canvas = editedCanvas.as<CanvasProperties>()) {
        // Taken before the swaps below, which change what effectivePitch returns.
        const double oldPitch = effectivePitch(*canvas);
        if (pixelPitch)
            std::swap(*pixelPitch, canvas->pixelPitch);
        if (interpolated)
            std::swap(*interpolated, canvas->interpolated);
        // Both slots are filled, by the command or by an earlier apply. Swapping them brings back
        // the exact old values on undo, where scaling back could leave rounding errors.
        if (backgroundScale && backgroundPosition) {
            std::swap(*backgroundScale, canvas->backgroundScale);
        } else if (const double newPitch = effectivePitch(*canvas); newPitch != oldPitch) {
            // The first apply of a pitch change computes the new background and then swaps it in,
            // so the slots hold the old values for undo. From 1 to 2.5 a scale of 2 becomes 5.
            backgroundScale = canvas->backgroundScale * newPitch / oldPitch;
            backgroundPosition = QPointF(canvas->backgroundPosition.x() * newPitch / oldPitch,
                                         canvas->backgroundPosition.y() * newPitch / oldPitch);
            std::swap(*backgroundScale, canvas->backgroundScale);
        } else if (backgroundScale) {
            std::swap(*backgroundScale, canvas->backgroundScale);
        }
        // Shared by all the branches above, which swap only the scale.
        if (backgroundPosition)
            std::swap(*backgroundPosition, canvas->backgroundPosition);
    }
    for (auto &[fixtureId, position] : fixturePositions) {
        const Archive::ObjectPtr edited = Archive::editObject(FIXTURE_ARRAY_ID, fixtureId);
        if (auto *fixture = edited.as<Fixture>())
            std::swap(fixture->position, position);
    }
    for (auto &[presetId, entries] : groupPlacements) {
        const Archive::ObjectPtr edited = Archive::editObject(PRESET_ARRAY_ID, presetId);
        auto *preset = edited.as<Preset>();
        if (!preset || !preset->positionPreset)
            continue;
        for (auto &[groupId, placement] : entries) {
            // The setters' results go back into the map. They have to be the replaced values for a
            // second apply to restore the placement.
            placement.offset = preset->positionPreset->setGroupOffset(groupId, placement.offset);
            placement.anchorPos = preset->positionPreset->setGroupAnchorPos(groupId, placement.anchorPos);
        }
    }
}
