/*
 * Answers the magic and the two calibration statuses itself and leaves other offsets to the stored
 * registers of the base class.
 */
#include "hardware_simulation/blocks/IdentWindow.h"

namespace Simulation {

void IdentWindow::setCalibrationReads(Interface interface, int reads)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const size_t index = interface == Interface::A ? 0 : 1;
    m_readsUntilCalibrated[index] = reads;
    // The count restarts, so the new threshold counts only status reads made after this call.
    m_reads[index] = 0;
}

uint32_t IdentWindow::read(uint64_t offset)
{
    if (offset == MagicRegister)
        return Magic;
    if (offset == EmifAStatus || offset == EmifBStatus) {
        std::lock_guard<std::mutex> lock(m_lock);
        const size_t index = offset == EmifAStatus ? 0 : 1;
        // The read being answered counts too: with 3 needed, two reads return 0 and the third
        // returns Calibrated.
        const int reads = ++m_reads[index];
        const int needed = m_readsUntilCalibrated[index];
        return needed != Never && reads >= needed ? Calibrated : 0;
    }
    return StoredRegisterBlock::read(offset);
}

void IdentWindow::write(uint64_t offset, uint32_t value)
{
    // The identity and the calibration status are the hardware's: writes do not change them.
    if (offset == MagicRegister || offset == EmifAStatus || offset == EmifBStatus)
        return;
    StoredRegisterBlock::write(offset, value);
}

} // namespace Simulation
