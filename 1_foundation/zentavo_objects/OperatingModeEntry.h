#pragma once
// One operating mode of a panel type: its number, its names and a description. Nested in other
// values it travels in a type block of its code (267): uint8 id, QString description, then the
// names in a NameSet block, which streams up to version 385 do not hold (the entry keeps its
// default names). A plain value; any thread.

#include "zentavo_objects/NameSet.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct OperatingModeEntry
{
    static constexpr uint32_t staticTypeId() { return 267; }
    uint32_t typeId() const { return staticTypeId(); }

    // The first stream version whose entries hold their names.
    static constexpr uint16_t FirstVersionWithNames = 386;

    static NameSet defaultNames() { return NameSet(QStringLiteral("New Operating Mode")); }

    bool operator==(const OperatingModeEntry &other) const
    {
        return id == other.id && names == other.names && description == other.description;
    }
    bool operator!=(const OperatingModeEntry &other) const { return !(*this == other); }

    quint8 id = 0xFF;
    NameSet names = defaultNames();
    QString description;
};

InStream &operator>>(InStream &in, OperatingModeEntry &entry);
OutStream &operator<<(OutStream &out, const OperatingModeEntry &entry);
