// The walk of every wiring order over small arrays: the cell sequence and which cells are joined
// to the one before, as a table, with the sizes and values at the edges.

#include "commands/ArrayTopology.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One visited cell: (column, row) for grids and radial arrays, the ring index for circles; joined
// to the previous cell.
struct Cell
{
    int first;
    int second;
    bool joined;
    bool operator==(const Cell &o) const { return first == o.first && second == o.second && joined == o.joined; }
};

void PrintTo(const Cell &c, std::ostream *os)
{
    *os << "(" << c.first << "," << c.second << (c.joined ? ",j)" : ")");
}

std::vector<Cell> walk(ArrayTopologyIterator it, bool circle)
{
    std::vector<Cell> cells;
    while (it.next())
        cells.push_back(circle ? Cell{it.circleIndex(), 0, it.isJoinedToPrevious()}
                               : Cell{it.column(), it.row(), it.isJoinedToPrevious()});
    // Past the end the walk stays ended.
    EXPECT_FALSE(it.next());
    EXPECT_FALSE(it.next());
    return cells;
}

// Cells written as "c,r" pairs separated by blanks; "*" after a pair marks it as not joined.
std::vector<Cell> cellsFrom(const std::string &text, bool circle)
{
    std::vector<Cell> cells;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        std::string token = text.substr(at, end - at);
        at = end + 1;
        if (token.empty())
            continue;
        bool joined = true;
        if (token.back() == '*') {
            joined = false;
            token.pop_back();
        }
        const size_t comma = token.find(',');
        if (circle)
            cells.push_back({std::stoi(token), 0, joined});
        else
            cells.push_back({std::stoi(token.substr(0, comma)), std::stoi(token.substr(comma + 1)), joined});
    }
    return cells;
}

struct WalkCase
{
    int topology;
    quint32 first; // columns, spokes or the ring's count
    quint32 second; // rows or positions per spoke; unused for circles
    const char *cells;
};

// A failure prints the case as its order and size, not as the row's bytes.
void PrintTo(const WalkCase &c, std::ostream *os)
{
    *os << "order " << c.topology << ", " << c.first << " x " << c.second;
}

class ArrayTopologyWalk : public ::testing::TestWithParam<WalkCase>
{ };

std::string caseName(const ::testing::TestParamInfo<WalkCase> &info)
{
    const WalkCase &c = info.param;
    return "Order" + std::to_string(c.topology) + "_" + std::to_string(c.first) + "x" + std::to_string(c.second);
}

TEST_P(ArrayTopologyWalk, VisitsTheCellsInOrderWithTheirJoins)
{
    const WalkCase &c = GetParam();
    const auto topology = ArrayTopology(c.topology);
    const bool circle = c.topology >= 17 && c.topology <= 19;
    const ArrayTopologyIterator it =
        circle ? ArrayTopologyIterator(c.first, topology) : ArrayTopologyIterator(c.first, c.second, topology);
    EXPECT_EQ(walk(it, circle), cellsFrom(c.cells, circle)) << "topology " << c.topology;
}

// Grids of 3 columns x 2 rows; the first cell is never joined, so it carries no mark of its own
// except in the unjoined orders.
INSTANTIATE_TEST_SUITE_P(
    EveryOrder, ArrayTopologyWalk,
    ::testing::Values(WalkCase{0, 3, 2, "0,0* 1,0* 2,0* 0,1* 1,1* 2,1*"}, WalkCase{1, 3, 2, "0,0* 1,0 2,0 0,1 1,1 2,1"},
                      WalkCase{2, 3, 2, "2,0* 1,0 0,0 2,1 1,1 0,1"}, WalkCase{3, 3, 2, "0,1* 1,1 2,1 0,0 1,0 2,0"},
                      WalkCase{4, 3, 2, "2,1* 1,1 0,1 2,0 1,0 0,0"}, WalkCase{5, 3, 2, "0,0* 0,1 1,0 1,1 2,0 2,1"},
                      WalkCase{6, 3, 2, "2,0* 2,1 1,0 1,1 0,0 0,1"}, WalkCase{7, 3, 2, "0,1* 0,0 1,1 1,0 2,1 2,0"},
                      WalkCase{8, 3, 2, "2,1* 2,0 1,1 1,0 0,1 0,0"}, WalkCase{9, 3, 2, "0,0* 1,0 2,0 2,1 1,1 0,1"},
                      WalkCase{10, 3, 2, "2,0* 1,0 0,0 0,1 1,1 2,1"}, WalkCase{11, 3, 2, "0,1* 1,1 2,1 2,0 1,0 0,0"},
                      WalkCase{12, 3, 2, "2,1* 1,1 0,1 0,0 1,0 2,0"}, WalkCase{13, 3, 2, "0,0* 0,1 1,1 1,0 2,0 2,1"},
                      WalkCase{14, 3, 2, "2,0* 2,1 1,1 1,0 0,0 0,1"}, WalkCase{15, 3, 2, "0,1* 0,0 1,0 1,1 2,1 2,0"},
                      WalkCase{16, 3, 2, "2,1* 2,0 1,0 1,1 0,1 0,0"},
                      // Circles of 4.
                      WalkCase{17, 4, 0, "0* 1* 2* 3*"}, WalkCase{18, 4, 0, "0* 1 2 3"}, WalkCase{19, 4, 0, "0* 3 2 1"},
                      // Radial arrays of 3 spokes x 2 positions, as (spoke, row).
                      WalkCase{20, 3, 2, "0,0* 0,1* 1,0* 1,1* 2,0* 2,1*"},
                      WalkCase{21, 3, 2, "0,0* 0,1 1,0 1,1 2,0 2,1"}, WalkCase{22, 3, 2, "0,1* 0,0 1,1 1,0 2,1 2,0"},
                      WalkCase{23, 3, 2, "0,0* 1,0 2,0 0,1* 1,1 2,1"}, WalkCase{24, 3, 2, "0,0* 2,0 1,0 0,1* 2,1 1,1"}),
    caseName);

// Empty arrays, single lines, seven spokes and values that are no wiring order.
INSTANTIATE_TEST_SUITE_P(Edges, ArrayTopologyWalk,
                         ::testing::Values(WalkCase{1, 0, 5, ""}, WalkCase{1, 5, 0, ""}, WalkCase{13, 0, 0, ""},
                                           WalkCase{21, 3, 0, ""}, WalkCase{18, 0, 0, ""}, WalkCase{19, 1, 0, "0*"},
                                           WalkCase{18, 1, 0, "0*"},
                                           // A one-column snake is the plain row order.
                                           WalkCase{9, 1, 3, "0,0* 0,1 0,2"}, WalkCase{11, 1, 3, "0,2* 0,1 0,0"},
                                           WalkCase{21, 7, 1, "0,0* 1,0 2,0 3,0 4,0 5,0 6,0"},
                                           WalkCase{24, 7, 1, "0,0* 6,0 5,0 4,0 3,0 2,0 1,0"}, WalkCase{25, 3, 2, ""},
                                           WalkCase{255, 3, 2, ""}),
                         caseName);

TEST(ArrayTopologyIterator, CountsCellsBeyondThirtyTwoBits)
{
    ArrayTopologyIterator grid(65536, 65536, ArrayTopology::LtrTtbRow);
    EXPECT_EQ(grid.total(), qint64(65536) * 65536);
    ASSERT_TRUE(grid.next());
    EXPECT_EQ(grid.column(), 0);
    EXPECT_EQ(grid.row(), 0);
    EXPECT_FALSE(grid.isJoinedToPrevious());
}

TEST(ArrayTopologyIterator, OutOfRangeOrderReportsNoJoin)
{
    ArrayTopologyIterator it(3, 2, ArrayTopology(30));
    EXPECT_FALSE(it.next());
    EXPECT_FALSE(it.isJoinedToPrevious());
}

} // namespace
