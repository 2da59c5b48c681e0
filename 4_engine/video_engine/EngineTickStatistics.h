#pragma once
// What the engine thread's ticks took over a reporting period: how many ran, the median, 99th
// percentile and longest work time, how many overran the tick period, and how far the counts it is
// given (the sends the DMX receivers dropped) rose. For the status log of a development run
// (CORVANE_STATUS_LOG_SECONDS); the unit itself keeps none of it.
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
    // A count that only grows, as it stands after the tick (from 0 at the start). The report of a
    // period in which it rose names it after the tick figures: ", 12 <name> (40 in all)". name is
    // a literal, the same one at every call.
    void setCount(const char *name, uint64_t total);

    // The period from CORVANE_STATUS_LOG_SECONDS (1 to 3600 s); nothing when unset or invalid.
    static std::optional<int64_t> periodFromEnvironment();

private:
    struct Count
    {
        const char *name;
        uint64_t total;
        uint64_t reported; // the total at the last report
    };

    QString report(int64_t spanUs);

    const int64_t m_periodUs;
    const int64_t m_tickUs;
    std::optional<int64_t> m_firstStartUs;
    std::vector<int64_t> m_workUs;
    std::vector<Count> m_counts;
};
