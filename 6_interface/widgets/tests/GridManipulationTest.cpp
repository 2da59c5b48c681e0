// The re-layout of fixture grids over small projects: grids recognised by lattice and edge
// contact, re-laid for a new cell size from their first cell, rotated grids along their own axes,
// the cell split with a floor, a cell taken twice, fixtures that are not live or whose template
// has no pixels, and the layout that the fixture type change uses.
#include "widgets/canvas/GridManipulation.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace grid_manipulation_test {

using namespace GridManipulation;

// Lays out small projects for a new cell size and compares the returned positions with ones worked
// out by hand. Project stores templates and fixtures in a test database and collects the fixture
// ids in a bit set, which is all that GridSet is given. A template has to be added first, since a
// fixture refers to it by id. The relayout only computes a map from fixture id to new position,
// and ids missing from that map were not laid out. Two tests also go through the layout used when
// the fixture type changes.
struct Project
{
    object_test::ProjectTestDatabase database;
    // Has to be larger than any id set in it, including the 2000 that one test sets by hand.
    Bitvector ids{2200};

    quint32 addTemplate(quint32 width, quint32 height)
    {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->setDimensions(width, height, width * 5.0, height * 5.0);
        return database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
    }
    // Rotation is in degrees. Setting the id's bit makes the fixture take part in relayout. The
    // tests rely on later calls returning higher ids.
    quint32 add(quint32 templateId, const QPointF &position, double rotation = 0.0)
    {
        auto fixture = std::make_unique<Fixture>(templateId);
        fixture->position = position;
        fixture->rotation = rotation;
        const quint32 id = database.add(FIXTURE_ARRAY_ID, std::move(fixture));
        ids.set(id);
        return id;
    }
    std::map<quint32, QPointF> relayout(double width, double height) const
    {
        // GridSet takes a plain pointer to two values, width first and then height.
        const double size[2] = {width, height};
        return GridSet(ids).relayout(size);
    }
};

// Within the 1/65536 of a cell to which a fixture's offset in its cell is cut (cells of at most
// 100 pixels here), unless told closer.
void expectNear(const QPointF &actual, const QPointF &expected, const std::string &what, double tolerance = 2e-3)
{
    // For a cell of 100 pixels the cut is 100 / 65536, about 0.0015, which stays below the default
    // tolerance of 0.002.
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
}

// A value is split into a whole cell number and a phase, so that value = (cell + phase) * size.
// Rounding down keeps the phase from 0 to below 1 for negative values too: -250 / 100 = -2.5 gives
// cell -3 and phase 0.5.
TEST(GridManipulation, CellsAreSplitWithAFloor)
{
    struct Case
    {
        double value;
        double size;
        double phase;
        qint32 cell;
    };
    // The phase is cut, not rounded: 0.999999 * 65536 = 65535.9 becomes 65535, or 0.999985. The
    // last case lies so little below two cells that it counts as exactly 2 with phase 0; otherwise
    // tiny arithmetic errors would put neighbours on different lattices.
    const Case cases[] = {
        {0, 100, 0, 0},
        {150, 100, 0.5, 1},
        {-50, 100, 0.5, -1},
        {-100, 100, 0, -1},
        {-250, 100, 0.5, -3},
        {99.9999, 100, 0.999985, 0},
        {1.0 / 3.0, 1, 21845.0 / 65536.0, 0},
        {63.999999999999, 32, 0, 2},
    };
    for (const Case &c : cases) {
        const auto split = splitCell(c.value, c.size);
        ASSERT_TRUE(split) << c.value;
        // The tolerance is finer than one step of 1/65536 (about 0.000015), so a phase that is one
        // step off fails.
        EXPECT_NEAR(split->first, c.phase, 1e-6) << c.value;
        EXPECT_EQ(split->second, c.cell) << c.value;
        // Whole multiples of 1/65536.
        EXPECT_EQ(std::fmod(split->first * 65536.0, 1.0), 0.0) << c.value;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // No split exists for a size that is zero, negative or not a number, for a value that is not
    // finite, or for a cell number beyond the range of qint32, as with 1e300.
    for (const auto &[value, size] :
         {std::pair<double, double>(10, 0), {10, -4}, {10, nan}, {nan, 10}, {infinity, 10}, {1e300, 1}, {-1e300, 1}}) {
        EXPECT_FALSE(splitCell(value, size)) << value << " by " << size;
    }
}

TEST(GridManipulation, GridsAreRecognisedByLatticeAndEdgeContact)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<QPointF, double>> fixtures; // position, rotation (template 100 x 50)
        std::vector<QPointF> expected; // for a 120 x 60 template
    };
    // Fixtures form a grid when they share rotation and phase and their cells touch along an edge.
    // Its first cell stays and the others move by whole new cells. In the case starting at 330,
    // the cells are columns 3, 2, 2 and rows 0, 0, 1. The first is the one at (230, 25), although
    // it is listed second, so the others go to 230 + 120 = 350 and 25 + 60 = 85.
    const Case cases[] = {
        {"a row", {{{0, 0}, 0}, {{100, 0}, 0}, {{200, 0}, 0}}, {{0, 0}, {120, 0}, {240, 0}}},
        {"a column", {{{0, 0}, 0}, {{0, 50}, 0}, {{0, 100}, 0}}, {{0, 0}, {0, 60}, {0, 120}}},
        {"a row with a gap", {{{0, 0}, 0}, {{200, 0}, 0}}, {{0, 0}, {200, 0}}},
        {"touching at a corner", {{{0, 0}, 0}, {{100, 50}, 0}}, {{0, 0}, {100, 50}}},
        {"other rotations", {{{0, 0}, 0}, {{100, 0}, 10}}, {{0, 0}, {100, 0}}},
        {"other offsets in the cell", {{{0, 0}, 0}, {{150, 0}, 0}}, {{0, 0}, {150, 0}}},
        {"the first cell keeps its place",
         {{{330, 25}, 0}, {{230, 25}, 0}, {{230, 75}, 0}},
         {{350, 25}, {230, 25}, {230, 85}}},
        {"an L joined through its corner cell",
         {{{0, 50}, 0}, {{100, 0}, 0}, {{0, 0}, 0}},
         {{0, 60}, {120, 0}, {0, 0}}},
        {"negative cells", {{{-100, -50}, 0}, {{0, -50}, 0}, {{-100, 0}, 0}}, {{-100, -50}, {20, -50}, {-100, 10}}},
    };
    for (const Case &c : cases) {
        Project project;
        const quint32 panel = project.addTemplate(100, 50);
        std::vector<quint32> ids;
        for (const auto &[position, rotation] : c.fixtures)
            ids.push_back(project.add(panel, position, rotation));
        const std::map<quint32, QPointF> result = project.relayout(120, 60);
        // Fixtures without a neighbour are returned as well, as grids of one cell that keep their
        // position.
        ASSERT_EQ(result.size(), ids.size()) << c.what;
        for (size_t i = 0; i < ids.size(); ++i)
            expectNear(result.at(ids[i]), c.expected[i], std::string(c.what) + " #" + std::to_string(i));
    }
}

TEST(GridManipulation, RotatedGridsKeepTheirRowsAndColumns)
{
    // 4 x 3 panels of 32 x 32 turned by 30 degrees, then a 64 x 32 type.
    for (const double angle : {30.0, 90.0, -45.0}) {
        Project project;
        const quint32 panel = project.addTemplate(32, 32);
        // Maps offsets along the grid's own columns and rows to scene offsets. At 90 degrees a
        // column step of (32, 0) becomes (0, 32).
        const QTransform turn = QTransform().rotate(angle);
        const QPointF corner(500, 300);
        std::map<quint32, std::pair<int, int>> cells;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                cells[project.add(panel, corner + turn.map(QPointF(column * 32, row * 32)), angle)] = {column, row};
        // Whatever the corner's place on the turned lattice, the first cell stays put.
        const std::map<quint32, QPointF> result = project.relayout(64, 32);
        ASSERT_EQ(result.size(), 12u) << angle;
        // The lowest id was added first and sits at column 0, row 0. The cut of the phase shifts
        // all panels of a grid alike and drops out of differences to this one, which is why those
        // are held to 1e-9.
        const QPointF first = result.at(cells.begin()->first);
        for (const auto &[id, cell] : cells) {
            const std::string what =
                std::to_string(angle) + " at " + std::to_string(cell.first) + "," + std::to_string(cell.second);
            const QPointF step = turn.map(QPointF(cell.first * 64, cell.second * 32));
            expectNear(result.at(id), corner + step, what);
            // Whole new cells from the first: the panels still touch.
            expectNear(result.at(id) - first, step, what, 1e-9);
        }
    }
}

// Here a and c share one cell beside b, while alone and shadow share another, too far off to join
// that grid. The loser of a cell gets no entry in the result, so callers must not expect every id
// in it.
TEST(GridManipulation, ACellTakenTwiceGoesToTheHigherId)
{
    Project project;
    const quint32 panel = project.addTemplate(100, 50);
    const quint32 a = project.add(panel, {0, 0});
    const quint32 b = project.add(panel, {100, 0});
    const quint32 c = project.add(panel, {0, 0});
    const quint32 alone = project.add(panel, {1000, 0});
    const quint32 shadow = project.add(panel, {1000, 0});
    const std::map<quint32, QPointF> result = project.relayout(120, 50);
    EXPECT_EQ(result.count(a), 0u);
    EXPECT_EQ(result.count(alone), 0u);
    expectNear(result.at(c), {0, 0}, "c");
    expectNear(result.at(b), {120, 0}, "b");
    expectNear(result.at(shadow), {1000, 0}, "shadow");
}

TEST(GridManipulation, OnlyLiveFixturesWithPixelsTakePart)
{
    Project project;
    const quint32 panel = project.addTemplate(100, 50);
    // A width of zero leaves no cell size to divide by.
    const quint32 empty = project.addTemplate(0, 50);
    const quint32 first = project.add(panel, {0, 0});
    const quint32 second = project.add(panel, {100, 0});
    const quint32 damaged = project.add(empty, {200, 0});
    // No template was added under 1999, so this fixture has no size.
    const quint32 unknownTemplate = project.add(1999, {300, 0});
    // 1e12 / 100 is column 1e10, beyond the range of qint32, so the position cannot be split into
    // cells.
    const quint32 farAway = project.add(panel, {1e12, 0});
    const quint32 turnedBadly = project.add(panel, {400, 0}, std::numeric_limits<double>::quiet_NaN());
    project.ids.set(2000); // no fixture
    const std::map<quint32, QPointF> result = project.relayout(120, 50);
    EXPECT_EQ(result.size(), 2u);
    expectNear(result.at(first), {0, 0}, "first");
    expectNear(result.at(second), {120, 0}, "second");

    // The type change's layout leaves the others where they are.
    CapturedFixtureLayout captured = FixtureLayout().capture(project.ids);
    const std::map<quint32, QPointF> laid = GridFixtureLayout().layoutForTemplateSize(captured, 120, 50);
    // Two fixtures from the grid and four that keep their captured position; id 2000 has no
    // fixture and so no entry.
    EXPECT_EQ(laid.size(), 6u);
    expectNear(laid.at(second), {120, 0}, "second");
    expectNear(laid.at(damaged), {200, 0}, "damaged");
    expectNear(laid.at(unknownTemplate), {300, 0}, "unknown template");
    expectNear(laid.at(farAway), {1e12, 0}, "far away");
    // Compared exactly, because the captured position is handed back without any calculation.
    EXPECT_EQ(laid.at(turnedBadly), QPointF(400, 0));
    // A new type without pixels moves nothing.
    const std::map<quint32, QPointF> none = GridFixtureLayout().layoutForTemplateSize(captured, 0, 50);
    expectNear(none.at(second), {100, 0}, "second for no pixels");

    // With no bit set the result is empty. The temporary array lives until the end of the full
    // expression, so the pointer stays valid during the call.
    EXPECT_TRUE(GridSet(Bitvector(2200)).relayout(std::array<double, 2>{120, 50}.data()).empty());
}

TEST(GridManipulation, TheTypeChangeUsesTheGridLayoutOnceInstalled)
{
    Project project;
    const quint32 panel = project.addTemplate(100, 50);
    project.add(panel, {0, 0});
    const quint32 second = project.add(panel, {100, 0});
    // The installed layout applies beyond this test until it is uninstalled. The check that
    // follows is an EXPECT, so a failure there does not skip the uninstall.
    installGridFixtureLayout();
    EXPECT_EQ(layoutForTemplateSize(captureFixtureLayout(project.ids), 150, 50).at(second), QPointF(150, 0));
    uninstallGridFixtureLayout();
    // The earlier call only computed positions: a fresh capture still finds the fixture at 100,
    // and without the grid layout it stays there.
    EXPECT_EQ(layoutForTemplateSize(captureFixtureLayout(project.ids), 150, 50).at(second), QPointF(100, 0));
}

} // namespace grid_manipulation_test
