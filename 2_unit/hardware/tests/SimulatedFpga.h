#pragma once
// A simulated FPGA board behind its device node, installed as the FPGA device seam for the
// lifetime of a test, with a shim in front of the node that can fail the n-th mmap and counts how
// many DMA transfers are inside the driver at once; and the same board without the shim for the
// benchmarks, whose figures the shim's counting and yielding would change.

#include "hardware/UnitSeams.h"
#include "hardware_simulation/Board.h"
#include "hardware_simulation/DeviceNode.h"
#include "hardware_simulation/Faults.h"
#include "hardware_simulation/blocks/StandardBlocks.h"

#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace HardwareTest {

class FpgaShim : public Hardware::FpgaDevice
{
public:
    explicit FpgaShim(Hardware::FpgaDevice &inner) : m_inner(inner) { }

    int open(const char *path, int flags) override { return m_inner.open(path, flags); }
    int close(int descriptor) override { return m_inner.close(descriptor); }
    int ioctl(int descriptor, unsigned long request, void *argument) override
    {
        if (request != NERIN_IOC_DMA_TRANSFER)
            return m_inner.ioctl(descriptor, request, argument);
        const int inside = ++dmaInside;
        int most = mostDmaInside.load();
        while (inside > most && !mostDmaInside.compare_exchange_weak(most, inside)) { }
        std::this_thread::yield(); // widen the window another transfer would need
        const int result = m_inner.ioctl(descriptor, request, argument);
        --dmaInside;
        return result;
    }
    void *mmap(void *address, size_t length, int protection, int flags, int descriptor, off_t offset) override
    {
        if (++maps == failMapNumber) {
            errno = ENOMEM;
            return MAP_FAILED;
        }
        return m_inner.mmap(address, length, protection, flags, descriptor, offset);
    }
    int munmap(void *address, size_t length) override
    {
        ++unmaps;
        return m_inner.munmap(address, length);
    }
    int poll(pollfd *descriptors, nfds_t count, int timeoutMs) override
    {
        return m_inner.poll(descriptors, count, timeoutMs);
    }

    int failMapNumber = 0; // 1-based; 0 never
    // Counted from every thread that opens or closes a handle.
    std::atomic<int> maps{0};
    std::atomic<int> unmaps{0};
    std::atomic<int> dmaInside{0};
    std::atomic<int> mostDmaInside{0};

private:
    Hardware::FpgaDevice &m_inner;
};

// The seams with only the FPGA device set.
inline Hardware::UnitSeams fpgaSeams(Hardware::FpgaDevice &device)
{
    Hardware::UnitSeams seams;
    seams.fpga = &device;
    return seams;
}

// The board with its standard blocks, its node installed directly as the FPGA device.
struct SimulatedBoard
{
    SimulatedBoard() : node(board, faults), installed(fpgaSeams(node)) { Simulation::attachStandardBlocks(board); }

    Simulation::Board board{Simulation::BoardProfile()};
    Simulation::Faults faults;
    Simulation::DeviceNode node;
    Hardware::ScopedUnitSeams installed;
};

struct SimulatedFpga
{
    SimulatedFpga() : node(board, faults), shim(node), installed(seamsWith(shim))
    {
        Simulation::attachStandardBlocks(board);
    }

    static Hardware::UnitSeams seamsWith(Hardware::FpgaDevice &device) { return fpgaSeams(device); }

    Simulation::Board board{Simulation::BoardProfile()};
    Simulation::Faults faults;
    Simulation::DeviceNode node;
    FpgaShim shim;
    Hardware::ScopedUnitSeams installed;
};

} // namespace HardwareTest
