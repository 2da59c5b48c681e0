#pragma once
// A model of one mSGDMA engine with descriptor prefetcher for the simulated kernel: it answers its
// registers, fetches the descriptor that a start points at, moves the bytes after a delay,
// writes the descriptor back and raises its interrupt. Stops and resets take a little simulated
// time, or never finish when a test says so.

#include "FakeKernel.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace fake {

class FakeMsgdma
{
public:
    // The engine whose registers sit at base + dispatcher and base + prefetcher. It raises
    // vector at each completion (-1: none).
    FakeMsgdma(uint8_t *base, uint32_t dispatcher, uint32_t prefetcher, int vector = -1);
    ~FakeMsgdma();
    FakeMsgdma(const FakeMsgdma &) = delete;
    FakeMsgdma &operator=(const FakeMsgdma &) = delete;

    // Engine addresses below 4 GiB reach host memory through this translation table (the
    // table's memory and entry count); without one they are bus addresses.
    void translateThrough(const uint8_t *table, unsigned entries);

    // Behaviour.
    uint64_t transferUs = 50; // from start to completion; 0 completes inside the write that starts it
    bool completes = true;
    bool streamInput = false; // the engine reads a stream: it only writes to its write address
    bool streamOutput = false; // the engine writes a stream: what it reads goes to streamed
    std::vector<std::vector<uint8_t>> streamed; // one entry per transfer to the stream
    std::optional<uint32_t> packetBytes; // a stream packet's size; without one the stream fills the length
    bool busyForever = false;
    bool dispatcherStopWorks = true;
    bool dispatcherResetWorks = true;
    bool prefetcherResetWorks = true;
    bool prefetcherResetWaitsForDispatcher = false; // completes only once no transfer runs
    uint64_t resetUs = 20;
    std::map<uint64_t, uint8_t> board; // the board's memory: engine addresses at or above 4 GiB

    // Observation.
    bool running() const { return running_; }
    int starts() const { return starts_; }
    int completions() const { return completions_; }
    uint64_t lastDescriptor() const { return lastDescriptor_; }
    const std::vector<uint32_t> &prefetcherControlWrites() const { return pfControlWrites_; }
    uint32_t reg(uint32_t offset) const; // raw register memory

private:
    bool read(uint64_t offset, uint32_t &value);
    void write(uint64_t offset, uint32_t value);
    void tick();
    void start();
    void complete();
    uint8_t *host(uint64_t address, size_t length);
    uint32_t &word(uint32_t offset);

    uint8_t *base_;
    uint32_t dispatcher_;
    uint32_t prefetcher_;
    int vector_;
    const uint8_t *table_ = nullptr;
    unsigned entries_ = 0;
    bool running_ = false;
    bool dispatcherStopped_ = false;
    bool dispatcherResetting_ = false;
    bool prefetcherResetting_ = false;
    bool prefetcherRun_ = false;
    bool prefetcherIrq_ = false;
    uint64_t completionAt_ = 0;
    uint64_t dispatcherResetAt_ = 0;
    uint64_t prefetcherResetAt_ = 0;
    uint64_t lastDescriptor_ = 0;
    int starts_ = 0;
    int completions_ = 0;
    std::vector<uint32_t> pfControlWrites_;
};

} // namespace fake
