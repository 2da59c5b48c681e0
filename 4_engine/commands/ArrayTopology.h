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
    int column() const { return m_column; }
    int row() const { return m_row; }
    // The position on the ring, counted clockwise from the start angle.
    int circleIndex() const;
    // Whether the current cell is wired to the cell visited before it.
    bool isJoinedToPrevious() const { return m_joined; }
    // The number of cells (columns x rows, or the ring's count).
    qint64 total() const { return m_total; }

private:
    enum class Walk : quint8 { None, Grid, Circle, RadialSpokes, RadialRings };
    // Which cells are joined to the one before: none, all but the first, all but each ring's first.
    enum class Join : quint8 { Never, AfterFirst, WithinRing };

    // The walk is a sequence of straight runs (a grid's line, a spoke, a ring, the whole circle):
    // within a run the coordinates move by a fixed step, so that a step is a few additions and no
    // division; the next run is placed afresh. Order 24 runs each ring in two: spoke 0, then from
    // the last spoke down.
    inline bool startRun();
    static Join joinOf(ArrayTopology topology);

    Walk m_walk = Walk::None;
    Join m_join = Join::Never;
    // The hot part of the state first: cells left in the current run after the current one, the
    // current cell, the steps along the run and whether a cell within the run is joined. The
    // running cell number is the number of the run's last cell less the cells left.
    qint64 m_left = 0;
    qint64 m_runEnd = -1;
    int m_column = -1;
    int m_row = -1;
    int m_columnStep = 0;
    int m_rowStep = 0;
    bool m_joined = false;
    bool m_joinedInRun = false;
    // Order 24: the second run of the current ring is still to come.
    bool m_ringTail = false;
    bool m_reverseInner = false;
    bool m_reverseOuter = false;
    // Grids of the column orders; for a circle: anticlockwise.
    bool m_columnMajor = false;
    bool m_serpentine = false;
    qint64 m_total = 0;
    // A grid's fast and slow coordinate extents (columns and rows, swapped for column orders).
    qint64 m_innerCount = 0;
    qint64 m_outerCount = 0;
    // The sizes as given: columns and rows, or spokes and positions per spoke.
    qint64 m_firstSize = 0;
    qint64 m_secondSize = 0;
    // The number of the next line, spoke or ring in walk order.
    qint64 m_line = 0;
};

inline bool ArrayTopologyIterator::next()
{
    if (m_left > 0) {
        --m_left;
        m_column += m_columnStep;
        m_row += m_rowStep;
        m_joined = m_joinedInRun;
        return true;
    }
    return startRun();
}

inline bool ArrayTopologyIterator::startRun()
{
    // Past the end the state stays as it is, so that every later call returns false too.
    const qint64 index = m_runEnd + 1;
    if (m_walk == Walk::None || index >= m_total)
        return false;
    m_joinedInRun = m_join != Join::Never;
    m_joined = m_join == Join::AfterFirst && index != 0;
    switch (m_walk) {
    case Walk::Grid: {
        // The serpentine test looks at the line number in walk order, so the first line always
        // runs the way the order names.
        const bool reverse = m_reverseInner != (m_serpentine && (m_line & 1) != 0);
        const int inner = int(reverse ? m_innerCount - 1 : 0);
        const int outer = int(m_reverseOuter ? m_outerCount - 1 - m_line : m_line);
        const int step = reverse ? -1 : 1;
        m_column = m_columnMajor ? outer : inner;
        m_row = m_columnMajor ? inner : outer;
        m_columnStep = m_columnMajor ? 0 : step;
        m_rowStep = m_columnMajor ? step : 0;
        m_left = m_innerCount - 1;
        break;
    }
    case Walk::Circle:
        m_left = m_total - 1;
        break;
    case Walk::RadialSpokes:
        m_column = int(m_line);
        m_row = int(m_reverseOuter ? m_secondSize - 1 : 0);
        m_columnStep = 0;
        m_rowStep = m_reverseOuter ? -1 : 1;
        m_left = m_secondSize - 1;
        break;
    case Walk::RadialRings:
        // Ring by ring from the outermost; each ring starts at spoke 0, and 24 goes on with the
        // last spoke and down.
        m_rowStep = 0;
        if (m_ringTail) {
            m_ringTail = false;
            m_column = int(m_firstSize - 1);
            m_columnStep = -1;
            m_left = m_firstSize - 2;
            m_joined = true;
            m_runEnd = index + m_left;
            return true;
        }
        m_column = 0;
        m_row = int(m_line);
        m_columnStep = 1;
        m_ringTail = m_reverseInner && m_firstSize > 1;
        m_left = m_ringTail ? 0 : m_firstSize - 1;
        break;
    case Walk::None:
        return false;
    }
    m_runEnd = index + m_left;
    ++m_line;
    return true;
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
