#pragma once
// The identifier of one panel parameter: a parameter number and an instance of it. Ordered by id,
// then instance (both unsigned); the default (0xFFFF, 0) names no parameter. Nested in other
// values it travels inside a type block of its code (132) holding the two numbers.

#include <QtGlobal>

#include <cstdint>
#include <tuple>

class InStream;
class OutStream;

struct PID
{
    static constexpr uint32_t staticTypeId() { return 132; }
    uint32_t typeId() const { return staticTypeId(); }

    quint16 id = 0xFFFF;
    quint16 instance = 0;

    bool operator==(const PID &other) const { return id == other.id && instance == other.instance; }
    bool operator!=(const PID &other) const { return !(*this == other); }
    bool operator<(const PID &other) const { return std::tie(id, instance) < std::tie(other.id, other.instance); }
};

// The body of the block: uint16 id, uint16 instance.
InStream &operator>>(InStream &in, PID &pid);
OutStream &operator<<(OutStream &out, const PID &pid);
