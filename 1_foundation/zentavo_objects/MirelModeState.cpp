/*
 * Streams the two run-time flags of the adjustment as bare values, in a fixed order that read and
 * write must share.
 */
#include "zentavo_objects/MirelModeState.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void MirelModeState::read(InStream &in)
{
    in >> modeActive >> imageActive;
}

void MirelModeState::write(OutStream &out) const
{
    out << modeActive << imageActive;
}

std::unique_ptr<Archive::ObjectBase> MirelModeState::clone() const
{
    return copyWithoutId(*this);
}
