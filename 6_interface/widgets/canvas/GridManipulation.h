#pragma once
// The re-layout of fixture grids when fixtures change to a template of another size. Among a set
// of fixtures, the ones that sit on a common lattice (same rotation, same cell size - the
// template's pixel counts - and the same offset within the cell, to 1/65536) and touch edge to
// edge form a grid; for a new cell size every member of a grid is placed whole new cells away from
// the grid's first cell (smallest x, then smallest y), which keeps its place, so touching panels
// stay touching. A fixture alone forms a grid of its own and keeps its position.
//
// A fixture whose template cannot be read or has no pixels, or whose position or rotation is not a
// finite number that fits a cell index, belongs to no lattice: it stays where it is.
//
// GridFixtureLayout is the layout that the fixture type change uses (FixtureLayout.h) once it is
// installed. Positions in canvas pixels, angles in degrees as QTransform::rotate. No state kept
// between calls. Main thread (it reads the committed project).

#include "commands/FixtureLayout.h"
#include "os/util/Bitvector.h"

#include <QPointF>
#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace GridManipulation {

struct LatticeKey
{
    double phaseX = 0.0;
    double phaseY = 0.0;
    double cellWidth = 0.0;
    double cellHeight = 0.0;
    double rotation = 0.0;

    bool operator<(const LatticeKey &other) const;
};

struct Cell
{
    qint32 x = 0;
    qint32 y = 0;

    bool operator<(const Cell &other) const { return x != other.x ? x < other.x : y < other.y; }
    bool operator==(const Cell &other) const { return x == other.x && y == other.y; }
};

struct Placement
{
    LatticeKey key;
    Cell cell;
};

// The phase (the fraction of value / cellSize, floored, truncated to 1/65536; within a millionth
// of a quantum below one counts as on it) and the cell index (the floor). Empty when the cell size
// is not a positive finite number, the value is not finite or the index does not fit 32 bits.
std::optional<std::pair<double, qint32>> splitCell(double value, double cellSize);
// The lattice and cell of a position, seen in the frame rotated back by the rotation; empty when
// either coordinate cannot be split (splitCell) or the rotation is not finite.
std::optional<Placement> latticePlacement(const QPointF &position, double width, double height, double rotation);

// One connected set of cells of one lattice.
struct Grid
{
    Cell origin;
    std::map<Cell, quint32> members;

    // The smaller origin; the other's members whose cells are new here.
    void merge(const Grid &other);
};

class GridSet
{
public:
    // The live fixtures among the ids, in ascending id order.
    explicit GridSet(const Bitvector &fixtureIds);
    // The captured fixtures, in ascending id order, with their templates read from the project.
    explicit GridSet(const CapturedFixtureLayout &layout);

    // Fixture id -> position on the lattices of the new cell size (width, height). A fixture that
    // lost its cell to a later one with the same cell is missing. Nothing for a size that is not
    // positive and finite.
    std::map<quint32, QPointF> relayout(const double newSize[2]) const;

    // The pixel counts of a template, cached; (0, 0) when it cannot be read.
    std::pair<double, double> templateCellSize(quint32 templateId);
    // Puts the fixture into the cell of the placement's lattice and joins it to the grids of its
    // four edge neighbours.
    void addFixture(quint32 fixtureId, const Placement &placement);

private:
    using CellMap = std::map<Cell, std::shared_ptr<Grid>>;

    void addFixture(quint32 fixtureId, const QPointF &position, double rotation, quint32 templateId);
    static void linkNeighbour(CellMap &cells, const Cell &cell, const Cell &neighbour);

    std::map<LatticeKey, CellMap> m_lattices;
    std::map<quint32, std::pair<double, double>> m_templateSizes;
};

// The fixture type change's layout: the captured fixtures re-laid by grid; a fixture outside every
// lattice, and every fixture for a new size without pixels, keeps its position.
class GridFixtureLayout : public FixtureLayout
{
public:
    std::map<quint32, QPointF> layoutForTemplateSize(const CapturedFixtureLayout &layout, quint32 width,
                                                     quint32 height) const override;
};

// The process's grid layout, installed for the fixture type change while the interface lives.
void installGridFixtureLayout();
void uninstallGridFixtureLayout();

} // namespace GridManipulation
