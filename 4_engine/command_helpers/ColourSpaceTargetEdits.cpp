/*
 * Applies single colour-space edits to a Targets record, setting the mode and the value together
 * so that the two agree. Editing one coordinate of a primary first captures the point on display,
 * since switching to Custom would otherwise replace an achievable primary by an older stored
 * point. White point edits work from the stored white alone, except that a whole point may be
 * turned into a colour temperature.
 */
#include "command_helpers/ColourSpaceTargetEdits.h"

#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <algorithm>
#include <limits>

namespace {

// About 2.2e-16. Converting xy chromaticity to XYZ divides by y, so a primary's y must stay above
// zero.
constexpr double LowestPrimaryY = std::numeric_limits<double>::epsilon();

// Switches the primary to Custom and returns the point it showed before.
QPointF takePrimaryForCustom(Spectrel::TargetColour primary, Spectrel::Targets &targets)
{
    // The mode has to be read before the next line overwrites it, as it decides where the
    // displayed point comes from.
    const Spectrel::RgbTargets mode = targets.primaryMode(primary);
    targets.setPrimaryMode(primary, Spectrel::RgbTargets::Custom);
    if (mode == Spectrel::RgbTargets::Achievable) {
        const Archive::ConstObjectPtr state = Archive::getPendingObject(spectrelStateRef);
        if (const auto *spectrel = state.as<SpectrelState>())
            return spectrel->primaryOrDefault(primary);
    }
    // Serves the other modes, and also Achievable when no SpectrelState can be read.
    return targets.primary(primary);
}

} // namespace

void setTargetGamut(Spectrel::RgbTargets gamut, Spectrel::Targets &targets)
{
    targets.setGamut(gamut);
}

void setTargetPrimaryMode(Spectrel::RgbTargets mode, Spectrel::TargetColour primary, Spectrel::Targets &targets)
{
    targets.setPrimaryMode(primary, mode);
}

void setTargetPrimaryX(double x, Spectrel::TargetColour primary, Spectrel::Targets &targets)
{
    const QPointF shown = takePrimaryForCustom(primary, targets);
    targets.setPoint(primary, QPointF(x, shown.y()));
}

void setTargetPrimaryY(double y, Spectrel::TargetColour primary, Spectrel::Targets &targets)
{
    const QPointF shown = takePrimaryForCustom(primary, targets);
    // A y of 0 or below is raised to the bound, while x keeps the value shown before the edit.
    targets.setPoint(primary, QPointF(shown.x(), std::max(y, LowestPrimaryY)));
}

void setTargetPrimary(const QPointF &chromaticity, Spectrel::TargetColour primary, Spectrel::Targets &targets)
{
    // Both coordinates are supplied, so the point shown before is not needed and no project state
    // is read.
    targets.setPrimaryMode(primary, Spectrel::RgbTargets::Custom);
    targets.setPoint(primary, QPointF(chromaticity.x(), std::max(chromaticity.y(), LowestPrimaryY)));
}

void setTargetWhitePointMode(Spectrel::WhiteTargets mode, Spectrel::Targets &targets)
{
    targets.setWhitePointMode(mode);
}

void setTargetWhiteX(double x, Spectrel::Targets &targets)
{
    targets.setWhitePointMode(Spectrel::WhiteTargets::Custom);
    // The other coordinate comes from the stored white, read after the mode switch.
    targets.setPoint(Spectrel::TargetColour::White, QPointF(x, targets.white.y()));
}

void setTargetWhiteY(double y, Spectrel::Targets &targets)
{
    targets.setWhitePointMode(Spectrel::WhiteTargets::Custom);
    targets.setPoint(Spectrel::TargetColour::White, QPointF(targets.white.x(), y));
}

void setTargetWhitePoint(const QPointF &chromaticity, Spectrel::Targets &targets)
{
    // A near point keeps the mode at ColourTemperature and changes the temperature alone. When no
    // near temperature is found, control falls through to the Custom case below.
    if (targets.whiteMode == Spectrel::WhiteTargets::ColourTemperature) {
        const PlanckianTemperature near = nearPlanckianTemperature(chromaticity);
        if (near.found) {
            targets.setColourTemperature(near.temperatureK);
            return;
        }
    }
    targets.setWhitePointMode(Spectrel::WhiteTargets::Custom);
    targets.setPoint(Spectrel::TargetColour::White, chromaticity);
}

void setTargetWhiteTemperature(quint16 temperatureK, Spectrel::Targets &targets)
{
    // The mode is set here too, so this edit works from whichever white mode was active.
    targets.setWhitePointMode(Spectrel::WhiteTargets::ColourTemperature);
    targets.setColourTemperature(temperatureK);
}
