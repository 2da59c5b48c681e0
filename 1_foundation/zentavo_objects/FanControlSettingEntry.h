#pragma once
// One fan control setting of a panel type. Nested in other values it travels in a type block of
// its code (283): the id as uint8 (read back into the 32-bit member), then the name. A plain
// value; any thread.

#include <QString>
#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct FanControlSettingEntry
{
    static constexpr uint32_t staticTypeId() { return 283; }
    uint32_t typeId() const { return staticTypeId(); }

    bool operator==(const FanControlSettingEntry &other) const { return id == other.id && name == other.name; }
    bool operator!=(const FanControlSettingEntry &other) const { return !(*this == other); }

    quint32 id = 0xFF;
    QString name;
};

InStream &operator>>(InStream &in, FanControlSettingEntry &entry);
OutStream &operator<<(OutStream &out, const FanControlSettingEntry &entry);
