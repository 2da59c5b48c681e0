/*
 * Stores one progress value per panel slot and streams the whole list as a counted vector, whose
 * stored count decides the size after a read.
 */
#include "zentavo_objects/PanelProgress.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <stdexcept>
#include <string>

// The parentheses matter: braces would make a vector of two elements, 2048 and 0xFFFF.
PanelProgress::PanelProgress() : values(PanelSlots, Idle) { }

void PanelProgress::read(InStream &in)
{
    readBaseBlock(in);
    // Values are gathered here first, so a read that throws part of the way leaves the previous
    // progress untouched.
    std::vector<quint16> stored;
    Archive::readCountedBlock(
        in, Archive::TypeCode::Vector, Archive::minimumBytes<quint16>(),
        [&] {
            quint16 value = 0;
            in >> value;
            stored.push_back(value);
        },
        [](uint32_t count) {
            // Every writer stores one value per panel slot; a larger count is a damaged stream.
            if (count > PanelSlots)
                throw std::runtime_error("PanelProgress: " + std::to_string(count) + " values exceed the " +
                                         std::to_string(PanelSlots) + " panel slots");
        });
    values = std::move(stored);
}

void PanelProgress::write(OutStream &out) const
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Vector, values, [&](quint16 value) { out << value; });
}

std::unique_ptr<Archive::ObjectBase> PanelProgress::clone() const
{
    return copyWithoutId(*this);
}
