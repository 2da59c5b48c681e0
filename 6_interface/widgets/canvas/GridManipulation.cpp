/*
 * Sorts fixtures into lattices of equal cells, joins those in neighbouring cells into grids, and
 * works out where they go when the cell size changes. A GridSet constructor feeds fixtures one at
 * a time through templateCellSize, latticePlacement and addFixture, which fill m_lattices;
 * relayout then reads that map without changing it. Within a lattice, the cells of one connected
 * group point to the same shared Grid, and linkNeighbour keeps that true after a join.
 * GridFixtureLayout lays the resulting positions over those of the base layout.
 */
#include "widgets/canvas/GridManipulation.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QTransform>

#include <cmath>
#include <limits>
#include <set>

namespace GridManipulation {

namespace {

// The phase's quantum: 1/65536.
constexpr double PhaseQuantum = 1.52587890625e-05;
// How far below a quantum (in quanta) a value still counts as on it.
constexpr double RoundingTolerance = 1e-6;

bool finite(double value)
{
    return std::isfinite(value);
}

} // namespace

// Compares exactly, without a tolerance, so it relies on splitCell having rounded the phases to
// whole quanta. Rotations 0 and 360 are different keys and so different lattices. A NaN would
// break the ordering std::map needs; latticePlacement lets none through.
bool LatticeKey::operator<(const LatticeKey &other) const
{
    if (phaseX != other.phaseX)
        return phaseX < other.phaseX;
    if (phaseY != other.phaseY)
        return phaseY < other.phaseY;
    if (cellWidth != other.cellWidth)
        return cellWidth < other.cellWidth;
    if (cellHeight != other.cellHeight)
        return cellHeight < other.cellHeight;
    return rotation < other.rotation;
}

std::optional<std::pair<double, qint32>> splitCell(double value, double cellSize)
{
    // A damaged template can have no pixels: no cell, rather than a NaN phase and an undefined cast.
    if (!finite(cellSize) || cellSize <= 0.0 || !finite(value))
        return std::nullopt;
    const double q = value / cellSize;
    if (!(q >= double(std::numeric_limits<qint32>::min()) && q < double(std::numeric_limits<qint32>::max()) + 1.0))
        return std::nullopt;
    // In 1/65536 of a cell: the floor, except that a value a rounding error below a quantum (a
    // rotated position mapped back, say) counts as that quantum, so one grid stays on one lattice.
    double quanta = q * 65536.0;
    // Value 149.9999999999 with cell size 50 gives about 196607.9999999, which snaps to 196608:
    // cell 3, phase 0. Without the snap it would be cell 2 with phase 65535/65536, on another
    // lattice than its neighbours.
    const double nearest = std::round(quanta);
    if (std::abs(quanta - nearest) < RoundingTolerance)
        quanta = nearest;
    const qint64 steps = qint64(std::floor(quanta));
    // Integer division truncates towards zero, so negative steps need the extra term to get the
    // floor. Steps of -1 give cell -1 and phase 65535/65536; steps of -65536 give -(131071 /
    // 65536) = -1 and phase 0.
    const qint64 cell = steps >= 0 ? steps / 65536 : -((-steps + 65535) / 65536);
    if (cell < std::numeric_limits<qint32>::min() || cell > std::numeric_limits<qint32>::max())
        return std::nullopt;
    const double phase = double(steps - cell * 65536) * PhaseQuantum;
    return std::make_pair(phase, qint32(cell));
}

std::optional<Placement> latticePlacement(const QPointF &position, double width, double height, double rotation)
{
    if (!finite(rotation))
        return std::nullopt;
    // Undoing the rotation lines the cell edges up with the axes, so x and y can be split
    // separately. A fixture at (0, 100) turned by 90 degrees maps back to (100, 0), which with a
    // width of 50 is column 2, row 0.
    const QPointF rotated = QTransform().rotate(-rotation).map(position);
    const auto x = splitCell(rotated.x(), width);
    const auto y = splitCell(rotated.y(), height);
    if (!x || !y)
        return std::nullopt;
    Placement placement;
    placement.key = {x->first, y->first, width, height, rotation};
    placement.cell = {x->second, y->second};
    return placement;
}

void Grid::merge(const Grid &other)
{
    if (other.origin < origin)
        origin = other.origin;
    for (const auto &[cell, fixture] : other.members)
        members.emplace(cell, fixture);
}

GridSet::GridSet(const Bitvector &fixtureIds)
{
    for (const quint32 id : fixtureIds) {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, id);
        if (const auto *fixture = object.as<Fixture>())
            addFixture(id, fixture->position, fixture->rotation, fixture->templateId);
    }
}

GridSet::GridSet(const CapturedFixtureLayout &layout)
{
    for (const auto &[id, entry] : layout.fixtures)
        addFixture(id, entry.position, entry.rotation, entry.templateId);
}

std::pair<double, double> GridSet::templateCellSize(quint32 templateId)
{
    const auto cached = m_templateSizes.find(templateId);
    if (cached != m_templateSizes.end())
        return cached->second;
    // An unreadable template is cached as (0, 0) too, so it is looked up once per set; splitCell
    // then refuses that size.
    std::pair<double, double> size(0.0, 0.0);
    const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId);
    if (const auto *fixtureTemplate = object.as<FixtureTemplate>())
        size = {double(fixtureTemplate->horizontalPixels), double(fixtureTemplate->verticalPixels)};
    m_templateSizes.emplace(templateId, size);
    return size;
}

void GridSet::addFixture(quint32 fixtureId, const QPointF &position, double rotation, quint32 templateId)
{
    const auto [width, height] = templateCellSize(templateId);
    if (const auto placement = latticePlacement(position, width, height, rotation))
        addFixture(fixtureId, *placement);
}

void GridSet::addFixture(quint32 fixtureId, const Placement &placement)
{
    CellMap &cells = m_lattices[placement.key];
    const Cell cell = placement.cell;
    auto grid = std::make_shared<Grid>();
    grid->origin = cell;
    grid->members.emplace(cell, fixtureId);
    // A fixture already in the cell loses it: its grid no longer holds the cell in the map.
    cells[cell] = std::move(grid);
    // Edge neighbours only, at the far ends of the index range too.
    const auto neighbour = [&cell](qint64 dx, qint64 dy, Cell &out) {
        const qint64 x = qint64(cell.x) + dx;
        const qint64 y = qint64(cell.y) + dy;
        if (x < std::numeric_limits<qint32>::min() || x > std::numeric_limits<qint32>::max() ||
            y < std::numeric_limits<qint32>::min() || y > std::numeric_limits<qint32>::max())
            return false;
        out = {qint32(x), qint32(y)};
        return true;
    };
    // A link can replace the cell's grid by the neighbour's, so linkNeighbour looks it up afresh
    // for each direction. A fixture that fills the gap between two grids thereby joins both into
    // one.
    for (const auto &[dx, dy] : {std::pair<int, int>(-1, 0), {0, -1}, {1, 0}, {0, 1}}) {
        Cell next;
        if (neighbour(dx, dy, next))
            linkNeighbour(cells, cell, next);
    }
}

void GridSet::linkNeighbour(CellMap &cells, const Cell &cell, const Cell &neighbour)
{
    const auto found = cells.find(neighbour);
    if (found == cells.end())
        return;
    std::shared_ptr<Grid> grid = cells[cell];
    std::shared_ptr<Grid> other = found->second;
    if (grid == other)
        return;
    // The grid of the cell keeps its members where both hold a cell. The larger of the two takes
    // in the smaller, so that building a large grid does not copy it over and over.
    if (grid->members.size() < other->members.size()) {
        if (grid->origin < other->origin)
            other->origin = grid->origin;
        for (const auto &[memberCell, fixture] : grid->members) {
            // Assigns rather than emplaces: the cell's own grid is the smaller one here and its
            // fixtures must win, as the other may still list the fixture that held the cell
            // before.
            other->members[memberCell] = fixture;
            cells[memberCell] = other;
        }
        return;
    }
    grid->merge(*other);
    // The absorbed cells must point to the surviving grid, or relayout would place the two halves
    // from separate origins.
    for (const auto &entry : other->members)
        cells[entry.first] = grid;
}

std::map<quint32, QPointF> GridSet::relayout(const double newSize[2]) const
{
    std::map<quint32, QPointF> result;
    const double newWidth = newSize[0];
    const double newHeight = newSize[1];
    if (!finite(newWidth) || !finite(newHeight) || newWidth <= 0.0 || newHeight <= 0.0)
        return result;
    for (const auto &[key, cells] : m_lattices) {
        const QTransform rotation = QTransform().rotate(key.rotation);
        std::set<const Grid *> grids;
        for (const auto &entry : cells)
            grids.insert(entry.second.get());
        for (const Grid *grid : grids) {
            const double ox = grid->origin.x;
            const double oy = grid->origin.y;
            for (const auto &[cell, fixture] : grid->members) {
                // The second term is the origin's old place, the first the distance from it in new
                // cells. With cell width 50, phase 0.5 and the origin in column 2, the origin
                // stays at 125; for a new width of 100, column 3 goes to 100 + 125 = 225.
                // Subtracting in doubles keeps distant columns from overflowing.
                const QPointF local((cell.x - ox) * newWidth + (ox + key.phaseX) * key.cellWidth,
                                    (cell.y - oy) * newHeight + (oy + key.phaseY) * key.cellHeight);
                result[fixture] = rotation.map(local);
            }
        }
    }
    return result;
}

std::map<quint32, QPointF> GridFixtureLayout::layoutForTemplateSize(const CapturedFixtureLayout &layout, quint32 width,
                                                                    quint32 height) const
{
    // Grid results replace the base positions by id, so a fixture that relayout leaves out, for
    // lack of a lattice or because it lost its cell, keeps its base entry.
    std::map<quint32, QPointF> positions = FixtureLayout::layoutForTemplateSize(layout, width, height);
    const double newSize[2] = {double(width), double(height)};
    for (const auto &[id, position] : GridSet(layout).relayout(newSize))
        positions[id] = position;
    return positions;
}

namespace {

GridFixtureLayout &gridLayout()
{
    // One address for the life of the process, by which uninstallGridFixtureLayout recognises its
    // own layout.
    static GridFixtureLayout layout;
    return layout;
}

} // namespace

void installGridFixtureLayout()
{
    FixtureLayout::install(&gridLayout());
}

void uninstallGridFixtureLayout()
{
    // A different layout installed in the meantime is left in place.
    if (&FixtureLayout::instance() == &gridLayout())
        FixtureLayout::install(nullptr);
}

} // namespace GridManipulation
