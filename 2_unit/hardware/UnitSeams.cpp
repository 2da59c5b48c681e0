/*
 * Holds the process's current set of hardware interfaces and hands out its members. Installing
 * copies the given set, fills its gaps from the real one and publishes the copy through an atomic
 * pointer; the accessors read that pointer, and the first use installs the real set if nothing
 * else did. Replaced sets are kept, so a reference obtained earlier still points to a live set.
 */
#include "hardware/UnitSeams.h"

#include "hardware/KernelConsole.h"
#include "hardware/KernelFpgaDevice.h"
#include "hardware/KernelMounts.h"
#include "hardware/KernelSystemFiles.h"
#include "hardware/ProcessCommandRunner.h"
#include "hardware/SwdDevice.h"
#include "hardware/UsbCoprocessorTransport.h"
#include "os/drives/DriveGeometrySource.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Hardware {

namespace {

// The real implementations live for the whole process: a late user (a thread ending at exit)
// must never find them destroyed.
template<typename T> T &processLifetime()
{
    // One instance for each T, created on first use; the language makes this initialisation safe
    // between threads. It is deliberately never deleted.
    static T *instance = new T();
    return *instance;
}

// The lock covers changes to the list; readers go through current without it.
struct InstalledSets
{
    std::mutex lock;
    std::vector<std::unique_ptr<UnitSeams>> sets; // every set ever installed, so readers never see one freed
    std::atomic<const UnitSeams *> current{nullptr};
};

InstalledSets &installed()
{
    // Allocated and never freed for the same reason as the implementations: a thread ending at
    // exit may still ask for a seam.
    static InstalledSets *sets = new InstalledSets();
    return *sets;
}

} // namespace

UnitSeams UnitSeams::real()
{
    UnitSeams seams;
    seams.fpga = &processLifetime<KernelFpgaDevice>();
    seams.coprocessor = &processLifetime<UsbCoprocessorTransport>();
    seams.hdmiControllerPort = "ttyS1";
    seams.swd = &kernelSwdDevice();
    seams.console = &processLifetime<KernelConsole>();
    seams.mounts = &processLifetime<KernelMounts>();
    seams.commands = &processLifetime<ProcessCommandRunner>();
    seams.driveGeometry = &DriveGeometrySource::kernel();
    seams.files = &processLifetime<KernelSystemFiles>();
    return seams;
}

void installUnitSeams(const UnitSeams &seams)
{
    // Supplies the defaults for the gaps. The three kit pointers and the roots are not filled in
    // below: they are taken as given, so a null kit stays null.
    const UnitSeams real = UnitSeams::real();
    auto set = std::make_unique<UnitSeams>(seams);
    if (!set->fpga)
        set->fpga = real.fpga;
    if (!set->coprocessor)
        set->coprocessor = real.coprocessor;
    if (set->hdmiControllerPort.isEmpty())
        set->hdmiControllerPort = real.hdmiControllerPort;
    if (!set->swd)
        set->swd = real.swd;
    if (!set->console)
        set->console = real.console;
    if (!set->mounts)
        set->mounts = real.mounts;
    if (!set->commands)
        set->commands = real.commands;
    if (!set->driveGeometry)
        set->driveGeometry = real.driveGeometry;
    if (!set->files)
        set->files = real.files;
    InstalledSets &sets = installed();
    std::lock_guard<std::mutex> lock(sets.lock);
    // The address must be read before the move on the next line empties set. It stays valid when
    // the vector grows, because only the owning pointers move, not the sets.
    sets.current.store(set.get());
    sets.sets.push_back(std::move(set));
}

void installRealUnitSeams()
{
    installUnitSeams(UnitSeams::real());
}

const UnitSeams &unitSeams()
{
    InstalledSets &sets = installed();
    const UnitSeams *current = sets.current.load();
    if (current)
        return *current;
    std::lock_guard<std::mutex> lock(sets.lock);
    // Checked again under the lock: another thread may have installed a set since the load above,
    // and it must not be replaced by the real one.
    if (!sets.current.load()) {
        sets.sets.push_back(std::make_unique<UnitSeams>(UnitSeams::real()));
        sets.current.store(sets.sets.back().get());
    }
    return *sets.current.load();
}

FpgaDevice &fpgaDevice()
{
    // Dereferenced without a check, here and in the other accessors returning references to
    // interfaces, because installing replaces null pointers by the real ones. The kit accessors
    // return pointers, since those may be null.
    return *unitSeams().fpga;
}

CoprocessorTransport &coprocessorTransport()
{
    return *unitSeams().coprocessor;
}

QString hdmiControllerPort()
{
    return unitSeams().hdmiControllerPort;
}

SwdDevice &swdDevice()
{
    return *unitSeams().swd;
}

Phy88X3220Kit *copperPhyKit()
{
    return unitSeams().copperPhyKit;
}

Phy88X2222Kit *fiberPhyKit()
{
    return unitSeams().fiberPhyKit;
}

Switch88E6390XKit *switchKit()
{
    return unitSeams().switchKit;
}

ConsoleClaim &consoleClaim()
{
    return *unitSeams().console;
}

const StorageRoots &storageRoots()
{
    return unitSeams().roots;
}

SystemMounts &systemMounts()
{
    return *unitSeams().mounts;
}

CommandRunner &commandRunner()
{
    return *unitSeams().commands;
}

const DriveGeometrySource &driveGeometry()
{
    return *unitSeams().driveGeometry;
}

SystemFiles &systemFiles()
{
    return *unitSeams().files;
}

// The previous set is copied before the body installs the new one. If none was installed yet,
// unitSeams installs the real set first, so there is something to return to.
ScopedUnitSeams::ScopedUnitSeams(const UnitSeams &seams) : m_previous(unitSeams())
{
    installUnitSeams(seams);
}

ScopedUnitSeams::~ScopedUnitSeams()
{
    // Installs a copy of the saved set as a new entry. Nested guards must therefore end in reverse
    // order, or an outer set would be put back too early.
    installUnitSeams(m_previous);
}

} // namespace Hardware
