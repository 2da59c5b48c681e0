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

// A count is named in the report of a period in which it rose, with its rise and its total; a
// count that stood still is left out, one that never rose never named.
TEST(EngineTickStatistics, CountsThatRoseAreNamedInTheirPeriodsReport)
{
    EngineTickStatistics statistics(1000000, 40000);
    struct Period
    {
        uint64_t artNet, sacn, other;
        const char *named; // after "over the 40 ms period"
    };
    const Period periods[] = {
        {5, 0, 0, ", 5 Art-Net sends dropped (5 in all)"},
        {5, 0, 0, ""},
        {7, 3, 0, ", 2 Art-Net sends dropped (7 in all), 3 sACN sends dropped (3 in all)"},
        {7, 3, 0, ""},
    };
    int64_t startUs = 0;
    for (const Period &period : periods) {
        SCOPED_TRACE(period.named);
        std::optional<QString> line;
        for (int tick = 0; tick < 30 && !line; ++tick, startUs += 40000) {
            statistics.setCount("Art-Net sends dropped", period.artNet);
            statistics.setCount("sACN sends dropped", period.sacn);
            statistics.setCount("other sends dropped", period.other);
            line = statistics.add(startUs, startUs + 1000);
        }
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->endsWith(QStringLiteral("over the 40 ms period") + QLatin1String(period.named)))
            << line->toStdString();
    }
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
