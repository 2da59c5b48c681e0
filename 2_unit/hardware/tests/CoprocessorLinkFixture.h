#pragma once
// What the coprocessor link tests share: the link on the simulated coprocessor, a scripted
// transport whose answers a test writes itself, waits with generous bounds, and packets as bytes.

#include "hardware/CoprocessorLink.h"
#include "hardware/CoprocessorTransport.h"
#include "hardware_simulation/Coprocessor.h"
#include "hardware_simulation/GpioExpander.h"
#include "hardware_simulation/UnitProfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace coprocessor_link_test {

using Bytes = std::vector<uint8_t>;

constexpr int kBoundMs = 20000; // far beyond any wait of the tests: reached only when one fails

// Polls a condition that another thread makes true; false when the bound passed.
inline bool eventually(const std::function<bool()> &condition, int boundMs = kBoundMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline Bytes packetBytes(uint16_t command, uint8_t sequence, const Bytes &payload = {})
{
    const size_t length = 9 + payload.size();
    Bytes bytes{
        0x72,    0x7C, 0x9A, 0x1F, uint8_t(length), uint8_t(length >> 8), uint8_t(command), uint8_t(command >> 8),
        sequence};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

inline Hardware::CoprocessorLink::PacketPtr receivedPacket(const Bytes &bytes)
{
    auto packet = std::make_shared<Hardware::Trevok_USB_Packet>();
    std::copy(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), packet->data.size()), packet->data.begin());
    packet->length = int32_t(bytes.size());
    return packet;
}

inline Bytes payloadOf(const Bytes &packet)
{
    return packet.size() > 9 ? Bytes(packet.begin() + 9, packet.end()) : Bytes();
}

inline uint16_t commandOf(const Bytes &packet)
{
    return uint16_t(packet[6] | packet[7] << 8);
}

// A coprocessor that answers as the test's responder says: each written packet is recorded and
// handed to the responder, whose packets (if any) are read back in order.
class ScriptedTransport : public Hardware::CoprocessorTransport
{
public:
    using Responder = std::function<std::vector<Bytes>(const Bytes &written)>;

    void setResponder(Responder responder)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_responder = std::move(responder);
    }
    void setWriteResult(int result)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_writeResult = result;
    }
    std::vector<Bytes> written() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_written;
    }

    void openRegistry() override { }
    void closeRegistry() override { }
    int scan() override { return 1; }
    bool open(uint8_t) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = true;
        return true;
    }
    void close() override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_open = false;
            ++m_generation;
        }
        m_readable.notify_all();
    }
    int bulkRead(uint8_t, void *buffer, int length, int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_open)
            return NoDevice;
        const uint64_t generation = m_generation;
        m_readable.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return !m_toHost.empty() || generation != m_generation; });
        if (generation != m_generation)
            return TransferFailed;
        if (m_toHost.empty())
            return TimedOut;
        Bytes next = std::move(m_toHost.front());
        m_toHost.pop_front();
        const int count = std::min(int(next.size()), length);
        std::copy(next.begin(), next.begin() + count, static_cast<uint8_t *>(buffer));
        return count;
    }
    int bulkWrite(uint8_t, const void *buffer, int length, int) override
    {
        const auto *bytes = static_cast<const uint8_t *>(buffer);
        const Bytes packet(bytes, bytes + length);
        Responder responder;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_open)
                return NoDevice;
            if (m_writeResult != 0)
                return m_writeResult;
            m_written.push_back(packet);
            responder = m_responder;
        }
        if (responder)
            for (Bytes &answer : responder(packet))
                send(std::move(answer));
        return length;
    }

    void send(Bytes packet)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_toHost.push_back(std::move(packet));
        }
        m_readable.notify_all();
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_readable;
    Responder m_responder;
    int m_writeResult = 0;
    bool m_open = false;
    uint64_t m_generation = 0;
    std::vector<Bytes> m_written;
    std::deque<Bytes> m_toHost;
};

// The link on the simulated coprocessor of a Varro unit, started and connected, with the I/O
// card's ID expander on I2C bus 1.
class SimulatedLinkTest : public ::testing::Test
{
protected:
    SimulatedLinkTest()
        : coprocessor(Simulation::UnitProfile::forProductType(7)->coprocessor, faults), link(&coprocessor)
    {
        coprocessor.attachI2c(1, 0x26, std::make_shared<Simulation::GpioExpander>(0x08));
    }
    void SetUp() override
    {
        link.startCommsThread();
        ASSERT_TRUE(eventually([&] { return link.isConnected(); }));
    }
    void TearDown() override { link.stopCommsThread(); }

    Simulation::Faults faults;
    Simulation::Coprocessor coprocessor;
    Hardware::CoprocessorLink link;
};

// The link on a scripted transport, started and connected.
class ScriptedLinkTest : public ::testing::Test
{
protected:
    ScriptedLinkTest() : link(&transport) { }
    void SetUp() override
    {
        link.startCommsThread();
        ASSERT_TRUE(eventually([&] { return link.isConnected(); }));
    }
    void TearDown() override { link.stopCommsThread(); }

    ScriptedTransport transport;
    Hardware::CoprocessorLink link;
};

} // namespace coprocessor_link_test
