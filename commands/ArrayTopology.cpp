/*
 * Turns a position counter into the cell a fixture array wires next. The constructors translate
 * the wiring order into direction flags and counts, and next() advances the counter and passes
 * grids and radial arrays to their own cell function, while a circle only needs the counter. The
 * counter starts one before the first cell, so next() must return true before a position or
 * isJoinedToPrevious() is read.
 */
#include "commands/ArrayTopology.h"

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

} // namespace

ArrayTopologyIterator::ArrayTopologyIterator(quint32 columns, quint32 rows, ArrayTopology topology)
    : m_topology(topology),
      m_total(qint64(columns) * rows),
      m_firstSize(columns),
      m_secondSize(rows),
      m_reverseInner(isOneOf(topology, {2, 4, 7, 8, 10, 12, 15, 16, 24})),
      m_reverseOuter(isOneOf(topology, {3, 4, 6, 8, 11, 12, 14, 16, 22})),
      m_columnMajor(isColumnMajor(topology)),
      m_serpentine(value(topology) >= 9 && value(topology) <= 16),
      m_ringOrder(isOneOf(topology, {23, 24}))
{
    // The inner count is the length of one line of the walk: for 4 columns and 3 rows a row order
    // has 3 lines of 4 cells, a column order 4 lines of 3.
    m_innerCount = m_columnMajor ? rows : columns;
    m_outerCount = m_columnMajor ? columns : rows;
}

// For a circle the column-major flag is reused to mean anticlockwise, which circleIndex() relies
// on.
ArrayTopologyIterator::ArrayTopologyIterator(quint32 count, ArrayTopology topology)
    : m_topology(topology), m_total(count), m_columnMajor(topology == ArrayTopology::CircleAnticlockwise)
{ }

bool ArrayTopologyIterator::next()
{
    const int t = value(m_topology);
    if (t > 24)
        return false;
    ++m_index;
    if (t <= 16)
        return nextGridCell();
    if (t <= 19)
        return m_index < m_total;
    return nextRadialCell();
}

bool ArrayTopologyIterator::nextGridCell()
{
    // An array with zero columns or rows ends here, before the modulo and division by the inner
    // count.
    if (m_index >= m_innerCount * m_outerCount)
        return false;
    m_innerPos = int(m_index % m_innerCount);
    m_outerPos = int(m_index / m_innerCount);
    // The serpentine test looks at the line number in walk order, so the first line always runs
    // the way the order names.
    bool reverse = m_reverseInner;
    if (m_serpentine && (m_outerPos & 1) != 0)
        reverse = !reverse;
    if (reverse)
        m_innerPos = int(m_innerCount - 1 - m_innerPos);
    if (m_reverseOuter)
        m_outerPos = int(m_outerCount - 1 - m_outerPos);
    return true;
}

bool ArrayTopologyIterator::nextRadialCell()
{
    if (m_index >= m_firstSize * m_secondSize)
        return false;
    if (m_ringOrder) {
        // Ring by ring from the outermost; each ring starts at spoke 0.
        m_outerPos = int(m_index / m_firstSize);
        m_innerPos = int(m_index % m_firstSize);
        // Spoke 0 stays first when the ring is reversed: 6 spokes run 0, 5, 4, 3, 2, 1.
        if (m_reverseInner && m_innerPos != 0)
            m_innerPos = int(m_firstSize - m_innerPos);
    } else {
        m_innerPos = int(m_index / m_secondSize);
        m_outerPos = int(m_index % m_secondSize);
        if (m_reverseOuter)
            m_outerPos = int(m_secondSize - 1 - m_outerPos);
    }
    return true;
}

int ArrayTopologyIterator::circleIndex() const
{
    // Cell 0 is the start in both directions: a count of 8 gives 0, 7, 6 and so on down to 1.
    if (m_columnMajor && m_index > 0)
        return int(m_total - m_index);
    return int(m_index);
}

bool ArrayTopologyIterator::isJoinedToPrevious() const
{
    const int t = value(m_topology);
    if (t == 0 || t == 17 || t == 20 || t > 24)
        return false;
    // A ring order starts a new chain at spoke 0 of each ring, so rings are not wired to each
    // other.
    if (t == 23 || t == 24)
        return m_innerPos != 0;
    return m_index != 0;
}
