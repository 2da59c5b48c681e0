#pragma once
// One push ring of the FPGA board: an open descriptor of "/dev/nerin_pcie" bound to a push engine
// (slot 0 to 2) and its ring of buffers, all mapped into the program. The engine fills one buffer
// per started push; takeNext waits for it. Used by one thread only (the one that starts and
// collects its pushes); nothing here is locked.

#include <cstdint>
#include <vector>

namespace Hardware {

class AsyncPushHandle
{
public:
    enum TakeResult : int {
        NotStarted = 0, // no push outstanding; returned at once
        TimedOut = 1, // the push is still outstanding; a later call can collect it
        Completed = 2, // byteCount and buffer describe the completed push
        Failed = 3, // the wait (or the status request) failed
    };

    AsyncPushHandle() = default;
    ~AsyncPushHandle();
    AsyncPushHandle(const AsyncPushHandle &) = delete;
    AsyncPushHandle &operator=(const AsyncPushHandle &) = delete;

    // A ring of bufferCount buffers of bufferSize bytes (whole pages) on the slot's engine.
    // Refused when already open, or for a size or count of 0; a failed open unmaps what it mapped
    // and leaves the handle closed.
    bool open(uint32_t slot, uint32_t bufferSize, uint32_t bufferCount);
    // Starts one push; refused while one is outstanding.
    bool start();
    // Waits up to timeoutMs for the outstanding push (a TakeResult). A wait interrupted by a
    // signal goes on for the time left. When the push completed but its status cannot be read,
    // the push is over with a byte count of 0 and the result is Failed.
    int takeNext(uint32_t timeoutMs);
    // The last completed push: bytes written (0 for an empty push) and its buffer (null before).
    uint32_t byteCount() const { return m_byteCount; }
    uint8_t *buffer() const;
    // Unmaps every buffer and closes the descriptor.
    void close();

    bool isOpen() const { return m_descriptor >= 0; }
    bool isStarted() const { return m_started; }

private:
    void unmapBuffers();

    int m_descriptor = -1;
    std::vector<uint8_t *> m_buffers;
    uint32_t m_bufferSize = 0;
    bool m_started = false;
    uint32_t m_fillIndex = 0;
    uint32_t m_readyIndex = 0;
    bool m_ready = false;
    uint32_t m_byteCount = 0;
};

} // namespace Hardware
