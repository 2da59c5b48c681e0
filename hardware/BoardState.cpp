/*
 * Holds the one board state of the process, made on first use; a reset assigns in place, so
 * references stay valid.
 */
#include "hardware/BoardState.h"

#include "os/threads/Clock.h"

namespace Hardware {

namespace {

BoardState startState()
{
    BoardState state;
    state.clockMs = monotonicMs;
    return state;
}

} // namespace

BoardState &boardState()
{
    static BoardState state = startState();
    return state;
}

void resetBoardState()
{
    boardState() = startState();
}

} // namespace Hardware
