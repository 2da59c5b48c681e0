#pragma once
// The serial-wire debug node "/dev/nerin-swd" on the simulated unit: the kernel driver's two
// requests (nerin_swd/uapi/nerin_swd.h) clocking the data line of the unit's two Kinetis chips.
// Which chips receive the clock is what "main_swd_en" (chip 0) and "hdmi_swd_en" (chip 1) in the
// control folder hold when a request is made; a read in mode 1 samples chip 0's data line, mode 2
// chip 1's, and a line whose chip is not connected reads the pull-up 1. The line is the host's
// after "take" turnarounds (and at start), nobody's after "release" ones: bits written while the
// line is released never reach a chip.
//
// A chip runs its flash firmware while its reset line is released, its core not halted and no RAM
// application runs; the node tells its run handler when that changes, under its lock (the handler
// may read the chips, never call the node). It reads
// the reset files at each request and when asked (refreshLines): the unit asks whenever something
// would notice a chip come up (a USB scan, a version query on the serial port).
//
// Refusals as the driver's: EINVAL for a bit count above 32, a mode above 2 or an unknown request
// number, ENOTTY for another type letter, EBADF for a descriptor this node did not give out,
// ENOENT from open while the node is absent. Fault points: "swd.open", "swd.ioctl".
//
// Threads: any thread may call; one request at a time.

#include "hardware/SwdDevice.h"
#include "hardware_simulation/Faults.h"
#include "hardware_simulation/KinetisChip.h"

#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace Simulation {

class SwdNode : public Hardware::SwdDevice
{
public:
    // The coprocessor's K66 and the HDMI microcontroller's KE04.
    static constexpr uint32_t k66Idcode = 0x2BA01477, ke04Idcode = 0x0BC11477;

    SwdNode(std::string controlFolder, Faults &faults);

    int open(const char *path, int flags) override;
    int close(int descriptor) override;
    int ioctl(int descriptor, unsigned long request, void *argument) override;

    void setPresent(bool present);
    // chip 0 or 1; running true when it starts its flash firmware, false when it stops.
    using RunHandler = std::function<void(unsigned chip, bool running)>;
    void setRunHandler(RunHandler handler);
    void refreshLines();
    KinetisChip &chip(unsigned index) { return index == 0 ? m_k66 : m_ke04; }
    // Requests accepted, of each kind.
    int transfers() const;
    int turnarounds() const;

private:
    bool connected(const char *file) const;
    int request(int descriptor, unsigned long request, void *argument);
    // Under the lock: the reset lines from their files; the handler told of each chip whose
    // running changed.
    void readResetLines();
    void notifyRunChanges();

    const std::string m_controlFolder;
    Faults &m_faults;
    mutable std::mutex m_lock;
    KinetisChip m_k66;
    KinetisChip m_ke04;
    bool m_present = true;
    bool m_hostDrives = true;
    std::set<int> m_open;
    int m_nextDescriptor = 700;
    int m_transfers = 0;
    int m_turnarounds = 0;
    bool m_running[2] = {true, true};
    RunHandler m_runHandler;
};

} // namespace Simulation
