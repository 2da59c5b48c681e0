#pragma once
// A simulated unit with its I/O card, installed as the unit's seams for one test, the coprocessor
// link on it when a test needs the card's I2C devices, and the process-wide I/O card state closed
// again at the end.

#include "hardware/CoprocessorLink.h"
#include "hardware/UnitSeams.h"
#include "hardware_simulation/I2cDevice.h"
#include "hardware_simulation/Unit.h"
#include "nerin_ioeth/IoEth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ioeth_test {

constexpr int kBoundMs = 20000; // far beyond any wait of the tests: reached only when one fails

inline Simulation::UnitOptions unitOptions(const QString &root, unsigned productType)
{
    Simulation::UnitOptions options;
    options.productType = productType;
    options.root = root;
    return options;
}

// Polls a condition that another thread makes true; false when the bound passed.
inline bool eventually(const std::function<bool()> &condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct SimulatedCard
{
    explicit SimulatedCard(unsigned productType = 7)
        : unit(unitOptions(folder.path(), productType)), seams(unit.seams())
    { }
    ~SimulatedCard()
    {
        IoEth::closeCardHandles();
        Hardware::coprocessorLink().stopCommsThread();
    }

    // The coprocessor link, through which the card reaches its I2C devices.
    void connect()
    {
        Hardware::coprocessorLink().startCommsThread();
        ASSERT_TRUE(eventually([] { return Hardware::coprocessorLink().isConnected(); }));
    }
    // The 88X3220 firmware the Ostrel card loads.
    void installCopperFirmware(const QByteArray &image = QByteArray(64, '\x5A'))
    {
        const QString path = unit.path("/usr/local/fw/88X3220-FW.hdr");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
    }

    // A register of the FPGA's BAR as the host last wrote it (or a block holds it).
    uint32_t fpgaRegister(unsigned bar, uint64_t offset) { return unit.board().read(bar, offset); }

    QTemporaryDir folder;
    Simulation::Unit unit;
    Hardware::ScopedUnitSeams seams;
};

// An I2C device in front of another that records what is written to it, and can refuse writes
// or reads.
class RecordingI2c : public Simulation::I2cDevice
{
public:
    explicit RecordingI2c(std::shared_ptr<Simulation::I2cDevice> inner) : m_inner(std::move(inner)) { }

    bool transfer(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_written.push_back(written);
            if ((readLength > 0 && refuseReads) || (readLength == 0 && refuseWrites))
                return false;
        }
        return m_inner ? m_inner->transfer(written, readLength, read) : false;
    }
    std::vector<std::vector<uint8_t>> written() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_written;
    }

    bool refuseReads = false;
    bool refuseWrites = false;

private:
    std::shared_ptr<Simulation::I2cDevice> m_inner;
    mutable std::mutex m_lock;
    std::vector<std::vector<uint8_t>> m_written;
};

// The lines a piece of code wrote to standard error.
template<typename Body> std::string standardErrorOf(Body body)
{
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

} // namespace ioeth_test
