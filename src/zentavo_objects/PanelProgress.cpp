/*
 * Holds one 16-bit progress value per panel slot, all Idle at first, and streams them as a counted
 * vector that may be shorter than the slot count but not longer.
 */
#include "zentavo_objects/PanelProgress.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <stdexcept>
#include <string>

PanelProgress::PanelProgress() : values(PanelSlots, Idle) { }

void PanelProgress::read(InStream &in)
{
    readBaseBlock(in);
    in.beginType(Archive::TypeCode::Vector);
    quint32 count = 0;
    in >> count;
    // Every writer stores one value per panel slot; a larger count is a damaged stream.
    if (count > PanelSlots)
        throw std::runtime_error("PanelProgress: " + std::to_string(count) + " values exceed the " +
                                 std::to_string(PanelSlots) + " panel slots");
    in.checkCount(count, sizeof(quint16));
    // Filled apart from the member and moved in after the block has ended, so a read that throws
    // in between leaves the old values intact. A shorter stream leaves values shorter too, so its
    // size need not equal PanelSlots.
    std::vector<quint16> stored(count);
    for (quint16 &value : stored)
        in >> value;
    in.endType(Archive::TypeCode::Vector);
    values = std::move(stored);
}

void PanelProgress::write(OutStream &out) const
{
    out.beginType(Archive::TypeCode::Vector, true);
    out << quint32(values.size());
    for (const quint16 value : values)
        out << value;
    out.endType(Archive::TypeCode::Vector);
}

std::unique_ptr<Archive::ObjectBase> PanelProgress::clone() const
{
    return copyWithoutId(*this);
}
