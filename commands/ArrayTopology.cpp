#include "commands/ArrayTopology.h"

ArrayTopologyIterator::ArrayTopologyIterator(quint32 firstCount, quint32 secondCount, ArrayTopology topology)
    : m_topology(topology), m_circle(false), m_total(quint64(firstCount) * secondCount), m_columns(firstCount)
{ }

ArrayTopologyIterator::ArrayTopologyIterator(quint32 count, ArrayTopology topology)
    : m_topology(topology), m_circle(true), m_total(count), m_columns(count)
{ }

bool ArrayTopologyIterator::next()
{
    if (m_index + 1 >= m_total)
        return false;
    ++m_index;
    if (m_circle)
        return true;
    if (quint8(m_topology) >= quint8(ArrayTopology::NoRadialTopology)) {
        // Spoke by spoke, each from the outer end (row 0) inwards.
        const quint64 perSpoke = m_total / m_columns;
        m_column = quint32(m_index / perSpoke);
        m_row = quint32(m_index % perSpoke);
    } else {
        m_column = quint32(m_index % m_columns);
        m_row = quint32(m_index / m_columns);
    }
    return true;
}

quint32 ArrayTopologyIterator::circleIndex() const
{
    if (m_topology == ArrayTopology::CircleAnticlockwise && m_index > 0)
        return quint32(m_total - m_index);
    return quint32(m_index);
}

bool ArrayTopologyIterator::isJoinedToPrevious() const
{
    if (m_index == 0 || m_index == quint64(-1))
        return false;
    return m_topology != ArrayTopology::NoTopology && m_topology != ArrayTopology::NoCircleTopology &&
        m_topology != ArrayTopology::NoRadialTopology;
}
