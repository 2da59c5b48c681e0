#pragma once
// The value-type counterpart of StandInObject: a registered value record (held inside objects,
// streamed inline in a type block) whose own implementation is not built yet. It has its code and
// its default members; read and write throw UnsupportedStreamError. A record that extends another
// one names it as Base and reports its own code.

#include "zentavo_objects/UnsupportedStreamError.h"

#include <cstdint>

class InStream;
class OutStream;

struct StandInValueRoot
{ };

template<class Derived, uint32_t Code, class Base = StandInValueRoot> struct StandInValue : Base
{
    static constexpr uint32_t staticTypeId() { return Code; }
    uint32_t typeId() const { return Code; }

    void read(InStream &)
    {
        throw UnsupportedStreamError(Derived::className, Code, UnsupportedStreamError::Direction::Read);
    }
    void write(OutStream &) const
    {
        throw UnsupportedStreamError(Derived::className, Code, UnsupportedStreamError::Direction::Write);
    }
};
