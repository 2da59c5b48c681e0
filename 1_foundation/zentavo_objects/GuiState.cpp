/*
 * Streams the zoom level followed by the view centre, an order both directions must share, and
 * clones through copyWithoutId.
 */
#include "zentavo_objects/GuiState.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void GuiState::read(InStream &in)
{
    in >> zoomLevel >> viewCentre;
}

void GuiState::write(OutStream &out) const
{
    out << zoomLevel << viewCentre;
}

std::unique_ptr<Archive::ObjectBase> GuiState::clone() const
{
    return copyWithoutId(*this);
}
