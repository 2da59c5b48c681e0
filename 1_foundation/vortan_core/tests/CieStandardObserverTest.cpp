#include "vortan_core/CieStandardObserver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double rowX(int nm)
{
    return cieStandardObserver1nm().xBar[nm - CieObserverFirstWavelengthNm];
}
double rowY(int nm)
{
    return cieStandardObserver1nm().yBar[nm - CieObserverFirstWavelengthNm];
}
double rowZ(int nm)
{
    return cieStandardObserver1nm().zBar[nm - CieObserverFirstWavelengthNm];
}

// Rows of the 1931 observer as Wyszecki and Stiles print them (Color Science, table I(3.3.1)).
TEST(CieStandardObserver, MatchesPublishedRows)
{
    struct Row
    {
        int nm;
        double x, y, z;
    };
    const Row rows[] = {
        {360, 0.0001299, 0.000003917, 0.0006061},
        {380, 0.001368, 0.000039, 0.006450001},
        {400, 0.01431, 0.000396, 0.06785001},
        {450, 0.3362, 0.038, 1.77211},
        {500, 0.0049, 0.323, 0.272},
        {555, 0.5120501, 1.0, 0.005749999},
        {600, 1.0622, 0.631, 0.0008},
        {650, 0.2835, 0.107, 0.0},
        {699, 0.0121292, 0.004380075, 0.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nm);
        EXPECT_DOUBLE_EQ(rowX(row.nm), row.x);
        EXPECT_DOUBLE_EQ(rowY(row.nm), row.y);
        EXPECT_DOUBLE_EQ(rowZ(row.nm), row.z);
    }
}

// A mistyped entry shows as a kink: the second difference of every function stays small next to
// the curvature of the functions themselves.
TEST(CieStandardObserver, IsSmooth)
{
    const CieObserverTable &table = cieStandardObserver1nm();
    for (const auto *values : {&table.xBar, &table.yBar, &table.zBar}) {
        for (int i = 1; i + 1 < CieObserverRowCount; ++i) {
            SCOPED_TRACE(CieObserverFirstWavelengthNm + i);
            const double second = (*values)[i - 1] - 2.0 * (*values)[i] + (*values)[i + 1];
            EXPECT_LT(std::abs(second), 1e-2);
            EXPECT_GE((*values)[i], 0.0);
        }
    }
}

TEST(CieStandardObserver, RedEndChromaticity)
{
    const double x = rowX(699) / (rowX(699) + rowY(699) + rowZ(699));
    const double y = rowY(699) / (rowX(699) + rowY(699) + rowZ(699));
    EXPECT_NEAR(x, 0.7347, 5e-4);
    EXPECT_NEAR(y, 0.2653, 5e-4);
    // The locus's blue corner near 380 nm: x 0.1741, y 0.0050.
    const double sum380 = rowX(380) + rowY(380) + rowZ(380);
    EXPECT_NEAR(rowX(380) / sum380, 0.1741, 5e-4);
    EXPECT_NEAR(rowY(380) / sum380, 0.0050, 5e-4);
}

} // namespace
