// The engine's tick statistics: one report per period, its percentiles and the overrun count.
#include "video_engine/EngineTickStatistics.h"

#include "testing/Environment.h"

#include <gtest/gtest.h>

TEST(EngineTickStatistics, ReportsOncePerPeriodWithPercentilesAndOverruns)
{
    // 100 ticks on the 40 ms grid over 4 s: work of 1 to 100 ms, the last two over the period.
    EngineTickStatistics statistics(4000000, 40000);
    std::optional<QString> line;
    int reports = 0;
    for (int i = 0; i < 100; ++i) {
        const int64_t start = int64_t(i) * 40000;
        const int64_t work = i < 98 ? int64_t(i + 1) * 400 : 41000 + i;
        if (auto report = statistics.add(start, start + work)) {
            line = report;
            ++reports;
        }
    }
    // The 100th tick ends 3.96 s + 41 ms after the first began: the period has passed once.
    ASSERT_EQ(reports, 1);
    EXPECT_EQ(*line,
              QStringLiteral("Engine ticks: 100 in 4.0 s, work median 20.00 ms, 99th percentile 41.10 ms, "
                             "longest 41.10 ms, 2 over the 40 ms period"));
    // The next report starts afresh.
    EXPECT_FALSE(statistics.add(5000000, 5000100));
    const std::optional<QString> next = statistics.add(9000000, 9000200);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->startsWith(QStringLiteral("Engine ticks: 2 in 4.0 s, work median 0.10 ms")))
        << next->toStdString();
}

TEST(EngineTickStatistics, PeriodComesFromTheEnvironmentWithinItsRange)
{
    const struct
    {
        const char *value;
        std::optional<int64_t> period;
    } cases[] = {{"5", 5000000},       {"3600", 3600000000},   {"0", std::nullopt},    {"3601", std::nullopt},
                 {"-2", std::nullopt}, {"five", std::nullopt}, {nullptr, std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        const testing_support::ScopedEnvironment environment("CORVANE_STATUS_LOG_SECONDS", c.value);
        EXPECT_EQ(EngineTickStatistics::periodFromEnvironment(), c.period);
    }
}
