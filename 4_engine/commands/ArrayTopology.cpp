#include "commands/ArrayTopology.h"

#include <algorithm>
#include <limits>

namespace {

int value(ArrayTopology topology)
{
    return int(topology);
}

bool isOneOf(ArrayTopology topology, std::initializer_list<int> values)
{
    for (int v : values)
        if (value(topology) == v)
            return true;
    return false;
}

bool isColumnMajor(ArrayTopology topology)
{
    return (value(topology) >= 5 && value(topology) <= 8) || (value(topology) >= 13 && value(topology) <= 16);
}

// Two 32-bit sizes multiply into 64 bits without a sign; beyond what a signed count holds the
// walk is cut there (no array that large can be laid out).
qint64 cellCount(quint32 first, quint32 second)
{
    return qint64(std::min<quint64>(quint64(first) * second, quint64(std::numeric_limits<qint64>::max())));
}

} // namespace

ArrayTopologyIterator::Join ArrayTopologyIterator::joinOf(ArrayTopology topology)
{
    const int t = value(topology);
    if (t == 0 || t == 17 || t == 20 || t > 24)
        return Join::Never;
    // Every ring of 23 and 24 is a chain of its own that starts at spoke 0; every other order is
    // one chain, also across the jump at the end of a line of the plain orders.
    return t == 23 || t == 24 ? Join::WithinRing : Join::AfterFirst;
}

ArrayTopologyIterator::ArrayTopologyIterator(quint32 columns, quint32 rows, ArrayTopology topology)
    : m_join(joinOf(topology)),
      m_reverseInner(isOneOf(topology, {2, 4, 7, 8, 10, 12, 15, 16, 24})),
      m_reverseOuter(isOneOf(topology, {3, 4, 6, 8, 11, 12, 14, 16, 22})),
      m_columnMajor(isColumnMajor(topology)),
      m_serpentine(value(topology) >= 9 && value(topology) <= 16),
      m_total(cellCount(columns, rows)),
      m_firstSize(columns),
      m_secondSize(rows)
{
    m_innerCount = m_columnMajor ? rows : columns;
    m_outerCount = m_columnMajor ? columns : rows;
    const int t = value(topology);
    if (t <= 16)
        m_walk = Walk::Grid;
    else if (t <= 19)
        // A circle order walks the cells as a ring of columns x rows.
        m_walk = Walk::Circle;
    else if (t <= 24)
        m_walk = t == 23 || t == 24 ? Walk::RadialRings : Walk::RadialSpokes;
}

ArrayTopologyIterator::ArrayTopologyIterator(quint32 count, ArrayTopology topology)
    : m_join(joinOf(topology)), m_columnMajor(topology == ArrayTopology::CircleAnticlockwise), m_total(count)
{
    const int t = value(topology);
    m_walk = t >= 17 && t <= 19 ? Walk::Circle : Walk::None;
}

int ArrayTopologyIterator::circleIndex() const
{
    const qint64 index = m_runEnd - m_left;
    if (m_columnMajor && index > 0)
        return int(m_total - index);
    return int(index);
}
