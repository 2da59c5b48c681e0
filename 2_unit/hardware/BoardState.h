#pragma once
// The process-wide state of the board services: the identity and the results that the bring-up
// learns, the watchdog settings, the last sensor readings with the time of the next poll, and the
// LED blink toggle. The bring-up writes it once on the main thread; the board services read and
// update it on the main thread. Not locked, except the watchdog settings, which the watchdog kicks
// of other threads (the video engine's) read while the main thread changes them.

#include "hardware/BoardControllers.h"
#include "os/net/MacAddress.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace Hardware {

// What the bring-up keeps of the manufacturing record in the coprocessor's EEPROM.
struct ManufacturingSettings
{
    std::array<uint8_t, 32> header{};
    MacAddress firstMac{};
    MacAddress secondMac{};
    // Entry n: trunk n + 1 (product type 7) or port n + 1 (types 8 and 9); unfilled entries zero.
    std::array<MacAddress, 8> macTable{};
    uint16_t productType = 0;
    std::array<char, 30> serialNumber{}; // NUL-terminated when shorter
};

// A value read and written by several threads, copied as the value it holds.
template<class T> class SharedValue
{
public:
    SharedValue(T value = T()) : m_value(value) { }
    SharedValue(const SharedValue &other) : m_value(other.load()) { }
    SharedValue &operator=(const SharedValue &other)
    {
        m_value.store(other.load());
        return *this;
    }
    SharedValue &operator=(T value)
    {
        m_value.store(value);
        return *this;
    }
    T load() const { return m_value.load(); }
    operator T() const { return load(); }

private:
    std::atomic<T> m_value;
};

constexpr int NotSetYet = 100; // boot source and boot reason until the bring-up sets them

struct BoardState
{
    ManufacturingSettings manufacturing;
    QString serialNumberText; // decoded on first use, kept once not empty
    uint8_t boardRevision = 0;
    int bootSource = NotSetYet;
    int bootReason = NotSetYet;
    int dipSwitches = 0;

    SharedValue<int> watchdogDefaultSeconds = 10;
    SharedValue<bool> watchdogEnabled = true;
    SharedValue<int> watchdogOverrideSeconds = 0; // 0: none

    SensorBlock sensors{};
    std::array<int, 2> hwmonTemperatures{}; // eighths of a degree
    // All ones until the bring-up's last step: no sensor poll before.
    uint64_t nextSensorReadMs = UINT64_MAX;
    // The clock of the sensor polls (monotonic ms); tests replace it.
    uint64_t (*clockMs)() = nullptr;

    bool ledBlinkToggle = false;
};

BoardState &boardState();
// Guards manufacturing.serialNumber and serialNumberText: the bring-up writes them while any
// thread may ask for the serial number.
std::mutex &serialNumberMutex();
// Back to the state at start-up (tests).
void resetBoardState();

} // namespace Hardware
