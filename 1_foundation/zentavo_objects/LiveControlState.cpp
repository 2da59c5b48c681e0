/*
 * Streams two status flags without any version check; reading and writing must keep the same
 * order, or the flags would swap.
 */
#include "zentavo_objects/LiveControlState.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void LiveControlState::read(InStream &in)
{
    in >> signalPresent >> secondFlag;
}

void LiveControlState::write(OutStream &out) const
{
    out << signalPresent << secondFlag;
}

std::unique_ptr<Archive::ObjectBase> LiveControlState::clone() const
{
    return copyWithoutId(*this);
}
