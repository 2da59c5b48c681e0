#pragma once
// One module of a fixture in the module adjustment (or the whole fixture as one item): its place
// in the module grid, its project-wide item id and its flags. A plain value; its holder frames it
// in a block of its code (147).

#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct MirelModule
{
    static constexpr uint32_t staticTypeId() { return 147; }
    uint32_t typeId() const { return staticTypeId(); }

    qint32 x = 0;
    qint32 y = 0;
    qint32 id = -1;
    bool selected = false;
    bool highlighted = false;
};

InStream &operator>>(InStream &in, MirelModule &module);
OutStream &operator<<(OutStream &out, const MirelModule &module);
