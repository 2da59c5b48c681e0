#pragma once
// Receives the progress of a long drive operation: one stage of a number of steps, positions
// within it, and its end. Called on the thread that runs the operation.

#include <cstdint>

class FormatProgress
{
public:
    virtual ~FormatProgress() = default;
    virtual void beginStage(uint64_t steps) = 0;
    virtual void setPosition(uint64_t position) = 0;
    virtual void endStage() = 0;
};
