#pragma once
// Failures that a test plans for the calls of a simulated unit: each named call point fails the
// next n times (or every time) with an error number, and every call that passes a point counts.
// The points are named "<part>.<call>", for example "fpga.open", "fpga.ioctl.0xc0186fb0",
// "fpga.mmap", "usb.write", "usb.read", "mount./data", "command.modprobe", "kit.88X3220.loadDriver";
// each part documents its own. The error is what the call reports: an errno for system-call seams,
// a status code for the kits. Thread-safe.

#include <map>
#include <mutex>
#include <string>

namespace Simulation {

class Faults
{
public:
    static constexpr int Always = -1;

    // The next count calls at point fail with error (count Always: every call until cleared).
    void inject(const std::string &point, int error, int count = 1);
    // The same after the next passing calls at point have gone ahead.
    void injectAfter(const std::string &point, int passing, int error, int count = 1);
    void clear(const std::string &point);
    void clearAll();

    // 0 when the call goes ahead, else the error it fails with; counts the call either way.
    int take(const std::string &point);
    // Calls that reached point (failed or not) since the unit was made or cleared.
    int calls(const std::string &point) const;

private:
    struct Plan
    {
        int error = 0;
        int remaining = 0;
        int passing = 0;
    };

    mutable std::mutex m_lock;
    std::map<std::string, Plan> m_plans;
    std::map<std::string, int> m_calls;
};

} // namespace Simulation
