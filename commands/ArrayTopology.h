#pragma once
// The wiring order of a fixture array and the walk over its cells, as far as the array creation
// commands need them, with the array tool's record of a drawn array. The array tools own the full
// set of orders; until they land this walks the plain orders: grid rows top to bottom, each left
// to right (0 unjoined, every other grid value joined); circles clockwise (17 unjoined, 19
// anticlockwise, every other circle value joined clockwise); radial spokes clockwise, each from
// the outer end inwards (20 unjoined, every other radial value one chain).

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
    ArrayTopologyIterator(quint32 firstCount, quint32 secondCount, ArrayTopology topology);
    // A circle of count cells.
    ArrayTopologyIterator(quint32 count, ArrayTopology topology);

    // Advances to the next cell; false after the last one.
    bool next();
    quint32 column() const { return m_column; }
    quint32 row() const { return m_row; }
    // The position on the circle, counted backwards for an anticlockwise order.
    quint32 circleIndex() const;
    // Whether the current cell is wired to the previous one.
    bool isJoinedToPrevious() const;

private:
    ArrayTopology m_topology;
    bool m_circle;
    quint64 m_total;
    quint32 m_columns;
    quint64 m_index = quint64(-1);
    quint32 m_column = 0;
    quint32 m_row = 0;
};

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
