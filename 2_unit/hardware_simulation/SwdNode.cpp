/*
 * Clocks serial-wire debug requests bit by bit into two simulated Kinetis chips and samples the
 * data line that one of them answers with. A request passes the descriptor and fault checks, reads
 * routing and reset from the control files, then drives both chips through one shared cycle step.
 * Afterwards ioctl compares each chip's running state with the last one known and tells the run
 * handler of a change. The private helpers take no lock and rely on their caller holding the one
 * mutex, which is not recursive.
 */
#include "hardware_simulation/SwdNode.h"

#include "nerin_swd/uapi/nerin_swd.h"

#include <cerrno>
#include <fstream>

namespace Simulation {

SwdNode::SwdNode(std::string controlFolder, Faults &faults)
    : m_controlFolder(std::move(controlFolder)),
      m_faults(faults),
      m_k66(k66Idcode, 0x1FFF0000, 256 * 1024, 2 * 1024 * 1024, KinetisFlashController::Kind::Ftfe),
      m_ke04(ke04Idcode, 0x1FFFFC00, 4 * 1024, 8 * 1024, KinetisFlashController::Kind::Ftmre)
{ }

void SwdNode::setPresent(bool present)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_present = present;
}

int SwdNode::transfers() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_transfers;
}

int SwdNode::turnarounds() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_turnarounds;
}

int SwdNode::open(const char *, int)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The fault comes before the presence check, so an injected error wins over ENOENT.
    if (const int error = m_faults.take("swd.open")) {
        errno = error;
        return -1;
    }
    if (!m_present) {
        errno = ENOENT;
        return -1;
    }
    // Numbers count up from 700 and are not reused, so a closed descriptor stays invalid and later
    // gives EBADF.
    const int descriptor = m_nextDescriptor++;
    m_open.insert(descriptor);
    return descriptor;
}

int SwdNode::close(int descriptor)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_open.erase(descriptor)) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

bool SwdNode::connected(const char *file) const
{
    // Only the first character counts: "1\n" is connected, while a missing file, an empty one or
    // "0" is not.
    std::ifstream in(m_controlFolder + "/" + file);
    char value = 0;
    return in.get(value) && value == '1';
}

void SwdNode::setRunHandler(RunHandler handler)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_runHandler = std::move(handler);
}

void SwdNode::readResetLines()
{
    m_k66.setInReset(connected("trevok_reset"));
    m_ke04.setInReset(connected("hdmi_kinetis_reset"));
}

void SwdNode::notifyRunChanges()
{
    // The handler may change errno, but the caller of ioctl must still see the error of its own
    // request.
    const int savedErrno = errno;
    for (unsigned index : {0u, 1u}) {
        const bool running = chip(index).runsFirmware();
        if (running != m_running[index] && m_runHandler)
            m_runHandler(index, running);
        // Recorded even without a handler, so one installed later hears only of changes from then
        // on.
        m_running[index] = running;
    }
    errno = savedErrno;
}

void SwdNode::refreshLines()
{
    std::lock_guard<std::mutex> guard(m_lock);
    readResetLines();
    notifyRunChanges();
}

int SwdNode::ioctl(int descriptor, unsigned long number, void *argument)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const int result = request(descriptor, number, argument);
    // Runs after refused requests too, as a request may have changed a reset line before it
    // failed.
    notifyRunChanges();
    return result;
}

int SwdNode::request(int descriptor, unsigned long request, void *argument)
{
    int error = 0;
    if (!m_open.count(descriptor))
        error = EBADF;
    else if ((error = m_faults.take("swd.ioctl")) != 0)
        ;
    else if (_IOC_TYPE(request) != NERIN_SWD_IOC_MAGIC)
        error = ENOTTY;
    else if (request != NERIN_SWD_IOC_TRANSFER && request != NERIN_SWD_IOC_TURNAROUND)
        error = EINVAL;
    else if (!argument)
        error = EFAULT;
    if (error) {
        errno = error;
        return -1;
    }

    const bool toK66 = connected("main_swd_en");
    const bool toKe04 = connected("hdmi_swd_en");
    readResetLines();
    auto cycle = [&](bool hostDrives, bool bit, bool &k66Line, bool &ke04Line) {
        // A chip that is not connected gets no clock at all, so its protocol state stands still.
        k66Line = toK66 ? m_k66.clock(hostDrives, bit) : true;
        ke04Line = toKe04 ? m_ke04.clock(hostDrives, bit) : true;
    };

    if (request == NERIN_SWD_IOC_TURNAROUND) {
        auto *record = static_cast<nerin_swd_turnaround *>(argument);
        if (record->direction == NERIN_SWD_RELEASE_LINE)
            m_hostDrives = false;
        bool k66Line, ke04Line;
        // These clocks pass with the host off the line in both directions; m_hostDrives matters to
        // the transfers that follow.
        for (unsigned i = 0; i < record->clock_count; ++i)
            cycle(false, true, k66Line, ke04Line);
        if (record->direction != NERIN_SWD_RELEASE_LINE)
            m_hostDrives = true;
        ++m_turnarounds;
        return 0;
    }

    auto *record = static_cast<nerin_swd_transfer *>(argument);
    // Checked before the loop because bit_count bounds the index into data.
    if (record->bit_count > NERIN_SWD_MAX_BITS || record->mode > NERIN_SWD_MODE_READ_SECOND) {
        errno = EINVAL;
        return -1;
    }
    for (unsigned i = 0; i < record->bit_count; ++i) {
        uint8_t &byte = record->data[i / 8];
        // Bits go out lowest first: bit 10 is mask 0x04 of data[1].
        const uint8_t mask = uint8_t(1u << (i % 8));
        bool k66Line, ke04Line;
        cycle(m_hostDrives, (byte & mask) != 0, k66Line, ke04Line);
        if (record->mode == NERIN_SWD_MODE_WRITE)
            continue;
        const bool sampled = record->mode == NERIN_SWD_MODE_READ_FIRST ? k66Line : ke04Line;
        // Only the sampled bit is replaced, so bits from bit_count on keep the caller's values.
        byte = sampled ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    }
    ++m_transfers;
    return 0;
}

} // namespace Simulation
