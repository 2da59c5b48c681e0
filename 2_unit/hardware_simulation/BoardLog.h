#pragma once
// What the host did to the simulated board, in order: register writes (and reads, when asked for),
// DMA transfers and pushes. Tests read it to see which registers a piece of code wrote, with which
// values, in which order. Keeps the latest entries up to its capacity (100,000 by default, a
// setting of the simulation), so that a program running for hours stays bounded. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace Simulation {

struct BoardEvent
{
    enum class Kind { RegisterRead, RegisterWrite, DmaToDevice, DmaFromDevice, PushStart, PushComplete };

    Kind kind = Kind::RegisterWrite;
    unsigned bar = 0; // register accesses
    uint64_t address = 0; // register: offset inside the BAR; DMA: the board address
    uint32_t value = 0; // register: the value; DMA: the length; push: the buffer size or the bytes written
    unsigned slot = 0; // pushes
    uint32_t bufferIndex = 0; // pushes
};

class BoardLog
{
public:
    static constexpr size_t DefaultCapacity = 100000;

    void record(const BoardEvent &event);
    std::vector<BoardEvent> events() const;
    // Register writes to [from, to) of a BAR, in order.
    std::vector<BoardEvent> registerWrites(unsigned bar, uint64_t from, uint64_t to) const;
    void clear();

    void setCapacity(size_t entries);
    // Register reads are left out unless asked for: polling loops would fill the log.
    void setRecordReads(bool record);
    bool recordsReads() const;

private:
    mutable std::mutex m_lock;
    std::deque<BoardEvent> m_events;
    size_t m_capacity = DefaultCapacity;
    bool m_recordReads = false;
};

} // namespace Simulation
