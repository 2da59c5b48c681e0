/*
 * Holds the single board state, built on first use, and its serial number lock.
 */
#include "hardware/BoardState.h"

#include "os/threads/Clock.h"

namespace Hardware {

namespace {

BoardState startState()
{
    BoardState state;
    // updateSensors calls this pointer unchecked, so a reset must restore it too.
    state.clockMs = monotonicMs;
    return state;
}

} // namespace

BoardState &boardState()
{
    static BoardState state = startState();
    return state;
}

std::mutex &serialNumberMutex()
{
    static std::mutex mutex;
    return mutex;
}

void resetBoardState()
{
    std::lock_guard<std::mutex> lock(serialNumberMutex());
    boardState() = startState();
}

} // namespace Hardware
