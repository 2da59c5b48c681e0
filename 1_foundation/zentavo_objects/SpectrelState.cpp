/*
 * Streams the Spectrel editing state in a fixed field order and holds its two small rules: leaving
 * the mode resets the drag behaviour, and a primary falls back to BT.2020 while no achievable
 * gamut is known.
 */
#include "zentavo_objects/SpectrelState.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/StandardColourSpaces.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void SpectrelState::read(InStream &in)
{
    in >> modeEnabled >> highlightOutOfGamut >> highlightOverbright;
    showTargetOnDrag = readEnum8<ShowTargetOnDrag>(in);
    readOptionalChromaticities(in, achievableGamut);
}

void SpectrelState::write(OutStream &out) const
{
    out << modeEnabled << highlightOutOfGamut << highlightOverbright;
    writeEnum8(out, showTargetOnDrag);
    writeOptionalChromaticities(out, achievableGamut);
}

std::unique_ptr<Archive::ObjectBase> SpectrelState::clone() const
{
    return copyWithoutId(*this);
}

void SpectrelState::setModeEnabled(bool enabled)
{
    modeEnabled = enabled;
    // Turning the mode on again does not restore the earlier choice: Sticky, then disabled, then
    // enabled ends at Off.
    if (!enabled)
        showTargetOnDrag = ShowTargetOnDrag::Off;
}

QPointF SpectrelState::primaryOrDefault(Spectrel::TargetColour colour) const
{
    switch (colour) {
    case Spectrel::TargetColour::Red:
        return achievableGamut ? achievableGamut->red() : StandardPrimaries::Bt2020.red;
    case Spectrel::TargetColour::Green:
        return achievableGamut ? achievableGamut->green() : StandardPrimaries::Bt2020.green;
    case Spectrel::TargetColour::Blue:
        return achievableGamut ? achievableGamut->blue() : StandardPrimaries::Bt2020.blue;
    // White ignores the achievable gamut, so it is D65 even when one is present.
    default:
        return StandardWhites::D65;
    }
}
