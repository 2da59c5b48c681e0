#include "os/util/RemoveModelRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct RunsCase
{
    const char *name;
    size_t size;
    std::vector<uint32_t> bits;
    std::string calls; // "(first,last)" per call
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const RunsCase &c, std::ostream *os)
{
    *os << c.name;
}

const RunsCase runsCases[] = {
    {"EmptyBitset", 0, {}, ""},
    {"NoBits", 10, {}, ""},
    {"OneRun", 10, {2, 3, 4}, "(2,4)"},
    {"SeveralRuns", 10, {2, 3, 7}, "(2,3)(5,5)"},
    {"ARunAndASingleRow", 10, {2, 3, 4, 7}, "(2,4)(4,4)"},
    {"SingleRows", 10, {0, 2, 4}, "(0,0)(1,1)(2,2)"},
    {"LastBit", 10, {9}, "(9,9)"},
    {"Everything", 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "(0,9)"},
    {"RunsAcrossWords", 130, {62, 63, 64, 65, 127, 128, 129}, "(62,65)(123,125)"},
};

class RemoveModelRowsTest : public ::testing::TestWithParam<RunsCase>
{ };

// The "model" is the list of original row numbers; each call removes its run at once, as a model
// would, so a wrong number removes the wrong rows.
TEST_P(RemoveModelRowsTest, CallsWithCurrentRowNumbers)
{
    const RunsCase &c = GetParam();
    Bitvector rows(c.size);
    for (uint32_t bit : c.bits)
        rows.set(bit);
    std::vector<uint32_t> model(c.size);
    std::iota(model.begin(), model.end(), 0u);
    std::string calls;
    Vortan::removeModelRows(rows, [&](uint32_t first, uint32_t last) {
        calls += "(" + std::to_string(first) + "," + std::to_string(last) + ")";
        ASSERT_LE(first, last);
        ASSERT_LT(last, model.size()) << "a row number beyond the current rows";
        model.erase(model.begin() + first, model.begin() + last + 1);
    });
    EXPECT_EQ(calls, c.calls);
    std::vector<uint32_t> expected;
    for (uint32_t row = 0; row < c.size; ++row)
        if (!rows.test(row))
            expected.push_back(row);
    EXPECT_EQ(model, expected);
}

TEST(RemoveModelRows, AnEmptyCallbackThrowsOnlyWhenThereIsARun)
{
    const std::function<void(uint32_t, uint32_t)> none;
    EXPECT_NO_THROW(Vortan::removeModelRows(Bitvector(8), none));
    EXPECT_THROW(Vortan::removeModelRows(makeBitvector(8, 3), none), std::bad_function_call);
}

INSTANTIATE_TEST_SUITE_P(Runs, RemoveModelRowsTest, ::testing::ValuesIn(runsCases),
                         [](const ::testing::TestParamInfo<RunsCase> &info) { return info.param.name; });

} // namespace
