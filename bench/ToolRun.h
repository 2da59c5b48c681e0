#pragma once
// A command-line tool as an anchor, without the shell and the tool's start: each iteration runs
// the command on the work and, right beside it, the same command on empty input, and gives the
// benchmark the difference as its time (so the benchmark uses UseManualTime). The two runs take
// turns going first, so that neither always meets a warm or a cold cache.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

// The command's time less that of its start-up command, for one iteration; false when either
// failed (the benchmark is then skipped with the error).
inline bool timeToolLessItsStart(benchmark::State &state, const std::string &command, const std::string &startOnly)
{
    const auto timed = [](const std::string &line, double &seconds) {
        const auto start = std::chrono::steady_clock::now();
        const bool ran = std::system(line.c_str()) == 0;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return ran;
    };
    double work = 0;
    double empty = 0;
    const bool workFirst = state.iterations() % 2 == 0;
    const bool ran = workFirst ? timed(command, work) && timed(startOnly, empty)
                               : timed(startOnly, empty) && timed(command, work);
    if (!ran) {
        state.SkipWithError("the tool failed");
        return false;
    }
    state.SetIterationTime(std::max(work - empty, 0.0));
    return true;
}
