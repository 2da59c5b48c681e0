/*
 * Streams the switch and then the frame id, with no version check, so any change of layout would
 * need one.
 */
#include "zentavo_objects/FallbackFrame.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void FallbackFrame::read(InStream &in)
{
    in >> enabled >> frame;
}

void FallbackFrame::write(OutStream &out) const
{
    out << enabled << frame;
}

std::unique_ptr<Archive::ObjectBase> FallbackFrame::clone() const
{
    return copyWithoutId(*this);
}
