#pragma once
// The part of an FPGA block that feeds a push slot: it keeps the push that the host started last
// and sends one picture or record into it when the block's trigger register is written. A trigger
// without a running push is lost, as the FPGA drops a stream nobody collects.
//
// Settings of the simulation: a test can make the next pushes complete with another byte count
// than the bytes sent (a wrong size, or 0).
//
// Threads: any thread may call.

#include "hardware_simulation/PushTransfer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Simulation {

class PushedBlock : public PushSource
{
public:
    void started(const std::shared_ptr<PushTransfer> &push) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_push = push;
    }

    // The next count pushes report bytes instead of what was sent.
    void setReportedBytes(uint32_t bytes, int count = 1)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_reportedBytes = bytes;
        m_reportedCount = count;
    }
    int pushesSent() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sent;
    }
    int triggersLost() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lost;
    }

protected:
    // Sends data into the running push and completes it; false when no push runs.
    bool send(const std::vector<uint8_t> &data)
    {
        std::shared_ptr<PushTransfer> push;
        uint32_t bytes = uint32_t(data.size());
        {
            std::lock_guard<std::mutex> lock(m_lock);
            push = std::move(m_push);
            m_push.reset();
            if (!push || !push->isRunning()) {
                ++m_lost;
                return false;
            }
            if (m_reportedCount > 0) {
                --m_reportedCount;
                bytes = m_reportedBytes;
            }
            ++m_sent;
        }
        push->fill(data.data(), uint32_t(data.size()));
        return push->complete(bytes);
    }

private:
    mutable std::mutex m_lock;
    std::shared_ptr<PushTransfer> m_push;
    uint32_t m_reportedBytes = 0;
    int m_reportedCount = 0;
    int m_sent = 0;
    int m_lost = 0;
};

} // namespace Simulation
