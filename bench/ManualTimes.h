#pragma once
// Iterations timed by hand (UseManualTime): each iteration's time is given to the benchmark and
// kept, and at the end the median and the longest are reported as the counters "median_ms" and
// "max_ms", for figures whose spread matters (a wait for a 40 ms tick, a round trip).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

class ManualTimes
{
public:
    explicit ManualTimes(benchmark::State &state) : m_state(state) { }
    ~ManualTimes()
    {
        if (m_ms.empty())
            return;
        std::sort(m_ms.begin(), m_ms.end());
        m_state.counters["median_ms"] = m_ms[m_ms.size() / 2];
        m_state.counters["max_ms"] = m_ms.back();
    }
    ManualTimes(const ManualTimes &) = delete;
    ManualTimes &operator=(const ManualTimes &) = delete;

    void add(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end)
    {
        add(std::chrono::duration<double>(end - start).count());
    }
    void add(double seconds)
    {
        m_ms.push_back(seconds * 1000.0);
        m_state.SetIterationTime(seconds);
    }

private:
    benchmark::State &m_state;
    std::vector<double> m_ms;
};
