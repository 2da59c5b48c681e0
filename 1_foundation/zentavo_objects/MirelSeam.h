#pragma once
// One seam segment of a fixture in the seam adjustment: its place in the module grid (the line
// and the module along it), its project-wide item id, and its flags. A plain value; its holder
// frames it in a block of its code (146).

#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct MirelSeam
{
    static constexpr uint32_t staticTypeId() { return 146; }
    uint32_t typeId() const { return staticTypeId(); }

    qint32 x = 0;
    qint32 y = 0;
    qint32 id = -1;
    bool selected = false;
    bool highlighted = false;
    bool vertical = false;
    bool visible = true;
    bool enabled = true;
    // On the border of the fixture rather than between two of its modules.
    bool panelEdge = false;
};

InStream &operator>>(InStream &in, MirelSeam &seam);
OutStream &operator<<(OutStream &out, const MirelSeam &seam);
