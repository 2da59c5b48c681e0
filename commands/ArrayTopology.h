#pragma once
// The wiring order of a fixture array and the walk over its cells, shared by everything that lays
// an array out (the array tools' previews, the array creation commands and the fixture painter's
// association layout), with the array tool's record of a drawn array.
//
// Cell coordinates: a grid's column counts from the left edge and its row from the top edge; a
// radial array's column is the spoke, counted clockwise from the start angle, and its row the
// position along the spoke from the outer end (row 0 outermost); a circle's index counts
// clockwise from the start angle. The iterator knows no geometry. A plain value, made on the stack
// for one walk.

#include <QMetaType>
#include <QPointF>
#include <QtGlobal>

// The 25 wiring orders: 0 to 16 for grids, 17 to 19 for circles, 20 to 24 for radial arrays.
// Travels in QVariants and queued signals as the meta type "ArrayTopology".
enum class ArrayTopology : quint8 {
    NoTopology = 0,
    LtrTtbRow = 1,
    RtlTtbRow = 2,
    LtrBttRow = 3,
    RtlBttRow = 4,
    TtbLtrColumn = 5,
    TtbRtlColumn = 6,
    BttLtrColumn = 7,
    BttRtlColumn = 8,
    LtrTtbSnake = 9,
    RtlTtbSnake = 10,
    LtrBttSnake = 11,
    RtlBttSnake = 12,
    TtbLtrSnake = 13,
    TtbRtlSnake = 14,
    BttLtrSnake = 15,
    BttRtlSnake = 16,
    NoCircleTopology = 17,
    CircleClockwise = 18,
    CircleAnticlockwise = 19,
    NoRadialTopology = 20,
    RadialInward = 21,
    RadialOutward = 22,
    RadialClockwise = 23,
    RadialAnticlockwise = 24,
};
Q_DECLARE_METATYPE(ArrayTopology)

class ArrayTopologyIterator
{
public:
    // A grid (columns, rows) or radial array (spokes, positions per spoke).
    ArrayTopologyIterator(quint32 columns, quint32 rows, ArrayTopology topology);
    // A circle of count cells.
    ArrayTopologyIterator(quint32 count, ArrayTopology topology);

    // Advances to the next cell; false once the cells are exhausted (and on every call after), and
    // at once for a value that is no wiring order.
    inline bool next();
    // The coordinates of the current cell, meaningful after a next() that returned true.
    int column() const { return m_columnMajor ? m_outerPos : m_innerPos; }
    int row() const { return m_columnMajor ? m_innerPos : m_outerPos; }
    // The position on the ring, counted clockwise from the start angle.
    int circleIndex() const;
    // Whether the current cell is wired to the cell visited before it.
    bool isJoinedToPrevious() const
    {
        return m_join == Join::AfterFirst ? m_index != 0 : m_join == Join::WithinRing && m_innerPos != 0;
    }
    // The number of cells (columns x rows, or the ring's count).
    qint64 total() const { return m_total; }

private:
    enum class Walk : quint8 { None, Grid, Circle, RadialSpokes, RadialRings };
    // Which cells are joined to the one before: none, all but the first, all but each ring's first.
    enum class Join : quint8 { Never, AfterFirst, WithinRing };

    // Places the first cell of the line m_slow and the step along it.
    inline void startLine();
    static Join joinOf(ArrayTopology topology);

    ArrayTopology m_topology;
    Walk m_walk = Walk::None;
    Join m_join = Join::Never;
    // A grid's fast and slow coordinate extents (columns and rows, swapped for column orders).
    qint64 m_innerCount = 0;
    qint64 m_outerCount = 0;
    qint64 m_total = 0;
    // The sizes as given: columns and rows, or spokes and positions per spoke.
    qint64 m_firstSize = 0;
    qint64 m_secondSize = 0;
    qint64 m_index = -1;
    // The walk's own counters (the fast one runs 0 .. m_fastCount - 1), kept so that a step needs
    // no division.
    qint64 m_fastCount = 0;
    qint64 m_fast = -1;
    qint64 m_slow = 0;
    int m_innerPos = -1;
    int m_outerPos = -1;
    // The step of the fast coordinate along a line, and which coordinate it is (the inner one for
    // grids and rings, the position along a spoke for spokes). Order 24 jumps from spoke 0 to the
    // last spoke after the first cell of each ring.
    int m_fastStep = 1;
    bool m_fastIsInner = true;
    bool m_ringJump = false;
    bool m_reverseInner = false;
    bool m_reverseOuter = false;
    // For a circle: anticlockwise.
    bool m_columnMajor = false;
    bool m_serpentine = false;
    bool m_ringOrder = false;
};

inline bool ArrayTopologyIterator::next()
{
    if (m_index + 1 >= m_total || m_walk == Walk::None) {
        if (m_walk != Walk::None && m_index < m_total)
            ++m_index;
        return false;
    }
    ++m_index;
    if (m_walk == Walk::Circle)
        return true;
    // Within a line only the fast coordinate moves, by one step; a new line is placed afresh.
    if (++m_fast != m_fastCount && m_index != 0) {
        if (!m_fastIsInner)
            m_outerPos += m_fastStep;
        else if (m_ringJump && m_fast == 1)
            m_innerPos = int(m_firstSize - 1);
        else
            m_innerPos += m_fastStep;
    } else {
        if (m_index != 0) {
            m_fast = 0;
            ++m_slow;
        } else {
            m_fast = 0;
        }
        startLine();
    }
    return true;
}

inline void ArrayTopologyIterator::startLine()
{
    if (m_walk == Walk::Grid) {
        // The serpentine test looks at the line number in walk order, so the first line always
        // runs the way the order names.
        const bool reverse = m_reverseInner != (m_serpentine && (m_slow & 1) != 0);
        m_innerPos = int(reverse ? m_innerCount - 1 : 0);
        m_fastStep = reverse ? -1 : 1;
        m_outerPos = int(m_reverseOuter ? m_outerCount - 1 - m_slow : m_slow);
    } else if (m_walk == Walk::RadialRings) {
        // Ring by ring from the outermost; each ring starts at spoke 0 (24 then goes on with the
        // last spoke and down).
        m_outerPos = int(m_slow);
        m_innerPos = 0;
        m_fastStep = m_reverseInner ? -1 : 1;
    } else {
        // Spoke by spoke.
        m_innerPos = int(m_slow);
        m_outerPos = int(m_reverseOuter ? m_secondSize - 1 : 0);
        m_fastStep = m_reverseOuter ? -1 : 1;
    }
}

// The array tool's record of a drawn array, handed to the array creation commands whole.
struct FixtureArrayProperties
{
    // Grid: columns and rows; circle: the count; radial: spokes and fixtures per spoke.
    quint32 firstCount = 0;
    quint32 secondCount = 0;
    double horizontalSpacing = 0.0;
    double verticalSpacing = 0.0;
    // Degrees added to every fixture.
    double fixtureRotation = 0.0;
    // Grid: the rotation of the whole grid; circle and radial: the start angle (degrees).
    double arrayRotation = 0.0;
    // Grid: the top-left origin; circle and radial: the centre.
    QPointF position;
    double radius = 0.0;
    bool createGroup = false;
};
