#pragma once
// The identifier of one panel parameter: a parameter number and an instance of it (a module,
// sensor, fan, port, colour channel or register page). Ordered by id, then instance (both
// unsigned); the key of every map of parameter definitions, raw values and names. The default
// (0xFFFF, 0) names no parameter. Nested in other values it travels inside a type block of its
// code (132) holding the two numbers. Travels in QVariants as the meta type "PID" (registered by
// ZentavoObjects::registerTypes).

#include <QMetaType>
#include <QtGlobal>

#include <cstdint>
#include <tuple>

class InStream;
class OutStream;

struct PID
{
    static constexpr uint32_t staticTypeId() { return 132; }
    uint32_t typeId() const { return staticTypeId(); }

    constexpr PID() = default;
    constexpr explicit PID(quint16 id) : id(id) { }
    constexpr PID(quint16 id, quint16 instance) : id(id), instance(instance) { }

    quint16 id = 0xFFFF;
    quint16 instance = 0;

    constexpr bool operator==(const PID &other) const { return id == other.id && instance == other.instance; }
    constexpr bool operator!=(const PID &other) const { return !(*this == other); }
    constexpr bool operator<(const PID &other) const
    {
        return std::tie(id, instance) < std::tie(other.id, other.instance);
    }
};
Q_DECLARE_METATYPE(PID)

// The body of the block: uint16 id, uint16 instance.
InStream &operator>>(InStream &in, PID &pid);
OutStream &operator<<(OutStream &out, const PID &pid);
