#pragma once
// What the engine thread's ticks took over a reporting period: how many ran, the median, 99th
// percentile and longest work time, and how many overran the tick period. For the status log of a
// development run (CORVANE_STATUS_LOG_SECONDS); the unit itself keeps none of it.
//
// Threads: one thread (the engine's).

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class EngineTickStatistics
{
public:
    // periodUs: how long a report covers; tickUs: the tick period a tick's work overruns.
    EngineTickStatistics(int64_t periodUs, int64_t tickUs);

    // One tick's work, from startUs to endUs on one steady clock. Returns the report line once the
    // period since the first tick of the report has passed, and starts the next report.
    std::optional<QString> add(int64_t startUs, int64_t endUs);

    // The period from CORVANE_STATUS_LOG_SECONDS (1 to 3600 s); nothing when unset or invalid.
    static std::optional<int64_t> periodFromEnvironment();

private:
    QString report(int64_t spanUs);

    const int64_t m_periodUs;
    const int64_t m_tickUs;
    std::optional<int64_t> m_firstStartUs;
    std::vector<int64_t> m_workUs;
};
