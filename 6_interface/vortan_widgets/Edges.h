#pragma once
// The edges of an integer rectangle as flags: 1 top, 2 left, 4 bottom, 8 right (15 all four).

#include <QFlags>
#include <QMetaType>

namespace Vortan {

enum Edge {
    NoEdges = 0,
    TopEdge = 1,
    LeftEdge = 2,
    BottomEdge = 4,
    RightEdge = 8,
    AllEdges = 15,
};
Q_DECLARE_FLAGS(Edges, Edge)

} // namespace Vortan

Q_DECLARE_OPERATORS_FOR_FLAGS(Vortan::Edges)
Q_DECLARE_METATYPE(Vortan::Edges)
