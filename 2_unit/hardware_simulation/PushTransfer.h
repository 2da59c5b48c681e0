#pragma once
// One push of a push engine into one ring buffer, from the start push request until the engine's
// completion interrupt. Whatever feeds the slot (a block's PushSource, or a test) writes the data
// with fill and ends the push with complete, from any thread. After the ring is closed or the
// board removed the push is stopped: fill and complete do nothing and return false.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace Simulation {

class PushTransfer
{
public:
    // Called once by complete with the byte count; false when the interrupt is lost (a fault).
    using Completion = std::function<bool(uint32_t bytes)>;

    PushTransfer(unsigned slot, uint32_t bufferIndex, uint8_t *buffer, uint32_t size, Completion completion);
    PushTransfer(const PushTransfer &) = delete;
    PushTransfer &operator=(const PushTransfer &) = delete;

    unsigned slot() const { return m_slot; }
    uint32_t bufferIndex() const { return m_bufferIndex; }
    uint32_t size() const { return m_size; }

    // Copies data into the buffer at offset, cut to the buffer's end.
    bool fill(const uint8_t *data, uint32_t length, uint32_t offset = 0);
    // The completion: bytes written by the push (a stream longer than the buffer fills it).
    bool complete(uint32_t bytes);
    bool isRunning() const;
    // Ends the push without a completion; the buffer is not touched afterwards.
    void stop();

private:
    const unsigned m_slot;
    const uint32_t m_bufferIndex;
    const uint32_t m_size;
    mutable std::mutex m_lock;
    uint8_t *m_buffer;
    Completion m_completion;
    bool m_running = true;
};

// What feeds one push slot: told of every push that starts. It may complete the push at once or
// keep it and complete it later. Called without a lock of the simulation.
class PushSource
{
public:
    virtual ~PushSource() = default;
    virtual void started(const std::shared_ptr<PushTransfer> &push) = 0;
};

} // namespace Simulation
